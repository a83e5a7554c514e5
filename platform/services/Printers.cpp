#include "platform/services/Printers.h"

#include "platform/classes/Streams.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/qt_Window.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/SysUtils.h"

#include <QIODevice>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

const char* const PdfPrinterName = "PDF file";

// --- The page surface -----------------------------------------------------------------

// A page at the printer's resolution: the DC's pixels, reported to
// GetDeviceCaps as a printer of this size and resolution.
class TPrinterPage : public TGdiSurface {
public:
  TPrinterPage(Integer Width, Integer Height, Integer Ppi) : FPpi(Ppi) {
    FImage = TDibImage::Create(Width, Height, 32);
    Clear();
  }
  TDibImage* Image() override { return FImage.get(); }
  Integer PixelsPerInch() const override { return FPpi; }
  Integer Technology() const override { return DT_RASPRINTER; }
  TSize DeviceSize() override { return {FImage->Width, FImage->Height}; }
  void Clear() { std::fill(FImage->Bits.begin(), FImage->Bits.end(), Byte(0xFF)); }
  // The page as a Qt image (32-bit DIB rows are already in Qt's RGB32 byte order).
  QImage ToImage() const {
    QImage Img(FImage->Width, FImage->Height, QImage::Format_RGB32);
    const size_t RowBytes = static_cast<size_t>(FImage->Width) * 4;
    for (Integer Y = 0; Y < FImage->Height; ++Y) std::memcpy(Img.scanLine(Y), FImage->Row(Y), RowBytes);
    return Img;
  }

private:
  std::shared_ptr<TDibImage> FImage;
  Integer FPpi;
};

// --- The job on the Qt side -----------------------------------------------------------

class TPrinterJob {
public:
  virtual ~TPrinterJob() = default;
  // Paints one finished page; NewPageFirst for every page after the first.
  virtual void AddPage(const QImage& Page, bool NewPageFirst) = 0;
  virtual void Finish() = 0;
  virtual void Cancel() = 0;
  // After Finish: what the user should know of the file it replaced (see
  // TAtomicFileStream::Note); empty when there is nothing to say.
  virtual std::string Note() const { return {}; }
};

namespace {

QPageLayout LayoutFor(Double WidthMM, Double HeightMM, TPrinterOrientation Orientation) {
  return QPageLayout(QPageSize(QSizeF(WidthMM, HeightMM), QPageSize::Millimeter),
                     Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

// The PDF writer's bytes into a file written whole or not at all. The first
// write that fails is kept with its reason, and the writer is refused what
// it writes after it.
class TReplacementDevice : public QIODevice {
public:
  explicit TReplacementDevice(TAtomicFileStream& Stream) : FStream(Stream) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }
  // Why a write failed, in the system's words; empty while none did.
  const std::string& Failure() const { return FFailure; }
  // The job is thrown away: what the writer still writes goes nowhere.
  void Drop() { FDropped = true; }

protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* Data, qint64 Size) override {
    if (FDropped) return Size;
    if (!FFailure.empty()) return -1;
    try {
      FStream.Write(Data, Size);
      return Size;
    } catch (const EFWriteError& E) {
      FFailure = E.Reason();
    } catch (const Exception& E) {
      FFailure = E.Message();
    }
    return -1;
  }

private:
  TAtomicFileStream& FStream;
  std::string FFailure;
  bool FDropped = false;
};

// A PDF file replaces the file of its name as every save does: it is written
// beside it and takes its place only when the job ends well, so that an
// aborted or failed job leaves the old file, and every name of it, whole.
class TPdfJob : public TPrinterJob {
public:
  TPdfJob(const std::string& FileName, const std::string& Title, Integer Dpi, const QPageLayout& Layout)
      : FFileName(FileName), FStream(Open(FileName)), FDevice(*FStream), FWriter(&FDevice) {
    FWriter.setResolution(Dpi);
    FWriter.setTitle(QString::fromStdString(Title));
    FWriter.setCreator(QStringLiteral("Brantel"));
    FWriter.setPageLayout(Layout);
    if (!FPainter.begin(&FWriter)) Fail("The PDF writer could not start");
    // The page's pixels as drawn: a lossy code would blur thin lines and
    // small marks into colours the page does not have.
    FPainter.setRenderHint(QPainter::LosslessImageRendering);
    CheckWritten();
  }
  void AddPage(const QImage& Page, bool NewPageFirst) override {
    if (NewPageFirst) FWriter.newPage();
    FPainter.drawImage(QRect(0, 0, FWriter.width(), FWriter.height()), Page);
    CheckWritten();
  }
  void Finish() override {
    const bool Ended = FPainter.end();
    CheckWritten();
    if (!Ended) Fail("The PDF writer could not finish it");
    try {
      FStream->Commit();
    } catch (const Exception& E) {
      throw EPrinter(E.Message());
    }
    FNote = FStream->Note();
  }
  void Cancel() override {
    FDevice.Drop();
    if (FPainter.isActive()) FPainter.end();
    FStream.reset();  // the new file goes, the old one stays
  }
  std::string Note() const override { return FNote; }

private:
  static std::unique_ptr<TAtomicFileStream> Open(const std::string& FileName) {
    try {
      return std::make_unique<TAtomicFileStream>(FileName);
    } catch (const Exception& E) {
      throw EPrinter(E.Message());
    }
  }
  [[noreturn]] void Fail(const std::string& Why) const {
    throw EPrinter("Cannot write the PDF file \"" + FFileName + "\". " + Why);
  }
  // A page that could not be written fails the job at once, not at its end.
  void CheckWritten() const {
    if (!FDevice.Failure().empty()) Fail(FDevice.Failure());
  }

