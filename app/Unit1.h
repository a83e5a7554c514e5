#pragma once
// The main window: holds the survey record table and the Gauss-Legendre
// tables, reads survey data files into them, shows them as plan graphs, a
// contour map or a points map of one quantity, keeps each view's appearance
// over switches, and saves the chart picture, the data and the XYZ table.
#include "survey/DataConfig.h"
#include "survey/SurveyWriter.h"
#include "platform/controls/Forms.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TChartImageTool;
class TChartSeries;
class TCustomChart;
class TFileMenuOpens;
class TLineSeries;
class TMainMenu;
class TMenuItem;
class TOpenDialog;
class TPointSeries;
class TSaveDialog;
class TSpeedButton;
class TStatusBar;
class TStatusPanel;
class TToolBar;
class TToolButton;
class TuiScrollingSplitPane;
class TPseudoSection2d;
class TuiSMultiSplit;
class TuiToolbarButton;
class setting;

class TForm1 : public TForm {
  SURVEY_CLASS(TForm1, TForm)
public:
  explicit TForm1(TComponent* AOwner);
  ~TForm1() override;

  // Components of the stored form.
  TToolBar* ToolBar1 = nullptr;
  TuiToolbarButton* SpeedButton1 = nullptr;      // "Open data"
  TuiToolbarButton* SpeedButton2 = nullptr;      // "Save data"
  TToolButton* ToolButton1 = nullptr;
  TuiToolbarButton* SpeedButton3 = nullptr;      // "Display graphics"
  TuiToolbarButton* SpeedButton5 = nullptr;      // "Display contour map"
  TuiToolbarButton* uiToolbarButton1 = nullptr;  // "Display points map"
  TToolButton* ToolButton2 = nullptr;
  TuiToolbarButton* SpeedButton4 = nullptr;      // "Settings"
  TuiToolbarButton* SpeedButton6 = nullptr;      // "Equal XY scale"
  TToolButton* ToolButton3 = nullptr;
  TSpeedButton* SpeedButton9 = nullptr;  // "U": measured value
  TSpeedButton* SpeedButton7 = nullptr;  // "r": apparent resistivity
  TSpeedButton* SpeedButton8 = nullptr;  // "s": apparent conductivity
  TuiSMultiSplit* uiSMultiSplit1 = nullptr;
  TuiScrollingSplitPane* uiScrollingSplitPane1 = nullptr;  // the one shown: chart and status bar
  TuiScrollingSplitPane* uiScrollingSplitPane2 = nullptr;
  TuiScrollingSplitPane* uiScrollingSplitPane3 = nullptr;
  TuiScrollingSplitPane* uiScrollingSplitPane4 = nullptr;
  TPseudoSection2d* Chart1 = nullptr;  // the map and graphs
  TStatusBar* StatusBar1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* Opendata1 = nullptr;
  TMenuItem* Exporttextexcel1 = nullptr;  // "Import text/excel"
  TMenuItem* Savedata1 = nullptr;
  TMenuItem* Lastopened1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Exit1 = nullptr;
  TMenuItem* Options1 = nullptr;
  TMenuItem* Settings1 = nullptr;
  TMenuItem* Equalscale1 = nullptr;
  TMenuItem* N2 = nullptr;
  TMenuItem* Graphics1 = nullptr;
  TMenuItem* Contourmap1 = nullptr;
  TMenuItem* Pointsmap1 = nullptr;
  TMenuItem* N3 = nullptr;
  TMenuItem* Valtage1 = nullptr;                // "Voltage"
  TMenuItem* Apparentresistivity1 = nullptr;    // "Apparent resistivity"
  TMenuItem* Apparentconductivity1 = nullptr;   // "Apparent conductivity"
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TFileMenuOpens* FileMenuOpens1 = nullptr;
  // Made by FormCreate: the chart's point series (Series1 with small marks,
  // Series2 under the picture tool) and the electrode layout of a pressed
  // station (Series3 receivers, Series4 sources).
  TPointSeries* Series1 = nullptr;
  TPointSeries* Series2 = nullptr;
  TLineSeries* Series3 = nullptr;
  TLineSeries* Series4 = nullptr;
  TChartImageTool* ChartTool1 = nullptr;

  // The record table, in the order of the file's rows.
  TSurveyRecords SurveyRecords;
  // The Gauss-Legendre rules of the apparent-resistivity pass.
  ararofdoubleM GaussNodes;
  ararofdoubleM GaussWeights;
  // 0 plan graphs, 1 contour map, 2 points map.
  Integer DisplayMode = 0;
  // 0 measured value, 1 apparent resistivity, 2 apparent conductivity.
  Integer DisplayQuantity = 0;
  // The last receiver line of the file read last said "fix": the kind of a
  // record that keeps none of its own (Slot::ReceiverFix).
  bool FixedReceivers = false;

