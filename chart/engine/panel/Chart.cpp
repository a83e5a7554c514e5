// The chart control: walls, titles and legend in the drawing sequence, hit
// tests, clicks, zoom, undo zoom, panning and the wheel.
#include "chart/engine/panel/Chart.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

// Paints the chart's fixed parts around the series and turns mouse input into clicks, zooms and
// pans of the axes. Each drawing goes from fitting the plot rectangle through walls and first-pass
// titles to a second pass over the series. A press runs through tools, hit test and event handlers
// before it may start a zoom or pan; moves extend it and the release finishes it. The first range
// change saves the axis scales in SavedAxisScales and clears AxesAutomatic, and undoing the zoom
// puts both back. MouseHandled is shared by all the mouse steps, so they reset it before passing
// it on.
TEditSeriesProc EditSeriesHook = nullptr;

namespace {

// Mouse-move code recognises its own hint by comparing with this text, and takes it away again by
// searching for the word "Shift", so a changed text must keep that word.
const char* const AxisHintText = "[Shift+RightClick] axis settings";

// Tests only the modifier keys in Wanted. Further keys held down do not matter: with Wanted
// {ssShift}, a Shift of {ssShift, ssCtrl} still matches, and an empty Wanted matches everything.
bool HasKeys(TShiftState Shift, TShiftState Wanted) {
  for (TShiftStateItem K : {ssShift, ssAlt, ssCtrl})
    if (Wanted.Contains(K) && !Shift.Contains(K)) return false;
  return true;
}

}  // namespace

// --- Construction -------------------------------------------------------------------------------------

TCustomChart::TCustomChart(TComponent* AOwner) : TCustomAxisPanel(AOwner) {
  // Held off until every part exists, because the painting code uses titles, walls and legend
  // without testing for null.
  AutoRepaint = false;
  FTitle = std::make_unique<TChartTitle>(this);
  FSubTitle = std::make_unique<TChartTitle>(this);
  FFoot = std::make_unique<TChartFootTitle>(this);
  FSubFoot = std::make_unique<TChartFootTitle>(this);
  FWalls = std::make_unique<TChartWalls>(this);
  FWalls->SetWallsVisible(true);
  FLegend = std::make_unique<TChartLegend>(this);
  // The legend's own events are passed on to the chart's events with the chart as sender. The
  // lambda looks up the chart's event when it runs, so a handler assigned after construction is
  // still found.
  FLegend->OnGetLegendRect = TEvent<void(TRect&)>([this](TRect& R) { OnGetLegendRect(this, R); });
  FLegend->OnGetLegendPos = TEvent<void(Integer, Integer&, Integer&, Integer&)>(
      [this](Integer I, Integer& X, Integer& Y, Integer& XC) { OnGetLegendPos(this, I, X, Y, XC); });
  AutoRepaint = true;
}

// The parts were built with a pointer to this chart, so they are released here, with repainting
// off, while the base class is still whole.
TCustomChart::~TCustomChart() {
  SavedAxisScales.clear();
  AutoRepaint = false;
  FTitle.reset();
  FSubTitle.reset();
  FFoot.reset();
  FSubFoot.reset();
  FWalls.reset();
  FLegend.reset();
}

// The colour belongs to the back wall. A chart already placed in a window also gets a solid,
// opaque wall, since a clear brush or transparent wall would hide the new colour. While loading,
// brush style and transparency are left as the stored form sets them.
void TCustomChart::SetBackColor(TColor Value) {
  BackWall()->SetColor(Value);
  if ((Parent() || ParentWindow()) && !IsLoading()) {
    BackWall()->Brush()->SetStyle(bsSolid);
    BackWall()->SetTransparent(false);
  }
}

// Copies the parts only from another chart; a source of any other type, or the chart itself, goes
// straight to the base class. The parts are copied into the existing objects, so pointers to this
// chart's title, legend or walls stay valid.
void TCustomChart::TakeSettingsFrom(TPersistent* Source) {
  if (auto* C = dynamic_cast<TCustomChart*>(Source); C && C != this) {
    ColorPaletteIndex = C->ColorPaletteIndex;
    FFoot->TakeSettingsFrom(C->FFoot.get());
    FLegend->TakeSettingsFrom(C->FLegend.get());
    ScrollMouseButton = C->ScrollMouseButton;
    FSubFoot->TakeSettingsFrom(C->FSubFoot.get());
    FSubTitle->TakeSettingsFrom(C->FSubTitle.get());
    FTitle->TakeSettingsFrom(C->FTitle.get());
    FWalls->TakeSettingsFrom(C->FWalls.get());
  }
  TCustomAxisPanel::TakeSettingsFrom(Source);
}

// Tools are reported after the children of the base class, in list order, so that they are handled
// as children of the chart too.
void TCustomChart::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TCustomAxisPanel::GetChildren(Proc, Root);
  for (Integer I = 0; I < Tools()->Count(); ++I) Proc(Tools()->ToolAt(I));
}

// Calls Proc once for each value list of the series that Series takes its data from. A null
// Series, no data source, or a source that is not a series gives no calls at all.
void TCustomChart::EnumerateSourceValueNames(TChartSeries* Series,
                                             const std::function<void(const std::string&)>& Proc) {
  auto* Src = Series ? dynamic_cast<TChartSeries*>(Series->DataSource()) : nullptr;
  if (!Src) return;
  for (Integer I = 0; I < Src->ValueLists()->Count(); ++I) Proc(Src->ValueLists()->ValueListAt(I)->Name());
}

// --- Panel slots --------------------------------------------------------------------------------------

TColor TCustomChart::EffectiveBackColor() {
  // A transparent back wall lets the panel through, so the panel's colour is then the one behind
  // the series.
  return BackWall()->Transparent() ? Color() : BackWall()->Color();
}

// An empty chart, or one whose series are all inactive, counts as having axes, so it still shows
// walls and can be zoomed. The answer is false only when at least one series is active and none of
// the active ones uses axes.
bool TCustomChart::HasAxesSeries() const {
  bool AnyActive = false;
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (!S->Active()) continue;
    AnyActive = true;
    if (S->UsesAxes()) return true;
  }
  return !AnyActive;
}

// Makes room for the depth of an orthogonal 3-D view by shrinking the front rectangle on the side
// the depth leans to. With an angle of 45, a DepthPixels of 20, a back wall of 5 and a hidden
// right wall, the right edge moves in by 25. Above 90 degrees the left edge moves instead. The top
// always gives way to the vertical depth plus the back wall.
void TCustomChart::FitChartRectToWalls() {
  TCustomAxisPanel::FitChartRectToWalls();
  if (!View3D() || !View3DOptions()->Orthogonal() || KeepPlotRect) return;
  // The depth of this drawing, so that the box fits on the first paint too.
  ComputeSeriesDepth();
  const Integer Back = HasAxesSeries() ? BackWall()->Size() : 0;
  if (View3DOptions()->OrthoAngle() <= 90) {
    PlotRect.Right -= std::abs(DepthPixels) + Back;
    if (RightWall()->Visible()) PlotRect.Right -= RightWall()->Size() + 1;
  } else {
    PlotRect.Left += std::abs(DepthPixels) + Back;
    if (LeftWall()->Visible()) PlotRect.Left += LeftWall()->Size() + 1;
  }
  PlotRect.Top += std::abs(DepthPixelsY) + BackWall()->Size();
  // The edges were changed directly, so the sizes derived from them have to be worked out again.
  RecalcPlotRectSize();
}

