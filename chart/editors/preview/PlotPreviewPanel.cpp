/*
 * Shows a sheet of paper in a window with the listed panels drawn inside their percentage margins,
 * lets the mouse drag those margins, and prints the panels. The first list entry is the current
 * panel: it is painted last, so it lies on top, and its margins are the ones dragged. A paint
 * computes FPaperRect and from it FMarginRect; dragging changes FMarginRect in pixels, and
 * StoreMargins turns it back into percentages for the panel. Printing uses the same paper
 * geometry, so the page is laid out like the preview. Listed panels are not owned; free
 * notifications take a destroyed one off the list.
 */
#include "chart/editors/preview/PlotPreviewPanel.h"

#include "chart/editors/export/PlotExport.h"
#include "chart/engine/canvas/PlotCanvas.h"
#include "chart/engine/procs/PlotProcsPrint.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/Printers.h"

#include <algorithm>
#include <memory>

namespace {

// Cursors over the drag parts 0..9.
constexpr TCursor DragCursors[10] = {crDefault, crHSplit,   crVSplit,   crHSplit,   crVSplit,
                                     crPlotHand, crSizeNWSE, crSizeNESW, crSizeNESW, crSizeNWSE};


// Works in floating point, so Pixels * 100 cannot overflow: 50 pixels of 432 are 11.57, giving 12.
// Extent must not be 0, which StoreMargins tests before calling.
Integer RoundPercent(Integer Pixels, Integer Extent) {
  return static_cast<Integer>(Round(static_cast<Double>(Pixels) * 100 / Extent));
}

}  // namespace

TPreviewChartPen::TPreviewChartPen(TNotifyEvent ChangeHandler) : TChartPen(std::move(ChangeHandler)) {
  SetStyle(psDot);
  SetSmallDots(true);
}

// --- TPlotPanelsList ---------------------------------------------------------------------

