/*
 * Copies the state of a chart's panel, titles and walls into editor controls and writes user
 * changes straight back to the edited object. A static Create function builds the page and then
 * stores the object to edit; the show handler fills the controls, and the change handlers carry
 * edits the other way. Filling a control can raise the same event as a user edit, so FFilling,
 * Loading and similar flags mark that time and the handlers that test them return early. The title
 * and wall pages can also move on to another title or wall of the same chart and refill themselves
 * from it.
 */
#include "chart/editors/pages/PlotPanelEditors.h"

#include "chart/editors/pages/PageEditorsInternal.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "chart/engine/panel/Chart.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"

#include <memory>

namespace {

// The button-face system colour, the panel's "default" background.
constexpr TColor PanelDefaultColor = static_cast<TColor>(0xFF00000F);

}  // namespace

// --- TFormPlotPanel -------------------------------------------------------------------------

TFormPlotPanel* TFormPlotPanel::CreateForPanel(TComponent* Owner, TCustomPlotPanelExtended* Panel) {
  // FPanel is still null while CreateForm runs, so handlers that fire during creation find no
  // panel and write nothing.
  auto* Form = CreateForm<TFormPlotPanel>(Owner);
  Form->FPanel = Panel;
  Form->PageControl1->SetActivePage(Form->TabBack);
  return Form;
}

void TFormPlotPanel::FormCreate(TObject*) { SetAlign(alClient); }

// Creates the gradient and shadow pages once. FGradientPage doubles as the "already done" mark, so
// later shows return at the first test and keep the existing pages.
void TFormPlotPanel::EmbedPages() {
  // Made on the first show, once the page sits in its host: showing them
  // earlier would give the page a window of its own before it is placed.
  if (FGradientPage || !FPanel) return;
  FGradientPage = TPlotGradientEditor::CreateEmbedded(this, FPanel->Gradient());
  EmbedForm(FGradientPage, TabGradient, FPanel->Gradient());
  FShadowPage = CreateShadowPage(TabShadow);
  FShadowPage->SetShadow(FPanel->Shadow());
}

// Refills the page from the panel on every show, so changes made elsewhere in the meantime appear.
// Without a panel the controls stay as they are.
void TFormPlotPanel::FormShow(TObject*) {
  if (!FPanel) return;
  EmbedPages();
  // From here to the end of the function the controls' change events are ignored; the scope guard
  // clears the flag even if a call below throws.
  FFilling = true;
  TScopeGuard Filled([this] { FFilling = false; });
  // The combo index is the numeric value of the bevel enum, here and in CBInnerChange and
  // CBOuterChange, so the combo items must stay in enum order.
  CBInner->SetItemIndex(static_cast<Integer>(FPanel->BevelInner()));
  CBOuter->SetItemIndex(static_cast<Integer>(FPanel->BevelOuter()));
  BBorder->LinkPen(FPanel->Border());
  ShowUpDownValue(UDRound, ERound, FPanel->BorderRound());
  ShowUpDownValue(UDPanelWi, SEPanelWi, FPanel->BevelWidth());
  ShowUpDownValue(UDPanelBor, SEPanelBor, FPanel->BorderWidth());
  // Null when the panel has no back image. The controls then show stretch mode, "inside" unchecked
  // and position 0, 0, and nothing is created just by looking at the page.
  const TBackImage* Image = FPanel->BackImageIfAny();
  RGBitmap->SetItemIndex(static_cast<Integer>(Image ? Image->Mode() : pbmStretch));
  CBImageInside->SetChecked(Image && Image->Inside());
  ShowUpDownValue(UDLeft, ELeft, Image ? Image->Left() : 0);
  ShowUpDownValue(UDTop, ETop, Image ? Image->Top() : 0);
  RefreshImageControls();
  // RefreshImageControls sets this box only while it is visible, so it is set here in either case.
  // Enabled goes first because the next line reads it: without an image the box shows unchecked.
  CBTransp->SetEnabled(FPanel->HasBackImage());
  CBTransp->SetChecked(CBTransp->Enabled() && FPanel->BackImageTransp());
  RefreshDefaultColor();
  BPanelColor->LinkProperty(FPanel, "Color");
  if (FGradientPage) FGradientPage->SetVisible(true);
  PageControl1->SetActivePage(TabBack);
  TranslateControl(this);
}

