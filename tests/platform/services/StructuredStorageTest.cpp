// Compound files: stream names and sizes as python3-olefile reads them
// (tests/data/cad/compound_reference.txt, written by the script beside it),
// damaged files refused, objects of registered classes and cached pictures.
#include "platform/services/StructuredStorage.h"

#include "platform/graphics/Gdi.h"
#include "tests/platform/services/CompoundFileWriter.h"

#include "platform/controls/Clipbrd.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Storage over a copy of Bytes; nil with Result set when it cannot be opened.
IStorage* Open(const std::vector<Byte>& Bytes, HRESULT* Result = nullptr) {
  HGLOBAL Mem = GlobalAllocCopy(Bytes.data(), Bytes.size());
  ILockBytes* L = nullptr;
  // The true hands the memory block over to the lock bytes, which free it with their last release;
  // nothing here frees Mem.
  EXPECT_EQ(CreateILockBytesOnHGlobal(Mem, true, &L), S_OK);
  IStorage* S = nullptr;
  HRESULT R = StgOpenStorageOnILockBytes(L, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &S);
  if (Result) *Result = R;
  L->Release();  // the storage keeps its own copy of what it needs
  return S;
}

// Walks the storage depth first and enters each stream in Out under its full path, such as
// "Sub/Contents". Every stream is read whole, so the size in the directory is checked against the
// bytes that its chain really yields.
void List(IStorage* S, const std::string& Prefix, std::map<std::string, UInt64>& Out) {
  for (const TStorageElement& E : S->Elements()) {
    if (E.Type == STGTY_STORAGE) {
      IStorage* Sub = nullptr;
      ASSERT_EQ(S->OpenStorage(E.Name, &Sub), S_OK);
      List(Sub, Prefix + E.Name + "/", Out);
      Sub->Release();
    } else {
      std::vector<Byte> Bytes;
      ASSERT_EQ(S->ReadStream(E.Name, Bytes), S_OK) << Prefix << E.Name;
      EXPECT_EQ(Bytes.size(), E.Size) << Prefix << E.Name;
      Out[Prefix + E.Name] = E.Size;
    }
  }
}

// Turns each \x and its two hexadecimal digits back into one byte and copies everything else: the
// seven characters \x01Ole become four, the first of value 1. Stream names may begin with such
// control characters, which the text file cannot show plainly.
std::string Unescape(const std::string& S) {
  std::string Out;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '\\' && I + 3 < S.size() && S[I + 1] == 'x') {
      Out += char(std::stoi(S.substr(I + 2, 2), nullptr, 16));
      I += 3;
    } else {
      Out += S[I];
    }
  }
  return Out;
}

TEST(StructuredStorage, StreamsAndSizesAsThePeerReadsThem) {
  std::ifstream Ref(SURVEY_TEST_DATA "/cad/compound_reference.txt");
  ASSERT_TRUE(Ref) << "compound_reference.txt missing";
  std::map<std::string, std::map<std::string, UInt64>> Expected;
  std::string Line, File;
  while (std::getline(Ref, Line)) {
    if (Line.rfind("file ", 0) == 0) {
      File = Line.substr(5);
      // Makes the entry even if no stream line follows, so that a file without streams is still
      // opened and compared.
      Expected[File];
    } else if (Line.rfind("stream ", 0) == 0) {
      const size_t Space = Line.find(' ', 7);
      // A line is "stream", the size and the name. The size runs from column 7 to the next space
      // and the name is all the rest, so it may hold spaces itself.
      Expected[File][Unescape(Line.substr(Space + 1))] = std::stoull(Line.substr(7, Space - 7));
    }
  }
  int Compared = 0, Skipped = 0;
  for (const auto& [Name, Streams] : Expected) {
    // Absolute names are files of the system and may be absent; the others lie in the test data.
    const std::string Path = Name[0] == '/' ? Name : std::string(SURVEY_TEST_DATA "/") + Name;
    if (!std::filesystem::exists(Path)) {
      ++Skipped;
      continue;
    }
    std::ifstream In(Path, std::ios::binary);
    std::vector<Byte> Bytes((std::istreambuf_iterator<char>(In)), {});
    HRESULT R;
    IStorage* S = Open(Bytes, &R);
    ASSERT_EQ(R, S_OK) << Path;
    std::map<std::string, UInt64> Got;
    List(S, "", Got);
    S->Release();
    // Comparing whole maps catches a stream too many as well as one missing or of another size.
    EXPECT_EQ(Got, Streams) << Path;
    ++Compared;
  }
  // Without this the test would pass when every file was skipped.
  EXPECT_GE(Compared, 1);
  if (Skipped) std::printf("%d reference workbooks absent (no /usr/share/doc in this image): skipped\n", Skipped);
}