  std::string FFileName;
  std::unique_ptr<TAtomicFileStream> FStream;
  TReplacementDevice FDevice;
  QPdfWriter FWriter;
  QPainter FPainter;
  std::string FNote;
};

class TDeviceJob : public TPrinterJob {
public:
  TDeviceJob(const std::string& PrinterName, const std::string& Title, Integer Dpi, Integer Copies,
             const QPageLayout& Layout)
      : FPrinter(QPrinterInfo::printerInfo(QString::fromStdString(PrinterName)), QPrinter::HighResolution) {
    FPrinter.setResolution(Dpi);
    FPrinter.setDocName(QString::fromStdString(Title));
    FPrinter.setCopyCount(Copies);
    FPrinter.setFullPage(true);
    FPrinter.setPageLayout(Layout);
    if (!FPainter.begin(&FPrinter)) throw EPrinter("Printer " + PrinterName + " cannot start the job");
    FPainter.setRenderHint(QPainter::LosslessImageRendering);
  }
  void AddPage(const QImage& Page, bool NewPageFirst) override {
    if (NewPageFirst && !FPrinter.newPage()) throw EPrinter("The printer refused a new page");
    const QRect Target = FPrinter.pageLayout().fullRectPixels(FPrinter.resolution());
    FPainter.drawImage(QRect(0, 0, Target.width(), Target.height()), Page);
  }
  void Finish() override {
    if (!FPainter.end()) throw EPrinter("The printer failed to finish the job");
  }
  void Cancel() override {
    FPrinter.abort();
    if (FPainter.isActive()) FPainter.end();
  }

private:
  QPrinter FPrinter;
  QPainter FPainter;
};

}  // namespace

// --- TPrinter -------------------------------------------------------------------------------

TPrinter::TPrinter() {
  // The print and set-up dialogs show and change the program's printer.
  SetPrinterDialogLink({[](TPrinterDialogSettings& S) {
                          TPrinter* P = Printer();
                          S.Printers.clear();
                          for (Integer I = 0; I < P->Printers()->Count(); ++I)
                            S.Printers.push_back(P->Printers()->Strings(I));
                          S.PrinterIndex = P->PrinterIndex();
                          S.FilePrinterIndex = P->Printers()->IndexOf(PdfPrinterName);
                          S.FileName = P->OutputFileName();
                          S.Landscape = P->Orientation() == poLandscape;
                          S.PaperWidthMM = P->PaperWidthMM();
                          S.PaperHeightMM = P->PaperHeightMM();
                          S.Copies = P->Copies();
                        },
                        [](const TPrinterDialogSettings& S) {
                          TPrinter* P = Printer();
                          P->SetPrinterIndex(S.PrinterIndex);
                          P->SetOutputFileName(S.PrinterIndex == S.FilePrinterIndex ? S.FileName : std::string());
                          P->SetOrientation(S.Landscape ? poLandscape : poPortrait);
                          P->SetPaperSizeMM(S.PaperWidthMM, S.PaperHeightMM);
                          P->SetCopies(S.Copies);
                        }});
}

TPrinter::~TPrinter() {
  if (FPrinting && FJob) {
    try {
      FJob->Cancel();
    } catch (...) {
    }
  }
  // The page's DC goes as it is: asking the canvas for its handle would make
  // and select its pen, brush and font first.
  if (FCanvas) FCanvas->SetHandle(nullptr);
  if (FPageDc) DeleteDC(FPageDc);
}

void TPrinter::EnsurePrinters() {
  if (FPrinters) return;
  FPrinters = std::make_unique<TStringList>();
  Refresh();
}

