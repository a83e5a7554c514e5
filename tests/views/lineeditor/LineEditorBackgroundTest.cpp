// The survey-line editor's backgrounds through its two buttons as a user
// works them: the popup's "Map", "Topography" and "Obs data", the web map
// against a server of the test, other mouse buttons hiding the background,
// and which way up the contour image lies.
#include "views/map/PseudoSection2d.h"
#include "views/ViewsResources.h"
#include "views/lineeditor/orbiskmaps.h"
#include "views/map/rectunit.h"
#include "views/lineeditor/schem.h"
#include "views/lineeditor/utmun.h"

#include "cad/picture/DXFImage.h"
#include "chart/engine/panel/Chart.h"
#include "chart/series/PlotToolsImage.h"
#include "chart/series/Series.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

class EditorBackground : public ::testing::Test {
protected:
  void SetUp() override {
    StartChartLibrary();
    RegisterViewForms();
    ClearDialogAnswers();
    ClearShownDialogs();
    Editor.reset(CreateForm<TFormsurv>(nullptr));
    Editor->Chart1->SetBounds(0, 0, 600, 500);
    // A 6 x 6 grid of stations 100 m apart whose elevation grows northwards;
    // those west of x = 200 have no measured value.
    adata& P = Editor->Points();
    for (Integer I = 0; I < 6; ++I)
      for (Integer J = 0; J < 6; ++J) {
        fdata D;
        D.X = 500000 + 100 * I;
        D.Y = 5240000 + 100 * J;
        D.Z = 10 * J;
        D.Value = I < 2 ? NoDataValue : I + J;
        D.Name = std::to_string(6 * I + J + 1);
        P.push_back(D);
      }
    Editor->ResetEditor(1);
    Draw();
    Folder = TestTempFolder("editor_background");
  }
  void TearDown() override {
    ClearDialogAnswers();
    std::remove(Settings.c_str());
  }
  std::unique_ptr<TBitmap> Draw() {
    return std::unique_ptr<TBitmap>(Editor->Chart1->RenderBitmap(clWhite, {0, 0, 600, 500}, pf24bit));
  }
  // The popup's item chosen after a left press on "Load map as background".
  void Choose(const std::string& Item) {
    QueueDialogAnswer(mrOk, Item);
    Editor->SpeedButton8MouseDown(Editor->SpeedButton8, mbLeft, {}, 2, 2);
    Application->ProcessMessages();  // the chosen command runs from the event loop
  }
  std::string LastMessage() const {
    for (auto It = ShownDialogs().rbegin(); It != ShownDialogs().rend(); ++It)
      if (It->Kind == "MessageDlg" || It->Kind == "MessageBox") return It->Text;
    return "";
  }
  std::vector<Double> Corners() const {
    TPointSeries* S = Editor->FBackgroundSeries;
    if (!S || S->PointCount() != 2) return {};
    return {S->XValues()->ValueAt(0), S->YValues()->ValueAt(0), S->XValues()->ValueAt(1), S->YValues()->ValueAt(1)};
  }
  Cardinal ColorAt(TBitmap* Shot, Double X, Double Y) const {
    return Shot->Image()->GetColor(Editor->Chart1->BottomAxis()->CalcPosValue(X), Editor->Chart1->LeftAxis()->CalcPosValue(Y));
  }

  std::unique_ptr<TFormsurv> Editor;
  std::string Folder;
  std::string Settings = TestTempPath("editor_web_map.in");
  TRestore<std::string> KeepSettings{StaticMapSettingsFile, Settings};
  TRestore<Integer> KeepZone{UtmZone};
};

