#pragma once
// Private to the mark-up renderer: the inline controls and the pictures of
// a line, each placed at the pen, drawn, hit-tested and fitted.
#include "grid/html/GrdHTMLE.h"

namespace html {

std::string Upper(std::string_view S);
std::string Lower(std::string_view S);
size_t FindNoCase(std::string_view S, std::string_view What, size_t From);
// The text between the first two double quotes after Name (searched from
// From without regard to case); false when the tag lacks Name.
bool AttrValue(std::string_view Tag, size_t From, std::string_view Name, std::string& Value);
// Every From in S replaced by To.
std::string ReplaceAll(std::string S, std::string_view From, std::string_view To);
// The leading decimal integer, saturated at Limit; 0 when there is none.
Integer Number(std::string_view S, Integer Limit);

}  // namespace html

// Where a control or picture goes, and what it changes of the line.
struct THtmlControlPlace {
  Integer PenX, LineTop, Base, LineHeight, LineLeft, LineRight, Used, Height;
};
struct THtmlImagePlace {
  Integer PenX, LineTop, LineLeft, LineRight, Used, LineHeight, ImageNo, HoveredImage;
  bool InAnchor;
};

// Each answers true when the element does not fit on the line (it then
// starts the next one); the measuring pass alone fits.
bool HtmlControl(TCanvas* C, const std::string& Tag, const std::string& UpperTag, THtmlControlPlace& P,
                 const THtmlRenderOptions& O, THtmlRenderResult& R, bool Draw, bool Second, bool& Hit);
bool HtmlImage(TCanvas* C, const std::string& Tag, const std::string& UpperTag, THtmlImagePlace& P,
               const THtmlRenderOptions& O, THtmlRenderResult& R, bool Draw, bool Second, TColor CellBack,
               const std::string& AnchorValue, bool& Hit);
void DrawBodyBackground(TCanvas* C, const TRect& Rect, const std::string& Name, const THtmlRenderOptions& O);
