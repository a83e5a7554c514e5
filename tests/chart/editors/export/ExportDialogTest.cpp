// The export dialog: which buttons work on which page, the picture format a
// saved name gets, the aspect ratio, the filter on a second show, the data
// filter's delimiter, and e-mail through the mail hand-off.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/editors/export/PlotExport.h"
#include "chart/editors/export/PlotStore.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/services/Mail.h"
#include "tests/support/SaveNotes.h"

#include <sys/stat.h>

#include <fstream>

namespace {

// The dialog shown for a chart with a red line of three points.
struct TDialogRig {
  // The mail program is set before the form exists, because the tests read the state of BSend
  // right after construction. Answers and shown dialogs are cleared too, so nothing queued or
  // recorded by an earlier test is counted in this one.
  explicit TDialogRig(const std::string& MailProgram = "/bin/true") {
    SetMailProgram(MailProgram);
    ClearDialogAnswers();
    ClearShownDialogs();
    // These bounds give the ratio 400 / 250 = 1.6 that the aspect ratio test computes with.
    Chart.Chart->SetBounds(0, 0, 400, 250);
    Chart.Line->SetTitle("Rho");
    Chart.Line->AppendXY(0, 5);
    Chart.Line->AppendXY(5, 2);
    Chart.Line->AppendXY(10, 8);
    Form.reset(CreateForm<TPlotExportForm>(nullptr));
    // The chart reaches the form as its tag object, and it must be there before Show: the page,
    // filter and size checks all look at a form that has already been shown for this chart.
    SetTagObject(Form.get(), Chart.Chart.get());
    Form->Show();
  }
  // The form goes first, while the chart it points to is still alive. The mail program and the
  // answer queue are shared by all tests, so both are put back to empty.
  ~TDialogRig() {
    Form.reset();
    SetMailProgram("");
    ClearDialogAnswers();
  }
  void Page(TTabSheet* Sheet) {
    // The change handler is called by hand after the page is set, so the buttons fit the new page
    // when a test reads them.
    Form->PageControl1->SetActivePage(Sheet);
    Form->PageControl1Change(nullptr);
  }
  // Answers the next save dialog with Name and the filter entry Index.
  static void AnswerSave(const std::string& Name, Integer Index) {
    // The answer is only queued here and is used when a later click opens the dialog. The lambda
    // therefore copies Index, since a reference would be dead by then.
    QueueDialogAnswer({IDOK, Name, [Index](TObject* D) { static_cast<TOpenDialog*>(D)->SetFilterIndex(Index); }});
  }
  // Declared before Form, so the chart is also destroyed after it.
  TLineChart Chart;
  std::unique_ptr<TPlotExportForm> Form;
};

// A file shorter than N gives what it has, and an empty one gives an empty string.
std::string Head(const std::string& File, size_t N) { return ReadBytes(File).substr(0, N); }

}  // namespace

TEST(ExportDialog, ButtonsFollowThePageAndItsChoices) {
  TDialogRig R;
  TPlotExportForm* F = R.Form.get();
  EXPECT_EQ(F->PageControl1->ActivePage(), F->TabPicture);
  EXPECT_TRUE(F->BCopy->Enabled());
  EXPECT_TRUE(F->BSave->Enabled());
  EXPECT_TRUE(F->BSend->Enabled());

  R.Page(F->TabData);
  EXPECT_TRUE(F->BCopy->Enabled());
  // For this item there is neither a clipboard copy nor a delimiter to choose, so both controls go
  // off while saving stays possible.
  F->RGText->SetItemIndex(3);  // Excel
  F->RGTextClick(nullptr);
  EXPECT_FALSE(F->BCopy->Enabled());
  EXPECT_TRUE(F->BSave->Enabled());
  EXPECT_FALSE(F->CBDelim->Enabled());

  R.Page(F->TabNative);
  EXPECT_EQ(F->CBNativeFormat->ItemIndex(), 0) << "starts on Binary";
  EXPECT_FALSE(F->BCopy->Enabled()) << "binary cannot go to the clipboard";
  EXPECT_TRUE(F->BSave->Enabled());
  F->CBNativeFormat->SetItemIndex(1);
  F->CBNativeFormatChange(nullptr);
  EXPECT_TRUE(F->BCopy->Enabled());
  F->BCopyClick(nullptr);
  // The text form of the stored chart begins with the word "object", which tells it from the
  // binary form.
  EXPECT_EQ(Clipboard()->AsText().substr(0, 6), "object");

  // The file size of the chosen form.
  F->CBFileSize->SetChecked(true);
  F->CBFileSizeClick(nullptr);
  // The expected number comes from the form's own stream, so the check holds however large the
  // stored chart becomes.
  EXPECT_EQ(F->LabelSize->Caption(), std::to_string(F->NativeImageStream()->Size()) + " bytes");
}

