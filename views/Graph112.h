#pragma once
// The plan-graph renderer of the main chart: its per-line point lists, the
// line names and the data extent that the main window fills, the displayed
// quantity, and the logarithmic flags of the three quantities.
#include "survey/DataConfig.h"
#include "platform/classes/Object.h"

#include <array>
#include <vector>

// Per displayed quantity (0 measured value, 1 apparent resistivity,
// 2 apparent conductivity): 1 when the quantity is shown as log10 values.
// 0, 1, 1 at start.
extern std::array<Byte, 3> LogScaleFlags;

class setting : public TPersistent {
  SURVEY_CLASS(setting, TPersistent)
public:
  setting() = default;
  ~setting() override;

  // One point list per survey line, in station order; every point carries
  // the index of its record in the main window's table.
  std::vector<aroffloat3dM1>& LinePoints() { return FLinePoints; }
  const std::vector<aroffloat3dM1>& LinePoints() const { return FLinePoints; }
  // The name of each line, parallel to LinePoints.
  const arofstrM& LineNames() const { return FLineNames; }
  Integer LineCount() const { return static_cast<Integer>(FLinePoints.size()); }
  // Replaces the lines. ERangeError when Names is not parallel to Points.
  void SetLines(std::vector<aroffloat3dM1> Points, arofstrM Names);
  // Empties the point lists and the names.
  void ClearLines();

  // The data extent, written by the main window.
  Double MinX() const { return FMinX; }
  void SetMinX(Double Value) { FMinX = Value; }
  Double MaxX() const { return FMaxX; }
  void SetMaxX(Double Value) { FMaxX = Value; }
  Double MinY() const { return FMinY; }
  void SetMinY(Double Value) { FMinY = Value; }
  Double MaxY() const { return FMaxY; }
  void SetMaxY(Double Value) { FMaxY = Value; }

  // The displayed quantity (0, 1, 2); selects the entry of LogScaleFlags.
  Integer Quantity() const { return FQuantity; }
  // ERangeError outside 0..2: the quantity indexes LogScaleFlags.
  void SetQuantity(Integer Value);

private:
  std::vector<aroffloat3dM1> FLinePoints;
  arofstrM FLineNames;
  Double FMinX = 0.0;
  Double FMaxX = 0.0;
  Double FMinY = 0.0;
  Double FMaxY = 0.0;
  Integer FQuantity = 0;
};
