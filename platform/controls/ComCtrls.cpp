// Tab controls, page controls, status bars and tool bars.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {
// Points Images at Value: the old list's changes and freeing are no longer
// heard of through Link and Self, the new one's are.
void ChangeImages(TComponent* Self, TCustomImageList*& Images, TCustomImageList* Value, TChangeLink* Link) {
  // Images is a reference to the caller's own field, so the old list has to be let go before the
  // assignment overwrites the pointer. Null is skipped on both sides, so one routine attaches,
  // swaps and detaches.
  if (Images) {
    Images->UnRegisterChanges(Link);
    Images->RemoveFreeNotification(Self);
  }
  Images = Value;
  if (Images) {
    Images->RegisterChanges(Link);
    Images->FreeNotification(Self);
  }
}
}  // namespace

// --- TCustomTabControl ----------------------------------------------------------------

TCustomTabControl::TCustomTabControl(TComponent* AOwner)
    : TCustomControl(AOwner), FImageChangeLink(std::make_unique<TChangeLink>()) {
  FControlStyle = {csAcceptsControls, csDoubleClicks, csCaptureMouse, csClickEvents};
  SetBounds(0, 0, 289, 193);
  FTabStop = true;
  FColor = clBtnFace;
  // One link object serves for the control's whole life; ChangeImages moves it from list to list.
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TCustomTabControl::ImageListChange));
}

// A list that outlives the control would otherwise keep pointers to the link and to this object.
TCustomTabControl::~TCustomTabControl() { SetImages(nullptr); }

void TCustomTabControl::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  ChangeImages(this, FImages, Value, FImageChangeLink.get());
  TabsChanged();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // The list is being freed, so the pointer is just dropped; there is nothing to unregister from
  // any more.
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TCustomTabControl::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  TabsChanged();
}

void TCustomTabControl::SetTabPosition(TTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  TabsChanged();
}

void TCustomTabControl::SetStyle(TTabStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  TabsChanged();
}

void TCustomTabControl::SetTabHeight(Integer Value) {
  // A negative height counts as 0, which TabRowHeight takes as "measure the font and the images".
  if (Value < 0) Value = 0;
  if (FTabHeight == Value) return;
  FTabHeight = Value;
  TabsChanged();
}

void TCustomTabControl::SetTabWidth(Integer Value) {
  // A negative width counts as 0, which makes TabRect measure each caption instead of using one
  // fixed width.
  if (Value < 0) Value = 0;
  if (FTabWidth == Value) return;
  FTabWidth = Value;
  TabsChanged();
}

void TCustomTabControl::TabsChanged() {
  // While loading, the properties arrive one by one, so layout and repainting are left out until
  // the state is over.
  if (FComponentState.Contains(csLoading)) return;
  Realign();
  Invalidate();
}

Integer TCustomTabControl::TabRowHeight() {
  // The row is 2 pixels higher than the tab, and TabRect takes those 2 off again: a TabHeight of
  // 20 gives a row of 22 and a tab of 20. Without a set height the larger of text and image
  // decides, each plus 6: text 13 and images 16 give max(19, 22) = 22.
  if (FTabHeight > 0) return FTabHeight + 2;
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  Integer H = C->TextHeight("Wg") + 6;
  if (FImages) H = std::max(H, FImages->Height() + 6);
  return H;
}

// Tabs in rows from the top (the bottom with tpBottom); a single row when not
// MultiLine (tabs that do not fit are cut off at the right).
TRect TCustomTabControl::TabRect(Integer Index) {
  // A tab's place depends on the widths of the tabs before it, so the loop lays them out from tab
  // 0 until it reaches Index. An index outside the tabs gives an empty rectangle. Callers that ask
  // for each tab in turn repeat this walk each time.
  const Integer N = TabCount();
  if (Index < 0 || Index >= N) return {};
  ctl::TMeasure C(Font());
  C->SetFont(Font());
  const Integer RowH = TabRowHeight();
  Integer X = 2, Row = 0;
  const Integer Right = FWidth - 2;
  for (Integer I = 0; I < N; ++I) {
    // The hotkey mark is stripped before measuring because it is not drawn as a character. A
    // caption 40 wide with a 16 wide image takes 40 + 12 + 16 + 3 = 71. The image part is added to
    // a fixed width too.
    Integer W = FTabWidth > 0 ? FTabWidth : C->TextWidth(StripHotkey(TabCaption(I))) + 12;
    if (FImages && TabImage(I) >= 0) W += FImages->Width() + 3;
    // X > 2 means the row already holds a tab. Without that test a tab wider than the control
    // would leave an empty row before it. With Right at 198, a tab of 60 at X = 150 would end at
    // 210, so it moves to X = 2 in the next row.
    if (FMultiLine && X > 2 && X + W > Right) {
      X = 2;
      ++Row;
    }
    if (I == Index) {
      // With tpBottom the rows stack upwards from the lower edge: for a height of 193 and rows of
      // 20, row 0 starts at 173 and row 1 at 153. On top they start at 2 and 22. DisplayRect turns
      // this formula round, so the two must change together.
      const Integer Y = FTabPosition == tpBottom ? FHeight - (Row + 1) * RowH : Row * RowH + 2;
      return {X, Y, X + W, Y + RowH - 2};
    }
    X += W;
  }
  return {};
}

TRect TCustomTabControl::DisplayRect() {
  TRect R = ClientRect();
  const Integer N = TabCount();
  Integer Rows = 1;
  // The number of rows is worked back from the last tab's Top. With rows of 20 on top, a Top of 22
  // gives (22 - 2) / 20 + 1 = 2; at the bottom of a 193 high control, a Top of 153 gives (193 -
  // 153) / 20 = 2.
  if (N > 0 && FMultiLine) {
    const TRect Last = TabRect(N - 1);
    Rows = FTabPosition == tpBottom ? (FHeight - Last.Top) / TabRowHeight() : (Last.Top - 2) / TabRowHeight() + 1;
  }
  // Without tabs no strip is reserved, and the display area is the client area less its margin.
  const Integer TabsH = N > 0 ? Rows * TabRowHeight() : 0;
  if (FTabPosition == tpBottom) R.Bottom -= TabsH;
  else R.Top += TabsH;
  // Paint inflates by the same 4 pixels to find the frame around this area; keep the two numbers
  // equal.
  return ctl::Inflate(R, -4, -4);
}

// The incoming rectangle is replaced, not narrowed: what counts is the area the tabs leave free.
void TCustomTabControl::AdjustClientRect(TRect& Rect) { Rect = DisplayRect(); }

