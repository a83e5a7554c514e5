// The floating footer: the panel that paints it and the column aggregates
// its totals come from.
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"
#include "grid/html/GrdHTMLE.h"
#include "grid/text/VovAdor.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"

#include <charconv>
#include <cmath>

// ---------------------------------------------------------------- panel

void TFooterPanel::Paint() {
  // Without a data grid as owner, or with a grid that has no cells, there is nothing to total, so
  // the panel is filled in its own colour and no later step has to deal with an empty grid.
  auto* G = dynamic_cast<TExtStringGrid*>(Owner());
  TCanvas* C = Canvas();
  const TRect Client = ClientRect();
  if (!G || G->ColCount() == 0 || G->RowCount() == 0) {
    C->Brush()->SetColor(Color());
    C->FillRect(Client);
    return;
  }
  TFloatingFooter* F = G->FloatingFooter();
  const bool LastRow = F->FooterStyle() == fsFixedLastRow;
  // The columns shown: the fixed ones, then those from the first scrolled one.
  std::vector<Integer> Cols;
  for (Integer Col = 0; Col < G->FixedCols(); ++Col) Cols.push_back(Col);
  // Scrolled columns start no earlier than the first one after the fixed columns, so none is
  // listed twice. With 2 fixed columns and LeftCol 5 the list is 0, 1, 5, 6 and so on.
  const Integer From = LastRow && G->FixedCols() == 0 ? 0 : std::max(G->LeftCol(), G->FixedCols());
  for (Integer Col = From; Col < G->ColCount(); ++Col) Cols.push_back(Col);
  Integer Used = 0;
  for (Integer Col : Cols) Used += G->ColWidths(Col) + G->GridLineWidth();
  // Used ends the footer's colour and frame where the columns end, or at the panel's edge if they
  // reach further. What remains to its right takes the grid's colour.
  Used = std::min(Used, Client.Right);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(F->Color());
  C->FillRect({0, 0, Used, Client.Bottom});
  C->Brush()->SetColor(G->Color());
  C->FillRect({Used, 0, Client.Right, Client.Bottom});
  C->Font()->Assign(G->Font());

  const Integer Row = G->Row();
  auto Frame = [&] {
    C->Pen()->SetColor(TColor(0x808080));
    C->MoveTo(0, Client.Bottom - 1);
    C->LineTo(Used - 1, Client.Bottom - 1);
    // LineTo leaves out its end point, so the line runs to -1 to paint the pixel in row 0 as well.
    C->LineTo(Used - 1, -1);
    C->Pen()->SetColor(clWhite);
    C->MoveTo(0, Client.Bottom - 1);
    C->LineTo(0, 0);
    C->LineTo(Used - 1, 0);
  };
  switch (F->FooterStyle()) {
    case fsFixedLastRow: {
      const Integer Last = G->RowCount() - 1;
      Integer X = 0;
      for (Integer Col : Cols) {
        if (X >= Client.Right) break;
        const Integer W = G->ColWidths(Col) + G->GridLineWidth();
        const TCellProperties* P = G->RawCellProps(Col, Last);
        // A cell covered by a merged neighbour is not drawn, as its base cell paints over that
        // width. Its column still advances X below.
        if (!P || P->IsBaseCell()) {
          Integer Width = W;
          if (P && P->CellSpanX() > 0)
            for (Integer K = 1; K <= P->CellSpanX() && Col + K < G->ColCount(); ++K)
              Width += G->ColWidths(Col + K) + G->GridLineWidth();
          const TRect R{X, 0, X + Width, Client.Bottom};
          // clNone means the cell has no colour of its own, and the footer colour filled in
          // earlier shows through.
          if (P && P->BrushColor() != clNone) {
            C->Brush()->SetColor(P->BrushColor());
            C->FillRect(R);
          }
          G->DrawCellContent(C, Col, Last, R, {});
        }
        if (G->Options().Contains(goFixedVertLine)) {
          C->Pen()->SetColor(TColor(0x808080));
          C->MoveTo(X + W - 1, 0);
          C->LineTo(X + W - 1, Client.Bottom);
          if (G->Look() == glSoft && !G->Flat()) {
            C->Pen()->SetColor(clWhite);
            C->MoveTo(X, 0);
            C->LineTo(X, Client.Bottom);
          }
        }
        // X moves by the column's own width, not the merged one, because the covered columns
        // follow in Cols and add theirs.
        X += W;
      }
      break;
    }
    case fsColumnPreview:
      Frame();
      if (F->Column() >= 0 && F->Column() < G->ColCount() && Row >= 0 && Row < G->RowCount()) {
        // The cell is drawn in black even when it belongs to the selection, so the selection's
        // text colour is swapped for the drawing and must be put back afterwards.
        const TColor Old = G->SelectionTextColor();
        G->SetSelectionTextColor(clBlack);
        C->Font()->SetColor(clBlack);
        G->DrawCellContent(C, F->Column(), Row, {1, 1, Used - 1, Client.Bottom - 1}, {});
        G->SetSelectionTextColor(Old);
      }
      break;
    case fsCustomPreview: {
      Frame();
      // Texts is indexed by grid column and holds every column of the current row, scrolled out or
      // not. Without a valid row it stays empty.
      std::vector<std::string> Texts;
      if (Row >= 0 && Row < G->RowCount())
        for (Integer Col = 0; Col < G->ColCount(); ++Col) Texts.push_back(G->ReadCellText(Col, Row));
      // In the designer the template is shown as written, with its placeholders unexpanded.
      const std::string Text = ComponentState().Contains(csDesigning)
                                   ? F->CustomTemplate()
                                   : ExpandFooterTemplate(F->CustomTemplate(), Texts);
      THtmlRenderOptions O;
      O.PictureCache = G->PictureCache();
      THtmlRenderResult Result;
      RenderHtmlCell(C, Text, {2, 2, Used - 2, Client.Bottom}, O, Result);
      break;
    }
  }
}

