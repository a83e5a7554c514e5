// Dashed lines, polylines, circles, arcs, ellipses, splines and hatches whose
// pattern the device cannot show: drawn as the line itself, at the cost of a
// continuous one, while a pattern that shows at the size drawn keeps its
// dashes, after a zoom too. The map's recording holds the line with its pattern, and its
// dashes are cut where it is played, at the size played. As cases of the
// hostile sizes' own CTest entry, 10^5 half circles or chords, 10^4 half
// circles packed into a drawing the recording shows them in, and 10^4
// circles of a 0.75-unit pattern read, painted and taken through the map's
// path at the cost of the same figures on a continuous layer.
#include "cad/model/database/DXFConverter.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/picture/DXFImage.h"
#include "cad/picture/RecordedDashes.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "tests/cad/io/DxfGroupWriter.h"
#include "tests/cad/picture/DxfPictureSupport.h"
#include "tests/support/CpuTime.h"
#include "tests/support/PeakMemory.h"
#include "tests/support/WorkCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A layer ROUTE drawn DASHED: dash 0.5, gap 0.25.
const char* const FineDashTables =
    "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n70\n0\n72\n65\n73\n2\n40\n0.75\n49\n0.5\n49\n-0.25\n0\nENDTAB\n"
    "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nROUTE\n70\n0\n62\n7\n6\nDASHED\n0\nENDTAB\n";

enum class TFineDashShape { HalfCircles, Chords, Lines };

// Count vertices zigzagging between x = 0 and x = Width, Step up each: one
// light-weight polyline with the bulges +1 and -1 in turn (half circles as
// wide as the drawing) or without (straight chords), or the chords as lines
// of their own; on the dashed layer or the continuous layer 0; the
// patterns' scale LtScale.
std::string FineDashZigzag(TFineDashShape Shape, Integer Count, double Width, double Step, bool Dashed,
                           double LtScale = 1) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "HEADER").G(9, "$LTSCALE").G(40, TDxfGroups::Num(LtScale)).G(0, "ENDSEC");
  W.G(0, "SECTION").G(2, "TABLES").Raw(FineDashTables).G(0, "ENDSEC");
  W.BeginEntities();
  const char* Layer = Dashed ? "ROUTE" : "0";
  auto X = [&](Integer I) { return I % 2 == 0 ? 0.0 : Width; };
  if (Shape == TFineDashShape::Lines) {
    for (Integer I = 0; I + 1 < Count; ++I) W.Line("", Layer, X(I), I * Step, X(I + 1), (I + 1) * Step);
    return W.EndSection().Eof().Text();
  }
  W.G(0, "LWPOLYLINE").G(8, Layer).G(90, std::to_string(Count)).G(70, "0");
  for (Integer I = 0; I < Count; ++I) {
    W.G(10, TDxfGroups::Num(X(I))).G(20, TDxfGroups::Num(I * Step));
    if (Shape == TFineDashShape::HalfCircles) W.G(42, I % 2 == 0 ? "1" : "-1");
  }
  return W.EndSection().Eof().Text();
}

enum class TFineDashCurve { Circles, Arcs, Ellipses, Splines, Hatches };

// Count circles of radius Radius (arcs of them from 30 to 300 degrees,
// ellipses half as high as wide, cubic splines as wide as the circles
// waving through their centre, or squares about them hatched at 30 degrees
// every 4 units) whose centres lie Step apart along x, on the dashed layer
// or the continuous layer 0 (the hatches' lines dashed as the layer, or
// continuous).
std::string FineDashCurves(TFineDashCurve Kind, Integer Count, double Radius, double Step, bool Dashed) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").Raw(FineDashTables).G(0, "ENDSEC");
  W.BeginEntities();
  const char* Layer = Dashed ? "ROUTE" : "0";
  const std::string R = TDxfGroups::Num(Radius);
  for (Integer I = 0; I < Count; ++I) {
    const std::string X = TDxfGroups::Num(I * Step);
    switch (Kind) {
      case TFineDashCurve::Circles: W.G(0, "CIRCLE").G(8, Layer).G(10, X).G(20, "0").G(40, R); break;
      case TFineDashCurve::Arcs:
        W.G(0, "ARC").G(8, Layer).G(10, X).G(20, "0").G(40, R).G(50, "30").G(51, "300");
        break;
      case TFineDashCurve::Ellipses:
        W.G(0, "ELLIPSE").G(8, Layer).G(10, X).G(20, "0").G(11, R).G(21, "0").G(40, "0.5").G(41, "0").G(42, "6.283185");
        break;
      case TFineDashCurve::Splines: {
        W.G(0, "SPLINE").G(8, Layer).G(70, "8").G(71, "3").G(72, "8").G(73, "4");
        for (const char* K : {"0", "0", "0", "0", "1", "1", "1", "1"}) W.G(40, K);
        const double Dx[4] = {-1, -1.0 / 3, 1.0 / 3, 1}, Dy[4] = {0, 2, -2, 0};
        for (int K = 0; K < 4; ++K)
          W.G(10, TDxfGroups::Num(I * Step + Dx[K] * Radius)).G(20, TDxfGroups::Num(Dy[K] * Radius)).G(30, "0");
        break;
      }
      case TFineDashCurve::Hatches: {
        const std::string X0 = TDxfGroups::Num(I * Step - Radius), X1 = TDxfGroups::Num(I * Step + Radius);
        const std::string Y0 = TDxfGroups::Num(-Radius);
        W.G(0, "HATCH").G(8, Layer).G(10, "0").G(20, "0").G(30, "0").G(2, "ROUTES").G(70, "0").G(71, "0");
        W.G(91, "1").G(92, "3").G(72, "0").G(73, "1").G(93, "4");
        W.G(10, X0).G(20, Y0).G(10, X1).G(20, Y0).G(10, X1).G(20, R).G(10, X0).G(20, R).G(97, "0");
        W.G(75, "0").G(76, "0").G(52, "0").G(41, "1").G(77, "0").G(78, "1");
        W.G(53, "30").G(43, "0").G(44, "0").G(45, "-2").G(46, "3.464101615137755");
        if (Dashed)
          W.G(79, "2").G(49, "0.5").G(49, "-0.25");
        else
          W.G(79, "0");
        W.G(98, "0");
        break;
      }
    }
  }
  return W.EndSection().Eof().Text();
}

// Count SPLINEs of degree Degree through Points (control points, clamped
// knots at every inner one), the i-th moved Step * i along x, on the dashed
// layer or the continuous layer 0.
std::string StraightSplines(Integer Count, Integer Degree, const std::vector<TCADPoint3D>& Points, double Step,
                            bool Dashed) {
  TDxfGroups W;
  W.G(0, "SECTION").G(2, "TABLES").Raw(FineDashTables).G(0, "ENDSEC");
  W.BeginEntities();
  const Integer N = static_cast<Integer>(Points.size());
  for (Integer I = 0; I < Count; ++I) {
    W.G(0, "SPLINE").G(8, Dashed ? "ROUTE" : "0").G(70, "8").G(71, std::to_string(Degree));
    W.G(72, std::to_string(N + Degree + 1)).G(73, std::to_string(N)).G(74, "0");
    for (Integer K = 0; K < N + Degree + 1; ++K)
      W.G(40, std::to_string(std::clamp<Integer>(K - Degree, 0, N - Degree)));
    for (const TCADPoint3D& P : Points)
      W.G(10, TDxfGroups::Num(P.x + Step * I)).G(20, TDxfGroups::Num(P.y)).G(30, "0");
  }
  return W.EndSection().Eof().Text();
}

// The drawings of the picture tests, dashed or on the continuous layer.
struct TFineDashCase {
  const char* Name;
  std::function<std::string(bool Dashed)> Drawing;
};

