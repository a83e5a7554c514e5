// Axes: room beside the plot rectangle, and the drawing of labels, ticks,
// grids, the axis line and the title.
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Works out the room an axis's title, labels and line take beside the plot rectangle, then draws
// all of them with ticks and grids. CalcRect sets LabelsPosition and TitlePosition, which Draw and
// its helpers read later, so layout has to come first. Within Draw, placing the labels fills
// TickPositions, and ticks, grid lines and minor divisions are then taken from that list. Font,
// pen, brush, alignment and background mode are state of the chart's one canvas, so several
// helpers rely on what their caller applied. Label text may hold several lines separated by '\r'.
Integer CountLines(const std::string& Text) {
  if (Text.empty()) return 0;
  Integer N = static_cast<Integer>(std::count(Text.begin(), Text.end(), '\r'));
  if (Text.back() != '\r') ++N;
  return N;
}

// Agrees with CountLines: a trailing '\r' ends the last line and does not open an empty one, so
// "a\r" gives one line and "a\rb" two. Empty text gives no lines, while "\r" gives one empty line.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> Out;
  size_t Start = 0;
  while (Start <= Text.size()) {
    const size_t P = Text.find('\r', Start);
    if (P == std::string::npos) {
      if (Start < Text.size()) Out.push_back(Text.substr(Start));
      break;
    }
    Out.push_back(Text.substr(Start, P - Start));
    Start = P + 1;
  }
  return Out;
}

// A line that reads as the number 0 (first comma as decimal point).
bool ReadsAsZero(const std::string& Line) {
  // Only the first comma is turned into a point, so "0,00" is parsed as "0.00". Negative zero also
  // compares equal to 0, which lets DrawLabelText write "-0.00" as a plain "0".
  std::string S = Line;
  const size_t C = S.find(',');
  if (C != std::string::npos) S[C] = '.';
  S.erase(std::remove(S.begin(), S.end(), ' '), S.end());
  if (S.empty()) return false;
  Double V = 0;
  return TryTextToFloat(S, V, ntoPlus) && V == 0;
}

}  // namespace

// --- Room ----------------------------------------------------------------------------------------------

TAxisLabelStyle TChartAxis::ChooseLabelStyle() {
  // Picks the style for talAuto. The first non-empty point label of an active series on this axis
  // settles on talText, but only where YMandatory equals FHorizontal and the series has no Z
  // values of its own. Otherwise any active series gives talValue, and an axis without one gets
  // talNone, which reserves and draws no labels.
  if (!FParentChart) return talValue;
  TChartSeriesList* L = FParentChart->SeriesList();
  bool Any = false;
  for (Integer I = 0; I < L->Count(); ++I) {
    TChartSeries* S = L->SeriesAt(I);
    if (!S->Active() || !S->BelongsToAxis(this)) continue;
    Any = true;
    if (S->YMandatory() != FHorizontal || S->HasOwnZValues) continue;
    TLabelsList* Lab = S->Labels();
    for (Integer K = 0; K < Lab->Count(); ++K)
      if (!Lab->ReadLabel(K).empty()) return talText;
  }
  return Any ? talValue : talNone;
}

// Both measuring (MaxLabelsWidth) and drawing (Draw) must go through here, or the room reserved
// would belong to another style than the one drawn.
TAxisLabelStyle TChartAxis::EffectiveLabelStyle() {
  return FLabelStyle == talAuto ? ChooseLabelStyle() : FLabelStyle;
}

Integer TChartAxis::AxisLineSize() const {
  Integer R = 0;
  if (FAxisPen->Visible()) R += FAxisPen->Width() + 1;
  if (FTicks->Visible()) R += FTickLength;
  // Minor ticks start at the same place as the major ones, so they only raise the total when
  // longer than it and are not added. With a pen of width 2, ticks of 4 and minor ticks of 2 the
  // result is 2 + 1 + 4 = 7.
  if (FMinorTicks->Visible()) R = std::max(R, FMinorTickLength);
  return R;
}

Integer TChartAxis::TextSpace(TPlotFont* Font, Integer Angle, Integer FixedSize, const std::string& Text) {
  // A non-zero FixedSize wins over any measuring. Otherwise text running parallel to the axis
  // needs one font height, and text at another angle needs its width. Empty Text stands for the
  // axis labels as a whole, which is how LabelsSpace calls this. The given font stays applied to
  // the canvas.
  if (FixedSize != 0) return FixedSize;
  if (!FParentChart) return 0;
  TCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyFont(Font);
  const bool Parallel = FHorizontal ? (Angle == 0 || Angle == 180) : (Angle == 90 || Angle == 270);
  if (Parallel) return C->FontHeight();
  if (Text.empty()) return MaxLabelsWidth();
  Integer Lines = 0;
  return FParentChart->MultiLineTextWidth(Text, Lines);
}

Integer TChartAxis::LabelsSpace() {
  const Integer S = TextSpace(LabelsFont(), FLabelsAngle, FLabelsSize, std::string());
  // Alternating labels stand in two rows, so the room for one row is doubled; DrawLabel moves
  // every other label into the outer one.
  return FLabelsAlternate ? 2 * S : S;
}

