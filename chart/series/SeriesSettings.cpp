// The series settings string and the registration of the standard series.
//
// The strings of the nested pens, brushes, gradients, fonts and shadows are
// written and read here as the chart's settings strings lay them out ("&"
// pen, "#" brush, "$" gradient, "^" font, "@" shadow, "~" series); they are
// kept local so that the shared codec can take their place unchanged.
#include "chart/series/Series.h"

#include "chart/engine/PlotConst.h"
#include "chart/series/PlotTools.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using TTokens = std::vector<std::string>;

std::string BlankOut(std::string Text, char Separator) {
  for (char& C : Text)
    if (C == Separator) C = ' ';
  return Text;
}

// Tokens are maximal runs of characters other than blank and tab.
TTokens SplitTokens(const std::string& Text) {
  TTokens Out;
  std::string Cur;
  for (char C : Text) {
    if (C == ' ' || C == '\t') {
      if (!Cur.empty()) Out.push_back(std::move(Cur));
      Cur.clear();
    } else {
      Cur += C;
    }
  }
  if (!Cur.empty()) Out.push_back(std::move(Cur));
  return Out;
}

// The tokens that read completely as numbers (first comma as the decimal
// point), rounded half to even; other tokens are dropped.
std::vector<Integer> SplitIntegers(const std::string& Text) {
  std::vector<Integer> Out;
  for (std::string T : SplitTokens(Text)) {
    if (const auto P = T.find(','); P != std::string::npos) T[P] = '.';
    char* End = nullptr;
    const Double V = std::strtod(T.c_str(), &End);
    if (End != T.c_str() + T.size() || !std::isfinite(V)) continue;
    const Double R = std::nearbyint(V);
    if (R < std::numeric_limits<Integer>::min() || R > std::numeric_limits<Integer>::max()) continue;
    Out.push_back(static_cast<Integer>(R));
  }
  return Out;
}

std::string Join(const std::vector<std::string>& Fields, char Separator) {
  std::string Out;
  for (size_t I = 0; I < Fields.size(); ++I) {
    if (I) Out += Separator;
    Out += Fields[I];
  }
  return Out;
}

std::string S(Integer V) { return IntToStr(V); }
std::string S(bool V) { return V ? "1" : "0"; }

template <class E>
E EnumOf(Integer Value) {
  const TTypeInfo* Info = EnumTypeInfo(static_cast<E*>(nullptr));
  if (Value < Info->MinValue || Value > Info->MaxValue)
    throw ERangeError("settings string: " + IntToStr(Value) + " is not a value of " + Info->Name);
  return static_cast<E>(Value);
}

// The simple readers take their fields in order while there are any: a
// shortened string leaves the later settings as they are.
struct TIntReader {
  explicit TIntReader(const std::string& Text, char Separator) : V(SplitIntegers(BlankOut(Text, Separator))) {}
  bool Next(Integer& Out) {
    if (K >= V.size()) return false;
    Out = V[K++];
    return true;
  }
  std::vector<Integer> V;
  size_t K = 0;
};

// --- pen, brush, gradient, shadow, font -------------------------------------------------

std::string PenText(TChartPen* P) {
  return Join({S(static_cast<Integer>(P->Color())), S(P->SmallDots()), S(static_cast<Integer>(P->EndStyle())),
               S(P->Visible()), S(static_cast<Integer>(P->Style()) & 0x7F), S(static_cast<Integer>(P->Mode())),
               S(P->Width())},
              '&');
}

std::unique_ptr<TChartPen> PenFromText(const std::string& Text) {
  auto P = std::make_unique<TChartPen>();
  TIntReader R(Text, '&');
  Integer V;
  if (R.Next(V)) P->SetColor(static_cast<TColor>(V));
  if (R.Next(V)) P->SetSmallDots(V != 0);
  if (R.Next(V)) P->SetEndStyle(EnumOf<TPenEndStyle>(V));
  if (R.Next(V)) P->SetVisible(V != 0);
  if (R.Next(V)) P->SetStyle(EnumOf<TPenStyle>(V));
  if (R.Next(V)) P->SetMode(EnumOf<TPenMode>(V));
  if (R.Next(V)) P->SetWidth(V);
  return P;
}

std::string BrushText(TChartBrush* B) {
  return Join({S(static_cast<Integer>(B->Color())), S(B->Style() & 0x7F)}, '#');
}

std::unique_ptr<TChartBrush> BrushFromText(const std::string& Text) {
  auto B = std::make_unique<TChartBrush>();
  TIntReader R(Text, '#');
  Integer V;
  if (R.Next(V)) B->SetColor(static_cast<TColor>(V));
  if (R.Next(V)) {
    if (V < 0 || V > 56) throw ERangeError("settings string: brush style " + IntToStr(V) + " outside 0..56");
    B->SetStyle(static_cast<TChartBrushStyle>(V));
  }
  return B;
}

