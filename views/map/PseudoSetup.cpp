// The "Contour-section setup" dialog.
#include "views/map/PseudoSetup.h"

#include "chart/editors/common/PlotShapeEditors.h"
#include "chart/engine/panel/PlotEnginePanel.h"
#include "i18n/trComp.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Strings.h"
#include "survey/DataConfig.h"
#include "survey/Supermath2d.h"
#include "ui/uibtn.h"
#include "views/map/PseudoSection2dContours.h"
#include "views/map/PseudoSection2dLevels.h"
#include "views/map/contsetun.h"
#include "views/map/gradsetupun.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {
// Lets the user edit a contour map's margins, level count, limits and isolines, and puts the edits
// into the map only on "Apply". ShowContourSetup fills one reused form from the map, runs it
// modally and then undoes whatever was not applied. The undo is needed because the level settings
// dialog opened from here works on the map itself: LoadFromMap keeps a copy of the levels and
// palettes, and RestoreUnappliedLevels puts it back. Applying loads the form again, so the applied
// state becomes the new copy.
TPseudosetupForm* SetupDialog = nullptr;
}

TPseudosetupForm::TPseudosetupForm(TComponent* AOwner) : TForm(AOwner) {}

// Pairs each name with its member. PSLevNumChange is not among them: FormCreate connects it.
void TPseudosetupForm::Publish(TPublisher<TPseudosetupForm>& P) {
  P.Field("trLang1", &TPseudosetupForm::trLang1);
  P.Field("PSLeftval", &TPseudosetupForm::PSLeftval);
  P.Field("PStopval", &TPseudosetupForm::PStopval);
  P.Field("PSRightval", &TPseudosetupForm::PSRightval);
  P.Field("PSBottomval", &TPseudosetupForm::PSBottomval);
  P.Field("PSLevNum", &TPseudosetupForm::PSLevNum);
  P.Field("PSLinesVisible", &TPseudosetupForm::PSLinesVisible);
  P.Field("BitBtn1", &TPseudosetupForm::BitBtn1);
  P.Field("CheckBox1", &TPseudosetupForm::CheckBox1);
  P.Field("PSuseExternal", &TPseudosetupForm::PSuseExternal);
  P.Field("PSExtMin", &TPseudosetupForm::PSExtMin);
  P.Field("PSExtMax", &TPseudosetupForm::PSExtMax);
  P.Field("uiPicBtn3", &TPseudosetupForm::uiPicBtn3);
  P.Field("uiPicBtn4", &TPseudosetupForm::uiPicBtn4);
  P.Field("Button1", &TPseudosetupForm::Button1);
  P.Method("FormCreate", &TPseudosetupForm::FormCreate);
  P.Method("PSuseExternalClick", &TPseudosetupForm::PSuseExternalClick);
  P.Method("uiPicBtn3Click", &TPseudosetupForm::uiPicBtn3Click);
  P.Method("uiPicBtn4Click", &TPseudosetupForm::uiPicBtn4Click);
  P.Method("Button1Click", &TPseudosetupForm::Button1Click);
  P.Method("BitBtn1Click", &TPseudosetupForm::BitBtn1Click);
}

// Language 1 shows the captions as stored in the form.
void TPseudosetupForm::FormCreate(TObject*) {
  // Language numbers start at 1 while LanguageIndex starts at 0: index 0 selects language 1.
  if (trLang1) trLang1->SetActiveLanguage(LanguageIndex + 1);
  if (PSLevNum) PSLevNum->SetOnChange(TNotifyEvent(this, &TPseudosetupForm::PSLevNumChange));
}

namespace {
// The count a spin edit takes from Text: the number within its bounds, its
// lower bound for a text that is none.
Integer CountTaken(const TSpinEdit* E, const std::string& Text) {
  // With bounds of 2 to 100, "500" gives 100, "1" gives 2 and "abc" gives 2.
  Integer V = 0;
  if (!TryStrToInt(Trim(Text), V)) V = E->MinValue();
  return std::clamp(V, E->MinValue(), E->MaxValue());
}
}  // namespace

// Remembers a typed level count the control cannot take, so that LevelCountNote can still quote it
// after the control has replaced it.
void TPseudosetupForm::PSLevNumChange(TObject*) {
  const std::string Text = Trim(PSLevNum->Text());
  Integer V = 0;
  // A blank is stored as one space, because an empty FUnusableLevelCount means that nothing is
  // wrong; LevelCountNote trims it away again.
  if (!TryStrToInt(Text, V) || V != CountTaken(PSLevNum, Text)) FUnusableLevelCount = Text.empty() ? " " : Text;
  // The control's own count put back on leaving keeps what was typed.
  else if (FUnusableLevelCount.empty() || V != CountTaken(PSLevNum, FUnusableLevelCount)) FUnusableLevelCount.clear();
}

void TPseudosetupForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  // Map and chart are dropped together, so a test of FMap alone tells the other methods whether
  // the chart can still be used.
  if (Operation == opRemove && AComponent == FMapChart) {
    FMap = nullptr;
    FMapChart = nullptr;
  }
}

void TPseudosetupForm::SetLevelCountControl(Integer Count) {
  const Integer Held = FMap ? static_cast<Integer>(FMap->SetupLevels().FLevels.size()) : 0;
  // The upper bound is set before the value and covers both the count asked for and the levels the
  // map holds, so neither is cut: a count of 12 with 140 levels held gives a maximum of 140, if
  // MaxLevelCount allows it. It is never below 100.
  PSLevNum->SetMaxValue(std::clamp(std::max(Count, Held), 100, MaxLevelCount));
  PSLevNum->SetValue(Count);
}

// Shows the map's settings in the controls and takes the copy that RestoreUnappliedLevels goes
// back to. It is also called with the map already held, after an apply.
void TPseudosetupForm::LoadFromMap(TContourSetupTarget* Map) {
  // The notification is moved only when the map changes, so loading the same map again does not
  // register twice.
  if (FMap != Map) {
    if (FMapChart) FMapChart->RemoveFreeNotification(this);
    FMap = Map;
    FMapChart = Map ? Map->SetupChart() : nullptr;
    if (FMapChart) FMapChart->FreeNotification(this);
  }
  if (!FMap) return;
  const TMapLevels& L = FMap->SetupLevels();
  PSLeftval->SetValue(FMapChart->MarginLeft());
  PStopval->SetValue(FMapChart->MarginTop());
  PSRightval->SetValue(FMapChart->MarginRight());
  PSBottomval->SetValue(FMapChart->MarginBottom());
  SetLevelCountControl(L.FLevelCount);
  // Cleared after the count is set, since a remembered text belongs to the earlier input.
  FUnusableLevelCount.clear();
  PSLinesVisible->SetChecked(L.FShowIsolines);
  PSuseExternal->SetChecked(L.FFixedLimits);
  CheckBox1->SetChecked(L.FCustomLevels);
  PSExtMin->SetText(ExactNumberText(L.FUserMin, 0));
  PSExtMax->SetText(ExactNumberText(L.FUserMax, 0));
  PSuseExternalClick(this);
  FKept = MapLevels();
}

// A copy by value of what can change on the map before "Apply". Margins, isoline visibility and
// the user limits are absent because this form writes them only in ApplyToMap. Without a map, or
// for a missing palette, the fields keep their defaults.
TPseudosetupForm::TKeptLevels TPseudosetupForm::MapLevels() const {
  TKeptLevels K;
  if (!FMap) return K;
  const TMapLevels& L = FMap->SetupLevels();
  if (const TGradPalette* P = L.FillPalette()) {
    K.FillColors = P->Colors;
    K.FillPositions = P->Positions;
    K.FillTable = P->Table;
  }
  if (const TGradPalette* P = L.LinePalette()) {
    K.LineColors = P->Colors;
    K.LinePositions = P->Positions;
    K.LineTable = P->Table;
  }
  K.LevelCount = L.FLevelCount;
  K.FixedLimits = L.FFixedLimits;
  K.CustomLevels = L.FCustomLevels;
  K.Levels = L.FLevels;
  K.LevelFillColors = L.FFillColors;
  K.LevelLineColors = L.FLineColors;
  K.LevelLines = L.FLevelLines;
  K.LevelLineStyles = L.FLineStyles;
  return K;
}

void TPseudosetupForm::RestoreUnappliedLevels() {
  // Nothing is recomputed when the levels match the copy, as after an apply with no later edits.
  // FMap is null here if the chart was destroyed while the dialog was open.
  if (!FMap || MapLevels() == FKept) return;
  TMapLevels& L = FMap->SetupLevels();
  if (TGradPalette* P = L.FillPalette()) {
    P->Colors = FKept.FillColors;
    P->Positions = FKept.FillPositions;
    P->Table = FKept.FillTable;
  }
  if (TGradPalette* P = L.LinePalette()) {
    P->Colors = FKept.LineColors;
    P->Positions = FKept.LinePositions;
    P->Table = FKept.LineTable;
  }
  L.FLevelCount = FKept.LevelCount;
  L.FFixedLimits = FKept.FixedLimits;
  L.FCustomLevels = FKept.CustomLevels;
  L.FLevels = FKept.Levels;
  L.FFillColors = FKept.LevelFillColors;
  L.FLineColors = FKept.LevelLineColors;
  L.FLevelLines = FKept.LevelLines;
  L.FLineStyles = FKept.LevelLineStyles;
  // The contouring values follow the levels again ("Settings" may have
  // computed others for another level count).
  FMap->ComputeLevels();
}

