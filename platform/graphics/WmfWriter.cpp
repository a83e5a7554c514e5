// The placeable 16-bit metafile form of an enhanced metafile.
//
// The enhanced metafile is played onto a DC that draws nothing; a recorder
// on that DC writes each drawing call as 16-bit records in the DC's device
// units, which the playback has scaled so that the picture fits 16-bit
// coordinates. The state a call draws with (objects, colours, modes, clip)
// is read from the DC just before the call, so world transforms and saved
// states need no records of their own.
#include "platform/graphics/EmfInternal.h"

#include "platform/graphics/qt_Gdi.h"
#include "platform/rtl/CodePages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

using emf::TByteWriter;

// Replays an enhanced metafile and writes what it draws as 16-bit records behind a placeable
// header. EnhMetaFileToPlaceableWmf sizes the picture, plays it and adds the headers last, since
// they need the final length, slot count and largest record. During playback Record receives the
// calls, has SyncClip and SyncState write the state that differs from what was last written, then
// maps the coordinates and writes the drawing record. The remembered state must match what a
// player of the file would hold, so a clip change, which restores the saved state, also forgets
// colours and modes.
enum : Word {
  META_EOF = 0x0000, META_SAVEDC = 0x001E, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104, META_SETPOLYFILLMODE = 0x0106, META_RESTOREDC = 0x0127,
  META_SELECTOBJECT = 0x012D, META_SETTEXTALIGN = 0x012E, META_DELETEOBJECT = 0x01F0,
  META_SETBKCOLOR = 0x0201, META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C, META_LINETO = 0x0213, META_MOVETO = 0x0214,
  META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC, META_POLYGON = 0x0324, META_POLYLINE = 0x0325,
  META_INTERSECTCLIPRECT = 0x0416, META_ELLIPSE = 0x0418, META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F, META_POLYPOLYGON = 0x0538, META_ROUNDRECT = 0x061C, META_PATBLT = 0x061D,
  META_ARC = 0x0817, META_PIE = 0x081A, META_CHORD = 0x0830, META_EXTTEXTOUT = 0x0A32,
  META_STRETCHDIB = 0x0F43
};

// A coordinate sum kept within 32 bits: replayed calls may carry any values.
Integer Sum(Int64 A, Int64 B) { return static_cast<Integer>(std::clamp<Int64>(A + B, INT32_MIN, INT32_MAX)); }

// Rounds to the nearest 16-bit value and holds what lies outside at the ends: 40000 becomes 32767.
// The negated comparisons also catch NaN, which fails any ordered comparison and so gives -32768
// before lround sees it.
SmallInt Clamp16(double V) {
  if (!(V > -32768)) return -32768;
  if (!(V < 32767)) return 32767;
  return static_cast<SmallInt>(std::lround(V));
}

// A pen as its record holds it, already scaled and with its colour resolved. Comparing these
// rather than handles lets two pens that come out the same share one object.
struct TPenDesc {
  Word Style = 0;
  SmallInt Width = 0;
  COLORREF Color = 0;
  friend bool operator==(const TPenDesc&, const TPenDesc&) = default;
};
struct TBrushDesc {
  Word Style = 0;
  COLORREF Color = 0;
  Word Hatch = 0;
  friend bool operator==(const TBrushDesc&, const TBrushDesc&) = default;
};
struct TFontDesc {
  SmallInt Height = 0, Width = 0, Escapement = 0, Orientation = 0, Weight = 0;
  Byte Flags[8] = {};
  // Compared over all 32 bytes, so the zeros after a short name are part of what makes two fonts
  // equal.
  char Face[32] = {};
  friend bool operator==(const TFontDesc& A, const TFontDesc& B) {
    return A.Height == B.Height && A.Width == B.Width && A.Escapement == B.Escapement &&
           A.Orientation == B.Orientation && A.Weight == B.Weight && std::memcmp(A.Flags, B.Flags, 8) == 0 &&
           std::memcmp(A.Face, B.Face, 32) == 0;
  }
};

// Gives the playback DC a size to scale into, with no bitmap behind it.
class TNoPixels : public TGdiSurface {
public:
  TSize Size;
  TDibImage* Image() override { return nullptr; }
  TSize DeviceSize() override { return Size; }
};

// Out holds only the records; the caller puts the headers before them. MaxRecord and Objects feed
// the file header and never shrink. The slots, descriptions and last written values mirror what a
// player would have at the same point.
class TWmfRecorder final : public TGdiRecorder {
public:
  explicit TWmfRecorder(HDC Dc) : FDc(Dc) {}
  TByteWriter Out;
  Cardinal MaxRecord = 0;
  Word Objects = 0;