Integer TChartAxis::MaxLabelsWidth() {
  if (!FParentChart) return 0;
  TCanvas3D* C = FParentChart->Canvas3D();
  Integer Lines = 0;
  // Custom items replace the automatic labels here just as they do in Draw. Each is measured in
  // its own font, and an item without text is measured by its formatted value.
  if (FItems->Count() > 0) {
    Integer W = 0;
    for (Integer I = 0; I < FItems->Count(); ++I) {
      TAxisItem* It = FItems->ItemAt(I);
      C->ApplyFont(It->Font());
      const std::string T = It->Text().empty() ? LabelTextOfValue(It->Value()) : It->Text();
      W = std::max(W, FParentChart->MultiLineTextWidth(T, Lines));
    }
    // The loop leaves the last item's font on the canvas, so the common labels font is put back
    // for whatever is measured next.
    C->ApplyFont(LabelsFont());
    return W;
  }
  switch (EffectiveLabelStyle()) {
    case talValue: {
      C->ApplyFont(LabelsFont());
      // Measuring must not look like drawing to the chart's label hook, so the hook is kept out
      // until the guard below clears the flag.
      FSuppressLabelHook = true;
      Double Lo = FScaleMinimum, Hi = FScaleMaximum;
      // Only the two ends of the scale are measured, not each label. The ends are first cut to
      // multiples of the label step so that they read like real labels: with a step of 5, a scale
      // from 3.7 to 23 is measured as 0 and 20. A zero or non-finite step leaves the ends as they
      // are, since dividing by it would be useless.
      if ((IsDateTime && FExactDateTime) || FRoundFirstLabel) {
        const Double S = LabelSpacingIncrement();
        if (S > 0 && std::isfinite(S)) {
          Lo = std::trunc(Lo / S) * S;
          Hi = std::trunc(Hi / S) * S;
        }
      }
      Integer W = 0;
      {
        TScopeGuard Guard([&] { FSuppressLabelHook = false; });
        W = std::max(FParentChart->MultiLineTextWidth(LabelTextOfValue(Lo), Lines),
                     FParentChart->MultiLineTextWidth(LabelTextOfValue(Hi), Lines));
      }
      return W + C->TextWidthOf(" ");
    }
    case talMark:
      return FParentChart->MaxSeriesMarkWidth();
    case talText:
      return FParentChart->MaxLabelsTextWidth();
    default:
      return 0;
  }
}

Integer TChartAxis::MovePosition(Integer Position, Integer Amount) const {
  // Outward: down for bottom axes, up for top axes, left for left axes, right for right axes.
  const bool Positive = FHorizontal ? !FOtherSide : FOtherSide;
  // A negative Amount moves inward, toward the plot. CalcRect and Draw use this for PositionShift,
  // and DrawTicks for the inner ticks.
  return Positive ? Position + Amount : Position - Amount;
}

// A horizontal axis is shifted vertically, so its percentage is taken of the plot height, and that
// of a vertical axis of the plot width. With 25 percent and a plot height of 400, a bottom axis
// moves up by 100 pixels. In muPixels the same field already holds pixels.
Integer TChartAxis::PositionShift() const {
  if (FPositionPercent == 0 || !FParentChart) return 0;
  if (FPositionUnits == muPixels) return RoundIntClamped(FPositionPercent);
  const Integer Side = FHorizontal ? FParentChart->PlotHeight : FParentChart->PlotWidth;
  return RoundIntClamped(FPositionPercent / 100 * Side);
}

void TChartAxis::OffsetAcross() { LabelsPosition = MovePosition(AxisPosition, AxisLineSize()); }

// Has two modes. With Calculate false, Rect is already final and is left alone, and the positions
// are built outward from its side. With Calculate true, Rect is narrowed from the outside inward,
// and each part takes its position from the side just reached. AxisPosition is not set in the
// second mode; Draw does that when called with CalculatePosition.
void TChartAxis::CalcRect(TRect& Rect, bool Calculate) {
  // Refreshed before anything is measured, because MaxLabelsWidth reads IsDateTime when it rounds
  // the ends of the scale.
  IsDateTime = HasDateTimeValues();
  auto SideOf = [&](const TRect& R) {
    if (FHorizontal) return FOtherSide ? R.Top : R.Bottom;
    return FOtherSide ? R.Right : R.Left;
  };
  auto Cut = [&](Integer Size) {
    if (FHorizontal) {
      if (FOtherSide) Rect.Top += Size;
      else Rect.Bottom -= Size;
    } else {
      if (FOtherSide) Rect.Right -= Size;
      else Rect.Left += Size;
    }
  };
  const Integer Shift = PositionShift();
  if (!Calculate) {
    AxisPosition = MovePosition(SideOf(Rect), -Shift);
    LabelsPosition = MovePosition(AxisPosition, AxisLineSize());
    TitlePosition = MovePosition(LabelsPosition, LabelsSpace());
    return;
  }
  // The order of the cuts fixes the order on screen: title outermost, then labels, then the wall
  // and axis line. For a bottom axis with Rect.Bottom 300, a title of 15, labels of 12 and a line
  // of 7, TitlePosition becomes 285, LabelsPosition 273 and Rect.Bottom 266. A depth axis reserves
  // no title room, and neither does a title placed by TitlePlacement.
  if (IsDepthAxis) {
    TitlePosition = FOtherSide ? Rect.Right : Rect.Left;
  } else if (FTitle->Visible() && !FTitle->Caption().empty() && !TitlePlacementOn) {
    Cut(TextSpace(FTitle->Font(), FTitle->Angle(), FTitleSize, FTitle->Caption()));
    TitlePosition = SideOf(Rect);
  }
  if (FLabels) {
    Integer Size = LabelsSpace();
    if (FParentChart && FParentChart->Axes()->OnLabelsSize) FParentChart->Axes()->OnLabelsSize(this, Size);
    Cut(Size);
    LabelsPosition = SideOf(Rect);
  }
  const Integer Wall = (FParentChart ? FParentChart->WallSizeForAxis(this) : 0) + AxisLineSize();
  if (Wall > 0) Cut(Wall);
  // The room was cut at the edge of Rect, but a shifted axis stands further in, so its title and
  // labels follow it by the same amount.
  TitlePosition = MovePosition(TitlePosition, -Shift);
  LabelsPosition = MovePosition(LabelsPosition, -Shift);
}

// --- Drawing -----------------------------------------------------------------------------------------

Integer TChartAxis::DepthLabelsPosition() const {
  if (!FParentChart) return 0;
  return FOtherSide ? FParentChart->PlotRect.Top : FParentChart->PlotRect.Bottom;
}

