// Inline controls of cell mark-up: edit, combo, check box, radio button and
// push button, drawn in the classic look through the frame-control drawing,
// and the rewriting of a control's value in the mark-up.
#include "grid/html/GrdHTMLEInternal.h"

#include "grid/base/GridTheme.h"
#include "platform/graphics/Gdi.h"

#include <algorithm>

using namespace html;

namespace {

// A control without a valid "WIDTH=" gets this width (pixels).
constexpr Integer DefaultControlWidth = 64;

// Undoes the bracket entities that SetHtmlControlValue writes, so the drawn and reported value is
// plain; other entities stay as they are.
std::string DecodeBrackets(std::string V) { return ReplaceAll(ReplaceAll(std::move(V), "&lt;", "<"), "&gt;", ">"); }

// Accepts leading spaces, then digits up to the very end: "  40" passes; "", "-5" and "40px" fail.
// With the sign refused, a width can't be negative.
bool ValidNumber(const std::string& V) {
  size_t I = 0;
  while (I < V.size() && V[I] == ' ') ++I;
  if (I == V.size()) return false;
  for (; I < V.size(); ++I)
    if (V[I] < '0' || V[I] > '9') return false;
  return true;
}

// DrawText bypasses the canvas and paints on its raw handle, hence RequiredState first. The clear
// brush keeps the background under the text, and DT_NOPREFIX shows "&" literally.
void DrawValue(TCanvas* C, const std::string& Value, TRect R, Cardinal Flags) {
  const TBrushStyle St = C->Brush()->Style();
  C->Brush()->SetStyle(bsClear);
  C->RequiredState();
  DrawText(C->Handle(), Value, R, Flags | DT_SINGLELINE | DT_NOPREFIX);
  C->Brush()->SetStyle(St);
}

void Frame(TCanvas* C, const TRect& R) {
  const TColor Pen = C->Pen()->Color();
  const TBrushStyle St = C->Brush()->Style();
  C->Pen()->SetColor(TColor(0x808080));
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(R);
  C->Pen()->SetColor(Pen);
  C->Brush()->SetStyle(St);
}

}  // namespace

// Computed once at start-up: 5.0 gives false, 5.1 and 6.0 give true.
bool IsWinXPOrLater = [] {
  Integer Major = 0, Minor = 0;
  GetPlatformVersion(Major, Minor);
  return Major > 5 || (Major == 5 && Minor >= 1);
}();

