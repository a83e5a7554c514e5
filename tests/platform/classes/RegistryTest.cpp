/*
 * Drives TRegistry and TRegIniFile against a store kept in text files, checking the values read
 * back as well as the text and files left on disk. The base folder is static state shared by the
 * whole process, so the fixture points it at a fresh folder before each test body and resets it
 * afterwards. Most tests write through one object and read through a second, which shows that data
 * passes through the file and not through memory. The damage test goes the other way: it puts
 * hand-made text in place first, then opens it and compares the rewritten store byte for byte.
 */
#include "platform/classes/Registry.h"

#include "platform/classes/StringList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test gets a store folder of its own; the user's real settings are
// never touched.
class Registry : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, the test name keeps the tests of one run apart.
    FDir = fs::temp_directory_path() /
           ("reg-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that died could have left a folder of the same name, whose values would leak
    // into this test.
    fs::remove_all(FDir);
    TRegistry::SetBaseFolder(FDir.string());
  }
  void TearDown() override {
    TRegistry::SetBaseFolder("");
    fs::remove_all(FDir);
  }
  // Binary mode keeps the bytes exact for comparison. A missing file gives an empty string, not an
  // error.
  std::string StoreText(const char* Root = "HKEY_CURRENT_USER") const {
    std::ifstream In(FDir / (std::string(Root) + ".reg"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  void PutStore(const std::string& Text) {
    // An ofstream makes no folders. The temporary stream closes at the end of its statement, so
    // the text is on disk before a TRegistry opens it.
    fs::create_directories(FDir);
    std::ofstream(FDir / "HKEY_CURRENT_USER.reg", std::ios::binary) << Text;
  }
  fs::path FDir;
};

// Catches ERegistryException and nothing else, so an exception of another type still fails the
// test. The text returned when nothing is raised matches no expected message.
std::string RegistryMessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const ERegistryException& E) {
    return E.Message();
  }
  return "(nothing raised)";
}

}  // namespace

TEST_F(Registry, EachTypeRoundTripsThroughTheStore) {
  // Holds a zero, bytes above 0x7F, a line break and an equals sign: bytes that would upset a
  // line-based name=value file if written raw.
  const Byte Blob[] = {0, 1, 0x7F, 0x80, 0xFF, '\n', '='};
  {
    TRegistry R;
    ASSERT_TRUE(R.OpenKey("Software\\Brantel\\Editor", true));
    R.WriteString("Title", "Профиль = line\r\nwith break");
    R.WriteString("", "the default value");
    R.WriteExpandString("Path", "%HOME%/data");
    R.WriteInteger("GalleryMode", -5);
    R.WriteBool("SmoothGallery", true);
    // One third has no exact binary form, so the exact comparison below holds only if the same
    // double comes back.
    R.WriteFloat("Zoom", 1.0 / 3.0);
    R.WriteBinaryData("Blob", Blob, sizeof Blob);
  }
  TRegistry R;  // a new object reads the file
  // The leading backslash starts at the root and is dropped from CurrentPath. Keys are found
  // whatever their case.
  ASSERT_TRUE(R.OpenKeyReadOnly("\\software\\BRANTEL\\editor"));
  EXPECT_EQ(R.CurrentPath(), "software\\BRANTEL\\editor");  // as it was asked for
  EXPECT_EQ(R.ReadString("title"), "Профиль = line\r\nwith break");
  EXPECT_EQ(R.ReadString(""), "the default value");
  EXPECT_EQ(R.ReadString("Path"), "%HOME%/data");
  EXPECT_EQ(R.ReadInteger("GalleryMode"), -5);
  EXPECT_TRUE(R.ReadBool("SmoothGallery"));
  EXPECT_EQ(R.ReadFloat("Zoom"), 1.0 / 3.0);
  Byte Back[16] = {};
  EXPECT_EQ(R.ReadBinaryData("Blob", Back, sizeof Back), 7);
  EXPECT_EQ(std::string(Back, Back + 7), std::string(Blob, Blob + 7));

  const struct {
    const char* Name;
    TRegDataType Type;
    // String sizes are in bytes with the terminator: Title has 14 for the seven Cyrillic letters,
    // 19 for the rest and 1 for the end, so 34. A missing value gives -1.
    Integer Size;
  } Info[] = {{"Title", rdString, 34}, {"Path", rdExpandString, 12}, {"GalleryMode", rdInteger, 4},
              {"Zoom", rdBinary, 8},   {"Blob", rdBinary, 7},        {"Missing", rdUnknown, -1}};
  for (const auto& I : Info) {
    EXPECT_EQ(R.GetDataType(I.Name), I.Type) << I.Name;
    EXPECT_EQ(R.GetDataSize(I.Name), I.Size) << I.Name;
  }
}