TCustomPlotPanel* TPlotPanelsList::Items(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw ERangeError("previewed panel " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  return FItems[static_cast<size_t>(Index)];
}

Integer TPlotPanelsList::IndexOf(TCustomPlotPanel* Panel) const {
  const auto It = std::find(FItems.begin(), FItems.end(), Panel);
  return It == FItems.end() ? -1 : static_cast<Integer>(It - FItems.begin());
}

void TPlotPanelsList::Insert(Integer Index, TCustomPlotPanel* Panel) {
  // Index may equal Count, which appends; Items, by contrast, stops at Count - 1.
  if (Index < 0 || Index > Count())
    throw ERangeError("previewed panel " + IntToStr(Index) + " outside 0.." + IntToStr(Count()));
  FItems.insert(FItems.begin() + Index, Panel);
}

void TPlotPanelsList::Delete(Integer Index) {
  // Called just for its range check, which throws before the erase could run on a bad index.
  Items(Index);
  FItems.erase(FItems.begin() + Index);
}

// A panel that is not listed is no error here, unlike a bad index in Delete.
void TPlotPanelsList::Remove(TCustomPlotPanel* Panel) { std::erase(FItems, Panel); }

void TPlotPanelsList::Exchange(Integer A, Integer B) {
  // Both indexes are checked before the swap, so a bad one leaves the list unchanged.
  Items(A);
  Items(B);
  std::swap(FItems[static_cast<size_t>(A)], FItems[static_cast<size_t>(B)]);
}

// --- TPlotPreviewPanel -------------------------------------------------------------------

TPlotPreviewPanel::TPlotPreviewPanel(TComponent* AOwner) : TCustomPlotPanelExtended(AOwner) {
  const TNotifyEvent Repaint(this, &TPlotPreviewPanel::RepaintOnChange);
  FMargins = std::make_unique<TPreviewChartPen>(Repaint);
  FPaperShadow = std::make_unique<TPlotShadow>(Repaint);
  FPaperShadow->SetColor(clGray);
  FPaperShadow->SetBothSizes(4);
  SetBounds(Left(), Top(), 432, 312);
}

TPlotPreviewPanel::~TPlotPreviewPanel() {
  // The panels may outlive the preview, so they must drop their reference to it; they are not
  // freed here.
  for (Integer I = 0; I < FPanels.Count(); ++I) FPanels.Items(I)->RemoveFreeNotification(this);
  FPanels.Clear();
}

void TPlotPreviewPanel::SetAsBitmap(bool Value) { ChangeBooleanField(FAsBitmap, Value); }

void TPlotPreviewPanel::SetOrientation(TPlotPreviewPanelOrientation Value) {
  if (FOrientation == Value) return;
  // The printer itself is turned later, when CalcPaperRect or PrintPanels calls ApplyOrientation.
  FOrientation = Value;
  InvalidateWindow();
}

void TPlotPreviewPanel::SetPaperColor(TColor Value) {
  if (FPaperColor == Value) return;
  FPaperColor = Value;
  InvalidateWindow();
}

// Puts a panel at Index, moving it if it is already listed, so that a panel has one entry and one
// free notification. A move shortens the list first, hence the min: with two panels, moving the
// second to index 2 finds one left and inserts at 1.
void TPlotPreviewPanel::ListPanel(TCustomPlotPanel* Value, Integer Index) {
  const Integer Old = FPanels.IndexOf(Value);
  if (Old >= 0) FPanels.Delete(Old);
  else Value->FreeNotification(this);
  FPanels.Insert(std::min(Index, FPanels.Count()), Value);
}

void TPlotPreviewPanel::SetPanel(TCustomPlotPanel* Value) {
  if (Value == Panel() || Value == this) return;
  // The former current panel leaves the list and does not move down. With A, B, C listed, setting
  // C removes A and then moves C to the front, giving C, B. Setting null removes A and makes B
  // current.
  if (FPanels.Count() > 0) {
    TCustomPlotPanel* Old = FPanels.Items(0);
    FPanels.Delete(0);
    Old->RemoveFreeNotification(this);
  }
  // A panel listed further down becomes the current one, not a second entry.
  if (Value) {
    ListPanel(Value, 0);
    // Replaces whatever AsBitmap was set to, so a caller wanting another mode has to set it after
    // the panel.
    FAsBitmap = Value->Canvas3D()->HandlesFullRotation();
  }
  InvalidateWindow();
}

void TPlotPreviewPanel::AddPanel(TCustomPlotPanel* Value) {
  if (!Value || Value == this || FPanels.IndexOf(Value) >= 0) return;
  // The end of the list is painted first, so an added panel lies beneath the others.
  ListPanel(Value, FPanels.Count());
  InvalidateWindow();
}

void TPlotPreviewPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPlotPanelExtended::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The component is part way through its destruction: compare addresses,
  // never cast it down to a panel.
  Integer I = FPanels.Count() - 1;
  while (I >= 0 && static_cast<TComponent*>(FPanels.Items(I)) != AComponent) --I;
  if (I < 0) return;
  FPanels.Delete(I);
  // No repaint is asked for while the preview itself is being destroyed.
  if (!ComponentState().Contains(csDestroying)) InvalidateWindow();
}

// --- Geometry ---------------------------------------------------------------------------------

void TPlotPreviewPanel::ApplyOrientation() {
  // The default setting leaves the printer as the user or other code has set it.
  if (FOrientation == ppoDefault) return;
  TPrinter* P = Printer();
  if (P->Printers()->Count() == 0) return;
  P->SetOrientation(FOrientation == ppoLandscape ? poLandscape : poPortrait);
}

// Gives the printer's page in its present orientation, so the orientation has to be applied first.
// With no printer, or one that raises EPrinter, the screen's size stands in for the page.
TPoint TPlotPreviewPanel::PageSize() {
  try {
    TPrinter* P = Printer();
    if (P->Printers()->Count() > 0) return {P->PageWidth(), P->PageHeight()};
  } catch (const EPrinter&) {
  }
  HDC Screen = GetDC(nullptr);
  const TPoint Size{GetDeviceCaps(Screen, HORZRES), GetDeviceCaps(Screen, VERTRES)};
  ReleaseDC(nullptr, Screen);
  return Size;
}

