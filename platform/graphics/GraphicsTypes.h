#pragma once
// The enumerations and small types of the framework's drawing classes (pen,
// brush and font styles, pixel formats, copy modes), and the classes named.
// A header that only names a canvas, font or picture includes this one; the
// classes themselves are in Graphics.h.
#include "platform/classes/Object.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GdiTypes.h"

#include <string>

class TGraphicsObject;
class TPen;
class TBrush;
class TFont;
class TCanvas;
class TGraphic;
class TBitmap;
class TIcon;
class TPicture;
class TMetafile;

SURVEY_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame,
            psUserStyle, psAlternate);
SURVEY_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
            pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor);
SURVEY_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
            bsCross, bsDiagCross);
SURVEY_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);
using TFontStyles = TSet<TFontStyle>;
SURVEY_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed);
SURVEY_ENUM(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType,
            fqClearTypeNatural);
SURVEY_ENUM(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom);
SURVEY_ENUM(TTransparentMode, tmAuto, tmFixed);
SURVEY_ENUM(TFillStyle, fsSurface, fsBorder);
SURVEY_ENUM(TBitmapHandleType, bmDIB, bmDDB);
using TFontCharset = Byte;
using TFontName = std::string;
using TCopyMode = Integer;

constexpr TCopyMode cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
                    cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY, cmNotSrcErase = NOTSRCERASE,
                    cmPatCopy = PATCOPY, cmPatInvert = PATINVERT, cmPatPaint = PATPAINT,
                    cmSrcAnd = SRCAND, cmSrcCopy = SRCCOPY, cmSrcErase = SRCERASE,
                    cmSrcInvert = SRCINVERT, cmSrcPaint = SRCPAINT, cmWhiteness = WHITENESS;
