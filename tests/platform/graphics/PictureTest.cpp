/*
 * Tests how a picture picks a graphic class, loads, saves, streams and draws it. Most tests start
 * from one small sample bitmap, send it through a file, a stream or a canvas, and read a few known
 * pixels back. The expected colours are matched exactly except where partial alpha is blended. The
 * table of registered formats is shared by the whole process, so a test that changes it has to
 * restore it.
 */
#include "platform/graphics/Picture.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Name goes last so that its extension ends the path, because loading by file name picks the
// graphic class from it: "a.bmp" becomes "survey-pic-a.bmp".
std::string PictureTempName(const std::string& Name) {
  std::string File = "survey-pic-";
  File += Name;
  return TestTempPath(File);
}

// A 6 x 4 bitmap with a few distinct pixels.
std::unique_ptr<TBitmap> SampleBitmap() {
  auto B = std::make_unique<TBitmap>(6, 4);
  B->SetPixelFormat(pf24bit);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clWhite);
  C->FillRect({0, 0, 6, 4});
  C->SetPixels(0, 0, clRed);
  // The last column and last row of the 6 x 4 area, so a flipped, shifted or cropped image shows
  // up.
  C->SetPixels(5, 3, clBlue);
  // Three unequal channels reveal a red and blue swap, which would read back as 30, 200, 10.
  C->SetPixels(2, 1, TColor(RGB(10, 200, 30)));
  return B;
}

// Assigning to a bitmap first lets one check serve every graphic kind. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectSamplePixels(TGraphic* G, const std::string& What) {
  ASSERT_NE(G, nullptr) << What;
  TBitmap B;
  B.Assign(G);
  ASSERT_EQ(B.Width(), 6) << What;
  ASSERT_EQ(B.Height(), 4) << What;
  EXPECT_EQ(B.Canvas()->Pixels(0, 0), clRed) << What;
  EXPECT_EQ(B.Canvas()->Pixels(5, 3), clBlue) << What;
  EXPECT_EQ(B.Canvas()->Pixels(2, 1), TColor(RGB(10, 200, 30))) << What;
  EXPECT_EQ(B.Canvas()->Pixels(1, 1), clWhite) << What;
}

class TPictureHolder : public TComponent {
  SURVEY_CLASS(TPictureHolder, TComponent)
public:
  explicit TPictureHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TPicture* Picture() const { return FPicture.get(); }
  // Copies the content into the holder's own picture, so Value stays with the caller.
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  static void Publish(TPublisher<TPictureHolder>& P) {
    P.Property("Picture", &TPictureHolder::Picture, &TPictureHolder::SetPicture);
  }

private:
  // Created with the holder, so Picture() has an object to return and SetPicture one to assign to
  // before anything is loaded.
  std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};

}  // namespace

TEST(Picture, LoadsAndSavesByExtension) {
  RegisterPictureClasses();
  auto Sample = SampleBitmap();
  // SaveAs is the class that writes the file and LoadedClass the one expected back. The upper-case
  // "b.PNG" also checks that the extension's case doesn't matter.
  const struct {
    const char* File;
    TClass SaveAs;
    const char* LoadedClass;
  } Cases[] = {
      {"a.bmp", TBitmap::StaticClass(), "TBitmap"},
      {"b.PNG", TPngImage::StaticClass(), "TPngImage"},
      {"c.gif", TGIFImage::StaticClass(), "TGIFImage"},
      {"d.emf", TMetafile::StaticClass(), "TMetafile"},
  };
  for (const auto& C : Cases) {
    const std::string File = PictureTempName(C.File);
    TPicture Out;
    if (C.SaveAs == TMetafile::StaticClass()) {
      // The sample drawn into a metafile of its size.
      TMetafile* M = Out.Metafile();
      M->SetWidth(6);
      M->SetHeight(4);
      {
        // The inner braces destroy the canvas, ending the recording, before the metafile is saved.
        TMetafileCanvas Canvas(M, nullptr);
        Canvas.Draw(0, 0, Sample.get());
      }
    } else {
      std::unique_ptr<TObject> G(C.SaveAs->Create());
      dynamic_cast<TGraphic*>(G.get())->Assign(Sample.get());
      // G is freed at the end of this block, before Out is saved, so SetGraphic has to keep a
      // copy.
      Out.SetGraphic(dynamic_cast<TGraphic*>(G.get()));
    }
    Out.SaveToFile(File);

    TPicture In;
    Integer Changes = 0;
    // Attached before the load so that the load itself is counted. Later only a minimum of one is
    // asked for, as a load may notify more than once.
    In.SetOnChange(TNotifyEvent([&](TObject*) { ++Changes; }));
    In.LoadFromFile(File);
    ASSERT_NE(In.Graphic(), nullptr) << C.File;
    EXPECT_EQ(In.Graphic()->ClassName(), C.LoadedClass);
    EXPECT_EQ(In.Width(), 6) << C.File;
    EXPECT_EQ(In.Height(), 4) << C.File;
    EXPECT_GE(Changes, 1) << C.File;
    ExpectSamplePixels(In.Graphic(), C.File);
    std::remove(File.c_str());
  }
}

