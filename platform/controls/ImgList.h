#pragma once
// Image lists: pictures of one size kept by index, each with a mask of its
// transparent pixels, drawn on a canvas in the normal, transparent, mask or
// blended styles; clients hear of changes through change links.
#include "platform/classes/Component.h"
#include "platform/graphics/Graphics.h"

#include <memory>
#include <string>
#include <vector>

class TCustomImageList;

SURVEY_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent);
SURVEY_ENUM(TImageType, itImage, itMask);

// Tells one client that the list changed.
class TChangeLink : public TObject {
  SURVEY_CLASS(TChangeLink, TObject)
public:
  TChangeLink() = default;
  ~TChangeLink() override;
  TCustomImageList* Sender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  virtual void Change();
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

private:
  TCustomImageList* FSender = nullptr;
  TNotifyEvent FOnChange;
};

class TCustomImageList : public TComponent {
  SURVEY_CLASS(TCustomImageList, TComponent)
public:
  explicit TCustomImageList(TComponent* AOwner);
  TCustomImageList(TComponent* AOwner, Integer AWidth, Integer AHeight);
  ~TCustomImageList() override;
  void Assign(TPersistent* Source) override;

  Integer Count() const { return static_cast<Integer>(FImages.size()); }
  Integer Width() const { return FWidth; }
  // Changing the size empties the list.
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  bool Masked() const { return FMasked; }
  void SetMasked(bool Value);
  // The colour behind images drawn without a mask (clNone: the canvas's own).
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value);
  // The colour dsFocus and dsSelected blend with (clNone: the highlight colour).
  TColor BlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor Value);
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value);
  TImageType ImageType() const { return FImageType; }
  void SetImageType(TImageType Value);
  Integer AllocBy() const { return FAllocBy; }
  void SetAllocBy(Integer Value) { FAllocBy = Value; }
  bool ShareImages() const { return FShareImages; }
  void SetShareImages(bool Value) { FShareImages = Value; }

  // Adds the images in a strip (Width pixels each, whole images only); a
  // mask's non-black pixels are transparent. Answers the index of the first.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  // Pixels of MaskColor are transparent (clDefault: the bottom-left pixel's colour).
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  Integer AddIcon(TIcon* Image);
  // Appends copies of every image of another list of the same size.
  void AddImages(TCustomImageList* Value);
  void Insert(Integer Index, TBitmap* Image, TBitmap* Mask);
  void InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor);
  void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
  void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
  void Delete(Integer Index);
  void Move(Integer CurIndex, Integer NewIndex);
  void Clear();

  // Draws image Index at (X, Y); a disabled image is drawn greyed.
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
            TImageType AImageType, bool Enabled = true);
  // A Width x Height bitmap of the image, transparent pixels in BkColor (or white).
  void GetBitmap(Integer Index, TBitmap* Image);
  // Black where the image is opaque, white where transparent.
  void GetMask(Integer Index, TBitmap* Mask);
  // The colour of one pixel of an image, and whether it is transparent.
  TColor ImageColor(Integer Index, Integer X, Integer Y) const;
  bool ImageTransparent(Integer Index, Integer X, Integer Y) const;

  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

protected:
  void DefineProperties(TFiler* Filer) override;
  virtual void Change();

private:
  struct TImage {
    std::vector<COLORREF> Pixels;  // Width * Height, rows top-down
    std::vector<Byte> Mask;        // 1 = transparent
  };
  void CheckIndex(Integer Index, const char* What) const;
  std::vector<TImage> Split(TBitmap* Image, TBitmap* Mask, TColor MaskColor, bool UseMaskColor) const;
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

  Integer FWidth = 16, FHeight = 16;
  bool FMasked = true;
  TColor FBkColor = clNone, FBlendColor = clNone;
  TDrawingStyle FDrawingStyle = dsNormal;
  TImageType FImageType = itImage;
  Integer FAllocBy = 4;
  bool FShareImages = false;
  Integer FUpdateCount = 0;
  bool FChanged = false;
  std::vector<TImage> FImages;
  std::vector<TChangeLink*> FClients;
  TNotifyEvent FOnChange;
};

class TImageList : public TCustomImageList {
  SURVEY_CLASS(TImageList, TCustomImageList)
public:
  explicit TImageList(TComponent* AOwner);
  static void Publish(TPublisher<TImageList>& P);
};