// Draws the title, then the labels, then everything that depends on TickPositions. CalcRect must
// have set LabelsPosition and TitlePosition before; only AxisPosition can be worked out here, from
// the chart's PlotRect.
void TChartAxis::Draw(bool CalculatePosition) {
  if (!FParentChart) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  IsDateTime = HasDateTimeValues();
  if (CalculatePosition) {
    const TRect& R = FParentChart->PlotRect;
    const Integer Side = FHorizontal ? (FOtherSide ? R.Top : R.Bottom) : (FOtherSide ? R.Right : R.Left);
    AxisPosition = MovePosition(Side, -PositionShift());
  }
  if (FTitle->Visible() && !FTitle->Caption().empty()) {
    if (IsDepthAxis) DrawAxisTitle(TitlePosition, DepthLabelsPosition());
    else if (FHorizontal) DrawAxisTitle(FMiddle, TitlePosition);
    else DrawAxisTitle(TitlePosition, FMiddle);
  }
  // Each drawing starts with no ticks and with the outer row for the first label, so nothing
  // carries over from the previous one.
  TickPositions.clear();
  FAlternateOuter = true;
  if (FItems->Count() > 0) {
    for (Integer I = 0; I < FItems->Count(); ++I) {
      TAxisItem* It = FItems->ItemAt(I);
      if (It->Value() < FMinimum || It->Value() > FMaximum) continue;
      const Integer P = CalcPosValue(It->Value());
      // Exactly one place records the tick of a label: here when FTickOnLabelsOnly is off, and
      // DrawLabel when it is on. So with the option on, a label that is not drawn leaves no tick
      // and no grid line either. The other label loops follow the same rule.
      if (!FTickOnLabelsOnly) TickPositions.push_back(P);
      if (It->Visible() && FLabels)
        DrawLabel(P, It->Text().empty() ? LabelTextOfValue(It->Value()) : It->Text(), It);
    }
  } else {
    const TAxisLabelStyle Style = EffectiveLabelStyle();
    if (Style != talNone) {
      C->ApplyFont(LabelsFont());
      if (Style == talValue) DrawValueLabels();
      else if (Style == talText && IsDepthAxis) DrawDepthSeriesNames();
      else DrawSeriesLabels(Style == talMark);
    }
  }
  // The steps below draw lines only, so filling and text background are switched off. The old
  // background mode is put back at the end; the brush stays clear.
  C->Brush()->SetStyle(bsClear);
  const Integer OldMode = C->QueryBackMode();
  C->ApplyBackMode(TRANSPARENT);
  if (FAxisPen->Visible()) DrawAxisLine();
  if (FTicks->Visible()) DrawTicks(TickPositions, FTicks.get(), FTickLength);
  DrawGrid();
  // The negated length makes DrawTicks run from the axis into the plot instead of away from it.
  if (FTicksInner->Visible()) DrawTicks(TickPositions, FTicksInner.get(), -FTickInnerLength);
  DrawMinor(false);
  DrawMinor(true);
  C->ApplyBackMode(OldMode);
}

void TChartAxis::DrawValueLabels() {
  const std::vector<TLabelValue> Values = LabelValues();
  for (const TLabelValue& L : Values) {
    const Integer P = L.Pixel;
    // With FLabelsOnAxis off, labels at or beyond either end of the axis are dropped along with
    // their ticks. On an axis from pixel 50 to 350, a label at 50 goes and one at 51 stays.
    if (!(FLabelsOnAxis || (P > FScaleStart && P < FScaleEnd))) continue;
    if (!FTickOnLabelsOnly) TickPositions.push_back(P);
    if (FLabels) DrawLabel(P, L.Text, nullptr);
  }
}

void TChartAxis::DrawSeriesLabels(bool Marks) {
  TChartSeriesList* L = FParentChart->SeriesList();
  std::vector<TChartSeries*> Users;
  Integer First = -1, Last = -1;
  for (Integer I = 0; I < L->Count(); ++I) {
    TChartSeries* S = L->SeriesAt(I);
    if (!S->Active() || !S->BelongsToAxis(this)) continue;
    // Both bounds being negative is taken as a range not yet worked out, so it is computed now. A
    // series that is still at -1 afterwards adds nothing to First and Last.
    if (S->VisibleFirst < 0 && S->VisibleLast < 0) S->FindVisibleRange();
    Users.push_back(S);
    if (S->VisibleFirst >= 0 && (First < 0 || S->VisibleFirst < First)) First = S->VisibleFirst;
    Last = std::max(Last, S->VisibleLast);
  }
  if (First < 0) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const Integer H = C->FontHeight();
  bool HaveLast = false;
  Integer LastPos = 0, LastHalf = 0;
  // Walks the union of the visible ranges. For each index the first series that covers it supplies
  // both the text and the value, so series sharing an axis do not label the same index twice.
  for (Integer Index = First; Index <= Last; ++Index) {
    TChartSeries* Src = nullptr;
    for (TChartSeries* S : Users)
      if (Index >= S->VisibleFirst && Index <= S->VisibleLast && Index < S->PointCount()) {
        Src = S;
        break;
      }
    if (!Src) continue;
    std::string Text = Marks ? Src->BuildMarkText(Index) : Src->PointLabel(Index);
    if (FParentChart->OnGetAxisLabel) FParentChart->OnGetAxisLabel(this, Src, Index, Text);
    // Tested after the hook, so a handler can drop a label, and its tick, by clearing the text.
    if (Text.empty()) continue;
    const Double V = FHorizontal ? Src->XValueAt(Index) : Src->YValueAt(Index);
    if (V < FScaleMinimum || V > FScaleMaximum) continue;
    const Integer P = CalcPosValue(V);
    Integer Lines = 0;
    const Integer W = FParentChart->MultiLineTextWidth(Text, Lines);
    // Across means that the height of the text runs along the axis, so the space a label fills
    // there is its line count times the font height; otherwise it is the text width.
    const bool Across = FHorizontal ? (FLabelsAngle == 90 || FLabelsAngle == 270)
                                    : (FLabelsAngle == 0 || FLabelsAngle == 180);
    Integer Size = Across ? H * Lines : W;
    if (FLabelsSeparation > 0) {
      // The separation is a percentage added on each side. A label 50 pixels long with a
      // separation of 10 grows by 10 to 60, so Half is 30 and two such labels need 60 pixels
      // between their centres. The comparison is with the last label kept, not the last index
      // tried. A separation of 0 lets labels overlap.
      const Integer Half = (Size + static_cast<Integer>(std::trunc(Size * 0.02 * FLabelsSeparation))) / 2;
      if (HaveLast && std::abs(P - LastPos) < Half + LastHalf) continue;
      LastHalf = Half;
    }
    HaveLast = true;
    LastPos = P;
    if (!FTickOnLabelsOnly) TickPositions.push_back(P);
    if (FLabels) DrawLabel(P, Text, nullptr);
  }
}

