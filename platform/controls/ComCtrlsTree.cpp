// Tree views: nodes, the node collection and the view.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// --- TTreeNode ------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* Owner) : FOwner(Owner) {}

// Deletes the subtree directly and calls neither the view nor OnDeletion. TTreeNodes::Delete
// empties FChildren before it destroys a node, so this loop has work only when the whole
// collection is torn down.
TTreeNode::~TTreeNode() {
  for (TTreeNode* C : FChildren) delete C;
}

TCustomTreeView* TTreeNode::TreeView() const { return FOwner ? FOwner->Owner() : nullptr; }

// Equal values return early here and in the setters below, so setting a property again costs no
// repaint. A real change goes through TTreeNodes::Changed, which stays silent while an update is
// open.
void TTreeNode::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  FOwner->Changed();
}

void TTreeNode::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  FOwner->Changed();
}

void TTreeNode::SetSelectedIndex(Integer Value) {
  if (FSelectedIndex == Value) return;
  FSelectedIndex = Value;
  FOwner->Changed();
}

void TTreeNode::SetStateIndex(Integer Value) {
  if (FStateIndex == Value) return;
  FStateIndex = Value;
  FOwner->Changed();
}

void TTreeNode::SetHasChildren(bool Value) {
  if (FHasChildren == Value) return;
  FHasChildren = Value;
  FOwner->Changed();
}

// The view may veto the change before anything is altered, and a veto leaves the node as it was
// without an error. FExpanded is set before the view's Expand or Collapse runs, so OnExpanded and
// OnCollapsed handlers already see the new state.
void TTreeNode::SetExpanded(bool Value) {
  if (FExpanded == Value) return;
  TCustomTreeView* V = TreeView();
  if (Value) {
    if (V && !V->CanExpand(this)) return;
    FExpanded = true;
    if (V) V->Expand(this);
  } else {
    if (V && !V->CanCollapse(this)) return;
    FExpanded = false;
    // A selection inside the collapsed part moves up to this node.
    if (V && V->Selected()) {
      // The walk starts at the selection's parent, so a selection on this very node is left alone
      // and only true descendants move up. The move is an ordinary SetSelected, so OnChanging and
      // OnChange fire for it.
      for (TTreeNode* P = V->Selected()->FParent; P; P = P->FParent)
        if (P == this) {
          V->SetSelected(this);
          break;
        }
    }
    if (V) V->Collapse(this);
  }
  FOwner->Changed();
}

// This node opens first, so children that an OnExpanding handler adds are already in the list when
// it is copied. The loop runs over a copy because handlers may change FChildren while it is being
// walked.
void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse)
    for (TTreeNode* C : std::vector<TTreeNode*>(FChildren)) C->Expand(true);
}

// Works from the bottom up: the children close before this node does. A selection deep in the
// subtree therefore climbs one expanded level at a time, with change events at each step.
void TTreeNode::Collapse(bool Recurse) {
  if (Recurse)
    for (TTreeNode* C : std::vector<TTreeNode*>(FChildren)) C->Collapse(true);
  SetExpanded(false);
}

bool TTreeNode::Selected() const {
  TCustomTreeView* V = TreeView();
  return V && V->Selected() == this;
}

// Passing false clears the selection only if this node holds it, so deselecting one node can't
// drop another's selection.
void TTreeNode::SetSelected(bool Value) {
  TCustomTreeView* V = TreeView();
  if (!V) return;
  if (Value) V->SetSelected(this);
  else if (V->Selected() == this) V->SetSelected(nullptr);
}

TTreeNode* TTreeNode::Item(Integer Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError("Tree node index " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  return FChildren[static_cast<size_t>(Index)];
}

// Linear search in the sibling list. A node missing from that list would give the list's size
// rather than -1.
Integer TTreeNode::Index() const {
  const auto& S = FOwner->Siblings(FParent);
  return static_cast<Integer>(std::find(S.begin(), S.end(), this) - S.begin());
}

// Top-level nodes have level 0, their children level 1. ShowRoot has no part in this; the drawing
// and hit-testing code adds that extra column itself.
Integer TTreeNode::Level() const {
  Integer L = 0;
  for (TTreeNode* P = FParent; P; P = P->FParent) ++L;
  return L;
}

// Counts nodes in document order from the first root, with collapsed parts included, so the cost
// grows with the node's position. Gives -1 if the walk never meets this node.
Integer TTreeNode::AbsoluteIndex() const {
  Integer I = 0;
  for (TTreeNode* N = FOwner->GetFirstNode(); N; N = N->GetNext(), ++I)
    if (N == this) return I;
  return -1;
}

TTreeNode* TTreeNode::getNextSibling() const {
  const auto& S = FOwner->Siblings(FParent);
  const Integer I = Index();
  return I + 1 < static_cast<Integer>(S.size()) ? S[static_cast<size_t>(I) + 1] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
  const auto& S = FOwner->Siblings(FParent);
  const Integer I = Index();
  return I > 0 ? S[static_cast<size_t>(I) - 1] : nullptr;
}

// Next node in document order, whether or not it is shown: first child, else next sibling, else
// the next sibling of the nearest ancestor that has one. With A(A1, A2) and B, A leads to A1, A1
// to A2, and A2 climbs to A and finds B.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (TTreeNode* S = N->getNextSibling()) return S;
  return nullptr;
}

