#pragma once
// The "Format" page of the line family (line series and the series classes
// that keep its editor name): line pen and colour, stacking, stairs, 3-D
// height and darkening, per-point and per-line colours, clickability,
// pattern, outline and shadow, and a "Point" tab for the point markers.
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "platform/controls/Forms.h"

class TButton;
class TButtonColor;
class TButtonPen;
class TCheckBox;
class TComboBox;
class TCustomSeries;
class TEdit;
class TGroupBox;
class TLabel;
class TSeriesPointerEditor;
class TUpDown;

class TCustomSeriesEditor : public TForm {
  SURVEY_CLASS(TCustomSeriesEditor, TForm)
public:
  explicit TCustomSeriesEditor(TComponent* AOwner) : TForm(AOwner) {}
  ~TCustomSeriesEditor() override;
  TCustomSeries* TheSeries() const { return FSeries; }
  TSeriesPointerEditor* PointerPage() const { return FPointerPage; }

  TLabel* Label1 = nullptr;
  TComboBox* CBStack = nullptr;
  TLabel* LHeight = nullptr;
  TEdit* EHeight = nullptr;
  TUpDown* UDHeight = nullptr;
  TButtonPen* BLineBorder = nullptr;
  TButtonColor* BLineColor = nullptr;
  TGroupBox* GBStair = nullptr;
  TCheckBox* CBStairs = nullptr;
  TCheckBox* CBInvStairs = nullptr;
  TCheckBox* CBColorEach = nullptr;
  TCheckBox* CBDark3D = nullptr;
  TCheckBox* CBClick = nullptr;
  TButton* BBrush = nullptr;
  TButtonPen* BOutline = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TButton* Button1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void CBStairsClick(TObject* Sender);
  void CBInvStairsClick(TObject* Sender);
  void CBColorEachClick(TObject* Sender);
  void CBDark3DClick(TObject* Sender);
  void CBStackChange(TObject* Sender);
  void EHeightChange(TObject* Sender);
  void CBClickClick(TObject* Sender);
  void BBrushClick(TObject* Sender);
  void CheckBox1Click(TObject* Sender);
  void BLineColorClick(TObject* Sender);
  void BLineBorderClick(TObject* Sender);
  void Button1Click(TObject* Sender);
  static void Publish(TPublisher<TCustomSeriesEditor>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TCustomSeries* FSeries = nullptr;
  TSeriesPointerEditor* FPointerPage = nullptr;
  bool FShowing = false;
};
