// Turns the calls made on a recording DC into enhanced-metafile records.
#include "platform/graphics/EmfWriter.h"

#include "platform/graphics/qt_Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <unordered_map>

namespace emf {

namespace {

// Calls made on the recording DC arrive at Record, which hands them to RecordCall; KindOf turns
// the call's name into one of these kinds, and the switch there picks the record to write. Records
// are built in FOut between Begin, which notes the start, and End, which pads the record and fills
// in its size. Pens, brushes and fonts go through ObjectIndex, which shares equal ones and gives
// them table indexes for Select, while AddBounds gathers the device box of what is drawn. The
// constructor reserves the header's bytes, and Finish adds the closing record and fills the header
// in from the totals. Once Stop has run, later calls are ignored and Finish throws.
enum class TCallKind {
  Unknown, SaveDC, RestoreDC, SelectObject, SetDCBrushColor, SetDCPenColor, SetROP2, SetBkMode,
  SetBkColor, SetTextColor, SetTextAlign, SetPolyFillMode, SetStretchBltMode, SetArcDirection,
  SetBrushOrgEx, SetWorldTransform, SetMapMode, SetWindowOrgEx, SetViewportOrgEx,
  OffsetWindowOrgEx, OffsetViewportOrgEx, SetWindowExtEx, SetViewportExtEx, MoveToEx, LineTo,
  Polyline, PolylineTo, PolyBezier, PolyBezierTo, PolyPolyline, PolyPolygon, Polygon, Rectangle,
  RoundRect, Ellipse, Arc, ArcTo, Pie, Chord, FillRect, FrameRect, InvertRect, SetPixel,
  ExtFloodFill, FillRgn, PaintRgn, FrameRgn, InvertRgn, ExtSelectClipRgn, IntersectClipRect,
  ExcludeClipRect, OffsetClipRgn, BeginPath, EndPath, CloseFigure, AbortPath, StrokePath,
  FillPath, StrokeAndFillPath, WidenPath, FlattenPath, SelectClipPath, ExtTextOutW, TextOutW,
  BitBlt, StretchBlt, PatBlt, StretchDIBits, SetDIBitsToDevice, AlphaBlend, TransparentBlt,
  GradientFill, MaskBlt, GdiComment
};

// Finds the kind in two steps: a small per-thread cache indexed by the name's address, then the
// hash table. Several names may share a kind, as ModifyWorldTransform does with SetWorldTransform,
// so a kind doesn't tell which name was called. A null or unlisted name gives Unknown, which
// RecordCall counts as skipped.
TCallKind KindOf(const char* Name) {
  static const std::unordered_map<std::string_view, TCallKind> Kinds = {
      {"SaveDC", TCallKind::SaveDC}, {"RestoreDC", TCallKind::RestoreDC},
      {"SelectObject", TCallKind::SelectObject}, {"SetDCBrushColor", TCallKind::SetDCBrushColor},
      {"SetDCPenColor", TCallKind::SetDCPenColor}, {"SetROP2", TCallKind::SetROP2},
      {"SetBkMode", TCallKind::SetBkMode}, {"SetBkColor", TCallKind::SetBkColor},
      {"SetTextColor", TCallKind::SetTextColor}, {"SetTextAlign", TCallKind::SetTextAlign},
      {"SetPolyFillMode", TCallKind::SetPolyFillMode},
      {"SetStretchBltMode", TCallKind::SetStretchBltMode},
      {"SetArcDirection", TCallKind::SetArcDirection}, {"SetBrushOrgEx", TCallKind::SetBrushOrgEx},
      {"SetWorldTransform", TCallKind::SetWorldTransform},
      {"ModifyWorldTransform", TCallKind::SetWorldTransform},
      {"SetMapMode", TCallKind::SetMapMode}, {"SetWindowOrgEx", TCallKind::SetWindowOrgEx},
      {"SetViewportOrgEx", TCallKind::SetViewportOrgEx},
      {"OffsetWindowOrgEx", TCallKind::OffsetWindowOrgEx},
      {"OffsetViewportOrgEx", TCallKind::OffsetViewportOrgEx},
      {"SetWindowExtEx", TCallKind::SetWindowExtEx}, {"SetViewportExtEx", TCallKind::SetViewportExtEx},
      {"MoveToEx", TCallKind::MoveToEx}, {"LineTo", TCallKind::LineTo},
      {"Polyline", TCallKind::Polyline}, {"PolylineTo", TCallKind::PolylineTo},
      {"PolyBezier", TCallKind::PolyBezier}, {"PolyBezierTo", TCallKind::PolyBezierTo},
      {"PolyPolyline", TCallKind::PolyPolyline}, {"PolyPolygon", TCallKind::PolyPolygon},
      {"Polygon", TCallKind::Polygon}, {"Rectangle", TCallKind::Rectangle},
      {"RoundRect", TCallKind::RoundRect}, {"Ellipse", TCallKind::Ellipse}, {"Arc", TCallKind::Arc},
      {"ArcTo", TCallKind::ArcTo}, {"Pie", TCallKind::Pie}, {"Chord", TCallKind::Chord},
      {"FillRect", TCallKind::FillRect}, {"FrameRect", TCallKind::FrameRect},
      {"InvertRect", TCallKind::InvertRect}, {"SetPixel", TCallKind::SetPixel},
      {"ExtFloodFill", TCallKind::ExtFloodFill}, {"FillRgn", TCallKind::FillRgn},
      {"PaintRgn", TCallKind::PaintRgn}, {"FrameRgn", TCallKind::FrameRgn},
      {"InvertRgn", TCallKind::InvertRgn}, {"ExtSelectClipRgn", TCallKind::ExtSelectClipRgn},
      {"IntersectClipRect", TCallKind::IntersectClipRect},
      {"ExcludeClipRect", TCallKind::ExcludeClipRect}, {"OffsetClipRgn", TCallKind::OffsetClipRgn},
      {"BeginPath", TCallKind::BeginPath}, {"EndPath", TCallKind::EndPath},
      {"CloseFigure", TCallKind::CloseFigure}, {"AbortPath", TCallKind::AbortPath},
      {"StrokePath", TCallKind::StrokePath}, {"FillPath", TCallKind::FillPath},
      {"StrokeAndFillPath", TCallKind::StrokeAndFillPath}, {"WidenPath", TCallKind::WidenPath},
      {"FlattenPath", TCallKind::FlattenPath}, {"SelectClipPath", TCallKind::SelectClipPath},
      {"ExtTextOutW", TCallKind::ExtTextOutW}, {"ExtTextOut", TCallKind::ExtTextOutW},
      {"TextOutW", TCallKind::TextOutW}, {"TextOut", TCallKind::TextOutW},
      {"BitBlt", TCallKind::BitBlt}, {"StretchBlt", TCallKind::StretchBlt},
      {"PatBlt", TCallKind::PatBlt}, {"StretchDIBits", TCallKind::StretchDIBits},
      {"SetDIBitsToDevice", TCallKind::SetDIBitsToDevice}, {"AlphaBlend", TCallKind::AlphaBlend},
      {"TransparentBlt", TCallKind::TransparentBlt}, {"MaskBlt", TCallKind::MaskBlt},
      {"GradientFill", TCallKind::GradientFill}, {"GdiComment", TCallKind::GdiComment}};
  // The names are the DC layer's constants: the last kinds found are kept by
  // the name's address, and the name is compared to be sure.
  struct TSeen {
    // The address the name was found at, compared as a pointer before any characters are read.
    const char* Name = nullptr;
    // The table's own literal for that name. It lives as long as the program and ends in a zero,
    // so strcmp can use it even if the memory at Name has since been given other text.
    const char* Canonical = nullptr;
    TCallKind Kind = TCallKind::Unknown;
  };
  // One cache a thread, so lookups need no lock. Names whose addresses fall on the same slot
  // simply replace each other: 0x1008 and 0x1208, shifted right by 3, are 0x201 and 0x241, and
  // both give slot 1.
  thread_local TSeen Seen[64];
  TSeen& Slot = Seen[(reinterpret_cast<std::uintptr_t>(Name) >> 3) & 63];
  // The address alone is not proof, since a buffer can be reused for another name; the string
  // comparison settles it. An empty slot has a null Name and can't match here, so Canonical is not
  // null when strcmp reads it.
  if (Name && Slot.Name == Name && std::strcmp(Name, Slot.Canonical) == 0) return Slot.Kind;
  auto It = Kinds.find(Name ? std::string_view(Name) : std::string_view());
  if (It == Kinds.end()) return TCallKind::Unknown;
  // Only names found in the table are kept, so an unknown name is looked up again at each call.
  if (Name) Slot = {Name, It->first.data(), It->second};
  return It->second;
}

// Sums and differences of coordinates, kept within 32 bits: the calls
// replayed from files may carry any values.
Integer Sum(Int64 A, Int64 B) { return static_cast<Integer>(std::clamp<Int64>(A + B, INT32_MIN, INT32_MAX)); }
// The operands are 64 bits wide, so coordinates are subtracted without wrapping and only then
// clamped. Diff(-2147483648, 1) stays at -2147483648 instead of turning into a large positive
// number.
Integer Diff(Int64 A, Int64 B) { return static_cast<Integer>(std::clamp<Int64>(A - B, INT32_MIN, INT32_MAX)); }

// Decides whether a poly record can use its 16-bit form, which halves the bytes of its points. One
// coordinate outside -32768..32767 sends the whole record to the 32-bit form; an empty list counts
// as fitting.
bool Fits16(const std::vector<TPoint>& P) {
  for (const TPoint& Q : P)
    if (Q.X < -32768 || Q.X > 32767 || Q.Y < -32768 || Q.Y > 32767) return false;
  return true;
}

// The smallest box around the points, with inclusive edges: (3,5) and (1,9) give {1,5,3,9}. No
// points give {0,0,-1,-1}, whose right edge lies left of its left one; that is how an empty box is
// written throughout the records here.
TRect BoxOf(const TPoint* P, size_t N) {
  if (N == 0) return {0, 0, -1, -1};
  TRect R{P[0].X, P[0].Y, P[0].X, P[0].Y};
  for (size_t I = 1; I < N; ++I) {
    R.Left = std::min(R.Left, P[I].X);
    R.Right = std::max(R.Right, P[I].X);
    R.Top = std::min(R.Top, P[I].Y);
    R.Bottom = std::max(R.Bottom, P[I].Y);
  }
  return R;
}

// Puts the edges in order, for shapes and blits given with their corners swapped.
TRect NormRect(Integer L, Integer T, Integer R, Integer B) {
  return {std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B)};
}

// The pixels of a box shape: right and bottom edges are left out.
TRect ShapeBox(Integer L, Integer T, Integer R, Integer B) {
  // A box from 10,10 to 20,15 gives {10,10,19,14}. The max keeps a shape of no width or height
  // from getting a right edge left of its left one.
  const TRect N = NormRect(L, T, R, B);
  return {N.Left, N.Top, std::max(N.Left, Sum(N.Right, -1)), std::max(N.Top, Sum(N.Bottom, -1))};
}

// Arguments the call didn't carry read as zero, so the cases of RecordCall can index the list
// without checking its length first.
Integer Int(const TGdiCall& C, size_t I) { return I < C.Ints.size() ? C.Ints[I] : 0; }

// A DIB of the image (or of the part Src of it, padded with black where Src
// runs outside): info header, colour table or masks, then the rows bottom-up.
void WriteDib(TByteWriter& Bmi, TByteWriter& Bits, const TDibImage& Img, const TRect* Src) {
  // Area may reach outside the image when Src is given; W and H are those of the area, not of the
  // image, and the header below states them.
  const TRect Area = Src ? *Src : TRect{0, 0, Img.Width, Img.Height};
  const Integer W = Area.Width(), H = Area.Height();
  // Colour masks are written only for 16 and 32 bits a pixel, and only if at least one is set;
  // otherwise the header says BI_RGB and no masks follow it.
  const bool Masks = (Img.BitCount == 16 || Img.BitCount == 32) && (Img.RedMask || Img.GreenMask || Img.BlueMask);
  const Integer Bpp = Img.BitCount;
  Bmi.U32(40);
  Bmi.I32(W);
  Bmi.I32(H);
  Bmi.U16(1);
  Bmi.U16(static_cast<Word>(Bpp));
  Bmi.U32(Masks ? BI_BITFIELDS : BI_RGB);
  const Integer Row = DibRowBytes(W, Bpp);
  Bmi.U32(static_cast<Cardinal>(Row) * static_cast<Cardinal>(H));
  Bmi.I32(3780);
  Bmi.I32(3780);
  // The colour count must agree with the table written below, because whoever reads the DIB finds
  // the end of the info part from it. Above 8 bits there is no table and the count is zero.
  Bmi.U32(Bpp <= 8 ? static_cast<Cardinal>(Img.Colors.size()) : 0);
  Bmi.U32(0);
  if (Bpp <= 8) {
    for (const RGBQUAD& Q : Img.Colors) {
      Bmi.U8(Q.rgbBlue);
      Bmi.U8(Q.rgbGreen);
      Bmi.U8(Q.rgbRed);
      Bmi.U8(0);
    }
  } else if (Masks) {
    // With BI_BITFIELDS and a 40-byte header the three masks stand right behind the header, in the
    // order red, green, blue.
    Bmi.U32(Img.RedMask);
    Bmi.U32(Img.GreenMask);
    Bmi.U32(Img.BlueMask);
  }
  // The whole image is copied as it is stored, in one piece. This relies on Img.Bits holding its
  // rows in the order and with the row length that the header above states.
  if (!Src || (Area.Left == 0 && Area.Top == 0 && W == Img.Width && H == Img.Height)) {
    Bits.Bytes(Img.Bits.data(), static_cast<size_t>(Img.Stride) * Img.Height);
    return;
  }
  // A part of the image: copy whole bytes for 8 bits and more, pixel by
  // pixel below that.
  const size_t Start = Bits.Size();
  // The zero fill does two jobs: it is the black of the parts outside the image, and it is the
  // clean ground that the pixel loop below 8 bits needs, as that loop only ORs bits in.
  Bits.Data.resize(Start + static_cast<size_t>(Row) * H, 0);
  for (Integer Y = 0; Y < H; ++Y) {
    const Integer SrcY = Area.Top + Y;
    if (SrcY < 0 || SrcY >= Img.Height) continue;
    // Rows are counted from the top here but stored from the bottom: with H = 3, row Y = 0 goes to
    // the third place and Y = 2 to the first.
    Byte* Out = Bits.Data.data() + Start + static_cast<size_t>(H - 1 - Y) * Row;
    const Byte* In = Img.Row(SrcY);
    for (Integer X = 0; X < W; ++X) {
      const Integer SrcX = Area.Left + X;
      if (SrcX < 0 || SrcX >= Img.Width) continue;
      if (Bpp >= 8) {
        const Integer B = Bpp / 8;
        std::memcpy(Out + static_cast<size_t>(X) * B, In + static_cast<size_t>(SrcX) * B, static_cast<size_t>(B));
      } else {
        const Integer PerByte = 8 / Bpp, Mask = (1 << Bpp) - 1;
        // The leftmost pixel sits in the highest bits of its byte. With 4 bits a pixel, SrcX = 3
        // is in byte 1 with shift (2 - 1 - 1) * 4 = 0, the low half; with 1 bit, SrcX = 10 is in
        // byte 1 with shift 5.
        const Integer V = (In[SrcX / PerByte] >> ((PerByte - 1 - SrcX % PerByte) * Bpp)) & Mask;
        Out[X / PerByte] = static_cast<Byte>(Out[X / PerByte] | (V << ((PerByte - 1 - X % PerByte) * Bpp)));
      }
    }
  }
}

}  // namespace

