/*
 * Holds each picture as the raw bytes of its source plus an image decoded from them, and finds
 * pictures by name or by address. Loads from a file, a resource or a stream meet in TakeBytes,
 * after which DecodePicture rebuilds the image and its sizes; choosing another frame decodes the
 * same bytes again. Sizes are kept in 0.01 mm and become pixels when asked for or painted. Named
 * pictures belong to the items of a container and addressed ones to a cache, and both lookups
 * expect the key in capitals.
 */
#include "grid/html/PictureContainer.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

bool IsGifData(const std::vector<Byte>& D) {
  return D.size() > 4 && D[0] == 'G' && D[1] == 'I' && D[2] == 'F' && D[3] == '8';
}

// A frame starts at a graphic control extension followed by an image
// descriptor; the descriptor's eight bytes of place and size must lie in the
// data for the frame to count.
bool FrameStartsAt(const std::vector<Byte>& D, size_t K) {
  // The extension takes eight bytes, the descriptor's mark is byte 8 and place and size are bytes
  // 9 to 16, hence the 17. An extension followed by some other block does not count.
  return K + 17 <= D.size() && D[K] == 0x21 && D[K + 1] == 0xF9 && D[K + 2] == 4 && D[K + 8] == 0x2C;
}

// Low byte first: 0x40 0x01 gives 320. There is no bounds check here, so the caller must know that
// K + 1 lies in the data.
Word Le16(const std::vector<Byte>& D, size_t K) {
  return static_cast<Word>(D[K] | (D[K + 1] << 8));
}

}  // namespace

// --- THTMLPicture -----------------------------------------------------------------

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

// Only the bytes are taken over and decoded afresh at frame 1; the source's chosen frame, stretch
// setting and address do not come along.
void THTMLPicture::Assign(TPersistent* Source) {
  FEmpty = true;
  FDecoded.reset();
  FCut.reset();
  FFrameCount = -1;
  FFrame = 1;  // no decode yet: the data is replaced below
  if (!Source) {
    FData.clear();
    return;
  }
  if (auto* P = dynamic_cast<THTMLPicture*>(Source)) {
    if (P == this) return;
    FData = P->FData;
    FEmpty = false;
    DecodePicture();
    Changed(this);
  }
}

// Every new set of bytes must drop the cached frame count, or CountFrames would answer for the old
// data. FFrame is kept, so the next decode uses the frame chosen before. The caller decodes
// afterwards.
void THTMLPicture::TakeBytes(std::vector<Byte> Bytes) {
  FData = std::move(Bytes);
  FEmpty = false;
  FFrameCount = -1;
}

void THTMLPicture::LoadFromAddress(const std::string& Address) {
  // The cache finds pictures by the address in capitals; the file name keeps
  // its own spelling, since file names here tell case apart.
  const std::string Upper = UpperCase(Address);
  if (Upper.rfind("RES://", 0) == 0) {
    // Set before loading, so that the cache finds this entry even when the load brings nothing,
    // and does not add another for the same address.
    FAddress = Upper;
    const std::string Name = Address.substr(6);
    if (!Name.empty()) LoadPictureResource(HInstance, Name);
    return;
  }
  if (Upper.rfind("FILE://", 0) == 0) {
    FAddress = Upper;
    const std::string Name = Address.substr(7);
    if (!Name.empty()) LoadPictureFile(Name);
    return;
  }
  // Web addresses are remembered; nothing downloads them.
  if (!FAsynch) {
    // Without FAsynch the address is set at once, so the cache finds the still empty picture. With
    // it only the download address is noted, and further addresses are ignored while FThreadBusy
    // is set.
    FDownloadAddress = Upper;
    FAddress = Upper;
  } else if (!FThreadBusy) {
    FDownloadAddress = Upper;
    FThreadBusy = true;
  }
}

