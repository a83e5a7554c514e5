#pragma once
// The series editor: one series of a chart at a time, with its series
// combo, picture and colour box and the tabs "Format" (the page of the
// series' own class), "General", "Marks" and "Data Source" (manual values,
// random sample values or a calculation function). It is the chart
// editor's "Series" page and the whole of the series popup's editor.
#include "chart/engine/PlotEngine.h"
#include "platform/controls/Forms.h"

#include <string>

class TButton;
class TButtonPen;
class TChartGrid;
class TChartGridNavigator;
class TChartListBox;
class TCheckBox;
class TComboBox;
class TEdit;
class TFormPlotShape;
class TGroupBox;
class TImage;
class TLabel;
class TPageControl;
class TPaintBox;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TTimer;
class TUpDown;

class TFormPlotSeries : public TForm, public TPlotEventListener {
  SURVEY_CLASS(TFormPlotSeries, TForm)
public:
  explicit TFormPlotSeries(TComponent* AOwner) : TForm(AOwner) {}
  ~TFormPlotSeries() override;

  // Source styles of "Data Source".
  static constexpr Integer StyleManual = 0, StyleRandom = 1, StyleFunction = 2;
  // Sample values above this are refused: they would exhaust the memory.
  static constexpr Integer MaxSampleValues = 1000000;

  TChartSeries* TheSeries() const { return FSeries; }
  TChartListBox* SeriesListBox() const { return FListBox; }
  void SetSeriesListBox(TChartListBox* Value) { FListBox = Value; }
  // The page on "Format", the function page on "Data Source" (or null).
  TForm* FormatPage() const { return FFormatPage; }
  TForm* DataSourcePage() const { return FDataSourcePage; }
  TFormPlotShape* MarksEditor() const { return FMarksEditor; }
  TFormPlotShape* SymbolEditor() const { return FSymbolEditor; }

  // Switches the owner sets before showing.
  bool AllowPersistent = false;
  bool AllowDataSource = true;
  bool ShowTabGeneral = true;
  bool ShowTabMarks = true;

  void SelectEditedSeries(TChartSeries* Series);
  void ClearSeriesEditors();
  void RefreshCustomAxes();
  // Forgets the series without touching it (it is being freed).
  void ForgetSeries();

