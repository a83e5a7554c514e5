#pragma once
// Shared by the control tests: a fixture that starts from a quiet state and
// helpers to pump the loop and read pixels.
#include "platform/controls/Forms.h"
#include "tests/support/RunOnce.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

class ControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RunOnce([] { RegisterFormsClasses(); });
    ClearDialogAnswers();
    ClearShownDialogs();
    ReleaseCapture();
    Application->ProcessMessages();
  }
  void TearDown() override {
    for (auto It = FForms.rbegin(); It != FForms.rend(); ++It) delete *It;
    FForms.clear();
    Application->ProcessMessages();
    ClearDialogAnswers();
  }
  // A shown form at a known place, freed after the test.
  template <class T = TForm>
  T* NewForm(Integer Left = 100, Integer Top = 100, Integer Width = 400, Integer Height = 300) {
    T* F = CreateForm<T>(nullptr);
    FForms.push_back(F);
    F->SetBounds(Left, Top, Width, Height);
    return F;
  }
  // Runs the loop until Done answers true or Ms milliseconds pass. The
  // default only keeps a test that waits in vain from hanging: a loaded
  // machine may take seconds to deliver timers and posted messages.
  static bool PumpUntil(const std::function<bool()>& Done, int Ms = 30000, int TickMs = 20) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    // A ticking timer keeps the waiting loop from sleeping past the deadline.
    const NativeUInt Tick = SetTimer(nullptr, 0, static_cast<Cardinal>(TickMs), [](HWND, UINT, NativeUInt, Cardinal) {});
    bool Result = true;
    while (!Done()) {
      if (std::chrono::steady_clock::now() > End) {
        Result = false;
        break;
      }
      Application->ProcessMessages();
      if (!Done()) Application->HandleMessage();
    }
    KillTimer(nullptr, Tick);
    return Result;
  }
  static TPoint ScreenOf(TControl* C, Integer X, Integer Y) { return C->ClientToScreen({X, Y}); }
  static void Click(TControl* C, Integer X, Integer Y) {
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(C, X, Y));
    SendMouseInput(WM_LBUTTONDOWN, ScreenOf(C, X, Y), MK_LBUTTON);
    SendMouseInput(WM_LBUTTONUP, ScreenOf(C, X, Y));
  }

  std::vector<TCustomForm*> FForms;
};

inline COLORREF PixelAt(const std::shared_ptr<TDibImage>& Image, Integer X, Integer Y) {
  if (!Image || X < 0 || Y < 0 || X >= Image->Width || Y >= Image->Height) return CLR_INVALID;
  return Image->GetColor(X, Y);
}
