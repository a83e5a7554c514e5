#pragma once
// The fixed-size types the program's units are written in, and the small
// geometry records shared by every layer.
#include <cstdint>
#include <string>

using Integer = int32_t;
using Cardinal = uint32_t;
using Byte = uint8_t;
using ShortInt = int8_t;
using SmallInt = int16_t;
using Word = uint16_t;
using LongWord = uint32_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using NativeInt = intptr_t;
using NativeUInt = uintptr_t;
using Single = float;
using Double = double;
using Extended = long double;
using TDateTime = double;  // days since 1899-12-30, time as the fraction
using WideString = std::u16string;

struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  Integer Width() const { return Right - Left; }
  Integer Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

inline TPoint Point(Integer X, Integer Y) { return {X, Y}; }
inline TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  return {Left, Top, Right, Bottom};
}
inline TRect Bounds(Integer Left, Integer Top, Integer Width, Integer Height) {
  return {Left, Top, Left + Width, Top + Height};
}
// The least box holding Count (> 0) points: its right and bottom are the
// last points' own, not one past them as a rectangle's.
inline TRect PointsBox(const TPoint* Points, Integer Count) {
  TRect Box{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  for (Integer I = 1; I < Count; ++I) {
    const TPoint& P = Points[I];
    if (P.X < Box.Left) Box.Left = P.X;
    if (P.X > Box.Right) Box.Right = P.X;
    if (P.Y < Box.Top) Box.Top = P.Y;
    if (P.Y > Box.Bottom) Box.Bottom = P.Y;
  }
  return Box;
}