void TPrinter::Refresh() {
  if (!FPrinters) FPrinters = std::make_unique<TStringList>();
  const std::string Current =
      FPrinterIndex >= 0 && FPrinterIndex < FPrinters->Count() ? FPrinters->Strings(FPrinterIndex) : "";
  win::EnsureWidgetApplication();
  FPrinters->Clear();
  const QString Default = QPrinterInfo::defaultPrinterName();
  FDefaultIndex = -1;
  for (const QString& Name : QPrinterInfo::availablePrinterNames()) {
    if (Name == Default) FDefaultIndex = FPrinters->Count();
    FPrinters->Add(Name.toStdString());
  }
  if (FDefaultIndex < 0) FDefaultIndex = 0;  // no default named: the first (the PDF printer when alone)
  FPrinters->Add(PdfPrinterName);
  FPrinterIndex = Current.empty() ? -1 : FPrinters->IndexOf(Current);
  if (!FPaperSet) ReadPaperOfPrinter();
  if (!FPrinting) NewSurface();
}

TStrings* TPrinter::Printers() {
  EnsurePrinters();
  return FPrinters.get();
}

Integer TPrinter::PrinterIndex() {
  EnsurePrinters();
  return FPrinterIndex >= 0 ? FPrinterIndex : FDefaultIndex;
}

void TPrinter::SetPrinterIndex(Integer Value) {
  CheckPrinting(false, "change the printer");
  EnsurePrinters();
  if (Value < -1 || Value >= FPrinters->Count())
    throw EPrinter("Printer index " + IntToStr(Value) + " outside -1.." + IntToStr(FPrinters->Count() - 1));
  if (Value == FPrinterIndex) return;
  FPrinterIndex = Value;
  if (!FPaperSet) ReadPaperOfPrinter();
  NewSurface();
}

bool TPrinter::PrintsToFile() {
  return !FOutputFileName.empty() || Printers()->Strings(PrinterIndex()) == PdfPrinterName;
}

void TPrinter::ReadPaperOfPrinter() {
  FPaperW = 210;
  FPaperH = 297;
  if (!FPrinters) return;
  const Integer I = FPrinterIndex >= 0 ? FPrinterIndex : FDefaultIndex;
  if (I < 0 || I >= FPrinters->Count() || FPrinters->Strings(I) == PdfPrinterName) return;
  const QPageSize Size =
      QPrinterInfo::printerInfo(QString::fromStdString(FPrinters->Strings(I))).defaultPageSize();
  if (!Size.isValid()) return;
  const QSizeF MM = Size.size(QPageSize::Millimeter);
  if (MM.width() > 0 && MM.height() > 0) {
    FPaperW = std::min(MM.width(), MM.height());
    FPaperH = std::max(MM.width(), MM.height());
  }
}

Double TPrinter::PaperWidthMM() {
  EnsurePrinters();
  return FPaperW;
}

Double TPrinter::PaperHeightMM() {
  EnsurePrinters();
  return FPaperH;
}

void TPrinter::SetPaperSizeMM(Double Width, Double Height) {
  CheckPrinting(false, "change the paper size");
  // The page bitmap is bounded: a side of at most 2 m at the resolution.
  if (!(Width >= 10 && Width <= 2000 && Height >= 10 && Height <= 2000))
    throw EPrinter("Paper size " + FloatToStr(Width) + " x " + FloatToStr(Height) +
                   " mm outside 10..2000 mm");
  FPaperW = Width;
  FPaperH = Height;
  FPaperSet = true;
  NewSurface();
}

void TPrinter::SetResolution(Integer Value) {
  CheckPrinting(false, "change the resolution");
  if (Value < 36 || Value > 1200) throw EPrinter("Printer resolution " + IntToStr(Value) + " outside 36..1200 dpi");
  if (Value == FResolution) return;
  FResolution = Value;
  NewSurface();
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  CheckPrinting(false, "change the orientation");
  if (Value == FOrientation) return;
  FOrientation = Value;
  NewSurface();
}

void TPrinter::SetCopies(Integer Value) {
  CheckPrinting(false, "change the number of copies");
  if (Value < 1) throw EPrinter("Copies must be at least 1, got " + IntToStr(Value));
  FCopies = Value;
}

void TPrinter::SetOutputFileName(const std::string& Value) {
  CheckPrinting(false, "change the output file");
  FOutputFileName = Value;
}

Integer TPrinter::PageWidth() {
  EnsurePrinters();
  const Double MM = FOrientation == poPortrait ? FPaperW : FPaperH;
  return static_cast<Integer>(std::lround(MM / 25.4 * FResolution));
}

