#include "platform/services/Printers.h"

#include "platform/controls/Controls.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Dialogs.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/FileReplace.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string PrinterReadAll(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// The page objects of a PDF ("/Type /Page" but not "/Type /Pages").
size_t PdfPageCount(const std::string& Pdf) {
  const std::regex Page("/Type\\s*/Page[^s]");
  return static_cast<size_t>(std::distance(std::sregex_iterator(Pdf.begin(), Pdf.end(), Page), std::sregex_iterator()));
}

std::string TempPdf(const char* Name) {
  return TestTempPath(std::string("printers_test_") + Name + ".pdf");
}

// A file's content for a message: as it stands when short, else its size
// and first bytes (a PDF would fill the screen).
std::string Content(const std::string& FileName) {
  const std::string Bytes = PrinterReadAll(FileName);
  return Bytes.size() <= 40 ? Bytes : std::to_string(Bytes.size()) + " bytes: " + Bytes.substr(0, 8) + "...";
}

// A PDF file printed over: "map.pdf" holding "OLD CONTENT" with a second
// name (a hard link), alone in a folder of its own, so that whatever a
// print leaves beside it shows.
struct TOldPdf {
  std::string Dir, Name, Copy;
  explicit TOldPdf(const std::string& Folder)
      : Dir(TestTempFolder(Folder)), Name(Dir + "/map.pdf"), Copy(Dir + "/copy of map.pdf") {
    for (const auto& E : std::filesystem::directory_iterator(Dir)) std::filesystem::remove(E.path());
    std::ofstream(Name, std::ios::binary) << "OLD CONTENT";
    ::chmod(Name.c_str(), 0640);
    std::filesystem::create_hard_link(Name, Copy);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator(Dir)) Names.push_back(E.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
  }
  // Both names still the old file, and nothing beside it.
  void ExpectWhole() const {
    EXPECT_EQ(Content(Name), "OLD CONTENT");
    EXPECT_EQ(Content(Copy), "OLD CONTENT");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"copy of map.pdf", "map.pdf"}));
  }
};

std::vector<std::string> ShownTexts(const std::string& Kind) {
  std::vector<std::string> Texts;
  for (const TShownDialog& D : ShownDialogs())
    if (D.Kind == Kind) Texts.push_back(D.Text);
  return Texts;
}

std::string ReplaceQuestion(const std::string& Name) { return Name + " already exists.\nDo you want to replace it?"; }

// A finished print over the old PDF: a whole PDF of Pages pages under its
// name, with its mode; the second name keeps the old content, as the
// warning says; nothing is left beside it.
void ExpectReplaced(const TOldPdf& Old, size_t Pages) {
  const std::string Pdf = PrinterReadAll(Old.Name);
  EXPECT_EQ(Pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(Pdf.find("%%EOF", Pdf.size() > 16 ? Pdf.size() - 16 : 0), std::string::npos) << "a whole PDF";
  EXPECT_EQ(PdfPageCount(Pdf), Pages);
  EXPECT_EQ(Content(Old.Copy), "OLD CONTENT");
  EXPECT_EQ(std::filesystem::status(Old.Name).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0640));
  EXPECT_EQ(Old.Entries(), (std::vector<std::string>{"copy of map.pdf", "map.pdf"}));
  EXPECT_EQ(ShownTexts("MessageDlg"),
            std::vector<std::string>{"Printed to map.pdf.\n\"" + Old.Name +
                                     "\" was replaced by a new file: its other name (a hard link) keeps the old content."});
}

}  // namespace