// Drawing hangs the control upwards from Base at PenX, while the hit test and fitting use the
// line's own left and top. The first pass fits, the second hit-tests, and Draw is independent of
// both.
bool HtmlControl(TCanvas* C, const std::string& Tag, const std::string& UpperTag, THtmlControlPlace& P,
                 const THtmlRenderOptions& O, THtmlRenderResult& R, bool Draw, bool Second, bool& Hit) {
  std::string Type, ID, Value, WidthText;
  // Offset 8 skips "<CONTROL". TYPE and WIDTH come from the upper-case copy so that their case
  // doesn't matter; ID and VALUE must keep theirs.
  AttrValue(UpperTag, 8, "TYPE=", Type);
  AttrValue(Tag, 8, "ID=", ID);
  AttrValue(Tag, 8, "VALUE=", Value);
  Value = DecodeBrackets(Value);
  const bool HasWidth = AttrValue(UpperTag, 8, "WIDTH=", WidthText) && ValidNumber(WidthText);
  Integer W = HasWidth ? Number(WidthText, 32767) : DefaultControlWidth;
  // An unknown type keeps this height and takes up room on the line, but draws nothing.
  Integer H = C->TextHeight("gh") + 6;
  if (Type == "COMBO") H = 25;
  else if (Type == "BUTTON") H = 24;
  else if (Type == "CHECK" || Type == "RADIO") W = H = 16;

  const Integer Left = P.PenX, Bottom = P.Base, LineH = P.LineHeight;
  // Affects the look alone; R is filled by the separate test below.
  const bool Hot = Left - 2 < O.X && O.X < Left + W - 2 && Bottom - H - 2 < O.Y && O.Y < Bottom - 2;
  const bool Checked = Upper(Value) == "TRUE";
  // The order matters: the theme pointers may be null, so each is tested before use.
  const bool Themed = IsWinXPOrLater && ThemeLibraryLoaded && IsThemeActiveProc && IsThemeActiveProc() &&
                      OpenThemeDataProc && DrawThemeBackgroundProc && CloseThemeDataProc;
  if (Draw) {
    HDC Dc = C->Handle();
    const HWND Wnd = O.WinHandle;
    if (Type == "EDIT") {
      // Spans the line height, not H, so the box grows with a taller line: Bottom 40 and LineH 22
      // give 21 to 41.
      Frame(C, {Left, Bottom - LineH + 3, Left + W, Bottom + 1});
      DrawValue(C, Value, {Left + 2, Bottom - LineH + 4, Left + W, Bottom}, DT_LEFT | DT_TOP);
    } else if (Type == "COMBO") {
      Frame(C, {Left, Bottom - LineH + 3, Left + W, Bottom + 1});
      DrawValue(C, Value, {Left + 2, Bottom - LineH + 6, Left + W - 17, Bottom}, DT_LEFT | DT_TOP);
      // Drawn after the value, so the button covers text reaching under it.
      const TRect Btn{Left + W - 19, Bottom - LineH + 6, Left + W - 3, Bottom - 2};
      if (!Themed || !DrawGridThemePart(Wnd, Dc, "combobox", CP_DROPDOWNBUTTON, Hot ? CBXS_HOT : CBXS_NORMAL, Btn))
        DrawFrameControl(Dc, Btn, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    } else if (Type == "CHECK") {
      // A check box is never drawn hot or pressed.
      const TRect Box{Left + 2, Bottom - 15, Left + 15, Bottom};
      if (!Themed ||
          !DrawGridThemePart(Wnd, Dc, "button", BP_CHECKBOX, Checked ? CBS_CHECKEDNORMAL : CBS_UNCHECKEDNORMAL, Box))
        DrawFrameControl(Dc, Box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (Checked ? Cardinal(DFCS_CHECKED) : 0u));
    } else if (Type == "RADIO") {
      const TRect Box{Left + 2, Bottom - 14, Left + 14, Bottom};
      // Relies on normal, hot and pressed being consecutive state numbers: checked is 5, so hot
      // gives 6 and pressed 7.
      const Integer State = (Checked ? RBS_CHECKEDNORMAL : RBS_UNCHECKEDNORMAL) + (Hot ? (O.ControlDown ? 2 : 1) : 0);
      if (!Themed || !DrawGridThemePart(Wnd, Dc, "button", BP_RADIOBUTTON, State, Box))
        DrawFrameControl(Dc, Box, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_FLAT | (Checked ? Cardinal(DFCS_CHECKED) : 0u));
    } else if (Type == "BUTTON") {
      TRect Face{Left + 2, Bottom - 20, Left + W - 2, Bottom};
      // Themed, the pressed input alone shows the button pressed; classic, the
      // point must be over it too.
      const Integer State = O.ControlDown ? PBS_PRESSED : Hot ? PBS_HOT : PBS_NORMAL;
      if (!Themed || !DrawGridThemePart(Wnd, Dc, "button", BP_PUSHBUTTON, State, Face))
        DrawFrameControl(Dc, Face, DFC_BUTTON, DFCS_BUTTONPUSH | (Hot && O.ControlDown ? Cardinal(DFCS_PUSHED) : 0u));
      DrawValue(C, Value, {Face.Left + 2, Face.Top + 2, Face.Right - 2, Face.Bottom - 2}, DT_CENTER | DT_VCENTER);
    }
  }
  // The control under the point.
  const Integer X0 = P.LineLeft + P.Used;
  // Both bounds are exclusive: X0 = 10 and W = 64 hit from 11 to 73.
  if (Second && X0 < O.X && O.X < X0 + W && P.LineTop < O.Y && O.Y < P.LineTop + H) {
    R.CtrlType = Type;
    R.CtrlValue = Value;
    R.CtrlID = ID;
    R.CtrlRect = {X0, P.LineTop, X0 + W, P.LineTop + H};
    R.AnchorVal = "ctrl";
    Hit = true;
  }
  // Returns before P changes, so the control can be placed afresh on the next line. One as wide as
  // the whole line stays, since no line would fit it: on a line of 100 with 60 used, 64 wraps but
  // 120 is placed.
  if (!Second && X0 + W > P.LineRight && W < P.LineRight - P.LineLeft) return true;
  P.PenX += W;
  P.Used += W;
  P.Height = H;
  return false;
}

bool SetHtmlControlValue(std::string& Text, const std::string& ID, const std::string& Value) {
  // A raw ">" in the value would end the tag early, both in the search below and for later
  // readers.
  const std::string V = ReplaceAll(ReplaceAll(Value, "<", "&lt;"), ">", "&gt;");
  size_t From = 0;
  for (;;) {
    const size_t At = FindNoCase(Text, "<CONTROL ", From);
    if (At == std::string::npos) return false;
    const size_t Gt = Text.find('>', At);
    if (Gt == std::string::npos) return false;
    const std::string Tag = Text.substr(At, Gt - At + 1);
    std::string TagID, Width, Type;
    AttrValue(Tag, 8, "ID=", TagID);
    // The ID must match in case, and the first match ends the search.
    if (TagID == ID) {
      AttrValue(Tag, 8, "WIDTH=", Width);
      AttrValue(Tag, 8, "TYPE=", Type);
      // Rebuilds the tag from these four attributes alone. A missing width becomes an empty one,
      // which HtmlControl draws at the default width.
      const std::string New = "<CONTROL ID=\"" + ID + "\" VALUE=\"" + V + "\" WIDTH=\"" + Width + "\" TYPE=\"" +
                              Upper(Type) + "\">";
      Text.replace(At, Gt - At + 1, New);
      return true;
    }
    From = Gt + 1;
  }
}
