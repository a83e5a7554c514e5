#pragma once
// The localisation's own ini store: a whole file held in memory as sections
// of "key=value" pairs kept sorted, loaded from and written back to text
// lines; and the two text routines the translation code uses everywhere (a
// skip-table substring search and the n-th field of a delimited text).
//
// Its abstract base lives in namespace MemIni: the platform has an ini class
// of the same name with another interface.
#include "platform/classes/Object.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TStrings;

// 1-based position of the first occurrence of Pattern in Text (bytes compared
// exactly), 0 when there is none, 1 for an empty pattern.
Integer SearchSubstring(std::string_view Pattern, std::string_view Text);
// Field 0 runs from the start to the first Delimiter; field n from just after
// the n-th delimiter to the next one or the end. A field past the last
// delimiter, or any field of an empty text, is empty. The text ends at its
// first zero byte.
std::string GetDelimitedField(std::string_view Text, Byte Delimiter, Integer FieldNumber);

// How the store writes Booleans.
inline constexpr const char* IniBoolTrue = "1";
inline constexpr const char* IniBoolFalse = "0";

// Larger files are refused: a language file is a few hundred kilobytes.
inline constexpr Int64 MaxMemIniFileSize = Int64(64) * 1024 * 1024;

namespace MemIni {

// Typed reads and writes over a few text operations; the file name is the
// one given at creation.
class TCustomIniFile : public TObject {
  SURVEY_CLASS(TCustomIniFile, TObject)
public:
  explicit TCustomIniFile(const std::string& AFileName) : FFileName(AFileName) {}
  ~TCustomIniFile() override = default;

  const std::string& FileName() const { return FFileName; }

  // The key's value, Default when the section or the key is missing.
  virtual std::string GetValue(const std::string& Section, const std::string& Key,
                               const std::string& Default) = 0;
  // Creates the section when missing; replaces the key's value or adds the key.
  virtual void SetValue(const std::string& Section, const std::string& Key, const std::string& Value) = 0;
  // Decimal, "$1F" or "0x1F"; Default for anything else, never an error.
  virtual Integer GetInteger(const std::string& Section, const std::string& Key, Integer Default);
  virtual void SetInteger(const std::string& Section, const std::string& Key, Integer Value);
  virtual bool GetBoolean(const std::string& Section, const std::string& Key, bool Default);
  virtual void SetBoolean(const std::string& Section, const std::string& Key, bool Value);
  // Dates, times and numbers in the formats of FormatSettings; Default when
  // missing or not convertible.
  virtual TDateTime GetDate(const std::string& Section, const std::string& Key, TDateTime Default);
  virtual TDateTime GetDateTime(const std::string& Section, const std::string& Key, TDateTime Default);
  virtual Double GetFloat(const std::string& Section, const std::string& Key, Double Default);
  virtual TDateTime GetTime(const std::string& Section, const std::string& Key, TDateTime Default);
  virtual void SetDate(const std::string& Section, const std::string& Key, TDateTime Value);
  virtual void SetDateTime(const std::string& Section, const std::string& Key, TDateTime Value);
  // Raises EConvertError for NaN and the infinities: no file gets such a value.
  virtual void SetFloat(const std::string& Section, const std::string& Key, Double Value);
  virtual void SetTime(const std::string& Section, const std::string& Key, TDateTime Value);
  // Clears Target, then the section's key names in key order.
  virtual void ListKeys(const std::string& Section, TStrings* Target) = 0;
  // Target becomes the section names in sorted order.
  virtual void ListSections(TStrings* Target) = 0;
  // Clears Target, then the section's values alone, item i for key i.
  virtual void ListValues(const std::string& Section, TStrings* Target) = 0;
  virtual void RemoveSection(const std::string& Section) = 0;
  // Removes the first matching key.
  virtual void RemoveKey(const std::string& Section, const std::string& Key) = 0;
  virtual void FlushToFile() = 0;

  // A section without keys counts as absent.
  bool HasSection(const std::string& Section);

private:
  std::string FFileName;
};

}  // namespace MemIni

// One value text of a key.
struct TMemIniValue {
  std::string Value;
};

// One section: its keys kept sorted ignoring case, equal keys accepted. A key
// added again stands in front of its equals, so a lookup finds the one added
// last and the keys of such a pair are written in reverse order of adding.
class TMemIniEntry : public TPersistent {
  SURVEY_CLASS(TMemIniEntry, TPersistent)
public:
  TMemIniEntry();
  ~TMemIniEntry() override;

