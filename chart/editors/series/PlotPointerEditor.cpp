/*
 * Edits one TSeriesPointer in place: a changed control writes straight to the pointer, so there is
 * nothing to confirm or cancel. FormShow takes the object from the form's tag, either a pointer or
 * a TCustomSeries whose pointer is then used, and loads the controls from it. While it does so
 * FShowing is false, which makes most change handlers ignore the events caused by the loading. The
 * two functions at the end open the form as a modal dialog or insert it as a page of a series
 * editor; both need the tag object in place before the form is shown.
 */
#include "chart/editors/series/PlotPointerEditor.h"

#include "chart/editors/series/PlotEdiSeri.h"
#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/common/PlotPenBrush.h"
#include "chart/engine/texts/PlotTranslate.h"
#include "chart/series/Series.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Accepts whole numbers from 1 to 1000 with blanks around them. Text that is empty, not a number
// or out of range, as often happens halfway through typing, is ignored and the pointer keeps its
// last size.
bool SizeValue(TEdit* Edit, Integer& Value) {
  return TryStrToInt(Trim(Edit->Text()), Value) && Value >= 1 && Value <= 1000;
}

// Styles drawn with lines only: with an invisible border they would not show.
bool IsLineStyle(TSeriesPointerStyle Style) {
  return Style == psCross || Style == psDiagCross || Style == psStar || Style == psSmallDot;
}

}  // namespace

// Paints one row of a style list: background, the shape in the pointer's own colours, then the
// text. Index is taken as the ordinal of the style, so the list must have its entries in enum
// order. An index outside the enum, or a null pointer, gives the text alone.
void DrawPointerStyleEntry(TCanvas* Canvas, TSeriesPointer* Pointer, Integer Index, const TRect& Rect,
                           const std::string& Text) {
  const TColor Back = Canvas->Brush()->Color();
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->FillRect(Rect);
  if (Pointer && Index >= 0 && Index <= static_cast<Integer>(psRightTriangle)) {
    const auto Style = static_cast<TSeriesPointerStyle>(Index);
    TColor Colour = Pointer->Brush()->Color();
    // The default colour stands for the series colour, or black when the pointer belongs to no
    // series. It has to be resolved here because the shape needs a real colour.
    if (Colour == clDefault) Colour = Pointer->Series() ? Pointer->Series()->SeriesColor() : clBlack;
    TPlotCanvas3D C3;
    C3.BindCanvas(Canvas);
    Pointer->PrepareCanvas(&C3, Colour);
    if (IsLineStyle(Style) && !Pointer->Pen()->Visible()) {
      // The pen changed here belongs to the local drawing canvas, so the sample becomes visible
      // while the pointer's own hidden pen stays as it is.
      C3.Pen()->SetStyle(psSolid);
      C3.Pen()->SetWidth(1);
      C3.Pen()->SetColor(Colour);
    }
    Pointer->DrawStyledShape(&C3, false, Rect.Left + 6, Rect.Top + 8, 4, 4, Colour, Style);
  }
  Canvas->Brush()->SetStyle(bsClear);
  // PrepareCanvas may have changed the brush, so the colour saved at the start is put back for the
  // caller.
  Canvas->Brush()->SetColor(Back);
  Canvas->TextOut(Rect.Left + 14, Rect.Top + 2, Text);
  Canvas->Brush()->SetStyle(bsSolid);
}

void TSeriesPointerEditor::FormCreate(TObject*) { SetAlign(alClient); }