void TChartAxis::DrawDepthSeriesNames() {
  // The clamp keeps the conversion to Integer within range and bounds the loop even when the scale
  // holds extreme values.
  const Integer V0 = static_cast<Integer>(std::trunc(std::clamp(FScaleMinimum, -1e6, 1e6)));
  const Integer V1 = static_cast<Integer>(std::trunc(std::clamp(FScaleMaximum, -1e6, 1e6)));
  for (Integer V = V0; V <= V1; ++V) {
    // Series are counted down from the top of the scale, and the half unit centres each name in
    // its slot. With FScaleMaximum 2.5, the indexes 0, 1 and 2 are placed at the values 2, 1 and
    // 0.
    const Integer P = CalcYPosValue(FScaleMaximum - V - 0.5);
    if (!FTickOnLabelsOnly) TickPositions.push_back(P);
    if (!FLabels) continue;
    std::string Text;
    if (V >= 0 && V < FParentChart->SeriesTotal()) Text = SeriesDisplayTitle(FParentChart->SeriesAt(V));
    if (FParentChart->OnGetAxisLabel) FParentChart->OnGetAxisLabel(this, nullptr, V, Text);
    DrawLabel(P, Text, nullptr);
  }
}

void TChartAxis::DrawLabel(Integer Pixel, const std::string& Text, TPlotCustomShape* Shape) {
  if (FTickOnLabelsOnly) TickPositions.push_back(Pixel);
  TCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyFont(Shape ? Shape->Font() : LabelsFont());
  if (IsDepthAxis) {
    const Integer H = C->FontHeight();
    Integer X = LabelsPosition;
    if (!FOtherSide) X -= C->TextWidthOf("W") / 2 + 2;
    // On a depth axis Pixel is a depth, not a screen coordinate, so it is passed on as Z while X
    // and Y stay fixed beside the plot.
    Integer Z = Pixel;
    if (FParentChart->View3DOptions()->Rotation() == 360 || FParentChart->View3DOptions()->Orthogonal()) Z += H / 2;
    C->ApplyTextAlign(FOtherSide ? TA_LEFT : TA_RIGHT);
    C->TextAt3D(X, DepthLabelsPosition(), Z, Text);
    C->ApplyTextAlign(TA_LEFT);
    return;
  }
  Integer Pos = LabelsPosition;
  if (FLabelsAlternate) {
    if (FAlternateOuter) {
      // The outer row lies one font height away on horizontal axes and one widest label away on
      // vertical ones. That width is kept in FLastLabelsWidth so that MaxLabelsWidth need not
      // measure again for every label.
      const Integer Extra = FHorizontal ? C->FontHeight() : (FLastLabelsWidth > 0 ? FLastLabelsWidth : MaxLabelsWidth());
      FLastLabelsWidth = FHorizontal ? 0 : Extra;
      Pos = MovePosition(Pos, Extra);
    }
    FAlternateOuter = !FAlternateOuter;
  }
  if (FHorizontal) DrawLabelText(Pixel, Pos, Text, Shape, FLabelsAngle);
  else DrawLabelText(Pos, Pixel, Text, Shape, FLabelsAngle);
}

