// Pictures, ".sec" map files and point tables behind the contour map, loaded
// by the popup menu's command 9 with the dialogs answered as a user would:
// where the picture lies, which way up, and every file that cannot be shown
// leaving the background as it was with a message naming it.
#include "views/map/PseudoSection2d.h"
#include "views/map/rectunit.h"
#include "cad/io/DXF.h"
#include "cad/picture/DXFImage.h"
#include "cad/picture/DWGImage.h"
#include "cad/model/database/DXFConverter.h"
#include "chart/editors/export/PlotExport.h"

#include "platform/controls/DialogAnswers.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/FloatText.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"
#include "tests/support/dwg/DwgWriter.h"
#include "tests/support/dwg/DwgWriterTables.h"
#include "tests/views/MapTestSupport.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr Cardinal North = 0x30A040, South = 0xA04030;

// A picture whose upper half is North and lower half South.
std::unique_ptr<TBitmap> TwoHalves(Integer W, Integer H) {
  auto B = BlankPicture(W, H);
  B->Canvas()->Brush()->SetColor(static_cast<TColor>(North));
  B->Canvas()->FillRect({0, 0, W, H / 2});
  B->Canvas()->Brush()->SetColor(static_cast<TColor>(South));
  B->Canvas()->FillRect({0, H / 2, W, H});
  return B;
}

class MapBackground : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterViewForms();
    ClearDialogAnswers();
    ClearShownDialogs();
    Map = NewMap();
    LoadSmallMap(Map.get());
    Draw();
    Folder = TestTempFolder("map_background");
  }
  void TearDown() override { ClearDialogAnswers(); }

  std::unique_ptr<TBitmap> Draw() {
    return std::unique_ptr<TBitmap>(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
  }
  std::string File(const std::string& Name) const { return Folder + "/" + Name; }
  // The status after Escape stopped the load of the file Name: it names it.
  std::string Stopped(const std::string& Name) const {
    return "Loading the background \"" + ExtractFileName(File(Name)) + "\" stopped; the background was not changed";
  }
  void AnswerFile(const std::string& Name) { QueueDialogAnswer(mrOk, Name); }
  void AnswerRect(const std::string& L, const std::string& T, const std::string& R, const std::string& B) {
    TDialogAnswer A;
    A.Result = mrOk;
    A.Action = [=](TObject* D) {
      auto* F = dynamic_cast<Trectfrm*>(D);
      ASSERT_NE(F, nullptr);
      EXPECT_FALSE(F->CheckBox1->Visible());  // no topography row here
      F->Edit1->SetText(L);
      F->Edit2->SetText(T);
      F->Edit3->SetText(R);
      F->Edit4->SetText(B);
    };
    QueueDialogAnswer(A);
  }
  std::string LastMessage() const {
    for (auto It = ShownDialogs().rbegin(); It != ShownDialogs().rend(); ++It)
      if (It->Kind == "MessageDlg" || It->Kind == "MessageBox") return It->Text;
    return "";
  }
  // The background's corners as the series holds them.
  std::vector<Double> Corners() const {
    TPointSeries* S = Map->FBackgroundSeries;
    if (!S || S->PointCount() != 2) return {};
    return {S->XValues()->ValueAt(0), S->YValues()->ValueAt(0), S->XValues()->ValueAt(1), S->YValues()->ValueAt(1)};
  }
  // The plot's colour at map position (X, Y).
  Cardinal ColorAt(TBitmap* Shot, Double X, Double Y) const {
    return Shot->Image()->GetColor(Map->BottomAxis()->CalcPosValue(X), Map->LeftAxis()->CalcPosValue(Y));
  }
  void WriteText(const std::string& Name, const std::string& Text) { std::ofstream(File(Name), std::ios::binary) << Text; }
  // A survey of 5 x 5 stations StepX and StepY apart from (X0, Y0), its map
  // made and drawn.
  void StationGrid(Double X0, Double Y0, Double StepX, Double StepY) {
    Map->RestartVertices();
    for (Integer I = 0; I < 5; ++I)
      for (Integer J = 0; J < 5; ++J) Map->AddPoint("", 0, X0 + StepX * I, Y0 + StepY * J, I + J + 1);
    Map->FChartKind = 1;
    Map->ApplyChartKind();
    Map->BuildTriangles(true);
    Map->ComputeLevels();
    Map->RedrawMap(Map.get());
    Draw();
  }
  // Loads the small drawing "plan.dxf" as the background, which must lie at
  // Expected; Shown is the picture it shows.
  void LoadPlanBackground(const std::vector<Double>& Expected, TGraphic*& Shown);

  std::unique_ptr<TPseudoSection2d> Map;
  std::string Folder;
};

TEST_F(MapBackground, ABitmapOrMetafileCoversTheRectangleGivenNorthUp) {
  TwoHalves(40, 40)->SaveToFile(File("photo.bmp"));
  AnswerFile(File("photo.bmp"));
  AnswerRect("1", "1", "4", "4,5");  // a comma counts as the decimal point
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_EQ(LastMessage(), "");
  ASSERT_NE(Map->FBackgroundImage, nullptr);
  EXPECT_TRUE(Map->FBackgroundImage->Active());
  EXPECT_EQ(Map->Tools()->ToolAt(0), Map->FBackgroundImage);
  EXPECT_EQ(Corners(), (std::vector<Double>{1, 1, 4, 4.5}));
  EXPECT_EQ(Map->FMapImage->Transparency, 50);
  // The map alone, then over the picture: the picture's upper half shows
  // (half through) near y = 4, its lower half near y = 1.3.
  Map->FBackgroundImage->SetActive(false);
  Map->AfterDrawMap(Map.get());
  auto Alone = Draw();
  Map->FBackgroundImage->SetActive(true);
  Map->AfterDrawMap(Map.get());
  auto Over = Draw();
  auto Mix = [](Cardinal Picture, Cardinal Map, Integer Shift) {
    return (((Picture >> Shift) & 0xFF) + ((Map >> Shift) & 0xFF)) / 2;
  };
  for (const Integer Shift : {0, 8, 16}) {
    EXPECT_NEAR((ColorAt(Over.get(), 2.5, 4.2) >> Shift) & 0xFF, Mix(North, ColorAt(Alone.get(), 2.5, 4.2), Shift), 4);
    EXPECT_NEAR((ColorAt(Over.get(), 2.5, 1.3) >> Shift) & 0xFF, Mix(South, ColorAt(Alone.get(), 2.5, 1.3), Shift), 4);
  }

  // A metafile gets its rectangle the same way, and replaces the bitmap.
  TMetafile Mf;
  Mf.SetWidth(100);
  Mf.SetHeight(50);
  {
    TMetafileCanvas C(&Mf, nullptr);
    C.Brush()->SetColor(clRed);
    C.FillRect({0, 0, 100, 50});
  }
  Mf.SaveToFile(File("plan.EMF"));
  AnswerFile(File("plan.EMF"));
  AnswerRect("0", "5", "5", "0");
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(Corners(), (std::vector<Double>{0, 5, 5, 0}));
  EXPECT_NE(dynamic_cast<TMetafile*>(Map->FBackgroundImage->Picture()->Graphic()), nullptr);
  EXPECT_EQ(Map->Tools()->ToolAt(0), Map->FBackgroundImage);
}

