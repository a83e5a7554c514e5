#include "platform/graphics/Metafile.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/EmfRecords.h"

#include "GdiTestSupport.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<Byte> BitsOf(HENHMETAFILE Mf) {
  std::vector<Byte> B(GetEnhMetaFileBits(Mf, 0, nullptr));
  GetEnhMetaFileBits(Mf, static_cast<Cardinal>(B.size()), B.data());
  return B;
}

Cardinal U32At(const std::vector<Byte>& B, size_t At) {
  return Cardinal(B[At]) | (Cardinal(B[At + 1]) << 8) | (Cardinal(B[At + 2]) << 16) | (Cardinal(B[At + 3]) << 24);
}
Integer I32At(const std::vector<Byte>& B, size_t At) { return static_cast<Integer>(U32At(B, At)); }
void PutU32(std::vector<Byte>& B, size_t At, Cardinal V) {
  for (int I = 0; I < 4; ++I) B[At + I] = static_cast<Byte>(V >> (8 * I));
}

struct TRec {
  Cardinal Type, Size;
  size_t Offset;
};
// Walks the records as a reader of the format would: from the header's size
// on, each record's size leads to the next.
std::vector<TRec> Walk(const std::vector<Byte>& B) {
  std::vector<TRec> R;
  size_t At = 0;
  while (At + 8 <= B.size()) {
    const Cardinal Type = U32At(B, At), Size = U32At(B, At + 4);
    R.push_back({Type, Size, At});
    if (Size < 8) break;
    At += Size;
    if (Type == 14) break;
  }
  return R;
}

std::string TempName(const char* Name) {
  std::string File = "survey-mf-";
  File += Name;
  return TestTempPath(File);
}

// A scene that touches the kinds of record a chart or contour map writes.
void DrawScene(HDC Dc) {
  HBRUSH Back = CreateSolidBrush(RGB(250, 248, 235));
  FillRect(Dc, {0, 0, 160, 120}, Back);
  DeleteObject(Back);

  HPEN Red = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
  HBRUSH Blue = CreateSolidBrush(RGB(30, 60, 200));
  HGDIOBJ OldPen = SelectObject(Dc, Red);
  HGDIOBJ OldBrush = SelectObject(Dc, Blue);
  const TPoint Tri[] = {{10, 10}, {60, 20}, {25, 50}};
  Polygon(Dc, Tri, 3);
  const TPoint Two[] = {{70, 10}, {100, 10}, {100, 40}, {70, 40}, {80, 20}, {120, 25}, {90, 45}};
  const Integer Counts[] = {4, 3};
  SetPolyFillMode(Dc, WINDING);
  PolyPolygon(Dc, Two, Counts, 2);

  HPEN Wide = CreatePen(PS_SOLID, 3, RGB(0, 150, 0));
  SelectObject(Dc, Wide);
  const TPoint Line[] = {{5, 60}, {40, 70}, {20, 90}, {60, 100}};
  Polyline(Dc, Line, 4);

  HPEN Dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  SelectObject(Dc, Dash);
  SetBkMode(Dc, TRANSPARENT);
  MoveToEx(Dc, 5, 115, nullptr);
  LineTo(Dc, 155, 105);
  SetBkMode(Dc, OPAQUE);

  SelectObject(Dc, Red);
  HBRUSH Hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(120, 0, 120));
  SelectObject(Dc, Hatch);
  Rectangle(Dc, 110, 50, 150, 80);
  SelectObject(Dc, GetStockObject(GRAY_BRUSH));
  Ellipse(Dc, 60, 55, 100, 85);
  RoundRect(Dc, 125, 85, 155, 100, 8, 6);
  Pie(Dc, 10, 95, 40, 118, 40, 100, 10, 100);
  Chord(Dc, 40, 95, 70, 118, 70, 110, 40, 100);
  Arc(Dc, 120, 5, 155, 45, 155, 25, 120, 25);

  // Clipping and saved states.
  SaveDC(Dc);
  IntersectClipRect(Dc, 75, 60, 95, 80);
  SetViewportOrgEx(Dc, 5, 3, nullptr);
  SelectObject(Dc, GetStockObject(NULL_PEN));
  SelectObject(Dc, GetStockObject(BLACK_BRUSH));
  Ellipse(Dc, 60, 50, 100, 90);
  RestoreDC(Dc, -1);

  HRGN Round = CreateEllipticRgn(20, 20, 50, 45);
  SelectClipRgn(Dc, Round);
  HBRUSH Yellow = CreateSolidBrush(RGB(240, 220, 0));
  FillRect(Dc, {0, 0, 160, 120}, Yellow);
  SelectClipRgn(Dc, nullptr);
  DeleteObject(Round);

  // World transform and a scaled page.
  SetGraphicsMode(Dc, GM_ADVANCED);
  const double A = 0.5;
  XFORM X;
  X.eM11 = static_cast<Single>(std::cos(A));
  X.eM12 = static_cast<Single>(std::sin(A));
  X.eM21 = static_cast<Single>(-std::sin(A));
  X.eM22 = static_cast<Single>(std::cos(A));
  X.eDx = 100;
  X.eDy = 85;
  SetWorldTransform(Dc, X);
  SelectObject(Dc, Red);
  SelectObject(Dc, Yellow);
  Rectangle(Dc, -10, -5, 12, 6);
  ModifyWorldTransform(Dc, nullptr, MWT_IDENTITY);
  SetGraphicsMode(Dc, GM_COMPATIBLE);

  SetMapMode(Dc, MM_ANISOTROPIC);
  SetWindowExtEx(Dc, 100, 100, nullptr);
  SetViewportExtEx(Dc, 50, 25, nullptr);
  Rectangle(Dc, 10, 10, 60, 60);
  SetMapMode(Dc, MM_TEXT);

  SelectObject(Dc, GetStockObject(DC_BRUSH));
  SetDCBrushColor(Dc, RGB(0, 200, 200));
  Rectangle(Dc, 140, 100, 158, 118);
  for (Integer I = 0; I < 5; ++I) SetPixel(Dc, 150 + I, 2, RGB(255, 0, I * 50));

  HFONT Font = CreateFontW(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ OldFont = SelectObject(Dc, Font);
  SetTextColor(Dc, RGB(0, 0, 128));
  SetBkMode(Dc, TRANSPARENT);
  TextOutW(Dc, 64, 2, u"Ωhm 1.5");
  TRect Box{20, 70, 110, 95};
  SetBkMode(Dc, OPAQUE);
  SetBkColor(Dc, RGB(220, 255, 220));
  DrawTextW(Dc, u"Line && one\nsecond", Box, DT_CENTER);
  SelectObject(Dc, OldFont);
  DeleteObject(Font);

  BeginPath(Dc);
  MoveToEx(Dc, 45, 60, nullptr);
  LineTo(Dc, 58, 62);
  LineTo(Dc, 50, 75);
  CloseFigure(Dc);
  EndPath(Dc);
  StrokeAndFillPath(Dc);

  SelectObject(Dc, OldPen);
  SelectObject(Dc, OldBrush);
  for (HGDIOBJ O : {static_cast<HGDIOBJ>(Red), Wide, Dash, Blue, Hatch, Yellow}) DeleteObject(O);
}

Integer CountDifferences(const TTestSurface& A, const TTestSurface& B, std::string& First) {
  Integer N = 0;
  for (Integer Y = 0; Y < A.Height; ++Y)
    for (Integer X = 0; X < A.Width; ++X)
      if (A.At(X, Y) != B.At(X, Y) && N++ == 0) {
        std::ostringstream S;
        S << "(" << X << ", " << Y << "): " << std::hex << A.At(X, Y) << " vs " << B.At(X, Y);
        First = S.str();
      }
  return N;
}

}  // namespace

