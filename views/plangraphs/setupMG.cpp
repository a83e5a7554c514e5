/*
 * Edits a multigraph's colours with immediate effect: a change in a visible form is written to the
 * configuration and the curve series are built again. LoadControls copies the configuration into
 * the controls, StoreControls copies all of them back, and Apply joins storing with rebuilding.
 * The change handlers first adjust which controls are shown or enabled and then call Apply. Apply
 * does nothing until the form is visible, which lets LoadControls run the same handlers beforehand
 * without writing anything. The configuration is borrowed, and most entry points return at once
 * when there is none.
 */
#include "views/plangraphs/setupMG.h"

#include "chart/engine/panel/Chart.h"
#include "chart/series/Series.h"
#include "i18n/trComp.h"
#include "platform/controls/StdCtrls.h"
#include "survey/DataConfig.h"
#include "ui/uicombo.h"
#include "views/plangraphs/Multigraphics.h"

#include <algorithm>
#include <cstdio>

TsetMG::TsetMG(TComponent* AOwner) : TForm(AOwner) {}

// Ties names to the controls and event handlers. A handler renamed in the class must keep the name
// under which the form refers to it.
void TsetMG::Publish(TPublisher<TsetMG>& P) {
  P.Field("ComboBox1", &TsetMG::ComboBox1);
  P.Field("GroupBox9", &TsetMG::GroupBox9);
  P.Field("Label1", &TsetMG::Label1);
  P.Field("Label2", &TsetMG::Label2);
  P.Field("Label3", &TsetMG::Label3);
  P.Field("Label4", &TsetMG::Label4);
  P.Field("uiColorComboBox1", &TsetMG::uiColorComboBox1);
  P.Field("uiColorComboBox2", &TsetMG::uiColorComboBox2);
  P.Field("uiColorComboBox3", &TsetMG::uiColorComboBox3);
  P.Field("uiColorComboBox4", &TsetMG::uiColorComboBox4);
  P.Field("uiColorComboBox5", &TsetMG::uiColorComboBox5);
  P.Field("uiColorComboBox6", &TsetMG::uiColorComboBox6);
  P.Field("uiColorComboBox7", &TsetMG::uiColorComboBox7);
  P.Field("uiColorComboBox8", &TsetMG::uiColorComboBox8);
  P.Field("CheckBox1", &TsetMG::CheckBox1);
  P.Field("CheckBox2", &TsetMG::CheckBox2);
  P.Field("CheckBox3", &TsetMG::CheckBox3);
  P.Field("Button1", &TsetMG::Button1);
  P.Field("Button2", &TsetMG::Button2);
  P.Field("Button3", &TsetMG::Button3);
  P.Field("trLang1", &TsetMG::trLang1);
  P.Method("FormCreate", &TsetMG::FormCreate);
  P.Method("ComboBox1Change", &TsetMG::ComboBox1Change);
  P.Method("CheckBox1Click", &TsetMG::CheckBox1Click);
  P.Method("CheckBox2Click", &TsetMG::CheckBox2Click);
  P.Method("CheckBox3Click", &TsetMG::CheckBox3Click);
  P.Method("uiColorComboBox1Change", &TsetMG::uiColorComboBox1Change);
  P.Method("uiColorComboBox2Change", &TsetMG::uiColorComboBox2Change);
  P.Method("uiColorComboBox3Change", &TsetMG::uiColorComboBox3Change);
  P.Method("uiColorComboBox4Change", &TsetMG::uiColorComboBox4Change);
  P.Method("uiColorComboBox5Change", &TsetMG::uiColorComboBox5Change);
  P.Method("uiColorComboBox6Change", &TsetMG::uiColorComboBox6Change);
  P.Method("uiColorComboBox7Change", &TsetMG::uiColorComboBox7Change);
  P.Method("uiColorComboBox8Change", &TsetMG::uiColorComboBox8Change);
  P.Method("Button1Click", &TsetMG::Button1Click);
  P.Method("Button2Click", &TsetMG::Button2Click);
  P.Method("Button3Click", &TsetMG::Button3Click);
}