TEST_F(MapBackground, AFieldThatMakesNoRectangleIsNamedAndChangesNothing) {
  TwoHalves(20, 20)->SaveToFile(File("a.bmp"));
  AnswerFile(File("a.bmp"));
  AnswerRect("0", "0", "5", "5");
  Map->ExecuteCommand(miLoadBackground);
  ASSERT_EQ(Corners(), (std::vector<Double>{0, 0, 5, 5}));
  const struct {
    const char *L, *T, *R, *B, *Said;
  } Cases[] = {{"1", "1", "x4", "4", "\"Right\" is no number: \"x4\""},
               {"", "1", "4", "4", "\"Left\" is no number"},
               {"1", "1", "4", "1e999", "\"Bottom\" is no number"},
               {"2", "1", "2", "4", "\"Left\" and \"Right\" are equal"},
               {"1", "3", "4", "3.0", "\"Top\" and \"Bottom\" are equal"}};
  for (const auto& C : Cases) {
    AnswerFile(File("a.bmp"));
    AnswerRect(C.L, C.T, C.R, C.B);
    Map->ExecuteCommand(miLoadBackground);
    EXPECT_NE(LastMessage().find(C.Said), std::string::npos) << LastMessage();
    EXPECT_EQ(Corners(), (std::vector<Double>{0, 0, 5, 5})) << C.Said;
  }
  // A file that is no picture is named, and changes nothing either.
  WriteText("broken.bmp", "BM not really");
  AnswerFile(File("broken.bmp"));
  AnswerRect("1", "1", "2", "2");
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_NE(LastMessage().find(File("broken.bmp")), std::string::npos) << LastMessage();
  EXPECT_EQ(Corners(), (std::vector<Double>{0, 0, 5, 5}));
  EXPECT_EQ(Map->FBackgroundImage->Picture()->Width(), 20);
}

TEST_F(MapBackground, SecFilesFindTheirPictureAndNeedFourNumbers) {
  TwoHalves(30, 30)->SaveToFile(File("scan.bmp"));
  // Moved with its picture: the Windows path of line 1 no longer exists.
  WriteText("moved.sec", "C:\\Survey\\2019\\scan.bmp\r\n1 2,5 4 5\r\n");
  AnswerFile(File("moved.sec"));
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(Corners(), (std::vector<Double>{1, 2.5, 4, 5}));
  EXPECT_EQ(Map->FBackgroundImage->Picture()->Width(), 30);

  const struct {
    const char *Name, *Text, *Said;
  } Cases[] = {{"five.sec", "scan.bmp\n1 2 3 4 5\n", "holds 5 numbers, not the 4"},
               {"three.sec", "scan.bmp\n1 2 3\n", "holds 3 numbers"},
               // A mistyped number would move Right and Bottom up a place.
               {"letter.sec", "scan.bmp\n1 2 O 4 5\n", "holds \"O\", which is not a number"},
               {"gone.sec", "/no/such/folder/lost.bmp\n1 2 3 4\n", "\"/no/such/folder/lost.bmp\" is neither there"},
               {"flat.sec", "scan.bmp\n1 2 1 4\n", "\"Left\" and \"Right\" are equal"},
               // Each corner is a number; the extent between them is not.
               {"wide.sec", "scan.bmp\n-1e308 0 1e308 4\n", "the picture's width is no finite number"},
               {"tall.sec", "scan.bmp\n0 1.7e308 4 -1.7e308\n", "the picture's height is no finite number"},
               {"empty.sec", "", "names no picture"}};
  for (const auto& C : Cases) {
    WriteText(C.Name, C.Text);
    AnswerFile(File(C.Name));
    Map->ExecuteCommand(miLoadBackground);
    EXPECT_NE(LastMessage().find(File(C.Name)), std::string::npos) << LastMessage();
    EXPECT_NE(LastMessage().find(C.Said), std::string::npos) << LastMessage();
    EXPECT_EQ(Corners(), (std::vector<Double>{1, 2.5, 4, 5})) << C.Name;
  }
}

TEST_F(MapBackground, APointTableShowsAContourImageFromSevenPoints) {
  // A field growing northwards: bright (low) in the south, dark in the north.
  auto Table = [](Integer N) {
    std::string T = "X Y Z\n";
    for (Integer I = 0; I < N; ++I)
      T += std::to_string(I % 3 * 2.5) + " " + std::to_string(I / 3 * 2.5) + " " + std::to_string(I / 3) + "\n";
    return T;
  };
  WriteText("six.dat", Table(6));
  AnswerFile(File("six.dat"));
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_NE(LastMessage().find(File("six.dat")), std::string::npos) << LastMessage();
  EXPECT_NE(LastMessage().find("holds 6 points"), std::string::npos) << LastMessage();
  EXPECT_EQ(Map->FBackgroundImage, nullptr);

  WriteText("nine.dat", Table(9));
  ClearShownDialogs();
  AnswerFile(File("nine.dat"));
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_EQ(LastMessage(), "");
  ASSERT_NE(Map->FBackgroundImage, nullptr);
  EXPECT_EQ(Corners(), (std::vector<Double>{0, 0, 5, 5}));
  EXPECT_EQ(ContourScratchMap, nullptr);
  Map->FMapImage->SetActive(false);  // the background alone
  auto Shot = Draw();
  auto Grey = [](Cardinal C) { return static_cast<Integer>(C & 0xFF); };
  EXPECT_GT(Grey(ColorAt(Shot.get(), 2.5, 0.3)), Grey(ColorAt(Shot.get(), 2.5, 4.7)) + 100);

  // Points on one line make no triangles: said, nothing changes.
  WriteText("line.dat", "0 0 1\n1 0 2\n2 0 3\n3 0 4\n4 0 5\n5 0 6\n6 0 7\n");
  AnswerFile(File("line.dat"));
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_NE(LastMessage().find(File("line.dat")), std::string::npos) << LastMessage();
  EXPECT_EQ(Corners(), (std::vector<Double>{0, 0, 5, 5}));

  // Esc while the table is read stops it: nothing changes, the status says so.
  std::vector<std::string> Said;
  Map->FOnStatusText = [&](TObject*) { Said.push_back(Map->FStatusText); };
  TRestore<std::function<bool()>> KeepStop{BackgroundStopRequested, [] { return true; }};
  WriteText("other.dat", "10 10 1\n11 10 2\n12 11 3\n10 12 4\n13 13 5\n11 14 6\n14 10 7\n");
  ClearShownDialogs();
  AnswerFile(File("other.dat"));
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(Corners(), (std::vector<Double>{0, 0, 5, 5}));
  ASSERT_GE(Said.size(), 2u);
  EXPECT_EQ(Said.front(), "Reading other.dat: 100 % (Esc stops)");
  EXPECT_EQ(Said.back(), Stopped("other.dat"));
}

TEST_F(MapBackground, TheMenuOffersBackgroundsBehindEveryKind) {
  for (const Integer Kind : {1, 2, 3}) {
    Map->FChartKind = Kind;
    Map->FMouseZone = mzLeft;
    ASSERT_TRUE(Map->PrepareMapMenu());
    for (const Integer I : {miLoadBackground, miLoadWebMap, miRemoveBackground})
      EXPECT_TRUE(Map->FMapMenu->Items()->Items(I)->Visible()) << Kind << " " << I;
  }
  const std::string Filter = BackgroundFileFilter(true);
  EXPECT_EQ(Filter.rfind("Maps|*.bmp;*.emf;*.sec;*.dat", 0), 0u) << Filter;
  EXPECT_EQ(Filter.find("dxf"), std::string::npos) << Filter;
}

// The quadratic rule the cells must give the same answer as.
std::vector<bool> SeparateByAllPairs(const TXYZPoints& P) {
  std::vector<bool> Keep(P.size(), true);
  for (size_t I = 0; I < P.size(); ++I)
    for (size_t J = 0; J < I && Keep[I]; ++J)
      if (std::hypot(P[I].x - P[J].x, P[I].y - P[J].y) < BackgroundMinDistance) Keep[I] = false;
  return Keep;
}

