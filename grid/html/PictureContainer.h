#pragma once
// Pictures for the mark-up of grid cells: a picture that keeps the raw bytes
// of its file and shows any frame of a GIF, the container of named pictures
// stored with a form, and the grid's cache of pictures loaded by address
// ("RES://name", "FILE://path").
#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/Resources.h"
#include "platform/graphics/Picture.h"

#include <memory>
#include <string>
#include <vector>

using TDownloadProgressEvent = TEvent<void(TObject* Sender, Cardinal dwSize, Cardinal dwTotSize)>;
using TDownloadCancelEvent = TEvent<void(TObject* Sender, bool& Cancel)>;
using TDownloadCompleteEvent = TEvent<void(TObject* Sender)>;
using TDownloadErrorEvent = TEvent<void(TObject* Sender, const std::string& err)>;

// Files larger than this are not read as pictures.
inline constexpr Int64 MaxPictureFileSize = Int64(64) * 1024 * 1024;

class THTMLPicture : public TGraphic {
  SURVEY_CLASS(THTMLPicture, TGraphic)
public:
  THTMLPicture();
  ~THTMLPicture() override;

  // Copies another picture's bytes (and decodes them); null empties.
  void Assign(TPersistent* Source) override;
  void PaintInRect(TCanvas* Canvas, const TRect& Rect);
  bool IsPictureEmpty() const { return FEmpty; }
  // The decoded picture's size in pixels at 96 pixels per inch; 0 without one.
  Integer ReportWidth() const;
  Integer ReportHeight() const;
  // The size follows the picture.
  void ChangeWidth(Integer) {}
  void ChangeHeight(Integer) {}

  // "RES://name", "FILE://path" or a web address (remembered, not loaded).
  void LoadFromAddress(const std::string& Address);
  // Reads a regular file of at most MaxPictureFileSize bytes; any failure
  // leaves the picture empty and raises nothing.
  void LoadPictureFile(const std::string& FileName);
  // The whole stream (from its position); decoding errors reach the caller.
  void ReadPictureStream(TStream* Stream);
  // An RCDATA resource of the module; nothing when there is none.
  void LoadPictureResource(HINST Module, const std::string& Name);
  void WritePictureStream(TStream* Stream);
  void ReadStoredData(TStream* Stream);
  void WriteStoredData(TStream* Stream);
  void ImportClipboardData() {}
  void ExportClipboardData() {}

  // GIF frames (see CountFrames); -1 for data that is not a GIF.
  Integer CountFrames();
  Integer FullWidth();
  Integer FullHeight();
  Integer Frame() const { return FFrame; }
  void SetFrame(Integer Value);
  Word FrameLeft() const { return FFrameLeft; }
  Word FrameTop() const { return FFrameTop; }
  Word FrameWidth() const { return FFrameWidth; }
  Word FrameHeight() const { return FFrameHeight; }

  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value) { FStretch = Value; }
  const std::string& Address() const { return FAddress; }
  const std::string& DownloadAddress() const { return FDownloadAddress; }
  bool Asynch() const { return FAsynch; }
  void SetAsynch(bool Value) { FAsynch = Value; }
  bool ThreadBusy() const { return FThreadBusy; }
  // The raw bytes as loaded.
  const std::vector<Byte>& Data() const { return FData; }
  // The decoded picture, or null.
  TGraphic* Decoded() const { return FCut ? FCut.get() : FDecoded ? FDecoded->Graphic() : nullptr; }

  const TNotifyEvent& OnFrameChange() const { return FOnFrameChange; }
  void SetOnFrameChange(TNotifyEvent Value) { FOnFrameChange = std::move(Value); }
  const TDownloadProgressEvent& OnDownLoadProgress() const { return FOnDownLoadProgress; }
  void SetOnDownLoadProgress(TDownloadProgressEvent Value) { FOnDownLoadProgress = std::move(Value); }
  const TDownloadCancelEvent& OnDownLoadCancel() const { return FOnDownLoadCancel; }
  void SetOnDownLoadCancel(TDownloadCancelEvent Value) { FOnDownLoadCancel = std::move(Value); }
  const TDownloadCompleteEvent& OnDownLoadComplete() const { return FOnDownLoadComplete; }
  void SetOnDownLoadComplete(TDownloadCompleteEvent Value) { FOnDownLoadComplete = std::move(Value); }
  const TDownloadErrorEvent& OnDownLoadError() const { return FOnDownLoadError; }
  void SetOnDownLoadError(TDownloadErrorEvent Value) { FOnDownLoadError = std::move(Value); }

  // TGraphic.
  bool Empty() const override { return IsPictureEmpty(); }
  Integer Width() const override { return ReportWidth(); }
  Integer Height() const override { return ReportHeight(); }
  void SetWidth(Integer Value) override { ChangeWidth(Value); }
  void SetHeight(Integer Value) override { ChangeHeight(Value); }
  void LoadFromStream(TStream* Stream) override { ReadPictureStream(Stream); }
  void SaveToStream(TStream* Stream) override { WritePictureStream(Stream); }
  static void Publish(TPublisher<THTMLPicture>& P);