TRect TPlotPreviewPanel::CalcPaperRect() {
  ApplyOrientation();
  const TPoint Page = PageSize();
  const Integer W = ClientWidth(), H = ClientHeight();
  TRect R;
  // Compares W / H with the page's shape by cross-multiplying, in 64 bits against overflow and
  // without dividing by 0. A client area of 800 by 500 and a page of 2100 by 2970 give 2376000 >
  // 1050000, so height decides: the paper is 490 high from 5 to 495, and 346 wide from 227 to 573.
  if (Int64(W) * Page.Y > Int64(H) * Page.X) {
    const Integer PaperH = H - static_cast<Integer>(Round(H / 50.0));
    R.Top = static_cast<Integer>(Round(H / 100.0));
    R.Bottom = R.Top + PaperH;
    const Integer PaperW = Page.Y > 0 ? MulDiv(PaperH, Page.X, Page.Y) : W;
    R.Left = (W - PaperW) / 2;
    R.Right = R.Left + PaperW;
  } else {
    // Here width decides. At 600 by 500 with a page of 2970 by 2100 the paper is 588 wide from 6
    // to 594, and 416 high from 42 to 458.
    const Integer PaperW = W - static_cast<Integer>(Round(W / 50.0));
    R.Left = static_cast<Integer>(Round(W / 100.0));
    R.Right = R.Left + PaperW;
    const Integer PaperH = Page.X > 0 ? MulDiv(PaperW, Page.Y, Page.X) : H;
    R.Top = (H - PaperH) / 2;
    R.Bottom = R.Top + PaperH;
  }
  return R;
}

// Turns percentages into window pixels within FPaperRect, which must be up to date. For a panel
// printing proportionally it also writes newly computed margins into the panel, so it is more than
// a query.
TRect TPlotPreviewPanel::PanelMarginsRect(TCustomPlotPanel* Panel) {
  TRect P{15, 15, 15, 15};
  if (Panel) {
    if (Panel->PrintProportional() && Printer()->Printers()->Count() > 0)
      Panel->SetPrintMargins(Panel->CalcProportionalMargins());
    P = Panel->PrintMargins();
  }
  const Integer PaperW = FPaperRect.Right - FPaperRect.Left, PaperH = FPaperRect.Bottom - FPaperRect.Top;
  // For paper from 227 to 573, 346 wide, margins of 10 take 35 pixels on either side and give 262
  // to 538.
  return {FPaperRect.Left + MulDiv(P.Left, PaperW, 100), FPaperRect.Top + MulDiv(P.Top, PaperH, 100),
          FPaperRect.Right - MulDiv(P.Right, PaperW, 100), FPaperRect.Bottom - MulDiv(P.Bottom, PaperH, 100)};
}

Integer TPlotPreviewPanel::DragPartAt(Integer X, Integer Y) const {
  // An edge is caught up to 4 pixels away. The test for a vertical edge ignores Y, so its line can
  // be gripped along its whole length, beyond the margin rectangle too.
  const bool NearL = std::abs(X - FMarginRect.Left) < 5, NearR = std::abs(X - FMarginRect.Right) < 5;
  const bool NearT = std::abs(Y - FMarginRect.Top) < 5, NearB = std::abs(Y - FMarginRect.Bottom) < 5;
  Integer Part = 0;
  // Corners come before edges, since a point near a corner is also near two edges.
  if (NearL && NearT) Part = 6;
  else if (NearL && NearB) Part = 8;
  else if (NearR && NearT) Part = 7;
  else if (NearR && NearB) Part = 9;
  else if (NearL) Part = 1;
  else if (NearR) Part = 3;
  else if (NearT) Part = 2;
  else if (NearB) Part = 4;
  else if (RectContainsXY(FMarginRect, X, Y)) return FAllowMove ? 5 : 0;
  // AllowResize governs edges and corners; the inside has returned above and depends on AllowMove
  // alone.
  return FAllowResize ? Part : 0;
}

// --- Painting ---------------------------------------------------------------------------------