std::string GradientText(TCustomPlotGradient* G) {
  return Join({S(G->Balance()), S(static_cast<Integer>(G->Direction())), S(G->RadialX()),
               S(static_cast<Integer>(G->MidColor())), S(static_cast<Integer>(G->EndColor())), S(G->RadialY()),
               S(static_cast<Integer>(G->StartColor())), S(G->Visible())},
              '$');
}

std::unique_ptr<TPlotGradient> GradientFromText(const std::string& Text) {
  auto G = std::make_unique<TPlotGradient>();
  TIntReader R(Text, '$');
  Integer V;
  if (R.Next(V)) G->SetBalance(V);
  if (R.Next(V)) G->SetDirection(EnumOf<TGradientDirection>(V));
  if (R.Next(V)) G->SetRadialX(V);
  if (R.Next(V)) G->SetMidColor(static_cast<TColor>(V));
  if (R.Next(V)) G->SetEndColor(static_cast<TColor>(V));
  if (R.Next(V)) G->SetRadialY(V);
  if (R.Next(V)) G->SetStartColor(static_cast<TColor>(V));
  if (R.Next(V)) G->SetVisible(V != 0);
  return G;
}

std::string ShadowText(TPlotShadow* Sh) {
  return Join({S(Sh->LargerSize()), S(static_cast<Integer>(Sh->Color())), S(Sh->HorizSize()),
               S(Sh->Transparency()), S(Sh->VertSize())},
              '@');
}

std::unique_ptr<TPlotShadow> ShadowFromText(const std::string& Text) {
  auto Sh = std::make_unique<TPlotShadow>();
  TIntReader R(Text, '@');
  Integer V;
  if (R.Next(V)) Sh->SetBothSizes(V);
  if (R.Next(V)) Sh->SetColor(static_cast<TColor>(V));
  if (R.Next(V)) Sh->SetHorizSize(V);
  if (R.Next(V)) Sh->SetTransparency(V);
  if (R.Next(V)) Sh->SetVertSize(V);
  return Sh;
}

std::string FontText(TPlotFont* F) {
  const TFontStyles St = F->Style();
  std::string Flags;
  for (TFontStyle K : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) Flags += St.Contains(K) ? '1' : '0';
  std::string Name = F->Name();
  for (char& C : Name)
    if (C == ' ') C = '*';
  return Join({S(static_cast<Integer>(F->Charset())), S(static_cast<Integer>(F->Color())), S(F->Height()),
               S(F->InterCharSize()), S(F->Size()), S(F->PixelsPerInch()), "0",
               S(static_cast<Integer>(F->Pitch()) & 0x7F), GradientText(F->Gradient()), Flags, Name},
              '^');
}

