/*
 * Calls a handler periodically by way of a window of its own, whose WM_TIMER messages end in
 * FOnTimer. The setters, Loaded and the destructor all go through UpdateTimer, which kills timer 1
 * and sets it again when the conditions hold, so a changed property starts a full new interval.
 * Properties read during loading take effect in Loaded.
 */
#include "platform/controls/ExtCtrls.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Picture.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  FWindowHandle = AllocateHWnd([this](TMessage& M) { WndProc(M); });
}

TTimer::~TTimer() {
  // Clearing FEnabled first makes UpdateTimer stop the timer without setting it again; this must
  // precede the release of the window it posts to.
  FEnabled = false;
  UpdateTimer();
  DeallocateHWnd(FWindowHandle);
}

void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  KillTimer(FWindowHandle, 1);
  // A timer without a handler would only wake the loop for nothing.
  if (FEnabled && FInterval != 0 && FOnTimer && !ComponentState().Contains(csLoading))
    SetTimer(FWindowHandle, 1, FInterval);
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER) {
    Timer();
    return;
  }
  Message.Result = DefWindowProc(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TTimer::Timer() { FOnTimer(this); }

void TTimer::Publish(TPublisher<TTimer>& P) {
  P.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).Default(true);
  P.Property("Interval", &TTimer::Interval, &TTimer::SetInterval).Default(1000);
  P.Property("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

void RegisterExtCtrlsClasses() { RegisterClasses({TTimer::StaticClass()}); }