void THTMLPicture::LoadPictureFile(const std::string& FileName) {
  // The name can come from cell text: only a regular file of bounded size is
  // read, so that a device or a pipe cannot hang the program.
  try {
    std::error_code Ec;
    const std::filesystem::path Path(FileName);
    if (!std::filesystem::is_regular_file(Path, Ec) || Ec) return;
    const auto Size = std::filesystem::file_size(Path, Ec);
    if (Ec || Size > static_cast<uintmax_t>(MaxPictureFileSize)) return;
    std::ifstream In(Path, std::ios::binary);
    if (!In) return;
    std::vector<Byte> Bytes(static_cast<size_t>(Size));
    In.read(reinterpret_cast<char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
    // A file that shrank after its size was taken gives fewer bytes and is dropped before any
    // member changes.
    if (static_cast<uintmax_t>(In.gcount()) != Size) return;
    TakeBytes(std::move(Bytes));
    DecodePicture();
    Changed(this);
  } catch (const std::exception&) {
    // A picture that does not load stays empty.
    FEmpty = true;
    FDecoded.reset();
    FCut.reset();
  }
}

void THTMLPicture::ReadPictureStream(TStream* Stream) {
  if (!Stream) return;
  ReadStoredData(Stream);
  Changed(this);
}

// Reads from the current position to the end; a position past the end counts as zero bytes. Unlike
// ReadPictureStream it does not call Changed.
void THTMLPicture::ReadStoredData(TStream* Stream) {
  if (!Stream) return;
  const Int64 Size = std::max<Int64>(Stream->Size() - Stream->Position(), 0);
  std::vector<Byte> Bytes(static_cast<size_t>(Size));
  if (Size > 0) Stream->ReadBuffer(Bytes.data(), Size);
  TakeBytes(std::move(Bytes));
  DecodePicture();
}

// The module handle is ignored; the resource is looked up by name alone. Its bytes are copied, so
// FData does not depend on the resource's memory.
void THTMLPicture::LoadPictureResource(HINST, const std::string& Name) {
  const Byte* Data = nullptr;
  size_t Size = 0;
  if (!FindResourceData(Name, RT_RCDATA, Data, Size)) return;
  TakeBytes(std::vector<Byte>(Data, Data + Size));
  DecodePicture();
  Changed(this);
}

// Writes the bytes as loaded, with all frames, whichever frame is selected.
void THTMLPicture::WritePictureStream(TStream* Stream) {
  if (!Stream || FData.empty()) return;
  Stream->WriteBuffer(FData.data(), static_cast<Int64>(FData.size()));
}

void THTMLPicture::WriteStoredData(TStream* Stream) { WritePictureStream(Stream); }

void THTMLPicture::DefineProperties(TFiler* Filer) {
  TGraphic::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* S) { ReadStoredData(S); }, [this](TStream* S) { WriteStoredData(S); }, !FData.empty());
}

Integer THTMLPicture::CountFrames() {
  if (FFrameCount != -1) return FFrameCount;
  // The -1 for other data is not a cached result, so such data is tested again on each call. A GIF
  // without any matching frame start gives 0 and is then decoded whole.
  if (!IsGifData(FData)) return -1;
  Integer N = 0;
  for (size_t K = 0; K < FData.size(); ++K)
    if (FrameStartsAt(FData, K)) ++N;
  FFrameCount = N;
  return N;
}

// Without data the number is only stored, and the next load decodes that frame.
void THTMLPicture::SetFrame(Integer Value) {
  FFrame = Value;
  if (FData.empty()) return;
  DecodePicture();
  if (FOnFrameChange) FOnFrameChange(this);
}

