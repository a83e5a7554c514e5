// The chart panel: layout, painting, output to bitmaps, metafiles and the
// printer, listeners, zoom and panning settings and the back image.
#include "chart/engine/procs/PlotProcs.h"
#include "chart/engine/procs/PlotProcsPrint.h"

#include "platform/classes/Filer.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/Printers.h"

#include <algorithm>
#include <cmath>
#include <limits>

// While Printing is set, ClippingAllowed answers with this switch and does not look at the next
// one, although a print also turns on the canvas's metafile flag through DrawOnDevice.
bool ClipWhenPrinting = true;
bool ClipWhenMetafiling = true;
// Read in Dispatch: the inherited handling of WM_ERASEBKGND runs only while this is true. It is
// one value shared by the whole program, not a setting of one panel.
bool EraseBackgroundSwitch = false;
// When false, a printed page leaves out the bevels and the plain background colour. The border pen
// and a visible gradient are printed either way.
bool PrintDecorations = false;

namespace {

// Narrows a 64-bit result and throws instead of wrapping around. This helps only if the arithmetic
// itself ran in Int64, so callers widen an operand before they add, subtract or multiply.
Integer Checked(Int64 V, const char* What) {
  if (V < std::numeric_limits<Integer>::min() || V > std::numeric_limits<Integer>::max())
    throw EIntOverflow(std::string("Integer overflow in ") + What);
  return static_cast<Integer>(V);
}

}  // namespace

// --- Listeners ----------------------------------------------------------------------

TPlotEventListener::~TPlotEventListener() {
  // Copy: Forget edits FLists.
  const auto Lists = FLists;
  for (TPlotEventListeners* L : Lists) L->Forget(this);
}

// The link between list and listener is recorded on both sides. Removing this list from its
// listeners keeps one that lives longer from calling Forget on a destroyed list.
TPlotEventListeners::~TPlotEventListeners() {
  for (TPlotEventListener* L : FItems) std::erase(L->FLists, this);
}

