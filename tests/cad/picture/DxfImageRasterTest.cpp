// The raster painters of the drawing picture, by their pixels: image
// entities placed straight, turned by a right angle and at 45 degrees, a
// monochrome picture on black, a missing picture's outline and load note, a
// hit-test pass that leaves the canvas alone; an OLE frame with a cached
// metafile and one without; viewports clipped by a polyline and by a region of two loops,
// with the canvas state given back.
#include "cad/picture/DXFImage.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/raster/DXFImages.h"
#include "cad/model/special/DXFACIS.h"
#include "cad/model/special/DXFSpecial.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/services/StructuredStorage.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/platform/services/CompoundFileWriter.h"
#include "tests/support/TempFiles.h"
#include "tests/cad/picture/DxfPictureSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// At two pixels to a drawing unit, the 0..100 square of the test drawings fills a bitmap of this
// side; the pixel positions written out in the tests rest on that scale.
constexpr Integer RasterSide = 200;

// Writes a 2 x 2 picture: red top left, blue top right, green bottom left,
// yellow bottom right (or black/white columns when monochrome).
std::string RasterPictureFile(const std::string& Name, bool Monochrome = false) {
  TBitmap B;
  if (Monochrome) {
    B.SetMonochrome(true);
    B.SetSize(2, 2);
    B.Canvas()->SetPixels(0, 0, clBlack);
    B.Canvas()->SetPixels(0, 1, clBlack);
    B.Canvas()->SetPixels(1, 0, clWhite);
    B.Canvas()->SetPixels(1, 1, clWhite);
  } else {
    B.SetPixelFormat(pf24bit);
    B.SetSize(2, 2);
    // A TColor holds blue in its high byte and red in its low byte, so 0x0000FF is red, 0xFF0000
    // is blue and 0x00FFFF is yellow.
    B.Canvas()->SetPixels(0, 0, 0x0000FF);
    B.Canvas()->SetPixels(1, 0, 0xFF0000);
    B.Canvas()->SetPixels(0, 1, 0x00FF00);
    B.Canvas()->SetPixels(1, 1, 0x00FFFF);
  }
  // The tests share one folder, so each passes its own file name to keep from overwriting
  // another's picture.
  const std::string Path = TestTempFolder("dxf-raster") + "/" + Name;
  B.SaveToFile(Path);
  return Path;
}

// A drawing 0..100 square (two points) with one IMAGE of a 2 x 2 picture:
// insertion (20, 20), U and V the vectors of one pixel.
std::string RasterDrawing(const std::string& File, const char* Ux, const char* Uy, const char* Vx, const char* Vy,
                          const char* X = "20", const char* Y = "20") {
  TDxfGroups W;
  W.Header("AC1015", "");
  W.BeginEntities();
  // The two points pin the drawing's extents to 0..100. Without them the image alone would set the
  // extents, and the pixel positions the tests look at would shift.
  W.G(0, "POINT").G(8, "0").G(10, "0").G(20, "0");
  W.G(0, "POINT").G(8, "0").G(10, "100").G(20, "100");
  // The image spans its size in pixels times U and V. With U (30, 0), V (0, 30) and 2 x 2 pixels
  // inserted at (20, 20), it covers 20..80 both ways, which is pixels 40..160 of the bitmap.
  W.G(0, "IMAGE").G(5, "30").G(8, "0").G(10, X).G(20, Y).G(11, Ux).G(21, Uy).G(12, Vx).G(22, Vy);
  // Group 340 names the picture's definition by handle; it has to match the group 5 of the
  // IMAGEDEF written below, or the image has no file to load.
  W.G(13, "2").G(23, "2").G(340, "A0");
  W.EndSection();
  W.G(0, "SECTION").G(2, "OBJECTS").G(0, "IMAGEDEF").G(5, "A0").G(1, File).EndSection();
  W.Eof();
  return W.Text();
}

