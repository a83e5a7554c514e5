// Raster images of drawings: the corners of an image entity, its name, the
// link to its definition, files found in the drawing's folder (never in the
// current one) in BMP, PNG, JPEG and TIFF, conversion to the DIB picture,
// rotation of a picture two entities share, and the GDI+ image made of it.
#include "cad/model/raster/DXFImages.h"

#include "cad/model/database/DXFConverter.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Builds image definitions and entities in memory or from fixture files and checks how they share
// pictures. A definition holds the picture and is listed in a converter under a handle. An entity
// looks that handle up in LinkImageDef and then points at the definition's picture, so the
// definition has to be listed and filled before the link. Converting, rotating and making the GDI+
// image come after the link and work on the entity's picture, which stays the shared one until a
// rotation gives the entity its own.
std::string Fixture(const std::string& Name) { return std::string(SURVEY_TEST_DATA) + "/graphics/" + Name; }

void CopyFile(const std::string& From, const std::string& To) {
  std::filesystem::copy_file(From, To, std::filesystem::copy_options::overwrite_existing);
}

// A bitmap picture of W x H 24-bit pixels, (x, y) -> RGB(x, y, 7).
void PutBitmap(TPicture& Picture, Integer W, Integer H) {
  TcdBitmap B;
  B.SetPixelFormat(pf24bit);
  B.SetWidth(W);
  B.SetHeight(H);
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) {
      // A 24-bit pixel is three bytes in the order blue, green, red, so pixel (1, 0) is stored as
      // 7, 0, 1. The Byte casts keep the low eight bits: x = 300 gives red 44.
      Byte* P = B.ScanLine(Y) + 3 * X;
      P[0] = 7;
      P[1] = Byte(Y);
      P[2] = Byte(X);
    }
  // B ends with this function, so the tests that read the picture later rely on SetGraphic keeping
  // its own copy of the finished pixels.
  Picture.SetGraphic(&B);
}

// A definition with the handle, holding a picture, in the drawing's list.
TcdDXFImageDef* AddDef(TcdDXFConverter& C, std::vector<std::unique_ptr<TcdDXFImageDef>>& Owner, Integer Handle) {
  // The definition is allocated on its own because the converter is handed a raw pointer, which
  // has to stay valid when the vector grows and moves its elements.
  Owner.push_back(std::make_unique<TcdDXFImageDef>());
  Owner.back()->SetEntityHandle(Handle);
  C.AddImageDef(Owner.back().get());
  return Owner.back().get();
}

// A graphic that can be neither drawn nor copied.
class TStubbornGraphic : public TGraphic {
  SURVEY_CLASS(TStubbornGraphic, TGraphic)
public:
  // A graphic with content and a size lets the picture pass as filled, so linking succeeds and the
  // conversion is really attempted.
  bool Empty() const override { return false; }
  Integer Width() const override { return 8; }
  Integer Height() const override { return 8; }
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  void LoadFromStream(TStream*) override {}
  void SaveToStream(TStream*) override {}
  // The class has no state, so a source of its own kind is accepted with nothing to copy; other
  // sources go to the base class.
  void Assign(TPersistent* Source) override {
    if (!dynamic_cast<TStubbornGraphic*>(Source)) TGraphic::Assign(Source);
  }

protected:
  // Drawing and copying both throw, which leaves ConvertPictureToDIB no way to get pixels out of
  // this graphic.
  void Draw(TCanvas*, const TRect&) override { throw EInvalidGraphic("cannot draw"); }
  void AssignTo(TPersistent*) override { throw EInvalidGraphic("cannot copy"); }
};

}  // namespace

