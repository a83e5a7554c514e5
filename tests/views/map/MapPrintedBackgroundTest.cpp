// The map over a site plan on every route it leaves the program by: the
// screen, "Save picture", the print preview's picture, the preview's "Save",
// a print into a PDF file and the chart's metafile export. Each must show
// what the screen shows: the plan through the map at the map's transparency,
// also where the map draws nothing; without a plan the map as it always was.
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dBackground.h"
#include "views/map/PseudoSection2dMenu.h"

#include "cad/picture/DXFImage.h"
#include "chart/editors/ChartEditors.h"
#include "chart/editors/export/PlotExport.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/editors/preview/PlotPreviewPanel.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/services/Printers.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A site plan of 10 x 10 units with three filled squares of dark grey: two
// off the diagonal band the stations lie in, one on it; plain points (a
// layer of wells) on the corners of its box.
std::string SitePlanWithSquares() {
  std::string T;
  auto G = [&T](int Code, const std::string& Value) { T += std::to_string(Code) + "\n" + Value + "\n"; };
  G(0, "SECTION"), G(2, "HEADER"), G(9, "$ACADVER"), G(1, "AC1015"), G(0, "ENDSEC");
  G(0, "SECTION"), G(2, "ENTITIES");
  G(0, "POINT"), G(8, "0"), G(10, "0"), G(20, "0");
  G(0, "POINT"), G(8, "0"), G(10, "10"), G(20, "10");
  G(0, "POINT"), G(8, "0"), G(10, "10"), G(20, "0");
  G(0, "POINT"), G(8, "0"), G(10, "0"), G(20, "10");
  auto Square = [&](const char* X0, const char* Y0, const char* X1, const char* Y1) {
    G(0, "SOLID"), G(8, "0"), G(62, "250");
    G(10, X0), G(20, Y0), G(11, X1), G(21, Y0), G(12, X0), G(22, Y1), G(13, X1), G(23, Y1);
  };
  Square("0.5", "6.5", "2.5", "8.5");
  Square("6.5", "0.5", "8.5", "2.5");
  Square("4.2", "4.2", "5.8", "5.8");
  G(0, "ENDSEC"), G(0, "EOF");
  return T;
}

// Where a route's picture holds the chart: picture pixel = Offset + Scale *
// the chart's own position (in the units it was last laid out in).
struct TChartPlacement {
  Double OffsetX = 0, OffsetY = 0, ScaleX = 1, ScaleY = 1;
};

// What a route shows at the places the test looks at.
struct TSeenOnRoute {
  Cardinal OffBandA = 0, OffBandB = 0;  // the squares off the band
  Cardinal OnBand = 0;                  // the square on it
  Cardinal Blank = 0;                   // on the band, beside the squares
  std::vector<Integer> Points;          // the darkest ink (sum of R, G, B) within two pixels of each point
};

Integer ByteOf(Cardinal C, Integer Shift) { return static_cast<Integer>((C >> Shift) & 0xFF); }

