// The band image's own rasteriser: fixed-point triangles with the top-left
// rule, one-pixel lines, a strip of rows per block of work.
#include "views/plangraphs/BandRaster.h"

#include "platform/classes/Workers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Corners further than this from the picture's origin (in pixels) are
// clipped before they are snapped, so that the fixed-point sums stay far
// inside 64 bits.
constexpr double Guard = 32768;
constexpr int64_t SubPixels = 256;
constexpr int64_t HalfPixel = SubPixels / 2;

int64_t FloorDiv(int64_t A, int64_t B) {  // B > 0
  const int64_t Q = A / B;
  return (A % B != 0 && A < 0) ? Q - 1 : Q;
}
int64_t CeilDiv(int64_t A, int64_t B) {  // B > 0
  const int64_t Q = A / B;
  return (A % B != 0 && A > 0) ? Q + 1 : Q;
}

bool Finite(const TRasterVertex& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.S); }
bool InsideGuard(const TRasterVertex& V) {
  return std::fabs(V.X) <= Guard && std::fabs(V.Y) <= Guard;
}

// What a strip draws into, and with what.
struct TStrip {
  Byte* const* Rows;
  Integer PixelBytes, Width;
  Integer RowFirst, RowEnd;  // the strip's rows [RowFirst, RowEnd)
  const std::array<TColor, 256>* Ramp;
  bool Blend;
  Byte Alpha;
};

Byte Mix(Byte Source, Byte Dest, Byte Alpha) {
  return static_cast<Byte>((Source * Alpha + Dest * (255 - Alpha) + 127) / 255);
}

void Put(const TStrip& T, Integer X, Integer Y, TColor Colour) {
  Byte* P = T.Rows[Y] + static_cast<size_t>(X) * static_cast<size_t>(T.PixelBytes);
  const auto C = static_cast<Cardinal>(Colour);
  const auto R = static_cast<Byte>(C & 255), G = static_cast<Byte>((C >> 8) & 255),
             B = static_cast<Byte>((C >> 16) & 255);
  if (!T.Blend || T.Alpha == 255) {
    P[0] = B;
    P[1] = G;
    P[2] = R;
    return;
  }
  P[0] = Mix(B, P[0], T.Alpha);
  P[1] = Mix(G, P[1], T.Alpha);
  P[2] = Mix(R, P[2], T.Alpha);
}

struct TFixed {
  int64_t X, Y;
  double S;
};

TFixed Snap(double X, double Y, double S) {
  return {static_cast<int64_t>(std::nearbyint(X * SubPixels)), static_cast<int64_t>(std::nearbyint(Y * SubPixels)), S};
}

