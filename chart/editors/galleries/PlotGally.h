#pragma once
// The series gallery dialogs: the tabbed gallery (series types by gallery
// page, and calculation-function types) and the alternate gallery (a list
// of series types beside the chosen type's variants), and the series list
// box's hooks that add a series or change a series' type through them.
#include "chart/engine/PlotEngine.h"
#include "platform/controls/Forms.h"

class TButton;
class TChart;
class TChartGalleryPanel;
class TChartListBox;
class TCheckBox;
class TComboBox;
class TLabel;
class TPanel;
class TSplitter;
class TTabControl;

class TPlotGallery : public TForm {
  SURVEY_CLASS(TPlotGallery, TForm)
public:
  explicit TPlotGallery(TComponent* AOwner) : TForm(AOwner) {}

  TPanel* P1 = nullptr;
  TButton* BOk = nullptr;
  TButton* BCancel = nullptr;
  TCheckBox* CB3D = nullptr;
  TCheckBox* CBSmooth = nullptr;
  TTabControl* TabTypes = nullptr;
  TTabControl* TabPages = nullptr;
  TChartGalleryPanel* ChartGalleryPanel1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void TabTypesChange(TObject* Sender);
  void TabPagesChange(TObject* Sender);
  void CB3DClick(TObject* Sender);
  void CBSmoothClick(TObject* Sender);
  void ChartGalleryPanel1SelectedChart(TObject* Sender);
  static void Publish(TPublisher<TPlotGallery>& P);
};

class TPlotGalleryForm : public TForm {
  SURVEY_CLASS(TPlotGalleryForm, TForm)
public:
  explicit TPlotGalleryForm(TComponent* AOwner) : TForm(AOwner) {}
  ~TPlotGalleryForm() override;

  TPanel* Panel1 = nullptr;
  TLabel* Label1 = nullptr;
  TComboBox* CBPage = nullptr;
  TCheckBox* CB3D = nullptr;
  TCheckBox* CBSmooth = nullptr;
  TChartListBox* ChartListBox1 = nullptr;
  TSplitter* Splitter1 = nullptr;
  TChartGalleryPanel* ChartGalleryPanel1 = nullptr;
  TPanel* PanelBottom = nullptr;
  TButton* BOK = nullptr;
  TButton* BCancel = nullptr;
  TChart* HiddenChart() const { return FChart; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void CBPageChange(TObject* Sender);
  void ChartListBox1Click(TObject* Sender);
  void CB3DClick(TObject* Sender);
  void CBSmoothClick(TObject* Sender);
  void ChartGalleryPanel1SelectedChart(TObject* Sender);
  static void Publish(TPublisher<TPlotGalleryForm>& P);

private:
  void FillSeriesList();
  TChart* FChart = nullptr;
  TClass FShownClass = nullptr;
};

// Shows the gallery that "GalleryMode" chooses; true when a type was chosen.
bool ShowSeriesGallery(TComponent* Owner, TChartSeries* Series, bool AllowFunctions, bool CheckSeries,
                       TClass& SeriesClass, TClass& FunctionClass, bool& View3D, Integer& SubIndex);
// A new series of the type chosen in the gallery, in Chart (null when cancelled).
TChartSeries* CreateSeriesFromGallery(TComponent* Owner, TChartSeries* Series, TCustomAxisPanel* Chart,
                                      bool CheckSeries, bool AllowFunctions);
TChartSeries* AddSeriesFromGallery(TComponent* Owner, TCustomAxisPanel* Chart, TChartSeries* Current);
// Replaces Series by one of the chosen type; null when cancelled (nothing changes).
TClass ChangeSeriesTypeFromGallery(TComponent* Owner, TChartSeries*& Series);

void PlotGallyStartup();
void PlotGallyShutdown();
