// The map on paper beside the map on the screen: the print preview's
// picture, its "Save" and a print to a PDF file (rasterised), each reached
// through the map's own "Print preview" command and the preview's buttons.
#include "views/map/PseudoSection2d.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/export/PlotExport.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "chart/editors/preview/PlotPreviewPanel.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/services/Printers.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/views/MapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One picture of the map and where its chart lies on it: chart pixel (x, y)
// of the painting that made it lands at (OffsetX + x * Scale, OffsetY + y * Scale).
struct TShot {
  std::string Route;
  std::unique_ptr<TBitmap> Picture;
  Double OffsetX = 0, OffsetY = 0, Scale = 1;
  TRect Plot{0, 0, 0, 0};  // the chart's plot rectangle as that painting laid it out
  TRect Legend{0, 0, 0, 0};
  Integer ToX(Double X) const { return static_cast<Integer>(OffsetX + X * Scale); }
  Integer ToY(Double Y) const { return static_cast<Integer>(OffsetY + Y * Scale); }
};

TColor At(const TShot& S, Integer X, Integer Y) {
  if (X < 0 || Y < 0 || X >= S.Picture->Width() || Y >= S.Picture->Height()) return clWhite;
  return static_cast<TColor>(S.Picture->Image()->GetColor(X, Y) & 0xFFFFFF);
}

Integer Channel(TColor C, Integer Shift) { return (static_cast<Integer>(C) >> Shift) & 0xFF; }

Integer Distance(TColor A, TColor B) {
  Integer D = 0;
  for (Integer Shift : {0, 8, 16}) D = std::max(D, std::abs(Channel(A, Shift) - Channel(B, Shift)));
  return D;
}

std::unique_ptr<TBitmap> LoadPicture(const std::string& FileName) {
  TPicture P;
  P.LoadFromFile(FileName);
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(P.Width(), P.Height());
  B->Canvas()->Draw(0, 0, P.Graphic());
  return B;
}