  // A record: size in words, function, parameters.
  void Rec(Word Function, std::initializer_list<Integer> Words) {
    // The 3 words are the 32-bit size and the function, so a move with two parameters has size 5.
    const Cardinal Size = 3 + static_cast<Cardinal>(Words.size());
    Out.U32(Size);
    Out.U16(Function);
    for (Integer W : Words) Out.U16(static_cast<Word>(W));
    MaxRecord = std::max(MaxRecord, Size);
  }
  // A record whose parameters are already in Body (an even number of bytes).
  void Rec(Word Function, const TByteWriter& Body) {
    // Halving rounds down, so an odd Body would make the stated size a byte short of what is
    // written, and a reader would lose its place for the records after it.
    const Cardinal Size = 3 + static_cast<Cardinal>(Body.Size() / 2);
    Out.U32(Size);
    Out.U16(Function);
    Out.Bytes(Body.Data.data(), Body.Size());
    MaxRecord = std::max(MaxRecord, Size);
  }

  void Record(HDC, const TGdiCall& C) override;

private:
  HDC FDc;
  // WMF objects take the lowest free slot.
  std::vector<bool> FSlots;
  Integer FPenSlot = -1, FBrushSlot = -1, FFontSlot = -1;
  TPenDesc FPen;
  TBrushDesc FBrush;
  TFontDesc FFont;
  // Whether the objects in the three slots are known to be selected in the player. A clip change
  // clears it, because the state it restores dates from before they were selected.
  bool FSelectedValid = false;
  // Colours and modes as last written; -1: not written since the last restore.
  Int64 FTextColor = -1, FBkColor = -1, FBkMode = -1, FRop2 = -1, FFillMode = -1, FTextAlign = -1;
  bool FClipDirty = false;
  // The clip as last written, kept as a bounding box in device units. A clip call that leaves the
  // box as it was then costs no records.
  bool FHasClip = false;
  TRect FClip;

  // The create records carry no slot number, so this search has to arrive at the one the player
  // picks. With slots 0 to 2 in use a new pen takes 3; replacing the old pen then frees 0, and the
  // next object created goes there.
  Integer NewSlot() {
    for (size_t I = 0; I < FSlots.size(); ++I)
      if (!FSlots[I]) {
        FSlots[I] = true;
        return static_cast<Integer>(I);
      }
    FSlots.push_back(true);
    // The table grows only when no slot is free, so its length is the largest number of objects
    // alive at once.
    Objects = static_cast<Word>(std::min<size_t>(FSlots.size(), 0xFFFF));
    return static_cast<Integer>(FSlots.size() - 1);
  }
  // Selects the new object before deleting the old one, so that no object is deleted while
  // selected. New must be taken while the old slot still counts as used, since the create record
  // comes before the delete.
  void Replace(Integer& Slot, Integer New) {
    Rec(META_SELECTOBJECT, {New});
    if (Slot >= 0) {
      Rec(META_DELETEOBJECT, {Slot});
      FSlots[static_cast<size_t>(Slot)] = false;
    }
    Slot = New;
  }

  // Device units per logical unit along x. The length of a mapped vector is not disturbed by
  // rotation, and using 1000 units spreads the rounding of LPtoDP: an end at (600, 800) from an
  // origin at (0, 0) gives 1.0.
  double ScaleX() const {
    TPoint P[2] = {{0, 0}, {1000, 0}};
    LPtoDP(FDc, P, 2);
    return std::hypot(double(P[1].X) - P[0].X, double(P[1].Y) - P[0].Y) / 1000.0;
  }
  // The same along y, kept apart because the two scales can differ.
  double ScaleY() const {
    TPoint P[2] = {{0, 0}, {0, 1000}};
    LPtoDP(FDc, P, 2);
    return std::hypot(double(P[1].X) - P[0].X, double(P[1].Y) - P[0].Y) / 1000.0;
  }
  std::vector<TPoint> Map(const std::vector<TPoint>& P) const {
    std::vector<TPoint> D = P;
    if (!D.empty()) LPtoDP(FDc, D.data(), static_cast<Integer>(D.size()));
    return D;
  }
  TPoint Map(Integer X, Integer Y) const {
    TPoint P{X, Y};
    LPtoDP(FDc, &P, 1);
    return P;
  }
  // Expects device points. Here x goes first, unlike the move and line records, which put y first.
  void Points(TByteWriter& W, const std::vector<TPoint>& P) const {
    for (const TPoint& Q : P) {
      W.I16(Clamp16(Q.X));
      W.I16(Clamp16(Q.Y));
    }
  }

  void SyncClip();
  void SyncState(bool Pen, bool Brush, bool Font);
  void Box(Word Function, const TGdiCall& C, size_t Extra);
  void Text(const TGdiCall& C);
  void Blit(const TGdiCall& C, bool Stretch);
  void PathCall(const TGdiCall& C);
};

