// The version of a program image, read from its version resource.

#include "grid/control/ExtGridFunctions.h"
#include "platform/classes/ByteReader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// A read past the bytes there are raises this; the reader then gives up on
// the image.
struct TNoVersion {};
[[noreturn]] void RaiseNoVersion(const std::string&) { throw TNoVersion(); }

constexpr uint32_t FixedInfoSignature = 0xFEEF04BD;
constexpr uint32_t VersionResourceType = 16;
constexpr uint32_t SubdirectoryFlag = 0x80000000u;

struct TSection {
  uint32_t VirtualAddress, VirtualSize, RawOffset, RawSize;
};

// File offset of an address inside one of the sections, if any.
std::optional<size_t> AddressToOffset(const std::vector<TSection>& Sections, uint32_t Rva) {
  for (const TSection& S : Sections) {
    const uint32_t Span = std::max(S.VirtualSize, S.RawSize);
    if (Rva >= S.VirtualAddress && Rva - S.VirtualAddress < Span) {
      const uint32_t Inside = Rva - S.VirtualAddress;
      if (Inside >= S.RawSize) return std::nullopt;
      return static_cast<size_t>(S.RawOffset) + Inside;
    }
  }
  return std::nullopt;
}

// The entry of a resource directory: with WantId, the entry of that id,
// else the first entry. Answers its raw offset word.
std::optional<uint32_t> DirectoryEntry(const TByteReader& B, size_t Directory, std::optional<uint32_t> WantId) {
  const uint32_t Named = B.U16(Directory + 12), Ids = B.U16(Directory + 14);
  const size_t Count = size_t(Named) + Ids;
  const size_t First = Directory + 16;
  B.Need(First, 0);
  if (Count > (B.Size() - First) / 8) return std::nullopt;
  for (size_t I = 0; I < Count; ++I) {
    const uint32_t Name = B.U32(First + I * 8), Offset = B.U32(First + I * 8 + 4);
    if (!WantId || (I >= Named && Name == *WantId)) return Offset;
  }
  return std::nullopt;
}

// Raises TNoVersion where a read runs past the image.
std::optional<uint32_t> VersionHigh(const TByteReader& B) {
  B.Need(0, 64);
  if (B.U16(0) != uint16_t('M' | ('Z' << 8))) return std::nullopt;
  const uint32_t PeOffset = B.U32(0x3C);
  if (B.U32(PeOffset) != 0x00004550u) return std::nullopt;
  const size_t Coff = size_t(PeOffset) + 4;
  const uint32_t SectionCount = B.U16(Coff + 2), OptionalSize = B.U16(Coff + 16);
  const size_t Optional = Coff + 20;
  const uint32_t Magic = B.U16(Optional);
  if (Magic != 0x10B && Magic != 0x20B) return std::nullopt;
  const size_t DirCountAt = Optional + (Magic == 0x10B ? 92 : 108);
  if (B.U32(DirCountAt) < 3) return std::nullopt;
  const size_t ResourceDir = DirCountAt + 4 + 2 * 8;
  if (ResourceDir + 8 > Optional + OptionalSize) return std::nullopt;
  const uint32_t ResourceRva = B.U32(ResourceDir);
  if (ResourceRva == 0) return std::nullopt;

  std::vector<TSection> Sections;
  const size_t Table = Optional + OptionalSize;
  B.Need(Table, 0);
  if (SectionCount > (B.Size() - Table) / 40) return std::nullopt;
  for (size_t I = 0; I < SectionCount; ++I) {
    const size_t S = Table + I * 40;
    const uint32_t VSize = B.U32(S + 8), VAddr = B.U32(S + 12), RSize = B.U32(S + 16), ROff = B.U32(S + 20);
    Sections.push_back({VAddr, VSize, ROff, RSize});
  }
  const auto Root = AddressToOffset(Sections, ResourceRva);
  if (!Root) return std::nullopt;

  // Three levels: the version type, its first name, its first language.
  size_t Dir = *Root;
  std::optional<uint32_t> Entry = DirectoryEntry(B, Dir, VersionResourceType);
  for (int Level = 0; Level < 2; ++Level) {
    if (!Entry || !(*Entry & SubdirectoryFlag)) return std::nullopt;
    Dir = *Root + (*Entry & ~SubdirectoryFlag);
    Entry = DirectoryEntry(B, Dir, std::nullopt);
  }
  if (!Entry || (*Entry & SubdirectoryFlag)) return std::nullopt;
  const size_t Leaf = *Root + *Entry;
  const uint32_t DataRva = B.U32(Leaf), DataSize = B.U32(Leaf + 4);
  const auto Data = AddressToOffset(Sections, DataRva);
  if (!Data) return std::nullopt;
  B.Need(*Data, DataSize);

  // The fixed record follows the key "VS_VERSION_INFO" and its padding.
  const size_t FixedAt = *Data + 40;
  if (DataSize < 40 + 52) return std::nullopt;
  if (B.U16(*Data + 2) < 52) return std::nullopt;
  if (B.U32(FixedAt) != FixedInfoSignature) return std::nullopt;
  return B.U32(FixedAt + 8);
}

}  // namespace

Integer ReadFileVersionHighFromBytes(const Byte* Data, size_t Size) {
  if (!Data) return -1;
  try {
    const auto V = VersionHigh(TByteReader(Data, Size, "", RaiseNoVersion));
    return V ? static_cast<Integer>(*V) : -1;
  } catch (const TNoVersion&) {
    return -1;
  }
}

Integer ReadFileVersionHigh(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In) return -1;
  // Images larger than this carry no version resource this program reads.
  constexpr std::streamoff Limit = 256 << 20;
  In.seekg(0, std::ios::end);
  const std::streamoff Size = In.tellg();
  if (Size <= 0 || Size > Limit) return -1;
  In.seekg(0);
  std::vector<Byte> Bytes(static_cast<size_t>(Size));
  if (!In.read(reinterpret_cast<char*>(Bytes.data()), Size)) return -1;
  return ReadFileVersionHighFromBytes(Bytes.data(), Bytes.size());
}
