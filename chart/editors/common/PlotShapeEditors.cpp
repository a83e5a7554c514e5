/*
 * Backs the editors that restyle a shadow, a font or a whole shape while the live object changes
 * at once. A setter stores the object's pointer and copies its state into the controls, with a
 * flag raised that the number handlers test; afterwards a valid number typed goes straight to the
 * object and any other text is ignored. The shape editor hosts the gradient, font and shadow
 * editors as pages and hands them the shape's own parts, so those pages must exist before a shape
 * is set. Free functions build the forms as modal dialogs, embedded pages or tabs moved to another
 * page control. The edited objects are held by plain pointer and must outlive their use here.
 */
#include "chart/editors/common/PlotShapeEditors.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <memory>

namespace {

// The whole number in Edit when it lies within Min..Max (the up-down's range).
bool EditValue(TEdit* Edit, Integer Min, Integer Max, Integer& Value) {
  // Half-typed text such as "" or "-" fails to parse, and 1500 against -1000..1000 fails the range
  // test; both give false, so the object keeps its last good value while the user types. Value may
  // already hold the rejected number then, so callers read it only after true.
  return TryStrToInt(Trim(Edit->Text()), Value) && Value >= Min && Value <= Max;
}

}  // namespace

// --- TPlotShadowEditor ----------------------------------------------------------------------

void TPlotShadowEditor::FormCreate(TObject*) { Loading = true; }

// Fills the controls again, since the shadow may have changed after SetShadow was first called.
// Loading is still true from FormCreate during the refill and the translation, and is lowered
// last; from then on the edits write to the shadow.
void TPlotShadowEditor::FormShow(TObject*) {
  if (FShadow) SetShadow(FShadow);
  TranslateControl(this);
  Loading = false;
}

void TPlotShadowEditor::SetShadow(TPlotShadow* Value) {
  FShadow = Value;
  if (!FShadow) return;
  // The earlier state is restored rather than simply cleared: a call made between FormCreate and
  // FormShow must leave Loading true, while a later call on a visible editor must leave it false.
  // The guard does this on an exception too.
  const bool WasLoading = Loading;
  Loading = true;
  TScopeGuard Filled([&] { Loading = WasLoading; });
  UDShadowSize->SetPosition(static_cast<SmallInt>(FShadow->HorizSize()));
  // The text is written after the up-down's position, so the edit ends up showing the shadow's
  // full value and not the one narrowed to SmallInt.
  Edit1->SetText(IntToStr(FShadow->HorizSize()));
  UDShaVert->SetPosition(static_cast<SmallInt>(FShadow->VertSize()));
  EVertSize->SetText(IntToStr(FShadow->VertSize()));
  UDShadowTransp->SetPosition(static_cast<SmallInt>(FShadow->Transparency()));
  EShadowTransp->SetText(IntToStr(FShadow->Transparency()));
  CBSmooth->SetChecked(FShadow->Smooth());
  // The colour button is bound to the shadow's property by name, so this editor needs no colour
  // handler of its own; renaming the property means changing this string.
  BShadowColor->LinkProperty(FShadow, "Color");
}

// Runs on each change of the text, including those SetShadow makes itself; the Loading test keeps
// such a refill from being written back. Negative sizes are accepted, down to -1000.
void TPlotShadowEditor::Edit1Change(TObject*) {
  Integer V = 0;
  if (!Loading && FShadow && EditValue(Edit1, -1000, 1000, V)) FShadow->SetHorizSize(V);
}

void TPlotShadowEditor::EVertSizeChange(TObject*) {
  Integer V = 0;
  if (!Loading && FShadow && EditValue(EVertSize, -1000, 1000, V)) FShadow->SetVertSize(V);
}

void TPlotShadowEditor::EShadowTranspChange(TObject*) {
  Integer V = 0;
  // Transparency is limited to 0..100, so 100 is stored and 101 leaves the previous value in
  // place.
  if (!Loading && FShadow && EditValue(EShadowTransp, 0, 100, V)) FShadow->SetTransparency(V);
}

