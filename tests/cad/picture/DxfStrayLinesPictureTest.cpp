// Damaged drawings painted on the map's path (the recording the map makes,
// played) against their clean twins: a stray line or a value that does not
// fit its group changes nothing the map shows beyond what the reader leaves
// out, and never draws at the origin what the file does not hold.
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Text with every Old replaced by New (Old must be there).
std::string StrayFreeTwin(std::string Text, const std::string& Old, const std::string& New) {
  const size_t At = Text.find(Old);
  EXPECT_NE(At, std::string::npos) << Old;
  while (Text.find(Old) != std::string::npos) Text.replace(Text.find(Old), Old.size(), New);
  return Text;
}

// A drawing of two lines and a circle, its circle's groups given.
std::string CircleDrawingWithGroups(const std::string& CircleGroups) {
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
         "0\nLINE\n5\nA1\n8\n0\n10\n0\n20\n0\n11\n40\n21\n30\n"
         "0\nCIRCLE\n5\nA2\n8\n0\n" +
         CircleGroups +
         "0\nLINE\n5\nA3\n8\n0\n10\n40\n20\n0\n11\n0\n21\n30\n"
         "0\nENDSEC\n0\nEOF\n";
}

}  // namespace

TEST(DxfStrayLinesPicture, DamagedDrawingsPaintAsTheirCleanTwins) {
  struct TCase {
    const char* Name;
    std::string Damaged, Clean;
  };
  const std::string Handle = CadFixtureText("stray_zero_after_handle.dxf");
  const std::string Styles = CadFixtureText("dimstyle_style_name_for_handle.dxf");
  const TCase Cases[] = {
      {"a stray \"0\" between a point's handle code and its handle", Handle,
       StrayFreeTwin(Handle, "POINT\n  5\n0\n3B\n", "POINT\n  5\n3B\n")},
      {"dimension styles naming their text style where its handle belongs", Styles,
       StrayFreeTwin(Styles, "340\nStandard\n", "")},
      {"a circle with empty extrusion values", CircleDrawingWithGroups("10\n20\n20\n15\n40\n8\n210\n\n220\n\n230\n\n"),
       CircleDrawingWithGroups("10\n20\n20\n15\n40\n8\n")},
      {"a circle written with decimal commas (read up to the comma)",
       CircleDrawingWithGroups("10\n20,5\n20\n15\n40\n8,25\n"), CircleDrawingWithGroups("10\n20\n20\n15\n40\n8\n")},
      {"strays close together between the circle and the last line",
       StrayFreeTwin(CircleDrawingWithGroups("10\n20\n20\n15\n40\n8\n"), "0\nLINE\n5\nA3\n",
                     "0\nENDSEC\n0\nSECTION\n3.5\nLINE\n5\nA3\n"),
       CircleDrawingWithGroups("10\n20\n20\n15\n40\n8\n")},
      // The "0" and the whole radius after it could each be the radius: the
      // circle is left out, never drawn with radius 0 at its centre.
      {"a 0 between a circle's radius code and its whole radius", CircleDrawingWithGroups("10\n20\n20\n15\n40\n0\n8\n"),
       StrayFreeTwin(CircleDrawingWithGroups(""), "0\nCIRCLE\n5\nA2\n8\n0\n", "")},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    auto Damaged = PictureOfDxfText(Case.Damaged);
    auto Clean = PictureOfDxfText(Case.Clean);
    std::unique_ptr<TMetafile> Meta[2] = {ExportAsTheMap(*Damaged), ExportAsTheMap(*Clean)};
    const TRect Frame{0, 0, 800, 600};
    const TInkedPicture Played[2] = {PlayedAt(*Meta[0], Frame, 801, 601), PlayedAt(*Meta[1], Frame, 801, 601)};
    ASSERT_GT(Played[1].Inked, 100);
    EXPECT_EQ(InkedAPixelOff(Played[0], Played[1]), 0);
    EXPECT_EQ(InkedAPixelOff(Played[1], Played[0]), 0);
    EXPECT_NEAR(static_cast<double>(Played[0].Inked), static_cast<double>(Played[1].Inked), Played[1].Inked * 0.01);
  }
}
