#pragma once
// A scrolling container with scroll events that may change where it scrolls.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

// The platform keeps the scroll bars in its scroll box, so the custom box
// stands on that.
class TuiCustomScrollBox : public TScrollBox {
  SURVEY_CLASS(TuiCustomScrollBox, TScrollBox)
public:
  explicit TuiCustomScrollBox(TComponent* AOwner);

  const TScrollEvent& OnScrollH() const { return FOnScrollH; }
  void SetOnScrollH(TScrollEvent Value) { FOnScrollH = std::move(Value); }
  const TScrollEvent& OnScrollV() const { return FOnScrollV; }
  void SetOnScrollV(TScrollEvent Value) { FOnScrollV = std::move(Value); }

  // WM_HSCROLL / WM_VSCROLL: the handler sees the code and position first;
  // the position it leaves (-32768..32767, else ERangeError) is scrolled to.
  void Dispatch(TMessage& Message) override;

private:
  TScrollEvent FOnScrollH, FOnScrollV;
};
