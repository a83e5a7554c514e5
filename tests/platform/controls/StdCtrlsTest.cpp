// The standard controls under simulated keyboard and mouse input.
#include "StdControlsTestSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/EditRect.h"
#include "platform/graphics/Gdi.h"
#include "tests/support/InkBounds.h"

namespace {

using StdCtrls = StdControlsTest;

// Magenta stands out from ordinary button colours, so finding it proves that this fill ran. The
// brush is never selected into the DC and can be deleted directly.
void FillSolidForTest(HDC Dc, const TRect& R) {
  HBRUSH B = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(Dc, R, B);
  DeleteObject(B);
}

TEST_F(StdCtrls, EditTakesTypedTextWithinItsLimitsAndReportsEachChange) {
  TDemoForm* F = ShownDemo(FForms);
  TEdit* E = F->Edit1;
  Click(E, 100, 10);  // after the text: the caret goes to the end
  ASSERT_TRUE(E->Focused());
  // The form data gives the edit the text LINE, so these two letters bring it to six characters.
  Type(u"ab");
  EXPECT_EQ(E->Text(), "LINEAB") << "CharCase upper converts what is typed";
  // Only two places are left of the eight, so c and d go in while e and f are dropped.
  Type(u"cdef");
  EXPECT_EQ(E->Text(), "LINEABCD") << "MaxLength 8 refuses the rest";
  // Six letters were typed but only four entries exist: a refused character reports no change.
  EXPECT_EQ(F->Log, (std::vector<std::string>{"edit:LINEA", "edit:LINEAB", "edit:LINEABC", "edit:LINEABCD"}));
  EXPECT_TRUE(E->Modified());
  SendKeyStroke(VK_BACK, {}, u"\b");
  EXPECT_EQ(E->Text(), "LINEABC");
  // Shift+Left twice selects the last two characters; typing replaces them.
  SendKeyStroke(VK_LEFT, {VK_SHIFT});
  // The caret stood at 7 after the backspace, so two steps back select positions 5 to 7.
  SendKeyStroke(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(E->SelStart(), 5);
  EXPECT_EQ(E->SelText(), "BC");
  SendKeyStroke('C', {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), "BC");
  Type(u"z");
  EXPECT_EQ(E->Text(), "LINEAZ");
  SendKeyStroke(VK_HOME);
  // Home has put the caret at 0 with nothing selected, so the copied BC is inserted in front and
  // replaces nothing.
  SendKeyStroke('V', {VK_CONTROL});
  EXPECT_EQ(E->Text(), "BCLINEAZ");
  // Set in code, the text reports a change but is not "modified" by the user.
  F->Log.clear();
  E->SetText("X");
  EXPECT_EQ(F->Log, std::vector<std::string>{"edit:X"});
  EXPECT_FALSE(E->Modified());
}

TEST_F(StdCtrls, ReadOnlyEditRefusesTypingButCopies) {
  TDemoForm* F = ShownDemo(FForms);
  TEdit* E = F->Edit1;
  E->SetReadOnly(true);
  E->SetFocus();
  E->SelectAll();
  // With the whole text selected, an accepted letter or Delete would wipe it, so an unchanged LINE
  // shows that both were refused.
  Type(u"q");
  SendKeyStroke(VK_DELETE);
  EXPECT_EQ(E->Text(), "LINE");
  SendKeyStroke('C', {VK_CONTROL});
  EXPECT_EQ(Clipboard()->AsText(), "LINE");
  EXPECT_TRUE(F->Log.empty());
}

// Where an edit's text lands: the ink of its black text inside the text rectangle.
TRect EditTextInk(TEdit* E) {
  // The scan is limited to the formatting rectangle, which keeps the edit's border out of the
  // measurement. Coordinates are relative to that rectangle during the scan and are shifted back
  // before returning, so results compare directly with what EM_GETRECT reports.
  const auto Img = GetWindowFrameImage(E->Handle());
  TRect R{};
  E->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&R));
  const TRect Ink = InkBounds(R.Width(), R.Height(), [&](Integer X, Integer Y) {
    // Only exact black counts as ink, so the edit's text has to be drawn in black.
    return PixelAt(Img, R.Left + X, R.Top + Y) == RGB(0, 0, 0);
  });
  return {Ink.Left + R.Left, Ink.Top + R.Top, Ink.Right + R.Left, Ink.Bottom + R.Top};
}

