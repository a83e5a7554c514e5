/*
 * Edits a gradient in place: the handlers write each change straight into the caller's
 * TPlotGradient, mark FChanged and redraw the preview and the direction thumbnails. ShowGradient
 * is the entry point; it copies the gradient into FBackup, links the colour buttons to its
 * properties and fills the controls. Loading is set while controls are filled, so that their
 * events do not write back. Restore copies the backup over the gradient when a modal editor closes
 * without OK. TButtonGradient paints a linked gradient as a swatch and runs the modal editor on a
 * click.
 */
#include "chart/editors/common/PlotGradientEditor.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/galleries/PlotGalleryPanel.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <utility>

namespace {

// Red sits in the lowest byte: Rgb(255, 255, 0) is 255 + 65280 = 65535. Parts must lie in 0..255,
// as nothing here clamps them.
constexpr TColor Rgb(Integer R, Integer G, Integer B) { return static_cast<TColor>(R + 256 * G + 65536 * B); }

// Directions that run the colours along a line; the others have no middle.
bool IsLinear(TGradientDirection D) { return D == gdTopBottom || D == gdBottomTop || D == gdLeftRight || D == gdRightLeft; }
// Not the same test as IsLinear: a direction named in neither list keeps its middle colour
// controls, yet choosing it clears the preset selection.
bool HasMiddle(TGradientDirection D) {
  return D != gdFromCenter && D != gdFromTopLeft && D != gdFromBottomLeft && D != gdRadial;
}

}  // namespace

// An entry's index is its preset number, which FormCreate stores in the list and ApplyPreset
// takes. The count 17 is repeated in both of them and in the header, so adding an entry means
// changing all of these.
const TGradientPreset GradientPresets[17] = {
    {"Caribe Sun", Rgb(210, 223, 221), Rgb(151, 10, 245), Rgb(244, 128, 11), gdTopBottom, 50},
    {"Business", Rgb(192, 192, 192), Rgb(255, 255, 255), Rgb(128, 128, 128), gdTopBottom, 50},
    {"Hot", Rgb(255, 0, 0), clNone, Rgb(255, 255, 0), gdTopBottom, 50},
    {"Ace", Rgb(0, 0, 0), Rgb(128, 128, 255), Rgb(0, 0, 0), gdBottomTop, 74},
    {"Farm", Rgb(213, 106, 0), Rgb(255, 255, 255), Rgb(196, 98, 0), gdBottomTop, 4},
    {"Sea", Rgb(128, 255, 255), Rgb(128, 128, 255), Rgb(0, 0, 128), gdBottomTop, 55},
    {"Night", Rgb(255, 255, 255), Rgb(64, 0, 128), Rgb(0, 0, 0), gdTopBottom, 40},
    {"Space", Rgb(32, 3, 165), Rgb(64, 0, 128), Rgb(255, 255, 255), gdFromTopLeft, 50},
    {"Golf", Rgb(2, 153, 21), Rgb(192, 192, 192), Rgb(134, 249, 217), gdTopBottom, 50},
    {"Funky", Rgb(129, 56, 189), Rgb(122, 96, 135), Rgb(133, 235, 82), gdTopBottom, 50},
    {"Sunset", Rgb(6, 90, 184), Rgb(175, 216, 167), Rgb(66, 16, 0), gdTopBottom, 50},
    {"Rainbow", Rgb(232, 30, 161), Rgb(85, 131, 15), Rgb(26, 1, 221), gdTopBottom, 50},
    {"Pastel", Rgb(137, 116, 36), Rgb(246, 145, 148), Rgb(157, 139, 253), gdTopBottom, 50},
    {"Tropical", Rgb(75, 65, 154), Rgb(243, 47, 115), Rgb(97, 215, 32), gdTopBottom, 50},
    {"Sea 2", Rgb(28, 3, 76), Rgb(225, 203, 186), Rgb(249, 30, 41), gdTopBottom, 50},
    {"Desert", Rgb(183, 95, 38), Rgb(133, 113, 206), Rgb(87, 68, 96), gdTopBottom, 50},
    {"Clear day", Rgb(234, 243, 255), Rgb(233, 230, 224), Rgb(255, 219, 206), gdTopBottom, 50},
};