Integer TPlotEventListeners::IndexOf(TPlotEventListener* Listener) const {
  const auto It = std::find(FItems.begin(), FItems.end(), Listener);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

// Adding a listener twice leaves a single entry and returns its existing index, so an event
// reaches it once per broadcast. Neither side owns the other; both only hold plain pointers.
Integer TPlotEventListeners::AddListener(TPlotEventListener* Listener) {
  if (!Listener) throw EInvalidPointer("a listener cannot be null");
  const Integer I = IndexOf(Listener);
  if (I >= 0) return I;
  FItems.push_back(Listener);
  Listener->FLists.push_back(this);
  return Count() - 1;
}

// Returns the index the listener had, or -1 if it was not in the list. It is allowed during a
// broadcast: with the cursor on 2, removing entry 1 moves the cursor to 1, and the loop's
// increment then lands on 2, where the former entry 3 now stands.
Integer TPlotEventListeners::RemoveListener(TPlotEventListener* Listener) {
  const Integer I = IndexOf(Listener);
  if (I < 0) return -1;
  FItems.erase(FItems.begin() + I);
  std::erase(Listener->FLists, this);
  // Keep the broadcast on the listener after the one that left.
  if (FCursor >= I) --FCursor;
  return I;
}

void TPlotEventListeners::Forget(TPlotEventListener* Listener) { RemoveListener(Listener); }

TPlotEventListener* TPlotEventListeners::Items(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw ERangeError("listener " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  return FItems[static_cast<size_t>(Index)];
}

// The loop runs on the member FCursor and reads Count() again each round, because a listener may
// add or remove entries while it handles the event. Listeners appended meanwhile are reached too.
// Saving the old cursor lets a listener start another broadcast on the same list without losing
// the outer loop's place. Stop is asked after a delivery, so the first listener gets the event
// even if Stop is already true.
void TPlotEventListeners::Dispatch(TPlotEvent* Event, const std::function<bool()>& Stop) {
  const Integer Saved = FCursor;
  TScopeGuard Restore([&] { FCursor = Saved; });
  for (FCursor = 0; FCursor < Count(); ++FCursor) {
    FItems[static_cast<size_t>(FCursor)]->ReceiveEvent(Event);
    if (Stop && Stop()) break;
  }
}

// --- Bevels -------------------------------------------------------------------------------

void DrawBevelFrame(TPlotCanvas* Canvas, TPanelBevel Kind, TRect& Rect, Integer Round, Integer Width) {
  if (Kind == bvNone) return;
  if (Round < 1) {
    TColor TopLeft = clBtnHighlight, BottomRight = clBtnShadow;
    if (Kind == bvLowered) {
      TopLeft = clBtnShadow;
      BottomRight = clBtnHighlight;
    } else if (Kind == bvSpace) {
      // With the top left colour already the highlight, this gives bvSpace the same colour on all
      // four edges, so it looks neither raised nor sunken.
      BottomRight = clBtnHighlight;
    }
    Canvas->BevelFrame(Rect, TopLeft, BottomRight, Width);
    return;
  }
  // A rounded frame is a single outline with one pen colour, so it cannot shade two edges
  // differently: lowered takes the shadow colour, the other kinds the highlight.
  Canvas->Pen()->SetColor(Kind == bvLowered ? clBtnShadow : clBtnHighlight);
  Canvas->RoundRectOfRect(Rect, Round, Round);
  // Rect is changed for the caller, so that whatever is drawn next with it lies inside this frame.
  Rect.Left += Width;
  Rect.Top += Width;
  Rect.Right -= Width;
  Rect.Bottom -= Width;
}

// --- TCustomPanelNoCaption, TCustomPlotPanel ----------------------------------------------------

TCustomPanelNoCaption::TCustomPanelNoCaption(TComponent* AOwner) : TCustomPanel(AOwner) {
  // With csSetCaption a control's caption follows its Name; taking the flag out stops that.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
}

TCustomPlotPanel::TCustomPlotPanel(TComponent* AOwner) : TCustomPanelNoCaption(AOwner) {
  FListeners = std::make_unique<TPlotEventListeners>();
  SetBounds(Left(), Top(), 400, 250);
  FDeviceCanvas = Canvas();
  FView3DOptions = std::make_unique<TView3DOptions>(this);
  FCanvas3D = std::make_unique<TPlotCanvas3D>();
  // The 3D canvas does not draw to the window by itself. It starts out bound to the panel's own
  // canvas, and printing later binds it to the page.
  FCanvas3D->BindCanvas(FDeviceCanvas);
  DesignCursor = Cursor();
  FPanning = std::make_unique<TZoomPanning>();
  // Shadow and border share this handler, so changing a property of either one repaints the panel
  // without the panel watching them.
  const TNotifyEvent Repaint(this, &TCustomPlotPanel::RepaintOnChange);
  FShadow = std::make_unique<TPlotShadow>(Repaint);
  FBorder = std::make_unique<TChartHiddenPen>(Repaint);
  FBorder->SetEndStyle(esFlat);
  FBorder->SetDefaultEndStyle(esFlat);
  if (EraseBackgroundSwitch && ComponentState().Contains(csDesigning)) EraseBackgroundSwitch = false;
  // Turned on last, once the parts exist: Invalidate returns at once while this is false.
  AutoRepaint = true;
}

TCustomPlotPanel::~TCustomPlotPanel() {
  // Must come first. The parts destroyed below can hold a handler that points back to this panel,
  // and with the flag off a late change notice ends in Invalidate without touching the canvas.
  AutoRepaint = false;
  FCanvas3D.reset();
  FBorder.reset();
  FShadow.reset();
  FView3DOptions.reset();
  FPanning.reset();
  FListeners.reset();
}

void TCustomPlotPanel::SetBorderRound(Integer Value) {
  FBorderRound = Value;
  // While the panel is being loaded only the value is kept; Loaded applies the outline once the
  // other properties have arrived.
  if (!ComponentState().Contains(csLoading)) ApplyRoundOutline();
}

Integer TCustomPlotPanel::GetMarginValue(Integer Index) const {
  // The index order is left, top, right, bottom, the order in which CalcPlotRect takes the values.
  if (Index < 0 || Index > 3) throw ERangeError("margin index " + IntToStr(Index) + " outside 0..3");
  return FMargins[static_cast<size_t>(Index)];
}

void TCustomPlotPanel::SetMarginValue(Integer Index, Integer Value) {
  if (Index < 0 || Index > 3) throw ERangeError("margin index " + IntToStr(Index) + " outside 0..3");
  ChangeIntegerField(FMargins[static_cast<size_t>(Index)], Value);
}

void TCustomPlotPanel::SetMarginUnits(TPlotUnits Value) {
  if (FMarginUnits == Value) return;
  // The stored margin numbers are not converted, only read differently. A left margin of 3 on a
  // panel 400 wide is 3 pixels in pixel units, but 3 * 400 / 100 = 12 pixels in percent.
  FMarginUnits = Value;
  InvalidateWindow();
}

bool TCustomPlotPanel::Monochrome() const { return FCanvas3D->IsMonochrome(); }
void TCustomPlotPanel::SetMonochrome(bool Value) { FCanvas3D->ApplyMonochrome(Value); }
bool TCustomPlotPanel::BufferedDrawing() const { return FCanvas3D->IsBuffered(); }
void TCustomPlotPanel::SetBufferedDrawing(bool Value) { FCanvas3D->ApplyBuffered(Value); }

void TCustomPlotPanel::SetView3D(bool Value) {
  if (FView3D == Value) return;
  ChangeBooleanField(FView3D, Value);
  // The event lives on the stack and is gone when this returns, so a listener must not keep the
  // pointer. FView3D already holds the new value when listeners are told.
  TPlotView3DEvent Event;
  BroadcastEvent(&Event);
}

void TCustomPlotPanel::RepaintOnChange(TObject* Sender) {
  (void)Sender;
  InvalidateWindow();
}

void TCustomPlotPanel::ChangeStringField(std::string& Field, const std::string& Value) {
  // The Change...Field helpers take the field by reference and leave early on an equal value, so
  // setting a property to what it already is costs no repaint.
  if (Field == Value) return;
  Field = Value;
  InvalidateWindow();
}

void TCustomPlotPanel::ChangeDoubleField(Double& Field, Double Value) {
  // The comparison is exact, with no tolerance. A NaN is unequal even to itself, so storing one
  // again still asks for a repaint.
  if (Field == Value) return;
  Field = Value;
  InvalidateWindow();
}

void TCustomPlotPanel::ChangeIntegerField(Integer& Field, Integer Value) {
  if (Field == Value) return;
  Field = Value;
  InvalidateWindow();
}

void TCustomPlotPanel::ChangeBooleanField(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  InvalidateWindow();
}

void TCustomPlotPanel::Invalidate() {
  if (!AutoRepaint) return;
  // The kept buffer has to be marked stale before the window is asked to paint, or PaintPanel
  // could answer that paint with the old picture. The canvas is tested because this can run while
  // the panel is being built or torn down.
  if (FCanvas3D) FCanvas3D->ForceRedraw();
  TCustomPanelNoCaption::Invalidate();
}

TRect TCustomPlotPanel::DrawingBounds() {
  // ClientRect needs a window, and a panel without any parent cannot create one. Such a panel can
  // still be rendered to a file, using its plain width and height.
  if (Parent() || ParentWindow()) return ClientRect();
  return {0, 0, Width(), Height()};
}

// --- Painting ------------------------------------------------------------------------------------

void TCustomPlotPanel::Paint() { PaintPanel(); }

void TCustomPlotPanel::PaintPanel() {
  // The window's paint while the panel draws elsewhere (a page that shows
  // its progress) would take the canvas from under that drawing: it comes
  // again once that drawing is done.
  if (FPaintDepth > 0) {
    // Only remembered here. The guard in PaintToCanvas turns it into an Invalidate when the
    // outermost drawing ends.
    FPaintMissed = true;
    return;
  }
  // The full drawing runs only if the buffer cannot serve the paint. OnPaintDone below follows in
  // either case, and also when Printing suppressed the drawing.
  if (!Printing && !FCanvas3D->RepaintFromBuffer()) DrawToClientRect();
  if (OnPaintDone) OnPaintDone(this);
}

void TCustomPlotPanel::DrawToClientRect() {
  // The former value is saved rather than assumed false, so a nested call does not clear the flag
  // while the outer one is still painting.
  const bool Outer = FPaintingWindow;
  FPaintingWindow = true;
  TScopeGuard Restore([&] { FPaintingWindow = Outer; });
  PaintToCanvas(FDeviceCanvas, ClientRect());
}

void TCustomPlotPanel::PaintToCanvas(TCanvas* Canvas, const TRect& Rect) {
  // A picture of another size than the window is laid out as a page is.
  const TRect Window = DrawingBounds();
  const bool Outer = FPaintsOtherSize;
  FPaintsOtherSize = Rect.Right - Rect.Left != Window.Right - Window.Left ||
                     Rect.Bottom - Rect.Top != Window.Bottom - Window.Top;
  // Counts nested drawings, since one drawing may start another. PaintPanel holds back window
  // paints while this is above zero.
  ++FPaintDepth;
  // Runs on an exception too; otherwise the depth would stay above zero and the window would never
  // paint again.
  TScopeGuard Restore([&] {
    FPaintsOtherSize = Outer;
    if (--FPaintDepth == 0 && FPaintMissed) {
      // Cleared before Invalidate, so that a paint missed from then on is recorded afresh.
      FPaintMissed = false;
      Invalidate();
    }
  });
  // The order is fixed: BeginFrame yields the rectangle to lay out in, CalcPlotRect takes frame
  // and margins off it, RecalcPlotRectSize repairs the result and derives size and centre, and
  // only then can the content be painted. PresentBuffer comes last because it needs the finished
  // picture.
  PanelRect = FCanvas3D->BeginFrame(Canvas, FView3DOptions.get(), Rect, FView3D, Color());
  CalcPlotRect();
  RecalcPlotRectSize();
  PaintContent(PanelRect);
  FCanvas3D->PresentBuffer(Canvas, FDeviceCanvas, {Rect.Left, Rect.Top});
}

void TCustomPlotPanel::CalcPlotRect() {
  const Int64 W = Int64(PanelRect.Right) - PanelRect.Left, H = Int64(PanelRect.Bottom) - PanelRect.Top;
  // Adds up everything that lies around the plot on one side. A border width of 2, an outer bevel
  // 1 wide, no inner bevel and a hidden border pen give a frame of 3.
  Int64 Frame = BorderWidth();
  if (BevelInner() != bvNone) Frame += BevelWidth();
  if (BevelOuter() != bvNone) Frame += BevelWidth();
  if (FBorder->Visible()) Frame += FBorder->Width();
  // A plot rectangle fixed by the caller is left as it is; RecalcPlotRectSize still derives its
  // width, height and centre.
  if (KeepPlotRect) return;
  Int64 M[4];
  for (size_t I = 0; I < 4; ++I) {
    // Even indexes are the left and right margins and are a share of the width; odd ones are top
    // and bottom and are a share of the height.
    const Int64 Extent = I % 2 == 0 ? W : H;
    // Integer division truncates toward zero, as the margins expect.
    M[I] = FMarginUnits == muPixels ? FMargins[I] : Checked(FMargins[I] * Extent, "the margins") / 100;
  }
  // For a panel of 400 by 250 at the origin with a frame of 3 and percent margins of 3, 4, 3, 4,
  // the margins come to 12 and 10 pixels and the result is 15, 13, 385, 237.
  PlotRect = {Checked(PanelRect.Left + Frame + M[0], "the plot rectangle"),
              Checked(PanelRect.Top + Frame + M[1], "the plot rectangle"),
              Checked(PanelRect.Right - Frame - M[2], "the plot rectangle"),
              Checked(PanelRect.Bottom - Frame - M[3], "the plot rectangle")};
}

void TCustomPlotPanel::RecalcPlotRectSize() {
  if (!KeepPlotRect) {
    PlotRect.Left = std::max(PlotRect.Left, PanelRect.Left);
    PlotRect.Top = std::max(PlotRect.Top, PanelRect.Top);
    // Margins larger than the panel can turn the rectangle inside out. With Left 50 a Right of 40
    // becomes 51, one pixel wide, while a Right of exactly 50 becomes 50 plus the panel's width.
    // Later code therefore gets no negative plot width.
    if (PlotRect.Right < PlotRect.Left) PlotRect.Right = Checked(Int64(PlotRect.Left) + 1, "the plot rectangle");
    else if (PlotRect.Right == PlotRect.Left)
      PlotRect.Right = Checked(Int64(PlotRect.Left) + Width(), "the plot rectangle");
    if (PlotRect.Bottom < PlotRect.Top) PlotRect.Bottom = Checked(Int64(PlotRect.Top) + 1, "the plot rectangle");
    else if (PlotRect.Bottom == PlotRect.Top)
      PlotRect.Bottom = Checked(Int64(PlotRect.Top) + Height(), "the plot rectangle");
  }
  // Computed even when KeepPlotRect is set, as the size and centre are kept apart from the
  // rectangle and must follow it.
  PlotWidth = Checked(Int64(PlotRect.Right) - PlotRect.Left, "the plot width");
  PlotHeight = Checked(Int64(PlotRect.Bottom) - PlotRect.Top, "the plot height");
  RectCenter(PlotRect, PlotCenterX, PlotCenterY);
}

void TCustomPlotPanel::DrawBorderAndBevels(const TRect& Rect) {
  TCanvas3D* C = FCanvas3D.get();
  C->BeginFlatSection();
  // The shapes below must be outlines only; a filling brush would cover the background and back
  // image painted before.
  C->Brush()->SetStyle(bsClear);
  // A working copy that shrinks from the outside in: border pen, outer bevel, the gap of
  // BorderWidth, inner bevel. Each step starts from what the previous one left.
  TRect R = Rect;
  if (FBorder->Visible()) {
    C->ApplyPen(FBorder.get());
    Integer Inner = 0;
    if (FBorder->SmallDots()) {
      Inner = 1;
    } else {
      // A wide pen is centred on its line, so the rectangle moves inwards to keep the stroke on
      // the panel. For width 5, D is 4 and Outer and Inner are both 2: 0, 0, 100, 100 becomes 2,
      // 2, 98, 98. Inner then grows to 3 after the rectangle is drawn, and the bevels start from
      // 5, 5, 95, 95.
      const Integer D = FBorder->Width() - 1;
      if (D > 0) {
        const Integer Outer = D / 2 + (D % 2 != 0 ? 1 : 0);
        Inner = D / 2 - ((D / 2) % 2 != 0 ? 1 : 0);
        R.Left += Outer;
        R.Top += Outer;
        R.Right -= Inner;
        R.Bottom -= Inner;
      }
    }
    if (FBorderRound < 1) {
      C->RectangleOfRect(R);
      if (!FBorder->SmallDots()) ++Inner;
    } else {
      --R.Right;
      --R.Bottom;
      C->RoundRectOfRect(R, FBorderRound, FBorderRound);
    }
    R.Left += Inner;
    R.Top += Inner;
    R.Right -= Inner;
    R.Bottom -= Inner;
  }
  if (!Printing || PrintDecorations) {
    // The border pen applied above may be wide, dashed or in another mode, and the bevels are
    // drawn with the same canvas pen, so it is reset first.
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetMode(pmCopy);
    DrawBevelFrame(C, BevelOuter(), R, 0, BevelWidth());
    // Both edge colours are the panel's own, so the gap between the two bevels shows as a plain
    // band.
    if (BorderWidth() > 0) C->BevelFrame(R, Color(), Color(), BorderWidth());
    DrawBevelFrame(C, BevelInner(), R, 0, BevelWidth());
  }
  C->EndFlatSection();
}

// Renders through the off-screen buffer whatever mode the panel is in, and puts the mode back even
// if painting fails. The closing invalidate is needed because PaintToCanvas has overwritten
// PanelRect and the plot rectangle with the layout of this target, and the window needs its own
// again.
void TCustomPlotPanel::PaintBuffered(TCanvas* Canvas, const TRect& Rect) {
  const bool Old = FCanvas3D->IsBuffered();
  FCanvas3D->SetKeepBuffer(true);
  TScopeGuard Restore([&] {
    FCanvas3D->ApplyBuffered(Old);
    FCanvas3D->SetKeepBuffer(false);
    InvalidateWindow();
  });
  FCanvas3D->ApplyBuffered(true);
  PaintToCanvas(Canvas, Rect);
}

// The counterpart of PaintBuffered: drawing calls go straight to the given canvas, so a recording
// or a printer receives lines and text instead of one bitmap.
void TCustomPlotPanel::PaintUnbuffered(TCanvas* Canvas, const TRect& Rect) {
  const bool Old = FCanvas3D->IsBuffered();
  FCanvas3D->SetKeepBuffer(true);
  TScopeGuard Restore([&] {
    FCanvas3D->ApplyBuffered(Old);
    FCanvas3D->SetKeepBuffer(false);
    InvalidateWindow();
  });
  FCanvas3D->ApplyBuffered(false);
  PaintToCanvas(Canvas, Rect);
}

// Used for printing as well as for metafiles, so the canvas's Metafiling flag alone does not tell
// the two apart; Printing does.
void TCustomPlotPanel::DrawOnDevice(TCanvas* Canvas, const TRect& Rect) {
  const bool Old = FCanvas3D->Metafiling();
  FCanvas3D->SetMetafiling(true);
  TScopeGuard Restore([&] { FCanvas3D->SetMetafiling(Old); });
  PaintUnbuffered(Canvas, Rect);
}

// The caller owns the bitmap. It is held by a smart pointer until the return, so a failed drawing
// does not leak it. A canvas capable of full rotation gets 24 bits whatever format was asked for.
TBitmap* TCustomPlotPanel::RenderBitmap(TColor BackColor, const TRect& Rect, TPixelFormat PixelFormat) {
  auto Bmp = std::make_unique<TBitmap>();
  Bmp->SetPixelFormat(FCanvas3D->HandlesFullRotation() ? pf24bit : PixelFormat);
  // A rectangle with its sides reversed gives an empty bitmap rather than a negative size.
  Bmp->SetSize(std::max(0, Rect.Right - Rect.Left), std::max(0, Rect.Bottom - Rect.Top));
  if (BackColor == clWhite) {
    PaintBuffered(Bmp->Canvas(), Rect);
  } else {
    Bmp->Canvas()->Brush()->SetStyle(bsSolid);
    Bmp->Canvas()->Brush()->SetColor(BackColor);
    Bmp->Canvas()->FillRect({0, 0, Bmp->Width(), Bmp->Height()});
    // The off-screen buffer starts white and would cover the fill where the
    // panel paints no background of its own (a panel without colour).
    PaintUnbuffered(Bmp->Canvas(), Rect);
  }
  return Bmp.release();
}

TBitmap* TCustomPlotPanel::PanelBitmap() { return RenderBitmap(Color(), DrawingBounds(), pfDevice); }

void TCustomPlotPanel::SaveBitmapToFile(const std::string& FileName) {
  SaveRectBitmapToFile(FileName, DrawingBounds());
}

void TCustomPlotPanel::SaveRectBitmapToFile(const std::string& FileName, const TRect& Rect) {
  // RenderBitmap hands over ownership, so the pointer is wrapped at once and freed even if saving
  // throws.
  std::unique_ptr<TBitmap> Bmp(RenderBitmap(clWhite, Rect, pfDevice));
  Bmp->SaveToFile(FileName);
}

TMetafile* TCustomPlotPanel::RenderMetafile(bool Enhanced, const TRect& Rect) {
  auto Meta = std::make_unique<TMetafile>();
  Meta->SetEnhanced(Enhanced);
  // At least one unit each way, so even an empty rectangle yields a metafile with a size.
  Meta->SetWidth(std::max(1, Rect.Right - Rect.Left));
  Meta->SetHeight(std::max(1, Rect.Bottom - Rect.Top));
  {
    // The recording reaches the metafile when its canvas is closed, so the canvas lives in an
    // inner block and is finished before the metafile is handed to the caller.
    TMetafileCanvas MetaCanvas(Meta.get(), nullptr);
    DrawOnDevice(&MetaCanvas, Rect);
    // A recording that fails (larger than a metafile holds) is raised, not
    // handed back as an empty picture.
    MetaCanvas.Close();
  }
  return Meta.release();
}

void TCustomPlotPanel::CopyInto(TPersistent* Destination) {
  // Pictures and graphics receive a rendering of the panel as it looks now; other destinations are
  // left to the inherited handling.
  if (dynamic_cast<TGraphic*>(Destination) || dynamic_cast<TPicture*>(Destination)) {
    std::unique_ptr<TBitmap> Bmp(PanelBitmap());
    Destination->Assign(Bmp.get());
    return;
  }
  TCustomPanelNoCaption::AssignTo(Destination);
}

void TCustomPlotPanel::ApplyBrushContrast(TColor Color, TChartBrush* Brush, TColor BackColor) {
  // A hatch in the colour of its background would be invisible, so it turns black, or white if the
  // background is black. A solid brush has no second colour to vanish into and keeps its own.
  if (Brush->Style() != bsSolid && Color == BackColor) Color = BackColor != 0 ? clBlack : clWhite;
  FCanvas3D->ApplyBrushColor(Brush, Color, BackColor);
}

bool TCustomPlotPanel::ClippingAllowed() {
  // Tested first: such a canvas is never clipped, whatever the global switches say.
  if (FCanvas3D->HandlesFullRotation()) return false;
  if (Printing) return ClipWhenPrinting;
  if (FCanvas3D->Metafiling()) return ClipWhenMetafiling;
  return true;
}

Double TCustomPlotPanel::DeviceAspectRatio(TCanvas3D* Canvas) {
  // The device's own pixel shape: horizontal against vertical pixels per
  // millimetre (a screen's millimetres against a printer's would distort).
  HDC Dc = Canvas->DeviceContext();
  const Integer HS = GetDeviceCaps(Dc, HORZSIZE), VS = GetDeviceCaps(Dc, VERTSIZE);
  const Integer HR = GetDeviceCaps(Dc, HORZRES), VR = GetDeviceCaps(Dc, VERTRES);
  // A device that reports no size would cause a division by zero; it counts as having square
  // pixels. Otherwise 4800 pixels over 200 mm against 3600 over 300 mm is 24 against 12 per
  // millimetre, an aspect of 2.
  if (HS <= 0 || VS <= 0 || HR <= 0 || VR <= 0) return 1.0;
  return (static_cast<Double>(HR) / HS) / (static_cast<Double>(VR) / VS);
}

// --- Printing -------------------------------------------------------------------------------------

TRect TCustomPlotPanel::CalcProportionalMargins() {
  const TRect B = DrawingBounds();
  const Double W = B.Right - B.Left, H = B.Bottom - B.Top;
  Double PW, PH, Ratio = 1;
  try {
    TPrinter* P = Printer();
    PW = P->PageWidth();
    PH = P->PageHeight();
    const Integer Y = GetDeviceCaps(P->Handle(), LOGPIXELSY);
    Ratio = Y == 0 ? 1.0 : static_cast<Double>(GetDeviceCaps(P->Handle(), LOGPIXELSX)) / Y;
  } catch (EPrinter&) {
    // Without a usable printer the screen stands in for the page, so a preview still gets margins.
    // The screen's device context is borrowed and has to be released.
    HDC Screen = GetDC(nullptr);
    PW = GetDeviceCaps(Screen, HORZRES);
    PH = GetDeviceCaps(Screen, VERTRES);
    ReleaseDC(nullptr, Screen);
    Ratio = 1;
  }
  auto Margin = [Ratio](Double A, Double Bv, Double S) {
    // Margins of 15 percent on both ends leave 70 percent of side A for the chart; side Bv gets
    // what the panel's shape S requires, and the rest is split in two. With a ratio of 1, a page
    // of 2000 by 3000 and a panel of 400 by 250, the chart is 1400 by 875, which leaves 70.8
    // percent of the height, or 35 on each end.
    return RoundIntChecked((Bv - (A - A * 30 * 0.01) * S * Ratio) * 100 / Bv, " in the print margins") / 2;
  };
  // Also keeps the divisions below away from a zero width or height.
  if (W <= 0 || H <= 0) return {15, 15, 15, 15};
  if (H < W) {
    const Integer M = Margin(PW, PH, H / W);
    return {15, M, 15, M};
  }
  const Integer M = Margin(PH, PW, W / H);
  return {M, 15, M, 15};
}

TRect TCustomPlotPanel::PrintMarginsToRect() {
  // Overwrites the stored margins on each call, so margins set by hand last only while
  // proportional printing is off.
  if (FPrintProportional) FPrintMargins = CalcProportionalMargins();
  TPrinter* P = Printer();
  // Margins are percentages of the page. On a page 2000 wide, 15 on both sides gives a left edge
  // of 300 and a right edge of 1700.
  const Double W = P->PageWidth(), H = P->PageHeight();
  return {RoundIntChecked(W * FPrintMargins.Left / 100, " in the print rectangle"),
          RoundIntChecked(H * FPrintMargins.Top / 100, " in the print rectangle"),
          Checked(Int64(W) - RoundIntChecked(W * FPrintMargins.Right / 100, " in the print rectangle"),
                  "the print rectangle"),
          Checked(Int64(H) - RoundIntChecked(H * FPrintMargins.Bottom / 100, " in the print rectangle"),
                  "the print rectangle")};
}

void TCustomPlotPanel::ScaleRectForPrint(TRect& R, const TRect& Bounds, Integer& PageW, Integer& PageH,
                                         Integer& ReducedW, Integer& ReducedH) {
  // The page size must be taken before R is rescaled below, since the caller needs it in device
  // units for the viewport.
  PageW = R.Right - R.Left;
  PageH = R.Bottom - R.Top;
  const Integer BW = Bounds.Right - Bounds.Left, BH = Bounds.Bottom - Bounds.Top;
  // The percentage is taken off the layout, not off the page: 10 on a layout 400 wide leaves 360
  // logical units. Spreading fewer units over the same page makes everything drawn in them larger.
  ReducedW = BW - MulDiv(BW, PrintScalePercent, 100);
  ReducedH = BH - MulDiv(BH, PrintScalePercent, 100);
  // An empty page rectangle has nothing to scale by.
  if (PageW != 0) {
    // Converts device units to logical ones. With a page rectangle from 300 to 1700 and 360 units,
    // the factor is 360/1400, so the edges become 77 and 437, again 360 apart. The mapping mode
    // set by the caller stretches them back to the page.
    R.Left = MulDiv(R.Left, ReducedW, PageW);
    R.Right = MulDiv(R.Right, ReducedW, PageW);
  }
  if (PageH != 0) {
    R.Top = MulDiv(R.Top, ReducedH, PageH);
    R.Bottom = MulDiv(R.Bottom, ReducedH, PageH);
  }
}

void TCustomPlotPanel::PrintToCanvas(TCanvas* Canvas, const TRect& Rect) {
  PrintPanelLaidOut(this, Canvas, Rect, DrawingBounds());
}

void PrintPanelLaidOut(TCustomPlotPanel* Panel, TCanvas* Canvas, const TRect& Rect, const TRect& Layout) {
  // Scaling and the viewport extents need sides in the right order, so a reversed rectangle is
  // turned around first.
  TRect R = NormalizedRect(Rect);
  Integer PageW = 0, PageH = 0, ReducedW = 0, ReducedH = 0;
  Panel->ScaleRectForPrint(R, Layout, PageW, PageH, ReducedW, ReducedH);
  HDC Dc = Canvas->Handle();
  const Integer SavedDc = SaveDC(Dc);
  // Declared before the other guard and therefore run after it: the clip and the font are put back
  // while the print mapping still applies, and the mapping goes last.
  TScopeGuard RestoreMapping([&] { RestoreDC(Dc, SavedDc); });
  // Lets the horizontal and vertical scales differ. In the fixed mapping modes GDI ignores the
  // extents set below.
  SetMapMode(Dc, MM_ANISOTROPIC);
  SetWindowOrgEx(Dc, 0, 0);
  SetWindowExtEx(Dc, ReducedW, ReducedH);
  SetViewportExtEx(Dc, PageW, PageH);
  SetViewportOrgEx(Dc, 0, 0);
  // Set before any drawing, as clipping, background and bevels all depend on it, and window paints
  // that arrive meanwhile are skipped.
  Panel->Printing = true;
  Panel->PrintStopped = false;
  // Tells the guard whether there is a clip to undo, since the code can fail before one is set or
  // clipping may not be allowed.
  bool Clipped = false;
  TPlotCanvas3D* C = Panel->Canvas3D();
  // The logical units are the layout's pixels, as on the screen: a size in
  // points (an HTML text's "size=-3", its subscripts) counts at the screen's
  // resolution, not at the printer's, or the page would draw runs of other
  // sizes than the preview.
  const Integer CanvasPpi = Canvas->Font()->PixelsPerInch();
  Canvas->Font()->SetPixelsPerInch(Screen->PixelsPerInch());
  TScopeGuard EndPrinting([&] {
    if (Clipped) C->RestoreClip();
    Canvas->Font()->SetPixelsPerInch(CanvasPpi);
    Panel->Printing = false;
  });
  // The clip below must fall on the page, not on the canvas that was bound before.
  C->BindCanvas(Canvas);
  if (Panel->ClippingAllowed()) {
    C->ClipToRect(R);
    Clipped = true;
  }
  if (Panel->OnBeforePrint()) Panel->OnBeforePrint()(Panel, Canvas, R);
  Panel->DrawOnDevice(Canvas, R);
}

void TCustomPlotPanel::PrintRect(const TRect& Rect) { PrintToCanvas(Printer()->Canvas(), Rect); }

// --- Listeners and the mouse ---------------------------------------------------------------------------

TPlotEvent* TCustomPlotPanel::BroadcastEvent(TPlotEvent* Event) {
  // A panel being destroyed tells its listeners nothing, and the list itself may already be gone.
  // The event comes back in either case, so callers can go on reading it.
  if (ComponentState().Contains(csDestroying) || !FListeners) return Event;
  Event->Sender = this;
  const bool IsMouse = dynamic_cast<TPlotMouseEvent*>(Event) != nullptr;
  // Only mouse events can be cut short by MouseHandled; for other events the loop goes through the
  // whole list.
  FListeners->Dispatch(Event, [this, IsMouse] { return IsMouse && MouseHandled; });
  return Event;
}

// Kind is 0 for a press, 1 for a release and 2 for a move.
void TCustomPlotPanel::BroadcastMouse(Byte Kind, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FListeners->Count() == 0) return;
  TPlotMouseEvent Event;
  Event.Event = Kind;
  Event.Button = Button;
  Event.Shift = Shift;
  Event.X = X;
  Event.Y = Y;
  BroadcastEvent(&Event);
}

void TCustomPlotPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Cleared before the inherited call, because the handler run there may set it to keep the click
  // from going further down the list of listeners.
  MouseHandled = false;
  TCustomPanelNoCaption::MouseDown(Button, Shift, X, Y);
  BroadcastMouse(0, Button, Shift, X, Y);
}

void TCustomPlotPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomPanelNoCaption::MouseUp(Button, Shift, X, Y);
  BroadcastMouse(1, Button, Shift, X, Y);
}

void TCustomPlotPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  MouseHandled = false;
  if (OnMouseMoveBefore) OnMouseMoveBefore(this, Shift, X, Y);
  TCustomPanelNoCaption::MouseMove(Shift, X, Y);
  // Listeners hear of moves after the panel's own handler and not at design time. A move has no
  // button, so mbLeft only fills the field.
  if (FListeners->Count() > 0 && !ComponentState().Contains(csDesigning)) BroadcastMouse(2, mbLeft, Shift, X, Y);
  if (OnMouseMoveAfter) OnMouseMoveAfter(this, Shift, X, Y);
}

void TCustomPlotPanel::DblClick() {
  MouseHandled = false;
  TCustomPanelNoCaption::DblClick();
  // A handler that consumed the click stops everything after it.
  if (MouseHandled) throw EAbort();
}

void TCustomPlotPanel::MouseLeave() {
  // Leaving the panel undoes a cursor set while hovering and ends a panning drag, whose release
  // the panel might not see.
  SetCursor(DesignCursor);
  FPanning->Active = false;
  TCustomPanelNoCaption::MouseLeave();
}

void TCustomPlotPanel::CursorPosInControl(TControl* Control, TPoint& Point) {
  Point = Control->ScreenToClient(Mouse->CursorPos());
}

