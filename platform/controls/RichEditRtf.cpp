// The rich-edit document and its rich-text reader and writer. The reader takes
// what rich text cells and other editors write: the font and colour tables,
// character formatting, paragraphs with alignment, line breaks and tabs,
// 8-bit characters in the font's code page and Unicode characters; groups
// it does not know are skipped. Every read is bounded by the text's length.
#include "platform/controls/RichEdit.h"

#include "platform/rtl/CodePages.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <map>

// --- TRichDocument --------------------------------------------------------------

TRichDocument::TRichDocument() { Clear(FTrailing); }

// An index outside the text, including Index == Length(), gives the trailing format, so callers
// may ask about the position after the last character.
const TRichCharFormat& TRichDocument::FormatAt(Integer Index) const {
  if (Index < 0 || Index >= Length()) return FTrailing;
  return FTable[FFormat[static_cast<size_t>(Index)]];
}

// Scans forward from Index to the next CR or LF and returns the alignment stored there. In
// "ab\r\ncd" index 1 reads entry 2, while index 4 finds no mark and gets FFinalAlign.
TAlignment TRichDocument::AlignmentAt(Integer Index) const {
  // A paragraph's alignment sits on its mark; the last paragraph has none.
  for (Integer I = std::max(Index, 0); I < Length(); ++I) {
    const char16_t C = FText[static_cast<size_t>(I)];
    if (C == u'\r' || C == u'\n') return FAlign[static_cast<size_t>(I)];
  }
  return FFinalAlign;
}

namespace {
// The zero character keeps the name apart from the numbers: without it "Arial" with 20 half-points
// and "Arial2" with 0 would both begin "Arial20". A format field left out of the key would make
// two different formats share one index.
std::string FormatKey(const TRichCharFormat& F) {
  return F.Name + '\0' + IntToStr(F.HalfPoints) + ',' + IntToStr(Integer(F.Style.Bits())) + ',' +
         IntToStr(Integer(F.Color)) + ',' + IntToStr(Integer(F.BackColor)) + ',' + IntToStr(Integer(F.Charset));
}
}  // namespace

// Returns the index of Format in FTable, adding it when it is new. FLastFormat answers runs of
// equal formats without building a key; reading FTable[FLastFormat] relies on Clear() having put
// an entry at index 0.
uint16_t TRichDocument::Intern(const TRichCharFormat& Format) {
  if (FTable[FLastFormat] == Format) return FLastFormat;
  const std::string Key = FormatKey(Format);
  const auto It = FIndex.find(Key);
  if (It != FIndex.end()) return FLastFormat = It->second;
  // A document with more distinct formats than an index holds (only built
  // on purpose) shares the last one.
  if (FTable.size() >= 0xFFFF) return static_cast<uint16_t>(FTable.size() - 1);
  FTable.push_back(Format);
  FLastFormat = static_cast<uint16_t>(FTable.size() - 1);
  FIndex.emplace(Key, FLastFormat);
  return FLastFormat;
}

// FText, FFormat and FAlign hold one entry per UTF-16 unit and must grow together. An empty string
// returns early and so leaves the trailing format as it was.
void TRichDocument::Append(std::u16string_view S, const TRichCharFormat& Format, TAlignment Alignment) {
  if (S.empty()) return;
  const uint16_t F = Intern(Format);
  FText.append(S);
  FFormat.insert(FFormat.end(), S.size(), F);
  FAlign.insert(FAlign.end(), S.size(), Alignment);
  FTrailing = Format;
}

// Goes back to the start of the paragraph, then sets every unit up to and including its mark. In
// "ab\r\ncd" index 1 changes entries 0 to 3 and stops; index 5 changes 4 and 5, meets no mark and
// so sets FFinalAlign too.
void TRichDocument::SetParagraphAlignment(Integer Index, TAlignment Alignment) {
  Integer Start = std::clamp(Index, 0, Length());
  while (Start > 0 && FText[static_cast<size_t>(Start) - 1] != u'\r' && FText[static_cast<size_t>(Start) - 1] != u'\n')
    --Start;
  for (Integer I = Start; I < Length(); ++I) {
    FAlign[static_cast<size_t>(I)] = Alignment;
    const char16_t C = FText[static_cast<size_t>(I)];
    if (C == u'\r') {
      if (I + 1 < Length() && FText[static_cast<size_t>(I) + 1] == u'\n') FAlign[static_cast<size_t>(I) + 1] = Alignment;
      return;
    }
    if (C == u'\n') return;
  }
  FFinalAlign = Alignment;
}

