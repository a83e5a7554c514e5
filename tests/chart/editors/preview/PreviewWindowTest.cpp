// The print preview window: opening it on a chart, the margin edits and
// their refusals, "Reset Margins", the margins a drag reports, and "Save"
// with the conversion of a BMP file to a 16-bit PNG.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/export/PlotExport.h"
#include "chart/editors/preview/PlotPrevi.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/support/SaveNotes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>

namespace {

class PreviewWindowTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
    Scope = std::make_unique<TPrinterScope>(new TTestPrinter(1000, 1000));
  }
  void TearDown() override {
    Window.reset();
    ControlsTest::TearDown();
  }
  // The window shown on the chart, margins 20, 20, 20, 40 not proportional.
  TChartPreview* Open() {
    Chart.Chart->SetPrintProportional(false);
    Chart.Chart->SetPrintMargins({20, 20, 20, 40});
    Window.reset(CreateForm<TChartPreview>(nullptr));
    Window->PlotPreviewPanel1->SetPanel(Chart.Chart.get());
    Window->Show();
    Application->ProcessMessages();
    return Window.get();
  }
  static void Type(TEdit* Edit, const std::string& Text) { Edit->SetText(Text); }
  TLineChart Chart;
  std::unique_ptr<TPrinterScope> Scope;
  std::unique_ptr<TChartPreview> Window;
};

// PNG colour type and bits per sample from the file's header.
std::pair<int, int> PngTypeAndDepth(const std::string& Bytes) {
  if (Bytes.size() < 26 || Bytes.compare(1, 3, "PNG") != 0) return {-1, -1};
  return {static_cast<Byte>(Bytes[25]), static_cast<Byte>(Bytes[24])};
}

// Makes a folder refuse new files, also for a superuser (immutable flag);
// false when this file system cannot.
bool LockFolder(const std::filesystem::path& Dir, bool Lock) {
  // The flag goes on last and comes off first: it forbids changing the mode too.
  if (Lock)
    std::filesystem::permissions(Dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (geteuid() == 0) {
    const int Fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (Fd < 0) return false;
    int Flags = 0;
    bool Ok = ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    Flags = Lock ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
    Ok = Ok && ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    ::close(Fd);
    if (!Ok && Lock) return false;
  }
  if (!Lock) {
    std::filesystem::permissions(Dir, std::filesystem::perms::owner_all);
    return true;
  }
  const std::string Probe = (Dir / "probe").string();
  FILE* F = std::fopen(Probe.c_str(), "wb");
  if (!F) return true;
  std::fclose(F);
  std::remove(Probe.c_str());
  return false;
}

}  // namespace

TEST_F(PreviewWindowTest, ShowPanelPrintPreviewStartsWithProportionalMargins) {
  Chart.Chart->SetPrintProportional(false);
  Chart.Chart->SetPrintMargins({1, 2, 3, 4});
  bool Checked = false;
  TDialogAnswer Answer;
  Answer.Result = mrOk;
  Answer.Action = [&](TObject* Form) {
    auto* W = dynamic_cast<TChartPreview*>(Form);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->Caption(), "Quarv Print Preview");
    EXPECT_EQ(W->PlotPreviewPanel1->Panel(), Chart.Chart.get());
    EXPECT_TRUE(W->CBProp->Checked());
    // A 300 x 200 chart on a square page: 15 % at the sides, the height
    // kept in proportion: round((1000 - 0.7 * 1000 * 2 / 3) * 100 / 1000) div 2 = 26.
    EXPECT_EQ(Chart.Chart->PrintMargins(), (TRect{15, 26, 15, 26}));
    EXPECT_EQ(W->UDTopMa->Position(), 26);
    EXPECT_EQ(W->SELeftMa->Text(), "15");
    EXPECT_FALSE(W->BReset->Enabled());
    EXPECT_EQ(W->StartingMargins(), (TRect{15, 26, 15, 26}));
    Checked = true;
  };
  QueueDialogAnswer(Answer);
  ClearShownDialogs();
  ShowPanelPrintPreview(nullptr, Chart.Chart.get());
  EXPECT_TRUE(Checked);
  // The window came and went without an error box.
  for (const TShownDialog& D : ShownDialogs()) EXPECT_NE(D.Kind, "MessageBox") << D.Text;
  EXPECT_TRUE(Chart.Chart->PrintProportional());
}