  // The plan-graph renderer that shows the survey lines (the chart's).
  setting* PlanGraphs() const;

  // --- Event handlers of the stored form ---
  void FormCreate(TObject* Sender);
  void SpeedButton1Click(TObject* Sender);  // "Open data"
  void SpeedButton2Click(TObject* Sender);  // "Save data"
  void SpeedButton3Click(TObject* Sender);  // plan graphs
  void SpeedButton5Click(TObject* Sender);  // contour map
  void uiToolbarButton1Click(TObject* Sender);  // points map
  void SpeedButton9Click(TObject* Sender);  // measured value
  void SpeedButton7Click(TObject* Sender);  // apparent resistivity
  void SpeedButton8Click(TObject* Sender);  // apparent conductivity
  void Exit1Click(TObject* Sender);
  void SpeedButton6Click(TObject* Sender);  // "Equal XY scale": the map's X:Y = 1:1
  // "Settings": the contour map's setup, or the plan graphs' and points
  // map's settings (the map's command 4); nothing before a survey is read.
  void SpeedButton4Click(TObject* Sender);
  void Settings1Click(TObject* Sender);
  void Options1Click(TObject* Sender);
  // "Import text/excel": a workbook or text table through the import wizard,
  // whose survey data file is then read as "Open data" reads one.
  void Exporttextexcel1Click(TObject* Sender);
  void FileMenuOpens1Action(TObject* Sender);
  void Chart1ClickSeries(TCustomChart* Sender, TChartSeries* Series, Integer ValueIndex, TMouseButton Button,
                         TShiftState Shift, Integer X, Integer Y);
  void Chart1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

  // Opens a survey file as "Open data" and a recent file do: on success the
  // file is listed first under "Last opened" and named in the caption; on
  // failure the survey and view shown before stay, and the error (naming
  // the file) reaches the caller. False when another command is running.
  bool OpenSurveyFile(const std::string& FileName);
  // As OpenSurveyFile for a file written from another one (Source, named in
  // the caption and the messages; not listed under "Last opened"); Notes are
  // said together with the reader's, which name each line of the file by
  // the row of Source it came from where RowOfLine gives one.
  bool OpenConvertedFile(const std::string& FileName, const std::string& Source, const std::string& Notes,
                         const std::vector<Integer>& RowOfLine = {});

  // Reads a survey data file into SurveyRecords: groups the records into
  // lines (through the survey-line editor when the file has no line column),
  // orders the stations, computes the apparent resistivity and conductivity,
  // hands the lines to the renderer and resets the view to the measured
  // value in plan graphs (on the contour map when no record is on a line).
  // The file is read into a new table: an error leaves
  // the table, the lines and the view as they were, and reaches the caller.
  void LoadSurveyData(const std::string& FileName);

  // Read an instrument dump or a channel file into a new table that replaces
  // SurveyRecords on success (an error or a cancelled choice leaves the
  // survey shown as it was, the error reaching the caller), group the
  // records into lines by their line value and show them as a new file.
  // Their Value and Rho (and the instrument's Sigma) hold decimal
  // logarithms already, so every quantity is shown as it stands. A channel
  // file asks in "Select data type" for the quantity kept as the third one,
  // shown as "h", "Apparent polarizability".
  void LoadInstrumentData(const std::string& FileName);
  void LoadChannelData(const std::string& FileName);

  // Switches the display mode (0..2) or the quantity (0..2): the view left
  // is saved, the one entered restored and shown. Nothing without records,
  // for the current value, or while a file is read.
  void SwitchMode(Integer Mode);
  void SwitchQuantity(Integer Quantity);

  // Value, Rho or Sigma of record Index for quantity 0, 1, 2; its log10 when
  // the view is not the contour map and the quantity is shown
  // logarithmically. An empty value stays NoDataValue, and so does a value
  // without a logarithm. ERangeError for a quantity or index outside the table.
  Double GetDisplayValue(Integer Quantity, Integer Index) const;
  // Every renderer point's displayed value for Quantity; no second value.
  void FillGraphValues(Integer Quantity);
  // The renderer's extent: the smallest and largest East and North of the
  // records that have both.
  void ComputeDataExtent();
  // The axis range and the appearance of the current view into the saved strings.
  void SaveViewState();
  // Restores the view state of the current mode and quantity.
  void RestoreViewState();
  // Shows the records in the current mode and quantity.
  void ShowData();
  // What the last file read did not take ("" when it took everything).
  const std::string& ReadNotes() const { return FReadNotes; }
  // Restarts the contour map's vertices and adds the first record at each
  // position (within 0.01) with the displayed value; records without a
  // position or value are left out and counted. The vertex count.
  Integer AddContourVertices();
  // Records left out of the contour map for an empty position or value.
  Integer OmittedVertexCount() const { return FOmittedVertices; }

