// The widget behind a window scroll bar: the toolkit's own look for regular
// bars; flat and Encarta bars are drawn here over their background colour.
#include "platform/controls/qt_Window.h"
#include "platform/graphics/Colors.h"

#include <QPainter>
#include <QPolygon>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace win {

namespace {

QColor ToQColor(COLORREF C) { return QColor(GetRValue(C), GetGValue(C), GetBValue(C)); }

// Nothing of the bar's state is copied here: every paint asks the owner window for it anew, so a
// changed mode or background shows at the next repaint.
class TWindowScrollBar : public QScrollBar {
public:
  TWindowScrollBar(HWND Owner, Integer Bar, QWidget* Parent)
      : QScrollBar(Bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, Parent), FOwner(Owner), FBar(Bar) {}

protected:
  void paintEvent(QPaintEvent* Event) override {
    // An owner whose window is gone gives no state, and the bar then falls back to the toolkit's
    // look.
    HWND W = Live(FOwner);
    const TScrollBarState* S = W ? &W->Bars[FBar] : nullptr;
    if (!S || S->Mode == FSB_REGULAR_MODE) {
      QScrollBar::paintEvent(Event);
      return;
    }
    QStyleOptionSlider Opt;
    initStyleOption(&Opt);
    // The style supplies the part rectangles, so what is drawn lies where QScrollBar's own mouse
    // handling expects it.
    auto Part = [&](QStyle::SubControl C) { return style()->subControlRect(QStyle::CC_ScrollBar, &Opt, C, this); };
    const QColor Face = ToQColor(GetSysColor(COLOR_BTNFACE));
    const QColor Shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW));
    const QColor Dark = ToQColor(GetSysColor(COLOR_3DDKSHADOW));
    const QColor Track = S->Background == CLR_DEFAULT ? ToQColor(GetSysColor(COLOR_SCROLLBAR)) : ToQColor(S->Background);
    const bool Encarta = S->Mode == FSB_ENCARTA_MODE;
    QPainter P(this);
    P.fillRect(rect(), Track);
    // Flat: filled buttons and thumb with a thin shadow frame. Encarta: the
    // buttons and thumb lie on the track as framed outlines, filled lighter.
    auto Box = [&](const QRect& R) {
      if (R.isEmpty()) return;
      P.fillRect(R, Encarta ? Track.lighter(115) : Face);
      P.setPen(Encarta ? Dark : Shadow);
      // A one-pixel outline reaches one pixel past the given width and height, so a 16 by 16 box
      // must be drawn as 15 by 15 to stay inside.
      P.drawRect(R.adjusted(0, 0, -1, -1));
    };
    auto Arrow = [&](const QRect& R, bool Forward) {
      if (R.isEmpty()) return;
      Box(R);
      const QPoint C = R.center();
      // A 16-pixel button gives a half-width of 4; below 12 pixels it stays at 2 so that the arrow
      // remains visible.
      const Integer A = std::max(2, std::min(R.width(), R.height()) / 4);
      QPolygon Tri;
      if (orientation() == Qt::Vertical) {
        // With A = 4 a forward arrow has its base 2 above the centre and its tip 2 below; D = -1
        // mirrors both.
        const Integer D = Forward ? 1 : -1;
        Tri << QPoint(C.x() - A, C.y() - D * A / 2) << QPoint(C.x() + A, C.y() - D * A / 2)
            << QPoint(C.x(), C.y() + D * (A + 1) / 2);
      } else {
        const Integer D = Forward ? 1 : -1;
        Tri << QPoint(C.x() - D * A / 2, C.y() - A) << QPoint(C.x() - D * A / 2, C.y() + A)
            << QPoint(C.x() + D * (A + 1) / 2, C.y());
      }
      P.setPen(Qt::NoPen);
      P.setBrush(isEnabled() ? Dark : Shadow);
      P.drawPolygon(Tri);
      // Without this reset the next Box would fill its frame with the arrow colour, as drawRect
      // also paints the brush.
      P.setBrush(Qt::NoBrush);
    };
    Arrow(Part(QStyle::SC_ScrollBarSubLine), false);
    Arrow(Part(QStyle::SC_ScrollBarAddLine), true);
    // A disabled bar, or one with nowhere to scroll, shows its track and arrows without a thumb.
    if (isEnabled() && maximum() > minimum()) Box(Part(QStyle::SC_ScrollBarSlider));
  }

private:
  HWND FOwner;
  Integer FBar;
};

}  // namespace

QScrollBar* NewScrollBarWidget(HWND Owner, Integer Bar, QWidget* Parent) {
  return new TWindowScrollBar(Owner, Bar, Parent);
}

}  // namespace win
