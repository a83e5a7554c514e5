#pragma once
// The edges of hatch and curve-polygon boundaries, in the plane of their
// entity: straight lines, polylines with bulges, circular arcs, elliptic arcs
// and splines. The readers set their defining values; the polygon asks each
// for its flattened points. Angles are degrees.
#include "cad/model/core/CADRecords.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <vector>

// Edge type codes.
inline constexpr Byte CADEdgePolyline = 0;
inline constexpr Byte CADEdgeLine = 1;
inline constexpr Byte CADEdgeArc = 2;
inline constexpr Byte CADEdgeEllipse = 3;
inline constexpr Byte CADEdgeSpline = 4;
inline constexpr Byte CADEdgeNone = 0xFF;

class Tcd2DCurve {
public:
  Tcd2DCurve() = default;
  Tcd2DCurve(const Tcd2DCurve&) = delete;
  Tcd2DCurve& operator=(const Tcd2DCurve&) = delete;
  virtual ~Tcd2DCurve() = default;

  virtual Integer GetPointCount() const { return 0; }
  virtual TCADPoint2D GetLastPoint() const { return {}; }
  virtual Byte GetEdgeType() const { return CADEdgeNone; }
  // ERangeError outside the built points.
  virtual TCADPoint2D GetPointAt(Integer Index) const;
  virtual TCADPoint2D GetFirstPoint() const { return {}; }
  // Copies the defining values of a source of the same class.
  virtual void AssignCurve(const Tcd2DCurve& Source);
  virtual void FreePoints() {}
  virtual void BuildPoints() {}
  // A new empty edge of the same class (for copying a boundary).
  virtual std::unique_ptr<Tcd2DCurve> NewCurve() const { return std::make_unique<Tcd2DCurve>(); }
};

// A circular arc edge; also the base of the elliptic arc, whose Radius is the
// ratio of the minor to the major axis.
class Tcd2DArc : public Tcd2DCurve {
public:
  Tcd2DArc() = default;

  const TCADPoint2D& Center() const { return FCenter; }
  void SetCenter(const TCADPoint2D& Value) { FCenter = Value; }
  Double EndAngle() const { return FEndAngle; }
  void SetEndAngle(Double Value) { FEndAngle = Value; }
  Double StartAngle() const { return FStartAngle; }
  void SetStartAngle(Double Value) { FStartAngle = Value; }
  Double Radius() const { return FRadius; }
  void SetRadius(Double Value) { FRadius = Value; }
  Byte Flags() const { return FFlags; }
  bool CounterClockwise() const { return (FFlags & 1) != 0; }
  void SetCounterClockwise(bool Value);

  // 47 once built (none when a defining value is not finite), 0 before.
  Integer GetPointCount() const override { return static_cast<Integer>(FPoints.size()); }
  TCADPoint2D GetLastPoint() const override;
  Byte GetEdgeType() const override { return CADEdgeArc; }
  TCADPoint2D GetPointAt(Integer Index) const override;
  TCADPoint2D GetFirstPoint() const override;
  void AssignCurve(const Tcd2DCurve& Source) override;
  void FreePoints() override { FPoints.clear(); }
  void BuildPoints() override;
  std::unique_ptr<Tcd2DCurve> NewCurve() const override { return std::make_unique<Tcd2DArc>(); }

  // The angle of the curve's parameter for an angle of the edge.
  virtual Double ToCurveAngle(Double Angle) const { return Angle; }
  // The two radii and the cosine and sine of the major axis direction.
  virtual void GetAxes(Double& Major, Double& Minor, Double& Cos, Double& Sin) const;

protected:
  TCADPoint2D FCenter;
  Double FEndAngle = 0;
  Byte FFlags = 0;
  std::vector<TCADPoint2D> FPoints;
  Double FRadius = 0;
  Double FStartAngle = 0;
};

class Tcd2DEllipse : public Tcd2DArc {
public:
  // Angles are true angles until a reader says they are curve parameters.
  Tcd2DEllipse() { FFlags |= 2; }

  // End of the major axis, relative to the centre.
  const TCADPoint2D& MajorPoint() const { return FMajorPoint; }
  void SetMajorPoint(const TCADPoint2D& Value) { FMajorPoint = Value; }
  bool TrueAngles() const { return (FFlags & 2) != 0; }
  void SetTrueAngles(bool Value);

  Byte GetEdgeType() const override { return CADEdgeEllipse; }
  void AssignCurve(const Tcd2DCurve& Source) override;
  std::unique_ptr<Tcd2DCurve> NewCurve() const override { return std::make_unique<Tcd2DEllipse>(); }
  Double ToCurveAngle(Double Angle) const override;
  void GetAxes(Double& Major, Double& Minor, Double& Cos, Double& Sin) const override;

private:
  TCADPoint2D FMajorPoint;
};

class Tcd2DLine : public Tcd2DCurve {
public:
  Tcd2DLine() = default;

  const TCADPoint2D& StartPoint() const { return FStartPoint; }
  void SetStartPoint(const TCADPoint2D& Value) { FStartPoint = Value; }
  const TCADPoint2D& EndPoint() const { return FEndPoint; }
  void SetEndPoint(const TCADPoint2D& Value) { FEndPoint = Value; }

