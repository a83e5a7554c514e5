/*
 * Draws toolbar buttons and manages their pictures. A glyph engine builds the image for a button
 * state on first use, from a bitmap strip or an image list, and keeps it in a slot of a shared
 * list found by cell size in one cache; a change of source releases the slots and the next draw
 * rebuilds them. The button turns mouse, timer, key and action events into a state, which Paint
 * hands to the engine. An ordinary press starts in MouseDown, is tracked in MouseMove and clicks
 * in MouseUp, while dropdown and repeating presses click at once. The buttons share one hot
 * pointer, one hover timer and one background pattern, released with the last button.
 */
#include "ui/uitctls.h"

#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/uiutils.h"

#include <algorithm>

// ===========================================================================
// Glyph lists and the cache

namespace {

// Created by the first glyph engine and dropped by an engine's destructor once no list is left, so
// code that runs during teardown must test it for null.
std::unique_ptr<TuiGlyphCache> TheCache;

// Formats not named here count as 32 bits. BuildImage uses the result to choose exact pixel
// scanning for 8 bits and more.
Integer PixelBits(TPixelFormat F) {
  switch (F) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
  }
}

// A monochrome bitmap, all clear (black) or all set (white).
std::unique_ptr<TBitmap> NewMono(Integer W, Integer H, bool White = false) {
  auto B = std::make_unique<TBitmap>();
  B->SetMonochrome(true);
  B->SetSize(W, H);
  PatBlt(B->Canvas()->Handle(), 0, 0, W, H, White ? WHITENESS : BLACKNESS);
  return B;
}

// The explicit fill gives areas that a later, smaller copy does not cover a known colour.
std::unique_ptr<TBitmap> NewBitmap(Integer W, Integer H, TColor Fill) {
  auto B = std::make_unique<TBitmap>(W, H);
  B->Canvas()->Brush()->SetColor(Fill);
  B->Canvas()->FillRect({0, 0, W, H});
  return B;
}

// Copies a W x H block at (SX, SY) of Src to (DX, DY) of Dest.
void CopyBlock(TBitmap* Dest, Integer DX, Integer DY, TBitmap* Src, Integer SX, Integer SY, Integer W, Integer H,
               Cardinal Rop = SRCCOPY) {
  BitBlt(Dest->Canvas()->Handle(), DX, DY, W, H, Src->Canvas()->Handle(), SX, SY, Rop);
}

// Paints Colour through Mask at (X, Y) of Dest with a mask raster operation.
void TransferMask(TBitmap* Mask, TBitmap* Dest, Integer X, Integer Y, TColor Colour, Cardinal Rop) {
  // A monochrome source is expanded with the text colour for clear bits and the background colour
  // for set bits. Black and white therefore turn the mask into all-zero and all-one pixels, which
  // the raster operation needs to choose cleanly between brush and destination.
  HDC Dc = Dest->Canvas()->Handle();
  HBRUSH Brush = CreateSolidBrush(ColorToColorRef(Colour));
  HGDIOBJ OldBrush = SelectObject(Dc, Brush);
  const COLORREF OldText = SetTextColor(Dc, 0), OldBk = SetBkColor(Dc, 0xFFFFFF);
  BitBlt(Dc, X, Y, Mask->Width(), Mask->Height(), Mask->Canvas()->Handle(), 0, 0, Rop);
  SetTextColor(Dc, OldText);
  SetBkColor(Dc, OldBk);
  // The brush has to leave the device context before it is deleted, because GDI does not delete a
  // selected object properly.
  SelectObject(Dc, OldBrush);
  DeleteObject(Brush);
}

// Both codes choose per pixel between brush and destination, with the expanded mask as the
// selector. The first takes the brush where the mask is white and keeps the destination where it
// is black; the second does the reverse.
constexpr Cardinal RopBrushWhereSet = 0x00E20746;
constexpr Cardinal RopBrushWhereClear = 0x00B8074A;

}  // namespace

TuiGlyphList::TuiGlyphList(Integer AWidth, Integer AHeight) : TCustomImageList(nullptr, AWidth, AHeight) {
  SetMasked(true);
}

// Reuses the first free slot, or appends a blank image when none is free. FUsed runs parallel to
// the list's images, so images must be added through here or the indexes drift apart. FUsedCount
// is left to the callers, who raise it once the slot has really been filled.
Integer TuiGlyphList::AllocateSlot() {
  auto Free = std::find(FUsed.begin(), FUsed.end(), false);
  Integer Slot;
  if (Free != FUsed.end()) {
    Slot = static_cast<Integer>(Free - FUsed.begin());
  } else {
    // The blank image goes in before FUsed grows, so a throwing Add leaves the two in step.
    TBitmap Empty(Width(), Height());
    Add(&Empty, nullptr);
    Slot = static_cast<Integer>(FUsed.size());
    FUsed.push_back(false);
  }
  FUsed[static_cast<size_t>(Slot)] = true;
  return Slot;
}

Integer TuiGlyphList::AddWithMask(TBitmap* Image, TBitmap* Mask) {
  const Integer Slot = AllocateSlot();
  try {
    Replace(Slot, Image, Mask);
  } catch (...) {
    // The count has not been raised yet, so clearing the flag undoes the allocation completely.
    FUsed[static_cast<size_t>(Slot)] = false;
    throw;
  }
  ++FUsedCount;
  return Slot;
}

Integer TuiGlyphList::AddKeyed(TBitmap* Image, TColor Colour) {
  const Integer Slot = AllocateSlot();
  try {
    // A larger image is accepted, a smaller one is refused because it could not fill the cell. The
    // test sits inside the try block so that the slot is given back in this case too.
    if (!Image || Image->Width() < Width() || Image->Height() < Height())
      throw EInvalidOperation("Invalid image size");
    ReplaceMasked(Slot, Image, Colour);
  } catch (...) {
    // The slot is given back: a failed build must not leak it.
    FUsed[static_cast<size_t>(Slot)] = false;
    throw;
  }
  ++FUsedCount;
  return Slot;
}

// Bad indexes and slots that are already free are ignored, so a double release cannot push the
// count below the real number. The pixels stay in the list until AllocateSlot hands the slot out
// again.
void TuiGlyphList::FreeSlot(Integer Slot) {
  if (Slot < 0 || Slot >= static_cast<Integer>(FUsed.size()) || !FUsed[static_cast<size_t>(Slot)]) return;
  FUsed[static_cast<size_t>(Slot)] = false;
  --FUsedCount;
}

// Searches the newest lists first and makes a list when no cell size matches exactly. The returned
// pointer survives growth of the vector, since the vector holds owning pointers and not the lists
// themselves.
TuiGlyphList* TuiGlyphCache::ListForSize(Integer AWidth, Integer AHeight) {
  for (auto It = FLists.rbegin(); It != FLists.rend(); ++It)
    if ((*It)->Width() == AWidth && (*It)->Height() == AHeight) return It->get();
  FLists.push_back(std::make_unique<TuiGlyphList>(AWidth, AHeight));
  return FLists.back().get();
}

// A list goes away when its last slot has been freed, so callers free their slots first and forget
// the pointer afterwards. Null and lists still in use are left alone.
void TuiGlyphCache::ReleaseList(TuiGlyphList* List) {
  if (!List || List->UsedCount() != 0) return;
  auto It = std::find_if(FLists.begin(), FLists.end(), [List](const auto& L) { return L.get() == List; });
  if (It != FLists.end()) FLists.erase(It);
}

TuiGlyphCache* GlyphCache() { return TheCache.get(); }

static TuiGlyphCache* EnsureCache() {
  if (!TheCache) TheCache = std::make_unique<TuiGlyphCache>();
  return TheCache.get();
}

// ===========================================================================
// The glyph engine

TuiTBButtonGlyph::TuiTBButtonGlyph()
    : FGlyph(std::make_unique<TBitmap>()), FGlyphMask(std::make_unique<TBitmap>()) {
  // The cache must exist before the first image is built. Both source bitmaps report edits to
  // SourceChanged, so drawing on them directly also discards the cached images.
  EnsureCache();
  FGlyph->SetOnChange(TNotifyEvent(this, &TuiTBButtonGlyph::SourceChanged));
  FGlyphMask->SetOnChange(TNotifyEvent(this, &TuiTBButtonGlyph::SourceChanged));
}

TuiTBButtonGlyph::~TuiTBButtonGlyph() {
  FImageChangeLink.reset();  // leaves the list it is registered with, if that still lives
  // The slots go back first: that empties the lists, and only an empty cache may be dropped on the
  // next line.
  ReleaseImages();
  if (TheCache && TheCache->ListCount() == 0) TheCache.reset();
}

