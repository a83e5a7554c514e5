// Tools at their drawing stages, and the picture background tool: the picture
// behind a series at the extent of its own series, blended, replayed from a
// metafile, drawn late, and the mouse inside its rectangle.
#include "SeriesTestSupport.h"

#include "chart/engine/procs/PlotProcsPrint.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScreenImage.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"

#include <memory>
#include <vector>

namespace {

class TStageRecorder : public TPlotCustomTool {
  SURVEY_CLASS(TStageRecorder, TPlotCustomTool)
public:
  explicit TStageRecorder(TComponent* AOwner) : TPlotCustomTool(AOwner) {}
  void ReactToChartEvent(Integer Stage) override { Stages.push_back(Stage); }
  std::vector<Integer> Stages;
};

// A chart with a red line across the plot and an image tool bound to a
// hidden series spanning (2, 2)-(8, 8): pixels (50, 50)-(170, 170).
struct TImageRig : TChartRig {
  TImageRig() {
    Line = Add<TLineSeries>();
    Line->SetSeriesColor(clRed);
    Line->AppendXY(0, 5);
    Line->AppendXY(10, 5);
    Extent = Add<TPointSeries>();
    Extent->AppendXY(2, 2);
    Extent->AppendXY(8, 8);
    Extent->SetActive(false);
    Tool = new TChartImageTool(Chart.get());
    Chart->Tools()->AddTool(Tool);
    Tool->SetSeries(Extent);
  }
  void LoadBitmap(TColor Colour) {
    TBitmap B;
    B.SetPixelFormat(pf24bit);
    B.SetSize(8, 8);
    B.Canvas()->Brush()->SetColor(Colour);
    B.Canvas()->FillRect({0, 0, 8, 8});
    Tool->Picture()->SetGraphic(&B);
  }
  // A 40 x 40 metafile filled with Colour.
  void LoadMetafile(TColor Colour) {
    TMetafile Meta;
    Meta.SetWidth(40);
    Meta.SetHeight(40);
    {
      TMetafileCanvas MC(&Meta, nullptr);
      MC.Brush()->SetColor(Colour);
      MC.FillRect({0, 0, 40, 40});
    }
    Tool->Picture()->SetGraphic(&Meta);
  }
  TLineSeries* Line;
  TPointSeries* Extent;
  TChartImageTool* Tool;
};

}  // namespace

TEST(Tools, TheChartCallsToolsAtItsStagesInOrder) {
  TChartRig Rig;
  auto* T = new TStageRecorder(Rig.Chart.get());
  Rig.Chart->Tools()->AddTool(T);
  Rig.Draw();
  EXPECT_EQ(T->Stages, (std::vector<Integer>{2, 3, 1, 4, 0}));
  T->Stages.clear();
  T->SetActive(false);
  Rig.Draw();
  EXPECT_TRUE(T->Stages.empty());
}

TEST(ImageTool, APictureLiesBehindTheSeriesAtItsSeriesExtent) {
  TImageRig Rig;
  Rig.LoadBitmap(clBlue);
  Rig.Draw();
  EXPECT_EQ(Rig.Tool->PictureRect, (TRect{50, 50, 170, 170}));
  EXPECT_EQ(Rig.Px(60, 60), clBlue);
  EXPECT_EQ(Rig.Px(160, 160), clBlue);
  EXPECT_EQ(Rig.Px(40, 60), clWhite);
  EXPECT_EQ(Rig.Px(60, 180), clWhite);
  EXPECT_EQ(Rig.Px(100, 110), clRed) << "the series is drawn over the picture";

  // Drawn after the series, the picture covers the line.
  Rig.Tool->LateDrawing = true;
  Rig.Draw();
  EXPECT_EQ(Rig.Px(100, 110), clBlue);
  EXPECT_EQ(Rig.Px(30, 110), clRed);

  // Half transparent: half blue, half the white behind it.
  Rig.Tool->LateDrawing = false;
  Rig.Tool->Transparency = 50;
  Rig.Draw();
  EXPECT_TRUE(ColorNear(Rig.Px(60, 60), static_cast<TColor>(RGB(127, 127, 255)), 3));
}

