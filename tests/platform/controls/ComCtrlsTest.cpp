// Page controls, speed buttons, tree views, up-downs, track bars, splitters,
// panels and the other controls of the demonstration form under input.
#include "StdControlsTestSupport.h"
#include "platform/classes/ClassRegistry.h"

namespace {

using ComCtrls = StdControlsTest;

// Drives the controls of a form with simulated mouse and key input and with direct property calls,
// then compares their state, the order of their events and the pixels they paint. Apart from the
// last test, each one starts from a freshly shown demonstration form, whose own handlers append to
// F->Log; lambdas set in a test count or record further events. Mouse positions are given relative
// to a control, and ScreenOf turns them into screen points when the test sends the press, move and
// release itself. Where work is left in the message queue, ProcessMessages has to run before the
// result is checked.
TEST_F(ComCtrls, ClickingATabSwitchesPagesUnlessRefused) {
  TDemoForm* F = ShownDemo(FForms);
  TPageControl* P = F->PageControl1;
  std::vector<std::string> Sheets;
  F->TabSheet1->SetOnShow([&](TObject*) { Sheets.push_back("show1"); });
  F->TabSheet2->SetOnHide([&](TObject*) { Sheets.push_back("hide2"); });
  const TRect Tab0 = P->TabRect(0);
  F->AllowPageChange = false;
  Click(P, Tab0.Left + 5, Tab0.Top + 5);
  EXPECT_EQ(P->ActivePage(), F->TabSheet2);
  F->AllowPageChange = true;
  Click(P, Tab0.Left + 5, Tab0.Top + 5);
  EXPECT_EQ(P->ActivePage(), F->TabSheet1);
  EXPECT_TRUE(F->TabSheet1->Visible());
  EXPECT_FALSE(F->TabSheet2->Visible());
  // The refused click also asked first, so there are two page-changing entries but only one page
  // change.
  EXPECT_EQ(F->Log, (std::vector<std::string>{"page-changing", "page-changing", "page:0"}));
  // The new sheet is shown before the old one is hidden.
  EXPECT_EQ(Sheets, (std::vector<std::string>{"show1", "hide2"}));
  // The sheet fills the area under the tabs.
  const TRect D = P->DisplayRect();
  EXPECT_EQ(F->TabSheet1->BoundsRect(), D);
  // Ctrl+Tab moves on, past the hidden tab.
  F->Edit1->SetFocus();
  // From TabSheet1 the first step reaches TabSheet2; the second passes over TabSheet3 and wraps
  // round to TabSheet1.
  P->SelectNextPage(true);
  EXPECT_EQ(P->ActivePage(), F->TabSheet2);
  P->SelectNextPage(true);
  EXPECT_EQ(P->ActivePage(), F->TabSheet1) << "TabSheet3's tab is hidden";
  EXPECT_EQ(P->IndexOfTabAt(Tab0.Left + 5, Tab0.Top + 5), 0);
  // TabIndex counts only tabs that are shown, so a hidden one has -1 although its sheet is still a
  // page.
  EXPECT_EQ(F->TabSheet3->TabIndex(), -1);
}

TEST_F(ComCtrls, SheetsMoveBetweenPageControls) {
  TDemoForm* F = ShownDemo(FForms);
  auto* Other = new TPageControl(F);
  Other->SetParent(F);
  Other->SetBounds(10, 420, 300, 120);
  // One call does the whole move: both page lists, the sheet's parent and the active page of each
  // control.
  F->TabSheet2->SetPageControl(Other);
  // TabSheet1 and TabSheet3 remain; a sheet with a hidden tab still counts.
  EXPECT_EQ(F->PageControl1->PageCount(), 2);
  EXPECT_EQ(Other->PageCount(), 1);
  EXPECT_EQ(F->TabSheet2->Parent(), Other);
  EXPECT_EQ(Other->ActivePage(), F->TabSheet2) << "the first page of a control becomes active";
  EXPECT_NE(F->PageControl1->ActivePage(), F->TabSheet2) << "the old control picked another page";
  EXPECT_EQ(F->PageControl1->ActivePage(), F->TabSheet1);
  EXPECT_EQ(F->TreeView1->Parent(), F->TabSheet2) << "the sheet's controls go with it";
  // The order was TabSheet1, TabSheet3. Moving the first to index 1 leaves TabSheet3 at index 0.
  F->TabSheet1->SetPageIndex(1);
  EXPECT_EQ(F->PageControl1->Pages(0), F->TabSheet3);
  // Deleting a sheet takes it out of its page control. The form's field is cleared by hand so that
  // it does not point at freed memory.
  delete F->TabSheet1;
  F->TabSheet1 = nullptr;
  EXPECT_EQ(F->PageControl1->PageCount(), 1);
  EXPECT_THROW(F->PageControl1->Pages(1), ERangeError);
}

TEST_F(ComCtrls, GroupedSpeedButtonsLatchOneAtATime) {
  TDemoForm* F = ShownDemo(FForms);
  Click(F->SpeedButton2, 10, 10);
  EXPECT_TRUE(F->SpeedButton2->Down());
  EXPECT_FALSE(F->SpeedButton1->Down());
  // The button is already down, so this click changes no state, yet it still reaches the handler.
  // That is why three clicks leave three log entries.
  Click(F->SpeedButton2, 10, 10);
  EXPECT_TRUE(F->SpeedButton2->Down()) << "without AllowAllUp a down button stays down";
  F->SpeedButton1->SetAllowAllUp(true);
  EXPECT_TRUE(F->SpeedButton2->AllowAllUp()) << "AllowAllUp is shared by the group";
  Click(F->SpeedButton2, 10, 10);
  EXPECT_FALSE(F->SpeedButton2->Down());
  EXPECT_EQ(F->Log, (std::vector<std::string>{"speed:r", "speed:r", "speed:r"}));
  // A press that leaves the button before release does not click.
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(F->SpeedButton1, 5, 5), MK_LBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(F->SpeedButton1, 60, 5), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(F->SpeedButton1, 60, 5));
  EXPECT_EQ(F->Log.size(), 3u);
  EXPECT_FALSE(F->SpeedButton1->Down());
  // An ungrouped button never stays down.
  F->SpeedButton1->SetGroupIndex(0);
  F->SpeedButton1->SetDown(true);
  EXPECT_FALSE(F->SpeedButton1->Down());
}

