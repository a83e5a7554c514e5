/*
 * Drives TIniFile against real files on disk: a test puts raw bytes in place or starts with no
 * file, reads and writes through the object, then compares the values and often the file's exact
 * bytes. The fixture gives each test its own directory, and the tests share nothing but that
 * fixture's helpers. Many of the tests read through the same object that wrote, while the round
 * trip opens a second one. The last two tests use very large files and a derived fixture, one of
 * them under a limit of processor time.
 */
#include "platform/classes/IniFiles.h"

#include "platform/classes/StringList.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/CpuTime.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class IniFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time in separate processes
    // out of each other's directory.
    FDir = fs::temp_directory_path() /
           ("ini-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that was killed may have left a directory under the same process id, so it is
    // cleared before use.
    fs::remove_all(FDir);
    fs::create_directories(FDir);
    // Only the name is made here. The file does not exist until Put or a write creates it, and the
    // tests of a missing file and of refused writes rely on that.
    FName = (FDir / "settings.ini").string();
  }
  void TearDown() override { fs::remove_all(FDir); }
  // Binary mode keeps \r\n and \n as given. The temporary stream closes at the end of the
  // statement, so the bytes are on disk before the next line reads them.
  void Put(const std::string& Bytes) { std::ofstream(FName, std::ios::binary) << Bytes; }
  std::string Get() const {
    std::ifstream In(FName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  fs::path FDir;
  std::string FName;
};

std::string Joined(const TStrings& L) { return L.CommaText(); }

}  // namespace

TEST_F(IniFiles, EachTypeRoundTripsThroughTheFile) {
  // A day number plus a fraction of a day: 13:45:30 is 49530 of 86400 seconds, about 0.5733.
  // ReadDate below must give back the whole part alone and ReadTime the fraction alone.
  TDateTime When = EncodeDate(2023, 7, 14) + EncodeTime(13, 45, 30, 0);
  {
    TIniFile Ini(FName);
    // The value itself holds an equals sign and letters outside ASCII. The line is split at its
    // first "=", so the rest comes back whole.
    Ini.WriteString("Survey", "Operator", "Иванов И. = chief");
    Ini.WriteInteger("Survey", "Lines", -12);
    Ini.WriteBool("Survey", "Closed", true);
    Ini.WriteBool("Survey", "Open", false);
    Ini.WriteFloat("Survey", "Spacing", 2.5);
    Ini.WriteDate("Survey", "Day", When);
    Ini.WriteDateTime("Survey", "Stamp", When);
    Ini.WriteTime("Survey", "At", When);
  }
  TIniFile Ini(FName);  // a fresh object reads what reached the disk
  EXPECT_EQ(Ini.ReadString("Survey", "Operator", ""), "Иванов И. = chief");
  EXPECT_EQ(Ini.ReadInteger("Survey", "Lines", 0), -12);
  EXPECT_TRUE(Ini.ReadBool("Survey", "Closed", false));
  EXPECT_FALSE(Ini.ReadBool("Survey", "Open", true));
  EXPECT_DOUBLE_EQ(Ini.ReadFloat("Survey", "Spacing", 0), 2.5);
  EXPECT_DOUBLE_EQ(Ini.ReadDate("Survey", "Day", 0), EncodeDate(2023, 7, 14));
  // The time goes through text of whole seconds, so the last bits may differ; 1e-9 of a day is
  // under a tenth of a millisecond.
  EXPECT_NEAR(Ini.ReadDateTime("Survey", "Stamp", 0), When, 1e-9);
  EXPECT_NEAR(Ini.ReadTime("Survey", "At", 0), EncodeTime(13, 45, 30, 0), 1e-9);
  // Pins the stored form: keys in the order written, \r\n in a new file, booleans as 1 and 0,
  // dates as month/day/year and times on a twelve-hour clock.
  EXPECT_EQ(Get(),
            "[Survey]\r\nOperator=Иванов И. = chief\r\nLines=-12\r\nClosed=1\r\nOpen=0\r\n"
            "Spacing=2.5\r\nDay=7/14/2023\r\nStamp=7/14/2023 1:45:30 PM\r\nAt=1:45:30 PM\r\n");
}

