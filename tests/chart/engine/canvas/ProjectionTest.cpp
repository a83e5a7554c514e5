/*
 * Checks how chart points in three dimensions become canvas pixels and back, and how the view
 * options behind this round, copy and report changes. A projection test fills the rig's options,
 * begins a frame with them, centres the projection on a depth and a rectangle, and only then
 * projects. When a test changes the view midway, it begins and centres the frame again. Flat
 * sections and 2-D frames must pass x and y through unchanged.
 */
#include "tests/chart/engine/ChartEngineTestSupport.h"

namespace {
// One view, one point and the pixel expected for it. The table fills the fields by position, so
// swapping two of the Integer fields would still compile and silently test other views.
struct TProjCase {
  const char* Name;
  bool Orthogonal;
  Integer Elevation, Rotation, Tilt, Perspective, Zoom, OrthoAngle;
  TRect Rect;
  Integer Depth;
  TPoint3D In;
  TPoint Out;
};

TPoint ProjectWith(const TProjCase& C) {
  TCanvasRig Rig;
  Rig.Options.SetOrthogonal(C.Orthogonal);
  Rig.Options.SetElevation(C.Elevation);
  Rig.Options.SetRotation(C.Rotation);
  Rig.Options.SetTilt(C.Tilt);
  Rig.Options.SetPerspective(C.Perspective);
  Rig.Options.SetZoom(C.Zoom);
  Rig.Options.SetOrthoAngle(C.OrthoAngle);
  Rig.Canvas.BeginFrame(Rig.Bmp.Canvas(), &Rig.Options, C.Rect, true, clWhite);
  Rig.Canvas.CenterProjection(C.Depth, C.Rect);
  return Rig.Canvas.ProjectToPoint(C.In.X, C.In.Y, C.In.Z);
}
}  // namespace

// Expected points worked out by hand from the view geometry.
TEST(Projection, ForwardProjectionOfKnownViews) {
  const TRect R200{0, 0, 200, 100};
  // Offsets are taken from the centre of Rect, (100, 50) for R200. Zoom 50 turns (60, 40) into 100
  // - 20 = 80 and 50 - 5 = 45. With depth 40 the z of 30 counts from 20, so it moves y by 10
  // instead of 30. Both perspective rows halve the distance to the centre: x 60 becomes 50 + 10 /
  // 2 = 55.
  const TProjCase Cases[] = {
      {"default oblique: depth goes right and up", true, 345, 345, 0, 15, 100, 45, R200, 0, {50, 40, 10}, {60, 30}},
      {"front plane stays put", true, 345, 345, 0, 15, 100, 45, R200, 0, {50, 40, 0}, {50, 40}},
      {"ortho angle 135: depth goes left and up", true, 345, 345, 0, 15, 100, 135, R200, 0, {50, 40, 10}, {40, 30}},
      {"ortho zoom 50 halves around the centre", true, 0, 0, 0, 0, 50, 45, R200, 0, {60, 40, 0}, {80, 45}},
      {"no rotation: depth ignored, zoom 50", false, 0, 0, 0, 0, 50, 45, R200, 0, {60, 40, 25}, {80, 45}},
      {"half to even: +2.5 -> 2", false, 0, 0, 0, 0, 50, 45, R200, 0, {105, 50, 0}, {102, 50}},
      {"half to even: +3.5 -> 4", false, 0, 0, 0, 0, 50, 45, R200, 0, {107, 50, 0}, {104, 50}},
      {"half to even: -2.5 -> -2", false, 0, 0, 0, 0, 50, 45, R200, 0, {95, 50, 0}, {98, 50}},
      {"rotation 90: depth becomes -x", false, 0, 90, 0, 0, 100, 45, R200, 0, {150, 50, 20}, {80, 50}},
      {"elevation 90: depth becomes +y", false, 90, 0, 0, 0, 100, 45, R200, 0, {120, 10, 30}, {120, 80}},
      {"depth centre is half the depth", false, 90, 0, 0, 0, 100, 45, R200, 40, {120, 10, 30}, {120, 60}},
      {"tilt 90 turns the picture", false, 0, 0, 90, 0, 100, 45, R200, 0, {110, 50, 0}, {100, 60}},
      {"perspective shrinks with depth", false, 0, 0, 0, 150, 100, 45, {0, 0, 100, 100}, 0, {60, 50, 100}, {55, 50}},
      {"perspective on an empty width divides by 1", false, 0, 0, 0, 15, 100, 45, {0, 0, 0, 100}, 0, {10, 0, 10}, {5, 25}},
  };
  for (const auto& C : Cases) {
    const TPoint P = ProjectWith(C);
    EXPECT_EQ(P.X, C.Out.X) << C.Name;
    EXPECT_EQ(P.Y, C.Out.Y) << C.Name;
  }
}

