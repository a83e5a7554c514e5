// Playing metafile records onto a device context.
//
// The records' logical coordinates reach the target DC unchanged; the
// metafile's own world and page transforms and the stretch of its frame
// over the target rectangle are composed into the target's world
// transform. That keeps large coordinates exact and lets pens, fonts and
// arcs scale as the DC layer scales them.
#include "platform/graphics/EmfInternal.h"
#include "platform/graphics/EmfWriter.h"

#include "platform/graphics/qt_Gdi.h"
#include "platform/rtl/CodePages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace emf {

namespace {

// The drawers of commented lines by their tags; a drawer once registered
// stays where it is (a player keeps its address while it plays).
struct TLineDrawers {
  std::mutex Lock;
  std::map<Cardinal, TCommentedLineDrawer> ByTag;
  std::map<Cardinal, TCommentedTextDrawer> TextsByTag;
};

TLineDrawers& LineDrawers() {
  static TLineDrawers* Drawers = new TLineDrawers;
  return *Drawers;
}

const TCommentedLineDrawer* LineDrawerOf(Cardinal Tag) {
  TLineDrawers& D = LineDrawers();
  std::lock_guard<std::mutex> Hold(D.Lock);
  auto It = D.ByTag.find(Tag);
  return It == D.ByTag.end() || !It->second ? nullptr : &It->second;
}

const TCommentedTextDrawer* TextDrawerOf(Cardinal Tag) {
  TLineDrawers& D = LineDrawers();
  std::lock_guard<std::mutex> Hold(D.Lock);
  auto It = D.TextsByTag.find(Tag);
  return It == D.TextsByTag.end() || !It->second ? nullptr : &It->second;
}

// x' = M11 x + M21 y + Dx, y' = M12 x + M22 y + Dy.
struct TXf {
  double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
  TXf Then(const TXf& B) const {
    return {M11 * B.M11 + M12 * B.M21, M11 * B.M12 + M12 * B.M22, M21 * B.M11 + M22 * B.M21,
            M21 * B.M12 + M22 * B.M22, Dx * B.M11 + Dy * B.M21 + B.Dx, Dx * B.M12 + Dy * B.M22 + B.Dy};
  }
  double MapX(double X, double Y) const { return M11 * X + M21 * Y + Dx; }
  double MapY(double X, double Y) const { return M12 * X + M22 * Y + Dy; }
  bool Finite() const {
    return std::isfinite(M11) && std::isfinite(M12) && std::isfinite(M21) && std::isfinite(M22) &&
           std::isfinite(Dx) && std::isfinite(Dy);
  }
};

TXf Translate(double X, double Y) { return {1, 0, 0, 1, X, Y}; }

// A blit's rectangles end inside 32-bit coordinates; one that does not is
// left out, as no device could show it.
bool Fits(Integer X, Integer Y, Integer W, Integer H) {
  const Int64 R = Int64(X) + W, B = Int64(Y) + H;
  return R >= INT32_MIN && R <= INT32_MAX && B >= INT32_MIN && B <= INT32_MAX;
}
TXf Scale(double X, double Y) { return {X, 0, 0, Y, 0, 0}; }

// The page transform of a DC's mapping mode, origins and extents.
struct TPage {
  Integer MapMode = MM_TEXT;
  TPoint WindowOrg, ViewportOrg;
  double WindowExtX = 1, WindowExtY = 1, ViewportExtX = 1, ViewportExtY = 1;
  TXf World;

  TXf PageXf() const {
    double Sx = 1, Sy = 1;
    if (MapMode != MM_TEXT) {
      Sx = WindowExtX ? ViewportExtX / WindowExtX : 1;
      Sy = WindowExtY ? ViewportExtY / WindowExtY : 1;
    }
    return {Sx, 0, 0, Sy, ViewportOrg.X - WindowOrg.X * Sx, ViewportOrg.Y - WindowOrg.Y * Sy};
  }
  // The isotropic mode keeps one scale on both axes.
  void AdjustIsotropic() {
    if (MapMode != MM_ISOTROPIC || !WindowExtX || !WindowExtY) return;
    const double Sx = std::abs(ViewportExtX / WindowExtX), Sy = std::abs(ViewportExtY / WindowExtY);
    if (Sx > Sy) ViewportExtX = std::copysign(Sy * std::abs(WindowExtX), ViewportExtX);
    else if (Sy > Sx) ViewportExtY = std::copysign(Sx * std::abs(WindowExtY), ViewportExtY);
  }
};

// A DIB stored in a record: header, colour table and rows, all checked.
struct TRecordDib {
  BITMAPINFO Info;
  const Byte* Bits = nullptr;
};

TRecordDib ReadDib(const TRecordReader& R, Cardinal OffBmi, Cardinal CbBmi, Cardinal OffBits, Cardinal CbBits) {
  TRecordDib D;
  const Byte* B = R.Block(OffBmi, CbBmi);
  if (CbBmi < 40) R.Fail("bitmap header of " + std::to_string(CbBmi) + " bytes");
  TRecordReader H(B, CbBmi, 0, 0);
  BITMAPINFOHEADER& I = D.Info.bmiHeader;
  I.biSize = H.U32();
  I.biWidth = H.I32();
  I.biHeight = H.I32();
  I.biPlanes = H.U16();
  I.biBitCount = H.U16();
  I.biCompression = H.U32();
  I.biSizeImage = H.U32();
  I.biXPelsPerMeter = H.I32();
  I.biYPelsPerMeter = H.I32();
  I.biClrUsed = H.U32();
  I.biClrImportant = H.U32();
  if (I.biSize < 40 || I.biSize > CbBmi) R.Fail("bitmap header size " + std::to_string(I.biSize));
  const Integer Bpp = I.biBitCount;
  if (Bpp != 1 && Bpp != 4 && Bpp != 8 && Bpp != 16 && Bpp != 24 && Bpp != 32)
    R.Fail("bitmap of " + std::to_string(Bpp) + " bits per pixel");
  if (I.biCompression != BI_RGB && !(I.biCompression == BI_BITFIELDS && (Bpp == 16 || Bpp == 32)))
    R.Fail("bitmap compression " + std::to_string(I.biCompression) + " is not read");
  if (I.biWidth <= 0 || I.biWidth > 32767 || I.biHeight == 0 || I.biHeight < -32767 || I.biHeight > 32767)
    R.Fail("bitmap of " + std::to_string(I.biWidth) + " x " + std::to_string(I.biHeight) + " pixels");
  H.Seek(I.biSize);
  if (Bpp <= 8) {
    Cardinal N = I.biClrUsed ? I.biClrUsed : (1u << Bpp);
    if (N > (1u << Bpp)) N = 1u << Bpp;
    H.NeedItems(N, 4);
    D.Info.bmiColors.resize(N);
    for (RGBQUAD& Q : D.Info.bmiColors) {
      Q.rgbBlue = H.U8();
      Q.rgbGreen = H.U8();
      Q.rgbRed = H.U8();
      Q.rgbReserved = H.U8();
    }
  } else if (I.biCompression == BI_BITFIELDS) {
    D.Info.bmiColors.resize(3);
    for (RGBQUAD& Q : D.Info.bmiColors) {
      // The mask's bytes, little-endian, as the file holds them.
      Q.rgbBlue = H.U8();
      Q.rgbGreen = H.U8();
      Q.rgbRed = H.U8();
      Q.rgbReserved = H.U8();
    }
  }
  const UInt64 Need = static_cast<UInt64>(DibRowBytes(I.biWidth, Bpp)) * static_cast<UInt64>(std::abs(I.biHeight));
  if (Need > CbBits) R.Fail("bitmap needs " + std::to_string(Need) + " bytes, has " + std::to_string(CbBits));
  D.Bits = R.Block(OffBits, CbBits);
  return D;
}

// A bitmap handle holding a record's DIB, for the blits that read a DC.
HBITMAP DibBitmap(const TRecordDib& D) {
  void* Bits = nullptr;
  HBITMAP B = CreateDIBSection(nullptr, D.Info, DIB_RGB_COLORS, &Bits);
  if (!B || !Bits) return B;
  const Integer H = std::abs(D.Info.bmiHeader.biHeight);
  std::memcpy(Bits, D.Bits, static_cast<size_t>(DibRowBytes(D.Info.bmiHeader.biWidth, D.Info.bmiHeader.biBitCount)) * H);
  return B;
}

class TPlayer {
public:
  TPlayer(HDC Dc, const TEnhMetaFileTag& Mf, const TPlayStop& Stop = {}) : FDc(Dc), FStop(Stop), FMf(Mf) {}
  ~TPlayer() { Finish(); }