// Reverse of GetNext: the last, deepest descendant of the previous sibling, or the parent when
// this is the first child. With A(A1, A2) and B, B leads back to A2 and A1 to A.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* P = getPrevSibling();
  if (!P) return FParent;
  while (!P->FChildren.empty()) P = P->FChildren.back();
  return P;
}

// Same walk as GetNext, but it goes down into children only where the node is expanded.
// VisibleNodes builds the row list from it.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (FExpanded && !FChildren.empty()) return FChildren.front();
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (TTreeNode* S = N->getNextSibling()) return S;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* P = getPrevSibling();
  if (!P) return FParent;
  while (P->FExpanded && !P->FChildren.empty()) P = P->FChildren.back();
  return P;
}

// Looks only at whether all ancestors are expanded. A node scrolled out of the window still counts
// as visible.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* P = FParent; P; P = P->FParent)
    if (!P->FExpanded) return false;
  return true;
}

void TTreeNode::MakeVisible() {
  // Ancestors are opened before the row list is taken, since a node below a collapsed parent has
  // no row. An OnExpanding handler can refuse, and then the node is not found and scrolling is
  // skipped.
  for (TTreeNode* P = FParent; P; P = P->FParent) P->SetExpanded(true);
  TCustomTreeView* V = TreeView();
  if (!V) return;
  const auto Rows = V->VisibleNodes();
  auto It = std::find(Rows.begin(), Rows.end(), this);
  auto Top = std::find(Rows.begin(), Rows.end(), V->TopItem());
  if (It == Rows.end()) return;
  const Integer Pos = static_cast<Integer>(It - Rows.begin());
  // With no top item, or one hidden by a collapse, the view counts as scrolled to row 0. Paint,
  // NodeRect, GetNodeAt and the scrolling code use the same fallback and must agree on it.
  const Integer TopPos = Top == Rows.end() ? 0 : static_cast<Integer>(Top - Rows.begin());
  const Integer Vis = V->VisibleRows();
  // Scrolls by the least amount. A node above the window becomes the top row, one below it becomes
  // the last full row: with the top at 0, 5 visible rows and the node at row 7, row 3 becomes the
  // top and rows 3 to 7 show.
  if (Pos < TopPos) V->SetTopItem(this);
  else if (Pos >= TopPos + Vis) V->SetTopItem(Rows[static_cast<size_t>(Pos - Vis + 1)]);
}

// The node destroys itself through the collection, so the pointer must not be used after this
// call.
void TTreeNode::Delete() { FOwner->Delete(this); }

// Ends because TTreeNodes::Delete takes each node out of FChildren. Going from the back avoids
// shifting the remaining entries.
void TTreeNode::DeleteChildren() {
  while (!FChildren.empty()) FOwner->Delete(FChildren.back());
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  const bool AsChild = Mode == naAddChild || Mode == naAddChildFirst;
  if (Destination == this && !AsChild) return;
  // Starts at Destination itself, so adding a node as its own child is refused as well. The check
  // comes before the node is unlinked, so a throw leaves the tree unchanged.
  for (TTreeNode* P = Destination; P; P = P->FParent)
    if (P == this) throw EInvalidOperation("Cannot move a node into its own subtree");
  auto& Old = FOwner->Siblings(FParent);
  // Unlinking comes before any target index is computed, so the index already allows for the gap.
  // Moving A before C in A, B, C leaves B, C, where C has index 1, and the result is B, A, C.
  Old.erase(std::find(Old.begin(), Old.end(), this));
  TTreeNode* NewParent = nullptr;
  Integer Index = 0;
  switch (Mode) {
    case naAdd:
      // A null Destination stands for the top level. In the sibling modes the node joins
      // Destination's parent; in the child modes Destination itself becomes the parent.
      NewParent = Destination ? Destination->FParent : nullptr;
      Index = static_cast<Integer>(FOwner->Siblings(NewParent).size());
      break;
    case naAddFirst:
      NewParent = Destination ? Destination->FParent : nullptr;
      break;
    case naAddChild:
      NewParent = Destination;
      Index = static_cast<Integer>(FOwner->Siblings(NewParent).size());
      break;
    case naAddChildFirst: NewParent = Destination; break;
    case naInsert:
      NewParent = Destination ? Destination->FParent : nullptr;
      Index = Destination ? Destination->Index() : 0;
      break;
  }
  auto& New = FOwner->Siblings(NewParent);
  New.insert(New.begin() + Index, this);
  FParent = NewParent;
  FOwner->Changed();
}