const std::vector<TFineDashCase>& FineDashCases() {
  static const std::vector<TFineDashCase> Cases = {
      {"polyline of half circles", [](bool D) { return FineDashZigzag(TFineDashShape::HalfCircles, 21, 100, 5, D); }},
      {"polyline of chords", [](bool D) { return FineDashZigzag(TFineDashShape::Chords, 21, 70, 5, D); }},
      {"lines", [](bool D) { return FineDashZigzag(TFineDashShape::Lines, 21, 70, 5, D); }},
      {"circles", [](bool D) { return FineDashCurves(TFineDashCurve::Circles, 5, 20, 30, D); }},
      {"arcs", [](bool D) { return FineDashCurves(TFineDashCurve::Arcs, 5, 20, 30, D); }},
      {"ellipses", [](bool D) { return FineDashCurves(TFineDashCurve::Ellipses, 5, 20, 30, D); }},
      {"splines", [](bool D) { return FineDashCurves(TFineDashCurve::Splines, 5, 20, 30, D); }},
      {"hatches", [](bool D) { return FineDashCurves(TFineDashCurve::Hatches, 3, 20, 50, D); }},
  };
  return Cases;
}

// The device size that shows the drawing at Scale pixels a unit.
TRect RectAtScale(const TcdDXFImage& Image, double Scale) {
  const TCADBox3D& Box = Image.DrawingBox;
  const double BW = std::fabs(Box.x2 - Box.x1), BH = std::fabs(Box.y1 - Box.y2);
  return TRect{0, 0, static_cast<Integer>(std::lround(BW * Scale)), static_cast<Integer>(std::lround(BH * Scale))};
}

// The bytes of the metafile the picture records at that device size.
long RecordedBytes(TcdDXFImage& Image, const TRect& R) {
  TMetafile Meta;
  Meta.SetMMWidth(R.Right * 26);
  Meta.SetMMHeight(R.Bottom * 26);
  {
    TMetafileCanvas Canvas(&Meta, nullptr);
    Image.PaintInRect(&Canvas, R);
    Canvas.Close();
  }
  ENHMETAHEADER Header{};
  if (GetEnhMetaFileHeader(Meta.Handle(), sizeof(Header), &Header) == 0) return -1;
  return static_cast<long>(Header.nBytes);
}

using TFineDashPicture = TInkedPicture;

// A flaw made in a sound comment's bytes (PutAt: a value's bytes at an
// offset), which a player must read with care.
struct TCommentFlaw {
  const char* Name;
  std::function<void(std::vector<Byte>&)> Spoil;
};

void PutAt(std::vector<Byte>& B, size_t At, const void* Value, size_t Size) {
  std::memcpy(B.data() + At, Value, Size);
}

// Each flaw made in Sound (Size bytes) plays as the record recorded: what
// Inked counts of Played with the spoilt comment is Recorded.
template <size_t N>
void ExpectFlawsPlayAsRecorded(const std::vector<Byte>& Sound, size_t Size, const TCommentFlaw (&Flaws)[N],
                               const std::function<long(const std::vector<Byte>&)>& Inked, long Recorded) {
  ASSERT_EQ(Sound.size(), Size);
  for (const TCommentFlaw& F : Flaws) {
    std::vector<Byte> Spoilt = Sound;
    F.Spoil(Spoilt);
    EXPECT_EQ(Inked(Spoilt), Recorded) << F.Name;
  }
}

// A recording of 200 x 200 units (5292 hundredths of a millimetre) of the
// records Draw makes right after Comment (none when it is empty), played
// over Frame on 200 x 200 pixels. Prepare sets the canvas up before the
// comment, so that no record of its own comes between the comment and the
// figure it goes before.
TFineDashPicture PlayedWithComment(const std::vector<Byte>& Comment, const std::function<void(HDC Dc)>& Draw,
                                   const TRect& Frame = {0, 0, 200, 200},
                                   const std::function<void(TCanvas& Canvas)>& Prepare = {}) {
  TMetafile Meta;
  Meta.SetMMWidth(5292);
  Meta.SetMMHeight(5292);
  {
    TMetafileCanvas Canvas(&Meta, nullptr);
    if (Prepare) Prepare(Canvas);
    if (!Comment.empty()) GdiComment(Canvas.Handle(), static_cast<Cardinal>(Comment.size()), Comment.data());
    Draw(Canvas.Handle());
    Canvas.Close();
  }
  return PlayedAt(Meta, Frame, 200, 200);
}

TFineDashPicture PaintedAt(TcdDXFImage& Image, const TRect& R) {
  TFineDashPicture P{std::make_unique<TBitmap>(R.Right + 1, R.Bottom + 1), 0};
  Image.PaintInRect(P.Bitmap->Canvas(), R);
  for (Integer Y = 0; Y <= R.Bottom; ++Y)
    for (Integer X = 0; X <= R.Right; ++X) P.Inked += P.Bitmap->Canvas()->Pixels(X, Y) != clWhite ? 1 : 0;
  return P;
}

bool SamePixels(const TFineDashPicture& A, const TFineDashPicture& B, const TRect& R) {
  for (Integer Y = 0; Y <= R.Bottom; ++Y)
    for (Integer X = 0; X <= R.Right; ++X)
      if (A.Bitmap->Canvas()->Pixels(X, Y) != B.Bitmap->Canvas()->Pixels(X, Y)) return false;
  return true;
}

// The work the hostile cases measure: read, painted at 1000 pixels, and
// taken through the map's path (exported as the map does and played across
// 1920 x 1080 pixels).
void ReadPaintedAndShownOnTheMap(const std::string& Text) {
  auto Image = PictureOfDxfText(Text);
  TBitmap B(1001, 1001);
  Image->PaintInRect(B.Canvas(), TRect{0, 0, 1000, 1000});
  std::unique_ptr<TMetafile> Meta;
  ASSERT_NO_THROW(Meta = ExportAsTheMap(*Image));
  TBitmap Shown(1920, 1080);
  Shown.Canvas()->StretchDraw(TRect{0, 0, 1920, 1080}, Meta.get());
}

// The text of a drawing of the test data.
std::string FixtureText(const char* Name) {
  std::ifstream In(std::string(SURVEY_TEST_DATA "/cad/") + Name, std::ios::binary);
  std::stringstream Text;
  Text << In.rdbuf();
  EXPECT_FALSE(Text.str().empty()) << Name;
  return Text.str();
}

// The text with every Old replaced by New.
std::string Replaced(std::string Text, const std::string& Old, const std::string& New) {
  for (size_t At = Text.find(Old); At != std::string::npos; At = Text.find(Old, At + New.size()))
    Text.replace(At, Old.size(), New);
  return Text;
}

}  // namespace

