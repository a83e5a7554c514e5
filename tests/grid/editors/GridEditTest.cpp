// Editing cells in place: the validation of committed edits, the text
// editor's filters, pastes and completion, the editor controls, and the
// choosing, showing and committing of special editors.
#include "grid/editors/GrdCheck.h"
#include "grid/editors/GridEditControls.h"
#include "grid/editors/GridInplaceEdit.h"

#include "tests/grid/GridTestSupport.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/EditRect.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh 5 by 5 grid with editing switched on, and picks the editor by setting
// Kind before it calls Open. The grid keeps its editor controls and uses them again from cell to
// cell, so a pointer taken after one Open stays good after the next; several tests rely on this.
class GridEdit : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    G = NewGrid(5, 5);
    G->SetOptions(G->Options() + TGridOptions{goEditing});
    // The handler captures the fixture and not a value, so a new Kind counts from the next time
    // the grid asks, without setting the event again.
    G->SetOnGetEditorType([this](TObject*, Integer, Integer, TEditorType& E) { E = Kind; });
  }
  // Opens the editor of a cell as F2 does.
  void Open(Integer C, Integer R) {
    // The grid takes the focus before the cell is chosen, and the message loop runs at the end, so
    // that anything posted while the editor opens is done before the test looks at it.
    G->SetFocus();
    G->FocusCell(C, R, true);
    G->ShowEditor();
    Application->ProcessMessages();
  }
  ZIzuZerararAded* Ed() { return G->TextEditor(); }
  // Meant for letters, digits and spaces, whose virtual key codes equal their upper-case
  // characters: 'b' goes out as key 'B' with the character 'b'. Punctuation does not map like
  // this: '.' is 0x2E, the code of VK_DELETE, and '-' is 0x2D, VK_INSERT. Tests that need those
  // characters send WM_CHAR straight to the editor instead.
  static void Type(const std::u16string& Text) {
    for (char16_t C : Text) {
      const Word Key = (C >= u'a' && C <= u'z') ? Word(C - u'a' + 'A') : Word(C);
      SendKeyStroke(Key, {}, std::u16string(1, C));
    }
  }
  TExtStringGrid* G = nullptr;
  TEditorType Kind = edNormal;
};

// ---------------------------------------------------------------- validation

TEST_F(GridEdit, UnchangedTextFiresNothingAndAChangeFiresOnce) {
  // The first Enter commits the cell's own "a", which counts as no edit. The second follows a
  // typed "b", and the result is "b" and not "ab", because the opened editor has its text selected
  // and typing replaces it.
  G->SetRawCellText(1, 1, "a");
  int Validates = 0, Changes = 0;
  G->SetOnCellValidate([&](TObject*, Integer, Integer, std::string&, bool&) { ++Validates; });
  G->SetOnCellsChanged([&](TObject*, TRect) { ++Changes; });
  Open(1, 1);
  ASSERT_TRUE(Ed() && Ed()->Visible());
  SendKeyStroke(VK_RETURN);
  EXPECT_EQ(Validates, 0);
  EXPECT_EQ(Changes, 0);
  Open(1, 1);
  Type(u"b");
  SendKeyStroke(VK_RETURN);
  EXPECT_EQ(Validates, 1);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(G->RawCellText(1, 1), "b");
}

TEST_F(GridEdit, RefusalKeepsACorrectedTextOrRestoresTheOldOne) {
  auto* U = new TExtGridUndoRedo(Form);
  G->SetUndoRedo(U);
  std::string Correction;
  std::vector<TRect> Changed;
  // The handler refuses every edit; whether it also rewrites Value decides the outcome. Correction
  // is captured by reference, so filling it later switches the same handler from plain refusal to
  // refusal with a replacement.
  G->SetOnCellValidate([&](TObject*, Integer, Integer, std::string& Value, bool& Valid) {
    Valid = false;
    if (!Correction.empty()) Value = Correction;
  });
  G->SetOnCellsChanged([&](TObject*, TRect R) { Changed.push_back(R); });
  G->SetRawCellText(2, 1, "old");

  // Refused without a replacement: the old text, no undo step, no change notice.
  Open(2, 1);
  Type(u"bad");
  SendKeyStroke(VK_RETURN);
  EXPECT_EQ(G->RawCellText(2, 1), "old");
  EXPECT_TRUE(G->EditorMode()) << "the editor reopens on the cell";
  EXPECT_EQ(G->Col(), 2);
  EXPECT_EQ(U->Items()->Count(), 0);
  EXPECT_TRUE(Changed.empty());

  // Refused with a corrected text: it stays, is recorded and announced.
  Correction = "fixed";
  G->SetFocus();
  G->FocusCell(2, 1, true);
  G->ShowEditor();
  Type(u"worse");
  SendKeyStroke(VK_RETURN);
  EXPECT_EQ(G->RawCellText(2, 1), "fixed");
  EXPECT_TRUE(G->EditorMode());
  ASSERT_EQ(U->Items()->Count(), 1);
  // The single undo step leads from "old" to "fixed". The typed "worse" was never stored, so undo
  // must not bring it back.
  EXPECT_EQ(U->Items()->Item(0)->Value(), "fixed");
  EXPECT_EQ(U->Items()->Item(0)->OrigValue(), "old");
  ASSERT_EQ(Changed.size(), 1u);
  // The rectangle counts cells with its right and bottom included, so one cell has equal corners.
  EXPECT_EQ(Changed[0], TRect(2, 1, 2, 1));
  EXPECT_EQ(Ed()->Text(), "fixed");
}

TEST_F(GridEdit, ANestedCommitPassesAtOnce) {
  std::vector<bool> Nested;
  G->SetOnCellValidate([&](TObject*, Integer, Integer, std::string&, bool&) {
    // Validating again from inside the handler must return true without raising the event a second
    // time; otherwise the handler would call itself without end. Nested holding exactly one entry
    // shows that it ran once.
    Nested.push_back(G->ValidateCell("other"));
    EXPECT_TRUE(G->Validating());
  });
  Open(1, 1);
  Type(u"x");
  SendKeyStroke(VK_RETURN);
  EXPECT_EQ(Nested, std::vector<bool>{true});
  EXPECT_EQ(G->RawCellText(1, 1), "x");
}

