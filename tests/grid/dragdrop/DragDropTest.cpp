// Drag and drop, scripted without a display: what a target accepts and
// with which effect, what reaches its hooks, the data object and its
// format enumerator, and how drags end.
#include "grid/dragdrop/GrdDD.h"

#include "tests/grid/GridTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two forms stand in for two programs, with a recording target registered on one of them. A drop
// reaches it by one of two routes: a data object dropped straight at a screen point, or a script
// of pointer steps that the next started drag plays out. The target's hooks append to a log, so a
// test can check which format was delivered and in what order. The later tests need no target:
// they drive the drag watch by hand and question the source's data object directly. Rich text
// awareness outlives a single test, so whoever turns it on must see it turned off again.
class TRecordingTarget : public TGRDDropTarget {
public:
  std::vector<std::string> Log;
  // Holds the mask of the latest pointer move; -1 means that no move has reached the hook.
  Integer MovedFormats = -1;

protected:
  void TextDropped(TPoint, const std::string& S) override { Log.push_back("text:" + S); }
  void RichTextDropped(TPoint, const std::string& S) override { Log.push_back("rich:" + S); }
  void ColumnDropped(TPoint, Integer C) override { Log.push_back("column:" + std::to_string(C)); }
  void FilesDropped(TPoint, TStrings* Files) override { Log.push_back("files:" + Files->CommaText()); }
  void DragPointerMoved(TPoint, bool&, Integer Formats) override { MovedFormats = Formats; }
};

// Text blocks end in a zero byte, so "note" gives 5 bytes.
std::vector<Byte> Zeroed(const std::string& S) {
  std::vector<Byte> B(S.begin(), S.end());
  B.push_back(0);
  return B;
}

// Copies the block out while it is locked and then frees the handle, so the caller holds plain
// bytes and no global memory.
std::vector<Byte> FileBlock(const std::vector<std::string>& Files) {
  HDROP H = MakeDropFiles(Files);
  const auto* P = static_cast<const Byte*>(GlobalLock(H));
  std::vector<Byte> B(P, P + GlobalSize(H));
  GlobalUnlock(H);
  GlobalFree(H);
  return B;
}

class DragDrop : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    // Also reset in TearDown, since a test may end with it on; the targets here start from plain
    // text only.
    SetRichTextDragAware(false);
    Source = NewForm(100, 100, 200, 150);
    Dest = NewForm(400, 100, 200, 150);
    Source->Show();
    Dest->Show();
    Application->ProcessMessages();
    Target = new TRecordingTarget;
    Target->AddRef();  // ours, besides the registration's
    ASSERT_EQ(RegisterDragDrop(Dest->Handle(), Target), S_OK);
    // Our own reference lets one source serve several drags in a test and still be questioned
    // after the last.
    Drag = new TGRDDropSource;
    Drag->AddRef();
  }
  void TearDown() override {
    // Revoked first, while the form's handle and our reference to the target are still good.
    RevokeDragDrop(Dest->Handle());
    Target->Release();
    Drag->Release();
    SetRichTextDragAware(false);
    GridTest::TearDown();
  }
  TPoint InDest() { return ScreenOf(Dest, 50, 50); }
  TPoint InSource() { return ScreenOf(Source, 50, 50); }
  // Over the source, onto the target, then released (or Escape).
  void Script(bool Ctrl = false, TDragStep::TKind End = TDragStep::Release) {
    const Cardinal Keys = MK_LBUTTON | (Ctrl ? Cardinal(MK_CONTROL) : 0u);
    // This only stores the steps; the next StartTextDrag or StartColumnDrag plays them. Call it
    // again before each drag.
    ScriptNextDrag({{TDragStep::Move, InSource(), Keys},
                    {TDragStep::Move, InDest(), Keys},
                    {TDragStep::Move, InDest(), Keys},
                    {End, InDest(), Keys}});
  }
  TForm* Source = nullptr;
  TForm* Dest = nullptr;
  TRecordingTarget* Target = nullptr;
  TGRDDropSource* Drag = nullptr;
};