// A square bitmap filled with one known colour, so that a pixel still in that colour shows that
// nothing was painted there. At reads it in drawing units.
struct TRasterTarget {
  TBitmap Bitmap;
  explicit TRasterTarget(TColor Fill = clWhite) {
    Bitmap.SetPixelFormat(pf32bit);
    Bitmap.SetSize(RasterSide, RasterSide);
    Bitmap.Canvas()->Brush()->SetColor(Fill);
    Bitmap.Canvas()->FillRect({0, 0, RasterSide, RasterSide});
  }
  // At(30, 70) reads pixel (60, 60). Y 0 would give row 200, one past the last, so callers stay
  // inside the square.
  TColor At(Double X, Double Y) {
    // The picture maps the drawing's 0..100 square onto the bitmap, y down.
    return Bitmap.Canvas()->Pixels(static_cast<Integer>(X * RasterSide / 100),
                                   static_cast<Integer>(RasterSide - Y * RasterSide / 100));
  }
};

// Returns the first image entity of the model, or null when there is none. The pointer is borrowed
// from the model's list of children.
TcdDXFImageEnt* RasterEntity(TcdDXFImage& Image) {
  for (auto& E : Model(*Image.Converter())->Children())
    if (auto* I = dynamic_cast<TcdDXFImageEnt*>(E.get())) return I;
  return nullptr;
}

// Paints Entity alone through a device matrix turning the drawing by
// Degrees about (50, 50), scale 2, y down, centred on the bitmap.
void RasterPaintTurned(TcdDXFImage& Image, TcdDXFEntity* Entity, TBitmap& Target, Double Degrees) {
  // Points are row vectors here: x' = C·x - S·y + M[3][0] and y' = -S·x - C·y + M[3][1]. The last
  // row is chosen so that (50, 50) lands on pixel (100, 100) at any angle. At 90 degrees C is 0
  // and S is 2, so the image's top left corner (20, 80) goes to (40, 160), the lower left of the
  // bitmap.
  const Double A = Degrees * 3.14159265358979323846 / 180, C = std::cos(A) * 2, S = std::sin(A) * 2;
  TCADMatrix4x3 M = IdentityMatrix4x3();
  M.M[0][0] = C;
  M.M[0][1] = -S;
  M.M[1][0] = -S;
  M.M[1][1] = -C;
  M.M[3][0] = 100 - (50 * C - 50 * S);
  M.M[3][1] = 100 + (50 * S + 50 * C);
  Image.DrawParams.Matrix = M;
  // The box starts inverted, left beyond right and top beyond bottom, the usual empty start for
  // bounds gathered by minimum and maximum.
  Image.ScreenBounds = {32767, 32767, -32767, -32767};
  Image.TargetCanvas = Target.Canvas();
  Image.PaintSimpleEntity(Entity);
  // The canvas belongs to the caller's bitmap, which can go away before the picture does, so the
  // pointer is dropped after the paint.
  Image.TargetCanvas = nullptr;
}

}  // namespace