// --- Surface of the recording DC ---------------------------------------------

// Answers the reference device's resolution and size; has no pixels.
class TEmfWriter::TRefSurface : public TGdiSurface {
public:
  // Starting values only; the writer's constructor replaces them with those of the reference
  // device.
  Integer Ppi = 96, Tech = DT_RASDISPLAY;
  TSize Size{1920, 1080};
  TDibImage* Image() override { return nullptr; }
  Integer PixelsPerInch() const override { return Ppi; }
  Integer Technology() const override { return Tech; }
  TSize DeviceSize() override { return Size; }
  // The reference device's screen, widened to the frame the metafile was
  // made with: a metafile of a large drawing records all of it.
  TRect DrawableArea() override {
    // Starts from the device's screen and only ever grows: each frame edge is taken if it lies
    // further out. The min and max inside the calls accept a frame given with swapped edges.
    TRect Area{0, 0, Size.cx, Size.cy};
    if (HasFrame) {
      // Converts 0.01 mm to pixels, rounding outwards so that partly covered pixels count. At 96
      // pixels an inch, 2540 gives exactly 96, and 100 gives 3.78, which becomes 3 for a left edge
      // and 4 for a right one. The clamp comes before the cast because casting a double outside
      // the integer's range is undefined.
      const auto Px = [&](Integer HundredthsMm, bool Up) {
        const double V = HundredthsMm * static_cast<double>(Ppi) / 2540.0;
        return static_cast<Integer>(std::clamp(Up ? std::ceil(V) : std::floor(V), -1073741824.0, 1073741824.0));
      };
      Area.Left = std::min(Area.Left, Px(std::min(Frame.Left, Frame.Right), false));
      Area.Top = std::min(Area.Top, Px(std::min(Frame.Top, Frame.Bottom), false));
      Area.Right = std::max(Area.Right, Px(std::max(Frame.Left, Frame.Right), true));
      Area.Bottom = std::max(Area.Bottom, Px(std::max(Frame.Top, Frame.Bottom), true));
    }
    return Area;
  }
  // Set together with Frame by the constructor; without it the area is just the device's screen.
  bool HasFrame = false;
  TRect Frame{0, 0, 0, 0};
};

// Takes the measures of the reference device, or of the screen if Ref is null, then makes the DC
// that callers draw on and attaches this writer as its recorder. The space for the header and the
// description is laid down here, so the first real record starts right behind them.
TEmfWriter::TEmfWriter(HDC Ref, const TRect* Frame, std::u16string Description)
    : FSurface(std::make_unique<TRefSurface>()), FDescription(std::move(Description)) {
  HDC Screen = nullptr;
  if (!Ref) Ref = Screen = GetDC(nullptr);
  // The lower bound of 1 keeps the divisions by resolution and size, here and in Finish, from
  // dividing by zero when a device reports nothing.
  FSurface->Ppi = std::max(1, GetDeviceCaps(Ref, LOGPIXELSX));
  FSurface->Tech = GetDeviceCaps(Ref, TECHNOLOGY);
  FSurface->Size = {std::max(1, GetDeviceCaps(Ref, HORZRES)), std::max(1, GetDeviceCaps(Ref, VERTRES))};
  FMillimeters = {std::max(1, GetDeviceCaps(Ref, HORZSIZE)), std::max(1, GetDeviceCaps(Ref, VERTSIZE))};
  // Only a DC obtained here is given back; Ref stays the caller's.
  if (Screen) ReleaseDC(nullptr, Screen);
  // Micrometres from pixels and resolution, so that pixel sizes convert to
  // and from 0.01 mm without the millimetre rounding.
  FMicrometers = {static_cast<Integer>(std::lround(FSurface->Size.cx * 25400.0 / FSurface->Ppi)),
                  static_cast<Integer>(std::lround(FSurface->Size.cy * 25400.0 / FSurface->Ppi))};
  // The frame is kept twice: FFrame goes into the header unchanged, and the surface's copy widens
  // the drawable area. Without a frame, Finish derives one from the bounds.
  if (Frame) {
    FHasFrame = true;
    FFrame = *Frame;
    FSurface->HasFrame = true;
    FSurface->Frame = *Frame;
  }
  // Handles of the stock objects, placed by their stock number, so that a handle found in this
  // list yields its number for the stock id.
  for (Integer I = 0; I < 20; ++I) FStock[I] = GetStockObject(I);
  FLimit = MetafileRecordingLimit();
  FSlotKeys.resize(1);  // index 0 stands for the metafile itself
  FDc = CreateSurfaceDC(FSurface.get());
  SetDCRecorder(FDc, this);
  // The header is written in full when the recording ends.
  FOut.Data.resize(HeaderSize, 0);
  // The text is followed by two zero characters and padded to 4 bytes. Finish works out the same
  // length on its own to state the header record's size, so the two must change together: 5
  // characters take 14 bytes, padded to 16.
  if (!FDescription.empty()) {
    // Application and picture names end with a double terminator.
    for (char16_t C : FDescription) FOut.U16(C);
    FOut.U16(0);
    FOut.U16(0);
    FOut.Pad4();
  }
  // The header counts as the first record, though End is not called for it.
  FRecords = 1;
}

TRect TEmfWriter::Reach() const { return FSurface->DrawableArea(); }

// Detaches the recorder before deleting the DC, so that the DC can't call into a writer that is
// going away. After Finish, FDc is null and there is nothing left to do. The surface is a member
// and so outlives the DC.
TEmfWriter::~TEmfWriter() {
  if (FDc) {
    SetDCRecorder(FDc, nullptr);
    DeleteDC(FDc);
  }
}

// --- Records -----------------------------------------------------------------

size_t TEmfWriter::Begin(Cardinal Type) {
  // A world transform set earlier is written first, since the record about to start is to be
  // played under it. Start is taken only afterwards, because the flush may have added a record of
  // its own.
  FlushTransform();
  const size_t Start = FOut.Size();
  FOut.U32(Type);
  // Holds the place of the record's size, which End fills in.
  FOut.U32(0);
  return Start;
}

