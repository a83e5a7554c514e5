// Dashes cut where a recording is played: the comment that goes before the
// polyline of a dashed figure recorded into a metafile, and the drawer the
// metafile player hands that polyline to; the same for the arcs of a wide
// dashed band, whose comment goes before their continuous band.
#include "cad/picture/RecordedDashes.h"

#include "cad/model/entities/CurveSampling.h"
#include "cad/picture/DXFImageVisit.h"
#include "platform/classes/ByteReader.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

// A comment that holds its pattern, and one that names a pattern of the
// table.
constexpr Cardinal CommentVersion = 1;
constexpr Cardinal NamedPatternVersion = 2;
// In place of the parts: every segment of the polyline is a straight part.
constexpr Cardinal EverySegment = 0xFFFFFFFF;
constexpr Cardinal ChainBit = 0x80000000;
// Opens the parts' own lengths after the parts and the depths (a count of
// depths is a count of points: never this many).
constexpr Cardinal LengthsMark = 0xFFFFFFFE;
// Opens each point's way along the figure, after those.
constexpr Cardinal WaysMark = 0xFFFFFFFD;
// The pieces drawn with one call.
constexpr size_t BatchPoints = size_t{1} << 16;

void Put32(std::vector<Byte>& Out, Cardinal V) {
  for (int I = 0; I < 4; ++I) Out.push_back(static_cast<Byte>(V >> (8 * I)));
}

void Put64(std::vector<Byte>& Out, UInt64 V) {
  for (int I = 0; I < 8; ++I) Out.push_back(static_cast<Byte>(V >> (8 * I)));
}

void PutF64(std::vector<Byte>& Out, Double V) {
  UInt64 Bits = 0;
  std::memcpy(&Bits, &V, 8);
  Put64(Out, Bits);
}

// The version, the scale and the elements of a pattern, as both comments
// start.
void PutPattern(std::vector<Byte>& Out, const TcdLines& Lines, Double Scale) {
  Put32(Out, CommentVersion);
  PutF64(Out, Scale);
  const Integer Elements = Lines.ElementCount();
  Put32(Out, static_cast<Cardinal>(Elements));
  for (Integer I = 0; I < Elements; ++I) {
    const Single E = Lines.ElementAt(I);
    Cardinal V = 0;
    std::memcpy(&V, &E, 4);
    Put32(Out, V);
  }
}

// A recorded pattern of the table: its elements and scale, and the metric
// its figures are measured through, with the way back.
struct TTablePattern {
  TcdLines Lines;
  TRecordedMetric Metric, Back;
};

// The patterns the recordings of this process name, each once: at most
// MaxTablePatterns, of MaxTableElements elements together (a drawing of
// thousands of line types at thousands of scales fills it; its figures'
// comments then hold their patterns).
constexpr size_t MaxTablePatterns = 1 << 16;
constexpr size_t MaxTableElements = 1 << 20;

struct TPatternTable {
  std::mutex Lock;
  std::deque<TTablePattern> Patterns;  // a pattern keeps its place
  std::unordered_map<std::string, Cardinal> ByBytes;
  size_t Elements = 0;
};

TPatternTable& PatternTable() {
  static TPatternTable* Table = new TPatternTable;
  return *Table;
}

// The patterns of the paints that play their dashes as they go, on this
// thread, while one runs (TPlayedPatterns): numbered from PlayedPatternBit,
// let go when the outermost ends. A paint at each zoom gives each pattern
// another scale; kept for the process's life, those filled its table.
constexpr Cardinal PlayedPatternBit = 0x80000000;

struct TPlayedTable {
  TPatternTable Table;
  int Depth = 0;
  // Counts the times the table was let go: a number kept from before is
  // not this table's.
  UInt64 Generation = 0;
};

TPlayedTable& PlayedTable() {
  thread_local TPlayedTable Played;
  return Played;
}

// The pattern numbered Number; nullptr when there is none.
const TTablePattern* TablePattern(Cardinal Number) {
  if ((Number & PlayedPatternBit) != 0) {
    const TPatternTable& P = PlayedTable().Table;
    Number &= ~PlayedPatternBit;
    return Number == 0 || Number > P.Patterns.size() ? nullptr : &P.Patterns[Number - 1];
  }
  TPatternTable& T = PatternTable();
  std::lock_guard<std::mutex> Hold(T.Lock);
  return Number == 0 || Number > T.Patterns.size() ? nullptr : &T.Patterns[Number - 1];
}

// The inverse of a metric; false when it has none, or not a finite one.
bool Inverted(const TRecordedMetric& M, TRecordedMetric& Back) {
  const Double Det = M.XX * M.YY - M.YX * M.XY;
  if (!std::isfinite(Det) || !(std::fabs(Det) > 1e-12 * (M.XX * M.XX + M.XY * M.XY + M.YX * M.YX + M.YY * M.YY)))
    return false;
  Back = {M.YY / Det, -M.XY / Det, -M.YX / Det, M.XX / Det};
  return std::isfinite(Back.XX) && std::isfinite(Back.XY) && std::isfinite(Back.YX) && std::isfinite(Back.YY);
}

// A comment's pattern: the table's (Named), or the one it holds (Own),
// and the metric it is measured through.
struct TCommentPattern {
  TcdLines Own;
  const TcdLines* Named = nullptr;
  TRecordedMetric Metric, Back;
  const TcdLines& Lines() const { return Named ? *Named : Own; }
  // A copy that cuts dashes (the table's pattern is read by every play).
  TcdLines Cutter() const {
    TcdLines Cut;
    Cut.AssignPattern(Lines());
    return Cut;
  }
};

// False when the pattern is not sound (EReadError when cut short). A
// comment that names a pattern of the table gives its metric too.
bool ReadPattern(TByteReader& R, TCommentPattern& Out) {
  const Cardinal Version = R.U32();
  if (Version == NamedPatternVersion) {
    const TTablePattern* P = TablePattern(R.U32());
    if (!P) return false;
    Out.Named = &P->Lines;
    Out.Metric = P->Metric;
    Out.Back = P->Back;
    return true;
  }
  TcdLines& Lines = Out.Own;
  if (Version != CommentVersion) return false;
  const Double Scale = R.F64();
  if (!std::isfinite(Scale) || Scale < 1e-6) return false;
  const Cardinal Elements = R.U32();
  if (Elements < 2 || Elements > static_cast<Cardinal>(MaxRecordedDashElements)) return false;
  R.NeedItems(Elements, 4);
  for (Cardinal I = 0; I < Elements; ++I) {
    const Single E = R.F32();
    if (!std::isfinite(E)) return false;
    Lines.AddDashLength(E);
  }
  Lines.SetPatternScale(Scale);
  return true;
}

// Count recorded points in the plane of Metric, where a pattern runs along
// them.
void InMetricPlane(const TRecordedMetric& Metric, const TPoint* Points, size_t Count, std::vector<TCADPoint3D>& At) {
  const bool Measured = !Metric.IsIdentity();
  At.resize(Count);
  for (size_t I = 0; I < Count; ++I) {
    At[I] = {static_cast<Double>(Points[I].X), static_cast<Double>(Points[I].Y), 0};
    if (Measured) Metric.Apply(At[I].x, At[I].y, At[I].x, At[I].y);
  }
}

std::vector<TCADPoint3D> InMetricPlane(const TRecordedMetric& Metric, const TPoint* Points, size_t Count) {
  std::vector<TCADPoint3D> At;
  InMetricPlane(Metric, Points, Count, At);
  return At;
}

// The comment's data, read and checked against the polyline it goes with.
struct TDashComment {
  TCommentPattern Pattern;
  std::vector<TcdDashPart> Parts;
  // Each point's depth across the recording's plane; none for a figure
  // that lies in a plane the view looks straight at.
  std::vector<Single> Depths;
  // The parts' own lengths the comment holds.
  std::vector<TRecordedPartLength> Lengths;
  // Each point's way along the figure, where the comment holds them.
  std::vector<Double> Ways;
  // Empty, its room kept, for the next comment.
  void Clear() {
    Pattern.Own.ClearElements();
    Pattern.Named = nullptr;
    Pattern.Metric = {};
    Pattern.Back = {};
    Parts.clear();
    Depths.clear();
    Lengths.clear();
    Ways.clear();
  }
};

// The depths that may follow the parts: one for each of the Count points.
bool ReadDepths(TByteReader& R, size_t Count, std::vector<Single>& Depths) {
  if (R.Remaining() == 0) return true;
  if (R.U32() != Count) return false;
  R.NeedItems(static_cast<Cardinal>(Count), 4);
  Depths.resize(Count);
  for (Single& D : Depths) {
    D = R.F32();
    if (!std::isfinite(D)) return false;
  }
  return R.Remaining() == 0;
}

// The last point of part K of Parts of a polyline of Count points.
size_t LastOfPart(const std::vector<TcdDashPart>& Parts, size_t K, size_t Count) {
  return K + 1 < Parts.size() ? Parts[K + 1].First : Count - 1;
}

// Each of the Count points' way along the figure, after WaysMark: for each
// of Parts its own length, then the way to each point inside it as a share
// of that length in 16 bits (within a 130,000th of it: a recording's
// largest circle within a unit), none short of the one before.
bool ReadWays(TByteReader& R, size_t Count, const std::vector<TcdDashPart>& Parts, std::vector<Double>& Ways) {
  Ways.assign(Count, 0);
  Double Base = 0;
  for (size_t K = 0; K < Parts.size(); ++K) {
    const size_t First = Parts[K].First, Last = LastOfPart(Parts, K, Count);
    const Double Own = R.F64();
    if (!std::isfinite(Own) || !(Own >= 0) || Last < First) return false;
    R.NeedItems(static_cast<Cardinal>(Last > First ? Last - First - 1 : 0), 2);
    Word Before = 0;
    for (size_t I = First + 1; I < Last; ++I) {
      const Word Share = R.U16();
      if (Share < Before) return false;
      Before = Share;
      Ways[I] = Base + Own * Share / 65535.0;
    }
    Ways[First] = Base;
    Base += Own;
    if (Last > First) Ways[Last] = Base;
  }
  return std::isfinite(Base) && R.Remaining() == 0;
}

// What may follow the parts: the depths, one for each of the Count points,
// then the own lengths of some of the Parts, each part once and in order,
// then each point's way along the figure.
bool ReadTail(TByteReader& R, size_t Count, size_t Parts, TDashComment& Out) {
  if (R.Remaining() == 0) return true;
  Cardinal Head = R.U32();
  if (Head != LengthsMark && Head != WaysMark) {
    if (Head != Count) return false;
    R.NeedItems(static_cast<Cardinal>(Count), 4);
    Out.Depths.resize(Count);
    for (Single& D : Out.Depths) {
      D = R.F32();
      if (!std::isfinite(D)) return false;
    }
    if (R.Remaining() == 0) return true;
    Head = R.U32();
    if (Head != LengthsMark && Head != WaysMark) return false;
  }
  if (Head == WaysMark) return ReadWays(R, Count, Out.Parts, Out.Ways);
  const Cardinal Lengths = R.U32();
  if (Lengths == 0 || Lengths > Parts) return false;
  R.NeedItems(Lengths, 12);
  for (Cardinal I = 0; I < Lengths; ++I) {
    const Cardinal Part = R.U32();
    const Double Length = R.F64();
    if (Part >= Parts || (!Out.Lengths.empty() && Part <= Out.Lengths.back().Part) || !std::isfinite(Length) ||
        !(Length >= 0))
      return false;
    Out.Lengths.push_back({Part, Length});
  }
  if (R.Remaining() == 0) return true;
  return R.U32() == WaysMark && ReadWays(R, Count, Out.Parts, Out.Ways);
}

