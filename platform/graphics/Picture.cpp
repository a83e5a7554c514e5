/*
 * Keeps one graphic of any class inside TPicture and carries it to and from files, streams, the
 * clipboard and component streams. Two lists map a file extension or a clipboard format number to
 * a graphic class. A load picks a class, makes a graphic with NewGraphic, fills it and only then
 * hands it to SetOwnedGraphic, so a load that throws leaves the old graphic in place. The codec
 * graphics share TAlphaImage, whose LoadFromStream passes the rest of the stream to the subclass's
 * Decode, which stores the pixels through TakePicture. Changes travel from the graphic through
 * TPicture::Changed to the picture's OnChange.
 */
#include "platform/graphics/Picture.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/PictureCodecs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// These match the Windows clipboard format numbers, because callers pass the clipboard's own
// number as Format.
constexpr Word CF_BITMAP = 2;
constexpr Word CF_ENHMETAFILE = 14;

// One extension per entry, so a class with two extensions has two entries. The position in the
// list matters: GraphicExtension returns the first match and the dialog filter follows the same
// order.
struct TFileFormat {
  std::string Extension;  // lower case, no dot
  std::string Description;
  TClass GraphicClass;
};
// A format number has at most one entry, since RegisterClipboardFormat replaces the class of a
// number already listed.
struct TClipboardFormat {
  Word Format;
  TClass GraphicClass;
};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can be.
std::string Lower(std::string S) {
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// The registry starts with the formats this layer reads and writes; the
// program's own graphic classes add theirs.
std::vector<TFileFormat>& FileFormats() {
  // Built on the first call, so code that runs during static initialisation can already register
  // formats. With "jpg" ahead of "jpeg" and "emf" ahead of "wmf", GraphicExtension gives "jpg" and
  // "emf" for those classes.
  static std::vector<TFileFormat> Formats = {
      {"bmp", "Bitmaps", TBitmap::StaticClass()},
      {"ico", "Icons", TIcon::StaticClass()},
      {"emf", "Enhanced Metafiles", TMetafile::StaticClass()},
      {"wmf", "Metafiles", TMetafile::StaticClass()},
      {"png", "Portable Network Graphics", TPngImage::StaticClass()},
      {"gif", "GIF Image", TGIFImage::StaticClass()},
      {"jpg", "JPEG Image File", TJPEGImage::StaticClass()},
      {"jpeg", "JPEG Image File", TJPEGImage::StaticClass()},
      {"tif", "TIFF Image File", TTIFFImage::StaticClass()},
      {"tiff", "TIFF Image File", TTIFFImage::StaticClass()},
  };
  return Formats;
}

std::vector<TClipboardFormat>& ClipboardFormats() {
  static std::vector<TClipboardFormat> Formats = {{CF_BITMAP, TBitmap::StaticClass()},
                                                  {CF_ENHMETAFILE, TMetafile::StaticClass()}};
  return Formats;
}

// The part after the last dot, in lower case to match the registry: "Dir.v2/Photo.JPG" gives
// "jpg". A dot before the last slash belongs to a folder, so "Dir.v2/Photo" gives "", as do names
// without a dot or ending in one.
std::string ExtensionOf(const std::string& FileName) {
  const size_t Slash = FileName.find_last_of("/\\");
  const size_t Dot = FileName.rfind('.');
  if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return {};
  return Lower(FileName.substr(Dot + 1));
}

// Makes an empty graphic from a class reference, and throws for null, for a class outside TGraphic
// and for one that cannot be created. The caller owns the result.
std::unique_ptr<TGraphic> NewGraphic(TClass Class) {
  if (!Class || !Class->InheritsFrom(TGraphic::StaticClass()) || !Class->CanCreate())
    throw EInvalidGraphic("Cannot create a picture of class " + (Class ? Class->ClassName() : std::string("(none)")));
  // The unique_ptr holds the object until the cast has succeeded, so a throw on the next lines
  // still deletes it. Only then does release() let the TGraphic pointer take over.
  std::unique_ptr<TObject> O(Class->Create());
  auto* G = dynamic_cast<TGraphic*>(O.get());
  if (!G) throw EInvalidGraphic("Class " + Class->ClassName() + " is not a graphic");
  O.release();
  return std::unique_ptr<TGraphic>(G);
}

// The class of a stored picture: a registered format's, or any graphic
// class the class registry knows.
TClass GraphicClassNamed(const std::string& Name) {
  // The two format lists come first, so a class registered for a format is found even if the class
  // registry does not hold it.
  for (const TFileFormat& F : FileFormats())
    if (F.GraphicClass->ClassNameIs(Name)) return F.GraphicClass;
  for (const TClipboardFormat& F : ClipboardFormats())
    if (F.GraphicClass->ClassNameIs(Name)) return F.GraphicClass;
  TClass C = GetClass(Name);
  // The class registry also holds classes that are not graphics, such as TPicture itself, so those
  // are turned into null here.
  return C && C->InheritsFrom(TGraphic::StaticClass()) ? C : nullptr;
}

// Reads from the current position to the end and leaves the stream there. Whatever follows a
// picture in the same stream would be swallowed too, which is why TGraphic::ReadData first cuts
// the picture's bytes out into a stream of their own.
std::vector<Byte> ReadRest(TStream* Stream, const char* What) {
  const Int64 Left = Stream->Size() - Stream->Position();
  // Left is negative when the position lies past the end. The upper bound is the largest signed
  // 32-bit value, and both cases throw before the buffer is allocated.
  if (Left < 0 || Left > 0x7FFFFFFF)
    throw EInvalidGraphic(std::string(What) + ": stream of " + std::to_string(Left) + " bytes");
  std::vector<Byte> B(static_cast<size_t>(Left));
  if (Left) Stream->ReadBuffer(B.data(), Left);
  return B;
}

}  // namespace