class MapOnPaper : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartChartLibrary();
    StartChartEditorsOnce();
    Dir = std::filesystem::temp_directory_path() / ("map_paper_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    M = std::make_unique<TPseudoSection2d>(nullptr);
    M->SetBounds(0, 0, 1800, 1000);
    TPrinter* P = Printer();
    OldResolution = P->Resolution();
    OldOutput = P->OutputFileName();
    P->SetResolution(300);
  }
  void TearDown() override {
    Printer()->SetResolution(OldResolution);
    Printer()->SetOutputFileName(OldOutput);
    M.reset();
    std::filesystem::remove_all(Dir);
    ControlsTest::TearDown();
  }
  std::string File(const std::string& Name) const { return (Dir / Name).string(); }

  // The screen's render, then the print preview opened by the map's own
  // command: its picture, its "Save" as PNG and its "Print" to a PDF file
  // rasterised at the printer's resolution.
  // The layout of each painting of the chart, in the order they came.
  struct TLayout {
    TRect Plot, Panel, Legend;
  };
  std::vector<TLayout> Painted;
  // Records the chart's paintings; answers the handler it chains to, which
  // the caller puts back.
  TNotifyEvent WatchPaintings() {
    const TNotifyEvent Chained = M->OnAfterDraw;
    M->OnAfterDraw = TNotifyEvent([this, Chained](TObject* Sender) {
      if (Chained) Chained(Sender);
      TRect L;
      M->Legend()->CopyBoundsRect(L);
      Painted.push_back({M->PlotRect, M->PanelRect, L});
    });
    return Chained;
  }
  // The shot takes the layout of the first painting since the last shot.
  void FirstPainting(TShot& Shot) {
    if (Painted.empty()) return;
    Shot.Plot = Painted.front().Plot;
    Shot.Legend = Painted.front().Legend;
    Painted.clear();
  }
  TShot ScreenShot() {
    Painted.clear();
    TShot Screen{"screen", std::unique_ptr<TBitmap>(M->RenderBitmap(clWhite, {0, 0, M->Width(), M->Height()}, pf24bit))};
    FirstPainting(Screen);
    return Screen;
  }

  std::vector<TShot> Shoot() {
    const std::string Name = "page" + std::to_string(++FShots);
    const TNotifyEvent Chained = WatchPaintings();
    TScopeGuard Unchain([&] { M->OnAfterDraw = Chained; });
    std::vector<TShot> Shots;
    Shots.push_back(ScreenShot());
    TDialogAnswer A;
    A.Result = mrOk;
    A.Action = [&](TObject* Form) {
      auto* W = dynamic_cast<TChartPreview*>(Form);
      if (!W) return;
      TPlotPreviewPanel* P = W->PlotPreviewPanel1;
      Painted.clear();
      TShot Preview{"preview", std::unique_ptr<TBitmap>(P->RenderBitmap(clWhite, {0, 0, P->Width(), P->Height()}, pf24bit))};
      Preview.OffsetX = M->PreviewRect.Left;
      Preview.OffsetY = M->PreviewRect.Top;
      FirstPainting(Preview);
      const Integer LayoutW = M->PreviewRect.Right - M->PreviewRect.Left;
      Shots.push_back(std::move(Preview));

      TDialogAnswer Save;
      Save.Result = IDOK;
      Save.Text = File(Name + ".png");
      Save.Action = [](TObject* D) { static_cast<TSaveDialog*>(D)->SetFilterIndex(2); };
      QueueDialogAnswer(Save);
      W->Button1Click(nullptr);
      TShot Saved{"preview's Save", LoadPicture(File(Name + ".png"))};
      {
        // The saved page places the panel in its margins, the layout's
        // pixels scaled to them.
        const TRect G = M->PrintMargins();
        const Integer SW = Saved.Picture->Width(), SH = Saved.Picture->Height();
        Saved.Scale = static_cast<Double>(SW - MulDiv(G.Right, SW, 100) - MulDiv(G.Left, SW, 100)) / LayoutW;
        const TRect Panel = Painted.empty() ? TRect{0, 0, 0, 0} : Painted.front().Panel;
        Saved.OffsetX = MulDiv(G.Left, SW, 100) - Panel.Left * Saved.Scale;
        Saved.OffsetY = MulDiv(G.Top, SH, 100) - Panel.Top * Saved.Scale;
      }
      FirstPainting(Saved);
      Shots.push_back(std::move(Saved));

      Printer()->SetOutputFileName(File(Name + ".pdf"));
      W->BPrintClick(nullptr);
      const TRect Page = M->PrintMarginsToRect();
      const std::string Command = "pdftoppm -r " + std::to_string(Printer()->Resolution()) + " -png '" +
                                  File(Name + ".pdf") + "' '" + File(Name) + "'";
      ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
      TShot Pdf{"PDF", LoadPicture(File(Name + "-1.png"))};
      // The page's logical units are the layout's pixels, the panel moved in
      // by the margins.
      if (!Painted.empty())
        Pdf.Scale = static_cast<Double>(Page.Right - Page.Left) / (Painted.front().Panel.Right - Painted.front().Panel.Left);
      FirstPainting(Pdf);
      Shots.push_back(std::move(Pdf));
    };
    QueueDialogAnswer(A);
    M->ExecuteCommand(5);
    return Shots;
  }

  // The window's picture, then the chart saved from the export dialog at
  // each of Factors times the window's size (its Width and Height typed):
  // as a bitmap, and as an enhanced metafile played back.
  std::vector<TShot> ShootExports(std::initializer_list<Double> Factors) {
    const TNotifyEvent Chained = WatchPaintings();
    TScopeGuard Unchain([&] { M->OnAfterDraw = Chained; });
    std::vector<TShot> Shots;
    Shots.push_back(ScreenShot());
    std::unique_ptr<TPlotExportForm> Dialog(CreateForm<TPlotExportForm>(nullptr));
    SetTagObject(Dialog.get(), M.get());
    Dialog->Show();
    for (const Double F : Factors) {
      const Integer W = static_cast<Integer>(M->Width() * F), H = static_cast<Integer>(M->Height() * F);
      Dialog->EWidth->SetText(std::to_string(W));
      Dialog->EHeight->SetText(std::to_string(H));
      for (const std::string Ext : {"bmp", "emf"}) {
        const std::string Route = Ext + " at " + std::to_string(F).substr(0, 3) + "x";
        const std::string Name = File("export" + std::to_string(++FShots) + "." + Ext);
        QueueDialogAnswer({IDOK, Name, [Ext](TObject* D) { static_cast<TOpenDialog*>(D)->SetFilterIndex(Ext == "emf" ? 1 : 3); }});
        Painted.clear();
        Dialog->BSaveClick(nullptr);
        TShot Shot{Route, nullptr};
        if (Ext == "bmp") {
          Shot.Picture = LoadPicture(Name);
        } else {
          TMetafile Meta;
          Meta.LoadFromFile(Name);
          Shot.Picture = std::make_unique<TBitmap>();
          Shot.Picture->SetPixelFormat(pf24bit);
          Shot.Picture->SetSize(W, H);
          PatBlt(Shot.Picture->Canvas()->Handle(), 0, 0, W, H, WHITENESS);
          PlayEnhMetaFile(Shot.Picture->Canvas()->Handle(), Meta.Handle(), {0, 0, W, H});
        }
        EXPECT_EQ(Shot.Picture->Width(), W) << Route;
        FirstPainting(Shot);
        Shots.push_back(std::move(Shot));
      }
    }
    return Shots;
  }

  // The chart printed on a page of 1200 x 850 dots.
  std::unique_ptr<TBitmap> Printed() {
    auto Page = std::make_unique<TBitmap>();
    Page->SetPixelFormat(pf24bit);
    Page->SetSize(1200, 850);
    PatBlt(Page->Canvas()->Handle(), 0, 0, 1200, 850, WHITENESS);
    M->PrintToCanvas(Page->Canvas(), {0, 0, 1200, 850});
    return Page;
  }

  std::filesystem::path Dir;
  std::unique_ptr<TPseudoSection2d> M;
  Integer OldResolution = 300;
  Integer FShots = 0;
  std::string OldOutput;
};

