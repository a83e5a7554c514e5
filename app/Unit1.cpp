#include "app/Unit1.h"

#include "survey/Resistivity.h"
#include "survey/Supermath2d.h"
#include "survey/SurveyReader.h"
#include "views/Graph112.h"
#include "views/PseudoSection2d.h"
#include "views/schem.h"
#include "ui/uisplit.h"
#include "ui/uitctls.h"
#include "platform/classes/Resources.h"
#include "platform/graphics/Graphics.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <utility>

TForm1* Form1 = nullptr;

// What the survey reader asks of the window: progress in status-bar panel 1,
// message pumping, the quantity controls, and the survey-line editor.
class TForm1::TReaderHost : public TSurveyReaderHost {
public:
  explicit TReaderHost(TForm1& Form) : FForm(Form) {}

  void ShowProgress(const std::string& Text) override { FForm.SetStatusText(1, Text); }
  void ProcessMessages() override { Application->ProcessMessages(); }
  void SetQuantityControlsVisible(bool Visible) override { FForm.SetQuantityControlsVisible(Visible); }

  bool EditSurveyLines(std::vector<TLineEditorPoint>& Points,
                       std::vector<TLineEditorLine>& Lines) override {
    if (!Formsurv) Formsurv = CreateForm<TFormsurv>(Application);
    return Formsurv->EditSurveyLines(Points, Lines);
  }

private:
  TForm1& FForm;
};

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner), FPlanGraphs(std::make_unique<setting>()) {}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Publish(TPublisher<TForm1>& P) {
  P.Field("ToolBar1", &TForm1::ToolBar1);
  P.Field("SpeedButton1", &TForm1::SpeedButton1);
  P.Field("SpeedButton2", &TForm1::SpeedButton2);
  P.Field("ToolButton1", &TForm1::ToolButton1);
  P.Field("SpeedButton3", &TForm1::SpeedButton3);
  P.Field("SpeedButton5", &TForm1::SpeedButton5);
  P.Field("uiToolbarButton1", &TForm1::uiToolbarButton1);
  P.Field("ToolButton2", &TForm1::ToolButton2);
  P.Field("SpeedButton4", &TForm1::SpeedButton4);
  P.Field("SpeedButton6", &TForm1::SpeedButton6);
  P.Field("ToolButton3", &TForm1::ToolButton3);
  P.Field("SpeedButton9", &TForm1::SpeedButton9);
  P.Field("SpeedButton7", &TForm1::SpeedButton7);
  P.Field("SpeedButton8", &TForm1::SpeedButton8);
  P.Field("uiSMultiSplit1", &TForm1::uiSMultiSplit1);
  P.Field("uiScrollingSplitPane1", &TForm1::uiScrollingSplitPane1);
  P.Field("uiScrollingSplitPane2", &TForm1::uiScrollingSplitPane2);
  P.Field("uiScrollingSplitPane3", &TForm1::uiScrollingSplitPane3);
  P.Field("uiScrollingSplitPane4", &TForm1::uiScrollingSplitPane4);
  P.Field("Chart1", &TForm1::Chart1);
  P.Field("StatusBar1", &TForm1::StatusBar1);
  P.Field("MainMenu1", &TForm1::MainMenu1);
  P.Field("Options1", &TForm1::Options1);
  P.Field("Valtage1", &TForm1::Valtage1);
  P.Field("Apparentresistivity1", &TForm1::Apparentresistivity1);
  P.Field("Apparentconductivity1", &TForm1::Apparentconductivity1);
  P.Method("FormCreate", &TForm1::FormCreate);
}

void TForm1::FormCreate(TObject*) {
  // The tool-bar pictures are resources of the ui library, not stored in the form.
  const std::pair<TuiToolbarButton*, const char*> Glyphs[] = {
      {SpeedButton1, "GLYPH_OPENDATA"},     {SpeedButton2, "GLYPH_SAVEDATA"},
      {SpeedButton3, "GLYPH_GRAPHICS"},     {SpeedButton5, "GLYPH_CONTOURMAP"},
      {uiToolbarButton1, "GLYPH_POINTSMAP"}, {SpeedButton4, "GLYPH_SETTINGS"},
      {SpeedButton6, "GLYPH_EQUALSCALE"}};
  for (const auto& [Button, Name] : Glyphs) {
    TResourceStream Stream(HInstance, Name, RT_BITMAP);
    TBitmap Picture;
    Picture.LoadFromStream(&Stream);
    Button->SetGlyph(&Picture);
  }
  FillGaussTables(GaussNodes, GaussWeights);
  // What the map has to say (cursor position, why it shows nothing) goes
  // to the first panel of the status bar.
  if (Chart1) Chart1->FOnStatusText = [this](TObject*) { SetStatusText(0, Chart1->FStatusText); };
  // "Equal XY scale" is the map's X:Y = 1:1 command.
  if (Chart1 && SpeedButton6) SpeedButton6->SetOnClick([this](TObject*) { Chart1->ExecuteCommand(miEqualScale); });
}

