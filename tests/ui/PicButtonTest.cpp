// Picture buttons: the picture engine's state images, layout and captions,
// the frame styles, hover, clicks and sounds.
#include "UiTestSupport.h"
#include "platform/classes/Streams.h"
#include "platform/controls/StdDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/services/Sound.h"
#include "ui/uibtn.h"
#include "ui/uiwav.h"
#include "tests/support/TempFiles.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A list that records what it was asked to play.
class TRecordingWaveList : public TuiCustomWaveList {
public:
  using TuiCustomWaveList::TuiCustomWaveList;
  // Only the index is kept and nothing is played, so a test can check the order of requests
  // without a sound device or files.
  void PlaySoundAt(Integer Index) override { Played.push_back(Index); }
  std::vector<Integer> Played;
};

// The low byte is red: 0xC8 is 200, 0x32 is 50 and blue is 0. Three different values make a
// mixed-up channel visible.
constexpr TColor Orange = static_cast<TColor>(0x0032C8);  // RGB(200, 50, 0)

// A W x H picture in Colour on a fuchsia background (one-pixel border).
std::unique_ptr<TPicture> SquarePicture(Integer W, Integer H, TColor Colour, TColor Back = clFuchsia) {
  auto B = std::make_unique<TBitmap>();
  B->SetPixelFormat(pf24bit);
  B->SetSize(W, H);
  B->Canvas()->Brush()->SetColor(Back);
  B->Canvas()->FillRect({0, 0, W, H});
  B->Canvas()->Brush()->SetColor(Colour);
  // FillRect leaves out the right and bottom edges, so a 16 x 16 picture gets a 14 x 14 square and
  // keeps its border on all four sides.
  B->Canvas()->FillRect({1, 1, W - 1, H - 1});
  auto P = std::make_unique<TPicture>();
  P->SetBitmap(B.get());
  return P;
}

class PicButton : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    F = NewForm();
    F->Show();
    // The result is not checked: if the window is not active within 500 ms the test goes on, and
    // the next line marks the application active in either case.
    PumpUntil([this] { return GetActiveWindow() == F->Handle() && F->Active(); }, 500);
    Application->AppActivated(true);
    B = NewButton(10, 10, 75, 29);
  }
  TuiPicBtn* NewButton(Integer L, Integer T, Integer W, Integer H) {
    auto* Btn = new TuiPicBtn(F);
    Btn->SetParent(F);
    Btn->SetBounds(L, T, W, H);
    // All buttons made here count into the same Clicks.
    Btn->SetOnClick([this](TObject*) { ++Clicks; });
    return Btn;
  }
  // Pending messages are handled first so that the picture is up to date. Each call takes a new
  // image of the whole button, also when a test reads it pixel by pixel.
  COLORREF At(TuiPicBtn* Btn, Integer X, Integer Y) {
    Application->ProcessMessages();
    return PixelAt(GetWindowImage(Btn->Handle()), X, Y);
  }
  TForm* F = nullptr;
  TuiPicBtn* B = nullptr;
  Integer Clicks = 0;
};

TEST_F(PicButton, NumGlyphsFollowsTheStripAndIsClamped) {
  const struct {
    Integer W, H, N;
  } Cases[] = {{64, 16, 4}, {96, 16, 1}, {19, 17, 1}, {80, 16, 5}, {16, 16, 1}};
  for (const auto& C : Cases) {
    B->SetPicture(SquarePicture(C.W, C.H, clRed).get());
    EXPECT_EQ(B->NumGlyphs(), C.N) << C.W << " x " << C.H;
  }
  // A count set by hand is limited to 5, unlike a strip that is too long, which counts as one
  // glyph.
  B->SetNumGlyphs(9);
  EXPECT_EQ(B->NumGlyphs(), 5);
  B->SetMargin(-5);
  EXPECT_EQ(B->Margin(), -1);
  B->SetMargin(3);
  EXPECT_EQ(B->Margin(), 3);
}

