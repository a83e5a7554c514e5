// The legend: its symbol, title, items, layout, drawing, hit test and check boxes.
#include "chart/engine/PlotEngine.h"

#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// A guess, not a parse: one '<' is enough, and so is "font" in any letter case, so the plain text
// "Font size" also counts as HTML.
bool LooksHtml(const std::string& S) {
  return S.find('<') != std::string::npos || LowerCase(S).find("font") != std::string::npos;
}

}  // namespace

// --- Symbol, items, title ---------------------------------------------------------------------------

TLegendSymbol::TLegendSymbol(TCustomAxisPanel* Panel) : FPanel(Panel) {
  TNotifyEvent H;
  // Without a panel the handler stays empty, and changes to the gradient or pen repaint nothing.
  if (Panel) H = TNotifyEvent(Panel, &TCustomPlotPanel::RepaintOnChange);
  FGradient = std::make_unique<TPlotGradient>(H);
  FPen = std::make_unique<TChartPen>(H);
}

TLegendSymbol::~TLegendSymbol() = default;

void TLegendSymbol::Changed() {
  if (FPanel) FPanel->InvalidateWindow();
}

void TLegendSymbol::SetContinuous(bool Value) {
  if (FContinuous == Value) return;
  FContinuous = Value;
  Changed();
}

void TLegendSymbol::SetDefaultPen(bool Value) {
  if (FDefaultPen == Value) return;
  FDefaultPen = Value;
  Changed();
}

void TLegendSymbol::SetPosition(TLegendSymbolPosition Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  Changed();
}

void TLegendSymbol::SetSquared(bool Value) {
  if (FSquared == Value) return;
  FSquared = Value;
  Changed();
}

void TLegendSymbol::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}

void TLegendSymbol::SetWidth(Integer Value) {
  if (FPanel) FPanel->ChangeIntegerField(FWidth, Value);
  else FWidth = Value;
}

void TLegendSymbol::SetWidthUnits(TLegendSymbolSize Value) {
  if (FWidthUnits == Value) return;
  FWidthUnits = Value;
  Changed();
}

// Writes the plain fields directly, so they cause no repaint one by one. OnDraw and
// ItemHeightQuery are not copied: the latter is bound to the legend that owns this symbol.
void TLegendSymbol::TakeSettingsFrom(TPersistent* Source) {
  auto* S = dynamic_cast<TLegendSymbol*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FContinuous = S->FContinuous;
  FGradient->Assign(S->FGradient.get());
  FPen->Assign(S->FPen.get());
  FPosition = S->FPosition;
  FSquared = S->FSquared;
  FWidth = S->FWidth;
  FWidthUnits = S->FWidthUnits;
  FVisible = S->FVisible;
}

void TLegendSymbol::Publish(TPublisher<TLegendSymbol>& P) {
  P.Property("Continuous", &TLegendSymbol::Continuous, &TLegendSymbol::SetContinuous).Default(false);
  P.Property("DefaultPen", &TLegendSymbol::DefaultPen, &TLegendSymbol::SetDefaultPen).Default(true);
  P.Property("Position", &TLegendSymbol::Position, &TLegendSymbol::SetPosition).Default(spLeft);
  P.Property("Squared", &TLegendSymbol::Squared, &TLegendSymbol::SetSquared).Default(false);
  P.Property("Visible", &TLegendSymbol::Visible, &TLegendSymbol::SetVisible).Default(true);
  P.Property("Width", &TLegendSymbol::Width, &TLegendSymbol::SetWidth).Default(20);
  P.Property("WidthUnits", &TLegendSymbol::WidthUnits, &TLegendSymbol::SetWidthUnits).Default(lcsPercent);
  P.Property("Gradient", &TLegendSymbol::Gradient, &TLegendSymbol::SetGradient);
  P.Property("Pen", &TLegendSymbol::Pen, &TLegendSymbol::SetPen);
  P.Property("OnDraw", &TLegendSymbol::OnDraw, &TLegendSymbol::OnDraw);
}

TLegendItems::~TLegendItems() = default;

// Grows the list on demand. Asking an empty list for index 5 makes six slots but creates only the
// last item; the others stay null until they are asked for. The list owns the items.
TLegendItem* TLegendItems::ItemAt(Integer Index) {
  if (Index < 0) throw ERangeError("legend item index " + IntToStr(Index) + " is negative");
  if (Index >= Count()) FItems.resize(static_cast<size_t>(Index) + 1);
  auto& Slot = FItems[static_cast<size_t>(Index)];
  if (!Slot) {
    Slot = std::make_unique<TLegendItem>();
    Slot->Legend = FLegend;
  }
  return Slot.get();
}

// Unlike ItemAt this creates nothing: an index out of range and a slot not yet filled both give
// null.
TLegendItem* TLegendItems::Find(Integer Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FItems[static_cast<size_t>(Index)].get();
}

// Frees the items, so pointers obtained earlier from ItemAt or Find are no longer valid.
void TLegendItems::Clear() {
  FItems.clear();
  if (FLegend && FLegend->Chart()) FLegend->Chart()->InvalidateWindow();
}

TLegendTitle::TLegendTitle(TCustomPlotPanel* Panel) : TPlotShape(Panel), FText(std::make_unique<TStringList>()) {
  FDefaultTransparent = true;
  SetTransparent(true);
  // Style, shadow size and shadow colour are set both as value and as default, so the two agree in
  // a new title. Change them in pairs.
  Font()->SetStyle(TFontStyles{fsBold});
  Font()->SetDefaultStyle(TFontStyles{fsBold});
  if (Shadow()) {
    Shadow()->SetDefaultSize(2);
    Shadow()->SetBothSizes(2);
    Shadow()->SetDefaultColor(clSilver);
    Shadow()->SetColor(clSilver);
  }
  // Lets edits made directly in the string list repaint the chart too, not only those made through
  // SetText.
  if (Panel) FText->SetOnChange(TNotifyEvent(Panel, &TCustomPlotPanel::RepaintOnChange));
}

TLegendTitle::~TLegendTitle() = default;

void TLegendTitle::SetText(TStrings* Value) {
  FText->Assign(Value);
  RepaintParent();
}

void TLegendTitle::SetTextAlignment(TAlignment Value) {
  if (FTextAlignment == Value) return;
  FTextAlignment = Value;
  RepaintParent();
}

// The text and its alignment come only from another title, but the base class is called for any
// source, so the shape settings can come from a different kind of object.
void TLegendTitle::TakeSettingsFrom(TPersistent* Source) {
  if (auto* T = dynamic_cast<TLegendTitle*>(Source)) {
    FText->Assign(T->FText.get());
    FTextAlignment = T->FTextAlignment;
  }
  TPlotShape::TakeSettingsFrom(Source);
}

