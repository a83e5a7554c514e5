// The object map of a binary drawing: a writer-made map of 1,000,000 (and
// 2,000,000) handles in random order, parsed and sorted as the reader does
// when it reads the file header. Aim: under 100 ms for a million handles,
// and twice the handles at most 2.2 times as long (no quadratic step).
//
// BM_LoadDwgEntities: 200,000 writer-made AC1015 entities (40 % lines, 20 %
// arcs and circles, 20 % light-weight polylines of 10 points, 20 % texts)
// loaded into the drawing database, finishing included. The same drawing is
// written as DXF by ezdxf (/usr/bin/python3, from a list of the entities
// written into the build folder); in the same iterations dxflib parses that
// DXF and our DXF reader loads it. Reported as "per_dxflib" and
// "per_our_dxf" (the goal: both at most 1).
//
// BM_LoadDwgBlocks: 1,000 blocks of 50 lines and 100,000 (and 200,000)
// inserts and dimensions of them on 20 layers, writer-made AC1015, against
// our DXF reader on the same drawing written by ezdxf: "per_our_dxf" at most
// 1, and twice the inserts at most 2.2 times as long (each block is read
// once, however often it is inserted).
#include "cad/io/DXF.h"
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/special/DXFACIS.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/dwg/DwgWriter.h"
#include "tests/support/dwg/DwgWriterTables.h"

#include <benchmark/benchmark.h>
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>

#include <zlib.h>