bool ReadComment(const Byte* Data, size_t Size, size_t Count, TDashComment& Out) {
  try {
    TByteReader R(Data, Size, "dash comment");
    if (!ReadPattern(R, Out.Pattern)) return false;
    const Cardinal Parts = R.U32();
    if (Parts == EverySegment) {
      for (size_t I = 0; I + 1 < Count; ++I) Out.Parts.push_back({I, false});
      return ReadTail(R, Count, Out.Parts.size(), Out);
    }
    if (Parts > Count) return false;
    R.NeedItems(Parts, 4);
    for (Cardinal I = 0; I < Parts; ++I) {
      const Cardinal V = R.U32();
      const size_t First = V & ~ChainBit;
      // Each part starts where the one before it ends, or after.
      if (First >= Count || (!Out.Parts.empty() && First < Out.Parts.back().First)) return false;
      Out.Parts.push_back({First, (V & ChainBit) != 0});
    }
    return ReadTail(R, Count, Out.Parts.size(), Out);
  } catch (const EReadError&) {
    return false;
  }
}

// The logical box Dc can show: false when no bound is known (the transform
// turns, or the DC is a printer's). A recording shows its clip, or what its
// frame reaches.
bool ShownLogicalBox(HDC Dc, const XFORM& X, TRect& Box) {
  if (X.eM12 != 0 || X.eM21 != 0 || (!GetDCImage(Dc) && !IsMetafileDC(Dc))) return false;
  return GetClipBox(Dc, &Box) != RGN_ERROR;
}

// The pen's width in logical units.
Double PenWidth(HDC Dc) {
  HGDIOBJ Pen = GetCurrentObject(Dc, OBJ_PEN);
  if (GetObjectType(Pen) == OBJ_EXTPEN) {
    EXTLOGPEN E;
    if (GetExtLogPen(Pen, E)) return E.elpWidth;
  }
  LOGPEN L;
  if (GetLogPen(Pen, L)) return std::abs(static_cast<Double>(L.lopnWidth.x));
  return 0;
}

// What a play reads of a DC: its transform, the logical box it can show
// (Shows: a bound is known) and its pen's width. A line's drawer is handed
// what the record's own look at the DC read (a drawing of many small dashed
// figures asks for each).
struct TDcView {
  XFORM Transform{};
  bool Shows = false;
  TRect Shown{0, 0, 0, 0};
  Double Pen = 0;
};

bool ViewOf(HDC Dc, TDcView& View) {
  if (!GetWorldTransform(Dc, &View.Transform)) return false;
  View.Shows = ShownLogicalBox(Dc, View.Transform, View.Shown);
  View.Pen = PenWidth(Dc);
  return true;
}

// Where and how finely a comment's dashes are played on a DC, in the plane
// its metric measures the recording in (the recording's own units where it
// has none).
struct TPlayWindow {
  // From that plane to Dc's pixels, and the device pixels a unit of it
  // spans where that stretches most.
  XFORM Transform{};
  Double Most = 0;
  // The logical box that can show, widened by the pen and a few pixels;
  // without a bound every piece is cut.
  bool Bounded = false;
  TcdDashWindow Window;
  // The same in the recording's units.
  TcdDashWindow LogicalWindow;
  const TcdDashWindow* Cut() const { return Bounded ? &Window : nullptr; }
  // Whether a logical box meets the window.
  bool Meets(Double X0, Double Y0, Double X1, Double Y1) const {
    return !Bounded || !(X1 < Window.Left || X0 > Window.Right || Y1 < Window.Top || Y0 > Window.Bottom);
  }
};

// X after the map Back (from the metric's plane to the recording's units).
XFORM AfterBack(const XFORM& X, const TRecordedMetric& Back) {
  XFORM Out = X;
  Out.eM11 = X.eM11 * Back.XX + X.eM21 * Back.XY;
  Out.eM12 = X.eM12 * Back.XX + X.eM22 * Back.XY;
  Out.eM21 = X.eM11 * Back.YX + X.eM21 * Back.YY;
  Out.eM22 = X.eM12 * Back.YX + X.eM22 * Back.YY;
  return Out;
}

// False when Dc's transform is not sound or the pattern of Lines repeats
// within two pixels of Dc (as ShortestShownPattern has it) in the plane of
// Metric (Back its inverse): the recorded figure is drawn as it is then.
bool PlayWindowOf(HDC Dc, const TcdLines& Lines, const TRecordedMetric& Metric, const TRecordedMetric& Back,
                  TPlayWindow& Out, const TDcView* Known = nullptr) {
  TDcView Read;
  if (!Known && !ViewOf(Dc, Read)) return false;
  const TDcView& View = Known ? *Known : Read;
  const XFORM& X = View.Transform;
  const bool Measured = !Metric.IsIdentity();
  const XFORM Played = Measured ? AfterBack(X, Back) : X;
  Double Most = 0, Least = 0;
  // The device pixels a unit spans where the transform stretches most, and
  // least.
  PlaneStretches(Played.eM11, Played.eM12, Played.eM21, Played.eM22, Most, Least);
  if (!(Most > 0) || !std::isfinite(Most)) return false;
  if (Lines.IsFinerThan(2 / Most)) return false;
  Out.Transform = Played;
  Out.Most = Most;
  Double LogicalMost = Most, LogicalLeast = Least;
  if (Measured) PlaneStretches(X.eM11, X.eM12, X.eM21, X.eM22, LogicalMost, LogicalLeast);
  const TRect& Shown = View.Shown;
  Out.Bounded = View.Shows && LogicalLeast > 0;
  if (!Out.Bounded) return true;
  // A part whose points lie farther off than the pen and a few pixels
  // cannot show: its dashes are not cut.
  const Double Margin = View.Pen + 4 / LogicalLeast;
  Out.Window = {Shown.Left - Margin, Shown.Top - Margin, Shown.Right + Margin, Shown.Bottom + Margin};
  Out.LogicalWindow = Out.Window;
  if (!Measured) return true;
  // The box of the window's corners in the metric's plane.
  const TcdDashWindow W = Out.Window;
  bool First = true;
  for (const Double CX : {W.Left, W.Right})
    for (const Double CY : {W.Top, W.Bottom}) {
      Double MX = 0, MY = 0;
      Metric.Apply(CX, CY, MX, MY);
      Out.Window = First ? TcdDashWindow{MX, MY, MX, MY}
                         : TcdDashWindow{std::min(Out.Window.Left, MX), std::min(Out.Window.Top, MY),
                                         std::max(Out.Window.Right, MX), std::max(Out.Window.Bottom, MY)};
      First = false;
    }
  return true;
}

// Logical coordinates of the pieces: the recorded points are whole units,
// the nearest, halves away from zero (as std::lround, without the library
// call: a band's dashes take millions).
Integer Logical(Double V) {
  if (!(V > -2147483647.0)) return -2147483647;
  if (!(V < 2147483647.0)) return 2147483647;
  const auto T = static_cast<Int64>(V);  // toward zero; V - T is exact
  const Double F = V - static_cast<Double>(T);
  return static_cast<Integer>(T + (F >= 0.5 ? 1 : 0) - (F <= -0.5 ? 1 : 0));
}

// A point as recorded: through Back (when given) from the metric's plane.
TPoint LogicalOf(const TRecordedMetric* Back, const TCADPoint3D& P) {
  if (!Back) return {Logical(P.x), Logical(P.y)};
  Double X = 0, Y = 0;
  Back->Apply(P.x, P.y, X, Y);
  return {Logical(X), Logical(Y)};
}

// Figures of Size points each, drawn a batch at a time: lines or fills.
class TFigureBatch {
public:
  TFigureBatch(HDC Dc, Integer Size, bool Fill) : TFigureBatch(Dc, Size, Fill, FOwnPoints, FOwnCounts) {}
  // With room kept by the caller from one batch to the next (a drawing's
  // thousands of small figures each make one).
  TFigureBatch(HDC Dc, Integer Size, bool Fill, std::vector<TPoint>& Points, std::vector<Integer>& Counts)
      : FDc(Dc), FSize(Size), FFill(Fill), FPoints(Points), FCounts(Counts) {
    FPoints.clear();
  }
  ~TFigureBatch() { Flush(); }
  TFigureBatch(const TFigureBatch&) = delete;
  TFigureBatch& operator=(const TFigureBatch&) = delete;

  void Add(const TPoint* Figure) {
    FPoints.insert(FPoints.end(), Figure, Figure + FSize);
    if (FPoints.size() >= BatchPoints) Flush();
  }

  void Flush() {
    const Integer Figures = static_cast<Integer>(FPoints.size() / static_cast<size_t>(FSize));
    if (Figures == 0) return;
    if (static_cast<Integer>(FCounts.size()) < Figures || (!FCounts.empty() && FCounts.front() != FSize))
      FCounts.assign(static_cast<size_t>(Figures), FSize);
    if (FFill)
      PolyPolygon(FDc, FPoints.data(), FCounts.data(), Figures);
    else
      PolyPolyline(FDc, FPoints.data(), FCounts.data(), Figures);
    FPoints.clear();
  }

private:
  HDC FDc;
  Integer FSize;
  bool FFill;
  std::vector<TPoint> FOwnPoints;
  std::vector<Integer> FOwnCounts;
  std::vector<TPoint>& FPoints;
  std::vector<Integer>& FCounts;
};

// The pieces (points in pairs) drawn a batch at a time: a piece within one
// logical unit is a single pixel, as DrawSegmentPairs draws it.
class TPieceBatch {
public:
  // Back (when given) takes the pieces' points to the recording's units.
  TPieceBatch(HDC Dc, const TRecordedMetric* Back)
      : FDc(Dc), FColor(PenColorOf(Dc)), FLines(Dc, 2, false), FBack(Back) {}
  // With the room of its batch kept by the caller.
  TPieceBatch(HDC Dc, const TRecordedMetric* Back, std::vector<TPoint>& Points, std::vector<Integer>& Counts)
      : FDc(Dc), FColor(PenColorOf(Dc)), FLines(Dc, 2, false, Points, Counts), FBack(Back) {}