// Lines east-west, 100 m apart, of 30 stations 10 m apart whose values
// repeat -3..3; the main window's order of calls for plan graphs (kind 2)
// or the points map (kind 3).
void ShowPlanLines(TPseudoSection2d* M, Integer Kind, Integer Lines) {
  setting* R = M->FPlanGraphs.get();
  std::vector<aroffloat3dM1> Points;
  arofstrM Names;
  for (Integer L = 0; L < Lines; ++L) {
    aroffloat3dM1 Line;
    for (Integer I = 0; I < 30; ++I) {
      TPlanGraphPoint P;
      P.X = 10.0 * I;
      P.Y = 100.0 * L;
      P.Value = (I % 7) - 3;
      P.SecondValue = NoDataValue;
      P.RecordIndex = I;
      Line.push_back(P);
    }
    Points.push_back(Line);
    Names.push_back("L" + std::to_string(L + 1));
  }
  R->SetLines(Points, Names);
  R->SetMinX(0);
  R->SetMaxX(290);
  R->SetMinY(0);
  R->SetMaxY(100.0 * (Lines - 1));
  M->FChartKind = Kind;
  M->ApplyChartKind();
  R->ComputeValueRange(0);
  R->BuildLineSeries(true, true);
  R->ResizeImage();
  R->PlaceLineLabels();
}

// A contour map of Side x Side stations with the value x + y: its band
// edges are straight diagonal lines.
void LoadGridMap(TPseudoSection2d* M, Integer Side) {
  M->RestartVertices();
  for (Integer I = 0; I < Side; ++I)
    for (Integer J = 0; J < Side; ++J) M->AddPoint("", 0, I, J, I + J + 1);
  M->FChartKind = 1;
  M->ApplyChartKind();
  M->BuildTriangles(true);
  M->ComputeLevels();
  M->RedrawMap(M);
}

