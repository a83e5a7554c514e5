// Picture export formats: filter indexes, the picture class for an
// extension, the picture size and its limits, colour tables that keep a
// red line red, and saves that never leave half a file.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/export/PlotExport.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/GraphicsErrors.h"

#include <memory>

TEST(ExportFormats, FilterIndexesCountTheMetafileTwice) {
  StartEditorsForTests();
  TEMFExportFormat Emf;
  TBMPExportFormat Bmp;
  Integer Counter = 0;
  // The counter is passed by reference and holds the last index given out. The metafile takes 1
  // and 2, so the bitmap gets 3 and the counter ends there.
  Emf.TakeFilterIndex(Counter);
  Bmp.TakeFilterIndex(Counter);
  EXPECT_EQ(Emf.DialogFilterIndex(), 1);
  EXPECT_EQ(Bmp.DialogFilterIndex(), 3);
  EXPECT_EQ(Counter, 3);
  EXPECT_EQ(Emf.DefaultExtension(), "emf");
  // The checks on "emf" and index 1 have to come before the question about index 2:
  // OwnsFilterIndex is no pure query, and a yes for the second entry changes the metafile's
  // extension and its index.
  EXPECT_FALSE(Emf.OwnsFilterIndex(3));
  EXPECT_TRUE(Bmp.OwnsFilterIndex(3));
  // Choosing the second entry switches the metafile to the plain kind.
  EXPECT_TRUE(Emf.OwnsFilterIndex(2));
  EXPECT_EQ(Emf.DefaultExtension(), "wmf");
  EXPECT_EQ(Emf.DialogFilterIndex(), 2);
}

TEST(ExportFormats, RegistryOrderAndPictureForExtension) {
  StartEditorsForTests();
  ASSERT_NE(PlotExportFormats(), nullptr);
  ASSERT_EQ(PlotExportFormats()->Count(), 2);
  // The order matters beyond this test, since the filter indexes are handed out in it.
  EXPECT_EQ(PlotExportFormats()->FormatClassAt(0), TEMFExportFormat::StaticClass());
  EXPECT_EQ(PlotExportFormats()->FormatClassAt(1), TBMPExportFormat::StaticClass());
  // The editors set this hook when they start, so picture code can reach the function without
  // knowing the formats.
  EXPECT_EQ(ExportPictureHook, &CreateGraphicForExtension);
  const struct {
    const char* Ext;
    TClass Expected;
  } Cases[] = {{".BMP", TBitmap::StaticClass()},
               {".EMF", TMetafile::StaticClass()},
               {".WMF", nullptr},  // the metafile format reports "emf"
               {".PNG", nullptr},
               {"", nullptr}};
  for (const auto& C : Cases) {
    // The caller owns the new picture, and an extension without a format gives null instead of an
    // exception.
    std::unique_ptr<TGraphic> G(CreateGraphicForExtension(C.Ext));
    if (!C.Expected) {
      EXPECT_EQ(G, nullptr) << C.Ext;
    } else {
      ASSERT_NE(G, nullptr) << C.Ext;
      EXPECT_EQ(G->ClassType(), C.Expected) << C.Ext;
    }
  }
}

TEST(ExportFormats, SizeZeroTakesThePanelsAndHugeSizesAreRefused) {
  TLineChart C;
  TBMPExportFormat Format;
  Format.SetPanel(C.Chart.get());
  std::unique_ptr<TBitmap> Bmp(Format.MakeBitmap());
  // Neither side was set, so both are 0 and are taken from the panel, which is 300 by 200.
  EXPECT_EQ(Bmp->Width(), 300);
  EXPECT_EQ(Bmp->Height(), 200);

  // A single side is checked at once by its setter, for negative values as well as for those above
  // MaxExportSide.
  EXPECT_THROW(Format.SetWidth(-1), ERangeError);
  EXPECT_THROW(Format.SetHeight(MaxExportSide + 1), ERangeError);
  // Each side alone is within the limit, so the setters accept it. Only the product, 400,000,000
  // pixels, is too much, and that is checked when the sizes are settled, before a bitmap of this
  // size is asked for.
  Format.SetWidth(20000);
  Format.SetHeight(20000);
  try {
    Format.FillDefaultSize();
    FAIL() << "400 M pixels accepted";
  } catch (const ERangeError& E) {
    EXPECT_NE(E.Message().find("20000 x 20000"), std::string::npos) << E.Message();
  }
}

TEST(ExportFormats, WithoutAPanelNothingIsMade) {
  StartEditorsForTests();
  TBMPExportFormat Bmp;
  TEMFExportFormat Emf;
  // The casts give both list elements the same type, without which the loop's list could not be
  // deduced.
  for (TPlotExportFormat* F : {static_cast<TPlotExportFormat*>(&Bmp), static_cast<TPlotExportFormat*>(&Emf)}) {
    try {
      F->CopyPicture();
      FAIL() << F->ClassName();
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "Panel property is not set in Export format");
    }
    // Saving has to fail as copying does, instead of writing an empty picture.
    EXPECT_THROW(F->SavePictureFile("never.bmp"), Exception);
  }
}