  void Add(const std::vector<TCADPoint3D>& Pairs) {
    for (size_t I = 0; I + 1 < Pairs.size(); I += 2) {
      const TPoint Piece[2] = {LogicalOf(FBack, Pairs[I]), LogicalOf(FBack, Pairs[I + 1])};
      if (Piece[0] == Piece[1])
        SetPixel(FDc, Piece[0].X, Piece[0].Y, FColor);
      else
        FLines.Add(Piece);
    }
  }

private:
  HDC FDc;
  COLORREF FColor;
  TFigureBatch FLines;
  const TRecordedMetric* FBack;
};

// The arcs of a band's comment, read and checked.
struct TBandComment {
  TCommentPattern Pattern;
  std::vector<TRecordedBandArc> Arcs;
};

// The most pieces an arc of a band's comment is cut in (a drawing's curves
// are cut in 4,096 at most).
constexpr Cardinal MaxBandArcPieces = 1 << 16;
// The bytes of an arc in the comment: nine doubles and its pieces; an arc
// that drifts (DriftBit in its pieces) two doubles more, then a line's arc
// that names its band (BandBit) two more.
constexpr size_t BandArcBytes = 9 * 8 + 4;
constexpr Cardinal DriftBit = 0x80000000;
constexpr Cardinal BandBit = 0x40000000;
// Logical coordinates lie within 32 bits: an arc beyond them is no
// recording's.
constexpr Double MaxBandCoordinate = 2147483647.0;

bool ReadBandComment(const Byte* Data, size_t Size, TBandComment& Out) {
  try {
    TByteReader R(Data, Size, "band comment");
    if (!ReadPattern(R, Out.Pattern)) return false;
    const Cardinal Count = R.U32();
    if (Count == 0) return false;
    R.NeedItems(Count, BandArcBytes);
    Out.Arcs.resize(Count);
    for (TRecordedBandArc& A : Out.Arcs) {
      for (Double* V : {&A.CentreX, &A.CentreY, &A.UX, &A.UY, &A.VX, &A.VY, &A.Sweep, &A.Half1, &A.Half2}) {
        *V = R.F64();
        if (!std::isfinite(*V)) return false;
      }
      A.Pieces = R.U32();
      const bool Drifts = (A.Pieces & DriftBit) != 0, Banded = (A.Pieces & BandBit) != 0;
      A.Pieces &= ~(DriftBit | BandBit);
      if (Drifts) {
        A.DriftX = R.F64();
        A.DriftY = R.F64();
        if (!std::isfinite(A.DriftX) || !std::isfinite(A.DriftY)) return false;
      }
      if (Banded) {
        A.Band1 = R.F64();
        A.Band2 = R.F64();
        // Only a line names a band, of half widths as a band's are.
        if (A.Half1 != 0 || A.Half2 != 0 || !(A.Band1 > 0 && A.Band1 <= 1) || !(A.Band2 > 0 && A.Band2 <= 1))
          return false;
      }
      const Double U = std::hypot(A.UX, A.UY), V = std::hypot(A.VX, A.VY);
      const Double Reach = std::max(std::fabs(A.CentreX), std::fabs(A.CentreY)) + 3 * std::max(U, V) +
                           2 * std::numbers::pi * std::hypot(A.DriftX, A.DriftY);
      // An arc whose axes span the plane, its band reaching its centre at
      // most, as the recording gives it.
      if (!(std::fabs(A.UX * A.VY - A.UY * A.VX) > 1e-9 * U * V) || !(Reach < MaxBandCoordinate) ||
          !(A.Sweep > 0 && A.Sweep <= 2 * std::numbers::pi + 1e-9) || !(A.Half1 >= 0 && A.Half1 <= 1) ||
          !(A.Half2 >= 0 && A.Half2 <= 1) || A.Pieces == 0 || A.Pieces > MaxBandArcPieces)
        return false;
    }
    return true;
  } catch (const EReadError&) {
    return false;
  }
}

// The dashes of a band filled a batch at a time, each the polygon of its
// pieces' outer ends forward and inner ends back (one figure however many
// pieces of the arc it spans), all turning the same way, so that the
// winding rule fills where any of them lies. Those of a band of no width
// (a line recorded as a band is) are drawn in the pen, each the line
// through its pieces' ends, one within a logical unit a single pixel.
class TDashBatch {
public:
  // Dashes wholly outside Window (when given, in the recording's units) are
  // passed over; Back (when given) takes the points to those units.
  TDashBatch(HDC Dc, const TcdDashWindow* Window, bool Lines, const TRecordedMetric* Back)
      : FDc(Dc), FLines(Lines), FOldMode(Lines ? 0 : SetPolyFillMode(Dc, WINDING)), FColor(PenColorOf(Dc)),
        FBounded(Window != nullptr), FBack(Back) {
    if (Window) FWindow = *Window;
  }
  ~TDashBatch() {
    Flush();
    if (!FLines) SetPolyFillMode(FDc, FOldMode);
  }
  TDashBatch(const TDashBatch&) = delete;
  TDashBatch& operator=(const TDashBatch&) = delete;

  // The sides of the next end of a dash (a line's: Out alone); Starts for
  // the first of a dash.
  void Add(bool Starts, const TCADPoint3D& Out, const TCADPoint3D& In) {
    if (Starts) EndDash();
    FOut.push_back(LogicalOf(FBack, Out));
    if (!FLines) FIn.push_back(LogicalOf(FBack, In));
  }

  void Flush() {
    EndDash();
    if (FCounts.empty()) return;
    if (FLines)
      PolyPolyline(FDc, FPoints.data(), FCounts.data(), static_cast<Integer>(FCounts.size()));
    else
      PolyPolygon(FDc, FPoints.data(), FCounts.data(), static_cast<Integer>(FCounts.size()));
    FPoints.clear();
    FCounts.clear();
  }

private:
  void EndDash() {
    if (FOut.size() < (FLines ? 1 : 2)) {
      FOut.clear();
      FIn.clear();
      return;
    }
    Integer X0 = FOut[0].X, X1 = X0, Y0 = FOut[0].Y, Y1 = Y0;
    for (const std::vector<TPoint>* Side : {&FOut, &FIn})
      for (const TPoint& P : *Side) {
        X0 = std::min(X0, P.X);
        X1 = std::max(X1, P.X);
        Y0 = std::min(Y0, P.Y);
        Y1 = std::max(Y1, P.Y);
      }
    const bool Off = FBounded && (X1 < FWindow.Left || X0 > FWindow.Right || Y1 < FWindow.Top || Y0 > FWindow.Bottom);
    if (Off || (FLines && X0 == X1 && Y0 == Y1)) {
      if (!Off) SetPixel(FDc, X0, Y0, FColor);
      FOut.clear();
      FIn.clear();
      return;
    }
    const size_t Start = FPoints.size();
    FPoints.insert(FPoints.end(), FOut.begin(), FOut.end());
    FPoints.insert(FPoints.end(), FIn.rbegin(), FIn.rend());
    FOut.clear();
    FIn.clear();
    Double Twice = 0;
    for (size_t K = Start; !FLines && K < FPoints.size(); ++K) {
      const TPoint &A = FPoints[K], &B = FPoints[K + 1 < FPoints.size() ? K + 1 : Start];
      Twice += static_cast<Double>(A.X) * B.Y - static_cast<Double>(B.X) * A.Y;
    }
    if (Twice > 0) std::reverse(FPoints.begin() + static_cast<std::ptrdiff_t>(Start), FPoints.end());
    FCounts.push_back(static_cast<Integer>(FPoints.size() - Start));
    if (FPoints.size() >= BatchPoints) Flush();
  }

  HDC FDc;
  bool FLines;
  Integer FOldMode;
  COLORREF FColor;
  bool FBounded;
  TcdDashWindow FWindow;
  const TRecordedMetric* FBack;
  std::vector<TPoint> FOut, FIn, FPoints;
  std::vector<Integer> FCounts;
};

}  // namespace

void PlaneStretches(Double A, Double B, Double C, Double D, Double& Most, Double& Least) {
  const Double Half = (A * A + B * B + C * C + D * D) / 2;
  const Double Spread = std::hypot((A * A + B * B - C * C - D * D) / 2, A * C + B * D);
  Most = std::sqrt(Half + Spread);
  Least = std::sqrt(std::max(0.0, Half - Spread));
}

Cardinal RecordedPatternNumber(const TcdLines& Lines, Double Scale, const TRecordedMetric& Metric) {
  const Integer Elements = Lines.ElementCount();
  TRecordedMetric Back;
  if (Elements < 2 || Elements > MaxRecordedDashElements || !std::isfinite(Scale) || Scale < 1e-6 ||
      !Inverted(Metric, Back))
    return 0;
  // The figures of a drawing come one after another on a few patterns: the
  // number given last on this thread, when asked for the same pattern again
  // of the same table, is given without its key being made and looked up
  // (a flat profile of 200,000 dashed lines painted at the window's scale
  // asks once a line).
  TPlayedTable& Played = PlayedTable();
  const bool Local = Played.Depth > 0;
  thread_local struct {
    std::vector<Single> Elements;
    Double Scale = 0;
    TRecordedMetric Metric;
    bool Local = false;
    UInt64 Generation = 0;
    Cardinal Number = 0;
  } Last;
  const auto SameAsLast = [&] {
    if (Last.Number == 0 || Last.Local != Local || (Local && Last.Generation != Played.Generation) ||
        Last.Scale != Scale || Last.Elements.size() != static_cast<size_t>(Elements) ||
        Last.Metric.XX != Metric.XX || Last.Metric.XY != Metric.XY || Last.Metric.YX != Metric.YX ||
        Last.Metric.YY != Metric.YY)
      return false;
    for (Integer I = 0; I < Elements; ++I) {
      const Single E = Lines.ElementAt(I);
      // Bit for bit, as the key compares them.
      if (std::memcmp(&E, &Last.Elements[static_cast<size_t>(I)], sizeof E) != 0) return false;
    }
    return true;
  };
  if (SameAsLast()) return Last.Number;
  const auto Remember = [&](Cardinal Number) {
    Last.Elements.resize(static_cast<size_t>(Elements));
    for (Integer I = 0; I < Elements; ++I) Last.Elements[static_cast<size_t>(I)] = Lines.ElementAt(I);
    Last.Scale = Scale;
    Last.Metric = Metric;
    Last.Local = Local;
    Last.Generation = Played.Generation;
    Last.Number = Number;
    return Number;
  };
  // The pattern's bytes as a comment holds them, then the metric's: its key.
  std::vector<Byte> Key;
  PutPattern(Key, Lines, Scale);
  for (const Double V : {Metric.XX, Metric.XY, Metric.YX, Metric.YY}) PutF64(Key, V);
  std::string Bytes(Key.begin(), Key.end());
  TPatternTable& T = Local ? Played.Table : PatternTable();
  std::lock_guard<std::mutex> Hold(T.Lock);
  if (const auto It = T.ByBytes.find(Bytes); It != T.ByBytes.end()) return Remember(It->second);
  if (T.Patterns.size() >= MaxTablePatterns || T.Elements + static_cast<size_t>(Elements) > MaxTableElements) return 0;
  TTablePattern& P = T.Patterns.emplace_back();
  for (Integer I = 0; I < Elements; ++I) P.Lines.AddDashLength(Lines.ElementAt(I));
  P.Lines.SetPatternScale(Scale);
  P.Metric = Metric;
  P.Back = Back;
  T.Elements += static_cast<size_t>(Elements);
  const auto Number = static_cast<Cardinal>(T.Patterns.size()) | (Local ? PlayedPatternBit : 0);
  T.ByBytes.emplace(std::move(Bytes), Number);
  return Remember(Number);
}