void TPlotPreviewPanel::PaintContent(const TRect& Rect) {
  TCanvas3D* C = Canvas3D();
  PaintBorderAndShadow(Rect);
  C->ResetDrawingState();
  // The paper comes first and the event may change it; the margin rectangle and the panels are
  // then placed on the result.
  FPaperRect = CalcPaperRect();
  if (FOnGetPaperRect) FOnGetPaperRect(this, FPaperRect);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetWidth(1);
  C->Pen()->SetMode(pmCopy);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(FPaperColor);
  C->RectangleOfRect(FPaperRect);
  FPaperShadow->DrawForRect(C, FPaperRect);
  FMarginRect = PanelMarginsRect(Panel());
  for (Integer I = FPanels.Count() - 1; I >= 0; --I) PaintPanel(FPanels.Items(I));
  // Drawn after the panels, which would otherwise cover the lines.
  DrawMarginLines();
  C->ResetDrawingState();
  if (OnAfterDraw) OnAfterDraw(this);
}

void TPlotPreviewPanel::PaintPanel(TCustomPlotPanel* Panel) {
  // A paint that comes while the panel is on a page (a print pumping
  // the windows' paints) leaves it to that page.
  if (Panel->Printing) return;
  const TRect R = PanelMarginsRect(Panel);
  // Stored even when the panel turns out too small to draw, so that MouseDown tests against the
  // present position.
  Panel->PreviewRect = R;
  const Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
  // Margins that leave no room (or a panel wider than its paper) draw nothing.
  if (W <= 0 || H <= 0) return;
  TCanvas3D* C = Canvas3D();
  // Printing was false on entry, so resetting it to false restores the former state, after an
  // exception as well.
  Panel->Printing = true;
  TScopeGuard EndPrinting([&] { Panel->Printing = false; });
  // A panel that does not allow clipping may draw beyond its margins but not beyond the paper.
  C->ClipToRect(Panel->ClippingAllowed() ? R : FPaperRect);
  TScopeGuard Unclip([&] { C->RestoreClip(); });
  if (!FShowImage) return;
  if (FAsBitmap) {
    std::unique_ptr<TBitmap> Bmp(PanelBitmap(Panel));
    // Smoothing first scales into a bitmap of the exact target size; otherwise the canvas does the
    // stretching.
    if (FSmoothBitmap) {
      TBitmap Smooth;
      Smooth.SetPixelFormat(pf24bit);
      Smooth.SetSize(W, H);
      SmoothStretch(Bmp.get(), &Smooth, false);
      C->PlaceGraphic(R.Left, R.Top, &Smooth);
    } else {
      C->StretchGraphic(R, Bmp.get());
    }
    return;
  }
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf24bit);
  Bmp.SetSize(W, H);
  // Gives the new bitmap a white ground, which shows wherever the panel paints nothing.
  PatBlt(Bmp.Canvas()->Handle(), 0, 0, W, H, WHITENESS);
  // Through the print path, as the page gets it: the same layout (the print
  // detail included), only at the preview's scale.
  PrintPanelLaidOut(Panel, Bmp.Canvas(), {0, 0, W, H}, {0, 0, W, H});
  C->PlaceGraphic(R.Left, R.Top, &Bmp);
}

// Recomputes the paper itself, because printing or saving may come before any paint or after a
// change of printer. The result starts at 0, 0 and is at least 1 by 1, so it can serve as a base
// for scaling.
TRect TPlotPreviewPanel::PanelLayout(TCustomPlotPanel* Panel) {
  FPaperRect = CalcPaperRect();
  if (FOnGetPaperRect) FOnGetPaperRect(this, FPaperRect);
  const TRect R = PanelMarginsRect(Panel);
  return {0, 0, std::max(1, R.Right - R.Left), std::max(1, R.Bottom - R.Top)};
}

// Renders the panel at its preview size. The caller owns the returned bitmap.
TBitmap* TPlotPreviewPanel::PanelBitmap(TCustomPlotPanel* Panel) {
  const TRect R = PanelMarginsRect(Panel);
  // PaintPanel calls with Printing already set and DrawPanelStretched may not, so the former value
  // is restored, not simply false.
  const bool Old = Panel->Printing;
  Panel->Printing = true;
  Panel->PrintStopped = false;
  TScopeGuard Restore([&] { Panel->Printing = Old; });
  TBMPExportFormat Format;
  Format.SetPanel(Panel);
  Format.SetWidth(std::max(1, R.Right - R.Left));
  Format.SetHeight(std::max(1, R.Bottom - R.Top));
  return Format.MakeBitmap();
}