TEST(Metafile, SceneSavedAndReloadedReplaysPixelForPixel) {
  const Integer W = 160, H = 120;
  TTestSurface Direct(W, H);
  DrawScene(Direct.Dc);

  const std::string File = TempName("scene.emf");
  const TRect Frame{0, 0, HundredthsMmAt96(W), HundredthsMmAt96(H)};
  HDC Rec = CreateEnhMetaFile(nullptr, File, &Frame, std::string_view("Survey\0Scene", 12));
  ASSERT_NE(Rec, nullptr);
  DrawScene(Rec);
  HENHMETAFILE Recorded = CloseEnhMetaFile(Rec);
  ASSERT_NE(Recorded, nullptr);
  DeleteEnhMetaFile(Recorded);

  HENHMETAFILE Loaded = GetEnhMetaFile(File);
  ASSERT_NE(Loaded, nullptr);
  TTestSurface Played(W, H);
  ASSERT_TRUE(PlayEnhMetaFile(Played.Dc, Loaded, {0, 0, W, H}));
  std::string First;
  EXPECT_EQ(CountDifferences(Direct, Played, First), 0) << "first difference at " << First;
  EXPECT_EQ(Direct.InkBox(), (TRect{0, 0, W, H}));  // the scene is not blank
  DeleteEnhMetaFile(Loaded);
  std::remove(File.c_str());
}

TEST(Metafile, HeaderAndRecordsFollowTheFileLayout) {
  const TRect Frame{0, 0, 5000, 4000};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame, std::string_view("App\0Pic", 7));
  HPEN Pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
  HBRUSH Brush = CreateSolidBrush(RGB(4, 5, 6));
  SelectObject(Rec, Pen);
  SelectObject(Rec, Brush);
  const TPoint Small[] = {{10, 10}, {50, 10}, {30, 40}};
  Polygon(Rec, Small, 3);
  const TPoint Far[] = {{0, 0}, {40000, 100}};
  Polyline(Rec, Far, 2);
  const TPoint Two[] = {{1, 1}, {5, 1}, {3, 4}, {6, 6}, {9, 6}, {9, 9}, {6, 9}};
  const Integer Counts[] = {3, 4};
  PolyPolygon(Rec, Two, Counts, 2);
  Rectangle(Rec, 20, 30, 70, 90);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_NE(Mf, nullptr);
  const std::vector<Byte> B = BitsOf(Mf);

  // The header: type, size, bounds, frame, signature, version, sizes.
  ASSERT_GE(B.size(), 108u);
  EXPECT_EQ(U32At(B, 0), 1u);
  const Cardinal HeaderSize = U32At(B, 4);
  EXPECT_EQ(HeaderSize, 108u + 20u);  // "App\0Pic\0\0" as UTF-16, padded to 4
  EXPECT_LE(I32At(B, 8), 0);          // bounds hold the drawing
  EXPECT_GE(I32At(B, 16), 40000);
  EXPECT_EQ(I32At(B, 24), 0);
  EXPECT_EQ(I32At(B, 32), 5000);
  EXPECT_EQ(I32At(B, 36), 4000);
  EXPECT_EQ(U32At(B, 40), 0x464D4520u);
  EXPECT_EQ(U32At(B, 44), 0x10000u);
  EXPECT_EQ(U32At(B, 48), B.size());
  EXPECT_EQ(U32At(B, 60), 9u);    // description characters with both terminators
  EXPECT_EQ(U32At(B, 64), 108u);  // it follows the header fields
  EXPECT_EQ(I32At(B, 72), 1920);
  EXPECT_EQ(I32At(B, 76), 1080);
  EXPECT_EQ(I32At(B, 80), 508);
  EXPECT_EQ(I32At(B, 84), 286);
  EXPECT_EQ(I32At(B, 100), 508000);
  EXPECT_EQ(I32At(B, 104), 285750);
  EXPECT_EQ(B[108], 'A');
  EXPECT_EQ(B[108 + 8], 'P');

  const std::vector<TRec> R = Walk(B);
  ASSERT_FALSE(R.empty());
  EXPECT_EQ(U32At(B, 52), R.size());  // record count, header and end included
  Cardinal MaxObject = 0;
  for (const TRec& Q : R) {
    EXPECT_EQ(Q.Size % 4, 0u) << "record " << Q.Type;
    if (Q.Type == 38 || Q.Type == 39 || Q.Type == 82) MaxObject = std::max(MaxObject, U32At(B, Q.Offset + 8));
  }
  EXPECT_EQ(U32At(B, 56) & 0xFFFF, MaxObject + 1);  // handle count, slot 0 included
  EXPECT_EQ(R.back().Type, 14u);
  EXPECT_EQ(R.back().Offset + R.back().Size, B.size());
  EXPECT_EQ(R.back().Size, 20u);
  EXPECT_EQ(U32At(B, R.back().Offset + 16), 20u);

  // Sizes of the records by the format: type -> size.
  const struct { Cardinal Type, Size; } Expected[] = {
      {38, 28},        // CREATEPEN
      {39, 24},        // CREATEBRUSHINDIRECT
      {37, 12},        // SELECTOBJECT
      {86, 28 + 3 * 4},  // POLYGON16, three points
      {4, 28 + 2 * 8},   // POLYLINE with a coordinate beyond 16 bits
      {91, 32 + 2 * 4 + 7 * 4},  // POLYPOLYGON16
      {43, 24},        // RECTANGLE
  };
  for (const auto& E : Expected) {
    bool Found = false;
    for (const TRec& Q : R)
      if (Q.Type == E.Type) {
        EXPECT_EQ(Q.Size, E.Size) << "record type " << E.Type;
        Found = true;
        break;
      }
    EXPECT_TRUE(Found) << "no record of type " << E.Type;
  }
  // The 32-bit polyline keeps its far point.
  for (const TRec& Q : R)
    if (Q.Type == 4) {
      EXPECT_EQ(U32At(B, Q.Offset + 24), 2u);
      EXPECT_EQ(I32At(B, Q.Offset + 36), 40000);
      EXPECT_EQ(I32At(B, Q.Offset + 40), 100);
    }
  DeleteEnhMetaFile(Mf);
  DeleteObject(Pen);
  DeleteObject(Brush);
}

