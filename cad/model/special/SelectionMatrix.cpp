/*
 * Keeps a bitmap and a list of entities in step, so that a pixel's colour can be turned back into
 * an entity. A paint first clears or resizes the matrix, then calls SelectEntityColor before
 * drawing each entity on the canvas; EntityAt reads the result. The list holds plain pointers, so
 * entities must outlive their entries or the matrix must be cleared first.
 */
#include "cad/model/special/SelectionMatrix.h"

#include "platform/graphics/Gdi.h"

void ScreenPixelSize(TPoint& Size) {
  Size = {0, 0};
  try {
    HDC Dc = GetDC(nullptr);
    if (!Dc) return;
    // The inner try lets ReleaseDC run even when a query throws.
    try {
      Size = {GetDeviceCaps(Dc, HORZRES), GetDeviceCaps(Dc, VERTRES)};
    } catch (...) {
      Size = {0, 0};
    }
    ReleaseDC(nullptr, Dc);
  } catch (...) {
    Size = {0, 0};
  }
}

TcdSelectionMatrix::TcdSelectionMatrix() : FBitmap(std::make_unique<TBitmap>()) {
  FBitmap->SetPixelFormat(pf32bit);
  // Gives ResizeMatrix a side to fall back on when the screen size comes back as (0, 0).
  FBitmap->SetSize(1, 1);
  TPoint Size;
  ScreenPixelSize(Size);
  ResizeMatrix(Size);
}

TcdSelectionMatrix::~TcdSelectionMatrix() = default;

void TcdSelectionMatrix::ResizeMatrix(TPoint Size) {
  Integer W = Size.X > 0 ? Size.X : FBitmap->Width();
  Integer H = Size.Y > 0 ? Size.Y : FBitmap->Height();
  // A picture rendered far beyond the screen (a drawing behind a map at its
  // own scale) would need gigabytes: no matrix for that paint.
  if (W > SelectionMaxSide || H > SelectionMaxSide) W = H = 1;
  if (W != FBitmap->Width() || H != FBitmap->Height()) FBitmap->SetSize(W, H);
  ClearMatrix();
}

void TcdSelectionMatrix::ClearMatrix() {
  // List and pixels go together: an old pixel would otherwise name whichever entity next gets its
  // index.
  FEntities.clear();
  FFull = false;
  FillWithClearColor(GetMatrixCanvas()->ClipRect());
}

void TcdSelectionMatrix::FillWithClearColor(const TRect& Rect) {
  TCanvas* C = GetMatrixCanvas();
  C->Pen()->SetColor(SelectionClearColor);
  C->Brush()->SetColor(SelectionClearColor);
  C->FillRect(Rect);
}

bool TcdSelectionMatrix::SelectEntityColor(TcdDXFEntity* Entity) {
  TColor Index = SelectionClearColor;
  bool Usable = false;
  if (Entity) {
    // The last index given is 0xFFFFFE, so no entity ever gets the clear colour 0xFFFFFF.
    if (!FFull && FEntities.size() <= size_t(SelectionMaxIndex)) {
      Index = TColor(FEntities.size());
      FEntities.push_back(Entity);
      Usable = true;
    } else {
      FFull = true;
    }
  } else if (!FFull && !FEntities.empty()) {
    Index = TColor(FEntities.size() - 1);
    Usable = true;
  }
  TCanvas* C = GetMatrixCanvas();
  C->Pen()->SetColor(Index);
  C->Brush()->SetColor(Index);
  return Usable;
}

TcdDXFEntity* TcdSelectionMatrix::EntityAt(Integer X, Integer Y) {
  if (X < 0 || Y < 0 || X >= FBitmap->Width() || Y >= FBitmap->Height()) return nullptr;
  const auto* Row = static_cast<const uint32_t*>(FBitmap->ScanLine(Y));
  // Index 300 is colour 0x00012C, read here as 0x2C0100; swapping the outer bytes gives 300 again.
  uint32_t Pixel = Row[X] & 0xFFFFFFu;
  // Pixels are stored blue, green, red in memory: back to a colour value.
  uint32_t Value = ((Pixel & 0xFF) << 16) | (Pixel & 0xFF00) | ((Pixel >> 16) & 0xFF);
  // Also catches the clear colour, as the list never holds more than 0xFFFFFF entries.
  if (Value >= FEntities.size()) return nullptr;
  return FEntities[Value];
}

TcdSelectionMatrix& SelectionMatrix() {
  static TcdSelectionMatrix Instance;
  return Instance;
}
