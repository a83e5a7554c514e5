#pragma once
// The chart editor: one window with every editor page of a chart (series
// list, the chart's own pages, the series editor, export and print
// preview), as tabs or, in tree mode, as a tree of pages at the left. The
// program opens it through EditSeries, cut down to one series' editor.
#include "chart/engine/PlotEngine.h"
#include "platform/controls/Forms.h"

#include <string>

class TButton;
class TChartAxis;
class TChartGrid;
class TChartGridNavigator;
class TChartListBox;
class TChartPreview;
class TChartTitle;
class TChartWall;
class TCheckBox;
class TCustomChart;
class TFormPlotAxis;
class TFormPlotSeries;
class TFormPlotTitle;
class TFormPlotTools;
class TFormPlot3D;
class TPageControl;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TPlotExportForm;
class TSpeedButton;
class TSplitter;
class TTabSheet;
class TTreeNode;
class TTreeView;

class TChartEditForm : public TForm {
  SURVEY_CLASS(TChartEditForm, TForm)
public:
  explicit TChartEditForm(TComponent* AOwner) : TForm(AOwner) {}
  ~TChartEditForm() override;

  // The size the window opens at when nothing is stored; a window closed at
  // this size stores none.
  static constexpr Integer DefaultWidth = 414, DefaultHeight = 347;

  TCustomChart* Chart() const { return FChart; }
  // Hands the chart to the pages and brings back the stored place and size.
  void SetChart(TCustomChart* Value);
  TChartSeries* EditedSeries() const { return FEditedSeries; }
  void SetEditedSeries(TChartSeries* Value) { FEditedSeries = FCurrentSeries = Value; }
  TFormPlotSeries* SeriesEditor() const { return FSeriesEditor; }
  TChartPreview* Preview() const { return FPreview; }
  TPlotExportForm* ExportForm() const { return FExportForm; }
  TFormPlotTools* ToolsPage() const { return FToolsPage; }
  TTreeNode* ToolsNode() const { return FToolsNode; }
  bool RememberPosition() const { return FRememberPosition; }
  bool RememberSize() const { return FRememberSize; }
  // The page a tab of SubPage holds (null until it is first shown).
  TForm* SubPageForm(TTabSheet* Sheet) const;
  // The tree node whose data is Data (null when none).
  TTreeNode* NodeOf(void* Data) const;
  TTreeNode* SeriesNode() const { return FSeriesNode; }
  // Makes sure the series editor exists and edits the selected series.
  void EnsureSeriesEditor();

