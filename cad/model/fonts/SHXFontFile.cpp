// Reading font files: the kind from the header, the index of each kind, the
// information entry, and the definitions one glyph at a time.
#include "cad/model/fonts/SHX.h"

#include "platform/classes/ByteReader.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {

constexpr size_t MaxNameLength = 129;

constexpr std::string_view ShapesHeader11 = "AutoCAD-86 shapes 1.1";
constexpr std::string_view ShapesHeader10 = "AutoCAD-86 shapes 1.0";
constexpr std::string_view BigFontHeader = "AutoCAD-86 bigfont 1.0";
constexpr std::string_view UnicodeHeader = "AutoCAD-86 unifont 1.0";

// Only regular files are read: a pipe or a device named like a font would
// block or never end.
bool IsRegularFile(const std::string& FileName) {
  std::error_code Error;
  return !FileName.empty() && std::filesystem::is_regular_file(FileName, Error);
}

bool StartsWith(const std::vector<Byte>& Data, std::string_view Header) {
  return Data.size() >= Header.size() && std::memcmp(Data.data(), Header.data(), Header.size()) == 0;
}

// Where the name of a definition ends and its shape bytes begin. A name runs
// to the zero byte and is cut at 129 characters, the shape bytes then
// starting one byte after the cut; a definition without its zero byte has no
// shape bytes.
void SplitDefinition(const Byte* Bytes, size_t Length, std::string& Name, size_t& ShapeStart) {
  if (Length == 0) {  // an empty definition may come without bytes at all
    Name.clear();
    ShapeStart = 0;
    return;
  }
  const Byte* Zero = static_cast<const Byte*>(std::memchr(Bytes, 0, Length));
  if (!Zero) {
    Name.assign(reinterpret_cast<const char*>(Bytes), std::min(Length, MaxNameLength));
    ShapeStart = Length;
    return;
  }
  const size_t NameLength = static_cast<size_t>(Zero - Bytes);
  Name.assign(reinterpret_cast<const char*>(Bytes), std::min(NameLength, MaxNameLength));
  ShapeStart = std::min(NameLength, MaxNameLength) + 1;
}

// The byte at Index of a definition, 0 past its end.
Byte DefinitionByte(const Byte* Bytes, size_t Length, size_t Index) {
  return Index < Length ? Bytes[Index] : 0;
}

}  // namespace

void FreeStrokePoints(TcdSHXStrokePoints& Points) {
  Points.clear();
  Points.shrink_to_fit();
}

bool IsDirectoryPath(const std::string& Path) {
  std::error_code Error;
  return !Path.empty() && std::filesystem::is_directory(Path, Error);
}

Integer CompareShapeCodes(const TcdSHXRecord& A, const TcdSHXRecord& B) {
  return static_cast<Integer>(A.Code) - static_cast<Integer>(B.Code);
}

TcdSHXFont::TcdSHXFont(std::string FileName) : FFileName(std::move(FileName)) {
  FDirect.fill(-1);
}

TcdSHXFont::~TcdSHXFont() { ClearShapes(); }

void TcdSHXFont::ClearShapes() { FEntries.clear(); }

TcdSHXRecord* TcdSHXFont::Entry(Integer Position) const {
  if (Position < 0 || Position >= ShapeCount()) return nullptr;
  return FEntries[static_cast<size_t>(Position)].get();
}

const TcdSHXRecord& TcdSHXFont::Shape(Integer Position) const {
  const TcdSHXRecord* Record = Entry(Position);
  if (!Record)
    throw ERangeError(FFileName + ": shape position " + IntToStr(Position) + " outside 0.." +
                      IntToStr(ShapeCount() - 1));
  return *Record;
}

TcdSHXRange TcdSHXFont::Range(Integer Index) const {
  if (Index < 1 || Index > FRangeCount)
    throw ERangeError(FFileName + ": lead-byte range " + IntToStr(Index) + " outside 1.." +
                      IntToStr(FRangeCount));
  return FRanges[static_cast<size_t>(Index - 1)];
}

const TcdSHXGlyphStrokes* TcdSHXFont::GlyphStrokes(Integer Position, bool Vertical) const {
  const TcdSHXRecord* Record = Entry(Position);
  if (!Record) return nullptr;
  return Vertical ? Record->Vertical.get() : Record->Horizontal.get();
}