Integer TCustomTabControl::IndexOfTabAt(Integer X, Integer Y) {
  // The first tab holding the point wins; -1 means that the point is on no tab, as in the space to
  // the right of a row.
  for (Integer I = 0; I < TabCount(); ++I)
    if (ctl::Inside(TabRect(I), {X, Y})) return I;
  return -1;
}

bool TCustomTabControl::CanChange() {
  // Allow starts as true, so the change goes ahead unless an OnChanging handler sets it to false.
  // The SelectTab methods ask here before they change anything.
  bool Allow = true;
  FOnChanging(this, Allow);
  return Allow;
}

void TCustomTabControl::Change() { FOnChange(this); }

void TCustomTabControl::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Color());
  // This undoes the margin of 4 that DisplayRect takes off, so the frame runs just outside the
  // area for the children.
  TRect Frame = ctl::Inflate(DisplayRect(), 4, 4);
  if (FStyle == tsTabs) DrawEdge(Dc, Frame, EDGE_RAISED, BF_RECT);
  // The captions are drawn on the device context itself: it must hold the
  // control's font, the one TabRect measured them with.
  C->SetFont(Font());
  C->RequiredState();
  const Integer Sel = SelectedTab();
  for (Integer I = 0; I < TabCount(); ++I) {
    TRect T = TabRect(I);
    // The selected tab grows by 2 on each side to stand out from its neighbours; TabRect, and with
    // it hit testing, keeps the smaller size.
    if (I == Sel) T = ctl::Inflate(T, 2, 2);
    if (FStyle == tsTabs) {
      ctl::FillSolid(Dc, T, Color());
      // The edge leaves out the side that faces the page, so the tab seems joined to it: no bottom
      // edge for tabs on top, no top edge with tpBottom.
      TRect E = T;
      DrawEdge(Dc, E, EDGE_RAISED, FTabPosition == tpBottom ? (BF_LEFT | BF_RIGHT | BF_BOTTOM) : (BF_LEFT | BF_TOP | BF_RIGHT));
    } else {
      ctl::DrawButtonFace(Dc, T, I == Sel, FStyle == tsFlatButtons, Color());
    }
    TRect TextR = T;
    if (FImages && TabImage(I) >= 0) {
      // The image is centred in the height: 16 in a tab of 20 starts 2 down. The text area then
      // loses the image width plus 3, the same amount TabRect added to the tab for it.
      FImages->Draw(C, T.Left + 4, T.Top + (T.Height() - FImages->Height()) / 2, TabImage(I), Enabled());
      TextR.Left += FImages->Width() + 3;
    }
    ctl::DrawCaptionText(Dc, TabCaption(I), TextR, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled(), Font()->Color());
    if (I == Sel && Focused()) {
      SetTextColor(Dc, ctl::Rgb(clBlack));
      SetBkColor(Dc, ctl::Rgb(clWhite));
      DrawFocusRect(Dc, ctl::Inflate(T, -3, -3));
    }
  }
}

void TCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    const Integer I = IndexOfTabAt(X, Y);
    if (I >= 0) {
      // Focus is taken before the tab changes. A click on the tab already selected gives focus but
      // does not call SelectTab, so no change events come from it.
      if (CanFocus() && !Focused()) SetFocus();
      if (I != SelectedTab()) SelectTab(I);
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
  // Key is passed by reference and the base class sees it first; if it comes back as 0, none of
  // the keys below match and the method returns.
  TCustomControl::KeyDown(Key, Shift);
  const Integer N = TabCount();
  if (N == 0) return;
  const Integer Cur = SelectedTab();
  Integer Target = -1;
  // The arrows stop at the ends while Ctrl+Tab goes round. With 3 tabs and the last one (2)
  // selected, Right gives min(2, 3) = 2 and stays, but Ctrl+Tab gives (2 + 1) % 3 = 0. Adding N
  // before the remainder keeps the backward step from going negative.
  if (Key == VK_LEFT || Key == VK_UP) Target = std::max(0, Cur - 1);
  else if (Key == VK_RIGHT || Key == VK_DOWN) Target = std::min(N - 1, Cur + 1);
  else if (Key == VK_TAB && Shift.Contains(ssCtrl))
    Target = Shift.Contains(ssShift) ? (Cur - 1 + N) % N : (Cur + 1) % N;
  else return;
  if (Target != Cur) SelectTab(Target);
  // The key is used up even when the selection stays, so an arrow pressed at the first or last tab
  // goes no further.
  Key = 0;
}

void TCustomTabControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Without this answer a dialog would use the arrow keys to move the focus, and KeyDown would
    // not get them.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case CM_DIALOGKEY:
      // Ctrl+Tab switches tabs from anywhere inside.
      if (Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && Showing()) {
        // GetKeyState is negative while a key is held down. The test on N keeps the remainder from
        // dividing by zero; with no tabs the key still counts as handled.
        const Integer N = TabCount();
        if (N > 0) {
          const bool Back = GetKeyState(VK_SHIFT) < 0;
          SelectTab(Back ? (SelectedTab() - 1 + N) % N : (SelectedTab() + 1) % N);
        }
        Message.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      // The first tab whose caption has the accelerator wins. If it is selected already the
      // character is still answered with 1, but no change events are raised.
      for (Integer I = 0; I < TabCount(); ++I)
        if (IsAccel(static_cast<Word>(Message.WParam), TabCaption(I)) && Showing() && Enabled()) {
          if (I != SelectedTab()) SelectTab(I);
          Message.Result = 1;
          return;
        }
      break;
    case CM_FONTCHANGED:
    case WM_SIZE:
      // The base class handles the message first, because the layout that follows depends on
      // FWidth, FHeight and the font.
      TCustomControl::Dispatch(Message);
      Realign();
      Invalidate();
      return;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

// --- TTabControl ----------------------------------------------------------------------

void TTabStrings::Changed() {
  TStringList::Changed();
  // Keeps the selection inside the list when strings go: with tab 2 of 3 selected, removing one
  // leaves index 1, and clearing the list leaves -1. The field is written directly, so OnChanging
  // and OnChange stay silent.
  if (FControl->FTabIndex >= Count()) FControl->FTabIndex = Count() - 1;
  FControl->TabsChanged();
}

TTabControl::TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner), FTabs(std::make_unique<TTabStrings>(this)) {}
TTabControl::~TTabControl() = default;

