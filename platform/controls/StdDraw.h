#pragma once
// Small drawing and geometry helpers the standard controls share: the
// framework's look (3-D frames, button faces, arrows) drawn through the
// device-context calls.
#include "platform/graphics/Colors.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Types.h"

#include <string>

namespace ctl {

inline TRect Offset(TRect R, Integer Dx, Integer Dy) { return {R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy}; }
inline TRect Inflate(TRect R, Integer Dx, Integer Dy) { return {R.Left - Dx, R.Top - Dy, R.Right + Dx, R.Bottom + Dy}; }
inline bool Inside(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }
inline COLORREF Rgb(TColor C) { return static_cast<COLORREF>(ColorToRGB(C)); }

// A frame Width pixels wide: top and left in TopColor, bottom and right in
// BottomColor; R shrinks by the frame.
void Frame3D(HDC Dc, TRect& R, TColor TopColor, TColor BottomColor, Integer Width);
// A push-button face: raised, or sunken when Pressed; Flat draws only a thin frame.
void DrawButtonFace(HDC Dc, const TRect& R, bool Pressed, bool Flat, TColor Face);
// A filled triangle pointing in a direction ('U', 'D', 'L', 'R'), centred in R.
void DrawArrow(HDC Dc, const TRect& R, char Direction, TColor Color);
// Text with "&" accelerators (DT_* flags), greyed and embossed when disabled.
void DrawCaptionText(HDC Dc, const std::string& Text, TRect R, Cardinal Flags, bool Enabled, TColor Color);
void FillSolid(HDC Dc, const TRect& R, TColor Color);
// R filled in Color, with a sunken 2-pixel edge when Sunken; returns the area
// inside the edge.
TRect DrawSunkenBox(HDC Dc, const TRect& R, TColor Color, bool Sunken);
// One line of edit text from X on the row Y..Y+H: Text[SelStart, SelEnd)
// highlighted, the rest in TextColor. The canvas's brush is left solid.
void DrawEditText(TCanvas* C, const std::u16string& Text, Integer SelStart, Integer SelEnd, TColor TextColor, Integer X,
                  Integer Y, Integer H);
void Line(HDC Dc, Integer X1, Integer Y1, Integer X2, Integer Y2, TColor Color);

// Text measured with a font on the screen's DC: usable before a control has
// a window (asking a control's canvas would create the window too early).
class TMeasure {
public:
  explicit TMeasure(TFont* Font);
  ~TMeasure();
  TMeasure(const TMeasure&) = delete;
  TMeasure& operator=(const TMeasure&) = delete;
  TMeasure* operator->() { return this; }
  void SetFont(TFont* Font);
  TSize TextExtent(const std::string& Text);
  Integer TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
  Integer TextHeight(const std::string& Text) { return TextExtent(Text).cy; }

private:
  HDC FDc;
  HGDIOBJ FOld;
};

// The character boundary of a line of edit text nearest X (0 at the text's
// left edge): what a click at X puts the caret before.
Integer NearestBoundary(TMeasure& C, const std::u16string& Text, Integer X);

}  // namespace ctl
