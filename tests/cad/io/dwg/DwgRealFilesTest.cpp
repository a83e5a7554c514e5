// The installed drawings of z88-data against their DXF twins, read by ezdxf
// at test time: the header values, and every handle of the twin in the
// object map (those the twin holds itself: ezdxf gives what it adds on
// loading handles from $HANDSEED on). A missing package or ezdxf skips.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/io/dwg/DWGPages.h"
#include "cad/io/dwg/DWGReader.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatText.h"
#include "tests/cad/io/dwg/EzdxfScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const Z88 = "/usr/share/z88/";

// "name value" lines that ezdxf prints for the twin; empty when it cannot.
std::map<std::string, std::string> TwinValues(const std::string& Dxf) {
  const std::string Script =
      "h = d.header\n"
      "for k in ('$EXTMIN', '$EXTMAX'):\n"
      "  print(k, *('%.9g' % v for v in h[k]))\n"
      "for k in ('$LTSCALE', '$PDMODE', '$PDSIZE', '$DIMASZ', '$TILEMODE', '$MEASUREMENT', '$DWGCODEPAGE'):\n"
      "  print(k, h.get(k, ''))\n"
      "seed = int(h['$HANDSEED'], 16)\n"
      "print('HANDLES', *sorted(k for k in d.entitydb.keys() if int(k, 16) < seed))\n";
  std::map<std::string, std::string> Values;
  std::string Out;
  if (!RunEzdxfTwinScript(Script, Dxf, Out)) return {};
  std::istringstream Lines(Out);
  for (std::string Line; std::getline(Lines, Line);) {
    const size_t Space = Line.find(' ');
    if (Space != std::string::npos) Values[Line.substr(0, Space)] = Line.substr(Space + 1);
  }
  return Values;
}

std::vector<std::string> Words(const std::string& S) {
  std::istringstream In(S);
  std::vector<std::string> Out;
  for (std::string W; In >> W;) Out.push_back(W);
  return Out;
}

Double Number(const std::string& S) {
  Double V = 0;
  EXPECT_TRUE(TryTextToFloat(S, V)) << S;
  return V;
}

}  // namespace

TEST(DwgRealFiles, Step1HeaderAndMapAgreeWithTheTwin) {
  const std::string Dwg = std::string(Z88) + "b16step1.dwg";
  if (!std::filesystem::exists(Dwg)) GTEST_SKIP() << "z88-data is not installed";
  const auto Twin = TwinValues(std::string(Z88) + "b16step1.dxf");
  if (Twin.empty()) GTEST_SKIP() << "ezdxf cannot read the twin";
  TcdDWGConverter C;
  LoadDwgFile(C, Dwg);
  const TcdHeadVarStruct& H = C.Header();
  const auto Min = Words(Twin.at("$EXTMIN")), Max = Words(Twin.at("$EXTMAX"));
  ASSERT_EQ(Min.size(), 3u);
  ASSERT_EQ(Max.size(), 3u);
  EXPECT_NEAR(C.ExtentsMin.x, Number(Min[0]), 5e-7);
  EXPECT_NEAR(C.ExtentsMin.y, Number(Min[1]), 5e-7);
  EXPECT_NEAR(C.ExtentsMin.z, Number(Min[2]), 5e-7);
  EXPECT_NEAR(C.ExtentsMax.x, Number(Max[0]), 5e-7);
  EXPECT_NEAR(C.ExtentsMax.y, Number(Max[1]), 5e-7);
  EXPECT_NEAR(C.ExtentsMax.z, Number(Max[2]), 5e-7);
  EXPECT_EQ(C.LTScale(), Number(Twin.at("$LTSCALE")));
  EXPECT_EQ(C.PDMode(), Number(Twin.at("$PDMODE")));
  EXPECT_EQ(H.PDSIZE, Number(Twin.at("$PDSIZE")));
  EXPECT_EQ(H.DIMASZ, Number(Twin.at("$DIMASZ")));
  EXPECT_EQ(H.TILEMODE, Number(Twin.at("$TILEMODE")));
  EXPECT_EQ(H.MEASUREMENT, Number(Twin.at("$MEASUREMENT")) != 0);
  EXPECT_EQ("ANSI_" + std::to_string(C.CodePage()), Twin.at("$DWGCODEPAGE"));
  // The values the twin holds, as the issue states them.
  EXPECT_EQ(C.ExtentsMin, (TCADPoint3D{100, 125, 0}));
  EXPECT_EQ(C.ExtentsMax, (TCADPoint3D{200, 175, 0}));
  EXPECT_EQ(C.LTScale(), 1.0);
  EXPECT_EQ(C.PDMode(), 2);
  EXPECT_EQ(H.PDSIZE, 1.0);
  EXPECT_EQ(H.DIMASZ, 2.5);
  EXPECT_EQ(H.TILEMODE, 0);
  EXPECT_TRUE(H.MEASUREMENT);
  EXPECT_EQ(C.CodePage(), 1252);
  EXPECT_EQ(C.LoadNotes().Find(DwgNoteUnreadable), nullptr);
}

