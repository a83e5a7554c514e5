#include "cad/io/DXF.h"

#include "cad/io/shared/DXFCodePages.h"
#include "cad/io/DXFHandlers.h"
#include "cad/io/shared/DWGProxyGraphics.h"
#include "cad/model/annotations/DXFAnnotations.h"
#include "cad/model/core/CADBlocks.h"
#include "cad/model/core/CADText.h"
#include "cad/model/database/DXFViewport.h"
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/fills/CADFills.h"
#include "cad/model/special/DXFACIS.h"
#include "cad/model/special/DXFSpecial.h"
#include "cad/model/raster/DXFImages.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Workers.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>

// --- Value conversions ----------------------------------------------------------------

namespace {

std::string_view Trimmed(std::string_view V) {
  size_t B = 0, E = V.size();
  while (B < E && static_cast<Byte>(V[B]) <= ' ') ++B;
  while (E > B && static_cast<Byte>(V[E - 1]) <= ' ') --E;
  return V.substr(B, E - B);
}

// Any other integer for ReadWholeInteger: signs, other blanks, long numbers.
[[gnu::noinline]] bool ReadOtherInteger(std::string_view V, Integer& Value) {
  V = Trimmed(V);
  const char* First = V.data();
  const char* Last = First + V.size();
  if (First != Last && *First == '+') ++First;
  Integer Read = 0;
  const auto R = std::from_chars(First, Last, Read);
  if (R.ec != std::errc() || R.ptr != Last || First == Last) return false;
  Value = Read;
  return true;
}

// A decimal integer between blanks, however many zeros lead it ("0",
// "000", "  0" and "+0" are all 0); false when V is no such number.
inline bool ReadWholeInteger(std::string_view V, Integer& Value) {
  // Most values (every group code) are a few digits after spaces: read
  // here; anything else in ReadOtherInteger.
  size_t B = 0;
  while (B < V.size() && V[B] == ' ') ++B;
  Integer Digits = 0;
  size_t K = B;
  for (; K < V.size() && K - B < 9 && V[K] >= '0' && V[K] <= '9'; ++K) Digits = Digits * 10 + (V[K] - '0');
  if (K == V.size() && K > B) {
    Value = Digits;
    return true;
  }
  return ReadOtherInteger(V, Value);
}

Integer WholeInteger(std::string_view V) {
  Integer Value = 0;
  return ReadWholeInteger(V, Value) ? Value : 0;
}

// A number written with a decimal comma ("100,25", "-0,5": digits, one
// comma, digits; V trimmed) is noted: it is read up to the comma, as the
// other readers read it.
[[gnu::noinline, gnu::cold]] void NoteCommaNumber(std::string_view V, const TdxfReader* Reader) {
  const size_t Comma = V.find(',');
  if (Comma == std::string_view::npos || Comma + 1 == V.size()) return;
  const size_t Sign = V[0] == '-' || V[0] == '+' ? 1 : 0;
  if (Sign == Comma) return;
  for (size_t K = Sign; K < V.size(); ++K)
    if (K != Comma && !(V[K] >= '0' && V[K] <= '9')) return;
  Reader->NoteDecimalComma();
}

// The longest valid leading number; 0 when there is none, or when it does
// not fit a double ("1e400"); no infinities, no NaN. End is where the
// number stops (null when none was read), for the caller to look at what
// follows it.
struct TLeadingFloat {
  Double Value;
  const char* End;
};

[[gnu::flatten]] TLeadingFloat LeadingFloat(std::string_view V) {
  V = Trimmed(V);
  const char* First = V.data();
  const char* Last = First + V.size();
  // A sign must be followed by a digit or the point ("-inf", "+-1" are no
  // numbers); a minus is read by from_chars itself, a plus is stepped over.
  const char* Digits = First != Last && (*First == '+' || *First == '-') ? First + 1 : First;
  if (Digits == Last || !((*Digits >= '0' && *Digits <= '9') || *Digits == '.')) return {0, nullptr};
  if (*First == '+') First = Digits;
  Double Value = 0;
  const auto R = std::from_chars(First, Last, Value, std::chars_format::general);
  if (R.ec != std::errc() || !std::isfinite(Value)) return {0, nullptr};
  return {Value, R.ptr};
}

// An infinity or NaN as the C library or the Windows one writes them
// ("inf", "-nan", "1.#INF", "-1.#IND"), or a number beyond a double.
bool NonFiniteNumber(std::string_view V) {
  V = Trimmed(V);
  if (!V.empty() && (V.front() == '+' || V.front() == '-')) V.remove_prefix(1);
  auto StartsNoCase = [](std::string_view Text, std::string_view Word) {
    if (Text.size() < Word.size()) return false;
    for (size_t I = 0; I < Word.size(); ++I)
      if (std::tolower(static_cast<unsigned char>(Text[I])) != Word[I]) return false;
    return true;
  };
  if (StartsNoCase(V, "inf") || StartsNoCase(V, "nan")) return true;
  if (V.empty() || !((V.front() >= '0' && V.front() <= '9') || V.front() == '.')) return false;
  Double Value = 0;
  const auto R = std::from_chars(V.data(), V.data() + V.size(), Value, std::chars_format::general);
  if (R.ec == std::errc::result_out_of_range) {
    // Out of range is also said of a value too small to keep, which reads
    // as 0 and is no fault: the exponent's sign (or, without one, a digit
    // other than 0 before the point) tells them apart.
    const std::string_view Number(V.data(), static_cast<size_t>(R.ptr - V.data()));
    const size_t E = Number.find_first_of("eE");
    if (E != std::string_view::npos) return !(E + 1 < Number.size() && Number[E + 1] == '-');
    return Number.substr(0, Number.find('.')).find_first_of("123456789") != std::string_view::npos;
  }
  if (R.ec != std::errc()) return false;
  if (!std::isfinite(Value)) return true;
  const std::string_view Rest(R.ptr, static_cast<size_t>(V.data() + V.size() - R.ptr));
  return StartsNoCase(Rest, "#inf") || StartsNoCase(Rest, "#ind") || StartsNoCase(Rest, "#nan") ||
         StartsNoCase(Rest, "#qnan") || StartsNoCase(Rest, "#snan");
}

// The group codes DXF defines (-5..1071 with gaps): where the pairs are out
// of step, the values read as codes mostly fall outside them.
[[gnu::always_inline]] inline bool KnownGroupCode(Integer Code) {
  return (Code >= -5 && Code <= 79) || (Code >= 90 && Code <= 105) || (Code >= 110 && Code <= 149) ||
         (Code >= 160 && Code <= 179) || (Code >= 210 && Code <= 239) || (Code >= 270 && Code <= 481) ||
         (Code >= 999 && Code <= 1071);
}

// Whether a group of Code holds a number (a coordinate, a real, an integer
// or a flag).
bool NumericGroupCode(Integer Code) {
  return (Code >= 10 && Code <= 99) || (Code >= 110 && Code <= 149) || (Code >= 160 && Code <= 179) ||
         (Code >= 210 && Code <= 239) || (Code >= 270 && Code <= 299) || (Code >= 370 && Code <= 389) ||
         (Code >= 400 && Code <= 409) || (Code >= 420 && Code <= 429) || (Code >= 440 && Code <= 469) ||
         (Code >= 1010 && Code <= 1071);
}

// A value that begins as a number does (or is an infinity or a NaN).
bool BeginsAsNumber(std::string_view V) {
  V = Trimmed(V);
  if (V.empty()) return false;
  const char First = V.front();
  return (First >= '0' && First <= '9') || First == '-' || First == '+' || First == '.' || NonFiniteNumber(V);
}

// Whether V is one word of letters, digits and underscores, a letter among
// them; Camel: a capital after a small letter ("AcDbLine").
bool IsWord(std::string_view V, bool& Camel) {
  V = Trimmed(V);
  if (V.empty() || V.size() > 255) return false;
  bool Letter = false, Lower = false;
  Camel = false;
  for (const char C : V) {
    const bool U = C >= 'A' && C <= 'Z', L = C >= 'a' && C <= 'z';
    if (!U && !L && !(C >= '0' && C <= '9') && C != '_') return false;
    Camel = Camel || (U && Lower);
    Lower = Lower || L;
    Letter = Letter || U || L;
  }
  return Letter;
}

// The one test of a line that names an object: a word ("LINE", "3DFACE",
// "ACAD_PROXY_ENTITY", a hand-written "Line"), not a subclass mark
// ("AcDbEntity"). Blanks inside or other signs ("LT2,0.5;") name none.
bool NamesAnObject(std::string_view V) {
  // Most are capitals as the writers write them: told at a glance.
  bool Capitals = !V.empty() && V.size() <= 32 && V[0] >= 'A' && V[0] <= 'Z';
  for (size_t K = 1; Capitals && K < V.size(); ++K) {
    const unsigned char C = static_cast<unsigned char>(V[K]);
    Capitals = static_cast<unsigned char>(C - 'A') < 26 || static_cast<unsigned char>(C - '0') < 10 || C == '_';
  }
  if (Capitals) return true;
  bool Camel = false;
  return IsWord(V, Camel) && !Camel;
}

// A subclass mark: a word with a capital after a small letter.
bool IsSubclassMark(std::string_view V) {
  if (V.size() > 4 && V.compare(0, 4, "AcDb") == 0 && V.back() > ' ') return true;
  bool Camel = false;
  return IsWord(V, Camel) && Camel;
}

// Groups whose value is a handle (hexadecimal digits): in every object, or
// (5 and 105) in all but a dimension style of release 12, where they name
// blocks.
bool HandleGroupCode(Integer Code, bool Everywhere = false) {
  return (!Everywhere && (Code == 5 || Code == 105)) || (Code >= 320 && Code <= 369) ||
         (Code >= 390 && Code <= 399) || (Code >= 480 && Code <= 481) || Code == 1005;
}


// Whether Value can be the value of a group of Code: an object's name after
// 0, a number where the code holds one, hexadecimal digits where it holds a
// handle; any text elsewhere. Where lines are out of step, the one test of
// which of them pair.
bool GroupFits(Integer Code, std::string_view Value) {
  if (Code == 0) return NamesAnObject(Value);
  if (NumericGroupCode(Code)) return BeginsAsNumber(Value);
  // A subclass mark is a word of mixed case ("AcDbLine").
  if (Code == 100) return IsSubclassMark(Value);
  if (HandleGroupCode(Code)) {
    const std::string_view V = Trimmed(Value);
    return !V.empty() && V.size() <= 16 && V.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
  }
  return true;
}


// IsObjectName for the looks where lines are out of step: a call of its
// own, so that the checks asked of every object keep theirs inline.
[[gnu::noinline]] bool IsNamed(std::string_view Value, std::string_view Name) { return IsObjectName(Value, Name); }

// Whether an object of Name can take a group of Code right after its name:
// the end of a section or table takes none, a section begins with its name,
// and nothing comes after the drawing's end. Before any other group such a
// word is read out of step, and where lines are out of step the pairs do not
// go on through it.
bool NameTakesGroup(std::string_view Name, Integer Code) {
  if (Name.empty()) return true;
  const char First = static_cast<char>(Name[0] | 0x20);
  if (First != 'e' && First != 's' && Name[0] > ' ') return true;
  if (IsNamed(Name, "SECTION")) return Code == 2;
  // Nothing follows the drawing's end.
  if (IsNamed(Name, "EOF")) return false;
  if (Code == 0) return true;
  return !(IsNamed(Name, "ENDSEC") || IsNamed(Name, "ENDTAB"));
}

// Whether End, an end of a section or of a table, stands before what
// follows such an end (Next, the name after its "0"): a section's end before
// a section or the drawing's end, a table's before a table or the section's
// end.
bool EndBeforeItsNext(std::string_view End, std::string_view Next) {
  if (IsNamed(End, "ENDSEC")) return IsNamed(Next, "SECTION") || IsNamed(Next, "EOF");
  if (IsNamed(End, "ENDTAB")) return IsNamed(Next, "TABLE") || IsNamed(Next, "ENDSEC");
  return false;
}

// The words of the drawing's structure that take no groups or only their
// name: where they stand before other groups, the lines are out of step.
bool TakesFewGroups(std::string_view Name) {
  if (Name.size() < 3 || Name.size() > 7 || (Name[0] != 'E' && Name[0] != 'S')) return false;
  return Name == "EOF" || Name == "ENDSEC" || Name == "ENDTAB" || Name == "SECTION";
}

// The name of a section or a table.
bool StructureName(std::string_view V) {
  static constexpr std::string_view Names[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS",
                                               "THUMBNAILIMAGE", "ACDSDATA", "VPORT", "LTYPE", "LAYER", "STYLE",
                                               "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"};
  for (const std::string_view Name : Names)
    if (IsObjectName(V, Name)) return true;
  return false;
}

// A value that is the number 0 as a code line writes it ("0", "  0").
bool IsZero(std::string_view V) {
  // Asked of every group: the blanks before the "0" are looked at by hand.
  const size_t Size = V.size();
  if (Size == 0 || Size > 3 || V[Size - 1] != '0') return false;
  for (size_t K = 0; K + 1 < Size; ++K)
    if (V[K] != ' ') return false;
  return true;
}

// Whether the reader's table of objects holds Name (or it names an object
// that draws nothing, which the reader passes over).
bool KnownObjectName(std::string_view Name);

// The same for a run of names from Lines[0] (a few at most): whether the
// groups after the run begin an object of one of them the reader knows.
bool NameRunStartsAnObject(const std::string_view* Lines, size_t Count);

// Whether the groups after the name Lines[0] (Count lines in all) begin an
// object of their own: a handle or a layer among the first of them, or none
// before the next object's start; for a name that takes no groups (EOF,
// ENDSEC, ENDTAB) none, for SECTION its name first.
bool GroupsStartAnObject(const std::string_view* Lines, size_t Count);

// Entities that draw something (and vertices, which a polyline draws).
bool DrawsGeometry(const TcdDXFEntity* Model) {
  return Model && (Model->GetEntityKind() != CADKindNone || dynamic_cast<const TcdDXFVertex*>(Model));
}

}  // namespace

