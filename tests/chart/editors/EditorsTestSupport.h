#pragma once
// Shared by the chart editors tests: the libraries' start-up once per run, a
// flat chart with a red line, a printer with a page size of choice (or one
// that fails when asked), and pixel helpers.
#include "chart/editors/ChartEditors.h"
#include "chart/engine/PlotEngine.h"
#include "chart/engine/canvas/PlotHtml.h"
#include "chart/engine/texts/PlotConst.h"
#include "chart/series/Series.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "platform/services/Printers.h"
#include "tests/support/ChartLibrary.h"
#include "tests/support/InkBounds.h"
#include "tests/support/RunOnce.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

inline void StartEditorsForTests() {
  RunOnce([] {
    RegisterFormsClasses();
    RegisterStdControlsClasses();
    RegisterPictureClasses();
    StartSeriesLibraryForTests();
    ChartEditorsStartup();
  });
}

// A printer whose page is W x H printer pixels; with Fail set, asking for
// the page raises EPrinter as a printer without a driver does.
class TTestPrinter : public TPrinter {
public:
  TTestPrinter(Integer W, Integer H, bool Fail = false) : FW(W), FH(H), FFail(Fail) {}
  Integer PageWidth() override {
    if (FFail) throw EPrinter("no printer driver");
    return FW > 0 ? FW : TPrinter::PageWidth();
  }
  Integer PageHeight() override {
    if (FFail) throw EPrinter("no printer driver");
    return FH > 0 ? FH : TPrinter::PageHeight();
  }

private:
  Integer FW, FH;
  bool FFail;
};

// Puts a printer in place for a test and a plain one back afterwards.
struct TPrinterScope {
  explicit TPrinterScope(TPrinter* P) { SetPrinter(P); }
  ~TPrinterScope() { SetPrinter(new TPrinter); }
};

// A 300 x 200 chart without axes, walls or legend; its plot spans the
// panel less 10 pixels on every side, both axes fixed to 0..10.
struct TLineChart {
  TLineChart() {
    StartEditorsForTests();
    Chart = std::make_unique<TCustomAxisPanel>(nullptr);
    Chart->SetBounds(0, 0, 300, 200);
    Chart->SetBevelOuter(bvNone);
    Chart->SetColor(clWhite);
    Chart->SetView3D(false);
    Chart->SetAxisVisible(false);
    Chart->SetMarginUnits(muPixels);
    for (Integer I = 0; I < 4; ++I) Chart->SetMarginValue(I, 10);
    Chart->BottomAxis()->SetFixedRange(0, 10);
    Chart->LeftAxis()->SetFixedRange(0, 10);
    Line = new TLineSeries(Chart.get());
    Line->SetParentChart(Chart.get());
    Line->SetSeriesColor(clRed);
  }
  std::unique_ptr<TCustomAxisPanel> Chart;
  TLineSeries* Line = nullptr;
};

inline TColor PixelOf(TBitmap* B, Integer X, Integer Y) { return static_cast<TColor>(B->Image()->GetColor(X, Y)); }

// The bounding box of the pixels of Colour (empty when none).
inline TRect InkBox(TBitmap* B, TColor Colour) {
  return InkBounds(B->Width(), B->Height(), [&](Integer X, Integer Y) { return PixelOf(B, X, Y) == Colour; });
}

// A fresh folder under the system's temporary folder, removed afterwards.
struct TTempFolder {
  TTempFolder() {
    static int Serial = 0;
    do {
      Path = std::filesystem::temp_directory_path() /
             ("editors_test_" + std::to_string(::getpid()) + "_" + std::to_string(++Serial));
    } while (!std::filesystem::create_directory(Path));
  }
  ~TTempFolder() {
    std::error_code E;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all, E);
    std::filesystem::remove_all(Path, E);
  }
  std::string File(const std::string& Name) const { return (Path / Name).string(); }
  size_t Count() const {
    size_t N = 0;
    for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Path)) ++N;
    return N;
  }
  std::filesystem::path Path;
};

inline std::string ReadBytes(const std::string& FileName) {
  std::string S;
  if (FILE* F = std::fopen(FileName.c_str(), "rb")) {
    char Buf[4096];
    size_t N;
    while ((N = std::fread(Buf, 1, sizeof Buf, F)) > 0) S.append(Buf, N);
    std::fclose(F);
  }
  return S;
}

inline void WriteBytes(const std::string& FileName, const std::string& Bytes) {
  if (FILE* F = std::fopen(FileName.c_str(), "wb")) {
    std::fwrite(Bytes.data(), 1, Bytes.size(), F);
    std::fclose(F);
  }
}