TEST_F(ComCtrls, ToolBarLaysOutItsButtonsAndChecksCheckButtons) {
  TDemoForm* F = ShownDemo(FForms);
  TToolBar* B = F->ToolBar1;
  ASSERT_EQ(B->ButtonCount(), 2);
  EXPECT_EQ(B->Buttons(0), F->ToolButton1);
  // Rect takes edges, not sizes: the button is 23 wide and 22 high, starting 2 below the top.
  EXPECT_EQ(F->ToolButton1->BoundsRect(), Rect(0, 2, 23, 24));
  EXPECT_EQ(F->SpeedButton1->Left(), 31) << "other controls take their place in the row";
  Click(F->ToolButton1, 5, 5);
  EXPECT_TRUE(F->ToolButton1->Down());
  EXPECT_EQ(F->Log, std::vector<std::string>{"tool"});
  B->SetButtonWidth(30);
  EXPECT_EQ(F->ToolButton1->Width(), 30);
  // The buttons grew from 23 to 30, so what follows moves by the same 7 pixels, from 31 to 38.
  EXPECT_EQ(F->SpeedButton1->Left(), 38);
}

TEST_F(ComCtrls, TreeViewNodesExpandSelectAndDelete) {
  TDemoForm* F = ShownDemo(FForms);
  TTreeView* T = F->TreeView1;
  TTreeNodes* N = T->Items();
  int Data = 7;
  // The node keeps the bare pointer, so Data has to outlive its use through the node.
  TTreeNode* Lines = N->AddObject(nullptr, "Lines", &Data);
  TTreeNode* L1 = N->AddChild(Lines, "Line 1");
  TTreeNode* L2 = N->AddChild(Lines, "Line 2");
  TTreeNode* St = N->AddChild(L1, "Station 5");
  // Add makes a sibling of the given node, AddChild a child of it, so Points stands beside Lines
  // on the top level.
  N->Add(Lines, "Points");
  EXPECT_EQ(N->Count(), 5);
  EXPECT_EQ(N->Item(3), L2) << "absolute order is depth first";
  EXPECT_EQ(St->Level(), 2);
  EXPECT_EQ(St->AbsoluteIndex(), 2);
  EXPECT_EQ(Lines->Data(), &Data);
  EXPECT_EQ(L1->getNextSibling(), L2);
  EXPECT_FALSE(St->IsVisible());
  // Clicking a row selects it; keys walk the shown rows.
  T->SetFocus();
  const TRect R0 = T->NodeRect(Lines, false);
  Click(T, 60, R0.Top + 3);
  EXPECT_EQ(T->Selected(), Lines);
  // The right key opens the node without moving the selection, so it adds no entry to the log.
  SendKeyStroke(VK_RIGHT);
  EXPECT_TRUE(Lines->Expanded());
  SendKeyStroke(VK_DOWN);
  EXPECT_EQ(T->Selected(), L1);
  SendKeyStroke(VK_DOWN);
  EXPECT_EQ(T->Selected(), L2) << "Line 1 is collapsed: its station is skipped";
  EXPECT_EQ(F->Log, (std::vector<std::string>{"tree:Lines", "tree:Line 1", "tree:Line 2"}));
  EXPECT_EQ(T->GetNodeAt(5, T->NodeRect(L2, false).Top + 2), L2);
  // Collapsing over the selection moves it to the collapsed node.
  Lines->Collapse(false);
  EXPECT_EQ(T->Selected(), Lines);
  std::vector<std::string> Deleted;
  T->SetOnDeletion([&](TObject*, TTreeNode* Node) { Deleted.push_back(Node->Text()); });
  L1->Delete();
  EXPECT_EQ(Deleted, (std::vector<std::string>{"Station 5", "Line 1"}));
  EXPECT_EQ(Lines->Count(), 1);
  EXPECT_THROW(Lines->Item(1), EListError);
  // A null target makes the node a top-level one.
  L2->MoveTo(nullptr, naAdd);
  EXPECT_EQ(L2->Parent(), nullptr);
  // A node cannot become its own child: that would cut the branch off from the tree in a loop.
  EXPECT_THROW(Lines->MoveTo(Lines, naAddChild), EInvalidOperation);
  T->SetSortType(stText);
  EXPECT_EQ(N->GetFirstNode()->Text(), "Line 2");
}

