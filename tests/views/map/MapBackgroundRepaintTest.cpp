// A drawing behind the shown map (and the line editor), in its window: repaints of the same frame
// (the window uncovered, a form closed over it, a status message, the whole
// chart invalidated, the plan graphs' repaints) show the tool's buffer and
// paint the drawing no more; a new frame (a zoom) shows the last picture
// scaled in its paint and paints the drawing after it, from the event loop,
// where Escape stops it and a new zoom starts it again for that zoom. The
// drawing's paints are counted through the tool's player.
#include "views/map/PseudoSection2d.h"
#include "views/map/PseudoSection2dBackground.h"
#include "cad/picture/DXFImage.h"
#include "views/lineeditor/schem.h"
#include "chart/engine/panel/Chart.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/ScreenImage.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/ScopeGuard.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Count blue lines, each from (I / Count * 5, 0.5) to (I / Count * 5, 4.5),
// in the map's units: a recording large enough that its play looks for
// Escape many times.
std::string ManyUprightLines(Integer Count) {
  std::string T = "0\nSECTION\n2\nENTITIES\n";
  for (Integer I = 0; I < Count; ++I) {
    const std::string X = std::to_string(5.0 * I / Count);
    T += "0\nLINE\n8\n0\n62\n5\n10\n" + X + "\n20\n0.5\n11\n" + X + "\n21\n4.5\n";
  }
  return T + "0\nENDSEC\n0\nEOF\n";
}

class MapRepaint : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    RegisterViewForms();
    Registered = IsCadDrawingFile("a.dxf");
    RegisterDXFImageClass();
    Form = NewForm(40, 40, 640, 440);
    Map = new TPseudoSection2d(Form);
    Map->SetParent(Form);
    Map->SetBounds(0, 0, 600, 400);
    LoadSmallMap(Map);
    // Only the drawing colours the plot.
    Map->FMapImage->SetActive(false);
    Map->FOnStatusText = [this](TObject*) { Said.push_back(Map->FStatusText); };
    Form->Show();
    Settle();
    const std::string Folder = TestTempFolder("map_repaint");
    File = Folder + "/lines.dxf";
    std::ofstream(File, std::ios::binary) << ManyUprightLines(30000);
    QueueDialogAnswer(mrOk);  // "Set rectangle" as preset: the drawing's box
    ASSERT_TRUE(Map->LoadBackgroundFile(File));
    Tool = Map->FBackgroundImage;
    ASSERT_NE(Tool, nullptr);
    ASSERT_TRUE(Tool->PlayAside);
    // Every paint of the drawing (its recording played or the drawing
    // painted) goes through the tool's player: counted, and whether it ran
    // inside a paint of the window.
    auto Player = Tool->PlayPicture;
    ASSERT_TRUE(Player);
    Tool->PlayPicture = [this, Player](HDC Dc, const TRect& Frame, const TPlayStop& Stop) {
      ++Plays;
      if (Map->PaintingWindow()) ++PlaysInPaint;
      return Player(Dc, Frame, Stop);
    };
    Map->Invalidate();
    Settle();
    Plays = PlaysInPaint = 0;
  }
  void TearDown() override {
    ControlsTest::TearDown();
    if (!Registered) UnregisterDXFImageClass();
  }
  // Paints what waits and runs what the loop was asked to run after it.
  void Settle() {
    Application->ProcessMessages();
    PumpUntil([this] { return !Tool || !Tool->AsidePending(); }, 30000);
    Application->ProcessMessages();
  }
  // A zoom of the map's axes to X0..X1, Y0..Y1, as a zoom leaves them.
  void ZoomTo(Double X0, Double X1, Double Y0, Double Y1) {
    Map->BottomAxis()->SetFixedRange(X0, X1);
    Map->LeftAxis()->SetFixedRange(Y0, Y1);
    Map->Invalidate();
  }
  // The window's pixel at map position (X, Y) is inked by the drawing's lines
  // (blue) somewhere within Reach pixels across.
  bool BlueNear(Double X, Double Y, Integer Reach) {
    const auto Shot = GetWindowScreenImage(Map->Handle());
    const Integer PX = Map->BottomAxis()->CalcPosValue(X), PY = Map->LeftAxis()->CalcPosValue(Y);
    for (Integer D = -Reach; D <= Reach; ++D) {
      const COLORREF C = PixelAt(Shot, PX + D, PY);
      if (C != CLR_INVALID && ((C >> 16) & 0xFF) > 150 && (C & 0xFF) < 100) return true;
    }
    return false;
  }
  bool Registered = false;
  TForm* Form = nullptr;
  TPseudoSection2d* Map = nullptr;
  TChartImageTool* Tool = nullptr;
  std::string File;
  std::vector<std::string> Said;
  Integer Plays = 0, PlaysInPaint = 0;
};

}  // namespace