// Brings the picture controls in line with whether the panel has a back image. Called after a
// fill, a mode change and a browse or clear, and works with a null FPanel, which counts as no
// image.
void TFormPlotPanel::RefreshImageControls() {
  const bool HasImage = FPanel && FPanel->HasBackImage();
  RGBitmap->SetEnabled(HasImage);
  CBImageInside->SetEnabled(HasImage);
  // The one button has two roles: it offers to clear an existing picture and to browse for one
  // otherwise.
  BBrowseImage->SetCaption(HasImage ? MsgClear : MsgBrowse);
  if (CBTransp->Visible()) {
    CBTransp->SetEnabled(HasImage);
    // The old flag value is put back instead of plain false, because FormShow calls this in the
    // middle of its own fill. Clearing the flag here would let FormShow's later SetChecked on
    // CBTransp reach the panel as if the user had clicked.
    const bool WasFilling = FFilling;
    FFilling = true;
    TScopeGuard Filled([&] { FFilling = WasFilling; });
    CBTransp->SetChecked(HasImage && FPanel->BackImage()->Graphic()->Transparent());
  }
  // Left and top can be edited only in custom mode. With a stretched picture, for example, all
  // four position controls are disabled.
  const bool Custom = HasImage && FPanel->BackImageIfAny() && FPanel->BackImageIfAny()->Mode() == pbmCustom;
  EnableControlList(Custom, {ELeft, UDLeft, ETop, UDTop});
}

// Ticks the "default colour" box when the panel has the default colour, and disables it while
// ticked. The user therefore cannot untick it; it becomes available again once another colour is
// chosen.
void TFormPlotPanel::RefreshDefaultColor() {
  // CBColorDefClick writes the default colour without looking at the tick. If the user picks red,
  // the box is unticked below, and a click event raised by that would replace the red with the
  // default but for this flag.
  FRefreshingColor = true;
  TScopeGuard Refreshed([this] { FRefreshingColor = false; });
  CBColorDef->SetChecked(FPanel && FPanel->Color() == PanelDefaultColor);
  CBColorDef->SetEnabled(!CBColorDef->Checked());
}

void TFormPlotPanel::SEPanelWiChange(TObject*) {
  Integer V = 0;
  // The order of the tests matters: V holds the typed number only once UpDownEditValue has
  // returned true. With a bevel width of 2, typing 3 sets it, while an event that still reads 2
  // writes nothing.
  if (!FFilling && FPanel && Showing() && UpDownEditValue(SEPanelWi, UDPanelWi, V) && V != FPanel->BevelWidth())
    FPanel->SetBevelWidth(V);
}

void TFormPlotPanel::SEPanelBorChange(TObject*) {
  Integer V = 0;
  // Showing() also drops edit events that arrive before the page is on screen, when the box may
  // not yet hold the panel's value.
  if (!FFilling && FPanel && Showing() && UpDownEditValue(SEPanelBor, UDPanelBor, V) && V != FPanel->BorderWidth())
    FPanel->SetBorderWidth(V);
}

void TFormPlotPanel::ERoundChange(TObject*) {
  Integer V = 0;
  if (!FFilling && FPanel && Showing() && UpDownEditValue(ERound, UDRound, V)) FPanel->SetBorderRound(V);
}

void TFormPlotPanel::CBInnerChange(TObject*) {
  const Integer I = CBInner->ItemIndex();
  // An index of -1 means no item is selected and must not be cast to a bevel. Choosing the current
  // bevel again writes nothing.
  if (!FFilling && FPanel && I >= 0 && I != static_cast<Integer>(FPanel->BevelInner()))
    FPanel->SetBevelInner(static_cast<TPanelBevel>(I));
}

void TFormPlotPanel::CBOuterChange(TObject*) {
  const Integer I = CBOuter->ItemIndex();
  if (!FFilling && FPanel && I >= 0 && I != static_cast<Integer>(FPanel->BevelOuter()))
    FPanel->SetBevelOuter(static_cast<TPanelBevel>(I));
}

