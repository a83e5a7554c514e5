/*
 * Offers the visual-style drawing calls by letting the Qt style paint the parts. OpenThemeData
 * gives out a small record as an opaque handle and keeps it in a set; closing and drawing look the
 * handle up there before they read it. DrawThemeBackground has PaintPart draw into an off-screen
 * image, copies the pixels into a bitmap and blends that onto the target context.
 */
#include "platform/controls/Themes.h"

#include "platform/controls/qt_Window.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace {

enum class TThemeClass { Button, ComboBox, Spin, Progress };

struct TTheme {
  TThemeClass Class;
};

std::set<TTheme*>& Themes() {
  static std::set<TTheme*> S;
  return S;
}

// Compares the pointer's value without reading through it, so a null, closed or foreign handle is
// answered with null.
TTheme* Find(HTHEME Theme) {
  auto* T = static_cast<TTheme*>(Theme);
  return Themes().count(T) ? T : nullptr;
}

// Draws the part with the style onto a transparent image of the rectangle's size.
void PaintPart(QPainter& P, QStyle* Style, TThemeClass Class, Integer Part, Integer State, const QRect& R) {
  // Indexes other than 2, 3 and 4 come out as plain enabled, which is how PBS_DEFAULTED (5) draws
  // like a normal button.
  auto BaseState = [](Integer Index) {  // 1 normal, 2 hot, 3 pressed, 4 disabled
    QStyle::State S = QStyle::State_None;
    if (Index != 4) S |= QStyle::State_Enabled;
    if (Index == 2) S |= QStyle::State_MouseOver;
    if (Index == 3) S |= QStyle::State_Sunken;
    return S;
  };
  switch (Class) {
    case TThemeClass::Button: {
      QStyleOptionButton O;
      O.rect = R;
      if (Part == BP_PUSHBUTTON) {
        O.state = BaseState(State) | QStyle::State_Raised;
        if (State == PBS_PRESSED) O.state |= QStyle::State_On;
        Style->drawControl(QStyle::CE_PushButtonBevel, &O, &P);
      } else {
        // Box states run in groups of four per check value. CBS_CHECKEDPRESSED is 7: (7 - 1) / 4 =
        // 1 means checked, and (7 - 1) % 4 + 1 = 3 means pressed.
        const Integer Group = (State - 1) / 4;  // 0 unchecked, 1 checked, 2 mixed
        O.state = BaseState((State - 1) % 4 + 1);
        O.state |= Group == 1 ? QStyle::State_On : Group == 2 ? QStyle::State_NoChange : QStyle::State_Off;
        Style->drawPrimitive(Part == BP_RADIOBUTTON ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                             &O, &P);
      }
      break;
    }
    case TThemeClass::ComboBox: {
      QStyleOption O;
      O.rect = R;
      O.state = BaseState(State) | QStyle::State_Raised;
      O.palette = QApplication::palette();
      Style->drawPrimitive(QStyle::PE_PanelButtonCommand, &O, &P);
      Style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &O, &P);
      break;
    }
    case TThemeClass::Spin: {
      QStyleOption O;
      O.rect = R;
      O.state = BaseState(State) | QStyle::State_Raised;
      O.palette = QApplication::palette();
      Style->drawPrimitive(QStyle::PE_PanelButtonCommand, &O, &P);
      QStyle::PrimitiveElement Arrow = QStyle::PE_IndicatorArrowUp;
      if (Part == SPNP_DOWN) Arrow = QStyle::PE_IndicatorArrowDown;
      else if (Part == SPNP_UPHORZ) Arrow = QStyle::PE_IndicatorArrowRight;
      else if (Part == SPNP_DOWNHORZ) Arrow = QStyle::PE_IndicatorArrowLeft;
      Style->drawPrimitive(Arrow, &O, &P);
      break;
    }
    case TThemeClass::Progress: {
      QStyleOptionProgressBar O;
      O.rect = R;
      O.state = QStyle::State_Enabled | QStyle::State_Horizontal;
      O.minimum = 0;
      O.maximum = 100;
      // The bar is drawn full, so the rectangle passed in sets how long the filled part is. State
      // plays no role for this class.
      O.progress = 100;
      if (Part == PP_BARVERT || Part == PP_CHUNKVERT) O.state &= ~QStyle::State_Horizontal;
      if (Part == PP_BAR || Part == PP_BARVERT) Style->drawControl(QStyle::CE_ProgressBarGroove, &O, &P);
      else Style->drawControl(QStyle::CE_ProgressBarContents, &O, &P);
      break;
    }
  }
}

}  // namespace