TEST(StructuredStorage, DamagedFilesAreRefusedNotFollowed) {
  const std::vector<Byte> Good = WriteCompoundFile({{"A", std::vector<Byte>(1500, 7)}, {"B", {1, 2, 3}}});
  {
    IStorage* S = Open(Good);
    ASSERT_NE(S, nullptr);
    std::vector<Byte> A;
    EXPECT_EQ(S->ReadStream("A", A), S_OK);
    EXPECT_EQ(A, std::vector<Byte>(1500, 7));
    EXPECT_EQ(S->ReadStream("missing", A), STG_E_FILENOTFOUND);
    S->Release();
  }
  // Sectors are 512 bytes after a 512-byte header. The sector table is at 512, with 4 bytes an
  // entry, and the directory at 1024, with 128 bytes an entry: the root, then A, then B. The 1500
  // bytes of A take sectors 2 to 4, so writing 2 into table entry 3 sends its chain round in a
  // circle. In a directory entry 72 is the right sibling, 76 the child and 120 the size.
  struct TCase {
    const char* Name;
    size_t At;
    Cardinal Value;
  } Cases[] = {
      {"table sector past the file", 0x4C, 4000},
      {"directory sector past the file", 0x30, 90000},
      {"directory chain looping", 512 + 4, 1},
      {"stream chain looping", 512 + 4 * 3, 2},
      {"stream chain leaving the file", 512 + 4 * 2, 77777},
      {"directory child looping to the root", 1024 + 76, 0},
      {"sibling loop", 1024 + 128 * 2 + 72, 1},
      {"stream larger than its chain", 1024 + 128 + 120, 1u << 30},
  };
  for (const TCase& C : Cases) {
    std::vector<Byte> Bad = Good;
    // The value is written low byte first: 4000 becomes A0 0F 00 00.
    for (int I = 0; I < 4; ++I) Bad[C.At + size_t(I)] = Byte(C.Value >> (8 * I));
    HRESULT R = S_OK;
    IStorage* S = Open(Bad, &R);
    if (S) {
      // Opened: the damage is in one stream, which then fails to read.
      std::vector<Byte> A;
      EXPECT_NE(S->ReadStream("A", A), S_OK) << C.Name;
      S->Release();
    } else {
      EXPECT_NE(R, S_OK) << C.Name;
    }
  }
  // An empty file, the signature alone, a header one byte short, and a whole header with only 88
  // bytes of the sector table behind it.
  for (size_t Size : {size_t(0), size_t(8), size_t(511), size_t(600)}) {
    std::vector<Byte> Cut(Good.begin(), Good.begin() + ptrdiff_t(std::min(Size, Good.size())));
    // Starts as success, so the check below fails unless opening really reports an error.
    HRESULT R = S_OK;
    EXPECT_EQ(Open(Cut, &R), nullptr) << Size;
    EXPECT_NE(R, S_OK);
  }
}

std::vector<Byte> RedSquareEmf() {
  // The frame is in hundredths of a millimetre, so the picture is 10 mm square. The 38 pixels
  // filled below are about that at 96 dots an inch (10 / 25.4 x 96 = 37.8), so the red covers the
  // whole picture.
  TRect Frame{0, 0, 1000, 1000};
  HDC Dc = CreateEnhMetaFile(nullptr, "", &Frame);
  HBRUSH Red = CreateSolidBrush(0x0000FF);
  TRect R{0, 0, 38, 38};
  FillRect(Dc, R, Red);
  DeleteObject(Red);
  HENHMETAFILE M = CloseEnhMetaFile(Dc);
  // The first call, without a buffer, only gives the size; the second fills the bytes.
  std::vector<Byte> Bits(GetEnhMetaFileBits(M, 0, nullptr));
  GetEnhMetaFileBits(M, Cardinal(Bits.size()), Bits.data());
  DeleteEnhMetaFile(M);
  return Bits;
}

