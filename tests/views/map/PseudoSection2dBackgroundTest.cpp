// The web map behind the contour map, run as the popup menu's commands 10 and
// 11 against a server of the test: the picture placed over the plotted
// rectangle in the zone the user confirms, kilometre maps, and every failure
// leaving the background as it was.
#include "views/map/PseudoSection2d.h"
#include "views/lineeditor/orbiskmaps.h"
#include "views/lineeditor/utmun.h"

#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Spin.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Restore.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The satellite picture's colours: north (its upper half) and south.
constexpr Cardinal SectionNorth = 0x30A040, SectionSouth = 0xA04030;

// A road map with the marker path from (10 %, 10 %) to (90 %, 80 %), and a
// satellite picture of two halves, both W x H.
struct TPictures {
  std::string Road, Sky;
  Integer PathWidth = 0, PathHeight = 0;
  TPictures(Integer W, Integer H) {
    const auto B = BlankPicture(W, H);
    const Integer X0 = W / 10, Y0 = H / 10, X1 = W * 9 / 10, Y1 = H * 8 / 10;
    for (Integer I = 0; I <= 1000; ++I)
      B->Image()->SetColor(X0 + (X1 - X0) * I / 1000, Y0 + (Y1 - Y0) * I / 1000, StaticMapMarker);
    Road = GifBytes(B.get());
    B->Canvas()->Brush()->SetColor(static_cast<TColor>(SectionNorth));
    B->Canvas()->FillRect({0, 0, W, H / 2});
    B->Canvas()->Brush()->SetColor(static_cast<TColor>(SectionSouth));
    B->Canvas()->FillRect({0, H / 2, W, H});
    Sky = GifBytes(B.get());
    PathWidth = X1 - X0;
    PathHeight = Y1 - Y0;
  }
};

class WebMapCommand : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterViewForms();
    ClearDialogAnswers();
    ClearShownDialogs();
    Map = NewMap();
  }
  void TearDown() override {
    ClearDialogAnswers();
    std::remove(Settings.c_str());
  }

  // A 6 x 6 grid over 1000 m (or 1 km) near 15 E 47.3 N in zone 33, drawn.
  void LoadMap(Double Unit) {
    Map->RestartVertices();
    for (Integer I = 0; I < 6; ++I)
      for (Integer J = 0; J < 6; ++J) Map->AddPoint("", 0, (500000 + 200 * I) / Unit, (5240000 + 200 * J) / Unit, I + J + 1);
    Map->FChartKind = 1;
    Map->ApplyChartKind();
    Map->BuildTriangles(true);
    Map->ComputeLevels();
    Map->RedrawMap(Map.get());
    std::unique_ptr<TBitmap>(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
  }
  void Configure(const std::string& Text) { std::ofstream(Settings) << Text; }
  void AnswerZone(Integer Zone, bool Km) {
    TDialogAnswer A;
    A.Result = mrOk;
    A.Action = [Zone, Km](TObject* D) {
      auto* F = dynamic_cast<Tutmfrm*>(D);
      ASSERT_NE(F, nullptr);
      F->SpinEdit1->SetValue(Zone);
      F->CheckBox1->SetChecked(Km);
    };
    QueueDialogAnswer(A);
  }
  // The last message box's text ("" when none was shown).
  std::string LastMessage() const {
    for (auto It = ShownDialogs().rbegin(); It != ShownDialogs().rend(); ++It)
      if (It->Kind != "ShowModal") return It->Text;
    return "";
  }
  // The size of the pictures the map asks for.
  TPictures PicturesForMap() {
    Integer W = 0, H = 0;
    StaticMapImageSize(Map->BottomAxis()->ScaleLength(), Map->LeftAxis()->ScaleLength(), W, H);
    return TPictures(W, H);
  }

  std::unique_ptr<TPseudoSection2d> Map;
  std::string Settings = TestTempPath("web_map.in");
  TRestore<std::string> KeepSettings{StaticMapSettingsFile, Settings};
  TRestore<Integer> KeepZone{UtmZone};
};