// A half-transparent picture over the series leaves what is under it showing
// as on the screen: printed onto a page of twice the chart's pixels, and in
// the chart's metafile, which records the blend.
TEST(ImageTool, AHalfTransparentPictureShowsWhatIsUnderItOnPaperAndInAMetafile) {
  const struct {
    const char* Name;
    bool Bitmap, Paper;
  } Cases[] = {{"bitmap on paper", true, true},
               {"metafile on paper", false, true},
               {"bitmap in a metafile", true, false},
               {"metafile in a metafile", false, false}};
  for (const auto& C : Cases) {
    TImageRig Rig;
    Rig.Line->LinePen()->SetWidth(6);
    if (C.Bitmap) Rig.LoadBitmap(clBlue);
    else Rig.LoadMetafile(clBlue);
    Rig.Tool->LateDrawing = true;
    Rig.Tool->Transparency = 50;
    const Integer Scale = C.Paper ? 2 : 1;
    TBitmap Out;
    Out.SetPixelFormat(pf24bit);
    Out.SetSize(220 * Scale, 220 * Scale);
    PatBlt(Out.Canvas()->Handle(), 0, 0, Out.Width(), Out.Height(), WHITENESS);
    if (C.Paper) {
      PrintPanelLaidOut(Rig.Chart.get(), Out.Canvas(), {0, 0, 440, 440}, {0, 0, 220, 220});
    } else {
      std::unique_ptr<TMetafile> Meta(Rig.Chart->RenderMetafile(true, {0, 0, 220, 220}));
      PlayEnhMetaFile(Out.Canvas()->Handle(), Meta->Handle(), {0, 0, 220, 220});
    }
    auto Px = [&](Integer X, Integer Y) { return static_cast<TColor>(Out.Image()->GetColor(X * Scale, Y * Scale)); };
    EXPECT_TRUE(ColorNear(Px(60, 60), static_cast<TColor>(RGB(127, 127, 255)), 3)) << C.Name << ": over the paper";
    EXPECT_TRUE(ColorNear(Px(100, 110), static_cast<TColor>(RGB(127, 0, 127)), 3)) << C.Name << ": over the line";
    EXPECT_EQ(Px(30, 110), clRed) << C.Name << ": the line beside the picture";
  }
}

TEST(ImageTool, InvertedAxesAndPinnedEdgesShapeTheRectangle) {
  TImageRig Rig;
  Rig.LoadBitmap(clBlue);
  Rig.Chart->LeftAxis()->SetInverted(true);
  Rig.Tool->VertInverted = true;
  Rig.Draw();
  // Top takes the lowest Y, which an inverted axis puts at the top.
  EXPECT_EQ(Rig.Tool->PictureRect, (TRect{50, 50, 170, 170}));

  Rig.Tool->SetSeries(nullptr);
  Rig.Tool->FixedVertPixels = true;
  Rig.Tool->FixedTopPixel = 20;
  Rig.Tool->FixedBottomPixel = 40;
  Rig.Draw();
  // Left and right follow the bottom axis (0..10); top and bottom stay pinned.
  EXPECT_EQ(Rig.Tool->PictureRect, (TRect{10, 20, 210, 40}));
  EXPECT_EQ(Rig.Px(100, 30), clBlue);
  EXPECT_EQ(Rig.Px(100, 60), clWhite);
}

TEST(ImageTool, AMetafileIsReplayedIntoTheRectangle) {
  for (bool Buffered : {false, true}) {
    TImageRig Rig;
    Rig.LoadMetafile(clGreen);
    Rig.Tool->BufferMetafile = Buffered;
    Rig.Draw();
    EXPECT_EQ(Rig.Px(60, 60), clGreen) << (Buffered ? "buffered" : "played");
    EXPECT_EQ(Rig.Px(160, 160), clGreen) << (Buffered ? "buffered" : "played");
    EXPECT_EQ(Rig.Px(40, 40), clWhite) << (Buffered ? "buffered" : "played");
    if (Buffered) {
      EXPECT_EQ(Rig.Tool->WorkBitmap()->Width(), 120);
    }
  }
}

