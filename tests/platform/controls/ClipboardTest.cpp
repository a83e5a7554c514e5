// The clipboard: text, private formats by name, memory blocks by handle,
// pictures and file lists.
#include "StdControlsTestSupport.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"

#include <cstring>

namespace {

using ClipboardTests = StdControlsTest;

// Sends data through the Clipboard() object and through the handle calls (OpenClipboard,
// GetClipboardData, GlobalLock) and checks that what goes in by one way comes out by the other.
// Direct access runs in a fixed order: open, fetch the handle, lock it, read, unlock, close. The
// content is shared state, and a lone SetAsText replaces all of it, so each test puts its own data
// there before reading. Ownership matters throughout: a handle given to the clipboard is no longer
// the test's to free.
TEST_F(ClipboardTests, TextRoundTripsAsBothTextFormats) {
  Clipboard()->SetAsText("Profile 3 \u2013 \u03c1a");
  EXPECT_EQ(Clipboard()->AsText(), "Profile 3 \u2013 \u03c1a");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
  // The wide form as a block: UTF-16 ending with a zero.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The handle still belongs to the clipboard, so it is locked, read and unlocked but not freed
  // here.
  auto* H = static_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
  ASSERT_NE(H, nullptr);
  const auto* W = static_cast<const char16_t*>(GlobalLock(H));
  EXPECT_EQ(std::u16string(W), u"Profile 3 \u2013 \u03c1a");
  GlobalUnlock(H);
  CloseClipboard();
  Clipboard()->Clear();
  EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard()->AsText(), "");
}

TEST_F(ClipboardTests, AStreamOverABlockRoundTripsAndStaysInsideAReceivedOne) {
  const Word Format = RegisterClipboardFormat("CAD test block");
  std::string Data(20000, 'x');
  // Since 7 is odd, the byte pattern repeats only after 256 bytes. Byte 5000 is 35000 mod 256 =
  // 184 while byte 0 is 0, so a second write that landed in the wrong place would show up in the
  // comparison.
  for (size_t I = 0; I < Data.size(); ++I) Data[I] = static_cast<char>(I * 7);
  {
    TClipboardStream Out;
    Out.Write(Data.data(), 5000);
    Out.Write(Data.data() + 5000, static_cast<Int64>(Data.size() - 5000));
    EXPECT_EQ(Out.Size(), 20000);
    // Detaching leaves the stream empty, so the block outlives the stream and can be handed to the
    // clipboard.
    HGLOBAL H = Out.DetachGlobalHandle();
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(Out.Size(), 0);
    EXPECT_EQ(GlobalSize(H), Data.size());
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptying comes first so that no older format stays beside the new block. After
    // SetClipboardData the block is the clipboard's.
    EmptyClipboard();
    SetClipboardData(Format, H);
    CloseClipboard();
  }
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto* H = static_cast<HGLOBAL>(GetClipboardData(Format));
  ASSERT_NE(H, nullptr);
  {
    // A stream built over an existing handle takes its size from the block and starts at its
    // beginning.
    TClipboardStream In(H);
    ASSERT_EQ(In.Size(), static_cast<Int64>(Data.size()));
    std::string Back(Data.size(), '\0');
    EXPECT_EQ(In.Read(Back.data(), static_cast<Int64>(Back.size())), static_cast<Int64>(Data.size()));
    EXPECT_EQ(Back, Data);
    // Overwriting inside the block is fine; past it is refused.
    In.Seek(0, soBeginning);
    EXPECT_EQ(In.Write("ab", 2), 2);
    // The position is now 19999, so two bytes would end at 20001, one past the block. A received
    // block does not grow the way Out did; the write throws.
    In.Seek(-1, soEnd);
    EXPECT_THROW(In.Write("ab", 2), EStreamError);
  }
  CloseClipboard();
}

TEST_F(ClipboardTests, PrivateFormatRoundTripsBesideText) {
  const Word Cells = RegisterClipboardFormat("TExtStringGrid Cells");
  // Registered formats are numbered from 0xC000 up, clear of the predefined ones such as CF_TEXT.
  EXPECT_GE(Cells, 0xC000);
  EXPECT_EQ(RegisterClipboardFormat("textstringgrid cells"), Cells) << "the same name, the same format";
  EXPECT_EQ(GetClipboardFormatName(Cells), "TExtStringGrid Cells");
  EXPECT_EQ(RegisterClipboardFormat(""), 0);
  // Nine bytes with zeros in between and 0xFF last: a copy that treated them as text would stop
  // after the first byte.
  const Byte Record[] = {1, 0, 2, 0, 'a', 0, 'b', 0, 0xFF};
  // Between Open and Close both writes add to one content. Outside such a pair SetAsText would
  // replace everything, as the end of this test shows.
  Clipboard()->Open();
  Clipboard()->SetAsText("a\tb");
  Clipboard()->SetBuffer(Cells, Record, sizeof Record);
  Clipboard()->Close();
  EXPECT_TRUE(Clipboard()->HasFormat(Cells));
  EXPECT_EQ(Clipboard()->AsText(), "a\tb") << "both formats are there together";
  EXPECT_EQ(Clipboard()->GetBuffer(Cells), std::vector<Byte>(Record, Record + sizeof Record));
  // Through the handle calls, as the grid does it.
  ASSERT_TRUE(OpenClipboard(nullptr));
  auto* H = static_cast<HGLOBAL>(GetClipboardData(Cells));
  ASSERT_NE(H, nullptr);
  EXPECT_EQ(GlobalSize(H), sizeof Record);
  EXPECT_EQ(std::memcmp(GlobalLock(H), Record, sizeof Record), 0);
  GlobalUnlock(H);
  CloseClipboard();
  // A later plain text replaces the whole content.
  Clipboard()->SetAsText("new");
  EXPECT_FALSE(Clipboard()->HasFormat(Cells));
}