TPreviewGradient::TPreviewGradient(TComponent* AOwner) : TCustomPlotPanelExtended(AOwner) {
  SetBevelOuter(bvNone);
}

// --- TPlotGradientEditor --------------------------------------------------------------------

TPlotGradientEditor::TPlotGradientEditor(TComponent* AOwner) : TForm(AOwner) {}
// Frees FBackup. FPreview is left to the form, which owns it as a component, and FGradient stays
// with the caller.
TPlotGradientEditor::~TPlotGradientEditor() = default;

TPlotGradientEditor* TPlotGradientEditor::CreateEmbedded(TComponent* AOwner, TPlotGradient* Gradient) {
  auto* Editor = CreateForm<TPlotGradientEditor>(AOwner);
  Editor->FEmbedded = true;
  SetTagObject(Editor, Gradient);
  // Set directly so that FormShow finds it and calls ShowGradient, which makes the backup and the
  // links.
  Editor->FGradient = Gradient;
  Editor->Panel1->SetVisible(false);
  // Takes back the height of the button row that was hidden with Panel1.
  Editor->SetHeight(Editor->Height() - Editor->BOk->Height());
  return Editor;
}

void TPlotGradientEditor::FormCreate(TObject*) {
  SetAlign(alClient);
  SetBorderStyle(bsDialog);
  FPreview = new TPreviewGradient(this);
  FPreview->SetParent(TabSheet3);
  FPreview->SetAlign(alClient);
  // The list sorts the names; each entry keeps its preset number.
  for (Integer I = 0; I < 17; ++I)
    Gallery->Items()->AddObject(GradientPresets[I].Name, reinterpret_cast<TObject*>(static_cast<NativeInt>(I)));
  // Needs the items of CBDirection, which become the hints of the thumbnails.
  BuildDirections();
  TranslateControl(this);
  PageControl1->SetActivePage(TabSheet1);
}

// Ten flat charts whose back walls show the gradient in each direction.
void TPlotGradientEditor::BuildDirections() {
  Directions->SetDisplaySub(false);
  Directions->SetNumRows(2);
  Directions->SetNumCols(5);
  for (Integer I = 0; I < 10; ++I) {
    auto* C = new TGalleryChart(Directions);
    Directions->AddChart(C);
    C->SetHint(CBDirection->Items()->Strings(I));
    C->SetShowHint(true);
    C->Title()->Text()->Clear();
    C->SetView3D(false);
    C->SetAxisVisible(false);
    TChartBackWall* Wall = C->BackWall();
    Wall->Gradient()->SetVisible(true);
    Wall->SetTransparent(false);
    C->SetMarginLeft(16);
    C->SetMarginTop(22);
    C->SetMarginRight(16);
    C->SetMarginBottom(22);
    Wall->Gradient()->SetDirection(static_cast<TGradientDirection>(I));
  }
  Directions->LayoutCharts();
}

void TPlotGradientEditor::RefreshDirections() {
  if (!FGradient || !Directions) return;
  for (Integer I = 0; I < Directions->ChartCount(); ++I) {
    TPlotGradient* G = Directions->GalleryChartAt(I)->BackWall()->Gradient();
    // Only the colours are copied; each thumbnail keeps the direction it was built with.
    G->SetStartColor(FGradient->StartColor());
    G->SetMidColor(FGradient->MidColor());
    G->SetEndColor(FGradient->EndColor());
  }
}

void TPlotGradientEditor::SelectDirection() {
  const Integer D = FGradient ? static_cast<Integer>(FGradient->Direction()) : -1;
  // Selecting a chart may call DirectionsChangeChart again, which stops because its direction
  // already equals the gradient's.
  if (D >= 0 && D < Directions->ChartCount()) Directions->SelectChart(Directions->GalleryChartAt(D));
}