void TFormPlotPanel::RGBitmapClick(TObject*) {
  if (FFilling || !FPanel || RGBitmap->ItemIndex() < 0) return;
  // The radio index is cast directly to the image mode, so the items must follow the order of
  // TPlotBackImageMode.
  FPanel->BackImage()->SetMode(static_cast<TPlotBackImageMode>(RGBitmap->ItemIndex()));
  // The new mode may be custom or may have been until now, which changes whether the position
  // boxes are enabled.
  RefreshImageControls();
}

void TFormPlotPanel::BBrowseImageClick(TObject*) {
  if (!FPanel) return;
  // A picture that cannot be read raises an error naming the file; the
  // back image stays as it was and so do the controls.
  BrowseOrClearPicture(this, FPanel->BackImage());
  // Reached only if no error was raised above. RefreshImageControls then switches the button
  // between browse and clear.
  FPanel->Invalidate();
  RefreshImageControls();
}

void TFormPlotPanel::CBImageInsideClick(TObject*) {
  if (!FFilling && FPanel) FPanel->BackImage()->SetInside(CBImageInside->Checked());
}

void TFormPlotPanel::CBTranspClick(TObject*) {
  // The Enabled test keeps the transparency from being written while there is no back image to
  // apply it to.
  if (!FFilling && FPanel && CBTransp->Enabled()) FPanel->SetBackImageTransp(CBTransp->Checked());
}

void TFormPlotPanel::ELeftChange(TObject*) {
  Integer V = 0;
  if (!FFilling && FPanel && Showing() && UpDownEditValue(ELeft, UDLeft, V)) FPanel->BackImage()->SetLeft(V);
}

void TFormPlotPanel::ETopChange(TObject*) {
  Integer V = 0;
  if (!FFilling && FPanel && Showing() && UpDownEditValue(ETop, UDTop, V)) FPanel->BackImage()->SetTop(V);
}

// Does not write a colour itself: BPanelColor is linked to the panel's Color property in FormShow.
// What remains is to repaint the panel and work out again whether the colour is the default one.
void TFormPlotPanel::BPanelColorClick(TObject*) {
  if (!FPanel) return;
  FPanel->Invalidate();
  RefreshDefaultColor();
}

void TFormPlotPanel::CBColorDefClick(TObject*) {
  if (FRefreshingColor || !FPanel) return;
  // The colour is written first, since RefreshDefaultColor decides the tick from the panel's
  // colour and not from the click.
  FPanel->SetColor(PanelDefaultColor);
  RefreshDefaultColor();
  // The button is linked to the panel's colour, which has just changed without its doing, so it
  // has to be redrawn.
  BPanelColor->Invalidate();
}

