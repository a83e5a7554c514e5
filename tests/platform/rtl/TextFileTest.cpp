/*
 * Runs the text file class against real files in a folder made for each test. A TTextFile is given
 * its name first, is then opened by Reset, Rewrite or Append, and is finished by CloseFile or its
 * destructor. The fixture's helpers turn a whole read, or a raised error, into a value that can be
 * compared. The cases cover line ends, block boundaries, code pages, failed saves and error codes.
 */
#include "platform/rtl/TextFile.h"

#include "platform/rtl/FileNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

class TextFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Pattern = GetTempDir() + "rtl_text_XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so Pattern holds the real folder
    // name afterwards. It therefore needs the writable buffer from data().
    ASSERT_NE(::mkdtemp(Pattern.data()), nullptr);
    Dir = Pattern + "/";
  }
  // rm removes a symbolic link itself and does not follow it, so the looping link of the error
  // test goes too.
  void TearDown() override { std::system(("rm -rf '" + Dir + "'").c_str()); }

  // Eof is asked before each read, so an empty file gives no lines at all, not one empty line.
  std::vector<std::string> ReadLines(const std::string& Name) {
    TTextFile F(Name);
    F.Reset();
    std::vector<std::string> Lines;
    while (!F.Eof()) Lines.push_back(F.ReadLn());
    F.CloseFile();
    return Lines;
  }

  // Code and message of the EInOutError that Action raises.
  template <class TAction>
  std::pair<Integer, std::string> ErrorOf(TAction Action) {
    // Only EInOutError is turned into a value; any other exception passes on to the test.
    try {
      Action();
    } catch (const EInOutError& E) {
      return {E.ErrorCode, E.Message()};
    }
    return {0, "no error"};
  }

  std::string Dir;
};

}  // namespace

TEST_F(TextFileTest, ReadsEveryKindOfLineEnd) {
  // A line end at the end of the file opens no further line: "a\r\nb\r\n" and "a\nb" both give
  // two. The literal after \xBF is split because the f of "first" would be read as another hex
  // digit.
  const struct { const char* Bytes; std::vector<std::string> Lines; } Cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},             // lone CR ends a line
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},         // LF then CR: two line ends
      {"a\r\nb\x1A" "hidden\r\n", {"a", "b"}},  // Ctrl+Z ends the file
      {"\x1A" "x", {}},
      {"", {}},
      {"\xEF\xBB\xBF" "first\n", {"first"}},    // the byte order mark is no text
  };
  for (const auto& C : Cases) {
    WriteAllText(Dir + "in.txt", C.Bytes);
    EXPECT_EQ(ReadLines(Dir + "in.txt"), C.Lines) << "bytes: " << C.Bytes;
  }
}

TEST_F(TextFileTest, LinesLongerThanTheBufferAndCrLfAcrossBlocks) {
  // 65535 bytes, then CR LF straddling the 64 KiB block boundary.
  const std::string Long(65535, 'x');
  // The CR is byte 65536, the last of its block, and the LF opens the next. A reader that forgot
  // the CR would return an extra empty line. The second line is longer than three blocks.
  WriteAllText(Dir + "long.txt", Long + "\r\n" + std::string(200000, 'y') + "\nend");
  const auto Lines = ReadLines(Dir + "long.txt");
  ASSERT_EQ(Lines.size(), 3u);
  EXPECT_EQ(Lines[0], Long);
  EXPECT_EQ(Lines[1].size(), 200000u);
  EXPECT_EQ(Lines[2], "end");
}

TEST_F(TextFileTest, ReadLnAtTheEndGivesEmptyLines) {
  WriteAllText(Dir + "one.txt", "only");
  TTextFile F(Dir + "one.txt");
  F.Reset();
  EXPECT_EQ(F.ReadLn(), "only");
  EXPECT_TRUE(F.Eof());
  // Reading past the end gives an empty string and raises nothing, so loops must test Eof.
  EXPECT_EQ(F.ReadLn(), "");
}

TEST_F(TextFileTest, WritesCrLfAndAppends) {
  const std::string Name = Dir + "out.txt";
  TTextFile F(Name);
  F.Rewrite();
  F.WriteLn("first");
  F.Write("sec");
  F.WriteLn("ond");
  F.WriteLn();
  // The file is closed before the check, because written text need not be under its final name
  // until then.
  F.CloseFile();
  EXPECT_EQ(ReadAllBytes(Name), "first\r\nsecond\r\n\r\n");

  WriteAllText(Name, "old\r\n\x1A");
  // The same object can be opened again after CloseFile; it keeps its name.
  F.Append();
  F.WriteLn("new");
  F.CloseFile();
  EXPECT_EQ(ReadAllBytes(Name), "old\r\nnew\r\n");  // the end mark no longer hides it
}

