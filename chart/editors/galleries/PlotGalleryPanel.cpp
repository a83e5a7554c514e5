/*
 * Shows chart types as a grid of small live charts, one of them selected by mouse or keys.
 * FillGalleryPage makes a chart for each registered type of a page, FillVariants one for each
 * variant of a class, both through CreateGalleryChart, which also decides whether a chart can be
 * chosen. A chart's position in FCharts is its cell, counted row by row. Clicks and focus changes
 * go to SelectChart, as do accepted arrow keys; it moves the focused look and may open a popup
 * holding a second panel of the same class. A variant picked there comes back through
 * SubChartSelected.
 */
#include "chart/editors/galleries/PlotGalleryPanel.h"

#include "chart/series/Series.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <vector>

namespace {

// The lowest byte is red and the highest is blue, so 0x800000 below is a dark blue.
constexpr TColor GalleryGrey = static_cast<TColor>(0x808080);
constexpr TColor GalleryNavy = static_cast<TColor>(0x800000);
constexpr TColor GallerySilver = static_cast<TColor>(0xC0C0C0);

// The hand cursor doubles as the mark of a chart that can be chosen: InstallHandlers sets it, and
// CreateGalleryChart gives a refused type crNo instead. Setting another cursor on a gallery chart
// therefore also takes it out of key selection and hover frames.
bool IsEnabledChart(TGalleryChart* Chart) { return Chart && Chart->Cursor() == crHandPoint; }

// The title lines of a registered description (lines break at character 13).
std::vector<std::string> TitleLines(const std::string& Text) {
  // There is at least one line: an empty text gives one empty line, and a separator at the very
  // end gives an empty last line.
  std::vector<std::string> Lines;
  size_t Start = 0;
  for (;;) {
    const size_t End = Text.find(LineSeparator, Start);
    Lines.push_back(Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
    if (End == std::string::npos) return Lines;
    Start = End + 1;
  }
}

}  // namespace

// --- TGalleryChart --------------------------------------------------------------------------

TGalleryChart::TGalleryChart(TComponent* AOwner) : TCustomChart(AOwner) {
  Legend()->SetVisible(false);
  LeftAxis()->SetLabels(false);
  BottomAxis()->SetLabels(false);
  Title()->Font()->SetColor(GalleryNavy);
  Zoom()->Animated = true;
  TView3DOptions* V = View3DOptions();
  V->SetOrthogonal(false);
  V->SetZoom(90);
  V->SetPerspective(55);
  // The owner is asked, not the parent, because NewChart sets the parent only after construction.
  // With any other owner the chart keeps its default rotation.
  auto* Panel = dynamic_cast<TChartGalleryPanel*>(AOwner);
  if (Panel && Panel->FocusRotation()) {
    V->SetRotation(GalleryRotation);
    V->SetElevation(350);
  }
  SetChart3DPercent(100);
  SetClipPoints(false);
  Frame()->SetVisible(false);
  SetBevelWidth(2);
  SetBevelOuter(bvNone);
  for (TChartWall* W : {LeftWall(), BottomWall()}) {
    W->SetColor(clWhite);
    W->SetSize(4);
    W->Pen()->SetColor(GalleryGrey);
  }
  // The arrow of a chart that is not smooth depends on this handler; replacing it removes the
  // arrow.
  OnAfterDraw = [this](TObject* Sender) { ChartAfterDraw(Sender); };
}

// Null while the chart is not inside a gallery panel; DrawArrow then draws nothing.
TChartGalleryPanel* TGalleryChart::GalleryPanel() const { return dynamic_cast<TChartGalleryPanel*>(Parent()); }

// The visible gradient is itself the record of the focused look; there is no separate flag.
// SetFocusedLook switches it, and anything else that shows a gradient would make the chart count
// as focused.
bool TGalleryChart::HasFocusedLook() { return GradientIfAny() && GradientIfAny()->Visible(); }

void TGalleryChart::SetSmooth(bool Value) {
  if (FSmooth == Value) return;
  FSmooth = Value;
  // Only switching off touches the labels. The smooth picture turns them on for itself while it is
  // drawn and puts them back.
  if (!Value) {
    LeftAxis()->SetLabels(false);
    BottomAxis()->SetLabels(false);
  }
  InvalidateWindow();
}

// Used both to draw the arrow and to test clicks in SelectChart, so the two stay together. With
// height 100, a border of 4 and a shadow of 3 the box starts at x = 8 and ends at y = 93; for a
// smooth chart the offsets are halved, giving x = 6 and y = 97. It is 12 pixels wide and high.
TRect TGalleryChart::ArrowBox() {
  const Integer Pen = Border()->Visible() ? Border()->Width() : 0;
  const Integer X = 4 + (FSmooth ? Pen / 2 : Pen);
  Integer Drop = Pen + std::max(0, Shadow()->LargerSize());
  if (FSmooth) Drop /= 2;
  const Integer Y = Height() - Drop;
  return {X, Y - 12, X + 12, Y};
}

void TGalleryChart::DrawArrow(TCanvas* Canvas) {
  TChartGalleryPanel* Panel = GalleryPanel();
  // Only the chart with the focused look shows the arrow, and only in a panel that offers
  // variants.
  if (!Canvas || !Panel || !Panel->DisplaySub() || !HasFocusedLook()) return;
  const TRect Box = ArrowBox();
  const Integer X = Box.Left, Y = Box.Bottom;
  // Black in this mode inverts what lies below, so the arrow shows on light and dark ground alike,
  // but drawing it a second time would erase it.
  Canvas->Pen()->SetMode(pmNotXor);
  Canvas->Pen()->SetStyle(psClear);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clBlack);
  // A triangle pointing down, smaller than the clickable box: for a box at x = 4 with bottom 100
  // its corners are (4, 92), (11, 92) and (7, 96).
  Canvas->Polygon({{X, Y - 8}, {X + 7, Y - 8}, {X + 3, Y - 4}});
  // The canvas is shared with the chart's own drawing, so mode and style are put back.
  Canvas->Pen()->SetMode(pmCopy);
  Canvas->Pen()->SetStyle(psSolid);
}

