// The finishing of a drawing's entities shared by worker threads: the model
// (counts, boxes, curve and dash points, wide outlines) and the painted
// picture are the same to the bit with one, four and eight workers, and the
// same as finishing every entity once more by itself.
#include "cad/io/DXF.h"
#include "cad/model/entities/DXFCurves.h"
#include "platform/classes/Workers.h"
#include "platform/graphics/Graphics.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Thousands of entities of every kind the workers finish (lines, light-weight
// polylines with bulges and widths, heavy polylines, circles, arcs, turned
// arcs, ellipses), mixed with those the reading thread keeps: dashed ones
// (their pattern's scale is set while they are cut), layerless ones (given
// layer "0"), texts and points.
std::string MixedDrawing() {
  TDxfGroups T;
  T.G(0, "TABLE").G(2, "LTYPE");
  T.G(0, "LTYPE").G(2, "DASHED").G(70, "0").G(73, "2").G(40, "1.5").G(49, "1.0").G(49, "-0.5");
  T.G(0, "ENDTAB");
  T.G(0, "TABLE").G(2, "LAYER");
  T.G(0, "LAYER").G(2, "PLAN").G(70, "0").G(62, "1").G(6, "CONTINUOUS");
  T.G(0, "LAYER").G(2, "CUT").G(70, "0").G(62, "5").G(6, "DASHED");
  T.G(0, "ENDTAB");
  return FramedDrawing(
      [](TDxfGroups& W) {
        unsigned Seed = 7;
        auto Next = [&Seed](double Range) {
          Seed = Seed * 1103515245u + 12345u;
          return static_cast<double>((Seed >> 8) % 100000) / 100000.0 * Range;
        };
        auto N = [](double V) { return TDxfGroups::Num(V); };
        for (int I = 0; I < 6000; ++I) {
          const double X = 5 + Next(90), Y = 5 + Next(90);
          const std::string Layer = I % 17 == 0 ? "CUT" : "PLAN";
          switch (I % 9) {
            case 0:
              W.Line("", Layer, X, Y, X + Next(10) - 5, Y + Next(10) - 5);
              break;
            case 1:
              // Layerless: layer "0" is given on the reading thread.
              W.G(0, "LINE").G(10, N(X)).G(20, N(Y)).G(11, N(X + 3)).G(21, N(Y - 2));
              break;
            case 2: {
              W.G(0, "LWPOLYLINE").G(8, Layer).G(90, "4").G(70, I % 2 ? "1" : "0");
              if (I % 5 == 0) W.G(43, "0.8");
              for (int K = 0; K < 4; ++K) {
                W.G(10, N(X + K * 1.5)).G(20, N(Y + (K % 2) * 2));
                if (I % 3 == 0) W.G(42, N(0.25 * (K + 1) - 0.5));
                if (I % 7 == 0) W.G(40, "0.2").G(41, "0.6");
              }
              break;
            }
            case 3:
              W.G(0, "CIRCLE").G(8, Layer).G(10, N(X)).G(20, N(Y)).G(40, N(0.5 + Next(4)));
              break;
            case 4:
              W.G(0, "ARC").G(8, Layer).G(10, N(X)).G(20, N(Y)).G(40, N(0.5 + Next(6)));
              W.G(50, N(Next(360))).G(51, N(Next(360)));
              // Every fourth one seen from below.
              if (I % 4 == 0) W.G(210, "0").G(220, "0").G(230, "-1");
              break;
            case 5:
              W.G(0, "ELLIPSE").G(8, Layer).G(10, N(X)).G(20, N(Y)).G(11, N(2 + Next(3))).G(21, N(Next(2)));
              W.G(40, N(0.3 + Next(0.6))).G(41, "0").G(42, N(1 + Next(5)));
              break;
            case 6:
              W.G(0, "POLYLINE").G(8, Layer).G(66, "1").G(70, "0");
              for (int K = 0; K < 3; ++K)
                W.G(0, "VERTEX").G(8, Layer).G(10, N(X + K)).G(20, N(Y + K * K * 0.5)).G(42, K == 1 ? "0.4" : "0");
              W.G(0, "SEQEND");
              break;
            case 7:
              W.G(0, "TEXT").G(8, Layer).G(10, N(X)).G(20, N(Y)).G(40, "1.5").G(1, "ST " + std::to_string(I));
              break;
            default:
              W.G(0, "LINE").G(8, Layer).G(48, N(0.5 + Next(2))).G(10, N(X)).G(20, N(Y)).G(11, N(X - 4)).G(21, N(Y + 1));
              break;
          }
        }
      },
      T.Text(), {}, "AC1015");
}

