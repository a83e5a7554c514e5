// The platform's GDI+ flat functions: objects, statuses and the start-up
// count. The painting itself is in GdiPlusPaint.cpp.
#include "platform/graphics/GdiPlusFlat.h"

#include "platform/classes/Interfaces.h"
#include "platform/graphics/GdiPlusInternal.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/PictureCodecs.h"
#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <new>
#include <vector>

namespace gdiplus {

namespace {

// Raised by each GdiplusStartup that succeeds and lowered by GdiplusShutdown, never below zero.
// Two start-ups need two shutdowns before Guard refuses calls again.
Integer Starts = 0;  // start-ups in force
// Only counts up, so a token is not handed out twice: the first start-up gets 1 and the next 2,
// even with a shutdown in between.
uintptr_t NextToken = 0;

// Given to callers that suppress the background thread. There is nothing to hook, so the token is
// a fixed 1, and a null pointer is accepted.
GpStatus HookProc(uintptr_t* Token) {
  if (Token) *Token = 1;
  return GpOk;
}
// Nothing to undo, since HookProc sets nothing up.
void UnhookProc(uintptr_t) {}

// Runs Body unless GDI+ is not started; no exception leaves.
template <class F>
GpStatus Guard(F&& Body) {
  // Comes before the argument checks in Body: a null argument before start-up gives
  // GpNotInitialized, not GpInvalidParameter.
  if (Starts <= 0) return GpNotInitialized;
  try {
    // The bodies leave their return type to deduction, so every return in one body must have the
    // same type.
    return Body();
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to stand first or running out
    // of memory would be reported as a generic error.
    return GpOutOfMemory;
  } catch (const std::exception&) {
    return GpGenericError;
  }
}

// Sets the members by name, so the result does not hang on the order in which TMatrix declares
// them.
gdi::TMatrix Op(Single M11, Single M12, Single M21, Single M22, Single Dx, Single Dy) {
  gdi::TMatrix M;
  M.M11 = M11;
  M.M12 = M12;
  M.M21 = M21;
  M.M22 = M22;
  M.Dx = Dx;
  M.Dy = Dy;
  return M;
}

// Prepend: the new operation applies first; append: last.
void Combine(gdi::TMatrix& Target, const gdi::TMatrix& Step, Integer Order) {
  // With a target that scales by 2 and a step that moves by 10, x = 1 becomes (1 + 10) * 2 = 22
  // when prepended and 1 * 2 + 10 = 12 when appended.
  Target = Order == MatrixOrderPrepend ? Step.Then(Target) : Target.Then(Step);
}

// Has to be asked before Combine, which takes any value other than prepend as append.
bool ValidOrder(Integer Order) { return Order == MatrixOrderPrepend || Order == MatrixOrderAppend; }

// Copies the picture into a new image of one 32-bit ARGB value per pixel, which the caller owns.
// KeepAlpha counts only for 32-bit sources in the usual channel order; pixels from the other
// sources come out opaque.
GpImage* ImageFromDibImage(const TDibImage& Source, bool KeepAlpha) {
  auto* I = new GpImage;
  I->Width = Source.Width;
  I->Height = Source.Height;
  // Multiplied as size_t, because the product of two large sides can pass the range of Integer.
  I->Pixels.resize(size_t(I->Width) * size_t(I->Height));
  for (Integer Y = 0; Y < I->Height; ++Y) {
    uint32_t* Out = I->Pixels.data() + size_t(Y) * size_t(I->Width);
    // Such pixels already lie as ARGB, with red in bits 16 to 23 and blue in the low byte, and
    // need no conversion by colour. A zero mask counts as this usual layout.
    if (Source.BitCount == 32 && (Source.RedMask == 0 || Source.RedMask == 0xFF0000) &&
        (Source.BlueMask == 0 || Source.BlueMask == 0xFF)) {
      const auto* In = reinterpret_cast<const uint32_t*>(Source.Row(Y));
      for (Integer X = 0; X < I->Width; ++X) Out[X] = KeepAlpha ? In[X] : (In[X] | 0xFF000000u);
    } else {
      for (Integer X = 0; X < I->Width; ++X) {
        const COLORREF C = Source.GetColor(X, Y);
        // A COLORREF has red in the low byte and ARGB has blue there, so the two change places and
        // green stays: 0x00332211 becomes 0xFF112233.
        Out[X] = 0xFF000000u | (C & 0xFF) << 16 | (C & 0xFF00) | ((C >> 16) & 0xFF);
      }
    }
  }
  return I;
}

}  // namespace

// For code that must choose its status outside Guard, as GdipDrawImagePointsI does.
bool Started() { return Starts > 0; }

// malloc may answer a size of zero with null, which a caller would take for a lack of memory, so
// one byte is asked for instead. Neither this nor GdipFree needs a start-up, as they do not pass
// through Guard.
void* GdipAlloc(size_t Size) { return std::malloc(Size ? Size : 1); }
// Only for memory from GdipAlloc, or null. Objects made by the create functions come from new and
// have their own delete functions.
void GdipFree(void* Pointer) { std::free(Pointer); }

// Cannot run under Guard, which would refuse the very first start-up. All checks come before the
// count is raised, so a start-up that fails needs no shutdown.
GpStatus GdiplusStartup(uintptr_t* Token, const GpStartupInput* Input, GpStartupOutput* Output) {
  if (!Token || !Input) return GpInvalidParameter;
  if (Input->GdiplusVersion != 1) return GpUnsupportedVersion;
  // Only such a caller must pass Output. For the others it may be null and is left untouched.
  if (Input->SuppressBackgroundThread) {
    if (!Output) return GpInvalidParameter;
    Output->NotificationHook = HookProc;
    Output->NotificationUnhook = UnhookProc;
  }
  // From here on Guard lets calls through.
  ++Starts;
  *Token = ++NextToken;
  return GpOk;
}

// The token is not looked at, and a surplus shutdown does nothing. Objects still alive are not
// freed, and after the last shutdown Guard refuses their delete functions too, so they must be
// deleted first.
void GdiplusShutdown(uintptr_t) {
  if (Starts > 0) --Starts;
}

// --- Image attributes -----------------------------------------------------------

GpStatus GdipCreateImageAttributes(GpImageAttributes** Attributes) {
  // The caller owns the new object and gives it back through GdipDisposeImageAttributes; the other
  // create functions here pair with their delete functions in the same way.
  return Guard([&] {
    if (!Attributes) return GpInvalidParameter;
    *Attributes = new GpImageAttributes;
    return GpOk;
  });
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes* Attributes) {
  return Guard([&] {
    if (!Attributes) return GpInvalidParameter;
    delete Attributes;
    return GpOk;
  });
}

GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* Attributes, Integer AdjustType, Integer Enable, ARGB Low,
                                         ARGB High) {
  return Guard([&] {
    // The type is only checked for range. The attributes hold one key range, so a later call
    // replaces it whatever type it names.
    if (!Attributes || AdjustType < 0 || AdjustType > 4) return GpInvalidParameter;
    Attributes->KeyEnabled = Enable != 0;
    Attributes->KeyLow = Low;
    Attributes->KeyHigh = High;
    return GpOk;
  });
}