TEST(Picture, UnknownExtensionAndBadDataKeepThePicture) {
  TPicture P;
  // The temporary bitmap dies at the end of this statement, so this too relies on the picture
  // copying it.
  P.SetBitmap(SampleBitmap().get());
  try {
    // This test creates no such file; the expected message is about the extension, not about a
    // file that can't be opened.
    P.LoadFromFile("map.xyz");
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& E) {
    EXPECT_EQ(E.Message(), "Unknown picture file extension (.xyz)");
  }
  const std::string File = PictureTempName("broken.png");
  {
    TFileStream S(File, fmCreate);
    // Eight PNG signature bytes and six of junk make 14. Name and signature both say PNG, so the
    // load fails only on the content.
    S.WriteBuffer("\x89PNG\r\n\x1a\nbroken", 14);
  }
  EXPECT_THROW(P.LoadFromFile(File), EInvalidGraphic);
  EXPECT_EQ(P.Graphic()->ClassName(), "TBitmap");
  ExpectSamplePixels(P.Graphic(), "after a failed load");
  std::remove(File.c_str());
}

TEST(Picture, AHugeFewKilobytePictureIsRefusedBeforeItIsDecoded) {
  // 11000 x 11000 pixels of one bit in 15 KB: decoded it would take a
  // gigabyte; a picture is bounded by what the program can show.
  TPicture P;
  P.SetBitmap(SampleBitmap().get());
  const std::string File = std::string(SURVEY_TEST_DATA) + "/graphics/huge-1bit.png";
  try {
    P.LoadFromFile(File);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& E) {
    EXPECT_NE(E.Message().find(File), std::string::npos) << E.Message();
    // 11000 x 11000 is 121000000 pixels, well above the limit of 67108864.
    EXPECT_NE(E.Message().find("11000 x 11000 pixels exceed the limit of 67108864 pixels"), std::string::npos)
        << E.Message();
  }
  ExpectSamplePixels(P.Graphic(), "after a refused load");
}