void TPlotShadowEditor::CBSmoothClick(TObject*) {
  if (FShadow) FShadow->SetSmooth(CBSmooth->Checked());
}

void TPlotShadowEditor::BOKClick(TObject*) { Close(); }

void TPlotShadowEditor::Publish(TPublisher<TPlotShadowEditor>& P) {
  P.Field("Label1", &TPlotShadowEditor::Label1);
  P.Field("Edit1", &TPlotShadowEditor::Edit1);
  P.Field("UDShadowSize", &TPlotShadowEditor::UDShadowSize);
  P.Field("Label2", &TPlotShadowEditor::Label2);
  P.Field("EVertSize", &TPlotShadowEditor::EVertSize);
  P.Field("UDShaVert", &TPlotShadowEditor::UDShaVert);
  P.Field("Label3", &TPlotShadowEditor::Label3);
  P.Field("EShadowTransp", &TPlotShadowEditor::EShadowTransp);
  P.Field("UDShadowTransp", &TPlotShadowEditor::UDShadowTransp);
  P.Field("BShadowColor", &TPlotShadowEditor::BShadowColor);
  P.Field("BOK", &TPlotShadowEditor::BOK);
  P.Field("CBSmooth", &TPlotShadowEditor::CBSmooth);
  P.Method("FormCreate", &TPlotShadowEditor::FormCreate);
  P.Method("FormShow", &TPlotShadowEditor::FormShow);
  P.Method("Edit1Change", &TPlotShadowEditor::Edit1Change);
  P.Method("EVertSizeChange", &TPlotShadowEditor::EVertSizeChange);
  P.Method("EShadowTranspChange", &TPlotShadowEditor::EShadowTranspChange);
  P.Method("CBSmoothClick", &TPlotShadowEditor::CBSmoothClick);
  P.Method("BOKClick", &TPlotShadowEditor::BOKClick);
}

// The shadow is set before ShowModal, while FormShow later reads it again. The dialog has no
// cancel path that restores old values: what was edited stays in Shadow, and only the form is
// freed on return.
void EditShadow(TComponent* Owner, TPlotShadow* Shadow) {
  std::unique_ptr<TPlotShadowEditor> Editor(CreateEditorDialog<TPlotShadowEditor>(Owner));
  Editor->SetShadow(Shadow);
  Editor->BOK->SetVisible(true);
  Editor->ShowModal();
}

TPlotShadowEditor* CreateShadowPage(TTabSheet* Sheet) {
  // The sheet's owner also owns the form, so callers must not delete the returned pointer
  // themselves. It is returned so that they can call SetShadow on it.
  auto* Editor = CreateForm<TPlotShadowEditor>(Sheet->Owner());
  Editor->BOK->SetVisible(false);
  EmbedFormInSheet(Editor, Sheet);
  return Editor;
}

// --- TPlotFontEditor ------------------------------------------------------------------------

void TPlotFontEditor::FormShow(TObject*) {
  // With no font set yet the controls stay as they are; a page can be created first and given its
  // font later.
  if (FFont) SetFont(FFont);
  TranslateControl(this);
}

void TPlotFontEditor::SetFont(TPlotFont* Value) {
  FFont = Value;
  if (!FFont) return;
  // Unlike Loading in the shadow editor, this flag starts false and is cleared after each fill, so
  // edits count as soon as a font has been set, whether or not the form was shown.
  FFilling = true;
  TScopeGuard Filled([this] { FFilling = false; });
  SHText->Brush()->SetColor(FFont->Color());
  UDInter->SetPosition(static_cast<SmallInt>(FFont->InterCharSize()));
  Edit2->SetText(IntToStr(FFont->InterCharSize()));
  // The pen and gradient buttons get the font's own sub-objects, not values, so they must be
  // linked anew whenever another font is set.
  BOutline->LinkPen(FFont->OutLine());
  CBOutGrad->SetChecked(FFont->Gradient()->Outline());
  BGradient->LinkGradient(FFont->Gradient());
}