TEST(BackgroundPoints, NearPointsCountOnceAsEveryPairWouldSay) {
  TXYZPoints Two{{10, 10, 1}, {10.0005, 10, 2}, {10.0012, 10, 3}, {10.0016, 10, 4}};
  // The third is 0.0007 from the second, which was left out: it still hides it.
  EXPECT_EQ(SeparatePoints(Two), (std::vector<bool>{true, false, false, false}));
  std::mt19937 Random(67);
  for (const Double Spread : {0.05, 1.0, 1e9}) {
    std::uniform_real_distribution<Double> U(-Spread, Spread);
    TXYZPoints P(10000);
    for (TXYZPoint& Q : P) Q = {U(Random), U(Random), 1};
    for (size_t I = 0; I < 300; ++I) P.push_back({P[I].x + 0.0007, P[I].y - 0.0004, 2});  // near ones for sure
    P.push_back({NAN, 0, 1});
    EXPECT_EQ(SeparatePoints(P), SeparateByAllPairs(P)) << Spread;
    // Coordinates too far apart for cells numbered from the smallest.
    P.push_back({1e300, 5, 1});
    P.push_back({1e300, 5, 1});
    EXPECT_EQ(SeparatePoints(P), SeparateByAllPairs(P)) << Spread;
  }
}

}  // namespace

namespace {

// A drawing whose box is (1, 1)..(4, 4) (two points) with a red line down
// x = 2.5 and a blue one along y = 2.
std::string MapBackgroundCadDrawing() {
  std::string T;
  auto G = [&T](int Code, const std::string& Value) { T += std::to_string(Code) + "\n" + Value + "\n"; };
  G(0, "SECTION"), G(2, "HEADER"), G(9, "$ACADVER"), G(1, "AC1015"), G(0, "ENDSEC");
  G(0, "SECTION"), G(2, "ENTITIES");
  G(0, "POINT"), G(8, "0"), G(10, "1"), G(20, "1");
  G(0, "POINT"), G(8, "0"), G(10, "4"), G(20, "4");
  G(0, "LINE"), G(8, "0"), G(62, "1"), G(370, "100"), G(10, "2.5"), G(20, "1"), G(11, "2.5"), G(21, "4");
  G(0, "LINE"), G(8, "0"), G(62, "5"), G(370, "100"), G(10, "1"), G(20, "2"), G(11, "4"), G(21, "2");
  G(0, "ENDSEC"), G(0, "EOF");
  return T;
}

}  // namespace

void MapBackground::LoadPlanBackground(const std::vector<Double>& Expected, TGraphic*& Shown) {
  RegisterDXFImageClass();
  WriteText("plan.dxf", MapBackgroundCadDrawing());
  AnswerFile(File("plan.dxf"));
  QueueDialogAnswer(mrOk);
  Map->ExecuteCommand(miLoadBackground);
  ASSERT_EQ(Corners(), Expected);
  Shown = Map->FBackgroundImage->Picture()->Graphic();
  ASSERT_NE(Shown, nullptr);
}

TEST_F(MapBackground, ACadDrawingIsPresetToItsBoxInDrawingUnitsAndLiesInPlace) {
  RegisterDXFImageClass();
  EXPECT_NE(BackgroundFileFilter(true).find("*.dxf"), std::string::npos);
  WriteText("plan.dxf", MapBackgroundCadDrawing());
  AnswerFile(File("plan.dxf"));
  std::vector<std::string> Preset;
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* D) {
    auto* F = dynamic_cast<Trectfrm*>(D);
    ASSERT_NE(F, nullptr);
    Preset = {F->Edit1->Text(), F->Edit2->Text(), F->Edit3->Text(), F->Edit4->Text()};
  };
  QueueDialogAnswer(A);
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_EQ(LastMessage(), "");
  // The northern edge is the top.
  EXPECT_EQ(Preset, (std::vector<std::string>{"1", "4", "4", "1"}));
  EXPECT_EQ(Corners(), (std::vector<Double>{1, 4, 4, 1}));
  ASSERT_NE(dynamic_cast<TMetafile*>(Map->FBackgroundImage->Picture()->Graphic()), nullptr);
  EXPECT_EQ(Map->Tools()->ToolAt(0), Map->FBackgroundImage);
  // The map's own colours hidden: the drawing alone, its lines where they
  // belong to the pixel.
  Map->FMapImage->SetActive(false);
  auto Shot = Draw();
  auto Reddest = [&](Integer Y) {
    Integer Best = -1, BestRed = -1;
    for (Integer X = 0; X < Shot->Width(); ++X) {
      const Cardinal C = Shot->Image()->GetColor(X, Y);
      const Integer Red = static_cast<Integer>(C & 0xFF) - static_cast<Integer>((C >> 8) & 0xFF);
      if (Red > BestRed) BestRed = Red, Best = X;
    }
    return BestRed > 60 ? Best : -1;
  };
  const Integer Row = Map->LeftAxis()->CalcPosValue(3.2);
  EXPECT_NEAR(Reddest(Row), Map->BottomAxis()->CalcPosValue(2.5), 1);

  // Not a drawing: named, and the background stays.
  WriteText("broken.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nfoo\n");
  AnswerFile(File("broken.dxf"));
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_NE(LastMessage().find(File("broken.dxf")), std::string::npos) << LastMessage();
  EXPECT_EQ(Corners(), (std::vector<Double>{1, 4, 4, 1}));
  Map->FMapImage->SetActive(true);
}