// Works in stages: the angle and side choose the alignment and shift the anchor, the anchor is
// moved back to allow for the line advance, then the frame is drawn, the event raised and the
// lines written. The font must already be applied, since every distance is measured with it.
// Titles pass through here too, recognised by Shape being FTitle.
void TChartAxis::DrawLabelText(Integer X, Integer Y, const std::string& Text, TPlotCustomShape* Shape, Integer Angle) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const Integer FontH = C->FontHeight();
  const Integer H2 = FontH / 2;
  Cardinal Align = TA_LEFT;
  const bool Other = FOtherSide;
  switch (Angle) {
    case 0:
      if (FHorizontal) {
        Align = Other ? TA_CENTER | TA_BOTTOM : TA_CENTER;
      } else {
        if (FLabelsAlign == alOpposite && Shape != FTitle.get()) {
          Align = Other ? TA_RIGHT : TA_LEFT;
          // The opposite alignment puts the anchor at the far edge of the label room and lets the
          // text run back toward the axis. Titles are left out because that room is not theirs.
          X = MovePosition(X, LabelsSpace());
        } else {
          Align = Other ? TA_LEFT : TA_RIGHT;
        }
        Y -= H2;
      }
      break;
    case 45:
      Align = TA_LEFT;
      if (FHorizontal) {
        if (Other) {
          const Integer W = C->TextWidthOf("Wj");
          X -= W;
          Y -= W;
        } else {
          // Text rising at 45 degrees must end at the tick, so its start moves left and down by
          // the legs of the triangle it spans. A text 100 pixels wide moves by 71 each way.
          const Integer D = RoundIntClamped(C->TextWidthOf(Text) * std::sin(M_PI / 4));
          X -= D;
          Y += D;
        }
      }
      break;
    case 90:
      if (FHorizontal) {
        Align = Other ? TA_LEFT : TA_RIGHT;
        X -= H2;
      } else {
        Align = Other ? TA_CENTER : TA_CENTER | TA_BOTTOM;
      }
      break;
    case 180:
      if (FHorizontal) {
        Align = Other ? TA_CENTER : TA_CENTER | TA_BOTTOM;
      } else {
        Align = Other ? TA_RIGHT : TA_LEFT;
        Y += H2;
      }
      break;
    case 270:
      if (FHorizontal) {
        Align = Other ? TA_RIGHT : TA_LEFT;
        X += H2;
      } else {
        Align = Other ? TA_CENTER | TA_BOTTOM : TA_CENTER;
      }
      break;
    default:
      Align = TA_LEFT;
  }
  std::string Txt = Text;
  Integer N = CountLines(Txt);
  // At 180 and 270 degrees successive lines advance toward smaller coordinates, hence the negative
  // line height.
  Integer Lh = (Angle == 180 || Angle == 270) ? -FontH : FontH;
  // The drawing loop advances by Lh before each line, and this moves the start back to make up for
  // it. Where lines are centred on the position the distance is Lh * (N + 1) / 2: one line goes
  // back by Lh and lands on the position, and three lines of height 12 go back by 24 and land at
  // -12, 0 and +12. On the other paths either the first or the last line lands on the position.
  auto Center = [&](Integer& X0, Integer& Y0) {
    if (FHorizontal) {
      if (Angle == 0) Y0 -= Other ? N * Lh : Lh;
      else if (Angle == 180) Y0 -= Other ? Lh : N * Lh;
      else if (Angle == 90 || Angle == 270) X0 -= RoundIntClamped(Lh * (N + 1) / 2.0);
    } else {
      if (Angle == 0 || Angle == 180) Y0 -= RoundIntClamped(Lh * (N + 1) / 2.0);
      else if (Angle == 90) X0 -= Other ? Lh : N * Lh;
      else if (Angle == 270) X0 -= Other ? N * Lh : Lh;
    }
  };
  // One-line labels at 0 degrees on bottom axes start at the position itself.
  if (N > 0) {
    if (FHorizontal && Angle == 0 && !Other) Y -= Lh;
    else Center(X, Y);
  }
  Integer Z = ZPositionPixels;
  TPlotCustomShape* Frame = Shape ? Shape : FItems->Format();
  if (Frame && !Frame->Transparent() && Shape != FTitle.get()) {
    Integer W = 0, Dummy = 0;
    W = FParentChart->MultiLineTextWidth(Txt, Dummy);
    const Integer Ht = FontH * std::max(N, 1);
    // At 0 degrees Y has already been moved back by one line, so the frame adds it again to
    // enclose the first line.
    const Integer Y0 = (Angle == 0) ? Y + Lh : Y;
    TRect R;
    // TA_CENTER contains the bit of TA_RIGHT, so the full mask has to be compared and centring
    // tested first; a plain bit test would take right-aligned text for centred.
    if (Align & TA_CENTER && (Align & TA_CENTER) == TA_CENTER) R = {X - W / 2, Y0, X + W / 2, Y0 + Ht};
    else if ((Align & TA_RIGHT) == TA_RIGHT) R = {X - W, Y0, X, Y0 + Ht};
    else R = {X, Y0, X + W, Y0 + Ht};
    if (Align & TA_BOTTOM) {
      R.Top -= Ht;
      R.Bottom -= Ht;
    }
    const Integer Mw = C->TextWidthOf("W") / 2;
    R.Left -= Mw;
    R.Right += Mw;
    Frame->DrawShape(R, FLabelsAngle, Z);
    C->ApplyFont(Frame->Font());
  }
  if (OnDrawLabel) {
    bool DrawIt = true;
    // X and Y reach the handler after the move back, so they lie one line advance before the first
    // line drawn. The frame is already on the canvas, so refusing the label suppresses only its
    // text.
    OnDrawLabel(this, X, Y, Z, Txt, DrawIt);
    if (!DrawIt) return;
    N = CountLines(Txt);
  }
  if (Shape && Shape == FTitle.get() && FTitle->TextFormat() == ttfHtml) {
    // A title in mark-up is drawn whole by the HTML-subset painter, placed
    // where a one-line plain title with the same alignment would stand.
    if (Angle == 90 || Angle == 270) X += Lh;
    else Y += Lh;
    DrawHtmlText(X, Y, Z, Align, Angle, Txt);
    return;
  }
  C->ApplyTextAlign(Align);
  const Integer OldMode = C->QueryBackMode();
  C->ApplyBackMode(TRANSPARENT);
  const std::vector<std::string> Lines = SplitLines(Txt);
  for (const std::string& Line : Lines) {
    if (Angle == 0) {
      Y += Lh;
      if (ReadsAsZero(Line)) C->TextAt3D(X, Y, Z, "0");
      else if (FLabelsExponent) DrawExponentLabel(X, Y, Line, Z);
      else C->TextAt3D(X, Y, Z, Line);
    } else {
      if (Angle == 90 || Angle == 270) X += Lh;
      else Y += Lh;
      C->RotatedTextAt3D(X, Y, Z, Line, Angle);
    }
  }
  C->ApplyBackMode(OldMode);
  C->ApplyTextAlign(TA_LEFT);
}

