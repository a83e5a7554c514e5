#pragma once
// The common controls: page controls and tab sheets, tab controls, status
// bars, tool bars and tool buttons, tree views, up-down spinners, track bars
// and date-time pickers.
#include "platform/classes/Collection.h"
#include "platform/classes/StringList.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"

#include <memory>
#include <string>
#include <vector>

class TPageControl;
class TPopupMenu;
class TMenuItem;

SURVEY_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight);
SURVEY_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons);
using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// --- Tabs -------------------------------------------------------------------------

// What the tab controls share: a row of tabs at the top and the area below.
class TCustomTabControl : public TCustomControl {
  SURVEY_CLASS(TCustomTabControl, TCustomControl)
public:
  explicit TCustomTabControl(TComponent* AOwner);
  ~TCustomTabControl() override;

  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle Value);
  Integer TabHeight() const { return FTabHeight; }
  void SetTabHeight(Integer Value);
  Integer TabWidth() const { return FTabWidth; }
  void SetTabWidth(Integer Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  // The area inside the tabs and the frame.
  TRect DisplayRect();
  // The tab under a client point (-1 for none) and a tab's rectangle.
  Integer IndexOfTabAt(Integer X, Integer Y);
  TRect TabRect(Integer Index);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TTabChangingEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TTabChangingEvent Value) { FOnChanging = std::move(Value); }

  void Dispatch(TMessage& Message) override;

protected:
  // The tabs shown (visible ones) and the selected one among them.
  // (Not pure: the base constructor lays out before the derived class exists.)
  virtual Integer TabCount() { return 0; }
  virtual std::string TabCaption(Integer Index) { (void)Index; return {}; }
  virtual Integer TabImage(Integer Index) { (void)Index; return -1; }
  virtual Integer SelectedTab() { return -1; }
  // Switches to a tab as the user does; false when OnChanging refused.
  virtual bool SelectTab(Integer Index) { (void)Index; return false; }
  virtual bool CanChange();
  virtual void Change();
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void TabsChanged();
  Integer TabRowHeight();

private:
  void ImageListChange(TObject*) { Invalidate(); }
  TCustomImageList* FImages = nullptr;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  bool FMultiLine = false, FHotTrack = false;
  TTabPosition FTabPosition = tpTop;
  TTabStyle FStyle = tsTabs;
  Integer FTabHeight = 0, FTabWidth = 0;
  TNotifyEvent FOnChange;
  TTabChangingEvent FOnChanging;
};

class TTabControl;

class TTabStrings : public TStringList {
  SURVEY_CLASS(TTabStrings, TStringList)
public:
  explicit TTabStrings(TTabControl* Control) : FControl(Control) {}

protected:
  void Changed() override;

private:
  TTabControl* FControl;
};

// Tabs over one area: the program shows the page of the chosen tab itself.
class TTabControl : public TCustomTabControl {
  SURVEY_CLASS(TTabControl, TCustomTabControl)
public:
  explicit TTabControl(TComponent* AOwner);
  ~TTabControl() override;
  TStrings* Tabs() const { return FTabs.get(); }
  void SetTabs(TStrings* Value) { FTabs->Assign(Value); }
  Integer TabIndex() const { return FTabIndex; }
  // -1 for none; no events fire.
  void SetTabIndex(Integer Value);
  static void Publish(TPublisher<TTabControl>& P);

protected:
  friend class TTabStrings;
  Integer TabCount() override { return FTabs->Count(); }
  std::string TabCaption(Integer Index) override { return FTabs->Strings(Index); }
  Integer SelectedTab() override { return FTabIndex; }
  bool SelectTab(Integer Index) override;

private:
  std::unique_ptr<TTabStrings> FTabs;
  Integer FTabIndex = -1;
};

// A page of a page control; it may move to another page control at run time.
class TTabSheet : public TCustomControl {
  SURVEY_CLASS(TTabSheet, TCustomControl)
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return FPageControl; }
  // Leaves the old page control (which picks another page when it was the
  // active one) and joins the new one as its last page.
  void SetPageControl(TPageControl* Value);
  // The position among the page control's pages.
  Integer PageIndex() const;
  void SetPageIndex(Integer Value);
  // The position among the visible tabs (-1 when the tab is hidden).
  Integer TabIndex() const;
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool Highlighted() const { return FHighlighted; }
  void SetHighlighted(bool Value);

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void Dispatch(TMessage& Message) override;

  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  const TNotifyEvent& OnHide() const { return FOnHide; }
  void SetOnHide(TNotifyEvent Value) { FOnHide = std::move(Value); }
  static void Publish(TPublisher<TTabSheet>& P);