TEST_F(ComCtrls, UpDownStepsItsAssociateAndWraps) {
  TDemoForm* F = ShownDemo(FForms);
  TUpDown* U = F->UpDown1;
  EXPECT_EQ(U->Left(), F->Edit2->Left() + F->Edit2->Width()) << "placed beside its associate";
  std::vector<TUDBtnType> Clicks;
  U->SetOnClick([&](TObject*, TUDBtnType B) { Clicks.push_back(B); });
  // The upper half steps up, from 5 to 6; a click near the bottom edge steps down.
  Click(U, 5, 3);
  EXPECT_EQ(U->Position(), 6);
  EXPECT_EQ(F->Edit2->Text(), "6");
  // The keys go to the edit, which has the focus, and still move the up-down joined to it.
  F->Edit2->SetFocus();
  for (int I = 0; I < 4; ++I) SendKeyStroke(VK_UP);
  EXPECT_EQ(U->Position(), 10);
  SendKeyStroke(VK_UP);
  // One step past 10 lands on 0, and the click on the lower half then goes from 0 back to 10.
  EXPECT_EQ(U->Position(), 0) << "Wrap goes round past Max";
  Click(U, 5, U->Height() - 3);
  EXPECT_EQ(U->Position(), 10);
  // Key steps count as clicks too: one click, five keys and one more click make 7.
  EXPECT_EQ(Clicks.size(), 7u);
  EXPECT_EQ(Clicks.back(), btPrev);
  U->SetOnChanging([](TObject*, bool& Allow) { Allow = false; });
  U->Step(btPrev);
  EXPECT_EQ(U->Position(), 10);
  // A value set in code does not wrap: 500 leaves the position at 10.
  U->SetPosition(500);
  EXPECT_EQ(U->Position(), 10);
}