void FillFixed(TFixed V0, TFixed V1, TFixed V2, const TStrip& T) {
  int64_t Area = (V1.X - V0.X) * (V2.Y - V0.Y) - (V1.Y - V0.Y) * (V2.X - V0.X);
  if (Area == 0) return;
  if (Area < 0) {
    std::swap(V1, V2);
    Area = -Area;
  }
  const int64_t YMin = std::min({V0.Y, V1.Y, V2.Y}), YMax = std::max({V0.Y, V1.Y, V2.Y});
  const int64_t XMin = std::min({V0.X, V1.X, V2.X}), XMax = std::max({V0.X, V1.X, V2.X});
  const int64_t RowFirst = std::max<int64_t>(T.RowFirst, CeilDiv(YMin - HalfPixel, SubPixels));
  const int64_t RowLast = std::min<int64_t>(T.RowEnd - 1, FloorDiv(YMax - HalfPixel, SubPixels));
  if (RowFirst > RowLast) return;
  const int64_t ColFirst = std::max<int64_t>(0, CeilDiv(XMin - HalfPixel, SubPixels));
  const int64_t ColLast = std::min<int64_t>(T.Width - 1, FloorDiv(XMax - HalfPixel, SubPixels));
  if (ColFirst > ColLast) return;

  struct TEdge {
    int64_t DX, DY, X, Y, Bias;
  };
  auto MakeEdge = [](const TFixed& From, const TFixed& To) {
    const int64_t DX = To.X - From.X, DY = To.Y - From.Y;
    // A centre on the edge belongs to the triangle when the edge is a top
    // or a left one (y grows downwards).
    const bool TopLeft = DY < 0 || (DY == 0 && DX > 0);
    return TEdge{DX, DY, From.X, From.Y, TopLeft ? 0 : 1};
  };
  const TEdge Edges[3] = {MakeEdge(V0, V1), MakeEdge(V1, V2), MakeEdge(V2, V0)};
  const std::array<TColor, 256>& Ramp = *T.Ramp;

  // The ramp coordinate as a plane over the snapped corners, per sub-pixel;
  // made at the first pixel (most triangles of a dense survey take none).
  double A = 0, B = 0;
  bool Plane = false;
  auto Paint = [&](int64_t Col, int64_t Row, int64_t YC) {
    if (!Plane) {
      const double DX1 = static_cast<double>(V1.X - V0.X), DY1 = static_cast<double>(V1.Y - V0.Y);
      const double DX2 = static_cast<double>(V2.X - V0.X), DY2 = static_cast<double>(V2.Y - V0.Y);
      const double Det = static_cast<double>(Area);
      A = ((V1.S - V0.S) * DY2 - (V2.S - V0.S) * DY1) / Det;
      B = ((V2.S - V0.S) * DX1 - (V1.S - V0.S) * DX2) / Det;
      Plane = true;
    }
    const double RowS = V0.S + B * static_cast<double>(YC - V0.Y);
    const double S = RowS + A * static_cast<double>(Col * SubPixels + HalfPixel - V0.X);
    Integer Texel = 0;
    if (S >= 1) Texel = 255;
    else if (S > 0) Texel = std::min<Integer>(255, static_cast<Integer>(S * 256));
    Put(T, static_cast<Integer>(Col), static_cast<Integer>(Row), Ramp[static_cast<size_t>(Texel)]);
  };

  if ((ColLast - ColFirst + 1) * (RowLast - RowFirst + 1) <= 64) {
    // A small box: every centre in it tested against the three edges.
    for (int64_t Row = RowFirst; Row <= RowLast; ++Row) {
      const int64_t YC = Row * SubPixels + HalfPixel;
      for (int64_t Col = ColFirst; Col <= ColLast; ++Col) {
        const int64_t XC = Col * SubPixels + HalfPixel;
        bool Inside = true;
        for (const TEdge& E : Edges) Inside = Inside && E.DX * (YC - E.Y) - E.DY * (XC - E.X) - E.Bias >= 0;
        if (Inside) Paint(Col, Row, YC);
      }
    }
    return;
  }
  for (int64_t Row = RowFirst; Row <= RowLast; ++Row) {
    const int64_t YC = Row * SubPixels + HalfPixel;
    int64_t Lo = ColFirst, Hi = ColLast;
    for (const TEdge& E : Edges) {
      // Inside: DX * (YC - Y) - DY * (XC - X) - Bias >= 0.
      const int64_t C = E.DX * (YC - E.Y) + E.DY * E.X - E.Bias;
      if (E.DY == 0) {
        if (C < 0) Hi = Lo - 1;
      } else if (E.DY > 0) {
        Hi = std::min(Hi, FloorDiv(FloorDiv(C, E.DY) - HalfPixel, SubPixels));
      } else {
        Lo = std::max(Lo, CeilDiv(CeilDiv(-C, -E.DY) - HalfPixel, SubPixels));
      }
    }
    for (int64_t Col = Lo; Col <= Hi; ++Col) Paint(Col, Row, YC);
  }
}