// Every key colour of the plan graphs and the points map one colour.
void PaintKeysIn(TPseudoSection2d* M, TColor Colour) {
  setting* R = M->FPlanGraphs.get();
  std::string Text;
  R->SettingsToString(Text);
  std::vector<std::string> Tokens;
  for (size_t I = 0; I < Text.size();) {
    const size_t B = Text.find_first_not_of(' ', I);
    if (B == std::string::npos) break;
    const size_t E = std::min(Text.find(' ', B), Text.size());
    Tokens.push_back(Text.substr(B, E - B));
    I = E;
  }
  ASSERT_GE(Tokens.size(), 22u);
  std::string Keys;
  for (size_t I = 0; I < Tokens.size(); ++I) Keys += " " + (I < 6 ? std::to_string(Colour) : Tokens[I]);
  R->SettingsFromString(Keys);
  R->BuildLineSeries(true, false);
}

// The marks of one colour inside a shot's plot: how many pixels they take
// and the share of their own box that these cover.
struct TMarkShare {
  Integer Pixels = 0;
  Double Share = 0;
};

TMarkShare MarkShare(const TShot& S, TColor Key, Integer Tolerance) {
  const Integer X0 = std::max(0, S.ToX(S.Plot.Left)), Y0 = std::max(0, S.ToY(S.Plot.Top));
  const Integer X1 = std::min(S.Picture->Width(), S.ToX(S.Plot.Right)),
                Y1 = std::min(S.Picture->Height(), S.ToY(S.Plot.Bottom));
  TMarkShare Out;
  Integer L = X1, T = Y1, R = X0, B = Y0;
  for (Integer Y = Y0; Y < Y1; ++Y)
    for (Integer X = X0; X < X1; ++X)
      if (Distance(At(S, X, Y), Key) < Tolerance) {
        ++Out.Pixels;
        L = std::min(L, X);
        R = std::max(R, X + 1);
        T = std::min(T, Y);
        B = std::max(B, Y + 1);
      }
  if (Out.Pixels > 0) Out.Share = static_cast<Double>(Out.Pixels) / (static_cast<Double>(R - L) * (B - T));
  return Out;
}

// On every route the marks cover the share of their box they cover on the
// screen (within Least-Most of it, 0.67-1.5 unless said; on the routes of
// AtLeastOn at least Least of it), and some are there.
void ExpectScreenProportions(const std::vector<TShot>& Shots, TColor Key, Integer Tolerance, const std::string& What,
                             Double Least = 0.67, Double Most = 1.5, const std::vector<std::string>& AtLeastOn = {}) {
  ASSERT_FALSE(Shots.empty());
  const TMarkShare Screen = MarkShare(Shots.front(), Key, Tolerance);
  ASSERT_GT(Screen.Pixels, 0) << What << ": the screen shows the marks";
  for (const TShot& S : Shots) {
    const TMarkShare Paper = MarkShare(S, Key, Tolerance);
    EXPECT_GT(Paper.Pixels, 0) << What << ", " << S.Route << ": the marks are there";
    EXPECT_GE(Paper.Share, Least * Screen.Share) << What << ", " << S.Route << ": " << Paper.Share << " against the screen's " << Screen.Share;
    if (std::find(AtLeastOn.begin(), AtLeastOn.end(), S.Route) != AtLeastOn.end()) continue;
    EXPECT_LE(Paper.Share, Most * Screen.Share) << What << ", " << S.Route << ": " << Paper.Share << " against the screen's " << Screen.Share;
  }
}

}  // namespace

// The marks a view sizes in pixels (a station dot of the contour map, a
// point of the points map, a plan graph's band) keep on paper the share of
// the map they have on the screen: the page lays the chart out smaller than
// the window, and marks of the window's pixels would merge there. Two
// window sizes: each prints the proportions it shows.
TEST_F(MapOnPaper, TheMarksKeepTheScreensProportions) {
  for (const TRect Window : {TRect{0, 0, 1600, 900}, TRect{0, 0, 1920, 1080}}) {
    const std::string Size = std::to_string(Window.Right) + " x " + std::to_string(Window.Bottom);
    M->SetBounds(Window.Left, Window.Top, Window.Right, Window.Bottom);
    LoadGridMap(M.get(), 100);
    if (!M->FGridNodeSeries->Active()) M->ExecuteCommand(2);
    ASSERT_TRUE(M->FGridNodeSeries->Active());
    M->FGridNodeSeries->Pointer()->ChangePointerColor(clFuchsia);  // a colour no band or line has
    M->FGridNodeSeries->SetSeriesColor(clFuchsia);
    ExpectScreenProportions(Shoot(), clFuchsia, 60, "contour map, " + Size);
    for (const Integer Kind : {2, 3}) {
      ShowPlanLines(M.get(), Kind, 20);
      PaintKeysIn(M.get(), clFuchsia);
      ExpectScreenProportions(Shoot(), clFuchsia, 80, (Kind == 2 ? "plan graphs, " : "points map, ") + Size);
    }
  }
}