void TTabControl::SetTabIndex(Integer Value) {
  // While loading, the index is kept unchecked, since the tabs it refers to may not have been read
  // yet.
  if (FComponentState.Contains(csLoading)) {
    FTabIndex = Value;
    return;
  }
  // Anything outside the tabs means "no selection". This setter raises no events; SelectTab is the
  // way that does.
  if (Value < -1 || Value >= FTabs->Count()) Value = -1;
  if (FTabIndex == Value) return;
  FTabIndex = Value;
  Invalidate();
}

bool TTabControl::SelectTab(Integer Index) {
  // The order is part of the contract: OnChanging may refuse while the old tab is still selected,
  // and OnChange runs when TabIndex already has the new value.
  if (!CanChange()) return false;
  SetTabIndex(Index);
  Change();
  return true;
}

void TTabControl::Publish(TPublisher<TTabControl>& P) {
  P.Property("HotTrack", &TTabControl::HotTrack, &TTabControl::SetHotTrack).Default(false);
  P.Property("Images", &TTabControl::Images, &TTabControl::SetImages);
  P.Property("MultiLine", &TTabControl::MultiLine, &TTabControl::SetMultiLine).Default(false);
  P.Property("Style", &TTabControl::Style, &TTabControl::SetStyle).Default(tsTabs);
  P.Property("TabHeight", &TTabControl::TabHeight, &TTabControl::SetTabHeight).Default(0);
  P.Property("TabPosition", &TTabControl::TabPosition, &TTabControl::SetTabPosition).Default(tpTop);
  // This default matches FTabStop = true in the base constructor; change both together.
  P.Property("TabStop", &TTabControl::TabStop, &TTabControl::SetTabStop).Default(true);
  P.Property("TabWidth", &TTabControl::TabWidth, &TTabControl::SetTabWidth).Default(0);
  P.Property("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs);
  // TabIndex comes after Tabs on purpose or not at all safely movable: TTabStrings::Changed lowers
  // FTabIndex to the last tab present, so an index set before the strings would shrink as they are
  // added.
  P.Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex).Default(-1);
  P.Property("OnChange", &TTabControl::OnChange, &TTabControl::SetOnChange);
  P.Property("OnChanging", &TTabControl::OnChanging, &TTabControl::SetOnChanging);
}

// --- TTabSheet ------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FColor = clBtnFace;
  FParentColor = true;
  // A page starts hidden; TPageControl::SetActivePage shows it when its turn comes.
  FVisible = false;
}

TTabSheet::~TTabSheet() {
  Destroying();
  // RemovePage takes this pointer out of the page list and picks another active page if needed.
  // FPageControl is null here when the page control was destroyed first, as its destructor clears
  // it.
  if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) {
  if (FPageControl == Value) return;
  // The page leaves the old control, gets its new parent and is then inserted. InsertPage may
  // activate the page at once, which sizes and shows it, so the parent must be in place by then.
  // With null the page ends up without control and parent.
  if (FPageControl) FPageControl->RemovePage(this);
  SetParent(Value);
  if (Value) Value->InsertPage(this);
}

Integer TTabSheet::PageIndex() const {
  // This index counts pages with hidden tabs too; TabIndex does not.
  if (!FPageControl) return -1;
  const auto& P = FPageControl->FPages;
  return static_cast<Integer>(std::find(P.begin(), P.end(), this) - P.begin());
}

void TTabSheet::SetPageIndex(Integer Value) {
  if (!FPageControl) return;
  auto& P = FPageControl->FPages;
  const Integer Cur = PageIndex();
  // Out of range values go to the nearest end: with 3 pages, 7 becomes 2. The upper bound cannot
  // fall below 0, because a page with FPageControl set is itself in the list.
  Value = std::clamp(Value, 0, static_cast<Integer>(P.size()) - 1);
  if (Cur == Value) return;
  // Erasing first makes Value the final position: moving A to 2 in A, B, C leaves B, C and then
  // gives B, C, A.
  P.erase(P.begin() + Cur);
  P.insert(P.begin() + Value, this);
  FPageControl->TabsChanged();
}

