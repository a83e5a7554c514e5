// The contour map's levels and picture: levels from the colour limits, the
// map coordinates by the axes' scale modes, the map metafile on the picture
// tool, and the colour bar drawn on a bitmap.
#include "views/map/PseudoSection2d.h"

#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "platform/classes/Workers.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Metafile.h"

namespace {

// A 10 x 10 grid of stations at 1..10 with the value x + y.
void LoadGrid(TPseudoSection2d* M) {
  M->RestartVertices();
  for (Integer I = 1; I <= 10; ++I)
    for (Integer J = 1; J <= 10; ++J) M->AddPoint("", 0, I, J, I + J);
  M->FChartKind = 1;
  M->ApplyChartKind();
  M->BuildTriangles(true);
}

}  // namespace

TEST(MapLevels, FromTheColourLimits) {
  const struct {
    Double Min, Max;
    Integer Count;
    bool Log;
    arofdoubleM Levels;
  } Cases[] = {
      {0, 100, 15, false, {6, 12, 19, 25, 31, 38, 44, 50, 56, 62, 69, 75, 81, 88, 94}},
      {-50, 50, 3, false, {-20, 0, 20}},
      {1, 1000, 2, true, {10, 100}},
  };
  auto M = NewMap();
  LoadGrid(M.get());
  for (const auto& C : Cases) {
    M->FColorMin = C.Min;
    M->FColorMax = C.Max;
    M->FLevelCount = C.Count;
    M->FLogColorScale = C.Log;
    M->ComputeLevels();
    ASSERT_EQ(M->FLevels.size(), C.Levels.size()) << C.Min << ".." << C.Max;
    for (size_t I = 0; I < C.Levels.size(); ++I) EXPECT_NEAR(M->FLevels[I], C.Levels[I], 1e-9) << I;
    EXPECT_EQ(M->FFillColors.size(), C.Levels.size() + 1);
    EXPECT_EQ(M->FLineColors.size(), C.Levels.size());
    EXPECT_EQ(M->FLevelLines, std::vector<bool>(C.Levels.size(), true));
    // The fill palette's ends are the first and last band colours, except
    // that 3 bands take the palette's first three stops as they are.
    EXPECT_EQ(M->FFillColors.front(), 0xFF0000);
    EXPECT_EQ(M->FFillColors.back(), C.Count == 2 ? 0x00FFFF : 0x0000FF);
  }
}

TEST(MapLevels, AValueOnALevelMovesForContouringOnly) {
  auto M = NewMap();
  LoadGrid(M.get());
  M->FColorMin = 0;
  M->FColorMax = 24;
  M->FLevelCount = 3;  // 6, 12, 18
  M->FLogColorScale = false;
  M->ComputeLevels();
  ASSERT_EQ(M->FLevels, (arofdoubleM{6, 12, 18}));
  // Vertex (1, 5) holds 6, a level: it keeps its value; its contouring value moves.
  const dVertex3d& V = M->FVertices[5];
  ASSERT_EQ(V.value, 6);
  EXPECT_DOUBLE_EQ(M->ContourValuesInUse()[5], 6 + 6 / 100000.0);
}

TEST(MapRedraw, MapCoordinatesFollowTheAxesScaleModes) {
  auto M = NewMap();
  LoadGrid(M.get());
  M->ComputeLevels();
  M->RedrawMap(M.get());
  // Switching the axis redraws the map in its scale.
  M->LeftAxis()->SetLogarithmic(true);
  ASSERT_FALSE(M->LeftAxis()->SignedLog);
  EXPECT_DOUBLE_EQ(M->FVertices[3].y, std::log10(3.0));
  EXPECT_DOUBLE_EQ(M->FVertices[3].x, 1.0);
  EXPECT_DOUBLE_EQ(M->FMapMaxY, 1.0);
  ASSERT_NE(M->FMapImage->Picture()->Graphic(), nullptr) << "the map picture";
  M->LeftAxis()->SetLogarithmic(false);
  M->RedrawMap(M.get());
  EXPECT_DOUBLE_EQ(M->FVertices[3].y, 3.0) << "restored from the given coordinates";
  ASSERT_EQ(M->FExtentSeries->PointCount(), 2);
  EXPECT_EQ(M->FExtentSeries->XValueAt(1), 10);

  // A station at or below 0 on a logarithmic axis: no map, and the status text says why.
  M->AddPoint("", 0, 5, -1, 3);
  M->BuildTriangles(true);
  M->LeftAxis()->SetLogarithmic(true);
  M->RedrawMap(M.get());
  EXPECT_EQ(M->FMapImage->Picture()->Graphic(), nullptr);
  EXPECT_NE(M->FStatusText.find("logarithmic"), std::string::npos) << M->FStatusText;
}

