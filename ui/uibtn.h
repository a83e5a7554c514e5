#pragma once
// The picture button: an owner-drawn push button with a frame in one of 19
// styles, an optional picture with hover effects, a flat, raised or lowered
// caption, and sounds played from a sound list on hover and press; and its
// picture engine, whose state images are composed on the button's face and
// kept in image lists shared through a process-wide cache of its own.
#include "platform/controls/ActnList.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "ui/uitctls.h"
#include "ui/uiwav.h"

#include <memory>
#include <string>

SURVEY_ENUM(TuiButtonStyle, absAutoDetect, absWin31, absNew, absThin, absThinBlack, absThinGray, absThinHighlight,
            absMidHighlight, absThickHighlight, absFramed, absFramedBlack, absFramedRaised, absFramedHighlight,
            absFramedBlackHighlight, absRecessed, absRecessedBlack, absRecessedRaised, absRecessedHighlight,
            absRecessedBlackHighlight);
SURVEY_ENUM(TuiTextStyle, tsNormal, tsRaised, tsLowered);
SURVEY_ENUM(TuiGlyphHighlight, aghNormal, aghGray, aghFade, aghDarken);
SURVEY_ENUM(TuiButtonLayout, ablGlyphLeft, ablGlyphRight, ablGlyphTop, ablGlyphBottom, ablGlyphCenter,
            ablGlyphTiled);
using TuiNumGlyphs = Byte;  // 1..5

// Picture states: they number the images of a picture strip.
enum : Integer { pbsNormal = 0, pbsDisabled = 1, pbsPressed = 2, pbsHighlighted = 4 };

// The picture buttons' glyph lists: the toolbar's list class, in a cache of
// their own (alive while a picture glyph exists).
TuiGlyphCache* PicGlyphCache();

class TuiButtonGlyph : public TObject {
  SURVEY_CLASS(TuiButtonGlyph, TObject)
public:
  TuiButtonGlyph();
  ~TuiButtonGlyph() override;

  TPicture* Picture() const { return FPicture.get(); }
  // Copies the picture; NumGlyphs follows its shape (a width of n < 6
  // heights gives n, anything else 1).
  void AssignPicture(TPicture* Value);
  TuiNumGlyphs NumGlyphs() const { return FNumGlyphs; }
  void ChangeNumGlyphs(Integer Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TColor FaceColor() const { return FFaceColor; }
  void SetFaceColor(TColor Value);
  // clFuchsia, or the picture's own; set here, it stays until a new picture.
  TColor TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value);
  bool UserTransparent() const { return FUserTransparent; }
  TuiGlyphHighlight PictureHighlight() const { return FPictureHighlight; }
  void SetPictureHighlight(TuiGlyphHighlight Value);

  void PictureChanged(TObject* Sender);
  void ReleaseImages();
  // The image list index of a state's image (built on first use), -1 when
  // there is nothing to draw.
  Integer BuildStateImage(Integer State);
  TuiGlyphList* List() const { return FList; }
  TPoint GlyphSize() const;

  struct TLayout {
    TPoint GlyphPos;
    TRect TextRect;
  };
  TLayout CalcPicLayout(TCanvas* Canvas, const TRect& Client, Cardinal TextFlags, const std::string& Caption,
                        TuiButtonLayout Layout, Integer Margin, Integer Spacing);
  // Draws picture and caption; answers the caption's rectangle.
  TRect DrawPicFace(TCanvas* Canvas, const TRect& Client, const TRect& TileRect, Cardinal TextFlags, Integer State,
                    TuiTextStyle TextStyle, bool DisabledShadow, Integer Spacing, Integer Margin,
                    TuiButtonLayout Layout, const std::string& Caption);
  void DrawPicGlyph(TCanvas* Canvas, TPoint Pos, Integer State);
  void DrawTiled(TCanvas* Canvas, const TRect& TileRect, Integer State);
  void DrawPicCaption(TCanvas* Canvas, const std::string& Caption, TRect Rect, Integer State, TuiTextStyle TextStyle,
                      bool DisabledShadow, Cardinal TextFlags);

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

private:
  bool ValidListImage() const;
  void Changed();

  std::unique_ptr<TPicture> FPicture;
  TPoint FPictureSize;
  TuiNumGlyphs FNumGlyphs = 1;
  TCustomImageList* FImages = nullptr;
  Integer FImageIndex = -1;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  TColor FFaceColor = clBtnFace;
  TColor FTransparentColor = clFuchsia;
  bool FUserTransparent = false;
  TuiGlyphHighlight FPictureHighlight = aghNormal;
  TuiGlyphList* FList = nullptr;
  Integer FIndexes[5] = {-1, -1, -1, -1, -1};
  TNotifyEvent FOnChange;
};