void TGalleryChart::ChartAfterDraw(TObject*) {
  // A smooth chart gets its arrow after the resampled picture is in place.
  if (FCreatingBitmap || FSmooth) return;
  DrawArrow(Canvas3D()->Canvas());
}

void TGalleryChart::PaintPanel() {
  TCustomChart::PaintPanel();
  // The smooth picture goes over the normal drawing, which has just fixed the place of the title.
  // FCreatingBitmap keeps the painting that DrawSmooth starts from starting another one.
  if (FSmooth && !FCreatingBitmap && !Printing) DrawSmooth();
}

// Draws the chart four times its size and resamples that onto the screen;
// the title stays out of the big picture and is drawn at its own size.
void TGalleryChart::DrawSmooth() {
  const Integer W = Width(), H = Height();
  // Has to come before any state is changed; the normal drawing then simply stays on the screen.
  if (W < 4 || H < 4 || !DeviceCanvas()) return;
  FCreatingBitmap = true;
  const bool WasAutoRepaint = AutoRepaint;
  AutoRepaint = false;  // the changes below must not ask for another paint
  TChartAxis* Axes[] = {LeftAxis(), BottomAxis()};
  // Labels, title and margin are the chart's real settings, changed only for the big picture, so
  // their values are taken first.
  const bool Labels[] = {Axes[0]->Labels(), Axes[1]->Labels()};
  const bool TitleVisible = Title()->Visible();
  const TRect TitlePlace = Title()->ShapeBounds;
  const Integer TopMargin = MarginTop();
  // Puts the settings back on every way out, also when a bitmap cannot be made. Halving undoes the
  // doubling below, 8 to 16 to 8. AutoRepaint comes back after the other settings, so that
  // restoring them does not ask for a new paint.
  TScopeGuard Restore([&] {
    for (Integer I = 0; I < 2; ++I) {
      Axes[I]->LabelsFont()->SetSize(std::max(1, Axes[I]->LabelsFont()->Size() / 2));
      Axes[I]->SetLabels(Labels[I]);
    }
    Title()->SetVisible(TitleVisible);
    SetMarginTop(TopMargin);
    AutoRepaint = WasAutoRepaint;
    FCreatingBitmap = false;
  });
  // The picture shrinks to a quarter, so a label font of 8, doubled to 16, appears on the screen
  // at the size of a 4.
  for (TChartAxis* A : Axes) {
    A->SetLabels(true);
    A->LabelsFont()->SetSize(A->LabelsFont()->Size() * 2);
  }
  Title()->SetVisible(false);
  // Leaves room at the top of the big picture, where the title is drawn later at its own size.
  SetMarginTop(30);
  TCanvas* Device = DeviceCanvas();
  auto Big = std::make_unique<TBitmap>();
  Big->SetPixelFormat(pf24bit);
  // Four times each side means sixteen times the pixels: a chart of 100 by 80 needs a bitmap of
  // 400 by 320, 384,000 bytes at 24 bits.
  Big->SetSize(W * 4, H * 4);
  Big->Canvas()->Brush()->SetStyle(bsSolid);
  Big->Canvas()->Brush()->SetColor(Color());
  Big->Canvas()->FillRect({0, 0, W * 4, H * 4});
  PaintToCanvas(Big->Canvas(), {0, 0, W * 4, H * 4});
  auto Small = std::make_unique<TBitmap>();
  Small->SetPixelFormat(pf24bit);
  Small->SetSize(W, H);
  SmoothStretch(Big.get(), Small.get(), true);
  Device->Draw(0, 0, Small.get());
  // The title at its place of the normal drawing, on the screen's canvas.
  Title()->SetVisible(TitleVisible);
  if (TitleVisible && Title()->Text()->Count() > 0) {
    // With a custom position the title takes ShapeBounds as given, so it lands where the normal
    // drawing had put it. The canvas is bound to the screen first because the last painting went
    // to the big bitmap.
    const bool Custom = Title()->CustomPosition();
    Title()->ShapeBounds = TitlePlace;
    Title()->SetCustomPosition(true);
    Canvas3D()->BindCanvas(Device);
    Title()->DrawTitle();
    Title()->SetCustomPosition(Custom);
  }
  // Drawn last, since the resampled picture would cover it.
  DrawArrow(Device);
}