TEST(Printer, ListEndsWithThePdfPrinterAndGeometryFollowsOrientation) {
  TPrinter P;
  ASSERT_GE(P.Printers()->Count(), 1);
  EXPECT_EQ(P.Printers()->Strings(P.Printers()->Count() - 1), PdfPrinterName);
  P.SetPrinterIndex(P.Printers()->Count() - 1);
  EXPECT_TRUE(P.PrintsToFile());
  P.SetResolution(100);
  // A4 at 100 dpi: 827 x 1169 pixels.
  EXPECT_EQ(P.PageWidth(), 827);
  EXPECT_EQ(P.PageHeight(), 1169);
  EXPECT_EQ(GetDeviceCaps(P.Handle(), LOGPIXELSY), 100);
  EXPECT_EQ(GetDeviceCaps(P.Handle(), HORZRES), 827);
  EXPECT_EQ(GetDeviceCaps(P.Handle(), TECHNOLOGY), DT_RASPRINTER);
  P.SetOrientation(poLandscape);
  EXPECT_EQ(P.PageWidth(), 1169);
  EXPECT_EQ(GetDeviceCaps(P.Handle(), VERTRES), 827);
  EXPECT_THROW(P.SetPrinterIndex(P.Printers()->Count()), EPrinter);
  EXPECT_THROW(P.SetResolution(0), EPrinter);
}

// A program that printed into a PDF file ends cleanly: the program's
// printer, freed as the run ends, touches nothing of the drawing layer that
// is gone by then. The run is a process of its own, begun afresh (the order
// in which a run makes its lasting objects decides the order they go in):
// it prints a page with text on it and ends through exit, as the program's
// main does. Under the sanitizers a fault there ends it with a report.
TEST(PrinterAtExit, AProgramThatPrintedIntoAPdfEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The run's own file (the test's files are named by the process).
        const std::string File = TempPdf("at_exit");
        TPrinter* P = Printer();
        P->SetOutputFileName(File);
        P->SetResolution(72);
        P->BeginDoc();
        P->Canvas()->Font()->SetSize(14);
        P->Canvas()->TextOut(20, 20, "Survey map");
        P->Canvas()->Brush()->SetColor(clRed);
        P->Canvas()->FillRect({10, 60, 200, 100});
        P->EndDoc();
        const bool Printed = P->PagesPrinted() == 1 && PrinterReadAll(File).substr(0, 5) == "%PDF-";
        std::filesystem::remove(File);
        std::exit(Printed ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Printer, JobCallsOutOfOrderRaise) {
  TPrinter P;
  EXPECT_THROW(P.NewPage(), EPrinter);
  EXPECT_THROW(P.EndDoc(), EPrinter);
  EXPECT_THROW(P.Abort(), EPrinter);
  const std::string File = TempPdf("order");
  P.SetOutputFileName(File);
  P.SetResolution(72);
  P.BeginDoc();
  EXPECT_THROW(P.BeginDoc(), EPrinter);
  EXPECT_THROW(P.SetOrientation(poLandscape), EPrinter);
  P.Abort();
  EXPECT_TRUE(P.Aborted());
  EXPECT_FALSE(P.Printing());
  EXPECT_FALSE(std::filesystem::exists(File)) << "an aborted job leaves no file";
}

TEST(Printer, PrintsPagesIntoAPdfFile) {
  const std::string File = TempPdf("pages");
  std::filesystem::remove(File);
  TPrinter P;
  P.SetOutputFileName(File);
  P.SetResolution(72);
  P.SetTitle("Two pages");
  P.BeginDoc();
  EXPECT_EQ(P.PageNumber(), 1);
  P.Canvas()->Brush()->SetColor(clRed);
  P.Canvas()->FillRect({10, 10, 200, 100});
  EXPECT_EQ(GetPixel(P.Handle(), 50, 50), COLORREF(0x0000FF));
  P.NewPage();
  EXPECT_EQ(GetPixel(P.Handle(), 50, 50), COLORREF(0xFFFFFF)) << "a new page starts blank";
  EXPECT_EQ(P.PageNumber(), 2);
  P.EndDoc();
  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(P.PagesPrinted(), 2);
  const std::string Pdf = PrinterReadAll(File);
  ASSERT_GE(Pdf.size(), 5u);
  EXPECT_EQ(Pdf.substr(0, 5), "%PDF-");
  EXPECT_EQ(PdfPageCount(Pdf), 2u);
  std::filesystem::remove(File);
}