void TPlotFontEditor::Button3Click(TObject*) {
  if (!FFont) return;
  EditFontWithDialog(this, FFont);
  // The dialog can change the colour along with the rest of the font, so the sample shape is
  // repainted from the font afterwards.
  SHText->Brush()->SetColor(FFont->Color());
}

void TPlotFontEditor::SHTextMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  if (!FFont) return;
  // C carries the current colour into the dialog and the chosen one out. When the dialog returns
  // false, neither the font nor the sample is touched.
  TColor C = FFont->Color();
  if (!EditColorByDialog(this, C)) return;
  FFont->SetColor(C);
  SHText->Brush()->SetColor(C);
}

void TPlotFontEditor::Edit2Change(TObject*) {
  Integer V = 0;
  if (!FFilling && FFont && EditValue(Edit2, -100, 100, V)) FFont->SetInterCharSize(V);
}

void TPlotFontEditor::BShadowClick(TObject*) {
  // The shadow dialog is owned by this form's owner, not by this form, and edits the font's shadow
  // in place.
  if (FFont) EditShadow(Owner(), FFont->Shadow());
}

void TPlotFontEditor::CBOutGradClick(TObject*) {
  if (!FFilling && FFont) FFont->Gradient()->SetOutline(CBOutGrad->Checked());
}

void TPlotFontEditor::Publish(TPublisher<TPlotFontEditor>& P) {
  P.Field("SHText", &TPlotFontEditor::SHText);
  P.Field("Button3", &TPlotFontEditor::Button3);
  P.Field("Label1", &TPlotFontEditor::Label1);
  P.Field("Edit2", &TPlotFontEditor::Edit2);
  P.Field("UDInter", &TPlotFontEditor::UDInter);
  P.Field("BOutline", &TPlotFontEditor::BOutline);
  P.Field("BShadow", &TPlotFontEditor::BShadow);
  P.Field("CBOutGrad", &TPlotFontEditor::CBOutGrad);
  P.Field("BGradient", &TPlotFontEditor::BGradient);
  P.Method("FormShow", &TPlotFontEditor::FormShow);
  P.Method("Button3Click", &TPlotFontEditor::Button3Click);
  P.Method("SHTextMouseUp", &TPlotFontEditor::SHTextMouseUp);
  P.Method("Edit2Change", &TPlotFontEditor::Edit2Change);
  P.Method("BShadowClick", &TPlotFontEditor::BShadowClick);
  P.Method("CBOutGradClick", &TPlotFontEditor::CBOutGradClick);
}

TPlotFontEditor* CreateFontPage(TTabSheet* Sheet) {
  auto* Editor = CreateForm<TPlotFontEditor>(Sheet->Owner());
  EmbedFormInSheet(Editor, Sheet);
  return Editor;
}

void EditChartFont(TComponent* Owner, TPlotFont* Font) {
  std::unique_ptr<TPlotFontEditor> Editor(CreateForm<TPlotFontEditor>(Owner));
  Editor->SetBorderStyle(bsDialog);
  // The font is handed over before the form is shown, and FormShow then fills the controls from it
  // a second time, which does no harm because filling writes nothing back through the edit.
  Editor->SetFont(Font);
  Editor->ShowModal();
}

// --- TFormPlotShape -------------------------------------------------------------------------

TFormPlotShape::TFormPlotShape(TComponent* AOwner) : TForm(AOwner) { Loading = true; }