TEST_F(StdCtrls, EditAlignsAShortLineAndScrollsALongOneAsLeftAligned) {
  TForm* F = NewForm();
  auto* E = new TEdit(F);
  E->SetParent(F);
  E->SetBounds(10, 10, 200, 24);
  E->SetText("1234");
  F->Show();
  Application->ProcessMessages();
  TRect Text{};
  // The default formatting rectangle, taken once as the reference for each alignment and compared
  // again at the end.
  E->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Text));
  const TRect Left = EditTextInk(E);
  // The few pixels of tolerance leave room for blank columns beside the first glyph.
  ASSERT_LT(Left.Left, Text.Left + 3) << "left-aligned by default";
  const Integer Width = Left.Width();

  E->SetAlignment(taRightJustify);
  Application->ProcessMessages();
  const TRect Right = EditTextInk(E);
  EXPECT_GT(Right.Right, Text.Right - 4) << "the text ends at the right edge";
  EXPECT_LT(Right.Right, Text.Right) << "leaving a column for the caret";
  // An equal width shows that the same ink was moved, with nothing cut off at the edge.
  EXPECT_EQ(Right.Width(), Width);
  // A click left of the text puts the caret before it, one on its last digit
  // after the digit's middle behind it.
  Click(E, Text.Left + 2, 12);
  EXPECT_EQ(E->SelStart(), 0);
  Click(E, Right.Right - 1, 12);
  // Position 4 is the end of the four-character text.
  EXPECT_EQ(E->SelStart(), 4);

  E->SetAlignment(taCenter);
  Application->ProcessMessages();
  const TRect Centre = EditTextInk(E);
  // The gaps on both sides should match; three pixels are allowed for rounding and the caret's
  // column.
  EXPECT_NEAR(Centre.Left - Text.Left, Text.Right - Centre.Right, 3);

  // A line wider than the edit starts at the left edge whatever the alignment.
  E->SetAlignment(taRightJustify);
  // Sixty digits cannot fit in an edit 200 pixels wide.
  E->SetText(std::string(60, '8'));
  // The caret goes to the start so that the beginning of the long line is what is in view when the
  // ink is measured.
  E->SetSelStart(0);
  Application->ProcessMessages();
  EXPECT_LT(EditTextInk(E).Left, Text.Left + 3);

  // The formatting rectangle moves the aligned text with it.
  E->SetText("1234");
  TRect Narrow = Text;
  // Moving only the right side in by 50 pixels should carry the right-aligned text the same
  // distance.
  Narrow.Right -= 50;
  E->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&Narrow));
  Application->ProcessMessages();
  EXPECT_LT(EditTextInk(E).Right, Narrow.Right);
  EXPECT_GT(EditTextInk(E).Right, Narrow.Right - 4);
  E->Perform(EM_SETRECT, 0, 0);
  TRect Back{};
  E->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&Back));
  EXPECT_EQ(Back, Text) << "no rectangle gives the default back";
}