// Every dash of a 0.75-unit pattern was cut and drawn whatever the size:
// drawn at a pixel a unit, half circles of 100 units recorded 30 times the
// metafile of the same line on a continuous layer, for the same pixels (and
// circles, arcs, ellipses and splines still did until now). A pattern under two
// pixels is drawn as the line; at ten pixels a unit the dashes show, and
// again at one pixel a unit the line is whole.
TEST(DxfFineDashes, APatternTheDeviceCannotShowIsDrawnAsTheLine) {
  for (const TFineDashCase& C : FineDashCases()) {
    SCOPED_TRACE(C.Name);
    auto Dashed = PictureOfDxfText(C.Drawing(true));
    auto Continuous = PictureOfDxfText(C.Drawing(false));
    // One pixel a unit: the pattern repeats every 0.75 pixels.
    const TRect Fine = RectAtScale(*Dashed, 1);
    const long LineBytes = RecordedBytes(*Continuous, Fine);
    ASSERT_GT(LineBytes, 0);
    EXPECT_LE(RecordedBytes(*Dashed, Fine), LineBytes + LineBytes / 20) << "bytes of the continuous line: " << LineBytes;
    const TFineDashPicture Whole = PaintedAt(*Continuous, Fine);
    const TFineDashPicture First = PaintedAt(*Dashed, Fine);
    EXPECT_TRUE(SamePixels(First, Whole, Fine)) << "the picture of the continuous line";

    // Ten pixels a unit (a zoom): dashes of 5 pixels, gaps of 2.5.
    const TRect Coarse = RectAtScale(*Dashed, 10);
    EXPECT_GT(RecordedBytes(*Dashed, Coarse), 3 * RecordedBytes(*Continuous, Coarse)) << "every dash drawn";
    const TFineDashPicture Zoomed = PaintedAt(*Dashed, Coarse);
    const TFineDashPicture ZoomedLine = PaintedAt(*Continuous, Coarse);
    EXPECT_LT(Zoomed.Inked, ZoomedLine.Inked * 85 / 100) << "the gaps show";
    EXPECT_GT(Zoomed.Inked, ZoomedLine.Inked / 2);

    // And back: nothing of the zoom is kept.
    EXPECT_TRUE(SamePixels(PaintedAt(*Dashed, Fine), First, Fine));
  }
  // What counts is the pattern as scaled: 20 times as long, it shows at a
  // pixel a unit.
  auto Scaled = PictureOfDxfText(FineDashZigzag(TFineDashShape::Chords, 21, 70, 5, true, 20));
  auto Line = PictureOfDxfText(FineDashZigzag(TFineDashShape::Chords, 21, 70, 5, false, 20));
  const TRect Fine = RectAtScale(*Scaled, 1);
  EXPECT_LT(PaintedAt(*Scaled, Fine).Inked, PaintedAt(*Line, Fine).Inked * 85 / 100) << "scaled 20 times";
}

// Dash pieces cut for a paint that shows them are let go after it: a
// drawing of thousands of dashed curves, painted once zoomed in, held every
// piece for as long as it was kept (and dashed splines held theirs from the
// load on). The same paint again draws the same pixels.
TEST(DxfFineDashes, PiecesCutForAPaintAreNotHeldAfterIt) {
  for (const TFineDashCase& C : FineDashCases()) {
    SCOPED_TRACE(C.Name);
    auto Dashed = PictureOfDxfText(C.Drawing(true));
    const auto& Children = Dashed->Converter()->ModelLayout()->Block()->Children();
    ASSERT_FALSE(Children.empty());
    auto Held = [&] {
      Integer Holding = 0;
      for (const auto& E : Children) {
        if (const auto* L = dynamic_cast<const TcdDXFLine*>(E.get())) Holding += L->HoldsDrawnPoints() ? 1 : 0;
        if (const auto* P = dynamic_cast<const TcdDXFPolyline*>(E.get())) Holding += P->HoldsPatternPoints() ? 1 : 0;
      }
      return Holding;
    };
    EXPECT_EQ(Held(), 0) << "read";
    const TRect Coarse = RectAtScale(*Dashed, 10);
    const TFineDashPicture Zoomed = PaintedAt(*Dashed, Coarse);
    EXPECT_EQ(Held(), 0) << "painted where the dashes show";
    EXPECT_TRUE(SamePixels(PaintedAt(*Dashed, Coarse), Zoomed, Coarse)) << "painted again";
  }
}

// Meta played over Frame into a new recording of Width x Height pixels,
// and that recording's bytes read back (a file's: this program's comments
// are not honoured there).
std::unique_ptr<TMetafile> RerecordedAndReadBack(TMetafile& Meta, const TRect& Frame, Integer Width, Integer Height) {
  TMetafile Out;
  Out.SetWidth(Width);
  Out.SetHeight(Height);
  {
    TMetafileCanvas Canvas(&Out, nullptr);
    PlayEnhMetaFile(Canvas.Handle(), Meta.Handle(), Frame);
    Canvas.Close();
  }
  std::vector<Byte> Bits(GetEnhMetaFileBits(Out.Handle(), 0, nullptr));
  GetEnhMetaFileBits(Out.Handle(), static_cast<Cardinal>(Bits.size()), Bits.data());
  auto Back = std::make_unique<TMetafile>();
  Back->SetHandle(SetEnhMetaFileBits(static_cast<Cardinal>(Bits.size()), Bits.data()));
  return Back;
}

// Meta shown over Frame on Width x Height pixels: played there, or played
// into a new recording of that size (the chart's export) read back and
// played.
TFineDashPicture ShownAt(TMetafile& Meta, const TRect& Frame, Integer Width, Integer Height, bool Rerecorded) {
  if (!Rerecorded) return PlayedAt(Meta, Frame, Width, Height);
  return PlayedAt(*RerecordedAndReadBack(Meta, Frame, Width, Height), {0, 0, Width, Height}, Width, Height);
}

// The map records its background at some 33,000 pixels, where these
// patterns are a hundred pixels and more long, and shows it at a thirtieth
// of that, or zoomed in. The recording held every dash: shown at a pixel a
// unit they played as specks and holes. It holds each line with its
// pattern now: shown at a pixel a unit the line is whole, as the
// continuous line's recording plays; at ten pixels a unit the dashes show
// as a paint at that size draws them; zoomed in to forty, the part of the
// picture the window shows has them. The same in a metafile the recording
// is played into (the chart's export), read back as a file is, where the
// comment of a line's pattern drew the whole line: it holds the dashes cut
// at its own size.
TEST(DxfFineDashes, TheMapsRecordingCutsItsDashesAtTheSizeItIsShown) {
  for (const bool Rerecorded : {false, true})
    for (const TFineDashCase& C : FineDashCases()) {
      SCOPED_TRACE(std::string(C.Name) + (Rerecorded ? ", played into a new recording" : ", played"));
      auto Dashed = PictureOfDxfText(C.Drawing(true));
      auto Continuous = PictureOfDxfText(C.Drawing(false));
      std::unique_ptr<TMetafile> DashedMeta = ExportAsTheMap(*Dashed), LineMeta = ExportAsTheMap(*Continuous);
      const TRect Fine = RectAtScale(*Dashed, 1);
      EXPECT_TRUE(SamePixels(ShownAt(*DashedMeta, Fine, Fine.Right + 1, Fine.Bottom + 1, Rerecorded),
                             ShownAt(*LineMeta, Fine, Fine.Right + 1, Fine.Bottom + 1, Rerecorded), Fine))
          << "shown at a pixel a unit";

      const TRect Coarse = RectAtScale(*Dashed, 10);
      const TFineDashPicture Shown = ShownAt(*DashedMeta, Coarse, Coarse.Right + 1, Coarse.Bottom + 1, Rerecorded);
      const TFineDashPicture Line = ShownAt(*LineMeta, Coarse, Coarse.Right + 1, Coarse.Bottom + 1, Rerecorded);
      EXPECT_LT(Shown.Inked, Line.Inked * 85 / 100) << "the gaps show";
      EXPECT_GT(Shown.Inked, Line.Inked / 2);
      const TFineDashPicture Painted = PaintedAt(*Dashed, Coarse);
      EXPECT_NEAR(Shown.Inked, Painted.Inked, Painted.Inked / 20) << "as a paint at that size draws them";

      // Forty pixels a unit, the window on a point of the line.
      TPoint On{-1, -1};
      for (Integer Y = 0; Y <= Coarse.Bottom && On.X < 0; ++Y)
        for (Integer X = 0; X <= Coarse.Right && On.X < 0; ++X)
          if (Line.Bitmap->Canvas()->Pixels(X, Y) != clWhite) On = {X, Y};
      ASSERT_GE(On.X, 0);
      const TRect Deep = RectAtScale(*Dashed, 40);
      const TRect Window{200 - 4 * On.X, 200 - 4 * On.Y, 200 - 4 * On.X + Deep.Right, 200 - 4 * On.Y + Deep.Bottom};
      const TFineDashPicture Zoomed = ShownAt(*DashedMeta, Window, 400, 400, Rerecorded);
      const TFineDashPicture ZoomedLine = ShownAt(*LineMeta, Window, 400, 400, Rerecorded);
      EXPECT_GT(ZoomedLine.Inked, 200);
      EXPECT_LT(Zoomed.Inked, ZoomedLine.Inked * 85 / 100) << "the gaps show zoomed in";
      EXPECT_GT(Zoomed.Inked, ZoomedLine.Inked / 2);
    }
}