TEST_F(IniFiles, SectionsAndKeysIgnoreCase) {
  TIniFile Ini(FName);
  Ini.WriteString("Main", "Key", "1");
  Ini.WriteString("MAIN", "KEY", "2");  // the same key, not a second one
  EXPECT_EQ(Ini.ReadString("main", "key", "?"), "2");
  EXPECT_TRUE(Ini.ValueExists("mAiN", "kEy"));
  EXPECT_TRUE(Ini.SectionExists("MAIN"));
  // The second write changed the value but kept the first spelling of both the section and the
  // key.
  EXPECT_EQ(Get(), "[Main]\r\nKey=2\r\n");
  // Case is folded for Cyrillic too, so comparing ASCII letters alone would not be enough.
  Ini.WriteString("Граница", "Цвет", "red");
  EXPECT_EQ(Ini.ReadString("граница", "цвет", "?"), "red");
}

TEST_F(IniFiles, RewriteKeepsCommentsBlankLinesAndLineBreakStyle) {
  Put("; written by hand\n"
      "top=outside any section\n"
      "\n"
      "[View]\n"
      "; the zoom in percent\n"
      "Zoom = 100\n"
      "not a key line\n"
      "\n"
      "[Other]\n"
      "A=1\n");
  TIniFile Ini(FName);
  // Finds "Zoom = 100" despite the case and the blanks, and writes the line anew without blanks
  // around the equals sign.
  Ini.WriteInteger("view", "zoom", 150);
  // A new key goes right after the section's last key line, ahead of the stray text and the blank
  // line that follow it.
  Ini.WriteString("View", "Grid", "on");
  Ini.WriteString("New", "X", "y");
  // Removing the last key leaves the empty section's header in the file.
  Ini.DeleteKey("Other", "A");
  EXPECT_EQ(Get(),
            "; written by hand\n"
            "top=outside any section\n"
            "\n"
            "[View]\n"
            "; the zoom in percent\n"
            "Zoom=150\n"
            "Grid=on\n"
            "not a key line\n"
            "\n"
            "[Other]\n"
            "[New]\n"
            "X=y\n");
  // A key before the first section belongs to none.
  EXPECT_EQ(Ini.ReadString("", "top", "none"), "none");
}

TEST_F(IniFiles, ValuesAreReadAsTheyStand) {
  Put("[S]\r\n"
      "  Spaced  =  a = b ; not a comment  \r\n"
      "Quoted=\"in quotes\"\r\n"
      "Empty=\r\n"
      ";Commented=1\r\n"
      "Dup=first\r\n"
      "Dup=second\r\n");
  TIniFile Ini(FName);
  // Blanks are trimmed around the key and at both ends of the value. A semicolon starts a comment
  // only at the start of a line, so the one inside the value stays.
  EXPECT_EQ(Ini.ReadString("S", "Spaced", "?"), "a = b ; not a comment");
  EXPECT_EQ(Ini.ReadString("S", "Quoted", "?"), "\"in quotes\"");
  EXPECT_EQ(Ini.ReadString("S", "Empty", "?"), "");
  EXPECT_EQ(Ini.ReadString("S", "Commented", "?"), "?");
  EXPECT_EQ(Ini.ReadString("S", "Dup", "?"), "first");
  TStringList L;
  Ini.ReadSection("S", &L);
  // The list shows a repeated key twice although a lookup by name stops at the first.
  EXPECT_EQ(Joined(L), "Spaced,Quoted,Empty,Dup,Dup");
  Ini.ReadSectionValues("S", &L);
  EXPECT_EQ(L.Values("Spaced"), "a = b ; not a comment");
  // The second call replaces what ReadSection had put into L: five lines, not ten.
  EXPECT_EQ(L.Count(), 5);
}