TEST_F(StdCtrls, MemoLinesAndTextAreOneAndEnterBreaksTheLine) {
  TDemoForm* F = ShownDemo(FForms);
  TMemo* M = F->Memo1;
  M->Lines()->Add("third");
  EXPECT_EQ(M->Text(), "first line\r\nsecond line\r\nthird");
  M->Lines()->Delete(0);
  EXPECT_EQ(M->Lines()->Strings(0), "second line");
  M->Lines()->BeginUpdate();
  M->Lines()->Clear();
  M->Lines()->Add("a");
  M->Lines()->Add("b");
  // The lines already hold a and b here, yet the text is still what it was before BeginUpdate.
  EXPECT_EQ(M->Text(), "second line\r\nthird") << "nothing reaches the memo inside the bracket";
  M->Lines()->EndUpdate();
  EXPECT_EQ(M->Text(), "a\r\nb");
  M->SetFocus();
  // X is 1 and Y is 0: just behind the "a" of the first line. Enter there leaves "a", an empty
  // line and "b", and the x goes into the empty one.
  M->SetCaretPos({1, 0});
  SendKeyStroke(VK_RETURN, {}, u"\r");
  Type(u"x");
  EXPECT_EQ(M->Lines()->Count(), 3);
  EXPECT_EQ(M->Lines()->Strings(1), "x");
  SendKeyStroke(VK_DOWN);
  EXPECT_EQ(M->CaretPos().Y, 2);
  SendKeyStroke(VK_UP);
  SendKeyStroke(VK_UP);
  EXPECT_EQ(M->CaretPos().Y, 0);
}

TEST_F(StdCtrls, EnterPressesTheDefaultButtonAndEscapeTheCancelButton) {
  TDemoForm* F = ShownDemo(FForms);
  // Focus is in an edit and not on a button, so the key has to reach the default button by way of
  // the form.
  F->Edit1->SetFocus();
  SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(F->Log, std::vector<std::string>{"ok"});
  EXPECT_EQ(F->ModalResult(), mrOk) << "the button hands its modal result to the form";
  // Cleared so that the cancel result below can only come from Escape.
  F->SetModalResult(mrNone);
  SendKeyStroke(VK_ESCAPE, {}, u"\x1b");
  EXPECT_EQ(F->ModalResult(), mrCancel);
}

TEST_F(StdCtrls, ClickingTheOkButtonEndsAModalForm) {
  TDemoForm* F = ShownDemo(FForms);
  // ShownDemo left the form visible; it is hidden so that ShowModal does the showing itself.
  F->Hide();
  // ShowModal does not return until the form is closed, so the click has to come from inside its
  // message loop. The helper window receives the message posted beforehand and clicks from there.
  HWND Helper = AllocateHWnd([&](TMessage& M) {
    if (M.Msg == WM_USER + 7) Click(F->Button1, 30, 12);
  });
  PostMessage(Helper, WM_USER + 7);
  EXPECT_EQ(F->ShowModal(), mrOk);
  EXPECT_EQ(F->Log, std::vector<std::string>{"ok"});
  // Released only after the modal loop has ended, since the click is made from this window's
  // handler.
  DeallocateHWnd(Helper);
}

TEST_F(StdCtrls, CheckBoxAndRadioButtonsToggleAsClickedAndTell) {
  TDemoForm* F = ShownDemo(FForms);
  // The box starts checked, so the first click clears it.
  Click(F->CheckBox1, 5, 8);
  EXPECT_FALSE(F->CheckBox1->Checked());
  SendKeyStroke(VK_SPACE, {}, u" ");
  EXPECT_TRUE(F->CheckBox1->Checked());
  EXPECT_EQ(F->Log, (std::vector<std::string>{"check:0", "check:1"}));
  F->CheckBox1->SetAllowGrayed(true);
  // With the gray state allowed, checked goes to unchecked and unchecked to grayed, where the
  // space key above went straight back to checked.
  F->CheckBox1->Toggle();
  EXPECT_EQ(F->CheckBox1->State(), cbUnchecked);
  F->CheckBox1->Toggle();
  EXPECT_EQ(F->CheckBox1->State(), cbGrayed);

  Click(F->RadioButton2, 5, 8);
  EXPECT_TRUE(F->RadioButton2->Checked());
  EXPECT_FALSE(F->RadioButton1->Checked());
  // Focus is on the second button after the click, so Up moves both the check and the focus to the
  // first.
  SendKeyStroke(VK_UP);
  EXPECT_TRUE(F->RadioButton1->Checked()) << "arrows walk the group";
  EXPECT_TRUE(F->RadioButton1->Focused());
}