// Empty when the count typed is the count used. Otherwise "500" in a control of 2 to 100 gives:
// The number of levels "500" is not one of 2 to 100: 100 levels are used.
std::string TPseudosetupForm::LevelCountNote() const {
  const std::string Text = Trim(FUnusableLevelCount.empty() ? PSLevNum->Text() : FUnusableLevelCount);
  const Integer Used = PSLevNum->Value();
  Integer Typed = 0;
  if (TryStrToInt(Text, Typed) && Typed == Used) return "";
  const std::string Range = IntToStr(PSLevNum->MinValue()) + " to " + IntToStr(PSLevNum->MaxValue());
  return (Text.empty() ? "No number of levels is given" : "The number of levels \"" + Text + "\" is not one of " + Range) +
         ": " + IntToStr(Used) + " levels are used.";
}

namespace {
// A limit as the map takes it: a finite number, or none.
Double LimitOf(const std::string& Text) {
  // Infinity and NaN become NoDataValue too, so later comparisons need to test for only one unset
  // value.
  const Double V = TextToNumber(Text);
  return std::isfinite(V) ? V : NoDataValue;
}

// Why the map cannot colour between the limits typed (the reasons the
// colour limits fall back to the data's own); empty when it can.
std::string LimitsRefusal(const std::string& MinText, const std::string& MaxText, bool Log) {
  // The checks run from missing to misordered to the logarithmic condition, and only the first
  // that fails is reported. Limits 5 and 5 are refused, as the minimum must be strictly below the
  // maximum.
  const Double Min = LimitOf(MinText), Max = LimitOf(MaxText);
  // A number as typed, unless it runs to more digits than a message holds.
  const auto Said = [](const std::string& Text, Double V) {
    const std::string T = Trim(Text);
    return T.size() <= 24 ? T : ExactNumberText(V, 0);
  };
  const auto Missing = [](const std::string& Name, const std::string& Text) -> std::string {
    const std::string T = Trim(Text);
    return T.empty() || T == "*" ? "no " + Name + " is given" : "the " + Name + " \"" + T + "\" is not a number";
  };
  if (Min == NoDataValue) return Missing("minimum", MinText);
  if (Max == NoDataValue) return Missing("maximum", MaxText);
  if (!(Min < Max)) return "the minimum " + Said(MinText, Min) + " is not below the maximum " + Said(MaxText, Max);
  if (Log && !(Min > 0)) return "the minimum " + Said(MinText, Min) + " is not above 0, as a logarithmic scale needs";
  return "";
}
}  // namespace

std::string TPseudosetupForm::ApplyToMap() {
  if (!FMap) return "";
  TMapLevels& L = FMap->SetupLevels();
  // Taken before the remembered text is cleared on the next line, or an out-of-range entry would
  // go unreported.
  std::string Note = LevelCountNote();
  FUnusableLevelCount.clear();
  const std::string MinText = PSExtMin->Text(), MaxText = PSExtMax->Text();
  FMapChart->SetMarginLeft(PSLeftval->Value());
  FMapChart->SetMarginTop(PStopval->Value());
  FMapChart->SetMarginRight(PSRightval->Value());
  FMapChart->SetMarginBottom(PSBottomval->Value());
  L.FLevelCount = PSLevNum->Value();
  L.FShowIsolines = PSLinesVisible->Checked();
  L.FFixedLimits = PSuseExternal->Checked();
  L.FUserMin = LimitOf(MinText);
  L.FUserMax = LimitOf(MaxText);
  L.FCustomLevels = CheckBox1->Checked();
  // Recorded before BuildTriangles, which fills unset limits in; afterwards a computed limit could
  // not be told from a typed one.
  const bool NoMin = L.FUserMin == NoDataValue, NoMax = L.FUserMax == NoDataValue;
  FMap->BuildTriangles(false);
  // The triangulation gives unset limits the robust ones to colour by; the
  // user set none, and the dialog goes on showing none.
  if (NoMin) L.FUserMin = NoDataValue;
  if (NoMax) L.FUserMax = NoDataValue;
  FMap->ComputeLevels();
  FMap->RedrawMap(FMapChart);
  // Checked after the rebuild, so that FColorMin and FColorMax already hold the range quoted in
  // the message.
  if (L.FFixedLimits) {
    if (std::string Why = LimitsRefusal(MinText, MaxText, L.FLogColorScale); !Why.empty()) {
      // The reason starts in lower case and is made to open a sentence. The cast keeps toupper
      // defined for characters with negative codes.
      Why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Why[0])));
      Note += std::string(Note.empty() ? "" : "\n") + Why + ": the data's own range, " + ExactNumberText(L.FColorMin, 0) +
              " to " + ExactNumberText(L.FColorMax, 0) + ", is used instead.";
    }
  }
  return Note;
}