// Closes the record that Begin opened at Start. The padding comes before the size is taken, so the
// size includes it and the next record starts on a multiple of 4: one 32-bit value gives 8 + 4 =
// 12. Only one record may be open at a time, so anything that writes records, such as ObjectIndex
// or Select, has to run before Begin or after End.
void TEmfWriter::End(size_t Start) {
  FOut.Pad4();
  FOut.PutU32At(Start + 4, static_cast<Cardinal>(FOut.Size() - Start));
  ++FRecords;
}

void TEmfWriter::Simple(Cardinal Type) { End(Begin(Type)); }

void TEmfWriter::Simple(Cardinal Type, Cardinal Value) {
  const size_t S = Begin(Type);
  FOut.U32(Value);
  End(S);
}

// A setting the DC already has changes nothing a player draws: a drawing's
// hundreds of thousands of entities each set the raster operation, most
// texts the text colour and alignment, and set them back.
void TEmfWriter::SetState(TState Which, Cardinal Type, Cardinal Value) {
  const size_t I = static_cast<size_t>(Which);
  // FState means something only once its flag is set; without the flag, a first setting that
  // happened to equal the initial value would be left out. RestoreDC clears the flags.
  if (FStateKnown[I] && FState[I] == Value) return;
  Simple(Type, Value);
  FStateKnown[I] = true;
  FState[I] = Value;
}

void TEmfWriter::Simple(Cardinal Type, Integer X, Integer Y) {
  const size_t S = Begin(Type);
  FOut.I32(X);
  FOut.I32(Y);
  End(S);
}

// A complete record whose content is one rectangle, unlike WriteRect, which adds a rectangle to a
// record already open.
void TEmfWriter::RectRecord(Cardinal Type, const TRect& R) {
  const size_t S = Begin(Type);
  FOut.I32(R.Left);
  FOut.I32(R.Top);
  FOut.I32(R.Right);
  FOut.I32(R.Bottom);
  End(S);
}

void TEmfWriter::WriteRect(const TRect& R) {
  FOut.I32(R.Left);
  FOut.I32(R.Top);
  FOut.I32(R.Right);
  FOut.I32(R.Bottom);
}

// The device box of a logical box, widened by the pen, joins the bounds.
void TEmfWriter::AddBounds(const TRect& Logical, bool WithPen) {
  // All four corners are mapped, because under a rotation or shear two opposite corners don't
  // reach the edges of the device box.
  TPoint P[4] = {{Logical.Left, Logical.Top}, {Logical.Right, Logical.Top},
                 {Logical.Left, Logical.Bottom}, {Logical.Right, Logical.Bottom}};
  // The mapping is the one FDc has now, so bounds have to be added while the call is being
  // recorded, not collected and converted later.
  LPtoDP(FDc, P, 4);
  TRect D = BoxOf(P, 4);
  if (WithPen && FPenWidth > 1) {
    // Mapping two points and taking their difference leaves out the origin and offset, so only the
    // scale acts on the pen's width.
    TPoint W[2] = {{0, 0}, {FPenWidth, FPenWidth}};
    LPtoDP(FDc, W, 2);
    // Half of the larger device extent, rounded up: a pen 5 device units wide adds 3 on each side.
    // The arithmetic is 64-bit, and Clip brings the widened edges back into range.
    const Int64 Half = (std::max(std::llabs(Int64(W[1].X) - W[0].X), std::llabs(Int64(W[1].Y) - W[0].Y)) + 1) / 2;
    auto Clip = [](Int64 V) { return static_cast<Integer>(std::clamp<Int64>(V, INT32_MIN, INT32_MAX)); };
    D = {Clip(D.Left - Half), Clip(D.Top - Half), Clip(D.Right + Half), Clip(D.Bottom + Half)};
  }
  // The first box is taken as it is; merging it with an initial box would pull the bounds towards
  // the origin.
  if (!FHasBounds) {
    FBounds = D;
    FHasBounds = true;
    return;
  }
  FBounds.Left = std::min(FBounds.Left, D.Left);
  FBounds.Top = std::min(FBounds.Top, D.Top);
  FBounds.Right = std::max(FBounds.Right, D.Right);
  FBounds.Bottom = std::max(FBounds.Bottom, D.Bottom);
}

// The points of a poly record, 16 or 32 bits a coordinate, written at once:
// a map's records hold millions of them.
void TEmfWriter::WritePoints(const std::vector<TPoint>& P, bool Short) {
  // The room is not cleared, so the loop has to write exactly 4 or 8 bytes a point. Out points
  // into the buffer and stays valid only as long as nothing else is appended, which could move it.
  // Short must come from Fits16, or the casts would cut coordinates off.
  Byte* Out = FOut.Room(P.size() * (Short ? 4 : 8));
  for (const TPoint& Q : P) {
    if (Short) {
      Out = TByteWriter::Put16(Out, static_cast<Word>(static_cast<SmallInt>(Q.X)));
      Out = TByteWriter::Put16(Out, static_cast<Word>(static_cast<SmallInt>(Q.Y)));
    } else {
      Out = TByteWriter::Put32(Out, static_cast<Cardinal>(Q.X));
      Out = TByteWriter::Put32(Out, static_cast<Cardinal>(Q.Y));
    }
  }
}

// Writes box, point count and points, in the short form where it fits. Three points take 8 + 16 +
// 4 + 12 = 40 bytes short and 52 long.
void TEmfWriter::WritePoly(Cardinal Type32, Cardinal Type16, const std::vector<TPoint>& P) {
  const bool Short = Fits16(P);
  const size_t S = Begin(Short ? Type16 : Type32);
  const TRect Box = BoxOf(P.data(), P.size());
  WriteRect(Box);
  FOut.U32(static_cast<Cardinal>(P.size()));
  WritePoints(P, Short);
  End(S);
  // An empty list still gets its record but must not touch the bounds: its box {0,0,-1,-1} would
  // be mapped as if it were a real one.
  if (!P.empty()) AddBounds(Box, true);
}

// Like WritePoly, with the number of parts, the total number of points and the count of each part
// ahead of the points. Two triangles in the short form take 8 + 16 + 8 + 8 + 24 = 64 bytes. All
// parts share one coordinate width, so a single large coordinate makes the whole record long.
void TEmfWriter::WritePolyPoly(Cardinal Type32, Cardinal Type16, const std::vector<TPoint>& P,
                               const std::vector<Integer>& Counts) {
  const bool Short = Fits16(P);
  const size_t S = Begin(Short ? Type16 : Type32);
  const TRect Box = BoxOf(P.data(), P.size());
  WriteRect(Box);
  FOut.U32(static_cast<Cardinal>(Counts.size()));
  FOut.U32(static_cast<Cardinal>(P.size()));
  Byte* Out = FOut.Room(4 * Counts.size());
  for (Integer C : Counts) Out = TByteWriter::Put32(Out, static_cast<Cardinal>(C));
  WritePoints(P, Short);
  End(S);
  if (!P.empty()) AddBounds(Box, true);
}

// --- Objects -----------------------------------------------------------------

// Objects are shared by their contents: drawing with the same colour a
// thousand times creates one object, and a handle reused by the DC layer
// for a different object can never be mistaken for the old one.
Cardinal TEmfWriter::ObjectIndex(Cardinal CreateType, const TByteWriter& Body) {
  // The key is the whole body as bytes, zeros included, plus the create type at the end. Without
  // the type, a pen and a brush that happen to have equal bodies would share an index.
  std::string Key(reinterpret_cast<const char*>(Body.Data.data()), Body.Data.size());
  Key.push_back(static_cast<char>(CreateType));
  auto It = FObjects.find(Key);
  if (It != FObjects.end()) return It->second;
  // Eviction comes before a slot is chosen, so that slots it frees can be used at once. If
  // everything is in use nothing is freed, and the table grows past MaxObjects.
  if (FObjects.size() >= MaxObjects) EvictObjects();
  Cardinal Index;
  if (!FFreeSlots.empty()) {
    Index = FFreeSlots.back();
    FFreeSlots.pop_back();
  } else {
    // Index 0 was taken in the constructor, so new objects start at 1 and the size of FSlotKeys is
    // one more than the highest index ever given out.
    Index = static_cast<Cardinal>(FSlotKeys.size());
    FSlotKeys.emplace_back();
  }
  // The slot keeps a copy of the key so that eviction can find the map entry again. It must be
  // copied before the next line moves the key away.
  FSlotKeys[Index] = Key;
  FObjects.emplace(std::move(Key), Index);
  const size_t S = Begin(CreateType);
  // The index precedes the body, which therefore starts 12 bytes into the record; BrushId counts
  // on this for its offsets.
  FOut.U32(Index);
  // Offsets inside the body count from the record's start.
  FOut.Bytes(Body.Data.data(), Body.Data.size());
  End(S);
  return Index;
}

// Saved selections count as well as current ones: a later RestoreDC makes the player select them
// again, and by then a deleted object would be gone or its index given to something else.
bool TEmfWriter::InUse(Cardinal Index) const {
  for (Cardinal S : FSel)
    if (S == Index) return true;
  for (const TSelection& Saved : FSaved)
    for (Cardinal S : Saved.Sel)
      if (S == Index) return true;
  return false;
}

// Deletes the objects that nothing selects, in the file and in the tables alike. Indexes already
// handed out but not selected lose their meaning here, so callers select an object before they ask
// for another one.
void TEmfWriter::EvictObjects() {
  // Both caches hold indexes that may be freed below and given to other objects, so they are
  // emptied first.
  FPenIndex.clear();
  FFontIndex.clear();
  for (Cardinal I = 1; I < FSlotKeys.size(); ++I) {
    // An empty key marks a slot that is free already; deleting it again would put it on the free
    // list twice.
    if (FSlotKeys[I].empty() || InUse(I)) continue;
    Simple(EMR_DELETEOBJECT, I);
    // The map entry is removed while the slot still holds its key; clearing the key first would
    // leave an entry that leads to a deleted object.
    FObjects.erase(FSlotKeys[I]);
    FSlotKeys[I].clear();
    FFreeSlots.push_back(I);
  }
}

// Slot 0 holds the pen, 1 the brush and 2 the font. FSel mirrors what a player has selected at
// this point of the file, so a repeated selection can be left out; a select record written without
// passing here would break that.
void TEmfWriter::Select(Integer Slot, Cardinal Id) {
  if (FSel[Slot] == Id) return;
  FSel[Slot] = Id;
  Simple(EMR_SELECTOBJECT, Id);
}

Cardinal TEmfWriter::PenObject(const LOGPEN& Pen) {
  // A drawing selects one of a few pens for each of its entities: the
  // index of each is kept until objects are evicted.
  const TPenKey Key{Pen.lopnStyle, Pen.lopnWidth.x, Pen.lopnColor};
  if (auto It = FPenIndex.find(Key); It != FPenIndex.end()) return It->second;
  const Cardinal Index = PenObjectWritten(Pen);
  // Stored after the object is made, because making it may evict objects and empty this cache.
  FPenIndex.emplace(Key, Index);
  return Index;
}