TEST(ExportDialog, SendNeedsTheMailHandOff) {
  // The path names no program, and that alone must disable sending; saving does not depend on it.
  TDialogRig R("/nonexistent/xdg-email");
  EXPECT_TRUE(R.Form->BSave->Enabled());
  EXPECT_FALSE(R.Form->BSend->Enabled());
}

TEST(ExportDialog, AspectRatioKeepsTheShapeUnlessThePanelHasNoHeight) {
  TDialogRig R;
  TPlotExportForm* F = R.Form.get();
  EXPECT_DOUBLE_EQ(F->AspectRatio(), 1.6);
  F->EWidth->SetText("800");
  // A new width sets the height by the ratio: 800 / 1.6 = 500. The other way round, a height of
  // 100 gives the width 100 * 1.6 = 160.
  EXPECT_EQ(F->UDHeight->Position(), 500);
  F->EWidth->SetText("400");
  EXPECT_EQ(F->UDHeight->Position(), 250);
  F->EHeight->SetText("100");
  EXPECT_EQ(F->UDWidth->Position(), 160);

  // A height of 0 allows no quotient, so the ratio becomes 0 and an edited width leads to the
  // height 0. The form is hidden and shown again because it takes up the panel's new bounds on
  // Show.
  R.Chart.Chart->SetBounds(0, 0, 400, 0);
  F->Hide();
  F->Show();
  EXPECT_EQ(F->AspectRatio(), 0);
  F->EWidth->SetText("800");
  EXPECT_EQ(F->UDHeight->Position(), 0);
}

TEST(ExportDialog, ASecondShowBuildsTheSameFilter) {
  TDialogRig R;
  TPlotExportForm* F = R.Form.get();
  const std::string First = F->SaveDialogPicture->Filter();
  // Two formats give three entries, since the metafile format fills two. Showing the form again
  // must rebuild this text and not append to it, or the entry numbers would no longer fit the
  // formats.
  EXPECT_EQ(First, "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Bitmaps (*.bmp)|*.bmp");
  F->Hide();
  F->Show();
  EXPECT_EQ(F->SaveDialogPicture->Filter(), First);
  ASSERT_EQ(F->FormatCount(), 2);
  // The bitmap format is second in the list but third in the filter, after the two metafile
  // entries.
  EXPECT_EQ(F->FormatAt(1)->DialogFilterIndex(), 3);
  EXPECT_EQ(F->LBFormat->Items()->Strings(0), "as Metafile");
}

TEST(ExportDialog, APictureTakesTheFormatItsNameOrFilterEntrySays) {
  TDialogRig R;
  TTempFolder Dir;
  // The lengths are given because a string made from a plain literal would end at the first zero
  // byte, and Emf would shrink from four bytes to one.
  const std::string Wmf = std::string("\xD7\xCD\xC6\x9A", 4), Emf = std::string("\x01\x00\x00\x00", 4);
  const struct {
    const char* Name;
    Integer Filter;  // 1 emf, 2 wmf, 3 bmp
    const char* Written;
    std::string Magic;
  } Cases[] = {
      {"a.wmf", 1, "a.wmf", Wmf},   // the enhanced entry chosen, a plain metafile named
      {"b.emf", 2, "b.emf", Emf},
      {"c.bmp", 1, "c.bmp", "BM"},
      {"d.png", 3, "d.bmp", "BM"},  // no picture extension: the chosen entry's
      {"e.png", 2, "e.wmf", Wmf},
      {"f.png", 1, "f.emf", Emf},
  };
  // A known picture extension wins over the chosen entry, so "c.bmp" stays a bitmap under entry 1.
  // With another extension the entry decides and replaces it: "e.png" under entry 2 becomes
  // "e.wmf".
  for (const auto& C : Cases) {
    TDialogRig::AnswerSave(Dir.File(C.Name), C.Filter);
    R.Form->BSaveClick(nullptr);
    // Four bytes are read and then cut to the length of the expected mark, since "BM" has only
    // two.
    EXPECT_EQ(Head(Dir.File(C.Written), 4).substr(0, C.Magic.size()), C.Magic) << C.Name;
  }
  // Six cases leave six files: no "d.png" is left beside "d.bmp", and no temporary file.
  EXPECT_EQ(Dir.Count(), 6u);

  // "d.png" under the bitmap entry is written as "d.bmp", which is there:
  // the dialog asks about it, and "No" keeps it and leaves the dialog open.
  std::ofstream(Dir.File("d.bmp"), std::ios::trunc) << "kept";
  ClearShownDialogs();
  // The queue is used in order: the name "d.png", the "No" to the question, then "g.png" for the
  // dialog that is still open. That no answer is pending afterwards shows that all three were
  // asked for.
  TDialogRig::AnswerSave(Dir.File("d.png"), 3);
  QueueDialogAnswer(IDNO);
  TDialogRig::AnswerSave(Dir.File("g.png"), 3);
  R.Form->BSaveClick(nullptr);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(ReadBytes(Dir.File("d.bmp")), "kept");
  EXPECT_EQ(Head(Dir.File("g.bmp"), 2), "BM");
  ASSERT_FALSE(ShownDialogs().empty());
  // The first dialog recorded since the clearing is the question, and it names the file to be
  // written, not the name that was typed.
  EXPECT_EQ(ShownDialogs().front().Text, Dir.File("d.bmp") + " already exists.\nDo you want to replace it?");
}

