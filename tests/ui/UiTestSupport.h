#pragma once
// Shared by the ui tests: a fixture with a quiet event loop, forms freed
// after each test, and helpers for mouse input, pumping and pixels.
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "ui/uireg.h"
#include "tests/support/RunOnce.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The controls fixture with the ui classes registered and the application
// active.
class UiTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    RunOnce([] { RegisterUiClasses(); });
    SetApplicationActive(true);
    Application->ProcessMessages();
  }
  // A shown form at (100, 100), freed after the test.
  template <class T = TForm>
  T* NewForm(Integer Width = 400, Integer Height = 300) {
    return ControlsTest::NewForm<T>(100, 100, Width, Height);
  }
  // A finer tick than the controls tests': waits here end close to their deadline.
  static bool PumpUntil(const std::function<bool()>& Done, int Ms = 30000) { return ControlsTest::PumpUntil(Done, Ms, 5); }
  static void PumpFor(int Ms) {
    PumpUntil([] { return false; }, Ms);
  }
  static void MoveTo(TControl* C, Integer X, Integer Y, WPARAM Keys = 0) {
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(C, X, Y), Keys);
  }
  static void Press(TControl* C, Integer X, Integer Y) {
    SendMouseInput(WM_LBUTTONDOWN, ScreenOf(C, X, Y), MK_LBUTTON);
  }
  static void Release(TControl* C, Integer X, Integer Y) { SendMouseInput(WM_LBUTTONUP, ScreenOf(C, X, Y)); }
};

void RegisterUiTestResources();  // generated: the embedded form files

// The stored test forms and the panel classes they hold, registered once.
inline void RegisterUiTestForms() {
  RunOnce([] {
    RegisterExtCtrlsClasses();
    RegisterUiTestResources();
  });
}

// A 24-bit bitmap drawn from rows of characters, one colour per character.
inline std::unique_ptr<TBitmap> BitmapFromRows(const std::vector<std::string>& Rows,
                                               const std::vector<std::pair<char, TColor>>& Colours) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(static_cast<Integer>(Rows[0].size()), static_cast<Integer>(Rows.size()));
  for (size_t Y = 0; Y < Rows.size(); ++Y)
    for (size_t X = 0; X < Rows[Y].size(); ++X)
      for (const auto& [Ch, Colour] : Colours)
        if (Rows[Y][X] == Ch) B->Canvas()->SetPixels(static_cast<Integer>(X), static_cast<Integer>(Y), Colour);
  return B;
}

// Whether a monochrome (or any) bitmap's pixel is set (white).
inline bool IsSet(TBitmap* B, Integer X, Integer Y) { return (ColorToRGB(B->Canvas()->Pixels(X, Y)) & 0xFFFFFF) == 0xFFFFFF; }