void THTMLPicture::DecodePicture() {
  // Everything derived from the old bytes goes first. FDecoded is set again only near the end, so
  // if decoding raises, nothing is left to paint and the reported size is 0.
  FFrameLeft = FFrameTop = FFrameWidth = FFrameHeight = 0;
  FFullWidth = FFullHeight = 0;
  FDecoded.reset();
  FCut.reset();
  FHiMetricWidth = FHiMetricHeight = 0;
  std::vector<Byte> Bytes;
  if (IsGifData(FData) && CountFrames() > 0) {
    if (FData.size() >= 10) {
      // The GIF header holds the logical screen's width in bytes 6 and 7 and its height in bytes 8
      // and 9.
      FFullWidth = Le16(FData, 6);
      FFullHeight = Le16(FData, 8);
    }
    // Frame n keeps the header and everything from its own start on, so
    // that the decoder shows it as the first frame.
    Bytes.reserve(FData.size());
    Integer Counter = 1;
    bool Copy = true;
    for (size_t K = 0; K < FData.size(); ++K) {
      if (FrameStartsAt(FData, K)) {
        if (Counter == FFrame) {
          FFrameLeft = Le16(FData, K + 9);
          FFrameTop = Le16(FData, K + 11);
          FFrameWidth = Le16(FData, K + 13);
          FFrameHeight = Le16(FData, K + 15);
        }
        ++Counter;
        // With FFrame 2, the first start raises Counter to 2 and stops copying; the second records
        // place and size, raises Counter to 3 and copies on to the end. With FFrame 1 copying
        // never stops.
        Copy = !(FFrame >= Counter);
      }
      if (Copy) Bytes.push_back(FData[K]);
    }
  } else {
    Bytes = FData;
  }
  auto Loaded = std::make_unique<TPicture>();
  TMemoryStream S;
  if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  // Writing left the position at the end; the decoder has to start at the first byte.
  S.SetPosition(0);
  try {
    Loaded->LoadFromStream(&S);
  } catch (const Exception&) {
    throw Exception("Could not load image. Invalid format");
  }
  TGraphic* G = Loaded->Graphic();
  if (!G || G->Empty()) throw Exception("Could not load image");
  if (auto* Mf = dynamic_cast<TMetafile*>(G)) {
    FHiMetricWidth = Mf->MMWidth();
    FHiMetricHeight = Mf->MMHeight();
  }
  // A GIF frame is shown at its own size inside the logical screen; the
  // decoder gives the whole screen, so the frame's part is cut out.
  auto* Alpha = dynamic_cast<TAlphaImage*>(G);
  if (Alpha && FFrameWidth > 0 && FFrameHeight > 0 && Alpha->Bitmap()) {
    TBitmap* Src = Alpha->Bitmap();
    // Place and size come from the file and may reach past the bitmap, so they are clamped: a
    // frame at 90, 20 wide, on a bitmap 100 wide is cut to 10. If nothing remains, FCut stays null
    // and Decoded gives the whole image.
    const Integer L = std::min<Integer>(FFrameLeft, Src->Width()), T = std::min<Integer>(FFrameTop, Src->Height());
    const Integer W = std::min<Integer>(FFrameWidth, Src->Width() - L);
    const Integer H = std::min<Integer>(FFrameHeight, Src->Height() - T);
    if (W > 0 && H > 0) {
      TBitmap Part;
      Part.SetPixelFormat(pf32bit);
      Part.SetSize(W, H);
      for (Integer Y = 0; Y < H; ++Y) {
        const auto* From = static_cast<const uint32_t*>(Src->ScanLine(T + Y)) + L;
        std::copy(From, From + W, static_cast<uint32_t*>(Part.ScanLine(Y)));
      }
      auto Cut = std::make_unique<TPngImage>();
      Cut->Assign(&Part);
      Cut->SetHasAlpha(Alpha->HasAlpha());
      FCut = std::move(Cut);
    }
  }
  FDecoded = std::move(Loaded);
  // Images without a metric size count as 96 pixels per inch: 100 pixels become 2646, which
  // ReportWidth turns back into 100. Decoded prefers FCut, so a GIF frame is measured by its cut
  // part; both members must be set before this.
  if (FHiMetricWidth == 0) {
    FHiMetricWidth = MulDiv(Decoded()->Width(), 2540, 96);
    FHiMetricHeight = MulDiv(Decoded()->Height(), 2540, 96);
  }
}

Integer THTMLPicture::ReportWidth() const {
  return FDecoded ? MulDiv(FHiMetricWidth, FXPelsPerInch, 2540) : 0;
}

Integer THTMLPicture::ReportHeight() const {
  return FDecoded ? MulDiv(FHiMetricHeight, FYPelsPerInch, 2540) : 0;
}

// For a GIF with counted frames this is the logical screen, which can be larger than the
// ReportWidth of the selected frame.
Integer THTMLPicture::FullWidth() {
  if (!FDecoded) return 0;
  return FFullWidth != 0 ? FFullWidth : ReportWidth();
}