// A checker that corrects before the validation event and marks after it.
class TUpperChecker : public TExtStringGridCheck {
  SURVEY_CLASS(TUpperChecker, TExtStringGridCheck)
public:
  explicit TUpperChecker(TComponent* AOwner) : TExtStringGridCheck(AOwner) {}
  // The two overrides leave different traces, so the order can be read from the results: typed
  // "ab" reaches the event as "AB", and only the stored text has the mark, "AB!".
  std::string CorrectCellText(Integer, Integer, const std::string& Value) override { return AnsiUpperCase(Value); }
  std::string MarkCellErrors(Integer, Integer, const std::string& Value) override { return Value + "!"; }
};

TEST_F(GridEdit, TheCheckerCorrectsBeforeTheEventAndMarksAfterItAndTheBaseChangesNothing) {
  const struct {
    bool Base;
    const char16_t* Typed;
    const char* Seen;
    const char* Stored;
  } Cases[] = {{true, u"Mixed Text 1", "Mixed Text 1", "Mixed Text 1"}, {false, u"ab", "AB", "AB!"}};
  // The base class runs with both automatic steps switched on, so its unchanged text shows that
  // its own methods pass the value through. The second pass types over the text left by the first,
  // in the same cell.
  for (const auto& C : Cases) {
    TExtStringGridCheck* Check = C.Base ? new TExtStringGridCheck(Form) : new TUpperChecker(Form);
    Check->SetAutoCorrect(true);
    Check->SetAutoMarkError(true);
    G->SetCellChecker(Check);
    std::string Seen;
    G->SetOnCellValidate([&](TObject*, Integer, Integer, std::string& Value, bool&) { Seen = Value; });
    Open(1, 2);
    Type(C.Typed);
    SendKeyStroke(VK_RETURN);
    EXPECT_EQ(Seen, C.Seen);
    EXPECT_EQ(G->RawCellText(1, 2), C.Stored);
    delete Check;
    EXPECT_EQ(G->CellChecker(), nullptr) << "freeing the checker clears the grid's reference";
  }
}

// ---------------------------------------------------------------- the text editor

TEST_F(GridEdit, TypedCharactersFollowTheEditorKind) {
  // Each row gives the cell text, the selection, one typed character, and the text and number of
  // beeps expected. A refusal can sound or be silent: the whole-number kinds beep at a letter,
  // while the float kind drops a letter quietly and beeps only at a misplaced minus. The case
  // kinds convert just the typed character, so "a" plus 'b' gives "aB" under edUpperCase.
  const struct {
    TEditorType Kind;
    const char* Text;
    Integer SelStart, SelLength;
    char16_t Ch;
    const char* Expected;
    Integer Beeps;
  } Cases[] = {
      {edNumeric, "12", 1, 0, u'-', "12", 1},       // a minus only at the start
      {edNumeric, "12", 0, 0, u'-', "-12", 0},
      {edNumeric, "-1", 0, 0, u'-', "-1", 1},       // only one
      {edNumeric, "1", 1, 0, u'a', "1", 1},
      {edPositiveNumeric, "", 0, 0, u'-', "", 1},
      {edPositiveNumeric, "4", 1, 0, u'2', "42", 0},
      {edFloat, "1.5", 3, 0, u'.', "1.5", 0},       // a second separator is dropped silently
      {edFloat, "1.5", 0, 2, u'.', ".5", 0},        // typed over the one selected it is taken
      {edFloat, "1", 1, 0, u'x', "1", 0},
      {edFloat, "1", 1, 0, u'-', "1", 1},
      {edUpperCase, "a", 1, 0, u'b', "aB", 0},
      {edCapital, "", 0, 0, u'q', "Q", 0},
      {edLowerCase, "", 0, 0, u'Q', "q", 0},
      {edPassword, "", 0, 0, u'#', "#", 0},
  };
  for (const auto& C : Cases) {
    Kind = C.Kind;
    G->SetRawCellText(1, 1, C.Text);
    Open(1, 1);
    ZIzuZerararAded* E = Ed();
    ASSERT_TRUE(E && E->Visible());
    E->SetSelStart(C.SelStart);
    E->SetSelLength(C.SelLength);
    // The beep counter is a running total, so only the difference across the one character means
    // anything.
    const Integer Before = MessageBeepCount();
    E->Perform(WM_CHAR, C.Ch, 0);
    EXPECT_EQ(E->Text(), C.Expected) << C.Text << " + " << char(C.Ch) << " kind " << Integer(C.Kind);
    EXPECT_EQ(MessageBeepCount() - Before, C.Beeps) << C.Text << " + " << char(C.Ch);
    // Escape drops the edit, so that the next row starts from the text it sets and not from an
    // editor still open.
    SendKeyStroke(VK_ESCAPE);
  }
  // The mask character affects only what is drawn: the table above reads the typed '#' back from
  // Text unchanged.
  Kind = edPassword;
  Open(1, 1);
  EXPECT_EQ(Ed()->PasswordChar(), u'*');
}