// --- Matrices --------------------------------------------------------------------

GpStatus GdipCreateMatrix2(Single M11, Single M12, Single M21, Single M22, Single Dx, Single Dy, GpMatrix** Matrix) {
  return Guard([&] {
    if (!Matrix) return GpInvalidParameter;
    *Matrix = new GpMatrix{Op(M11, M12, M21, M22, Dx, Dy)};
    return GpOk;
  });
}

GpStatus GdipDeleteMatrix(GpMatrix* Matrix) {
  return Guard([&] {
    if (!Matrix) return GpInvalidParameter;
    delete Matrix;
    return GpOk;
  });
}

GpStatus GdipTranslateMatrix(GpMatrix* Matrix, Single OffsetX, Single OffsetY, Integer Order) {
  return Guard([&] {
    if (!Matrix || !ValidOrder(Order)) return GpInvalidParameter;
    // A prepended offset still passes through the matrix so far: before a scale by 2, an offset of
    // 10 moves the result by 20.
    Combine(Matrix->M, Op(1, 0, 0, 1, OffsetX, OffsetY), Order);
    return GpOk;
  });
}

GpStatus GdipRotateMatrix(GpMatrix* Matrix, Single Angle, Integer Order) {
  return Guard([&] {
    // The sine and cosine of an infinite angle or a NaN are NaN and would spoil the matrix for
    // good.
    if (!Matrix || !ValidOrder(Order) || !std::isfinite(Angle)) return GpInvalidParameter;
    // The angle is in degrees. The work is done in double and rounded to Single only at the end.
    const double R = double(Angle) * M_PI / 180.0;
    const Single C = Single(std::cos(R)), S = Single(std::sin(R));
    // At 90 degrees C is about 0 and S is 1, so the point (1, 0) goes to (0, 1): clockwise where y
    // runs down.
    Combine(Matrix->M, Op(C, S, -S, C, 0, 0), Order);
    return GpOk;
  });
}

// --- Images ----------------------------------------------------------------------

GpStatus GdipDisposeImage(GpImage* Image) {
  return Guard([&] {
    if (!Image) return GpInvalidParameter;
    delete Image;
    return GpOk;
  });
}

