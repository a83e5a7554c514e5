#pragma once
// A panel whose bevels can be limited to chosen edges and which can paint
// transparently over its parent.
#include "platform/controls/ExtCtrls.h"

class TuiCustomEdgePanel : public TCustomPanel {
  SURVEY_CLASS(TuiCustomEdgePanel, TCustomPanel)
public:
  explicit TuiCustomEdgePanel(TComponent* AOwner);

  TBevelEdges BevelEdges() const { return FBevelEdges; }
  void SetBevelEdges(TBevelEdges Value);
  bool PaintTransparent() const { return FPaintTransparent; }
  void SetPaintTransparent(bool Value);

  // With PaintTransparent the parent's area under the panel and the panel's
  // children repaint too.
  void Invalidate() override;
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Paint() override;

private:
  TBevelEdges FBevelEdges = {beLeft, beTop, beRight, beBottom};
  bool FPaintTransparent = false;
};