// --- Window and streaming ---------------------------------------------------------------------------------

void TCustomPlotPanel::CreateParams(TCreateParams& Params) {
  TCustomPanelNoCaption::CreateParams(Params);
  // A panel without colour paints no background of its own, so Windows is told to paint the
  // sibling windows beneath it first.
  if (Color() == clNone) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TCustomPlotPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      if (EraseBackgroundSwitch) TCustomPanelNoCaption::Dispatch(Message);
      // A nonzero result tells Windows that the background is dealt with. Erasing before each
      // paint would show as flicker.
      Message.Result = 1;
      return;
    case WM_GETDLGCODE:
      TCustomPanelNoCaption::Dispatch(Message);
      // Added to the inherited answer, not put in its place. Without this flag a dialog uses the
      // arrow keys to move the focus and the panel does not get them.
      Message.Result |= DLGC_WANTARROWS;
      return;
    case CM_SYSCOLORCHANGE:
      TCustomPanelNoCaption::Dispatch(Message);
      // The kept picture still shows the old system colours, so a redraw is needed.
      InvalidateWindow();
      return;
    default:
      TCustomPanelNoCaption::Dispatch(Message);
  }
}

void TCustomPlotPanel::Loaded() {
  TCustomPanelNoCaption::Loaded();
  // The constructor ran before the stored properties were read, so the resting cursor has to be
  // taken again here.
  DesignCursor = Cursor();
  if (FBorderRound > 0) ApplyRoundOutline();
}

