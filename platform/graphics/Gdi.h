#pragma once
// The device-context drawing API: handles to device contexts and drawing
// objects, and the calls the program's drawing code makes on them, with the
// behaviour that code relies on (lines leave out their end pixel, rectangles
// and ellipses their right and bottom edges, width-0 pens draw one pixel,
// nothing is anti-aliased, arcs run counter-clockwise, raster operations are
// exact per pixel).
//
// A device context draws on a surface (TGdiSurface): a bitmap selected into a
// memory DC, a window's retained surface, a printer page. A recorder
// (TGdiRecorder) attached to a DC sees every call made on it, which is how a
// metafile DC records.
//
// The types, records and constants are in GdiTypes.h.
#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// --- Record helpers ---------------------------------------------------------

// The face name of a logical font as UTF-8, and the setter that truncates it
// to the record's 31 characters.
std::string LogFontFaceName(const LOGFONTW& Font);
void SetLogFontFaceName(LOGFONTW& Font, std::string_view Name);

// Reads a native outline buffer back into contours; bounded against Size.
std::vector<TGlyphContour> DecodeGlyphOutline(const void* Buffer, Cardinal Size);
inline Double FixedToDouble(FIXED F) { return F.value + F.fract / 65536.0; }
FIXED DoubleToFixed(Double Value);

// --- Surfaces and recorders -------------------------------------------------

// A DC drawing on Surface (not owned; it must outlive the DC). A null surface
// gives a DC that draws nothing but answers metrics (a recording DC).
HDC CreateSurfaceDC(TGdiSurface* Surface);
// The recorder that sees every later call on Dc (null detaches it).
void SetDCRecorder(HDC Dc, TGdiRecorder* Recorder);
// The image a DC draws on (the selected bitmap of a memory DC), or null.
TDibImage* GetDCImage(HDC Dc);
// Hands Size bytes of Data to the DC's recorder (a metafile's comment
// record); false, nothing done, on a DC that does not record.
bool GdiComment(HDC Dc, Cardinal Size, const Byte* Data);
// Paints the shape Draw paints round the logical point At again at each of
// Points (logical), pixel for pixel as drawing it there would: Draw runs
// twice into a scratch image of 2 * Reach + 1 pixels a side centred on At,
// and the pixels it set are copied to every point, clipped as Dc clips. Of
// points at the same place only the last is copied, so the result is the same
// as drawing in order. Returns false, having painted nothing on Dc, where a
// copy could differ from drawing the shape (a recording DC, an open path, a
// transform other than a whole-pixel shift, a raster operation other than
// copy, a patterned or hatched brush or pen, a target other than 24 or 32 bits
// per pixel, a shape reaching beyond Reach): the caller then draws each shape.
bool RepeatShape(HDC Dc, TPoint At, Integer Reach, const std::function<void()>& Draw, const TPoint* Points,
                 Integer Count);
// The image behind a bitmap handle, or null.
std::shared_ptr<TDibImage> GetBitmapImage(HBITMAP Bitmap);
// A bitmap handle over an existing image (shared, not copied).
HBITMAP CreateBitmapFromImage(std::shared_ptr<TDibImage> Image);

// --- Device contexts --------------------------------------------------------

// A memory DC with a 1 x 1 monochrome bitmap selected, as the calls expect.
HDC CreateCompatibleDC(HDC Dc);
// The screen DC (a 1920 x 1080 surface of its own at 96 pixels per inch).
HDC GetDC(void* Window);
Integer ReleaseDC(void* Window, HDC Dc);
bool DeleteDC(HDC Dc);
Integer GetDeviceCaps(HDC Dc, Integer Index);
Integer SaveDC(HDC Dc);
bool RestoreDC(HDC Dc, Integer SavedDC);  // negative: relative to the latest
Integer GetObjectType(HGDIOBJ Object);

// --- Objects ----------------------------------------------------------------

HPEN CreatePen(Integer Style, Integer Width, COLORREF Color);
HPEN CreatePenIndirect(const LOGPEN& Pen);
HPEN ExtCreatePen(Cardinal Style, Cardinal Width, const LOGBRUSH& Brush,
                  Cardinal StyleCount = 0, const Cardinal* StyleEntries = nullptr);
