// Common dialogs and message dialogs answered from the test.
#include "StdControlsTestSupport.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/FileNames.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using Dialogs = StdControlsTest;

std::string TempDir() { return TestTempFolder("dialogs_test"); }

std::string MakeFile(const std::string& Name) {
  const std::string Path = TempDir() + "/" + Name;
  std::ofstream(Path) << "x";
  return Path;
}

TEST_F(Dialogs, OpenDialogTakesTheQueuedFileName) {
  TOpenDialog D(nullptr);
  D.SetFilter("Data files|*.dat|All files|*.*");
  const std::string File = MakeFile("line1.dat");
  QueueDialogAnswer(IDOK, File);
  ASSERT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), File);
  EXPECT_EQ(D.Files()->Count(), 1);
  EXPECT_EQ(D.FilterCount(), 2);
  EXPECT_EQ(D.FilterPatterns(2), std::vector<std::string>{"*.*"});
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Kind, "OpenDialog");
  // Cancelled, the file name stays as it was; unanswered off screen, the same.
  QueueDialogAnswer(IDCANCEL);
  EXPECT_FALSE(D.Execute());
  EXPECT_FALSE(D.Execute());
  EXPECT_EQ(D.FileName(), File);
}

TEST_F(Dialogs, OpenPictureDialogOffersTheRegisteredPictureFormats) {
  RegisterPictureClasses();
  TOpenPictureDialog D(nullptr);
  for (const char* Ext : {"*.bmp", "*.png", "*.emf", "*.gif"})
    EXPECT_NE(D.Filter().find(Ext), std::string::npos) << Ext << " in " << D.Filter();
  const std::string File = MakeFile("picture.png");
  QueueDialogAnswer(IDOK, File);
  ASSERT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), File);
  // Only existing files: a missing one is refused (and the user told why).
  QueueDialogAnswer(IDOK, TempDir() + "/missing.png");
  QueueDialogAnswer(IDOK);
  EXPECT_FALSE(D.Execute());
}

TEST_F(Dialogs, OpenDialogRefusesAMissingFileAndWaitsForTheNextAnswer) {
  TOpenDialog D(nullptr);
  D.SetOptions({ofFileMustExist});
  D.SetDefaultExt(".dat");
  const std::string Good = MakeFile("good.dat");
  QueueDialogAnswer(IDOK, TempDir() + "/missing.dat");
  QueueDialogAnswer(IDOK);  // the message saying why
  QueueDialogAnswer(IDOK, TempDir() + "/good");  // the default extension completes it
  ASSERT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), Good);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  bool Told = false;
  for (const TShownDialog& S : ShownDialogs())
    if (S.Kind == "MessageBox" && S.Text.find("File not found") != std::string::npos) Told = true;
  EXPECT_TRUE(Told) << "the user hears why the name was refused";
}

// The entries a file dialog lists name each pattern once: a description
// that shows its patterns stands as it is, any other gets them after it.
TEST_F(Dialogs, FileDialogsListEachPatternOnce) {
  const struct {
    const char* Filter;
    std::vector<std::string> Listed;
  } Cases[] = {
      {"PDF files (*.pdf)|*.pdf", {"PDF files (*.pdf)"}},
      {"Bitmap files [*.bmp]|*.bmp|PNG files [*.png]|*.png", {"Bitmap files [*.bmp]", "PNG files [*.png]"}},
      {"XYZ files [*.dat, *.xyz]|*.dat;*.xyz", {"XYZ files [*.dat, *.xyz]"}},
      {"Level files[*.lvl, *.clr]|*.lvl;*.lev;*.clr", {"Level files[*.lvl, *.clr]"}},
      {"BitMap file|*.bmp|Data file|*.dat|Surfer XYZ file|*.dat",
       {"BitMap file (*.bmp)", "Data file (*.dat)", "Surfer XYZ file (*.dat)"}},
      {"Color scale files|*.csf;*.clr", {"Color scale files (*.csf *.clr)"}},
      {"Plotwick files (*.PWK)|*.pwk", {"Plotwick files (*.PWK)"}},
      {"All files|*.*", {"All files (*.*)"}},
      {"", {}},
  };
  for (const auto& C : Cases) {
    TSaveDialog D(nullptr);
    D.SetFilter(C.Filter);
    EXPECT_EQ(D.FilterTexts(), C.Listed) << C.Filter;
  }
}

