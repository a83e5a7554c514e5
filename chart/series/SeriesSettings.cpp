// The series settings string and the registration of the standard series.
// The nested pens, brushes, gradients, fonts and shadows use the chart's
// shared settings codec, so every view reads one encoding.
#include "chart/series/Series.h"

#include "chart/series/ErrorBar.h"

#include "chart/engine/texts/PlotConst.h"
#include "chart/engine/io/PlotSettings.h"
#include "chart/series/PlotDragPoint.h"
#include "chart/series/PlotLegendScrollBar.h"
#include "chart/series/PlotTools.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <functional>
#include <limits>

namespace {

using TTokens = PLOTarofstr;

// The overload is picked by the argument's static type: a flag is written as "1" or "0", the form
// TTokenReader::Bool reads back, and a number as decimal text. Enums, colours and cursors are cast
// to Integer at the call so that they take this overload.
std::string S(Integer V) { return IntToStr(V); }
std::string S(bool V) { return V ? "1" : "0"; }

// --- the series string ---------------------------------------------------------------------

std::string LowerCaseOf(std::string Text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a signed char above 127 would give.
  for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

// Series derived from either class count too. The writer and the reader both use this test to
// choose the pen-and-pointer tail, so a change here changes the layout on both sides at once.
bool IsLineOrPoint(TChartSeries* Series) {
  return Series->InheritsFrom(TLineSeries::StaticClass()) || Series->InheritsFrom(TPointSeries::StaticClass());
}

// Turns a stored ordinal into an enum value, refusing one outside the type's declared range. The
// null pointer only carries the type E to EnumTypeInfo. The EConvertError thrown here makes
// SeriesFromSettingsString return false.
template <class E>
E EnumOf(Integer Value) {
  const TTypeInfo* Info = EnumTypeInfo(static_cast<E*>(nullptr));
  if (Value < Info->MinValue || Value > Info->MaxValue)
    throw EConvertError("series settings string: " + IntToStr(Value) + " is not a value of " + Info->Name);
  return static_cast<E>(Value);
}

// Reads tokens by index; a missing or non-numeric token is a conversion error.
struct TTokenReader {
  // Held by reference, so the token list must outlive the reader. The queued steps keep the
  // converted values and never the reader itself.
  const TTokens& T;
  const std::string& At(size_t I) const {
    // Checked before the access, so a string that ends too early becomes a conversion error
    // instead of a read past the end of the list.
    if (I >= T.size())
      throw EConvertError("series settings string: field " + IntToStr(static_cast<Integer>(I)) + " missing (" +
                          IntToStr(static_cast<Integer>(T.size())) + " fields)");
    return T[I];
  }
  Integer Int(size_t I) const {
    Integer V = 0;
    if (!TryStrToInt(At(I), V))
      throw EConvertError("series settings string: field " + IntToStr(static_cast<Integer>(I)) + " '" + At(I) +
                          "' is not an integer");
    return V;
  }
  // The ranges the setters insist on, checked before anything is applied.
  Integer Int(size_t I, Integer Low, Integer High) const {
    const Integer V = Int(I);
    if (V < Low || V > High)
      throw EConvertError("series settings string: field " + IntToStr(static_cast<Integer>(I)) + " value " +
                          IntToStr(V) + " outside " + IntToStr(Low) + ".." + IntToStr(High));
    return V;
  }
  // For sizes and intervals that must be at least 1: zero and negative numbers are conversion
  // errors.
  Integer Size(size_t I) const { return Int(I, 1, std::numeric_limits<Integer>::max()); }
  // Any non-zero integer counts as true, though the writer only produces 0 and 1. Text that is not
  // a number is still an error.
  bool Bool(size_t I) const { return Int(I) != 0; }
  TColor Color(size_t I) const { return static_cast<TColor>(Int(I)); }
  // Shared rather than unique ownership, here and in the readers below: the result is captured by
  // a lambda stored in a std::function, which accepts only copyable callables.
  std::shared_ptr<TChartPen> Pen(size_t I) const { return PenFromSettingsString(At(I)); }
  std::shared_ptr<TChartBrush> Brush(size_t I) const { return BrushFromSettingsString(At(I)); }
  std::shared_ptr<TPlotGradient> Gradient(size_t I) const { return GradientFromSettingsString(At(I)); }
  std::shared_ptr<TPlotFont> Font(size_t I) const { return FontFromSettingsString(At(I)); }
  std::shared_ptr<TPlotShadow> Shadow(size_t I) const { return ShadowFromSettingsString(At(I)); }
};

}  // namespace

// Writes the settings as one flat list in which a field is known only by its position: 0 to 41 are
// common to every series, then comes a tail that depends on the class, then the marks' DrawEvery.
// SeriesFromSettingsString reads by the same indexes, so a field added, dropped or moved here must
// be matched there. A null series gives an empty string, which the reader refuses.
std::string SeriesToSettingsString(TChartSeries* Series) {
  if (!Series) return std::string();
  TSeriesMarks* M = Series->Marks();
  TMarksCallout* C = M->Callout();
  std::vector<std::string> F;
  F.reserve(56);
  F.push_back(S(static_cast<Integer>(Series->SeriesColor())));
  // Fields 0 and 1 both hold the series colour. Repeats such as this, the callout pen at 19 and 21
  // and the marks' frame at 30 and 36 must stay, since removing one would shift the index of every
  // field after it.
  F.push_back(S(static_cast<Integer>(Series->SeriesColor())));
  F.push_back(S(Series->ColorEachPoint()));
  F.push_back(BrushToSettingsString(Series->Brush()));
  F.push_back(PenToSettingsString(Series->Pen()));
  F.push_back(S(static_cast<Integer>(Series->Cursor())));
  F.push_back(S(M->Angle()));
  F.push_back(PenToSettingsString(M->Arrow()));
  F.push_back(S(M->ArrowLength()));
  F.push_back(S(C->Length()));
  F.push_back(S(C->Visible()));
  F.push_back(PenToSettingsString(C->Arrow()));
  F.push_back(S(static_cast<Integer>(C->ArrowHead())));
  F.push_back(S(C->ArrowHeadSize()));
  F.push_back(S(C->Distance()));
  F.push_back(S(static_cast<Integer>(C->Style())));
  F.push_back(S(static_cast<Integer>(C->Brush()->Color())));
  F.push_back(BrushToSettingsString(C->Brush()));
  F.push_back(S(C->HorizSize()));
  F.push_back(PenToSettingsString(C->Pen()));
  F.push_back(S(C->VertSize()));
  F.push_back(PenToSettingsString(C->Pen()));
  F.push_back(GradientToSettingsString(C->Gradient()));
  F.push_back(S(static_cast<Integer>(M->BackColor())));
  F.push_back(S(static_cast<Integer>(M->Bevel())));
  F.push_back(S(M->BevelWidth()));
  F.push_back(BrushToSettingsString(M->Brush()));
  F.push_back(S(M->Clip()));
  F.push_back(S(static_cast<Integer>(M->Color())));
  F.push_back(FontToSettingsString(M->Font()));
  F.push_back(PenToSettingsString(M->Frame()));
  F.push_back(GradientToSettingsString(M->Gradient()));
  F.push_back(S(M->MultiLine()));
  F.push_back(S(static_cast<Integer>(M->ShapeStyle())));
  F.push_back(S(static_cast<Integer>(M->Style())));
  F.push_back(S(M->Visible()));
  F.push_back(PenToSettingsString(M->Frame()));
  F.push_back(S(M->Transparency()));
  // Marks without a shadow write a default one, so field 38 is always filled. The temporary lives
  // until the end of the full expression, long enough for the codec to read it.
  F.push_back(M->Shadow() ? ShadowToSettingsString(M->Shadow()) : ShadowToSettingsString(std::make_unique<TPlotShadow>().get()));
  F.push_back(S(Series->SinglePointResult));
  F.push_back(S(M->Transparent()));
  // Field 41, the last common one. The reader uses it to decide whether the string suits the
  // target series.
  F.push_back(GetSeriesTypeName(Series));
  // The class tail: line and point series write their pen and pointer,
  // error-bar and high-low series their own pens and settings.
  if (auto* EB = dynamic_cast<TErrorBarSeries*>(Series); EB && !IsLineOrPoint(Series)) {
    F.push_back(PenToSettingsString(EB->ErrorPen()));
    F.push_back(S(static_cast<Integer>(EB->ErrorStyle())));
    F.push_back(S(EB->ErrorWidth()));
    F.push_back(S(static_cast<Integer>(EB->ErrorWidthUnits())));
    // A literal "0" closes this tail, as it does the high-low one, and still takes up an index:
    // here DrawEvery lands at 47, and after a high-low tail at 48.
    F.push_back("0");
  } else if (auto* HL = dynamic_cast<THighLowSeries*>(Series)) {
    F.push_back(BrushToSettingsString(HL->HighBrush()));
    F.push_back(PenToSettingsString(HL->HighPen()));
    F.push_back(BrushToSettingsString(HL->LowBrush()));
    F.push_back(PenToSettingsString(HL->LowPen()));
    F.push_back(S(HL->Transparency()));
    F.push_back("0");
  } else if (IsLineOrPoint(Series)) {
    auto* CS = static_cast<TCustomSeries*>(Series);
    TSeriesPointer* P = CS->Pointer();
    F.push_back(PenToSettingsString(CS->LinePen()));
    // Field 43 announces the pointer block: "1" means that the ten fields 44 to 53 follow.
    F.push_back("1");
    F.push_back(S(static_cast<Integer>(P->Brush()->Color())));
    F.push_back(BrushToSettingsString(P->Brush()));
    F.push_back(S(P->Dark3D()));
    F.push_back(GradientToSettingsString(P->Gradient()));
    F.push_back(S(P->HorizSize()));
    F.push_back(PenToSettingsString(P->Pen()));
    F.push_back(S(static_cast<Integer>(P->Style())));
    F.push_back(S(P->VertSize()));
    F.push_back(S(P->Visible()));
    F.push_back(PenToSettingsString(P->Pen()));
  } else {
    F.push_back("0");
  }
  // Always last, so its index depends on the tail: after the line and point tail it is field 54,
  // making 55 fields in all.
  F.push_back(S(M->DrawEvery()));
  return JoinSettingsFields(F, AxisSettingsSeparator);
}

// Works in two phases: first each field is converted and queued as a step, then the steps run.
// False means that the series was left untouched, whether for a null series, empty text, too few
// fields, another type or a bad value.
bool SeriesFromSettingsString(TChartSeries* Series, const std::string& Text) {
  if (!Series || Text.empty()) return false;
  // The separator has to be the one the writer joins with, otherwise the field indexes no longer
  // line up.
  const TTokens T = SplitSettingsString(BlankOutSeparator(Text, AxisSettingsSeparator), 0);
  // The common part fills indexes 0 to 41, so 42 tokens are the least that make T[41] below a
  // valid access.
  if (T.size() < 42) return false;
  const std::string TypeName = T[41];
  // Accepts the exact type name, or one contained in the class name whatever its case: "Bar" is
  // found in "tbarseries". Only when both tests fail is the string taken to belong to another kind
  // of series.
  if (TypeName != GetSeriesTypeName(Series) &&
      LowerCaseOf(Series->ClassName()).find(LowerCaseOf(TypeName)) == std::string::npos)
    return false;
  // Keeps error-bar tails away from the parsing below, which has no branch for their layout.
  if (LowerCaseOf(TypeName).find("error") != std::string::npos) return false;

  // Every field is read into a step before any is applied: a string with a
  // bad field is refused whole, never applied up to the fault.
  std::vector<std::function<void()>> Steps;
  // Each V in the captures below is computed when Later is called, inside the try, while the body
  // runs only after all fields have been converted. A conversion placed in a body would fail too
  // late to refuse the string whole.
  auto Later = [&](std::function<void()> Step) { Steps.push_back(std::move(Step)); };
  TSeriesMarks* M = Series->Marks();
  TMarksCallout* C = M->Callout();
  try {
    const TTokenReader R{T};
    Later([=, V = R.Color(0)] { Series->SetSeriesColor(V); });
    Later([=, V = R.Color(1)] { Series->SetSeriesColor(V); });
    Later([=, V = R.Bool(2)] { Series->SetColorEachPoint(V); });
    // The captured shared pointer owns the decoded brush, which lives until Steps is destroyed on
    // return. The same holds for the pens, gradients, font and shadow below.
    Later([=, V = R.Brush(3)] { Series->SetBrush(V.get()); });
    Later([=, V = R.Pen(4)] { Series->SetPen(V.get()); });
    Later([=, V = R.Int(5)] { Series->SetCursor(static_cast<TCursor>(V)); });
    Later([=, V = R.Int(6)] { M->SetAngle(V); });
    Later([=, V = R.Pen(7)] { M->SetArrow(V.get()); });
    Later([=, V = R.Int(8)] { M->SetArrowLength(V); });
    Later([=, V = R.Int(9)] { C->SetLength(V); });
    Later([=, V = R.Bool(10)] { C->SetVisible(V); });
    Later([=, V = R.Pen(11)] { C->SetArrow(V.get()); });
    Later([=, V = EnumOf<TArrowHeadStyle>(R.Int(12))] { C->SetArrowHead(V); });
    Later([=, V = R.Int(13)] { C->SetArrowHeadSize(V); });
    Later([=, V = R.Int(14)] { C->SetDistance(V); });
    Later([=, V = EnumOf<TSeriesPointerStyle>(R.Int(15))] { C->SetStyle(V); });
    Later([=, V = R.Color(16)] { C->Brush()->SetColor(V); });
    Later([=, V = R.Brush(17)] { C->SetBrush(V.get()); });
    Later([=, V = R.Size(18)] { C->SetHorizSize(V); });
    Later([=, V = R.Pen(19)] { C->SetPen(V.get()); });
    Later([=, V = R.Size(20)] { C->SetVertSize(V); });
    // Steps run in field order, so for a setting stored twice the later field has the last word:
    // 21 over 19 for this pen, 36 over 30 for the marks' frame.
    Later([=, V = R.Pen(21)] { C->SetPen(V.get()); });
    Later([=, V = R.Gradient(22)] { C->SetGradient(V.get()); });
    Later([=, V = R.Color(23)] { M->SetBackColor(V); });
    Later([=, V = EnumOf<TBevelCut>(R.Int(24))] { M->SetBevel(V); });
    Later([=, V = R.Int(25)] { M->SetBevelWidth(V); });
    Later([=, V = R.Brush(26)] { M->SetBrush(V.get()); });
    Later([=, V = R.Bool(27)] { M->SetClip(V); });
    Later([=, V = R.Color(28)] { M->SetColor(V); });
    Later([=, V = R.Font(29)] { M->SetFont(V.get()); });
    Later([=, V = R.Pen(30)] { M->SetFrame(V.get()); });
    Later([=, V = R.Gradient(31)] { M->SetGradient(V.get()); });
    Later([=, V = R.Bool(32)] { M->SetMultiLine(V); });
    Later([=, V = EnumOf<TChartObjectShapeStyle>(R.Int(33))] { M->SetShapeStyle(V); });
    Later([=, V = EnumOf<TSeriesMarksStyle>(R.Int(34))] { M->SetStyle(V); });
    Later([=, V = R.Bool(35)] { M->SetVisible(V); });
    Later([=, V = R.Pen(36)] { M->SetFrame(V.get()); });
    // A value of 101, for example, throws here and the whole string is refused, including the
    // fields already queued.
    Later([=, V = R.Int(37, 0, 100)] { M->SetTransparency(V); });
    Later([=, V = R.Shadow(38)] { M->SetShadow(V.get()); });
    Later([=, V = R.Bool(39)] { Series->SinglePointResult = V; });
    Later([=, V = R.Bool(40)] { M->SetTransparent(V); });

    // Error-bar strings never get here (refused by their type name above);
    // a high-low tail is read whole before anything is applied.
    if (auto* HL = dynamic_cast<THighLowSeries*>(Series)) {
      Later([=, V = R.Brush(42)] { HL->SetHighBrush(V.get()); });
      Later([=, V = R.Pen(43)] { HL->SetHighPen(V.get()); });
      Later([=, V = R.Brush(44)] { HL->SetLowBrush(V.get()); });
      Later([=, V = R.Pen(45)] { HL->SetLowPen(V.get()); });
      Later([=, V = R.Int(46, 0, 100)] { HL->SetTransparency(V); });
      // DrawEvery may be absent, and the current setting is then kept. Field 47, the writer's
      // closing "0", is skipped.
      if (48 < T.size()) Later([=, V = R.Size(48)] { M->SetDrawEvery(V); });
    } else if (IsLineOrPoint(Series)) {
      // The cast relies on IsLineOrPoint: both line and point series derive from TCustomSeries,
      // which owns the line pen and the pointer.
      auto* CS = static_cast<TCustomSeries*>(Series);
      Later([=, V = R.Pen(42)] { CS->SetLinePen(V.get()); });
      size_t Pos = 43;
      // Field 43 must be present, or At throws and the string is refused. Any value but "1" means
      // no pointer block, and the pointer keeps its settings.
      if (R.At(Pos) == "1") {
        TSeriesPointer* P = CS->Pointer();
        Later([=, V = R.Color(Pos + 1)] { P->Brush()->SetColor(V); });
        Later([=, V = R.Brush(Pos + 2)] { P->SetBrush(V.get()); });
        Later([=, V = R.Bool(Pos + 3)] { P->SetDark3D(V); });
        Later([=, V = R.Gradient(Pos + 4)] { P->SetGradient(V.get()); });
        Later([=, V = R.Size(Pos + 5)] { P->SetHorizSize(V); });
        Later([=, V = R.Pen(Pos + 6)] { P->SetPen(V.get()); });
        Later([=, V = EnumOf<TSeriesPointerStyle>(R.Int(Pos + 7))] { P->SetStyle(V); });
        Later([=, V = R.Size(Pos + 8)] { P->SetVertSize(V); });
        Later([=, V = R.Bool(Pos + 9)] { P->SetVisible(V); });
        Later([=, V = R.Pen(Pos + 10)] { P->SetPen(V.get()); });
        // Pos now stands on the last pointer field, 43 + 10 = 53, so that Pos + 1 is the field
        // after the block.
        Pos += 10;
      }
      // DrawEvery is field 54 after a pointer block and field 44 without one. If the string ends
      // before it, the current value stays.
      if (Pos + 1 < T.size()) Later([=, V = R.Size(Pos + 1)] { M->SetDrawEvery(V); });
    }
  } catch (const EConvertError&) {
    return false;
  }
  // Runs outside the try: an exception raised by a setter goes on to the caller instead of turning
  // into false, and the steps before it stay applied.
  for (auto& Step : Steps) Step();
  return true;
}

// --- registration ------------------------------------------------------------------------

void RegisterSeriesClasses() {
  // One list in the gallery's order.
  RegisterStandardSeriesClass(TLineSeries::StaticClass(), &MsgLine);
  RegisterStandardSeriesClass(TBarSeries::StaticClass(), &MsgBar);
  RegisterStandardSeriesClass(THorizBarSeries::StaticClass(), &MsgHorizontalBar);
  RegisterStandardSeriesClass(TAreaSeries::StaticClass(), &MsgArea);
  RegisterStandardSeriesClass(TPointSeries::StaticClass(), &MsgPoint);
  // The pie and the two horizontal series below pass their gallery page and number explicitly
  // instead of going through RegisterStandardSeriesClass.
  RegisterSeriesClass(TPieSeries::StaticClass(), &MsgPie, &MsgStandard, 1);
  RegisterStandardSeriesClass(TFastLineSeries::StaticClass(), &MsgFastLine);
  RegisterSeriesClass(THorizLineSeries::StaticClass(), &MsgHorizontalLine, &MsgStandard, 1);
  RegisterSeriesClass(THorizAreaSeries::StaticClass(), &MsgHorizontalArea, &MsgStandard, 1);
}

// Start-up entry for the series unit: it registers the classes, fills the gallery, starts the
// dependent units and finally installs the settings hooks.
void RegisterChartSeriesClasses() {
  RegisterClasses({TLineSeries::StaticClass(), THorizLineSeries::StaticClass(), TPointSeries::StaticClass(),
                   TBarSeries::StaticClass(), THorizBarSeries::StaticClass(), TAreaSeries::StaticClass(),
                   THorizAreaSeries::StaticClass(), TFastLineSeries::StaticClass(), TPieSeries::StaticClass(),
                   TChartImageTool::StaticClass()});
  RegisterSeriesClasses();
  ErrorBarStartup();
  // The units start in this order: the tools, the legend scroll bar, the drag point.
  RegisterPlotToolsClasses();
  RegisterLegendScrollBarClasses();
  RegisterDragPointClasses();
  // Code that goes through these two hooks reaches the string functions above without naming them.
  // They belong together, since the reader understands only the field order of this writer.
  SeriesSettingsStringHook = &SeriesToSettingsString;
  SeriesFromSettingsStringHook = &SeriesFromSettingsString;
}