TPlayedPatterns::TPlayedPatterns() { ++PlayedTable().Depth; }

TPlayedPatterns::~TPlayedPatterns() {
  TPlayedTable& Played = PlayedTable();
  if (--Played.Depth > 0) return;
  Played.Table.Patterns.clear();
  Played.Table.ByBytes.clear();
  Played.Table.Elements = 0;
  ++Played.Generation;
}

namespace {

void PutArcs(std::vector<Byte>& Out, const std::vector<TRecordedBandArc>& Arcs) {
  Put32(Out, static_cast<Cardinal>(Arcs.size()));
  for (const TRecordedBandArc& A : Arcs) {
    for (const Double V : {A.CentreX, A.CentreY, A.UX, A.UY, A.VX, A.VY, A.Sweep, A.Half1, A.Half2}) PutF64(Out, V);
    const bool Drifts = A.DriftX != 0 || A.DriftY != 0;
    const bool Banded = A.Band1 > 0 && A.Band2 > 0;
    Put32(Out, A.Pieces | (Drifts ? DriftBit : 0) | (Banded ? BandBit : 0));
    if (Drifts) {
      PutF64(Out, A.DriftX);
      PutF64(Out, A.DriftY);
    }
    if (Banded) {
      PutF64(Out, A.Band1);
      PutF64(Out, A.Band2);
    }
  }
}

// A polyline of straight segments, each its own part (a polyline of
// chords, a line), needs no list.
void PutParts(std::vector<Byte>& Out, const std::vector<TcdDashPart>& Parts, size_t Count) {
  bool Segments = Parts.size() + 1 == Count;
  for (size_t I = 0; Segments && I < Parts.size(); ++I) Segments = Parts[I].First == I && !Parts[I].Chain;
  if (Segments) {
    Put32(Out, EverySegment);
    return;
  }
  Put32(Out, static_cast<Cardinal>(Parts.size()));
  for (const TcdDashPart& P : Parts) Put32(Out, static_cast<Cardinal>(P.First) | (P.Chain ? ChainBit : 0));
}

// The points' depths after the parts, when the figure has them.
void PutDepths(std::vector<Byte>& Out, const std::vector<Single>& Depths) {
  if (Depths.empty()) return;
  Put32(Out, static_cast<Cardinal>(Depths.size()));
  for (const Single D : Depths) {
    Cardinal V = 0;
    std::memcpy(&V, &D, 4);
    Put32(Out, V);
  }
}

// The parts' own lengths after those, when some are given.
void PutLengths(std::vector<Byte>& Out, const std::vector<TRecordedPartLength>& Lengths) {
  if (Lengths.empty()) return;
  Put32(Out, LengthsMark);
  Put32(Out, static_cast<Cardinal>(Lengths.size()));
  for (const TRecordedPartLength& L : Lengths) {
    Put32(Out, L.Part);
    PutF64(Out, L.Length);
  }
}

// Each point's way along the figure after those, when given (Ways, one
// for each of the Count points of Parts), as ReadWays reads them.
void PutWays(std::vector<Byte>& Out, const std::vector<TcdDashPart>& Parts, size_t Count,
             const std::vector<Double>& Ways) {
  if (Ways.empty() || Ways.size() != Count) return;
  Put32(Out, WaysMark);
  for (size_t K = 0; K < Parts.size(); ++K) {
    const size_t First = Parts[K].First, Last = LastOfPart(Parts, K, Count);
    const Double Own = Last > First ? std::max(0.0, Ways[Last] - Ways[First]) : 0;
    PutF64(Out, Own);
    long Before = 0;
    for (size_t I = First + 1; I < Last; ++I) {
      const Double Share = Own > 0 ? (Ways[I] - Ways[First]) / Own : 0;
      Before = std::clamp(std::lround(std::isfinite(Share) ? Share * 65535 : 0), Before, 65535L);
      Out.push_back(static_cast<Byte>(Before));
      Out.push_back(static_cast<Byte>(Before >> 8));
    }
  }
}

}  // namespace

std::vector<Byte> RecordedBandsComment(const TcdLines& Lines, Double Scale, const std::vector<TRecordedBandArc>& Arcs) {
  std::vector<Byte> Out;
  Out.reserve(24 + 4 * static_cast<size_t>(Lines.ElementCount()) + BandArcBytes * Arcs.size());
  Put32(Out, RecordedBandsTag);
  PutPattern(Out, Lines, Scale);
  PutArcs(Out, Arcs);
  return Out;
}

std::vector<Byte> RecordedBandsComment(Cardinal Pattern, const std::vector<TRecordedBandArc>& Arcs) {
  std::vector<Byte> Out;
  Out.reserve(16 + BandArcBytes * Arcs.size());
  Put32(Out, RecordedBandsTag);
  Put32(Out, NamedPatternVersion);
  Put32(Out, Pattern);
  PutArcs(Out, Arcs);
  return Out;
}

std::vector<Byte> RecordedDashesComment(Cardinal Pattern, const std::vector<TcdDashPart>& Parts, size_t Count,
                                        const std::vector<Single>& Depths,
                                        const std::vector<TRecordedPartLength>& Lengths,
                                        const std::vector<Double>& Ways) {
  std::vector<Byte> Out;
  Out.reserve(36 + 12 * Parts.size() + 4 * Depths.size() + 12 * Lengths.size() + 2 * Ways.size());
  Put32(Out, RecordedDashesTag);
  Put32(Out, NamedPatternVersion);
  Put32(Out, Pattern);
  PutParts(Out, Parts, Count);
  PutDepths(Out, Depths);
  PutLengths(Out, Lengths);
  PutWays(Out, Parts, Count, Ways);
  return Out;
}

namespace {

// The device pixels a unit of the segment from A to B spans as X shows it
// (none for a segment of no length). Recorded points lie within 32 bits:
// their squares are exact enough, and a repaint asks this of every segment.
Double SegmentStretch(const TCADPoint3D& A, const TCADPoint3D& B, const XFORM& X) {
  const Double DX = B.x - A.x, DY = B.y - A.y;
  const Double Square = DX * DX + DY * DY;
  if (!(Square > 0)) return 0;
  const Double SX = X.eM11 * DX + X.eM21 * DY, SY = X.eM12 * DX + X.eM22 * DY;
  return std::sqrt((SX * SX + SY * SY) / Square);
}

// Whether the pattern of Lines repeats within two pixels all along the part
// of the polyline Points from First to Last (Chain: along its segments, else
// straight from its first point to its last) as X shows it: the pixels a
// unit spans where X stretches the part most (a line played stretched
// across it, a map's background of no height, is drawn as long as it is,
// not as wide).
bool PartFinerThanTwoPixels(const TCADPoint3D* Points, size_t First, size_t Last, bool Chain, const TcdLines& Lines,
                            const XFORM& X) {
  Double Most = 0;
  for (size_t I = First; I < Last; I = Chain ? I + 1 : Last)
    Most = std::max(Most, SegmentStretch(Points[I], Points[Chain ? I + 1 : Last], X));
  return !(Most > 0) || Lines.IsFinerThan(2 / Most);
}

// PartFinerThanTwoPixels of the recorded points themselves (Points in the
// recording's units, X Dc's transform of them): a vector d of the recording
// is as long as Metric d in the plane the pattern runs in, and X takes it
// to the device as it is.
bool RecordedPartFinerThanTwoPixels(const TPoint* Points, size_t First, size_t Last, bool Chain,
                                    const TCommentPattern& Pattern, const XFORM& X) {
  const TRecordedMetric& M = Pattern.Metric;
  Double Most = 0;
  for (size_t I = First; I < Last; I = Chain ? I + 1 : Last) {
    const TPoint &A = Points[I], &B = Points[Chain ? I + 1 : Last];
    const Double DX = static_cast<Double>(B.X) - A.X, DY = static_cast<Double>(B.Y) - A.Y;
    const Double MX = M.XX * DX + M.YX * DY, MY = M.XY * DX + M.YY * DY;
    const Double Square = MX * MX + MY * MY;
    if (!(Square > 0)) continue;
    const Double SX = X.eM11 * DX + X.eM21 * DY, SY = X.eM12 * DX + X.eM22 * DY;
    Most = std::max(Most, (SX * SX + SY * SY) / Square);
  }
  Most = std::sqrt(Most);
  return !(Most > 0) || Pattern.Lines().IsFinerThan(2 / Most);
}

// The dashes of chains as spans of their recorded segments (a segment's
// points, the spans' ends as shares of its way), drawn a batch at a time
// with PolyPolylineSpans: each segment's line is stepped once and only its
// dashes are inked. A circle seen edge on or tilted, its chain a line
// thousands of pixels long across a view, has its dashes of a pixel or two
// drawn at what its pixels cost, not a figure each.
class TSpanBatch {
public:
  TSpanBatch(HDC Dc, std::vector<TPoint>& Points, std::vector<Integer>& Ends, std::vector<Double>& Shares)
      : FDc(Dc), FPoints(Points), FEnds(Ends), FShares(Shares) {
    Clear();
  }
  ~TSpanBatch() { Flush(); }
  TSpanBatch(const TSpanBatch&) = delete;
  TSpanBatch& operator=(const TSpanBatch&) = delete;

  // The segment from A to B, whose spans come next (ascending along it).
  void Segment(const TPoint& A, const TPoint& B) {
    if (FPoints.size() / 2 >= BatchPoints || FShares.size() >= BatchPoints) Flush();
    FPoints.push_back(A);
    FPoints.push_back(B);
    FEnds.push_back(static_cast<Integer>(FShares.size() / 2));
  }
  // A span of the last segment, from share From of its way to share To.
  void Span(Double From, Double To) {
    FShares.push_back(From);
    FShares.push_back(To);
    FEnds.back() = static_cast<Integer>(FShares.size() / 2);
  }
  // The shares, for spans appended in pairs as shares of a stretch of the
  // last segment from its share S0 to S1 (Appended after).
  std::vector<Double>& Shares() { return FShares; }
  void Appended(size_t From, Double S0, Double S1) {
    for (size_t I = From; I < FShares.size(); ++I) FShares[I] = S0 + (S1 - S0) * FShares[I];
    FEnds.back() = static_cast<Integer>(FShares.size() / 2);
  }

  void Flush() {
    if (!FEnds.empty())
      PolyPolylineSpans(FDc, FPoints.data(), FEnds.data(), static_cast<Integer>(FEnds.size()), FShares.data());
    Clear();
  }

private:
  void Clear() {
    FPoints.clear();
    FEnds.clear();
    FShares.clear();
  }