TEST_F(GridEdit, LengthLimitDropsCharactersOfAFullTextButTypesOverASelection) {
  G->SetMaxEditLength(3);
  G->SetRawCellText(1, 1, "abc");
  Open(1, 1);
  ZIzuZerararAded* E = Ed();
  EXPECT_EQ(E->LengthLimit(), 3);
  // With the caret at the end and nothing selected, a fourth character would exceed the limit of
  // three.
  E->SetSelStart(3);
  E->SetSelLength(0);
  const Integer Before = MessageBeepCount();
  E->Perform(WM_CHAR, u'd', 0);
  EXPECT_EQ(E->Text(), "abc");
  EXPECT_EQ(MessageBeepCount(), Before) << "dropped without a beep";
  // With "b" selected the new length is 3 - 1 + 1 = 3, so the limit has to be checked after taking
  // off the selection and not against the present length.
  E->SetSelStart(1);
  E->SetSelLength(1);
  E->Perform(WM_CHAR, u'x', 0);
  EXPECT_EQ(E->Text(), "axc");
  SendKeyStroke(VK_ESCAPE);
  // 100000 does not fit a signed 16-bit number. Plain truncation would give 100000 - 65536 =
  // 34464, which reads as -31072, so the value has to be clamped before it is narrowed.
  G->SetMaxEditLength(100000);
  G->FocusCell(2, 1, true);
  G->ShowEditor();
  EXPECT_EQ(Ed()->LengthLimit(), 32767) << "the 16-bit limit takes the largest length it holds";
}

TEST_F(GridEdit, MixedCaseCapitalisesEveryWord) {
  Kind = edMixedCase;
  Open(1, 1);
  // A letter is raised at the start and after a space, an apostrophe or a hyphen, and lowered
  // elsewhere, so "jOHN" becomes "John" whatever case was typed.
  for (char16_t C : std::u16string(u"jOHN o'neil-smith")) Ed()->Perform(WM_CHAR, C, 0);
  EXPECT_EQ(Ed()->Text(), "John O'Neil-Smith");
  // The caret must stay behind the 17 characters. If converting the text sent it back to the
  // start, the next character would land in front of the others.
  EXPECT_EQ(Ed()->SelStart(), 17);
}

TEST_F(GridEdit, PastesAreTakenByTheEditorKind) {
  // A paste is taken whole or refused whole: "12a" in a numeric editor leaves nothing, not "12".
  // The case kinds never refuse here; they convert the pasted text.
  const struct {
    TEditorType Kind;
    const char* Text;
    const char* Pasted;
    const char* Expected;
  } Cases[] = {
      {edNumeric, "", "12a", ""},
      {edNumeric, "", "-12", "-12"},
      {edPositiveNumeric, "", "-12", ""},  // refused, as a typed minus is
      {edPositiveNumeric, "5", "12", "512"},
      {edFloat, "", "2.75", "2.75"},
      {edFloat, "", "2,x", ""},
      {edUpperCase, "", "ab", "AB"},
      {edLowerCase, "", "AB", "ab"},
      {edMixedCase, "", "new york", "New York"},
      {edNormal, "x", "-y", "x-y"},
  };
  for (const auto& C : Cases) {
    Kind = C.Kind;
    G->SetRawCellText(1, 1, C.Text);
    Open(1, 1);
    ZIzuZerararAded* E = Ed();
    // The caret goes behind the existing text, so "5" with "12" pasted gives "512".
    E->SetSelStart(Integer(std::string(C.Text).size()));
    E->SetSelLength(0);
    Clipboard()->SetAsText(C.Pasted);
    E->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(E->Text(), C.Expected) << C.Pasted << " kind " << Integer(C.Kind);
    SendKeyStroke(VK_ESCAPE);
  }
}

TEST_F(GridEdit, ClipboardEventsCanRefuseAndTheBeforePasteEventCanChangeTheText) {
  Open(1, 1);
  ZIzuZerararAded* E = Ed();
  std::vector<TObject*> Senders;
  // The handler changes the text on its way into the editor and leaves the clipboard alone, which
  // still holds "p" for the later checks.
  G->SetOnClipboardBeforePasteCell([&](TObject* S, Integer, Integer, std::string& V, bool&) {
    Senders.push_back(S);
    V = "<" + V + ">";
  });
  G->SetOnClipboardCopy([&](TObject* S, bool& Allow) {
    Senders.push_back(S);
    Allow = false;
  });
  Clipboard()->SetAsText("p");
  E->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(E->Text(), "<p>");
  // The caret ends behind the three characters really inserted, not behind the one that was on the
  // clipboard.
  EXPECT_EQ(E->SelStart(), 3);
  E->SelectAll();
  E->Perform(WM_COPY, 0, 0);
  EXPECT_EQ(Clipboard()->AsText(), "p") << "the refused copy left the clipboard alone";
  EXPECT_EQ(Senders, (std::vector<TObject*>{E, E})) << "the editor is the sender";
  // The new limit is tried on an editor opened after it was set. The clipboard still holds "p",
  // which would fit into two characters, but the event turns it into "<p>". So the length is
  // checked after the event, and a text that is too long is refused, not cut.
  G->SetMaxEditLength(2);
  SendKeyStroke(VK_ESCAPE);
  Open(2, 1);
  E->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(E->Text(), "") << "longer than the limit";
}

TEST_F(GridEdit, LookupCompletesFromTheFirstMatchingWordAndBackspaceDisarmsIt) {
  G->SetLookup(true);
  // Both words begin with "alp", so the order of the list decides which one completes the text.
  G->LookupItems()->SetText("Alpha\nAlps");
  Open(1, 1);
  ZIzuZerararAded* E = Ed();
  E->SetText("");
  Type(u"al");
  // Only the missing end is added, "pha" after the typed "al". The typed letters keep their case,
  // and the added part is selected so that further typing replaces it.
  EXPECT_EQ(E->Text(), "alpha");
  EXPECT_EQ(E->SelStart(), 2);
  EXPECT_EQ(E->SelLength(), 3);
  // Backspace deletes the selected "pha". If completion ran again at once, "al" would grow back to
  // "alpha" and the text could not be shortened from the keyboard.
  SendKeyStroke(VK_BACK, {}, u"\b");
  EXPECT_EQ(E->Text(), "al") << "no completion right after Backspace";
  EXPECT_FALSE(E->LookupArmed());
  // Typing arms the lookup again: "alp" gets "ha" from the first word, hence two selected
  // characters.
  Type(u"p");
  EXPECT_EQ(E->Text(), "alpha");
  EXPECT_EQ(E->SelLength(), 2);
}

