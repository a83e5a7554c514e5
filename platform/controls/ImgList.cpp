/*
 * Keeps pictures of one size as plain arrays, a colour and a transparency byte per pixel, and
 * paints them pixel by pixel on a canvas. Bitmaps enter through Split, which cuts a strip into
 * images that the add, insert and replace methods then put into FImages. Edits to the pictures or
 * their look end in Change, which waits while an update or a load is under way and otherwise tells
 * the registered links, then the list's own event. A link and its list point at each other, so
 * whichever is destroyed first must undo the tie.
 */
#include "platform/controls/ImgList.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// --- TChangeLink ----------------------------------------------------------------------

TChangeLink::~TChangeLink() {
  // The list holds a bare pointer to this link, so it has to be taken out before the memory goes;
  // otherwise the next Change would call a dead object.
  if (FSender) FSender->UnRegisterChanges(this);
}

// The handler receives the list as its sender, not the link. A link that is not registered
// anywhere stays silent.
void TChangeLink::Change() {
  if (FSender) FOnChange(FSender);
}

// --- TCustomImageList -----------------------------------------------------------------

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(TComponent* AOwner, Integer AWidth, Integer AHeight)
    : TComponent(AOwner) {
  // Going through the setters applies their 1 to 32767 range check, so a bad size throws out of
  // the constructor.
  SetWidth(AWidth);
  SetHeight(AHeight);
}

TCustomImageList::~TCustomImageList() {
  // Links may outlive the list. Clearing their sender keeps their destructors from calling
  // UnRegisterChanges on a list that is gone.
  while (!FClients.empty()) {
    TChangeLink* L = FClients.back();
    FClients.pop_back();
    L->SetSender(nullptr);
  }
}

void TCustomImageList::Assign(TPersistent* Source) {
  auto* Src = dynamic_cast<TCustomImageList*>(Source);
  if (!Src) {
    TComponent::Assign(Source);
    return;
  }
  // The fields are copied directly because SetWidth and SetHeight would empty the list and
  // announce each step; here one Change covers the whole copy. Clients, the event handler, AllocBy
  // and ShareImages keep their own values.
  FWidth = Src->FWidth;
  FHeight = Src->FHeight;
  FMasked = Src->FMasked;
  FBkColor = Src->FBkColor;
  FBlendColor = Src->FBlendColor;
  FDrawingStyle = Src->FDrawingStyle;
  FImageType = Src->FImageType;
  FImages = Src->FImages;
  Change();
}

void TCustomImageList::SetWidth(Integer Value) {
  if (Value < 1 || Value > 32767) throw EInvalidOperation("Invalid image size " + IntToStr(Value));
  // Setting the present width again must return here, or it would throw away the images.
  if (FWidth == Value) return;
  FWidth = Value;
  // Stored pixels are found at Y * FWidth + X, so arrays made for the old width would be read with
  // the wrong row length.
  FImages.clear();
  Change();
}

void TCustomImageList::SetHeight(Integer Value) {
  if (Value < 1 || Value > 32767) throw EInvalidOperation("Invalid image size " + IntToStr(Value));
  if (FHeight == Value) return;
  FHeight = Value;
  // The drawing loops run to FHeight without looking at the array sizes, so images of another
  // height cannot stay.
  FImages.clear();
  Change();
}

void TCustomImageList::SetMasked(bool Value) {
  if (FMasked == Value) return;
  // Only drawing is affected: the images keep their mask bytes, and switching back restores the
  // transparency.
  FMasked = Value;
  Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
  if (FBkColor == Value) return;
  FBkColor = Value;
  Change();
}

void TCustomImageList::SetBlendColor(TColor Value) {
  if (FBlendColor == Value) return;
  FBlendColor = Value;
  Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
  if (FDrawingStyle == Value) return;
  FDrawingStyle = Value;
  Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
  if (FImageType == Value) return;
  FImageType = Value;
  Change();
}