TEST_F(DragDrop, FilesFromAnotherProgramMoveOrCopyAndBringTheirText) {
  auto* Data = new TBlockDataObject;
  Data->AddRef();
  Data->Add(CF_HDROP, FileBlock({"/tmp/a.dat", "/tmp/b.dat"}));
  Data->Add(CF_TEXT, Zeroed("note"));
  EXPECT_EQ(DropOnWindowAt(Data, InDest(), MK_LBUTTON), Cardinal(DROPEFFECT_MOVE));
  // One drop delivers both formats, the text before the files. The log is compared before the Ctrl
  // drop below, which uses the same target.
  EXPECT_EQ(Target->Log, (std::vector<std::string>{"text:note", "files:/tmp/a.dat,/tmp/b.dat"}));
  EXPECT_EQ(Target->OfferedFormats(), ofText | ofFiles);
  EXPECT_EQ(DropOnWindowAt(Data, InDest(), MK_LBUTTON | MK_CONTROL), Cardinal(DROPEFFECT_COPY));
  Target->SetAcceptText(false);
  Target->SetAcceptFiles(false);
  EXPECT_EQ(DropOnWindowAt(Data, InDest(), MK_LBUTTON), Cardinal(DROPEFFECT_NONE)) << "nothing it accepts";
  Data->Release();
}

TEST_F(DragDrop, RichTextOnlyWhenRichTextIsEnabled) {
  auto* Data = new TBlockDataObject;
  Data->AddRef();
  Data->Add(RichTextFormat(), Zeroed("{\\rtf1 x}"));
  EXPECT_EQ(DropOnWindowAt(Data, InDest(), MK_LBUTTON), Cardinal(DROPEFFECT_NONE));
  EXPECT_TRUE(Target->Log.empty());
  // The same target and data object are used again without registering anew, so the setting counts
  // at the time of the drop.
  SetRichTextDragAware(true);
  EXPECT_EQ(DropOnWindowAt(Data, InDest(), MK_LBUTTON), Cardinal(DROPEFFECT_MOVE));
  EXPECT_EQ(Target->Log, (std::vector<std::string>{"rich:{\\rtf1 x}"}));
  Data->Release();
}

TEST_F(DragDrop, TextAndRichTextDraggedFromOneWindowArriveInAnother) {
  SetRichTextDragAware(true);
  Script();
  Cardinal Effect = 0;
  EXPECT_EQ(StartTextDrag(Drag, "cell text", "{\\rtf1 cell}", Effect, DROPEFFECT_MOVE | DROPEFFECT_COPY),
            DRAGDROP_S_DROP);
  EXPECT_EQ(Effect, Cardinal(DROPEFFECT_MOVE));
  // Rich text replaces the plain text offered beside it, so there is one entry, unlike text with
  // files, where both arrive.
  EXPECT_EQ(Target->Log, (std::vector<std::string>{"rich:{\\rtf1 cell}"}));
  SetRichTextDragAware(false);
  Script(true);
  EXPECT_EQ(StartTextDrag(Drag, "cell text", "{\\rtf1 cell}", Effect, DROPEFFECT_MOVE | DROPEFFECT_COPY),
            DRAGDROP_S_DROP);
  EXPECT_EQ(Effect, Cardinal(DROPEFFECT_COPY)) << "Ctrl copies";
  // Only the last entry is compared, because the rich text of the first drag is still in the log.
  EXPECT_EQ(Target->Log.back(), "text:cell text");
}

TEST_F(DragDrop, TheTargetHonoursWhatTheSourceAllows) {
  // The allowed effects outweigh the keys: Ctrl asks for a copy, but a source that allows only a
  // move gets a move.
  const struct {
    bool Ctrl;
    Cardinal Allowed;
    Cardinal Expected;
    HRESULT Result;
  } Cases[] = {
      {false, DROPEFFECT_COPY, DROPEFFECT_COPY, DRAGDROP_S_DROP},  // a copy-only source gets copy
      {true, DROPEFFECT_MOVE, DROPEFFECT_MOVE, DRAGDROP_S_DROP},
      {false, DROPEFFECT_LINK, DROPEFFECT_NONE, DRAGDROP_S_CANCEL},  // neither: nothing is dropped
  };
  for (const auto& C : Cases) {
    Target->Log.clear();
    Script(C.Ctrl);
    // 99 is none of the expected effects, so the check below shows that the drag wrote the result,
    // even when that is no effect.
    Cardinal Effect = 99;
    EXPECT_EQ(StartTextDrag(Drag, "t", "", Effect, C.Allowed), C.Result) << C.Allowed;
    EXPECT_EQ(Effect, C.Expected) << C.Allowed;
    EXPECT_EQ(Target->Log.size(), C.Result == DRAGDROP_S_DROP ? 1u : 0u);
  }
}

TEST_F(DragDrop, ColumnDragReachesColumnDroppedThroughTheListedTextFormats) {
  // Column acceptance stays off throughout, yet the column arrives: the drag also lists the text
  // formats, and those let it in.
  ASSERT_FALSE(Target->AcceptColumns());
  Script();
  Cardinal Effect = 0;
  EXPECT_EQ(StartColumnDrag(Drag, 3, DROPEFFECT_MOVE, Effect), DRAGDROP_S_DROP);
  EXPECT_EQ(Target->Log, (std::vector<std::string>{"column:3"}));
  EXPECT_EQ(Target->MovedFormats, ofText | ofColumn | ofRichText);
}