void TForm1::SetStatusText(Integer Panel, const std::string& Text) {
  if (StatusBar1) StatusBar1->Panels()->Items(Panel)->SetText(Text);
}

void TForm1::SetQuantityControlsVisible(bool Visible) {
  for (TSpeedButton* B : {SpeedButton9, SpeedButton7, SpeedButton8})
    if (B) B->SetVisible(Visible);
  for (TMenuItem* M : {Valtage1, Apparentresistivity1, Apparentconductivity1})
    if (M) M->SetVisible(Visible);
}

void TForm1::LoadSurveyData(const std::string& FileName) {
  TReaderHost Host(*this);
  TSurveyLoadResult Result;
  try {
    Result = LoadSurveyFile(FileName, SurveyRecords, Host);
  } catch (...) {
    // The old lines name records of the old table.
    FPlanGraphs->ClearLines();
    throw;
  }
  // After a cancelled line editor the lines are empty as well: the renderer
  // must not keep lines that point into the previous file's table.
  FPlanGraphs->SetLines(std::move(Result.Lines.Points), std::move(Result.Lines.Names));
  LogScaleFlags[0] = Result.LogScaleFlag0;

  // A new file starts at the measured value in plan graphs, with no saved views.
  DisplayQuantity = 0;
  ClearSavedViewSettings();
  DisplayMode = 0;
  RestoreViewState();
  if (SpeedButton9) SpeedButton9->SetFlat(true);
  if (SpeedButton7) SpeedButton7->SetFlat(false);
  if (SpeedButton8) SpeedButton8->SetFlat(false);
}

void TForm1::RestoreViewState() {
  if (SavedAxisRange.empty()) {
    ComputeDataExtent();
    const setting& S = *FPlanGraphs;
    SavedAxisRange = NumberToText(S.MinY(), 3, true) + " " + NumberToText(S.MinX(), 3, true) + " " +
                     NumberToText(S.MaxY(), 3, true) + " " + NumberToText(S.MaxX(), 3, true);
  }
  if (DisplayMode != 1 && SavedViewSettings[static_cast<size_t>(DisplayQuantity)].GraphSettings.empty()) {
    FPlanGraphs->SetQuantity(DisplayQuantity);
    FillGraphValues(DisplayQuantity);
  }
}

void TForm1::ComputeDataExtent() {
  Double MinX = 1e19, MaxX = -1e19, MinY = 1e19, MaxY = -1e19;
  for (const TSurveyRecord& R : SurveyRecords) {
    MinX = std::min(MinX, R[Slot::East]);
    MaxX = std::max(MaxX, R[Slot::East]);
    MinY = std::min(MinY, R[Slot::North]);
    MaxY = std::max(MaxY, R[Slot::North]);
  }
  FPlanGraphs->SetMinX(MinX);
  FPlanGraphs->SetMaxX(MaxX);
  FPlanGraphs->SetMinY(MinY);
  FPlanGraphs->SetMaxY(MaxY);
}

Double TForm1::GetDisplayValue(Integer Quantity, Integer Index) const {
  if (Quantity < 0 || Quantity > 2)
    throw ERangeError("displayed quantity " + std::to_string(Quantity) + " outside 0..2");
  if (Index < 0 || static_cast<size_t>(Index) >= SurveyRecords.size())
    throw ERangeError("record " + std::to_string(Index) + " outside 0.." +
                      std::to_string(static_cast<Integer>(SurveyRecords.size()) - 1));
  static constexpr size_t Slots[] = {Slot::Value, Slot::Rho, Slot::Sigma};
  const Double V = SurveyRecords[static_cast<size_t>(Index)][Slots[Quantity]];
  if (DisplayMode == 1 || !LogScaleFlags[static_cast<size_t>(Quantity)]) return V;
  // An empty value is no number to take the logarithm of; neither is a
  // value of zero or below.
  if (V == NoDataValue || !(V > 0.0)) return NoDataValue;
  return std::log10(V);
}

void TForm1::FillGraphValues(Integer Quantity) {
  for (aroffloat3dM1& Points : FPlanGraphs->LinePoints())
    for (TPlanGraphPoint& P : Points) {
      P.Value = GetDisplayValue(Quantity, P.RecordIndex);
      P.SecondValue = NoDataValue;
    }
}