// What a load made, kept for comparing: per entity its class, box, points.
struct TSnapshot {
  Integer Loaded = 0;
  std::vector<std::string> Classes;
  std::vector<TCADBox3D> Boxes;
  std::vector<std::vector<TCADPoint3D>> Points;
  std::vector<TColor> Pixels;
};

void Record(TcdDXFEntity& E, TSnapshot& S) {
  S.Classes.emplace_back(E.ClassName());
  TCADBox3D Box;
  E.GetEntityBox(Box);
  S.Boxes.push_back(Box);
  std::vector<TCADPoint3D> Points;
  if (auto* P = dynamic_cast<TcdDXFPolyline*>(&E)) {
    const auto& Curve = P->CurvePoints();
    Points.insert(Points.end(), Curve.begin(), Curve.end());
    const auto& Pattern = P->PatternPoints();
    Points.insert(Points.end(), Pattern.begin(), Pattern.end());
    const auto& Outline = P->OutlinePoints();
    Points.insert(Points.end(), Outline.begin(), Outline.end());
  } else if (auto* L = dynamic_cast<TcdDXFLine*>(&E)) {
    const auto& Drawn = L->DrawnPoints();
    Points.insert(Points.end(), Drawn.begin(), Drawn.end());
  }
  S.Points.push_back(std::move(Points));
}

TSnapshot LoadWith(unsigned Workers, const std::string& Text) {
  SetMachineWorkers(Workers);
  auto Picture = PictureOfDxfText(Text);
  SetMachineWorkers(0);
  TSnapshot S;
  TcdDXFConverter* C = Picture->Converter();
  S.Loaded = C->LoadedEntityCount();
  for (const auto& E : Model(*C)->Children()) Record(*E, S);
  TBitmap B(400, 400);
  Picture->PaintInRect(B.Canvas(), TRect{0, 0, 400, 400});
  for (int Y = 0; Y < 400; ++Y)
    for (int X = 0; X < 400; ++X) S.Pixels.push_back(B.Canvas()->Pixels(X, Y));
  return S;
}

bool SameBits(const TCADBox3D& A, const TCADBox3D& B) { return std::memcmp(&A, &B, sizeof A) == 0; }

bool SameBits(const std::vector<TCADPoint3D>& A, const std::vector<TCADPoint3D>& B) {
  return A.size() == B.size() && (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof A[0]) == 0);
}

TEST(DxfFinishingWorkers, ModelAndPictureAreTheSameWithAnyNumberOfWorkers) {
  const std::string Text = MixedDrawing();
  const TSnapshot One = LoadWith(1, Text);
  ASSERT_EQ(One.Classes.size(), 6002u);  // with the two framing points
  EXPECT_GE(One.Loaded, 6002);
  size_t Ink = 0;
  for (const TColor P : One.Pixels) Ink += P != clWhite;
  EXPECT_GT(Ink, 5000u);
  for (const unsigned Workers : {4u, 8u}) {
    SCOPED_TRACE(Workers);
    const TSnapshot Many = LoadWith(Workers, Text);
    EXPECT_EQ(Many.Loaded, One.Loaded);
    ASSERT_EQ(Many.Classes, One.Classes);
    size_t BoxesDiffering = 0, PointsDiffering = 0;
    for (size_t I = 0; I < One.Classes.size(); ++I) {
      BoxesDiffering += !SameBits(Many.Boxes[I], One.Boxes[I]);
      PointsDiffering += !SameBits(Many.Points[I], One.Points[I]);
    }
    EXPECT_EQ(BoxesDiffering, 0u);
    EXPECT_EQ(PointsDiffering, 0u);
    EXPECT_TRUE(Many.Pixels == One.Pixels);
  }
}

TEST(DxfFinishingWorkers, EveryEntityIsFinishedOnceTheLoadEnds) {
  // Finishing again gives the same results: an entity the load left
  // unfinished (no box, no curve, no layer) shows here.
  SetMachineWorkers(4);
  auto Picture = PictureOfDxfText(MixedDrawing());
  SetMachineWorkers(0);
  TcdDXFConverter* C = Picture->Converter();
  size_t Differing = 0, Layerless = 0, EmptyBoxes = 0;
  for (const auto& E : Model(*C)->Children()) {
    TSnapshot Before, After;
    Record(*E, Before);
    Layerless += E->GetEntityLayer() == nullptr;
    EmptyBoxes += Before.Boxes[0].x1 > Before.Boxes[0].x2;
    E->FinishLoading(C);
    Record(*E, After);
    Differing += !SameBits(Before.Boxes[0], After.Boxes[0]) || !SameBits(Before.Points[0], After.Points[0]);
  }
  EXPECT_EQ(Differing, 0u);
  EXPECT_EQ(Layerless, 0u);
  EXPECT_EQ(EmptyBoxes, 0u);
}

}  // namespace
