#pragma once
// Toolbar buttons: a windowless button with a five-state glyph, optional
// caption, flat look with hover tracking shared by all buttons, latching in
// groups, auto-repeat and drop-down menus; and its glyph engine, whose state
// images live in image lists shared through a process-wide cache.
#include "platform/controls/Buttons.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "ui/uihooks.h"

#include <memory>
#include <vector>

SURVEY_ENUM(TuiTBButtonState, atsUp, atsDisabled, atsDown, atsExclusive, atsHot);
SURVEY_ENUM(TuiTBButtonDisplayMode, admBoth, admGlyphOnly, admTextOnly);
using TuiTBNumGlyphs = Byte;  // 1..5
using TuiTBButtonDropdownEvent = TEvent<void(TObject* Sender, bool& ShowMenu, bool& RemoveClicks)>;

// ---------------------------------------------------------------------------
// An image list whose slots are handed out and given back; a freed slot keeps
// its image until the next allocation reuses it.
class TuiGlyphList : public TCustomImageList {
  SURVEY_CLASS(TuiGlyphList, TCustomImageList)
public:
  TuiGlyphList(Integer AWidth, Integer AHeight);
  Integer AllocateSlot();
  Integer AddWithMask(TBitmap* Image, TBitmap* Mask);
  // Transparent where the image has Colour (clDefault: its bottom-left
  // pixel). EInvalidOperation "Invalid image size" for an image smaller than
  // a cell.
  Integer AddKeyed(TBitmap* Image, TColor Colour);
  void FreeSlot(Integer Slot);
  Integer UsedCount() const { return FUsedCount; }

private:
  std::vector<bool> FUsed;
  Integer FUsedCount = 0;
};

// The process's glyph lists, one per cell size in use.
class TuiGlyphCache : public TObject {
  SURVEY_CLASS(TuiGlyphCache, TObject)
public:
  // The last-made list of exactly this cell size, or a new one.
  TuiGlyphList* ListForSize(Integer AWidth, Integer AHeight);
  // Frees a list none of whose slots is used.
  void ReleaseList(TuiGlyphList* List);
  Integer ListCount() const { return static_cast<Integer>(FLists.size()); }

private:
  std::vector<std::unique_ptr<TuiGlyphList>> FLists;
};
// The cache while any glyph exists, else null.
TuiGlyphCache* GlyphCache();

// ---------------------------------------------------------------------------
// The picture engine of a toolbar button.
class TuiTBButtonGlyph : public TObject {
  SURVEY_CLASS(TuiTBButtonGlyph, TObject)
public:
  TuiTBButtonGlyph();
  ~TuiTBButtonGlyph() override;

  TBitmap* Glyph() const { return FGlyph.get(); }
  TBitmap* GlyphMask() const { return FGlyphMask.get(); }
  // Copies the strip and derives NumGlyphs from its shape (width a multiple
  // of the height, at most 5 images; otherwise 1).
  void AssignGlyphStrip(TBitmap* Value);
  void AssignGlyphMask(TBitmap* Value);
  TuiTBNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  // 1 with an image list or outside 1..5.
  void ChangeNumGlyphs(Integer Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool OldDisabledStyle() const { return FOldDisabledStyle; }
  void SetOldDisabledStyle(bool Value) { FOldDisabledStyle = Value; }
  TColor TransparentColor() const { return FTransparentColor; }

  void SourceChanged(TObject* Sender);
  void ReleaseImages();
  // The list and index of a state's image, built on first use; index -1
  // when there is nothing to draw.
  std::pair<TuiGlyphList*, Integer> GetStateImage(TuiTBButtonState State);
  void DrawGlyph(TCanvas* Canvas, TPoint Position, TuiTBButtonState State);
  void DrawCaption(TCanvas* Canvas, const std::string& Caption, TuiTBButtonState State,
                   TAlignment Alignment, bool WordWrap, TRect TextRect);
  void DrawDropdownArrow(TCanvas* Canvas, Integer X, Integer Y, Integer ArrowWidth, TuiTBButtonState State);

  struct TLayout {
    TPoint GlyphPos, ArrowPos;
    TRect TextRect;
  };
  TLayout CalcLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const std::string& Caption,
                     TButtonLayout Layout, Integer Margin, Integer Spacing, bool ShowGlyph, bool ShowText,
                     bool ShowArrow, Integer ArrowWidth, bool WordWrap);
  TRect DrawFace(TCanvas* Canvas, const TRect& Client, TuiTBButtonState State, Integer ArrowWidth,
                 bool ShowArrow, Integer Spacing, Integer Margin, TButtonLayout Layout, TAlignment Alignment,
                 bool WordWrap, const std::string& Caption, bool ShowText, bool ShowGlyph, TPoint Offset);