// Takes a strip of equally wide images and guesses their number from its shape. A 64 x 16 bitmap
// gives 64 / 16 = 4 images; 96 x 16 would give 6, more than the 5 allowed, and counts as one
// image, as does 20 x 16, where the width is no multiple of the height.
void TuiTBButtonGlyph::AssignGlyphStrip(TBitmap* Value) {
  ReleaseImages();
  FGlyph->Assign(Value);
  FGlyphSize = {FGlyph->Width(), FGlyph->Height()};
  Integer N = 1;
  if (FGlyphSize.X > 0 && FGlyphSize.Y > 0 && FGlyphSize.X % FGlyphSize.Y == 0) {
    N = FGlyphSize.X / FGlyphSize.Y;
    if (N > 5) N = 1;
  }
  // With an image list in use the strip does not supply the picture, so the count stays 1.
  FNumGlyphs = static_cast<TuiTBNumGlyphs>(FImages ? 1 : N);
}

void TuiTBButtonGlyph::AssignGlyphMask(TBitmap* Value) {
  ReleaseImages();
  FGlyphMask->Assign(Value);
  FMaskSize = {FGlyphMask->Width(), FGlyphMask->Height()};
}

// A count outside 1 to 5, or any count while an image list is in use, becomes 1. The images are
// released before the count changes because the cell width, and so the shared list they live in,
// depends on it.
void TuiTBButtonGlyph::ChangeNumGlyphs(Integer Value) {
  ReleaseImages();
  FNumGlyphs = static_cast<TuiTBNumGlyphs>(FImages || Value < 1 || Value > 5 ? 1 : Value);
  SourceChanged(nullptr);
}

// Moves the change link from the old list to the new one, so edits in the new list reach
// SourceChanged. The link is made on first need and dropped when the list is cleared. The cached
// images are released through SourceChanged at the end.
void TuiTBButtonGlyph::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // A list being freed has already let go of the link (its sender is null).
  if (FImageChangeLink && FImageChangeLink->Sender())
    FImageChangeLink->Sender()->UnRegisterChanges(FImageChangeLink.get());
  FImages = Value;
  if (FImages) {
    if (!FImageChangeLink) {
      FImageChangeLink = std::make_unique<TChangeLink>();
      FImageChangeLink->SetOnChange(TNotifyEvent(this, &TuiTBButtonGlyph::SourceChanged));
    }
    FImages->RegisterChanges(FImageChangeLink.get());
    // An image list supplies one picture per index, so there are no separate state images and the
    // disabled look is derived.
    FNumGlyphs = 1;
  } else {
    FImageChangeLink.reset();
  }
  SourceChanged(nullptr);
}

void TuiTBButtonGlyph::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // Without an image list the index does not affect the picture, so the cached images stay valid.
  if (FImages) SourceChanged(nullptr);
}

// Common end of every source change: releases the built images, rereads the sizes and tells the
// owner. The transparent colour is taken from the bottom left pixel, and only when the glyph
// bitmap itself is the sender, so a change of mask, count or image list keeps the previous one.
void TuiTBButtonGlyph::SourceChanged(TObject* Sender) {
  if (Sender == FGlyph.get() && FGlyph->Width() > 0 && FGlyph->Height() > 0)
    FTransparentColor = (FGlyph->Canvas()->Pixels(0, FGlyph->Height() - 1) & 0xFFFFFF) | 0x02000000;
  ReleaseImages();
  FGlyphSize = {FGlyph->Width(), FGlyph->Height()};
  FMaskSize = {FGlyphMask->Width(), FGlyphMask->Height()};
  if (FOnChange) FOnChange(this);
}

// Row 0 holds the normal states and row 1 the disabled one, since the two use different cell
// sizes; -1 marks an image not built yet. The slots of a row must be freed before ReleaseList,
// which keeps any list that still has used slots.
void TuiTBButtonGlyph::ReleaseImages() {
  for (Integer L = 0; L < 2; ++L) {
    if (!FLists[L]) continue;
    for (Integer& Index : FIndexes[L]) {
      if (Index >= 0) FLists[L]->FreeSlot(Index);
      Index = -1;
    }
    if (TheCache) TheCache->ReleaseList(FLists[L]);
    FLists[L] = nullptr;
  }
}

// Returns the list and slot for a state and builds the image on the first request. A state without
// its own image in the strip falls back to atsUp: with one image, atsDown and atsHot draw the same
// picture. atsDisabled is exempt because BuildImage can derive it.
std::pair<TuiGlyphList*, Integer> TuiTBButtonGlyph::GetStateImage(TuiTBButtonState State) {
  if (State != atsDisabled && static_cast<Integer>(State) >= FNumGlyphs) State = atsUp;
  if (FIndexes[0][State] >= 0) return {FLists[0], FIndexes[0][State]};
  if (FIndexes[1][State] >= 0) return {FLists[1], FIndexes[1][State]};
  const Integer Index = BuildImage(State);
  const Integer L = State == atsDisabled ? 1 : 0;
  // With nothing to draw the result is a null list and -1, which DrawGlyph tests.
  return {Index >= 0 ? FLists[L] : nullptr, Index};
}