std::unique_ptr<TPlotFont> FontFromText(const std::string& Text) {
  auto F = std::make_unique<TPlotFont>();
  const std::string Blanked = BlankOut(Text, '^');
  const TTokens T = SplitTokens(Blanked);
  TIntReader R(Text, '^');
  Integer V;
  if (R.Next(V)) F->SetCharset(static_cast<TFontCharset>(V & 0xFF));
  if (R.Next(V)) F->SetColor(static_cast<TColor>(V));
  if (R.Next(V)) F->SetHeight(V);
  if (R.Next(V)) F->SetInterCharSize(V);
  if (R.Next(V)) F->SetSize(V);
  if (R.Next(V)) F->SetPixelsPerInch(V);
  if (R.Next(V) && R.Next(V)) F->SetPitch(EnumOf<TFontPitch>(V));
  if (T.size() > 8) {
    const auto G = GradientFromText(T[8]);
    F->Gradient()->Assign(G.get());
  }
  if (T.size() > 9) {
    TFontStyles St;
    const TFontStyle Order[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    for (size_t K = 0; K < 4 && K < T[9].size(); ++K)
      if (T[9][K] == '1') St.Include(Order[K]);
    F->SetStyle(St);
  }
  if (T.size() > 10) {
    std::string Name = T[10];
    for (char& C : Name)
      if (C == '*') C = ' ';
    F->SetName(Name);
  }
  return F;
}

// --- the series string ---------------------------------------------------------------------

std::string LowerCaseOf(std::string Text) {
  for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

bool IsLineOrPoint(TChartSeries* Series) {
  return Series->InheritsFrom(TLineSeries::StaticClass()) || Series->InheritsFrom(TPointSeries::StaticClass());
}

// Reads tokens by index; a token the string lacks is a range error.
struct TTokenReader {
  const TTokens& T;
  const std::string& At(size_t I) const {
    if (I >= T.size())
      throw ERangeError("settings string: field " + IntToStr(static_cast<Integer>(I)) + " missing (" +
                        IntToStr(static_cast<Integer>(T.size())) + " fields)");
    return T[I];
  }
  Integer Int(size_t I) const { return StrToInt(At(I)); }
  bool Bool(size_t I) const { return Int(I) != 0; }
  TColor Color(size_t I) const { return static_cast<TColor>(Int(I)); }
};

}  // namespace

std::string SeriesToSettingsString(TChartSeries* Series) {
  if (!Series) return std::string();
  TSeriesMarks* M = Series->Marks();
  TMarksCallout* C = M->Callout();
  std::vector<std::string> F;
  F.reserve(56);
  F.push_back(S(static_cast<Integer>(Series->SeriesColor())));
  F.push_back(S(static_cast<Integer>(Series->SeriesColor())));
  F.push_back(S(Series->ColorEachPoint()));
  F.push_back(BrushText(Series->Brush()));
  F.push_back(PenText(Series->Pen()));
  F.push_back(S(static_cast<Integer>(Series->Cursor())));
  F.push_back(S(M->Angle()));
  F.push_back(PenText(M->Arrow()));
  F.push_back(S(M->ArrowLength()));
  F.push_back(S(C->Length()));
  F.push_back(S(C->Visible()));
  F.push_back(PenText(C->Arrow()));
  F.push_back(S(static_cast<Integer>(C->ArrowHead())));
  F.push_back(S(C->ArrowHeadSize()));
  F.push_back(S(C->Distance()));
  F.push_back(S(static_cast<Integer>(C->Style())));
  F.push_back(S(static_cast<Integer>(C->Brush()->Color())));
  F.push_back(BrushText(C->Brush()));
  F.push_back(S(C->HorizSize()));
  F.push_back(PenText(C->Pen()));
  F.push_back(S(C->VertSize()));
  F.push_back(PenText(C->Pen()));
  F.push_back(GradientText(C->Gradient()));
  F.push_back(S(static_cast<Integer>(M->BackColor())));
  F.push_back(S(static_cast<Integer>(M->Bevel())));
  F.push_back(S(M->BevelWidth()));
  F.push_back(BrushText(M->Brush()));
  F.push_back(S(M->Clip()));
  F.push_back(S(static_cast<Integer>(M->Color())));
  F.push_back(FontText(M->Font()));
  F.push_back(PenText(M->Frame()));
  F.push_back(GradientText(M->Gradient()));
  F.push_back(S(M->MultiLine()));
  F.push_back(S(static_cast<Integer>(M->ShapeStyle())));
  F.push_back(S(static_cast<Integer>(M->Style())));
  F.push_back(S(M->Visible()));
  F.push_back(PenText(M->Frame()));
  F.push_back(S(M->Transparency()));
  F.push_back(M->Shadow() ? ShadowText(M->Shadow()) : ShadowText(std::make_unique<TPlotShadow>().get()));
  F.push_back(S(Series->SinglePointResult));
  F.push_back(S(M->Transparent()));
  F.push_back(GetSeriesTypeName(Series));
  // The error-bar and high-low tails belong to their series' units; every
  // other class ends its class part with "0".
  if (IsLineOrPoint(Series)) {
    auto* CS = static_cast<TCustomSeries*>(Series);
    TSeriesPointer* P = CS->Pointer();
    F.push_back(PenText(CS->LinePen()));
    F.push_back("1");
    F.push_back(S(static_cast<Integer>(P->Brush()->Color())));
    F.push_back(BrushText(P->Brush()));
    F.push_back(S(P->Dark3D()));
    F.push_back(GradientText(P->Gradient()));
    F.push_back(S(P->HorizSize()));
    F.push_back(PenText(P->Pen()));
    F.push_back(S(static_cast<Integer>(P->Style())));
    F.push_back(S(P->VertSize()));
    F.push_back(S(P->Visible()));
    F.push_back(PenText(P->Pen()));
  } else {
    F.push_back("0");
  }
  F.push_back(S(M->DrawEvery()));
  return Join(F, '~');
}

bool SeriesFromSettingsString(TChartSeries* Series, const std::string& Text) {
  if (!Series || Text.empty()) return false;
  const TTokens T = SplitTokens(BlankOut(Text, '~'));
  if (T.size() < 42) return false;
  const std::string TypeName = T[41];
  if (TypeName != GetSeriesTypeName(Series) &&
      LowerCaseOf(Series->ClassName()).find(LowerCaseOf(TypeName)) == std::string::npos)
    return false;
  if (LowerCaseOf(TypeName).find("error") != std::string::npos) return false;

  const TTokenReader R{T};
  TSeriesMarks* M = Series->Marks();
  TMarksCallout* C = M->Callout();
  Series->SetSeriesColor(R.Color(0));
  Series->SetSeriesColor(R.Color(1));
  Series->SetColorEachPoint(R.Bool(2));
  Series->SetBrush(BrushFromText(R.At(3)).get());
  Series->SetPen(PenFromText(R.At(4)).get());
  Series->SetCursor(static_cast<TCursor>(R.Int(5)));
  M->SetAngle(R.Int(6));
  M->SetArrow(PenFromText(R.At(7)).get());
  M->SetArrowLength(R.Int(8));
  C->SetLength(R.Int(9));
  C->SetVisible(R.Bool(10));
  C->SetArrow(PenFromText(R.At(11)).get());
  C->SetArrowHead(EnumOf<TArrowHeadStyle>(R.Int(12)));
  C->SetArrowHeadSize(R.Int(13));
  C->SetDistance(R.Int(14));
  C->SetStyle(EnumOf<TSeriesPointerStyle>(R.Int(15)));
  C->Brush()->SetColor(R.Color(16));
  C->SetBrush(BrushFromText(R.At(17)).get());
  C->SetHorizSize(R.Int(18));
  C->SetPen(PenFromText(R.At(19)).get());
  C->SetVertSize(R.Int(20));
  C->SetPen(PenFromText(R.At(21)).get());
  C->SetGradient(GradientFromText(R.At(22)).get());
  M->SetBackColor(R.Color(23));
  M->SetBevel(EnumOf<TBevelCut>(R.Int(24)));
  M->SetBevelWidth(R.Int(25));
  M->SetBrush(BrushFromText(R.At(26)).get());
  M->SetClip(R.Bool(27));
  M->SetColor(R.Color(28));
  M->SetFont(FontFromText(R.At(29)).get());
  M->SetFrame(PenFromText(R.At(30)).get());
  M->SetGradient(GradientFromText(R.At(31)).get());
  M->SetMultiLine(R.Bool(32));
  M->SetShapeStyle(EnumOf<TChartObjectShapeStyle>(R.Int(33)));
  M->SetStyle(EnumOf<TSeriesMarksStyle>(R.Int(34)));
  M->SetVisible(R.Bool(35));
  M->SetFrame(PenFromText(R.At(36)).get());
  M->SetTransparency(R.Int(37));
  M->SetShadow(ShadowFromText(R.At(38)).get());
  Series->SinglePointResult = R.Bool(39);
  M->SetTransparent(R.Bool(40));

  // The error-bar and high-low tails are read by their own units, which are
  // not part of this library; their strings stop here like any other class.
  if (!IsLineOrPoint(Series)) return true;
  auto* CS = static_cast<TCustomSeries*>(Series);
  CS->SetLinePen(PenFromText(R.At(42)).get());
  size_t Pos = 43;
  if (R.At(Pos) == "1") {
    TSeriesPointer* P = CS->Pointer();
    P->Brush()->SetColor(R.Color(Pos + 1));
    P->SetBrush(BrushFromText(R.At(Pos + 2)).get());
    P->SetDark3D(R.Bool(Pos + 3));
    P->SetGradient(GradientFromText(R.At(Pos + 4)).get());
    P->SetHorizSize(R.Int(Pos + 5));
    P->SetPen(PenFromText(R.At(Pos + 6)).get());
    P->SetStyle(EnumOf<TSeriesPointerStyle>(R.Int(Pos + 7)));
    P->SetVertSize(R.Int(Pos + 8));
    P->SetVisible(R.Bool(Pos + 9));
    P->SetPen(PenFromText(R.At(Pos + 10)).get());
    Pos += 10;
  }
  if (Pos + 1 < T.size()) M->SetDrawEvery(R.Int(Pos + 1));
  return true;
}

// --- registration ------------------------------------------------------------------------

void RegisterSeriesClasses() {
  // The other standard types (bar, area, pie, fast line and their horizontal
  // forms) are entered by their own units in the gallery order.
  RegisterStandardSeriesClass(TLineSeries::StaticClass(), &MsgLine);
  RegisterStandardSeriesClass(TPointSeries::StaticClass(), &MsgPoint);
  RegisterSeriesClass(THorizLineSeries::StaticClass(), &MsgHorizontalLine, &MsgStandard, 1);
}

void RegisterChartSeriesClasses() {
  RegisterClasses({TLineSeries::StaticClass(), THorizLineSeries::StaticClass(), TPointSeries::StaticClass(),
                   TChartImageTool::StaticClass()});
  RegisterSeriesClasses();
  RegisterPlotToolsClasses();
  SeriesSettingsStringHook = &SeriesToSettingsString;
}
