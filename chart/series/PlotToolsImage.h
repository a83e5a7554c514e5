#pragma once
// The tool texts and the picture background tool.
#include "chart/engine/PlotEngine.h"
#include "platform/classes/Collection.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"

#include <functional>
#include <memory>
#include <string>

// The tools' descriptions (library texts; translations replace them).
extern std::string MsgImageTool;
extern std::string MsgNearestTool;
extern std::string MsgMarksTipTool;
extern std::string MsgCursorTool;
extern std::string MsgDragMarksTool;
extern std::string MsgColorLineTool;
extern std::string MsgColorBandTool;
extern std::string MsgGridBandTool;
extern std::string MsgDrawLineTool;
extern std::string MsgAnnotationTool;
extern std::string MsgRectangleTool;
extern std::string MsgAxisArrowTool;
extern std::string MsgAxisScrollTool;
extern std::string MsgRotateTool;
extern std::string MsgSeriesAnimationTool;
extern std::string MsgClipSeriesTool;

class TChartImageTool : public TPlotCustomToolSeries {
  SURVEY_CLASS(TChartImageTool, TPlotCustomToolSeries)
public:
  explicit TChartImageTool(TComponent* AOwner);
  ~TChartImageTool() override;

  TPicture* Picture() const { return FPicture.get(); }
  // Copies Value into the tool's picture (null empties it).
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  void SetSeries(TChartSeries* Value) override;

