// The metafile export of a drawing picture as the map's background asks for
// it: a recording that passes what a metafile holds is raised (never handed
// back as an empty picture), and Escape stops a long export between
// entities, as it stops a load.
#include "cad/picture/DXFImage.h"
#include "platform/controls/WinApi.h"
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