void TCustomPlotPanel::Resize() {
  // The outline is made from the current width and height and would cut a resized panel at its old
  // size.
  if (!ComponentState().Contains(csLoading) && FBorderRound > 0) ApplyRoundOutline();
  TCustomPanelNoCaption::Resize();
  // The window system repaints a grown window without asking the control,
  // and the kept buffer still holds the old size.
  if (!ComponentState().Contains(csLoading)) Invalidate();
  if (OnResizeDone) OnResizeDone(this);
}

void TCustomPlotPanel::ApplyRoundOutline() {
  // SetWindowRgn sends window position messages that can lead back here through Resize; the flag
  // stops that recursion. Without a parent there is no window to shape.
  if (FInRegionUpdate || !Parent()) return;
  FInRegionUpdate = true;
  TScopeGuard Done([&] { FInRegionUpdate = false; });
  HRGN Region = FBorderRound > 0 ? CreateRoundRectRgn(0, 0, Width(), Height(), FBorderRound, FBorderRound) : nullptr;
  // After a successful call the system owns the region, so it must be neither deleted nor reused.
  // A null region makes the window rectangular again.
  SetWindowRgn(Handle(), Region, true);
}

// The entry has a reader but no writer: the old value is understood on loading and not stored
// again.
void TCustomPlotPanel::DefineProperties(TFiler* Filer) {
  TCustomPanelNoCaption::DefineProperties(Filer);
  // Older stored charts kept a border style; only bsSingle shows the border.
  Filer->DefineProperty(
      "BorderStyle", [this](TReader* Reader) { FBorder->SetVisible(SameText(Reader->ReadIdent(), "bsSingle")); },
      nullptr, false);
}