TEST(MapRedraw, PlanGraphKindsDrawNoMap) {
  auto M = NewMap();
  LoadGrid(M.get());
  M->ComputeLevels();
  M->FChartKind = 2;
  M->FVertices[3].y = -7;
  M->RedrawMap(M.get());
  EXPECT_EQ(M->FVertices[3].y, -7) << "untouched";
  EXPECT_EQ(M->FMapImage->Picture()->Graphic(), nullptr);
}

TEST(MapColorBar, SixteenBandsTopHighestWithTicksAtTheLevels) {
  auto M = NewMap();
  M->FFillColors.clear();
  M->FLineColors.clear();
  M->FLevels.clear();
  for (Integer I = 0; I < 16; ++I) M->FFillColors.push_back(RGB(I * 10, 255 - I * 10, 100));
  for (Integer I = 0; I < 15; ++I) {
    M->FLineColors.push_back(RGB(0, 0, 200 + I));
    M->FLevels.push_back(0.5 * (I + 1));
  }
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf24bit);
  Bmp.SetSize(200, 240);
  Bmp.Canvas()->Brush()->SetColor(clWhite);
  Bmp.Canvas()->FillRect(TRect{0, 0, 200, 240});
  M->DrawLevelColorBar(20, 40, Bmp.Canvas(), "Ohm m", 160, 15);
  auto Px = [&](Integer X, Integer Y) { return static_cast<TColor>(Bmp.Image()->GetColor(X, Y)); };
  for (Integer R = 0; R < 16; ++R)
    EXPECT_EQ(Px(27, 40 + 10 * R + 5), M->FFillColors[static_cast<size_t>(15 - R)]) << "band row " << R;
  for (Integer R = 1; R < 16; ++R)
    EXPECT_EQ(Px(20 + 15 + 1, 40 + 10 * R), M->FLineColors[static_cast<size_t>(15 - R)]) << "tick " << R;
  EXPECT_EQ(Px(20, 100), clBlack) << "the frame";
}

TEST(MapColorBar, ItsTextsKeepTheirSizeOnAPrintersCanvas) {
  // The height of the labels' ink and of the caption's, on a canvas whose
  // fonts count 96 or (as a printer's do) 600 pixels an inch.
  auto Measure = [](Integer Ppi) {
    auto M = NewMap();
    LoadSmallMap(M.get());
    TBitmap Bmp;
    Bmp.SetPixelFormat(pf24bit);
    Bmp.SetSize(400, 480);
    Bmp.Canvas()->Brush()->SetColor(clWhite);
    Bmp.Canvas()->FillRect(TRect{0, 0, 400, 480});
    Bmp.Canvas()->Font()->SetPixelsPerInch(Ppi);
    M->DrawLevelColorBar(20, 100, Bmp.Canvas(), "Ohm m", 300, 15);
    auto Ink = [&](Integer X0, Integer X1, Integer Y0, Integer Y1) {
      Integer Top = -1, Bottom = -1;
      for (Integer Y = Y0; Y < Y1; ++Y)
        for (Integer X = X0; X < X1; ++X)
          if ((Bmp.Image()->GetColor(X, Y) & 0xFFFFFF) == 0) {
            if (Top < 0) Top = Y;
            Bottom = Y;
          }
      return Top < 0 ? 0 : Bottom - Top + 1;
    };
    // The caption above the bar; the top label beside its first tick.
    return std::pair<Integer, Integer>{Ink(20, 400, 0, 99), Ink(20 + 15 + 6, 400, 100, 100 + 300 / 16 + 4)};
  };
  const auto Screen = Measure(96), Printer = Measure(600);
  ASSERT_GT(Screen.first, 0);
  ASSERT_GT(Screen.second, 0);
  EXPECT_EQ(Printer.first, Screen.first) << "the caption";
  EXPECT_EQ(Printer.second, Screen.second) << "the labels";
}

