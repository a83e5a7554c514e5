#pragma once
// The printer: the installed printers, the current one's page size,
// resolution and orientation, and the print job (BeginDoc, NewPage, EndDoc,
// Abort) drawn through a canvas.
//
// Each page is drawn into a bitmap at the printer's resolution and handed to
// the printer when the page is finished. Besides the installed printers the
// list always holds a printer that writes a PDF file; with no printer
// installed it is the only one and the default. Setting OutputFileName sends
// the job to that PDF file whatever printer is selected. A PDF file is saved
// as every file is (TAtomicFileStream): written beside the file of its name,
// which it replaces only when the job ends well.
#include "platform/classes/Classes.h"
#include "platform/graphics/Graphics.h"

#include <functional>
#include <memory>
#include <string>

SURVEY_DECLARE_EXCEPTION(EPrinter, Exception);

SURVEY_ENUM(TPrinterOrientation, poPortrait, poLandscape);

// The name the PDF printer has in the printer list.
extern const char* const PdfPrinterName;

class TPrinterJob;
class TPrinterPage;

class TPrinter : public TObject {
  SURVEY_CLASS(TPrinter, TObject)
public:
  TPrinter();
  ~TPrinter() override;

  // The installed printers, then the PDF printer ("Name on Port" forms are
  // not used: the names as the print system gives them).
  TStrings* Printers();
  // Re-reads the installed printers (after a printer setup); the selection
  // stays on the same name when it still exists, else the default.
  void Refresh();
  // 0-based index into Printers; -1 selects the default printer.
  Integer PrinterIndex();
  void SetPrinterIndex(Integer Value);
  // True for the PDF printer (or an OutputFileName set).
  bool PrintsToFile();

  // Page geometry of the current printer and orientation, in printer pixels.
  // Virtual so that a test printer can stand for a printer that fails.
  virtual Integer PageWidth();
  virtual Integer PageHeight();
  // Pixels per inch, both directions (300 unless set).
  Integer Resolution() const { return FResolution; }
  void SetResolution(Integer Value);
  // The paper in millimetres, portrait (A4 unless the printer says otherwise).
  Double PaperWidthMM();
  Double PaperHeightMM();
  void SetPaperSizeMM(Double Width, Double Height);
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value);
  Integer Copies() const { return FCopies; }
  void SetCopies(Integer Value);

  // The job's title (the print queue shows it; the PDF's title).
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }
  // A PDF file to print into; empty: the selected printer (the PDF printer
  // then asks for a file name through the save dialog).
  const std::string& OutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const std::string& Value);

  // The job. BeginDoc raises EPrinter when a job is running already;
  // NewPage and EndDoc when none is, and when a PDF file cannot be written
  // (the message names it). Abort throws the job away: a PDF file of that
  // name stays as it was, and so it does when the job fails or the printer
  // is freed while it is running. The PDF printer's save dialog asks before
  // it names a file that is there.
  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return FPrinting; }
  bool Aborted() const { return FAborted; }
  // 1-based number of the page being drawn.
  Integer PageNumber() const { return FPageNumber; }
  // Pages handed to the printer by the last (or current) job.
  Integer PagesPrinted() const { return FPagesPrinted; }
  // After a job into a PDF file that replaced one: what the user should
  // know, naming the file (its other names keep the old content, its owner
  // could not be kept, ...; see TAtomicFileStream::Note), which EndDoc shows
  // as a warning; empty when there is nothing to say.
  const std::string& Note() const { return FNote; }
  // The PDF file the current (or last) job writes; empty for a printer's job.
  const std::string& JobFileName() const { return FJobFileName; }
  // Called once the current job has ended well (EndDoc: its pages handed
  // over, its file written), before the note is shown; a job's own: set
  // while it runs, it is dropped when the job ends in any way.
  std::function<void()> OnDocEnded;
  // Called with true as EndDoc begins to hand the last page over and write
  // the file (one step of seconds for a large page, with no share to tell),
  // and with false when that failed; a job's own, as OnDocEnded.
  std::function<void(bool Writing)> OnDocWriting;

  // The canvas over the current page, at the printer's resolution. Outside a
  // job it answers the page's metrics and what it draws is dropped.
  TCanvas* Canvas();
  HDC Handle() { return Canvas()->Handle(); }

private:
  void CheckPrinting(bool Value, const char* Operation);
  void EnsurePrinters();
  void NewSurface();
  void FlushPage();
  void ReadPaperOfPrinter();

  std::unique_ptr<TStrings> FPrinters;
  Integer FPrinterIndex = -1;
  Integer FDefaultIndex = 0;
  Integer FResolution = 300;
  Double FPaperW = 210, FPaperH = 297;
  bool FPaperSet = false;
  TPrinterOrientation FOrientation = poPortrait;
  Integer FCopies = 1;
  std::string FTitle;
  std::string FOutputFileName;
  std::string FJobFileName, FNote;  // the job's PDF file (empty: a printer's job), its note
  bool FPrinting = false, FAborted = false;
  Integer FPageNumber = 0, FPagesPrinted = 0;
  std::unique_ptr<TPrinterPage> FPage;
  std::unique_ptr<TCanvas> FCanvas;
  HDC FPageDc = nullptr;  // the DC over FPage, the canvas's handle
  std::unique_ptr<TPrinterJob> FJob;
};

// The program's one printer, created on first use.
TPrinter* Printer();
// Puts another printer in its place (the old one is freed); answers the new.
TPrinter* SetPrinter(TPrinter* NewPrinter);