// Every repaint of an unchanged frame shows the buffer, on the contour map
// and on the plan graphs; only a new frame paints the drawing, once, and
// never inside a paint.
TEST_F(MapRepaint, OnlyANewFramePaintsTheDrawingAndNeverInsideAPaint) {
  const struct {
    const char* Name;
    std::function<void()> Repaint;
  } Paths[] = {
      {"window uncovered", [this] { InvalidateRect(Map->Handle(), nullptr, false); }},
      {"chart invalidated", [this] { Map->Invalidate(); }},
      {"status message", [this] { Map->ShowStatus("Saved"); }},
      {"form closed over the map",
       [this] {
         TForm* Over = NewForm(60, 60, 300, 200);
         Over->Show();
         Application->ProcessMessages();
         Over->Hide();
       }},
  };
  for (const Integer Kind : {1, 2}) {
    SCOPED_TRACE("chart kind " + std::to_string(Kind));
    if (Map->FChartKind != Kind) {
      Map->FChartKind = Kind;
      Map->ApplyChartKind();
      Map->FMapImage->SetActive(false);
      Map->Invalidate();
      Settle();
    }
    Plays = PlaysInPaint = 0;
    for (const auto& P : Paths) {
      P.Repaint();
      Settle();
      EXPECT_EQ(Plays, 0) << P.Name;
    }
    EXPECT_GT(Map->DrawCount(), 0);
    // A zoom: the drawing painted once, after the paint.
    ZoomTo(1, 3, 1, 3);
    Settle();
    EXPECT_EQ(Plays, 1);
    EXPECT_EQ(PlaysInPaint, 0);
    EXPECT_TRUE(BlueNear(2, 2, 2));
    for (const auto& P : Paths) {
      P.Repaint();
      Settle();
      EXPECT_EQ(Plays, 1) << P.Name;
    }
    ZoomTo(0, 5, 0, 5);
    Settle();
    EXPECT_EQ(Plays, 2);
    EXPECT_EQ(PlaysInPaint, 0);
  }
  // A picture of the chart, a page or a metafile paints at its own
  // resolution, never from the window's buffer.
  std::unique_ptr<TMetafile> Meta(Map->RenderMetafile(true, {0, 0, 600, 400}));
  EXPECT_EQ(Plays, 3);
}

// A zoom's paint of the drawing is stopped by Escape: the last picture stays
// shown scaled (no paint of the window paints the drawing meanwhile), the
// status says so, and the next zoom paints it again. A zoom while it paints
// stops it and paints the new frame instead.
TEST_F(MapRepaint, EscapeOrANewZoomStopsAZoomsPaint) {
  Integer Reports = 0;
  // The first report comes before the paint starts; the second from
  // within it.
  std::function<void()> WhilePainting;
  const auto Say = Tool->OnAsideProgress;
  Tool->OnAsideProgress = [&](Integer Percent) {
    if (Percent >= 0 && ++Reports == 2 && WhilePainting) WhilePainting();
    Say(Percent);
  };
  // Through to the end, the paint looks for Escape again and again.
  ZoomTo(1, 4, 1, 4);
  Settle();
  ASSERT_EQ(Plays, 1);
  ASSERT_GE(Reports, 3);
  EXPECT_EQ(Said.back(), "");

  Reports = 0;
  WhilePainting = [] { PostWindowSystemEscape(); };
  ZoomTo(2, 3, 2, 3);
  Settle();
  EXPECT_EQ(Plays, 2);
  EXPECT_EQ(Reports, 2) << "the paint went on after Escape";
  EXPECT_EQ(Said.back(), "Painting lines.dxf stopped: the last picture is shown scaled until the next zoom");
  // The last picture scaled: its lines still where they lie.
  EXPECT_TRUE(BlueNear(2.5, 2.5, 8));
  Map->Invalidate();
  InvalidateRect(Map->Handle(), nullptr, false);
  Settle();
  EXPECT_EQ(Plays, 2) << "a repaint of the stopped frame painted the drawing";
  EXPECT_EQ(PlaysInPaint, 0);

  // A new zoom while it paints: that paint stops, the new frame is painted.
  Reports = 0;
  WhilePainting = [this] { ZoomTo(0.5, 4.5, 0.5, 4.5); };
  ZoomTo(1.5, 3.5, 1.5, 3.5);
  Settle();
  EXPECT_EQ(Plays, 4);
  EXPECT_EQ(PlaysInPaint, 0);
  EXPECT_EQ(Said.back(), "");
  Plays = 0;
  Map->Invalidate();
  Settle();
  EXPECT_EQ(Plays, 0) << "the buffer is not the last zoom's";
  EXPECT_TRUE(BlueNear(2.5, 2.5, 2));
}