void TLegendTitle::Publish(TPublisher<TLegendTitle>& P) {
  P.Property("Text", &TLegendTitle::Text, &TLegendTitle::SetText);
  P.Property("TextAlignment", &TLegendTitle::TextAlignment, &TLegendTitle::SetTextAlignment).Default(taLeftJustify);
  P.Property("TextFormat", &TLegendTitle::TextFormat, &TLegendTitle::SetTextFormat).Default(ttfNormal);
}

TChartLegendGradient::TChartLegendGradient(TNotifyEvent ChangeHandler) : TPlotGradient(std::move(ChangeHandler)) {
  const TNotifyEvent H = OnChange();
  // The handler is taken off while the starting colours are set and put back afterwards, so
  // building the gradient does not report changes to its owner.
  SetOnChange(nullptr);
  SetDirection(gdRightLeft);
  SetEndColor(clWhite);
  SetStartColor(clSilver);
  SetOnChange(H);
}

// The defaults here repeat the values set in the constructor; keep the two in step.
void TChartLegendGradient::Publish(TPublisher<TChartLegendGradient>& P) {
  P.Property("Direction", &TChartLegendGradient::Direction, &TChartLegendGradient::SetDirection).Default(gdRightLeft);
  P.Property("EndColor", &TChartLegendGradient::EndColor, &TChartLegendGradient::SetEndColor)
      .Default(clWhite)
      .Type(TColorTypeInfo());
  P.Property("StartColor", &TChartLegendGradient::StartColor, &TChartLegendGradient::SetStartColor)
      .Default(clSilver)
      .Type(TColorTypeInfo());
}

// --- The legend: settings ---------------------------------------------------------------------------

TCustomChartLegend::TCustomChartLegend(TCustomAxisPanel* Chart) : TPlotCustomShapePosition(Chart), FChart(Chart) {
  FSymbol = std::make_unique<TLegendSymbol>(Chart);
  // The symbol knows only the panel, so it asks for the row height through this call. Capturing
  // the legend is sound because the legend owns the symbol and outlives it.
  FSymbol->ItemHeightQuery = TEvent<Integer()>([this] { return ItemHeight(); });
  TNotifyEvent H;
  if (Chart) H = TNotifyEvent(Chart, &TCustomPlotPanel::RepaintOnChange);
  FDividingLines = std::make_unique<TChartHiddenPen>(H);
  FTitle = std::make_unique<TLegendTitle>(Chart);
  FItems = std::make_unique<TLegendItems>(this);
  SetColor(clWhite);
}

TCustomChartLegend::~TCustomChartLegend() = default;

void TCustomChartLegend::SetAlignment(TLegendAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RepaintParent();
}

void TCustomChartLegend::SetCheckBoxes(bool Value) {
  if (FChart) FChart->ChangeBooleanField(FCheckBoxes, Value);
  else FCheckBoxes = Value;
}

// Radio boxes allow one choice, so changing to them keeps the first active series of the legend
// and switches off the others. With A, B and C active and B not shown in the legend, A stays on, C
// goes off and B is left alone.
void TCustomChartLegend::SetCheckBoxesStyle(TCheckBoxesStyle Value) {
  if (FCheckBoxesStyle == Value) return;
  FCheckBoxesStyle = Value;
  if (Value == cbsRadio && FChart) {
    bool First = true;
    for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
      TChartSeries* S = FChart->SeriesAt(I);
      if (!S->ShowInLegend() || !S->Active()) continue;
      if (First) First = false;
      else S->SetActive(false);
    }
  }
  RepaintParent();
}

void TCustomChartLegend::SetCurrentPage(bool Value) {
  if (FChart) FChart->ChangeBooleanField(FCurrentPage, Value);
  else FCurrentPage = Value;
}

void TCustomChartLegend::SetFirstValue(Integer Value) {
  // Checked before anything is stored, since the item counts and text slots are worked out by
  // subtracting this value.
  if (Value < 0) throw LegendException(MsgFirstLegendValueMustBe0);
  if (FChart) FChart->ChangeIntegerField(FFirstValue, Value);
  else FFirstValue = Value;
}

namespace {
// A legend on a chart changes a number through it (the chart repaints);
// one without a chart just keeps it.
void SetThroughChart(TCustomAxisPanel* Chart, Integer& Field, Integer Value) {
  if (Chart) Chart->ChangeIntegerField(Field, Value);
  else Field = Value;
}
}  // namespace

void TCustomChartLegend::SetHorizMargin(Integer Value) { SetThroughChart(FChart, FHorizMargin, Value); }
void TCustomChartLegend::SetVertMargin(Integer Value) { SetThroughChart(FChart, FVertMargin, Value); }
void TCustomChartLegend::SetLeftPercent(Integer Value) { SetThroughChart(FChart, FLeftPercent, Value); }
void TCustomChartLegend::SetTopPercent(Integer Value) { SetThroughChart(FChart, FTopPercent, Value); }
void TCustomChartLegend::SetTopPos(Integer Value) { SetThroughChart(FChart, FTopPos, Value); }
void TCustomChartLegend::SetMaxNumRows(Integer Value) { SetThroughChart(FChart, FMaxNumRows, Value); }
void TCustomChartLegend::SetVertSpacing(Integer Value) { SetThroughChart(FChart, FVertSpacing, Value); }

void TCustomChartLegend::SetFontSeriesColor(bool Value) {
  if (FChart) FChart->ChangeBooleanField(FFontSeriesColor, Value);
  else FFontSeriesColor = Value;
}

void TCustomChartLegend::SetInverted(bool Value) {
  if (FChart) FChart->ChangeBooleanField(FInverted, Value);
  else FInverted = Value;
}

void TCustomChartLegend::SetResizeChart(bool Value) {
  if (FChart) FChart->ChangeBooleanField(FResizeChart, Value);
  else FResizeChart = Value;
}

void TCustomChartLegend::SetLegendStyle(TLegendStyle Value) {
  if (FLegendStyle == Value) return;
  FLegendStyle = Value;
  // Brought up to date at once, so that item counts and texts asked for before the next paint
  // already follow the new style.
  UpdateEffectiveStyle();
  RepaintParent();
}

void TCustomChartLegend::SetPositionUnits(TPlotUnits Value) {
  if (FPositionUnits == Value) return;
  FPositionUnits = Value;
  RepaintParent();
}

void TCustomChartLegend::SetTextStyle(TLegendTextStyle Value) {
  if (FTextStyle == Value) return;
  FTextStyle = Value;
  RepaintParent();
}

// Null is allowed and hands the choice back to ValuesSeries.
void TCustomChartLegend::SetLegendSeries(TChartSeries* Series) {
  FLegendSeries = Series;
  RepaintParent();
}