void TGalleryChart::DrawHoverFrame(bool Raised) {
  TRect R = ClientRect();
  // Lowering the frame paints it over in the chart's own colour. It is drawn straight on the
  // canvas, outside the paint cycle, so the next repaint removes it as well.
  Frame3D(Canvas(), R, Raised ? clWhite : Color(), Raised ? GalleryGrey : Color(), 1);
}

void TGalleryChart::MouseEnter() {
  TCustomChart::MouseEnter();
  if (IsEnabledChart(this)) DrawHoverFrame(true);
}

void TGalleryChart::MouseLeave() {
  TCustomChart::MouseLeave();
  if (IsEnabledChart(this)) DrawHoverFrame(false);
}

// --- TChartList -----------------------------------------------------------------------------

void TChartList::Clear() {
  // The items are copied and the list emptied before anything is deleted: a chart being deleted
  // makes the panel's Notification call Remove on this same list, which would shift the items
  // under a running loop.
  const std::vector<void*> Items = List();
  TList::Clear();
  for (void* P : Items) delete static_cast<TGalleryChart*>(P);
}

// --- TChartGalleryPanel ---------------------------------------------------------------------

TChartGalleryPanel::TChartGalleryPanel(TComponent* AOwner)
    : TCustomPanelNoCaption(AOwner), FCharts(std::make_unique<TChartList>()) {
  // The value as read is kept so that the destructor can tell whether the user changed it.
  FSmoothRead = ReadEditorBool("SmoothGallery", false);
  FSmooth = FSmoothRead;
}

TChartGalleryPanel::~TChartGalleryPanel() {
  // The popup goes first, then the charts, while the list and the pointers that Notification works
  // on still exist. SetCurrentSeries then ends the registration with a series that may outlive the
  // panel.
  delete FSubWindow;
  FSubWindow = nullptr;
  FCharts->Clear();
  SetCurrentSeries(nullptr);
  if (FSmooth != FSmoothRead) WriteEditorBool("SmoothGallery", FSmooth);
}

void TChartGalleryPanel::SetNumRows(Integer Value) {
  // The cell size is divided by this count, so zero must not get in.
  if (Value < 1) throw ERangeError("the gallery needs at least one row, got " + std::to_string(Value));
  if (FNumRows == Value) return;
  FNumRows = Value;
  LayoutCharts();
}

void TChartGalleryPanel::SetNumCols(Integer Value) {
  // Columns are also the divisor that turns a chart's index into its cell.
  if (Value < 1) throw ERangeError("the gallery needs at least one column, got " + std::to_string(Value));
  if (FNumCols == Value) return;
  FNumCols = Value;
  LayoutCharts();
}

void TChartGalleryPanel::SetSmooth(bool Value) {
  // The value in a stored form gives way to the user's last choice.
  if (ComponentState().Contains(csLoading)) return;
  FSmooth = Value;
  for (Integer I = 0; I < ChartCount(); ++I) GalleryChartAt(I)->SetSmooth(Value);
}

void TChartGalleryPanel::SetView3D(bool Value) {
  FView3D = Value;
  for (Integer I = 0; I < ChartCount(); ++I) {
    TGalleryChart* C = GalleryChartAt(I);
    if (C->SeriesTotal() > 0) C->SeriesAt(0)->ApplyGalleryView3D(Value);
    // After the series has switched the view, because the margins depend on the chart's View3D.
    ApplyMargins(C);
  }
}

void TChartGalleryPanel::SetCurrentSeries(TChartSeries* Value) {
  if (FCurrentSeries == Value) return;
  // The panel does not own the series. The registration moves along with the pointer, so that
  // Notification hears of the series' end and clears it.
  if (FCurrentSeries) FCurrentSeries->RemoveFreeNotification(this);
  FCurrentSeries = Value;
  if (FCurrentSeries) FCurrentSeries->FreeNotification(this);
}

void TChartGalleryPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanelNoCaption::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Called for any component that goes away, so each bare pointer is compared and cleared.
  // Removing a chart from the list moves the later ones up by an index; they take their new cells
  // only at the next layout.
  if (AComponent == FCurrentSeries) FCurrentSeries = nullptr;
  if (AComponent == FSelectedChart) FSelectedChart = nullptr;
  if (AComponent == FSubWindow) {
    FSubWindow = nullptr;
    FSubPanel = nullptr;
  }
  if (FCharts) FCharts->Remove(AComponent);
}

void TChartGalleryPanel::CalcCellSize() {
  if (FNumRows > 0 && FNumCols > 0) {
    // With width 400, a border of 1 and four columns a cell is 399 / 4 = 99 pixels wide; the
    // remaining 3 pixels stay free at the right.
    const Integer Border = BevelWidth() + BorderWidth();
    FCellHeight = (Height() - Border) / FNumRows;
    FCellWidth = (Width() - Border) / FNumCols;
  } else {
    FCellHeight = 0;
    FCellWidth = 0;
  }
}

