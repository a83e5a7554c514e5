// Fonts and text: face mapping to the installed families, metrics, text
// output through Qt's glyph rendering without anti-aliasing, DrawText's
// layout, and glyph outlines.
#include "platform/graphics/qt_Gdi.h"

#include "platform/rtl/CodePages.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace gdi {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Works byte by byte. The cast to unsigned char matters: std::tolower is undefined for negative
// values, which bytes from 0x80 up would be where char is signed.
std::string Lower(std::string S) {
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// Asking the font database walks the system's font configuration (a large
// share of a screen of cells whose fonts change); the installed families do
// not change while the program runs, so each answer is kept.
bool HasFamily(const QString& Family) {
  static std::mutex Lock;
  static std::unordered_map<QString, bool> Known;
  {
    // The lock covers just the lookup, not the database query below, so a slow query in one thread
    // does not hold up others whose family is already known.
    std::lock_guard<std::mutex> Guard(Lock);
    if (auto It = Known.find(Family); It != Known.end()) return It->second;
  }
  EnsureGuiApplication();
  const bool Has = QFontDatabase::hasFamily(Family);
  std::lock_guard<std::mutex> Guard(Lock);
  // Two threads may both have missed and asked for the same family. emplace leaves the entry that
  // came first, and both got the same answer, so the order does not matter.
  Known.emplace(Family, Has);
  return Has;
}

// The Greek letters of the symbol encoding, for "A".."Z" and "a".."z".
const char16_t SymbolUpper[26] = {u'\u0391', u'\u0392', u'\u03A7', u'\u0394', u'\u0395', u'\u03A6', u'\u0393',
                                  u'\u0397', u'\u0399', u'\u03D1', u'\u039A', u'\u039B', u'\u039C', u'\u039D',
                                  u'\u039F', u'\u03A0', u'\u0398', u'\u03A1', u'\u03A3', u'\u03A4', u'\u03A5',
                                  u'\u03C2', u'\u03A9', u'\u039E', u'\u03A8', u'\u0396'};
const char16_t SymbolLower[26] = {u'\u03B1', u'\u03B2', u'\u03C7', u'\u03B4', u'\u03B5', u'\u03C6', u'\u03B3',
                                  u'\u03B7', u'\u03B9', u'\u03D5', u'\u03BA', u'\u03BB', u'\u03BC', u'\u03BD',
                                  u'\u03BF', u'\u03C0', u'\u03B8', u'\u03C1', u'\u03C3', u'\u03C4', u'\u03C5',
                                  u'\u03D6', u'\u03C9', u'\u03BE', u'\u03C8', u'\u03B6'};

// The symbol encoding's other characters, 0xA0..0xFE (0xF0 is not defined
// there and shows blank).
const char16_t SymbolHigh[95] = {
    u'\u20AC', u'\u03D2', u'\u2032', u'\u2264', u'\u2044', u'\u221E', u'\u0192', u'\u2663', u'\u2666', u'\u2665',
    u'\u2660', u'\u2194', u'\u2190', u'\u2191', u'\u2192', u'\u2193', u'\u00B0', u'\u00B1', u'\u2033', u'\u2265',
    u'\u00D7', u'\u221D', u'\u2202', u'\u2022', u'\u00F7', u'\u2260', u'\u2261', u'\u2248', u'\u2026', u'\u23D0',
    u'\u23AF', u'\u21B5', u'\u2135', u'\u2111', u'\u211C', u'\u2118', u'\u2297', u'\u2295', u'\u2205', u'\u2229',
    u'\u222A', u'\u2283', u'\u2287', u'\u2284', u'\u2282', u'\u2286', u'\u2208', u'\u2209', u'\u2220', u'\u2207',
    u'\u00AE', u'\u00A9', u'\u2122', u'\u220F', u'\u221A', u'\u22C5', u'\u00AC', u'\u2227', u'\u2228', u'\u21D4',
    u'\u21D0', u'\u21D1', u'\u21D2', u'\u21D3', u'\u25CA', u'\u2329', u'\u00AE', u'\u00A9', u'\u2122', u'\u2211',
    u'\u239B', u'\u239C', u'\u239D', u'\u23A1', u'\u23A2', u'\u23A3', u'\u23A7', u'\u23A8', u'\u23A9', u'\u23AA',
    u' ',      u'\u232A', u'\u222B', u'\u2320', u'\u23AE', u'\u2321', u'\u239E', u'\u239F', u'\u23A0', u'\u23A4',
    u'\u23A5', u'\u23A6', u'\u23AB', u'\u23AC', u'\u23AD'};

// The character a code of the symbol encoding (0x20..0xFE) shows; other
// codes stand for themselves.
char32_t SymbolChar(char32_t C) {
  if (C >= U'A' && C <= U'Z') return SymbolUpper[C - U'A'];
  if (C >= U'a' && C <= U'z') return SymbolLower[C - U'a'];
  // 0xA0 to 0xFE is 95 codes, the size of the table, so the index runs from 0 to 94. For example
  // 0xF0 gives index 80, the blank entry. A change to either bound must go with a change to the
  // table.
  if (C >= 0xA0 && C <= 0xFE) return SymbolHigh[C - 0xA0];
  // The punctuation whose place the symbol encoding gives to another sign. Digits and the
  // remaining punctuation fall through to the default and show as themselves.
  switch (C) {
    case 0x22: return 0x2200;
    case 0x24: return 0x2203;
    case 0x27: return 0x220B;
    case 0x2A: return 0x2217;
    case 0x2D: return 0x2212;
    case 0x40: return 0x2245;
    case 0x5C: return 0x2234;
    case 0x5E: return 0x22A5;
    case 0x60: return 0x203E;
    case 0x7E: return 0x223C;
    default: return C;
  }
}

// The average character width as the common faces state it: lower-case
// letters and the space weighted by their frequency in text. The installed
// metric-compatible faces carry a different average in their tables, which
// would make fonts of a given width narrower than the program expects.
double WeightedAverageWidth(const QFont& Font) {
  // The weights stand in the order a to z, then the space, and add up to 1000, hence the division
  // by 1000 below. A face whose characters are all 8 pixels wide gives 8000 / 1000 = 8.
  static const int Weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                  56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2, 166};
  const QFontMetricsF M(Font);
  double Sum = 0;
  for (int I = 0; I < 26; ++I) Sum += Weights[I] * M.horizontalAdvance(QChar(u'a' + I));
  Sum += Weights[26] * M.horizontalAdvance(QChar(u' '));
  return Sum / 1000.0;
}

}  // namespace

namespace {

// What a font's resolution depends on: the face and the size, weight and
// style fields of its logical font.
struct TFontKey {
  // The character set, escapement and pitch fields are left out. Nothing in TFontObject::Resolve
  // depends on them, and the code that needs them reads them from the font's own Log, so fonts
  // that differ just in these may share a cached entry.
  Integer Height, Width, Weight;
  Byte Italic, Underline, StrikeOut;
  // A view into the LOGFONTW the key was made from, so a key must not outlive that structure.
  std::u16string_view Face;
  bool operator==(const TFontKey& O) const {
    return Height == O.Height && Width == O.Width && Weight == O.Weight && Italic == O.Italic &&
           Underline == O.Underline && StrikeOut == O.StrikeOut && Face == O.Face;
  }
};

// The face name ends at its first zero or after LF_FACESIZE units, so a name that fills the whole
// array without a terminator is read within bounds. Names are compared as spelled: "Arial" and
// "arial" get separate entries.
TFontKey KeyOf(const LOGFONTW& Log) {
  size_t N = 0;
  while (N < LF_FACESIZE && Log.lfFaceName[N]) ++N;
  return {Log.lfHeight, Log.lfWidth, Log.lfWeight, Log.lfItalic, Log.lfUnderline, Log.lfStrikeOut,
          std::u16string_view(Log.lfFaceName, N)};
}

// The resolved fonts of this thread, newest last. A drawing's thousands of
// texts each create and delete a font, of a handful of faces and sizes;
// measuring the face again for each is most of a text's recording. The
// installed families do not change while the program runs.
struct TResolvedFont {
  // The whole logical font is kept rather than a TFontKey, whose view of the face name would
  // dangle when the vector moves its elements. The key is built afresh for each comparison.
  LOGFONTW Log;
  QFont Font;
  bool Symbol;
  double Ascent, Descent;
  Integer TmHeight, TmAscent, TmDescent, TmInternalLeading, TmExternalLeading, TmAveCharWidth, TmMaxCharWidth;
};
constexpr size_t ResolvedFontsKept = 64;
// One list per thread, so that it needs no lock.
thread_local std::vector<TResolvedFont> ResolvedFonts;

}  // namespace