TEST_F(DragDrop, DragsEndWithCancelOnEscapeOrWithoutATarget) {
  Script(false, TDragStep::Escape);
  Cardinal Effect = 0;
  // Escape comes with the pointer already over the target, and still no hook for dropped data
  // runs.
  EXPECT_EQ(StartTextDrag(Drag, "t", "", Effect, DROPEFFECT_MOVE), DRAGDROP_S_CANCEL);
  EXPECT_TRUE(Target->Log.empty());
  // Released over a window without a target: its last feedback was no effect.
  ScriptNextDrag({{TDragStep::Move, InSource(), MK_LBUTTON}, {TDragStep::Release, InSource(), MK_LBUTTON}});
  EXPECT_EQ(StartTextDrag(Drag, "t", "", Effect, DROPEFFECT_MOVE), DRAGDROP_S_CANCEL);
  EXPECT_TRUE(Drag->NoEffect());
}

// A source that records what it is told; it gives up when Stop is set.
class TRecordingSource : public TGRDDropSource {
public:
  std::vector<Cardinal> Shown;
  Integer Asked = 0, Escapes = 0;
  bool Stop = false, GoOnAtEscape = false;
  // Counts before deciding, so refused queries are counted too. GoOnAtEscape is checked before
  // Stop and wins over it when Escape is pressed; otherwise the base class decides unless Stop is
  // set.
  HRESULT QueryContinueDrag(bool EscapePressed, Cardinal KeyState) override {
    ++Asked;
    if (EscapePressed) ++Escapes;
    if (EscapePressed && GoOnAtEscape) return S_OK;
    return Stop ? DRAGDROP_S_CANCEL : TGRDDropSource::QueryContinueDrag(EscapePressed, KeyState);
  }

protected:
  void EffectChanged(Cardinal Effect) override { Shown.push_back(Effect); }
};

// In a drag the toolkit runs, the source hears of each new effect as it comes
// and again as the pointer moves on, not only when the drag is over.
TEST(DragSourceWatch, ShowsTheEffectAsTheDragMovesAndLetsTheSourceCancel) {
  auto* Source = new TRecordingSource;
  Source->AddRef();
  TDragSourceWatch Watch(Source);
  EXPECT_TRUE(Watch.Look({10, 10}, MK_LBUTTON));
  EXPECT_TRUE(Watch.Look({10, 10}, MK_LBUTTON));  // nothing moved: nothing new to show
  Watch.EffectChanged(DROPEFFECT_MOVE);
  EXPECT_TRUE(Watch.Look({12, 10}, MK_LBUTTON));
  EXPECT_TRUE(Watch.Look({14, 10}, MK_LBUTTON | MK_CONTROL));
  Watch.EffectChanged(DROPEFFECT_NONE);
  EXPECT_TRUE(Source->NoEffect());
  // The first look shows no effect and the second adds nothing. The change to move shows once,
  // then each of the two looks with a new position shows it again, and the last change shows no
  // effect: five entries.
  EXPECT_EQ(Source->Shown, (std::vector<Cardinal>{DROPEFFECT_NONE, DROPEFFECT_MOVE, DROPEFFECT_MOVE, DROPEFFECT_MOVE,
                                                  DROPEFFECT_NONE}));
  // Four looks, four queries; the two EffectChanged calls ask nothing.
  EXPECT_EQ(Source->Asked, 4) << "asked to go on at every look";
  // A released button is the toolkit's drop to make; the watch goes on.
  EXPECT_TRUE(Watch.Look({14, 10}, 0));
  Source->Stop = true;
  EXPECT_FALSE(Watch.Look({16, 10}, MK_LBUTTON)) << "the source cancels";
  Source->Release();
}