void TTreeNode::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TTreeNode*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FText = S->FText;
  FData = S->FData;
  FImageIndex = S->FImageIndex;
  FSelectedIndex = S->FSelectedIndex;
  FStateIndex = S->FStateIndex;
  FHasChildren = S->FHasChildren;
  // Copies the source's children recursively and appends them; children this node already has are
  // kept. Each is added with empty text, and its own Assign then fills in the text, data pointer
  // and indexes.
  for (TTreeNode* C : S->FChildren) FOwner->InternalAdd(this, Count(), "", nullptr)->Assign(C);
  // Written to the field directly, after the children exist, so a copy raises no expanding or
  // expanded events.
  FExpanded = S->FExpanded;
}

// --- TTreeNodes -----------------------------------------------------------------------

TTreeNodes::TTreeNodes(TCustomTreeView* Owner) : FOwner(Owner) {}

// Frees the roots, and each root frees its own subtree. This bypasses Delete, so the view is not
// told about single nodes.
TTreeNodes::~TTreeNodes() {
  for (TTreeNode* N : FRoots) delete N;
}

// All the adding methods end here. Index is clamped to 0..size, so a value past the end appends.
TTreeNode* TTreeNodes::InternalAdd(TTreeNode* Parent, Integer Index, const std::string& S, void* Ptr) {
  auto* N = new TTreeNode(this);
  N->FText = S;
  N->FData = Ptr;
  N->FParent = Parent;
  auto& Sib = Siblings(Parent);
  Index = std::clamp(Index, 0, static_cast<Integer>(Sib.size()));
  Sib.insert(Sib.begin() + Index, N);
  // The new node goes in at Index first and the sort then moves it, so with a sort type set the
  // requested position matters only among nodes that compare equal. While an update is open the
  // sort is skipped.
  if (FOwner && FOwner->SortType() != stNone && FUpdateCount == 0) FOwner->SortSiblings(Sib, false);
  Changed();
  return N;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const std::string& S) { return AddObject(Sibling, S, nullptr); }