TEST_F(GridEdit, CursorWalkWrapsToThePreviousRowAndLandsOnCheckBoxes) {
  G->Navigation()->SetCursorWalkEditor(true);
  G->SetRawCellText(1, 2, "xy");
  Open(1, 2);
  // The caret stands between 'x' and 'y', so the first Left has one step left inside the text and
  // the second one leaves the cell. From column 1 the walk passes over column 0 to the last
  // column, 4, of the row above.
  Ed()->SetSelStart(1);
  Ed()->SetSelLength(0);
  SendKeyStroke(VK_LEFT);
  EXPECT_EQ(G->Col(), 1) << "inside the text the caret moves";
  SendKeyStroke(VK_LEFT);
  EXPECT_EQ(G->Col(), 4);
  EXPECT_EQ(G->Row(), 1);
  EXPECT_TRUE(G->EditorMode()) << "the editor opens on the cell walked to";
  // Right leaves a cell only from the end of its text, so the caret is put there first.
  Ed()->SetSelStart(Integer(Ed()->Text().size()));
  SendKeyStroke(VK_RIGHT);
  EXPECT_EQ(G->Col(), 1);
  EXPECT_EQ(G->Row(), 2);
  // The check box is placed directly in the path of the next step to the right. The walk must stop
  // on it and not skip to a cell that can be edited.
  G->PlaceCellCheckBox(2, 2, false, false);
  Ed()->SetSelStart(2);
  Ed()->SetSelLength(0);
  SendKeyStroke(VK_RIGHT);
  EXPECT_EQ(G->Col(), 2);
  EXPECT_FALSE(G->EditorMode()) << "a check-box cell gets no editor";
}

TEST_F(GridEdit, UpAndDownMoveInsideWrappedTextFirst) {
  // A narrow column forces the text to wrap, and the tall row leaves space for the lines. The rest
  // of the test means nothing with a single line, hence the ASSERT on the line count.
  G->SetDefaultRowHeight(60);
  G->SetColWidths(1, 40);
  G->SetRawCellText(1, 2, "aaa bbb ccc");
  Open(1, 2);
  ZIzuZerararAded* E = Ed();
  ASSERT_GE(E->WrappedLines().size(), 2u);
  // Position 9 lies inside "ccc", which starts at 8, so there is a line above for Up to reach.
  E->SetSelStart(9);
  E->SetSelLength(0);
  SendKeyStroke(VK_UP);
  EXPECT_EQ(G->Row(), 2);
  EXPECT_LT(E->LineOfChar(E->SelStart()), E->LineOfChar(9));
  SendKeyStroke(VK_DOWN);
  EXPECT_EQ(G->Row(), 2) << "Down stays in the text while lines follow";
  // From the end of the text no line follows, so this Down belongs to the grid and moves to row 3.
  E->SetSelStart(Integer(E->Text().size()));
  SendKeyStroke(VK_DOWN);
  EXPECT_EQ(G->Row(), 3);
}

TEST_F(GridEdit, AFilledMaskEndsTheEditWithAdvanceAuto) {
  // Three required digits. After "12" one slot is still blank and the edit goes on; the "3" fills
  // it and commits the text without Enter.
  G->SetOnGetEditMask([](TObject*, Integer, Integer, std::string& Mask) { Mask = "000;1;_"; });
  G->Navigation()->SetAdvanceAuto(true);
  Open(1, 1);
  Type(u"12");
  EXPECT_TRUE(G->EditorMode()) << "a blank slot is left";
  Type(u"3");
  EXPECT_FALSE(G->EditorMode());
  EXPECT_EQ(G->RawCellText(1, 1), "123");
}

TEST_F(GridEdit, CtrlEnterBreaksTheLineAndTheRowGrowsWithIt) {
  G->SetMultilinecells(true);
  G->SizeWhileTyping()->SetHeight(true);
  std::vector<Integer> Sized;
  G->SetOnEndRowSize([&](TObject*, Integer R) { Sized.push_back(R); });
  const Integer Before = G->RowHeights(2);
  Open(1, 2);
  Ed()->SetText("");
  Type(u"a");
  // With Ctrl held, Enter puts a CR LF pair into the text instead of committing it, so the editor
  // has to be open still after the "b".
  SendKeyStroke(VK_RETURN, {VK_CONTROL});
  Type(u"b");
  EXPECT_EQ(Ed()->Text(), "a\r\nb");
  EXPECT_TRUE(G->EditorMode());
  EXPECT_GT(G->RowHeights(2), Before);
  ASSERT_FALSE(Sized.empty());
  // How often the event fires while typing is left open; the check is only that each report names
  // row 2.
  EXPECT_EQ(std::count(Sized.begin(), Sized.end(), 2), Integer(Sized.size())) << "only the edited row";
}

// ---------------------------------------------------------------- editor controls

TEST_F(GridEdit, ComboKeysMoveInTheTextOpenTheListAndHandSideKeysToTheGrid) {
  Kind = edComboEdit;
  G->ClearEditorComboItems();
  for (const char* S : {"one", "two", "three"}) G->AddEditorComboItem(S);
  G->SetRawCellText(2, 1, "two");
  Open(2, 1);
  TGridCombo* C = G->EditCombo();
  ASSERT_TRUE(C->Visible());
  EXPECT_EQ(C->Text(), "two");
  // Starting at 1 gives Left a place to go inside the text. The same key has two meanings, and the
  // open list decides: closed, it moves the caret; open, it leaves the cell.
  C->SetSelStart(1);
  C->SetSelLength(0);
  SendKeyStroke(VK_LEFT);
  EXPECT_EQ(C->SelStart(), 0) << "Left moves the caret in a closed editable box";
  EXPECT_TRUE(C->Visible());
  SendKeyStroke(VK_DOWN, {VK_MENU});
  EXPECT_TRUE(C->DroppedDown()) << "Alt+Down opens the list";
  SendKeyStroke(VK_LEFT);
  EXPECT_FALSE(C->Visible()) << "in an open list Left closes the editor";
  EXPECT_EQ(G->Col(), 1) << "and moves the grid";
}