Integer TTabSheet::TabIndex() const {
  // Counts the pages with visible tabs before this one. If A, B and C are the pages and B's tab is
  // hidden, C has PageIndex 2 but TabIndex 1, and B has -1.
  if (!FPageControl || !FTabVisible) return -1;
  Integer N = 0;
  for (TTabSheet* S : FPageControl->FPages) {
    if (S == this) return N;
    if (S->FTabVisible) ++N;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  // Only the tab comes or goes. An active page stays on show without its tab, and the control's
  // TabIndex is then -1.
  FTabVisible = Value;
  if (FPageControl) FPageControl->TabsChanged();
}

void TTabSheet::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::SetHighlighted(bool Value) {
  if (FHighlighted == Value) return;
  FHighlighted = Value;
  if (FPageControl) FPageControl->Invalidate();
}

TComponent* TTabSheet::GetParentComponent() const { return FPageControl; }

void TTabSheet::SetParentComponent(TComponent* Value) {
  // Going through SetPageControl enters the page in FPages; setting the parent alone would leave
  // it without a tab. Other parents take the ordinary way.
  if (auto* P = dynamic_cast<TPageControl*>(Value)) SetPageControl(P);
  else TCustomControl::SetParentComponent(Value);
}

void TTabSheet::Paint() { ctl::FillSolid(Canvas()->Handle(), ClientRect(), Color()); }

void TTabSheet::Dispatch(TMessage& Message) {
  // The tab's width is measured from the caption, so a new caption moves the tabs after it and may
  // change the number of rows.
  if (Message.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->TabsChanged();
  TCustomControl::Dispatch(Message);
}

void TTabSheet::Publish(TPublisher<TTabSheet>& P) {
  P.Property("Highlighted", &TTabSheet::Highlighted, &TTabSheet::SetHighlighted).Default(false);
  P.Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
  // The position is not stored, as GetChildren hands out the pages in their order. Visible is not
  // stored either, since the page control sets it.
  P.Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
  P.Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
  P.Property("Visible", &TTabSheet::Visible, &TTabSheet::SetVisible).Stored(false);
  P.Property("OnHide", &TTabSheet::OnHide, &TTabSheet::SetOnHide);
  P.Property("OnShow", &TTabSheet::OnShow, &TTabSheet::SetOnShow);
}

// --- TPageControl ---------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
  // A page control holds pages; other controls go into the pages, which do accept them.
  FControlStyle.Exclude(csAcceptsControls);
}

TPageControl::~TPageControl() {
  Destroying();
  // The pages outlive the control only when someone else owns them: they leave it.
  for (TTabSheet* S : std::vector<TTabSheet*>(FPages)) S->FPageControl = nullptr;
  // With FPageControl cleared above, a page freed later does not call RemovePage on a control that
  // is half gone.
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(Integer Index) const {
  if (Index < 0 || Index >= PageCount())
    throw ERangeError("page " + IntToStr(Index) + " outside 0.." + IntToStr(PageCount() - 1));
  return FPages[static_cast<size_t>(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  // The back pointer must be set before SetActivePage, which ignores pages of another control.
  Page->FPageControl = this;
  Page->SetVisible(false);
  // The first page added becomes the active one; later pages stay hidden. While loading, the
  // choice is left to Loaded.
  if (!FActivePage && !FComponentState.Contains(csLoading)) SetActivePage(Page);
  TabsChanged();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  auto It = std::find(FPages.begin(), FPages.end(), Page);
  if (It == FPages.end()) return;
  TTabSheet* Next = nullptr;
  if (Page == FActivePage && !FComponentState.Contains(csDestroying)) {
    // The successor is looked for while Page is still in the list, so the search starts at its
    // place: removing B from A, B, C gives C, and removing C goes round to A. When no other page
    // has a visible tab the search comes back to Page itself, which counts as none.
    Next = FindNextPage(Page, true, true);
    if (Next == Page) Next = nullptr;
  }
  FPages.erase(It);
  Page->FPageControl = nullptr;
  if (Page == FActivePage) {
    // Cleared before SetActivePage, so that the page leaving is not treated as the old page and
    // gets neither SetVisible(false) nor DoHide from it. No OnChange is raised here.
    FActivePage = nullptr;
    if (Next) SetActivePage(Next);
  }
  if (!FComponentState.Contains(csDestroying)) TabsChanged();
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  // The page named by the form may not have been inserted yet, so it is just remembered; Loaded
  // checks and shows it.
  if (FComponentState.Contains(csLoading)) {
    FActivePageName = Page ? Page->Name() : std::string();
    FActivePage = Page;
    return;
  }
  // A page of another control is ignored without an error.
  if (Page && Page->FPageControl != this) return;
  // A page that is active but hidden is not skipped: it goes on to be shown again.
  if (FActivePage == Page && (!Page || Page->Visible())) return;
  TTabSheet* Old = FActivePage;
  // Stored before anything is shown, so that code run by SetVisible or DoShow already finds the
  // new active page.
  FActivePage = Page;
  // The new page shows before the old one hides, so that nothing flashes.
  if (Page) {
    // The page is sized before it becomes visible, because Resize keeps just the active page
    // fitted and this one may have an old size.
    Page->SetBoundsRect(DisplayRect());
    Page->BringToFront();
    Page->SetVisible(true);
    Page->DoShow();
  }
  // Old equals Page when a hidden active page is shown again; it must not be hidden straight
  // after.
  if (Old && Old != Page) {
    Old->SetVisible(false);
    Old->DoHide();
  }
  Invalidate();
}

void TPageControl::Resize() {
  TCustomTabControl::Resize();
  // The other pages keep their old bounds until SetActivePage fits them.
  if (FActivePage) FActivePage->SetBoundsRect(DisplayRect());
}

Integer TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer Value) {
  // An index outside the pages leaves no page active instead of raising an error, unlike Pages.
  if (Value < 0 || Value >= PageCount()) SetActivePage(nullptr);
  else SetActivePage(FPages[static_cast<size_t>(Value)]);
}

Integer TPageControl::TabIndex() const { return FActivePage ? FActivePage->TabIndex() : -1; }

TTabSheet* TPageControl::VisibleTab(Integer Index) const {
  // The reverse of TTabSheet::TabIndex. N goes up just for visible tabs, because the && skips the
  // count for hidden ones: with B's tab hidden in A, B, C, index 1 gives C. Caption, image and
  // selection by tab all go through here.
  Integer N = 0;
  for (TTabSheet* S : FPages)
    if (S->FTabVisible && N++ == Index) return S;
  return nullptr;
}

Integer TPageControl::TabCount() {
  return static_cast<Integer>(std::count_if(FPages.begin(), FPages.end(), [](TTabSheet* S) { return S->FTabVisible; }));
}

std::string TPageControl::TabCaption(Integer Index) {
  TTabSheet* S = VisibleTab(Index);
  return S ? S->Caption() : std::string();
}

Integer TPageControl::TabImage(Integer Index) {
  TTabSheet* S = VisibleTab(Index);
  return S ? S->FImageIndex : -1;
}

bool TPageControl::SelectTab(Integer Index) {
  TTabSheet* S = VisibleTab(Index);
  // Choosing the active page again does nothing and answers false, so the events come with real
  // changes.
  if (!S || S == FActivePage) return false;
  if (!CanChange()) return false;
  SetActivePage(S);
  Change();
  return true;
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  const Integer N = PageCount();
  if (N == 0) return nullptr;
  auto It = std::find(FPages.begin(), FPages.end(), CurPage);
  // For a page not in the list, null included, the start is chosen so that the first step lands on
  // the end wanted: with 3 pages, forward starts at 2 and steps to (2 + 1) % 3 = 0, backward
  // starts at 0 and steps to 2.
  Integer Start = It == FPages.end() ? (GoForward ? N - 1 : 0) : static_cast<Integer>(It - FPages.begin());
  Integer I = Start;
  // N steps visit each page once and the starting page last, so CurPage itself is the answer when
  // no other page fits.
  for (Integer K = 0; K < N; ++K) {
    I = GoForward ? (I + 1) % N : (I - 1 + N) % N;
    TTabSheet* S = FPages[static_cast<size_t>(I)];
    if (!CheckTabVisible || S->FTabVisible) return S;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* S = FindNextPage(FActivePage, GoForward, CheckTabVisible);
  // Raises the same events as a click on a tab, and can be refused by OnChanging in the same way.
  if (!S || S == FActivePage || !CanChange()) return;
  SetActivePage(S);
  Change();
}

void TPageControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  (void)Root;
  // The pages are given in page order and not in the order of the child controls, which
  // BringToFront in SetActivePage can change.
  for (TTabSheet* S : FPages) Proc(S);
}

void TPageControl::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* S = dynamic_cast<TTabSheet*>(Child)) S->SetPageIndex(Order);
}

void TPageControl::Loaded() {
  TCustomTabControl::Loaded();
  // Loading left just a remembered page in FActivePage. Clearing the field makes SetActivePage
  // start without an old page, so no DoHide runs for a page that was not on show. A missing page,
  // or one of another control, is replaced by the first page with a visible tab.
  TTabSheet* Active = FActivePage;
  FActivePage = nullptr;
  if (!Active || Active->FPageControl != this) Active = FindNextPage(nullptr, true, true);
  // Hides pages that became visible while loading, so that at most the active one is on show
  // afterwards.
  for (TTabSheet* S : FPages) S->SetVisible(false);
  SetActivePage(Active);
}

void TPageControl::Publish(TPublisher<TPageControl>& P) {
  P.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  P.Property("HotTrack", &TPageControl::HotTrack, &TPageControl::SetHotTrack).Default(false);
  P.Property("Images", &TPageControl::Images, &TPageControl::SetImages);
  P.Property("MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine).Default(false);
  P.Property("Style", &TPageControl::Style, &TPageControl::SetStyle).Default(tsTabs);
  P.Property("TabHeight", &TPageControl::TabHeight, &TPageControl::SetTabHeight).Default(0);
  P.Property("TabPosition", &TPageControl::TabPosition, &TPageControl::SetTabPosition).Default(tpTop);
  P.Property("TabStop", &TPageControl::TabStop, &TPageControl::SetTabStop).Default(true);
  P.Property("TabWidth", &TPageControl::TabWidth, &TPageControl::SetTabWidth).Default(0);
  P.Property("OnChange", &TPageControl::OnChange, &TPageControl::SetOnChange);
  P.Property("OnChanging", &TPageControl::OnChanging, &TPageControl::SetOnChanging);
}

// --- TStatusBar -----------------------------------------------------------------------

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TStatusPanel*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The fields are copied directly and reported once at the end; going through the setters would
  // report each one.
  FText = S->FText;
  FWidth = S->FWidth;
  FStyle = S->FStyle;
  FAlignment = S->FAlignment;
  FBevel = S->FBevel;
  Changed(false);
}

std::string TStatusPanel::DisplayName() const { return FText.empty() ? TCollectionItem::DisplayName() : FText; }

void TStatusPanel::SetText(const std::string& Value) {
  if (FText == Value) return;
  FText = Value;
  Changed(false);
}

void TStatusPanel::SetWidth(Integer Value) {
  if (Value < 0) Value = 0;
  if (FWidth == Value) return;
  FWidth = Value;
  // A new width moves the panels to the right as well, so the change is reported for the whole
  // collection.
  Changed(true);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
  if (FBevel == Value) return;
  FBevel = Value;
  Changed(false);
}

void TStatusPanel::Publish(TPublisher<TStatusPanel>& P) {
  P.Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
  P.Property("Bevel", &TStatusPanel::Bevel, &TStatusPanel::SetBevel).Default(pbLowered);
  P.Property("Style", &TStatusPanel::Style, &TStatusPanel::SetStyle).Default(psText);
  P.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText);
  P.Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth).NoDefault();
}