HBRUSH CreateSolidBrush(COLORREF Color);
HBRUSH CreateHatchBrush(Integer Hatch, COLORREF Color);
HBRUSH CreatePatternBrush(HBITMAP Bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH& Brush);
HBRUSH GetSysColorBrush(Integer Index);
HFONT CreateFontIndirectW(const LOGFONTW& Font);
HFONT CreateFontW(Integer Height, Integer Width, Integer Escapement, Integer Orientation,
                  Integer Weight, Cardinal Italic, Cardinal Underline, Cardinal StrikeOut,
                  Cardinal CharSet, Cardinal OutPrecision, Cardinal ClipPrecision,
                  Cardinal Quality, Cardinal PitchAndFamily, std::string_view FaceName);
HPALETTE CreatePalette(const LOGPALETTE& Palette);
HPALETTE SelectPalette(HDC Dc, HPALETTE Palette, bool ForceBackground);
Cardinal RealizePalette(HDC Dc);
Cardinal GetPaletteEntries(HPALETTE Palette, Cardinal Start, Cardinal Count, PALETTEENTRY* Entries);

HGDIOBJ GetStockObject(Integer Index);
HGDIOBJ SelectObject(HDC Dc, HGDIOBJ Object);
HGDIOBJ GetCurrentObject(HDC Dc, Integer ObjectType);
bool DeleteObject(HGDIOBJ Object);
// Writes the object's record into Buffer (a LOGPEN for any pen, LOGBRUSH,
// LOGFONTW, BITMAP or DIBSECTION, a Word entry count for a palette); answers
// the bytes written, or the size needed when Buffer is null. GetExtLogPen
// gives an extended pen's full record with its dashes.
Integer GetObject(HGDIOBJ Object, Integer Size, void* Buffer);
// Typed forms of GetObject.
bool GetLogPen(HGDIOBJ Pen, LOGPEN& Pen_);
bool GetExtLogPen(HGDIOBJ Pen, EXTLOGPEN& Pen_);
bool GetLogBrush(HGDIOBJ Brush, LOGBRUSH& Brush_);
bool GetLogFont(HGDIOBJ Font, LOGFONTW& Font_);
bool GetBitmapInfo(HGDIOBJ Bitmap, BITMAP& Bitmap_);

COLORREF SetDCBrushColor(HDC Dc, COLORREF Color);
COLORREF SetDCPenColor(HDC Dc, COLORREF Color);
COLORREF GetDCBrushColor(HDC Dc);
COLORREF GetDCPenColor(HDC Dc);

// --- State ------------------------------------------------------------------

Integer SetROP2(HDC Dc, Integer Mode);
Integer GetROP2(HDC Dc);
Integer SetBkMode(HDC Dc, Integer Mode);
Integer GetBkMode(HDC Dc);
COLORREF SetBkColor(HDC Dc, COLORREF Color);
COLORREF GetBkColor(HDC Dc);
COLORREF SetTextColor(HDC Dc, COLORREF Color);
COLORREF GetTextColor(HDC Dc);
Cardinal SetTextAlign(HDC Dc, Cardinal Align);
Cardinal GetTextAlign(HDC Dc);
Integer SetTextCharacterExtra(HDC Dc, Integer Extra);
Integer GetTextCharacterExtra(HDC Dc);
Integer SetPolyFillMode(HDC Dc, Integer Mode);
Integer GetPolyFillMode(HDC Dc);
Integer SetStretchBltMode(HDC Dc, Integer Mode);
Integer GetStretchBltMode(HDC Dc);
Integer SetArcDirection(HDC Dc, Integer Direction);
Integer GetArcDirection(HDC Dc);
bool SetBrushOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old = nullptr);
bool GetBrushOrgEx(HDC Dc, TPoint* Origin);
bool SetMiterLimit(HDC Dc, Single Limit, Single* Old = nullptr);

// --- Coordinates ------------------------------------------------------------

