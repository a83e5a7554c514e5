#pragma once
// Runs an action when a scope is left, however it is left: the one way to undo
// a temporary change (an update count, a flag, a selected object) on every
// exit, written once where the change is made.
//
//   BeginUpdate();
//   TScopeGuard Guard([&] { EndUpdate(); });
#include <exception>
#include <utility>

template <class F>
class TScopeGuard {
public:
  explicit TScopeGuard(F Action) : FAction(std::move(Action)), FUncaught(std::uncaught_exceptions()) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  // On a normal exit an error of the action reaches the caller. While an
  // error is already on its way out, that one is kept and the action's own
  // error is dropped: two cannot leave at once.
  ~TScopeGuard() noexcept(false) {
    if (!FActive) return;
    if (std::uncaught_exceptions() == FUncaught) {
      FAction();
      return;
    }
    try {
      FAction();
    } catch (...) {
    }
  }
  // The action will not run.
  void Dismiss() { FActive = false; }

private:
  F FAction;
  int FUncaught;
  bool FActive = true;
};
