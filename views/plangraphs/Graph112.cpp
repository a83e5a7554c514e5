/*
 * Stores the lines' points, names and displayed quantity; replacing or emptying the lines also
 * clears FBandsKey, so an image drawn from the old ones is not kept.
 */
#include "views/plangraphs/Graph112.h"

#include "platform/rtl/Exceptions.h"

#include <string>
#include <utility>

std::array<Byte, 3> LogScaleFlags = {0, 1, 1};


void setting::SetLines(std::vector<aroffloat3dM1> Points, arofstrM Names) {
  // Checked before any member changes, so a mismatch leaves the old lines standing.
  if (Points.size() != Names.size())
    throw ERangeError("plan-graph lines: " + std::to_string(Points.size()) + " point lists but " +
                      std::to_string(Names.size()) + " names");
  FLinePoints = std::move(Points);
  FLineNames = std::move(Names);
  FBandsKey.clear();
}

void setting::ClearLines() {
  FBandsKey.clear();
  FLinePoints.clear();
  FLineNames.clear();
}

void setting::SetQuantity(Integer Value) {
  if (Value < 0 || Value > 2)
    throw ERangeError("displayed quantity " + std::to_string(Value) + " outside 0..2");
  FQuantity = Value;
}