// --- TAlphaImage -------------------------------------------------------------

TAlphaImage::TAlphaImage() : FBitmap(std::make_unique<TBitmap>()) { FBitmap->SetPixelFormat(pf32bit); }
TAlphaImage::~TAlphaImage() = default;

bool TAlphaImage::Empty() const { return FBitmap->Empty(); }
Integer TAlphaImage::Width() const { return FBitmap->Width(); }
Integer TAlphaImage::Height() const { return FBitmap->Height(); }

void TAlphaImage::SetWidth(Integer Value) {
  if (Value == Width()) return;
  FBitmap->SetWidth(Value);
  Changed(this);
}

void TAlphaImage::SetHeight(Integer Value) {
  if (Value == Height()) return;
  FBitmap->SetHeight(Value);
  Changed(this);
}

// Changes how the top bytes are read, not the bytes themselves. The flag is kept in step with
// AlphaUsed on the pixel image, which is absent while the bitmap is empty.
void TAlphaImage::SetHasAlpha(bool Value) {
  if (FHasAlpha == Value) return;
  FHasAlpha = Value;
  if (FBitmap->Image()) FBitmap->Image()->AlphaUsed = Value;
  Changed(this);
}

TCanvas* TAlphaImage::Canvas() {
  // Drawing through the canvas is opaque drawing: it changes the picture.
  Changed(this);
  return FBitmap->Canvas();
}

void TAlphaImage::Assign(TPersistent* Source) {
  if (auto* A = dynamic_cast<TAlphaImage*>(Source)) {
    if (A == this) return;
    FBitmap->Assign(A->FBitmap.get());
    // The alpha flag, depth and resolution travel with the pixels here. A TBitmap or TIcon source
    // carries none of the last two over, so this picture keeps its own values in those branches.
    FHasAlpha = A->FHasAlpha;
    FBitDepth = A->FBitDepth;
    FXPixelsPerMetre = A->FXPixelsPerMetre;
    FYPixelsPerMetre = A->FYPixelsPerMetre;
    Changed(this);
    return;
  }
  if (auto* B = dynamic_cast<TBitmap*>(Source)) {
    FBitmap->Assign(B);
    // The source may have another pixel format, while the rest of the class counts on four bytes a
    // pixel. Alpha is then switched off, so the top bytes are not taken for transparency.
    FBitmap->SetPixelFormat(pf32bit);
    FHasAlpha = false;
    if (FBitmap->Image()) FBitmap->Image()->AlphaUsed = false;
    Changed(this);
    return;
  }
  if (auto* I = dynamic_cast<TIcon*>(Source)) {
    if (!I->Image()) {
      FBitmap->SetSize(0, 0);
    } else {
      // Size and format come first because the next statement copies into the bitmap's existing
      // pixel image through Image(), which must be there by then.
      FBitmap->SetSize(I->Width(), I->Height());
      FBitmap->SetPixelFormat(pf32bit);
      *FBitmap->Image() = *I->Image();
    }
    FHasAlpha = true;
    Changed(this);
    return;
  }
  TGraphic::Assign(Source);
}

