#pragma once
// Buttons with pictures: TBitBtn (a push button with a glyph and standard
// kinds) and TSpeedButton (a windowless tool button that can latch in a group).
#include "platform/controls/Controls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Graphics.h"

#include <memory>
#include <string>

SURVEY_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom);
SURVEY_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive);
SURVEY_ENUM(TButtonStyle, bsAutoDetect, bsWin31, bsNew);
SURVEY_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll);
using TNumGlyphs = Integer;

// Draws a glyph strip's image for State (up, disabled, down, exclusive; a
// missing disabled image is made by embossing the up image) and the caption
// beside it in R. The bottom-left pixel's colour is transparent.
void DrawButtonGlyph(TCanvas* Canvas, TRect R, TBitmap* Glyph, TNumGlyphs NumGlyphs, TButtonState State,
                     const std::string& Caption, TButtonLayout Layout, Integer Margin, Integer Spacing,
                     bool Enabled, TColor TextColor);

class TBitBtn : public TButton {
  SURVEY_CLASS(TBitBtn, TButton)
public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  // Images in the glyph strip: 1..4.
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  // A standard kind sets the caption, the modal result and Default/Cancel.
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  TButtonStyle Style() const { return FStyle; }
  void SetStyle(TButtonStyle Value) { FStyle = Value; }
  void Click() override;
  static void Publish(TPublisher<TBitBtn>& P);

protected:
  void PaintFace(TCanvas* C, TRect R) override;

private:
  void GlyphChanged(TObject*) { Invalidate(); }
  std::unique_ptr<TBitmap> FGlyph;
  TNumGlyphs FNumGlyphs = 1;
  TBitBtnKind FKind = bkCustom;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1, FSpacing = 4;
  TButtonStyle FStyle = bsAutoDetect;
};

class TSpeedButton : public TGraphicControl {
  SURVEY_CLASS(TSpeedButton, TGraphicControl)
public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;

  // Buttons of one parent with the same non-zero index latch as a group.
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool Down() const { return FDown; }
  // Only a grouped button stays down; going down releases its peers; a down
  // button of a group that does not allow all up stays down.
  void SetDown(bool Value);
  bool AllowAllUp() const { return FAllowAllUp; }
  // Copied to every button of the group.
  void SetAllowAllUp(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBitmap* Glyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* Value);
  TNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TButtonLayout Layout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  TButtonState State() const { return FState; }
  bool MouseInControl() const { return FMouseInControl; }

  void Click() override;
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TSpeedButton>& P);

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseEnter() override;
  void MouseLeave() override;

private:
  void UpdateExclusive();
  void GlyphChanged(TObject*) { Invalidate(); }
  Integer FGroupIndex = 0;
  bool FDown = false, FAllowAllUp = false, FFlat = false, FTransparent = true;
  bool FDragging = false, FMouseInControl = false;
  std::unique_ptr<TBitmap> FGlyph;
  TNumGlyphs FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  Integer FMargin = -1, FSpacing = 4;
  TButtonState FState = bsUp;
};
