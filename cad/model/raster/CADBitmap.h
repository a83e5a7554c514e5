#pragma once
// The DIB picture of raster images in drawings: TcdBitmap holds one top-down
// device-independent bitmap (info header, colour table, pixel rows) that
// bitmaps assigned from one another share until one of them changes size or
// format. It reads any bitmap the platform reads, draws itself stretched with
// an adjustable raster operation (only the visible part of the picture is
// blitted, so a picture zoomed far in is drawn in place and to scale), saves
// itself as a BMP file and turns by multiples of 90 degrees.
//
// Pixel formats: pf1bit, pf4bit, pf8bit (with a colour table), pf15bit,
// pf16bit (5-6-5 bit fields), pf24bit and pf32bit. pfDevice is the empty
// picture; pfCustom is refused.
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <vector>

// The pixels and their description, shared between bitmaps.
struct TcdBitmapImage {
  BITMAPINFO Info;           // rows top-down (negative height)
  std::vector<Byte> Bits;    // row after row, top row first
};

class TcdBitmap : public TGraphic {
  SURVEY_CLASS(TcdBitmap, TGraphic)
public:
  TcdBitmap();
  ~TcdBitmap() override;

  // From another TcdBitmap: shares its pixels. From a platform bitmap: a
  // copy of its pixels (CopyFromBitmap). Anything else is refused.
  void Assign(TPersistent* Source) override;
  bool Empty() const override;
  Integer Width() const override { return FWidth; }
  Integer Height() const override { return FHeight; }
  // A new size discards the pixels (the new ones are zero). Sizes outside
  // 0..32767 raise EInvalidGraphic.
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat Value);
  // The raster operation of drawing (SRCCOPY when created, loaded or assigned).
  Cardinal RasterOp() const { return FRasterOp; }
  void SetRasterOp(Cardinal Value) { FRasterOp = Value; }

  // Bytes of one pixel row (a multiple of 4), and of the info block.
  Integer RowBytes() const;
  Integer InfoSize() const;
  // The address of row Row (0 = top), or null outside the picture. Writing
  // through it changes every bitmap that shares the pixels.
  Byte* ScanLine(Integer Row);
  const Byte* ScanLine(Integer Row) const;
  // The info header with its colour table (or bit-field masks), and the
  // pixels; null for an empty picture.
  const BITMAPINFO* Info() const;
  const Byte* Bits() const;
  // Copies the colour table (1-, 4- and 8-bit formats; as many entries as
  // the format has, fewer when Colors is shorter).
  void SetColorTable(const std::vector<RGBQUAD>& Colors);
  // Takes size, format, colour table and pixels of a platform bitmap.
  void CopyFromBitmap(TBitmap* Source);
  // Turns the picture by Angle degrees, a multiple of 90 (other angles are
  // truncated towards it): 90 counter-clockwise, -90 and 270 clockwise.
  void Rotate(Integer Angle);
  // Called once per output row while rotating.
  void SetOnRowProgress(TNotifyEvent Value) { FOnRowProgress = std::move(Value); }

  // A BMP file: 14-byte file header, the info block as held (negative
  // height), the rows top row first. An empty picture raises EInvalidGraphic.
  void SaveToStream(TStream* Stream) override;
  // (SaveToFile writes through a temporary file: a failed save leaves an
  // existing file whole.)
  // Any BMP the platform bitmap reads.
  void LoadFromStream(TStream* Stream) override;
  // Clipboard transfer is not offered: EInvalidGraphicOperation "Not implemented".
  void LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE Palette) override;
  void SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) override;

protected:
  // Stretches the picture over Rect, blitting only the source pixels that
  // land in the canvas's clip box.
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  // A platform bitmap target receives the picture at its own size.
  void AssignTo(TPersistent* Dest) override;

private:
  void Reallocate();
  Integer BitCount() const;
  std::shared_ptr<TcdBitmapImage> FImage;
  Integer FWidth = 0, FHeight = 0;
  TNotifyEvent FOnRowProgress;
  TPixelFormat FPixelFormat = pfDevice;
  Cardinal FRasterOp = SRCCOPY;
};

// Bits per pixel of a pixel format (0 for pfDevice and pfCustom).
Integer CADBitsPerPixel(TPixelFormat Format);
