// The writer's sample drawings: they read as written in every version the
// writer makes, and the fuzz seeds in fuzz/corpus/fuzz_dwg_ac1015 are
// exactly them (SURVEY_UPDATE_DWG_SEEDS=1 writes them anew).
#include "cad/io/dwg/DWGConverter.h"
#include "platform/classes/Streams.h"
#include "tests/cad/io/dwg/DwgTestDecoders.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Each version's sample is built in memory, loaded and checked as a model, then compared byte for
// byte with its stored seed; in update mode the seed is rewritten just before that comparison.
TEST(DwgSeeds, SamplesReadAsWrittenAndSeedTheFuzzer) {
  // Swaps the decoder rows of slots 19, 49 and 82 until it goes out of scope, so it must exist
  // before the first load.
  dwgtest::TInstalled Decoders;
  const std::filesystem::path Corpus =
      std::filesystem::path(SURVEY_TEST_DATA) / ".." / ".." / "fuzz" / "corpus" / "fuzz_dwg_ac1015";
  // Only the variable's presence counts: setting it to 0 also rewrites the seeds.
  const bool Update = std::getenv("SURVEY_UPDATE_DWG_SEEDS") != nullptr;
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
    const std::filesystem::path Seed = Corpus / (std::string("writer_") + Tag + ".dwg");
    if (Update) {
      std::filesystem::create_directories(Corpus);
      dwgw::WriteFile(Seed.string(), Sample);
    }
    // A seed that cannot be opened reads as empty, so the comparison below fails.
    std::ifstream In(Seed, std::ios::binary);
    const dwgw::Bytes Stored{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(Stored == Sample) << Seed << " differs from the writer's sample";
  }
}