// Reads from the stream's current position to its end and tells the format by the content, not by
// a name. The stream is not put back afterwards, whether or not a picture was found.
GpStatus GdipCreateBitmapFromStream(IStream* Stream, GpBitmap** Bitmap) {
  return Guard([&] {
    if (!Stream || !Bitmap) return GpInvalidParameter;
    *Bitmap = nullptr;
    STATSTG Stat;
    // Without the name, Stat allocates no string that would have to be freed here.
    if (Stream->Stat(&Stat, STATFLAG_NONAME) != STREAM_S_OK) return GpInvalidParameter;
    uint64_t Position = 0;
    // A move by zero from the current position only reports where the stream stands.
    if (Stream->Seek(0, STREAM_SEEK_CUR, &Position) != STREAM_S_OK) return GpInvalidParameter;
    // A stream may stand past its end. Without this test the unsigned subtraction below would wrap
    // round to a huge size.
    if (Stat.cbSize < Position) return GpUnknownImageFormat;
    const uint64_t Rest = Stat.cbSize - Position;
    // At most 1 GiB is read, which also keeps the size within the Cardinal that Read takes.
    if (Rest > uint64_t(1) << 30) return GpOutOfMemory;
    std::vector<Byte> Data(static_cast<size_t>(Rest));
    Cardinal Done = 0;
    // Only negative results are failures; a short read may answer S_FALSE, which is positive and
    // passes. With nothing left to read the call is skipped and Done stays 0.
    if (Rest && Stream->Read(Data.data(), Cardinal(Rest), &Done) < 0) return GpGenericError;
    // Cuts the buffer to the bytes that arrived, so the decoders do not see the zero filling after
    // a short read.
    Data.resize(Done);
    const Byte* D = Data.data();
    const size_t N = Data.size();
    try {
      // The length is tested first, as D may be null when there is no data.
      if (N >= 2 && D[0] == 'B' && D[1] == 'M') {
        const std::shared_ptr<TDibImage> Dib = ReadBmp(D, N);
        *Bitmap = ImageFromDibImage(*Dib, Dib->AlphaUsed);
        return GpOk;
      }
      // The first format that recognises the data decides. If its decoder then throws, the loop is
      // left and the remaining formats are not tried.
      for (TCodecFormat F : {TCodecFormat::Png, TCodecFormat::Gif, TCodecFormat::Jpeg, TCodecFormat::Tiff})
        if (LooksLike(F, D, N)) {
          const TCodecPicture P = DecodeCodecPicture(F, D, N);
          *Bitmap = ImageFromDibImage(*P.Image, P.HasAlpha);
          return GpOk;
        }
    } catch (const EInvalidGraphic&) {
      // Caught here because the handlers in Guard would not give this status. Data with a known
      // signature but contents the decoder rejects is thus answered like data of no known format.
      return GpUnknownImageFormat;
    }
    // Reached when no signature matched, an empty stream included.
    return GpUnknownImageFormat;
  });
}

GpStatus GdipCreateBitmapFromStreamICM(IStream* Stream, GpBitmap** Bitmap) {
  // Colour management is the identity here.
  return GdipCreateBitmapFromStream(Stream, Bitmap);
}

// The result has pixels of its own, so the caller may release Bits after the call. It is opaque: a
// fourth byte in 32-bit pixels is not taken as alpha.
GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* Info, void* Bits, GpBitmap** Bitmap) {
  return Guard([&] {
    if (!Info || !Bits || !Bitmap) return GpInvalidParameter;
    *Bitmap = nullptr;
    const BITMAPINFOHEADER& H = Info->bmiHeader;
    // The height may have either sign, as a negative one marks a DIB stored from the top row down.
    // The width must be positive, and neither side may pass 32767 pixels.
    if (H.biWidth <= 0 || H.biHeight == 0 || H.biWidth > 32767 || H.biHeight < -32767 || H.biHeight > 32767)
      return GpInvalidParameter;
    std::string Error;
    // The caller vouches for its buffer, as with the DIB calls of GDI.
    const auto Dib = gdi::ImageFromDib(H, Info->bmiColors, static_cast<const Byte*>(Bits),
                                       std::numeric_limits<size_t>::max() / 2, Error);
    if (!Dib) return GpInvalidParameter;
    *Bitmap = ImageFromDibImage(*Dib, false);
    return GpOk;
  });
}