Integer SetGraphicsMode(HDC Dc, Integer Mode);
Integer GetGraphicsMode(HDC Dc);
bool SetWorldTransform(HDC Dc, const XFORM& Form);
bool ModifyWorldTransform(HDC Dc, const XFORM* Form, Cardinal Mode);
bool GetWorldTransform(HDC Dc, XFORM* Form);
Integer SetMapMode(HDC Dc, Integer Mode);
Integer GetMapMode(HDC Dc);
bool SetWindowOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old = nullptr);
bool SetViewportOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old = nullptr);
bool SetWindowExtEx(HDC Dc, Integer X, Integer Y, TSize* Old = nullptr);
bool SetViewportExtEx(HDC Dc, Integer X, Integer Y, TSize* Old = nullptr);
bool OffsetViewportOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old = nullptr);
bool OffsetWindowOrgEx(HDC Dc, Integer X, Integer Y, TPoint* Old = nullptr);
bool GetWindowOrgEx(HDC Dc, TPoint* Origin);
bool GetViewportOrgEx(HDC Dc, TPoint* Origin);
bool GetWindowExtEx(HDC Dc, TSize* Extent);
bool GetViewportExtEx(HDC Dc, TSize* Extent);
bool LPtoDP(HDC Dc, TPoint* Points, Integer Count);
bool DPtoLP(HDC Dc, TPoint* Points, Integer Count);

// --- Lines and shapes -------------------------------------------------------

bool MoveToEx(HDC Dc, Integer X, Integer Y, TPoint* Old = nullptr);
bool GetCurrentPositionEx(HDC Dc, TPoint* Position);
bool LineTo(HDC Dc, Integer X, Integer Y);
bool Polyline(HDC Dc, const TPoint* Points, Integer Count);
bool PolylineTo(HDC Dc, const TPoint* Points, Integer Count);
bool PolyPolyline(HDC Dc, const TPoint* Points, const Integer* Counts, Integer Polylines);
// Spans of pieces in the pen: piece K runs from Points[2K] to
// Points[2K + 1] (logical units), and its spans are J = Ends[K - 1] (0 for
// the first) up to Ends[K] - 1, span J the piece from the share Shares[2J]
// of its way to the share Shares[2J + 1] (ascending along the piece). Each
// is the figure of two points PolyPolyline draws, from and to its ends
// rounded to whole logical units (halves away from zero), a span whose ends
// round to one point that point's pixel in the pen's colour, as SetPixel
// sets it: so on a DC that records or builds a path, or with a wide or
// styled pen. On a 32-bit picture the piece's own thin line is stepped once
// and inked over its spans' steps (a span's pixels within a pixel of its
// own figure's, now and then two): the dashes of many pieces cut where they
// are played cost their pixels, not a figure each. False, nothing drawn,
// for counts that are not sound.
bool PolyPolylineSpans(HDC Dc, const TPoint* Points, const Integer* Ends, Integer Pieces, const double* Shares);
bool PolyBezier(HDC Dc, const TPoint* Points, Integer Count);
bool PolyBezierTo(HDC Dc, const TPoint* Points, Integer Count);
bool Polygon(HDC Dc, const TPoint* Points, Integer Count);
bool PolyPolygon(HDC Dc, const TPoint* Points, const Integer* Counts, Integer Polygons);
bool Rectangle(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom);
bool RoundRect(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom,
               Integer CornerWidth, Integer CornerHeight);
bool Ellipse(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom);
bool Arc(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer XStart,
         Integer YStart, Integer XEnd, Integer YEnd);
bool ArcTo(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer XStart,
           Integer YStart, Integer XEnd, Integer YEnd);
bool Pie(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer XStart,
         Integer YStart, Integer XEnd, Integer YEnd);
bool Chord(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer XStart,
           Integer YStart, Integer XEnd, Integer YEnd);