// Fills in Font, Symbol and the metrics once, from this thread's cache or by measuring. The
// functions below call it before they read any of those fields; once Resolved is set, a further
// call costs one test.
void TFontObject::Resolve() {
  if (Resolved) return;
  const TFontKey Key = KeyOf(Log);
  // Searches from the newest entry, since consecutive texts tend to repeat a font. A hit does not
  // move the entry, so the cache drops entries by the age of their insertion, not by their last
  // use.
  for (size_t I = ResolvedFonts.size(); I-- > 0;) {
    const TResolvedFont& R = ResolvedFonts[I];
    if (!(KeyOf(R.Log) == Key)) continue;
    Font = R.Font;
    Symbol = R.Symbol;
    Ascent = R.Ascent;
    Descent = R.Descent;
    TmHeight = R.TmHeight;
    TmAscent = R.TmAscent;
    TmDescent = R.TmDescent;
    TmInternalLeading = R.TmInternalLeading;
    TmExternalLeading = R.TmExternalLeading;
    TmAveCharWidth = R.TmAveCharWidth;
    TmMaxCharWidth = R.TmMaxCharWidth;
    Resolved = true;
    return;
  }
  EnsureGuiApplication();
  const std::string Face = LogFontFaceName(Log);
  // Decided by the face asked for, not by the one it maps to: MapFontFace answers "symbol" with an
  // ordinary Unicode family, so the characters themselves must go through SymbolChar before they
  // are measured or drawn.
  Symbol = Lower(Face) == "symbol";
  Font = QFont(QString::fromStdString(MapFontFace(Face)));
  Font.setStyleStrategy(static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  Font.setHintingPreference(QFont::PreferFullHinting);
  // Characters are measured and drawn one at a time, and a text's width is the sum of its
  // advances. Kerning between pairs would not fit that sum.
  Font.setKerning(false);
  // A weight of 0 means no preference and becomes 400, the normal weight. The clamp keeps other
  // values within the 1 to 1000 that Qt accepts.
  Font.setWeight(static_cast<QFont::Weight>(std::clamp(Log.lfWeight == 0 ? 400 : Log.lfWeight, 1, 1000)));
  Font.setItalic(Log.lfItalic != 0);
  Font.setUnderline(Log.lfUnderline != 0);
  Font.setStrikeOut(Log.lfStrikeOut != 0);
  // A negative height is the character height (the em), a positive one the
  // cell height (ascent + descent), 0 a default size.
  Integer Pixels = 13;
  if (Log.lfHeight < 0) Pixels = -Log.lfHeight;
  if (Log.lfHeight > 0) {
    // Finds the ratio of cell to em at a large size, where rounding hardly counts, then scales it
    // down. If the probe's cell is 1149 at 1000 pixels, a cell height of 16 gives 16000 / 1149 =
    // 13.9, an em of 14 pixels.
    QFont Probe = Font;
    Probe.setPixelSize(1000);
    const QFontMetricsF M(Probe);
    const double Cell = M.ascent() + M.descent();
    Pixels = static_cast<Integer>(std::lround(Log.lfHeight * 1000.0 / (Cell > 0 ? Cell : 1000.0)));
  }
  // Qt refuses a pixel size of 0 or less, so the size is brought into range before it is set.
  Pixels = std::clamp(Pixels, 1, 16384);
  Font.setPixelSize(Pixels);
  if (Log.lfWidth > 0) {
    // Measured before any stretch is set, because the stretch is a percentage of the natural
    // width: 6 wanted against a natural 8 gives 75. A natural width of 0 leaves the font
    // unstretched and avoids a division by zero.
    const double Natural = WeightedAverageWidth(Font);
    if (Natural > 0) Font.setStretch(std::clamp(static_cast<int>(std::lround(100.0 * Log.lfWidth / Natural)), 1, 4000));
  }
  // Must come after the size and the stretch are final, since all the metrics below are read from
  // this object.
  const QFontMetrics M(Font);
  TmAscent = M.ascent();
  TmDescent = M.descent();
  TmHeight = TmAscent + TmDescent;
  // The part of the cell beyond the em: a cell of 16 over an em of 14 gives 2. It does not go
  // below 0 for faces whose cell is smaller than their em.
  TmInternalLeading = std::max(0, TmHeight - Pixels);
  TmExternalLeading = std::max(0, M.leading());
  // Measured again with the stretch applied, so it is the width really reached, not the one asked
  // for. It is at least 1 because DrawTextExW divides by a tab width made from it.
  TmAveCharWidth = std::max(1, static_cast<Integer>(std::lround(WeightedAverageWidth(Font))));
  TmMaxCharWidth = std::max(1, M.maxWidth());
  Ascent = TmAscent;
  Descent = TmDescent;
  Resolved = true;
  // Makes room first, so the list does not grow beyond ResolvedFontsKept. The oldest entry stands
  // in front.
  if (ResolvedFonts.size() >= ResolvedFontsKept) ResolvedFonts.erase(ResolvedFonts.begin());
  ResolvedFonts.push_back({Log, Font, Symbol, Ascent, Descent, TmHeight, TmAscent, TmDescent, TmInternalLeading,
                           TmExternalLeading, TmAveCharWidth, TmMaxCharWidth});
}

// Gives the width in whole pixels of one character, without the character extra, which callers
// add. The cache is keyed by the code passed in, before the symbol mapping, so callers must pass
// the unmapped character; a mapped one would be mapped twice.
Integer TFontObject::Advance(char32_t C) {
  Resolve();
  for (const auto& [K, V] : AdvanceCache)
    if (K == C) return V;
  const char32_t Shown = Symbol ? SymbolChar(C) : C;
  const QString S = QString::fromUcs4(&Shown, 1);
  const Integer A = QFontMetrics(Font).horizontalAdvance(S);
  // The search above is linear, so the cache is kept short. It is emptied as a whole once it holds
  // more than 512 entries, and refills from the characters in use.
  if (AdvanceCache.size() > 512) AdvanceCache.clear();
  AdvanceCache.push_back({C, A});
  return A;
}

namespace {

struct TGlyphRun {
  std::vector<char32_t> Chars;   // as shown (Symbol mapped)
  std::vector<double> X;         // pen position of each, local units
  double Width = 0;
};

// Lays out the text along the baseline: advances from Dx when given (one per
// UTF-16 unit), else from the font plus the character extra.
TGlyphRun Layout(TDc& D, TFontObject& F, std::u16string_view Text, const Integer* Dx) {
  TGlyphRun Run;
  double Pen = 0;
  for (size_t I = 0; I < Text.size();) {
    char32_t C = Text[I];
    size_t Units = 1;
    // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600. A surrogate without its partner is taken as a character by itself.
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size() && Text[I + 1] >= 0xDC00 && Text[I + 1] < 0xE000) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
      Units = 2;
    }
    Run.Chars.push_back(F.Symbol ? SymbolChar(C) : C);
    Run.X.push_back(Pen);
    if (Dx) {
      // A pair uses up both of its Dx entries, so the entries after it stay in step with the text.
      // ExtTextOut and ExtTextOutA rely on this when they put the whole advance on the first unit
      // and 0 on the second.
      for (size_t K = 0; K < Units; ++K) Pen += Dx[I + K];
    } else {
      Pen += F.Advance(C) + D.S.CharExtra;
    }
    I += Units;
  }
  Run.Width = Pen;
  return Run;
}