Cardinal TEmfWriter::PenObjectWritten(const LOGPEN& Pen) {
  TByteWriter B;
  B.U32(Pen.lopnStyle);
  B.I32(Pen.lopnWidth.x);
  B.I32(0);
  B.U32(Pen.lopnColor);
  return ObjectIndex(EMR_CREATEPEN, B);
}

Cardinal TEmfWriter::SolidBrushObject(COLORREF Color) {
  TByteWriter B;
  B.U32(BS_SOLID);
  B.U32(Color);
  B.U32(0);
  return ObjectIndex(EMR_CREATEBRUSHINDIRECT, B);
}

// Id of the brush object for a brush handle (the stock id for stock brushes).
Cardinal TEmfWriter::BrushId(HGDIOBJ Brush) {
  for (Integer I = 0; I < 20; ++I)
    if (FStock[I] == Brush) {
      // The DC brush has a colour that changes during the recording, so it is written as an
      // ordinary solid brush of the present colour and not as a stock id.
      if (I == DC_BRUSH) return SolidBrushObject(FDcBrushColor);
      return ENHMETA_STOCK_OBJECT | static_cast<Cardinal>(I);
    }
  LOGBRUSH Lb;
  // A handle that can't be read as a brush is recorded as the white stock brush, so the caller
  // gets a usable id in any case.
  if (!GetLogBrush(Brush, Lb)) return ENHMETA_STOCK_OBJECT | WHITE_BRUSH;
  if (Lb.lbStyle == BS_SOLID || Lb.lbStyle == BS_NULL || Lb.lbStyle == BS_HATCHED) {
    TByteWriter B;
    B.U32(Lb.lbStyle);
    B.U32(Lb.lbColor);
    B.U32(Lb.lbStyle == BS_HATCHED ? static_cast<Cardinal>(Lb.lbHatch) : 0);
    return ObjectIndex(EMR_CREATEBRUSHINDIRECT, B);
  }
  // Pattern brushes carry their bitmap.
  auto* Obj = gdi::LookupAs<gdi::TBrushObject>(Brush, gdi::TObjKind::Brush);
  // Without a bitmap to store, the brush falls back to its plain colour.
  if (!Obj || !Obj->Pattern) return SolidBrushObject(Lb.lbColor);
  TByteWriter Bmi, Bits;
  WriteDib(Bmi, Bits, *Obj->Pattern, nullptr);
  TByteWriter B;
  B.U32(DIB_RGB_COLORS);
  // Offsets count from the record's start: 8 bytes of type and size, 4 of the index that
  // ObjectIndex adds, and 20 for the five values written here give 32. The info part starts there
  // and the pixel bits follow directly behind it.
  const Cardinal OffBmi = 8 + 4 + 20;
  B.U32(OffBmi);
  B.U32(static_cast<Cardinal>(Bmi.Size()));
  B.U32(OffBmi + static_cast<Cardinal>(Bmi.Size()));
  B.U32(static_cast<Cardinal>(Bits.Size()));
  B.Bytes(Bmi.Data.data(), Bmi.Size());
  B.Bytes(Bits.Data.data(), Bits.Size());
  return ObjectIndex(Obj->MonoPattern ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT, B);
}

void TEmfWriter::SelectPen(HGDIOBJ Pen) {
  // Cleared first and set again only for the DC pen, as SetDCPenColor selects a new pen only while
  // this flag is set.
  FDcPenSelected = false;
  for (Integer I = 0; I < 20; ++I)
    if (FStock[I] == Pen) {
      if (I == DC_PEN) {
        FDcPenSelected = true;
        // A width of zero means a thin line; AddBounds then adds nothing for the pen.
        FPenWidth = 0;
        Select(0, PenObject(LOGPEN{PS_SOLID, {0, 0}, FDcPenColor}));
      } else {
        FPenWidth = 0;
        Select(0, ENHMETA_STOCK_OBJECT | static_cast<Cardinal>(I));
      }
      return;
    }
  if (GetObjectType(Pen) == OBJ_EXTPEN) {
    EXTLOGPEN E;
    if (!GetExtLogPen(Pen, E)) return;
    TByteWriter B;
    // The four zeros are the offsets and sizes of a pattern bitmap, which this record doesn't
    // carry.
    B.U32(0);  // no brush bitmap
    B.U32(0);
    B.U32(0);
    B.U32(0);
    B.U32(E.elpPenStyle);
    B.U32(E.elpWidth);
    B.U32(E.elpBrushStyle);
    B.U32(E.elpColor);
    B.U32(E.elpBrushStyle == BS_HATCHED ? static_cast<Cardinal>(E.elpHatch) : 0);
    B.U32(static_cast<Cardinal>(E.elpStyleEntry.size()));
    for (Cardinal V : E.elpStyleEntry) B.U32(V);
    // The stored width is unsigned; capping it at 1073741824 keeps the cast from turning a huge
    // width into a negative one.
    FPenWidth = static_cast<Integer>(std::min<Cardinal>(E.elpWidth, 1u << 30));
    Select(0, ObjectIndex(EMR_EXTCREATEPEN, B));
    return;
  }
  LOGPEN L;
  if (!GetLogPen(Pen, L)) return;
  FPenWidth = L.lopnWidth.x;
  Select(0, PenObject(L));
}

void TEmfWriter::SelectFont(HGDIOBJ Font) {
  for (Integer I = 0; I < 20; ++I)
    if (FStock[I] == Font) {
      Select(2, ENHMETA_STOCK_OBJECT | static_cast<Cardinal>(I));
      return;
    }
  LOGFONTW F;
  if (!GetLogFont(Font, F)) return;
  // Each of a drawing's texts selects a font of its own handle, of a few
  // faces and sizes: the indexes of the latest are kept until objects are
  // evicted.
  for (const auto& [Log, Index] : FFontIndex)
    if (std::memcmp(&Log, &F, sizeof(LOGFONTW)) == 0) {
      // The comparison covers the whole structure, bytes behind the end of the face name included.
      // A difference there only misses this cache.
      Select(2, Index);
      return;
    }
  TByteWriter B;
  B.I32(F.lfHeight);
  B.I32(F.lfWidth);
  B.I32(F.lfEscapement);
  B.I32(F.lfOrientation);
  B.I32(F.lfWeight);
  for (Byte V : {F.lfItalic, F.lfUnderline, F.lfStrikeOut, F.lfCharSet, F.lfOutPrecision,
                 F.lfClipPrecision, F.lfQuality, F.lfPitchAndFamily})
    B.U8(V);
  for (char16_t C : F.lfFaceName) B.U16(C);
  // The panose extension that readers expect after the logical font: full
  // name, style, version, style size, match, reserved, vendor, culture,
  // panose and padding, all empty.
  B.Data.resize(B.Data.size() + 128 + 64 + 24 + 10 + 2, 0);
  // The zeros just added are 228 bytes: 128 for the full name, 64 for the style, 24 for six 32-bit
  // values, 10 for the panose and 2 of padding.
  const Cardinal Index = ObjectIndex(EMR_EXTCREATEFONTINDIRECTW, B);
  // Sixteen fonts are kept and the oldest entry leaves first. The new entry is added after
  // ObjectIndex has returned, since an eviction in there empties the list.
  if (FFontIndex.size() >= 16) FFontIndex.erase(FFontIndex.begin());
  FFontIndex.emplace_back(F, Index);
  Select(2, Index);
}

// --- Calls -------------------------------------------------------------------

void TEmfWriter::FlushTransform() {
  if (!FTransformDirty) return;
  // Cleared before Begin is called, because Begin calls back into this method; with the flag still
  // set the two would call each other without end.
  FTransformDirty = false;
  XFORM F;
  // The DC holds the combined result of the transform calls made since the last record, so a run
  // of them costs one record.
  GetWorldTransform(FDc, &F);
  const size_t S = Begin(EMR_SETWORLDTRANSFORM);
  for (Single V : {F.eM11, F.eM12, F.eM21, F.eM22, F.eDx, F.eDy}) FOut.F32(V);
  End(S);
}

// The region behind a handle; an empty one for anything else.
static const gdi::TRegionData& RegionOf(HRGN Region) {
  // One static empty region, so that the returned reference stays valid after the call.
  static const gdi::TRegionData None;
  const auto* R = gdi::LookupAs<gdi::TRegionObject>(Region, gdi::TObjKind::Region);
  return R ? R->Data : None;
}

// The rectangles of a region: one a span of each band, counted from the
// bands without listing them.
static size_t RegionRectCount(const gdi::TRegionData& Data) {
  size_t Count = 0;
  for (const gdi::TBand& B : Data.Bands) Count += B.Spans.size();
  return Count;
}

// A 32-byte header and four 32-bit edges a rectangle: three rectangles take 80 bytes.
static Cardinal RegionDataSize(size_t Rects) { return static_cast<Cardinal>(32 + 16 * Rects); }

// The region data of a record: a header with the count and box, then the
// rectangles, written straight from the bands. A region of millions of
// rectangles (a fill of many small shapes at the size of a map's
// background) is walked once, and never copied.
void TEmfWriter::WriteRegion(const gdi::TRegionData& Data, size_t Rects) {
  const TRect Box = Data.Empty() ? TRect{0, 0, 0, 0} : Data.Box();
  // The header states its own size, the kind, the count and the bytes of the rectangles. Rects
  // must be the count RegionRectCount gave for the same data, because the loop below writes one
  // rectangle a span whatever the header said.
  FOut.U32(32);
  FOut.U32(1);  // rectangles
  FOut.U32(static_cast<Cardinal>(Rects));
  FOut.U32(static_cast<Cardinal>(Rects * 16));
  WriteRect(Box);
  for (const gdi::TBand& B : Data.Bands)
    for (const gdi::TSpan& Sp : B.Spans) WriteRect({Sp.X0, B.Top, Sp.X1, B.Bottom});
  gdi::AddRegionWork(static_cast<Int64>(Rects));
}