  HDC FDc;
  std::vector<TPoint>& FPoints;
  std::vector<Integer>& FEnds;
  std::vector<Double>& FShares;
};

// What the cut of a chain works with: its points as the pattern runs along
// them (repeated ones passed over) with the recorded point of each, its
// segments' lengths and whether each is drawn whole.
struct TChainWork {
  std::vector<TCADPoint3D> Chain;
  std::vector<TPoint> Recorded;
  std::vector<Double> Along, Lengths;
  std::vector<bool> Fine;
};

// How far (device pixels) the points of a chain may lie off the straight
// line of a run of its segments: a run is stepped as that one line.
constexpr Double RunTolerance = 0.25;

// The last segment of the run of the chain's segments that starts with
// segment First: the segments after it that go on the way it goes, their
// points within Tolerance of the line from its first point to the run's
// last in the plane the pattern runs in, each farther along it than the
// one before, and drawn whole or cut as the first is. The pattern runs
// along the run's line as along its segments, and its dashes lie where
// they lay on them (a circle seen edge on is two such runs, however many
// points it has; a circle the view flattens into a line is not: along its
// flattened arcs the pattern's steps are not even). A run is no longer than
// Longest, the most a segment is cut along (in the pattern's units).
size_t RunEnd(const TChainWork& Work, size_t First, Double Tolerance, Double Longest) {
  const std::vector<TCADPoint3D>& Chain = Work.Chain;
  const size_t Segments = Chain.size() - 1;
  const TCADPoint3D& O = Chain[First];
  Double UX = Chain[First + 1].x - O.x, UY = Chain[First + 1].y - O.y;
  const Double U = std::sqrt(UX * UX + UY * UY);
  if (!(U > 0) || !std::isfinite(U)) return First;
  UX /= U;
  UY /= U;
  // The slopes (across over along) of the lines from the first point that
  // pass within the tolerance of every point of the run but its last.
  Double Low = -Tolerance / U, High = Tolerance / U, Before = U, Length = Work.Lengths[First];
  size_t Last = First;
  for (size_t K = First + 1; K < Segments && Work.Fine[K] == Work.Fine[First]; ++K) {
    Length += Work.Lengths[K];
    if (!(Length <= Longest)) break;
    const Double DX = Chain[K + 1].x - O.x, DY = Chain[K + 1].y - O.y;
    const Double Along = DX * UX + DY * UY, Across = DY * UX - DX * UY;
    if (!(Along > Before)) break;
    const Double Slope = Across / Along;
    if (!(Slope >= Low && Slope <= High)) break;
    Low = std::max(Low, (Across - Tolerance) / Along);
    High = std::min(High, (Across + Tolerance) / Along);
    Before = Along;
    Last = K;
  }
  return Last;
}

// Cuts the chain of a part, points At from First to Last (Points as
// recorded) into Batch's spans: the pattern is laid on the chain as
// Cut.DashCurve lays it (its first and last dash stretched by half what is
// left over, whole patterns between them), each run of its segments that
// lies on one line (RunEnd, within a quarter of a pixel as X shows it) cut
// as that line from the pattern's phase where it starts (Spans, the dashes
// DashSegmentAtPhase gives), so that the pixels of a run are stepped once,
// whatever the axis its circle is seen edge on about. A segment along
// which the pattern repeats within two pixels as X plays it (the steps
// across a circle tilted nearly edge on) is drawn whole, the line the
// pixels show there, instead of being walked element by element into
// dashes that run together. False, nothing cut, where the chain is one
// DashCurve keeps as its segments or that holds no whole pattern, one with
// a segment longer than a run may be, or for a pattern that does not start
// with a dash: DashCurve cuts it. Ways, when given, holds each point's way
// along the figure as it was drawn (in the pattern's units): the pattern is
// laid along those lengths, the recorded points a picture of them.
bool CutChainIntoSpans(const TcdLines& Cut, const TcdDashSpans& Spans, const TCADPoint3D* At, const TPoint* Points,
                       const Double* Ways, size_t First, size_t Last, const XFORM& X, const TcdDashWindow* Window,
                       TChainWork& Work, TSpanBatch& Batch) {
  if (Cut.ElementCount() < 2 || !(Cut.ElementAt(0) > 0)) return false;
  std::vector<TCADPoint3D>& Chain = Work.Chain;
  std::vector<TPoint>& Recorded = Work.Recorded;
  std::vector<Double>& Ats = Work.Along;
  Chain.clear();
  Recorded.clear();
  Ats.clear();
  for (size_t I = First; I <= Last; ++I) {
    // (A point on the one before: the way to it goes on to the next.)
    if (!Chain.empty() && Chain.back() == At[I]) continue;
    Chain.push_back(At[I]);
    Recorded.push_back(Points[I]);
    if (Ways) Ats.push_back(Ways[I]);
  }
  if (Chain.size() < 2 || Cut.KeepsChainWhole(Chain.data(), Chain.size())) return false;
  const Double Scale = Cut.Scale();
  const Double P = Cut.Period() / Scale;
  const size_t Segments = Chain.size() - 1;
  // Each segment's length in the pattern's units, and whether the pattern
  // as shown (ShownPeriod) spans less than two pixels along it, as
  // IsFinerThan has it.
  const Double Shown = Cut.ShownPeriod();
  Work.Lengths.resize(Segments);
  Work.Fine.resize(Segments);
  Double Total = 0;
  for (size_t K = 0; K < Segments; ++K) {
    const Double DX = Chain[K + 1].x - Chain[K].x, DY = Chain[K + 1].y - Chain[K].y;
    const Double Square = DX * DX + DY * DY;
    const Double SX = X.eM11 * DX + X.eM21 * DY, SY = X.eM12 * DX + X.eM22 * DY;
    const Double Most = std::sqrt((SX * SX + SY * SY) / Square);
    Work.Lengths[K] = Ways ? std::max(0.0, Ats[K + 1] - Ats[K]) : std::sqrt(Square) / Scale;
    Work.Fine[K] = !(Most > 0) || (Shown > 0 && Shown * Most < 2);
    Total += Work.Lengths[K];
  }
  if (!(P > 0) || !std::isfinite(Total)) return false;
  // A segment cut along more patterns than a run holds is cut by DashCurve,
  // where the window shows it.
  const Double Used = 2 * (Cut.ElementCount() / 2);
  const Double Longest = 0.999 * P * std::min(1000.0, 16000.0 / Used);
  for (size_t K = 0; K < Segments; ++K)
    if (!Work.Fine[K] && !(Work.Lengths[K] <= Longest)) return false;
  // Whole patterns within a millionth of one count, as DashCurve counts them.
  const Double Whole = std::floor(Total / P + 1e-6);
  if (Whole < 1) return false;
  // The first dash runs from the start to Ends, the last from Total - Ends to
  // the end; between them the pattern repeats, its first element starting
  // at Shift and every P from there.
  const Double FirstDash = Cut.ElementAt(0);
  const Double Ends = (FirstDash + (Total - Whole * P)) / 2;
  const Double Shift = Ends - FirstDash;
  auto Within = [&](const TCADPoint3D& A, const TCADPoint3D& B) {
    return !Window || !(std::max(A.x, B.x) < Window->Left || std::min(A.x, B.x) > Window->Right ||
                        std::max(A.y, B.y) < Window->Top || std::min(A.y, B.y) > Window->Bottom);
  };
  // RunTolerance in the plane the pattern runs in, where X stretches it most.
  Double Most = 0, Least = 0;
  PlaneStretches(X.eM11, X.eM12, X.eM21, X.eM22, Most, Least);
  const Double Tolerance = Most > 0 ? RunTolerance / Most : 0;
  // A run is cut along 1,000 patterns at most, and into 16,000 points.
  Double From = 0;
  for (size_t K = 0; K < Segments;) {
    // The run of segments K to L, from chain point K to point L + 1.
    const size_t L = RunEnd(Work, K, Tolerance, Longest);
    Double To = From;
    for (size_t I = K; I <= L; ++I) To += Work.Lengths[I];
    if (L + 1 == Segments) To = Total;
    const TCADPoint3D &A = Chain[K], &B = Chain[L + 1];
    const TPoint &RA = Recorded[K], &RB = Recorded[L + 1];
    const bool Fine = Work.Fine[K];
    const Double Start = From, Length = To - From;
    From = To;
    K = L + 1;
    if (!Within(A, B)) continue;
    Batch.Segment(RA, RB);
    if (Fine) {
      Batch.Span(0, 1);
      continue;
    }
    // The share of the run's way to S along the chain.
    auto ShareOf = [&](Double S) { return Length > 0 ? std::clamp((S - Start) / Length, 0.0, 1.0) : 0.0; };
    auto Along = [&](Double F) { return TCADPoint3D{A.x + (B.x - A.x) * F, A.y + (B.y - A.y) * F, 0}; };
    // The stretch of the first dash, the repeating patterns, the last dash.
    const Double Middle0 = std::max(Start, Ends), Middle1 = std::min(To, Total - Ends);
    if (Start < Ends) Batch.Span(0, ShareOf(std::min(To, Ends)));
    if (Middle0 < Middle1) {
      const Double S0 = ShareOf(Middle0), S1 = ShareOf(Middle1);
      Double Phase = std::fmod(Middle0 - Shift, P);
      if (Phase < 0) Phase += P;
      const size_t Appended = Batch.Shares().size();
      // The stretch's own length where the chain's lengths are given.
      const Double Own = Ats.empty() ? 0 : Middle1 - Middle0;
      if (Spans.CutAtPhase(Along(S0), Along(S1), Phase, Batch.Shares(), Window, Own))
        Batch.Appended(Appended, S0, S1);
      else
        // Whole, as DashSegmentAtPhase keeps it (a dot where it has no length).
        Batch.Span(S0, Along(S0) == Along(S1) ? S0 : S1);
    }
    if (To > Total - Ends) Batch.Span(ShareOf(std::max(Start, Total - Ends)), 1);
  }
  return true;
}

// The arc's radius in the recording's units, as its pattern runs along it:
// an arc in a plane tilted away from the drawing's is an ellipse there, its
// longer axis the radius; a plan view that stretches one direction up to a
// hundredth more than the other is taken at the mean of the two, as the
// pattern's scale is. Most: the longer axis.
Double BandArcRadius(const TRecordedBandArc& A, Double& Most) {
  Double Least = 0;
  PlaneStretches(A.UX, A.UY, A.VX, A.VY, Most, Least);
  return Most > 1.01 * Least ? Most : std::sqrt(Most * Least);
}

// Whether the arc's pattern repeats within two pixels all along it as X
// shows it: the pixels a unit of its circle spans where X stretches the arc
// most (an arc seen nearly edge on, played stretched across its thin
// ellipse, is drawn as long as that ellipse, not as wide).
bool BandArcFinerThanTwoPixels(const TRecordedBandArc& A, const TcdLines& Lines, const XFORM& X) {
  Double Most = 0, Least = 0;
  const Double Radius = BandArcRadius(A, Most);
  PlaneStretches(X.eM11 * A.UX + X.eM21 * A.UY, X.eM12 * A.UX + X.eM22 * A.UY, X.eM11 * A.VX + X.eM21 * A.VY,
                 X.eM12 * A.VX + X.eM22 * A.VY, Most, Least);
  return Radius > 0 && Most > 0 && Lines.IsFinerThan(2 * Radius / Most);
}

// What the play of a dashed polyline works with: its parts' fineness, its
// points in the metric's plane, the pattern that cuts them, a chain and its
// pieces, the cut of a chain and the spans of its segments.
struct TLinePlay {
  std::vector<bool> Fine;
  std::vector<TCADPoint3D> At, Chain, Pieces;
  std::vector<Double> Lengths;
  // Each point's way where the comment gives some parts' own lengths.
  std::vector<Double> Ways;
  TcdLines Cut;
  TChainWork ChainWork;
  // The dashes of the pattern as spans, and the pattern of the table they
  // were made for (none: made for a comment's own pattern).
  std::optional<TcdDashSpans> Spans;
  const TcdLines* SpansOf = nullptr;
  std::vector<TPoint> SpanPoints;
  std::vector<Integer> SpanEnds;
  std::vector<Double> SpanShares;
  // The comment read, and the room of the pieces' batch.
  TDashComment Comment;
  std::vector<TPoint> PiecePoints;
  std::vector<Integer> PieceCounts;
};

}  // namespace

