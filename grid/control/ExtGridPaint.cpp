// The cell painter: the layers of one cell in their order, the borders, the
// 3-D edges of fixed cells, tree lines, the background bitmap, the frame of
// a pending edit and the column-sizing line.
#include "grid/control/ExtGridPainter.h"

#include "grid/control/ExtGridPaint.h"
#include "grid/control/ExtGridFunctions.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/text/VovAdorDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>

// Draws grid cells through a painter object and gives the grid thin wrappers that forward to it. A
// paint starts in the grid's Paint, which opens a painter pass, lets the base class paint, and
// closes the pass before framing a pending edit. Within a pass the painter keeps one cached answer
// on tree lines, which the row indent and the cell painter both use. The cell painter works on a
// single canvas whose brush, font and pen carry over from layer to layer, so colours are saved
// early and put back after steps that may change them. The border, sizing-line and window-frame
// routines each restore or release what they select.
void TExtStringGrid::SetZoomDelta(Integer Value) {
  if (FZoomDelta == Value) return;
  FZoomDelta = Value;
  Invalidate();
}

TColor TExtStringGrid::SelectionFrameColor() const { return FPainter->SelectionFrameColor(); }

// The painter holds the colour and the grid holds no copy, so the comparison goes through the
// painter. Setting the same value again causes no repaint.
void TExtStringGrid::SetSelectionFrameColor(TColor Value) {
  if (FPainter->SelectionFrameColor() == Value) return;
  FPainter->SetSelectionFrameColor(Value);
  Invalidate();
}

TColor TExtStringGrid::CommentColor() const { return FPainter->CommentColor(); }

void TExtStringGrid::SetCommentColor(TColor Value) {
  if (FPainter->CommentColor() == Value) return;
  FPainter->SetCommentColor(Value);
  Invalidate();
}

// Resetting the pass number to -1 drops the cached tree answer, so the first query of this pass
// walks the rows again even if the top row has not moved.
void TExtGridPainter::BeginPass() {
  FPainting = true;
  FTreePass = -1;
}

// The grid holds no node count of its own: whether tree lines show is
// decided from the rows on screen (a walk over them, not over the grid),
// once per paint while painting.
bool TExtGridPainter::TreeLinesShown() {
  // The cached answer counts only while painting, for the same pass and the same top row. A query
  // outside a paint walks the rows afresh, so changed node levels are seen at once.
  if (FPainting && FTreePass == FGrid.PaintPass() && FTreeTop == FGrid.TopRow()) return FTreeShown;
  FTreePass = FGrid.PaintPass();
  FTreeTop = FGrid.TopRow();
  FTreeShown = false;
  // The walk goes one row beyond the top row plus the visible count and is cut at the last row.
  // With top row 10 and 5 visible rows it covers 10 to 16, or 10 to 11 if the grid has 12 rows. It
  // ends early at the first row that qualifies.
  const Integer Last = std::min(FGrid.RowCount() - 1, FGrid.TopRow() + FGrid.VisibleRowCount() + 1);
  for (Integer R = FGrid.TopRow(); R <= Last && !FTreeShown; ++R) {
    const TCellProperties* P = FGrid.RawCellProps(0, R);
    FTreeShown = P && (P->NodeLevel() > 0 || FGrid.IsNodeRow(R));
  }
  return FTreeShown;
}

// The indent is the row's node level times the node indent: level 2 with an indent of 20 gives 40.
// Rows without properties get 0, and so does every row while no tree lines show.
Integer TExtGridPainter::RowIndent(Integer ARow) {
  if (!FGrid.TreeLinesShown()) return 0;
  const TCellProperties* P = FGrid.RawCellProps(0, ARow);
  return P ? P->NodeLevel() * FGrid.CellNode()->NodeIndent() : 0;
}