// ---------------------------------------------------------------- aggregates

namespace {

// The number a cell holds: plain numbers straight, others after the grid's
// clean-up (thousand separators, the locale's decimal separator, a sign in
// brackets); an empty cell is 0.
Double CellFloatValue(TExtStringGrid* G, Integer ACol, Integer ARow) {
  const std::string_view S = G->CellView(ACol, ARow);
  // An empty cell still counts as a row: 10, empty and 20 average to 10, and their minimum is 0.
  if (S.empty()) return 0;
  Double V = 0;
  const auto [End, Err] = std::from_chars(S.data(), S.data() + S.size(), V);
  // The direct result counts only if the whole text was read. "12.5" passes, while "1,234" stops
  // at the comma and goes through the clean-up. The isfinite test is needed because from_chars
  // also reads "inf" and "nan".
  if (Err == std::errc() && End == S.data() + S.size() && S.front() != '+' && std::isfinite(V)) return V;
  const std::string Clean = CleanNumberText(G->ReadCellText(ACol, ARow));
  Integer Code = 0;
  if (!Clean.empty()) ValFloat(Clean, V, Code);
  // Text that is no number raises an error instead of counting as 0, so a single such cell in the
  // range ends the whole aggregate.
  if (Clean.empty() || Code != 0 || !std::isfinite(V)) throw EExtGridError("Cell does not contain a float value");
  return V;
}

// Clamps the caller's row range in place: -1 to 99 in a grid of 10 rows becomes 0 to 9. It returns
// false for a column outside the grid or when no row is left, and the aggregates then return 0.
bool InGrid(TExtStringGrid* G, Integer ACol, Integer& FromRow, Integer& ToRow) {
  if (ACol < 0 || ACol >= G->ColCount()) return false;
  FromRow = std::max(FromRow, 0);
  ToRow = std::min(ToRow, G->RowCount() - 1);
  return ToRow >= FromRow;
}

}  // namespace

Double TExtStringGrid::ColumnSum(Integer ACol, Integer FromRow, Integer ToRow) {
  if (!InGrid(this, ACol, FromRow, ToRow)) return 0;
  Double Sum = 0;
  for (Integer R = FromRow; R <= ToRow; ++R) Sum += CellFloatValue(this, ACol, R);
  return Sum;
}

Double TExtStringGrid::ColumnAverage(Integer ACol, Integer FromRow, Integer ToRow) {
  if (!InGrid(this, ACol, FromRow, ToRow)) return 0;
  // The rows were clamped above, so the divisor counts rows that exist: 0 to 99 in a 10-row grid
  // divides by 10. It is at least 1, since InGrid refuses an empty range.
  return ColumnSum(ACol, FromRow, ToRow) / (ToRow - FromRow + 1);
}

Double TExtStringGrid::ColumnMin(Integer ACol, Integer FromRow, Integer ToRow) {
  if (!InGrid(this, ACol, FromRow, ToRow)) return 0;
  // Starting from the first cell rather than 0 keeps a column of 5 and 8 from reporting 0. InGrid
  // has made sure that this row exists.
  Double M = CellFloatValue(this, ACol, FromRow);
  for (Integer R = FromRow + 1; R <= ToRow; ++R) M = std::min(M, CellFloatValue(this, ACol, R));
  return M;
}

Double TExtStringGrid::ColumnMax(Integer ACol, Integer FromRow, Integer ToRow) {
  if (!InGrid(this, ACol, FromRow, ToRow)) return 0;
  // The first cell is the starting value here too, so a column of -5 and -3 gives -3.
  Double M = CellFloatValue(this, ACol, FromRow);
  for (Integer R = FromRow + 1; R <= ToRow; ++R) M = std::max(M, CellFloatValue(this, ACol, R));
  return M;
}