// Local text coordinates (u along the baseline, v downwards, origin at the
// reference point) to device pixels.
QTransform LocalToDevice(TDc& D, double RefX, double RefY, double EscapementDeg) {
  const double A = EscapementDeg * Pi / 180;
  const double C = std::cos(A), S = std::sin(A);
  // u e1 + v e2 with e1 = (cos, -sin) and e2 = (sin, cos) in logical units.
  const QTransform Local(C, -S, S, C, RefX, RefY);
  const QTransform Xf(D.Xf.M11, D.Xf.M12, D.Xf.M21, D.Xf.M22, D.Xf.Dx, D.Xf.Dy);
  // Qt applies the left factor first: the text is turned in logical units, then the device
  // context's transform is applied. The other order would turn it about the wrong point.
  return Local * Xf;
}

struct TTextPlacement {
  QTransform ToDevice;
  double X0 = 0;        // left end of the text, local u
  double Baseline = 0;  // local v of the baseline
};

// Works out where a run of the given width goes. With TA_UPDATECP it ignores X and Y, starts at
// the current position and also moves that position, so it must be called once for each output,
// not merely to measure.
TTextPlacement Place(TDc& D, TFontObject& F, Integer X, Integer Y, double Width) {
  TTextPlacement P;
  const Cardinal Align = D.S.TextAlign;
  double Rx = X, Ry = Y;
  if (Align & TA_UPDATECP) {
    Rx = D.S.CurPos.X;
    Ry = D.S.CurPos.Y;
  }
  // The escapement is in tenths of a degree: 900 means 90 degrees.
  P.ToDevice = LocalToDevice(D, Rx, Ry, F.Log.lfEscapement / 10.0);
  // TA_CENTER includes the bit of TA_RIGHT, so all its bits must be compared, and before TA_RIGHT
  // is tested. TA_BASELINE and TA_BOTTOM below overlap in the same way. A centred width of 7
  // starts at -3, on a whole unit.
  if ((Align & TA_CENTER) == TA_CENTER) P.X0 = -std::floor(Width / 2);
  else if (Align & TA_RIGHT) P.X0 = -Width;
  if ((Align & TA_BASELINE) == TA_BASELINE) P.Baseline = 0;
  else if (Align & TA_BOTTOM) P.Baseline = -F.Descent;
  else P.Baseline = F.Ascent;
  if (Align & TA_UPDATECP) {
    // The current position moves along the text, as the next output continues it.
    double Advance = 0;
    // Left-aligned text leaves the position at its right end and right-aligned text at its left
    // end, where a following output joins on. Centred text does not move it.
    if ((Align & TA_CENTER) == TA_CENTER) Advance = 0;
    else if (Align & TA_RIGHT) Advance = -Width;
    else Advance = Width;
    const double A = F.Log.lfEscapement / 10.0 * Pi / 180;
    // The advance follows the baseline's direction, hence minus the sine for y, as in
    // LocalToDevice. The position is kept in whole logical units.
    D.S.CurPos = {static_cast<Integer>(std::lround(Rx + Advance * std::cos(A))),
                  static_cast<Integer>(std::lround(Ry - Advance * std::sin(A)))};
  }
  return P;
}

QString GlyphString(char32_t C) { return QString::fromUcs4(&C, 1); }

// Expects a polygon already in device units. It goes through the region code, not a rectangle
// fill, because the cell of turned text is not upright.
void FillDevicePolygon(TDc& D, const QPolygonF& Poly, const TInk& Ink, const TRegionData* ClipTo) {
  std::vector<TPointF> P;
  for (const QPointF& Q : Poly) P.push_back({Q.x(), Q.y()});
  TRegionBuilder B;
  FillPolygons({P}, false, DeviceBounds(D), B);
  TRegionData R = B.Take();
  if (ClipTo) R = CombineRegions(R, *ClipTo, RGN_AND);
  PaintRegion(D, R, Ink);
}

}  // namespace

// Adds the glyph outlines to the open path, using the same Layout and Place as drawn text, so both
// stand in the same spot. Each glyph is added at its own pen position, which keeps the spacing of
// Dx; the whole is then mapped to device units.
void AddTextToPath(TDc& D, Integer X, Integer Y, std::u16string_view Text, const Integer* Dx) {
  TFontObject& F = *D.Font();
  F.Resolve();
  const TGlyphRun Run = Layout(D, F, Text, Dx);
  const TTextPlacement P = Place(D, F, X, Y, Run.Width);
  QPainterPath Path;
  for (size_t I = 0; I < Run.Chars.size(); ++I)
    Path.addText(QPointF(P.X0 + Run.X[I], P.Baseline), F.Font, GlyphString(Run.Chars[I]));
  D.Path.AddQtPath(P.ToDevice.map(Path));
}

}  // namespace gdi

using namespace gdi;

// Chooses the installed family for a face name. The names listed here are replaced even where a
// family of that name is installed; any other name is used as given if HasFamily finds it, and
// otherwise becomes the sans serif family. Lower-casing serves the comparisons alone: the caller's
// spelling is what is looked up and returned.
std::string MapFontFace(std::string_view FaceName) {
  const std::string Face = Lower(std::string(FaceName));
  const char* Sans = HasFamily("Liberation Sans") ? "Liberation Sans" : "DejaVu Sans";
  if (Face.empty() || Face == "ms sans serif" || Face == "tahoma" || Face == "arial" ||
      Face == "small fonts" || Face == "ms shell dlg" || Face == "ms shell dlg 2" ||
      Face == "microsoft sans serif" || Face == "system")
    return Sans;
  if (Face == "times new roman" || Face == "times" || Face == "ms serif")
    return HasFamily("Liberation Serif") ? "Liberation Serif" : "DejaVu Serif";
  if (Face == "courier new" || Face == "courier" || Face == "fixedsys" || Face == "terminal")
    return HasFamily("Liberation Mono") ? "Liberation Mono" : "DejaVu Sans Mono";
  if (Face == "symbol") return HasFamily("DejaVu Sans") ? "DejaVu Sans" : Sans;
  const QString Q = QString::fromUtf8(FaceName.data(), static_cast<qsizetype>(FaceName.size()));
  if (HasFamily(Q)) return std::string(FaceName);
  return Sans;
}