void TChartGalleryPanel::PlaceChart(TGalleryChart* Chart, Integer Index) {
  const Integer Border = BevelWidth() + BorderWidth();
  // The index runs along the rows: with four columns, index 5 is column 1 of row 1. Cells of 99
  // and a border of 1 put it at x = 100 with a width of 98, which leaves a pixel to its neighbour.
  // FCellWidth and FCellHeight must be up to date.
  const Integer Col = Index % FNumCols, Row = Index / FNumCols;
  const Integer L = Border + Col * FCellWidth, T = Border + Row * FCellHeight;
  const Integer R = L + std::min(FCellWidth, Width() - Border) - 1;
  const Integer B = T + std::min(FCellHeight, Height() - Border) - 1;
  // A panel smaller than its border would otherwise give negative sizes.
  Chart->SetBounds(L, T, std::max(0, R - L), std::max(0, B - T));
  ApplyMaximizedLabels(Chart);
}

void TChartGalleryPanel::LayoutCharts() {
  // Comes first, since PlaceChart only reads the cell size.
  CalcCellSize();
  for (Integer I = 0; I < ChartCount(); ++I) PlaceChart(GalleryChartAt(I), I);
}

void TChartGalleryPanel::Resize() {
  TCustomPanelNoCaption::Resize();
  LayoutCharts();
}

void TChartGalleryPanel::ApplyMargins(TGalleryChart* Chart) {
  const Integer M = Chart->View3D() ? 4 : 5;
  for (Integer I = 0; I < 4; ++I) Chart->SetMarginValue(I, M);
}

void TChartGalleryPanel::ApplyMaximizedLabels(TGalleryChart* Chart) {
  // Runs with each placement, so the labels follow when the form is maximized or restored and the
  // panel is resized. A panel without a form counts as not maximized.
  if (!Chart->AxisVisible()) return;
  TCustomForm* Form = ::GetParentForm(this);
  const bool Maximized = Form && Form->WindowState() == wsMaximized;
  Chart->LeftAxis()->SetLabels(Maximized);
  Chart->BottomAxis()->SetLabels(Maximized);
}

TGalleryChart* TChartGalleryPanel::NewChart(const std::string& Title) {
  // Owned by the panel from the start, because the chart's constructor asks its owner about the
  // rotation.
  auto* C = new TGalleryChart(this);
  C->SetColor(Color());
  FCharts->Add(C);
  C->Title()->Text()->Clear();
  for (const std::string& Line : TitleLines(Title)) C->Title()->Text()->Add(Line);
  C->SetParent(this);
  C->SetName(UniqueComponentName(this, "PlotGalleryChart"));
  // The chart was added to the list above, so its index is the last one. The cell size must have
  // been computed before.
  PlaceChart(C, ChartCount() - 1);
  return C;
}

TGalleryChart* TChartGalleryPanel::CreateGalleryChart(TPlotSeriesType* SeriesType) {
  // A registered type may have no series class of its own; it is then shown with a line series.
  TClass SeriesClass = SeriesType->SeriesClass ? SeriesType->SeriesClass : TLineSeries::StaticClass();
  TGalleryChart* C = NewChart(SeriesType->Description ? *SeriesType->Description : std::string());
  // At least one series, which is what makes the SeriesAt(0) calls below valid.
  const Integer Count = std::max<Integer>(1, SeriesType->NumGallerySeries);
  for (Integer I = 0; I < Count; ++I) CreateNewSeries(C, C, SeriesClass, SeriesType->FunctionClass);
  bool Enabled = true;
  // With CheckSeries on, only types that the current series can be changed to stay selectable.
  // Without a current series every type does.
  if (CheckSeries && FCurrentSeries) Enabled = C->SeriesAt(0)->AcceptsTypeChangeFrom(FCurrentSeries);
  if (Enabled) {
    InstallHandlers(C);
  } else {
    // A refused type stays visible in grey but gets no click, double-click or enter handler, and
    // its cursor keeps the keys from selecting it.
    C->SetCursor(crNo);
    C->Title()->Font()->SetColor(GalleryGrey);
    for (TChartWall* W : {C->LeftWall(), C->BottomWall()}) W->Pen()->SetColor(GalleryGrey);
    for (TChartAxis* A : {C->LeftAxis(), C->BottomAxis()}) {
      A->Axis()->SetColor(clWhite);
      A->Axis()->SetWidth(1);
    }
  }
  C->DesignCursor = C->Cursor();
  C->SeriesAt(0)->ApplyGalleryView3D(FView3D);
  if (SeriesType->FunctionClass) {
    // The function object exists only to arrange the sample chart. It has no owner, so the pointer
    // here frees it.
    std::unique_ptr<TPlotFunction> Function(static_cast<TPlotFunction*>(SeriesType->FunctionClass->CreateOwned(nullptr)));
    Function->PrepareGalleryChart(C);
  } else {
    for (Integer I = 0; I < C->SeriesTotal(); ++I) C->SeriesAt(I)->PrepareGalleryPreview(Enabled);
  }
  // Margins depend on the 3D view, which the series and the preview may have changed, so they are
  // set after both.
  ApplyMargins(C);
  ApplyMaximizedLabels(C);
  C->SetSmooth(FSmooth);
  // In the popup the window handles the keys itself and passes them on; a handler on each chart
  // would act on the same key twice.
  if (!IsSubGallery) C->SetOnKeyDown([this](TObject* S, Word& Key, TShiftState Shift) { ChartKeyDown(S, Key, Shift); });
  return C;
}