// The metafile is drawn at once into an image of at most 4096 pixels a side. The records are not
// kept, so later drawing works from these pixels.
GpStatus GdipCreateMetafileFromEmf(HENHMETAFILE Emf, Integer DeleteEmf, GpMetafile** Metafile) {
  return Guard([&] {
    if (!Emf || !Metafile) return GpInvalidParameter;
    *Metafile = nullptr;
    ENHMETAHEADER Header;
    if (!GetEnhMetaFileHeader(Emf, sizeof(Header), &Header)) return GpInvalidParameter;
    // The bounds include their last pixel, hence the 1: from 0 to 99 is 100 pixels. Int64 keeps
    // extreme bounds from overflowing.
    Int64 W = Int64(Header.rclBounds.Right) - Header.rclBounds.Left + 1;
    Int64 H = Int64(Header.rclBounds.Bottom) - Header.rclBounds.Top + 1;
    if (W <= 0 || H <= 0) return GpInvalidParameter;
    // Taken before either side changes, so that both shrink by the same ratio. 8192 by 2 becomes
    // 4096 by 1, and 8192 by 1 would come to a height of 0, which is raised to 1.
    const Int64 Larger = std::max(W, H);
    if (Larger > 4096) {
      W = std::max<Int64>(1, W * 4096 / Larger);
      H = std::max<Int64>(1, H * 4096 / Larger);
    }
    // Played once on white and once on black: where the two differ the
    // metafile drew nothing, and the pixel stays transparent.
    GpImage* Result = nullptr;
    uint32_t* Planes[2] = {};
    std::vector<uint32_t> Dark;
    for (int Pass = 0; Pass < 2; ++Pass) {
      // The bitmap lasts for one pass only, so its pixels are copied into an image before the pass
      // ends.
      TBitmap B;
      B.SetPixelFormat(pf32bit);
      B.SetSize(Integer(W), Integer(H));
      B.Canvas()->Brush()->SetColor(Pass == 0 ? clWhite : clBlack);
      B.Canvas()->FillRect({0, 0, Integer(W), Integer(H)});
      PlayEnhMetaFile(B.Canvas()->Handle(), Emf, {0, 0, Integer(W), Integer(H)});
      GpImage* I = ImageFromDibImage(*B.Image(), false);
      if (Pass == 0) Result = I;
      else {
        // Of the black pass only the pixels are needed; they are moved out before their image is
        // deleted.
        Dark = std::move(I->Pixels);
        delete I;
      }
    }
    Planes[0] = Result->Pixels.data();
    Planes[1] = Dark.data();
    // A pixel left alone is 0xFFFFFFFF in one plane and 0xFF000000 in the other and becomes 0. One
    // painted red is 0xFFFF0000 in both and stays.
    for (size_t K = 0; K < Result->Pixels.size(); ++K)
      if (Planes[0][K] != Planes[1][K]) Planes[0][K] = 0;
    Result->IsMetafile = true;
    // Only after both passes have played it. When the call is refused further up, the handle still
    // belongs to the caller.
    if (DeleteEmf) DeleteEnhMetaFile(Emf);
    *Metafile = Result;
    return GpOk;
  });
}

// --- Brushes ---------------------------------------------------------------------

GpStatus GdipDeleteBrush(GpBrush* Brush) {
  return Guard([&] {
    if (!Brush) return GpInvalidParameter;
    delete Brush;
    return GpOk;
  });
}

GpStatus GdipCloneBrush(GpBrush* Brush, GpBrush** Clone) {
  // The clone is an object of its own and has to be deleted apart from the original.
  return Guard([&] {
    if (!Brush || !Clone) return GpInvalidParameter;
    *Clone = new GpBrush(*Brush);
    return GpOk;
  });
}

GpStatus GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush) {
  return Guard([&] {
    if (!Brush) return GpInvalidParameter;
    auto* B = new GpBrush;
    B->Kind = GpBrush::Solid;
    B->Color1 = Color;
    *Brush = B;
    return GpOk;
  });
}

