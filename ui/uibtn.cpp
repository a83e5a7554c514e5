/*
 * Paints owner-drawn picture buttons in three layers: a glyph engine, a frame painter and the
 * button control that drives both. The engine cuts one cell per button state out of a picture
 * strip or an image-list entry, bakes the face colour into it and keeps it in an image list shared
 * through a cache. Setters drop the stored cells or ask for a repaint, and the next draw request
 * rebuilds what it needs. DrawItem sets the face colour first, then paints frame, glyph, caption
 * and the frame's edges again. The cache lives as long as a glyph engine exists or a list is still
 * in use.
 */
#include "ui/uibtn.h"

#include "platform/controls/Forms.h"
#include "platform/controls/StdDraw.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "ui/uiutils.h"

#include <algorithm>

// ===========================================================================
// The picture glyphs' cache

namespace {

TuiGlyphCache* ThePicCache = nullptr;
// Number of live TuiButtonGlyph objects, raised in the constructor and lowered in the destructor.
// It keeps the cache alive even while no glyph has built an image yet.
Integer PicGlyphCount = 0;

// Creates the cache on first use. BuildStateImage also comes through here, so it need not rely on
// the cache made in the constructor.
TuiGlyphCache* EnsurePicCache() {
  if (!ThePicCache) ThePicCache = new TuiGlyphCache;
  return ThePicCache;
}

// Both tests are needed: a glyph without images holds no list, yet will want the cache later, and
// a list still counted must not lose its owner.
void FreePicCacheWhenUnused() {
  if (ThePicCache && PicGlyphCount == 0 && ThePicCache->ListCount() == 0) {
    delete ThePicCache;
    ThePicCache = nullptr;
  }
}

// The bitmap is 24-bit so that pixels keep their exact colour, which the colour-key masks compare
// against. The fill matters because drawing an icon or a masked image leaves some pixels
// untouched.
std::unique_ptr<TBitmap> NewBitmap(Integer W, Integer H, TColor Fill) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(Fill);
  B->Canvas()->FillRect({0, 0, W, H});
  return B;
}

std::unique_ptr<TBitmap> NewMono(Integer W, Integer H) {
  auto B = std::make_unique<TBitmap>();
  B->SetMonochrome(true);
  B->SetSize(W, H);
  return B;
}

// Copies the From area to DX, DY without scaling. Besides the plain copy, callers use SRCAND to
// darken an image and NOTSRCCOPY to invert a mask.
void CopyBlock(TBitmap* Dest, Integer DX, Integer DY, TBitmap* Src, const TRect& From, Cardinal Rop = SRCCOPY) {
  BitBlt(Dest->Canvas()->Handle(), DX, DY, From.Width(), From.Height(), Src->Canvas()->Handle(), From.Left, From.Top,
         Rop);
}

// The framework's brush copy: the image with its transparent colour
// replaced by the face colour.
void BrushCopy(TBitmap* Work, TBitmap* Src, const TRect& From, TColor Transparent, TColor Face) {
  // Work receives the cell at its origin whatever From's offset is. The mask is then read from
  // Src, and the face colour is painted wherever the mask marks the transparent colour.
  CopyBlock(Work, 0, 0, Src, From);
  auto M = NewMono(From.Width(), From.Height());
  MaskFromColoursByBlt(M.get(), Src, From, {From.Width(), From.Height()}, {Transparent});
  PaintMaskInColour(M.get(), Work, {0, 0, From.Width(), From.Height()}, {From.Width(), From.Height()}, Face);
}

constexpr TColor Grey = static_cast<TColor>(0x808080);
constexpr TColor Silver = static_cast<TColor>(0xC0C0C0);
constexpr TColor FrameGrey = static_cast<TColor>(0xDEDEDE);

}  // namespace

// Null before the first glyph is made and again after the cache has been freed, so callers must
// test the result.
TuiGlyphCache* PicGlyphCache() { return ThePicCache; }

// ===========================================================================
// The picture engine

TuiButtonGlyph::TuiButtonGlyph() : FPicture(std::make_unique<TPicture>()) {
  ++PicGlyphCount;
  EnsurePicCache();
  // Edits made directly to the picture also arrive in PictureChanged, not just those made through
  // AssignPicture.
  FPicture->SetOnChange(TNotifyEvent(this, &TuiButtonGlyph::PictureChanged));
}

TuiButtonGlyph::~TuiButtonGlyph() {
  // The order counts: the change link goes first so that the image list no longer calls this
  // object, the slots go back while the cache exists, and the count drops before
  // FreePicCacheWhenUnused tests it.
  FImageChangeLink.reset();
  ReleaseImages();
  --PicGlyphCount;
  FreePicCacheWhenUnused();
}

void TuiButtonGlyph::Changed() { FOnChange(this); }

// When this is false, for instance with index -1 or an index past the end of the list, the glyph
// falls back to FPicture.
bool TuiButtonGlyph::ValidListImage() const {
  return FImages && FImageIndex >= 0 && FImageIndex < FImages->Count();
}

namespace {
// A strip of n square images (n < 6) holds n glyphs; any other shape one.
TuiNumGlyphs GlyphsInStrip(Integer W, Integer H) {
  // A 48x16 strip gives 3 glyphs and 80x16 gives 5, while 96x16 (6 squares), 40x16 (not a
  // multiple) and 16x32 (taller than wide) give 1. The result is at least 1, so it can be divided
  // by.
  return (W > 0 && H > 0 && W % H == 0 && W / H < 6) ? static_cast<TuiNumGlyphs>(W / H) : 1;
}
}  // namespace

void TuiButtonGlyph::AssignPicture(TPicture* Value) {
  ReleaseImages();
  FPicture->Assign(Value);  // notifies PictureChanged
  FPictureSize = {FPicture->Width(), FPicture->Height()};
  // The count can be derived only from the new picture's size. PictureChanged has already run with
  // the old count, so Changed is raised once more below.
  FNumGlyphs = GlyphsInStrip(FPictureSize.X, FPictureSize.Y);
  Changed();
}