  Integer GetPointCount() const override { return 2; }
  TCADPoint2D GetLastPoint() const override { return FEndPoint; }
  Byte GetEdgeType() const override { return CADEdgeLine; }
  // 0: the start point, 1: the end point.
  TCADPoint2D GetPointAt(Integer Index) const override;
  TCADPoint2D GetFirstPoint() const override { return FStartPoint; }
  void AssignCurve(const Tcd2DCurve& Source) override;
  std::unique_ptr<Tcd2DCurve> NewCurve() const override { return std::make_unique<Tcd2DLine>(); }

private:
  TCADPoint2D FEndPoint;
  TCADPoint2D FStartPoint;
};

class Tcd2DPolyline : public Tcd2DCurve {
public:
  Tcd2DPolyline() = default;

  Integer AddVertex(const TCADPoint2D& Point);
  // The last vertex, nullptr when there is none (the readers fill y in place).
  TCADPoint2D* LastVertex();
  Integer VertexCount() const { return static_cast<Integer>(FVertices.size()); }
  const std::vector<TCADPoint2D>& Vertices() const { return FVertices; }
  // Stores the bulge of the latest vertex, padding earlier slots with 0.
  void AddBulge(Single Value);
  // Slot Index; 0 when there is no such slot.
  Single GetBulge(Integer Index) const;
  Integer BulgeCount() const { return static_cast<Integer>(FBulges.size()); }
  Byte Flags() const { return FFlags; }
  bool Closed() const { return (FFlags & 1) != 0; }
  void SetClosed(bool Value);

  Integer GetPointCount() const override { return static_cast<Integer>(FPoints.size()); }
  TCADPoint2D GetLastPoint() const override;
  Byte GetEdgeType() const override { return CADEdgePolyline; }
  TCADPoint2D GetPointAt(Integer Index) const override;
  TCADPoint2D GetFirstPoint() const override;
  void AssignCurve(const Tcd2DCurve& Source) override;
  void FreePoints() override { FPoints.clear(); }
  void BuildPoints() override;
  std::unique_ptr<Tcd2DCurve> NewCurve() const override { return std::make_unique<Tcd2DPolyline>(); }

private:
  std::vector<Single> FBulges;
  std::vector<TCADPoint2D> FPoints;
  Byte FFlags = 0;
  std::vector<TCADPoint2D> FVertices;
};

// A B-spline edge of any degree (3 unless a reader says otherwise), rational
// when it has one weight per control point.
class Tcd2DSpline : public Tcd2DCurve {
public:
  static constexpr Integer MaxDegree = 25;

  Tcd2DSpline() = default;

  Integer AddControlPoint(const TCADPoint2D& Point);
  // nullptr when there is none.
  TCADPoint2D* LastControlPoint();
  Integer ControlCount() const { return static_cast<Integer>(FControlPoints.size()); }
  void AddKnot(Single Value) { FKnots.push_back(Value); }
  // 0 past the end.
  Single GetKnot(Integer Index) const;
  Integer KnotCount() const { return static_cast<Integer>(FKnots.size()); }
  Integer Degree() const { return FDegree; }
  // A degree outside 1..MaxDegree (a damaged file) leaves the degree 3.
  void SetDegree(Integer Value);
  void AddWeight(Double Value) { FWeights.push_back(Value); }
  Integer WeightCount() const { return static_cast<Integer>(FWeights.size()); }
  // Weighted when there is one weight per control point.
  bool IsRational() const { return !FWeights.empty() && FWeights.size() == FControlPoints.size(); }
  // Fit points: an edge with more of them than control points runs through
  // them, leaving the first along the start tangent and reaching the last
  // along the end tangent (any length; zero: none given).
  Integer AddFitPoint(const TCADPoint2D& Point);
  // nullptr when there is none.
  TCADPoint2D* LastFitPoint();
  Integer FitCount() const { return static_cast<Integer>(FFitPoints.size()); }
  TCADPoint2D StartTangent;
  TCADPoint2D EndTangent;

  Integer GetPointCount() const override { return static_cast<Integer>(FPoints.size()); }
  TCADPoint2D GetLastPoint() const override;
  Byte GetEdgeType() const override { return CADEdgeSpline; }
  TCADPoint2D GetPointAt(Integer Index) const override;
  TCADPoint2D GetFirstPoint() const override;
  void AssignCurve(const Tcd2DCurve& Source) override;
  void FreePoints() override { FPoints.clear(); }
  void BuildPoints() override;
  std::unique_ptr<Tcd2DCurve> NewCurve() const override { return std::make_unique<Tcd2DSpline>(); }

private:
  std::vector<TCADPoint2D> FControlPoints;
  std::vector<Single> FKnots;
  std::vector<TCADPoint2D> FPoints;
  Integer FDegree = 3;
  std::vector<Double> FWeights;
  std::vector<TCADPoint2D> FFitPoints;
};

// One boundary loop: its edges (owned) and the path type flags of the file.
class Tcd2DBoundaryList {
public:
  Tcd2DBoundaryList() = default;

  Byte Flags() const { return FFlags; }
  void SetFlags(Byte Value) { FFlags = Value; }
  Integer Count() const { return static_cast<Integer>(FEdges.size()); }
  // ERangeError outside 0..Count() - 1.
  Tcd2DCurve* Items(Integer Index) const;
  Tcd2DCurve* Add(std::unique_ptr<Tcd2DCurve> Edge);
  std::vector<std::unique_ptr<Tcd2DCurve>>& Edges() { return FEdges; }
  const std::vector<std::unique_ptr<Tcd2DCurve>>& Edges() const { return FEdges; }

private:
  std::vector<std::unique_ptr<Tcd2DCurve>> FEdges;
  Byte FFlags = 0;
};