bool DrawRecordedBands(HDC Dc, const Byte* Data, size_t Size, const TPoint*, Integer) {
  TBandComment Comment;
  if (!ReadBandComment(Data, Size, Comment)) return false;
  TPlayWindow Play;
  const TCommentPattern& Pattern = Comment.Pattern;
  if (!PlayWindowOf(Dc, Pattern.Lines(), Pattern.Metric, Pattern.Back, Play)) return false;
  // The arcs in the metric's plane, where their pattern runs along them.
  const bool Measured = !Pattern.Metric.IsIdentity();
  if (Measured)
    for (TRecordedBandArc& A : Comment.Arcs) {
      Pattern.Metric.Apply(A.CentreX, A.CentreY, A.CentreX, A.CentreY);
      Pattern.Metric.Apply(A.UX, A.UY, A.UX, A.UY);
      Pattern.Metric.Apply(A.VX, A.VY, A.VX, A.VY);
      Pattern.Metric.Apply(A.DriftX, A.DriftY, A.DriftX, A.DriftY);
    }
  const TRecordedMetric* Back = Measured ? &Pattern.Back : nullptr;
  const TcdDashWindow* LogicalCut = Play.Bounded ? &Play.LogicalWindow : nullptr;
  // Where every arc's pattern repeats within two pixels the band is drawn
  // as recorded.
  std::vector<bool> Fine(Comment.Arcs.size());
  bool AllFine = true;
  for (size_t K = 0; K < Comment.Arcs.size(); ++K) {
    Fine[K] = BandArcFinerThanTwoPixels(Comment.Arcs[K], Pattern.Lines(), Play.Transform);
    AllFine = AllFine && Fine[K];
  }
  if (AllFine) return false;
  // The device pixels a unit of the metric's plane spans where the play
  // stretches it least.
  Double Greatest = 0, Least = 0;
  PlaneStretches(Play.Transform.eM11, Play.Transform.eM12, Play.Transform.eM21, Play.Transform.eM22, Greatest,
                 Least);
  TcdLines Cut = Pattern.Cutter();
  TDashBatch Batch(Dc, LogicalCut, false, Back), LineBatch(Dc, LogicalCut, true, Back);
  std::vector<TCADPoint3D> Chain, Pieces;
  for (size_t ArcIndex = 0; ArcIndex < Comment.Arcs.size(); ++ArcIndex) {
    const TRecordedBandArc& A = Comment.Arcs[ArcIndex];
    Double Most = 0;
    const Double Radius = BandArcRadius(A, Most);
    const Double Half = std::max(A.Half1, A.Half2);
    const Double Drift = A.Sweep * std::hypot(A.DriftX, A.DriftY);
    const Double Reach = Most * (1 + Half) + Drift;
    if (!Play.Meets(A.CentreX - Reach, A.CentreY - Reach, A.CentreX + Reach, A.CentreY + Reach)) continue;
    // The arc's pieces stray at most half a pixel from it, as drawn.
    const Integer Parts = cad_entities::ArcPieces(Most, A.Sweep, 0.5 / Play.Most, static_cast<Integer>(A.Pieces));
    Chain.clear();
    cad_entities::SweepAngles(0, A.Sweep / Parts, 0, Parts,
                              [&](int, Double C, Double S) { Chain.push_back({Radius * C, Radius * S, 0}); });
    // The angle of a point of the circle along the arc's sweep.
    auto Turned = [&](const TCADPoint3D& P) {
      Double T = std::atan2(P.y, P.x);
      if (T < -1e-9) T += 2 * std::numbers::pi;
      return std::clamp(T, 0.0, A.Sweep);
    };
    // A point of the circle as the recording shows it (moved on as far as
    // the arc has climbed there), and the vector from the centre to the
    // arc along its radius there.
    const bool Drifts = Drift > 0;
    // (The chain's points lie within the radius, whose square a double
    // holds: a band's millions of dashes each take four of them here.)
    auto OnArc = [&](const TCADPoint3D& P, Double& X, Double& Y, Double& RX, Double& RY) {
      const Double Norm = std::sqrt(P.x * P.x + P.y * P.y);
      const Double C = Norm > 0 ? P.x / Norm : 1, S = Norm > 0 ? P.y / Norm : 0;
      X = A.CentreX + (A.UX * P.x + A.VX * P.y) / Radius;
      Y = A.CentreY + (A.UY * P.x + A.VY * P.y) / Radius;
      if (Drifts) {
        const Double T = Turned(P);
        X += A.DriftX * T;
        Y += A.DriftY * T;
      }
      RX = A.UX * C + A.VX * S;
      RY = A.UY * C + A.VY * S;
    };
    // Nearer the centre than Inner (a share of the radius) the pattern
    // repeats within two pixels, as it does along the whole of a finer one:
    // the dashes of a band that reaches in there stop there, and the band
    // within is filled whole (the dashes of a band as wide as its diameter
    // all meet at its centre). An arc whose pattern repeats within two
    // pixels all along it is filled whole.
    const Double Inner = 2 / (Pattern.Lines().ShownPeriod() * Play.Most);
    // A band of no width is a line: its dashes (or the whole of it) drawn
    // in the pen.
    const bool Line = A.Half1 == 0 && A.Half2 == 0;
    const bool Split = !Line && 1 - std::min(A.Half1, A.Half2) < Inner;
    if (Line && Fine[ArcIndex]) {
      for (size_t K = 0; K < Chain.size(); ++K) {
        Double X = 0, Y = 0, RX = 0, RY = 0;
        OnArc(Chain[K], X, Y, RX, RY);
        LineBatch.Add(K == 0, {X, Y, 0}, {});
      }
      continue;
    }
    // The dashes of a wide polyline's line lie on those of its band, which
    // the band's comment right after this one cuts the same way: where the
    // band is a pixel wide or more on each side of it as played (its radii
    // no shorter than the arc's shorter axis, stretched no less than the
    // transform's least), their fills and outlines hold every pixel of the
    // line's dashes, which are not drawn a second time.
    if (Line && A.Band1 > 0 && A.Band2 > 0) {
      Double Longer = 0, Shorter = 0;
      PlaneStretches(A.UX, A.UY, A.VX, A.VY, Longer, Shorter);
      if (std::min(A.Band1, A.Band2) * Shorter * Least >= 1) continue;
    }
    if (Split || Fine[ArcIndex])
      for (size_t K = 0; K < Chain.size(); ++K) {
        Double X = 0, Y = 0, RX = 0, RY = 0;
        OnArc(Chain[K], X, Y, RX, RY);
        const Double H = A.Half1 + (A.Half2 - A.Half1) * static_cast<Double>(K) / static_cast<Double>(Parts);
        const Double Filled = Fine[ArcIndex] ? -H : 1 - Inner;
        Batch.Add(K == 0, {X - Filled * RX, Y - Filled * RY, 0}, {X - H * RX, Y - H * RY, 0});
      }
    if (Fine[ArcIndex]) continue;
    // The arc is cut on its circle, (Radius cos t, Radius sin t) for t from 0
    // to Sweep, which the recording shows at Centre + (U x + V y) / Radius.
    // The pattern is passed over outside the box, on the circle, of the
    // pieces of the arc that meet the window widened by the band and a
    // pixel (a dash whose middle lies off the view may reach into it): an
    // arc seen edge on, its circle a line in the recording, has its dashes
    // cut where the view shows it only.
    TcdDashWindow Window;
    if (Play.Bounded) {
      const TcdDashWindow& W = Play.Window;
      const Double Wide = Most * Half + 1 / Play.Most;
      bool Any = false;
      Double PX = 0, PY = 0, RX = 0, RY = 0;
      OnArc(Chain[0], PX, PY, RX, RY);
      for (size_t K = 0; K + 1 < Chain.size(); ++K) {
        Double QX = 0, QY = 0;
        OnArc(Chain[K + 1], QX, QY, RX, RY);
        const bool Meets = !(std::max(PX, QX) + Wide < W.Left || std::min(PX, QX) - Wide > W.Right ||
                             std::max(PY, QY) + Wide < W.Top || std::min(PY, QY) - Wide > W.Bottom);
        PX = QX;
        PY = QY;
        if (!Meets) continue;
        for (const TCADPoint3D& C : {Chain[K], Chain[K + 1]}) {
          Window = Any ? TcdDashWindow{std::min(Window.Left, C.x), std::min(Window.Top, C.y),
                                       std::max(Window.Right, C.x), std::max(Window.Bottom, C.y)}
                       : TcdDashWindow{C.x, C.y, C.x, C.y};
          Any = true;
        }
      }
      if (!Any) continue;
    }
    Pieces.clear();
    Cut.DashCurve(Chain, Pieces, false, Play.Bounded ? &Window : nullptr);
    // Each dash widened along the radii of the drawing's arc, its width as
    // far along the arc as its points lie; a piece that starts where the one
    // before it ends (a dash over a point of the chain) goes on its dash.
    auto Sides = [&](bool Starts, const TCADPoint3D& P) {
      Double X = 0, Y = 0, RX = 0, RY = 0;
      OnArc(P, X, Y, RX, RY);
      Double H = A.Half1;
      if (A.Half2 != A.Half1) H += (A.Half2 - A.Half1) * Turned(P) / A.Sweep;
      const Double In = Split ? 1 - Inner : H;
      if (Line)
        LineBatch.Add(Starts, {X, Y, 0}, {});
      else
        Batch.Add(Starts, {X + H * RX, Y + H * RY, 0}, {X - In * RX, Y - In * RY, 0});
    };
    for (size_t K = 0; K + 1 < Pieces.size(); K += 2) {
      const bool Goes = K > 0 && Pieces[K].x == Pieces[K - 1].x && Pieces[K].y == Pieces[K - 1].y;
      if (!Goes) Sides(true, Pieces[K]);
      Sides(false, Pieces[K + 1]);
    }
  }
  return true;
}