TEST_F(PreviewWindowTest, MarginEditsAreRefusedWhenTheyMeetTheOppositeMargin) {
  TChartPreview* W = Open();
  EXPECT_EQ(W->SEBotMa->Text(), "40");
  Type(W->SETopMa, "60");
  EXPECT_EQ(Chart.Chart->PrintMargins().Top, 20);
  EXPECT_EQ(W->SETopMa->Text(), "20");
  EXPECT_EQ(W->UDTopMa->Position(), 20);
  EXPECT_FALSE(W->BReset->Enabled());
  Type(W->SETopMa, "55");
  EXPECT_EQ(Chart.Chart->PrintMargins().Top, 55);
  EXPECT_TRUE(W->BReset->Enabled());
  EXPECT_FALSE(W->CBProp->Checked());
}

TEST_F(PreviewWindowTest, ResetMarginsRestoresTheStartAndLeavesProportionalOff) {
  TChartPreview* W = Open();
  W->CBProp->SetChecked(false);
  const TRect Start = W->StartingMargins();
  EXPECT_EQ(Start, (TRect{20, 20, 20, 40}));
  Type(W->SELeftMa, "25");
  ASSERT_TRUE(W->BReset->Enabled());
  EXPECT_EQ(W->BReset->Caption(), "Reset &Margins");
  W->BResetClick(W->BReset);
  EXPECT_EQ(Chart.Chart->PrintMargins(), Start);
  EXPECT_EQ(W->SELeftMa->Text(), "20");
  EXPECT_FALSE(W->BReset->Enabled());
  EXPECT_FALSE(W->CBProp->Checked());
  EXPECT_FALSE(Chart.Chart->PrintProportional());
}

TEST_F(PreviewWindowTest, ADragShowsTheNewMarginsInTheEdits) {
  TChartPreview* W = Open();
  W->CBProp->SetChecked(true);
  Chart.Chart->SetPrintProportional(false);
  Chart.Chart->SetPrintMargins({20, 20, 20, 40});
  TPlotPreviewPanel* P = W->PlotPreviewPanel1;
  P->InvalidateWindow();
  Application->ProcessMessages();
  const TRect M = P->MarginRect();
  const Integer Y = (M.Top + M.Bottom) / 2;
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(P, M.Left, Y));
  SendMouseInput(WM_LBUTTONDOWN, ScreenOf(P, M.Left, Y), MK_LBUTTON);
  SendMouseInput(WM_MOUSEMOVE, ScreenOf(P, M.Left - 20, Y), MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, ScreenOf(P, M.Left - 20, Y));
  const Integer Left = Chart.Chart->PrintMargins().Left;
  EXPECT_LT(Left, 20);
  EXPECT_EQ(W->UDLeftMa->Position(), Left);
  EXPECT_EQ(W->SELeftMa->Text(), IntToStr(Left));
  EXPECT_FALSE(W->CBProp->Checked());
  EXPECT_FALSE(Chart.Chart->PrintProportional());
}

TEST_F(PreviewWindowTest, SaveWritesTheNamedKindOfPicture) {
  TTempFolder Dir;
  TChartPreview* W = Open();
  Chart.Line->AppendXY(0, 5);
  Chart.Line->AppendXY(10, 5);
  // The PNG filter with a ".bmp" name writes a ".png" file.
  TDialogAnswer Answer;
  Answer.Result = IDOK;
  Answer.Text = Dir.File("paper.bmp");
  Answer.Action = [](TObject* D) { static_cast<TSaveDialog*>(D)->SetFilterIndex(2); };
  QueueDialogAnswer(Answer);
  W->Button1Click(W->Button1);
  EXPECT_FALSE(std::filesystem::exists(Dir.File("paper.bmp")));
  const std::string Png = ReadBytes(Dir.File("paper.png"));
  EXPECT_EQ(PngTypeAndDepth(Png), (std::pair<int, int>{2, 16}));
  // The picture is the page as it prints: the page's shape (1000 x 1000
  // here), the chart within its margins, no margin lines.
  TPicture Back;
  Back.LoadFromFile(Dir.File("paper.png"));
  ASSERT_EQ(Back.Width(), 1000);
  ASSERT_EQ(Back.Height(), 1000);
  TBitmap Read;
  Read.SetPixelFormat(pf24bit);
  Read.SetSize(Back.Width(), Back.Height());
  Read.Canvas()->Draw(0, 0, Back.Graphic());
  Integer Red = 0, OutsideMargins = 0;
  for (Integer Y = 0; Y < Read.Height(); ++Y)
    for (Integer X = 0; X < Read.Width(); ++X) {
      const TColor C = PixelOf(&Read, X, Y);
      if (C == clRed) ++Red;
      const bool Inside = X >= 200 && X < 800 && Y >= 200 && Y < 600;
      if (!Inside && C != clWhite) ++OutsideMargins;
    }
  EXPECT_GT(Red, 0) << "the chart's line is on the page";
  EXPECT_EQ(OutsideMargins, 0) << "nothing (no margin line) outside the chart's margins";
  // The BMP filter writes a bitmap.
  Answer.Text = Dir.File("paper.png");
  Answer.Action = [](TObject* D) { static_cast<TSaveDialog*>(D)->SetFilterIndex(1); };
  QueueDialogAnswer(Answer);
  W->Button1Click(W->Button1);
  EXPECT_EQ(ReadBytes(Dir.File("paper.bmp")).substr(0, 2), "BM");
  // "paper" under the BMP filter is "paper.bmp", which is there: the dialog
  // asks, and "No" keeps it.
  std::ofstream(Dir.File("paper.bmp")) << "kept";
  ClearShownDialogs();
  Answer.Text = Dir.File("paper");
  QueueDialogAnswer(Answer);
  QueueDialogAnswer(IDNO);
  W->Button1Click(W->Button1);
  EXPECT_EQ(ReadBytes(Dir.File("paper.bmp")), "kept");
  EXPECT_EQ(PendingDialogAnswers(), 0u);
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().front().Text, Dir.File("paper.bmp") + " already exists.\nDo you want to replace it?");
  // Cancelled: nothing written.
  QueueDialogAnswer(IDCANCEL);
  W->Button1Click(W->Button1);
  EXPECT_EQ(Dir.Count(), 2u);
}