// Copies settings, not state: the chosen series and the item list stay the target's own.
// EffectiveStyle is not copied either, because DrawLegend works it out again at the start of each
// paint.
void TCustomChartLegend::TakeSettingsFrom(TPersistent* Source) {
  if (auto* L = dynamic_cast<TCustomChartLegend*>(Source); L && L != this) {
    FAlignment = L->FAlignment;
    FCheckBoxes = L->FCheckBoxes;
    FCheckBoxesStyle = L->FCheckBoxesStyle;
    FCurrentPage = L->FCurrentPage;
    FDividingLines->Assign(L->FDividingLines.get());
    FFirstValue = L->FFirstValue;
    FFontSeriesColor = L->FFontSeriesColor;
    FHorizMargin = L->FHorizMargin;
    FInverted = L->FInverted;
    FLeftPercent = L->FLeftPercent;
    FLegendStyle = L->FLegendStyle;
    FMaxNumRows = L->FMaxNumRows;
    FPositionUnits = L->FPositionUnits;
    FResizeChart = L->FResizeChart;
    FSymbol->TakeSettingsFrom(L->FSymbol.get());
    FTextStyle = L->FTextStyle;
    FTitle->TakeSettingsFrom(L->FTitle.get());
    FTopPos = L->FTopPos;
    FTopPercent = L->FTopPercent;
    FVertMargin = L->FVertMargin;
    FVertSpacing = L->FVertSpacing;
  }
  TPlotCustomShapePosition::TakeSettingsFrom(Source);
}

// --- Queries ----------------------------------------------------------------------------------------------

bool TCustomChartLegend::NeedsDrawing() const {
  return Visible() && (CheckBoxesShown() || (FChart && FChart->ActiveSeriesCount() > 0));
}

// The automatic style lists series when there are check boxes or at least two active series, and
// otherwise the values of one series. Hiding one of two series therefore turns a plain legend from
// a series list into a value list.
void TCustomChartLegend::UpdateEffectiveStyle() {
  EffectiveStyle = FLegendStyle;
  if (FLegendStyle == lsAuto)
    EffectiveStyle = (FCheckBoxes || (FChart && FChart->ActiveSeriesCount() > 1)) ? lsSeries : lsValues;
}

// A series set by SetLegendSeries wins. Next comes the first active series shown in the legend,
// then the first active one even if the legend leaves it out; CountItems gives no items for that
// last case. Null means that no series is active.
TChartSeries* TCustomChartLegend::ValuesSeries() const {
  if (FLegendSeries) return FLegendSeries;
  if (!FChart) return nullptr;
  TChartSeries* FirstActive = nullptr;
  for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
    TChartSeries* S = FChart->SeriesAt(I);
    if (!S->Active()) continue;
    if (!FirstActive) {
      FirstActive = S;
      if (S->ShowInLegend()) return S;
    }
    if (S->ShowInLegend()) return S;
  }
  return FirstActive;
}

// The index counts only series shown in the legend, and CountAll decides whether inactive ones
// count too. With A active, B inactive and C active, index 1 is B with CountAll and C without it.
// Pass FCheckBoxes to number the series as CountItems does.
TChartSeries* TCustomChartLegend::LegendSeriesOfItem(Integer Index, bool CountAll) const {
  if (!FChart) return nullptr;
  Integer N = 0;
  for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
    TChartSeries* S = FChart->SeriesAt(I);
    if (!S->ShowInLegend()) continue;
    if (!CountAll && !S->Active()) continue;
    if (N == Index) return S;
    ++N;
  }
  return nullptr;
}

Integer TCustomChartLegend::CountItems() const {
  Integer N = 0;
  if (!FChart) return 0;
  if (EffectiveStyle == lsValues) {
    TChartSeries* S = ValuesSeries();
    if (S && S->ShowInLegend()) N = S->LegendItemCount();
  } else {
    for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
      TChartSeries* S = FChart->SeriesAt(I);
      // The same test as in LegendSeriesOfItem with FCheckBoxes as CountAll. If they differed,
      // rows would be counted that have no series, or series left without a row.
      if (S->ShowInLegend() && (S->Active() || FCheckBoxes)) ++N;
    }
  }
  // Items before the first value are not counted: 12 items starting at 10 leave 2, and a start
  // beyond the end gives 0 rather than a negative count.
  return std::max(0, N - FFirstValue);
}

Integer TCustomChartLegend::ItemHeight() {
  if (!FChart) return 0;
  TCanvas3D* C = FChart->Canvas3D();
  C->ApplyFont(Font());
  Integer H = C->FontHeight();
  if (CheckBoxesShown()) H = std::max(H, 17);
  H += FVertSpacing;
  if (IsVerticalLayout() && FDividingLines->Visible()) H += FDividingLines->Width();
  return H;
}

// A squared symbol ignores the width setting and follows the row height. In percent units the
// width is a share of the text width: 20 percent of 80 gives 16.
Integer TCustomChartLegend::SymbolWidth(Integer TextWidth) {
  if (!FSymbol->Visible()) return 0;
  if (FSymbol->Squared()) return ItemHeight() - 5;
  if (FSymbol->WidthUnits() == lcsPixels) return FSymbol->Width();
  return RoundIntClamped(TextWidth * FSymbol->Width() * 0.01);
}

Integer TCustomChartLegend::FrameWidth() const {
  Integer F = Frame()->Visible() ? Frame()->Width() : 0;
  // A bevel replaces the frame width; the two are not added.
  if (Bevel() != bvNone) F = BevelWidth();
  return F;
}

std::string TCustomChartLegend::ValueItemText(TChartSeries* Series, Integer Index) {
  if (Index == -1 || !Series) return std::string();
  std::string T = Series->LegendTextOfItem(Index, FTextStyle);
  // An item has a single row, so line breaks within its text become spaces.
  std::replace(T.begin(), T.end(), LineSeparator, ' ');
  return T;
}

// What Index means depends on the style: a value's place in one series for lsValues, a series'
// place in the legend for the others. An empty text is returned when there is no chart or series,
// or no last point to show.
std::string TCustomChartLegend::ItemText(Integer Index) {
  if (!FChart) return std::string();
  switch (EffectiveStyle) {
    case lsValues: {
      TChartSeries* S = ValuesSeries();
      return S ? FChart->LegendTextOf(S, Index) : std::string();
    }
    case lsLastValues: {
      TChartSeries* S = LegendSeriesOfItem(Index, FCheckBoxes);
      if (!S || S->PointCount() == 0) return std::string();
      return FChart->LegendTextOf(S, S->PointCount() - 1);
    }
    default: {
      TChartSeries* S = LegendSeriesOfItem(Index, FCheckBoxes);
      if (!S) return std::string();
      std::string T = SeriesDisplayTitle(S);
      FChart->FilterLegendText(Index, T);
      return T;
    }
  }
}

// Drawing, the row count and the hit test all start from here, which keeps clicks in line with the
// painted rows. TitleShown and FTitleHeight must already be set, as DrawLegend does.
Integer TCustomChartLegend::ItemsTop() const {
  Integer T = ShapeBounds.Top;
  if (TitleShown) {
    T += FTitleHeight + 2;
    if (!FTitle->Transparent() && FTitle->Shadow()) T += std::abs(FTitle->Shadow()->VertSize());
  }
  return T;
}