bool AngleArc(HDC Dc, Integer X, Integer Y, Cardinal Radius, Single StartAngle, Single SweepAngle);
Integer FillRect(HDC Dc, const TRect& Rect, HBRUSH Brush);
Integer FrameRect(HDC Dc, const TRect& Rect, HBRUSH Brush);
bool InvertRect(HDC Dc, const TRect& Rect);
bool DrawFocusRect(HDC Dc, const TRect& Rect);
bool DrawEdge(HDC Dc, TRect& Rect, Cardinal Edge, Cardinal Flags);
bool DrawFrameControl(HDC Dc, const TRect& Rect, Cardinal Type, Cardinal State);
// The same; with DFCS_ADJUSTRECT a push button's Rect becomes the face inside
// its frame. DFCS_FLAT and DFCS_MONO draw a push button's frame flat or in
// one colour.
bool DrawFrameControl(HDC Dc, TRect& Rect, Cardinal Type, Cardinal State);
COLORREF SetPixel(HDC Dc, Integer X, Integer Y, COLORREF Color);
bool SetPixelV(HDC Dc, Integer X, Integer Y, COLORREF Color);
// The size, in Dc's own pixels, of one pixel at the screen's scale: a DC
// that maps its units (a page mode other than MM_TEXT, a world transform;
// a page laid out in the screen's pixels) a unit of its page, one drawn in
// its own pixels (a printer's page) its pixels per inch against the
// screen's. Never less than one pixel.
void ScreenPixelOnDevice(HDC Dc, double& Width, double& Height);
// A plain point at logical (X, Y): one pixel at the screen's scale. Where
// that is a pixel of Dc, SetPixel's (and so one record in a metafile);
// where it is more (on paper), the square of that size around the point's
// pixel, filled in Color.
bool SetScreenPixel(HDC Dc, Integer X, Integer Y, COLORREF Color);
// The device pixels a plain point inks: the square of Width x Height device
// pixels (one pixel at the screen's scale, ScreenPixelOnDevice) around the
// device point (X, Y), the middle of the point's pixel; with both at most
// one, the pixel (X, Y) falls in. At least one pixel; false where the
// middle lies beyond any device (2^30 pixels).
bool ScreenPixelSquare(double X, double Y, double Width, double Height, TRect& Square);
COLORREF GetPixel(HDC Dc, Integer X, Integer Y);
bool FloodFill(HDC Dc, Integer X, Integer Y, COLORREF Color);
bool ExtFloodFill(HDC Dc, Integer X, Integer Y, COLORREF Color, Cardinal Type);

// --- Text -------------------------------------------------------------------

// 8-bit text is UTF-8 (see ARCHITECTURE.md); the W forms take UTF-16.
bool TextOut(HDC Dc, Integer X, Integer Y, std::string_view Text);
bool TextOutW(HDC Dc, Integer X, Integer Y, std::u16string_view Text);
// Dx: per-character advances (one per UTF-16 unit), may be null.
bool ExtTextOut(HDC Dc, Integer X, Integer Y, Cardinal Options, const TRect* Rect,
                std::string_view Text, const Integer* Dx = nullptr);
bool ExtTextOutW(HDC Dc, Integer X, Integer Y, Cardinal Options, const TRect* Rect,
                 std::u16string_view Text, const Integer* Dx = nullptr);
// 8-bit text in the code page of the selected font's character set (the
// "Symbol" face: the symbol encoding), as drawings store it; Dx: one advance
// per byte (a double-byte character advances by the sum of its two).
bool TextOutA(HDC Dc, Integer X, Integer Y, std::string_view Text);
bool ExtTextOutA(HDC Dc, Integer X, Integer Y, Cardinal Options, const TRect* Rect,
                 std::string_view Text, const Integer* Dx = nullptr);
// Answers the height of the text; with DT_CALCRECT only measures, widening or
// heightening Rect.
Integer DrawText(HDC Dc, std::string_view Text, TRect& Rect, Cardinal Format);
Integer DrawTextW(HDC Dc, std::u16string_view Text, TRect& Rect, Cardinal Format);
Integer DrawTextExW(HDC Dc, std::u16string_view Text, TRect& Rect, Cardinal Format,
                    DRAWTEXTPARAMS* Params);
bool GetTextExtentPoint32(HDC Dc, std::string_view Text, TSize* Size);
bool GetTextExtentPoint32W(HDC Dc, std::u16string_view Text, TSize* Size);
// How many characters fit in MaxExtent and their cumulative extents.
bool GetTextExtentExPointW(HDC Dc, std::u16string_view Text, Integer MaxExtent, Integer* Fit,
                           Integer* Extents, TSize* Size);