// Reduces the DC's clip region to its bounding box and writes it when it has changed. Calls that
// depend on no other state use this directly; the rest come through SyncState.
void TWmfRecorder::SyncClip() {
  if (!FClipDirty) return;
  FClipDirty = false;
  HRGN R = CreateRectRgn(0, 0, 0, 0);
  TRect Box{};
  // GetClipRgn returns 1 only when a clip region is set; 0 for none and -1 for failure both count
  // as unclipped.
  const bool Has = GetClipRgn(FDc, R) == 1;
  if (Has) GetRgnBox(R, &Box);
  DeleteObject(R);
  if (Has == FHasClip && (!Has || Box == FClip)) return;
  // A clip can only narrow: go back to the state saved at the start and
  // narrow from there. That also deselects the objects and resets colours.
  Rec(META_RESTOREDC, {-1});
  // The restore used up the saved state, so it is saved again for the next clip change and for the
  // restore at the end of the file.
  Rec(META_SAVEDC, {});
  // Restoring deselects the objects without deleting them, so their slots stay taken and SyncState
  // only has to select them again.
  FSelectedValid = false;
  FTextColor = FBkColor = FBkMode = FRop2 = FFillMode = FTextAlign = -1;
  FHasClip = Has;
  FClip = Box;
  if (Has) Rec(META_INTERSECTCLIPRECT, {Clamp16(Box.Bottom), Clamp16(Box.Right), Clamp16(Box.Top), Clamp16(Box.Left)});
}

// Brings the player's state up to that of the DC. Colours and modes are compared each time,
// objects only for the kinds asked for, so a line costs no brush. The clip goes first because a
// change there forgets the values compared below.
void TWmfRecorder::SyncState(bool WithPen, bool WithBrush, bool WithFont) {
  SyncClip();
  auto Colour = [&](Word Function, Int64& Last, COLORREF Now) {
    // Last is 64 bits wide so that -1 can mean unknown without matching a 32-bit colour.
    if (Last == static_cast<Int64>(Now)) return;
    Last = Now;
    // A colour takes two words, the low one first: 0x00123456 goes out as 0x3456 and 0x0012.
    Rec(Function, {static_cast<Integer>(Now & 0xFFFF), static_cast<Integer>(Now >> 16)});
  };
  auto Mode = [&](Word Function, Int64& Last, Integer Now) {
    if (Last == Now) return;
    Last = Now;
    Rec(Function, {Now});
  };
  Colour(META_SETTEXTCOLOR, FTextColor, gdi::ResolveColor(GetTextColor(FDc)));
  Colour(META_SETBKCOLOR, FBkColor, gdi::ResolveColor(GetBkColor(FDc)));
  Mode(META_SETBKMODE, FBkMode, GetBkMode(FDc));
  Mode(META_SETROP2, FRop2, GetROP2(FDc));
  Mode(META_SETPOLYFILLMODE, FFillMode, GetPolyFillMode(FDc));
  Mode(META_SETTEXTALIGN, FTextAlign, static_cast<Integer>(GetTextAlign(FDc)));

  if (WithPen) {
    TPenDesc D;
    HGDIOBJ P = GetCurrentObject(FDc, OBJ_PEN);
    if (GetObjectType(P) == OBJ_EXTPEN) {
      EXTLOGPEN E;
      GetExtLogPen(P, E);
      // Style, end cap and join share the one style word; the type bits lie above 16 bits and are
      // dropped.
      D.Style = static_cast<Word>(E.elpPenStyle & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK));
      if (D.Style == PS_USERSTYLE || D.Style == PS_ALTERNATE) D.Style = PS_DOT;
      // Only geometric widths follow the mapping: 20 at a scale of 0.5 becomes 10. Cosmetic pens
      // are written with width 0.
      D.Width = (E.elpPenStyle & PS_TYPE_MASK) == PS_GEOMETRIC ? Clamp16(E.elpWidth * ScaleX()) : 0;
      D.Color = gdi::ResolveColor(E.elpColor);
    } else {
      LOGPEN L;
      GetLogPen(P, L);
      D.Style = static_cast<Word>(L.lopnStyle & PS_STYLE_MASK);
      // Widths of 0 and 1 pass unscaled, so a thin line stays thin when the units are fine; 3 at a
      // scale of 2 becomes 6.
      D.Width = L.lopnWidth.x <= 1 ? static_cast<SmallInt>(L.lopnWidth.x) : Clamp16(L.lopnWidth.x * ScaleX());
      D.Color = gdi::ResolveColor(L.lopnColor);
    }
    if (FPenSlot < 0 || !(D == FPen)) {
      // The format holds the width as a point of which only x counts, hence the 0 after it.
      Rec(META_CREATEPENINDIRECT, {D.Style, D.Width, 0, static_cast<Integer>(D.Color & 0xFFFF),
                                   static_cast<Integer>(D.Color >> 16)});
      // NewSlot runs as the argument, before Replace frees the old slot, which matches the order
      // of the records.
      Replace(FPenSlot, NewSlot());
      FPen = D;
    } else if (!FSelectedValid) {
      // The pen is unchanged but may have been deselected by a clip change. Until FSelectedValid
      // is set this can select it once more than needed, which changes nothing.
      Rec(META_SELECTOBJECT, {FPenSlot});
    }
  }
  if (WithBrush) {
    TBrushDesc D;
    LOGBRUSH L;
    GetLogBrush(GetCurrentObject(FDc, OBJ_BRUSH), L);
    // Null and hatched brushes keep their style; the others, patterns included, become solid in
    // the colour lbColor gives.
    D.Style = static_cast<Word>(L.lbStyle == BS_NULL || L.lbStyle == BS_HATCHED ? L.lbStyle : BS_SOLID);
    D.Color = gdi::ResolveColor(L.lbColor);
    // Zero for brushes without a hatch, so that a leftover value does not make two equal brushes
    // differ.
    D.Hatch = static_cast<Word>(L.lbStyle == BS_HATCHED ? L.lbHatch : 0);
    if (FBrushSlot < 0 || !(D == FBrush)) {
      Rec(META_CREATEBRUSHINDIRECT, {D.Style, static_cast<Integer>(D.Color & 0xFFFF),
                                     static_cast<Integer>(D.Color >> 16), D.Hatch});
      Replace(FBrushSlot, NewSlot());
      FBrush = D;
    } else if (!FSelectedValid) {
      Rec(META_SELECTOBJECT, {FBrushSlot});
    }
  }
  if (WithFont) {
    LOGFONTW L;
    GetLogFont(GetCurrentObject(FDc, OBJ_FONT), L);
    TFontDesc D;
    // The sign survives the scaling: -12 at a scale of 2 becomes -24. In a LOGFONT it tells
    // character height (negative) from cell height (positive).
    D.Height = Clamp16(L.lfHeight * ScaleY());
    D.Width = Clamp16(L.lfWidth * ScaleX());
    D.Escapement = static_cast<SmallInt>(L.lfEscapement);
    D.Orientation = static_cast<SmallInt>(L.lfOrientation);
    D.Weight = static_cast<SmallInt>(L.lfWeight);
    const Byte F[8] = {L.lfItalic, L.lfUnderline, L.lfStrikeOut, L.lfCharSet, L.lfOutPrecision,
                       L.lfClipPrecision, L.lfQuality, L.lfPitchAndFamily};
    std::memcpy(D.Flags, F, 8);
    const std::string Face = Utf8ToCodePage(LogFontFaceName(L), 1252);
    // At most 31 bytes are copied, so the last byte of Face stays zero and ends the name.
    std::memcpy(D.Face, Face.data(), std::min<size_t>(Face.size(), 31));
    if (FFontSlot < 0 || !(D == FFont)) {
      // Five numbers, eight flag bytes and the name make 50 bytes, so the record is 3 + 25 = 28
      // words.
      TByteWriter B;
      for (SmallInt V : {D.Height, D.Width, D.Escapement, D.Orientation, D.Weight}) B.I16(V);
      B.Bytes(D.Flags, 8);
      B.Bytes(D.Face, 32);
      Rec(META_CREATEFONTINDIRECT, B);
      Replace(FFontSlot, NewSlot());
      FFont = D;
    } else if (!FSelectedValid) {
      Rec(META_SELECTOBJECT, {FFontSlot});
    }
  }
  // Only the kinds just synchronised are known to be selected again.
  if (WithPen && WithBrush && WithFont) FSelectedValid = true;
}

