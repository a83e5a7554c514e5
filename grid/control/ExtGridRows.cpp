// Hidden rows and outline nodes of the grid control. A hidden row leaves the
// grid whole: its slot (texts and cell properties) and its height are kept
// in a store sorted by real row, so that display and real rows map by binary
// search and the row comes back exactly as it went.
#include "grid/control/ExtGrid.h"
#include "grid/control/ExtGridHiddenRows.h"

#include <algorithm>

namespace {
// Hiding a row moves its slot and height from the grid into a vector kept sorted by real row, and
// unhiding moves them back. Real rows number shown and hidden rows together, display rows the
// shown ones, so a change to the store shifts the display rows below it. Nodes build on this:
// ContractNode and ExpandNode turn a node into ranges of real rows for HideRowRange and
// UnhideRowRange, while the contracted state itself is a flag on the graphic in column 0.
bool HiddenRowBefore(const TExtGridHiddenRows::THiddenRow& H, Integer R) { return H.Idx < R; }
}  // namespace

TExtGridHiddenRows::TExtGridHiddenRows(std::unique_ptr<TOwnedCollection> Items) : FItems(std::move(Items)) {}
TExtGridHiddenRows::~TExtGridHiddenRows() = default;

Integer TExtGridHiddenRows::DisplayRowOf(Integer RealRow) const {
  const auto It = std::lower_bound(FRows.begin(), FRows.end(), RealRow, HiddenRowBefore);
  // Takes off the hidden rows before the wanted one. With rows 2 and 5 hidden, real row 6 is
  // display row 4; hidden row 5 gives 4 too, the place it would come back to.
  return RealRow - static_cast<Integer>(It - FRows.begin());
}

Integer TExtGridHiddenRows::RealRowOf(Integer DisplayRow) const {
  // Idx - position grows with the position: the hidden rows before the
  // wanted one are those with Idx - position <= DisplayRow.
  size_t Lo = 0, Hi = FRows.size();
  while (Lo < Hi) {
    const size_t Mid = (Lo + Hi) / 2;
    // With rows 2 and 5 hidden the differences are 2 and 4: display row 3 has one hidden row
    // before it and is real row 4, display row 4 has two and is real row 6.
    if (FRows[Mid].Idx - static_cast<Integer>(Mid) <= DisplayRow) Lo = Mid + 1;
    else Hi = Mid;
  }
  return DisplayRow + static_cast<Integer>(Lo);
}

bool TExtGridHiddenRows::IsHidden(Integer RealRow) const {
  const auto It = std::lower_bound(FRows.begin(), FRows.end(), RealRow, HiddenRowBefore);
  return It != FRows.end() && It->Idx == RealRow;
}

void TExtGridHiddenRows::RowsInserted(Integer Real, Integer Count) {
  if (FRows.empty()) return;
  for (THiddenRow& H : FRows)
    if (H.Idx >= Real) H.Idx += Count;
  FItemsStale = true;
}

// GoneReal has to be sorted. A hidden row moves up by the number of removed rows before it: hidden
// row 5 becomes 3 when rows 1, 3 and 7 are removed.
void TExtGridHiddenRows::RowsRemoved(const std::vector<Integer>& GoneReal) {
  if (FRows.empty()) return;
  for (THiddenRow& H : FRows)
    H.Idx -= static_cast<Integer>(std::lower_bound(GoneReal.begin(), GoneReal.end(), H.Idx) - GoneReal.begin());
  FItemsStale = true;
}

// Added has to be sorted by Idx and must not name a row that is already hidden, since merging
// neither sorts nor drops duplicates.
void TExtGridHiddenRows::Add(const std::vector<THiddenRow>& Added) {
  std::vector<THiddenRow> Merged;
  Merged.reserve(FRows.size() + Added.size());
  std::merge(FRows.begin(), FRows.end(), Added.begin(), Added.end(), std::back_inserter(Merged),
             [](const THiddenRow& A, const THiddenRow& B) { return A.Idx < B.Idx; });
  FRows.swap(Merged);
  FItemsStale = true;
}

// Both ends are inclusive. The store forgets the taken slots, so the caller has to put them back
// into the grid.
std::vector<TExtGridHiddenRows::THiddenRow> TExtGridHiddenRows::Take(Integer FromReal, Integer ToReal) {
  auto First = std::lower_bound(FRows.begin(), FRows.end(), FromReal, HiddenRowBefore);
  auto Last = std::upper_bound(FRows.begin(), FRows.end(), ToReal,
                               [](Integer R, const THiddenRow& H) { return R < H.Idx; });
  std::vector<THiddenRow> Taken(First, Last);
  FRows.erase(First, Last);
  FItemsStale = true;
  return Taken;
}

