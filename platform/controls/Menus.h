#pragma once
// Menus: menu items in a tree, main menus and popup menus, short cuts and
// their text.
//
// A popup menu's chosen command runs after Popup returns: Popup posts it,
// and the event loop delivers it. Popup first takes a queued dialog answer
// (DialogAnswers.h): its Text names the item to choose, by caption without
// "&" or by component name, a submenu path joined by "|" ("Save|Bitmap");
// an empty Text or IDCANCEL chooses nothing. Without an answer, on the
// off-screen platform the menu closes with no choice.
#include "platform/controls/ActnList.h"
#include "platform/controls/Controls.h"

#include <memory>
#include <string>
#include <vector>

class TMenu;
class TMenuItem;
class TCustomImageList;

SURVEY_DECLARE_EXCEPTION(EMenuError, Exception);

// Short cuts: the virtual key in the low byte, modifiers in the high bits.
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
// The type information of TShortCut (an integer stored as a number).
const TTypeInfo* TShortCutTypeInfo();
TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+Del", "F5"; "" for none.
std::string ShortCutToText(TShortCut ShortCut);
// The inverse of ShortCutToText, case-insensitive; 0 for text it does not know.
TShortCut TextToShortCut(const std::string& Text);

// Caption helpers: "&" marks the accelerator, "&&" is a literal "&", and a
// caption of "-" is a separator line.
inline constexpr const char* cHotkeyPrefix = "&";
inline constexpr const char* cLineCaption = "-";
std::string StripHotkey(const std::string& Text);
// The accelerator character (upper case), 0 when none.
char GetHotkey(const std::string& Text);

// Scoped: the chart's bar series name an mbNone of their own.
enum class TMenuBreak { mbNone, mbBreak, mbBarBreak };
SURVEY_ENUM_NAMES(TMenuBreak, "mbNone", "mbBreak", "mbBarBreak");
SURVEY_ENUM(TPopupAlignment, paLeft, paRight, paCenter);
SURVEY_ENUM(TTrackButton, tbRightButton, tbLeftButton);
SURVEY_ENUM(TFindItemKind, fkCommand, fkHandle, fkShortCut);

using TMenuChangeEvent = TEvent<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;
using TMenuDrawItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TMenuMeasureItemEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)>;

// The link of a menu item: caption, check state, enabled state, help
// context, hint, image, short cut, visibility and the click follow the action.
class TMenuActionLink : public TActionLink {
  SURVEY_CLASS(TMenuActionLink, TActionLink)
public:
  explicit TMenuActionLink(TMenuItem* AClient);
  bool IsCaptionLinked() override;
  bool IsCheckedLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetCaption(const std::string& Value) override;
  void SetChecked(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetHelpContext(Integer Value) override;
  void SetHint(const std::string& Value) override;
  void SetImageIndex(Integer Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetVisible(bool Value) override;

protected:
  void ActionChanged() override;

private:
  TMenuItem* FItem;
};

class TMenuItem : public TComponent {
  SURVEY_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* AOwner);
  // Frees the sub-items and leaves the parent item.
  ~TMenuItem() override;

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  bool Checked() const { return FChecked; }
  // Checking a radio item unchecks the radio items of its group among its siblings.
  void SetChecked(bool Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  Byte GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Byte Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak Value);
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  TMenuActionLink* ActionLink() const { return FActionLink.get(); }

  // Sub-items, 0-based.
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // EMenuError "Menu index out of range" outside 0..Count-1.
  TMenuItem* Items(Integer Index) const;
  TMenuItem* operator[](Integer Index) const { return Items(Index); }
  void Add(TMenuItem* Item);
  void Add(const std::vector<TMenuItem*>& AItems);
  // Inserts at Index (0..Count); an item already in a menu raises EMenuError.
  void Insert(Integer Index, TMenuItem* Item);
  // Takes the sub-item out (the caller then owns it) and frees it.
  void Delete(Integer Index);
  // Takes Item out without freeing it.
  void Remove(TMenuItem* Item);
  // Frees every sub-item.
  void Clear();
  Integer IndexOf(const TMenuItem* Item) const;
  // The sub-item whose caption (without "&") matches, case-insensitively.
  TMenuItem* Find(const std::string& ACaption) const;
  TMenuItem* Parent() const { return FParent; }
  Integer MenuIndex() const;
  void SetMenuIndex(Integer Value);
  bool IsLine() const { return FCaption == cLineCaption; }
  // The id a WM_COMMAND carries for this item; unique while it lives.
  Word Command() const { return FCommand; }
  // The menu this item belongs to (through its parents), or null.
  TMenu* GetParentMenu() const;

  // Runs the item: AutoCheck toggles it, then OnClick or the action.
  virtual void Click();
  // Lets the actions of the sub-items update themselves (before a drop-down).
  void InitiateAction();

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
  const TMenuDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TMenuDrawItemEvent Value) { FOnDrawItem = std::move(Value); }
  const TMenuMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMenuMeasureItemEvent Value) { FOnMeasureItem = std::move(Value); }

  static void Publish(TPublisher<TMenuItem>& P);