// Sibling only names the level to add to: the node goes to the end of that level, not next to
// Sibling. A null Sibling means the top level.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  TTreeNode* Parent = Sibling ? Sibling->FParent : nullptr;
  return InternalAdd(Parent, static_cast<Integer>(Siblings(Parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const std::string& S) {
  return InternalAdd(Sibling ? Sibling->FParent : nullptr, 0, S, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const std::string& S) { return AddChildObject(Parent, S, nullptr); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr) {
  return InternalAdd(Parent, static_cast<Integer>(Siblings(Parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const std::string& S) { return InternalAdd(Parent, 0, S, nullptr); }

// Puts the new node directly before Sibling and pushes Sibling one place on. Without a Sibling it
// is appended to the roots.
TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const std::string& S) {
  if (!Sibling) return InternalAdd(nullptr, static_cast<Integer>(FRoots.size()), S, nullptr);
  return InternalAdd(Sibling->FParent, Sibling->Index(), S, nullptr);
}

void TTreeNodes::Delete(TTreeNode* Node) {
  if (!Node) return;
  // Children first, so that each hears its deletion.
  while (!Node->FChildren.empty()) Delete(Node->FChildren.back());
  // The view is told while the node is still linked and alive, so an OnDeletion handler can read
  // its text, data and parent. The view also drops its selected and top pointers here, before the
  // memory goes.
  if (FOwner) FOwner->Delete(Node);
  auto& Sib = Siblings(Node->FParent);
  Sib.erase(std::remove(Sib.begin(), Sib.end(), Node), Sib.end());
  delete Node;
  Changed();
}

// The update bracket turns one refresh per deleted node into a single one at the end.
void TTreeNodes::Clear() {
  BeginUpdate();
  while (!FRoots.empty()) Delete(FRoots.back());
  EndUpdate();
}

// Updates nest, and only the call that brings the counter to 0 refreshes the view. A surplus
// EndUpdate is ignored, so the counter can't go below 0.
void TTreeNodes::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

// Counts by walking the whole tree, so avoid calling it in a loop condition.
Integer TTreeNodes::Count() const {
  Integer N = 0;
  for (TTreeNode* P = GetFirstNode(); P; P = P->GetNext()) ++N;
  return N;
}

// Index is the position in document order over all levels, and each call walks from the first
// node. Looping over Item is therefore quadratic; GetFirstNode with GetNext is the cheap way. A
// negative index walks to the end and throws.
TTreeNode* TTreeNodes::Item(Integer Index) const {
  Integer I = 0;
  for (TTreeNode* P = GetFirstNode(); P; P = P->GetNext(), ++I)
    if (I == Index) return P;
  throw EListError("Tree node index " + IntToStr(Index) + " out of bounds");
}

void TTreeNodes::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TTreeNodes*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // Clear opens and closes an update of its own. This outer one keeps the counter above 0, so the
  // view refreshes once, after all copies are in place.
  BeginUpdate();
  Clear();
  for (TTreeNode* N : S->FRoots) InternalAdd(nullptr, static_cast<Integer>(FRoots.size()), "", nullptr)->Assign(N);
  EndUpdate();
}

void TTreeNodes::Changed() {
  if (FUpdateCount == 0 && FOwner) FOwner->NodesChanged();
}

// --- TCustomTreeView ------------------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TCustomControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks};
  SetBounds(0, 0, 121, 97);
  FTabStop = true;
  FColor = clWindow;
}

TCustomTreeView::~TCustomTreeView() {
  // The body runs before the FItems member is destroyed, so the selected and top pointers are
  // already null when the nodes are freed.
  Destroying();
  // Nodes go quietly: nobody listens any more.
  FOnDeletion = nullptr;
  FSelected = nullptr;
  FTopItem = nullptr;
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
}

// Drops the pointer to an image list that is being destroyed. SetImages and SetStateImages ask for
// this notice through FreeNotification.
void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FStateImages) FStateImages = nullptr;
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  Invalidate();
}

void TCustomTreeView::SetStateImages(TCustomImageList* Value) {
  if (FStateImages == Value) return;
  if (FStateImages) FStateImages->RemoveFreeNotification(this);
  FStateImages = Value;
  if (FStateImages) FStateImages->FreeNotification(this);
  Invalidate();
}

void TCustomTreeView::SetShowLines(bool Value) {
  if (FShowLines == Value) return;
  FShowLines = Value;
  Invalidate();
}

void TCustomTreeView::SetShowRoot(bool Value) {
  if (FShowRoot == Value) return;
  FShowRoot = Value;
  Invalidate();
}

void TCustomTreeView::SetShowButtons(bool Value) {
  if (FShowButtons == Value) return;
  FShowButtons = Value;
  Invalidate();
}

void TCustomTreeView::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  Invalidate();
}

void TCustomTreeView::SetRowSelect(bool Value) {
  if (FRowSelect == Value) return;
  FRowSelect = Value;
  Invalidate();
}

// Values below 1 are ignored without an error, so FIndent stays usable as a column width in Paint
// and MouseDown.
void TCustomTreeView::SetIndent(Integer Value) {
  if (Value < 1 || FIndent == Value) return;
  FIndent = Value;
  Invalidate();
}

// Going back to stNone keeps the current order. Any other value sorts the whole tree at once, and
// SortSiblings uses the same comparison for all of them.
void TCustomTreeView::SetSortType(TSortType Value) {
  if (FSortType == Value) return;
  FSortType = Value;
  if (Value != stNone) AlphaSort(true);
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  Invalidate();
}

// The sort is stable, so nodes that compare equal keep their order. An OnCompare handler replaces
// the text comparison: a negative C puts A before B, and C starts at 0, so a handler that leaves
// it alone calls the pair equal.
void TCustomTreeView::SortSiblings(std::vector<TTreeNode*>& Nodes, bool Recurse) {
  std::stable_sort(Nodes.begin(), Nodes.end(), [this](TTreeNode* A, TTreeNode* B) {
    if (FOnCompare) {
      Integer C = 0;
      FOnCompare(this, A, B, 0, C);
      return C < 0;
    }
    return AnsiCompareText(A->FText, B->FText) < 0;
  });
  if (Recurse)
    for (TTreeNode* N : Nodes) SortSiblings(N->FChildren, true);
}