// Builds the image of one state, stores it in the shared list and records the slot. Returns -1,
// with nothing recorded, when there is no usable source. Normal states are copied as they are; the
// disabled state is either recoloured from the strip or embossed from the normal picture.
Integer TuiTBButtonGlyph::BuildImage(TuiTBButtonState State) {
  if (FImages) {
    if (FImageIndex < 0 || FImageIndex >= FImages->Count()) return -1;
  } else if (FGlyphSize.X == 0 && FGlyphSize.Y == 0) {
    return -1;
  }
  if (!FImages && (FGlyphSize.X <= 0 || FGlyphSize.Y <= 0)) return -1;
  const bool HasMask = !FImages && FMaskSize.X != 0 && FMaskSize.Y != 0;
  // The strip is divided evenly: 64 pixels with 4 images give cells 16 wide.
  const Integer IW = FImages ? FImages->Width() : FGlyphSize.X / FNumGlyphs;
  const Integer IH = FImages ? FImages->Height() : FGlyphSize.Y;
  if (IW <= 0 || IH <= 0) return -1;
  const bool Disabled = State == atsDisabled;
  const Integer L = Disabled ? 1 : 0;
  // Disabled cells are one pixel wider and higher, because the embossed highlight is painted one
  // pixel to the right and down. A 16 x 16 glyph therefore uses a 17 x 17 list for that state.
  if (!FLists[L]) FLists[L] = EnsureCache()->ListForSize(Disabled ? IW + 1 : IW, Disabled ? IH + 1 : IH);
  TuiGlyphList* List = FLists[L];
  // Byte-exact colour matching needs the scan: a colour-to-monochrome
  // transfer matches through the display's conversion.
  const bool ScanMode = !FImages && PixelBits(FGlyph->PixelFormat()) >= 8;

  auto GlyphCopy = std::make_unique<TBitmap>();
  GlyphCopy->Assign(FGlyph.get());
  auto MaskCopy = std::make_unique<TBitmap>();
  MaskCopy->Assign(FGlyphMask.get());
  auto Tmp = NewBitmap(List->Width(), List->Height(), clWhite);
  Tmp->Canvas()->Brush()->SetColor(clBtnFace);
  // A state beyond the strip's count uses cell 0, which happens for atsDisabled with a single
  // image. Otherwise the state's value picks the cell: value 2 with 16 pixel cells starts at x =
  // 32.
  const Integer Number = static_cast<Integer>(State) < FNumGlyphs ? static_cast<Integer>(State) : 0;
  const TRect SrcRect{Number * IW, 0, Number * IW + IW, IH};
  const TPoint Size{IW, IH};
  std::unique_ptr<TBitmap> ListMask;
  // The image list's own mask is drawn out separately, because the picture alone does not tell
  // which pixels are transparent.
  if (FImages) {
    ListMask = NewMono(IW, IH);
    FImages->Draw(ListMask->Canvas(), 0, 0, FImageIndex, dsNormal, itMask);
  }
  // A monochrome copy of the mask strip's image.
  auto MaskCell = [&] {
    auto M = NewMono(IW, IH);
    CopyBlock(M.get(), 0, 0, MaskCopy.get(), SrcRect.Left, 0, IW, IH);
    return M;
  };

  Integer Index = -1;
  if (!Disabled) {
    if (!FImages) {
      CopyBlock(Tmp.get(), 0, 0, GlyphCopy.get(), SrcRect.Left, 0, IW, IH);
      // An explicit mask decides the transparency when there is one; otherwise the list derives it
      // from a colour key.
      if (HasMask) Index = List->AddWithMask(Tmp.get(), MaskCell().get());
      else Index = List->AddKeyed(Tmp.get(), clDefault);
    } else {
      FImages->Draw(Tmp->Canvas(), 0, 0, FImageIndex, dsNormal, itImage);
      Index = List->AddWithMask(Tmp.get(), ListMask.get());
    }
  } else {
    std::unique_ptr<TBitmap> Src;
    if (FImages) {
      Src = NewBitmap(IW, IH, clBtnFace);
      FImages->Draw(Src->Canvas(), 0, 0, FImageIndex, dsNormal, itImage);
    } else {
      Src.reset(CopyBitmapAsDIB(GlyphCopy.get()));
    }
    // A picture from an image list was drawn at the origin of its own bitmap, while the strip copy
    // still has every cell, so the source area differs.
    const TRect SrcArea = FImages ? TRect{0, 0, IW, IH} : SrcRect;
    auto M = std::make_unique<TBitmap>();
    if (FNumGlyphs > 1) {
      // The strip has a disabled image: its white and grey take the system's
      // highlight and shadow colours.
      CopyBlock(Tmp.get(), 0, 0, Src.get(), SrcArea.Left, 0, IW, IH);
      auto Mark = [&](TColor Colour, TColor Into) {
        auto K = std::make_unique<TBitmap>();
        if (ScanMode) MaskFromColoursByScan(K.get(), GlyphCopy.get(), SrcArea, Size, {Colour});
        else MaskFromColoursByBlt(K.get(), Src.get(), SrcArea, Size, {Colour});
        PaintMaskInColour(K.get(), Tmp.get(), {0, 0, IW, IH}, Size, Into);
      };
      // Each mark finds its pixels in the unchanged source and paints into Tmp. The first
      // recolouring therefore cannot create pixels that the second one would match.
      Mark(clWhite, clBtnHighlight);
      Mark(clGray, clBtnShadow);
      // The supplied mask wins over the corner colour. In the mask a set bit means transparent.
      if (HasMask) M = MaskCell();
      else if (ScanMode) MaskFromColoursByScan(M.get(), GlyphCopy.get(), SrcArea, Size, {clBottomLeftPixel});
      else MaskFromColoursByBlt(M.get(), Src.get(), SrcArea, Size, {FTransparentColor & 0xFFFFFF});
      // One more row and column, transparent, to fill the disabled cell.
      auto Grown = NewMono(IW + 1, IH + 1, true);
      CopyBlock(Grown.get(), 0, 0, M.get(), 0, 0, IW, IH);
      Index = List->AddWithMask(Tmp.get(), Grown.get());
    } else {
      if (FOldDisabledStyle) {
        // Only black pixels form the embossed shape.
        if (!FImages && !HasMask) {
          if (ScanMode) MaskFromColoursByScan(M.get(), GlyphCopy.get(), SrcArea, Size, {clBlack});
          else MaskFromColoursByBlt(M.get(), Src.get(), SrcArea, Size, {clBlack});
        } else if (!FImages) {
          // Transparent pixels are first painted white in Src, so that black lying under the mask
          // is not taken for part of the shape. The mask is then made from Src even for deep
          // formats, since GlyphCopy does not have that change.
          auto T = MaskCell();
          PaintMaskInColour(T.get(), Src.get(), SrcArea, Size, clWhite);
          MaskFromColoursByBlt(M.get(), Src.get(), SrcArea, Size, {clBlack});
        } else {
          // Drawn transparently on white, so the uncovered background cannot match black.
          auto W = NewBitmap(IW, IH, clWhite);
          FImages->Draw(W->Canvas(), 0, 0, FImageIndex, dsTransparent, itImage);
          MaskFromColoursByBlt(M.get(), W.get(), {0, 0, IW, IH}, Size, {clBlack});
        }
      } else {
        // Every pixel that is neither light nor transparent is embossed.
        if (!FImages && !HasMask) {
          if (ScanMode)
            MaskFromColoursByScan(M.get(), GlyphCopy.get(), SrcArea, Size, {clBottomLeftPixel, clWhite, clSilver});
          else
            MaskFromColoursByBlt(M.get(), Src.get(), SrcArea, Size, {FTransparentColor & 0xFFFFFF, clWhite, clSilver});
        } else {
          if (ScanMode) MaskFromColoursByScan(M.get(), GlyphCopy.get(), SrcArea, Size, {clWhite, clSilver});
          else MaskFromColoursByBlt(M.get(), Src.get(), SrcArea, Size, {clWhite, clSilver});
          // ORs the transparent pixels into the mask. Set bits then mean light or transparent, and
          // the clear bits left over form the shape to emboss.
          if (FImages) CopyBlock(M.get(), 0, 0, ListMask.get(), 0, 0, IW, IH, SRCPAINT);
          else CopyBlock(M.get(), 0, 0, MaskCell().get(), 0, 0, IW, IH, SRCPAINT);
        }
      }
      // The whole cell, including the extra row and column, is reset to the face colour, which
      // serves as the transparent key below.
      Tmp->Canvas()->Brush()->SetColor(clBtnFace);
      Tmp->Canvas()->FillRect({0, 0, Tmp->Width(), Tmp->Height()});
      // The old style's mask has the shape in its set bits, the other style's in its clear bits,
      // so the operation has to follow the style.
      const Cardinal Rop = FOldDisabledStyle ? RopBrushWhereSet : RopBrushWhereClear;
      // The highlight goes first, shifted by (1, 1), and the shadow follows at the origin. In the
      // reverse order the highlight would cover parts of the shadow and the engraved look would be
      // lost.
      TransferMask(M.get(), Tmp.get(), 1, 1, clBtnHighlight, Rop);
      TransferMask(M.get(), Tmp.get(), 0, 0, clBtnShadow, Rop);
      Index = List->AddKeyed(Tmp.get(), clBtnFace);
    }
  }
  // Recorded after the list has accepted the image, so a build that throws leaves the state at -1
  // and is tried again at the next request.
  FIndexes[L][State] = Index;
  FGlyph->Dormant();
  FGlyphMask->Dormant();
  return Index;
}

void TuiTBButtonGlyph::DrawGlyph(TCanvas* Canvas, TPoint Position, TuiTBButtonState State) {
  auto [List, Index] = GetStateImage(State);
  if (List && Index >= 0) List->Draw(Canvas, Position.X, Position.Y, Index, dsTransparent, itImage);
}

void TuiTBButtonGlyph::DrawCaption(TCanvas* Canvas, const std::string& Caption, TuiTBButtonState State,
                                   TAlignment Alignment, bool WordWrap, TRect TextRect) {
  // DT_VCENTER works for single lines only. Wrapped text is centred vertically by the rectangle
  // that CalcLayout returns.
  Cardinal Format = Alignment == taLeftJustify ? DT_LEFT : Alignment == taRightJustify ? DT_RIGHT : DT_CENTER;
  Format |= DT_VCENTER | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE);
  Canvas->Brush()->SetStyle(bsClear);
  // The disabled look is two passes: a highlight copy moved by one pixel, then the shadow copy
  // over it. The font colour is put back afterwards because the canvas belongs to the caller.
  if (State == atsDisabled) {
    const TColor Old = Canvas->Font()->Color();
    TRect Moved{TextRect.Left + 1, TextRect.Top + 1, TextRect.Right + 1, TextRect.Bottom + 1};
    Canvas->Font()->SetColor(clBtnHighlight);
    DrawText(Canvas->Handle(), Caption, Moved, Format);
    Canvas->Font()->SetColor(clBtnShadow);
    DrawText(Canvas->Handle(), Caption, TextRect, Format);
    Canvas->Font()->SetColor(Old);
  } else {
    DrawText(Canvas->Handle(), Caption, TextRect, Format);
  }
  Canvas->Brush()->SetStyle(bsSolid);
}

void TuiTBButtonGlyph::DrawDropdownArrow(TCanvas* Canvas, Integer X, Integer Y, Integer ArrowWidth,
                                         TuiTBButtonState State) {
  // The arrow is a triangle five pixels wide and three high, centred in its width. With ArrowWidth
  // 9 the tip is at X + 4 and the base runs from X + 2 to X + 6; CalcLayout counts on the height
  // of 3.
  const Integer X0 = X + ArrowWidth / 2;
  if (State == atsDisabled) {
    Canvas->Pen()->SetColor(clBtnHighlight);
    Canvas->Brush()->SetColor(clBtnHighlight);
    Canvas->Polygon({{X0 - 1, Y + 1}, {X0 + 3, Y + 1}, {X0 + 1, Y + 3}});
    Canvas->Pen()->SetColor(clBtnShadow);
    Canvas->Brush()->SetColor(clBtnShadow);
  } else {
    Canvas->Pen()->SetColor(Canvas->Font()->Color());
    Canvas->Brush()->SetColor(Canvas->Font()->Color());
  }
  Canvas->Polygon({{X0 - 2, Y}, {X0 + 2, Y}, {X0, Y + 2}});
}