protected:
  friend class TMenu;
  friend class TMenuActionLink;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  virtual void MenuChanged(bool Rebuild);
  void ActionChange(TBasicAction* Sender, bool CheckDefaults);

private:
  bool IsCaptionStored() const;
  bool IsCheckedStored() const;
  bool IsEnabledStored() const;
  bool IsHintStored() const;
  bool IsImageIndexStored() const;
  bool IsShortCutStored() const;
  bool IsVisibleStored() const;
  bool IsOnClickStored() const;
  void TurnSiblingsOff();

  std::string FCaption, FHint;
  bool FChecked = false, FRadioItem = false, FEnabled = true, FVisible = true, FDefault = false;
  bool FAutoCheck = false;
  Byte FGroupIndex = 0;
  TShortCut FShortCut = 0;
  Integer FHelpContext = 0;
  Integer FImageIndex = -1;
  TMenuBreak FBreak = TMenuBreak::mbNone;
  Word FCommand = 0;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item
  std::unique_ptr<TMenuActionLink> FActionLink;
  TNotifyEvent FOnClick;
  TMenuDrawItemEvent FOnDrawItem;
  TMenuMeasureItemEvent FOnMeasureItem;
};

class TMenu : public TComponent {
  SURVEY_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  // The invisible root item whose sub-items are the menu's items.
  TMenuItem* Items() const { return FItems.get(); }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }

  // An item of this menu by command id or short cut, null when none.
  TMenuItem* FindItem(NativeUInt Value, TFindItemKind Kind) const;
  // Runs the item whose short cut the key message carries; true when one did.
  bool IsShortCut(TMessage& Message);
  // Runs the item of a command id; true when there is one.
  bool DispatchCommand(Word ACommand);

  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  const TMenuChangeEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TMenuChangeEvent Value) { FOnChange = std::move(Value); }

protected:
  friend class TMenuItem;
  void SetChildOrder(TComponent* Child, Integer Order) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TComponent* GetChildParent() override { return this; }
  virtual void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);

  std::unique_ptr<TMenuItem> FItems;

private:
  TCustomImageList* FImages = nullptr;
  bool FOwnerDraw = false;
  TMenuChangeEvent FOnChange;
};

class TMainMenu : public TMenu {
  SURVEY_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool Value) { FAutoMerge = Value; }
  static void Publish(TPublisher<TMainMenu>& P);

protected:
  // A shown menu bar follows the items' captions and visibility.
  void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;

private:
  bool FAutoMerge = false;
  bool FBarRefreshPending = false;
};

class TPopupMenu : public TMenu {
  SURVEY_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  // Shows the menu at a screen point (aligned by Alignment), firing OnPopup
  // first; the chosen item's Click runs later, from the event loop.
  virtual void Popup(Integer X, Integer Y);
  // The component the menu was last shown for (set by the control that shows it).
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value);
  TPoint PopupPoint() const { return FPopupPoint; }
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  TTrackButton TrackButton() const { return FTrackButton; }
  void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }

  const TNotifyEvent& OnPopup() const { return FOnPopup; }
  void SetOnPopup(TNotifyEvent Value) { FOnPopup = std::move(Value); }

  static void Publish(TPublisher<TPopupMenu>& P);

protected:
  virtual void DoPopup(TObject* Sender);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TComponent* FPopupComponent = nullptr;
  TPoint FPopupPoint{-1, -1};
  TPopupAlignment FAlignment = paLeft;
  TTrackButton FTrackButton = tbRightButton;
  bool FAutoPopup = true;
  Integer FHelpContext = 0;
  TNotifyEvent FOnPopup;
};

// Shows Menu as the menu bar of a top-level window, above its client area,
// or removes the bar (Menu null). Each top item runs its OnClick as its list
// opens (so it can set check marks); a chosen item runs from the event loop.
// The bar takes no input while its window is disabled (a modal form or
// message box is up).
void ShowMenuBar(HWND Wnd, TMainMenu* Menu);

// A user's click on Item in a shown menu bar, for tests: presses the title of
// Item's top-level parent and, when its list opens, clicks Item there (it
// runs from the event loop). False when the bar takes no input, the list did
// not open or it has no such item.
bool ClickMenuBarItem(TMenuItem* Item);

// Shows a control's popup menu for a right click at a screen point: sets
// PopupComponent and pops it up. False when the control has no menu or the
// menu does not pop up by itself (AutoPopup off).
bool PopupControlMenu(TControl* Control, TPoint ScreenPos);

// Building menus in code.
TMenuItem* NewItem(const std::string& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, Integer HelpContext, const std::string& AName);
TMenuItem* NewLine();
TMenuItem* NewSubMenu(const std::string& ACaption, Integer HelpContext, const std::string& AName,
                      const std::vector<TMenuItem*>& Items, bool AEnabled = true);
TPopupMenu* NewPopupMenu(TComponent* Owner, const std::string& AName, TPopupAlignment Alignment,
                         bool AutoPopup, const std::vector<TMenuItem*>& Items);
