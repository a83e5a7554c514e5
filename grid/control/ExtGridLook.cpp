// How a cell looks: font, background, draw state and alignment, decided in
// one place for painting, measuring and printing.
#include "grid/control/ExtGrid.h"
#include "grid/control/ExtGridPaint.h"

// Later steps override earlier ones: the grid's fonts and colour, the cell's
// properties, the bands, the fixed look, the colour events, the selection.
void TExtStringGrid::CellAppearance(Integer ACol, Integer ARow, TGridDrawState& AState, bool Print, bool Select,
                                    bool Remap, TBrush* ABrush, TColor& ColorTo, TFont* AFont, TAlignment& HAlign,
                                    TVAlignment& VAlign) {
  const Integer FC = TBaseGrid::FixedCols(), FR = TBaseGrid::FixedRows();
  const bool InFixedArea = ACol < FC || ARow < FR;
  if (Print && !FPrintSettings->UseDisplayFont())
    AFont->Assign(InFixedArea ? FPrintSettings->FixedFont() : FPrintSettings->Font());
  else
    AFont->Assign(InFixedArea ? FFixedFont.get() : TControl::Font());
  const Integer DataCol = Remap ? RealColOf(ACol) : ACol;

  TColor Brush = clNone;
  ColorTo = clNone;
  if (const TCellProperties* P = RawCellProps(DataCol, ARow)) {
    if (P->BrushColor() != clNone) Brush = P->BrushColor();
    if (P->FontColor() != clNone) AFont->SetColor(P->FontColor());
    if (!P->FontStyle().Empty()) AFont->SetStyle(P->FontStyle());
    if (P->FontSize() != 0) AFont->SetSize(P->FontSize());
    if (!P->FontName().empty()) AFont->SetName(P->FontName());
    ColorTo = P->BrushColorTo();
  }
  if (Brush == clNone) {
    Brush = Color();
    // Bands count from the first normal row; a period of 0 means no bands.
    const Integer Period = FBands->PrimaryLength() + FBands->SecondaryLength();
    if (FBands->Active() && Period > 0 && (!Print || FBands->Print()) && ACol >= FC &&
        ACol < ColCount() - FFixedRightCols + HiddenColCount() && ARow >= FR && ARow < RowCount() - FFixedFooters)
      Brush = (ARow - FR) % Period < FBands->PrimaryLength() ? FBands->PrimaryColor() : FBands->SecondaryColor();
  }
  ABrush->SetColor(Brush);

  const bool FixedLook = DrawAsFixed(ACol, ARow) || InFixedArea;
  if (FixedLook && !Print) {
    ABrush->SetColor(FixedColor());
    AFont->SetColor(FFixedFont->Color());
    AState.Include(gdFixed);
  }
  if (Print) GetCellPrintColor(DataCol, ARow, AState, ABrush, AFont);
  else GetCellColor(DataCol, ARow, AState, ABrush, AFont);

  // The selection: marked rows and columns in the disjunct modes (the range
  // shows while a plain drag runs), the range otherwise, picked cells.
  const bool DisRows = FMouseActions->DisjunctRowSelect(), DisCols = FMouseActions->DisjunctColSelect();
  auto SelectionLook = [&] {
    ABrush->SetColor(FSelectionColor);
    AFont->SetColor(FSelectionTextColor);
  };
  // Marks show on the screen whether or not the caller applies the range
  // selection itself: the platform's draw state knows only the range.
  const bool Marking = !Print && FShowSelection && !FixedLook && !InFixedArea;
  const Integer SelRow = DisRows && FMouseActions->RowSelectPersistent() ? RealRowOf(ARow) : ARow;
  // A mark selects the cell; while a plain drag runs the range shows instead
  // (and the cursor's own row or column shows as the range says).
  auto ShowMark = [&](bool Marked, bool OnCursorLine) {
    if (((!PlainSelectDrag() || !OnCursorLine) && Marked) ||
        (PlainSelectDrag() && !Marked && AState.Contains(gdSelected))) {
      SelectionLook();
      AState = TGridDrawState().Include(gdSelected);
    }
  };
  if (Marking && DisRows) ShowMark(MarkedAt(ACol, SelRow, true), ARow == Row());
  if (Marking && DisCols) ShowMark(MarkedAt(ACol, ARow, false), ACol == Col());
  if ((Select && Marking && !DisRows && !DisCols && CellInSelection(ACol, ARow)) ||
      (AState.Contains(gdSelected) && PlainSelectDrag())) {
    SelectionLook();
    AState.Include(gdSelected);
  }
  if (FMouseActions->DisjunctCellSelect()) {
    if (CellDisjunctMarked(ACol, RealRowOf(ARow))) {
      SelectionLook();
      AState.Include(gdSelected);
    } else if (ACol == Col() && ARow == Row()) {
      // The current cell is not shown as selected unless it was picked.
      AState.Exclude(gdSelected);
      ABrush->SetColor(Color());
      AFont->SetColor(TControl::Font()->Color());
    }
  }
  ResolveCellAlignment(DataCol, ARow, HAlign, VAlign);
  // Right to left the cell shows its alignment mirrored: left-aligned text
  // stands at the cell's right edge, where its reading starts.
  if (UseRightToLeftAlignment()) HAlign = MirroredAlignment(HAlign);
}

void TExtStringGrid::ResolveCellAlignment(Integer ACol, Integer ARow, TAlignment& HAlign, TVAlignment& VAlign) {
  HAlign = taLeftJustify;
  VAlign = FVAlignment;
  if (FAutoNumAlign) {
    std::string S = ReadCellText(ACol, ARow);
    if (!S.empty() && S[0] == '=') CalcCellText(ACol, ARow, S);
    if (NumberTextKind(S) < 2) HAlign = taRightJustify;
  }
  if (const TCellProperties* P = RawCellProps(ACol, ARow)) HAlign = P->Alignment();
  GetCellAlignment(ACol, ARow, HAlign, VAlign);
}