// Axes other than left, bottom and right, such as the top, depth and custom ones, are measured
// against the back wall. A hidden wall takes no room, nor does any wall in 2-D or with the 3-D
// walls switched off.
Integer TCustomChart::WallSizeForAxis(TChartAxis* Axis) {
  if (!View3D() || !View3DWalls()) return 0;
  TCustomChartWall* W = BackWall();
  if (Axis == LeftAxis()) W = LeftWall();
  else if (Axis == BottomAxis()) W = BottomWall();
  else if (Axis == RightAxis()) W = RightWall();
  return W->Visible() ? W->Size() : 0;
}

// Projects three corners of the side wall and takes the sign of their cross product, which tells
// the direction in which they turn on screen. With corners at (0,0), (0,100) and (20,80) the
// product is 0*80 - 100*20 = -2000, so the right side gives true and the left side false. A canvas
// that handles full rotation gives true for both sides.
bool TCustomChart::SideFacesViewer(bool Left) {
  TCanvas3D* C = Canvas3D();
  if (C->HandlesFullRotation()) return true;
  const Integer X = Left ? PlotRect.Left : PlotRect.Right;
  const TPoint P0 = C->ProjectToPoint(X, PlotRect.Top, 0);
  const TPoint P1 = C->ProjectToPoint(X, PlotRect.Bottom, 0);
  const TPoint P2 = C->ProjectToPoint(X, PlotRect.Bottom, DepthPixels);
  // Widened to 64 bits before multiplying, because products of large projected coordinates could
  // overflow an Integer.
  const Int64 Cross = Int64(P1.X - P0.X) * (P2.Y - P0.Y) - Int64(P1.Y - P0.Y) * (P2.X - P0.X);
  // The two side walls face opposite ways: the same winding means the
  // outside of one and the inside of the other.
  return Left ? Cross > 0 : Cross < 0;
}

namespace {

// Sets pen and brush for the wall drawn next. The clear style has to come after ApplyPen, which
// would otherwise put the wall's own pen style back; a hidden pen then leaves no outline.
void SelectWall(TCanvas3D* C, TCustomChartWall* W, TColor Back) {
  C->ApplyPen(W->Pen());
  if (!W->Pen()->Visible()) C->Pen()->SetStyle(psClear);
  if (W->Transparent()) C->Brush()->SetStyle(bsClear);
  else C->ApplyBrushColor(W->Brush(), W->Color(), Back);
}

}  // namespace

// Draws a flat rectangle in 2-D, and in 3-D a plane or box at the far end of the series depth. An
// inside back image goes on last, so that it covers the wall's fill.
void TCustomChart::PaintBackWall() {
  TCanvas3D* C = Canvas3D();
  const bool Is3D = View3D();
  const TRect R = PlotRect;
  const Integer D = DepthPixels;
  TChartBackWall* W = BackWall();
  SelectWall(C, W, Color());
  if (!Is3D) {
    const TRect B{R.Left, R.Top, R.Right + 1, R.Bottom + 1};
    // Blending has to begin before anything is painted in B and end after the outline. The pointer
    // is null for an opaque or a fully transparent wall, and then FinishBlend is skipped.
    TPlotBlend* Blend = W->Transparency() > 0 && !W->Transparent() ? C->StartBlend(B, W->Transparency()) : nullptr;
    if (W->HasGradient() && !W->Transparent()) {
      W->GradientIfAny()->FillGradientRect(C, B);
      // The gradient has already filled the area; with a clear brush the rectangle adds only its
      // outline instead of painting over the gradient.
      C->Brush()->SetStyle(bsClear);
    }
    C->RectangleOfRect(B);
    if (Blend) C->FinishBlend(Blend);
  } else {
    if (W->HasGradient() && !W->Transparent()) {
      W->GradientIfAny()->FillQuadAtDepth(C, C->ProjectRectCorners(R, D), D);
      C->Brush()->SetStyle(bsClear);
    }
    if (W->Size() < 1) {
      C->RectangleAtDepth(R, D);
    } else {
      // The box is extended by the thickness of the left and bottom walls so that the corners
      // close. With a left wall of 5 and a bottom wall of 3, it starts 5 pixels further left and
      // ends 3 pixels lower than the plot.
      const Integer L = LeftWall()->Visible() ? LeftWall()->Size() : 0;
      const Integer Bt = BottomWall()->Visible() ? BottomWall()->Size() : 0;
      C->BoxShape(R.Left - L, R.Right, R.Top, R.Bottom + Bt, D, D + W->Size(), W->UsesDark3D());
    }
  }
  if (HasBackImage() && BackImageInside()) {
    TRect In = R;
    // Moves the image in by one pixel at the left and top so that it does not cover the wall's
    // outline there.
    if (W->Pen()->Visible()) {
      ++In.Left;
      ++In.Top;
    }
    DrawBackImage(In, D);
  }
}

// Paints the walls that lie behind the series, from back to front. Walls nearer to the viewer than
// the series are left out here and drawn by PaintLegendAndTitles in its second pass, so the side
// and back wall conditions in both methods must stay opposites.
void TCustomChart::PaintWalls() {
  if (!HasAxesSeries()) return;
  TCanvas3D* C = Canvas3D();
  const bool Is3D = View3D();
  const bool Walls3D = View3DWalls();
  const TRect R = PlotRect;
  const Integer D = DepthPixels;
  auto DrawSide = [&](TCustomChartWall* W, bool Left) {
    SelectWall(C, W, Color());
    const Integer X = Left ? R.Left : R.Right;
    // Comes after SelectWall, because it prepares the fill on top of the pen and brush chosen
    // there. It may return a blend, which is finished once the wall is drawn.
    TPlotBlend* Blend = W->PrepareSideFill(X, R.Bottom);
    if (W->Size() < 1) C->SidePlane3D(X, R.Top, R.Bottom, 0, D);
    else if (Left) C->BoxShape(X - W->Size(), X, R.Top, R.Bottom, 0, D, W->UsesDark3D());
    else C->BoxShape(X, X + W->Size(), R.Top, R.Bottom, 0, D, W->UsesDark3D());
    if (Blend) C->FinishBlend(Blend);
  };
  if (Is3D && Walls3D && RightWall()->ShouldDraw() && SideFacesViewer(false)) DrawSide(RightWall(), false);
  // Is3D is not asked for here, so a 2-D chart shows its back wall as well, provided View3DWalls
  // is on.
  if (Walls3D && BackWall()->Visible() && !BackWallDrawnLast(D)) PaintBackWall();
  if (Is3D && Walls3D) {
    if (LeftWall()->ShouldDraw() && !SideFacesViewer(true)) DrawSide(LeftWall(), true);
    if (BottomWall()->ShouldDraw()) {
      TChartWall* W = BottomWall();
      SelectWall(C, W, Color());
      if (W->Size() < 1) C->HorizontalPlane3D(R.Left, R.Bottom, R.Right, 0, D);
      else C->BoxShape(R.Left, R.Right, R.Bottom, R.Bottom + W->Size(), 0, D, W->UsesDark3D());
    }
  }
  // The depth axes draw their grid on the finished walls, which would otherwise cover it.
  if (!BackWallDrawnLast(0)) {
    for (TChartAxis* A : {static_cast<TChartAxis*>(DepthAxis()), static_cast<TChartAxis*>(DepthTopAxis())})
      if (IsAxisShown(A)) A->Draw(true);
  }
}

