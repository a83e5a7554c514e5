/*
 * Lets an event handler see, and change, a scroll message before the scroll box acts on it.
 */
#include "ui/uiscrol.h"

#include "platform/rtl/SysUtils.h"

TuiCustomScrollBox::TuiCustomScrollBox(TComponent* AOwner) : TScrollBox(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption});
  SetBounds(Left(), Top(), 185, 41);
}

void TuiCustomScrollBox::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) {
    const TScrollEvent& Handler = Message.Msg == WM_HSCROLL ? FOnScrollH : FOnScrollV;
    if (Handler) {
      const Word Code = LOWORD(Message.WParam);
      Integer Pos = static_cast<SmallInt>(HIWORD(Message.WParam));
      // Codes above scEndScroll reach the handler as scEndScroll, while the message keeps the
      // original code.
      Handler(this, static_cast<TScrollCode>(Code <= scEndScroll ? Code : static_cast<Word>(scEndScroll)), Pos);
      if (Pos < -32768 || Pos > 32767)
        throw ERangeError("scroll position " + IntToStr(Pos) + " outside -32768..32767");
      // The position is packed into 16 bits, hence the range test before this.
      Message.WParam = MAKEWPARAM(Code, Pos);
    }
  }
  inherited::Dispatch(Message);
}