// A map records hundreds of thousands of polygons: the recording grows
// many times over, and every point, 16-bit (negative ones too) or 32-bit,
// must come back as it went in, through the file image and through the
// player (whose replay onto a second recording gives the same records).
TEST(Metafile, ALargeRecordingKeepsEveryPoint) {
  const TRect Frame{0, 0, HundredthsMmAt96(1000), HundredthsMmAt96(1000)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame, {});
  ASSERT_NE(Rec, nullptr);
  HBRUSH Brush = CreateSolidBrush(RGB(10, 20, 30));
  SelectObject(Rec, Brush);
  constexpr Integer Count = 200000;
  std::vector<std::vector<TPoint>> Drawn;
  for (Integer I = 0; I < Count; ++I) {
    const Integer X = (I * 37) % 20000 - 10000, Y = (I * 53) % 30000 - 15000;
    std::vector<TPoint> P = {{X, Y}, {X + 7, Y - 3}, {X + 2, Y + 9}};
    if (I % 5 == 0) P.push_back({X * 1000, -Y * 1000});  // beyond 16 bits
    if (I % 3 == 0) {
      const TPoint Second[] = {{-X, Y}, {-X - 4, Y}, {-X, Y - 4}};
      P.insert(P.end(), Second, Second + 3);
      const Integer Counts[] = {static_cast<Integer>(P.size()) - 3, 3};
      PolyPolygon(Rec, P.data(), Counts, 2);
    } else {
      Polygon(Rec, P.data(), static_cast<Integer>(P.size()));
    }
    Drawn.push_back(std::move(P));
  }
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_NE(Mf, nullptr);
  const std::vector<Byte> B = BitsOf(Mf);
  EXPECT_GT(B.size(), size_t{8} << 20);

  // The points of every polygon record, as the writer put them.
  const auto PolygonPoints = [](const std::vector<Byte>& Bits) {
    std::vector<std::vector<TPoint>> Out;
    for (const TRec& Q : Walk(Bits)) {
      const bool Short = Q.Type == 86 || Q.Type == 91;
      if (Q.Type != 3 && Q.Type != 86 && Q.Type != 8 && Q.Type != 91) continue;
      const bool Poly = Q.Type == 8 || Q.Type == 91;
      const size_t Total = U32At(Bits, Q.Offset + 24 + (Poly ? 4 : 0));
      size_t At = Q.Offset + 28 + (Poly ? 4 + 4 * U32At(Bits, Q.Offset + 24) : 0);
      std::vector<TPoint> P;
      for (size_t K = 0; K < Total; ++K) {
        if (Short) {
          P.push_back({static_cast<SmallInt>(Bits[At] | (Bits[At + 1] << 8)),
                       static_cast<SmallInt>(Bits[At + 2] | (Bits[At + 3] << 8))});
          At += 4;
        } else {
          P.push_back({I32At(Bits, At), I32At(Bits, At + 4)});
          At += 8;
        }
      }
      Out.push_back(std::move(P));
    }
    return Out;
  };
  const std::vector<std::vector<TPoint>> Recorded = PolygonPoints(B);
  ASSERT_EQ(Recorded.size(), Drawn.size());
  for (size_t I = 0; I < Drawn.size(); ++I) ASSERT_EQ(Recorded[I], Drawn[I]) << "polygon " << I;

  // Loaded from its image and replayed onto a second recording.
  HENHMETAFILE Loaded = SetEnhMetaFileBits(static_cast<Cardinal>(B.size()), B.data());
  ASSERT_NE(Loaded, nullptr);
  HDC Again = CreateEnhMetaFile(nullptr, {}, &Frame, {});
  ASSERT_TRUE(PlayEnhMetaFile(Again, Loaded, {0, 0, 1000, 1000}));
  HENHMETAFILE Replayed = CloseEnhMetaFile(Again);
  ASSERT_NE(Replayed, nullptr);
  const std::vector<std::vector<TPoint>> Played = PolygonPoints(BitsOf(Replayed));
  ASSERT_EQ(Played.size(), Drawn.size());
  for (size_t I = 0; I < Drawn.size(); ++I) ASSERT_EQ(Played[I], Drawn[I]) << "replayed polygon " << I;
  DeleteEnhMetaFile(Replayed);
  DeleteEnhMetaFile(Loaded);
  DeleteEnhMetaFile(Mf);
  DeleteObject(Brush);
}

// The contour map records at a million units a side and replays scaled.
// A recording's bytes grow in place past the size where they are marked for
// large pages, whatever size they started from (a start a page over a
// megabyte once left a mapping the system refused to move: a million
// stations' contour map ended in "out of memory").
TEST(Metafile, TheRecordingBytesGrowFromAnyStart) {
  for (const size_t Start : {size_t{1} << 20, (size_t{1} << 20) + 4096, size_t{1040} << 10, size_t{3} << 20}) {
    emf::TByteBuffer Bytes;
    Bytes.reserve(Start);
    Byte Mark = 0;
    while (Bytes.size() < (size_t{40} << 20)) {
      Byte* At = Bytes.Extend(65536);
      std::memset(At, ++Mark, 65536);
    }
    EXPECT_EQ(Bytes[0], 1) << Start;
    EXPECT_EQ(Bytes[(size_t{20} << 20) + 5], static_cast<Byte>((size_t{20} << 20) / 65536 + 1)) << Start;
    EXPECT_EQ(Bytes[Bytes.size() - 1], Mark) << Start;
  }
}

TEST(Metafile, MillionUnitCoordinatesRecordAndReplayExactly) {
  const Integer Side = 1000000;
  const TRect Frame{0, 0, HundredthsMmAt96(Side), HundredthsMmAt96(Side)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  SelectObject(Rec, GetStockObject(NULL_PEN));
  SelectObject(Rec, GetStockObject(BLACK_BRUSH));
  const TPoint Square[] = {{250000, 250000}, {750000, 250000}, {750000, 750000}, {250000, 750000}};
  Polygon(Rec, Square, 4);
  HPEN Pen = CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
  SelectObject(Rec, Pen);
  MoveToEx(Rec, 999960, 999961, nullptr);
  LineTo(Rec, 999990, 999961);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_NE(Mf, nullptr);

  const std::vector<Byte> B = BitsOf(Mf);
  bool Seen = false;
  for (const TRec& Q : Walk(B))
    if (Q.Type == 3) {  // POLYGON, 32-bit
      Seen = true;
      ASSERT_EQ(U32At(B, Q.Offset + 24), 4u);
      for (Integer I = 0; I < 4; ++I) {
        EXPECT_EQ(I32At(B, Q.Offset + 28 + 8 * I), Square[I].X);
        EXPECT_EQ(I32At(B, Q.Offset + 32 + 8 * I), Square[I].Y);
      }
    }
  EXPECT_TRUE(Seen);

  // Scaled down: the square covers the middle half.
  TTestSurface Small(100, 100);
  PlayEnhMetaFile(Small.Dc, Mf, {0, 0, 100, 100});
  EXPECT_EQ(Small.InkBox(), (TRect{25, 25, 75, 75}));

  // At scale 1, shifted so that the far corner is in view: the line lands
  // on exact pixels.
  TTestSurface Corner(50, 50);
  PlayEnhMetaFile(Corner.Dc, Mf, {-999950, -999950, -999950 + Side, -999950 + Side});
  EXPECT_EQ(Corner.At(10, 11), RGB(255, 0, 0));
  EXPECT_EQ(Corner.At(39, 11), RGB(255, 0, 0));
  EXPECT_EQ(Corner.At(40, 11), RGB(255, 255, 255));  // the end pixel is left out
  EXPECT_EQ(Corner.At(10, 10), RGB(255, 255, 255));
  DeleteEnhMetaFile(Mf);
  DeleteObject(Pen);
}

// Pixels set on the corners of a recording's frame and in its middle (a
// drawing's points, recorded as the pixels they ink) each ink one pixel,
// the one the recorded pixel's middle is stretched onto, however small or
// large the play: a pixel on the frame's last column or row used to land
// one past the frame (the point rounded), and so off a picture of the
// frame's size; played larger, a plain point stays a pixel of the screen,
// as a CAD program shows it at every zoom (it covered the square it is
// stretched over: 12 x 11 pixels at 200 times).
TEST(Metafile, RecordedPixelsInkOnePixelAtEveryScale) {
  const Integer W = 1000, H = 600;
  const TRect Frame{0, 0, HundredthsMmAt96(W), HundredthsMmAt96(H)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  const TPoint Pixels[] = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}, {500, 300}};
  for (const TPoint& P : Pixels) SetPixelV(Rec, P.X, P.Y, RGB(255, 0, 0));
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_NE(Mf, nullptr);
  const struct {
    Integer Width, Height;
    TRect Frame;
  } Plays[] = {
      {W, H, {0, 0, W, H}},                  // as recorded
      {100, 60, {0, 0, 100, 60}},            // a tenth
      {37, 23, {0, 0, 37, 23}},              // odd sizes, the axes apart
      {433, 91, {0, 0, 433, 91}},
      {901, 541, {0, 0, 901, 541}},          // a little smaller
      {100, 60, {-300, -180, 100, 60}},      // zoomed in on the far corner
      {100, 60, {0, 0, 400, 240}},           // and on the near one
      {2 * W, 2 * H, {0, 0, 2 * W, 2 * H}},  // twice
      {3125, 1875, {0, 0, 3125, 1875}},      // the screen's pixels on a page of 300 dpi
      {400, 300, {-1200, -700, 1925, 1175}},  // the same, the middle in view
      {1300, 700, {0, 0, 1300, 660}},        // larger across only
  };
  for (const auto& Play : Plays) {
    SCOPED_TRACE(std::to_string(Play.Frame.Right - Play.Frame.Left) + " x " +
                 std::to_string(Play.Frame.Bottom - Play.Frame.Top) + " at " + std::to_string(Play.Frame.Left));
    TTestSurface Target(Play.Width, Play.Height);
    PlayEnhMetaFile(Target.Dc, Mf, Play.Frame);
    const double SX = double(Play.Frame.Right - Play.Frame.Left) / W, SY = double(Play.Frame.Bottom - Play.Frame.Top) / H;
    Integer InView = 0, Covered = 0;
    for (const TPoint& P : Pixels) {
      // The target pixels the recorded one is stretched over, in part.
      const double L = Play.Frame.Left + P.X * SX, T = Play.Frame.Top + P.Y * SY;
      const Integer X0 = static_cast<Integer>(std::floor(L)), X1 = static_cast<Integer>(std::ceil(L + SX)) - 1;
      const Integer Y0 = static_cast<Integer>(std::floor(T)), Y1 = static_cast<Integer>(std::ceil(T + SY)) - 1;
      if (X1 < 0 || Y1 < 0 || X0 >= Play.Width || Y0 >= Play.Height) continue;
      ++InView;
      Integer Inked = 0;
      for (Integer Y = std::max(Y0, 0); Y <= std::min(Y1, Play.Height - 1); ++Y)
        for (Integer X = std::max(X0, 0); X <= std::min(X1, Play.Width - 1); ++X)
          Inked += Target.At(X, Y) == RGB(255, 0, 0) ? 1 : 0;
      Covered += Inked;
      EXPECT_EQ(Inked, 1) << P.X << ", " << P.Y;
      // The pixel the recorded pixel's middle falls in.
      const Integer MX = static_cast<Integer>(std::floor(L + SX / 2)), MY = static_cast<Integer>(std::floor(T + SY / 2));
      if (MX >= 0 && MY >= 0 && MX < Play.Width && MY < Play.Height) {
        EXPECT_EQ(Target.At(MX, MY), RGB(255, 0, 0)) << P.X << ", " << P.Y;
      }
    }
    EXPECT_GT(InView, 0);
    // Nothing beyond the pixels the recorded ones are stretched over.
    Integer Ink = 0;
    for (Integer Y = 0; Y < Play.Height; ++Y)
      for (Integer X = 0; X < Play.Width; ++X) Ink += Target.At(X, Y) != White ? 1 : 0;
    EXPECT_EQ(Ink, Covered);
  }
  DeleteEnhMetaFile(Mf);
}