protected:
  friend class TPageControl;
  void Paint() override;
  virtual void DoShow() { FOnShow(this); }
  virtual void DoHide() { FOnHide(this); }

private:
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true, FHighlighted = false;
  Integer FImageIndex = -1;
  TNotifyEvent FOnShow, FOnHide;
};

class TPageControl : public TCustomTabControl {
  SURVEY_CLASS(TPageControl, TCustomTabControl)
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  Integer PageCount() const { return static_cast<Integer>(FPages.size()); }
  // 0-based; ERangeError outside.
  TTabSheet* Pages(Integer Index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  // Shows the page (hiding the one before); no change events fire.
  void SetActivePage(TTabSheet* Page);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer Value);
  // The active page's position among the visible tabs.
  Integer TabIndex() const;
  // The next (or previous) page with a visible tab, wrapping; null when none.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
  // Moves to the next page as the user does (OnChanging, then OnChange).
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  static void Publish(TPublisher<TPageControl>& P);

protected:
  friend class TTabSheet;
  Integer TabCount() override;
  std::string TabCaption(Integer Index) override;
  Integer TabImage(Integer Index) override;
  Integer SelectedTab() override { return TabIndex(); }
  bool SelectTab(Integer Index) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void Loaded() override;
  // The active page follows the control's size (it may have been placed
  // while the control had none, inside a hidden page).
  void Resize() override;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  TTabSheet* VisibleTab(Integer Index) const;

private:
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  std::string FActivePageName;  // read before the pages exist
};

// --- Status bar -------------------------------------------------------------------

SURVEY_ENUM(TStatusPanelStyle, psText, psOwnerDraw);
SURVEY_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised);

class TStatusBar;

class TStatusPanel : public TCollectionItem {
  SURVEY_CLASS(TStatusPanel, TCollectionItem)
public:
  explicit TStatusPanel(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  std::string DisplayName() const override;

  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);
  static void Publish(TPublisher<TStatusPanel>& P);

private:
  std::string FText;
  Integer FWidth = 50;
  TStatusPanelStyle FStyle = psText;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
};

class TStatusPanels : public TCollection {
  SURVEY_CLASS(TStatusPanels, TCollection)
public:
  explicit TStatusPanels(TStatusBar* StatusBar);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  // 0-based; EListError outside.
  TStatusPanel* Items(Integer Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }
  TStatusPanel* operator[](Integer Index) const { return Items(Index); }

protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* Item) override;

private:
  TStatusBar* FStatusBar;
};

using TDrawPanelEvent = TEvent<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusBar : public TCustomControl {
  SURVEY_CLASS(TStatusBar, TCustomControl)
public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;

  TStatusPanels* Panels() const { return FPanels.get(); }
  void SetPanels(TStatusPanels* Value) { FPanels->Assign(Value); }
  // One panel across the bar showing SimpleText instead of the panels.
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const std::string& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const std::string& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  bool AutoHint() const { return FAutoHint; }
  void SetAutoHint(bool Value) { FAutoHint = Value; }
  // A panel's rectangle in client coordinates (the last one runs to the end).
  TRect PanelRect(Integer Index);
  TCanvas* Canvas() { return TCustomControl::Canvas(); }

  const TDrawPanelEvent& OnDrawPanel() const { return FOnDrawPanel; }
  void SetOnDrawPanel(TDrawPanelEvent Value) { FOnDrawPanel = std::move(Value); }
  static void Publish(TPublisher<TStatusBar>& P);

protected:
  friend class TStatusPanels;
  void Paint() override;
  virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);

private:
  std::unique_ptr<TStatusPanels> FPanels;
  bool FSimplePanel = false, FSizeGrip = true, FAutoHint = false;
  std::string FSimpleText;
  TDrawPanelEvent FOnDrawPanel;
};

// --- Tool bar ---------------------------------------------------------------------

SURVEY_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider);
SURVEY_ENUM(TEdgeBorder, ebLeft, ebTop, ebRight, ebBottom);
using TEdgeBorders = TSet<TEdgeBorder>;

class TToolBar;

class TToolButton : public TGraphicControl {
  SURVEY_CLASS(TToolButton, TGraphicControl)
public:
  explicit TToolButton(TComponent* AOwner);
  ~TToolButton() override;

  TToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TToolButtonStyle Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool Down() const { return FDown; }
  // A grouped check button going down releases the others of its group.
  void SetDown(bool Value);
  bool Grouped() const { return FGrouped; }
  void SetGrouped(bool Value) { FGrouped = Value; }
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  bool Marked() const { return FMarked; }
  void SetMarked(bool Value);
  bool Indeterminate() const { return FIndeterminate; }
  void SetIndeterminate(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  TMenuItem* MenuItem() const { return FMenuItem; }
  void SetMenuItem(TMenuItem* Value);
  TToolBar* ToolBar() const;
  // The button's position among the tool bar's buttons.
  Integer Index() const;

  void Click() override;
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TToolButton>& P);

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TToolButtonStyle FStyle = tbsButton;
  Integer FImageIndex = -1;
  bool FDown = false, FGrouped = false, FAllowAllUp = false, FMarked = false, FIndeterminate = false;
  bool FWrap = false, FPressed = false, FHot = false;
  TPopupMenu* FDropdownMenu = nullptr;
  TMenuItem* FMenuItem = nullptr;
};

// A bar that lays its controls out in a row (wrapping when Wrapable), tool
// buttons at the bar's button size.
class TToolBar : public TCustomControl {
  SURVEY_CLASS(TToolBar, TCustomControl)
public:
  explicit TToolBar(TComponent* AOwner);
  ~TToolBar() override;

  Integer ButtonCount() const;
  // The tool buttons in order of position; 0-based.
  TToolButton* Buttons(Integer Index) const;
  Integer ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(Integer Value);
  Integer ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(Integer Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TCustomImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TCustomImageList* Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  bool List() const { return FList; }
  void SetList(bool Value);
  bool Wrapable() const { return FWrapable; }
  void SetWrapable(bool Value);
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
  void SetEdgeBorders(TEdgeBorders Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // Places the controls again.
  void ArrangeControls();
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TToolBar>& P);

protected:
  void Paint() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

private:
  void ImagesChanged(TObject*) { Invalidate(); }
  std::vector<TControl*> Ordered() const;
  // The order of the last arrangement: a hidden button keeps its place in
  // the row although the buttons after it moved over its old position.
  std::vector<TControl*> FOrder;
  Integer FButtonHeight = 22, FButtonWidth = 23, FIndent = 0;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  TCustomImageList* FHotImages = nullptr;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  bool FFlat = false, FShowCaptions = false, FList = false, FWrapable = true, FTransparent = false;
  bool FAutoSize = false, FArranging = false;
  TEdgeBorders FEdgeBorders = {ebTop};
};

// --- Tree view --------------------------------------------------------------------

class TTreeNodes;
class TCustomTreeView;

SURVEY_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert);
SURVEY_ENUM(TSortType, stNone, stData, stText, stBoth);

class TTreeNode : public TPersistent {
  SURVEY_CLASS(TTreeNode, TPersistent)
public:
  explicit TTreeNode(TTreeNodes* Owner);
  ~TTreeNode() override;

  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  void* Data() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  Integer SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(Integer Value);
  Integer StateIndex() const { return FStateIndex; }
  void SetStateIndex(Integer Value);
  bool Expanded() const { return FExpanded; }
  // Expanding fires OnExpanding (which may refuse) and OnExpanded.
  void SetExpanded(bool Value);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool Selected() const;
  void SetSelected(bool Value);
  bool Focused() const { return Selected(); }
  bool HasChildren() const { return !FChildren.empty() || FHasChildren; }
  void SetHasChildren(bool Value);

  TTreeNode* Parent() const { return FParent; }
  Integer Count() const { return static_cast<Integer>(FChildren.size()); }
  // 0-based; EListError outside.
  TTreeNode* Item(Integer Index) const;
  TTreeNode* operator[](Integer Index) const { return Item(Index); }
  // The position among its siblings.
  Integer Index() const;
  // The depth (0 for a top-level node).
  Integer Level() const;
  // The position among all nodes in depth-first order.
  Integer AbsoluteIndex() const;
  TTreeNode* getFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
  TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
  TTreeNode* getNextSibling() const;
  TTreeNode* getPrevSibling() const;
  // Depth-first order through all nodes.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  // The next node shown (through expanded nodes only).
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool IsVisible() const;
  // Expands the parents so that the node shows, and scrolls to it.
  void MakeVisible();
  // Frees the node and its children.
  void Delete();
  void DeleteChildren();
  // Moves the node (with its children) relative to Destination.
  void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
  TTreeNodes* Owner() const { return FOwner; }
  TCustomTreeView* TreeView() const;
  void Assign(TPersistent* Source) override;

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<TTreeNode*> FChildren;  // owned
  std::string FText;
  void* FData = nullptr;
  Integer FImageIndex = -1, FSelectedIndex = -1, FStateIndex = -1;
  bool FExpanded = false, FHasChildren = false;
};