void TSeriesPointerEditor::FormShow(TObject*) {
  TObject* Tag = TagObject(this);
  if (!Tag) return;
  // Setting a check box or an edit text can fire its change handler. With FShowing false, those
  // handlers do not write half-loaded values back to the pointer.
  FShowing = false;
  if (auto* P = dynamic_cast<TSeriesPointer*>(Tag)) {
    FPointer = P;
    // A bare pointer has no series to colour by point, so the box is hidden. With a series as the
    // tag it is shown and loaded.
    CBColorEach->SetEnabled(false);
    CBColorEach->SetVisible(false);
  } else if (auto* S = dynamic_cast<TCustomSeries*>(Tag)) {
    FPointer = S->Pointer();
    CBColorEach->SetVisible(true);
    CBColorEach->SetChecked(S->ColorEachPoint());
  } else {
    return;
  }
  // This writes back the value the pointer already has; the call is made for its other effect,
  // which is enabling or disabling the dependent controls.
  SetPointerVisible(FPointer->Visible());
  CBDrawPoint->SetChecked(FPointer->Visible());
  CB3dPoint->SetChecked(FPointer->Draw3D());
  Enable3D();
  UDPointHorizSize->SetPosition(static_cast<SmallInt>(FPointer->HorizSize()));
  SEPointHorizSize->SetText(IntToStr(FPointer->HorizSize()));
  UDPointVertSize->SetPosition(static_cast<SmallInt>(FPointer->VertSize()));
  SEPointVertSize->SetText(IntToStr(FPointer->VertSize()));
  // The style's ordinal is the combo index here, and CBStyleChange casts it back, so the items
  // must stay in the order of the enum.
  CBStyle->SetItemIndex(static_cast<Integer>(FPointer->Style()));
  CBInflate->SetChecked(FPointer->InflateMargins());
  CBPoDark->SetChecked(FPointer->Dark3D());
  RefreshDefaultColor();
  // The button gets the pointer's pen itself, so BPoinPenColClick has no value to copy and merely
  // refreshes the display.
  BPoinPenCol->LinkPen(FPointer->Pen());
  ShowControls(FPointer->SizeEditable,
               {Label1, Label2, SEPointHorizSize, UDPointHorizSize, SEPointVertSize, UDPointVertSize});
  FShowing = true;
}

// The 3-D box is usable when the series sits in a chart with a 3-D view and the style is a
// rectangle or one of the two listed triangles. A circle also needs a canvas that handles full
// rotation. A pointer without a series or a chart gets the box disabled.
void TSeriesPointerEditor::Enable3D() {
  if (!FPointer) return;
  TChartSeries* S = FPointer->Series();
  TCustomAxisPanel* Chart = S ? S->ParentChart() : nullptr;
  bool Can = false;
  if (Chart && Chart->View3D()) {
    switch (FPointer->Style()) {
      case psRectangle:
      case psTriangle:
      case psDownTriangle: Can = true; break;
      case psCircle: Can = Chart->Canvas3D()->HandlesFullRotation(); break;
      default: break;
    }
  }
  CB3dPoint->SetEnabled(Can);
  // Darkening the sides has an effect just for 3-D points, so this box also depends on the 3-D box
  // being checked.
  CBPoDark->SetEnabled(Can && CB3dPoint->Checked());
}

// FPointer must be set. FormShow assigns it before calling, and CBDrawPointClick gets here only
// while FShowing is true, which FormShow sets at its very end.
void TSeriesPointerEditor::SetPointerVisible(bool Value) {
  FPointer->SetVisible(Value);
  if (Value) {
    Enable3D();
  } else {
    CB3dPoint->SetEnabled(false);
    CBPoDark->SetEnabled(false);
  }
  // CBDrawPoint is not in this list, so a hidden pointer can be switched on again.
  for (TControl* C : std::initializer_list<TControl*>{CBInflate, SEPointHorizSize, UDPointHorizSize, SEPointVertSize,
                                                       UDPointVertSize, BPointFillColor, CBStyle, BPoinPenCol,
                                                       CBDefBrushColor})
    C->SetEnabled(Value);
}

void TSeriesPointerEditor::RefreshDefaultColor() {
  // The old state is restored rather than set to true, because FormShow calls this while still
  // loading. Without the pause, picking a red brush would uncheck the box, and
  // CBDefBrushColorClick would then turn a default pen black.
  const bool Filling = FShowing;
  FShowing = false;
  CBDefBrushColor->SetChecked(FPointer->Brush()->Color() == clDefault && FPointer->Pen()->Color() == clDefault);
  FShowing = Filling;
}

void TSeriesPointerEditor::CBDrawPointClick(TObject*) {
  if (FShowing) SetPointerVisible(CBDrawPoint->Checked());
}

