/*
 * These tests drive the INI store through lines, text and real files, and compare what it reads
 * with what it writes back. Keys within a section are kept sorted, with a newly added pair in
 * front of its equals, and this order decides both the value a lookup finds and the order of
 * saving. Lines go in through LoadFromLines or LoadFromText and come out through SaveToLines or
 * FlushToFile. The last tests check that a failed write or an oversized file raises an error
 * naming the file, and that a failed write leaves the old contents in place.
 */
#include "i18n/MemIni.h"

#include "platform/classes/Streams.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"
#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::unique_ptr<TStringList> IniLines(std::initializer_list<const char*> L) {
  auto S = std::make_unique<TStringList>();
  for (const char* Line : L) S->Add(Line);
  return S;
}

// Puts a bar between lines and none after the last, so a closing bar in an expected text means
// that the last line is empty.
std::string Joined(TStrings* S) {
  std::string R;
  for (Integer I = 0; I < S->Count(); ++I) R += (I ? "|" : "") + S->Strings(I);
  return R;
}

// SaveToLines ends each section with an empty line. One section therefore reads "[S]|k=3|", and
// two are parted by a double bar.
std::string SavedLines(TMemIniFile& Ini) {
  TStringList Out;
  Ini.SaveToLines(&Out);
  return Joined(&Out);
}

}  // namespace

// One table of line sets: what the store reads from them and writes back.
TEST(MemIni, LineSetsReadAndWriteBack) {
  // In the first case a=3 is inserted in front of a=1, so the lookup meets 3 first and saving
  // writes a=3, a=1, b=2. Loading that output again would make 1 the value read, because the pair
  // turns round once more.
  const struct {
    const char* What;
    std::initializer_list<const char*> In;
    const char* Section;
    const char* Key;
    const char* Value;  // GetValue with default "?"
    const char* Keys;   // ListKeys of Section
    const char* Saved;  // SaveToLines
  } Cases[] = {
      {"a key added twice: the later value is read, the pair written in reverse order",
       {"[S]", "b=2", "a=1", "a=3"}, "S", "a", "3", "a|a|b", "[S]|a=3|a=1|b=2|"},
      {"comments and lines before the first header are dropped",
       {"x=0", ";c=1", "[S]", ";k=2", "k=3"}, "S", "k", "3", "k", "[S]|k=3|"},
      {"a value keeps every '=' after the first", {"[S]", "k=a=b=c"}, "S", "k", "a=b=c", "k", "[S]|k=a=b=c|"},
      {"a line without '=' is a key with an empty value", {"[S]", "solo"}, "S", "solo", "", "solo", "[S]|solo=|"},
      {"names are found ignoring case, sections written in sorted order",
       {"[b]", "K=1", "[A]", "k2=2"}, "B", "k", "1", "K", "[A]|k2=2||[b]|K=1|"},
      {"a repeated header continues its section", {"[S]", "a=1", "[T]", "t=1", "[s]", "b=2"}, "S", "b", "2",
       "a|b", "[S]|a=1|b=2||[T]|t=1|"},
      {"Cyrillic keys and values pass unchanged", {"[Язык]", "Ключ=Значение"}, "язык", "КЛЮЧ", "Значение",
       "Ключ", "[Язык]|Ключ=Значение|"},
      {"a missing key gives the default", {"[S]", "a=1"}, "S", "b", "?", "a", "[S]|a=1|"},
      {"nothing is trimmed", {"[S]", " a = 1 "}, "S", " a ", " 1 ", " a ", "[S]| a = 1 |"},
  };
  for (const auto& C : Cases) {
    TMemIniFile Ini;
    auto In = IniLines(C.In);
    Ini.LoadFromLines(In.get());
    EXPECT_EQ(Ini.GetValue(C.Section, C.Key, "?"), C.Value) << C.What;
    TStringList Keys, Values;
    Ini.ListKeys(C.Section, &Keys);
    EXPECT_EQ(Joined(&Keys), C.Keys) << C.What;
    Ini.ListValues(C.Section, &Values);
    // Stops the test on a mismatch, because the loop below uses one index for both lists and for
    // the section itself.
    ASSERT_EQ(Values.Count(), Keys.Count()) << C.What;
    for (Integer I = 0; I < Keys.Count(); ++I)
      EXPECT_EQ(Values[I], Ini.FindSection(C.Section)->ValueAt(I)) << C.What << ": value " << I;
    EXPECT_EQ(SavedLines(Ini), C.Saved) << C.What;
    // The same lines as one text, ending in any of the three line breaks.
    for (const char* Break : {"\r\n", "\n", "\r"}) {
      // Every line gets the break, the last one included, and the result must equal the one from
      // LoadFromLines.
      std::string Text;
      for (const char* Line : C.In) Text += std::string(Line) + Break;
      TMemIniFile FromText;
      FromText.LoadFromText(Text);
      EXPECT_EQ(SavedLines(FromText), C.Saved) << C.What << " as text";
    }
  }
}