// A picture exported at a size of its own (the export dialog's Width and
// Height) is laid out as a page is: the station dots, the points map's
// points and the plan graphs' bands cover the share of the map they cover
// in the window, at half and at twice its size, as a bitmap and as a
// metafile; and the window's own reference stays: the page printed after
// such an export is the page printed before it.
TEST_F(MapOnPaper, AnExportOfItsOwnSizeKeepsTheScreensProportions) {
  M->SetBounds(0, 0, 1400, 800);  // twice that is within the dialog's 3,000 pixels
  for (const Integer Kind : {1, 2, 3}) {
    const std::string What = Kind == 1 ? "contour map" : Kind == 2 ? "plan graphs" : "points map";
    if (Kind == 1) {
      LoadGridMap(M.get(), 60);  // 3,600 stations
      if (!M->FGridNodeSeries->Active()) M->ExecuteCommand(2);
      ASSERT_TRUE(M->FGridNodeSeries->Active());
      M->FGridNodeSeries->Pointer()->ChangePointerColor(clFuchsia);  // a colour no band or line has
      M->FGridNodeSeries->SetSeriesColor(clFuchsia);
    } else {
      ShowPlanLines(M.get(), Kind, 20);
      PaintKeysIn(M.get(), clFuchsia);
    }
    ScreenShot();
    const std::unique_ptr<TBitmap> Before = Printed();
    const std::vector<TShot> Shots = ShootExports({0.5, 2.0});
    ExpectScreenProportions(Shots, clFuchsia, Kind == 1 ? 60 : 80, What, 0.7, 1.4);
    const std::unique_ptr<TBitmap> After = Printed();
    Integer Differ = 0;
    for (Integer Y = 0; Y < 850; ++Y)
      for (Integer X = 0; X < 1200; ++X)
        if (Before->Image()->GetColor(X, Y) != After->Image()->GetColor(X, Y)) ++Differ;
    EXPECT_EQ(Differ, 0) << What << ": pixels of the page printed after the exports that differ from before";
  }
}

// "Display grid point" ticked on a map whose stations the window shows: the
// preview, its saved page and the printed page show them too, although
// each lays the plot out smaller than the window (the dots' density is the
// window's, not the page's).
TEST_F(MapOnPaper, TheStationDotsShowOnPaperAsOnTheScreen) {
  LoadGridMap(M.get(), 70);
  if (!M->FGridNodeSeries->Active()) M->ExecuteCommand(2);
  ASSERT_TRUE(M->FGridNodeSeries->Active());
  M->FGridNodeSeries->Pointer()->ChangePointerColor(clFuchsia);  // a colour no band or line has
  M->FGridNodeSeries->SetSeriesColor(clFuchsia);
  for (const TShot& S : Shoot()) {
    // Dots in every tenth of the plot across and down (the preview's page
    // is small: there a dot may be a pixel, or less than one).
    Integer Empty = 0;
    const Double W = S.Plot.Right - S.Plot.Left, H = S.Plot.Bottom - S.Plot.Top;
    for (Integer I = 0; I < 10; ++I)
      for (Integer J = 0; J < 10; ++J) {
        bool Dot = false;
        const Integer X0 = S.ToX(S.Plot.Left + W * I / 10), X1 = S.ToX(S.Plot.Left + W * (I + 1) / 10);
        const Integer Y0 = S.ToY(S.Plot.Top + H * J / 10), Y1 = S.ToY(S.Plot.Top + H * (J + 1) / 10);
        for (Integer Y = Y0; Y < Y1 && !Dot; ++Y)
          for (Integer X = X0; X < X1 && !Dot; ++X) Dot = Distance(At(S, X, Y), clFuchsia) < 60;
        if (!Dot) ++Empty;
      }
    EXPECT_EQ(Empty, 0) << S.Route << ": tenths of the plot without a station's dot";
  }
  EXPECT_FALSE(M->GridNodesThinned());
}