// --- Layout -----------------------------------------------------------------------------------------------

void TCustomChartLegend::BuildItemTexts() {
  // When nothing fits, LastIndex is one below FFirstValue, which makes this 0.
  const Integer N = std::max(0, LastIndex - FFirstValue + 1);
  FItemTexts.assign(static_cast<size_t>(N), {});
  for (Integer V = FFirstValue; V <= LastIndex; ++V) {
    const std::string Text = ItemText(V);
    std::array<std::string, 2> Cols;
    const size_t P = Text.find(LegendColumnSeparator);
    if (P == std::string::npos) {
      Cols[0] = Text;
    } else {
      Cols[0] = Text.substr(0, P);
      const size_t Q = Text.find(LegendColumnSeparator, P + 1);
      // Only two columns are kept: whatever follows a second separator is dropped.
      Cols[1] = Text.substr(P + 1, Q == std::string::npos ? std::string::npos : Q - P - 1);
    }
    // Slots follow the order on screen, not the item numbers. For items 10 to 12 in an inverted
    // legend, item 12 goes to slot 0 and item 10 to slot 2.
    const Integer K = FInverted ? LastIndex - V : V - FFirstValue;
    if (K >= 0 && K < N) FItemTexts[static_cast<size_t>(K)] = std::move(Cols);
  }
}

// Returns the width of both columns plus the space around them: with a space 4 wide and columns of
// 50 and 30 that is 7 + 80 = 87. When RecalcColumnWidths is off, the widths already in ColumnWidth
// are used as they are.
Integer TCustomChartLegend::MeasureColumns() {
  TCanvas3D* C = FChart->Canvas3D();
  if (RecalcColumnWidths) {
    ColumnWidth[0] = ColumnWidth[1] = 0;
    for (size_t K = 0; K < FItemTexts.size(); ++K) {
      for (size_t Col = 0; Col < 2; ++Col) {
        std::string T = FItemTexts[K][Col];
        // Custom items bring their own first column, and DrawItems paints that text, so that is
        // what has to be measured.
        if (Col == 0 && FItems->Custom) {
          if (TLegendItem* It = FItems->Find(static_cast<Integer>(K) + FFirstValue)) T = It->Text;
        }
        if (T.empty()) continue;
        Integer W;
        if (LooksHtml(T)) {
          // This changes the format of the whole legend, and DrawItems later reads it when it puts
          // out each text.
          SetTextFormat(ttfHtml);
          W = HtmlTextExtent(C, T).cx;
        } else {
          W = C->TextWidthOf(T);
        }
        ColumnWidth[Col] = std::max(ColumnWidth[Col], W);
      }
    }
  }
  return 2 * FSpaceW - 1 + ColumnWidth[0] + ColumnWidth[1];
}

// Tells how many steps fit in the plot, never more than there are items. In a vertical legend with
// plot bottom 300, frame 1, start 40 and step 20, (300 - 2 - 40) / 20 gives 12 rows. The test of
// Step also prevents a division by zero.
Integer TCustomChartLegend::FitCount(Integer Start, Integer Step) {
  const TRect& R = FChart->PlotRect;
  if (IsVerticalLayout()) {
    if (Start >= R.Bottom || Step <= 0) return 0;
    return std::min((R.Bottom - 2 * FFrameW - Start) / Step, ItemCount);
  }
  if (Start >= R.Right || Step <= 0) return 0;
  return std::min((FChart->PlotWidth - 2 * FFrameW - Start) / Step, ItemCount);
}