// In the turned case U points up and V to the left, so the insertion point (80, 20) is the
// picture's bottom left corner and the square covered is again 20..80. Green therefore shows at
// the bottom right, and red, two V steps away, at the bottom left.
TEST(DxfImageRaster, AnImageIsStretchedOverItsCornersStraightAndAtARightAngle) {
  const std::string File = RasterPictureFile("four.bmp");
  struct TCase {
    const char* Name;
    const char *Ux, *Uy, *Vx, *Vy, *X, *Y;
    // The colour expected near each corner of the image square 20..80:
    // top left, top right, bottom left, bottom right.
    TColor TopLeft, TopRight, BottomLeft, BottomRight;
  } Cases[] = {
      {"straight", "30", "0", "0", "30", "20", "20", 0x0000FF, 0xFF0000, 0x00FF00, 0x00FFFF},
      // The image's x axis points up: its top row runs along the left side.
      {"90 degrees", "0", "30", "-30", "0", "80", "20", 0xFF0000, 0x00FFFF, 0x0000FF, 0x00FF00},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Image = PictureOfDxfText(RasterDrawing(File, C.Ux, C.Uy, C.Vx, C.Vy, C.X, C.Y));
    TRasterTarget T;
    Image->PaintInRect(T.Bitmap.Canvas(), {0, 0, RasterSide, RasterSide});
    // The samples lie ten units in from the image's corners and twenty from the seams between its
    // four colours, so neither the outline nor a seam one pixel off can change the result.
    EXPECT_EQ(T.At(30, 70), C.TopLeft);
    EXPECT_EQ(T.At(70, 70), C.TopRight);
    EXPECT_EQ(T.At(30, 30), C.BottomLeft);
    EXPECT_EQ(T.At(70, 30), C.BottomRight);
    EXPECT_EQ(T.At(10, 50), clWhite) << "nothing outside the image";
    EXPECT_TRUE(Image->Converter()->LoadNotes().Empty());
  }
}

TEST(DxfImageRaster, ATiffOrthophotoNamedByAWindowsPathIsFoundBesideTheDrawing) {
  // The TIFF of tests/data/cad/make_site_plan.py, named as a drawing made
  // elsewhere names it; the drawing is loaded from a file in the same folder.
  const std::string Folder = TestTempFolder("dxf-raster-tiff");
  {
    // The inner blocks close both streams, which flushes the files to disk before the drawing is
    // loaded.
    std::ifstream In(std::string(SURVEY_TEST_DATA "/cad/dxf/raster_four.tif"), std::ios::binary);
    std::ofstream Out(Folder + "/raster_four.tif", std::ios::binary);
    Out << In.rdbuf();
  }
  {
    std::ofstream Out(Folder + "/plan.dxf", std::ios::binary);
    Out << RasterDrawing("C:\\Survey\\Photos\\raster_four.tif", "30", "0", "0", "30");
  }
  RegisterDXFImageClass();
  TcdDXFImage Image;
  // Loading from a file rather than from text gives the picture a folder to search; the folder
  // named in the path above holds no such file for this test.
  Image.LoadFromFile(Folder + "/plan.dxf");
  EXPECT_TRUE(Image.Converter()->LoadNotes().Find(DXFNoteMissingPicture) == nullptr);
  TRasterTarget T;
  Image.PaintInRect(T.Bitmap.Canvas(), {0, 0, RasterSide, RasterSide});
  EXPECT_EQ(T.At(30, 70), 0x0000FF);
  EXPECT_EQ(T.At(70, 70), 0xFF0000);
  EXPECT_EQ(T.At(30, 30), 0x00FF00);
  EXPECT_EQ(T.At(70, 30), 0x00FFFF);
}