TStatusPanels::TStatusPanels(TStatusBar* StatusBar) : TCollection(TStatusPanel::StaticClass()), FStatusBar(StatusBar) {}

TPersistent* TStatusPanels::GetOwner() const { return FStatusBar; }

// The item is ignored: the bar repaints as a whole even when one panel changed.
void TStatusPanels::Update(TCollectionItem*) { FStatusBar->Invalidate(); }

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
  // csOpaque goes with Paint, which begins by filling the whole client area.
  FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FColor = clBtnFace;
  SetBounds(0, 0, 19, 19);
  SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  if (FSimplePanel) Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  Invalidate();
}

TRect TStatusBar::PanelRect(Integer Index) {
  const TRect R = ClientRect();
  if (Index < 0 || Index >= FPanels->Count()) return {};
  Integer X = 0;
  for (Integer I = 0; I < Index; ++I) X += FPanels->Items(I)->Width();
  // The last panel ignores its Width and runs to the right edge. In a bar 300 wide with panels of
  // 50, 80 and 40, the last starts at 130 and gets 170. The 2 taken off the right below leaves a
  // gap between panels.
  const Integer W = Index == FPanels->Count() - 1 ? std::max(0, R.Right - X) : FPanels->Items(Index)->Width();
  return {X, R.Top + 2, X + W - 2, R.Bottom};
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
  // The handler has the whole job of drawing; without one an owner-drawn panel is filled with the
  // bar's colour and stays blank.
  if (FOnDrawPanel) FOnDrawPanel(this, Panel, Rect);
  else {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(Rect);
  }
}

void TStatusBar::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const TRect R = ClientRect();
  ctl::FillSolid(Dc, R, Color());
  // The panels' texts go to the device directly: the bar's font must be the
  // device's, or they come out in the device's own (wider than measured).
  C->SetFont(Font());
  SelectObject(Dc, C->Font()->Handle());
  // T is a copy, so the inset of 2 does not reach the caller's rectangle. DT_NOPREFIX shows an
  // ampersand as it is instead of underlining the next letter.
  auto Text = [&](const std::string& S, TRect T, TAlignment A) {
    T = ctl::Inflate(T, -2, 0);
    const Cardinal Flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                           (A == taCenter ? Cardinal(DT_CENTER) : A == taRightJustify ? Cardinal(DT_RIGHT) : 0u);
    ctl::DrawCaptionText(Dc, S, T, Flags, Enabled(), Font()->Color());
  };
  // A bar without panels that is not in simple mode takes this branch too, and then shows just its
  // background and the grip.
  if (FSimplePanel || FPanels->Count() == 0) {
    TRect T = {R.Left, R.Top + 2, R.Right, R.Bottom};
    TRect E = T;
    if (FSimplePanel) DrawEdge(Dc, E, BDR_SUNKENOUTER, BF_RECT);
    if (FSimplePanel) Text(FSimpleText, T, taLeftJustify);
  } else {
    for (Integer I = 0; I < FPanels->Count(); ++I) {
      TStatusPanel* P = FPanels->Items(I);
      TRect T = PanelRect(I);
      if (P->Bevel() != pbNone) {
        TRect E = T;
        DrawEdge(Dc, E, P->Bevel() == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
      const TRect Inner = ctl::Inflate(T, -1, -1);
      if (P->Style() == psOwnerDraw) DrawPanel(P, Inner);
      else Text(P->Text(), Inner, P->Alignment());
    }
  }
  if (FSizeGrip) {
    // Three diagonal ridges in the corner.
    for (Integer K = 0; K < 3; ++K) {
      // D is 4, 8 and 12, the distance of each ridge from the corner. Its shadow line lies one
      // pixel nearer to the corner than its highlight.
      const Integer D = 4 + K * 4;
      ctl::Line(Dc, R.Right - D, R.Bottom - 1, R.Right - 1, R.Bottom - D, clBtnHighlight);
      ctl::Line(Dc, R.Right - D + 1, R.Bottom - 1, R.Right - 1, R.Bottom - D + 1, clBtnShadow);
    }
  }
}

void TStatusBar::Publish(TPublisher<TStatusBar>& P) {
  P.Property("Align", &TStatusBar::Align, &TStatusBar::SetAlign).Default(alBottom);
  P.Property("AutoHint", &TStatusBar::AutoHint, &TStatusBar::SetAutoHint).Default(false);
  P.Property("Color", &TStatusBar::Color, &TStatusBar::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels);
  P.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel).Default(false);
  P.Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
  P.Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip).Default(true);
  P.Property("OnDrawPanel", &TStatusBar::OnDrawPanel, &TStatusBar::SetOnDrawPanel);
}