TEST(ImageTool, AnOwnerMayPaintTheBufferedPictureItself) {
  // The owner's painter takes the buffer's DC and the whole picture's
  // frame; when it declines, the metafile is replayed.
  for (const bool Paints : {true, false}) {
    TImageRig Rig;
    Rig.LoadMetafile(clGreen);
    Rig.Tool->BufferMetafile = true;
    std::vector<TRect> Frames;
    Rig.Tool->PaintBuffer = [&](HDC Dc, const TRect& Frame) {
      Frames.push_back(Frame);
      if (!Paints) return false;
      HBRUSH Blue = CreateSolidBrush(RGB(0, 0, 255));
      FillRect(Dc, TRect{Frame.Left + (Frame.Right - Frame.Left) / 2, Frame.Top, Frame.Right, Frame.Bottom}, Blue);
      DeleteObject(Blue);
      return true;
    };
    Rig.Draw();
    const std::string Case = Paints ? "painted" : "declined";
    ASSERT_EQ(Frames.size(), 1u) << Case;
    EXPECT_EQ(Frames[0], (TRect{0, 0, 120, 120})) << Case;
    EXPECT_EQ(Rig.Px(160, 100), Paints ? clBlue : clGreen) << Case;
    EXPECT_EQ(Rig.Px(60, 100), Paints ? clWhite : clGreen) << Case;
    // An unchanged picture is blitted from the buffer, not painted again.
    Rig.Draw();
    EXPECT_EQ(Frames.size(), 1u) << Case;
  }
}

TEST(ImageTool, SizeEventsFireOnlyWhenTheSizeChanges) {
  TImageRig Rig;
  Rig.LoadBitmap(clBlue);
  std::vector<std::string> Log;
  Rig.Tool->OnSizeChanged = [&](TObject*) { Log.push_back("size"); };
  Rig.Tool->OnBeforeDrawResized = [&](TObject*) { Log.push_back("before resized"); };
  Rig.Tool->OnBeforeDrawImage = [&](TObject*) { Log.push_back("before"); };
  Rig.Tool->OnAfterDrawResized = [&](TObject*) { Log.push_back("after resized"); };
  Rig.Tool->OnAfterDrawImage = [&](TObject*) { Log.push_back("after"); };
  Rig.Draw();
  EXPECT_EQ(Log, (std::vector<std::string>{"size", "before resized", "before", "after resized", "after"}));
  Log.clear();
  Rig.Chart->BottomAxis()->SetFixedRange(1, 11);  // moves the picture, same size
  Rig.Draw();
  EXPECT_EQ(Log, (std::vector<std::string>{"before", "after"}));
  Log.clear();
  Rig.Chart->BottomAxis()->SetFixedRange(0, 20);  // a zoom out halves the width
  Rig.Draw();
  EXPECT_EQ(Log, (std::vector<std::string>{"size", "before resized", "before", "after resized", "after"}));
}

TEST(ImageTool, MouseEventsInsideTheRectangleOnly) {
  TImageRig Rig;
  Rig.Draw();
  std::vector<std::string> Log;
  Rig.Tool->OnImageMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    Log.push_back("down " + std::to_string(X) + "," + std::to_string(Y));
  };
  Rig.Tool->OnImageMouseMove = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { Log.push_back("move"); };
  Rig.Tool->OnImageMouseUp = [&](TObject*) { Log.push_back("up"); };
  Rig.Tool->ReactToChartMouse(0, mbLeft, {}, 60, 70);
  Rig.Tool->ReactToChartMouse(1, mbLeft, {}, 61, 70);
  Rig.Tool->ReactToChartMouse(2, mbLeft, {}, 61, 70);
  Rig.Tool->ReactToChartMouse(0, mbLeft, {}, 50, 70);   // on the border
  Rig.Tool->ReactToChartMouse(0, mbLeft, {}, 171, 70);  // outside
  EXPECT_EQ(Log, (std::vector<std::string>{"down 60,70", "move", "up"}));
  EXPECT_FALSE(Rig.Chart->MouseHandled);
}