// Values whose change has further effects go through their setters: the outline, the canvas modes
// and the 3D flag with its event. The others are copied straight into the fields, and the closing
// repaint covers them together. Listeners and the panning state stay with their panel.
void TCustomPlotPanel::TakeSettingsFrom(TPersistent* Source) {
  auto* P = dynamic_cast<TCustomPlotPanel*>(Source);
  if (!P) {
    TCustomPanelNoCaption::Assign(Source);
    return;
  }
  FBorder->Assign(P->Border());
  SetBorderRound(P->BorderRound());
  SetBufferedDrawing(P->BufferedDrawing());
  FPrintMargins = P->PrintMargins();
  FPrintProportional = P->PrintProportional();
  PrintScalePercent = P->PrintScalePercent;
  FMargins = P->FMargins;
  FMarginUnits = P->MarginUnits();
  SetMonochrome(P->Monochrome());
  FShadow->Assign(P->Shadow());
  SetView3D(P->View3D());
  FView3DOptions->Assign(P->View3DOptions());
  SetColor(P->Color());
  InvalidateWindow();
}

void TCustomPlotPanel::Assign(TPersistent* Source) { TakeSettingsFrom(Source); }

// --- Zoom and panning ---------------------------------------------------------------------------------

void TZoomPanning::Activate(Integer X, Integer Y) {
  // Both corners start at the click, so the drag begins as an empty rectangle.
  X0 = X1 = X;
  Y0 = Y1 = Y;
  Active = true;
}

// Afterwards X0 <= X1 and Y0 <= Y1: a drag from 120 back to 40 becomes 40 to 120. The direction of
// the drag is lost, so code that depends on it has to look beforehand.
void TZoomPanning::Normalize() {
  if (X0 > X1) std::swap(X0, X1);
  if (Y0 > Y1) std::swap(Y0, Y1);
}

// The null handler means that changing the zoom pen repaints nothing. The default colour is moved
// together with the colour, so that white counts as this pen's normal state.
TPlotZoomPen::TPlotZoomPen() : TChartPen(nullptr) {
  SetColor(clWhite);
  FDefaultColor = clWhite;
}

void TPlotZoomPen::Publish(TPublisher<TPlotZoomPen>& P) {
  P.Property("Color", &TPlotZoomPen::Color, &TPlotZoomPen::SetColor)
      .Type(TColorTypeInfo())
      .Stored(&TPlotZoomPen::IsColorStored);
}

TPlotZoomBrush::TPlotZoomBrush() : TChartBrush(nullptr) {
  // Colour and style must agree with the defaults given in Publish: a value equal to its default
  // is not stored, and on loading it comes from here.
  SetColor(clWhite);
  SetStyle(bsClear);
}

void TPlotZoomBrush::Publish(TPublisher<TPlotZoomBrush>& P) {
  P.Property("Color", &TPlotZoomBrush::Color, &TPlotZoomBrush::SetColor).Type(TColorTypeInfo()).Default(clWhite);
  P.Property("Style", [](TPlotZoomBrush* B) { return B->Style(); },
             [](TPlotZoomBrush* B, TChartBrushStyle V) { B->SetStyle(V); })
      .Type(TChartBrushStyleTypeInfo())
      .Default(static_cast<Integer>(bsClear));
}

TPlotZoom::TPlotZoom() = default;
TPlotZoom::~TPlotZoom() = default;

// Created on first use, so merely asking for the brush makes one. Code that wants to know whether
// it exists has to use BrushIfAny, since having none means a hollow zoom rectangle.
TPlotZoomBrush* TPlotZoom::Brush() {
  if (!FBrush) FBrush = std::make_unique<TPlotZoomBrush>();
  return FBrush.get();
}

void TPlotZoom::SetBrush(TPlotZoomBrush* Value) {
  // Null drops the object, which returns to the state before first use; the next call of Brush()
  // builds one with default values.
  if (!Value) FBrush.reset();
  else Brush()->Assign(Value);
}

TPlotZoomPen* TPlotZoom::Pen() {
  if (!FPen) FPen = std::make_unique<TPlotZoomPen>();
  return FPen.get();
}

void TPlotZoom::SetPen(TPlotZoomPen* Value) {
  if (!Value) FPen.reset();
  else Pen()->Assign(Value);
}

void TPlotZoom::TakeSettingsFrom(TPersistent* Source) {
  auto* Z = dynamic_cast<TPlotZoom*>(Source);
  // A source of another class is ignored without an error.
  if (!Z) return;
  Allow = Z->Allow;
  Animated = Z->Animated;
  AnimatedSteps = Z->AnimatedSteps;
  // Passing on the possibly null pointer keeps an absent brush absent here too, and does not
  // create one in the source. The pen below is handled the same way.
  SetBrush(Z->BrushIfAny());
  Direction = Z->Direction;
  KeyShift = Z->KeyShift;
  MouseButton = Z->MouseButton;
  SetPen(Z->PenIfAny());
}

void TPlotZoom::Publish(TPublisher<TPlotZoom>& P) {
  P.Property("Allow", &TPlotZoom::Allow, &TPlotZoom::Allow).Default(true);
  P.Property("Animated", &TPlotZoom::Animated, &TPlotZoom::Animated).Default(false);
  P.Property("AnimatedSteps", &TPlotZoom::AnimatedSteps, &TPlotZoom::AnimatedSteps).Default(8);
  P.Property("Brush", &TPlotZoom::Brush, &TPlotZoom::SetBrush);
  P.Property("Direction", &TPlotZoom::Direction, &TPlotZoom::Direction).Default(tzdBoth);
  P.Property("KeyShift", &TPlotZoom::KeyShift, &TPlotZoom::KeyShift).Default(TShiftState{});
  P.Property("MinimumPixels", &TPlotZoom::MinimumPixels, &TPlotZoom::MinimumPixels).Default(16);
  P.Property("MouseButton", &TPlotZoom::MouseButton, &TPlotZoom::MouseButton).Default(mbLeft);
  P.Property("Pen", &TPlotZoom::Pen, &TPlotZoom::SetPen);
  P.Property("UpLeftZooms", &TPlotZoom::UpLeftZooms, &TPlotZoom::UpLeftZooms).Default(false);
}