// --- TToolButton ----------------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = {csCaptureMouse, csSetCaption, csClickEvents};
  SetBounds(0, 0, 23, 22);
}

TToolButton::~TToolButton() {
  // Takes this button off the free notification lists of the menu and the item, which may live
  // longer.
  SetDropdownMenu(nullptr);
  SetMenuItem(nullptr);
}

// Null when the button sits in some other parent. The callers test for it, so such a button still
// paints and clicks.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(FParent); }

Integer TToolButton::Index() const {
  TToolBar* B = ToolBar();
  if (!B) return -1;
  for (Integer I = 0; I < B->ButtonCount(); ++I)
    if (B->Buttons(I) == this) return I;
  return -1;
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
  if (FStyle == Value) return;
  // The width of 8 is not forced while loading, so a width read from the form is kept.
  FStyle = Value;
  // Separators are narrow.
  if ((Value == tbsSeparator || Value == tbsDivider) && !FComponentState.Contains(csLoading)) SetWidth(8);
  if (TToolBar* B = ToolBar()) B->ArrangeControls();
  Invalidate();
}

void TToolButton::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Invalidate();
}

void TToolButton::SetDown(bool Value) {
  if (FDown == Value) return;
  // In a group that needs one button down, the pressed one cannot be released by itself; it goes
  // up when another one goes down.
  if (FDown && FGrouped && !FAllowAllUp && !Value) return;
  FDown = Value;
  if (Value && FGrouped && FStyle == tbsCheck)
    if (TToolBar* B = ToolBar()) {
      // The grouped check buttons next to this one form the group.
      const Integer Me = Index();
      for (Integer Dir : {-1, 1})
        for (Integer I = Me + Dir; I >= 0 && I < B->ButtonCount(); I += Dir) {
          TToolButton* O = B->Buttons(I);
          if (!O->FGrouped || O->FStyle != tbsCheck) break;
          if (O->FDown) {
            // The field is written directly because SetDown would refuse to release a grouped
            // button without AllowAllUp.
            O->FDown = false;
            O->Invalidate();
          }
        }
    }
  Invalidate();
}

void TToolButton::SetMarked(bool Value) {
  if (FMarked == Value) return;
  FMarked = Value;
  Invalidate();
}

void TToolButton::SetIndeterminate(bool Value) {
  if (FIndeterminate == Value) return;
  FIndeterminate = Value;
  Invalidate();
}

void TToolButton::SetWrap(bool Value) {
  if (FWrap == Value) return;
  FWrap = Value;
  if (TToolBar* B = ToolBar()) B->ArrangeControls();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu == Value) return;
  if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
  FDropdownMenu = Value;
  if (FDropdownMenu) FDropdownMenu->FreeNotification(this);
}

void TToolButton::SetMenuItem(TMenuItem* Value) {
  if (FMenuItem == Value) return;
  if (FMenuItem) FMenuItem->RemoveFreeNotification(this);
  FMenuItem = Value;
  // The item's values are copied at the moment of linking. Setting null leaves the button's
  // caption, image, state and hint as they are.
  if (FMenuItem) {
    FMenuItem->FreeNotification(this);
    SetCaption(FMenuItem->Caption());
    SetImageIndex(FMenuItem->ImageIndex());
    SetEnabled(FMenuItem->Enabled());
    SetHint(FMenuItem->Hint());
  }
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Click and MouseDown test these pointers before use, so clearing them is enough when the menu
  // or item is freed.
  if (AComponent == FDropdownMenu) FDropdownMenu = nullptr;
  if (AComponent == FMenuItem) FMenuItem = nullptr;
}

void TToolButton::Click() {
  // The state changes before any handler runs, so OnClick already sees the new Down. The menu item
  // is clicked just when the button has no OnClick of its own.
  if (FStyle == tbsCheck) SetDown(!FDown);
  if (FMenuItem && !OnClick()) {
    FMenuItem->Click();
    return;
  }
  TGraphicControl::Click();
}