TEST(ExportFormats, ColourTablesKeepARedLineRed) {
  // Rows 1..3 of the colour combo: 2, 16 and 256 colours.
  const struct {
    Integer Item;
    TPixelFormat Format;
    // With two colours there is no red in the table, so the line has to turn black and must not
    // vanish into the white background. The tables of 16 and 256 colours both hold pure red.
    TColor Line;
  } Cases[] = {{1, pf1bit, clBlack}, {2, pf4bit, clRed}, {3, pf8bit, clRed}};
  for (const auto& K : Cases) {
    TLineChart C;
    C.Line->AppendXY(0, 5);
    C.Line->AppendXY(10, 5);
    TBMPExportFormat Format;
    Format.SetPanel(C.Chart.get());
    // The options have to exist before Options() is used to choose a row.
    Format.OptionsForm(true);
    Format.Options()->CBColors->SetItemIndex(K.Item);
    std::unique_ptr<TBitmap> Bmp(Format.MakeBitmap());
    EXPECT_EQ(Bmp->PixelFormat(), K.Format) << K.Item;
    // The line runs along y 100 (10 + 180 / 2) from x 10 to 290.
    EXPECT_EQ(PixelOf(Bmp.get(), 150, 100), K.Line) << K.Item;
    // This point lies 40 pixels above the line, so it shows that the background stayed white under
    // the same colour table.
    EXPECT_EQ(PixelOf(Bmp.get(), 150, 60), clWhite) << K.Item;
  }
}

TEST(ExportFormats, MonochromeIgnoresTheColourChoice) {
  TLineChart C;
  TBMPExportFormat Format;
  Format.SetPanel(C.Chart.get());
  Format.OptionsForm(true);
  // A row is chosen first and the monochrome box checked afterwards, so the bitmap can only come
  // out with one bit if the box overrides the row.
  Format.Options()->CBColors->SetItemIndex(6);
  Format.Options()->CBMono->SetChecked(true);
  EXPECT_FALSE(Format.Options()->CBColors->Enabled());
  std::unique_ptr<TBitmap> Bmp(Format.MakeBitmap());
  EXPECT_EQ(Bmp->PixelFormat(), pf1bit);
}

TEST(ExportFormats, SavedPicturesLoadBack) {
  TLineChart C;
  C.Line->AppendXY(0, 0);
  C.Line->AppendXY(10, 10);
  TTempFolder Dir;
  TBMPExportFormat Bmp;
  Bmp.SetPanel(C.Chart.get());
  // Only the width is set, so the height of 0 is filled with the panel's 200 and the picture is
  // not scaled in proportion.
  Bmp.SetWidth(120);
  Bmp.SavePictureFile(Dir.File("chart.bmp"));
  TPicture Back;
  Back.LoadFromFile(Dir.File("chart.bmp"));
  EXPECT_EQ(Back.Width(), 120);
  EXPECT_EQ(Back.Height(), 200);

  TEMFExportFormat Emf;
  Emf.SetPanel(C.Chart.get());
  Emf.SavePictureFile(Dir.File("chart.emf"));
  Back.LoadFromFile(Dir.File("chart.emf"));
  // The same picture object held a bitmap before, so the cast also proves that loading replaced
  // its graphic with one of the file's kind.
  ASSERT_NE(dynamic_cast<TMetafile*>(Back.Graphic()), nullptr);
  // Two saves, two files: the temporary files are gone after a success too.
  EXPECT_EQ(Dir.Count(), 2u);
}

namespace {
// A format whose writer fails half-way, as a full disk or a failing
// drawing does.
class TFailingFormat : public TBMPExportFormat {
public:
  void WriteToStream(TStream* Stream) override {
    // Seven bytes are already written when the exception comes, so an unfinished picture exists at
    // that moment.
    Stream->WriteBuffer("BM half", 7);
    throw EWriteError("Stream write error");
  }
};
}  // namespace

TEST(ExportFormats, AFailedSaveKeepsTheOldFile) {
  TLineChart C;
  TTempFolder Dir;
  const std::string Name = Dir.File("old.bmp");
  WriteBytes(Name, "the old picture");
  TFailingFormat Format;
  Format.SetPanel(C.Chart.get());
  // The exception has to reach the caller, and the half picture must not have touched the old
  // name. A writer that opened the target directly would have emptied it before failing.
  EXPECT_THROW(Format.SavePictureFile(Name), EWriteError);
  EXPECT_EQ(ReadBytes(Name), "the old picture");
  EXPECT_EQ(Dir.Count(), 1u) << "no temporary file left behind";
}

TEST(ExportFormats, CopiesGoToTheClipboardAsTheirKindAndAsPng) {
  TLineChart C;
  C.Line->AppendXY(0, 5);
  C.Line->AppendXY(10, 5);
  TBMPExportFormat Bmp;
  Bmp.SetPanel(C.Chart.get());
  Bmp.CopyPicture();
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  TBitmap Back;
  Back.Assign(Clipboard());
  EXPECT_EQ(Back.Width(), 300);
  // This point lies on the line, which runs at half height because all its points have the value
  // 5. A copy of the right size but without a drawing would be white here.
  EXPECT_EQ(Back.Canvas()->Pixels(150, 100), clRed);
  TEMFExportFormat Emf;
  Emf.SetPanel(C.Chart.get());
  Emf.CopyPicture();
  EXPECT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
  // The PNG lies beside the metafile, so a program that cannot read metafiles still gets a
  // picture.
  EXPECT_FALSE(GetClipboardMimeData("image/png").empty());
}
