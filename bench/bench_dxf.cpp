// The DXF reader on the drawing of bench/make_dxf_bench.py (ezdxf, seed 7):
// 200,000 entities (60k LINE, 40k LWPOLYLINE of 3-12 vertices, 30k CIRCLE,
// 20k ARC, 20k TEXT, 10k POINT, 10k INSERT of 5 blocks, 5k MTEXT, 5k solid
// HATCH) on 50 layers, R2013, about 45 MB, and the 10,000-entity drawing of
// the same recipe. The files are written into the build folder on the first
// run.
//
// Peer: dxflib 3.26 (Debian libdxflib-dev), parsing the same file through a
// creation interface that counts the model-space entities by kind. Its
// counts must equal the recipe's, and our reader's (LoadDxfFile, the model's
// finishing included) must equal dxflib's; a difference fails the run.
// BM_LoadDxfFile times our reader and, in the same iterations, dxflib on the
// same file, and reports the ratio of the two as "per_dxflib" (the goal:
// at most 1). ezdxf.readfile is compared by bench/compare_dxf.sh.
//
// The drawing picture (TcdDXFImage) on the 200,000-entity drawing, as the map
// backgrounds use it: BM_DxfImageExportToMetafile exports 1,000,000 x
// 1,000,000 hundredths of a millimetre (goal: at most 1.0 s),
// BM_DxfImagePaint paints into a 2000 x 2000 bitmap (goal: at most 0.6 s),
// BM_DxfImageReplayMetafile replays that metafile into 2000 x 2000 (goal: at
// most 0.5 s). ezdxf's Pillow and Matplotlib drawing backends are compared by
// bench/compare_dxf_paint.sh.
#include <benchmark/benchmark.h>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#if __has_include("cad/io/DXF.h")
#include "cad/io/DXF.h"
#include "cad/model/database/DXFConverter.h"
#define SURVEY_BENCH_OUR_DXF_READER 1
#endif
#if __has_include("cad/picture/DXFImage.h")
#include "cad/picture/DXFImage.h"
#define SURVEY_BENCH_OUR_DXF_PICTURE 1
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using TCounts = std::map<std::string, long>;

// The recipe's counts for a drawing of Count entities (make_dxf_bench.py).
TCounts RecipeCounts(long Count) {
  const std::pair<const char*, long> Shares[] = {{"LINE", 60000}, {"POLYLINE", 40000}, {"CIRCLE", 30000},
                                                 {"ARC", 20000},  {"TEXT", 20000},     {"POINT", 10000},
                                                 {"INSERT", 10000}, {"MTEXT", 5000},   {"HATCH", 5000}};
  TCounts Result;
  for (const auto& [Kind, Share] : Shares) Result[Kind] = Share * Count / 200000;
  return Result;
}

// The drawing of Count entities, written by the script on first use; ""
// when it cannot be made.
std::string DrawingFile(long Count) {
  const std::string Dir = SURVEY_BENCH_DATA_DIR;
  const std::string Path = Dir + "/dxf_bench_" + std::to_string(Count) + ".dxf";
  if (std::filesystem::exists(Path)) return Path;
  std::filesystem::create_directories(Dir);
  const std::string Command = "/usr/bin/python3 " SURVEY_SOURCE_DIR "/bench/make_dxf_bench.py " +
                              std::to_string(Count) + " " + Path + ".part >/dev/null";
  if (std::system(Command.c_str()) != 0) return {};
  std::filesystem::rename(Path + ".part", Path);
  return Path;
}

std::string CountsText(const TCounts& Counts) {
  std::string S;
  for (const auto& [Kind, N] : Counts) S += Kind + " " + std::to_string(N) + "; ";
  return S;
}