// The line editor shows a drawing as the map does: its repaints show the
// buffer, a zoom paints the drawing once, after its paint.
TEST_F(MapRepaint, TheLineEditorPaintsItsDrawingOnlyForANewFrame) {
  auto* Editor = CreateForm<TFormsurv>(nullptr);
  FForms.push_back(Editor);
  adata& P = Editor->Points();
  for (Integer I = 0; I < 6; ++I) {
    fdata D;
    D.X = I;
    D.Y = I % 2 ? 0.5 : 4.5;
    D.Z = 0;
    D.Value = NoDataValue;
    D.Name = std::to_string(I + 1);
    P.push_back(D);
  }
  Editor->ResetEditor(1);
  Editor->SetBounds(60, 60, 700, 500);
  Editor->Show();
  Application->ProcessMessages();
  QueueDialogAnswer(mrOk);
  ASSERT_TRUE(Editor->LoadBackgroundFile(File));
  TChartImageTool* Image = Editor->FBackgroundImage;
  ASSERT_NE(Image, nullptr);
  EXPECT_TRUE(Image->BufferMetafile);
  Integer EditorPlays = 0, InPaint = 0;
  auto Player = Image->PlayPicture;
  ASSERT_TRUE(Player);
  Image->PlayPicture = [&, Player](HDC Dc, const TRect& Frame, const TPlayStop& Stop) {
    ++EditorPlays;
    if (Editor->Chart1->PaintingWindow()) ++InPaint;
    return Player(Dc, Frame, Stop);
  };
  const auto Pump = [&] {
    Application->ProcessMessages();
    PumpUntil([&] { return !Image->AsidePending(); }, 30000);
    Application->ProcessMessages();
  };
  Editor->Chart1->Invalidate();
  Pump();
  EditorPlays = 0;
  for (Integer K = 0; K < 2; ++K) {
    Editor->Chart1->Invalidate();
    InvalidateRect(Editor->Chart1->Handle(), nullptr, false);
    Editor->StatusBar1->Panels()->Items(0)->SetText("Saved");  // a status message
    Pump();
  }
  EXPECT_EQ(EditorPlays, 0);
  Editor->Chart1->BottomAxis()->SetFixedRange(1, 3);
  Editor->Chart1->Invalidate();
  Pump();
  EXPECT_EQ(EditorPlays, 1);
  EXPECT_EQ(InPaint, 0);
  Editor->Chart1->Invalidate();
  Pump();
  EXPECT_EQ(EditorPlays, 1);
}