void TAlphaImage::AssignTo(TPersistent* Dest) {
  if (auto* B = dynamic_cast<TBitmap*>(Dest)) {
    // Transparent parts come out white, as the picture shows on paper.
    B->SetSize(Width(), Height());
    B->SetPixelFormat(pf32bit);
    DrawOnWhite(B);
    return;
  }
  TGraphic::AssignTo(Dest);
}

// The common end of the Decode methods. It sends no change notice of its own; LoadFromStream does
// that once Decode has returned, when the subclass has set its fields as well.
void TAlphaImage::TakePicture(const TCodecPicture& P) {
  FBitmap->SetSize(P.Image->Width, P.Image->Height);
  // Draw and CreateBlank step through the pixels four bytes at a time, so the bitmap has to be
  // 32-bit whatever depth the file had. The file's depth is kept apart in FBitDepth.
  FBitmap->SetPixelFormat(pf32bit);
  *FBitmap->Image() = *P.Image;
  FHasAlpha = P.HasAlpha;
  FBitDepth = P.BitDepth;
  FXPixelsPerMetre = P.XPixelsPerMetre;
  FYPixelsPerMetre = P.YPixelsPerMetre;
  FIncomplete = P.Incomplete;
}

void TAlphaImage::LoadFromStream(TStream* Stream) {
  Decode(ReadRest(Stream, ClassName().c_str()));
  Changed(this);
}