// Pairs the names of the controls and event handlers with the members of the class. The compiler
// does not compare the strings with the members, so a rename has to be made in both places.
// CreateForPanel uses PageControl1 right after CreateForm, so the controls must be bound by then.
void TFormPlotPanel::Publish(TPublisher<TFormPlotPanel>& P) {
  P.Field("PageControl1", &TFormPlotPanel::PageControl1);
  P.Field("TabBack", &TFormPlotPanel::TabBack);
  P.Field("BPanelColor", &TFormPlotPanel::BPanelColor);
  P.Field("CBColorDef", &TFormPlotPanel::CBColorDef);
  P.Field("GroupBox1", &TFormPlotPanel::GroupBox1);
  P.Field("RGBitmap", &TFormPlotPanel::RGBitmap);
  P.Field("BBrowseImage", &TFormPlotPanel::BBrowseImage);
  P.Field("CBImageInside", &TFormPlotPanel::CBImageInside);
  P.Field("CBTransp", &TFormPlotPanel::CBTransp);
  P.Field("Label1", &TFormPlotPanel::Label1);
  P.Field("ELeft", &TFormPlotPanel::ELeft);
  P.Field("UDLeft", &TFormPlotPanel::UDLeft);
  P.Field("Label2", &TFormPlotPanel::Label2);
  P.Field("ETop", &TFormPlotPanel::ETop);
  P.Field("UDTop", &TFormPlotPanel::UDTop);
  P.Field("TabBorders", &TFormPlotPanel::TabBorders);
  P.Field("Label3", &TFormPlotPanel::Label3);
  P.Field("SEPanelBor", &TFormPlotPanel::SEPanelBor);
  P.Field("UDPanelBor", &TFormPlotPanel::UDPanelBor);
  P.Field("Label4", &TFormPlotPanel::Label4);
  P.Field("SEPanelWi", &TFormPlotPanel::SEPanelWi);
  P.Field("UDPanelWi", &TFormPlotPanel::UDPanelWi);
  P.Field("Label5", &TFormPlotPanel::Label5);
  P.Field("ERound", &TFormPlotPanel::ERound);
  P.Field("UDRound", &TFormPlotPanel::UDRound);
  P.Field("Label6", &TFormPlotPanel::Label6);
  P.Field("CBInner", &TFormPlotPanel::CBInner);
  P.Field("Label7", &TFormPlotPanel::Label7);
  P.Field("CBOuter", &TFormPlotPanel::CBOuter);
  P.Field("BBorder", &TFormPlotPanel::BBorder);
  P.Field("TabGradient", &TFormPlotPanel::TabGradient);
  P.Field("TabShadow", &TFormPlotPanel::TabShadow);
  P.Method("FormCreate", &TFormPlotPanel::FormCreate);
  P.Method("FormShow", &TFormPlotPanel::FormShow);
  P.Method("SEPanelWiChange", &TFormPlotPanel::SEPanelWiChange);
  P.Method("SEPanelBorChange", &TFormPlotPanel::SEPanelBorChange);
  P.Method("ERoundChange", &TFormPlotPanel::ERoundChange);
  P.Method("CBInnerChange", &TFormPlotPanel::CBInnerChange);
  P.Method("CBOuterChange", &TFormPlotPanel::CBOuterChange);
  P.Method("RGBitmapClick", &TFormPlotPanel::RGBitmapClick);
  P.Method("BBrowseImageClick", &TFormPlotPanel::BBrowseImageClick);
  P.Method("CBImageInsideClick", &TFormPlotPanel::CBImageInsideClick);
  P.Method("CBTranspClick", &TFormPlotPanel::CBTranspClick);
  P.Method("ELeftChange", &TFormPlotPanel::ELeftChange);
  P.Method("ETopChange", &TFormPlotPanel::ETopChange);
  P.Method("BPanelColorClick", &TFormPlotPanel::BPanelColorClick);
  P.Method("CBColorDefClick", &TFormPlotPanel::CBColorDefClick);
}

// --- TFormPlotTitle -------------------------------------------------------------------------

TFormPlotTitle* TFormPlotTitle::CreateForTitle(TComponent* Owner, TChartTitle* Title, TCustomChart* Chart) {
  // Held by a unique_ptr until the end: if inserting the shape pages throws, the half-built form
  // is deleted. On success the caller receives the bare pointer.
  std::unique_ptr<TFormPlotTitle> Form(CreateForm<TFormPlotTitle>(Owner));
  Form->FTitle = Title;
  Form->FChart = Chart;
  // Without a title no shape pages are inserted and FShape stays null, which the destructor and
  // RefreshTitle both allow for.
  if (Title) Form->FShape = InsertShapePages(Form->PageControlTitle, Title);
  return Form.release();
}

// The shape editor is deleted here explicitly, before the base class destructor runs. Deleting a
// null FShape does nothing.
TFormPlotTitle::~TFormPlotTitle() { delete FShape; }

void TFormPlotTitle::FormCreate(TObject*) {
  // Stays true until FormShow has filled the controls, so handlers that test it ignore events
  // raised during set-up.
  Loading = true;
  SetBorderStyle(bsNone);
  PageControlTitle->SetActivePage(TabSheet1);
}

void TFormPlotTitle::FormShow(TObject*) {
  if (!FTitle) return;
  Loading = true;
  // Position of the title in CBTitles: 0 title, 1 subtitle, 2 sub-foot, 3 foot. A title that
  // matches none of the first three, or a page without a chart, ends up at 3.
  Integer Index = 3;
  if (FChart && FTitle == FChart->Title()) Index = 0;
  else if (FChart && FTitle == FChart->SubTitle()) Index = 1;
  else if (FChart && FTitle == FChart->SubFoot()) Index = 2;
  CBTitles->SetItemIndex(Index);
  // RefreshTitle puts Loading back to the value it found, here true, so the flag is cleared only
  // on the next line.
  RefreshTitle();
  Loading = false;
  TranslateControl(this);
}