void TEmfWriter::RegionRecord(Cardinal Type, HRGN Region, const TGdiCall& C) {
  // The region calls name their brush by an object of the table, so a stock
  // brush is written as an object of its own.
  Cardinal BrushSlot = 0;
  if (Type == EMR_FILLRGN || Type == EMR_FRAMERGN) {
    // The brush is the call's own, not the one selected.
    HGDIOBJ Brush = C.Object2 ? C.Object2 : GetCurrentObject(FDc, OBJ_BRUSH);
    // Without a brush of its own the call uses the selected one, whose id is already in FSel.
    BrushSlot = C.Object2 ? BrushId(Brush) : FSel[1];
    LOGBRUSH Lb;
    // A stock id has its top bit set and is no index into the object table. The brush is read back
    // and written as an object with the same colour; styles other than null and hatched become
    // solid.
    if ((BrushSlot & ENHMETA_STOCK_OBJECT) && GetLogBrush(Brush, Lb)) {
      TByteWriter B;
      B.U32(Lb.lbStyle == BS_NULL || Lb.lbStyle == BS_HATCHED ? Lb.lbStyle : static_cast<Cardinal>(BS_SOLID));
      B.U32(Lb.lbColor);
      B.U32(Lb.lbStyle == BS_HATCHED ? static_cast<Cardinal>(Lb.lbHatch) : 0);
      BrushSlot = ObjectIndex(EMR_CREATEBRUSHINDIRECT, B);
    }
  }
  // From here on the record is written in one go. The brush object had to come first, as it may
  // need records of its own.
  const gdi::TRegionData& Data = RegionOf(Region);
  const size_t Rects = RegionRectCount(Data);
  // The record's bounds are inclusive.
  TRect Box{0, 0, -1, -1};
  if (!Data.Empty()) {
    const TRect B = Data.Box();
    // The region's box leaves its right and bottom edges out while the record's includes them,
    // hence the 1 taken off. An empty region keeps {0,0,-1,-1}.
    Box = {B.Left, B.Top, B.Right - 1, B.Bottom - 1};
  }
  const size_t S = Begin(Type);
  WriteRect(Box);
  FOut.U32(RegionDataSize(Rects));
  if (Type == EMR_FILLRGN || Type == EMR_FRAMERGN) FOut.U32(BrushSlot);
  if (Type == EMR_FRAMERGN) {
    FOut.I32(Int(C, 0));
    FOut.I32(Int(C, 1));
  }
  WriteRegion(Data, Rects);
  End(S);
  if (Rects > 0) {
    // Region rectangles are device units already.
    if (!FHasBounds) FBounds = Box, FHasBounds = true;
    else
      FBounds = {std::min(FBounds.Left, Box.Left), std::min(FBounds.Top, Box.Top),
                 std::max(FBounds.Right, Box.Right), std::max(FBounds.Bottom, Box.Bottom)};
  }
}

// A pattern fill of a logical rectangle (FillRect, PatBlt) as a blit
// without source.
void TEmfWriter::PatRecord(const TRect& R, Cardinal Rop) {
  // Only the bounds use the ordered rectangle; position and extents keep the caller's signs. For a
  // rectangle from x 10 to 4, the record holds x 10 and width -6, and its bounds run from 4 to 9.
  const size_t S = Begin(EMR_BITBLT);
  const TRect N = NormRect(R.Left, R.Top, R.Right, R.Bottom);
  WriteRect({N.Left, N.Top, Sum(N.Right, -1), Sum(N.Bottom, -1)});
  FOut.I32(R.Left);
  FOut.I32(R.Top);
  FOut.I32(Diff(R.Right, R.Left));
  FOut.I32(Diff(R.Bottom, R.Top));
  FOut.U32(Rop);
  FOut.I32(0);
  FOut.I32(0);
  for (Single V : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) FOut.F32(V);
  FOut.U32(0);  // background colour of the source
  FOut.U32(DIB_RGB_COLORS);
  // Zero offsets and sizes say that no source bitmap is stored, so the record ends at its 100
  // fixed bytes.
  FOut.U32(0);
  FOut.U32(0);
  FOut.U32(0);
  FOut.U32(0);
  End(S);
  AddBounds(N, false);
}

void TEmfWriter::FillRectWith(const TRect& R, HGDIOBJ Brush) {
  // Old stays selected while BrushId runs, so an eviction in there can't delete it, and it can be
  // selected again afterwards. PatRecord creates no objects.
  const Cardinal Old = FSel[1];
  Select(1, BrushId(Brush));
  PatRecord(R, PATCOPY);
  Select(1, Old);
}

// The image a blit reads from: a bitmap handle, or the DC it is selected in.
std::shared_ptr<TDibImage> TEmfWriter::SourceImage(HGDIOBJ Source) {
  if (!Source) return nullptr;
  if (GetObjectType(Source) == OBJ_BITMAP) return GetBitmapImage(Source);
  TDibImage* Img = GetDCImage(reinterpret_cast<HDC>(Source));
  if (!Img) return nullptr;
  // Sharing with an empty owner gives a pointer that is not null yet owns nothing, so both kinds
  // of source pass through one type. It must not be kept, as nothing holds the DC's image alive
  // through it.
  return std::shared_ptr<TDibImage>(std::shared_ptr<TDibImage>(), Img);  // borrowed for this call
}

// A blit from a source image: the part read is stored as a DIB of its own.
void TEmfWriter::BlitRecord(Cardinal Type, const TRect& DestIn, const TRect& SrcIn, Cardinal Rop,
                            const TDibImage& Img) {
  TRect Dest = DestIn, Src = SrcIn;
  TRect Area = NormRect(Src.Left, Src.Top, Src.Right, Src.Bottom);
  if (Diff(Area.Right, Area.Left) <= 0 || Diff(Area.Bottom, Area.Top) <= 0) return;
  // Only the part of the source inside the image is stored; the destination
  // shrinks with it (a mirrored blit reaching outside is left out).
  const TRect Inside{std::max(Area.Left, 0), std::max(Area.Top, 0), std::min(Area.Right, Img.Width),
                     std::min(Area.Bottom, Img.Height)};
  // A source lying wholly outside the image leaves nothing to draw, and no record is written.
  if (Inside.Left >= Inside.Right || Inside.Top >= Inside.Bottom) return;
  if (!(Inside == Area)) {
    if (Src.Right < Src.Left || Src.Bottom < Src.Top) {
      ++FSkipped;
      return;
    }
    // Destination units for each source pixel. With source columns -10 to 90 drawn to 0..200 the
    // factor is 2; if the image starts at 0, the part kept starts 10 pixels in, so the destination
    // becomes 20..200.
    const double Fx = (double(Dest.Right) - Dest.Left) / (double(Area.Right) - Area.Left);
    const double Fy = (double(Dest.Bottom) - Dest.Top) / (double(Area.Bottom) - Area.Top);
    auto At = [](double Base, double Offset, double F) {
      return static_cast<Integer>(std::clamp(std::round(Base + Offset * F), -2147483647.0, 2147483647.0));
    };
    // The four new edges are worked out from the old ones before the assignment takes place, so
    // the order of the terms doesn't matter.
    Dest = {At(Dest.Left, double(Inside.Left) - Area.Left, Fx), At(Dest.Top, double(Inside.Top) - Area.Top, Fy),
            At(Dest.Left, double(Inside.Right) - Area.Left, Fx), At(Dest.Top, double(Inside.Bottom) - Area.Top, Fy)};
    Src = Area = Inside;
  }
  TByteWriter Bmi, Bits;
  // The ordered area is stored, so the DIB begins at the part read and the record's source
  // position counts from there, not from the original image.
  WriteDib(Bmi, Bits, Img, &Area);
  const bool Stretch = Type != EMR_BITBLT;
  // The length of the fixed fields, and so the offset of the info part. The records that stretch
  // carry two more values, the source extents, which makes 108 of 100.
  const Cardinal Fixed = Stretch ? 108 : 100;
  const size_t S = Begin(Type);
  const TRect N = NormRect(Dest.Left, Dest.Top, Dest.Right, Dest.Bottom);
  WriteRect({N.Left, N.Top, Sum(N.Right, -1), Sum(N.Bottom, -1)});
  FOut.I32(Dest.Left);
  FOut.I32(Dest.Top);
  FOut.I32(Diff(Dest.Right, Dest.Left));
  FOut.I32(Diff(Dest.Bottom, Dest.Top));
  FOut.U32(Rop);
  // Mirroring is kept in the signs of the source extent.
  FOut.I32(Src.Right < Src.Left ? Area.Width() - 1 : 0);
  // A source given from row 30 up to row 10 has a stored height of 20; the record starts at row 19
  // with an extent of -20.
  FOut.I32(Src.Bottom < Src.Top ? Area.Height() - 1 : 0);
  for (Single V : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) FOut.F32(V);
  FOut.U32(GetBkColor(FDc));
  FOut.U32(DIB_RGB_COLORS);
  // Info part first, pixel bits right behind it: a 24-bit source in a plain blit has 40 bytes of
  // info at 100 and its bits at 140.
  FOut.U32(Fixed);
  FOut.U32(static_cast<Cardinal>(Bmi.Size()));
  FOut.U32(Fixed + static_cast<Cardinal>(Bmi.Size()));
  FOut.U32(static_cast<Cardinal>(Bits.Size()));
  if (Stretch) {
    FOut.I32(Diff(Src.Right, Src.Left));
    FOut.I32(Diff(Src.Bottom, Src.Top));
  }
  FOut.Bytes(Bmi.Data.data(), Bmi.Size());
  FOut.Bytes(Bits.Data.data(), Bits.Size());
  End(S);
  AddBounds(N, false);
}

// A blit through a mask: the source and mask parts read are stored as DIBs
// of their own, each padded with black where it runs outside its bitmap.
void TEmfWriter::MaskBltRecord(const TGdiCall& C) {
  const Integer W = Int(C, 2), H = Int(C, 3);
  // Bounds the size of the two DIBs made below, which are allocated at the call's full width and
  // height even where the bitmaps are smaller.
  if (W <= 0 || H <= 0 || W > 32767 || H > 32767) {
    ++FSkipped;
    return;
  }
  auto Src = SourceImage(C.Object);
  auto Mask = C.Object2 && GetObjectType(C.Object2) == OBJ_BITMAP ? GetBitmapImage(C.Object2) : nullptr;
  // The mask is required, whereas a missing source is allowed and is recorded with zero offsets
  // and sizes.
  if (!Mask) {
    ++FSkipped;
    return;
  }
  const TRect SrcArea{Int(C, 4), Int(C, 5), Sum(Int(C, 4), W), Sum(Int(C, 5), H)};
  const TRect MaskArea{Int(C, 6), Int(C, 7), Sum(Int(C, 6), W), Sum(Int(C, 7), H)};
  TByteWriter SrcBmi, SrcBits, MaskBmi, MaskBits;
  if (Src) WriteDib(SrcBmi, SrcBits, *Src, &SrcArea);
  WriteDib(MaskBmi, MaskBits, *Mask, &MaskArea);
  // The 100 fixed bytes of a plain blit, plus the mask's position (8), its colour usage (4) and
  // its two offset and size pairs (16).
  constexpr Cardinal Fixed = 128;
  const size_t S = Begin(EMR_MASKBLT);
  const TRect N{Int(C, 0), Int(C, 1), Sum(Int(C, 0), W), Sum(Int(C, 1), H)};
  WriteRect({N.Left, N.Top, Sum(N.Right, -1), Sum(N.Bottom, -1)});
  FOut.I32(N.Left);
  FOut.I32(N.Top);
  FOut.I32(W);
  FOut.I32(H);
  FOut.U32(static_cast<Cardinal>(Int(C, 8)));
  FOut.I32(0);  // the stored source starts at the part read
  FOut.I32(0);
  for (Single V : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) FOut.F32(V);
  FOut.U32(GetBkColor(FDc));
  FOut.U32(DIB_RGB_COLORS);
  const Cardinal SrcBmiSize = static_cast<Cardinal>(SrcBmi.Size()), SrcBitsSize = static_cast<Cardinal>(SrcBits.Size());
  FOut.U32(Src ? Fixed : 0);
  FOut.U32(SrcBmiSize);
  FOut.U32(Src ? Fixed + SrcBmiSize : 0);
  FOut.U32(SrcBitsSize);
  FOut.I32(0);  // and so does the stored mask
  FOut.I32(0);
  FOut.U32(DIB_RGB_COLORS);
  // The mask's parts follow the source's. Without a source both sizes are zero and the mask starts
  // right at 128, so one formula serves both cases.
  const Cardinal MaskAt = Fixed + SrcBmiSize + SrcBitsSize;
  FOut.U32(MaskAt);
  FOut.U32(static_cast<Cardinal>(MaskBmi.Size()));
  FOut.U32(MaskAt + static_cast<Cardinal>(MaskBmi.Size()));
  FOut.U32(static_cast<Cardinal>(MaskBits.Size()));
  FOut.Bytes(SrcBmi.Data.data(), SrcBmi.Size());
  FOut.Bytes(SrcBits.Data.data(), SrcBits.Size());
  FOut.Bytes(MaskBmi.Data.data(), MaskBmi.Size());
  FOut.Bytes(MaskBits.Data.data(), MaskBits.Size());
  End(S);
  AddBounds(N, false);
}

