// The paint's state of the drawing picture and what follows from it alone:
// the device projection, the defining points of the entity being visited,
// the area a text can show in, the point emitters' device points and the
// snap grid.
#include "cad/picture/PictureFrameState.h"

#include "cad/picture/PictureFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Turns drawing coordinates into integer device coordinates with the matrix in DrawParams and
// derives from them what a paint asks for. Entity points pass through ProjectPoint, which rounds
// and clamps; Project3D keeps fractions for tests finer than a pixel. The emitters share
// PointBuffer, cleared at the start of each call, so its contents must be used before the next
// one. For snapping, ResetSnapGrid sizes the grid first, then SnapCell must accept a cell before
// PlaceSnap stores into it.
Integer TcdFrameState::DeviceCoordinate(Double V) {
  // NaN fails every comparison, so without this test it would fall through to the last line and
  // come out as -DeviceLimit.
  if (std::isnan(V)) return DeviceLimit;
  if (std::fabs(V) < 2147483647.0) return static_cast<Integer>(std::nearbyint(V));
  return V > 0 ? DeviceLimit : -DeviceLimit;
}

Integer TcdFrameState::SaturatingAdd(Integer A, Int64 B) {
  // The sum is formed in 64 bits so that it can pass the 32-bit range before being clamped.
  const Int64 R = static_cast<Int64>(A) + B;
  if (R > DeviceLimit) return DeviceLimit;
  if (R < -DeviceLimit) return -DeviceLimit;
  return static_cast<Integer>(R);
}

Double DevicePixelLength(const TCADDrawParams& Params) {
  const auto& M = Params.Matrix.M;
  // Device x and y of a drawing vector v are A v, A the matrix's first two
  // columns: the largest stretch is the root of the larger eigenvalue of
  // A A^T.
  const Double XX = M[0][0] * M[0][0] + M[1][0] * M[1][0] + M[2][0] * M[2][0];
  const Double YY = M[0][1] * M[0][1] + M[1][1] * M[1][1] + M[2][1] * M[2][1];
  const Double XY = M[0][0] * M[0][1] + M[1][0] * M[1][1] + M[2][0] * M[2][1];
  // With scales 3 in x and 4 in y, XX is 9, YY is 16 and XY is 0, so this is the root of 12.5 +
  // 3.5, which is 4, and a pixel is 0.25 drawing units long.
  const Double Stretch = std::sqrt((XX + YY) / 2 + std::hypot((XX - YY) / 2, XY));
  if (!std::isfinite(Stretch)) return 0;
  // A matrix that flattens everything to one point makes any practical length shorter than a
  // pixel, hence the huge result; the non-finite case above gives 0, so no length counts as too
  // short.
  if (Stretch == 0) return 1e300;
  return 1 / Stretch;
}

Double ShortestShownPattern(const TCADDrawParams& Params) { return 2 * DevicePixelLength(Params); }

// --- Device projection ----------------------------------------------------------------------------

void TcdFrameState::ProjectPoint(const TCADPoint3D& P, TPoint& Device) const {
  const auto& M = DrawParams.Matrix.M;
  const Double X = P.x * M[0][0] + P.y * M[1][0] + P.z * M[2][0] + M[3][0];
  const Double Y = P.x * M[0][1] + P.y * M[1][1] + P.z * M[2][1] + M[3][1];
  Device.X = DeviceCoordinate(X);
  Device.Y = DeviceCoordinate(Y);
}

void TcdFrameState::Project3D(const TCADPoint3D& P, TCADPoint3D& Device) const {
  const auto& M = DrawParams.Matrix.M;
  Device.x = P.x * M[0][0] + P.y * M[1][0] + P.z * M[2][0] + M[3][0];
  Device.y = P.x * M[0][1] + P.y * M[1][1] + P.z * M[2][1] + M[3][1];
  Device.z = P.x * M[0][2] + P.y * M[1][2] + P.z * M[2][2] + M[3][2];
}