void TPlotGradientEditor::DirectionsChangeChart(TObject*) {
  if (Loading || !FGradient) return;
  const Integer D = Directions->Charts()->IndexOf(Directions->SelectedChart());
  // Ends the round trip between thumbnails and gradient: CBDirectionChange calls SelectDirection,
  // and without this test that could lead back here without end.
  if (D < 0 || D == static_cast<Integer>(FGradient->Direction())) return;
  CBDirection->SetItemIndex(D);
  // Calls the handler itself instead of relying on SetItemIndex to raise a change event.
  CBDirectionChange(CBDirection);
}

void TPlotGradientEditor::ShowGradient(TPlotGradient* Gradient) {
  Loading = true;
  TScopeGuard Loaded([this] { Loading = false; });
  SetTagObject(this, Gradient);
  FGradient = Gradient;
  // With no gradient the tag and FGradient are cleared, but the controls keep what they last
  // showed.
  if (!Gradient) return;
  // Made anew on each call, so Restore goes back to the state at the latest ShowGradient, not to
  // the first one.
  FBackup = std::make_unique<TPlotGradient>();
  FBackup->Assign(Gradient);
  // The colour buttons edit these properties through the link, which is why BStartClick and
  // BMidClick set no colour themselves.
  BStart->LinkProperty(Gradient, "StartColor");
  BMid->LinkProperty(Gradient, "MidColor");
  BEnd->LinkProperty(Gradient, "EndColor");
  RefreshControls();
  // This order matters: EnableGeneral switches CBMid and BMid on for any visible gradient, and
  // EnableMidAndRadial then switches them off for directions without a middle, such as gdRadial.
  EnableGeneral();
  EnableMidAndRadial();
  RefreshPreview();
  SelectDirection();
}

void TPlotGradientEditor::RefreshControls() {
  if (!FGradient) return;
  // ShowGradient calls this with Loading already set, so the old value is kept and restored; plain
  // false would let the rest of ShowGradient trigger handlers.
  const bool WasLoading = Loading;
  Loading = true;
  TScopeGuard Restore([&] { Loading = WasLoading; });
  SBBalance->SetPosition(FGradient->Balance());
  LabelBalance->SetCaption(FormatFloat(MsgDefaultPercentFormat, FGradient->Balance()));
  CBVisible->SetChecked(FGradient->Visible());
  CBDirection->SetItemIndex(static_cast<Integer>(FGradient->Direction()));
  // The box works in reverse: ticked means there is no middle colour.
  CBMid->SetChecked(FGradient->MidColor() == clNone);
  TrackBar1->SetPosition(FGradient->RadialX());
  LRadialX->SetCaption(IntToStr(FGradient->RadialX()));
  TrackBar2->SetPosition(FGradient->RadialY());
  LRadialY->SetCaption(IntToStr(FGradient->RadialY()));
  for (TButtonColor* B : {BStart, BMid, BEnd}) B->Invalidate();
  RefreshDirections();
}

void TPlotGradientEditor::RefreshPreview() {
  if (!FGradient || !FPreview) return;
  // This is the preview panel's own gradient, so setting it does not touch the one being edited.
  TPlotGradient* G = FPreview->Gradient();
  G->SetVisible(FGradient->Visible());
  G->SetDirection(FGradient->Direction());
  G->SetStartColor(FGradient->StartColor());
  G->SetMidColor(FGradient->MidColor());
  G->SetEndColor(FGradient->EndColor());
  G->SetBalance(FGradient->Balance());
  FPreview->InvalidateWindow();
  RefreshDirections();
}

void TPlotGradientEditor::EnableGeneral() {
  // CBVisible is left out of the list below, or a hidden gradient could not be made visible again.
  const bool On = NoEndColor || (FGradient && FGradient->Visible());
  for (TControl* C : std::initializer_list<TControl*>{CBDirection, BStart, CBMid, BMid, BEnd, BSwap, Gallery})
    C->SetEnabled(On);
}

void TPlotGradientEditor::EnableMidAndRadial() {
  // Without a gradient a linear direction stands in, which leaves the radial controls disabled.
  const TGradientDirection D = FGradient ? FGradient->Direction() : gdTopBottom;
  const bool Mid = NoEndColor || (FGradient && FGradient->Visible() && HasMiddle(D));
  CBMid->SetEnabled(Mid);
  BMid->SetEnabled(Mid);
  const bool Radial = D == gdRadial;
  for (TControl* C : std::initializer_list<TControl*>{Label3, Label4, TrackBar1, TrackBar2, LRadialX, LRadialY})
    C->SetEnabled(Radial);
}

