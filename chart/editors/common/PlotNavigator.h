#pragma once
// A bar of nine small flat buttons (first, prior, next, last, insert,
// delete, edit, post, cancel) with auto-repeat, keyboard focus among the
// buttons and replaceable hints. The chart grid's and the page navigators
// derive from it; it listens to a chart so that they can follow it.
#include "chart/engine/panel/PlotEnginePanel.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"

#include <array>
#include <memory>

SURVEY_ENUM(TPlotNavigateBtn, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel);

class TCustomPlotNavigator;

class TPlotNavButton : public TSpeedButton {
  SURVEY_CLASS(TPlotNavButton, TSpeedButton)
public:
  explicit TPlotNavButton(TComponent* AOwner);
  Integer Index = 0;
  // The auto-repeat timer; null until the button was first pressed.
  TTimer* RepeatTimer() const { return FRepeatTimer; }
  // One tick of the auto-repeat: the next ticks come every 100 ms, and the
  // button clicks again while it is held down with the mouse captured.
  void TimerExpired(TObject* Sender);

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Paint() override;

private:
  TCustomPlotNavigator* Navigator() const;
  TTimer* FRepeatTimer = nullptr;
};

using TPlotNavClickEvent = TEvent<void(TObject* Sender, TPlotNavigateBtn Button)>;

class TCustomPlotNavigator : public TCustomPanelNoCaption, public TPlotEventListener {
  SURVEY_CLASS(TCustomPlotNavigator, TCustomPanelNoCaption)
public:
  static constexpr Integer MinButtonWidth = 20;
  static constexpr Integer MinButtonHeight = 18;

  explicit TCustomPlotNavigator(TComponent* AOwner);
  ~TCustomPlotNavigator() override;

  // Entries 0..8 replace the default hints of the buttons of the same index;
  // an empty entry keeps the default.
  TStrings* CustomHints() const { return FCustomHints.get(); }
  void SetCustomHints(TStrings* Value);
  TPlotNavButton* Buttons(TPlotNavigateBtn Button) const { return FButtons[Button]; }
  Integer ButtonWidth() const { return FButtonWidth; }
  Integer FocusedButton() const { return FFocusedButton; }
  TCustomAxisPanel* Panel() const { return FPanel; }

  const TPlotNavClickEvent& OnButtonClicked() const { return FOnButtonClicked; }
  void SetOnButtonClicked(TPlotNavClickEvent Value) { FOnButtonClicked = std::move(Value); }

  // Follows Panel's events (null detaches), then enables the buttons.
  virtual void AttachPanel(TCustomAxisPanel* Value);
  // Called for every event of the attached panel.
  virtual void PanelEvent(TPlotEvent* Event) { (void)Event; }
  virtual void EnableButtons() {}
  virtual Integer PageCount() { return 1; }
  virtual void PrintAllPages() {}
  // A button's click: EnableButtons, then OnButtonClicked.
  virtual void ButtonClicked(TPlotNavigateBtn Button);

  void ReceiveEvent(TPlotEvent* Event) override { PanelEvent(Event); }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Dispatch(TMessage& Message) override;

protected:
  virtual void CreateButtons();
  void InitHints();
  // Places the visible buttons for a requested size; W and H come back as
  // the size the bar needs.
  void LayoutButtons(Integer& W, Integer& H);
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void Resize() override;

private:
  friend class TPlotNavButton;
  void ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void HintsChanged(TObject* Sender);
  void RepaintButton(Integer Index);
  void MoveFocus(Integer Step);
  std::unique_ptr<TStringList> FCustomHints;
  std::unique_ptr<TStringList> FDefaultHints;
  std::array<TPlotNavButton*, 9> FButtons{};
  Integer FButtonWidth = MinButtonWidth;
  Integer FFocusedButton = 0;
  TCustomAxisPanel* FPanel = nullptr;
  TPlotNavClickEvent FOnButtonClicked;
  bool FLayingOut = false;
};

// The resource name of a button's glyph ("PlotNav_First" ...).
std::string NavigatorGlyphName(TPlotNavigateBtn Button);
