#include "platform/services/Printers.h"

#include "platform/controls/Controls.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/graphics/Gdi.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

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