GpStatus GdipCreateLineBrushFromRectI(const GpRect* Rect, ARGB Color1, ARGB Color2, Integer Mode, Integer WrapMode,
                                      GpLineGradient** Brush) {
  return Guard([&] {
    // The width and height are divisors below, so zero is refused here.
    if (!Rect || !Brush || Rect->Width == 0 || Rect->Height == 0) return GpInvalidParameter;
    if (Mode < LinearGradientModeHorizontal || Mode > LinearGradientModeBackwardDiagonal) return GpInvalidParameter;
    if (WrapMode < WrapModeTile || WrapMode > WrapModeTileFlipXY) return GpInvalidParameter;
    auto* B = new GpBrush;
    B->Kind = GpBrush::Linear;
    B->Color1 = Color1;
    B->Color2 = Color2;
    B->Wrap = WrapMode;
    const double X = Rect->X, Y = Rect->Y, W = Rect->Width, H = Rect->Height;
    // The gradient position as an affine function of the brush's point.
    switch (Mode) {
      // The position is A * x + B * y + C, running from 0 at the left edge to 1 at the right. With
      // X = 10 and W = 20, x = 10 gives 0.5 - 0.5 = 0 and x = 30 gives 1.5 - 0.5 = 1.
      case LinearGradientModeHorizontal: B->A = 1 / W; B->B = 0; B->C = -X / W; break;
      case LinearGradientModeVertical: B->A = 0; B->B = 1 / H; B->C = -Y / H; break;
      // 0 at the top left corner, 1 at the bottom right and 0.5 at the other two, since each axis
      // gives half.
      case LinearGradientModeForwardDiagonal: B->A = 0.5 / W; B->B = 0.5 / H; B->C = -0.5 * (X / W + Y / H); break;
      // The backward diagonal, the one mode left after the range check: 0 at the top right corner
      // and 1 at the bottom left.
      default: B->A = -0.5 / W; B->B = 0.5 / H; B->C = 0.5 * ((X + W) / W - Y / H); break;
    }
    *Brush = B;
    return GpOk;
  });
}

GpStatus GdipCreateLineBrushI(const GpPoint* Point1, const GpPoint* Point2, ARGB Color1, ARGB Color2,
                              Integer WrapMode, GpLineGradient** Brush) {
  return Guard([&] {
    if (!Point1 || !Point2 || !Brush) return GpInvalidParameter;
    if (WrapMode < WrapModeTile || WrapMode > WrapModeTileFlipXY) return GpInvalidParameter;
    // Widened to double before subtracting, as the distance between two far points can pass the
    // range of Integer.
    const double Dx = double(Point2->X) - Point1->X, Dy = double(Point2->Y) - Point1->Y;
    const double L2 = Dx * Dx + Dy * Dy;
    if (L2 == 0) return GpOutOfMemory;  // as the system library answers two equal points
    auto* B = new GpBrush;
    B->Kind = GpBrush::Linear;
    B->Color1 = Color1;
    B->Color2 = Color2;
    B->Wrap = WrapMode;
    // Projects a point onto the line from Point1 (position 0) to Point2 (position 1). From (10, 0)
    // to (30, 0), Dx is 20 and L2 is 400, so A = 0.05 and C = -0.5, and x = 20 gives 0.5.
    B->A = Dx / L2;
    B->B = Dy / L2;
    B->C = -(Point1->X * Dx + Point1->Y * Dy) / L2;
    *Brush = B;
    return GpOk;
  });
}

GpStatus GdipSetLineBlend(GpLineGradient* Brush, const Single* Factors, const Single* Positions, Integer Count) {
  return Guard([&] {
    if (!Brush || Brush->Kind != GpBrush::Linear || !Factors || !Positions || Count < 2) return GpInvalidParameter;
    // The comparison can be exact, as 0 and 1 have exact Single values.
    if (Positions[0] != 0.0f || Positions[Count - 1] != 1.0f) return GpInvalidParameter;
    // Equal neighbours are allowed. The test is written as a negation so that a NaN, which fails
    // every comparison, is refused as well.
    for (Integer I = 1; I < Count; ++I)
      if (!(Positions[I] >= Positions[I - 1])) return GpInvalidParameter;
    // Both arrays are copied, so the caller may release its own. All checks are done by now, so a
    // refused call leaves the old blend in place.
    Brush->BlendFactors.assign(Factors, Factors + Count);
    Brush->BlendPositions.assign(Positions, Positions + Count);
    return GpOk;
  });
}

GpStatus GdipMultiplyLineTransform(GpLineGradient* Brush, const GpMatrix* Matrix, Integer Order) {
  return Guard([&] {
    if (!Brush || Brush->Kind != GpBrush::Linear || !ValidOrder(Order)) return GpInvalidParameter;
    // No matrix means nothing to multiply by, and counts as success.
    if (!Matrix) return GpOk;
    gdi::TMatrix Inverse;
    // Only asks whether an inverse exists; the inverse itself is not used. A scale by 0, for one,
    // is refused and leaves the brush as it was.
    if (!Matrix->M.Invert(Inverse)) return GpInvalidParameter;
    Combine(Brush->Transform, Matrix->M, Order);
    return GpOk;
  });
}