// The order matters, since each step reads members set by the one before: style and item count,
// title size, rows and columns, the box, then the painting, and last the space taken from the
// plot. ItemAtPoint later uses the same members, so it answers for the latest paint.
void TCustomChartLegend::DrawLegend() {
  if (!FChart) return;
  TCustomAxisPanel* P = FChart;
  TCanvas3D* C = P->Canvas3D();
  UpdateEffectiveStyle();
  FFrameW = FrameWidth();
  if (FCustomPosition && FPositionUnits == muPercent) {
    // The size is kept while the corner moves: 25 percent of a panel 800 wide puts the left edge
    // at 200.
    const Integer W = ShapeBounds.Right - ShapeBounds.Left, H = ShapeBounds.Bottom - ShapeBounds.Top;
    ShapeBounds.Left = RoundIntClamped(FLeftPercent * (P->PanelRect.Right - P->PanelRect.Left) * 0.01);
    ShapeBounds.Top = RoundIntClamped(FTopPercent * (P->PanelRect.Bottom - P->PanelRect.Top) * 0.01);
    ShapeBounds.Right = ShapeBounds.Left + W;
    ShapeBounds.Bottom = ShapeBounds.Top + H;
  }
  const Integer MPP = P->MaxPointsPerPage();
  // A value list follows the page: page 3 with 10 points per page starts at 20. Other styles list
  // series, where a point offset would skip entries, so a paged chart sets them back to 0.
  if (EffectiveStyle == lsValues && FCurrentPage && MPP > 0) SetFirstValue((P->Page() - 1) * MPP);
  else if (MPP > 0 && EffectiveStyle != lsValues) SetFirstValue(0);
  ItemCount = CountItems();
  if (MPP > 0) ItemCount = std::min(ItemCount, MPP);
  P->LegendColor = Color();
  C->ApplyFont(Font());
  // Measured with the legend font, before the title font is applied.
  FSpaceW = C->TextWidthOf(" ");
  const Integer H = ItemHeight();
  C->ApplyFont(Font());
  TitleShown = FTitle->Visible() && FTitle->Text()->Count() > 0;
  Integer TitleW = 0;
  if (TitleShown) {
    C->ApplyFont(FTitle->Font());
    const Integer LH = C->FontHeight();
    FTitleHeight = FTitle->Text()->Count() * LH;
    for (Integer I = 0; I < FTitle->Text()->Count(); ++I)
      TitleW = std::max(TitleW, C->TextWidthOf(FTitle->Text()->Strings(I)));
    // One "W" of padding; the title text is later set in by half of it on each side.
    TitleW += C->TextWidthOf("W");
    if (!FTitle->Transparent()) {
      FTitleHeight += 2;
      if (FTitle->Frame()->Visible()) {
        FTitleHeight += 2 * FTitle->Frame()->Width();
        TitleW += 2 * FTitle->Frame()->Width();
      }
      if (FTitle->Shadow()) TitleW += FTitle->Shadow()->HorizSize();
    }
    C->ApplyFont(Font());
  }
  Integer TW = 0;
  if (IsVerticalLayout()) {
    if (!FCustomPosition) {
      // FTopPos is a percentage of the panel height: 10 on a panel 400 high puts the legend 40
      // below its top. ItemsTop depends on this position, so it has to be set before the rows are
      // counted.
      const Integer T = P->PanelRect.Top + RoundIntClamped(FTopPos * (P->PanelRect.Bottom - P->PanelRect.Top) * 0.01);
      ShapeBounds.Bottom += T - ShapeBounds.Top;
      ShapeBounds.Top = T;
    }
    Columns = 1;
    Rows = std::min(FitCount(ItemsTop(), H), FMaxNumRows);
    // With first value 20 and room for 5 rows the last item is 24. With no room it is 19, which
    // the test further down takes as nothing to draw.
    LastIndex = std::min(ItemCount, Rows) + FFirstValue - 1;
    BuildItemTexts();
  } else {
    // A horizontal legend needs the widest text before it can tell how many columns fit, so all
    // the texts are built first and LastIndex is cut afterwards.
    LastIndex = FFirstValue + ItemCount - 1;
    BuildItemTexts();
    TW = MeasureColumns();
    SymbolPixels = SymbolWidth(TW);
    if (!FCustomPosition) {
      if (FAlignment == laBottom) {
        // Keeps the legend clear of the panel's shadow and its own frame; SizeAdjust can change
        // the distance.
        Integer D = P->Shadow()->VertSize() + FFrameW + 1;
        if (SizeAdjust) SizeAdjust(this, D);
        ShapeBounds.Bottom = P->PlotRect.Bottom - D;
      } else {
        ShapeBounds.Top = P->PlotRect.Top + FFrameW + 1;
      }
    }
    Integer CW = SymbolPixels + TW + 8;
    if (CheckBoxesShown()) CW += 27;
    if (FMaxNumRows >= 2) {
      Columns = FitCount(8, CW);
      if (Columns < 1) {
        Rows = 0;
      } else {
        // Rounded up, so that a partly filled row counts: 7 items in 3 columns need 3 rows.
        Rows = ItemCount / Columns + (ItemCount % Columns != 0 ? 1 : 0);
        Rows = std::min(Rows, FMaxNumRows);
      }
    } else if (FMaxNumRows == 1) {
      // A single row takes all items, or the number set in ColumnsOverride, without checking
      // whether they fit the width.
      Columns = ColumnsOverride != 0 ? ColumnsOverride : ItemCount;
      Rows = 1;
    }
    // Items beyond the grid are left out: 7 items in 3 columns and 2 rows end at the sixth.
    LastIndex = std::min(ItemCount, Columns * Rows) + FFirstValue - 1;
  }
  if (LastIndex >= FFirstValue) {
    const Integer TopMargin = RoundIntClamped(H * 0.1);
    // Five rows of 20 make 102, and without a title the two margins of 2 bring the box to 106.
    Integer BH = H * Rows + 2;
    if (TitleShown) {
      BH += FTitleHeight + 2 * TopMargin + 2;
      if (!FTitle->Transparent() && FTitle->Shadow()) BH += std::abs(FTitle->Shadow()->VertSize());
    } else {
      BH += 2 * TopMargin;
    }
    // A legend at the bottom has its lower edge fixed and grows upwards; the others grow down from
    // their top.
    if (FAlignment == laBottom && !FCustomPosition) ShapeBounds.Top = ShapeBounds.Bottom - BH;
    else ShapeBounds.Bottom = ShapeBounds.Top + BH;
    // A reference to the member, so what is filled in here is what DrawItems reads.
    TLegendLayout& S = FLayout;
    S = {};
    S.H = H;
    S.TopMargin = TopMargin;
    auto PlaceColumns = [&](Integer X0) {
      // With X0 at 100 and a symbol 20 wide on the left, the symbol starts at 106 and the text at
      // 130. On the other side the text comes first and the symbol follows its width.
      if (FSymbol->Position() == spLeft) {
        S.SymbolX = X0 + 6;
        S.TextX = X0 + SymbolPixels + 10;
      } else {
        S.TextX = X0 + 6;
        S.SymbolX = X0 + S.TW + 6;
      }
    };
    if (IsVerticalLayout()) {
      const Integer TWv = MeasureColumns();
      S.TW = TWv;
      auto ItemsWidth = [&]() {
        Integer W = TWv + 10;
        // Sets SymbolPixels as well as the width, so this must run before PlaceColumns, which uses
        // it.
        SymbolPixels = SymbolWidth(TWv + 10);
        W += SymbolPixels;
        if (SizeAdjust) SizeAdjust(this, W);
        if (TitleShown) W = std::max(W, TitleW);
        return W;
      };
      Integer W;
      if (FCustomPosition || FAlignment == laLeft) {
        if (!FCustomPosition) ShapeBounds.Left = P->PlotRect.Left + FFrameW + 1;
        W = ItemsWidth();
      } else {
        ShapeBounds.Right = P->PlotRect.Right - (Shadow() ? Shadow()->HorizSize() : 0) - FFrameW - 1;
        W = ItemsWidth();
        // The 15 equals the 4 + 11 added for the check box below, so the right edge computed there
        // comes back to where it was set above.
        ShapeBounds.Left = ShapeBounds.Right - W - (CheckBoxesShown() ? 15 : 0);
      }
      Integer X0 = ShapeBounds.Left;
      if (CheckBoxesShown()) {
        S.CheckX = ShapeBounds.Left + 4;
        X0 = S.CheckX + 11;
      }
      ShapeBounds.Right = X0 + W;
      PlaceColumns(X0);
    } else {
      S.TW = TW;
      Integer W = Columns * (TW + SymbolPixels + 6) + 10;
      if (CheckBoxesShown()) W += Columns * 13 + 8;
      if (TitleShown) W = std::max(W, TitleW);
      // The box is built from two equal halves, so an odd width such as 301 becomes 300.
      const Integer Half = std::min(P->PlotWidth, W) / 2;
      if (!FCustomPosition)
        ShapeBounds.Left =
            P->PlotCenterX + RoundIntClamped(FTopPos * (P->PanelRect.Right - P->PanelRect.Left - 2 * Half) * 0.01) -
            Half;
      ShapeBounds.Right = ShapeBounds.Left + 2 * Half;
      Integer X0 = ShapeBounds.Left;
      if (CheckBoxesShown()) {
        S.CheckX = ShapeBounds.Left + 4;
        X0 += 15;
      }
      PlaceColumns(X0);
    }
    // The columns are already placed: if the handler moves the box, the rows follow its new top
    // through ItemsTop, but the X positions in FLayout stay.
    OnGetLegendRect(ShapeBounds);
    DrawInBounds();
    if (TitleShown) {
      TRect TR{ShapeBounds.Left + 2, ShapeBounds.Top + 2, ShapeBounds.Right - 2, ShapeBounds.Top + 2 + FTitleHeight};
      // An opaque title gives up room on the side where its shadow falls, so that title and shadow
      // together fill the strip. A negative offset moves the left or top edge, a positive
      // horizontal one the right edge.
      if (!FTitle->Transparent() && FTitle->Shadow()) {
        const Integer Hs = FTitle->Shadow()->HorizSize(), Vs = FTitle->Shadow()->VertSize();
        if (Hs < 1) TR.Left -= Hs;
        else TR.Right -= Hs;
        if (Vs < 0) TR.Top -= Vs;
      }
      FTitle->ShapeBounds = TR;
      FTitle->DrawInBounds();
      C->ApplyFont(FTitle->Font());
      C->ApplyBackMode(TRANSPARENT);
      const Integer M2 = C->TextWidthOf("W") / 2;
      const Integer LH = C->FontHeight();
      // HTML lines go out as one text joined by line breaks and start at the left; TextAlignment
      // is applied only to plain lines.
      if (FTitle->TextFormat() == ttfHtml) {
        std::string All;
        for (Integer I = 0; I < FTitle->Text()->Count(); ++I) {
          if (I > 0) All += "<br>";
          All += FTitle->Text()->Strings(I);
        }
        C->TextOutOrHtml(TR.Left + M2, TR.Top + 1, true, All);
      } else {
        for (Integer I = 0; I < FTitle->Text()->Count(); ++I) {
          const std::string& L = FTitle->Text()->Strings(I);
          Integer X = TR.Left + M2;
          if (FTitle->TextAlignment() == taRightJustify) X = TR.Right - M2 - C->TextWidthOf(L);
          else if (FTitle->TextAlignment() == taCenter) X = (TR.Left + TR.Right) / 2 - C->TextWidthOf(L) / 2;
          C->TextAt(X, TR.Top + 1 + I * LH, L);
        }
      }
      C->ApplyFont(Font());
    }
    DrawItems();
    // Runs after the painting, when the box has its final edges.
    ShrinkPlotRect();
  } else {
    P->RecalcPlotRectSize();
  }
  // The texts serve one paint only; the hit test works from positions and does not need them.
  FItemTexts.clear();
}

