// A form's placement kept in the registry stand-in.
#include "I18nTestSupport.h"

#include "platform/classes/Registry.h"
#include "tests/support/TempFiles.h"

#include <filesystem>
#include <fstream>

// Points the registry at a folder of files for the length of a test. The usual path is to put a
// TtrFormStorage on a form, free the form so that it saves, then restore on a second form and
// compare the bounds.
class FormStorage : public I18nTest {
protected:
  void SetUp() override {
    I18nTest::SetUp();
    RunOnce([] { RegisterClass(TtrFormStorage::StaticClass()); });
    // Each test gets a folder named after itself, so values stored by one test are not found by
    // another.
    Folder = TestTempFolder("formstorage") + "/" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(Folder);
    TRegistry::SetBaseFolder(Folder);
  }
  void TearDown() override {
    // The base class goes first because a storage saves when its form is freed. The forms still
    // left must do that while the test's folder is in force.
    I18nTest::TearDown();
    TRegistry::SetBaseFolder("");
  }
  // A form that is freed by the test (not by the fixture).
  static TForm* OwnForm(Integer L, Integer T, Integer W, Integer H) {
    TForm* F = CreateForm<TForm>(nullptr);
    F->SetBounds(L, T, W, H);
    return F;
  }
  static TtrFormStorage* StorageOn(TForm* F, TMyHKeyType Root = trHKEY_CURRENT_USER) {
    // The form owns the storage, so deleting the form also frees the storage, which is when the
    // placement is saved.
    auto* S = new TtrFormStorage(F);
    S->SetSubKey("Software\\Tests\\Placement");
    S->SetRegRootKey(Root);
    return S;
  }
  static bool KeyHolds(HKEY Root, const std::string& Value) {
    TRegistry R;
    R.SetRootKey(Root);
    // Gives false both when the key is missing and when the key lacks the value.
    return R.OpenKeyReadOnly("Software\\Tests\\Placement") && R.ValueExists(Value);
  }
  static void Store(const std::string& State, Integer L, Integer T, Integer W, Integer H) {
    TRegistry R;
    // A failed ASSERT returns from this function only, and the calling test goes on.
    ASSERT_TRUE(R.OpenKey("Software\\Tests\\Placement", true));
    R.WriteString("State", State);
    R.WriteInteger("Left", L);
    R.WriteInteger("Top", T);
    R.WriteInteger("Width", W);
    R.WriteInteger("Height", H);
  }
  std::string Folder;
};

TEST_F(FormStorage, ANormalPlacementComesBack) {
  TForm* F = OwnForm(100, 50, 400, 300);
  StorageOn(F);
  // Nothing calls a save: freeing the form is what writes the values read below.
  delete F;
  TRegistry R;
  ASSERT_TRUE(R.OpenKeyReadOnly("Software\\Tests\\Placement"));
  EXPECT_EQ(R.ReadString("State"), "Normal");
  EXPECT_EQ(R.ReadInteger("Width"), 400);

  TForm* G = NewForm(10, 10, 200, 150);
  StorageOn(G)->RestorePlacement();
  // The registry holds a size, the rectangle holds edges: 100 + 400 = 500 and 50 + 300 = 350.
  EXPECT_EQ(G->BoundsRect(), TRect(100, 50, 500, 350));
  EXPECT_EQ(G->WindowState(), wsNormal);
}

TEST_F(FormStorage, AFormReadFromItsDescriptionRestoresWhenLoaded) {
  Store("Normal", 120, 80, 300, 200);
  auto* F = NewForm<TTrSetupForm>(10, 10, 200, 150);
  TStringStream Text("object TrSetupForm: TTrSetupForm\n"
                     "  object trFormStorage1: TtrFormStorage\n"
                     "    SubKey = 'Software\\Tests\\Placement'\n"
                     "  end\n"
                     "end\n");
  TMemoryStream Binary;
  ObjectTextToBinary(&Text, &Binary);
  Binary.SetPosition(0);
  // RestorePlacement is not called here. The storage restores by itself once the form is loaded,
  // and the bounds change from the ones given to NewForm to 120 + 300 = 420 and 80 + 200 = 280.
  ReadComponent(&Binary, F);
  EXPECT_EQ(F->BoundsRect(), TRect(120, 80, 420, 280));
}

TEST_F(FormStorage, AMaximizedFormStoresItsStateOnly) {
  TForm* F = OwnForm(100, 50, 400, 300);
  StorageOn(F);
  F->SetWindowState(wsMaximized);
  delete F;
  EXPECT_TRUE(KeyHolds(HKEY_CURRENT_USER, "State"));
  // The bounds of a maximized form are not its normal ones, so no Top is written. With no bounds
  // to restore, the second form keeps its own and stays wsNormal.
  EXPECT_FALSE(KeyHolds(HKEY_CURRENT_USER, "Top"));
  TForm* G = NewForm(10, 20, 200, 150);
  StorageOn(G)->RestorePlacement();
  EXPECT_EQ(G->BoundsRect(), TRect(10, 20, 210, 170));
  EXPECT_EQ(G->WindowState(), wsNormal);
}