// What names the calling operation in the error text. An empty list rejects every index, 0
// included.
void TCustomImageList::CheckIndex(Integer Index, const char* What) const {
  if (Index < 0 || Index >= Count())
    throw EInvalidOperation(std::string(What) + ": invalid image index " + IntToStr(Index) + " (count " +
                            IntToStr(Count()) + ")");
}

// Cuts a strip into images; pixels outside the bitmap stay transparent.
std::vector<TCustomImageList::TImage> TCustomImageList::Split(TBitmap* Image, TBitmap* Mask, TColor MaskColor,
                                                              bool UseMaskColor) const {
  // An empty result means there was no usable bitmap; callers test for it instead of catching an
  // error.
  std::vector<TImage> Result;
  if (!Image || Image->Empty()) return Result;
  TDibImage* Pix = Image->Image();
  TDibImage* MaskPix = (Mask && !Mask->Empty()) ? Mask->Image() : nullptr;
  if (!Pix) return Result;
  // The division drops an incomplete last image, but a narrow bitmap still gives one. With FWidth
  // 16, a strip 40 wide gives 2 images, and one 10 wide gives 1 whose columns 10 to 15 stay
  // transparent.
  const Integer N = std::max(1, Image->Width() / FWidth);
  COLORREF Key = 0;
  if (UseMaskColor) {
    // Rows count from the top, so the bottom-left pixel is in row Height - 1. The top byte is cut
    // off here as it is for C below, so that the two can be compared for equality.
    Key = MaskColor == clDefault ? Pix->GetColor(0, Pix->Height - 1) & 0xFFFFFF
                                 : static_cast<COLORREF>(ColorToRGB(MaskColor));
  }
  for (Integer I = 0; I < N; ++I) {
    TImage Img;
    Img.Pixels.assign(static_cast<size_t>(FWidth) * FHeight, 0);
    Img.Mask.assign(static_cast<size_t>(FWidth) * FHeight, 1);
    for (Integer Y = 0; Y < FHeight && Y < Pix->Height; ++Y) {
      for (Integer X = 0; X < FWidth; ++X) {
        const Integer SX = I * FWidth + X;
        if (SX >= Pix->Width) break;
        const COLORREF C = Pix->GetColor(SX, Y) & 0xFFFFFF;
        const size_t K = static_cast<size_t>(Y) * FWidth + X;
        Img.Pixels[K] = C;
        bool Transparent = false;
        // A mask colour takes precedence over a mask bitmap. Where the mask bitmap is smaller than
        // the picture, the pixels beyond it are opaque.
        if (UseMaskColor) Transparent = C == Key;
        else if (MaskPix && SX < MaskPix->Width && Y < MaskPix->Height)
          Transparent = (MaskPix->GetColor(SX, Y) & 0xFFFFFF) != 0;
        Img.Mask[K] = Transparent ? 1 : 0;
      }
    }
    Result.push_back(std::move(Img));
  }
  return Result;
}

Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  auto New = Split(Image, Mask, clNone, false);
  if (New.empty()) return -1;
  // Taken before appending, this is the index of the strip's first image; the others follow it in
  // order.
  const Integer First = Count();
  for (auto& I : New) FImages.push_back(std::move(I));
  Change();
  return First;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  auto New = Split(Image, nullptr, MaskColor, true);
  if (New.empty()) return -1;
  const Integer First = Count();
  for (auto& I : New) FImages.push_back(std::move(I));
  Change();
  return First;
}