// dxflib's creation interface, counting the entities outside blocks.
class TCountingAdapter : public DL_CreationAdapter {
public:
  TCounts Counts;
  void addBlock(const DL_BlockData&) override { ++FBlockDepth; }
  void endBlock() override { --FBlockDepth; }
  void addPoint(const DL_PointData&) override { Count("POINT"); }
  void addLine(const DL_LineData&) override { Count("LINE"); }
  void addArc(const DL_ArcData&) override { Count("ARC"); }
  void addCircle(const DL_CircleData&) override { Count("CIRCLE"); }
  void addEllipse(const DL_EllipseData&) override { Count("ELLIPSE"); }
  void addPolyline(const DL_PolylineData&) override { Count("POLYLINE"); }
  void addSpline(const DL_SplineData&) override { Count("SPLINE"); }
  void addInsert(const DL_InsertData&) override { Count("INSERT"); }
  void addSolid(const DL_SolidData&) override { Count("SOLID"); }
  void add3dFace(const DL_3dFaceData&) override { Count("3DFACE"); }
  void addMText(const DL_MTextData&) override { Count("MTEXT"); }
  void addText(const DL_TextData&) override { Count("TEXT"); }
  void addHatch(const DL_HatchData&) override { Count("HATCH"); }
  void addImage(const DL_ImageData&) override { Count("IMAGE"); }
  void addLeader(const DL_LeaderData&) override { Count("LEADER"); }

private:
  void Count(const char* Kind) {
    if (FBlockDepth == 0) ++Counts[Kind];
  }
  int FBlockDepth = 0;
};

bool DxflibRead(const std::string& Path, TCounts& Counts) {
  TCountingAdapter Adapter;
  DL_Dxf Dxf;
  if (!Dxf.in(Path, &Adapter)) return false;
  Counts = std::move(Adapter.Counts);
  return true;
}

void BM_Dxflib(benchmark::State& State) {
  const long Count = State.range(0);
  const std::string Path = DrawingFile(Count);
  if (Path.empty()) {
    State.SkipWithError("make_dxf_bench.py failed (python3-ezdxf missing?)");
    return;
  }
  TCounts Counts;
  for (auto _ : State)
    if (!DxflibRead(Path, Counts)) {
      State.SkipWithError("dxflib could not open the file");
      return;
    }
  if (Counts != RecipeCounts(Count))
    State.SkipWithError(("dxflib counts " + CountsText(Counts) + "differ from the recipe's").c_str());
  State.counters["entities"] = static_cast<double>(Count);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(std::filesystem::file_size(Path)));
}
BENCHMARK(BM_Dxflib)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

#ifdef SURVEY_BENCH_OUR_DXF_READER

const char* KindName(TCADEntityKind Kind) {
  switch (Kind & 0x7F) {
    case CADKindPoint: return "POINT";
    case CADKindLine: return "LINE";
    case CADKindSolid: return "SOLID";
    case CADKindCircle: return "CIRCLE";
    case CADKindArc: return "ARC";
    case CADKindEllipse: return "ELLIPSE";
    case CADKindPolyline: return "POLYLINE";
    case CADKindSpline: return "SPLINE";
    case CADKindLeader: return "LEADER";
    case CADKindInsert: return "INSERT";
    case CADKindMText: return "MTEXT";
    case CADKindText: return "TEXT";
    case CADKind3dFace: return "3DFACE";
    case CADKindImageEnt: return "IMAGE";
    case CADKindHatch:
    case CADKindCurvePolygon: return "HATCH";  // a solid hatch
    default: return "OTHER";
  }
}

TCounts OurCounts(TcdDXFConverter& Converter) {
  TCounts Counts;
  if (TcdDXFLayout* Model = Converter.ModelLayout())
    if (TcdDXFBlock* Block = Model->BlockIfAny())
      for (const auto& Child : Block->Children()) ++Counts[KindName(Child->GetEntityKind())];
  return Counts;
}