void TuiButtonGlyph::ChangeNumGlyphs(Integer Value) {
  ReleaseImages();
  // Accepts 1 to 5; 0, negative values and 6 or more become 1. A valid image-list entry counts as
  // a single glyph whatever was asked for.
  FNumGlyphs = (ValidListImage() || Value <= 0 || Value > 5) ? 1 : static_cast<TuiNumGlyphs>(Value);
  // Passing this object instead of the picture as sender skips the transparent-colour branch, so a
  // colour set by the user survives a change of the count.
  PictureChanged(this);
}

// The list is borrowed, not owned. The old link is dropped before the new list is taken, so that
// changes of the former list no longer reach this glyph.
void TuiButtonGlyph::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImageChangeLink.reset();
  FImages = Value;
  if (FImages) {
    FImageChangeLink = std::make_unique<TChangeLink>();
    FImageChangeLink->SetOnChange(TNotifyEvent(this, &TuiButtonGlyph::PictureChanged));
    FImages->RegisterChanges(FImageChangeLink.get());
  }
  ReleaseImages();
  Changed();
}

void TuiButtonGlyph::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // Without an image list the index is just remembered: the picture shown does not depend on it,
  // so the stored cells stay valid.
  if (FImages) {
    ReleaseImages();
    Changed();
  }
}

// The face colour is baked into each stored cell, so a new one makes them all stale. Changed is
// not raised, because DrawItem calls this while painting and an Invalidate from there would
// request a further paint.
void TuiButtonGlyph::SetFaceColor(TColor Value) {
  if (FFaceColor == Value) return;
  FFaceColor = Value;
  ReleaseImages();
}

void TuiButtonGlyph::SetTransparentColor(TColor Value) {
  if (FTransparentColor == Value) return;
  FTransparentColor = Value;
  // The flag stops BuildStateImage from deriving the colour again from the image. It holds until
  // the picture itself changes, when PictureChanged clears it.
  FUserTransparent = true;
  ReleaseImages();
  Changed();
}

void TuiButtonGlyph::SetPictureHighlight(TuiGlyphHighlight Value) {
  if (FPictureHighlight == Value) return;
  FPictureHighlight = Value;
  // No Changed here: the button's setter of the same name does its own repaint.
  ReleaseImages();
}

void TuiButtonGlyph::PictureChanged(TObject* Sender) {
  // Only a change of the picture itself derives the transparent colour anew and cancels the user's
  // choice. Calls from the image list's link or from ChangeNumGlyphs merely drop the cells and
  // refresh the size.
  if (Sender == FPicture.get()) {
    TBitmap* B = dynamic_cast<TBitmap*>(FPicture->Graphic());
    // The mask keeps the plain RGB part, so that the key can equal a pixel's colour. Empty bitmaps
    // and other kinds of graphic fall back to clFuchsia.
    FTransparentColor = (B && !B->Empty()) ? (B->TransparentColor() & 0xFFFFFF) : clFuchsia;
    FUserTransparent = false;
  }
  ReleaseImages();
  FPictureSize = {FPicture->Width(), FPicture->Height()};
  Changed();
}

// Returns each state's slot, then the list itself, and marks the states as not built. Slots are
// filled only once FList is set, so without a list there is nothing to give back.
void TuiButtonGlyph::ReleaseImages() {
  if (!FList) return;
  for (Integer& I : FIndexes) {
    if (I >= 0) FList->FreeSlot(I);
    I = -1;
  }
  if (ThePicCache) ThePicCache->ReleaseList(FList);
  FList = nullptr;
}

// The size of one cell, not of the strip: a 48x16 picture with 3 glyphs gives 16x16. An empty
// picture gives zero, which the drawing methods test for.
TPoint TuiButtonGlyph::GlyphSize() const {
  if (ValidListImage()) return {FImages->Width() / FNumGlyphs, FImages->Height()};
  return {FPictureSize.X / FNumGlyphs, FPictureSize.Y};
}

