#pragma once
// Shared between the sources of the drawing unit; not for other units.
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Types.h"

namespace plotcanvas {
// The unit's one saved clip region: clips do not nest.
extern HRGN SavedClipRegion;
extern bool HadClipRegion;
// Remembers the device's clip, intersects it with Region (device units) and
// deletes Region.
void ClipWithRegion(HDC Dc, HRGN Region);
// Nearest integer, halves to even.
Integer R(Double V);
Integer RL(Extended V);
// Stores Value in Field; true when that changed it (the setters then tell).
template <class T>
bool Store(T& Field, const T& Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}
// Degrees to radians as the projection converts them.
constexpr Double DegToRadFactor = 0.017453292519943295;
}  // namespace plotcanvas
