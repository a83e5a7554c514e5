#pragma once
// The framework's drawing classes over the device-context API: pens, brushes
// and fonts with change notification, the canvas, and the graphics (bitmaps
// with pixel access and BMP files, icons). Their enumerations and the
// forward declarations of the classes are in GraphicsTypes.h.
#include "platform/classes/Object.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/rtl/Exceptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The binary raster operation of a pen mode (pmCopy -> R2_COPYPEN).
Integer PenModeToRop2(TPenMode Mode);
// The type information of TColor, so that published colours store as "clRed".
const TTypeInfo* TColorTypeInfo();
// The type information of TFontCharset, so that charsets store as "SYMBOL_CHARSET".
const TTypeInfo* TFontCharsetTypeInfo();
// "SYMBOL_CHARSET" for a named charset; false for any other value.
bool CharsetToIdent(Integer Charset, std::string& Ident);
bool IdentToCharset(const std::string& Ident, Integer& Charset);
// Registers the colour and charset identifiers with the streaming; called
// once at start-up.
void RegisterGraphicsClasses();

class TCanvas;
class TBitmap;

// Pens, brushes and fonts: OnChange fires after every real change.
class TGraphicsObject : public TPersistent {
  SURVEY_CLASS(TGraphicsObject, TPersistent)
public:
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  // Kept for callers that detach objects from locking; nothing locks here.
  void* OwnerCriticalSection() const { return FOwnerLock; }
  void SetOwnerCriticalSection(void* Value) { FOwnerLock = Value; }

protected:
  virtual void Changed();

private:
  TNotifyEvent FOnChange;
  void* FOwnerLock = nullptr;
};

class TPen : public TGraphicsObject {
  SURVEY_CLASS(TPen, TGraphicsObject)
public:
  TPen();
  ~TPen() override;
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);
  // The pen object; made on first use after a change. A handle set from
  // outside is owned by the pen from then on.
  HPEN Handle();
  void SetHandle(HPEN Value);
  static void Publish(TPublisher<TPen>& P);

private:
  void FreeHandle();
  // A changed attribute only marks the handle stale (see Handle()).
  void AttributesChanged();
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
  HPEN FHandle = nullptr;
  // What FHandle was made from; an adopted handle matches nothing.
  COLORREF FHandleColor = 0;
  Integer FHandleWidth = 1;
  TPenStyle FHandleStyle = psSolid;
  bool FHandleAdopted = false;
};

class TBrush : public TGraphicsObject {
  SURVEY_CLASS(TBrush, TGraphicsObject)
public:
  TBrush();
  ~TBrush() override;
  void Assign(TPersistent* Source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // A pattern bitmap (not owned); a monochrome one takes the canvas's font
  // colour for 0 bits and the brush colour for 1 bits.
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* Value);
  HBRUSH Handle();
  void SetHandle(HBRUSH Value);
  static void Publish(TPublisher<TBrush>& P);

private:
  void FreeHandle();
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
  HBRUSH FHandle = nullptr;
};

class TFont : public TGraphicsObject {
  SURVEY_CLASS(TFont, TGraphicsObject)
public:
  TFont();
  ~TFont() override;
  void Assign(TPersistent* Source) override;

  TFontName Name() const { return FName; }
  void SetName(const TFontName& Value);
  // Points; Height is pixels at PixelsPerInch (negative: character height).
  Integer Size() const;
  void SetSize(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  // Tenths of a degree, counter-clockwise (escapement and orientation).
  Integer Orientation() const { return FOrientation; }
  void SetOrientation(Integer Value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value);
  // The resolution Size converts with; 96 unless the device says otherwise.
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value);
  HFONT Handle();
  // Adopts a font handle: the attributes are read back from it.
  void SetHandle(HFONT Value);
  static void Publish(TPublisher<TFont>& P);

private:
  void FreeHandle();
  TFontName FName = "MS Sans Serif";
  Integer FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  TFontCharset FCharset = DEFAULT_CHARSET;
  Integer FOrientation = 0;
  TFontQuality FQuality = fqDefault;
  Integer FPixelsPerInch = 96;
  HFONT FHandle = nullptr;
};

class TGraphic;

class TCanvas : public TPersistent {
  SURVEY_CLASS(TCanvas, TPersistent)
public:
  TCanvas();
  ~TCanvas() override;