TEST_F(FormStorage, InactiveWritesNothingAndAnotherRootIsThatRoot) {
  TForm* F = OwnForm(100, 50, 400, 300);
  StorageOn(F)->SetActive(false);
  delete F;
  EXPECT_FALSE(KeyHolds(HKEY_CURRENT_USER, "State"));

  TForm* G = OwnForm(100, 50, 400, 300);
  StorageOn(G, trHKEY_LOCAL_MACHINE);
  delete G;
  // Nothing may appear under the current user, which shows that the chosen root replaces the
  // default one and is not written in addition to it.
  EXPECT_FALSE(KeyHolds(HKEY_CURRENT_USER, "State"));
  EXPECT_TRUE(KeyHolds(HKEY_LOCAL_MACHINE, "Top"));
  TForm* H = NewForm(10, 10, 200, 150);
  StorageOn(H, trHKEY_LOCAL_MACHINE)->RestorePlacement();
  EXPECT_EQ(H->BoundsRect(), TRect(100, 50, 500, 350));
}

TEST_F(FormStorage, APlacementOffTheWorkAreaComesBackOnIt) {
  // The cases are built from the actual work area, so the test does not depend on one screen size.
  const TRect Work = Screen->WorkAreaRect();
  const struct {
    const char* Name;
    Integer L, T, W, H;
  } Cases[] = {
      {"right of a second screen", Work.Right + 500, 100, 400, 300},
      {"above the screen", 100, -2000, 400, 300},
      {"larger than the screen", -50, -50, 8000, 6000},
      {"no size at all", 100, 100, 0, -5},
  };
  for (const auto& C : Cases) {
    Store("Normal", C.L, C.T, C.W, C.H);
    TForm* G = NewForm(10, 10, 200, 150);
    // For the case with width 0 and height -5 this minimum is what gives the form a usable width,
    // hence the check for at least 120.
    G->Constraints()->SetMinWidth(120);
    StorageOn(G)->RestorePlacement();
    const TRect B = G->BoundsRect();
    EXPECT_GE(B.Left, Work.Left) << C.Name;
    EXPECT_GE(B.Top, Work.Top) << C.Name;
    EXPECT_LE(B.Right, Work.Right) << C.Name;
    EXPECT_LE(B.Bottom, Work.Bottom) << C.Name;
    EXPECT_GE(B.Width(), 120) << C.Name;
  }
}

TEST_F(FormStorage, AShortOrMissingStateKeepsThePlacement) {
  // The stored bounds are valid each time, so only the unusable state can be the reason why they
  // are ignored.
  for (const char* State : {"", "No", "x"}) {
    Store(State, 300, 300, 500, 400);
    TForm* G = NewForm(10, 20, 200, 150);
    StorageOn(G)->RestorePlacement();
    EXPECT_EQ(G->BoundsRect(), TRect(10, 20, 210, 170)) << "\"" << State << "\"";
  }
}

TEST_F(FormStorage, AFailingSaveWhileTheFormIsFreedIsShownNotThrown) {
  // The store's folder lies under a plain file: nothing can be written.
  const std::string Blocker = Folder + "/blocker";
  // The temporary stream is closed at the end of the statement, so the file exists before the
  // store is pointed below it.
  std::ofstream(Blocker) << "x";
  TRegistry::SetBaseFolder(Blocker + "/registry");
  TForm* F = OwnForm(100, 50, 400, 300);
  StorageOn(F);
  // The save runs inside a destructor, where an escaping exception would normally end the program.
  // The error must therefore be caught and shown as a dialog.
  EXPECT_NO_THROW(delete F);
  ASSERT_EQ(ShownDialogs().size(), 1u);
  EXPECT_FALSE(ShownDialogs()[0].Text.empty());
}

TEST_F(FormStorage, FreedAloneItSavesAndGivesTheFormItsHandlerBack) {
  TForm* F = NewForm(100, 50, 400, 300);
  Integer Destroyed = 0;
  // Set before the storage is created, so that the storage finds a handler to keep and give back.
  F->SetOnDestroy([&](TObject*) { ++Destroyed; });
  TtrFormStorage* S = StorageOn(F);
  F->SetBounds(30, 40, 300, 200);
  delete S;
  EXPECT_TRUE(KeyHolds(HKEY_CURRENT_USER, "Top"));
  // Calling the handler by hand shows that the form has the test's own handler again, not one that
  // leads into the deleted storage.
  F->OnDestroy()(F);
  EXPECT_EQ(Destroyed, 1);
  // The form outlives this function, and the handler refers to the local counter. Leaving it set
  // would make the fixture's clean-up write to a dead variable.
  F->SetOnDestroy(nullptr);
  TComponent NotAForm(nullptr);
  EXPECT_THROW(new TtrFormStorage(&NotAForm), EInvalidCast);
}