Integer THTMLPicture::FullHeight() {
  if (!FDecoded) return 0;
  return FFullHeight != 0 ? FFullHeight : ReportHeight();
}

void THTMLPicture::PaintInRect(TCanvas* Canvas, const TRect& Rect) {
  if (FEmpty || !FDecoded || !Canvas) return;
  if (FStretch) {
    Canvas->StretchDraw(Rect, Decoded());
    return;
  }
  // Natural size at the canvas's resolution.
  HDC Dc = Canvas->Handle();
  // One inch, 2540 units, takes 96 pixels at 96 dots per inch and 600 at 600. Only the left and
  // top of Rect matter here; its right and bottom count only with FStretch.
  const Integer W = MulDiv(FHiMetricWidth, GetDeviceCaps(Dc, LOGPIXELSX), 2540);
  const Integer H = MulDiv(FHiMetricHeight, GetDeviceCaps(Dc, LOGPIXELSY), 2540);
  Canvas->StretchDraw(TRect{Rect.Left, Rect.Top, Rect.Left + W, Rect.Top + H}, Decoded());
}

void THTMLPicture::Publish(TPublisher<THTMLPicture>& P) {
  // The defaults match the initial values of FFrame and FStretch; change them together.
  P.Property("Frame", &THTMLPicture::Frame, &THTMLPicture::SetFrame).Default(1);
  P.Property("Stretch", &THTMLPicture::Stretch, &THTMLPicture::SetStretch).Default(false);
}

// --- Container and cache ----------------------------------------------------------

TPictureItem::TPictureItem(TCollection* Collection)
    : TCollectionItem(Collection), FPicture(std::make_unique<THTMLPicture>()) {}

TPictureItem::~TPictureItem() = default;

void TPictureItem::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TPictureItem*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  FName = S->FName;
  FTag = S->FTag;
  FPicture->Assign(S->FPicture.get());
}

void TPictureItem::Publish(TPublisher<TPictureItem>& P) {
  P.Property("Picture", &TPictureItem::Picture, &TPictureItem::SetPicture);
  P.Property("Name", &TPictureItem::Name, &TPictureItem::SetName);
  P.Property("Tag", &TPictureItem::Tag, &TPictureItem::SetTag).Default(0);
}

TPictureCollection::TPictureCollection(TPictureContainer* Owner)
    : TCollection(TPictureItem::StaticClass()), FOwner(Owner) {}

TPersistent* TPictureCollection::GetOwner() const { return FOwner; }

TPictureContainer::TPictureContainer(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TPictureCollection>(this)) {}

TPictureContainer::~TPictureContainer() = default;

// Only the item's name is put in capitals, so a Name with small letters finds nothing. Of items
// with the same name the first wins.
THTMLPicture* TPictureContainer::PictureByName(const std::string& Name) const {
  for (Integer I = 0; I < FItems->Count(); ++I)
    if (UpperCase(FItems->Items(I)->Name()) == Name) return FItems->Items(I)->Picture();
  return nullptr;
}

void TPictureContainer::Publish(TPublisher<TPictureContainer>& P) {
  P.Property("Items", &TPictureContainer::Items, &TPictureContainer::SetItems);
}

// The picture is held by pointer, so the result stays valid while the list grows, until
// ClearPictures. It has no address yet and is found only once LoadFromAddress has set one.
THTMLPicture* THTMLPictureCache::NewPicture() {
  FPictures.push_back(std::make_unique<THTMLPicture>());
  return FPictures.back().get();
}

THTMLPicture* THTMLPictureCache::PictureByAddress(const std::string& Address) const {
  for (const auto& P : FPictures)
    if (P->Address() == Address) return P.get();
  return nullptr;
}

THTMLPicture* THTMLPictureCache::PictureAt(Integer Index) const {
  // An empty cache refuses every index, and the message then reads 0..-1.
  if (Index < 0 || Index >= Count())
    throw ERangeError("picture " + IntToStr(Index) + " outside 0.." + IntToStr(Count() - 1));
  return FPictures[static_cast<size_t>(Index)].get();
}

void RegisterPictureContainerClasses() {
  RegisterClasses({THTMLPicture::StaticClass(), TPictureItem::StaticClass(), TPictureContainer::StaticClass()});
}