// A ".sec" map file naming a drawing shows it as the drawing loaded by
// itself does (painted at the map's scale where its recording would not
// hold, kept in the buffer), over the file's rectangle, asking for none.
TEST_F(MapRepaint, AMapFileNamingADrawingShowsTheDrawingItself) {
  const std::string Sec = File.substr(0, File.size() - 4) + ".sec";
  std::ofstream(Sec, std::ios::binary) << "lines.dxf\n1 4 4 1\n";
  ClearShownDialogs();
  ASSERT_TRUE(Map->LoadBackgroundFile(Sec));
  EXPECT_TRUE(ShownDialogs().empty());
  TPointSeries* S = Map->FBackgroundSeries;
  ASSERT_EQ(S->PointCount(), 2);
  EXPECT_EQ(S->XValues()->ValueAt(0), 1);
  EXPECT_EQ(S->YValues()->ValueAt(1), 1);
  EXPECT_NE(dynamic_cast<TMetafile*>(Tool->Picture()->Graphic()), nullptr);
  EXPECT_TRUE(Tool->PlayPicture);
  EXPECT_TRUE(Tool->PlayAside);
}

// A drawing of a few figures painted at the map's scale (a band far longer
// than wide, stretched over the map: its recording is too short across)
// asks nothing between its figures; a zoom's paint of it still stops on
// Escape, between bands of rows, and shows the last picture meanwhile.
TEST_F(MapRepaint, EscapeStopsAFewFiguresPaintedAtTheMapsScale) {
  std::string Flat = "0\nSECTION\n2\nENTITIES\n";
  for (Integer I = 0; I <= 10; ++I)
    Flat += "0\nLINE\n8\n0\n62\n5\n10\n0\n20\n" + std::to_string(I / 10.0) + "\n11\n10000\n21\n" +
            std::to_string(1 - I / 10.0) + "\n";
  Flat += "0\nENDSEC\n0\nEOF\n";
  const std::string Folder = File.substr(0, File.rfind('/'));
  std::ofstream(Folder + "/flat.dxf", std::ios::binary) << Flat;
  std::ofstream(Folder + "/flat.sec", std::ios::binary) << "flat.dxf\n0 5 5 0\n";
  ASSERT_TRUE(Map->LoadBackgroundFile(Folder + "/flat.sec"));
  auto Player = Tool->PlayPicture;
  Integer FlatPlays = 0, InPaint = 0, Reports = 0;
  Tool->PlayPicture = [&, Player](HDC Dc, const TRect& Frame, const TPlayStop& Stop) {
    ++FlatPlays;
    if (Map->PaintingWindow()) ++InPaint;
    return Player(Dc, Frame, Stop);
  };
  const auto Say = Tool->OnAsideProgress;
  Tool->OnAsideProgress = [&](Integer Percent) {
    if (Percent >= 0 && ++Reports == 2) PostWindowSystemEscape();  // the first is before the paint
    Say(Percent);
  };
  Map->Invalidate();
  Settle();
  ZoomTo(1, 4, 1, 4);
  Settle();
  EXPECT_EQ(FlatPlays, 1);
  EXPECT_EQ(InPaint, 0);
  EXPECT_EQ(Reports, 2);
  EXPECT_EQ(Said.back(), "Painting flat.sec stopped: the last picture is shown scaled until the next zoom");
  EXPECT_TRUE(BlueNear(2.5, 2.5, 3));

  // Painted through, band by band, it looks as painted in one piece.
  Tool->OnAsideProgress = Say;
  ZoomTo(1.2, 3.9, 0.8, 4.1);
  Settle();
  EXPECT_EQ(FlatPlays, 2);
  EXPECT_EQ(InPaint, 0);
  const auto Render = [this] { return std::unique_ptr<TBitmap>(Map->RenderBitmap(clWhite, {0, 0, 600, 400}, pf24bit)); };
  const auto Banded = Render();
  EXPECT_EQ(FlatPlays, 2) << "the picture of the same frame is the buffer";
  Tool->BufferMetafile = false;
  const auto Whole = Render();
  Tool->BufferMetafile = true;
  EXPECT_EQ(FlatPlays, 3);
  Integer Changed = 0, Blue = 0;
  for (Integer Y = 0; Y < 400; ++Y)
    for (Integer X = 0; X < 600; ++X) {
      Changed += Banded->Image()->GetColor(X, Y) != Whole->Image()->GetColor(X, Y);
      Blue += (Whole->Image()->GetColor(X, Y) & 0xFFFFFF) == 0xFF0000;
    }
  EXPECT_GT(Blue, 1000);
  EXPECT_EQ(Changed, 0);
}
