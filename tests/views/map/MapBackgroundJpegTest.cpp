// A JPEG behind the contour map that was cut short or whose picture data is
// damaged: shown as far as it was read, with a warning naming the file; a
// whole one without a word.
#include "views/map/PseudoSection2d.h"
#include "views/map/rectunit.h"

#include "platform/controls/DialogAnswers.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/FlatJpeg.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "tests/views/WebMapTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(MapBackgroundJpeg, APictureCutShortOrDamagedIsShownWithAWordNamingIt) {
  RegisterViewForms();
  ClearDialogAnswers();
  auto Map = NewMap();
  LoadSmallMap(Map.get());
  const std::vector<Byte> Whole = FlatBlocksJpeg(64, 96, [](Integer, Integer Y) { return Byte(40 + 15 * Y); });
  const std::string Folder = TestTempFolder("map_background_jpeg") + "/";
  // Two thirds of the file: its picture data ends after about half.
  const std::vector<Byte> Cut(Whole.begin(), Whole.begin() + long(Whole.size() * 2 / 3));
  // A photograph with random bytes in its picture data, which the reader
  // decodes to the end and then finds bytes left over.
  const std::vector<Byte> Scrambled = ScrambledJpeg(NoisyJpeg(800, 600, 7), 256, 12345);
  const struct {
    const char* Name;
    const std::vector<Byte>& Data;
    Integer Width;
    const char* Said;  // nullptr: nothing said
  } Cases[] = {
      {"whole.jpg", Whole, 64, nullptr},
      {"cut.jpg", Cut, 64, "the file is truncated"},
      {"scrambled.jpg", Scrambled, 800, "the picture data is damaged: it lost its place"},
  };
  for (const auto& C : Cases) {
    const std::string Path = Folder + C.Name;
    std::ofstream(Path, std::ios::binary)
        .write(reinterpret_cast<const char*>(C.Data.data()), std::streamsize(C.Data.size()));
    ClearShownDialogs();
    QueueDialogAnswer(mrOk, Path);
    TDialogAnswer Rect;
    Rect.Result = mrOk;
    Rect.Action = [](TObject* D) {
      auto* F = dynamic_cast<Trectfrm*>(D);
      ASSERT_NE(F, nullptr);
      F->Edit1->SetText("0");
      F->Edit2->SetText("5");
      F->Edit3->SetText("5");
      F->Edit4->SetText("0");
    };
    QueueDialogAnswer(Rect);
    Map->ExecuteCommand(miLoadBackground);
    EXPECT_EQ(PendingDialogAnswers(), 0u) << C.Name;
    // Shown either way.
    ASSERT_NE(Map->FBackgroundImage, nullptr) << C.Name;
    EXPECT_TRUE(Map->FBackgroundImage->Active()) << C.Name;
    EXPECT_EQ(Map->FBackgroundImage->Picture()->Width(), C.Width) << C.Name;
    std::vector<std::string> Messages;
    for (const TShownDialog& D : ShownDialogs())
      if (D.Kind == "MessageDlg" || D.Kind == "MessageBox") Messages.push_back(D.Text);
    if (!C.Said) {
      EXPECT_TRUE(Messages.empty()) << C.Name << ": " << Messages.front();
      continue;
    }
    ASSERT_EQ(Messages.size(), 1u) << C.Name;
    EXPECT_NE(Messages[0].find("The background \"" + Path + "\" is incomplete"), std::string::npos) << Messages[0];
    EXPECT_NE(Messages[0].find(C.Said), std::string::npos) << Messages[0];
  }
  ClearDialogAnswers();
}

}  // namespace