// "Save" over a file with a second name tells that name keeps the old
// content, as every save tells what became of the file it replaced.
TEST_F(PreviewWindowTest, SaveTellsTheNoteOfTheFileItReplaced) {
  TTempFolder Dir;
  TChartPreview* W = Open();
  ExpectSaveTellsTheSecondNameKeepsTheOldContent(
      Dir.File("paper.png"), "Picture saved to paper.png", [W] { W->Button1Click(W->Button1); },
      [](TObject* D) { static_cast<TSaveDialog*>(D)->SetFilterIndex(2); });
}

TEST_F(PreviewWindowTest, AFailedSaveKeepsTheOldFileAndNamesIt) {
  TTempFolder Dir;
  TChartPreview* W = Open();
  const std::string Name = Dir.File("paper.png");
  WriteBytes(Name, "old picture");
  struct TUnlock {
    const std::filesystem::path& Path;
    ~TUnlock() { LockFolder(Path, false); }
  } Unlock{Dir.Path};
  if (!LockFolder(Dir.Path, true)) GTEST_SKIP() << "this file system lets everyone write";
  try {
    W->SavePaperPicture(Name, true);
    ADD_FAILURE() << "saved into a read-only folder";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(Name), std::string::npos) << E.Message();
  }
  EXPECT_EQ(ReadBytes(Name), "old picture");
  EXPECT_EQ(Dir.Count(), 1u);
}

TEST(ConvertBitmapFileToPng, RewritesTheFileAsA16BitPng) {
  StartEditorsForTests();
  TTempFolder Dir;
  const std::string Name = Dir.File("map.bmp");
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf24bit);
  Bmp.SetSize(3, 2);
  const TColor Colours[6] = {clRed, clLime, clBlue, static_cast<TColor>(0x808080), clWhite, clBlack};
  for (Integer I = 0; I < 6; ++I) Bmp.Canvas()->SetPixels(I % 3, I / 3, Colours[I]);
  Bmp.SaveToFile(Name);
  ConvertBitmapFileToPng(Name);
  const std::string Png = ReadBytes(Name);
  EXPECT_EQ(PngTypeAndDepth(Png), (std::pair<int, int>{2, 16}));
  // The same bytes under a name that says what they are.
  WriteBytes(Dir.File("map.png"), Png);
  TPicture Back;
  Back.LoadFromFile(Dir.File("map.png"));
  ASSERT_EQ(Back.Width(), 3);
  TBitmap Read;
  Read.SetPixelFormat(pf24bit);
  Read.SetSize(3, 2);
  Read.Canvas()->Draw(0, 0, Back.Graphic());
  for (Integer I = 0; I < 6; ++I) EXPECT_EQ(PixelOf(&Read, I % 3, I / 3), Colours[I]) << I;
  EXPECT_EQ(Dir.Count(), 2u);
}

TEST(ConvertBitmapFileToPng, ABrokenFileStaysAndIsNamed) {
  StartEditorsForTests();
  TTempFolder Dir;
  const std::string Name = Dir.File("broken.bmp");
  WriteBytes(Name, "BM not really a bitmap");
  try {
    ConvertBitmapFileToPng(Name);
    FAIL() << "converted a broken file";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(Name), std::string::npos) << E.Message();
  }
  EXPECT_EQ(ReadBytes(Name), "BM not really a bitmap") << Name;
  EXPECT_EQ(Dir.Count(), 1u);
}