void TCustomTreeView::AlphaSort(bool Recurse) {
  SortSiblings(FItems->FRoots, Recurse);
  NodesChanged();
}

void TCustomTreeView::NodesChanged() {
  UpdateScrollBar();
  Invalidate();
}

// Allow starts as true, so the expansion goes ahead unless a handler clears it. CanCollapse and
// CanChange work the same way.
bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool Allow = true;
  FOnExpanding(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) { FOnExpanded(this, Node); }

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool Allow = true;
  FOnCollapsing(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) { FOnCollapsed(this, Node); }

bool TCustomTreeView::CanChange(TTreeNode* Node) {
  bool Allow = true;
  FOnChanging(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Change(TTreeNode* Node) { FOnChange(this, Node); }

// Both pointers are cleared before the event, so a handler no longer finds the dying node as
// selection or top item. Deleting the selected node clears the selection without OnChanging or
// OnChange.
void TCustomTreeView::Delete(TTreeNode* Node) {
  if (FSelected == Node) FSelected = nullptr;
  if (FTopItem == Node) FTopItem = nullptr;
  if (!FComponentState.Contains(csDestroying)) FOnDeletion(this, Node);
}

// Null clears the selection, and OnChanging is asked about that too. FSelected is set before
// MakeVisible, which may expand ancestors and raise their events, and OnChange comes last, once
// the view has scrolled to the node.
void TCustomTreeView::SetSelected(TTreeNode* Value) {
  if (FSelected == Value) return;
  if (!CanChange(Value)) return;
  FSelected = Value;
  if (Value) Value->MakeVisible();
  Invalidate();
  Change(Value);
}

void TCustomTreeView::SetTopItem(TTreeNode* Value) {
  if (FTopItem == Value) return;
  FTopItem = Value;
  UpdateScrollBar();
  Invalidate();
}

// The position of a node in this list is its row number, which painting, hit-testing and scrolling
// all build on. It is rebuilt on each call, so callers keep it in a local.
std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> R;
  for (TTreeNode* N = FItems->GetFirstNode(); N; N = N->GetNextVisible()) R.push_back(N);
  return R;
}

// The text height plus 2, or the image height plus 1 if that is larger: 13-pixel text and 16-pixel
// images give max(15, 17) = 17.
Integer TCustomTreeView::RowHeight() {
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  Integer H = C->TextHeight("Wg") + 2;
  if (FImages) H = std::max(H, FImages->Height() + 1);
  return H;
}

// Counts whole rows only, after taking off 2 pixels of border at top and bottom: a client height
// of 97 with 15-pixel rows gives 93 / 15 = 6. The minimum of 1 keeps the scrolling arithmetic
// valid in a tiny window.
Integer TCustomTreeView::VisibleRows() {
  const Integer B = FBorderStyle == bsSingle ? 4 : 0;
  return std::max(1, (ClientHeight() - B) / RowHeight());
}

void TCustomTreeView::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  const auto Rows = VisibleNodes();
  auto Top = std::find(Rows.begin(), Rows.end(), FTopItem);
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  SI.nMin = 0;
  // Windows stops the thumb at nMax - nPage + 1. With 20 rows and 6 visible that is 19 - 6 + 1 =
  // 14, the same limit the wheel and WM_VSCROLL code clamp to.
  SI.nMax = std::max(0, static_cast<Integer>(Rows.size()) - 1);
  SI.nPage = static_cast<Cardinal>(VisibleRows());
  SI.nPos = Top == Rows.end() ? 0 : static_cast<Integer>(Top - Rows.begin());
  SetScrollInfo(Handle(), SB_VERT, SI, true);
}

// Gives an empty rectangle for a node under a collapsed parent. A row scrolled off the top gets a
// negative Y, as nothing is clipped to the window.
TRect TCustomTreeView::NodeRect(TTreeNode* Node, bool TextOnly) {
  const auto Rows = VisibleNodes();
  auto It = std::find(Rows.begin(), Rows.end(), Node);
  auto Top = std::find(Rows.begin(), Rows.end(), FTopItem);
  if (It == Rows.end()) return {};
  const Integer TopPos = Top == Rows.end() ? 0 : static_cast<Integer>(Top - Rows.begin());
  const Integer B = FBorderStyle == bsSingle ? 2 : 0;
  const Integer H = RowHeight();
  const Integer Y = B + (static_cast<Integer>(It - Rows.begin()) - TopPos) * H;
  if (!TextOnly) return {B, Y, ClientWidth() - B, Y + H};
  // Must follow the horizontal layout in Paint. With a border, ShowRoot and an indent of 19, a
  // level 1 node starts at 2 + 2 + 2 * 19 = 42. State images take space only on nodes that have
  // one, normal images on all nodes.
  Integer X = B + 2 + (Node->Level() + (FShowRoot ? 1 : 0)) * FIndent;
  if (FStateImages && Node->FStateIndex >= 0) X += FStateImages->Width();
  if (FImages) X += FImages->Width() + 2;
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  return {X, Y, X + C->TextWidth(Node->FText) + 4, Y + H};
}

