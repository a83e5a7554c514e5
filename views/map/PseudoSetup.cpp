// The "Contour-section setup" dialog.
#include "views/map/PseudoSetup.h"

#include "chart/editors/common/PlotShapeEditors.h"
#include "i18n/trComp.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "survey/DataConfig.h"
#include "survey/Supermath2d.h"
#include "ui/uibtn.h"
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dContours.h"
#include "views/map/contsetun.h"

#include <algorithm>

namespace {
TPseudosetupForm* SetupDialog = nullptr;
}

TPseudosetupForm::TPseudosetupForm(TComponent* AOwner) : TForm(AOwner) {}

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
  if (trLang1) trLang1->SetActiveLanguage(LanguageIndex + 1);
}

void TPseudosetupForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMap) FMap = nullptr;
}

void TPseudosetupForm::SetLevelCountControl(Integer Count) {
  const Integer Held = FMap ? static_cast<Integer>(FMap->FLevels.size()) : 0;
  PSLevNum->SetMaxValue(std::clamp(std::max(Count, Held), 100, MaxLevelCount));
  PSLevNum->SetValue(Count);
}

void TPseudosetupForm::LoadFromMap(TPseudoSection2d* Map) {
  if (FMap != Map) {
    if (FMap) FMap->RemoveFreeNotification(this);
    FMap = Map;
    if (FMap) FMap->FreeNotification(this);
  }
  if (!FMap) return;
  PSLeftval->SetValue(FMap->MarginLeft());
  PStopval->SetValue(FMap->MarginTop());
  PSRightval->SetValue(FMap->MarginRight());
  PSBottomval->SetValue(FMap->MarginBottom());
  SetLevelCountControl(FMap->FLevelCount);
  PSLinesVisible->SetChecked(FMap->FShowIsolines);
  PSuseExternal->SetChecked(FMap->FFixedLimits);
  CheckBox1->SetChecked(FMap->FCustomLevels);
  PSExtMin->SetText(ExactNumberText(FMap->FUserMin, 0));
  PSExtMax->SetText(ExactNumberText(FMap->FUserMax, 0));
  PSuseExternalClick(this);
}

void TPseudosetupForm::ApplyToMap() {
  if (!FMap) return;
  FMap->SetMarginLeft(PSLeftval->Value());
  FMap->SetMarginTop(PStopval->Value());
  FMap->SetMarginRight(PSRightval->Value());
  FMap->SetMarginBottom(PSBottomval->Value());
  FMap->FLevelCount = PSLevNum->Value();
  FMap->FShowIsolines = PSLinesVisible->Checked();
  FMap->FFixedLimits = PSuseExternal->Checked();
  FMap->FUserMin = TextToNumber(PSExtMin->Text());
  FMap->FUserMax = TextToNumber(PSExtMax->Text());
  FMap->FCustomLevels = CheckBox1->Checked();
  const bool NoMin = FMap->FUserMin == NoDataValue, NoMax = FMap->FUserMax == NoDataValue;
  FMap->BuildTriangles(false);
  // The triangulation gives unset limits the robust ones to colour by; the
  // user set none, and the dialog goes on showing none.
  if (NoMin) FMap->FUserMin = NoDataValue;
  if (NoMax) FMap->FUserMax = NoDataValue;
  FMap->ComputeLevels();
  FMap->RedrawMap(FMap);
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
  ApplyToMap();
  LoadFromMap(FMap);
  FMap->Invalidate();
}

void TPseudosetupForm::uiPicBtn4Click(TObject*) { Close(); }

void TPseudosetupForm::Button1Click(TObject*) {
  if (FMap) EditChartFont(this, FMap->FColorBarFont());
}

void TPseudosetupForm::BitBtn1Click(TObject*) {
  if (!FMap) return;
  TPseudoSection2d* M = FMap;
  if (PSLevNum->Value() != static_cast<Integer>(M->FLevels.size())) {
    M->FLevelCount = PSLevNum->Value();
    M->ComputeLevels();
  }
  M->FFixedLimits = true;
  CheckBox1->SetChecked(true);
  M->FCustomLevels = true;

  if (!contsetfrm) contsetfrm = CreateForm<Tcontsetfrm>(Application);
  Tcontsetfrm* E = contsetfrm;
  // One band more than levels, one colour and switch per level, whatever
  // the map held.
  const size_t N = M->FLevels.size();
  M->FFillColors.resize(N + 1, M->FFillColors.empty() ? clWhite : M->FFillColors.back());
  M->FLineColors.resize(N, clBlack);
  if (M->FLevelLines.size() != N) M->FLevelLines.assign(N, true);
  E->FLevels = M->FLevels;
  E->FFillColors = M->FFillColors;
  E->FLineColors = M->FLineColors;
  E->FLevelLines = M->FLevelLines;
  E->FLevelCount = M->FLevelCount;
  E->FLinePalette = M->FLinePalette();
  E->FFillPalette = M->FFillPalette();
  E->FChanged = false;
  E->FillGrid();
  E->ShowModal();

  // The levels are the user's now and the map's limits fixed: the box shows
  // it, or "Apply" would unfix them and compute the levels anew.
  PSuseExternal->SetChecked(true);
  PSuseExternalClick(this);
  if (E->FChanged && !E->FLevels.empty()) {
    PSExtMin->SetText(ExactNumberText(E->FLevels.front(), 0));
    PSExtMax->SetText(ExactNumberText(E->FLevels.back(), 0));
  }
  // The dialog's level set may have been replaced by a file: the map takes
  // it whole.
  if (FMap != M) return;
  M->FLevels = E->FLevels;
  M->FFillColors = E->FFillColors;
  M->FLineColors = E->FLineColors;
  M->FLevelLines = E->FLevelLines;
  M->FLevelCount = static_cast<Integer>(M->FLevels.size());
  SetLevelCountControl(M->FLevelCount);
}

void ShowContourSetup(TPseudoSection2d* Map) {
  if (!SetupDialog) SetupDialog = CreateForm<TPseudosetupForm>(Application);
  SetupDialog->LoadFromMap(Map);
  SetupDialog->ShowModal();
}