GpStatus GdipCreatePathGradientFromPath(const GpPath* Path, GpPathGradient** Brush) {
  return Guard([&] {
    if (!Path || !Brush) return GpInvalidParameter;
    // Counts the points of all figures, control points of curves included. Their mean becomes the
    // first centre: the corners (0, 0), (10, 0), (10, 10) and (0, 10) give (5, 5).
    size_t Count = 0;
    double Sx = 0, Sy = 0;
    for (const GpPath::TFigure& F : Path->Figures)
      for (const GpPointF& P : F.Points) {
        Sx += P.X;
        Sy += P.Y;
        ++Count;
      }
    if (Count < 2) return GpOutOfMemory;  // as the system library answers an empty path
    auto* B = new GpBrush;
    B->Kind = GpBrush::PathGradient;
    // A copy, so the caller may change or delete the path afterwards without touching the brush.
    B->Shape = *Path;
    B->Color1 = 0xFF000000u;  // centre: black
    // One colour for each point of the path. The size set here is what
    // GdipGetPathGradientPointCount reports and the most colours a caller may set.
    B->Surround.assign(Count, 0xFFFFFFFFu);  // surround: white
    B->CenterX = Sx / double(Count);
    B->CenterY = Sy / double(Count);
    *Brush = B;
    return GpOk;
  });
}

GpStatus GdipSetPathGradientCenterColor(GpPathGradient* Brush, ARGB Color) {
  return Guard([&] {
    if (!Brush || Brush->Kind != GpBrush::PathGradient) return GpInvalidParameter;
    // A path gradient keeps its centre colour in the field where a solid brush keeps its only
    // colour.
    Brush->Color1 = Color;
    return GpOk;
  });
}

GpStatus GdipGetPathGradientPointCount(GpPathGradient* Brush, Integer* Count) {
  return Guard([&] {
    if (!Brush || Brush->Kind != GpBrush::PathGradient || !Count) return GpInvalidParameter;
    *Count = Integer(Brush->Surround.size());
    return GpOk;
  });
}

GpStatus GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* Brush, const ARGB* Colors, Integer* Count) {
  return Guard([&] {
    if (!Brush || Brush->Kind != GpBrush::PathGradient || !Colors || !Count) return GpInvalidParameter;
    const Integer Points = Integer(Brush->Surround.size());
    if (*Count <= 0 || *Count > Points) return GpInvalidParameter;
    // When fewer colours than points come in, the last one serves for the rest: two colours for
    // five points give the first once and the second four times. Count is only read, not written
    // back.
    for (Integer I = 0; I < Points; ++I) Brush->Surround[size_t(I)] = Colors[std::min(I, *Count - 1)];
    return GpOk;
  });
}

GpStatus GdipSetPathGradientCenterPointI(GpPathGradient* Brush, const GpPoint* Point) {
  return Guard([&] {
    if (!Brush || Brush->Kind != GpBrush::PathGradient || !Point) return GpInvalidParameter;
    // Replaces the mean of the points set at creation. The point is not checked against the shape
    // and may lie outside it.
    Brush->CenterX = Point->X;
    Brush->CenterY = Point->Y;
    return GpOk;
  });
}

// --- Paths -----------------------------------------------------------------------

GpStatus GdipCreatePath(Integer FillMode, GpPath** Path) {
  return Guard([&] {
    if (!Path || (FillMode != FillModeAlternate && FillMode != FillModeWinding)) return GpInvalidParameter;
    *Path = new GpPath;
    (*Path)->FillMode = FillMode;
    return GpOk;
  });
}

GpStatus GdipDeletePath(GpPath* Path) {
  return Guard([&] {
    if (!Path) return GpInvalidParameter;
    delete Path;
    return GpOk;
  });
}

GpStatus GdipSetPathFillMode(GpPath* Path, Integer FillMode) {
  return Guard([&] {
    if (!Path || (FillMode != FillModeAlternate && FillMode != FillModeWinding)) return GpInvalidParameter;
    Path->FillMode = FillMode;
    return GpOk;
  });
}

GpStatus GdipStartPathFigure(GpPath* Path) {
  return Guard([&] {
    if (!Path) return GpInvalidParameter;
    // Only the flag changes. The figure before is not closed by this, and repeated calls leave no
    // empty figures behind.
    Path->FigureOpen = false;
    return GpOk;
  });
}