class TTreeNodes : public TPersistent {
  SURVEY_CLASS(TTreeNodes, TPersistent)
public:
  explicit TTreeNodes(TCustomTreeView* Owner);
  ~TTreeNodes() override;

  // A new last sibling of Sibling (top level when Sibling is null).
  TTreeNode* Add(TTreeNode* Sibling, const std::string& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr);
  TTreeNode* AddFirst(TTreeNode* Sibling, const std::string& S);
  // A new last child of Parent (top level when Parent is null).
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const std::string& S);
  // A new node before Sibling.
  TTreeNode* Insert(TTreeNode* Sibling, const std::string& S);
  void Delete(TTreeNode* Node);
  void Clear();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  // Every node, depth first.
  Integer Count() const;
  // By absolute index; EListError outside.
  TTreeNode* Item(Integer Index) const;
  TTreeNode* operator[](Integer Index) const { return Item(Index); }
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
  TCustomTreeView* Owner() const { return FOwner; }
  void Assign(TPersistent* Source) override;

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InternalAdd(TTreeNode* Parent, Integer Index, const std::string& S, void* Ptr);
  std::vector<TTreeNode*>& Siblings(TTreeNode* Parent) { return Parent ? Parent->FChildren : FRoots; }
  void Changed();
  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;  // owned
  Integer FUpdateCount = 0;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditedEvent = TEvent<void(TObject* Sender, TTreeNode* Node, std::string& S)>;
using TTVCompareEvent = TEvent<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, Integer Data, Integer& Compare)>;

class TCustomTreeView : public TCustomControl {
  SURVEY_CLASS(TCustomTreeView, TCustomControl)
public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return FItems.get(); }
  void SetItems(TTreeNodes* Value) { FItems->Assign(Value); }
  TTreeNode* Selected() const { return FSelected; }
  // Selecting fires OnChanging (which may refuse) and OnChange.
  void SetSelected(TTreeNode* Value);
  TTreeNode* TopItem() const { return FTopItem; }
  void SetTopItem(TTreeNode* Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool Value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool Value) { FAutoExpand = Value; }
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // The node at a client point, null when none.
  TTreeNode* GetNodeAt(Integer X, Integer Y);
  // A node's row rectangle (TextOnly: the text part).
  TRect NodeRect(TTreeNode* Node, bool TextOnly);
  void FullExpand();
  void FullCollapse();
  // Sorts the top-level nodes (and, with Recurse, all) by text or OnCompare.
  void AlphaSort(bool Recurse = true);

  const TTVChangedEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TTVChangedEvent Value) { FOnChange = std::move(Value); }
  const TTVChangingEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TTVChangingEvent Value) { FOnChanging = std::move(Value); }
  const TTVExpandingEvent& OnExpanding() const { return FOnExpanding; }
  void SetOnExpanding(TTVExpandingEvent Value) { FOnExpanding = std::move(Value); }
  const TTVExpandedEvent& OnExpanded() const { return FOnExpanded; }
  void SetOnExpanded(TTVExpandedEvent Value) { FOnExpanded = std::move(Value); }
  const TTVCollapsingEvent& OnCollapsing() const { return FOnCollapsing; }
  void SetOnCollapsing(TTVCollapsingEvent Value) { FOnCollapsing = std::move(Value); }
  const TTVExpandedEvent& OnCollapsed() const { return FOnCollapsed; }
  void SetOnCollapsed(TTVExpandedEvent Value) { FOnCollapsed = std::move(Value); }
  const TTVExpandedEvent& OnDeletion() const { return FOnDeletion; }
  void SetOnDeletion(TTVExpandedEvent Value) { FOnDeletion = std::move(Value); }
  const TTVCompareEvent& OnCompare() const { return FOnCompare; }
  void SetOnCompare(TTVCompareEvent Value) { FOnCompare = std::move(Value); }

  void Dispatch(TMessage& Message) override;