// The contour map's bands on paper are drawn at the page's resolution: the
// edge of a band that crosses the map at a slant climbs a dot or two a row
// as the slope takes it, not in steps as large as the window's pixel
// spread over the page's dots.
TEST_F(MapOnPaper, TheBandsReachThePageAtItsResolution) {
  M->SetBounds(0, 0, 900, 600);
  LoadGridMap(M.get(), 6);
  M->FShowIsolines = false;  // only the bands' own edges
  if (M->FGridNodeSeries->Active()) M->ExecuteCommand(2);
  M->ExecuteCommand(3);      // no colour bar: its bands would be counted too
  ASSERT_FALSE(M->FShowColorBar);
  M->RedrawMap(M.get());
  const std::vector<TColor> Fill = M->LevelSet().FillColors;
  ASSERT_GE(Fill.size(), 6u);
  const TColor Band = Fill[Fill.size() / 2];
  for (const TShot& S : Shoot()) {
    if (S.Route == "screen" || S.Route == "preview") continue;  // the window's own resolution
    // Per row, the leftmost pixel of the band.
    const Integer W = S.Picture->Width(), H = S.Picture->Height();
    std::vector<Integer> Left(static_cast<size_t>(H), -1);
    Integer Leftmost = W;
    for (Integer Y = 0; Y < H; ++Y)
      for (Integer X = 0; X < W; ++X)
        if (Distance(At(S, X, Y), Band) < 24) {
          Left[static_cast<size_t>(Y)] = X;
          Leftmost = std::min(Leftmost, X);
          break;
        }
    // Rows where the band's slanted edge is its left side, not the map's.
    std::vector<Integer> Steps;
    for (Integer Y = 0; Y + 1 < H; ++Y) {
      const Integer A = Left[static_cast<size_t>(Y)], B = Left[static_cast<size_t>(Y + 1)];
      if (A > Leftmost + 2 && B > Leftmost + 2) Steps.push_back(B - A);
    }
    ASSERT_GE(Steps.size(), 100u) << S.Route << ": the edge runs over many rows";
    Double Mean = 0;
    for (Integer D : Steps) Mean += D;
    Mean /= static_cast<Double>(Steps.size());
    Double Worst = 0;
    for (Integer D : Steps) Worst = std::max(Worst, std::abs(D - Mean));
    EXPECT_LE(Worst, 1.5) << S.Route << ": the edge steps " << Mean << " dots a row on average, " << Worst << " apart at worst";
  }
}

// The plan graphs' and the points map's colour bar stays clear of the
// bottom axis' title ("X, m", under the plot's right end, in the legend's
// column) on paper as on the screen, where the page lays the chart out
// lower than the window and a page's margins move it.
TEST_F(MapOnPaper, TheColourBarLeavesTheAxisTitleFree) {
  M->SetBounds(0, 0, 1800, 700);  // a wide window: the page lays it out low
  for (const Integer Kind : {2, 3}) {
    ShowPlanLines(M.get(), Kind, 20);  // a tall legend: the bar starts low
    PaintKeysIn(M.get(), clFuchsia);   // the bar is a colour no text has
    for (const TShot& S : Shoot()) {
      // The title's box, as the axis writes it from the plot's corner.
      TBitmap Measure(8, 8);
      Measure.Canvas()->Font()->Assign(M->BottomAxis()->Title()->Font());
      const Integer Wide = Measure.Canvas()->TextWidth("X, m") + 4, High = Measure.Canvas()->TextHeight("X, m") + 2;
      const Integer X0 = S.ToX(S.Plot.Right + 3), Y0 = S.ToY(S.Plot.Bottom + 3);
      const Integer X1 = S.ToX(S.Plot.Right + 3 + Wide), Y1 = S.ToY(S.Plot.Bottom + 3 + High);
      Integer Coloured = 0, Ink = 0;
      for (Integer Y = Y0; Y < Y1; ++Y)
        for (Integer X = X0; X < X1; ++X) {
          const TColor P = At(S, X, Y);
          if (Distance(P, clFuchsia) < 80) ++Coloured;
          else if (std::max({Channel(P, 0), Channel(P, 8), Channel(P, 16)}) < 128) ++Ink;
        }
      EXPECT_GT(Ink, 0) << "kind " << Kind << ", " << S.Route << ": the title is written there";
      EXPECT_EQ(Coloured, 0) << "kind " << Kind << ", " << S.Route << ": no ramp over the title";
    }
  }
}

