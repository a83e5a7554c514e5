/*
 * Declares a page navigator for charts and two editor forms, with one function that opens a print
 * preview. The navigator narrows TCustomPlotNavigator to TCustomAxisPanel and overrides its hooks
 * for panel events, buttons, page count and printing. Each form has a static CreateForChart that
 * takes the chart, while its constructor passes on nothing but the owner. The controls are public
 * pointers that start null, and the handlers beside them take the sending object.
 */
#pragma once
// The chart editor's general page (zoom, scrolling, margins, mouse cursor,
// print preview) and paging page (points per page, last page scaling, the
// legend of the current page), with the page navigator they share: it moves
// through a chart's pages and prints a range of them.
#include "chart/editors/common/PlotNavigator.h"
#include "platform/controls/Forms.h"

class TButton;
class TButtonPen;
class TCheckBox;
class TComboBox;
class TCustomChart;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TUpDown;

// Adds no data of its own: the attached panel stays in the base class, so there is no second
// pointer to keep in step.
class TChartPageNavigator : public TCustomPlotNavigator {
  SURVEY_CLASS(TChartPageNavigator, TCustomPlotNavigator)
public:
  explicit TChartPageNavigator(TComponent* AOwner) : TCustomPlotNavigator(AOwner) {}
  TCustomAxisPanel* Chart() const { return Panel(); }
  // Goes through the virtual AttachPanel, so setting the chart by this name or attaching a panel
  // directly runs the same override.
  void SetChart(TCustomAxisPanel* Value) { AttachPanel(Value); }

  void AttachPanel(TCustomAxisPanel* Value) override;
  void PanelEvent(TPlotEvent* Event) override;
  void EnableButtons() override;
  Integer PageCount() override;
  // One page prints without asking; more pages ask for the range first.
  void PrintAllPages() override;
  void ButtonClicked(TPlotNavigateBtn Button) override;
};

// A form built with the constructor alone has a null FChart, so TheChart() can return null.
class TFormPlotGeneral : public TForm {
  SURVEY_CLASS(TFormPlotGeneral, TForm)
public:
  explicit TFormPlotGeneral(TComponent* AOwner) : TForm(AOwner) {}
  static TFormPlotGeneral* CreateForChart(TComponent* Owner, TCustomChart* Chart);
  TCustomChart* TheChart() const { return FChart; }

  // The constructor touches none of these controls. They stay null until something else fills them
  // in, so no code may use them before that.
  TPanel* Panel1 = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* CBCursor = nullptr;
  TButton* BPrint = nullptr;
  TGroupBox* GBMargins = nullptr;
  TEdit* SETopMa = nullptr;
  TUpDown* UDTopMa = nullptr;
  TEdit* SELeftMa = nullptr;
  TUpDown* UDLeftMa = nullptr;
  TEdit* SEBotMa = nullptr;
  TUpDown* UDBotMa = nullptr;
  TEdit* SERightMa = nullptr;
  TUpDown* UDRightMa = nullptr;
  TLabel* Label2 = nullptr;
  TComboBox* CBMarUnits = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TCheckBox* CBAllowZoom = nullptr;
  TCheckBox* CBAnimatedZoom = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* SEAniZoomSteps = nullptr;
  TUpDown* UDAniZoomSteps = nullptr;
  TButtonPen* BZoomPen = nullptr;
  TButton* BZoomColor = nullptr;
  TLabel* Label4 = nullptr;
  TEdit* EMinPix = nullptr;
  TUpDown* UDMinPix = nullptr;
  TLabel* Label5 = nullptr;
  TComboBox* CBDir = nullptr;
  TLabel* Label6 = nullptr;
  TComboBox* CBZoomMouse = nullptr;
  TCheckBox* CBUpLeft = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TRadioGroup* RGPanning = nullptr;
  TLabel* Label7 = nullptr;
  TComboBox* CBScrollMouse = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void CBAllowZoomClick(TObject* Sender);
  void CBAnimatedZoomClick(TObject* Sender);
  void SEAniZoomStepsChange(TObject* Sender);
  void EMinPixChange(TObject* Sender);
  void CBDirChange(TObject* Sender);
  void CBZoomMouseChange(TObject* Sender);
  void CBUpLeftClick(TObject* Sender);
  void BZoomColorClick(TObject* Sender);
  void RGPanningClick(TObject* Sender);
  void CBScrollMouseChange(TObject* Sender);
  void CBMarUnitsChange(TObject* Sender);
  void MarginChange(TObject* Sender);
  void CBCursorChange(TObject* Sender);
  void BPrintClick(TObject* Sender);
  static void Publish(TPublisher<TFormPlotGeneral>& P);

private:
  void ApplyMarginLimits();
  void EnableZoom();
  // A plain pointer; the class declares no destructor that would delete the chart.
  TCustomChart* FChart = nullptr;
  bool FFilling = false;
};

class TFormPlotPage : public TForm {
  SURVEY_CLASS(TFormPlotPage, TForm)
public:
  explicit TFormPlotPage(TComponent* AOwner) : TForm(AOwner) {}
  static TFormPlotPage* CreateForChart(TComponent* Owner, TCustomChart* Chart);
  // Unlike TFormPlotGeneral this form declares no chart field, so the chart is not held here and
  // the body has to get it from elsewhere.
  TCustomChart* TheChart() const;

  TLabel* Label1 = nullptr;
  TEdit* SEPointsPerPage = nullptr;
  TUpDown* UDPointsPerPage = nullptr;
  TCheckBox* CBScaleLast = nullptr;
  TCheckBox* CBPageLegend = nullptr;
  TLabel* LabelPages = nullptr;
  TChartPageNavigator* ChartPageNavigator1 = nullptr;

  void FormShow(TObject* Sender);
  void SEPointsPerPageChange(TObject* Sender);
  void CBScaleLastClick(TObject* Sender);
  void CBPageLegendClick(TObject* Sender);
  // The one handler here that also receives the button pressed, so it needs an event type of its
  // own and not the plain Sender one.
  void ChartPageNavigator1ButtonClicked(TObject* Sender, TPlotNavigateBtn Button);
  void RefreshPageLabel();
  static void Publish(TPublisher<TFormPlotPage>& P);

private:
  bool FFilling = false;
};

// The print preview on Chart, modally, with the page navigator; freed and
// the chart repainted afterwards, also when it fails.
void ShowChartPrintPreview(TComponent* Owner, TCustomChart* Chart);