// A page laid out in the screen's pixels (a print, the map's background
// played into it at the size of the map): a recorded pixel, played smaller
// than recorded, covers the square a screen's pixel has on the page around
// where it falls, not one of the page's finer pixels; drawn straight in a
// page's own pixels a point (SetScreenPixel) covers the screen's pixel's
// share of the page's pixels per inch. Where the page's pixels are the
// screen's, a single pixel as before.
TEST(Metafile, APlainPointOnPaperCoversTheSquareOfTheScreensPixel) {
  const Integer W = 1000, H = 600;
  const TRect Frame{0, 0, HundredthsMmAt96(W), HundredthsMmAt96(H)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  const TPoint Pixels[] = {{0, 0}, {W - 1, H - 1}, {503, 297}};
  for (const TPoint& P : Pixels) SetPixelV(Rec, P.X, P.Y, RGB(255, 0, 0));
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_NE(Mf, nullptr);
  // The page's pixels for one of the layout's, the layout's size of the
  // picture (a tenth of the recording).
  for (const double Unit : {1.0, 2.0, 3.125}) {
    SCOPED_TRACE(Unit);
    const Integer PW = static_cast<Integer>(std::ceil(100 * Unit)), PH = static_cast<Integer>(std::ceil(60 * Unit));
    TTestSurface Page(PW, PH);
    const auto LaidOut = [&](bool On) {
      SetMapMode(Page.Dc, On ? MM_ANISOTROPIC : MM_TEXT);
      if (!On) return;
      const Integer Extent = static_cast<Integer>(std::lround(1000 * Unit));
      SetWindowExtEx(Page.Dc, 1000, 1000);
      SetViewportExtEx(Page.Dc, Extent, Extent);
    };
    LaidOut(true);
    PlayEnhMetaFile(Page.Dc, Mf, {0, 0, 100, 60});
    LaidOut(false);
    // The screen's pixel each falls in on the layout, and its square on the page.
    Integer Covered = 0;
    for (const TPoint& P : Pixels) {
      const double Mx = (P.X + 0.5) / 10 * Unit, My = (P.Y + 0.5) / 10 * Unit;
      Integer Inked = 0, Near = 0;
      for (Integer Y = 0; Y < PH; ++Y)
        for (Integer X = 0; X < PW; ++X) {
          if (Page.At(X, Y) != RGB(255, 0, 0)) continue;
          // Within the square of a screen pixel around the middle, to a pixel.
          if (std::abs(X + 0.5 - Mx) <= Unit / 2 + 0.5 && std::abs(Y + 0.5 - My) <= Unit / 2 + 0.5) ++Inked;
        }
      for (Integer Y = 0; Y < PH; ++Y)
        for (Integer X = 0; X < PW; ++X)
          if (std::abs(X + 0.5 - Mx) <= Unit / 2 - 0.5 && std::abs(Y + 0.5 - My) <= Unit / 2 - 0.5)
            Near += Page.At(X, Y) == RGB(255, 0, 0) ? 0 : 1;
      EXPECT_EQ(Near, 0) << P.X << ", " << P.Y << ": pixels of its square left blank";
      if (Unit == 1) {
        EXPECT_EQ(Inked, 1) << P.X << ", " << P.Y;
      } else if (P.X == 503) {  // the corners' squares are cut by the page's edges
        EXPECT_GE(Inked, static_cast<Integer>(std::floor(Unit) * std::floor(Unit)));
      } else {
        EXPECT_GE(Inked, 1) << P.X << ", " << P.Y;
      }
      Covered += Inked;
    }
    Integer Ink = 0;
    for (Integer Y = 0; Y < PH; ++Y)
      for (Integer X = 0; X < PW; ++X) Ink += Page.At(X, Y) != White ? 1 : 0;
    EXPECT_EQ(Ink, Covered);

    // Drawn straight on the page in the layout's units.
    Page.Clear(White);
    LaidOut(true);
    EXPECT_TRUE(SetScreenPixel(Page.Dc, 50, 30, RGB(0, 0, 255)));
    LaidOut(false);
    Integer Blue = 0;
    for (Integer Y = 0; Y < PH; ++Y)
      for (Integer X = 0; X < PW; ++X)
        if (Page.At(X, Y) == RGB(0, 0, 255)) {
          ++Blue;
          EXPECT_NEAR(X + 0.5, 50.5 * Unit, Unit / 2 + 0.5);
          EXPECT_NEAR(Y + 0.5, 30.5 * Unit, Unit / 2 + 0.5);
        }
    const Integer Side = static_cast<Integer>(std::lround(Unit));
    if (Unit == 1) {
      EXPECT_EQ(Blue, 1);
    }
    EXPECT_GE(Blue, Side * Side);
    EXPECT_LE(Blue, (Side + 1) * (Side + 1));
  }
  DeleteEnhMetaFile(Mf);
}

namespace {

// A small metafile with the record kinds whose counts and offsets a broken
// file can get wrong.
std::vector<Byte> SampleFile() {
  const TRect Frame{0, 0, 2000, 2000};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  const TPoint Tri[] = {{1, 1}, {30, 5}, {10, 40}};
  Polygon(Rec, Tri, 3);
  const TPoint Two[] = {{1, 1}, {5, 1}, {3, 4}, {6, 6}, {9, 6}, {9, 9}};
  const Integer Counts[] = {3, 3};
  PolyPolygon(Rec, Two, Counts, 2);
  HRGN Rgn = CreateRectRgn(2, 2, 20, 20);
  SelectClipRgn(Rec, Rgn);
  DeleteObject(Rgn);
  TextOutW(Rec, 3, 3, u"ab");
  TTestSurface Src(4, 4, RGB(9, 9, 9));
  BitBlt(Rec, 0, 0, 4, 4, Src.Dc, 0, 0, SRCCOPY);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  std::vector<Byte> B = BitsOf(Mf);
  DeleteEnhMetaFile(Mf);
  return B;
}

size_t Find(const std::vector<Byte>& B, Cardinal Type) {
  for (const TRec& R : Walk(B))
    if (R.Type == Type) return R.Offset;
  ADD_FAILURE() << "no record of type " << Type;
  return 0;
}

}  // namespace

TEST(Metafile, MalformedFilesRaiseAClearError) {
  const std::vector<Byte> Good = SampleFile();
  ASSERT_NE(SetEnhMetaFileBits(static_cast<Cardinal>(Good.size()), Good.data()), nullptr);
  const struct {
    const char* What;
    void (*Break)(std::vector<Byte>&);
    const char* Message;
  } Cases[] = {
      {"short header", [](std::vector<Byte>& B) { B.resize(60); }, "88-byte header"},
      {"signature", [](std::vector<Byte>& B) { B[40] = 'X'; }, "signature"},
      {"announced size", [](std::vector<Byte>& B) { PutU32(B, 48, static_cast<Cardinal>(B.size()) + 4); }, "announces"},
      {"record past the end", [](std::vector<Byte>& B) { PutU32(B, Find(B, 86) + 4, 0x7FFFFFF0); }, "bytes remain"},
      {"record size not aligned", [](std::vector<Byte>& B) { PutU32(B, Find(B, 86) + 4, 13); }, "has size 13"},
      {"no end record",
       [](std::vector<Byte>& B) {
         B.resize(Find(B, 14));
         PutU32(B, 48, static_cast<Cardinal>(B.size()));
       },
       "end-of-file"},
      {"point count", [](std::vector<Byte>& B) { PutU32(B, Find(B, 86) + 24, 0x40000000); }, "items announced"},
      {"figure counts", [](std::vector<Byte>& B) { PutU32(B, Find(B, 91) + 32, 4); }, "figures hold"},
      {"region rectangles", [](std::vector<Byte>& B) { PutU32(B, Find(B, 75) + 24, 0x1000000); }, "rectangles"},
      {"text length", [](std::vector<Byte>& B) { PutU32(B, Find(B, 84) + 44, 0x10000000); }, "outside the record"},
      {"bitmap width", [](std::vector<Byte>& B) { PutU32(B, Find(B, 76) + 100 + 4, 100000); }, "bitmap of"},
      {"bitmap bits", [](std::vector<Byte>& B) { PutU32(B, Find(B, 76) + 96, 4); }, "bitmap needs"},
  };
  for (const auto& C : Cases) {
    std::vector<Byte> B = Good;
    C.Break(B);
    EXPECT_EQ(SetEnhMetaFileBits(static_cast<Cardinal>(B.size()), B.data()), nullptr) << C.What;
    try {
      ReadEnhMetaFileBits(B.data(), B.size());
      ADD_FAILURE() << C.What << ": no error";
    } catch (const EInvalidGraphic& E) {
      EXPECT_NE(E.Message().find(C.Message), std::string::npos) << C.What << ": " << E.Message();
      EXPECT_EQ(E.Message().rfind("Invalid metafile", 0), 0u) << E.Message();
    }
  }
}

TEST(Metafile, UnknownRecordsAreSkipped) {
  std::vector<Byte> B = SampleFile();
  HENHMETAFILE Plain = SetEnhMetaFileBits(static_cast<Cardinal>(B.size()), B.data());
  // A record of a kind nobody knows, before the end record.
  const size_t At = Find(B, 14);
  const Byte Unknown[] = {0x77, 0x77, 0, 0, 16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  B.insert(B.begin() + static_cast<std::ptrdiff_t>(At), std::begin(Unknown), std::end(Unknown));
  PutU32(B, 48, static_cast<Cardinal>(B.size()));
  PutU32(B, 52, U32At(B, 52) + 1);
  HENHMETAFILE WithUnknown = SetEnhMetaFileBits(static_cast<Cardinal>(B.size()), B.data());
  ASSERT_NE(WithUnknown, nullptr);
  TTestSurface A(40, 40), C(40, 40);
  PlayEnhMetaFile(A.Dc, Plain, {0, 0, 40, 40});
  PlayEnhMetaFile(C.Dc, WithUnknown, {0, 0, 40, 40});
  EXPECT_EQ(A.Picture(), C.Picture());
  EXPECT_NE(A.InkBox().Right, -1);
  DeleteEnhMetaFile(Plain);
  DeleteEnhMetaFile(WithUnknown);
}

// A contour map selects the same few colours over and over: the file holds
// one object per colour, not one per selection.
TEST(Metafile, RepeatedObjectsAreWrittenOnce) {
  HDC Rec = CreateEnhMetaFile(nullptr, {}, nullptr);
  HBRUSH Brushes[3] = {CreateSolidBrush(RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 255, 0)),
                       CreateSolidBrush(RGB(255, 0, 0))};  // same colour as the first
  for (Integer I = 0; I < 300; ++I) {
    SelectObject(Rec, Brushes[I % 3]);
    Rectangle(Rec, I, 0, I + 5, 5);
  }
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  const std::vector<Byte> B = BitsOf(Mf);
  Integer Creates = 0;
  for (const TRec& R : Walk(B)) Creates += R.Type == 39;
  EXPECT_EQ(Creates, 2);
  ENHMETAHEADER H;
  GetEnhMetaFileHeader(Mf, sizeof H, &H);
  EXPECT_EQ(H.nHandles, 3);
  // Without a frame the picture's extent follows what was drawn.
  EXPECT_EQ(H.rclBounds, (TRect{0, 0, 303, 4}));
  DeleteEnhMetaFile(Mf);
  for (HBRUSH Br : Brushes) DeleteObject(Br);
}

namespace {

void CanvasScene(TCanvas* C) {
  C->Brush()->SetColor(TColor(RGB(240, 240, 255)));
  C->FillRect({0, 0, 120, 80});
  C->Pen()->SetColor(clMaroon);
  C->Pen()->SetWidth(2);
  C->Brush()->SetColor(clLime);
  C->Polygon({{5, 5}, {60, 12}, {30, 45}});
  C->Brush()->SetStyle(bsCross);
  C->Ellipse(50, 20, 110, 70);
  C->Pen()->SetStyle(psDot);
  C->Pen()->SetWidth(1);
  C->MoveTo(0, 79);
  C->LineTo(119, 50);
  C->Font()->SetName("Arial");
  C->Font()->SetSize(9);
  C->Font()->SetColor(clNavy);
  C->Brush()->SetStyle(bsClear);
  C->TextOut(8, 55, "Contour 12.5");
}

}  // namespace

TEST(Metafile, CanvasRecordingSavedAndLoadedDrawsLikeTheBitmap) {
  TBitmap Direct(120, 80);
  CanvasScene(Direct.Canvas());

  TMetafile Mf;
  Mf.SetWidth(120);
  Mf.SetHeight(80);
  {
    TMetafileCanvas Canvas(&Mf, nullptr, "Survey", "scene");
    CanvasScene(&Canvas);
    EXPECT_TRUE(Mf.Empty());  // complete only when the canvas is freed
  }
  ASSERT_FALSE(Mf.Empty());
  EXPECT_EQ(Mf.Width(), 120);
  EXPECT_EQ(Mf.Height(), 80);
  EXPECT_EQ(Mf.CreatedBy(), "Survey");
  EXPECT_EQ(Mf.Description(), "scene");

  const std::string File = TempName("canvas.emf");
  Mf.SaveToFile(File);
  TMetafile Loaded;
  Loaded.LoadFromFile(File);
  std::remove(File.c_str());
  EXPECT_EQ(Loaded.MMWidth(), Mf.MMWidth());
  TBitmap Played(120, 80);
  Played.Canvas()->Draw(0, 0, &Loaded);
  Integer Diff = 0;
  for (Integer Y = 0; Y < 80; ++Y)
    for (Integer X = 0; X < 120; ++X) Diff += Played.Canvas()->Pixels(X, Y) != Direct.Canvas()->Pixels(X, Y);
  EXPECT_EQ(Diff, 0);
}

// The contour map measures the metafile's unit once: a metafile given a size
// and recorded through a canvas reads back that size.
TEST(Metafile, SizeSurvivesARecording) {
  for (Integer Side : {1, 100000, 1000000}) {
    TMetafile Mf;
    Mf.SetWidth(Side);
    Mf.SetHeight(Side);
    { TMetafileCanvas Canvas(&Mf, nullptr); }
    EXPECT_EQ(Mf.Width(), Side);
    EXPECT_EQ(Mf.Height(), Side);
  }
}

TEST(Metafile, ASecondCanvasAddsToThePictureAndClearEmptiesIt) {
  TMetafile Mf;
  Mf.SetWidth(20);
  Mf.SetHeight(20);
  {
    TMetafileCanvas C(&Mf, nullptr);
    C.Brush()->SetColor(clRed);
    C.FillRect({0, 0, 10, 20});
  }
  {
    TMetafileCanvas C(&Mf, nullptr);
    C.Brush()->SetColor(clBlue);
    C.FillRect({10, 0, 20, 20});
  }
  TBitmap B(20, 20);
  B.Canvas()->Draw(0, 0, &Mf);
  EXPECT_EQ(B.Canvas()->Pixels(5, 5), clRed);
  EXPECT_EQ(B.Canvas()->Pixels(15, 5), clBlue);

  TMetafile Copy;
  Copy.Assign(&Mf);
  Mf.Clear();
  EXPECT_TRUE(Mf.Empty());
  EXPECT_FALSE(Copy.Empty());
  EXPECT_EQ(Copy.Width(), 20);
}

// The export dialog saves a chart as ".wmf": a placeable 16-bit metafile.
TEST(Metafile, WmfNameSavesAPlaceableMetafile) {
  TMetafile Mf;
  Mf.SetMMWidth(2540);  // one inch by half an inch
  Mf.SetMMHeight(1270);
  {
    TMetafileCanvas C(&Mf, nullptr);
    C.Pen()->SetColor(clRed);
    C.Brush()->SetColor(clBlue);
    C.Polygon({{0, 0}, {96, 0}, {48, 48}});
    C.Font()->SetName("Arial");
    C.TextOut(10, 10, "Wm");
  }
  const std::string File = TempName("chart.wmf");
  Mf.SaveToFile(File);
  EXPECT_TRUE(Mf.Enhanced());  // the name chose the format for this save only
  std::vector<Byte> B;
  {
    std::FILE* F = std::fopen(File.c_str(), "rb");
    ASSERT_NE(F, nullptr);
    Byte Buf[4096];
    size_t N;
    while ((N = std::fread(Buf, 1, sizeof Buf, F)) > 0) B.insert(B.end(), Buf, Buf + N);
    std::fclose(F);
  }
  std::remove(File.c_str());
  auto U16 = [&](size_t At) { return static_cast<Cardinal>(B[At] | (B[At + 1] << 8)); };
  ASSERT_GE(B.size(), 40u);
  EXPECT_EQ(U32At(B, 0), 0x9AC6CDD7u);
  const Cardinal Inch = U16(14);
  EXPECT_EQ(Inch, 1440u);
  EXPECT_EQ(U16(10), 1440u);  // right: one inch
  EXPECT_EQ(U16(12), 720u);   // bottom: half an inch
  Cardinal Sum = 0;
  for (size_t I = 0; I < 20; I += 2) Sum ^= U16(I);
  EXPECT_EQ(U16(20), Sum);
  // The 16-bit header and the records, ending in the end record.
  EXPECT_EQ(U16(22), 1u);
  EXPECT_EQ(U16(24), 9u);
  EXPECT_EQ(U32At(B, 28) * 2, B.size() - 22);
  size_t At = 22 + 18;
  bool Polygon = false, Text = false, End = false;
  while (At + 6 <= B.size()) {
    const Cardinal Words = U32At(B, At), Function = U16(At + 4);
    ASSERT_GE(Words, 3u);
    if (Function == 0x0324) {
      Polygon = true;
      EXPECT_EQ(U16(At + 6), 3u);
      EXPECT_EQ(U16(At + 8 + 4), 1440u);  // 96 pixels are one inch
    }
    Text |= Function == 0x0A32;
    if (Function == 0) {
      End = true;
      EXPECT_EQ(At + Words * 2, B.size());
      break;
    }
    At += Words * 2;
  }
  EXPECT_TRUE(Polygon);
  EXPECT_TRUE(Text);
  EXPECT_TRUE(End);
}

// Found by fuzzing: a pie a billion units tall took the DC layer minutes,
// and so did a gradient as wide, a pie drawn with a pen as wide, a clip
// region of thousands of overlapping rectangles and a path a billion units
// tall on the large device of the 16-bit form. A shape or pen far beyond any
// device is left out; the rest still draws. The last two overflowed integers
// of the DC layer (a blit and a line far outside the device).
TEST(Metafile, FuzzFindingsPlayQuickly) {
  for (const char* Name : {"emf-huge-pie.emf", "emf-huge-gradient.emf", "emf-wide-pen.emf", "emf-big-region.emf",
                           "emf-huge-path.emf", "emf-blit-overflow.emf", "emf-thinline-overflow.emf"}) {
    HENHMETAFILE Mf = GetEnhMetaFile(std::string(SURVEY_TEST_DATA) + "/graphics/" + Name);
    ASSERT_NE(Mf, nullptr) << Name;
    TTestSurface S(48, 48);
    EXPECT_TRUE(PlayEnhMetaFile(S.Dc, Mf, {0, 0, 48, 48})) << Name;
    EXPECT_GE(EnhMetaFileToPlaceableWmf(Mf).size(), 40u) << Name;
    DeleteEnhMetaFile(Mf);
  }
}

// A path widened with a dashed pen has a piece per dash: a few hundred bytes
// of metafile (twenty rings, a pen of 1-unit dashes) gave a hundred thousand
// pieces, and merging their overlaps took minutes in the recording, in every
// replay and in the 16-bit conversion. The pieces are kept as they are; the
// rings still paint where they lie.
TEST(Metafile, APathWidenedWithAFineDashedPenPlaysAndConvertsInItsStride) {
  const Integer Side = 3700;
  const TRect Frame{0, 0, HundredthsMmAt96(Side), HundredthsMmAt96(Side)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  LOGBRUSH Ink{BS_SOLID, 0, 0};
  Cardinal Style[2] = {1, 1};
  HPEN Pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 20, Ink, 2, Style);
  SelectObject(Rec, Pen);
  SelectObject(Rec, GetStockObject(BLACK_BRUSH));
  BeginPath(Rec);
  for (Integer I = 0; I < 20; ++I) Ellipse(Rec, I * 10, I * 10, Side - I, Side - I);
  EndPath(Rec);
  WidenPath(Rec);
  FillPath(Rec);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  ASSERT_NE(Mf, nullptr);
  EXPECT_LT(GetEnhMetaFileBits(Mf, 0, nullptr), 1024u);
  TTestSurface S(100, 100);
  EXPECT_TRUE(PlayEnhMetaFile(S.Dc, Mf, {0, 0, 100, 100}));
  EXPECT_EQ(S.At(50, 50), RGB(255, 255, 255)) << "inside the rings";
  Integer Inked = 0;
  for (Integer X = 0; X < 6; ++X) Inked += S.At(X, 50) != RGB(255, 255, 255);
  EXPECT_GT(Inked, 0) << "the rings at the left edge";
  EXPECT_GE(EnhMetaFileToPlaceableWmf(Mf).size(), 40u);
  DeleteEnhMetaFile(Mf);
  DeleteObject(Pen);
}

// A frame of 20 km is wider than 16-bit coordinates hold at one unit per
// inch: the picture is drawn into the largest extent they hold, and the
// header's box and window extent say that extent (they were the true extent
// cut to 16 bits while the drawing was clamped to 32767).
TEST(Metafile, WmfOfAFrameBeyondSixteenBitsKeepsItsExtent) {
  std::vector<Byte> E;
  auto Put = [&](std::initializer_list<Integer> Values) {
    for (Integer V : Values)
      for (int K = 0; K < 4; ++K) E.push_back(static_cast<Byte>(static_cast<Cardinal>(V) >> (8 * K)));
  };
  // Hundredths of a millimetre, and the same in pixels of a 1920 x 1080 device of 508 x 286 mm.
  const Integer Frame = 2000000000, Wide = 75590551, High = 75524476;
  // The header: bounds, frame, signature, version, size, records, one handle, no
  // description or palette, the reference device.
  Put({1, 88, 0, 0, Wide, High, 0, 0, Frame, Frame, 0x464D4520, 0x10000, 88 + 24 + 20, 3, 1, 0, 0, 0, 1920, 1080,
       508, 286});
  Put({43, 24, 0, 0, Wide, High});  // a rectangle over the whole frame
  Put({14, 20, 0, 16, 20});
  HENHMETAFILE Mf = SetEnhMetaFileBits(static_cast<Cardinal>(E.size()), E.data());
  ASSERT_NE(Mf, nullptr);
  const std::vector<Byte> B = EnhMetaFileToPlaceableWmf(Mf);
  DeleteEnhMetaFile(Mf);
  auto I16 = [&](size_t At) { return static_cast<Integer>(static_cast<SmallInt>(B[At] | (B[At + 1] << 8))); };
  ASSERT_GE(B.size(), 40u);
  EXPECT_EQ(I16(10), 32000);  // right
  EXPECT_EQ(I16(12), 32000);  // bottom
  EXPECT_EQ(I16(14), 1);      // one unit per inch
  bool Extent = false, Rectangle = false;
  for (size_t At = 22 + 18; At + 6 <= B.size();) {
    const Cardinal Words = U32At(B, At), Function = static_cast<Cardinal>(I16(At + 4)) & 0xFFFF;
    ASSERT_GE(Words, 3u);
    if (Function == 0x020C) {  // window extent: height, width
      Extent = true;
      EXPECT_EQ(I16(At + 6), 32000);
      EXPECT_EQ(I16(At + 8), 32000);
    }
    if (Function == 0x041B) {  // rectangle: bottom, right, top, left
      Rectangle = true;
      EXPECT_NEAR(I16(At + 6), 32000, 2);
      EXPECT_NEAR(I16(At + 8), 32000, 2);
    }
    if (Function == 0) break;
    At += Words * 2;
  }
  EXPECT_TRUE(Extent);
  EXPECT_TRUE(Rectangle);
}

TEST(Metafile, ClipRegionsScaleWithThePicture) {
  const TRect Frame{0, 0, HundredthsMmAt96(40), HundredthsMmAt96(40)};
  HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
  HRGN Round = CreateEllipticRgn(0, 0, 40, 40);
  SelectClipRgn(Rec, Round);
  HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(Rec, {0, 0, 40, 40}, Red);
  HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
  for (Integer Size : {20, 40, 100}) {
    TTestSurface S(Size, Size);
    PlayEnhMetaFile(S.Dc, Mf, {0, 0, Size, Size});
    EXPECT_EQ(S.At(Size / 2, Size / 2), RGB(255, 0, 0)) << Size;
    EXPECT_EQ(S.At(Size / 2, 1), RGB(255, 0, 0)) << Size;
    EXPECT_EQ(S.At(0, 0), RGB(255, 255, 255)) << Size;
    EXPECT_EQ(S.At(Size - 1, Size - 1), RGB(255, 255, 255)) << Size;
  }
  DeleteEnhMetaFile(Mf);
  DeleteObject(Round);
  DeleteObject(Red);
}

// A clip rectangle excluded under a skewed world transform is a slanted band
// reaching far past the picture: its rows were scanned over the whole 32-bit
// range (a metafile of some hundred bytes took minutes and hundreds of
// megabytes to record and to convert to the 16-bit form). Only the rows and
// columns of the clip it narrows are scanned; the picture stays as it was.
TEST(Metafile, AClipExcludedUnderASkewedTransformCostsThePictureSize) {
  const Integer Side = 100;
  const TRect Frame{0, 0, HundredthsMmAt96(Side), HundredthsMmAt96(Side)};
  std::vector<Byte> Wmf;
  TTestSurface S(Side, Side);
  const long Growth = PeakMemoryGrowthOf([&] {
    HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
    SetGraphicsMode(Rec, GM_ADVANCED);
    XFORM Skew{1, 0.5f, 0, 1, 0, 0};
    SetWorldTransform(Rec, Skew);
    ExcludeClipRect(Rec, -100000000, 10, 100000000, 20);
    SelectObject(Rec, GetStockObject(BLACK_BRUSH));
    SelectObject(Rec, GetStockObject(NULL_PEN));
    Rectangle(Rec, 0, 0, Side, Side);
    HENHMETAFILE Mf = CloseEnhMetaFile(Rec);
    ASSERT_NE(Mf, nullptr);
    EXPECT_LT(GetEnhMetaFileBits(Mf, 0, nullptr), 1024u);
    PlayEnhMetaFile(S.Dc, Mf, {0, 0, Side, Side});
    Wmf = EnhMetaFileToPlaceableWmf(Mf);
    DeleteEnhMetaFile(Mf);
  });
  if (Growth >= 0) {
    EXPECT_LT(Growth, 64L << 20) << "bytes taken beyond what the program held before";
  }
  // Inked below the band, blank inside it (x = 0: rows 10..20).
  EXPECT_EQ(S.At(0, 5), RGB(0, 0, 0));
  EXPECT_EQ(S.At(0, 15), RGB(255, 255, 255));
  EXPECT_EQ(S.At(0, 30), RGB(0, 0, 0));
  // The 16-bit form: its header, a clip and the filled shape, a few records.
  ASSERT_GE(Wmf.size(), 40u);
  Integer Records = 0, Fills = 0;
  for (size_t At = 22 + 18; At + 6 <= Wmf.size(); ++Records) {
    const Cardinal Words = U32At(Wmf, At), Function = static_cast<Cardinal>(Wmf[At + 4] | (Wmf[At + 5] << 8));
    ASSERT_GE(Words, 3u);
    Fills += Function == 0x041B || Function == 0x0324 || Function == 0x0538;
    if (Function == 0) break;
    At += Words * 2;
  }
  EXPECT_EQ(Fills, 1);
  EXPECT_LT(Records, 40);
}

// A program's own lines: a comment that opens with the program's tag right
// before a polyline hands the polyline to the drawer the program registered,
// which draws it its own way or leaves it as recorded. A record between the
// two, or a tag nobody registered (another program's), leaves the polyline
// as recorded; played into another recording, the drawer draws there and
// the new metafile holds its drawing, not the comment.
TEST(Metafile, ACommentedPolylineGoesToItsProgramsDrawer) {
  constexpr Cardinal Tag = 0x454E494C;  // "LINE"
  static std::vector<std::vector<Byte>> Seen;
  RegisterCommentedLineDrawer(Tag, [](HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count) {
    Seen.emplace_back(Data, Data + Size);
    if (Size == 0 || Data[0] != 1) return false;
    // Its own way: a dot at each point.
    for (Integer I = 0; I < Count; ++I) SetPixel(Dc, Points[I].X, Points[I].Y, Black);
    return true;
  });
  const TRect Frame{0, 0, HundredthsMmAt96(40), HundredthsMmAt96(40)};
  const TPoint Line[3] = {{4, 20}, {36, 20}, {36, 4}};
  auto Record = [&](Cardinal CommentTag, Byte Way, bool Between) {
    HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
    const Byte Data[5] = {static_cast<Byte>(CommentTag), static_cast<Byte>(CommentTag >> 8),
                          static_cast<Byte>(CommentTag >> 16), static_cast<Byte>(CommentTag >> 24), Way};
    EXPECT_TRUE(GdiComment(Rec, 5, Data));
    if (Between) MoveToEx(Rec, 0, 0);
    Polyline(Rec, Line, 3);
    return CloseEnhMetaFile(Rec);
  };
  auto Played = [](HENHMETAFILE Mf) {
    TTestSurface S(40, 40);
    EXPECT_TRUE(PlayEnhMetaFile(S.Dc, Mf, {0, 0, 40, 40}));
    DeleteEnhMetaFile(Mf);
    return S.Picture();
  };
  const std::string AsRecorded = Played(Record(Tag + 1, 1, false));
  EXPECT_TRUE(Seen.empty()) << "another program's tag";
  EXPECT_GT(std::count(AsRecorded.begin(), AsRecorded.end(), '#'), 40);
  const std::string Own = Played(Record(Tag, 1, false));
  EXPECT_EQ(std::count(Own.begin(), Own.end(), '#'), 3) << Own;
  ASSERT_EQ(Seen.size(), 1U);
  EXPECT_EQ(Seen[0], std::vector<Byte>{1}) << "the comment's bytes after the tag";
  EXPECT_EQ(Played(Record(Tag, 0, false)), AsRecorded) << "the drawer declines";
  Seen.clear();
  EXPECT_EQ(Played(Record(Tag, 1, true)), AsRecorded) << "a record between";
  EXPECT_TRUE(Seen.empty());
  // A DC that does not record takes no comment.
  TTestSurface Plain(4, 4);
  const Byte Data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(GdiComment(Plain.Dc, 4, Data));
  // Played into a recording (a picture recorded over, an export), the
  // drawer draws there: the new metafile holds the dots, and no comment,
  // also for a player that knows nothing of the tag or a file read back.
  HENHMETAFILE First = Record(Tag, 1, false);
  HDC Again = CreateEnhMetaFile(nullptr, {}, &Frame);
  Seen.clear();
  EXPECT_TRUE(PlayEnhMetaFile(Again, First, {0, 0, 40, 40}));
  EXPECT_EQ(Seen.size(), 1U);
  HENHMETAFILE Copy = CloseEnhMetaFile(Again);
  DeleteEnhMetaFile(First);
  const std::vector<Byte> CopyBits = BitsOf(Copy);
  const Byte TagBytes[4] = {'L', 'I', 'N', 'E'};
  EXPECT_EQ(std::search(CopyBits.begin(), CopyBits.end(), TagBytes, TagBytes + 4), CopyBits.end()) << "no comment";
  Seen.clear();
  EXPECT_EQ(Played(Copy), Own);
  EXPECT_TRUE(Seen.empty());
  EXPECT_EQ(Played(SetEnhMetaFileBits(static_cast<Cardinal>(CopyBits.size()), CopyBits.data())), Own)
      << "read back";
}

// A program's comment may ask its drawer for any amount of work (a file of a
// few kilobytes listed arcs of a billion units before a small polygon, and
// held the window for seconds on every repaint). Only a recording this
// process made is taken at its word, and its copies; the same bytes read
// back, from memory, a file or a stream, draw the record as recorded, and
// played into a new recording the comment is not passed on. Nor is the
// drawer asked for a record that cannot show on the device.
TEST(Metafile, AProgramsCommentsAreHonouredOnlyInItsOwnRecordings) {
  constexpr Cardinal Tag = 0x444E574F;  // "OWND"
  static Integer Asked = 0;
  RegisterCommentedLineDrawer(Tag, [](HDC Dc, const Byte*, size_t, const TPoint* Points, Integer Count) {
    ++Asked;
    for (Integer I = 0; I < Count; ++I) SetPixel(Dc, Points[I].X, Points[I].Y, Black);
    return true;
  });
  const TRect Frame{0, 0, HundredthsMmAt96(40), HundredthsMmAt96(40)};
  auto Record = [&](Integer Shift) {
    HDC Rec = CreateEnhMetaFile(nullptr, {}, &Frame);
    const Byte Data[4] = {'O', 'W', 'N', 'D'};
    GdiComment(Rec, 4, Data);
    const TPoint Line[3] = {{4 + Shift, 20}, {36 + Shift, 20}, {36 + Shift, 4}};
    Polyline(Rec, Line, 3);
    return CloseEnhMetaFile(Rec);
  };
  auto Played = [](HENHMETAFILE Mf, Integer Left = 0) {
    TTestSurface S(40, 40);
    EXPECT_TRUE(PlayEnhMetaFile(S.Dc, Mf, {Left, 0, Left + 40, 40}));
    return S.Picture();
  };
  HENHMETAFILE Own = Record(0);
  ASSERT_NE(Own, nullptr);
  Asked = 0;
  const std::string Drawn = Played(Own);
  EXPECT_EQ(Asked, 1) << "its own recording";
  EXPECT_EQ(std::count(Drawn.begin(), Drawn.end(), '#'), 3);
  HENHMETAFILE Copy = CopyEnhMetaFile(Own, {});
  Asked = 0;
  EXPECT_EQ(Played(Copy), Drawn) << "a copy of the handle";
  EXPECT_EQ(Asked, 1);
  DeleteEnhMetaFile(Copy);

  // The same bytes from elsewhere: the polyline as recorded.
  const std::vector<Byte> Bits = BitsOf(Own);
  const std::string File = TempName("own-comment.emf");
  HENHMETAFILE Saved = CopyEnhMetaFile(Own, File);
  ASSERT_NE(Saved, nullptr);
  DeleteEnhMetaFile(Saved);
  TMetafile Streamed;
  {
    TMemoryStream Stream;
    Stream.Write(Bits.data(), static_cast<Int64>(Bits.size()));
    Stream.Seek(0, soBeginning);
    Streamed.LoadFromStream(&Stream);
  }
  HENHMETAFILE Loaded = GetEnhMetaFile(File);
  ASSERT_NE(Loaded, nullptr);
  // Played into a recording, then that recording played: nothing of the
  // comment went along.
  HDC Again = CreateEnhMetaFile(nullptr, {}, &Frame);
  EXPECT_TRUE(PlayEnhMetaFile(Again, Loaded, {0, 0, 40, 40}));
  HENHMETAFILE Rerecorded = CloseEnhMetaFile(Again);
  const struct {
    const char* Name;
    HENHMETAFILE Mf;
  } Foreign[] = {{"bytes handed in", SetEnhMetaFileBits(static_cast<Cardinal>(Bits.size()), Bits.data())},
                 {"a file", Loaded},
                 {"a stream", Streamed.Handle()},
                 {"a recording of a file's picture", Rerecorded}};
  for (const auto& F : Foreign) {
    ASSERT_NE(F.Mf, nullptr) << F.Name;
    Asked = 0;
    const std::string Picture = Played(F.Mf);
    EXPECT_EQ(Asked, 0) << F.Name;
    EXPECT_GT(std::count(Picture.begin(), Picture.end(), '#'), 40) << F.Name << ": the polyline as recorded";
  }
  for (const auto& F : Foreign)
    if (F.Mf != Streamed.Handle()) DeleteEnhMetaFile(F.Mf);
  std::remove(File.c_str());

  // Its own, where the polyline lies beyond the pixels played on.
  HENHMETAFILE Beyond = Record(1000);
  Asked = 0;
  Played(Beyond);
  EXPECT_EQ(Asked, 0) << "a polyline off the device";
  Played(Beyond, -1000);
  EXPECT_EQ(Asked, 1) << "the same moved onto it";
  DeleteEnhMetaFile(Beyond);
  DeleteEnhMetaFile(Own);
}