void TChartGalleryPanel::InstallHandlers(TGalleryChart* Chart) {
  Chart->SetCursor(crHandPoint);
  Chart->DesignCursor = crHandPoint;
  Chart->SetOnClick([this](TObject* S) { ChartEvent(S); });
  Chart->SetOnDblClick([this](TObject* S) { ChartDblClick(S); });
  // Entering selects as well, so moving the focus to a chart by keyboard works like a click.
  Chart->SetOnEnter([this](TObject* S) { ChartEvent(S); });
}

void TChartGalleryPanel::AddChart(TGalleryChart* Chart) {
  // From here on the list owns the chart, since Clear deletes its items. The handlers make it
  // selectable whatever CheckSeries says.
  FCharts->Add(Chart);
  Chart->SetParent(this);
  InstallHandlers(Chart);
  PlaceChart(Chart, ChartCount() - 1);
}

void TChartGalleryPanel::ClearCharts() {
  // Dropped first, because the chart it points to is deleted on the next line.
  FSelectedChart = nullptr;
  FCharts->Clear();
}

void TChartGalleryPanel::UnselectChart() {
  FSelectedChart = nullptr;
  for (Integer I = 0; I < ChartCount(); ++I) SetFocusedLook(GalleryChartAt(I), false);
}

void TChartGalleryPanel::FillGalleryPage(const std::string& Page) {
  auto Matches = [&](TPlotSeriesType* T) {
    // Function types and plain series types can share a page name; FunctionsGallery decides which
    // of them are shown.
    return T->GalleryPage && *T->GalleryPage == Page && (T->FunctionClass != nullptr) == FunctionsGallery;
  };
  // Nothing is registered until the first type is.
  const Integer Types = RegisteredSeriesTypes ? RegisteredSeriesTypes->Count() : 0;
  // The types are counted before charts are made, because the row count sets the cell size they
  // are placed with. With four columns, 12 types keep three rows and 14 need 13 / 4 + 1 = 4.
  Integer Count = 0;
  for (Integer I = 0; I < Types; ++I)
    if (Matches(RegisteredSeriesTypes->SeriesTypeAt(I))) ++Count;
  // At least three rows, more when the types need them. (Comparing with
  // the row count in force would leave a panel that had grown to five rows
  // with three rows for fourteen types, and charts outside the panel.)
  FNumRows = Count > 3 * FNumCols ? (Count - 1) / FNumCols + 1 : 3;
  CalcCellSize();
  ClearCharts();
  for (Integer I = 0; I < Types; ++I)
    if (TPlotSeriesType* T = RegisteredSeriesTypes->SeriesTypeAt(I); Matches(T)) CreateGalleryChart(T);
  if (FCurrentSeries)
    for (Integer I = 0; I < ChartCount(); ++I) {
      TGalleryChart* C = GalleryChartAt(I);
      TChartSeries* S = C->SeriesTotal() > 0 ? C->SeriesAt(0) : nullptr;
      // A function sample may use the same series class, so charts with a function are left out.
      // When nothing matches, ShowSelectedFocus takes the first chart that can be chosen.
      if (S && S->ClassType() == FCurrentSeries->ClassType() && !S->CalcFunction()) {
        FSelectedChart = C;
        break;
      }
    }
  ShowSelectedFocus();
}

Integer TChartGalleryPanel::FillVariants(TClass SeriesClass) {
  ClearCharts();
  // A temporary series without owner, needed only to ask for its variant names.
  std::unique_ptr<TChartSeries> Sample(static_cast<TChartSeries*>(SeriesClass->CreateOwned(nullptr)));
  const std::vector<std::string> Variants = Sample->ListGalleryVariants();
  TPlotSeriesType Type;
  Type.SeriesClass = SeriesClass;
  Type.NumGallerySeries = 1;
  const Integer Count = static_cast<Integer>(Variants.size());
  for (Integer K = 0; K < Count; ++K) {
    // Points into Variants, which must therefore stay unchanged for the whole loop.
    Type.Description = &Variants[K];
    TGalleryChart* C = CreateGalleryChart(&Type);
    C->SeriesAt(0)->ApplyGalleryVariant(K);
    // The tag carries the variant's number; SubChartSelected and GetSelectedType read it back.
    C->SetTag(K);
  }
  Type.Description = nullptr;
  // Rounded up: five variants in four columns need 5 / 4 + 1 = 2 rows. Even an empty list keeps
  // one row, so the cell size can be computed.
  const Integer Rows = std::max<Integer>(1, Count / FNumCols + (Count % FNumCols ? 1 : 0));
  FNumRows = Rows;
  // The charts were placed with the old row count as they were made and have to move to their
  // final cells.
  LayoutCharts();
  return Rows;
}

