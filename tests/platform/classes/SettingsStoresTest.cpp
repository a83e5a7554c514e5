// The two settings stores (ini files and the registry stand-in) as several
// running programs share them: concurrent writers, linked files, damaged stores.
#include "platform/classes/IniFiles.h"
#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SettingsStores : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() /
           ("stores-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    TRegistry::SetBaseFolder((FDir / "config").string());
  }
  void TearDown() override {
    TRegistry::SetBaseFolder("");
    fs::remove_all(FDir);
  }
  static std::string Text(const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  fs::path FDir;
};

// One store as the tests use it: write a key, count the keys.
struct TStoreKind {
  const char* Name;
  std::function<void(const std::string& Key)> Write;
  std::function<Integer()> Count;
};

std::vector<TStoreKind> Kinds(const fs::path& Dir) {
  const std::string Ini = (Dir / "shared.ini").string();
  return {
      {"ini file", [Ini](const std::string& Key) { TIniFile(Ini).WriteString("Keys", Key, "1"); },
       [Ini] {
         TStringList L;
         TIniFile(Ini).ReadSection("Keys", &L);
         return L.Count();
       }},
      {"registry store",
       [](const std::string& Key) {
         TRegistry R;
         if (!R.OpenKey("Software\\Keys", true)) throw Exception("no key");
         R.WriteString(Key, "1");
       },
       [] {
         TRegistry R;
         TStringList L;
         if (R.OpenKeyReadOnly("Software\\Keys")) R.GetValueNames(&L);
         return L.Count();
       }},
  };
}

}  // namespace

TEST_F(SettingsStores, TwoProgramsWritingAtOnceLoseNoKey) {
  constexpr int Each = 300;
  for (const auto& Kind : Kinds(FDir)) {
    SCOPED_TRACE(Kind.Name);
    int Start[2];
    ASSERT_EQ(::pipe(Start), 0);
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      // The second program: waits for the go, writes its keys, reports by its exit code.
      char Go;
      ::close(Start[1]);
      int Code = ::read(Start[0], &Go, 1) == 1 ? 0 : 2;
      try {
        for (int I = 0; I < Each && Code == 0; ++I) Kind.Write("Child" + std::to_string(I));
      } catch (...) {
        Code = 1;
      }
      ::_exit(Code);
    }
    ::close(Start[0]);
    ASSERT_EQ(::write(Start[1], "g", 1), 1);
    ::close(Start[1]);
    for (int I = 0; I < Each; ++I) Kind.Write("Parent" + std::to_string(I));
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_EQ(Kind.Count(), 2 * Each);
  }
}

TEST_F(SettingsStores, ALinkedStoreIsWrittenThroughTheLink) {
  fs::create_directories(FDir / "real");
  fs::create_directories(FDir / "config");
  // The ini file links to a file elsewhere by a relative path; the registry
  // store by an absolute one.
  std::ofstream(FDir / "real" / "settings.ini") << "[Old]\nKept=1\n";
  fs::create_symlink(fs::path("real") / "settings.ini", FDir / "settings.ini");
  fs::create_symlink(FDir / "real" / "store.reg", FDir / "config" / "HKEY_CURRENT_USER.reg");

  TIniFile Ini((FDir / "settings.ini").string());
  Ini.WriteString("New", "Added", "2");
  TRegistry R;
  ASSERT_TRUE(R.OpenKey("Software\\Linked", true));
  R.WriteInteger("Value", 7);

  EXPECT_TRUE(fs::is_symlink(FDir / "settings.ini"));
  EXPECT_TRUE(fs::is_symlink(FDir / "config" / "HKEY_CURRENT_USER.reg"));
  EXPECT_EQ(Text(FDir / "real" / "settings.ini"), "[Old]\nKept=1\n[New]\nAdded=2\n");
  EXPECT_NE(Text(FDir / "real" / "store.reg").find("[Software\\Linked]\ni:Value=7\n"), std::string::npos);
  // Nothing but the targets was written in the target folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir / "real"), fs::directory_iterator()), 2);
}

TEST_F(SettingsStores, ADamagedStoreIsKeptBesideItBeforeItIsRewritten) {
  const fs::path Store = FDir / "config" / "HKEY_CURRENT_USER.reg";
  const std::string Damaged = "[Software\\A]\ns:Good=1\ni:Bad=notanumber\n";
  fs::create_directories(Store.parent_path());
  std::ofstream(Store, std::ios::binary) << Damaged;
  {
    TRegistry R;
    ASSERT_TRUE(R.OpenKey("Software\\A", false));
    R.WriteString("Next", "2");
    R.WriteString("Again", "3");  // the store reads whole now: no second copy
  }
  EXPECT_EQ(Text(Store.string() + ".damaged"), Damaged);
  EXPECT_FALSE(fs::exists(Store.string() + ".damaged-2"));
  // A store damaged again later keeps the first copy and adds another.
  std::ofstream(Store, std::ios::binary | std::ios::app) << "garbage\n";
  {
    TRegistry R;
    ASSERT_TRUE(R.OpenKey("Software\\A", false));
    R.WriteString("Last", "4");
    EXPECT_EQ(R.ReadString("Good"), "1");
  }
  EXPECT_EQ(Text(Store.string() + ".damaged"), Damaged);
  EXPECT_NE(Text(Store.string() + ".damaged-2").find("garbage"), std::string::npos);
  // A store that reads whole leaves no copy.
  TRegistry::SetBaseFolder((FDir / "clean").string());
  TRegistry R;
  ASSERT_TRUE(R.OpenKey("Software\\B", true));
  R.WriteString("X", "1");
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir / "clean"), fs::directory_iterator()), 1);
}