// Fills the controls from FTitle. Shared by FormShow, where Loading is already true, and
// CBTitlesChange, where it normally is not; restoring the old value serves both.
void TFormPlotTitle::RefreshTitle() {
  if (!FTitle) return;
  const bool WasLoading = Loading;
  Loading = true;
  TScopeGuard Filled([&] { Loading = WasLoading; });
  // The combo runs left, centre, right, and the index is mapped by hand instead of being cast from
  // the enum. CBAlignChange holds the reverse mapping, so the two must change together.
  switch (FTitle->Alignment()) {
    case taLeftJustify: CBAlign->SetItemIndex(0); break;
    case taRightJustify: CBAlign->SetItemIndex(2); break;
    default: CBAlign->SetItemIndex(1); break;
  }
  CBVisible->SetChecked(FTitle->Visible());
  CBAdjust->SetChecked(FTitle->AdjustFrame());
  CBCustPos->SetChecked(FTitle->CustomPosition());
  ShowUpDownValue(UDLeft, ECustLeft, FTitle->Left());
  ShowUpDownValue(UDTop, ECustTop, FTitle->Top());
  EnableCustomPosition();
  // MTextChange tests this flag and not Loading. Without it, a change event raised while the
  // memo's lines are being replaced could write unfinished text back into the title.
  FAssigningText = true;
  TScopeGuard Assigned([this] { FAssigningText = false; });
  MText->Lines()->Assign(FTitle->Text());
  // The shape tabs keep a target of their own and must be moved to the new title too, or they
  // would go on editing the previous one.
  if (FShape) FShape->SetShape(FTitle);
}

// Enables the left and top boxes only for a title placed by hand. It also reloads them then, so
// that editing starts from the title's present position; Loading keeps those numbers from being
// written back.
void TFormPlotTitle::EnableCustomPosition() {
  const bool WasLoading = Loading;
  Loading = true;
  TScopeGuard Filled([&] { Loading = WasLoading; });
  const bool Custom = FTitle && FTitle->CustomPosition();
  EnableControlList(Custom, {ECustLeft, UDLeft, ECustTop, UDTop});
  if (Custom) {
    ShowUpDownValue(UDLeft, ECustLeft, FTitle->Left());
    ShowUpDownValue(UDTop, ECustTop, FTitle->Top());
  }
}

void TFormPlotTitle::CBTitlesChange(TObject*) {
  if (!FChart) return;
  // The order must match the items of CBTitles and the indexes in FormShow. Index 2, for example,
  // is the sub-foot in both.
  TChartTitle* Titles[] = {FChart->Title(), FChart->SubTitle(), FChart->SubFoot(), FChart->Foot()};
  const Integer I = CBTitles->ItemIndex();
  // With no selection (-1) the current title is kept and merely shown again.
  if (I >= 0 && I <= 3) FTitle = Titles[I];
  RefreshTitle();
}

void TFormPlotTitle::MTextChange(TObject*) {
  if (FAssigningText || !FTitle) return;
  // The title is written only if its lines differ from the memo's, so an event without a real
  // change leaves it alone.
  if (!FTitle->Text()->Equals(MText->Lines())) FTitle->SetText(MText->Lines());
}

void TFormPlotTitle::CBAlignChange(TObject*) {
  if (Loading || !FTitle) return;
  static const TAlignment ByIndex[] = {taLeftJustify, taCenter, taRightJustify};
  const Integer I = CBAlign->ItemIndex();
  if (I >= 0 && I <= 2) FTitle->SetAlignment(ByIndex[I]);
}

void TFormPlotTitle::CBVisibleClick(TObject*) {
  if (!Loading && FTitle) FTitle->SetVisible(CBVisible->Checked());
}

void TFormPlotTitle::CBAdjustClick(TObject*) {
  if (!Loading && FTitle) FTitle->SetAdjustFrame(CBAdjust->Checked());
}