// A triangle with a corner beyond the guard: clipped to the guard's square
// (the ramp coordinate carried along), then drawn as a fan.
void FillClipped(const TRasterVertex& A, const TRasterVertex& B, const TRasterVertex& C, const TStrip& T) {
  struct TCorner {
    double X, Y, S;
  };
  std::vector<TCorner> Poly = {{A.X, A.Y, A.S}, {B.X, B.Y, B.S}, {C.X, C.Y, C.S}}, Next;
  // Keep the side where Sign * coordinate <= Guard.
  for (int Plane = 0; Plane < 4 && !Poly.empty(); ++Plane) {
    const bool OnX = Plane < 2;
    const double Sign = Plane % 2 == 0 ? 1 : -1;
    auto Dist = [&](const TCorner& P) { return Guard - Sign * (OnX ? P.X : P.Y); };
    Next.clear();
    for (size_t I = 0; I < Poly.size(); ++I) {
      const TCorner& P = Poly[I];
      const TCorner& Q = Poly[(I + 1) % Poly.size()];
      const double DP = Dist(P), DQ = Dist(Q);
      if (DP >= 0) Next.push_back(P);
      if ((DP >= 0) != (DQ >= 0)) {
        const double F = DP / (DP - DQ);
        Next.push_back({P.X + F * (Q.X - P.X), P.Y + F * (Q.Y - P.Y), P.S + F * (Q.S - P.S)});
      }
    }
    Poly.swap(Next);
  }
  if (Poly.size() < 3) return;
  const TFixed First = Snap(Poly[0].X, Poly[0].Y, Poly[0].S);
  for (size_t K = 1; K + 1 < Poly.size(); ++K)
    FillFixed(First, Snap(Poly[K].X, Poly[K].Y, Poly[K].S), Snap(Poly[K + 1].X, Poly[K + 1].Y, Poly[K + 1].S), T);
}

void FillTriangle(const TRasterVertex& A, const TRasterVertex& B, const TRasterVertex& C, const TStrip& T) {
  if (!Finite(A) || !Finite(B) || !Finite(C)) return;
  if (!InsideGuard(A) || !InsideGuard(B) || !InsideGuard(C)) return FillClipped(A, B, C, T);
  FillFixed(Snap(A.X, A.Y, A.S), Snap(B.X, B.Y, B.S), Snap(C.X, C.Y, C.S), T);
}

// A fan of triangles from the first corner; corners snapped once when they
// all lie within the guard (else each triangle on its own, clipped).
void FillPolygon(const TRasterVertex* C, size_t N, const TStrip& T) {
  TFixed Snapped[8];
  bool Plain = N <= 8;
  for (size_t K = 0; K < N && Plain; ++K) Plain = Finite(C[K]) && InsideGuard(C[K]);
  if (!Plain) {
    for (size_t K = 1; K + 1 < N; ++K) FillTriangle(C[0], C[K], C[K + 1], T);
    return;
  }
  for (size_t K = 0; K < N; ++K) Snapped[K] = Snap(C[K].X, C[K].Y, C[K].S);
  for (size_t K = 1; K + 1 < N; ++K) FillFixed(Snapped[0], Snapped[K], Snapped[K + 1], T);
}