class MapPrintedBackground : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterViewForms();
    static bool Started = false;
    if (!Started) {
      Started = true;
      RegisterPictureClasses();
      RegisterDXFImageClass();
      PlotCanvasStartup();
      PlotProcsStartup();
      PlotHtmlStartup();
      PlotConstStartup();
      PlotEngineStartup();
      StartChartEditorsOnce();
    }
    ClearDialogAnswers();
    ClearShownDialogs();
    Folder = TestTempFolder("map_printed_background");
    Map = NewMap();
    // A band of stations along the diagonal: the map draws nothing in the
    // corners off it, within its picture.
    Map->RestartVertices();
    for (Integer I = 0; I <= 10; ++I)
      for (Integer J = std::max(0, I - 1); J <= std::min(10, I + 1); ++J) Map->AddPoint("", 0, I, J, I + 2 * J + 1);
    Map->FChartKind = 1;
    Map->ApplyChartKind();
    Map->BuildTriangles(true);
    Map->ComputeLevels();
    Map->RedrawMap(Map.get());
    Map->SetPrintProportional(false);
    Map->SetPrintMargins({10, 10, 10, 10});
    TPrinter* Paper = Printer();
    OldResolution = Paper->Resolution();
    OldOutput = Paper->OutputFileName();
    Paper->SetResolution(100);
  }
  void TearDown() override {
    Printer()->SetResolution(OldResolution);
    Printer()->SetOutputFileName(OldOutput);
    Map.reset();
    ClearDialogAnswers();
  }
  std::string File(const std::string& Name) const { return Folder + "/" + Name; }

  void LoadPlan() {
    std::ofstream(File("plan.dxf"), std::ios::binary) << SitePlanWithSquares();
    QueueDialogAnswer(mrOk, File("plan.dxf"));
    QueueDialogAnswer(mrOk);  // "Set rectangle": the drawing's own box
    Map->ExecuteCommand(miLoadBackground);
    ASSERT_NE(Map->FBackgroundImage, nullptr);
    ASSERT_TRUE(Map->FBackgroundImage->Active());
    ASSERT_EQ(Map->FMapImage->Transparency, 50);
  }

  // The places looked at, in the chart's units as it was last laid out:
  // the squares off the band, the one on it, a blank beside them, then the
  // plan's points on the corners off the band (the far ones of its x and y).
  std::vector<std::pair<Double, Double>> Places() const {
    std::vector<std::pair<Double, Double>> P;
    for (const auto& [X, Y] : {std::pair<Double, Double>{1.5, 7.5}, {7.5, 1.5}, {5, 5}, {3, 3.3}, {10, 0}, {0, 10}})
      P.push_back({Double(Map->BottomAxis()->CalcPosValue(X)), Double(Map->LeftAxis()->CalcPosValue(Y))});
    return P;
  }
  TSeenOnRoute Look(TBitmap* Picture, const TChartPlacement& P) const { return Look(Picture, P, Places()); }
  TSeenOnRoute Look(TBitmap* Picture, const TChartPlacement& P,
                    const std::vector<std::pair<Double, Double>>& At) const {
    Cardinal Seen[4];
    for (size_t I = 0; I < 4; ++I) {
      const Integer X = static_cast<Integer>(P.OffsetX + P.ScaleX * At[I].first);
      const Integer Y = static_cast<Integer>(P.OffsetY + P.ScaleY * At[I].second);
      Seen[I] = Picture->Image()->GetColor(X, Y) & 0xFFFFFF;
    }
    std::vector<Integer> Points;
    for (size_t I = 4; I < At.size(); ++I) {
      const Integer X = static_cast<Integer>(P.OffsetX + P.ScaleX * At[I].first);
      const Integer Y = static_cast<Integer>(P.OffsetY + P.ScaleY * At[I].second);
      Integer Darkest = 3 * 255;
      for (Integer DY = -2; DY <= 2; ++DY)
        for (Integer DX = -2; DX <= 2; ++DX) {
          if (X + DX < 0 || Y + DY < 0 || X + DX >= Picture->Width() || Y + DY >= Picture->Height()) continue;
          const Cardinal C = Picture->Image()->GetColor(X + DX, Y + DY);
          Darkest = std::min(Darkest, ByteOf(C, 0) + ByteOf(C, 8) + ByteOf(C, 16));
        }
      Points.push_back(Darkest);
    }
    return {Seen[0], Seen[1], Seen[2], Seen[3], Points};
  }

  // The places on every route, each sampled as soon as its picture is made
  // (the chart's positions are those of its last layout).
  std::vector<std::pair<std::string, TSeenOnRoute>> AllRoutes();

  std::unique_ptr<TPseudoSection2d> Map;
  std::string Folder;
  Integer OldResolution = 0;
  std::string OldOutput;
  Integer Round = 0;
};

std::unique_ptr<TBitmap> LoadedPicture(const std::string& FileName) {
  TPicture Picture;
  Picture.LoadFromFile(FileName);
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(Picture.Width(), Picture.Height());
  B->Canvas()->Draw(0, 0, Picture.Graphic());
  return B;
}