GpStatus GdipAddPathEllipseI(GpPath* Path, Integer X, Integer Y, Integer Width, Integer Height) {
  return Guard([&] {
    if (!Path) return GpInvalidParameter;
    // Four cubic arcs from the right-most point, clockwise on a y-down device.
    const double K = 0.5522847498307936;
    // Halved as double, so an odd size keeps its half pixel: X = 0 and Width = 5 give a radius and
    // a centre of 2.5.
    const double Rx = Width / 2.0, Ry = Height / 2.0, Cx = X + Rx, Cy = Y + Ry;
    // The start point, then three points for each arc: two control points and the arc's end.
    // Points 0, 3, 6, 9 and 12 lie on the ellipse, and the last repeats the first.
    const double P[13][2] = {{Cx + Rx, Cy},          {Cx + Rx, Cy + K * Ry}, {Cx + K * Rx, Cy + Ry},
                             {Cx, Cy + Ry},          {Cx - K * Rx, Cy + Ry}, {Cx - Rx, Cy + K * Ry},
                             {Cx - Rx, Cy},          {Cx - Rx, Cy - K * Ry}, {Cx - K * Rx, Cy - Ry},
                             {Cx, Cy - Ry},          {Cx + K * Rx, Cy - Ry}, {Cx + Rx, Cy - K * Ry},
                             {Cx + Rx, Cy}};
    GpPath::TFigure F;
    // Tells that the points are to be read as cubic curves rather than as the corners of a
    // polygon.
    F.Bezier = true;
    F.Closed = true;
    for (const auto& Q : P) F.Points.push_back({Single(Q[0]), Single(Q[1])});
    Path->Figures.push_back(std::move(F));
    Path->FigureOpen = false;  // an ellipse is a closed figure of its own
    return GpOk;
  });
}

// --- Graphics --------------------------------------------------------------------

GpStatus GdipCreateFromHDC(HDC Dc, GpGraphics** Graphics) {
  return Guard([&] {
    if (!Graphics) return GpInvalidParameter;
    *Graphics = nullptr;
    gdi::TDc* D = gdi::LookupDc(Dc);
    if (!D) return GpInvalidParameter;
    // A DC without pixels takes fills only while it records a metafile.
    if (!D->Image() && !gdi::Recording(*D)) return GpNotImplemented;
    auto* G = new GpGraphics;
    // Keeps the handle, not the object behind it, so the DC has to stay valid for as long as the
    // graphics object is painted on.
    G->Dc = Dc;
    *Graphics = G;
    return GpOk;
  });
}

GpStatus GdipDeleteGraphics(GpGraphics* Graphics) {
  return Guard([&] {
    if (!Graphics) return GpInvalidParameter;
    delete Graphics;
    return GpOk;
  });
}

GpStatus GdipSetInterpolationMode(GpGraphics* Graphics, Integer Mode) {
  return Guard([&] {
    if (!Graphics || Mode < InterpolationModeDefault || Mode > InterpolationModeHighQualityBicubic)
      return GpInvalidParameter;
    Graphics->Interpolation = Mode;
    return GpOk;
  });
}

GpStatus GdipSetPageUnit(GpGraphics* Graphics, Integer Unit) {
  return Guard([&] {
    // World units are refused, as is anything outside the known units.
    if (!Graphics || Unit <= UnitWorld || Unit > UnitMillimeter) return GpInvalidParameter;
    Graphics->PageUnit = Unit;
    return GpOk;
  });
}

GpStatus GdipFillRectangleI(GpGraphics* Graphics, GpBrush* Brush, Integer X, Integer Y, Integer Width,
                            Integer Height) {
  return Guard([&] {
    if (!Graphics || !Brush) return GpInvalidParameter;
    // An empty or negative size paints nothing but is no error.
    if (Width <= 0 || Height <= 0) return GpOk;
    // The rectangle becomes a path of one closed figure, so it goes through the same FillShape as
    // the paths of GdipFillPath.
    GpPath Rect;
    GpPath::TFigure F;
    F.Closed = true;
    // The far edges are added in Int64, as X + Width can pass the range of Integer.
    F.Points = {{Single(X), Single(Y)},
                {Single(Int64(X) + Width), Single(Y)},
                {Single(Int64(X) + Width), Single(Int64(Y) + Height)},
                {Single(X), Single(Int64(Y) + Height)}};
    Rect.Figures.push_back(std::move(F));
    return FillShape(*Graphics, *Brush, Rect);
  });
}

GpStatus GdipFillPath(GpGraphics* Graphics, GpBrush* Brush, GpPath* Path) {
  return Guard([&] {
    if (!Graphics || !Brush || !Path) return GpInvalidParameter;
    return FillShape(*Graphics, *Brush, *Path);
  });
}

GpStatus GdipDrawImagePointsRectI(GpGraphics* Graphics, GpImage* Image, const GpPoint* Points, Integer Count,
                                  Integer SrcX, Integer SrcY, Integer SrcWidth, Integer SrcHeight, Integer SrcUnit,
                                  const GpImageAttributes* Attributes, void*, void*) {
  return Guard([&] {
    if (!Graphics || !Image || !Points) return GpInvalidParameter;
    // Four points are a form known to GDI+ but not supported here, so they get their own status
    // ahead of the test that refuses other counts as invalid.
    if (Count == 4) return GpNotImplemented;
    if (Count != 3 || SrcWidth == 0 || SrcHeight == 0) return GpInvalidParameter;
    if (SrcUnit < UnitDisplay || SrcUnit > UnitMillimeter) return GpInvalidParameter;
    return DrawImageOnPoints(*Graphics, *Image, Points, SrcX, SrcY, SrcWidth, SrcHeight, Attributes);
  });
}

