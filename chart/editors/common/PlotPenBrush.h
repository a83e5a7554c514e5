#pragma once
// The pen dialog ("Border Editor") with the button that opens it, the brush
// dialog ("Pattern Color Editor"), and the file and font helpers of the
// editors. The dialogs change the object while they are open; closing them
// any way but OK puts back the copy taken when they were shown.
#include "chart/engine/canvas/PlotCanvas.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "platform/controls/Forms.h"

#include <memory>
#include <string>

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TListBox;
class TPicture;
class TUpDown;

class TPenDialog : public TForm {
  SURVEY_CLASS(TPenDialog, TForm)
public:
  explicit TPenDialog(TComponent* AOwner);
  ~TPenDialog() override;

  // The edited pen (not owned); a TChartPen gets visibility, small dots and
  // end styles too.
  TPen* ThePen = nullptr;
  bool Changed() const { return FChanged; }

  TCheckBox* CBVisible = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* SEWidth = nullptr;
  TUpDown* UDWidth = nullptr;
  TLabel* Label2 = nullptr;
  TComboBox* CBStyle = nullptr;
  TButtonColor* BColor = nullptr;
  TComboBox* CBEndStyle = nullptr;
  TButton* BOk = nullptr;
  TButton* BCancel = nullptr;

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void SEWidthChange(TObject* Sender);
  void CBStyleChange(TObject* Sender);
  void CBEndStyleChange(TObject* Sender);
  void CBVisibleClick(TObject* Sender);
  void BColorClick(TObject* Sender);
  void BCancelClick(TObject* Sender);
  void CBStyleDrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
  static void Publish(TPublisher<TPenDialog>& P);

private:
  void EnableWidth(bool Enabled);
  void Restore();
  std::unique_ptr<TChartPen> FBackup;
  bool FChanged = false;
  bool FFilling = false;
};

// A pen dialog for Pen, made by CreateEditorDialog.
TPenDialog* CreatePenDialog(TComponent* Owner, TPen* Pen);

// A button that shows a short line of its pen and opens the pen dialog.
class TButtonPen : public TPlotButton {
  SURVEY_CLASS(TButtonPen, TPlotButton)
public:
  explicit TButtonPen(TComponent* AOwner);
  void LinkPen(TPen* Pen);
  TPen* ThePen() const { return dynamic_cast<TPen*>(LinkedObject()); }
  void Click() override;
  void PaintButtonFace(TPlotCanvas* Canvas) override;
};

class TBrushDialog : public TForm {
  SURVEY_CLASS(TBrushDialog, TForm)
public:
  explicit TBrushDialog(TComponent* AOwner);
  ~TBrushDialog() override;

  TChartBrush* TheBrush = nullptr;

  TListBox* LStyle = nullptr;
  TButtonColor* BColor = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TImage* Image1 = nullptr;
  TButton* Button1 = nullptr;

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void LStyleClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void LStyleDrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
  static void Publish(TPublisher<TBrushDialog>& P);

private:
  void RefreshImage();
  void EnableColor();
  std::unique_ptr<TChartBrush> FBackup;
  bool FClearImage = false;
};

// Runs the brush dialog on Brush; true when it closed with OK.
bool EditChartBrush(TComponent* Owner, TChartBrush* Brush);
// Runs the font dialog on a copy of Font; copies the choice back on OK.
bool EditFontWithDialog(TComponent* Owner, TFont* Font);
// The picture file the user picks, or "".
std::string PickPictureFile(TComponent* Owner);
// Clears a picture that holds a graphic, else loads one the user picks. A
// file that cannot be read raises an error naming it; the picture stays.
void BrowseOrClearPicture(TComponent* Owner, TPicture* Picture);