TEST_F(PicButton, AnImageListImageTakesThePlaceOfThePicture) {
  B->SetPicture(SquarePicture(64, 16, clRed).get());
  ASSERT_EQ(B->NumGlyphs(), 4);
  auto* List = new TImageList(F);
  List->SetWidth(16);
  List->SetHeight(16);
  auto Pic = SquarePicture(16, 16, Orange);
  List->AddMasked(Pic->Bitmap(), clFuchsia);
  B->SetImages(List);
  B->SetImageIndex(0);
  EXPECT_EQ(B->NumGlyphs(), 1) << "a list image is one glyph";
  // The 75 x 29 button has a 73 x 27 client inside a one-pixel edge: 1 + 58 / 2 is 30 and 1 + 12 /
  // 2 is 7. Adding 8 to each reaches the middle of the 16-pixel glyph.
  const TPoint Pos{1 + (73 - 16 + 1) / 2, 1 + (27 - 16 + 1) / 2};
  // The mouse is parked away from the button, so that the resting look is what gets sampled.
  MoveTo(F, 300, 200);
  EXPECT_EQ(At(B, Pos.X + 8, Pos.Y + 8), RGB(200, 50, 0));
  B->SetImageIndex(-1);
  EXPECT_EQ(B->NumGlyphs(), 4) << "back to the picture's strip";
  // The button must drop its reference when the list goes, or it would be left pointing at a
  // deleted object.
  delete List;
  EXPECT_EQ(B->Images(), nullptr);
}

TEST_F(PicButton, HighlightModesChangeTheRestingPictureOnly) {
  // No caption: no spacing, the picture centred in the client less one pixel.
  const TPoint Client{75 - 2, 29 - 2};
  const TPoint Pos{1 + (Client.X - 16 + 1) / 2, 1 + (Client.Y - 16 + 1) / 2};
  B->SetPicture(SquarePicture(16, 16, Orange).get());
  const COLORREF Face = static_cast<COLORREF>(ColorToRGB(clBtnFace));
  // Grey repeats the red value 200 in all three channels. Darken is a bitwise AND of each channel
  // with the face colour, so the blue stays 0.
  const struct {
    TuiGlyphHighlight Mode;
    COLORREF Rest;
  } Cases[] = {
      {aghNormal, RGB(200, 50, 0)},
      {aghGray, RGB(200, 200, 200)},
      {aghDarken, RGB(200 & GetRValue(Face), 50 & GetGValue(Face), 0 & GetBValue(Face))},
  };
  MoveTo(F, 300, 200);
  for (const auto& C : Cases) {
    B->SetPictureHighlight(C.Mode);
    EXPECT_EQ(At(B, Pos.X + 8, Pos.Y + 8), C.Rest) << C.Mode;
    EXPECT_EQ(At(B, Pos.X, Pos.Y), Face) << "the transparent border takes the face colour";
    MoveTo(B, 2, 2);
    EXPECT_EQ(At(B, Pos.X + 8, Pos.Y + 8), RGB(200, 50, 0)) << "in colour under the mouse, mode " << C.Mode;
    MoveTo(F, 300, 200);
  }
  B->SetPictureHighlight(aghFade);
  const COLORREF Faded = At(B, Pos.X + 8, Pos.Y + 8);
  // The exact blend is left open. Green must rise above 50 and red must stay above the face's red,
  // which places the result between the two colours.
  EXPECT_NE(Faded, RGB(200, 50, 0));
  EXPECT_GT(GetGValue(Faded), 50) << "moved toward the face colour";
  EXPECT_GT(GetRValue(Faded), GetRValue(Face));
}

