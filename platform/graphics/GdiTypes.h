#pragma once
// The types of the device-context drawing API: the handles, the records the
// calls fill in or read, the constants, and the surface and recorder
// interfaces. A header that only names these includes this one; the calls
// themselves are declared in Gdi.h.
#include "platform/graphics/Colors.h"
#include "platform/rtl/LargeArrays.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <string>
#include <vector>

// --- Handles ----------------------------------------------------------------

struct TGdiHandleTag;
struct TDcHandleTag;
using HGDIOBJ = TGdiHandleTag*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HDC = TDcHandleTag*;

// --- Records ----------------------------------------------------------------

struct POINT {
  Integer x = 0, y = 0;
};
struct SIZE {
  Integer cx = 0, cy = 0;
};
struct XFORM {
  Single eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};
struct LOGPEN {
  Cardinal lopnStyle = 0;
  POINT lopnWidth;
  COLORREF lopnColor = 0;
};
struct LOGBRUSH {
  Cardinal lbStyle = 0;
  COLORREF lbColor = 0;
  NativeUInt lbHatch = 0;  // hatch style, or the pattern bitmap handle
};
struct EXTLOGPEN {
  Cardinal elpPenStyle = 0;
  Cardinal elpWidth = 0;
  Cardinal elpBrushStyle = 0;
  COLORREF elpColor = 0;
  NativeUInt elpHatch = 0;
  std::vector<Cardinal> elpStyleEntry;
};
constexpr Integer LF_FACESIZE = 32;
struct LOGFONTW {
  Integer lfHeight = 0;
  Integer lfWidth = 0;
  Integer lfEscapement = 0;   // tenths of a degree, counter-clockwise
  Integer lfOrientation = 0;  // tenths of a degree
  Integer lfWeight = 0;
  Byte lfItalic = 0;
  Byte lfUnderline = 0;
  Byte lfStrikeOut = 0;
  Byte lfCharSet = 0;
  Byte lfOutPrecision = 0;
  Byte lfClipPrecision = 0;
  Byte lfQuality = 0;
  Byte lfPitchAndFamily = 0;
  char16_t lfFaceName[LF_FACESIZE] = {};
};

struct BITMAP {
  Integer bmType = 0;
  Integer bmWidth = 0;
  Integer bmHeight = 0;
  Integer bmWidthBytes = 0;
  Word bmPlanes = 1;
  Word bmBitsPixel = 0;
  void* bmBits = nullptr;
};
struct BITMAPINFOHEADER {
  Cardinal biSize = 40;
  Integer biWidth = 0;
  Integer biHeight = 0;  // negative: rows run top-down
  Word biPlanes = 1;
  Word biBitCount = 0;
  Cardinal biCompression = 0;
  Cardinal biSizeImage = 0;
  Integer biXPelsPerMeter = 0;
  Integer biYPelsPerMeter = 0;
  Cardinal biClrUsed = 0;
  Cardinal biClrImportant = 0;
};
struct RGBQUAD {
  Byte rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
// A header with its colour table (or the three masks of BI_BITFIELDS); the
// table holds as many entries as the bit count needs.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  std::vector<RGBQUAD> bmiColors;
};
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  Cardinal dsBitfields[3] = {0, 0, 0};
};

struct TEXTMETRICW {
  Integer tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0,
          tmExternalLeading = 0, tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0,
          tmOverhang = 0, tmDigitizedAspectX = 96, tmDigitizedAspectY = 96;
  char16_t tmFirstChar = 32, tmLastChar = 0xFFFC, tmDefaultChar = 32, tmBreakChar = 32;
  Byte tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = 0;
};
struct PANOSE {
  Byte bFamilyType = 0, bSerifStyle = 0, bWeight = 0, bProportion = 0, bContrast = 0,
       bStrokeVariation = 0, bArmStyle = 0, bLetterform = 0, bMidline = 0, bXHeight = 0;
};
struct OUTLINETEXTMETRICW {
  TEXTMETRICW otmTextMetrics;
  PANOSE otmPanoseNumber;
  Cardinal otmEMSquare = 0;
  Integer otmAscent = 0, otmDescent = 0, otmLineGap = 0;
  Cardinal otmsCapEmHeight = 0, otmsXHeight = 0;
  TRect otmrcFontBox;
  Integer otmMacAscent = 0, otmMacDescent = 0, otmMacLineGap = 0;
  Integer otmsStrikeoutSize = 0, otmsStrikeoutPosition = 0;
  Integer otmsUnderscoreSize = 0, otmsUnderscorePosition = 0;
  Integer otmItalicAngle = 0;
  std::string otmpFamilyName, otmpFaceName, otmpStyleName, otmpFullName;
};
struct ABC {
  Integer abcA = 0;
  Cardinal abcB = 0;
  Integer abcC = 0;
};

