#pragma once
// Helpers of the tests of table records, block references, hatches and
// splines: a writer-made file loaded into a drawing (the reader kept, so
// that its object map can be asked afterwards), the fields of a line, and
// the writer's samples checked against the fuzz seeds made of them.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/database/DXFEntities.h"
#include "platform/classes/Streams.h"
#include "tests/support/dwg/DwgWriter.h"
#include "tests/support/dwg/DwgWriterTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace dwgdraw {

inline const char* Tag(int Version) { return Version == 4 ? "AC1012" : Version == 5 ? "AC1014" : "AC1015"; }

struct TDrawing {
  TcdDWGConverter Converter;
  std::unique_ptr<TdwgReader> Reader;
  TcdDXFBlock* Model() const { return Converter.LayoutAt(0)->Block(); }
  TcdDXFEntity* ByHandle(Cardinal Handle) const { return Reader->ObjectByHandle(Handle); }
};

// The file of the objects (and classes) loaded as a picture loads it: the
// reader's whole run, then the draw order and the layouts.
inline std::unique_ptr<TDrawing> Load(int Version, const std::vector<dwgw::TObject>& Objects,
                                      const std::vector<dwgw::TClass>& Classes = {},
                                      const std::function<void(TcdDWGConverter&)>& Prepare = nullptr) {
  dwgw::TFileWriter W(Tag(Version));
  W.Objects = Objects;
  W.Classes = Classes;
  const dwgw::Bytes Data = W.Build();
  auto D = std::make_unique<TDrawing>();
  TMemoryStream S;
  S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  D->Converter.LoadSourceFromStream(&S);
  if (Prepare) Prepare(D->Converter);
  D->Reader = std::make_unique<TdwgReader>(&D->Converter);
  D->Reader->SetVersion(static_cast<Byte>(Version));
  D->Reader->ReadAll();
  D->Converter.ApplyDrawOrder();
  D->Converter.PrepareViewAndLayouts();
  return D;
}

// A line's fields (start A, end B) as each version stores them.
inline std::function<void(dwgw::TBitWriter&)> LineFields(int Version, dwgw::TPoint A, dwgw::TPoint B) {
  return [=](dwgw::TBitWriter& W) {
    if (Version <= 5) {
      W.BD3(A[0], A[1], A[2]);
      W.BD3(B[0], B[1], B[2]);
    } else {
      W.B(0);
      W.RD(A[0]);
      W.DD(B[0], A[0]);
      W.RD(A[1]);
      W.DD(B[1], A[1]);
      W.RD(A[2]);
      W.DD(B[2], A[2]);
    }
    W.BT(0, Version);
    W.BE(0, 0, 1, Version);
  };
}

// A line entity on a layer, in the model space (Owner 0) or owned.
inline dwgw::TObject Line(int Version, uint32_t Handle, uint32_t Layer, uint32_t Owner = 0,
                          dwgw::TPoint A = {0, 0, 0}, dwgw::TPoint B = {10, 0, 0}) {
  dwgw::TEntityCommon C;
  C.Layer = Layer;
  if (Owner) {
    C.Mode = 0;
    C.Owner = Owner;
  }
  return dwgw::EntityObject(Version, Handle, 19, C, LineFields(Version, A, B));
}

// The source tree's corpus of a fuzz target.
inline std::filesystem::path SeedCorpus(const char* Target = "fuzz_dwg_ac1015") {
  return std::filesystem::path(SURVEY_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / Target;
}

// The stored fuzz seed is exactly the writer's sample; with
// SURVEY_UPDATE_DWG_SEEDS set it is written anew first.
inline void ExpectSeed(const std::filesystem::path& Seed, const dwgw::Bytes& Sample) {
  if (std::getenv("SURVEY_UPDATE_DWG_SEEDS") != nullptr) {
    std::filesystem::create_directories(Seed.parent_path());
    dwgw::WriteFile(Seed.string(), Sample);
  }
  std::ifstream In(Seed, std::ios::binary);
  const dwgw::Bytes Stored{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(Stored == Sample) << Seed << " differs from the writer's sample";
}

// Every load note but the missing font's fails the test.
inline void ExpectOnlyMissingFontNotes(const TcdDXFConverter& C) {
  for (const TcdLoadNote& N : C.LoadNotes().Items())
    if (N.Kind != CADNoteMissingFont) ADD_FAILURE() << DwgNoteText(N);
}

}  // namespace dwgdraw
