// Replaying a metafile of many plain polygon fills: the player gathers them
// and paints them on worker threads, row band by row band. The pixels must
// be those of the calls drawn one after another, whatever the number of
// workers.
#include "platform/classes/Workers.h"
#include "platform/graphics/Metafile.h"

#include "GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

// Random polygons (self-crossing ones among them, many beyond the edges)
// filled with solid brushes and no outline, with stretches of other calls
// between them: raster operations, a clip region, a rotated world
// transform, an outline pen, a hatched brush, the DC brush and both fill
// modes. About 2.3 million points (more than one batch), each pixel
// covered a few times, so that every stretch leaves pixels of its own.
void FillScene(HDC Dc, Integer Side) {
  std::mt19937 Random(4711);
  const auto U = [&](int A, int B) { return std::uniform_int_distribution<int>(A, B)(Random); };
  HBRUSH Brushes[6];
  for (int I = 0; I < 6; ++I) Brushes[I] = CreateSolidBrush(RGB(40 * I, 255 - 30 * I, (I * 70) % 256));
  HBRUSH Hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128));
  HPEN Pen = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
  HRGN Ellipse = CreateEllipticRgn(20, 30, Side * 5 / 6, Side * 9 / 10);
  SelectObject(Dc, GetStockObject(NULL_PEN));
  SelectObject(Dc, Brushes[0]);
  SetGraphicsMode(Dc, GM_ADVANCED);
  std::vector<TPoint> P;
  constexpr Integer Polygons = 330000;
  for (Integer I = 0; I < Polygons; ++I) {
    switch (I % 50000) {
      case 5000: SetROP2(Dc, R2_XORPEN); break;
      case 6000: SetROP2(Dc, R2_COPYPEN); break;
      case 10000: ExtSelectClipRgn(Dc, Ellipse, RGN_COPY); break;
      case 16000: SelectClipRgn(Dc, nullptr); break;
      case 20000: {
        const XFORM X{0.8f, 0.3f, -0.25f, 0.9f, 40.5f, -12.25f};
        SetWorldTransform(Dc, X);
        break;
      }
      case 27000: ModifyWorldTransform(Dc, nullptr, MWT_IDENTITY); break;
      case 30000: SelectObject(Dc, Pen); break;
      case 31000: SelectObject(Dc, GetStockObject(NULL_PEN)); break;
      case 35000:
        SelectObject(Dc, GetStockObject(DC_BRUSH));
        SetDCBrushColor(Dc, RGB(250, 120, 10));
        break;
      case 36000: SetDCBrushColor(Dc, RGB(10, 120, 250)); break;
      case 37000: SelectObject(Dc, Hatch); break;
      case 37200: SelectObject(Dc, Brushes[1]); break;
      default: break;
    }
    if (U(0, 9) == 0 && !(I % 50000 >= 35000 && I % 50000 < 37200)) SelectObject(Dc, Brushes[U(0, 5)]);
    if (U(0, 49) == 0) SetPolyFillMode(Dc, U(0, 1) ? WINDING : ALTERNATE);
    const Integer Cx = U(-20, Side + 20), Cy = U(-20, Side + 20), Reach = U(0, 19) == 0 ? 30 : 3;
    P.clear();
    const Integer N = U(3, 7);
    for (Integer K = 0; K < N; ++K) P.push_back({Cx + U(-Reach, Reach), Cy + U(-Reach, Reach)});
    if (U(0, 3) == 0) {
      const Integer Second = U(3, 5);
      for (Integer K = 0; K < Second; ++K) P.push_back({Cx + U(-Reach, Reach), Cy + U(-Reach, Reach)});
      const Integer Counts[] = {N, Second};
      PolyPolygon(Dc, P.data(), Counts, 2);
    } else {
      Polygon(Dc, P.data(), N);
    }
  }
  SelectObject(Dc, GetStockObject(BLACK_PEN));
  SelectObject(Dc, GetStockObject(WHITE_BRUSH));
  SelectClipRgn(Dc, nullptr);
  ModifyWorldTransform(Dc, nullptr, MWT_IDENTITY);
  for (HBRUSH B : Brushes) DeleteObject(B);
  for (HGDIOBJ O : {static_cast<HGDIOBJ>(Hatch), static_cast<HGDIOBJ>(Pen), static_cast<HGDIOBJ>(Ellipse)})
    DeleteObject(O);
}

Integer Differences(const TTestSurface& A, const TTestSurface& B) {
  Integer N = 0;
  for (Integer Y = 0; Y < A.Height; ++Y)
    for (Integer X = 0; X < A.Width; ++X) N += A.At(X, Y) != B.At(X, Y);
  return N;
}

struct TWorkerSetting {
  explicit TWorkerSetting(unsigned N) { SetMachineWorkers(N); }
  ~TWorkerSetting() { SetMachineWorkers(0); }
};

}  // namespace