void TChartAxis::DrawExponentLabel(Integer X, Integer Y, const std::string& Text, Integer Z) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const std::string Upper = UpperCase(Text);
  // The position found in Upper is used to cut Text, which relies on UpperCase keeping the length.
  // "1E5" is split into "1" and a raised "5", and the letter itself is not drawn.
  const size_t EPos = Upper.find('E');
  if (EPos == std::string::npos) {
    C->TextAt3D(X, Y, Z, Text);
    return;
  }
  const std::string Base = Text.substr(0, EPos), Exponent = Text.substr(EPos + 1);
  // The raise and the small size both come from the full-size font, before it is changed: size 8
  // gives a small size of 6.
  const Integer E = (C->FontHeight() - 1) / 2;
  TFont* F = C->Font();
  const Integer Size = F->Size();
  const Integer Small = Size - Size / 4;
  // With right or centred alignment X is not the left edge, so the exponent is drawn first at X
  // and the base is placed to its left by the exponent's width plus one pixel. That width has to
  // be measured in the small font. With left alignment the base comes first and its full-size
  // width places the exponent.
  if ((C->QueryTextAlign() & (TA_RIGHT | TA_CENTER)) != TA_LEFT) {
    F->SetSize(Small);
    const Integer EW = C->TextWidthOf(Exponent);
    C->TextAt3D(X, Y - E + (FOtherSide ? 0 : 2), Z, Exponent);
    F->SetSize(Size);
    C->TextAt3D(X - (EW + 1), Y + (FOtherSide ? 2 : 0), Z, Base);
  } else {
    C->TextAt3D(X, Y, Z, Base);
    const Integer BW = C->TextWidthOf(Base);
    F->SetSize(Small);
    C->TextAt3D(X + BW + 1, Y - E + 2, Z, Exponent);
    F->SetSize(Size);
  }
}

void TChartAxis::DrawHtmlText(Integer X, Integer Y, Integer Z, Cardinal Align, Integer Angle, const std::string& Text) {
  TCanvas3D* C = FParentChart->Canvas3D();
  const TSize E = HtmlTextExtent(C, Text);
  // The anchor's place in the unturned text box, then the box's top-left
  // corner turned about the anchor.
  const Integer AlongX = (Align & TA_CENTER) == TA_CENTER ? E.cx / 2 : (Align & TA_RIGHT) == TA_RIGHT ? E.cx : 0;
  // TA_BASELINE includes the bit of TA_BOTTOM, so the masked comparison is what tells the two
  // apart.
  const Integer AcrossY = (Align & TA_BASELINE) == TA_BOTTOM ? E.cy : 0;
  const Double A = Angle * M_PI / 180;
  const Double DX = -AlongX, DY = -AcrossY;
  // Screen Y grows downward, which gives the sine terms these signs for a counter-clockwise turn.
  // For a box 100 by 20, centred and bottom-aligned at 90 degrees, the offset (-50, -20) turns
  // into (-20, 50). The anchor is projected to the screen here, and the text is then painted flat
  // from that point.
  const TPoint P = C->ProjectToPoint(X + static_cast<Integer>(std::lround(DX * std::cos(A) + DY * std::sin(A))),
                                     Y + static_cast<Integer>(std::lround(DY * std::cos(A) - DX * std::sin(A))), Z);
  C->ApplyTextAlign(TA_LEFT);
  const Integer OldMode = C->QueryBackMode();
  C->ApplyBackMode(TRANSPARENT);
  HtmlRotatedTextOut(C, P.X, P.Y, Text, Angle);
  C->ApplyBackMode(OldMode);
}

void TChartAxis::DrawAxisTitle(Integer X, Integer Y) {
  TCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyFont(FTitle->Font());
  C->ApplyBackMode(TRANSPARENT);
  if (IsDepthAxis) {
    C->ApplyTextAlign(FOtherSide ? TA_LEFT : TA_RIGHT);
    C->TextAt3D(X, Y, FParentChart->DepthPixels / 2, FTitle->Caption());
    C->ApplyTextAlign(TA_LEFT);
    return;
  }
  const bool OldExp = FLabelsExponent;
  // The title shares DrawLabelText with the labels, and the exponent form would cut it at its
  // first "e": "Speed" would become "Sp" with a raised "ed". The guard restores the setting on
  // every way out.
  FLabelsExponent = false;
  TScopeGuard RestoreExponent([&] { FLabelsExponent = OldExp; });
  if (TitlePlacementOn) {
    const std::string& Cap = FTitle->Caption();
    const bool Html = FTitle->TextFormat() == ttfHtml;
    const TSize E = Html ? HtmlTextExtent(C, Cap) : TSize{C->TextWidthOf(Cap), C->TextHeightOf(Cap)};
    const Integer W = E.cx, H = E.cy;
    const TRect& R = FParentChart->PlotRect;
    Integer Px = X, Py = Y;
    // Placements 1 to 4 go clockwise round the corners of the plot rectangle from the top left, 3
    // pixels away from it. Those on the left or above subtract the measured text size so that the
    // text ends before the corner. Any value outside 0 to 4 keeps the X and Y passed in.
    switch (TitlePlacement) {
      case 0:
        if (FHorizontal) Py = FParentChart->Height() - LabelSize(11);
        else Px = X / 2;
        break;
      case 1: Px = R.Left - W - 3; Py = R.Top - H - 3; break;
      case 2: Px = R.Right + 3; Py = R.Top - H - 3; break;
      case 3: Px = R.Right + 3; Py = R.Bottom + 3; break;
      case 4: Px = R.Left - W - 3; Py = R.Bottom + 3; break;
      default: break;
    }
    C->ApplyTextAlign(TA_LEFT);
    C->TextOutOrHtml(Px, Py, Html, Cap);
  } else {
    DrawLabelText(X, Y, FTitle->Caption(), FTitle.get(), FTitle->Angle());
  }
}

// Ticks begin outside the wall, except on top axes, where no wall is counted. A negative Length
// draws inward. Positions up to 2 pixels past either end are still accepted.
void TChartAxis::DrawTicks(const TAxisTicks& Ticks, TChartPen* Pen, Integer Length) {
  if (Length == 0) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyPen(Pen);
  const Integer Wall = (FHorizontal && FOtherSide) ? 0 : FParentChart->WallSizeForAxis(this);
  const Integer Start = MovePosition(AxisPosition, Wall);
  const Integer End = MovePosition(Start, Length);
  const Integer Z = ZPositionPixels;
  for (Integer P : Ticks) {
    if (P < FScaleStart - 2 || P > FScaleEnd + 2) continue;
    if (IsDepthAxis) C->HorizontalLine3D(Start, End, DepthLabelsPosition(), P);
    else if (FHorizontal) C->VerticalLine3D(P, Start, End, Z);
    else C->HorizontalLine3D(Start, End, P, Z);
  }
}