// Shapes given by a box (and corner sizes or arc points), parameters last
// to first as the format has them.
void TWmfRecorder::Box(Word Function, const TGdiCall& C, size_t Extra) {
  // This is the only caller that asks for all three kinds, and so the only one that lets SyncState
  // set FSelectedValid.
  SyncState(true, true, true);
  // A parameter the call does not have reads as 0.
  auto Int = [&](size_t I) { return I < C.Ints.size() ? C.Ints[I] : 0; };
  const TPoint A = Map(Int(0), Int(1)), B = Map(Int(2), Int(3));
  TByteWriter W;
  if (Extra == 2) {  // corner sizes
    // Corner sizes are lengths, so they take the scale of the mapping but not its offset.
    W.I16(Clamp16(Int(5) * ScaleY()));
    W.I16(Clamp16(Int(4) * ScaleX()));
  } else if (Extra == 4) {  // arc end, then arc start
    const TPoint S = Map(Int(4), Int(5)), E = Map(Int(6), Int(7));
    for (Integer V : {E.Y, E.X, S.Y, S.X}) W.I16(Clamp16(V));
  }
  for (Integer V : {B.Y, B.X, A.Y, A.X}) W.I16(Clamp16(V));
  Rec(Function, W);
}

// Writes the text in the code page of the selected font's character set, followed by its advances
// where they still match the bytes.
void TWmfRecorder::Text(const TGdiCall& C) {
  SyncState(false, false, true);
  auto Int = [&](size_t I) { return I < C.Ints.size() ? C.Ints[I] : 0; };
  const TPoint P = Map(Int(0), Int(1));
  // Other option bits are dropped; the rectangle below belongs to these two.
  const Cardinal Options = static_cast<Cardinal>(Int(2)) & (ETO_OPAQUE | ETO_CLIPPED);
  LOGFONTW L;
  GetLogFont(GetCurrentObject(FDc, OBJ_FONT), L);
  const std::string Bytes = Utf8ToCodePage(gdi::Utf16ToUtf8(C.Text), CharsetToCodePage(L.lfCharSet));
  // The count is a signed 16-bit number, so longer text is left out rather than cut.
  if (Bytes.size() > 0x7FFF) return;
  TByteWriter W;
  W.I16(Clamp16(P.Y));
  W.I16(Clamp16(P.X));
  W.I16(static_cast<SmallInt>(Bytes.size()));
  W.U16(static_cast<Word>(Options));
  if (Options && C.Ints.size() >= 7) {
    const TPoint A = Map(Int(3), Int(4)), B = Map(Int(5), Int(6));
    for (Integer V : {A.X, A.Y, B.X, B.Y}) W.I16(Clamp16(V));
  }
  W.Bytes(Bytes.data(), Bytes.size());
  // Records are counted in words, so odd text gets a padding byte. The count written above stays
  // that of the text: 5 bytes of text take up 6.
  if (Bytes.size() % 2) W.U8(0);
  // Advances only where each character is one byte.
  if (C.Counts.size() == C.Text.size() && Bytes.size() == C.Text.size()) {
    const double S = ScaleX();
    for (Integer D : C.Counts) W.I16(Clamp16(D * S));
  }
  Rec(META_EXTTEXTOUT, W);
}