TEST(MapRedraw, IsolinesShowOverTheBands) {
  // Recorded (the picture handed to another chart) and painted (the map
  // shown), the same lines.
  for (const bool Recorded : {true, false}) {
    auto M = NewMap();
    M->FLinePalette()->Colors = {clBlack, clBlack};
    M->FRecordPicture = Recorded;
    LoadGrid(M.get());
    M->ComputeLevels();
    auto BlackPixels = [&] {
      M->RedrawMap(M.get());
      TBitmap Bmp;
      Bmp.SetPixelFormat(pf24bit);
      Bmp.SetSize(200, 200);
      Bmp.Canvas()->Brush()->SetColor(clWhite);
      Bmp.Canvas()->FillRect({0, 0, 200, 200});
      if (Recorded) {
        Bmp.Canvas()->StretchDraw(TRect{0, 0, 200, 200}, M->FMapMetafile());
      } else {
        EXPECT_TRUE(M->PaintMapPicture(Bmp.Canvas()->Handle(), TRect{0, 0, 200, 200}));
      }
      Integer N = 0;
      for (Integer Y = 0; Y < 200; ++Y)
        for (Integer X = 0; X < 200; ++X)
          if ((Bmp.Image()->GetColor(X, Y) & 0xFFFFFF) == 0) ++N;
      return N;
    };
    const std::string Case = Recorded ? "recorded" : "painted";
    // The field x + y crosses its 15 levels along diagonals across the map.
    EXPECT_GT(BlackPixels(), 15 * 100) << Case;
    M->FShowIsolines = false;
    EXPECT_EQ(BlackPixels(), 0) << "no lines: bands only, " << Case;
  }
}

namespace {

// Lines of noisy stations as a survey lays them: Stations half a metre
// apart along each line, the lines 50 m apart, readings of noise alone
// (the field's range all noise, the worst a survey brings).
void LoadNoisyLines(TPseudoSection2d* M, Integer Lines, Integer Stations) {
  M->RestartVertices();
  std::mt19937 Random(7);
  std::uniform_real_distribution<Double> U(-0.5, 0.5);
  for (Integer L = 0; L < Lines; ++L)
    for (Integer S = 0; S < Stations; ++S)
      M->AddPoint("", 0, S * 0.5 + U(Random), L * 50.0 + U(Random), 100 + 10 * U(Random));
  M->FChartKind = 1;
  M->ApplyChartKind();
  M->BuildTriangles(true);
  M->ComputeLevels();
}

size_t RecordedBytes(TPseudoSection2d* M) {
  return M->FMapMetafile()->Empty() ? 0 : GetEnhMetaFileBits(M->FMapMetafile()->Handle(), 0, nullptr);
}

// Every pixel of A has its colour among the pixels of B at most one pixel
// away; the pixels that do not.
Integer PixelsNotWithinOne(TBitmap& A, TBitmap& B) {
  Integer Off = 0;
  const Integer W = A.Width(), H = A.Height();
  for (Integer Y = 0; Y < H; ++Y)
    for (Integer X = 0; X < W; ++X) {
      const COLORREF C = A.Image()->GetColor(X, Y) & 0xFFFFFF;
      bool Found = (B.Image()->GetColor(X, Y) & 0xFFFFFF) == C;
      for (Integer DY = -1; DY <= 1 && !Found; ++DY)
        for (Integer DX = -1; DX <= 1 && !Found; ++DX) {
          const Integer XX = X + DX, YY = Y + DY;
          Found = XX >= 0 && YY >= 0 && XX < W && YY < H && (B.Image()->GetColor(XX, YY) & 0xFFFFFF) == C;
        }
      if (!Found) ++Off;
    }
  return Off;
}

}  // namespace

