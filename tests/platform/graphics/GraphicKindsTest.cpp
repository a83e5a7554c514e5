// What a graphic kind decides for itself: how it is stored inside a picture
// property, which clipboard data it reads and gives, and its progress events.
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs one test-only graphic kind and the built-in ones through the calls a picture makes on them.
// The text graphic is written inside a component and read back, then handed over as clipboard
// data; a bitmap and an empty metafile follow on the clipboard, and a file load is watched for its
// events. The tests share the program-wide registrations: a kind has to be registered before a
// picture can create it, and the clipboard test takes its own registration back.
constexpr Word CfNote = 0xC321;

// A graphic of a program's own: a line of text, stored with a marker and no
// byte count, and exchanged on the clipboard as a pointer to a string.
class TNotePicture : public TGraphic {
  SURVEY_CLASS(TNotePicture, TGraphic)
public:
  std::string Text;
  void Assign(TPersistent* Source) override {
    if (auto* N = dynamic_cast<TNotePicture*>(Source)) Text = N->Text;
    else TGraphic::Assign(Source);
  }
  bool Empty() const override { return Text.empty(); }
  Integer Width() const override { return 8 * static_cast<Integer>(Text.size()); }
  Integer Height() const override { return 12; }
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  void LoadFromStream(TStream* Stream) override {
    // Takes everything from the current position to the end, so it suits only a stream that holds
    // nothing after the text. Inside a component other data may follow, which is why ReadData
    // relies on a stored length instead.
    Text.assign(static_cast<size_t>(Stream->Size() - Stream->Position()), '\0');
    if (!Text.empty()) Stream->ReadBuffer(Text.data(), static_cast<Integer>(Text.size()));
  }
  void SaveToStream(TStream* Stream) override {
    if (!Text.empty()) Stream->WriteBuffer(Text.data(), static_cast<Integer>(Text.size()));
  }
  void LoadFromClipboardFormat(Word Format, NativeUInt Data, HPALETTE Palette) override {
    if (Format != CfNote) return TGraphic::LoadFromClipboardFormat(Format, Data, Palette);
    // Data is the address of a live std::string. The text is copied, so the caller's string is
    // needed only during the call.
    Text = *reinterpret_cast<const std::string*>(Data);
  }
  void SaveToClipboardFormat(Word& Format, NativeUInt& Data, HPALETTE& Palette) override {
    Format = CfNote;
    // Hands out the address of the member itself, not a copy: the receiver must not free it, and
    // it is good only while this object lives.
    Data = reinterpret_cast<NativeUInt>(&Text);
    Palette = nullptr;
  }

protected:
  void Draw(TCanvas*, const TRect&) override {}
  void WriteData(TStream* Stream) override {
    // The length is one byte, so a stored text can have at most 255 characters.
    const Byte Len = static_cast<Byte>(Text.size());
    Stream->WriteBuffer("NOTE", 4);
    Stream->WriteBuffer(&Len, 1);
    SaveToStream(Stream);
  }
  void ReadData(TStream* Stream) override {
    char Marker[4];
    Byte Len = 0;
    Stream->ReadBuffer(Marker, 4);
    Stream->ReadBuffer(&Len, 1);
    // Checked before Text is touched, so a wrong marker leaves the old text in place.
    if (std::string(Marker, 4) != "NOTE") throw EInvalidGraphic("not a note");
    Text.assign(Len, '\0');
    if (Len) Stream->ReadBuffer(Text.data(), Len);
  }
};

class TNoteHolder : public TComponent {
  SURVEY_CLASS(TNoteHolder, TComponent)
public:
  explicit TNoteHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TPicture* Picture() const { return FPicture.get(); }
  // Copies into the owned picture rather than replacing it, so a pointer obtained from Picture()
  // stays valid.
  void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
  static void Publish(TPublisher<TNoteHolder>& P) { P.Property("Picture", &TNoteHolder::Picture, &TNoteHolder::SetPicture); }

private:
  // Created with the holder, so there is a picture to read into from the start.
  std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};

}  // namespace