void TPlotGradientEditor::FormShow(TObject*) {
  if (NoEndColor) ShowControls(false, {BEnd, BSwap});
  // An embedded editor already has FGradient; one from CreateGradientEditor has only its Tag,
  // which the cast turns into the gradient, or null if it holds something else.
  ShowGradient(FGradient ? FGradient : dynamic_cast<TPlotGradient*>(TagObject(this)));
  // Cleared after loading, because BStartClick and BMidClick set it without looking at Loading,
  // and a stale true would make Restore act on an untouched gradient.
  FChanged = false;
  TranslateControl(this);
}

void TPlotGradientEditor::CBVisibleClick(TObject*) {
  if (Loading || !FGradient) return;
  FGradient->SetVisible(CBVisible->Checked());
  EnableGeneral();
  EnableMidAndRadial();
  RefreshPreview();
  FChanged = true;
}

void TPlotGradientEditor::CBDirectionChange(TObject*) {
  if (Loading || !FGradient || CBDirection->ItemIndex() < 0) return;
  FGradient->SetDirection(static_cast<TGradientDirection>(CBDirection->ItemIndex()));
  EnableMidAndRadial();
  // Only a direction chosen through this handler drops the preset. ApplyPreset sets the direction
  // itself with Loading covering the controls, so "Space" stays selected although it runs
  // gdFromTopLeft.
  if (!IsLinear(FGradient->Direction())) Gallery->SetItemIndex(-1);
  RefreshPreview();
  SelectDirection();
  FChanged = true;
}

void TPlotGradientEditor::CBMidClick(TObject*) {
  if (Loading || !FGradient) return;
  if (CBMid->Checked()) {
    FGradient->SetMidColor(clNone);
  } else {
    FGradient->EnableMidColor();
    // White is the fallback when EnableMidColor leaves the colour at none; otherwise the box would
    // be unticked with no middle colour to show.
    if (FGradient->MidColor() == clNone) FGradient->SetMidColor(clWhite);
  }
  BMid->Invalidate();
  RefreshPreview();
  FChanged = true;
}

void TPlotGradientEditor::BMidClick(TObject*) {
  if (!FGradient) return;
  const bool WasLoading = Loading;
  // The tick is brought in line with the colour just picked. Loading keeps CBMidClick from
  // running, which would write a middle colour of its own over it.
  Loading = true;
  CBMid->SetChecked(FGradient->MidColor() == clNone);
  Loading = WasLoading;
  RefreshPreview();
  FChanged = true;
}

void TPlotGradientEditor::BStartClick(TObject*) {
  RefreshPreview();
  FChanged = true;
}

void TPlotGradientEditor::BSwapClick(TObject*) {
  if (!FGradient) return;
  // The middle colour and the balance stay as they are: red to yellow becomes yellow to red around
  // the same middle.
  const TColor Start = FGradient->StartColor();
  FGradient->SetStartColor(FGradient->EndColor());
  FGradient->SetEndColor(Start);
  BStart->Invalidate();
  BEnd->Invalidate();
  RefreshPreview();
  FChanged = true;
}

void TPlotGradientEditor::SBBalanceChange(TObject*) {
  if (!FGradient) return;
  if (!Loading) {
    FChanged = true;
    FGradient->SetBalance(SBBalance->Position());
    RefreshPreview();
  }
  // Runs during loading too, and reads the balance back from the gradient rather than the scroll
  // bar, so the label shows the value actually held.
  LabelBalance->SetCaption(FormatFloat(MsgDefaultPercentFormat, FGradient->Balance()));
}

void TPlotGradientEditor::TrackBar1Change(TObject*) {
  if (Loading || !FGradient) return;
  FGradient->SetRadialX(TrackBar1->Position());
  LRadialX->SetCaption(IntToStr(TrackBar1->Position()));
  FChanged = true;
}

