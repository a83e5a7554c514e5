// The bridge between the codecs' top-down ARGB pictures and DIB images.
#include "platform/graphics/PictureCodecs.h"

#include "platform/graphics/codecs/GifCodec.h"
#include "platform/graphics/codecs/JpegCodec.h"
#include "platform/graphics/codecs/PngCodec.h"
#include "platform/graphics/codecs/TiffCodec.h"

#include <algorithm>

namespace {

// Decoding turns the ARGB words a codec returns into a 32-bit DIB together with the properties of
// the source; encoding turns a DIB back into such words and hands them to the PNG or GIF writer.
// DecodeCodecPicture picks the decoder by format and ends in ToDib, while both encoders start from
// ToRaw. The alpha flag travels with the pixels both ways and decides whether the top byte is
// carried or replaced by a constant. Nothing is kept between calls.
std::shared_ptr<TDibImage> ToDib(const TRawImage& Raw, bool Alpha) {
  auto Img = TDibImage::Create(Raw.Width, Raw.Height, 32);
  Img->AlphaUsed = Alpha;
  for (Integer Y = 0; Y < Raw.Height; ++Y) {
    Byte* Row = Img->Row(Y);
    const uint32_t* In = Raw.Pixels.data() + static_cast<size_t>(Y) * static_cast<size_t>(Raw.Width);
    for (Integer X = 0; X < Raw.Width; ++X) {
      const uint32_t P = In[X];
      Row[4 * X] = static_cast<Byte>(P);
      Row[4 * X + 1] = static_cast<Byte>(P >> 8);
      Row[4 * X + 2] = static_cast<Byte>(P >> 16);
      // Without alpha the fourth byte is 0 whatever the codec put there, in step with AlphaUsed
      // being false.
      Row[4 * X + 3] = Alpha ? static_cast<Byte>(P >> 24) : 0;
    }
  }
  return Img;
}

TRawImage ToRaw(const TDibImage& Img, bool Alpha) {
  TRawImage Raw;
  Raw.SetSize(Img.Width, Img.Height);
  // Only these masks put the bytes of a 32-bit pixel in blue, green, red order; other masks and
  // depths take the slower way through GetColor.
  const bool Standard32 = Img.BitCount == 32 && Img.RedMask == 0xFF0000 && Img.GreenMask == 0xFF00 &&
                          Img.BlueMask == 0xFF;
  if (Img.BitCount == 24 || Standard32) {
    // Rows as stored: blue, green, red (and alpha) bytes.
    const Integer Step = Img.BitCount / 8;
    // A 24-bit pixel has no fourth byte, and P[3] would be the blue of the next one, so such
    // images come out opaque even when Alpha is set.
    const bool OwnAlpha = Alpha && Standard32;
    for (Integer Y = 0; Y < Img.Height; ++Y) {
      const Byte* P = Img.Row(Y);
      uint32_t* Out = Raw.Pixels.data() + static_cast<size_t>(Y) * static_cast<size_t>(Img.Width);
      for (Integer X = 0; X < Img.Width; ++X, P += Step)
        Out[X] = (uint32_t(OwnAlpha ? P[3] : 0xFF) << 24) | (uint32_t(P[2]) << 16) | (uint32_t(P[1]) << 8) | P[0];
    }
    Raw.HasAlpha = Alpha;
    return Raw;
  }
  for (Integer Y = 0; Y < Img.Height; ++Y)
    for (Integer X = 0; X < Img.Width; ++X) {
      const COLORREF C = Img.GetColor(X, Y);
      uint32_t A = 0xFF;
      if (Alpha && Img.BitCount == 32) A = Img.Row(Y)[4 * X + 3];
      Raw.Pixels[static_cast<size_t>(Y) * static_cast<size_t>(Img.Width) + X] =
          (A << 24) | (uint32_t(GetRValue(C)) << 16) | (uint32_t(GetGValue(C)) << 8) | GetBValue(C);
    }
  Raw.HasAlpha = Alpha;
  return Raw;
}

}  // namespace

TCodecPicture DecodeCodecPicture(TCodecFormat Format, const Byte* Data, size_t Size, Integer MaxSide,
                                 Int64 MaxPixels) {
  // Pictures are kept as DIBs, whose sides stop at 32767 pixels.
  TRawImageLimits Limits;
  // A caller can lower the limits but not raise them: a MaxSide of 40000 still gives 32767.
  Limits.MaxDimension = std::min<Integer>(MaxSide, 32767);
  // and their pixels, as those of bitmaps, at 256 MB.
  Limits.MaxPixels = std::min<Int64>(MaxPixels, Int64(1) << 26);
  TRawImage Raw;
  switch (Format) {
    case TCodecFormat::Png: Raw = DecodePng(Data, Size, Limits); break;
    case TCodecFormat::Gif: Raw = DecodeGif(Data, Size, 0, Limits); break;
    case TCodecFormat::Jpeg: Raw = DecodeJpeg(Data, Size, Limits); break;
    case TCodecFormat::Tiff: Raw = DecodeTiff(Data, Size, Limits); break;
  }
  TCodecPicture P;
  P.HasAlpha = Raw.HasAlpha;
  P.BitDepth = Raw.BitDepth;
  // The colour table only marks the source as indexed; the pixels are already full colours, so the
  // table itself is not passed on.
  P.Indexed = !Raw.Palette.empty();
  P.XPixelsPerMetre = Raw.XPixelsPerMetre;
  P.YPixelsPerMetre = Raw.YPixelsPerMetre;
  P.Incomplete = Raw.Incomplete;
  P.Image = ToDib(Raw, Raw.HasAlpha);
  return P;
}

std::vector<Byte> EncodePngPicture(const TDibImage& Image, bool Alpha, Integer ColorType, Integer BitDepth,
                                   Cardinal XPixelsPerMetre, Cardinal YPixelsPerMetre) {
  TRawImage Raw = ToRaw(Image, Alpha);
  Raw.XPixelsPerMetre = XPixelsPerMetre;
  Raw.YPixelsPerMetre = YPixelsPerMetre;
  TPngWriteOptions O;
  // Type 3 gives an 8-bit palette whatever BitDepth says, and type 2 gives RGB even with Alpha
  // set. A type other than 2, 3 and 6 follows Alpha.
  if (ColorType == 3) O.PixelFormat = TPngPixelFormat::Palette8;
  else if (ColorType == 6 || (ColorType != 2 && Alpha))
    O.PixelFormat = BitDepth == 16 ? TPngPixelFormat::Rgba16 : TPngPixelFormat::Rgba8;
  else O.PixelFormat = BitDepth == 16 ? TPngPixelFormat::Rgb16 : TPngPixelFormat::Rgb8;
  return EncodePng(Raw, O);
}

std::vector<Byte> EncodeGifPicture(const TDibImage& Image, bool Alpha) { return EncodeGif(ToRaw(Image, Alpha)); }

bool LooksLike(TCodecFormat Format, const Byte* Data, size_t Size) {
  switch (Format) {
    case TCodecFormat::Png: return IsPng(Data, Size);
    case TCodecFormat::Gif: return IsGif(Data, Size);
    case TCodecFormat::Jpeg: return IsJpeg(Data, Size);
    case TCodecFormat::Tiff: return IsTiff(Data, Size);
  }
  return false;
}