// Returns the slot in FList that holds the cell for State, building it on first request, or -1
// when there is nothing to draw. The result stays valid until ReleaseImages.
Integer TuiButtonGlyph::BuildStateImage(Integer State) {
  // With fewer than three glyphs a pressed button shares the highlighted cell and its slot, so the
  // same image is not stored twice.
  if (State == pbsPressed && FNumGlyphs < 3) State = pbsHighlighted;
  if (State < 0 || State > 4) return -1;
  if (FIndexes[State] >= 0 && FList) return FIndexes[State];
  const bool FromList = ValidListImage();
  if (!FromList && (FPictureSize.X == 0 || FPictureSize.Y == 0)) return -1;

  // The source: the list's image, or the picture drawn at its own size.
  std::unique_ptr<TBitmap> Src;
  if (FromList) {
    Src = NewBitmap(FImages->Width(), FImages->Height(), FFaceColor);
    FImages->Draw(Src->Canvas(), 0, 0, FImageIndex, dsNormal, itImage);
    // The bottom-left pixel serves as the colour key. If the image is see-through there, this
    // reads the face colour just filled in, and swapping that for the face colour changes nothing.
    if (!FUserTransparent) FTransparentColor = Src->Canvas()->Pixels(0, Src->Height() - 1);
  } else {
    TGraphic* G = FPicture->Graphic();
    const bool Icon = dynamic_cast<TIcon*>(G) != nullptr;
    // An icon is drawn over the transparent colour, so its see-through pixels take on the key and
    // BrushCopy later turns them into the face colour.
    Src = NewBitmap(FPictureSize.X, FPictureSize.Y, Icon ? FTransparentColor : clWhite);
    Src->Canvas()->SetCopyMode(cmSrcCopy);
    Src->Canvas()->Draw(0, 0, G);
    // An icon is left out because its background was just filled with the current key. Bitmaps
    // name their own transparent colour; other graphics supply it by their bottom-left pixel.
    if (!FUserTransparent && !Icon) {
      if (auto* B = dynamic_cast<TBitmap*>(G)) FTransparentColor = B->TransparentColor() & 0xFFFFFF;
      else FTransparentColor = Src->Canvas()->Pixels(0, Src->Height() - 1);
    }
  }
  // Integer division can reach zero: a strip 3 pixels wide split into 5 glyphs gives IW 0, which
  // is refused below.
  const Integer IW = Src->Width() / FNumGlyphs, IH = Src->Height();
  if (IW <= 0 || IH <= 0) return -1;
  // The list is chosen by cell size and may be shared with other glyphs, so any drawing setting
  // changed on it must be put back.
  if (!FList) FList = EnsurePicCache()->ListForSize(IW, IH);
  auto Work = NewBitmap(IW, IH, FFaceColor);
  // A state the strip has no cell for uses cell 0. With 16-pixel cells, Number 2 selects columns
  // 32 to 47.
  const Integer Number = State >= FNumGlyphs ? 0 : State;
  const TRect From{Number * IW, 0, (Number + 1) * IW, IH};
  const TRect Cell{0, 0, IW, IH};
  Integer Index = -1;
  switch (State) {
    case pbsNormal:
      switch (FPictureHighlight) {
        case aghGray:
          BrushCopy(Work.get(), Src.get(), From, FTransparentColor, FFaceColor);
          GrayFromRed(Work.get());
          break;
        case aghFade: {
          // The nested call ends at once, since the highlighted state is built in the default
          // branch and does not recurse. It stores its own slot, so hovering later finds the cell
          // ready.
          const Integer Lit = BuildStateImage(pbsHighlighted);
          const TColor OldBk = FList->BkColor(), OldBlend = FList->BlendColor();
          // dsFocus mixes the image with the blend colour, here the face colour, which makes it
          // look faded. The old colours are restored because the list is shared.
          FList->SetBkColor(FFaceColor);
          FList->SetBlendColor(FFaceColor);
          FList->Draw(Work->Canvas(), 0, 0, Lit, dsFocus, itImage);
          FList->SetBkColor(OldBk);
          FList->SetBlendColor(OldBlend);
          break;
        }
        case aghDarken: {
          const Integer Lit = BuildStateImage(pbsHighlighted);
          auto Tmp = NewBitmap(IW, IH, FFaceColor);
          FList->Draw(Tmp->Canvas(), 0, 0, Lit, dsNormal, itImage);
          // Work holds nothing but the face colour, so AND keeps the bits common to image and
          // face. White pixels become the face colour, black stays black, and 0xF0 over 0xCC gives
          // 0xC0 in a channel.
          CopyBlock(Work.get(), 0, 0, Tmp.get(), Cell, SRCAND);
          break;
        }
        default: BrushCopy(Work.get(), Src.get(), From, FTransparentColor, FFaceColor); break;
      }
      // No mask is passed: the cell is stored opaque with the face colour in it, which is why a
      // new face colour requires a rebuild.
      Index = FList->AddWithMask(Work.get(), nullptr);
      break;
    case pbsDisabled: {
      auto M = NewMono(IW, IH);
      // With two or more glyphs the selected cell is taken as a finished disabled picture, and
      // just its key colours are exchanged for the system's. A single glyph has to be embossed
      // from the normal image instead.
      if (FNumGlyphs >= 2) {
        CopyBlock(Work.get(), 0, 0, Src.get(), From);
        const std::pair<TColor, TColor> Swaps[] = {
            {clWhite, clBtnHighlight}, {Grey, clBtnShadow}, {FTransparentColor, FFaceColor}};
        // Each mask is read from Src, not from Work, so a colour painted in one round cannot match
        // the key of the next. The transparent key comes last and wins if it is also white or
        // grey.
        for (const auto& [Key, Paint] : Swaps) {
          MaskFromColoursByBlt(M.get(), Src.get(), From, {IW, IH}, {Key});
          PaintMaskInColour(M.get(), Work.get(), Cell, {IW, IH}, Paint);
        }
      } else {
        CopyBlock(Work.get(), 0, 0, Src.get(), From);
        // The mask must be taken before Work is refilled with the face colour below, as it is read
        // from Work.
        MaskFromColoursByBlt(M.get(), Work.get(), Cell, {IW, IH}, {FTransparentColor, clWhite, Silver});
        // The embossed shape is every pixel that is not transparent, white or silver.
        auto Shape = NewMono(IW, IH);
        CopyBlock(Shape.get(), 0, 0, M.get(), Cell, NOTSRCCOPY);
        Work->Canvas()->Brush()->SetColor(FFaceColor);
        Work->Canvas()->FillRect(Cell);
        // The light copy goes first, one pixel down and right, and the dark copy covers it,
        // leaving a light edge. For a 16-pixel cell the light copy spans 1 to 17, and the part
        // outside the bitmap is clipped.
        PaintMaskInColour(Shape.get(), Work.get(), {1, 1, IW + 1, IH + 1}, {IW, IH}, clBtnHighlight);
        PaintMaskInColour(Shape.get(), Work.get(), Cell, {IW, IH}, clBtnShadow);
      }
      Index = FList->AddWithMask(Work.get(), nullptr);
      break;
    }
    default:  // pressed, highlighted
      BrushCopy(Work.get(), Src.get(), From, FTransparentColor, FFaceColor);
      Index = FList->AddWithMask(Work.get(), nullptr);
      break;
  }
  FIndexes[State] = Index;
  return Index;
}