void TChartGalleryPanel::SetFocusedLook(TGalleryChart* C, bool Focused) {
  if (Focused) {
    TPlotGradient* G = C->Gradient();
    G->SetDirection(gdFromTopLeft);
    G->SetStartColor(GallerySilver);
    G->SetEndColor(clWhite);
    // This also sets the mark that HasFocusedLook reads, so the look can be taken off again later.
    G->SetVisible(true);
    if (FFocusRotation) {
      C->View3DOptions()->SetRotation(GalleryFocusedRotation);
      if (C->SeriesTotal() > 0) C->SeriesAt(0)->ApplyGalleryView3D(FView3D);
    }
    TPlotFont* F = C->Title()->Font();
    F->SetStyle(TFontStyles{fsBold});
    F->SetColor(clBlack);
    F->SetSize(9);
    C->SetBevelOuter(bvRaised);
    return;
  }
  // Besides saving work, this protects the refused charts: they never had the focused look, and
  // going on would turn their grey titles navy.
  if (!C->HasFocusedLook()) return;
  C->Gradient()->SetVisible(false);
  C->SetBevelOuter(bvNone);
  TPlotFont* F = C->Title()->Font();
  F->SetStyle(TFontStyles{});
  F->SetColor(GalleryNavy);
  F->SetSize(PlotDefaultFontSize);
  if (FFocusRotation) {
    C->View3DOptions()->SetRotation(GalleryRotation);
    if (C->SeriesTotal() > 0) C->SeriesAt(0)->ApplyGalleryView3D(FView3D);
  }
}

void TChartGalleryPanel::ShowSelectedFocus() {
  // Without a selection the first chart that can be chosen takes it. If all are refused, the
  // method ends below without reporting a change.
  if (!FSelectedChart)
    for (Integer I = 0; I < ChartCount(); ++I)
      if (IsEnabledChart(GalleryChartAt(I))) {
        FSelectedChart = GalleryChartAt(I);
        break;
      }
  for (Integer I = 0; I < ChartCount(); ++I)
    if (GalleryChartAt(I) != FSelectedChart) SetFocusedLook(GalleryChartAt(I), false);
  if (!FSelectedChart) return;
  SetFocusedLook(FSelectedChart, true);
  // Taking the focus fires the chart's enter handler, which leads back to SelectChart. It finds
  // the chart already selected, so this method is not entered again.
  if (FSelectedChart->Showing() && FSelectedChart->CanFocus()) FSelectedChart->SetFocus();
  if (FOnChangeChart) FOnChangeChart(this);
}

void TChartGalleryPanel::SelectChart(TGalleryChart* Chart) {
  if (Chart != FSelectedChart) {
    FSelectedChart = Chart;
    ShowSelectedFocus();
  }
  // The arrow is looked at even when the chart was selected before, so a second click can open the
  // popup. While a popup exists no other is opened.
  if (!FDisplaySub || !FSelectedChart || FSubWindow) return;
  TPoint P;
  // Click and enter events bring no position, so the mouse is asked and its place converted to the
  // chart's coordinates.
  if (!GetCursorPos(&P)) return;
  P = FSelectedChart->ScreenToClient(P);
  const TRect Box = FSelectedChart->ArrowBox();
  if (P.X >= Box.Left && P.X <= Box.Right && P.Y >= Box.Top && P.Y <= Box.Bottom) OpenSubGallery();
}

bool TChartGalleryPanel::GetSelectedType(TClass& SeriesClass, TClass& FunctionClass, Integer& SubIndex) const {
  // On false the three results are left as they were.
  if (!FSelectedChart) return false;
  TChartSeries* S = FSelectedChart->SeriesTotal() > 0 ? FSelectedChart->SeriesAt(0) : nullptr;
  // A chart without series still returns true, with both classes null.
  SeriesClass = S ? S->ClassType() : nullptr;
  FunctionClass = S && S->CalcFunction() ? S->CalcFunction()->ClassType() : nullptr;
  SubIndex = static_cast<Integer>(FSelectedChart->Tag());
  return true;
}

void TChartGalleryPanel::ChartEvent(TObject* Sender) {
  if (auto* C = dynamic_cast<TGalleryChart*>(Sender)) SelectChart(C);
}

void TChartGalleryPanel::ChartDblClick(TObject* Sender) {
  // Selects first, so that the handler finds the double-clicked chart when it asks for the
  // selection.
  ChartEvent(Sender);
  if (FOnSelectedChart) FOnSelectedChart(this);
}

void TChartGalleryPanel::ChartKeyDown(TObject*, Word& Key, TShiftState Shift) { HandleKey(Key, Shift); }

