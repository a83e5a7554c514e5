/*
 * Turns brushes, gradients, pens, shadows, fonts and whole axes into strings of fields and back. A
 * writer joins the fields with the separator of its kind; the reader blanks that separator out and
 * splits on blanks, so the writer's order and the reader's indexes form one contract and must
 * change together. Fonts carry a gradient string as one field and axes carry pen and font strings,
 * so an inner separator must differ from the outer ones. Malformed input raises an exception
 * before a target is touched, and AxisFromSettingsString also undoes a failure met while applying.
 */
#include "chart/engine/io/PlotSettings.h"

#include "chart/engine/texts/PlotConst.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// Settings strings travel between sessions and machines: numbers always use
// ".", never the process-wide settings a user or a view may have changed.
const TFormatSettings& PointSettings() {
  static const TFormatSettings Settings = [] {
    TFormatSettings S;
    S.DecimalSeparator = '.';
    S.ThousandSeparator = ',';
    return S;
  }();
  return Settings;
}

// The token readers and the check in SettingsFloatText share this one, so a number is tested on
// writing by the rules used on reading.
bool TryReadNumber(const std::string& Text, Double& Value) {
  return TryTextToFloat(Text, Value, ntoPlus | ntoComma | ntoBlanks);
}

// A Double matches neither overload better and does not compile, so callers must choose between
// RoundedField and SettingsFloatText.
std::string S(Integer V) { return IntToStr(V); }
std::string S(bool V) { return V ? "1" : "0"; }

[[noreturn]] void Fail(const std::string& What, const std::string& Detail) {
  throw EConvertError(What + " settings string: " + Detail);
}

// Checks the number against the bounds of the enumeration before the cast. The null pointer only
// selects the type information by its type and is not dereferenced.
template <class E>
E EnumOf(const char* What, Integer Value) {
  const TTypeInfo* Info = EnumTypeInfo(static_cast<E*>(nullptr));
  if (Value < Info->MinValue || Value > Info->MaxValue)
    Fail(What, IntToStr(Value) + " is not a value of " + Info->Name);
  return static_cast<E>(Value);
}

// The integer fields of a simple object. Strings made by the writers hold
// numbers only; a token that is not one would shift every later field, so
// such a string is refused rather than read askew.
PLOTarofint StrictIntegers(const char* What, const std::string& Text, char Separator, size_t Count) {
  // SplitSettingsIntegers silently drops what it cannot read, so comparing its count with the
  // number of tokens reveals a bad field. For "10 x 3" there are three tokens but two integers,
  // and without the check the 3 would be taken as field 1. More fields than Count are accepted.
  const std::string Blanked = BlankOutSeparator(Text, Separator);
  const PLOTarofstr Tokens = SplitSettingsString(Blanked, 0);
  const PLOTarofint Values = SplitSettingsIntegers(Blanked, 0);
  if (Values.size() != Tokens.size())
    Fail(What, "a field is not a number in \"" + Text + "\"");
  if (Values.size() < Count)
    Fail(What, IntToStr(static_cast<Integer>(Count)) + " fields expected, found " +
                   IntToStr(static_cast<Integer>(Values.size())));
  return Values;
}

Integer IntField(const char* What, const PLOTarofstr& T, size_t I) {
  Integer V = 0;
  if (!TryStrToInt(T[I], V)) Fail(What, "field " + IntToStr(static_cast<Integer>(I)) + " '" + T[I] + "' is not an integer");
  return V;
}

Double FloatField(const char* What, const PLOTarofstr& T, size_t I) {
  Double V = 0;
  if (!TryReadNumber(T[I], V)) Fail(What, "field " + IntToStr(static_cast<Integer>(I)) + " '" + T[I] + "' is not a number");
  return V;
}

// Values of magnitude 2147483647 or more give 0, and so does NaN, because its comparison is false.
Integer RoundedField(Double Value) { return std::fabs(Value) < 2147483647.0 ? RoundInt(Value) : 0; }

}  // namespace

// --- tokens ---------------------------------------------------------------------------------------

std::string BlankOutSeparator(const std::string& Text, char Separator) {
  // The splitter knows only blanks and tabs, so each reader first turns its own separator into a
  // blank. Separators of nested strings stay and keep such a string together as one token.
  std::string Out = Text;
  for (char& C : Out)
    if (C == Separator) C = ' ';
  return Out;
}