TEST_F(ClipboardTests, MemoryBlocksLiveInAHandleTable) {
  HGLOBAL H = GlobalAlloc(GHND, 16);
  ASSERT_NE(H, nullptr);
  EXPECT_EQ(GlobalSize(H), 16u);
  auto* P = static_cast<Byte*>(GlobalLock(H));
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P[15], 0) << "GHND zeroes the block";
  P[0] = 42;
  EXPECT_TRUE(GlobalLock(H) != nullptr);
  // Locks are counted and GlobalUnlock tells whether any remain: 2 to 1 gives true, 1 to 0 gives
  // false. False is therefore the normal result of the last unlock.
  EXPECT_TRUE(GlobalUnlock(H)) << "still locked once";
  EXPECT_FALSE(GlobalUnlock(H));
  // The handle may change when the block is resized, so the result replaces H. The old bytes are
  // kept.
  H = GlobalReAlloc(H, 32, GMEM_MOVEABLE);
  EXPECT_EQ(GlobalSize(H), 32u);
  EXPECT_EQ(static_cast<Byte*>(GlobalLock(H))[0], 42);
  GlobalUnlock(H);
  EXPECT_EQ(GlobalFree(H), nullptr);
  // A freed or unknown handle finds nothing rather than freed memory.
  EXPECT_EQ(GlobalLock(H), nullptr);
  EXPECT_EQ(GlobalSize(H), 0u);
  // GlobalFree returns null on success and the handle itself on failure, so getting H back means
  // nothing was freed.
  EXPECT_EQ(GlobalFree(H), H);
  // One tebibyte cannot be had; the call answers with null and does not throw.
  EXPECT_EQ(GlobalAlloc(GHND, size_t(1) << 40), nullptr);
}

TEST_F(ClipboardTests, BitmapsRoundTripThroughThePicture) {
  TBitmap B;
  B.SetPixelFormat(pf24bit);
  B.SetSize(4, 3);
  B.Canvas()->Brush()->SetColor(clBlue);
  B.Canvas()->FillRect(Rect(0, 0, 4, 3));
  // The red pixel sits off centre on purpose: flipped vertically it would be in row 0, mirrored it
  // would be in column 2.
  B.Canvas()->SetPixels(1, 2, clRed);
  Clipboard()->Assign(&B);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
  EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_BITMAP));
  TBitmap Back;
  Back.Assign(Clipboard());
  ASSERT_EQ(Back.Width(), 4);
  ASSERT_EQ(Back.Height(), 3);
  EXPECT_EQ(Back.Canvas()->Pixels(1, 2), clRed);
  EXPECT_EQ(Back.Canvas()->Pixels(0, 0), clBlue);
  TPicture Pic;
  Pic.Assign(Clipboard());
  EXPECT_EQ(Pic.Width(), 4);
  Clipboard()->SetAsText("x");
  // With only text left there is no picture to take, and Assign throws.
  EXPECT_THROW(Back.Assign(Clipboard()), EInvalidGraphic);
}

TEST_F(ClipboardTests, EnhancedMetafilesRoundTripByHandle) {
  HDC Dc = CreateEnhMetaFile(nullptr, "", nullptr, "probe");
  Rectangle(Dc, 10, 10, 50, 40);
  HENHMETAFILE Emf = CloseEnhMetaFile(Dc);
  ASSERT_NE(Emf, nullptr);
  // A null buffer asks only for the number of bytes needed. That size is compared with the copy's
  // later on.
  const Cardinal Size = GetEnhMetaFileBits(Emf, 0, nullptr);
  Clipboard()->SetAsHandle(CF_ENHMETAFILE, Emf);  // the clipboard owns it now
  EXPECT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
  // This handle is a copy that belongs to the caller. That is why it is deleted below, and why the
  // clipboard can still fill Pic afterwards.
  auto* Back = static_cast<HENHMETAFILE>(Clipboard()->GetAsHandle(CF_ENHMETAFILE));
  ASSERT_NE(Back, nullptr);
  EXPECT_EQ(GetEnhMetaFileBits(Back, 0, nullptr), Size);
  EXPECT_EQ(GetEnhMetaFileDescription(Back).find("probe") != std::string::npos, true);
  DeleteEnhMetaFile(Back);
  TPicture Pic;
  Pic.Assign(Clipboard());
  EXPECT_NE(dynamic_cast<TMetafile*>(Pic.Graphic()), nullptr);
}