// Writes a picture taken from another DC as one bitmap record, or as two when it needs a mask.
// Ints hold the target box and then the source corner; the stretching calls add the source size
// and have their last parameter at 8, where BitBlt has it at 6.
void TWmfRecorder::Blit(const TGdiCall& C, bool Stretch) {
  auto Int = [&](size_t I) { return I < C.Ints.size() ? C.Ints[I] : 0; };
  TDibImage* Img = GetDCImage(reinterpret_cast<HDC>(C.Object));
  if (!Img) return;
  SyncClip();
  const Integer Ws = Stretch ? Int(6) : Int(2), Hs = Stretch ? Int(7) : Int(3);
  // The source part is cut to the image so that no pixel outside it is read: 20 columns from
  // column 90 of an image 100 wide become 10. A size that ends up zero, as a negative one does,
  // writes nothing.
  const Integer Xs = std::clamp(Int(4), 0, Img->Width), Ys = std::clamp(Int(5), 0, Img->Height);
  const Integer W = std::clamp(Ws, 0, Img->Width - Xs), H = std::clamp(Hs, 0, Img->Height - Ys);
  if (W <= 0 || H <= 0) return;
  // The far corner is mapped as a point of its own, so pictures that share an edge still share it
  // after rounding.
  const TPoint A = Map(Int(0), Int(1)), B = Map(Sum(Int(0), Int(2)), Sum(Int(1), Int(3)));
  // A raster operation only for the plain copies; for the other two calls it carries the blend
  // flags or the transparent colour.
  const Cardinal Rop = Stretch ? static_cast<Cardinal>(Int(8)) : static_cast<Cardinal>(Int(6));
  // The source part as a 24-bit DIB, each pixel as Pixel gives it.
  auto Dib = [&](Cardinal DibRop, const std::function<COLORREF(Integer, Integer)>& Pixel) {
    const Integer Row = DibRowBytes(W, 24);
    TByteWriter P;
    P.U32(DibRop);
    P.U16(DIB_RGB_COLORS);
    // The parameters run backwards: source height, width, y and x, then the same for the target.
    // The source starts at 0, 0 because only the cut part is stored. Doubles let the difference of
    // two far points reach Clamp16 without overflow.
    for (double V : {double(H), double(W), 0.0, 0.0, double(B.Y) - A.Y, double(B.X) - A.X, double(A.Y), double(A.X)})
      P.I16(Clamp16(V));
    P.U32(40);
    P.I32(W);
    P.I32(H);
    P.U16(1);
    P.U16(24);
    P.U32(BI_RGB);
    P.U32(static_cast<Cardinal>(Row * H));
    P.I32(0);
    P.I32(0);
    P.U32(0);
    P.U32(0);
    // The positive height in the header means that rows are stored from the bottom up.
    for (Integer Y = H - 1; Y >= 0; --Y) {
      for (Integer X = 0; X < W; ++X) {
        const COLORREF Cl = Pixel(Xs + X, Ys + Y);
        P.U8(GetBValue(Cl));
        P.U8(GetGValue(Cl));
        P.U8(GetRValue(Cl));
      }
      // Rows end on a multiple of four bytes: 5 pixels take 15 bytes and one of padding. This also
      // keeps the record at whole words.
      for (Integer K = W * 3; K < Row; ++K) P.U8(0);
    }
    Rec(META_STRETCHDIB, P);
  };
  auto Colour = [&](Integer X, Integer Y) { return Img->GetColor(X, Y); };
  const std::string_view Name(C.Name);
  if (Name != "AlphaBlend" && Name != "TransparentBlt") {
    Dib(Rop, Colour);
    return;
  }
  // A WMF holds neither a blend nor a transparent colour. What lies under
  // the picture shows where it draws nothing, through a mask: the mask's
  // black clears the pixels the picture covers (AND), the picture's own
  // pixels, black where it is clear, go over them (OR). Clear are the
  // transparent colour, a per-pixel alpha of 0, or else the white of a
  // picture blended as a whole (its blank paper).
  const bool PerPixel = Name == "AlphaBlend" && ((Rop >> 8) & AC_SRC_ALPHA) != 0 && Img->BitCount == 32;
  const COLORREF Key = Name == "TransparentBlt" ? static_cast<COLORREF>(Rop) & 0xFFFFFF : 0xFFFFFF;
  auto IsClear = [&](Integer X, Integer Y) {
    // A mask knows no middle way: a pixel of alpha 1 is covered just as one of alpha 255 is.
    if (PerPixel) return Img->Row(Y)[4 * X + 3] == 0;
    return (Img->GetColor(X, Y) & 0xFFFFFF) == Key;
  };
  // These two must stay in this order: with the picture put down first, the black of the mask
  // would wipe it out again.
  Dib(SRCAND, [&](Integer X, Integer Y) { return IsClear(X, Y) ? COLORREF(0xFFFFFF) : COLORREF(0); });
  Dib(SRCPAINT, [&](Integer X, Integer Y) { return IsClear(X, Y) ? COLORREF(0) : Img->GetColor(X, Y); });
}