void TPlotPreviewPanel::DrawPanelStretched(TCustomPlotPanel* Panel, TCanvas* Canvas, const TRect& Rect) {
  std::unique_ptr<TBitmap> Bmp(PanelBitmap(Panel));
  Canvas->StretchDraw(Rect, Bmp.get());
}

void TPlotPreviewPanel::DrawMarginLines() {
  if (!FMargins->Visible()) return;
  TPlotCanvas3D* C = Canvas3D();
  // Outside a paint the lines go straight to the window.
  if (!C->Canvas()) C->BindCanvas(DeviceCanvas());
  C->ApplyPen(FMargins.get());
  // In this mode a second drawing at the same place brings back what was there. MouseMove relies
  // on that to erase the old lines, so position and pen must not change between the two drawings.
  C->Pen()->SetMode(pmNotXor);
  C->Brush()->SetStyle(bsClear);
  C->Brush()->SetColor(FPaperColor);
  C->ApplyBackMode(TRANSPARENT);
  // The lines lie just outside the margin rectangle, at Left - 1 and at Right, and run the full
  // length of the paper.
  C->VerticalLine(FMarginRect.Left - 1, FPaperRect.Top + 1, FPaperRect.Bottom);
  C->VerticalLine(FMarginRect.Right, FPaperRect.Top + 1, FPaperRect.Bottom);
  C->HorizontalLine(FPaperRect.Left + 1, FPaperRect.Right, FMarginRect.Top - 1);
  C->HorizontalLine(FPaperRect.Left + 1, FPaperRect.Right, FMarginRect.Bottom);
  C->ApplyBackMode(OPAQUE);
  C->Pen()->SetMode(pmCopy);
}

// --- Mouse -----------------------------------------------------------------------------------

void TPlotPreviewPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Searches from the end of the list, so where panels overlap the one lying furthest back is
  // taken. Clicking again on an overlap of two panels therefore switches between them. This
  // happens for the right button as well.
  for (Integer I = FPanels.Count() - 1; I >= 0; --I) {
    if (!RectContainsXY(FPanels.Items(I)->PreviewRect, X, Y)) continue;
    if (I != 0) {
      // Swaps the two entries and leaves the others in place: A, B, C becomes C, B, A when C is
      // clicked.
      FPanels.Exchange(0, I);
      FMarginRect = PanelMarginsRect(Panel());
    }
    break;
  }
  if (Button == mbRight) return;
  TCustomPlotPanelExtended::MouseDown(Button, Shift, X, Y);
  // Must follow the change of panel, since the test uses FMarginRect of the panel now current.
  FDragPart = DragPartAt(X, Y);
  if (FDragPart == 5) {
    FAnchorX = X;
    FAnchorY = Y;
    FAnchorRect = FMarginRect;
  }
}

void TPlotPreviewPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomPlotPanelExtended::MouseMove(Shift, X, Y);
  // Outside the paper nothing moves, but the drag goes on when the pointer returns.
  if (Shift.Contains(ssRight) || !RectContainsXY(FPaperRect, X, Y)) return;
  if (FDragPart == 0) {
    // Margins may have changed through the panel since the last paint, so the cursor is chosen
    // from fresh ones.
    FMarginRect = PanelMarginsRect(Panel());
    SetCursor(DragCursors[DragPartAt(X, Y)]);
    return;
  }
  if (!FDragImage) DrawMarginLines();  // erases the old lines
  TRect& M = FMarginRect;
  const TRect& P = FPaperRect;
  // An edge stops one pixel short of the opposite one: margins that cross
  // would give the printer a rectangle turned inside out.
  switch (FDragPart) {
    case 1: M.Left = std::min(X, M.Right - 1); break;
    case 2: M.Top = std::min(Y, M.Bottom - 1); break;
    case 3: M.Right = std::max(X, M.Left + 1); break;
    case 4: M.Bottom = std::max(Y, M.Top + 1); break;
    case 5: {
      // Measured from where the button went down and not from the last move, so rounding in
      // between cannot add up.
      const Integer DX = X - FAnchorX, DY = Y - FAnchorY;
      M = {FAnchorRect.Left + DX, FAnchorRect.Top + DY, FAnchorRect.Right + DX, FAnchorRect.Bottom + DY};
      break;
    }
    case 6:
      // Both edges of a corner move together or not at all; a pointer past the opposite edges
      // leaves the rectangle as it was.
      if (P.Left <= X && X < M.Right && P.Top <= Y && Y < M.Bottom) {
        M.Left = X;
        M.Top = Y;
      }
      break;
    case 7:
      if (M.Left < X && X <= P.Right && P.Top <= Y && Y < M.Bottom) {
        M.Right = X;
        M.Top = Y;
      }
      break;
    case 8:
      if (P.Left <= X && X < M.Right && M.Top < Y && Y <= P.Bottom) {
        M.Left = X;
        M.Bottom = Y;
      }
      break;
    case 9:
      if (M.Left < X && X <= P.Right && M.Top < Y && Y <= P.Bottom) {
        M.Right = X;
        M.Bottom = Y;
      }
      break;
    default: break;
  }
  StoreMargins();
  // With DragImage the whole preview is repainted for each move; without it just the lines are
  // drawn again.
  if (FDragImage) InvalidateWindow();
  else DrawMarginLines();
}