GpStatus GdipDrawImagePointsI(GpGraphics* Graphics, GpImage* Image, const GpPoint* Points, Integer Count) {
  // Image is read below for its size, outside Guard, so null has to be caught here. The status is
  // the one Guard and the argument check would have given.
  if (!Image) return Started() ? GpInvalidParameter : GpNotInitialized;
  // The whole image is the source, measured in pixels.
  return GdipDrawImagePointsRectI(Graphics, Image, Points, Count, 0, 0, Image->Width, Image->Height, UnitPixel,
                                  nullptr, nullptr, nullptr);
}

// Maps each function's name to its address. The addresses lose their types here, so whoever calls
// one must first cast it back to the exact signature. A function added above is not found by name
// until it has a line here.
std::map<std::string, void*> GdiPlusFlatEntries() {
  // Generic because the functions have many different signatures.
  const auto E = [](auto* F) { return reinterpret_cast<void*>(F); };
  return {
      {"GdipAlloc", E(&GdipAlloc)},
      {"GdipFree", E(&GdipFree)},
      {"GdiplusStartup", E(&GdiplusStartup)},
      {"GdiplusShutdown", E(&GdiplusShutdown)},
      {"GdipCreateImageAttributes", E(&GdipCreateImageAttributes)},
      {"GdipDisposeImageAttributes", E(&GdipDisposeImageAttributes)},
      {"GdipSetImageAttributesColorKeys", E(&GdipSetImageAttributesColorKeys)},
      {"GdipCreateMatrix2", E(&GdipCreateMatrix2)},
      {"GdipDeleteMatrix", E(&GdipDeleteMatrix)},
      {"GdipTranslateMatrix", E(&GdipTranslateMatrix)},
      {"GdipRotateMatrix", E(&GdipRotateMatrix)},
      {"GdipDisposeImage", E(&GdipDisposeImage)},
      {"GdipCreateBitmapFromStream", E(&GdipCreateBitmapFromStream)},
      {"GdipCreateBitmapFromStreamICM", E(&GdipCreateBitmapFromStreamICM)},
      {"GdipCreateBitmapFromGdiDib", E(&GdipCreateBitmapFromGdiDib)},
      {"GdipCreateMetafileFromEmf", E(&GdipCreateMetafileFromEmf)},
      {"GdipDeleteBrush", E(&GdipDeleteBrush)},
      {"GdipCloneBrush", E(&GdipCloneBrush)},
      {"GdipCreateSolidFill", E(&GdipCreateSolidFill)},
      {"GdipCreateLineBrushFromRectI", E(&GdipCreateLineBrushFromRectI)},
      {"GdipCreateLineBrushI", E(&GdipCreateLineBrushI)},
      {"GdipSetLineBlend", E(&GdipSetLineBlend)},
      {"GdipMultiplyLineTransform", E(&GdipMultiplyLineTransform)},
      {"GdipCreatePathGradientFromPath", E(&GdipCreatePathGradientFromPath)},
      {"GdipSetPathGradientCenterColor", E(&GdipSetPathGradientCenterColor)},
      {"GdipGetPathGradientPointCount", E(&GdipGetPathGradientPointCount)},
      {"GdipSetPathGradientSurroundColorsWithCount", E(&GdipSetPathGradientSurroundColorsWithCount)},
      {"GdipSetPathGradientCenterPointI", E(&GdipSetPathGradientCenterPointI)},
      {"GdipCreatePath", E(&GdipCreatePath)},
      {"GdipDeletePath", E(&GdipDeletePath)},
      {"GdipSetPathFillMode", E(&GdipSetPathFillMode)},
      {"GdipStartPathFigure", E(&GdipStartPathFigure)},
      {"GdipAddPathEllipseI", E(&GdipAddPathEllipseI)},
      {"GdipCreateFromHDC", E(&GdipCreateFromHDC)},
      {"GdipDeleteGraphics", E(&GdipDeleteGraphics)},
      {"GdipSetInterpolationMode", E(&GdipSetInterpolationMode)},
      {"GdipSetPageUnit", E(&GdipSetPageUnit)},
      {"GdipFillRectangleI", E(&GdipFillRectangleI)},
      {"GdipFillPath", E(&GdipFillPath)},
      {"GdipDrawImagePointsI", E(&GdipDrawImagePointsI)},
      {"GdipDrawImagePointsRectI", E(&GdipDrawImagePointsRectI)},
  };
}

}  // namespace gdiplus