// CustomOnly picks one of two groups: titles placed automatically, or those with a position of
// their own. Calling it once with each value draws every title exactly once.
void TCustomChart::DrawTitles(bool CustomOnly) {
  for (TChartTitle* T : {FTitle.get(), FSubTitle.get(), static_cast<TChartTitle*>(FFoot.get()),
                         static_cast<TChartTitle*>(FSubFoot.get())})
    if (T->CustomPosition() == CustomOnly) T->DrawTitle();
}

// Runs twice in each drawing. With BeforeSeries it places the automatic titles and legend;
// afterwards it draws those with a custom position, which may lie over the series, and then the
// walls that hide the series from this viewpoint.
void TCustomChart::PaintLegendAndTitles(bool BeforeSeries) {
  TCanvas3D* C = Canvas3D();
  C->BeginFlatSection();
  {
    // Ends the flat section at the closing brace, also when a title or the legend throws. It must
    // be over before the walls below are drawn, since those need the 3-D projection.
    TScopeGuard Guard([&] { C->EndFlatSection(); });
    if (BeforeSeries) {
      // A legend that is hidden or has its own position takes no part in the layout, so only the
      // titles are placed here.
      if (FLegend->CustomPosition() || !FLegend->NeedsDrawing()) {
        DrawTitles(false);
      } else if (FLegend->Alignment() == laTop || FLegend->Alignment() == laBottom) {
        // Titles take the outer rows; a top or bottom legend sits inside them.
        DrawTitles(false);
        FLegend->DrawLegend();
      } else {
        FLegend->DrawLegend();
        DrawTitles(false);
      }
    } else {
      if (FLegend->CustomPosition() && FLegend->NeedsDrawing()) FLegend->DrawLegend();
      DrawTitles(true);
    }
  }
  if (BeforeSeries || !View3D() || !HasAxesSeries()) return;
  auto RedrawSide = [&](TChartAxis* Axis, TCustomChartWall* Wall, bool Left) {
    if (Wall->ShouldDraw() && View3DWalls()) {
      SelectWall(C, Wall, Color());
      const Integer X = Left ? PlotRect.Left : PlotRect.Right;
      if (Wall->Size() < 1) C->SidePlane3D(X, PlotRect.Top, PlotRect.Bottom, 0, DepthPixels);
      else if (Left) C->BoxShape(X - Wall->Size(), X, PlotRect.Top, PlotRect.Bottom, 0, DepthPixels, Wall->UsesDark3D());
      else C->BoxShape(X, X + Wall->Size(), PlotRect.Top, PlotRect.Bottom, 0, DepthPixels, Wall->UsesDark3D());
    }
    // The wall just covered the grid's depth lines on it; the back-wall
    // part of each line lies behind the series and stays covered.
    if (Axis->Shown) DrawAxisGridPart(Axis, false);
  };
  // These tests are the reverse of those in PaintWalls: a side wall skipped there is drawn here
  // over the series, and one drawn there is not repeated.
  if (!SideFacesViewer(false)) RedrawSide(RightAxis(), RightWall(), false);
  if (SideFacesViewer(true)) RedrawSide(LeftAxis(), LeftWall(), true);
  // Seen from behind, the back wall is nearest to the viewer: its grid
  // lines and the wall itself go over the series.
  if (BackWallDrawnLast(DepthPixels)) {
    for (TChartAxis* A : {TopAxis(), BottomAxis()})
      if (A->Shown) DrawAxisGridPart(A, true);
    if (View3DWalls() && BackWall()->Visible()) PaintBackWall();
  }
}

// Raises a flag that limits Axis->Draw to one part of its grid. The guard lowers it even if
// drawing throws; a flag left up would restrict later normal drawings of the axis as well.
void TCustomChart::DrawAxisGridPart(TChartAxis* Axis, bool BackOnly) {
  bool& Flag = BackOnly ? Axis->GridBackOnly : Axis->GridSideOnly;
  Flag = true;
  TScopeGuard Guard([&] { Flag = false; });
  Axis->Draw(true);
}

// A visible symbol gradient replaces the base class's colour box altogether; nothing else is drawn
// for that symbol.
void TCustomChart::PaintLegendColorBox(const TRect& Rect) {
  TPlotGradient* G = FLegend->Symbol()->Gradient();
  if (G && G->Visible()) {
    G->FillGradientRect(Canvas3D(), Rect);
    return;
  }
  TCustomAxisPanel::PaintLegendColorBox(Rect);
}

// The legend builds the text, and then the chart's event may change it in place. Without a series
// the result is empty and the event is not raised.
std::string TCustomChart::LegendTextOf(TChartSeries* Series, Integer Index) {
  if (!Series) return std::string();
  std::string T = FLegend->ValueItemText(Series, Index);
  FilterLegendText(Index, T);
  return T;
}

void TCustomChart::FilterLegendText(Integer Index, std::string& Text) {
  OnGetLegendText(this, FLegend->EffectiveStyle, Index, Text);
}

// Series itself is left out of the comparison, so its present colour does not count as taken; pass
// null to compare with every series. Inactive series count too, since they may be switched on
// later.
bool TCustomChart::IsColorUnused(TColor Color, bool CheckBackground, TChartSeries* Series) {
  for (Integer I = 0; I < SeriesTotal(); ++I) {
    TChartSeries* S = SeriesAt(I);
    if (S != Series && S->SeriesColor() == Color) return false;
  }
  if (CheckBackground && (Color == this->Color() || Color == BackWall()->Color())) return false;
  return true;
}

// --- Hit test ------------------------------------------------------------------------------------------

TChartSeries* TCustomChart::FirstActiveSeries() const {
  for (Integer I = 0; I < SeriesTotal(); ++I)
    if (SeriesAt(I)->Active()) return SeriesAt(I);
  return nullptr;
}

// A caption of the axis' own wins. The depth axes are tested before the sides, since Horizontal
// and OtherSide alone would give them the name of a side axis. Custom axes are named after the
// side they belong to.
std::string TCustomChart::AxisTitleOrName(TChartAxis* Axis) const {
  if (!Axis) return std::string();
  if (!Axis->Title()->Caption().empty()) return Axis->Title()->Caption();
  if (Axis == DepthAxis()) return MsgDepthRight;
  if (Axis == DepthTopAxis()) return MsgDepthTop;
  if (Axis->Horizontal()) return Axis->OtherSide() ? MsgTopAxis : MsgBottomAxis;
  return Axis->OtherSide() ? MsgRightAxis : MsgLeftAxis;
}