// The entity keeps the turn applied to its picture in AppliedRotation between paints. The steps
// below therefore build on each other, and their order matters.
TEST(DxfImageRaster, AtFortyFiveDegreesOnlyTheOutlineThenAtNinetyThePictureTurnsOnce) {
  auto Image = PictureOfDxfText(RasterDrawing(RasterPictureFile("turn.bmp"), "30", "0", "0", "30"));
  TRasterTarget First;
  Image->PaintInRect(First.Bitmap.Canvas(), {0, 0, RasterSide, RasterSide});
  TcdDXFImageEnt* Entity = RasterEntity(*Image);
  ASSERT_NE(Entity, nullptr);
  EXPECT_EQ(Entity->AppliedRotation, 0);

  TRasterTarget At45;
  RasterPaintTurned(*Image, Entity, At45.Bitmap, 45);
  EXPECT_EQ(At45.Bitmap.Canvas()->Pixels(100, 100), clWhite) << "the inside stays empty at 45 degrees";
  // Half the image's diagonal is 60·√2, about 85 pixels, so row 100 meets the turned outline at
  // its left and right corners, near x 15 and x 185. The upper limit allows a few pixels at each
  // corner but no filled inside.
  Integer Ink = 0;
  for (Integer X = 0; X < RasterSide; ++X)
    if (At45.Bitmap.Canvas()->Pixels(X, 100) != clWhite) ++Ink;
  EXPECT_GE(Ink, 2) << "the outline crosses the middle row twice";
  EXPECT_LE(Ink, 8);
  EXPECT_EQ(Entity->AppliedRotation, 0) << "not turned by a right angle yet";

  TRasterTarget At90;
  RasterPaintTurned(*Image, Entity, At90.Bitmap, 90);
  EXPECT_EQ(Entity->AppliedRotation, 90);
  // Turned left: the picture's top row (red, blue) runs up the left side.
  EXPECT_EQ(At90.Bitmap.Canvas()->Pixels(60, 60), 0xFF0000);
  EXPECT_EQ(At90.Bitmap.Canvas()->Pixels(60, 140), 0x0000FF);
  EXPECT_EQ(At90.Bitmap.Canvas()->Pixels(140, 140), 0x00FF00);

  // Painting again at 90 does not turn the picture again.
  TRasterTarget Again;
  RasterPaintTurned(*Image, Entity, Again.Bitmap, 90);
  // A second quarter turn to the left would bring yellow to this spot instead of blue.
  EXPECT_EQ(Again.Bitmap.Canvas()->Pixels(60, 60), 0xFF0000);
  // Back to the plain view: the picture turns back.
  TRasterTarget Back;
  RasterPaintTurned(*Image, Entity, Back.Bitmap, 0);
  EXPECT_EQ(Entity->AppliedRotation, 0);
  EXPECT_EQ(Back.Bitmap.Canvas()->Pixels(60, 60), 0x0000FF);
}

// The same picture is painted on white first and then on black, so the new background has to take
// effect after an earlier paint. The background is set on the picture and, separately, as the
// bitmap's fill.
TEST(DxfImageRaster, AMonochromePictureOnBlackIsInverted) {
  auto Image = PictureOfDxfText(RasterDrawing(RasterPictureFile("mono.bmp", true), "30", "0", "0", "30"));
  for (const TColor Background : {clWhite, clBlack}) {
    SCOPED_TRACE(Background);
    Image->SetBackgroundColor(Background);
    TRasterTarget T(Background);
    Image->PaintInRect(T.Bitmap.Canvas(), {0, 0, RasterSide, RasterSide});
    // The black column would vanish on black: inverted, it shows white.
    EXPECT_EQ(T.At(30, 50), Background == clBlack ? clWhite : clBlack);
    if (Background == clWhite) {
      EXPECT_EQ(T.At(70, 50), clWhite);
    }
  }
}

TEST(DxfImageRaster, AMissingPictureShowsItsOutlineAndIsNoted) {
  const std::string Missing = TestTempFolder("dxf-raster") + "/nowhere/photo.tif";
  auto Image = PictureOfDxfText(RasterDrawing(Missing, "30", "0", "0", "30"));
  const TcdLoadNote* Note = Image->Converter()->LoadNotes().Find(DXFNoteMissingPicture);
  // The test stops here without a note, since the next line reads through the pointer.
  ASSERT_NE(Note, nullptr);
  EXPECT_NE(Note->FirstName.find("photo.tif"), std::string::npos) << Note->FirstName;
  TRasterTarget T;
  Image->PaintInRect(T.Bitmap.Canvas(), {0, 0, RasterSide, RasterSide});
  EXPECT_EQ(T.At(50, 50), clWhite) << "the inside stays empty";
  EXPECT_NE(T.Bitmap.Canvas()->Pixels(40, 100), clWhite) << "the left edge at x 20 is drawn";
}