void DrawLine(const TRasterVertex& From, const TRasterVertex& To, TColor Colour, const TStrip& T) {
  double X0 = From.X, Y0 = From.Y, X1 = To.X, Y1 = To.Y;
  if (!std::isfinite(X0) || !std::isfinite(Y0) || !std::isfinite(X1) || !std::isfinite(Y1)) return;
  if (std::fabs(X0) > Guard || std::fabs(Y0) > Guard || std::fabs(X1) > Guard || std::fabs(Y1) > Guard) {
    // Clipped to the guard's square (Liang and Barsky).
    double T0 = 0, T1 = 1;
    const double DX = X1 - X0, DY = Y1 - Y0;
    const double P[4] = {-DX, DX, -DY, DY}, Q[4] = {X0 + Guard, Guard - X0, Y0 + Guard, Guard - Y0};
    for (int I = 0; I < 4; ++I) {
      if (P[I] == 0) {
        if (Q[I] < 0) return;
        continue;
      }
      const double R = Q[I] / P[I];
      if (P[I] < 0) T0 = std::max(T0, R);
      else T1 = std::min(T1, R);
    }
    if (T0 > T1) return;
    const double NX0 = X0 + T0 * DX, NY0 = Y0 + T0 * DY;
    X1 = X0 + T1 * DX;
    Y1 = Y0 + T1 * DY;
    X0 = NX0;
    Y0 = NY0;
  }
  // Snapped as the corners of the polygons are.
  auto SnapOne = [](double V) { return std::nearbyint(V * SubPixels) / SubPixels; };
  X0 = SnapOne(X0);
  Y0 = SnapOne(Y0);
  X1 = SnapOne(X1);
  Y1 = SnapOne(Y1);
  const double DX = X1 - X0, DY = Y1 - Y0;
  if (DX == 0 && DY == 0) return;
  const bool XMajor = std::fabs(DX) >= std::fabs(DY);
  // Along the major axis: the pixels whose centres lie from the first end
  // up to, not including, the last.
  const double A0 = XMajor ? X0 : Y0, A1 = XMajor ? X1 : Y1, B0 = XMajor ? Y0 : X0;
  const double Slope = XMajor ? DY / DX : DX / DY;
  double First, End;
  if (A1 > A0) {
    First = std::ceil(A0 - 0.5);
    End = std::ceil(A1 - 0.5);
  } else {
    First = std::floor(A1 - 0.5) + 1;
    End = std::floor(A0 - 0.5) + 1;
  }
  const double MajorLimit = XMajor ? T.Width : T.RowEnd, MinorFirst = XMajor ? T.RowFirst : 0,
               MinorEnd = XMajor ? T.RowEnd : T.Width;
  First = std::max(First, XMajor ? 0.0 : static_cast<double>(T.RowFirst));
  End = std::min(End, MajorLimit);
  if (XMajor && Slope != 0 && !(std::min(Y0, Y1) >= MinorFirst && std::max(Y0, Y1) < MinorEnd)) {
    // Only the columns whose row may lie in the strip (a pixel's margin).
    const double C0 = A0 + (MinorFirst - 1 - B0) / Slope, C1 = A0 + (MinorEnd + 1 - B0) / Slope;
    First = std::max(First, std::floor(std::min(C0, C1)));
    End = std::min(End, std::ceil(std::max(C0, C1)) + 1);
  }
  for (double M = First; M < End; ++M) {
    const double Minor = std::floor(B0 + (M + 0.5 - A0) * Slope);
    if (Minor < MinorFirst || Minor >= MinorEnd) continue;
    if (XMajor) Put(T, static_cast<Integer>(M), static_cast<Integer>(Minor), Colour);
    else Put(T, static_cast<Integer>(Minor), static_cast<Integer>(M), Colour);
  }
}

}  // namespace

TRasterBatch::TRasterBatch(TKind Kind, Integer ImageHeight, TColor Colour, Byte Alpha) {
  Reset(Kind, ImageHeight, Colour, Alpha);
}

void TRasterBatch::Reset(TKind Kind, Integer ImageHeight, TColor Colour, Byte Alpha) {
  FKind = Kind;
  FImageHeight = std::max<Integer>(ImageHeight, 0);
  FColour = Colour;
  FAlpha = Alpha;
  FCorners.clear();
  FStarts.assign(1, 0);
  for (auto& Runs : FRuns) Runs.clear();
  FRuns.resize(static_cast<size_t>((FImageHeight + TBandRaster::StripRows - 1) / TBandRaster::StripRows));
}

void TRasterBatch::Reserve(size_t Primitives, size_t Corners) {
  FStarts.reserve(Primitives + 1);
  FCorners.reserve(Corners);
}

void TRasterBatch::Note(float MinY, float MaxY) {
  if (!(MinY <= MaxY)) return;  // no row that holds a number: the primitive draws nothing
  // A pixel's margin each way: the strips only narrow down what is drawn.
  const double First = std::max(0.0, std::floor(static_cast<double>(MinY)) - 1);
  const double Last = std::min(static_cast<double>(FImageHeight) - 1, std::floor(static_cast<double>(MaxY)) + 1);
  if (First > Last) return;
  const auto Index = static_cast<uint32_t>(FStarts.size() - 2);
  for (auto S = static_cast<size_t>(First) / TBandRaster::StripRows; S <= static_cast<size_t>(Last) / TBandRaster::StripRows;
       ++S) {
    std::vector<TRun>& Runs = FRuns[S];
    if (!Runs.empty() && Runs.back().End == Index) ++Runs.back().End;
    else Runs.push_back({Index, Index + 1});
  }
}