void TSeriesPointerEditor::CB3dPointClick(TObject*) {
  if (!FShowing) return;
  FPointer->SetDraw3D(CB3dPoint->Checked());
  CBPoDark->SetEnabled(CB3dPoint->Checked());
}

void TSeriesPointerEditor::CBInflateClick(TObject*) {
  if (FShowing) FPointer->SetInflateMargins(CBInflate->Checked());
}

void TSeriesPointerEditor::CBPoDarkClick(TObject*) {
  if (FShowing) FPointer->SetDark3D(CBPoDark->Checked());
}

void TSeriesPointerEditor::SEPointHorizSizeChange(TObject*) {
  Integer V = 0;
  if (FShowing && SizeValue(SEPointHorizSize, V)) FPointer->SetHorizSize(V);
}

void TSeriesPointerEditor::SEPointVertSizeChange(TObject*) {
  Integer V = 0;
  if (FShowing && SizeValue(SEPointVertSize, V)) FPointer->SetVertSize(V);
}

void TSeriesPointerEditor::CBStyleChange(TObject*) {
  // An index of -1 means no style is chosen, and casting it would give a value outside the enum.
  if (!FShowing || CBStyle->ItemIndex() < 0) return;
  FPointer->SetStyle(static_cast<TSeriesPointerStyle>(CBStyle->ItemIndex()));
  // The style decides whether 3-D is possible: going from a rectangle to a cross disables both 3-D
  // boxes.
  Enable3D();
}

void TSeriesPointerEditor::CBStyleDrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
  DrawPointerStyleEntry(CBStyle->Canvas(), FPointer, Index, Rect,
                        Index >= 0 && Index < CBStyle->Items()->Count() ? CBStyle->Items()->Strings(Index) : "");
}

void TSeriesPointerEditor::BPointFillColorClick(TObject*) {
  if (!FPointer) return;
  EditChartBrush(this, FPointer->Brush());
  // The brush dialog may have replaced the default colour, so the box is brought in line. The
  // combo is repainted because its sample shapes use this brush.
  RefreshDefaultColor();
  CBStyle->Invalidate();
}

void TSeriesPointerEditor::CBDefBrushColorClick(TObject*) {
  if (!FShowing) return;
  if (CBDefBrushColor->Checked()) {
    FPointer->Brush()->SetColor(clDefault);
    FPointer->Pen()->SetColor(clDefault);
  } else if (FPointer->Pen()->Color() == clDefault) {
    FPointer->Pen()->SetColor(clBlack);
  }
  BPoinPenCol->Invalidate();
  CBStyle->Invalidate();
}

void TSeriesPointerEditor::BPoinPenColClick(TObject*) {
  if (!FPointer) return;
  RefreshDefaultColor();
  CBStyle->Invalidate();
}

void TSeriesPointerEditor::CBColorEachClick(TObject*) {
  if (!FShowing) return;
  // Colouring by point is a setting of the series and not of the pointer, so the series is fetched
  // from the tag again. If the tag holds a bare pointer, the cast gives null and nothing happens.
  if (auto* S = dynamic_cast<TCustomSeries*>(TagObject(this))) S->SetColorEachPoint(CBColorEach->Checked());
}

void TSeriesPointerEditor::BGradientClick(TObject*) {
  if (FPointer) EditGradient(this, FPointer->Gradient(), !FPointer->KeepGradientEnd);
}

void TSeriesPointerEditor::Button1Click(TObject*) { Close(); }