// Glyph outlines in their native form: contours of lines and quadratic
// splines in 16.16 fixed point, y up from the baseline.
struct FIXED {
  Word fract = 0;
  SmallInt value = 0;
};
struct POINTFX {
  FIXED x, y;
};
struct GLYPHMETRICS {
  Cardinal gmBlackBoxX = 0, gmBlackBoxY = 0;
  POINT gmptGlyphOrigin;
  SmallInt gmCellIncX = 0, gmCellIncY = 0;
};
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};
constexpr Word TT_POLYGON_TYPE = 24;
constexpr Word TT_PRIM_LINE = 1;
constexpr Word TT_PRIM_QSPLINE = 2;
constexpr Word TT_PRIM_CSPLINE = 3;
// A decoded contour: the start point and its curves. In the buffer a contour
// is a TTPOLYGONHEADER (cb, dwType, pfxStart: 16 bytes) followed by
// TTPOLYCURVE records (wType, cpfx, then cpfx POINTFX).
struct TGlyphCurve {
  Word Type = TT_PRIM_LINE;
  std::vector<POINTFX> Points;
};
struct TGlyphContour {
  POINTFX Start;
  std::vector<TGlyphCurve> Curves;
};

struct TRIVERTEX {
  Integer x = 0, y = 0;
  Word Red = 0, Green = 0, Blue = 0, Alpha = 0;  // 16-bit channels
};
struct GRADIENT_RECT {
  Cardinal UpperLeft = 0, LowerRight = 0;
};
struct GRADIENT_TRIANGLE {
  Cardinal Vertex1 = 0, Vertex2 = 0, Vertex3 = 0;
};
struct BLENDFUNCTION {
  Byte BlendOp = 0;           // AC_SRC_OVER
  Byte BlendFlags = 0;
  Byte SourceConstantAlpha = 255;
  Byte AlphaFormat = 0;       // AC_SRC_ALPHA: premultiplied per-pixel alpha
};
struct PALETTEENTRY {
  Byte peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct LOGPALETTE {
  Word palVersion = 0x300;
  std::vector<PALETTEENTRY> palPalEntry;
};
struct DRAWTEXTPARAMS {
  Integer iTabLength = 8, iLeftMargin = 0, iRightMargin = 0;
  Cardinal uiLengthDrawn = 0;
};

// --- Constants --------------------------------------------------------------

// Pen styles.
enum : Cardinal {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
  PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0x0F,
  PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200,
  PS_ENDCAP_MASK = 0xF00, PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000,
  PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000, PS_COSMETIC = 0x00000,
  PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000
};
// Brush styles and hatches.
enum : Cardinal {
  BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3,
  BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6, BS_PATTERN8X8 = 7, BS_DIBPATTERN8X8 = 8
};
enum : Integer {
  HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
  HS_DIAGCROSS = 5
};
// Stock objects.
enum : Integer {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
  NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
  OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16,
  DEFAULT_GUI_FONT = 17, DC_BRUSH = 18, DC_PEN = 19
};
// Object types (GetObjectType).
enum : Integer {
  OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
  OBJ_REGION = 8, OBJ_MEMDC = 10, OBJ_EXTPEN = 11
};
// Binary raster operations (SetROP2).
enum : Integer {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
  R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10,
  R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15,
  R2_WHITE = 16
};
// Ternary raster operations (blits); any other code works by its boolean table.
enum : Cardinal {
  SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
  MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021,
  PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049, DSTINVERT = 0x00550009,
  BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062
};
enum : Integer { TRANSPARENT = 1, OPAQUE = 2 };
enum : Integer { ALTERNATE = 1, WINDING = 2 };
enum : Integer {
  BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4,
  STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4
};
enum : Integer { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum : Integer { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };
enum : Integer { MWT_IDENTITY = 1, MWT_LEFTMULTIPLY = 2, MWT_RIGHTMULTIPLY = 3 };
enum : Integer {
  MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
  MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8
};
// Text alignment.
enum : Cardinal {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
  TA_BOTTOM = 8, TA_BASELINE = 24, TA_RTLREADING = 256
};
// ExtTextOut options.
enum : Cardinal { ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_GLYPH_INDEX = 0x10, ETO_RTLREADING = 0x80 };
// DrawText formats.
enum : Cardinal {
  DT_TOP = 0, DT_LEFT = 0, DT_CENTER = 1, DT_RIGHT = 2, DT_VCENTER = 4, DT_BOTTOM = 8,
  DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80,
  DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
  DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000,
  DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000, DT_RTLREADING = 0x20000,
  DT_WORD_ELLIPSIS = 0x40000, DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000
};
// Font weights, charsets, qualities, pitch and family.
enum : Integer {
  FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300, FW_NORMAL = 400,
  FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900
};
enum : Byte {
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128,
  HANGEUL_CHARSET = 129, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136,
  OEM_CHARSET = 255, JOHAB_CHARSET = 130, HEBREW_CHARSET = 177, ARABIC_CHARSET = 178,
  GREEK_CHARSET = 161, TURKISH_CHARSET = 162, VIETNAMESE_CHARSET = 163,
  THAI_CHARSET = 222, EASTEUROPE_CHARSET = 238, RUSSIAN_CHARSET = 204,
  MAC_CHARSET = 77, BALTIC_CHARSET = 186
};
enum : Byte {
  DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4, CLEARTYPE_QUALITY = 5
};
enum : Byte {
  OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, OUT_TT_ONLY_PRECIS = 7, CLIP_DEFAULT_PRECIS = 0,
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2, FF_DONTCARE = 0x00,
  FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50,
  TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04, TMPF_DEVICE = 0x08
};
// Region combination and results.
enum : Integer { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : Integer { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
// Device capabilities.
enum : Integer {
  DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
  BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24,
  CURVECAPS = 28, LINECAPS = 30, POLYGONALCAPS = 32, TEXTCAPS = 34, CLIPCAPS = 36,
  RASTERCAPS = 38, ASPECTX = 40, ASPECTY = 42, ASPECTXY = 44, LOGPIXELSX = 88,
  LOGPIXELSY = 90, SIZEPALETTE = 104, NUMRESERVED = 106, COLORRES = 108,
  PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112, PHYSICALOFFSETY = 113,
  VREFRESH = 116, DESKTOPVERTRES = 117, DESKTOPHORZRES = 118, SHADEBLENDCAPS = 120
};
enum : Integer { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_METAFILE = 5 };
enum : Integer {
  RC_BITBLT = 1, RC_BANDING = 2, RC_SCALING = 4, RC_BITMAP64 = 8, RC_GDI20_OUTPUT = 0x10,
  RC_DI_BITMAP = 0x80, RC_PALETTE = 0x100, RC_DIBTODEV = 0x200, RC_STRETCHBLT = 0x800,
  RC_FLOODFILL = 0x1000, RC_STRETCHDIB = 0x2000
};
// DIBs.
enum : Cardinal { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };
enum : Cardinal { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
// Alpha blending and gradients.
enum : Byte { AC_SRC_OVER = 0, AC_SRC_ALPHA = 1 };
enum : Cardinal { GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1, GRADIENT_FILL_TRIANGLE = 2 };
// Flood fill.
enum : Cardinal { FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1 };
// Edges and frame controls.
enum : Cardinal {
  BDR_RAISEDOUTER = 1, BDR_SUNKENOUTER = 2, BDR_RAISEDINNER = 4, BDR_SUNKENINNER = 8,
  BDR_OUTER = 3, BDR_INNER = 12, EDGE_RAISED = 5, EDGE_SUNKEN = 10, EDGE_ETCHED = 6,
  EDGE_BUMP = 9, BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_TOPLEFT = 3,
  BF_BOTTOMRIGHT = 12, BF_RECT = 15, BF_DIAGONAL = 16, BF_MIDDLE = 0x800, BF_SOFT = 0x1000,
  BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000
};
enum : Cardinal { DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4 };
enum : Cardinal {
  DFCS_BUTTONCHECK = 0, DFCS_BUTTONRADIOIMAGE = 1, DFCS_BUTTONRADIOMASK = 2,
  DFCS_BUTTONRADIO = 4, DFCS_BUTTON3STATE = 8, DFCS_BUTTONPUSH = 0x10,
  DFCS_SCROLLUP = 0, DFCS_SCROLLDOWN = 1, DFCS_SCROLLLEFT = 2, DFCS_SCROLLRIGHT = 3,
  DFCS_SCROLLCOMBOBOX = 5, DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200,
  DFCS_CHECKED = 0x400, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000
};
// Path point types (GetPath).
enum : Byte { PT_CLOSEFIGURE = 1, PT_LINETO = 2, PT_BEZIERTO = 4, PT_MOVETO = 6 };
// Glyph outline formats.
enum : Cardinal { GGO_METRICS = 0, GGO_BITMAP = 1, GGO_NATIVE = 2, GGO_BEZIER = 3, GGO_GLYPH_INDEX = 0x80 };
constexpr Cardinal GDI_ERROR = 0xFFFFFFFFu;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// --- Surfaces and recorders -------------------------------------------------

// The pixels of a device-independent bitmap: rows bottom-up in memory, each
// padded to 4 bytes, as a BMP file stores them.
struct TDibImage {
  Integer Width = 0;
  Integer Height = 0;
  Integer BitCount = 32;            // 1, 4, 8, 16, 24 or 32
  Integer Stride = 0;               // bytes per row
  std::vector<RGBQUAD> Colors;      // colour table of the 1-, 4- and 8-bit forms
  Cardinal RedMask = 0, GreenMask = 0, BlueMask = 0;  // 16- and 32-bit forms
  bool AlphaUsed = false;           // a 32-bit image whose top bytes are alpha
  bool TopDown = false;             // rows top-down in memory (negative-height DIBs)
  std::vector<Byte, TLargeArrayAllocator<Byte>> Bits;  // a large picture's in large pages