void TPlotGradientEditor::TrackBar2Change(TObject*) {
  if (Loading || !FGradient) return;
  FGradient->SetRadialY(TrackBar2->Position());
  LRadialY->SetCaption(IntToStr(TrackBar2->Position()));
  FChanged = true;
}

void TPlotGradientEditor::ApplyPreset(Integer Index) {
  // Guards the table, since this method is public and takes its index from any caller.
  if (!FGradient || Index < 0 || Index >= 17) return;
  const TGradientPreset& P = GradientPresets[Index];
  FGradient->SetStartColor(P.Start);
  FGradient->SetMidColor(P.Mid);  // none switches the middle colour off
  FGradient->SetEndColor(P.End);
  FGradient->SetDirection(P.Direction);
  FGradient->SetBalance(P.Balance);
  RefreshControls();
  // RefreshControls sets values but not enabling. Preset 7 runs gdFromTopLeft, so here CBMid and
  // BMid go off unless NoEndColor is set; preset 2 has no middle colour, which RefreshControls
  // shows as a ticked CBMid.
  EnableMidAndRadial();
  RefreshPreview();
  SelectDirection();
  FChanged = true;
}

void TPlotGradientEditor::GalleryClick(TObject*) {
  const Integer I = Gallery->ItemIndex();
  if (I < 0) return;
  // The list is sorted, so the row is not the preset number: "Ace" comes first but carries 3. The
  // number is held in the pointer value itself, so these objects must never be dereferenced or
  // freed.
  ApplyPreset(static_cast<Integer>(reinterpret_cast<NativeInt>(Gallery->Items()->Objects(I))));
}

void TPlotGradientEditor::Restore() {
  if (!FChanged || !FGradient || !FBackup) return;
  // Cleared first, so that Cancel, which comes here from BCancelClick and again from FormClose,
  // restores once.
  FChanged = false;
  FGradient->Assign(FBackup.get());
  // Tells the gradient's listener about the restored values, so that what it draws returns to them
  // as well.
  if (const TNotifyEvent Notify = FGradient->OnChange()) Notify(FGradient);
}

void TPlotGradientEditor::BCancelClick(TObject*) { Restore(); }

void TPlotGradientEditor::FormClose(TObject*, TCloseAction&) {
  // A modal editor closed any way but OK puts the gradient back.
  if (!FEmbedded && ModalResult() != mrOk) Restore();
}

void TPlotGradientEditor::Publish(TPublisher<TPlotGradientEditor>& P) {
  P.Field("Panel2", &TPlotGradientEditor::Panel2);
  P.Field("Label1", &TPlotGradientEditor::Label1);
  P.Field("CBDirection", &TPlotGradientEditor::CBDirection);
  P.Field("CBVisible", &TPlotGradientEditor::CBVisible);
  P.Field("PageControl1", &TPlotGradientEditor::PageControl1);
  P.Field("TabSheet3", &TPlotGradientEditor::TabSheet3);
  P.Field("Gallery", &TPlotGradientEditor::Gallery);
  P.Field("TabSheet1", &TPlotGradientEditor::TabSheet1);
  P.Field("BStart", &TPlotGradientEditor::BStart);
  P.Field("BMid", &TPlotGradientEditor::BMid);
  P.Field("BEnd", &TPlotGradientEditor::BEnd);
  P.Field("CBMid", &TPlotGradientEditor::CBMid);
  P.Field("BSwap", &TPlotGradientEditor::BSwap);
  P.Field("TabSheet2", &TPlotGradientEditor::TabSheet2);
  P.Field("Label2", &TPlotGradientEditor::Label2);
  P.Field("SBBalance", &TPlotGradientEditor::SBBalance);
  P.Field("LabelBalance", &TPlotGradientEditor::LabelBalance);
  P.Field("GroupBox1", &TPlotGradientEditor::GroupBox1);
  P.Field("Label3", &TPlotGradientEditor::Label3);
  P.Field("Label4", &TPlotGradientEditor::Label4);
  P.Field("TrackBar1", &TPlotGradientEditor::TrackBar1);
  P.Field("TrackBar2", &TPlotGradientEditor::TrackBar2);
  P.Field("LRadialX", &TPlotGradientEditor::LRadialX);
  P.Field("LRadialY", &TPlotGradientEditor::LRadialY);
  P.Field("TabSheet4", &TPlotGradientEditor::TabSheet4);
  P.Field("Directions", &TPlotGradientEditor::Directions);
  P.Field("Panel1", &TPlotGradientEditor::Panel1);
  P.Field("BOk", &TPlotGradientEditor::BOk);
  P.Field("BCancel", &TPlotGradientEditor::BCancel);
  P.Method("FormCreate", &TPlotGradientEditor::FormCreate);
  P.Method("FormShow", &TPlotGradientEditor::FormShow);
  P.Method("FormClose", &TPlotGradientEditor::FormClose);
  P.Method("CBVisibleClick", &TPlotGradientEditor::CBVisibleClick);
  P.Method("CBDirectionChange", &TPlotGradientEditor::CBDirectionChange);
  P.Method("CBMidClick", &TPlotGradientEditor::CBMidClick);
  P.Method("BMidClick", &TPlotGradientEditor::BMidClick);
  P.Method("BStartClick", &TPlotGradientEditor::BStartClick);
  P.Method("BSwapClick", &TPlotGradientEditor::BSwapClick);
  P.Method("SBBalanceChange", &TPlotGradientEditor::SBBalanceChange);
  P.Method("TrackBar1Change", &TPlotGradientEditor::TrackBar1Change);
  P.Method("TrackBar2Change", &TPlotGradientEditor::TrackBar2Change);
  P.Method("GalleryClick", &TPlotGradientEditor::GalleryClick);
  P.Method("BCancelClick", &TPlotGradientEditor::BCancelClick);
  P.Method("DirectionsChangeChart", &TPlotGradientEditor::DirectionsChangeChart);
}