TEST(ImageEntity, CornersFromInsertionVectorsAndSize) {
  TcdDXFImageEnt E;
  E.SetPoint({0, 0, 0});
  E.SetPoint1({0.5, 0, 0});
  E.SetPoint2({0, 0.5, 0});
  E.SetPoint3({200, 100, 0});
  // Before loading, Point1 and Point2 hold the vectors of one pixel and Point3 the size;
  // afterwards all three hold corners. The first run gives 0.5 * 200 = 100 and 0.5 * 100 = 50. The
  // second run must not multiply again, or Point1 would become 100 * 100.
  for (int Run = 0; Run < 2; ++Run) {
    E.FinishLoading(nullptr);
    EXPECT_EQ(E.Point().x, 0);
    EXPECT_EQ(E.Point1().x, 100) << "run " << Run;
    EXPECT_EQ(E.Point1().y, 0);
    EXPECT_EQ(E.Point3().x, 100);
    EXPECT_EQ(E.Point3().y, 50);
    EXPECT_EQ(E.Point2().x, 0);
    EXPECT_EQ(E.Point2().y, 50);
  }
  TCADBox3D Box;
  E.GetEntityBox(Box);
  EXPECT_EQ(Box.x1, 0);
  EXPECT_EQ(Box.x2, 100);
  EXPECT_EQ(Box.y1, 50) << "the box's top";
  EXPECT_EQ(Box.y2, 0);
  EXPECT_EQ(E.GetEntityKind(), CADKindImageEnt);

  // A rotated placement: U (0, 2), V (-2, 0) of a 3 x 4 picture at (10, 10).
  TcdDXFImageEnt R;
  R.SetPoint({10, 10, 0});
  R.SetPoint1({0, 2, 0});
  R.SetPoint2({-2, 0, 0});
  R.SetPoint3({3, 4, 0});
  // Expected corners: Point1 = (10, 10 + 3 * 2) = (10, 16), Point2 = (10 - 4 * 2, 10) = (2, 10),
  // and Point3 adds both offsets, (2, 16).
  R.FinishLoading(nullptr);
  EXPECT_EQ(R.Point1().x, 10);
  EXPECT_EQ(R.Point1().y, 16);
  EXPECT_EQ(R.Point3().x, 2);
  EXPECT_EQ(R.Point3().y, 16);
  EXPECT_EQ(R.Point2().x, 2);
  EXPECT_EQ(R.Point2().y, 10);
}

TEST(ImageEntity, LinksOnceAndNamesItsPictureSize) {
  TcdDXFConverter C;
  std::vector<std::unique_ptr<TcdDXFImageDef>> Defs;
  TcdDXFImageDef* Def = AddDef(C, Defs, 0x2A);
  PutBitmap(*Def->Picture(), 640, 480);

  TcdDXFImageEnt E;
  E.ImageDefHandle = 0x2A;
  // Taken before the link, while the name has no size suffix yet, so the later comparison does not
  // depend on the base name.
  const std::string Bare = E.GetEntityName();
  E.LinkImageDef(&C);
  ASSERT_EQ(E.Picture(), Def->Picture());
  EXPECT_TRUE(E.Shared());
  EXPECT_EQ(E.GetEntityName(), Bare + " 640 x 480");

  TcdDXFImageEnt Lost;
  Lost.ImageDefHandle = 0x2B;
  // No definition has handle 0x2B yet. The failed lookup counts as the one attempt, so adding the
  // definition afterwards changes nothing.
  Lost.LinkImageDef(&C);
  EXPECT_EQ(Lost.Picture(), nullptr);
  PutBitmap(*AddDef(C, Defs, 0x2B)->Picture(), 2, 2);
  Lost.LinkImageDef(&C);
  EXPECT_EQ(Lost.Picture(), nullptr) << "the link is tried once";

  TcdDXFImageEnt Empty;
  Empty.ImageDefHandle = 0x2C;
  AddDef(C, Defs, 0x2C);
  Empty.LinkImageDef(&C);
  EXPECT_EQ(Empty.Picture(), nullptr) << "a definition without a graphic gives no picture";
}

TEST(ImageDefinition, FindsFilesInTheDrawingsFolderOnly) {
  const std::string Folder = TestTempFolder("cad-images");
  CopyFile(Fixture("raster_rgb.tif"), Folder + "/Photo.TIF");
  CopyFile(Fixture("raster_rgb.png"), Folder + "/plan.png");
  CopyFile(Fixture("jpeg_halves.jpg"), Folder + "/aerial.jpg");
  CopyFile(Fixture("bmp_core1.bmp"), Folder + "/scan.bmp");
  CopyFile(Fixture("raster_damaged.tif"), Folder + "/broken.tif");
  TcdDXFConverter C;
  // The folder to search comes from this path; drawing.dxf itself is not created. Some names below
  // differ in letter case from the files copied above, such as photo.tif and Photo.TIF, and still
  // have to be found.
  C.SetFileChain({Folder + "/drawing.dxf"});
  const struct {
    std::string Name;
    Integer Width;  // 0: not loaded
  } Cases[] = {
      {"C:\\Survey\\Images\\photo.tif", 4}, {"plan.png", 4},   {"images\\AERIAL.JPG", 16},
      {Folder + "/scan.bmp", 0},            {"missing.tif", 0}, {"broken.tif", 0},
  };
  std::vector<std::unique_ptr<TcdDXFImageDef>> Kept;  // the drawing lists them, the object section owns them
  for (const auto& Case : Cases) {
    Kept.push_back(std::make_unique<TcdDXFImageDef>());
    TcdDXFImageDef& Def = *Kept.back();
    Def.FileName = Case.Name;
    Def.FinishLoading(&C);
    // The bitmap is checked by the class of its graphic and leaves the loop here, so the width 0
    // in its row is not compared.
    if (Case.Name.ends_with("scan.bmp")) {
      ASSERT_TRUE(dynamic_cast<TcdBitmap*>(Def.Picture()->Graphic())) << "a bitmap becomes the DIB picture";
      continue;
    }
    EXPECT_EQ(Def.Picture()->Width(), Case.Width) << Case.Name;
    if (Case.Width == 0) {
      EXPECT_EQ(Def.Picture()->Graphic(), nullptr) << Case.Name;
      EXPECT_FALSE(Def.LoadError().empty());
    }
    if (Case.Name == "broken.tif") {
      EXPECT_NE(Def.LoadError().find("broken.tif"), std::string::npos) << Def.LoadError();
      EXPECT_NE(Def.LoadError().find("TIFF image"), std::string::npos) << Def.LoadError();
    }
  }
  // Definitions whose file was missing or damaged are listed as well, so the count equals the
  // number of cases.
  EXPECT_EQ(C.ImageDefCount(), 6);

  // Without a drawing folder the current folder is not searched.
  const std::string Before = std::filesystem::current_path().string();
  // The current folder now holds plan.png, so a search there would succeed and be noticed. It
  // belongs to the whole process, hence the guard that restores it however the test ends.
  std::filesystem::current_path(Folder);
  TScopeGuard Back([&] { std::filesystem::current_path(Before); });
  TcdDXFConverter Unsaved;
  TcdDXFImageDef Def;
  Def.FileName = "plan.png";
  Def.FinishLoading(&Unsaved);
  EXPECT_EQ(Def.Picture()->Graphic(), nullptr);
  EXPECT_EQ(Unsaved.ImageDefCount(), 1);
  Def.FinishLoading(&Unsaved);
  EXPECT_EQ(Unsaved.ImageDefCount(), 1) << "listed once";
}