  // Paints at stage 1 (stage 4 with LateDrawing).
  void ReactToChartEvent(Integer Stage) override;
  // Reports mouse actions strictly inside PictureRect; never consumes them.
  void ReactToChartMouse(Integer Event, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  std::string ToolDescription() const override { return MsgImageTool; }
  std::string EditorClassName() const override { return "TChartImageToolEditor"; }

  // Value to pixel inside the picture, and chart pixel to value; 0 without a series.
  Double XValueToImagePixel(Double Value) const;
  Double YValueToImagePixel(Double Value) const;
  Double XPixelToValue(Double Pixel) const;
  Double YPixelToValue(Double Pixel) const;

  bool VertInverted = false;
  bool HorizInverted = false;
  bool BufferMetafile = false;
  // With BufferMetafile, the owner may paint the picture into the buffer
  // itself instead of the metafile's replay: Dc is the buffer's, Frame the
  // whole picture upright in its pixels (only part of it may lie on the
  // buffer). It answers false to have the metafile replayed.
  std::function<bool(HDC Dc, const TRect& Frame)> PaintBuffer;
  // The owner may play a metafile picture itself wherever the tool plays
  // it (its buffer, a page, the chart's own metafile): Frame as
  // PlayEnhMetaFile takes it, from the pixel of the picture's near corner
  // to its far corner's. It answers false when Stop answered true.
  std::function<bool(HDC Dc, const TRect& Frame, const TPlayStop& Stop)> PlayPicture;
  // Pixels the buffer reaches past the picture on each side: a replay draws
  // the last row and column of its frame too, and wide lines on the edge
  // past it. The buffer is white where the picture draws nothing, so a
  // margin suits a chart whose plot is white.
  Integer BufferMargin = 0;
  // The rectangle of the last painting, in chart pixels (zero at creation).
  TRect PictureRect{0, 0, 0, 0};
  // With PartOnly the bitmap holds only PicturePart of the picture (chart
  // pixels, turned as PictureRect is) and is drawn there: an owner that
  // draws a picture far larger than the chart fills only the part in view.
  bool PartOnly = false;
  TRect PicturePart{0, 0, 0, 0};
  std::string ImageTag;
  bool FixedVertPixels = false;
  bool FixedHorizPixels = false;
  // Degrees; 0 draws without rotation.
  Double Angle = 0;
  Integer FixedTopPixel = 0, FixedBottomPixel = 0, FixedLeftPixel = 0, FixedRightPixel = 0;
  // Scratch bitmap (24 bits) of the buffered metafile.
  TBitmap* WorkBitmap() const { return FWorkBitmap.get(); }
  // A metafile's buffer played ahead of the paint that shows it, where the
  // playing can be stopped, and what it was played for.
  struct TPlayedBuffer {
    std::unique_ptr<TBitmap> Bitmap;
    TRect Picture{0, 0, 0, 0}, Part{0, 0, 0, 0};
  };
  // With BufferMetafile: plays Meta into Out as the next paint would once
  // the series holds the corners (X0, Y0) and (X1, Y1), asking Stop as it
  // plays. False when Stop answered true; the tool is not changed either way.
  bool PlayBuffer(TMetafile* Meta, Double X0, Double Y0, Double X1, Double Y1, const TPlayStop& Stop,
                  TPlayedBuffer& Out);
  // Takes a buffer played for the picture and the corners the tool now
  // has: the next paint shows it without playing the metafile again.
  void AdoptBuffer(TPlayedBuffer&& Buffer);
  // Percent 0..100 of the background showing through the picture.
  Integer Transparency = 0;
  // With BufferMetafile: a paint of the chart's window that finds the
  // buffer played for another frame of the same picture (a zoom, a pan, a
  // resize) shows that buffer where its picture now lies, scaled, and the
  // buffer of the new frame is played after the paint, from the event loop
  // (PlayAsideNow), never inside a paint. There the user need not wait:
  // Escape stops it (the scaled picture stays until the next new frame),
  // other input goes first (the play starts again a moment after it), and
  // a new frame meanwhile starts it again for that frame. Pictures of the
  // chart, pages and metafiles play the picture themselves, at their own
  // resolution, as before.
  bool PlayAside = false;
  // Told how a play aside goes: its percent while it plays, then AsideDone,
  // AsideStopped (Escape) or AsideYielded (other input came first).
  static constexpr Integer AsideDone = -1, AsideStopped = -2, AsideYielded = -3;
  std::function<void(Integer Percent)> OnAsideProgress;
  // Asked as a metafile picture plays on a page (a print, the print
  // preview, its saved picture) with the share played in percent: true
  // stops it there, the page showing the picture in part, and marks the
  // chart's PrintStopped. Told AsideDone once a play it was asked in ends
  // whole. Unset, a page plays the picture whole.
  std::function<bool(Integer Percent)> OnPageProgress;
  // Looks at the queue while a play aside runs (the application's
  // yielding pump unless set).
  std::function<TApplication::TPumpAnswer()> AsidePump;
  // Whether a play aside waits to run or runs.
  bool AsidePending() const { return FAsidePosted || FAsidePlaying; }
  // Plays the buffer that the last paint of the window asked for, now
  // (the event loop runs it after that paint).
  void PlayAsideNow();

  TNotifyEvent OnImageMouseUp, OnSizeChanged, OnAfterDrawResized, OnBeforeDrawResized, OnBeforeDrawImage,
      OnAfterDrawImage;
  TMouseEvent OnImageMouseDown, OnImageMouseMove;

  static void Publish(TPublisher<TChartImageTool>& P);

private:
  TRect ComputeRect();
  // The picture's rectangle in chart pixels for corners at these values.
  TRect RectOfValues(Double LowX, Double HighX, Double LowY, Double HighY) const;
  // Plays Meta upright at full size into Bitmap, which covers Part of the
  // picture at Picture (chart pixels), at Scale bitmap pixels a chart pixel.
  bool PlayInto(TBitmap& Bitmap, TMetafile* Meta, const TRect& Picture, const TRect& Part, const TPlayStop& Stop,
                Double ScaleX = 1, Double ScaleY = 1);
  // Paint (the picture into a buffer at Scale of its pixels a chart pixel);
  // on a page (a scale other than 1) the buffer's DC takes a pixel of the
  // window's picture as its page's unit, the units staying its pixels.
  bool PaintForPage(HDC Dc, Double ScaleX, Double ScaleY, const std::function<bool()>& Paint);
  void ApplyRotation();
  void BufferTheMetafile(bool SizeChanged);
  void Paint();
  void DrawGraphic(const TRect& Rect, TGraphic* Graphic);
  // The last buffer drawn where its picture lies in this paint, nearest
  // pixels, only over the plot.
  void DrawScaledBuffer(TPlotCanvas3D* C, Integer Depth);
  void PostAside(Integer DelayMs);
  // Play (given what it asks: OnPageProgress on a page, nothing elsewhere),
  // then AsideDone told when it ended whole on a page.
  bool PlayForPage(const std::function<bool(const TPlayStop&)>& Play);
  std::unique_ptr<TPicture> FPicture;
  std::unique_ptr<TBitmap> FWorkBitmap;
  // What the last window paint wants the buffer played for, and the frame
  // whose play Escape stopped (played again only for another frame).
  TRect FAsidePicture{0, 0, 0, 0}, FAsidePart{0, 0, 0, 0};
  TRect FStoppedPicture{0, 0, 0, 0}, FStoppedPart{0, 0, 0, 0};
  bool FAsidePosted = false, FAsidePlaying = false;
  // Expires with the tool: a call from the loop finds the tool gone.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
  // What the work bitmap holds: the picture rectangle it was played for and
  // the part of it the bitmap covers (chart pixels).
  TRect FBufferedPicture{0, 0, 0, 0}, FBufferedPart{0, 0, 0, 0};
  // The part of the picture the buffer covers: in 2-D only what the plot
  // shows (a deep zoom makes the whole picture far larger than the screen).
  TRect BufferedPart() const { return BufferedPartOf(PictureRect); }
  TRect BufferedPartOf(const TRect& Picture) const;
  // Where the buffer is drawn: its part, turned as the picture rectangle is.
  TRect BufferTarget() const;
  TRect TargetOf(const TRect& Part) const;
};