// Unlike a bitmap, an icon is never cut into several images; it is resampled to fill exactly one.
Integer TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image || Image->Empty()) return -1;
  TDibImage* Src = Image->Image();
  TImage Img;
  Img.Pixels.assign(static_cast<size_t>(FWidth) * FHeight, 0);
  Img.Mask.assign(static_cast<size_t>(FWidth) * FHeight, 1);
  // Scaled to the list's size by nearest pixel; alpha below half is transparent.
  for (Integer Y = 0; Y < FHeight; ++Y)
    for (Integer X = 0; X < FWidth; ++X) {
      // With a 32-pixel icon and a 16-pixel list, X = 5 reads column 10 and X = 15 reads column
      // 30. As X stays below FWidth, SX stays below the icon's width.
      const Integer SX = X * Src->Width / FWidth, SY = Y * Src->Height / FHeight;
      const Byte* Row = Src->Row(SY);
      // Each source pixel takes four bytes in the order blue, green, red, alpha, hence the
      // reversed indices in the RGB call.
      const Byte* P = Row + static_cast<size_t>(SX) * 4;
      const size_t K = static_cast<size_t>(Y) * FWidth + X;
      Img.Pixels[K] = RGB(P[2], P[1], P[0]);
      Img.Mask[K] = P[3] < 128 ? 1 : 0;
    }
  FImages.push_back(std::move(Img));
  Change();
  return Count() - 1;
}

void TCustomImageList::AddImages(TCustomImageList* Value) {
  // Adding a list to itself is refused because push_back could move the very vector the loop is
  // walking.
  if (!Value || Value == this) return;
  // An image does not record its own dimensions, so one of another size would be misread by the
  // drawing code.
  if (Value->FWidth != FWidth || Value->FHeight != FHeight)
    throw EInvalidOperation("Image list sizes differ");
  for (const TImage& I : Value->FImages) FImages.push_back(I);
  Change();
}

void TCustomImageList::Insert(Integer Index, TBitmap* Image, TBitmap* Mask) {
  // Index may equal Count(), which appends. Inserting a strip of 3 at index 1 gives the new images
  // 1 to 3 and moves the old image 1 to 4.
  if (Index < 0 || Index > Count()) throw EInvalidOperation("Insert: invalid image index " + IntToStr(Index));
  auto New = Split(Image, Mask, clNone, false);
  FImages.insert(FImages.begin() + Index, New.begin(), New.end());
  Change();
}

void TCustomImageList::InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor) {
  if (Index < 0 || Index > Count()) throw EInvalidOperation("Insert: invalid image index " + IntToStr(Index));
  auto New = Split(Image, nullptr, MaskColor, true);
  FImages.insert(FImages.begin() + Index, New.begin(), New.end());
  Change();
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
  CheckIndex(Index, "Replace");
  auto New = Split(Image, Mask, clNone, false);
  if (New.empty()) return;
  // Only the first image of a strip is used. A null or empty bitmap has already returned, leaving
  // the old image and sending no notice.
  FImages[static_cast<size_t>(Index)] = std::move(New.front());
  Change();
}

void TCustomImageList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor) {
  CheckIndex(Index, "ReplaceMasked");
  auto New = Split(NewImage, nullptr, MaskColor, true);
  if (New.empty()) return;
  FImages[static_cast<size_t>(Index)] = std::move(New.front());
  Change();
}

void TCustomImageList::Delete(Integer Index) {
  // -1 empties the list, as callers that clear by deleting expect.
  if (Index == -1) {
    Clear();
    return;
  }
  CheckIndex(Index, "Delete");
  // Later images move down by one, so indices that callers hold beyond this one no longer fit.
  FImages.erase(FImages.begin() + Index);
  Change();
}

void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
  CheckIndex(CurIndex, "Move");
  CheckIndex(NewIndex, "Move");
  if (CurIndex == NewIndex) return;
  // NewIndex is the final position, counted after the removal: moving 0 to 2 in A B C D leaves B C
  // D, then gives B C A D. Both indices were checked against the full count, so the insert
  // position is at most the end of the shortened vector.
  TImage I = std::move(FImages[static_cast<size_t>(CurIndex)]);
  FImages.erase(FImages.begin() + CurIndex);
  FImages.insert(FImages.begin() + NewIndex, std::move(I));
  Change();
}

