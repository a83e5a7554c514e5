#pragma once
// The platform's own GDI+ flat programming interface: the brushes (solid,
// linear gradients with blends and transforms, path gradients with centre and
// surround colours), paths of ellipses, matrices, graphics on a device
// context's pixels, images from a DIB, a byte stream or an enhanced metafile,
// a colour key, and image drawing onto a parallelogram with nearest or
// bilinear sampling. Results are GDI+ statuses; no call raises.
//
// The entry points are offered by name as the run-time library "gdiplus.dll"
// (RegisterGdiPlusLibrary, platform/services/GdiPlusLibrary.h); programs call
// them through the names they resolve, as they would the system's library.
// Start-ups are counted: every call but start-up, shut-down and the two
// allocators answers GpNotInitialized (18) while none is in force.
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class IStream;

namespace gdiplus {

using GpStatus = Integer;
inline constexpr GpStatus GpOk = 0, GpGenericError = 1, GpInvalidParameter = 2, GpOutOfMemory = 3,
                          GpNotImplemented = 6, GpWrongState = 8, GpUnknownImageFormat = 13,
                          GpUnsupportedVersion = 17, GpNotInitialized = 18;

using ARGB = Cardinal;  // alpha in the top byte, then red, green, blue

struct GpPoint {
  Integer X = 0, Y = 0;
};
struct GpPointF {
  Single X = 0, Y = 0;
};
struct GpRect {
  Integer X = 0, Y = 0, Width = 0, Height = 0;
};

// Start-up record: version 1, no debug callback; with the background thread
// suppressed the output receives the hook and unhook calls.
struct GpStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  int32_t SuppressBackgroundThread = 0;
  int32_t SuppressExternalCodecs = 0;
};
using GpHookProc = GpStatus (*)(uintptr_t* Token);
using GpUnhookProc = void (*)(uintptr_t Token);
struct GpStartupOutput {
  GpHookProc NotificationHook = nullptr;
  GpUnhookProc NotificationUnhook = nullptr;
};

// Fill modes, matrix orders, units, interpolation, gradient and wrap modes,
// colour-adjust types.
inline constexpr Integer FillModeAlternate = 0, FillModeWinding = 1;
inline constexpr Integer MatrixOrderPrepend = 0, MatrixOrderAppend = 1;
inline constexpr Integer UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4,
                         UnitDocument = 5, UnitMillimeter = 6;
inline constexpr Integer InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
                         InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3,
                         InterpolationModeBicubic = 4, InterpolationModeNearestNeighbor = 5,
                         InterpolationModeHighQualityBilinear = 6, InterpolationModeHighQualityBicubic = 7;
inline constexpr Integer LinearGradientModeHorizontal = 0, LinearGradientModeVertical = 1,
                         LinearGradientModeForwardDiagonal = 2, LinearGradientModeBackwardDiagonal = 3;
inline constexpr Integer WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3,
                         WrapModeClamp = 4;
inline constexpr Integer ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1;

// Opaque objects (every brush kind is a GpBrush).
struct GpGraphics;
struct GpBrush;
using GpSolidFill = GpBrush;
using GpLineGradient = GpBrush;
using GpPathGradient = GpBrush;
struct GpPath;
struct GpMatrix;
struct GpImage;
using GpBitmap = GpImage;
using GpMetafile = GpImage;
struct GpImageAttributes;

void* GdipAlloc(size_t Size);
void GdipFree(void* Pointer);
GpStatus GdiplusStartup(uintptr_t* Token, const GpStartupInput* Input, GpStartupOutput* Output);
void GdiplusShutdown(uintptr_t Token);

GpStatus GdipCreateImageAttributes(GpImageAttributes** Attributes);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* Attributes);
// Source pixels whose every channel lies between Low's and High's are left
// out of drawing (Enable false removes the key).
GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* Attributes, Integer AdjustType, Integer Enable, ARGB Low,
                                         ARGB High);

// x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy.
GpStatus GdipCreateMatrix2(Single M11, Single M12, Single M21, Single M22, Single Dx, Single Dy, GpMatrix** Matrix);
GpStatus GdipDeleteMatrix(GpMatrix* Matrix);
GpStatus GdipTranslateMatrix(GpMatrix* Matrix, Single OffsetX, Single OffsetY, Integer Order);
// Degrees, clockwise on a y-down device.
GpStatus GdipRotateMatrix(GpMatrix* Matrix, Single Angle, Integer Order);