TEST(MemIni, IntegersBooleansAndSections) {
  TMemIniFile Ini;
  // The bare prefix "0x" has no digits and so counts as no number, while 0x1F and $1F both give 16
  // + 15 = 31.
  auto In = IniLines({"[S]", "hex=0x1F", "dollar=$1F", "bare=0x", "word=abc", "dec=-12", "[Empty]"});
  Ini.LoadFromLines(In.get());
  const struct {
    const char* Key;
    Integer Expected;
  } Ints[] = {{"hex", 31}, {"dollar", 31}, {"bare", -7}, {"word", -7}, {"dec", -12}, {"missing", -7}};
  // The default -7 matches none of the stored numbers, so getting it back proves that the text was
  // refused or the key was missing.
  for (const auto& C : Ints) EXPECT_EQ(Ini.GetInteger("S", C.Key, -7), C.Expected) << C.Key;
  // The value 0x1F is read as the number 31, and a number other than zero is true.
  EXPECT_TRUE(Ini.GetBoolean("S", "hex", false));
  EXPECT_TRUE(Ini.GetBoolean("S", "missing", true));
  Ini.SetBoolean("S", "flag", false);
  EXPECT_EQ(Ini.GetValue("S", "flag", "?"), "0");
  EXPECT_TRUE(Ini.HasSection("S"));
  EXPECT_FALSE(Ini.HasSection("Empty")) << "a section without keys counts as absent";
  EXPECT_FALSE(Ini.HasSection("Nowhere"));

  Ini.SetValue("S", "dec", "5");
  EXPECT_EQ(Ini.GetInteger("S", "dec", 0), 5);
  // The pair is kept as the line "k=x=y", so reading it back splits after k and moves the x into
  // the value.
  Ini.SetValue("New", "k=x", "y");
  EXPECT_EQ(Ini.GetValue("New", "k", "?"), "x=y") << "the key is cut at its first '='";
  Ini.RemoveKey("S", "hex");
  EXPECT_EQ(Ini.GetValue("S", "hex", "?"), "?");
  // The section was loaded as [S]; removal ignores case just as lookup does.
  Ini.RemoveSection("s");
  EXPECT_EQ(Ini.FindSection("S"), nullptr);
  Ini.SetFloat("F", "x", 2.5);
  EXPECT_EQ(Ini.GetFloat("F", "x", 0), 2.5);
  EXPECT_EQ(Ini.GetFloat("F", "y", 1.5), 1.5);
  EXPECT_THROW(Ini.SetFloat("F", "nan", std::nan("")), EConvertError);
  // Text that is no number gives the caller's default for floats and dates alike, without an
  // exception.
  Ini.SetValue("F", "bad", "1.2.3");
  EXPECT_EQ(Ini.GetFloat("F", "bad", 7.0), 7.0);
  EXPECT_EQ(Ini.GetDate("F", "bad", 3.0), 3.0);
}