  // What the question before "Save data" replaces the file Name adds, for
  // the filter entry in use: when Name is the file the survey was read from
  // (or imported from), what the save will not write of it; "" otherwise.
  std::string ReplaceNote(const std::string& Name, Integer FilterIndex) const;

  // The writers of "Save data"; the extension is forced (".bmp", ".dat").
  void SaveChartBitmap(const std::string& FileName);
  void SaveSurveyDataFile(const std::string& FileName);
  void SaveSurferXYZFile(const std::string& FileName);

  static void Publish(TPublisher<TForm1>& P);

  // Files estimated to hold at least this many rows show a progress bar in
  // the status bar while they open, and so do their maps while they are
  // built. (Tests set a smaller number.)
  static inline Int64 ProgressBarRows = 100000;
  // A map's stages are painted at most every StagePaintSeconds of
  // ProgressClock (seconds, steady; tests put a clock of their own): a stage
  // that follows the last paint sooner waits for the next, as painting costs
  // the build its time and a stage shown for less is not seen.
  static inline std::function<Double()> ProgressClock = [] {
    return std::chrono::duration<Double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  static constexpr Double StagePaintSeconds = 0.15;
  // The open's progress bar, in permille; -1 while none is shown.
  Integer OpenProgressPermille() const { return FProgressPermille; }
  // The lines the status bar's first panel shows: its text on one line
  // where it fits, else the message wrapped, the map's note on a line of
  // its own, the bar as high as they need (at most MaxStatusLines).
  const std::vector<std::string>& StatusLines() const { return FStatusLines; }
  static constexpr Integer MaxStatusLines = 4;

protected:
  // Escape while a survey file is read cancels the open.
  void KeyDown(Word& Key, TShiftState Shift) override;

private:
  class TReaderHost;
  void ShowOpenProgress(Int64 Done, Int64 Total);
  void HideOpenProgress();
  void DrawProgressPanel(TStatusBar* Bar, TStatusPanel* Panel, const TRect& Rect);
  // After a table was read: the view starts again at the measured value
  // without saved views, in plan graphs, or on the contour map when the
  // survey has no line (the plan graphs would show nothing), and shows it.
  void ShowNewTable();
  // The readers of foreign layouts share what follows the reading.
  void TakeForeignTable(TSurveyRecords& Records, bool Polarizability);
  void SetStatusText(Integer Panel, const std::string& Text);
  // Whether the first panel shows Text whole: the panel takes the width of
  // its message, up to the bar's less the progress panel's room; a text
  // too long for one line takes more (StatusLayout), but the map's whole
  // note stands only beside its message, its short form on a line alone.
  bool StatusTextFits(const std::string& Text) const;
  // Text as lines of the first panel's room: one where it fits; else the
  // message broken at spaces (within a word where one is wider than the
  // room) and the map's note, which it ends in, on a line of its own.
  std::vector<std::string> StatusLayout(const std::string& Text) const;
  void ShowStatusLines(std::vector<std::string> Lines, Integer Width);
  void DrawStatusLines(TStatusBar* Bar, const TRect& Rect);
  Integer MessagePanelWidth(const std::string& Text) const;
  Integer MessagePanelRoom() const;
  void SetQuantityControlsVisible(bool Visible);
  bool QuantityControlsVisible() const;
  void MarkModeButtons();
  void MarkQuantityButtons();
  void ShowContourMap();
  void ShowLineGraphs(Integer Kind);
  void ClearStationLayout();
  bool RefuseWhileBusy();
  void ShowStorageError();
  // The file "Save data" writes for the name chosen under a filter entry.
  static std::string SavedDataName(const std::string& Chosen, Integer FilterIndex);
  // A save's message in the status bar; with a note on what the file could
  // not keep of the one it replaced, also in a warning.
  void TellSaved(const std::string& Text, const std::string& Note);

  bool FBusy = false;                    // a file is being read
  bool FOpenCancelled = false;           // Escape was pressed while it was read
  Integer FProgressPermille = -1;
  Integer FOmittedVertices = 0;
  std::string FReadNotes;
  std::vector<std::string> FStatusLines;
  Integer FStatusLaidOutWidth = -1;  // the bar's width FStatusLines were made for
  Integer FStatusBarHeight = 19;     // the bar's height for one line (the stored form's)
  // The line value each line's records carry (parallel to the renderer's
  // lines): what "Save data" gives them.
  arofdoubleM FLineNumbers;
  // What a save of the survey shown must know of its read (the read's
  // TSurveyLoadResult::WriteOptions; the defaults for a table of another kind).
  TSurveyWriteOptions FWriteOptions;
  // The file the survey shown came from, and what a survey file saved in
  // its place would not hold of it (SurveySaveLosses; for an imported table,
  // that it becomes a survey file).
  std::string FReadFile;
  std::string FSaveLosses;
  bool FImported = false;
};

extern TForm1* Form1;