TEST(ImageEntity, ConvertsPicturesToTheDIBPicture) {
  // A 10,000 x 5,000 metafile is drawn into 4,096 x 2,048 pixels.
  TMetafile Meta;
  Meta.SetWidth(10000);
  Meta.SetHeight(5000);
  {
    // The canvas records into the metafile and hands the recording over when it is destroyed, so
    // the inner block has to close before the metafile is used.
    TMetafileCanvas Canvas(&Meta, nullptr);
    Canvas.Brush()->SetColor(clRed);
    Canvas.FillRect({0, 0, 5000, 5000});
  }
  ASSERT_EQ(Meta.Width(), 10000);
  TcdDXFConverter C;
  std::vector<std::unique_ptr<TcdDXFImageDef>> Defs;
  TcdDXFImageDef* Def = AddDef(C, Defs, 1);
  Def->Picture()->SetGraphic(&Meta);
  TcdDXFImageEnt E;
  E.ImageDefHandle = 1;
  E.LinkImageDef(&C);
  // Both sides shrink by the same factor: 4096 / 10000 = 0.4096, and 5000 * 0.4096 = 2048.
  E.ConvertPictureToDIB();
  auto* B = dynamic_cast<TcdBitmap*>(E.Picture()->Graphic());
  ASSERT_TRUE(B);
  EXPECT_EQ(B->Width(), 4096);
  EXPECT_EQ(B->Height(), 2048);
  EXPECT_EQ(B->ScanLine(100)[3 * 100 + 2], 255) << "red on the left";
  // Offset 1 is the green byte of pixel 4000. It tells white (255) from the red fill (0), which
  // ends near column 2048.
  EXPECT_EQ(B->ScanLine(100)[3 * 4000 + 1], 255) << "white on the right";

  // A PNG picture: its pixels.
  TPicture Png;
  Png.LoadFromFile(Fixture("raster_rgb.png"));
  TcdDXFImageDef* PngDef = AddDef(C, Defs, 2);
  PngDef->Picture()->Assign(&Png);
  TcdDXFImageEnt P;
  P.ImageDefHandle = 2;
  P.LinkImageDef(&C);
  P.ConvertPictureToDIB();
  auto* PB = dynamic_cast<TcdBitmap*>(P.Picture()->Graphic());
  ASSERT_TRUE(PB);
  // Pixel 3 starts at byte 9 with 24 bits per pixel and at byte 12 with 32.
  const Byte* Pixel = PB->ScanLine(2) + 3 * (CADBitsPerPixel(PB->PixelFormat()) / 8);
  EXPECT_EQ(Pixel[2], 130);  // (3, 2) -> RGB(130, 140, 30) in any 24- or 32-bit layout
  EXPECT_EQ(Pixel[1], 140);

  // A picture that cannot be drawn or copied keeps its graphic.
  TStubbornGraphic Stubborn;
  TcdDXFImageDef* StubbornDef = AddDef(C, Defs, 3);
  StubbornDef->Picture()->SetGraphic(&Stubborn);
  TcdDXFImageEnt S;
  S.ImageDefHandle = 3;
  S.LinkImageDef(&C);
  ASSERT_TRUE(S.Picture());
  S.ConvertPictureToDIB();
  EXPECT_TRUE(dynamic_cast<TStubbornGraphic*>(S.Picture()->Graphic()));
  // A second attempt must end like the first, so a failed conversion may not leave the picture
  // half changed.
  S.ConvertPictureToDIB();
  EXPECT_TRUE(dynamic_cast<TStubbornGraphic*>(S.Picture()->Graphic()));
}

