// Series marks, their callouts, custom items and remembered positions.
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"

#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {
// Measures, places and paints the labels of a chart series, and keeps their geometry so that a
// later hit test or redraw can find it. DrawMarks sizes a box per point and passes it through
// PaintPointMark to DrawMark, which lets RecordPosition save it or replace it with a custom one
// before the callout, box, symbol and text are painted. Positions and custom items sit in sparse
// lists indexed by point, where an empty slot falls back to "no position" or to the shared look of
// the marks. Stored geometry is unprojected; MarkScreenOrigin turns it into screen coordinates at
// the moment of use.
constexpr TColor MarksDefaultColor = static_cast<TColor>(0xFF000018);
}

// --- TSeriesMarkPosition, TSeriesMarksPositions ----------------------------------------------------

void TSeriesMarkPosition::CopyPosition(const TSeriesMarkPosition* Other) {
  // A null source leaves the geometry as it was, so StorePosition with null still marks the entry
  // as custom but keeps its old points and sizes.
  if (!Other) return;
  ArrowStart = Other->ArrowStart;
  ArrowEnd = Other->ArrowEnd;
  BoxOrigin = Other->BoxOrigin;
  BoxWidth = Other->BoxWidth;
  BoxHeight = Other->BoxHeight;
}

// Gives null both for an index out of range and for a slot that was never filled, so callers need
// a single test for "no position".
TSeriesMarkPosition* TSeriesMarksPositions::PositionAt(Integer Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

// Growing the list fills the gap with empty slots: index 5 on an empty list gives six slots, of
// which only the last holds an entry. Entries live on the heap, so pointers handed out earlier
// survive the resize.
TSeriesMarkPosition* TSeriesMarksPositions::EnsurePosition(Integer Index) {
  if (Index < 0) throw ERangeError("mark position index " + IntToStr(Index) + " is negative");
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
  auto& Slot = FItems[static_cast<size_t>(Index)];
  if (!Slot) Slot = std::make_unique<TSeriesMarkPosition>();
  return Slot.get();
}

// The custom flag is set here because CopyPosition leaves flags alone. From then on RecordPosition
// reads this entry instead of overwriting it.
void TSeriesMarksPositions::StorePosition(Integer Index, const TSeriesMarkPosition* P) {
  TSeriesMarkPosition* E = EnsurePosition(Index);
  E->HasCustomPosition = true;
  E->CopyPosition(P);
}

// Later slots move down by one, which keeps slot numbers in step with point indexes once the same
// point is removed from the series. An index past the end is ignored, as the list may be shorter
// than the series.
void TSeriesMarksPositions::Delete(Integer Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

void TSeriesMarksPositions::DeleteRange(Integer Start, Integer Quantity) {
  if (Start < 0 || Start >= Count() || Quantity <= 0) return;
  // The sum is made in 64 bits so that a huge Quantity cannot overflow. With 10 slots, Start 3 and
  // Quantity 2147483647, End becomes 10 and slots 3 to 9 go.
  const Integer End = static_cast<Integer>(std::min<Int64>(Int64(Start) + Quantity, Count()));
  FItems.erase(FItems.begin() + Start, FItems.begin() + End);
}

// Swaps the owning pointers, not the geometry, so an entry keeps its address and its custom flag
// moves with it.
void TSeriesMarksPositions::Exchange(Integer A, Integer B) {
  if (A < 0 || B < 0 || A >= Count() || B >= Count()) return;
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

// Looks at the flags rather than at Count, because RecordPosition also fills slots with ordinary,
// automatic positions.
bool TSeriesMarksPositions::HasCustom() const {
  for (const auto& P : FItems)
    if (P && P->HasCustomPosition) return true;
  return false;
}

// --- TMarksItem, TMarksItems --------------------------------------------------------------------

TMarksItem::TMarksItem(TCustomPlotPanel* Panel) : TPlotCustomShape(Panel) { SetColor(MarksDefaultColor); }

TMarksItem::~TMarksItem() = default;

// The change handler is attached at creation, so edits made directly on the returned list reach
// TextChanged and repaint the chart. TextIfAny reads without creating.
TStrings* TMarksItem::Text() {
  if (!FText) {
    FText = std::make_unique<TStringList>();
    FText->SetOnChange(TNotifyEvent(this, &TMarksItem::TextChanged));
  }
  return FText.get();
}

// The null branch has to repaint by itself, since the list goes away together with its change
// handler. In the other branch the repaint comes through TextChanged.
void TMarksItem::SetText(TStrings* Value) {
  if (!Value) {
    FText.reset();
    RepaintParent();
    return;
  }
  Text()->Assign(Value);
}

void TMarksItem::TextChanged(TObject* Sender) {
  (void)Sender;
  RepaintParent();
}

// The defaults given here have to agree with what a new item starts with, as in the constructor's
// colour; a mismatch would make a stored chart load differently.
void TMarksItem::Publish(TPublisher<TMarksItem>& P) {
  P.Property("Bevel", &TMarksItem::Bevel, &TMarksItem::SetBevel).Default(bvNone);
  P.Property("BevelWidth", &TMarksItem::BevelWidth, &TMarksItem::SetBevelWidth).Default(2);
  P.Property("Color", &TMarksItem::Color, &TMarksItem::SetColor).Default(static_cast<Integer>(MarksDefaultColor));
  P.Property("Font", &TMarksItem::Font, &TMarksItem::SetFont);
  P.Property("Gradient", &TMarksItem::Gradient, &TMarksItem::SetGradient).Stored(&TMarksItem::IsGradientStored);
  P.Property("Shadow", &TMarksItem::Shadow, &TMarksItem::SetShadow);
  P.Property("ShapeStyle", &TMarksItem::ShapeStyle, &TMarksItem::SetShapeStyle).Default(fosRectangle);
  P.Property("Text", &TMarksItem::Text, &TMarksItem::SetText).Stored(&TMarksItem::IsTextStored);
  P.Property("Transparency", &TMarksItem::Transparency, &TMarksItem::SetTransparency).Default(0);
  P.Property("Transparent", &TMarksItem::Transparent, &TMarksItem::SetTransparent)
      .Stored(&TMarksItem::IsTransparentStored);
}

// Fills gaps with empty slots as it grows the list, and ItemOrMarks answers for those with the
// marks themselves. Reading an index through this method therefore gives that point a look of its
// own; use ItemIfAny just to ask.
TMarksItem* TMarksItems::ItemAt(Integer Index) {
  if (Index < 0) throw ERangeError("mark item index " + IntToStr(Index) + " is negative");
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
  auto& Slot = FItems[static_cast<size_t>(Index)];
  if (!Slot) {
    Slot = std::make_unique<TMarksItem>(FMarks ? FMarks->ParentPanel() : nullptr);
    Slot->SetColor(MarksDefaultColor);
    // A new item would otherwise start with the general shape's shadow instead of the one the
    // marks use.
    if (FMarks && Slot->Shadow()) FMarks->ApplyShadowDefaults(Slot->Shadow());
  }
  return Slot.get();
}

TMarksItem* TMarksItems::ItemIfAny(Integer Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

// Erasing closes the gap, so the items of later points move down one index, as the positions do in
// TSeriesMarksPositions::Delete.
void TMarksItems::Delete(Integer Index) {
  if (Index >= 0 && Index < Count()) FItems.erase(FItems.begin() + Index);
}

// Destroys the items, so pointers from ItemAt are dead afterwards. KeepItems is not touched.
void TMarksItems::Clear() {
  FItems.clear();
  if (FMarks) FMarks->RepaintParent();
}

// --- gradient, symbol, callouts ----------------------------------------------------------------

TSeriesMarksGradient::TSeriesMarksGradient(TNotifyEvent ChangeHandler) : TPlotGradient(nullptr) {
  SetDirection(gdRightLeft);
  SetEndColor(clWhite);
  SetStartColor(static_cast<TColor>(0xC0C0C0));
  // The handler goes in last, so setting the initial direction and colours does not notify an
  // owner that may still be under construction.
  SetOnChange(std::move(ChangeHandler));
}

// Direction and both colours are published again because their defaults differ from those of a
// plain gradient; they repeat the constructor's values and must change with them.
void TSeriesMarksGradient::Publish(TPublisher<TSeriesMarksGradient>& P) {
  P.Property("Direction", &TSeriesMarksGradient::Direction, &TSeriesMarksGradient::SetDirection).Default(gdRightLeft);
  P.Property("EndColor", &TSeriesMarksGradient::EndColor, &TSeriesMarksGradient::SetEndColor)
      .Default(static_cast<Integer>(clWhite));
  P.Property("StartColor", &TSeriesMarksGradient::StartColor, &TSeriesMarksGradient::SetStartColor)
      .Default(0xC0C0C0);
}

TSeriesMarksSymbol::TSeriesMarksSymbol(TCustomPlotPanel* Panel) : TPlotCustomShape(Panel) {
  // With transparency off, IsShown depends on Visible alone until someone changes the
  // transparency. The symbol starts hidden.
  SetVisible(false);
  SetTransparent(false);
  // Size and default size are set together, so an untouched shadow still equals its own default.
  if (TPlotShadow* S = Shadow()) {
    S->SetBothSizes(1);
    S->SetDefaultSize(1);
  }
}

void TSeriesMarksSymbol::Publish(TPublisher<TSeriesMarksSymbol>& P) {
  P.Property("Shadow", &TSeriesMarksSymbol::Shadow, &TSeriesMarksSymbol::SetShadow);
  P.Property("Visible", &TSeriesMarksSymbol::Visible, &TSeriesMarksSymbol::SetVisible).Default(false);
}

// Fields are written directly instead of through the setters, which would call Repaint during
// construction. The values must match the defaults in Publish, such as the head size of 8.
TCallout::TCallout(TChartSeries* Series) : TSeriesPointer(Series) {
  FArrow = std::make_unique<TWhitePen>(TNotifyEvent(this, &TPlotCustomShapeBrushPen::RepaintParentChange));
  FInflateMargins = true;
  KeepGradientEnd = true;
  FStyle = psRectangle;
  FVisible = true;
  FDraw3D = false;
  FArrowHeadSize = 8;
  FBrush->SetColor(clBlack);
}

TCallout::~TCallout() = default;

void TCallout::SetArrowHead(TArrowHeadStyle Value) {
  if (FArrowHead == Value) return;
  FArrowHead = Value;
  Repaint();
}

void TCallout::SetArrowHeadSize(Integer Value) {
  if (FArrowHeadSize == Value) return;
  FArrowHeadSize = Value;
  Repaint();
}

void TCallout::SetDistance(Integer Value) {
  if (FDistance == Value) return;
  FDistance = Value;
  Repaint();
}

// A source that is not a callout still passes on the settings the base class understands. The
// arrow pen is copied by Assign, so each callout keeps its own pen and change handler.
void TCallout::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TCallout*>(Source)) {
    FDistance = Other->FDistance;
    FArrow->Assign(Other->Arrow());
    FArrowHead = Other->FArrowHead;
    FArrowHeadSize = Other->FArrowHeadSize;
  }
  TSeriesPointer::TakeSettingsFrom(Source);
}

// Draws the line first and the pointer second, so the pointer covers the line's end at Start.
// Start and End are unprojected chart coordinates, both at the same Depth. Colour has no effect:
// the fill comes from PointerColor.
void TCallout::DrawArrowAndPointer(TColor Colour, TPoint Start, Integer Depth, TPoint End) {
  TCustomAxisPanel* C = Chart();
  if (!C) return;
  TPlotCanvas3D* Canvas = C->Canvas3D();
  const bool Is3D = C->View3D();
  if (FArrow->Visible()) {
    Canvas->Brush()->SetStyle(bsClear);
    PrepareCanvas(Canvas, PointerColor());
    Canvas->ApplyPen(FArrow.get());
    // The two head styles draw their own shaft, in 2D and 3D alike. Just the plain line needs
    // separate calls for the two views.
    if (FArrowHead == ahLine || FArrowHead == ahSolid) {
      Canvas->ArrowHalfShaft(FArrowHead == ahSolid, End, Start, FArrowHeadSize, FArrowHeadSize, Depth);
    } else if (Is3D) {
      Canvas->Line3D(Start.X, Start.Y, End.X, End.Y, Depth);
    } else {
      Canvas->SegmentLine(Start.X, Start.Y, End.X, End.Y);
    }
  }
  // An arrow head takes the place of the pointer, so the pointer shape appears only with ahNone.
  // It does not depend on the arrow pen being visible.
  if (FArrowHead == ahNone && Visible()) {
    PrepareCanvas(Canvas, PointerColor());
    // The shape call takes plain X and Y without a depth, so in 3D the point has to be projected
    // beforehand.
    TPoint P = Is3D ? Canvas->ProjectToPoint(Start.X, Start.Y, Depth) : Start;
    DrawStyledShape(Canvas, false, P.X, P.Y, FHorizSize, FVertSize, Canvas->Brush()->Color(), FStyle);
  }
  (void)Colour;
}

void TCallout::Publish(TPublisher<TCallout>& P) {
  P.Property("Arrow", &TCallout::Arrow, &TCallout::SetArrow);
  P.Property("ArrowHead", &TCallout::ArrowHead, &TCallout::SetArrowHead).Default(ahNone);
  P.Property("ArrowHeadSize", &TCallout::ArrowHeadSize, &TCallout::SetArrowHeadSize).Default(8);
  P.Property("Distance", &TCallout::Distance, &TCallout::SetDistance).Default(0);
  P.Property("Draw3D", &TCallout::Draw3D, &TCallout::SetDraw3D).Default(false);
  P.Property("InflateMargins", &TCallout::InflateMargins, &TCallout::SetInflateMargins).Default(true);
  P.Property("Style", &TCallout::Style, &TCallout::SetStyle).Default(psRectangle);
  P.Property("Visible", &TCallout::Visible, &TCallout::SetVisible).Default(true);
}

// Unlike a plain callout, the pointer starts hidden, which is why Publish below declares Visible
// again with false as its default. The arrow line has its own visibility, and DrawMark checks
// both.
TMarksCallout::TMarksCallout(TChartSeries* Series) : TCallout(Series) {
  FVisible = false;
  FArrow->SetColor(clWhite);
}

void TMarksCallout::SetLength(Integer Value) {
  if (FLength == Value) return;
  FLength = Value;
  Repaint();
}

// DefaultLength is not copied, so IsLengthStored measures the copied length against this object's
// own default.
void TMarksCallout::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TMarksCallout*>(Source)) FLength = Other->FLength;
  TCallout::TakeSettingsFrom(Source);
}