void TCustomChartLegend::SetSymbolPen(TChartSeries* Series) {
  (void)Series;
  if (!FChart) return;
  // Null stands for the default pen, so the symbol's own pen is passed on only when DefaultPen is
  // off.
  FChart->LegendPen = FSymbol->DefaultPen() ? nullptr : FSymbol->Pen();
}

// Without Custom the item list is rebuilt by each paint from the layout. With Custom the direction
// is reversed: text, place and symbol rectangle are read from the items, which must survive from
// one paint to the next.
void TCustomChartLegend::DrawItems() {
  if (!FItems->Custom) FItems->Clear();
  TCustomAxisPanel* P = FChart;
  TCanvas3D* C = P->Canvas3D();
  const TLegendLayout S = FLayout;
  const Integer H = S.H;
  auto DrawSymbol = [&](TChartSeries* Series, Integer ValueIndex, const TRect& R) {
    // A symbol without width is skipped altogether, so OnDraw is not called for it either.
    if (SymbolPixels <= 0) return;
    if (Series) {
      Series->PaintLegendItem(ValueIndex, R);
    } else {
      C->ApplyPen(FSymbol->Pen());
      if (FSymbol->Gradient()->Visible()) {
        FSymbol->Gradient()->SetEndColor(clWhite);
        FSymbol->Gradient()->FillGradientRect(C, R);
        C->Brush()->SetStyle(bsClear);
      } else {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clWhite);
      }
      if (FSymbol->Pen()->Visible()) C->RectangleOfRect(R);
    }
    FSymbol->OnDraw(FSymbol.get(), Series, ValueIndex, R);
  };
  // V is the item number used to look up series and values; K is the place on screen. They run in
  // opposite directions in an inverted legend.
  auto DrawItem = [&](Integer V, Integer K) {
    if (K >= ItemCount) return;
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsClear);
    SetSymbolPen(nullptr);
    Integer X = S.TextX, SX = S.SymbolX;
    Integer Y = ItemsTop() + S.TopMargin + 1;
    Integer DX = 0, Row = K;
    if (!IsVerticalLayout() && Columns > 0) {
      // Places fill row by row: with 3 columns, place 7 is row 2, column 1, both counted from 0.
      Row = K / Columns;
      DX = (K % Columns) * (S.TW + SymbolPixels + 6 + (CheckBoxesShown() ? 15 : 0));
      X += DX;
      SX += DX;
    }
    Y += Row * H + FVertSpacing / 2;
    // Called before anything of the item is drawn, so changed positions apply to its text and
    // symbol.
    OnGetLegendPos(V, X, Y, SX);
    const TColor OldFont = C->Font()->Color();
    if (FFontSeriesColor) {
      if (EffectiveStyle == lsValues) {
        if (TChartSeries* VS = ValuesSeries()) C->Font()->SetColor(VS->ColorOfLegendItem(V));
      } else if (TChartSeries* LS = LegendSeriesOfItem(V, FCheckBoxes)) {
        C->Font()->SetColor(LS->SeriesColor());
      }
    }
    // Comes after the series colour, so the highlight wins over it.
    if (HighlightOn && FChart && HighlightIndex >= 0 && HighlightIndex < FChart->SeriesTotal() &&
        LegendSeriesOfItem(V, FCheckBoxes) == FChart->SeriesAt(HighlightIndex))
      C->Font()->SetColor(HighlightColor);
    C->ApplyBackMode(TRANSPARENT);
    const std::array<std::string, 2> Texts =
        K < static_cast<Integer>(FItemTexts.size()) ? FItemTexts[static_cast<size_t>(K)] : std::array<std::string, 2>{};
    for (Integer Col = 0; Col < 2; ++Col) {
      bool Right = false;
      // The text style decides which column is set to the right; series names stay on the left.
      if (EffectiveStyle != lsSeries) {
        if (Col == 0)
          Right = FTextStyle == ltsLeftValue || FTextStyle == ltsLeftPercent || FTextStyle == ltsXValue ||
                  FTextStyle == ltsValue || FTextStyle == ltsPercent || FTextStyle == ltsXAndValue ||
                  FTextStyle == ltsXAndPercent;
        else
          Right = FTextStyle == ltsRightValue || FTextStyle == ltsRightPercent || FTextStyle == ltsXAndValue ||
                  FTextStyle == ltsXAndPercent;
      }
      std::string T = Texts[static_cast<size_t>(Col)];
      Integer Ty = Y + (CheckBoxesShown() ? 1 : 0);
      Integer Tx = Right ? X + ColumnWidth[Col] : X;
      Cardinal Align = Right ? TA_RIGHT : TA_LEFT;
      if (Col == 0) {
        // Only the first column is kept in the item, so Custom items cannot move or replace the
        // second one.
        TLegendItem* It = FItems->ItemAt(V);
        if (FItems->Custom) {
          Tx = It->TextX;
          Ty = It->TextY;
          T = It->Text;
          Align = It->TextAlign;
        } else {
          It->TextX = Tx;
          It->TextY = Ty;
          It->Text = T;
          It->TextAlign = Align;
        }
      }
      if (!T.empty()) {
        if (T.find('<') != std::string::npos) SetTextFormat(ttfHtml);
        C->ApplyTextAlign(Align);
        C->TextOutOrHtml(Tx, Ty, TextFormat() == ttfHtml, T);
        C->ApplyTextAlign(TA_LEFT);
      }
      if (!Right) X += ColumnWidth[Col];
      X += FSpaceW;
    }
    // Restores the font colour, or a series or highlight colour would carry over to the next item.
    C->Font()->SetColor(OldFont);
    TRect R;
    TLegendItem* It = FItems->ItemAt(V);
    if (FItems->Custom) {
      R = It->SymbolRect;
    } else {
      R = {SX, Y, SX + SymbolPixels, Y + H + 1};
      // Separate symbols keep a gap between rows; continuous ones touch, with the gap left only
      // above the first and below the last. For Y 100, height 20 and no spacing, a separate symbol
      // spans 102 to 118 and a continuous one in the middle 100 to 121.
      if (!(FSymbol->Continuous() && K > 0)) R.Top += 2;
      if (!(FSymbol->Continuous() && K < ItemCount - 1)) R.Bottom -= FVertSpacing + 3;
      It->SymbolRect = R;
    }
    if (EffectiveStyle == lsValues) {
      TChartSeries* VS = ValuesSeries();
      DrawSymbol(VS, VS ? VS->ValueIndexOfLegendItem(V) : V, R);
    } else if (FCheckBoxes) {
      TChartSeries* LS = LegendSeriesOfItem(V, true);
      if (LS) {
        bool Checked = LS->Active();
        // The box shows what a click would change: whether the series is active, or in modes 1 and
        // 2 whether it counts in the horizontal or vertical range. The flags say "exclude", hence
        // the negation.
        if (FChart->LegendCheckMode == 1) Checked = !LS->ExcludeFromHorizRange;
        else if (FChart->LegendCheckMode == 2) Checked = !LS->ExcludeFromVertRange;
        const Integer CX = S.CheckX + (IsVerticalLayout() ? 0 : DX);
        // Centres a box 11 high in the row without its spacing: for a row of 20 it starts 3 below
        // Y.
        const Integer CY = Y - 1 + (H - FVertSpacing - 11) / 2;
        if (TCanvas* Dev = C->Canvas())
          DrawCheckBoxGlyph(CX, CY, Dev, FCheckBoxesStyle == cbsCheck, Color(), Checked);
        DrawSymbol(LS, -1, R);
      }
    } else {
      DrawSymbol(LegendSeriesOfItem(V, false), -1, R);
    }
    // Lines go between items, so the first one has none.
    if (K > 0 && FDividingLines->Visible()) {
      C->ApplyPen(FDividingLines.get());
      C->ApplyBackMode(TRANSPARENT);
      if (IsVerticalLayout()) C->HorizontalLine(ShapeBounds.Left, ShapeBounds.Right, Y - FVertSpacing / 2);
      else C->VerticalLine(ShapeBounds.Left + DX + 2, ShapeBounds.Top, ShapeBounds.Bottom);
    }
  };
  if (FInverted) {
    for (Integer V = LastIndex; V >= FFirstValue; --V) DrawItem(V, LastIndex - V);
  } else {
    for (Integer V = FFirstValue; V <= LastIndex; ++V) DrawItem(V, V - FFirstValue);
  }
  // The pen belongs to the legend symbol and is handed out only for this drawing; it is cleared so
  // that the chart does not keep using it.
  FChart->LegendPen = nullptr;
}