bool ExtTextOutW(HDC Dc, Integer X, Integer Y, Cardinal Options, const TRect* Rect, std::u16string_view Text,
                 const Integer* Dx) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  // Recording does not replace drawing: the call is noted, then carried out below. The rectangle
  // is told by the number of integers, 3 without it and 7 with it.
  if (Recording(*D)) {
    TGdiCall C{"ExtTextOutW", {X, Y, static_cast<Integer>(Options)}};
    if (Rect) C.Ints.insert(C.Ints.end(), {Rect->Left, Rect->Top, Rect->Right, Rect->Bottom});
    C.Text = std::u16string(Text);
    // Dx must hold one entry for each UTF-16 unit of the text.
    if (Dx) C.Counts.assign(Dx, Dx + Text.size());
    Record(*D, C);
  }
  // While a path is open, text adds its outlines and nothing is painted: the options, the
  // rectangle and the background play no part.
  if (D->InPath) {
    AddTextToPath(*D, X, Y, Text, Dx);
    return true;
  }
  TFontObject& F = *D->Font();
  F.Resolve();
  const TGlyphRun Run = Layout(*D, F, Text, Dx);
  // Stands before the test for an image, so that the current position moves on even when there is
  // nothing to draw into.
  const TTextPlacement P = Place(*D, F, X, Y, Run.Width);
  TDibImage* Img = D->Image();
  if (!Img) return true;

  // The clip rectangle of ETO_CLIPPED, in device units.
  std::optional<TRegionData> ClipTo;
  if (Rect && (Options & ETO_CLIPPED)) {
    const TPoint A = D->ToDevicePoint(Rect->Left, Rect->Top), B = D->ToDevicePoint(Rect->Right, Rect->Bottom);
    // The transform may mirror an axis and so swap the corners; the smaller coordinate is sorted
    // out again for each axis.
    ClipTo = TRegionData::FromRect({std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)});
  }
  TInk Back;
  Back.Color = ResolveColor(D->S.BkColor);
  // The background must be painted before the glyphs, which would otherwise be covered. An opaque
  // rectangle takes the place of the character cells' background, whatever the background mode.
  if (Rect && (Options & ETO_OPAQUE)) {
    const TPoint A = D->ToDevicePoint(Rect->Left, Rect->Top), B = D->ToDevicePoint(Rect->Right, Rect->Bottom);
    PaintRegion(*D, TRegionData::FromRect({std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)}),
                Back);
  } else if (D->S.BkMode == OPAQUE && !Text.empty()) {
    // The character cells take the background colour.
    const QPolygonF Cell = P.ToDevice.map(QPolygonF(QRectF(P.X0, P.Baseline - F.Ascent, Run.Width, F.Ascent + F.Descent)));
    FillDevicePolygon(*D, Cell, Back, ClipTo ? &*ClipTo : nullptr);
  }
  // An empty text may still have painted an opaque rectangle, so the dirty area is flushed before
  // returning.
  if (Run.Chars.empty()) {
    D->FlushDirty();
    return true;
  }
  // Render the glyphs into a mask the size of their device box.
  const double Em = F.Font.pixelSize();
  // Glyphs may reach outside their advances and their cell, as slanted ones do. The box is
  // therefore an em wider on both sides and 2 units taller above and below.
  const QRectF LocalBox(P.X0 - Em, P.Baseline - F.Ascent - 2, Run.Width + 2 * Em, F.Ascent + F.Descent + 4);
  QRect DevBox = P.ToDevice.mapRect(LocalBox).toAlignedRect();
  const TRect Vis = DeviceBounds(*D);
  // Cutting the box to the visible bounds also limits the mask's size, which would otherwise grow
  // with long or strongly scaled texts.
  DevBox = DevBox.intersected(QRect(Vis.Left, Vis.Top, Vis.Right - Vis.Left, Vis.Bottom - Vis.Top));
  if (DevBox.isEmpty()) {
    D->FlushDirty();
    return true;
  }
  QImage Mask(DevBox.size(), QImage::Format_ARGB32_Premultiplied);
  Mask.fill(Qt::transparent);
  {
    QPainter Painter(&Mask);
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setRenderHint(QPainter::TextAntialiasing, false);
    // The shift comes after the mapping to device units, so the corner of DevBox falls on pixel
    // (0, 0) of the mask. The pen's colour has no effect, as just the alpha of the mask is read
    // below.
    Painter.setTransform(P.ToDevice * QTransform::fromTranslate(-DevBox.left(), -DevBox.top()));
    Painter.setFont(F.Font);
    Painter.setPen(Qt::white);
    for (size_t I = 0; I < Run.Chars.size(); ++I)
      Painter.drawText(QPointF(P.X0 + Run.X[I], P.Baseline), GlyphString(Run.Chars[I]));
  }
  TInk Ink;
  Ink.Color = ResolveColor(D->S.TextColor);
  TRegionBuilder B;
  std::vector<TSpan> Row;
  for (int Yi = 0; Yi < Mask.height(); ++Yi) {
    const auto* Line = reinterpret_cast<const QRgb*>(Mask.constScanLine(Yi));
    Row.clear();
    for (int Xi = 0; Xi < Mask.width(); ++Xi) {
      // Turns the mask into plain on or off pixels: half covered or more counts as ink.
      if (qAlpha(Line[Xi]) < 128) continue;
      const Integer Xd = DevBox.left() + Xi;
      // Spans are half open, so a pixel that starts where the last span ends extends it: pixels 5,
      // 6 and 7 become the one span 5 to 8.
      if (!Row.empty() && Row.back().X1 == Xd) Row.back().X1 = Xd + 1;
      else Row.push_back({Xd, Xd + 1});
    }
    if (!Row.empty()) B.AddRow(DevBox.top() + Yi, Row);
  }
  TRegionData Glyphs = B.Take();
  if (ClipTo) Glyphs = CombineRegions(Glyphs, *ClipTo, RGN_AND);
  PaintRegion(*D, Glyphs, Ink);
  D->FlushDirty();
  return true;
}

bool ExtTextOut(HDC Dc, Integer X, Integer Y, Cardinal Options, const TRect* Rect, std::string_view Text,
                const Integer* Dx) {
  // Dx counts 8-bit characters; carry each to the UTF-16 units it became.
  const std::u16string W = Utf8ToUtf16(Text);
  if (!Dx) return ExtTextOutW(Dc, X, Y, Options, Rect, W, nullptr);
  std::vector<Integer> Wdx;
  size_t Byte = 0;
  for (size_t I = 0; I < W.size(); ++I) {
    // The second unit of a surrogate pair has no bytes of its own. Its character's bytes were all
    // counted on the first unit, so it gets 0.
    const bool Low = W[I] >= 0xDC00 && W[I] < 0xE000;
    Integer A = 0;
    if (!Low && Byte < Text.size()) {
      const unsigned char C = static_cast<unsigned char>(Text[Byte]);
      // The first byte tells the length of the UTF-8 sequence. A character of two bytes with Dx
      // entries 3 and 4 gets the advance 7. The inner loop also stops at the end of the text, in
      // case the last sequence is cut short.
      const size_t Len = C < 0x80 ? 1 : C < 0xE0 ? 2 : C < 0xF0 ? 3 : 4;
      for (size_t K = 0; K < Len && Byte < Text.size(); ++K) A += Dx[Byte++];
    }
    Wdx.push_back(A);
  }
  return ExtTextOutW(Dc, X, Y, Options, Rect, W, Wdx.data());
}

namespace {

// One character of 8-bit text in the font's code page: its UTF-16 units
// and the bytes it took (2 for a double-byte character).
size_t DecodeOneA(std::string_view Bytes, size_t At, Integer CodePage, bool Symbol, std::u16string& Out) {
  // Bytes of a symbol font stay as they are, without the code page: Layout later maps them through
  // SymbolChar, which expects the raw codes.
  if (Symbol || static_cast<Byte>(Bytes[At]) < 0x80) {
    Out = std::u16string(1, static_cast<char16_t>(static_cast<Byte>(Bytes[At])));
    return 1;
  }
  Out = Utf8ToUtf16(CodePageToUtf8(Bytes.substr(At, 1), CodePage));
  // A byte that means nothing alone may be the first of a double-byte character, so it is tried
  // with its successor. If that fails too, one byte is used up with the first result, so the
  // caller's loop moves on in any case.
  if ((Out.empty() || Out == u"\uFFFD") && At + 1 < Bytes.size()) {
    const std::u16string Two = Utf8ToUtf16(CodePageToUtf8(Bytes.substr(At, 2), CodePage));
    if (!Two.empty() && Two.size() <= 2 && Two != u"\uFFFD" && Two[0] != u'\uFFFD') {
      Out = Two;
      return 2;
    }
  }
  return 1;
}

}  // namespace

bool ExtTextOutA(HDC Dc, Integer X, Integer Y, Cardinal Options, const TRect* Rect, std::string_view Text,
                 const Integer* Dx) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  TFontObject& F = *D->Font();
  F.Resolve();
  const Integer CodePage = CharsetToCodePage(F.Log.lfCharSet);
  std::u16string W;
  std::vector<Integer> Wdx;
  std::u16string One;
  for (size_t At = 0; At < Text.size();) {
    const size_t Used = DecodeOneA(Text, At, CodePage, F.Symbol, One);
    // The advance of a character is that of its bytes; a pair of UTF-16
    // units carries it on the first.
    Integer A = 0;
    if (Dx)
      for (size_t K = 0; K < Used; ++K) A += Dx[At + K];
    for (size_t K = 0; K < One.size(); ++K) Wdx.push_back(K == 0 ? A : 0);
    W += One;
    At += Used;
  }
  // Without a Dx from the caller the collected entries are all 0 and must not be passed on: every
  // character would be drawn at the same place. A null pointer makes Layout use the font's
  // advances.
  return ExtTextOutW(Dc, X, Y, Options, Rect, W, Dx ? Wdx.data() : nullptr);
}

bool TextOutA(HDC Dc, Integer X, Integer Y, std::string_view Text) {
  return ExtTextOutA(Dc, X, Y, 0, nullptr, Text, nullptr);
}