void TMarksCallout::Publish(TPublisher<TMarksCallout>& P) {
  // Length uses a stored test instead of a fixed default because DefaultLength can differ between
  // series types.
  P.Property("Length", &TMarksCallout::Length, &TMarksCallout::SetLength).Stored(&TMarksCallout::IsLengthStored);
  P.Property("Visible", &TMarksCallout::Visible, &TMarksCallout::SetVisible).Default(false);
}

// --- TSeriesMarks ----------------------------------------------------------------------------------

TSeriesMarks::TSeriesMarks(TChartSeries* Series) : TPlotCustomShape(nullptr), FSeries(Series) {
  FPositions = std::make_unique<TSeriesMarksPositions>();
  FItems = std::make_unique<TMarksItems>(this);
  SetColor(MarksDefaultColor);
  FVisible = false;
  // The base shape made its shadow before this class could give its defaults.
  if (TPlotShadow* S = Shadow()) ApplyShadowDefaults(S);
}

// Frees the parts in a set order, which differs from the reverse order of declaration. The item
// list is destroyed without its Clear method, so no repaint is requested from there.
TSeriesMarks::~TSeriesMarks() {
  FSymbol.reset();
  FCallout.reset();
  FPositions.reset();
  FItems.reset();
}

// Sets each value together with its default, so a shadow nobody has changed counts as default. It
// serves the constructor, the InitShadow override and new items, which keeps all three alike.
void TSeriesMarks::ApplyShadowDefaults(TPlotShadow* Shadow) {
  if (!Shadow) return;
  Shadow->SetColor(static_cast<TColor>(0x808080));
  Shadow->SetDefaultColor(static_cast<TColor>(0x808080));
  Shadow->SetBothSizes(1);
  Shadow->SetDefaultSize(1);
}