void TPseudosetupForm::PSuseExternalClick(TObject*) {
  const bool On = PSuseExternal->Checked();
  PSExtMin->SetEnabled(On);
  PSExtMax->SetEnabled(On);
}

void TPseudosetupForm::uiPicBtn3Click(TObject*) {
  if (!FMap) return;
  // The colour texture is made again from the palette at the redraw.
  FMap->FreePaletteTexture();
  const std::string Note = ApplyToMap();
  // Reads back what the map took and renews the kept copy, so closing the dialog later does not
  // undo this apply.
  LoadFromMap(FMap);
  FMapChart->Invalidate();
  // Said once the dialog shows what the map took.
  if (!Note.empty()) ShowMessage(Note);
}

void TPseudosetupForm::uiPicBtn4Click(TObject*) { Close(); }

void TPseudosetupForm::Button1Click(TObject*) {
  if (FMap) EditChartFont(this, FMap->SetupLevels().ColorBarFont());
}

void TPseudosetupForm::BitBtn1Click(TObject*) {
  if (!FMap) return;
  // Held to find out, after the modal dialog, whether the map is still there; L refers into it.
  TContourSetupTarget* M = FMap;
  TMapLevels& L = M->SetupLevels();
  if (const std::string Note = LevelCountNote(); !Note.empty()) {
    // Writes the count in use over the unusable text before the message is shown, so that it is
    // reported only once.
    PSLevNum->SetValue(PSLevNum->Value());
    FUnusableLevelCount.clear();
    ShowMessage(Note);
  }
  // Levels are computed only when the count differs, so custom levels of the same number survive
  // reopening the settings.
  if (PSLevNum->Value() != static_cast<Integer>(L.FLevels.size())) {
    L.FLevelCount = PSLevNum->Value();
    M->ComputeLevels();
  }
  L.FFixedLimits = true;
  CheckBox1->SetChecked(true);
  L.FCustomLevels = true;

  if (!contsetfrm) contsetfrm = CreateForm<Tcontsetfrm>(Application);
  Tcontsetfrm* E = contsetfrm;
  // One band more than levels, one colour and switch per level, whatever
  // the map held.
  const size_t N = L.FLevels.size();
  // Five levels need six fill colours, the last one repeated for missing bands, but five line
  // colours and five line switches. Switches of another number are all turned on again.
  L.FFillColors.resize(N + 1, L.FFillColors.empty() ? clWhite : L.FFillColors.back());
  L.FLineColors.resize(N, clBlack);
  if (L.FLevelLines.size() != N) L.FLevelLines.assign(N, true);
  E->FLevels = L.FLevels;
  E->FFillColors = L.FFillColors;
  E->FLineColors = L.FLineColors;
  E->FLevelLines = L.FLevelLines;
  E->FLineStyles = L.FLineStyles;
  E->FLevelCount = L.FLevelCount;
  // The palettes go over as pointers, unlike the level lists, which are copied. Edits to them
  // reach the map at once, which is why the kept copy includes both palettes.
  E->FLinePalette = L.LinePalette();
  E->FFillPalette = L.FillPalette();
  E->FChanged = false;
  E->FillGrid();
  E->ShowModal();

  // The levels are the user's now and the map's limits fixed: the box shows
  // it, or "Apply" would unfix them and compute the levels anew.
  PSuseExternal->SetChecked(true);
  PSuseExternalClick(this);
  if (E->FChanged && !E->FLevels.empty()) {
    // The outermost levels become the limits: levels 10, 20 and 50 show 10 and 50. Only the texts
    // change here; the map gets them on "Apply".
    PSExtMin->SetText(ExactNumberText(E->FLevels.front(), 0));
    PSExtMax->SetText(ExactNumberText(E->FLevels.back(), 0));
  }
  // The dialog's level set may have been replaced by a file: the map takes
  // it whole.
  if (FMap != M) return;
  L.FLevels = E->FLevels;
  L.FFillColors = E->FFillColors;
  L.FLineColors = E->FLineColors;
  L.FLevelLines = E->FLevelLines;
  L.FLineStyles = E->FLineStyles;
  L.FLevelCount = static_cast<Integer>(L.FLevels.size());
  // The new set may hold more levels than the control allowed, so its maximum is raised along with
  // the value.
  SetLevelCountControl(L.FLevelCount);
}

void ShowContourSetup(TContourSetupTarget* Map) {
  if (!SetupDialog) SetupDialog = CreateForm<TPseudosetupForm>(Application);
  SetupDialog->LoadFromMap(Map);
  SetupDialog->ShowModal();
  // Runs however the dialog was closed, and discards level and palette edits made since the last
  // load or apply.
  SetupDialog->RestoreUnappliedLevels();
}