// Places glyph, text and arrow in the client area and returns positions in canvas coordinates.
// Each part is first centred across the layout axis, then Margin and Spacing are settled along it,
// and the chosen side fixes the order. A value of -1 for Margin or Spacing asks for it to be
// computed.
TuiTBButtonGlyph::TLayout TuiTBButtonGlyph::CalcLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset,
                                                        const std::string& Caption, TButtonLayout Layout,
                                                        Integer Margin, Integer Spacing, bool ShowGlyph,
                                                        bool ShowText, bool ShowArrow, Integer ArrowWidth,
                                                        bool WordWrap) {
  TLayout R;
  const TPoint ClientSize{Client.Width(), Client.Height()};
  TPoint GlyphSize{0, 0};
  if (ShowGlyph) {
    if (FImages) GlyphSize = {FImages->Width(), FImages->Height()};
    else GlyphSize = {FNumGlyphs ? FGlyph->Width() / FNumGlyphs : 0, FGlyph->Height()};
  }
  const bool HasGlyph = GlyphSize.X != 0 && GlyphSize.Y != 0;
  const Integer ArrowW = ShowArrow ? ArrowWidth : 0, ArrowH = ShowArrow ? 3 : 0;
  bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  // Without a glyph there is nothing to stack, so top and bottom layouts become a horizontal one,
  // with the arrow beside the text.
  if (!Horizontal && !HasGlyph) {
    Layout = blGlyphLeft;
    Horizontal = true;
  }
  TRect TextBounds{0, 0, 0, 0};
  TPoint TextSize{0, 0};
  if (ShowText && !Caption.empty()) {
    TextBounds = {0, 0, ClientSize.X, 0};
    if (Horizontal) TextBounds.Right -= ArrowW;
    Cardinal Format = DT_CALCRECT;
    // Wrapped text must be measured at the width it will really have, or the lines would break
    // elsewhere when drawn. With a client width of 100, a 16 pixel glyph, Spacing 4, Margin -1 and
    // no arrow, 100 - 20 = 80 is left, and less 4 on each side the text gets 72.
    if (WordWrap) {
      Format |= DT_WORDBREAK;
      Integer M = 4;
      if (Horizontal && HasGlyph) {
        TextBounds.Right -= GlyphSize.X + (Spacing == -1 ? 4 : Spacing);
        M = Margin != -1 ? Margin : Spacing != -1 ? Spacing : 4;
      }
      TextBounds.Right -= 2 * M;
    }
    DrawText(Canvas->Handle(), Caption, TextBounds, Format);
    TextSize = {TextBounds.Width(), TextBounds.Height()};
  }
  TPoint GlyphPos, TextPos, ArrowPos;
  if (Horizontal) {
    GlyphPos.Y = (ClientSize.Y - GlyphSize.Y + 1) / 2;
    TextPos.Y = (ClientSize.Y - TextSize.Y + 1) / 2;
  } else {
    GlyphPos.X = (ClientSize.X - GlyphSize.X - ArrowW + 1) / 2;
    TextPos.X = (ClientSize.X - TextSize.X + 1) / 2;
    ArrowPos.X = HasGlyph ? GlyphPos.X + GlyphSize.X : TextPos.X + TextSize.X;
  }
  // Spacing separates glyph and text, so it drops to 0 if either is absent. This also turns a
  // Spacing of -1 into 0, so a lone part is centred and not placed by thirds.
  if (TextSize.X == 0 || TextSize.Y == 0 || !HasGlyph) Spacing = 0;
  // Along the layout axis.
  const Integer CS = Horizontal ? ClientSize.X : ClientSize.Y;
  const Integer GS = Horizontal ? GlyphSize.X : GlyphSize.Y;
  const Integer TS = Horizontal ? TextSize.X : TextSize.Y;
  const Integer AW = Horizontal ? ArrowW : 0;
  // Worked for a width of 100, glyph 16, text 40 and no arrow. Both -1: (100 - 56) / 3 = 14 for
  // margin and spacing alike. Margin -1 with Spacing 4: (100 - 60 + 1) / 2 = 20, so the text
  // starts at 40 and ends at 80. Spacing -1 with Margin 4: (100 - 20 - 40) / 2 = 20.
  if (Margin == -1 && Spacing == -1) {
    Margin = (CS - (GS + TS + AW)) / 3;
    Spacing = Margin;
  } else if (Margin == -1) {
    Margin = (CS - (GS + Spacing + TS + AW) + 1) / 2;
  } else if (Spacing == -1) {
    Spacing = (CS - (Margin + GS + AW) - TS) / 2;
  }
  switch (Layout) {
    case blGlyphLeft:
      GlyphPos.X = Margin;
      TextPos.X = GlyphPos.X + GlyphSize.X + Spacing;
      ArrowPos.X = TextPos.X + TextSize.X;
      break;
    case blGlyphRight:
      // Laid out from the right edge inwards: arrow, glyph, then text.
      ArrowPos.X = ClientSize.X - Margin - ArrowW;
      GlyphPos.X = ArrowPos.X - GlyphSize.X;
      TextPos.X = GlyphPos.X - Spacing - TextSize.X;
      break;
    case blGlyphTop:
      GlyphPos.Y = Margin;
      TextPos.Y = GlyphPos.Y + GlyphSize.Y + Spacing;
      break;
    case blGlyphBottom:
      GlyphPos.Y = ClientSize.Y - Margin - GlyphSize.Y;
      TextPos.Y = GlyphPos.Y - Spacing - TextSize.Y;
      break;
  }
  ArrowPos.X += 1;
  // The arrow is centred on the glyph, or on the text without one: beside a 16 pixel glyph it sits
  // (16 - 3) / 2 = 6 below the glyph's top.
  ArrowPos.Y = HasGlyph ? GlyphPos.Y + (GlyphSize.Y - ArrowH) / 2 : TextPos.Y + (TextSize.Y - ArrowH) / 2;
  R.GlyphPos = {GlyphPos.X + Client.Left + Offset.X, GlyphPos.Y + Client.Top + Offset.Y};
  R.ArrowPos = {ArrowPos.X + Client.Left + Offset.X, ArrowPos.Y + Client.Top + Offset.Y};
  const Integer DX = Client.Left + TextPos.X + Offset.X, DY = Client.Top + TextPos.Y + Offset.Y;
  // The measured rectangle is moved, not resized, so drawing wraps at the same width as the
  // measurement.
  R.TextRect = {TextBounds.Left + DX, TextBounds.Top + DY, TextBounds.Right + DX, TextBounds.Bottom + DY};
  return R;
}

// Computes the layout once and draws the requested parts with it, so glyph, caption and arrow
// shift together when Offset is set for a pressed button. Returns the caption's rectangle.
TRect TuiTBButtonGlyph::DrawFace(TCanvas* Canvas, const TRect& Client, TuiTBButtonState State, Integer ArrowWidth,
                                 bool ShowArrow, Integer Spacing, Integer Margin, TButtonLayout Layout,
                                 TAlignment Alignment, bool WordWrap, const std::string& Caption, bool ShowText,
                                 bool ShowGlyph, TPoint Offset) {
  const TLayout L = CalcLayout(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, ShowGlyph, ShowText,
                               ShowArrow, ArrowWidth, WordWrap);
  if (ShowGlyph) DrawGlyph(Canvas, L.GlyphPos, State);
  if (ShowText) DrawCaption(Canvas, Caption, State, Alignment, WordWrap, L.TextRect);
  if (ShowArrow) DrawDropdownArrow(Canvas, L.ArrowPos.X, L.ArrowPos.Y, ArrowWidth, State);
  return L.TextRect;
}

// ===========================================================================
// The toolbar button

namespace {

// The one button under the pointer, or null. It does not own the button, so a button must clear it
// through StopHotTracking before it dies.
TuiToolbarButton* Hot = nullptr;
std::unique_ptr<TTimer> HotTrackTimer;
// Counts live buttons; the destructor that brings it to zero frees the timer and the pattern.
Integer ToolbarButtonCount = 0;
std::unique_ptr<TBitmap> DownPattern;
// The system colours the pattern was built with, compared on a colour change to see whether it is
// out of date.
TColor PatternFace = 0, PatternHighlight = 0;

// An 8 x 8 checkerboard made on first use: pixels whose coordinates are both even or both odd get
// the highlight colour, so (0, 0) and (1, 1) are light and (1, 0) keeps the face colour.
TBitmap* GetDownPattern() {
  if (!DownPattern) {
    PatternFace = ColorToRGB(clBtnFace);
    PatternHighlight = ColorToRGB(clBtnHighlight);
    DownPattern = std::make_unique<TBitmap>(8, 8);
    TCanvas* C = DownPattern->Canvas();
    C->Brush()->SetColor(clBtnFace);
    C->FillRect({0, 0, 8, 8});
    for (Integer Y = 0; Y < 8; ++Y)
      for (Integer X = 0; X < 8; ++X)
        if ((X & 1) == (Y & 1)) C->SetPixels(X, Y, clBtnHighlight);
  }
  return DownPattern.get();
}

TPoint CursorPos() { return Mouse ? Mouse->CursorPos() : TPoint{}; }

}  // namespace

TuiToolbarButton* TuiToolbarButton::HotButton() { return Hot; }

