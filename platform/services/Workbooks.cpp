#include "platform/services/Workbooks.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <freexl.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace {

constexpr Integer MaxRows = 1048576, MaxCols = 16384;
// No part of a workbook is read past this many bytes.
constexpr zip_uint64_t MaxPartSize = zip_uint64_t(1) << 30;
// Repeated cells of a document are expanded to at most this many values.
constexpr size_t MaxCells = size_t(MaxWorkbookCells);
// A cell holds at most this many characters (as spreadsheets keep them);
// in bytes of UTF-8, up to four each.
constexpr size_t MaxCellTextBytes = 32767 * 4;

// "40,000,000"
std::string Grouped(UInt64 N) {
  std::string S = IntToStr(N);
  for (Integer I = Integer(S.size()) - 3; I > 0; I -= 3) S.insert(size_t(I), ",");
  return S;
}

[[noreturn]] void Fail(const std::string& Name, const std::string& Problem) {
  throw EWorkbookError("Cannot read workbook \"" + Name + "\": " + Problem);
}

// An attribute's whole number: its digits may name any number, which is held
// to the 32-bit range (std::atoi leaves a number beyond it undefined).
Integer AttrInteger(const char* Text) {
  const long long V = std::strtoll(Text, nullptr, 10);  // saturates at its own range
  return static_cast<Integer>(std::clamp<long long>(V, std::numeric_limits<Integer>::min(),
                                                    std::numeric_limits<Integer>::max()));
}

[[noreturn]] void TooLongText(const std::string& Name) {
  Fail(Name, "a cell holds a text of more than 32,767 characters, more than a cell takes");
}

// ---------------------------------------------------------------- zip parts

// A zip archive in memory whose parts are read in bounded blocks: never past
// the size a part declares, never past MaxPartSize.
class TZipParts {
public:
  TZipParts(std::string_view Bytes, const std::string& Name) : FName(Name) {
    zip_error_t Err;
    zip_error_init(&Err);
    zip_source_t* Src = zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &Err);
    if (Src) FZip = zip_open_from_source(Src, ZIP_RDONLY, &Err);
    if (!FZip) {
      if (Src) zip_source_free(Src);
      zip_error_fini(&Err);
      Fail(Name, "not a workbook");
    }
    zip_error_fini(&Err);
  }
  ~TZipParts() {
    if (FZip) zip_discard(FZip);
  }
  TZipParts(const TZipParts&) = delete;
  TZipParts& operator=(const TZipParts&) = delete;

  bool Has(const std::string& Part) const { return zip_name_locate(FZip, Part.c_str(), ZIP_FL_NOCASE) >= 0; }

  // Feeds the part's bytes to Consume block by block.
  void Stream(const std::string& Part, const std::function<void(const char*, size_t, bool)>& Consume) {
    const zip_int64_t Index = zip_name_locate(FZip, Part.c_str(), ZIP_FL_NOCASE);
    if (Index < 0) Fail(FName, "part " + Part + " is missing");
    zip_stat_t St;
    zip_stat_init(&St);
    if (zip_stat_index(FZip, zip_uint64_t(Index), 0, &St) != 0 || !(St.valid & ZIP_STAT_SIZE))
      Fail(FName, "part " + Part + " is damaged");
    if (St.encryption_method != ZIP_EM_NONE) Fail(FName, "it is encrypted");
    if (St.size > MaxPartSize) Fail(FName, "part " + Part + " is too large");
    zip_file_t* F = zip_fopen_index(FZip, zip_uint64_t(Index), 0);
    if (!F) Fail(FName, "part " + Part + " is damaged");
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> Close(F, zip_fclose);
    std::vector<char> Block(1 << 16);
    zip_uint64_t Total = 0;
    for (;;) {
      const zip_int64_t N = zip_fread(F, Block.data(), Block.size());
      if (N < 0) Fail(FName, "part " + Part + " is damaged");
      if (N == 0) break;
      Total += zip_uint64_t(N);
      if (Total > St.size) Fail(FName, "part " + Part + " is damaged (longer than declared)");
      Consume(Block.data(), size_t(N), false);
    }
    Consume(nullptr, 0, true);
  }

private:
  std::string FName;
  zip_t* FZip = nullptr;
};

// ---------------------------------------------------------------- XML

std::string CellName(Integer Row, Integer Col) {
  std::string S;
  for (; Col > 0; Col = (Col - 1) / 26) S.insert(S.begin(), char('A' + (Col - 1) % 26));
  return S + IntToStr(Row);
}

std::string_view LocalName(const char* Name) {
  const char* Colon = std::strrchr(Name, ':');
  return Colon ? std::string_view(Colon + 1) : std::string_view(Name);
}

const char* Attr(const char** Atts, std::string_view Local) {
  for (; *Atts; Atts += 2)
    if (LocalName(Atts[0]) == Local) return Atts[1];
  return nullptr;
}

// A streamed XML part: handlers get local names; document type
// declarations (and so entities of any kind) are refused.
class TXmlReader {
public:
  std::function<void(std::string_view, const char**)> OnStart;
  std::function<void(std::string_view)> OnEnd;
  std::function<void(const char*, int)> OnText;

  void Read(TZipParts& Zip, const std::string& Part, const std::string& Name) {
    XML_Parser P = XML_ParserCreate("UTF-8");
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> Free(P, XML_ParserFree);
    XML_SetUserData(P, this);
    XML_SetElementHandler(
        P,
        [](void* U, const XML_Char* N, const XML_Char** A) {
          auto* R = static_cast<TXmlReader*>(U);
          if (R->OnStart) R->Guarded([&] { R->OnStart(LocalName(N), A); });
        },
        [](void* U, const XML_Char* N) {
          auto* R = static_cast<TXmlReader*>(U);
          if (R->OnEnd) R->Guarded([&] { R->OnEnd(LocalName(N)); });
        });
    XML_SetCharacterDataHandler(P, [](void* U, const XML_Char* S, int Len) {
      auto* R = static_cast<TXmlReader*>(U);
      if (R->OnText) R->Guarded([&] { R->OnText(S, Len); });
    });
    FParser = P;
    XML_SetStartDoctypeDeclHandler(P, [](void* U, const XML_Char*, const XML_Char*, const XML_Char*, int) {
      auto* R = static_cast<TXmlReader*>(U);
      R->FDoctype = true;
      XML_StopParser(R->FParser, XML_FALSE);
    });
    Zip.Stream(Part, [&](const char* Data, size_t Len, bool Last) {
      const XML_Status Status = XML_Parse(P, Data, int(Len), Last ? 1 : 0);
      // A handler's error, kept while the parser unwound its own frames.
      if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
      if (Status == XML_STATUS_ERROR) {
        if (FDoctype) Fail(Name, "part " + Part + " declares a document type");
        Fail(Name, "part " + Part + " is damaged (" + std::string(XML_ErrorString(XML_GetErrorCode(P))) + ")");
      }
    });
  }

private:
  // Runs a handler; an exception never passes through the parser's C
  // frames (it would skip the parser's own bookkeeping and leak its
  // buffers): it is kept, the parser stopped, and it is raised again once
  // the parser has returned.
  template <class F>
  void Guarded(F&& Handler) {
    if (FError) return;
    try {
      Handler();
    } catch (...) {
      FError = std::current_exception();
      XML_StopParser(FParser, XML_FALSE);
    }
  }

  XML_Parser FParser = nullptr;
  bool FDoctype = false;
  std::exception_ptr FError;
};