std::vector<Byte> RecordedDashesComment(const TcdLines& Lines, Double Scale, const std::vector<TcdDashPart>& Parts,
                                        size_t Count, const std::vector<Single>& Depths,
                                        const std::vector<TRecordedPartLength>& Lengths,
                                        const std::vector<Double>& Ways) {
  std::vector<Byte> Out;
  Out.reserve(44 + 4 * static_cast<size_t>(Lines.ElementCount()) + 4 * Parts.size() + 4 * Depths.size() +
              12 * Lengths.size() + 8 * Parts.size() + 2 * Ways.size());
  Put32(Out, RecordedDashesTag);
  PutPattern(Out, Lines, Scale);
  PutParts(Out, Parts, Count);
  PutDepths(Out, Depths);
  PutLengths(Out, Lengths);
  PutWays(Out, Parts, Count, Ways);
  return Out;
}

namespace {

// A recorded point as the player measures it (InMetricPlane, its depth in z).
TCADPoint3D PlayedPoint(const TRecordedMetric& Metric, const std::vector<TPoint>& Device,
                        const std::vector<Single>& Depths, size_t I) {
  TCADPoint3D A{0, 0, Depths.empty() ? 0.0 : Depths[I]};
  Metric.Apply(Device[I].X, Device[I].Y, A.x, A.y);
  return A;
}

}  // namespace

std::vector<TRecordedPartLength> RecordedPartLengths(const TcdLines& Lines, Double Scale,
                                                     const TRecordedMetric& Metric, const std::vector<TPoint>& Device,
                                                     const std::vector<Single>& Depths,
                                                     const std::vector<TcdDashPart>& Parts,
                                                     const std::vector<Double>& Ways) {
  std::vector<TRecordedPartLength> Out;
  const Double P = Lines.Scale() > 0 ? Lines.Period() / Lines.Scale() : 0;
  if (!(P > 0) || !std::isfinite(P) || !(Scale > 0) || Ways.size() != Device.size()) return Out;
  auto At = [&](size_t I) { return PlayedPoint(Metric, Device, Depths, I); };
  for (size_t K = 0; K < Parts.size(); ++K) {
    const size_t First = Parts[K].First, Last = K + 1 < Parts.size() ? Parts[K + 1].First : Device.size() - 1;
    if (First >= Last || Last >= Device.size()) continue;
    Double Recorded = 0;
    if (Parts[K].Chain)
      for (size_t I = First; I < Last; ++I) Recorded += Distance3D(At(I), At(I + 1));
    else
      Recorded = Distance3D(At(First), At(Last));
    Recorded /= Scale;
    const Double Own = Ways[Last] - Ways[First];
    if (!std::isfinite(Own) || !(Own >= 0) || !std::isfinite(Recorded)) continue;
    // Whole patterns counted as the cutters count them, within a millionth.
    const bool Other = std::floor(Own / P + 1e-6) != std::floor(Recorded / P + 1e-6);
    if (Other || std::fabs(Own - Recorded) * Scale > 2) Out.push_back({static_cast<Cardinal>(K), Own});
  }
  return Out;
}

std::vector<Double> RecordedPointWays(Double Scale, const TRecordedMetric& Metric, const std::vector<TPoint>& Device,
                                      const std::vector<Single>& Depths, const std::vector<TcdDashPart>& Parts,
                                      const std::vector<Double>& Ways) {
  if (!(Scale > 0) || !std::isfinite(Scale) || Ways.size() != Device.size() || Device.size() < 2) return {};
  auto At = [&](size_t I) { return PlayedPoint(Metric, Device, Depths, I); };
  std::vector<Double> Along;
  for (size_t K = 0; K < Parts.size(); ++K) {
    const size_t First = Parts[K].First, Last = K + 1 < Parts.size() ? Parts[K + 1].First : Device.size() - 1;
    if (!Parts[K].Chain || First + 1 >= Last || Last >= Device.size()) continue;
    // The recorded way to each point of the part, and where the player
    // would lay the part's own length over it (in proportion).
    Along.assign(1, 0);
    for (size_t I = First; I < Last; ++I) Along.push_back(Along.back() + Distance3D(At(I), At(I + 1)) / Scale);
    const Double Own = Ways[Last] - Ways[First], Recorded = Along.back();
    if (!(Recorded > 0) || !std::isfinite(Own) || !std::isfinite(Recorded)) continue;
    for (size_t I = First + 1; I < Last; ++I) {
      const Double Proportional = Along[I - First] * Own / Recorded;
      // Half a recording unit off: the dashes of the last zoom the
      // recording holds for would lie elsewhere than the next zoom's.
      if (std::fabs(Proportional - (Ways[I] - Ways[First])) * Scale > 0.5) {
        std::vector<Double> Out(Ways.size());
        for (size_t P = 0; P < Ways.size(); ++P) Out[P] = P > 0 ? std::max(Out[P - 1], Ways[P]) : Ways[P];
        return Out;
      }
    }
  }
  return {};
}

namespace {

// DrawRecordedDashesLine, the pattern laid along Ways where they are given
// (DrawCommentedRecord).
bool DrawDashesLine(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count, const Double* Ways,
                    const TDcView* Known = nullptr) {
  if (Count < 2 || !Points) return false;
  const size_t N = static_cast<size_t>(Count);
  // What a play works with, kept from one figure to the next (a drawing's
  // thousands of small figures each come here).
  thread_local TLinePlay Work;
  TDashComment& Comment = Work.Comment;
  Comment.Clear();
  if (!ReadComment(Data, Size, N, Comment)) return false;
  const TCommentPattern& Pattern = Comment.Pattern;
  const std::vector<TcdDashPart>& Parts = Comment.Parts;
  auto LastOf = [&](size_t K) { return K + 1 < Parts.size() ? Parts[K + 1].First : N - 1; };
  // Where every part's pattern repeats within two pixels the polyline is
  // drawn as recorded, whatever the window: most of a drawing's small
  // figures are, and are passed on before anything else is made for them.
  TDcView Read;
  if (!Known && !ViewOf(Dc, Read)) return false;
  const TDcView& View = Known ? *Known : Read;
  const XFORM& X = View.Transform;
  std::vector<bool>& Fine = Work.Fine;
  Fine.assign(Parts.size(), false);
  bool AllFine = true;
  for (size_t K = 0; K < Parts.size(); ++K) {
    Fine[K] = RecordedPartFinerThanTwoPixels(Points, Parts[K].First, LastOf(K), Parts[K].Chain, Pattern, X);
    AllFine = AllFine && Fine[K];
  }
  if (AllFine) return false;
  TPlayWindow Play;
  if (!PlayWindowOf(Dc, Pattern.Lines(), Pattern.Metric, Pattern.Back, Play, &View)) return false;
  const bool Measured = !Pattern.Metric.IsIdentity();
  const TRecordedMetric* Back = Measured ? &Pattern.Back : nullptr;
  std::vector<TCADPoint3D>& At = Work.At;
  InMetricPlane(Pattern.Metric, Points, N, At);
  // A figure with depths is cut along its own length, as the picture cuts
  // it: the cutters measure the points in three dimensions.
  const bool Deep = !Comment.Depths.empty();
  for (size_t I = 0; Deep && I < N; ++I) At[I].z = Comment.Depths[I];
  TcdLines& Cut = Work.Cut;
  Cut.AssignPattern(Pattern.Lines());
  // Parts whose own lengths the comment holds have their pattern laid along
  // them, in proportion along their recorded segments; the others along
  // those segments, as recorded. Ways the comment holds for each point
  // hold for all of them.
  if (!Ways && !Comment.Ways.empty()) {
    Ways = Comment.Ways.data();
  } else if (!Ways && !Comment.Lengths.empty()) {
    std::vector<Double>& Own = Work.Ways;
    Own.assign(N, 0);
    const Double Unit = Cut.Scale();
    size_t L = 0;
    for (size_t K = 0; K < Parts.size(); ++K) {
      const size_t First = Parts[K].First, Last = LastOf(K);
      Double Recorded = 0;
      for (size_t I = First; I < Last; ++I) Recorded += Distance3D(At[I], At[I + 1]) / Unit;
      Double Stretch = 1;
      if (L < Comment.Lengths.size() && Comment.Lengths[L].Part == K) {
        if (Recorded > 0) Stretch = Comment.Lengths[L].Length / Recorded;
        ++L;
      }
      if (!std::isfinite(Stretch)) Stretch = 1;
      for (size_t I = First; I < Last; ++I) Own[I + 1] = Own[I] + Distance3D(At[I], At[I + 1]) / Unit * Stretch;
    }
    Ways = Own.data();
  }
  TPieceBatch Batch(Dc, Back, Work.PiecePoints, Work.PieceCounts);
  TSpanBatch SpanBatch(Dc, Work.SpanPoints, Work.SpanEnds, Work.SpanShares);
  bool SpansMade = false;
  std::vector<TCADPoint3D>& Chain = Work.Chain;
  std::vector<TCADPoint3D>& Pieces = Work.Pieces;
  std::vector<Double>& Lengths = Work.Lengths;
  for (size_t K = 0; K < Parts.size(); ++K) {
    const size_t First = Parts[K].First;
    const size_t Last = LastOf(K);
    if (Play.Bounded) {
      Double X0 = At[First].x, X1 = X0, Y0 = At[First].y, Y1 = Y0;
      for (size_t I = First + 1; I <= Last; ++I) {
        X0 = std::min(X0, At[I].x);
        X1 = std::max(X1, At[I].x);
        Y0 = std::min(Y0, At[I].y);
        Y1 = std::max(Y1, At[I].y);
      }
      if (!Play.Meets(X0, Y0, X1, Y1)) continue;
    }
    Pieces.clear();
    if (Fine[K]) {
      // The part as recorded: its segments (a straight part from its first
      // point to its last).
      for (size_t I = First; I < Last; I = Parts[K].Chain ? I + 1 : Last) {
        Pieces.push_back(At[I]);
        Pieces.push_back(At[Parts[K].Chain ? I + 1 : Last]);
      }
    } else if (Parts[K].Chain) {
      // The spans made for the first chain cut; a pattern of the table's
      // keeps them from one figure to the next.
      // (Spans are laid along the recorded plane: a chain with depths is
      // cut by DashCurve.)
      // The chain as DashCurve takes it: without the points that repeat the
      // one before, and with its segments' own lengths where given.
      auto CutChain = [&] {
        Chain.clear();
        Lengths.clear();
        Double Before = 0;
        for (size_t I = First; I <= Last; ++I) {
          if (!Chain.empty() && Chain.back() == At[I]) continue;
          if (Ways && !Chain.empty()) Lengths.push_back(std::max(0.0, Ways[I] - Before));
          if (Ways) Before = Ways[I];
          Chain.push_back(At[I]);
        }
        Cut.DashCurve(Chain, Pieces, false, Play.Cut(), Ways ? &Lengths : nullptr);
      };
      if (Deep) {
        CutChain();
        Batch.Add(Pieces);
        continue;
      }
      if (!SpansMade && (!Work.Spans || !Pattern.Named || Work.SpansOf != Pattern.Named)) {
        Work.Spans.emplace(Cut);
        Work.SpansOf = Pattern.Named;
      }
      SpansMade = true;
      if (CutChainIntoSpans(Cut, *Work.Spans, At.data(), Points, Ways, First, Last, Play.Transform, Play.Cut(),
                            Work.ChainWork, SpanBatch))
        continue;
      CutChain();
    } else {
      Cut.DashSegment(At[First], At[Last], Pieces, Play.Cut(), Ways ? Ways[Last] - Ways[First] : 0);
    }
    Batch.Add(Pieces);
  }
  return true;
}

}  // namespace