TEST_F(StdCtrls, LabelAcceleratorFocusesItsControl) {
  TDemoForm* F = ShownDemo(FForms);
  // Focus starts elsewhere, so finding it in the edit proves that Alt+N moved it.
  F->Memo1->SetFocus();
  SendKeyStroke('N', {VK_MENU}, u"n");
  EXPECT_TRUE(F->Edit1->Focused());
}

TEST_F(StdCtrls, ListBoxSelectsByMouseAndKeys) {
  TDemoForm* F = ShownDemo(FForms);
  TListBox* L = F->ListBox1;
  // Style and multi-selection are set here because the test needs a plain single-selection list
  // whatever the form data says.
  L->SetStyle(lbStandard);
  L->SetMultiSelect(false);
  const TRect R1 = L->ItemRect(1);
  EXPECT_EQ(L->ItemAtPos({10, R1.Top + 2}, true), 1);
  // The list has three items and y = 75 lies below the last. Asked for existing items only, the
  // answer is -1; otherwise it is the item count, 3.
  EXPECT_EQ(L->ItemAtPos({10, 75}, true), -1);
  EXPECT_EQ(L->ItemAtPos({10, 75}, false), 3);
  Click(L, 10, R1.Top + 2);
  EXPECT_EQ(L->ItemIndex(), 1);
  EXPECT_TRUE(L->Selected(1));
  SendKeyStroke(VK_DOWN);
  EXPECT_EQ(L->ItemIndex(), 2);
  EXPECT_FALSE(L->Selected(1));
  SendKeyStroke(VK_DOWN);  // already last: no change, no click
  EXPECT_EQ(F->Log, (std::vector<std::string>{"list:1", "list:2"}));
  SendKeyStroke('A', {}, u"a");
  EXPECT_EQ(L->ItemIndex(), 0) << "a letter jumps to the item starting with it";
  // Valid indexes are 0 to 2, so 3 is just past the end.
  EXPECT_THROW(L->SetItemIndex(3), ERangeError);
  L->Items()->Delete(0);
  // The deleted item was the selected one, and the selection does not pass to its neighbour.
  EXPECT_EQ(L->ItemIndex(), -1);
}

TEST_F(StdCtrls, MultiSelectListBoxExtendsWithShiftAndTogglesWithCtrl) {
  TDemoForm* F = ShownDemo(FForms);
  TListBox* L = F->ListBox1;
  L->SetStyle(lbStandard);
  L->Items()->Add("Delta");
  // The distance between two item tops gives the row height. With a border of 2 pixels, 2 + n * H
  // + H / 2 is the middle of row n.
  const Integer H = L->ItemRect(1).Top - L->ItemRect(0).Top;
  Click(L, 10, 2 + H / 2);
  // The modifier travels in the mouse message's flags. The release omits MK_LBUTTON because the
  // button is then up.
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(L, 10, 2 + 2 * H + H / 2), MK_LBUTTON | MK_SHIFT);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(L, 10, 2 + 2 * H + H / 2), MK_SHIFT);
  // Shift extends from the clicked row 0 to row 2, so rows 0, 1 and 2 are selected; the Ctrl click
  // then takes out only row 1.
  EXPECT_EQ(L->SelCount(), 3);
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(L, 10, 2 + H + H / 2), MK_LBUTTON | MK_CONTROL);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(L, 10, 2 + H + H / 2), MK_CONTROL);
  EXPECT_EQ(L->SelCount(), 2);
  EXPECT_TRUE(L->Selected(0));
  EXPECT_FALSE(L->Selected(1));
  EXPECT_TRUE(L->Selected(2));
  EXPECT_FALSE(L->Selected(3));
  // Inserting before the selection keeps it with its items.
  L->Items()->Insert(0, "Zero");
  // The selected items 0 and 2 have moved to 1 and 3, and the new item is not selected.
  EXPECT_TRUE(L->Selected(1));
  EXPECT_TRUE(L->Selected(3));
  EXPECT_FALSE(L->Selected(0));
}