// Writes the current path as one record of polygons when it is filled, or as a polyline for each
// figure when it is only stroked. The path has to be read before the call runs, because the call
// uses it up.
void TWmfRecorder::PathCall(const TGdiCall& C) {
  std::vector<TPoint> P;
  std::vector<Byte> T;
  if (GetPath(FDc, P, T) <= 0) return;
  // Figures of device points; curves are sampled.
  std::vector<std::vector<TPoint>> Figures;
  std::vector<bool> Closed;
  for (size_t I = 0; I < P.size(); ++I) {
    const Byte Kind = T[I] & ~PT_CLOSEFIGURE;
    // A path that does not open with a move still gets a figure here, so the branches below can
    // rely on Figures.back().
    if (Kind == PT_MOVETO || Figures.empty()) {
      Figures.push_back({P[I]});
      Closed.push_back(false);
    } else if (Kind == PT_BEZIERTO && I + 2 < P.size()) {
      // The last point stored is the start of the curve; the next three are its two control points
      // and its end. Eight steps give seven points between and the end itself. From (0, 0) by (0,
      // 8) and (8, 8) to (8, 0), K = 4 gives (4, 6).
      const TPoint P0 = Figures.back().back(), P1 = P[I], P2 = P[I + 1], P3 = P[I + 2];
      for (int K = 1; K <= 8; ++K) {
        const double S = K / 8.0, U = 1 - S;
        Figures.back().push_back({static_cast<Integer>(std::lround(U * U * U * P0.X + 3 * U * U * S * P1.X + 3 * U * S * S * P2.X + S * S * S * P3.X)),
                                  static_cast<Integer>(std::lround(U * U * U * P0.Y + 3 * U * U * S * P1.Y + 3 * U * S * S * P2.Y + S * S * S * P3.Y))});
      }
      I += 2;
    } else {
      Figures.back().push_back(P[I]);
    }
    if (T[I] & PT_CLOSEFIGURE) Closed.back() = true;
  }
  size_t Total = 0;
  // One more for each figure, for the closing point a stroked one may gain.
  for (const auto& F : Figures) Total += F.size() + 1;
  if (Figures.size() > 0x7FFF || Total > 0x7FFF) return;  // beyond the 16-bit counts
  const bool Fill = std::string_view(C.Name) != "StrokePath";
  SyncState(true, Fill, false);
  // Polygons close themselves, so Closed matters only for the polylines further down.
  if (Fill) {
    TByteWriter W;
    W.U16(static_cast<Word>(Figures.size()));
    for (const auto& F : Figures) W.U16(static_cast<Word>(F.size()));
    for (const auto& F : Figures) Points(W, F);
    Rec(META_POLYPOLYGON, W);
    return;
  }
  for (size_t I = 0; I < Figures.size(); ++I) {
    std::vector<TPoint> F = Figures[I];
    // A polyline stays open unless its first point is repeated at the end.
    if (Closed[I]) F.push_back(F.front());
    TByteWriter W;
    W.U16(static_cast<Word>(F.size()));
    Points(W, F);
    Rec(META_POLYLINE, W);
  }
}