TEST_F(IniFiles, NumbersAndBooleansFromText) {
  // ReadInteger is asked with -1 as its default and ReadBool with true. So -1 marks text that is
  // no whole number, such as "1.5", and only "0" and "false" show a boolean that must have been
  // read rather than defaulted.
  const struct {
    const char* Text;
    Integer Int;
    bool Bool;
  } Cases[] = {
      {"42", 42, true},     {"$1F", 31, true},  {"0x1F", 31, true},  {"-7", -7, true},
      {"0", 0, false},      {"abc", -1, true},  {"1.5", -1, true},   {"", -1, true},
      {"True", -1, true},   {"false", -1, false},
  };
  std::string Text = "[N]\n";
  for (size_t I = 0; I < std::size(Cases); ++I) {
    // Appended piece by piece: a chain of + trips a false warning of the compiler.
    Text.append("K").append(std::to_string(I)).append("=").append(Cases[I].Text).append("\n");
  }
  Put(Text);
  TIniFile Ini(FName);
  for (size_t I = 0; I < std::size(Cases); ++I) {
    std::string K = "K";
    K += std::to_string(I);
    EXPECT_EQ(Ini.ReadInteger("N", K, -1), Cases[I].Int) << Cases[I].Text;
    EXPECT_EQ(Ini.ReadBool("N", K, true), Cases[I].Bool) << Cases[I].Text;
  }
  EXPECT_DOUBLE_EQ(Ini.ReadFloat("N", "K0", 0), 42.0);
  // K5 is the sixth case, "abc", which is neither a number nor a date, so the caller's default
  // comes back without an exception.
  EXPECT_DOUBLE_EQ(Ini.ReadFloat("N", "K5", 9.5), 9.5);
  EXPECT_DOUBLE_EQ(Ini.ReadDate("N", "K5", 3.0), 3.0);
}

TEST_F(IniFiles, SectionListsEraseAndDelete) {
  Put("[A]\nx=1\ny=2\n[B]\n[a]\nz=3\n");
  TIniFile Ini(FName);
  TStringList L;
  Ini.ReadSections(&L);
  EXPECT_EQ(Joined(L), "A,B");
  Ini.ReadSection("A", &L);
  EXPECT_EQ(Joined(L), "x,y");  // the first of two equal sections counts
  EXPECT_TRUE(Ini.SectionExists("B"));
  EXPECT_FALSE(Ini.SectionExists("C"));
  // The key z stands only in the second section of that name. Equal sections are not merged for
  // lookups.
  EXPECT_FALSE(Ini.ValueExists("A", "z"));
  // Erasing takes away both [A] and [a]. Had only the first gone, the second would come to light
  // and SectionExists would still say true.
  Ini.EraseSection("a");
  EXPECT_EQ(Get(), "[B]\n");
  EXPECT_FALSE(Ini.SectionExists("A"));
  Ini.DeleteKey("B", "nothing");  // nothing to do
  EXPECT_EQ(Get(), "[B]\n");
}

TEST_F(IniFiles, MissingFileReadsEmptyAndChangesOnDiskAreSeen) {
  TIniFile Ini(FName);
  EXPECT_EQ(Ini.ReadString("S", "K", "default"), "default");
  TStringList L;
  Ini.ReadSections(&L);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_FALSE(fs::exists(FName));  // reading creates nothing

  // Ini has already read the missing file as empty. It must notice the other object's write at its
  // next read instead of answering from what it remembers.
  TIniFile Other(FName);
  Other.WriteString("S", "K", "from the other");
  EXPECT_EQ(Ini.ReadString("S", "K", "default"), "from the other");
  // Each write replaces the file whole: no temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 1);
}