TEST(MapRedraw, ANoisySurveyIsRecordedForTheSizeItIsDrawnAt) {
  // 20 lines of 500 stations of noise, laid out as the million stations of
  // 100 lines of 10,000 are: a hundredth of that survey, a twentieth of its
  // width. Recorded at the full million units a side, its picture scaled to
  // a million stations passes the most a metafile holds (the map was not
  // drawn at all); recorded for the window, where this part of the million
  // stations takes a twentieth of the picture's side, it stays below.
  auto M = NewMap();
  M->SetBounds(0, 0, 1600, 1000);
  LoadNoisyLines(M.get(), 20, 500);
  const Double Scale = 1000000.0 / (M->FNextVertex - 1);
  M->FRecordingSide = M->FMetafileWidth;
  M->RedrawMap(M.get());
  ASSERT_EQ(M->RecordedSide(), 1000000);
  const size_t Full = RecordedBytes(M.get());
  EXPECT_GT(Full * Scale, 1.0 * emf::MaxMetafileBytes) << "the full size, scaled";
  M->FRecordingSide = MapUnitsPerPixel * 1600 / 20;
  M->RedrawMap(M.get());
  EXPECT_LT(RecordedBytes(M.get()) * Scale, 1.0 * emf::MaxMetafileBytes) << "the window's, scaled";
  // A recording asked for without a size (a picture handed to another
  // chart) is made for the largest of the screen, the chart and the
  // picture, and drawn.
  M->FRecordingSide = 0;
  M->FRecordPicture = true;
  M->RedrawMap(M.get());
  EXPECT_EQ(M->RecordedSide(), MapUnitsPerPixel * std::max({Screen->Width(), Screen->Height(), 1600}));
  EXPECT_LT(RecordedBytes(M.get()), Full);
  EXPECT_NE(M->FMapImage->Picture()->Graphic(), nullptr);
  // The window's map holds no recording at all: it is painted at the size
  // it is drawn, and shows the bands.
  M->FRecordPicture = false;
  M->RedrawMap(M.get());
  EXPECT_TRUE(M->MapPainted());
  EXPECT_EQ(M->RecordedSide(), 0);
  EXPECT_EQ(RecordedBytes(M.get()), 0u);
  ASSERT_NE(M->FMapImage->Picture()->Graphic(), nullptr);
  std::unique_ptr<TBitmap> Shown(M->RenderBitmap(clWhite, TRect{0, 0, 1600, 1000}, pf24bit));
  const TRect& Plot = M->PlotRect;
  Integer Colored = 0;
  for (Integer Y = Plot.Top + 2; Y < Plot.Bottom - 2; Y += 4)
    for (Integer X = Plot.Left + 2; X < Plot.Right - 2; X += 4) {
      const TColor C = Shown->Image()->GetColor(X, Y) & 0xFFFFFF;
      if (C != clWhite && C != clBlack) ++Colored;
    }
  EXPECT_GT(Colored, 100) << "the bands are painted";
}

TEST(MapRedraw, AFailedRecordingIsSaidNeverAnEmptyMap) {
  auto M = NewMap();
  M->FRecordPicture = true;
  LoadGrid(M.get());
  M->ComputeLevels();
  M->RedrawMap(M.get());
  ASSERT_NE(M->FMapImage->Picture()->Graphic(), nullptr);
  const size_t Before = SetMetafileRecordingLimit(4096);
  M->FStatusText.clear();
  M->RedrawMap(M.get());
  SetMetafileRecordingLimit(Before);
  EXPECT_EQ(M->FMapImage->Picture()->Graphic(), nullptr) << "no picture of an earlier map stays";
  EXPECT_EQ(M->RecordedSide(), 0);
  EXPECT_EQ(M->FStatusText.rfind("No map: ", 0), 0u) << M->FStatusText;
  EXPECT_NE(M->FStatusText.find("metafile holds"), std::string::npos) << M->FStatusText;
  // Within the limit again, the map is drawn.
  M->RedrawMap(M.get());
  EXPECT_NE(M->FMapImage->Picture()->Graphic(), nullptr);
}

TEST(MapRedraw, SavedAndPrintedMapsOfANoisySurveyMatchTheRecordedOnes) {
  // The picture as saved (the chart at its size), as the print preview
  // saves its page (2000 pixels a side) and as an A4 page at 600 dpi is
  // printed: painted for the size it is drawn at, replayed from a recording
  // for the window, and from one at the full million units.
  // Side: 0 painted, -1 recorded for the window, else recorded at Side.
  auto Draw = [](Integer Side, TSize Page) {
    auto M = NewMap();
    M->SetBounds(0, 0, 900, 600);
    LoadNoisyLines(M.get(), 6, 120);
    M->FRecordingSide = std::max<Integer>(Side, 0);
    M->FRecordPicture = Side < 0;
    M->RedrawMap(M.get());
    EXPECT_EQ(M->MapPainted(), Side == 0);
    auto Bmp = std::make_unique<TBitmap>();
    Bmp->SetPixelFormat(pf24bit);
    if (Page.cx > 0) {
      Bmp->SetSize(Page.cx, Page.cy);
      Bmp->Canvas()->Brush()->SetColor(clWhite);
      Bmp->Canvas()->FillRect({0, 0, Page.cx, Page.cy});
      const Integer Margin = Page.cx / 20;
      M->PrintToCanvas(Bmp->Canvas(), {Margin, Margin, Page.cx - Margin, Page.cy - Margin});
    } else {
      Bmp.reset(M->RenderBitmap(clWhite, TRect{0, 0, 900, 600}, pf24bit));
    }
    return Bmp;
  };
  for (const TSize Page : {TSize{0, 0}, TSize{2000, 1400}, TSize{7016, 4960}}) {
    auto Painted = Draw(0, Page), Window = Draw(-1, Page), Full = Draw(1000000, Page);
    ASSERT_EQ(Painted->Width(), Window->Width());
    ASSERT_EQ(Painted->Width(), Full->Width());
    const std::string Where = Page.cx ? "page of " + std::to_string(Page.cx) : "saved picture";
    // Painted as the window's recording draws it: every pixel's colour lies
    // within one pixel in the other.
    EXPECT_EQ(PixelsNotWithinOne(*Painted, *Window), 0) << Where;
    EXPECT_EQ(PixelsNotWithinOne(*Window, *Painted), 0) << Where;
    // From the full size, pixels whose colour none of the other's
    // neighbours has lie where a sliver of a band or a loop of an isoline
    // thinner than a sixteenth of a pixel decides a pixel's colour: 0.04 %
    // of the saved picture's, 0.12 % of the print preview's page and 0.2 %
    // of the printed one (where each of the chart's pixels takes five and
    // eight).
    const Integer Allowed = Painted->Width() * Painted->Height() / 400;
    EXPECT_LE(PixelsNotWithinOne(*Painted, *Full), Allowed) << Where;
    EXPECT_LE(PixelsNotWithinOne(*Full, *Painted), Allowed) << Where;
  }
}