// Takes over text edited elsewhere and keeps the formats of what did not change, by treating the
// difference as one replaced stretch. From "abcd" to "abXd" the prefix is 2 and the suffix 1, so
// one entry is removed and one added, with the format of "b". Typing is used only when the change
// begins at position 0.
void TRichDocument::Reconcile(const std::u16string& NewText, const TRichCharFormat& Typing) {
  if (NewText == FText) return;
  const size_t Old = FText.size(), New = NewText.size();
  size_t Prefix = 0;
  while (Prefix < Old && Prefix < New && FText[Prefix] == NewText[Prefix]) ++Prefix;
  size_t Suffix = 0;
  // The suffix may not run into the prefix: from "aa" to "aaa" the prefix is already 2, so the
  // suffix stays 0 and one unit counts as added. An overlap would make Removed or Added wrap
  // around.
  while (Suffix < Old - Prefix && Suffix < New - Prefix && FText[Old - 1 - Suffix] == NewText[New - 1 - Suffix])
    ++Suffix;
  const uint16_t F = Prefix > 0 ? FFormat[Prefix - 1] : Intern(Typing);
  // Must be read before the arrays change, since AlignmentAt() walks the old FText and FAlign
  // together.
  const TAlignment A = AlignmentAt(static_cast<Integer>(Prefix));
  const size_t Removed = Old - Prefix - Suffix, Added = New - Prefix - Suffix;
  FFormat.erase(FFormat.begin() + static_cast<ptrdiff_t>(Prefix),
                FFormat.begin() + static_cast<ptrdiff_t>(Prefix + Removed));
  FFormat.insert(FFormat.begin() + static_cast<ptrdiff_t>(Prefix), Added, F);
  FAlign.erase(FAlign.begin() + static_cast<ptrdiff_t>(Prefix), FAlign.begin() + static_cast<ptrdiff_t>(Prefix + Removed));
  FAlign.insert(FAlign.begin() + static_cast<ptrdiff_t>(Prefix), Added, A);
  FText = NewText;
}

// Seeds the table with Default at index 0 and enters it in FIndex, so that Intern() has a valid
// FLastFormat from the start.
void TRichDocument::Clear(const TRichCharFormat& Default) {
  FText.clear();
  FFormat.clear();
  FAlign.clear();
  FTable.assign(1, Default);
  FIndex.clear();
  FIndex.emplace(FormatKey(Default), 0);
  FLastFormat = 0;
  FTrailing = Default;
  FFinalAlign = taLeftJustify;
}

// --- Reading ----------------------------------------------------------------------

namespace {

constexpr Integer MaxDepth = 200;          // group nesting
constexpr Integer MaxWordLength = 32;      // letters of a control word
constexpr size_t MaxTableEntries = 4096;   // fonts or colours

// Does not return, and callers count on that: Symbol() goes on to use the two hex digits without
// another check.
[[noreturn]] void Invalid(const std::string& What, size_t Offset) {
  throw EParserError("Invalid RTF: " + What + " at offset " + IntToStr(static_cast<Int64>(Offset)));
}

struct TFontEntry {
  std::string Name;
  Integer Charset = DEFAULT_CHARSET;
  // Tells a charset that was stated from the default one; without it the entry's name is decoded
  // in the document's code page.
  bool HasCharset = false;
};

// Decides what a plain byte means: document text, part of a font name, a colour separator, or
// nothing. FontTable is the table itself, FontEntry a braced entry within it.
enum class TDest { Text, FontTable, FontEntry, ColorTable, Skip };

// What a group inherits and gives back: it is copied at "{" and dropped at "}", so a change made
// inside a group ends with it.
struct TState {
  TRichCharFormat Format;
  TAlignment Alignment = taLeftJustify;
  Integer FontIndex = -1;
  Integer Uc = 1;
  TDest Dest = TDest::Text;
};

class TRtfReader {
public:
  TRtfReader(std::string_view Rtf, TRichDocument& Doc, const TRichCharFormat& Default)
      : FIn(Rtf), FDoc(Doc), FDefault(Default) {}

