// The version of a program image, read from its version resource.
#include "grid/control/ExtGrid.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

// Every read is checked against the bytes there are; a read past them
// answers nothing, and the caller gives up on the image.
class TBoundedBytes {
public:
  TBoundedBytes(const Byte* Data, size_t Size) : FData(Data), FSize(Size) {}
  size_t Size() const { return FSize; }
  bool Has(size_t Offset, size_t Count) const { return Offset <= FSize && FSize - Offset >= Count; }
  std::optional<uint16_t> U16(size_t Offset) const {
    if (!Has(Offset, 2)) return std::nullopt;
    return static_cast<uint16_t>(FData[Offset] | (FData[Offset + 1] << 8));
  }
  std::optional<uint32_t> U32(size_t Offset) const {
    if (!Has(Offset, 4)) return std::nullopt;
    return static_cast<uint32_t>(FData[Offset]) | (static_cast<uint32_t>(FData[Offset + 1]) << 8) |
           (static_cast<uint32_t>(FData[Offset + 2]) << 16) | (static_cast<uint32_t>(FData[Offset + 3]) << 24);
  }

private:
  const Byte* FData;
  size_t FSize;
};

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
std::optional<uint32_t> DirectoryEntry(const TBoundedBytes& B, size_t Directory, std::optional<uint32_t> WantId) {
  const auto Named = B.U16(Directory + 12), Ids = B.U16(Directory + 14);
  if (!Named || !Ids) return std::nullopt;
  const size_t Count = size_t(*Named) + *Ids;
  const size_t First = Directory + 16;
  if (!B.Has(First, 0) || Count > (B.Size() - First) / 8) return std::nullopt;
  for (size_t I = 0; I < Count; ++I) {
    const auto Name = B.U32(First + I * 8), Offset = B.U32(First + I * 8 + 4);
    if (!Name || !Offset) return std::nullopt;
    if (!WantId || (I >= *Named && *Name == *WantId)) return *Offset;
  }
  return std::nullopt;
}

std::optional<uint32_t> VersionHigh(const TBoundedBytes& B) {
  if (!B.Has(0, 64) || B.U16(0) != uint16_t('M' | ('Z' << 8))) return std::nullopt;
  const auto PeOffset = B.U32(0x3C);
  if (!PeOffset || B.U32(*PeOffset) != 0x00004550u) return std::nullopt;
  const size_t Coff = size_t(*PeOffset) + 4;
  const auto SectionCount = B.U16(Coff + 2), OptionalSize = B.U16(Coff + 16);
  if (!SectionCount || !OptionalSize) return std::nullopt;
  const size_t Optional = Coff + 20;
  const auto Magic = B.U16(Optional);
  if (!Magic || (*Magic != 0x10B && *Magic != 0x20B)) return std::nullopt;
  const size_t DirCountAt = Optional + (*Magic == 0x10B ? 92 : 108);
  const auto DirCount = B.U32(DirCountAt);
  if (!DirCount || *DirCount < 3) return std::nullopt;
  const size_t ResourceDir = DirCountAt + 4 + 2 * 8;
  if (ResourceDir + 8 > Optional + *OptionalSize) return std::nullopt;
  const auto ResourceRva = B.U32(ResourceDir);
  if (!ResourceRva || *ResourceRva == 0) return std::nullopt;

  std::vector<TSection> Sections;
  const size_t Table = Optional + *OptionalSize;
  if (!B.Has(Table, 0) || *SectionCount > (B.Size() - Table) / 40) return std::nullopt;
  for (size_t I = 0; I < *SectionCount; ++I) {
    const size_t S = Table + I * 40;
    const auto VSize = B.U32(S + 8), VAddr = B.U32(S + 12), RSize = B.U32(S + 16), ROff = B.U32(S + 20);
    if (!VSize || !VAddr || !RSize || !ROff) return std::nullopt;
    Sections.push_back({*VAddr, *VSize, *ROff, *RSize});
  }
  const auto Root = AddressToOffset(Sections, *ResourceRva);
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
  const auto DataRva = B.U32(Leaf), DataSize = B.U32(Leaf + 4);
  if (!DataRva || !DataSize) return std::nullopt;
  const auto Data = AddressToOffset(Sections, *DataRva);
  if (!Data || !B.Has(*Data, *DataSize)) return std::nullopt;

  // The fixed record follows the key "VS_VERSION_INFO" and its padding.
  const size_t FixedAt = *Data + 40;
  if (*DataSize < 40 + 52) return std::nullopt;
  const auto ValueLength = B.U16(*Data + 2);
  if (!ValueLength || *ValueLength < 52) return std::nullopt;
  if (B.U32(FixedAt) != FixedInfoSignature) return std::nullopt;
  return B.U32(FixedAt + 8);
}

}  // namespace

Integer ReadFileVersionHighFromBytes(const Byte* Data, size_t Size) {
  if (!Data) return -1;
  const auto V = VersionHigh(TBoundedBytes(Data, Size));
  return V ? static_cast<Integer>(*V) : -1;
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