TEST(Printer, PdfPrinterAsksForTheFileAndCancelAborts) {
  TPrinter P;
  P.SetPrinterIndex(P.Printers()->Count() - 1);
  P.SetResolution(72);
  ClearDialogAnswers();
  QueueDialogAnswer(mrCancel);
  EXPECT_THROW(P.BeginDoc(), EAbort);
  EXPECT_FALSE(P.Printing());

  const std::string File = TempPdf("asked");
  std::filesystem::remove(File);
  QueueDialogAnswer(mrOk, File);
  P.BeginDoc();
  P.EndDoc();
  EXPECT_EQ(PdfPageCount(PrinterReadAll(File)), 1u);
  std::filesystem::remove(File);
}

// The PDF printer's file dialog asks before it names a file that is there;
// "Yes" prints into a new file that takes the old one's place when the job
// ends, "No" goes back to the dialog, and Cancel there prints nothing.
TEST(Printer, PrintingOverAnExistingPdfAsksFirstAndReplacesItWhole) {
  const TOldPdf Old("printers-asked");
  TPrinter P;
  P.SetPrinterIndex(P.Printers()->IndexOf(PdfPrinterName));
  P.SetResolution(72);
  ClearDialogAnswers();
  ClearShownDialogs();
  QueueDialogAnswer(mrOk, Old.Name);
  QueueDialogAnswer(IDNO);
  QueueDialogAnswer(mrCancel);
  EXPECT_THROW(P.BeginDoc(), EAbort);
  EXPECT_FALSE(P.Printing());
  EXPECT_EQ(ShownTexts("MessageBox"), std::vector<std::string>{ReplaceQuestion(Old.Name)});
  Old.ExpectWhole();

  ClearShownDialogs();
  QueueDialogAnswer(mrOk, Old.Name);
  QueueDialogAnswer(IDYES);
  P.BeginDoc();
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  P.Canvas()->Brush()->SetColor(clRed);
  P.Canvas()->FillRect({10, 10, 200, 100});
  P.NewPage();
  // Until the job ends the PDF grows beside the old file.
  EXPECT_EQ(Content(Old.Name), "OLD CONTENT");
  EXPECT_EQ(Old.Entries().size(), 3u);
  P.EndDoc();
  EXPECT_EQ(ShownTexts("MessageBox"), std::vector<std::string>{ReplaceQuestion(Old.Name)});
  ExpectReplaced(Old, 2);
  EXPECT_EQ(P.Note(), "\"" + Old.Name + "\" was replaced by a new file: its other name (a hard link) keeps the old content");
}

// A name in the File row of the print and printer set-up dialogs is asked
// about when the dialog is confirmed, as a save dialog's; "No" keeps the
// dialog open.
TEST(Printer, TheFileRowOfThePrinterDialogsAsksBeforeAFileIsReplaced) {
  const TOldPdf Old("printers-file-row");
  TPrinter* P = Printer();
  P->SetPrinterIndex(P->Printers()->IndexOf(PdfPrinterName));
  P->SetOutputFileName(Old.Name);
  P->SetResolution(72);
  ClearDialogAnswers();
  ClearShownDialogs();
  TPrintDialog Print(nullptr);
  QueueDialogAnswer(IDOK);
  QueueDialogAnswer(IDNO);
  QueueDialogAnswer(IDCANCEL);
  EXPECT_FALSE(Print.Execute());
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  EXPECT_EQ(ShownTexts("MessageBox"), std::vector<std::string>{ReplaceQuestion(Old.Name)});
  Old.ExpectWhole();

  ClearShownDialogs();
  TPrinterSetupDialog Setup(nullptr);
  QueueDialogAnswer(IDOK);
  QueueDialogAnswer(IDYES);
  EXPECT_TRUE(Setup.Execute());
  EXPECT_EQ(ShownTexts("MessageBox"), std::vector<std::string>{ReplaceQuestion(Old.Name)});
  ClearShownDialogs();
  P->BeginDoc();
  P->EndDoc();
  ExpectReplaced(Old, 1);
  P->SetOutputFileName("");
  P->SetPrinterIndex(-1);
}