// Without alpha the bitmap is simply stretched into Rect. With alpha, a temporary copy is built
// for each draw, so the stored pixels keep their straight values and can be saved or edited
// unchanged.
void TAlphaImage::Draw(TCanvas* Canvas, const TRect& Rect) {
  if (Empty() || !Canvas) return;
  if (!FHasAlpha) {
    Canvas->StretchDraw(Rect, FBitmap.get());
    return;
  }
  // Blended through a premultiplied copy, as alpha blending takes it.
  const TDibImage& Src = *FBitmap->Image();
  auto Pre = TDibImage::Create(Src.Width, Src.Height, 32);
  Pre->AlphaUsed = true;
  for (Integer Y = 0; Y < Src.Height; ++Y) {
    const Byte* In = Src.Row(Y);
    Byte* Out = Pre->Row(Y);
    for (Integer X = 0; X < 4 * Src.Width; X += 4) {
      const Cardinal A = In[X + 3];
      // Multiplies colour by alpha, rounded to nearest by the 127. A colour of 200 at alpha 128
      // gives (25600 + 127) / 255 = 100; at alpha 255 it stays 200, and at alpha 0 it becomes 0.
      for (int K = 0; K < 3; ++K) Out[X + K] = static_cast<Byte>((In[X + K] * A + 127) / 255);
      Out[X + 3] = static_cast<Byte>(A);
    }
  }
  HBITMAP Bmp = CreateBitmapFromImage(Pre);
  HDC Mem = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(Mem, Bmp);
  BLENDFUNCTION Blend;
  Blend.AlphaFormat = AC_SRC_ALPHA;
  AlphaBlend(Canvas->Handle(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Mem, 0, 0, Src.Width, Src.Height,
             Blend);
  // The old object goes back first, because GDI does not delete a bitmap that is still selected
  // into a device context.
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  DeleteObject(Bmp);
}

// --- Codec graphics ----------------------------------------------------------

TPngImage::TPngImage() = default;

// The arguments are checked before anything is touched, so a refused call leaves the picture as it
// was. The accepted types and depths are the same ones Decode settles on.
void TPngImage::CreateBlank(Cardinal ColorType, Integer BitDepth, Integer Width, Integer Height) {
  if (ColorType != 2 && ColorType != 3 && ColorType != 6)
    throw EInvalidGraphic("PNG image: colour type " + std::to_string(ColorType) + " is not written (2, 3 or 6)");
  if (BitDepth != 8 && BitDepth != 16)
    throw EInvalidGraphic("PNG image: " + std::to_string(BitDepth) + " bits per sample are not written (8 or 16)");
  if (ColorType == 3 && BitDepth != 8) throw EInvalidGraphic("PNG image: an indexed picture has 8 bits per sample");
  FBitmap->SetSize(0, 0);
  FBitmap->SetPixelFormat(pf32bit);
  FBitmap->SetSize(Width, Height);
  // Black, as a new picture starts.
  if (TDibImage* I = FBitmap->Image()) std::fill(I->Bits.begin(), I->Bits.end(), Byte(0));
  FColorType = ColorType;
  FBitDepth = BitDepth;
  // Cleared first so that SetHasAlpha(true) below sees a change and does not return early; that
  // call is what marks the new pixel image as using alpha.
  FHasAlpha = false;
  if (ColorType == 6) {
    SetHasAlpha(true);
    if (TDibImage* I = FBitmap->Image())
      for (size_t K = 3; K < I->Bits.size(); K += 4) I->Bits[K] = 255;
  }
  Changed(this);
}

void TPngImage::Decode(const std::vector<Byte>& Data) {
  const TCodecPicture P = DecodeCodecPicture(TCodecFormat::Png, Data.data(), Data.size(), FMaxSide, FMaxPixels);
  TakePicture(P);
  // Reduces what was decoded to a form SaveToStream writes. An indexed picture stays type 3 even
  // when it has alpha, and any depth other than 16 counts as 8, so a 4-bit picture is saved with 8
  // bits.
  FColorType = P.Indexed ? 3 : P.HasAlpha ? 6 : 2;
  FBitDepth = P.BitDepth == 16 ? 16 : 8;
}

void TPngImage::SaveToStream(TStream* Stream) {
  if (Empty()) throw EInvalidGraphicOperation("PNG image: an empty picture cannot be saved");
  // Pixels given alpha after a blank RGB start are written with it.
  const Cardinal Type = FHasAlpha && FColorType == 2 ? 6 : FColorType;
  const std::vector<Byte> B = EncodePngPicture(*FBitmap->Image(), FHasAlpha, static_cast<Integer>(Type), FBitDepth,
                                               FXPixelsPerMetre, FYPixelsPerMetre);
  Stream->WriteBuffer(B.data(), static_cast<Int64>(B.size()));
}

TGIFImage::TGIFImage() = default;

void TGIFImage::Decode(const std::vector<Byte>& Data) {
  TakePicture(DecodeCodecPicture(TCodecFormat::Gif, Data.data(), Data.size(), FMaxSide, FMaxPixels));
}

void TGIFImage::SaveToStream(TStream* Stream) {
  if (Empty()) throw EInvalidGraphicOperation("GIF image: an empty picture cannot be saved");
  const std::vector<Byte> B = EncodeGifPicture(*FBitmap->Image(), FHasAlpha);
  Stream->WriteBuffer(B.data(), static_cast<Int64>(B.size()));
}

TJPEGImage::TJPEGImage() = default;

void TJPEGImage::Decode(const std::vector<Byte>& Data) {
  TakePicture(DecodeCodecPicture(TCodecFormat::Jpeg, Data.data(), Data.size(), FMaxSide, FMaxPixels));
}

void TJPEGImage::SaveToStream(TStream*) {
  // The override throws for any stream, so storing such a picture through TGraphic::WriteData,
  // which calls SaveToStream, throws as well.
  throw EInvalidGraphicOperation("JPEG images are read, not written; save the picture as PNG or BMP");
}

TTIFFImage::TTIFFImage() = default;

void TTIFFImage::Decode(const std::vector<Byte>& Data) {
  TakePicture(DecodeCodecPicture(TCodecFormat::Tiff, Data.data(), Data.size(), FMaxSide, FMaxPixels));
}

void TTIFFImage::SaveToStream(TStream*) {
  throw EInvalidGraphicOperation("TIFF images are read, not written; save the picture as PNG or BMP");
}

// --- TPicture ----------------------------------------------------------------

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

// Whichever graphic reported the change, listeners receive this picture as the sender.
void TPicture::Changed(TObject*) {
  if (FOnChange) FOnChange(this);
}

// The one place where FGraphic is replaced. The former graphic is destroyed here, so pointers
// obtained earlier from Graphic() or Bitmap() no longer hold. The handler is attached after the
// graphic has been filled, so listeners get one notice for the swap and none from the load.
// Capturing this works because the picture owns the graphic.
void TPicture::SetOwnedGraphic(std::unique_ptr<TGraphic> Value) {
  FGraphic = std::move(Value);
  if (FGraphic) FGraphic->SetOnChange(TNotifyEvent([this](TObject* Sender) { Changed(Sender); }));
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
  // Assigning the picture's own graphic back does nothing, which also avoids a needless copy and
  // change notice.
  if (Value == FGraphic.get()) return;
  if (!Value) {
    SetOwnedGraphic(nullptr);
    return;
  }
  // The copy is complete before the swap, so if creating or assigning it throws, the present
  // graphic stays.
  std::unique_ptr<TGraphic> Copy = NewGraphic(Value->ClassType());
  Copy->Assign(Value);
  SetOwnedGraphic(std::move(Copy));
}

// Returns the held graphic if it is a T or derives from T. Otherwise the content is dropped, not
// converted, and listeners are told, so even a call meant only to look at the picture can empty
// it.
template <class T>
T* TPicture::ForceType() {
  if (auto* G = dynamic_cast<T*>(FGraphic.get())) return G;
  SetOwnedGraphic(std::make_unique<T>());
  return static_cast<T*>(FGraphic.get());
}

TBitmap* TPicture::Bitmap() { return ForceType<TBitmap>(); }
TMetafile* TPicture::Metafile() { return ForceType<TMetafile>(); }
TIcon* TPicture::Icon() { return ForceType<TIcon>(); }

// Only the extension decides the class; the content is not examined, unlike in LoadFromStream.
void TPicture::LoadFromFile(const std::string& FileName) {
  const std::string Ext = ExtensionOf(FileName);
  TClass Class = nullptr;
  for (const TFileFormat& F : FileFormats())
    if (F.Extension == Ext) {
      Class = F.GraphicClass;
      break;
    }
  if (!Class) throw EInvalidGraphic("Unknown picture file extension (." + Ext + ")");
  std::unique_ptr<TGraphic> G = NewGraphic(Class);
  G->LoadFromFile(FileName);
  SetOwnedGraphic(std::move(G));
}

// The extension of FileName does not pick a format here; the held graphic writes itself in its own
// way.
void TPicture::SaveToFile(const std::string& FileName) {
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::LoadFromStream(TStream* Stream) {
  // Finding the signature uses up the source stream, so the bytes are collected once and later
  // replayed to the graphic from a memory stream. The caller's stream ends up at its end.
  std::vector<Byte> B = ReadRest(Stream, "Picture");
  const Byte* D = B.data();
  const size_t N = B.size();
  TClass Class = nullptr;
  // The signatures are fixed here, so formats added by RegisterFileFormat are not recognised by
  // content. Each direct byte test checks N first, because D may point to fewer bytes or none; the
  // metafile test reads up to D[43] and so needs 44.
  if (N >= 2 && D[0] == 'B' && D[1] == 'M') Class = TBitmap::StaticClass();
  else if (LooksLike(TCodecFormat::Png, D, N)) Class = TPngImage::StaticClass();
  else if (LooksLike(TCodecFormat::Gif, D, N)) Class = TGIFImage::StaticClass();
  else if (LooksLike(TCodecFormat::Jpeg, D, N)) Class = TJPEGImage::StaticClass();
  else if (LooksLike(TCodecFormat::Tiff, D, N)) Class = TTIFFImage::StaticClass();
  else if (N >= 4 && D[0] == 0 && D[1] == 0 && D[2] == 1 && D[3] == 0) Class = TIcon::StaticClass();
  else if ((N >= 44 && D[0] == 1 && D[1] == 0 && D[2] == 0 && D[3] == 0 && D[40] == ' ' && D[41] == 'E' &&
            D[42] == 'M' && D[43] == 'F') ||
           (N >= 4 && D[0] == 0xD7 && D[1] == 0xCD && D[2] == 0xC6 && D[3] == 0x9A))
    Class = TMetafile::StaticClass();
  if (!Class) throw EInvalidGraphic("Unknown picture format: the data is no BMP, PNG, GIF, JPEG, TIFF, ICO or EMF picture");
  std::unique_ptr<TGraphic> G = NewGraphic(Class);
  TMemoryStream Mem;
  if (N) Mem.WriteBuffer(D, static_cast<Int64>(N));
  // Writing left the position at the end, and the graphic reads from the current position.
  Mem.SetPosition(0);
  G->LoadFromStream(&Mem);
  SetOwnedGraphic(std::move(G));
}

void TPicture::SaveToStream(TStream* Stream) {
  if (FGraphic) FGraphic->SaveToStream(Stream);
}

// Pictures and graphics both end in SetGraphic, so the content is copied and never shared. Other
// sources go to the base class.
void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* P = dynamic_cast<TPicture*>(Source)) {
    if (P != this) SetGraphic(P->Graphic());
  } else if (auto* G = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(G);
  } else {
    TPersistent::Assign(Source);
  }
}