TEST_F(IniFiles, WhatCannotBeStoredIsRefused) {
  TIniFile Ini(FName);
  // Stored as "a=b=v", this would be read back as the key "a" with the value "b=v". The refusals
  // below likewise guard names and values that would not survive the line format.
  EXPECT_THROW(Ini.WriteString("S", "a=b", "v"), EIniFileException);
  EXPECT_THROW(Ini.WriteString("S", "", "v"), EIniFileException);
  EXPECT_THROW(Ini.WriteString("S", "K", "two\nlines"), EIniFileException);
  EXPECT_THROW(Ini.WriteString("S]x", "K", "v"), EIniFileException);
  EXPECT_THROW(Ini.WriteFloat("S", "K", NAN), EConvertError);
  EXPECT_THROW(Ini.WriteFloat("S", "K", INFINITY), EConvertError);
  // The checks come before the file is touched, so a refused write does not even leave an empty
  // file.
  EXPECT_FALSE(fs::exists(FName));

  // A write does not create missing folders. The error names the path and adds the system's own
  // reason.
  TIniFile Nowhere((FDir / "no" / "such.ini").string());
  try {
    Nowhere.WriteString("S", "K", "v");
    FAIL();
  } catch (const EIniFileException& E) {
    EXPECT_EQ(E.Message(), "Unable to write to " + (FDir / "no" / "such.ini").string() +
                               ". " + std::string(std::strerror(ENOENT)));
  }
}

// The whole-file writer tells what the replaced file's other names keep, as
// the file stream's own saves do: a note naming the file, empty when there
// is nothing to tell (a new file, a failed save).
TEST_F(IniFiles, AtomicWriteHandsBackTheNoteOfTheFileItReplaced) {
  const std::string Copy = (FDir / "backup.ini").string();
  Put("old");
  // Two names now lead to one file. Replacing the file under one name must leave the old content
  // under the other.
  fs::create_hard_link(FName, Copy);
  // Note starts with old text to prove that the call overwrites or clears it, and does not merely
  // leave it alone when there is nothing to tell.
  std::string Reason, Note = "left from before";
  ASSERT_TRUE(WriteFileAtomically(FName, "new", Reason, &Note)) << Reason;
  EXPECT_EQ(Note, "\"" + FName + "\" was replaced by a new file: its other name (a hard link) keeps the old content");
  EXPECT_EQ(Get(), "new");
  std::ifstream In(Copy, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "old");
  // Saved again, the file has one name: nothing to tell.
  ASSERT_TRUE(WriteFileAtomically(FName, "newer", Reason, &Note)) << Reason;
  EXPECT_EQ(Note, "");
  const std::string Missing = (FDir / "no-such-folder" / "settings.ini").string();
  Note = "left from before";
  EXPECT_FALSE(WriteFileAtomically(Missing, "x", Reason, &Note));
  EXPECT_FALSE(Reason.empty());
  EXPECT_EQ(Note, "");
}

TEST_F(IniFiles, DamagedFilesDoNotCrash) {
  // The length is passed because the text holds zero bytes, at which a plain literal would end.
  // The 37 bytes stop before the last line break, so the file also ends in an unfinished line.
  Put(std::string("\x00\xFF[\n[[]\n=novalue\n[Broken\nk=\xCF\xF0\xE8\xE2\xE5\xF2\n\x00=\x01\n", 37));
  TIniFile Ini(FName);
  EXPECT_EQ(Ini.ReadString("Broken", "k", "?"), "?");  // "[Broken" opens no section
  // As "[Broken" opens nothing, the key below it still belongs to "[". Its six bytes are not valid
  // UTF-8 and are read as six letters of a single-byte code page.
  EXPECT_EQ(Ini.ReadString("[", "k", "?"), "Привет");  // "[[]" is the section "["
  TStringList L;
  Ini.ReadSections(&L);
  EXPECT_EQ(L.Count(), 1);
  Ini.WriteString("[", "k", "ok");
  EXPECT_EQ(Ini.ReadString("[", "k", "?"), "ok");
}