// Escape pressed in a drag the toolkit runs is put to the source as its
// query with the Escape state: the grid's source cancels, and the drag ends
// then, not at the next look at the pointer; a source that goes on keeps it.
TEST_F(DragDrop, EscapeInAToolkitDragGoesToTheSource) {
  auto* S = new TRecordingSource;
  S->AddRef();
  {
    // The block bounds the watch's life: it must be gone before the next watch is made, and Escape
    // goes to the source only while a watch exists.
    TDragSourceWatch Watch(S);
    PostWindowSystemEscape();
    Application->ProcessMessages();
    EXPECT_EQ(S->Escapes, 1);
    // The cancel was decided while messages were processed; the watch remembers it, though this
    // look itself brings no Escape.
    EXPECT_FALSE(Watch.Look({10, 10}, MK_LBUTTON)) << "cancelled by the Escape";
  }
  S->GoOnAtEscape = true;
  Integer Cancels = 0;
  {
    // The callback runs when the source's answer ends the drag, so it stays at 0 while the source
    // goes on.
    TDragSourceWatch Watch(S, [&] { ++Cancels; });
    PostWindowSystemEscape();
    Application->ProcessMessages();
    EXPECT_EQ(S->Escapes, 2);
    EXPECT_EQ(Cancels, 0);
    EXPECT_TRUE(Watch.Look({10, 10}, MK_LBUTTON));
    S->GoOnAtEscape = false;
    PostWindowSystemEscape();
    Application->ProcessMessages();
    EXPECT_EQ(Cancels, 1) << "ended at the key";
  }
  // With no drag running the key is the window's again.
  PostWindowSystemEscape();
  Application->ProcessMessages();
  // Still 3, from the one Escape under the first watch and two under the second; the last key
  // press reached no source.
  EXPECT_EQ(S->Escapes, 3);
  S->Release();
}

TEST(GridDataObject, OffersItsFormatsAndBlocks) {
  EXPECT_NE(RichTextFormat(), 0) << "registered before any drop";
  EXPECT_NE(GridColumnFormat(), 0);
  auto* Column = new TSourceDataObject("", 5, "");
  Column->AddRef();
  FORMATETC F;
  F.cfFormat = CF_TEXT;
  EXPECT_EQ(Column->QueryGetData(F), DV_E_FORMATETC) << "listed, but a column object has no text";
  F.cfFormat = GridColumnFormat();
  EXPECT_EQ(Column->QueryGetData(F), S_OK);
  // The medium must be exactly global memory; a mask that merely includes it is refused.
  F.tymed = TYMED_HGLOBAL | 4;
  EXPECT_EQ(Column->QueryGetData(F), DV_E_FORMATETC) << "global memory only";

  IEnumFORMATETC* E = nullptr;
  ASSERT_EQ(Column->EnumFormatEtc(DATADIR_GET, &E), S_OK);
  FORMATETC Entries[4];
  Cardinal Got = 0;
  EXPECT_EQ(E->Next(4, Entries, &Got), S_OK);
  EXPECT_EQ(Got, 4u);
  // The list is fixed in order and names text even though this object has none to give, so a
  // listed format must still be queried.
  const Word Expected[] = {CF_TEXT, CF_UNICODETEXT, RichTextFormat(), GridColumnFormat()};
  for (int I = 0; I < 4; ++I) EXPECT_EQ(Entries[I].cfFormat, Expected[I]);
  EXPECT_EQ(E->Next(1, Entries, &Got), S_FALSE);
  EXPECT_EQ(Got, 0u);
  E->Reset();
  // After the reset, skipping 3 of 4 entries leaves one, so skipping 2 more runs past the end and
  // reports S_FALSE.
  EXPECT_EQ(E->Skip(3), S_OK);
  EXPECT_EQ(E->Skip(2), S_FALSE);
  E->Release();
  EXPECT_EQ(Column->EnumFormatEtc(DATADIR_SET, &E), E_NOTIMPL);
  Column->Release();

  // This test has no fixture to restore the setting, so it turns it off itself at the end.
  SetRichTextDragAware(true);
  auto* Text = new TSourceDataObject("\xD0\x96x", -1, "");
  Text->AddRef();
  STGMEDIUM M;
  // Clears the widened medium mask left from the refused query above, which would make GetData
  // fail as well.
  F = FORMATETC{};
  F.cfFormat = RichTextFormat();
  ASSERT_EQ(Text->GetData(F, M), S_OK);
  EXPECT_EQ(GlobalSize(M.hGlobal), 1u) << "an empty rich text is one zero byte";
  EXPECT_EQ(*static_cast<const Byte*>(GlobalLock(M.hGlobal)), 0);
  GlobalUnlock(M.hGlobal);
  ReleaseStgMedium(M);
  F.cfFormat = CF_UNICODETEXT;
  ASSERT_EQ(Text->GetData(F, M), S_OK);
  const auto* W = static_cast<const Byte*>(GlobalLock(M.hGlobal));
  // The bytes D0 96 are one character, U+0416; with "x" and the closing zero that makes 3 units of
  // 2 bytes. The low byte comes first.
  EXPECT_EQ(GlobalSize(M.hGlobal), 6u);
  EXPECT_EQ(W[0] | (W[1] << 8), 0x0416) << "the text converted from UTF-8";
  GlobalUnlock(M.hGlobal);
  ReleaseStgMedium(M);
  Text->Release();
  SetRichTextDragAware(false);
}

}  // namespace
