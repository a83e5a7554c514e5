// The recent-files list: order, its length over a restart, free keys, and
// names with "&", kept in a test's own ini file.
#include "app/FileMO.h"

#include "platform/controls/Menus.h"
#include "platform/rtl/FileNames.h"

#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// Each test gets its own ini path and an empty parent menu. SetUp stops short of creating the
// list, so a test can first write the ini file, add other menu items or change the path, and then
// call Start.
class RecentFiles : public ::testing::Test {
protected:
  void SetUp() override {
    StartUnitsOnce();
    Ini = ::testing::TempDir() + "recent_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".in";
    // A file left by an earlier run would put its entries into the new list.
    DeleteFile(Ini);
    Parent = std::make_unique<TMenuItem>(nullptr);
  }
  void TearDown() override {
    // The list holds a plain pointer to the parent menu, so it goes first.
    List.reset();
    Parent.reset();
  }
  // As the main window's stored form sets it up.
  void Start() {
    List = std::make_unique<TFileMenuOpens>(nullptr);
    List->SetIniFileName(Ini);
    List->SetRegPath("\\Software\\Quarvex\\Files");
    List->SetNumbers(12);
    List->SetMenus(Parent.get());
    // Index 0 puts the files ahead of items the parent already holds.
    List->SetMenuIndex(0);
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> Out;
    for (Integer I = 0; I < Parent->Count(); ++I) Out.push_back(Parent->Items(I)->Caption());
    return Out;
  }
  // Keys count from 1, and a free key gives "", so the result has Numbers() entries however few
  // files are listed.
  std::vector<std::string> Keys() const {
    std::vector<std::string> Out;
    for (Integer K = 1; K <= List->Numbers(); ++K) Out.push_back(List->FileAt(K));
    return Out;
  }

  std::string Ini;
  std::unique_ptr<TMenuItem> Parent;
  std::unique_ptr<TFileMenuOpens> List;
};

TEST_F(RecentFiles, NewestFirstDuplicatesStayAndTheTwelfthDropsOut) {
  Start();
  for (char C = 'a'; C <= 'l'; ++C) List->AddFile(std::string("/d/") + C + ".dat");
  const std::vector<std::string> Full = Keys();
  EXPECT_EQ(Full.front(), "/d/l.dat");
  EXPECT_EQ(Full.back(), "/d/a.dat");
  List->AddFile("/d/f.dat");  // listed already: nothing moves
  EXPECT_EQ(Keys(), Full);
  // The new file takes key 1 and the rest move down one: b goes from key 11 to 12, and a, which
  // was at 12, drops out.
  List->AddFile("/d/m.dat");
  EXPECT_EQ(List->FileAt(1), "/d/m.dat");
  EXPECT_EQ(List->FileAt(12), "/d/b.dat");
  EXPECT_EQ(Captions().size(), 12u);
  EXPECT_EQ(Captions().front(), "/d/m.dat");
}

TEST_F(RecentFiles, FourEntriesSurviveARestart) {
  Start();
  for (const char* F : {"/d/1.dat", "/d/2.dat", "/d/3.dat", "/d/4.dat", "/d/5.dat", "/d/6.dat"}) List->AddFile(F);
  // With both the list and its menu gone, the captions checked below can come only from the ini
  // file. Of the six files added, the newest four return and key 5 is free.
  List.reset();
  Parent = std::make_unique<TMenuItem>(nullptr);
  Start();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"/d/6.dat", "/d/5.dat", "/d/4.dat", "/d/3.dat"}));
  EXPECT_EQ(List->FileAt(5), "");
}

TEST_F(RecentFiles, AnEntryBehindAFreeKeyShowsAndRebuildsCleanly) {
  // Keys 2 and 4 are free, and the menu shows no item for them.
  std::ofstream(Ini) << "[FileOpen]\n1=/d/one.dat\n2=\n3=/d/three.dat\n4=\n";
  Start();
  EXPECT_EQ(Captions(), (std::vector<std::string>{"/d/one.dat", "/d/three.dat"}));
  // Each rebuild frees exactly what it made: no item name is taken twice.
  List->RebuildMenu();
  List->AddFile("/d/new.dat");
  List->AddFile("/d/newer.dat");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"/d/newer.dat", "/d/new.dat", "/d/one.dat", "/d/three.dat"}));
}

TEST_F(RecentFiles, ItemsAfterOtherItemsAndNamesWithAmpersands) {
  auto* Other = new TMenuItem(Parent.get());
  Other->SetCaption("Other");
  Parent->Add(Other);
  Start();
  List->AddFile("/data/R&D line.dat");
  // A single "&" in a caption would mark an accelerator, so the item shows it doubled, while
  // FileOfItem gives back the name as added.
  EXPECT_EQ(Captions(), (std::vector<std::string>{"/data/R&&D line.dat", "Other"}));
  TObject* Clicked = nullptr;
  List->SetOnAction([&Clicked](TObject* Sender) { Clicked = Sender; });
  Parent->Items(0)->Click();
  ASSERT_NE(Clicked, nullptr);
  EXPECT_EQ(List->FileOfItem(Clicked), "/data/R&D line.dat");
  // An item the list did not make has no file.
  EXPECT_EQ(List->FileOfItem(Other), "");
}

TEST_F(RecentFiles, AnIniFileThatCannotBeWrittenIsReportedOnceAndTheListWorks) {
  // The folder does not exist, so the list cannot be stored and has to work from memory.
  Ini = ::testing::TempDir() + "no_such_folder/recent.in";
  Start();
  List->AddFile("/d/a.dat");
  EXPECT_EQ(Captions(), (std::vector<std::string>{"/d/a.dat"}));
  const std::string Error = List->TakeStorageError();
  EXPECT_NE(Error.find("no_such_folder"), std::string::npos) << Error;
  // This add cannot be stored either, but the failure was already taken once and is not reported
  // again.
  List->AddFile("/d/b.dat");
  EXPECT_EQ(List->TakeStorageError(), "");
}

}  // namespace
