#pragma once
// The editor of a series' point markers (or of any stand-alone pointer, such
// as a marks callout's): visibility, 3-D, size, style, fill, border,
// gradient and margins. It is the "Format" page of point series, the "Point"
// tab of the line series page, and the modal "Pointer" dialog.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TButton;
class TButtonPen;
class TCanvas;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TSeriesPointer;
class TUpDown;

class TSeriesPointerEditor : public TForm {
  SURVEY_CLASS(TSeriesPointerEditor, TForm)
public:
  explicit TSeriesPointerEditor(TComponent* AOwner) : TForm(AOwner) {}
  TSeriesPointer* ThePointer() const { return FPointer; }

  TGroupBox* GPPoint = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TCheckBox* CBDrawPoint = nullptr;
  TCheckBox* CB3dPoint = nullptr;
  TCheckBox* CBInflate = nullptr;
  TCheckBox* CBPoDark = nullptr;
  TEdit* SEPointHorizSize = nullptr;
  TUpDown* UDPointHorizSize = nullptr;
  TEdit* SEPointVertSize = nullptr;
  TUpDown* UDPointVertSize = nullptr;
  TComboBox* CBStyle = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  TButton* BPointFillColor = nullptr;
  TCheckBox* CBDefBrushColor = nullptr;
  TButtonPen* BPoinPenCol = nullptr;
  TCheckBox* CBColorEach = nullptr;
  TButton* BGradient = nullptr;
  TPanel* PanelBottom = nullptr;
  TButton* Button1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void CBDrawPointClick(TObject* Sender);
  void CB3dPointClick(TObject* Sender);
  void CBInflateClick(TObject* Sender);
  void CBPoDarkClick(TObject* Sender);
  void SEPointHorizSizeChange(TObject* Sender);
  void SEPointVertSizeChange(TObject* Sender);
  void CBStyleChange(TObject* Sender);
  void CBStyleDrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
  void BPointFillColorClick(TObject* Sender);
  void CBDefBrushColorClick(TObject* Sender);
  void BPoinPenColClick(TObject* Sender);
  void CBColorEachClick(TObject* Sender);
  void BGradientClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  static void Publish(TPublisher<TSeriesPointerEditor>& P);

private:
  void Enable3D();
  void SetPointerVisible(bool Value);
  void RefreshDefaultColor();
  TSeriesPointer* FPointer = nullptr;
  bool FShowing = false;
};

// Draws the style list's entry Index (a pointer style) for Pointer into Rect
// of Canvas: the marker at (left + 6, top + 8), then Text at (left + 14, top + 2).
void DrawPointerStyleEntry(TCanvas* Canvas, TSeriesPointer* Pointer, Integer Index, const TRect& Rect,
                           const std::string& Text);
// The modal "Pointer" dialog on Pointer (no margins, no per-point colours).
void EditSeriesPointer(TComponent* Owner, TSeriesPointer* Pointer);
// A pointer page on Object (a pointer or a series) as a tab of the series
// editor that owns Parent, else inside Parent.
TSeriesPointerEditor* CreatePointerPage(TWinControl* Parent, TObject* Object, const std::string& Caption);