// A file dialog without a title of its own is titled by what it does.
TEST_F(Dialogs, FileDialogsWithoutATitleAreTitledOpenOrSaveAs) {
  TOpenDialog Open(nullptr);
  TSaveDialog Save(nullptr), Named(nullptr);
  Named.SetTitle("Save picture");
  for (TOpenDialog* D : {&Open, static_cast<TOpenDialog*>(&Save), static_cast<TOpenDialog*>(&Named)}) {
    QueueDialogAnswer(IDCANCEL);
    EXPECT_FALSE(D->Execute());
  }
  ASSERT_GE(ShownDialogs().size(), 3u);
  const auto Last = ShownDialogs().end();
  EXPECT_EQ((Last - 3)->Caption, "Open");
  EXPECT_EQ((Last - 2)->Caption, "Save as");
  EXPECT_EQ((Last - 1)->Caption, "Save picture");
}

TEST_F(Dialogs, OpenDialogTakesSeveralFilesWhenAllowedAndTheFilterChosen) {
  TOpenDialog D(nullptr);
  D.SetFilter("A|*.a|B|*.b");
  D.SetOptions({ofAllowMultiSelect});
  TDialogAnswer A;
  A.Result = IDOK;
  A.Text = "one.b\ntwo.b";
  A.Action = [](TObject* Dlg) { static_cast<TOpenDialog*>(Dlg)->SetFilterIndex(2); };
  D.SetInitialDir(TempDir());
  QueueDialogAnswer(A);
  ASSERT_TRUE(D.Execute());
  ASSERT_EQ(D.Files()->Count(), 2);
  EXPECT_EQ(D.Files()->Strings(1), IncludeTrailingPathDelimiter(TempDir()) + "two.b");
  EXPECT_EQ(D.FilterIndex(), 2);
  D.SetOptions({});
  QueueDialogAnswer(IDOK, "one.b\ntwo.b");
  ASSERT_TRUE(D.Execute());
  EXPECT_EQ(D.Files()->Count(), 1) << "without multi-select only the first counts";
}

TEST_F(Dialogs, SaveDialogAsksBeforeOverwriting) {
  TSaveDialog D(nullptr);
  D.SetOptions({ofOverwritePrompt});
  const std::string Existing = MakeFile("exists.bmp");
  QueueDialogAnswer(IDOK, Existing);
  QueueDialogAnswer(IDNO);  // do not replace: the dialog stays open
  QueueDialogAnswer(IDOK, Existing);
  QueueDialogAnswer(IDYES);
  ASSERT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), Existing);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  // Unanswered, the prompt takes its default button: No.
  QueueDialogAnswer(IDOK, Existing);
  EXPECT_FALSE(D.Execute());
}

// A named pipe or a socket chosen to save into is refused while the dialog
// is open, naming it and saying why, before any question of replacing it:
// the save would wait for a program to read from the pipe, the window
// frozen. The dialog stays open for another name.
TEST_F(Dialogs, SaveDialogRefusesANamedPipeOrASocketAndStaysOpen) {
  TTestFifo Fifo("dialogs.pipe", false);
  const TTestSocketFile Socket("dialogs.sock");
  const std::string Other = TempDir() + "/other.bmp";
  for (const bool Asks : {true, false}) {
    TSaveDialog D(nullptr);
    D.SetOptions(Asks ? TOpenOptions{ofOverwritePrompt} : TOpenOptions{});
    ClearShownDialogs();
    QueueDialogAnswer(IDOK, Fifo.Path());
    QueueDialogAnswer(IDOK);
    QueueDialogAnswer(IDOK, Socket.Path());
    QueueDialogAnswer(IDOK);
    QueueDialogAnswer(IDOK, Other);
    ASSERT_TRUE(D.Execute()) << Asks;
    EXPECT_EQ(D.FileName(), Other);
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    std::vector<std::string> Told;
    for (const TShownDialog& S : ShownDialogs())
      if (S.Kind == "MessageBox") Told.push_back(S.Text.substr(0, S.Text.find(':')));
    EXPECT_EQ(Told, (std::vector<std::string>{Fifo.Path() + "\nIt is a named pipe, not a file",
                                              Socket.Path() + "\nIt is a socket, not a file"}))
        << Asks;
  }
  EXPECT_TRUE(Fifo.StillAPipe());
}

// A save that puts the chosen filter entry's extension in place is asked
// about, and returns, the name it will really write.
TEST_F(Dialogs, SaveDialogAsksAboutTheNameItsRuleWrites) {
  TSaveDialog D(nullptr);
  D.SetFilter("Data|*.dat|Picture|*.bmp");
  D.SetOptions({ofOverwritePrompt});
  D.SetSaveNameRule([](const std::string& Chosen, Integer Filter) {
    return ChangeFileExt(Chosen, Filter == 2 ? ".bmp" : ".dat");
  });
  const std::string Existing = MakeFile("survey.dat");
  const std::string Typed = ChangeFileExt(Existing, "");
  ClearShownDialogs();
  QueueDialogAnswer(IDOK, Typed);
  QueueDialogAnswer(IDNO);
  TDialogAnswer Picture;  // the same name under the picture entry: nothing to ask
  Picture.Text = Typed;
  Picture.Action = [](TObject* Dlg) { static_cast<TSaveDialog*>(Dlg)->SetFilterIndex(2); };
  QueueDialogAnswer(Picture);
  ASSERT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), Typed + ".bmp");
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  ASSERT_EQ(ShownDialogs().size(), 2u);
  EXPECT_EQ(ShownDialogs()[0].Text, Existing + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(ShownDialogs()[0].Caption, "Save as");

  D.SetFilterIndex(1);
  QueueDialogAnswer(IDOK, Typed + ".txt");
  QueueDialogAnswer(IDYES);
  ASSERT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), Existing);
}

