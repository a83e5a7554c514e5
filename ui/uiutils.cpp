/*
 * Makes one-bit masks from key colours, paints a colour through such a mask, copies and greys
 * bitmaps, draws nested frames and answers owner-draw messages. The functions keep no state
 * between calls. A mask from either MaskFromColours function has its matching pixels set, which is
 * the form PaintMaskInColour expects. Work on bitmaps goes through a temporary memory DC, and
 * settings changed on a borrowed canvas DC are put back before returning.
 */
#include "ui/uiutils.h"
#include "platform/graphics/Gdi.h"

#include <algorithm>
#include <memory>

namespace {

// Pixel value of a colour in a 32-bit DIB (blue in the lowest byte).
Cardinal DibOrder(COLORREF C) {
  // Swaps the red and blue bytes and drops the top byte: 0x00332211 becomes 0x00112233.
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

// Frees a memory DC, putting back the bitmap it was made with.
struct TMemDc {
  HDC Dc = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = nullptr;
  // Deselecting first leaves the caller's bitmap free to be used in another DC after this one is
  // gone.
  ~TMemDc() {
    if (Old) SelectObject(Dc, Old);
    DeleteDC(Dc);
  }
  void Select(HGDIOBJ Bitmap) {
    HGDIOBJ Prev = SelectObject(Dc, Bitmap);
    // Remembers just the first bitmap replaced, so a second Select still restores the one the DC
    // was made with.
    if (!Old) Old = Prev;
  }
};

}  // namespace

void FrameSides(TCanvas* Canvas, TRect Rect, TColor First, TColor Second, Integer Width, Byte Sides) {
  if (!Canvas) return;
  TPen* Pen = Canvas->Pen();
  Pen->SetWidth(1);
  // Right and Bottom become the last pixels inside: a 10 by 10 Rect at the origin gives a first
  // frame from 0 to 9 and a second from 1 to 8.
  Rect.Right -= 1;
  Rect.Bottom -= 1;
  // A side left out still moves the pen to its far corner, so the next side starts in the right
  // place.
  auto Edge = [&](bool Draw, Integer X, Integer Y) {
    if (Draw) Canvas->LineTo(X, Y);
    else Canvas->MoveTo(X, Y);
  };
  while (Width > 0) {
    --Width;
    Pen->SetColor(First);
    Canvas->MoveTo(Rect.Left, Rect.Bottom);
    Edge(Sides & fsLeft, Rect.Left, Rect.Top);
    Edge(Sides & fsTop, Rect.Right, Rect.Top);
    Pen->SetColor(Second);
    // Lines leave out their end pixel: one further left so that the bottom
    // line reaches the bottom-left corner.
    Edge(Sides & fsRight, Rect.Right, Rect.Bottom);
    // Drawn last, so where left and bottom sides meet, the corner pixel ends up in Second.
    Edge(Sides & fsBottom, Rect.Left - 1, Rect.Bottom);
    Rect.Left += 1;
    Rect.Top += 1;
    Rect.Right -= 1;
    Rect.Bottom -= 1;
  }
}

void MaskFromColoursByBlt(TBitmap* Mask, TBitmap* Source, const TRect& SourceRect, TPoint Size,
                          const std::vector<TColor>& Keys) {
  if (!Mask || !Source) return;
  if (Size.X <= 0 || Size.Y <= 0 || Source->Empty()) {
    Mask->Assign(nullptr);
    return;
  }
  HBITMAP Mono = CreateBitmap(Size.X, Size.Y, 1, 1, nullptr);
  {
    TMemDc Mem;
    Mem.Select(Mono);
    // CreateBitmap was given no bits, so the contents are undefined until cleared; with no Keys
    // the mask stays all black.
    PatBlt(Mem.Dc, 0, 0, Size.X, Size.Y, BLACKNESS);
    HDC SrcDc = Source->Canvas()->Handle();
    const COLORREF OldBk = GetBkColor(SrcDc);
    bool FirstKey = true;
    for (TColor Key : Keys) {
      // The corner is that of the whole Source, not of SourceRect, so all cells cut from one strip
      // share the same key.
      const COLORREF C = Key == clBottomLeftPixel
                             ? GetPixel(SrcDc, 0, Source->Height() - 1) & 0xFFFFFF
                             : ColorToColorRef(Key);
      // A colour-to-monochrome BitBlt turns pixels equal to the source DC's background colour
      // white and the others black. The first key overwrites the mask and later keys are ORed in,
      // so a pixel matching any key ends up set.
      SetBkColor(SrcDc, C);
      BitBlt(Mem.Dc, 0, 0, Size.X, Size.Y, SrcDc, SourceRect.Left, SourceRect.Top,
             FirstKey ? SRCCOPY : SRCPAINT);
      FirstKey = false;
    }
    SetBkColor(SrcDc, OldBk);
  }
  // The block above has ended, so Mono is no longer selected in the memory DC when Mask receives
  // it.
  Mask->SetHandle(Mono);
}

void MaskFromColoursByScan(TBitmap* Mask, TBitmap* Source, const TRect& SourceRect, TPoint Size,
                           const std::vector<TColor>& Keys) {
  if (!Mask || !Source) return;
  const Integer W = Source->Width(), H = Source->Height();
  if (Size.X <= 0 || Size.Y <= 0 || W <= 0 || H <= 0) {
    Mask->Assign(nullptr);
    return;
  }
  const Integer RowBytes = DibRowBytes(Size.X, 1);
  std::vector<Byte> Bits(static_cast<size_t>(RowBytes) * Size.Y, 0);
  std::vector<Cardinal> Pixels(static_cast<size_t>(W) * H, 0);

  BITMAPINFO Info;
  Info.bmiHeader.biWidth = W;
  // A negative height asks for rows from the top down, so the bottom-left pixel is at (H - 1) * W:
  // index 48 for a 16 by 4 source.
  Info.bmiHeader.biHeight = -H;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiColors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  TMemDc Mem;
  GetDIBits(Mem.Dc, Source->Handle(), 0, static_cast<Cardinal>(H), Pixels.data(), Info, DIB_RGB_COLORS);

  // Keys are framework colours (red in the low byte); the DIB holds blue
  // there, so they are turned round before comparing, which keeps non-grey
  // keys matching too.
  std::vector<Cardinal> Wanted;
  for (TColor Key : Keys)
    Wanted.push_back(Key == clBottomLeftPixel ? Pixels[static_cast<size_t>(H - 1) * W] & 0xFFFFFF
                                              : DibOrder(ColorToColorRef(Key)));

  for (Integer Y = 0; Y < Size.Y; ++Y) {
    const Integer SY = SourceRect.Top + Y;
    // Mask pixels that fall outside Source stay clear, and the index into Pixels stays in range.
    if (SY < 0 || SY >= H) continue;
    Byte* Row = Bits.data() + static_cast<size_t>(Y) * RowBytes;
    for (Integer X = 0; X < Size.X; ++X) {
      const Integer SX = SourceRect.Left + X;
      if (SX < 0 || SX >= W) continue;
      // The fourth byte of a 32-bit pixel is no part of its colour and would spoil the comparison.
      const Cardinal P = Pixels[static_cast<size_t>(SY) * W + SX] & 0xFFFFFF;
      // The leftmost pixel is the highest bit: X = 10 sets 0x20 in byte 1.
      if (std::find(Wanted.begin(), Wanted.end(), P) != Wanted.end())
        Row[X / 8] |= static_cast<Byte>(0x80 >> (X % 8));
    }
  }

  HBITMAP Mono = CreateBitmap(Size.X, Size.Y, 1, 1, nullptr);
  BITMAPINFO MonoInfo;
  MonoInfo.bmiHeader.biWidth = Size.X;
  MonoInfo.bmiHeader.biHeight = -Size.Y;
  MonoInfo.bmiHeader.biBitCount = 1;
  MonoInfo.bmiColors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  SetDIBits(Mem.Dc, Mono, 0, static_cast<Cardinal>(Size.Y), Bits.data(), MonoInfo, DIB_RGB_COLORS);
  Mask->SetHandle(Mono);
}

void PaintMaskInColour(TBitmap* Mask, TBitmap* Dest, const TRect& DestRect, TPoint Size, TColor Colour) {
  if (!Mask || !Dest || Mask->Empty() || Dest->Empty()) return;
  HDC Dc = Dest->Canvas()->Handle();
  HBRUSH Brush = CreateSolidBrush(ColorToColorRef(Colour));
  HGDIOBJ OldBrush = SelectObject(Dc, Brush);
  // A one-bit source takes the text colour for clear bits and the background colour for set bits.
  // Black and white therefore give source pixels of all zeros or all ones, so the raster operation
  // picks destination or brush whole.
  const COLORREF OldText = SetTextColor(Dc, 0);
  const COLORREF OldBk = SetBkColor(Dc, 0xFFFFFF);
  {
    TMemDc Mem;
    Mem.Select(Mask->Handle());
    // Brush where the mask is set, destination elsewhere.
    BitBlt(Dc, DestRect.Left, DestRect.Top, Size.X, Size.Y, Mem.Dc, 0, 0, 0x00E20746);
  }
  SetTextColor(Dc, OldText);
  SetBkColor(Dc, OldBk);
  // A brush must be out of the DC before it can be deleted.
  SelectObject(Dc, OldBrush);
  DeleteObject(Brush);
}

TBitmap* CopyBitmapAsDIB(TBitmap* Source) {
  auto Result = std::make_unique<TBitmap>();
  // A null Source gives a new empty bitmap rather than null, so the caller has an object to free
  // either way.
  if (!Source) return Result.release();
  Result->SetPixelFormat(Source->PixelFormat() == pfDevice ? pf32bit : Source->PixelFormat());
  if (HPALETTE Pal = Source->Palette()) {
    PALETTEENTRY Entries[256];
    const Cardinal N = GetPaletteEntries(Pal, 0, 256, Entries);
    LOGPALETTE L;
    L.palPalEntry.assign(Entries, Entries + N);
    Result->SetPalette(CreatePalette(L));
  }
  Result->SetSize(Source->Width(), Source->Height());
  if (Source->Empty() || !Source->Handle()) return Result.release();
  TMemDc Mem;
  HPALETTE OldPal = nullptr;
  if (Result->Palette()) {
    OldPal = SelectPalette(Mem.Dc, Result->Palette(), false);
    RealizePalette(Mem.Dc);
  }
  BITMAPINFO Info;
  // With a bit count of 0 and no buffer, GetDIBits just fills in the header, including
  // biSizeImage, which sizes the buffer for the second call.
  Info.bmiHeader.biBitCount = 0;
  GetDIBits(Mem.Dc, Source->Handle(), 0, static_cast<Cardinal>(Source->Height()), nullptr, Info, DIB_RGB_COLORS);
  std::vector<Byte> Bits(Info.bmiHeader.biSizeImage);
  if (!Bits.empty()) {
    GetDIBits(Mem.Dc, Source->Handle(), 0, static_cast<Cardinal>(Source->Height()), Bits.data(), Info,
              DIB_RGB_COLORS);
    SetDIBits(Mem.Dc, Result->Handle(), 0, static_cast<Cardinal>(Source->Height()), Bits.data(), Info,
              DIB_RGB_COLORS);
  }
  // Taken out before Mem is destroyed, because the palette belongs to Result and lives on with it.
  if (OldPal) SelectPalette(Mem.Dc, OldPal, false);
  return Result.release();
}

void GrayFromRed(TBitmap* Bitmap) {
  if (!Bitmap || Bitmap->Empty()) return;
  TCanvas* C = Bitmap->Canvas();
  for (Integer X = 0; X < Bitmap->Width(); ++X)
    for (Integer Y = 0; Y < Bitmap->Height(); ++Y) {
      const TColor P = ColorToRGB(C->Pixels(X, Y));
      // Repeats the red byte in all three channels: red 0x40 gives 0x404040, while pure blue has
      // no red and turns black.
      C->SetPixels(X, Y, (P & 0xFF) * 0x010101);
    }
}

bool HandleOwnerDrawRequest(TControl* Button, TMessage& Message,
                            const std::function<void(const DRAWITEMSTRUCT&)>& Draw) {
  if (Message.Msg == CN_DRAWITEM) {
    Draw(*reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam));
  } else if (Message.Msg == CN_MEASUREITEM) {
    auto* M = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
    M->itemWidth = static_cast<Cardinal>(Button->Width());
    M->itemHeight = static_cast<Cardinal>(Button->Height());
  } else {
    // Other messages are left untouched, Result included, so the caller can handle them as usual.
    return false;
  }
  Message.Result = 1;
  return true;
}