// Works in coordinates relative to the client area and adds its corner at the end. A Margin or
// Spacing of -1 means "work it out from the free space".
TuiButtonGlyph::TLayout TuiButtonGlyph::CalcPicLayout(TCanvas* Canvas, const TRect& Client, Cardinal TextFlags,
                                                      const std::string& Caption, TuiButtonLayout Layout,
                                                      Integer Margin, Integer Spacing) {
  // Right-aligned text mirrors the horizontal layouts, so the glyph stays on the same side of the
  // caption in reading order.
  if (TextFlags & DT_RIGHT) {
    if (Layout == ablGlyphLeft) Layout = ablGlyphRight;
    else if (Layout == ablGlyphRight) Layout = ablGlyphLeft;
  }
  const TPoint ClientSize{Client.Width(), Client.Height()};
  const TPoint Glyph = GlyphSize();
  TRect Text;
  TPoint TextSize;
  if (!Caption.empty()) {
    Text = {0, 0, ClientSize.X, 0};
    // DT_CALCRECT measures without painting. Text keeps its origin at 0,0, so it can simply be
    // shifted to its final place at the end.
    DrawText(Canvas->Handle(), Caption, Text, TextFlags | DT_CALCRECT);
    TextSize = {Text.Width(), Text.Height()};
  }
  TPoint GlyphPos, TextPos;
  const bool Horizontal = Layout == ablGlyphLeft || Layout == ablGlyphRight;
  if (Horizontal) {
    // The added 1 rounds an odd remainder up: a 16-pixel glyph in 25 pixels starts at (25 - 16 +
    // 1) / 2 = 5.
    GlyphPos.Y = (ClientSize.Y - Glyph.Y + 1) / 2;
    TextPos.Y = (ClientSize.Y - TextSize.Y + 1) / 2;
  } else if (Layout == ablGlyphTop || Layout == ablGlyphBottom) {
    GlyphPos.X = (ClientSize.X - Glyph.X + 1) / 2;
    TextPos.X = (ClientSize.X - TextSize.X + 1) / 2;
  } else {
    TextPos = {(ClientSize.X - TextSize.X + 1) / 2, (ClientSize.Y - TextSize.Y + 1) / 2};
    if (Layout == ablGlyphCenter) GlyphPos = {(ClientSize.X - Glyph.X + 1) / 2, (ClientSize.Y - Glyph.Y + 1) / 2};
  }
  // With glyph or caption absent there is no gap to share out. A lone 16-pixel glyph in 75 pixels
  // with Margin -1 then starts at (75 - 16 + 1) / 2 = 30.
  if (TextSize.X == 0 || Glyph.X == 0) Spacing = 0;
  if (Layout != ablGlyphCenter && Layout != ablGlyphTiled) {
    const Integer Client1 = Horizontal ? ClientSize.X : ClientSize.Y;
    const Integer Glyph1 = Horizontal ? Glyph.X : Glyph.Y;
    const Integer Text1 = Horizontal ? TextSize.X : TextSize.Y;
    if (Margin == -1 && Spacing == -1) {
      // Divides the free space into three: client 100, glyph 16 and text 40 leave 44, so margin
      // and spacing are 14 each and the far side keeps 16.
      Margin = (Client1 - (Glyph1 + Text1)) / 3;
      Spacing = Margin;
    } else if (Margin == -1) {
      // Centres glyph, gap and text as one block: with client 100, glyph 16, spacing 4 and text 40
      // the margin is 41 / 2 = 20 and the text starts at 40.
      Margin = (Client1 - (Glyph1 + Spacing + Text1) + 1) / 2;
    } else if (Spacing == -1) {
      // Centres the text in what lies beyond the glyph: with client 100, margin 4, glyph 16 and
      // text 40 the spacing is (80 - 40) / 2 = 20.
      Spacing = ((Client1 - Margin - Glyph1) - Text1) / 2;
    }
    switch (Layout) {
      case ablGlyphLeft:
        GlyphPos.X = Margin;
        TextPos.X = Margin + Glyph.X + Spacing;
        break;
      case ablGlyphRight:
        // Measured back from the far edge: with client 100, margin 20, glyph 16, spacing 4 and
        // text 40 the glyph lands at 64 and the text at 20.
        GlyphPos.X = ClientSize.X - Margin - Glyph.X;
        TextPos.X = GlyphPos.X - Spacing - TextSize.X;
        break;
      case ablGlyphTop:
        GlyphPos.Y = Margin;
        TextPos.Y = Margin + Glyph.Y + Spacing;
        break;
      default:
        GlyphPos.Y = ClientSize.Y - Margin - Glyph.Y;
        TextPos.Y = GlyphPos.Y - Spacing - TextSize.Y;
        break;
    }
  }
  TLayout L;
  L.GlyphPos = {GlyphPos.X + Client.Left, GlyphPos.Y + Client.Top};
  L.TextRect = ctl::Offset(Text, Client.Left + TextPos.X, Client.Top + TextPos.Y);
  return L;
}

TRect TuiButtonGlyph::DrawPicFace(TCanvas* Canvas, const TRect& Client, const TRect& TileRect, Cardinal TextFlags,
                                  Integer State, TuiTextStyle TextStyle, bool DisabledShadow, Integer Spacing,
                                  Integer Margin, TuiButtonLayout Layout, const std::string& Caption) {
  // The layout is computed even for tiles, which ignore the glyph position, because the caption
  // needs its rectangle. DrawItem also uses the returned rectangle to place the absWin31 focus
  // frame.
  const TLayout L = CalcPicLayout(Canvas, Client, TextFlags, Caption, Layout, Margin, Spacing);
  if (Layout == ablGlyphTiled) DrawTiled(Canvas, TileRect, State);
  else DrawPicGlyph(Canvas, L.GlyphPos, State);
  DrawPicCaption(Canvas, Caption, L.TextRect, State, TextStyle, DisabledShadow, TextFlags);
  return L.TextRect;
}