bool TextOutW(HDC Dc, Integer X, Integer Y, std::u16string_view Text) {
  return ExtTextOutW(Dc, X, Y, 0, nullptr, Text, nullptr);
}

bool TextOut(HDC Dc, Integer X, Integer Y, std::string_view Text) {
  return ExtTextOutW(Dc, X, Y, 0, nullptr, Utf8ToUtf16(Text), nullptr);
}

// Measures with the font's own advances. The width includes the character extra after the last
// character, and the height is that of the font, even for an empty text.
bool GetTextExtentPoint32W(HDC Dc, std::u16string_view Text, TSize* Size) {
  TDc* D = LookupDc(Dc);
  if (!D || !Size) return false;
  TFontObject& F = *D->Font();
  F.Resolve();
  const TGlyphRun Run = Layout(*D, F, Text, nullptr);
  Size->cx = static_cast<Integer>(std::lround(Run.Width));
  Size->cy = F.TmHeight;
  return true;
}

bool GetTextExtentPoint32(HDC Dc, std::string_view Text, TSize* Size) {
  return GetTextExtentPoint32W(Dc, Utf8ToUtf16(Text), Size);
}

// Running widths and the number of leading units that fit. With advances of 5, 5 and 5 and a limit
// of 12, the extents are 5, 10 and 15 and the fit is 2. Extents must have room for every unit of
// the text, as it is filled beyond the limit too.
bool GetTextExtentExPointW(HDC Dc, std::u16string_view Text, Integer MaxExtent, Integer* Fit, Integer* Extents,
                           TSize* Size) {
  TDc* D = LookupDc(Dc);
  if (!D) return false;
  TFontObject& F = *D->Font();
  F.Resolve();
  Integer Total = 0, Fitting = 0;
  bool Over = false;
  for (size_t I = 0; I < Text.size(); ++I) {
    Total += F.Advance(Text[I]) + D->S.CharExtra;
    if (Extents) Extents[I] = Total;
    // Once the limit has been passed, nothing more counts as fitting, even if a negative character
    // extra brings the total back under it. The fit thus stays an unbroken beginning of the text.
    if (!Over && Total <= MaxExtent) Fitting = static_cast<Integer>(I + 1);
    else Over = true;
  }
  if (Fit) *Fit = Fitting;
  if (Size) *Size = {Total, F.TmHeight};
  return true;
}