void TChartGalleryPanel::KeyDown(Word& Key, TShiftState Shift) {
  TCustomPanelNoCaption::KeyDown(Key, Shift);
  HandleKey(Key, Shift);
}

void TChartGalleryPanel::HandleKey(Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN) {
    // Confirms whatever is selected; the handler has to allow for no selection.
    if (FOnSelectedChart) FOnSelectedChart(this);
    return;
  }
  // Without a selection the index is -1 and the arrow keys do nothing.
  const Integer Index = FCharts->IndexOf(FSelectedChart);
  if (Index < 0) return;
  Integer Col = Index % FNumCols, Row = Index / FNumCols;
  switch (Key) {
    case VK_LEFT:
      if (Col > 0) --Col;
      break;
    case VK_UP:
      if (Row > 0) --Row;
      break;
    case VK_RIGHT:
      if (Col + 1 < FNumCols) ++Col;
      break;
    case VK_DOWN:
      // Alt+Down opens the variants by keyboard, in place of a click on the arrow.
      if (Shift.Contains(ssAlt)) {
        if (FDisplaySub) OpenSubGallery();
        return;
      }
      if (Row + 1 < FNumRows) ++Row;
      break;
    default: return;
  }
  // The last row may be partly filled: with six charts in four columns, Down from index 2 aims at
  // 6 and is dropped. A refused chart stops the move too; it is not jumped over.
  const Integer Target = Row * FNumCols + Col;
  if (Target != Index && Target < ChartCount() && IsEnabledChart(GalleryChartAt(Target)))
    SelectChart(GalleryChartAt(Target));
}

void TChartGalleryPanel::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // In a dialog, Windows would otherwise use the arrow keys to move the focus and the panel
    // would not get them.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TCustomPanelNoCaption::Dispatch(Message);
}

void TChartGalleryPanel::OpenSubGallery() {
  if (!FSelectedChart || FSelectedChart->SeriesTotal() < 1) return;
  delete FSubWindow;
  TGalleryChart* Focused = FSelectedChart;
  // The main chart loses its focused look while the popup is open; the last line gives it back.
  SetFocusedLook(Focused, false);
  auto* Window = new TForm(this);
  FSubWindow = Window;
  // The window is freed either at the normal end or by the guard when something throws, and the
  // flag keeps this to one time.
  bool Freed = false;
  auto FreeWindow = [&] {
    if (Freed) return;
    Freed = true;
    delete FSubWindow;
    FSubWindow = nullptr;
    FSubPanel = nullptr;
  };
  TScopeGuard Free([&] { FreeWindow(); });
  Window->SetBorderStyle(bsNone);
  // The window sees the keys before the chart with the focus, so Escape and the arrows work
  // wherever the focus is.
  Window->SetKeyPreview(true);
  const TPoint Corner = Focused->ClientToScreen({0, Focused->Height()});
  // The top left corner is at the lower left of the focused chart. Cells 99 wide in four columns
  // give 4 * 99 + 8 = 404. The height is provisional until the number of rows is known.
  Window->SetBounds(Corner.X, Corner.Y, FNumCols * std::max<Integer>(FCellWidth, 40) + 8, 100);
  auto* Strip = new TPanel(Window);
  Strip->SetParent(Window);
  Strip->SetAlign(alTop);
  Strip->SetHeight(12);
  Strip->SetCaption("");
  auto* Box = new TPaintBox(Window);
  Box->SetParent(Strip);
  Box->SetBounds(4, 2, 8, 8);
  Box->SetOnPaint([Box](TObject*) {
    TCanvas* C = Box->Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBlack);
    C->Pen()->SetColor(clBlack);
    C->Polygon({{0, 8}, {4, 0}, {9, 8}});
  });
  // Closing by the strip gives mrOk just as a picked variant does, so OnSubSelected fires as well.
  auto CloseOk = [Window](TObject*) { Window->SetModalResult(mrOk); };
  Strip->SetOnClick(CloseOk);
  Box->SetOnClick(CloseOk);
  FSubPanel = new TChartGalleryPanel(Window);
  FSubPanel->SetParent(Window);
  FSubPanel->SetAlign(alClient);
  FSubPanel->SetBevelOuter(bvNone);
  FSubPanel->SetView3D(FView3D);
  FSubPanel->SetSmooth(FSmooth);
  FSubPanel->FSmoothRead = FSmooth;  // the popup's panel leaves the setting to this one
  FSubPanel->SetDisplaySub(false);
  // This, the view, the smoothing and the columns must be set before FillVariants, because the
  // charts are made and laid out with them.
  FSubPanel->IsSubGallery = true;
  FSubPanel->SetNumCols(FNumCols);
  FSubPanel->SetOnSelectedChart([this](TObject* S) { SubChartSelected(S); });
  Window->SetOnKeyDown([this, Window](TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
      Window->SetModalResult(mrCancel);
      return;
    }
    if (FSubPanel) FSubPanel->HandleKey(Key, Shift);
    // The key is used up here, so the focused control does not act on it again.
    Key = 0;
  });
  const Integer Rows = FSubPanel->FillVariants(Focused->SeriesAt(0)->ClassType());
  Window->SetHeight(Rows * std::max<Integer>(FCellHeight, 40) + 8);
  FSubPanel->ShowSelectedFocus();
  // Kept inside the work area, 2 pixels from its right and bottom edges.
  const TRect Work = Screen->WorkAreaRect();
  // With the work area ending at 1920, a popup 404 wide at x = 1600 would reach 2004 and is moved
  // to 1918 - 404 = 1514.
  if (Window->Left() + Window->Width() > Work.Right - 2) Window->SetLeft(Work.Right - 2 - Window->Width());
  if (Window->Top() + Window->Height() > Work.Bottom - 2) Window->SetTop(Work.Bottom - 2 - Window->Height());
  const TModalResult Result = Window->ShowModal();
  if (Result == mrOk && FOnSubSelected) FOnSubSelected(this);
  // Freed before the focus goes back, so that FSubWindow no longer holds SelectChart off.
  FreeWindow();
  ShowSelectedFocus();
}