std::vector<std::pair<std::string, TSeenOnRoute>> MapPrintedBackground::AllRoutes() {
  std::vector<std::pair<std::string, TSeenOnRoute>> Seen;
  ++Round;
  const std::string N = std::to_string(Round);
  {
    std::unique_ptr<TBitmap> Shown(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
    Seen.push_back({"screen", Look(Shown.get(), {})});
  }
  {
    TDialogAnswer A;
    A.Result = mrOk;
    A.Text = File("saved" + N + ".png");
    A.Action = [](TObject* D) { static_cast<TSaveDialog*>(D)->SetFilterIndex(2); };
    QueueDialogAnswer(A);
    Map->ExecuteCommand(miSavePicture);
    Seen.push_back({"Save picture", Look(LoadedPicture(File("saved" + N + ".png")).get(), {})});
  }
  {
    const std::string Pdf = File("printed" + N + ".pdf");
    std::filesystem::remove(Pdf);
    Printer()->SetOutputFileName(Pdf);
    TDialogAnswer A;
    A.Result = mrOk;
    A.Action = [&](TObject* Form) {
      auto* W = dynamic_cast<TChartPreview*>(Form);
      ASSERT_NE(W, nullptr);
      TPlotPreviewPanel* P = W->PlotPreviewPanel1;
      std::unique_ptr<TBitmap> Shown(P->RenderBitmap(clWhite, {0, 0, P->Width(), P->Height()}, pf24bit));
      const TChartPlacement InPreview{Double(Map->PreviewRect.Left), Double(Map->PreviewRect.Top)};
      Seen.push_back({"print preview", Look(Shown.get(), InPreview)});

      // The preview's "Save": the page at its own size, the panel laid out
      // as the preview shows it.
      const TRect Layout = P->PanelLayout(Map.get());
      W->SavePaperPicture(File("paper" + N + ".png"), true);
      // The page prints the panel laid out as the Save did.
      const auto OnPaper = Places();
      auto Paper = LoadedPicture(File("paper" + N + ".png"));
      const TRect M = Map->PrintMargins();
      const Integer PW = Paper->Width(), PH = Paper->Height();
      const TRect R{MulDiv(M.Left, PW, 100), MulDiv(M.Top, PH, 100), PW - MulDiv(M.Right, PW, 100),
                    PH - MulDiv(M.Bottom, PH, 100)};
      Seen.push_back({"preview Save", Look(Paper.get(), {0, 0, Double(R.Right - R.Left) / Layout.Right,
                                                          Double(R.Bottom - R.Top) / Layout.Bottom})});

      // Printed into a PDF file, its page rasterised at the printer's resolution.
      P->PrintPanels();
      const TRect Page = Map->PrintMarginsToRect();
      const std::string Png = File("printed");
      const std::string Command = "pdftoppm -r 100 -singlefile -png '" + Pdf + "' '" + Png + "'";
      ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
      auto Printed = LoadedPicture(Png + ".png");
      const Double FromPageX = Double(Printed->Width()) / Printer()->PageWidth();
      const Double FromPageY = Double(Printed->Height()) / Printer()->PageHeight();
      Seen.push_back({"PDF", Look(Printed.get(), {0, 0, FromPageX * (Page.Right - Page.Left) / Layout.Right,
                                                  FromPageY * (Page.Bottom - Page.Top) / Layout.Bottom},
                                  OnPaper)});
    };
    QueueDialogAnswer(A);
    Map->ExecuteCommand(miPrintPreview);
  }
  {
    // The chart's metafile export, saved, read back and played.
    TEMFExportFormat Format;
    Format.SetPanel(Map.get());
    Format.SetWidth(600);
    Format.SetHeight(400);
    std::unique_ptr<TMetafile> Meta(Format.MakeMetafile());
    Meta->SaveToFile(File("chart" + N + ".emf"));
    TMetafile Back;
    Back.LoadFromFile(File("chart" + N + ".emf"));
    TBitmap Played;
    Played.SetPixelFormat(pf24bit);
    Played.SetSize(600, 400);
    PatBlt(Played.Canvas()->Handle(), 0, 0, 600, 400, WHITENESS);
    PlayEnhMetaFile(Played.Canvas()->Handle(), Back.Handle(), {0, 0, 600, 400});
    Seen.push_back({"metafile export", Look(&Played, {})});
  }
  return Seen;
}

}  // namespace