  // The owner hears of every change of the sources.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

private:
  Integer BuildImage(TuiTBButtonState State);

  std::unique_ptr<TBitmap> FGlyph, FGlyphMask;
  TPoint FGlyphSize, FMaskSize;
  TuiTBNumGlyphs FNumGlyphs = 1;
  TCustomImageList* FImages = nullptr;
  Integer FImageIndex = -1;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  TColor FTransparentColor = clNone;
  bool FOldDisabledStyle = false;
  TuiGlyphList* FLists[2] = {nullptr, nullptr};  // normal, disabled
  Integer FIndexes[2][5] = {{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};
  TNotifyEvent FOnChange;
};

// ---------------------------------------------------------------------------
class TuiToolbarButton;

// The link of a toolbar button: besides the control's values, Down follows
// the action's checked state and the glyph its image, each only while the
// button still shows the action's value.
class TuiToolbarButtonActionLink : public TControlActionLink {
  SURVEY_CLASS(TuiToolbarButtonActionLink, TControlActionLink)
public:
  explicit TuiToolbarButtonActionLink(TuiToolbarButton* AClient);
  bool IsCheckedLinked() override;
  bool IsImageIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetHelpContext(Integer Value) override;
  void SetImageIndex(Integer Value) override;

private:
  TuiToolbarButton* FButton;
};

class TuiToolbarButton : public TGraphicControl {
  SURVEY_CLASS(TuiToolbarButton, TGraphicControl)
public:
  explicit TuiToolbarButton(TComponent* AOwner);
  ~TuiToolbarButton() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  TuiTBButtonDisplayMode DisplayMode() const { return FDisplayMode; }
  void SetDisplayMode(TuiTBButtonDisplayMode Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool DropdownAlways() const { return FDropdownAlways; }
  void SetDropdownAlways(bool Value);
  bool DropdownArrow() const { return FDropdownArrow; }
  void SetDropdownArrow(bool Value);
  Integer DropdownArrowWidth() const { return FDropdownArrowWidth; }
  void SetDropdownArrowWidth(Integer Value);
  bool DropdownCombo() const { return FDropdownCombo; }
  void SetDropdownCombo(bool Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return FGlyph->Glyph(); }
  void SetGlyph(TBitmap* Value);
  TBitmap* GlyphMask() const { return FGlyph->GlyphMask(); }
  void SetGlyphMask(TBitmap* Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool HighlightWhenDown() const { return FHighlightWhenDown; }
  void SetHighlightWhenDown(bool Value);
  Integer ImageIndex() const { return FGlyph->ImageIndex(); }
  void SetImageIndex(Integer Value);
  TCustomImageList* Images() const { return FGlyph->Images(); }
  void SetImages(TCustomImageList* Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool NoBorder() const { return FNoBorder; }
  void SetNoBorder(bool Value);
  TuiTBNumGlyphs NumGlyphs() const { return FGlyph->NumGlyphs(); }
  void SetNumGlyphs(Integer Value);
  bool OldDisabledStyle() const { return FGlyph->OldDisabledStyle(); }
  void SetOldDisabledStyle(bool Value);
  bool Opaque() const { return FOpaque; }
  void SetOpaque(bool Value);
  bool Repeating() const { return FRepeating; }
  void SetRepeating(bool Value) { FRepeating = Value; }
  Integer RepeatDelay() const { return FRepeatDelay; }
  void SetRepeatDelay(Integer Value) { FRepeatDelay = Value; }
  Integer RepeatInterval() const { return FRepeatInterval; }
  void SetRepeatInterval(Integer Value) { FRepeatInterval = Value; }
  bool ShowBorderWhenInactive() const { return FShowBorderWhenInactive; }
  void SetShowBorderWhenInactive(bool Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  const TuiTBButtonDropdownEvent& OnDropdown() const { return FOnDropdown; }
  void SetOnDropdown(TuiTBButtonDropdownEvent Value) { FOnDropdown = std::move(Value); }

  // Run-time state.
  TuiTBButtonState State() const { return FState; }
  bool InHover() const { return FInHover; }
  bool HasDropdown() const { return FDropdownAlways || FDropdownMenu != nullptr; }
  TuiTBButtonGlyph* ButtonGlyph() const { return FGlyph.get(); }
  // The button showing the hover look, or null.
  static TuiToolbarButton* HotButton();

  void Click() override;
  void Dispatch(TMessage& Message) override;
  // An action assigned from the button takes its Down as its checked state.
  void AssignTo(TPersistent* Dest) override;
  // Down, HelpContext and ImageIndex are stored only while no action supplies them.
  bool IsDownStored() const;
  bool IsHelpContextStored() const;
  bool IsImageIndexStored() const;
  static void Publish(TPublisher<TuiToolbarButton>& P);

protected:
  std::unique_ptr<TControlActionLink> CreateActionLink() override;
  void ActionChange(TBasicAction* Sender, bool CheckDefaults) override;
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  // Hover begins and ends through HotEnter and HotLeave, which fire the events.
  void MouseEnter() override {}
  void MouseLeave() override {}

private:
  static void ToolbarHookClient(THookCode Code, HWND Wnd, WPARAM WParam, LPARAM LParam);
  static void HotTimerTick(TObject* Sender);
  void GlyphChanged(TObject* Sender);
  void RedrawButton(bool Erase);
  void InvalidatePlain();
  void UpdateOpaqueStyle();
  void ReleaseGroupPeers();
  void HotEnter();
  void HotLeave();
  void StopHotTracking();
  bool InPressArea(Integer X, Integer Y);
  void RepeatTimerTick(TObject* Sender);
  void FreeRepeatTimer();
  void EndClick();
  void RemovePendingClicks();
  void UpDownState();  // atsExclusive when latched in a group, else atsUp
  bool CanClickFromKey();

  TAlignment FAlignment = taCenter;
  bool FAllowAllUp = false, FCancel = false, FDefault = false, FDown = false;
  TuiTBButtonDisplayMode FDisplayMode = admBoth;
  bool FDropdownAlways = false, FDropdownArrow = true, FDropdownCombo = false;
  Integer FDropdownArrowWidth = 9;
  TPopupMenu* FDropdownMenu = nullptr;
  bool FFlat = true, FNoBorder = false, FOpaque = true, FHighlightWhenDown = true;
  Integer FGroupIndex = 0;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1, FSpacing = 4;
  TModalResult FModalResult = 0;
  bool FRepeating = false;
  Integer FRepeatDelay = 400, FRepeatInterval = 100;
  bool FShowBorderWhenInactive = false, FWordWrap = false;
  TuiTBButtonDropdownEvent FOnDropdown;

  TuiTBButtonState FState = atsUp;
  bool FInHover = false, FPressTracking = false, FArrowPressed = false, FClickRunning = false;
  bool FInRepeatTick = false, FFreeTimerAfterTick = false;
  std::unique_ptr<TTimer> FRepeatTimer;
  std::unique_ptr<TuiTBButtonGlyph> FGlyph;
};