protected:
  friend class TTreeNode;
  friend class TTreeNodes;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual bool CanExpand(TTreeNode* Node);
  virtual void Expand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  virtual void Collapse(TTreeNode* Node);
  virtual bool CanChange(TTreeNode* Node);
  virtual void Change(TTreeNode* Node);
  virtual void Delete(TTreeNode* Node);
  void NodesChanged();
  // The nodes shown, top to bottom.
  std::vector<TTreeNode*> VisibleNodes() const;
  Integer RowHeight();
  Integer VisibleRows();
  void UpdateScrollBar();

private:
  void SortSiblings(std::vector<TTreeNode*>& Nodes, bool Recurse);
  std::unique_ptr<TTreeNodes> FItems;
  TTreeNode* FSelected = nullptr;
  TTreeNode* FTopItem = nullptr;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  bool FShowLines = true, FShowRoot = true, FShowButtons = true, FReadOnly = false, FHideSelection = true;
  bool FRowSelect = false, FAutoExpand = false;
  Integer FIndent = 19;
  TSortType FSortType = stNone;
  TBorderStyle FBorderStyle = bsSingle;
  TTVChangedEvent FOnChange;
  TTVChangingEvent FOnChanging;
  TTVExpandingEvent FOnExpanding;
  TTVExpandedEvent FOnExpanded, FOnCollapsed, FOnDeletion;
  TTVCollapsingEvent FOnCollapsing;
  TTVCompareEvent FOnCompare;
};

class TTreeView : public TCustomTreeView {
  SURVEY_CLASS(TTreeView, TCustomTreeView)
public:
  explicit TTreeView(TComponent* AOwner);
  static void Publish(TPublisher<TTreeView>& P);
};

// --- Up-down, track bar, date-time picker -----------------------------------------

SURVEY_ENUM(TUDAlignButton, udLeft, udRight);
SURVEY_ENUM(TUDOrientation, udHorizontal, udVertical);
SURVEY_ENUM(TUDBtnType, btNext, btPrev);
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

class TCustomUpDown : public TCustomControl {
  SURVEY_CLASS(TCustomUpDown, TCustomControl)
public:
  explicit TCustomUpDown(TComponent* AOwner);
  ~TCustomUpDown() override;

  // The control whose text shows the position; it is placed beside it.
  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* Value);
  SmallInt Min() const { return FMin; }
  void SetMin(SmallInt Value);
  SmallInt Max() const { return FMax; }
  void SetMax(SmallInt Value);
  SmallInt Position() const { return FPosition; }
  // Clamped into Min..Max (either order); the associate's text follows.
  void SetPosition(SmallInt Value);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  // Past an end the position wraps to the other.
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value) { FWrap = Value; }
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value) { FArrowKeys = Value; }
  // The associate shows thousands separators.
  bool Thousands() const { return FThousands; }
  void SetThousands(bool Value);
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation Value);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton Value);
  // One step as the user clicks: OnChanging, the position, OnClick.
  void Step(TUDBtnType Button);

  const TUDClickEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TUDClickEvent Value) { FOnClick = std::move(Value); }
  const TUDChangingEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TUDChangingEvent Value) { FOnChanging = std::move(Value); }
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  virtual bool CanChange();
  virtual void UDClick(TUDBtnType Button);
  void UpdateAssociate();
  void PlaceBesideAssociate();

private:
  // Keys pressed in the associate step the position.
  void AssociateKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  TWinControl* FAssociate = nullptr;
  SmallInt FMin = 0, FMax = 100, FPosition = 0;
  Integer FIncrement = 1;
  bool FWrap = false, FArrowKeys = true, FThousands = true;
  TUDOrientation FOrientation = udVertical;
  TUDAlignButton FAlignButton = udRight;
  Integer FPressedHalf = 0;  // 1 upper/right, -1 lower/left
  TKeyEvent FOldKeyDown;
  TUDClickEvent FOnClick;
  TUDChangingEvent FOnChanging;
};

class TUpDown : public TCustomUpDown {
  SURVEY_CLASS(TUpDown, TCustomUpDown)
public:
  explicit TUpDown(TComponent* AOwner);
  static void Publish(TPublisher<TUpDown>& P);
};

SURVEY_ENUM(TTrackBarOrientation, trHorizontal, trVertical);
SURVEY_ENUM(TTickMark, tmBottomRight, tmTopLeft, tmBoth);
SURVEY_ENUM(TTickStyle, tsNone, tsAuto, tsManual);