// Tests the parts from top to bottom as they are painted and returns the first one hit: a legend
// with a custom position, series, axes, an automatic legend, titles, and last the plot area. If
// nothing is hit, the result keeps its initial Kind.
TChartHitInfo TCustomChart::PartAtPointEx(TPoint P, bool Strict) {
  TChartHitInfo H;
  const bool LegendShown = FLegend->Visible() && FLegend->Rows > 0;
  if (LegendShown && FLegend->CustomPosition()) {
    const Integer I = FLegend->ItemAtPoint(P.X, P.Y);
    if (I >= 0) {
      H.Kind = chkLegend;
      H.Index = I;
      return H;
    }
  }
  // Runs backwards because later series are drawn over earlier ones. The points and marks of one
  // series are both tested before the next, so a mark of a later series wins over a point of an
  // earlier one.
  for (Integer I = SeriesTotal() - 1; I >= 0; --I) {
    TChartSeries* S = SeriesAt(I);
    if (!S->Active() || S->ExcludeFromClick) continue;
    // In strict mode a series that nobody listens to is passed over, so a click on it reaches what
    // lies beneath, such as the plot area. A requested popup menu makes all active, clickable
    // series count again.
    if (Strict && !(S->OnClick || S->OnDblClick || OnClickSeries || PopupRequested)) continue;
    const Integer Pt = S->PointIndexAtPixel(P.X, P.Y);
    if (Pt >= 0) {
      H.Kind = chkSeries;
      H.Index = Pt;
      H.Series = S;
      return H;
    }
    if (S->Marks()->Visible()) {
      const Integer M = S->Marks()->IndexOfMarkAt(P.X, P.Y);
      if (M >= 0) {
        H.Kind = chkMarks;
        H.Index = M;
        H.Series = S;
        return H;
      }
    }
  }
  for (Integer I = 0; I < Axes()->Count(); ++I) {
    TChartAxis* A = Axes()->AxisAt(I);
    if (A->Visible() && A->IsPointOnAxis(P.X, P.Y)) {
      H.Kind = chkAxis;
      H.Axis = A;
      return H;
    }
  }
  if (LegendShown && !FLegend->CustomPosition()) {
    const Integer I = FLegend->ItemAtPoint(P.X, P.Y);
    if (I >= 0) {
      H.Kind = chkLegend;
      H.Index = I;
      return H;
    }
  }
  if (FTitle->Clicked(P.X, P.Y)) H.Kind = chkTitle;
  else if (FSubTitle->Clicked(P.X, P.Y)) H.Kind = chkSubTitle;
  else if (FFoot->Clicked(P.X, P.Y)) H.Kind = chkFoot;
  else if (FSubFoot->Clicked(P.X, P.Y)) H.Kind = chkSubFoot;
  else if (SeriesTotal() > 0 && P.X >= PlotRect.Left && P.X <= PlotRect.Right && P.Y >= PlotRect.Top &&
           P.Y <= PlotRect.Bottom)
    H.Kind = chkChartRect;
  return H;
}

// --- Mouse ---------------------------------------------------------------------------------------------

void TCustomChart::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  ProcessMouseDown(Button, Shift, X, Y);
}

void TCustomChart::MouseMove(TShiftState Shift, Integer X, Integer Y) { ProcessMouseMove(Shift, X, Y); }

void TCustomChart::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  ProcessMouseUp(Button, Shift, X, Y);
}

// Kind is 0 for a press, 1 for a move and 2 for a release. The first tool that sets MouseHandled
// keeps the event from the tools after it.
void TCustomChart::SendToolsMouse(Integer Kind, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Works on a copy because a tool may add or remove tools while it reacts. The IndexOf test then
  // skips pointers no longer in the list before they are used.
  std::vector<TPlotCustomTool*> Copy;
  for (Integer I = 0; I < Tools()->Count(); ++I) Copy.push_back(Tools()->ToolAt(I));
  for (TPlotCustomTool* T : Copy) {
    if (Tools()->IndexOf(T) < 0 || !T->Active()) continue;
    T->ReactToChartMouse(Kind, Button, Shift, X, Y);
    if (MouseHandled) break;
  }
}

// Zoom is tried before panning, so it wins when both are set to the same button and its keys are
// held. Returns true only if one of them has started.
bool TCustomChart::StartZoomOrPan(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!HasAxesSeries()) return false;
  TPlotZoom* Z = Zoom();
  if (Z->Allow && Button == Z->MouseButton && HasKeys(Shift, Z->KeyShift)) {
    Z->Activate(X, Y);
    // A zoom in one direction covers the whole plot in the other. With tzdVertical the rectangle
    // runs from the left to the right edge, and only its height follows the mouse.
    if (Z->Direction == tzdVertical) {
      Z->X0 = PlotRect.Left;
      Z->X1 = PlotRect.Right;
    } else if (Z->Direction == tzdHorizontal) {
      Z->Y0 = PlotRect.Top;
      Z->Y1 = PlotRect.Bottom;
    }
    if (DeviceCanvas()) DrawZoomRectangle();
    SetCursor(DesignCursor);
    return true;
  }
  // Panning wants no modifier key at all, unlike zoom, which ignores extra ones.
  if (AllowPanning() != pmNone && Button == ScrollMouseButton && !Shift.Contains(ssShift) &&
      !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl)) {
    Panning()->Activate(X, Y);
    FPanPrevious = {X, Y};
    // The scales are saved only at the first real movement, so pressing and releasing without
    // moving leaves the axes automatic.
    FPanSaved = false;
    SetCursor(DesignCursor);
    return true;
  }
  return false;
}

