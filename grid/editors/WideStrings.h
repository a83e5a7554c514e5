#pragma once
// Lists of wide (UTF-16) strings with an object per entry, modelled on the
// 8-bit string list: batched updates, text as lines, a case-insensitive
// search, storage in stored forms and an 8-bit (UTF-8) view for code that
// knows only 8-bit lists. TUniComboStrings keeps its strings in a combo box.
#include "platform/classes/StringList.h"
#include "platform/rtl/Types.h"

#include <memory>
#include <string>
#include <vector>

class TWideStrings;
class TCustomComboBox;

// The 8-bit view of a wide list: every string in UTF-8.
class TAnsiStringsForWideStrings : public TStrings {
  SURVEY_CLASS(TAnsiStringsForWideStrings, TStrings)
public:
  explicit TAnsiStringsForWideStrings(TWideStrings* Owner) : FWide(Owner) {}
  Integer Count() const override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const std::string& S) override;

protected:
  std::string Get(Integer Index) const override;

private:
  TWideStrings* FWide;
};

class TWideStrings : public TPersistent {
  SURVEY_CLASS(TWideStrings, TPersistent)
public:
  TWideStrings();
  ~TWideStrings() override;

  virtual Integer Count() const = 0;
  WideString Strings(Integer Index) const { return Get(Index); }
  void SetStrings(Integer Index, const WideString& S) { Put(Index, S); }
  TObject* Objects(Integer Index) const { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }

  virtual Integer Add(const WideString& S);
  virtual Integer AddObject(const WideString& S, TObject* AObject);
  // Inside an update bracket, each string with its object (8-bit ones from UTF-8).
  virtual void AddStrings(const TStrings* Strings);
  virtual void AddStrings(const TWideStrings* Strings);
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Insert(Integer Index, const WideString& S) = 0;
  void InsertObject(Integer Index, const WideString& S, TObject* AObject);
  // Swaps the texts and the objects of two entries.
  virtual void Exchange(Integer Index1, Integer Index2);
  virtual void Move(Integer CurIndex, Integer NewIndex);
  // The first entry equal to S ignoring case (-1 when none).
  virtual Integer IndexOf(const WideString& S) const;
  // The same count and the same strings, compared exactly.
  bool Equals(const TWideStrings* Other) const;

  // Every string followed by CR LF.
  WideString Text() const { return GetTextStr(); }
  // Lines end at LF, VT, FF, CR (CR LF counts once), U+2028 and U+2029; the
  // text's end adds no empty line.
  void SetText(const WideString& Value) { SetTextStr(Value); }

  // The first BeginUpdate and the EndUpdate that closes the last bracket
  // call SetUpdateState.
  void BeginUpdate();
  void EndUpdate();

  // The locale IndexOf follows; the program compares in the user's
  // locale whatever this holds.
  Cardinal LocaleId() const { return FLocaleId; }
  virtual void SetLocaleId(Cardinal Value) { FLocaleId = Value; }

  TStrings* AnsiStrings() const { return FAnsiStrings.get(); }
  void SetAnsiStrings(TStrings* Value) { FAnsiStrings->Assign(Value); }

  void Assign(TPersistent* Source) override;

protected:
  void AssignTo(TPersistent* Dest) override;
  void DefineProperties(TFiler* Filer) override;
  virtual WideString Get(Integer Index) const = 0;
  virtual TObject* GetObject(Integer) const { return nullptr; }
  // Keeps the entry's object: deletes the entry and inserts S with it.
  virtual void Put(Integer Index, const WideString& S);
  virtual void PutObject(Integer, TObject*) {}
  virtual WideString GetTextStr() const;
  virtual void SetTextStr(const WideString& Value);
  virtual void SetUpdateState(bool) {}

private:
  void ReadStoredList(TReader* Reader);
  void WriteStoredList(TWriter* Writer);
  std::unique_ptr<TAnsiStringsForWideStrings> FAnsiStrings;
  Integer FUpdateCount = 0;
  Cardinal FLocaleId = 0;
};

// A wide list kept in memory (the stand-alone list of the editors and the
// tests).
class TWideStringList : public TWideStrings {
  SURVEY_CLASS(TWideStringList, TWideStrings)
public:
  Integer Count() const override { return static_cast<Integer>(FList.size()); }
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const WideString& S) override;

protected:
  WideString Get(Integer Index) const override;
  TObject* GetObject(Integer Index) const override;
  void PutObject(Integer Index, TObject* AObject) override;

private:
  void CheckIndex(Integer Index, bool AllowEnd = false) const;
  struct TItem {
    WideString S;
    TObject* Object = nullptr;
  };
  std::vector<TItem> FList;
};

// The wide items of a combo box: the box's own item list, in UTF-8.
class TUniComboStrings : public TWideStrings {
  SURVEY_CLASS(TUniComboStrings, TWideStrings)
public:
  explicit TUniComboStrings(TCustomComboBox* Combo) : FCombo(Combo) {}
  Integer Count() const override;
  Integer Add(const WideString& S) override;
  // Keeps the box's text.
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const WideString& S) override;
  Integer IndexOf(const WideString& S) const override;

protected:
  WideString Get(Integer Index) const override;
  TObject* GetObject(Integer Index) const override;
  void PutObject(Integer Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;

private:
  TCustomComboBox* FCombo;
};

// Case-insensitive comparison of wide texts: -1, 0 or 1.
Integer WideTextCompare(const WideString& A, const WideString& B);