// Over the plan, every route shows the squares off the band half through
// the map's blank (darker than the paper), and the one on it through the
// map's colour; without the plan every route shows the map opaque and its
// blank white, as before.
TEST_F(MapPrintedBackground, EveryRouteShowsThePlanThroughTheMapAsTheScreenDoes) {
  ASSERT_EQ(std::system("command -v pdftoppm > /dev/null"), 0) << "pdftoppm (poppler-utils) rasterises the printed page";
  LoadPlan();
  const auto Over = AllRoutes();
  Map->ExecuteCommand(miRemoveBackground);
  ASSERT_EQ(Map->FMapImage->Transparency, 0);
  const auto Alone = AllRoutes();
  ASSERT_EQ(Over.size(), Alone.size());
  for (size_t I = 0; I < Over.size(); ++I) {
    const std::string& Route = Over[I].first;
    const TSeenOnRoute& O = Over[I].second;
    const TSeenOnRoute& A = Alone[I].second;
    for (const Integer Shift : {0, 8, 16}) {
      // Without the plan: the map's blank is white, its colours the screen's.
      EXPECT_GE(ByteOf(A.OffBandA, Shift), 245) << Route << " alone";
      EXPECT_GE(ByteOf(A.OffBandB, Shift), 245) << Route << " alone";
      EXPECT_NEAR(ByteOf(A.OnBand, Shift), ByteOf(Alone[0].second.OnBand, Shift), 6) << Route << " alone";
      EXPECT_NEAR(ByteOf(A.Blank, Shift), ByteOf(Alone[0].second.Blank, Shift), 6) << Route << " alone";
      // Over it: a dark square under white at 50 % is half dark.
      EXPECT_LE(ByteOf(O.OffBandA, Shift), 190) << Route;
      EXPECT_LE(ByteOf(O.OffBandB, Shift), 190) << Route;
      EXPECT_GE(ByteOf(O.OffBandA, Shift), 100) << Route;
      // The square on the band through the map's colour: half the map's
      // colour, half the square's (which the blank shows at half with white).
      const Integer Square = 2 * ByteOf(O.OffBandA, Shift) - 255;
      EXPECT_NEAR(ByteOf(O.OnBand, Shift), (ByteOf(A.OnBand, Shift) + Square) / 2, 14) << Route;
      // Beside the squares the plan is blank: the map half over white.
      EXPECT_NEAR(ByteOf(O.Blank, Shift), (ByteOf(A.Blank, Shift) + 255) / 2, 14) << Route;
    }
    // The plan's plain points on its corners off the band (on the plan's
    // far edges, the last pixels of its picture) darken their pixel through
    // the map's blank.
    ASSERT_EQ(O.Points.size(), 2u) << Route;
    for (size_t K = 0; K < O.Points.size(); ++K)
      EXPECT_LT(O.Points[K], A.Points[K] - 60) << Route << ", point " << K << ": " << O.Points[K] << " over the plan, "
                                                << A.Points[K] << " alone";
  }
}