TEST(ImageTool, ConvertsBetweenValuesAndPicturePixels) {
  TImageRig Rig;
  Rig.Draw();
  EXPECT_EQ(Rig.Tool->XValueToImagePixel(5), 60);   // pixel 110 less the left edge 50
  EXPECT_EQ(Rig.Tool->YValueToImagePixel(8), 0);    // the top edge
  EXPECT_DOUBLE_EQ(Rig.Tool->XPixelToValue(110), 5);
  EXPECT_DOUBLE_EQ(Rig.Tool->YPixelToValue(50), 8);
  Rig.Tool->SetSeries(nullptr);
  EXPECT_EQ(Rig.Tool->XValueToImagePixel(5), 0);
  EXPECT_EQ(Rig.Tool->YPixelToValue(50), 0);
}

TEST(ImageTool, ARotatedPictureLeavesNoTransformBehind) {
  TImageRig Rig;
  Rig.LoadBitmap(clBlue);
  Rig.Tool->Angle = 30;
  Rig.Draw();
  // The red line drawn after the picture is where it belongs: no turn leaked into it.
  EXPECT_EQ(Rig.Px(20, 110), clRed);
  EXPECT_EQ(Rig.Px(205, 110), clRed);
}

// Deep in a zoom the picture is far larger than the plot: the buffer holds
// only what the plot shows, and shows it as the replayed metafile would.
TEST(ImageTool, ABufferedMetafileIsBoundedToThePlotAndMatchesTheReplay) {
  auto MakeMeta = [](TMetafile& Meta) {
    Meta.SetWidth(40);
    Meta.SetHeight(40);
    TMetafileCanvas MC(&Meta, nullptr);
    const struct {
      TRect R;
      TColor C;
    } Quarters[] = {{{0, 0, 20, 20}, clGreen}, {{20, 0, 40, 20}, clBlue}, {{0, 20, 20, 40}, clYellow},
                    {{20, 20, 40, 40}, clFuchsia}};
    for (const auto& Q : Quarters) {
      MC.Brush()->SetColor(Q.C);
      MC.FillRect(Q.R);
    }
  };
  for (bool Inverted : {false, true}) {
    std::vector<TColor> Seen[2];
    for (bool Buffered : {false, true}) {
      TImageRig Rig;
      TMetafile Meta;
      MakeMeta(Meta);
      Rig.Tool->Picture()->SetGraphic(&Meta);
      Rig.Tool->VertInverted = Inverted;
      Rig.Tool->BufferMetafile = Buffered;
      // The picture spans 2..8 on both axes; the plot shows 4.95..5.05 of it.
      Rig.Chart->BottomAxis()->SetFixedRange(4.95, 5.05);
      Rig.Chart->LeftAxis()->SetFixedRange(4.95, 5.05);
      Rig.Draw();
      if (Buffered) {
        EXPECT_LE(Rig.Tool->WorkBitmap()->Width(), 201) << "not the picture's 12000 pixels";
        EXPECT_LE(Rig.Tool->WorkBitmap()->Height(), 201);
      }
      for (Integer Y : {20, 100, 200})
        for (Integer X : {20, 100, 200}) Seen[Buffered].push_back(Rig.Px(X, Y));
    }
    EXPECT_EQ(Seen[1], Seen[0]) << (Inverted ? "inverted" : "upright");
    EXPECT_EQ(Seen[1].front(), Inverted ? clYellow : clGreen) << "the top-left quarter shows top left";
  }
}

