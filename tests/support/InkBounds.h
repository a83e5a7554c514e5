#pragma once
// The bounding box of the pixels of a picture that are ink (not background):
// where a drawing landed, without comparing the whole picture.
#include "platform/rtl/Types.h"

#include <algorithm>

// IsInk(X, Y) for each pixel of a Width x Height picture; the box is
// {Width, Height, -1, -1} (empty) when no pixel is ink.
template <class F>
TRect InkBounds(Integer Width, Integer Height, F IsInk) {
  TRect R{Width, Height, -1, -1};
  for (Integer Y = 0; Y < Height; ++Y)
    for (Integer X = 0; X < Width; ++X)
      if (IsInk(X, Y)) {
        R.Left = std::min(R.Left, X);
        R.Top = std::min(R.Top, Y);
        R.Right = std::max(R.Right, X + 1);
        R.Bottom = std::max(R.Bottom, Y + 1);
      }
  return R;
}
