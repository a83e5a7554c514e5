#pragma once
// The CAD drawings' binding of GDI+: the library "GdiPlus.dll" is loaded at
// run time and started once; one thin wrapper per GDI+ object kind owns the
// native object and remembers the last status an operation on it returned.
//
// Statuses: a constructor stores the status of its creation call (Ok
// included); every other operation stores what it received only when it is
// not Ok and returns it, so the stored value is the most recent failure until
// GetLastStatus reads and resets it. With the library absent, or when its
// start-up failed, no entry point is called and every operation answers
// GpNotInitialized (18), so a creation is seen to fail.
#include "platform/classes/Interfaces.h"
#include "platform/graphics/GdiPlusFlat.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <memory>
#include <string>

using gdiplus::ARGB;
using gdiplus::GpPoint;
using gdiplus::GpPointF;
using gdiplus::GpRect;
using gdiplus::GpStatus;

// The library's state: 0 loaded and started; the load's or the start-up's
// failure code; -1 before loading and after unloading.
Integer GDIPlusLoadStatus();
// Loads Name (the platform's own library when it is "GdiPlus.dll"), resolves
// the entry points and starts GDI+, once; later calls answer the status.
// A failed start-up releases the library and leaves its status, non-zero.
Integer LoadGDIPlus(const std::string& Name = "GdiPlus.dll");
// Shuts GDI+ down and releases the library (status -1 afterwards).
void UnloadGDIPlus();

class TcdGDIPlusBase {
public:
  virtual ~TcdGDIPlusBase() = default;
  TcdGDIPlusBase(const TcdGDIPlusBase&) = delete;
  TcdGDIPlusBase& operator=(const TcdGDIPlusBase&) = delete;
  // Instances live in GDI+'s own memory while the library is there.
  static void* operator new(size_t Size);
  static void operator delete(void* Pointer);
  // The last status (see above) without resetting it.
  GpStatus LastStatus() const { return FLastStatus; }
  void* Native() const { return FNative; }

protected:
  TcdGDIPlusBase() = default;
  // Stores a failure and returns the status.
  GpStatus Track(GpStatus Status);
  void* FNative = nullptr;
  GpStatus FLastStatus = gdiplus::GpOk;
  void* FAbortCallback = nullptr;  // never set: images are drawn without one
  void* FAbortData = nullptr;
};

class TcdGDIPlusImage : public TcdGDIPlusBase {
public:
  ~TcdGDIPlusImage() override;
  // Answers the last status and resets it to Ok.
  GpStatus GetLastStatus();

protected:
  TcdGDIPlusImage() = default;
};

class TcdGDIPlusBitmap : public TcdGDIPlusImage {
public:
  // From picture data in a stream (referenced for the duration of the call).
  TcdGDIPlusBitmap(IStream* Stream, bool UseColorManagement);
  // From a DIB's header and pixels.
  static std::unique_ptr<TcdGDIPlusBitmap> CreateFromDIB(const BITMAPINFO* Info, const void* Bits);

private:
  TcdGDIPlusBitmap() = default;
};

class TcdGDIPlusMetaFile : public TcdGDIPlusImage {
public:
  TcdGDIPlusMetaFile(HENHMETAFILE MetaFile, bool DeleteMetaFile);
};

class TcdGDIPlusImageAttributes : public TcdGDIPlusBase {
public:
  TcdGDIPlusImageAttributes();
  ~TcdGDIPlusImageAttributes() override;
  GpStatus SetColorKey(ARGB Low, ARGB High, Integer AdjustType);
};

class TcdGDIPlusMatrix : public TcdGDIPlusBase {
public:
  TcdGDIPlusMatrix(Single M11, Single M12, Single M21, Single M22, Single Dx, Single Dy);
  ~TcdGDIPlusMatrix() override;
  // Rotation by Angle degrees round (Cx, Cy); Order 0 prepends, else appends.
  GpStatus RotateAroundPoint(Single Angle, Single Cx, Single Cy, Integer Order);
};

class TcdGDIPlusBrush : public TcdGDIPlusBase {
public:
  // Wraps an existing native brush (owned from now on).
  TcdGDIPlusBrush(void* NativeBrush, GpStatus Status);
  ~TcdGDIPlusBrush() override;
  // A wrapper of a copy, carrying the copy's status; null when the copy
  // cannot be made.
  virtual std::unique_ptr<TcdGDIPlusBrush> CloneBrush();

protected:
  TcdGDIPlusBrush() = default;
};