TEST_F(ComCtrls, TrackBarFollowsKeysAndClicks) {
  TDemoForm* F = ShownDemo(FForms);
  TTrackBar* T = F->TrackBar1;
  int Changes = 0;
  T->SetOnChange([&](TObject*) { ++Changes; });
  T->SetFocus();
  SendKeyStroke(VK_RIGHT);
  SendKeyStroke(VK_NEXT);
  EXPECT_EQ(T->Position(), 10);
  SendKeyStroke(VK_END);
  EXPECT_EQ(T->Position(), 20);
  SendKeyStroke(VK_RIGHT);
  // The last right key came when the position was already 20, so only three of the four keys
  // caused a change.
  EXPECT_EQ(Changes, 3);
  Click(T, 14, 12);  // left end of the channel: a page towards it
  // A page is 2 here, so one click to the left of the thumb goes from 20 to 18.
  EXPECT_EQ(T->Position(), 18);
  EXPECT_EQ(T->PositionAt({T->Width() / 2, 12}), 10);
  // The new minimum lies above the current 18, so the position is pulled up to 30.
  T->SetMin(30);
  EXPECT_EQ(T->Position(), 30);
}

TEST_F(ComCtrls, SplitterDragResizesTheControlBeforeIt) {
  TDemoForm* F = ShownDemo(FForms);
  F->PageControl1->SetActivePage(F->TabSheet1);
  // The switch of page has to be laid out first, so that the splitter stands at its real place
  // before the drag starts.
  Application->ProcessMessages();
  TSplitter* S = F->Splitter1;
  ASSERT_EQ(S->Left(), 100);
  int Moved = 0;
  S->SetOnMoved([&](TObject*) { ++Moved; });
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(S, 1, 20));
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(S, 1, 20), MK_LBUTTON);
  // The control to resize is chosen on the press: the panel that ends where the splitter begins.
  EXPECT_EQ(S->ResizeControl(), F->Panel2);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(S, 41, 20), MK_LBUTTON);
  EXPECT_EQ(F->Panel2->Width(), 100) << "the line moves; the panel waits for the release";
  // The splitter has not moved yet, so this is the same screen point as in the move before it.
  // From 1 to 41 is 40 pixels, and 100 becomes 140.
  SendMouseInput(WM_LBUTTONUP, ScreenOf(S, 41, 20));
  EXPECT_EQ(F->Panel2->Width(), 140);
  EXPECT_EQ(S->Left(), 140);
  EXPECT_EQ(Moved, 1);
  // Never below MinSize; a drag far past it snaps the control shut.
  S->SetMinSize(50);
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(S, 1, 20), MK_LBUTTON);
  // 100 pixels back from 140 would give 40. That is only a little under the minimum, so the width
  // is held at 50.
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(S, -99, 20), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(S, -99, 20));
  EXPECT_EQ(F->Panel2->Width(), 50);
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(S, 1, 20), MK_LBUTTON);
  // Now the splitter is at 50 and moves 41 back, which would leave 9. That is far enough below 50
  // to close the panel altogether.
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(S, -40, 20), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(S, -40, 20));
  EXPECT_EQ(F->Panel2->Width(), 0);
}