// --- The back image -------------------------------------------------------------------------------------

void TBackImage::SetInside(bool Value) {
  if (FInside == Value) return;
  FInside = Value;
  // Raises OnChange, which BackImage() connects to the panel's repaint. An image used outside a
  // panel has no such link until a handler is set.
  Changed(this);
}

void TBackImage::SetMode(TPlotBackImageMode Value) {
  if (FMode == Value) return;
  FMode = Value;
  Changed(this);
}

void TBackImage::SetLeft(Integer Value) {
  if (FLeft == Value) return;
  FLeft = Value;
  Changed(this);
}

void TBackImage::SetTop(Integer Value) {
  if (FTop == Value) return;
  FTop = Value;
  Changed(this);
}

void TBackImage::TakeSettingsFrom(TPersistent* Source) {
  // The fields are set directly, not through the setters, so no repaint is asked for with the copy
  // half done. A source that is just a picture replaces the image and leaves the placement as it
  // was.
  if (auto* B = dynamic_cast<TBackImage*>(Source)) {
    FInside = B->FInside;
    FMode = B->FMode;
    FLeft = B->FLeft;
    FTop = B->FTop;
  }
  TPicture::Assign(Source);
}

void TBackImage::Publish(TPublisher<TBackImage>& P) {
  P.Property("Inside", &TBackImage::Inside, &TBackImage::SetInside).Default(false);
  P.Property("Left", &TBackImage::Left, &TBackImage::SetLeft).Default(0);
  P.Property("Mode", &TBackImage::Mode, &TBackImage::SetMode).Default(pbmStretch);
  P.Property("Top", &TBackImage::Top, &TBackImage::SetTop).Default(0);
}

// --- The extended panel ------------------------------------------------------------------------------------

TCustomPlotPanelExtended::TCustomPlotPanelExtended(TComponent* AOwner) : TCustomPlotPanel(AOwner) {
  FAllowPanning = pmBoth;
  FZoom = std::make_unique<TPlotZoom>();
}

TCustomPlotPanelExtended::~TCustomPlotPanelExtended() {
  // The base destructor turns this off as well, but it runs only after the gradient and the image,
  // which both notify this panel, have been destroyed.
  AutoRepaint = false;
  FZoom.reset();
  FGradient.reset();
  FBackImage.reset();
}

// Made on first use and connected to the panel's repaint. PaintBackground reads the field
// directly, so painting does not create a gradient.
TPlotGradient* TCustomPlotPanelExtended::Gradient() {
  if (!FGradient) FGradient = std::make_unique<TPlotGradient>(TNotifyEvent(this, &TCustomPlotPanel::RepaintOnChange));
  return FGradient.get();
}

void TCustomPlotPanelExtended::SetGradient(TPlotGradient* Value) {
  if (!Value) FGradient.reset();
  else Gradient()->Assign(Value);
}

TBackImage* TCustomPlotPanelExtended::BackImage() {
  if (!FBackImage) {
    FBackImage = std::make_unique<TBackImage>();
    FBackImage->SetOnChange(TNotifyEvent(this, &TCustomPlotPanel::RepaintOnChange));
  }
  return FBackImage.get();
}

void TCustomPlotPanelExtended::SetBackImage(TBackImage* Value) {
  if (!Value) {
    FBackImage.reset();
    // Destroying the image raises no change event, so the repaint is requested here. The other
    // branch gets it from the image's own OnChange.
    InvalidateWindow();
  } else {
    BackImage()->Assign(Value);
  }
}

// The image object can exist with no picture loaded, so both are tested. Other methods rely on
// this check before they follow Graphic().
bool TCustomPlotPanelExtended::HasBackImage() const { return FBackImage && FBackImage->Graphic(); }

bool TCustomPlotPanelExtended::BackImageInside() const { return HasBackImage() && FBackImage->Inside(); }

bool TCustomPlotPanelExtended::BackImageTransp() const {
  return HasBackImage() && FBackImage->Graphic()->Transparent();
}

void TCustomPlotPanelExtended::SetBackImageTransp(bool Value) {
  if (HasBackImage()) FBackImage->Graphic()->SetTransparent(Value);
}

void TCustomPlotPanelExtended::UndoZoomDone() {
  // Zoomed is still true while the handler runs and is cleared only after it returns.
  if (OnUndoZoom) OnUndoZoom(this);
  InvalidateWindow();
  Zoomed = false;
}

void TCustomPlotPanelExtended::PaintBackground(const TRect& Rect) {
  TCanvas3D* C = Canvas3D();
  C->BeginFlatSection();
  // A visible gradient takes the place of the colour. With neither, as for clNone, nothing is
  // painted and what was on the canvas stays.
  if (FGradient && FGradient->Visible()) {
    FGradient->FillGradientRect(C, Rect);
  } else if ((!Printing || PrintDecorations) && Color() != clNone) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->EraseRect(Rect);
  }
  C->EndFlatSection();
}

void TCustomPlotPanelExtended::PaintBorderAndShadow(const TRect& Rect) {
  TCanvas3D* C = Canvas3D();
  C->BeginFlatSection();
  TRect R = Rect;
  // The whole area is first filled with the parent's colour, so the corners the shadow leaves free
  // blend into the surroundings. The panel then shrinks to make room: with a shadow of 4 by 4, a
  // panel of 400 by 250 keeps 396 by 246 for all that follows.
  if (Shadow()->LargerSize() > 0) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Parent() ? Parent()->Brush()->Color() : Color());
    C->EraseRect(R);
    R.Right -= Shadow()->HorizSize();
    R.Bottom -= Shadow()->VertSize();
    Shadow()->DrawForRect(C, R);
  }
  PaintBackground(R);
  // Painted over the background and under the border. An image marked as inside is left out here.
  if (HasBackImage() && !FBackImage->Inside()) DrawBackImage(R, 0);
  DrawBorderAndBevels(R);
  C->EndFlatSection();
}