void TExtGridPainter::DrawCellContent(TCanvas* C, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  TCellPaint P;
  P.C = C;
  // 1.-2.
  FGrid.SetCtl3D(!FGrid.Flat());
  P.Col = ACol;
  P.RealCol = FGrid.RealColOf(ACol);
  P.Row = ARow;
  // Only when disjunct row selection and persistent row selection are both on is the selection row
  // the real row; otherwise it is the row as displayed.
  P.SelRow = FGrid.MouseActions()->DisjunctRowSelect() && FGrid.MouseActions()->RowSelectPersistent() ? FGrid.RealRowOf(ARow) : ARow;
  P.State = AState;
  // 3.
  TColor ColorTo = clNone;
  // Brush, font and alignments are handed over here, so the highlight colour, the zoom and the
  // saved colours below must come after this call.
  FGrid.CellAppearance(ACol, ARow, P.State, false, false, true, C->Brush(), ColorTo, C->Font(), P.HAlign, P.VAlign);
  P.Graphic = FGrid.CellGraphicLayout(P.RealCol, ARow, P.GW, P.GH, P.TextToo, P.GHAlign, P.GVAlign);
  // Right to left the graphic changes sides with the text (the alignment
  // came mirrored from the cell's appearance).
  if (FGrid.UseRightToLeftAlignment()) P.GHAlign = MirroredGraphicAlign(P.GHAlign);
  // 4.-5.
  if (P.State.Contains(gdSelected) && !P.State.Contains(gdFocused) && FGrid.SelectionColor() == clNone)
    C->Brush()->SetColor(clHighlight);
  // The zoom applies to the font size as it stands after the appearance call, so a cell's own font
  // is zoomed too.
  if (FGrid.ZoomDelta() != 0) C->Font()->SetSize(ZoomedFontSize(C->Font()->Size(), FGrid.ZoomDelta()));
  // 6.
  const bool Indicator = P.RealCol == 0 && ARow == FGrid.Row() && FGrid.FixedCols() > 0 && !FGrid.RowIndicator()->Empty();
  if (Indicator) {
    DrawBitmapTransparent(C, FGrid.RowIndicator(), FGrid.FixedColor(), ARect);
    // Text and graphic start to the right of the indicator. Only the outer rectangle R is widened
    // again later, after the cell borders are drawn.
    ARect.Left += FGrid.RowIndicator()->Width();
  }
  // 7.
  const TColor KeptBrush = C->Brush()->Color(), KeptFont = C->Font()->Color();
  // 8.
  P.FixedLook = FGrid.DrawAsFixed(ACol, ARow) || ACol < FGrid.FixedCols() || ARow < FGrid.FixedRows();
  if (P.FixedLook && (FGrid.Look() == glQol || FGrid.Look() == glXP) && !FGrid.Flat()) {
    FillGradient(C, FGrid.LookColorFrom(), FGrid.LookColorTo(), 10, ARect, false);
    C->Brush()->SetColor(KeptBrush);
  }
  // 9.
  const Integer KeptRight = ARect.Right;
  if (!FGrid.DrawAsFixed(ACol, ARow) && FGrid.ControlLook()->DropDownAlwaysVisible()) {
    TEditorType Editor = edNormal;
    FGrid.GetCellEditor(ACol, ARow, Editor);
    if (Editor == edComboEdit || Editor == edComboList) {
      DrawComboButton(C, FGrid.HandleAllocated() ? FGrid.Handle() : nullptr, ARect, FGrid.IsWinXP());
      C->Brush()->SetColor(KeptBrush);
      // The button takes 16 pixels from the text only: a right edge of 100 becomes 84 for the text
      // and returns to 100 for the borders, the graphic and the handlers.
      ARect.Right -= 16;
    }
  }
  // 10.
  P.R = ARect;
  DrawCellText(P);
  ARect.Right = KeptRight;
  C->Brush()->SetColor(KeptBrush);
  C->Font()->SetColor(KeptFont);
  // 11.
  TRect R{ARect.Left - 1, ARect.Top - 1, ARect.Right + 1, ARect.Bottom + 1};
  DrawCellBorders(C, P.RealCol, ARow, R);
  // The borders above began after the indicator; the edges and tree lines below span the whole
  // cell, so the width is given back only now.
  if (Indicator) R.Left -= FGrid.RowIndicator()->Width();
  // 12. Measured from the cell without its own grid line (drawn inside the
  // cell's right and bottom edge here), so that every edge stays in the cell.
  if (P.FixedLook && !FGrid.Flat()) {
    const TRect L{R.Left, R.Top, R.Right - 1, R.Bottom - 1};
    const TColor Dark = HalveColor(FGrid.FixedColor());
    auto Line = [C](TColor Color, std::initializer_list<TPoint> Points) {
      C->Pen()->SetColor(Color);
      C->Pen()->SetWidth(1);
      C->Polyline(std::vector<TPoint>(Points));
    };
    if (FGrid.Look() == glClassic) {
      TRect E = L;
      DrawEdge(C->Handle(), E, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
      E = L;
      DrawEdge(C->Handle(), E, BDR_RAISEDINNER | BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
      Line(clBlack, {{L.Right - 1, L.Top}, {L.Right - 1, L.Bottom - 1}, {L.Left - 1, L.Bottom - 1}});
    } else if (FGrid.Look() == glQol || FGrid.Look() == glXP || FGrid.Look() == glSoft) {
      const TRect E{L.Left - 1, L.Top - 1, L.Right + 1, L.Bottom};
      // The soft look draws its horizontal edges only with goFixedHorzLine, while the other two
      // looks draw them regardless of that option.
      const bool Horz = FGrid.Look() != glSoft || FGrid.Options().Contains(goFixedHorzLine);
      if (Horz) {
        Line(Dark, {{E.Left, E.Bottom - 1}, {E.Right - 1, E.Bottom - 1}});
        Line(clWhite, {{E.Right, E.Top + 1}, {E.Left + 1, E.Top + 1}, {E.Left + 1, E.Bottom - 1}});
      }
      if (FGrid.Look() == glSoft && FGrid.Options().Contains(goFixedVertLine)) {
        Line(Dark, {{E.Right - 2, E.Top}, {E.Right - 2, E.Bottom - 1}});
        Line(clWhite, {{E.Right - 1, E.Top}, {E.Right - 1, E.Bottom - 1}});
      }
    }
  }
  // 13.
  if (FGrid.FixedRightCols() > 0 && P.RealCol >= FGrid.ColCount() + FGrid.HiddenColCount() - FGrid.FixedRightCols() && FGrid.Look() != glClassic &&
      !FGrid.Ctl3D()) {
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetWidth(1);
    if (FGrid.Options().Contains(goFixedHorzLine)) {
      C->Polyline({{R.Left - 1, R.Top - 1}, {R.Right + 1, R.Top - 1}});
      C->Polyline({{R.Left - 1, R.Bottom + 1}, {R.Right + 1, R.Bottom + 1}});
    }
    if (FGrid.Options().Contains(goFixedVertLine)) {
      C->Polyline({{R.Left - 1, R.Top - 1}, {R.Left - 1, R.Bottom + 1}});
      C->Polyline({{R.Right + 1, R.Top - 1}, {R.Right + 1, R.Bottom + 1}});
    }
  }
  // 14.
  if (P.RealCol == 0 && ARow >= FGrid.FixedRows() && FGrid.CellNode()->ShowTree() && FGrid.TreeLinesShown()) {
    C->Pen()->SetColor(clSilver);
    C->Pen()->SetWidth(1);
    const Integer Indent = FGrid.CellNode()->NodeIndent(), H = Indent / 2;
    const TCellProperties* Props = FGrid.RawCellProps(0, ARow);
    const Integer Level = Props ? Props->NodeLevel() : 0;
    const Integer Mid = R.Top + (R.Bottom - R.Top) / 2;
    // Tree lines lie to the left of R.Left. With an indent of 20 and R.Left at 100, the branch
    // starts at 90, and a level 2 row has further verticals at 70 and 50. Level 0 rows get no
    // branch.
    if (Level > 0) C->Polyline({{R.Left - H, Mid}, {R.Right, Mid}});
    // Kind 1 ends the vertical at the middle of the row; kind 2 carries it 4 pixels past the
    // bottom. Other values draw no vertical here.
    const Integer Kind = FGrid.NodeLineKind(ARow);
    if (Kind == 1) C->Polyline({{R.Left - H, R.Top}, {R.Left - H, Mid}});
    else if (Kind == 2) C->Polyline({{R.Left - H, R.Top}, {R.Left - H, R.Bottom + 4}});
    for (Integer K = 1; K <= Level; ++K) {
      const Integer X = R.Left - H - Indent * K;
      C->Polyline({{X, R.Top}, {X, Mid}, {X, R.Bottom + 4}});
    }
    C->Pen()->SetStyle(psSolid);
  }
  // 15.
  if (P.Graphic) {
    // The text rectangle may have been shortened for the drop-down button, so the graphic gets the
    // full cell again, still without the indicator.
    P.R = ARect;
    DrawCellGraphic(P);
  }
  // 16.
  if (FGrid.OnDrawCell()) {
    const TRect Inner{ARect.Left + 1, ARect.Top + 1, ARect.Right - FGrid.GridLineWidth(), ARect.Bottom - FGrid.GridLineWidth()};
    // Handlers run after the painter's own layers and can draw over them. They receive the state
    // the caller passed in, not the copy in P.
    FGrid.OnDrawCell()(&FGrid, P.RealCol, ARow, Inner, AState);
  }
  // 17.
  if (FGrid.OnCustomCellDraw()) FGrid.OnCustomCellDraw()(&FGrid, C, P.RealCol, ARow, AState, ARect, false);
  // 18.
  if (!FGrid.HideFocusRect() && !FGrid.Options().Contains(goRowSelect) && FGrid.Focused()) {
    // The comparison uses the base cell, so a cell that maps to the current cell is framed as
    // well.
    const TPoint B = FGrid.BaseCellOf(ACol, ARow);
    if (B.X == FGrid.Col() && B.Y == FGrid.Row()) {
      // A line width of 1 gives G = 0 and a frame ending one pixel inside right and bottom; a
      // width of 3 gives G = 2 and moves left and top out by 2, right and bottom out by 1.
      const Integer G = FGrid.GridLineWidth() - 1;
      const TRect F{ARect.Left - G, ARect.Top - G, ARect.Right + G - 1, ARect.Bottom + G - 1};
      // The handlers above may have left other colours on the canvas, so both are set again before
      // the focus frame.
      C->Brush()->SetColor(KeptBrush);
      C->Font()->SetColor(clBlack);
      C->DrawFocusRect(F);
    }
  }
}

// Only the borders OnGetCellBorder names are drawn, each with its own pen
// (OnGetCellBorderProp); the pen is inset by half its width from the lines.
void TExtGridPainter::DrawCellBorders(TCanvas* C, Integer ACol, Integer ARow, TRect R) {
  TPen Kept;
  // GetCellBorder receives the canvas pen and may change it, so the pen is saved first and
  // restored on both ways out.
  Kept.Assign(C->Pen());
  TCellBorders Borders;
  FGrid.GetCellBorder(ACol, ARow, C->Pen(), Borders);
  if (Borders.Empty()) {
    C->Pen()->Assign(&Kept);
    return;
  }
  TPen Pens[4];
  // All four pens start as copies of the common pen, so a handler needs to change only the sides
  // that differ. Their order is left, top, right, bottom, and the event takes the row before the
  // column.
  for (TPen& Pen : Pens) Pen.Assign(C->Pen());
  if (FGrid.OnGetCellBorderProp()) FGrid.OnGetCellBorderProp()(&FGrid, ARow, ACol, &Pens[0], &Pens[1], &Pens[2], &Pens[3]);
  const Integer W = C->Pen()->Width();
  // The inset comes from the common pen, not from the pens of single sides, and rounds up: width 1
  // gives 1, width 3 gives 2. Without grid lines in that direction it is 0.
  const Integer IX = FGrid.Options().Contains(goVertLine) ? (W + 1) / 2 : 0;
  const Integer IY = FGrid.Options().Contains(goHorzLine) ? (W + 1) / 2 : 0;
  R = {R.Left + IX, R.Top + IY, R.Right - IX, R.Bottom - IY};
  auto Draw = [C](TPen& Pen, TPoint A, TPoint B) {
    C->Pen()->Assign(&Pen);
    C->MoveTo(A.X, A.Y);
    C->LineTo(B.X, B.Y);
  };
  if (Borders.Contains(cbLeft)) Draw(Pens[0], {R.Left - 1, R.Top}, {R.Left - 1, R.Bottom});
  if (Borders.Contains(cbRight)) Draw(Pens[2], {R.Right - 1, R.Top}, {R.Right - 1, R.Bottom});
  if (Borders.Contains(cbTop)) Draw(Pens[1], {R.Left, R.Top}, {R.Right, R.Top});
  if (Borders.Contains(cbBottom)) Draw(Pens[3], {R.Left, R.Bottom - 1}, {R.Right, R.Bottom - 1});
  C->Pen()->Assign(&Kept);
}

void TExtGridPainter::DrawFixedBackground(TCanvas* C, const TRect& R) {
  TBitmap* B = FGrid.BackGround()->Bitmap();
  const TRect Pic{FGrid.BackGround()->Left(), FGrid.BackGround()->Top(), FGrid.BackGround()->Left() + B->Width(),
                  FGrid.BackGround()->Top() + B->Height()};
  // Only the overlap of cell and picture is copied. A picture from 50 to 150 and a cell from 120
  // to 200 give the target 120 to 150 and the source 70 to 100. No overlap, or an empty bitmap,
  // draws nothing.
  const TRect D{std::max(R.Left, Pic.Left), std::max(R.Top, Pic.Top), std::min(R.Right, Pic.Right),
                std::min(R.Bottom, Pic.Bottom)};
  if (D.Right <= D.Left || D.Bottom <= D.Top) return;
  SetBkMode(C->Handle(), TRANSPARENT);
  const TRect S{D.Left - Pic.Left, D.Top - Pic.Top, D.Right - Pic.Left, D.Bottom - Pic.Top};
  C->CopyRect(D, B->Canvas(), S);
}

// The tile offsets come from the prefix sums of the column widths and row
// heights: the same offsets as summing every size before the cell, without
// a walk over the rows above.
void TExtGridPainter::DrawTiledBackground(TCanvas* C, const TRect& R) {
  TBitmap* B = FGrid.BackGround()->Bitmap();
  const Integer BW = B->Width(), BH = B->Height();
  // An empty bitmap must leave here, because its size is the divisor below.
  if (BW <= 0 || BH <= 0) return;
  const auto Cell = FGrid.MouseCoord(R.Left + 1, R.Top + 1);
  if (Cell.X < 0 || Cell.Y < 0) return;
  const bool Normal = FGrid.BackGround()->Cells() == bcNormal;
  // In bcNormal mode the pattern starts at the first cell that is not fixed; otherwise it starts
  // at the grid's first column and row.
  const Int64 X0 = FGrid.ColOffset(Cell.X) - (Normal ? FGrid.ColOffset(FGrid.FixedCols()) : 0);
  const Int64 Y0 = FGrid.RowOffset(Cell.Y) - (Normal ? FGrid.RowOffset(FGrid.FixedRows()) : 0);
  // Offsets are negative for fixed cells in bcNormal mode, and % keeps the sign. Adding the size
  // brings them into range: -30 with a width of 100 gives 70.
  const Integer OX = Integer(((X0 % BW) + BW) % BW), OY = Integer(((Y0 % BH) + BH) % BH);
  // Only the first tile in each direction starts inside the bitmap; later ones start at 0. With
  // width 100, offset 70 and a span from 9 to 200, the pieces are 30, 100 and 61 wide.
  for (Integer Y = R.Top - 1, SY = OY; Y < R.Bottom; SY = 0) {
    const Integer TH = std::min(BH - SY, R.Bottom - Y);
    for (Integer X = R.Left - 1, SX = OX; X < R.Right; SX = 0) {
      const Integer TW = std::min(BW - SX, R.Right - X);
      C->CopyRect({X, Y, X + TW, Y + TH}, B->Canvas(), {SX, SY, SX + TW, SY + TH});
      X += TW;
    }
    Y += TH;
  }
}

void TExtStringGrid::Paint() {
  Canvas()->Pen()->SetStyle(psSolid);
  FPainter->BeginPass();
  {
    // The guard ends the pass even if the base class throws, and the inner block makes it end
    // before the edit frame is drawn.
    TScopeGuard Done([this] { FPainter->EndPass(); });
    TBaseGrid::Paint();
  }
  if (EditPending()) {
    const bool Lines = Options().Contains(goVertLine) || Options().Contains(goHorzLine);
    // Without visible grid lines the frame takes the grid's own background colour. The clear brush
    // below keeps the cell's content from being filled over.
    Canvas()->Pen()->SetColor(GridLineWidth() < 1 || !Lines ? Color() : GridLineColor());
    Canvas()->Brush()->SetStyle(bsClear);
    Canvas()->Rectangle(CellRect(Col(), Row()));
    Canvas()->Brush()->SetStyle(bsSolid);
  }
  Canvas()->Pen()->SetColor(clBlack);
}

void TExtStringGrid::DrawFlatFrame() {
  if ((FLook != glSoft && FLook != glQol && FLook != glXP) || BorderStyle() != bsSingle || FFlat ||
      !HandleAllocated())
    return;
  // The border lies outside the client area, so a window DC is needed; its coordinates start at
  // the window's top left corner.
  HDC Dc = GetWindowDC(Handle());
  if (!Dc) return;
  const Integer W = Width(), H = Height();
  auto Outline = [Dc](COLORREF Colour, const TPoint (&Points)[5]) {
    HPEN Pen = CreatePen(PS_SOLID, 1, Colour);
    HGDIOBJ Old = SelectObject(Dc, Pen);
    Polyline(Dc, Points, 5);
    // The old pen has to go back first, since GDI does not delete a pen that is still selected
    // into a DC.
    SelectObject(Dc, Old);
    DeleteObject(Pen);
  };
  Outline(0x808080, {{1, H}, {1, 1}, {W - 2, 1}, {W - 2, H - 2}, {1, H - 2}});
  // The outermost ring takes the parent's colour, so the grey ring one pixel further in appears as
  // the border.
  if (Parent())
    Outline(COLORREF(ColorToRGB(Parent()->Brush()->Color())),
            {{0, H}, {0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}});
  ReleaseDC(Handle(), Dc);
}

void TExtStringGrid::RepaintFrame() {
  // A region value of 1 asks for the whole frame to be repainted.
  if (HandleAllocated()) Perform(WM_NCPAINT, 1, 0);
}

// The platform paints its border first; the flat frame goes over it unless
// an update bracket is open.
void TExtStringGrid::WMNCPaint(TMessage& Message) {
  TBaseGrid::Dispatch(Message);
  // On this way out Message.Result stays as the base class left it.
  if (FUpdateDepth > 0) return;
  DrawFlatFrame();
  Message.Result = 0;
}

void TExtStringGrid::DrawColumnSizingLine(Integer X) {
  TCanvas* C = Canvas();
  TPen Kept;
  Kept.Assign(C->Pen());
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetStyle(psDot);
  C->Pen()->SetMode(pmXor);
  C->Pen()->SetWidth(1);
  // The line reaches the control's height or the bottom of the last row, whichever is lower on the
  // screen.
  const Integer Bottom = std::max(Height(), CellRect(0, RowCount() - 1).Bottom);
  C->MoveTo(X, 0);
  C->LineTo(X, Bottom);
  C->Pen()->Assign(&Kept);
}

// ---------------------------------------------------------------- the grid's side

bool TExtStringGrid::TreeLinesShown() { return FPainter->TreeLinesShown(); }
// The painter calls back into the grid for the tree-line state, which forwards to the painter
// again, so both sides share one cached answer.
Integer TExtStringGrid::RowIndent(Integer ARow) { return FPainter->RowIndent(ARow); }
void TExtStringGrid::DrawCellContent(TCanvas* C, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  FPainter->DrawCellContent(C, ACol, ARow, ARect, AState);
}
void TExtStringGrid::DrawFixedBackground(TCanvas* C, const TRect& R) { FPainter->DrawFixedBackground(C, R); }
void TExtStringGrid::DrawTiledBackground(TCanvas* C, const TRect& R) { FPainter->DrawTiledBackground(C, R); }
void TExtStringGrid::DrawCheckBox(TCanvas* C, const TRect& R, bool Checked, bool Enabled, TGridControlStyle Style) {
  FPainter->DrawCheckBox(C, R, Checked, Enabled, Style);
}
void TExtStringGrid::DrawRadioGroup(TCanvas* C, const TRect& R, TGridDrawState State, Integer Count, Integer Selected,
                                    bool Horizontal, bool Disabled, const std::string& CellText,
                                    const TStrings* Items) {
  FPainter->DrawRadioGroup(C, R, State, Count, Selected, Horizontal, Disabled, CellText, Items);
}
void TExtStringGrid::DrawSortIndicator(TCanvas* C, Integer ACol, Integer X, Integer Y) {
  FPainter->DrawSortIndicator(C, ACol, X, Y);
}
void TExtStringGrid::PaintRTFCell(Integer ACol, Integer ARow, TCanvas* C, const TRect& R) {
  FPainter->PaintRTFCell(ACol, ARow, C, R);
}