// ---------------------------------------------------------------- values

// Text with the "_xHHHH_" escapes of Office Open XML decoded.
std::string DecodeEscapes(std::string S) {
  if (S.find("_x") == std::string::npos) return S;
  std::string Out;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '_' && I + 6 < S.size() && S[I + 1] == 'x' && S[I + 6] == '_' &&
        std::all_of(S.begin() + long(I) + 2, S.begin() + long(I) + 6, [](char C) { return std::isxdigit(static_cast<unsigned char>(C)); })) {
      const unsigned Code = unsigned(std::stoul(S.substr(I + 2, 4), nullptr, 16));
      Out += WideToUtf8(std::u16string(1, char16_t(Code)));
      I += 6;
    } else {
      Out += S[I];
    }
  }
  return Out;
}

bool ParseNumber(std::string_view S, Double& V) { return TryTextToFloat(S, V, ntoPlus | ntoBlanks) && std::isfinite(V); }

// A cell and what it held, as a note names the first cell left out.
std::string NotedCell(const std::string& Cell, std::string_view Text) {
  std::string T(Text.substr(0, 24));
  if (Text.size() > T.size()) T += "...";
  return Cell + ": \"" + T + "\"";
}

// "2024-05-01", "2024-05-01T12:30:00[.5]" as a date value.
bool ParseIsoDate(std::string_view S, Double& V) {
  int Y = 0, Mo = 0, D = 0, H = 0, Mi = 0;
  double Sec = 0;
  const std::string T(S);
  int SecondsAt = -1;
  const int N = std::sscanf(T.c_str(), "%d-%d-%dT%d:%d:%n", &Y, &Mo, &D, &H, &Mi, &SecondsAt);
  size_t Used = 0;
  if (N == 5 && SecondsAt > 0 &&
      !TryTextToFloat(std::string_view(T).substr(size_t(SecondsAt)), Sec, ntoPlus | ntoBlanks | ntoTrailing, Used))
    Sec = 0;
  TDateTime Date = 0;
  if (N < 3 || Y < 1 || Y > 9999 || !TryEncodeDate(Word(Y), Word(Mo), Word(D), Date)) return false;
  V = Date + (H * 3600 + Mi * 60 + Sec) / 86400.0;
  return true;
}

