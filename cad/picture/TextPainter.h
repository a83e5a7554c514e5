#pragma once
// The text painter of a drawing picture: single-line texts, attribute
// definitions, attributes and the pieces of multi-line texts
// (DXFImageText.cpp).
#include "cad/picture/PictureFrame.h"

class TcdTextPainter {
public:
  explicit TcdTextPainter(TcdPictureFrame& Frame) : FFrame(Frame) {}
  TcdTextPainter(const TcdTextPainter&) = delete;
  TcdTextPainter& operator=(const TcdTextPainter&) = delete;

  void Paint(TcdDXFEntity* Entity);

private:
  TcdPictureFrame& FFrame;
};
