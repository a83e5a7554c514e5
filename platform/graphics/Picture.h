#pragma once
// Pictures: a holder of any graphic (TPicture), the registry of picture file
// formats by extension and of clipboard formats, and the graphics over the
// PNG, GIF, JPEG and TIFF codecs.
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"

#include <memory>
#include <string>

class TFiler;
struct TCodecPicture;

// A graphic with straight (not premultiplied) alpha held in a 32-bit bitmap,
// drawn blended over what is below it. The base of the codec graphics.
class TAlphaImage : public TGraphic {
  SURVEY_CLASS(TAlphaImage, TGraphic)
public:
  TAlphaImage();
  ~TAlphaImage() override;
  // From a bitmap, an icon or another alpha image: a copy of the pixels.
  void Assign(TPersistent* Source) override;
  bool Empty() const override;
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  bool Transparent() const override { return FHasAlpha || TGraphic::Transparent(); }
  // Whether the pixels' top bytes are alpha.
  bool HasAlpha() const { return FHasAlpha; }
  void SetHasAlpha(bool Value);
  // The pixels (32 bits, rows top-down through ScanLine) and a canvas on them.
  TBitmap* Bitmap() const { return FBitmap.get(); }
  TCanvas* Canvas();
  void LoadFromStream(TStream* Stream) override;
  // What a load accepts (pictures from outside, such as downloads, get
  // tighter bounds): EInvalidGraphic past MaxSide pixels a side or
  // MaxPixels in all, before anything is allocated.
  void SetDecodeLimits(Integer MaxSide, Int64 MaxPixels) {
    FMaxSide = MaxSide;
    FMaxPixels = MaxPixels;
  }

protected:
  void Draw(TCanvas* Canvas, const TRect& Rect) override;
  void AssignTo(TPersistent* Dest) override;
  // Decodes a whole file image into the bitmap; raises EInvalidGraphic.
  virtual void Decode(const std::vector<Byte>& Data) = 0;
  void TakePicture(const TCodecPicture& Picture);
  std::unique_ptr<TBitmap> FBitmap;
  bool FHasAlpha = false;
  Integer FBitDepth = 8;
  Cardinal FXPixelsPerMetre = 0, FYPixelsPerMetre = 0;
  Integer FMaxSide = 32767;
  Int64 FMaxPixels = Int64(1) << 26;  // 256 MB of pixels, as bitmaps
};

// PNG pictures (read and written through the PNG codec).
class TPngImage : public TAlphaImage {
  SURVEY_CLASS(TPngImage, TAlphaImage)
public:
  TPngImage();
  // A blank picture of the colour type (2 RGB, 3 indexed, 6 RGBA) and bits
  // per sample (8 or 16) that SaveToStream writes; black, opaque.
  void CreateBlank(Cardinal ColorType, Integer BitDepth, Integer Width, Integer Height);
  Cardinal ColorType() const { return FColorType; }
  Integer BitDepth() const { return FBitDepth; }
  void SaveToStream(TStream* Stream) override;

protected:
  void Decode(const std::vector<Byte>& Data) override;

private:
  Cardinal FColorType = 2;
};

// GIF pictures: the first frame, with its transparency (written as one frame).
class TGIFImage : public TAlphaImage {
  SURVEY_CLASS(TGIFImage, TAlphaImage)
public:
  TGIFImage();
  void SaveToStream(TStream* Stream) override;

protected:
  void Decode(const std::vector<Byte>& Data) override;
};

// JPEG pictures, read only: saving raises EInvalidGraphicOperation.
class TJPEGImage : public TAlphaImage {
  SURVEY_CLASS(TJPEGImage, TAlphaImage)
public:
  TJPEGImage();
  void SaveToStream(TStream* Stream) override;

protected:
  void Decode(const std::vector<Byte>& Data) override;
};

// TIFF pictures (the first page), read only: saving raises
// EInvalidGraphicOperation.
class TTIFFImage : public TAlphaImage {
  SURVEY_CLASS(TTIFFImage, TAlphaImage)
public:
  TTIFFImage();
  void SaveToStream(TStream* Stream) override;

protected:
  void Decode(const std::vector<Byte>& Data) override;
};

// Holds one graphic of any registered class. Loading by file name picks the
// class by the extension; in a component stream the picture is stored as
// its class name followed by the graphic's data.
class TPicture : public TPersistent {
  SURVEY_CLASS(TPicture, TPersistent)
public:
  TPicture();
  ~TPicture() override;

  // The graphic (owned), or null.
  TGraphic* Graphic() const { return FGraphic.get(); }
  // A copy of Value (a new graphic of its class); null empties the picture.
  void SetGraphic(TGraphic* Value);
  // The graphic as a bitmap, metafile or icon; a picture holding another
  // kind (or none) is emptied and given a new graphic of that kind.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
  TMetafile* Metafile();
  void SetMetafile(TMetafile* Value) { SetGraphic(Value); }
  TIcon* Icon();
  void SetIcon(TIcon* Value) { SetGraphic(Value); }
  Integer Width() const { return FGraphic ? FGraphic->Width() : 0; }
  Integer Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // By extension among the registered formats; an unknown extension raises
  // EInvalidGraphic "Unknown picture file extension (.xyz)". A failed load
  // leaves the picture as it was.
  void LoadFromFile(const std::string& FileName);
  // The graphic saves itself (nothing happens for an empty picture).
  void SaveToFile(const std::string& FileName);
  // By the data's signature: BMP, PNG, GIF, JPEG, TIFF, ICO or enhanced metafile.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);

  // From a picture or a graphic (copied), or null (emptied).
  void Assign(TPersistent* Source) override;

  // Clipboard formats registered for graphic classes; the clipboard itself
  // comes with the controls. Loading an unregistered format raises
  // EInvalidGraphic "Unsupported clipboard format".
  static bool SupportsClipboardFormat(Word Format);
  void LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE Palette);
  void SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette);

  // The registry. Registering an extension again replaces its entry.
  static void RegisterFileFormat(const std::string& Extension, const std::string& Description,
                                 TClass GraphicClass);
  static void RegisterClipboardFormat(Word Format, TClass GraphicClass);
  // Removes the formats of GraphicClass and of the classes derived from it.
  static void UnregisterGraphicClass(TClass GraphicClass);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
  void AssignTo(TPersistent* Dest) override;
  void DefineProperties(TFiler* Filer) override;
  void Changed(TObject* Sender);

private:
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);
  void SetOwnedGraphic(std::unique_ptr<TGraphic> Value);
  template <class T>
  T* ForceType();
  std::unique_ptr<TGraphic> FGraphic;
  TNotifyEvent FOnChange;
};

// The open/save dialog filter of the registered formats whose class is
// GraphicClass or derives from it: "All (*.a;*.b)|*.a;*.b|Desc (*.a)|*.a|...".
std::string GraphicFilter(TClass GraphicClass);
// The first registered extension of GraphicClass (without the dot), or "".
std::string GraphicExtension(TClass GraphicClass);
// The masks alone: "*.a;*.b".
std::string GraphicFileMask(TClass GraphicClass);

// Registers the picture formats (bmp, ico, emf, wmf, png, gif, jpg, jpeg,
// tif, tiff)
// and the graphic classes with the class registry; called once at start-up
// and safe to call again.
void RegisterPictureClasses();