  Integer KeyCount() const { return static_cast<Integer>(FKeys.size()); }
  // 0-based; raise ERangeError outside 0..KeyCount-1.
  const std::string& KeyAt(Integer Index) const;
  const std::string& ValueAt(Integer Index) const;
  // key "=" value
  std::string LineAt(Integer Index) const;
  // True with Index at the first match (the key added last).
  bool FindKey(const std::string& Key, Integer& Index) const;
  // Answers the index the key took.
  Integer AddKeyValue(const std::string& Key, const std::string& Value);
  // Splits Line at its first "=" (none: a key with an empty value; nothing
  // trimmed) and adds the pair.
  void AddLine(std::string_view Line);
  void DeleteKeyAt(Integer Index);
  void ClearKeys();
  // From a string list: its lines replace all keys, through AddLine.
  void Assign(TPersistent* Source) override;

private:
  struct TKey {
    std::string Name;
    std::string SortKey;  // case-blind collation key of Name
    TMemIniValue Value;
    UInt64 Seq;           // order of adding
  };
  // Lines added in bulk wait unsorted until someone looks: one sort per load
  // instead of one sorted insert per key.
  void EnsureSorted() const;
  void CheckIndex(Integer Index) const;

  mutable std::vector<TKey> FKeys;
  mutable bool FSorted = true;
  UInt64 FNextSeq = 0;
};

// The whole file in memory. Created from a file name (read when it exists) or
// empty for a store that only works on lines.
class TMemIniFile : public MemIni::TCustomIniFile {
  SURVEY_CLASS(TMemIniFile, MemIni::TCustomIniFile)
public:
  // Reads the file when the name is not empty and the file exists: UTF-8,
  // UTF-16 with its mark, anything else as Windows-1251. Raises EFOpenError
  // naming the file when it cannot be read or holds more than 64 MiB.
  explicit TMemIniFile(const std::string& AFileName = std::string());
  ~TMemIniFile() override;

  std::string GetValue(const std::string& Section, const std::string& Key,
                       const std::string& Default) override;
  void SetValue(const std::string& Section, const std::string& Key, const std::string& Value) override;
  void ListKeys(const std::string& Section, TStrings* Target) override;
  void ListSections(TStrings* Target) override;
  void ListValues(const std::string& Section, TStrings* Target) override;
  void RemoveSection(const std::string& Section) override;
  void RemoveKey(const std::string& Section, const std::string& Key) override;
  // Writes SaveToLines to the file through a temporary file renamed over it:
  // a failed write leaves the old file whole and raises EFWriteError naming it.
  void FlushToFile() override;

  // Replaces the whole content. Empty lines and lines beginning with ";" are
  // skipped, "[name]" starts a section (a repeated name continues the section
  // already read), other lines are keys of the current section; lines before
  // the first header are dropped.
  void LoadFromLines(TStrings* Lines);
  // The same for the lines of a text (ending at CR, LF or CR LF).
  void LoadFromText(std::string_view Text);
  // Appends "[name]", the section's lines and an empty line, per section.
  void SaveToLines(TStrings* Target);
  // The lines SaveToLines gives, each followed by CR LF, in one text.
  std::string SaveToText() const;
  // The section of that name, created when missing.
  TMemIniEntry* NewSection(const std::string& Name);
  void ClearAll();

  Integer SectionCount() const { return static_cast<Integer>(FSections.size()); }
  // The section of that name (ignoring case), nullptr when missing.
  TMemIniEntry* FindSection(const std::string& Name) const;

private:
  struct TSection {
    std::string Name;
    std::string SortKey;
    std::unique_ptr<TMemIniEntry> Entry;
  };
  // Index of the section, or of where it would go (Found false).
  size_t LowerBound(const std::string& SortKey, bool& Found) const;
  // One line of a load: Known maps the sort keys of the sections read so far
  // (views of their own keys: the sections' room is reserved before the load,
  // so they never move) to their places, Current is the section the line
  // belongs to.
  void LoadLine(std::string_view Line, std::unordered_map<std::string_view, size_t>& Known, TMemIniEntry*& Current);
  // Room for Headers sections at most, before a load.
  void ReserveForLoad(size_t Headers, std::unordered_map<std::string_view, size_t>& Known);

  std::vector<TSection> FSections;
};