TuiToolbarButton::TuiToolbarButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(Left(), Top(), 23, 22);
  // No click events from the framework: the button turns releases into
  // clicks itself.
  SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks});
  SetColor(clBtnFace);
  FGlyph = std::make_unique<TuiTBButtonGlyph>();
  FGlyph->SetOnChange(TNotifyEvent(this, &TuiToolbarButton::GlyphChanged));
  // One timer serves all buttons, as at most one is hot. It starts disabled and MouseMove enables
  // it when a button becomes hot.
  if (!HotTrackTimer) {
    HotTrackTimer = std::make_unique<TTimer>(nullptr);
    HotTrackTimer->SetEnabled(false);
    HotTrackTimer->SetInterval(125);
    HotTrackTimer->SetOnTimer(TNotifyEvent([](TObject* Sender) { HotTimerTick(Sender); }));
  }
  RegisterHookClient(&TuiToolbarButton::ToolbarHookClient, {hcActivateApp, hcMouseMove},
                     ComponentState().Contains(csDesigning));
  ++ToolbarButtonCount;
}

TuiToolbarButton::~TuiToolbarButton() {
  // Hot must stop pointing here first, since the shared timer and the hook call through it while
  // other buttons live on.
  StopHotTracking();
  FreeRepeatTimer();
  FGlyph.reset();
  UnregisterHookClient(&TuiToolbarButton::ToolbarHookClient);
  if (--ToolbarButtonCount == 0) {
    DownPattern.reset();
    HotTrackTimer.reset();
  }
}

// --- Properties ---------------------------------------------------------------

void TuiToolbarButton::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RedrawButton(true);
}

void TuiToolbarButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  // Passes the new value to the rest of the group, whose buttons are meant to agree on it.
  ReleaseGroupPeers();
}

void TuiToolbarButton::SetDisplayMode(TuiTBButtonDisplayMode Value) {
  if (FDisplayMode == Value) return;
  FDisplayMode = Value;
  RedrawButton(true);
}

// A button without a group cannot stay down. A button that is down refuses to come up unless
// AllowAllUp is set, so a group keeps its selection until another member is pressed;
// ReleaseGroupPeers then writes the peer's fields directly and so gets past this refusal.
void TuiToolbarButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  FState = !Enabled() ? atsDisabled : Value ? atsExclusive : atsUp;
  RedrawButton(true);
  if (Value) ReleaseGroupPeers();
}

void TuiToolbarButton::SetDropdownAlways(bool Value) {
  if (FDropdownAlways == Value) return;
  const bool Had = HasDropdown();
  FDropdownAlways = Value;
  // The menu setting shows only through the arrow or the combo part, and only when the answer of
  // HasDropdown really changes.
  if (Had != HasDropdown() && (FDropdownArrow || FDropdownCombo)) RedrawButton(true);
}

void TuiToolbarButton::SetDropdownArrow(bool Value) {
  if (FDropdownArrow == Value) return;
  FDropdownArrow = Value;
  RedrawButton(true);
}

void TuiToolbarButton::SetDropdownArrowWidth(Integer Value) {
  if (Value < 7) Value = 7;
  if (FDropdownArrowWidth == Value) return;
  const Integer Old = FDropdownArrowWidth;
  FDropdownArrowWidth = Value;
  // In combo mode the button grows or shrinks with its arrow part, leaving the body as it was:
  // from 9 to 12 the width rises by 3. While loading the width is not adjusted.
  if (!ComponentState().Contains(csLoading) && FDropdownCombo) SetWidth(Width() + Value - Old);
  RedrawButton(true);
}

void TuiToolbarButton::SetDropdownCombo(bool Value) {
  if (FDropdownCombo == Value) return;
  FDropdownCombo = Value;
  if (!ComponentState().Contains(csLoading)) {
    // The arrow part takes the arrow width plus 2. With the width at 9, a 23 pixel button becomes
    // 34 wide and goes back to 23 when the combo is turned off.
    const Integer Part = FDropdownArrowWidth + 2;
    SetWidth(Value ? Width() + Part : std::max(1, Width() - Part));
  }
  RedrawButton(true);
}

void TuiToolbarButton::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu == Value) return;
  const bool Had = HasDropdown();
  // Free notifications let Notification clear the pointer when the menu is destroyed; the old menu
  // has to be released from this before the new one is registered.
  if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
  FDropdownMenu = Value;
  if (FDropdownMenu) FDropdownMenu->FreeNotification(this);
  if (Had != HasDropdown() && (FDropdownArrow || FDropdownCombo)) RedrawButton(true);
}

void TuiToolbarButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  UpdateOpaqueStyle();
  RedrawButton(true);
}

void TuiToolbarButton::SetGlyph(TBitmap* Value) {
  FGlyph->AssignGlyphStrip(Value);
  RedrawButton(true);
}

void TuiToolbarButton::SetGlyphMask(TBitmap* Value) {
  FGlyph->AssignGlyphMask(Value);
  RedrawButton(true);
}

void TuiToolbarButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // A button that joins a group while down releases the members that were down, and hands them its
  // AllowAllUp.
  ReleaseGroupPeers();
}

void TuiToolbarButton::SetHighlightWhenDown(bool Value) {
  if (FHighlightWhenDown == Value) return;
  FHighlightWhenDown = Value;
  if (FDown) RedrawButton(true);
}

void TuiToolbarButton::SetImageIndex(Integer Value) {
  if (FGlyph->ImageIndex() == Value) return;
  FGlyph->SetImageIndex(Value);
  RedrawButton(true);
}

void TuiToolbarButton::SetImages(TCustomImageList* Value) {
  TCustomImageList* Old = FGlyph->Images();
  if (Old == Value) return;
  // As with the menu, the free notification moves along with the reference, so Notification can
  // detach a list that is being destroyed.
  if (Old) Old->RemoveFreeNotification(this);
  FGlyph->SetImages(Value);
  if (Value) Value->FreeNotification(this);
  FGlyph->ChangeNumGlyphs(1);
  RedrawButton(true);
}

void TuiToolbarButton::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  RedrawButton(true);
}

void TuiToolbarButton::SetMargin(Integer Value) {
  // -1 asks CalcLayout to compute the margin; anything lower is ignored.
  if (Value < -1 || FMargin == Value) return;
  FMargin = Value;
  RedrawButton(true);
}

void TuiToolbarButton::SetNoBorder(bool Value) {
  if (FNoBorder == Value) return;
  FNoBorder = Value;
  InvalidatePlain();
}

void TuiToolbarButton::SetNumGlyphs(Integer Value) {
  Value = std::clamp(Value, 1, 5);
  if (FGlyph->NumGlyphs() == Value) return;
  FGlyph->ChangeNumGlyphs(Value);
  RedrawButton(true);
}

void TuiToolbarButton::SetOldDisabledStyle(bool Value) {
  if (FGlyph->OldDisabledStyle() == Value) return;
  FGlyph->SetOldDisabledStyle(Value);
  // The cached disabled image was built in the old style and would still be found, so it must be
  // released before the redraw.
  FGlyph->ReleaseImages();
  RedrawButton(true);
}

void TuiToolbarButton::SetOpaque(bool Value) {
  if (FOpaque == Value) return;
  FOpaque = Value;
  UpdateOpaqueStyle();
  InvalidatePlain();
}

void TuiToolbarButton::SetShowBorderWhenInactive(bool Value) {
  if (FShowBorderWhenInactive == Value) return;
  FShowBorderWhenInactive = Value;
  RedrawButton(true);
}

void TuiToolbarButton::SetSpacing(Integer Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  RedrawButton(true);
}

void TuiToolbarButton::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  RedrawButton(true);
}

// --- Drawing --------------------------------------------------------------------

void TuiToolbarButton::GlyphChanged(TObject*) { RedrawButton(true); }

// csOpaque tells the framework that the button covers its whole area. That holds when Opaque is
// set or the button is not flat, the same test Paint uses for its buffer.
void TuiToolbarButton::UpdateOpaqueStyle() {
  TControlStyle S = ControlStyle();
  if (FOpaque || !FFlat) S.Include(csOpaque);
  else S.Exclude(csOpaque);
  SetControlStyle(S);
}

void TuiToolbarButton::InvalidatePlain() { Invalidate(); }

void TuiToolbarButton::RedrawButton(bool Erase) {
  if (FFlat && !FOpaque && Erase) {
    // The parent paints its background under a see-through button first.
    Invalidate();
    return;
  }
  // The style is made opaque just for the Invalidate call, so the background behind the button is
  // not erased and the redraw does not flicker. The real style is put back at once.
  const TControlStyle Old = ControlStyle();
  if (!Old.Contains(csOpaque)) SetControlStyle(TControlStyle(Old).Include(csOpaque));
  Invalidate();
  SetControlStyle(Old);
}