class TcdGDIPlusSolidBrush : public TcdGDIPlusBrush {
public:
  explicit TcdGDIPlusSolidBrush(ARGB Color);
};

class TcdGDIPlusLinearGradientBrush : public TcdGDIPlusBrush {
public:
  // Mode 0 horizontal, 1 vertical; wrap mode tile.
  TcdGDIPlusLinearGradientBrush(const GpRect& Rect, ARGB Color1, ARGB Color2, Integer Mode);
  static std::unique_ptr<TcdGDIPlusLinearGradientBrush> CreateFromPoints(const GpPoint& Point1, const GpPoint& Point2,
                                                                         ARGB Color1, ARGB Color2);
  GpStatus SetBlend(const Single* Factors, const Single* Positions, Integer Count);
  GpStatus MultiplyTransform(const TcdGDIPlusMatrix* Matrix, Integer Order);

private:
  TcdGDIPlusLinearGradientBrush() = default;
};

class TcdGDIPlusGraphicsPath;

class TcdGDIPlusPathGradientBrush : public TcdGDIPlusBrush {
public:
  explicit TcdGDIPlusPathGradientBrush(const TcdGDIPlusGraphicsPath* Path);
  // Returns the last status.
  GpStatus SetCenterColor(ARGB Color);
  // 0 when it cannot be asked.
  Integer GetPointCount();
  // Colors must be given and Count lie in 1..GetPointCount(), else status 2
  // without a call; afterwards Count holds the number taken, unless a
  // failure is stored.
  GpStatus SetSurroundColors(const ARGB* Colors, Integer& Count);
  GpStatus SetCenterPoint(const GpPoint& Point);
};

class TcdGDIPlusGraphicsPath : public TcdGDIPlusBase {
public:
  explicit TcdGDIPlusGraphicsPath(Integer FillMode = gdiplus::FillModeAlternate);
  ~TcdGDIPlusGraphicsPath() override;
  GpStatus SetFillMode(Integer FillMode);
  GpStatus BeginFigure();
  GpStatus AddEllipseRect(const GpRect& Rect);
};

class TcdGDIPlusGraphics : public TcdGDIPlusBase {
public:
  // On a device context; the page unit becomes pixels when that succeeds.
  explicit TcdGDIPlusGraphics(HDC Dc);
  ~TcdGDIPlusGraphics() override;
  GpStatus SetInterpolation(Integer Mode);
  // The unit is remembered when the call succeeds.
  GpStatus SetPageUnit(Integer Unit);
  Integer PageUnit() const { return FPageUnit; }
  GpStatus FillRectWithBrush(const TcdGDIPlusBrush* Brush, const GpRect& Rect);
  GpStatus FillPathWithBrush(const TcdGDIPlusBrush* Brush, const TcdGDIPlusGraphicsPath* Path);
  // Points and a count of 3 or 4 are required, else status 2 without a call.
  GpStatus DrawImageAtPoints(const TcdGDIPlusImage* Image, const GpPoint* Points, Integer Count);
  // The source rectangle in the page unit; no abort callback.
  GpStatus DrawImagePointsRect(const TcdGDIPlusImage* Image, const GpPoint* Points, Integer Count, Integer SrcX,
                               Integer SrcY, Integer SrcWidth, Integer SrcHeight,
                               const TcdGDIPlusImageAttributes* Attributes);

private:
  Integer FPageUnit = gdiplus::UnitDisplay;
};

GpPoint MakeIntPair(Integer X, Integer Y);
GpPointF PointToGPPointF(const GpPoint& Point);
GpRect BuildGPRect(Integer X, Integer Y, Integer Width, Integer Height);
// (Left, Top, Right - Left, Bottom - Top).
GpRect RectToGPRect(Integer Left, Integer Top, Integer Right, Integer Bottom);
// (X + Width div 2, Y + Height div 2), the division truncating towards zero.
GpPoint GPRectCenter(const GpRect& Rect);
ARGB BuildARGB(Byte Alpha, Byte Red, Byte Green, Byte Blue);