void TCustomChart::ProcessMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Forgets a drag left over from an earlier press, so that it cannot start from an old position.
  FPendingDrag.Armed = false;
  TCustomAxisPanel::MouseDown(Button, Shift, X, Y);
  if (MouseHandled || Zoom()->Active || Panning()->Active) return;
  MouseHandled = false;
  SendToolsMouse(0, Button, Shift, X, Y);
  // Must be set before the hit test below, because PartAtPointEx reads it in strict mode.
  PopupRequested = Shift.Contains(ssShift) && Button == mbRight;
  bool Taken = MouseHandled;
  bool BackgroundFired = false;
  // MouseHandled is set before the handler runs, so an assigned handler takes the click unless it
  // sets MouseHandled back to false. In that case a zoom or pan may start at once. Without a
  // handler the result is false.
  auto Fire = [&](auto&& Call, bool Assigned) {
    if (!Assigned) return false;
    MouseHandled = true;
    Call();
    return MouseHandled;
  };
  // A click a handler took is a click while the mouse stays; moved on, it
  // is the drag it would have started (a dense map's dots cover the plot).
  auto ZoomOrPanLater = [&] {
    if (!Taken || PopupRequested) return;
    FPendingDrag = {true, Button, Shift, {X, Y}};
  };
  if (!Taken) {
    const TChartHitInfo H = PartAtPointEx({X, Y}, true);
    switch (H.Kind) {
      case chkLegend: {
        if (Shift.Contains(ssShift) && Button == mbLeft) {
          // Inverts every series listed in the legend, not just the clicked one: with A on and B
          // off, A goes off and B on. A linked series is set to the new state of its partner
          // rather than inverted itself.
          for (Integer I = 0; I < SeriesTotal(); ++I) {
            TChartSeries* S = SeriesAt(I);
            if (!S->ShowInLegend()) continue;
            S->SetActive(!S->Active());
            if (S->LinkedSeries) S->LinkedSeries->SetActive(S->Active());
          }
          Taken = true;
        } else if (PopupRequested) {
          ShowLegendPopup(X, Y);
          Taken = true;
          break;
        } else if (Button == mbLeft) {
          if (FLegend->ClickCheckBox(H.Index)) Taken = true;
        } else if (Button == mbRight) {
          // When the legend lists values, all its rows belong to one series, so the row index is
          // of no use for finding it. Otherwise the clicked row decides.
          TChartSeries* S = FLegend->EffectiveStyle == lsValues ? FLegend->ValuesSeries()
                                                                : LegendSeriesAt(H.Index, !FLegend->CheckBoxes());
          // The hook is null unless something has assigned it; the right click then goes on to
          // OnClickLegend like any other.
          if (S && !S->EditingLocked && EditSeriesHook) {
            EditSeriesHook(Owner(), S);
            Taken = true;
          }
        }
        if (Fire([&] { OnClickLegend(this, Button, Shift, X, Y); }, bool(OnClickLegend))) Taken = true;
        break;
      }
      case chkAxis:
        if (PopupRequested) {
          PopupAxis = H.Axis;
          ShowAxisPopup(H.Axis, X, Y);
          Taken = true;
        }
        if (Fire([&] { OnClickAxis(this, H.Axis, Button, Shift, X, Y); }, bool(OnClickAxis))) Taken = true;
        if (Taken) ZoomOrPanLater();
        else Taken = StartZoomOrPan(Button, Shift, X, Y);
        break;
      case chkSeries: {
        TChartSeries* S = H.Series;
        // The series' own events run first and do not set Taken; only a popup menu or
        // OnClickSeries does.
        if (Shift.Contains(ssDouble)) S->OnDblClick(S, H.Index, Button, Shift, X, Y);
        else S->OnClick(S, H.Index, Button, Shift, X, Y);
        if (PopupRequested && !S->EditingLocked) {
          PopupSeries = S;
          ShowSeriesPopup(S, X, Y);
          Taken = true;
        }
        if (Fire([&] { OnClickSeries(this, S, H.Index, Button, Shift, X, Y); }, bool(OnClickSeries))) Taken = true;
        if (Taken) ZoomOrPanLater();
        else Taken = StartZoomOrPan(Button, Shift, X, Y);
        break;
      }
      case chkTitle:
      case chkSubTitle:
      case chkFoot:
      case chkSubFoot: {
        TChartTitle* T = H.Kind == chkTitle      ? FTitle.get()
                         : H.Kind == chkSubTitle ? FSubTitle.get()
                         : H.Kind == chkFoot     ? static_cast<TChartTitle*>(FFoot.get())
                                                 : static_cast<TChartTitle*>(FSubFoot.get());
        if (Fire([&] { OnClickTitle(this, T, Button, Shift, X, Y); }, bool(OnClickTitle))) Taken = true;
        if (Taken) ZoomOrPanLater();
        else Taken = StartZoomOrPan(Button, Shift, X, Y);
        break;
      }
      case chkChartRect:
        // Remembers that the background event has had its turn. If its handler declines the click
        // and no zoom or pan starts, the call at the end must not raise it a second time.
        BackgroundFired = true;
        if (Fire([&] { OnClickBackground(this, Button, Shift, X, Y); }, bool(OnClickBackground))) Taken = true;
        if (Taken) ZoomOrPanLater();
        else Taken = StartZoomOrPan(Button, Shift, X, Y);
        break;
      default:
        break;
    }
  }
  // A click that hit nothing, or a part that did not take it, such as a legend row without a
  // handler, counts as a click on the background.
  if (!Taken && !BackgroundFired) OnClickBackground(this, Button, Shift, X, Y);
  MouseHandled = false;
}

// Moves all axes of one direction so that the value under From ends up under To. Returns true if
// at least one axis changed. Depth axes are left out because they have no position along the
// mouse's path.
bool TCustomChart::ScrollAxesBy(bool Horizontal, Integer From, Integer To) {
  if (From == To) return false;
  const TPanningMode M = AllowPanning();
  if (!(M == pmBoth || (Horizontal ? M == pmHorizontal : M == pmVertical))) return false;
  bool Moved = false;
  for (Integer I = 0; I < Axes()->Count(); ++I) {
    TChartAxis* A = Axes()->AxisAt(I);
    if (A->IsDepthAxis || A->Horizontal() != Horizontal) continue;
    // Both values are read before the range changes, since the new range alters what PixelToValue
    // returns.
    const Double Va = A->PixelToValue(From), Vb = A->PixelToValue(To);
    Double Lo = A->Minimum(), Hi = A->Maximum();
    // A linear axis is shifted: dragging from value 40 to value 30 turns 0..100 into 10..110, and
    // 40 stays under the mouse. A logarithmic one is multiplied: from 100 to 10 gives the factor
    // 10, so 1..1000 becomes 10..10000. A signed logarithmic axis is shifted in its scaled units
    // and converted back.
    if (!A->Logarithmic()) {
      const Double D = Va - Vb;
      Lo += D;
      Hi += D;
    } else if (A->SignedLog) {
      const Double C = A->SignedLogConstant;
      const Double D = SignedLogScale(C, Va) - SignedLogScale(C, Vb);
      Lo = SignedLogUnscale(C, SignedLogScale(C, Lo) + D);
      Hi = SignedLogUnscale(C, SignedLogScale(C, Hi) + D);
    } else {
      // A logarithm needs positive values; the negated form also skips the axis when either value
      // is not a number.
      if (!(Va > 0 && Vb > 0)) continue;
      const Double D = std::exp(std::log(Va) - std::log(Vb));
      Lo *= D;
      Hi *= D;
    }
    // An extreme drag can overflow to infinity; the axis then keeps its last usable range.
    if (!std::isfinite(Lo) || !std::isfinite(Hi)) continue;
    bool Allow = true;
    // Asked for each axis separately, so a handler can stop one axis while the others go on
    // scrolling.
    OnAllowScroll(A, Lo, Hi, Allow);
    if (!Allow) continue;
    A->SetFixedRange(Lo, Hi);
    Moved = true;
  }
  return Moved;
}

