// A JPEG behind the contour map that was cut short or damaged: shown as far
// as it was read, with a warning naming the file; a whole one without a word.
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

TEST(MapBackgroundJpeg, APictureCutShortIsShownWithAWordNamingIt) {
  RegisterViewForms();
  ClearDialogAnswers();
  auto Map = NewMap();
  LoadSmallMap(Map.get());
  const std::vector<Byte> Whole = FlatBlocksJpeg(64, 96, [](Integer, Integer Y) { return Byte(40 + 15 * Y); });
  const std::string Folder = TestTempFolder("map_background_jpeg") + "/";
  const struct {
    const char* Name;
    size_t Size;
    const char* Said;  // nullptr: nothing said
  } Cases[] = {
      {"whole.jpg", Whole.size(), nullptr},
      // Two thirds of the file: its picture data ends after about half.
      {"cut.jpg", Whole.size() * 2 / 3, "the file is truncated"},
  };
  for (const auto& C : Cases) {
    const std::string Path = Folder + C.Name;
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Whole.data()), std::streamsize(C.Size));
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
    EXPECT_EQ(Map->FBackgroundImage->Picture()->Width(), 64) << C.Name;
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