class TuiPicBtn;

// An action's image index counts as linked only when it equals the button's.
class TuiPicBtnActionLink : public TControlActionLink {
  SURVEY_CLASS(TuiPicBtnActionLink, TControlActionLink)
public:
  explicit TuiPicBtnActionLink(TuiPicBtn* AClient);
  bool IsImageIndexLinked() override;
  void SetImageIndex(Integer Value) override;

private:
  TuiPicBtn* FButton;
};

// Draws a picture button's frame in Rect (filling it first unless NoFill)
// and answers the rectangle inside the frame.
TRect DrawButtonFrame(TCanvas* Canvas, const TRect& Rect, TuiButtonStyle Style, bool NoFill, TColor Color,
                      bool IsDefault, bool Pressed, bool Corners, bool Hot, bool Popup);

class TuiPicBtn : public TButton {
  SURVEY_CLASS(TuiPicBtn, TButton)
public:
  explicit TuiPicBtn(TComponent* AOwner);
  ~TuiPicBtn() override;

  TuiButtonStyle Style() const { return FStyle; }
  void SetStyle(TuiButtonStyle Value);
  TuiTextStyle TextStyle() const { return FTextStyle; }
  void SetTextStyle(TuiTextStyle Value);
  TPicture* Picture() const { return FGlyph->Picture(); }
  void SetPicture(TPicture* Value) { FGlyph->AssignPicture(Value); }
  TuiGlyphHighlight PictureHighlight() const { return FGlyph->PictureHighlight(); }
  void SetPictureHighlight(TuiGlyphHighlight Value);
  bool Popup() const { return FPopup; }
  void SetPopup(bool Value);
  TColor TransparentColor() const { return FGlyph->TransparentColor(); }
  void SetTransparentColor(TColor Value) { FGlyph->SetTransparentColor(Value); }
  bool DisabledShadow() const { return FDisabledShadow; }
  void SetDisabledShadow(bool Value);
  Integer ImageIndex() const { return FGlyph->ImageIndex(); }
  void SetImageIndex(Integer Value);
  TCustomImageList* Images() const { return FGlyph->Images(); }
  void SetImages(TCustomImageList* Value);
  TuiButtonLayout Layout() const { return FLayout; }
  void SetLayout(TuiButtonLayout Value);
  Integer Margin() const { return FMargin; }
  // Values below -1 are ignored.
  void SetMargin(Integer Value);
  TuiNumGlyphs NumGlyphs() const { return FGlyph->NumGlyphs(); }
  // Values above 5 become 5.
  void SetNumGlyphs(Integer Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  TuiCustomWaveList* SoundList() const { return FSoundList; }
  void SetSoundList(TuiCustomWaveList* Value);
  Integer SoundDown() const { return FSoundDown; }
  void SetSoundDown(Integer Value) { FSoundDown = Value; }
  Integer SoundOver() const { return FSoundOver; }
  void SetSoundOver(Integer Value) { FSoundOver = Value; }

  bool IsTransparentColorStored() const { return FGlyph->UserTransparent(); }
  bool MouseInside() const { return FMouseInside; }
  bool IsDefaultLook() const { return FIsDefaultLook; }
  TuiButtonGlyph* ButtonGlyph() const { return FGlyph.get(); }
  // Whether the hover changes the look: popup frames, picture highlights
  // and the highlight frame styles.
  bool NeedsHoverRepaint() const;

  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TuiPicBtn>& P);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  std::unique_ptr<TControlActionLink> CreateActionLink() override;
  void ActionChange(TBasicAction* Sender, bool CheckDefaults) override;
  void DrawItem(const DRAWITEMSTRUCT& Item);

private:
  void GlyphChanged(TObject* Sender);
  // NumGlyphs again from the picture's shape (1 while a list image is used).
  void RederiveNumGlyphs();
  void BuildCurrentImage();
  void RecheckPopupHover();

  TuiButtonStyle FStyle = absAutoDetect;
  TuiTextStyle FTextStyle = tsNormal;
  bool FPopup = false, FDisabledShadow = false;
  TuiButtonLayout FLayout = ablGlyphLeft;
  Integer FMargin = -1, FSpacing = 4;
  TuiCustomWaveList* FSoundList = nullptr;
  Integer FSoundDown = -1, FSoundOver = -1;
  bool FMouseInside = false, FIsDefaultLook = false;
  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<TuiButtonGlyph> FGlyph;
};