// A job that does not end well leaves the old file and its other name as
// they were, and nothing beside them.
TEST(Printer, AJobThatDoesNotEndWellLeavesTheOldFileWhole) {
  const struct {
    const char* What;
    std::function<void(std::unique_ptr<TPrinter>&)> End;
  } Cases[] = {
      {"aborted after the first page", [](std::unique_ptr<TPrinter>& P) { P->Abort(); }},
      {"abandoned while open", [](std::unique_ptr<TPrinter>& P) { P.reset(); }},
      {"the disk full while the pages are written",
       [](std::unique_ptr<TPrinter>& P) {
         // The process may write no more than 64 bytes into a file.
         rlimit Old{};
         getrlimit(RLIMIT_FSIZE, &Old);
         const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
         rlimit Small = Old;
         Small.rlim_cur = 64;
         setrlimit(RLIMIT_FSIZE, &Small);
         std::string Message;
         try {
           P->Canvas()->TextOut(20, 20, "second page");
           P->EndDoc();
         } catch (const EPrinter& E) {
           Message = E.Message();
         }
         setrlimit(RLIMIT_FSIZE, &Old);
         std::signal(SIGXFSZ, OldHandler);
         EXPECT_NE(Message.find("map.pdf"), std::string::npos) << "the failure names the file: " << Message;
         EXPECT_FALSE(P->Printing());
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const TOldPdf Old("printers-not-ended");
    auto P = std::make_unique<TPrinter>();
    P->SetOutputFileName(Old.Name);
    P->SetResolution(72);
    P->BeginDoc();
    P->Canvas()->Brush()->SetColor(clBlue);
    P->Canvas()->FillRect({10, 10, 300, 300});
    P->NewPage();
    C.End(P);
    Old.ExpectWhole();
  }
}

// A PDF print to a named pipe (a program reading from it or not) or a socket
// is refused at once, naming the file: it would wait for a reader with the
// window frozen. Its file dialogs refuse such a name and stay open for
// another. A device takes the PDF as before.
TEST(Printer, APdfPrintToANamedPipeOrASocketIsRefusedAtOnceAndADeviceTakesIt) {
  TTestFifo Unread("print-unread.pipe", false), Read("print-read.pipe", true);
  const TTestSocketFile Socket("print.sock");
  const struct {
    const char* What;
    std::string File;
    const char* Said;
  } Refused[] = {
      {"a pipe no program reads", Unread.Path(), "It is a named pipe, not a file"},
      {"a pipe a program reads", Read.Path(), "It is a named pipe, not a file"},
      {"a socket", Socket.Path(), "It is a socket, not a file"},
  };
  for (const auto& T : Refused) {
    SCOPED_TRACE(T.What);
    TPrinter P;
    P.SetOutputFileName(T.File);
    P.SetResolution(72);
    std::string Message;
    try {
      P.BeginDoc();
      P.EndDoc();
    } catch (const EPrinter& E) {
      Message = E.Message();
    }
    EXPECT_NE(Message.find("\"" + T.File + "\". " + T.Said), std::string::npos) << Message;
    EXPECT_FALSE(P.Printing());

    // Chosen in the PDF printer's own file dialog, and typed into the File
    // row of the print dialog: told, and the dialog stays open.
    const std::string Told = T.File + "\n" + T.Said;
    P.SetOutputFileName("");
    P.SetPrinterIndex(P.Printers()->IndexOf(PdfPrinterName));
    ClearDialogAnswers();
    ClearShownDialogs();
    QueueDialogAnswer(mrOk, T.File);
    QueueDialogAnswer(IDOK);
    QueueDialogAnswer(mrCancel);
    EXPECT_THROW(P.BeginDoc(), EAbort);
    const std::vector<std::string> Shown = ShownTexts("MessageBox");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].substr(0, Told.size()), Told);

    TPrinter* Shared = Printer();
    Shared->SetPrinterIndex(Shared->Printers()->IndexOf(PdfPrinterName));
    Shared->SetOutputFileName(T.File);
    ClearShownDialogs();
    TPrintDialog Print(nullptr);
    QueueDialogAnswer(IDOK);
    QueueDialogAnswer(IDOK);
    QueueDialogAnswer(IDCANCEL);
    EXPECT_FALSE(Print.Execute());
    EXPECT_EQ(PendingDialogAnswers(), 0u);
    EXPECT_EQ(ShownTexts("MessageBox"), Shown);
    Shared->SetOutputFileName("");
    Shared->SetPrinterIndex(-1);
  }
  EXPECT_FALSE(Unread.WriterWaited()) << "the print waited for a reader of the pipe";
  EXPECT_EQ(Unread.Received() + Read.Received(), 0u) << "bytes went into a pipe";
  EXPECT_TRUE(Unread.StillAPipe());
  EXPECT_TRUE(Socket.StillASocket());

  TPrinter P;
  P.SetOutputFileName("/dev/null");
  P.SetResolution(72);
  P.BeginDoc();
  P.Canvas()->TextOut(20, 20, "to nowhere");
  EXPECT_NO_THROW(P.EndDoc());
  EXPECT_EQ(P.PagesPrinted(), 1);
}