TEST_F(GridEdit, TheWheelStepsTheComboAndFiresItsEventsFromTheBox) {
  Kind = edComboList;
  G->ClearEditorComboItems();
  for (const char* S : {"a", "b", "c"}) G->AddEditorComboItem(S);
  std::vector<std::string> Log;
  // The prefix records who sent the event, so a notice coming from the grid instead of the box
  // would show up as "?:".
  G->SetOnComboChange([&](TObject* S, Integer, Integer, Integer I, const std::string& T) {
    Log.push_back((S == G->EditCombo() ? "box:" : "?:") + std::to_string(I) + T);
  });
  G->SetRawCellText(1, 1, "b");
  Open(1, 1);
  TGridCombo* C = G->EditCombo();
  // The turn is carried in the high word of the parameter; a negative one steps to the next item.
  // The box goes from 1 to 2, stays at 2, then returns to 1. The turn that changes nothing must
  // raise no event, so the log has two entries for three turns.
  C->Perform(G->WheelMsgId(), MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(C->ItemIndex(), 2);
  C->Perform(G->WheelMsgId(), MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(C->ItemIndex(), 2) << "no item after the last";
  C->Perform(G->WheelMsgId(), MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(C->ItemIndex(), 1);
  EXPECT_EQ(Log, (std::vector<std::string>{"box:2c", "box:1b"}));
}

TEST_F(GridEdit, UniComboHandsEnterToTheGridWithoutValidatingAndStoresOnHiding) {
  Kind = edUniComboEdit;
  bool Refuse = false;
  G->SetOnCellValidateWide([&](TObject*, Integer, Integer, WideString&, bool& Valid) { Valid = !Refuse; });
  Open(1, 1);
  TGridUniCombo* C = G->EditUniCombo();
  ASSERT_TRUE(C->Visible());
  // The Cyrillic letter shows that the wide text reaches the cell without loss.
  C->SetText(WideString(u"\u0416x"));
  SendKeyStroke(VK_RETURN);
  EXPECT_FALSE(C->Visible());
  EXPECT_EQ(G->GetCellWideText(1, 1), WideString(u"\u0416x")) << "stored when the editor was hidden";
  // The box does not validate: a refused text still closes it, and the
  // grid's own check then puts the old text back.
  Refuse = true;
  Open(1, 1);
  C->SetText(WideString(u"y"));
  SendKeyStroke(VK_RETURN);
  EXPECT_EQ(G->GetCellWideText(1, 1), WideString(u"\u0416x"));
}

TEST_F(GridEdit, LookupHistoryAddsALeftTextOnce) {
  Kind = edComboEdit;
  G->SetLookupHistory(true);
  G->ClearEditorComboItems();
  // The second round leaves the same text again, which must not add a second item.
  for (int Round = 0; Round < 2; ++Round) {
    Open(1, 1);
    G->EditCombo()->SetText("fresh");
    // Giving the focus back to the grid is what ends the edit here; no key is pressed. The message
    // loop then lets the box finish leaving before the next round opens it.
    G->SetFocus();
    Application->ProcessMessages();
  }
  EXPECT_EQ(G->EditCombo()->Items()->Count(), 1);
  EXPECT_EQ(G->RawCellText(1, 1), "fresh");
}

TEST_F(GridEdit, EditButtonKindsFilterLikeTheTextEditor) {
  for (TEditorType K : {edNumericEditBtn, edFloatEditBtn, edEditBtn}) {
    Kind = K;
    Open(1, 1);
    TGridEditBtn* B = G->EditBtn();
    ASSERT_TRUE(B->Visible());
    B->SetText("1");
    B->SetSelStart(1);
    const Integer Before = MessageBeepCount();
    B->Perform(WM_CHAR, u'a', 0);
    // The three kinds answer the same letter differently: the numeric one refuses it with a beep,
    // the float one refuses it silently, and the plain one takes it, giving "1a".
    EXPECT_EQ(MessageBeepCount() - Before, K == edNumericEditBtn ? 1 : 0) << Integer(K);
    EXPECT_EQ(B->Text(), K == edEditBtn ? "1a" : "1") << Integer(K);
    SendKeyStroke(VK_ESCAPE);
  }
}

TEST_F(GridEdit, EditButtonTextGoesThroughTheEllipsisEvent) {
  Kind = edEditBtn;
  G->SetOnEllipsClick([](TObject*, Integer, Integer, std::string& S) { S = "[" + S + "]"; });
  G->SetRawCellText(1, 1, "v");
  Open(1, 1);
  // The click passes the editor's text through the event and puts the result back, fully selected.
  // The cell gets it only with the Enter that follows.
  G->EditBtn()->ButtonClick(G->EditBtn());
  EXPECT_EQ(G->EditBtn()->Text(), "[v]");
  EXPECT_EQ(G->EditBtn()->SelLength(), 3);
  SendKeyStroke(VK_RETURN);
  EXPECT_EQ(G->RawCellText(1, 1), "[v]");
}

TEST_F(GridEdit, EscPutsThePickerAndTheButtonBack) {
  Kind = edDateEdit;
  G->SetRawCellText(1, 1, "not a date");
  Open(1, 1);
  TGridDatePicker* P = G->EditDate();
  // The picker is moved to a day far from now, so the check can tell a real reset from a control
  // that was never touched. The tolerance of 1/24 is one hour, as dates count in days.
  P->SetDateTime(EncodeDate(2001, 2, 3));
  SendKeyStroke(VK_ESCAPE);
  EXPECT_NEAR(P->DateTime(), Now(), 1.0 / 24) << "a cell text that is no date gives the present moment";

  Kind = edButton;
  G->SetRawCellText(2, 1, "orig");
  Open(2, 1);
  TGridButton* B = G->EditButton();
  ASSERT_TRUE(B->Visible());
  EXPECT_EQ(B->Caption(), "orig");
  // The cell is changed behind the open editor. Escape writes back the text the button had when it
  // opened, so this change is lost and "orig" returns.
  G->SetRawCellText(2, 1, "changed meanwhile");
  SendKeyStroke(VK_ESCAPE);
  EXPECT_FALSE(B->Visible());
  EXPECT_EQ(G->RawCellText(2, 1), "orig");
}

TEST_F(GridEdit, SpinPageKeysStayInBoundsAndReportTheirDirection) {
  Kind = edSpinEdit;
  std::vector<std::pair<Integer, bool>> Clicks;
  G->SetOnSpinClick([&](TObject*, Integer, Integer, Integer V, bool Up) { Clicks.push_back({V, Up}); });
  G->SetRawCellText(1, 1, "95");
  Open(1, 1);
  TGridSpin* S = G->EditSpin();
  S->SetIncrement(10);
  // 95 + 10 would pass the upper bound of 100, so the step is not made at all: the value stays at
  // 95 and is not pulled to 100. The click event still fires, with the unchanged value and the
  // upward direction.
  SendKeyStroke(VK_PRIOR);
  EXPECT_EQ(S->Text(), "95");
  // 90 + 10 lands exactly on the bound, which is allowed. Setting the value from code fires no
  // click event, so 90 is missing from the list.
  S->SetValue(90);
  SendKeyStroke(VK_PRIOR);
  EXPECT_EQ(S->Text(), "100");
  SendKeyStroke(VK_END);
  EXPECT_EQ(S->Text(), "0");
  SendKeyStroke(VK_HOME);
  EXPECT_EQ(S->Text(), "100");
  EXPECT_EQ(Clicks, (std::vector<std::pair<Integer, bool>>{{95, true}, {100, true}, {0, false}, {100, true}}));
}

// ---------------------------------------------------------------- special editors

TEST_F(GridEdit, UnitCellRoundTripsUnchanged) {
  Kind = edUnitEditBtn;
  // The samples cover a unit after a space, a signed decimal with the unit attached, a number
  // alone and a unit alone.
  for (const char* T : {"12 m2", "-1.5km", "7", "m"}) {
    G->SetRawCellText(1, 1, T);
    Open(1, 1);
    // Hiding the control stores its value, unlike Escape, so this really writes the cell. The
    // texts come back intact because the space stays with the unit: "12 m2" splits into "12" and "
    // m2", which join to the same string.
    G->HideControlEditor();
    EXPECT_EQ(G->RawCellText(1, 1), T);
  }
  G->SetRawCellText(1, 1, "12 m2");
  Open(1, 1);
  EXPECT_EQ(G->EditUnitBtn()->Text(), "12");
  EXPECT_EQ(G->EditUnitBtn()->UnitID(), " m2");
}

TEST_F(GridEdit, SpinsOpenAtTheirFallbackAndAFloatSpinWritesOnlyAChange) {
  // A whole-number spin does not round or cut: "12.5" is no integer and shows 0, just as "abc"
  // does. The float row has to stay last, since the checks after the loop read the cell and the
  // Kind it leaves.
  const struct {
    TEditorType Kind;
    const char* Cell;
    const char* Shown;
  } Cases[] = {
      {edSpinEdit, "abc", "0"},
      {edSpinEdit, "12.5", "0"},
      {edSpinEdit, "42", "42"},
      {edFloatSpinEdit, "3.14159", "3.14159"},
  };
  for (const auto& C : Cases) {
    Kind = C.Kind;
    G->SetRawCellText(1, 1, C.Cell);
    Open(1, 1);
    EXPECT_EQ(G->EditSpin()->Text(), C.Shown) << C.Cell;
    G->HideControlEditor();
  }
  EXPECT_EQ(G->RawCellText(1, 1), "3.14159") << "an unchanged float keeps its digits";
  Open(1, 1);
  // A real change goes through the float format with two decimals. If the unchanged value were
  // written that way too, 3.14159 would lose digits merely by being looked at.
  G->EditSpin()->SetFloatValue(2.5);
  G->HideControlEditor();
  EXPECT_EQ(G->RawCellText(1, 1), "2.50") << "a changed one is written in the float format";
}

TEST_F(GridEdit, APendingDigitReachesTheSpin) {
  Kind = edSpinEdit;
  G->SetRawCellText(1, 1, "5");
  G->SetFocus();
  G->FocusCell(1, 1, true);
  // The character has to be set between choosing the cell and showing the editor, so Open cannot
  // be used. It replaces the "5" and is then cleared, or it would turn up again in the next
  // editor.
  G->SetPendingEditChar(u'7');
  G->ShowEditor();
  EXPECT_TRUE(G->EditSpin()->Visible());
  EXPECT_EQ(G->EditSpin()->Text(), "7");
  EXPECT_EQ(G->PendingEditChar(), 0);
  // Typed on the grid, the digit opens the spin and arrives in it.
  G->HideControlEditor();
  G->SetRawCellText(2, 2, "5");
  G->SetFocus();
  G->FocusCell(2, 2, true);
  Type(u"8");
  EXPECT_TRUE(G->EditSpin()->Visible());
  EXPECT_EQ(G->EditSpin()->Text(), "8");
}

TEST_F(GridEdit, ComboListSelectsTheCellItemOrTheFirstAndCanOpenDropped) {
  Kind = edComboList;
  G->ClearEditorComboItems();
  for (const char* S : {"Easting", "Northing", "Value"}) G->AddEditorComboItem(S);
  G->SetRawCellText(1, 1, "Value");
  Open(1, 1);
  EXPECT_EQ(G->EditCombo()->ItemIndex(), 2);
  G->HideControlEditor();
  G->SetRawCellText(1, 1, "unknown");
  // The cell text is not in the list, so the box falls back to the first item. Hiding it then
  // stores "Easting" over "unknown", although nobody chose anything.
  G->MouseActions()->SetDirectComboDrop(true);
  Open(1, 1);
  EXPECT_EQ(G->EditCombo()->ItemIndex(), 0);
  EXPECT_TRUE(G->EditCombo()->DroppedDown());
  G->HideControlEditor();
  EXPECT_EQ(G->RawCellText(1, 1), "Easting");
}

TEST_F(GridEdit, CheckBoxCellsNeverOpenAnEditor) {
  Kind = edSpinEdit;
  // The check box takes precedence over the editor kind, even one that has a control of its own.
  G->PlaceCellCheckBox(1, 1, true, false);
  Open(1, 1);
  EXPECT_FALSE(G->EditSpin()->Visible());
  EXPECT_FALSE(G->EditorMode());
  Kind = edDataCheckBox;
  Open(2, 1);
  EXPECT_FALSE(G->SpecialEditorActive()) << "a kind without a control leaves no edit behind";
  // The same cell is opened again with an ordinary kind, to show that the failed attempt does not
  // block the next one.
  Kind = edNormal;
  Open(2, 1);
  EXPECT_TRUE(G->EditorMode());
}

TEST_F(GridEdit, EmptyDateCellOpensTodayAndAClearedMarkEmptiesIt) {
  Kind = edDateEdit;
  Open(1, 1);
  TGridDatePicker* P = G->EditDate();
  ASSERT_TRUE(P->Visible());
  // The whole part of a date value is the day and the fraction is the time, so rounding down gives
  // today without the time.
  EXPECT_EQ(P->Date(), std::floor(Now()));
  G->HideControlEditor();
  EXPECT_EQ(G->RawCellText(1, 1), DateToStr(std::floor(Now())));
  Open(1, 1);
  // Unchecking the picker means no date, which is stored as an empty text. Without it, merely
  // opening and closing an empty cell stores today's date, as the check above shows.
  P->SetChecked(false);
  G->HideControlEditor();
  EXPECT_EQ(G->RawCellText(1, 1), "");
  G->MouseActions()->SetDirectDateDrop(true);
  Open(2, 2);
  EXPECT_TRUE(P->DroppedDown());
  EXPECT_TRUE(P->CalendarOpen());
  // No sunken border: the outer two pixels are in the window colour.
  auto Img = Shot(P);
  for (TPoint Px : {TPoint{0, 0}, TPoint{1, 1}, TPoint{P->Width() - 1, P->Height() / 2}})
    EXPECT_EQ(PixelAt(Img, Px.X, Px.Y), COLORREF(ColorToRGB(clWindow))) << Px.X << "," << Px.Y;
}

TEST_F(GridEdit, AComboLeftByAClickElsewhereIsValidated) {
  Kind = edComboEdit;
  std::vector<std::string> Seen;
  bool Refuse = false;
  G->SetOnCellValidate([&](TObject*, Integer, Integer, std::string& Value, bool& Valid) {
    Seen.push_back(Value);
    Valid = !Refuse;
  });
  G->SetRawCellText(1, 1, "old");
  Open(1, 1);
  G->EditCombo()->SetText("new");
  // The rectangle is taken once and used for both clicks, which leave the combo by way of cell
  // 3,3. The click must commit the text before the grid moves on, hence the checks on the event,
  // the cell and the column together.
  const TRect R = G->CellRect(3, 3);
  Click(G, R.Left + 5, R.Top + 5);
  EXPECT_FALSE(G->EditCombo()->Visible());
  EXPECT_EQ(Seen, std::vector<std::string>{"new"});
  EXPECT_EQ(G->RawCellText(1, 1), "new");
  EXPECT_EQ(G->Col(), 3);

  Refuse = true;
  Open(1, 1);
  G->EditCombo()->SetText("bad");
  Click(G, R.Left + 5, R.Top + 5);
  EXPECT_EQ(Seen.back(), "bad");
  EXPECT_EQ(G->RawCellText(1, 1), "new") << "refused, the old text is back";
}

TEST_F(GridEdit, AClickPutsTheCaretAtTheClickedCharacterWithCaretPositioning) {
  G->MouseActions()->SetDirectEdit(true);
  // The canvas needs the grid's font, or the measured width would not match the characters the
  // click has to hit.
  G->Canvas()->SetFont(G->Font());
  // Just left of the end of the fourth character: the caret goes after it.
  const Integer Into = 2 + G->Canvas()->TextWidth("abcd") - 1;
  const struct {
    Integer Col;  // 1 is the current cell (the press opens its editor), 2 is not
    bool Positioning;
  } Cases[] = {{1, false}, {1, true}, {2, true}};
  for (const auto& C : Cases) {
    G->SetColWidths(C.Col, 120);
    G->SetRawCellText(C.Col, 1, "abcdefghij");
    G->MouseActions()->SetCaretPositioning(C.Positioning);
    G->SetFocus();
    // The editor from the previous pass is closed first, so that the press lands on the grid and
    // not on the editor. Cell 1,1 is then made current, which makes column 1 the current cell and
    // column 2 another one.
    G->HideEditor();
    G->FocusCell(1, 1, true);
    const TRect R = G->CellRect(C.Col, 1);
    Click(G, R.Left + Into, R.Top + 8);
    Application->ProcessMessages();
    ASSERT_TRUE(G->EditorMode()) << C.Col;
    EXPECT_EQ(G->Col(), C.Col);
    if (C.Positioning) {
      EXPECT_EQ(Ed()->SelStart(), 4) << C.Col;
      EXPECT_EQ(Ed()->SelLength(), 0) << C.Col;
      EXPECT_FALSE(G->CaretFromMouse()) << "used once";
    } else {
      // The end of the selection stands for the caret here: a fully selected text would give 0 +
      // 10. The value 4 could come only from the click.
      EXPECT_NE(Ed()->SelStart() + Ed()->SelLength(), 4) << "the caret goes where the editor puts it";
    }
  }
}

TEST_F(GridEdit, AClickPutsTheComboCaretAtTheClickedCharacterWithCaretPositioning) {
  G->MouseActions()->SetDirectEdit(true);
  G->MouseActions()->SetCaretPositioning(true);
  for (TEditorType K : {edComboEdit, edUniComboEdit}) {
    Kind = K;
    G->SetColWidths(2, 140);
    G->SetRawCellText(2, 1, "abcdefghij");
    G->SetFocus();
    G->HideEditor();
    G->FocusCell(1, 1, true);
    // Both boxes are handled through their common base class, so one set of checks covers the
    // 8-bit and the wide one.
    TCustomComboBox* Box = K == edComboEdit ? static_cast<TCustomComboBox*>(G->EditCombo())
                                            : static_cast<TCustomComboBox*>(G->EditUniCombo());
    Box->Canvas()->SetFont(G->Font());
    // Just left of the end of the sixth character (the box's text starts
    // three pixels in): the caret goes after it.
    const Integer Into = 3 + Box->Canvas()->TextWidth("abcdef") - 1;
    const TRect R = G->CellRect(2, 1);
    Click(G, R.Left + Into, R.Top + R.Height() / 2);
    Application->ProcessMessages();
    ASSERT_TRUE(Box->Visible()) << K;
    EXPECT_TRUE(Box->Focused()) << K;
    EXPECT_EQ(Box->SelStart(), 6) << K;
    EXPECT_EQ(Box->SelLength(), 0) << K;
    EXPECT_FALSE(G->CaretFromMouse()) << "used once";
  }
}

TEST_F(GridEdit, AVerticallyCentredCellIsEditedCentred) {
  G->SetRowHeights(1, 90);
  G->SetColWidths(1, 100);
  G->SetColWidths(2, 100);
  G->SetRawCellText(1, 1, "top");
  G->SetRawCellText(2, 1, "middle");
  // Column 2 is centred by the application, the grid's default is the top.
  G->SetOnGetAlignment([](TObject*, Integer ARow, Integer ACol, TAlignment&, TVAlignment& V) {
    (void)ARow;
    // This event passes the row before the column, the reverse of the validation event. Leaving V
    // alone for the other columns keeps the grid's own alignment for them.
    if (ACol == 2) V = vtaCenter;
  });
  // EM_POSFROMCHAR gives the position of the first character inside the editor, so its Y shows
  // where the text really starts, whatever VCentre says. In a row 90 pixels high, a single centred
  // line begins well below 30.
  auto FirstLineTop = [&] { return LParamToPoint(Ed()->Perform(EM_POSFROMCHAR, 0, 0)).Y; };
  for (int Round = 0; Round < 2; ++Round) {  // the second time with the grid centred
    Open(2, 1);
    ASSERT_TRUE(Ed() && Ed()->Visible());
    ASSERT_TRUE(Ed()->WordWrap());
    EXPECT_TRUE(Ed()->VCentre()) << Round;
    EXPECT_GT(FirstLineTop(), 30) << Round;
    G->HideEditor();
    Open(1, 1);
    EXPECT_EQ(Ed()->VCentre(), Round == 1);
    if (Round == 0) EXPECT_LT(FirstLineTop(), 10) << "a top cell is edited from the top";
    else EXPECT_GT(FirstLineTop(), 30);
    G->HideEditor();
    // Set at the end of the pass, so it acts only on the second one, where column 1 must now be
    // centred as well.
    G->SetVAlignment(vtaCenter);
  }
}

TEST_F(GridEdit, EnterInTheEditorStoresAndMovesOnWithAdvanceOnEnter) {
  std::vector<std::string> Seen;
  G->SetOnCellValidate([&](TObject*, Integer C, Integer R, std::string& Value, bool&) {
    Seen.push_back(std::to_string(C) + "," + std::to_string(R) + " " + Value);
  });
  G->Navigation()->SetAdvanceOnEnter(true);
  G->Navigation()->SetAdvanceDirection(adTopBottom);
  // The check box waits at the bottom of the column the cursor walks down, for the step from row 3
  // further below.
  G->PlaceCellCheckBox(1, 4, false, false);
  Open(1, 1);
  Type(u"abc");
  // The key comes with its character, as from a keyboard. By the time the character arrives, the
  // editor may already be open on the next cell, and it must not be taken there as a second Enter.
  SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(G->RawCellText(1, 1), "abc");
  EXPECT_EQ(G->Row(), 2);
  ASSERT_TRUE(G->EditorMode()) << "the editor opens on the next cell";
  // The Enter's character did not end the next cell's edit: it is validated too.
  Type(u"de");
  SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(G->RawCellText(1, 2), "de");
  EXPECT_EQ(G->Row(), 3);
  EXPECT_EQ(Seen, (std::vector<std::string>{"1,1 abc", "1,2 de"}));
  // Shift+Enter goes back.
  Type(u"f");
  SendKeyStroke(VK_RETURN, {VK_SHIFT}, u"\r");
  EXPECT_EQ(G->RawCellText(1, 3), "f");
  EXPECT_EQ(G->Row(), 2);
  // Onto a check cell: it becomes current, once, and keeps its state.
  G->FocusCell(1, 3, true);
  G->ShowEditor();
  SendKeyStroke(VK_RETURN, {}, u"\r");
  Application->ProcessMessages();
  EXPECT_EQ(G->Row(), 4);
  // It starts as true, so the check fails if the state is never read. An Enter handled twice would
  // either pass row 4 or toggle the box.
  bool Checked = true;
  G->GetCellCheckState(1, 4, Checked);
  EXPECT_FALSE(Checked);
  // Without AdvanceOnEnter the cursor stays.
  G->Navigation()->SetAdvanceOnEnter(false);
  Open(2, 2);
  Type(u"x");
  SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(G->RawCellText(2, 2), "x");
  EXPECT_EQ(G->Row(), 2);
}

}  // namespace