bool GetTextMetricsW(HDC Dc, TEXTMETRICW* M) {
  TDc* D = LookupDc(Dc);
  if (!D || !M) return false;
  TFontObject& F = *D->Font();
  F.Resolve();
  *M = TEXTMETRICW{};
  M->tmHeight = F.TmHeight;
  M->tmAscent = F.TmAscent;
  M->tmDescent = F.TmDescent;
  M->tmInternalLeading = F.TmInternalLeading;
  M->tmExternalLeading = F.TmExternalLeading;
  M->tmAveCharWidth = F.TmAveCharWidth;
  M->tmMaxCharWidth = F.TmMaxCharWidth;
  M->tmWeight = F.Log.lfWeight == 0 ? FW_NORMAL : F.Log.lfWeight;
  M->tmItalic = F.Log.lfItalic;
  M->tmUnderlined = F.Log.lfUnderline;
  M->tmStruckOut = F.Log.lfStrikeOut;
  M->tmCharSet = F.Symbol ? static_cast<Byte>(SYMBOL_CHARSET) : F.Log.lfCharSet;
  const bool Fixed = QFontInfo(F.Font).fixedPitch();
  // The pitch bit is set for variable pitch, as the device reports it.
  M->tmPitchAndFamily = static_cast<Byte>((Fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                          (F.Log.lfPitchAndFamily & 0xF0));
  const Integer Ppi = D->Surface ? D->Surface->PixelsPerInch() : 96;
  M->tmDigitizedAspectX = M->tmDigitizedAspectY = Ppi;
  return true;
}

Cardinal GetOutlineTextMetricsW(HDC Dc, OUTLINETEXTMETRICW* M) {
  TDc* D = LookupDc(Dc);
  if (!D) return 0;
  TFontObject& F = *D->Font();
  F.Resolve();
  // Called without a structure, it just tells the size needed.
  if (!M) return sizeof(OUTLINETEXTMETRICW);
  *M = OUTLINETEXTMETRICW{};
  GetTextMetricsW(Dc, &M->otmTextMetrics);
  const QRawFont Raw = QRawFont::fromFont(F.Font);
  const double Px = F.Font.pixelSize();
  const double Upm = Raw.isValid() ? Raw.unitsPerEm() : 2048;
  // From the font's design units to pixels: 1434 units of 2048 at 20 pixels give 14.
  auto Scale = [&](double V) { return static_cast<Integer>(std::lround(V * Px / Upm)); };
  M->otmEMSquare = static_cast<Cardinal>(Upm);
  M->otmAscent = F.TmAscent;
  M->otmDescent = -F.TmDescent;
  M->otmLineGap = F.TmExternalLeading;
  M->otmMacAscent = F.TmAscent;
  M->otmMacDescent = -F.TmDescent;
  M->otmMacLineGap = F.TmExternalLeading;
  const QFontMetrics Fm(F.Font);
  M->otmrcFontBox = {0, F.TmAscent, F.TmMaxCharWidth, -F.TmDescent};
  // Qt counts the underline's distance downwards from the baseline, these metrics upwards, hence
  // the sign. This and the next values come from Qt and stay in force where the font tables read
  // below are absent or too short.
  M->otmsUnderscorePosition = -Fm.underlinePos();
  M->otmsUnderscoreSize = Fm.lineWidth();
  M->otmsStrikeoutPosition = Fm.strikeOutPos();
  M->otmsStrikeoutSize = Fm.lineWidth();
  M->otmsXHeight = static_cast<Cardinal>(Fm.xHeight());
  M->otmsCapEmHeight = static_cast<Cardinal>(Fm.capHeight());
  if (Raw.isValid()) {
    const QByteArray Os2 = Raw.fontTable("OS/2");
    // Font tables store numbers with the high byte first. An offset beyond the table reads as 0.
    auto S16 = [&](int Off) -> Integer {
      if (Off + 2 > Os2.size()) return 0;
      return static_cast<SmallInt>((static_cast<Byte>(Os2[Off]) << 8) | static_cast<Byte>(Os2[Off + 1]));
    };
    // 42 bytes reach to the end of the PANOSE bytes (32 to 41) and so also cover the strikeout
    // fields at 26 and 28.
    if (Os2.size() >= 42) {
      static_assert(sizeof(PANOSE) == 10);
      std::memcpy(&M->otmPanoseNumber, Os2.constData() + 32, sizeof(PANOSE));
      M->otmsStrikeoutSize = std::max(1, Scale(S16(26)));
      M->otmsStrikeoutPosition = Scale(S16(28));
    }
    // The x-height and capital height exist from version 2 of the table on; the version is its
    // first field. 90 bytes take in both.
    if (Os2.size() >= 90 && S16(0) >= 2) {
      M->otmsXHeight = static_cast<Cardinal>(std::max(0, Scale(S16(86))));
      M->otmsCapEmHeight = static_cast<Cardinal>(std::max(0, Scale(S16(88))));
    }
    const QByteArray Post = Raw.fontTable("post");
    // P16 has no range check of its own: the test for 12 bytes covers the reads at 8 and 10. The
    // position is already measured upwards, so unlike Qt's value it is not negated.
    if (Post.size() >= 12) {
      auto P16 = [&](int Off) {
        return static_cast<SmallInt>((static_cast<Byte>(Post[Off]) << 8) | static_cast<Byte>(Post[Off + 1]));
      };
      M->otmsUnderscorePosition = Scale(P16(8));
      M->otmsUnderscoreSize = std::max(1, Scale(P16(10)));
    }
  }
  const QFontInfo Info(F.Font);
  M->otmpFamilyName = Info.family().toStdString();
  M->otmpStyleName = Info.styleName().toStdString();
  M->otmpFaceName = M->otmpFamilyName;
  M->otmpFullName = M->otmpFamilyName + (M->otmpStyleName.empty() ? "" : " " + M->otmpStyleName);
  return sizeof(OUTLINETEXTMETRICW);
}

bool GetCharWidth32W(HDC Dc, Cardinal First, Cardinal Last, Integer* Widths) {
  TDc* D = LookupDc(Dc);
  // The range includes both ends, so Widths needs Last - First + 1 entries: 'A' to 'C' fills
  // three.
  if (!D || !Widths || Last < First || Last - First > 0x10FFFF) return false;
  TFontObject& F = *D->Font();
  for (Cardinal C = First; C <= Last; ++C) Widths[C - First] = F.Advance(C);
  return true;
}

bool GetCharABCWidthsW(HDC Dc, Cardinal First, Cardinal Last, ABC* Widths) {
  TDc* D = LookupDc(Dc);
  if (!D || !Widths || Last < First || Last - First > 0x10FFFF) return false;
  TFontObject& F = *D->Font();
  F.Resolve();
  const QFontMetrics M(F.Font);
  for (Cardinal C = First; C <= Last; ++C) {
    const char32_t Shown = F.Symbol ? SymbolChar(C) : C;
    const QString S = QString::fromUcs4(&Shown, 1);
    const Integer Adv = F.Advance(C);
    const QRect Box = M.boundingRect(S);
    ABC& W = Widths[C - First];
    // The three parts add up to the advance. A box starting at 1 and 6 wide in an advance of 8
    // gives 1, 6 and 1; C turns negative when the glyph reaches past its advance. A blank such as
    // the space has A and B at 0 and its whole advance in C.
    W.abcA = Box.isEmpty() ? 0 : Box.left();
    W.abcB = static_cast<Cardinal>(Box.isEmpty() ? 0 : Box.width());
    W.abcC = Adv - W.abcA - static_cast<Integer>(W.abcB);
  }
  return true;
}

Integer GetTextFaceW(HDC Dc, std::string& Face) {
  TDc* D = LookupDc(Dc);
  if (!D) return 0;
  // The name the logical font asks for, not the installed family MapFontFace chose. The result
  // counts a terminator as well, so "Arial" gives 6.
  Face = LogFontFaceName(D->Font()->Log);
  return static_cast<Integer>(Face.size() + 1);
}

// --- DrawText ---------------------------------------------------------------

namespace {

struct TDrawLine {
  std::u16string Text;
  Integer PrefixAt = -1;  // index of the underlined (prefixed) character
};

// Adds up the width unit by unit, with the character extra after each. DrawTextExW uses it for
// wrapping, shortening, alignment and the underline, so all of these agree with one another.
Integer Width(TDc& D, std::u16string_view S) {
  TFontObject& F = *D.Font();
  Integer W = 0;
  for (char16_t C : S) W += F.Advance(C) + D.S.CharExtra;
  return W;
}

}  // namespace

// Works in stages: split the text into paragraphs with prefixes and tabs resolved, wrap them into
// lines, shorten lines that are too long, measure, then draw. DT_CALCRECT stops after measuring,
// so a measured text has gone through the same line breaking as a drawn one.
Integer DrawTextExW(HDC Dc, std::u16string_view Text, TRect& Rect, Cardinal Format, DRAWTEXTPARAMS* Params) {
  TDc* D = LookupDc(Dc);
  if (!D) return 0;
  TFontObject& F = *D->Font();
  F.Resolve();
  // With DT_TABSTOP the second byte of the format holds the tab length in average characters;
  // otherwise it comes from Params, or is 8.
  const Integer TabChars = (Format & DT_TABSTOP) ? static_cast<Integer>((Format >> 8) & 0xFF)
                                                 : (Params ? Params->iTabLength : 8);
  const Integer TabWidth = std::max(1, TabChars) * F.TmAveCharWidth;
  const Integer LeftMargin = Params ? Params->iLeftMargin : 0, RightMargin = Params ? Params->iRightMargin : 0;
  const Integer Avail = Rect.Right - Rect.Left - LeftMargin - RightMargin;
  const bool Single = Format & DT_SINGLELINE;

  // Prefixes: "&x" underlines x, "&&" is an ampersand.
  std::vector<TDrawLine> Paras(1);
  for (size_t I = 0; I < Text.size(); ++I) {
    char16_t C = Text[I];
    if (!(Format & DT_NOPREFIX) && C == u'&') {
      if (I + 1 < Text.size() && Text[I + 1] == u'&') {
        Paras.back().Text += u'&';
        ++I;
      } else if (I + 1 < Text.size()) {
        // The index is taken before the marked character is appended, so it points at that
        // character. A later prefix in the same paragraph replaces an earlier one, and an
        // ampersand at the very end is dropped.
        Paras.back().PrefixAt = static_cast<Integer>(Paras.back().Text.size());
      }
      continue;
    }
    if (C == u'\r' || C == u'\n') {
      if (Single) {
        Paras.back().Text += u' ';
        continue;
      }
      // A carriage return and line feed together make one break, not two. A break at the end of
      // the text opens a last, empty paragraph, which counts as a line in the height.
      if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') ++I;
      Paras.emplace_back();
      continue;
    }
    if (C == u'\t' && (Format & DT_EXPANDTABS)) {
      // Pad with spaces up to the next tab stop.
      const Integer Space = std::max(1, F.Advance(u' ') + D->S.CharExtra);
      Integer W = Width(*D, Paras.back().Text);
      // The next stop strictly beyond the text: with stops every 48, a width of 50 goes to 96, and
      // a width of exactly 48 also goes to 96. The padding is whole spaces, so the text may end a
      // little past the stop.
      const Integer Next = (W / TabWidth + 1) * TabWidth;
      while (W < Next) {
        Paras.back().Text += u' ';
        W += Space;
      }
      continue;
    }
    Paras.back().Text += C;
  }
  // Word wrapping: break at spaces; a word longer than the line stays whole.
  std::vector<TDrawLine> Lines;
  for (auto& P : Paras) {
    if (!(Format & DT_WORDBREAK) || Single || Width(*D, P.Text) <= Avail) {
      Lines.push_back(P);
      continue;
    }
    size_t Start = 0;
    while (Start < P.Text.size()) {
      size_t End = Start, LastBreak = std::u16string::npos;
      // Takes in characters while the line fits and remembers the last space among them. With room
      // for six equal characters, "ab cd ef" stops at the "e", goes back to the space at 5 and
      // gives "ab cd", then "ef".
      while (End < P.Text.size() && Width(*D, std::u16string_view(P.Text).substr(Start, End - Start + 1)) <= Avail) {
        if (P.Text[End] == u' ') LastBreak = End;
        ++End;
      }
      if (End < P.Text.size()) {
        // Without a space to go back to, the line runs on to the end of the word. This also makes
        // sure the loop advances when not even one character fits.
        if (LastBreak != std::u16string::npos && LastBreak > Start) End = LastBreak;
        else {
          while (End < P.Text.size() && P.Text[End] != u' ') ++End;  // the long word whole
        }
      }
      TDrawLine L;
      L.Text = P.Text.substr(Start, End - Start);
      // The index counts from the start of the paragraph and has to be moved to the start of this
      // line. Lines that do not hold the marked character keep -1.
      if (P.PrefixAt >= static_cast<Integer>(Start) && P.PrefixAt < static_cast<Integer>(End))
        L.PrefixAt = P.PrefixAt - static_cast<Integer>(Start);
      Lines.push_back(L);
      // The spaces at the break belong to neither line; the next one starts with its first word.
      Start = End;
      while (Start < P.Text.size() && P.Text[Start] == u' ') ++Start;
    }
    // An empty paragraph comes this far just when the margins leave less than no room. The loop
    // above does nothing for it, and it still has to take up a line.
    if (P.Text.empty()) Lines.push_back(P);
  }
  if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    const std::u16string Dots = u"...";
    for (auto& L : Lines) {
      // Lines that fit stay as they are. Others lose characters from the end until the rest and
      // the dots fit together; in a very narrow rectangle the dots alone remain.
      if (Width(*D, L.Text) <= Avail) continue;
      while (!L.Text.empty() && Width(*D, L.Text + Dots) > Avail) L.Text.pop_back();
      L.Text += Dots;
      // The length less 3 is the number of characters kept. "Options" cut to "Opti..." keeps 4, so
      // a prefix at 4 or later has lost its character and must not underline a dot.
      if (L.PrefixAt >= static_cast<Integer>(L.Text.size()) - 3) L.PrefixAt = -1;
    }
  }
  const Integer LineH = F.TmHeight + ((Format & DT_EXTERNALLEADING) ? F.TmExternalLeading : 0);
  Integer MaxW = 0;
  for (const auto& L : Lines) MaxW = std::max(MaxW, Width(*D, L.Text));
  const Integer TotalH = LineH * static_cast<Integer>(Lines.size());
  // Sets the right and bottom edges from the widest line and the line count and draws nothing. It
  // returns before the alignment is touched, so nothing has to be restored.
  if (Format & DT_CALCRECT) {
    Rect.Right = Rect.Left + MaxW + LeftMargin + RightMargin;
    Rect.Bottom = Rect.Top + TotalH;
    return TotalH;
  }
  Integer Top = Rect.Top;
  // Vertical placement applies to a single line alone: 16 high in a rectangle of 40, it starts 12
  // down.
  if (Single && (Format & DT_VCENTER)) Top = Rect.Top + (Rect.Bottom - Rect.Top - LineH) / 2;
  else if (Single && (Format & DT_BOTTOM)) Top = Rect.Bottom - LineH;
  // Lines are drawn with plain top-left alignment, through the calls a
  // recorder sees: the text calls, and a fill for each prefix underline.
  const Cardinal OldAlign = D->S.TextAlign;
  // X and Y below are top-left corners. The caller's alignment would shift the lines, and
  // TA_UPDATECP would make Place ignore the coordinates altogether. It is put back after the last
  // line.
  if (OldAlign != (TA_LEFT | TA_TOP)) SetTextAlign(Dc, TA_LEFT | TA_TOP);
  // The reading order is the text's own; the alignment is the caller's
  // (right-to-left reading does not move a left-aligned line).
  const Cardinal Options = ((Format & DT_NOCLIP) ? 0u : static_cast<Cardinal>(ETO_CLIPPED)) |
                           ((Format & DT_RTLREADING) ? static_cast<Cardinal>(ETO_RTLREADING) : 0u);
  Integer Y = Top;
  for (const auto& L : Lines) {
    const Integer W = Width(*D, L.Text);
    Integer X = Rect.Left + LeftMargin;
    // A line wider than the room gives a negative half and so sticks out equally on both sides.
    if (Format & DT_CENTER) X = Rect.Left + LeftMargin + (Avail - W) / 2;
    else if (Format & DT_RIGHT) X = Rect.Right - RightMargin - W;
    // The rectangle is passed in every case but takes effect just with ETO_CLIPPED; without
    // ETO_OPAQUE it is not filled.
    ExtTextOutW(Dc, X, Y, Options, &Rect, L.Text, nullptr);
    if (L.PrefixAt >= 0 && !(Format & DT_HIDEPREFIX) && L.PrefixAt < static_cast<Integer>(L.Text.size())) {
      // The underline starts after the width of the text in front of the marked character and is
      // as wide as that character. It is one unit high, one unit below the baseline.
      const Integer Ux = X + Width(*D, std::u16string_view(L.Text).substr(0, static_cast<size_t>(L.PrefixAt)));
      const Integer Uw = Width(*D, std::u16string_view(L.Text).substr(static_cast<size_t>(L.PrefixAt), 1));
      HBRUSH Line = CreateSolidBrush(ResolveColor(D->S.TextColor));
      FillRect(Dc, {Ux, Y + F.TmAscent + 1, Ux + Uw, Y + F.TmAscent + 2}, Line);
      DeleteObject(Line);
    }
    Y += LineH;
  }
  if (OldAlign != (TA_LEFT | TA_TOP)) SetTextAlign(Dc, OldAlign);
  if (Params) Params->uiLengthDrawn = static_cast<Cardinal>(Text.size());
  // The distance from the rectangle's top to the bottom of the line, including the shift: 12 down
  // plus 16 high gives 28.
  if (Single && (Format & (DT_VCENTER | DT_BOTTOM))) return Top - Rect.Top + LineH;
  return TotalH;
}