void TCustomChart::ProcessMouseMove(TShiftState Shift, Integer X, Integer Y) {
  MouseHandled = false;
  // Tools get no moves in the designer. If a tool takes the move, the zoom, pan and series
  // tracking below are skipped, but the axis hint and a pending drag are still looked after.
  if (!ComponentState().Contains(csDesigning)) SendToolsMouse(1, mbLeft, Shift, X, Y);
  const bool ToolTook = MouseHandled;
  MouseOverAxis = false;
  for (Integer I = 0; I < Axes()->Count() && !MouseOverAxis; ++I) {
    TChartAxis* A = Axes()->AxisAt(I);
    if (A->Visible() && A->IsPointOnAxis(X, Y)) MouseOverAxis = true;
  }
  // After ten showings the hint is no longer set, so it does not go on bothering a user who knows
  // it by then.
  if (MouseOverAxis && HintCount < 10) {
    const bool Old = AutoRepaint;
    AutoRepaint = false;
    if (Hint() != AxisHintText) {
      SetHint(AxisHintText);
      ++HintCount;
      SetShowHint(true);
      // In 2-D the axes are thin lines the mouse soon leaves: show the hint
      // now rather than after the pause.
      if (!View3D() && Application && HandleAllocated()) Application->ActivateHint(ClientToScreen({X, Y}));
    }
    AutoRepaint = Old;
  } else if (!MouseOverAxis && Hint().find("Shift") != std::string::npos) {
    SetHint(std::string());
  }
  if (FPendingDrag.Armed && !Zoom()->Active && !Panning()->Active) {
    // A press that a handler took becomes a drag only beyond this distance; 5 stands in when there
    // is no Mouse object. From (100,100) with 5, a move to (104,103) is still a click, while
    // (105,100) starts the drag.
    const Integer Distance = Mouse ? Mouse->DragThreshold() : 5;
    const TPoint From = FPendingDrag.From;
    const TMouseButton B = FPendingDrag.Button;
    // If the button is no longer down, its release never arrived here, for instance because it
    // happened elsewhere. The waiting drag is then dropped.
    const bool Held = Shift.Contains(B == mbLeft ? ssLeft : B == mbRight ? ssRight : ssMiddle);
    if (!Held) {
      FPendingDrag.Armed = false;
    } else if (std::abs(X - From.X) >= Distance || std::abs(Y - From.Y) >= Distance) {
      FPendingDrag.Armed = false;
      // Starts from the pressed point, not the present one, so the distance already covered is
      // included. Unless a tool took the move, the code below stretches the new zoom or pan to the
      // mouse at once.
      StartZoomOrPan(FPendingDrag.Button, FPendingDrag.Shift, From.X, From.Y);
    }
  }
  if (!ToolTook) {
    TPlotZoom* Z = Zoom();
    if (Z->Active) {
      const Integer Nx = Z->Direction == tzdVertical ? PlotRect.Right : X;
      const Integer Ny = Z->Direction == tzdHorizontal ? PlotRect.Bottom : Y;
      if (Nx != Z->X1 || Ny != Z->Y1) {
        // The rectangle is drawn twice: first at its old place, which removes it, then at the new
        // one. The corner may only change between the two calls, or traces of the old rectangle
        // would stay on screen.
        if (DeviceCanvas()) DrawZoomRectangle();
        Z->X1 = Nx;
        Z->Y1 = Ny;
        if (DeviceCanvas()) DrawZoomRectangle();
      }
    } else if (Panning()->Active) {
      if (X >= PlotRect.Left && X <= PlotRect.Right && Y >= PlotRect.Top && Y <= PlotRect.Bottom) {
        if (X != FPanPrevious.X || Y != FPanPrevious.Y) {
          if (!FPanSaved) {
            // Saves only while the axes are still automatic. After an earlier zoom the saved
            // scales are the ones to return to and must not be overwritten.
            if (AxesAutomatic) {
              SaveAxisScales();
              AxesAutomatic = false;
            }
            FPanSaved = true;
          }
          bool Moved = ScrollAxesBy(true, FPanPrevious.X, X);
          // The call stands before Moved so that the vertical scroll runs even when the horizontal
          // one has already succeeded.
          Moved = ScrollAxesBy(false, FPanPrevious.Y, Y) || Moved;
          FPanPrevious = {X, Y};
          if (Moved) {
            OnScroll(this);
            InvalidateWindow();
          }
        }
      } else {
        // Leaving the plot ends the pan for good; coming back with the button still down does not
        // resume it.
        Panning()->Active = false;
      }
    } else if (!TrackSeriesMouse(X, Y)) {
      SetCursor(DesignCursor);
    }
  }
  TCustomAxisPanel::MouseMove(Shift, X, Y);
  // Comes last because the tracking and the base class may have set another cursor.
  if (MouseOverAxis) SetCursor(crHandPoint);
}

void TCustomChart::ProcessMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FPendingDrag.Armed = false;
  MouseHandled = false;
  TCustomAxisPanel::MouseUp(Button, Shift, X, Y);
  TPlotZoom* Z = Zoom();
  if (Z->Active && Button == Z->MouseButton) {
    // Drawing it once more removes the rectangle, and this has to happen before its corners change
    // below. The pen then returns to normal copying for later drawings.
    if (DeviceCanvas()) DrawZoomRectangle();
    Z->Active = false;
    Canvas3D()->Pen()->SetMode(pmCopy);
    if (Z->Direction != tzdVertical) Z->X1 = X;
    if (Z->Direction != tzdHorizontal) Z->Y1 = Y;
    // A free direction must be longer than MinimumPixels, so that a slightly shaky click does not
    // zoom. With 16, a width of 16 is ignored and 17 is enough. A direction that covers the whole
    // plot always passes.
    const bool WideEnough = Z->Direction == tzdVertical || std::abs(Z->X1 - Z->X0) > Z->MinimumPixels;
    const bool TallEnough = Z->Direction == tzdHorizontal || std::abs(Z->Y1 - Z->Y0) > Z->MinimumPixels;
    if (WideEnough && TallEnough) {
      // Dragging to the right, or downwards for a vertical zoom, zooms in. The opposite way undoes
      // the zoom, unless UpLeftZooms makes both ways zoom in.
      const bool Forward = Z->Direction == tzdVertical ? Z->Y1 > Z->Y0 : Z->X1 > Z->X0;
      if (Forward || Z->UpLeftZooms) {
        if (LimitZoom && !SavedAxisScales.empty()) {
          for (Integer I = 0; I < Axes()->Count() && I < static_cast<Integer>(SavedAxisScales.size()); ++I) {
            TChartAxis* A = Axes()->AxisAt(I);
            if (A->IsDepthAxis) continue;
            const Double S = SavedAxisScales[static_cast<size_t>(I)].Minimum;
            const Double T = SavedAxisScales[static_cast<size_t>(I)].Maximum;
            const Double Va = A->PixelToValue(A->Horizontal() ? Z->X0 : Z->Y0);
            const Double Vb = A->PixelToValue(A->Horizontal() ? Z->X1 : Z->Y1);
            const Double Span = std::fabs(S - T);
            // Refuses a zoom that would show less than a tenth of the saved range: with 0..100
            // saved, a rectangle covering 8 is refused and one covering 20 allowed. The lower
            // bound of 1e-10 prevents a division by zero for an empty range. A saved span above
            // 5000 is refused as well. The tools still get their release.
            if (std::fabs(Va - Vb) / std::max(1e-10, Span) < 0.1 || Span > 5000) {
              Panning()->Active = false;
              SendToolsMouse(2, Button, Shift, X, Y);
              return;
            }
          }
        }
        ZoomToRectangle();
      } else {
        UndoZoomDone();
      }
      InvalidateWindow();
    }
  }
  Panning()->Active = false;
  FPanSaved = false;
  SendToolsMouse(2, Button, Shift, X, Y);
}

// --- Zoom ------------------------------------------------------------------------------------------------

void TCustomChart::SaveAxisScales() {
  SavedAxisScales.assign(static_cast<size_t>(Axes()->Count()), TAxisSavedScales{});
  for (Integer I = 0; I < Axes()->Count(); ++I) {
    TChartAxis* A = Axes()->AxisAt(I);
    if (A->IsDepthAxis) continue;
    TAxisSavedScales& S = SavedAxisScales[static_cast<size_t>(I)];
    S.Automatic = A->Automatic();
    S.AutomaticMinimum = A->AutomaticMinimum();
    S.AutomaticMaximum = A->AutomaticMaximum();
    S.Minimum = A->Minimum();
    S.Maximum = A->Maximum();
  }
}

