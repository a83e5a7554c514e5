// The text layer of the cell painter: selection colours, the background
// bitmap, the selection frame, plain, mark-up, rich and wide text placed
// beside the cell's graphic, links, error marks and the sort indicator.
#include "grid/control/ExtGridPainter.h"

#include "grid/control/ExtGridPaint.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/control/ExtRichEdit.h"
#include "grid/text/VovAdor.h"
#include "grid/text/VovAdorDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

// The header of the sort column, or of a column in the sort list, in the sort row.
bool TExtGridPainter::SortMarkShown(Integer ACol, Integer ARow) {
  // Besides being switched on, the mark needs the sort row, at least one fixed row and more than
  // two rows in all. FindSortColumn returns a negative number for a column that is not in the sort
  // list. DrawCellText uses this answer to reserve room and adds a further test before it draws
  // the mark.
  const TSortSettings* S = FGrid.SortSettings();
  if (!S->Show() || ARow != S->Row() || FGrid.RowCount() <= 2 || FGrid.FixedRows() == 0) return false;
  if (ACol != S->Column() && FGrid.SortIndexes()->FindSortColumn(ACol) < 0) return false;
  return ACol >= FGrid.FixedCols() || S->FixedCols();
}

// Prepares the colours, background and selection frame, then draws the text by its kind; mark-up,
// rich and wide text return early. The widths left in P are what DrawCellGraphic uses to place a
// graphic beside the text. The brush and font colours chosen in the first steps carry through to
// the drawing below, so the steps cannot be reordered freely.
void TExtGridPainter::DrawCellText(TCellPaint& P) {
  TCanvas* C = P.C;
  TRect R = P.R;
  // 1. Selection colours.
  const bool DisRows = FGrid.MouseActions()->DisjunctRowSelect(), DisCols = FGrid.MouseActions()->DisjunctColSelect();
  const bool MarkedCell = (DisRows || FGrid.Options().Contains(goRowSelect)) && P.RealCol >= FGrid.FixedCols() &&
                          P.Row >= FGrid.FixedRows() && FGrid.MarkedAt(P.Col, P.SelRow, true);
  const bool Selected = P.State.Contains(gdSelected) || MarkedCell ||
                        (DisCols && P.Row >= FGrid.FixedRows() && FGrid.MarkedAt(P.Col, P.Row, false));
  TColor LinkColor = FGrid.URLColor();
  // The focused cell stays unhighlighted unless goDrawFocusSelected is set. Selected is kept apart
  // because the rich and wide branches test it for themselves.
  bool ShowsSelected =
      Selected && (!P.State.Contains(gdFocused) || FGrid.Options().Contains(goDrawFocusSelected)) && FGrid.ShowSelection();
  if (ShowsSelected) {
    if (FGrid.SelectionColor() != clNone) C->Brush()->SetColor(FGrid.SelectionColor());
    if (FGrid.SelectionTextColor() != clNone) C->Font()->SetColor(FGrid.SelectionTextColor());
    LinkColor = FGrid.SelectionTextColor();
  }
  // 2. The text as shown.
  std::string Text;
  FGrid.DisplayCellText(P.RealCol, P.Row, Text);
  const Integer Kind = CellTextKind(Text, FGrid.EnableHTML());
  // Kind is not worked out again after the calculation, so the result is drawn as plain text even
  // if it contains mark-up.
  if (Kind == 3) FGrid.CalcCellText(P.RealCol, P.Row, Text);
  Integer ErrFrom = 0, ErrLen = 0;
  FGrid.CellErrorRange(P.RealCol, P.Row, ErrFrom, ErrLen);
  // The mask has one sign for each character, not for each byte: "né" takes three bytes in UTF-8
  // but gives two signs. Since it replaces Text, the measuring below also sees only the mask.
  if (FGrid.CellIsPassword(P.RealCol, P.Row)) Text.assign(size_t(Utf8Length(Text)), FGrid.PasswordChar());
  // 3. Filter button.
  const bool Filter = P.Row == 0 && FGrid.HasFilterButton(P.RealCol);
  if (Filter) DrawResourceBitmap(C, FGrid.FixedColor(), {R.Right - 16, R.Top, R.Right, R.Top + 16}, "GRDFILT");
  // 4. In the disjunct modes an unmarked cell shows unselected, whatever the range says.
  if (P.Col >= FGrid.FixedCols() && P.Row >= FGrid.FixedRows() && !FGrid.PlainSelectDrag() &&
      ((DisRows && !FGrid.MarkedAt(P.Col, P.SelRow, true)) || (DisCols && !FGrid.MarkedAt(P.Col, P.Row, false)))) {
    ShowsSelected = false;
    LinkColor = FGrid.URLColor();
    // The selection colours of the first step are undone by starting again from the grid's own
    // colours. GetCellColor comes last so that the cell's colours can override them.
    C->Brush()->SetColor(FGrid.Color());
    C->Font()->SetColor(FGrid.TControl::Font()->Color());
    FGrid.GetCellColor(P.RealCol, P.Row, P.State, C->Brush(), C->Font());
  }
  // 5. Background bitmap.
  if (!FGrid.BackGround()->Bitmap()->Empty()) {
    const TCellProperties* Props = FGrid.RawCellProps(P.RealCol, P.Row);
    const bool OwnColor = Props && Props->BrushColor() != clNone;
    const TBackGroundCells Cells = FGrid.BackGround()->Cells();
    const bool Fixed = P.State.Contains(gdFixed);
    // The bitmap is left out where the cell has a brush colour of its own or shows as selected, as
    // it would paint over that colour. A cell without properties counts as having no colour of its
    // own.
    if (!OwnColor && (((Cells == bcFixed || Cells == bcAll) && Fixed) || ((Cells == bcNormal || Cells == bcAll) && !Fixed)) &&
        !ShowsSelected) {
      if (FGrid.BackGround()->Display() == bdFixed) DrawFixedBackground(C, R);
      else DrawTiledBackground(C, R);
    }
  }
  // 6. Selection frame and resizer.
  const TGridRect Sel = FGrid.Selection();
  // Each cell draws only those sides of the frame that it touches. For a selection of columns 2 to
  // 4 and rows 3 to 5, cell (2, 3) draws the left and top sides, (3, 4) draws none, and (4, 5)
  // draws the right and bottom sides and the resizer.
  if (FGrid.SelectionRectangle() && Sel.Contains(P.Col, P.Row) && !P.FixedLook) {
    const Integer G = FGrid.GridLineWidth();
    C->Pen()->SetWidth(2);
    C->Pen()->SetColor(FSelectionFrameColor);
    const bool RightCol = P.Col == Sel.Right;
    const Integer RightEnd = RightCol ? R.Right - 1 : R.Right;
    if (P.Col == Sel.Left) C->Polyline({{R.Left - G + 1, R.Bottom}, {R.Left - G + 1, R.Top - G}});
    if (RightCol) C->Polyline({{R.Right - 1, R.Bottom}, {R.Right - 1, R.Top - G}});
    if (P.Row == Sel.Top) C->Polyline({{R.Left - G, R.Top - G + 1}, {RightEnd, R.Top - G + 1}});
    if (P.Row == Sel.Bottom) C->Polyline({{R.Left - G, R.Bottom - 1}, {RightEnd, R.Bottom - 1}});
    if (FGrid.SelectionResizer() && RightCol && P.Row == Sel.Bottom) {
      const TColor KeptBrush = C->Brush()->Color();
      C->Brush()->SetColor(FSelectionFrameColor);
      C->FillRect({R.Right - 4, R.Bottom - 4, R.Right, R.Bottom});
      // The brush still holds the background colour that the rich and wide text fill with, so the
      // frame colour must not stay in it.
      C->Brush()->SetColor(KeptBrush);
    }
    C->Pen()->SetWidth(1);
  }
  // 7.
  if (P.Graphic && !P.TextToo) return;
  // 8. The text's room beside the graphic.
  TRect T{R.Left + FGrid.CellMargin().X, R.Top + FGrid.CellMargin().Y, R.Right - FGrid.CellMargin().X, R.Bottom};
  // Right to left the cell is drawn as the mirror image of its left-to-right
  // layout: the alignments came mirrored, and the places worked out from the
  // cell's own alignment (the sort mark and its room) are mirrored here.
  const bool Rtl = FGrid.UseRightToLeftAlignment();
  const TAlignment OwnAlign = Rtl ? MirroredAlignment(P.HAlign) : P.HAlign;
  Integer Indent = 0;
  if (P.Graphic) {
    const bool Left = P.HAlign == taLeftJustify, Right = P.HAlign == taRightJustify;
    // Text aligned left or right gives up the graphic's width on the graphic's side; centred text
    // keeps the full width. The graphic's height is taken off for every alignment of the text.
    if ((Left || Right) && P.GHAlign == haBeforeText) T.Left += P.GW;
    if ((Left || Right) && P.GHAlign == haAfterText) T.Right -= P.GW;
    if (P.GVAlign == vaAboveText) T.Top += P.GH;
    if (P.GVAlign == vaUnderText) T.Bottom -= P.GH;
    const TCellHAlign OwnGraphic = Rtl ? MirroredGraphicAlign(P.GHAlign) : P.GHAlign;
    // Indent is used only to move the sort mark past a graphic that stands before left-justified
    // text. It is worked out in the left-to-right layout, as the mark's place is.
    if (OwnGraphic == haLeft || (OwnGraphic == haBeforeText && OwnAlign == taLeftJustify)) Indent = P.GW;
  }
  // Stricter than SortMarkShown: a column at position 1 or later in the sort list gets a mark only
  // when positions are shown. The first column of the list (0) and a sort column outside it (-1)
  // both pass the first test.
  const bool SortMark = SortMarkShown(P.RealCol, P.Row) &&
                        (FGrid.SortIndexes()->FindSortColumn(P.RealCol) < 1 || FGrid.SortSettings()->IndexShow());
  // Gives the vertical centre of the mark. Top and bottom alignment keep it 8 pixels from the
  // edge, so a box from 0 to 20 gives 8, 10 or 12.
  auto SortY = [&](const TRect& Box) {
    return P.VAlign == vtaTop      ? Box.Top + 8
           : P.VAlign == vtaCenter ? Box.Top + (Box.Bottom - Box.Top) / 2
                                   : Box.Bottom - 8;
  };

  if (Kind == 1) {
    // 9. Mark-up, laid out as it reads from the left of its room; right to
    // left the sort mark and its room stand left of it.
    if (Filter) T.Right -= 18;
    if (SortMarkShown(P.RealCol, P.Row)) {
      if (Rtl) T.Left += 10;
      else T.Right -= 10;
    }
    THtmlRenderOptions O = CellHtmlOptions(&FGrid, LinkColor);
    O.WinHandle = FGrid.HandleAllocated() ? FGrid.Handle() : nullptr;
    O.ControlDown = FGrid.HtmlButtonDown();
    O.Blink = FGrid.BlinkPhase();
    O.Selected = ShowsSelected;
    RenderHtmlCell(C, Text, T, O, P.Html);
    if (SortMark) DrawSortIndicator(C, P.RealCol, Rtl ? T.Left - 2 : T.Right + 2, SortY(P.R));
    // DrawCellGraphic adds 2 more to this, so mark-up 50 wide places a following graphic 54 pixels
    // from the cell's left edge.
    P.TextWidth = P.Html.XSize + 2;
    return;
  }
  if (Kind == 2) {
    // 10. Rich text.
    C->Pen()->SetColor(C->Brush()->Color());
    // The pen was given the brush colour, so the rectangle fills the area without a visible
    // outline. It is skipped for a selected, unfocused cell when there is no selection colour,
    // which leaves what is already painted there in view.
    if (!(Selected && !P.State.Contains(gdFocused) && FGrid.SelectionColor() == clNone)) C->Rectangle(T);
    C->Brush()->SetStyle(bsClear);
    PaintRTFCell(P.RealCol, P.Row, C, T);
    C->Brush()->SetStyle(bsSolid);
    C->Font()->SetColor(clBlack);
    return;
  }
  const HDC Dc = C->Handle();
  if (Kind == 5) {
    // 11. Wide text (all text is Unicode here: drawn as UTF-8).
    C->Pen()->SetColor(C->Brush()->Color());
    if (!(Selected && !P.State.Contains(gdFocused) && FGrid.SelectionColor() == clNone)) C->Rectangle(T);
    const std::string Wide = WideToUtf8(DecodeWideText(Text));
    Cardinal Flags = VAlignFormatOf(P.VAlign) | HAlignFormat(P.HAlign) | DT_NOPREFIX | FGrid.DrawTextBiDiModeFlagsReadingOnly();
    Flags |= FGrid.WordWrap() || FGrid.Multilinecells() ? DT_WORDBREAK : DT_SINGLELINE | DT_END_ELLIPSIS;
    C->RequiredState();
    SetBkMode(Dc, TRANSPARENT);
    DrawText(Dc, Wide, T, Flags);
    return;
  }
  // 12. Plain text.
  if (P.HAlign == taCenter && SortMarkShown(P.RealCol, P.Row)) {
    if (Rtl) T.Right -= 10;
    else T.Left += 10;
  }
  const Integer SortGap =
      P.Row == 0 && P.RealCol == FGrid.SortSettings()->Column() && FGrid.SortSettings()->Show() ? 14 : 0;
  const bool Link = FGrid.URLShow() && IsLinkText(Text);
  if (Link) {
    // The protocol has to go before the text is measured, so that the graphic and the sort mark
    // are placed by the text actually shown.
    if (!FGrid.URLFull()) StripLinkProtocol(Text);
    C->Font()->SetStyle(C->Font()->Style() + TFontStyles{fsUnderline});
    C->Font()->SetColor(LinkColor);
  }
  Cardinal Flags = DT_EDITCONTROL;
  if (!FGrid.WordWrap() && CountTextLines(Text, FGrid.Multilinecells()) == 1) {
    // The call reads from one string and writes the first line to the other, so the text is copied
    // to Rest and Text then receives the line to draw.
    std::string Rest = Text;
    TakeFirstLine(Rest, FGrid.Multilinecells(), Text);
    Flags = FGrid.EnhTextSize() ? DT_SINGLELINE | DT_END_ELLIPSIS : DT_SINGLELINE;
  }
  // The cell's vertical alignment is written into the grid itself and stays there after the cell
  // is drawn. It must be set before VAlignFormat() is read into the flags below.
  FGrid.FVAlignFormat = Integer(VAlignFormatOf(P.VAlign));
  Flags |= DT_NOPREFIX | DT_EXPANDTABS;
  Flags |= FGrid.WordWrap() ? DT_WORDBREAK | DT_EDITCONTROL : FGrid.SingleLineFormat();
  Flags |= HAlignFormat(P.HAlign) | Cardinal(FGrid.VAlignFormat());
  // The alignment is already the one shown (mirrored right to left); the
  // reading order is the control's.
  Flags |= FGrid.DrawTextBiDiModeFlagsReadingOnly();
  C->Brush()->SetStyle(bsClear);
  C->RequiredState();
  SetBkMode(Dc, TRANSPARENT);
  // The gap is taken from the side where the text runs out towards the mark: on the right for
  // left-justified text, otherwise on the left, except for centred text shown right to left.
  if (P.HAlign == taLeftJustify || (Rtl && P.HAlign == taCenter)) T.Right -= SortGap;
  else T.Left += SortGap;
  if (Filter) T.Right -= 16;
  if (P.Graphic && !Text.empty()) {
    // With DT_CALCRECT the call changes the rectangle and draws nothing, so it works on a copy and
    // T keeps the full room for the real drawing.
    TRect M = T;
    DrawText(Dc, Text, M, Flags | DT_CALCRECT);
    P.TextWidth = M.Width() + 2;
  }
  DrawText(Dc, Text, T, Flags);
  C->Brush()->SetStyle(bsSolid);
  if (ErrLen > 0) DrawErrorUnderline(&FGrid, C, Text, T, 0, ErrFrom, ErrLen);
  P.TextHeight = C->TextHeight("hg");
  if (SortMark) {
    TRect B = P.R;
    if (Filter) B.Right -= 16;
    const Integer Width = C->TextWidth(Text);
    // Room caps the text width so that the mark stays in the cell. In a box from 0 to 100,
    // left-justified text 40 wide puts the mark at 50, while text 200 wide is capped at 84 and
    // puts it at 94. Right to left the place is reflected within the box, so 40 becomes 60.
    const Integer Room = std::max(0, std::min(B.Right - B.Left - 16, Width));
    const Integer X = OwnAlign == taLeftJustify    ? B.Left + Room + Indent + 10
                      : OwnAlign == taRightJustify ? B.Right - Room - 10
                                                   : B.Left + 8;
    DrawSortIndicator(C, P.RealCol, Rtl ? B.Left + B.Right - X : X, SortY(B));
  }
  // The underline was added to the canvas font, which outlives this cell, so it is taken off again
  // here.
  if (Link) C->Font()->SetStyle(C->Font()->Style() - TFontStyles{fsUnderline});
}