void TCustomImageList::Clear() {
  // Clearing an empty list sends no notice.
  if (FImages.empty()) return;
  FImages.clear();
  Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

namespace {
// Mixes each channel by whole percentages, rounding down: 200 and 100 at 25 percent give (200 * 75
// + 100 * 25) / 100 = 175.
COLORREF Blend(COLORREF A, COLORREF B, Integer PercentB) {
  auto Mix = [&](Byte CA, Byte CB) { return static_cast<Byte>((CA * (100 - PercentB) + CB * PercentB) / 100); };
  return RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)), Mix(GetBValue(A), GetBValue(B)));
}
}  // namespace

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  // A bad index draws nothing here, whereas GetBitmap and GetMask throw for it, so painting with
  // an index of -1 simply leaves the spot empty.
  if (!Canvas || Index < 0 || Index >= Count()) return;
  const TImage& Img = FImages[static_cast<size_t>(Index)];
  HDC Dc = Canvas->Handle();
  const COLORREF BlendWith = static_cast<COLORREF>(ColorToRGB(FBlendColor == clNone ? clHighlight : FBlendColor));
  const COLORREF Shadow = static_cast<COLORREF>(ColorToRGB(clBtnShadow));
  const COLORREF Highlight = static_cast<COLORREF>(ColorToRGB(clBtnHighlight));
  // Without a mask, or when asked for the normal style with a background
  // colour, transparent pixels take the background colour.
  const bool UseMask = FMasked && ADrawingStyle != dsNormal ? true : FMasked && FBkColor == clNone;
  const COLORREF Bk = static_cast<COLORREF>(ColorToRGB(FBkColor == clNone ? clWhite : FBkColor));
  for (Integer PY = 0; PY < FHeight; ++PY)
    for (Integer PX = 0; PX < FWidth; ++PX) {
      const size_t K = static_cast<size_t>(PY) * FWidth + PX;
      const bool Transparent = Img.Mask[K] != 0;
      // The mask view is settled first, so drawing style, background colour and Enabled have no
      // effect on it.
      if (AImageType == itMask) {
        SetPixelV(Dc, X + PX, Y + PY, Transparent ? RGB(255, 255, 255) : RGB(0, 0, 0));
        continue;
      }
      if (Transparent && UseMask) continue;
      COLORREF C = Transparent ? Bk : Img.Pixels[K];
      if (!Enabled) {
        if (Transparent) continue;
        // Greyed: dark pixels become the shadow colour with a light edge below right.
        const Integer Lum = (GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11) / 100;
        if (Lum >= 192) continue;
        // The light edge is offset by one pixel, so a greyed image can touch one column and one
        // row beyond its own rectangle.
        SetPixelV(Dc, X + PX + 1, Y + PY + 1, Highlight);
        C = Shadow;
      } else if (ADrawingStyle == dsFocus) {
        C = Blend(C, BlendWith, 25);
      } else if (ADrawingStyle == dsSelected) {
        C = Blend(C, BlendWith, 50);
      }
      SetPixelV(Dc, X + PX, Y + PY, C);
    }
  // Greyed edges drawn first are covered by the shadow pixels that follow them.
  if (!Enabled && AImageType != itMask)
    for (Integer PY = 0; PY < FHeight; ++PY)
      for (Integer PX = 0; PX < FWidth; ++PX) {
        // The tests match those of the first pass, so the same pixels end in the shadow colour and
        // the light edge shows only where no dark pixel lies.
        const size_t K = static_cast<size_t>(PY) * FWidth + PX;
        if (Img.Mask[K]) continue;
        const COLORREF C = Img.Pixels[K];
        const Integer Lum = (GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11) / 100;
        if (Lum < 192) SetPixelV(Dc, X + PX, Y + PY, Shadow);
      }
  Canvas->Refresh();
}

void TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  CheckIndex(Index, "GetBitmap");
  if (!Image) return;
  Image->SetPixelFormat(pf24bit);
  Image->SetSize(FWidth, FHeight);
  // The pixel buffer is fetched after the format and size are set, so that the loop writes to one
  // of the right dimensions.
  TDibImage* Pix = Image->Image();
  const TImage& Img = FImages[static_cast<size_t>(Index)];
  const COLORREF Bk = static_cast<COLORREF>(ColorToRGB(FBkColor == clNone ? clWhite : FBkColor));
  for (Integer Y = 0; Y < FHeight; ++Y)
    for (Integer X = 0; X < FWidth; ++X) {
      const size_t K = static_cast<size_t>(Y) * FWidth + X;
      Pix->SetColor(X, Y, Img.Mask[K] ? Bk : Img.Pixels[K]);
    }
  Image->SetModified(true);
}

// White for transparent is also what Split expects of a mask bitmap, so the result can be passed
// back to Add together with the picture from GetBitmap.
void TCustomImageList::GetMask(Integer Index, TBitmap* Mask) {
  CheckIndex(Index, "GetMask");
  if (!Mask) return;
  Mask->SetPixelFormat(pf24bit);
  Mask->SetSize(FWidth, FHeight);
  TDibImage* Pix = Mask->Image();
  const TImage& Img = FImages[static_cast<size_t>(Index)];
  for (Integer Y = 0; Y < FHeight; ++Y)
    for (Integer X = 0; X < FWidth; ++X)
      Pix->SetColor(X, Y, Img.Mask[static_cast<size_t>(Y) * FWidth + X] ? RGB(255, 255, 255) : RGB(0, 0, 0));
  Mask->SetModified(true);
}

TColor TCustomImageList::ImageColor(Integer Index, Integer X, Integer Y) const {
  CheckIndex(Index, "ImageColor");
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) throw ERangeError("pixel outside the image");
  // The stored colour is returned even where the pixel is transparent; ask ImageTransparent for
  // that. In a list 16 wide, pixel (3, 2) is element 2 * 16 + 3 = 35.
  return static_cast<TColor>(FImages[static_cast<size_t>(Index)].Pixels[static_cast<size_t>(Y) * FWidth + X]);
}

bool TCustomImageList::ImageTransparent(Integer Index, Integer X, Integer Y) const {
  CheckIndex(Index, "ImageTransparent");
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) throw ERangeError("pixel outside the image");
  return FImages[static_cast<size_t>(Index)].Mask[static_cast<size_t>(Y) * FWidth + X] != 0;
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value) return;
  // Registering the same link twice keeps one entry, so it is told once per change.
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
  Value->SetSender(this);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Value), FClients.end());
  // The sender is cleared only if it is still this list; a link since registered with another list
  // keeps that one.
  if (Value && Value->Sender() == this) Value->SetSender(nullptr);
}

void TCustomImageList::EndUpdate() {
  // Calls nest, and only the outermost one sends the notice, once for however many edits were
  // made. An EndUpdate without a BeginUpdate does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) Change();
}

void TCustomImageList::Change() {
  if (FUpdateCount > 0 || FComponentState.Contains(csLoading)) {
    FChanged = true;
    return;
  }
  FChanged = false;
  // A handler may register or unregister links, so the loop walks a copy. The search in FClients
  // compares pointers only, which lets it skip a link that was removed, or even destroyed, earlier
  // in the round.
  for (TChangeLink* L : std::vector<TChangeLink*>(FClients))
    if (std::find(FClients.begin(), FClients.end(), L) != FClients.end()) L->Change();
  FOnChange(this);
}

// The images travel in the form as one binary value: "IL01", count, width,
// height, then per pixel the colour with the top byte 1 for transparent.
void TCustomImageList::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // The last argument says whether there is anything to write, so an empty list adds no data to
  // the form.
  Filer->DefineBinaryProperty(
      "Bitmap", [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); }, Count() > 0);
}