// Escape pressed while a drawing (of either kind) or a point table loads, as
// the window system delivers it: at the first progress report, or at the
// last ones (after the reader's last look at the keyboard, while the model is
// finished, and while the drawing is drawn at the map's size). Each way the
// load stops: no "Set rectangle" once the reading was stopped, the
// background stays, the status says so.
TEST_F(MapBackground, EscapeAtAnyProgressReportStopsTheLoad) {
  // The counted load and the stopped ones report alike, however busy the
  // machine: the reader's reports are not thinned by the clock.
  TRestore<bool> EveryStep{TcdDXFImage::ReportEveryReadingStep, true};
  RegisterDXFImageClass();
  RegisterDWGImageClass();
  WriteText("plan.dxf", MapBackgroundCadDrawing());
  AnswerFile(File("plan.dxf"));
  QueueDialogAnswer(mrOk);  // the preset rectangle as it stands
  Map->ExecuteCommand(miLoadBackground);
  const std::vector<Double> Before{1, 4, 4, 1};
  ASSERT_EQ(Corners(), Before);
  TGraphic* Shown = Map->FBackgroundImage->Picture()->Graphic();
  // A drawing of some hundred lines, and a point table of some thousand points.
  std::string Big = "0\nSECTION\n2\nENTITIES\n";
  for (Integer I = 0; I < 400; ++I)
    Big += "0\nLINE\n8\n0\n10\n" + std::to_string(I) + "\n20\n0\n11\n" + std::to_string(I) + "\n21\n5\n";
  WriteText("big.dxf", Big + "0\nENDSEC\n0\nEOF\n");
  dwgw::TFileWriter BigDwg("AC1015");
  for (Integer I = 0; I < 400; ++I)
    BigDwg.Objects.push_back(dwgw::FlatLineObject(BigDwg.Version(), static_cast<uint32_t>(0x100 + I),
                                                  dwgw::TEntityCommon(), I, 0, I, 5));
  const dwgw::Bytes BigDwgBytes = BigDwg.Build();
  WriteText("big.dwg", std::string(BigDwgBytes.begin(), BigDwgBytes.end()));
  std::string Table;
  for (Integer I = 0; I < 3000; ++I)
    Table += std::to_string(I % 50) + " " + std::to_string(I / 50) + " " + std::to_string(I % 7) + "\n";
  WriteText("big.dat", Table);

  for (const char* Name : {"big.dxf", "big.dwg", "big.dat"}) {
    // How many progress reports a load gives, and whether the reading gives
    // its share done (the point table's and both drawing kinds' do).
    Integer Reports = 0;
    bool ShareSaid = false;
    {
      TRestore<std::function<bool()>> NoStop{BackgroundStopRequested, [] { return false; }};
      auto Scratch = NewMap();
      LoadSmallMap(Scratch.get());
      TPseudoSection2d* S = Scratch.get();
      const std::string Share = std::string(Name) + ": ";
      Scratch->FOnStatusText = [&Reports, &ShareSaid, &Share, S](TObject*) {
        if (S->FStatusText.find("(Esc stops)") == std::string::npos) return;
        ++Reports;
        if (S->FStatusText.find(Share) != std::string::npos && S->FStatusText.find(" % ") != std::string::npos)
          ShareSaid = true;
      };
      AnswerFile(File(Name));
      QueueDialogAnswer(mrOk);
      Scratch->ExecuteCommand(miLoadBackground);
    }
    ASSERT_GE(Reports, 1) << Name;
    EXPECT_TRUE(ShareSaid) << Name;
    for (const Integer At : {1, Reports - 1, Reports}) {
      if (At < 1) continue;
      ClearShownDialogs();
      ClearDialogAnswers();
      Integer Seen = 0;
      std::vector<std::string> Said;
      std::string PressedAt;
      Map->FOnStatusText = [&](TObject*) {
        Said.push_back(Map->FStatusText);
        if (Map->FStatusText.find("(Esc stops)") != std::string::npos && ++Seen == At) {
          PressedAt = Map->FStatusText;
          PostWindowSystemEscape();
        }
      };
      bool AskedRectangle = false;
      AnswerFile(File(Name));
      TDialogAnswer A;
      A.Result = mrOk;
      A.Action = [&](TObject*) { AskedRectangle = true; };
      QueueDialogAnswer(A);
      Map->ExecuteCommand(miLoadBackground);
      // Pressed while the drawing is drawn at the map's size, after "Set
      // rectangle": the rectangle was asked, nothing else changes.
      EXPECT_EQ(AskedRectangle, PressedAt.rfind("Drawing ", 0) == 0) << Name << " at " << PressedAt;
      EXPECT_EQ(LastMessage(), "") << Name << " at " << PressedAt;
      EXPECT_EQ(Corners(), Before) << Name << " at " << PressedAt;
      EXPECT_EQ(Map->FBackgroundImage->Picture()->Graphic(), Shown) << Name << " at " << PressedAt;
      ASSERT_FALSE(Said.empty());
      EXPECT_EQ(Said.back(), Stopped(Name)) << Name << " at " << PressedAt;
    }
    Map->FOnStatusText = TStatusTextEvent();
  }
}

// A drawing whose box lies off the map (a sheet in millimetres under a
// survey in UTM metres) is said in "Set rectangle"; one over the map is not.
// The fields are wide enough for a UTM northing.
TEST_F(MapBackground, SetRectangleSaysWhenTheDrawingLiesOffTheMap) {
  RegisterDXFImageClass();
  WriteText("sheet.dxf", MapBackgroundCadDrawing());
  for (const bool OffMap : {true, false}) {
    Map->BottomAxis()->SetFixedRange(OffMap ? 500000 : 0, OffMap ? 500200 : 5);
    Map->LeftAxis()->SetFixedRange(OffMap ? 6000000 : 0, OffMap ? 6000200 : 5);
    AnswerFile(File("sheet.dxf"));
    std::string Note;
    bool Wide = false;
    TDialogAnswer A;
    A.Result = mrOk;
    A.Action = [&](TObject* D) {
      auto* F = dynamic_cast<Trectfrm*>(D);
      ASSERT_NE(F, nullptr);
      Note = F->NoteLabel && F->NoteLabel->Visible() ? F->NoteLabel->Caption() : "";
      TCanvas* C = F->Canvas();
      C->Font()->Assign(F->Edit2->Font());
      Wide = C->TextWidth("6000200.125") + 8 < F->Edit2->Width();
    };
    QueueDialogAnswer(A);
    Map->ExecuteCommand(miLoadBackground);
    if (OffMap)
      EXPECT_NE(Note.find("lies outside the map"), std::string::npos) << Note;
    else
      EXPECT_EQ(Note, "");
    EXPECT_TRUE(Wide);
  }
}

