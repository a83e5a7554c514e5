#pragma once
// Shared by the tests of the chart's own pages: a chart with one line
// series and a visible legend, and the user's ways into the controls.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/common/PlotPenBrush.h"
#include "chart/engine/panel/Chart.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <memory>
#include <vector>

class ChartPagesTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
    Chart = std::make_unique<TChart>(nullptr);
    Chart->SetBounds(0, 0, 400, 300);
    Chart->SetColor(clWhite);
    Chart->SetBevelOuter(bvNone);
    Chart->SetView3D(false);
    Line = new TLineSeries(Chart.get());
    Line->SetParentChart(Chart.get());
    Line->SetSeriesColor(clRed);
    for (Integer I = 0; I < 5; ++I) Line->AppendXY(I, I * I);
  }
  void TearDown() override {
    Pages.clear();
    ControlsTest::TearDown();
    Chart.reset();
  }
  // Page placed on a shown host form, as the chart editor embeds it; freed
  // after the test.
  template <class T>
  T* Shown(T* Page, Integer Width = 400, Integer Height = 300) {
    Pages.emplace_back(Page);
    Host = NewForm(100, 100, Width, Height);
    Page->SetParent(Host);
    Page->SetBorderStyle(bsNone);
    Host->Show();
    Page->Show();
    return Page;
  }
  // The user picks item Index of a combo.
  static void Choose(TComboBox* Combo, Integer Index) {
    Combo->SetItemIndex(Index);
    if (Combo->OnChange()) Combo->OnChange()(Combo);
  }
  static void Choose(TRadioGroup* Group, Integer Index) {
    Group->SetItemIndex(Index);
    if (Group->OnClick()) Group->OnClick()(Group);
  }
  static void Choose(TPageControl* Pages, TTabSheet* Sheet) {
    Pages->SetActivePage(Sheet);
    if (Pages->OnChange()) Pages->OnChange()(Pages);
  }
  // The chart drawn once, so that its parts have their places.
  std::unique_ptr<TBitmap> Draw() {
    return std::unique_ptr<TBitmap>(Chart->RenderBitmap(clWhite, {0, 0, Chart->Width(), Chart->Height()}, pf24bit));
  }
  std::unique_ptr<TChart> Chart;
  TLineSeries* Line = nullptr;
  TForm* Host = nullptr;
  std::vector<std::unique_ptr<TForm>> Pages;
};