// Draws borders, the pressed background, the face and the combo arrow from FState. An opaque or
// non-flat button goes through a buffer filled with its colour and copied in one step; a flat
// see-through one is drawn straight over the parent's background.
void TuiToolbarButton::Paint() {
  const Integer W = Width(), H = Height();
  const bool UseBuffer = FOpaque || !FFlat;
  std::unique_ptr<TBitmap> Buffer;
  TCanvas* C = Canvas();
  if (UseBuffer) {
    Buffer = NewBitmap(W, H, Color());
    C = Buffer->Canvas();
  }
  C->Font()->Assign(Font());
  TRect R{0, 0, W, H};
  const bool Pressed = FState == atsDown || FState == atsExclusive;
  const bool Combo = FDropdownCombo && HasDropdown();
  // When the arrow part of a combo is pressed, the body keeps its raised look.
  const bool BodyPressed = Pressed && !(Combo && FArrowPressed);
  // A flat button shows its border while pressed or hovered and not disabled. In the designer the
  // border is shown regardless of these settings.
  const bool Border = ComponentState().Contains(csDesigning) ||
                      (!FNoBorder && (!FFlat || Pressed || (FInHover && FState != atsDisabled)));
  auto EdgeFor = [this](bool Down) -> Cardinal {
    if (FFlat) return Down ? BDR_SUNKENOUTER : BDR_RAISEDINNER;
    return Down ? EDGE_SUNKEN : EDGE_RAISED;
  };
  const Cardinal Flags = FFlat ? BF_RECT : BF_RECT | BF_MIDDLE | BF_SOFT;
  if (Combo) {
    if (Border) {
      // The arrow part runs to the right edge.
      TRect A{W - 2 - FDropdownArrowWidth, 0, W, H};
      // With a width of 34 and an arrow width of 9 the arrow part covers x 23 to 34, and the body
      // drawn below gets 0 to 23.
      DrawEdge(C->Handle(), A, EdgeFor(Pressed && FArrowPressed), Flags);
    }
    R.Right -= FDropdownArrowWidth + 2;
  }
  if (Border) {
    TRect E = R;
    DrawEdge(C->Handle(), E, EdgeFor(BodyPressed), Flags);
  }
  // The face is inset even if no border is drawn at the moment, so the picture does not jump when
  // hovering brings the border up.
  if (!FNoBorder) {
    const Integer D = FFlat ? 1 : 2;
    R = {R.Left + D, R.Top + D, R.Right - D, R.Bottom - D};
  }
  TPoint Offset{0, 0};
  if (BodyPressed) {
    // The pattern marks a button latched in its group, not one merely being pressed. A flat button
    // drops it while hovered.
    if (FState == atsExclusive && FHighlightWhenDown && (!FFlat || !FInHover)) {
      C->Brush()->SetBitmap(GetDownPattern());
      C->FillRect(R);
      C->Brush()->SetBitmap(nullptr);
    }
    Offset = {1, 1};
  }
  // The plain arrow belongs to the face and is laid out with it. In combo mode it is left out here
  // and drawn in the separate arrow part below.
  FGlyph->DrawFace(C, R, FState, FDropdownArrowWidth, FDropdownArrow && !FDropdownCombo && HasDropdown(), FSpacing,
                   FMargin, FLayout, FAlignment, FWordWrap, Caption(), FDisplayMode != admGlyphOnly,
                   FDisplayMode != admTextOnly, Offset);
  if (Combo) FGlyph->DrawDropdownArrow(C, W - FDropdownArrowWidth - 2, H / 2 - 1, FDropdownArrowWidth, FState);
  if (UseBuffer) Canvas()->Draw(0, 0, Buffer.get());
}

// --- Groups ---------------------------------------------------------------------

void TuiToolbarButton::UpDownState() { FState = FDown && FGroupIndex != 0 ? atsExclusive : atsUp; }

// Looks among the parent's controls for buttons with the same non-zero group index. If this button
// is down the others come up, and all of them take over its AllowAllUp. Without a parent or group
// nothing happens.
void TuiToolbarButton::ReleaseGroupPeers() {
  if (FGroupIndex == 0 || !Parent()) return;
  TWinControl* P = Parent();
  for (Integer I = 0; I < P->ControlCount(); ++I) {
    auto* B = dynamic_cast<TuiToolbarButton*>(P->Controls(I));
    if (!B || B == this || B->FGroupIndex != FGroupIndex) continue;
    if (FDown && B->FDown) {
      B->FDown = false;
      B->FState = atsUp;
      B->RedrawButton(true);
    }
    B->FAllowAllUp = FAllowAllUp;
  }
}

// --- Hover ----------------------------------------------------------------------

void TuiToolbarButton::HotEnter() {
  if (!Enabled() || FInHover) return;
  FInHover = true;
  // A latched or pressed button keeps its state; only an up button changes to the hot picture.
  if (FState == atsUp) FState = atsHot;
  // Hovering is visible only through a flat button's border or a fifth strip image, so other
  // buttons skip the redraw.
  if (FFlat || NumGlyphs() >= 5) RedrawButton(FDown || NumGlyphs() >= 5);
  if (OnMouseEnter()) OnMouseEnter()(this);
}

// Ends hovering, but not while a press is being tracked: then only the shared tracking stops and
// FInHover stays set until the press ends.
void TuiToolbarButton::HotLeave() {
  if (Hot == this) StopHotTracking();
  if (!Enabled() || !FInHover || FPressTracking) return;
  FInHover = false;
  StopHotTracking();
  // The old state decides whether a non-flat button needs a redraw. From hot to up nothing visible
  // changes and it is skipped; from down to up the pressed look must go, so it is redrawn.
  const TuiTBButtonState Old = FState;
  if (FState == atsHot || (FState == atsDown && !FClickRunning)) UpDownState();
  // A non-flat button without a hot image looks the same hot and up.
  if (FFlat || NumGlyphs() >= 5) RedrawButton(true);
  else if ((Old == atsHot) != (FState != Old)) RedrawButton(true);
  if (OnMouseLeave()) OnMouseLeave()(this);
}

void TuiToolbarButton::StopHotTracking() {
  // Another button may have become hot in the meantime, and its tracking must not be stopped from
  // here.
  if (Hot != this) return;
  if (HotTrackTimer) HotTrackTimer->SetEnabled(false);
  Hot = nullptr;
}

void TuiToolbarButton::HotTimerTick(TObject*) {
  // Polling catches the pointer leaving when no mouse message reports it, for instance after a
  // fast move out of the window.
  if (Hot && FindDragTarget(CursorPos(), true) != Hot) Hot->HotLeave();
}

// One static client serves all buttons and acts on the hot one. It ends hovering when the
// application is deactivated, unless ShowBorderWhenInactive is set, or when a mouse move lands on
// another control.
void TuiToolbarButton::ToolbarHookClient(THookCode Code, HWND, WPARAM WParam, LPARAM) {
  if (!Hot) return;
  if (Code == hcActivateApp) {
    if (WParam == 0 && !Hot->FShowBorderWhenInactive) Hot->HotLeave();
  } else if (Code == hcMouseMove) {
    if (FindDragTarget(CursorPos(), true) != Hot) Hot->HotLeave();
  }
}

// --- Mouse ----------------------------------------------------------------------

bool TuiToolbarButton::InPressArea(Integer X, Integer Y) {
  // The arrow part does not belong to the press area: with a width of 34 and an arrow width of 9,
  // x from 0 to 22 counts.
  const Integer Cut = FDropdownCombo && HasDropdown() ? FDropdownArrowWidth + 2 : 0;
  return X >= 0 && X < ClientWidth() - Cut && Y >= 0 && Y < ClientHeight();
}

void TuiToolbarButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  inherited::MouseMove(Shift, X, Y);
  if (FPressTracking) {
    const bool Inside = InPressArea(X, Y);
    // The repeat tick switches its timer off when the pointer is outside; coming back in resumes
    // the repeating.
    if (Inside && FRepeatTimer) FRepeatTimer->SetEnabled(true);
    const TuiTBButtonState New = FDown ? atsExclusive : Inside ? atsDown : atsUp;
    if (New != FState) {
      FState = New;
      RedrawButton(true);
    }
  }
  const TPoint P = ClientToScreen({X, Y});
  // Tests the control really under the pointer, because captured moves also arrive when the
  // pointer is elsewhere. The former hot button leaves before Hot is replaced, since HotTimerTick
  // and the hook would no longer reach it.
  if (Hot != this && FindDragTarget(P, true) == this) {
    if (Hot) Hot->HotLeave();
    if (FShowBorderWhenInactive || ThreadHasActiveWindow()) {
      Hot = this;
      if (HotTrackTimer) HotTrackTimer->SetEnabled(true);
      HotEnter();
    }
  }
}

void TuiToolbarButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!Enabled() || Button != mbLeft) {
    if (Enabled()) HotEnter();
    inherited::MouseDown(Button, Shift, X, Y);
    return;
  }
  HotEnter();
  // Without the combo the whole button opens the dropdown; with it only the right part does, from
  // x = 23 for a width of 34 and an arrow width of 9.
  FArrowPressed = HasDropdown() && (!FDropdownCombo || X >= Width() - FDropdownArrowWidth - 2);
  // The flag is valid for the duration of this press only, and the guard clears it even if a
  // handler throws.
  TScopeGuard Guard([&] { FArrowPressed = false; });
  if (!FDown) {
    FState = atsDown;
    RedrawButton(true);
  } else if (FAllowAllUp) {
    RedrawButton(true);
  }
  // An arrow press clicks right here and needs no release, so it is not tracked.
  if (!FArrowPressed) FPressTracking = true;
  inherited::MouseDown(Button, Shift, X, Y);
  if (FArrowPressed) {
    Click();
  } else if (FRepeating) {
    // A repeating button clicks once on the press, then after RepeatDelay, then at every
    // RepeatInterval: with 400 and 100 at 0, 400, 500, 600 ms and so on.
    Click();
    if (!FRepeatTimer) FRepeatTimer = std::make_unique<TTimer>(nullptr);
    FRepeatTimer->SetEnabled(false);
    FRepeatTimer->SetInterval(static_cast<Cardinal>(std::max(1, FRepeatDelay)));
    FRepeatTimer->SetOnTimer(TNotifyEvent(this, &TuiToolbarButton::RepeatTimerTick));
    FRepeatTimer->SetEnabled(true);
  }
}

void TuiToolbarButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FreeRepeatTimer();
  if (Button == mbRight && Enabled()) {
    FPressTracking = false;
    HotLeave();
  }
  inherited::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (FPressTracking) {
    // Cleared before the click, because HotLeave, which Click calls, does nothing while a press is
    // tracked.
    FPressTracking = false;
    // A repeating button has clicked since the press already and must not click once more on
    // release. An ordinary click ends the hover itself, hence the early return.
    if (InPressArea(X, Y) && !FRepeating) {
      Click();
      return;
    }
  }
  HotLeave();
}

void TuiToolbarButton::DblClick() {
  // The double-click event is passed on only for a button that is latched down.
  if (FDown) inherited::DblClick();
}

void TuiToolbarButton::RepeatTimerTick(TObject*) {
  if (!FRepeatTimer) return;
  // The first tick came after the delay; from here on the shorter or longer repeat interval
  // applies.
  FRepeatTimer->SetInterval(static_cast<Cardinal>(std::max(1, FRepeatInterval)));
  const TPoint P = ScreenToClient(CursorPos());
  FInRepeatTick = true;
  // FInRepeatTick has to be false before FreeRepeatTimer runs again, or it would merely postpone
  // the release once more.
  TScopeGuard Guard([&] {
    FInRepeatTick = false;
    if (FFreeTimerAfterTick) FreeRepeatTimer();
  });
  // Outside the press area the timer stops but the press stays tracked, so MouseMove can start it
  // again.
  if (FRepeating && FPressTracking && MouseCapture() && InPressArea(P.X, P.Y)) Click();
  else FRepeatTimer->SetEnabled(false);
}

void TuiToolbarButton::FreeRepeatTimer() {
  if (!FRepeatTimer) return;
  FRepeatTimer->SetEnabled(false);
  // A click handler run from the tick may disable the button: the timer
  // whose tick is running goes once the tick is over.
  FFreeTimerAfterTick = FInRepeatTick;
  if (!FInRepeatTick) FRepeatTimer.reset();
}

// --- Clicking -------------------------------------------------------------------

void TuiToolbarButton::Click() {
  // Repeated clicks only fire the event: no group toggle, modal result or pressed look for each
  // tick.
  if (FRepeating && !FArrowPressed) {
    inherited::Click();
    return;
  }
  // Keeps HotLeave from resetting the pressed state while the handler runs. The guard below ends
  // the click on every way out, also when a handler throws.
  FClickRunning = true;
  TScopeGuard Guard([&] { EndClick(); });
  if (FGroupIndex != 0 && !FArrowPressed) SetDown(!FDown);
  const bool DropAction = HasDropdown() && (!FDropdownCombo || FArrowPressed);
  if (FState == atsUp || FState == atsHot) {
    FState = atsDown;  // looks pressed while the click runs
    RedrawButton(true);
  }
  HotLeave();
  if (!DropAction) {
    // Set before the click event, so a handler can still change the form's result.
    if (TCustomForm* F = GetParentForm()) F->SetModalResult(FModalResult);
    inherited::Click();
  } else {
    // A plain dropdown button fires its click event before the menu; the arrow part of a combo
    // opens the menu without one.
    if (!FDropdownCombo) inherited::Click();
    // The menu needs the mouse for itself, so a capture left from the press is given up.
    if (MouseCapture()) SetMouseCapture(false);
    bool ShowMenu = FDropdownMenu != nullptr, RemoveClicks = true;
    if (FOnDropdown) FOnDropdown(this, ShowMenu, RemoveClicks);
    // Read after OnDropdown, because the handler may have assigned another menu or asked for none.
    if (TPopupMenu* Menu = FDropdownMenu; Menu && ShowMenu) {
      const TPopupAlignment OldAlignment = Menu->Alignment();
      const TTrackButton OldTrack = Menu->TrackButton();
      Menu->SetAlignment(paLeft);
      Menu->SetTrackButton(tbRightButton);
      Menu->SetPopupComponent(this);
      const TPoint P = ClientToScreen({0, Height()});
      // The menu may be shared with other users, so its alignment and tracking button go back to
      // their old values even if the popup throws.
      TScopeGuard RestoreMenu([&] {
        Menu->SetAlignment(OldAlignment);
        Menu->SetTrackButton(OldTrack);
      });
      Menu->Popup(P.X, P.Y);
    }
    if (RemoveClicks) RemovePendingClicks();
  }
}

void TuiToolbarButton::RemovePendingClicks() {
  // Take the pending mouse-button messages, drop the presses over this
  // button (the click that closed the menu over it must not start a new
  // press) and post the rest again in the order taken.
  std::vector<MSG> Keep;
  bool Quit = false;
  Integer ExitCode = 0;
  // The button's area in screen coordinates, since the queued messages carry positions relative to
  // different windows.
  const TRect Screen{ClientToScreen({0, 0}).X, ClientToScreen({0, 0}).Y, ClientToScreen({Width(), Height()}).X,
                     ClientToScreen({Width(), Height()}).Y};
  MSG M;
  while (PeekMessage(M, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE | PM_NOYIELD)) {
    // PeekMessage delivers WM_QUIT whatever the message range is. Taking it removes it, so it is
    // remembered and posted again at the end.
    if (!M.hwnd && M.message == WM_QUIT) {
      Quit = true;
      ExitCode = static_cast<Integer>(M.wParam);
      break;
    }
    const bool Press = M.message == WM_LBUTTONDOWN || M.message == WM_LBUTTONDBLCLK ||
                       M.message == WM_RBUTTONDOWN || M.message == WM_RBUTTONDBLCLK ||
                       M.message == WM_MBUTTONDOWN || M.message == WM_MBUTTONDBLCLK;
    if (Press && M.hwnd) {
      TPoint P = LParamToPoint(M.lParam);
      ::ClientToScreen(M.hwnd, &P);
      if (P.X >= Screen.Left && P.X < Screen.Right && P.Y >= Screen.Top && P.Y < Screen.Bottom) continue;
    }
    Keep.push_back(M);
  }
  // Posted after the loop has finished; posting inside it would make the loop fetch the same
  // messages again.
  for (const MSG& K : Keep) PostMessage(K.hwnd, K.message, K.wParam, K.lParam);
  if (Quit) PostQuitMessage(ExitCode);
}

void TuiToolbarButton::EndClick() {
  FClickRunning = false;
  // A latched button has atsExclusive here and keeps it; only the temporary pressed look is
  // undone.
  if (FState == atsDown) FState = atsUp;
  if (!ComponentState().Contains(csDestroying)) {
    RedrawButton(true);
    HotLeave();
  }
}

// --- Messages -------------------------------------------------------------------

bool TuiToolbarButton::CanClickFromKey() {
  // A graphic control has no window and cannot take the focus, so the parent's ability to do so
  // stands in for it.
  return Parent() && Parent()->CanFocus() && Enabled() && Visible();
}

void TuiToolbarButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on a button being destroyed is reported as handled and goes no further.
      if (ComponentState().Contains(csDestroying)) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
      // Losing the capture or a modal change cancels the press without a click.
      FreeRepeatTimer();
      if (FPressTracking) {
        FPressTracking = false;
        HotLeave();
      }
      break;
    case CM_ENABLEDCHANGED:
      if (!Enabled()) {
        FState = atsDisabled;
        FInHover = false;
        FPressTracking = false;
        StopHotTracking();
        // Stops a running repeat. FPressTracking is already clear at this point, so the cancel
        // branch does not run HotLeave on a disabled button.
        Perform(CM_CANCELMODE);
      } else if (FState == atsDisabled) {
        UpDownState();
      }
      RedrawButton(true);
      return;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
      RedrawButton(true);
      return;
    case CM_SYSCOLORCHANGE:
      inherited::Dispatch(Message);
      // The pattern is dropped only if one of its two colours changed, and is built again on the
      // next use.
      if (DownPattern && (ColorToRGB(clBtnFace) != PatternFace || ColorToRGB(clBtnHighlight) != PatternHighlight))
        DownPattern.reset();
      // Disabled images have system colours painted into them, so they are rebuilt with the new
      // ones.
      FGlyph->ReleaseImages();
      FGlyph->GetStateImage(FState);
      return;
    case CM_DIALOGCHAR:
      // The accelerator works only with Alt held and a visible caption, as a glyph-only button
      // does not show the underlined letter.
      if (IsAccel(static_cast<Word>(Message.WParam), Caption()) && CanClickFromKey() &&
          FDisplayMode != admGlyphOnly && (Message.LParam & KF_ALTDOWN_LPARAM)) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    case CM_DIALOGKEY: {
      const Word Key = static_cast<Word>(Message.WParam);
      // Enter and Escape count only without Shift, Alt or Ctrl, so combinations with these keys
      // stay free for others.
      const bool Shifted = !(KeyDataToShiftState(Message.LParam) * TShiftState{ssShift, ssAlt, ssCtrl}).Empty();
      if (((Key == VK_RETURN && FDefault) || (Key == VK_ESCAPE && FCancel)) && !Shifted && CanClickFromKey()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    default: break;
  }
  inherited::Dispatch(Message);
}

void TuiToolbarButton::Loaded() {
  inherited::Loaded();
  // Builds the picture as soon as the properties are loaded, so the first paint finds it ready.
  FGlyph->GetStateImage(Enabled() ? atsUp : atsDisabled);
}

void TuiToolbarButton::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDropdownMenu) FDropdownMenu = nullptr;
  // FGlyph is tested because it exists only from the constructor body on, while the other
  // references start out on their own.
  if (FGlyph && AComponent == FGlyph->Images()) {
    FGlyph->SetImages(nullptr);
    RedrawButton(true);
  }
}

// --- The action link ---------------------------------------------------------------

TuiToolbarButtonActionLink::TuiToolbarButtonActionLink(TuiToolbarButton* AClient)
    : TControlActionLink(AClient), FButton(AClient) {}

bool TuiToolbarButtonActionLink::IsCheckedLinked() {
  // The property counts as linked only while button and action agree. Once Down has been changed
  // on its own, later changes of the action no longer overwrite it. The image index follows the
  // same rule.
  return TControlActionLink::IsCheckedLinked() && FButton->Down() == CustomAction()->Checked();
}

bool TuiToolbarButtonActionLink::IsImageIndexLinked() {
  return TControlActionLink::IsImageIndexLinked() && FButton->ImageIndex() == CustomAction()->ImageIndex();
}

void TuiToolbarButtonActionLink::SetChecked(bool Value) {
  // SetDown may still refuse the change, for example for a button without a group.
  if (IsCheckedLinked()) FButton->SetDown(Value);
}

void TuiToolbarButtonActionLink::SetHelpContext(Integer Value) {
  if (IsHelpContextLinked()) FButton->SetHelpContext(Value);
}

void TuiToolbarButtonActionLink::SetImageIndex(Integer Value) {
  if (IsImageIndexLinked()) FButton->SetImageIndex(Value);
}

std::unique_ptr<TControlActionLink> TuiToolbarButton::CreateActionLink() {
  return std::make_unique<TuiToolbarButtonActionLink>(this);
}

void TuiToolbarButton::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  // While loading, what the form stored for the button wins.
  if (!CheckDefaults || !Down()) SetDown(A->Checked());
  // -1 means no index was set, so the action's may fill it in even when only defaults are to be
  // replaced.
  if (!CheckDefaults || ImageIndex() == -1) SetImageIndex(A->ImageIndex());
}

void TuiToolbarButton::AssignTo(TPersistent* Dest) {
  // Copies the button's common properties into an action; any other destination is left to the
  // base class.
  auto* A = dynamic_cast<TCustomAction*>(Dest);
  if (!A) {
    TGraphicControl::AssignTo(Dest);
    return;
  }
  A->SetCaption(Caption());
  A->SetEnabled(Enabled());
  A->SetHint(Hint());
  A->SetHelpContext(HelpContext());
  A->SetVisible(Visible());
  A->SetChecked(Down());
}

namespace {
TuiToolbarButtonActionLink* ButtonLink(const TuiToolbarButton* B) {
  return dynamic_cast<TuiToolbarButtonActionLink*>(B->ActionLink());
}
}  // namespace

// Down is written to the form unless the action link supplies it; storing it as well would
// duplicate the action's value. Help context and image index work the same way.
bool TuiToolbarButton::IsDownStored() const {
  auto* L = ButtonLink(this);
  return !L || !L->IsCheckedLinked();
}

bool TuiToolbarButton::IsHelpContextStored() const {
  auto* L = ButtonLink(this);
  return !L || !L->IsHelpContextLinked();
}

bool TuiToolbarButton::IsImageIndexStored() const {
  auto* L = ButtonLink(this);
  return !L || !L->IsImageIndexLinked();
}

// Publishes the properties for streaming and the designer. A value equal to its Default is not
// written to the form, so each default must match the value a new button starts with, as Color
// does with the clBtnFace set in the constructor.
void TuiToolbarButton::Publish(TPublisher<TuiToolbarButton>& P) {
  using B = TuiToolbarButton;
  P.Property("Alignment", &B::Alignment, &B::SetAlignment).Default(taCenter);
  P.Property("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp).Default(false);
  P.Property("Cancel", &B::Cancel, &B::SetCancel).Default(false);
  P.Property("Color", &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("Default", &B::Default, &B::SetDefault).Default(false);
  P.Property("DisplayMode", &B::DisplayMode, &B::SetDisplayMode).Default(admBoth);
  // The group first: a stored Down needs its group to stick.
  P.Property("GroupIndex", &B::GroupIndex, &B::SetGroupIndex).Default(0);
  P.Property("Down", &B::Down, &B::SetDown).Default(false).Stored(&B::IsDownStored);
  P.Property("DropdownAlways", &B::DropdownAlways, &B::SetDropdownAlways).Default(false);
  P.Property("DropdownArrow", &B::DropdownArrow, &B::SetDropdownArrow).Default(true);
  P.Property("DropdownArrowWidth", &B::DropdownArrowWidth, &B::SetDropdownArrowWidth).Default(9);
  P.Property("DropdownCombo", &B::DropdownCombo, &B::SetDropdownCombo).Default(false);
  P.Property("DropdownMenu", &B::DropdownMenu, &B::SetDropdownMenu);
  P.Property("Flat", &B::Flat, &B::SetFlat).Default(true);
  P.Property("Glyph", &B::Glyph, &B::SetGlyph);
  P.Property("GlyphMask", &B::GlyphMask, &B::SetGlyphMask);
  P.Property("HelpContext", &B::HelpContext, &B::SetHelpContext).Default(0).Stored(&B::IsHelpContextStored);
  P.Property("HighlightWhenDown", &B::HighlightWhenDown, &B::SetHighlightWhenDown).Default(true);
  P.Property("Images", &B::Images, &B::SetImages);
  P.Property("ImageIndex", &B::ImageIndex, &B::SetImageIndex).Default(-1).Stored(&B::IsImageIndexStored);
  P.Property("Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
  P.Property("Margin", &B::Margin, &B::SetMargin).Default(-1);
  P.Property("ModalResult", &B::ModalResult, &B::SetModalResult).Default(0);
  P.Property("NoBorder", &B::NoBorder, &B::SetNoBorder).Default(false);
  P.Property("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(1);
  P.Property("OldDisabledStyle", &B::OldDisabledStyle, &B::SetOldDisabledStyle).Default(false);
  P.Property("Opaque", &B::Opaque, &B::SetOpaque).Default(true);
  P.Property("Repeating", &B::Repeating, &B::SetRepeating).Default(false);
  P.Property("RepeatDelay", &B::RepeatDelay, &B::SetRepeatDelay).Default(400);
  P.Property("RepeatInterval", &B::RepeatInterval, &B::SetRepeatInterval).Default(100);
  P.Property("ShowBorderWhenInactive", &B::ShowBorderWhenInactive, &B::SetShowBorderWhenInactive).Default(false);
  P.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(4);
  P.Property("WordWrap", &B::WordWrap, &B::SetWordWrap).Default(false);
  P.Property("OnDropdown", &B::OnDropdown, &B::SetOnDropdown);
}