TEST_F(ComCtrls, PanelFrameAndCaptionPaintAndTheClientShrinks) {
  TDemoForm* F = ShownDemo(FForms);
  TPanel* P = F->Panel1;
  EXPECT_EQ(P->FrameWidth(), 4);
  // Without a caption no text can cover the pixels probed below.
  P->SetCaption("");
  P->Repaint();
  auto Img = CaptureControlImage(P);
  EXPECT_EQ(PixelAt(Img, 0, 10), static_cast<COLORREF>(ColorToRGB(clBtnHighlight))) << "raised outer bevel";
  EXPECT_EQ(PixelAt(Img, P->Width() - 1, 10), static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
  // The frame is 4 wide, so column 3 is its innermost one. A raised bevel is light on the left and
  // dark on the right, a lowered one the other way round.
  EXPECT_EQ(PixelAt(Img, 3, 10), static_cast<COLORREF>(ColorToRGB(clBtnShadow))) << "lowered inner bevel";
  auto* Child = new TPanel(F);
  Child->SetParent(P);
  Child->SetAlign(alClient);
  EXPECT_EQ(Child->BoundsRect(), Rect(4, 4, P->Width() - 4, P->Height() - 4));
}

TEST_F(ComCtrls, RadioGroupChecksItsItemAndClicks) {
  TDemoForm* F = ShownDemo(FForms);
  TRadioGroup* G = F->RadioGroup1;
  int Clicks = 0;
  G->SetOnClick([&](TObject*) { ++Clicks; });
  Click(G->Buttons(0), 5, 8);
  EXPECT_EQ(G->ItemIndex(), 0);
  EXPECT_FALSE(G->Buttons(2)->Checked());
  EXPECT_EQ(Clicks, 1);
  G->SetItemIndex(1);
  EXPECT_TRUE(G->Buttons(1)->Checked());
  EXPECT_EQ(Clicks, 1) << "set in code it does not click";
  G->Items()->Delete(2);
  EXPECT_EQ(G->ButtonCount(), 2);
  // Deleting an item removed its button as well, so only 0 and 1 are valid now.
  EXPECT_THROW(G->SetItemIndex(2), ERangeError);
  EXPECT_GT(G->Buttons(1)->Left(), G->Buttons(0)->Left()) << "two columns";
}

TEST_F(ComCtrls, StatusBarPanelsAndSimpleText) {
  TDemoForm* F = ShownDemo(FForms);
  TStatusBar* S = F->StatusBar1;
  EXPECT_EQ(S->PanelRect(1).Left, 200);
  EXPECT_EQ(S->PanelRect(1).Right, S->Width() - 2) << "the last panel runs to the end";
  S->Panels()->Items(0)->SetText("Reading line 4");
  S->SetSimplePanel(true);
  S->SetSimpleText("Busy");
  // Panels can be added while the simple text is showing; the list is kept and appears again once
  // SimplePanel is off.
  TStatusPanel* P = S->Panels()->Add();
  P->SetStyle(psOwnerDraw);
  S->SetSimplePanel(false);
  bool Drawn = false;
  S->SetOnDrawPanel([&](TStatusBar*, TStatusPanel* Panel, const TRect&) { Drawn = Panel == P; });
  S->Repaint();
  EXPECT_TRUE(Drawn);
  EXPECT_EQ(S->Panels()->Count(), 3);
}

TEST_F(ComCtrls, StatusBarTextsAreDrawnInTheBarsFont) {
  // What the bar's font measures is what the panel shows: a panel sized to
  // its text holds it whole.
  TDemoForm* F = ShownDemo(FForms);
  TStatusBar* S = F->StatusBar1;
  const std::string Text = "No map: no triangles: the points have no extent";
  S->Panels()->Items(0)->SetText(Text);
  S->Panels()->Items(0)->SetWidth(S->Width() - 40);
  S->Repaint();
  auto Img = CaptureControlImage(S);
  ASSERT_TRUE(Img);
  Integer Left = -1, Right = -1;
  // Only pixels of exactly the font's colour count as ink, so blended edge pixels are not seen.
  const COLORREF Ink = static_cast<COLORREF>(ColorToRGB(S->Font()->Color()));
  // Goes through the columns from left to right, so Left keeps the first column with ink and Right
  // ends at the last. Two rows are left out at the top and at the bottom. If nothing is found,
  // both stay -1.
  for (Integer X = 0; X < S->Width() - 40; ++X)
    for (Integer Y = 2; Y < S->Height() - 2; ++Y)
      if (PixelAt(Img, X, Y) == Ink) {
        if (Left < 0) Left = X;
        Right = X;
      }
  // This bitmap only lends a canvas to measure with, so its size does not matter.
  TBitmap Measure;
  Measure.SetSize(4, 4);
  Measure.Canvas()->Font()->Assign(S->Font());
  const Integer Width = Measure.Canvas()->TextWidth(Text);
  ASSERT_GE(Left, 0);
  EXPECT_LE(Right - Left + 1, Width) << "ink " << Left << ".." << Right << ", measured " << Width;
  // Both ends are inclusive, hence the + 1. Ink may fall short of the measured width by up to 6
  // pixels, for the space around the outer letters and their blended edges.
  EXPECT_GE(Right - Left + 1, Width - 6);
}

TEST_F(ComCtrls, SpinAndMaskedEditsKeepTheirRules) {
  TDemoForm* F = ShownDemo(FForms);
  TSpinEdit* S = F->SpinEdit1;
  S->SetFocus();
  SendKeyStroke(VK_UP);
  EXPECT_EQ(S->Value(), 31);
  S->SetValue(100);
  // A value above the range is cut to the upper bound, 60.
  EXPECT_EQ(S->Value(), 60);
  S->SetText("abc");
  EXPECT_EQ(S->Value(), 1) << "text that is no number reads as the lower bound";
  // This point near the top right corner is on the up button: 1 becomes 2.
  Click(S, S->Width() - 5, 4);
  EXPECT_EQ(S->Value(), 2);

  TMaskEdit* M = F->MaskEdit1;
  EXPECT_EQ(M->Text(), "12/05/2024");
  M->SetFocus();
  M->SetSelStart(0);
  M->SetSelLength(0);
  // Typing overwrites the slots from the start: 3 replaces 1, x is dropped without moving on, and
  // 1 replaces 2.
  Type(u"3x1");
  EXPECT_EQ(M->EditText(), "31/05/2024") << "the letter does not fit a digit slot";
  SendKeyStroke(VK_END);
  SendKeyStroke(VK_BACK, {}, u"\b");
  // Backspace blanks the slot instead of closing the gap, so the separators stay where they are.
  // An incomplete date then fails validation.
  EXPECT_EQ(M->EditText(), "31/05/202_");
  EXPECT_THROW(M->ValidateEdit(), EDBEditError);
  M->SetText("1/2");
  // A separator in the text moves on to the next part, leaving the rest of the current one blank.
  EXPECT_EQ(M->EditText(), "1_/2_/____");
  // The > raises ab to AB, and the hyphen comes from the mask, not from the input. In the next
  // case five digits fill seven slots, so two stay blank.
  EXPECT_EQ(FormatMaskText("!>LL-000;0;_", "ab123"), "AB-123");
  EXPECT_EQ(FormatMaskText("000-0000;0;_", "55512"), "555-12__");
}

TEST_F(ComCtrls, DateTimePickerStepsAndKeepsItsRange) {
  TDemoForm* F = ShownDemo(FForms);
  TDateTimePicker* D = F->DateTimePicker1;
  int Changes = 0;
  D->SetOnChange([&](TObject*) { ++Changes; });
  D->SetFocus();
  SendKeyStroke(VK_UP);
  // The whole part counts days and the fraction is the time of day, so a step of one day keeps the
  // .5, which is noon.
  EXPECT_DOUBLE_EQ(D->DateTime(), 45001.5);
  D->SetMaxDate(45001.0);
  SendKeyStroke(VK_UP);
  EXPECT_DOUBLE_EQ(D->DateTime(), 45001.5) << "the last day allowed, at the same time of day";
  EXPECT_THROW(D->SetMinDate(45002.0), EInvalidOperation);
  SendKeyStroke(VK_SPACE, {}, u" ");
  EXPECT_TRUE(D->Checked());
  // The first step and the space that ticked the box are the two changes.
  EXPECT_EQ(Changes, 2) << "the step held back at the limit changed nothing";
  D->SetKind(dtkTime);
  D->SetTime(0.5);
  SendKeyStroke(VK_DOWN);  // an hour back
  // Noon is 12/24 of a day; an hour earlier is 11/24.
  EXPECT_NEAR(D->Time(), 11.0 / 24, 1e-9);
}

TEST_F(ComCtrls, ScrollBoxScrollsItsChildrenIntoView) {
  TDemoForm* F = ShownDemo(FForms);
  TScrollBox* B = F->ScrollBox1;
  B->UpdateScrollBars();
  EXPECT_TRUE(B->VertScrollBar()->IsScrollBarVisible()) << "the button lies below the visible part";
  B->ScrollInView(F->BitBtn1);
  EXPECT_GT(B->VertScrollBar()->Position(), 0);
  EXPECT_GE(F->BitBtn1->Top(), 0);
  EXPECT_LE(F->BitBtn1->Top() + F->BitBtn1->Height(), B->ClientHeight());
  B->VertScrollBar()->SetPosition(0);
  // Top is measured from the visible area and so changes while scrolling. Only at position 0 does
  // it equal the stored 150.
  EXPECT_EQ(F->BitBtn1->Top(), 150) << "scrolled back, the child is where the form put it";
  B->VertScrollBar()->SetPosition(-50);
  EXPECT_EQ(B->VertScrollBar()->Position(), 0);
}

TEST_F(ComCtrls, LabelFitsItsCaptionAndImageDrawsOnItsPicture) {
  TDemoForm* F = ShownDemo(FForms);
  TLabel* L = F->Label1;
  const Integer W = L->Width();
  L->SetCaption("&Name of the survey line:");
  EXPECT_GT(L->Width(), W) << "AutoSize widens the label";
  L->SetAutoSize(false);
  L->SetCaption("x");
  // With AutoSize off the label keeps its last width, even for a single letter.
  EXPECT_GT(L->Width(), W);
  TImage* I = F->Image1;
  I->Canvas()->Brush()->SetColor(clRed);
  I->Canvas()->FillRect(Rect(0, 0, 50, 50));
  EXPECT_EQ(I->Picture()->Width(), 50) << "an empty picture becomes a bitmap of the control's size";
  I->Repaint();
  EXPECT_EQ(PixelAt(CaptureControlImage(I), 25, 25), RGB(255, 0, 0));
  I->Picture()->SetGraphic(nullptr);
  // Asking the empty picture for its metafile makes it hold one. The image can then give out no
  // canvas, since it draws only on a bitmap.
  I->Picture()->Metafile();
  EXPECT_THROW(I->Canvas(), EInvalidOperation);
}

}  // namespace