bool DrawRecordedDashesLine(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count) {
  return DrawDashesLine(Dc, Data, Size, Points, Count, nullptr);
}

std::vector<Byte> RecordedHatchComment(Cardinal Pattern, const std::vector<Single>& Shares) {
  std::vector<Byte> Out;
  Out.reserve(16 + 4 * Shares.size());
  Put32(Out, RecordedHatchTag);
  Put32(Out, NamedPatternVersion);
  Put32(Out, Pattern);
  Put32(Out, static_cast<Cardinal>(Shares.size()));
  for (const Single S : Shares) {
    Cardinal V = 0;
    std::memcpy(&V, &S, 4);
    Put32(Out, V);
  }
  return Out;
}

bool DrawRecordedHatchLines(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count) {
  if (Count < 2 || Count % 2 != 0 || !Points) return false;
  const size_t Pieces = static_cast<size_t>(Count) / 2;
  TCommentPattern Pattern;
  std::vector<Single> Shares;
  try {
    TByteReader R(Data, Size, "hatch comment");
    if (!ReadPattern(R, Pattern) || R.U32() != Pieces) return false;
    R.NeedItems(static_cast<Cardinal>(Pieces), 4);
    Shares.reserve(Pieces);
    for (size_t K = 0; K < Pieces; ++K) {
      const Single S = R.F32();
      if (!(S >= 0 && S <= 1)) return false;
      Shares.push_back(S);
    }
  } catch (const EReadError&) {
    return false;
  }
  TPlayWindow Play;
  if (!PlayWindowOf(Dc, Pattern.Lines(), Pattern.Metric, Pattern.Back, Play)) return false;
  const std::vector<TCADPoint3D> At = InMetricPlane(Pattern.Metric, Points, static_cast<size_t>(Count));
  // Where every piece's pattern repeats within two pixels the pieces are
  // drawn as recorded (PartFinerThanTwoPixels of each, the pattern's shown
  // length taken once: a record holds thousands of pieces).
  const Double Shown = Pattern.Lines().ShownPeriod();
  const XFORM& X = Play.Transform;
  std::vector<bool> Fine(Pieces);
  bool AllFine = true;
  for (size_t K = 0; K < Pieces; ++K) {
    const Double DX = At[2 * K + 1].x - At[2 * K].x, DY = At[2 * K + 1].y - At[2 * K].y;
    const Double PX = X.eM11 * DX + X.eM21 * DY, PY = X.eM12 * DX + X.eM22 * DY;
    const Double Length = DX * DX + DY * DY;
    const Double Most = Length > 0 ? std::sqrt((PX * PX + PY * PY) / Length) : 0;
    Fine[K] = !(Most > 0) || (Shown > 0 && Shown < 2 / Most);
    AllFine = AllFine && Fine[K];
  }
  if (AllFine) return false;
  // Each piece cut from its phase into the shares of its way its dashes
  // span, and those drawn a batch at a time: a hatch of many families plays
  // millions of dashes, whose points cost more than their pixels.
  const TcdLines& Lines = Pattern.Lines();
  const TcdDashSpans Spans(Lines);
  const Double Used = Lines.Period() / Lines.Scale();
  // The room is kept from one record to the next (thousands of them).
  thread_local std::vector<Double> Ways;
  thread_local std::vector<Integer> Ends;
  Ways.clear();
  Ends.clear();
  size_t First = 0;
  const auto Flush = [&](size_t Last) {
    PolyPolylineSpans(Dc, Points + 2 * First, Ends.data(), static_cast<Integer>(Last - First), Ways.data());
    Ways.clear();
    Ends.clear();
    First = Last;
  };
  for (size_t K = 0; K < Pieces; ++K) {
    const TCADPoint3D &A = At[2 * K], &B = At[2 * K + 1];
    if (Play.Meets(std::min(A.x, B.x), std::min(A.y, B.y), std::max(A.x, B.x), std::max(A.y, B.y)) &&
        (Fine[K] || !Spans.CutAtPhase(A, B, Shares[K] * Used, Ways, Play.Cut()))) {
      // Whole: the piece as recorded (a dot where it has no length).
      Ways.push_back(0);
      Ways.push_back(A.x == B.x && A.y == B.y ? 0 : 1);
    }
    Ends.push_back(static_cast<Integer>(Ways.size() / 2));
    if (Ways.size() >= BatchPoints) Flush(K + 1);
  }
  Flush(Pieces);
  return true;
}

// --- Pieces each dashed on its own (a mesh's edges) ---------------------------------------------------

std::vector<Byte> RecordedPiecesComment(Cardinal Pattern, size_t Pieces, const std::vector<Single>& Depths) {
  std::vector<Byte> Out;
  Out.reserve(20 + 4 * Depths.size());
  Put32(Out, RecordedPiecesTag);
  Put32(Out, NamedPatternVersion);
  Put32(Out, Pattern);
  Put32(Out, static_cast<Cardinal>(Pieces));
  PutDepths(Out, Depths);
  return Out;
}

namespace {

// DrawRecordedPieceLines, each piece cut along the length its Ways give
// where they are given (DrawCommentedRecord).
bool DrawPieceLines(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count, const Double* Ways) {
  if (Count < 2 || Count % 2 != 0 || !Points) return false;
  const size_t Pieces = static_cast<size_t>(Count) / 2;
  TCommentPattern Pattern;
  std::vector<Single> Depths;
  try {
    TByteReader R(Data, Size, "pieces comment");
    if (!ReadPattern(R, Pattern) || R.U32() != Pieces || !ReadDepths(R, 2 * Pieces, Depths)) return false;
  } catch (const EReadError&) {
    return false;
  }
  TPlayWindow Play;
  if (!PlayWindowOf(Dc, Pattern.Lines(), Pattern.Metric, Pattern.Back, Play)) return false;
  const bool Measured = !Pattern.Metric.IsIdentity();
  std::vector<TCADPoint3D> At = InMetricPlane(Pattern.Metric, Points, static_cast<size_t>(Count));
  // Pieces that climb across the view are cut along their own length.
  for (size_t I = 0; I < Depths.size(); ++I) At[I].z = Depths[I];
  // Where every piece's pattern repeats within two pixels the pieces are
  // drawn as recorded.
  std::vector<bool> Fine(Pieces);
  bool AllFine = true;
  for (size_t K = 0; K < Pieces; ++K) {
    Fine[K] = PartFinerThanTwoPixels(At.data(), 2 * K, 2 * K + 1, false, Pattern.Lines(), Play.Transform);
    AllFine = AllFine && Fine[K];
  }
  if (AllFine) return false;
  TcdLines Cut = Pattern.Cutter();
  TPieceBatch Batch(Dc, Measured ? &Pattern.Back : nullptr);
  std::vector<TCADPoint3D> Cuts;
  for (size_t K = 0; K < Pieces; ++K) {
    const TCADPoint3D &A = At[2 * K], &B = At[2 * K + 1];
    if (!Play.Meets(std::min(A.x, B.x), std::min(A.y, B.y), std::max(A.x, B.x), std::max(A.y, B.y))) continue;
    Cuts.clear();
    if (Fine[K]) {
      Cuts.push_back(A);
      Cuts.push_back(B);
    } else {
      Cut.DashSegment(A, B, Cuts, Play.Cut(), Ways ? Ways[2 * K + 1] - Ways[2 * K] : 0);
    }
    Batch.Add(Cuts);
  }
  return true;
}

}  // namespace

bool DrawRecordedPieceLines(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count) {
  return DrawPieceLines(Dc, Data, Size, Points, Count, nullptr);
}

void RegisterRecordedDashes() {
  static std::once_flag Once;
  std::call_once(Once, [] {
    RegisterCommentedLineDrawer(RecordedDashesTag, DrawRecordedDashesLine);
    RegisterCommentedLineDrawer(RecordedBandsTag, DrawRecordedBands);
    RegisterCommentedLineDrawer(RecordedHatchTag, DrawRecordedHatchLines);
    RegisterCommentedLineDrawer(RecordedPiecesTag, DrawRecordedPieceLines);
  });
}

bool DrawCommentedRecord(HDC Dc, const std::vector<Byte>& Comment, const TPoint* Points, Integer Count,
                         const Double* Ways) {
  if (Comment.size() < 4 || Count <= 0 || !Points) return false;
  const Cardinal Tag = static_cast<Cardinal>(Comment[0]) | static_cast<Cardinal>(Comment[1]) << 8 |
                       static_cast<Cardinal>(Comment[2]) << 16 | static_cast<Cardinal>(Comment[3]) << 24;
  // As the player hands a record over: only one that can show (its points'
  // box, widened by the pen and two pixels, meets what Dc shows).
  TDcView View;
  const bool Known = ViewOf(Dc, View);
  const XFORM& X = View.Transform;
  const TRect& Shown = View.Shown;
  if (Known && View.Shows && X.eM11 > 0 && X.eM22 > 0) {
    const TRect Box = PointsBox(Points, Count);
    const Double MX = View.Pen + 2 / X.eM11, MY = View.Pen + 2 / X.eM22;
    if (Box.Right + MX < Shown.Left || Box.Left - MX > Shown.Right || Box.Bottom + MY < Shown.Top ||
        Box.Top - MY > Shown.Bottom)
      return false;
  }
  const Byte* Data = Comment.data() + 4;
  const size_t Size = Comment.size() - 4;
  switch (Tag) {
    case RecordedDashesTag: return DrawDashesLine(Dc, Data, Size, Points, Count, Ways, Known ? &View : nullptr);
    case RecordedBandsTag: return DrawRecordedBands(Dc, Data, Size, Points, Count);
    case RecordedHatchTag: return DrawRecordedHatchLines(Dc, Data, Size, Points, Count);
    case RecordedPiecesTag: return DrawPieceLines(Dc, Data, Size, Points, Count, Ways);
    default: return false;
  }
}