void TuiButtonGlyph::DrawPicGlyph(TCanvas* Canvas, TPoint Pos, Integer State) {
  const TPoint Size = GlyphSize();
  if (Size.X <= 0 || Size.Y <= 0) return;
  // The build has to come before the test of FList, since it may be what creates the list.
  const Integer Index = BuildStateImage(State);
  if (Index < 0 || !FList) return;
  const TColor OldBk = FList->BkColor();
  FList->SetBkColor(FFaceColor);
  FList->Draw(Canvas, Pos.X, Pos.Y, Index, dsNormal, itImage);
  FList->SetBkColor(OldBk);
}

void TuiButtonGlyph::DrawTiled(TCanvas* Canvas, const TRect& TileRect, Integer State) {
  const TPoint Size = GlyphSize();
  // A zero cell size must stop here: the loops below advance by it and would not end.
  if (Size.X <= 0 || Size.Y <= 0) return;
  const Integer Index = BuildStateImage(State);
  if (Index < 0 || !FList) return;
  // Plain integers: a tile area wider than 16 bits must still end.
  for (Integer Y = TileRect.Top; Y < TileRect.Bottom; Y += Size.Y)
    for (Integer X = TileRect.Left; X < TileRect.Right; X += Size.X)
      FList->Draw(Canvas, X, Y, Index, dsTransparent, itImage);
}

// Rect is the measured text rectangle. A disabled caption ignores TextStyle and returns early;
// otherwise the relief copies are painted first and the font colour goes on top.
void TuiButtonGlyph::DrawPicCaption(TCanvas* Canvas, const std::string& Caption, TRect Rect, Integer State,
                                    TuiTextStyle TextStyle, bool DisabledShadow, Cardinal TextFlags) {
  if (Caption.empty()) return;
  Canvas->Brush()->SetStyle(bsClear);
  HDC Dc = Canvas->Handle();
  SetBkMode(Dc, TRANSPARENT);
  auto Draw = [&](TColor Colour, TRect R, Cardinal Flags) {
    SetTextColor(Dc, static_cast<COLORREF>(ColorToRGB(Colour)));
    DrawText(Dc, Caption, R, Flags);
  };
  if (State == pbsDisabled) {
    if (DisabledShadow) {
      // The white copy lies one pixel down and right beneath the grey one, which gives the text an
      // engraved look.
      Draw(clWhite, ctl::Offset(Rect, 1, 1), TextFlags | DT_CENTER | DT_VCENTER);
      Draw(Grey, Rect, TextFlags | DT_CENTER | DT_VCENTER);
    } else {
      Draw(clBtnShadow, Rect, 0);
    }
    return;
  }
  const Cardinal Flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (TextStyle == tsRaised) {
    // Raised text has its shadow below right and its light above left; lowered text swaps the two
    // colours.
    Draw(clBtnShadow, ctl::Offset(Rect, 1, 1), Flags);
    Draw(clBtnHighlight, ctl::Offset(Rect, -1, -1), Flags);
  } else if (TextStyle == tsLowered) {
    Draw(clBtnHighlight, ctl::Offset(Rect, 1, 1), Flags);
    Draw(clBtnShadow, ctl::Offset(Rect, -1, -1), Flags);
  }
  Draw(Canvas->Font()->Color(), Rect, Flags);
}

// ===========================================================================
// Frames

