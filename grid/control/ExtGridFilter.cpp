// Typed cell values, the cell text hooks, and the row filter.
#include "grid/control/ExtGridFilter.h"

#include "grid/control/ExtGridFunctions.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/html/GrdHTMLE.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <cmath>

// ---------------------------------------------------------------- typed values

Integer TExtStringGrid::CellAsInteger(Integer ACol, Integer ARow) {
  std::string S = ReadCellText(ACol, ARow);
  if (S.empty()) S = "0";
  Integer V = 0;
  if (!TryStrToInt(S, V)) throw EExtGridError("Cell does not contain integer value");
  return V;
}

Extended TExtStringGrid::CellAsFloat(Integer ACol, Integer ARow) {
  std::string S = CleanNumberText(ReadCellText(ACol, ARow));
  if (S.empty()) S = "0";
  Double V = 0;
  Integer Code = 0;
  ValFloat(S, V, Code);  // the cleaned text always has "." as its decimal point
  if (Code != 0) throw EExtGridError("Cell does not contain a float value");
  return V;
}

void TExtStringGrid::SetCellAsFloat(Integer ACol, Integer ARow, Double Value) {
  WriteCellText(ACol, ARow, std::isfinite(Value) ? Format(FFloatFormat, {Extended(Value)}) : std::string());
}

void TExtStringGrid::SetCellAsDate(Integer ACol, Integer ARow, Double Value) {
  WriteCellText(ACol, ARow, Value > 0 || FZeroDateShown ? DateToStr(Value) : std::string());
}

// ---------------------------------------------------------------- text hooks

// The painted text: as stored, or formatted as a number when the float
// format handler says so. A text the number test lets through that is no
// number after all ("-", "5-3"), and a format the handler got wrong, show
// the stored text: painting never raises.
void TExtStringGrid::DisplayCellText(Integer ACol, Integer ARow, std::string& Value) {
  Value = ReadCellText(ACol, ARow);
  if (!FOnGetFloatFormat) return;
  bool IsFloat = NumberTextKind(Value) < 2;
  if (!IsFloat) return;
  std::string Fmt = FFloatFormat;
  FOnGetFloatFormat(this, ACol, ARow, IsFloat, Fmt);
  if (!IsFloat) return;
  try {
    Value = Format(Fmt, {CellAsFloat(ACol, ARow)});
  } catch (const Exception&) {
  }
}

void TExtStringGrid::ExportCellText(Integer ACol, Integer ARow, std::string& Value) {
  Value = FCopyDisplayText ? ReadCellText(ACol, ARow) : RawCellText(ACol, ARow);
  if (Value.empty() && CellTypeOf(ACol, ARow) == ctCheckBox) {
    bool Checked = false;
    GetCellCheckState(ACol, ARow, Checked);
    if (Checked) {
      Value = FCheckTrueText;
      GetCheckTrue(ACol, ARow, Value);
    } else {
      Value = FCheckFalseText;
      GetCheckFalse(ACol, ARow, Value);
    }
  }
  if (!FCopyHTMLTags) Value = HtmlToPlainText(Value);
}

// ---------------------------------------------------------------- the row filter

bool TExtGridFilter::Passes(Integer ARow) {
  const bool Prepared = FConditions.size() == size_t(FGrid.Filter()->Count());
  bool Result = true;
  for (Integer I = 0; I < FGrid.Filter()->Count(); ++I) {
    const TFilterData* F = FGrid.Filter()->Item(I);
    std::string S = FGrid.ReadCellText(F->Column(), ARow);
    const std::string& Prefix = F->Prefix();
    if (!Prefix.empty() && S.compare(0, Prefix.size(), Prefix) == 0) S.erase(0, Prefix.size());
    const std::string& Suffix = F->Suffix();
    if (!Suffix.empty() && S.size() >= Suffix.size() && S.find(Suffix) == S.size() - Suffix.size())
      S.erase(S.size() - Suffix.size());
    const bool Match = Prepared ? FConditions[size_t(I)].Matches(S)
                                : MatchFilterCondition(F->Condition(), S, F->CaseSensitive());
    switch (F->Operation()) {
      case foNONE:
        if (!Match) return false;
        Result = true;
        break;
      case foAND: Result = Result && Match; break;
      case foXOR: Result = Result != Match; break;
      case foOR: Result = Result || Match; break;
    }
  }
  return Result;
}