Integer DrawTextW(HDC Dc, std::u16string_view Text, TRect& Rect, Cardinal Format) {
  return DrawTextExW(Dc, Text, Rect, Format, nullptr);
}

Integer DrawText(HDC Dc, std::string_view Text, TRect& Rect, Cardinal Format) {
  return DrawTextExW(Dc, Utf8ToUtf16(Text), Rect, Format, nullptr);
}

// --- Glyph outlines ---------------------------------------------------------

namespace {

// Low byte first, the order in which DecodeGlyphOutline reads the numbers back.
void PutU16(std::vector<Byte>& B, Word V) {
  B.push_back(static_cast<Byte>(V));
  B.push_back(static_cast<Byte>(V >> 8));
}
void PutU32(std::vector<Byte>& B, Cardinal V) {
  for (int I = 0; I < 4; ++I) B.push_back(static_cast<Byte>(V >> (8 * I)));
}
// A point takes 8 bytes: x then y, each with its fraction before its whole part.
// DecodeGlyphOutline counts on this size and order.
void PutFx(std::vector<Byte>& B, double X, double Y) {
  const FIXED Fx = DoubleToFixed(X), Fy = DoubleToFixed(Y);
  PutU16(B, Fx.fract);
  PutU16(B, static_cast<Word>(Fx.value));
  PutU16(B, Fy.fract);
  PutU16(B, static_cast<Word>(Fy.value));
}

}  // namespace