  // False when Stop answered true (what was played stays on the DC).
  // With a span, the records' pixels From land on the pixels To (corners
  // included) rather than the frame on Rect.
  bool Run(const TRect& Rect, const TRect* From = nullptr, const TRect* To = nullptr) {
    if (FDc) Start(Rect, From, To);
    // Plain polygon fills are gathered and painted together on the workers;
    // any record that could change what they paint paints them first, as
    // does a record that cannot be read.
    std::optional<gdi::TFillBatch> Batch;
    if (FDc) Batch.emplace(FDc);
    FBatch = Batch ? &*Batch : nullptr;
    // Asked with the share of the records' bytes played: a gathered batch
    // counts from its first record to the one that paints it.
    size_t GatheredFrom = 0, At = 0;
    const double FileBytes = std::max<double>(1, static_cast<double>(FMf.Bytes.size()));
    auto Percent = [&](double Bytes) { return static_cast<Integer>(std::clamp(Bytes * 100 / FileBytes, 0.0, 100.0)); };
    if (FBatch && FStop)
      FBatch->SetStop([&](double Share) {
        return FStop(Percent(static_cast<double>(GatheredFrom) + static_cast<double>(At - GatheredFrom) * Share));
      });
    size_t SinceAsked = 0;
    try {
      for (size_t I = 1; I < FMf.Records.size(); ++I) {
        const TEmfRecordRef& Ref = FMf.Records[I];
        TRecordReader R(FMf.Bytes.data() + Ref.Offset, Ref.Size, Ref.Offset, Ref.Type);
        R.Seek(8);
        if (Ref.Type == EMR_EOF) break;
        At = Ref.Offset;
        const bool WasEmpty = !FBatch || FBatch->Empty();
        if (FBatch && !WasEmpty && !LeavesFillsAlone(Ref.Type)) FBatch->Paint();
        if (FClipPaths.Any && !LeavesGatheredClipAlone(Ref.Type)) SelectClipPaths();
        Exec(Ref.Type, R);
        if (FBatch && FBatch->Stopped()) return Stopped();
        if (WasEmpty && FBatch && !FBatch->Empty()) GatheredFrom = Ref.Offset;
        // Every so many bytes of records the caller is asked too: a metafile
        // of very many small figures takes its time as well.
        SinceAsked += Ref.Size;
        if (FStop && SinceAsked >= AskEveryBytes) {
          SinceAsked = 0;
          // Fills gathered are not painted yet: the share stops before them.
          const size_t Done = FBatch && !FBatch->Empty() ? GatheredFrom : size_t{Ref.Offset} + Ref.Size;
          if (FStop(Percent(static_cast<double>(Done)))) return Stopped();
        }
      }
      At = FMf.Bytes.size();
      SelectClipPaths();
      if (FBatch) FBatch->Paint();
      if (FBatch && FBatch->Stopped()) return Stopped();
    } catch (...) {
      if (FBatch) {
        try {
          FBatch->Paint();
        } catch (...) {
        }
      }
      FBatch = nullptr;
      throw;
    }
    FBatch = nullptr;
    return true;
  }

private:
  static constexpr size_t AskEveryBytes = size_t{1} << 18;

  bool Stopped() {
    FBatch = nullptr;
    return false;
  }

  // Records that change nothing gathered fills paint: the polygon fills
  // themselves (each is gathered or paints the batch first), the creation,
  // selection and deletion of objects, and the text and background settings
  // only hatches, text and lines use. A fill takes its brush, raster
  // operation and fill mode when it is gathered.
  static bool LeavesFillsAlone(Cardinal Type) {
    switch (Type) {
      case EMR_POLYGON: case EMR_POLYGON16: case EMR_POLYPOLYGON: case EMR_POLYPOLYGON16:
      case EMR_CREATEBRUSHINDIRECT: case EMR_CREATEPEN: case EMR_EXTCREATEPEN: case EMR_SELECTOBJECT:
      case EMR_DELETEOBJECT: case EMR_SETBKCOLOR: case EMR_SETBKMODE: case EMR_SETTEXTCOLOR:
      case EMR_SETROP2: case EMR_SETPOLYFILLMODE:
        return true;
      default:
        return false;
    }
  }

  // Records that neither read nor change the clip that gathered clip paths
  // make: the building of the next path and its fill mode, and the clip
  // path itself (whose own case gathers it or selects the gathered first).
  bool LeavesGatheredClipAlone(Cardinal Type) const {
    switch (Type) {
      case EMR_BEGINPATH: case EMR_ENDPATH: case EMR_SELECTCLIPPATH: case EMR_SETPOLYFILLMODE:
        return true;
      case EMR_POLYGON: case EMR_POLYGON16: case EMR_POLYPOLYGON: case EMR_POLYPOLYGON16:
      case EMR_POLYLINE: case EMR_POLYLINE16: case EMR_POLYLINETO: case EMR_POLYLINETO16:
      case EMR_POLYBEZIER: case EMR_POLYBEZIER16: case EMR_POLYBEZIERTO: case EMR_POLYBEZIERTO16:
      case EMR_MOVETOEX: case EMR_LINETO: case EMR_CLOSEFIGURE:
        return FInPath;
      default:
        return false;
    }
  }

  // The clip of the gathered clip paths, made in one scan: a fill of a
  // thousand boundaries over one spot records a clip path of each, combined
  // by exclusive-or, and combining them one by one cost each the whole clip
  // made so far.
  void SelectClipPaths() {
    if (!FClipPaths.Any || !FDc) return;
    gdi::SelectGatheredClipPaths(FDc, FClipPaths);
    ReapplyMetaClip();
  }

  // A polygon fill on the target: gathered while the DC would only fill it,
  // else drawn after what was gathered. False: draw it as the call does.
  bool Gather(const TPoint* Points, const Integer* Counts, Integer Figures) {
    if (!FBatch) return false;
    if (FBatch->Plain()) {
      FBatch->Add(Points, Counts, Figures);
      return true;
    }
    FBatch->Paint();
    return false;
  }

  HDC FDc;
  TPlayStop FStop;
  gdi::TFillBatch* FBatch = nullptr;
  gdi::TGatheredClipPaths FClipPaths;
  bool FInPath = false;  // between the records that begin and end a path
  std::vector<TPoint> FPoints;  // the points of the last poly-record
  // A commented line's drawer and data, for the record right after the
  // comment when that is a polyline, a polygon or a poly-polygon.
  struct TLineComment {
    const TCommentedLineDrawer* Draw = nullptr;
    const TCommentedTextDrawer* Text = nullptr;
    const Byte* Data = nullptr;
    size_t Size = 0;
  };
  TLineComment FLineComment;
  const TEnhMetaFileTag& FMf;
  TPage FPage;
  std::vector<TPage> FSavedPages;
  TXf FBase;  // reference-device pixels -> target device pixels
  TXf FComposite;  // logical units of the records -> target device pixels
  std::unordered_map<Cardinal, HGDIOBJ> FObjects;
  HRGN FMetaClip = nullptr;
  Integer FOuterSave = 0;
  TRect FDeviceBox{0, 0, 1920, 1080};
  // One pixel at the screen's scale on the target, in its pixels (more
  // than one on a page laid out in the screen's pixels).
  double FScreenPixelX = 1, FScreenPixelY = 1;
  // Played pixel to pixel (PlaySpan): a recorded pixel is a point there,
  // not a square stretched over the frame.
  bool FSpan = false;
  bool FStarted = false;

  void Start(const TRect& Rect, const TRect* From, const TRect* To) {
    const ENHMETAHEADER& H = FMf.Header;
    // The frame in reference pixels, to whole pixels: a metafile recorded at
    // w x h pixels replays into a w x h rectangle at scale 1 exactly.
    const double Fx = FramePixelsX(H), Fy = FramePixelsY(H);
    double L = std::round(H.rclFrame.Left * Fx), T = std::round(H.rclFrame.Top * Fy);
    double W = std::round(H.rclFrame.Right * Fx) - L, Ht = std::round(H.rclFrame.Bottom * Fy) - T;
    if (W == 0 || Ht == 0) {
      // No frame: the bounds stand in.
      L = H.rclBounds.Left;
      T = H.rclBounds.Top;
      W = static_cast<double>(H.rclBounds.Right) - L + 1;
      Ht = static_cast<double>(H.rclBounds.Bottom) - T + 1;
    }
    if (W <= 0) W = 1;
    if (Ht <= 0) Ht = 1;
    // The target's own transform at the start.
    TPage Dest;
    XFORM F;
    GetWorldTransform(FDc, &F);
    Dest.World = {F.eM11, F.eM12, F.eM21, F.eM22, F.eDx, F.eDy};
    Dest.MapMode = GetMapMode(FDc);
    TSize E;
    GetWindowOrgEx(FDc, &Dest.WindowOrg);
    GetViewportOrgEx(FDc, &Dest.ViewportOrg);
    GetWindowExtEx(FDc, &E);
    Dest.WindowExtX = E.cx;
    Dest.WindowExtY = E.cy;
    GetViewportExtEx(FDc, &E);
    Dest.ViewportExtX = E.cx;
    Dest.ViewportExtY = E.cy;
    if (From && To) {
      // Pixel to pixel: the recording's first and last pixels onto the
      // target's, whatever the frame's rounding to whole pixels.
      const double FW = double(From->Right) - From->Left, FH = double(From->Bottom) - From->Top;
      L = From->Left;
      T = From->Top;
      W = FW != 0 ? FW : 1;
      Ht = FH != 0 ? FH : 1;
    }
    FSpan = From && To;
    const TRect& Onto = FSpan ? *To : Rect;
    FBase = Translate(-L, -T)
                .Then(Scale((double(Onto.Right) - Onto.Left) / W, (double(Onto.Bottom) - Onto.Top) / Ht))
                .Then(Translate(Onto.Left, Onto.Top))
                .Then(Dest.World)
                .Then(Dest.PageXf());
    ScreenPixelOnDevice(FDc, FScreenPixelX, FScreenPixelY);
    if (TDibImage* Img = GetDCImage(FDc)) FDeviceBox = {0, 0, Img->Width, Img->Height};
    else if (const TEmfWriter* Writer = WriterOf(FDc)) FDeviceBox = Writer->Reach();
    else FDeviceBox = {0, 0, std::max(1, GetDeviceCaps(FDc, HORZRES)), std::max(1, GetDeviceCaps(FDc, VERTRES))};

    FMetaClip = CreateRectRgn(0, 0, 0, 0);
    if (GetClipRgn(FDc, FMetaClip) != 1) {
      DeleteObject(FMetaClip);
      FMetaClip = nullptr;
    }
    FOuterSave = SaveDC(FDc);
    FStarted = true;
    SetMapMode(FDc, MM_TEXT);
    SetWindowOrgEx(FDc, 0, 0);
    SetViewportOrgEx(FDc, 0, 0);
    SetGraphicsMode(FDc, GM_ADVANCED);
    Apply();
  }