// Takes the legend's space out of the plot. A custom position, KeepPlotRect or ResizeChart
// switched off leaves the rectangle as it is, and only the sizes derived from it are renewed.
void TCustomChartLegend::ShrinkPlotRect() {
  TCustomAxisPanel* P = FChart;
  if (!P->KeepPlotRect) {
    if (FResizeChart && !FCustomPosition) {
      switch (FAlignment) {
        case laLeft: P->PlotRect.Left = ShapeBounds.Right; break;
        case laRight: P->PlotRect.Right = ShapeBounds.Left; break;
        case laTop: P->PlotRect.Top = ShapeBounds.Bottom + P->Shadow()->VertSize(); break;
        case laBottom: P->PlotRect.Bottom = ShapeBounds.Top; break;
      }
      // The default margins below are shares of the plot that is left, so its size has to be
      // renewed first: a remaining width of 500 gives a margin of 15. A margin setting of 0 means
      // this default.
      P->RecalcPlotRectSize();
      if (IsVerticalLayout()) {
        const Integer M = FHorizMargin != 0 ? FHorizMargin : 3 * P->PlotWidth / 100;
        if (FAlignment == laLeft) P->PlotRect.Left += M;
        else P->PlotRect.Right -= M;
      } else {
        const Integer M = FVertMargin != 0 ? FVertMargin : 4 * P->PlotHeight / 100;
        if (FAlignment == laTop) P->PlotRect.Top += M;
        else P->PlotRect.Bottom -= M;
      }
    }
  }
  // Needed once more because the margins have moved the edges again.
  P->RecalcPlotRectSize();
}

// Neighbouring rows share one pixel, and the upper row gets it: with height 20 and a first row
// from 53 to 73, a Y of 73 belongs to the first row. The 0.1 and the 1 repeat the margin and
// offset used in drawing; change them together.
Integer TCustomChartLegend::RowAt(Integer Y, Integer H) const {
  const Integer Top = ItemsTop() + RoundIntClamped(H * 0.1);
  for (Integer R = 0; R < Rows; ++R) {
    const Integer A = Top + R * H + 1;
    if (Y >= A && Y <= A + H) return FInverted ? Rows - R - 1 : R;
  }
  return -1;
}

// Returns the item number, counted from FFirstValue on as in drawing, or -1 when the point hits no
// item.
Integer TCustomChartLegend::ItemAtPoint(Integer X, Integer Y) {
  if (!FChart) return -1;
  TRect R = ShapeBounds;
  if (SizeAdjust) {
    // Asks how much SizeAdjust adds to a width of 0; that extra strip on the right holds no items.
    Integer W = 0;
    SizeAdjust(this, W);
    R.Right -= W;
  }
  if (X < R.Left || X > R.Right || Y < R.Top || Y > R.Bottom) return -1;
  FChart->Canvas3D()->ApplyFont(Font());
  const Integer H = ItemHeight();
  if (IsVerticalLayout()) {
    const Integer Row = RowAt(Y, H);
    if (Row < 0 || Row >= ItemCount) return -1;
    return Row + FFirstValue;
  }
  if (Columns <= 0) return -1;
  const Integer CW = (R.Right - R.Left) / Columns;
  for (Integer C = 0; C < Columns; ++C) {
    const Integer A = R.Left + C * CW + 1;
    if (X >= A && X <= A + CW) {
      const Integer Row = RowAt(Y, H);
      if (Row < 0) return -1;
      // Undoes the split into row and column made in DrawItems: with 3 columns, row 1 and column 2
      // give place 5. Places after the last item in a partly filled row return -1.
      const Integer N = Row * Columns + (FInverted ? Columns - C - 1 : C);
      return N > ItemCount - 1 ? -1 : FFirstValue + N;
    }
  }
  return -1;
}