// Only Y decides, so a point anywhere across the row hits its node, even right of the text.
TTreeNode* TCustomTreeView::GetNodeAt(Integer X, Integer Y) {
  (void)X;
  const auto Rows = VisibleNodes();
  auto Top = std::find(Rows.begin(), Rows.end(), FTopItem);
  const Integer TopPos = Top == Rows.end() ? 0 : static_cast<Integer>(Top - Rows.begin());
  const Integer B = FBorderStyle == bsSingle ? 2 : 0;
  // Needed because integer division rounds toward zero: a Y slightly above the rows would
  // otherwise count as the top row.
  if (Y < B) return nullptr;
  const Integer Row = TopPos + (Y - B) / RowHeight();
  return Row < static_cast<Integer>(Rows.size()) ? Rows[static_cast<size_t>(Row)] : nullptr;
}

void TCustomTreeView::FullExpand() {
  // Runs over a copy of the roots, since expand handlers may add or remove top-level nodes during
  // the loop.
  for (TTreeNode* N : std::vector<TTreeNode*>(FItems->FRoots)) N->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  for (TTreeNode* N : std::vector<TTreeNode*>(FItems->FRoots)) N->Collapse(true);
}

void TCustomTreeView::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const TRect R = ctl::DrawSunkenBox(Dc, ClientRect(), Color(), FBorderStyle == bsSingle);
  // Pairs with RestoreDC below, which undoes the clipping and the colours set for the focus
  // rectangle.
  SaveDC(Dc);
  IntersectClipRect(Dc, R.Left, R.Top, R.Right, R.Bottom);
  const auto Rows = VisibleNodes();
  auto Top = std::find(Rows.begin(), Rows.end(), FTopItem);
  const size_t First = Top == Rows.end() ? 0 : static_cast<size_t>(Top - Rows.begin());
  const Integer H = RowHeight();
  C->SetFont(Font());
  Integer Y = R.Top;
  // Starts at the top item and stops at the first row below the client area, so a partly visible
  // last row is still drawn.
  for (size_t K = First; K < Rows.size() && Y < R.Bottom; ++K, Y += H) {
    TTreeNode* N = Rows[K];
    const Integer Level = N->Level() + (FShowRoot ? 1 : 0);
    const Integer CY = Y + H / 2;
    if (FShowLines) {
      // The line to the node's own connector, and the parents' lines running past.
      for (TTreeNode* P = N; P; P = P->FParent) {
        const Integer L = P->Level() + (FShowRoot ? 1 : 0);
        // With ShowRoot off, top-level nodes have no column to the left and so no connector.
        if (L == 0) continue;
        // Centre of the column before the node's content: with R.Left 2, an indent of 19 and L 1
        // it is 2 + 2 + 0 + 9 = 13. The expand button below uses the same centre so that it sits
        // on the line.
        const Integer LX = R.Left + 2 + (L - 1) * FIndent + FIndent / 2;
        if (P == N) {
          // The vertical part runs to the row's bottom when a sibling follows, so it joins the
          // next row's line. For a last child it stops at the middle and forms a corner.
          ctl::Line(Dc, LX, Y, LX, P->getNextSibling() ? Y + H : CY + 1, clGrayText);
          ctl::Line(Dc, LX, CY, LX + FIndent / 2, CY, clGrayText);
        } else if (P->getNextSibling()) {
          ctl::Line(Dc, LX, Y, LX, Y + H, clGrayText);
        }
      }
    }
    if (FShowButtons && N->HasChildren() && Level > 0) {
      const Integer BX = R.Left + 2 + (Level - 1) * FIndent + FIndent / 2;
      const TRect Box = {BX - 4, CY - 4, BX + 5, CY + 5};
      ctl::FillSolid(Dc, Box, clWindow);
      TRect F = Box;
      ctl::Frame3D(Dc, F, clGrayText, clGrayText, 1);
      ctl::Line(Dc, BX - 2, CY, BX + 3, CY, clWindowText);
      // The horizontal bar is always drawn; adding the vertical one turns the minus into a plus
      // for a collapsed node.
      if (!N->FExpanded) ctl::Line(Dc, BX, CY - 2, BX, CY + 3, clWindowText);
    }
    Integer X = R.Left + 2 + Level * FIndent;
    if (FStateImages && N->FStateIndex >= 0) {
      FStateImages->Draw(C, X, Y + (H - FStateImages->Height()) / 2, N->FStateIndex);
      X += FStateImages->Width();
    }
    if (FImages) {
      const Integer Img = N == FSelected && N->FSelectedIndex >= 0 ? N->FSelectedIndex : N->FImageIndex;
      if (Img >= 0) FImages->Draw(C, X, Y + (H - FImages->Height()) / 2, Img);
      // The width is added even when the node draws no image, so the texts of one level line up.
      X += FImages->Width() + 2;
    }
    const bool Sel = N == FSelected && (Focused() || !FHideSelection);
    const Integer TW = C->TextWidth(N->FText) + 4;
    const TRect TR = FRowSelect ? TRect{R.Left, Y, R.Right, Y + H} : TRect{X, Y, X + TW, Y + H};
    // The highlight is filled before the text, and the brush is cleared for TextOut so that the
    // text background does not cover it.
    if (Sel) ctl::FillSolid(Dc, TR, Focused() ? clHighlight : clBtnFace);
    C->Font()->SetColor(Sel && Focused() ? clHighlightText : Font()->Color());
    C->Brush()->SetStyle(bsClear);
    C->TextOut(X + 2, Y + (H - C->TextHeight("Wg")) / 2, N->FText);
    C->Brush()->SetStyle(bsSolid);
    if (N == FSelected && Focused()) {
      SetTextColor(Dc, ctl::Rgb(clBlack));
      SetBkColor(Dc, ctl::Rgb(clWhite));
      DrawFocusRect(Dc, TR);
    }
  }
  RestoreDC(Dc, -1);
  // RestoreDC resets the device context but not the canvas's font object, which may still hold the
  // highlight text colour from the last row.
  C->Font()->SetColor(Font()->Color());
}