TEST(GraphicKinds, EachKindStoresItsOwnDataInAPictureProperty) {
  RegisterPictureClasses();
  RegisterClass<TNotePicture>();
  RegisterClass<TNoteHolder>();
  TNotePicture Note;
  // Nine characters, hence the length byte \x09 expected below. The escape ends there because 'p'
  // is not a hex digit.
  Note.Text = "profile 7";
  TNoteHolder Out(nullptr);
  Out.SetName("Holder");
  Out.Picture()->SetGraphic(&Note);
  TMemoryStream S;
  WriteComponent(&S, &Out);
  const std::string Bytes(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
  // The class name, then the kind's own layout (no byte count in between).
  EXPECT_NE(Bytes.find("TNotePictureNOTE\x09profile 7"), std::string::npos);
  S.SetPosition(0);
  TNoteHolder In(nullptr);
  ReadComponent(&S, &In);
  auto* Back = dynamic_cast<TNotePicture*>(In.Picture()->Graphic());
  ASSERT_NE(Back, nullptr);
  EXPECT_EQ(Back->Text, "profile 7");
}

TEST(GraphicKinds, ClipboardDataGoesThroughTheRegisteredKind) {
  // P starts without a graphic, so this registration is what lets it pick a kind for the format.
  TPicture::RegisterClipboardFormat(CfNote, TNotePicture::StaticClass());
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(CfNote));
  const std::string Given = "section A-A'";
  TPicture P;
  P.LoadFromClipboardFormat(CfNote, reinterpret_cast<NativeUInt>(&Given), nullptr);
  auto* N = dynamic_cast<TNotePicture*>(P.Graphic());
  ASSERT_NE(N, nullptr);
  EXPECT_EQ(N->Text, Given);
  Word Format = 0;
  NativeUInt Data = 0;
  HPALETTE Pal = nullptr;
  P.SaveToClipboardFormat(Format, Data, Pal);
  EXPECT_EQ(Format, CfNote);
  // Data points into the graphic held by P, so P must still exist here.
  EXPECT_EQ(*reinterpret_cast<const std::string*>(Data), Given);
  // Removing the class also removes its clipboard format, as the next check shows.
  TPicture::UnregisterGraphicClass(TNotePicture::StaticClass());
  EXPECT_FALSE(TPicture::SupportsClipboardFormat(CfNote));

  // The built-in kinds: a bitmap takes a copy of the handle's pixels and
  // refuses a metafile handle.
  TBitmap Src(3, 2);
  Src.Canvas()->SetPixels(2, 1, clRed);
  TBitmap B;
  B.LoadFromClipboardFormat(2, reinterpret_cast<NativeUInt>(Src.Handle()), nullptr);
  EXPECT_EQ(B.Width(), 3);
  EXPECT_EQ(B.Canvas()->Pixels(2, 1), clRed);
  B.SaveToClipboardFormat(Format, Data, Pal);
  EXPECT_EQ(Format, 2);
  EXPECT_NE(Data, reinterpret_cast<NativeUInt>(Src.Handle()));
  // Unlike the note's pointer, this handle is a separate copy that belongs to the caller.
  DeleteObject(reinterpret_cast<HGDIOBJ>(Data));
  EXPECT_THROW(B.LoadFromClipboardFormat(14, 0, nullptr), EInvalidGraphic);
  TMetafile M;
  // Format still holds 2 from the bitmap, so the 0 below shows that the call resets it.
  M.SaveToClipboardFormat(Format, Data, Pal);
  EXPECT_EQ(Format, 0);  // nothing to give
  EXPECT_EQ(M.Palette(), nullptr);
}

TEST(GraphicKinds, LoadingFromAFileReportsProgress) {
  const std::string File = TestTempPath("kinds-progress.bmp");
  TBitmap(5, 3).SaveToFile(File);
  TBitmap B;
  std::vector<TProgressStage> Stages;
  TRect Last{};
  B.SetOnProgress([&](TObject* Sender, TProgressStage Stage, Byte, bool, const TRect& R, const std::string&) {
    EXPECT_EQ(Sender, &B);
    Stages.push_back(Stage);
    // Overwritten by each event, so after loading it holds the rectangle of the last one,
    // psEnding: the full 5 x 3 picture.
    Last = R;
  });
  B.LoadFromFile(File);
  EXPECT_EQ(Stages, (std::vector<TProgressStage>{psStarting, psEnding}));
  EXPECT_EQ(Last, (TRect{0, 0, 5, 3}));
  std::remove(File.c_str());
}
