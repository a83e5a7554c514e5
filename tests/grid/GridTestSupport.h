#pragma once
// Shared by the grid tests: the controls fixture with the grid classes
// registered, a shown grid on a form, and pixel helpers.
#include "grid/control/ExtGrid.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Streams.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// Reads a component stored as form text into Target.
inline void ReadComponentText(const std::string& FormText, TComponent* Target) {
  TStringStream Text(FormText);
  TMemoryStream Binary;
  ObjectTextToBinary(&Text, &Binary);
  Binary.SetPosition(0);
  ReadComponent(&Binary, Target);
}

class GridTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    static bool Registered = false;
    if (!Registered) {
      RegisterStdControlsClasses();
      RegisterGridClasses();
      Registered = true;
    }
  }
  // A shown grid without border or scroll bars at (0, 0) of a form, with
  // 64 x 21 cells: Cols x Rows, one fixed row and column.
  TExtStringGrid* NewGrid(Integer Cols, Integer Rows, Integer W = 330, Integer H = 200) {
    Form = NewForm(100, 100, W + 40, H + 60);
    Form->SetColor(clWhite);
    auto* G = new TExtStringGrid(Form);
    G->SetParent(Form);
    G->SetBorderStyle(bsNone);
    G->SetScrollBars(ssNone);
    G->SetBounds(0, 0, W, H);
    G->SetColCount(Cols);
    G->SetRowCount(Rows);
    Form->Show();
    Application->ProcessMessages();
    return G;
  }
  // With GRID_IMPORT_SHOW_SECONDS set, keeps the form on the screen that long
  // (for a look at it under a virtual display).
  static void KeepShownWhenAsked() {
    const char* Show = std::getenv("GRID_IMPORT_SHOW_SECONDS");
    if (!Show) return;
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(Show));
    while (std::chrono::steady_clock::now() < Until) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  static std::shared_ptr<TDibImage> Shot(TControl* C) {
    C->Repaint();
    return CaptureControlImage(C);
  }
  // With SURVEY_HOLD_MS set (a run under a real display), keeps the shown
  // forms on the screen that long, so that a person or a screenshot can look.
  static void HoldForLooking() {
    const char* Ms = std::getenv("SURVEY_HOLD_MS");
    if (!Ms) return;
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(Ms));
    while (std::chrono::steady_clock::now() < End) {
      Application->ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  TForm* Form = nullptr;
};