// Splits at blanks and tabs and drops the first Skip tokens. A run of blanks makes no empty token,
// so an empty field disappears and the later ones move down: "7  8 9" with Skip 1 gives "8" and
// "9".
PLOTarofstr SplitSettingsString(const std::string& Text, Integer Skip) {
  PLOTarofstr Out;
  std::string Cur;
  Integer Seen = 0;
  auto Flush = [&] {
    if (Cur.empty()) return;
    // Seen also counts the skipped tokens. Cur is cleared in both cases, since a skipped token was
    // not moved and a moved string has no guaranteed content.
    if (Seen++ >= Skip) Out.push_back(std::move(Cur));
    Cur.clear();
  };
  for (char C : Text) {
    if (C == ' ' || C == '\t') Flush();
    else Cur += C;
  }
  Flush();
  return Out;
}

// Skip counts tokens, not numbers: "a 5 x 6" with Skip 1 gives 5 and 6. Unreadable tokens and
// those outside the Integer range are left out, so the result can be shorter than the token list.
PLOTarofint SplitSettingsIntegers(const std::string& Text, Integer Skip) {
  PLOTarofint Out;
  const PLOTarofstr Tokens = SplitSettingsString(Text, 0);
  for (size_t I = 0; I < Tokens.size(); ++I) {
    if (static_cast<Integer>(I) < Skip) continue;
    Double V = 0;
    if (!TryReadNumber(Tokens[I], V)) continue;
    // nearbyint rounds halves to even in the default rounding mode.
    const Double R = std::nearbyint(V);
    // Compared as Double before the cast, because converting a value outside the Integer range is
    // undefined.
    if (R < std::numeric_limits<Integer>::min() || R > std::numeric_limits<Integer>::max()) continue;
    Out.push_back(static_cast<Integer>(R));
  }
  return Out;
}

// Answers SettingsNoNumber for text that is no number or lies out of bounds. Equal bounds switch
// the check off, and a bound of 0 counts as absent: with Low 0 and High 100, 101 is refused but -5
// passes. Inclusive decides whether 100 itself is accepted.
Double ParseSettingsDouble(const std::string& Text, bool Inclusive, Double Low, Double High) {
  Double V = 0;
  if (!TryReadNumber(Text, V)) return SettingsNoNumber;
  if (Low != High) {
    if (Low != 0 && (Inclusive ? V < Low : V <= Low)) return SettingsNoNumber;
    if (High != 0 && (Inclusive ? V > High : V >= High)) return SettingsNoNumber;
  }
  return V;
}

// Infinities and NaN are written as SettingsNoNumber. The short text is kept when it reads back as
// the same value: 0.1 stays "0.1", while the sum of 0.1 and 0.2 would read back as 0.3 and takes
// the longer form.
std::string SettingsFloatText(Double Value) {
  if (!std::isfinite(Value)) Value = SettingsNoNumber;
  // The general form reads best; where 15 digits lose the value, 17 keep it.
  std::string Text = FloatToStr(Value, PointSettings());
  Double Back = 0;
  if (TryReadNumber(Text, Back) && Back == Value) return Text;
  return FloatToRoundTripText(Value);
}

// An empty field leaves two separators side by side, which the splitter reads as one gap. Only a
// last field may therefore be empty.
std::string JoinSettingsFields(const std::vector<std::string>& Fields, char Separator) {
  std::string Out;
  for (size_t I = 0; I < Fields.size(); ++I) {
    if (I) Out += Separator;
    Out += Fields[I];
  }
  return Out;
}

// Names and captions pass through here because a blank inside them would split the field on
// reading.
std::string StarsForBlanks(std::string Text) {
  for (char& C : Text)
    if (C == ' ') C = '*';
  return Text;
}

// Turns every star into a blank, including one that stood in the original text.
std::string BlanksForStars(std::string Text) {
  for (char& C : Text)
    if (C == '*') C = ' ';
  return Text;
}

// --- simple objects -------------------------------------------------------------------------------