// Returns true when the click was used. Index is an item number from the list that includes
// inactive series, as ItemAtPoint gives for a legend with check boxes.
bool TCustomChartLegend::ClickCheckBox(Integer Index) {
  if (!CheckBoxesShown() || Index == -1 || !FChart) return false;
  if (FCheckBoxesStyle == cbsRadio) {
    // Radio boxes switch the chosen series on and the other legend series off, each with its
    // linked series, whatever LegendCheckMode says. The loop may run past the last legend entry,
    // where the lookup gives null.
    for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
      TChartSeries* S = LegendSeriesOfItem(I, true);
      if (!S) continue;
      S->SetActive(I == Index);
      if (S->LinkedSeries) S->LinkedSeries->SetActive(I == Index);
    }
    return true;
  }
  TChartSeries* S = LegendSeriesOfItem(Index, true);
  if (!S) return false;
  switch (FChart->LegendCheckMode) {
    case 1:
      // These flags are plain fields that trigger nothing themselves, so the repaint is requested
      // by hand.
      S->ExcludeFromHorizRange = !S->ExcludeFromHorizRange;
      FChart->InvalidateWindow();
      break;
    case 2:
      S->ExcludeFromVertRange = !S->ExcludeFromVertRange;
      FChart->InvalidateWindow();
      break;
    default:
      S->SetActive(!S->Active());
      // Reads the state after the change, so the linked series takes the same state instead of
      // flipping its own.
      if (S->LinkedSeries) S->LinkedSeries->SetActive(S->Active());
      OnCheckBoxClick(this);
  }
  return true;
}

// Paints one series' symbol on a canvas of the caller's, for use outside the legend. A series
// without a chart is attached for the time of the call to the given chart, or to a temporary one.
void TCustomChartLegend::PaintSeriesLegendSymbol(TChartSeries* Series, TCanvas* Canvas, const TRect& Rect,
                                                 TCustomAxisPanel* Chart) {
  if (!Series || !Canvas) return;
  std::unique_ptr<TCustomAxisPanel> Temp;
  TCustomAxisPanel* Own = Series->ParentChart();
  const bool Attach = !Own;
  if (Attach) {
    if (!Chart) {
      Temp = std::make_unique<TCustomAxisPanel>(nullptr);
      Chart = Temp.get();
    }
    Series->SetParentChart(Chart);
  }
  TCustomAxisPanel* C = Series->ParentChart();
  // Declared after Temp, so it runs before Temp is destroyed: the series is detached while the
  // temporary chart still exists, also when painting throws.
  TScopeGuard Guard([&] { if (Attach) Series->SetParentChart(nullptr); });
  TCanvas3D* C3 = C->Canvas3D();
  // A canvas that handles full rotation is not bound to another one here, and nothing is painted.
  if (!C3->HandlesFullRotation()) {
    TCanvas* Old = C3->Canvas();
    C3->BindCanvas(Canvas);
    // Gives the chart its own canvas back before the series is detached, as guards run in reverse
    // order.
    TScopeGuard Rebind([&] { C3->BindCanvas(Old); });
    C3->Brush()->SetStyle(bsSolid);
    C3->Brush()->SetColor(C->LegendColor);
    Series->PaintLegendItem(-1, Rect);
  }
}

void TChartLegend::Publish(TPublisher<TChartLegend>& P) {
  P.Property("Alignment", &TChartLegend::Alignment, &TChartLegend::SetAlignment).Default(laRight);
  PublishShapeSettings(P);
  PublishShapeTextSettings(P);
  P.Property("ColorWidth", &TChartLegend::ColorWidth, &TChartLegend::SetColorWidth).Default(20);
  // This property and the Left and Top positions ask a function whether they are to be stored,
  // since no fixed default could decide it.
  P.Property("CustomPosition", &TChartLegend::CustomPosition, &TChartLegend::SetCustomPosition)
      .Stored(&TChartLegend::IsCustomPositionStored);
  P.Property("DividingLines", &TChartLegend::DividingLines, &TChartLegend::SetDividingLines);
  P.Property("Left", &TChartLegend::Left, &TChartLegend::SetLeft).Stored(&TChartLegend::IsPositionStored);
  P.Property("LeftPercent", &TChartLegend::LeftPercent, &TChartLegend::SetLeftPercent).Default(0);
  P.Property("PositionUnits", &TChartLegend::PositionUnits, &TChartLegend::SetPositionUnits).Default(muPixels);
  P.Property("Symbol", &TChartLegend::Symbol, &TChartLegend::SetSymbol);
  P.Property("Title", &TChartLegend::Title, &TChartLegend::SetTitle);
  P.Property("Top", &TChartLegend::Top, &TChartLegend::SetTop).Stored(&TChartLegend::IsPositionStored);
  P.Property("TopPercent", &TChartLegend::TopPercent, &TChartLegend::SetTopPercent).Default(0);
  P.Property("CheckBoxes", &TChartLegend::CheckBoxes, &TChartLegend::SetCheckBoxes).Default(false);
  P.Property("CheckBoxesStyle", &TChartLegend::CheckBoxesStyle, &TChartLegend::SetCheckBoxesStyle).Default(cbsCheck);
  P.Property("CurrentPage", &TChartLegend::CurrentPage, &TChartLegend::SetCurrentPage).Default(true);
  P.Property("FirstValue", &TChartLegend::FirstValue, &TChartLegend::SetFirstValue).Default(0);
  P.Property("FontSeriesColor", &TChartLegend::FontSeriesColor, &TChartLegend::SetFontSeriesColor).Default(false);
  P.Property("HorizMargin", &TChartLegend::HorizMargin, &TChartLegend::SetHorizMargin).Default(0);
  P.Property("Inverted", &TChartLegend::Inverted, &TChartLegend::SetInverted).Default(false);
  P.Property("LegendStyle", &TChartLegend::LegendStyle, &TChartLegend::SetLegendStyle).Default(lsAuto);
  P.Property("MaxNumRows", &TChartLegend::MaxNumRows, &TChartLegend::SetMaxNumRows).Default(10);
  P.Property("ResizeChart", &TChartLegend::ResizeChart, &TChartLegend::SetResizeChart).Default(true);
  P.Property("TextStyle", &TChartLegend::TextStyle, &TChartLegend::SetTextStyle).Default(ltsLeftValue);
  P.Property("TopPos", &TChartLegend::TopPos, &TChartLegend::SetTopPos).Default(10);
  P.Property("VertMargin", &TChartLegend::VertMargin, &TChartLegend::SetVertMargin).Default(0);
  P.Property("VertSpacing", &TChartLegend::VertSpacing, &TChartLegend::SetVertSpacing).Default(0);
  P.Property("Visible", &TChartLegend::Visible, &TChartLegend::SetVisible).Default(true);
}