TPlotGradientEditor* CreateGradientEditor(TComponent* Owner, TPlotGradient* Gradient, bool NoEndColor) {
  auto* Editor = CreateEditorDialog<TPlotGradientEditor>(Owner);
  // Only the Tag is set; TheGradient() gives null until FormShow passes the gradient to
  // ShowGradient.
  SetTagObject(Editor, Gradient);
  Editor->NoEndColor = NoEndColor;
  if (NoEndColor) ShowControls(false, {Editor->BEnd, Editor->BSwap});
  return Editor;
}

bool EditGradient(TComponent* Owner, TPlotGradient* Gradient, bool NoEndColor) {
  // Deletes the editor on return instead of leaving it to Owner, so repeated calls do not pile up
  // forms.
  std::unique_ptr<TPlotGradientEditor> Editor(CreateGradientEditor(Owner, Gradient, NoEndColor));
  return Editor->ShowModal() == mrOk;
}

// --- TButtonGradient ---------------------------------------------------------------------

TButtonGradient::TButtonGradient(TComponent* AOwner) : TPlotButton(AOwner) {}

// Keeps the gradient as the button's linked object; TheGradient() reads it back with a cast, so
// the button holds no pointer of its own and does not own it.
void TButtonGradient::LinkGradient(TPlotGradient* Gradient) {
  LinkProperty(Gradient, "");
  Invalidate();
}

void TButtonGradient::Click() {
  TPlotGradient* G = TheGradient();
  if (!G) {
    TPlotButton::Click();
    return;
  }
  // After Cancel the click ends here, so the inherited Click, and whatever hangs on it, runs only
  // once the gradient has been accepted with OK.
  if (!EditGradient(this, G, NoEndColor)) return;
  Invalidate();
  TPlotButton::Click();
}

void TButtonGradient::PaintButtonFace(TPlotCanvas* Canvas) {
  TPlotGradient* G = TheGradient();
  if (!Enabled() || !G) return;
  const TRect R = SwatchRect();
  // The swatch is filled even when the gradient is not visible; only the frame colour tells the
  // two apart, black for visible and grey for not.
  G->FillGradientRect(Canvas, R, 0);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetColor(G->Visible() ? clBlack : static_cast<TColor>(0x808080));
  // A clear brush makes the rectangle an outline; a solid one would cover the gradient just
  // painted.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->RectangleOfRect(R);
}