TEST(ExportDialog, ANativeSaveAsksAboutThePwkFileItWrites) {
  TDialogRig R;
  TTempFolder Dir;
  R.Page(R.Form->TabNative);
  std::ofstream(Dir.File("chart.pwk")) << "kept";
  ClearShownDialogs();
  // The typed extension is replaced by "pwk", so the question has to be about chart.pwk although
  // no chart.txt exists.
  TDialogRig::AnswerSave(Dir.File("chart.txt"), 1);
  QueueDialogAnswer(IDNO);
  R.Form->BSaveClick(nullptr);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(ReadBytes(Dir.File("chart.pwk")), "kept");
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().front().Text, Dir.File("chart.pwk") + " already exists.\nDo you want to replace it?");
  TDialogRig::AnswerSave(Dir.File("chart.txt"), 1);
  QueueDialogAnswer(IDYES);
  R.Form->BSaveClick(nullptr);
  EXPECT_EQ(Head(Dir.File("chart.pwk"), 4), std::string("\x60\x30\x57\x01", 4));
  // Only chart.pwk is there: the typed name chart.txt was not created as well.
  EXPECT_EQ(Dir.Count(), 1u);
}

// Each of the three saves tells what became of the file it replaced, as every
// save does: here that its other name keeps the old content.
TEST(ExportDialog, EverySaveTellsTheNoteOfTheFileItReplaced) {
  TDialogRig R;
  TTempFolder Dir;
  const struct {
    TTabSheet* Page;
    const char* Name;
    Integer FilterIndex;
    const char* Said;
  } Cases[] = {
      {R.Form->TabPicture, "chart.bmp", 3, "Picture saved to chart.bmp"},
      {R.Form->TabData, "data.txt", 2, "Data saved to data.txt"},
      {R.Form->TabNative, "chart.pwk", 1, "Chart saved to chart.pwk"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Said);
    R.Page(C.Page);
    // The dialog action holds C by reference, so the helper has to use it within this round of the
    // loop. The filter entry is set explicitly because the three pages have different filters.
    ExpectSaveTellsTheSecondNameKeepsTheOldContent(
        Dir.File(C.Name), C.Said, [&] { R.Form->BSaveClick(nullptr); },
        [&C](TObject* D) { static_cast<TOpenDialog*>(D)->SetFilterIndex(C.FilterIndex); });
  }
}

TEST(ExportDialog, TheDataFilterEntryChoosesTheDelimiter) {
  TDialogRig R;
  TPlotExportForm* F = R.Form.get();
  R.Page(F->TabData);
  TTempFolder Dir;
  // The list counts from 0 and the filter from 1, so for the delimiters the entry is one above the
  // list item: entry 3 is the comma and leaves item 2 selected.
  EXPECT_EQ(F->CBDelim->ItemIndex(), 1);  // Tab
  TDialogRig::AnswerSave(Dir.File("comma.csv"), 3);
  F->BSaveClick(nullptr);
  // The X column is written because 0, 5, 10 are not just the point indexes. The text ends with an
  // empty line.
  EXPECT_EQ(ReadBytes(Dir.File("comma.csv")), "X,Rho\r\n0,5\r\n5,2\r\n10,8\r\n\r\n");
  EXPECT_EQ(F->CBDelim->ItemIndex(), 2);

  TDialogRig::AnswerSave(Dir.File("colon.txt"), 4);
  F->BSaveClick(nullptr);
  EXPECT_EQ(ReadBytes(Dir.File("colon.txt")), "X;Rho\r\n0;5\r\n5;2\r\n10;8\r\n\r\n");

  TDialogRig::AnswerSave(Dir.File("sheet.xls"), 8);
  F->BSaveClick(nullptr);
  // The worksheet entry moves the radio group to Excel as well, so the page shows what was saved.
  EXPECT_EQ(F->RGText->ItemIndex(), 3);
  EXPECT_EQ(Head(Dir.File("sheet.xls"), 4), std::string("\x09\x08\x08\x00", 4));

  // The clipboard copy uses the delimiter list: "Colon" is the semicolon.
  F->RGText->SetItemIndex(0);
  F->CBDelim->SetItemIndex(3);
  F->BCopyClick(nullptr);
  EXPECT_EQ(Clipboard()->AsText(), "X;Rho\r\n0;5\r\n5;2\r\n10;8\r\n\r\n");
}