bool GetTextMetricsW(HDC Dc, TEXTMETRICW* Metrics);
// Answers the record's size; false-like 0 when the DC has no scalable font.
Cardinal GetOutlineTextMetricsW(HDC Dc, OUTLINETEXTMETRICW* Metrics);
bool GetCharWidth32W(HDC Dc, Cardinal First, Cardinal Last, Integer* Widths);
bool GetCharABCWidthsW(HDC Dc, Cardinal First, Cardinal Last, ABC* Widths);
Integer GetTextFaceW(HDC Dc, std::string& Face);
// Glyph outline of Char (GGO_NATIVE, GGO_BEZIER or GGO_METRICS); answers the
// bytes needed when Buffer is null, GDI_ERROR on failure.
Cardinal GetGlyphOutlineW(HDC Dc, Cardinal Char, Cardinal Format, GLYPHMETRICS* Metrics,
                          Cardinal BufferSize, void* Buffer, const MAT2* Matrix);
// The same for an 8-bit code in the code page of the font's character set
// (the "Symbol" face: the symbol encoding).
Cardinal GetGlyphOutlineA(HDC Dc, Byte Char, Cardinal Format, GLYPHMETRICS* Metrics,
                          Cardinal BufferSize, void* Buffer, const MAT2* Matrix);
// The installed family a face name maps to ("Arial" -> "Liberation Sans").
std::string MapFontFace(std::string_view FaceName);

// --- Regions and clipping ---------------------------------------------------

HRGN CreateRectRgn(Integer Left, Integer Top, Integer Right, Integer Bottom);
HRGN CreateRectRgnIndirect(const TRect& Rect);
HRGN CreateRoundRectRgn(Integer Left, Integer Top, Integer Right, Integer Bottom,
                        Integer CornerWidth, Integer CornerHeight);
HRGN CreateEllipticRgn(Integer Left, Integer Top, Integer Right, Integer Bottom);
HRGN CreateEllipticRgnIndirect(const TRect& Rect);
HRGN CreatePolygonRgn(const TPoint* Points, Integer Count, Integer FillMode);
HRGN CreatePolyPolygonRgn(const TPoint* Points, const Integer* Counts, Integer Polygons,
                          Integer FillMode);
Integer CombineRgn(HRGN Dest, HRGN Source1, HRGN Source2, Integer Mode);
Integer OffsetRgn(HRGN Region, Integer X, Integer Y);
Integer GetRgnBox(HRGN Region, TRect* Rect);
bool SetRectRgn(HRGN Region, Integer Left, Integer Top, Integer Right, Integer Bottom);
bool PtInRegion(HRGN Region, Integer X, Integer Y);
bool RectInRegion(HRGN Region, const TRect& Rect);
bool EqualRgn(HRGN Region1, HRGN Region2);
// The region's rectangles, top to bottom and left to right.
std::vector<TRect> GetRegionRects(HRGN Region);
// Polygons each filled by the winding rule and combined by parity: a pixel
// is inside when an odd number of them hold it. The region CreatePolygonRgn
// (WINDING) of each, combined by RGN_XOR one after another, would give, in
// one scan of all the edges: its cost follows the edges, not their number
// squared. Null for a negative count. Step, when given, is called now and
// then during a long scan (about every 65,536 crossings); what it raises
// ends the scan and reaches the caller, no region made.
HRGN CreatePolygonParityRgn(const TPoint* Points, const Integer* Counts, Integer Polygons,
                            const std::function<void()>& Step = {});
// The spans and crossings that region operations and the parity scan have
// handled since the start, the crossings the polygon fill has put in column
// order, and the rectangles listed or written into metafile records: tests
// compare the work of two sizes of a task, or of a task and its twin.
Int64 RegionWorkCount();
bool FillRgn(HDC Dc, HRGN Region, HBRUSH Brush);
bool FrameRgn(HDC Dc, HRGN Region, HBRUSH Brush, Integer Width, Integer Height);
bool InvertRgn(HDC Dc, HRGN Region);
bool PaintRgn(HDC Dc, HRGN Region);
// The region is in device units; null removes the clip.
Integer SelectClipRgn(HDC Dc, HRGN Region);
Integer ExtSelectClipRgn(HDC Dc, HRGN Region, Integer Mode);
// Copies the clip into Region: 1 with a clip, 0 without one, -1 on error.
Integer GetClipRgn(HDC Dc, HRGN Region);
Integer GetClipBox(HDC Dc, TRect* Rect);  // logical units
Integer IntersectClipRect(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom);
Integer ExcludeClipRect(HDC Dc, Integer Left, Integer Top, Integer Right, Integer Bottom);
Integer OffsetClipRgn(HDC Dc, Integer X, Integer Y);
bool RectVisible(HDC Dc, const TRect& Rect);
bool PtVisible(HDC Dc, Integer X, Integer Y);

