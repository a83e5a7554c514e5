// The metafile export of a drawing picture as the map's background asks for
// it: a recording that passes what a metafile holds is raised (never handed
// back as an empty picture), and Escape stops a long export between
// entities, inside one entity's long fill and during the last entity, as it
// stops a load.
#include "cad/picture/DXFImage.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/Restore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Count lines side by side, one unit apart.
std::string LinesDrawing(Integer Count) {
  TDxfGroups W;
  W.BeginEntities();
  for (Integer I = 0; I < Count; ++I) W.Line("", "0", I, 0, I, 100);
  return W.EndSection().Eof().Text();
}

}  // namespace

TEST(DxfImageExport, ARecordingTooLargeForAMetafileIsRaised) {
  auto Image = PictureOfDxfText(LinesDrawing(400));
  {
    // A limit a few lines pass (the 2 GB of a real metafile, made small).
    struct TLimit {
      size_t Before = SetMetafileRecordingLimit(4096);
      ~TLimit() { SetMetafileRecordingLimit(Before); }
    } Limit;
    try {
      std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(1000000, 1000000));
      ADD_FAILURE() << "an export of " << (Meta && Meta->Handle() ? "a picture" : "an empty picture")
                    << " past the limit";
    } catch (const EInvalidGraphic& E) {
      EXPECT_NE(E.Message().find("could not be drawn"), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find("metafile holds"), std::string::npos) << E.Message();
    }
  }
  // Within the limit the same drawing exports.
  std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(1000000, 1000000));
  ASSERT_TRUE(Meta);
  EXPECT_FALSE(Meta->Empty());
}

TEST(DxfImageExport, EscapeStopsAnExportBetweenEntities) {
  TRestore<bool> EveryStep{TcdDXFImage::ReportEveryReadingStep, true};
  const Integer Count = 2000;
  auto Image = PictureOfDxfText(LinesDrawing(Count));
  Integer Reports = 0;
  Byte LastPercent = 0;
  bool Press = true;
  Image->SetOnProgress([&](TObject*, TProgressStage, Byte Percent, bool, const TRect&, const std::string&) {
    LastPercent = Percent;
    if (++Reports == 10 && Press) PostWindowSystemEscape();
  });
  EXPECT_THROW(std::unique_ptr<TMetafile>(Image->ExportToMetafile(1000000, 1000000)), EAbort);
  // Seen at the next look: the rest of the drawing was not drawn.
  EXPECT_EQ(Reports, 10);
  EXPECT_LT(LastPercent, 5);
  // Without Escape the export runs through, its share rising to the whole.
  Reports = 0;
  Press = false;
  std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(1000000, 1000000));
  EXPECT_FALSE(Meta->Empty());
  EXPECT_EQ(Reports, Count);
  EXPECT_GE(LastPercent, 99);
}

namespace {

// One solid hatch of Count small square boundaries in rows over a
// 1000-unit drawing: one entity whose fill takes the whole export.
std::string OneHatchOfSquares(Integer Count) {
  TDxfGroups W;
  W.BeginEntities();
  W.G(0, "HATCH").G(5, "2F").G(8, "0").G(62, "1").G(2, "SOLID").G(70, "1").G(91, std::to_string(Count).c_str());
  const Integer PerRow = 200;
  const Double Step = 1000.0 / PerRow;
  for (Integer I = 0; I < Count; ++I) {
    const Double X = (I % PerRow) * Step, Y = (I / PerRow) * Step;
    const std::string X0 = std::to_string(X), Y0 = std::to_string(Y), X1 = std::to_string(X + Step / 2),
                      Y1 = std::to_string(Y + Step / 2);
    W.G(92, "3").G(72, "0").G(73, "1").G(93, "4");
    W.G(10, X0.c_str()).G(20, Y0.c_str()).G(10, X1.c_str()).G(20, Y0.c_str());
    W.G(10, X1.c_str()).G(20, Y1.c_str()).G(10, X0.c_str()).G(20, Y1.c_str());
    W.G(97, "0");
  }
  W.G(98, "0");
  return W.EndSection().Eof().Text();
}

}  // namespace

// Escape was looked at between entities only: a single hatch of 100,000
// boundaries was drawn to its end, and the map took it after Escape. The
// fill looks at it (and reports) as it goes, and stops at the next look.
TEST(DxfImageExport, EscapeStopsAnExportInsideOneEntitysFill) {
  TRestore<bool> EveryStep{TcdDXFImage::ReportEveryReadingStep, true};
  auto Image = PictureOfDxfText(OneHatchOfSquares(20000));
  Integer Reports = 0;
  bool Press = false;
  Image->SetOnProgress([&](TObject*, TProgressStage, Byte, bool, const TRect&, const std::string&) {
    // The first report comes before the hatch, the next from inside it.
    if (++Reports == 2 && Press) PostWindowSystemEscape();
  });
  Int64 Before = RegionWorkCount();
  std::unique_ptr<TMetafile> Meta(Image->ExportToMetafile(1000000, 1000000));
  const Int64 Whole = RegionWorkCount() - Before;
  ASSERT_FALSE(Meta->Empty());
  const Integer All = Reports;
  EXPECT_GE(All, 4) << "the fill reports from inside";

  Reports = 0;
  Press = true;
  Before = RegionWorkCount();
  EXPECT_THROW(std::unique_ptr<TMetafile>(Image->ExportToMetafile(1000000, 1000000)), EAbort);
  EXPECT_EQ(Reports, 2) << "seen at the next look";
  EXPECT_LT(RegionWorkCount() - Before, Whole) << "the rest of the fill was not made";
}

// Escape pressed while the last entity was drawn (it may take the whole
// export) was never seen: the export ended as if nothing had been pressed.
TEST(DxfImageExport, EscapePressedWhileTheLastEntityIsDrawnStopsTheExport) {
  TRestore<bool> EveryStep{TcdDXFImage::ReportEveryReadingStep, true};
  auto Image = PictureOfDxfText(LinesDrawing(3));
  Integer Reports = 0;
  Image->SetOnProgress([&](TObject*, TProgressStage, Byte, bool, const TRect&, const std::string&) {
    // The third report comes before the last line.
    if (++Reports == 3) PostWindowSystemEscape();
  });
  EXPECT_THROW(std::unique_ptr<TMetafile>(Image->ExportToMetafile(1000000, 1000000)), EAbort);
  EXPECT_EQ(Reports, 3);
}