TEST(MapRedraw, TheMapsPictureIsTheSameWithOneFourAndEightWorkers) {
  // A noisy survey's map, cut and painted by one, four and eight workers:
  // the same picture to the bit. Lines 50 m apart give triangles some tens
  // of pixels long (cut into pieces) or, with twice as many, a pixel or two
  // (painted pixel by pixel, side by side).
  struct TRestore {
    ~TRestore() { SetMachineWorkers(0); }
  } Restore;
  for (const Integer Lines : {20, 40}) {
    std::vector<std::vector<TColor>> Pictures;
    for (const unsigned Workers : {1u, 4u, 8u}) {
      SetMachineWorkers(Workers);
      auto M = NewMap();
      M->SetBounds(0, 0, 1200, 800);
      LoadNoisyLines(M.get(), Lines, 500);
      M->RedrawMap(M.get());
      ASSERT_TRUE(M->MapPainted());
      std::unique_ptr<TBitmap> Bmp(M->RenderBitmap(clWhite, TRect{0, 0, 1200, 800}, pf24bit));
      std::vector<TColor> Pixels;
      Pixels.reserve(static_cast<size_t>(Bmp->Width()) * Bmp->Height());
      for (Integer Y = 0; Y < Bmp->Height(); ++Y)
        for (Integer X = 0; X < Bmp->Width(); ++X) Pixels.push_back(Bmp->Image()->GetColor(X, Y) & 0xFFFFFF);
      Pictures.push_back(std::move(Pixels));
    }
    EXPECT_TRUE(Pictures[0] == Pictures[1]) << Lines << " lines: one and four workers";
    EXPECT_TRUE(Pictures[0] == Pictures[2]) << Lines << " lines: one and eight workers";
  }
}

TEST(MapRedraw, ANoisySurveyOfPixelSizedTrianglesIsPaintedAsItsRecordingShows) {
  // 60 lines of 400 stations, 50 m apart, in a 900 x 600 chart: triangles
  // of a pixel or less across and some ten pixels long. Painted in the
  // window, pixel by pixel; replayed from the recording for the window, cut
  // along their curves. Pixels whose colour none of the other's neighbours
  // has lie where a curve through such a triangle, bent by its neighbours'
  // crossings, passes more than a pixel from where the values between the
  // corners put the band's edge: 0.1 % of the picture's.
  auto Draw = [](bool Recorded) {
    auto M = NewMap();
    M->SetBounds(0, 0, 900, 600);
    LoadNoisyLines(M.get(), 60, 400);
    M->FRecordPicture = Recorded;
    M->RedrawMap(M.get());
    EXPECT_EQ(M->MapPainted(), !Recorded);
    return std::unique_ptr<TBitmap>(M->RenderBitmap(clWhite, TRect{0, 0, 900, 600}, pf24bit));
  };
  auto Painted = Draw(false), Replayed = Draw(true);
  const Integer Allowed = Painted->Width() * Painted->Height() / 800;
  EXPECT_LE(PixelsNotWithinOne(*Painted, *Replayed), Allowed);
  EXPECT_LE(PixelsNotWithinOne(*Replayed, *Painted), Allowed);
  // No gap among the bands: the background shows no more than around them.
  auto White = [](TBitmap& B) {
    Integer N = 0;
    for (Integer Y = 0; Y < B.Height(); ++Y)
      for (Integer X = 0; X < B.Width(); ++X) N += (B.Image()->GetColor(X, Y) & 0xFFFFFF) == clWhite;
    return N;
  };
  EXPECT_LE(White(*Painted), White(*Replayed));
}