TEST(DxfImageRaster, AHitTestPassLeavesTheCanvasAlone) {
  auto Image = PictureOfDxfText(RasterDrawing(RasterPictureFile("hit.bmp"), "30", "0", "0", "30"));
  // The mode has to be set before the paint. None of the image's four colours is white, so a white
  // pixel in each quarter shows that the picture was not drawn.
  Image->SetDrawModeValue(2);
  TRasterTarget T;
  Image->PaintInRect(T.Bitmap.Canvas(), {0, 0, RasterSide, RasterSide});
  for (const Double X : {30.0, 70.0})
    for (const Double Y : {30.0, 70.0}) EXPECT_EQ(T.At(X, Y), clWhite) << X << " " << Y;
}

TEST(DxfImageRaster, AnOleFrameWithACachedMetafileDrawsItAndOneWithoutNothing) {
  // A cached picture: a blue square over the first 38 of 1000 units.
  TRect Frame{0, 0, 1000, 1000};
  // The frame is given in hundredths of a millimetre, so it is 10 mm wide, while FillRect takes
  // device units. At 96 dots per inch 10 mm is about 38 pixels, so the blue square covers the
  // whole frame.
  HDC Dc = CreateEnhMetaFile(nullptr, "", &Frame);
  HBRUSH Blue = CreateSolidBrush(0xFF0000);
  FillRect(Dc, TRect{0, 0, 38, 38}, Blue);
  DeleteObject(Blue);
  HENHMETAFILE Emf = CloseEnhMetaFile(Dc);
  // The first call, without a buffer, returns the size in bytes; the second copies the bytes,
  // after which the metafile can be deleted.
  std::vector<Byte> Bits(GetEnhMetaFileBits(Emf, 0, nullptr));
  GetEnhMetaFileBits(Emf, Cardinal(Bits.size()), Bits.data());
  DeleteEnhMetaFile(Emf);
  const TClassId Cls = {7, 7, 7, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<Byte> File = WriteCompoundFile({{"\002OlePres000", PresentationStream(Bits)}}, Cls);
  static const char Digits[] = "0123456789ABCDEF";
  auto Image = PictureOfDxfText(RasterDrawing(RasterPictureFile("ole.bmp"), "30", "0", "0", "30"));
  for (const bool WithCache : {true, false}) {
    SCOPED_TRACE(WithCache);
    TcdDXFOle2Frame Ole;
    // These 50 hex digits put 25 bytes ahead of the compound file's own bytes.
    Ole.AppendHexData(std::string(48, '0') + "01");
    std::string Hex;
    // The file without a cache is still a compound file, but has no presentation stream, so the
    // missing object comes from the missing picture and not from broken data.
    const std::vector<Byte> Data = WithCache ? File : WriteCompoundFile({{"Contents", {1, 2}}}, Cls);
    for (const Byte B : Data) {
      Hex += Digits[B >> 4];
      Hex += Digits[B & 15];
    }
    // Pieces of 128 digits hold 64 whole bytes, so no byte is split between two calls.
    for (size_t At = 0; At < Hex.size(); At += 128) Ole.AppendHexData(Hex.substr(At, 128));
    // The two corners, top left and bottom right, span 10..90, which is pixels 20..180. The
    // samples at 22 and 170 lie inside that and the one at 5 outside.
    Ole.SetBasePoint({10, 90, 0});
    Ole.SetPoint1({90, 10, 0});
    // Runs after the hex data and corners are in place; the object is looked for only afterwards.
    Image->Converter()->FinishEntityLoading(&Ole);
    EXPECT_EQ(Ole.OleObject() != nullptr, WithCache);
    TRasterTarget T(clRed);
    RasterPaintTurned(*Image, &Ole, T.Bitmap, 0);
    if (WithCache) {
      EXPECT_EQ(T.Bitmap.Canvas()->Pixels(22, 22), 0xFF0000) << "the cached picture";
      EXPECT_EQ(T.Bitmap.Canvas()->Pixels(170, 170), 0xFF0000) << "stretched over the frame";
      EXPECT_EQ(T.Bitmap.Canvas()->Pixels(5, 5), clRed) << "nothing outside the frame";
    } else {
      EXPECT_EQ(T.Bitmap.Canvas()->Pixels(100, 100), clRed) << "no object, nothing drawn";
    }
  }
}

namespace {

// Fills the whole bitmap green between PaintViewport and EndViewport of
// Viewport and checks the canvas state after.
void RasterPaintThroughViewport(TcdDXFImage& Image, TcdDXFViewport& Viewport, TRasterTarget& T) {
  TCanvas* Canvas = T.Bitmap.Canvas();
  // Distinct pen, brush and font values are set first, so that the checks at the end can tell a
  // restored canvas from one reset to other values.
  Canvas->Pen()->SetColor(clBlue);
  Canvas->Pen()->SetWidth(3);
  Canvas->Brush()->SetColor(clYellow);
  Canvas->Font()->SetSize(17);
  Image.DrawParams.Matrix = IdentityMatrix4x3();
  // The same mapping as TRasterTarget::At: (10, 90) goes to pixel (20, 20).
  Image.DrawParams.Matrix.M[0][0] = 2;
  Image.DrawParams.Matrix.M[1][1] = -2;
  Image.DrawParams.Matrix.M[3][1] = RasterSide;
  Image.TargetCanvas = Canvas;
  EXPECT_NE(Image.PaintViewport(&Viewport), 0);
  // Changes the brush and pen as painting a viewport's contents might, so that ending the viewport
  // has something to undo.
  Canvas->Brush()->SetColor(clLime);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Pen()->SetColor(clRed);
  // The fill covers the whole bitmap, so whatever stays white was held back by the viewport's
  // clip.
  Canvas->FillRect({0, 0, RasterSide, RasterSide});
  // Handing over the viewport again as a composite entity is what ends it here; the saved state
  // and clip region must both be gone afterwards.
  Image.PaintCompositeEntity(&Viewport);
  Image.TargetCanvas = nullptr;
  EXPECT_EQ(Image.SavedCanvasState, nullptr);
  EXPECT_EQ(Image.ViewportClipRegion, nullptr);
  EXPECT_EQ(Canvas->Pen()->Color(), clBlue);
  EXPECT_EQ(Canvas->Pen()->Width(), 3);
  EXPECT_EQ(Canvas->Brush()->Color(), clYellow);
  EXPECT_EQ(Canvas->Font()->Size(), 17);
  // GetClipRgn needs an existing region to copy into. It returns 0 when the device context has no
  // clip region, 1 when it has one.
  HRGN Clip = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(Canvas->Handle(), Clip), 0) << "no clip region after the viewport";
  DeleteObject(Clip);
}

// Four edges of the square A..B, each a line of the given handle.
void RasterLoop(TcdDXFRegion& R, Integer Handle, Double A, Double B) {
  // Each edge starts where the one before it ends, and the last returns to (A, A), so the loop is
  // closed.
  const Double Edges[4][4] = {{A, A, B, A}, {B, A, B, B}, {B, B, A, B}, {A, B, A, A}};
  for (const auto& E : Edges) {
    auto L = std::make_unique<TcdDXFLine>();
    // The four edges share one handle, while the ring's outer and inner loops are given different
    // ones, 1 and 2.
    L->SetEntityHandle(Handle);
    L->SetPoint({E[0], E[1], 0});
    L->SetPoint1({E[2], E[3], 0});
    // AppendChildEntity takes its pointer by reference, so the line first moves into a named
    // pointer of the base type.
    std::unique_ptr<TcdDXFEntity> Child = std::move(L);
    R.AppendChildEntity(Child);
  }
}

}  // namespace