TEST(MemIni, EntryKeepsAddingOrderRulesWhenMixingBulkAndSortedAdds) {
  TMemIniEntry E;
  TStringList Src;
  for (const char* L : {"b=1", "a=1", "b=2", "c=1"}) Src.Add(L);
  // Bulk loading must leave the same order as single adds: b=1, a=1, b=2, c=1 becomes a=1, b=2,
  // b=1, c=1, with the later b first.
  E.Assign(&Src);
  EXPECT_EQ(E.AddKeyValue("B", "3"), 1) << "in front of its equals";
  ASSERT_EQ(E.KeyCount(), 5);
  const char* Expected[] = {"a=1", "B=3", "b=2", "b=1", "c=1"};
  for (Integer I = 0; I < 5; ++I) EXPECT_EQ(E.LineAt(I), Expected[I]);
  Integer Index;
  // Of the three equal keys at 1, 2 and 3 the search must return the first, since that one holds
  // the newest value.
  EXPECT_TRUE(E.FindKey("b", Index));
  EXPECT_EQ(Index, 1);
  EXPECT_THROW(E.KeyAt(5), ERangeError);
  TMemIniEntry Other;
  // An entry takes its lines from a string list but refuses another entry as the source.
  EXPECT_THROW(E.Assign(&Other), EConvertError);
}

TEST(MemIni, FileRoundTripAndDecoding) {
  const std::string Dir = TestTempFolder("memini");
  const std::string Name = Dir + "/lang.ini";
  // Windows-1251 bytes: not UTF-8, read as the system's code page.
  WriteAllText(Name, "[Lang]\r\nru=\xcf\xf0\xe8\xe2\xe5\xf2\r\n");
  {
    TMemIniFile Ini(Name);
    EXPECT_EQ(Ini.GetValue("Lang", "ru", ""), "Привет");
    Ini.SetValue("Lang", "en", "Hello");
    // The flush writes UTF-8 even though the file was read as another code page. The new key en
    // comes before ru by sort order, and the section's closing empty line gives the double line
    // break at the end.
    Ini.FlushToFile();
  }
  EXPECT_EQ(ReadAllText(Name), "[Lang]\r\nen=Hello\r\nru=Привет\r\n\r\n");
  // A file that does not exist gives an empty store and no exception.
  TMemIniFile Missing(Dir + "/none.ini");
  EXPECT_EQ(Missing.SectionCount(), 0);
}

TEST(MemIni, FailedFlushKeepsTheOldFile) {
  const std::string Name = TestTempFolder("memini-full") + "/lang.ini";
  WriteAllText(Name, "[Old]\r\nk=v\r\n");
  TMemIniFile Ini(Name);
  // 4096 characters are far more than the 64 bytes allowed below, so the write cannot finish.
  Ini.SetValue("New", "key", std::string(4096, 'x'));
  // A disk that fills up mid-write: the process may write no more than 64 bytes.
  rlimit Old{};
  getrlimit(RLIMIT_FSIZE, &Old);
  // By default SIGXFSZ ends the process when the limit is passed. Ignored, it lets the write fail
  // with an error that the store can report.
  auto OldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit Small = Old;
  // Lowers just the soft limit. The hard limit stays as it was, so an ordinary process may raise
  // the soft one again afterwards.
  Small.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &Small);
  std::string Message;
  try {
    Ini.FlushToFile();
  } catch (const Exception& E) {
    Message = E.Message();
  }
  // Limit and handler are put back before the checks, so that neither later tests nor the test's
  // own output run under the 64 bytes. If nothing was thrown, Message is empty and the search for
  // the name fails.
  setrlimit(RLIMIT_FSIZE, &Old);
  signal(SIGXFSZ, OldHandler);
  EXPECT_NE(Message.find(Name), std::string::npos) << "the error names the file: " << Message;
  EXPECT_EQ(ReadAllText(Name), "[Old]\r\nk=v\r\n");
  for (const auto& F : std::filesystem::directory_iterator(std::filesystem::path(Name).parent_path()))
    EXPECT_EQ(F.path().string(), Name) << "no partial file is left";
}

TEST(MemIni, TooLargeFileIsRefusedNamingIt) {
  const std::string Name = TestTempFolder("memini-big") + "/big.ini";
  WriteAllText(Name, "[S]\r\n");
  // Grows the file to one byte past the limit, the smallest size that must be refused, without the
  // test writing that much itself.
  std::filesystem::resize_file(Name, static_cast<std::uintmax_t>(MaxMemIniFileSize) + 1);
  try {
    TMemIniFile Ini(Name);
    ADD_FAILURE() << "a file over 64 MiB was read";
  } catch (const EFOpenError& E) {
    EXPECT_NE(std::string(E.Message()).find(Name), std::string::npos) << E.Message();
  }
  std::filesystem::remove(Name);
}