Cardinal GetGlyphOutlineW(HDC Dc, Cardinal Char, Cardinal Format, GLYPHMETRICS* Metrics, Cardinal BufferSize,
                          void* Buffer, const MAT2* Matrix) {
  TDc* D = LookupDc(Dc);
  if (!D || !Metrics) return GDI_ERROR;
  TFontObject& F = *D->Font();
  F.Resolve();
  const QRawFont Raw = QRawFont::fromFont(F.Font);
  if (!Raw.isValid()) return GDI_ERROR;
  quint32 Glyph = 0;
  // The caller's number is then already a glyph of this font and must not pass through the symbol
  // mapping or the character lookup.
  if (Format & GGO_GLYPH_INDEX) {
    Glyph = Char;
  } else {
    const char32_t Shown = F.Symbol ? SymbolChar(Char) : Char;
    const QList<quint32> Ids = Raw.glyphIndexesForString(QString::fromUcs4(&Shown, 1));
    if (Ids.isEmpty()) return GDI_ERROR;
    Glyph = Ids.first();
  }
  QTransform M;  // glyph space: y up
  if (Matrix)
    M = QTransform(FixedToDouble(Matrix->eM11), FixedToDouble(Matrix->eM12), FixedToDouble(Matrix->eM21),
                   FixedToDouble(Matrix->eM22), 0, 0);
  // Qt's outline has y down; flip, then apply the caller's matrix.
  const QPainterPath Path = (QTransform(1, 0, 0, -1, 0, 0) * M).map(Raw.pathForGlyph(Glyph));
  const QRectF Box = Path.boundingRect();
  const QList<QPointF> Adv = Raw.advancesForGlyphIndexes(QList<quint32>{Glyph});
  const QPointF A = M.map(QPointF(Adv.isEmpty() ? 0 : Adv.first().x(), 0));
  // Whole pixels that enclose the outline: from -3.2 to 10.4 gives 11 + 4 = 15. A glyph without an
  // outline, such as the space, still reports 1 by 1.
  Metrics->gmBlackBoxX = static_cast<Cardinal>(std::max(1.0, std::ceil(Box.right()) - std::floor(Box.left())));
  Metrics->gmBlackBoxY = static_cast<Cardinal>(std::max(1.0, std::ceil(Box.bottom()) - std::floor(Box.top())));
  // The outline has y upwards here, so Qt's bottom(), the larger y, is the glyph's upper edge. In
  // the example of -3.2 to 10.4 the origin's y is 11.
  Metrics->gmptGlyphOrigin = {static_cast<Integer>(std::floor(Box.left())), static_cast<Integer>(std::ceil(Box.bottom()))};
  Metrics->gmCellIncX = static_cast<SmallInt>(std::lround(A.x()));
  Metrics->gmCellIncY = static_cast<SmallInt>(std::lround(A.y()));
  const Cardinal Fmt = Format & ~GGO_GLYPH_INDEX;
  // The metrics are filled in by now for every format, so asking for them alone ends here.
  if (Fmt == GGO_METRICS) return 0;
  if (Fmt != GGO_NATIVE && Fmt != GGO_BEZIER) return GDI_ERROR;
  // Contours: lines and curves; cubics that are raised quadratics go back to
  // quadratic splines in the native form.
  std::vector<Byte> Out;
  // Kept as offsets, not pointers, because Out moves its storage as it grows. HeaderAt and CountAt
  // mark the length and the point count that are patched in later.
  size_t HeaderAt = 0;
  bool Open = false;
  QPointF Cur, Start;
  Word LastType = 0;
  size_t CountAt = 0;
  auto FinishContour = [&]() {
    if (!Open) return;
    // The length covers the 16 bytes of the header as well as the curves; DecodeGlyphOutline uses
    // it to step to the next contour.
    const Cardinal Cb = static_cast<Cardinal>(Out.size() - HeaderAt);
    std::memcpy(&Out[HeaderAt], &Cb, 4);
    Open = false;
  };
  auto BeginCurve = [&](Word Type) {
    if (LastType == Type && Type == TT_PRIM_LINE) return;  // lines join one record
    PutU16(Out, Type);
    CountAt = Out.size();
    PutU16(Out, 0);
    LastType = Type;
  };
  auto AddPoint = [&](double X, double Y) {
    PutFx(Out, X, Y);
    Word N;
    std::memcpy(&N, &Out[CountAt], 2);
    ++N;
    std::memcpy(&Out[CountAt], &N, 2);
  };
  for (int I = 0; I < Path.elementCount(); ++I) {
    const QPainterPath::Element E = Path.elementAt(I);
    if (E.isMoveTo()) {
      // A new start ends the contour before it, whose length is known just now. Setting LastType
      // back to 0 below keeps lines of two contours out of one record.
      FinishContour();
      HeaderAt = Out.size();
      PutU32(Out, 0);
      PutU32(Out, TT_POLYGON_TYPE);
      PutFx(Out, E.x, E.y);
      Open = true;
      LastType = 0;
      Cur = Start = QPointF(E.x, E.y);
    } else if (E.isLineTo()) {
      BeginCurve(TT_PRIM_LINE);
      AddPoint(E.x, E.y);
      Cur = QPointF(E.x, E.y);
    } else if (E.isCurveTo() && I + 2 < Path.elementCount()) {
      const QPointF C1(E.x, E.y), C2(Path.elementAt(I + 1).x, Path.elementAt(I + 1).y),
          P(Path.elementAt(I + 2).x, Path.elementAt(I + 2).y);
      // Qt stores a cubic as three elements. The two read ahead are skipped here, the loop's own
      // step does the rest.
      I += 2;
      // A quadratic with control point Q raised to a cubic has C1 = (Cur + 2Q) / 3 and C2 = (P +
      // 2Q) / 3. Solving both for Q must give the same point: from 0 over 3 to 6 the cubic's
      // controls are 2 and 4, and both formulas return 3.
      const QPointF Q1 = (3 * C1 - Cur) / 2, Q2 = (3 * C2 - P) / 2;
      const bool Quadratic = std::abs(Q1.x() - Q2.x()) < 1e-3 && std::abs(Q1.y() - Q2.y()) < 1e-3;
      if (Fmt == GGO_NATIVE && Quadratic) {
        BeginCurve(TT_PRIM_QSPLINE);
        LastType = TT_PRIM_QSPLINE + 100;  // each quadratic its own record
        AddPoint(Q1.x(), Q1.y());
        AddPoint(P.x(), P.y());
      } else {
        BeginCurve(TT_PRIM_CSPLINE);
        LastType = TT_PRIM_CSPLINE + 100;
        AddPoint(C1.x(), C1.y());
        AddPoint(C2.x(), C2.y());
        AddPoint(P.x(), P.y());
      }
      Cur = P;
    }
  }
  // The last contour has no new start after it to end it.
  FinishContour();
  const Cardinal Size = static_cast<Cardinal>(Out.size());
  // A call without a buffer asks for the size. A buffer that is too small gets nothing written to
  // it rather than a part.
  if (!Buffer || BufferSize == 0) return Size;
  if (BufferSize < Size) return GDI_ERROR;
  std::memcpy(Buffer, Out.data(), Size);
  return Size;
}

// Reads back the bytes GetGlyphOutlineW writes. Input that does not hold together ends the
// reading, and the contours found up to there are returned.
std::vector<TGlyphContour> DecodeGlyphOutline(const void* Buffer, Cardinal Size) {
  std::vector<TGlyphContour> Out;
  const Byte* B = static_cast<const Byte*>(Buffer);
  if (!B) return Out;
  auto U16 = [&](size_t At) { return static_cast<Word>(B[At] | (B[At + 1] << 8)); };
  auto U32 = [&](size_t At) { return static_cast<Cardinal>(U16(At) | (static_cast<Cardinal>(U16(At + 2)) << 16)); };
  auto Fx = [&](size_t At) {
    POINTFX P;
    P.x.fract = U16(At);
    P.x.value = static_cast<SmallInt>(U16(At + 2));
    P.y.fract = U16(At + 4);
    P.y.value = static_cast<SmallInt>(U16(At + 6));
    return P;
  };
  size_t At = 0;
  while (Size - At >= 16) {
    const Cardinal Cb = U32(At);
    // A length under 16 could not hold the header and might keep the loop from advancing; one
    // beyond the rest would read past the end. The second test also keeps At within Size, so the
    // unsigned Size - At above cannot wrap.
    if (Cb < 16 || Cb > Size - At || U32(At + 4) != TT_POLYGON_TYPE) break;
    TGlyphContour C;
    C.Start = Fx(At + 8);
    size_t P = At + 16;
    const size_t End = At + Cb;
    while (End - P >= 4) {
      TGlyphCurve Curve;
      Curve.Type = U16(P);
      const Word N = U16(P + 2);
      P += 4;
      // Dividing the bytes left avoids an overflow: 20 bytes allow 2 points of 8. A record that
      // claims more is dropped, yet the contour keeps its earlier curves and reading goes on at
      // the next contour.
      if (N > (End - P) / 8) break;
      for (Word K = 0; K < N; ++K, P += 8) Curve.Points.push_back(Fx(P));
      C.Curves.push_back(std::move(Curve));
    }
    Out.push_back(std::move(C));
    At = End;
  }
  return Out;
}

Cardinal GetGlyphOutlineA(HDC Dc, Byte Char, Cardinal Format, GLYPHMETRICS* Metrics, Cardinal BufferSize,
                          void* Buffer, const MAT2* Matrix) {
  TDc* D = LookupDc(Dc);
  if (!D) return GDI_ERROR;
  TFontObject& F = *D->Font();
  F.Resolve();
  // A glyph number, a symbol code and an ASCII byte mean the same in the wide call and need no
  // code page.
  if (Format & GGO_GLYPH_INDEX || F.Symbol || Char < 0x80)
    return GetGlyphOutlineW(Dc, Char, Format, Metrics, BufferSize, Buffer, Matrix);
  // The byte in the code page of the font's character set.
  const char Byte1 = static_cast<char>(Char);
  const std::u16string W = Utf8ToUtf16(CodePageToUtf8(std::string_view(&Byte1, 1), CharsetToCodePage(F.Log.lfCharSet)));
  // A byte that does not turn into exactly one UTF-16 unit by itself has no glyph to give.
  if (W.size() != 1) return GDI_ERROR;
  return GetGlyphOutlineW(Dc, W[0], Format, Metrics, BufferSize, Buffer, Matrix);
}