// The inherited handler goes first and can change Key. A key handled here ends as 0, even when the
// selection had nowhere to go; other keys, and all keys in an empty tree, pass through untouched.
void TCustomTreeView::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  TTreeNode* S = FSelected;
  const auto Rows = VisibleNodes();
  if (Rows.empty()) return;
  switch (Key) {
    case VK_UP:
      if (!S) SetSelected(Rows.front());
      else if (TTreeNode* P = S->GetPrevVisible()) SetSelected(P);
      break;
    case VK_DOWN:
      if (!S) SetSelected(Rows.front());
      else if (TTreeNode* N = S->GetNextVisible()) SetSelected(N);
      break;
    case VK_HOME: SetSelected(Rows.front()); break;
    case VK_END: SetSelected(Rows.back()); break;
    case VK_RIGHT:
      if (S && S->HasChildren()) {
        // The first press opens a closed node and the next one steps to its first child. VK_LEFT
        // mirrors this: close first, then go to the parent.
        if (!S->FExpanded) S->SetExpanded(true);
        else if (S->getFirstChild()) SetSelected(S->getFirstChild());
      }
      break;
    case VK_LEFT:
      if (S) {
        if (S->FExpanded) S->SetExpanded(false);
        else if (S->FParent) SetSelected(S->FParent);
      }
      break;
    case VK_ADD:
      if (S) S->SetExpanded(true);
      break;
    case VK_SUBTRACT:
      if (S) S->SetExpanded(false);
      break;
    default: return;
  }
  Key = 0;
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    if (TTreeNode* N = GetNodeAt(X, Y)) {
      const Integer Level = N->Level() + (FShowRoot ? 1 : 0);
      const Integer B = FBorderStyle == bsSingle ? 2 : 0;
      const Integer BX = B + 2 + (Level - 1) * FIndent;
      // The whole indent column reacts, not just the drawn box: with a border, an indent of 19 and
      // Level 1, X from 4 to 22 counts. A click there toggles the node without selecting it.
      const bool OnButton = FShowButtons && N->HasChildren() && Level > 0 && X >= BX && X < BX + FIndent;
      if (OnButton || Shift.Contains(ssDouble)) N->SetExpanded(!N->FExpanded);
      if (!OnButton) {
        SetSelected(N);
        if (FAutoExpand && !N->FExpanded) N->SetExpanded(true);
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

bool TCustomTreeView::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  // The inherited method gets the first chance, and the tree scrolls only if it did not handle the
  // wheel.
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  const auto Rows = VisibleNodes();
  if (Rows.empty()) return false;
  auto Top = std::find(Rows.begin(), Rows.end(), FTopItem);
  Integer Pos = Top == Rows.end() ? 0 : static_cast<Integer>(Top - Rows.begin());
  // Only the sign of WheelDelta is used, so each message moves by one fixed number of rows. A
  // positive delta scrolls up.
  Pos += (Mouse ? Mouse->WheelScrollLines() : 3) * (WheelDelta > 0 ? -1 : 1);
  Pos = std::clamp(Pos, 0, std::max(0, static_cast<Integer>(Rows.size()) - VisibleRows()));
  SetTopItem(Rows[static_cast<size_t>(Pos)]);
  return true;
}

void TCustomTreeView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Asks the dialog handling to pass arrow keys and characters on to the tree; otherwise arrows
    // could move the focus between controls.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_VSCROLL: {
      const auto Rows = VisibleNodes();
      if (Rows.empty()) break;
      auto Top = std::find(Rows.begin(), Rows.end(), FTopItem);
      Integer Pos = Top == Rows.end() ? 0 : static_cast<Integer>(Top - Rows.begin());
      switch (LOWORD(Message.WParam)) {
        case SB_LINEUP: --Pos; break;
        case SB_LINEDOWN: ++Pos; break;
        case SB_PAGEUP: Pos -= VisibleRows(); break;
        case SB_PAGEDOWN: Pos += VisibleRows(); break;
        case SB_THUMBTRACK:
        // Tracking and the final position are treated alike, so the rows scroll while the thumb is
        // still being dragged.
        case SB_THUMBPOSITION: Pos = static_cast<SmallInt>(HIWORD(Message.WParam)); break;
        default: break;
      }
      // The last allowed top row fills the window: 20 rows with 6 visible give 0 to 14. If all
      // rows fit, the range is 0 to 0.
      Pos = std::clamp(Pos, 0, std::max(0, static_cast<Integer>(Rows.size()) - VisibleRows()));
      SetTopItem(Rows[static_cast<size_t>(Pos)]);
      Message.Result = 0;
      return;
    }
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

