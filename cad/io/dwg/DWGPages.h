#pragma once
// The paged containers of AC1018 and AC1021 drawings. Both keep their
// sections in compressed pages behind a page map and a section map; instead
// of a second reader, each file is rebuilt in memory into the locator
// layout of AC1015 (an 80-byte header with 9-byte locator records at offset
// 25, then the sections one after the other), which TdwgReader then reads.
//
// Rebuilt records: 0 Header, 1 Classes, 2 Handles, 3 AcDbObjects,
// 4 SummaryInfo, 5 Template; a section the file lacks keeps a zero record.
// The object map's locations count from the end of the Handles section,
// where AcDbObjects follows.
//
// A damaged or missing page never shifts the pages after it: each page
// fills exactly its part of its section, what it could not give stays zero,
// and the load's notes name the section and the page's file offset.
#include "platform/rtl/Types.h"

#include <cstddef>
#include <string>
#include <vector>

class TcdLoadNotes;

// Load notes of the page readers.
inline constexpr const char* DwgNoteDamagedPage = "section pages damaged";
inline constexpr const char* DwgNoteMissingPage = "section pages missing";

// The rebuilt file's header size and its number of locator records.
inline constexpr size_t DwgRebuiltHeaderSize = 80;
inline constexpr Cardinal DwgRebuiltRecords = 6;

// Why a page's data cannot be decompressed (thrown by the decompressors as
// EdwgError with this text; the page readers note it with the page's place).
inline constexpr const char* DwgPageBackDistance = "a match reaches before the page's start";
inline constexpr const char* DwgPageLiteralPastSource = "a literal run reaches past the page's data";
inline constexpr const char* DwgPageLengthPastSource = "a length runs past the page's data";
inline constexpr const char* DwgPageTrailingPastRoom = "trailing literals pass the page's end";

// --- AC1018 ---------------------------------------------------------------------------------

// Decompresses Source into Out (OutLength bytes at most): answers the bytes
// written, fewer than OutLength only when the source ended first. EdwgError
// with one of the texts above for damaged data (Out then holds what was
// written before the fault).
size_t DecompressAC1018(const Byte* Source, size_t SourceLength, Byte* Out, size_t OutLength);

// The 128 scrambled bytes at file offset 0x80, in place.
void DescrambleAC1018Header(Byte* Header, size_t Length);

// The file rebuilt into the AC1015 layout. EdwgError for a file whose
// header, page map or section map cannot be read (the caller names the
// file); damaged data pages are noted in Notes.
std::vector<Byte> ConvertAC1018File(const Byte* File, size_t Size, TcdLoadNotes& Notes);

// --- AC1021 ---------------------------------------------------------------------------------

// The geometry of a Reed-Solomon code over bytes: code words of 255 bytes
// of which DataBytes carry data, the rest parity. The parity is dropped,
// never checked.
class TcdRSCoder {
public:
  // EdwgError "Block size error" unless 2^SymbolBits - 1 = 255 and
  // Correction <= 8.
  TcdRSCoder(Integer SymbolBits, Integer Correction);
  Integer DataBytes() const { return FDataBytes; }

private:
  Integer FDataBytes = 0;
};

// Destination takes the data bytes of Blocks code words stored interleaved
// byte by byte in Source (code word j: bytes j, j + B, ...), at most
// DestinationLength bytes; stops at a code word that would pass the source.
// Answers the bytes written.
size_t DeinterleaveRSBlocks(Byte* Destination, const Byte* Source, size_t DestinationLength,
                            const TcdRSCoder& Coder, size_t Blocks, size_t SourceLength);

// The second compression method. Decompress answers the bytes written
// (at most DestinationLength); EdwgError for damaged data.
class TcdDwg2007Decompressor {
public:
  size_t Decompress(const Byte* Source, size_t SourceLength, size_t DestinationLength, Byte* Destination);

private:
  size_t ReadLiteralLength();
  void ReadInstruction(size_t& Length, size_t& Offset);
  Byte Next();
  void CopyLiteral(size_t Length);
  void CopyMatch(size_t Offset, size_t Length);

  const Byte* FSource = nullptr;
  const Byte* FSourceEnd = nullptr;
  Byte* FDestStart = nullptr;
  Byte* FDest = nullptr;
  Byte* FDestEnd = nullptr;
  Integer FOp = 0;
};

// The file rebuilt into the AC1015 layout (errors and notes as for AC1018;
// EdwgError "Error in DWG 2007 header" for a damaged file header).
std::vector<Byte> ConvertAC1021File(const Byte* File, size_t Size, TcdLoadNotes& Notes);

// --- Shared ---------------------------------------------------------------------------------

// The rebuilt file, allocated at its final size: the original's header
// bytes 0..24 (tag and code page; the locator count and security byte
// cleared), DwgRebuiltRecords records and zero-filled room for each section
// (Sizes[k] < 0: absent, zero record). The page readers fill the sections
// in place at Offsets.
struct TdwgRebuiltFile {
  std::vector<Byte> Data;
  size_t Offsets[DwgRebuiltRecords] = {};
};
TdwgRebuiltFile BuildConvertedFile(const Byte* File, size_t Size, const Int64 (&Sizes)[DwgRebuiltRecords]);

// At most this many section bytes per file byte: neither container's
// compression reaches it, so a larger claim is a damaged map (never an
// allocation).
inline constexpr UInt64 DwgMostSectionBytesPerFileByte = 256;