// Lets a graphic take a picture as its source: the held graphic is assigned to Dest in the
// picture's place.
void TPicture::AssignTo(TPersistent* Dest) {
  if (FGraphic && dynamic_cast<TGraphic*>(Dest)) {
    Dest->Assign(FGraphic.get());
    return;
  }
  TPersistent::AssignTo(Dest);
}

bool TPicture::SupportsClipboardFormat(Word Format) {
  for (const TClipboardFormat& F : ClipboardFormats())
    if (F.Format == Format) return true;
  return false;
}

// --- Clipboard and stored data of the graphic kinds ---------------------------

void TGraphic::LoadFromClipboardFormat(Word Format, NativeUInt, HPALETTE) {
  throw EInvalidGraphic(std::string(ClassName()) + " does not read clipboard format " + std::to_string(Format));
}

// Zero and null mean that nothing is offered. The overrides call this first and fill in the values
// only when they have something to hand out.
void TGraphic::SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) {
  Format = 0;
  Data = 0;
  Palette = nullptr;
}

// Stores a 4-byte length, lowest byte first, and then the data: 70000 bytes (0x11170) start with
// 70 11 01 00 in hex. The graphic is saved to memory first because the length must come before
// data whose size is not yet known. If that save throws, nothing has reached Stream.
void TGraphic::WriteData(TStream* Stream) {
  TMemoryStream Data;
  SaveToStream(&Data);
  const Int64 Size = Data.Size();
  if (Size > 0x7FFFFFFF) throw EInvalidGraphic("Picture data of " + std::to_string(Size) + " bytes is too large to store");
  const Cardinal N = static_cast<Cardinal>(Size);
  const Byte Prefix[4] = {static_cast<Byte>(N), static_cast<Byte>(N >> 8), static_cast<Byte>(N >> 16),
                          static_cast<Byte>(N >> 24)};
  Stream->WriteBuffer(Prefix, 4);
  Data.SetPosition(0);
  if (N) Stream->CopyFrom(&Data, N);
}

