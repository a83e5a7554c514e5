// The selection matrix: an off-screen bitmap in which every drawn entity is
// painted a second time in a colour whose value is its position in a list,
// so that a pixel names the entity drawn last there.
#pragma once

#include "platform/graphics/Graphics.h"

#include <memory>
#include <vector>

class TcdDXFEntity;

// The colour of a pixel where no entity was drawn.
constexpr TColor SelectionClearColor = 0xFFFFFF;
// The last index a pixel can name; later parts are not drawn into the matrix.
constexpr Integer SelectionMaxIndex = 0xFFFFFE;
// Beyond this many pixels a side the matrix is not used for the paint (1 x 1).
constexpr Integer SelectionMaxSide = 8192;

class TcdSelectionMatrix {
public:
  TcdSelectionMatrix();
  ~TcdSelectionMatrix();
  TcdSelectionMatrix(const TcdSelectionMatrix&) = delete;
  TcdSelectionMatrix& operator=(const TcdSelectionMatrix&) = delete;

  // Non-positive sides keep theirs; a side past SelectionMaxSide makes the
  // matrix 1 x 1 for this paint. Clears the matrix.
  void ResizeMatrix(TPoint Size);
  void ClearMatrix();
  void FillWithClearColor(const TRect& Rect);
  // Registers Entity and selects its index as pen and brush colour; nil keeps
  // the last registered index (the clear colour when none is). Once the
  // indices are used up, further parts select the clear colour and the
  // answer is false: the caller may skip drawing them into the matrix.
  bool SelectEntityColor(TcdDXFEntity* Entity);
  TCanvas* GetMatrixCanvas() { return FBitmap->Canvas(); }
  TBitmap* Bitmap() { return FBitmap.get(); }
  const std::vector<TcdDXFEntity*>& Entities() const { return FEntities; }
  // The entity drawn last at the pixel, or nil.
  TcdDXFEntity* EntityAt(Integer X, Integer Y);

private:
  std::unique_ptr<TBitmap> FBitmap;
  std::vector<TcdDXFEntity*> FEntities;
  // Set once every index is used, until the next clear.
  bool FFull = false;
};

// The screen's width and height in pixels; (0, 0) when the query fails.
void ScreenPixelSize(TPoint& Size);

// The single instance of the program (created on first use).
TcdSelectionMatrix& SelectionMatrix();