  // Walks the input once and sends each byte to a group change, a control word or PlainByte(). The
  // header is checked before the document is cleared, so text that is not RTF throws with the
  // document untouched; an error further on leaves what was read up to there.
  void Run() {
    size_t Start = 0;
    while (Start < FIn.size() && (FIn[Start] == ' ' || FIn[Start] == '\r' || FIn[Start] == '\n' || FIn[Start] == '\t'))
      ++Start;
    if (FIn.substr(Start, 6) != "{\\rtf1" && FIn.substr(Start, 5) != "{\\rtf")
      Invalid("the text does not start with {\\rtf", Start);
    FDoc.Clear(FDefault);
    FPos = Start;
    TState Top;
    Top.Format = FDefault;
    FStack.push_back(Top);
    Integer Depth = 0;
    while (FPos < FIn.size()) {
      const char C = FIn[FPos];
      if (C == '{') {
        ++FPos;
        // Pending bytes belong to the outer group, so they are written before the state is copied.
        Flush();
        if (++Depth > MaxDepth) Invalid("groups nested deeper than " + IntToStr(MaxDepth), FPos - 1);
        FStack.push_back(FStack.back());
        if (FStack.back().Dest == TDest::FontTable) {
          EndFontEntry();
          // Beyond the limit the entry's whole group is skipped. FFonts and FFontsIndex grow
          // together; -1 stands until the entry's \f gives its number.
          if (FFonts.size() < MaxTableEntries) {
            FStack.back().Dest = TDest::FontEntry;
            FFonts.emplace_back();
            FFontsIndex.push_back(-1);
          } else {
            FStack.back().Dest = TDest::Skip;
          }
        }
        FGroupStart = true;
        continue;
      }
      if (C == '}') {
        ++FPos;
        Flush();
        EndFontEntry();
        FSkip = 0;  // characters after \u are skipped within their group only
        // Leaves the loop without popping, because the code after it reads the final alignment and
        // trailing format from the document group's state. Anything behind this brace is ignored.
        if (Depth <= 1) break;  // the document's own group is closed
        --Depth;
        FStack.pop_back();
        FGroupStart = false;
        continue;
      }
      if (C == '\\') {
        ControlSymbolOrWord();
        FGroupStart = false;
        continue;
      }
      ++FPos;
      FGroupStart = false;
      // Raw line breaks only wrap the source. A paragraph ends at \par or at a backslash directly
      // before the break.
      if (C == '\r' || C == '\n') continue;
      PlainByte(static_cast<Byte>(C));
    }
    Flush();
    // The mark of the last paragraph is the end of the document.
    const std::u16string& T = FDoc.Text();
    // "a\par}" has produced "a\r\n" and is cut to "a", while "a\par\par}" keeps one break. The cut
    // removes the mark that held the paragraph's alignment, so FLastParAlign hands it on.
    if (FLastWasPar && T.size() >= 2 && T.compare(T.size() - 2, 2, u"\r\n") == 0) {
      std::u16string Cut = T.substr(0, T.size() - 2);
      FDoc.Reconcile(Cut, FDefault);
      FDoc.SetFinalAlignment(FLastParAlign);
    } else {
      FDoc.SetFinalAlignment(FStack.back().Alignment);
    }
    // Comes last because Append() sets the trailing format as well.
    FDoc.SetTrailing(FStack.back().Format);
  }

private:
  // A control word's letters and its optional number (saturated at 10 digits).
  void ControlSymbolOrWord() {
    ++FPos;  // the backslash
    // A lone backslash at the end of the input is dropped.
    if (FPos >= FIn.size()) return;
    const char C = FIn[FPos];
    if (!((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'))) {
      ++FPos;
      Symbol(C);
      return;
    }
    const size_t WordStart = FPos;
    while (FPos < FIn.size() && ((FIn[FPos] >= 'a' && FIn[FPos] <= 'z') || (FIn[FPos] >= 'A' && FIn[FPos] <= 'Z'))) {
      if (FPos - WordStart >= static_cast<size_t>(MaxWordLength)) Invalid("control word too long", WordStart);
      ++FPos;
    }
    const std::string Word(FIn.substr(WordStart, FPos - WordStart));
    bool HasParam = false;
    bool Negative = false;
    Int64 Param = 0;
    if (FPos < FIn.size() && FIn[FPos] == '-') {
      Negative = true;
      ++FPos;
    }
    size_t Digits = 0;
    while (FPos < FIn.size() && FIn[FPos] >= '0' && FIn[FPos] <= '9') {
      if (Digits < 10) Param = Param * 10 + (FIn[FPos] - '0');
      ++Digits;
      ++FPos;
    }
    HasParam = Digits > 0;
    if (Negative) Param = -Param;
    // Ten digits reach 9999999999, which fits Int64 but not Integer, so the value is cut to
    // 2147483647 before the cast.
    Param = std::clamp<Int64>(Param, -2147483647, 2147483647);
    // One space ends the control word and is not text: "\b  x" yields " x".
    if (FPos < FIn.size() && FIn[FPos] == ' ') ++FPos;
    Word_(Word, HasParam, static_cast<Integer>(Param));
  }

  void Symbol(char C) {
    TState& S = FStack.back();
    switch (C) {
      case '*':
        // Marks a destination only directly after "{". Run() resets FGroupStart after this call,
        // so the flag is still set here.
        if (FGroupStart) S.Dest = TDest::Skip;
        return;
      case '\'': {
        if (FPos + 2 > FIn.size()) Invalid("\\' without two hexadecimal digits", FPos - 2);
        const Integer Hi = HexDigit(FIn[FPos]), Lo = HexDigit(FIn[FPos + 1]);
        if (Hi < 0 || Lo < 0) Invalid("\\' without two hexadecimal digits", FPos - 2);
        FPos += 2;
        if (FSkip > 0) {
          --FSkip;
          return;
        }
        PlainByte(static_cast<Byte>(Hi * 16 + Lo), true);
        return;
      }
      case '\\': case '{': case '}':
        Literal(static_cast<Byte>(C));
        return;
      case '~':
        Char(u'\u00A0');
        return;
      case '_':
        Char(u'\u2011');
        return;
      case '\r': case '\n':
        Par();
        return;
      case '\t':
        Char(u'\t');
        return;
      default:
        return;  // \- optional hyphen, \: index entries and the like
    }
  }

  void Word_(const std::string& W, bool HasParam, Integer P) {
    TState& S = FStack.back();
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool On = !HasParam || P != 0;
    // Destinations first: they change what the following text is.
    if (W == "fonttbl") { Flush(); S.Dest = TDest::FontTable; return; }
    if (W == "colortbl") { Flush(); S.Dest = TDest::ColorTable; FColor = {}; return; }
    static const char* const Skipped[] = {"stylesheet", "info", "pict", "object", "header", "footer",
                                          "headerl", "headerr", "footerl", "footerr", "footnote", "fldinst",
                                          "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
                                          "themedata", "colorschememapping", "latentstyles", "datastore", "filetbl",
                                          "revtbl", "pntext", "pntxta", "pntxtb", "bkmkstart", "bkmkend"};
    for (const char* K : Skipped)
      if (W == K) { Flush(); S.Dest = TDest::Skip; return; }
    if (S.Dest == TDest::Skip) return;
    if (S.Dest == TDest::ColorTable) {
      if (W == "red") FColor.R = static_cast<Byte>(std::clamp(P, 0, 255));
      else if (W == "green") FColor.G = static_cast<Byte>(std::clamp(P, 0, 255));
      else if (W == "blue") FColor.B = static_cast<Byte>(std::clamp(P, 0, 255));
      FColor.Any = true;
      return;
    }
    if (S.Dest == TDest::FontEntry || S.Dest == TDest::FontTable) {
      // Without braces there is no group to mark the entry's end, so the next \f closes the
      // previous entry and FOpenEntry lets PlainByte() collect the name.
      if (S.Dest == TDest::FontTable && W == "f") {
        // An entry without braces.
        EndFontEntry();
        if (FFonts.size() >= MaxTableEntries) return;
        FFonts.emplace_back();
        FFontsIndex.push_back(P);
        FOpenEntry = true;
        return;
      }
      if (FFonts.empty()) return;
      if (W == "u" && (S.Dest == TDest::FontEntry || FOpenEntry)) {
        // A character of the name its code page cannot hold.
        FontNameUnit(static_cast<char16_t>(P < 0 ? P + 65536 : P));
        FSkip = S.Uc;
        return;
      }
      if (W == "uc") { S.Uc = std::clamp(P, 0, 16); return; }
      if (W == "f") FFontsIndex.back() = P;
      else if (W == "fcharset") {
        FFonts.back().Charset = std::clamp(P, 0, 255);
        FFonts.back().HasCharset = true;
      }
      return;
    }
    // The text and its formatting.
    if (FSkip > 0) {
      --FSkip;
      return;
    }
    if (W == "par") { Par(); return; }
    if (W == "line") { Char(u'\v'); return; }
    if (W == "tab") { Char(u'\t'); return; }
    if (W == "u") {
      Char(static_cast<char16_t>(P < 0 ? P + 65536 : P));
      FSkip = S.Uc;
      return;
    }
    if (W == "uc") { S.Uc = std::clamp(P, 0, 16); return; }
    if (W == "ansicpg") { if (IsSupportedCodePage(P)) FCodePage = P; return; }
    if (W == "emdash") { Char(u'\u2014'); return; }
    if (W == "endash") { Char(u'\u2013'); return; }
    if (W == "bullet") { Char(u'\u2022'); return; }
    if (W == "lquote") { Char(u'\u2018'); return; }
    if (W == "rquote") { Char(u'\u2019'); return; }
    if (W == "ldblquote") { Char(u'\u201C'); return; }
    if (W == "rdblquote") { Char(u'\u201D'); return; }
    // Formatting changes split the pending bytes.
    Flush();
    if (W == "pard") { S.Alignment = taLeftJustify; return; }
    if (W == "ql" || W == "qj") { S.Alignment = taLeftJustify; return; }
    if (W == "qc") { S.Alignment = taCenter; return; }
    if (W == "qr") { S.Alignment = taRightJustify; return; }
    if (W == "plain") {
      // \plain goes back to the default format but keeps the current font, which is applied again
      // on top of it.
      const Integer Font = S.FontIndex;
      S.Format = FDefault;
      if (Font >= 0) ApplyFont(S, Font);
      return;
    }
    if (W == "b") { SetStyle(S, fsBold, On); return; }
    if (W == "i") { SetStyle(S, fsItalic, On); return; }
    if (W == "ul") { SetStyle(S, fsUnderline, On); return; }
    if (W == "ulnone") { SetStyle(S, fsUnderline, false); return; }
    if (W == "strike") { SetStyle(S, fsStrikeOut, On); return; }
    if (W == "f") { ApplyFont(S, P); return; }
    if (W == "fs") { if (HasParam && P > 0) S.Format.HalfPoints = std::min(P, 3276); return; }
    if (W == "cf") { S.Format.Color = TableColor(P, clWindowText); return; }
    if (W == "highlight" || W == "cb" || W == "chcbpat") {
      // An automatic (empty) entry of the colour table is no highlight.
      const TColor Back = TableColor(P, clNone);
      S.Format.BackColor = Back == clWindowText ? clNone : Back;
      return;
    }
  }

  static void SetStyle(TState& S, TFontStyle Style, bool On) {
    if (On) S.Format.Style.Include(Style);
    else S.Format.Style.Exclude(Style);
  }

  // The index is remembered even when no entry matches, and the format then keeps its name and
  // charset. With repeated indexes the first entry wins.
  void ApplyFont(TState& S, Integer Index) {
    S.FontIndex = Index;
    for (size_t I = 0; I < FFonts.size(); ++I)
      if (FFontsIndex[I] == Index) {
        if (!FFonts[I].Name.empty()) S.Format.Name = FFonts[I].Name;
        S.Format.Charset = static_cast<TFontCharset>(FFonts[I].Charset);
        return;
      }
  }

  TColor TableColor(Integer Index, TColor None) const {
    // Index 0 is the automatic colour and gives the caller's None, as does an index past the
    // table.
    if (Index <= 0 || static_cast<size_t>(Index) >= FColors.size()) return None;
    return FColors[static_cast<size_t>(Index)];
  }

  static Integer HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
  }

  struct TColorParts {
    Byte R = 0, G = 0, B = 0;
    bool Any = false;
  };

  void Literal(Byte B) {
    if (FSkip > 0) {
      --FSkip;
      return;
    }
    PlainByte(B);
  }

  // A byte of text (or of a table entry).
  void PlainByte(Byte B, bool Escaped = false) {
    TState& S = FStack.back();
    switch (S.Dest) {
      case TDest::Skip:
        return;
      case TDest::ColorTable:
        // Each ";" closes an entry. In ";\red1\green2\blue3;" the first has seen no control word
        // and becomes clWindowText at index 0; the second becomes 1 + 2 * 256 + 3 * 65536 = 197121
        // at index 1.
        if (B == ';') {
          if (FColors.size() < MaxTableEntries)
            FColors.push_back(FColor.Any ? static_cast<TColor>(FColor.R | (FColor.G << 8) | (FColor.B << 16))
                                         : clWindowText);
          FColor = {};
        }
        return;
      case TDest::FontTable:
        if (!FOpenEntry) return;
        [[fallthrough]];
      case TDest::FontEntry:
        if (FFonts.empty()) return;
        if (!Escaped && FSkip > 0) {
          --FSkip;
          return;
        }
        // Only a bare ";" ends the name. One written as \'3b belongs to it, which is how
        // EscapeName() writes it.
        if (B == ';' && !Escaped) {
          EndFontEntry();
          return;
        }
        if (FFontNameSize < 256) {
          // A piece holds either bytes or wide characters, so a new one starts at each change of
          // kind. EndFontEntry() relies on this to choose the decoding, and the order of the name
          // is kept.
          if (FFontName.empty() || !FFontName.back().Wide.empty()) FFontName.emplace_back();
          FFontName.back().Bytes.push_back(static_cast<char>(B));
          ++FFontNameSize;
        }
        return;
      case TDest::Text:
        break;
    }
    if (!Escaped && FSkip > 0) {
      --FSkip;
      return;
    }
    FBytes.push_back(static_cast<char>(B));
    FLastWasPar = false;
  }

  void FontNameUnit(char16_t C) {
    if (FFontNameSize >= 256) return;
    if (FFontName.empty() || !FFontName.back().Bytes.empty()) FFontName.emplace_back();
    FFontName.back().Wide.push_back(C);
    ++FFontNameSize;
  }

  // Decodes the collected name when the entry ends, because its charset is known by then. It may
  // run twice for one entry, at ";" and again at "}"; the second call finds nothing collected and
  // only resets, and a name already set is not replaced.
  void EndFontEntry() {
    if (FFonts.empty() || (FFontName.empty() && !FOpenEntry)) {
      FFontName.clear();
      FFontNameSize = 0;
      FOpenEntry = false;
      return;
    }
    TFontEntry& E = FFonts.back();
    if (E.Name.empty()) {
      const Integer Cp = E.HasCharset ? CharsetToCodePage(E.Charset) : FCodePage;
      std::string Name;
      for (const TNamePiece& P : FFontName) Name += P.Bytes.empty() ? WideToUtf8(P.Wide) : CodePageToUtf8(P.Bytes, Cp);
      E.Name = Trim(Name);
    }
    FFontName.clear();
    FFontNameSize = 0;
    FOpenEntry = false;
  }

  // Pending 8-bit text becomes characters in the code page of its font, so
  // that double-byte characters written as two \'hh stay whole.
  void Flush() {
    // Uses the state on top of the stack, so it has to run before a group change or any change of
    // font, format or alignment; otherwise bytes already read would get the new attributes. The
    // font's own charset goes before the document's code page.
    if (FBytes.empty()) return;
    const TState& S = FStack.back();
    Integer Cp = FCodePage;
    for (size_t I = 0; I < FFonts.size(); ++I)
      if (FFontsIndex[I] == S.FontIndex && FFonts[I].HasCharset && FFonts[I].Charset != DEFAULT_CHARSET) {
        Cp = CharsetToCodePage(FFonts[I].Charset);
        break;
      }
    FDoc.Append(Utf8ToWide(CodePageToUtf8(FBytes, Cp)), S.Format, S.Alignment);
    FBytes.clear();
  }

  void Char(char16_t C) {
    if (FStack.back().Dest != TDest::Text) return;
    // Pending bytes come first in the text, so they must be written before this character.
    Flush();
    const TState& S = FStack.back();
    FDoc.Append(std::u16string_view(&C, 1), S.Format, S.Alignment);
    FLastWasPar = false;
  }

  // Writes the mark with the current alignment, which sets the whole paragraph's alignment for
  // AlignmentAt(). FLastWasPar lets Run() see that nothing followed the mark.
  void Par() {
    if (FStack.back().Dest != TDest::Text) return;
    Flush();
    const TState& S = FStack.back();
    FDoc.Append(u"\r\n", S.Format, S.Alignment);
    FLastWasPar = true;
    FLastParAlign = S.Alignment;
  }

  std::string_view FIn;
  size_t FPos = 0;
  TRichDocument& FDoc;
  TRichCharFormat FDefault;
  std::vector<TState> FStack;
  std::vector<TFontEntry> FFonts;
  std::vector<Integer> FFontsIndex;
  // The name of the open font entry: bytes in its code page, and characters
  // given as \u, in turn.
  struct TNamePiece {
    std::string Bytes;
    std::u16string Wide;
  };
  std::vector<TNamePiece> FFontName;
  size_t FFontNameSize = 0;
  bool FOpenEntry = false;
  std::vector<TColor> FColors;
  TColorParts FColor;
  std::string FBytes;
  Integer FCodePage = 1252;
  Integer FSkip = 0;
  bool FGroupStart = false;
  bool FLastWasPar = false;
  TAlignment FLastParAlign = taLeftJustify;
};

}  // namespace

// Replaces the contents of Doc. The reader keeps its own copy of Default, so clearing Doc does not
// disturb it. Malformed input throws EParserError.
void ReadRichText(std::string_view Rtf, TRichDocument& Doc, const TRichCharFormat& Default) {
  TRtfReader(Rtf, Doc, Default).Run();
}

// --- Writing ----------------------------------------------------------------------

namespace {

const char* AlignWord(TAlignment A) {
  switch (A) {
    case taCenter: return "\\qc";
    case taRightJustify: return "\\qr";
    default: return "\\ql";
  }
}

// A font name in the code page of its charset (names are plain ASCII in
// nearly every document). A name the page cannot hold is written with its
// other characters as \u: two names must not become one on the way.
std::string EscapeName(const std::string& Name, TFontCharset Charset) {
  std::string Out;
  const Integer Cp = CharsetToCodePage(Charset);
  const std::string Bytes = Utf8ToCodePage(Name, Cp);
  if (CodePageToUtf8(Bytes, Cp) != Name) {
    for (const char16_t C : Utf8ToWide(Name)) {
      if (C >= 0x20 && C < 0x80 && C != u'\\' && C != u'{' && C != u'}' && C != u';')
        Out += static_cast<char>(C);
      else
        Out += "\\u" + IntToStr(Integer(static_cast<SmallInt>(C))) + "?";
    }
    return Out;
  }
  for (unsigned char C : Bytes) {
    // Escaping ";" matters as much as the braces, since a bare one would end the name early. Byte
    // 0xE9 becomes \'e9.
    if (C == '\\' || C == '{' || C == '}' || C == ';' || C >= 0x80 || C < 0x20) {
      static const char Hex[] = "0123456789abcdef";
      Out += "\\'";
      Out += Hex[C >> 4];
      Out += Hex[C & 15];
    } else {
      Out += static_cast<char>(C);
    }
  }
  return Out;
}

}  // namespace

// Works in two passes: the first collects fonts and colours, because their tables stand before the
// text, and the second writes the text and states only changes of format and alignment.
std::string WriteRichText(const TRichDocument& Doc) {
  // Tables of the fonts (name and charset) and colours in use.
  std::vector<std::pair<std::string, TFontCharset>> Fonts;
  std::vector<TColor> Colors;
  const auto FontIndex = [&](const TRichCharFormat& F) {
    for (size_t I = 0; I < Fonts.size(); ++I)
      if (Fonts[I].first == F.Name && Fonts[I].second == F.Charset) return static_cast<Integer>(I);
    Fonts.emplace_back(F.Name, F.Charset);
    return static_cast<Integer>(Fonts.size() - 1);
  };
  const auto ColorIndex = [&](TColor C) {
    // Both automatic colours share index 0, the empty first entry of the table; the reader turns
    // it back into clWindowText for \cf and clNone for \highlight. Real colours therefore count
    // from 1.
    if (C == clWindowText || C == clNone) return 0;
    const TColor Rgb = static_cast<TColor>(ColorToRGB(C));
    for (size_t I = 0; I < Colors.size(); ++I)
      if (Colors[I] == Rgb) return static_cast<Integer>(I + 1);
    Colors.push_back(Rgb);
    return static_cast<Integer>(Colors.size());
  };
  const Integer N = Doc.Length();
  // Every format has to be seen here, the trailing one included. A font or colour first met in the
  // second pass would get an index that the written table lacks.
  for (Integer I = 0; I < N; ++I) {
    FontIndex(Doc.FormatAt(I));
    ColorIndex(Doc.FormatAt(I).Color);
    ColorIndex(Doc.FormatAt(I).BackColor);
  }
  FontIndex(Doc.Trailing());
  ColorIndex(Doc.Trailing().Color);
  ColorIndex(Doc.Trailing().BackColor);

  std::string Out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t I = 0; I < Fonts.size(); ++I)
    Out += "{\\f" + IntToStr(static_cast<Integer>(I)) + "\\fnil\\fcharset" + IntToStr(Integer(Fonts[I].second)) + " " +
           EscapeName(Fonts[I].first, Fonts[I].second) + ";}";
  Out += "}\r\n";
  if (!Colors.empty()) {
    Out += "{\\colortbl ;";
    for (TColor C : Colors)
      Out += "\\red" + IntToStr(Integer(C & 0xFF)) + "\\green" + IntToStr(Integer((C >> 8) & 0xFF)) + "\\blue" +
             IntToStr(Integer((C >> 16) & 0xFF)) + ";";
    Out += "}\r\n";
  }
  Out += "\\uc1\\pard";