// Whether a number format code shows dates or times.
bool IsDateFormatCode(std::string_view Code) {
  bool InQuote = false;
  int Bracket = 0;
  for (size_t I = 0; I < Code.size(); ++I) {
    const char C = Code[I];
    if (C == '"') InQuote = !InQuote;
    else if (InQuote) continue;
    else if (C == '\\' || C == '_' || C == '*') ++I;
    else if (C == '[') ++Bracket;
    else if (C == ']') Bracket = std::max(Bracket - 1, 0);
    else if (Bracket == 0 && std::strchr("dDmMyYhHsS", C)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- .xlsx

TWorkbookData ReadXlsx(TZipParts& Zip, const std::string& Name) {
  if (Zip.Has("xl/workbook.bin")) Fail(Name, "binary workbooks (.xlsb) are not read; save it as .xlsx");
  if (!Zip.Has("xl/workbook.xml")) Fail(Name, "not a workbook");
  TWorkbookData Book;
  bool Date1904 = false;
  std::vector<std::pair<std::string, std::string>> SheetIds;  // name, relation id
  {
    TXmlReader X;
    X.OnStart = [&](std::string_view N, const char** A) {
      if (N == "workbookPr") {
        const char* D = Attr(A, "date1904");
        Date1904 = D && (std::strcmp(D, "1") == 0 || std::strcmp(D, "true") == 0);
      } else if (N == "workbookView") {
        if (const char* T = Attr(A, "activeTab")) Book.ActiveSheet = std::max(0, AttrInteger(T));
      } else if (N == "sheet") {
        const char* SN = Attr(A, "name");
        const char* Id = Attr(A, "id");
        SheetIds.emplace_back(SN ? SN : "", Id ? Id : "");
      }
    };
    X.Read(Zip, "xl/workbook.xml", Name);
  }
  std::map<std::string, std::string> Targets;
  if (Zip.Has("xl/_rels/workbook.xml.rels")) {
    TXmlReader X;
    X.OnStart = [&](std::string_view N, const char** A) {
      if (N != "Relationship") return;
      const char* Id = Attr(A, "Id");
      const char* T = Attr(A, "Target");
      if (Id && T) {
        std::string P = T;
        P = P.rfind('/', 0) == 0 ? P.substr(1) : "xl/" + P;
        Targets[Id] = P;
      }
    };
    X.Read(Zip, "xl/_rels/workbook.xml.rels", Name);
  }
  std::vector<std::string> Shared;
  if (Zip.Has("xl/sharedStrings.xml")) {
    TXmlReader X;
    std::string Cur;
    bool InT = false, InPhonetic = false;
    X.OnStart = [&](std::string_view N, const char**) {
      if (N == "si") Cur.clear();
      else if (N == "rPh") InPhonetic = true;
      else if (N == "t" && !InPhonetic) InT = true;
    };
    X.OnEnd = [&](std::string_view N) {
      if (N == "si") Shared.push_back(DecodeEscapes(Cur));
      else if (N == "rPh") InPhonetic = false;
      else if (N == "t") InT = false;
    };
    X.OnText = [&](const char* S, int L) {
      if (!InT) return;
      if (Cur.size() + size_t(L) > MaxCellTextBytes) TooLongText(Name);
      Cur.append(S, size_t(L));
    };
    X.Read(Zip, "xl/sharedStrings.xml", Name);
  }
  std::vector<bool> DateStyle;
  if (Zip.Has("xl/styles.xml")) {
    TXmlReader X;
    std::map<Integer, bool> CustomDate;
    bool InCellXfs = false;
    X.OnStart = [&](std::string_view N, const char** A) {
      if (N == "numFmt") {
        const char* Id = Attr(A, "numFmtId");
        const char* Code = Attr(A, "formatCode");
        if (Id && Code) CustomDate[AttrInteger(Id)] = IsDateFormatCode(Code);
      } else if (N == "cellXfs") {
        InCellXfs = true;
      } else if (N == "xf" && InCellXfs) {
        const char* Id = Attr(A, "numFmtId");
        const Integer F = Id ? AttrInteger(Id) : 0;
        const auto It = CustomDate.find(F);
        DateStyle.push_back(It != CustomDate.end() ? It->second
                                                   : ((F >= 14 && F <= 22) || (F >= 45 && F <= 47)));
      }
    };
    X.OnEnd = [&](std::string_view N) {
      if (N == "cellXfs") InCellXfs = false;
    };
    X.Read(Zip, "xl/styles.xml", Name);
  }

  UInt64 Cells = 0;
  for (const auto& Entry : SheetIds) {
    const std::string& SheetName = Entry.first;
    const std::string& Id = Entry.second;
    TWorkbookSheet Sheet;
    Sheet.Name = SheetName;
    const auto T = Targets.find(Id);
    if (T == Targets.end() || !Zip.Has(T->second)) Fail(Name, "the part of sheet " + SheetName + " is missing");
    TXmlReader X;
    Integer Row = 0, Col = 0;
    std::string Type, Text, BadRef;
    Integer Style = -1;
    bool InValue = false, InInline = false, HasValue = false;
    X.OnStart = [&](std::string_view N, const char** A) {
      if (N == "row") {
        const char* R = Attr(A, "r");
        // A row without its number follows the one before; past the sheet's
        // last row it stays past it, the number held in range.
        Row = R ? AttrInteger(R) : std::min(Row, MaxRows) + 1;
        Col = 0;
      } else if (N == "c") {
        Integer C = 0, R = 0;
        const char* Ref = Attr(A, "r");
        BadRef.clear();
        if (Ref) {
          const char* P = Ref;
          while (std::isalpha(static_cast<unsigned char>(*P))) {
            C = C * 26 + (std::toupper(*P++) - 'A' + 1);
            if (C > MaxCols) break;  // outside the sheet: refused below
          }
          // Letters, then a row number from 1: "A0" or "B" would put the
          // cell on another cell's place.
          const char* Digits = P;
          while (std::isdigit(static_cast<unsigned char>(*P))) ++P;
          if (C <= MaxCols && (C == 0 || P == Digits || *Digits == '0' || *P)) {
            BadRef = Ref;
            C = 0;
          } else {
            R = AttrInteger(Digits);
          }
        }
        Col = C > 0 ? C : std::min(Col, MaxCols) + 1;
        if (R > 0) Row = R;
        const char* Ty = Attr(A, "t");
        Type = Ty ? Ty : "n";
        const char* St = Attr(A, "s");
        Style = St ? AttrInteger(St) : -1;
        Text.clear();
        HasValue = false;
      } else if (N == "v") {
        InValue = true;
        HasValue = true;
      } else if (N == "is") {
        InInline = true;
        HasValue = true;
      }
    };
    X.OnText = [&](const char* S, int L) {
      if (!InValue && !InInline) return;
      if (Text.size() + size_t(L) > MaxCellTextBytes) TooLongText(Name);
      Text.append(S, size_t(L));
    };
    X.OnEnd = [&](std::string_view N) {
      if (N == "v") InValue = false;
      else if (N == "is") InInline = false;
      else if (N != "c" || !HasValue) return;
      else if (!BadRef.empty()) Sheet.Note(WorkbookNoteBadReference, "\"" + BadRef.substr(0, 24) + "\" in row " + IntToStr(Row));
      else if (Row < 1 || Row > MaxRows || Col < 1 || Col > MaxCols) Fail(Name, "a cell of sheet " + SheetName + " lies outside the sheet");
      else {
        TAutoValue V;
        Double D = 0;
        if (Type == "s") {
          // An index the workbook has no text for is damage, not an empty cell.
          size_t I = 0;
          const bool Digits = !Text.empty() && Text.size() < 10 &&
                              std::all_of(Text.begin(), Text.end(), [](char Ch) { return Ch >= '0' && Ch <= '9'; });
          for (char Ch : Text) I = I * 10 + size_t(Ch - '0');
          if (!Digits || I >= Shared.size())
            Fail(Name, "damaged (cell " + CellName(Row, Col) + " of sheet " + SheetName + " refers to text " + Text +
                           ", which the workbook does not hold)");
          V = TAutoValue::Of(Shared[I]);
        } else if (Type == "str" || Type == "inlineStr") {
          V = TAutoValue::Of(DecodeEscapes(Text));
        } else if (Type == "b") {
          V = TAutoValue::Of(Text == "1" || Text == "true");
        } else if (Type == "e") {
          V = TAutoValue::ErrorOf(Text);
        } else if (Type == "d") {
          if (ParseIsoDate(Text, D)) V = TAutoValue::DateOf(D);
        } else if (ParseNumber(Text, D)) {
          const bool IsDate = Style >= 0 && Style < Integer(DateStyle.size()) && DateStyle[size_t(Style)];
          V = IsDate ? TAutoValue::DateOf(D + (Date1904 ? 1462 : 0)) : TAutoValue::Of(D);
        } else if (!Text.empty()) {
          // Stored numbers are written the one way ("1.5"): "nan", "1e309",
          // "0x10" or "1,5" is no number a spreadsheet saved.
          Sheet.Note(WorkbookNoteNoNumber, NotedCell(CellName(Row, Col), Text));
        }
        if (V.Kind != TAutoValue::Empty && !(V.Kind == TAutoValue::Text && V.String.empty())) {
          // Past the limit the cells are only counted, for the message.
          if (++Cells <= MaxCells) Sheet.Add(Row, Col, std::move(V));
        }
      }
    };
    X.Read(Zip, T->second, Name);
    Sheet.DropRepeatedPlaces();
    Book.Sheets.push_back(std::move(Sheet));
  }
  if (Cells > MaxCells)
    Fail(Name, "it has " + Grouped(Cells) + " cells; the import takes at most " + Grouped(MaxCells));
  if (Book.Sheets.empty()) Fail(Name, "it has no sheets");
  if (Book.ActiveSheet >= Integer(Book.Sheets.size())) Book.ActiveSheet = 0;
  return Book;
}

// ---------------------------------------------------------------- .ods

// "PT12H30M05S" as a fraction of a day.
bool ParseDuration(std::string_view S, Double& V) {
  int H = 0, M = 0;
  double Sec = 0;
  const std::string T(S);
  int SecondsAt = -1;
  if (std::sscanf(T.c_str(), "PT%dH%dM%n", &H, &M, &SecondsAt) < 2) return false;
  size_t Used = 0;
  if (SecondsAt > 0 &&
      !TryTextToFloat(std::string_view(T).substr(size_t(SecondsAt)), Sec, ntoPlus | ntoBlanks | ntoTrailing, Used))
    Sec = 0;
  V = (H * 3600 + M * 60 + Sec) / 86400.0;
  return true;
}

TWorkbookData ReadOds(TZipParts& Zip, const std::string& Name) {
  if (!Zip.Has("content.xml")) Fail(Name, "not a workbook");
  TWorkbookData Book;
  std::string ActiveName;
  if (Zip.Has("settings.xml")) {
    TXmlReader X;
    bool InActive = false;
    X.OnStart = [&](std::string_view N, const char** A) {
      const char* CN = Attr(A, "name");
      InActive = N == "config-item" && CN && std::strcmp(CN, "ActiveTable") == 0 && ActiveName.empty();
    };
    X.OnEnd = [&](std::string_view) { InActive = false; };
    X.OnText = [&](const char* S, int L) {
      if (InActive) ActiveName.append(S, size_t(L));
    };
    X.Read(Zip, "settings.xml", Name);
  }
  TXmlReader X;
  TWorkbookSheet* Sheet = nullptr;
  Integer Row = 0, Col = 0, RowRepeat = 1, CellRepeat = 1;
  // The cells of the current row, added once the row's repeat is known.
  std::vector<std::pair<Integer, TAutoValue>> RowCells;
  TAutoValue Value;
  std::string Text, NoNumber;
  bool InCell = false, InP = false, FirstP = true, InNote = false, IsError = false;
  // Past the limit the cells are only counted, so that the message can say
  // how many there are; nothing more is built.
  UInt64 Cells = 0, RowValues = 0;
  X.OnStart = [&](std::string_view N, const char** A) {
    if (N == "table") {
      Book.Sheets.emplace_back();
      Sheet = &Book.Sheets.back();
      const char* TN = Attr(A, "name");
      Sheet->Name = TN ? TN : "";
      Row = 0;
    } else if (N == "table-row" && Sheet) {
      const char* R = Attr(A, "number-rows-repeated");
      RowRepeat = R ? std::clamp(AttrInteger(R), 1, MaxRows) : 1;
      ++Row;
      Col = 0;
      RowCells.clear();
      RowValues = 0;
    } else if ((N == "table-cell" || N == "covered-table-cell") && Sheet) {
      const char* R = Attr(A, "number-columns-repeated");
      CellRepeat = R ? std::clamp(AttrInteger(R), 1, MaxCols) : 1;
      ++Col;
      InCell = true;
      FirstP = true;
      Text.clear();
      Value = {};
      const char* Type = Attr(A, "value-type");
      const char* CalcType = nullptr;
      for (const char** P = A; *P; P += 2)
        if (std::strcmp(P[0], "calcext:value-type") == 0) CalcType = P[1];
      IsError = CalcType && std::strcmp(CalcType, "error") == 0;
      Double D = 0;
      NoNumber.clear();
      if (Type && !IsError) {
        const std::string_view T = Type;
        const char* V = Attr(A, T == "date" ? "date-value" : T == "time" ? "time-value" : T == "boolean" ? "boolean-value" : "value");
        const bool Numeric = T == "float" || T == "percentage" || T == "currency";
        if (Numeric && V && ParseNumber(V, D)) Value = TAutoValue::Of(D);
        else if (Numeric && V && *V) NoNumber = V;
        else if (T == "date" && V && ParseIsoDate(V, D)) Value = TAutoValue::DateOf(D);
        else if (T == "time" && V && ParseDuration(V, D)) Value = TAutoValue::DateOf(D);
        else if (T == "boolean" && V) Value = TAutoValue::Of(std::strcmp(V, "true") == 0);
      }
    } else if (N == "annotation") {
      InNote = true;
    } else if (InCell && !InNote && N == "p") {
      if (!FirstP) Text += '\n';
      FirstP = false;
      InP = true;
    } else if (InP && N == "s") {
      const char* C = Attr(A, "c");
      const size_t Spaces = size_t(C ? std::clamp(AttrInteger(C), 1, 1000) : 1);
      if (Text.size() + Spaces > MaxCellTextBytes) TooLongText(Name);
      Text.append(Spaces, ' ');
    } else if (InP && N == "tab") {
      Text += '\t';
    } else if (InP && N == "line-break") {
      Text += '\n';
    }
  };
  X.OnText = [&](const char* S, int L) {
    if (!InP || InNote) return;
    if (Text.size() + size_t(L) > MaxCellTextBytes) TooLongText(Name);
    Text.append(S, size_t(L));
  };
  X.OnEnd = [&](std::string_view N) {
    if (N == "annotation") {
      InNote = false;
    } else if (N == "p" && InP) {
      InP = false;
    } else if ((N == "table-cell" || N == "covered-table-cell") && Sheet) {
      InCell = false;
      if (IsError) Value = TAutoValue::ErrorOf(Text);
      else if (Value.Kind == TAutoValue::Empty && !Text.empty()) Value = TAutoValue::Of(Text);
      // A number that is none, with no text shown for it, leaves the cell empty.
      if (Value.Kind == TAutoValue::Empty && !NoNumber.empty() && Row <= MaxRows && Col <= MaxCols)
        Sheet->Note(WorkbookNoteNoNumber, NotedCell(CellName(Row, Col), NoNumber));
      if (Value.Kind != TAutoValue::Empty) {
        if (Col + CellRepeat - 1 > MaxCols) Fail(Name, "a row of sheet " + Sheet->Name + " is too long");
        RowValues += UInt64(CellRepeat);
        if (Cells + RowValues <= MaxCells)
          for (Integer K = 0; K < CellRepeat; ++K) RowCells.emplace_back(Col + K, Value);
      }
      // Empty repeats only move on: a row's trailing blank run adds nothing.
      // Past the row's last column the count stops there, however many
      // runs follow (each may add 16,384).
      Col = std::min(Col + CellRepeat - 1, MaxCols + 1);
    } else if (N == "table-row" && Sheet) {
      if (RowValues > 0) {
        if (Row + RowRepeat - 1 > MaxRows) Fail(Name, "sheet " + Sheet->Name + " is too long");
        Cells += RowValues * UInt64(RowRepeat);
        if (Cells <= MaxCells)
          for (Integer K = 0; K < RowRepeat; ++K)
            for (const auto& [C, V] : RowCells) Sheet->Add(Row + K, C, V);
      }
      RowCells.clear();
      RowValues = 0;
      // Likewise past the sheet's last row (each empty run may add 1,048,576).
      Row = std::min(Row + RowRepeat - 1, MaxRows + 1);
    } else if (N == "table") {
      Sheet = nullptr;
    }
  };
  X.Read(Zip, "content.xml", Name);
  if (Cells > MaxCells)
    Fail(Name, "it has " + Grouped(Cells) + " cells; the import takes at most " + Grouped(MaxCells));
  if (Book.Sheets.empty()) Fail(Name, "it has no sheets");
  for (size_t I = 0; I < Book.Sheets.size(); ++I)
    if (Book.Sheets[I].Name == ActiveName) Book.ActiveSheet = Integer(I);
  return Book;
}

// ---------------------------------------------------------------- .xls

// The library of the older format trusts the compound file's sector chains,
// directory links and sizes and the records' lengths, and reads past its
// buffers when they lie: the structure is checked here first, so that it
// never sees such a file.
class TCompoundCheck {
public:
  TCompoundCheck(std::string_view B, const std::string& Name) : FB(B), FName(Name) {}

  // Checks the file and answers its workbook stream.
  std::string Run() {
    if (FB.size() < 512) Damaged("shorter than its header");
    const uint16_t Major = U16(0x1A), Shift = U16(0x1E);
    if (U16(0x1C) != 0xFFFE || !((Major == 3 && Shift == 9) || (Major == 4 && Shift == 12)) || U16(0x20) != 6 ||
        U32(0x38) != 4096)
      Damaged("unknown header");
    FSector = size_t(1) << Shift;
    FCount = FB.size() / FSector;
    FCount = FCount > 0 ? FCount - 1 : 0;  // the header takes the first sector's place
    FRole.assign(FCount, 0);
    ReadFat(U32(0x2C), U32(0x44), U32(0x48));
    // The directory.
    std::string Dir = Stream(U32(0x30), SIZE_MAX, "the directory");
    const size_t Entries = Dir.size() / 128;
    if (Entries == 0) Damaged("no directory");
    struct TEntry {
      Byte Type;
      uint32_t Left, Right, Child, Start;
      uint64_t Size;
      std::u16string Name;
    };
    std::vector<TEntry> E(Entries);
    for (size_t I = 0; I < Entries; ++I) {
      const char* P = Dir.data() + I * 128;
      TEntry& T = E[I];
      T.Type = Byte(P[66]);
      uint16_t NameLen;
      std::memcpy(&NameLen, P + 64, 2);
      std::memcpy(&T.Left, P + 68, 4);
      std::memcpy(&T.Right, P + 72, 4);
      std::memcpy(&T.Child, P + 76, 4);
      std::memcpy(&T.Start, P + 116, 4);
      uint32_t Lo, Hi;
      std::memcpy(&Lo, P + 120, 4);
      std::memcpy(&Hi, P + 124, 4);
      T.Size = Major == 3 ? Lo : (uint64_t(Hi) << 32 | Lo);
      if (T.Type == 0) continue;
      if ((T.Type != 1 && T.Type != 2 && T.Type != 5) || (T.Type == 5) != (I == 0)) Damaged("a directory entry is unknown");
      if (NameLen > 64 || NameLen % 2 != 0) Damaged("a directory name is too long");
      for (size_t K = 0; K + 2 < NameLen; K += 2) T.Name += char16_t(Byte(P[K]) | Byte(P[K + 1]) << 8);
      for (uint32_t Link : {T.Left, T.Right, T.Child})
        if (Link != NoStream && Link >= Entries) Damaged("a directory link points nowhere");
      if (T.Size > FB.size()) Damaged("a stream is larger than the file");
    }
    if (E[0].Type != 5) Damaged("no root entry");
    // The tree is walked once: an entry met twice is a loop.
    std::vector<bool> Seen(Entries, false);
    std::vector<uint32_t> Todo{0};
    while (!Todo.empty()) {
      const uint32_t I = Todo.back();
      Todo.pop_back();
      if (I == NoStream) continue;
      if (Seen[I] || E[I].Type == 0) Damaged("the directory loops");
      Seen[I] = true;
      Todo.push_back(E[I].Left);
      Todo.push_back(E[I].Right);
      Todo.push_back(E[I].Child);
    }
    // The small streams live in the root's stream, in blocks of 64 bytes.
    const std::string Mini = E[0].Size ? Stream(E[0].Start, E[0].Size, "the root stream") : std::string();
    const uint32_t MiniFatStart = U32(0x3C), MiniFatSectors = U32(0x40);
    std::string MiniFatBytes;
    if (MiniFatSectors > 0) MiniFatBytes = Stream(MiniFatStart, size_t(MiniFatSectors) * FSector, "the small blocks' table");
    FMiniFat.resize(MiniFatBytes.size() / 4);
    if (!MiniFatBytes.empty()) std::memcpy(FMiniFat.data(), MiniFatBytes.data(), FMiniFat.size() * 4);
    FMiniUsed.assign(Mini.size() / 64, false);
    std::string Book;
    for (size_t I = 1; I < Entries; ++I) {
      if (E[I].Type != 2 || E[I].Size == 0) continue;
      std::string Bytes = E[I].Size < 4096 ? MiniStream(Mini, E[I].Start, E[I].Size)
                                           : Stream(E[I].Start, E[I].Size, "a stream");
      if (Book.empty() && (E[I].Name == u"Workbook" || E[I].Name == u"Book")) Book = std::move(Bytes);
    }
    if (Book.empty()) Fail(FName, "not a workbook (it holds no workbook stream)");
    CheckRecords(Book);
    return Book;
  }

private:
  static constexpr uint32_t EndOfChain = 0xFFFFFFFE, NoStream = 0xFFFFFFFF, FreeSect = 0xFFFFFFFF;

  [[noreturn]] void Damaged(const std::string& What) const { Fail(FName, "damaged (" + What + ")"); }
  uint16_t U16(size_t At) const {
    uint16_t V;
    std::memcpy(&V, FB.data() + At, 2);
    return V;
  }
  uint32_t U32(size_t At) const {
    uint32_t V;
    std::memcpy(&V, FB.data() + At, 4);
    return V;
  }
  const char* SectorData(uint32_t S) const { return FB.data() + (size_t(S) + 1) * FSector; }
  // Marks a sector taken; each belongs to one table or one chain only.
  void Take(uint32_t S, const char* What) {
    if (S >= FCount || FRole[S]) Damaged(std::string("a sector chain of ") + What + " is broken");
    FRole[S] = 1;
  }

  void ReadFat(uint32_t FatSectors, uint32_t DifatStart, uint32_t DifatSectors) {
    if (FatSectors == 0 || FatSectors > FCount) Damaged("its sector table is missing");
    std::vector<uint32_t> Ids;
    for (size_t I = 0; I < 109 && Ids.size() < FatSectors; ++I) Ids.push_back(U32(0x4C + I * 4));
    uint32_t D = DifatStart;
    for (uint32_t K = 0; K < DifatSectors && Ids.size() < FatSectors; ++K) {
      Take(D, "the sector table");
      const char* P = SectorData(D);
      const size_t PerSector = FSector / 4 - 1;
      for (size_t I = 0; I < PerSector && Ids.size() < FatSectors; ++I) {
        uint32_t V;
        std::memcpy(&V, P + I * 4, 4);
        Ids.push_back(V);
      }
      std::memcpy(&D, P + PerSector * 4, 4);
    }
    if (Ids.size() < FatSectors) Damaged("its sector table is incomplete");
    FFat.resize(Ids.size() * (FSector / 4));
    for (size_t I = 0; I < Ids.size(); ++I) {
      Take(Ids[I], "the sector table");
      std::memcpy(FFat.data() + I * (FSector / 4), SectorData(Ids[I]), FSector);
    }
  }

  // The bytes of a chain of sectors; Size is what the chain must hold
  // (SIZE_MAX: as many as the chain has).
  std::string Stream(uint32_t Start, size_t Size, const char* What) {
    std::string Out;
    for (uint32_t S = Start; S != EndOfChain; S = FFat[S]) {
      if (S >= FFat.size()) Damaged(std::string("a sector chain of ") + What + " is broken");
      Take(S, What);
      Out.append(SectorData(S), FSector);
    }
    if (Size != SIZE_MAX) {
      if (Out.size() < Size || Out.size() - Size >= FSector) Damaged(std::string("the size of ") + What + " is wrong");
      Out.resize(Size);
    }
    return Out;
  }

  std::string MiniStream(const std::string& Mini, uint32_t Start, uint64_t Size) {
    std::string Out;
    for (uint32_t S = Start; S != EndOfChain; S = FMiniFat[S]) {
      if (S >= FMiniFat.size() || S >= FMiniUsed.size() || FMiniUsed[S]) Damaged("a small stream's chain is broken");
      FMiniUsed[S] = true;
      Out.append(Mini, size_t(S) * 64, 64);
    }
    if (Out.size() < Size || Out.size() - Size >= 64) Damaged("the size of a small stream is wrong");
    Out.resize(size_t(Size));
    return Out;
  }

  // The records' lengths, and those of the sheet names the library copies.
  void CheckRecords(std::string_view B) const {
    size_t P = 0;
    bool First = true;
    while (P + 4 <= B.size()) {
      uint16_t Type, Len;
      std::memcpy(&Type, B.data() + P, 2);
      std::memcpy(&Len, B.data() + P + 2, 2);
      if (Len > 8224 || P + 4 + Len > B.size()) Damaged("a record runs past the end of its stream");
      if (First && Type != 0x0809 && Type != 0x0409 && Type != 0x0209 && Type != 0x0009)
        Fail(FName, "not a workbook (its stream does not begin with one)");
      First = false;
      const char* Body = B.data() + P + 4;
      if (Type == 0x0200) {  // a sheet's extent, for which the library makes room
        uint32_t Rows = 0, Cols = 0;
        if (Len == 14) {
          uint32_t First, Last;
          uint16_t FirstCol, LastCol;
          std::memcpy(&First, Body, 4);
          std::memcpy(&Last, Body + 4, 4);
          std::memcpy(&FirstCol, Body + 8, 2);
          std::memcpy(&LastCol, Body + 10, 2);
          if (First > Last || FirstCol > LastCol || Last > 65536 || LastCol > 256)
            Damaged("a sheet's extent is impossible");
          Rows = Last;
          Cols = LastCol;
        } else if (Len == 10) {
          uint16_t First, Last, FirstCol, LastCol;
          std::memcpy(&First, Body, 2);
          std::memcpy(&Last, Body + 2, 2);
          std::memcpy(&FirstCol, Body + 4, 2);
          std::memcpy(&LastCol, Body + 6, 2);
          if (First > Last || FirstCol > LastCol || LastCol > 256) Damaged("a sheet's extent is impossible");
          Rows = Last;
          Cols = LastCol;
        } else {
          Damaged("a sheet's extent record has a wrong size");
        }
        if (UInt64(Rows) * Cols > UInt64(MaxWorkbookCells))
          Fail(FName, "a sheet spans " + Grouped(UInt64(Rows) * Cols) + " cells; the import takes at most " +
                          Grouped(UInt64(MaxWorkbookCells)));
      } else if (Type == 0x0085) {  // a sheet: its position, kind, then its name
        if (Len < 8) Damaged("a sheet record is too short");
        const size_t Chars = Byte(Body[6]), Wide = (Body[7] & 1) ? 2 : 1;
        if (8 + Chars * Wide > Len) Damaged("a sheet name runs past its record");
      }
      P += 4 + size_t(Len);
    }
    if (First) Fail(FName, "not a workbook (its stream is empty)");
  }

  std::string_view FB;
  const std::string& FName;
  size_t FSector = 512, FCount = 0;
  std::vector<Byte> FRole;
  std::vector<uint32_t> FFat, FMiniFat;
  std::vector<bool> FMiniUsed;
};

// The library of the older format gives a boolean cell as the number 1 or
// 0, an error cell as a number too, and skips formula cells altogether:
// those cells are read here from the workbook stream itself (whose records
// the check above has bounded), sheet by sheet.
struct TXlsSheetCells {
  std::string Name;
  uint32_t Offset = 0;  // of the sheet's first record in the stream
  std::vector<TWorkbookCell> Cells;
};

const char* XlsErrorText(Byte Code) {
  switch (Code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    default: return "#N/A";
  }
}

// A text of the newer stream (a count, an options byte, then one or two
// bytes per character) at B; Wide16 says that the count takes two bytes.
// Empty when it runs past Len. Texts of the older stream (8-bit in the
// workbook's code page) are not read here.
std::string XlsText(const char* B, size_t Len, bool Wide16) {
  size_t Head = Wide16 ? 3 : 2;
  if (Len < Head) return {};
  const size_t Chars = Wide16 ? (Byte(B[0]) | Byte(B[1]) << 8) : Byte(B[0]);
  const Byte Options = Byte(B[Head - 1]);
  const bool Wide = Options & 1;
  Head += (Options & 8 ? 2 : 0) + (Options & 4 ? 4 : 0);  // counts of formatting runs and extra data
  if (Len < Head) return {};
  if (Chars > (Len - Head) / (Wide ? 2 : 1)) return {};
  std::u16string W(Chars, u'\0');
  for (size_t I = 0; I < Chars; ++I)
    W[I] = Wide ? char16_t(Byte(B[Head + 2 * I]) | Byte(B[Head + 2 * I + 1]) << 8) : char16_t(Byte(B[Head + I]));
  return WideToUtf8(W);
}

std::vector<TXlsSheetCells> ReadXlsCellKinds(std::string_view B) {
  std::vector<TXlsSheetCells> Sheets;
  constexpr size_t None = SIZE_MAX;
  // The sheet whose cells are being read; a chart inside a sheet has its
  // own begin and end records, after which the sheet goes on.
  size_t Current = None;
  std::vector<size_t> Outer;
  bool Biff8 = false, Date1904 = false;
  // The number format of each cell style, and which formats show dates.
  std::vector<uint16_t> StyleFormat;
  std::map<uint16_t, bool> DateFormat;
  auto IsDate = [&](uint16_t Style) {
    if (Style >= StyleFormat.size()) return false;
    const uint16_t F = StyleFormat[Style];
    const auto It = DateFormat.find(F);
    return It != DateFormat.end() ? It->second : (F >= 14 && F <= 22) || (F >= 45 && F <= 47);
  };
  // A formula whose text result follows in a record of its own.
  TWorkbookCell Pending;
  size_t P = 0;
  while (P + 4 <= B.size()) {
    uint16_t Type, Len;
    std::memcpy(&Type, B.data() + P, 2);
    std::memcpy(&Len, B.data() + P + 2, 2);
    if (Len > B.size() - P - 4) break;
    const char* Body = B.data() + P + 4;
    auto U16 = [&](size_t At) { return uint16_t(Byte(Body[At]) | Byte(Body[At + 1]) << 8); };
    const TWorkbookCell Formula = Pending;
    // Shared and array formulas stand between a formula and its text.
    if (Type != 0x04BC && Type != 0x0221 && Type != 0x0236) Pending = {};
    if (Type == 0x0809 && Len >= 4) {  // the start of the globals, a sheet or a chart
      if (Sheets.empty() && Outer.empty()) Biff8 = U16(0) == 0x0600;
      Outer.push_back(Current);
      Current = None;
      for (size_t I = 0; I < Sheets.size(); ++I)
        if (Sheets[I].Offset == P) Current = I;
    } else if (Type == 0x000A) {
      if (!Outer.empty()) {
        Current = Outer.back();
        Outer.pop_back();
      }
    } else if (Type == 0x0085 && Len >= 8) {  // a sheet: where it starts, then its name
      TXlsSheetCells S;
      std::memcpy(&S.Offset, Body, 4);
      if (Biff8) S.Name = XlsText(Body + 6, Len - 6u, false);
      else if (size_t(Byte(Body[6])) <= Len - 7u) S.Name.assign(Body + 7, Byte(Body[6]));
      Sheets.push_back(std::move(S));
    } else if (Type == 0x0022 && Len >= 2) {
      Date1904 = U16(0) == 1;
    } else if (Type == 0x00E0 && Len >= 4) {
      StyleFormat.push_back(U16(2));
    } else if (Type == 0x041E && Len >= 2 && Biff8) {
      DateFormat[U16(0)] = IsDateFormatCode(XlsText(Body + 2, Len - 2u, true));
    } else if (Type == 0x0207 && Formula.Row > 0 && Current != None && Biff8) {  // the text a formula gave
      TWorkbookCell C{Formula.Row, Formula.Col, TAutoValue::Of(XlsText(Body, Len, true))};
      if (!C.Value.String.empty()) Sheets[Current].Cells.push_back(std::move(C));
    } else if (Current != None && ((Type == 0x0205 && Len >= 8) || (Type == 0x0006 && Len >= 20))) {
      TWorkbookCell C;
      C.Row = Integer(U16(0)) + 1;
      C.Col = Integer(U16(2)) + 1;
      if (Type == 0x0205) {  // a boolean or an error value
        C.Value = Body[7] ? TAutoValue::ErrorOf(XlsErrorText(Byte(Body[6]))) : TAutoValue::Of(Body[6] != 0);
      } else {  // a formula's last result
        const char* R = Body + 6;
        if (Byte(R[6]) != 0xFF || Byte(R[7]) != 0xFF) {
          Double D;
          std::memcpy(&D, R, 8);
          if (std::isfinite(D))
            C.Value = IsDate(U16(4)) ? TAutoValue::DateOf(D + (Date1904 ? 1462 : 0)) : TAutoValue::Of(D);
        } else if (R[0] == 1) {
          C.Value = TAutoValue::Of(R[2] != 0);
        } else if (R[0] == 2) {
          C.Value = TAutoValue::ErrorOf(XlsErrorText(Byte(R[2])));
        } else if (R[0] == 0) {
          Pending = C;
        }
      }
      if (C.Value.Kind != TAutoValue::Empty) Sheets[Current].Cells.push_back(std::move(C));
    }
    P += 4 + size_t(Len);
  }
  return Sheets;
}

// Puts the cells read from the stream into the library's sheets: a cell the
// library gave is replaced, one it skipped (a formula's) added. Sheets are
// matched by name, or by position when the names differ in spelling (the
// older stream's names are in its code page).
void MendXlsCellKinds(TWorkbookData& Book, std::vector<TXlsSheetCells> Read) {
  for (size_t I = 0; I < Book.Sheets.size(); ++I) {
    TWorkbookSheet& Sheet = Book.Sheets[I];
    const TXlsSheetCells* From = nullptr;
    for (const TXlsSheetCells& R : Read)
      if (R.Name == Sheet.Name) From = &R;
    if (!From && Read.size() == Book.Sheets.size()) From = &Read[I];
    if (!From || From->Cells.empty()) continue;
    std::map<std::pair<Integer, Integer>, size_t> At;
    for (size_t K = 0; K < Sheet.Cells.size(); ++K) At[{Sheet.Cells[K].Row, Sheet.Cells[K].Col}] = K;
    for (const TWorkbookCell& C : From->Cells) {
      const auto It = At.find({C.Row, C.Col});
      if (It != At.end()) {
        Sheet.Cells[It->second].Value = C.Value;
      } else if (Sheet.Cells.size() < MaxCells) {
        At[{C.Row, C.Col}] = Sheet.Cells.size();
        Sheet.Add(C.Row, C.Col, C.Value);
      }
    }
  }
}

TWorkbookData ReadXlsHere(const std::string& FileName) {
  const void* H = nullptr;
  const int Rc = freexl_open(FileName.c_str(), &H);
  std::unique_ptr<const void, int (*)(const void*)> Close(H, freexl_close);
  if (Rc != FREEXL_OK || !H) Fail(FileName, "not a workbook or damaged");
  unsigned Info = 0;
  if (freexl_get_info(H, FREEXL_BIFF_PASSWORD, &Info) == FREEXL_OK && Info == FREEXL_BIFF_OBFUSCATED)
    Fail(FileName, "it is encrypted");
  unsigned Count = 0;
  if (freexl_get_info(H, FREEXL_BIFF_SHEET_COUNT, &Count) != FREEXL_OK || Count == 0) Fail(FileName, "it has no sheets");
  TWorkbookData Book;
  for (unsigned S = 0; S < Count; ++S) {
    TWorkbookSheet Sheet;
    const char* SN = nullptr;
    if (freexl_get_worksheet_name(H, (unsigned short)S, &SN) == FREEXL_OK && SN) Sheet.Name = SN;
    unsigned Rows = 0;
    unsigned short Cols = 0;
    if (freexl_select_active_worksheet(H, (unsigned short)S) != FREEXL_OK ||
        freexl_worksheet_dimensions(H, &Rows, &Cols) != FREEXL_OK)
      Fail(FileName, "sheet " + Sheet.Name + " is damaged");
    for (unsigned R = 0; R < Rows; ++R)
      for (unsigned C = 0; C < Cols; ++C) {
        FreeXL_CellValue V;
        if (freexl_get_cell_value(H, R, (unsigned short)C, &V) != FREEXL_OK) continue;
        TAutoValue Out;
        Double D = 0;
        switch (V.type) {
          case FREEXL_CELL_INT: Out = TAutoValue::Of(Double(V.value.int_value)); break;
          case FREEXL_CELL_DOUBLE: Out = TAutoValue::Of(V.value.double_value); break;
          case FREEXL_CELL_TEXT: case FREEXL_CELL_SST_TEXT:
            if (V.value.text_value && *V.value.text_value) Out = TAutoValue::Of(std::string(V.value.text_value));
            break;
          case FREEXL_CELL_DATE: case FREEXL_CELL_DATETIME: {
            std::string T = V.value.text_value ? V.value.text_value : "";
            std::replace(T.begin(), T.end(), ' ', 'T');
            if (ParseIsoDate(T, D)) Out = TAutoValue::DateOf(D);
            break;
          }
          case FREEXL_CELL_TIME: {
            int Hh = 0, Mm = 0, Ss = 0;
            if (V.value.text_value && std::sscanf(V.value.text_value, "%d:%d:%d", &Hh, &Mm, &Ss) == 3)
              Out = TAutoValue::DateOf((Hh * 3600 + Mm * 60 + Ss) / 86400.0);
            break;
          }
          default: break;
        }
        if (Out.Kind != TAutoValue::Empty) Sheet.Add(Integer(R) + 1, Integer(C) + 1, std::move(Out));
      }
    Book.Sheets.push_back(std::move(Sheet));
  }
  return Book;
}

}  // namespace

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace {

// The library of the older format reads out of bounds on some crafted
// files: it runs in a child process whose result comes back through a pipe,
// so that such a file is reported as damaged and harms nothing.
void PutU32(std::string& S, uint32_t V) { S.append(reinterpret_cast<const char*>(&V), 4); }
void PutText(std::string& S, const std::string& T) {
  PutU32(S, uint32_t(T.size()));
  S += T;
}

std::string Serialize(const TWorkbookData& B) {
  std::string S;
  PutU32(S, uint32_t(B.Sheets.size()));
  PutU32(S, uint32_t(B.ActiveSheet));
  for (const TWorkbookSheet& Sh : B.Sheets) {
    PutText(S, Sh.Name);
    PutU32(S, uint32_t(Sh.Cells.size()));
    for (const TWorkbookCell& C : Sh.Cells) {
      PutU32(S, uint32_t(C.Row));
      PutU32(S, uint32_t(C.Col));
      S += char(C.Value.Kind);
      S.append(reinterpret_cast<const char*>(&C.Value.Number), sizeof(Double));
      PutText(S, C.Value.String);
    }
    PutU32(S, uint32_t(Sh.Notes.size()));
    for (const TWorkbookNote& N : Sh.Notes) {
      PutText(S, N.What);
      PutU32(S, uint32_t(N.Count));
      PutText(S, N.First);
    }
  }
  return S;
}

class TUnpacker {
public:
  TUnpacker(std::string_view S, const std::string& Name) : FS(S), FName(Name) {}
  uint32_t U32() {
    uint32_t V;
    std::memcpy(&V, Take(4).data(), 4);
    return V;
  }
  std::string_view Take(size_t N) {
    if (N > FS.size()) Fail(FName, "damaged (its reader stopped)");
    const std::string_view R = FS.substr(0, N);
    FS.remove_prefix(N);
    return R;
  }

private:
  std::string_view FS;
  const std::string& FName;
};

TWorkbookData Deserialize(std::string_view S, const std::string& Name) {
  TUnpacker U(S, Name);
  TWorkbookData B;
  const uint32_t Sheets = U.U32();
  B.ActiveSheet = Integer(U.U32());
  for (uint32_t I = 0; I < Sheets; ++I) {
    TWorkbookSheet Sh;
    Sh.Name = std::string(U.Take(U.U32()));
    const uint32_t Cells = U.U32();
    for (uint32_t K = 0; K < Cells; ++K) {
      const Integer Row = Integer(U.U32()), Col = Integer(U.U32());
      TAutoValue V;
      V.Kind = TAutoValue::TKind(U.Take(1)[0]);
      std::memcpy(&V.Number, U.Take(sizeof(Double)).data(), sizeof(Double));
      V.String = std::string(U.Take(U.U32()));
      Sh.Add(Row, Col, std::move(V));
    }
    const uint32_t Notes = U.U32();
    for (uint32_t K = 0; K < Notes; ++K) {
      TWorkbookNote N;
      N.What = std::string(U.Take(U.U32()));
      N.Count = Integer(std::min<uint32_t>(U.U32(), uint32_t(std::numeric_limits<Integer>::max())));
      N.First = std::string(U.Take(U.U32()));
      Sh.Notes.push_back(std::move(N));
    }
    B.Sheets.push_back(std::move(Sh));
  }
  return B;
}

TWorkbookData ReadXls(const std::string& FileName, std::string_view Bytes) {
  const std::string Stream = TCompoundCheck(Bytes, FileName).Run();
  int Fds[2];
  if (::pipe2(Fds, O_CLOEXEC) != 0) Fail(FileName, "no pipe for its reader");
  const pid_t Pid = ::fork();
  if (Pid < 0) {
    ::close(Fds[0]);
    ::close(Fds[1]);
    Fail(FileName, "its reader could not start");
  }
  if (Pid == 0) {
    // A sanitizer report in the child is the child's end alone: hooks that
    // the parent installed (a fuzzer saving its input) must not run.
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    ::close(Fds[0]);
    std::string Out;
    try {
      Out = "K" + Serialize(ReadXlsHere(FileName));
    } catch (const EWorkbookError& E) {
      Out = "E" + E.Message();
    } catch (...) {
      Out = "E";
    }
    for (size_t Done = 0; Done < Out.size();) {
      const ssize_t N = ::write(Fds[1], Out.data() + Done, Out.size() - Done);
      if (N <= 0) _exit(1);
      Done += size_t(N);
    }
    _exit(0);
  }
  ::close(Fds[1]);
  std::string In;
  char Block[65536];
  for (;;) {
    const ssize_t N = ::read(Fds[0], Block, sizeof Block);
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    In.append(Block, size_t(N));
  }
  ::close(Fds[0]);
  int Status = 0;
  while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
  }
  // A reader that stopped on a signal met a file the check above let pass:
  // that is said apart, so that tests see it.
  if (WIFSIGNALED(Status))
    Fail(FileName, "damaged (its reader stopped on signal " + std::to_string(WTERMSIG(Status)) + ")");
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0 || In.empty())
    Fail(FileName, "damaged (its reader stopped)");
  if (In[0] == 'E') throw EWorkbookError(In.size() > 1 ? In.substr(1) : "Cannot read workbook \"" + FileName + "\"");
  TWorkbookData Book = Deserialize(std::string_view(In).substr(1), FileName);
  MendXlsCellKinds(Book, ReadXlsCellKinds(Stream));
  return Book;
}

}  // namespace

