#pragma once
// The standard controls: labels, edits and memos, buttons, check boxes and
// radio buttons, list and combo boxes, group boxes and scroll bars. Each
// paints itself in the framework's look (3-D edges and button faces drawn
// through the device-context calls) and handles keyboard and mouse as users
// expect.
//
// Owner-drawn list boxes, combo boxes and buttons ask for their items with
// CN_MEASUREITEM and CN_DRAWITEM, which they send to themselves with a
// MEASUREITEMSTRUCT / DRAWITEMSTRUCT in LParam; the list and combo boxes
// answer them with OnMeasureItem and OnDrawItem, so a class deriving from
// them may handle either level.
#include "platform/classes/StringList.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Messages.h"

#include <memory>
#include <string>
#include <vector>

SURVEY_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);
using TLeftRight = TAlignment;
SURVEY_ENUM(TTextLayout, tlTop, tlCenter, tlBottom);
SURVEY_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase);
SURVEY_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth);
SURVEY_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed);
SURVEY_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw);
SURVEY_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable);
SURVEY_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
            scEndScroll);
SURVEY_ENUM(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault,
            odHotLight, odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit);
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

using TDrawItemEvent = TEvent<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TEvent<void(TWinControl* Control, Integer Index, Integer& Height)>;
using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;

// --- Text editing ---------------------------------------------------------------

// The text, caret and selection of an edit-like control, in UTF-16 units;
// the anchor is where a selection started and the caret where it ends.
struct TTextEditState {
  std::u16string Text;
  Integer Anchor = 0;
  Integer Caret = 0;
  Integer SelStart() const { return Anchor < Caret ? Anchor : Caret; }
  Integer SelLength() const { return Anchor < Caret ? Caret - Anchor : Anchor - Caret; }
  void Select(Integer Start, Integer Length);
  // Moves the caret, extending the selection when Extend.
  void MoveTo(Integer Pos, bool Extend);
  // Replaces the selection; MaxLength > 0 cuts what would not fit. True when the text changed.
  bool ReplaceSelection(const std::u16string& S, Integer MaxLength);
  bool DeleteBack();
  bool DeleteForward();
  Integer WordLeft(Integer Pos) const;
  Integer WordRight(Integer Pos) const;
};

// --- Labels -----------------------------------------------------------------------

class TCustomLabel : public TGraphicControl {
  SURVEY_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  // Keeps the label's size fitted to its caption.
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // The control its accelerator ("&Name") focuses.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);

  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The text's rectangle (DT_CALCRECT) or the drawing of it.
  virtual void DoDrawText(TRect& Rect, Cardinal Flags);
  virtual std::string GetLabelText() const { return Caption(); }
  void AdjustBounds();

private:
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FAutoSize = true, FWordWrap = false, FTransparent = false, FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  SURVEY_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* AOwner);
  static void Publish(TPublisher<TLabel>& P);
};

// --- Edits ------------------------------------------------------------------------

class TCustomEdit : public TCustomControl {
  SURVEY_CLASS(TCustomEdit, TCustomControl)
public:
  explicit TCustomEdit(TComponent* AOwner);

  // Characters beyond MaxLength are refused (0: no limit).
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TEditCharCase CharCase() const { return FCharCase; }
  // Converts the present text too.
  void SetCharCase(TEditCharCase Value);
  char16_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char16_t Value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  // Where a line shorter than the text rectangle sits in it; a longer line
  // scrolls with the caret whatever the alignment.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

  // The selection in characters (UTF-16 units) of Text.
  Integer SelStart() const { return FEdit.SelStart(); }
  void SetSelStart(Integer Value);
  Integer SelLength() const { return FEdit.SelLength(); }
  void SetSelLength(Integer Value);
  std::string SelText() const;
  // Replaces the selection (as typing would, read-only or not).
  void SetSelText(const std::string& Value);
  void SelectAll();
  void ClearSelection();
  void Clear() { SetText(""); }
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanUndo() const { return FCanUndo; }
  void Undo();
  // The character position nearest a client point.
  virtual Integer CharAtPos(TPoint Pos);
  // The client position of a character's top-left corner (Index up to the
  // text's length: the caret place after the last character).
  virtual TPoint PosOfChar(Integer Index);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void DoEnter() override;
  void DoExit() override;
  virtual void Change();
  // Stores an edit made by the user: the text of the state becomes Text.
  void UserEdited();
  virtual bool MultiLine() const { return false; }
  // Takes a typed character (after CharCase); false when refused.
  virtual bool AcceptChar(char16_t Ch);
  // The formatting rectangle (EM_SETRECT) when one is set, else the client
  // area inside the border.
  TRect TextRect();
  std::u16string DisplayText() const;