void TPlotPreviewPanel::StoreMargins() {
  TCustomPlotPanel* Current = Panel();
  const Integer PaperW = FPaperRect.Right - FPaperRect.Left, PaperH = FPaperRect.Bottom - FPaperRect.Top;
  // A paper without width or height has no percentages to give.
  if (!Current || PaperW <= 0 || PaperH <= 0) return;
  TRect M{RoundPercent(FMarginRect.Left - FPaperRect.Left, PaperW),
          RoundPercent(FMarginRect.Top - FPaperRect.Top, PaperH),
          RoundPercent(FPaperRect.Right - FMarginRect.Right, PaperW),
          RoundPercent(FPaperRect.Bottom - FMarginRect.Bottom, PaperH)};
  // Rounding may still take two edges a pixel apart to margins that meet:
  // the side being dragged gives way so that the page keeps 1 %.
  const bool LeftMoves = FDragPart == 1 || FDragPart == 6 || FDragPart == 8;
  // An edge's own number or that of a corner touching it counts. For anything else the right or
  // bottom margin is the one that gives way.
  const bool TopMoves = FDragPart == 2 || FDragPart == 6 || FDragPart == 7;
  // On paper 300 pixels wide, edges at 150 and 151 round to 50 and 50, which make 100; if the left
  // edge is being dragged it becomes 99 - 50 = 49.
  if (M.Left + M.Right > 99) (LeftMoves ? M.Left : M.Right) = 99 - (LeftMoves ? M.Right : M.Left);
  if (M.Top + M.Bottom > 99) (TopMoves ? M.Top : M.Bottom) = 99 - (TopMoves ? M.Bottom : M.Top);
  // Switched off before the margins are stored, because PanelMarginsRect would otherwise replace
  // them with computed ones at the next paint.
  Current->SetPrintProportional(false);
  Current->SetPrintMargins(M);
  if (FOnChangeMargins) FOnChangeMargins(this, true, Current->PrintMargins());
}

void TPlotPreviewPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (TCustomPlotPanel* Current = Panel()) Current->CancelMouse = false;
  if (Button == mbRight) return;
  TCustomPlotPanelExtended::MouseUp(Button, Shift, X, Y);
  if (FDragPart == 0) return;
  FDragPart = 0;
  // While lines alone were dragged the panel stayed in its old place; this paints it within the
  // new margins.
  if (!FDragImage) InvalidateWindow();
}

// --- Printing --------------------------------------------------------------------------------