TEST_F(StdCtrls, OwnerDrawnListBoxAsksForItemHeightsAndDrawings) {
  TDemoForm* F = ShownDemo(FForms);
  TListBox* L = F->ListBox1;
  L->SetStyle(lbOwnerDrawVariable);
  L->SetMultiSelect(false);
  // Heights are 10, 20 and 30, so below the 2-pixel border the items begin at 2, 12 and 32.
  L->SetOnMeasureItem([](TWinControl*, Integer Index, Integer& Height) { Height = 10 + 10 * Index; });
  std::vector<std::pair<Integer, TRect>> Drawn;
  L->SetOnDrawItem([&](TWinControl* C, Integer Index, TRect R, TOwnerDrawState State) {
    Drawn.push_back({Index, R});
    auto* Box = static_cast<TListBox*>(C);
    Box->Canvas()->Brush()->SetColor(State.Contains(odSelected) ? clLime : clBlue);
    Box->Canvas()->FillRect(R);
  });
  // Selected before the repaint so that item 1 is drawn with odSelected and comes out lime, the
  // others blue.
  L->SetItemIndex(1);
  L->Repaint();
  // One call per item is expected, and the entries read below depend on that count.
  ASSERT_EQ(Drawn.size(), 3u);
  EXPECT_EQ(Drawn[0].second, Rect(2, 2, L->Width() - 2, 12));
  EXPECT_EQ(Drawn[1].second, Rect(2, 12, L->Width() - 2, 32));
  // Item 1 covers y from 12 up to but not including 32, so 31 still belongs to it and 33 to item
  // 2.
  EXPECT_EQ(L->ItemAtPos({5, 31}, true), 1);
  EXPECT_EQ(L->ItemAtPos({5, 33}, true), 2);
  auto Img = CaptureControlImage(L);
  EXPECT_EQ(PixelAt(Img, 40, 6), RGB(0, 0, 255));
  EXPECT_EQ(PixelAt(Img, 40, 20), RGB(0, 255, 0));
}

TEST_F(StdCtrls, TheHighlightedItemOfAnOpenListShowsItsText) {
  TDemoForm* F = ShownDemo(FForms);
  TComboBox* C = F->ComboBox1;
  C->SetItemIndex(1);
  Click(C, 10, 10);
  ASSERT_TRUE(C->DroppedDown());
  TWinControl* List = C->ListWindow();
  Application->ProcessMessages();
  auto Img = CaptureControlImage(List);
  const Integer H = C->ItemHeight();
  const COLORREF Text = ColorToRGB(clHighlightText), Back = ColorToRGB(clHighlight);
  Integer TextPixels = 0, BackPixels = 0;
  // Covers the row of item 1: the list has a one-pixel border, and one row of height H lies above.
  for (Integer Y = 1 + H; Y < 1 + 2 * H; ++Y)
    for (Integer X = 0; X < Img->Width; ++X) {
      // The mask drops the top byte so that only red, green and blue are compared.
      const COLORREF P = Img->GetColor(X, Y) & 0xFFFFFF;
      TextPixels += P == (Text & 0xFFFFFF);
      BackPixels += P == (Back & 0xFFFFFF);
    }
  EXPECT_GT(BackPixels, 0) << "the item is highlighted";
  EXPECT_GT(TextPixels, 5) << "its text is drawn in the highlight's text colour";
  C->SetDroppedDown(false);
}