// X and Y are the centre of the mark. With positions shown, each column takes its direction from
// its own entry in the sort list and carries a number; otherwise the arrow follows the one
// direction in the sort settings.
void TExtGridPainter::DrawSortIndicator(TCanvas* C, Integer ACol, Integer X, Integer Y) {
  const TSortSettings* S = FGrid.SortSettings();
  C->Pen()->SetWidth(1);
  if (S->IndexShow()) {
    const Integer Pos = FGrid.SortIndexes()->FindSortColumn(ACol);
    if (Pos < 0) return;
    const bool Descending = TSortIndexList::Descending(FGrid.SortIndexes()->Values(Pos));
    C->Brush()->SetColor(S->IndexColor());
    C->Pen()->SetColor(S->IndexColor());  // no outline: the number stands out alone
    // Both glyphs must be set before either is used; with only one of them the triangles are drawn
    // instead.
    const bool Glyphs = !S->IndexUpGlyph()->Empty() && !S->IndexDownGlyph()->Empty();
    if (Glyphs)
      DrawBitmapTransparent(C, Descending ? S->IndexUpGlyph() : S->IndexDownGlyph(), C->Brush()->Color(),
                            {X - 7, Y - 7, X + 7, Y + 7});
    else if (Descending) C->Polygon({{X - 7, Y - 5}, {X + 7, Y - 5}, {X, Y + 8}});
    else C->Polygon({{X - 6, Y + 8}, {X + 6, Y + 8}, {X, Y - 4}});
    TFont Saved;
    // The number needs a small black font, so the cell's font is copied first and assigned back
    // afterwards.
    Saved.Assign(C->Font());
    C->Font()->SetColor(clBlack);
    C->Font()->SetSize(6);
    C->Brush()->SetStyle(bsClear);
    // Positions count from 0 but are shown from 1. The number stands 2 pixels higher in a triangle
    // pointing down, where the shape is wider.
    C->TextOut(X - 2, Descending ? Y - 4 : Y - 2, IntToStr(Pos + 1));
    C->Brush()->SetStyle(bsSolid);
    C->Font()->Assign(&Saved);
    return;
  }
  const bool Glyphs = !S->UpGlyph()->Empty() && !S->DownGlyph()->Empty();
  if (S->Direction() == sdDescending) {
    if (Glyphs) {
      DrawBitmapTransparent(C, S->DownGlyph(), FGrid.FixedColor(), {X - 4, Y - 4, X + 4, Y + 4});
      return;
    }
    C->Pen()->SetColor(clWhite);
    C->Polyline({{X + 4, Y - 4}, {X, Y + 4}});
    C->Pen()->SetColor(TColor(0x808080));
    C->Polyline({{X, Y + 4}, {X - 4, Y - 4}, {X + 4, Y - 4}});
  } else {
    if (Glyphs) {
      DrawBitmapTransparent(C, S->UpGlyph(), FGrid.FixedColor(), {X - 4, Y - 4, X + 4, Y + 4});
      return;
    }
    C->Pen()->SetColor(clWhite);
    C->Polyline({{X - 4, Y + 4}, {X + 4, Y + 4}, {X, Y - 4}});
    C->Pen()->SetColor(TColor(0x808080));
    C->Polyline({{X, Y - 4}, {X - 4, Y + 4}});
  }
  C->Pen()->SetColor(clBlack);
}