// The variant picked in the popup goes to the main panel's focused chart.
void TChartGalleryPanel::SubChartSelected(TObject*) {
  TGalleryChart* Sub = FSubPanel ? FSubPanel->SelectedChart() : nullptr;
  TGalleryChart* C = FSelectedChart;
  if (!Sub || !C || C->SeriesTotal() < 1) return;
  const Integer K = static_cast<Integer>(Sub->Tag());
  // Stored on the main chart, so GetSelectedType reports the variant from now on.
  C->SetTag(K);
  if (K > 0) {
    // All the series of a sample change together, not only the first.
    for (Integer I = 0; I < C->SeriesTotal(); ++I) C->SeriesAt(I)->ApplyGalleryVariant(K);
  } else {
    // Variant 0 is the plain type. The series are made anew, so nothing of a variant applied
    // earlier remains. Count and classes are read first, because the series they come from are
    // deleted.
    const Integer Count = C->SeriesTotal();
    TChartSeries* First = C->SeriesAt(0);
    const TClass SeriesClass = First->ClassType();
    const TClass FunctionClass = First->CalcFunction() ? First->CalcFunction()->ClassType() : nullptr;
    while (C->SeriesTotal() > 0) delete C->SeriesAt(C->SeriesTotal() - 1);
    for (Integer I = 0; I < Count; ++I) CreateNewSeries(C, C, SeriesClass, FunctionClass);
    C->SeriesAt(0)->ApplyGalleryView3D(FView3D);
    for (Integer I = 0; I < Count; ++I) C->SeriesAt(I)->PrepareGalleryPreview(true);
  }
  // Only ends the modal loop. The window must not be deleted here, as this runs inside an event of
  // one of its own charts; OpenSubGallery frees it after ShowModal returns.
  if (FSubWindow) FSubWindow->SetModalResult(mrOk);
}

void TChartGalleryPanel::Publish(TPublisher<TChartGalleryPanel>& P) {
  P.Property("DisplaySub", &TChartGalleryPanel::DisplaySub, &TChartGalleryPanel::SetDisplaySub).Default(true);
  P.Property("FocusRotation", &TChartGalleryPanel::FocusRotation, &TChartGalleryPanel::SetFocusRotation)
      .Default(true);
  // Stored values go through the setters: a row or column count below 1 raises ERangeError, and a
  // smooth value is ignored while the form loads.
  P.Property("NumRows", &TChartGalleryPanel::NumRows, &TChartGalleryPanel::SetNumRows).Default(3);
  P.Property("NumCols", &TChartGalleryPanel::NumCols, &TChartGalleryPanel::SetNumCols).Default(4);
  P.Property("Smooth", &TChartGalleryPanel::Smooth, &TChartGalleryPanel::SetSmooth).Default(false);
  P.Property("View3D", &TChartGalleryPanel::View3D, &TChartGalleryPanel::SetView3D).Default(true);
  P.Property("BevelInner", &TChartGalleryPanel::BevelInner, &TChartGalleryPanel::SetBevelInner).Default(bvNone);
  P.Property("BevelOuter", &TChartGalleryPanel::BevelOuter, &TChartGalleryPanel::SetBevelOuter).Default(bvRaised);
  P.Property("BevelWidth", &TChartGalleryPanel::BevelWidth, &TChartGalleryPanel::SetBevelWidth).Default(1);
  P.Property("BorderWidth", &TChartGalleryPanel::BorderWidth, &TChartGalleryPanel::SetBorderWidth).Default(0);
  P.Property("Color", &TChartGalleryPanel::Color, &TChartGalleryPanel::SetColor)
      .Type(TColorTypeInfo())
      .Default(clBtnFace);
  P.Property("OnSelectedChart", &TChartGalleryPanel::OnSelectedChart, &TChartGalleryPanel::SetOnSelectedChart);
  P.Property("OnChangeChart", &TChartGalleryPanel::OnChangeChart, &TChartGalleryPanel::SetOnChangeChart);
  P.Property("OnSubSelected", &TChartGalleryPanel::OnSubSelected, &TChartGalleryPanel::SetOnSubSelected);
}