// A spline whose pieces are straight (of degree 1, or of control points on
// one line) is dashed as the lines of its spans: one through three points
// on a line, or of degree 2 through them, as the line from its first to its
// last point, and one line longer than 1,000 patterns (as the finding's
// splines are) stays continuous as that line does; they were cut along
// every piece of the curve, the longest at every zoom. Recorded as the map
// does and played at a pixel a unit, at ten and at forty (400 x 400 pixels
// about the line's middle), in a 100 x 100 frame: the line's pixels, within
// one.
TEST(DxfFineDashes, AStraightSplineIsDashedAsTheLinesOfItsSpans) {
  // The pattern a tenth as long: 1,100 of them 82.5 units.
  const std::string TenthTables = Replaced(
      Replaced(Replaced(FineDashTables, "40\n0.75\n", "40\n0.075\n"), "49\n0.5\n", "49\n0.05\n"), "49\n-0.25\n",
      "49\n-0.025\n");
  const struct {
    const char* Name;
    Integer Degree;
    std::vector<TCADPoint3D> Points;
    const std::string& Tables;
  } Cases[] = {
      {"degree 1 through three points", 1, {{10, 20, 0}, {30, 35, 0}, {90, 80, 0}}, FineDashTables},
      {"degree 2 through three points", 2, {{10, 20, 0}, {30, 35, 0}, {90, 80, 0}}, FineDashTables},
      {"degree 1 of 1,100 patterns", 1, {{10, 20, 0}, {76, 69.5, 0}}, TenthTables},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Framed = [&](bool Spline) {
      return PictureOfDxfText(FramedDrawing(
          [&](TDxfGroups& W) {
            if (Spline) {
              const std::string Text = StraightSplines(1, C.Degree, C.Points, 0, true);
              const size_t From = Text.find("0\nSPLINE"), To = Text.find("0\nENDSEC", From);
              W.Raw(std::string_view(Text).substr(From, To - From));
            } else {
              const TCADPoint3D &A = C.Points.front(), &B = C.Points.back();
              W.G(0, "LINE").G(8, "ROUTE").G(10, TDxfGroups::Num(A.x)).G(20, TDxfGroups::Num(A.y));
              W.G(11, TDxfGroups::Num(B.x)).G(21, TDxfGroups::Num(B.y));
            }
          },
          C.Tables, {}, "AC1015"));
    };
    auto Spline = Framed(true), Line = Framed(false);
    std::unique_ptr<TMetafile> SplineMeta = ExportAsTheMap(*Spline), LineMeta = ExportAsTheMap(*Line);
    const TCADPoint3D &A = C.Points.front(), &B = C.Points.back();
    for (const double Scale : {1.0, 10.0, 40.0}) {
      SCOPED_TRACE(Scale);
      // The line's middle at (200, 200); device y is 100 - y.
      const Integer X = static_cast<Integer>(std::lround(200 - Scale * (A.x + B.x) / 2));
      const Integer Y = static_cast<Integer>(std::lround(200 - Scale * (100 - (A.y + B.y) / 2)));
      const Integer Side = static_cast<Integer>(std::lround(100 * Scale));
      const TRect Frame{X, Y, X + Side, Y + Side};
      const TFineDashPicture Shown = PlayedAt(*SplineMeta, Frame, 400, 400);
      const TFineDashPicture Drawn = PlayedAt(*LineMeta, Frame, 400, 400);
      EXPECT_GT(Drawn.Inked, 50);
      // The two rounded apart where a dash goes over a point between spans.
      EXPECT_NEAR(Shown.Inked, Drawn.Inked, Drawn.Inked / 50) << "the line's dashes";
      EXPECT_EQ(InkedAPixelOff(Shown, Drawn) + InkedAPixelOff(Drawn, Shown), 0) << "the line's pixels";
    }
  }
}