// Counts from 1, like the member names. Boxes 1 to 4 hold the palette keys, 5 the line, 6 the
// pointer, 7 the border and 8 the constant colour. Other indexes give null.
TuiColorComboBox* TsetMG::Combo(Integer Index) const {
  TuiColorComboBox* const All[8] = {uiColorComboBox1, uiColorComboBox2, uiColorComboBox3, uiColorComboBox4,
                                    uiColorComboBox5, uiColorComboBox6, uiColorComboBox7, uiColorComboBox8};
  return Index >= 1 && Index <= 8 ? All[Index - 1] : nullptr;
}

void TsetMG::FormCreate(TObject*) {
  // The lists must be filled before LoadControls selects colours in them.
  for (Integer I = 1; I <= 8; ++I)
    if (TuiColorComboBox* C = Combo(I)) C->FillStandardColors();
  // Language 1 shows the captions as stored in the form.
  if (trLang1) trLang1->SetActiveLanguage(LanguageIndex + 1);
  // "Options" opens the series editor, which exists only once a chart
  // editor is installed.
  if (Button1) Button1->SetVisible(EditSeriesHook != nullptr);
}

namespace {
// Selects the colour, adding it as a number when no item holds it, so that
// no colour is lost between the configuration and the dialog.
void ShowColour(TuiColorComboBox* C, TColor Value) {
  // A negative ItemIndex after SelectColor is taken as "no such item". The colour 0x123456 is then
  // added as "$00123456", nine characters that fit the buffer with room to spare.
  if (!C) return;
  C->SelectColor(Value);
  if (C->ItemIndex() >= 0) return;
  char Text[16];
  std::snprintf(Text, sizeof Text, "$%08X", static_cast<unsigned>(Value));
  C->Items()->Add(Text);
  // The colour list is built again after the new text is added, so that the second SelectColor can
  // find it.
  C->BuildColorList();
  C->SelectColor(Value);
}
}  // namespace

void TsetMG::LoadControls() {
  if (!FConfiguration) return;
  const multigraph& M = *FConfiguration;
  ComboBox1->SetItemIndex(M.ColorMode());
  for (Integer I = 0; I < 4; ++I) ShowColour(Combo(I + 1), M.PaletteKeys()[I]);
  ShowColour(uiColorComboBox8, M.SingleColor());
  ShowColour(uiColorComboBox5, M.LineColor());
  ShowColour(uiColorComboBox6, M.PointerColor());
  ShowColour(uiColorComboBox7, M.FrameColor());
  CheckBox1->SetChecked(M.OneLineColor());
  CheckBox2->SetChecked(M.OnePointerColor());
  CheckBox3->SetChecked(M.OneBorderColor());
  // Before the form is shown, the handlers run only to set what is visible and enabled, as Apply
  // returns at once. For a visible form that step is left to the caller, as Button2Click does.
  if (!Visible()) {
    ComboBox1Change(ComboBox1);
    CheckBox1Click(CheckBox1);
    CheckBox2Click(CheckBox2);
    CheckBox3Click(CheckBox3);
  }
}

void TsetMG::StoreControls() {
  if (!FConfiguration) return;
  multigraph& M = *FConfiguration;
  // With nothing selected ItemIndex is -1, which SetColorMode would refuse with an exception; the
  // clamp turns it into mode 0.
  M.SetColorMode(std::clamp<Integer>(ComboBox1->ItemIndex(), 0, 2));
  for (Integer I = 0; I < 4; ++I) M.SetPaletteKey(I, Combo(I + 1)->SelectedColor());
  M.SetSingleColor(uiColorComboBox8->SelectedColor());
  M.SetLineColor(uiColorComboBox5->SelectedColor());
  M.SetPointerColor(uiColorComboBox6->SelectedColor());
  M.SetFrameColor(uiColorComboBox7->SelectedColor());
  M.SetOneLineColor(CheckBox1->Checked());
  M.SetOnePointerColor(CheckBox2->Checked());
  M.SetOneBorderColor(CheckBox3->Checked());
}

// The visibility test protects the configuration while the form is being filled. Otherwise a
// handler called early would store controls that do not yet show its values.
void TsetMG::Apply() {
  if (!Visible() || !FConfiguration) return;
  StoreControls();
  // The dialog never changes the curve count, so the existing series are normally recoloured in
  // place and only empty slots get a new one.
  FConfiguration->BuildCurveSeries();
}