// The four coordinates of the request's marker path.
std::vector<Double> PathOf(const std::string& Target) {
  const size_t At = Target.find("weight:2"), End = Target.find('&', At);
  std::string Path = Target.substr(At + 8, End - At - 8);
  for (size_t P; (P = Path.find("%7C")) != std::string::npos;) Path.replace(P, 3, " ");
  for (char& C : Path)
    if (C == ',') C = ' ';
  std::istringstream In(Path);
  std::vector<Double> V;
  for (Double D; In >> D;) V.push_back(D);
  return V;
}

}  // namespace

TEST_F(WebMapCommand, ThePictureGoesBehindTheMapOverThePlottedRectangle) {
  LoadMap(1);
  const TPictures P = PicturesForMap();
  std::string Reply = "maps";
  TLocalHttpServer Server([&](const THttpRequest& R) {
    if (Reply == "404") return THttpReply::Error(404, "Not Found");
    return THttpReply::Ok("image/gif", R.Target.find("roadmap") != std::string::npos ? P.Road : P.Sky);
  });
  Configure("[StaticMap]\nScheme=http\nHost=" + Server.Host() + "\n");
  AnswerZone(33, false);
  Map->ExecuteCommand(miLoadWebMap);
  EXPECT_EQ(LastMessage(), "") << "no message";
  ASSERT_NE(Map->FBackgroundImage, nullptr);
  EXPECT_TRUE(Map->FBackgroundImage->Active());
  EXPECT_EQ(Map->Tools()->ToolAt(0), Map->FBackgroundImage);  // drawn before the map
  EXPECT_EQ(UtmZone, 33);
  EXPECT_EQ(Map->FBackgroundImage->Picture()->Width(), P.PathWidth);
  EXPECT_EQ(Map->FBackgroundImage->Picture()->Height(), P.PathHeight);
  // The picture spans the plotted rectangle.
  TPointSeries* S = Map->FBackgroundSeries;
  ASSERT_EQ(S->PointCount(), 2);
  EXPECT_TRUE(S->ExcludeFromHorizRange && S->ExcludeFromVertRange);  // the axes keep to the survey
  EXPECT_DOUBLE_EQ(S->XValues()->ValueAt(0), Map->BottomAxis()->PixelToValue(Map->PlotRect.Left));
  EXPECT_DOUBLE_EQ(S->YValues()->ValueAt(0), Map->LeftAxis()->PixelToValue(Map->PlotRect.Top));
  EXPECT_DOUBLE_EQ(S->XValues()->ValueAt(1), Map->BottomAxis()->PixelToValue(Map->PlotRect.Right));
  EXPECT_DOUBLE_EQ(S->YValues()->ValueAt(1), Map->LeftAxis()->PixelToValue(Map->PlotRect.Bottom));
  EXPECT_EQ(Map->FMapImage->Transparency, 50);
  // The satellite's colours show through the map's bands, half of each,
  // north up: at a fifth of the plot's height the picture's upper half, at
  // nine tenths its lower half.
  auto Pixels = [&] {
    std::unique_ptr<TBitmap> Shot(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
    const TRect& R = Map->PlotRect;
    const Integer X = (R.Left + R.Right) / 2, H = R.Bottom - R.Top;
    return std::pair<Cardinal, Cardinal>{Shot->Image()->GetColor(X, R.Top + H / 5),
                                         Shot->Image()->GetColor(X, R.Top + H * 9 / 10)};
  };
  const auto Over = Pixels();
  Map->FBackgroundImage->SetActive(false);
  Map->AfterDrawMap(Map.get());
  const auto Alone = Pixels();
  for (const Integer Shift : {0, 8, 16}) {
    auto Channel = [Shift](Cardinal C) { return static_cast<Integer>((C >> Shift) & 0xFF); };
    EXPECT_NEAR(Channel(Over.first), (Channel(SectionNorth) + Channel(Alone.first)) / 2, 3) << std::hex << Over.first;
    EXPECT_NEAR(Channel(Over.second), (Channel(SectionSouth) + Channel(Alone.second)) / 2, 3) << std::hex << Over.second;
  }
  Map->FBackgroundImage->SetActive(true);
  Map->AfterDrawMap(Map.get());

  // A failed request keeps picture and rectangle and says why.
  const Double Left = S->XValues()->ValueAt(0);
  Map->BottomAxis()->SetFixedRange(Left + 100, Left + 300);
  std::unique_ptr<TBitmap>(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit));
  Reply = "404";
  AnswerZone(33, false);
  Map->ExecuteCommand(miLoadWebMap);
  EXPECT_NE(LastMessage().find("HTTP status 404"), std::string::npos) << LastMessage();
  EXPECT_EQ(S->XValues()->ValueAt(0), Left);
  EXPECT_EQ(Map->FBackgroundImage->Picture()->Width(), P.PathWidth);

  // Removing it hides it; the map is opaque again.
  Map->ExecuteCommand(miRemoveBackground);
  EXPECT_FALSE(Map->FBackgroundImage->Active());
  EXPECT_EQ(Map->FMapImage->Transparency, 0);
}