TEST_F(MapBackground, ADrawingThatCannotBeScaledIsRefusedNamingTheFile) {
  RegisterDXFImageClass();
  // A box of 1e-320 units: no scale in doubles fits it into the picture.
  // The load says so and the background stays as it was.
  WriteText("speck.dxf",
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1e-320\n21\n1e-320\n0\nENDSEC\n0\nEOF\n");
  AnswerFile(File("speck.dxf"));
  QueueDialogAnswer(mrOk);  // the preset rectangle accepted as it stands
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_NE(LastMessage().find(File("speck.dxf")), std::string::npos) << LastMessage();
  EXPECT_NE(LastMessage().find("cannot be shown"), std::string::npos) << LastMessage();
  EXPECT_EQ(Corners(), std::vector<Double>{});
}

// A drawing without anything to draw (no entity, or only entities that
// show nothing) is refused naming the file, not placed as the unit square.
TEST_F(MapBackground, ADrawingWithNothingToShowIsRefusedNamingTheFile) {
  RegisterDXFImageClass();
  const std::pair<const char*, const char*> Cases[] = {
      {"empty.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"},
      {"header.dxf", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nEOF\n"},
      {"blank.dxf", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n   \n0\nENDSEC\n0\nEOF\n"},
  };
  for (const auto& [Name, Text] : Cases) {
    SCOPED_TRACE(Name);
    ClearShownDialogs();
    WriteText(Name, Text);
    AnswerFile(File(Name));
    QueueDialogAnswer(mrOk);  // a rectangle, should one be asked for
    Map->ExecuteCommand(miLoadBackground);
    EXPECT_NE(LastMessage().find(File(Name)), std::string::npos) << LastMessage();
    EXPECT_NE(LastMessage().find("nothing to show"), std::string::npos) << LastMessage();
    EXPECT_EQ(Corners(), std::vector<Double>{});
    ClearDialogAnswers();
  }
}

// A drawing whose header ends too early and goes on with more variables and
// a second end (as one widely used writing library writes it): placed at
// its line's box, the skipped stretch named in the notes, never refused as
// a drawing with nothing to show.
TEST_F(MapBackground, ADrawingWithAStrayHeaderEndIsPlaced) {
  RegisterDXFImageClass();
  WriteText("stray.dxf",
            "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n9\n$DIMASZ\n40\n2.5\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n1\n11\n4\n21\n4\n0\nENDSEC\n0\nEOF\n");
  AnswerFile(File("stray.dxf"));
  QueueDialogAnswer(mrOk);  // the preset rectangle accepted as it stands
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_EQ(LastMessage().find("nothing to show"), std::string::npos) << LastMessage();
  EXPECT_NE(LastMessage().find("damaged file structure skipped (1, first: line 10)"), std::string::npos)
      << LastMessage();
  EXPECT_EQ(Corners(), (std::vector<Double>{1, 4, 4, 1}));
}

// A damaged drawing names dozens of "objects" its garbage seems to hold:
// the message lists a few kinds on one line and counts the rest, and stays
// a few lines long.
TEST(CadLoadNotes, AFewKindsPerLineAndAFewLines) {
  std::vector<TcdLoadNote> Notes;
  for (Integer K = 0; K < 65; ++K)
    Notes.push_back({std::string(DxfNoteUnknownObject) + ": GARBAGE" + std::to_string(K) + std::string(K == 2 ? 200 : 0, 'x'), 2, 7, ""});
  Notes.push_back({std::string(DxfNoteUnknownObject) + ": DICTIONARY", 5, 3, ""});
  for (Integer K = 0; K < 12; ++K) Notes.push_back({"note " + std::to_string(K), 1, 9, std::string(300, 'n')});
  const std::string Text = CadLoadNotesText(Notes);
  const auto Lines = std::count(Text.begin(), Text.end(), '\n');
  EXPECT_LE(Lines, static_cast<std::ptrdiff_t>(MaxCadNoteLines + 1)) << Text;
  EXPECT_NE(Text.find("objects not read: GARBAGE0, GARBAGE1, GARBAGE2xxxxxxxxx..."), std::string::npos) << Text;
  EXPECT_NE(Text.find("and 62 more kinds (130)"), std::string::npos) << Text;
  EXPECT_NE(Text.find("and 5 more notes"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("DICTIONARY"), std::string::npos) << Text;
  size_t Start = 0;
  while (Start < Text.size()) {
    const size_t End = std::min(Text.find('\n', Start + 1), Text.size());
    EXPECT_LE(End - Start, MaxCadNoteWidth + 1) << Text.substr(Start, End - Start);
    Start = End;
  }
}

TEST_F(MapBackground, TheSitePlansPresetIsEzdxfsBoxOfItsModelSpace) {
  RegisterDXFImageClass();
  // Written by tests/data/cad/make_site_plan.py: the plan and ezdxf's box of
  // its model space, texts left out.
  std::ifstream BoxFile(std::string(SURVEY_TEST_DATA "/cad/site_plan_box.txt"));
  std::string Words[4];
  BoxFile >> Words[0] >> Words[1] >> Words[2] >> Words[3];
  Double Box[4];
  for (Integer I = 0; I < 4; ++I) ASSERT_TRUE(TryTextToFloat(Words[I], Box[I])) << Words[I];
  AnswerFile(std::string(SURVEY_TEST_DATA "/cad/site_plan.dxf"));
  Double Preset[4] = {0, 0, 0, 0};
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* D) {
    auto* F = dynamic_cast<Trectfrm*>(D);
    ASSERT_NE(F, nullptr);
    const TEdit* Edits[4] = {F->Edit1, F->Edit2, F->Edit3, F->Edit4};
    for (Integer I = 0; I < 4; ++I) {
      EXPECT_TRUE(TryTextToFloat(Edits[I]->Text(), Preset[I], ntoPlus | ntoComma | ntoBlanks)) << Edits[I]->Text();
      // UTM metres as a surveyor writes them, not 6.00005E6.
      EXPECT_EQ(Edits[I]->Text().find_first_of("Ee"), std::string::npos) << Edits[I]->Text();
    }
  };
  QueueDialogAnswer(A);
  Map->ExecuteCommand(miLoadBackground);
  // At most the load notes (fonts the plan names that are not here).
  const std::string Said = LastMessage();
  EXPECT_TRUE(Said.empty() || Said.find("was read with these notes") != std::string::npos) << Said;
  // Dictionaries and classes draw nothing: they are not worth a word to the user.
  EXPECT_EQ(Said.find("DICTIONARY"), std::string::npos) << Said;
  EXPECT_EQ(Said.find("CLASS"), std::string::npos) << Said;
  // Left, top (the northern edge), right, bottom of the box (given as left,
  // bottom, right, top); the fields read back as the corners.
  const Double Expected[4] = {Box[0], Box[3], Box[2], Box[1]};
  for (Integer I = 0; I < 4; ++I) EXPECT_NEAR(Preset[I], Expected[I], 1e-6) << I;
  EXPECT_EQ(Corners(), (std::vector<Double>{Preset[0], Preset[1], Preset[2], Preset[3]}));
}

namespace {

// A plan in UTM metres: its box is the survey's (X0, Y0) .. (X0 + Size,
// Y0 + Size), with a red line down the middle column of stations and a blue
// one along their middle row, crossing at the station there.
std::string MapBackgroundUtmPlan(Double X0, Double Y0, Double Size) {
  std::string T;
  auto G = [&T](int Code, const std::string& Value) { T += std::to_string(Code) + "\n" + Value + "\n"; };
  auto N = [](Double V) { return std::to_string(std::llround(V)); };  // whole metres, written without locale
  G(0, "SECTION"), G(2, "HEADER"), G(9, "$ACADVER"), G(1, "AC1015"), G(0, "ENDSEC");
  G(0, "SECTION"), G(2, "ENTITIES");
  G(0, "POINT"), G(8, "0"), G(10, N(X0)), G(20, N(Y0));
  G(0, "POINT"), G(8, "0"), G(10, N(X0 + Size)), G(20, N(Y0 + Size));
  G(0, "LINE"), G(8, "0"), G(62, "1"), G(370, "100"), G(10, N(X0 + Size / 2)), G(20, N(Y0)),
      G(11, N(X0 + Size / 2)), G(21, N(Y0 + Size));
  G(0, "LINE"), G(8, "0"), G(62, "5"), G(370, "100"), G(10, N(X0)), G(20, N(Y0 + Size / 2)), G(11, N(X0 + Size)),
      G(21, N(Y0 + Size / 2));
  G(0, "ENDSEC"), G(0, "EOF");
  return T;
}

}  // namespace

TEST_F(MapBackground, AUtmPlanLiesUnderItsStationWithinAPixel) {
  RegisterDXFImageClass();
  // 5 x 5 surveys in UTM metres under plans of their size: 200 m at
  // northing 6,000,000 and 50 m at 6,500,000 (small for its distance from
  // the origin).
  const struct {
    Double X0, Y0, Size;
  } Plans[] = {{500000, 6000000, 200}, {500000, 6500000, 50}};
  for (const auto& P : Plans) {
    SCOPED_TRACE(P.Size);
    StationGrid(P.X0, P.Y0, P.Size / 4, P.Size / 4);
    WriteText("utm_plan.dxf", MapBackgroundUtmPlan(P.X0, P.Y0, P.Size));
    AnswerFile(File("utm_plan.dxf"));
    QueueDialogAnswer(mrOk);  // the preset rectangle accepted as it stands
    Map->ExecuteCommand(miLoadBackground);
    EXPECT_EQ(LastMessage(), "");
    EXPECT_EQ(Corners(), (std::vector<Double>{P.X0, P.Y0 + P.Size, P.X0 + P.Size, P.Y0}));  // Top is the northern edge
    Map->FMapImage->SetActive(false);
    auto Shot = Draw();
    // The column where a row is reddest, the row where a column is bluest.
    auto Strongest = [&](bool Red, Integer At) {
      const Integer Count = Red ? Shot->Width() : Shot->Height();
      Integer Best = -1, BestTint = -1;
      for (Integer K = 0; K < Count; ++K) {
        const Cardinal C = Red ? Shot->Image()->GetColor(K, At) : Shot->Image()->GetColor(At, K);
        const Integer Tint = Red ? static_cast<Integer>(C & 0xFF) - static_cast<Integer>((C >> 8) & 0xFF)
                                 : static_cast<Integer>((C >> 16) & 0xFF) - static_cast<Integer>((C >> 8) & 0xFF);
        if (Tint > BestTint) BestTint = Tint, Best = K;
      }
      return BestTint > 60 ? Best : -1;
    };
    // The middle station's column and row, a little off the crossing.
    const Double MidX = P.X0 + P.Size / 2, MidY = P.Y0 + P.Size / 2, Off = P.Size * 0.15;
    EXPECT_NEAR(Strongest(true, Map->LeftAxis()->CalcPosValue(MidY + Off)), Map->BottomAxis()->CalcPosValue(MidX), 1);
    EXPECT_NEAR(Strongest(false, Map->BottomAxis()->CalcPosValue(MidX + Off)), Map->LeftAxis()->CalcPosValue(MidY), 1);
    Map->FMapImage->SetActive(true);
  }
}

// A GIS program's export of 15 wells as points drawn as circles ($PDMODE
// 33) over a survey of their site: the preset is the wells' box (their
// circles of radius 0.5 m) and each well shows where its coordinates are.
// The same wells as plain points ($PDMODE 0, what GIS programs write by
// default), boxed by the points themselves, show each (the recording kept
// them as lines one pixel long, which its play scaled to nothing).
TEST_F(MapBackground, WellsAsSymbolsOrPlainPointsLieWhereTheirCoordinatesAre) {
  RegisterDXFImageClass();
  const auto Well = [](Integer K) { return std::pair<Double, Double>{500000.0 + 40 * K, 5000500.0 + 25 * (K % 4)}; };
  const struct {
    const char* File;
    std::vector<Double> Box;
  } Cases[] = {
      {"wells_points.dxf", {499999.5, 5000575.5, 500560.5, 5000499.5}},
      {"wells_plain_points.dxf", {500000, 5000575, 500560, 5000500}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.File);
    StationGrid(500000, 5000500, 140, 18.75);
    AnswerFile(std::string(SURVEY_TEST_DATA "/cad/") + C.File);
    QueueDialogAnswer(mrOk);  // the preset rectangle accepted as it stands
    Map->ExecuteCommand(miLoadBackground);
    EXPECT_EQ(LastMessage(), "");
    ASSERT_EQ(Corners().size(), 4u);
    // The circles are 47-gons: their extremes a little inside.
    for (size_t I = 0; I < 4; ++I) EXPECT_NEAR(Corners()[I], C.Box[I], 2e-3) << I;
    Map->FMapImage->SetActive(false);
    auto Shot = Draw();
    // Ink within a pixel of a map position.
    auto InkNear = [&](Double X, Double Y) {
      const Integer PX = Map->BottomAxis()->CalcPosValue(X), PY = Map->LeftAxis()->CalcPosValue(Y);
      for (Integer DY = -1; DY <= 1; ++DY)
        for (Integer DX = -1; DX <= 1; ++DX)
          if ((Shot->Image()->GetColor(PX + DX, PY + DY) & 0xFFFFFF) != 0xFFFFFF) return true;
      return false;
    };
    for (Integer K = 0; K < 15; ++K) {
      const auto [X, Y] = Well(K);
      EXPECT_TRUE(InkNear(X, Y)) << K;
      // Between the wells' columns, and between the rows of stations.
      EXPECT_FALSE(InkNear(X + 20, 5000509.375 + 18.75 * (K % 4))) << K;
    }
    Map->FMapImage->SetActive(true);
  }
}

namespace {

// A drawing of Count lines side by side, one unit apart.
std::string ManyLines(Integer Count) {
  std::string Text = "0\nSECTION\n2\nENTITIES\n";
  for (Integer I = 0; I < Count; ++I)
    Text += "0\nLINE\n8\n0\n10\n" + std::to_string(I) + "\n20\n0\n11\n" + std::to_string(I) + "\n21\n5\n";
  return Text + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace

// A drawing whose recording passes what a metafile holds (2 GB, made small
// here) gave an empty map without a word: the message names the file and
// says the drawing could not be drawn; the background stays as it was.
TEST_F(MapBackground, ADrawingTooLargeForAMetafileIsSaidAndTheBackgroundStays) {
  const std::vector<Double> Before{1, 4, 4, 1};
  TGraphic* Shown = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadPlanBackground(Before, Shown));

  WriteText("large.dxf", ManyLines(400));
  ClearShownDialogs();
  AnswerFile(File("large.dxf"));
  QueueDialogAnswer(mrOk);
  struct TLimit {
    size_t Before = SetMetafileRecordingLimit(4096);
    ~TLimit() { SetMetafileRecordingLimit(Before); }
  } Limit;
  Map->ExecuteCommand(miLoadBackground);
  EXPECT_NE(LastMessage().find(File("large.dxf")), std::string::npos) << LastMessage();
  EXPECT_NE(LastMessage().find("could not be drawn"), std::string::npos) << LastMessage();
  EXPECT_EQ(Corners(), Before);
  EXPECT_EQ(Map->FBackgroundImage->Picture()->Graphic(), Shown);
  auto* Meta = dynamic_cast<TMetafile*>(Shown);
  ASSERT_NE(Meta, nullptr);
  EXPECT_FALSE(Meta->Empty());
}

// The export at the map's size reports its share drawn, and Escape pressed
// at such a report stops it before its end (the picture looks between
// entities): the status says so, the background stays, no message.
TEST_F(MapBackground, EscapeWhileTheDrawingIsDrawnStopsItBetweenEntities) {
  TRestore<bool> EveryStep{TcdDXFImage::ReportEveryReadingStep, true};
  const std::vector<Double> Before{1, 4, 4, 1};
  TGraphic* Shown = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadPlanBackground(Before, Shown));

  WriteText("lines.dxf", ManyLines(1000));
  ClearShownDialogs();
  AnswerFile(File("lines.dxf"));
  QueueDialogAnswer(mrOk);
  std::vector<std::string> Said;
  Integer Drawing = 0;
  Map->FOnStatusText = [&](TObject*) {
    Said.push_back(Map->FStatusText);
    if (Map->FStatusText.rfind("Drawing lines.dxf: ", 0) == 0 && ++Drawing == 3) PostWindowSystemEscape();
  };
  Map->ExecuteCommand(miLoadBackground);
  Map->FOnStatusText = TStatusTextEvent();
  EXPECT_EQ(Drawing, 3) << "reports of the share drawn, the last one where Escape was seen";
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(Corners(), Before);
  EXPECT_EQ(Map->FBackgroundImage->Picture()->Graphic(), Shown);
  ASSERT_FALSE(Said.empty());
  EXPECT_EQ(Said.back(), Stopped("lines.dxf"));
}

namespace {

// One solid green hatch whose boundary is a round polygon of Count
// vertices, radius 2 about (2.5, 2.5): enough edges that its fill at the
// map's size is painted band by band of rows.
std::string RoundHatch(Integer Count) {
  std::string T = "0\nSECTION\n2\nENTITIES\n0\nHATCH\n8\n0\n62\n3\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n"
                  "2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n3\n72\n0\n73\n1\n93\n" + std::to_string(Count) + "\n";
  for (Integer I = 0; I < Count; ++I) {
    const Double A = 2 * M_PI * I / Count;
    T += "10\n" + std::to_string(2.5 + 2 * std::cos(A)) + "\n20\n" + std::to_string(2.5 + 2 * std::sin(A)) + "\n";
  }
  return T + "97\n0\n75\n0\n76\n1\n98\n0\n0\nENDSEC\n0\nEOF\n";
}

}  // namespace

// Escape pressed as a user presses it while a heavy drawing becomes the
// background: while it is read, while it is drawn at the map's size, and
// while that picture is painted for the map the first time (the part that
// takes longest for a fill of very many edges). Each time the old
// background stays, pixel for pixel, and the status says it was stopped.
// Loaded to the end, the first paint of the map plays the drawing no more.
TEST_F(MapBackground, EscapeStopsAHeavyDrawingUpToItsFirstPaint) {
  TRestore<bool> EveryStep{TcdDXFImage::ReportEveryReadingStep, true};
  const std::vector<Double> Before{1, 4, 4, 1};
  TGraphic* Shown = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadPlanBackground(Before, Shown));
  const auto Old = Draw();
  WriteText("round.dxf", RoundHatch(24000));

  // Through to the end on a map of its own: how often each stage says
  // "(Esc stops)", the drawing shown, nothing offered once all is done.
  std::map<std::string, Integer> Reports;
  const std::vector<std::string> Stages{"Loading round.dxf: ", "Drawing round.dxf: ", "Painting round.dxf: "};
  {
    TRestore<std::function<bool()>> NoStop{BackgroundStopRequested, [] { return false; }};
    auto Scratch = NewMap();
    LoadSmallMap(Scratch.get());
    TPseudoSection2d* S = Scratch.get();
    auto Render = [S] { return std::unique_ptr<TBitmap>(S->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit)); };
    const auto Plain = Render();
    std::string Last;
    Scratch->FOnStatusText = [&](TObject*) {
      Last = S->FStatusText;
      for (const std::string& Stage : Stages)
        if (Last.rfind(Stage, 0) == 0 && Last.find(" % (Esc stops)") != std::string::npos) ++Reports[Stage];
    };
    AnswerFile(File("round.dxf"));
    QueueDialogAnswer(mrOk);
    Scratch->ExecuteCommand(miLoadBackground);
    EXPECT_EQ(LastMessage(), "");
    EXPECT_EQ(Last, "");
    Integer Played = 0;
    Scratch->FBackgroundImage->PaintBuffer = [&Played](HDC, const TRect&) { return ++Played, false; };
    const auto Loaded = Render();
    EXPECT_EQ(Played, 0) << "the first paint played the drawing again";
    const Integer X = S->BottomAxis()->CalcPosValue(2.2), Y = S->LeftAxis()->CalcPosValue(2.2);
    EXPECT_NE(Loaded->Image()->GetColor(X, Y), Plain->Image()->GetColor(X, Y));
  }
  // The paint says its share more than twice: a key at its first, middle
  // and last report are three moments.
  for (const std::string& Stage : Stages) ASSERT_GE(Reports[Stage], Stage == Stages[2] ? 3 : 1) << Stage;

  const struct {
    std::string Stage;
    Integer At;
  } Moments[] = {{Stages[0], 1},
                 {Stages[1], 1},
                 {Stages[2], 1},
                 {Stages[2], Reports[Stages[2]] / 2},
                 {Stages[2], Reports[Stages[2]]}};
  for (const auto& M : Moments) {
    SCOPED_TRACE(M.Stage + std::to_string(M.At));
    ClearShownDialogs();
    ClearDialogAnswers();
    Integer Seen = 0;
    bool Pressed = false;
    std::string Last;
    Map->FOnStatusText = [&](TObject*) {
      Last = Map->FStatusText;
      if (Last.rfind(M.Stage, 0) == 0 && Last.find("(Esc stops)") != std::string::npos && ++Seen == M.At) {
        Pressed = true;
        PostWindowSystemEscape();
      }
    };
    AnswerFile(File("round.dxf"));
    QueueDialogAnswer(mrOk);
    Map->ExecuteCommand(miLoadBackground);
    Map->FOnStatusText = TStatusTextEvent();
    ASSERT_TRUE(Pressed) << "no such moment";
    EXPECT_EQ(LastMessage(), "");
    EXPECT_EQ(Corners(), Before);
    EXPECT_EQ(Map->FBackgroundImage->Picture()->Graphic(), Shown);
    EXPECT_EQ(Last, Stopped("round.dxf"));
    const auto After = Draw();
    Integer Changed = 0;
    for (Integer Y = 0; Y < Old->Height(); ++Y)
      for (Integer X = 0; X < Old->Width(); ++X)
        Changed += Old->Image()->GetColor(X, Y) != After->Image()->GetColor(X, Y);
    EXPECT_EQ(Changed, 0) << "pixels of the map changed";
  }
}
// A drawing shown from the picture played while it loaded looks as the
// drawing played straight onto the map: its lines ending on the drawing's
// box (the last row and column of the picture) and their widths included.
TEST_F(MapBackground, APlayedBackgroundLooksAsTheDrawingPlayedOnTheMap) {
  const std::vector<Double> Before{1, 4, 4, 1};
  TGraphic* Shown = nullptr;
  ASSERT_NO_FATAL_FAILURE(LoadPlanBackground(Before, Shown));
  for (const bool MapShown : {true, false}) {
    SCOPED_TRACE(MapShown);
    Map->FMapImage->SetActive(MapShown);
    Map->FBackgroundImage->BufferMetafile = true;
    const auto Buffered = Draw();
    Map->FBackgroundImage->BufferMetafile = false;
    const auto Played = Draw();
    Integer Changed = 0;
    for (Integer Y = 0; Y < Played->Height(); ++Y)
      for (Integer X = 0; X < Played->Width(); ++X)
        Changed += Buffered->Image()->GetColor(X, Y) != Played->Image()->GetColor(X, Y);
    EXPECT_EQ(Changed, 0);
  }
}

namespace {

// A red grid of lines 2 units apart over a drawing box of 160 x 90.
std::string RedGrid160By90() {
  std::string T;
  auto G = [&T](int Code, const std::string& Value) { T += std::to_string(Code) + "\n" + Value + "\n"; };
  auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    G(0, "LINE"), G(8, "0"), G(62, "1"), G(10, std::to_string(X1)), G(20, std::to_string(Y1)),
        G(11, std::to_string(X2)), G(21, std::to_string(Y2));
  };
  G(0, "SECTION"), G(2, "HEADER"), G(9, "$ACADVER"), G(1, "AC1015"), G(0, "ENDSEC");
  G(0, "SECTION"), G(2, "ENTITIES");
  for (Integer Y = 0; Y <= 90; Y += 2) Line(0, Y, 160, Y);
  for (Integer X = 0; X <= 160; X += 2) Line(X, 0, X, 90);
  G(0, "ENDSEC"), G(0, "EOF");
  return T;
}

}  // namespace