// A 16 x 16 icon: an opaque square of Colour inside a fully transparent border.
std::unique_ptr<TPicture> IconPicture(TColor Colour) {
  std::vector<Byte> Ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
  // The sum is 40 for the header, 1024 for the 32-bit pixels and 64 for the mask, 1128 in all. The
  // 14 bytes above and the two 4-byte values written next make 22, the offset where the image
  // begins.
  const Cardinal Size = 40 + 16 * 16 * 4 + 16 * 4;
  for (Cardinal V : {Size, 22u})
    for (int I = 0; I < 4; ++I) Ico.push_back(static_cast<Byte>(V >> (8 * I)));
  // An icon's bitmap header gives the height of the colour rows and mask rows together, so 16
  // becomes 32.
  const Integer Header[] = {40, 16, 32};
  for (Integer V : Header)
    for (int I = 0; I < 4; ++I) Ico.push_back(static_cast<Byte>(V >> (8 * I)));
  for (Byte B : {1, 0, 32, 0}) Ico.push_back(B);  // planes, bits
  // The header stands at 12 + 4 bytes here, and 24 zeros complete its 40.
  Ico.insert(Ico.end(), 24, 0);
  const COLORREF C = static_cast<COLORREF>(ColorToRGB(Colour));
  // Rows are stored bottom up. The square covers 2 to 13 both ways, and pixels outside it are zero
  // in colour and alpha, so they would turn black if the alpha were ignored.
  for (Integer Y = 15; Y >= 0; --Y)
    for (Integer X = 0; X < 16; ++X) {
      const bool Inside = X >= 2 && X < 14 && Y >= 2 && Y < 14;
      for (Byte B : {GetBValue(C), GetGValue(C), GetRValue(C), static_cast<Byte>(Inside ? 255 : 0)})
        Ico.push_back(Inside ? B : 0);
    }
  Ico.insert(Ico.end(), 16 * 4, 0);  // AND mask: the alpha decides
  TMemoryStream S;
  S.WriteBuffer(Ico.data(), static_cast<Integer>(Ico.size()));
  // Writing leaves the position at the end, so loading without this would find nothing to read.
  S.SetPosition(0);
  auto Icon = std::make_unique<TIcon>();
  Icon->LoadFromStream(&S);
  auto P = std::make_unique<TPicture>();
  P->SetIcon(Icon.get());
  return P;
}