TEST(DxfImageRaster, ViewportsClipToTheirPolylineOrRegionAndGiveTheCanvasBack) {
  auto Image = PictureOfDxfText(RasterDrawing(RasterPictureFile("vp.bmp"), "30", "0", "0", "30"));
  TcdDXFViewport Viewport;
  Viewport.Center = {50, 50, 0};
  // Centred on (50, 50), the viewport covers 10..90 both ways; (5, 50) is outside it.
  Viewport.Width = 80;
  Viewport.Height = 80;
  Viewport.FrameFlag = false;
  Viewport.FinishLoading(Image->Converter());

  {
    SCOPED_TRACE("frame");
    TRasterTarget T;
    RasterPaintThroughViewport(*Image, Viewport, T);
    EXPECT_EQ(T.At(50, 50), clLime);
    EXPECT_EQ(T.At(5, 50), clWhite);
  }
  {
    SCOPED_TRACE("closed polyline: a triangle");
    TcdDXFLWPolyline Triangle;
    for (const TCADPoint3D& P : {TCADPoint3D{10, 10, 0}, TCADPoint3D{90, 10, 0}, TCADPoint3D{10, 90, 0}}) {
      std::unique_ptr<TcdDXFEntity> V = std::make_unique<TcdDXFVertex>();
      static_cast<TcdDXFVertex*>(V.get())->SetPoint(P);
      Triangle.AppendChildEntity(V);
    }
    Triangle.SetClosed(true);
    // The curve points are derived from the vertices and the closed flag, so both are set first.
    // The clip needs more than two points to enclose an area.
    Triangle.RebuildCurvePoints();
    ASSERT_GT(Triangle.CurvePoints().size(), 2u);
    // The viewport holds a plain pointer to a local of this block, so the blocks after it set
    // ClipEntity anew before they paint.
    Viewport.ClipEntity = &Triangle;
    TRasterTarget T;
    RasterPaintThroughViewport(*Image, Viewport, T);
    // The slanted side runs along x + y = 100: (25, 25) adds up to 50 and is inside, (75, 75) adds
    // up to 150 and is outside though still within 10..90.
    EXPECT_EQ(T.At(25, 25), clLime) << "inside the triangle";
    EXPECT_EQ(T.At(75, 75), clWhite) << "inside the frame, outside the triangle";
  }
  {
    SCOPED_TRACE("region of two loops");
    TcdDXFRegion Ring;
    // The loops nest, 40..60 within 10..90, so (25, 25) lies between them and (50, 50) lies in the
    // hole.
    RasterLoop(Ring, 1, 10, 90);
    RasterLoop(Ring, 2, 40, 60);
    Viewport.ClipEntity = &Ring;
    Viewport.FrameFlag = true;
    TRasterTarget T;
    RasterPaintThroughViewport(*Image, Viewport, T);
    EXPECT_EQ(T.At(25, 25), clLime) << "in the ring";
    EXPECT_EQ(T.At(50, 50), clWhite) << "in the hole";
    EXPECT_EQ(T.At(5, 5), clWhite) << "outside";
  }
  {
    SCOPED_TRACE("a second viewport before the first ended");
    Viewport.ClipEntity = nullptr;
    TRasterTarget T;
    TCanvas* Canvas = T.Bitmap.Canvas();
    Canvas->Pen()->SetColor(clBlue);
    Image->TargetCanvas = Canvas;
    EXPECT_NE(Image->PaintViewport(&Viewport), 0);
    // If the second PaintViewport saved the canvas afresh, this red pen would replace the blue one
    // as the state to return to. A single EndViewport then has to bring back blue.
    Canvas->Pen()->SetColor(clRed);
    EXPECT_NE(Image->PaintViewport(&Viewport), 0);
    Image->EndViewport(&Viewport);
    EXPECT_EQ(Image->SavedCanvasState, nullptr);
    EXPECT_EQ(Canvas->Pen()->Color(), clBlue) << "the state from before the first";
    Image->TargetCanvas = nullptr;
  }
  Viewport.ClipEntity = nullptr;
}