void TCustomImageList::ReadData(TStream* Stream) {
  char Sig[4];
  Stream->ReadBuffer(Sig, 4);
  if (std::string(Sig, 4) != "IL01") throw EReadError("Image list data: unknown format");
  Integer N = 0, W = 0, H = 0;
  Stream->ReadBuffer(&N, 4);
  Stream->ReadBuffer(&W, 4);
  Stream->ReadBuffer(&H, 4);
  // The header is checked against the bytes left before anything is allocated. Dividing avoids
  // multiplying by an unchecked count: a 16 x 16 image takes 1024 bytes, so with 5000 left at most
  // 4 images are accepted.
  const Int64 Left = Stream->Size() - Stream->Position();
  if (N < 0 || W < 1 || H < 1 || W > 32767 || H > 32767 ||
      static_cast<Int64>(N) > Left / (static_cast<Int64>(W) * H * 4))
    throw EReadError("Image list data: " + IntToStr(N) + " images of " + IntToStr(W) + " x " + IntToStr(H) +
                     " do not fit the data");
  // The list is untouched until the header has passed. The stored size replaces the current one
  // directly, without the notices the setters would send.
  FWidth = W;
  FHeight = H;
  FImages.clear();
  for (Integer I = 0; I < N; ++I) {
    TImage Img;
    std::vector<Cardinal> Raw(static_cast<size_t>(W) * H);
    Stream->ReadBuffer(Raw.data(), static_cast<Int64>(Raw.size()) * 4);
    Img.Pixels.resize(Raw.size());
    Img.Mask.resize(Raw.size());
    for (size_t K = 0; K < Raw.size(); ++K) {
      Img.Pixels[K] = Raw[K] & 0xFFFFFF;
      // Any non-zero top byte counts as transparent: 0x01FF8000 gives the colour 0xFF8000 and mask
      // 1.
      Img.Mask[K] = (Raw[K] >> 24) != 0 ? 1 : 0;
    }
    FImages.push_back(std::move(Img));
  }
  Change();
}

// The order and widths of the fields must stay in step with ReadData. The numbers are written as
// they lie in memory.
void TCustomImageList::WriteData(TStream* Stream) {
  Stream->WriteBuffer("IL01", 4);
  const Integer N = Count();
  Stream->WriteBuffer(&N, 4);
  Stream->WriteBuffer(&FWidth, 4);
  Stream->WriteBuffer(&FHeight, 4);
  for (const TImage& Img : FImages) {
    std::vector<Cardinal> Raw(Img.Pixels.size());
    // The flag can be combined by OR because the colours put into Pixels have a zero top byte,
    // whether they come from Split, AddIcon or ReadData.
    for (size_t K = 0; K < Raw.size(); ++K) Raw[K] = Img.Pixels[K] | (Img.Mask[K] ? 0x01000000u : 0u);
    Stream->WriteBuffer(Raw.data(), static_cast<Int64>(Raw.size()) * 4);
  }
}

TImageList::TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}

void TImageList::Publish(TPublisher<TImageList>& P) {
  // The defaults here repeat the initial values of the fields and must change with them, or a
  // value left out as default would come back different.
  P.Property("AllocBy", &TImageList::AllocBy, &TImageList::SetAllocBy).Default(4);
  P.Property("BkColor", &TImageList::BkColor, &TImageList::SetBkColor).Type(TColorTypeInfo()).Default(clNone);
  P.Property("BlendColor", &TImageList::BlendColor, &TImageList::SetBlendColor).Type(TColorTypeInfo()).Default(clNone);
  P.Property("DrawingStyle", &TImageList::DrawingStyle, &TImageList::SetDrawingStyle).Default(dsNormal);
  // The size comes before the images in the form, so that they load at it.
  P.Property("Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
  P.Property("ImageType", &TImageList::ImageType, &TImageList::SetImageType).Default(itImage);
  P.Property("Masked", &TImageList::Masked, &TImageList::SetMasked).Default(true);
  P.Property("ShareImages", &TImageList::ShareImages, &TImageList::SetShareImages).Default(false);
  P.Property("Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
  P.Property("OnChange", &TImageList::OnChange, &TImageList::SetOnChange);
}