bool TcdFrameState::DashWindow(TcdDashWindow& Window) const {
  if (!CanvasVisibleBoxValid || PaintingMetafile || DrawingToMetafile) return false;
  const auto& M = DrawParams.Matrix.M;
  const Double A = M[0][0], B = M[1][0], C = M[0][1], D = M[1][1];
  const Double Det = A * D - B * C;
  const Double Size = std::fabs(A) + std::fabs(B) + std::fabs(C) + std::fabs(D);
  // The determinant is measured against Size squared, so the test does not depend on zoom, and the
  // negated comparison also rejects an all-zero matrix. Device x and y must not depend on z
  // either, since the window is found from x and y alone.
  if (!std::isfinite(Det) || !(std::fabs(Det) > 1e-12 * Size * Size) || std::fabs(M[2][0]) > 1e-9 * Size ||
      std::fabs(M[2][1]) > 1e-9 * Size)
    return false;
  // The box's corners, widened by a few pixels, back through the matrix.
  const TRect& V = CanvasVisibleBox;
  bool First = true;
  // All four corners are needed because a rotation can put any of them at an extreme. With scale
  // 2, y flipped and an offset of 100 in y, a box from 0 to 100 gives -2 to 52 both ways; Top is
  // the smaller drawing y, whatever the flip.
  for (const Double X : {V.Left - 4.0, V.Right + 4.0})
    for (const Double Y : {V.Top - 4.0, V.Bottom + 4.0}) {
      const Double DX = X - M[3][0], DY = Y - M[3][1];
      const Double WX = (D * DX - B * DY) / Det, WY = (A * DY - C * DX) / Det;
      if (!std::isfinite(WX) || !std::isfinite(WY)) return false;
      Window = First ? TcdDashWindow{WX, WY, WX, WY}
                     : TcdDashWindow{std::min(Window.Left, WX), std::min(Window.Top, WY), std::max(Window.Right, WX),
                                     std::max(Window.Bottom, WY)};
      First = false;
    }
  return true;
}

void TcdFrameState::CollectScreenPoint(const TCADPoint3D& Point) {
  TPoint D;
  ProjectPoint(Point, D);
  WidenToPoint(ScreenBounds, D);
  // Only the first eight points are kept, but the count goes on rising and the bounds take in
  // every point, so a count above 8 must not be used to index ScreenPoints.
  if (ScreenPointCount < 8) ScreenPoints[ScreenPointCount] = D;
  ++ScreenPointCount;
}

bool TcdFrameState::BoxUnderAPixel(const TCADBox3D& Box) const {
  if (IsEmptyBox(Box)) return false;
  Double L = 1e300, R = -1e300, T = 1e300, B = -1e300;
  for (Integer I = 0; I < 8; ++I) {
    TCADPoint3D D;
    Project3D({(I & 1) ? Box.x2 : Box.x1, (I & 2) ? Box.y2 : Box.y1, (I & 4) ? Box.z2 : Box.z1}, D);
    L = std::min(L, D.x);
    R = std::max(R, D.x);
    T = std::min(T, D.y);
    B = std::max(B, D.y);
  }
  return R - L < 1 && B - T < 1;
}

bool TcdFrameState::TextArea(TRect& Area) const {
  if (PaintingMetafile) {
    const Int64 W = static_cast<Int64>(PaintArea.Right) - PaintArea.Left;
    const Int64 H = static_cast<Int64>(PaintArea.Bottom) - PaintArea.Top;
    // The area grows by its own size on each side, so 0 to 100 becomes -100 to 200.
    Area = {SaturatingAdd(PaintArea.Left, -W), SaturatingAdd(PaintArea.Top, -H), SaturatingAdd(PaintArea.Right, W),
            SaturatingAdd(PaintArea.Bottom, H)};
    return true;
  }
  if (!CanvasVisibleBoxValid) return false;
  Area = CanvasVisibleBox;
  return true;
}

// --- The point emitters' device points -------------------------------------------------------------

Integer TcdFrameState::ChainToDevice(const std::vector<TCADPoint3D>& Points, bool Close, TPoint& Dot) {
  // The result says what to draw: 0 is nothing, 1 is the single pixel in Dot, 2 is the chain in
  // PointBuffer. Dot is set only for 1.
  PointBuffer.clear();
  if (Points.size() == 2) {
    const TPoint A = ProjectPoint(Points[0]);
    const TPoint B = ProjectPoint(Points[1]);
    if (A.X == B.X && A.Y == B.Y) {
      Dot = A;
      return 1;
    }
    PointBuffer.push_back(A);
    PointBuffer.push_back(B);
  } else {
    PointBuffer.reserve(Points.size());
    for (const TCADPoint3D& P : Points) {
      const TPoint D = ProjectPoint(P);
      const size_t N = PointBuffer.size();
      if (N > 1) {
        const TPoint& Last = PointBuffer[N - 1];
        const TPoint& Before = PointBuffer[N - 2];
        const Int64 DX1 = std::llabs(static_cast<Int64>(D.X) - Last.X);
        const Int64 DY1 = std::llabs(static_cast<Int64>(D.Y) - Last.Y);
        const Int64 DX2 = std::llabs(static_cast<Int64>(D.X) - Before.X);
        const Int64 DY2 = std::llabs(static_cast<Int64>(D.Y) - Before.Y);
        // A point is dropped only when it lies within one pixel of both stored points before it.
        // After (10,10) and (11,10), (11,11) is dropped but (12,10) stays, being two pixels from
        // the first; a chain creeping on in tiny steps therefore still advances.
        if (DX1 < 2 && DY1 < 2 && DX2 <= 1 && DY2 <= 1) continue;
      }
      PointBuffer.push_back(D);
    }
    if (Close && PointBuffer.size() > 2) PointBuffer.push_back(PointBuffer[0]);
  }
  return PointBuffer.size() < 2 ? 0 : 2;
}

