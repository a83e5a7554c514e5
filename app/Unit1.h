#pragma once
// The main window: holds the survey record table and the Gauss-Legendre
// tables, reads survey data files into them and hands the lines to the
// plan-graph renderer.
#include "survey/DataConfig.h"
#include "platform/controls/Forms.h"

#include <memory>
#include <string>

class TMainMenu;
class TMenuItem;
class TSpeedButton;
class TStatusBar;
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
  TMenuItem* Options1 = nullptr;
  TMenuItem* Valtage1 = nullptr;                // "Voltage"
  TMenuItem* Apparentresistivity1 = nullptr;    // "Apparent resistivity"
  TMenuItem* Apparentconductivity1 = nullptr;   // "Apparent conductivity"

  // The record table, in the order of the file's rows.
  TSurveyRecords SurveyRecords;
  // The Gauss-Legendre rules of the apparent-resistivity pass.
  ararofdoubleM GaussNodes;
  ararofdoubleM GaussWeights;
  // 0 plan graphs, 1 contour map, 2 points map.
  Integer DisplayMode = 0;
  // 0 measured value, 1 apparent resistivity, 2 apparent conductivity.
  Integer DisplayQuantity = 0;

  // The plan-graph renderer that shows the survey lines.
  setting* PlanGraphs() const { return FPlanGraphs.get(); }

  void FormCreate(TObject* Sender);

  // Reads a survey data file into SurveyRecords: groups the records into
  // lines (through the survey-line editor when the file has no line column),
  // orders the stations, computes the apparent resistivity and conductivity,
  // hands the lines to the renderer and resets the view to the measured value.
  // Errors of reading reach the caller; the renderer then holds no lines.
  void LoadSurveyData(const std::string& FileName);

  // Value, Rho or Sigma of record Index for quantity 0, 1, 2; its log10 when
  // the view is not the contour map and the quantity is shown
  // logarithmically. An empty value stays NoDataValue, and so does a value
  // without a logarithm. ERangeError for a quantity or index outside the table.
  Double GetDisplayValue(Integer Quantity, Integer Index) const;
  // Every renderer point's displayed value for Quantity; no second value.
  void FillGraphValues(Integer Quantity);
  // The renderer's extent: the smallest and largest East and North.
  void ComputeDataExtent();
  // Restores the view state of the current mode and quantity.
  void RestoreViewState();

  static void Publish(TPublisher<TForm1>& P);

private:
  class TReaderHost;
  void SetStatusText(Integer Panel, const std::string& Text);
  void SetQuantityControlsVisible(bool Visible);

  std::unique_ptr<setting> FPlanGraphs;  // owned here until the window has its chart
};

extern TForm1* Form1;