HTHEME OpenThemeData(HWND, const std::string& ClassList) {
  // Names are trimmed and lowered before the comparison, so "window; Button" skips the first and
  // matches the second.
  for (const std::string& Name : SplitString(ClassList, ";")) {
    const std::string N = LowerCase(Trim(Name));
    std::unique_ptr<TTheme> T;
    if (N == "button") T.reset(new TTheme{TThemeClass::Button});
    else if (N == "combobox") T.reset(new TTheme{TThemeClass::ComboBox});
    else if (N == "spin") T.reset(new TTheme{TThemeClass::Spin});
    else if (N == "progress") T.reset(new TTheme{TThemeClass::Progress});
    if (T) {
      // The set only remembers the record; the caller's handle is what CloseThemeData later
      // removes and frees.
      Themes().insert(T.get());
      return T.release();
    }
  }
  return nullptr;
}

Integer CloseThemeData(HTHEME Theme) {
  TTheme* T = Find(Theme);
  if (!T) return E_HANDLE;
  Themes().erase(T);
  delete T;
  return S_OK;
}

Integer DrawThemeBackground(HTHEME Theme, HDC Dc, Integer PartId, Integer StateId, const TRect* Rect,
                            const TRect* Clip) {
  TTheme* T = Find(Theme);
  if (!T || !Rect) return E_HANDLE;
  TRect R = *Rect;
  // R is the area that reaches the context, while the part is still painted at the full size of
  // Rect. A clip therefore cuts the picture and does not squeeze it.
  if (Clip) {
    R.Left = std::max(R.Left, Clip->Left);
    R.Top = std::max(R.Top, Clip->Top);
    R.Right = std::min(R.Right, Clip->Right);
    R.Bottom = std::min(R.Bottom, Clip->Bottom);
  }
  const Integer W = Rect->Right - Rect->Left, H = Rect->Bottom - Rect->Top;
  // An empty rectangle or a clip that leaves nothing counts as drawn, not as an error.
  if (W <= 0 || H <= 0 || R.Right <= R.Left || R.Bottom <= R.Top) return S_OK;
  win::EnsureWidgetApplication();
  auto* App = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!App) return E_HANDLE;
  // The style paints premultiplied pixels onto a clear image, which then
  // blends over what the DC holds, so that rounded parts keep their corners.
  QImage Image(W, H, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image's pixels are read below.
    QPainter P(&Image);
    PaintPart(P, QApplication::style(), T->Class, PartId, StateId, QRect(0, 0, W, H));
  }
  BITMAPINFO Info;
  Info.bmiHeader.biWidth = W;
  // The negative height makes the bitmap's rows run from the top down like the image's, so row Y
  // copies to row Y.
  Info.bmiHeader.biHeight = -H;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  void* Bits = nullptr;
  HBITMAP Bmp = CreateDIBSection(Dc, Info, DIB_RGB_COLORS, &Bits);
  if (!Bmp || !Bits) return E_HANDLE;
  for (Integer Y = 0; Y < H; ++Y)
    std::memcpy(static_cast<Byte*>(Bits) + size_t(Y) * size_t(W) * 4, Image.constScanLine(Y), size_t(W) * 4);
  HDC Mem = CreateCompatibleDC(Dc);
  HGDIOBJ Old = SelectObject(Mem, Bmp);
  BLENDFUNCTION Blend;
  Blend.AlphaFormat = AC_SRC_ALPHA;
  // The source offset follows the clip: one that starts 5 pixels inside Rect reads from column 5
  // of the bitmap.
  AlphaBlend(Dc, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, Mem, R.Left - Rect->Left, R.Top - Rect->Top,
             R.Right - R.Left, R.Bottom - R.Top, Blend);
  // The bitmap has to leave the memory context before either is deleted.
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  DeleteObject(Bmp);
  return S_OK;
}

bool IsThemeActive() { return true; }

void GetPlatformVersion(Integer& Major, Integer& Minor) {
  Major = 5;
  Minor = 1;
}
