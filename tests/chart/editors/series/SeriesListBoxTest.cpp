// The series list box: check boxes and radio buttons, deleting with its
// question and protected series, renaming, the colour column, the hand
// cursor, reordering by dragging, changing the type through the gallery
// hook, and following the chart's series events.
#include "tests/chart/editors/SeriesEditTestSupport.h"

#include "chart/editors/series/PlotLisB.h"
#include "platform/controls/Dialogs.h"

namespace {

// The list box is tested on a visible form with three line series, A, B and C, which start as rows
// 0, 1 and 2. Tests drive it by method calls or by mouse and key input aimed with At, then compare
// the rows with the chart, since each must follow changes in the other. Callbacks record the
// series they are given, and dialog answers are queued before the action that asks. Rows and chart
// indexes agree only while no series is hidden from editors.
class SeriesListBoxTest : public SeriesEditTest {
protected:
  void SetUp() override {
    SeriesEditTest::SetUp();
    A = AddSeries("Apparent resistivity");
    B = AddSeries("Voltage");
    C = AddSeries("Conductivity");
    List = new TChartListBox(Form);
    List->SetParent(Form);
    List->SetBounds(210, 0, 300, 200);
    List->SetChart(Chart);
    Form->Show();
    // Pending messages are handled before the test starts, so the list is shown and painted before
    // mouse input or pixel reads depend on it.
    Application->ProcessMessages();
  }
  void TearDown() override {
    // The hooks are globals that outlive the fixture. Without the reset, a hook set by one test
    // would still answer in the next.
    AddSeriesGalleryHook = nullptr;
    ChangeSeriesTypeHook = nullptr;
    SeriesEditTest::TearDown();
  }
  // The client point of a row's column (middle of the row).
  TPoint At(Integer Row, Integer Column, Integer Dx = 4) const {
    const TRect R = List->ItemRect(Row);
    return {List->ColumnLeft(Column) + Dx, (R.Top + R.Bottom) / 2};
  }
  // The item index is taken from the first row listed, so the list of rows must not be empty.
  void Select(std::initializer_list<Integer> Rows) {
    List->ClearSelection();
    for (Integer R : Rows) List->SetSelected(R, true);
    List->SetItemIndex(*Rows.begin());
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> R;
    for (Integer I = 0; I < List->Count(); ++I) R.push_back(List->Items()->Strings(I));
    return R;
  }
  TChartListBox* List = nullptr;
  // These are plain pointers: once a test deletes a series or converts its class, the pointer may
  // no longer be dereferenced.
  TLineSeries *A = nullptr, *B = nullptr, *C = nullptr;
};

}  // namespace

TEST_F(SeriesListBoxTest, ListsTheChartsSeriesAndFollowsItsEvents) {
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Apparent resistivity", "Voltage", "Conductivity"}));
  // The first row is selected without any call from the test.
  EXPECT_EQ(List->SelectedSeries(), A);
  EXPECT_EQ(List->SeriesAtRow(3), nullptr);
  EXPECT_EQ(List->SeriesAtRow(-1), nullptr);
  // The character \x06 separates title lines, and the row shows it as a space. The escape ends at
  // the L because that is no hexadecimal digit; a following letter from A to F would be read as
  // part of it.
  B->SetTitle("Line 1\x06Line 2");
  EXPECT_EQ(List->Items()->Strings(1), "Line 1 Line 2");
  auto* Hidden = AddSeries("Helper");
  Hidden->SetShowInEditor(false);
  AddSeries("Stations");
  EXPECT_EQ(List->Count(), 4) << "a series hidden from editors gets no row";
  std::vector<TChartSeries*> Removed;
  List->OnRemovedSeries = [&](TObject*, TChartSeries* S) { Removed.push_back(S); };
  delete C;
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Apparent resistivity", "Line 1 Line 2", "Stations"}));
  // C is already destroyed, so only its address is compared.
  EXPECT_EQ(Removed, std::vector<TChartSeries*>{C});
  delete Chart;
  EXPECT_EQ(List->Chart(), nullptr);
  EXPECT_EQ(List->Count(), 0);
}