  TTextEditState FEdit;
  Integer FScrollX = 0;
  bool FSelecting = false;
  TAlignment FAlignment = taLeftJustify;

private:
  void SyncFromText();
  // The left edge of a single line TextWidth wide in the text rectangle R.
  Integer AlignedLeft(const TRect& R, Integer TextWidth) const;
  bool FHasFormatRect = false;
  TRect FFormatRect;
  Integer FMaxLength = 0;
  bool FReadOnly = false, FAutoSelect = true, FHideSelection = true, FModified = false;
  TEditCharCase FCharCase = ecNormal;
  char16_t FPasswordChar = 0;
  TBorderStyle FBorderStyle = bsSingle;
  bool FCanUndo = false;
  std::u16string FUndoText;
  bool FSyncing = false;
  TNotifyEvent FOnChange;
};

class TEdit : public TCustomEdit {
  SURVEY_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* AOwner);
  static void Publish(TPublisher<TEdit>& P);
};

class TCustomMemo;

// The lines of a memo: a view of its text, one line per line break.
class TMemoStrings : public TStrings {
  SURVEY_CLASS(TMemoStrings, TStrings)
public:
  explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}
  Integer Count() const override;
  void Insert(Integer Index, const std::string& S) override;
  void Delete(Integer Index) override;
  void Clear() override;
  std::string Text() const override;
  void SetText(const std::string& Value) override;

protected:
  std::string Get(Integer Index) const override;
  void Put(Integer Index, const std::string& S) override;
  void SetUpdateState(bool Updating) override;

private:
  std::vector<std::string> Split() const;
  void Join(const std::vector<std::string>& Lines);
  TCustomMemo* FMemo;
  std::vector<std::string> FPending;
  bool FUpdating = false;
};

class TCustomMemo : public TCustomEdit {
  SURVEY_CLASS(TCustomMemo, TCustomEdit)
public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* Value) { FLines->Assign(Value); }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  // The caret's line and column (0-based, in the text's own lines).
  TPoint CaretPos() const;
  void SetCaretPos(TPoint Value);
  // The first line shown.
  Integer TopLine() const { return FTopLine; }
  Integer CharAtPos(TPoint Pos) override;

  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool MultiLine() const override { return true; }
  bool AcceptChar(char16_t Ch) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;

private:
  friend class TMemoStrings;
  struct TRow {
    Integer Start, Length;
  };
  std::vector<TRow> Layout();
  Integer RowOf(const std::vector<TRow>& Rows, Integer Pos) const;
  Integer LineHeight();
  Integer VisibleRows();
  void ScrollToCaret();
  void UpdateScrollBar();

  std::unique_ptr<TMemoStrings> FLines;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true, FWantReturns = true, FWantTabs = false;
  Integer FTopLine = 0;
  Integer FGoalX = -1;
};

class TMemo : public TCustomMemo {
  SURVEY_CLASS(TMemo, TCustomMemo)
public:
  explicit TMemo(TComponent* AOwner);
  static void Publish(TPublisher<TMemo>& P);
};

// --- Buttons ----------------------------------------------------------------------

class TButtonControl : public TCustomControl {
  SURVEY_CLASS(TButtonControl, TCustomControl)
public:
  explicit TButtonControl(TComponent* AOwner);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  void Dispatch(TMessage& Message) override;

protected:
  void DoEnter() override;
  void DoExit() override;
  // Draws Caption in R with its accelerator underlined, greyed when disabled.
  void DrawCaption(TCanvas* C, TRect R, Cardinal Flags);
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool FWordWrap = false;
  // A left press began on this control (cleared when the click is handled).
  bool FMouseDownHere = false;
};