TEST_F(EditorBackground, MapTopographyAndObsDataFromThePopup) {
  // "Map": a bitmap over the rectangle the user gives.
  const std::string Photo = Folder + "/photo.bmp";
  BlankPicture(30, 20)->SaveToFile(Photo);
  QueueDialogAnswer(mrOk, "Map");
  QueueDialogAnswer(mrOk, Photo);
  TDialogAnswer Rect;
  Rect.Action = [](TObject* D) {
    auto* F = dynamic_cast<Trectfrm*>(D);
    ASSERT_NE(F, nullptr);
    F->Edit1->SetText("500100");
    F->Edit2->SetText("5240400");
    F->Edit3->SetText("500300");
    F->Edit4->SetText("5240100");
  };
  QueueDialogAnswer(Rect);
  Editor->SpeedButton8MouseDown(Editor->SpeedButton8, mbLeft, {}, 2, 2);
  Application->ProcessMessages();
  EXPECT_EQ(LastMessage(), "");
  ASSERT_NE(Editor->FBackgroundImage, nullptr);
  EXPECT_TRUE(Editor->FBackgroundImage->Active());
  EXPECT_EQ(Editor->Chart1->Tools()->ToolAt(0), Editor->FBackgroundImage);
  EXPECT_EQ(Corners(), (std::vector<Double>{500100, 5240400, 500300, 5240100}));
  EXPECT_EQ(Editor->FBackgroundImage->Picture()->Width(), 30);

  // Another button hides it without losing it.
  for (const TMouseButton B : {mbRight, mbMiddle}) {
    Editor->FBackgroundImage->SetActive(true);
    Editor->SpeedButton8MouseDown(Editor->SpeedButton8, B, {}, 2, 2);
    EXPECT_FALSE(Editor->FBackgroundImage->Active());
    Editor->FBackgroundImage->SetActive(true);
    Editor->SpeedButton10MouseDown(Editor->SpeedButton10, B, {}, 2, 2);
    EXPECT_FALSE(Editor->FBackgroundImage->Active());
  }
  EXPECT_EQ(Editor->FBackgroundImage->Picture()->Width(), 30);

  // "Topography" replaces it: every station, grey (low) to white (high).
  Choose("Topography");
  EXPECT_EQ(LastMessage(), "");
  EXPECT_TRUE(Editor->FBackgroundImage->Active());
  EXPECT_EQ(Editor->Chart1->Tools()->ToolAt(0), Editor->FBackgroundImage);
  EXPECT_EQ(Corners(), (std::vector<Double>{500000, 5240000, 500500, 5240500}));
  EXPECT_EQ(Editor->FBackgroundKind, 0);
  // The field grows northwards: its high (white) values show at the top.
  auto Shot = Draw();
  const Cardinal South = ColorAt(Shot.get(), 500250, 5240030), North = ColorAt(Shot.get(), 500250, 5240470);
  EXPECT_GT(North & 0xFF, (South & 0xFF) + 80) << std::hex << South << " " << North;
  EXPECT_EQ(Editor->FBackgroundImage->VertInverted, !Editor->Chart1->LeftAxis()->Inverted());

  // "Obs data": the stations without a measured value take no part.
  Choose("Obs data");
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(Editor->FBackgroundKind, 1);
  EXPECT_EQ(Corners(), (std::vector<Double>{500200, 5240000, 500500, 5240500}));
  EXPECT_EQ(ContourScratchMap->FFillPalette()->Colors.size(), 6u);
  // The map's own contour image stays white to black after the editor's.
  auto Map = NewMap();
  std::string Problem;
  TXYZPoints Points;
  for (Integer I = 0; I < 9; ++I) Points.push_back({Double(I % 3), Double(I / 3), Double(I)});
  ASSERT_TRUE(Map->ShowPointsBackground(Points, Problem)) << Problem;
  EXPECT_EQ(ContourScratchMap, nullptr);

  // Too few stations with values: said, the background stays.
  for (fdata& P : Editor->Points())
    if (P.X > 500200) P.Value = NoDataValue;
  for (fdata& P : Editor->Points())
    if (P.X == 500200 && P.Y > 5240100) P.Value = NoDataValue;
  Choose("Obs data");
  EXPECT_NE(LastMessage().find("2 of 36 stations have one"), std::string::npos) << LastMessage();
  EXPECT_EQ(Corners(), (std::vector<Double>{500200, 5240000, 500500, 5240500}));
  EXPECT_TRUE(Editor->FBackgroundImage->Active());
}