protected:
  void Draw(TCanvas* Canvas, const TRect& Rect) override { PaintInRect(Canvas, Rect); }
  void ReadData(TStream* Stream) override { ReadStoredData(Stream); }
  void WriteData(TStream* Stream) override { WriteStoredData(Stream); }
  void DefineProperties(TFiler* Filer) override;

private:
  void DecodePicture();
  void TakeBytes(std::vector<Byte> Bytes);
  std::vector<Byte> FData;
  bool FEmpty = true;
  bool FStretch = false;
  std::unique_ptr<TPicture> FDecoded;
  std::unique_ptr<TGraphic> FCut;  // the selected GIF frame's part
  // The decoded picture's size in 0.01 mm.
  Integer FHiMetricWidth = 0, FHiMetricHeight = 0;
  Integer FXPelsPerInch = 96, FYPelsPerInch = 96;
  std::string FAddress, FDownloadAddress;
  bool FAsynch = true, FThreadBusy = false;
  Integer FFrame = 1, FFrameCount = -1;
  Word FFrameLeft = 0, FFrameTop = 0, FFrameWidth = 0, FFrameHeight = 0;
  Word FFullWidth = 0, FFullHeight = 0;
  TNotifyEvent FOnFrameChange;
  TDownloadProgressEvent FOnDownLoadProgress;
  TDownloadCancelEvent FOnDownLoadCancel;
  TDownloadCompleteEvent FOnDownLoadComplete;
  TDownloadErrorEvent FOnDownLoadError;
};

class TPictureItem : public TCollectionItem {
  SURVEY_CLASS(TPictureItem, TCollectionItem)
public:
  explicit TPictureItem(TCollection* Collection);
  ~TPictureItem() override;
  void Assign(TPersistent* Source) override;
  THTMLPicture* Picture() const { return FPicture.get(); }
  void SetPicture(THTMLPicture* Value) { FPicture->Assign(Value); }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  static void Publish(TPublisher<TPictureItem>& P);

private:
  std::unique_ptr<THTMLPicture> FPicture;
  std::string FName;
  Integer FTag = 0;
};

class TPictureContainer;

class TPictureCollection : public TCollection {
  SURVEY_CLASS(TPictureCollection, TCollection)
public:
  explicit TPictureCollection(TPictureContainer* Owner);
  TPictureItem* Add() { return static_cast<TPictureItem*>(TCollection::Add()); }
  TPictureItem* Items(Integer Index) const { return static_cast<TPictureItem*>(TCollection::Items(Index)); }

protected:
  TPersistent* GetOwner() const override;

private:
  TPictureContainer* FOwner;
};

class TPictureContainer : public TComponent {
  SURVEY_CLASS(TPictureContainer, TComponent)
public:
  explicit TPictureContainer(TComponent* AOwner);
  ~TPictureContainer() override;
  TPictureCollection* Items() const { return FItems.get(); }
  void SetItems(TPictureCollection* Value) { FItems->Assign(Value); }
  // The picture of the first item whose upper-cased name equals Name.
  THTMLPicture* PictureByName(const std::string& Name) const;
  static void Publish(TPublisher<TPictureContainer>& P);

private:
  std::unique_ptr<TPictureCollection> FItems;
};

// The grid's pictures loaded by address; it owns them.
class THTMLPictureCache {
public:
  THTMLPicture* NewPicture();
  // The first picture whose address is exactly Address, or null.
  THTMLPicture* PictureByAddress(const std::string& Address) const;
  THTMLPicture* PictureAt(Integer Index) const;
  Integer Count() const { return static_cast<Integer>(FPictures.size()); }
  void ClearPictures() { FPictures.clear(); }

private:
  std::vector<std::unique_ptr<THTMLPicture>> FPictures;
};

// Registers the picture classes with the streaming.
void RegisterPictureContainerClasses();