class TButton : public TButtonControl {
  SURVEY_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* AOwner);

  // Enter presses a default button (unless another button has the focus).
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  // Escape presses a cancel button.
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  // Given to the form when the button is clicked (ends a modal form).
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  // The button asks to be drawn (CN_DRAWITEM with ODT_BUTTON), by this
  // property or by BS_OWNERDRAW in its window style.
  bool OwnerDraw() const;
  void SetOwnerDraw(bool Value);
  bool Pressed() const { return FPressed; }

  void Click() override;
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TButton>& P);

protected:
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The face (without focus and default frames); TBitBtn adds its glyph.
  virtual void PaintFace(TCanvas* C, TRect R);
  // The default frame shows while no other button has the focus.
  bool ShowsDefault();
  bool FPressed = false;
  bool FSpaceDown = false;

private:
  bool FDefault = false, FCancel = false, FOwnerDraw = false;
  TModalResult FModalResult = mrNone;
};

class TCustomCheckBox : public TButtonControl {
  SURVEY_CLASS(TCustomCheckBox, TButtonControl)
public:
  explicit TCustomCheckBox(TComponent* AOwner);

  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return FState; }
  // A change fires OnClick (not while loading).
  void SetState(TCheckBoxState Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  // Where the caption sits: taRightJustify puts it right of the box.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  // The next state a click gives: unchecked, checked, grayed (when allowed).
  virtual void Toggle();
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void KeyPress(char16_t& Key) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  SURVEY_CLASS(TCheckBox, TCustomCheckBox)
public:
  explicit TCheckBox(TComponent* AOwner);
  static void Publish(TPublisher<TCheckBox>& P);
};

class TRadioButton : public TButtonControl {
  SURVEY_CLASS(TRadioButton, TButtonControl)
public:
  explicit TRadioButton(TComponent* AOwner);
  bool Checked() const { return FChecked; }
  // Checking unchecks the other radio buttons of the same parent; becoming
  // checked fires OnClick.
  void SetChecked(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TRadioButton>& P);

protected:
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  bool FChecked = false;
  TAlignment FAlignment = taRightJustify;
};

// --- List controls ----------------------------------------------------------------

// The base of controls that show a list of items with a current one (list
// box, combo box): code that refills a list's items keeps the current item
// through it whatever the control.
class TCustomListControl : public TCustomControl {
  SURVEY_CLASS(TCustomListControl, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  virtual TStrings* Items() const = 0;
  // -1 for none.
  virtual Integer ItemIndex() const = 0;
  virtual void SetItemIndex(Integer Value) = 0;
};

// --- List boxes -------------------------------------------------------------------

class TCustomListBox;

// The items of a list box: strings with objects, kept in step with the
// box's selection.
class TListBoxStrings : public TStringList {
  SURVEY_CLASS(TListBoxStrings, TStringList)
public:
  explicit TListBoxStrings(TCustomListBox* ListBox) : FListBox(ListBox) {}
  void Delete(Integer Index) override;
  void Clear() override;
  void Exchange(Integer Index1, Integer Index2) override;
  void Sort() override;

protected:
  void InsertItem(Integer Index, const std::string& S, TObject* AObject) override;
  void Changed() override;

private:
  TCustomListBox* FListBox;
};

class TCustomListBox : public TCustomListControl {
  SURVEY_CLASS(TCustomListBox, TCustomListControl)
public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* Items() const override { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  Integer Count() const { return FItems->Count(); }
  // -1 for none. In a multi-select box, the focused item.
  Integer ItemIndex() const override { return FItemIndex; }
  // Raises ERangeError outside -1..Count-1.
  void SetItemIndex(Integer Value) override;
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
  bool Selected(Integer Index) const;
  void SetSelected(Integer Index, bool Value);
  Integer SelCount() const;
  void ClearSelection();
  void SelectAll();
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  Integer ItemHeight();
  void SetItemHeight(Integer Value);
  // The height set for owner-drawn items (0: from the font).
  Integer StoredItemHeight() const { return FItemHeight; }
  Integer TopIndex() const { return FTopIndex; }
  void SetTopIndex(Integer Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value) { FIntegralHeight = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value) { FColumns = Value; }
  // The item at a client point; with Existing false, a point below the last
  // item answers Count, else -1.
  Integer ItemAtPos(TPoint Pos, bool Existing);
  TRect ItemRect(Integer Index);
  void Clear() { FItems->Clear(); }
  TCanvas* Canvas() { return TCustomControl::Canvas(); }

  const TDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent Value) { FOnDrawItem = std::move(Value); }
  const TMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent Value) { FOnMeasureItem = std::move(Value); }