// Files a hand makes in a few lines: 300,000 sections, one value of 20 MB.
// Every lookup walked all lines (and the section list compared each name with
// all before it), so reading such a file section by section took hours: the
// reading is held to a bound of processor seconds, which a loaded machine
// does not stretch. This suite runs as its own CTest entry
// (tests/CMakeLists.txt).
class IniFilesHostileSizes : public IniFiles {};

TEST_F(IniFilesHostileSizes, ManySectionsReadOneByOne) {
  constexpr int Sections = 300000;
  std::string Text;
  Text.reserve(20 * static_cast<size_t>(Sections));
  // Numbers run downwards, so file order differs from numeric order and the checks on the first
  // and last name can tell whether the list keeps it.
  for (int I = Sections; I > 0; --I) Text.append("[S").append(std::to_string(I)).append("]\r\nk=").append(std::to_string(I)).append("\r\n");
  Text += "[s5]\r\nk=again\r\nj=only here\r\n";
  Put(Text);
  // The clock starts after the file is written, so it covers loading, listing and looking up but
  // not the making of the test data.
  const double Start = ProcessCpuSeconds();
  TIniFile Ini(FName);
  TStringList L, Values;
  Ini.ReadSections(&L);
  ASSERT_EQ(L.Count(), Sections) << "a name repeated in another case is listed once";
  EXPECT_EQ(L[0], "S300000");
  EXPECT_EQ(L[Sections - 1], "S1");
  long long Sum = 0;
  for (Integer I = 0; I < L.Count(); ++I) Sum += Ini.ReadInteger(L[I], "K", 0);
  EXPECT_LT(ProcessCpuSeconds() - Start, 20 * SanitizerCostFactor) << "processor seconds to read every section";
  // 300000 * 300001 / 2 is 45,000,150,000, beyond 32 bits, hence the long long. The sum shows that
  // the fast lookups also found the right values.
  EXPECT_EQ(Sum, static_cast<long long>(Sections) * (Sections + 1) / 2);
  // The first of two equal sections counts.
  EXPECT_EQ(Ini.ReadString("S5", "k", "?"), "5");
  EXPECT_EQ(Ini.ReadString("S5", "j", "?"), "?");
  Ini.ReadSectionValues("s1", &Values);
  EXPECT_EQ(Joined(Values), "k=1");
  // A write lands in the first section and is read back.
  Ini.WriteString("s5", "j", "written");
  EXPECT_EQ(Ini.ReadString("S5", "J", "?"), "written");
  Ini.EraseSection("S5");
  // The repeated [s5] at the end of the file must go along with the first, or it would be found
  // here.
  EXPECT_FALSE(Ini.SectionExists("s5"));
  EXPECT_EQ(Ini.ReadString("S4", "k", "?"), "4");
}

TEST_F(IniFilesHostileSizes, OneLargeValue) {
  const std::string Value(20u << 20, 'v');
  Put("[S]\r\nk=" + Value + "\r\nj=1\r\n[T]\r\nk=2\r\n");
  TIniFile Ini(FName);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 20 MB on failure.
  EXPECT_TRUE(Ini.ReadString("S", "k", "") == Value);
  EXPECT_EQ(Ini.ReadInteger("S", "j", 0), 1);
  EXPECT_EQ(Ini.ReadInteger("T", "k", 0), 2);
  TStringList L;
  Ini.ReadSectionValues("S", &L);
  EXPECT_EQ(L.Count(), 2);
  // Changing one short value must carry the large one over intact, which the last line checks.
  Ini.WriteString("T", "k", "3");
  EXPECT_EQ(Ini.ReadInteger("T", "k", 0), 3);
  EXPECT_TRUE(Ini.ReadString("S", "k", "") == Value);
}