void TEmfWriter::TextRecord(const TGdiCall& C, bool Extended) {
  const Cardinal Options = Extended ? static_cast<Cardinal>(Int(C, 2)) : 0;
  TRect Clip{0, 0, -1, -1};
  // The clip rectangle is taken only if the call carries all four edges; otherwise the empty box
  // is recorded.
  if (Extended && C.Ints.size() >= 7) Clip = {Int(C, 3), Int(C, 4), Int(C, 5), Int(C, 6)};
  std::vector<Integer> Dx;
  // The advances arrive in Counts. They are used only if there is at least one a character, and
  // extra ones are dropped; with too few, WriteText measures the text itself.
  if (!C.Counts.empty() && C.Counts.size() >= C.Text.size())
    Dx.assign(C.Counts.begin(), C.Counts.begin() + static_cast<std::ptrdiff_t>(C.Text.size()));
  WriteText(Int(C, 0), Int(C, 1), Options, Clip, C.Text, std::move(Dx));
}

void TEmfWriter::GradientRecord(const TGdiCall& C) {
  const Cardinal Mode = static_cast<Cardinal>(Int(C, 0));
  const size_t NVer = C.Points.size();
  const Cardinal Per = Mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
  // Ints holds the mode and then four colour values a vertex, and Counts holds the vertex numbers
  // of the shapes, three for a triangle and two for a rectangle. A call that doesn't add up is
  // skipped before any byte is written.
  if (C.Ints.size() < 1 + 4 * NVer || C.Counts.size() % Per != 0) {
    ++FSkipped;
    return;
  }
  const size_t S = Begin(EMR_GRADIENTFILL);
  const TRect Box = BoxOf(C.Points.data(), NVer);
  WriteRect(Box);
  FOut.U32(static_cast<Cardinal>(NVer));
  FOut.U32(static_cast<Cardinal>(C.Counts.size() / Per));
  FOut.U32(Mode);
  for (size_t I = 0; I < NVer; ++I) {
    FOut.I32(C.Points[I].X);
    FOut.I32(C.Points[I].Y);
    // The colour values start behind the mode: the third one of the second vertex is Ints[1 + 4 +
    // 2].
    for (size_t K = 0; K < 4; ++K) FOut.U16(static_cast<Word>(C.Ints[1 + 4 * I + K]));
  }
  for (Integer M : C.Counts) FOut.U32(static_cast<Cardinal>(M));
  End(S);
  if (NVer) AddBounds(Box, false);
}

void TEmfWriter::WriteText(Integer X, Integer Y, Cardinal Options, const TRect& Clip, const std::u16string& T,
                           std::vector<Integer> Dx) {
  // Advances are stored for every character, as players place by them.
  TSize Sz;
  if (Dx.empty() && !T.empty()) {
    std::vector<Integer> Ext(T.size());
    Integer Fit = 0;
    // The extents returned are running totals with no width limit, and the loop below turns them
    // into single advances: 7, 15, 20 become 7, 8, 5.
    GetTextExtentExPointW(FDc, T, std::numeric_limits<Integer>::max(), &Fit, Ext.data(), &Sz);
    Dx.resize(T.size());
    for (size_t I = 0; I < T.size(); ++I) Dx[I] = Ext[I] - (I ? Ext[I - 1] : 0);
    GetTextExtentPoint32W(FDc, T, &Sz);
  } else {
    // The caller's advances place the characters: their sum is the text's
    // reach along the baseline (a drawing's thousands of texts are not laid
    // out a second time only for their bounds).
    TEXTMETRICW M{};
    GetTextMetricsW(FDc, &M);
    Int64 Reach = 0;
    // Absolute values, so that an advance going backwards widens the reach instead of shrinking
    // it: 8, -3, 8 give 19. The sum is 64-bit and is cut to 32 bits only at the end.
    for (const Integer D : Dx) Reach += std::abs(static_cast<Int64>(D));
    Sz = {static_cast<Integer>(std::min<Int64>(Reach, INT32_MAX)), M.tmHeight};
  }
  // Reaches the text's full width and height to both sides of the reference point, as the
  // alignment decides on which side the text lies. The box may be larger than the text.
  const TRect Box{Sum(X, -Sz.cx), Sum(Y, -Sz.cy), Sum(X, Sz.cx), Sum(Y, Sz.cy)};
  const size_t S = Begin(EMR_EXTTEXTOUTW);
  // An offset and not a pointer, because the buffer may move as the record grows. The empty box
  // written here is replaced at the end of the method.
  const size_t BoundsAt = FOut.Size();
  WriteRect({0, 0, -1, -1});
  FOut.U32(static_cast<Cardinal>(GetGraphicsMode(FDc)));
  FOut.F32(0);
  FOut.F32(0);
  FOut.I32(X);
  FOut.I32(Y);
  FOut.U32(static_cast<Cardinal>(T.size()));
  // The characters start after the 76 bytes of fixed fields.
  FOut.U32(76);
  FOut.U32(Options);
  WriteRect(Clip);
  // The advances start behind the characters, rounded up to 4 bytes to match the Pad4 below: three
  // characters take 6 bytes, padded to 8, so the advances are at 84.
  const Cardinal OffDx = 76 + static_cast<Cardinal>((T.size() * 2 + 3) / 4 * 4);
  FOut.U32(Dx.empty() ? 0 : OffDx);
  for (char16_t Ch : T) FOut.U16(Ch);
  FOut.Pad4();
  for (Integer D : Dx) FOut.I32(D);
  End(S);
  AddBounds(Box, false);
  TPoint P[2] = {{Box.Left, Box.Top}, {Box.Right, Box.Bottom}};
  LPtoDP(FDc, P, 2);
  const TRect Dev = BoxOf(P, 2);
  const Integer Corners[4] = {Dev.Left, Dev.Top, Dev.Right, Dev.Bottom};
  // Puts the device box into the finished record. Only bytes already there are overwritten, so
  // neither the size nor the record count changes.
  for (int I = 0; I < 4; ++I) FOut.PutU32At(BoundsAt + 4 * I, static_cast<Cardinal>(Corners[I]));
}

void TEmfWriter::Record(HDC, const TGdiCall& C) {
  // After Stop the buffer is gone, so later calls must not add to it.
  if (!FStopped.empty()) return;
  try {
    RecordCall(C);
  } catch (const std::bad_alloc&) {
    // A call that ran out of memory may have left an unfinished record behind; the whole recording
    // is given up rather than continued after it.
    Stop("there is not enough memory for its records");
    return;
  }
  // Room for the end-of-file record.
  if (FOut.Size() + 20 > FLimit)
    Stop("its records pass the " + std::to_string((FLimit + (1u << 20) - 1) >> 20) + " MB a metafile holds");
}

// The reason doubles as the stopped mark, so it must not be empty. Drawing code is not
// interrupted, and the error appears only in Finish. The records are released at once, as they can
// no longer be used.
void TEmfWriter::Stop(const std::string& Why) {
  FStopped = Why;
  FOut.Data = TByteBuffer();
}