Integer TPrinter::PageHeight() {
  EnsurePrinters();
  const Double MM = FOrientation == poPortrait ? FPaperH : FPaperW;
  return static_cast<Integer>(std::lround(MM / 25.4 * FResolution));
}

void TPrinter::NewSurface() {
  const Integer W = PageWidth(), H = PageHeight();
  if (FPage && FPage->Image()->Width == W && FPage->Image()->Height == H &&
      FPage->PixelsPerInch() == FResolution) {
    FPage->Clear();
    return;
  }
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  FCanvas->SetHandle(nullptr);
  if (FPageDc) DeleteDC(FPageDc);
  FPageDc = nullptr;
  FPage = std::make_unique<TPrinterPage>(W, H, FResolution);
  FCanvas->Font()->SetPixelsPerInch(FResolution);
  FPageDc = CreateSurfaceDC(FPage.get());
  FCanvas->SetHandle(FPageDc);
}

TCanvas* TPrinter::Canvas() {
  EnsurePrinters();
  if (!FCanvas) NewSurface();
  return FCanvas.get();
}

void TPrinter::CheckPrinting(bool Value, const char* Operation) {
  if (FPrinting != Value)
    throw EPrinter(std::string(Value ? "Printing not in progress: cannot " : "Printing in progress: cannot ") +
                   Operation);
}

void TPrinter::BeginDoc() {
  CheckPrinting(false, "begin another document");
  EnsurePrinters();
  std::string FileName = FOutputFileName;
  const Integer Index = PrinterIndex();
  const std::string Name = FPrinters->Strings(Index);
  if (FileName.empty() && Name == PdfPrinterName) {
    TSaveDialog Dialog(nullptr);
    Dialog.SetTitle("Print to PDF file");
    Dialog.SetFilter("PDF files (*.pdf)|*.pdf");
    Dialog.SetDefaultExt("pdf");
    Dialog.SetOptions(Dialog.Options() + TOpenOptions{ofOverwritePrompt});
    Dialog.SetFileName(FTitle.empty() ? "Document.pdf" : FTitle + ".pdf");
    if (!Dialog.Execute()) throw EAbort();
    FileName = Dialog.FileName();
  }
  win::EnsureWidgetApplication();
  FNote.clear();
  OnDocEnded = nullptr;
  OnDocWriting = nullptr;
  FJobFileName = FileName;
  const QPageLayout Layout = LayoutFor(FPaperW, FPaperH, FOrientation);
  if (!FileName.empty())
    FJob = std::make_unique<TPdfJob>(FileName, FTitle, FResolution, Layout);
  else
    FJob = std::make_unique<TDeviceJob>(Name, FTitle, FResolution, FCopies, Layout);
  NewSurface();
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
  FPagesPrinted = 0;
}

void TPrinter::FlushPage() {
  FJob->AddPage(FPage->ToImage(), FPagesPrinted > 0);
  ++FPagesPrinted;
  FPage->Clear();
}

void TPrinter::NewPage() {
  CheckPrinting(true, "start a new page");
  FlushPage();
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  CheckPrinting(true, "end the document");
  {
    // The job ends whatever happens while the last page is handed over.
    struct TEnd {
      TPrinter* P;
      ~TEnd() {
        P->FPrinting = false;
        P->FJob.reset();
        P->FPage->Clear();
      }
    } End{this};
    const std::function<void(bool)> Writing = std::exchange(OnDocWriting, nullptr);
    if (Writing) Writing(true);
    try {
      FlushPage();
      FJob->Finish();
    } catch (...) {
      if (Writing) Writing(false);
      throw;
    }
    FNote = FJob->Note();
  }
  if (const std::function<void()> Ended = std::exchange(OnDocEnded, nullptr)) Ended();
  TellSaveNote("Printed to " + ExtractFileName(FJobFileName), FNote);
}

void TPrinter::Abort() {
  CheckPrinting(true, "abort the document");
  FJob->Cancel();
  FJob.reset();
  FPrinting = false;
  FAborted = true;
  OnDocEnded = nullptr;
  OnDocWriting = nullptr;
  FPage->Clear();
}

// --- The program's printer ------------------------------------------------------------

namespace {
std::unique_ptr<TPrinter>& PrinterSlot() {
  static std::unique_ptr<TPrinter> Slot;
  return Slot;
}
}  // namespace

TPrinter* Printer() {
  auto& Slot = PrinterSlot();
  if (!Slot) Slot = std::make_unique<TPrinter>();
  return Slot.get();
}

TPrinter* SetPrinter(TPrinter* NewPrinter) {
  PrinterSlot().reset(NewPrinter);
  return NewPrinter;
}