void TChartAxis::DrawMinor(bool Grid) {
  TChartPen* Pen = Grid ? static_cast<TChartPen*>(FMinorGrid.get()) : static_cast<TChartPen*>(FMinorTicks.get());
  if (!Pen->Visible() || TickPositions.empty() || FMinorTickCount <= 0) return;
  std::vector<Integer> Positions;
  if (!FLogarithmic) {
    if (TickPositions.size() < 2) return;
    std::vector<Integer> T = TickPositions;
    // TickPositions follows the order in which labels were placed, which can run either way or,
    // for custom items, be mixed; the gaps need ascending pixels.
    std::sort(T.begin(), T.end());
    const Double S0 = static_cast<Double>(T[1] - T[0]) / (FMinorTickCount + 1);
    for (size_t I = 0; I + 1 < T.size(); ++I) {
      // N divisions split a gap into N + 1 parts: between ticks at 100 and 140 with a count of 3,
      // the step is 10 and the marks fall at 110, 120 and 130.
      const Double S = static_cast<Double>(T[I + 1] - T[I]) / (FMinorTickCount + 1);
      for (Integer K = 1; K <= FMinorTickCount; ++K) Positions.push_back(T[I] + RoundIntClamped(K * S));
    }
    // Marks are also continued before the first tick and after the last, both with the step of the
    // first gap. Those that fall outside the axis are dropped when drawn.
    for (Integer K = 1; K <= FMinorTickCount; ++K) {
      Positions.push_back(T.front() - RoundIntClamped(K * S0));
      Positions.push_back(T.back() + RoundIntClamped(K * S0));
    }
  } else {
    std::vector<Double> Decades;
    auto Next = [&](Double V, Double K) {
      return SignedLog ? SignedLogStep(SignedLogConstant, K, V) : (K > 0 ? V * FLogarithmicBase : V / FLogarithmicBase);
    };
    std::vector<Integer> T = TickPositions;
    for (Integer P : T) Decades.push_back(PixelToValue(P));
    if (!Decades.empty()) {
      const auto MM = std::minmax_element(Decades.begin(), Decades.end());
      const Double Lo = *MM.first, Hi = *MM.second;
      // One more decade below the lowest tick is added so that the stretch between the start of
      // the axis and that tick is divided too.
      Decades.push_back(Next(Lo, -1));
      Decades.push_back(Hi);
    }
    for (Double V : FExtraMinorValues) Decades.push_back(V);
    std::sort(Decades.begin(), Decades.end());
    Decades.erase(std::unique(Decades.begin(), Decades.end()), Decades.end());
    for (Double V : Decades) {
      // Each start value is divided up to the next single decade only, in equal steps of value, so
      // the marks crowd together in pixels: 10 to 100 with a count of 3 gives 32.5, 55 and 77.5. A
      // start of 0, or one whose next value overflows, does not give a larger finite value and is
      // skipped.
      const Double N = Next(V, 1);
      if (!std::isfinite(N) || N <= V) continue;
      for (Integer K = 1; K <= FMinorTickCount; ++K) {
        const Double M = V + K * (N - V) / (FMinorTickCount + 1);
        if (M >= FScaleMinimum && M <= FScaleMaximum) Positions.push_back(CalcPosValue(M));
      }
    }
  }
  TCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyPen(Pen);
  if (Grid) {
    for (Integer P : Positions)
      if (P > FScaleStart && P < FScaleEnd) DrawGridLine(P);
    return;
  }
  const Integer Wall = (FHorizontal && FOtherSide) ? 0 : FParentChart->WallSizeForAxis(this);
  const Integer Start = MovePosition(AxisPosition, Wall);
  const Integer End = MovePosition(Start, FMinorTickLength);
  for (Integer P : Positions) {
    if (!(P > FScaleStart && P < FScaleEnd)) continue;
    if (FHorizontal) C->VerticalLine3D(P, Start, End, ZPositionPixels);
    else C->HorizontalLine3D(Start, End, P, ZPositionPixels);
  }
}

void TChartAxis::DrawGrid() {
  OnBeforeGrid(this);
  if (!FGrid->Visible()) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  C->ApplyBackMode(TRANSPARENT);
  C->Brush()->SetStyle(bsClear);
  if (FGrid->Color() == clDefault) C->SelectChartPen(FGrid.get(), static_cast<TColor>(0x808080));
  else C->ApplyPen(FGrid.get());
  if (FGrid->Centered()) {
    // Centred lines lie halfway between neighbouring ticks, so n ticks give n - 1 lines. Sorting
    // makes neighbours in the list neighbours on the axis.
    std::vector<Integer> T = TickPositions;
    std::sort(T.begin(), T.end());
    for (size_t I = 0; I + 1 < T.size(); ++I) DrawGridLine((T[I] + T[I + 1]) / 2);
  } else {
    for (Integer P : TickPositions) DrawGridLine(P);
  }
}