// --- Paths ------------------------------------------------------------------

bool BeginPath(HDC Dc);
bool EndPath(HDC Dc);
bool CloseFigure(HDC Dc);
bool AbortPath(HDC Dc);
bool StrokePath(HDC Dc);
bool FillPath(HDC Dc);
bool StrokeAndFillPath(HDC Dc);
bool WidenPath(HDC Dc);
bool FlattenPath(HDC Dc);
// On an enhanced metafile's DC the clip kept is the path's box, an outer
// bound: the record gives the path's own clip when played, at the size
// played.
bool SelectClipPath(HDC Dc, Integer Mode);
HRGN PathToRegion(HDC Dc);
// The path's points (device units) and their types (PT_MOVETO, PT_LINETO,
// PT_BEZIERTO, PT_CLOSEFIGURE or'ed in); answers the count, -1 when no path.
Integer GetPath(HDC Dc, std::vector<TPoint>& Points, std::vector<Byte>& Types);

// --- Bitmaps and blits ------------------------------------------------------

HBITMAP CreateBitmap(Integer Width, Integer Height, Cardinal Planes, Cardinal BitCount,
                     const void* Bits);
HBITMAP CreateCompatibleBitmap(HDC Dc, Integer Width, Integer Height);
// Bits receives the address of the pixels (rows as BitsInfo says: bottom-up
// for a positive height, top-down for a negative one).
HBITMAP CreateDIBSection(HDC Dc, const BITMAPINFO& Info, Cardinal Usage, void** Bits);
bool BitBlt(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source,
            Integer XSrc, Integer YSrc, Cardinal Rop);
bool StretchBlt(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source,
                Integer XSrc, Integer YSrc, Integer WidthSrc, Integer HeightSrc, Cardinal Rop);
bool PatBlt(HDC Dc, Integer X, Integer Y, Integer Width, Integer Height, Cardinal Rop);
bool MaskBlt(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source,
             Integer XSrc, Integer YSrc, HBITMAP Mask, Integer XMask, Integer YMask, Cardinal Rop);
bool TransparentBlt(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source,
                    Integer XSrc, Integer YSrc, Integer WidthSrc, Integer HeightSrc,
                    COLORREF Transparent);
bool AlphaBlend(HDC Dest, Integer X, Integer Y, Integer Width, Integer Height, HDC Source,
                Integer XSrc, Integer YSrc, Integer WidthSrc, Integer HeightSrc,
                BLENDFUNCTION Blend);
bool GradientFill(HDC Dc, const TRIVERTEX* Vertices, Cardinal VertexCount, const void* Mesh,
                  Cardinal MeshCount, Cardinal Mode);
// Rows from StartScan; answers the rows copied.
Integer StretchDIBits(HDC Dc, Integer XDest, Integer YDest, Integer DestWidth,
                      Integer DestHeight, Integer XSrc, Integer YSrc, Integer SrcWidth,
                      Integer SrcHeight, const void* Bits, const BITMAPINFO& Info,
                      Cardinal Usage, Cardinal Rop);
Integer SetDIBitsToDevice(HDC Dc, Integer XDest, Integer YDest, Cardinal Width, Cardinal Height,
                          Integer XSrc, Integer YSrc, Cardinal StartScan, Cardinal Lines,
                          const void* Bits, const BITMAPINFO& Info, Cardinal Usage);
// With Bits null and Info.bmiHeader.biBitCount 0 fills in the header (and
// biSizeImage); otherwise converts the rows into Info's format.
Integer GetDIBits(HDC Dc, HBITMAP Bitmap, Cardinal StartScan, Cardinal Lines, void* Bits,
                  BITMAPINFO& Info, Cardinal Usage);
Integer SetDIBits(HDC Dc, HBITMAP Bitmap, Cardinal StartScan, Cardinal Lines, const void* Bits,
                  const BITMAPINFO& Info, Cardinal Usage);
// Bytes of one row of Width pixels at BitCount, padded to 4 bytes.
Integer DibRowBytes(Integer Width, Integer BitCount);