TEST_F(Dialogs, ColorFontAndPrintDialogsTakeTheirAnswers) {
  TColorDialog C(nullptr);
  QueueDialogAnswer(IDOK, "clRed");
  ASSERT_TRUE(C.Execute());
  EXPECT_EQ(C.Color(), clRed);
  QueueDialogAnswer(IDOK, "$00FF00");
  ASSERT_TRUE(C.Execute());
  EXPECT_EQ(C.Color(), static_cast<TColor>(0x00FF00));

  TFontDialog F(nullptr);
  QueueDialogAnswer(IDOK, "Arial,14,bold,italic");
  ASSERT_TRUE(F.Execute());
  EXPECT_EQ(F.Font()->Name(), "Arial");
  EXPECT_EQ(F.Font()->Size(), 14);
  EXPECT_EQ(F.Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  QueueDialogAnswer(IDOK, "Arial,14,shiny");
  EXPECT_THROW(F.Execute(), EConvertError);

  TPrintDialog P(nullptr);
  P.SetMinPage(1);
  P.SetMaxPage(9);
  QueueDialogAnswer(IDOK, "3-12");  // outside the document: refused, the dialog stays
  QueueDialogAnswer(IDOK);          // the message saying so
  QueueDialogAnswer(IDOK, "2-5");
  ASSERT_TRUE(P.Execute());
  EXPECT_EQ(P.PrintRange(), prPageNums);
  EXPECT_EQ(P.FromPage(), 2);
  EXPECT_EQ(P.ToPage(), 5);
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  TPrinterSetupDialog S(nullptr);
  EXPECT_FALSE(S.Execute());
}

TEST_F(Dialogs, MessageDialogsAnswerWithTheButtonPressed) {
  QueueDialogAnswer(mrNo);
  EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel, 0), mrNo);
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Caption, "Confirm");
  EXPECT_EQ(ShownDialogs().back().Text, "Save changes?");
  // Unanswered off screen, the default button: Yes (or OK) when there is one.
  EXPECT_EQ(MessageDlg("Go on?", mtWarning, mbYesNoCancel, 0), mrYes);
  EXPECT_EQ(MessageDlg("Stop", mtError, {mbAbort, mbIgnore}, 0), mrAbort);
  ShowMessage("Done");
  EXPECT_EQ(ShownDialogs().back().Result, mrOk);
  QueueDialogAnswer(IDRETRY);
  EXPECT_EQ(MessageBox(nullptr, "Disk busy", "Copy", MB_RETRYCANCEL), IDRETRY);
}

TEST_F(Dialogs, InputQueryChangesTheValueOnlyWhenConfirmed) {
  std::string Value = "10";
  QueueDialogAnswer(IDOK, "25");
  EXPECT_TRUE(InputQuery("Levels", "Number of levels", Value));
  EXPECT_EQ(Value, "25");
  QueueDialogAnswer(IDCANCEL, "99");
  EXPECT_FALSE(InputQuery("Levels", "Number of levels", Value));
  EXPECT_EQ(Value, "25");
  QueueDialogAnswer(IDCANCEL);
  EXPECT_EQ(InputBox("Zone", "UTM zone", "30"), "30");
}

TEST_F(Dialogs, ShowAndCloseEventsFrameTheDialog) {
  TOpenDialog D(nullptr);
  std::vector<std::string> Events;
  D.SetOnShow([&](TObject*) { Events.push_back("show"); });
  D.SetOnClose([&](TObject*) { Events.push_back("close"); });
  D.SetOnCanClose([&](TObject*, bool& CanClose) {
    Events.push_back("canclose");
    CanClose = D.FileName().find("bad") == std::string::npos;
  });
  QueueDialogAnswer(IDOK, "bad.txt");
  QueueDialogAnswer(IDOK, "good.txt");
  EXPECT_TRUE(D.Execute());
  EXPECT_EQ(D.FileName(), "good.txt");
  EXPECT_EQ(Events, (std::vector<std::string>{"show", "canclose", "canclose", "close"}));
}

}  // namespace