void TFormPlotTitle::CBCustPosClick(TObject*) {
  if (Loading || !FTitle) return;
  // Must come before EnableCustomPosition, which reads the setting from the title and not from the
  // check box.
  FTitle->SetCustomPosition(CBCustPos->Checked());
  EnableCustomPosition();
}

void TFormPlotTitle::ECustLeftChange(TObject*) {
  Integer V = 0;
  // Left is written only for a title with a custom position; for the others the box is just a
  // display of where the title stands.
  if (!Loading && FTitle && FTitle->CustomPosition() && UpDownEditValue(ECustLeft, UDLeft, V) && V != FTitle->Left())
    FTitle->SetLeft(V);
}

void TFormPlotTitle::ECustTopChange(TObject*) {
  Integer V = 0;
  if (!Loading && FTitle && FTitle->CustomPosition() && UpDownEditValue(ECustTop, UDTop, V) && V != FTitle->Top())
    FTitle->SetTop(V);
}

// As on the panel page, each string repeats the name of its member and must be kept in step with
// it.
void TFormPlotTitle::Publish(TPublisher<TFormPlotTitle>& P) {
  P.Field("Panel1", &TFormPlotTitle::Panel1);
  P.Field("CBTitles", &TFormPlotTitle::CBTitles);
  P.Field("PageControlTitle", &TFormPlotTitle::PageControlTitle);
  P.Field("TabSheet1", &TFormPlotTitle::TabSheet1);
  P.Field("Label1", &TFormPlotTitle::Label1);
  P.Field("MText", &TFormPlotTitle::MText);
  P.Field("Label2", &TFormPlotTitle::Label2);
  P.Field("CBAlign", &TFormPlotTitle::CBAlign);
  P.Field("CBVisible", &TFormPlotTitle::CBVisible);
  P.Field("CBAdjust", &TFormPlotTitle::CBAdjust);
  P.Field("TabSheet2", &TFormPlotTitle::TabSheet2);
  P.Field("CBCustPos", &TFormPlotTitle::CBCustPos);
  P.Field("Label3", &TFormPlotTitle::Label3);
  P.Field("ECustLeft", &TFormPlotTitle::ECustLeft);
  P.Field("UDLeft", &TFormPlotTitle::UDLeft);
  P.Field("Label4", &TFormPlotTitle::Label4);
  P.Field("ECustTop", &TFormPlotTitle::ECustTop);
  P.Field("UDTop", &TFormPlotTitle::UDTop);
  P.Method("FormCreate", &TFormPlotTitle::FormCreate);
  P.Method("FormShow", &TFormPlotTitle::FormShow);
  P.Method("CBTitlesChange", &TFormPlotTitle::CBTitlesChange);
  P.Method("MTextChange", &TFormPlotTitle::MTextChange);
  P.Method("CBAlignChange", &TFormPlotTitle::CBAlignChange);
  P.Method("CBVisibleClick", &TFormPlotTitle::CBVisibleClick);
  P.Method("CBAdjustClick", &TFormPlotTitle::CBAdjustClick);
  P.Method("CBCustPosClick", &TFormPlotTitle::CBCustPosClick);
  P.Method("ECustLeftChange", &TFormPlotTitle::ECustLeftChange);
  P.Method("ECustTopChange", &TFormPlotTitle::ECustTopChange);
}

// --- TFormPlotWall --------------------------------------------------------------------------

TFormPlotWall* TFormPlotWall::CreateForWall(TComponent* Owner, TChartWall* Wall) {
  auto* Form = CreateForm<TFormPlotWall>(Owner);
  Form->FWall = Wall;
  return Form;
}

// Looked up from the current wall at each call, so no separate chart pointer can go stale when
// FWall changes. Null if there is no wall or its chart is not a TCustomChart; callers must test
// for that.
TCustomChart* TFormPlotWall::Chart() const { return FWall ? dynamic_cast<TCustomChart*>(FWall->Chart()) : nullptr; }

void TFormPlotWall::FormCreate(TObject*) {
  SetAlign(alClient);
  // The tabs are rebuilt from scratch so that their order is fixed here. FormShow and
  // TabSubWallsChange rely on it: 0 left, 1 right, 2 bottom, 3 back.
  TabSubWalls->Tabs()->Clear();
  for (const char* Name : {"Left", "Right", "Bottom", "Back"}) TabSubWalls->Tabs()->Add(Name);
}