TEST_F(SeriesListBoxTest, ClickingTheActiveColumnTogglesOrChoosesOneSeries) {
  std::vector<TChartSeries*> Toggled;
  List->OnChangeActive = [&](TObject*, TChartSeries* S) { Toggled.push_back(S); };
  Click(List, At(1, TChartListBox::ColActive).X, At(1, TChartListBox::ColActive).Y);
  EXPECT_FALSE(B->Active());
  EXPECT_TRUE(A->Active());
  // B was switched off by the click, so A and C are active at this point. A is the first of them
  // and stays on.
  List->SetCheckStyle(cbsRadio);
  EXPECT_TRUE(A->Active());
  EXPECT_FALSE(C->Active()) << "radio style keeps only the first active series";
  Click(List, At(2, TChartListBox::ColActive).X, At(2, TChartListBox::ColActive).Y);
  EXPECT_FALSE(A->Active());
  EXPECT_FALSE(B->Active());
  EXPECT_TRUE(C->Active());
  // Only the clicked series are reported. C going off with the change of style, and A going off
  // when C is chosen, raise no event.
  EXPECT_EQ(Toggled, (std::vector<TChartSeries*>{B, C}));
}

TEST_F(SeriesListBoxTest, DeletingAsksOnceAndKeepsProtectedSeries) {
  Select({0, 1, 2});
  QueueDialogAnswer(mrNo);
  EXPECT_FALSE(List->DeleteSeries());
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Text, "Delete (Selected Series) ?");
  EXPECT_EQ(Chart->SeriesTotal(), 3);
  QueueDialogAnswer(mrYes);
  EXPECT_TRUE(List->DeleteSeries());
  EXPECT_EQ(Chart->SeriesTotal(), 0);
  EXPECT_EQ(List->Count(), 0);

  // Template, delete-denied and inherited series stay, as the frame's button keeps them.
  auto* Template = AddSeries("Template");
  Template->SetStyle({tssIsTemplate});
  auto* Denied = AddSeries("Denied");
  Denied->SetStyle({tssDenyDelete});
  auto* Plain = AddSeries("Plain");
  // All three rows are selected, but only Plain may go. The call still returns true because
  // something was deleted.
  Select({0, 1, 2});
  QueueDialogAnswer(mrYes);
  EXPECT_TRUE(List->DeleteSeries());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Template", "Denied"}));
  (void)Plain;
  // The Delete key, one row selected: the question names the series.
  Select({1});
  List->SetFocus();
  // The question is asked even for a protected series, and a yes does not remove it.
  QueueDialogAnswer(mrYes);
  SendKeyStroke(VK_DELETE);
  EXPECT_EQ(ShownDialogs().back().Text, "Delete Denied ?");
  EXPECT_EQ(Chart->SeriesTotal(), 2);
}