TEST(MetafileFillReplay, ManyFillsReplayAsDrawnOnOneWorkerAndOnFour) {
  const Integer Side = 1000;
  TTestSurface Direct(Side, Side);
  FillScene(Direct.Dc, Side);
  const TRect Frame{0, 0, HundredthsMmAt96(Side), HundredthsMmAt96(Side)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  ASSERT_NE(Rec, nullptr);
  FillScene(Rec, Side);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_NE(Mf, nullptr);

  for (unsigned Workers : {1u, 4u}) {
    TWorkerSetting Setting(Workers);
    TTestSurface Played(Side, Side);
    ASSERT_TRUE(PlayEnhMetaFile(Played.Dc, Mf, {0, 0, Side, Side}));
    EXPECT_EQ(Differences(Direct, Played), 0) << Workers << " workers";
  }
  // Scaled up and down, and shifted: the same on one worker and on four.
  for (const TRect& To : {TRect{0, 0, Side + 207, Side + 95}, TRect{-13, 9, Side / 3 - 13, Side / 2 + 9}}) {
    TTestSurface One(To.Right + 20, To.Bottom + 20), Four(To.Right + 20, To.Bottom + 20);
    {
      TWorkerSetting Setting(1);
      PlayEnhMetaFile(One.Dc, Mf, To);
    }
    {
      TWorkerSetting Setting(4);
      PlayEnhMetaFile(Four.Dc, Mf, To);
    }
    EXPECT_EQ(Differences(One, Four), 0) << To.Right << " x " << To.Bottom;
    EXPECT_NE(One.InkBox(), (TRect{0, 0, 0, 0}));
  }
  // The scene is no blank.
  EXPECT_EQ(Direct.InkBox(), (TRect{0, 0, Side, Side}));
  DeleteEnhMetaFile(Mf);
}

// A play that may be stopped asks between bands of rows of one large fill
// and every so many bytes of records; stopped at its first ask, it answers
// false and leaves the rest unpainted (the last row here), and the share it
// gives never goes back. Not stopped, it paints all of it.
TEST(MetafileFillReplay, APlayAskedToStopStopsInsideAFillAndBetweenRecords) {
  const Integer Side = 400;
  const struct {
    const char* Name;
    std::function<void(HDC)> Scene;
  } Cases[] = {
      {"one round fill of 30,000 vertices",
       [](HDC Dc) {
         SelectObject(Dc, GetStockObject(NULL_PEN));
         SelectObject(Dc, GetStockObject(BLACK_BRUSH));
         std::vector<TPoint> P;
         for (Integer I = 0; I < 30000; ++I) {
           const double A = 2 * M_PI * I / 30000;
           P.push_back({static_cast<Integer>(std::lround(200 + 300 * std::cos(A))),
                        static_cast<Integer>(std::lround(200 + 300 * std::sin(A)))});
         }
         Polygon(Dc, P.data(), static_cast<Integer>(P.size()));
       }},
      {"30,000 lines from top to bottom",
       [](HDC Dc) {
         SelectObject(Dc, GetStockObject(BLACK_PEN));
         for (Integer I = 0; I < 30000; ++I) {
           const TPoint P[] = {{I % Side, I * Side / 30000}, {I % Side + 1, I * Side / 30000}};
           Polyline(Dc, P, 2);
         }
       }},
  };
  // On one worker the bands are painted in order, each after its ask: what
  // a stop leaves unpainted does not depend on how fast threads run.
  TWorkerSetting Setting(1);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TRect Frame{0, 0, HundredthsMmAt96(Side), HundredthsMmAt96(Side)};
    HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
    ASSERT_NE(Rec, nullptr);
    C.Scene(Rec);
    HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
    ASSERT_NE(Mf, nullptr);
    auto LastRowInked = [](const TTestSurface& S) {
      for (Integer X = 0; X < S.Width; ++X)
        if (S.At(X, S.Height - 1) != White) return true;
      return false;
    };
    TTestSurface Whole(Side, Side);
    std::vector<Integer> Shares;
    EXPECT_TRUE(PlayEnhMetaFile(Whole.Dc, Mf, {0, 0, Side, Side}, [&](Integer Percent) {
      Shares.push_back(Percent);
      return false;
    }));
    EXPECT_GE(Shares.size(), 2u);
    EXPECT_TRUE(std::is_sorted(Shares.begin(), Shares.end()));
    EXPECT_TRUE(LastRowInked(Whole));
    TTestSurface Stopped(Side, Side);
    Integer Asked = 0;
    EXPECT_FALSE(PlayEnhMetaFile(Stopped.Dc, Mf, {0, 0, Side, Side}, [&](Integer) { return ++Asked == 1; }));
    EXPECT_EQ(Asked, 1);
    EXPECT_FALSE(LastRowInked(Stopped));
    EXPECT_NE(Stopped.InkBox(), (TRect{0, 0, 0, 0}));
    DeleteEnhMetaFile(Mf);
  }
}
