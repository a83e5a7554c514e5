#pragma once
// TStrings, the abstract list of strings with an object beside each, and
// TStringList, the list that keeps them, optionally sorted.
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <string>
#include <vector>

class TFiler;
class TReader;
class TWriter;
class TStream;

class TStrings : public TPersistent {
  SURVEY_CLASS(TStrings, TPersistent)
public:
  TStrings() = default;
  ~TStrings() override;

  virtual Integer Add(const std::string& S);
  virtual Integer AddObject(const std::string& S, TObject* AObject);
  void Append(const std::string& S) { Add(S); }
  virtual void Insert(Integer Index, const std::string& S) = 0;
  void InsertObject(Integer Index, const std::string& S, TObject* AObject);
  virtual void Delete(Integer Index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(Integer Index1, Integer Index2);
  virtual void Move(Integer CurIndex, Integer NewIndex);
  virtual Integer IndexOf(const std::string& S) const;
  // Index of the first "Name=..." line whose name matches, or -1.
  Integer IndexOfName(const std::string& Name) const;
  Integer IndexOfObject(TObject* AObject) const;
  void AddStrings(const TStrings* Strings);
  // Copies the strings, objects and text settings of another TStrings.
  void Assign(TPersistent* Source) override;
  // Same count and the same strings, compared exactly.
  bool Equals(const TStrings* Strings) const;

  // OnChanging fires once when the first bracket opens, OnChange once when
  // the last one closes; changes in between fire nothing.
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  virtual Integer Count() const = 0;
  std::string Strings(Integer Index) const { return Get(Index); }
  void SetStrings(Integer Index, const std::string& S) { Put(Index, S); }
  std::string operator[](Integer Index) const { return Get(Index); }
  TObject* Objects(Integer Index) const { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }

  // The part before the first separator; "" when the line has none.
  std::string Names(Integer Index) const;
  // The part after the first separator of the line named Name; "" when the
  // line or the separator is missing.
  std::string Values(const std::string& Name) const;
  // Sets the value of Name, adding the line when missing; an empty value
  // deletes the line.
  void SetValues(const std::string& Name, const std::string& Value);
  std::string ValueFromIndex(Integer Index) const;
  void SetValueFromIndex(Integer Index, const std::string& Value);
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }

  // Items joined by Delimiter; an item holding the delimiter, the quote
  // character or (unless StrictDelimiter) a blank or control character is
  // quoted with QuoteChar, quotes inside doubled.
  std::string DelimitedText() const;
  // Replaces the items by those of Value, split at Delimiter and (unless
  // StrictDelimiter) at blanks; QuoteChar quotes an item.
  void SetDelimitedText(const std::string& Value);
  // DelimitedText with ',' and '"' and blanks splitting, whatever the settings.
  std::string CommaText() const;
  void SetCommaText(const std::string& Value);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char Value) { FQuoteChar = Value; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

  // Every line followed by CR LF.
  virtual std::string Text() const;
  // Lines split at CR LF, LF or CR; a break at the very end adds no line.
  virtual void SetText(const std::string& Value);

  // Text of a file: UTF-8 (a byte order mark is dropped), UTF-16 with its
  // byte order mark, anything else read as Windows-1251.
  virtual void LoadFromFile(const std::string& FileName);
  virtual void LoadFromStream(TStream* Stream);
  // UTF-8 without a byte order mark, lines ended by CR LF.
  virtual void SaveToFile(const std::string& FileName) const;
  virtual void SaveToStream(TStream* Stream) const;

protected:
  void DefineProperties(TFiler* Filer) override;
  [[noreturn]] void Error(const std::string& Msg, Integer Data) const;
  virtual std::string Get(Integer Index) const = 0;
  virtual void Put(Integer Index, const std::string& S);
  virtual TObject* GetObject(Integer Index) const;
  virtual void PutObject(Integer Index, TObject* AObject);
  virtual void SetUpdateState(bool Updating);
  // <0, 0, >0; case-insensitive here, TStringList follows CaseSensitive.
  virtual Integer CompareStrings(const std::string& S1, const std::string& S2) const;
  // A sorted list cannot take a string at a chosen place.
  virtual bool KeepsOrder() const { return false; }

private:
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);
  std::string GetDelimited(char Delim, char Quote, bool Strict) const;
  void SetDelimited(const std::string& Value, char Delim, char Quote, bool Strict);

  Integer FUpdateCount = 0;
  char FNameValueSeparator = '=';
  char FDelimiter = ',';
  char FQuoteChar = '"';
  bool FStrictDelimiter = false;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Compares the items at Index1 and Index2 of List: <0, 0, >0.
using TStringListSortCompare = std::function<Integer(TStringList* List, Integer Index1, Integer Index2)>;

class TStringList : public TStrings {
  SURVEY_CLASS(TStringList, TStrings)
public:
  // With AOwnsObjects the list frees the objects of the lines it removes.
  explicit TStringList(bool AOwnsObjects = false) : FOwnsObjects(AOwnsObjects) {}
  ~TStringList() override;

  // On a sorted list Add puts S in its place; Duplicates decides what an
  // equal string does: dupIgnore answers the existing index, dupError raises
  // EStringListError, dupAccept adds it after its equals.
  Integer Add(const std::string& S) override;
  Integer AddObject(const std::string& S, TObject* AObject) override;
  // Raises EStringListError on a sorted list.
  void Insert(Integer Index, const std::string& S) override;
  void Delete(Integer Index) override;
  void Clear() override;
  void Exchange(Integer Index1, Integer Index2) override;
  Integer IndexOf(const std::string& S) const override;
  // Binary search of a sorted list: true when S is there, with Index at its
  // first occurrence; false with Index where S would go.
  virtual bool Find(const std::string& S, Integer& Index) const;
  // Stable: equal strings keep their order.
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  Integer Count() const override { return static_cast<Integer>(FList.size()); }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  const TNotifyEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }

protected:
  virtual void Changed();
  virtual void Changing();
  std::string Get(Integer Index) const override;
  void Put(Integer Index, const std::string& S) override;
  TObject* GetObject(Integer Index) const override;
  void PutObject(Integer Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;
  Integer CompareStrings(const std::string& S1, const std::string& S2) const override;
  bool KeepsOrder() const override { return FSorted; }
  virtual void InsertItem(Integer Index, const std::string& S, TObject* AObject);

private:
  struct TStringItem {
    std::string FString;
    TObject* FObject = nullptr;
  };
  void CheckIndex(Integer Index) const;
  void SortWith(const std::function<Integer(Integer, Integer)>& Compare);

  std::vector<TStringItem> FList;
  TDuplicates FDuplicates = dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};