// Normalize puts the corners in order first. Pixel rows grow downwards while values normally grow
// upwards, so Y1 gives the lower bound of the left and right axes and Y0 the upper.
void TCustomChart::ZoomToRectangle() {
  TPlotZoom* Z = Zoom();
  Z->Normalize();
  ZoomToValues(TopAxis()->PixelToValue(Z->X0), TopAxis()->PixelToValue(Z->X1), BottomAxis()->PixelToValue(Z->X0),
               BottomAxis()->PixelToValue(Z->X1), LeftAxis()->PixelToValue(Z->Y1), LeftAxis()->PixelToValue(Z->Y0),
               RightAxis()->PixelToValue(Z->Y1), RightAxis()->PixelToValue(Z->Y0));
}

void TCustomChart::ZoomToValues(Double TopMin, Double TopMax, Double BottomMin, Double BottomMax, Double LeftMin,
                                Double LeftMax, Double RightMin, Double RightMax) {
  if (OnZoomRequest) {
    // Cleared before each request, so that a refusal from an earlier zoom does not count again.
    ZoomCancelled = false;
    OnZoomRequest(this);
    if (ZoomCancelled) return;
  }
  // Only the first of several zooms saves the scales, so one undo leads back to the view before
  // all of them.
  if (AxesAutomatic) {
    SaveAxisScales();
    AxesAutomatic = false;
  }
  struct TTarget {
    TChartAxis* Axis;
    Double Lo, Hi;
  };
  // Zooming sets just these four axes; custom and depth axes keep their ranges.
  const TTarget Targets[4] = {{TopAxis(), TopMin, TopMax},
                              {BottomAxis(), BottomMin, BottomMax},
                              {LeftAxis(), LeftMin, LeftMax},
                              {RightAxis(), RightMin, RightMax}};
  if (Zoom()->Animated) {
    // Each step covers a third of the way still left. From 0..90 towards 30..60 the first gives
    // 10..80 and the second about 16.7..73.3. The steps never quite arrive, so the exact range is
    // set after the loop, which also serves the case without animation.
    for (Integer Step = 1; Step < Zoom()->AnimatedSteps; ++Step) {
      for (const TTarget& T : Targets) {
        const Double Lo = std::min(T.Lo, T.Hi), Hi = std::max(T.Lo, T.Hi);
        TChartAxis* A = T.Axis;
        A->SetFixedRange(A->Minimum() + (Lo - A->Minimum()) / 3, A->Maximum() - (A->Maximum() - Hi) / 3);
      }
      if (Parent() || ParentWindow()) Repaint();
    }
  }
  for (const TTarget& T : Targets) T.Axis->SetFixedRange(T.Lo, T.Hi);
  Zoomed = true;
  OnZoom(this);
}

// Restores the saved state of every axis except the depth axes, then forgets it, so that the next
// zoom or pan saves afresh. If nothing was changed, just the base class runs.
void TCustomChart::UndoZoomDone() {
  if (!AxesAutomatic) {
    for (Integer I = 0; I < Axes()->Count() && I < static_cast<Integer>(SavedAxisScales.size()); ++I) {
      TChartAxis* A = Axes()->AxisAt(I);
      if (A->IsDepthAxis) continue;
      const TAxisSavedScales& S = SavedAxisScales[static_cast<size_t>(I)];
      // The flags for automatic scaling go back along with the numbers, so an axis that followed
      // its data before the zoom does so again.
      A->SetAutomatic(S.Automatic);
      A->SetAutomaticMinimum(S.AutomaticMinimum);
      A->SetAutomaticMaximum(S.AutomaticMaximum);
      A->StoreRange(S.Minimum, S.Maximum);
    }
    SavedAxisScales.clear();
    AxesAutomatic = true;
  }
  TCustomAxisPanel::UndoZoomDone();
}

// --- Wheel ---------------------------------------------------------------------------------------------

void TCustomChart::WheelScroll(bool Up) {
  for (Integer I = 0; I < Axes()->Count(); ++I) {
    TChartAxis* A = Axes()->AxisAt(I);
    if (A->IsDepthAxis || A->Horizontal()) continue;
    const Double D = (A->Maximum() - A->Minimum()) * 3 / 100;
    A->ShiftRange(false, Up ? -D : D);
  }
}

bool TCustomChart::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  return TCustomAxisPanel::DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TCustomChart::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // The base class's answer is returned unchanged, whether or not the axes were scrolled.
  const bool R = TCustomAxisPanel::DoMouseWheelDown(Shift, MousePos);
  if (WheelScrollEnabled) WheelScroll(false);
  return R;
}

bool TCustomChart::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const bool R = TCustomAxisPanel::DoMouseWheelUp(Shift, MousePos);
  if (WheelScrollEnabled) WheelScroll(true);
  return R;
}

// --- Streaming ---------------------------------------------------------------------------------------------

void TCustomChart::ReadBackColor(TReader* Reader) {
  // The colour may be stored as a name or as a number. A name missing from the table of colour
  // identifiers is tried as colour text instead.
  TColor C = clNone;
  if (Reader->NextValue() == vaIdent) {
    const std::string Id = Reader->ReadIdent();
    if (!IdentToColor(Id, C)) C = StringToColor(Id);
  } else {
    C = static_cast<TColor>(Reader->ReadInteger());
  }
  SetBackColor(C);
}

// The index is kept in any case, but only one above 0 recolours the chart; 0 stands for no
// palette.
void TCustomChart::ReadPaletteIndex(TReader* Reader) {
  const Integer I = Reader->ReadInteger();
  ColorPaletteIndex = I;
  if (I > 0) TColorPalettes::ApplyPalette(this, I);
}

void TCustomChart::WritePaletteIndex(TWriter* Writer) { Writer->WriteInteger(ColorPaletteIndex); }

void TCustomChart::DefineProperties(TFiler* Filer) {
  TCustomAxisPanel::DefineProperties(Filer);
  // "BackColor" is accepted when reading but not written, as it has no writer; the colour itself
  // belongs to the back wall, which is published as a property.
  Filer->DefineProperty("BackColor", [this](TReader* R) { ReadBackColor(R); }, nullptr, false);
  // Without an ancestor the index is written only when above 0. With one, any difference counts:
  // if the ancestor has 3 and this chart 0, the 0 is written, since otherwise the 3 would be
  // inherited again.
  bool HasData = ColorPaletteIndex > 0;
  if (auto* A = dynamic_cast<TCustomChart*>(Filer->Ancestor())) HasData = A->ColorPaletteIndex != ColorPaletteIndex;
  Filer->DefineProperty("ColorPaletteIndex", [this](TReader* R) { ReadPaletteIndex(R); },
                        [this](TWriter* W) { WritePaletteIndex(W); }, HasData);
}