// Chooses the records for a call by its name; a name not listed here writes nothing. The DC still
// has the state from before the call, which is the state the call draws with.
void TWmfRecorder::Record(HDC, const TGdiCall& C) {
  const std::string_view N = C.Name ? C.Name : "";
  auto Int = [&](size_t I) { return I < C.Ints.size() ? C.Ints[I] : 0; };
  if (N == "RestoreDC" || N == "ExtSelectClipRgn" || N == "IntersectClipRect" || N == "ExcludeClipRect" ||
      N == "OffsetClipRgn" || N == "SelectClipPath") {
    // Read once the call has taken effect.
    FClipDirty = true;
    return;
  }
  if (N == "MoveToEx") {
    // Restoring the saved state also brings back an older current position, so a pending clip
    // change is written before the move.
    SyncClip();
    const TPoint P = Map(Int(0), Int(1));
    Rec(META_MOVETO, {Clamp16(P.Y), Clamp16(P.X)});
  } else if (N == "LineTo") {
    SyncState(true, false, false);
    const TPoint P = Map(Int(0), Int(1));
    Rec(META_LINETO, {Clamp16(P.Y), Clamp16(P.X)});
  } else if (N == "Polyline" || N == "PolylineTo" || N == "PolyBezier" || N == "PolyBezierTo") {
    SyncState(true, false, false);
    std::vector<TPoint> P = C.Points;
    // The To forms start from the current position, which is not among their points, so it is put
    // in front.
    if (N == "PolylineTo" || N == "PolyBezierTo") {
      TPoint Cur;
      GetCurrentPositionEx(FDc, &Cur);
      P.insert(P.begin(), Cur);
    }
    // A single point makes no line, and the count has to fit a signed 16-bit number.
    if (P.size() < 2 || P.size() > 0x7FFF) return;
    TByteWriter W;
    W.U16(static_cast<Word>(P.size()));
    Points(W, Map(P));
    Rec(META_POLYLINE, W);
    if (N == "PolylineTo" || N == "PolyBezierTo") {
      // A polyline record leaves the current position alone, while the To forms move it to their
      // end, so a move follows.
      const TPoint E = Map(P.back().X, P.back().Y);
      Rec(META_MOVETO, {Clamp16(E.Y), Clamp16(E.X)});
    }
  } else if (N == "PolyPolygon" || N == "Polygon" || N == "PolyPolyline") {
    const bool Lines = N == "PolyPolyline";
    SyncState(true, !Lines, false);
    const std::vector<TPoint> P = Map(C.Points);
    // Without counts, all the points form a single figure.
    const std::vector<Integer> Counts = C.Counts.empty() ? std::vector<Integer>{static_cast<Integer>(P.size())} : C.Counts;
    if (P.size() > 0x7FFF || Counts.size() > 0x7FFF) return;
    if (Lines) {
      // Each line goes out as a record of its own, with K the index of its first point: counts of
      // 3 and 2 take points 0 to 2 and 3 to 4. The counts must not add up to more than the points
      // there are.
      size_t K = 0;
      for (Integer Cn : Counts) {
        TByteWriter W;
        W.U16(static_cast<Word>(Cn));
        Points(W, std::vector<TPoint>(P.begin() + static_cast<std::ptrdiff_t>(K), P.begin() + static_cast<std::ptrdiff_t>(K + Cn)));
        Rec(META_POLYLINE, W);
        K += static_cast<size_t>(Cn);
      }
      return;
    }
    TByteWriter W;
    // A single figure takes the plain polygon record, which is one word shorter.
    if (Counts.size() == 1) {
      W.U16(static_cast<Word>(P.size()));
      Points(W, P);
      Rec(META_POLYGON, W);
      return;
    }
    W.U16(static_cast<Word>(Counts.size()));
    for (Integer Cn : Counts) W.U16(static_cast<Word>(Cn));
    Points(W, P);
    Rec(META_POLYPOLYGON, W);
  } else if (N == "Rectangle") {
    Box(META_RECTANGLE, C, 0);
  } else if (N == "Ellipse") {
    Box(META_ELLIPSE, C, 0);
  } else if (N == "RoundRect") {
    Box(META_ROUNDRECT, C, 2);
  } else if (N == "Arc" || N == "ArcTo") {
    Box(META_ARC, C, 4);
  } else if (N == "Pie") {
    Box(META_PIE, C, 4);
  } else if (N == "Chord") {
    Box(META_CHORD, C, 4);
  } else if (N == "PatBlt") {
    SyncState(false, true, false);
    const TPoint A = Map(Int(0), Int(1)), B = Map(Sum(Int(0), Int(2)), Sum(Int(1), Int(3)));
    const Cardinal Rop = static_cast<Cardinal>(Int(4));
    // The operation goes low word first, then height, width, y and x; PATCOPY, 0x00F00021, is
    // written as 0x0021 and 0x00F0.
    Rec(META_PATBLT, {static_cast<Integer>(Rop & 0xFFFF), static_cast<Integer>(Rop >> 16), Clamp16(double(B.Y) - A.Y),
                      Clamp16(double(B.X) - A.X), Clamp16(A.Y), Clamp16(A.X)});
  } else if (N == "FillRgn" || N == "PaintRgn" || N == "InvertRgn") {
    SyncState(false, true, false);
    // DSTINVERT flips the pixels already there, while PATCOPY lays down a brush. Each rectangle of
    // the region becomes a record of its own.
    const Cardinal Rop = N == "InvertRgn" ? DSTINVERT : PATCOPY;
    for (const TRect& R : GetRegionRects(C.Object))
      Rec(META_PATBLT, {static_cast<Integer>(Rop & 0xFFFF), static_cast<Integer>(Rop >> 16), Clamp16(double(R.Bottom) - R.Top),
                        Clamp16(double(R.Right) - R.Left), Clamp16(R.Top), Clamp16(R.Left)});
  } else if (N == "SetPixel") {
    // The pixel brings its own colour, so of the state only the clip matters.
    SyncClip();
    const TPoint P = Map(Int(0), Int(1));
    const Cardinal Cl = static_cast<Cardinal>(Int(2));
    Rec(META_SETPIXEL, {static_cast<Integer>(Cl & 0xFFFF), static_cast<Integer>(Cl >> 16), Clamp16(P.Y), Clamp16(P.X)});
  } else if (N == "ExtTextOutW") {
    Text(C);
  } else if (N == "BitBlt") {
    Blit(C, false);
  } else if (N == "StretchBlt" || N == "AlphaBlend" || N == "TransparentBlt") {
    Blit(C, true);
  } else if (N == "StrokePath" || N == "FillPath" || N == "StrokeAndFillPath") {
    PathCall(C);
  }
}

}  // namespace