// Rich text through the hidden converter, laid out in twips of the canvas.
void TExtGridPainter::PaintRTFCell(Integer ACol, Integer ARow, TCanvas* C, const TRect& R) {
  if (!FGrid.RichConverter()) return;
  // The converter is reused from cell to cell, so the text is loaded on every call, and before the
  // selection colour is applied to it below.
  FGrid.LoadRichTextForDisplay(ACol, ARow, FGrid.RichConverter());
  FGrid.RichConverter()->SetTransparent(true);
  const TGridRect Sel = FGrid.Selection();
  const bool Current = ACol == FGrid.Col() && ARow == FGrid.Row();
  const bool ShowsSelected = Sel.Contains(ACol, ARow) && ARow >= FGrid.FixedRows() && ACol >= FGrid.FixedCols() &&
                             (!Current || FGrid.Options().Contains(goDrawFocusSelected));
  const HDC Dc = C->Handle();
  // The selection colour replaces all the text's own colours, so it is applied only if those need
  // not be kept and the device context maps its units directly to pixels.
  if (ShowsSelected && !FGrid.SelectionRTFKeep() && GetMapMode(Dc) == MM_TEXT) {
    FGrid.RichConverter()->SelectAll();
    FGrid.RichConverter()->SelAttributes()->SetColor(FGrid.SelectionTextColor());
  }
  // The lower limit of 1 protects the divisions in Twips if the device reports no resolution. The
  // cell margin is meant for 96 dots per inch, so a margin of 2 becomes 4 at 192.
  const Integer PX = std::max(1, GetDeviceCaps(Dc, LOGPIXELSX)), PY = std::max(1, GetDeviceCaps(Dc, LOGPIXELSY));
  const Integer IX = FGrid.CellMargin().X * PX / 96, IY = FGrid.CellMargin().Y * PY / 96;
  // An inch has 1440 twips, so at 96 dots per inch 96 pixels give 1440 and 10 pixels give 150.
  auto Twips = [](Integer V, Integer Res) { return Integer(std::lround(Double(V) / Res * 1440)); };
  TFormatRange F;
  F.hdc = F.hdcTarget = Dc;
  // A range from 0 to -1 covers the whole text.
  F.chrg = {0, -1};
  F.rc.Left = Twips(R.Left + IX, PX);
  F.rc.Top = Twips(R.Top + IY, PY);
  F.rc.Right = F.rc.Left + Twips(R.Width() - 2 * IX, PX);
  F.rc.Bottom = F.rc.Top + Twips(R.Height() - 2 * IY, PY);
  F.rcPage = F.rc;
  const Integer OldMode = SetMapMode(Dc, MM_TEXT);
  FGrid.RichConverter()->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&F));
  // Without a range the message makes the control drop the formatting data it cached for this
  // device, so this call must come after the one that draws.
  FGrid.RichConverter()->Perform(EM_FORMATRANGE, 0, 0);
  SetMapMode(Dc, OldMode);
}