bool IsObjectName(std::string_view Value, std::string_view Name) {
  // Asked several times of every object: a value shorter than the name,
  // or one of another length without blanks about it, is told at once.
  if (Value.size() < Name.size()) return false;
  if (!Value.empty() && (static_cast<Byte>(Value.front()) <= ' ' || static_cast<Byte>(Value.back()) <= ' '))
    Value = Trimmed(Value);
  if (Value.size() != Name.size()) return false;
  for (size_t K = 0; K < Name.size(); ++K)
    if (std::toupper(static_cast<unsigned char>(Value[K])) != Name[K]) return false;
  return true;
}

namespace {

Integer HexHandle(std::string_view V) {
  V = Trimmed(V);
  if (V.empty() || V.size() > 16) return -1;
  uint64_t Value = 0;
  const auto R = std::from_chars(V.data(), V.data() + V.size(), Value, 16);
  if (R.ec != std::errc() || R.ptr != V.data() + V.size() || V[0] == '-' || V[0] == '+') return -1;
  return static_cast<Integer>(static_cast<uint32_t>(Value));
}

bool HasHighByte(std::string_view V) {
  for (const char C : V)
    if (static_cast<Byte>(C) >= 0x80) return true;
  return false;
}

}  // namespace

Integer TdxfReader::IntValue() const { return WholeInteger(FValue); }
Double TdxfReader::FloatValue() const {
  const TLeadingFloat Read = LeadingFloat(FValue);
  // A number written with a decimal comma stops at the comma: noted here,
  // off the path every other number takes.
  if (Read.End != nullptr && Read.End != FValue.data() + FValue.size() && *Read.End == ',') [[unlikely]]
    NoteCommaNumber(Trimmed(FValue), this);
  return Read.Value;
}

void TdxfReader::NoteDecimalComma() const {
  if (FCommaLine == FLineNumber) return;
  FCommaLine = FLineNumber;
  FConverter->LoadNotes().Add(DxfNoteDecimalComma, FLineNumber, "line " + std::to_string(FLineNumber));
}
bool TdxfReader::NonFiniteValue() const { return NonFiniteNumber(FValue); }
Integer TdxfReader::HandleValue() const { return HexHandle(FValue); }

std::string TdxfReader::DrawingText(std::string Bytes) {
  if (!HasHighByte(Bytes)) return Bytes;
  if (Utf8Texts || (FConverter->CodePage() == 0 && SourceIsUtf8())) return FConverter->Utf8ToDrawingText(Bytes);
  return Bytes;
}

namespace {

std::string_view BytesView(const Byte* Bytes, size_t Size) {
  return std::string_view(reinterpret_cast<const char*>(Bytes), Size);
}

// The bytes of a piece of text before the character it ends within, if it
// ends within one (the rest comes with the next piece).
size_t WholeCharacters(const Byte* Bytes, size_t Size) {
  for (size_t Back = 1; Back <= 4 && Back <= Size; ++Back) {
    const Byte B = Bytes[Size - Back];
    if ((B & 0xC0) == 0x80) continue;
    const size_t Length = B >= 0xF0 ? 4 : B >= 0xE0 ? 3 : B >= 0xC0 ? 2 : 1;
    return Length > Back ? Size - Back : Size;
  }
  return Size;
}

}  // namespace

bool TdxfReader::SourceIsUtf8() {
  if (FSourceUtf8 >= 0) return FSourceUtf8 == 1;
  bool Valid = true;
  const size_t Window = static_cast<size_t>(FEnd - FStart);
  if (!FPieceSource) {
    // The whole text is in memory.
    Valid = IsValidUtf8(BytesView(FStart, Window));
  } else if (const Int64 Resume = FPieceSource->Position();
             FPieceSource->Seek(FPieceStart, soBeginning) != FPieceStart) {
    // A stream that cannot go back: the piece at hand is judged.
    FPieceSource->Seek(Resume, soBeginning);
    Valid = IsValidUtf8(BytesView(FStart, WholeCharacters(FStart, Window)));
  } else {
    // The stream is read once more from where the text began and left where
    // the reading goes on.
    constexpr size_t Size = size_t(1) << 20;
    std::unique_ptr<Byte[]> Buffer(new Byte[Size]);
    size_t Held = 0;
    for (Int64 Read; Valid && (Read = FPieceSource->Read(Buffer.get() + Held, static_cast<Int64>(Size - Held))) > 0;) {
      const size_t End = Held + static_cast<size_t>(Read);
      const size_t Whole = WholeCharacters(Buffer.get(), End);
      Valid = IsValidUtf8(BytesView(Buffer.get(), Whole));
      Held = End - Whole;
      std::memmove(Buffer.get(), Buffer.get() + Whole, Held);
    }
    // A character the text's end cuts short is no UTF-8.
    Valid = Valid && Held == 0;
    if (FPieceSource->Seek(Resume, soBeginning) != Resume)
      throw EReadError("the drawing's stream cannot be read again where it was left");
  }
  FSourceUtf8 = Valid ? 1 : 0;
  return Valid;
}

// --- Reader ------------------------------------------------------------------------------

TdxfReader::TdxfReader(TcdDXFConverter* Converter) : FConverter(Converter) {
  Converter->SetTextDecoder(&DrawingTextDecoder());
  FRoot = std::make_unique<TdxfEntity>();
  FRoot->Model = Converter->Sections();
  FRoot->Root = true;
}

TdxfReader::~TdxfReader() = default;

const Byte* TdxfReader::ReadPiece(const Byte* Keep) {
  // The current value, where the window holds it, is kept as well and stays
  // readable (a stray line's look back reads it).
  const Byte* Value = reinterpret_cast<const Byte*>(FValue.data());
  const bool HoldsValue = Value && Value >= FStart && Value <= FEnd;
  const Byte* From = HoldsValue && Value < Keep ? Value : Keep;
  const size_t Kept = static_cast<size_t>(FEnd - From);
  const size_t CursorAt = static_cast<size_t>(FCursor - From);
  const size_t Piece = FPieceSize;
  if (!FWindow || Kept + (Piece + 1) / 2 > FWindowCapacity) {
    // A line longer than the window (a long text, a block of binary data)
    // grows it.
    const size_t Capacity = std::max(Piece, Kept * 2);
    std::unique_ptr<Byte[]> Larger(new Byte[Capacity]);
    if (Kept) std::memcpy(Larger.get(), From, Kept);
    FWindow = std::move(Larger);
    FWindowCapacity = Capacity;
  } else if (Kept && From != FWindow.get()) {
    std::memmove(FWindow.get(), From, Kept);
  }
  FWindowOffset += From - FStart;
  Byte* Window = FWindow.get();
  const Int64 Read = FPieceSource->Read(Window + Kept, static_cast<Int64>(FWindowCapacity - Kept));
  if (Read <= 0) FSourceDone = true;
  if (HoldsValue)
    FValue = std::string_view(reinterpret_cast<const char*>(Window + (Value - From)), FValue.size());
  const Byte* Kept0 = Window + (Keep - From);
  FStart = Window;
  FEnd = Window + Kept + static_cast<size_t>(std::max<Int64>(Read, 0));
  FCursor = Window + CursorAt;
  return Kept0;
}

bool TdxfReader::AtEnd() {
  if (FCursor < FEnd) return false;
  if (FSourceDone) return true;
  // The current value is kept with the window.
  ReadPiece(FCursor);
  return FCursor >= FEnd;
}

std::string_view TdxfReader::ReadLineOn(size_t Scanned) {
  const Byte* P;
  for (;;) {
    P = FCursor + Scanned;
    while (P < FEnd && *P != '\n' && *P != '\r') ++P;
    // A line (or its "\r\n") that runs to the end of the window goes on in
    // the next piece.
    const bool Open = P == FEnd || (*P == '\r' && P + 1 == FEnd);
    if (!Open || FSourceDone) break;
    Scanned = static_cast<size_t>(P - FCursor);
    ReadPiece(FCursor);
  }
  const std::string_view Line(reinterpret_cast<const char*>(FCursor), static_cast<size_t>(P - FCursor));
  if (P < FEnd) {
    if (*P == '\r') ++P;
    if (P < FEnd && *P == '\n') ++P;
  }
  FCursor = P;
  ++FLineNumber;
  return Line;
}

// An object's name in capitals ("LINE", "3DFACE" aside) with a line after it
// that begins as no name does: where CheckStep would find all in step.
inline bool PlainObjectStart(std::string_view Name, const Byte* Next, const Byte* End) {
  if (Name.empty() || Name.size() > 32 || !(Name[0] >= 'A' && Name[0] <= 'Z')) return false;
  for (size_t K = 1; K < Name.size(); ++K) {
    const unsigned char C = static_cast<unsigned char>(Name[K]);
    if (!(static_cast<unsigned char>(C - 'A') < 26 || static_cast<unsigned char>(C - '0') < 10 || C == '_')) return false;
  }
  return Next < End && !((*Next >= 'A' && *Next <= 'Z') || (*Next >= 'a' && *Next <= 'z') || *Next == '3');
}