namespace {

// The file: one small object every handle points at a place of, the map in
// random order of handles 1..Count.
const dwgw::Bytes& MapFile(size_t Count) {
  static std::map<size_t, dwgw::Bytes> Files;
  dwgw::Bytes& File = Files[Count];
  if (!File.empty()) return File;
  dwgw::TFileWriter W;
  W.WriteHeaderSection = false;
  dwgw::TObject Filler;
  Filler.Handle = 0;
  Filler.Type = 0;
  Filler.Raw = dwgw::Bytes(4096, 0);
  W.Objects = {Filler};
  W.ExtraPairs.reserve(Count);
  for (size_t K = 0; K < Count; ++K)
    W.ExtraPairs.push_back({static_cast<uint32_t>(K + 1), static_cast<int64_t>((K * 7) % 4000)});
  W.MapOrder.resize(Count + 1);
  std::iota(W.MapOrder.begin(), W.MapOrder.end(), size_t{0});
  std::mt19937 Random(42);
  std::shuffle(W.MapOrder.begin(), W.MapOrder.end(), Random);
  File = W.Build();
  return File;
}

void BM_ObjectMapParseAndSort(benchmark::State& State) {
  const size_t Count = static_cast<size_t>(State.range(0));
  const dwgw::Bytes& File = MapFile(Count);
  TMemoryStream Stream;
  Stream.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
  TcdDWGConverter Converter;
  Converter.LoadSourceFromStream(&Stream);
  size_t Mapped = 0;
  for (auto _ : State) {
    TdwgReader Reader(&Converter);
    Reader.SetVersion(DwgR2000);
    Reader.ReadHeader();
    Mapped = Reader.ObjectMap().size();
    benchmark::DoNotOptimize(Mapped);
  }
  State.counters["handles"] = static_cast<double>(Mapped);
  State.counters["map_bytes"] = static_cast<double>(File.size());
}

// --- Entities -------------------------------------------------------------------------------

constexpr double BenchPi = 3.14159265358979323846;

// Dot-separated whatever the locale: ezdxf reads the list.
std::string BenchNumber(double V) { return FloatToStrF(V, ffGeneral, 17, 0, TFormatSettings{}); }

// The drawing as a DWG file, and its entity list for the DXF twin.
struct TBenchDrawing {
  dwgw::Bytes Dwg;
  std::string Dxf;
};

// The entity objects the bench drawings are made of, at any version.
dwgw::TObject BenchCircleObject(int V, uint32_t Handle, const dwgw::TEntityCommon& Common, bool Arc, double X,
                                double Y, double R, double A0, double A1) {
  return dwgw::EntityObject(V, Handle, Arc ? 17 : 18, Common, [=](dwgw::TBitWriter& B) {
    B.BD3(X, Y, 0);
    B.BD(R);
    B.BT(0, V);
    B.BE(0, 0, 1, V);
    if (Arc) {
      B.BD(A0 * BenchPi / 180);
      B.BD(A1 * BenchPi / 180);
    }
  });
}

dwgw::TObject BenchPolylineObject(int V, uint32_t Handle, const dwgw::TEntityCommon& Common,
                                  const std::vector<std::pair<double, double>>& Points) {
  return dwgw::EntityObject(V, Handle, 77, Common, [=](dwgw::TBitWriter& B) {
    B.BS(0);
    B.BL(static_cast<int32_t>(Points.size()));
    B.RD2(Points[0].first, Points[0].second);
    for (size_t P = 1; P < Points.size(); ++P) {
      B.DD(Points[P].first, Points[P - 1].first);
      B.DD(Points[P].second, Points[P - 1].second);
    }
  });
}

const TBenchDrawing& EntityDrawing(size_t Count) {
  static std::map<size_t, TBenchDrawing> Drawings;
  TBenchDrawing& D = Drawings[Count];
  if (!D.Dwg.empty()) return D;
  std::mt19937 Random(7);
  std::uniform_real_distribution<double> U(0, 1000);
  dwgw::TFileWriter W("AC1015");
  std::string List;
  dwgw::TEntityCommon Common;
  for (size_t K = 0; K < Count; ++K) {
    const uint32_t Handle = static_cast<uint32_t>(0x100 + K);
    const size_t Kind = K % 10;
    const double X = U(Random), Y = U(Random);
    if (Kind < 4) {
      const double X1 = U(Random), Y1 = U(Random);
      List += "L " + BenchNumber(X) + " " + BenchNumber(Y) + " " + BenchNumber(X1) + " " + BenchNumber(Y1) + "\n";
      W.Objects.push_back(dwgw::FlatLineObject(6, Handle, Common, X, Y, X1, Y1));
    } else if (Kind < 6) {
      const double R = 1 + U(Random) / 100, A0 = U(Random) * 0.36, A1 = U(Random) * 0.36;
      const bool Arc = Kind == 4;
      List += std::string(Arc ? "A " : "C ") + BenchNumber(X) + " " + BenchNumber(Y) + " " + BenchNumber(R) + " " +
              BenchNumber(A0) + " " + BenchNumber(A1) + "\n";
      W.Objects.push_back(BenchCircleObject(6, Handle, Common, Arc, X, Y, R, A0, A1));
    } else if (Kind < 8) {
      std::vector<std::pair<double, double>> Points;
      List += "P";
      for (int P = 0; P < 10; ++P) {
        Points.push_back({X + U(Random) / 10, Y + U(Random) / 10});
        List += " " + BenchNumber(Points.back().first) + " " + BenchNumber(Points.back().second);
      }
      List += "\n";
      W.Objects.push_back(BenchPolylineObject(6, Handle, Common, Points));
    } else {
      const std::string Text = "Station " + std::to_string(K);
      List += "T " + BenchNumber(X) + " " + BenchNumber(Y) + " " + Text + "\n";
      W.Objects.push_back(dwgw::PlainTextObject(6, Handle, Common, X, Y, 2.5, Text));
    }
  }
  D.Dwg = W.Build();
  // The twin, written by ezdxf once per build folder.
  const std::string Folder = SURVEY_BENCH_DATA_DIR;
  std::filesystem::create_directories(Folder);
  const std::string ListPath = Folder + "/dwg_entities_" + std::to_string(Count) + ".txt";
  const std::string DxfPath = Folder + "/dwg_entities_" + std::to_string(Count) + ".dxf";
  if (!std::filesystem::exists(DxfPath)) {
    std::ofstream(ListPath) << List;
    const std::string Script =
        "import sys, ezdxf\n"
        "d = ezdxf.new('R2000')\n"
        "m = d.modelspace()\n"
        "for line in open(sys.argv[1]):\n"
        "  w = line.split()\n"
        "  if w[0] == 'L': m.add_line((float(w[1]), float(w[2])), (float(w[3]), float(w[4])))\n"
        "  elif w[0] == 'A': m.add_arc((float(w[1]), float(w[2])), float(w[3]), float(w[4]), float(w[5]))\n"
        "  elif w[0] == 'C': m.add_circle((float(w[1]), float(w[2])), float(w[3]))\n"
        "  elif w[0] == 'P':\n"
        "    v = [float(x) for x in w[1:]]\n"
        "    m.add_lwpolyline(list(zip(v[0::2], v[1::2])))\n"
        "  else: m.add_text(' '.join(w[3:]), dxfattribs={'insert': (float(w[1]), float(w[2])), 'height': 2.5})\n"
        "d.saveas(sys.argv[2])\n";
    const std::string Command = "/usr/bin/python3 -c \"$(cat <<'PY'\n" + Script + "PY\n)\" '" + ListPath + "' '" +
                                DxfPath + ".part' && mv '" + DxfPath + ".part' '" + DxfPath + "'";
    if (std::system(Command.c_str()) != 0) return D;
  }
  D.Dxf = DxfPath;
  return D;
}

class TBenchDxflibAdapter : public DL_CreationAdapter {
public:
  size_t Entities = 0;
  void addLine(const DL_LineData&) override { ++Entities; }
  void addArc(const DL_ArcData&) override { ++Entities; }
  void addCircle(const DL_CircleData&) override { ++Entities; }
  void addPolyline(const DL_PolylineData&) override { ++Entities; }
  void addText(const DL_TextData&) override { ++Entities; }
};

size_t BenchModelCount(TcdDXFConverter& C) {
  TcdDXFLayout* L = C.LayoutAt(0);
  return L ? static_cast<size_t>(L->Block()->CountChildEntities()) : 0;
}

// The seconds File takes to load from memory (the stream's filling not
// timed); Inspect sees the drawing afterwards.
double BenchLoad(const dwgw::Bytes& File, const std::function<void(TcdDWGConverter&)>& Inspect) {
  TMemoryStream Stream;
  Stream.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
  Stream.SetPosition(0);
  TcdDWGConverter Converter;
  const auto Start = std::chrono::steady_clock::now();
  LoadDwgStream(Converter, &Stream, "bench.dwg");
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  Inspect(Converter);
  return Seconds;
}

double BenchLoad(const dwgw::Bytes& File, size_t& Entities) {
  return BenchLoad(File, [&](TcdDWGConverter& C) { Entities = BenchModelCount(C); });
}

// The seconds the DXF twin takes to load; Entities its model's count.
double BenchLoadDxf(const std::string& Path, size_t& Entities) {
  TcdDXFConverter Converter;
  const auto Start = std::chrono::steady_clock::now();
  LoadDxfFile(Converter, Path);
  const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  Entities = BenchModelCount(Converter);
  return Seconds;
}

void BM_LoadDwgEntities(benchmark::State& State) {
  using TClock = std::chrono::steady_clock;
  const size_t Count = static_cast<size_t>(State.range(0));
  const TBenchDrawing& D = EntityDrawing(Count);
  if (D.Dxf.empty()) {
    State.SkipWithError("ezdxf could not write the twin (python3-ezdxf missing?)");
    return;
  }
  double Ours = 0, Dxflib = 0, OurDxf = 0;
  size_t DwgCount = 0, DxfCount = 0, DxflibCount = 0;
  for (auto _ : State) {
    const double Seconds = BenchLoad(D.Dwg, DwgCount);
    State.SetIterationTime(Seconds);
    Ours += Seconds;
    {
      TBenchDxflibAdapter Adapter;
      DL_Dxf Dxf;
      const auto Start = TClock::now();
      Dxf.in(D.Dxf, &Adapter);
      Dxflib += std::chrono::duration<double>(TClock::now() - Start).count();
      DxflibCount = Adapter.Entities;
    }
    OurDxf += BenchLoadDxf(D.Dxf, DxfCount);
  }
  if (DwgCount != Count || DxfCount != Count || DxflibCount != Count)
    State.SkipWithError(("entities: DWG " + std::to_string(DwgCount) + ", DXF " + std::to_string(DxfCount) +
                         ", dxflib " + std::to_string(DxflibCount) + ", made " + std::to_string(Count))
                            .c_str());
  State.counters["entities"] = static_cast<double>(Count);
  State.counters["per_dxflib"] = Dxflib > 0 ? Ours / Dxflib : 0;
  State.counters["per_our_dxf"] = OurDxf > 0 ? Ours / OurDxf : 0;
  State.counters["dxflib_ms"] = Dxflib * 1000 / static_cast<double>(State.iterations());
  State.counters["our_dxf_ms"] = OurDxf * 1000 / static_cast<double>(State.iterations());
}

// --- Paged and release-12 files ---------------------------------------------------------------

// The drawing of BM_LoadDwgEntities (the same random entities) as Tag:
// "AC1015", "AC1018", "AC1021" through the object writer, "AC1009" as byte
// records (the light-weight polylines become 2-D polylines of 10 vertices).
dwgw::Bytes VersionDrawing(const std::string& Tag, size_t Count) {
  static std::map<std::string, dwgw::Bytes> Files;
  dwgw::Bytes& File = Files[Tag];
  if (!File.empty()) return File;
  std::mt19937 Random(7);
  std::uniform_real_distribution<double> U(0, 1000);
  const bool R12 = Tag == "AC1009";
  dwgw::TFileWriter W(R12 ? "AC1015" : Tag);
  dwgw::TR12Writer W12;
  const int V = W.Version();
  dwgw::TEntityCommon Common;
  const auto Rd = [](dwgw::Bytes& B, std::initializer_list<double> Values) {
    for (double X : Values) dwgw::PutRD(B, X);
  };
  for (size_t K = 0; K < Count; ++K) {
    const uint32_t Handle = static_cast<uint32_t>(0x100 + K);
    const size_t Kind = K % 10;
    const double X = U(Random), Y = U(Random);
    dwgw::Bytes D;
    if (Kind < 4) {
      const double X1 = U(Random), Y1 = U(Random);
      if (R12) {
        Rd(D, {X, Y, 0, X1, Y1, 0});
        W12.Entities.push_back(dwgw::R12Record(1, 0, 0, 0, {}, D));
        continue;
      }
      W.Objects.push_back(dwgw::FlatLineObject(V, Handle, Common, X, Y, X1, Y1));
    } else if (Kind < 6) {
      const double R = 1 + U(Random) / 100, A0 = U(Random) * 0.36, A1 = U(Random) * 0.36;
      const bool Arc = Kind == 4;
      if (R12) {
        Rd(D, {X, Y, R});
        if (Arc) Rd(D, {A0 * BenchPi / 180, A1 * BenchPi / 180});
        W12.Entities.push_back(dwgw::R12Record(Arc ? 8 : 3, 0, 0, 0, {}, D));
        continue;
      }
      W.Objects.push_back(BenchCircleObject(V, Handle, Common, Arc, X, Y, R, A0, A1));
    } else if (Kind < 8) {
      std::vector<std::pair<double, double>> Points;
      for (int P = 0; P < 10; ++P) Points.push_back({X + U(Random) / 10, Y + U(Random) / 10});
      if (R12) {
        W12.Entities.push_back(dwgw::R12Record(19, 0, 0, 0, {}, {}));
        for (const auto& [PX, PY] : Points) {
          D.clear();
          Rd(D, {PX, PY});
          W12.Entities.push_back(dwgw::R12Record(20, 0, 0, 0, {}, D));
        }
        W12.Entities.push_back(dwgw::R12Record(17, 0, 0, 0, {}, {}));
        continue;
      }
      W.Objects.push_back(BenchPolylineObject(V, Handle, Common, Points));
    } else {
      const std::string Text = "Station " + std::to_string(K);
      if (R12) {
        Rd(D, {X, Y, 2.5});
        dwgw::PutText(D, Text);
        W12.Entities.push_back(dwgw::R12Record(7, 0, 0, 0, {}, D));
        continue;
      }
      W.Objects.push_back(dwgw::PlainTextObject(V, Handle, Common, X, Y, 2.5, Text));
    }
  }
  File = R12 ? W12.Build() : W.Build();
  return File;
}

// The 200,000-entity drawing as AC1018, AC1021 and release 12 beside its
// AC1015 form, loaded in the same iterations. Goals: "ac1018_per_ac1015" and
// "ac1021_per_ac1015" at most 1.3, "r12_per_ac1015" at most 1. The machine's
// other work makes single loads vary by tens of percent: the sums over the
// iterations are compared.
void BM_LoadDwgVersions(benchmark::State& State) {
  const size_t Count = static_cast<size_t>(State.range(0));
  const char* Tags[] = {"AC1015", "AC1018", "AC1021", "AC1009"};
  double Seconds[4] = {};
  size_t Entities[4] = {};
  // Each file once before the timing: the first load of a process pays for
  // the allocator's first pages.
  for (int K = 0; K < 4; ++K) BenchLoad(VersionDrawing(Tags[K], Count), Entities[K]);
  // The order turns with each iteration, so that no version always loads
  // first (or after the largest drawing was freed).
  int Turn = 0;
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    for (int J = 0; J < 4; ++J) {
      const int K = (J + Turn) % 4;
      Seconds[K] += BenchLoad(VersionDrawing(Tags[K], Count), Entities[K]);
    }
    ++Turn;
    State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
  for (int K = 0; K < 4; ++K)
    if (Entities[K] != Count)
      State.SkipWithError((std::string(Tags[K]) + ": " + std::to_string(Entities[K]) + " entities").c_str());
  const double Its = static_cast<double>(State.iterations());
  State.counters["ac1015_ms"] = Seconds[0] * 1000 / Its;
  State.counters["ac1018_per_ac1015"] = Seconds[1] / Seconds[0];
  State.counters["ac1021_per_ac1015"] = Seconds[2] / Seconds[0];
  State.counters["r12_per_ac1015"] = Seconds[3] / Seconds[0];
  State.counters["ac1018_mb"] = static_cast<double>(VersionDrawing("AC1018", Count).size()) / 1e6;
}

// Both page decompressors beside zlib's uncompress on the same output: the
// AC1015 form of the drawing above (its bytes once), decompressed page by
// page (0x7400 bytes each) as the readers do; zlib inflates the same bytes
// in one call. Goal: "ac1018_per_zlib" and "ac1021_per_zlib" at most 1. The
// writer's AC1021 pages are one literal run each (its shuffled copy).
void BM_PageDecompressors(benchmark::State& State) {
  const dwgw::Bytes& Plain = VersionDrawing("AC1015", 200000);
  constexpr size_t PageBytes = 0x7400;
  std::vector<dwgw::Bytes> Pages18, Pages21;
  for (size_t At = 0; At < Plain.size(); At += PageBytes) {
    const dwgw::Bytes Chunk(Plain.begin() + static_cast<std::ptrdiff_t>(At),
                            Plain.begin() + static_cast<std::ptrdiff_t>(std::min(Plain.size(), At + PageBytes)));
    Pages18.push_back(dwgw::CompressAC1018(Chunk));
    Pages21.push_back(dwgw::CompressAC1021(Chunk));
  }
  uLongf ZipSize = compressBound(static_cast<uLong>(Plain.size()));
  std::vector<Bytef> Zip(ZipSize);
  compress2(Zip.data(), &ZipSize, Plain.data(), static_cast<uLong>(Plain.size()), 6);
  std::vector<Byte> Out(Plain.size());
  double T18 = 0, T21 = 0, TZip = 0;
  using TClock = std::chrono::steady_clock;
  for (auto _ : State) {
    auto Start = TClock::now();
    for (size_t P = 0; P < Pages18.size(); ++P) {
      const size_t At = P * PageBytes;
      DecompressAC1018(Pages18[P].data(), Pages18[P].size(), Out.data() + At, std::min(PageBytes, Out.size() - At));
    }
    T18 += std::chrono::duration<double>(TClock::now() - Start).count();
    benchmark::DoNotOptimize(Out.data());
    Start = TClock::now();
    for (size_t P = 0; P < Pages21.size(); ++P) {
      const size_t At = P * PageBytes;
      TcdDwg2007Decompressor D;
      D.Decompress(Pages21[P].data(), Pages21[P].size(), std::min(PageBytes, Out.size() - At), Out.data() + At);
    }
    T21 += std::chrono::duration<double>(TClock::now() - Start).count();
    benchmark::DoNotOptimize(Out.data());
    Start = TClock::now();
    uLongf Length = static_cast<uLongf>(Out.size());
    uncompress(Out.data(), &Length, Zip.data(), ZipSize);
    TZip += std::chrono::duration<double>(TClock::now() - Start).count();
    benchmark::DoNotOptimize(Out.data());
    State.SetIterationTime(T18 / static_cast<double>(State.iterations() + 1));
  }
  if (!std::equal(Out.begin(), Out.end(), Plain.begin())) State.SkipWithError("zlib gave other bytes");
  const double Its = static_cast<double>(State.iterations());
  State.counters["output_mb"] = static_cast<double>(Plain.size()) / 1e6;
  State.counters["zlib_ms"] = TZip * 1000 / Its;
  State.counters["ac1018_ms"] = T18 * 1000 / Its;
  State.counters["ac1021_ms"] = T21 * 1000 / Its;
  State.counters["ac1018_per_zlib"] = T18 / TZip;
  State.counters["ac1021_per_zlib"] = T21 / TZip;
  State.counters["ac1018_ratio"] = [&] {
    size_t N = 0;
    for (const auto& P : Pages18) N += P.size();
    return static_cast<double>(N) / static_cast<double>(Plain.size());
  }();
}

// --- Modeller solids and proxies ----------------------------------------------------------------

// A 3-D solid of Bytes of binary modeller data (records of an edge: a name,
// references, three points, an integer, their end), its end marker last.
const dwgw::Bytes& SolidFile(size_t Bytes) {
  static std::map<size_t, dwgw::Bytes> Files;
  dwgw::Bytes& File = Files[Bytes];
  if (!File.empty()) return File;
  dwgw::Bytes Data;
  Data.reserve(Bytes + 64);
  int32_t Ref = 0;
  while (Data.size() < Bytes) {
    Data.insert(Data.end(), {14, 8, 's', 't', 'r', 'a', 'i', 'g', 'h', 't', 13, 5, 'c', 'u', 'r', 'v', 'e'});
    Data.push_back(12);
    dwgw::TProxyGraphicsWriter::Put32(Data, static_cast<uint32_t>(Ref++));
    Data.push_back(19);
    for (int K = 0; K < 3; ++K) dwgw::TProxyGraphicsWriter::PutDouble(Data, 0.25 * Ref + K);
    dwgw::AppendAcisInt(Data, Ref);
    Data.push_back(17);
  }
  dwgw::AppendAcisEndMarker(Data);
  dwgw::TFileWriter W("AC1015");
  W.Objects.push_back(dwgw::EntityObject(6, 0x40, 38, dwgw::TEntityCommon(),
                                         [&Data](dwgw::TBitWriter& B) { dwgw::WriteAcisBinary(B, Data); }));
  File = W.Build();
  return File;
}

// BM_LoadDwgSolid: the solid of 20 and 40 MB of binary modeller data read
// and converted into the model's text (finishing included). Aim: linear,
// twice the data at most 2.2 times the time. The C library serves blocks of
// up to 32 MB from memory freed by the previous load, larger ones with fresh
// pages every load: run with GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4194304
// to compare the two sizes under the same allocation.
void BM_LoadDwgSolid(benchmark::State& State) {
  const dwgw::Bytes& File = SolidFile(static_cast<size_t>(State.range(0)) << 20);
  size_t Text = 0;
  // The file in memory as a picture gets it (not timed).
  TMemoryStream Stream;
  Stream.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
  for (auto _ : State) {
    Stream.SetPosition(0);
    TcdDWGConverter Converter;
    LoadDwgStream(Converter, &Stream, "solid.dwg");
    TcdDXFBlock* Model = Converter.LayoutAt(0)->Block();
    auto* Solid = Model->CountChildEntities() ? dynamic_cast<TcdDXFACISEntity*>(Model->ChildEntityAt(0)) : nullptr;
    Text = Solid ? Solid->Data.size() : 0;
    benchmark::DoNotOptimize(Text);
  }
  if (Text == 0) State.SkipWithError("the solid was not read");
  State.counters["acis_mb"] = static_cast<double>(State.range(0));
  State.counters["text_mb"] = static_cast<double>(Text) / (1 << 20);
}

// Count proxies of 50 chunks each (colours, layers, polylines, polygons,
// circles, arcs, texts) in the model space.
const dwgw::Bytes& ProxyFile(size_t Count) {
  static std::map<size_t, dwgw::Bytes> Files;
  dwgw::Bytes& File = Files[Count];
  if (!File.empty()) return File;
  dwgw::TProxyGraphicsWriter G;
  for (int K = 0; K < 5; ++K) {
    G.Color(K + 1);
    G.Layer(K % 2);
    G.Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    G.Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    G.Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    G.Circle({0, 0, 0}, 1 + K, {0, 0, 1});
    G.Arc({0, 0, 0}, 2, {0, 0, 1}, {1, 0, 0}, 1.5);
    G.Circle3P({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    G.LineType(0);
    G.Text({0, 0, 0}, {1, 0, 0}, "proxy", 1.0);
  }
  const dwgw::Bytes Graphics = G.Build();
  dwgw::TFileWriter W("AC1015");
  W.Objects.reserve(Count);
  for (size_t K = 0; K < Count; ++K)
    W.Objects.push_back(dwgw::ProxyObject(6, static_cast<uint32_t>(0x100 + K), dwgw::TEntityCommon(), Graphics));
  File = W.Build();
  return File;
}

// BM_LoadDwgProxies: 10,000 and 20,000 proxies of 50 chunks each loaded,
// their graphics decoded, resolved and finished. Aim: linear, twice the
// proxies at most 2.2 times the time.
void BM_LoadDwgProxies(benchmark::State& State) {
  const size_t Count = static_cast<size_t>(State.range(0));
  const dwgw::Bytes& File = ProxyFile(Count);
  size_t Loaded = 0;
  TMemoryStream Stream;
  Stream.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
  for (auto _ : State) {
    Stream.SetPosition(0);
    TcdDWGConverter Converter;
    LoadDwgStream(Converter, &Stream, "proxies.dwg");
    Loaded = BenchModelCount(Converter);
  }
  if (Loaded != Count) State.SkipWithError("not every proxy was read");
  State.counters["proxies"] = static_cast<double>(Count);
  State.counters["chunks"] = 50.0 * static_cast<double>(Count);
}

// --- Blocks, inserts and dimensions ------------------------------------------------------

constexpr size_t BenchBlocks = 1000;
constexpr size_t BenchBlockLines = 50;
constexpr size_t BenchLayers = 20;

// Writes the list of BenchDrawing's script as DXF through ezdxf (once per
// build folder); the DXF path, or empty when it failed.
std::string BenchTwin(const std::string& Name, const std::string& List, const std::string& Script) {
  const std::string Folder = SURVEY_BENCH_DATA_DIR;
  std::filesystem::create_directories(Folder);
  const std::string ListPath = Folder + "/" + Name + ".txt";
  const std::string DxfPath = Folder + "/" + Name + ".dxf";
  if (!std::filesystem::exists(DxfPath)) {
    std::ofstream(ListPath) << List;
    const std::string Command = "/usr/bin/python3 -c \"$(cat <<'PY'\n" + Script + "PY\n)\" '" + ListPath + "' '" +
                                DxfPath + ".part' && mv '" + DxfPath + ".part' '" + DxfPath + "'";
    if (std::system(Command.c_str()) != 0) return {};
  }
  return DxfPath;
}

const TBenchDrawing& BlockDrawing(size_t Count) {
  static std::map<size_t, TBenchDrawing> Drawings;
  TBenchDrawing& D = Drawings[Count];
  if (!D.Dwg.empty()) return D;
  std::mt19937 Random(11);
  std::uniform_real_distribution<double> U(0, 1000);
  dwgw::TFileWriter W("AC1015");
  std::string List;
  const uint32_t FirstLayer = 0x10;
  for (size_t L = 0; L < BenchLayers; ++L) {
    dwgw::TLayerRecord Layer;
    Layer.Name = "LAYER" + std::to_string(L);
    Layer.Color = static_cast<int>(1 + L);
    W.Objects.push_back(dwgw::LayerObject(6, FirstLayer + static_cast<uint32_t>(L), Layer));
    List += "Y " + Layer.Name + " " + std::to_string(1 + L) + "\n";
  }
  const auto LayerOf = [&](size_t K) { return FirstLayer + static_cast<uint32_t>(K % BenchLayers); };
  // Block b: header 0x1000 + 64 b, its begin entity next, its lines after.
  const auto Header = [](size_t B) { return static_cast<uint32_t>(0x1000 + 64 * B); };
  for (size_t B = 0; B < BenchBlocks; ++B) {
    dwgw::TBlockHeader Block;
    Block.Name = "B" + std::to_string(B);
    Block.BlockEntity = Header(B) + 1;
    Block.FirstEntity = Header(B) + 2;
    Block.LastEntity = Header(B) + 1 + static_cast<uint32_t>(BenchBlockLines);
    W.Objects.push_back(dwgw::BlockHeaderObject(6, Header(B), Block));
    W.Objects.push_back(dwgw::BlockBeginObject(6, Header(B) + 1, Header(B), Block.Name));
    List += "B " + Block.Name + "\n";
    dwgw::TEntityCommon Common;
    Common.Mode = 0;
    Common.Owner = Header(B);
    for (size_t K = 0; K < BenchBlockLines; ++K) {
      const double X = U(Random) / 100, Y = U(Random) / 100, X1 = U(Random) / 100, Y1 = U(Random) / 100;
      Common.Layer = LayerOf(K);
      List += "L " + BenchNumber(X) + " " + BenchNumber(Y) + " " + BenchNumber(X1) + " " + BenchNumber(Y1) +
              " LAYER" + std::to_string(K % BenchLayers) + "\n";
      W.Objects.push_back(dwgw::EntityObject(6, Header(B) + 2 + static_cast<uint32_t>(K), 19, Common,
                                             [=](dwgw::TBitWriter& Bits) {
                                               Bits.B(1);
                                               Bits.RD(X);
                                               Bits.DD(X1, X);
                                               Bits.RD(Y);
                                               Bits.DD(Y1, Y);
                                               Bits.BT(0, 6);
                                               Bits.BE(0, 0, 1, 6);
                                             }));
    }
    List += "E\n";
  }
  // Every tenth reference a linear dimension drawn by the block.
  for (size_t K = 0; K < Count; ++K) {
    const uint32_t Handle = static_cast<uint32_t>(0x100000 + K);
    const size_t B = (K * 7919) % BenchBlocks;
    const double X = U(Random), Y = U(Random), Angle = U(Random) * 0.36;
    dwgw::TEntityCommon Common;
    Common.Layer = LayerOf(K);
    const std::string Layer = " LAYER" + std::to_string(K % BenchLayers);
    if (K % 10 == 9) {
      dwgw::TDimensionRecord Dim;
      Dim.Lin1 = {X, Y, 0};
      Dim.Lin2 = {X + 10, Y, 0};
      Dim.Def = {X + 10, Y + 5, 0};
      Dim.Text[0] = X + 5;
      Dim.Text[1] = Y + 5;
      Dim.Block = Header(B);
      W.Objects.push_back(dwgw::DimensionObject(6, Handle, Dim, Common));
      List += "D B" + std::to_string(B) + " " + BenchNumber(X) + " " + BenchNumber(Y) + Layer + "\n";
    } else {
      dwgw::TInsertRecord I;
      I.Block = Header(B);
      I.Base = {X, Y, 0};
      I.ScaleFlags = 3;
      I.Rotation = Angle * BenchPi / 180;
      W.Objects.push_back(dwgw::InsertObject(6, Handle, I, Common));
      List += "I B" + std::to_string(B) + " " + BenchNumber(X) + " " + BenchNumber(Y) + " " + BenchNumber(Angle) +
              Layer + "\n";
    }
  }
  D.Dwg = W.Build();
  const std::string Script =
      "import sys, ezdxf\n"
      "d = ezdxf.new('R2000')\n"
      "m = d.modelspace()\n"
      "b = None\n"
      "for line in open(sys.argv[1]):\n"
      "  w = line.split()\n"
      "  if w[0] == 'Y': d.layers.add(w[1], color=int(w[2]))\n"
      "  elif w[0] == 'B': b = d.blocks.new(w[1])\n"
      "  elif w[0] == 'E': b = None\n"
      "  elif w[0] == 'L': b.add_line((float(w[1]), float(w[2])), (float(w[3]), float(w[4])), dxfattribs={'layer': w[5]})\n"
      "  elif w[0] == 'I': m.add_blockref(w[1], (float(w[2]), float(w[3])), dxfattribs={'rotation': float(w[4]), 'layer': w[5]})\n"
      "  elif w[0] == 'D':\n"
      "    x, y = float(w[2]), float(w[3])\n"
      "    m.new_entity('DIMENSION', dxfattribs={'geometry': w[1], 'dimtype': 0, 'defpoint': (x + 10, y + 5),\n"
      "      'defpoint2': (x, y), 'defpoint3': (x + 10, y), 'text_midpoint': (x + 5, y + 5), 'layer': w[4]})\n"
      "d.saveas(sys.argv[2])\n";
  D.Dxf = BenchTwin("dwg_blocks_" + std::to_string(Count), List, Script);
  return D;
}

void BM_LoadDwgBlocks(benchmark::State& State) {
  const size_t Count = static_cast<size_t>(State.range(0));
  const TBenchDrawing& D = BlockDrawing(Count);
  if (D.Dxf.empty()) {
    State.SkipWithError("ezdxf could not write the twin (python3-ezdxf missing?)");
    return;
  }
  double Ours = 0, OurDxf = 0;
  size_t DwgCount = 0, DxfCount = 0, DwgBlocks = 0;
  for (auto _ : State) {
    const double Seconds = BenchLoad(D.Dwg, [&](TcdDWGConverter& C) {
      DwgCount = BenchModelCount(C);
      DwgBlocks = static_cast<size_t>(C.Blocks()->CountChildEntities());
    });
    State.SetIterationTime(Seconds);
    Ours += Seconds;
    OurDxf += BenchLoadDxf(D.Dxf, DxfCount);
  }
  if (DwgCount != Count || DxfCount != Count)
    State.SkipWithError(("references: DWG " + std::to_string(DwgCount) + ", DXF " + std::to_string(DxfCount) +
                         ", made " + std::to_string(Count))
                            .c_str());
  State.counters["references"] = static_cast<double>(Count);
  State.counters["dwg_blocks"] = static_cast<double>(DwgBlocks);
  State.counters["per_our_dxf"] = OurDxf > 0 ? Ours / OurDxf : 0;
  State.counters["our_dxf_ms"] = OurDxf * 1000 / static_cast<double>(State.iterations());
}

}  // namespace

BENCHMARK(BM_PageDecompressors)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDwgVersions)->Arg(200000)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDwgSolid)
    ->Arg(20)
    ->Arg(40)
    ->Iterations(3)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& V) { return *std::min_element(V.begin(), V.end()); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDwgProxies)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(2)
    ->Repetitions(3)
    ->ComputeStatistics("min", [](const std::vector<double>& V) { return *std::min_element(V.begin(), V.end()); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDwgBlocks)->Arg(100000)->Arg(200000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDwgEntities)->Arg(200000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectMapParseAndSort)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