void TToolButton::Paint() {
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const TRect R = ClientRect();
  TToolBar* Bar = ToolBar();
  const TColor Face = FParent ? FParent->Color() : clBtnFace;
  if (FStyle == tbsSeparator || FStyle == tbsDivider) {
    if (!Bar || !Bar->Transparent()) ctl::FillSolid(Dc, R, Face);
    // A plain separator is an empty gap and gets its line on flat bars only; a divider has one on
    // either kind. At a width of 8 the shadow is at 3 and the highlight at 4.
    if (FStyle == tbsDivider || (Bar && Bar->Flat())) {
      const Integer X = R.Width() / 2 - 1;
      ctl::Line(Dc, X, R.Top + 1, X, R.Bottom - 1, clBtnShadow);
      ctl::Line(Dc, X + 1, R.Top + 1, X + 1, R.Bottom - 1, clBtnHighlight);
    }
    return;
  }
  const bool Flat = Bar && Bar->Flat();
  // A check button that is down looks the same as one held by the mouse.
  const bool Pressed = FPressed || FDown;
  if (Flat) {
    ctl::FillSolid(Dc, R, Face);
    TRect F = R;
    if (Pressed) ctl::Frame3D(Dc, F, clBtnShadow, clBtnHighlight, 1);
    else if (FHot && Enabled()) ctl::Frame3D(Dc, F, clBtnHighlight, clBtnShadow, 1);
  } else {
    ctl::DrawButtonFace(Dc, R, Pressed, false, Face);
  }
  TRect Content = ctl::Inflate(R, -2, -2);
  if (Pressed) Content = ctl::Offset(Content, 1, 1);
  // The arrow takes a strip of 10 pixels, and the image and caption are centred in what is left.
  // With the inset of 2 this makes the 12 that MouseDown tests and ArrangeControls adds to the
  // width.
  if (FStyle == tbsDropDown) {
    const TRect Arrow = {Content.Right - 10, Content.Top, Content.Right, Content.Bottom};
    ctl::DrawArrow(Dc, Arrow, 'D', Enabled() ? clBtnText : clGrayText);
    Content.Right -= 10;
  }
  TCustomImageList* Images = Bar ? Bar->Images() : nullptr;
  if (Bar && !Enabled() && Bar->DisabledImages()) Images = Bar->DisabledImages();
  if (Bar && FHot && Bar->HotImages()) Images = Bar->HotImages();
  const bool ShowCaption = Bar && Bar->ShowCaptions() && !Caption().empty();
  Integer TextTop = Content.Top;
  if (Images && FImageIndex >= 0) {
    const Integer X = Content.Left + (Content.Width() - Images->Width()) / 2;
    // With a caption the image sits at the top and the text starts 1 pixel below it; without one
    // it is centred, so 16 in a height of 18 starts 1 down.
    const Integer Y = ShowCaption ? Content.Top + 1 : Content.Top + (Content.Height() - Images->Height()) / 2;
    // Pictures from a separate list for disabled buttons are drawn as enabled, so that they are
    // not greyed a second time.
    Images->Draw(C, X, Y, FImageIndex, Enabled() || (Bar && Bar->DisabledImages()));
    TextTop = Y + Images->Height() + 1;
  }
  if (ShowCaption) {
    C->SetFont(Font());
    TRect T = {Content.Left, TextTop, Content.Right, Content.Bottom};
    ctl::DrawCaptionText(Dc, Caption(), T, DT_CENTER | DT_TOP | DT_SINGLELINE, Enabled(), Font()->Color());
  }
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || FStyle == tbsSeparator || FStyle == tbsDivider) return;
  // The last 12 pixels open the menu instead of pressing the button: at a width of 35 that is X
  // from 23 on.
  if (FStyle == tbsDropDown && FDropdownMenu && X >= FWidth - 12) {
    const TPoint P = ClientToScreen({0, FHeight});
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(P.X, P.Y);
    // Without csClicked the release of the mouse does not count as a click, so choosing from the
    // menu does not also run Click.
    FControlState.Exclude(csClicked);
    return;
  }
  FPressed = true;
  Invalidate();
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && FPressed) {
    FPressed = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TToolButton::MouseEnter() {
  FHot = true;
  Invalidate();
  TGraphicControl::MouseEnter();
}

void TToolButton::MouseLeave() {
  FHot = false;
  Invalidate();
  TGraphicControl::MouseLeave();
}

void TToolButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED: Invalidate(); break;
    case CM_VISIBLECHANGED:
      // The bar is arranged after the base class has dealt with the change, since hidden controls
      // take no room in it.
      TGraphicControl::Dispatch(Message);
      if (TToolBar* B = ToolBar()) B->ArrangeControls();
      return;
    default: break;
  }
  TGraphicControl::Dispatch(Message);
}

void TToolButton::Publish(TPublisher<TToolButton>& P) {
  P.Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
  P.Property("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
  P.Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
  P.Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
  P.Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
  P.Property("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate).Default(false);
  P.Property("Marked", &TToolButton::Marked, &TToolButton::SetMarked).Default(false);
  P.Property("MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem);
  P.Property("Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
  P.Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).Default(false);
}

// --- TToolBar -------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner), FImageChangeLink(std::make_unique<TChangeLink>()) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
  FColor = clBtnFace;
  SetBounds(0, 0, 150, 29);
  SetAlign(alTop);
  FImageChangeLink->SetOnChange(TNotifyEvent(this, &TToolBar::ImagesChanged));
}

TToolBar::~TToolBar() {
  SetImages(nullptr);
  SetDisabledImages(nullptr);
  SetHotImages(nullptr);
}

std::vector<TControl*> TToolBar::Ordered() const {
  std::vector<TControl*> L;
  for (Integer I = 0; I < ControlCount(); ++I) L.push_back(Controls(I));
  // Left to right, then top to bottom, as the user placed them.
  auto Before = [](TControl* A, TControl* B) {
    // Controls count as one row when Top / 8 is equal, which forgives small differences: Tops 0
    // and 6 are compared by Left, 0 and 9 by Top. Equal positions keep the order of the control
    // list, thanks to the stable sort.
    if (A->Top() / 8 != B->Top() / 8) return A->Top() < B->Top();
    return A->Left() < B->Left();
  };
  std::stable_sort(L.begin(), L.end(), Before);
  if (FOrder.empty()) return L;
  // The controls arranged before keep their order; a new one goes where
  // its position puts it among them.
  std::vector<TControl*> Out;
  // FOrder may still hold pointers to controls that have left the bar. They are just compared
  // here, and those not among the current controls are dropped without being used.
  for (TControl* C : FOrder)
    if (std::find(L.begin(), L.end(), C) != L.end()) Out.push_back(C);
  for (TControl* C : L) {
    if (std::find(FOrder.begin(), FOrder.end(), C) != FOrder.end()) continue;
    // A new control goes before the first one that should follow it, or at the end: with controls
    // at 0, 23 and 46, one dropped at 30 lands before 46.
    auto At = std::find_if(Out.begin(), Out.end(), [&](TControl* E) { return Before(C, E); });
    Out.insert(At, C);
  }
  return Out;
}

Integer TToolBar::ButtonCount() const {
  Integer N = 0;
  for (Integer I = 0; I < ControlCount(); ++I)
    if (dynamic_cast<TToolButton*>(Controls(I))) ++N;
  return N;
}

TToolButton* TToolBar::Buttons(Integer Index) const {
  Integer N = 0;
  // The index follows the layout order and skips controls that are not buttons. A negative index
  // matches nothing and ends in the exception too.
  for (TControl* C : Ordered())
    if (auto* B = dynamic_cast<TToolButton*>(C))
      if (N++ == Index) return B;
  throw ERangeError("tool button " + IntToStr(Index) + " outside 0.." + IntToStr(ButtonCount() - 1));
}

void TToolBar::SetButtonHeight(Integer Value) {
  if (Value < 1 || FButtonHeight == Value) return;
  FButtonHeight = Value;
  ArrangeControls();
}

void TToolBar::SetButtonWidth(Integer Value) {
  if (Value < 1 || FButtonWidth == Value) return;
  FButtonWidth = Value;
  ArrangeControls();
}

void TToolBar::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  ChangeImages(this, FImages, Value, FImageChangeLink.get());
  Invalidate();
}

void TToolBar::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  // This list is followed for its freeing but not through the change link, which belongs to
  // Images.
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (FDisabledImages) FDisabledImages->FreeNotification(this);
  Invalidate();
}