TEST_F(WebMapCommand, KilometreMapsAskForTheSamePlaceAsMetreMaps) {
  std::vector<Double> Paths[2];
  for (const bool Km : {false, true}) {
    LoadMap(Km ? 1000 : 1);
    const TPictures P = PicturesForMap();
    TLocalHttpServer Server([&](const THttpRequest& R) {
      return THttpReply::Ok("image/gif", R.Target.find("roadmap") != std::string::npos ? P.Road : P.Sky);
    });
    Configure("[StaticMap]\nScheme=http\nHost=" + Server.Host() + "\n");
    AnswerZone(-33, Km);  // south: the northings lose the false northing
    Map->ExecuteCommand(miLoadWebMap);
    ASSERT_FALSE(Server.Requests().empty());
    Paths[Km] = PathOf(Server.Requests()[0].Target);
  }
  // The plots differ a little (their labels are of other widths), the place not.
  ASSERT_EQ(Paths[0].size(), 4u);
  ASSERT_EQ(Paths[1].size(), 4u);
  for (size_t K = 0; K < 4; ++K) EXPECT_NEAR(Paths[0][K], Paths[1][K], 1e-3) << K;
  EXPECT_NEAR(Paths[0][0], -42.98, 0.01);  // 5240 km north of the south pole
}

TEST_F(WebMapCommand, NothingIsAskedWithoutAServiceOrInZoneZero) {
  LoadMap(1);
  TLocalHttpServer Server([](const THttpRequest&) { return THttpReply::Error(500, "Oops"); });
  // No service: the message names the keys; not even the zone is asked.
  Map->ExecuteCommand(miLoadWebMap);
  EXPECT_NE(LastMessage().find("\"Host\""), std::string::npos) << LastMessage();
  EXPECT_EQ(ShownDialogs().size(), 1u);
  Configure("[StaticMap]\nScheme=http\nHost=" + Server.Host() + "\n");
  AnswerZone(0, false);
  UtmZone = 31;
  Map->ExecuteCommand(miLoadWebMap);
  EXPECT_NE(LastMessage().find("There is no UTM zone 0"), std::string::npos) << LastMessage();
  EXPECT_EQ(UtmZone, 31);
  EXPECT_TRUE(Server.Requests().empty());
  EXPECT_EQ(Map->FBackgroundImage, nullptr);
  // Removing a background that was never loaded only repaints.
  Map->ExecuteCommand(miRemoveBackground);
  EXPECT_EQ(Map->FBackgroundImage, nullptr);
}