  void Finish() {
    if (!FStarted) return;
    FStarted = false;
    RestoreDC(FDc, FOuterSave);
    for (auto& [Index, Object] : FObjects)
      if (Object) DeleteObject(Object);
    FObjects.clear();
    if (FMetaClip) DeleteObject(FMetaClip);
    FMetaClip = nullptr;
  }

  // The target's world transform: the metafile's world, its page, then the base.
  void Apply() {
    if (!FDc) return;
    const TXf M = FPage.World.Then(FPage.PageXf()).Then(FBase);
    // A scale beyond a billion or a shift beyond a trillion pixels is no
    // transform a picture uses (and beyond what the target's single
    // precision and the rasteriser's integers hold): the last one stays.
    constexpr double MaxScale = 1e9, MaxShift = 1e12;
    if (!M.Finite() || std::abs(M.M11) > MaxScale || std::abs(M.M12) > MaxScale || std::abs(M.M21) > MaxScale ||
        std::abs(M.M22) > MaxScale || std::abs(M.Dx) > MaxShift || std::abs(M.Dy) > MaxShift)
      return;
    FComposite = M;
    XFORM X;
    X.eM11 = static_cast<Single>(M.M11);
    X.eM12 = static_cast<Single>(M.M12);
    X.eM21 = static_cast<Single>(M.M21);
    X.eM22 = static_cast<Single>(M.M22);
    X.eDx = static_cast<Single>(M.Dx);
    X.eDy = static_cast<Single>(M.Dy);
    SetWorldTransform(FDc, X);
  }

  HGDIOBJ Object(Cardinal Id) {
    if (Id & ENHMETA_STOCK_OBJECT) {
      const Cardinal I = Id & ~ENHMETA_STOCK_OBJECT;
      return I < 20 ? GetStockObject(static_cast<Integer>(I)) : nullptr;
    }
    auto It = FObjects.find(Id);
    return It == FObjects.end() ? nullptr : It->second;
  }

  void Store(const TRecordReader& R, Cardinal Index, HGDIOBJ Obj) {
    if (Index == 0 || Index > 0xFFFF) {
      if (Obj) DeleteObject(Obj);
      R.Fail("object index " + std::to_string(Index) + " outside 1..65535");
    }
    auto It = FObjects.find(Index);
    if (It != FObjects.end()) {
      if (It->second) DeleteObject(It->second);
      It->second = Obj;
    } else {
      FObjects.emplace(Index, Obj);
    }
  }

  // Points of the poly-records, 16- or 32-bit.
  static std::vector<TPoint> Points(TRecordReader& R, Cardinal Count, bool Short) {
    std::vector<TPoint> P;
    Points(R, Count, Short, P);
    return P;
  }
  // The same into P, whose room is kept from record to record.
  static void Points(TRecordReader& R, Cardinal Count, bool Short, std::vector<TPoint>& P) {
    R.NeedItems(Count, Short ? 4 : 8);
    P.resize(Count);
    // Read at once: a map's records hold millions of points.
    if (!Short && std::endian::native == std::endian::little && sizeof(TPoint) == 8) {
      R.Read(P.data(), size_t{Count} * 8);
      return;
    }
    std::vector<Byte> Raw(size_t{Count} * (Short ? 4 : 8));
    R.Read(Raw.data(), Raw.size());
    const Byte* B = Raw.data();
    for (TPoint& Q : P) {
      if (Short) {
        Q.X = static_cast<SmallInt>(static_cast<Word>(B[0] | (B[1] << 8)));
        Q.Y = static_cast<SmallInt>(static_cast<Word>(B[2] | (B[3] << 8)));
        B += 4;
      } else {
        Q.X = static_cast<Integer>(static_cast<Cardinal>(B[0]) | (static_cast<Cardinal>(B[1]) << 8) |
                                   (static_cast<Cardinal>(B[2]) << 16) | (static_cast<Cardinal>(B[3]) << 24));
        Q.Y = static_cast<Integer>(static_cast<Cardinal>(B[4]) | (static_cast<Cardinal>(B[5]) << 8) |
                                   (static_cast<Cardinal>(B[6]) << 16) | (static_cast<Cardinal>(B[7]) << 24));
        B += 8;
      }
    }
  }

  // A region of reference-device rectangles, as a region of the target.
  HRGN Region(TRecordReader& R, Cardinal Size) {
    const Cardinal Start = R.Position();
    R.Need(Size);
    if (Size < 32) R.Fail("region data of " + std::to_string(Size) + " bytes");
    const Cardinal HeaderSize = R.U32();
    R.U32();  // type
    const Cardinal Count = R.U32();
    R.U32();  // size of the rectangles
    R.Rect();  // their box
    if (HeaderSize < 32 || HeaderSize > Size) R.Fail("region header of " + std::to_string(HeaderSize) + " bytes");
    R.Seek(Start + HeaderSize);
    if (Count > (Size - HeaderSize) / 16) R.Fail(std::to_string(Count) + " region rectangles do not fit");
    std::vector<TRect> Rects(Count);
    for (TRect& Q : Rects) Q = R.Rect();
    R.Seek(Start + Size);
    if (!FDc) return nullptr;
    HRGN Rgn = CreateRectRgn(0, 0, 0, 0);
    if (auto* O = gdi::LookupAs<gdi::TRegionObject>(Rgn, gdi::TObjKind::Region)) O->Data = DeviceRegion(Rects);
    return Rgn;
  }

  // The rectangles as a region of the target, limited to the device so that
  // a huge region costs no more than the device. Rectangles in the banded
  // order regions are stored in map band by band; any other list is joined
  // rectangle by rectangle, its first 512 exactly and the rest by their box.
  gdi::TRegionData DeviceRegion(const std::vector<TRect>& Rects) const {
    const TRect& Dev = FDeviceBox;
    const double Sx = FBase.M11, Sy = FBase.M22;
    auto MapX = [&](Integer X) {
      const double V = X * Sx + FBase.Dx;
      return static_cast<Integer>(std::clamp(std::round(V), double(Dev.Left - 1), double(Dev.Right + 1)));
    };
    auto MapY = [&](Integer Y) {
      const double V = Y * Sy + FBase.Dy;
      return static_cast<Integer>(std::clamp(std::round(V), double(Dev.Top - 1), double(Dev.Bottom + 1)));
    };
    bool Banded = FBase.M12 == 0 && FBase.M21 == 0 && Sx > 0 && Sy > 0;
    for (size_t I = 0; Banded && I < Rects.size(); ++I) {
      const TRect& Q = Rects[I];
      if (Q.Left >= Q.Right || Q.Top >= Q.Bottom) Banded = false;
      else if (I > 0) {
        const TRect& P = Rects[I - 1];
        const bool SameBand = Q.Top == P.Top && Q.Bottom == P.Bottom;
        Banded = SameBand ? Q.Left >= P.Right : Q.Top >= P.Bottom;
      }
    }
    gdi::TRegionData Out;
    if (Banded) {
      TRect Source{0, 0, 0, 0};  // the band of the last rectangle used, in the records' units
      for (const TRect& Q : Rects) {
        const Integer T = MapY(Q.Top), B = MapY(Q.Bottom), L = MapX(Q.Left), R = MapX(Q.Right);
        if (T >= B || L >= R) continue;
        const bool NewSourceBand = Out.Bands.empty() || Q.Top != Source.Top || Q.Bottom != Source.Bottom;
        Source = Q;
        if (NewSourceBand) {
          if (!Out.Bands.empty() && T < Out.Bands.back().Bottom) {
            Banded = false;  // rows merged by the scaling: join them below
            break;
          }
          Out.Bands.push_back({T, B, {}});
        }
        auto& Spans = Out.Bands.back().Spans;
        if (!Spans.empty() && L <= Spans.back().X1) Spans.back().X1 = std::max(Spans.back().X1, R);
        else Spans.push_back({L, R});
      }
      if (Banded) {
        // Neighbouring bands with the same spans are one band.
        std::vector<gdi::TBand> Merged;
        for (auto& B : Out.Bands) {
          if (!Merged.empty() && Merged.back().Bottom == B.Top && Merged.back().Spans == B.Spans)
            Merged.back().Bottom = B.Bottom;
          else Merged.push_back(std::move(B));
        }
        Out.Bands = std::move(Merged);
        return Out;
      }
      Out = {};
    }
    std::vector<gdi::TRegionData> Parts;
    TRect Rest{0, 0, 0, 0};
    for (size_t I = 0; I < Rects.size(); ++I) {
      const TRect& Q = Rects[I];
      const Integer X0 = MapX(Q.Left), X1 = MapX(Q.Right), Y0 = MapY(Q.Top), Y1 = MapY(Q.Bottom);
      const TRect D{std::min(X0, X1), std::min(Y0, Y1), std::max(X0, X1), std::max(Y0, Y1)};
      if (D.Left >= D.Right || D.Top >= D.Bottom) continue;
      if (I < 512) {
        Parts.push_back(gdi::TRegionData::FromRect(D));
      } else if (Rest.Right <= Rest.Left) {
        Rest = D;
      } else {
        Rest = {std::min(Rest.Left, D.Left), std::min(Rest.Top, D.Top), std::max(Rest.Right, D.Right),
                std::max(Rest.Bottom, D.Bottom)};
      }
    }
    if (Rest.Right > Rest.Left) Parts.push_back(gdi::TRegionData::FromRect(Rest));
    // Joined in pairs, so that each step works on parts of like size.
    while (Parts.size() > 1) {
      std::vector<gdi::TRegionData> Next;
      for (size_t I = 0; I + 1 < Parts.size(); I += 2) Next.push_back(gdi::CombineRegions(Parts[I], Parts[I + 1], RGN_OR));
      if (Parts.size() % 2) Next.push_back(std::move(Parts.back()));
      Parts = std::move(Next);
    }
    return Parts.empty() ? gdi::TRegionData{} : std::move(Parts[0]);
  }