TRect DrawButtonFrame(TCanvas* Canvas, const TRect& Rect, TuiButtonStyle Style, bool NoFill, TColor Color,
                      bool IsDefault, bool Pressed, bool Corners, bool Hot, bool Popup) {
  TRect R = Rect;
  HDC Dc = Canvas->Handle();
  if (!NoFill) ctl::FillSolid(Dc, R, Color);
  // A popup button at rest shows a bare face; its edges appear when it is hot, pressed or default.
  if (Popup && !Pressed && !Hot && !IsDefault) return R;
  if (Style == absAutoDetect) Style = absNew;

  // Recessed styles leave a one-pixel gap after their first edge.
  const bool Recessed = Style >= absRecessed;
  // Maps a recessed style to its framed counterpart by a fixed distance, so both groups must stay
  // in the same order in the enumeration.
  if (Recessed) Style = static_cast<TuiButtonStyle>(Style - (absRecessed - absFramed));
  Integer Steps = 0;
  auto Step = [&] {
    // Only the first edge is followed by the gap. From 0..75 the edge leaves 1..74, the gap 2..73,
    // and the second edge is drawn from there.
    if (Recessed && ++Steps == 1) R = ctl::Inflate(R, -1, -1);
  };
  auto Edge = [&](Cardinal E, Cardinal Flags = 0) {
    DrawEdge(Dc, R, E, BF_RECT | BF_ADJUST | Flags);
    Step();
  };
  auto Frame = [&](TColor A, TColor B) {
    ctl::Frame3D(Dc, R, A, B, 1);
    Step();
  };
  auto ShadowLine = [&] {
    // Takes the bottom row for a shadow line and shortens R, so that whatever is drawn next sits
    // above it.
    ctl::FillSolid(Dc, {R.Left - 1, R.Bottom - 1, R.Right, R.Bottom}, clBtnShadow);
    --R.Bottom;
  };
  switch (Style) {
    case absNew:
      if (Pressed) {
        if (IsDefault) {
          Edge(BDR_RAISEDOUTER, BF_MONO);
          Edge(BDR_RAISEDOUTER, BF_FLAT);
        } else {
          Edge(EDGE_SUNKEN, BF_SOFT);
        }
      } else {
        if (IsDefault) Edge(BDR_RAISEDOUTER, BF_MONO);
        Edge(BDR_RAISEDOUTER, BF_SOFT);
        DrawEdge(Dc, R, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST | BF_SOFT);
      }
      break;
    case absWin31: {
      Edge(BDR_RAISEDOUTER, BF_FLAT | BF_MONO);
      if (Corners) {
        // Repainting the four corner pixels in the face colour rounds off the black outline. Rect
        // is used because R has already shrunk past them.
        const COLORREF C = static_cast<COLORREF>(ColorToRGB(Color));
        SetPixelV(Dc, Rect.Left, Rect.Top, C);
        SetPixelV(Dc, Rect.Right - 1, Rect.Top, C);
        SetPixelV(Dc, Rect.Left, Rect.Bottom - 1, C);
        SetPixelV(Dc, Rect.Right - 1, Rect.Bottom - 1, C);
      }
      if (IsDefault) Edge(BDR_RAISEDOUTER, BF_FLAT | BF_MONO);
      if (Pressed) {
        // A pressed button gets a shade at the left and top only, and R shrinks on just those two
        // sides.
        DrawEdge(Dc, R, BDR_SUNKENINNER, BF_LEFT | BF_TOP | BF_ADJUST | BF_SOFT);
      } else {
        Edge(BDR_RAISEDINNER);
        Edge(BDR_RAISEDINNER);
      }
      break;
    }
    case absThin: Edge(Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER); break;
    case absThinBlack: Edge(Pressed ? BDR_SUNKENOUTER : BDR_RAISEDOUTER, BF_SOFT); break;
    case absThinGray:
      if (Pressed) Frame(clBtnShadow, FrameGrey);
      else Frame(FrameGrey, clBtnShadow);
      break;
    case absThinHighlight:
      if (Pressed) Edge(BDR_SUNKENOUTER, BF_SOFT);
      else if (Hot) Edge(BDR_RAISEDOUTER, BF_SOFT);
      else Edge(BDR_RAISEDINNER);
      break;
    case absMidHighlight:
    case absThickHighlight:
      if (Pressed) {
        Edge(BDR_SUNKENOUTER, BF_SOFT);
        Frame(clBtnShadow, FrameGrey);
      } else if (Hot) {
        if (Style == absThickHighlight) ShadowLine();
        Edge(BDR_RAISEDOUTER, BF_SOFT);
        Frame(FrameGrey, clBtnShadow);
      } else {
        Edge(BDR_RAISEDINNER);
        if (Style == absThickHighlight) ShadowLine();
      }
      break;
    case absFramed:
      Edge(BDR_SUNKENOUTER);
      Edge(Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
      break;
    case absFramedBlack:
      Edge(BDR_SUNKENOUTER, BF_SOFT);
      Edge(Pressed ? BDR_SUNKENOUTER : BDR_RAISEDOUTER, BF_SOFT);
      break;
    case absFramedRaised:
      if (Pressed) {
        Edge(BDR_SUNKENOUTER);
        Edge(BDR_SUNKENOUTER);
      } else {
        Edge(BDR_SUNKENOUTER, BF_SOFT);
        Edge(BDR_RAISEDOUTER, BF_SOFT);
        Frame(FrameGrey, clBtnShadow);
      }
      break;
    case absFramedHighlight:
      Edge(BDR_SUNKENOUTER);
      Edge(Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER);
      if (Hot && !Pressed) Frame(FrameGrey, clBtnShadow);
      break;
    case absFramedBlackHighlight:
      Edge(BDR_SUNKENOUTER, BF_SOFT);
      Edge(Pressed ? BDR_SUNKENOUTER : BDR_RAISEDOUTER, BF_SOFT);
      if (Hot && !Pressed) Frame(FrameGrey, clBtnShadow);
      break;
    default: break;
  }
  return R;
}

// ===========================================================================
// The action link

TuiPicBtnActionLink::TuiPicBtnActionLink(TuiPicBtn* AClient) : TControlActionLink(AClient), FButton(AClient) {}

// The link holds while button and action show the same index. Once the button has been given an
// index of its own, later changes of the action leave it alone.
bool TuiPicBtnActionLink::IsImageIndexLinked() {
  return TControlActionLink::IsImageIndexLinked() && CustomAction() &&
         CustomAction()->ImageIndex() == FButton->ImageIndex();
}

void TuiPicBtnActionLink::SetImageIndex(Integer Value) {
  if (IsImageIndexLinked()) FButton->SetImageIndex(Value);
}

// ===========================================================================
// The button

TuiPicBtn::TuiPicBtn(TComponent* AOwner)
    : TButton(AOwner), FCanvas(std::make_unique<TCanvas>()), FGlyph(std::make_unique<TuiButtonGlyph>()) {
  FGlyph->SetOnChange(TNotifyEvent(this, &TuiPicBtn::GlyphChanged));
  SetParentColor(false);
}

// Detaching the handler first keeps anything the glyph raises during its own destruction from
// reaching a half-destroyed button.
TuiPicBtn::~TuiPicBtn() { FGlyph->SetOnChange(nullptr); }

void TuiPicBtn::GlyphChanged(TObject*) {
  if (!ComponentState().Contains(csDestroying)) Invalidate();
}

void TuiPicBtn::CreateParams(TCreateParams& Params) {
  TButton::CreateParams(Params);
  // The type bits hold one button kind as a number, not separate flags, so they must be cleared
  // before the owner-draw kind is set. The default look then comes from ODS_DEFAULT in DrawItem.
  Params.Style = (Params.Style & ~Cardinal(BS_TYPEMASK)) | BS_OWNERDRAW;
}

// Prepares the cell for the resting state ahead of the first paint; the other states are built
// when they are first drawn.
void TuiPicBtn::BuildCurrentImage() { FGlyph->BuildStateImage(Enabled() ? pbsNormal : pbsDisabled); }

void TuiPicBtn::CreateWnd() {
  TButton::CreateWnd();
  BuildCurrentImage();
}

// These properties affect placement and frame, not the stored cells, so a repaint is enough and
// the images are kept.
#define PICBTN_SETTER(Name, Type)          \
  void TuiPicBtn::Set##Name(Type Value) { \
    if (F##Name == Value) return;         \
    F##Name = Value;                      \
    Invalidate();                         \
  }
PICBTN_SETTER(Style, TuiButtonStyle)
PICBTN_SETTER(TextStyle, TuiTextStyle)
PICBTN_SETTER(Layout, TuiButtonLayout)
PICBTN_SETTER(Spacing, Integer)
PICBTN_SETTER(Popup, bool)
#undef PICBTN_SETTER

void TuiPicBtn::SetMargin(Integer Value) {
  // -1 is the lowest value and asks for automatic placement; anything below it is ignored.
  if (Value < -1 || Value == FMargin) return;
  FMargin = Value;
  Invalidate();
}

void TuiPicBtn::SetNumGlyphs(Integer Value) {
  // Values above 5 are clamped here, whereas ChangeNumGlyphs would turn them into 1. Zero and
  // negative values still end up as 1 there.
  if (Value > 5) Value = 5;
  if (Value == FGlyph->NumGlyphs()) return;
  FGlyph->ChangeNumGlyphs(Value);
  Invalidate();
}

void TuiPicBtn::SetPictureHighlight(TuiGlyphHighlight Value) {
  if (Value == FGlyph->PictureHighlight()) return;
  FGlyph->SetPictureHighlight(Value);
  Repaint();
}

void TuiPicBtn::SetDisabledShadow(bool Value) {
  if (FDisabledShadow == Value) return;
  FDisabledShadow = Value;
  if (!Enabled()) Invalidate();
}

void TuiPicBtn::SetImages(TCustomImageList* Value) {
  if (Images() == Value) return;
  // The free notification lets Notification clear the pointer when the list is destroyed before
  // the button, so it has to follow each change of list.
  if (Images()) Images()->RemoveFreeNotification(this);
  FGlyph->SetImages(Value);
  if (Value) Value->FreeNotification(this);
  RederiveNumGlyphs();
}

void TuiPicBtn::SetImageIndex(Integer Value) {
  if (Value == ImageIndex()) return;
  FGlyph->SetImageIndex(Value);
  RederiveNumGlyphs();
}

void TuiPicBtn::RederiveNumGlyphs() {
  // The count is taken from the picture's shape, but ChangeNumGlyphs makes it 1 while a valid list
  // image is shown. A count set by hand is replaced whenever the list or index changes.
  FGlyph->ChangeNumGlyphs(GlyphsInStrip(Picture()->Width(), Picture()->Height()));
}

void TuiPicBtn::SetSoundList(TuiCustomWaveList* Value) {
  if (FSoundList == Value) return;
  if (FSoundList) FSoundList->RemoveFreeNotification(this);
  FSoundList = Value;
  if (FSoundList) FSoundList->FreeNotification(this);
}

void TuiPicBtn::Notification(TComponent* AComponent, TOperation Operation) {
  TButton::Notification(AComponent, Operation);
  // Both lists belong to others. On removal the pointers must be cleared, or the next sound or
  // paint would use a destroyed object.
  if (Operation != opRemove) return;
  if (AComponent == FSoundList) FSoundList = nullptr;
  if (AComponent == Images()) FGlyph->SetImages(nullptr);
}

// Must name each style whose frame depends on Hot in DrawButtonFrame, with its recessed twin; a
// style left out would not change its look when the mouse enters or leaves.
bool TuiPicBtn::NeedsHoverRepaint() const {
  if (FPopup || FGlyph->PictureHighlight() != aghNormal) return true;
  switch (FStyle) {
    case absThinHighlight:
    case absMidHighlight:
    case absThickHighlight:
    case absFramedHighlight:
    case absFramedBlackHighlight:
    case absRecessedHighlight:
    case absRecessedBlackHighlight: return true;
    default: return false;
  }
}

// --- Mouse ---------------------------------------------------------------------

void TuiPicBtn::MouseEnter() {
  // The FMouseInside test keeps the sound from playing twice, since RecheckPopupHover may call
  // this as well. Nothing happens while a window of this thread holds the mouse capture.
  if (!Application || !Application->Active() || FMouseInside || !Enabled() || DragMode() == dmAutomatic ||
      GetCapture())
    return;
  FMouseInside = true;
  if (NeedsHoverRepaint()) Invalidate();
  if (FSoundOver >= 0 && FSoundList) FSoundList->PlaySoundAt(FSoundOver);
  TButton::MouseEnter();
}

void TuiPicBtn::MouseLeave() {
  // Cleared before the tests, so that a button disabled or captured in the meantime does not stay
  // hot at its next paint.
  FMouseInside = false;
  if (!Enabled() || DragMode() == dmAutomatic || GetCapture()) return;
  if (NeedsHoverRepaint()) Invalidate();
  TButton::MouseLeave();
}

void TuiPicBtn::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TButton::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && Enabled() && FSoundDown >= 0 && FSoundList) FSoundList->PlaySoundAt(FSoundDown);
}