TEST_F(EditorBackground, TheWebMapIsFetchedBeforeAnythingChanges) {
  Integer W = 0, H = 0;
  StaticMapImageSize(Editor->Chart1->BottomAxis()->ScaleLength(), Editor->Chart1->LeftAxis()->ScaleLength(), W, H);
  ASSERT_GT(W, 0);
  auto Road = BlankPicture(W, H);
  for (Integer I = 0; I <= 1000; ++I)
    Road->Image()->SetColor(W / 10 + (W * 8 / 10) * I / 1000, H / 10 + (H * 7 / 10) * I / 1000, StaticMapMarker);
  const std::string RoadGif = GifBytes(Road.get()), SkyGif = GifBytes(BlankPicture(W, H).get());
  std::string Reply = "maps";
  TLocalHttpServer Server([&](const THttpRequest& R) {
    if (Reply == "404") return THttpReply::Error(404, "Not Found");
    return THttpReply::Ok("image/gif", R.Target.find("roadmap") != std::string::npos ? RoadGif : SkyGif);
  });
  std::ofstream(Settings) << "[StaticMap]\nScheme=http\nHost=" + Server.Host() + "\n";
  auto AnswerZone = [] {
    TDialogAnswer A;
    A.Action = [](TObject* D) {
      auto* F = dynamic_cast<Tutmfrm*>(D);
      ASSERT_NE(F, nullptr);
      F->SpinEdit1->SetValue(33);
      F->CheckBox1->SetChecked(false);
    };
    QueueDialogAnswer(A);
  };
  AnswerZone();
  Editor->SpeedButton10MouseDown(Editor->SpeedButton10, mbLeft, {}, 2, 2);
  EXPECT_EQ(LastMessage(), "");
  ASSERT_NE(Editor->FBackgroundImage, nullptr);
  EXPECT_TRUE(Editor->FBackgroundImage->Active());
  EXPECT_EQ(Editor->Chart1->Tools()->ToolAt(0), Editor->FBackgroundImage);
  const std::vector<Double> Before = Corners();
  ASSERT_EQ(Before.size(), 4u);
  const TRect& R = Editor->Chart1->PlotRect;
  EXPECT_DOUBLE_EQ(Before[0], Editor->Series1->XScreenToValue(R.Left));
  EXPECT_DOUBLE_EQ(Before[3], Editor->Series1->YScreenToValue(R.Bottom));
  const Integer Width = Editor->FBackgroundImage->Picture()->Width();
  EXPECT_GT(Width, 0);

  // Zoomed elsewhere, a failed request keeps picture and rectangle.
  Editor->Chart1->BottomAxis()->SetFixedRange(500100, 500200);
  Draw();
  Reply = "404";
  AnswerZone();
  Editor->SpeedButton10MouseDown(Editor->SpeedButton10, mbLeft, {}, 2, 2);
  EXPECT_NE(LastMessage().find("HTTP status 404"), std::string::npos) << LastMessage();
  EXPECT_EQ(Corners(), Before);
  EXPECT_EQ(Editor->FBackgroundImage->Picture()->Width(), Width);
  EXPECT_TRUE(Editor->FBackgroundImage->Active());
}

}  // namespace

namespace {

// Whether the pixel at (X, Y) of Shot is inked (not white).
bool InkedAt(TBitmap* Shot, Integer X, Integer Y) {
  return X >= 0 && Y >= 0 && X < Shot->Width() && Y < Shot->Height() &&
         (Shot->Image()->GetColor(X, Y) & 0xFFFFFF) != 0xFFFFFF;
}

}  // namespace