// Returns the whole file as bytes, or none when the handle names no metafile. Inch is the wanted
// number of units per inch; 0 or less gives 1440.
std::vector<Byte> EnhMetaFileToPlaceableWmf(HENHMETAFILE MetaFile, Integer Inch) {
  TEnhMetaFileTag* M = emf::LookupMetaFile(MetaFile);
  if (!M) return {};
  const ENHMETAHEADER& H = M->Header;
  const TSize Size = emf::PictureSizeMM(H);
  double FrameW = Size.cx, FrameH = Size.cy;
  // The sizes count 2540 to the inch. At least 1 a side keeps an empty frame from dividing by zero
  // below.
  FrameW = std::max(FrameW, 1.0);
  FrameH = std::max(FrameH, 1.0);
  // Units per inch: as asked, or twips, but never so fine that the picture
  // leaves 16-bit coordinates.
  const double Fits = 32000.0 * 2540.0 / std::max(FrameW, FrameH);
  const Integer Units =
      std::max<Integer>(1, static_cast<Integer>(std::min<double>(Inch > 0 ? Inch : 1440, std::floor(Fits))));
  Integer W = std::max<Integer>(1, static_cast<Integer>(std::lround(FrameW * Units / 2540.0)));
  Integer Ht = std::max<Integer>(1, static_cast<Integer>(std::lround(FrameH * Units / 2540.0)));
  // A frame wider than 32000 inches passes 16 bits even at one unit per inch:
  // it is drawn into the largest extent they hold, and the header's box is
  // that extent rather than a number cut to 16 bits.
  if (const double Over = std::max(W, Ht) / 32000.0; Over > 1) {
    // Both sides shrink by the same factor to keep the shape: 64000 by 16000 has Over = 2 and
    // becomes 32000 by 8000.
    W = std::max<Integer>(1, static_cast<Integer>(std::lround(W / Over)));
    Ht = std::max<Integer>(1, static_cast<Integer>(std::lround(Ht / Over)));
  }

  TNoPixels Surface;
  Surface.Size = {W, Ht};
  HDC Dc = CreateSurfaceDC(&Surface);
  TWmfRecorder Rec(Dc);
  // The window is set up before the state is saved, so each later restore brings the mapping back
  // with the rest.
  Rec.Rec(META_SETMAPMODE, {MM_ANISOTROPIC});
  Rec.Rec(META_SETWINDOWORG, {0, 0});
  Rec.Rec(META_SETWINDOWEXT, {Ht, W});
  Rec.Rec(META_SAVEDC, {});  // the clip widens by going back to it
  SetDCRecorder(Dc, &Rec);
  emf::Play(Dc, *M, {0, 0, W, Ht});
  // The recorder comes off before the DC is deleted, and both happen while the local Rec and
  // Surface still exist.
  SetDCRecorder(Dc, nullptr);
  DeleteDC(Dc);
  // Closes the one save still open, since SyncClip saves again after each restore.
  Rec.Rec(META_RESTOREDC, {-1});
  Rec.Rec(META_EOF, {});

  TByteWriter Out;
  // The placeable header, its checksum the xor of its first ten words.
  TByteWriter P;
  P.U32(0x9AC6CDD7);
  P.U16(0);
  // Neither side passes 32000 by now, so the casts cut nothing.
  for (Integer V : {0, 0, W, Ht}) P.I16(static_cast<SmallInt>(V));
  P.U16(static_cast<Word>(Units));
  P.U32(0);
  Word Sum = 0;
  // The fields so far take 4 + 2 + 8 + 2 + 4 = 20 bytes, read here as words with the low byte
  // first.
  for (size_t I = 0; I < 20; I += 2) Sum ^= static_cast<Word>(P.Data[I] | (P.Data[I + 1] << 8));
  P.U16(Sum);
  Out.Bytes(P.Data.data(), P.Size());
  // Counts the 9 words of the header that follows and the records, but not the placeable header.
  const Cardinal Words = 9 + static_cast<Cardinal>(Rec.Out.Size() / 2);
  Out.U16(1);       // in memory
  Out.U16(9);       // header words
  Out.U16(0x0300);  // version
  Out.U32(Words);
  Out.U16(Rec.Objects);
  Out.U32(Rec.MaxRecord);
  Out.U16(0);
  Out.Bytes(Rec.Out.Data.data(), Rec.Out.Size());
  return std::vector<Byte>(Out.Data.begin(), Out.Data.end());
}