// Mode 0 shows the four key boxes enabled, mode 1 hides them in favour of the constant colour, and
// mode 2 leaves them visible but disabled together with their group.
void TsetMG::ComboBox1Change(TObject*) {
  const Integer Mode = ComboBox1->ItemIndex();
  const bool Constant = Mode == 1;
  GroupBox9->SetEnabled(Mode != 2);
  for (Integer I = 1; I <= 4; ++I) {
    Combo(I)->SetEnabled(Mode == 0);
    Combo(I)->SetVisible(!Constant);
  }
  uiColorComboBox8->SetVisible(Constant);
  // The first label serves two boxes: the minimum key, or the constant colour in mode 1. It
  // therefore stays visible while the other three are hidden.
  Label1->SetCaption(Constant ? "  Color" : "  Min color");
  for (TLabel* L : {Label2, Label3, Label4}) L->SetVisible(!Constant);
  Apply();
}

void TsetMG::CheckBox1Click(TObject*) {
  // The shared line colour can be chosen only while it is in use. When the box is cleared its
  // colour is still stored, so ticking it again brings the same colour back.
  uiColorComboBox5->SetEnabled(CheckBox1->Checked());
  Apply();
}

void TsetMG::CheckBox2Click(TObject*) {
  // The same rule for the pointer's fill colour, which is box 6.
  uiColorComboBox6->SetEnabled(CheckBox2->Checked());
  Apply();
}

void TsetMG::CheckBox3Click(TObject*) {
  // The same rule for the border colour, which is box 7.
  uiColorComboBox7->SetEnabled(CheckBox3->Checked());
  Apply();
}

// The eight handlers are alike but separate because Publish names each one. Whichever box changed,
// Apply stores all the controls, so none needs to know its index.
void TsetMG::uiColorComboBox1Change(TObject*) { Apply(); }
void TsetMG::uiColorComboBox2Change(TObject*) { Apply(); }
void TsetMG::uiColorComboBox3Change(TObject*) { Apply(); }
void TsetMG::uiColorComboBox4Change(TObject*) { Apply(); }
void TsetMG::uiColorComboBox5Change(TObject*) { Apply(); }
void TsetMG::uiColorComboBox6Change(TObject*) { Apply(); }
void TsetMG::uiColorComboBox7Change(TObject*) { Apply(); }
void TsetMG::uiColorComboBox8Change(TObject*) { Apply(); }

void TsetMG::Button1Click(TObject*) {
  if (!FConfiguration || !EditSeriesHook) return;
  // A reference to the configuration's own list, not a copy, so it follows any change made there.
  const std::vector<TChartSeries*>& Curves = FConfiguration->CurveSeries();
  // The first curve is the sample for all. There may be none yet, or its slot may be null because
  // the series was freed elsewhere.
  if (Curves.empty() || !Curves.front()) return;
  EditSeriesHook(this, Curves.front());
  // The edited look becomes the common one.
  FConfiguration->SetSeriesSettings(SeriesToSettingsString(Curves.front()));
  // Spreads the edited look to every curve. The build sets titles and the line, border and pointer
  // colours after the common string, so changes made to those in the editor give way to the
  // configuration's.
  FConfiguration->BuildCurveSeries();
}

void TsetMG::Button2Click(TObject*) {
  if (!FConfiguration) return;
  // Changes the configuration only, so the controls have to be loaded again before the handlers
  // below store them.
  FConfiguration->RestoreDefaults();
  LoadControls();
  // For a form not yet shown, LoadControls has already run these handlers.
  if (!Visible()) return;
  ComboBox1Change(ComboBox1);
  CheckBox1Click(CheckBox1);
  CheckBox2Click(CheckBox2);
  CheckBox3Click(CheckBox3);
}

// Stores and builds directly, not through Apply, so it works whether or not the form is visible.
// Closing another way does not undo earlier changes, since those were applied as they were made.
void TsetMG::Button3Click(TObject*) {
  if (FConfiguration) {
    StoreControls();
    FConfiguration->BuildCurveSeries();
  }
  Close();
}