  TPanel* Panel1 = nullptr;
  TImage* ImageSeries = nullptr;
  TLabel* LabelSeriesClass = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  TComboBox* CBSeries = nullptr;
  TPanel* Panel3 = nullptr;
  TCheckBox* CBPersistent = nullptr;
  TPageControl* PageSeries = nullptr;
  TTabSheet* TheTabSheet = nullptr;
  TTabSheet* TabGeneral = nullptr;
  TTabSheet* TabMarks = nullptr;
  TTabSheet* TabDataSource = nullptr;
  // General
  TCheckBox* CBShowInLegend = nullptr;
  TComboBox* CBCursor = nullptr;
  TLabel* LDepth = nullptr;
  TEdit* EDepth = nullptr;
  TUpDown* UDDepth = nullptr;
  TCheckBox* CBDepth = nullptr;
  TComboBox* CBFormat = nullptr;
  TEdit* EPercentFormat = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TGroupBox* GBHorizAxis = nullptr;
  TComboBox* CBHorizAxis = nullptr;
  TCheckBox* CBXDateTime = nullptr;
  TGroupBox* GBVertAxis = nullptr;
  TComboBox* CBVertAxis = nullptr;
  TCheckBox* CBYDateTime = nullptr;
  TLabel* LSort = nullptr;
  TComboBox* CBSort = nullptr;
  TCheckBox* CBZDateTime = nullptr;
  // Marks
  TPageControl* PageControlMarks = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TCheckBox* CBMarksVisible = nullptr;
  TCheckBox* CBMarkClip = nullptr;
  TCheckBox* CBMultiLine = nullptr;
  TEdit* SEMarksAngle = nullptr;
  TUpDown* UDMarksAngle = nullptr;
  TEdit* EMarksEvery = nullptr;
  TUpDown* UDEvery = nullptr;
  TCheckBox* CBAllVisible = nullptr;
  TRadioGroup* RGMarkStyle = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TButtonPen* BMarkLinCol = nullptr;
  TEdit* SEArrowLength = nullptr;
  TUpDown* UDArrowsLength = nullptr;
  TEdit* EArrowDist = nullptr;
  TUpDown* UDArrowDist = nullptr;
  TComboBox* CBHead = nullptr;
  TEdit* Edit1 = nullptr;
  TUpDown* UDHeadSize = nullptr;
  TButton* BCalloutPointer = nullptr;
  TTabSheet* TabSymbol = nullptr;
  // Data Source
  TPanel* PanTop = nullptr;
  TComboBox* CBDataSourcestyle = nullptr;
  TButton* NewDataButton = nullptr;
  TButton* EditDataButton = nullptr;
  TButton* DeleteDataButton = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel4 = nullptr;
  // "Manual": the series' points.
  TChartGrid* ChartGrid1 = nullptr;
  TChartGridNavigator* ChartGridNavigator1 = nullptr;
  TEdit* ESamples = nullptr;
  TCheckBox* CBSamplesDefault = nullptr;
  TButton* BApplyRandom = nullptr;
  TButton* Button3 = nullptr;
  TTimer* Timer1 = nullptr;
  // The "&Visible" box of the symbol editor.
  TCheckBox* CBSymbolVisible = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void CBSeriesChange(TObject* Sender);
  void PageSeriesChange(TObject* Sender);
  void PageSeriesChanging(TObject* Sender, bool& AllowChange);
  void PaintBox1Click(TObject* Sender);
  void PaintBox1Paint(TObject* Sender);
  void CBPersistentClick(TObject* Sender);
  void CBShowInLegendClick(TObject* Sender);
  void CBCursorChange(TObject* Sender);
  void EDepthChange(TObject* Sender);
  void CBDepthClick(TObject* Sender);
  void CBFormatChange(TObject* Sender);
  void EPercentFormatChange(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void CBHorizAxisChange(TObject* Sender);
  void CBVertAxisChange(TObject* Sender);
  void CBXDateTimeClick(TObject* Sender);
  void CBYDateTimeClick(TObject* Sender);
  void CBZDateTimeClick(TObject* Sender);
  void CBSortChange(TObject* Sender);
  void RGMarkStyleClick(TObject* Sender);
  void CBMarksVisibleClick(TObject* Sender);
  void CBMarkClipClick(TObject* Sender);
  void CBMultiLineClick(TObject* Sender);
  void SEMarksAngleChange(TObject* Sender);
  void EMarksEveryChange(TObject* Sender);
  void CBAllVisibleClick(TObject* Sender);
  void SEArrowLengthChange(TObject* Sender);
  void EArrowDistChange(TObject* Sender);
  void CBHeadChange(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void BCalloutPointerClick(TObject* Sender);
  void CBDataSourcestyleChange(TObject* Sender);
  void ESamplesChange(TObject* Sender);
  void CBSamplesDefaultClick(TObject* Sender);
  void BApplyRandomClick(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void ReceiveEvent(TPlotEvent* Event) override;
  static void Publish(TPublisher<TFormPlotSeries>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ShowSeries(const std::string& Caption);
  void FillGeneral();
  void FillMarks();
  void FillDataSource();
  void RebuildDataSource();
  void RefreshSamplesDefault();
  void EnableMultiLine();
  void ListenTo(TCustomAxisPanel* Chart);
  bool Guarded() const { return FFilling || FChangingPage || !FSeries; }
  bool DataSourcePageMayClose();
  TTabSheet* TabByCaption(const std::string& Caption) const;

  TChartSeries* FSeries = nullptr;
  TChartSeries* FShownSeries = nullptr;
  TCustomAxisPanel* FChart = nullptr;
  TChartListBox* FListBox = nullptr;
  TFormPlotShape* FMarksEditor = nullptr;
  TFormPlotShape* FSymbolEditor = nullptr;
  TForm* FDataSourcePage = nullptr;
  TForm* FFormatPage = nullptr;
  Integer FSourceStyle = -1;
  bool FFilling = true;
  bool FChangingPage = false;
};

// An editor page of EditorClass for Object: a new tab of the series editor
// at TabIndex when Parent belongs to one, else a page owned by and inside
// Parent.
TForm* InsertSeriesEditorPage(TClass EditorClass, TWinControl* Parent, TObject* Object, const std::string& Caption,
                              Integer TabIndex);

// Start-up and shut-down of the series editing units: the form classes the
// series editor finds by name, and the series list box.
void RegisterSeriesEditorClasses();
void UnregisterSeriesEditorClasses();