  void Dispatch(TMessage& Message) override;

protected:
  friend class TListBoxStrings;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(Integer Index, Integer& Height);
  void ItemsChanged();
  // Moves the focus to Index as the user does (selection, scrolling, OnClick).
  void UserSelect(Integer Index, TShiftState Shift, bool FromMouse);
  void MakeVisible(Integer Index);
  Integer HeightOf(Integer Index);
  Integer VisibleCount();
  void UpdateScrollBar();

  std::unique_ptr<TListBoxStrings> FItems;
  std::vector<bool> FSelected;
  Integer FItemIndex = -1;
  Integer FTopIndex = 0;
  Integer FAnchor = -1;

private:
  bool FMultiSelect = false, FExtendedSelect = true, FSorted = false, FIntegralHeight = false;
  TListBoxStyle FStyle = lbStandard;
  Integer FItemHeight = 0;
  Integer FColumns = 0;
  TBorderStyle FBorderStyle = bsSingle;
  bool FTracking = false;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class TListBox : public TCustomListBox {
  SURVEY_CLASS(TListBox, TCustomListBox)
public:
  explicit TListBox(TComponent* AOwner);
  static void Publish(TPublisher<TListBox>& P);
};

// --- Combo boxes ------------------------------------------------------------------

class TCustomComboBox;

class TComboBoxStrings : public TStringList {
  SURVEY_CLASS(TComboBoxStrings, TStringList)
public:
  explicit TComboBoxStrings(TCustomComboBox* Combo) : FCombo(Combo) {}
  void Delete(Integer Index) override;
  void Clear() override;

protected:
  void Changed() override;

private:
  TCustomComboBox* FCombo;
};

class TComboListWindow;

class TCustomComboBox : public TCustomListControl {
  SURVEY_CLASS(TCustomComboBox, TCustomListControl)
public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TStrings* Items() const override { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  // -1 for none; selecting an item sets Text to it.
  Integer ItemIndex() const override { return FItemIndex; }
  void SetItemIndex(Integer Value) override;
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  Integer ItemHeight();
  void SetItemHeight(Integer Value);
  Integer StoredItemHeight() const { return FItemHeight; }
  Integer DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value) { FDropDownCount = Value < 1 ? 1 : Value; }
  // The drop-down list's width (0: the box's width).
  Integer DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(Integer Value) { FDropDownWidth = Value; }
  bool DroppedDown() const;
  // Opening fires OnDropDown, closing OnCloseUp.
  void SetDroppedDown(bool Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value) { FMaxLength = Value; }
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
  Integer SelStart() const { return FEdit.SelStart(); }
  void SetSelStart(Integer Value);
  Integer SelLength() const { return FEdit.SelLength(); }
  void SetSelLength(Integer Value);
  void SelectAll();
  void Clear();
  bool Editable() const { return FStyle == csDropDown || FStyle == csSimple; }
  TCanvas* Canvas() { return TCustomControl::Canvas(); }
  // The drop-down list window while shown (for tests and painting checks).
  TWinControl* ListWindow() const;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnSelect() const { return FOnSelect; }
  void SetOnSelect(TNotifyEvent Value) { FOnSelect = std::move(Value); }
  const TNotifyEvent& OnDropDown() const { return FOnDropDown; }
  void SetOnDropDown(TNotifyEvent Value) { FOnDropDown = std::move(Value); }
  const TNotifyEvent& OnCloseUp() const { return FOnCloseUp; }
  void SetOnCloseUp(TNotifyEvent Value) { FOnCloseUp = std::move(Value); }
  const TDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(TDrawItemEvent Value) { FOnDrawItem = std::move(Value); }
  const TMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(TMeasureItemEvent Value) { FOnMeasureItem = std::move(Value); }

