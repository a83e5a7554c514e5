#pragma once
// Formatted cell text: the small HTML-like mark-up of cells, hints and
// footers (bold, italic, underline, strike-out, fonts and colours, anchors,
// pictures, lists, paragraphs, sub- and superscript, shadow, rotation,
// highlight, blinking and hidden text, inline controls), measured, drawn and
// hit-tested by one routine, and turned into plain text.
#include "grid/html/PictureContainer.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Messages.h"

#include <string>

// What a rendering call works with beside the canvas, the text and the
// rectangle. The grid passes a grey shadow of offset 1, no hover colours,
// no hovered anchor (0) and no focused anchor (-1).
struct THtmlRenderOptions {
  HWND WinHandle = nullptr;                      // whose style draws the inline controls
  TPictureContainer* Pictures = nullptr;         // names without ":"
  THTMLPictureCache* PictureCache = nullptr;     // names holding "://"
  TCustomImageList* Images = nullptr;            // "IDX:" pictures
  Integer X = -1, Y = -1;                        // the point to test
  Integer FocusLink = -1;                        // 0-based anchor with a focus rectangle
  Integer HoverLink = 0;                         // 1-based anchor under the mouse
  Integer ShadowOffset = 1;
  TColor ShadowColor = TColor(0x808080);
  TColor URLColor = clBlue;
  TColor HoverColor = clNone, HoverFontColor = clNone;
  bool HoverStyle = false;
  bool Blink = true;                             // clear: blinking text is invisible
  bool Selected = false;
  bool ControlDown = false;                      // the control under the point is pressed
  bool WordWrap = true;
  bool Print = false;
  double ResFactor = 1.0;
  bool MeasureOnly = false;
  bool HitTestOnly = false;
};

struct THtmlRenderResult {
  std::string AnchorVal;        // anchor under the point; "ctrl" for a control
  Integer MouseLink = -1;       // its 1-based number
  TRect HoverRect;              // its rectangle on its line
  Integer HyperLinks = 0;       // anchors in the text
  std::string FocusAnchor;      // value of the focused anchor
  std::string StripVal;         // the visible text, "\r" for each line break tag
  Integer XSize = 0, YSize = 0; // widest line, total height
  std::string CtrlType, CtrlValue, CtrlID;
  TRect CtrlRect;
};

// Measures, draws or hit-tests Text in Rect (see THtmlRenderOptions);
// answers whether the point lies on an anchor, a picture inside an anchor or
// an inline control (false in measure-only mode). The canvas's font and
// brush are as they were afterwards; no mark-up raises an error.
bool RenderHtmlCell(TCanvas* Canvas, const std::string& Text, const TRect& Rect, const THtmlRenderOptions& Options,
                    THtmlRenderResult& Result);

// Mark-up without its tags: "<BR>" and "<HR>" become line ends; entities stay.
std::string HtmlToPlainText(const std::string& Text);

// Rewrites the control tag with identifier ID to hold Value (with "<" and ">"
// as entities); false, and Text unchanged, when no control has that ID.
bool SetHtmlControlValue(std::string& Text, const std::string& ID, const std::string& Value);

// A colour of the mark-up: "#RRGGBB" (missing digits count as 0) or a name
// such as "clRed" (any case); other names give black.
TColor HtmlColorByName(const std::string& Value);

// Themed controls are drawn when the platform has visual styles.
extern bool IsWinXPOrLater;
