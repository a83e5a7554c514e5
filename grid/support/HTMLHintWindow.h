#pragma once
// The grid's hint window: the grid's mark-up subset rendered in a frame,
// shown topmost without taking the focus and kept on the screen.
#include "platform/controls/Forms.h"

#include <string>

class THTMLHintWindow : public THintWindow {
  SURVEY_CLASS(THTMLHintWindow, THintWindow)
public:
  explicit THTMLHintWindow(TComponent* AOwner);
  // (0, 0, text width, text height) of Hint laid out MaxWidth pixels wide.
  TRect CalcHintRect(Integer MaxWidth, const std::string& Hint) override;
  TRect CalcHintRect(Integer MaxWidth, const std::string& Hint, void* Data);
  // Shows Hint from Rect's top-left corner, moved in from the screen's edges.
  void ActivateHint(TRect Rect, const std::string& Hint) override;
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
};