// A picture of noise, which no compression makes small.
void FillWithNoise(TBitmap& Picture, Integer Side) {
  Picture.SetSize(Side, Side);
  Picture.SetPixelFormat(pf24bit);
  std::mt19937 Random(141);
  for (Integer Y = 0; Y < Side; ++Y) {
    auto* Row = static_cast<Byte*>(Picture.ScanLine(Y));
    for (Integer X = 0; X < Side * 3; ++X) Row[X] = static_cast<Byte>(Random());
  }
}

// A PDF print, and a picture saved beside it, into a terminal nobody reads
// (its device takes a few kilobytes and then nothing) each end within
// seconds, failing with a message that names the file, where a blocking
// write waited for ever with the window frozen. /dev/full fails as before.
TEST(Printer, APrintAndAPictureIntoATerminalNobodyReadsFailNamingItWithinSeconds) {
  TTestTerminal PictureTerminal, PrintTerminal;
  TBitmap Saved, Printed;
  FillWithNoise(Saved, 400);
  FillWithNoise(Printed, 400);
  auto PictureSaid = std::async(std::launch::async, [&] {
    try {
      Saved.SaveToFile(PictureTerminal.Path());
      return std::string("saved");
    } catch (const Exception& E) {
      return E.Message();
    }
  });
  const auto PrintInto = [&Printed](const std::string& File) {
    TPrinter P;
    P.SetOutputFileName(File);
    P.SetResolution(100);
    P.BeginDoc();
    P.Canvas()->StretchDraw({0, 0, P.PageWidth(), P.PageHeight()}, &Printed);
    std::string Message = "printed";
    try {
      P.EndDoc();
    } catch (const EPrinter& E) {
      Message = E.Message();
    }
    EXPECT_FALSE(P.Printing()) << File;
    return Message;
  };
  const std::string Said = "\". It is a device that took nothing for " + std::to_string(DeviceWaitSeconds) + " seconds";
  const std::string PrintSaid = PrintInto(PrintTerminal.Path());
  EXPECT_NE(PrintSaid.find("\"" + PrintTerminal.Path() + Said), std::string::npos) << PrintSaid;
  EXPECT_FALSE(PrintTerminal.WriterWaited()) << "the print waited for the terminal to be read";
  const std::string PictureSaidText = PictureSaid.get();
  EXPECT_NE(PictureSaidText.find("\"" + PictureTerminal.Path() + Said), std::string::npos) << PictureSaidText;
  EXPECT_FALSE(PictureTerminal.WriterWaited()) << "the picture's save waited for the terminal to be read";

  const std::string FullSaid = PrintInto("/dev/full");
  EXPECT_NE(FullSaid.find("\"/dev/full\""), std::string::npos) << FullSaid;
}