void TGraphic::ReadData(TStream* Stream) {
  Byte Prefix[4];
  Stream->ReadBuffer(Prefix, 4);
  const Cardinal N =
      Cardinal(Prefix[0]) | (Cardinal(Prefix[1]) << 8) | (Cardinal(Prefix[2]) << 16) | (Cardinal(Prefix[3]) << 24);
  const Int64 Left = Stream->Size() - Stream->Position();
  // Compared as 64-bit values, so a negative Left also fails. The check comes before any copying,
  // so a damaged length cannot ask for more than the stream holds.
  if (N > Left)
    throw EInvalidGraphic("Stored " + std::string(ClassName()) + " announces " + std::to_string(N) + " bytes, " +
                          std::to_string(Left) + " remain");
  TMemoryStream Data;
  // Exactly N bytes are taken, which leaves Stream just behind this picture and ready for whatever
  // follows it. The loader sees only its own bytes, even if it reads to the end.
  if (N) Data.CopyFrom(Stream, N);
  Data.SetPosition(0);
  LoadFromStream(&Data);
}

// Icons go straight to and from the shared stream without a length. The two methods must stay a
// matching pair, since data already stored has this form.
void TIcon::WriteData(TStream* Stream) { SaveToStream(Stream); }
void TIcon::ReadData(TStream* Stream) { LoadFromStream(Stream); }

// The handle stays the caller's; the picture takes a copy.
void TBitmap::LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE) {
  // The base version always throws, so the lines below run only for CF_BITMAP. The qualified call
  // goes to that base version and does not come back to this override.
  if (Format != CF_BITMAP) TGraphic::LoadFromClipboardFormat(Format, Data, nullptr);
  auto Img = GetBitmapImage(reinterpret_cast<HBITMAP>(Data));
  if (!Img) throw EInvalidGraphic("Clipboard bitmap: no picture");
  SetHandle(CreateBitmapFromImage(std::make_shared<TDibImage>(*Img)));
}