// A GIS program's wells as plain points ($PDMODE 0), the map's background,
// printed at 300 dpi: each inks the square a pixel of the map on the screen
// has on the page (some three of the printer's dots a side), as dark as on
// the screen, so that it keeps its share of the map on paper as the
// stations do. It inked one dot of the printer: a ninth of the point the
// screen shows, which a printer may drop.
TEST_F(MapPrintedBackground, PlainPointsPrintAsTheSquareOfTheirPixelOnTheScreen) {
  ASSERT_EQ(std::system("command -v pdftoppm > /dev/null"), 0) << "pdftoppm (poppler-utils) rasterises the printed page";
  // Stations around the wells, their rows between the wells' rows; no
  // isolines, so that what is beside a well is the map's colour.
  Map->RestartVertices();
  for (Integer I = 0; I < 5; ++I)
    for (Integer J = 0; J < 5; ++J) Map->AddPoint("", 0, 499980 + 150 * I, 5000490 + 24 * J, I + J + 1);
  Map->FShowIsolines = false;
  Map->FChartKind = 1;
  Map->ApplyChartKind();
  Map->BuildTriangles(true);
  Map->ComputeLevels();
  Map->RedrawMap(Map.get());
  Printer()->SetResolution(300);
  QueueDialogAnswer(mrOk, std::string(SURVEY_TEST_DATA "/cad/wells_plain_points.dxf"));
  QueueDialogAnswer(mrOk);  // the preset rectangle: the wells' box
  Map->ExecuteCommand(miLoadBackground);
  ASSERT_TRUE(Map->FBackgroundImage && Map->FBackgroundImage->Active());
  const auto Well = [](Integer K) { return std::pair<Double, Double>{500000.0 + 40 * K, 5000500.0 + 25 * (K % 4)}; };
  const auto Sum = [](Cardinal C) { return ByteOf(C, 0) + ByteOf(C, 8) + ByteOf(C, 16); };
  // A well's spot on a picture: its darkest ink, and how many pixels are
  // darker than the map beside it by half the difference, within Reach of
  // where it is (the map's colour taken Reach + 2 to either side).
  struct TSpot {
    Integer Darkest = 0, Beside = 0, Pixels = 0;
  };
  const auto SpotOf = [&](TBitmap* Picture, Double X, Double Y, Integer Reach) {
    TSpot S;
    const Integer PX = static_cast<Integer>(X), PY = static_cast<Integer>(Y);
    const auto At = [&](Integer X, Integer Y) { return Sum(Picture->Image()->GetColor(X, Y)); };
    S.Beside = std::min(At(PX - Reach - 2, PY), At(PX + Reach + 2, PY));
    S.Darkest = 3 * 255;
    for (Integer DY = -Reach; DY <= Reach; ++DY)
      for (Integer DX = -Reach; DX <= Reach; ++DX) S.Darkest = std::min(S.Darkest, At(PX + DX, PY + DY));
    for (Integer DY = -Reach; DY <= Reach; ++DY)
      for (Integer DX = -Reach; DX <= Reach; ++DX) S.Pixels += At(PX + DX, PY + DY) < (S.Beside + S.Darkest) / 2 ? 1 : 0;
    return S;
  };
  // At the map's own size, and zoomed about a well some 50 times (the
  // drawing then painted at the map's scale, not played from its
  // recording): a point keeps the share of a screen pixel on paper.
  for (const Double Zoom : {1.0, 50.0}) {
    SCOPED_TRACE("zoom " + std::to_string(Zoom));
    if (Zoom > 1) {
      const auto [X, Y] = Well(6);
      const Double HalfX = (Map->BottomAxis()->Maximum() - Map->BottomAxis()->Minimum()) / 2 / Zoom;
      const Double HalfY = (Map->LeftAxis()->Maximum() - Map->LeftAxis()->Minimum()) / 2 / Zoom;
      Map->ZoomToValues(X - HalfX, X + HalfX, X - HalfX, X + HalfX, Y - HalfY, Y + HalfY, Y - HalfY, Y + HalfY);
    }
    std::unique_ptr<TBitmap> Shown(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
    std::vector<std::pair<Double, Double>> Places;
    std::vector<TSpot> OnScreen;
    // The wells in view, well inside the plot.
    std::vector<Integer> InView;
    for (Integer K = 0; K < 15; ++K) {
      const auto [X, Y] = Well(K);
      const Integer PX = Map->BottomAxis()->CalcPosValue(X), PY = Map->LeftAxis()->CalcPosValue(Y);
      const TRect& Plot = Map->PlotRect;
      if (PX > Plot.Left + 8 && PX < Plot.Right - 8 && PY > Plot.Top + 8 && PY < Plot.Bottom - 8) InView.push_back(K);
    }
    ASSERT_FALSE(InView.empty());
    for (Integer K = 0; K < 15; ++K) {
      const auto [X, Y] = Well(K);
      Places.push_back({Double(Map->BottomAxis()->CalcPosValue(X)), Double(Map->LeftAxis()->CalcPosValue(Y))});
      const bool Seen = std::find(InView.begin(), InView.end(), K) != InView.end();
      OnScreen.push_back(Seen ? SpotOf(Shown.get(), Places.back().first + 0.5, Places.back().second + 0.5, 1) : TSpot{});
    }
    const std::string Pdf = File("wells.pdf");
    Printer()->SetOutputFileName(Pdf);
    std::unique_ptr<TBitmap> Printed;
    Double Unit = 0;
    TRect Paper;  // where the chart is laid out on the page
    std::vector<std::pair<Double, Double>> OnPaper;
    TDialogAnswer A;
    A.Result = mrOk;
    A.Action = [&](TObject* Form) {
      auto* W = dynamic_cast<TChartPreview*>(Form);
      ASSERT_NE(W, nullptr);
      TPlotPreviewPanel* P = W->PlotPreviewPanel1;
      const TRect Layout = P->PanelLayout(Map.get());
      P->PrintPanels();
      OnPaper.clear();
      for (Integer K = 0; K < 15; ++K) {
        const auto [X, Y] = Well(K);
        OnPaper.push_back({Double(Map->BottomAxis()->CalcPosValue(X)), Double(Map->LeftAxis()->CalcPosValue(Y))});
      }
      const TRect Page = Map->PrintMarginsToRect();
      Paper = Page;
      const std::string Command = "pdftoppm -r 300 -singlefile -png '" + Pdf + "' '" + File("wells") + "'";
      ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
      Printed = LoadedPicture(File("wells.png"));
      // The page rasterised at its own resolution, to a pixel.
      ASSERT_NEAR(Printed->Width(), Printer()->PageWidth(), 1);
      ASSERT_NEAR(Printed->Height(), Printer()->PageHeight(), 1);
      Unit = Double(Page.Right - Page.Left) / Layout.Right;
      EXPECT_NEAR(Double(Page.Bottom - Page.Top) / Layout.Bottom, Unit, 0.05);
    };
    QueueDialogAnswer(A);
    Map->ExecuteCommand(miPrintPreview);
    ASSERT_NE(Printed, nullptr);
    ASSERT_GT(Unit, 2.5);
    const Integer Side = static_cast<Integer>(Unit);
    for (const Integer K : InView) {
      // The middle of its pixel of the layout, on the page.
      const TSpot S = SpotOf(Printed.get(), Paper.Left + (OnPaper[K].first + 0.5) * Unit,
                             Paper.Top + (OnPaper[K].second + 0.5) * Unit, 2 * Side + 2);
      const TSpot& Screen = OnScreen[K];
      ASSERT_EQ(Screen.Pixels, 1) << K;
      ASSERT_GT(Screen.Beside - Screen.Darkest, 60) << K;
      EXPECT_NEAR(S.Darkest, Screen.Darkest, 24) << K;
      EXPECT_NEAR(S.Beside, Screen.Beside, 24) << K;
      EXPECT_GE(S.Pixels, Side * Side) << K << ": " << Unit << " dots of the page to a pixel of the screen";
      EXPECT_LE(S.Pixels, (Side + 1) * (Side + 1)) << K;
    }
  }
}

// Wells of 0.4 m drawn as circles, the map's background, zoomed in some
// 50 times (the screen paints the drawing at the window's scale) and
// printed at 300 dpi: each is as round on paper as on the screen, its
// outline within about a dot of the true one in the page's dots (an
// ellipse: the map's axes are not equal). The page, its layout smaller
// than the window, still played the recording there: its chords and
// pixels put the outline up to four dots off.
TEST_F(MapPrintedBackground, SmallCirclesPrintRoundWhereTheWindowPaintsTheDrawing) {
  ASSERT_EQ(std::system("command -v pdftoppm > /dev/null"), 0) << "pdftoppm (poppler-utils) rasterises the printed page";
  // Wells at (10, 10), (13.5, 11.2) and (16, 14.7) of a 30 x 20 site.
  const std::vector<std::pair<Double, Double>> Wells{{10, 10}, {13.5, 11.2}, {16, 14.7}};
  {
    std::string T;
    auto G = [&T](int Code, const std::string& Value) { T += std::to_string(Code) + "\n" + Value + "\n"; };
    G(0, "SECTION"), G(2, "ENTITIES");
    for (const auto& [X, Y] : {std::pair<const char*, const char*>{"0", "0"}, {"30", "20"}})
      G(0, "POINT"), G(8, "0"), G(10, X), G(20, Y);
    for (const auto& [X, Y] : {std::pair<const char*, const char*>{"10", "10"}, {"13.5", "11.2"}, {"16", "14.7"}})
      G(0, "CIRCLE"), G(8, "0"), G(10, X), G(20, Y), G(40, "0.2");
    G(0, "ENDSEC"), G(0, "EOF");
    std::ofstream(File("wells.dxf"), std::ios::binary) << T;
  }
  Map->RestartVertices();
  for (Integer I = 0; I <= 6; ++I)
    for (Integer J = 0; J <= 4; ++J) Map->AddPoint("", 0, 5 * I, 5 * J, I + J + 1);
  Map->FShowIsolines = false;
  Map->FChartKind = 1;
  Map->ApplyChartKind();
  Map->BuildTriangles(true);
  Map->ComputeLevels();
  Map->RedrawMap(Map.get());
  Printer()->SetResolution(300);
  QueueDialogAnswer(mrOk, File("wells.dxf"));
  QueueDialogAnswer(mrOk);  // the preset rectangle: the drawing's box
  Map->ExecuteCommand(miLoadBackground);
  ASSERT_TRUE(Map->FBackgroundImage && Map->FBackgroundImage->Active());
  delete Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit);  // the axes laid out
  const auto [CX, CY] = Wells[1];
  const Double HalfX = (Map->BottomAxis()->Maximum() - Map->BottomAxis()->Minimum()) / 2 / 50;
  const Double HalfY = (Map->LeftAxis()->Maximum() - Map->LeftAxis()->Minimum()) / 2 / 50;
  Map->ZoomToValues(CX - HalfX, CX + HalfX, CX - HalfX, CX + HalfX, CY - HalfY, CY + HalfY, CY - HalfY, CY + HalfY);
  std::unique_ptr<TBitmap> Shown(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
  const std::string Pdf = File("wells.pdf");
  Printer()->SetOutputFileName(Pdf);
  std::unique_ptr<TBitmap> Printed;
  Double Unit = 0, PerX = 0, PerY = 0, MidX = 0, MidY = 0;
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* Form) {
    auto* W = dynamic_cast<TChartPreview*>(Form);
    ASSERT_NE(W, nullptr);
    TPlotPreviewPanel* P = W->PlotPreviewPanel1;
    const TRect Layout = P->PanelLayout(Map.get());
    P->PrintPanels();
    const TRect Page = Map->PrintMarginsToRect();
    Unit = Double(Page.Right - Page.Left) / Layout.Right;
    // The well's middle and a drawing unit in the page's dots, from the
    // axes as the page laid them out (a span of the window, to a fraction).
    TChartAxis* X = Map->BottomAxis();
    TChartAxis* Y = Map->LeftAxis();
    PerX = Unit * (X->CalcPosValue(CX + 0.9 * HalfX) - X->CalcPosValue(CX - 0.9 * HalfX)) / (1.8 * HalfX);
    PerY = Unit * (Y->CalcPosValue(CY - 0.9 * HalfY) - Y->CalcPosValue(CY + 0.9 * HalfY)) / (1.8 * HalfY);
    MidX = Page.Left + Unit * (X->CalcPosValue(CX - 0.9 * HalfX) + 0.5) + PerX * 0.9 * HalfX;
    MidY = Page.Top + Unit * (Y->CalcPosValue(CY + 0.9 * HalfY) + 0.5) + PerY * 0.9 * HalfY;
    const std::string Command = "pdftoppm -r 300 -singlefile -png '" + Pdf + "' '" + File("wells") + "'";
    ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
    Printed = LoadedPicture(File("wells.png"));
  };
  QueueDialogAnswer(A);
  Map->ExecuteCommand(miPrintPreview);
  ASSERT_NE(Printed, nullptr);
  ASSERT_GT(Unit, 2.5);
  // The map's axes are not equal: the well is an ellipse of these axes.
  const Double AX = 0.2 * PerX, AY = 0.2 * PerY, Radius = std::max(AX, AY);
  ASSERT_GT(std::min(AX, AY), 60) << "the well some 40 pixels across on the screen";
  // How far a dot lies outside the true outline along its ray from (OX, OY).
  const auto Off = [&](Double X, Double Y, Double OX, Double OY) {
    const Double R = std::hypot(X - OX, Y - OY), Rho = std::hypot((X - OX) / AX, (Y - OY) / AY);
    return Rho > 0 ? R * (1 - 1 / Rho) : -Radius;
  };
  // The outline's ink: darker than the map beside it by half the difference.
  const auto Sum = [](Cardinal C) { return ByteOf(C, 0) + ByteOf(C, 8) + ByteOf(C, 16); };
  const auto At = [&](Integer X, Integer Y) { return Sum(Printed->Image()->GetColor(X, Y)); };
  const Integer Reach = static_cast<Integer>(Radius + 12);
  const Integer PX = static_cast<Integer>(MidX), PY = static_cast<Integer>(MidY);
  const Integer Beside = At(PX, PY);
  Integer Darkest = Beside;
  for (Integer DY = -Reach; DY <= Reach; ++DY)
    for (Integer DX = -Reach; DX <= Reach; ++DX) Darkest = std::min(Darkest, At(PX + DX, PY + DY));
  ASSERT_GT(Beside - Darkest, 60) << "the outline inked";
  // The ink near the well's place, its middle the middle of the ink's box
  // (within a pixel of the layout of where the axes put it).
  std::vector<std::pair<Double, Double>> Ink;
  Integer Stray = 0;
  Double Left = 1e9, Right = -1e9, Top = 1e9, Bottom = -1e9;
  for (Integer DY = -Reach; DY <= Reach; ++DY)
    for (Integer DX = -Reach; DX <= Reach; ++DX) {
      if (At(PX + DX, PY + DY) >= (Beside + Darkest) / 2) continue;
      const Double X = PX + DX + 0.5, Y = PY + DY + 0.5;
      if (std::fabs(Off(X, Y, MidX, MidY)) > 10) {
        ++Stray;
        continue;
      }
      Ink.push_back({X, Y});
      Left = std::min(Left, X), Right = std::max(Right, X), Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
    }
  const Double OX = (Left + Right) / 2, OY = (Top + Bottom) / 2;
  EXPECT_NEAR(OX, MidX, Unit + 1);
  EXPECT_NEAR(OY, MidY, Unit + 1);
  // Each dot's way off the true outline from that middle, by its direction
  // (a degree each).
  std::vector<Double> Near(360, 0), Far(360, 0);
  std::vector<bool> Inked(360, false);
  for (const auto& [X, Y] : Ink) {
    const Double R = Off(X, Y, OX, OY);
    const Integer K = static_cast<Integer>(std::fmod(std::atan2(Y - OY, X - OX) * 180 / std::numbers::pi + 360, 360.0)) % 360;
    Near[K] = Inked[K] ? std::min(Near[K], R) : R;
    Far[K] = Inked[K] ? std::max(Far[K], R) : R;
    Inked[K] = true;
  }
  EXPECT_EQ(Stray, 0) << "ink off the well's outline";
  // The outline's middle in each direction: its pen is a pixel of the
  // screen wide (some three dots), and its middle stays within about a dot
  // of the true outline all round.
  Double Worst = 0;
  Integer Seen = 0;
  for (Integer K = 0; K < 360; ++K) {
    if (!Inked[K]) continue;
    ++Seen;
    Worst = std::max(Worst, std::fabs((Near[K] + Far[K]) / 2));
  }
  EXPECT_EQ(Seen, 360) << "the outline closed all round";
  EXPECT_LE(Worst, 1.5) << "dots off the true outline of " << AX << " x " << AY << " dots";
}

