// The axis hint: in 2-D it pops up as soon as the mouse rests on an axis.
#include "tests/chart/engine/ChartTestSeries.h"

#include "platform/controls/Forms.h"

#include <gtest/gtest.h>

namespace {

// Puts a chart with five points on a visible form, because the hint is shown through the
// application. The form owns the chart, and the chart the series, so deleting the form frees them
// all.
struct THintRig {
  THintRig() {
    StartChartEngineForTests();
    PlotEngineStartup();
    Form = CreateForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 420, 320);
    Chart = new TChart(Form);
    Chart->SetParent(Form);
    Chart->SetBounds(0, 0, 400, 300);
    Chart->SetBevelOuter(bvNone);
    auto* S = new TTestLineSeries(Chart);
    S->SetParentChart(Chart);
    for (Integer I = 0; I <= 4; ++I) S->AppendXY(I, I);
    Form->Show();
    Application->ProcessMessages();
  }
  ~THintRig() {
    // The hint is cancelled while its chart still exists. Messages left over from the deletion are
    // handled before the next rig is built.
    Application->CancelHint();
    delete Form;
    Application->ProcessMessages();
  }
  // A point on the left axis line, in the middle of its height.
  TPoint OnLeftAxis() {
    // Rendering lays out the axes, which the plot rectangle and the hit test rely on; the picture
    // itself is not needed.
    std::unique_ptr<TBitmap> Bmp(Chart->RenderBitmap(clWhite, {0, 0, 400, 300}, pf24bit));
    const Integer Y = (Chart->PlotRect.Top + Chart->PlotRect.Bottom) / 2;
    for (Integer X = 0; X < 400; ++X)
      if (Chart->LeftAxis()->IsPointOnAxis(X, Y)) return {X, Y};
    ADD_FAILURE() << "no point on the left axis";
    return {0, 0};
  }
  TForm* Form;
  TChart* Chart;
};

}  // namespace

TEST(ChartAxisHint, ShowsAtOnceIn2DButWaitsForThePauseIn3D) {
  for (bool Is3D : {false, true}) {
    THintRig Rig;
    Rig.Chart->SetView3D(Is3D);
    const TPoint P = Rig.OnLeftAxis();
    Rig.Chart->ProcessMouseMove(TShiftState{}, P.X, P.Y);
    // The hint text is set in both modes; only the moment it appears differs.
    EXPECT_EQ(Rig.Chart->Hint(), "[Shift+RightClick] axis settings");
    EXPECT_EQ(Application->HintShowing(), !Is3D) << (Is3D ? "3-D" : "2-D");
    if (!Is3D && Application->HintShowing()) {
      EXPECT_EQ(Application->HintWindow()->Caption(), "[Shift+RightClick] axis settings");
    }
  }
}