TEST(StructuredStorage, ACachedPictureDrawsAndAnUnknownClassWithoutOneFails) {
  const TClassId Unknown = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // No server is registered for this class, so the object can only come from the cached picture.
  // The stream's name begins with the control character 2, written in octal.
  IStorage* S = Open(WriteCompoundFile({{"\002OlePres000", PresentationStream(RedSquareEmf())}}, Unknown));
  ASSERT_NE(S, nullptr);
  IOleObject* O = nullptr;
  ASSERT_EQ(OleLoad(S, IID_IOleObject, nullptr, &O), S_OK);
  TBitmap B(100, 100);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect(TRect{0, 0, 100, 100});
  EXPECT_EQ(OleDraw(O, 1, B.Canvas()->Handle(), TRect{10, 10, 60, 60}), S_OK);
  // The picture is stretched over 10 to 60 both ways: (30, 30) lies within it, while (80, 80) and
  // (5, 5) must keep the white background.
  EXPECT_EQ(B.Canvas()->Pixels(30, 30), 0x0000FF);
  EXPECT_EQ(B.Canvas()->Pixels(80, 80), clWhite);
  EXPECT_EQ(B.Canvas()->Pixels(5, 5), clWhite);
  O->Release();
  S->Release();

  IStorage* Bare = Open(WriteCompoundFile({{"Contents", {1, 2, 3}}}, Unknown));
  ASSERT_NE(Bare, nullptr);
  // O still holds the address of the object released above, so the check after this one shows that
  // a failed load sets it to nil.
  EXPECT_EQ(OleLoad(Bare, IID_IOleObject, nullptr, &O), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(O, nullptr);
  Bare->Release();
}

// A cached bitmap is taken when its rows lie within the stream, whatever
// height its header gives (-2147483648 has no absolute value).
TEST(StructuredStorage, ACachedBitmapOfAnyHeightIsTakenOnlyWhenItsRowsAreThere) {
  const TClassId Unknown = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const struct {
    Integer Height;
    bool Taken;
  } Cases[] = {{2, true},      {-2, true},      {INT_MIN, false}, {INT_MIN + 1, false},
               {-32769, false}, {32769, false}, {INT_MAX, false}, {65535, false}};
  // Two pixels of 24 bits are 6 bytes, padded to rows of 8, so the 16 bytes given hold just two
  // rows. A negative height means rows from the top down and needs as many bytes. INT_MAX rows
  // would need 2^34 - 8 bytes, which wraps to -8 in 32 bits, so a size reckoned that narrowly
  // would seem to fit.
  for (const auto& C : Cases) {
    std::vector<Byte> Dib;
    auto Add = [&](Cardinal V, int Bytes) {
      for (int I = 0; I < Bytes; ++I) Dib.push_back(Byte(V >> (8 * I)));
    };
    // The 40-byte bitmap header: its size, width, height, planes and bits per pixel. The six zeros
    // that follow complete it, the first of them meaning no compression.
    Add(40, 4), Add(2, 4), Add(static_cast<Cardinal>(C.Height), 4), Add(1, 2), Add(24, 2);
    for (int I = 0; I < 6; ++I) Add(0, 4);
    Dib.insert(Dib.end(), 2 * 8, 0x80);  // two rows of two pixels
    IStorage* S = Open(WriteCompoundFile({{"\002OlePres000", PresentationStream(Dib, 8)}}, Unknown));
    ASSERT_NE(S, nullptr);
    IOleObject* O = nullptr;
    EXPECT_EQ(OleLoad(S, IID_IOleObject, nullptr, &O) == S_OK, C.Taken) << C.Height;
    // A refused picture leaves O nil, so there is nothing to release.
    if (O) O->Release();
    S->Release();
  }
}

// An object that only counts how often it is drawn. Both bases have AddRef and Release; the
// overrides send both to the counter of TInterfacedObject, so a release through IOleObject ends
// the object properly. The count of draws lives in the test and can still be read after the object
// is gone.
class TCountingObject : public TInterfacedObject, public IOleObject {
public:
  explicit TCountingObject(int& Draws) : FDraws(Draws) {}
  Integer AddRef() override { return TInterfacedObject::AddRef(); }
  Integer Release() override { return TInterfacedObject::Release(); }
  HRESULT Draw(Cardinal, HDC, const TRect&) override {
    ++FDraws;
    return S_OK;
  }
  TClassId ClassId() override { return {}; }

private:
  int& FDraws;
};

TEST(StructuredStorage, ARegisteredClassMakesTheObject) {
  const TClassId Cls = {9, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  int Draws = 0;
  std::string Seen;
  // OleLoad calls this with the storage being opened, so the object can read its own data while it
  // is made. It holds Seen and Draws by reference, so it must not stay registered longer than they
  // live.
  RegisterOleServer(Cls, [&](IStorage* St) -> IOleObject* {
    std::vector<Byte> B;
    if (St->ReadStream("Contents", B) == S_OK) Seen.assign(B.begin(), B.end());
    return new TCountingObject(Draws);
  });
  IStorage* S = Open(WriteCompoundFile({{"Contents", {'h', 'i'}}}, Cls));
  IOleObject* O = nullptr;
  ASSERT_EQ(OleLoad(S, IID_IOleObject, nullptr, &O), S_OK);
  EXPECT_EQ(Seen, "hi");
  TBitmap B(4, 4);
  OleDraw(O, 1, B.Canvas()->Handle(), TRect{0, 0, 4, 4});
  // The drawing went to the object that the server made, and just once.
  EXPECT_EQ(Draws, 1);
  O->Release();
  S->Release();
  // The registration would otherwise outlast the test, with references to locals that no longer
  // exist.
  UnregisterOleServer(Cls);
}

}  // namespace
