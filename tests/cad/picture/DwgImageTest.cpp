// The binary drawing as a picture: opening the installed AC1015 drawing,
// messages that name the file, the metric flag, cancelling a load.
#include "cad/io/dwg/DWGConverter.h"
#include "cad/picture/DWGImage.h"
#include "cad/io/dwg/DWGReader.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Picture.h"
#include "cad/model/database/DXFViewport.h"
#include "platform/rtl/Exceptions.h"
#include "tests/cad/io/dwg/DwgTestDecoders.h"
#include "tests/support/TempFiles.h"
#include "tests/support/dwg/DwgWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The tests pass the returned path to the loader and then look for the same string at the start of
// the error message, so it has to reach both places unchanged.
std::string WriteDrawing(const std::string& Name, const dwgw::Bytes& Data) {
  const std::string Path = TestTempFolder("dwg-image") + "/" + Name;
  dwgw::WriteFile(Path, Data);
  return Path;
}

}  // namespace

TEST(DwgImage, OpensTheInstalledDrawing) {
  const std::string Dwg = "/usr/share/z88/b16step1.dwg";
  // Without the z88 data the test counts as skipped, so a run on such a machine says nothing about
  // this drawing.
  if (!std::filesystem::exists(Dwg)) GTEST_SKIP() << "z88-data is not installed";
  TcdDWGImage Picture;
  EXPECT_NE(dynamic_cast<TcdDWGConverter*>(Picture.Converter()), nullptr);  // before any load too
  Picture.LoadPictureFile(Dwg);
  auto* C = dynamic_cast<TcdDWGConverter*>(Picture.Converter());
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->ExtentsMin, (TCADPoint3D{100, 125, 0}));
  EXPECT_EQ(C->ExtentsMax, (TCADPoint3D{200, 175, 0}));
  EXPECT_EQ(C->PDMode(), 2);
  EXPECT_EQ(C->CodePage(), 1252);
  // Find gives nullptr when no note of that kind was recorded, so this states that no object was
  // noted as unreadable.
  EXPECT_EQ(C->LoadNotes().Find(DwgNoteUnreadable), nullptr);
  EXPECT_TRUE(Picture.GetMetricFlag());
  EXPECT_EQ(Picture.ClipboardFormat, DWGClipboardFormat());
  // Saving writes back the bytes read.
  TMemoryStream Out;
  Picture.WritePictureStream(&Out);
  EXPECT_EQ(Out.Size(), static_cast<Int64>(std::filesystem::file_size(Dwg)));
}

// One picture takes every bad file in turn. The converter it held at the start must still be the
// current one after each failure, which the pointer comparison shows.
TEST(DwgImage, BadFilesGiveMessagesNamingTheFile) {
  TcdDWGImage Picture;
  const TcdDXFConverter* Shown = Picture.Converter();
  // The first row has a known version tag but only ten bytes, so it gets past the version check
  // and fails on the header. The other rows fail on the tag itself; the last is 64 zero bytes, so
  // its message is matched only up to the colon.
  const struct {
    const char* Name;
    dwgw::Bytes Data;
    const char* Message;
  } Rows[] = {
      {"short.dwg", {'A', 'C', '1', '0', '1', '5', 0, 0, 0, 0}, "DWG file header is corrupted"},
      {"new.dwg", {'A', 'C', '1', '0', '1', '6', 0, 0, 0, 0}, "Unsupported new DWG version ID: \"AC1016\""},
      {"old.dwg", {'A', 'B', 'C', 'D', 'E', 'F', 0, 0}, "Unsupported old DWG version ID: \"ABCDEF\""},
      {"later.dwg", dwgw::Bytes(64, 0), "Unsupported old DWG version ID:"},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    const std::string Path = WriteDrawing(Row.Name, Row.Data);
    try {
      Picture.LoadPictureFile(Path);
      ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
      // Searching backwards from position 0 can match only at position 0, so this is a test for a
      // prefix.
      EXPECT_EQ(E.Message().rfind(Path + ": ", 0), 0u) << E.Message();
      EXPECT_NE(E.Message().find(Row.Message), std::string::npos) << E.Message();
    }
    EXPECT_EQ(Picture.Converter(), Shown);  // a failed load changes nothing
  }
  // A locator whose offset and size wrap past the file's end.
  dwgw::Bytes File = dwgw::SampleFile("AC1015");
  // The locator at byte 25 is a one-byte number, then a four-byte offset and a four-byte size, low
  // byte first. Both become 0x7FFFFFF0 (F0 FF FF 7F). Their sum is 0xFFFFFFE0, which is -32 in
  // signed 32 bits and would pass a plain "ends before the file does" comparison.
  for (int K = 0; K < 4; ++K) File[25 + 1 + K] = File[25 + 5 + K] = static_cast<uint8_t>(0x7FFFFFF0u >> (8 * K));
  const std::string Path = WriteDrawing("wrap.dwg", File);
  try {
    Picture.LoadPictureFile(Path);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message().rfind(Path + ": DWG file header is corrupted", 0), 0u) << E.Message();
  }
}