bool TcdSHXFont::LoadFontFile() {
  // Nothing may leave: a damaged font is a font that is not loaded.
  try {
    if (!IsRegularFile(FFileName)) return false;
    std::vector<Byte> Data;
    {
      TFileStream Stream(FFileName, fmOpenRead | fmShareDenyNone);
      const Int64 Size = Stream.Size();
      if (Size < 0 || Size > MaxFileSize) return false;
      Data.resize(static_cast<size_t>(Size));
      if (Size > 0) Stream.ReadBuffer(Data.data(), Size);
    }
    if (!ReadIndex(Data)) return false;
    FLoaded = true;
    return true;
  } catch (const std::exception&) {
    // Nothing of a half-read index stays: no entry, no code, no range.
    ClearShapes();
    FDirect.fill(-1);
    FRangeCount = 0;
    FExtended = false;
    FLoaded = false;
    return false;
  }
}

bool TcdSHXFont::ReadIndex(const std::vector<Byte>& Data) {
  ClearShapes();
  FDirect.fill(-1);
  FAbove = FBelow = 0;
  FModes = FEncoding = FEmbedding = 0;
  FExtended = false;
  FExtendedHeight = FExtendedWidth = 0;
  FRangeCount = 0;
  if (StartsWith(Data, ShapesHeader11) || StartsWith(Data, ShapesHeader10)) {
    FKind = TcdSHXFileKind::Shapes;
    ReadShapeIndex(Data);
  } else if (StartsWith(Data, BigFontHeader)) {
    FKind = TcdSHXFileKind::BigFont;
    ReadBigFontIndex(Data);
  } else if (StartsWith(Data, UnicodeHeader)) {
    FKind = TcdSHXFileKind::Unicode;
    ReadUnicodeIndex(Data);
  } else {
    return false;
  }
  return true;
}

void TcdSHXFont::ReadShapeIndex(const std::vector<Byte>& Data) {
  TByteReader Reader(Data.data(), Data.size(), FFileName);
  Reader.Seek(28);
  const Word Count = Reader.U16();
  Reader.NeedItems(Count, 4);
  FEntries.reserve(Count);
  // The definitions follow the index in index order.
  size_t Offset = 30 + 4 * static_cast<size_t>(Count);
  for (Word I = 0; I < Count; ++I) {
    auto Record = std::make_unique<TcdSHXRecord>();
    Record->Code = Reader.U16();
    Record->Length = Reader.U16();
    Record->Offset = static_cast<Cardinal>(Offset);
    Offset += Record->Length;
    // Positions are kept whole: a font of more than 255 entries still finds
    // the glyph at each of them.
    if (Record->Code >= 1 && Record->Code <= 255) FDirect[Record->Code] = I;
    FEntries.push_back(std::move(Record));
  }
  for (const auto& Record : FEntries) {
    if (Record->Code != 0) continue;
    Reader.Need(Record->Offset, Record->Length);
    const Byte* Bytes = Reader.Block(Record->Offset, Record->Length);
    size_t Start = 0;
    SplitDefinition(Bytes, Record->Length, Record->Name, Start);
    FAbove = DefinitionByte(Bytes, Record->Length, Start);
    FBelow = DefinitionByte(Bytes, Record->Length, Start + 1);
    FModes = DefinitionByte(Bytes, Record->Length, Start + 2);
    break;
  }
}

void TcdSHXFont::ReadBigFontIndex(const std::vector<Byte>& Data) {
  TByteReader Reader(Data.data(), Data.size(), FFileName);
  Reader.Seek(29);
  const Word Ranges = Reader.U16();
  Reader.NeedItems(Ranges, 4);
  // The table has 63 slots: further ranges are skipped with their bytes.
  FRangeCount = std::min<Integer>(Ranges, static_cast<Integer>(FRanges.size()));
  for (Integer I = 0; I < FRangeCount; ++I) {
    FRanges[static_cast<size_t>(I)].Start = Reader.U16();
    FRanges[static_cast<size_t>(I)].End = Reader.U16();
  }
  Reader.Skip(4 * static_cast<size_t>(Ranges - FRangeCount));

  // The index ends where the first entry's definition begins.
  size_t IndexEnd = 0;
  bool First = true;
  while (true) {
    const size_t After = Reader.Position() + 8;
    if (!First && After > IndexEnd) break;
    const Word Code = Reader.U16();
    const Word Length = Reader.U16();
    const Cardinal Offset = Reader.U32();
    if (First) {
      IndexEnd = Offset;
      if (IndexEnd > Data.size())
        Reader.Fail("the index is said to end at " + IntToStr(Offset) + ", past the end of the file");
      if (After > IndexEnd) break;
    } else if (Code == 0) {
      continue;  // an unused slot of the index
    }
    auto Record = std::make_unique<TcdSHXRecord>();
    Record->Code = Code;
    Record->Length = Length;
    Record->Offset = Offset;
    if (First && Code == 0) {
      Reader.Need(Offset, Length);
      const Byte* Bytes = Reader.Block(Offset, Length);
      size_t Start = 0;
      SplitDefinition(Bytes, Length, Record->Name, Start);
      if (Length == Start + 5) {
        FExtended = true;
        FExtendedHeight = Bytes[Start];
        FModes = Bytes[Start + 2];
        FExtendedWidth = Bytes[Start + 3];
      } else {
        FAbove = DefinitionByte(Bytes, Length, Start);
        FBelow = DefinitionByte(Bytes, Length, Start + 1);
        FModes = DefinitionByte(Bytes, Length, Start + 2);
      }
    }
    FEntries.push_back(std::move(Record));
    First = false;
  }
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const auto& A, const auto& B) { return CompareShapeCodes(*A, *B) < 0; });
}