std::string BrushToSettingsString(TChartBrush* Brush) {
  return JoinSettingsFields({S(Brush->Color()), S(static_cast<Integer>(Brush->Style()) & 0x7F)},
                            BrushSettingsSeparator);
}

// The style is checked before the cast, and the brush is created only after all checks have
// passed.
std::unique_ptr<TChartBrush> BrushFromSettingsString(const std::string& Text) {
  const PLOTarofint V = StrictIntegers("brush", Text, BrushSettingsSeparator, 2);
  if (V[1] < 0 || V[1] > 56) Fail("brush", "style " + IntToStr(V[1]) + " outside 0..56");
  auto B = std::make_unique<TChartBrush>();
  B->SetColor(static_cast<TColor>(V[0]));
  B->SetStyle(static_cast<TChartBrushStyle>(V[1]));
  return B;
}

std::string GradientToSettingsString(TCustomPlotGradient* G) {
  return JoinSettingsFields({S(G->Balance()), S(static_cast<Integer>(G->Direction())), S(G->RadialX()),
                             S(G->MidColor()), S(G->EndColor()), S(G->RadialY()), S(G->StartColor()),
                             S(G->Visible())},
                            GradientSettingsSeparator);
}

// The indexes follow the order in GradientToSettingsString: balance, direction, horizontal radial
// offset, middle and end colour, vertical radial offset, start colour, visibility.
std::unique_ptr<TPlotGradient> GradientFromSettingsString(const std::string& Text) {
  const PLOTarofint V = StrictIntegers("gradient", Text, GradientSettingsSeparator, 8);
  const auto Direction = EnumOf<TGradientDirection>("gradient", V[1]);
  auto G = std::make_unique<TPlotGradient>();
  G->SetBalance(V[0]);
  G->SetDirection(Direction);
  G->SetRadialX(V[2]);
  G->SetMidColor(static_cast<TColor>(V[3]));
  G->SetEndColor(static_cast<TColor>(V[4]));
  G->SetRadialY(V[5]);
  G->SetStartColor(static_cast<TColor>(V[6]));
  G->SetVisible(V[7] != 0);
  return G;
}

std::string PenToSettingsString(TChartPen* P) {
  return JoinSettingsFields({S(P->Color()), S(P->SmallDots()), S(static_cast<Integer>(P->EndStyle())),
                             S(P->Visible()), S(static_cast<Integer>(P->Style()) & 0x7F),
                             S(static_cast<Integer>(P->Mode())), S(P->Width())},
                            PenSettingsSeparator);
}

// Both styles and the mode are checked before the pen exists. For the two flags any number other
// than 0 means true.
std::unique_ptr<TChartPen> PenFromSettingsString(const std::string& Text) {
  const PLOTarofint V = StrictIntegers("pen", Text, PenSettingsSeparator, 7);
  const auto EndStyle = EnumOf<TPenEndStyle>("pen", V[2]);
  const auto Style = EnumOf<TPenStyle>("pen", V[4]);
  const auto Mode = EnumOf<TPenMode>("pen", V[5]);
  if (V[6] < 0) Fail("pen", "width " + IntToStr(V[6]) + " below 0");
  auto P = std::make_unique<TChartPen>();
  P->SetColor(static_cast<TColor>(V[0]));
  P->SetSmallDots(V[1] != 0);
  P->SetEndStyle(EndStyle);
  P->SetVisible(V[3] != 0);
  P->SetStyle(Style);
  P->SetMode(Mode);
  P->SetWidth(V[6]);
  return P;
}

std::string ShadowToSettingsString(TPlotShadow* Sh) {
  return JoinSettingsFields({S(Sh->LargerSize()), S(Sh->Color()), S(Sh->HorizSize()), S(Sh->Transparency()),
                             S(Sh->VertSize())},
                            ShadowSettingsSeparator);
}

std::unique_ptr<TPlotShadow> ShadowFromSettingsString(const std::string& Text) {
  const PLOTarofint V = StrictIntegers("shadow", Text, ShadowSettingsSeparator, 5);
  if (V[3] < 0 || V[3] > 100) Fail("shadow", "transparency " + IntToStr(V[3]) + " outside 0..100");
  auto Sh = std::make_unique<TPlotShadow>();
  // Sets both sizes at once, so it must come before the single sizes, which then override it:
  // fields 0, 2 and 4 holding 5, 3 and 4 end as 3 by 4.
  Sh->SetBothSizes(V[0]);
  Sh->SetColor(static_cast<TColor>(V[1]));
  Sh->SetHorizSize(V[2]);
  Sh->SetTransparency(V[3]);
  Sh->SetVertSize(V[4]);
  return Sh;
}