std::vector<TExtGridHiddenRows::THiddenRow> TExtGridHiddenRows::TakeAll() {
  std::vector<THiddenRow> Taken;
  Taken.swap(FRows);
  FItemsStale = true;
  return Taken;
}

Integer TExtStringGrid::DisplayRowOf(Integer RealRow) const { return FHiddenRows->DisplayRowOf(RealRow); }
Integer TExtStringGrid::RealRowOf(Integer DisplayRow) const { return FHiddenRows->RealRowOf(DisplayRow); }
bool TExtStringGrid::IsHiddenRow(Integer RealRow) const { return FHiddenRows->IsHidden(RealRow); }
void TExtStringGrid::HiddenKeepsRowsInserted(Integer Real, Integer Count) { FHiddenRows->RowsInserted(Real, Count); }
void TExtStringGrid::HiddenKeepsRowsRemoved(const std::vector<Integer>& GoneReal) {
  FHiddenRows->RowsRemoved(GoneReal);
}
Integer TExtStringGrid::HiddenRowCount() const { return FHiddenRows->Count(); }

TOwnedCollection* TExtStringGrid::HiddenRows() const {
  TExtGridHiddenRows& Hidden = *FHiddenRows;
  // The collection is a copy, rebuilt on demand after the store has changed; rows come back from
  // their slots, not from these items. A rebuild clears it, so items from an earlier call must not
  // be kept.
  if (Hidden.FItemsStale) {
    Hidden.FItemsStale = false;
    Hidden.FItems->BeginUpdate();
    Hidden.FItems->Clear();
    for (const TExtGridHiddenRows::THiddenRow& H : Hidden.FRows) {
      auto* Item = Hidden.FItems->AddItem<TGridItem>();
      Item->SetIdx(H.Idx);
      Item->SetHeight(H.Height);
      for (Integer C = 0; C < ColCount(); ++C) Item->Items()->Add(SlotText(H.Slot, C));
    }
    Hidden.FItems->EndUpdate();
  }
  return Hidden.FItems.get();
}

void TExtStringGrid::HideRealRows(const std::vector<Integer>& Rows) {
  // A list as long as the number of shown rows is refused, so the grid keeps at least one. Rows
  // has to be ascending, without duplicates, and name shown rows.
  if (Rows.empty() || static_cast<Integer>(Rows.size()) >= RowCount()) return;
  std::vector<Integer> Display;
  Display.reserve(Rows.size());
  for (Integer R : Rows) Display.push_back(DisplayRowOf(R));
  std::vector<char> Going(size_t(RowCount()), 0);
  for (Integer D : Display) Going[size_t(D)] = 1;
  // A vertical merge that would be cut is split first; controls in column 1 go out of view.
  for (Integer D : Display) {
    for (Integer C = 0; C < ColCount(); ++C) {
      if (!CellIsMergedY(C, D)) continue;
      const TPoint B = BaseCellOf(C, D);
      const Integer Span = MergedCellSpan(C, D).Y;
      bool Whole = true;
      // A merge over rows 2 to 4 stays when all three go and is split when only rows 3 and 4 do.
      for (Integer R = B.Y; R <= B.Y + Span && Whole; ++R) Whole = R < RowCount() && Going[size_t(R)];
      if (!Whole) SplitMergedCell(C, D);
    }
    if (ColCount() > 1)
      if (TControl* Ctl = CellControlOf(1, D)) Ctl->Hide();
  }
  std::vector<Integer> Slots, Heights;
  TakeRowsOut(Display, Slots, Heights);
  std::vector<TExtGridHiddenRows::THiddenRow> Added;
  Added.reserve(Rows.size());
  for (size_t I = 0; I < Rows.size(); ++I) Added.push_back({Rows[I], Heights[I], Slots[I]});
  FHiddenRows->Add(Added);
}

// Only the rows of the range that are shown go, each from its own display row.
void TExtStringGrid::HideRowRange(Integer FromReal, Integer ToReal) {
  std::vector<Integer> Rows;
  const std::vector<TExtGridHiddenRows::THiddenRow>& Hidden = FHiddenRows->FRows;
  auto It = std::lower_bound(Hidden.begin(), Hidden.end(), FromReal, HiddenRowBefore);
  const Integer Last = std::min(ToReal, RowCount() + HiddenRowCount() - 1);
  // The iterator walks along with R, so rows already hidden are passed over: with row 5 hidden,
  // the range 4 to 7 gives 4, 6 and 7.
  for (Integer R = std::max(FromReal, 0); R <= Last; ++R) {
    while (It != Hidden.end() && It->Idx < R) ++It;
    if (It != Hidden.end() && It->Idx == R) continue;
    Rows.push_back(R);
  }
  HideRealRows(Rows);
}