void TFormPlotWall::FormShow(TObject*) {
  if (!FWall) return;
  TCustomChart* C = Chart();
  // The back wall's tab serves as the fallback, also when the wall has no TCustomChart to compare
  // against.
  Integer Tab = 3;
  if (C && FWall == C->LeftWall()) Tab = 0;
  else if (C && FWall == C->RightWall()) Tab = 1;
  else if (C && FWall == C->BottomWall()) Tab = 2;
  TabSubWalls->SetTabIndex(Tab);
  RefreshWall();
  TranslateControl(this);
}

void TFormPlotWall::TabSubWallsChange(TObject*) {
  TCustomChart* C = Chart();
  if (!C) return;
  // Same order as the tabs added in FormCreate, so the tab index picks the wall directly: tab 1
  // gives the right wall.
  TChartWall* Walls[] = {C->LeftWall(), C->RightWall(), C->BottomWall(), C->BackWall()};
  const Integer I = TabSubWalls->TabIndex();
  if (I >= 0 && I <= 3) FWall = Walls[I];
  RefreshWall();
}

void TFormPlotWall::RefreshWall() {
  if (!FWall) return;
  // Covers the whole refill, so the handlers that test FFilling do not write one wall's values
  // back while they are being shown.
  FFilling = true;
  TScopeGuard Filled([this] { FFilling = false; });
  if (TCustomChart* C = Chart()) CBView3dWalls->SetChecked(C->View3DWalls());
  ShowUpDownValue(UDWallSize, SEWallSize, FWall->Size());
  CBTransp->SetChecked(FWall->Transparent());
  CBDark3D->SetChecked(FWall->Dark3D());
  // The dark side goes with a wall that has thickness: at size 0 the box is disabled, at size 5 it
  // is enabled. SEWallSizeChange applies the same rule.
  CBDark3D->SetEnabled(FWall->Size() > 0);
  CBVisible->SetChecked(FWall->Visible());
  CBAutoHide->SetChecked(FWall->AutoHide());
  ShowUpDownValue(UDTransp, Edit1, FWall->Transparency());
  FSettingAllSizes = true;
  TScopeGuard AllSizes([this] { FSettingAllSizes = false; });
  // The common size box starts with the size of the wall on show, even if the other walls differ.
  // Showing it must not resize them, hence the flag that EAllSizeChange tests.
  ShowUpDownValue(UDAllSize, EAllSize, FWall->Size());
  // The pen, gradient and colour buttons are linked again on each refill; otherwise they would
  // still act on the wall of the previous tab.
  BWallPen->LinkPen(FWall->Pen());
  BGradient->LinkGradient(FWall->Gradient());
  TCustomChart* C = Chart();
  // Auto-hide is not offered for the bottom wall. Without a chart to compare against, the box
  // stays visible.
  CBAutoHide->SetVisible(!C || FWall != C->BottomWall());
  BWallColor->LinkProperty(FWall, "Color");
  BWallColor->Repaint();
}

void TFormPlotWall::CBView3dWallsClick(TObject*) {
  // This setting belongs to the chart and not to one wall, so it has the same value on all four
  // tabs.
  if (!FFilling && Chart()) Chart()->SetView3DWalls(CBView3dWalls->Checked());
}

void TFormPlotWall::BWallBrushClick(TObject*) {
  if (FWall) EditChartBrush(this, FWall->Brush());
}

void TFormPlotWall::SEWallSizeChange(TObject*) {
  Integer V = 0;
  if (FFilling || !FWall || !Showing() || !UpDownEditValue(SEWallSize, UDWallSize, V)) return;
  FWall->SetSize(V);
  // Tests the size the wall now reports, not the typed number, so the box follows what was
  // actually stored.
  CBDark3D->SetEnabled(FWall->Size() > 0);
}

void TFormPlotWall::EAllSizeChange(TObject*) {
  Integer V = 0;
  if (FFilling || FSettingAllSizes || !Chart() || !Showing() || !UpDownEditValue(EAllSize, UDAllSize, V)) return;
  Chart()->Walls()->SetWallsSize(V);
  // The wall on show is among those just resized, so its own size box and the dark-side box have
  // to be refilled.
  RefreshWall();
}

