// Dashed polyface and polygon meshes: each visible edge shows the dashes of
// its pattern, cut from its own ends as a line's are, where the pattern
// shows at the size drawn, painted directly and on the map's path (recorded
// whole with the pattern and cut where played); where the pattern repeats
// within two pixels the edge is the whole line. (The meshes were drawn as
// lines on any pattern, and the reader cut the chain of their vertices into
// dashes no painter drew.)
#include "cad/picture/DXFImage.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Layer COARSE: dash 6, gap 4 (ten pixels at a pixel a unit); layer FINE:
// dash 0.6, gap 0.4 (a pixel).
std::string MeshTables() {
  TDxfGroups W;
  W.G(0, "TABLE").G(2, "LTYPE");
  W.G(0, "LTYPE").G(2, "TENS").G(70, "0").G(72, "65").G(73, "2").G(40, "10").G(49, "6").G(49, "-4");
  W.G(0, "LTYPE").G(2, "ONES").G(70, "0").G(72, "65").G(73, "2").G(40, "1").G(49, "0.6").G(49, "-0.4");
  W.G(0, "ENDTAB").G(0, "TABLE").G(2, "LAYER");
  W.G(0, "LAYER").G(2, "COARSE").G(70, "0").G(62, "7").G(6, "TENS");
  W.G(0, "LAYER").G(2, "FINE").G(70, "0").G(62, "7").G(6, "ONES");
  W.G(0, "ENDTAB");
  return W.Text();
}

// The square from (8, 8) to (92, 92): a polyface mesh of one face whose
// edge from its fourth corner back to its first (x = 8) is hidden, or a
// polygon mesh of 2 x 2 vertices.
void Polyface(TDxfGroups& W, const std::string& Layer) {
  W.G(0, "POLYLINE").G(8, Layer).G(66, "1").G(10, "0").G(20, "0").G(30, "0").G(70, "64").G(71, "4").G(72, "1");
  const char* Xs[] = {"8", "92", "92", "8"};
  const char* Ys[] = {"8", "8", "92", "92"};
  for (int K = 0; K < 4; ++K) W.G(0, "VERTEX").G(8, Layer).G(10, Xs[K]).G(20, Ys[K]).G(30, "0").G(70, "192");
  W.G(0, "VERTEX").G(8, Layer).G(10, "0").G(20, "0").G(30, "0").G(70, "128");
  W.G(71, "1").G(72, "2").G(73, "3").G(74, "-4");
  W.G(0, "SEQEND").G(8, Layer);
}

void PolygonMesh(TDxfGroups& W, const std::string& Layer) {
  W.G(0, "POLYLINE").G(8, Layer).G(66, "1").G(10, "0").G(20, "0").G(30, "0").G(70, "16").G(71, "2").G(72, "2");
  const char* Xs[] = {"8", "92", "8", "92"};
  const char* Ys[] = {"8", "8", "92", "92"};
  for (int K = 0; K < 4; ++K) W.G(0, "VERTEX").G(8, Layer).G(10, Xs[K]).G(20, Ys[K]).G(30, "0").G(70, "64");
  W.G(0, "SEQEND").G(8, Layer);
}

bool MeshInk(TBitmap& B, Integer X, Integer Y) { return B.Canvas()->Pixels(X, Y) != clWhite; }

// Ink across an edge at Along pixels from its start: on its pixel or the
// one beside it either way (the map's recording rounds its points apart).
bool InkAcross(TBitmap& B, bool Horizontal, Integer Line, Integer Along) {
  for (Integer D = -1; D <= 1; ++D)
    if (Horizontal ? MeshInk(B, Along, Line + D) : MeshInk(B, Line + D, Along)) return true;
  return false;
}

}  // namespace

// At a pixel a unit (the framed drawing's 100 units on 100 pixels) the
// edges of 84 units hold eight patterns of ten pixels, centred on the edge
// (not a whole number of them: the map's recording, measured a hair
// shorter, cuts the same dashes): a dash of 5 at each end, dashes 6 long
// about 12, 22, ... 72 units from its start and gaps 4 long about 7, 17,
// ... 77. On the one-unit pattern the edges are whole lines.
TEST(DxfDashedMeshes, EachVisibleEdgeShowsItsDashesWhereThePatternShows) {
  const struct {
    const char* Name;
    void (*Mesh)(TDxfGroups&, const std::string&);
    bool LeftEdge;  // drawn: the polyface hides it
  } Meshes[] = {{"polyface mesh", Polyface, false}, {"polygon mesh", PolygonMesh, true}};
  // The edges: horizontal or not, the pixel row or column they lie on.
  const struct {
    const char* Name;
    bool Horizontal;
    Integer Line;
  } Edges[] = {{"bottom", true, 92}, {"top", true, 8}, {"right", false, 92}, {"left", false, 8}};
  for (const auto& M : Meshes)
    for (const bool Coarse : {true, false}) {
      SCOPED_TRACE(std::string(M.Name) + (Coarse ? ", pattern of ten pixels" : ", pattern of a pixel"));
      auto Image = PictureOfDxfText(FramedDrawing([&](TDxfGroups& W) { M.Mesh(W, Coarse ? "COARSE" : "FINE"); },
                                                  MeshTables(), {}, "AC1015"));
      TBitmap Painted(101, 101);
      Image->PaintInRect(Painted.Canvas(), TRect{0, 0, 101, 101});
      std::unique_ptr<TMetafile> Meta = ExportAsTheMap(*Image);
      const TInkedPicture Played = PlayedAt(*Meta, {0, 0, 100, 100}, 101, 101);
      for (TBitmap* B : {&Painted, Played.Bitmap.get()}) {
        SCOPED_TRACE(B == &Painted ? "painted" : "the map's recording played");
        for (const auto& E : Edges) {
          SCOPED_TRACE(E.Name);
          const bool Drawn = E.Line != 8 || E.Horizontal || M.LeftEdge;
          for (Integer Unit = 7; Unit <= 77; Unit += 10) {
            EXPECT_EQ(InkAcross(*B, E.Horizontal, E.Line, 8 + Unit), Drawn && !Coarse) << "gap about " << Unit;
            if (Unit < 77) {
              EXPECT_EQ(InkAcross(*B, E.Horizontal, E.Line, 13 + Unit), Drawn) << "dash about " << Unit + 5;
            }
          }
        }
      }
    }
}