GpStatus GdipDisposeImage(GpImage* Image);
// BMP, PNG, GIF (first frame), JPEG or TIFF (first page) data read whole
// from the stream; GpUnknownImageFormat for anything else or damaged data.
GpStatus GdipCreateBitmapFromStream(IStream* Stream, GpBitmap** Bitmap);
GpStatus GdipCreateBitmapFromStreamICM(IStream* Stream, GpBitmap** Bitmap);
// A copy of the DIB's pixels (1 to 32 bits; 32-bit pixels are opaque).
GpStatus GdipCreateBitmapFromGdiDib(const BITMAPINFO* Info, void* Bits, GpBitmap** Bitmap);
// The metafile drawn into pixels at its device size (at most 4096 a side),
// transparent where it draws nothing; DeleteEmf frees the handle.
GpStatus GdipCreateMetafileFromEmf(HENHMETAFILE Emf, Integer DeleteEmf, GpMetafile** Metafile);

GpStatus GdipDeleteBrush(GpBrush* Brush);
GpStatus GdipCloneBrush(GpBrush* Brush, GpBrush** Clone);
GpStatus GdipCreateSolidFill(ARGB Color, GpSolidFill** Brush);
GpStatus GdipCreateLineBrushFromRectI(const GpRect* Rect, ARGB Color1, ARGB Color2, Integer Mode, Integer WrapMode,
                                      GpLineGradient** Brush);
GpStatus GdipCreateLineBrushI(const GpPoint* Point1, const GpPoint* Point2, ARGB Color1, ARGB Color2,
                              Integer WrapMode, GpLineGradient** Brush);
// Count factors at increasing positions from 0 to 1 (Count >= 2).
GpStatus GdipSetLineBlend(GpLineGradient* Brush, const Single* Factors, const Single* Positions, Integer Count);
GpStatus GdipMultiplyLineTransform(GpLineGradient* Brush, const GpMatrix* Matrix, Integer Order);
GpStatus GdipCreatePathGradientFromPath(const GpPath* Path, GpPathGradient** Brush);
GpStatus GdipSetPathGradientCenterColor(GpPathGradient* Brush, ARGB Color);
GpStatus GdipGetPathGradientPointCount(GpPathGradient* Brush, Integer* Count);
// Count colours, one per path point (the last repeated for the rest); Count
// receives the number taken.
GpStatus GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* Brush, const ARGB* Colors, Integer* Count);
GpStatus GdipSetPathGradientCenterPointI(GpPathGradient* Brush, const GpPoint* Point);

GpStatus GdipCreatePath(Integer FillMode, GpPath** Path);
GpStatus GdipDeletePath(GpPath* Path);
GpStatus GdipSetPathFillMode(GpPath* Path, Integer FillMode);
GpStatus GdipStartPathFigure(GpPath* Path);
// A closed figure of four cubic Bézier arcs (13 points).
GpStatus GdipAddPathEllipseI(GpPath* Path, Integer X, Integer Y, Integer Width, Integer Height);

// Graphics on the pixels of a DC (its clipping and logical-to-device mapping
// apply); GpNotImplemented for a DC without pixels, such as a metafile DC.
GpStatus GdipCreateFromHDC(HDC Dc, GpGraphics** Graphics);
GpStatus GdipDeleteGraphics(GpGraphics* Graphics);
GpStatus GdipSetInterpolationMode(GpGraphics* Graphics, Integer Mode);
GpStatus GdipSetPageUnit(GpGraphics* Graphics, Integer Unit);
GpStatus GdipFillRectangleI(GpGraphics* Graphics, GpBrush* Brush, Integer X, Integer Y, Integer Width,
                            Integer Height);
GpStatus GdipFillPath(GpGraphics* Graphics, GpBrush* Brush, GpPath* Path);
// Points: the image's upper-left, upper-right and lower-left corners (a
// fourth point is not supported: GpNotImplemented).
GpStatus GdipDrawImagePointsI(GpGraphics* Graphics, GpImage* Image, const GpPoint* Points, Integer Count);
GpStatus GdipDrawImagePointsRectI(GpGraphics* Graphics, GpImage* Image, const GpPoint* Points, Integer Count,
                                  Integer SrcX, Integer SrcY, Integer SrcWidth, Integer SrcHeight, Integer SrcUnit,
                                  const GpImageAttributes* Attributes, void* Callback, void* CallbackData);

// Every entry point above by its name.
std::map<std::string, void*> GdiPlusFlatEntries();

}  // namespace gdiplus