  // Each run states every attribute that differs from the previous one.
  TRichCharFormat Cur;
  bool First = true;
  TAlignment CurAlign = taLeftJustify;
  // Set after a control word, which needs a space before plain text: a tab and then "5" must give
  // "\tab 5", as "\tab5" would read as a parameter. A following backslash ends the word by itself.
  bool NeedSpace = false;
  const auto Emit = [&](const std::string& W) {
    Out += W;
    NeedSpace = true;
  };
  // The first call states font, size and colour in full, but only those styles that are on, since
  // the reader starts without any. Later calls compare with Cur.
  const auto Format = [&](const TRichCharFormat& F) {
    if (First || F.Name != Cur.Name || F.Charset != Cur.Charset) Emit("\\f" + IntToStr(FontIndex(F)));
    if (First || F.HalfPoints != Cur.HalfPoints) Emit("\\fs" + IntToStr(F.HalfPoints));
    const struct { TFontStyle S; const char* On; const char* Off; } Styles[] = {
        {fsBold, "\\b", "\\b0"}, {fsItalic, "\\i", "\\i0"}, {fsUnderline, "\\ul", "\\ulnone"},
        {fsStrikeOut, "\\strike", "\\strike0"}};
    for (const auto& St : Styles)
      if (First ? F.Style.Contains(St.S) : F.Style.Contains(St.S) != Cur.Style.Contains(St.S))
        Emit(F.Style.Contains(St.S) ? St.On : St.Off);
    if (First || F.Color != Cur.Color) Emit("\\cf" + IntToStr(ColorIndex(F.Color)));
    if (First ? F.BackColor != clNone : F.BackColor != Cur.BackColor) Emit("\\highlight" + IntToStr(ColorIndex(F.BackColor)));
    Cur = F;
    First = false;
  };
  // Takes the position where a paragraph starts. Index == Length() is allowed and gives the final
  // alignment, as after a closing line break.
  const auto Paragraph = [&](Integer Index) {
    const TAlignment A = Doc.AlignmentAt(Index);
    if (A != CurAlign || Index == 0) Emit(AlignWord(A));
    CurAlign = A;
  };
  Paragraph(0);
  const std::u16string& T = Doc.Text();
  for (Integer I = 0; I < N; ++I) {
    const char16_t C = T[static_cast<size_t>(I)];
    const TRichCharFormat& F = Doc.FormatAt(I);
    if (First || !(F == Cur)) Format(F);
    if (C == u'\r' || C == u'\n') {
      // CR LF is one mark, so the LF is stepped over; otherwise it would give a second \par.
      if (C == u'\r' && I + 1 < N && T[static_cast<size_t>(I) + 1] == u'\n') ++I;
      Out += "\\par\r\n";
      NeedSpace = false;
      if (I + 1 <= N) Paragraph(I + 1);
      continue;
    }
    if (C == u'\v') { Emit("\\line"); continue; }
    if (C == u'\t') { Emit("\\tab"); continue; }
    if (C >= 0x20 && C < 0x80) {
      if (NeedSpace) Out += ' ';
      NeedSpace = false;
      if (C == u'\\' || C == u'{' || C == u'}') Out += '\\';
      Out += static_cast<char>(C);
      continue;
    }
    // Everything else as a Unicode character with a "?" for older readers.
    Emit("\\u" + IntToStr(Integer(static_cast<SmallInt>(C))) + "?");
    // The "?" has already ended the control word, so a space here would be read as text.
    NeedSpace = false;
  }
  // The format in force at the closing brace is what the reader takes as the trailing format, so
  // it is stated even with no text after it.
  if (First || !(Doc.Trailing() == Cur)) Format(Doc.Trailing());
  if (Doc.FinalAlignment() != CurAlign) Emit(AlignWord(Doc.FinalAlignment()));
  // Closes the last paragraph. The reader removes this one mark again, so a round trip adds no
  // empty line.
  Out += "\\par\r\n}\r\n";
  return Out;
}