void TSeriesMarks::SetAngle(Integer Value) {
  if (FAngle == Value) return;
  FAngle = Value;
  Changed();
}

void TSeriesMarks::SetClip(bool Value) {
  if (FClip == Value) return;
  FClip = Value;
  Changed();
}

void TSeriesMarks::SetDrawEvery(Integer Value) {
  // The check comes before any change, so a refused value leaves the old interval in place.
  // DrawMarks and IndexOfMarkAt use the interval as a divisor without a test of their own.
  if (Value < 1) throw ERangeError("marks DrawEvery must be at least 1, got " + IntToStr(Value));
  if (FDrawEvery == Value) return;
  FDrawEvery = Value;
  Changed();
}

void TSeriesMarks::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  Changed();
}

void TSeriesMarks::SetStyle(TSeriesMarksStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

// The callout may be made long after the marks were bound, so it is given the current panel here.
// Arrow and ArrowLength go through this method too, so even reading them creates a callout;
// CalloutIfAny does not.
TMarksCallout* TSeriesMarks::Callout() {
  if (!FCallout) {
    FCallout = std::make_unique<TMarksCallout>(FSeries);
    FCallout->BindToPanel(FParentPanel);
  }
  return FCallout.get();
}

void TSeriesMarks::SetCallout(TMarksCallout* Value) {
  if (!Value) FCallout.reset();
  else Callout()->Assign(Value);
}

TSeriesMarksSymbol* TSeriesMarks::Symbol() {
  if (!FSymbol) FSymbol = std::make_unique<TSeriesMarksSymbol>(FParentPanel);
  return FSymbol.get();
}

void TSeriesMarks::SetSymbol(TSeriesMarksSymbol* Value) {
  if (!Value) FSymbol.reset();
  else Symbol()->Assign(Value);
}

// Drawing code takes its font, frame, colour and visibility from the returned shape. The result is
// never null, and no item is created by asking.
TPlotCustomShape* TSeriesMarks::ItemOrMarks(Integer Index) {
  if (TMarksItem* Item = FItems->ItemIfAny(Index)) return Item;
  return this;
}

// Passes the new panel to the callout and symbol only if they exist already; their getters hand
// over the panel when they create them later.
void TSeriesMarks::BindToPanel(TCustomPlotPanel* Panel) {
  TPlotCustomShape::BindToPanel(Panel);
  if (FCallout) FCallout->BindToPanel(Panel);
  if (FSymbol) FSymbol->BindToPanel(Panel);
}

void TSeriesMarks::ClearPositions() {
  FPositions->Clear();
  // ReadItems sets KeepItems when it loads items, so a cleared set of positions does not wipe
  // looks that came from a stored chart.
  if (!FItems->KeepItems && FItems->Count() > 0) FItems->Clear();
}

void TSeriesMarks::ApplyCalloutOffset(TSeriesMarkPosition* P) {
  if (!FCallout) return;
  const Integer Shift = FCallout->Length() + FCallout->Distance();
  P->BoxOrigin.Y -= Shift;
  P->ArrowEnd.Y -= Shift;
  P->ArrowStart.Y -= FCallout->Distance();
}

// When the canvas cannot place text in 3D, only the arrow end is projected and the box keeps its
// pixel offset from it. An arrow end of (100,50) projected to (110,45) takes a box origin of
// (80,20) to (90,15). In other cases the origin comes back unchanged.
TPoint TSeriesMarks::MarkScreenOrigin(TPoint ArrowEnd, TPoint BoxOrigin) {
  auto* Chart = dynamic_cast<TCustomAxisPanel*>(FParentPanel);
  if (Chart && Chart->View3D() && !Chart->Canvas3D()->Handles3DText()) {
    TPoint A = Chart->Canvas3D()->ProjectToPoint(ArrowEnd.X, ArrowEnd.Y, ZPosition);
    return {A.X - (ArrowEnd.X - BoxOrigin.X), A.Y - (ArrowEnd.Y - BoxOrigin.Y)};
  }
  return BoxOrigin;
}

Integer TSeriesMarks::IndexOfMarkAt(Integer X, Integer Y) {
  // Runs backwards because DrawMarks paints in rising order: where marks overlap, the one painted
  // last lies on top and should be hit first.
  for (Integer I = FPositions->Count() - 1; I >= 0; --I) {
    // Uses the same rule as DrawMarks, so positions left at skipped indexes from an earlier
    // interval are not hit.
    if (I % FDrawEvery != 0) continue;
    TSeriesMarkPosition* P = FPositions->PositionAt(I);
    if (!P) continue;
    TPoint O = MarkScreenOrigin(P->ArrowEnd, P->BoxOrigin);
    if (X >= O.X && X <= O.X + P->BoxWidth && Y >= O.Y && Y <= O.Y + P->BoxHeight) return I;
  }
  return -1;
}

Integer TSeriesMarks::MarkTextWidth(Integer Index) {
  auto* Chart = dynamic_cast<TCustomAxisPanel*>(FParentPanel);
  if (!Chart || !FSeries) return 0;
  // Required as an output argument of the text measurement; the line count is not needed here.
  Integer Lines = 0;
  return Chart->MultiLineTextWidth(FSeries->BuildMarkText(Index), Lines);
}

// Measures text alone, without the padding, symbol and frame that DrawMarks adds. It covers all
// points of the series, not just the visible range, so its cost grows with the point count.
Integer TSeriesMarks::MaxMarkWidth() {
  Integer W = 0;
  if (!FSeries) return 0;
  for (Integer I = 0; I < FSeries->PointCount(); ++I)
    if (ItemOrMarks(I)->Visible()) W = std::max(W, MarkTextWidth(I));
  return W;
}

// Works in both directions. An automatic entry takes over P, so the list shows the latest drawing;
// a custom entry overwrites P, so the caller then draws at the remembered place. P is therefore
// changed in the second case.
void TSeriesMarks::RecordPosition(Integer Index, TSeriesMarkPosition* P) {
  TSeriesMarkPosition* E = FPositions->EnsurePosition(Index);
  if (!E->HasCustomPosition) {
    E->CopyPosition(P);
  } else {
    // The arrow start is saved before the copy, because CopyPosition would replace it with the
    // remembered one. With ArrowStartFixed the line keeps starting where the caller put it, even
    // though the box is custom.
    const TPoint OwnStart = P->ArrowStart;
    P->CopyPosition(E);
    if (P->ArrowStartFixed) P->ArrowStart = OwnStart;
  }
}

TRect TSeriesMarks::PositionBox(Integer Index, const TSeriesMarkPosition* P) {
  TRect R = P->Bounds();
  TPlotCustomShape* M = ItemOrMarks(Index);
  if (M->Frame()->Visible()) {
    R.Right += M->Frame()->Width();
    R.Bottom += M->Frame()->Width();
  }
  if (TPlotShadow* S = M->Shadow()) {
    // A shadow with a negative offset falls to the left or top, so it extends the box on that
    // side. Offsets of 4 and -3 add 4 on the right and 3 at the top.
    if (S->HorizSize() > 0) R.Right += S->HorizSize();
    else R.Left += S->HorizSize();
    if (S->VertSize() > 0) R.Bottom += S->VertSize();
    else R.Top += S->VertSize();
  }
  const TPoint O = MarkScreenOrigin(P->ArrowEnd, P->BoxOrigin);
  // The box was built from unprojected coordinates, so the whole rectangle is moved by the
  // difference between the screen origin and the stored origin.
  const Integer DX = O.X - P->BoxOrigin.X, DY = O.Y - P->BoxOrigin.Y;
  return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

// Compares mark Index with the earlier positions from First on and moves P vertically. The arrow
// end moves along with the box, while the arrow start stays at the point. P must not be null.
void TSeriesMarks::AvoidMarkOverlap(Integer First, Integer Index, TSeriesMarkPosition* P) {
  const TRect R0 = PositionBox(Index, P);
  for (Integer J = std::max(First, 0); J < Index; ++J) {
    TSeriesMarkPosition* E = FPositions->PositionAt(J);
    if (!E) continue;
    const TRect RJ = PositionBox(J, E);
    // The comparisons are strict, so boxes that merely share an edge do not count as overlapping.
    const bool Intersect = R0.Left < RJ.Right && RJ.Left < R0.Right && R0.Top < RJ.Bottom && RJ.Top < R0.Bottom;
    if (!Intersect) continue;
    // The sign picks the direction. A box from 10 to 30 over one from 25 to 45 gives 5 and moves
    // up 5; a box from 30 to 50 against one from 20 to 40 gives -10 and moves down 10.
    const Integer Shift = R0.Top < RJ.Top ? R0.Bottom - RJ.Top : R0.Top - RJ.Bottom;
    P->BoxOrigin.Y -= Shift;
    P->ArrowEnd.Y -= Shift;
  }
}

// K is the zero-based line number and CX, CY the centre of R. The parent panel must be an axis
// panel: DrawMarkText has checked that before it calls here.
void TSeriesMarks::DrawMarkLine(const TRect& R, Integer CX, Integer CY, const std::string& Line, Integer K) {
  auto* Chart = dynamic_cast<TCustomAxisPanel*>(FParentPanel);
  TPlotCanvas3D* Canvas = Chart->Canvas3D();
  const Integer H = Canvas->FontHeight();
  // Full turns drop out, so 360 is drawn by the unrotated branch.
  const Integer A = FAngle % 360;
  Integer X, Y;
  if (A != 0) {
    const Double B = Double(K) * H + CY - R.Bottom;
    const Double Rad = A * 3.14159265358979323846 / 180.0;
    X = static_cast<Integer>(Round(std::sin(Rad) * B)) + CX + (A == 90 ? 1 : 0);
    Y = CY + static_cast<Integer>(Round(std::cos(Rad) * B));
  } else {
    X = CX;
    Y = K * H + R.Top + (Frame()->Visible() ? Frame()->Width() : 0);
  }
  if (Canvas->Handles3DText()) {
    if (A != 0) Canvas->RotatedTextAt3D(X, Y, ZPosition, Line, A);
    else Canvas->TextAt3D(X, Y, ZPosition, Line);
  } else {
    if (A != 0) Canvas->RotatedTextAt(X, Y, Line, A);
    else Canvas->TextAt(X, Y, Line);
  }
}

// Font, alignment and background mode must be set on the canvas beforehand, as DrawMark does. HTML
// text is handed over whole, without splitting or rotation.
void TSeriesMarks::DrawMarkText(const TRect& R, const std::string& Text) {
  auto* Chart = dynamic_cast<TCustomAxisPanel*>(FParentPanel);
  if (!Chart) return;
  const Integer CX = (R.Left + R.Right) / 2, CY = (R.Top + R.Bottom) / 2;
  if (TextFormat() == ttfHtml) {
    Chart->Canvas3D()->TextOutOrHtml(CX, R.Top, true, Text);
    return;
  }
  // Every line is drawn whole: a long mark text is not cut after a separator.
  Integer K = 0;
  size_t Start = 0;
  // Leaves the loop only after drawing the piece behind the last separator, so two separators give
  // three lines. Empty lines still raise K and keep their height.
  while (true) {
    const size_t Sep = Text.find(LineSeparator, Start);
    std::string Line = Text.substr(Start, Sep == std::string::npos ? std::string::npos : Sep - Start);
    // One line feed is trimmed at either end, so a text that pairs it with the separator does not
    // draw it as a character.
    if (!Line.empty() && Line.back() == '\n') Line.pop_back();
    if (!Line.empty() && Line.front() == '\n') Line.erase(0, 1);
    DrawMarkLine(R, CX, CY, Line, K++);
    if (Sep == std::string::npos) break;
    Start = Sep + 1;
  }
}

// Reads the source's fields instead of its getters, so copying does not create a callout or symbol
// there; a part the source lacks is dropped here. Positions, KeepItems and the owning series are
// not copied.
void TSeriesMarks::TakeSettingsFrom(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TSeriesMarks*>(Source)) {
    FAngle = Other->FAngle;
    if (Other->FCallout) Callout()->Assign(Other->FCallout.get());
    else FCallout.reset();
    FClip = Other->FClip;
    FDrawEvery = Other->FDrawEvery;
    FStyle = Other->FStyle;
    FMultiLine = Other->FMultiLine;
    if (Other->FSymbol) Symbol()->Assign(Other->FSymbol.get());
    else FSymbol.reset();
    FItems->Clear();
    for (Integer I = 0; I < Other->FItems->Count(); ++I)
      if (TMarksItem* Item = Other->FItems->ItemIfAny(I)) {
        // Items are created at the source's index and only where it has one, so empty slots stay
        // empty.
        TMarksItem* Mine = FItems->ItemAt(I);
        Mine->Assign(Item);
        // The text is kept in the item's own list and is copied separately, but only if the source
        // has one; TextIfAny avoids creating it.
        if (Item->TextIfAny()) Mine->SetText(Item->TextIfAny());
      }
  }
  TPlotCustomShape::TakeSettingsFrom(Source);
}

// Writes the count as four bytes, lowest first, then one property list per slot. A count of 300
// gives 2C 01 00 00. An empty slot still writes its list markers, which keeps later items at their
// index.
void TSeriesMarks::WriteItems(TStream* Stream) {
  const Integer Count = FItems->Count();
  const uint8_t Bytes[4] = {uint8_t(Count), uint8_t(Count >> 8), uint8_t(Count >> 16), uint8_t(Count >> 24)};
  Stream->WriteBuffer(Bytes, 4);
  TWriter Writer(Stream, 1024);
  for (Integer I = 0; I < Count; ++I) {
    Writer.WriteListBegin();
    if (TMarksItem* Item = FItems->ItemIfAny(I)) Writer.WriteProperties(Item);
    Writer.WriteListEnd();
  }
}

// Mirrors WriteItems. The count is taken straight from the stream before the buffered reader
// starts, and is checked against the remaining bytes before any item is created: 10 items need at
// least 20 bytes.
void TSeriesMarks::ReadItems(TStream* Stream) {
  uint8_t Bytes[4];
  Stream->ReadBuffer(Bytes, 4);
  const Integer Count = Integer(uint32_t(Bytes[0]) | uint32_t(Bytes[1]) << 8 | uint32_t(Bytes[2]) << 16 |
                                uint32_t(Bytes[3]) << 24);
  // Must be set before the early return, so that loading an empty list also resets the flag.
  FItems->KeepItems = Count > 0;
  if (Count <= 0) return;
  // Each item needs at least its two list markers: a count beyond that is a damaged stream.
  if (Int64(Count) > (Stream->Size() - Stream->Position()) / 2)
    throw EReadError("marks items: " + IntToStr(Count) + " items announced, stream too short");
  TReader Reader(Stream, 1024);
  for (Integer I = 0; I < Count; ++I) {
    TMarksItem* Item = FItems->ItemAt(I);
    Reader.ReadListBegin();
    while (!Reader.EndOfList()) Reader.ReadProperty(Item);
    Reader.ReadListEnd();
  }
}

// Items have no published property of their own, so they travel as a binary block, which is
// written only when the list has slots.
void TSeriesMarks::DefineProperties(TFiler* Filer) {
  TPlotCustomShape::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Items", [this](TStream* S) { ReadItems(S); }, [this](TStream* S) { WriteItems(S); }, FItems->Count() > 0);
}

void TSeriesMarks::Publish(TPublisher<TSeriesMarks>& P) {
  P.Property("Angle", &TSeriesMarks::Angle, &TSeriesMarks::SetAngle).Default(0);
  P.Property("Arrow", &TSeriesMarks::Arrow, &TSeriesMarks::SetArrow);
  // The length belongs to the callout and is stored there. Reading this name still works, but
  // writing it too would store the value twice.
  P.Property("ArrowLength", &TSeriesMarks::ArrowLength, &TSeriesMarks::SetArrowLength).Stored(false);
  P.Property("BackColor", &TSeriesMarks::BackColor, &TSeriesMarks::SetBackColor)
      .Default(static_cast<Integer>(MarksDefaultColor));
  P.Property("Bevel", &TSeriesMarks::Bevel, &TSeriesMarks::SetBevel).Default(bvNone);
  P.Property("BevelWidth", &TSeriesMarks::BevelWidth, &TSeriesMarks::SetBevelWidth).Default(2);
  P.Property("Brush", &TSeriesMarks::Brush, &TSeriesMarks::SetBrush);
  P.Property("Callout", &TSeriesMarks::Callout, &TSeriesMarks::SetCallout);
  P.Property("Clip", &TSeriesMarks::Clip, &TSeriesMarks::SetClip).Default(false);
  P.Property("Color", &TSeriesMarks::Color, &TSeriesMarks::SetColor).Default(static_cast<Integer>(MarksDefaultColor));
  P.Property("DrawEvery", &TSeriesMarks::DrawEvery, &TSeriesMarks::SetDrawEvery).Default(1);
  P.Property("Font", &TSeriesMarks::Font, &TSeriesMarks::SetFont);
  P.Property("Frame", &TSeriesMarks::Frame, &TSeriesMarks::SetFrame);
  P.Property("Gradient", &TSeriesMarks::Gradient, &TSeriesMarks::SetGradient).Stored(&TSeriesMarks::IsGradientStored);
  P.Property("MultiLine", &TSeriesMarks::MultiLine, &TSeriesMarks::SetMultiLine).Default(false);
  P.Property("Shadow", &TSeriesMarks::Shadow, &TSeriesMarks::SetShadow);
  P.Property("ShapeStyle", &TSeriesMarks::ShapeStyle, &TSeriesMarks::SetShapeStyle).Default(fosRectangle);
  P.Property("Style", &TSeriesMarks::Style, &TSeriesMarks::SetStyle).Default(smsLabel);
  P.Property("Symbol", &TSeriesMarks::Symbol, &TSeriesMarks::SetSymbol);
  P.Property("Transparency", &TSeriesMarks::Transparency, &TSeriesMarks::SetTransparency).Default(0);
  P.Property("Transparent", &TSeriesMarks::Transparent, &TSeriesMarks::SetTransparent)
      .Stored(&TSeriesMarks::IsTransparentStored);
  P.Property("Visible", &TSeriesMarks::Visible, &TSeriesMarks::SetVisible).Default(false);
}

// --- the series' mark loop ----------------------------------------------------------------------

void TChartSeries::DrawMarks() {
  if (!FParentChart || VisibleFirst < 0) return;
  TPlotCanvas3D* Canvas = FParentChart->Canvas3D();
  // A single position serves all points, so each pass has to set every point and size in it again;
  // DrawMark may have changed them.
  TSeriesMarkPosition P;
  // The visible range may reach past the last point, so it is cut to the point count.
  const Integer Last = std::min(VisibleLast, PointCount() - 1);
  for (Integer I = VisibleFirst; I <= Last; ++I) {
    if (I % FMarks->DrawEvery() != 0) continue;
    const std::string Text = BuildMarkText(I);
    if (Text.empty()) continue;
    TPlotCustomShape* M = FMarks->ItemOrMarks(I);
    if (!M->Visible()) continue;
    // The font must be applied before anything is measured, since the widths and heights below
    // depend on it. Applying it per mark also undoes the zoomed size of the previous one: size 8
    // at zoom 150 is measured as 12.
    Canvas->ApplyFont(M->Font());
    TView3DOptions* V = FParentChart->View3DOptions();
    if (FParentChart->View3D() && !Canvas->Handles3DText() && V->ZoomText() && V->Zoom() != 100)
      Canvas->Font()->SetSize(std::max<Integer>(1, static_cast<Integer>(Round(Canvas->Font()->Size() * V->Zoom() / 100.0))));
    Integer W, H;
    if (FMarks->TextFormat() == ttfHtml) {
      // The box fits the text as drawn, not its tags.
      const TSize Extent = HtmlTextExtent(Canvas, Text);
      W = Extent.cx;
      H = Extent.cy;
    } else {
      Integer Lines = 0;
      W = FParentChart->MultiLineTextWidth(Text, Lines);
      H = Lines * Canvas->FontHeight();
    }
    // The width of one letter serves as side padding. With text 40 wide and 14 high, a "W" of 10
    // and a frame of 1, the box becomes 52 by 16.
    W += Canvas->TextWidthOf("W");
    if (FMarks->SymbolShown()) W += Canvas->FontHeight() - 4;
    Canvas->ApplyPen(M->Frame());
    if (M->Frame()->Visible()) {
      W += 2 * M->Frame()->Width();
      H += 2 * M->Frame()->Width();
    } else {
      W += 1;
      H += 1;
    }
    P.BoxWidth = W;
    P.BoxHeight = H;
    P.ArrowEnd = {ScreenXOfPoint(I), ScreenYOfPoint(I)};
    P.ArrowStart = P.ArrowEnd;
    // Centres the box on the point and lets it sit just above. For a 52 by 16 box at (200,100) the
    // origin is (174,85), or (174,92) with CenterOnPoint.
    P.BoxOrigin.X = P.ArrowEnd.X - W / 2;
    P.BoxOrigin.Y = FMarks->CenterOnPoint ? P.ArrowEnd.Y - H / 2 : P.ArrowEnd.Y - H + 1;
    if (FMarks->SymbolShown()) {
      const Integer FH = Canvas->FontHeight();
      FMarks->Symbol()->ShapeBounds = {P.BoxOrigin.X + 2, P.BoxOrigin.Y + 2, P.BoxOrigin.X + 2 + FH,
                                       P.BoxOrigin.Y + 2 + FH};
    }
    PaintPointMark(I, Text, &P);
  }
}

// Hands the position on as DrawMarks made it, with no callout offset and no overlap check.
void TChartSeries::PaintPointMark(Integer Index, const std::string& Text, TSeriesMarkPosition* Position) {
  DrawMark(Index, ColorOfPoint(Index), Position, Text);
}

void TChartSeries::DrawMark(Integer Index, TColor Colour, TSeriesMarkPosition* P, const std::string& Text) {
  if (!FParentChart) return;
  // Comes first because a custom entry replaces the geometry in P, and everything below draws from
  // P.
  FMarks->RecordPosition(Index, P);
  TPlotCustomShape* M = FMarks->ItemOrMarks(Index);
  TPlotCanvas3D* Canvas = FParentChart->Canvas3D();
  // CalloutIfAny keeps drawing from creating a callout. The line is painted before the box, so the
  // box covers it where they meet.
  if (TMarksCallout* C = FMarks->CalloutIfAny())
    if (C->Visible() || C->Arrow()->Visible()) C->DrawArrowAndPointer(Colour, P->ArrowStart, FMarks->ZPosition, P->ArrowEnd);
  if (M->Transparent()) {
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->ApplyBackMode(TRANSPARENT);
  } else {
    Canvas->ApplyBrushColor(M->Brush(), M->Color(), Canvas->QueryBackColor());
  }
  Canvas->ApplyPen(M->Frame());
  // Must follow RecordPosition: the list holds unprojected origins and IndexOfMarkAt projects them
  // itself, so saving the screen origin would shift the mark twice.
  P->BoxOrigin = FMarks->MarkScreenOrigin(P->ArrowEnd, P->BoxOrigin);
  TRect R = P->Bounds();
  const Integer Angle = FMarks->Angle() % 360;
  M->DrawShape(R, Angle, FMarks->ZPosition + 1);
  if (FMarks->SymbolShown()) {
    TSeriesMarksSymbol* S = FMarks->Symbol();
    S->SetColor(ColorOfPoint(Index));
    S->SetTransparent(false);
    const Integer H = Canvas->FontHeight();
    // Computed anew from the final origin, since a custom position or the projection may have
    // moved the box after DrawMarks set the bounds. A font height of 14 gives a square of 9.
    S->ShapeBounds = {P->BoxOrigin.X + 4, P->BoxOrigin.Y + 3, P->BoxOrigin.X + H - 1, P->BoxOrigin.Y + H - 2};
    S->DrawShape(S->ShapeBounds, Angle, FMarks->ZPosition + 1);
  }
  // The box is already filled, so the text is drawn without a background that would cover the fill
  // or gradient.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->ApplyBackMode(TRANSPARENT);
  Canvas->ApplyFont(M->Font());
  const bool LeftAligned = FMarks->CenterOnPoint && Angle != 0;
  Canvas->ApplyTextAlign(LeftAligned ? TA_LEFT : TA_CENTER);
  // R shrinks only after the shape is drawn, so just the text moves. DrawMarkText centres in what
  // is left: a symbol 9 wide takes 15 in total and shifts the centre about 7 pixels to the right.
  R.Left += 2;
  if (FMarks->SymbolShown()) R.Left += FMarks->Symbol()->ShapeWidth() + 4;
  FMarks->DrawMarkText(R, Text);
}