TEST_F(SeriesListBoxTest, RenamingSetsOrClearsTheTitleAndKeepsLineBreaks) {
  struct Case {
    std::string Typed;
    Integer Result;
    std::string Title;
    bool Changed;
  };
  // The cases run in order on the same series, so each starts from the title the one before left.
  // The empty text in the third reports no change only because the second has already cleared the
  // title.
  const Case Cases[] = {
      {"Profile 7", mrOk, "Profile 7", true},
      {"Series2", mrOk, "", true},  // the component name: the title clears, the name shows
      {"", mrOk, "", false},
      {"Ignored", mrCancel, "", false},
  };
  List->SelectSeries(B);
  for (const auto& K : Cases) {
    QueueDialogAnswer(K.Result, K.Typed);
    EXPECT_EQ(List->RenameSeries(), K.Changed) << K.Typed;
    EXPECT_EQ(B->Title(), K.Title) << K.Typed;
  }
  EXPECT_EQ(ShownDialogs().back().Caption, "Change Series Title");

  B->SetTitle("Line 1\x06Line 2");
  // The typed text equals the title as displayed, with a space for the separator. It must count as
  // unchanged, or confirming the dialog would flatten the two lines into one.
  QueueDialogAnswer(mrOk, "Line 1 Line 2");
  EXPECT_FALSE(List->RenameSeries());
  EXPECT_EQ(B->Title(), "Line 1\x06Line 2") << "confirmed unchanged, the two-line title stays";
  List->StartTitleEditing();
  ASSERT_TRUE(List->TitleEditor()->Visible());
  EXPECT_EQ(List->TitleEditor()->Text(), "Line 1 Line 2");
  List->EndTitleEditing(true);
  EXPECT_EQ(B->Title(), "Line 1\x06Line 2");
  List->StartTitleEditing();
  List->TitleEditor()->SetText("Profile 9");
  SendKeyStroke(VK_ESCAPE);
  EXPECT_EQ(B->Title(), "Line 1\x06Line 2") << "Esc discards";
  List->StartTitleEditing();
  List->TitleEditor()->SetText("Profile 9");
  SendKeyStroke(VK_RETURN);
  EXPECT_FALSE(List->TitleEditor()->Visible());
  EXPECT_EQ(B->Title(), "Profile 9");
  EXPECT_EQ(List->Items()->Strings(1), "Profile 9");
}

TEST_F(SeriesListBoxTest, ASeriesWithoutASingleColourShowsNoColourBox) {
  // Both series get the same red, so SeriesColorEditable is the only difference that can explain
  // the pixel counts.
  A->SetSeriesColor(clRed);
  B->SetSeriesColor(clRed);
  B->SeriesColorEditable = false;
  // The repaint is requested and its message handled before the image is taken, or the picture
  // could show the old colours.
  List->Invalidate();
  Application->ProcessMessages();
  auto Image = GetWindowImage(List->Handle());
  // Counts the pure red pixels of a row between the left edges of the colour and title columns, so
  // red drawn elsewhere does not matter.
  auto RedIn = [&](Integer Row) {
    const TRect R = List->ItemRect(Row);
    Integer N = 0;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = List->ColumnLeft(TChartListBox::ColColor); X < List->ColumnLeft(TChartListBox::ColTitle); ++X)
        if (PixelAt(Image, X, Y) == static_cast<COLORREF>(clRed)) ++N;
    return N;
  };
  EXPECT_GT(RedIn(0), 20);
  EXPECT_EQ(RedIn(1), 0);
  // A double click there opens no colour dialog.
  List->SelectSeries(B);
  const TPoint P = List->ClientToScreen(At(1, TChartListBox::ColColor, 8));
  const size_t Before = ShownDialogs().size();
  // Windows reports a double click as down, up, double click, up, and the whole sequence is sent.
  // Dialogs are compared by count because the list may already hold earlier ones.
  SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, P);
  SendMouseInput(WM_LBUTTONDBLCLK, P, MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, P);
  EXPECT_EQ(ShownDialogs().size(), Before);
  EXPECT_EQ(B->SeriesColor(), clRed);
}

TEST_F(SeriesListBoxTest, TheHandCursorShowsOverTheIconOnlyWhileTypesMayChange) {
  // The cursor is read after a mouse move because it is the move that updates it.
  auto CursorAt = [&](Integer Column) {
    const TPoint P = At(0, Column);
    SendMouseInput(WM_MOUSEMOVE, List->ClientToScreen(P));
    return List->Cursor();
  };
  EXPECT_EQ(CursorAt(TChartListBox::ColIcon), crPlotHand);
  EXPECT_EQ(CursorAt(TChartListBox::ColTitle), crDefault);
  List->SetEnableChangeType(false);
  EXPECT_EQ(CursorAt(TChartListBox::ColIcon), crDefault);
  EXPECT_EQ(CursorAt(TChartListBox::ColColor), crPlotHand);
}