// Draws with whatever pen is current, so DrawGrid and DrawMinor must apply theirs first. A flat
// chart gets one line, a 3-D chart whose axes are not behind gets one at depth 0, and otherwise
// the line is made of a back wall part and a side wall part.
void TChartAxis::DrawGridLine(Integer P) {
  if (P < FScaleStart - 2 || P > FScaleEnd + 2) return;
  TCanvas3D* C = FParentChart->Canvas3D();
  const TRect& R = FParentChart->PlotRect;
  const Integer Depth = FParentChart->DepthPixels;
  if (IsDepthAxis) {
    C->DepthLine3D(R.Left, R.Bottom, P, P);
    C->Line3D(R.Left, R.Top, R.Left, R.Bottom, P);
    C->Line3D(R.Left, R.Bottom, R.Right, R.Bottom, P);
    return;
  }
  if (!FParentChart->View3D()) {
    if (FHorizontal) C->VerticalLine(P, R.Top + 1, R.Bottom);
    else C->HorizontalLine(R.Left + 1, R.Right, P);
    return;
  }
  if (!FParentChart->AxisBehind()) {
    if (FHorizontal) C->VerticalLine3D(P, R.Top + 1, R.Bottom, 0);
    else C->HorizontalLine3D(R.Left + 1, R.Right, P, 0);
    return;
  }
  if (!GridSideOnly) {
    if (FHorizontal) C->VerticalLine3D(P, R.Top + 1, R.Bottom, Depth);
    else C->HorizontalLine3D(R.Left + 1, R.Right, P, Depth);
  }
  if (!GridBackOnly) {
    // The side wall part runs from the ZPosition percentage to the back: with a depth of 40 and 25
    // percent it goes from 10 to 40. At 100 percent it would have no length and is left out.
    const Integer Z0 = RoundIntClamped(Depth * FGrid->ZPosition() / 100);
    if (Z0 != Depth) {
      if (FHorizontal) C->DepthLine3D(P, AxisPosition, Z0, Depth);
      else C->DepthLine3D(AxisPosition, P, Z0, Depth);
    }
  }
}

// The two solid modes are filled shapes without an outline, coloured through the brush, so the
// brush has to be set back to clear at the end for the ticks and grids that follow. The pen is not
// restored, because each later step applies its own.
void TChartAxis::DrawAxisLine() {
  TCanvas3D* C = FParentChart->Canvas3D();
  const Integer Z = ZPositionPixels;
  const bool Solid = FAxisPen->LineMode() != lmLine;
  if (Solid) {
    C->Pen()->SetStyle(psClear);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FAxisPen->Color());
  } else {
    C->ApplyPen(FAxisPen.get());
  }
  // The whole pen width is used to each side of the centre line, so a solid axis of width 2 is 4
  // pixels thick.
  const Integer Half = FAxisPen->Width();
  auto Segment = [&](Integer X0, Integer Y0, Integer X1, Integer Y1) {
    if (!Solid) {
      C->Line3D(X0, Y0, X1, Y1, Z);
      return;
    }
    const TRect R = NormalizedRect({X0 - Half, Y0 - Half, X1 + Half, Y1 + Half});
    if (FAxisPen->LineMode() == lmCylinder)
      C->CylinderShape(X0 == X1, R.Left, R.Top, R.Right, R.Bottom, Z - Half, Z + Half, true);
    else
      C->BoxShape(R.Left, R.Right, R.Top, R.Bottom, Z - Half, Z + Half, true);
  };
  if (IsDepthAxis) {
    const Integer Y = DepthLabelsPosition();
    if (Solid) {
      // A depth axis runs along Z, so its scale pixels are used as depths, and it stands at
      // LabelsPosition, not at AxisPosition.
      C->BoxShape(LabelsPosition - Half, LabelsPosition + Half, Y - Half, Y + Half, FScaleStart, FScaleEnd, true);
    } else {
      C->MoveTo3D(LabelsPosition, Y, FScaleStart);
      C->LineTo3D(LabelsPosition, Y, FScaleEnd);
    }
    C->Brush()->SetStyle(bsClear);
    return;
  }
  if (FHorizontal) {
    if (!FOtherSide) {
      TChartAxis* L = FParentChart->LeftAxis();
      TChartAxis* Rt = FParentChart->RightAxis();
      const Integer Y = AxisPosition + FParentChart->WallSizeForAxis(this);
      // The bottom line is lengthened by the wall sizes of the left and right axes, and vertical
      // axes by that of the bottom axis, so that the lines still meet at the corners outside the
      // walls.
      Segment(FScaleStart - FParentChart->WallSizeForAxis(L), Y, FScaleEnd + FParentChart->WallSizeForAxis(Rt), Y);
    } else {
      Segment(FScaleStart, AxisPosition, FScaleEnd, AxisPosition);
    }
  } else {
    const Integer W = FParentChart->WallSizeForAxis(this);
    const Integer X = FOtherSide ? AxisPosition + W : AxisPosition - W;
    Segment(X, FScaleStart, X, FScaleEnd + FParentChart->WallSizeForAxis(FParentChart->BottomAxis()));
  }
  C->Brush()->SetStyle(bsClear);
}

TRect TChartAxis::AxisRect() const {
  Integer A0, A1;
  // Labels lie before the axis line for left and top axes.
  if (LabelsPosition < AxisPosition) {
    A0 = LabelsPosition;
    A1 = AxisPosition + 3;
  } else {
    // The strip reaches from 3 pixels inside the axis line to where the labels begin, so the label
    // text itself lies outside it. A bottom axis at 300 with labels at 307 gives 297 to 307.
    A0 = AxisPosition - 3;
    A1 = LabelsPosition;
  }
  if (FHorizontal) return {FScaleStart, A0, FScaleEnd, A1};
  return {A0, FScaleStart, A1, FScaleEnd};
}

bool TChartAxis::IsPointOnAxis(Integer X, Integer Y) {
  if (!FParentChart || !FParentChart->IsAxisShown(this)) return false;
  TRect R = AxisRect();
  // The rectangle is projected at the depth where the axis is taken to stand, the back for the
  // other side and the front otherwise, so the point can be compared in screen pixels. Projection
  // may swap edges, hence the normalizing before the outer edge is widened by one pixel.
  const Integer Z = FOtherSide ? FParentChart->DepthPixels : 0;
  R = FParentChart->Canvas3D()->ProjectRect(R, Z);
  R = NormalizedRect(R);
  if (FHorizontal) {
    if (FOtherSide) --R.Top;
    else ++R.Bottom;
  } else {
    if (FOtherSide) ++R.Right;
    else --R.Left;
  }
  return X >= R.Left && X <= R.Right && Y >= R.Top && Y <= R.Bottom;
}