// A print over a drawing says how far the drawing is on the page, as the
// load and the window's paint do. Escape pressed meanwhile stops it: the
// PDF file of that name keeps its old bytes, nothing is left beside it, and
// the status bar says so; a print left alone writes the file and ends
// with its name in the status bar, as a save does. What follows the
// drawing's last share (the map over it, the file's writing) is named
// there until then, never a blank bar nor that share.
TEST_F(MapPrintedBackground, EscapeStopsAPrintAndLeavesTheFileAsItWas) {
  LoadPlan();
  TRestore<Double> EveryLook{PageProgressSeconds, 0};
  const std::string Pdf = File("stopped.pdf");
  const auto Names = [this] {
    std::vector<std::string> N;
    for (const auto& E : std::filesystem::directory_iterator(Folder)) N.push_back(E.path().filename().string());
    std::sort(N.begin(), N.end());
    return N;
  };
  for (const bool Escape : {true, false}) {
    std::ofstream(Pdf, std::ios::binary) << "the old file";
    const std::vector<std::string> Before = Names();
    Printer()->SetOutputFileName(Pdf);
    std::vector<std::string> Said;
    bool Pressed = false;
    Map->FOnStatusText = [&](TObject*) {
      Said.push_back(Map->FStatusText);
      if (Escape && !Pressed && Map->FStatusText.rfind("Printing plan.dxf: ", 0) == 0) {
        Pressed = true;
        PostWindowSystemEscape();
      }
    };
    bool Stopped = false;
    TDialogAnswer A;
    A.Result = mrOk;
    A.Action = [&](TObject* Form) {
      auto* W = dynamic_cast<TChartPreview*>(Form);
      ASSERT_NE(W, nullptr);
      Said.clear();
      try {
        W->PlotPreviewPanel1->PrintPanels();
      } catch (const EAbort&) {
        Stopped = true;
      }
    };
    QueueDialogAnswer(A);
    Map->ExecuteCommand(miPrintPreview);
    Map->FOnStatusText = TStatusTextEvent();
    std::ostringstream Read;
    Read << std::ifstream(Pdf, std::ios::binary).rdbuf();
    const std::string Bytes = Read.str();
    EXPECT_EQ(Stopped, Escape);
    EXPECT_EQ(Names(), Before) << (Escape ? "stopped" : "printed");
    ASSERT_FALSE(Said.empty());
    EXPECT_EQ(Said.front(), "Printing plan.dxf: 0 % (Esc stops)");
    if (Escape) {
      EXPECT_EQ(Bytes, "the old file");
      EXPECT_EQ(Said.back(), "Printing stopped: nothing was printed, and no file was written or changed");
    } else {
      EXPECT_EQ(Bytes.rfind("%PDF", 0), 0u);
      EXPECT_EQ(Said.back(), "Printed to stopped.pdf");
      ASSERT_GE(Said.size(), 2u);
      EXPECT_EQ(Said[Said.size() - 2], "Writing stopped.pdf ...");
      const auto LastShare = std::find_if(Said.rbegin(), Said.rend(), [](const std::string& T) {
        return T.rfind("Printing plan.dxf: ", 0) == 0;
      });
      ASSERT_NE(LastShare, Said.rend());
      for (auto T = Said.rbegin(); T != LastShare; ++T) {
        EXPECT_NE(*T, "") << "a blank status bar after the drawing's last share";
        EXPECT_EQ(T->find(" %"), std::string::npos) << *T;
      }
    }
  }
}