void TFormPlotWall::CBTranspClick(TObject*) {
  if (!FFilling && FWall) FWall->SetTransparent(CBTransp->Checked());
}

void TFormPlotWall::CBDark3DClick(TObject*) {
  if (!FFilling && FWall) FWall->SetDark3D(CBDark3D->Checked());
}

void TFormPlotWall::CBVisibleClick(TObject*) {
  if (!FFilling && FWall) FWall->SetVisible(CBVisible->Checked());
}

void TFormPlotWall::CBAutoHideClick(TObject*) {
  if (!FFilling && FWall) FWall->SetAutoHide(CBAutoHide->Checked());
}

void TFormPlotWall::Edit1Change(TObject*) {
  Integer V = 0;
  if (!FFilling && FWall && Showing() && UpDownEditValue(Edit1, UDTransp, V)) FWall->SetTransparency(V);
}

void TFormPlotWall::BGradientClick(TObject*) {
  // Runs after the gradient editor closed with OK: a wall showing a
  // gradient cannot stay see-through.
  if (!FWall || !FWall->Gradient()->Visible()) return;
  FWall->SetTransparent(false);
  // Keeps the box in step with the wall. FFilling is not set here, but a click event would only
  // write the same false once more.
  CBTransp->SetChecked(false);
}

// The name table of the wall page. Handlers as well as controls are listed, so a new event handler
// needs its line here too.
void TFormPlotWall::Publish(TPublisher<TFormPlotWall>& P) {
  P.Field("Panel1", &TFormPlotWall::Panel1);
  P.Field("CBView3dWalls", &TFormPlotWall::CBView3dWalls);
  P.Field("Label1", &TFormPlotWall::Label1);
  P.Field("EAllSize", &TFormPlotWall::EAllSize);
  P.Field("UDAllSize", &TFormPlotWall::UDAllSize);
  P.Field("TabSubWalls", &TFormPlotWall::TabSubWalls);
  P.Field("BWallColor", &TFormPlotWall::BWallColor);
  P.Field("BWallPen", &TFormPlotWall::BWallPen);
  P.Field("BWallBrush", &TFormPlotWall::BWallBrush);
  P.Field("Label2", &TFormPlotWall::Label2);
  P.Field("SEWallSize", &TFormPlotWall::SEWallSize);
  P.Field("UDWallSize", &TFormPlotWall::UDWallSize);
  P.Field("CBTransp", &TFormPlotWall::CBTransp);
  P.Field("CBDark3D", &TFormPlotWall::CBDark3D);
  P.Field("BGradient", &TFormPlotWall::BGradient);
  P.Field("CBVisible", &TFormPlotWall::CBVisible);
  P.Field("Label3", &TFormPlotWall::Label3);
  P.Field("Edit1", &TFormPlotWall::Edit1);
  P.Field("UDTransp", &TFormPlotWall::UDTransp);
  P.Field("CBAutoHide", &TFormPlotWall::CBAutoHide);
  P.Method("FormCreate", &TFormPlotWall::FormCreate);
  P.Method("FormShow", &TFormPlotWall::FormShow);
  P.Method("TabSubWallsChange", &TFormPlotWall::TabSubWallsChange);
  P.Method("CBView3dWallsClick", &TFormPlotWall::CBView3dWallsClick);
  P.Method("BWallBrushClick", &TFormPlotWall::BWallBrushClick);
  P.Method("SEWallSizeChange", &TFormPlotWall::SEWallSizeChange);
  P.Method("EAllSizeChange", &TFormPlotWall::EAllSizeChange);
  P.Method("CBTranspClick", &TFormPlotWall::CBTranspClick);
  P.Method("CBDark3DClick", &TFormPlotWall::CBDark3DClick);
  P.Method("CBVisibleClick", &TFormPlotWall::CBVisibleClick);
  P.Method("CBAutoHideClick", &TFormPlotWall::CBAutoHideClick);
  P.Method("Edit1Change", &TFormPlotWall::Edit1Change);
  P.Method("BGradientClick", &TFormPlotWall::BGradientClick);
}