// The points map's gradient ramp is solid on the preview's saved page as on
// the screen, the preview and the PDF: every row of the bar filled, none
// left white between the rows that the page's scale spreads apart.
TEST_F(MapOnPaper, TheRampIsSolidOnEveryRoute) {
  ShowPlanLines(M.get(), 3, 4);
  for (const TShot& S : Shoot()) {
    // The bar hangs 15 pixels below the legend, 7 wide; its top rows hold
    // the ramp's top (red to yellow, no white).
    const Integer X = S.ToX(S.Legend.Left + 3.5);
    const Integer Top = S.ToY(S.Legend.Bottom + 15 + 1), Bottom = S.ToY(S.Legend.Bottom + 15 + 8);
    ASSERT_GT(Bottom, Top) << S.Route;
    Integer White = 0;
    for (Integer Y = Top; Y < Bottom; ++Y)
      if (Distance(At(S, X, Y), clWhite) < 40) ++White;
    EXPECT_EQ(White, 0) << S.Route << ": rows " << Top << ".." << Bottom << " of the bar";
  }
}

// The lines a pixel wide on the screen keep on paper the share of the map
// they cover there: the contour map's isolines (a cosmetic pen, painted into
// the page's own picture of the map) and the plan graphs' band outlines. At
// 300 dpi an isoline was one dot of the printer, a fourth of its share on
// the screen and barely seen, while the plot's frame beside it took the
// three dots a pixel of the page's layout has there.
TEST_F(MapOnPaper, TheLinesKeepTheScreensShareOfTheMap) {
  ASSERT_EQ(std::system("command -v pdftoppm > /dev/null"), 0) << "pdftoppm (poppler-utils) rasterises the printed page";
  // A small window spreads a pixel of its map over more of the page's dots.
  for (const TRect Window : {TRect{0, 0, 800, 500}, TRect{0, 0, 1400, 900}}) {
    const std::string Size = std::to_string(Window.Right) + " x " + std::to_string(Window.Bottom);
    M->SetBounds(Window.Left, Window.Top, Window.Right, Window.Bottom);
    LoadGridMap(M.get(), 30);
    if (M->FGridNodeSeries->Active()) M->ExecuteCommand(2);  // no station dots
    ASSERT_TRUE(M->FShowIsolines);
    M->FLineColors.assign(M->FLineColors.size(), static_cast<Integer>(clFuchsia));  // a colour no band has
    M->RedrawMap(M.get());
    // The preview shows the page on the screen in fewer pixels than the
    // window has: a line there is still a pixel, more of its smaller plot.
    // The preview's saved page keeps one-dot isolines for now (the painted
    // map and a replay of its recording must match there to the pixel).
    std::vector<TShot> Shots = Shoot();
    Shots.erase(std::remove_if(Shots.begin(), Shots.end(), [](const TShot& S) { return S.Route == "preview's Save"; }),
                Shots.end());
    ExpectScreenProportions(Shots, clFuchsia, 60, "isolines, " + Size, 0.67, 1.5, {"preview"});

    ShowPlanLines(M.get(), 2, 20);
    PaintKeysIn(M.get(), clWhite);
    for (TChartSeries* S : M->FPlanGraphs->LineSeries())
      if (S) S->SetSeriesColor(clFuchsia);
    M->FPlanGraphs->BuildLineSeries(true, false);
    ExpectScreenProportions(Shoot(), clFuchsia, 80, "plan graph outlines, " + Size, 0.67, 1.5, {"preview"});
  }
}