  // Shapes cost the DC layer work (and its integer sides) by their size on
  // the device; one that reaches beyond a million pixels is no picture
  // anybody drew (a device has at most 32767 pixels a side) and is left out.
  bool Drawable(const TRect& Box) const {
    if (!PenDrawable()) return false;
    constexpr double Limit = 1 << 20;
    for (const TPoint P : {TPoint{Box.Left, Box.Top}, TPoint{Box.Right, Box.Bottom}, TPoint{Box.Left, Box.Bottom},
                           TPoint{Box.Right, Box.Top}}) {
      const double X = FComposite.MapX(P.X, P.Y), Y = FComposite.MapY(P.X, P.Y);
      if (!(std::abs(X) < Limit && std::abs(Y) < Limit)) return false;
    }
    return true;
  }

  // A recorded pixel (a drawing's plain point): one pixel at the screen's
  // scale, whatever the scale it is played at (a CAD program shows a plain
  // point so at every zoom). On a target whose pixels are the screen's it
  // inks the target pixel the recorded pixel's middle falls in: the point
  // rounded would go half a pixel the other way, and a pixel on the frame's
  // last column or row (a drawing's point on its box's far edge) would land
  // one past the frame. Played pixel to pixel (PlaySpan: a drawing's
  // recording from its first pixel to its last) it is a point, and inks the
  // pixel nearest where it lands. On paper (a page laid out in the screen's
  // pixels) it fills the screen pixel's square there: a single dot of the
  // printer would be a third of the point the screen shows, or lost.
  void PlayPixel(const TPoint& P, COLORREF Color) {
    const TXf Records = FPage.World.Then(FPage.PageXf());
    const double Rx = std::floor(Records.MapX(P.X, P.Y) + 0.5), Ry = std::floor(Records.MapY(P.X, P.Y) + 0.5);
    // Played pixel to pixel, the recorded pixel is where its point lands:
    // the screen pixel nearest it (its middle half a screen pixel on).
    const double Mx = FSpan ? FBase.MapX(Rx, Ry) + FScreenPixelX / 2 : FBase.MapX(Rx + 0.5, Ry + 0.5);
    const double My = FSpan ? FBase.MapY(Rx, Ry) + FScreenPixelY / 2 : FBase.MapY(Rx + 0.5, Ry + 0.5);
    TRect R;
    if (!ScreenPixelSquare(Mx, My, FScreenPixelX, FScreenPixelY, R)) return;
    if (R.Right - R.Left > 1 || R.Bottom - R.Top > 1) {
      // No more than the device holds.
      R = {std::max(R.Left, FDeviceBox.Left - 1), std::max(R.Top, FDeviceBox.Top - 1),
           std::min(R.Right, FDeviceBox.Right + 1), std::min(R.Bottom, FDeviceBox.Bottom + 1)};
      if (R.Right <= R.Left || R.Bottom <= R.Top) return;
      FillDeviceRect(R, Color);
      return;
    }
    const double X = R.Left, Y = R.Top;
    // The records' point nearest that pixel's middle takes the DC's own
    // rounding to it (well inside it, whatever the single precision of the
    // DC's transform): set there, the transform stays (a metafile played
    // into another records no change of transform for each pixel).
    constexpr double Reach = 1 << 30;
    const TXf& M = FComposite;
    const double Det = M.M11 * M.M22 - M.M21 * M.M12;
    if (Det != 0 && std::isfinite(Det)) {
      const double Lx = std::round((M.M22 * (X - M.Dx) - M.M21 * (Y - M.Dy)) / Det);
      const double Ly = std::round((M.M11 * (Y - M.Dy) - M.M12 * (X - M.Dx)) / Det);
      if (std::abs(Lx) < Reach && std::abs(Ly) < Reach && std::abs(M.MapX(Lx, Ly) - X) < 0.25 &&
          std::abs(M.MapY(Lx, Ly) - Y) < 0.25) {
        SetPixelV(FDc, static_cast<Integer>(Lx), static_cast<Integer>(Ly), Color);
        return;
      }
    }
    FillDeviceRect(R, Color);
  }

  // Device pixels filled in a colour: on the target's device pixels (its
  // page is the identity while a metafile plays), then the records'
  // transform back.
  void FillDeviceRect(const TRect& R, COLORREF Color) {
    XFORM Kept;
    if (!GetWorldTransform(FDc, &Kept) || !ModifyWorldTransform(FDc, nullptr, MWT_IDENTITY)) return;
    if (R.Right - R.Left == 1 && R.Bottom - R.Top == 1) {
      SetPixelV(FDc, R.Left, R.Top, Color);
    } else {
      HBRUSH Brush = CreateSolidBrush(Color);
      FillRect(FDc, R, Brush);
      DeleteObject(Brush);
    }
    SetWorldTransform(FDc, Kept);
  }

  // The same for the pen: one wider than 65536 pixels on the device.
  bool PenDrawable() const { return PenDeviceWidth() <= 65536; }

  // The pen's width in device pixels, where the transform stretches most.
  double PenDeviceWidth() const {
    HGDIOBJ Pen = GetCurrentObject(FDc, OBJ_PEN);
    double Width = 0;
    if (GetObjectType(Pen) == OBJ_EXTPEN) {
      EXTLOGPEN E;
      if (GetExtLogPen(Pen, E)) Width = E.elpWidth;
    } else {
      LOGPEN L;
      if (GetLogPen(Pen, L)) Width = std::abs(static_cast<double>(L.lopnWidth.x));
    }
    const double Scale = std::max(std::hypot(FComposite.M11, FComposite.M12), std::hypot(FComposite.M21, FComposite.M22));
    return Width * Scale;
  }

  // The same for a finished path (device units already); one beyond the
  // limit is dropped, as using it would.
  bool PathDrawable() const {
    std::vector<TPoint> P;
    std::vector<Byte> T;
    if (GetPath(FDc, P, T) <= 0) return true;
    constexpr Integer Limit = 1 << 20;
    for (const TPoint& Q : P)
      if (Q.X < -Limit || Q.X > Limit || Q.Y < -Limit || Q.Y > Limit) {
        AbortPath(FDc);
        return false;
      }
    return true;
  }

  // Text in a font taller than any device is left out for the same reason.
  bool TextDrawable() const {
    LOGFONTW L;
    if (!GetLogFont(GetCurrentObject(FDc, OBJ_FONT), L)) return true;
    constexpr double Limit = 8192;
    const double Sy = std::hypot(FComposite.M21, FComposite.M22), Sx = std::hypot(FComposite.M11, FComposite.M12);
    return std::abs(static_cast<double>(L.lfHeight)) * Sy <= Limit && std::abs(static_cast<double>(L.lfWidth)) * Sx <= Limit;
  }

  void ReapplyMetaClip() {
    if (FMetaClip) ExtSelectClipRgn(FDc, FMetaClip, RGN_AND);
  }

  std::u16string Text16(TRecordReader& R, Cardinal Offset, Cardinal Chars) {
    if (Chars > 0x7FFFFFFF / 2) R.Fail(std::to_string(Chars) + " characters");
    const Byte* B = R.Block(Offset, Chars * 2);
    std::u16string S(Chars, u'\0');
    for (Cardinal I = 0; I < Chars; ++I) S[I] = static_cast<char16_t>(B[2 * I] | (B[2 * I + 1] << 8));
    return S;
  }

