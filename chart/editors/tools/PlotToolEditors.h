#pragma once
// The settings forms of the chart tools that the chart editor's tool page
// finds by class name: the scroll bar's, the one of every series tool (a
// choice of its series) and the drag point tool's (the series, the drag
// style and the series' mouse cursor). Each edits the tool in its Tag.
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "platform/controls/Forms.h"

class TButton;
class TButtonColor;
class TButtonGradient;
class TButtonPen;
class TCheckBox;
class TComboBox;
class TCustomAxisPanel;
class TChartSeries;
class TDragPointTool;
class TEdit;
class TLabel;
class TPlotCustomToolSeries;
class TPlotScrollBar;
class TRadioGroup;
class TUpDown;

class TScrollbarEditor : public TForm {
  SURVEY_CLASS(TScrollbarEditor, TForm)
public:
  explicit TScrollbarEditor(TComponent* AOwner) : TForm(AOwner) {}
  // The bar in Tag when shown, null before.
  TPlotScrollBar* Bar() const { return FBar; }

  TButtonPen* ButtonPen1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButtonColor* ButtonColor1 = nullptr;
  TButtonGradient* BGradient = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TCheckBox* CBAuto = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* Edit1 = nullptr;
  TUpDown* UpDown1 = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* Edit2 = nullptr;
  TUpDown* UpDown2 = nullptr;

  void FormShow(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void ComboBox1Change(TObject* Sender);
  void CBAutoClick(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void Edit2Change(TObject* Sender);
  static void Publish(TPublisher<TScrollbarEditor>& P);

private:
  TPlotScrollBar* FBar = nullptr;
  bool FFilling = false;
};

class TSeriesToolEditor : public TForm {
  SURVEY_CLASS(TSeriesToolEditor, TForm)
public:
  explicit TSeriesToolEditor(TComponent* AOwner) : TForm(AOwner) {}
  TPlotCustomToolSeries* Tool() const { return FTool; }
  // Combo's items: "(none)" (no object), then the chart's series shown in
  // editors with their titles; the item of Series is selected. Enabled when
  // the chart has series.
  static void FillSeriesCombo(TComboBox* Combo, TChartSeries* Series, TCustomAxisPanel* Chart);

  TLabel* Label1 = nullptr;
  TComboBox* CBSeries = nullptr;

  void FormCreate(TObject* Sender);
  virtual void FormShow(TObject* Sender);
  virtual void CBSeriesChange(TObject* Sender);
  static void Publish(TPublisher<TSeriesToolEditor>& P);

protected:
  TPlotCustomToolSeries* FTool = nullptr;
};

class TDragPointToolEdit : public TSeriesToolEditor {
  SURVEY_CLASS(TDragPointToolEdit, TSeriesToolEditor)
public:
  explicit TDragPointToolEdit(TComponent* AOwner) : TSeriesToolEditor(AOwner) {}
  TDragPointTool* DragTool() const;

  TRadioGroup* RGStyle = nullptr;
  TLabel* Label2 = nullptr;
  TComboBox* CBCursor = nullptr;

  void FormShow(TObject* Sender) override;
  void CBSeriesChange(TObject* Sender) override;
  void RGStyleClick(TObject* Sender);
  void CBCursorChange(TObject* Sender);
  static void Publish(TPublisher<TDragPointToolEdit>& P);
};
