/*
 * Measures marked-up hint text, sizes and places a topmost window for it, and paints it inside a
 * hand-drawn bevel. ActivateHint stores the text as the caption; Paint reads it back and measures
 * it again. Both pass LayoutWidth, which keeps the window size and the vertical centring in step.
 */
#include "grid/support/HTMLHintWindow.h"

#include "grid/html/GrdHTMLE.h"

#include <algorithm>

namespace {
// The box the hint text is laid out in before the window is sized to it.
constexpr Integer LayoutWidth = 1008;
}  // namespace

THTMLHintWindow::THTMLHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

void THTMLHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // The frame is painted by the window itself.
  Params.Style &= ~WS_BORDER;
}

// Renders in measuring mode on a throwaway bitmap. The window's font is copied first because the
// extents depend on it, and a MaxWidth below 1 counts as 1.
TRect THTMLHintWindow::CalcHintRect(Integer MaxWidth, const std::string& Hint, void*) {
  TBitmap Measure;
  TCanvas* C = Measure.Canvas();
  C->Font()->Assign(Font());
  THtmlRenderOptions O;
  O.MeasureOnly = true;
  THtmlRenderResult R;
  RenderHtmlCell(C, Hint, {0, 0, std::max(MaxWidth, 1), 4096}, O, R);
  return {0, 0, R.XSize, R.YSize};
}

TRect THTMLHintWindow::CalcHintRect(Integer MaxWidth, const std::string& Hint) {
  return CalcHintRect(MaxWidth, Hint, nullptr);
}

void THTMLHintWindow::ActivateHint(TRect Rect, const std::string& Hint) {
  SetCaption(Hint);
  const TRect Text = CalcHintRect(LayoutWidth, Hint, nullptr);
  const Integer W = Text.Width() + 16, H = Text.Height() + 4;
  const TRect Work = Screen ? Screen->DesktopRect() : TRect{0, 0, 1920, 1080};
  Integer X = Rect.Left, Y = Rect.Top;
  // With Work.Right 1920, W 200 and X 1800, the sum 2000 overshoots and X becomes 1718.
  if (X + W > Work.Right) X = Work.Right - W - 2;
  if (Y + H > Work.Bottom) Y = Work.Bottom - H - 2;
  // A hint wider or taller than the room left still starts on the screen.
  X = std::max(X, Work.Left);
  Y = std::max(Y, Work.Top);
  SetBounds(X, Y, W, H);
  HandleNeeded();
  FVisible = true;
  SetWindowPos(FHandle, HWND_TOPMOST, X, Y, W, H, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  Invalidate();
  Update();
}

void THTMLHintWindow::Dispatch(TMessage& Message) {
  THintWindow::Dispatch(Message);
  if (Message.Msg == CM_TEXTCHANGED) Invalidate();
}

void THTMLHintWindow::Paint() {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  C->Pen()->SetColor(cl3DLight);
  // A polyline leaves out its last pixel: the dark line starts on the corner the light one misses,
  // and runs to Left - 1 to cover the bottom left pixel.
  C->Polyline({{R.Left, R.Bottom - 1}, {R.Left, R.Top}, {R.Right - 1, R.Top}});
  C->Pen()->SetColor(cl3DDkShadow);
  C->Polyline({{R.Right - 1, R.Top}, {R.Right - 1, R.Bottom - 1}, {R.Left - 1, R.Bottom - 1}});
  C->Font()->Assign(Font());
  const TRect Text = CalcHintRect(LayoutWidth, Caption(), nullptr);
  const Integer Top = R.Top + (R.Height() - Text.Height()) / 2;
  THtmlRenderOptions O;
  O.URLColor = clBlue;
  THtmlRenderResult Result;
  C->Brush()->SetStyle(bsClear);
  RenderHtmlCell(C, Caption(), {R.Left + 4, Top, R.Right - 4, R.Bottom}, O, Result);
  C->Brush()->SetStyle(bsSolid);
}