void TCustomPlotPanelExtended::DrawBackImage(const TRect& Rect, Integer Z) {
  if (!HasBackImage()) return;
  TCanvas3D* C = Canvas3D();
  TGraphic* G = FBackImage->Graphic();
  const Integer PW = G->Width(), PH = G->Height();
  const bool Ortho = View3DOptions()->Orthogonal();
  // Z is the depth at which the image stands, with 0 meaning flat. Only a view in perspective
  // needs the image itself distorted; an orthogonal one just moves its rectangle.
  const bool Projected = !Ortho && Z > 0;
  TRect R = Rect;
  auto ProjectAtDepth = [&](TRect& Box) {
    const TPoint A = C->ProjectToPoint(Box.Left, Box.Top, Z), B = C->ProjectToPoint(Box.Right, Box.Bottom, Z);
    Box = {A.X, A.Y, B.X, B.Y};
    if (!View3D()) ++Box.Top;
  };
  // A stretched image fills exactly its rectangle, so this case is finished before any clipping is
  // set up.
  if (FBackImage->Mode() == pbmStretch) {
    if (Z < 1) {
      C->StretchGraphic(R, G);
    } else if (!Projected) {
      ProjectAtDepth(R);
      C->StretchGraphic(R, G);
    } else {
      C->DrawImageProjected(R, G, Z);
    }
    return;
  }
  const bool Clip = ClippingAllowed();
  if (Clip) {
    if (Z != 0) C->ClipToBox3D(R, 0, DepthPixels);
    else C->ClipToRect(R);
  }
  TScopeGuard Unclip([&] {
    if (Clip) C->RestoreClip();
  });
  // In an orthogonal view the rectangle is projected once and the cases below then place the image
  // flat in it. In perspective R stays unprojected, because DrawImageProjected is given the depth
  // for each picture.
  if (Z > 0 && Ortho) ProjectAtDepth(R);
  const Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
  switch (FBackImage->Mode()) {
    case pbmTile:
      // A picture without size would never advance the loops below, and they would not end.
      if (PW <= 0 || PH <= 0) break;
      // The last row and column may reach past the area: pictures 100 wide in a width of 250 start
      // at 0, 100 and 200, and the clip, where allowed, cuts the third one at 250.
      for (Integer Y = 0; Y < H; Y += PH)
        for (Integer X = 0; X < W; X += PW) {
          if (Projected) C->DrawImageProjected({R.Left + X, R.Top + Y, R.Left + X + PW, R.Top + Y + PH}, G, Z);
          else C->PlaceGraphic(R.Left + X, R.Top + Y, G);
        }
      break;
    case pbmCenter:
    case pbmCustom: {
      // In these modes the picture may cover only part of the area, so the rest gets the normal
      // background first.
      PaintBackground(R);
      TRect Target;
      if (FBackImage->Mode() == pbmCustom) {
        Target = {R.Left + FBackImage->Left(), R.Top + FBackImage->Top(), 0, 0};
      } else {
        // The offset is negative for a picture smaller than the area: 100 wide in 300 gives -100,
        // so it starts 100 to the right. At 400 wide it gives 50, and the picture starts 50 to the
        // left of the area.
        const Integer DX = (PW - W) / 2, DY = (PH - H) / 2;
        Target = {R.Left - DX, R.Top - DY, 0, 0};
      }
      Target.Right = Target.Left + PW;
      Target.Bottom = Target.Top + PH;
      if (Z < 1 || Ortho) C->PlaceGraphic(Target.Left, Target.Top, G);
      else C->DrawImageProjected(Target, G, Z);
      break;
    }
    default:
      break;
  }
}

// Draws directly on the window with a not-xor pen, so a second call with the same corners restores
// the pixels. A moving rectangle is therefore erased by drawing it again before its corners
// change, and pen and colours must be the same both times.
void TCustomPlotPanelExtended::DrawZoomRectangle() {
  TPlotCanvas3D* C = Canvas3D();
  if (C->Canvas() != DeviceCanvas()) C->BindCanvas(DeviceCanvas());
  TPlotZoom* Z = FZoom.get();
  const TPenMode OldZoomMode = Z->Pen()->Mode();
  const Integer OldBackMode = C->QueryBackMode();
  const TPenMode OldPenMode = C->Pen()->Mode();
  const TColor OldPenColor = C->Pen()->Color();
  // System colours are only codes, so the colour is resolved to plain RGB before its complement is
  // taken.
  const TColor B = static_cast<TColor>(ColorToRGB(EffectiveBackColor()));
  // Mixing the pen with the inverted background cancels what not-xor does to that background, so
  // the line appears in the pen's own colour. On C0C0C0 the contrast is 3F3F3F, a white pen
  // becomes C0C0C0, and not-xor of two equal values gives FFFFFF, white.
  const TColor Contrast = static_cast<TColor>(0xFFFFFF - B);
  if (Z->BrushIfAny()) ApplyBrushContrast(Z->Brush()->Color() ^ Contrast, Z->Brush(), B);
  else C->Brush()->SetStyle(bsClear);
  Z->Pen()->SetMode(pmNotXor);
  // A white not-xor pen changes no pixel: on a white panel the default pen
  // would draw nothing, so it inverts instead.
  TColor PenColor = (Z->Pen()->Color() ^ Contrast) & 0xFFFFFF;
  if (PenColor == 0xFFFFFF) PenColor = clBlack;
  C->SelectChartPen(Z->Pen(), PenColor);
  // Keeps the gaps of a dashed line or a hatch from being filled with the background colour.
  if (!Z->BrushIfAny() || Z->Brush()->Style() == bsClear) C->ApplyBackMode(TRANSPARENT);
  DeviceCanvas()->Rectangle(Z->X0, Z->Y0, Z->X1, Z->Y1);
  // The pen belongs to the user's settings and the canvas is shared with normal painting, so the
  // borrowed modes and the pen colour are put back.
  Z->Pen()->SetMode(OldZoomMode);
  C->ApplyBackMode(OldBackMode);
  C->Pen()->SetMode(OldPenMode);
  C->Pen()->SetColor(OldPenColor);
}

void TCustomPlotPanelExtended::TakeSettingsFrom(TPersistent* Source) {
  if (auto* P = dynamic_cast<TCustomPlotPanelExtended*>(Source)) {
    // An image or gradient that the source lacks is removed here as well, and asking through the
    // IfAny calls creates none in the source.
    SetBackImage(P->BackImageIfAny());
    SetGradient(P->GradientIfAny());
    FAllowPanning = P->AllowPanning();
    FZoom->Assign(P->Zoom());
  }
  // Comes last because it ends with a repaint request, which then covers the fields copied above
  // too. It also deals with sources of other classes.
  TCustomPlotPanel::TakeSettingsFrom(Source);
}

void TCustomPlotPanelExtended::DefineProperties(TFiler* Filer) {
  TCustomPlotPanel::DefineProperties(Filer);
  // These three entries are only read: stored charts may carry the values on the panel itself, and
  // they are passed on to the zoom object, which publishes them under its own names.
  Filer->DefineProperty("AllowZoom", [this](TReader* R) { FZoom->Allow = R->ReadBoolean(); }, nullptr, false);
  Filer->DefineProperty("AnimatedZoom", [this](TReader* R) { FZoom->Animated = R->ReadBoolean(); }, nullptr,
                        false);
  Filer->DefineProperty("AnimatedZoomSteps", [this](TReader* R) { FZoom->AnimatedSteps = R->ReadInteger(); },
                        nullptr, false);
  const TRect& M = PrintMargins();
  // The same 15 percent that the reader below assumes for missing values. If one changes the other
  // must follow, or margins left out of the file would load differently.
  const bool NonDefault = M.Left != 15 || M.Top != 15 || M.Right != 15 || M.Bottom != 15;
  Filer->DefineProperty(
      "PrintMargins",
      [this](TReader* R) {
        // A list shorter than four keeps 15 for the rest: 10, 20 loads as 10, 20, 15, 15.
        Integer V[4] = {15, 15, 15, 15};
        R->ReadListBegin();
        for (Integer& X : V)
          if (!R->EndOfList()) X = R->ReadInteger();
        // Anything beyond four values is not ours to keep.
        while (!R->EndOfList()) R->ReadInteger();
        R->ReadListEnd();
        SetPrintMargins({V[0], V[1], V[2], V[3]});
      },
      [this](TWriter* W) {
        // The order left, top, right, bottom has to match the reader above, since the values carry
        // no names in the stream.
        const TRect& P = PrintMargins();
        W->WriteListBegin();
        W->WriteInteger(P.Left);
        W->WriteInteger(P.Top);
        W->WriteInteger(P.Right);
        W->WriteInteger(P.Bottom);
        W->WriteListEnd();
      },
      NonDefault);
}