inline bool TdxfReader::ValueMayNotFit() const {
  // Asked of every group: told by the code's range and the value's first
  // byte for nearly all (numbers begin with a digit or a blank, subclass
  // marks with "A"; texts, names and the codes below 10 are any text). No
  // value at all fits no number's group.
  if (FValue.empty()) return NumericGroupCode(FCode);
  const char First = FValue[0];
  const auto Code = static_cast<unsigned>(FCode);
  if (Code - 10u < 90u) return !(First >= '0' && First <= '9') && First != ' ' && First != '-' && First != '.';
  if (Code == 100) return First != 'A';
  if (Code <= 100) return false;
  // A handle of hexadecimal digits alone fits its group; one with blanks
  // about it or any other byte is looked at whole.
  if (HandleGroupCode(FCode, true)) {
    if (FValue.size() > 16) return true;
    for (const char C : FValue)
      if (!((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'))) return true;
    return false;
  }
  // A number that begins with a digit, a sign or a point fits its group.
  return NumericGroupCode(FCode) && !((First >= '0' && First <= '9') || First == '-' || First == '.' || First == '+');
}

inline bool TdxfReader::ValueZeroOrMayNotFit() const {
  // Most groups hold a number that begins with a digit other than 0, a
  // sign or a point: no 0 and a fit, told by the code's range and that byte.
  if (static_cast<unsigned>(FCode) - 10u < 90u && !FValue.empty()) {
    const char First = FValue[0];
    if (static_cast<unsigned char>(First - '1') < 9 || First == '-' || First == '.') return false;
  }
  return IsZero(FValue) || ValueMayNotFit();
}

void TdxfReader::ReadGroup() {
  FReadAgain = false;
  for (;;) {
    FGroupOffset = CursorOffset();
    // The value of the group before stays readable up to the code line.
    const Integer Before = FLineNumber;
    std::string_view Line;
    do {
      Line = ReadLine();
    } while (Line.empty() && (FCursor < FEnd || !AtEnd()));
    const Integer CodeLine = FLineNumber;
    // The code is taken before the value line is read: reading it may move
    // the window.
    Integer Code = 0;
    // A line that is no number, or none of a group code, where a code
    // belongs: the lines are out of step.
    const bool NoNumber = !ReadWholeInteger(Line, Code) || !KnownGroupCode(Code);
    if (NoNumber && (FCursor < FEnd || !AtEnd())) {
      // A code line that is no number: stray lines, skipped where the
      // groups pair again after them. Where the group before's value reads
      // as a number code that this line's value fits ("10" then "9.0"), or
      // as a subclass mark before its name, the group before was a stray
      // number line and the next group: the stray line is its code line,
      // and the object took it.
      // Where this line fits the group before as its value and the value
      // that group took does not (or both are numbers), the stray line
      // stands between the group's code and its value ("40", "-100",
      // "2.0"): the object lost that value.
      Integer Previous = 0;
      const bool Adjacent = CodeLine == Before + 1 && CodeLine > 2;
      const bool LookBack = Adjacent && ReadWholeInteger(FValue, Previous) && KnownGroupCode(Previous) &&
                            ((NumericGroupCode(Previous) && BeginsAsNumber(Line)) ||
                             (Previous == 100 && Trimmed(Line).substr(0, 4) == "AcDb"));
      const bool ValueStray = Adjacent && !LookBack && FCode != 0 && GroupFits(FCode, Line) &&
                              (!GroupFits(FCode, FValue) || NumericGroupCode(FCode));
      if (Adjacent && FCode == 2 && !StructureName(FValue) && StructureName(Line) && LinesPairAhead(0)) {
        // A section's or table's name that is none, before a line that is
        // one: the name taken was the stray line, the group is read again
        // with its own (the section keeps its objects).
        NoteStrayLine(CodeLine - 1);
        FValue = Line;
        FReadAgain = true;
        return;
      }
      FValue = {};
      if (SkipStrayLines(CodeLine, CursorOffset(), LookBack ? CodeLine - 2 : ValueStray ? CodeLine - 1 : CodeLine)) {
        if (LookBack || ValueStray) FObjectCut = true;
        continue;
      }
    }
    FValue = {};
    const bool HaveCode = FCursor < FEnd || !AtEnd();
    if (HaveCode) {
      FCode = Code;
      // A code line that is no number breaks the group stream.
      if (NoNumber) FObjectCut = true;
    }
    FValue = ReadLine();
    if (FLoad && FLoad->Position() == 0 && (FCursor < FEnd || !AtEnd())) {
      FCursor = FEnd;
      FSourceDone = true;
      if (!FStopped) {
        FStopped = true;
        FConverter->LoadNotes().Add(DxfNoteStopped, FLineNumber);
      }
    }
    // An object's start, a group of value 0 and a value that may not fit
    // its group are looked at again: the lines may be out of step there.
    // Most objects start with a name in capitals and a code line after it
    // (a blank or a digit first): nothing to look at there.
    if (!NoNumber &&
        (FCode == 0 ? !PlainObjectStart(FValue, FCursor, FEnd) || TakesFewGroups(FValue) : ValueZeroOrMayNotFit()) &&
        CheckStep(CodeLine))
      continue;
    if (FCursor >= FEnd && AtEnd()) {
      if (HaveCode && FCode == 0 && Trimmed(FValue) == "EOF" && !FSawEof) {
        FSawEof = true;
        FEofLine = FLineNumber;
      }
      if (!FSawEof && !FStopped) {
        FObjectCut = true;
        if (!FEndNoted) {
          FEndNoted = true;
          FConverter->LoadNotes().Add(DxfNoteTruncated, FLineNumber);
        }
      }
      FCode = 0;
      FValue = "SEQEND";
    } else if (FCode == 0 && FValue.size() == 3 && FValue == "EOF" && !FSawEof) {
      FSawEof = true;
      FEofLine = FLineNumber;
    }
    return;
  }
}

bool TdxfReader::CheckStep(Integer CodeLine) {
  if (FCode == 0) {
    if (!NamesAnObject(FValue)) {
      // An object's start whose value names no object. Where the line
      // after it does ("0", "953", "CIRCLE"), the value is the stray line
      // and the object before has all its groups; a "0" there ("  0"
      // before "0") or a value before groups: the "0" line is stray where
      // the groups pair again from its value on.
      // A "0" before a code ("0", "  2", "SOLID" in a hatch) is told by the
      // groups after the name: an object's own begin with its handle or
      // layer.
      // A run of names after it is weighed below.
      if (!IsZero(FValue) && (FCursor < FEnd || !AtEnd()) && NextLineNamesAnObject() && NextLineNamesAKnownObject() &&
          ((NextNameTakesItsGroups() && GroupsAfterNameStartAnObject()) || NameRunBeforeAnObjectsGroups())) {
        NoteStrayLine(FLineNumber);
        FValue = ReadLine();
      } else if (const size_t Before = (FCursor < FEnd || !AtEnd()) ? LinesBeforeAnObjectsStart() : 0) {
        SkipLinesBeforeName(Before);
      } else {
        return (FCursor < FEnd || !AtEnd()) && SkipStrayLines(CodeLine, ValueOffset(), CodeLine);
      }
    }
    if ((FCursor < FEnd || !AtEnd()) && WordBeforeGroupsOutOfStep()) {
      // "EOF" or "SECTION" before groups it cannot take: the "0" and the
      // word are lines out of step (the value of a group before and a stray
      // one, or two strays) where the groups pair again after them.
      if (const size_t Before = LinesBeforeAnObjectsStart())
        SkipLinesBeforeName(Before);
      else if (SkipStrayLines(CodeLine, ValueOffset(), CodeLine))
        return true;
    } else {
      // A run of names: each is weighed against the next in turn.
      while ((FCursor < FEnd || !AtEnd()) && NextLineNamesAnObject()) {
        // A name after an object's name: a code belongs there, one of the
        // two is a stray line. A name the reader knows wins over one it
        // does not ("TODO"); an end of a section, table, block or sequence
        // takes no groups, so with groups after it, it is the stray one;
        // else the second is, and the object it stands in is left out.
        std::string_view Next;
        PeekLines(1, &Next);
        // A section's start stands only at the top, never before a name.
        const auto Takes = [](std::string_view Name) {
          return !(IsObjectName(Name, "ENDSEC") || IsObjectName(Name, "EOF") || IsObjectName(Name, "ENDTAB") ||
                   IsObjectName(Name, "ENDBLK") || IsObjectName(Name, "SEQEND") || IsObjectName(Name, "SECTION"));
        };
        const bool FirstKnown = KnownObjectName(FValue), NextKnown = KnownObjectName(Next);
        // The drawing's end with lines after it is out of step.
        const bool FirstStray = IsObjectName(FValue, "EOF") ||
                                (FirstKnown != NextKnown ? NextKnown : !Takes(FValue) && Takes(Next));
        if (FirstStray) {
          // Two names the reader knows, either of them the object's: it is
          // left out, whichever is read.
          if (FirstKnown) FNextObjectCut = true;
          NoteStrayLine(FLineNumber);
          FValue = ReadLine();
        } else {
          // The object begins with this group.
          NoteStrayLine(FLineNumber + 1);
          ReadLine();
          FNextObjectCut = true;
        }
      }
    }
  } else if (IsZero(FValue) && (FCursor < FEnd || !AtEnd())) {
    if ((HandleGroupCode(FCode) || (FCode == 2 && NextLineNamesStructure())) && StrayZeroBeforeValue()) {
      // A "0" between a handle's code and the handle ("5", "0", "A1"), or
      // a section's code and its name: the object keeps its value and
      // every group.
      NoteStrayLine(FLineNumber);
      FValue = ReadLine();
    } else if (NumericGroupCode(FCode) && StrayZeroBeforeValue()) {
      // A "0" before a number that fits the group, the groups in step only
      // without the "0" ("40", "0", "1", "0", "LINE"): either the "0" is a
      // stray line before the group's value, or a line further on is stray
      // and the "0" the value; the lines cannot tell which value is the
      // group's, so its object is left out. Named at the "0".
      FObjectCut = true;
      NoteStrayLine(FLineNumber);
      FValue = ReadLine();
    } else if (NextLineNamesAnObject()) {
      // A name after a group of value 0: a code belongs there. Either the
      // line before the "0" is a stray one that reads as a code right
      // before an object's start ("10", then "  0" and "CIRCLE"; the
      // object before has all its groups), or the group is the object's
      // own (layer "0") and the name a stray line after it ("TODO",
      // "EOF"). The groups after the name tell: an object's own begin
      // with its handle or layer, or there are none.
      if (GroupsAfterNameStartAnObject()) {
        NoteStrayLine(CodeLine);
        FCode = 0;
        FGroupOffset = ValueOffset();
        FValue = ReadLine();
      } else {
        NoteStrayLine(FLineNumber + 1);
        ReadLine();
        FObjectCut = true;
      }
    }
  } else if (ValueMayNotFit() && !GroupFits(FCode, FValue) && (FCursor < FEnd || !AtEnd())) {
    // A value that cannot be the group's (a word or nothing where a number
    // or a handle belongs, a number for a subclass): never read as 0.
    // Where the groups after it go on in step, it is a bad value of its
    // group: the group is ignored (a coordinate's entity left out), and no
    // line is stray. Else the lines are out of step and the object is
    // left out: where the next line fits the group, the value is the stray
    // line; where the value reads as a code that the next line fits, the
    // code line was.
    // A whole number (a flag, a count) that is no number reads as 0 as
    // ever where nothing says a line is stray.
    Integer AsCode = 0;
    if (LinesPairAhead(0)) {
      if (FCode >= 10 && FCode <= 37) {
        FBadCoordinate = true;
      } else if (NumericGroupCode(FCode)) {
        FConverter->LoadNotes().Add(DxfNoteBadValue, FLineNumber,
                                    "line " + std::to_string(FLineNumber) + ": group " + std::to_string(FCode));
      }
      return true;
    }
    if (NextLineFits(FCode)) {
      FObjectCut = true;
      NoteStrayLine(FLineNumber);
      FValue = ReadLine();
    } else if (ReadWholeInteger(FValue, AsCode) && AsCode != 0 && KnownGroupCode(AsCode) && NextLineFits(AsCode)) {
      FObjectCut = true;
      NoteStrayLine(CodeLine);
      FCode = AsCode;
      FValue = ReadLine();
    } else if (std::string_view Next; PeekLines(1, &Next) && GroupFits(FCode, Next) && LinesPairAhead(2)) {
      // Two strays a line apart ("70", "Standard", "0", "SECTION", " 10"):
      // the next line is the group's value, the line after it is named in
      // its turn.
      FObjectCut = true;
      NoteStrayLine(FLineNumber);
      FValue = ReadLine();
    } else if (!(FCode >= 60 && FCode <= 99) && !(FCode >= 170 && FCode <= 179) && !(FCode >= 270 && FCode <= 289) &&
               !(FCode >= 370 && FCode <= 409) && !(FCode >= 420 && FCode <= 459) && !(FCode >= 1060)) {
      FObjectCut = true;
      NoteStrayLine(FLineNumber);
    }
  }
  return false;
}

Int64 TdxfReader::ValueOffset() const {
  return FWindowOffset + (reinterpret_cast<const Byte*>(FValue.data()) - FStart);
}

bool TdxfReader::PeekLines(size_t Count, std::string_view* Lines) {
  // The lines from the cursor, whole, each with more text after it; the
  // window is read on as needed (the cursor and the value move with it).
  for (;;) {
    const Byte* P = FCursor;
    size_t Found = 0;
    while (Found < Count) {
      const Byte* E = P;
      while (E < FEnd && *E != '\n' && *E != '\r') ++E;
      if (E >= FEnd || (*E == '\r' && E + 1 == FEnd)) break;
      Lines[Found++] = BytesView(P, static_cast<size_t>(E - P));
      if (*E == '\r') ++E;
      if (E < FEnd && *E == '\n') ++E;
      P = E;
    }
    if (Found == Count) return true;
    if (FSourceDone || static_cast<size_t>(FEnd - FCursor) > (size_t(1) << 20)) return false;
    ReadPiece(FCursor);
  }
}

bool TdxfReader::NextLineNamesAnObject() {
  // Code lines begin with a blank or a digit: most are passed over by
  // their first byte (object names begin with a letter; "3DFACE").
  if (FCursor < FEnd && !((*FCursor >= 'A' && *FCursor <= 'Z') || (*FCursor >= 'a' && *FCursor <= 'z') ||
                          *FCursor == '3'))
    return false;
  std::string_view Line;
  return PeekLines(1, &Line) && NamesAnObject(Line);
}

bool TdxfReader::NextLineNamesStructure() {
  std::string_view Line;
  return PeekLines(1, &Line) && StructureName(Line);
}

bool TdxfReader::NextLineNamesAKnownObject() {
  std::string_view Line;
  return PeekLines(1, &Line) && KnownObjectName(Line);
}

bool TdxfReader::NextNameTakesItsGroups() {
  // A word read out of step ends nothing while groups follow it that it
  // cannot take.
  std::string_view Lines[2];
  if (!PeekLines(2, Lines)) return true;
  Integer Code = 0;
  if (!ReadWholeInteger(Lines[1], Code)) return false;
  if (IsObjectName(Lines[0], "EOF") || IsObjectName(Lines[0], "ENDSEC") || IsObjectName(Lines[0], "ENDTAB"))
    return Code == 0;
  return !IsObjectName(Lines[0], "SECTION") || Code == 2;
}

bool TdxfReader::NextLineFits(Integer Code) {
  // A "0" line after is an object's start rather than a value, unless the
  // lines after it pair as groups.
  std::string_view Lines[2];
  return PeekLines(2, Lines) && GroupFits(Code, Lines[0]) && (!IsZero(Lines[0]) || LinesPairAhead(1));
}

bool TdxfReader::UnknownNameStartsAnObject(size_t Skip) {
  // The lines before, the name, its first groups.
  constexpr size_t Most = 2 * 6 + 1 + 2 * 5;
  std::string_view Lines[Most];
  size_t Count = std::min(Most, Skip + 1 + 2 * 5);
  while (Count > Skip + 1 && !PeekLines(Count, Lines)) --Count;
  if (Count <= Skip + 1) return true;
  return GroupsStartAnObject(Lines + Skip, Count - Skip);
}

void TdxfReader::SkipLinesBeforeName(size_t Before) {
  // A few lines between the "0" and the name of an object whose groups
  // follow ("0", "0", "10", "TEXT", "5"; "0", "SECTION", "3.5", "LINE"):
  // the value and those lines are stray, the object before has all its
  // groups.
  NoteStrayLine(FLineNumber);
  for (size_t K = 0; K < Before; ++K) {
    ReadLine();
    NoteStrayLine(FLineNumber);
  }
  FValue = ReadLine();
}

size_t TdxfReader::LinesBeforeAnObjectsStart() {
  constexpr size_t MostBefore = 2, Most = MostBefore + 1 + 2 * 6;
  std::string_view Lines[Most];
  size_t Count = Most;
  while (Count > MostBefore + 2 && !PeekLines(Count, Lines)) --Count;
  if (Count <= MostBefore + 2) return 0;
  // Where the value is a code whose groups go on in step, the "0" line
  // alone is the stray one: the fewest lines are taken.
  Integer AsCode = 0;
  if (ReadWholeInteger(FValue, AsCode) && KnownGroupCode(AsCode) && GroupFits(AsCode, Lines[0]) && LinesPairAhead(1))
    return 0;
  for (size_t K = 1; K <= MostBefore; ++K) {
    // A name among the lines before is weighed where it stands.
    if (NamesAnObject(Lines[K - 1])) return 0;
    Integer Code = 0;
    if (KnownObjectName(Lines[K]) && ReadWholeInteger(Lines[K + 1], Code) && NameTakesGroup(Lines[K], Code) &&
        GroupsStartAnObject(Lines + K, Count - K))
      return K;
  }
  return 0;
}

bool TdxfReader::NameRunBeforeAnObjectsGroups() {
  constexpr size_t Most = 4 + 2 * 6;
  std::string_view Lines[Most];
  size_t Count = Most;
  while (Count > 2 && !PeekLines(Count, Lines)) --Count;
  return Count > 2 && NamesAnObject(Lines[1]) && NameRunStartsAnObject(Lines, Count);
}

bool TdxfReader::GroupsAfterNameStartAnObject() {
  // The name, then up to a few dozen groups to the next object's start.
  constexpr size_t Most = 2 * 48 + 2;
  std::string_view Lines[Most];
  size_t Count = Most;
  while (Count > 2 && !PeekLines(Count, Lines)) Count = Count / 2;
  if (Count <= 2 && !PeekLines(Count, Lines)) return true;
  return GroupsStartAnObject(Lines, Count);
}

namespace {

bool NameRunStartsAnObject(const std::string_view* Lines, size_t Count) {
  constexpr size_t MostNames = 4, MostLines = 4 + 2 * 6;
  size_t Names = 0;
  while (Names < MostNames && Names < Count && NamesAnObject(Lines[Names])) ++Names;
  if (Names < 2) return GroupsStartAnObject(Lines, Count);
  // Each name of the run the reader knows, with the groups after the run.
  std::string_view Object[MostLines + 1];
  Count = std::min(Count, MostLines);
  for (size_t K = 0; K < Names; ++K) {
    if (!KnownObjectName(Lines[K])) continue;
    Object[0] = Lines[K];
    std::copy(Lines + Names, Lines + Count, Object + 1);
    if (GroupsStartAnObject(Object, Count - Names + 1)) return true;
  }
  return false;
}

bool GroupsStartAnObject(const std::string_view* Lines, size_t Count) {
  const std::string_view Name = Lines[0];
  // The drawing's end with lines after it, or an end of a section or table
  // right before the same end, is a word out of step.
  if (IsNamed(Name, "EOF")) return false;
  const bool TakesNone = IsNamed(Name, "ENDSEC") || IsNamed(Name, "ENDTAB");
  // One stray line among the groups (a code line that is no number shows
  // it: the line before it is a code) is passed over.
  bool Shifted = false;
  for (size_t K = 1; K + 1 < Count; K += 2) {
    Integer Code = 0;
    if (!ReadWholeInteger(Lines[K], Code)) {
      if (Shifted || K < 3 || TakesNone) return false;
      Shifted = true;
      K -= 3;
      continue;
    }
    // A section begins with its name.
    if (K == 1 && IsNamed(Name, "SECTION")) return Code == 2;
    // An end of a section stands before a section or the drawing's end, an
    // end of a table before a table or the section's end: before another
    // object it is a word out of step.
    if (Code == 0) return K == 1 && !IsNamed(Name, "SECTION") && (!TakesNone || EndBeforeItsNext(Name, Lines[2]));
    if (TakesNone || (K == 1 && Code != 2 && IsNamed(Name, "SECTION"))) return false;
    // The handle is an object's first group; the layer comes within the
    // first four, after nothing but links to owners, subclass marks,
    // reactors and the space flag: one further on, or after other groups (a
    // coordinate), is a stray line's or belongs to an object after one.
    if (K >= 2 * 4) return false;
    if (Code == 5) return K == 1;
    if (Code == 8) return true;
    if (!(Code == 330 || Code == 360 || Code == 100 || Code == 102 || Code == 67)) return false;
  }
  return false;
}

}  // namespace

bool TdxfReader::WordBeforeGroupsOutOfStep() {
  if (!TakesFewGroups(Trimmed(FValue))) return false;
  // The groups after the word, up to the next object's start.
  constexpr size_t Most = 2 * 32 + 1;
  std::string_view Lines[Most];
  size_t Count = Most;
  while (Count > 1 && !PeekLines(Count, Lines)) Count = Count / 2;
  if (Count <= 1 && !PeekLines(Count, Lines)) return false;
  // A line after it that is neither a code nor a name (weighed as a run
  // of names) is out of step too.
  // A blank line where a code belongs is passed over by the reading: no
  // judgement from these lines.
  Integer Code = 0;
  if (Lines[0].empty()) return false;
  // A stray line right after the word, its own groups after that, leaves
  // the word in step: that line is weighed when it is read.
  if (Count >= 3 && ReadWholeInteger(Lines[1], Code)) {
    const bool Continues = IsNamed(FValue, "SECTION") ? Code == 2 && StructureName(Lines[2])
                                                      : Code == 0 && EndBeforeItsNext(FValue, Lines[2]);
    if (Continues) return false;
  }
  if (!ReadWholeInteger(Lines[0], Code)) return !NamesAnObject(Lines[0]);
  if (Code == 0 && Count > 1 && IsNamed(FValue, "ENDSEC")) {
    // A section's end before an object that is no section's start (nor the
    // drawing's end) is out of step, unless a second end follows soon: then
    // the object stands between sections, damaged structure.
    // A section's start (its name's code after it, or after a stray line)
    // or the drawing's end at K.
    const auto StartsOrEnds = [&](size_t K) {
      const auto NameCode = [&](size_t At) {
        Integer Next = 0;
        return At < Count && ReadWholeInteger(Lines[At], Next) && Next == 2;
      };
      return K < Count && (IsNamed(Lines[K], "EOF") ||
                           (IsNamed(Lines[K], "SECTION") && (NameCode(K + 1) || NameCode(K + 2))));
    };
    // A stray line between ("0", "TODO", "SECTION") is weighed when read.
    if (StartsOrEnds(1) || StartsOrEnds(2)) return false;
    for (size_t K = 0; K + 1 < Count; K += 2) {
      if (!ReadWholeInteger(Lines[K], Code)) return true;
      if (Code == 0 && IsNamed(Lines[K + 1], "ENDSEC")) return false;
    }
    return true;
  }
  if (NameTakesGroup(FValue, Code)) return false;
  if (IsNamed(FValue, "EOF") || IsNamed(FValue, "SECTION")) return true;
  // An end of a section or table with groups after it and then another end
  // (a header that ends early and goes on, as one writer writes it) is
  // damaged structure, not a stray; before an entity it is a stray.
  for (size_t K = 0; K + 1 < Count; K += 2) {
    // Another stray line among them: no end of a header's.
    if (!ReadWholeInteger(Lines[K], Code)) return true;
    if (Code == 0)
      return !(IsNamed(Lines[K + 1], "ENDSEC") || IsNamed(Lines[K + 1], "ENDTAB") ||
               IsNamed(Lines[K + 1], "SECTION") || IsNamed(Lines[K + 1], "TABLE") ||
               IsNamed(Lines[K + 1], "EOF"));
  }
  return false;
}

bool TdxfReader::LinesPairAhead(size_t Skip) {
  constexpr size_t Groups = 6, MostSkipped = 2;
  std::string_view Lines[2 * Groups + MostSkipped];
  Skip = std::min(Skip, MostSkipped);
  size_t Count = Skip + 2 * Groups;
  // Near the text's end fewer lines are there.
  while (Count > Skip && !PeekLines(Count, Lines)) --Count;
  for (size_t K = Skip; K + 1 < Count; K += 2) {
    Integer Code = 0;
    if (!ReadWholeInteger(Lines[K], Code) || !KnownGroupCode(Code)) return false;
    // A group left empty (a writer's blank value) is a bad value of its
    // own, no break of the pairs.
    if (!GroupFits(Code, Lines[K + 1]) && (Code == 0 || !Trimmed(Lines[K + 1]).empty())) return false;
    if (Code == 0) {
      Integer After = 0;
      if (K + 2 < Count && ReadWholeInteger(Lines[K + 2], After) && !NameTakesGroup(Lines[K + 1], After))
        return false;
      // A name the reader does not know ("TODO") whose groups do not begin
      // as an object's do is a stray line, not an object.
      return K + 2 >= Count || KnownObjectName(Lines[K + 1]) || UnknownNameStartsAnObject(K + 1);
    }
  }
  return true;
}

bool TdxfReader::StrayZeroBeforeValue() {
  // Asked of many a group of value 0: the line after the next must be a
  // code for the "0" to be stray, which most values told at a glance are
  // not ("5595.14").
  // A line that begins with a blank is a code as most writers write it
  // ("  10"), no value: nothing is looked at further.
  const Byte* P = FCursor;
  if (P < FEnd && *P == ' ') return false;
  while (P < FEnd && *P != '\n' && *P != '\r') ++P;
  if (P < FEnd && *P == '\r') ++P;
  if (P < FEnd && *P == '\n') ++P;
  while (P < FEnd && *P == ' ') ++P;
  const Byte* Digits = P;
  while (P < FEnd && *P >= '0' && *P <= '9') ++P;
  // Near the window's end the lines are looked at whole.
  if (P < FEnd && (P == Digits || (*P != '\r' && *P != '\n' && *P != ' '))) return false;
  std::string_view Next[3];
  Integer Code = 0;
  if (!PeekLines(3, Next) || IsZero(Next[0]) || !GroupFits(FCode, Next[0]) || !ReadWholeInteger(Next[1], Code) ||
      !KnownGroupCode(Code) || !GroupFits(Code, Next[2]))
    return false;
  return !LinesPairAhead(0) && LinesPairAhead(1);
}

void TdxfReader::NoteStrayLine(Integer Line) {
  FConverter->LoadNotes().Add(DxfNoteStrayLine, Line, "line " + std::to_string(Line));
}

bool TdxfReader::SkipStrayLines(Integer FirstLine, Int64 After, Integer FirstNamed) {
  // The lines from After on must pair as known codes with fitting values
  // right up to an object's name, which a run out of step (its codes are
  // values, its values codes) cannot reach; a value that happens to be a
  // number is thus not taken for a code. Where they do not, the next line
  // is taken as stray too, up to a run of MaxRun lines. Each look is
  // bounded, a look that reaches the bound ends the search (one from a line
  // further would too) and is not repeated over the lines it passed; a look
  // ends where the pairs break after a few groups (the next stray), so a
  // damaged file costs a few passes over it at most.
  constexpr Integer MaxRun = 16;
  constexpr Integer MaxGroups = Integer(1) << 16;
  constexpr size_t MaxBytes = size_t(1) << 20;
  if (After < FNoResyncBefore) return false;
  // Offsets from Base, which stays in the window (a piece source reads on,
  // keeping the text from Base).
  const Byte* Base = FStart + (After - FWindowOffset);
  size_t Seen = 0;
  // Whether a look reached the bound: one from further on would too.
  bool Bounded = false;
  // The line at At (its end at At on return); false at the text's end or
  // past the bound.
  const auto LineAt = [&](size_t& At, std::string_view& Line) {
    for (;;) {
      const Byte* P = Base + At;
      const Byte* E = P;
      while (E < FEnd && *E != '\n' && *E != '\r') ++E;
      const size_t End = static_cast<size_t>(E - Base);
      Seen = std::max(Seen, End);
      if (End > MaxBytes) {
        Bounded = true;
        return false;
      }
      const bool Open = E == FEnd || (*E == '\r' && E + 1 == FEnd);
      if (Open && !FSourceDone) {
        Base = ReadPiece(Base);
        continue;
      }
      if (P >= FEnd) return false;
      Line = BytesView(P, static_cast<size_t>(E - P));
      if (E < FEnd && *E == '\r') ++E;
      if (E < FEnd && *E == '\n') ++E;
      At = static_cast<size_t>(E - Base);
      return true;
    }
  };
  // Whether the groups pair from At up to an object's name (AtStart: that
  // name is the first group), or for a few groups up to another line that
  // is no number where a code belongs (the next stray line of the object).
  const auto Pairs = [&](size_t At, bool& AtStart) {
    // One stray line between a code and its value (the next stray line,
    // which the reading names in its turn) does not end the pairs.
    bool Between = false;
    for (Integer Groups = 0;; ++Groups) {
      if (Groups == MaxGroups) {
        Bounded = true;
        return false;
      }
      std::string_view Line;
      do {
        if (!LineAt(At, Line)) return false;
      } while (Line.empty());
      Integer Code = 0;
      if (!ReadWholeInteger(Line, Code)) return Groups >= 2;
      if (!KnownGroupCode(Code)) return false;
      if (!LineAt(At, Line)) return false;
      if (!GroupFits(Code, Line)) {
        // A second break after a few groups in step is the object's next
        // stray line, named when the reading comes to it.
        if (Code == 0) return Groups >= 3;
        if (Between || !LineAt(At, Line) || !GroupFits(Code, Line) || IsZero(Line)) return Groups >= 3;
        Between = true;
      }
      if (Code == 0) {
        // A word that takes no groups (EOF, ENDSEC) before groups: out of
        // step there too.
        // A name must not be followed by a code it cannot take; a name the
        // reader does not know must be followed by groups that begin an
        // object (a stray line right after a name is weighed when read).
        std::string Kept[1 + 2 * 5] = {std::string(Line)};  // the window may move on
        size_t Count = 1;
        while (Count < std::size(Kept) && LineAt(At, Line)) Kept[Count++] = std::string(Line);
        Integer After = 0;
        if (Count > 1 && ReadWholeInteger(Kept[1], After) && !NameTakesGroup(Kept[0], After)) return false;
        if (Count == std::size(Kept) && !KnownObjectName(Kept[0])) {
          std::string_view Views[std::size(Kept)];
          std::copy(Kept, Kept + Count, Views);
          if (!NameRunStartsAnObject(Views, Count)) return false;
        }
        AtStart = Groups == 0;
        return true;
      }
    }
  };
  size_t At = 0;
  // Whether a line of the run after its first reads as a group code: it
  // may be one of the object's own whose value was lost.
  bool CodeInRun = false;
  // Blank lines of the run (no stray lines: the reader passes over them).
  uint32_t Blank = 0;
  for (Integer Run = 1; Run <= MaxRun; ++Run) {
    bool AtStart = false;
    if (Pairs(At, AtStart)) {
      for (Integer K = 0; K < Run; ++K) {
        const Integer Stray = K == 0 ? FirstNamed : FirstLine + K;
        if (!(Blank >> K & 1)) NoteStrayLine(Stray);
      }
      // Between two objects the one before has all its groups. Inside
      // one, what the run stands in may be a lost line (that breaks the
      // pairs alike): the object is left out as cut short.
      if (!AtStart || CodeInRun) FObjectCut = true;
      FCursor = Base + At;
      FLineNumber = FirstLine + Run - 1;
      FValue = {};
      return true;
    }
    std::string_view Line;
    if (Bounded || !LineAt(At, Line)) break;
    Integer Code = 0;
    if (Line.empty())
      Blank |= uint32_t(1) << Run;
    else if (ReadWholeInteger(Line, Code) && KnownGroupCode(Code))
      CodeInRun = true;
  }
  // A look that reached the bound is not repeated over what it passed; else
  // only the run's own lines are passed over: strays close together each
  // get their look.
  FNoResyncBefore = After + static_cast<Int64>(Bounded ? Seen : At);
  return false;
}

void TdxfReader::NoteDamagedStructure(Integer Line) {
  if (FDamageOpen) return;
  FDamageOpen = true;
  FConverter->LoadNotes().Add(DxfNoteDamagedStructure, Line, "line " + std::to_string(Line));
}

bool TdxfReader::AtDrawingEnd() { return !TextCut() && (AtEnd() || Trimmed(FValue) == "EOF"); }

void TdxfReader::SkipToSection() {
  for (;;) {
    ReadGroup();
    if (FCode != 0) continue;
    if (AtEnd() || IsObjectName(FValue, "SECTION") || Trimmed(FValue) == "EOF") return;
  }
}

bool DxfNoteNamesNonDrawingObject(const std::string& Kind) {
  static const std::unordered_set<std::string> NonDrawing = {
      "CLASS", "APPID", "DICTIONARY", "ACDBDICTIONARYWDFLT", "ACDBPLACEHOLDER", "DICTIONARYVAR",
      "XRECORD", "MATERIAL", "MLINESTYLE", "MLEADERSTYLE", "TABLESTYLE", "CELLSTYLEMAP",
      "VISUALSTYLE", "SCALE", "PLOTSETTINGS", "LAYER_INDEX", "SPATIAL_INDEX", "LAYER_FILTER",
      "SPATIAL_FILTER", "SUN", "GROUP", "FIELD", "FIELDLIST", "DIMASSOC", "RASTERVARIABLES",
      "WIPEOUTVARIABLES", "DATATABLE", "GEODATA", "DETAILVIEWSTYLE", "SECTIONVIEWSTYLE",
      "TABLEGEOMETRY", "ACDBSECTIONVIEWSTYLE", "ACDBDETAILVIEWSTYLE", "ACAD_PROXY_OBJECT",
      "IDBUFFER", "LIGHTLIST", "RENDERENVIRONMENT", "RENDERGLOBAL", "MENTALRAYRENDERSETTINGS"};
  const std::string Prefix = std::string(DxfNoteUnknownObject) + ": ";
  return Kind.size() > Prefix.size() && Kind.compare(0, Prefix.size(), Prefix) == 0 &&
         NonDrawing.contains(Kind.substr(Prefix.size()));
}

void TdxfReader::NoteUnread(std::string_view Name) {
  std::string Kind = DxfNoteUnknownObject;
  Kind += ": ";
  // A damaged file may name thousands of objects: past 64 names the rest
  // are counted together.
  std::string Short(Name.substr(0, 80));
  if (FUnreadNames.size() < 64 || FUnreadNames.contains(Short)) {
    FUnreadNames.insert(Short);
    Kind += Short;
  } else {
    Kind += "(other names)";
  }
  FConverter->LoadNotes().Add(Kind, FLineNumber, std::string(Name.substr(0, 80)));
}

TcdDXFEntity* TdxfReader::EntityByHandle(Integer Handle) {
  TcdDXFBlock* Block = FConverter->CurrentBlock();
  if (!Block) return nullptr;
  const auto& Children = Block->Children();
  // Built on first use and grown as entities are appended; the first
  // entity of a handle wins.
  if (FHandleIndexBlock != Block || FHandleIndexCount > Children.size()) {
    FHandleIndex.clear();
    FHandleIndexCount = 0;
    FHandleIndexBlock = Block;
  }
  for (; FHandleIndexCount < Children.size(); ++FHandleIndexCount) {
    TcdDXFEntity* E = Children[FHandleIndexCount].get();
    FHandleIndex.emplace(E->GetEntityHandle(), E);
  }
  const auto It = FHandleIndex.find(Handle);
  return It == FHandleIndex.end() ? nullptr : It->second;
}

TcdDXFLayer* TdxfReader::LayerNamed(const std::string& Name) {
  // The converter folds the name and looks it up in the table's index;
  // most entities name one of a few layers, so the answer is remembered
  // by the name as it stands. Records the table gains (a layer made for a
  // name, a late LAYER record) or another code page may change answers:
  // then the remembered ones go.
  const TcdDXFEntity* Table = FConverter->SectionByKind(CADSectionLayer);
  const Integer Page = FConverter->CodePage();
  if (Table != FLayerNamesTable || !Table || Table->CountChildEntities() != FLayerNamesCount ||
      Page != FLayerNamesPage) {
    FLayerNames.clear();
  } else if (const auto It = FLayerNames.find(Name); It != FLayerNames.end()) {
    return It->second;
  }
  TcdDXFLayer* Layer = FConverter->LayerByName(Name);
  FLayerNamesTable = FConverter->SectionByKind(CADSectionLayer);
  FLayerNamesCount = FLayerNamesTable ? FLayerNamesTable->CountChildEntities() : 0;
  FLayerNamesPage = FConverter->CodePage();
  FLayerNames.emplace(Name, Layer);
  return Layer;
}

std::string TdxfReader::BlockRecordName(Integer Handle) {
  auto* Records = dynamic_cast<TcdDXFTable*>(FConverter->SectionByKind(CADSectionBlockRecord));
  if (!Records) return {};
  const auto& Children = Records->Children();
  if (FRecordIndexTable != Records || FRecordIndexCount > Children.size()) {
    FRecordIndex.clear();
    FRecordIndexCount = 0;
    FRecordIndexTable = Records;
  }
  for (; FRecordIndexCount < Children.size(); ++FRecordIndexCount) {
    const TcdDXFEntity* E = Children[FRecordIndexCount].get();
    FRecordIndex.emplace(E->GetEntityHandle(), E);
  }
  const auto It = FRecordIndex.find(Handle);
  return It == FRecordIndex.end() ? std::string() : FConverter->FoldName(It->second->GetEntityName());
}

void TdxfReader::Park(std::unique_ptr<TcdDXFEntity>& Model) noexcept {
  // A refused group whose children were finished may be known to the
  // drawing (image definitions, references): it is kept, not freed.
  if (!Model || Model->CountChildEntities() == 0) return;
  try {
    if (TcdDXFSection* Sections = FConverter->Sections()) Sections->AppendChildEntity(Model);
  } catch (...) {
    // No room to keep it (out of memory unwinding): it is let go of, not
    // freed, so that nothing the drawing still refers to dies before it.
    (void)Model.release();
  }
}

void TdxfReader::ResolveLayerLineTypes() {
  for (const auto& [Layer, Name] : PendingLayerLineTypes)
    if (TcdDXFLineType* T = FConverter->LineTypeByName(Name)) Layer->SetLineType(T);
  PendingLayerLineTypes.clear();
}

void TdxfReader::ReadAll() {
  TcdDXFConverter* C = FConverter;
  // The load lent to the drawing, or one of the read's own.
  std::optional<TcdDXFLoad> OwnLoad;
  FLoad = CurrentLoad(*C);
  if (!FLoad) FLoad = &OwnLoad.emplace(C);
  TScopeGuard NoLoad([this] { FLoad = nullptr; });
  C->ClearDrawing();
  C->CreateStandardSections();
  const char Separator = FormatSettings.DecimalSeparator;
  FWindowOffset = FGroupOffset = 0;
  Int64 SourceBytes = 0;
  if (FPieceSource) {
    FStart = FEnd = FCursor = nullptr;
    FSourceDone = false;
    FSourceUtf8 = -1;
    FPieceStart = FPieceSource->Position();
    SourceBytes = FPieceSource->Size() - FPieceStart;
    FLoad->SetStreamedSourceSize(SourceBytes);
    // The byte-order mark and the binary form's sentinel are looked for in
    // the first bytes.
    while (!FSourceDone && FEnd - FStart < 22) ReadPiece(FStart);
  } else {
    TMemoryStream* Source = SourceMemory(*C);
    FStart = Source ? static_cast<const Byte*>(Source->Memory()) : nullptr;
    FEnd = FStart ? FStart + Source->Size() : nullptr;
    FCursor = FStart;
    FSourceDone = true;
    FSourceUtf8 = -1;
    SourceBytes = Source ? Source->Size() : 0;
  }
  // A large drawing's entities fill whole runs of each size: those ask for
  // huge pages from the first (tens of thousands of page faults fewer).
  FSourceBytes = SourceBytes;
  TcdLargeModelScope LargeModel(SourceBytes >= (Int64(16) << 20));
  C->SetReadingState(true);
  FLoad->SetReadOffset(0);
  FormatSettings.DecimalSeparator = '.';
  try {
    C->SetLTScale(0);
    // A byte-order mark is no part of the first group.
    if (FEnd - FCursor >= 3 && std::memcmp(FCursor, "\xEF\xBB\xBF", 3) == 0) FCursor += 3;
    static constexpr char BinarySentinel[] = "AutoCAD Binary DXF\r\n\x1A";
    if (FEnd - FCursor >= 22 && std::memcmp(FCursor, BinarySentinel, 21) == 0 && FCursor[21] == 0)
      throw EReadError("binary DXF is not read, only the text form");
    if (C->OnReadingStarted) C->OnReadingStarted(C);
    try {
      FRoot->ReadObject(*this);
    } catch (Exception& E) {
      std::string Shown(FValue.substr(0, 80));
      E.SetMessage(Format("DXF read error on line %d: %s\r\n%s", {FLineNumber, Shown, E.Message()}));
      throw;
    }
    ResolveLayerLineTypes();
    if (!FProxyList.empty()) ResolveIndexedLayerAndLineType(*C, FProxyList);
    if (SectionsRead == 0) throw EReadError("not a DXF drawing: no SECTION");
    if (C->OnReadingFinished) C->OnReadingFinished(C);
    const TCADPoint3D V = C->ViewDirection();
    C->NonPlanView = V.x != 0 || V.y != 0;
  } catch (...) {
    FormatSettings.DecimalSeparator = Separator;
    // The error on its way out is the one reported: a second one here (out
    // of memory again) is dropped.
    try {
      FinishDeferred(1);
      C->ApplyDrawOrder();
      C->SetReadingState(false);
    } catch (...) {
      C->EndReadingQuietly();
    }
    throw;
  }
  FormatSettings.DecimalSeparator = Separator;
  C->ApplyDrawOrder();
  C->SetReadingState(false);
}

bool TdxfReader::FinishesIndependently(TcdDXFEntity& Entity) {
  const std::type_info& Class = typeid(Entity);
  if (Class != typeid(TcdDXFLine) && Class != typeid(TcdDXFLWPolyline) && Class != typeid(TcdDXFPolyline) &&
      Class != typeid(TcdDXFArc) && Class != typeid(TcdDXFCircle) && Class != typeid(TcdDXFEllipse))
    return false;
  // A layerless entity is given layer "0" (which may be made), and a dashed
  // one sets its pattern's scale while it is cut: those are finished on the
  // reading thread.
  auto& Line = static_cast<TcdDXFPenLine&>(Entity);
  return Line.GetEntityLayer() != nullptr && Line.ResolveLines().IsSolidPattern();
}

void TdxfReader::FinishOrDefer(TcdDXFEntity* Entity) {
  if (!Entity) return;
  if (!FinishesIndependently(*Entity)) {
    FConverter->FinishEntityLoading(Entity);
    return;
  }
  // A bounded batch: a few pointers, not one per entity of the drawing.
  constexpr size_t BatchSize = 16384;
  if (FDeferred.capacity() == 0) FDeferred.reserve(BatchSize);
  FDeferred.push_back(Entity);
  if (FDeferred.size() >= BatchSize) FinishDeferred();
}

void TdxfReader::FinishDeferred(unsigned Workers) {
  if (FDeferred.empty()) return;
  TcdDXFConverter* C = FConverter;
  // Blocks of entities: one thread start pays for hundreds of entities.
  constexpr size_t BlockSize = 1024;
  const size_t Count = FDeferred.size();
  const auto Blocks = static_cast<Integer>((Count + BlockSize - 1) / BlockSize);
  if (Workers == 0) Workers = MachineWorkers();
  struct TClear {
    std::vector<TcdDXFEntity*>& List;
    ~TClear() { List.clear(); }
  } Clear{FDeferred};
  RunBlocks(Blocks, Blocks > 1 ? Workers : 1, [&](Integer Block, unsigned) {
    const size_t From = static_cast<size_t>(Block) * BlockSize;
    const size_t To = std::min(Count, From + BlockSize);
    for (size_t I = From; I < To; ++I) FDeferred[I]->FinishLoading(C);
  });
  C->CountLoadedEntities(static_cast<Integer>(Count));
}

// --- Handler base ------------------------------------------------------------------------

namespace {

// Freed handler blocks by size in steps of 64 bytes, a few of each size
// (handlers nest only as deep as the file's objects do).
class THandlerBlocks {
public:
  static constexpr size_t Step = 64, Classes = 64, Kept = 8;
  ~THandlerBlocks() {
    for (TFree*& Head : FHeads)
      while (Head) {
        TFree* Next = Head->Next;
        ::operator delete(Head);
        Head = Next;
      }
  }
  void* Take(size_t Size) {
    const size_t Class = (Size + Step - 1) / Step;
    if (Class < Classes && FHeads[Class]) {
      TFree* Block = FHeads[Class];
      FHeads[Class] = Block->Next;
      --FCounts[Class];
      return Block;
    }
    return ::operator new(Class < Classes ? Class * Step : Size);
  }
  void Give(void* Block, size_t Size) noexcept {
    const size_t Class = (Size + Step - 1) / Step;
    if (Class >= Classes || FCounts[Class] >= Kept) {
      ::operator delete(Block);
      return;
    }
    auto* Free = static_cast<TFree*>(Block);
    Free->Next = FHeads[Class];
    FHeads[Class] = Free;
    ++FCounts[Class];
  }

private:
  struct TFree {
    TFree* Next;
  };
  TFree* FHeads[Classes] = {};
  size_t FCounts[Classes] = {};
};

THandlerBlocks& HandlerBlocks() {
  thread_local THandlerBlocks Blocks;
  return Blocks;
}

}  // namespace

void* TdxfEntity::operator new(size_t Size) { return HandlerBlocks().Take(Size); }

void TdxfEntity::operator delete(void* Block, size_t Size) noexcept {
  if (Block) HandlerBlocks().Give(Block, Size);
}

TdxfEntity::TdxfEntity() {
  D(48) = 1.0;
  I(62) = 256;
}

TdxfEntity::~TdxfEntity() = default;

void TdxfEntity::ReadObject(TdxfReader& Reader) {
  SourceStart = Reader.GroupOffset();
  SourceLine = Reader.LineNumber();
  Reader.BeginObjectGroups();
  ReadGroups(Reader);
  if (Reader.BadCoordinate()) NonFiniteCoordinate = true;
  // An entity whose groups were cut short (the file ends, or the group
  // stream breaks, inside it) would stand with its missing coordinates at
  // the origin: it is left out and counted. Sections, tables and records
  // are kept: what follows them still belongs to them.
  if ((Reader.ObjectCut() || (HandleRepeated && DrawsGeometry(Model))) && Owned &&
      !dynamic_cast<TcdDXFTable*>(Model) && !dynamic_cast<TcdDXFBlock*>(Model)) {
    Reader.Converter()->LoadNotes().Add(DxfNoteCutObject, Reader.LineNumber());
    DropModel();
    EntitiesFollow = false;
    return;
  }
  ApplyGroups(Reader);
  TcdDXFConverter* C = Reader.Converter();
  Reader.Load()->SetReadOffset(Reader.CursorOffset());
  if (C->OnObjectRead) C->OnObjectRead(C);
  if (EntitiesFollow) {
    ReadChildren(Reader);
    ChildrenRead(Reader);
  }
}

void TdxfEntity::ReadGroups(TdxfReader& Reader) {
  for (;;) {
    Reader.ReadGroup();
    const Integer Code = Reader.Code();
    if (Code == 0) break;
    if (Code != 999) ++GroupCount;
    // At the top only comments belong before the first section.
    if (Root) {
      if (Code == 999)
        TakeGroup(Reader);
      else
        Reader.NoteDamagedStructure(Reader.LineNumber());
      continue;
    }
    if (Code == 66)
      FollowersAnnounced = Reader.IntValue() != 0;
    else if (Code == 67)
      PaperSpaceFlag = Reader.IntValue() != 0;
    else
      TakeGroup(Reader);
  }
}

void TdxfEntity::ReadChildren(TdxfReader& Reader) {
  if (Reader.Depth > DxfMaxNesting)
    throw EReadError("objects nested deeper than " + std::to_string(DxfMaxNesting));
  ++Reader.Depth;
  struct TDepth {
    TdxfReader& R;
    ~TDepth() { --R.Depth; }
  } Guard{Reader};
  TcdDXFConverter* C = Reader.Converter();
  const bool EntityChildren = AmongEntities || HoldsEntities();
  const bool BlockOpen = InBlock || IsBlock();
  const bool LayoutEntities = HoldsLayoutEntities();
  // A BLOCK skipped among a layout's entities whose ENDBLK has not come.
  bool SkippedBlockOpen = false;
  const auto StrayAmongEntities = [&](std::string_view Word) {
    if (IsObjectName(Word, "ENDTAB")) return !IsTable();
    if (IsObjectName(Word, "ENDBLK")) return !BlockOpen;
    // Blocks do not nest: a BLOCK inside an open block definition is no
    // block of its own, and the ENDBLK that follows is the open block's.
    // A layout holds no blocks: a BLOCK among its entities, with or without
    // its ENDBLK, is skipped, and what follows it is the layout's (as the
    // writing programs draw it).
    if (IsObjectName(Word, "BLOCK")) return BlockOpen || LayoutEntities;
    return HoldsEntities() && IsObjectName(Word, "SEQEND");
  };
  while (Trimmed(Reader.ValueView()) != "EOF") {
    // Sections stand at the top. What stands there besides them (a
    // section's second end, objects, groups) is skipped to the next
    // section; a section met further down ends every object open there
    // (a section, table or block that lacks its end).
    const bool Section = IsObjectName(Reader.ValueView(), "SECTION");
    if (Root) {
      if (!Section) {
        if (Reader.SourceEnded()) break;
        Reader.NoteDamagedStructure(Reader.LineNumber());
        Reader.SkipToSection();
        continue;
      }
      Reader.SectionBegins();
    } else if (Section) {
      Reader.NoteDamagedStructure(Reader.LineNumber());
      break;
    }
    if (EndsBefore(Reader.ValueView())) break;
    // Among the entities a table's end outside a table, a block's end
    // outside any block, a sequence's end where no sequence is open, a
    // block's start inside a block definition or among a layout's entities,
    // and anywhere a vertex that no polyline takes belong nowhere
    // (hand-edited or badly merged files): ending the section or block
    // there would lose all that follows, and a vertex alone draws nothing,
    // so the word loses only itself and its own groups. The end of the
    // text is no word.
    if (!Reader.SourceEnded()) {
      const std::string_view Word = Reader.ValueView();
      const bool LooseVertex = !TakesVertices() && IsObjectName(Word, "VERTEX");
      if (LooseVertex || (EntityChildren && StrayAmongEntities(Word))) {
        // A BLOCK ... ENDBLK pair among a layout's entities counts once.
        const bool SkippedBlockEnd = SkippedBlockOpen && IsObjectName(Word, "ENDBLK");
        if (!SkippedBlockEnd) Reader.NoteDamagedWord(Reader.LineNumber());
        if (LayoutEntities && IsObjectName(Word, "BLOCK")) SkippedBlockOpen = true;
        if (SkippedBlockEnd) SkippedBlockOpen = false;
        do
          Reader.ReadGroup();
        while (Reader.Code() != 0);
        continue;
      }
      // A table there is read as a table as far as its records go.
      if (EntityChildren && IsObjectName(Word, "TABLE")) Reader.NoteDamagedWord(Reader.LineNumber());
    }
    // An end of section followed by groups of its own: those stand outside
    // any section.
    const bool SectionEnd = IsObjectName(Reader.ValueView(), "ENDSEC");
    const bool TextEnd = Reader.SourceEnded();
    std::unique_ptr<TdxfEntity> Handler =
        CreateDxfHandler(Reader, Section ? std::string_view("SECTION") : Reader.ValueView());
    Handler->Parent = this;
    Handler->AmongEntities = EntityChildren;
    Handler->InBlock = BlockOpen;
    try {
      Handler->ReadObject(Reader);
    } catch (...) {
      Reader.Park(Handler->Owned);
      throw;
    }
    const bool Seqend = Handler->IsSeqend();
    if (!Seqend) ++FollowersRead;
    if (SectionEnd && Handler->GroupCount > 0) Reader.NoteDamagedStructure(Handler->SourceLine);
    if (Handler->Owned && Handler->NonFiniteCoordinate && DrawsGeometry(Handler->Model)) {
      // At the origin, where its missing coordinate would put it, it would
      // draw what the file does not hold: left out and counted.
      const std::string Name = Handler->Model->GetEntityName();
      C->LoadNotes().Add(DxfNoteNonFiniteCoordinate, Handler->SourceLine, Name.substr(0, Name.find(' ')));
      Reader.Park(Handler->Owned);
    } else if (Handler->Owned) {
      if (AddChild(Reader, *Handler)) {
        // Where the model now is (a vertex moves into its polyline).
        TcdDXFEntity* Model = Handler->Model;
        // Proxies are resolved once the tables are read: only those a group
        // took (a refused one may be freed); their geometry counts for their
        // block from now on.
        auto* Proxy = dynamic_cast<TcdDXFProxy*>(Model);
        if (Proxy) FinishProxyGeometry(*C, *Proxy);
        if (!Proxy && BatchesChildFinishing())
          Reader.FinishOrDefer(Model);
        else
          C->FinishEntityLoading(Model);
        if (Proxy) Reader.ProxyList().push_back(Model);
      } else
        Reader.Park(Handler->Owned);
    } else if (Handler->Placed && Handler->Model) {
      C->FinishEntityLoading(Handler->Model);
    }
    if (Seqend) {
      EndRead = !TextEnd;
      break;
    }
  }
  if (BatchesChildFinishing()) Reader.FinishDeferred();
}

bool TdxfEntity::AddChild(TdxfReader&, TdxfEntity& Child) {
  return Model && Child.Owned && Model->AppendChildEntity(Child.Owned);
}

void TdxfEntity::TakeGroup(TdxfReader& Reader) {
  const Integer Code = Reader.Code();
  if (Code >= 1 && Code <= 9) {
    if (Code == 5) {
      HandleRepeated = HandleRepeated || HandleGiven;
      HandleGiven = true;
    }
    S(Code) = Reader.TextValue();
  } else if (Code >= 10 && Code <= 37 && Code % 10 <= 7) {
    TCADPoint3D& Point = P(Code % 10);
    const Double V = Reader.FloatValue();
    // Only a value read as 0, or one with a "#" (1.#INF), can be one.
    if ((V == 0 || Reader.ValueView().find('#') != std::string_view::npos) && Reader.NonFiniteValue())
      NonFiniteCoordinate = true;
    const Integer Axis = Code / 10 - 1;
    FAxesGiven |= 1u << (3 * (Code % 10) + Axis);
    if (Axis == 0)
      Point.x = V;
    else if (Axis == 1)
      Point.y = V;
    else
      Point.z = V;
  } else if (Code == 38) {
    Elevation = Reader.FloatValue();
  } else if (Code == 39) {
    Thickness = Reader.FloatValue();
  } else if (Code >= 40 && Code <= 59) {
    D(Code) = Reader.FloatValue();
  } else if (Code >= 60 && Code <= 79) {
    I(Code) = Reader.IntValue();
  } else if (Code == 210) {
    Extrusion.x = Reader.FloatValue();
  } else if (Code == 220) {
    Extrusion.y = Reader.FloatValue();
  } else if (Code == 230) {
    Extrusion.z = Reader.FloatValue();
  } else if (Code == 370) {
    LineWeight = Reader.IntValue();
  } else if (Code == 420) {
    TrueColor = Reader.IntValue();
  } else if (Code == 999) {
    Reader.SetComment(Reader.ValueView());
  }
}

void TdxfEntity::ZeroMissingZ() {
  for (size_t K = 0; K < FPoints.size(); ++K) {
    const uint32_t Given = FAxesGiven >> (3 * K) & 7;
    if ((Given & 3) != 0 && (Given & 4) == 0) FPoints[K].z = 0;
  }
}

void TdxfEntity::ApplyGroups(TdxfReader& Reader) {
  ZeroMissingZ();
  EntitiesFollow = EntitiesFollow && Model;
  if (!Model) return;
  Model->SetEntityHandle(HexHandle(S(5)));
  if (!S(8).empty()) {
    Model->SetEntityLayer(Reader.LayerNamed(S(8)));
    if (auto* L = dynamic_cast<TcdDXFLayer*>(Model->GetEntityLayer())) L->SetUsed(true);
  }
  Model->SetLineTypeScale(static_cast<Single>(D(48)));
  Model->SetVisibleFlag(I(60) == 0);
  Model->SetColorCode(TcdDXFConverter::ColorFromIndex(I(62)));
  // A colour of its own (red in the top byte of three) wins over the index,
  // which stays what is shown where none is stored. A layer whose index is
  // negative is off whatever its colour.
  if (TrueColor >= 0) {
    if (I(62) < 0) Model->SetDisplayed(false);
    Model->SetColorCode(TrueColorToRGB(static_cast<Cardinal>(TrueColor & 0xFFFFFF) << 8));
  }
  EntitiesFollow = EntitiesFollow || Model->OwnsFollowingEntities();
  Model->SetSourceStart(static_cast<Integer>(SourceStart));
  ApplyLineWeight();
}

void TdxfEntity::ApplyLineWeight() {
  if (!Model) return;
  Model->SetLineWeight(LineWeight > 0 ? LineWeight * 0.01 : LineWeight);
}

void TdxfEntity::ApplyLineType(TdxfReader& Reader) {
  if (Model && !S(6).empty()) Model->SetLineType(Reader.Converter()->LineTypeByName(S(6)));
}

namespace {

class TdxfSeqend : public TdxfEntity {
public:
  bool IsSeqend() const override { return true; }
};

}  // namespace

std::unique_ptr<TdxfEntity> NewSeqendHandler() { return std::make_unique<TdxfSeqend>(); }

// --- Handler table -----------------------------------------------------------------------

namespace {

using THandlerFactory = std::unique_ptr<TdxfEntity> (*)();
using TModelFactory = std::unique_ptr<TcdDXFEntity> (*)();

template <class T>
std::unique_ptr<TcdDXFEntity> Make() {
  return std::make_unique<T>();
}

struct TDxfHandlerRow {
  const char* Name;
  THandlerFactory Handler;  // nullptr: read and dropped
  TModelFactory Model;      // nullptr: no model
};

// In table order; sorted by name at first use.
const TDxfHandlerRow HandlerRows[] = {
    {"SEQEND", NewSeqendHandler, nullptr},
    {"VERTEX", NewVertexHandler, Make<TcdDXFVertex>},
    {"LINE", NewLineHandler, Make<TcdDXFLine>},
    {"SOLID", NewSolidHandler, Make<TcdDXFSolid>},
    {"CIRCLE", NewCircleHandler, Make<TcdDXFCircle>},
    {"ARC", NewArcHandler, Make<TcdDXFArc>},
    {"ELLIPSE", NewEllipseHandler, Make<TcdDXFEllipse>},
    {"DIMENSION", NewDimensionHandler, Make<TcdDXFDimension>},
    {"LEADER", NewLeaderHandler, Make<TcdDXFLeader>},
    {"LTYPE", NewLTypeHandler, Make<TcdDXFLineType>},
    {"LAYER", NewLayerHandler, Make<TcdDXFLayer>},
    {"BLOCK_RECORD", NewBlockRecordHandler, Make<TcdDXFBlockRecord>},
    {"POLYLINE", NewPolyLineHandler, Make<TcdDXFPolyline>},
    {"LWPOLYLINE", NewLWPlineHandler, Make<TcdDXFPolyline>},
    {"SPLINE", NewSplineHandler, Make<TcdDXFSpline>},
    {"HATCH", NewHatchHandler, Make<TcdCADHatch>},
    {"INSERT", NewInsertHandler, Make<TcdDXFInsert>},
    {"TEXT", NewTextHandler, Make<TcdDXFText>},
    {"MTEXT", NewMTextHandler, Make<TcdDXFMText>},
    {"ATTDEF", NewAttdefHandler, Make<TcdDXFAttdef>},
    {"VIEWPORT", NewViewportHandler, Make<TcdDXFViewport>},
    {"TABLE", NewTableHandler, Make<TcdDXFTable>},
    {"BLOCK", NewBlockHandler, Make<TcdDXFBlock>},
    {"VPORT", NewVportHandler, Make<TcdDXFVport>},
    {"3DFACE", NewFaceHandler, Make<TcdDXF3dFace>},
    {"POINT", NewPointHandler, Make<TcdDXFPoint>},
    {"ATTRIB", NewAttdefHandler, Make<TcdDXFAttrib>},
    {"SECTION", NewTableHandler, Make<TcdDXFSection>},
    {"LAYOUT", NewLayoutHandler, Make<TcdDXFLayout>},
    {"ENDSEC", NewSeqendHandler, nullptr},
    {"ENDTAB", NewSeqendHandler, nullptr},
    {"ENDBLK", NewSeqendHandler, nullptr},
    {"EOF", NewSeqendHandler, nullptr},
    {"IMAGE", NewImageEntHandler, Make<TcdDXFImageEnt>},
    {"IMAGEDEF", NewImageDefHandler, Make<TcdDXFImageDef>},
    {"STYLE", NewStyleHandler, Make<TcdDXFStyle>},
    {"DIMSTYLE", NewDimStyleHandler, Make<TcdDXFDimensionStyle>},
    {"REGION", NewACISHandler, Make<TcdDXFRegion>},
    {"3DSOLID", NewACISHandler, Make<TcdDXF3dSolid>},
    {"BODY", NewACISHandler, Make<TcdDXFBody>},
    {"SORTENTSTABLE", NewSortEntsTableHandler, Make<TcdDXFSortEntsTable>},
    {"ACAD_TABLE", NewAcadTableHandler, Make<TcdDXFAcadTable>},
    {"OLE2FRAME", NewOLEHandler, Make<TcdDXFOle2Frame>},
    {"DIMASSOC", NewDimAssocHandler, nullptr},
    {"3DLINE", NewLineHandler, Make<TcdDXFLine>},
    {"ACAD_PROXY_ENTITY", NewProxyHandler, Make<TcdDXFProxy>},
    // A trace is read as the binary reader reads it: a solid of four corners.
    {"TRACE", NewSolidHandler, Make<TcdDXFSolid>},
    {"ARC_DIMENSION", NewArcDimensionHandler, Make<TcdDXFDimension>},
};

[[gnu::always_inline]] inline const std::vector<const TDxfHandlerRow*>& SortedRows() {
  static const std::vector<const TDxfHandlerRow*> Rows = [] {
    std::vector<const TDxfHandlerRow*> R;
    for (const TDxfHandlerRow& Row : HandlerRows) R.push_back(&Row);
    std::sort(R.begin(), R.end(), [](const auto* A, const auto* B) { return std::strcmp(A->Name, B->Name) < 0; });
    return R;
  }();
  return Rows;
}

// Inlined into CreateDxfHandler, which asks it of every object.
[[gnu::always_inline]] inline const TDxfHandlerRow* FindRow(std::string_view Name) {
  char Upper[24];
  if (Name.empty() || Name.size() >= sizeof(Upper)) return nullptr;
  for (size_t K = 0; K < Name.size(); ++K) {
    const char Ch = Name[K];
    Upper[K] = (Ch >= 'a' && Ch <= 'z') ? static_cast<char>(Ch - 'a' + 'A') : Ch;
  }
  Upper[Name.size()] = 0;
  const auto& Rows = SortedRows();
  const auto It = std::lower_bound(Rows.begin(), Rows.end(), Upper,
                                   [](const TDxfHandlerRow* R, const char* N) { return std::strcmp(R->Name, N) < 0; });
  return It != Rows.end() && std::strcmp((*It)->Name, Upper) == 0 ? *It : nullptr;
}

}  // namespace

namespace {

bool KnownObjectName(std::string_view Name) {
  return FindRow(Trimmed(Name)) != nullptr ||
         DxfNoteNamesNonDrawingObject(std::string(DxfNoteUnknownObject) + ": " + std::string(Trimmed(Name)));
}

}  // namespace

Integer DxfHandlerTableSize() { return static_cast<Integer>(std::size(HandlerRows)); }

std::unique_ptr<TdxfEntity> CreateDxfHandler(TdxfReader& Reader, std::string_view Name) {
  // Blanks around the name are no part of it, as around a structure word.
  Name = Trimmed(Name);
  const TDxfHandlerRow* Row = FindRow(Name);
  if (!Row || !Row->Handler) {
    Reader.NoteUnread(Name);
    return std::make_unique<TdxfEntity>();
  }
  std::unique_ptr<TdxfEntity> Handler = Row->Handler();
  if (!Row->Model) return Handler;
  Handler->SetModel(Row->Model());
  TcdDXFConverter* C = Reader.Converter();
  if (C->OnEntityCreated && !Handler->AnnouncesOwnModel()) C->OnEntityCreated(Handler->Model);
  return Handler;
}

// --- Whole loads ---------------------------------------------------------------------------

std::string OutOfMemoryReadingMessage(const std::string& FileName, Int64 Size) {
  return "Not enough memory to read \"" + FileName + "\" (" + std::to_string(Size) +
         " bytes): the drawing was not loaded";
}

namespace {

void ReadSource(TcdDXFConverter& Converter, const std::string& Name, TStream* Pieces, Int64 Size) {
  try {
    {
      TcdDXFLoad Load(&Converter);
      TdxfReader Reader(&Converter);
      Reader.SetPieceSource(Pieces);
      Reader.ReadAll();
    }
    Converter.PrepareViewAndLayouts();
  } catch (Exception& E) {
    E.SetMessage(Name + ": " + E.Message());
    throw;
  } catch (const std::bad_alloc&) {
    // The drawing read so far goes, so that there is room to say so.
    try {
      Converter.ClearDrawing();
    } catch (...) {
    }
    throw EOutOfMemory(OutOfMemoryReadingMessage(Name, Size));
  }
}

}  // namespace

void LoadDxfFile(TcdDXFConverter& Converter, const std::string& FileName) {
  // Read in pieces: no copy of the file is kept.
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
  // External references are looked for beside the drawing.
  if (Converter.FileChain().empty()) Converter.SetFileChain({FileName});
  Converter.ReleaseSource();
  TDateTime Age = 0;
  if (FileAge(FileName, Age)) KeepSourceFile(Converter, FileName, Stream.Size(), Age);
  ReadSource(Converter, FileName, &Stream, Stream.Size());
}

void LoadDxfText(TcdDXFConverter& Converter, std::string_view Text, const std::string& Name) {
  auto Stream = std::make_unique<TMemoryStream>();
  Stream->SetSize(static_cast<Int64>(Text.size()));
  if (!Text.empty()) std::memcpy(Stream->Memory(), Text.data(), Text.size());
  const Int64 Size = Stream->Size();
  KeepSourceStream(Converter, Stream.release(), true);
  ReadSource(Converter, Name, nullptr, Size);
}
