#pragma once
// The bordered label: a label with an optional plain or etched frame, four
// inner margins and vertical alignment of its text.
#include "platform/controls/StdCtrls.h"

#include <string>

SURVEY_ENUM(TuiVAlignment, vaTop, vaBottom, vaCenter);

class TuiSuperLabel : public TCustomLabel {
  SURVEY_CLASS(TuiSuperLabel, TCustomLabel)
public:
  explicit TuiSuperLabel(TComponent* AOwner);

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // With bsSingle: an etched two-colour frame instead of a plain one.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  Byte LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(Byte Value);
  Byte TopMargin() const { return FTopMargin; }
  void SetTopMargin(Byte Value);
  Byte RightMargin() const { return FRightMargin; }
  void SetRightMargin(Byte Value);
  Byte BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(Byte Value);
  TuiVAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TuiVAlignment Value);

  // The rectangle the text is drawn in (client pixels), before vertical
  // alignment; empty (not inverted) when the margins leave no room.
  TRect TextArea();
  static void Publish(TPublisher<TuiSuperLabel>& P);

protected:
  void Paint() override;
  // Draws (or with DT_CALCRECT measures) the caption in Rect; answers the
  // rectangle's height + 1.
  Integer DrawLabelText(TRect& Rect, Cardinal Flags);

private:
  TBorderStyle FBorderStyle = bsNone;
  bool FCtl3D = true;
  TColor FBorderColor = clWindowFrame;
  Byte FLeftMargin = 0, FTopMargin = 2, FRightMargin = 0, FBottomMargin = 0;
  TuiVAlignment FVerticalAlignment = vaTop;
};