void TFormPlotShape::FormCreate(TObject*) {
  // Builds the three hosted pages. SetShape calls all of them without a null test, so this handler
  // has to run before the first shape is set.
  Loading = true;
  // The gradient page starts without a gradient; SetShape supplies it. A form created without an
  // owner owns the page itself, so the page has an owner in either case.
  FGradientPage = TPlotGradientEditor::CreateEmbedded(Owner() ? Owner() : this, nullptr);
  EmbedFormInSheet(FGradientPage, TabGradient);
  FFontPage = CreateFontPage(TabText);
  FShadowPage = CreateShadowPage(TabShadow);
}

void TFormPlotShape::FormShow(TObject*) {
  PC1->SetActivePage(TabFormat);
  if (FShape) SetShape(FShape);
  TranslateControl(this);
}

void TFormPlotShape::SetShape(TPlotCustomShape* Value) {
  FShape = Value;
  if (!FShape) return;
  Loading = true;
  // Handlers are live again once the fill ends, even if it ends by an exception. Loading is
  // cleared outright here, so the first SetShape also ends the loading state begun in the
  // constructor.
  TScopeGuard Filled([this] { Loading = false; });
  CBRound->SetChecked(FShape->ShapeStyle() == fosRoundRectangle);
  CBTransparent->SetChecked(FShape->Transparent());
  // The list index is the numeric value of the bevel, and CBBevelChange casts it back. The list
  // entries must therefore keep the order of TBevelCut.
  CBBevel->SetItemIndex(static_cast<Integer>(FShape->Bevel()));
  UDBevW->SetPosition(static_cast<SmallInt>(FShape->BevelWidth()));
  EBevWidth->SetText(IntToStr(FShape->BevelWidth()));
  UDShadowTransp->SetPosition(static_cast<SmallInt>(FShape->Transparency()));
  EShadowTransp->SetText(IntToStr(FShape->Transparency()));
  // The hosted pages receive parts of the shape itself, so their edits reach the shape without
  // passing through this form.
  FGradientPage->ShowGradient(FShape->Gradient());
  FFontPage->SetFont(FShape->Font());
  FShadowPage->SetShadow(FShape->Shadow());
  Button4->LinkPen(FShape->Frame());
  BBackColor->LinkProperty(FShape, "Color");
  EnableBevelSize();
}

// The width matters only when there is a bevel, so both its controls are greyed for bvNone or
// without a shape. Called after a fill and after each accepted bevel choice.
void TFormPlotShape::EnableBevelSize() {
  const bool On = FShape && FShape->Bevel() != bvNone;
  EBevWidth->SetEnabled(On);
  UDBevW->SetEnabled(On);
}

void TFormPlotShape::CBVisibleChecked(TObject* Sender) {
  if (auto* Box = dynamic_cast<TCheckBox*>(Sender); Box && FShape) FShape->SetVisible(Box->Checked());
}

void TFormPlotShape::CBRoundClick(TObject*) {
  // The box knows two styles: a shape with some other style shows as unchecked, and keeps that
  // style until the box is clicked.
  if (!Loading && FShape) FShape->SetShapeStyle(CBRound->Checked() ? fosRoundRectangle : fosRectangle);
}

void TFormPlotShape::Button6Click(TObject*) {
  if (FShape) EditChartBrush(this, FShape->Brush());
}

void TFormPlotShape::CBTransparentClick(TObject*) {
  if (!Loading && FShape) FShape->SetTransparent(CBTransparent->Checked());
}

void TFormPlotShape::CBBevelChange(TObject*) {
  // A negative index means that no entry is selected and must not be cast to a bevel.
  if (Loading || !FShape || CBBevel->ItemIndex() < 0) return;
  FShape->SetBevel(static_cast<TBevelCut>(CBBevel->ItemIndex()));
  EnableBevelSize();
}

void TFormPlotShape::EBevWidthChange(TObject*) {
  Integer V = 0;
  // The lowest width accepted is 1, so typing 0 changes nothing; a shape without a bevel is
  // expressed through bvNone instead.
  if (!Loading && FShape && EditValue(EBevWidth, 1, 100, V)) FShape->SetBevelWidth(V);
}