TEST(Projection, TwoDFrameLeavesPointsAlone) {
  TCanvasRig Rig;
  Rig.Options.SetOrthogonal(false);
  Rig.Options.SetZoom(37);
  // The false makes this a 2-D frame, which overrides the options. If the zoom still applied, x 13
  // would land near 100 - 87 * 0.37 = 68.
  Rig.Canvas.BeginFrame(Rig.Bmp.Canvas(), &Rig.Options, {0, 0, 200, 200}, false, clWhite);
  Rig.Canvas.CenterProjection(50, {0, 0, 200, 200});
  const TPoint P = Rig.Canvas.ProjectToPoint(13, 170, 40);
  EXPECT_EQ(P, (TPoint{13, 170}));
}

// The inverse is exact for the oblique view and the unrotated one; for
// rotated views it is the library's approximation (tools only follow the mouse).
TEST(Projection, InverseProjectionFindsThePointAgain) {
  struct TInvCase {
    bool Orthogonal;
    Integer Elevation, Rotation;
  } Cases[] = {{true, 345, 345}, {true, 0, 0}, {false, 0, 0}};
  for (const auto& C : Cases) {
    TCanvasRig Rig;
    Rig.Options.SetOrthogonal(C.Orthogonal);
    Rig.Options.SetElevation(C.Elevation);
    Rig.Options.SetRotation(C.Rotation);
    Rig.Options.SetPerspective(0);
    Rig.Canvas.BeginFrame(Rig.Bmp.Canvas(), &Rig.Options, {0, 0, 200, 200}, true, clWhite);
    Rig.Canvas.CenterProjection(40, {0, 0, 200, 200});
    for (TPoint3D In : {TPoint3D{50, 60, 10}, TPoint3D{150, 30, 30}, TPoint3D{100, 100, 0}}) {
      const TPoint S = Rig.Canvas.ProjectToPoint(In.X, In.Y, In.Z);
      Integer X = S.X, Y = S.Y;
      // ProjectInPlace is the inverse and overwrites X and Y. It needs the depth because many
      // chart points share one pixel. The forward step rounded to whole pixels, hence the
      // tolerance of 1.
      Rig.Canvas.ProjectInPlace(X, Y, In.Z);
      EXPECT_NEAR(X, In.X, 1) << C.Orthogonal << " " << C.Elevation << " " << C.Rotation;
      EXPECT_NEAR(Y, In.Y, 1) << C.Orthogonal << " " << C.Elevation << " " << C.Rotation;
    }
  }
}

TEST(Projection, ZoomZeroCollapsesOntoTheCentreAndInverseDoesNothing) {
  TCanvasRig Rig;
  Rig.Options.SetZoom(0);
  Rig.Canvas.BeginFrame(Rig.Bmp.Canvas(), &Rig.Options, {0, 0, 200, 100}, true, clWhite);
  Rig.Canvas.CenterProjection(0, {0, 0, 200, 100});
  EXPECT_EQ(Rig.Canvas.ProjectToPoint(10, 90, 30), (TPoint{100, 50}));
  // With zoom 0 every point lands on the centre, so there is nothing to recover, and the inverse
  // must leave its arguments as they were.
  Integer X = 7, Y = 9;
  Rig.Canvas.ProjectInPlace(X, Y, 0);
  EXPECT_EQ(X, 7);
  EXPECT_EQ(Y, 9);
}