  // The device context; a canvas without one asks CreateHandle.
  HDC Handle();
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPoint PenPos();
  void SetPenPos(TPoint Value);
  TRect ClipRect();
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  TColor Pixels(Integer X, Integer Y);
  void SetPixels(Integer X, Integer Y, TColor Value);
  Integer TextFlags() const { return FTextFlags; }
  void SetTextFlags(Integer Value) { FTextFlags = Value; }

  void MoveTo(Integer X, Integer Y);
  void LineTo(Integer X, Integer Y);
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Polygon(const std::vector<TPoint>& Points);
  void Polyline(const std::vector<TPoint>& Points);
  void PolyBezier(const std::vector<TPoint>& Points);
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  void DrawFocusRect(const TRect& R);
  void FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle);
  void TextOut(Integer X, Integer Y, const std::string& Text);
  // Text clipped to R (opaque background when the brush is solid).
  void TextRect(const TRect& R, Integer X, Integer Y, const std::string& Text);
  TSize TextExtent(const std::string& Text);
  Integer TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  Integer TextHeight(const std::string& Text) { return TextExtent(Text).cy; }
  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  // Copies Source's rectangle of Canvas to Dest with CopyMode.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  void Refresh();
  // Selects the pen, brush and font into the DC and sets the colours and
  // modes they imply, for code that then draws through the DC itself.
  void RequiredState();
  void Lock() {}
  void Unlock() {}

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

protected:
  // Called when a drawing call needs a DC and none is set; raises
  // EInvalidOperation "Canvas does not allow drawing" here.
  virtual void CreateHandle();
  virtual void Changing();
  virtual void Changed();

private:
  void ObjectChanged(TObject* Sender);
  HDC FHandle = nullptr;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TFont> FFont;
  bool FPenValid = false, FBrushValid = false, FFontValid = false;
  TCopyMode FCopyMode = cmSrcCopy;
  Integer FTextFlags = 0;
  TNotifyEvent FOnChange, FOnChanging;
  HGDIOBJ FOldPen = nullptr, FOldBrush = nullptr, FOldFont = nullptr;
};

// How far a long load or draw has got.
enum TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow,
                                          const TRect& R, const std::string& Msg)>;

class TPicture;

// A picture that can draw itself and load and save itself.
class TGraphic : public TPersistent {
  SURVEY_CLASS(TGraphic, TPersistent)
public:
  TGraphic() = default;
  ~TGraphic() override = default;

  virtual bool Empty() const = 0;
  virtual Integer Width() const = 0;
  virtual Integer Height() const = 0;
  virtual void SetWidth(Integer Value) = 0;
  virtual void SetHeight(Integer Value) = 0;
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  virtual void LoadFromFile(const std::string& FileName);
  virtual void SaveToFile(const std::string& FileName);
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  // Why the last load gave only part of the picture (a file cut short or
  // damaged, shown as far as it was read), after LoadFromFile beginning with
  // the file's name; empty when the picture was read whole.
  const std::string& Incomplete() const { return FIncomplete; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TProgressEvent Value) { FOnProgress = std::move(Value); }
  // The colour table the picture wants realised; none for most kinds.
  virtual HPALETTE Palette() { return nullptr; }
  virtual void SetPalette(HPALETTE) {}
  // Clipboard data of the format; the handle stays the caller's, the graphic
  // takes a copy. EInvalidGraphic for a format this kind does not read.
  virtual void LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE Palette);
  // Format 0 and no data when there is nothing to give.
  virtual void SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette);

protected:
  friend class TCanvas;
  friend class TPicture;
  // The graphic's data inside a component stream: by default a 32-bit byte
  // count, then what SaveToStream writes.
  virtual void ReadData(TStream* Stream);
  virtual void WriteData(TStream* Stream);
  // Calls OnProgress, when set.
  virtual void Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                        const std::string& Msg);
  virtual void Draw(TCanvas* Canvas, const TRect& Rect) = 0;
  virtual void Changed(TObject* Sender);
  // Bitmap, already sized, filled white with this graphic stretched over it.
  void DrawOnWhite(TBitmap* Bitmap);
  bool FTransparent = false;
  std::string FIncomplete;

private:
  bool FModified = false;
  TNotifyEvent FOnChange;
  TProgressEvent FOnProgress;
};