// Writes the record or records for one call. Several cases read FDc for its state from before the
// call, such as the current position, the window origin or the open path, so they depend on being
// run before the DC applies it.
void TEmfWriter::RecordCall(const TGdiCall& C) {
  const TCallKind Kind = KindOf(C.Name);
  switch (Kind) {
    case TCallKind::Unknown:
      ++FSkipped;
      return;
    case TCallKind::SaveDC:
      Simple(EMR_SAVEDC);
      // Mirrors the DC's own save stack with what this writer tracks, so that RestoreDC can put
      // selections, DC colours and pen width back.
      FSaved.push_back({{FSel[0], FSel[1], FSel[2]}, FDcPenColor, FDcBrushColor, FDcPenSelected, FDcBrushSelected, FPenWidth});
      return;
    case TCallKind::RestoreDC: {
      const Integer N = Int(C, 0), Count = static_cast<Integer>(FSaved.size());
      // A negative argument counts back from the latest save, a positive one names a level. With
      // three saves, -1 means level 3. A level that doesn't exist, zero included, writes nothing
      // and leaves the stack as it is.
      const Integer Level = N < 0 ? Count + N + 1 : N;
      if (Level < 1 || Level > Count) return;
      // The record always holds the relative form: level 1 of 3 is written as 1 - 3 - 1 = -3.
      Simple(EMR_RESTOREDC, static_cast<Cardinal>(N < 0 ? N : Level - Count - 1));
      // What the restored state holds is not followed: the next setting of
      // each value is written.
      for (bool& Known : FStateKnown) Known = false;
      // A copy, because the next line removes this entry from the stack along with those above it.
      const TSelection St = FSaved[static_cast<size_t>(Level - 1)];
      FSaved.resize(static_cast<size_t>(Level - 1));
      for (int I = 0; I < 3; ++I) FSel[I] = St.Sel[I];
      FDcPenColor = St.DcPenColor;
      FDcBrushColor = St.DcBrushColor;
      FDcPenSelected = St.DcPen;
      FDcBrushSelected = St.DcBrush;
      FPenWidth = St.PenWidth;
      return;
    }
    case TCallKind::SelectObject:
      switch (GetObjectType(C.Object)) {
        case OBJ_PEN: case OBJ_EXTPEN: SelectPen(C.Object); break;
        case OBJ_BRUSH:
          // Tells whether a later SetDCBrushColor has to select a new brush.
          FDcBrushSelected = C.Object == FStock[DC_BRUSH];
          Select(1, BrushId(C.Object));
          break;
        case OBJ_FONT: SelectFont(C.Object); break;
        default: break;  // regions arrive as clip calls, bitmaps do not record
      }
      return;
    case TCallKind::SetDCBrushColor:
      // The colour is remembered even while another brush is selected, as BrushId uses it when the
      // DC brush is selected later.
      FDcBrushColor = static_cast<COLORREF>(Int(C, 0));
      if (FDcBrushSelected) Select(1, SolidBrushObject(FDcBrushColor));
      return;
    case TCallKind::SetDCPenColor:
      FDcPenColor = static_cast<COLORREF>(Int(C, 0));
      if (FDcPenSelected) Select(0, PenObject(LOGPEN{PS_SOLID, {0, 0}, FDcPenColor}));
      return;
    case TCallKind::SetROP2: SetState(TState::Rop2, EMR_SETROP2, static_cast<Cardinal>(Int(C, 0))); return;
    case TCallKind::SetBkMode: SetState(TState::BkMode, EMR_SETBKMODE, static_cast<Cardinal>(Int(C, 0))); return;
    case TCallKind::SetBkColor: SetState(TState::BkColor, EMR_SETBKCOLOR, static_cast<Cardinal>(Int(C, 0))); return;
    case TCallKind::SetTextColor:
      SetState(TState::TextColor, EMR_SETTEXTCOLOR, static_cast<Cardinal>(Int(C, 0)));
      return;
    case TCallKind::SetTextAlign:
      SetState(TState::TextAlign, EMR_SETTEXTALIGN, static_cast<Cardinal>(Int(C, 0)));
      return;
    case TCallKind::SetPolyFillMode:
      SetState(TState::PolyFillMode, EMR_SETPOLYFILLMODE, static_cast<Cardinal>(Int(C, 0)));
      return;
    case TCallKind::SetStretchBltMode: Simple(EMR_SETSTRETCHBLTMODE, static_cast<Cardinal>(Int(C, 0))); return;
    case TCallKind::SetArcDirection: Simple(EMR_SETARCDIRECTION, static_cast<Cardinal>(Int(C, 0))); return;
    case TCallKind::SetBrushOrgEx: Simple(EMR_SETBRUSHORGEX, Int(C, 0), Int(C, 1)); return;
    case TCallKind::SetWorldTransform:
      // Written from the DC once the call has taken effect: exact values,
      // and the composition of ModifyWorldTransform done by the DC.
      FTransformDirty = true;
      return;
    case TCallKind::SetMapMode: Simple(EMR_SETMAPMODE, static_cast<Cardinal>(Int(C, 0))); return;
    case TCallKind::SetWindowOrgEx: Simple(EMR_SETWINDOWORGEX, Int(C, 0), Int(C, 1)); return;
    case TCallKind::SetViewportOrgEx: Simple(EMR_SETVIEWPORTORGEX, Int(C, 0), Int(C, 1)); return;
    case TCallKind::OffsetWindowOrgEx: {
      // The record types include only setting the origin, not moving it, so the new origin is
      // worked out from the DC's present one.
      TPoint P;
      GetWindowOrgEx(FDc, &P);
      Simple(EMR_SETWINDOWORGEX, Sum(P.X, Int(C, 0)), Sum(P.Y, Int(C, 1)));
      return;
    }
    case TCallKind::OffsetViewportOrgEx: {
      TPoint P;
      GetViewportOrgEx(FDc, &P);
      Simple(EMR_SETVIEWPORTORGEX, Sum(P.X, Int(C, 0)), Sum(P.Y, Int(C, 1)));
      return;
    }
    case TCallKind::SetWindowExtEx: Simple(EMR_SETWINDOWEXTEX, Int(C, 0), Int(C, 1)); return;
    case TCallKind::SetViewportExtEx: Simple(EMR_SETVIEWPORTEXTEX, Int(C, 0), Int(C, 1)); return;
    case TCallKind::MoveToEx: Simple(EMR_MOVETOEX, Int(C, 0), Int(C, 1)); return;
    case TCallKind::LineTo: {
      // The line starts at the position the DC still has; the record holds only its end, but the
      // bounds need both.
      TPoint From;
      GetCurrentPositionEx(FDc, &From);
      Simple(EMR_LINETO, Int(C, 0), Int(C, 1));
      AddBounds(NormRect(From.X, From.Y, Int(C, 0), Int(C, 1)), true);
      return;
    }
    case TCallKind::Polyline: WritePoly(EMR_POLYLINE, EMR_POLYLINE16, C.Points); return;
    case TCallKind::GdiComment: {
      const size_t S = Begin(EMR_GDICOMMENT);
      // The exact byte count goes ahead of the data, because the record itself is padded to 4
      // bytes and its size no longer tells where the comment ends.
      FOut.U32(static_cast<Cardinal>(C.Data.size()));
      FOut.Bytes(C.Data.data(), C.Data.size());
      End(S);
      return;
    }
    case TCallKind::PolylineTo: WritePoly(EMR_POLYLINETO, EMR_POLYLINETO16, C.Points); return;
    case TCallKind::PolyBezier: WritePoly(EMR_POLYBEZIER, EMR_POLYBEZIER16, C.Points); return;
    case TCallKind::PolyBezierTo: WritePoly(EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16, C.Points); return;
    case TCallKind::Polygon: WritePoly(EMR_POLYGON, EMR_POLYGON16, C.Points); return;
    case TCallKind::PolyPolyline:
      WritePolyPoly(EMR_POLYPOLYLINE, EMR_POLYPOLYLINE16, C.Points, C.Counts);
      return;
    case TCallKind::PolyPolygon:
      // A single polygon is written in the plain form, which is 8 bytes shorter as it has no list
      // of counts.
      if (C.Counts.size() == 1) WritePoly(EMR_POLYGON, EMR_POLYGON16, C.Points);
      else WritePolyPoly(EMR_POLYPOLYGON, EMR_POLYPOLYGON16, C.Points, C.Counts);
      return;
    case TCallKind::Rectangle:
    case TCallKind::Ellipse: {
      const TRect R{Int(C, 0), Int(C, 1), Int(C, 2), Int(C, 3)};
      RectRecord(Kind == TCallKind::Rectangle ? EMR_RECTANGLE : EMR_ELLIPSE, R);
      AddBounds(ShapeBox(R.Left, R.Top, R.Right, R.Bottom), true);
      return;
    }
    case TCallKind::RoundRect: {
      const size_t S = Begin(EMR_ROUNDRECT);
      for (size_t I = 0; I < 6; ++I) FOut.I32(Int(C, I));
      End(S);
      AddBounds(ShapeBox(Int(C, 0), Int(C, 1), Int(C, 2), Int(C, 3)), true);
      return;
    }
    case TCallKind::Arc: case TCallKind::ArcTo: case TCallKind::Pie: case TCallKind::Chord: {
      const Cardinal Type = Kind == TCallKind::Arc ? EMR_ARC : Kind == TCallKind::ArcTo ? EMR_ARCTO
                          : Kind == TCallKind::Pie ? EMR_PIE : EMR_CHORD;
      const size_t S = Begin(Type);
      for (size_t I = 0; I < 8; ++I) FOut.I32(Int(C, I));
      End(S);
      // The box of the whole ellipse, which may be more than the arc covers.
      AddBounds(ShapeBox(Int(C, 0), Int(C, 1), Int(C, 2), Int(C, 3)), true);
      return;
    }
    case TCallKind::FillRect:
      FillRectWith({Int(C, 0), Int(C, 1), Int(C, 2), Int(C, 3)}, C.Object);
      return;
    case TCallKind::FrameRect: {
      const TRect R{Int(C, 0), Int(C, 1), Int(C, 2), Int(C, 3)};
      // A rectangle without area, or with swapped edges, draws no frame.
      if (R.Right <= R.Left || R.Bottom <= R.Top) return;
      const Cardinal Old = FSel[1];
      Select(1, BrushId(C.Object));
      // The frame is built from up to four strips one unit thick that don't overlap. For 0,0 to
      // 10,10 they are row 0, row 9, and columns 0 and 9 over rows 1 to 8. A height of 1 leaves
      // only the top strip and a height of 2 no columns, which the tests below see to.
      PatRecord({R.Left, R.Top, R.Right, Sum(R.Top, 1)}, PATCOPY);
      if (Diff(R.Bottom, R.Top) > 1) PatRecord({R.Left, Sum(R.Bottom, -1), R.Right, R.Bottom}, PATCOPY);
      if (Diff(R.Bottom, R.Top) > 2) {
        PatRecord({R.Left, Sum(R.Top, 1), Sum(R.Left, 1), Sum(R.Bottom, -1)}, PATCOPY);
        if (Diff(R.Right, R.Left) > 1) PatRecord({Sum(R.Right, -1), Sum(R.Top, 1), R.Right, Sum(R.Bottom, -1)}, PATCOPY);
      }
      Select(1, Old);
      return;
    }
    case TCallKind::InvertRect:
      // Inverting the destination uses no brush, so none is selected.
      PatRecord({Int(C, 0), Int(C, 1), Int(C, 2), Int(C, 3)}, DSTINVERT);
      return;
    case TCallKind::SetPixel: {
      const size_t S = Begin(EMR_SETPIXELV);
      FOut.I32(Int(C, 0));
      FOut.I32(Int(C, 1));
      FOut.U32(static_cast<Cardinal>(Int(C, 2)));
      End(S);
      AddBounds({Int(C, 0), Int(C, 1), Int(C, 0), Int(C, 1)}, false);
      return;
    }
    case TCallKind::ExtFloodFill: {
      // No bounds are added: how far a flood fill spreads depends on pixels, and the recording
      // surface has none.
      const size_t S = Begin(EMR_EXTFLOODFILL);
      for (size_t I = 0; I < 4; ++I) FOut.I32(Int(C, I));
      End(S);
      return;
    }
    case TCallKind::FillRgn: RegionRecord(EMR_FILLRGN, C.Object, C); return;
    case TCallKind::PaintRgn: RegionRecord(EMR_PAINTRGN, C.Object, C); return;
    case TCallKind::FrameRgn: RegionRecord(EMR_FRAMERGN, C.Object, C); return;
    case TCallKind::InvertRgn: RegionRecord(EMR_INVERTRGN, C.Object, C); return;
    case TCallKind::ExtSelectClipRgn: {
      const size_t S = Begin(EMR_EXTSELECTCLIPRGN);
      // No region and an empty region are different things: without one the size is zero and no
      // region data follows, while an empty region still writes its 32-byte header with a count of
      // zero.
      const bool Has = GetObjectType(C.Object) == OBJ_REGION;
      const gdi::TRegionData& Data = RegionOf(static_cast<HRGN>(C.Object));
      const size_t Rects = Has ? RegionRectCount(Data) : 0;
      FOut.U32(Has ? RegionDataSize(Rects) : 0);
      FOut.U32(static_cast<Cardinal>(Int(C, 0)));
      if (Has) WriteRegion(Data, Rects);
      End(S);
      return;
    }
    case TCallKind::IntersectClipRect:
      RectRecord(EMR_INTERSECTCLIPRECT, {Int(C, 0), Int(C, 1), Int(C, 2), Int(C, 3)});
      return;
    case TCallKind::ExcludeClipRect:
      RectRecord(EMR_EXCLUDECLIPRECT, {Int(C, 0), Int(C, 1), Int(C, 2), Int(C, 3)});
      return;
    case TCallKind::OffsetClipRgn: Simple(EMR_OFFSETCLIPRGN, Int(C, 0), Int(C, 1)); return;
    case TCallKind::BeginPath: Simple(EMR_BEGINPATH); return;
    case TCallKind::EndPath: Simple(EMR_ENDPATH); return;
    case TCallKind::CloseFigure: Simple(EMR_CLOSEFIGURE); return;
    case TCallKind::AbortPath: Simple(EMR_ABORTPATH); return;
    case TCallKind::WidenPath: Simple(EMR_WIDENPATH); return;
    case TCallKind::FlattenPath: Simple(EMR_FLATTENPATH); return;
    case TCallKind::StrokePath: case TCallKind::FillPath: case TCallKind::StrokeAndFillPath: {
      std::vector<TPoint> P;
      std::vector<Byte> T;
      // The path has to be read here, while the DC still has it. Without points the record gets
      // the empty box and the bounds stay as they are.
      const Integer N = GetPath(FDc, P, T);
      TRect Box{0, 0, -1, -1};
      if (N > 0) {
        Box = BoxOf(P.data(), P.size());  // device units already
        if (!FHasBounds) FBounds = Box, FHasBounds = true;
        else
          FBounds = {std::min(FBounds.Left, Box.Left), std::min(FBounds.Top, Box.Top),
                     std::max(FBounds.Right, Box.Right), std::max(FBounds.Bottom, Box.Bottom)};
      }
      RectRecord(Kind == TCallKind::StrokePath ? EMR_STROKEPATH
                 : Kind == TCallKind::FillPath ? EMR_FILLPATH : EMR_STROKEANDFILLPATH, Box);
      return;
    }
    case TCallKind::SelectClipPath: Simple(EMR_SELECTCLIPPATH, static_cast<Cardinal>(Int(C, 0))); return;
    case TCallKind::ExtTextOutW: TextRecord(C, true); return;
    case TCallKind::TextOutW: TextRecord(C, false); return;
    case TCallKind::MaskBlt: MaskBltRecord(C); return;
    case TCallKind::GradientFill: GradientRecord(C); return;
    case TCallKind::PatBlt:
      // The call gives width and height, and PatRecord takes edges.
      PatRecord({Int(C, 0), Int(C, 1), Sum(Int(C, 0), Int(C, 2)), Sum(Int(C, 1), Int(C, 3))},
                static_cast<Cardinal>(Int(C, 4)));
      return;
    case TCallKind::BitBlt: case TCallKind::StretchBlt: case TCallKind::AlphaBlend:
    case TCallKind::TransparentBlt: {
      const bool Stretch = Kind != TCallKind::BitBlt;
      const TRect Dest{Int(C, 0), Int(C, 1), Sum(Int(C, 0), Int(C, 2)), Sum(Int(C, 1), Int(C, 3))};
      // A plain blit has no source extents, so its source is as large as the destination and its
      // raster operation comes two places earlier in the list.
      const TRect Src = Stretch ? TRect{Int(C, 4), Int(C, 5), Sum(Int(C, 4), Int(C, 6)), Sum(Int(C, 5), Int(C, 7))}
                                : TRect{Int(C, 4), Int(C, 5), Sum(Int(C, 4), Int(C, 2)), Sum(Int(C, 5), Int(C, 3))};
      Cardinal Rop = static_cast<Cardinal>(Int(C, Stretch ? 8 : 6));
      // The DC layer passes the constant alpha and the alpha format; the
      // record packs a blend function.
      if (Kind == TCallKind::AlphaBlend) Rop = ((Rop & 0xFF) << 16) | (((Rop >> 8) & 0xFF) << 24);
      auto Img = SourceImage(C.Object);
      // The test below compares the result bits for source set with those for source clear. In
      // PATCOPY (0x00F00021) both give 0x300000, so it can be drawn without a source; in SRCCOPY
      // (0x00CC0020) they give 0x330000 and 0, so the call is skipped.
      if (!Img) {
        // Raster operations that do not read the source still record.
        if (((Rop >> 2) & 0x330000) == (Rop & 0x330000)) PatRecord(Dest, Rop);
        else ++FSkipped;
        return;
      }
      const Cardinal Type = Kind == TCallKind::BitBlt ? EMR_BITBLT : Kind == TCallKind::StretchBlt ? EMR_STRETCHBLT
                          : Kind == TCallKind::AlphaBlend ? EMR_ALPHABLEND : EMR_TRANSPARENTBLT;
      BlitRecord(Type, Dest, Src, Rop, *Img);
      return;
    }
    case TCallKind::StretchDIBits: case TCallKind::SetDIBitsToDevice: {
      // Recorded as a blit from the image the bits make.
      auto Img = SourceImage(C.Object);
      if (!Img) {
        ++FSkipped;
        return;
      }
      // The image has its rows top first; source rows of a bottom-up DIB
      // count from its bottom line, those of a top-down one from the top.
      if (Kind == TCallKind::StretchDIBits) {
        const TRect Dest{Int(C, 0), Int(C, 1), Sum(Int(C, 0), Int(C, 2)), Sum(Int(C, 1), Int(C, 3))};
        // Turns a row counted from the bottom into one counted from the top: in an image 100 rows
        // high, 20 rows from row 10 start at 100 - 10 - 20 = 70.
        const Integer SrcTop = Int(C, 9) ? Int(C, 5) : Diff(Diff(Img->Height, Int(C, 5)), Int(C, 7));
        BlitRecord(EMR_STRETCHBLT, Dest, {Int(C, 4), SrcTop, Sum(Int(C, 4), Int(C, 6)), Sum(SrcTop, Int(C, 7))},
                   static_cast<Cardinal>(Int(C, 8)), *Img);
      } else {
        // The image holds the scan lines from StartScan on.
        const TRect Dest{Int(C, 0), Int(C, 1), Sum(Int(C, 0), Int(C, 2)), Sum(Int(C, 1), Int(C, 3))};
        // The first row is counted within the whole DIB, so the start scan is taken off to find it
        // in the block. With source row 30, start scan 20, height 10 and a block of 40 lines, that
        // is row 10 from the bottom, or 40 - 10 - 10 = 20 from the top.
        const Integer InBlock = Diff(Int(C, 5), Int(C, 6));
        const Integer SrcTop = Int(C, 8) ? InBlock : Diff(Diff(Img->Height, InBlock), Int(C, 3));
        BlitRecord(EMR_BITBLT, Dest, {Int(C, 4), SrcTop, Sum(Int(C, 4), Int(C, 2)), Sum(SrcTop, Int(C, 3))}, SRCCOPY, *Img);
      }
      return;
    }
  }
}