TEST_F(TextFileTest, ASaveThatFailsKeepsTheOldFile) {
  const std::string Name = Dir + "keep.txt";
  WriteAllText(Name, "old\r\n");
  // A writer that fails half-way leaves through the open file.
  try {
    TTextFile F(Name);
    F.Rewrite();
    // The text is large so that the failure comes after much output, not before the first write.
    F.WriteLn(std::string(200000, 'p'));
    throw EConvertError("the writer failed");
  } catch (const EConvertError&) {
  }
  EXPECT_EQ(ReadAllBytes(Name), "old\r\n");
  // Left without CloseFile in the normal way, the file is written.
  {
    // The destructor has to tell the two exits apart: it drops the new text while an exception
    // unwinds and keeps it on a normal exit.
    TTextFile F(Name);
    F.Rewrite();
    F.WriteLn("new");
  }
  EXPECT_EQ(ReadAllBytes(Name), "new\r\n");
  // No temporary file stays behind.
  std::vector<std::string> Entries;
  for (const auto& E : std::filesystem::directory_iterator(Dir)) Entries.push_back(E.path().filename().string());
  EXPECT_EQ(Entries, std::vector<std::string>{"keep.txt"});
}

TEST_F(TextFileTest, CodePages) {
  const std::string Name = Dir + "cp.txt";
  // Undeclared: valid UTF-8 lines stay, others are Windows-1251.
  WriteAllText(Name, "Жук\r\n\xC6\xF3\xEA\r\n");
  EXPECT_EQ(ReadLines(Name), (std::vector<std::string>{"Жук", "Жук"}));

  TTextFile F(Name);
  // The code page is set before opening and survives CloseFile, so the later Reset decodes the
  // same three bytes back to "Жук".
  F.SetCodePage(866);
  F.Rewrite();
  F.WriteLn("Жук");
  F.CloseFile();
  EXPECT_EQ(ReadAllBytes(Name), "\x86\xE3\xAA\r\n");
  F.Reset();
  EXPECT_EQ(F.ReadLn(), "Жук");
}

TEST_F(TextFileTest, ErrorsCarryTheRunTimesCodeAndTheName) {
  const std::string Missing = Dir + "missing.dat";
  auto [Code, Msg] = ErrorOf([&] { TTextFile F(Missing); F.Reset(); });
  EXPECT_EQ(Code, 2);
  EXPECT_EQ(Msg, "File not found: \"" + Missing + "\"");

  // A missing folder gives 3, whereas a missing file in an existing folder gives 2.
  EXPECT_EQ(ErrorOf([&] { TTextFile F(Dir + "no/such/dir/a.dat"); F.Reset(); }).first, 3);
  EXPECT_EQ(ErrorOf([&] { TTextFile F(Dir + "no/such/dir/a.dat"); F.Rewrite(); }).first, 3);
  // A link that leads back to itself is no file to write: refused, saying why.
  std::filesystem::create_symlink("loop.dat", Dir + "loop.dat");
  EXPECT_EQ(ErrorOf([&] { TTextFile F(Dir + "loop.dat"); F.Rewrite(); }),
            std::make_pair(3, "Path not found: \"" + Dir + "loop.dat\". Its symbolic links lead in a circle: \"" +
                                  Dir + "loop.dat\" -> \"" + Dir + "loop.dat\""));
  // The refused Rewrite must leave the link in place and not put a regular file there.
  EXPECT_TRUE(std::filesystem::is_symlink(Dir + "loop.dat"));
  EXPECT_EQ(ErrorOf([&] { TTextFile F(Dir + "no.dat"); F.Append(); }).first, 2);
  EXPECT_EQ(ErrorOf([&] { TTextFile F(Dir); F.Reset(); }).first, 5);  // a folder
  EXPECT_EQ(ErrorOf([&] { ReadAllText(Missing); }).first, 2);
  // On Linux this device can be opened but fails each write for lack of space. Systems without it
  // skip the check.
  if (FileExists("/dev/full")) {
    EXPECT_EQ(ErrorOf([&] { TTextFile F("/dev/full"); F.Rewrite(); F.WriteLn("x"); F.CloseFile(); })
                  .first, 101);
  }

  WriteAllText(Dir + "x.txt", "x");
  TTextFile F(Dir + "x.txt");
  EXPECT_EQ(ErrorOf([&] { F.ReadLn(); }).first, 103);
  F.Reset();
  EXPECT_EQ(ErrorOf([&] { F.WriteLn("x"); }), std::make_pair(105, "File not open for output: \"" + Dir + "x.txt\""));
  // Rewrite is called on a file still open for reading; the object changes direction without a
  // CloseFile.
  F.Rewrite();
  EXPECT_EQ(ErrorOf([&] { F.ReadLn(); }).first, 104);
  F.CloseFile();
  F.CloseFile();  // closing twice is harmless
  TTextFile Unassigned;
  EXPECT_EQ(ErrorOf([&] { Unassigned.Reset(); }).first, 102);
}