void TcdSHXFont::ReadUnicodeIndex(const std::vector<Byte>& Data) {
  TByteReader Reader(Data.data(), Data.size(), FFileName);
  Reader.Seek(25);
  const Word Count = Reader.U16();
  auto Info = std::make_unique<TcdSHXRecord>();
  Info->Code = Reader.U16();
  Info->Length = Reader.U16();
  Info->Offset = static_cast<Cardinal>(Reader.Position());
  Reader.Need(Info->Length);
  {
    const Byte* Bytes = Reader.Block(Info->Offset, Info->Length);
    size_t Start = 0;
    SplitDefinition(Bytes, Info->Length, Info->Name, Start);
    FAbove = DefinitionByte(Bytes, Info->Length, Start);
    FBelow = DefinitionByte(Bytes, Info->Length, Start + 1);
    FModes = DefinitionByte(Bytes, Info->Length, Start + 2);
    FEncoding = DefinitionByte(Bytes, Info->Length, Start + 3);
    FEmbedding = DefinitionByte(Bytes, Info->Length, Start + 4);
  }
  Reader.Skip(Info->Length);
  if (Count == 0) return;
  // Every further entry takes at least its four bytes of code and length.
  Reader.NeedItems(Count - 1u, 4);
  FEntries.reserve(Count);
  FEntries.push_back(std::move(Info));
  for (Word I = 1; I < Count; ++I) {
    auto Record = std::make_unique<TcdSHXRecord>();
    Record->Code = Reader.U16();
    Record->Length = Reader.U16();
    Record->Offset = static_cast<Cardinal>(Reader.Position());
    // A definition cut by the end of the file fails its glyph when it is
    // read; the entries after it cannot be there, which fails the font.
    Reader.Seek(std::min(Reader.Size(), Reader.Position() + Record->Length));
    FEntries.push_back(std::move(Record));
  }
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const auto& A, const auto& B) { return CompareShapeCodes(*A, *B) < 0; });
}

void TcdSHXFont::SetDefinition(TcdSHXRecord& Record, std::vector<Byte> Bytes) {
  size_t Start = 0;
  SplitDefinition(Bytes.data(), Bytes.size(), Record.Name, Start);
  Record.ShapeStart = static_cast<Integer>(Start);
  Record.Bytes = std::make_unique<std::vector<Byte>>(std::move(Bytes));
}

bool TcdSHXFont::LoadShapeBytes(Integer Position) {
  TcdSHXRecord* Record = Entry(Position);
  if (!Record || !IsRegularFile(FFileName)) return false;
  try {
    TFileStream Stream(FFileName, fmOpenRead | fmShareDenyNone);
    TByteReader Reader(&Stream, FFileName);
    Reader.Need(Record->Offset, Record->Length);
    Reader.Seek(Record->Offset);
    std::vector<Byte> Bytes(Record->Length);
    if (!Bytes.empty()) Reader.Read(Bytes.data(), Bytes.size());
    SetDefinition(*Record, std::move(Bytes));
    return true;
  } catch (const std::exception&) {
    Record->Bytes.reset();
    return false;
  }
}

Integer TcdSHXFont::ShapeIndexOf(Word Code, bool UseDirectTable) const {
  if (Code == 0) return -1;
  if (UseDirectTable) return Code <= 255 ? FDirect[Code] : -1;
  Integer Low = 0, High = ShapeCount() - 1;
  while (Low <= High) {
    const Integer Middle = Low + (High - Low) / 2;
    const Word Found = FEntries[static_cast<size_t>(Middle)]->Code;
    if (Found == Code) return Middle;
    if (Found < Code)
      Low = Middle + 1;
    else
      High = Middle - 1;
  }
  return -1;
}

bool TcdSHXFont::IsLeadByte(Byte B) const {
  for (Integer I = 0; I < FRangeCount; ++I) {
    const TcdSHXRange& R = FRanges[static_cast<size_t>(I)];
    if ((R.Start & 0xFF) <= B && B <= (R.End & 0xFF)) return true;
  }
  return false;
}

bool TcdSHXFont::IsBigFontChar(char16_t W) const { return IsLeadByte(static_cast<Byte>(W >> 8)); }