void TBitmap::SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) {
  TGraphic::SaveToClipboardFormat(Format, Data, Palette);
  if (!Image()) return;
  Format = CF_BITMAP;
  // A new handle on a copy of the pixels, so later drawing in this bitmap does not alter what was
  // given out. Nothing here keeps the handle; releasing it falls to whoever receives it.
  Data = reinterpret_cast<NativeUInt>(CreateBitmapFromImage(std::make_shared<TDibImage>(*Image())));
}

void TMetafile::LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE) {
  if (Format != CF_ENHMETAFILE) TGraphic::LoadFromClipboardFormat(Format, Data, nullptr);
  // Data remains the caller's handle; the copy is what SetHandle takes over.
  HENHMETAFILE H = CopyEnhMetaFile(reinterpret_cast<HENHMETAFILE>(Data), {});
  if (!H) throw EInvalidGraphic("Clipboard metafile: no picture");
  SetHandle(H);
}

void TMetafile::SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) {
  TGraphic::SaveToClipboardFormat(Format, Data, Palette);
  if (!Handle()) return;
  Format = CF_ENHMETAFILE;
  // As with bitmaps, the receiver gets a separate copy, and this metafile keeps its own handle.
  Data = reinterpret_cast<NativeUInt>(CopyEnhMetaFile(Handle(), {}));
}

// The registered class for the format reads the data.
void TPicture::LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE Palette) {
  TClass Class = nullptr;
  // No break is needed, as a format number appears only once in the list.
  for (const TClipboardFormat& F : ClipboardFormats())
    if (F.Format == Format) Class = F.GraphicClass;
  if (!Class) throw EInvalidGraphic("Unsupported clipboard format");
  std::unique_ptr<TGraphic> G = NewGraphic(Class);
  G->LoadFromClipboardFormat(Format, Data, Palette);
  SetOwnedGraphic(std::move(G));
}

void TPicture::SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) {
  // Set here as well because an empty picture never reaches the graphic's own reset.
  Format = 0;
  Data = 0;
  Palette = nullptr;
  if (FGraphic) FGraphic->SaveToClipboardFormat(Format, Data, Palette);
}

// Takes the extension in any case and with or without one leading dot, so ".BMP" is stored as
// "bmp". An empty extension, or a lone ".", throws before the list changes.
void TPicture::RegisterFileFormat(const std::string& Extension, const std::string& Description, TClass GraphicClass) {
  std::string Ext = Lower(Extension);
  if (!Ext.empty() && Ext[0] == '.') Ext.erase(0, 1);
  if (Ext.empty() || !GraphicClass || !GraphicClass->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic("Cannot register picture format \"" + Extension + "\"");
  auto& F = FileFormats();
  auto It = std::find_if(F.begin(), F.end(), [&](const TFileFormat& E) { return E.Extension == Ext; });
  // Replacing in place keeps the entry's position, and with it the order of the dialog filter and
  // the choice made by GraphicExtension.
  if (It != F.end()) *It = {Ext, Description, GraphicClass};
  else F.push_back({Ext, Description, GraphicClass});
  // Lets the class be found by name through GetClass when a stored picture is read, even after its
  // formats have been removed.
  RegisterClass(GraphicClass);
}

void TPicture::RegisterClipboardFormat(Word Format, TClass GraphicClass) {
  if (!GraphicClass || !GraphicClass->InheritsFrom(TGraphic::StaticClass()))
    throw EInvalidGraphic("Cannot register clipboard format " + std::to_string(Format));
  auto& F = ClipboardFormats();
  auto It = std::find_if(F.begin(), F.end(), [&](const TClipboardFormat& E) { return E.Format == Format; });
  if (It != F.end()) It->GraphicClass = GraphicClass;
  else F.push_back({Format, GraphicClass});
}

// Takes the class and its descendants out of both lists: TAlphaImage would remove png, gif, jpg,
// jpeg, tif and tiff. The class registry is not touched, so stored pictures can still find a class
// registered there.
void TPicture::UnregisterGraphicClass(TClass GraphicClass) {
  if (!GraphicClass) return;
  auto& F = FileFormats();
  F.erase(std::remove_if(F.begin(), F.end(), [&](const TFileFormat& E) { return E.GraphicClass->InheritsFrom(GraphicClass); }),
          F.end());
  auto& C = ClipboardFormats();
  C.erase(std::remove_if(C.begin(), C.end(),
                         [&](const TClipboardFormat& E) { return E.GraphicClass->InheritsFrom(GraphicClass); }),
          C.end());
}

// In a component stream: the class name as a short string, then the
// graphic's data. Bitmaps, metafiles and the codec pictures put their size
// before their data, icons do not.
void TPicture::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // The last argument tells the filer whether there is anything to write, so a picture with no
  // graphic or an empty one stores no data.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); },
      FGraphic != nullptr && !FGraphic->Empty());
}