// Writes eleven fields. Field 6 is a constant "0" that holds its place, the gradient string is
// field 8, and the styles are four digits in the order bold, italic, underline, strikeout: bold
// italic is "1100".
std::string FontToSettingsString(TPlotFont* F) {
  const TFontStyles St = F->Style();
  std::string Flags;
  for (TFontStyle K : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) Flags += St.Contains(K) ? '1' : '0';
  return JoinSettingsFields({S(static_cast<Integer>(F->Charset())), S(F->Color()), S(F->Height()),
                             S(F->InterCharSize()), S(F->Size()), S(F->PixelsPerInch()), "0",
                             S(static_cast<Integer>(F->Pitch()) & 0x7F), GradientToSettingsString(F->Gradient()),
                             Flags, StarsForBlanks(F->Name())},
                            FontSettingsSeparator);
}

// Reads what FontToSettingsString writes. All fields are checked before the font is created.
std::unique_ptr<TPlotFont> FontFromSettingsString(const std::string& Text) {
  const PLOTarofstr T = SplitSettingsString(BlankOutSeparator(Text, FontSettingsSeparator), 0);
  // The name is the last field and may be empty; everything before it is needed.
  if (T.size() < 10 || T.size() > 11)
    Fail("font", "10 or 11 fields expected, found " + IntToStr(static_cast<Integer>(T.size())));
  // The first eight fields are numbers. Fractions are rounded, and a value too large for an
  // Integer becomes 0 and then meets the range checks below. Field 6 must be a number but is not
  // used further.
  Integer V[8];
  for (size_t I = 0; I < 8; ++I) {
    Double D = 0;
    if (!TryReadNumber(T[I], D)) Fail("font", "field " + IntToStr(static_cast<Integer>(I)) + " '" + T[I] + "' is not a number");
    V[I] = RoundedField(D);
  }
  if (V[0] < 0 || V[0] > 255) Fail("font", "charset " + IntToStr(V[0]) + " outside 0..255");
  const auto Pitch = EnumOf<TFontPitch>("font", V[7]);
  if (V[5] <= 0) Fail("font", "pixels per inch " + IntToStr(V[5]) + " not above 0");
  // The gradient is still one token here, since its own separator was not blanked out. Its reader
  // raises its own error for a bad one.
  const auto Gradient = GradientFromSettingsString(T[8]);
  if (T[9].size() != 4 || T[9].find_first_not_of("01") != std::string::npos)
    Fail("font", "style flags '" + T[9] + "' are not four of 0 and 1");

  auto F = std::make_unique<TPlotFont>();
  F->SetCharset(static_cast<TFontCharset>(V[0]));
  F->SetColor(static_cast<TColor>(V[1]));
  F->SetHeight(V[2]);
  F->SetInterCharSize(V[3]);
  F->SetSize(V[4]);  // the height follows from the size at the font's own resolution
  F->SetPixelsPerInch(V[5]);
  F->SetPitch(Pitch);
  F->Gradient()->Assign(Gradient.get());
  TFontStyles St;
  // Must keep the order of the list in FontToSettingsString: "0101" gives italic and strikeout.
  const TFontStyle Order[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  for (size_t K = 0; K < 4; ++K)
    if (T[9][K] == '1') St.Include(Order[K]);
  F->SetStyle(St);
  // Without an eleventh field the new font keeps the name it was created with.
  if (T.size() > 10) F->SetName(BlanksForStars(T[10]));
  return F;
}

// --- axis -----------------------------------------------------------------------------------------

std::string AxisToSettingsString(TChartAxis* A) {
  // Each push is one numbered field, 0 to 52, and AxisFromSettingsString addresses them by that
  // number. A field put in between would shift all those after it. The caption stays last because
  // it may be missing.
  std::vector<std::string> F;
  F.reserve(54);
  F.push_back(S(A->Automatic()));
  F.push_back(PenToSettingsString(A->Axis()));
  F.push_back(PenToSettingsString(A->Grid()));
  F.push_back(S(A->GridCentered()));
  F.push_back(S(A->Inverted()));
  F.push_back(S(A->Horizontal()));
  F.push_back(S(A->OtherSide()));
  F.push_back(S(A->Labels()));
  F.push_back(S(static_cast<Integer>(A->LabelsAlign())));
  F.push_back(S(A->LabelsAngle()));
  F.push_back(S(A->LabelsExponent()));
  F.push_back(FontToSettingsString(A->LabelsFont()));
  F.push_back(S(A->LabelsMultiLine()));
  F.push_back(S(A->LabelsOnAxis()));
  F.push_back(S(A->LabelsSeparation()));
  F.push_back(S(A->LabelsSize()));
  F.push_back(S(static_cast<Integer>(A->LabelStyle())));
  F.push_back(S(A->Logarithmic()));
  F.push_back(S(A->MaximumOffset()));
  F.push_back(S(A->MinimumOffset()));
  F.push_back(PenToSettingsString(A->MinorGrid()));
  F.push_back(S(A->MinorTickCount()));
  F.push_back(S(A->MinorTickLength()));
  F.push_back(PenToSettingsString(A->MinorTicks()));
  // The three positions are stored as whole numbers, so a fraction is lost. The reader takes them
  // with IntField, which would refuse one.
  F.push_back(S(RoundedField(A->StartPosition())));
  F.push_back(S(RoundedField(A->EndPosition())));
  F.push_back(S(RoundedField(A->PositionPercent())));
  F.push_back(S(static_cast<Integer>(A->PositionUnits())));
  F.push_back(S(A->RoundFirstLabel()));
  F.push_back(S(A->TickInnerLength()));
  F.push_back(S(A->TickLength()));
  F.push_back(PenToSettingsString(A->Ticks()));
  F.push_back(PenToSettingsString(A->TicksInner()));
  F.push_back(S(A->TickOnLabelsOnly()));
  F.push_back(S(A->Title()->Angle()));
  F.push_back(FontToSettingsString(A->Title()->Font()));
  F.push_back(S(A->Title()->Visible()));
  F.push_back(S(A->TitleSize()));
  F.push_back(S(A->Visible()));
  F.push_back(S(A->SignedLogDecades));
  F.push_back(S(A->RoundAutoRange));
  F.push_back(S(static_cast<Integer>(A->SignedLogMode)));
  F.push_back(SettingsFloatText(A->SignedLogThreshold));
  F.push_back(S(A->AutomaticMinimum()));
  F.push_back(S(A->AutomaticMaximum()));
  F.push_back(SettingsFloatText(A->LogarithmicBase()));
  F.push_back(SettingsFloatText(A->Increment()));
  F.push_back(SettingsFloatText(A->PresetMinimum));
  F.push_back(SettingsFloatText(A->PresetMaximum));
  F.push_back(SettingsFloatText(A->Minimum()));
  F.push_back(SettingsFloatText(A->Maximum()));
  F.push_back(S(A->LogLabelFormat));
  F.push_back(S(A->UsePresetLimits));
  // An empty caption leaves the field out: reading keeps the axis' caption.
  if (!A->Title()->Caption().empty()) F.push_back(StarsForBlanks(A->Title()->Caption()));
  return JoinSettingsFields(F, AxisSettingsSeparator);
}

// Applies an axis string to A. Empty text changes nothing. With ApplySide false the axis keeps its
// orientation and side, so settings can be carried over to an axis elsewhere on the chart.
void AxisFromSettingsString(TChartAxis* A, const std::string& Text, bool ApplySide) {
  const PLOTarofstr T = SplitSettingsString(BlankOutSeparator(Text, AxisSettingsSeparator), 0);
  if (T.empty()) return;
  const char* What = "axis";
  // After this check fields 0 to 52 can be indexed freely; the caption in field 53 is optional.
  if (T.size() < 53) Fail(What, "53 fields expected, found " + IntToStr(static_cast<Integer>(T.size())));

  // Every field is read and checked into a step first; only a string that
  // reads completely is applied, so a bad field never leaves half an axis.
  std::vector<std::function<void()>> Steps;
  // These helpers read and check at once and only queue the change. The steps capture by value
  // because they run after the helper's locals are gone.
  auto Int = [&](size_t I) { return IntField(What, T, I); };
  auto Bool = [&](size_t I) { return Int(I) != 0; };
  auto SetBool = [&](size_t I, void (TChartAxis::*Setter)(bool)) {
    const bool V = Bool(I);
    Steps.push_back([=] { (A->*Setter)(V); });
  };
  auto SetInt = [&](size_t I, void (TChartAxis::*Setter)(Integer)) {
    const Integer V = Int(I);
    Steps.push_back([=] { (A->*Setter)(V); });
  };
  auto CopyPen = [&](size_t I, TChartPen* Target) {
    // Shared because std::function needs a callable that can be copied, which a captured
    // unique_ptr would prevent. The step keeps the parsed pen alive until it runs.
    std::shared_ptr<TChartPen> P = PenFromSettingsString(T[I]);
    Steps.push_back([=] { Target->Assign(P.get()); });
  };
  auto CopyFont = [&](size_t I, TPlotFont* Target) {
    std::shared_ptr<TPlotFont> F = FontFromSettingsString(T[I]);
    Steps.push_back([=] { Target->Assign(F.get()); });
  };

  SetBool(0, &TChartAxis::SetAutomatic);
  CopyPen(1, A->Axis());
  CopyPen(2, A->Grid());
  SetBool(3, &TChartAxis::SetGridCentered);
  {
    const bool V = Bool(4);  // virtual: a depth axis also turns its twin
    Steps.push_back([=] { A->SetInverted(V); });
  }
  if (ApplySide) {
    SetBool(5, &TChartAxis::SetHorizontal);
    SetBool(6, &TChartAxis::SetOtherSide);
  }
  SetBool(7, &TChartAxis::SetLabels);
  {
    const auto V = EnumOf<TAxisLabelAlign>(What, Int(8));
    Steps.push_back([=] { A->SetLabelsAlign(V); });
  }
  SetInt(9, &TChartAxis::SetLabelsAngle);
  SetBool(10, &TChartAxis::SetLabelsExponent);
  CopyFont(11, A->LabelsFont());
  SetBool(12, &TChartAxis::SetLabelsMultiLine);
  SetBool(13, &TChartAxis::SetLabelsOnAxis);
  // Checked here and not left to the setter, so that a negative value is refused before any step
  // has run.
  if (Int(14) < 0) throw AxisException(MsgLabelsSeparationMustBeGreaterThan);
  SetInt(14, &TChartAxis::SetLabelsSeparation);
  SetInt(15, &TChartAxis::SetLabelsSize);
  {
    const auto V = EnumOf<TAxisLabelStyle>(What, Int(16));
    Steps.push_back([=] { A->SetLabelStyle(V); });
  }
  // Field 17, the logarithmic flag, is left out here and handled below together with the label
  // format.
  SetInt(18, &TChartAxis::SetMaximumOffset);
  SetInt(19, &TChartAxis::SetMinimumOffset);
  CopyPen(20, A->MinorGrid());
  SetInt(21, &TChartAxis::SetMinorTickCount);
  SetInt(22, &TChartAxis::SetMinorTickLength);
  CopyPen(23, A->MinorTicks());
  {
    const Double Start = Int(24), End = Int(25), Percent = Int(26);
    const auto Units = EnumOf<TPlotUnits>(What, Int(27));
    Steps.push_back([=] {
      A->SetStartPosition(Start);
      A->SetEndPosition(End);
      A->SetPositionPercent(Percent);
      A->SetPositionUnits(Units);
    });
  }
  SetBool(28, &TChartAxis::SetRoundFirstLabel);
  SetInt(29, &TChartAxis::SetTickInnerLength);
  SetInt(30, &TChartAxis::SetTickLength);
  CopyPen(31, A->Ticks());
  CopyPen(32, A->TicksInner());
  SetBool(33, &TChartAxis::SetTickOnLabelsOnly);
  {
    const Integer Angle = Int(34);
    Steps.push_back([=] { A->Title()->SetAngle(Angle); });
  }
  CopyFont(35, A->Title()->Font());
  {
    const bool V = Bool(36);
    Steps.push_back([=] { A->Title()->SetVisible(V); });
  }
  SetInt(37, &TChartAxis::SetTitleSize);
  {
    const Integer Decades = Int(39);
    const bool RoundRange = Bool(40);
    const Integer Mode = Int(41);
    // The mode ends in a Byte, where 256 would wrap to 0 unnoticed.
    if (Mode < 0 || Mode > 255) Fail(What, "signed-log mode " + IntToStr(Mode) + " outside 0..255");
    const Double Threshold = FloatField(What, T, 42);
    Steps.push_back([=] {
      A->SignedLogDecades = Decades;
      A->RoundAutoRange = RoundRange;
      A->SignedLogMode = static_cast<Byte>(Mode);
      A->SignedLogThreshold = Threshold;
    });
  }
  // Steps run in the order they are queued, so these two flags come after SetAutomatic from field
  // 0 and have the last word.
  SetBool(43, &TChartAxis::SetAutomaticMinimum);
  SetBool(44, &TChartAxis::SetAutomaticMaximum);
  {
    const Double Base = FloatField(What, T, 45);
    // A logarithm to base 1 is undefined, as its divisor is 0. The negated comparison also refuses
    // NaN.
    if (Base == 1 || !(Base > 0)) throw AxisException(MsgAxisLogarithmicBaseShouldBe1);
    const Double Increment = FloatField(What, T, 46);
    if (Increment < 0) throw AxisException(MsgAxisIncrementMustBe0);
    // Stored without the order check: the range computation orders them.
    const Double Minimum = FloatField(What, T, 49), Maximum = FloatField(What, T, 50);
    Steps.push_back([=] {
      A->SetLogarithmicBase(Base);
      A->SetIncrement(Increment);
      A->StoreRange(Minimum, Maximum);
    });
  }
  {
    const bool LogLabels = Bool(51);
    const bool Log = Bool(17);
    // Concerns only an axis that would be switched to logarithmic now; one that already is passes
    // without the check.
    if (Log && !A->Logarithmic() && A->HasDateTimeValues())
      throw AxisException(MsgDateTimeAxisCannotBeLogarithmic);
    const bool Preset = Bool(52);
    // The label format first, so that turning logarithmic switches it in the same read.
    Steps.push_back([=] {
      A->LogLabelFormat = LogLabels;
      A->SetLogarithmic(Log);
      A->UsePresetLimits = Preset;
    });
  }
  if (T.size() > 53) {
    // A "~" in the caption cut it into several fields: join them back.
    std::string Caption = T[53];
    // The separators are put back between the parts, so a caption cut into "a" and "b" becomes
    // "a~b" again. Stars turn into blanks only after joining.
    for (size_t I = 54; I < T.size(); ++I) Caption += AxisSettingsSeparator + T[I];
    Caption = BlanksForStars(Caption);
    Steps.push_back([=] { A->Title()->SetCaption(Caption); });
  }

  // A setter may still refuse what the checks above let through; then the
  // axis goes back to what it was before the call.
  const std::string Before = AxisToSettingsString(A);
  const bool WasPreset = A->UsePresetLimits, WasLogLabels = A->LogLabelFormat;
  // Kept apart because the string cannot carry every caption: an empty one is left out, and a star
  // would come back as a blank.
  const std::string WasCaption = A->Title()->Caption();
  try {
    for (auto& Step : Steps) Step();
  } catch (...) {
    // The first failure is the one to report; the string of the axis' own
    // values reads back, and if it did not, the original error still goes up.
    try {
      A->LogLabelFormat = false;
      // Goes back through this same function with the saved string. ApplySide is passed on, so
      // side and orientation are restored exactly when this call could have changed them.
      AxisFromSettingsString(A, Before, ApplySide);
      // Written after the nested call, so that the values saved beside the string are the final
      // ones.
      A->LogLabelFormat = WasLogLabels;
      A->UsePresetLimits = WasPreset;
      A->Title()->SetCaption(WasCaption);
    } catch (const Exception&) {
    }
    // Rethrows the exception that stopped the steps. One caught by the inner handler is finished
    // by now and does not replace it.
    throw;
  }
}