TEST(Projection, NestedFlatSectionsSuspendDepthOnce) {
  TCanvasRig Rig;
  Rig.Frame(true);
  const TPoint Deep = Rig.Canvas.ProjectToPoint(50, 50, 10);
  Rig.Options.SetOrthogonal(false);  // a 3-D frame that is not oblique projects every point
  Rig.Canvas.BeginFrame(Rig.Bmp.Canvas(), &Rig.Options, {0, 0, 200, 200}, true, clWhite);
  Rig.Canvas.CenterProjection(0, {0, 0, 200, 200});
  Rig.Options.SetRotation(30);
  Rig.Canvas.BeginFrame(Rig.Bmp.Canvas(), &Rig.Options, {0, 0, 200, 200}, true, clWhite);
  Rig.Canvas.CenterProjection(0, {0, 0, 200, 200});
  const TPoint Rotated = Rig.Canvas.ProjectToPoint(50, 50, 10);
  EXPECT_NE(Rotated, (TPoint{50, 50}));
  Rig.Canvas.BeginFlatSection();
  // Sections are counted: the first begin suspends the projection and only the matching last end
  // restores it, so each begin needs its own end.
  Rig.Canvas.BeginFlatSection();
  Rig.Canvas.EndFlatSection();
  EXPECT_EQ(Rig.Canvas.ProjectToPoint(50, 50, 10), (TPoint{50, 50})) << "still flat after one end";
  Rig.Canvas.EndFlatSection();
  EXPECT_EQ(Rig.Canvas.ProjectToPoint(50, 50, 10), Rotated);
  EXPECT_EQ(Deep, (TPoint{60, 40}));
}

TEST(View3DOptions, SettersNotifyOnlyOnChange) {
  TView3DOptions O;
  std::vector<Integer> ZoomSeen;
  Integer ZoomStoredWhenHooked = -1;
  O.SetOnChangedZoom([&](Integer New) {
    ZoomSeen.push_back(New);
    ZoomStoredWhenHooked = O.Zoom();
  });
  std::vector<bool> Scrolls;
  O.SetOnScrolled([&](bool Horizontal) { Scrolls.push_back(Horizontal); });
  // 100 is the default zoom, so this stores nothing new and the hook stays silent.
  O.SetZoom(100);
  EXPECT_TRUE(ZoomSeen.empty());
  O.SetZoom(150);
  ASSERT_EQ(ZoomSeen.size(), 1u);
  EXPECT_EQ(ZoomSeen[0], 150);
  EXPECT_EQ(ZoomStoredWhenHooked, 100) << "the hook runs before the value is stored";
  EXPECT_EQ(O.Zoom(), 150);
  O.SetHorizOffset(5);
  O.SetVertOffset(7);
  O.SetVertOffset(7);
  // True stands for a horizontal scroll. The repeated vertical offset of 7 adds no entry.
  EXPECT_EQ(Scrolls, (std::vector<bool>{true, false}));
}

TEST(View3DOptions, AnglesAndCopies) {
  TView3DOptions O;
  EXPECT_EQ(O.Elevation(), 345);
  O.SetElevationDegrees(344.5);
  EXPECT_EQ(O.Elevation(), 344) << "rounded half to even";
  O.SetRotationDegrees(10.5);
  EXPECT_EQ(O.Rotation(), 10);

  // For an orthogonal view the ratio is the size of the angle's tangent, 0.577 for both 30 and 150
  // degrees. At 90 degrees, where the tangent has no value, and for other views it is 1.
  const struct {
    bool Orthogonal;
    Integer Angle;
    Double Ratio;
  } Ratios[] = {{true, 45, 1.0}, {true, 135, 1.0}, {true, 30, 0.5773502692}, {true, 150, 0.5773502692},
                {true, 90, 1.0}, {false, 30, 1.0}};
  for (const auto& R : Ratios) {
    TView3DOptions V;
    V.SetOrthogonal(R.Orthogonal);
    V.SetOrthoAngle(R.Angle);
    EXPECT_NEAR(V.OrthoDepthRatio(), R.Ratio, 1e-9) << R.Angle;
  }

  TView3DOptions Copy;
  Integer Hooked = 0;
  Copy.SetOnChangedZoom([&](Integer) { ++Hooked; });
  Copy.TakeSettingsFrom(&O);
  // The copy carries the exact angle, not the rounded 344 that Elevation returns.
  EXPECT_DOUBLE_EQ(Copy.ElevationDegrees(), 344.5);
  EXPECT_EQ(Hooked, 0);
  TPlotShadow Foreign;
  Copy.TakeSettingsFrom(&Foreign);  // ignored, no error
  EXPECT_DOUBLE_EQ(Copy.RotationDegrees(), 10.5);
}