// A grid as the background of a map zoomed in some 20 times near the
// drawing's lower edge: on the screen, and in the chart's ".emf" export
// saved and read back (at its exact size), every line of the grid lies
// within a pixel of its coordinates; so zoomed in some 100 times, where
// the drawing is painted at the map's scale (played from its recording, the
// lines stood pixels off). The drawing used to be recorded
// 0.09 % shorter than its frame (the screen's height in whole millimetres):
// its lines drifted up, pixels off the stations beside them.
TEST_F(MapBackground, AZoomedGridLiesOnItsCoordinatesOnTheScreenAndInTheExport) {
  RegisterDXFImageClass();
  StartChartEditorsOnce();
  StationGrid(0, 0, 40, 22.5);
  WriteText("grid.dxf", RedGrid160By90());
  AnswerFile(File("grid.dxf"));
  QueueDialogAnswer(mrOk);  // the preset rectangle accepted as it stands
  Map->ExecuteCommand(miLoadBackground);
  ASSERT_EQ(LastMessage(), "");
  ASSERT_EQ(Corners(), (std::vector<Double>{0, 90, 160, 0}));
  Map->FMapImage->SetActive(false);
  // Some 20 times, and some 100 times (the drawing then painted at the
  // map's scale, on the screen and into the export alike).
  for (const auto& Z : {std::array<Double, 4>{70, 90, 1, 5.5}, std::array<Double, 4>{79.6, 81.1, 1.9, 3.05}}) {
    SCOPED_TRACE(Z[1] - Z[0]);
    Map->ZoomToValues(Z[0], Z[1], Z[0], Z[1], Z[2], Z[3], Z[2], Z[3]);
    // Where the lines near the middle of the plot are red, against where
    // their coordinates map: the farthest off, in pixels.
    auto FarthestLine = [&](TBitmap& Shot) {
      auto Red = [&](Integer X, Integer Y) {
        const Cardinal C = Shot.Image()->GetColor(X, Y);
        return static_cast<Integer>(C & 0xFF) - static_cast<Integer>((C >> 8) & 0xFF) > 60;
      };
      Integer Farthest = 0, Seen = 0;
      const Integer Column = Map->BottomAxis()->CalcPosValue(81), Row = Map->LeftAxis()->CalcPosValue(3);
      for (const auto& [Rows, At] : {std::pair{true, 2}, {true, 4}, {false, 78}, {false, 80}, {false, 82}}) {
        const Integer Place = Rows ? Map->LeftAxis()->CalcPosValue(At) : Map->BottomAxis()->CalcPosValue(At);
        // Lines in view only (zoomed deep, some are off the plot).
        const TRect& Plot = Map->PlotRect;
        if (Rows ? Place <= Plot.Top || Place >= Plot.Bottom : Place <= Plot.Left || Place >= Plot.Right) continue;
        Integer Nearest = 10;
        for (Integer D = -9; D <= 9; ++D)
          if (Rows ? Red(Column, Place + D) : Red(Place + D, Row)) Nearest = std::min(Nearest, std::abs(D));
        Farthest = std::max(Farthest, Nearest);
        ++Seen;
      }
      return Seen > 0 ? Farthest : 99;
    };
    auto Shot = Draw();
    ASSERT_GT(Map->LeftAxis()->CalcPosValue(2) - Map->LeftAxis()->CalcPosValue(4), 100) << "zoomed in";
    EXPECT_LE(FarthestLine(*Shot), 1) << "screen";

    TEMFExportFormat Format;
    Format.SetPanel(Map.get());
    Format.SetWidth(600);
    Format.SetHeight(400);
    std::unique_ptr<TMetafile> Meta(Format.MakeMetafile());
    Meta->SaveToFile(File("grid.emf"));
    TMetafile Back;
    Back.LoadFromFile(File("grid.emf"));
    EXPECT_EQ(Back.MMWidth(), Meta->MMWidth());
    EXPECT_EQ(Back.MMHeight(), Meta->MMHeight());
    EXPECT_EQ(Back.Width(), 600);
    EXPECT_EQ(Back.Height(), 400);
    ENHMETAHEADER Header;
    ASSERT_NE(GetEnhMetaFileHeader(Back.Handle(), sizeof Header, &Header), 0u);
    EXPECT_EQ(Header.szlMicrometers.cx, 508000);  // the screen's 1920 x 1080 pixels at 96 an inch
    EXPECT_EQ(Header.szlMicrometers.cy, 285750);
    TBitmap Played;
    Played.SetPixelFormat(pf24bit);
    Played.SetSize(600, 400);
    PatBlt(Played.Canvas()->Handle(), 0, 0, 600, 400, WHITENESS);
    PlayEnhMetaFile(Played.Canvas()->Handle(), Back.Handle(), {0, 0, 600, 400});
    EXPECT_LE(FarthestLine(Played), 1) << "the export read back";
  }
  Map->FMapImage->SetActive(true);
}

