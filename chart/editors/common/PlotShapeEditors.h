#pragma once
// The editors of the chart's decorated elements, each a modal dialog or an
// embedded page, all changes applied at once: the shadow editor, the chart
// font editor (also the map views' font dialog) and the shape editor, whose
// "Format", "Text", "Gradient" and "Shadow" tabs usually move into another
// editor's page control.
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "platform/controls/Forms.h"

class TButton;
class TButtonColor;
class TButtonGradient;
class TButtonPen;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TPageControl;
class TPlotCustomShape;
class TPlotFont;
class TPlotGradientEditor;
class TPlotShadow;
class TShape;
class TTabSheet;
class TUpDown;

class TPlotShadowEditor : public TForm {
  SURVEY_CLASS(TPlotShadowEditor, TForm)
public:
  explicit TPlotShadowEditor(TComponent* AOwner) : TForm(AOwner) {}
  TPlotShadow* TheShadow() const { return FShadow; }
  void SetShadow(TPlotShadow* Value);
  bool Loading = false;

  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TUpDown* UDShadowSize = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* EVertSize = nullptr;
  TUpDown* UDShaVert = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* EShadowTransp = nullptr;
  TUpDown* UDShadowTransp = nullptr;
  TButtonColor* BShadowColor = nullptr;
  TButton* BOK = nullptr;
  TCheckBox* CBSmooth = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void EVertSizeChange(TObject* Sender);
  void EShadowTranspChange(TObject* Sender);
  void CBSmoothClick(TObject* Sender);
  void BOKClick(TObject* Sender);
  static void Publish(TPublisher<TPlotShadowEditor>& P);

private:
  TPlotShadow* FShadow = nullptr;
};

class TPlotFontEditor : public TForm {
  SURVEY_CLASS(TPlotFontEditor, TForm)
public:
  explicit TPlotFontEditor(TComponent* AOwner) : TForm(AOwner) {}
  TPlotFont* TheFont() const { return FFont; }
  void SetFont(TPlotFont* Value);

  TShape* SHText = nullptr;
  TButton* Button3 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit2 = nullptr;
  TUpDown* UDInter = nullptr;
  TButtonPen* BOutline = nullptr;
  TButton* BShadow = nullptr;
  TCheckBox* CBOutGrad = nullptr;
  TButtonGradient* BGradient = nullptr;

  void FormShow(TObject* Sender);
  void Button3Click(TObject* Sender);
  void SHTextMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void Edit2Change(TObject* Sender);
  void BShadowClick(TObject* Sender);
  void CBOutGradClick(TObject* Sender);
  static void Publish(TPublisher<TPlotFontEditor>& P);

private:
  TPlotFont* FFont = nullptr;
  bool FFilling = false;
};

class TFormPlotShape : public TForm {
  SURVEY_CLASS(TFormPlotShape, TForm)
public:
  explicit TFormPlotShape(TComponent* AOwner);
  TPlotCustomShape* TheShape() const { return FShape; }
  void SetShape(TPlotCustomShape* Value);
  // The shape's Visible := the check box's state (hosts add such a box).
  void CBVisibleChecked(TObject* Sender);
  bool Loading = false;
  TPlotGradientEditor* GradientPage() const { return FGradientPage; }
  TPlotFontEditor* FontPage() const { return FFontPage; }
  TPlotShadowEditor* ShadowPage() const { return FShadowPage; }

  TPageControl* PC1 = nullptr;
  TTabSheet* TabFormat = nullptr;
  TButtonColor* BBackColor = nullptr;
  TButtonPen* Button4 = nullptr;
  TButton* Button6 = nullptr;
  TCheckBox* CBRound = nullptr;
  TCheckBox* CBTransparent = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* CBBevel = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* EBevWidth = nullptr;
  TUpDown* UDBevW = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* EShadowTransp = nullptr;
  TUpDown* UDShadowTransp = nullptr;
  TTabSheet* TabText = nullptr;
  TTabSheet* TabGradient = nullptr;
  TTabSheet* TabShadow = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void CBRoundClick(TObject* Sender);
  void Button6Click(TObject* Sender);
  void CBTransparentClick(TObject* Sender);
  void CBBevelChange(TObject* Sender);
  void EBevWidthChange(TObject* Sender);
  void EShadowTranspChange(TObject* Sender);
  static void Publish(TPublisher<TFormPlotShape>& P);

private:
  void EnableBevelSize();
  TPlotCustomShape* FShape = nullptr;
  TPlotGradientEditor* FGradientPage = nullptr;
  TPlotFontEditor* FFontPage = nullptr;
  TPlotShadowEditor* FShadowPage = nullptr;
};

// A modal shadow editor with its OK button, freed afterwards.
void EditShadow(TComponent* Owner, TPlotShadow* Shadow);
// An embedded shadow editor (no OK) in Sheet, owned by the sheet's owner.
TPlotShadowEditor* CreateShadowPage(TTabSheet* Sheet);
TPlotFontEditor* CreateFontPage(TTabSheet* Sheet);
// The chart font editor, modal on Font; the changes stay when it closes.
void EditChartFont(TComponent* Owner, TPlotFont* Font);
// A shape editor on Shape; with a Container it is shown inside it.
TFormPlotShape* CreateShapeEditor(TComponent* Owner, TPlotCustomShape* Shape, TWinControl* Container);
// A shape editor whose four tabs move to the end of PageControl; the first
// page of PageControl becomes active.
TFormPlotShape* InsertShapePages(TPageControl* PageControl, TPlotCustomShape* Shape);