void TRasterBatch::AddPolygon(const TRasterVertex* Corners, size_t Count) {
  if (FKind != rbPolygons || Count < 3) return;
  // The rows of the corners that hold numbers: the triangles of the fan
  // without a corner that holds none are still drawn.
  float MinY = std::numeric_limits<float>::infinity(), MaxY = -MinY;
  for (size_t I = 0; I < Count; ++I) {
    FCorners.push_back(Corners[I]);
    if (!std::isfinite(Corners[I].Y)) continue;
    MinY = std::min(MinY, Corners[I].Y);
    MaxY = std::max(MaxY, Corners[I].Y);
  }
  FStarts.push_back(static_cast<uint32_t>(FCorners.size()));
  Note(MinY, MaxY);
}

void TRasterBatch::AddLine(const TRasterVertex& A, const TRasterVertex& B) {
  if (FKind != rbLines) return;
  FCorners.push_back(A);
  FCorners.push_back(B);
  FStarts.push_back(static_cast<uint32_t>(FCorners.size()));
  if (std::isfinite(A.Y) && std::isfinite(B.Y)) Note(std::min(A.Y, B.Y), std::max(A.Y, B.Y));
}

void TBandRaster::SetTarget(Integer Width, Integer Height, Byte* const* Rows, Integer PixelBytes) {
  const bool Usable = Width > 0 && Height > 0 && Rows && (PixelBytes == 3 || PixelBytes == 4);
  FWidth = Usable ? Width : 0;
  FHeight = Usable ? Height : 0;
  FRows = Usable ? Rows : nullptr;
  FPixelBytes = Usable ? PixelBytes : 3;
}

void TBandRaster::Clear(unsigned Workers) const {
  if (!FRows) return;
  RunBlocks((FHeight + StripRows - 1) / StripRows, std::max(1u, Workers), [&](Integer Strip, unsigned) {
    for (Integer Row = Strip * StripRows; Row < std::min(FHeight, (Strip + 1) * StripRows); ++Row)
      std::memset(FRows[Row], 255, static_cast<size_t>(FWidth) * static_cast<size_t>(FPixelBytes));
  });
}

void TBandRaster::DrawStrip(Integer Strip, const std::vector<const TRasterBatch*>& Batches) const {
  TStrip T{FRows, FPixelBytes, FWidth, Strip * StripRows, std::min(FHeight, (Strip + 1) * StripRows), &FRamp, FBlend, 255};
  for (const TRasterBatch* Batch : Batches) {
    T.Alpha = Batch->FAlpha;
    auto Draw = [&](size_t I) {
      const TRasterVertex* C = Batch->FCorners.data() + Batch->FStarts[I];
      const size_t N = Batch->FStarts[I + 1] - Batch->FStarts[I];
      if (Batch->FKind == TRasterBatch::rbLines) DrawLine(C[0], C[1], Batch->FColour, T);
      else FillPolygon(C, N, T);
    };
    if (Batch->FImageHeight != FHeight) {
      // Noted for a picture of another height: every primitive may touch the strip.
      for (size_t I = 0; I < Batch->Count(); ++I) Draw(I);
      continue;
    }
    for (const TRasterBatch::TRun& R : Batch->FRuns[static_cast<size_t>(Strip)])
      for (uint32_t I = R.First; I < R.End; ++I) Draw(I);
  }
}

void TBandRaster::Draw(const std::vector<const TRasterBatch*>& Batches, unsigned Workers) const {
  if (!FRows || Batches.empty()) return;
  RunBlocks((FHeight + StripRows - 1) / StripRows, std::max(1u, Workers),
            [&](Integer Strip, unsigned) { DrawStrip(Strip, Batches); });
}

void TBandRaster::Render(Integer Width, Integer Height, Byte* const* Rows, Integer PixelBytes, unsigned Workers) {
  SetTarget(Width, Height, Rows, PixelBytes);
  Clear(Workers);
  std::vector<const TRasterBatch*> All;
  for (const TRasterBatch& B : FBatches) All.push_back(&B);
  Draw(All, Workers);
}