void TuiPicBtn::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TButton::MouseUp(Button, Shift, X, Y);
  // While the mouse is captured, entering and leaving are not fully handled, so a popup button
  // compares its hover state with the real pointer position after the release.
  RecheckPopupHover();
}

void TuiPicBtn::RecheckPopupHover() {
  if (!FPopup || !HandleAllocated()) return;
  TPoint P;
  GetCursorPos(&P);
  // Asks which window is under the pointer instead of testing the rectangle, so a button covered
  // by another window counts as left.
  const bool Over = WindowFromPoint(P) == Handle();
  if (Over && !FMouseInside) MouseEnter();
  else if (!Over && FMouseInside) MouseLeave();
}

// --- Actions ---------------------------------------------------------------------

std::unique_ptr<TControlActionLink> TuiPicBtn::CreateActionLink() {
  return std::make_unique<TuiPicBtnActionLink>(this);
}

void TuiPicBtn::ActionChange(TBasicAction* Sender, bool CheckDefaults) {
  TButton::ActionChange(Sender, CheckDefaults);
  // With CheckDefaults set, an index the button already has is kept, and the action's index is
  // taken only in place of -1.
  if (auto* A = dynamic_cast<TCustomAction*>(Sender))
    if (!CheckDefaults || ImageIndex() == -1) SetImageIndex(A->ImageIndex());
}

