// A peer of our DXF reader for compare_dxf_peers.sh: dxflib (Debian
// libdxflib-dev) reads FILE through a creation interface that keeps every
// entity's data in vectors, as a program holding a drawing would. Prints the
// seconds of the read and the number of entities kept.
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct TKeep : DL_CreationAdapter {
  std::vector<DL_LineData> Lines;
  std::vector<DL_ArcData> Arcs;
  std::vector<DL_CircleData> Circles;
  std::vector<DL_PolylineData> Polylines;
  std::vector<DL_VertexData> Vertices;
  std::vector<DL_TextData> Texts;
  std::vector<DL_InsertData> Inserts;
  std::vector<DL_HatchData> Hatches;
  std::vector<DL_HatchEdgeData> Edges;
  std::vector<DL_LayerData> Layers;
  long Entities = 0;
  void addLayer(const DL_LayerData& D) override { Layers.push_back(D); }
  void addLine(const DL_LineData& D) override { Lines.push_back(D), ++Entities; }
  void addArc(const DL_ArcData& D) override { Arcs.push_back(D), ++Entities; }
  void addCircle(const DL_CircleData& D) override { Circles.push_back(D), ++Entities; }
  void addPolyline(const DL_PolylineData& D) override { Polylines.push_back(D), ++Entities; }
  void addVertex(const DL_VertexData& D) override { Vertices.push_back(D); }
  void addText(const DL_TextData& D) override { Texts.push_back(D), ++Entities; }
  void addInsert(const DL_InsertData& D) override { Inserts.push_back(D), ++Entities; }
  void addHatch(const DL_HatchData& D) override { Hatches.push_back(D), ++Entities; }
  void addHatchEdge(const DL_HatchEdgeData& D) override { Edges.push_back(D); }
};

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) return 2;
  const auto Start = std::chrono::steady_clock::now();
  TKeep Keep;
  DL_Dxf Dxf;
  if (!Dxf.in(Argv[1], &Keep)) {
    std::fprintf(stderr, "dxflib cannot read %s\n", Argv[1]);
    return 1;
  }
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  std::printf("%.4f %ld entities\n", Seconds, Keep.Entities);
  return 0;
}