TEST_F(StdCtrls, ComboBoxDropsDownAndTakesAChoiceFromItsList) {
  TDemoForm* F = ShownDemo(FForms);
  TComboBox* C = F->ComboBox1;
  std::vector<std::string> Events;
  C->SetOnDropDown([&](TObject*) { Events.push_back("dropdown"); });
  C->SetOnCloseUp([&](TObject*) { Events.push_back("closeup"); });
  C->SetOnClick([&](TObject*) { Events.push_back("click"); });
  Click(C, 10, 10);
  ASSERT_TRUE(C->DroppedDown());
  TWinControl* List = C->ListWindow();
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->ClientToScreen({0, 0}).Y, C->ClientToScreen({0, C->Height()}).Y + 1) << "the list opens below the box";
  const Integer H = C->ItemHeight();
  // The middle of the third row, which is item 2.
  Click(List, 10, 1 + 2 * H + H / 2);
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->ItemIndex(), 2);
  EXPECT_EQ(C->Text(), "Points map");
  // The list closes before the click is reported, so a click handler sees the box already closed.
  EXPECT_EQ(Events, (std::vector<std::string>{"dropdown", "closeup", "click"}));
  EXPECT_EQ(F->Log, (std::vector<std::string>{"combo-select:2", "combo-change:Points map"}));
  // Arrow keys step through the items as choices.
  F->Log.clear();
  SendKeyStroke(VK_UP);
  EXPECT_EQ(C->ItemIndex(), 1);
  SendKeyStroke(VK_HOME);
  EXPECT_EQ(C->Text(), "Plan graphs");
  // Up and Home each make a choice, and each choice logs a select and a change: two times two.
  EXPECT_EQ(F->Log.size(), 4u);
  // Alt+Down opens and Escape closes without a choice.
  SendKeyStroke(VK_DOWN, {VK_MENU});
  EXPECT_TRUE(C->DroppedDown());
  SendKeyStroke(VK_ESCAPE, {}, u"\x1b");
  EXPECT_FALSE(C->DroppedDown());
  // Still the item chosen with Home, so opening and cancelling altered nothing.
  EXPECT_EQ(C->ItemIndex(), 0);
}

TEST_F(StdCtrls, EditableComboBoxMatchesTypedTextToItems) {
  TDemoForm* F = ShownDemo(FForms);
  TComboBox* C = F->ComboBox1;
  C->SetStyle(csDropDown);
  C->SetFocus();
  // Selected so that the typed text replaces what the box held.
  C->SelectAll();
  Type(u"Map");
  EXPECT_EQ(C->Text(), "Map");
  // "Points map" contains the word, but only a match of the whole text selects an item.
  EXPECT_EQ(C->ItemIndex(), -1);
  C->SetText("points map");
  EXPECT_EQ(C->ItemIndex(), 2) << "items match case-insensitively";
}

TEST_F(StdCtrls, EditableComboBoxNamesTheCharacterAtAPointAndAClickPutsTheCaretThere) {
  TDemoForm* F = ShownDemo(FForms);
  TComboBox* C = F->ComboBox1;
  C->SetStyle(csDropDown);
  C->SetText("abcdefgh");
  // Widths are measured below with the box's own font, so they agree with the text as it is drawn.
  C->Canvas()->SetFont(C->Font());
  // The text starts a pixel inside the sunken edge.
  const Integer Left = 3, Y = C->Height() / 2;
  // Checks the start, the middle and the end; 8 is the length of the text, the position after its
  // last character.
  for (Integer I : {0, 3, 8}) {
    const Integer X = Left + C->Canvas()->TextWidth(std::string("abcdefgh").substr(0, size_t(I)));
    EXPECT_EQ(C->Perform(EM_CHARFROMPOS, 0, PointToLParam({X + 1, Y})), I) << I;
  }
  EXPECT_EQ(C->Perform(EM_CHARFROMPOS, 0, PointToLParam({C->Width() - 4, Y})), -1) << "on the button";
  EXPECT_EQ(C->Perform(EM_CHARFROMPOS, 0, PointToLParam({1, Y})), -1) << "on the edge";
  C->SetFocus();
  C->SelectAll();
  // One pixel left of the boundary behind the e is nearer to that boundary than to the one before
  // it, so the caret lands at 5.
  Click(C, Left + C->Canvas()->TextWidth("abcde") - 1, Y);
  EXPECT_FALSE(C->DroppedDown());
  EXPECT_EQ(C->SelStart(), 5);
  // The click also collapsed the selection made by SelectAll.
  EXPECT_EQ(C->SelLength(), 0);
  // A list-style box has no edit part.
  C->SetStyle(csDropDownList);
  // The same point gave 0 while the box was editable.
  EXPECT_EQ(C->Perform(EM_CHARFROMPOS, 0, PointToLParam({Left + 1, Y})), -1);
}