  // Allocates a zeroed image; sizes outside 0..32767 or an unknown depth raise.
  static std::shared_ptr<TDibImage> Create(Integer Width, Integer Height, Integer BitCount);
  Byte* Row(Integer Y) { return Bits.data() + static_cast<size_t>(TopDown ? Y : Height - 1 - Y) * Stride; }
  const Byte* Row(Integer Y) const {
    return Bits.data() + static_cast<size_t>(TopDown ? Y : Height - 1 - Y) * Stride;
  }
  // 0x00BBGGRR of one pixel; no bounds check beyond the image.
  COLORREF GetColor(Integer X, Integer Y) const;
  void SetColor(Integer X, Integer Y, COLORREF Color);
  // The colour-table index nearest to Color (1-, 4-, 8-bit forms).
  Integer NearestIndex(COLORREF Color) const;
};

// Where a DC's pixels live. A window's retained surface and a printer page
// derive from it; Changed lets a window show what was drawn.
class TGdiSurface {
public:
  virtual ~TGdiSurface();
  // The pixels, or null for a surface that only records (metafile DC).
  virtual TDibImage* Image() = 0;
  // Called after drawing touched the rectangle (device pixels).
  virtual void Changed(const TRect& Area);
  // Resolution and technology for GetDeviceCaps.
  virtual Integer PixelsPerInch() const;
  virtual Integer Technology() const;
  // Physical size in pixels (a surface without pixels: the screen's size).
  virtual TSize DeviceSize();
  // What drawing reaches while no clip is selected, in device pixels: the
  // pixels, or for a surface without pixels its device size (a metafile's
  // recording surface widens it to the metafile's frame).
  virtual TRect DrawableArea();
};

// One call made on a recorded DC, in a form a metafile writer can turn into
// its records. Name is the call's name ("LineTo", "SelectObject", ...);
// Ints hold its integer arguments in order, Points its points, Counts the
// point counts of the poly-calls, Text its text (UTF-16), Data a comment's
// bytes, Object the handle it names.
struct TGdiCall {
  TGdiCall() = default;
  TGdiCall(const char* N, std::vector<Integer> I = {}) : Name(N), Ints(std::move(I)) {}
  const char* Name = "";
  std::vector<Integer> Ints;
  std::vector<TPoint> Points;
  std::vector<Integer> Counts;
  std::u16string Text;
  std::vector<Byte> Data;
  HGDIOBJ Object = nullptr;
  HGDIOBJ Object2 = nullptr;  // the brush of FillRgn/FrameRgn, the mask of MaskBlt
};
class TGdiRecorder {
public:
  virtual ~TGdiRecorder();
  virtual void Record(HDC Dc, const TGdiCall& Call) = 0;
  // True when a clip path is kept as a path, made a region when played: the
  // recording DC then keeps only the path's box (SelectClipPath).
  virtual bool KeepsClipPaths() const { return false; }
};
