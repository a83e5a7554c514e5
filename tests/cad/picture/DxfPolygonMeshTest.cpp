// Polygon meshes by their vertices' flags: a mesh whose vertices all carry
// the frame control flag (one writer's every mesh) drawn and boxed as its
// twin of surface vertices; frame control points beside surface vertices
// (a smoothed mesh's frame) kept out of the drawing and its box.
#include "cad/model/entities/DXFCurves.h"
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Graphics.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TcdDXFPolyline* OnlyPolyline(TcdDXFImage& Image) {
  TcdDXFPolyline* Found = nullptr;
  for (const auto& Child : Image.Converter()->ModelLayout()->Block()->Children())
    if (auto* P = dynamic_cast<TcdDXFPolyline*>(Child.get())) {
      EXPECT_EQ(Found, nullptr) << "one polyline only";
      Found = P;
    }
  return Found;
}

std::unique_ptr<TBitmap> PaintedMesh(TcdDXFImage& Image) {
  auto B = std::make_unique<TBitmap>(101, 101);
  Image.PaintInRect(B->Canvas(), TRect{0, 0, 101, 101});
  return B;
}

// The finding's 2 x 2 mesh (1000, 1000)-(1010, 1010) whose four vertices
// carry flag 16, beside the same mesh written with 64: nothing was drawn and
// the drawing was boxed (0, 0)-(1, 1). Now both are the same mesh, painted
// pixel for pixel alike.
TEST(DxfPolygonMesh, VerticesAllFlaggedAsFramePointsAreTheMeshTheyCount) {
  RegisterDXFImageClass();
  TcdDXFImage Flagged, Right;
  Flagged.LoadPictureFile(SURVEY_TEST_DATA "/cad/dxf/mesh_vertices_flag16.dxf");
  Right.LoadPictureFile(SURVEY_TEST_DATA "/cad/dxf/mesh_vertices_flag16_right.dxf");
  for (TcdDXFImage* Image : {&Flagged, &Right}) {
    TcdDXFPolyline* P = OnlyPolyline(*Image);
    ASSERT_NE(P, nullptr);
    EXPECT_TRUE(P->IsPolygonMesh());
    EXPECT_EQ(P->CurvePoints().size(), 4u);
    const TCADBox3D& Box = Image->DrawingBox;
    EXPECT_NEAR(Box.x1, 1000, 1e-9);
    EXPECT_NEAR(Box.x2, 1010, 1e-9);
    EXPECT_NEAR(Box.y1, 1010, 1e-9);
    EXPECT_NEAR(Box.y2, 1000, 1e-9);
  }
  auto A = PaintedMesh(Flagged);
  auto B = PaintedMesh(Right);
  // The square's four sides along the target's edges.
  EXPECT_GT(InkedPixels(*A), 300);
  long Differ = 0;
  for (Integer Y = 0; Y < A->Height(); ++Y)
    for (Integer X = 0; X < A->Width(); ++X) Differ += A->Canvas()->Pixels(X, Y) != B->Canvas()->Pixels(X, Y);
  EXPECT_EQ(Differ, 0);
}

// A mesh with surface vertices (64) of its own keeps its frame control
// points (16) out, far off as they lie: a smoothed mesh (M 2 x N 2 frame,
// a 3 x 3 cubic surface), and a 2 x 2 mesh whose counts cover a frame point
// beside three surface vertices (drawn as the chain of those three).
TEST(DxfPolygonMesh, FramePointsBesideSurfaceVerticesStayOut) {
  struct TVertex {
    double X, Y;
    const char* Flags;
  };
  const struct TCase {
    const char* Name;
    std::vector<const char*> Groups;  // code, value pairs of the POLYLINE
    std::vector<TVertex> Vertices;
    bool Mesh;
    size_t Points;
    double Left, Right, Bottom, Top;
  } Cases[] = {
      {"smoothed",
       {"70", "20", "71", "2", "72", "2", "73", "3", "74", "3", "75", "6"},
       {{5, 5, "16"},    {95, 5, "16"},    {5, 95, "16"},    {95, 95, "16"},   {40, 40, "64"},
        {50, 40, "64"}, {60, 40, "64"},  {40, 50, "64"},  {50, 50, "64"},  {60, 50, "64"},
        {40, 60, "64"}, {50, 60, "64"},  {60, 60, "64"}},
       true,
       9,
       40,
       60,
       40,
       60},
      {"counted over both",
       {"70", "16", "71", "2", "72", "2"},
       {{20, 20, "64"}, {80, 20, "64"}, {80, 50, "64"}, {10, 90, "16"}},
       false,
       3,
       20,
       80,
       20,
       50},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Image = PictureOfDxfText(FramedDrawing(
        [&Case](TDxfGroups& W) {
          W.G(0, "POLYLINE").G(8, "0").G(66, "1");
          for (size_t K = 0; K + 1 < Case.Groups.size(); K += 2) W.G(std::stoi(Case.Groups[K]), Case.Groups[K + 1]);
          for (const TVertex& V : Case.Vertices)
            W.G(0, "VERTEX").G(8, "0").G(10, TDxfGroups::Num(V.X)).G(20, TDxfGroups::Num(V.Y)).G(70, V.Flags);
          W.G(0, "SEQEND");
        },
        {}, {}, "AC1015"));
    TcdDXFPolyline* P = OnlyPolyline(*Image);
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->IsPolygonMesh(), Case.Mesh);
    EXPECT_EQ(P->CurvePoints().size(), Case.Points);
    TCADBox3D Box;
    P->GetEntityBox(Box);
    EXPECT_NEAR(Box.x1, Case.Left, 1e-9);
    EXPECT_NEAR(Box.x2, Case.Right, 1e-9);
    EXPECT_NEAR(Box.y1, Case.Top, 1e-9);
    EXPECT_NEAR(Box.y2, Case.Bottom, 1e-9);
    // One unit a pixel, device y 100 - y: no line reaches a frame point
    // (each far from every drawn line); the surface's lowest line is drawn.
    auto B = PaintedMesh(*Image);
    auto At = [&B](double X, double Y) {
      return B->Canvas()->Pixels(static_cast<Integer>(X), 100 - static_cast<Integer>(Y));
    };
    for (const TVertex& F : Case.Vertices)
      EXPECT_TRUE(std::string(F.Flags) != "16" || At(F.X, F.Y) == clWhite) << F.X << " " << F.Y;
    EXPECT_NE(At((Case.Left + Case.Right) / 2, Case.Bottom), clWhite);
  }
}

}  // namespace