TEST_F(SeriesListBoxTest, DraggingARowOntoAnotherExchangesTheSeriesInTheChart) {
  // A series hidden from editors first: rows are not chart indexes.
  auto* Hidden = AddSeries("Helper");
  // The exchange swaps the first and last entries, turning A, B, C, Hidden into Hidden, B, C, A.
  Chart->ExchangeSeriesAt(0, 3);
  Hidden->SetShowInEditor(false);
  List->FillList(nullptr);
  ASSERT_EQ(Chart->SeriesAt(0), Hidden);
  std::vector<std::pair<TChartSeries*, TChartSeries*>> Orders;
  List->OnChangeOrder = [&](TObject*, TChartSeries* S1, TChartSeries* S2) { Orders.push_back({S1, S2}); };
  // Chart order now: Hidden, B, C, A; rows: B, C, A.
  Select({0});
  bool Accept = false;
  const TPoint Drop = At(2, TChartListBox::ColTitle);
  List->DragOver(List, Drop.X, Drop.Y, dsDragMove, Accept);
  EXPECT_TRUE(Accept);
  // B, at chart index 1, and A, at index 3, change places, giving Hidden, A, C, B. Moving B to the
  // end instead would give Hidden, C, A, B, so the middle row tells the two apart.
  List->DragDrop(List, Drop.X, Drop.Y);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Apparent resistivity", "Conductivity", "Voltage"}));
  EXPECT_EQ(Chart->SeriesAt(0), Hidden);
  EXPECT_EQ(Chart->SeriesAt(1), A);
  EXPECT_EQ(Chart->SeriesAt(3), B);
  ASSERT_EQ(Orders.size(), 1u);
  EXPECT_EQ(List->SelectedSeries(), B);
  List->SetEnableDragSeries(false);
  // Accept is still true from the first drag, so DragOver has to write false itself.
  List->DragOver(List, Drop.X, Drop.Y, dsDragMove, Accept);
  EXPECT_FALSE(Accept);
  // Switching off dragging does not stop MoveUp: the selected B goes from row 2 to row 1, changing
  // places with C.
  List->MoveUp();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Apparent resistivity", "Voltage", "Conductivity"}));
}

namespace {

// The hook is a free function, so the test passes its choice through this variable. Null stands
// for a cancelled gallery.
TClass GalleryAnswer = nullptr;
// The series comes by reference, so a conversion can leave the caller with the new object. A
// series already of the chosen class is left as it is.
TClass AnswerGallery(TComponent*, TChartSeries*& Series) {
  if (GalleryAnswer && Series->ClassType() != GalleryAnswer) ChangeSeriesClass(Series, GalleryAnswer);
  return GalleryAnswer;
}

}  // namespace

TEST_F(SeriesListBoxTest, ChangingTheTypeFollowsTheGalleryAndACancelChangesNothing) {
  ChangeSeriesTypeHook = &AnswerGallery;
  Select({0, 2});
  GalleryAnswer = nullptr;
  List->ChangeTypeOfSelected();
  EXPECT_EQ(Chart->SeriesAt(0)->ClassType(), TLineSeries::StaticClass());
  EXPECT_EQ(Chart->SeriesAt(2)->ClassType(), TLineSeries::StaticClass()) << "a cancelled gallery converts nothing";
  GalleryAnswer = TPointSeries::StaticClass();
  List->ChangeTypeOfSelected();
  // Converted series are looked up by chart position because A and C may no longer exist. B was
  // not selected, so its pointer must still be the one at index 1.
  EXPECT_EQ(Chart->SeriesAt(0)->ClassType(), TPointSeries::StaticClass());
  EXPECT_EQ(Chart->SeriesAt(1), B);
  EXPECT_EQ(Chart->SeriesAt(2)->ClassType(), TPointSeries::StaticClass());
  EXPECT_EQ(Chart->SeriesAt(2)->Title(), "Conductivity");
  EXPECT_TRUE(List->Selected(0) && List->Selected(2) && !List->Selected(1));
}