// The listed rows are display rows, mapped to their real rows.
void TExtStringGrid::HideRowList(const std::vector<Integer>& DisplayRows) {
  std::vector<Integer> Rows;
  Rows.reserve(DisplayRows.size());
  for (Integer D : DisplayRows)
    if (D >= 0 && D < RowCount()) Rows.push_back(RealRowOf(D));
  // HideRealRows needs ascending rows, and a row listed twice would be stored twice.
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  HideRealRows(Rows);
}

void TExtStringGrid::UnhideRowRange(Integer FromReal, Integer ToReal) {
  if (!IsHiddenRow(FromReal)) return;  // as specified: a range starting at a shown row stays as it is
  const Integer D = DisplayRowOf(FromReal);
  std::vector<Integer> Positions, Slots, Heights;
  for (const TExtGridHiddenRows::THiddenRow& H : FHiddenRows->Take(FromReal, ToReal)) {
    // The whole range is shown afterwards, so a row's place follows from its distance to FromReal.
    // With rows 1, 3 and 5 hidden, the range 3 to 5 puts rows 3 and 5 at display rows 2 and 4.
    Positions.push_back(D + (H.Idx - FromReal));
    Slots.push_back(H.Slot);
    Heights.push_back(H.Height);
  }
  PutRowsBack(Positions, Slots, Heights);
  if (ColCount() > 1)
    if (TControl* Ctl = CellControlOf(1, D)) {
      const TRect R = CellRect(1, D);
      Ctl->SetBounds(R.Left, R.Top, R.Width(), R.Height());
      Ctl->Show();
    }
}

void TExtStringGrid::UnhideAllRows() {
  if (HiddenRowCount() == 0) return;
  std::vector<Integer> Positions, Slots, Heights;
  for (const TExtGridHiddenRows::THiddenRow& H : FHiddenRows->TakeAll()) {
    // With no hidden row left, display and real rows are the same, so Idx is already the position.
    Positions.push_back(H.Idx);
    Slots.push_back(H.Slot);
    Heights.push_back(H.Height);
  }
  PutRowsBack(Positions, Slots, Heights);
}

// ---------------------------------------------------------------- nodes

TCellGraphic* TExtStringGrid::NodeGraphic(Integer ARow) {
  if (ARow < 0 || ARow >= RowCount()) return nullptr;
  TCellGraphic* G = CellGraphicOf(0, ARow);
  return G && G->CellType() == ctNode ? G : nullptr;
}

bool TExtStringGrid::IsNodeRow(Integer ARow) { return NodeGraphic(ARow) != nullptr; }

bool TExtStringGrid::IsSummaryRow(Integer ARow) {
  if (ARow < 0 || ARow >= RowCount()) return false;
  TCellGraphic* G = CellGraphicOf(0, ARow);
  return G && G->CellType() == ctSummary;
}

bool TExtStringGrid::NodeContracted(Integer ARow) {
  TCellGraphic* G = NodeGraphic(ARow);
  return G && G->CellBoolean();
}

Integer TExtStringGrid::NodeLevelOf(Integer ARow) {
  if (!NodeGraphic(ARow)) return -1;
  const TCellProperties* P = RawCellProps(0, ARow);
  return P ? P->NodeLevel() : -1;
}

// The span counts the node row itself: 3 at row 4 covers rows 5 and 6 as children. A span of 0
// reaches to the next node row, and -1 means no node.
Integer TExtStringGrid::NodeSpanOf(Integer ARow) {
  TCellGraphic* G = NodeGraphic(ARow);
  return G ? G->CellIndex() : -1;
}

bool TExtStringGrid::PointOnNodeGlyph(Integer ARow, Integer X) {
  const Integer L = NodeLevelOf(ARow);
  // Each level is 16 wide and the edges do not count: level 2 answers for X from 17 to 31.
  return L >= 0 && 16 * (L - 1) < X && X < 16 * L;
}