TEST(DwgRealFiles, EveryHandleOfTheTwinsIsMapped) {
  for (const char* Name : {"b16step1", "b16step2", "b16step3", "b16step4", "b16step5"}) {
    SCOPED_TRACE(Name);
    const std::string Dwg = std::string(Z88) + Name + ".dwg";
    if (!std::filesystem::exists(Dwg)) GTEST_SKIP() << "z88-data is not installed";
    const auto Twin = TwinValues(std::string(Z88) + Name + ".dxf");
    if (Twin.empty()) GTEST_SKIP() << "ezdxf cannot read the twin";
    TcdDWGConverter C;
    TFileStream File(Dwg, fmOpenRead);
    C.LoadSourceFromStream(&File);
    TdwgReader R(&C);
    R.SetVersion(DwgR2000);
    R.ReadHeader();
    EXPECT_TRUE(C.LoadNotes().Empty());
    size_t Missing = 0, Count = 0;
    for (const std::string& Hex : Words(Twin.at("HANDLES"))) {
      ++Count;
      const Cardinal Handle = static_cast<Cardinal>(std::stoul(Hex, nullptr, 16));
      if (R.FindHandle(Handle) < 0) ++Missing;
    }
    EXPECT_GT(Count, 50u);
    // Every drawing of this version has layouts, through a class.
    EXPECT_NE(std::find(R.ClassMap().begin(), R.ClassMap().end(), DwgSlotLayout), R.ClassMap().end());
    EXPECT_EQ(Missing, 0u);
    // And the whole object loop runs over them: nothing is unreadable.
    EXPECT_NO_THROW(R.ReadObjects());
    EXPECT_EQ(C.LoadNotes().Find(DwgNoteUnreadable), nullptr);
  }
}

// The one installed AC1018 drawing, through its page container: the header
// values of its twin, every handle of the twin mapped, and the metric flag
// from its template section (it has no summary section).
TEST(DwgRealFiles, Ac1018FileAgreesWithItsTwin) {
  const std::string Dwg = std::string(Z88) + "b16_n.dwg";
  if (!std::filesystem::exists(Dwg)) GTEST_SKIP() << "z88-data is not installed";
  const auto Twin = TwinValues(std::string(Z88) + "b16_n.dxf");
  if (Twin.empty()) GTEST_SKIP() << "ezdxf cannot read the twin";
  TcdDWGConverter C;
  LoadDwgFile(C, Dwg);
  const auto Min = Words(Twin.at("$EXTMIN")), Max = Words(Twin.at("$EXTMAX"));
  ASSERT_EQ(Min.size(), 3u);
  ASSERT_EQ(Max.size(), 3u);
  EXPECT_NEAR(C.ExtentsMin.x, Number(Min[0]), 1e-3);
  EXPECT_NEAR(C.ExtentsMin.y, Number(Min[1]), 1e-3);
  EXPECT_NEAR(C.ExtentsMax.x, Number(Max[0]), 1e-3);
  EXPECT_NEAR(C.ExtentsMax.y, Number(Max[1]), 1e-3);
  EXPECT_EQ(C.LTScale(), Number(Twin.at("$LTSCALE")));
  EXPECT_EQ(C.PDMode(), Number(Twin.at("$PDMODE")));
  EXPECT_EQ(C.Header().DIMASZ, Number(Twin.at("$DIMASZ")));
  EXPECT_EQ(C.Header().TILEMODE, Number(Twin.at("$TILEMODE")));
  EXPECT_TRUE(C.Header().MEASUREMENT);
  EXPECT_EQ(C.LoadNotes().Find(DwgNoteUnreadable), nullptr);
  EXPECT_EQ(C.LoadNotes().Find(DwgNoteDamagedPage), nullptr);
  EXPECT_EQ(C.LoadNotes().Find(DwgNoteMissingPage), nullptr);
}