void TPlotPreviewPanel::PrintPanels() {
  // An empty list starts no print job, and past this point Panel() can be used without a null
  // check.
  if (FPanels.Count() == 0) return;
  TScopeGuard DefaultCursor([] { Screen->SetCursor(crDefault); });
  Screen->SetCursor(crHourGlass);
  // Has to come before BeginDoc, as the orientation cannot be changed during a print job.
  ApplyOrientation();
  TPrinter* P = Printer();
  // The preview's own title goes first, then the current panel's name; with neither, the printer
  // keeps the title it had.
  if (!FTitle.empty()) P->SetTitle(FTitle);
  else if (!Panel()->Name().empty()) P->SetTitle(Panel()->Name());
  P->BeginDoc();
  try {
    // Same order as on screen, so panels that overlap cover each other on paper as they do in the
    // preview. They share one page, as no new page is started between them.
    for (Integer I = FPanels.Count() - 1; I >= 0; --I) {
      TCustomPlotPanel* Item = FPanels.Items(I);
      // Laid out as the preview shows it, so that the page is what the
      // preview showed, but drawn at the printer's resolution: the preview's
      // bitmap stretched onto the page would print blurred.
      const TRect Layout = PanelLayout(Item);
      PrintPanelLaidOut(Item, P->Canvas(), Item->PrintMarginsToRect(), Layout);
      // A panel stopped on the user's Escape: the job goes, and with it
      // the file it was writing; a file of that name stays as it was.
      if (Item->PrintStopped) {
        P->Abort();
        // Passes through the handler below, where the Printing test keeps the job from being
        // aborted a second time.
        throw EAbort("The print was stopped");
      }
      Application->ProcessMessages();
    }
    // Raised before EndDoc, while the page is still open for a handler to draw on.
    if (OnAfterDraw) OnAfterDraw(this);
    P->EndDoc();
  } catch (...) {
    // A job whose EndDoc failed has ended already: its message goes on.
    if (P->Printing()) P->Abort();
    throw;
  }
}

// The defaults are what a stored form may leave out, so they have to agree with the values a new
// preview starts with; otherwise a loaded one would differ from the one saved.
void TPlotPreviewPanel::Publish(TPublisher<TPlotPreviewPanel>& P) {
  P.Property("AllowResize", &TPlotPreviewPanel::AllowResize, &TPlotPreviewPanel::SetAllowResize).Default(true);
  P.Property("AllowMove", &TPlotPreviewPanel::AllowMove, &TPlotPreviewPanel::SetAllowMove).Default(true);
  P.Property("AsBitmap", &TPlotPreviewPanel::AsBitmap, &TPlotPreviewPanel::SetAsBitmap).Default(false);
  P.Property("DragImage", &TPlotPreviewPanel::DragImage, &TPlotPreviewPanel::SetDragImage).Default(false);
  P.Property("Orientation", &TPlotPreviewPanel::Orientation, &TPlotPreviewPanel::SetOrientation)
      .Default(ppoDefault);
  P.Property("PaperColor", &TPlotPreviewPanel::PaperColor, &TPlotPreviewPanel::SetPaperColor).Default(clWhite);
  P.Property("ShowImage", &TPlotPreviewPanel::ShowImage, &TPlotPreviewPanel::SetShowImage).Default(true);
  P.Property("SmoothBitmap", &TPlotPreviewPanel::SmoothBitmap, &TPlotPreviewPanel::SetSmoothBitmap).Default(true);
  P.Property("Title", &TPlotPreviewPanel::Title, &TPlotPreviewPanel::SetTitle);
  P.Property("Margins", &TPlotPreviewPanel::Margins, &TPlotPreviewPanel::SetMargins);
  P.Property("PaperShadow", &TPlotPreviewPanel::PaperShadow, &TPlotPreviewPanel::SetPaperShadow);
  P.Property("Shadow", &TPlotPreviewPanel::Shadow, &TPlotPreviewPanel::SetShadow);
  P.Property("Gradient", &TPlotPreviewPanel::Gradient, &TPlotPreviewPanel::SetGradient);
  P.Property("Border", &TPlotPreviewPanel::Border, &TPlotPreviewPanel::SetBorder);
  P.Property("BorderRound", &TPlotPreviewPanel::BorderRound, &TPlotPreviewPanel::SetBorderRound).Default(0);
  P.Property("OnChangeMargins", &TPlotPreviewPanel::OnChangeMargins, &TPlotPreviewPanel::SetOnChangeMargins);
  P.Property("OnGetPaperRect", &TPlotPreviewPanel::OnGetPaperRect, &TPlotPreviewPanel::SetOnGetPaperRect);
}