TEST(ExportDialog, SendHandsAWholeFileInAPrivateFolderToTheMailProgram) {
  TDialogRig R;
  // The queued number is the result of the hand-off: 0 means accepted, and the 1 further down
  // means refused.
  QueueDialogAnswer(0);
  R.Form->BSendClick(nullptr);
  ASSERT_FALSE(ShownDialogs().empty());
  // A copy, because the later sends add to the list of shown dialogs while this path is still
  // needed for the comparison and the removal at the end.
  const TShownDialog Mail = ShownDialogs().back();
  EXPECT_EQ(Mail.Kind, "MailHandOff");
  EXPECT_EQ(Mail.Caption, "Plotwick");
  EXPECT_EQ(ExtractFileName(Mail.Text), "Plotwick.emf");
  EXPECT_EQ(Head(Mail.Text, 4), std::string("\x01\x00\x00\x00", 4));
  struct stat Folder {};
  ASSERT_EQ(::stat(ExtractFileDir(Mail.Text).c_str(), &Folder), 0);
  // The mask keeps the nine permission bits; 0700 leaves the folder to its owner alone.
  EXPECT_EQ(Folder.st_mode & 0777, 0700u);

  // A refused hand-off is reported, and the file stays for another try.
  R.Page(R.Form->TabNative);
  QueueDialogAnswer(1);
  try {
    R.Form->BSendClick(nullptr);
    // ADD_FAILURE lets the test go on, where FAIL would return at once and leave the mailed
    // folders behind.
    ADD_FAILURE() << "a failed hand-off reported nothing";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Can not email Plotwick. Mapi Error: 2");
  }
  const std::string Native = ShownDialogs().back().Text;
  EXPECT_EQ(ExtractFileName(Native), "Plotwick.pwk");
  EXPECT_EQ(Head(Native, 4), std::string("\x60\x30\x57\x01", 4));
  EXPECT_NE(ExtractFileDir(Native), ExtractFileDir(Mail.Text)) << "every send has its own folder";

  // The data page mails the kind its filter entry names.
  R.Page(R.Form->TabData);
  R.Form->RGText->SetItemIndex(3);
  QueueDialogAnswer(0);
  R.Form->BSendClick(nullptr);
  const std::string Sheet = ShownDialogs().back().Text;
  EXPECT_EQ(ExtractFileName(Sheet), "Plotwick.xls");
  EXPECT_EQ(Head(Sheet, 4), std::string("\x09\x08\x08\x00", 4));
  // The files are still there after the hand-off, refused or not, so the test removes their three
  // folders itself.
  for (const std::string& F : {Mail.Text, Native, Sheet}) std::filesystem::remove_all(ExtractFileDir(F));
}

TEST(ExportDialog, APanelThatIsNoChartHasNoDataPageAndSavesItsComponentStream) {
  StartEditorsForTests();
  // The panel is declared before the form that points to it, so it is destroyed last.
  TCustomPlotPanel Panel(nullptr);
  Panel.SetBounds(0, 0, 200, 100);
  // Hidden on purpose: writing the panel makes it visible for a moment, and the last check shows
  // that its former state came back.
  Panel.SetVisible(false);
  std::unique_ptr<TPlotExportForm> Form(CreateForm<TPlotExportForm>(nullptr));
  SetTagObject(Form.get(), &Panel);
  Form->Show();
  EXPECT_FALSE(Form->TabData->TabVisible());
  EXPECT_FALSE(Form->CBNativeData->Visible());
  EXPECT_FALSE(Form->CanExportData());
  TTempFolder Dir;
  Form->SaveNativeAs(Dir.File("panel.dat"));
  // "TPF0" opens a binary component stream. The given extension "dat" has been replaced by "pwk".
  EXPECT_EQ(Head(Dir.File("panel.pwk"), 4), "TPF0");
  EXPECT_FALSE(Panel.Visible()) << "visible only while it is written";
}
