#pragma once
// The words of survey files and tables that every reader understands the same
// way: a cell that says it has no value, the keyword that starts an electrode
// line, and what the words of a receiver line say of its receivers. Words
// come lower case (ASCII letters lowered, other bytes as they stand).
#include <cstddef>
#include <string_view>
#include <vector>

// ---- Cells without a value ---------------------------------------------------

// Whether a cell's word says that the cell holds no value: a word without a
// letter or a digit ("*", "-", "?", "--", a dash or an ellipsis of UTF-8 or
// Windows-1251 text), or one whose letters, the punctuation between them left
// out and no digit among them, are a word common tables write for a missing
// value, in English or German ("NA", "n/a", "N.A.", "#N/A", "null", "None",
// "nan", "-inf", "missing", "#NV", "k.A.", "leer").
bool IsNoValueWord(std::string_view Word);

// ---- Electrode-line keywords -------------------------------------------------

// How much of a line's first word is its keyword: up to and with the first
// run of "=" or ":" when more follows it ("ab=-500"); up to a number typed
// against a keyword that starts the word, when the number starts with its
// sign ("ab-500", "mn\u22125") or, with Digits, with a digit ("mn5"); the
// whole word otherwise. The rest is read as if a blank stood before it.
size_t KeywordLength(std::string_view Word, bool Digits = false);

// Whether a line's first word marks a keyword line: it starts with a keyword
// ("ab", "abcd", "m", "mn", "mnop") standing alone or followed by its "=" or
// ":", a bracket or a number typed against it ("mn", "ab=", "MN(fix)=",
// "m:", "ab-500", "mn5"), or its part before the first "=" or ":" ends with
// one that no letter precedes ("source_ab:"). A word that only holds a
// keyword's letters inside a longer word ("Summit", "Tab", "Main", "M-line")
// marks none.
bool MarksKeywordLine(std::string_view Word);

// ---- What a receiver line says of its receivers ------------------------------

// The words of one receiver line about its receivers' kind, read as a whole:
// the receivers are absolute ("fix") when a word holds "fix" and no word of
// the line negates it, wherever the negation stands: before or after "fix",
// joined to it, in brackets, or as the value after "=" or ":" ("unfixed",
// "not yet fixed", "fix not", "MN(no fix)=", "fix=no", "fixed: 0",
// "fixed (no)", "nicht fix", "ungefixt"). A negation is a word of the
// negating words of English and German (no, not, non, none, never, without,
// n't; nicht, kein..., nie, niemals, ohne, nein; un as a prefix), a false
// value (false, falsch, off; 0, n, f after "=" or ":"), or such a word joined
// before "fix" (with the German "ge" between: "ungefixt").
class TReceiverKindWords {
public:
  // Reads the line's words after its keyword, Words[0] being the keyword's
  // own word ("mn(not"), up to a note; numbers stand among them. Words[K] is
  // a word about the kind when Read()[K] says so.
  explicit TReceiverKindWords(const std::vector<std::string_view>& Words);

  // Per word: whether it is about the receivers' kind (a word holding "fix",
  // a negation, the value after "fix=" or "fix:"), so not a number or a word
  // left unread. The keyword's own word is never marked.
  const std::vector<bool>& Read() const { return FRead; }
  // Whether the receivers are absolute.
  bool Fixed() const { return FFixed; }
  // Whether any word was about the kind.
  bool Any() const { return FAny; }
  // The first word that set the flag though not all of it is understood
  // ("prefix", "fixRx", "fix=maybe"); empty when none.
  std::string_view OddFix() const { return FOddFix; }

private:
  std::vector<bool> FRead;
  bool FFixed = false;
  bool FAny = false;
  std::string_view FOddFix;
};
