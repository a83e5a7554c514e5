// The writer's sample drawings: they read as written in every version the
// writer makes, and the fuzz seeds in fuzz/corpus/fuzz_dwg_ac1015 are
// exactly them (SURVEY_UPDATE_DWG_SEEDS=1 writes them anew).
#include "cad/io/dwg/DWGConverter.h"
#include "cad/picture/DWGImage.h"
#include "cad/io/dwg/DWGReader.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"
#include "platform/graphics/Graphics.h"
#include "platform/classes/Streams.h"
#include "tests/cad/io/dwg/DwgDrawingSupport.h"
#include "tests/cad/picture/DwgPictureSupport.h"
#include "tests/cad/io/dwg/DwgTestDecoders.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <string>

TEST(DwgSeeds, SamplesReadAsWrittenAndSeedTheFuzzer) {
  dwgtest::TInstalled Decoders;
  for (const char* Tag : {"AC1012", "AC1013", "AC1014", "AC1015"}) {
    SCOPED_TRACE(Tag);
    const dwgw::Bytes Sample = dwgw::SampleFile(Tag);
    TcdDWGConverter C;
    TMemoryStream S;
    S.WriteBuffer(Sample.data(), static_cast<Int64>(Sample.size()));
    LoadDwgStream(C, &S, Tag);
    EXPECT_TRUE(C.LoadNotes().Empty());
    EXPECT_EQ(C.LayoutAt(0)->Block()->CountChildEntities(), 3);
    EXPECT_EQ(C.PDMode(), 2);
    EXPECT_EQ(C.Header().DIMPOST, "<> m");
    dwgdraw::ExpectSeed(dwgdraw::SeedCorpus() / (std::string("writer_") + Tag + ".dwg"), Sample);
  }
}

// The entity samples: every decoded kind in the model space, the meshes'
// odd counts and face indices painted without harm; they seed the fuzzer too.
TEST(DwgSeeds, EntitySamplesLoadPaintAndSeedTheFuzzer) {
  for (const char* Tag : {"AC1012", "AC1014", "AC1015"}) {
    SCOPED_TRACE(Tag);
    const dwgw::Bytes Sample = dwgw::EntitySampleFile(Tag);
    TcdDWGImage Picture;
    dwgdraw::LoadPicture(Picture, Sample);
    TcdDXFConverter* C = Picture.Converter();
    TcdDXFBlock* Model = C->LayoutAt(0)->Block();
    std::string Kinds;
    for (Integer K = 0; K < Model->CountChildEntities(); ++K) Kinds += Model->ChildEntityAt(K)->GetEntityName() + " ";
    ASSERT_EQ(Model->CountChildEntities(), 13) << Kinds;
    // The polygon mesh: M 2, N replaced by its density 3 with 4 vertices;
    // the face mesh's record names vertex -3 and 4 of 3.
    // The Skip-th polyline of the flags (the light-weight one is closed too).
    const auto Heavy = [&](Integer Flags, Integer Skip = 0) -> TcdDWGPolyline* {
      for (Integer K = 0; K < Model->CountChildEntities(); ++K)
        if (auto* P = dynamic_cast<TcdDWGPolyline*>(Model->ChildEntityAt(K)); P && P->Flags() == Flags && Skip-- == 0)
          return P;
      return nullptr;
    };
    auto* Mesh = Heavy(TcdDXFPolyline::PolygonMeshFlag);
    ASSERT_NE(Mesh, nullptr);
    EXPECT_EQ(Mesh->MeshM(), 2);
    EXPECT_EQ(Mesh->MeshN(), 3);
    EXPECT_EQ(Mesh->VertexCount(), 4);
    auto* Faces = Heavy(TcdDXFPolyline::PolyfaceFlag);
    ASSERT_NE(Faces, nullptr);
    ASSERT_EQ(Faces->VertexCount(), 4);
    EXPECT_EQ(Faces->VertexAt(3)->FaceIndex4(), -3);
    // The 2-D polyline at elevation 3: its first vertex of width -2.
    auto* Poly = Heavy(TcdDXFPolyline::ClosedFlag, 1);
    ASSERT_NE(Poly, nullptr);
    ASSERT_EQ(Poly->VertexCount(), 3);
    EXPECT_EQ(Poly->VertexAt(0)->StartWidth(), 2.0f);
    EXPECT_EQ(Poly->VertexAt(0)->EndWidth(), 2.0f);
    EXPECT_EQ(Poly->VertexAt(1)->Point().z, 3);
    EXPECT_EQ(static_cast<TcdDXFMText*>(Model->ChildEntityAt(8))->Text, "line^Ione^Jline two");
    TBitmap Bitmap(64, 64);
    Picture.PaintInRect(Bitmap.Canvas(), TRect{0, 0, 64, 64});
    dwgdraw::ExpectSeed(dwgdraw::SeedCorpus() / (std::string("writer_entities_") + Tag + ".dwg"), Sample);
  }
}

// The paged, release-12 and page-decompressor targets' seeds: the writer's
// samples of those versions and a few compressed pages (the first byte picks
// the method, the next two the output's size).
TEST(DwgSeeds, PagedAndRelease12SamplesSeedTheirFuzzers) {
  dwgw::Bytes Plain;
  for (int K = 0; K < 300; ++K) Plain.push_back(static_cast<uint8_t>(K % 7 == 0 ? K : K % 5));
  const auto Page = [&](uint8_t Method, const dwgw::Bytes& Packed) {
    dwgw::Bytes Seed = Packed;
    Seed.insert(Seed.begin(), {Method, static_cast<uint8_t>(Plain.size() >> 8), static_cast<uint8_t>(Plain.size())});
    return Seed;
  };
  const struct {
    const char* Target;
    const char* Name;
    dwgw::Bytes Data;
  } Seeds[] = {
      {"fuzz_dwg_ac1018", "writer_AC1018.dwg", dwgw::SampleFile("AC1018")},
      {"fuzz_dwg_ac1018", "writer_entities_AC1018.dwg", dwgw::EntitySampleFile("AC1018")},
      {"fuzz_dwg_ac1021", "writer_AC1021.dwg", dwgw::SampleFile("AC1021")},
      {"fuzz_dwg_ac1021", "writer_entities_AC1021.dwg", dwgw::EntitySampleFile("AC1021")},
      {"fuzz_dwg_r12", "writer_AC1009.dwg", dwgw::R12SampleFile()},
      {"fuzz_dwg_pages", "ac1018_page", Page(0, dwgw::CompressAC1018(Plain))},
      {"fuzz_dwg_pages", "ac1021_page", Page(1, dwgw::CompressAC1021(Plain))},
      {"fuzz_dwg_pages", "code_words", Page(2 | 8 << 2, dwgw::Bytes(765, 7))},
  };
  for (const auto& S : Seeds) {
    SCOPED_TRACE(S.Name);
    dwgdraw::ExpectSeed(dwgdraw::SeedCorpus(S.Target) / S.Name, S.Data);
    if (std::string(S.Target) == "fuzz_dwg_pages") continue;
    TcdDWGConverter C;
    TMemoryStream M;
    M.WriteBuffer(S.Data.data(), static_cast<Int64>(S.Data.size()));
    EXPECT_NO_THROW(LoadDwgStream(C, &M, S.Name));
  }
}