// --- Finishing ---------------------------------------------------------------

TByteBuffer TEmfWriter::Finish() {
  // Ends the recording before anything else is written. FDc is set to null so that the destructor
  // doesn't delete the DC a second time, also when the next step throws.
  if (FDc) {
    SetDCRecorder(FDc, nullptr);
    DeleteDC(FDc);
    FDc = nullptr;
  }
  if (!FStopped.empty()) throw EInvalidGraphic("The picture could not be recorded: " + FStopped);
  const size_t S = Begin(EMR_EOF);
  FOut.U32(0);   // palette entries
  FOut.U32(16);  // where they would start
  // 8 bytes of type and size and three 32-bit values.
  FOut.U32(20);  // this record's size, for reading backwards
  End(S);

  const TRect Bounds = FHasBounds ? FBounds : TRect{0, 0, -1, -1};
  TRect Frame = FFrame;
  if (!FHasFrame) {
    // The frame follows the bounds: device pixels to 0.01 mm.
    const double Fx = FMicrometers.cx / (FSurface->Size.cx * 10.0);
    const double Fy = FMicrometers.cy / (FSurface->Size.cy * 10.0);
    // The bounds include their last pixel, so 1 is added to the right and bottom edges before
    // scaling. At 96 pixels an inch a pixel is about 26.458 hundredths of a millimetre, and bounds
    // from 0 to 95 give a frame from 0 to 2540.
    Frame = FHasBounds ? TRect{static_cast<Integer>(std::lround(Bounds.Left * Fx)),
                               static_cast<Integer>(std::lround(Bounds.Top * Fy)),
                               static_cast<Integer>(std::lround((Bounds.Right + 1) * Fx)),
                               static_cast<Integer>(std::lround((Bounds.Bottom + 1) * Fy))}
                       : TRect{0, 0, 0, 0};
  }
  // Repeats the length the constructor laid down, both terminators and the padding included: 5
  // characters give (14 + 3) / 4 * 4 = 16.
  const Cardinal DescBytes = FDescription.empty() ? 0 : static_cast<Cardinal>((FDescription.size() + 2) * 2 + 3) / 4 * 4;
  TByteWriter H;
  H.U32(EMR_HEADER);
  H.U32(HeaderSize + DescBytes);
  for (Integer V : {Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Bottom}) H.I32(V);
  for (Integer V : {Frame.Left, Frame.Top, Frame.Right, Frame.Bottom}) H.I32(V);
  H.U32(ENHMETA_SIGNATURE);
  H.U32(ENHMETA_VERSION);
  // Total size and record count are final only now, after the end-of-file record, which is why the
  // header is built last.
  H.U32(static_cast<Cardinal>(FOut.Size()));
  H.U32(FRecords);
  // Counts the slots of the object table, with index 0 for the metafile itself. The field has 16
  // bits, so larger counts are capped.
  H.U16(static_cast<Word>(std::min<size_t>(FSlotKeys.size(), 0xFFFF)));
  H.U16(0);
  // Characters, not bytes, with the two terminators counted in. The text starts right behind the
  // 108 bytes of fixed header.
  H.U32(FDescription.empty() ? 0 : static_cast<Cardinal>(FDescription.size() + 2));
  H.U32(FDescription.empty() ? 0 : HeaderSize);
  H.U32(0);
  H.I32(FSurface->Size.cx);
  H.I32(FSurface->Size.cy);
  H.I32(FMillimeters.cx);
  H.I32(FMillimeters.cy);
  H.U32(0);
  H.U32(0);
  H.U32(0);
  H.I32(FMicrometers.cx);
  H.I32(FMicrometers.cy);
  // The fields above add up to exactly HeaderSize, so the copy fills the reserved space and leaves
  // the description behind it untouched. A field added or removed here has to change HeaderSize
  // too.
  std::copy(H.Data.begin(), H.Data.end(), FOut.Data.begin());
  // Handed over by moving, since a copy would need the whole metafile in memory twice. The writer
  // has no records left afterwards.
  return std::move(FOut.Data);
}

}  // namespace emf
