/*
 * Implements two popup windows and a picture held by file name. The windows split their setup in
 * two: CreateParams replaces the window style before the handle exists, and CreateWnd applies what
 * needs a handle, so both steps run again whenever the window is recreated. The picture object
 * stores a name and a size and reads the file when the name is set and at each paint.
 */
#include "grid/support/ZizIviControls.h"

#include "grid/text/VovAdorDraw.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Picture.h"

// ---------------------------------------------------------------- TArrowWindow

TArrowWindow::TArrowWindow(TWinControl* AGrid, Integer Direction) : TPanel(AGrid), FDirection(Direction) {
  SetColor(clLime);
  SetBevelOuter(bvNone);
  // Hidden before it gets its parent, so that joining the grid does not show it.
  SetVisible(false);
  SetParent(AGrid);
}

void TArrowWindow::ArrowPoints(Integer Direction, TPoint (&P)[7]) {
  // One row per direction, indexed by it. In row 0 the tip is (5, 0), the head spans x 0 to 10 at
  // y 5, and the shaft runs from x 3 to 7 down to y 9.
  static const TPoint Shapes[4][7] = {
      {{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}},
      {{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}},
      {{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}},
      {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}},
  };
  for (Integer I = 0; I < 7; ++I) P[I] = Direction >= 0 && Direction < 4 ? Shapes[Direction][I] : TPoint{0, 0};
}

void TArrowWindow::CreateParams(TCreateParams& Params) {
  TPanel::CreateParams(Params);
  // Assigning the whole style drops the child flag, so the grid's client area does not clip the
  // arrow.
  Params.Style = WS_POPUP;
  Params.ExStyle = 0;
}

void TArrowWindow::CreateWnd() {
  TPanel::CreateWnd();
  TPoint P[7];
  ArrowPoints(FDirection, P);
  // The system owns the region once SetWindowRgn succeeds, so it must not be deleted here.
  SetWindowRgn(Handle(), CreatePolygonRgn(P, 7, WINDING), true);
}

// ---------------------------------------------------------------- TPopupButton

TPopupButton::TPopupButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  SetEnabled(false);
}

void TPopupButton::SetCaption(const std::string& Value) {
  FCaption = Value;
  Invalidate();
}

void TPopupButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}

void TPopupButton::SetGradFrom(TColor Value) {
  FGradFrom = Value;
  Invalidate();
}

void TPopupButton::SetGradTo(TColor Value) {
  FGradTo = Value;
  Invalidate();
}

void TPopupButton::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // WS_DISABLED keeps mouse and keyboard input away from the popup, in line with SetEnabled(false)
  // in the constructor.
  Params.Style = WS_POPUP | WS_DISABLED | WS_BORDER;
  Params.ExStyle |= WS_EX_TOPMOST;
}

void TPopupButton::CreateWnd() {
  TCustomControl::CreateWnd();
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TPopupButton::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  if (!FFlat) {
    C->Pen()->SetColor(clWhite);
    // LineTo leaves out its end pixel. The white line starts at the bottom left corner, which
    // covers the pixel the closing gray line stops short of.
    C->MoveTo(R.Left, R.Bottom - 1);
    C->LineTo(R.Left, R.Top);
    C->LineTo(R.Right - 1, R.Top);
    C->Pen()->SetColor(clGray);
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->LineTo(R.Left, R.Bottom - 1);
    // Shrunk by the frame's one pixel, so that the gradient does not paint over it.
    R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  }
  // Without GradFrom there is no gradient, whatever GradTo holds; without GradTo both ends get
  // GradFrom, which gives an even fill.
  if (FGradFrom != clNone) FillGradient(C, FGradFrom, FGradTo == clNone ? FGradFrom : FGradTo, 64, R, false);
  C->Brush()->SetStyle(bsClear);
  C->Font()->Assign(Font());
  // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX draws an "&" as it stands.
  DrawText(C->Handle(), FCaption, R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void TPopupButton::Publish(TPublisher<TPopupButton>& P) {
  P.Property("Caption", &TPopupButton::Caption, &TPopupButton::SetCaption);
  P.Property("Flat", &TPopupButton::Flat, &TPopupButton::SetFlat).Default(false);
  P.Property("GradFrom", &TPopupButton::GradFrom, &TPopupButton::SetGradFrom).Type(TColorTypeInfo()).Default(clNone);
  P.Property("GradTo", &TPopupButton::GradTo, &TPopupButton::SetGradTo).Type(TColorTypeInfo()).Default(clNone);
}

// ---------------------------------------------------------------- TFilePicture

void TFilePicture::Assign(TPersistent* Source) {
  // Copies name and size without reading the file, so the copy works even when the file is gone.
  if (auto* S = dynamic_cast<TFilePicture*>(Source)) {
    FFilename = S->FFilename;
    FWidth = S->FWidth;
    FHeight = S->FHeight;
    return;
  }
  TPersistent::Assign(Source);
}

void TFilePicture::SetFilename(const std::string& Value) {
  FFilename = Value;
  if (Value.empty()) return;
  TPicture P;
  P.LoadFromFile(Value);
  FWidth = P.Width();
  FHeight = P.Height();
}

void TFilePicture::SetStored(const std::string& Filename, Integer Width, Integer Height) {
  FFilename = Filename;
  FWidth = Width;
  FHeight = Height;
}

void TFilePicture::PaintStretched(TCanvas* Canvas, const TRect& R) {
  if (FFilename.empty()) return;
  // Loaded anew at each paint, so a file changed on disk shows at the next one. The stored Width
  // and Height play no part here.
  TPicture P;
  try {
    P.LoadFromFile(FFilename);
  } catch (const Exception&) {
    return;  // moved or broken since it was set: the cell shows no picture
  }
  Canvas->StretchDraw(R, P.Graphic());
}

void TFilePicture::Publish(TPublisher<TFilePicture>& P) {
  // Setting Filename overwrites both sizes, so sizes restored after it replace those read from the
  // file.
  P.Property("Filename", &TFilePicture::Filename, &TFilePicture::SetFilename);
  P.Property("Width", &TFilePicture::Width, &TFilePicture::SetWidth).Default(0);
  P.Property("Height", &TFilePicture::Height, &TFilePicture::SetHeight).Default(0);
}

void RegisterGridSupportClasses() {
  RegisterClasses({TPopupButton::StaticClass(), TFilePicture::StaticClass()});
}