  TTreeView* Tree = nullptr;
  TSplitter* TreeSplitter = nullptr;
  TPageControl* MainPage = nullptr;
  TTabSheet* TabChart = nullptr;
  TTabSheet* TabSeries = nullptr;
  TTabSheet* TabData = nullptr;
  TTabSheet* TabTools = nullptr;
  TTabSheet* TabExport = nullptr;
  TTabSheet* TabPrint = nullptr;
  TPageControl* SubPage = nullptr;
  TTabSheet* TabSeriesList = nullptr;
  TTabSheet* TabGeneral = nullptr;
  TTabSheet* TabAxis = nullptr;
  TTabSheet* TabTitle = nullptr;
  TTabSheet* TabLegend = nullptr;
  TTabSheet* TabPanel = nullptr;
  TTabSheet* TabPaging = nullptr;
  TTabSheet* TabWalls = nullptr;
  TTabSheet* Tab3D = nullptr;
  TChartListBox* LBSeries = nullptr;
  TPanel* PanRight = nullptr;
  TSpeedButton* BMoveUP = nullptr;
  TSpeedButton* BMoveDown = nullptr;
  TButton* BAddSeries = nullptr;
  TButton* BDeleteSeries = nullptr;
  TButton* BRenameSeries = nullptr;
  TButton* BCloneSeries = nullptr;
  TButton* BChangeTypeSeries = nullptr;
  TPanel* PanTop = nullptr;
  TCheckBox* CBNames = nullptr;
  TButton* BGroupPlus = nullptr;
  TButton* BGroupMinus = nullptr;
  TButton* BGroupMore = nullptr;
  TPanel* PanGridButtons = nullptr;
  TSpeedButton* SBGridText = nullptr;
  TSpeedButton* SBGridCol = nullptr;
  TSpeedButton* SBGrid3D = nullptr;
  TSpeedButton* SBGridX = nullptr;
  TChartGrid* ChartGrid1 = nullptr;
  TChartGridNavigator* ChartGridNavigator1 = nullptr;
  TPopupMenu* PopupData = nullptr;
  TMenuItem* EditColor1 = nullptr;
  TMenuItem* DefaultColor1 = nullptr;
  TMenuItem* Makenullpoint1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Insertrow1 = nullptr;
  TMenuItem* Deleterow1 = nullptr;
  TMenuItem* N2 = nullptr;
  TMenuItem* extfont1 = nullptr;
  TPanel* PanBottom = nullptr;
  TButton* ButtonHelp = nullptr;
  TPanel* PanClose = nullptr;
  TButton* BClose = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormDestroy(TObject* Sender);
  void FormResize(TObject* Sender);
  void MainPageChanging(TObject* Sender, bool& AllowChange);
  void MainPageChange(TObject* Sender);
  void SubPageChanging(TObject* Sender, bool& AllowChange);
  void SubPageChange(TObject* Sender);
  void TreeChange(TObject* Sender, TTreeNode* Node);
  void BAddSeriesClick(TObject* Sender);
  void BDeleteSeriesClick(TObject* Sender);
  void BRenameSeriesClick(TObject* Sender);
  void BCloneSeriesClick(TObject* Sender);
  void BChangeTypeSeriesClick(TObject* Sender);
  void BMoveUPClick(TObject* Sender);
  void BMoveDownClick(TObject* Sender);
  void LBSeriesEditSeries(TObject* Sender, Integer Index);
  void LBSeriesOtherItemsChange(TObject* Sender);
  void LBSeriesRefreshButtons(TObject* Sender);
  void SBGridTextClick(TObject* Sender);
  void SBGridColClick(TObject* Sender);
  void SBGrid3DClick(TObject* Sender);
  void SBGridXClick(TObject* Sender);
  void PopupDataPopup(TObject* Sender);
  void EditColor1Click(TObject* Sender);
  void DefaultColor1Click(TObject* Sender);
  void Makenullpoint1Click(TObject* Sender);
  void Insertrow1Click(TObject* Sender);
  void Deleterow1Click(TObject* Sender);
  void extfont1Click(TObject* Sender);
  void ButtonHelpClick(TObject* Sender);
  void BCloseClick(TObject* Sender);
  static void Publish(TPublisher<TChartEditForm>& P);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void RestorePlace();
  void StorePlace();
  void SelectFirstSeries();
  void BuildTree();
  void RebuildSeriesNodes();
  void ShowTreeNode(TTreeNode* Node);
  // The series editor starts again on the list's selected series.
  void RestartSeriesEditor();
  // The XYZ button follows the grid's mode; the labels, colours and X
  // buttons have nothing to show in the XYZ table.
  void FollowGrid3D();

  TCustomChart* FChart = nullptr;
  TChartSeries* FEditedSeries = nullptr;
  TChartSeries* FCurrentSeries = nullptr;
  TFormPlotSeries* FSeriesEditor = nullptr;
  TChartPreview* FPreview = nullptr;
  TPlotExportForm* FExportForm = nullptr;
  TFormPlotTools* FToolsPage = nullptr;
  TFormPlotAxis* FAxisPage = nullptr;
  TFormPlotTitle* FTitlePage = nullptr;
  TTreeNode* FSeriesNode = nullptr;
  TTreeNode* FToolsNode = nullptr;
  TChartAxis* FTheAxis = nullptr;
  TChartTitle* FTheTitle = nullptr;
  TChartWall* FTheWall = nullptr;
  Integer FWidthWithoutTree = 0;
  bool FRememberPosition = true;
  bool FRememberSize = true;
  bool FFillingTree = false;
  bool FDestroyed = false;
};

// Opens the chart editor on Series alone: its format and marks pages in a
// window captioned "Graphic editor", modal, freed when it closes.
void EditSeries(TComponent* Owner, TChartSeries* Series);

void RegisterChartEditForm();
void UnregisterChartEditForm();