// --- Drawing -----------------------------------------------------------------------

void TuiPicBtn::DrawItem(const DRAWITEMSTRUCT& Item) {
  if (ComponentState().Contains(csDestroying)) return;
  TCanvas* C = FCanvas.get();
  // The device context is lent for this one request. It is detached again at the end so that the
  // canvas does not keep a handle that is no longer valid.
  C->SetHandle(Item.hDC);
  const bool Hot = Enabled() && FMouseInside;
  const bool Pressed = Item.itemState & ODS_SELECTED;
  const bool Focus = Item.itemState & ODS_FOCUS;
  FIsDefaultLook = Item.itemState & ODS_DEFAULT;
  // The first match wins: disabled, pressed, highlighted, normal. Keyboard focus and the default
  // look highlight the glyph just as the mouse does.
  const Integer State =
      !Enabled() ? pbsDisabled : Pressed ? pbsPressed : (Hot || Focus || FIsDefaultLook) ? pbsHighlighted : pbsNormal;
  // The face fill can be left out when tiles cover the area and the picture's transparent colour
  // is the face colour anyway.
  const bool NoFill = FLayout == ablGlyphTiled && FGlyph->TransparentColor() == Color() && Picture()->Graphic();
  const TRect Client = ClientRect();
  // Has to precede DrawPicFace, so that the cells are built on the present colour. An unchanged
  // colour costs nothing and keeps them.
  FGlyph->SetFaceColor(Color());
  DrawButtonFrame(C, Client, FStyle, NoFill, Color(), FIsDefaultLook || Focus, Pressed, true, Hot, FPopup);
  TRect R1 = ctl::Inflate(Client, -1, -1), R2 = Client;
  C->SetFont(Font());
  // Glyph, tiles and caption move one pixel down and right with the press, while the frame stays
  // in place.
  if (Pressed) {
    R1 = ctl::Offset(R1, 1, 1);
    R2 = ctl::Offset(R2, 1, 1);
  }
  const TRect R3 = FGlyph->DrawPicFace(C, R1, R2, 0, State, FTextStyle, FDisabledShadow, FSpacing, FMargin, FLayout,
                                       Caption());
  // Tiles are whole cells and can run over the right and bottom edges, so the edges are drawn
  // again without the fill.
  DrawButtonFrame(C, Client, FStyle, true, Color(), FIsDefaultLook || Focus, Pressed, true, Hot, FPopup);
  if (Focus) {
    // The absWin31 style frames the caption; the others inset the client area by 4, so 75x25 gives
    // 4,4 to 71,21.
    const TRect F = FStyle == absWin31 ? ctl::Inflate(R3, 2, 1) : ctl::Inflate(Client, -4, -4);
    HDC Dc = C->Handle();
    SetTextColor(Dc, 0);
    SetBkColor(Dc, static_cast<COLORREF>(ColorToRGB(Color())));
    DrawFocusRect(Dc, F);
  }
  C->SetHandle(nullptr);
}

void TuiPicBtn::Dispatch(TMessage& Message) {
  if (HandleOwnerDrawRequest(this, Message, [this](const DRAWITEMSTRUCT& Item) { DrawItem(Item); })) return;
  switch (Message.Msg) {
    case CM_COLORCHANGED:
      FGlyph->SetFaceColor(Color());
      // SetFaceColor returns early when the value is unchanged, so the cells are also dropped
      // explicitly here.
      FGlyph->ReleaseImages();
      if (HandleAllocated()) BuildCurrentImage();
      break;
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
      // The base class handles the message first, and the repaint then shows the new state.
      // Returning here keeps the message from being passed on twice.
      TButton::Dispatch(Message);
      if (!ComponentState().Contains(csDestroying)) Invalidate();
      return;
    default: break;
  }
  TButton::Dispatch(Message);
}

void TuiPicBtn::Publish(TPublisher<TuiPicBtn>& P) {
  using B = TuiPicBtn;
  P.Property("Style", &B::Style, &B::SetStyle).Default(absAutoDetect);
  P.Property("TextStyle", &B::TextStyle, &B::SetTextStyle).Default(tsNormal);
  // The order matters to a reader that sets properties in sequence: a new picture resets
  // TransparentColor, and Picture, ImageIndex and Images each derive NumGlyphs again, so the
  // dependent properties come after them.
  P.Property("Picture", &B::Picture, &B::SetPicture);
  P.Property("PictureHighlight", &B::PictureHighlight, &B::SetPictureHighlight).Default(aghNormal);
  P.Property("Popup", &B::Popup, &B::SetPopup).Default(false);
  P.Property("TransparentColor", &B::TransparentColor, &B::SetTransparentColor)
      .Type(TColorTypeInfo())
      .Stored(&B::IsTransparentColorStored);
  P.Property("Color", &B::Color, &B::SetColor).Type(TColorTypeInfo()).Default(clBtnFace);
  P.Property("ParentColor", &B::ParentColor, &B::SetParentColor).Default(false);
  P.Property("DisabledShadow", &B::DisabledShadow, &B::SetDisabledShadow).NoDefault();
  P.Property("ImageIndex", &B::ImageIndex, &B::SetImageIndex).Default(-1);
  P.Property("Images", &B::Images, &B::SetImages);
  P.Property("Layout", &B::Layout, &B::SetLayout).Default(ablGlyphLeft);
  P.Property("Margin", &B::Margin, &B::SetMargin).Default(-1);
  P.Property("NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(1);
  P.Property("Spacing", &B::Spacing, &B::SetSpacing).Default(4);
  P.Property("SoundList", &B::SoundList, &B::SetSoundList);
  // -1 means no sound, as the mouse handlers play an entry only for an index of 0 or more.
  P.Property("SoundDown", &B::SoundDown, &B::SetSoundDown).Default(-1);
  P.Property("SoundOver", &B::SoundOver, &B::SetSoundOver).Default(-1);
}