// Isolines stays at 4 in both rounds, so a flag taken from that field by mistake would be true
// both times and fail the round where Measurement is 0.
TEST(DwgImage, MetricFlagFollowsMeasurementNotIsolines) {
  for (const uint32_t Measurement : {0u, 1u}) {
    dwgw::TFileWriter W;
    W.Header.Isolines = 4;
    W.Measurement = Measurement;
    TcdDWGImage Picture;
    TMemoryStream S;
    const dwgw::Bytes File = W.Build();
    S.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
    Picture.ReadPictureStream(&S);
    EXPECT_EQ(Picture.GetMetricFlag(), Measurement != 0);
  }
}

TEST(DwgImage, EscapeDuringALoadStopsItAndChangesNothing) {
  dwgtest::TInstalled Decoders;
  dwgw::TFileWriter W;
  for (uint32_t H = 1; H <= 2000; ++H) W.Objects.push_back(dwgtest::Entity(H));
  const dwgw::Bytes File = W.Build();
  TcdDWGImage Picture;
  TcdDXFConverter* Shown = Picture.Converter();
  int Running = 0;
  // Running counts the starting stages, not the percent reports. The first one asks for the load
  // to stop, which surfaces as EAbort; the count of 1 checked below shows that the load did not
  // start over.
  Picture.SetOnProgress([&](TObject*, TProgressStage Stage, Byte, bool, const TRect&, const std::string&) {
    if (Stage == psStarting && ++Running == 1) Picture.RestartSourceReading();
  });
  Picture.LastProgressTick = -1;
  TMemoryStream S;
  S.WriteBuffer(File.data(), static_cast<Int64>(File.size()));
  EXPECT_THROW(Picture.ReadPictureStream(&S), EAbort);
  EXPECT_EQ(Running, 1);
  EXPECT_EQ(Picture.Converter(), Shown);
  // Without Escape the same drawing loads whole.
  Picture.SetOnProgress(nullptr);
  // The stream is used again as the stopped load left it, with no rewind here, so the read must
  // find the beginning of the drawing by itself.
  Picture.ReadPictureStream(&S);
  EXPECT_EQ(Picture.Converter()->LayoutAt(0)->Block()->CountChildEntities(), 2000);
}

TEST(DwgImage, DwgAndDwtAreRegisteredPictureFormats) {
  const std::string Dwg = "/usr/share/z88/b16step5.dwg";
  if (!std::filesystem::exists(Dwg)) GTEST_SKIP() << "z88-data is not installed";
  RegisterDWGImageClass();
  const std::string Filter = GraphicFilter(TGraphic::StaticClass());
  EXPECT_NE(Filter.find("*.dwg"), std::string::npos) << Filter;
  EXPECT_NE(Filter.find("*.dwt"), std::string::npos) << Filter;
  EXPECT_NE(Filter.find("*.dxf"), std::string::npos) << Filter;
  // A template is the same file under another extension.
  const std::string Dwt = TestTempFolder("dwg-image") + "/b16step5.dwt";
  // The copy from an earlier run may still be there, and without overwrite_existing copy_file
  // would throw.
  std::filesystem::copy_file(Dwg, Dwt, std::filesystem::copy_options::overwrite_existing);
  for (const std::string& Name : {Dwg, Dwt}) {
    TPicture Picture;
    Picture.LoadFromFile(Name);
    auto* Image = dynamic_cast<TcdDWGImage*>(Picture.Graphic());
    ASSERT_NE(Image, nullptr) << Name;
    TCADBox3D Box;
    Image->Converter()->LayoutAt(0)->Block()->GetEntityBox(Box);
    // The drawing's lines span (100, 125)-(200, 175); point shapes and texts
    // reach a little further.
    EXPECT_LE(std::min(Box.x1, Box.x2), 100.0);
    // Taking min and max makes the checks hold whichever corner of the box has the larger
    // coordinate.
    EXPECT_GE(std::max(Box.x1, Box.x2), 200.0);
    EXPECT_LE(std::min(Box.y1, Box.y2), 125.0);
    EXPECT_GE(std::max(Box.y1, Box.y2), 175.0);
    EXPECT_GT(Image->Converter()->LayoutAt(0)->Block()->CountChildEntities(), 250);
  }
  // The registry is shared by the whole process, so a later test that loads by extension has to
  // register the class again.
  UnregisterDWGImageClass();
  EXPECT_EQ(GraphicFilter(TGraphic::StaticClass()).find("*.dwg"), std::string::npos);
}