TTreeView::TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}

void TTreeView::Publish(TPublisher<TTreeView>& P) {
  P.Property("AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand).Default(false);
  P.Property("BorderStyle", &TTreeView::BorderStyle, &TTreeView::SetBorderStyle).Default(bsSingle);
  // The defaults for Color and TabStop repeat what the TCustomTreeView constructor sets, so change
  // both places together.
  P.Property("Color", &TTreeView::Color, &TTreeView::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(true);
  P.Property("Images", &TTreeView::Images, &TTreeView::SetImages);
  P.Property("Indent", &TTreeView::Indent, &TTreeView::SetIndent).Default(19);
  P.Property("ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(false);
  P.Property("RowSelect", &TTreeView::RowSelect, &TTreeView::SetRowSelect).Default(false);
  P.Property("ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons).Default(true);
  P.Property("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines).Default(true);
  P.Property("ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot).Default(true);
  P.Property("SortType", &TTreeView::SortType, &TTreeView::SetSortType).Default(stNone);
  P.Property("StateImages", &TTreeView::StateImages, &TTreeView::SetStateImages);
  P.Property("TabStop", &TTreeView::TabStop, &TTreeView::SetTabStop).Default(true);
  P.Property("OnChange", &TTreeView::OnChange, &TTreeView::SetOnChange);
  P.Property("OnChanging", &TTreeView::OnChanging, &TTreeView::SetOnChanging);
  P.Property("OnCollapsed", &TTreeView::OnCollapsed, &TTreeView::SetOnCollapsed);
  P.Property("OnCollapsing", &TTreeView::OnCollapsing, &TTreeView::SetOnCollapsing);
  P.Property("OnCompare", &TTreeView::OnCompare, &TTreeView::SetOnCompare);
  P.Property("OnDeletion", &TTreeView::OnDeletion, &TTreeView::SetOnDeletion);
  P.Property("OnExpanded", &TTreeView::OnExpanded, &TTreeView::SetOnExpanded);
  P.Property("OnExpanding", &TTreeView::OnExpanding, &TTreeView::SetOnExpanding);
}