void TToolBar::SetHotImages(TCustomImageList* Value) {
  if (FHotImages == Value) return;
  if (FHotImages) FHotImages->RemoveFreeNotification(this);
  FHotImages = Value;
  if (FHotImages) FHotImages->FreeNotification(this);
  Invalidate();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FDisabledImages) FDisabledImages = nullptr;
  if (AComponent == FHotImages) FHotImages = nullptr;
}

void TToolBar::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
  // The buttons read Flat from the bar when they paint, so they have to be repainted along with
  // it.
  for (Integer I = 0; I < ControlCount(); ++I) Controls(I)->Invalidate();
}

void TToolBar::SetShowCaptions(bool Value) {
  if (FShowCaptions == Value) return;
  FShowCaptions = Value;
  ArrangeControls();
}

void TToolBar::SetList(bool Value) {
  if (FList == Value) return;
  FList = Value;
  ArrangeControls();
}

void TToolBar::SetWrapable(bool Value) {
  if (FWrapable == Value) return;
  FWrapable = Value;
  ArrangeControls();
}

void TToolBar::SetIndent(Integer Value) {
  if (FIndent == Value) return;
  FIndent = Value;
  ArrangeControls();
}

void TToolBar::SetEdgeBorders(TEdgeBorders Value) {
  if (FEdgeBorders == Value) return;
  FEdgeBorders = Value;
  Invalidate();
}

void TToolBar::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TToolBar::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  ArrangeControls();
}

void TToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  (void)AControl;
  (void)Rect;
  // The bar places its controls in rows itself, in place of the usual alignment.
  ArrangeControls();
}

void TToolBar::ArrangeControls() {
  // SetBounds and SetHeight below can lead back here through the size and control messages; the
  // flag ends that recursion. While loading, the work waits for Loaded.
  if (FArranging || FComponentState.Contains(csLoading)) return;
  FArranging = true;
  const Integer Top0 = FEdgeBorders.Contains(ebTop) ? 2 : 0;
  const Integer Left0 = FIndent + (FEdgeBorders.Contains(ebLeft) ? 2 : 0);
  Integer X = Left0, Y = Top0, RowH = FButtonHeight;
  // The order is remembered so that the positions given out now do not decide it again next time.
  FOrder = Ordered();
  for (TControl* C : FOrder) {
    if (!C->Visible()) continue;
    auto* B = dynamic_cast<TToolButton*>(C);
    Integer W = C->Width(), H = C->Height();
    // Buttons share one height, and one width apart from separators and dividers, which keep their
    // own. Other controls keep both of their sizes.
    if (B) {
      H = FButtonHeight;
      if (B->Style() != tbsSeparator && B->Style() != tbsDivider) W = FButtonWidth + (B->Style() == tbsDropDown ? 12 : 0);
    }
    // X > Left0 keeps a control wider than the bar from leaving an empty row. In a bar 150 wide
    // six buttons of 23 reach 138; the seventh would end at 161 and starts the next row.
    if (FWrapable && X > Left0 && X + W > FWidth) {
      X = Left0;
      Y += RowH;
      RowH = FButtonHeight;
    }
    C->SetBounds(X, Y, W, H);
    X += W;
    // A control higher than the buttons makes its whole row higher, which pushes the next row
    // down.
    RowH = std::max(RowH, H);
    // Wrap breaks the row after this button, even when Wrapable is off.
    if (B && B->Wrap()) {
      X = Left0;
      Y += RowH;
      RowH = FButtonHeight;
    }
  }
  // One row of 22 under a top edge gives 2 + 22 = 24, and 26 with a bottom edge as well.
  if (FAutoSize) SetHeight(Y + RowH + (FEdgeBorders.Contains(ebBottom) ? 2 : 0));
  FArranging = false;
  Invalidate();
}

void TToolBar::Loaded() {
  TCustomControl::Loaded();
  ArrangeControls();
}

void TToolBar::Paint() {
  HDC Dc = Canvas()->Handle();
  const TRect R = ClientRect();
  if (!FTransparent) ctl::FillSolid(Dc, R, Color());
  // Each edge is two lines high, the 2 pixels ArrangeControls leaves for it.
  if (FEdgeBorders.Contains(ebTop)) {
    ctl::Line(Dc, 0, 0, R.Right, 0, clBtnShadow);
    ctl::Line(Dc, 0, 1, R.Right, 1, clBtnHighlight);
  }
  if (FEdgeBorders.Contains(ebBottom)) {
    ctl::Line(Dc, 0, R.Bottom - 2, R.Right, R.Bottom - 2, clBtnShadow);
    ctl::Line(Dc, 0, R.Bottom - 1, R.Right, R.Bottom - 1, clBtnHighlight);
  }
}

void TToolBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      ArrangeControls();
      return;
    case CM_CONTROLCHANGE:
    case CM_CONTROLLISTCHANGE:
      // The base class goes first, so the rows are built after it has handled the change in the
      // controls.
      TCustomControl::Dispatch(Message);
      ArrangeControls();
      return;
    default: break;
  }
  TCustomControl::Dispatch(Message);
}

void TToolBar::Publish(TPublisher<TToolBar>& P) {
  // This default and the colour's match what the constructor sets; change them together.
  P.Property("Align", &TToolBar::Align, &TToolBar::SetAlign).Default(alTop);
  P.Property("AutoSize", &TToolBar::AutoSize, &TToolBar::SetAutoSize).Default(false);
  P.Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
  P.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
  P.Property("Color", &TToolBar::Color, &TToolBar::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages);
  P.Property("EdgeBorders", &TToolBar::EdgeBorders, &TToolBar::SetEdgeBorders).Default(TEdgeBorders{ebTop});
  P.Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
  P.Property("HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages);
  P.Property("Images", &TToolBar::Images, &TToolBar::SetImages);
  P.Property("Indent", &TToolBar::Indent, &TToolBar::SetIndent).Default(0);
  P.Property("List", &TToolBar::List, &TToolBar::SetList).Default(false);
  P.Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
  P.Property("Transparent", &TToolBar::Transparent, &TToolBar::SetTransparent).Default(false);
  P.Property("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(true);
}