  void TextOutRecord(TRecordReader& R, bool Wide, const TLineComment& Comment) {
    R.Rect();  // bounds
    R.U32();   // graphics mode
    R.F32();
    R.F32();
    const TPoint Ref = R.Point();
    const Cardinal Chars = R.U32(), OffString = R.U32(), Options = R.U32();
    const TRect Clip = R.Rect();
    const Cardinal OffDx = R.U32();
    std::u16string Text;
    if (Wide) {
      Text = Text16(R, OffString, Chars);
    } else {
      const Byte* B = R.Block(OffString, Chars);
      Text = gdi::Utf8ToUtf16(TextFromFileBytes(std::string_view(reinterpret_cast<const char*>(B), Chars)));
    }
    std::vector<Integer> Dx;
    if (OffDx) {
      // With ETO_PDY each character has an x and a y advance.
      const Cardinal Per = (Options & 0x2000) ? 2 : 1;
      if (Chars > 0x7FFFFFFF / (4 * Per)) R.Fail(std::to_string(Chars) + " advances");
      const Byte* B = R.Block(OffDx, Chars * 4 * Per);
      TRecordReader D(B, Chars * 4 * Per, 0, 0);
      Dx.resize(Chars);
      for (Cardinal I = 0; I < Chars; ++I) {
        Dx[I] = D.I32();
        if (Per == 2) D.I32();
      }
      if (Dx.size() != Text.size()) Dx.clear();
    }
    if (!FDc || !TextDrawable()) return;
    const bool UseRect = (Options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
    // A program's text after its comment (without a box of its own).
    if (Comment.Text && !UseRect &&
        (*Comment.Text)(FDc, Comment.Data, Comment.Size, Ref, Text, Dx.empty() ? nullptr : Dx.data()))
      return;
    ExtTextOutW(FDc, Ref.X, Ref.Y, Options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING), UseRect ? &Clip : nullptr,
                Text, Dx.empty() ? nullptr : Dx.data());
  }

  // The blits with a source bitmap (and those without one, which only
  // paint with the brush or the destination).
  void BlitRecord(TRecordReader& R, Cardinal Type) {
    R.Rect();
    const Integer X = R.I32(), Y = R.I32(), W = R.I32(), H = R.I32();
    const Cardinal Rop = R.U32();
    const Integer XSrc = R.I32(), YSrc = R.I32();
    for (int I = 0; I < 6; ++I) R.F32();  // source transform
    const COLORREF BkSrc = R.U32();
    R.U32();  // usage
    const Cardinal OffBmi = R.U32(), CbBmi = R.U32(), OffBits = R.U32(), CbBits = R.U32();
    Integer WSrc = W, HSrc = H;
    if (Type != EMR_BITBLT) {
      WSrc = R.I32();
      HSrc = R.I32();
    }
    if (CbBmi == 0) {
      if (FDc && Fits(X, Y, W, H)) PatBlt(FDc, X, Y, W, H, Rop);
      return;
    }
    const TRecordDib D = ReadDib(R, OffBmi, CbBmi, OffBits, CbBits);
    if (!FDc || !Fits(X, Y, W, H) || !Fits(XSrc, YSrc, WSrc, HSrc)) return;
    (void)BkSrc;
    HBITMAP Bmp = DibBitmap(D);
    if (!Bmp) return;
    HDC Src = CreateCompatibleDC(FDc);
    HGDIOBJ Old = SelectObject(Src, Bmp);
    switch (Type) {
      case EMR_ALPHABLEND: {
        BLENDFUNCTION Bf;
        Bf.BlendOp = static_cast<Byte>(Rop);
        Bf.BlendFlags = static_cast<Byte>(Rop >> 8);
        Bf.SourceConstantAlpha = static_cast<Byte>(Rop >> 16);
        Bf.AlphaFormat = static_cast<Byte>(Rop >> 24);
        AlphaBlend(FDc, X, Y, W, H, Src, XSrc, YSrc, WSrc, HSrc, Bf);
        break;
      }
      case EMR_TRANSPARENTBLT: TransparentBlt(FDc, X, Y, W, H, Src, XSrc, YSrc, WSrc, HSrc, Rop); break;
      default: StretchBlt(FDc, X, Y, W, H, Src, XSrc, YSrc, WSrc, HSrc, Rop); break;
    }
    SelectObject(Src, Old);
    DeleteDC(Src);
    DeleteObject(Bmp);
  }

  // A blit through a monochrome mask: the foreground operation where the
  // mask has 1 bits, the background one elsewhere.
  void MaskBltRecord(TRecordReader& R) {
    R.Rect();
    const Integer X = R.I32(), Y = R.I32(), W = R.I32(), H = R.I32();
    const Cardinal Rop = R.U32();
    const Integer XSrc = R.I32(), YSrc = R.I32();
    for (int I = 0; I < 6; ++I) R.F32();  // source transform
    R.U32();  // source background colour
    R.U32();  // usage
    const Cardinal OffBmi = R.U32(), CbBmi = R.U32(), OffBits = R.U32(), CbBits = R.U32();
    const Integer XMask = R.I32(), YMask = R.I32();
    R.U32();  // mask usage
    const Cardinal MOffBmi = R.U32(), MCbBmi = R.U32(), MOffBits = R.U32(), MCbBits = R.U32();
    if (MCbBmi == 0) return;
    const TRecordDib M = ReadDib(R, MOffBmi, MCbBmi, MOffBits, MCbBits);
    TRecordDib D;
    if (CbBmi) D = ReadDib(R, OffBmi, CbBmi, OffBits, CbBits);
    if (!FDc || !Fits(X, Y, W, H) || !Fits(XSrc, YSrc, W, H) || !Fits(XMask, YMask, W, H)) return;
    HBITMAP MaskBmp = DibBitmap(M);
    if (!MaskBmp) return;
    HBITMAP Bmp = CbBmi ? DibBitmap(D) : nullptr;
    HDC Src = Bmp ? CreateCompatibleDC(FDc) : nullptr;
    HGDIOBJ Old = Src ? SelectObject(Src, Bmp) : nullptr;
    MaskBlt(FDc, X, Y, W, H, Src, XSrc, YSrc, MaskBmp, XMask, YMask, Rop);
    if (Src) {
      SelectObject(Src, Old);
      DeleteDC(Src);
    }
    if (Bmp) DeleteObject(Bmp);
    DeleteObject(MaskBmp);
  }

  // A comment that starts with a registered tag: its drawer takes the
  // polyline, polygon or poly-polygon right after it. Played into another
  // recording it does the same: the new metafile holds what the drawer drew
  // at its size, not the comment, which no other program's player knows
  // and which a file read back no longer honours.
  // Only a recording this process made is taken at its word: a file's
  // comment may list any amount of work for a drawer (arcs of any size before
  // a small polygon), so it is a plain comment there, the record after it
  // drawn as recorded, and played into a recording it is not passed on.
  void CommentRecord(TRecordReader& R) {
    const Cardinal Size = R.U32();
    // A comment is no drawing: one that does not fit its record is passed
    // over, as comments always were.
    if (Size < 4 || Size > R.Remaining()) return;
    const Byte* Data = R.Block(R.Position(), Size);
    if (!FMf.OwnRecording || !FDc) return;
    const Cardinal Tag = R.U32(R.Position());
    const TCommentedLineDrawer* Draw = LineDrawerOf(Tag);
    const TCommentedTextDrawer* Text = Draw ? nullptr : TextDrawerOf(Tag);
    if (!Draw && !Text) return;
    FLineComment = {Draw, Text, Data + 4, Size - 4};
  }

  // The record after a program's comment, drawn by its drawer: true when
  // it drew it. Only a record that can show is handed over (its points'
  // box, widened by the pen, meets the device's pixels): elsewhere what
  // the comment lists costs nothing, and the record drawn as recorded is
  // clipped away.
  bool DrawnByComment(const TLineComment& Comment, const TPoint* P, Integer N) {
    if (!Comment.Draw || N <= 0) return false;
    const TRect Box = PointsBox(P, N);
    const Integer L = Box.Left, T = Box.Top, Rt = Box.Right, B = Box.Bottom;
    double X0 = INFINITY, Y0 = INFINITY, X1 = -INFINITY, Y1 = -INFINITY;
    for (const TPoint Q : {TPoint{L, T}, TPoint{Rt, T}, TPoint{L, B}, TPoint{Rt, B}}) {
      const double X = FComposite.MapX(Q.X, Q.Y), Y = FComposite.MapY(Q.X, Q.Y);
      X0 = std::min(X0, X);
      X1 = std::max(X1, X);
      Y0 = std::min(Y0, Y);
      Y1 = std::max(Y1, Y);
    }
    const double Margin = PenDeviceWidth() + 2;
    const TRect& Dev = FDeviceBox;
    if (X1 + Margin < Dev.Left || X0 - Margin > Dev.Right || Y1 + Margin < Dev.Top || Y0 - Margin > Dev.Bottom)
      return false;
    return (*Comment.Draw)(FDc, Comment.Data, Comment.Size, P, N);
  }

