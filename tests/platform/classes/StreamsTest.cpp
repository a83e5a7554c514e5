#include "platform/classes/Streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class StreamFiles : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = fs::temp_directory_path() /
           ("streams-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string Path(const std::string& Name) const { return (FDir / Name).string(); }
  static std::string FileText(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  fs::path FDir;
};

template <class E>
std::string MessageOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const E& Error) {
    return Error.Message();
  }
  return "(nothing raised)";
}

}  // namespace

TEST(Streams, ShortReadAndFailedWriteRaiseTheStreamErrors) {
  TStringStream S("abc");
  char Buf[8];
  S.ReadBuffer(Buf, 2);
  EXPECT_EQ(MessageOf<EReadError>([&] { S.ReadBuffer(Buf, 2); }), "Stream read error");
  // A read that fails still hands over what there was.
  S.SetPosition(1);
  EXPECT_EQ(S.Read(Buf, 8), 2);
  EXPECT_EQ(S.Read(Buf, 8), 0);
}

TEST(Streams, CopyFromCountZeroCopiesAllFromTheStart) {
  TStringStream Source("0123456789");
  Source.SetPosition(7);
  TMemoryStream Dest;
  EXPECT_EQ(Dest.CopyFrom(&Source, 0), 10);
  EXPECT_EQ(std::string(static_cast<char*>(Dest.Memory()), 10), "0123456789");

  // A count copies from where the source stands.
  Source.SetPosition(3);
  TStringStream Part;
  EXPECT_EQ(Part.CopyFrom(&Source, 4), 4);
  EXPECT_EQ(Part.DataString(), "3456");
  EXPECT_EQ(Source.Position(), 7);

  // More than remains is a read error, not a silently short copy.
  EXPECT_THROW(Part.CopyFrom(&Source, 4), EReadError);
}

TEST(Streams, CopyFromSpansManyChunks) {
  TMemoryStream Source;
  std::string Big(200000, '\0');
  for (size_t I = 0; I < Big.size(); ++I) Big[I] = static_cast<char>(I * 7);
  Source.WriteBuffer(Big.data(), static_cast<Int64>(Big.size()));
  TStringStream Dest;
  Dest.CopyFrom(&Source, 0);
  EXPECT_EQ(Dest.DataString(), Big);
}

TEST(Streams, MemoryStreamGrowsSeeksAndShrinks) {
  TMemoryStream M;
  M.WriteBuffer("ab", 2);
  // Writing past the end fills the gap with zeros.
  M.Seek(2, soFromEnd);
  M.WriteBuffer("z", 1);
  ASSERT_EQ(M.Size(), 5);
  EXPECT_EQ(std::string(static_cast<char*>(M.Memory()), 5), std::string("ab\0\0z", 5));
  EXPECT_EQ(M.Seek(-2, soFromCurrent), 3);
  M.SetSize(2);
  EXPECT_EQ(M.Position(), 2);
  EXPECT_THROW(M.Seek(-3, soFromEnd), EStreamError);
  M.Clear();
  EXPECT_EQ(M.Size(), 0);
  EXPECT_EQ(M.Memory(), nullptr);
}

TEST(Streams, StringStreamOverwritesAndReadsPieces) {
  TStringStream S("hello world");
  S.SetPosition(6);
  S.WriteString("there!");
  EXPECT_EQ(S.DataString(), "hello there!");
  S.SetPosition(0);
  EXPECT_EQ(S.ReadString(5), "hello");
  S.Seek(100, soBeginning);
  EXPECT_EQ(S.ReadString(5), "");
}

TEST_F(StreamFiles, CreateOpenAndModes) {
  std::string Name = Path("data.bin");
  {
    TFileStream F(Name, fmCreate | fmShareExclusive);
    F.WriteBuffer("abcdef", 6);
    EXPECT_EQ(F.Size(), 6);
  }
  {
    TFileStream F(Name, fmOpenReadWrite | fmShareDenyNone);
    F.Seek(2, soFromBeginning);
    F.WriteBuffer("XY", 2);
    F.SetSize(5);
  }
  EXPECT_EQ(FileText(Name), "abXYe");
  {
    TFileStream F(Name, fmOpenRead);
    char C;
    EXPECT_EQ(MessageOf<EWriteError>([&] { F.WriteBuffer("q", 1); }), "Stream write error");
    F.Seek(-1, soFromEnd);
    F.ReadBuffer(&C, 1);
    EXPECT_EQ(C, 'e');
    EXPECT_THROW(F.ReadBuffer(&C, 1), EReadError);
  }
  // fmCreate truncates what was there.
  { TFileStream F(Name, fmCreate); }
  EXPECT_EQ(FileText(Name), "");
}

TEST_F(StreamFiles, OpenErrorsCarryTheNameAndTheReason) {
  std::string Missing = Path("missing.bin");
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream F(Missing, fmOpenRead); }),
            "Cannot open file \"" + Missing + "\". No such file or directory");
  std::string InMissingFolder = Path("no/such/folder.bin");
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream F(InMissingFolder, fmCreate); }),
            "Cannot create file \"" + InMissingFolder + "\". No such file or directory");
  // A folder is not a file to read.
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream F(FDir.string(), fmOpenRead); }),
            "Cannot open file \"" + FDir.string() + "\". Is a directory");
}

TEST_F(StreamFiles, MemoryStreamFileRoundTrip) {
  TMemoryStream M;
  const char Bytes[] = {'\0', '\xff', '\r', '\n', 'x'};
  M.WriteBuffer(Bytes, sizeof Bytes);
  M.SaveToFile(Path("m.bin"));
  TMemoryStream L;
  L.WriteBuffer("old content", 11);
  L.LoadFromFile(Path("m.bin"));
  EXPECT_EQ(L.Size(), 5);
  EXPECT_EQ(L.Position(), 0);
  EXPECT_EQ(std::string(static_cast<char*>(L.Memory()), 5), std::string(Bytes, 5));
  EXPECT_THROW(L.LoadFromFile(Path("none.bin")), EFOpenError);
}