Integer TExtStringGrid::NodeLineKind(Integer ARow) {
  if (IsNodeRow(ARow)) return 0;
  if (ARow >= RowCount() - FixedFooters() - 1) return 1;
  const TCellProperties* Next = RawCellProps(0, ARow + 1);
  if (!Next) return 1;
  const TCellProperties* Own = RawCellProps(0, ARow);
  if (Next->NodeLevel() < (Own ? Own->NodeLevel() : 0)) return 1;
  return 2;
}

void TExtStringGrid::SetNodeContracted(Integer ARow, bool Value) {
  if (TCellGraphic* G = NodeGraphic(ARow)) {
    G->SetCellBoolean(Value);
    InvalidateCell(0, ARow);
  }
}

// The first node row below ARow, or RowCount.
Integer TExtStringGrid::NextNodeRow(Integer ARow) {
  for (Integer R = ARow + 1; R < RowCount(); ++R)
    if (IsNodeRow(R)) return R;
  return RowCount();
}

void TExtStringGrid::ExpandNode(Integer RealRow) {
  // Other open nodes are contracted first and compared by real row, since a contraction shifts
  // display rows; D is worked out afterwards for the same reason.
  if (CellNode()->ExpandOne())
    for (Integer R = TBaseGrid::FixedRows(); R < RowCount(); ++R)
      if (IsNodeRow(R) && !NodeContracted(R) && RealRowOf(R) != RealRow) ContractNode(RealRowOf(R));
  const Integer D = DisplayRowOf(RealRow);
  if (!IsNodeRow(D) || !NodeContracted(D)) return;
  SetNodeContracted(D, false);
  // With the node at 3 and its children 4 to 6 hidden, the next shown row is display row 4, which
  // is real row 7, so real rows 4 to 6 come back.
  const Integer Next = NodeSpanOf(D) == 0 ? NextNodeRow(D) : D + 1;
  UnhideRowRange(RealRowOf(D) + 1, RealRowOf(Next) - 1);
}

void TExtStringGrid::ContractNode(Integer RealRow) {
  const Integer D = DisplayRowOf(RealRow);
  if (!IsNodeRow(D) || NodeContracted(D)) return;
  SetNodeContracted(D, true);
  Integer End = NodeSpanOf(D) > 0 ? std::min(D + NodeSpanOf(D), RowCount()) : NextNodeRow(D);
  Integer Start = D + 1, I = Start;
  while (I < End) {
    if (IsNodeRow(I) && NodeContracted(I)) {
      // A nested contracted node: its children come back with the outer node.
      const Integer Span = NodeSpanOf(I);
      SetNodeContracted(I, false);
      if (I + 1 < RowCount() && ColCount() > 1)
        if (TControl* Ctl = CellControlOf(1, I + 1)) Ctl->Hide();
      HideRowRange(RealRowOf(Start), RealRowOf(I));
      // End had counted the nested node's hidden children as shown, so they are taken off along
      // with the rows just hidden. With the outer node at 1 and span 6, and a nested one at 3 with
      // span 3, End goes from 7 to 3; display row 2 now holds real row 6, the last child.
      End -= std::max(Span, 1) + (I - Start);
      I = Start;
    } else {
      ++I;
    }
  }
  if (I > Start) HideRowRange(RealRowOf(Start), RealRowOf(I - 1));
}

void TExtStringGrid::ExpandAllNodes() {
  // The rows come back first because the loop reaches shown rows alone; a hidden node would keep
  // its flag.
  UnhideAllRows();
  for (Integer R = TBaseGrid::FixedRows(); R < RowCount(); ++R)
    if (TCellGraphic* G = NodeGraphic(R)) G->SetCellBoolean(false);
  Invalidate();
}

void TExtStringGrid::ContractAllNodes() {
  BeginUpdate();
  // Expanding first makes display rows equal real rows, so spans can be counted straight down.
  ExpandAllNodes();
  std::vector<Integer> Rows;
  Integer R = TBaseGrid::FixedRows();
  while (R < RowCount()) {
    TCellGraphic* G = NodeGraphic(R);
    if (!G) {
      ++R;
      continue;
    }
    G->SetCellBoolean(true);
    const Integer End = G->CellIndex() > 0 ? std::min(R + G->CellIndex(), RowCount()) : NextNodeRow(R);
    for (Integer K = R + 1; K < End; ++K) Rows.push_back(K);
    // Goes on behind the children, so a node among them is hidden without being contracted itself.
    // Rows are only listed in this loop and hidden together after it, which keeps the row numbers
    // valid.
    R = std::max(End, R + 1);
  }
  HideRowList(Rows);
  EndUpdate();
}