// In the chart's window, a buffered metafile with PlayAside: a repaint of the
// same frame shows the buffer; a new frame's paint shows the last picture
// where it now lies, scaled (turned pictures too), and plays the new one
// after the paint, from the event loop, never inside it.
TEST(ImageTool, TheWindowShowsTheLastPictureScaledAndPlaysANewFrameAfterItsPaint) {
  RegisterFormsClasses();
  for (const bool Inverted : {false, true}) {
    SCOPED_TRACE(Inverted ? "inverted" : "upright");
    TImageRig Rig;
    Rig.Line->SetActive(false);
    // Left half blue, right half green.
    TMetafile Meta;
    Meta.SetWidth(40);
    Meta.SetHeight(40);
    {
      TMetafileCanvas MC(&Meta, nullptr);
      MC.Brush()->SetColor(clBlue);
      MC.FillRect({0, 0, 20, 40});
      MC.Brush()->SetColor(clLime);
      MC.FillRect({20, 0, 40, 40});
    }
    Rig.Tool->Picture()->SetGraphic(&Meta);
    Rig.Tool->VertInverted = Inverted;
    Rig.Tool->HorizInverted = Inverted;
    Rig.Tool->BufferMetafile = true;
    Rig.Tool->PlayAside = true;
    Integer Plays = 0, InPaint = 0;
    bool Zoomed = false;
    std::vector<COLORREF> WhilePlaying;
    const auto Colours = [&] {
      const auto Shot = GetWindowScreenImage(Rig.Chart->Handle());
      // Left of x = 5 and right of it (the halves swap when turned).
      return std::vector<COLORREF>{Shot->GetColor(40, 110), Shot->GetColor(80, 110)};
    };
    Rig.Tool->PlayPicture = [&](HDC Dc, const TRect& Frame, const TPlayStop& Stop) {
      ++Plays;
      if (Rig.Chart->PaintingWindow()) ++InPaint;
      // What the window shows while the new frame is played.
      if (Zoomed && WhilePlaying.empty()) WhilePlaying = Colours();
      auto* Shown = dynamic_cast<TMetafile*>(Rig.Tool->Picture()->Graphic());
      return PlayEnhMetaFile(Dc, Shown->Handle(), Frame, Stop);
    };
    std::unique_ptr<TForm> Form(CreateForm<TForm>(nullptr));
    Form->SetBounds(30, 30, 260, 260);
    Rig.Chart->SetParent(Form.get());
    Rig.Chart->SetBounds(0, 0, 220, 220);
    Form->Show();
    const auto Settle = [&] {
      for (Integer K = 0; K < 50 && (K < 3 || Rig.Tool->AsidePending()); ++K) Application->ProcessMessages();
    };
    Settle();
    ASSERT_FALSE(Rig.Tool->AsidePending());
    Plays = InPaint = 0;
    Rig.Chart->Invalidate();
    Settle();
    EXPECT_EQ(Plays, 0) << "a repaint of the same frame played the picture";
    // Zoomed to 4..8 across: the halves meet at x = 5, pixel 60 (it was 110).
    Rig.Chart->BottomAxis()->SetFixedRange(4, 8);
    Rig.Chart->LeftAxis()->SetFixedRange(3, 7);
    Rig.Chart->Invalidate();
    Zoomed = true;
    Settle();
    EXPECT_EQ(Plays, 1);
    EXPECT_EQ(InPaint, 0);
    const COLORREF Left = Inverted ? RGB(0, 255, 0) : RGB(0, 0, 255), Right = Inverted ? RGB(0, 0, 255) : RGB(0, 255, 0);
    EXPECT_EQ(WhilePlaying, (std::vector<COLORREF>{Left, Right})) << "the last picture, scaled";
    EXPECT_EQ(Colours(), (std::vector<COLORREF>{Left, Right}));
    EXPECT_LE(Rig.Tool->WorkBitmap()->Width(), 201) << "one bitmap of the plot";
    Rig.Chart->SetParent(nullptr);
  }
}