class TTrackBar : public TCustomControl {
  SURVEY_CLASS(TTrackBar, TCustomControl)
public:
  explicit TTrackBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const { return FPosition; }
  // Clamped into Min..Max; a change fires OnChange.
  void SetPosition(Integer Value);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation Value);
  Integer Frequency() const { return FFrequency; }
  void SetFrequency(Integer Value);
  Integer LineSize() const { return FLineSize; }
  void SetLineSize(Integer Value) { FLineSize = Value; }
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value) { FPageSize = Value; }
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark Value);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  Integer SelStart() const { return FSelStart; }
  void SetSelStart(Integer Value);
  Integer SelEnd() const { return FSelEnd; }
  void SetSelEnd(Integer Value);
  Integer ThumbLength() const { return FThumbLength; }
  void SetThumbLength(Integer Value);
  // The position a client point on the channel stands for.
  Integer PositionAt(TPoint P);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TTrackBar>& P);

protected:
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Changed() override;

private:
  TRect ChannelRect();
  TRect ThumbRect();
  Integer FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FLineSize = 1, FPageSize = 2;
  Integer FSelStart = 0, FSelEnd = 0, FThumbLength = 20;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
  bool FDragging = false;
  TNotifyEvent FOnChange;
};

SURVEY_ENUM(TDateTimeKind, dtkDate, dtkTime);
SURVEY_ENUM(TDTDateFormat, dfShort, dfLong);
SURVEY_ENUM(TDTDateMode, dmComboBox, dmUpDown);
// The picker's notices (WM_NOTIFY codes): its calendar opened and closed.
enum : Integer { DTN_DROPDOWN = -754, DTN_CLOSEUP = -753 };

class TDateCalendarWindow;

class TDateTimePicker : public TCustomControl {
  SURVEY_CLASS(TDateTimePicker, TCustomControl)
public:
  explicit TDateTimePicker(TComponent* AOwner);

  TDateTime DateTime() const { return FDateTime; }
  // The day kept within MinDate..MaxDate (when set); a change fires OnChange.
  void SetDateTime(TDateTime Value);
  // The date part (whole days) and the time part (the fraction).
  TDateTime Date() const;
  void SetDate(TDateTime Value);
  TDateTime Time() const;
  void SetTime(TDateTime Value);
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind Value);
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat Value);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode Value) { FDateMode = Value; }
  // A check box beside the value; unchecked means "no value".
  bool ShowCheckbox() const { return FShowCheckbox; }
  void SetShowCheckbox(bool Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  TDateTime MinDate() const { return FMinDate; }
  void SetMinDate(TDateTime Value);
  TDateTime MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime Value);
  // A format of FormatDateTime; empty: the short or long date, or the time.
  const std::string& Format() const { return FFormat; }
  void SetFormat(const std::string& Value);
  // The text shown.
  std::string DisplayText() const;
  // The month calendar that drops down below a date picker (F4, Alt+Down or
  // the button). While it is open the arrows move the day, Page Up and Page
  // Down the month; Enter takes the day, Esc puts the date back. Opening and
  // closing send the picker DTN_DROPDOWN and DTN_CLOSEUP (CN_NOTIFY), which
  // fire OnDropDown and OnCloseUp.
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  // The calendar window while it is open.
  TWinControl* CalendarWindow() const;
  ~TDateTimePicker() override;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnCloseUp() const { return FOnCloseUp; }
  void SetOnCloseUp(TNotifyEvent Value) { FOnCloseUp = std::move(Value); }
  const TNotifyEvent& OnDropDown() const { return FOnDropDown; }
  void SetOnDropDown(TNotifyEvent Value) { FOnDropDown = std::move(Value); }
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TDateTimePicker>& P);

protected:
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DoExit() override;
  virtual void Change();

private:
  friend class TDateCalendarWindow;
  void Notify(Integer Code);
  // Closes the calendar, keeping the day chosen or putting the old date back.
  void CloseCalendar(bool Keep);
  TDateCalendarWindow* FCalendar = nullptr;
  TDateTime FDroppedFrom = 0;
  // Steps the field the caret is in (day, month, year; hour, minute, second).
  void StepField(Integer Delta);
  TDateTime FDateTime = 0;
  TDateTimeKind FKind = dtkDate;
  TDTDateFormat FDateFormat = dfShort;
  TDTDateMode FDateMode = dmComboBox;
  bool FShowCheckbox = false, FChecked = true;
  TDateTime FMinDate = 0, FMaxDate = 0;
  std::string FFormat;
  Integer FField = 0;
  TNotifyEvent FOnChange, FOnCloseUp, FOnDropDown;
};