// Controls and handlers are registered under string names, by which a stored form finds them.
// Renaming a member in the class does not change its string here.
void TSeriesPointerEditor::Publish(TPublisher<TSeriesPointerEditor>& P) {
  P.Field("GPPoint", &TSeriesPointerEditor::GPPoint);
  P.Field("Label1", &TSeriesPointerEditor::Label1);
  P.Field("Label2", &TSeriesPointerEditor::Label2);
  P.Field("Label3", &TSeriesPointerEditor::Label3);
  P.Field("CBDrawPoint", &TSeriesPointerEditor::CBDrawPoint);
  P.Field("CB3dPoint", &TSeriesPointerEditor::CB3dPoint);
  P.Field("CBInflate", &TSeriesPointerEditor::CBInflate);
  P.Field("CBPoDark", &TSeriesPointerEditor::CBPoDark);
  P.Field("SEPointHorizSize", &TSeriesPointerEditor::SEPointHorizSize);
  P.Field("UDPointHorizSize", &TSeriesPointerEditor::UDPointHorizSize);
  P.Field("SEPointVertSize", &TSeriesPointerEditor::SEPointVertSize);
  P.Field("UDPointVertSize", &TSeriesPointerEditor::UDPointVertSize);
  P.Field("CBStyle", &TSeriesPointerEditor::CBStyle);
  P.Field("GroupBox2", &TSeriesPointerEditor::GroupBox2);
  P.Field("BPointFillColor", &TSeriesPointerEditor::BPointFillColor);
  P.Field("CBDefBrushColor", &TSeriesPointerEditor::CBDefBrushColor);
  P.Field("BPoinPenCol", &TSeriesPointerEditor::BPoinPenCol);
  P.Field("CBColorEach", &TSeriesPointerEditor::CBColorEach);
  P.Field("BGradient", &TSeriesPointerEditor::BGradient);
  P.Field("PanelBottom", &TSeriesPointerEditor::PanelBottom);
  P.Field("Button1", &TSeriesPointerEditor::Button1);
  P.Method("FormCreate", &TSeriesPointerEditor::FormCreate);
  P.Method("FormShow", &TSeriesPointerEditor::FormShow);
  P.Method("CBDrawPointClick", &TSeriesPointerEditor::CBDrawPointClick);
  P.Method("CB3dPointClick", &TSeriesPointerEditor::CB3dPointClick);
  P.Method("CBInflateClick", &TSeriesPointerEditor::CBInflateClick);
  P.Method("CBPoDarkClick", &TSeriesPointerEditor::CBPoDarkClick);
  P.Method("SEPointHorizSizeChange", &TSeriesPointerEditor::SEPointHorizSizeChange);
  P.Method("SEPointVertSizeChange", &TSeriesPointerEditor::SEPointVertSizeChange);
  P.Method("CBStyleChange", &TSeriesPointerEditor::CBStyleChange);
  P.Method("CBStyleDrawItem", &TSeriesPointerEditor::CBStyleDrawItem);
  P.Method("BPointFillColorClick", &TSeriesPointerEditor::BPointFillColorClick);
  P.Method("CBDefBrushColorClick", &TSeriesPointerEditor::CBDefBrushColorClick);
  P.Method("BPoinPenColClick", &TSeriesPointerEditor::BPoinPenColClick);
  P.Method("CBColorEachClick", &TSeriesPointerEditor::CBColorEachClick);
  P.Method("BGradientClick", &TSeriesPointerEditor::BGradientClick);
  P.Method("Button1Click", &TSeriesPointerEditor::Button1Click);
}

void EditSeriesPointer(TComponent* Owner, TSeriesPointer* Pointer) {
  std::unique_ptr<TSeriesPointerEditor> Editor(CreateEditorDialog<TSeriesPointerEditor>(Owner));
  Editor->SetCaption("Pointer");
  // The tag must be set before ShowModal, because FormShow reads it and returns without loading
  // anything when it is missing.
  SetTagObject(Editor.get(), Pointer);
  Editor->CBInflate->SetVisible(false);
  Editor->CBColorEach->SetVisible(false);
  Editor->PanelBottom->SetVisible(true);
  // Translation comes after the caption is set, so the caption is included.
  TranslateControl(Editor.get());
  // Returns once the dialog is closed, and the form is then destroyed by its unique_ptr. The edits
  // remain, as they were made on the caller's pointer directly.
  Editor->ShowModal();
}

// The downcast relies on the inserted page being of the class passed in the same call, so the two
// must be changed together.
TSeriesPointerEditor* CreatePointerPage(TWinControl* Parent, TObject* Object, const std::string& Caption) {
  return static_cast<TSeriesPointerEditor*>(
      InsertSeriesEditorPage(TSeriesPointerEditor::StaticClass(), Parent, Object, Caption, 1));
}