void TPicture::WriteData(TStream* Stream) {
  const std::string Name = FGraphic ? FGraphic->ClassName() : std::string();
  // The length is a single byte, which limits the name to 255 characters. Without a graphic it is
  // 0 and nothing follows, which ReadData takes as an empty picture.
  const Byte Len = static_cast<Byte>(std::min<size_t>(Name.size(), 255));
  Stream->WriteBuffer(&Len, 1);
  if (Len) Stream->WriteBuffer(Name.data(), Len);
  if (FGraphic) FGraphic->WriteData(Stream);
}

void TPicture::ReadData(TStream* Stream) {
  Byte Len = 0;
  Stream->ReadBuffer(&Len, 1);
  std::string Name(Len, '\0');
  if (Len) Stream->ReadBuffer(Name.data(), Len);
  if (Name.empty()) {
    SetOwnedGraphic(nullptr);
    return;
  }
  TClass Class = GraphicClassNamed(Name);
  if (!Class) throw EInvalidGraphic("Stored picture of unknown class " + Name);
  std::unique_ptr<TGraphic> G = NewGraphic(Class);
  // Each class reads back its own layout, with or without a length in front. The swap comes
  // afterwards, so a failed read keeps the present graphic.
  G->ReadData(Stream);
  SetOwnedGraphic(std::move(G));
}

// --- Filters -----------------------------------------------------------------

std::string GraphicFileMask(TClass GraphicClass) {
  std::string Mask;
  for (const TFileFormat& F : FileFormats()) {
    if (GraphicClass && !F.GraphicClass->InheritsFrom(GraphicClass)) continue;
    if (!Mask.empty()) Mask += ';';
    Mask += "*." + F.Extension;
  }
  return Mask;
}

// Uses the same test as GraphicFileMask, so the "All" entry covers exactly the entries listed
// after it. For TMetafile it begins "All (*.emf;*.wmf)|*.emf;*.wmf|Enhanced Metafiles
// (*.emf)|*.emf".
std::string GraphicFilter(TClass GraphicClass) {
  const std::string All = GraphicFileMask(GraphicClass);
  std::string Filter = "All (" + All + ")|" + All;
  for (const TFileFormat& F : FileFormats()) {
    if (GraphicClass && !F.GraphicClass->InheritsFrom(GraphicClass)) continue;
    Filter += "|" + F.Description + " (*." + F.Extension + ")|*." + F.Extension;
  }
  return Filter;
}

std::string GraphicExtension(TClass GraphicClass) {
  // An exact match wins over a derived class, wherever each stands in the list. Only without one
  // does the second pass accept descendants: TAlphaImage has no entry of its own and gets "png"
  // from the starting list. Null gives "".
  for (const TFileFormat& F : FileFormats())
    if (F.GraphicClass == GraphicClass)
      return F.Extension;
  for (const TFileFormat& F : FileFormats())
    if (GraphicClass && F.GraphicClass->InheritsFrom(GraphicClass)) return F.Extension;
  return {};
}

void RegisterPictureClasses() {
  // Called only to build the two lists now rather than at first use; the returned references are
  // not needed.
  FileFormats();
  ClipboardFormats();
  RegisterClasses({TBitmap::StaticClass(), TIcon::StaticClass(), TMetafile::StaticClass(), TPngImage::StaticClass(),
                   TGIFImage::StaticClass(), TJPEGImage::StaticClass(), TTIFFImage::StaticClass(),
                   TPicture::StaticClass()});
}