TEST(Picture, StoredInAComponentStreamAsClassNameAndData) {
  RegisterPictureClasses();
  RegisterClass<TPictureHolder>();
  auto Sample = SampleBitmap();
  TMetafile Meta;
  Meta.SetWidth(6);
  Meta.SetHeight(4);
  {
    TMetafileCanvas Canvas(&Meta, nullptr);
    Canvas.Draw(0, 0, Sample.get());
  }
  TPngImage Png;
  Png.Assign(Sample.get());
  for (TGraphic* G : std::initializer_list<TGraphic*>{Sample.get(), &Meta, &Png}) {
    TPictureHolder Out(nullptr);
    Out.SetName("Holder");
    Out.Picture()->SetGraphic(G);
    TMemoryStream S;
    WriteComponent(&S, &Out);
    // The explicit length keeps zero bytes inside the binary data from cutting the string short.
    const std::string Bytes(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
    EXPECT_NE(Bytes.find(G->ClassName()), std::string::npos) << G->ClassName();

    // Writing leaves the position at the end, so reading needs a rewind.
    S.SetPosition(0);
    TPictureHolder In(nullptr);
    ReadComponent(&S, &In);
    ASSERT_NE(In.Picture()->Graphic(), nullptr) << G->ClassName();
    EXPECT_EQ(In.Picture()->Graphic()->ClassName(), G->ClassName());
    ExpectSamplePixels(In.Picture()->Graphic(), G->ClassName());
  }
}

TEST(Picture, RegistryGivesFiltersAndExtensions) {
  RegisterPictureClasses();
  EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
  EXPECT_EQ(GraphicExtension(TMetafile::StaticClass()), "emf");
  EXPECT_EQ(GraphicFilter(TMetafile::StaticClass()),
            "All (*.emf;*.wmf)|*.emf;*.wmf|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
  // A class of the program's own, registered and removed again.
  TPicture::RegisterFileFormat(".PNGX", "Test pictures", TPngImage::StaticClass());
  // Registered as ".PNGX" but listed as "*.pngx": the leading dot is dropped and the case lowered.
  // Asking for the base class TGraphic takes in the formats of its descendants.
  EXPECT_NE(GraphicFilter(TGraphic::StaticClass()).find("Test pictures (*.pngx)|*.pngx"), std::string::npos);
  // Removal goes by class, so both "png" and "pngx" disappear; the search for "png" below would
  // match either.
  TPicture::UnregisterGraphicClass(TPngImage::StaticClass());
  EXPECT_EQ(GraphicFilter(TGraphic::StaticClass()).find("png"), std::string::npos);
  EXPECT_THROW(TPicture().LoadFromFile("x.png"), EInvalidGraphic);
  // Puts back the entry removed above for later tests. A failed EXPECT doesn't end the test, so
  // this line is still reached.
  TPicture::RegisterFileFormat("png", "Portable Network Graphics", TPngImage::StaticClass());
}

TEST(Picture, KindAccessorsReplaceAnotherKind) {
  TPicture P;
  // The picture starts empty, and asking for its bitmap creates one that it owns.
  P.Bitmap()->SetSize(3, 3);
  EXPECT_EQ(P.Width(), 3);
  TMetafile* M = P.Metafile();  // the bitmap goes
  EXPECT_TRUE(M->Empty());
  EXPECT_EQ(P.Graphic(), M);
  TPicture Copy;
  Copy.Assign(&P);
  // Assign makes a separate graphic of the same class, while assigning null empties the picture.
  EXPECT_NE(Copy.Graphic(), P.Graphic());
  EXPECT_EQ(Copy.Graphic()->ClassName(), "TMetafile");
  Copy.Assign(nullptr);
  EXPECT_EQ(Copy.Graphic(), nullptr);
}

// Web-map tiles and icons carry transparency: the transparent parts show
// what is below, opaque parts cover it, a PNG's partial alpha blends.
TEST(Picture, AlphaPicturesDrawOverWhatIsBelow) {
  // Format and size are set before ScanLine, since the bytes are written straight into the row.
  // Each pixel takes four bytes, so the alpha of pixel 2 lands at 4 * 2 + 3 = 11.
  auto MakeAlpha = [](TAlphaImage& Img, Byte HalfAlpha) {
    Img.Bitmap()->SetPixelFormat(pf32bit);
    Img.Bitmap()->SetSize(3, 1);
    Img.SetHasAlpha(true);
    auto* Row = static_cast<Byte*>(Img.Bitmap()->ScanLine(0));
    // The first pixel is red with zero alpha, so red would appear if alpha were ignored.
    const Byte Px[3][4] = {{0, 0, 255, 0}, {255, 0, 0, 255}, {255, 255, 255, HalfAlpha}};  // B, G, R, A
    for (int I = 0; I < 3; ++I)
      for (int K = 0; K < 4; ++K) Row[4 * I + K] = Px[I][K];
  };
  struct TCase {
    const char* Name;
    TClass Class;
    Byte HalfAlpha;
    TColor Third;
  };
  // White at alpha 128 over blue gives red 255 * 128 / 255 = 128 and keeps blue at 255. GIF has no
  // partial alpha, so its third pixel is opaque and stays white.
  const TCase Cases[] = {{"png", TPngImage::StaticClass(), 128, TColor(RGB(128, 128, 255))},
                         {"gif", TGIFImage::StaticClass(), 255, clWhite}};
  for (const TCase& C : Cases) {
    std::unique_ptr<TObject> Obj(C.Class->Create());
    auto* Img = dynamic_cast<TAlphaImage*>(Obj.get());
    MakeAlpha(*Img, C.HalfAlpha);
    TMemoryStream S;
    Img->SaveToStream(&S);
    S.SetPosition(0);
    TPicture P;
    // A stream has no file name, so the class must be found from the data.
    P.LoadFromStream(&S);
    ASSERT_NE(P.Graphic(), nullptr) << C.Name;
    EXPECT_TRUE(P.Graphic()->Transparent()) << C.Name;

    TBitmap Below(3, 1);
    Below.Canvas()->Brush()->SetColor(clBlue);
    Below.Canvas()->FillRect({0, 0, 3, 1});
    Below.Canvas()->Draw(0, 0, P.Graphic());
    EXPECT_EQ(Below.Canvas()->Pixels(0, 0), clBlue) << C.Name;  // transparent
    EXPECT_EQ(Below.Canvas()->Pixels(1, 0), TColor(RGB(0, 0, 255))) << C.Name;  // opaque blue pixel
    const TColor Third = Below.Canvas()->Pixels(2, 0);
    // The margin of 2 allows for rounding in the blend.
    EXPECT_NEAR(GetRValue(ColorToColorRef(Third)), GetRValue(ColorToColorRef(C.Third)), 2) << C.Name;
    EXPECT_NEAR(GetBValue(ColorToColorRef(Third)), GetBValue(ColorToColorRef(C.Third)), 2) << C.Name;
  }
}

// The print preview converts a bitmap file to PNG: a blank 16-bit RGB
// picture, the bitmap drawn on its canvas, saved.
TEST(Picture, BlankPngTakesADrawingAndSavesItsFormat) {
  auto Sample = SampleBitmap();
  TPngImage Png;
  Png.CreateBlank(2, 16, Sample->Width(), Sample->Height());
  Png.Canvas()->Draw(0, 0, Sample.get());
  TMemoryStream S;
  Png.SaveToStream(&S);
  const auto* B = static_cast<const Byte*>(S.Memory());
  ASSERT_GT(S.Size(), 26);
  // Signature 8, chunk length 4, chunk type 4, width 4 and height 4 add up to 24, the offset of
  // the bit depth; the colour type follows.
  EXPECT_EQ(B[24], 16);  // bit depth in the header chunk
  EXPECT_EQ(B[25], 2);   // colour type: RGB
  S.SetPosition(0);
  TPngImage Back;
  Back.LoadFromStream(&S);
  EXPECT_EQ(Back.BitDepth(), 16);
  ExpectSamplePixels(&Back, "16-bit PNG");
  // Colour type 4, grey with alpha, is valid in PNG, but CreateBlank refuses it here.
  EXPECT_THROW(Png.CreateBlank(4, 8, 2, 2), EInvalidGraphic);
}