  void Exec(Cardinal Type, TRecordReader& R) {
    // The comment before a polyline holds for the next record only.
    const TLineComment Comment = std::exchange(FLineComment, {});
    switch (Type) {
      // --- Drawing ---
      case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO:
      case EMR_POLYLINETO: case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16:
      case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16: {
        const bool Short = Type >= EMR_POLYBEZIER16;
        R.Rect();
        const Cardinal Count = R.U32();
        std::vector<TPoint>& P = FPoints;
        Points(R, Count, Short, P);
        if (!FDc || !PenDrawable()) return;
        const Integer N = static_cast<Integer>(P.size());
        switch (Short ? Type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : Type) {
          case EMR_POLYBEZIER: PolyBezier(FDc, P.data(), N); break;
          case EMR_POLYGON:
            if (DrawnByComment(Comment, P.data(), N)) break;
            if (!Gather(P.data(), &N, 1)) Polygon(FDc, P.data(), N);
            break;
          case EMR_POLYLINE:
            if (!DrawnByComment(Comment, P.data(), N)) Polyline(FDc, P.data(), N);
            break;
          case EMR_POLYBEZIERTO: PolyBezierTo(FDc, P.data(), N); break;
          default: PolylineTo(FDc, P.data(), N); break;
        }
        return;
      }
      case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        const bool Short = Type == EMR_POLYPOLYLINE16 || Type == EMR_POLYPOLYGON16;
        R.Rect();
        const Cardinal Polys = R.U32(), Total = R.U32();
        R.NeedItems(Polys, 4);
        std::vector<Integer> Counts(Polys);
        UInt64 Sum = 0;
        for (Integer& C : Counts) {
          const Cardinal V = R.U32();
          Sum += V;
          if (V > 0x7FFFFFFF) R.Fail("figure of " + std::to_string(V) + " points");
          C = static_cast<Integer>(V);
        }
        if (Sum != Total) R.Fail("figures hold " + std::to_string(Sum) + " points, record says " + std::to_string(Total));
        std::vector<TPoint>& P = FPoints;
        Points(R, Total, Short, P);
        if (!FDc || !PenDrawable()) return;
        if (Type == EMR_POLYPOLYLINE || Type == EMR_POLYPOLYLINE16) {
          // A comment's pieces: figures of two points each, handed over as
          // their points in pairs.
          const bool Pieces = Comment.Draw && std::all_of(Counts.begin(), Counts.end(), [](Integer C) { return C == 2; });
          if (!Pieces || !DrawnByComment(Comment, P.data(), static_cast<Integer>(P.size())))
            PolyPolyline(FDc, P.data(), Counts.data(), static_cast<Integer>(Polys));
        }
        else if (DrawnByComment(Comment, P.data(), static_cast<Integer>(P.size())))
          return;
        else if (!Gather(P.data(), Counts.data(), static_cast<Integer>(Polys)))
          PolyPolygon(FDc, P.data(), Counts.data(), static_cast<Integer>(Polys));
        return;
      }
      case EMR_POLYDRAW: case EMR_POLYDRAW16: {
        R.Rect();
        const Cardinal Count = R.U32();
        const std::vector<TPoint> P = Points(R, Count, Type == EMR_POLYDRAW16);
        R.NeedItems(Count, 1);
        std::vector<Byte> Types(Count);
        for (Byte& T : Types) T = R.U8();
        if (!FDc || !PenDrawable()) return;
        TPoint Start;
        GetCurrentPositionEx(FDc, &Start);
        for (Cardinal I = 0; I < Count; ++I) {
          const Byte T = Types[I] & ~PT_CLOSEFIGURE;
          if (T == PT_MOVETO) {
            MoveToEx(FDc, P[I].X, P[I].Y);
            Start = P[I];
          } else if (T == PT_BEZIERTO && I + 2 < Count) {
            PolyBezierTo(FDc, &P[I], 3);
            I += 2;
          } else {
            LineTo(FDc, P[I].X, P[I].Y);
          }
          if (Types[I] & PT_CLOSEFIGURE) LineTo(FDc, Start.X, Start.Y);
        }
        return;
      }
      case EMR_RECTANGLE: case EMR_ELLIPSE: {
        const TRect B = R.Rect();
        if (!FDc || !Drawable(B)) return;
        if (Type == EMR_RECTANGLE) Rectangle(FDc, B.Left, B.Top, B.Right, B.Bottom);
        else Ellipse(FDc, B.Left, B.Top, B.Right, B.Bottom);
        return;
      }
      case EMR_ROUNDRECT: {
        const TRect B = R.Rect();
        const TPoint C = R.Point();
        if (FDc && Drawable(B)) RoundRect(FDc, B.Left, B.Top, B.Right, B.Bottom, C.X, C.Y);
        return;
      }
      case EMR_ARC: case EMR_ARCTO: case EMR_CHORD: case EMR_PIE: {
        const TRect B = R.Rect();
        const TPoint S = R.Point(), E = R.Point();
        if (!FDc || !Drawable(B)) return;
        auto* F = Type == EMR_ARC ? &Arc : Type == EMR_ARCTO ? &ArcTo : Type == EMR_CHORD ? &Chord : &Pie;
        F(FDc, B.Left, B.Top, B.Right, B.Bottom, S.X, S.Y, E.X, E.Y);
        return;
      }
      case EMR_ANGLEARC: {
        const TPoint C = R.Point();
        const Cardinal Radius = R.U32();
        const Single Start = R.F32(), Sweep = R.F32();
        const Integer Ri = static_cast<Integer>(std::min<Cardinal>(Radius, 0x3FFFFFFF));
        if (FDc && std::isfinite(Start) && std::isfinite(Sweep) &&
            Drawable({static_cast<Integer>(std::max<Int64>(Int64(C.X) - Ri, -0x7FFFFFFF)),
                      static_cast<Integer>(std::max<Int64>(Int64(C.Y) - Ri, -0x7FFFFFFF)),
                      static_cast<Integer>(std::min<Int64>(Int64(C.X) + Ri, 0x7FFFFFFF)),
                      static_cast<Integer>(std::min<Int64>(Int64(C.Y) + Ri, 0x7FFFFFFF))}))
          AngleArc(FDc, C.X, C.Y, Radius, Start, Sweep);
        return;
      }
      case EMR_MOVETOEX: case EMR_LINETO: {
        const TPoint P = R.Point();
        if (!FDc) return;
        if (Type == EMR_MOVETOEX || !PenDrawable()) MoveToEx(FDc, P.X, P.Y);
        else LineTo(FDc, P.X, P.Y);
        return;
      }
      case EMR_SETPIXELV: {
        const TPoint P = R.Point();
        const COLORREF C = R.U32();
        if (FDc) PlayPixel(P, C);
        return;
      }
      case EMR_EXTFLOODFILL: {
        const TPoint P = R.Point();
        const COLORREF C = R.U32();
        const Cardinal Mode = R.U32();
        if (FDc) ExtFloodFill(FDc, P.X, P.Y, C, Mode);
        return;
      }
      case EMR_EXTTEXTOUTW: TextOutRecord(R, true, Comment); return;
      case EMR_EXTTEXTOUTA: TextOutRecord(R, false, Comment); return;
      case EMR_SMALLTEXTOUT: {
        // Printer spools write short text this way: no advances, the clip
        // rectangle only without ETO_NO_RECT, 8-bit characters with ETO_SMALL_CHARS.
        const TPoint P = R.Point();
        const Cardinal Chars = R.U32(), Options = R.U32();
        R.U32();  // graphics mode
        R.F32();
        R.F32();
        TRect Clip{};
        if (!(Options & 0x100)) Clip = R.Rect();
        std::u16string Text;
        if (Options & 0x200) {
          R.NeedItems(Chars, 1);
          for (Cardinal I = 0; I < Chars; ++I) Text.push_back(static_cast<char16_t>(R.U8()));
        } else {
          R.NeedItems(Chars, 2);
          for (Cardinal I = 0; I < Chars; ++I) Text.push_back(static_cast<char16_t>(R.U16()));
        }
        if (!FDc || !TextDrawable()) return;
        const bool UseRect = !(Options & 0x100) && (Options & (ETO_OPAQUE | ETO_CLIPPED));
        ExtTextOutW(FDc, P.X, P.Y, Options & (ETO_OPAQUE | ETO_CLIPPED), UseRect ? &Clip : nullptr, Text);
        return;
      }
      case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_ALPHABLEND: case EMR_TRANSPARENTBLT:
        BlitRecord(R, Type);
        return;
      case EMR_MASKBLT:
        MaskBltRecord(R);
        return;
      case EMR_STRETCHDIBITS: {
        R.Rect();
        const Integer X = R.I32(), Y = R.I32(), XSrc = R.I32(), YSrc = R.I32(), WSrc = R.I32(), HSrc = R.I32();
        const Cardinal OffBmi = R.U32(), CbBmi = R.U32(), OffBits = R.U32(), CbBits = R.U32(), Usage = R.U32(),
                       Rop = R.U32();
        const Integer W = R.I32(), H = R.I32();
        if (CbBmi == 0) {
          if (FDc && Fits(X, Y, W, H)) PatBlt(FDc, X, Y, W, H, Rop);
          return;
        }
        const TRecordDib D = ReadDib(R, OffBmi, CbBmi, OffBits, CbBits);
        if (FDc && Fits(X, Y, W, H) && Fits(XSrc, YSrc, WSrc, HSrc)) StretchDIBits(FDc, X, Y, W, H, XSrc, YSrc, WSrc, HSrc, D.Bits, D.Info, Usage, Rop);
        return;
      }
      case EMR_SETDIBITSTODEVICE: {
        R.Rect();
        const Integer X = R.I32(), Y = R.I32(), XSrc = R.I32(), YSrc = R.I32(), WSrc = R.I32(), HSrc = R.I32();
        const Cardinal OffBmi = R.U32(), CbBmi = R.U32(), OffBits = R.U32(), CbBits = R.U32(), Usage = R.U32(),
                       StartScan = R.U32(), Scans = R.U32();
        const TRecordDib D = ReadDib(R, OffBmi, CbBmi, OffBits, CbBits);
        // The record's bits hold the bitmap's rows and no more: a block of
        // more scan lines would be read past them.
        if (Scans > static_cast<Cardinal>(std::abs(D.Info.bmiHeader.biHeight)))
          R.Fail(std::to_string(Scans) + " scan lines of a bitmap of " +
                 std::to_string(std::abs(D.Info.bmiHeader.biHeight)) + " rows");
        if (FDc && WSrc >= 0 && HSrc >= 0 && Fits(X, Y, WSrc, HSrc) && Fits(XSrc, YSrc, WSrc, HSrc))
          SetDIBitsToDevice(FDc, X, Y, static_cast<Cardinal>(WSrc), static_cast<Cardinal>(HSrc), XSrc, YSrc,
                            StartScan, Scans, D.Bits, D.Info, Usage);
        return;
      }
      case EMR_GRADIENTFILL: {
        R.Rect();
        const Cardinal NVer = R.U32(), NTri = R.U32(), Mode = R.U32();
        R.NeedItems(NVer, 16);
        std::vector<TRIVERTEX> V(NVer);
        for (TRIVERTEX& T : V) {
          T.x = R.I32();
          T.y = R.I32();
          T.Red = R.U16();
          T.Green = R.U16();
          T.Blue = R.U16();
          T.Alpha = R.U16();
        }
        const Cardinal Per = Mode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
        R.NeedItems(NTri, 4 * Per);
        std::vector<Cardinal> Mesh(static_cast<size_t>(NTri) * Per);
        for (Cardinal& M : Mesh) {
          M = R.U32();
          if (M >= NVer) R.Fail("gradient vertex " + std::to_string(M) + " of " + std::to_string(NVer));
        }
        if (!FDc || Mode > GRADIENT_FILL_TRIANGLE || V.empty()) return;
        TRect Box{V[0].x, V[0].y, V[0].x, V[0].y};
        for (const TRIVERTEX& T : V)
          Box = {std::min(Box.Left, T.x), std::min(Box.Top, T.y), std::max(Box.Right, T.x), std::max(Box.Bottom, T.y)};
        if (Drawable(Box)) GradientFill(FDc, V.data(), NVer, Mesh.data(), NTri, Mode);
        return;
      }
      case EMR_FILLRGN: case EMR_FRAMERGN: case EMR_INVERTRGN: case EMR_PAINTRGN: {
        R.Rect();
        const Cardinal Size = R.U32();
        Cardinal Brush = 0;
        TPoint Stroke;
        if (Type == EMR_FILLRGN || Type == EMR_FRAMERGN) Brush = R.U32();
        if (Type == EMR_FRAMERGN) Stroke = R.Point();
        HRGN Rgn = Region(R, Size);
        if (!FDc || !Rgn) return;
        // The region is in device units, outside the world transform.
        switch (Type) {
          case EMR_FILLRGN: FillRgn(FDc, Rgn, Object(Brush)); break;
          case EMR_FRAMERGN: FrameRgn(FDc, Rgn, Object(Brush), Stroke.X, Stroke.Y); break;
          case EMR_INVERTRGN: InvertRgn(FDc, Rgn); break;
          default: PaintRgn(FDc, Rgn); break;
        }
        DeleteObject(Rgn);
        return;
      }

      // --- Clipping ---
      case EMR_EXTSELECTCLIPRGN: {
        const Cardinal Size = R.U32(), Mode = R.U32();
        if (Mode < RGN_AND || Mode > RGN_COPY) R.Fail("clip mode " + std::to_string(Mode));
        if (Size == 0) {
          if (Mode != RGN_COPY) return;
          if (FDc) SelectClipRgn(FDc, FMetaClip);
          return;
        }
        HRGN Rgn = Region(R, Size);
        if (!FDc || !Rgn) return;
        ExtSelectClipRgn(FDc, Rgn, static_cast<Integer>(Mode));
        DeleteObject(Rgn);
        ReapplyMetaClip();
        return;
      }
      case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: {
        const TRect B = R.Rect();
        if (!FDc) return;
        if (Type == EMR_INTERSECTCLIPRECT) IntersectClipRect(FDc, B.Left, B.Top, B.Right, B.Bottom);
        else ExcludeClipRect(FDc, B.Left, B.Top, B.Right, B.Bottom);
        return;
      }
      case EMR_OFFSETCLIPRGN: {
        const TPoint P = R.Point();
        if (FDc) {
          OffsetClipRgn(FDc, P.X, P.Y);
          ReapplyMetaClip();
        }
        return;
      }
      case EMR_SELECTCLIPPATH: {
        const Cardinal Mode = R.U32();
        // A clip path is scanned only within the working area round the
        // device, whatever its coordinates: one far beyond the device (a
        // drawing played at a deep zoom) still clips, where leaving it out
        // would leave what follows unclipped.
        // Clip paths combined by exclusive-or are gathered and combined
        // together.
        if (FDc && Mode >= RGN_AND && Mode <= RGN_COPY &&
            !gdi::GatherClipPath(FDc, static_cast<Integer>(Mode), FClipPaths)) {
          SelectClipPaths();
          SelectClipPath(FDc, static_cast<Integer>(Mode));
          ReapplyMetaClip();
        }
        return;
      }

      // --- Paths ---
      case EMR_BEGINPATH:
        FInPath = true;
        if (FDc) BeginPath(FDc);
        return;
      case EMR_ENDPATH:
        FInPath = false;
        if (FDc) EndPath(FDc);
        return;
      case EMR_CLOSEFIGURE: if (FDc) CloseFigure(FDc); return;
      case EMR_ABORTPATH:
        FInPath = false;
        if (FDc) AbortPath(FDc);
        return;
      case EMR_FILLPATH: if (FDc && PathDrawable()) FillPath(FDc); return;
      case EMR_STROKEPATH: if (FDc && PathDrawable() && PenDrawable()) StrokePath(FDc); return;
      case EMR_STROKEANDFILLPATH: if (FDc && PathDrawable() && PenDrawable()) StrokeAndFillPath(FDc); return;
      case EMR_FLATTENPATH: if (FDc) FlattenPath(FDc); return;
      case EMR_WIDENPATH: if (FDc && PenDrawable()) WidenPath(FDc); return;

      // --- State ---
      case EMR_SAVEDC:
        if (!FDc) return;
        SaveDC(FDc);
        FSavedPages.push_back(FPage);
        return;
      case EMR_RESTOREDC: {
        const Integer N = R.I32();
        if (!FDc) return;
        const Integer Count = static_cast<Integer>(FSavedPages.size());
        // Relative, and never below the state the player saved.
        const Integer Level = N < 0 ? Count + N + 1 : N;
        if (Level < 1 || Level > Count) return;
        RestoreDC(FDc, FOuterSave + Level);
        FPage = FSavedPages[static_cast<size_t>(Level - 1)];
        FSavedPages.resize(static_cast<size_t>(Level - 1));
        return;
      }
      case EMR_SETBKMODE: case EMR_SETBKCOLOR: case EMR_SETTEXTCOLOR: case EMR_SETTEXTALIGN:
      case EMR_SETPOLYFILLMODE: case EMR_SETROP2: case EMR_SETSTRETCHBLTMODE: case EMR_SETARCDIRECTION: {
        const Cardinal V = R.U32();
        if (!FDc) return;
        switch (Type) {
          case EMR_SETBKMODE: SetBkMode(FDc, static_cast<Integer>(V)); break;
          case EMR_SETBKCOLOR: SetBkColor(FDc, V); break;
          case EMR_SETTEXTCOLOR: SetTextColor(FDc, V); break;
          case EMR_SETTEXTALIGN: SetTextAlign(FDc, V); break;
          case EMR_SETPOLYFILLMODE: SetPolyFillMode(FDc, static_cast<Integer>(V)); break;
          case EMR_SETROP2: SetROP2(FDc, static_cast<Integer>(V)); break;
          case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(FDc, static_cast<Integer>(V)); break;
          default: SetArcDirection(FDc, static_cast<Integer>(V)); break;
        }
        return;
      }
      case EMR_SETBRUSHORGEX: {
        const TPoint P = R.Point();
        if (FDc) SetBrushOrgEx(FDc, P.X, P.Y);
        return;
      }
      case EMR_SETMAPMODE: {
        const Cardinal Mode = R.U32();
        if (Mode < MM_TEXT || Mode > MM_ANISOTROPIC) return;
        const Integer Old = FPage.MapMode;
        FPage.MapMode = static_cast<Integer>(Mode);
        const ENHMETAHEADER& H = FMf.Header;
        // Metric modes count in the reference device's pixels.
        const double PpiX = FramePixelsX(H) * 2540, PpiY = FramePixelsY(H) * 2540;
        const double Units = gdi::MetricUnitsPerInch(static_cast<Integer>(Mode));
        if (Mode == MM_TEXT || ((Mode == MM_ISOTROPIC || Mode == MM_ANISOTROPIC) && Old == MM_TEXT)) {
          FPage.WindowExtX = FPage.WindowExtY = FPage.ViewportExtX = FPage.ViewportExtY = 1;
        } else if (Units) {
          FPage.WindowExtX = FPage.WindowExtY = Units;
          FPage.ViewportExtX = PpiX;
          FPage.ViewportExtY = -PpiY;
        }
        FPage.AdjustIsotropic();
        Apply();
        return;
      }
      case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTORGEX: {
        const TPoint P = R.Point();
        (Type == EMR_SETWINDOWORGEX ? FPage.WindowOrg : FPage.ViewportOrg) = P;
        Apply();
        return;
      }
      case EMR_SETWINDOWEXTEX: case EMR_SETVIEWPORTEXTEX: {
        const TPoint P = R.Point();
        if (FPage.MapMode != MM_ISOTROPIC && FPage.MapMode != MM_ANISOTROPIC) return;
        if (P.X == 0 || P.Y == 0) return;
        if (Type == EMR_SETWINDOWEXTEX) FPage.WindowExtX = P.X, FPage.WindowExtY = P.Y;
        else FPage.ViewportExtX = P.X, FPage.ViewportExtY = P.Y;
        FPage.AdjustIsotropic();
        Apply();
        return;
      }
      case EMR_SCALEVIEWPORTEXTEX: case EMR_SCALEWINDOWEXTEX: {
        const Integer XNum = R.I32(), XDen = R.I32(), YNum = R.I32(), YDen = R.I32();
        if (FPage.MapMode != MM_ISOTROPIC && FPage.MapMode != MM_ANISOTROPIC) return;
        if (!XNum || !XDen || !YNum || !YDen) return;
        double& Ex = Type == EMR_SCALEWINDOWEXTEX ? FPage.WindowExtX : FPage.ViewportExtX;
        double& Ey = Type == EMR_SCALEWINDOWEXTEX ? FPage.WindowExtY : FPage.ViewportExtY;
        Ex = Ex * XNum / XDen;
        Ey = Ey * YNum / YDen;
        FPage.AdjustIsotropic();
        Apply();
        return;
      }
      case EMR_SETWORLDTRANSFORM: case EMR_MODIFYWORLDTRANSFORM: {
        TXf M;
        M.M11 = R.F32();
        M.M12 = R.F32();
        M.M21 = R.F32();
        M.M22 = R.F32();
        M.Dx = R.F32();
        M.Dy = R.F32();
        const Cardinal Mode = Type == EMR_SETWORLDTRANSFORM ? 4 : R.U32();
        if (!M.Finite() || M.M11 * M.M22 - M.M12 * M.M21 == 0) {
          if (Mode != MWT_IDENTITY) return;
        }
        switch (Mode) {
          case MWT_IDENTITY: FPage.World = TXf{}; break;
          case MWT_LEFTMULTIPLY: FPage.World = M.Then(FPage.World); break;
          case MWT_RIGHTMULTIPLY: FPage.World = FPage.World.Then(M); break;
          case 4: FPage.World = M; break;
          default: return;
        }
        Apply();
        return;
      }

      // --- Objects ---
      case EMR_CREATEPEN: {
        const Cardinal Index = R.U32(), Style = R.U32();
        const Integer Width = R.I32();
        R.I32();
        const COLORREF Color = R.U32();
        if (FDc) Store(R, Index, CreatePen(static_cast<Integer>(Style), Width, Color));
        else if (Index == 0 || Index > 0xFFFF) Store(R, Index, nullptr);
        return;
      }
      case EMR_EXTCREATEPEN: {
        const Cardinal Index = R.U32();
        for (int I = 0; I < 4; ++I) R.U32();  // brush bitmap, not used by pens here
        const Cardinal Style = R.U32(), Width = R.U32();
        LOGBRUSH B;
        B.lbStyle = R.U32();
        B.lbColor = R.U32();
        B.lbHatch = R.U32();
        const Cardinal N = R.U32();
        R.NeedItems(N, 4);
        std::vector<Cardinal> Entries(N);
        for (Cardinal& E : Entries) E = R.U32();
        if (B.lbStyle != BS_SOLID && B.lbStyle != BS_NULL && B.lbStyle != BS_HATCHED) B.lbStyle = BS_SOLID;
        if (FDc)
          Store(R, Index, ExtCreatePen(Style, Width, B, N, Entries.empty() ? nullptr : Entries.data()));
        else if (Index == 0 || Index > 0xFFFF) Store(R, Index, nullptr);
        return;
      }
      case EMR_CREATEBRUSHINDIRECT: {
        const Cardinal Index = R.U32();
        LOGBRUSH B;
        B.lbStyle = R.U32();
        B.lbColor = R.U32();
        B.lbHatch = R.U32();
        if (B.lbStyle != BS_SOLID && B.lbStyle != BS_NULL && B.lbStyle != BS_HATCHED) B.lbStyle = BS_SOLID;
        if (FDc) Store(R, Index, CreateBrushIndirect(B));
        else if (Index == 0 || Index > 0xFFFF) Store(R, Index, nullptr);
        return;
      }
      case EMR_CREATEDIBPATTERNBRUSHPT: case EMR_CREATEMONOBRUSH: {
        const Cardinal Index = R.U32();
        R.U32();  // usage
        const Cardinal OffBmi = R.U32(), CbBmi = R.U32(), OffBits = R.U32(), CbBits = R.U32();
        const TRecordDib D = ReadDib(R, OffBmi, CbBmi, OffBits, CbBits);
        if (!FDc) {
          if (Index == 0 || Index > 0xFFFF) Store(R, Index, nullptr);
          return;
        }
        HBITMAP Bmp = DibBitmap(D);
        HBRUSH Brush = Bmp ? CreatePatternBrush(Bmp) : nullptr;
        if (Bmp) DeleteObject(Bmp);
        Store(R, Index, Brush);
        return;
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        const Cardinal Index = R.U32();
        LOGFONTW F;
        F.lfHeight = R.I32();
        F.lfWidth = R.I32();
        F.lfEscapement = R.I32();
        F.lfOrientation = R.I32();
        F.lfWeight = R.I32();
        F.lfItalic = R.U8();
        F.lfUnderline = R.U8();
        F.lfStrikeOut = R.U8();
        F.lfCharSet = R.U8();
        F.lfOutPrecision = R.U8();
        F.lfClipPrecision = R.U8();
        F.lfQuality = R.U8();
        F.lfPitchAndFamily = R.U8();
        for (char16_t& C : F.lfFaceName) C = static_cast<char16_t>(R.U16());
        F.lfFaceName[LF_FACESIZE - 1] = 0;
        // Sizes beyond any page are not fonts a picture needs.
        F.lfHeight = std::clamp(F.lfHeight, -1000000, 1000000);
        F.lfWidth = std::clamp(F.lfWidth, -1000000, 1000000);
        if (FDc) Store(R, Index, CreateFontIndirectW(F));
        else if (Index == 0 || Index > 0xFFFF) Store(R, Index, nullptr);
        return;
      }
      case EMR_SELECTOBJECT: {
        const Cardinal Id = R.U32();
        if (!FDc) return;
        if (HGDIOBJ O = Object(Id)) SelectObject(FDc, O);
        return;
      }
      case EMR_DELETEOBJECT: {
        const Cardinal Index = R.U32();
        if (!FDc) return;
        auto It = FObjects.find(Index);
        if (It == FObjects.end()) return;
        // Deleting a selected object leaves the DC with the stock one, so
        // that later records do not draw with a freed object.
        if (It->second) {
          const Integer Kind = GetObjectType(It->second);
          if (GetCurrentObject(FDc, Kind == OBJ_EXTPEN ? OBJ_PEN : Kind) == It->second) {
            if (Kind == OBJ_PEN || Kind == OBJ_EXTPEN) SelectObject(FDc, GetStockObject(BLACK_PEN));
            else if (Kind == OBJ_BRUSH) SelectObject(FDc, GetStockObject(WHITE_BRUSH));
            else if (Kind == OBJ_FONT) SelectObject(FDc, GetStockObject(SYSTEM_FONT));
          }
          DeleteObject(It->second);
        }
        FObjects.erase(It);
        return;
      }
      case EMR_GDICOMMENT: CommentRecord(R); return;
      default:
        // Other comments, palettes, colour management, layout and the kinds
        // we do not draw are skipped.
        return;
    }
  }
};

}  // namespace

bool Play(HDC Dc, const TEnhMetaFileTag& MetaFile, const TRect& Rect, const TPlayStop& Stop) {
  TPlayer P(Dc, MetaFile, Stop);
  return P.Run(Rect);
}

bool PlaySpan(HDC Dc, const TEnhMetaFileTag& MetaFile, const TRect& From, const TRect& To, const TPlayStop& Stop) {
  TPlayer P(Dc, MetaFile, Stop);
  return P.Run(To, &From, &To);
}

}  // namespace emf

void RegisterCommentedLineDrawer(Cardinal Tag, TCommentedLineDrawer Draw) {
  emf::TLineDrawers& D = emf::LineDrawers();
  std::lock_guard<std::mutex> Hold(D.Lock);
  D.ByTag.emplace(Tag, std::move(Draw));
}

void RegisterCommentedTextDrawer(Cardinal Tag, TCommentedTextDrawer Draw) {
  emf::TLineDrawers& D = emf::LineDrawers();
  std::lock_guard<std::mutex> Hold(D.Lock);
  D.TextsByTag.emplace(Tag, std::move(Draw));
}