void TWorkbookSheet::Add(Integer Row, Integer Col, TAutoValue Value) {
  if ((Value.Kind == TAutoValue::Real || Value.Kind == TAutoValue::Date) && !std::isfinite(Value.Number)) {
    // An RK or number record may encode NaN or infinity: no cell holds one.
    Note(WorkbookNoteNoNumber, CellName(Row, Col) + ": " + (std::isnan(Value.Number) ? "NaN" : "infinity"));
    return;
  }
  if (Cells.empty()) {
    FirstRow = LastRow = Row;
    FirstCol = LastCol = Col;
  } else {
    FirstRow = std::min(FirstRow, Row);
    LastRow = std::max(LastRow, Row);
    FirstCol = std::min(FirstCol, Col);
    LastCol = std::max(LastCol, Col);
  }
  Cells.push_back({Row, Col, std::move(Value)});
}

void TWorkbookSheet::Note(const std::string& What, const std::string& First) {
  for (TWorkbookNote& N : Notes)
    if (N.What == What) {
      if (N.Count < std::numeric_limits<Integer>::max()) ++N.Count;
      return;
    }
  Notes.push_back({What, 1, First});
}

void TWorkbookSheet::DropRepeatedPlaces() {
  const auto Key = [](const TWorkbookCell& C) { return UInt64(UInt64(Integer(C.Row)) << 32 | Cardinal(C.Col)); };
  // Cells in the order of their places (as spreadsheets write them) hold
  // no place twice.
  bool Ordered = true;
  for (size_t K = 1; K < Cells.size() && Ordered; ++K) Ordered = Key(Cells[K - 1]) < Key(Cells[K]);
  if (Ordered) return;
  std::vector<size_t> Order(Cells.size());
  for (size_t K = 0; K < Order.size(); ++K) Order[K] = K;
  std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) { return Key(Cells[A]) < Key(Cells[B]); });
  std::vector<bool> Drop(Cells.size());
  bool Any = false;
  for (size_t K = 1; K < Order.size(); ++K)
    if (Key(Cells[Order[K]]) == Key(Cells[Order[K - 1]])) Drop[Order[K]] = Any = true;
  if (!Any) return;
  std::vector<TWorkbookCell> Kept;
  Kept.reserve(Cells.size());
  for (size_t K = 0; K < Cells.size(); ++K) {
    if (Drop[K]) Note(WorkbookNoteTakenPlace, CellName(Cells[K].Row, Cells[K].Col));
    else Kept.push_back(std::move(Cells[K]));
  }
  Cells = std::move(Kept);
  // The extent stays: every place left out still holds a cell.
}