namespace {

TEST_F(ComCtrls, SpeedButtonCaptionInTheSymbolFaceShowsGreek) {
  // The main window's "r" and "s" buttons rely on this to show rho and sigma.
  TForm* F = NewForm(100, 100, 200, 100);
  auto MakeButton = [F](Integer Left, const char* Face, const char* Caption) {
    auto* B = new TSpeedButton(F);
    B->SetParent(F);
    B->SetBounds(Left, 10, 23, 22);
    B->Font()->SetName(Face);
    B->Font()->SetHeight(-13);
    B->SetCaption(Caption);
    return B;
  };
  MakeButton(10, "Symbol", "r");
  MakeButton(50, "DejaVu Sans", "\xCF\x81");  // rho
  MakeButton(90, "DejaVu Sans", "r");
  F->Show();
  Application->ProcessMessages();
  auto Image = CaptureControlImage(F);
  ASSERT_TRUE(Image);
  // Compares two buttons pixel by pixel over their 23 by 22 area; A and B are their left edges.
  // The buttons differ only in face and caption, so a difference comes from the letter drawn.
  auto SameFace = [&](Integer A, Integer B) {
    for (Integer Y = 10; Y < 32; ++Y)
      for (Integer X = 0; X < 23; ++X)
        if (Image->GetColor(A + X, Y) != Image->GetColor(B + X, Y)) return false;
    return true;
  };
  EXPECT_TRUE(SameFace(10, 50));
  // Guards the check above: if the captions were not painted at all, every pair would look the
  // same.
  EXPECT_FALSE(SameFace(10, 90));
}

}  // namespace