  void Dispatch(TMessage& Message) override;

protected:
  friend class TComboBoxStrings;
  friend class TComboListWindow;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void DoExit() override;
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(Integer Index, Integer& Height);
  // An item chosen by the user (list click, arrow keys): Text, OnSelect, OnChange, OnClick.
  void UserSelect(Integer Index);
  void ItemsChanged();
  // Paints one item (through owner drawing when the style asks).
  void PaintItem(TCanvas* C, Integer Index, TRect R, TOwnerDrawState State);
  Integer ButtonWidth() const;
  // The edit part's text area, and the character boundary nearest a client
  // point in it (-1 outside it, or for a box without an edit part). The box
  // answers EM_CHARFROMPOS with it, and a click there puts the caret on it.
  TRect EditTextRect();
  Integer CharAtPos(TPoint Pos);

private:
  void SyncEditFromText();
  // Tells the parent window as a WM_COMMAND with the notification code.
  void NotifyParent(Word Code);
  std::unique_ptr<TComboBoxStrings> FItems;
  Integer FItemIndex = -1;
  TComboBoxStyle FStyle = csDropDown;
  Integer FItemHeight = 0;
  Integer FDropDownCount = 8, FDropDownWidth = 0, FMaxLength = 0;
  bool FSorted = false;
  TEditCharCase FCharCase = ecNormal;
  TTextEditState FEdit;
  TComboListWindow* FList = nullptr;
  bool FSettingText = false;
  TNotifyEvent FOnChange, FOnSelect, FOnDropDown, FOnCloseUp;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class TComboBox : public TCustomComboBox {
  SURVEY_CLASS(TComboBox, TCustomComboBox)
public:
  explicit TComboBox(TComponent* AOwner);
  static void Publish(TPublisher<TComboBox>& P);
};

// --- Group boxes and scroll bars ----------------------------------------------------

class TCustomGroupBox : public TCustomControl {
  SURVEY_CLASS(TCustomGroupBox, TCustomControl)
public:
  explicit TCustomGroupBox(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
};

class TGroupBox : public TCustomGroupBox {
  SURVEY_CLASS(TGroupBox, TCustomGroupBox)
public:
  explicit TGroupBox(TComponent* AOwner);
  static void Publish(TPublisher<TGroupBox>& P);
};

class TScrollBar : public TCustomControl {
  SURVEY_CLASS(TScrollBar, TCustomControl)
public:
  explicit TScrollBar(TComponent* AOwner);
  ~TScrollBar() override;

  TScrollBarKind Kind() const { return FKind; }
  // Swaps width and height when the orientation changes (outside loading).
  void SetKind(TScrollBarKind Value);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value) { SetParams(FPosition, Value, FMax); }
  Integer Max() const { return FMax; }
  void SetMax(Integer Value) { SetParams(FPosition, FMin, Value); }
  Integer Position() const { return FPosition; }
  // Clamped into Min..Max - PageSize + 1 (Min..Max without a page); a
  // change fires OnChange.
  void SetPosition(Integer Value) { SetParams(Value, FMin, FMax); }
  // Raises EInvalidOperation when Max < Min.
  void SetParams(Integer APosition, Integer AMin, Integer AMax);
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value) { FSmallChange = Value; }
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value) { FLargeChange = Value; }
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TScrollEvent& OnScroll() const { return FOnScroll; }
  void SetOnScroll(TScrollEvent Value) { FOnScroll = std::move(Value); }

  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TScrollBar>& P);

protected:
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  virtual void Change();
  virtual void Scroll(TScrollCode ScrollCode, Integer& ScrollPos);
  // Runs one scroll step as the user does: OnScroll, then the position.
  void DoScroll(TScrollCode Code);

private:
  // Along the bar: arrow size, track length, thumb start and size.
  void Geometry(Integer& Arrow, Integer& Track, Integer& ThumbPos, Integer& ThumbSize);
  Integer MaxPosition() const;
  void RepeatTimer();

  TScrollBarKind FKind = sbHorizontal;
  Integer FMin = 0, FMax = 100, FPosition = 0, FSmallChange = 1, FLargeChange = 1, FPageSize = 0;
  Integer FDragOffset = -1;
  TScrollCode FRepeatCode = scEndScroll;
  TNotifyEvent FOnChange;
  TScrollEvent FOnScroll;
};

// Registers the standard controls, menus, actions, image lists, dialogs and
// the other controls of this layer's units with the streaming; called once at
// start-up, after the control and form classes.
void RegisterStdControlsClasses();