// The red grid with four wells as plain points in its cells, loaded through
// "Load background", the map zoomed about a well by its own zoom from some
// 8 to some 300 times: every line in view lies within a pixel of its
// coordinates, and each well in view is a dot of a pixel or two within a
// pixel of its place. Played from the recording past some 20 times, the
// lines stood pixels off (5.5 at 100) and the wells grew into blocks.
TEST_F(MapBackground, ADeeplyZoomedPlanKeepsItsLinesAndWellsOnTheirCoordinates) {
  RegisterDXFImageClass();
  StationGrid(0, 0, 40, 22.5);
  std::string Plan = RedGrid160By90();
  const std::vector<std::pair<Double, Double>> Wells{{81, 3}, {79, 5}, {83, 1}, {81.8, 3.8}};
  std::string Points;
  for (const auto& [X, Y] : Wells)
    Points += "0\nPOINT\n8\n0\n10\n" + std::to_string(X) + "\n20\n" + std::to_string(Y) + "\n";
  Plan.insert(Plan.rfind("0\nENDSEC"), Points);
  WriteText("grid_wells.dxf", Plan);
  AnswerFile(File("grid_wells.dxf"));
  QueueDialogAnswer(mrOk);  // the preset rectangle accepted as it stands
  Map->ExecuteCommand(miLoadBackground);
  ASSERT_EQ(LastMessage(), "");
  Map->FMapImage->SetActive(false);
  for (const Double Zoom : {8.0, 20.0, 50.0, 100.0, 300.0}) {
    SCOPED_TRACE("zoom " + std::to_string(Zoom));
    const Double HalfX = 80 / Zoom, HalfY = 45 / Zoom * 1.7;  // the axes stretched apart
    Map->ZoomToValues(81.8 - HalfX, 81.8 + HalfX, 81.8 - HalfX, 81.8 + HalfX, 3.8 - HalfY, 3.8 + HalfY, 3.8 - HalfY,
                      3.8 + HalfY);
    auto Shot = Draw();
    const TRect& Plot = Map->PlotRect;
    const auto Inked = [&](Integer X, Integer Y) {
      return X > Plot.Left && Y > Plot.Top && X < Plot.Right && Y < Plot.Bottom &&
             (Shot->Image()->GetColor(X, Y) & 0xFFFFFF) != 0xFFFFFF;
    };
    const auto Red = [&](Integer X, Integer Y) {
      const Cardinal C = Shot->Image()->GetColor(X, Y);
      return static_cast<Integer>(C & 0xFF) - static_cast<Integer>((C >> 8) & 0xFF) > 60;
    };
    // Lines: looked for off the wells' rows and columns.
    const Integer Column = Map->BottomAxis()->CalcPosValue(81.7), Row = Map->LeftAxis()->CalcPosValue(3.7);
    Integer Lines = 0;
    for (Integer At = 0; At <= 160; At += 2)
      for (const bool Rows : {true, false}) {
        if (Rows && At > 90) continue;
        const Integer Place = Rows ? Map->LeftAxis()->CalcPosValue(At) : Map->BottomAxis()->CalcPosValue(At);
        if (Rows ? Place <= Plot.Top + 2 || Place >= Plot.Bottom - 2 : Place <= Plot.Left + 2 || Place >= Plot.Right - 2)
          continue;
        Integer Nearest = 10;
        for (Integer D = -9; D <= 9; ++D)
          if (Rows ? Red(Column, Place + D) : Red(Place + D, Row)) Nearest = std::min(Nearest, std::abs(D));
        EXPECT_LE(Nearest, 1) << (Rows ? "y = " : "x = ") << At;
        ++Lines;
      }
    EXPECT_GT(Lines, 0);
    Integer Seen = 0;
    for (const auto& [X, Y] : Wells) {
      const Integer PX = Map->BottomAxis()->CalcPosValue(X), PY = Map->LeftAxis()->CalcPosValue(Y);
      if (PX <= Plot.Left + 8 || PX >= Plot.Right - 8 || PY <= Plot.Top + 8 || PY >= Plot.Bottom - 8) continue;
      Integer L = 99, T = 99, R = -99, B = -99;
      for (Integer DY = -6; DY <= 6; ++DY)
        for (Integer DX = -6; DX <= 6; ++DX)
          if (Inked(PX + DX, PY + DY) && !Red(PX + DX, PY + DY)) {
            L = std::min(L, DX), R = std::max(R, DX), T = std::min(T, DY), B = std::max(B, DY);
          }
      ASSERT_LE(L, R) << "well " << X << ", " << Y;
      EXPECT_LE(R - L + 1, 2) << "well " << X << ", " << Y;
      EXPECT_LE(B - T + 1, 2) << "well " << X << ", " << Y;
      EXPECT_LE(std::max({-L, R, -T, B}), 1) << "well " << X << ", " << Y;
      ++Seen;
    }
    EXPECT_GT(Seen, 0);
  }
  Map->FMapImage->SetActive(true);
}