TEST_F(ClipboardTests, PicturesAreOfferedAsPngToOtherPrograms) {
  // A bitmap, and a plain metafile (it goes out as an enhanced one).
  TBitmap B;
  B.SetPixelFormat(pf24bit);
  B.SetSize(40, 30);
  B.Canvas()->Brush()->SetColor(clRed);
  B.Canvas()->FillRect(Rect(0, 0, 40, 30));
  TMetafile M;
  M.SetEnhanced(false);
  M.SetWidth(40);
  M.SetHeight(30);
  {
    // The canvas records into M until it is destroyed, so the inner scope must end before M is put
    // on the clipboard.
    TMetafileCanvas C(&M, nullptr);
    C.Brush()->SetColor(clRed);
    C.FillRect(Rect(0, 0, 40, 30));
  }
  for (TGraphic* G : {static_cast<TGraphic*>(&B), static_cast<TGraphic*>(&M)}) {
    Clipboard()->Assign(G);
    const std::vector<Byte> Png = GetClipboardMimeData("image/png");
    ASSERT_FALSE(Png.empty()) << G->ClassName();
    TMemoryStream S;
    S.WriteBuffer(Png.data(), static_cast<Int64>(Png.size()));
    // Writing left the position at the end; loading reads from the current position.
    S.SetPosition(0);
    TPicture Pic;
    Pic.LoadFromStream(&S);
    EXPECT_EQ(Pic.Width(), 40) << G->ClassName();
    EXPECT_EQ(Pic.Height(), 30) << G->ClassName();
    // Drawing onto a 24-bit bitmap lets the pixel be read whatever graphic class the loader chose.
    TBitmap Back;
    Back.SetPixelFormat(pf24bit);
    Back.SetSize(40, 30);
    Back.Canvas()->Draw(0, 0, Pic.Graphic());
    EXPECT_EQ(Back.Canvas()->Pixels(20, 15), clRed) << G->ClassName();
    // PNG comes in addition to one native format: the metafile offers no CF_BITMAP and the bitmap
    // no CF_ENHMETAFILE.
    EXPECT_EQ(Clipboard()->HasFormat(CF_ENHMETAFILE), G == &M);
    EXPECT_EQ(Clipboard()->HasFormat(CF_BITMAP), G == &B);
  }
}

TEST_F(ClipboardTests, DroppedFileListsAndRichText) {
  Clipboard()->SetFiles({"/data/line 1.dat", "/data/\u0442\u043e\u0447\u043a\u0438.dat"});
  EXPECT_TRUE(Clipboard()->HasFormat(CF_HDROP));
  EXPECT_EQ(Clipboard()->Files(),
            (std::vector<std::string>{"/data/line 1.dat", "/data/\u0442\u043e\u0447\u043a\u0438.dat"}));
  HDROP Drop = MakeDropFiles({"a", "bc"});
  std::string Name;
  // The index 0xFFFFFFFF asks for the number of files, while a valid index returns the length of
  // that name. Both answers here are 2, for different reasons: two files, and two letters in "bc".
  // An index past the end gives 0.
  EXPECT_EQ(DragQueryFile(Drop, 0xFFFFFFFF, Name), 2u);
  EXPECT_EQ(DragQueryFile(Drop, 1, Name), 2u);
  EXPECT_EQ(Name, "bc");
  EXPECT_EQ(DragQueryFile(Drop, 5, Name), 0u);
  GlobalFree(Drop);
  Clipboard()->SetAsRichText("{\\rtf1 bold}");
  EXPECT_TRUE(Clipboard()->HasFormat(CF_RTF()));
  EXPECT_EQ(Clipboard()->AsRichText(), "{\\rtf1 bold}");
}

TEST_F(ClipboardTests, ComponentsTravelInTheStreamFormat) {
  TPanel Panel(nullptr);
  Panel.SetName("Copied");
  Panel.SetCaption("On the clipboard");
  Panel.SetBevelOuter(bvLowered);
  Clipboard()->SetComponent(&Panel);
  // No owner is passed, so the rebuilt component belongs to the caller and the unique_ptr frees
  // it.
  std::unique_ptr<TComponent> Back(Clipboard()->GetComponent(nullptr, nullptr));
  auto* P = dynamic_cast<TPanel*>(Back.get());
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->Caption(), "On the clipboard");
  EXPECT_EQ(P->BevelOuter(), bvLowered);
}

}  // namespace