TEST_F(PicButton, AnIconIsComposedWithoutItsBackground) {
  B->SetPicture(IconPicture(Orange).get());
  ASSERT_EQ(B->Picture()->Width(), 16);
  // The icon's transparent border has no colour of its own; fuchsia stands in as the key that
  // drawing then leaves out.
  EXPECT_EQ(B->TransparentColor(), clFuchsia);
  const TPoint Pos{1 + (73 - 16 + 1) / 2, 1 + (27 - 16 + 1) / 2};
  MoveTo(F, 300, 200);
  EXPECT_EQ(At(B, Pos.X + 8, Pos.Y + 8), RGB(200, 50, 0));
  EXPECT_EQ(At(B, Pos.X, Pos.Y), static_cast<COLORREF>(ColorToRGB(clBtnFace))) << "no fuchsia, no black";
  MoveTo(B, 2, 2);
  // One pixel in is still border, as the square starts at 2, so this checks the hovered state as
  // well.
  EXPECT_EQ(At(B, Pos.X + 1, Pos.Y + 1), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
}

TEST_F(PicButton, TheTransparentColourIsAutomaticAgainAfterANewPicture) {
  B->SetPicture(SquarePicture(16, 16, clRed, clLime).get());
  EXPECT_EQ(B->TransparentColor(), clLime);
  EXPECT_FALSE(B->IsTransparentColorStored());
  // Setting a colour by hand makes it stored; the next picture discards that choice and takes the
  // key from its own background.
  B->SetTransparentColor(clRed);
  EXPECT_TRUE(B->IsTransparentColorStored());
  B->SetPicture(SquarePicture(16, 16, clRed, clBlue).get());
  EXPECT_EQ(B->TransparentColor(), clBlue);
  EXPECT_FALSE(B->IsTransparentColorStored());
}

TEST_F(PicButton, ATiledPictureRepeatsFromTheCorner) {
  TuiPicBtn* T = NewButton(100, 100, 35, 25);
  T->SetStyle(absThin);
  T->SetLayout(ablGlyphTiled);
  // A 10 x 10 tile whose pixel (1, 1) is marked.
  auto Pic = SquarePicture(10, 10, clWhite, clBlack);
  Pic->Bitmap()->Canvas()->SetPixels(1, 1, clRed);
  Pic->Bitmap()->Canvas()->SetPixels(0, 9, clBlack);
  T->SetPicture(Pic.get());
  Integer Marks = 0;
  // Tiles start at 0, 10, 20 and 30 across 35 pixels and at 0, 10 and 20 down 25, so the marks lie
  // at x = 1, 11, 21, 31 and y = 1, 11, 21.
  for (Integer Y = 0; Y < 25; ++Y)
    for (Integer X = 0; X < 35; ++X) Marks += At(T, X, Y) == RGB(255, 0, 0);
  EXPECT_EQ(Marks, 4 * 3);
  EXPECT_EQ(At(T, 31, 21), RGB(255, 0, 0)) << "the last tile, from the corner";
}

TEST_F(PicButton, WithoutAPictureTheCaptionIsCentred) {
  B->SetCaption("Apply");
  TCanvas* C = F->Canvas();
  // Both measurements use this canvas, so it needs the button's font or the widths would not be
  // those of the caption.
  C->SetFont(B->Font());
  const TRect Client{1, 1, 74, 28};
  const auto L = B->ButtonGlyph()->CalcPicLayout(C, Client, 0, "Apply", ablGlyphLeft, -1, 4);
  TRect Measured{0, 0, 73, 0};
  // DT_CALCRECT draws nothing and only fits the rectangle to the text.
  DrawText(C->Handle(), "Apply", Measured, DT_CALCRECT);
  // An odd spare pixel goes to the left: a caption 30 wide leaves 43, split as 22 and 21.
  EXPECT_EQ(L.TextRect.Left, 1 + (73 - Measured.Width() + 1) / 2);
  EXPECT_EQ(L.TextRect.Width(), Measured.Width());
}

TEST_F(PicButton, APopupButtonShowsItsFrameOnlyWhenHotPressedOrFocused) {
  auto* Other = new TEdit(F);
  Other->SetParent(F);
  Other->SetBounds(200, 200, 80, 21);
  // The focus is kept elsewhere, since a focused popup button shows its frame even at rest.
  Other->SetFocus();
  B->SetStyle(absThin);
  B->SetPopup(true);
  MoveTo(F, 300, 100);
  const COLORREF Face = static_cast<COLORREF>(ColorToRGB(clBtnFace));
  EXPECT_EQ(At(B, 0, 5), Face) << "at rest: no frame";
  MoveTo(B, 5, 5);
  EXPECT_EQ(At(B, 0, 5), static_cast<COLORREF>(ColorToRGB(clBtnHighlight))) << "hot";
  MoveTo(F, 300, 100);
  // The mouse has left again, so only the focus can account for the frame.
  B->SetFocus();
  EXPECT_EQ(At(B, 0, 5), static_cast<COLORREF>(ColorToRGB(clBtnHighlight))) << "focused";
}

TEST_F(PicButton, TheRecessedHighlightStyleGainsItsInnerFrameUnderTheMouse) {
  auto* Other = new TEdit(F);
  Other->SetParent(F);
  Other->SetBounds(200, 200, 80, 21);
  Other->SetFocus();
  B->SetStyle(absRecessedBlackHighlight);
  MoveTo(F, 300, 100);
  // Outer soft sunken edge, a one-pixel gap, a soft raised edge.
  EXPECT_EQ(At(B, 0, 10), static_cast<COLORREF>(ColorToRGB(cl3DDkShadow)));
  EXPECT_EQ(At(B, 1, 10), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
  EXPECT_EQ(At(B, 2, 10), static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
  // The right side mirrors the left about 74, the last column: 72 answers to column 2, and 71
  // below answers to column 3.
  EXPECT_EQ(At(B, 72, 10), static_cast<COLORREF>(ColorToRGB(cl3DDkShadow)));
  EXPECT_EQ(At(B, 3, 10), static_cast<COLORREF>(ColorToRGB(clBtnFace))) << "no inner frame at rest";
  MoveTo(B, 30, 10);
  EXPECT_EQ(At(B, 3, 10), RGB(0xDE, 0xDE, 0xDE)) << "the inner highlight frame";
  EXPECT_EQ(At(B, 71, 10), static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
}

TEST_F(PicButton, CaptionStylesDrawAtTheirOffsets) {
  B->SetStyle(absThin);
  B->SetCaption("W");
  B->Font()->SetColor(clBlack);
  B->Font()->SetSize(14);
  // Columns holding each colour: the raised style puts shadow right of and
  // highlight left of the black caption.
  auto Columns = [&](COLORREF Colour) {
    // A colour that is not found leaves -1 in second, which the checks below read as absent.
    std::pair<Integer, Integer> R{1000, -1};
    // The ranges stay two pixels inside the button, so that frame colours are not taken for
    // caption colours.
    for (Integer Y = 2; Y < 27; ++Y)
      for (Integer X = 2; X < 73; ++X)
        if (At(B, X, Y) == Colour) R = {std::min(R.first, X), std::max(R.second, X)};
    return R;
  };
  B->SetTextStyle(tsRaised);
  const auto Black = Columns(0), Shadow = Columns(static_cast<COLORREF>(ColorToRGB(clBtnShadow))),
             Light = Columns(static_cast<COLORREF>(ColorToRGB(clBtnHighlight)));
  ASSERT_GE(Black.second, 0);
  EXPECT_EQ(Shadow.second, Black.second + 1);
  EXPECT_EQ(Light.first, Black.first - 1);

  B->SetEnabled(false);
  EXPECT_LT(Columns(0).second, 0) << "disabled: no black";
  EXPECT_GE(Columns(static_cast<COLORREF>(ColorToRGB(clBtnShadow))).second, 0);
  EXPECT_LT(Columns(RGB(255, 255, 255)).second, 0) << "no white shadow without DisabledShadow";
  B->SetDisabledShadow(true);
  // The grey caption has its white copy one pixel to the right, so the rightmost columns differ by
  // one.
  const auto Grey = Columns(RGB(128, 128, 128)), White = Columns(RGB(255, 255, 255));
  ASSERT_GE(Grey.second, 0);
  EXPECT_EQ(White.second, Grey.second + 1);
}

TEST_F(PicButton, ADoubleClickGivesTwoClicks) {
  const TPoint P = B->ClientToScreen({20, 10});
  SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, P);
  // Windows sends the double-click message in place of the second button-down, so a control that
  // ignored it would count one click only.
  SendMouseInput(WM_LBUTTONDBLCLK, P, MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, P);
  EXPECT_EQ(Clicks, 2);
}

TEST_F(PicButton, SoundsPlayOncePerEntryAndOnPress) {
  B->SetSoundOver(2);
  MoveTo(B, 5, 5);  // no list: nothing to play, no failure
  MoveTo(F, 300, 200);
  auto* List = new TRecordingWaveList(F);
  B->SetSoundList(List);
  B->SetSoundDown(1);
  MoveTo(B, 5, 5);
  // Moves inside the button are no new entry, so the sound for 2 stays at one request until the
  // mouse has left and come back.
  MoveTo(B, 6, 6);
  MoveTo(B, 7, 7);
  EXPECT_EQ(List->Played, (std::vector<Integer>{2}));
  MoveTo(F, 300, 200);
  MoveTo(B, 5, 5);
  EXPECT_EQ(List->Played, (std::vector<Integer>{2, 2}));
  // The mouse is already over the button, so the click adds the press sound 1 and no second entry
  // sound.
  Click(B, 5, 5);
  EXPECT_EQ(List->Played, (std::vector<Integer>{2, 2, 1}));
  // Leaving first makes the next move a true entry, so silence there can only come from the
  // inactive application.
  MoveTo(F, 300, 200);
  SetApplicationActive(false);
  MoveTo(B, 5, 5);
  EXPECT_EQ(List->Played.size(), 3u) << "not while the application is inactive";
  SetApplicationActive(true);
  delete List;
  EXPECT_EQ(B->SoundList(), nullptr);
}

// --------------------------------------------------------------------------
// Wave components.

class TTestWave : public TuiCustomWave {
public:
  using TuiCustomWave::TuiCustomWave;
};

// The result is a mono 440 Hz tone at two bytes a frame: 400 frames are 800 bytes of samples, or
// 50 ms.
std::vector<Byte> ToneImage(Integer Frames) {
  TWaveSound S;
  S.Channels = 1;
  S.BitsPerSample = 16;
  S.SamplesPerSec = 8000;
  S.BlockAlign = 2;
  for (Integer I = 0; I < Frames; ++I) {
    const auto X = static_cast<int16_t>(std::lround(8000 * std::sin(2 * 3.14159265358979 * 440.0 * I / 8000)));
    // Wave samples are stored with the low byte first.
    S.Samples.push_back(static_cast<Byte>(X & 0xFF));
    S.Samples.push_back(static_cast<Byte>((X >> 8) & 0xFF));
  }
  return WriteWaveImage(S);
}

class Waves : public UiTest {
protected:
  // Playback and the chosen device are shared by the whole process, so both are reset here before
  // the next test; the sound is stopped before its device changes.
  void TearDown() override {
    sndPlaySound(nullptr, 0, 0);
    SetSoundDevice("");
    UiTest::TearDown();
  }
};

TEST_F(Waves, PlayModesSetTheFlagsAndSwitchingStopsALoop) {
  TTestWave W(nullptr);
  EXPECT_EQ(W.SoundFlags(), 7);
  EXPECT_FALSE(W.PlayWave()) << "no data";
  SetSoundDevice("null");
  W.SetWaveData(ToneImage(400));
  W.SetPlayMode(wpmLoop);
  // Loop mode adds 8 to the initial 7, and sync mode further down drops the 1 and leaves 6.
  EXPECT_EQ(W.SoundFlags(), 15);
  ASSERT_TRUE(W.PlayWave()) << SoundLastError();
  EXPECT_TRUE(SoundPlaying());
  // Changing the mode is enough to end the loop; no separate stop is called.
  W.SetPlayMode(wpmAsync);
  EXPECT_FALSE(SoundPlaying()) << "the loop stopped";
  W.SetPlayMode(wpmSync);
  EXPECT_EQ(W.SoundFlags(), 6);
  EXPECT_TRUE(W.PlayWave());
  std::vector<Byte> Cut = ToneImage(400);
  // The header still promises the full length, so the data ends 10 bytes too early.
  Cut.resize(Cut.size() - 10);
  W.SetWaveData(Cut);
  EXPECT_FALSE(W.PlayWave()) << "truncated";
  SetSoundDevice("hw:97,0");
  // The data is whole again, so the failure can come only from the device.
  W.SetWaveData(ToneImage(40));
  EXPECT_FALSE(W.PlayWave()) << "no device";
}

TEST_F(Waves, AWaveListPlaysItsFilesByIndex) {
  const std::string Dir = TestTempPath("wave_list");
  std::filesystem::create_directories(Dir);
  const std::vector<Byte> Image = ToneImage(200);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the list opens it.
  std::ofstream(Dir + "/a.wav", std::ios::binary).write(reinterpret_cast<const char*>(Image.data()),
                                                        static_cast<std::streamsize>(Image.size()));
  const std::string Capture = Dir + "/out.raw";
  SetSoundDevice("file:'" + Capture + "',raw");
  TuiWaveList L(nullptr);
  L.WaveNames()->Add(Dir + "/a.wav");
  L.WaveNames()->Add(Dir + "/missing.wav");
  // Both indexes lie outside the two names and must leave CurrentIndex at its initial -1.
  L.PlaySoundAt(5);
  L.PlaySoundAt(-1);
  EXPECT_EQ(L.CurrentIndex(), -1);
  L.PlaySoundAt(1);  // unreadable: nothing
  EXPECT_FALSE(SoundPlaying());
  L.PlaySoundAt(0);
  EXPECT_EQ(L.CurrentIndex(), 0);
  PumpUntil([] { return !SoundPlaying(); }, 3000);
  sndPlaySound(nullptr, 0, 0);
  // 200 frames of two bytes make 400, and a raw capture adds no header. The wait and the stop come
  // first, so that the whole tone has been written.
  EXPECT_EQ(std::filesystem::file_size(Capture), 400u);
  std::filesystem::remove_all(Dir);
}

}  // namespace