TEST(ImageEntity, TurningASharedPictureTurnsAnOwnCopy) {
  TcdDXFConverter C;
  std::vector<std::unique_ptr<TcdDXFImageDef>> Defs;
  TcdDXFImageDef* Def = AddDef(C, Defs, 9);
  PutBitmap(*Def->Picture(), 2, 1);
  TcdDXFImageEnt Upright, Turned;
  Upright.ImageDefHandle = Turned.ImageDefHandle = 9;
  Upright.LinkImageDef(&C);
  Turned.LinkImageDef(&C);
  // A turn by 0 must not split the entity from the definition; the turn by 90 has to, or both
  // entities would show the turned picture.
  Upright.RotatePicture(0);
  Turned.RotatePicture(90);
  // The angle is set by hand here so that the copy made below can be checked for carrying it over.
  Turned.AppliedRotation = 90;
  EXPECT_EQ(Upright.Picture(), Def->Picture());
  EXPECT_EQ(Def->Picture()->Width(), 2) << "the definition's picture stays";
  EXPECT_EQ(Upright.Picture()->Width(), 2);
  ASSERT_NE(Turned.Picture(), Def->Picture());
  EXPECT_EQ(Turned.Picture()->Width(), 1);
  EXPECT_EQ(Turned.Picture()->Height(), 2);
  auto* B = dynamic_cast<TcdBitmap*>(Turned.Picture()->Graphic());
  ASSERT_TRUE(B);
  // The red byte equals the old x, so 1 in the top row means a counterclockwise turn: the right
  // pixel moved up.
  EXPECT_EQ(B->ScanLine(0)[2], 1) << "the right pixel on top";
  Turned.LinkImageDef(&C);
  EXPECT_EQ(Turned.Picture()->Width(), 1) << "the own picture stays linked";

  // A copy of the turned entity has a copy of its picture.
  TcdDXFImageEnt Copy;
  Copy.AssignEntity(Turned);
  // An own picture is duplicated, so turning one entity later cannot affect the other; a shared
  // picture is passed on as the same pointer.
  EXPECT_NE(Copy.Picture(), Turned.Picture());
  EXPECT_EQ(Copy.Picture()->Height(), 2);
  EXPECT_EQ(Copy.AppliedRotation, 90);
  TcdDXFImageEnt SharedCopy;
  SharedCopy.AssignEntity(Upright);
  EXPECT_EQ(SharedCopy.Picture(), Def->Picture());
}

TEST(ImageEntity, MakesItsGDIPlusImage) {
  UnloadGDIPlus();
  // Status 0 means success. Unloading first gives the test a known start, since the library's
  // state is shared by the whole process.
  ASSERT_EQ(LoadGDIPlus(), 0);
  TcdDXFConverter C;
  std::vector<std::unique_ptr<TcdDXFImageDef>> Defs;
  TcdDXFImageDef* Def = AddDef(C, Defs, 5);
  TcdBitmap Mono;
  Mono.SetPixelFormat(pf1bit);
  Mono.SetWidth(8);
  Mono.SetHeight(1);
  // The highest bit is the leftmost pixel, so pixel 0 has palette index 1 and the other seven have
  // index 0.
  Mono.ScanLine(0)[0] = 0x80;
  Def->Picture()->SetGraphic(&Mono);
  TcdDXFImageEnt E;
  E.ImageDefHandle = 5;
  E.LinkImageDef(&C);
  EXPECT_TRUE(E.Monochrome());
  E.CreateGDIPlusImage();
  ASSERT_TRUE(E.GDIPlusImage());
  auto* B = static_cast<TcdBitmap*>(E.Picture()->Graphic());
  EXPECT_EQ(B->Info()->bmiColors[0].rgbRed, 255) << "entry 0 white";
  EXPECT_EQ(B->Info()->bmiColors[1].rgbRed, 0) << "entry 1 black";
  // Without GDI+ the image is not made.
  E.ReleaseGDIPlusImage();
  UnloadGDIPlus();
  E.CreateGDIPlusImage();
  EXPECT_EQ(E.GDIPlusImage(), nullptr);
  // Loaded again so that later tests in the same process find GDI+ available.
  LoadGDIPlus();
}
