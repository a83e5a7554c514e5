#pragma once
// Shared by the ui tests: a fixture with a quiet event loop, forms freed
// after each test, and helpers for mouse input, pumping and pixels.
#include "platform/controls/Forms.h"
#include "ui/uireg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class UiTest : public ::testing::Test {
protected:
  void SetUp() override {
    static bool Registered = false;
    if (!Registered) {
      RegisterFormsClasses();
      RegisterUiClasses();
      Registered = true;
    }
    ClearDialogAnswers();
    ReleaseCapture();
    SetApplicationActive(true);
    Application->ProcessMessages();
  }
  void TearDown() override {
    for (auto It = FForms.rbegin(); It != FForms.rend(); ++It) delete *It;
    FForms.clear();
    Application->ProcessMessages();
    ClearDialogAnswers();
  }
  template <class T = TForm>
  T* NewForm(Integer Width = 400, Integer Height = 300) {
    T* F = CreateForm<T>(nullptr);
    FForms.push_back(F);
    F->SetBounds(100, 100, Width, Height);
    return F;
  }
  static bool PumpUntil(const std::function<bool()>& Done, int Ms = 2000) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    const NativeUInt Tick = SetTimer(nullptr, 0, 5, [](HWND, UINT, NativeUInt, Cardinal) {});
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
  static void PumpFor(int Ms) {
    PumpUntil([] { return false; }, Ms);
  }
  static TPoint ScreenOf(TControl* C, Integer X, Integer Y) { return C->ClientToScreen({X, Y}); }
  static void MoveTo(TControl* C, Integer X, Integer Y, WPARAM Keys = 0) {
    SendMouseInput(WM_MOUSEMOVE, ScreenOf(C, X, Y), Keys);
  }
  static void Press(TControl* C, Integer X, Integer Y) {
    SendMouseInput(WM_LBUTTONDOWN, ScreenOf(C, X, Y), MK_LBUTTON);
  }
  static void Release(TControl* C, Integer X, Integer Y) { SendMouseInput(WM_LBUTTONUP, ScreenOf(C, X, Y)); }
  static void ClickAt(TControl* C, Integer X, Integer Y) {
    MoveTo(C, X, Y);
    Press(C, X, Y);
    Release(C, X, Y);
  }

  std::vector<TCustomForm*> FForms;
};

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

inline COLORREF PixelOf(const std::shared_ptr<TDibImage>& Image, Integer X, Integer Y) {
  if (!Image || X < 0 || Y < 0 || X >= Image->Width || Y >= Image->Height) return CLR_INVALID;
  return Image->GetColor(X, Y);
}