TEST_F(Registry, WrongTypeAndMissingValuesRaiseAsTheFrameworkDoes) {
  TRegistry R;
  ASSERT_TRUE(R.OpenKey("Software\\Test", true));
  R.WriteString("Text", "12");
  R.WriteInteger("Number", 12);
  R.WriteBinaryData("Short", "abc", 3);
  // Two messages are told apart: a value of an unfitting type or size is invalid data, while a
  // missing value or a buffer too small is a failure to get it. So the 3 bytes of Short fail as a
  // float with the first and in a 2-byte buffer with the second.
  const struct {
    const char* What;
    std::function<void()> Read;
    const char* Message;
  } Cases[] = {
      {"integer from a string", [&] { R.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
      {"string from an integer", [&] { R.ReadString("Number"); }, "Invalid data type for 'Number'"},
      {"float from an integer", [&] { R.ReadFloat("Number"); }, "Invalid data type for 'Number'"},
      {"float from 3 bytes", [&] { R.ReadFloat("Short"); }, "Invalid data type for 'Short'"},
      {"Boolean from a string", [&] { R.ReadBool("Text"); }, "Invalid data type for 'Text'"},
      {"binary from a string", [&] { char B[8]; R.ReadBinaryData("Text", B, 8); }, "Invalid data type for 'Text'"},
      {"binary too large", [&] { char B[2]; R.ReadBinaryData("Short", B, 2); }, "Failed to get data for 'Short'"},
      {"missing integer", [&] { R.ReadInteger("Top"); }, "Failed to get data for 'Top'"},
      {"missing float", [&] { R.ReadFloat("Top"); }, "Failed to get data for 'Top'"},
  };
  for (const auto& C : Cases) EXPECT_EQ(RegistryMessageOf(C.Read), C.Message) << C.What;
  // A missing string is empty and missing binary data has no bytes.
  EXPECT_EQ(R.ReadString("Top"), "");
  char B[4];
  EXPECT_EQ(R.ReadBinaryData("Top", B, 4), 0);
}

TEST_F(Registry, KeysOpenRelativelyAndWritesNeedAnOpenWritableKey) {
  TRegistry R;
  EXPECT_EQ(RegistryMessageOf([&] { R.WriteInteger("X", 1); }), "Failed to set data for 'X'");
  // With false nothing is created, which the next check confirms.
  EXPECT_FALSE(R.OpenKey("Software\\Nothing", false));
  EXPECT_FALSE(R.KeyExists("Software\\Nothing"));
  // Creates the missing parents too, but does not open the key: the path afterwards comes from the
  // two OpenKey calls.
  EXPECT_TRUE(R.CreateKey("Software\\A\\B"));
  ASSERT_TRUE(R.OpenKey("Software", false));
  ASSERT_TRUE(R.OpenKey("A", false));  // relative to the open key
  EXPECT_EQ(R.CurrentPath(), "Software\\A");
  EXPECT_TRUE(R.KeyExists("b"));
  EXPECT_TRUE(R.KeyExists("\\Software\\A\\B"));
  R.CreateKey("Zeta");
  R.CreateKey("alpha");
  TStringList Names;
  R.GetKeyNames(&Names);
  // Key names come sorted without regard to case; plain byte order would give B,Zeta,alpha. Value
  // names, below, keep the order they were written in.
  EXPECT_EQ(Names.CommaText(), "alpha,B,Zeta");
  EXPECT_TRUE(R.HasSubKeys());
  R.WriteString("z", "1");
  R.WriteString("a", "2");
  R.GetValueNames(&Names);
  EXPECT_EQ(Names.CommaText(), "z,a");
  EXPECT_TRUE(R.DeleteValue("Z"));
  EXPECT_FALSE(R.ValueExists("z"));
  EXPECT_FALSE(R.DeleteValue("z"));

  TRegistry ReadOnly;
  ASSERT_TRUE(ReadOnly.OpenKeyReadOnly("Software\\A"));
  EXPECT_EQ(ReadOnly.ReadString("a"), "2");
  EXPECT_EQ(RegistryMessageOf([&] { ReadOnly.WriteString("a", "3"); }), "Failed to set data for 'a'");
  EXPECT_FALSE(ReadOnly.OpenKeyReadOnly("\\Software\\Missing"));  // never creates

  // R still stands on this key, so without the leading backslash the path would be looked up
  // beneath it.
  EXPECT_TRUE(R.DeleteKey("\\Software\\A"));  // with everything under it
  EXPECT_FALSE(R.KeyExists("\\Software\\A\\B"));
  EXPECT_FALSE(R.DeleteKey("\\Software\\A"));
  R.CloseKey();
  EXPECT_EQ(R.CurrentPath(), "");
}

TEST_F(Registry, RootsAreSeparateFilesInTheBaseFolder) {
  TRegistry R;
  R.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(R.OpenKey("Software\\X", true));
  R.WriteInteger("V", 1);
  R.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_FALSE(R.KeyIsOpen());  // a new root closes the key
  EXPECT_FALSE(R.KeyExists("Software\\X"));
  EXPECT_TRUE(fs::exists(FDir / "HKEY_LOCAL_MACHINE.reg"));
  EXPECT_FALSE(fs::exists(FDir / "HKEY_CURRENT_USER.reg"));  // reading wrote nothing
  EXPECT_THROW(R.SetRootKey(12345), ERegistryException);

  // Only the store itself is left: no temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 1);
}

TEST_F(Registry, DefaultFolderFollowsTheUsersConfigurationFolder) {
  TRegistry::SetBaseFolder("");
  const char* Old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string Saved = Old ? Old : "";
  ::setenv("XDG_CONFIG_HOME", "/some/config", 1);
  EXPECT_EQ(TRegistry::BaseFolder(), "/some/config/Brantel");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(TRegistry::BaseFolder(), std::string(std::getenv("HOME")) + "/.config/Brantel");
  if (Old) ::setenv("XDG_CONFIG_HOME", Saved.c_str(), 1);
  TRegistry::SetBaseFolder(FDir.string());
}

// Both objects have the key open before the first write, so each read must pick up the other's
// change and not what was there on opening.
TEST_F(Registry, ChangesByAnotherObjectAreSeen) {
  TRegistry A, B;
  ASSERT_TRUE(A.OpenKey("K", true));
  ASSERT_TRUE(B.OpenKey("K", false));
  A.WriteInteger("N", 1);
  EXPECT_EQ(B.ReadInteger("N"), 1);
  B.WriteInteger("N", 2);
  EXPECT_EQ(A.ReadInteger("N"), 2);
}

TEST_F(Registry, DamagedStoreLosesOnlyWhatDoesNotRead) {
  // A bracketed line opens a key, and a value line is a type letter, a colon, then name=value with
  // % escapes. The damage covers a bad number, an unknown type letter, a missing colon, a bad
  // escape, an unclosed key and a key name of 300 characters. Values under an unreadable key go
  // with it and must not land in the key before. The last piece gives its length, 3, because it
  // begins with a zero byte.
  PutStore("; hand-made\n"
           "[Software\\Good]\n"
           "s:Name=ok%3Dyes\n"
           "i:Count=notanumber\n"
           "i:Width=640\n"
           "b:Odd=abc\n"
           "x:Unknown=1\n"
           "garbage without colon\n"
           "s:Bad%zz=1\n"
           "[Software\\\\\\Unclosed\n"
           "s:Lost=1\n"
           "[" + std::string(300, 'k') + "]\n"
           "s:TooLong=1\n" +
           std::string("\x00\xff\n", 3));
  TRegistry R;
  ASSERT_TRUE(R.OpenKey("Software\\Good", false));
  // The escape %3D reads back as an equals sign.
  EXPECT_EQ(R.ReadString("Name"), "ok=yes");
  EXPECT_EQ(R.ReadInteger("Width"), 640);
  EXPECT_FALSE(R.ValueExists("Count"));
  EXPECT_FALSE(R.ValueExists("Odd"));
  EXPECT_FALSE(R.ValueExists("Unknown"));
  TStringList Names;
  R.CloseKey();
  ASSERT_TRUE(R.OpenKey("Software", false));
  R.GetKeyNames(&Names);
  EXPECT_EQ(Names.CommaText(), "Good");
  // Writing rewrites the store from what was read.
  ASSERT_TRUE(R.OpenKey("Good", false));
  R.WriteString("Name", "new");
  // The root and Software get lines of their own although the hand-made text had none, and Name
  // keeps its place before Width when overwritten.
  EXPECT_EQ(StoreText(),
            "; Settings of the Brantel programs (HKEY_CURRENT_USER)\n"
            "[]\n"
            "[Software]\n"
            "[Software\\Good]\n"
            "s:Name=new\n"
            "i:Width=640\n");
}

TEST_F(Registry, RegIniFileUsesSubkeysAsSections) {
  {
    TRegIniFile Ini("Software\\Brantel\\Grid");
    Ini.WriteInteger("Columns", "Col0", 64);
    Ini.WriteBool("Columns", "Stretch", true);
    Ini.WriteString("Columns", "Title", "Name");
    Ini.WriteString("Other", "X", "1");
    EXPECT_EQ(Ini.CurrentPath(), "Software\\Brantel\\Grid");  // back on the file's key
  }
  TRegIniFile Ini("Software\\Brantel\\Grid");
  EXPECT_EQ(Ini.ReadInteger("columns", "col0", 10), 64);
  EXPECT_EQ(Ini.ReadInteger("Columns", "Col9", 10), 10);
  // Text that is no number gives the default here, where TRegistry would raise.
  EXPECT_EQ(Ini.ReadInteger("Columns", "Title", 10), 10);  // not a number
  EXPECT_TRUE(Ini.ReadBool("Columns", "Stretch", false));
  EXPECT_EQ(Ini.ReadString("Missing", "X", "dflt"), "dflt");
  TStringList L;
  Ini.ReadSections(&L);
  EXPECT_EQ(L.CommaText(), "Columns,Other");
  Ini.ReadSectionValues("Columns", &L);
  EXPECT_EQ(L.CommaText(), "Col0=64,Stretch=1,Title=Name");
  // Removes one value of the section; EraseSection below removes the section's whole subkey.
  Ini.DeleteKey("Columns", "Title");
  Ini.ReadSection("Columns", &L);
  EXPECT_EQ(L.CommaText(), "Col0,Stretch");
  Ini.EraseSection("Other");
  Ini.ReadSections(&L);
  EXPECT_EQ(L.CommaText(), "Columns");

  // An integer value written through TRegistry reads as well.
  TRegistry R;
  ASSERT_TRUE(R.OpenKey("Software\\Brantel\\Grid\\Columns", false));
  R.WriteInteger("Col1", 80);
  EXPECT_EQ(Ini.ReadInteger("Columns", "Col1", 0), 80);
}