TPoint TcdFrameState::DotOf(const TCADPoint3D& Point) const {
  TCADPoint3D D;
  Project3D(Point, D);
  // A point on the box's far edge inks the picture's last pixel, as every
  // figure there does (PrepareViewScale spans the box over the pixels).
  return {DeviceCoordinate(D.x), DeviceCoordinate(D.y)};
}

Integer TcdFrameState::PairsToDevice(const std::vector<TCADPoint3D>& Points, std::vector<TPoint>& Dots) {
  PointBuffer.clear();
  Integer Pieces = 0;
  // Writing the bound as I + 1 keeps an empty list from wrapping the unsigned size, and an
  // unpaired last point is ignored.
  for (size_t I = 0; I + 1 < Points.size(); I += 2) {
    const TPoint A = ProjectPoint(Points[I]);
    const TPoint B = ProjectPoint(Points[I + 1]);
    if (A.X == B.X && A.Y == B.Y) {
      // Dots is appended to and not cleared here, so the caller decides when it starts empty.
      Dots.push_back(A);
      continue;
    }
    PointBuffer.push_back(A);
    PointBuffer.push_back(B);
    ++Pieces;
  }
  while (static_cast<Integer>(PairCounts.size()) < Pieces + 1) PairCounts.push_back(2);
  // PairCounts never shrinks here and holds at least one more entry than needed, so the number of
  // pieces is this result and not its size.
  return Pieces;
}

// --- Snap grid ------------------------------------------------------------------------------------------

void TcdFrameState::ResetSnapGrid() {
  // With snapping off, a grid left from before still gets past this test and has its records
  // dropped.
  if (SnapMode == 0 && SnapGrid.empty()) return;
  SnapGrid.clear();
  if (SnapGridSize.X <= 0 || SnapGridSize.Y <= 0) return;
  SnapGrid.resize(static_cast<size_t>(SnapGridSize.Y));
  // Cells start as null pointers, meaning no snap there; rows are indexed by y first.
  for (auto& Row : SnapGrid) Row.resize(static_cast<size_t>(SnapGridSize.X));
}

bool TcdFrameState::InSnapGrid(const TPoint& Cell) const {
  const Integer Rows = static_cast<Integer>(SnapGrid.size());
  const Integer Columns = Rows > 0 ? static_cast<Integer>(SnapGrid[0].size()) : 0;
  // Cells count from 1, while SnapAt counts from 0: cell (1,1) is SnapAt(0, 0).
  return Cell.Y >= 1 && Cell.Y <= Rows && Cell.X >= 1 && Cell.X <= Columns;
}

const TcdSnapRecord* TcdFrameState::SnapAt(Integer Row, Integer Column) const {
  if (Row < 0 || Row >= static_cast<Integer>(SnapGrid.size())) return nullptr;
  const auto& R = SnapGrid[static_cast<size_t>(Row)];
  if (Column < 0 || Column >= static_cast<Integer>(R.size())) return nullptr;
  // The grid keeps ownership, so the pointer lasts only until the cell is overwritten or the grid
  // is reset.
  return R[static_cast<size_t>(Column)].get();
}

bool TcdFrameState::SnapCell(const TCADPoint3D& Point, TPoint& Cell) const {
  Cell = ProjectPoint(Point);
  // An edge equal to DeviceLimit means no offset is applied. With Left at 100, device x 101
  // becomes column 1 and x 100 becomes 0, which is outside the grid.
  if (SnapWindow.Left != DeviceLimit) Cell.X = SaturatingAdd(Cell.X, -static_cast<Int64>(SnapWindow.Left));
  if (SnapWindow.Top != DeviceLimit) Cell.Y = SaturatingAdd(Cell.Y, -static_cast<Int64>(SnapWindow.Top));
  return InSnapGrid(Cell);
}

void TcdFrameState::PlaceSnap(const TPoint& Cell, const TCADPoint3D& Point, const TCADPoint3D& UCSPoint) {
  auto Record = std::make_unique<TcdSnapRecord>();
  Record->Entity = SnapEntity;
  Record->Kind = SnapKind;
  Record->Point = Point;
  Record->UCSPoint = UCSPoint;
  // There is no range check here, so Cell must have passed InSnapGrid. A later snap in the same
  // cell replaces and frees the earlier one.
  SnapGrid[static_cast<size_t>(Cell.Y - 1)][static_cast<size_t>(Cell.X - 1)] = std::move(Record);
}