std::string TWorkbookSheet::NotesText() const {
  std::string S;
  for (const TWorkbookNote& N : Notes) {
    if (!S.empty()) S += '\n';
    S += "Left out of sheet " + Name + ": " + IntToStr(N.Count) + (N.Count == 1 ? " cell " : " cells ") + N.What +
         " (the first " + N.First + ").";
  }
  return S;
}

TWorkbookData ReadXlsxBytes(std::string_view Bytes, const std::string& Name) {
  TZipParts Zip(Bytes, Name);
  return ReadXlsx(Zip, Name);
}

TWorkbookData ReadOdsBytes(std::string_view Bytes, const std::string& Name) {
  TZipParts Zip(Bytes, Name);
  return ReadOds(Zip, Name);
}

TWorkbookData ReadXlsFile(const std::string& FileName) {
  std::string Bytes;
  try {
    Bytes = ReadAllBytes(FileName);
  } catch (const EInOutError& E) {
    throw EWorkbookError("Cannot read workbook \"" + FileName + "\": " + E.Message());
  }
  return ReadXls(FileName, Bytes);
}

TWorkbookData ReadWorkbookFile(const std::string& FileName) {
  std::string Bytes;
  try {
    Bytes = ReadAllBytes(FileName);
  } catch (const EInOutError& E) {
    throw EWorkbookError("Cannot read workbook \"" + FileName + "\": " + E.Message());
  }
  if (Bytes.size() >= 8 && std::memcmp(Bytes.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) {
    // A compound file: an older workbook, or a newer one encrypted inside one.
    if (Bytes.find(std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e", 31)) != std::string::npos)
      Fail(FileName, "it is encrypted");
    return ReadXls(FileName, Bytes);
  }
  if (Bytes.size() < 4 || std::memcmp(Bytes.data(), "PK", 2) != 0) Fail(FileName, "not a workbook");
  TZipParts Zip(Bytes, FileName);
  if (Zip.Has("content.xml") && Zip.Has("mimetype")) return ReadOds(Zip, FileName);
  return ReadXlsx(Zip, FileName);
}