// A corridor of wells 1000 x 5 units shown by "Map" over the editor's plot
// as the map shows it: its four sides on the picture's outer pixels, and,
// zoomed in about a well, each well a dot of a pixel or two on its place
// (played from its recording over the frame, as the editor did, a well
// stood 3 pixels off its place).
TEST_F(EditorBackground, ADrawingLiesOnItsFrameAndItsWellsStayDots) {
  const bool Registered = IsCadDrawingFile("a.dxf");
  RegisterDXFImageClass();
  TScopeGuard Unregister([Registered] {
    if (!Registered) UnregisterDXFImageClass();
  });
  Editor->Chart1->SetBounds(0, 0, 1920, 1080);
  // Only the drawing inks the plot.
  for (TChartAxis* A : {Editor->Chart1->LeftAxis(), Editor->Chart1->BottomAxis()}) A->Grid()->SetVisible(false);
  Editor->Chart1->LeftAxis()->SetFixedRange(0, 5);
  Editor->Chart1->BottomAxis()->SetFixedRange(0, 1000);
  const auto Shot = [this] {
    return std::unique_ptr<TBitmap>(Editor->Chart1->RenderBitmap(clWhite, {0, 0, 1920, 1080}, pf24bit));
  };
  Shot();
  QueueDialogAnswer(mrOk);  // "Set rectangle" preset to the drawing's box
  ASSERT_TRUE(Editor->LoadBackgroundFile(std::string(SURVEY_TEST_DATA "/cad/corridor_wells_1000x5.dxf")));
  EXPECT_EQ(LastMessage(), "");
  EXPECT_EQ(Corners(), (std::vector<Double>{0, 5, 1000, 0}));
  auto Whole = Shot();
  const TRect R = NormalizedRect(Editor->FBackgroundImage->PictureRect);
  ASSERT_GT(R.Right - R.Left, 1000);
  Integer Top = 0, Bottom = 0, Left = 0, Right = 0;
  for (Integer X = R.Left; X <= R.Right; ++X) Top += InkedAt(Whole.get(), X, R.Top), Bottom += InkedAt(Whole.get(), X, R.Bottom);
  for (Integer Y = R.Top; Y <= R.Bottom; ++Y) Left += InkedAt(Whole.get(), R.Left, Y), Right += InkedAt(Whole.get(), R.Right, Y);
  const Integer Across = R.Right - R.Left + 1, Down = R.Bottom - R.Top + 1;
  EXPECT_GE(Top, Across * 9 / 10);
  EXPECT_GE(Bottom, Across * 9 / 10) << "the bottom side off the picture's last row " << R.Bottom;
  EXPECT_GE(Left, Down * 9 / 10);
  EXPECT_GE(Right, Down * 9 / 10);

  for (const Double Zoom : {20.0, 100.0}) {
    SCOPED_TRACE("zoom " + std::to_string(Zoom));
    Editor->Chart1->BottomAxis()->SetFixedRange(480 - 500 / Zoom, 480 + 500 / Zoom);
    Editor->Chart1->LeftAxis()->SetFixedRange(2.5 - 2.5 / Zoom, 2.5 + 2.5 / Zoom);
    auto Near = Shot();
    const Integer PX = Editor->Chart1->BottomAxis()->CalcPosValue(480), PY = Editor->Chart1->LeftAxis()->CalcPosValue(2.5);
    Integer L = 99, T = 99, Rt = -99, B = -99;
    for (Integer DY = -12; DY <= 12; ++DY)
      for (Integer DX = -12; DX <= 12; ++DX)
        if (InkedAt(Near.get(), PX + DX, PY + DY)) L = std::min(L, DX), Rt = std::max(Rt, DX), T = std::min(T, DY), B = std::max(B, DY);
    ASSERT_LE(L, Rt) << "no well at its place";
    EXPECT_LE(Rt - L + 1, 2);
    EXPECT_LE(B - T + 1, 2);
    EXPECT_LE(std::max({-L, Rt, -T, B}), 1);
  }
}