void BM_LoadDxfFile(benchmark::State& State) {
  using TClock = std::chrono::steady_clock;
  const long Count = State.range(0);
  const std::string Path = DrawingFile(Count);
  if (Path.empty()) {
    State.SkipWithError("make_dxf_bench.py failed (python3-ezdxf missing?)");
    return;
  }
  TCounts Ours, Theirs;
  double OurSeconds = 0, DxflibSeconds = 0;
  for (auto _ : State) {
    {
      TcdDXFConverter Converter;
      const auto Start = TClock::now();
      LoadDxfFile(Converter, Path);
      const double Seconds = std::chrono::duration<double>(TClock::now() - Start).count();
      State.SetIterationTime(Seconds);
      OurSeconds += Seconds;
      Ours = OurCounts(Converter);
    }
    const auto Start = TClock::now();
    DxflibRead(Path, Theirs);
    DxflibSeconds += std::chrono::duration<double>(TClock::now() - Start).count();
  }
  if (Ours != Theirs)
    State.SkipWithError(("our counts " + CountsText(Ours) + "differ from dxflib's " + CountsText(Theirs)).c_str());
  State.counters["per_dxflib"] = DxflibSeconds > 0 ? OurSeconds / DxflibSeconds : 0;
  State.counters["entities"] = static_cast<double>(Count);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(std::filesystem::file_size(Path)));
}
BENCHMARK(BM_LoadDxfFile)->Arg(10000)->Arg(200000)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

#ifdef SURVEY_BENCH_OUR_DXF_PICTURE

// The picture of the drawing of Count entities, loaded once.
TcdDXFImage* BenchPicture(long Count) {
  // Kept to the end of the process (the platform's objects they hold are
  // gone before static objects would be destroyed).
  static auto* Pictures = new std::map<long, std::unique_ptr<TcdDXFImage>>;
  auto& P = (*Pictures)[Count];
  if (!P) {
    const std::string Path = DrawingFile(Count);
    if (Path.empty()) return nullptr;
    RegisterDXFImageClass();
    P = std::make_unique<TcdDXFImage>();
    P->LoadPictureFile(Path);
  }
  return P.get();
}

void BM_DxfImageExportToMetafile(benchmark::State& State) {
  TcdDXFImage* P = BenchPicture(State.range(0));
  if (!P) {
    State.SkipWithError("make_dxf_bench.py failed (python3-ezdxf missing?)");
    return;
  }
  for (auto _ : State) {
    std::unique_ptr<TMetafile> M(P->ExportToMetafile(1000000, 1000000));
    benchmark::DoNotOptimize(M->Handle());
  }
  State.counters["goal_s"] = 1.0;
}
BENCHMARK(BM_DxfImageExportToMetafile)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_DxfImagePaint(benchmark::State& State) {
  TcdDXFImage* P = BenchPicture(State.range(0));
  if (!P) {
    State.SkipWithError("make_dxf_bench.py failed (python3-ezdxf missing?)");
    return;
  }
  TBitmap Bitmap(2000, 2000);
  for (auto _ : State) P->PaintInRect(Bitmap.Canvas(), TRect{0, 0, 2000, 2000});
  State.counters["goal_s"] = State.range(0) == 200000 ? 0.6 : 0;
}
BENCHMARK(BM_DxfImagePaint)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The same paint with the texts hidden: the lines, curves and fills alone,
// as the picture painted before it drew texts.
void BM_DxfImagePaintWithoutTexts(benchmark::State& State) {
  TcdDXFImage* P = BenchPicture(State.range(0));
  if (!P) {
    State.SkipWithError("make_dxf_bench.py failed (python3-ezdxf missing?)");
    return;
  }
  TBitmap Bitmap(2000, 2000);
  P->SetShowTexts(false);
  for (auto _ : State) P->PaintInRect(Bitmap.Canvas(), TRect{0, 0, 2000, 2000});
  P->SetShowTexts(true);
}
BENCHMARK(BM_DxfImagePaintWithoutTexts)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_DxfImageReplayMetafile(benchmark::State& State) {
  TcdDXFImage* P = BenchPicture(State.range(0));
  if (!P) {
    State.SkipWithError("make_dxf_bench.py failed (python3-ezdxf missing?)");
    return;
  }
  std::unique_ptr<TMetafile> M(P->ExportToMetafile(1000000, 1000000));
  TBitmap Bitmap(2000, 2000);
  for (auto _ : State) Bitmap.Canvas()->StretchDraw(TRect{0, 0, 2000, 2000}, M.get());
  State.counters["goal_s"] = 0.5;
}
BENCHMARK(BM_DxfImageReplayMetafile)->Arg(200000)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