class TBitmap : public TGraphic {
  SURVEY_CLASS(TBitmap, TGraphic)
public:
  TBitmap();
  TBitmap(Integer Width, Integer Height);
  ~TBitmap() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FWidth == 0 || FHeight == 0; }
  Integer Width() const override { return FWidth; }
  Integer Height() const override { return FHeight; }
  void SetWidth(Integer Value) override { SetSize(Value, FHeight); }
  void SetHeight(Integer Value) override { SetSize(FWidth, Value); }
  // Keeps the top-left part of the picture; new pixels are white.
  void SetSize(Integer Width, Integer Height);
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Converts the pixels to the format (colours mapped to the nearest entry
  // of the default colour table for 1, 4 and 8 bits).
  void SetPixelFormat(TPixelFormat Value);
  bool Monochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool Value);
  TBitmapHandleType HandleType() const { return bmDIB; }
  void SetHandleType(TBitmapHandleType) {}
  // The address of row Row (0 = top). Rows lie bottom-up in memory, so
  // ScanLine(1) is one row below ScanLine(0) in the picture and Stride bytes
  // before it in memory. ERangeError outside 0..Height-1.
  void* ScanLine(Integer Row);
  TCanvas* Canvas();
  HBITMAP Handle();
  // Adopts a bitmap handle (the bitmap owns it from then on).
  void SetHandle(HBITMAP Value);
  HBITMAP ReleaseHandle();
  HPALETTE Palette() override;
  void SetPalette(HPALETTE Value) override;
  void LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE Palette) override;
  void SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) override;
  // Frees the DC of the canvas; the pixels stay.
  void Dormant();
  void FreeImage() {}

  // The transparent colour: the bottom-left pixel in tmAuto mode.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);

  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // Fields of the BMP info header kept from the last load for the next save.
  Integer XPelsPerMeter() const { return FXPelsPerMeter; }
  Integer YPelsPerMeter() const { return FYPelsPerMeter; }
  void SetPelsPerMeter(Integer X, Integer Y) { FXPelsPerMeter = X; FYPelsPerMeter = Y; }
  // The pixels (for the platform's own code; shared with the handle).
  TDibImage* Image() const { return FImage.get(); }

protected:
  void Draw(TCanvas* Canvas, const TRect& Rect) override;

private:
  void NewImage(Integer Width, Integer Height, Integer BitCount, const TDibImage* CopyFrom);
  void AdoptImage(std::shared_ptr<TDibImage> Image);
  void CloseCanvas();
  Integer FWidth = 0, FHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  std::shared_ptr<TDibImage> FImage;
  HBITMAP FHandle = nullptr;
  HPALETTE FPalette = nullptr;
  std::unique_ptr<TCanvas> FCanvas;
  HDC FCanvasDc = nullptr;
  HGDIOBJ FCanvasOldBitmap = nullptr;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  Integer FXPelsPerMeter = 0, FYPelsPerMeter = 0;
  Cardinal FClrImportant = 0;
};

// An icon: the picture of one entry of an ICO file with its transparency.
class TIcon : public TGraphic {
  SURVEY_CLASS(TIcon, TGraphic)
public:
  TIcon();
  ~TIcon() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return !FImage; }
  Integer Width() const override { return FImage ? FImage->Width : 0; }
  Integer Height() const override { return FImage ? FImage->Height : 0; }
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  bool Transparent() const override { return true; }
  // Reads an ICO file and keeps its largest, deepest image.
  void LoadFromStream(TStream* Stream) override;
  // Writes an ICO file with one 32-bit image.
  void SaveToStream(TStream* Stream) override;
  // 32-bit pixels with alpha (not premultiplied) in the top byte.
  TDibImage* Image() const { return FImage.get(); }

protected:
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  // Stored as the ICO file alone, without a byte count.
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;

private:
  std::shared_ptr<TDibImage> FImage;
};

// Reads a BMP file image (with its 14-byte file header) into pixels; every
// size, offset and count is checked against the data. Raises EInvalidGraphic.
struct TBmpInfo {
  Integer XPelsPerMeter = 0, YPelsPerMeter = 0;
  Cardinal ClrImportant = 0;
  Cardinal Compression = 0;
};
std::shared_ptr<TDibImage> ReadBmp(const Byte* Data, size_t Size, TBmpInfo* Info = nullptr);
// Writes pixels as a BMP file image (uncompressed, bottom-up).
std::vector<Byte> WriteBmp(const TDibImage& Image, const TBmpInfo& Info = {});
// Reads an ICO file image: the chosen entry as 32-bit pixels with alpha.
std::shared_ptr<TDibImage> ReadIco(const Byte* Data, size_t Size);