// Splines whose pieces are straight, taken through the map's path (read,
// recorded as the map's background and played across 1920 x 1080 pixels):
// the finding's 3,000 of degree 1 through two points 1,200 units long (5
// times their continuous twins, every repaint 25 times) and 25,000 through
// three points on a line (7 times, every repaint 20 times), each cut along
// every piece of its curve where the pattern shows across the thin strip
// of the drawing, not along it. At most twice their twins now, in time,
// memory, recording and a repaint, as the same lines (LINEs) are.
TEST(DxfFineDashesHostileSizes, StraightSplinesTakeTheMapsPathAtTheCostOfTheirLines) {
  const std::string Finding = FixtureText("straight_dashed_splines.dxf");
  const std::vector<TCADPoint3D> OnALine{{0, 0, 0}, {600, 5, 0}, {1200, 10, 0}};
  const struct {
    const char* Name;
    std::function<std::string(bool Dashed)> Drawing;
  } Cases[] = {
      {"the finding's splines",
       [&](bool D) { return D ? Finding : Replaced(Finding, "\n6\nDASHX\n", "\n6\nCONTINUOUS\n"); }},
      {"25,000 splines through three points on a line",
       [&](bool D) { return StraightSplines(25000, 1, OnALine, 0.013, D); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    size_t Bytes[2] = {};
    std::string Text[2];
    std::unique_ptr<TMetafile> Meta[2];
    TBitmap Again(1920, 1080);
    std::vector<std::function<void()>> Works, Repaints;
    for (const bool Dashed : {false, true}) {
      const size_t K = Dashed ? 1 : 0;
      Text[K] = C.Drawing(Dashed);
      Works.push_back([&, K] {
        auto Image = PictureOfDxfText(Text[K]);
        std::unique_ptr<TMetafile> Recorded = ExportAsTheMap(*Image);
        Bytes[K] = MetafileBytes(*Recorded);
        TBitmap Shown(1920, 1080);
        Shown.Canvas()->StretchDraw(TRect{0, 0, 1920, 1080}, Recorded.get());
      });
      Meta[K] = ExportAsTheMap(*PictureOfDxfText(Text[K]));
      Repaints.push_back([&, K] { Again.Canvas()->StretchDraw(TRect{0, 0, 1920, 1080}, Meta[K].get()); });
    }
    const std::vector<TWorkCost> Cost = WorkCostsInTurns(Works), Repaint = WorkCostsInTurns(Repaints);
    EXPECT_LT(TimesAsLong(Cost[1], Cost[0]), 2) << "processor seconds, dashed against continuous";
    EXPECT_LT(TimesAsLong(Repaint[1], Repaint[0]), 2) << "a repaint, dashed against continuous";
    EXPECT_LE(Bytes[1], 2 * Bytes[0]) << "recording bytes, dashed against continuous";
    if (Cost[0].Growth >= 0 && Cost[1].Growth >= 0) {
      EXPECT_LT(Cost[1].Growth, 2 * Cost[0].Growth) << "bytes taken, dashed against continuous";
    }
  }
}

// A recording read from a file may hold any bytes in its comments: one that
// is not sound plays as the line it goes before, a sound one with its
// dashes (here a straight part and a chain of two segments).
TEST(DxfFineDashes, ARecordedPatternIsReadWithCare) {
  RegisterRecordedDashes();
  TcdLines Lines;
  Lines.AddDashLength(10);
  Lines.AddDashLength(-5);
  const TPoint Points[4] = {{10, 50}, {190, 50}, {190, 150}, {10, 150}};
  const std::vector<Byte> Sound = RecordedDashesComment(Lines, 1, {{0, false}, {1, true}}, 4);
  auto Played = [&](const std::vector<Byte>& Comment) {
    return PlayedWithComment(Comment, [&](HDC Dc) { Polyline(Dc, Points, 4); }).Inked;
  };
  const long Line = Played({});
  EXPECT_GT(Line, 400);
  EXPECT_LT(Played(Sound), Line * 80 / 100) << "a sound comment";
  EXPECT_GT(Played(Sound), Line / 2);
  const Double NaN = std::nan("");
  const Single NaNSingle = std::nanf("");
  const Cardinal Big = 0x7FFFFFFF, One = 1, Two = 2, Nine = 9, Five = 5;
  const Double Nothing = 0;
  // The data: tag 0, version 4, scale 8, element count 16, elements 20 and
  // 24, part count 28, parts 32 and 36.
  const TCommentFlaw Flaws[] = {
      {"cut short", [](std::vector<Byte>& B) { B.resize(B.size() - 3); }},
      {"another version", [&](std::vector<Byte>& B) { PutAt(B, 4, &Two, 4); }},
      {"a scale that is no number", [&](std::vector<Byte>& B) { PutAt(B, 8, &NaN, 8); }},
      {"a scale of nothing", [&](std::vector<Byte>& B) { PutAt(B, 8, &Nothing, 8); }},
      {"one element", [&](std::vector<Byte>& B) { PutAt(B, 16, &One, 4); }},
      {"more elements than it holds", [&](std::vector<Byte>& B) { PutAt(B, 16, &Big, 4); }},
      {"an element that is no number", [&](std::vector<Byte>& B) { PutAt(B, 24, &NaNSingle, 4); }},
      {"more parts than points", [&](std::vector<Byte>& B) { PutAt(B, 28, &Five, 4); }},
      {"a part past the points", [&](std::vector<Byte>& B) { PutAt(B, 36, &Nine, 4); }},
      {"parts out of order", [&](std::vector<Byte>& B) { PutAt(B, 32, &Two, 4); }},
  };
  ExpectFlawsPlayAsRecorded(Sound, 40, Flaws, Played, Line);
}

// A comment with its points' depths (a figure that climbs across the view)
// lays the pattern along the longer length they give; depths that do not
// match the points, or are no numbers, play as the line recorded.
TEST(DxfFineDashes, RecordedDepthsAreReadWithCare) {
  RegisterRecordedDashes();
  TcdLines Lines;
  Lines.AddDashLength(10);
  Lines.AddDashLength(-5);
  const TPoint Points[4] = {{10, 50}, {190, 50}, {190, 150}, {10, 150}};
  const std::vector<TcdDashPart> Parts = {{0, false}, {1, true}};
  auto Played = [&](const std::vector<Byte>& Comment) {
    return PlayedWithComment(Comment, [&](HDC Dc) { Polyline(Dc, Points, 4); }).Inked;
  };
  const long Line = Played({});
  // The chain's two segments climb 150 units each: the pattern runs along
  // lengths of 180 and 234 where they show 100 and 180.
  const std::vector<Byte> Sound = RecordedDashesComment(Lines, 1, Parts, 4, {0, 0, 0, 0});
  const std::vector<Byte> Deep = RecordedDashesComment(Lines, 1, Parts, 4, {0, 0, 150, 300});
  EXPECT_LT(Played(Deep), Line * 80 / 100) << "a sound comment with depths";
  EXPECT_NE(Played(Deep), Played(Sound));
  const Single NaNSingle = std::nanf("");
  const Cardinal Three = 3;
  // The data: as a pattern's comment to 40, the depths' count 40, depths 44
  // to 56.
  const TCommentFlaw Flaws[] = {
      {"fewer depths than points", [&](std::vector<Byte>& B) { PutAt(B, 40, &Three, 4); }},
      {"a depth that is no number", [&](std::vector<Byte>& B) { PutAt(B, 52, &NaNSingle, 4); }},
      {"bytes after the depths", [](std::vector<Byte>& B) { B.push_back(0); }},
      {"depths cut short", [](std::vector<Byte>& B) { B.resize(B.size() - 2); }},
  };
  ExpectFlawsPlayAsRecorded(Deep, 60, Flaws, Played, Line);
}

// A comment that gives some parts their own lengths lays their pattern
// along those, in proportion along their points: the straight part of 180
// units laid along 187.5 has its first gap at 8.4 to 13.2 units where its
// points alone put one at 5 to 10 (a line recorded a hair shorter than its
// whole patterns had its dashes half a pattern off). Lengths of parts
// the comment has not, that are no numbers or below nothing, or bytes that
// do not add up, play as the line recorded.
TEST(DxfFineDashes, RecordedPartLengthsAreReadWithCare) {
  RegisterRecordedDashes();
  TcdLines Lines;
  Lines.AddDashLength(10);
  Lines.AddDashLength(-5);
  const TPoint Points[4] = {{10, 50}, {190, 50}, {190, 150}, {10, 150}};
  const std::vector<TcdDashPart> Parts = {{0, false}, {1, true}};
  auto Picture = [&](const std::vector<Byte>& Comment) {
    return PlayedWithComment(Comment, [&](HDC Dc) { Polyline(Dc, Points, 4); });
  };
  auto Played = [&](const std::vector<Byte>& Comment) { return Picture(Comment).Inked; };
  const long Line = Played({});
  const std::vector<Byte> Own = RecordedDashesComment(Lines, 1, Parts, 4, {}, {{0, 187.5}});
  // Along the points' own length: dashes at 0 to 5 and 10 to 20; along
  // 187.5: at 0 to 8.4 and 13.2 to 22.8.
  const TFineDashPicture Recorded = Picture(RecordedDashesComment(Lines, 1, Parts, 4)), Laid = Picture(Own);
  EXPECT_EQ(Recorded.Bitmap->Canvas()->Pixels(17, 50), clWhite);
  EXPECT_NE(Recorded.Bitmap->Canvas()->Pixels(22, 50), clWhite);
  EXPECT_NE(Laid.Bitmap->Canvas()->Pixels(17, 50), clWhite);
  EXPECT_EQ(Laid.Bitmap->Canvas()->Pixels(22, 50), clWhite);
  const TFineDashPicture Deep = Picture(RecordedDashesComment(Lines, 1, Parts, 4, {0, 0, 0, 0}, {{0, 187.5}}));
  EXPECT_NE(Deep.Bitmap->Canvas()->Pixels(17, 50), clWhite) << "the lengths after depths";
  EXPECT_EQ(Deep.Bitmap->Canvas()->Pixels(22, 50), clWhite) << "the lengths after depths";
  const Double NaN = std::nan(""), Below = -1;
  const Cardinal Zero = 0, Two = 2, Three = 3, Five = 5;
  // The data: as a pattern's comment to 40, the lengths' mark 40, their
  // count 44, the part 48 and its length 52.
  const TCommentFlaw Flaws[] = {
      {"another mark", [&](std::vector<Byte>& B) { PutAt(B, 40, &Five, 4); }},
      {"no lengths", [&](std::vector<Byte>& B) { PutAt(B, 44, &Zero, 4); }},
      {"more lengths than parts", [&](std::vector<Byte>& B) { PutAt(B, 44, &Three, 4); }},
      {"a part it has not", [&](std::vector<Byte>& B) { PutAt(B, 48, &Two, 4); }},
      {"a length that is no number", [&](std::vector<Byte>& B) { PutAt(B, 52, &NaN, 8); }},
      {"a length below nothing", [&](std::vector<Byte>& B) { PutAt(B, 52, &Below, 8); }},
      {"bytes after the lengths", [](std::vector<Byte>& B) { B.push_back(0); }},
      {"lengths cut short", [](std::vector<Byte>& B) { B.resize(B.size() - 2); }},
  };
  ExpectFlawsPlayAsRecorded(Own, 60, Flaws, Played, Line);
}

// The same for a hatch's comment, before the poly-polyline of its pieces:
// each piece is cut from its own phase (the second starts half a pattern
// on, in a gap where the first has a dash), and one that is not sound plays
// as the pieces recorded.
TEST(DxfFineDashes, ARecordedHatchRunIsReadWithCare) {
  RegisterRecordedDashes();
  TcdLines Lines;
  Lines.AddDashLength(10);
  Lines.AddDashLength(-5);
  const Cardinal Pattern = RecordedPatternNumber(Lines, 1, {});
  ASSERT_NE(Pattern, 0U);
  const std::vector<Byte> Sound = RecordedHatchComment(Pattern, {0.0f, 0.5f});
  const TPoint Points[4] = {{10, 50}, {190, 50}, {10, 150}, {190, 150}};
  auto Played = [&](const std::vector<Byte>& Comment, Integer Size = 2) {
    const Integer Counts[2] = {Size, 4 - Size};
    return PlayedWithComment(Comment, [&](HDC Dc) { PolyPolyline(Dc, Points, Counts, 2); });
  };
  const long Line = Played({}).Inked;
  EXPECT_GT(Line, 300);
  const TFineDashPicture Cut = Played(Sound);
  EXPECT_LT(Cut.Inked, Line * 80 / 100) << "a sound comment";
  EXPECT_GT(Cut.Inked, Line / 2);
  EXPECT_EQ(Cut.Bitmap->Canvas()->Pixels(22, 50), clWhite) << "the first piece's gap, 20 to 25";
  EXPECT_NE(Cut.Bitmap->Canvas()->Pixels(22, 150), clWhite) << "the second's dash, 17.5 to 27.5";
  EXPECT_EQ(Cut.Bitmap->Canvas()->Pixels(15, 150), clWhite) << "the second's gap, 12.5 to 17.5";
  const Single NaNSingle = std::nanf(""), Two = 2;
  const Cardinal Missing = 0x00FFFFFF, Three = 3;
  // The data: tag 0, version 4, pattern 8, piece count 12, shares 16 and 20.
  const TCommentFlaw Flaws[] = {
      {"cut short", [](std::vector<Byte>& B) { B.resize(B.size() - 3); }},
      {"a pattern the table has not", [&](std::vector<Byte>& B) { PutAt(B, 8, &Missing, 4); }},
      {"more pieces than points", [&](std::vector<Byte>& B) { PutAt(B, 12, &Three, 4); }},
      {"a share that is no number", [&](std::vector<Byte>& B) { PutAt(B, 20, &NaNSingle, 4); }},
      {"a share past the pattern", [&](std::vector<Byte>& B) { PutAt(B, 16, &Two, 4); }},
  };
  ExpectFlawsPlayAsRecorded(Sound, 24, Flaws, [&](const std::vector<Byte>& C) { return Played(C).Inked; }, Line);
  // Figures of other than two points are no pieces: drawn as recorded.
  EXPECT_EQ(Played(Sound, 3).Inked, Played({}, 3).Inked) << "figures of three points and one";
}

// The same for a band's comment, before the poly-polygon of its continuous
// band (half a ring about (100, 100), radii 48 to 72): a sound one fills
// its dashes, one that is not plays as the band recorded, as does one of a
// pattern of no length (it filled all the band's width from the recording's
// bounds). The axes are those of a plan view that stretches y a tenth more
// than x.
TEST(DxfFineDashes, ARecordedBandIsReadWithCare) {
  RegisterRecordedDashes();
  TcdLines Lines;
  Lines.AddDashLength(10);
  Lines.AddDashLength(-5);
  TRecordedBandArc Arc;
  Arc.CentreX = 100;
  Arc.CentreY = 100;
  Arc.UX = 60;
  Arc.VY = 66;
  Arc.Sweep = 3.14159265358979;
  Arc.Half1 = Arc.Half2 = 0.2;
  Arc.Pieces = 32;
  const std::vector<Byte> Sound = RecordedBandsComment(Lines, 1, {Arc});
  // The continuous band of half widths Half (shares of the radius).
  auto RingOf = [&](double Half) {
    std::vector<TPoint> Ring;
    for (const double Share : {1 + Half, 1 - Half})
      for (Integer K = 0; K <= 32; ++K) {
        const double T = Arc.Sweep * (Share > 1 ? K : 32 - K) / 32;
        Ring.push_back({static_cast<Integer>(std::lround(100 + Share * 60 * std::cos(T))),
                        static_cast<Integer>(std::lround(100 + Share * 66 * std::sin(T)))});
      }
    return Ring;
  };
  const std::vector<TPoint> Ring = RingOf(0.2);
  auto Played = [&](const std::vector<Byte>& Comment, const TRect& Frame = {0, 0, 200, 200},
                    const std::vector<TPoint>* Band = nullptr) {
    const std::vector<TPoint>& Points = Band ? *Band : Ring;
    const Integer Counts[1] = {static_cast<Integer>(Points.size())};
    return PlayedWithComment(
        Comment, [&](HDC Dc) { PolyPolygon(Dc, Points.data(), Counts, 1); }, Frame,
        [&](TCanvas& Canvas) {
          Canvas.Brush()->SetColor(clBlack);
          Canvas.Brush()->SetStyle(bsSolid);
          // The wide band without an outline: a pen of a unit would be ten
          // pixels wide where it is played ten times as large.
          if (Band) Canvas.Pen()->SetStyle(psClear);
          Canvas.RequiredState();
        });
  };
  const TFineDashPicture Band = Played({});
  EXPECT_GT(Band.Inked, 4000);
  const TFineDashPicture Dashes = Played(Sound);
  EXPECT_LT(Dashes.Inked, Band.Inked * 80 / 100) << "a sound comment";
  EXPECT_GT(Dashes.Inked, Band.Inked / 2);
  EXPECT_EQ(InkedAPixelOff(Dashes, Band), 0) << "the dashes lie on the band";
  // A band nine tenths of its radius wide each side on a 1.5-unit pattern
  // (pieces of the arc some four patterns long), ten times as large, the
  // view on its outer side beside its middle (y 195 to 215; the arc itself
  // at y 166 lies off the view): its dashes show there too.
  TcdLines Fine;
  Fine.AddDashLength(1);
  Fine.AddDashLength(-0.5);
  TRecordedBandArc WideArc = Arc;
  WideArc.Half1 = WideArc.Half2 = 0.9;
  const std::vector<TPoint> WideRing = RingOf(0.9);
  const TRect Outer{-900, -1950, 1100, 50};
  const TFineDashPicture OuterBand = Played({}, Outer, &WideRing);
  const TFineDashPicture OuterDashes = Played(RecordedBandsComment(Fine, 1, {WideArc}), Outer, &WideRing);
  EXPECT_GT(OuterBand.Inked, 10000);
  EXPECT_LT(OuterDashes.Inked, OuterBand.Inked * 85 / 100) << "the gaps show beside the view";
  EXPECT_GT(OuterDashes.Inked, OuterBand.Inked / 2) << "the dashes show beside the view";
  const Double NaN = std::nan(""), Nothing = 0, Seven = 7, Past = 1.5, Far = 3e9, Sixty = 60;
  const Cardinal Two = 2, None = 0, Many = 1 << 20;
  const Single NoLength = 0;
  // The data: tag 0, version 4, scale 8, element count 16, elements 20 and
  // 24, arc count 28, the arc from 32: centre 32 and 40, U 48 and 56, V 64
  // and 72, sweep 80, half widths 88 and 96, pieces 104.
  const TCommentFlaw Flaws[] = {
      {"cut short", [](std::vector<Byte>& B) { B.resize(B.size() - 3); }},
      {"another version", [&](std::vector<Byte>& B) { PutAt(B, 4, &Two, 4); }},
      {"no arc", [&](std::vector<Byte>& B) { PutAt(B, 28, &None, 4); }},
      {"more arcs than it holds", [&](std::vector<Byte>& B) { PutAt(B, 28, &Two, 4); }},
      {"a centre that is no number", [&](std::vector<Byte>& B) { PutAt(B, 32, &NaN, 8); }},
      {"beyond 32 bits", [&](std::vector<Byte>& B) { PutAt(B, 40, &Far, 8); }},
      {"axes on one line", [&](std::vector<Byte>& B) { PutAt(B, 64, &Sixty, 8), PutAt(B, 72, &Nothing, 8); }},
      {"no sweep", [&](std::vector<Byte>& B) { PutAt(B, 80, &Nothing, 8); }},
      {"more than a turn", [&](std::vector<Byte>& B) { PutAt(B, 80, &Seven, 8); }},
      {"wider than its diameter", [&](std::vector<Byte>& B) { PutAt(B, 96, &Past, 8); }},
      {"no pieces", [&](std::vector<Byte>& B) { PutAt(B, 104, &None, 4); }},
      {"too many pieces", [&](std::vector<Byte>& B) { PutAt(B, 104, &Many, 4); }},
      {"a pattern of no length", [&](std::vector<Byte>& B) { PutAt(B, 20, &NoLength, 4), PutAt(B, 24, &NoLength, 4); }},
  };
  ExpectFlawsPlayAsRecorded(Sound, 108, Flaws, [&](const std::vector<Byte>& C) { return Played(C).Inked; },
                            Band.Inked);
  // An arc that climbs: its drift after its pieces, their top bit set.
  TRecordedBandArc Climbing = Arc;
  Climbing.DriftY = 2;
  const std::vector<Byte> Drifting = RecordedBandsComment(Lines, 1, {Climbing});
  EXPECT_LT(Played(Drifting).Inked, Band.Inked * 80 / 100) << "a sound comment of an arc that climbs";
  const TCommentFlaw DriftFlaws[] = {
      {"a drift cut off", [](std::vector<Byte>& B) { B.resize(112); }},
      {"a drift that is no number", [&](std::vector<Byte>& B) { PutAt(B, 116, &NaN, 8); }},
  };
  ExpectFlawsPlayAsRecorded(Drifting, 124, DriftFlaws, [&](const std::vector<Byte>& C) { return Played(C).Inked; },
                            Band.Inked);
}

// The same for a mesh's edges, before the poly-polyline of its pieces: each
// is cut as a segment is, the pattern centred on it (170 units of 15: a
// dash of 7.5 at each end, then a gap from 17.5 to 22.5, where a pattern
// started at the piece's end has a dash up to 20), and one that is not
// sound plays as the pieces recorded.
TEST(DxfFineDashes, ARecordedMeshEdgeRunIsReadWithCare) {
  RegisterRecordedDashes();
  TcdLines Lines;
  Lines.AddDashLength(10);
  Lines.AddDashLength(-5);
  const Cardinal Pattern = RecordedPatternNumber(Lines, 1, {});
  ASSERT_NE(Pattern, 0U);
  const std::vector<Byte> Sound = RecordedPiecesComment(Pattern, 2);
  const TPoint Points[4] = {{10, 50}, {180, 50}, {180, 150}, {10, 150}};
  auto Played = [&](const std::vector<Byte>& Comment, Integer Size = 2) {
    const Integer Counts[2] = {Size, 4 - Size};
    return PlayedWithComment(Comment, [&](HDC Dc) { PolyPolyline(Dc, Points, Counts, 2); });
  };
  const long Line = Played({}).Inked;
  EXPECT_GT(Line, 300);
  const TFineDashPicture Cut = Played(Sound);
  EXPECT_LT(Cut.Inked, Line * 80 / 100) << "a sound comment";
  EXPECT_GT(Cut.Inked, Line / 2);
  for (const Integer Y : {50, 150}) {
    EXPECT_NE(Cut.Bitmap->Canvas()->Pixels(14, Y), clWhite) << "the first dash, 10 to 17.5";
    EXPECT_EQ(Cut.Bitmap->Canvas()->Pixels(19, Y), clWhite) << "the first gap, 17.5 to 22.5";
    EXPECT_NE(Cut.Bitmap->Canvas()->Pixels(24, Y), clWhite) << "the second dash, 22.5 to 32.5";
    EXPECT_EQ(Cut.Bitmap->Canvas()->Pixels(170, Y), clWhite) << "the last gap, 167.5 to 172.5";
  }
  const Cardinal Missing = 0x00FFFFFF, Three = 3, Other = 7;
  // The data: tag 0, version 4, pattern 8, piece count 12.
  const TCommentFlaw Flaws[] = {
      {"cut short", [](std::vector<Byte>& B) { B.resize(B.size() - 3); }},
      {"another version", [&](std::vector<Byte>& B) { PutAt(B, 4, &Other, 4); }},
      {"a pattern the table has not", [&](std::vector<Byte>& B) { PutAt(B, 8, &Missing, 4); }},
      {"more pieces than points", [&](std::vector<Byte>& B) { PutAt(B, 12, &Three, 4); }},
  };
  ExpectFlawsPlayAsRecorded(Sound, 16, Flaws, [&](const std::vector<Byte>& C) { return Played(C).Inked; }, Line);
  // Figures of other than two points are no pieces: drawn as recorded.
  EXPECT_EQ(Played(Sound, 3).Inked, Played({}, 3).Inked) << "figures of three points and one";
}

// 10^5 half circles of 1000 units (or straight chords of 700) on a layer
// with a 0.75-unit pattern took 40 s (24 s) to paint at 1000 pixels, and the
// map's export passed the 2 GB a metafile holds; the same vertices on a
// continuous layer under a second. At most twice that now: read, painted at
// 1000 pixels and exported as the map's background.
TEST(DxfFineDashesHostileSizes, ReadPaintedAndExportedAtTheCostOfTheContinuousLine) {
  const struct {
    const char* Name;
    TFineDashShape Shape;
    double Width;
  } Cases[] = {
      {"half circles", TFineDashShape::HalfCircles, 1000},
      {"chords", TFineDashShape::Chords, 700},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    long Bytes[2] = {};
    std::string Text[2];
    std::vector<std::function<void()>> Works;
    for (const bool Dashed : {false, true}) {
      const size_t K = Dashed ? 1 : 0;
      Text[K] = FineDashZigzag(C.Shape, 100000, C.Width, 1, Dashed);
      Works.push_back([&, K] {
        SCOPED_TRACE(K == 1 ? "dashed" : "continuous");
        auto Image = PictureOfDxfText(Text[K]);
        TBitmap B(1001, 1001);
        Image->PaintInRect(B.Canvas(), TRect{0, 0, 1000, 1000});
        std::unique_ptr<TMetafile> Meta;
        ASSERT_NO_THROW(Meta = ExportAsTheMap(*Image));
        ENHMETAHEADER Header{};
        ASSERT_NE(GetEnhMetaFileHeader(Meta->Handle(), sizeof(Header), &Header), 0U);
        Bytes[K] = static_cast<long>(Header.nBytes);
      });
    }
    const std::vector<TWorkCost> Cost = WorkCostsInTurns(Works);
    EXPECT_LE(Bytes[1], 2 * Bytes[0]) << "metafile bytes, dashed against continuous";
    EXPECT_LT(TimesAsLong(Cost[1], Cost[0]), 2) << "processor seconds, dashed against continuous";
    if (Cost[0].Growth >= 0 && Cost[1].Growth >= 0) {
      EXPECT_LT(Cost[1].Growth, 2 * Cost[0].Growth) << "bytes taken, dashed against continuous";
    }
  }
}

// The map's recording of 10^5 chords 700 units long on a 7.5-unit pattern
// (93 patterns each, some three pixels in the recording), played into a new
// recording of 1000 x 1000 pixels at ten pixels a unit (a chart zoomed in on
// the plan, exported): only the dashes the new metafile shows are cut and
// recorded (every dash of the drawing would be 10^7 pieces); bytes and
// memory at most twice the continuous chords'.
TEST(DxfFineDashesHostileSizes, TheMapsRecordingPlayedIntoAZoomedExportCostsWhatTheExportShows) {
  long Bytes[2] = {}, Inked[2] = {};
  std::unique_ptr<TMetafile> Meta[2];
  TRect Window[2];
  std::vector<std::function<void()>> Exports;
  for (const bool Dashed : {false, true}) {
    SCOPED_TRACE(Dashed ? "dashed" : "continuous");
    const size_t K = Dashed ? 1 : 0;
    auto Image = PictureOfDxfText(FineDashZigzag(TFineDashShape::Chords, 100000, 700, 1, Dashed, 10));
    Meta[K] = ExportAsTheMap(*Image);
    const TRect Zoomed = RectAtScale(*Image, 10);
    Window[K] = {-3000, -500000, Zoomed.Right - 3000, Zoomed.Bottom - 500000};
    // A hundred exports a run: each takes a few milliseconds.
    Exports.push_back([&, K] {
      for (int Export = 0; Export < 100; ++Export) {
        std::unique_ptr<TMetafile> Out = RerecordedAndReadBack(*Meta[K], Window[K], 1000, 1000);
        Bytes[K] = static_cast<long>(GetEnhMetaFileBits(Out->Handle(), 0, nullptr));
      }
    });
    Inked[K] = ShownAt(*Meta[K], Window[K], 1000, 1000, true).Inked;
    const long Direct = ShownAt(*Meta[K], Window[K], 1000, 1000, false).Inked;
    EXPECT_NEAR(Inked[K], Direct, Direct / 20) << "as the recording played on the screen";
  }
  const std::vector<TWorkCost> Cost = WorkCostsInTurns(Exports);
  EXPECT_LT(Inked[1], Inked[0] * 85 / 100) << "the gaps show";
  EXPECT_LE(Bytes[1], 2 * Bytes[0]) << "metafile bytes, dashed against continuous";
  // The drawer looks at each of the 10^5 chords to find those shown (1.6 to
  // 1.9 times the continuous chords' time; every dash cut took 7 times).
  EXPECT_LT(TimesAsLong(Cost[1], Cost[0]), 3) << "processor seconds, dashed against continuous";
  if (Cost[0].Growth >= 0 && Cost[1].Growth >= 0) {
    EXPECT_LT(Cost[1].Growth, 2 * Cost[0].Growth + (8L << 20)) << "bytes taken, dashed against continuous";
  }
}

// 10^4 circles of radius 500 a unit apart on a 0.75-unit pattern (its
// dashes under a pixel at 1000 pixels, 2.3 pixels long in the map's
// recording): every dash was cut and recorded, 7 s and 578 MB against
// 0.12 s for continuous circles, and 10^5 passed the 2 GB a metafile holds.
// The same 10^4 circles 0.01 apart, and the last round's drawing: half
// circles 1000 units wide stepping 0.01 up (10^4 of its 10^5), 12 pixels a
// pattern in the recording, where 10^5 took 11 s and 2.1 GB before the
// recording was refused. At most twice the continuous figures' cost now.
TEST(DxfFineDashesHostileSizes, CirclesAndPackedHalfCirclesTakeTheMapsPathAtTheCostOfTheContinuousOnes) {
  const struct {
    const char* Name;
    std::function<std::string(bool Dashed)> Drawing;
  } Cases[] = {
      {"10^4 circles", [](bool D) { return FineDashCurves(TFineDashCurve::Circles, 10000, 500, 1, D); }},
      {"10^4 half circles 0.01 apart",
       [](bool D) { return FineDashZigzag(TFineDashShape::HalfCircles, 10000, 1000, 0.01, D); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Text[2] = {C.Drawing(false), C.Drawing(true)};
    const std::vector<TWorkCost> Cost = WorkCostsInTurns(
        {[&] { ReadPaintedAndShownOnTheMap(Text[0]); }, [&] { ReadPaintedAndShownOnTheMap(Text[1]); }});
    EXPECT_LT(TimesAsLong(Cost[1], Cost[0]), 2) << "processor seconds, dashed against continuous";
    if (Cost[0].Growth >= 0 && Cost[1].Growth >= 0) {
      EXPECT_LT(Cost[1].Growth, 2 * Cost[0].Growth) << "bytes taken, dashed against continuous";
    }
  }
}

// 1,000 cubic splines 1,000 units wide, 0.01 apart, on a 0.75-unit pattern
// (the test data's drawing): each spline's 2,100 dashes were cut at the
// load, which the map's recording and a paint at 1000 pixels never used
// (they draw the curve, with its pattern or whole): 2.3 s and 191 MB
// against 0.02 s on a continuous layer, 10^4 of them 52 s and 1.1 GB. At
// most twice the continuous splines' time, memory and recording now, read,
// painted and taken through the map's path.
TEST(DxfFineDashesHostileSizes, SplinesTakeTheMapsPathAtTheCostOfTheContinuousOnes) {
  const std::string Fixture = FixtureText("dashed_splines_1000.dxf");
  const struct {
    const char* Name;
    std::function<std::string(bool Dashed)> Drawing;
  } Cases[] = {
      {"the 1,000 splines of the test data",
       [&](bool D) { return D ? Fixture : Replaced(Fixture, "\n6\nDASHED\n0\nENDTAB", "\n6\nCONTINUOUS\n0\nENDTAB"); }},
      {"10^4 splines 0.01 apart",
       [](bool D) { return FineDashCurves(TFineDashCurve::Splines, 10000, 500, 0.01, D); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    size_t Bytes[2] = {};
    const std::string Text[2] = {C.Drawing(false), C.Drawing(true)};
    ASSERT_NE(Text[0], Text[1]);
    for (size_t K = 0; K < 2; ++K) Bytes[K] = MetafileBytes(*ExportAsTheMap(*PictureOfDxfText(Text[K])));
    const std::vector<TWorkCost> Cost = WorkCostsInTurns(
        {[&] { ReadPaintedAndShownOnTheMap(Text[0]); }, [&] { ReadPaintedAndShownOnTheMap(Text[1]); }});
    EXPECT_LE(Bytes[1], 2 * Bytes[0]) << "recording bytes, dashed against continuous";
    EXPECT_LT(TimesAsLong(Cost[1], Cost[0]), 2) << "processor seconds, dashed against continuous";
    if (Cost[0].Growth >= 0 && Cost[1].Growth >= 0) {
      EXPECT_LT(Cost[1].Growth, 2 * Cost[0].Growth) << "bytes taken, dashed against continuous";
    }
  }
}