TEST_F(StdCtrls, ScrollBarStepsPagesAndStopsAtItsEnds) {
  TDemoForm* F = ShownDemo(FForms);
  TScrollBar* S = F->ScrollBar1;
  std::vector<TScrollCode> Codes;
  S->SetOnScroll([&](TObject*, TScrollCode Code, Integer&) { Codes.push_back(Code); });
  S->SetLargeChange(10);
  Click(S, S->Width() - 3, 8);  // the right arrow
  EXPECT_EQ(S->Position(), 21);
  Click(S, S->Width() - 20, 8);  // the track right of the thumb
  // A click on the track moves by LargeChange: 21 + 10 = 31. The arrow before it moved by a single
  // step.
  EXPECT_EQ(S->Position(), 31);
  S->SetFocus();
  SendKeyStroke(VK_END);
  EXPECT_EQ(S->Position(), 46) << "with a page the last position is Max - PageSize + 1";
  SendKeyStroke(VK_RIGHT);
  EXPECT_EQ(S->Position(), 46);
  // The last key press found the bar already at its end, so it adds no entry.
  EXPECT_EQ(F->Log, (std::vector<std::string>{"scroll:21", "scroll:31", "scroll:46"}));
  ASSERT_GE(Codes.size(), 3u);
  EXPECT_EQ(Codes[0], scLineDown);
  // One click on the arrow reports the step first and then the end of scrolling.
  EXPECT_EQ(Codes[1], scEndScroll);
  // The arguments are position, minimum and maximum, and a maximum of 5 below a minimum of 10 is
  // refused.
  EXPECT_THROW(S->SetParams(0, 10, 5), EInvalidOperation);
}

TEST_F(StdCtrls, OwnerDrawnButtonAsksToBeDrawn) {
  TForm* Form = NewForm();
  auto* B = new TButton(Form);
  B->SetParent(Form);
  B->SetBounds(10, 10, 80, 30);
  B->SetOwnerDraw(true);
  DRAWITEMSTRUCT Seen;
  bool Asked = false;
  // Wraps the button's existing window procedure, kept in Old. Messages other than the drawing
  // request must still go there, or the button would lose its normal behaviour.
  B->SetWindowProc([&, Old = B->WindowProc()](TMessage& M) {
    if (M.Msg == CN_DRAWITEM) {
      // The structure is copied because the checks run after the message has been handled.
      Seen = *reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
      Asked = true;
      FillSolidForTest(Seen.hDC, Seen.rcItem);
      // Returns without calling Old, so the button's own handler does not draw over the fill.
      return;
    }
    Old(M);
  });
  Form->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(Asked);
  EXPECT_EQ(Seen.CtlType, static_cast<Cardinal>(ODT_BUTTON));
  // The rectangle is in the button's own coordinates: it starts at 0, 0 although the button sits
  // at 10, 10 on the form.
  EXPECT_EQ(Seen.rcItem, Rect(0, 0, 80, 30));
  EXPECT_EQ(PixelAt(CaptureControlImage(B), 40, 15), RGB(255, 0, 255));
}

}  // namespace