// The defaults here should match the state of a newly built chart, because a stored form can leave
// out a property that equals its default. The order of the entries matters where one property
// refers to objects made by another.
void TChart::Publish(TPublisher<TChart>& P) {
  // The panel underneath: frame, colour, margins, 3-D view, zoom and the back image.
  P.Property("BevelInner", &TChart::BevelInner, &TChart::SetBevelInner).Default(bvNone);
  P.Property("BevelOuter", &TChart::BevelOuter, &TChart::SetBevelOuter).Default(bvRaised);
  P.Property("BevelWidth", &TChart::BevelWidth, &TChart::SetBevelWidth).Default(1);
  P.Property("BorderWidth", &TChart::BorderWidth, &TChart::SetBorderWidth).Default(0);
  P.Property("AllowPanning", &TChart::AllowPanning, &TChart::SetAllowPanning).Default(pmBoth);
  P.Property("BackImage", &TChart::BackImage, &TChart::SetBackImage).Stored(&TChart::IsBackImageStored);
  // Reading the mode must not create the picture holder the writer then stores.
  P.Property(
       "BackImageInside", [](TChart* C) { return C->BackImageInside(); }, &TChart::SetBackImageInside)
      .Default(false);
  P.Property(
       "BackImageMode",
       [](TChart* C) { return C->BackImageIfAny() ? C->BackImageIfAny()->Mode() : pbmStretch; },
       &TChart::SetBackImageMode)
      .Default(pbmStretch);
  P.Property(
       "BackImageTransp", [](TChart* C) { return C->BackImageTransp(); }, &TChart::SetBackImageTransp)
      .Default(false);
  P.Property("Border", &TChart::Border, &TChart::SetBorder);
  P.Property("BorderRound", &TChart::BorderRound, &TChart::SetBorderRound).Default(0);
  P.Property("Gradient", &TChart::Gradient, &TChart::SetGradient).Stored(&TChart::IsGradientStored);
  P.Property("MarginBottom", &TChart::MarginBottom, &TChart::SetMarginBottom).Default(4);
  P.Property("MarginLeft", &TChart::MarginLeft, &TChart::SetMarginLeft).Default(3);
  P.Property("MarginRight", &TChart::MarginRight, &TChart::SetMarginRight).Default(3);
  P.Property("MarginTop", &TChart::MarginTop, &TChart::SetMarginTop).Default(4);
  P.Property("MarginUnits", &TChart::MarginUnits, &TChart::SetMarginUnits).Default(muPercent);
  P.Property("Monochrome", &TChart::Monochrome, &TChart::SetMonochrome).Default(false);
  P.Property("PrintProportional", &TChart::PrintProportional, &TChart::SetPrintProportional).Default(true);
  P.Property("Shadow", &TChart::Shadow, &TChart::SetShadow);
  P.Property("View3D", &TChart::View3D, &TChart::SetView3D).Default(true);
  P.Property("View3DOptions", &TChart::View3DOptions, &TChart::SetView3DOptions);
  P.Property("Zoom", &TChart::Zoom, &TChart::SetZoom);
  P.Property("OnBeforePrint", &TChart::OnBeforePrint, &TChart::SetOnBeforePrint);
  P.Property("AxisBehind", &TChart::AxisBehind, &TChart::SetAxisBehind).Default(true);
  P.Property("AxisVisible", &TChart::AxisVisible, &TChart::SetAxisVisible).Default(true);
  // The walls have no setter: the chart creates them itself, and a stored form changes their
  // properties rather than replacing the object.
  P.Property("BackWall", &TChart::BackWall, nullptr);
  P.Property("BottomAxis", &TChart::BottomAxis, &TChart::SetBottomAxis);
  P.Property("BottomWall", &TChart::BottomWall, nullptr);
  P.Property("Chart3DPercent", &TChart::Chart3DPercent, &TChart::SetChart3DPercent).Default(15);
  P.Property("ClipPoints", &TChart::ClipPoints, &TChart::SetClipPoints).Default(true);
  // Before the series: their "CustomHorizAxis" / "CustomVertAxis" index into it.
  P.Property("CustomAxes", &TChart::CustomAxes, &TChart::SetCustomAxes);
  P.Property("DepthAxis", &TChart::DepthAxis, &TChart::SetDepthAxis);
  P.Property("DepthTopAxis", &TChart::DepthTopAxis, &TChart::SetDepthTopAxis);
  P.Property("LeftAxis", &TChart::LeftAxis, &TChart::SetLeftAxis);
  P.Property("LeftWall", &TChart::LeftWall, nullptr);
  P.Property("MaxPointsPerPage", &TChart::MaxPointsPerPage, &TChart::SetMaxPointsPerPage).Default(0);
  P.Property("Page", &TChart::Page, &TChart::SetPage).Default(1);
  P.Property("RightAxis", &TChart::RightAxis, &TChart::SetRightAxis);
  P.Property("RightWall", &TChart::RightWall, nullptr);
  P.Property("ScaleLastPage", &TChart::ScaleLastPage, &TChart::SetScaleLastPage).Default(true);
  // Getter and setter are the same member pointer, so loading writes the field directly without a
  // repaint; the button only matters at the next press.
  P.Property("ScrollMouseButton", &TChart::ScrollMouseButton, &TChart::ScrollMouseButton).Default(mbRight);
  P.Property("TopAxis", &TChart::TopAxis, &TChart::SetTopAxis);
  P.Property("View3DWalls", &TChart::View3DWalls, &TChart::SetView3DWalls).Default(true);
  P.Property("Legend", &TChart::Legend, &TChart::SetLegend);
  P.Property("Title", &TChart::Title, &TChart::SetTitle);
  P.Property("SubTitle", &TChart::SubTitle, &TChart::SetSubTitle);
  P.Property("Foot", &TChart::Foot, &TChart::SetFoot);
  P.Property("SubFoot", &TChart::SubFoot, &TChart::SetSubFoot);
  // Events, so that stored forms bind them to methods of their root by name.
  P.Property("OnAllowScroll", &TChart::OnAllowScroll, &TChart::OnAllowScroll);
  P.Property("OnClickAxis", &TChart::OnClickAxis, &TChart::OnClickAxis);
  P.Property("OnClickBackground", &TChart::OnClickBackground, &TChart::OnClickBackground);
  P.Property("OnClickLegend", &TChart::OnClickLegend, &TChart::OnClickLegend);
  P.Property("OnClickSeries", &TChart::OnClickSeries, &TChart::OnClickSeries);
  P.Property("OnClickTitle", &TChart::OnClickTitle, &TChart::OnClickTitle);
  P.Property("OnGetLegendPos", &TChart::OnGetLegendPos, &TChart::OnGetLegendPos);
  P.Property("OnGetLegendRect", &TChart::OnGetLegendRect, &TChart::OnGetLegendRect);
  P.Property("OnGetLegendText", &TChart::OnGetLegendText, &TChart::OnGetLegendText);
  P.Property("OnScroll", &TChart::OnScroll, &TChart::OnScroll);
  P.Property("OnZoom", &TChart::OnZoom, &TChart::OnZoom);
  P.Property("OnUndoZoom", &TChart::OnUndoZoom, &TChart::OnUndoZoom);
  P.Property("OnAfterDraw", &TChart::OnAfterDraw, &TChart::OnAfterDraw);
  P.Property("OnBeforeDrawAxes", &TChart::OnBeforeDrawAxes, &TChart::OnBeforeDrawAxes);
  P.Property("OnBeforeDrawChart", &TChart::OnBeforeDrawChart, &TChart::OnBeforeDrawChart);
  P.Property("OnBeforeDrawSeries", &TChart::OnBeforeDrawSeries, &TChart::OnBeforeDrawSeries);
  P.Property("OnGetAxisLabel", &TChart::OnGetAxisLabel, &TChart::OnGetAxisLabel);
  P.Property("OnGetNextAxisLabel", &TChart::OnGetNextAxisLabel, &TChart::OnGetNextAxisLabel);
  P.Property("OnPageChange", &TChart::OnPageChange, &TChart::OnPageChange);
}