void TExtGridFilter::Apply() {
  // An item testing a column the grid lacks would read outside it: nothing is hidden then.
  for (Integer I = 0; I < FGrid.Filter()->Count(); ++I) {
    const Integer C = FGrid.Filter()->Item(I)->Column();
    if (C < 0 || C >= FGrid.ColCount())
      throw EExtGridError("Filter item " + IntToStr(I) + " tests column " + IntToStr(C) + ", but the grid has " +
                          IntToStr(FGrid.ColCount()) + " columns (0 to " + IntToStr(FGrid.ColCount() - 1) + ")");
  }
  // Each condition is read once for the whole run.
  FConditions.clear();
  for (Integer I = 0; I < FGrid.Filter()->Count(); ++I)
    FConditions.emplace_back(FGrid.Filter()->Item(I)->Condition(), FGrid.Filter()->Item(I)->CaseSensitive());
  TScopeGuard Forget([this] { FConditions.clear(); });

  const Integer First = FGrid.TBaseGrid::FixedRows(), Last = FGrid.RowCount() - FGrid.FixedFooters() - 1;
  const Integer Total = Last - First + 1;
  if (Total <= 0) return;  // no normal rows: nothing to test, no progress to tell
  std::vector<Integer> Failing;
  Integer Shown = -1;
  for (Integer R = First; R <= Last; ++R) {
    if (!FGrid.RowPassesFilter(R)) Failing.push_back(R);
    if (!FGrid.OnFilterProgress()) continue;
    // Only a new percentage is told: a million rows give at most 101 notices.
    const Integer Pct = static_cast<Integer>(std::lround(Double(R - First + 1) / Total * 100));
    if (Pct != Shown) {
      Shown = Pct;
      FGrid.OnFilterProgress()(&FGrid, SmallInt(Pct));
    }
  }
  FGrid.HideRowList(Failing);
  if (FGrid.OnFilterProgress()) FGrid.OnFilterProgress()(&FGrid, 100);
}

void TExtGridFilter::SetActive(bool Value) {
  if (Value != FActive) {
    if (Value) {
      FSavedFixedRows = FGrid.FixedRows();
      {
        FGrid.BeginUpdate();
        TScopeGuard Close([this] { FGrid.EndUpdate(); });
        Apply();
      }
      FActive = true;
      FGrid.FSelectionParked = false;
      if (FGrid.RowCount() == FGrid.FixedFooters() + FSavedFixedRows && !FGrid.FixedRowAlways()) {
        // No normal row is left: one empty row keeps the header rows fixed.
        FGrid.SetRowCount(FGrid.FixedFooters() + FSavedFixedRows + 1);
        FGrid.SetFixedRows(FSavedFixedRows);
      } else {
        FSavedFixedRows = 0;
      }
    } else {
      FActive = false;
      const bool Added = FGrid.RowCount() == FGrid.FixedRows() + FGrid.FixedFooters() + 1 && FSavedFixedRows > 0;
      FSavedFixedRows = FGrid.FixedRows();
      if (Added) FGrid.SetRowCount(FGrid.RowCount() - 1);
      FGrid.UnhideAllRows();
      FGrid.SetFixedRows(FSavedFixedRows);
      FGrid.UnparkSelection();
    }
  }
  FGrid.FooterChanged(-1);
}

// ---------------------------------------------------------------- the grid's side

bool TExtStringGrid::FilterActive() const { return FRowFilter->Active(); }
void TExtStringGrid::SetFilterActive(bool Value) { FRowFilter->SetActive(Value); }
void TExtStringGrid::ApplyFilter() { FRowFilter->Apply(); }
Integer TExtStringGrid::FilterSavedFixedRows() const { return FRowFilter->SavedFixedRows(); }
bool TExtStringGrid::RowPassesFilter(Integer ARow) { return FRowFilter->Passes(ARow); }