void TFormPlotShape::EShadowTranspChange(TObject*) {
  Integer V = 0;
  if (!Loading && FShape && EditValue(EShadowTransp, 0, 100, V)) FShape->SetTransparency(V);
}

// CBVisibleChecked is not listed, because it serves a check box that hosts add themselves.
void TFormPlotShape::Publish(TPublisher<TFormPlotShape>& P) {
  P.Field("PC1", &TFormPlotShape::PC1);
  P.Field("TabFormat", &TFormPlotShape::TabFormat);
  P.Field("BBackColor", &TFormPlotShape::BBackColor);
  P.Field("Button4", &TFormPlotShape::Button4);
  P.Field("Button6", &TFormPlotShape::Button6);
  P.Field("CBRound", &TFormPlotShape::CBRound);
  P.Field("CBTransparent", &TFormPlotShape::CBTransparent);
  P.Field("Label1", &TFormPlotShape::Label1);
  P.Field("CBBevel", &TFormPlotShape::CBBevel);
  P.Field("Label2", &TFormPlotShape::Label2);
  P.Field("EBevWidth", &TFormPlotShape::EBevWidth);
  P.Field("UDBevW", &TFormPlotShape::UDBevW);
  P.Field("Label3", &TFormPlotShape::Label3);
  P.Field("EShadowTransp", &TFormPlotShape::EShadowTransp);
  P.Field("UDShadowTransp", &TFormPlotShape::UDShadowTransp);
  P.Field("TabText", &TFormPlotShape::TabText);
  P.Field("TabGradient", &TFormPlotShape::TabGradient);
  P.Field("TabShadow", &TFormPlotShape::TabShadow);
  P.Method("FormCreate", &TFormPlotShape::FormCreate);
  P.Method("FormShow", &TFormPlotShape::FormShow);
  P.Method("CBRoundClick", &TFormPlotShape::CBRoundClick);
  P.Method("Button6Click", &TFormPlotShape::Button6Click);
  P.Method("CBTransparentClick", &TFormPlotShape::CBTransparentClick);
  P.Method("CBBevelChange", &TFormPlotShape::CBBevelChange);
  P.Method("EBevWidthChange", &TFormPlotShape::EBevWidthChange);
  P.Method("EShadowTranspChange", &TFormPlotShape::EShadowTranspChange);
}

TFormPlotShape* CreateShapeEditor(TComponent* Owner, TPlotCustomShape* Shape, TWinControl* Container) {
  auto* Editor = CreateForm<TFormPlotShape>(Owner);
  // Shape may be null; the editor then stays unfilled until SetShape is called with a real one.
  Editor->SetShape(Shape);
  // Inside a container the form loses its border and fills the client area. Without one it is
  // returned unshown, and the caller decides how to show it.
  if (Container) {
    Editor->SetBorderStyle(bsNone);
    Editor->SetParent(Container);
    TranslateControl(Editor);
    Editor->SetAlign(alClient);
    Editor->Show();
  }
  return Editor;
}

// The loop takes page 0 each time because moving a page removes it from PC1; stepping an index
// would skip every second page. The moved tabs still rely on the returned form's handlers and
// pointers, so it must live as long as they do.
TFormPlotShape* InsertShapePages(TPageControl* PageControl, TPlotCustomShape* Shape) {
  TFormPlotShape* Editor = CreateShapeEditor(PageControl->Owner(), Shape, nullptr);
  Editor->SetBorderStyle(bsNone);
  Editor->SetParent(PageControl);
  Editor->SetAlign(alClient);
  while (Editor->PC1->PageCount() > 0) Editor->PC1->Pages(0)->SetPageControl(PageControl);
  if (PageControl->PageCount() > 0) PageControl->SetActivePage(PageControl->Pages(0));
  TranslateControl(Editor);
  return Editor;
}
