// Dashes cut where a recording is played: the comment that goes before the
// polyline of a dashed figure recorded into a metafile, and the drawer the
// metafile player hands that polyline to.
#include "cad/picture/RecordedDashes.h"

#include "cad/picture/DXFImageVisit.h"
#include "platform/classes/ByteReader.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr Cardinal CommentVersion = 1;
// In place of the parts: every segment of the polyline is a straight part.
constexpr Cardinal EverySegment = 0xFFFFFFFF;
constexpr Cardinal ChainBit = 0x80000000;
// The pieces drawn with one call.
constexpr size_t BatchPoints = size_t{1} << 16;

void Put32(std::vector<Byte>& Out, Cardinal V) {
  for (int I = 0; I < 4; ++I) Out.push_back(static_cast<Byte>(V >> (8 * I)));
}

void Put64(std::vector<Byte>& Out, UInt64 V) {
  for (int I = 0; I < 8; ++I) Out.push_back(static_cast<Byte>(V >> (8 * I)));
}

// The comment's data, read and checked against the polyline it goes with.
struct TDashComment {
  TcdLines Lines;
  std::vector<TcdDashPart> Parts;
};

bool ReadComment(const Byte* Data, size_t Size, size_t Count, TDashComment& Out) {
  try {
    TByteReader R(Data, Size, "dash comment");
    if (R.U32() != CommentVersion) return false;
    const Double Scale = R.F64();
    if (!std::isfinite(Scale) || Scale < 1e-6) return false;
    const Cardinal Elements = R.U32();
    if (Elements < 2 || Elements > static_cast<Cardinal>(MaxRecordedDashElements)) return false;
    R.NeedItems(Elements, 4);
    for (Cardinal I = 0; I < Elements; ++I) {
      const Single E = R.F32();
      if (!std::isfinite(E)) return false;
      Out.Lines.AddDashLength(E);
    }
    Out.Lines.SetPatternScale(Scale);
    const Cardinal Parts = R.U32();
    if (Parts == EverySegment) {
      for (size_t I = 0; I + 1 < Count; ++I) Out.Parts.push_back({I, false});
      return true;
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
    return true;
  } catch (const EReadError&) {
    return false;
  }
}

// The device pixels a logical unit spans where the transform stretches most,
// and least.
void Stretches(const XFORM& X, Double& Most, Double& Least) {
  const Double A = X.eM11, B = X.eM12, C = X.eM21, D = X.eM22;
  const Double Half = (A * A + B * B + C * C + D * D) / 2;
  const Double Spread = std::hypot((A * A + B * B - C * C - D * D) / 2, A * C + B * D);
  Most = std::sqrt(Half + Spread);
  Least = std::sqrt(std::max(0.0, Half - Spread));
}

// The logical box Dc can show: false when no bound is known (the transform
// turns, or the DC has no pixels: a printer, a recording).
bool ShownLogicalBox(HDC Dc, const XFORM& X, TRect& Box) {
  if (X.eM12 != 0 || X.eM21 != 0 || !GetDCImage(Dc)) return false;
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

// Logical coordinates of the pieces: the recorded points are whole units.
Integer Logical(Double V) {
  if (!(V > -2147483647.0)) return -2147483647;
  if (!(V < 2147483647.0)) return 2147483647;
  return static_cast<Integer>(std::lround(V));
}

// The pieces (points in pairs) drawn a batch at a time: a piece within one
// logical unit is a single pixel, as DrawSegmentPairs draws it.
class TPieceBatch {
public:
  explicit TPieceBatch(HDC Dc) : FDc(Dc), FColor(PenColorOf(Dc)) {}
  ~TPieceBatch() { Flush(); }
  TPieceBatch(const TPieceBatch&) = delete;
  TPieceBatch& operator=(const TPieceBatch&) = delete;

  void Add(const std::vector<TCADPoint3D>& Pairs) {
    for (size_t I = 0; I + 1 < Pairs.size(); I += 2) {
      const TPoint A{Logical(Pairs[I].x), Logical(Pairs[I].y)};
      const TPoint B{Logical(Pairs[I + 1].x), Logical(Pairs[I + 1].y)};
      if (A == B) {
        SetPixel(FDc, A.X, A.Y, FColor);
        continue;
      }
      FPoints.push_back(A);
      FPoints.push_back(B);
    }
    if (FPoints.size() >= BatchPoints) Flush();
  }

  void Flush() {
    const Integer Pieces = static_cast<Integer>(FPoints.size() / 2);
    if (Pieces == 0) return;
    if (static_cast<Integer>(FCounts.size()) < Pieces) FCounts.assign(static_cast<size_t>(Pieces), 2);
    PolyPolyline(FDc, FPoints.data(), FCounts.data(), Pieces);
    FPoints.clear();
  }

private:
  HDC FDc;
  COLORREF FColor;
  std::vector<TPoint> FPoints;
  std::vector<Integer> FCounts;
};

}  // namespace

std::vector<Byte> RecordedDashesComment(const TcdLines& Lines, Double Scale, const std::vector<TcdDashPart>& Parts,
                                        size_t Count) {
  std::vector<Byte> Out;
  const Integer Elements = Lines.ElementCount();
  Out.reserve(24 + 4 * static_cast<size_t>(Elements) + 4 * Parts.size());
  Put32(Out, RecordedDashesTag);
  Put32(Out, CommentVersion);
  UInt64 Bits = 0;
  std::memcpy(&Bits, &Scale, 8);
  Put64(Out, Bits);
  Put32(Out, static_cast<Cardinal>(Elements));
  for (Integer I = 0; I < Elements; ++I) {
    const Single E = Lines.ElementAt(I);
    Cardinal V = 0;
    std::memcpy(&V, &E, 4);
    Put32(Out, V);
  }
  // A polyline of straight segments, each its own part (a polyline of
  // chords, a line), needs no list.
  bool Segments = Parts.size() + 1 == Count;
  for (size_t I = 0; Segments && I < Parts.size(); ++I) Segments = Parts[I].First == I && !Parts[I].Chain;
  if (Segments) {
    Put32(Out, EverySegment);
    return Out;
  }
  Put32(Out, static_cast<Cardinal>(Parts.size()));
  for (const TcdDashPart& P : Parts) Put32(Out, static_cast<Cardinal>(P.First) | (P.Chain ? ChainBit : 0));
  return Out;
}

bool DrawRecordedDashesLine(HDC Dc, const Byte* Data, size_t Size, const TPoint* Points, Integer Count) {
  if (Count < 2 || !Points) return false;
  const size_t N = static_cast<size_t>(Count);
  TDashComment Comment;
  if (!ReadComment(Data, Size, N, Comment)) return false;
  XFORM X;
  if (!GetWorldTransform(Dc, &X)) return false;
  Double Most = 0, Least = 0;
  Stretches(X, Most, Least);
  if (!(Most > 0) || !std::isfinite(Most)) return false;
  // Two pixels of Dc, as ShortestShownPattern has them: the line itself.
  if (Comment.Lines.IsFinerThan(2 / Most)) return false;
  TRect Shown{0, 0, 0, 0};
  const bool Bounded = ShownLogicalBox(Dc, X, Shown) && Least > 0;
  // A part whose points lie farther off than the pen and a few pixels
  // cannot show: its dashes are not cut.
  const Double Margin = Bounded ? PenWidth(Dc) + 4 / Least : 0;
  const Double Left = Shown.Left - Margin, Right = Shown.Right + Margin;
  const Double Top = Shown.Top - Margin, Bottom = Shown.Bottom + Margin;
  const TcdDashWindow Window{Left, Top, Right, Bottom};
  const TcdDashWindow* Cut = Bounded ? &Window : nullptr;
  TPieceBatch Batch(Dc);
  std::vector<TCADPoint3D> Chain, Pieces;
  const std::vector<TcdDashPart>& Parts = Comment.Parts;
  for (size_t K = 0; K < Parts.size(); ++K) {
    const size_t First = Parts[K].First;
    const size_t Last = K + 1 < Parts.size() ? Parts[K + 1].First : N - 1;
    if (Bounded) {
      Double X0 = Points[First].X, X1 = X0, Y0 = Points[First].Y, Y1 = Y0;
      for (size_t I = First + 1; I <= Last; ++I) {
        X0 = std::min<Double>(X0, Points[I].X);
        X1 = std::max<Double>(X1, Points[I].X);
        Y0 = std::min<Double>(Y0, Points[I].Y);
        Y1 = std::max<Double>(Y1, Points[I].Y);
      }
      if (X1 < Left || X0 > Right || Y1 < Top || Y0 > Bottom) continue;
    }
    Pieces.clear();
    const TCADPoint3D A{static_cast<Double>(Points[First].X), static_cast<Double>(Points[First].Y), 0};
    const TCADPoint3D B{static_cast<Double>(Points[Last].X), static_cast<Double>(Points[Last].Y), 0};
    if (Parts[K].Chain) {
      Chain.clear();
      for (size_t I = First; I <= Last; ++I)
        Chain.push_back({static_cast<Double>(Points[I].X), static_cast<Double>(Points[I].Y), 0});
      Comment.Lines.DashCurve(Chain, Pieces, false, Cut);
    } else {
      Comment.Lines.DashSegment(A, B, Pieces, Cut);
    }
    Batch.Add(Pieces);
  }
  return true;
}

void RegisterRecordedDashes() {
  static std::once_flag Once;
  std::call_once(Once, [] { RegisterCommentedLineDrawer(RecordedDashesTag, DrawRecordedDashesLine); });
}
