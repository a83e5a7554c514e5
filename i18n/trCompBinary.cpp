// Binary language files: the reader. A record's description is read by the
// component streaming into a scratch copy of the component; what the copy
// then holds reaches the component through the same placing of texts as a
// text language file's, built whole before anything changes.
#include "i18n/trCompBinary.h"

#include "i18n/trCompExtended.h"
#include "i18n/trCompFileData.h"
#include "i18n/trCompLang.h"
#include "platform/classes/ByteReader.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StringList.h"
#include "platform/classes/Streams.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

// The text has 41 characters and the array 43 places, so the rest is zero bytes and the first 42
// bytes are the text with its closing zero.
const char TRBSignature[TRBSignatureSize + 1] = "TRB file: TtrLang binary translation data";

namespace {
[[noreturn]] void RaiseLanguageError(const std::string& Message) { throw ELanguageError(Message); }

std::string Num(size_t N) { return IntToStr(static_cast<Int64>(N)); }

// Key and texts of an entry whose fields end at D.
void SplitFields(const std::string& Entry, char D, std::string& Key, std::vector<std::string>& Texts) {
  // With "|" as D, "K|a||b|" gives key "K" and the texts "a", "" and "b". An empty text between
  // two delimiters is kept because its place tells the language, while the closing delimiter adds
  // no text. An entry without D is all key and has no texts.
  const size_t K = Entry.find(D);
  Key = Entry.substr(0, K);
  if (K == std::string::npos) return;
  size_t P = K + 1;
  while (P < Entry.size()) {
    size_t Q = Entry.find(D, P);
    if (Q == std::string::npos) Q = Entry.size();
    Texts.push_back(Entry.substr(P, Q - P));
    P = Q + 1;
  }
}
}  // namespace

// The signature is built with an explicit length. Taken as a plain C string it would stop at the
// zero byte, hold 41 bytes, and never equal the 42 that ReadRecord compares.
TTRBFileManager::TTRBFileManager()
    : FSignature(TRBSignature, TRBSignatureSize),
      FFixedLanguages(std::make_unique<TStringList>()),
      FOwnerNames(std::make_unique<TStringList>()) {
  // Ignoring duplicates works only in a sorted list, so both settings are needed for a name given
  // twice to be kept once.
  FFixedLanguages->SetSorted(true);
  FFixedLanguages->SetDuplicates(dupIgnore);
}

TTRBFileManager::~TTRBFileManager() { ClearComponents(); }

TStrings* TTRBFileManager::FixedLanguages() const { return FFixedLanguages.get(); }
TStrings* TTRBFileManager::OwnerNames() const { return FOwnerNames.get(); }

// A component with an owner is freed by that owner, so deleting it here as well would free it
// twice.
void TTRBFileManager::ClearComponents() {
  for (TComponent* C : FHeld)
    if (!C->Owner()) delete C;
  FHeld.clear();
}

// Each held component is copied by writing it to memory and reading it back as a new one. The copy
// is read without an owner, so Dest frees it in its own ClearComponents. What Dest held before is
// released first.
void TTRBFileManager::AssignTo(TPersistent* Dest) {
  auto* D = dynamic_cast<TTRBFileManager*>(Dest);
  if (!D) return;
  D->FSignature = FSignature;
  D->FFixedLanguages->Assign(FFixedLanguages.get());
  D->FOwnerNames->Assign(FOwnerNames.get());
  D->ClearComponents();
  for (TComponent* C : FHeld) {
    TMemoryStream M;
    WriteComponent(&M, C);
    M.SetPosition(0);
    D->HoldComponent(ReadComponent(&M, nullptr));
  }
}

// Works in stages: header, record table, description into a scratch copy, then the copy's lists
// into F. Data is assigned only at the very end, so an exception at an earlier stage leaves the
// caller's data as it was. When no record matches, the result is false, but the file's fixed
// languages are still taken.
bool TTRBFileManager::ReadRecord(TtrCustomLang* Target, const std::string& FormClassName, TStream* Stream,
                                 const std::string& Where, TLanguageFileData& Data) {
  // Record offsets count from the start of the stream, so reading begins there wherever the caller
  // left the position.
  Stream->SetPosition(0);
  TByteReader R(Stream, Where, RaiseLanguageError);
  // Exactly the signature's bytes: a file that is not a language file is
  // not searched for a zero byte.
  if (R.Size() < TRBSignatureSize || R.Text(TRBSignatureSize) != FSignature)
    throw ELanguageError(Where + ": Unrecognized stream format!");
  const Word N = R.U16();
  const Word L = R.U16();
  const std::string FixedText = TextFromFileBytes(R.Text(L));

  size_t Offset = 0;
  size_t RecordEnd = 0;
  bool Found = false;
  // The search ends at the first record with the wanted name; a later record of the same name is
  // not looked at.
  for (Integer I = 1; I <= N && !Found; ++I) {
    if (R.Remaining() < 2)
      R.Fail("record " + IntToStr(I) + " of " + IntToStr(N) + " lies past the end of the file (offset " +
             Num(R.Position()) + ", the file holds " + Num(R.Size()) + " bytes)");
    const size_t Start = R.Position();
    const Word K = R.U16();
    // The name and the 4-byte offset are checked together before either is read: a name of 10
    // bytes needs 14 more. Widening K to size_t keeps the sum in the type of Remaining().
    if (R.Remaining() < size_t(K) + 4)
      R.Fail("record " + IntToStr(I) + " of " + IntToStr(N) + " at offset " + Num(Start) + " is cut short: its " +
             IntToStr(K) + "-byte name and offset need " + Num(size_t(K) + 4) + " bytes, " + Num(R.Remaining()) +
             " are left");
    const std::string Name = R.Text(K);
    const Cardinal At = R.U32();
    // Class names are compared exactly, as the program spells its classes.
    if (Name != FormClassName) continue;
    Found = true;
    Offset = At;
    RecordEnd = R.Position();
  }
  // RecordEnd is the end of the matching record, not of the whole table, since the records after
  // it are not read. An offset equal to the file size is refused too, as nothing would be left to
  // read there.
  if (Found && (Offset < RecordEnd || Offset >= R.Size()))
    R.Fail("the description of " + FormClassName + " at offset " + Num(Offset) +
           " does not lie after its record and within the file (" + Num(RecordEnd) + ".." + Num(R.Size()) + ")");
  // Filling the fixed languages is put off into this step so that a description that fails to read
  // leaves the names of the previous file in place.
  auto TakeFixed = [&] {
    FFixedLanguages->Clear();
    TStringList Lines;
    Lines.SetText(FixedText);
    for (Integer I = 0; I < Lines.Count(); ++I)
      if (!Lines.Strings(I).empty()) FFixedLanguages->Add(Lines.Strings(I));
  };
  if (!Found) {
    TakeFixed();
    return false;
  }

  // The copy is made of Target's actual class, so that properties a descendant adds can be read
  // too. The class must be registered and derive from TtrCustomLang.
  const std::string TargetClass = Target->ClassName();
  TClass Class = GetClass(TargetClass);
  if (!Class || !Class->InheritsFrom(TtrCustomLang::StaticClass()))
    throw ELanguageError("Unable to obtain " + TargetClass + " class reference! Please be sure the class is registered.");

  // The copy stands on a scratch owner of its own (one translation
  // component per form); both go on every way out.
  auto Scratch = std::make_unique<TComponent>(nullptr);
  auto* Copy = dynamic_cast<TtrCustomLang*>(CreateComponent(Class, Scratch.get()));
  if (!Copy) throw ELanguageError("Unable to obtain " + TargetClass + " class reference! Please be sure the class is registered.");
  // A temporary copy is not added to a dispatcher's linked components, even if the description
  // names one.
  Copy->SetTemporaryCopy(true);
  Copy->SetDataOwnerClass(FormClassName);
  // Declared after Scratch, so it runs before Scratch is destroyed, while the copy still exists.
  TScopeGuard ClearCopy([&] { Copy->SetTemporaryCopy(false); });
  try {
    Stream->SetPosition(static_cast<Int64>(Offset));
    TReader Reader(Stream, 4096);
    Reader.SetRoot(Scratch.get());
    Reader.SetOwner(Scratch.get());
    // Handlers and components of the form the description was written on
    // are not here: a handler name reads as no handler, references are
    // never resolved, and a description holding other components is no
    // translation component's.
    bool Ignored = false;
    // Any handler name is answered with an empty handler and noted in Ignored, which the error
    // handler below looks at.
    Reader.SetOnFindMethod([&](TReader*, const std::string&, TMethod& Method, bool& Error) {
      Method = TEvent<void()>([] {}).Method();
      Error = false;
      Ignored = true;
    });
    // Only an error that follows an ignored handler name counts as handled. The flag is cleared at
    // once, so the next unrelated error still ends the reading.
    Reader.SetOnError([&](TReader*, const std::string&, bool& Handled) {
      Handled = Ignored;
      Ignored = false;
    });
    Reader.SetOnFindComponentClass([&](TReader*, const std::string& ClassName, TClass&) {
      throw ELanguageError("it holds a component (" + ClassName + "), which a translation component does not");
    });
    Reader.ReadSignature();
    Reader.ReadComponent(Copy);
  } catch (const Exception& E) {
    throw ELanguageError(Where + ": the description of " + FormClassName + " at offset " + Num(Offset) +
                         " cannot be read: " + E.Message());
  }
  // A component whose delimiter is the tab does not store it: its entries
  // come with tabs and the initial delimiter, as in a stored form.
  Copy->ConvertTabSeparatedData();

  // Read after the conversion above, which may change the delimiter the copy's entries are split
  // by.
  const char D = static_cast<char>(Copy->LangDelim());
  const char TargetDelim = static_cast<char>(Target->LangDelim());
  // Texts are split by the copy's delimiter but end up in lists that use Target's. With ";" in the
  // copy and "|" in Target, the single text "a|b" would later count as two and shift the languages
  // after it. With equal delimiters the splitting has already settled this.
  auto Check = [&](const std::string& What, const std::string& Key, const std::string& Text) {
    if (D != TargetDelim && Text.find(TargetDelim) != std::string::npos)
      throw ELanguageError(Where + ": the " + What + " entry \"" + Key + "\" of " + FormClassName +
                           " holds the byte that separates the languages (" +
                           IntToStr(Integer(static_cast<Byte>(TargetDelim))) + ")");
  };
  TLanguageFileData F;
  for (Integer I = 0; I < Copy->LangNames()->Count(); ++I) F.Names.push_back(Copy->LangNames()->Strings(I));
  for (Integer T = 0; T < StringsTypeCount; ++T) {
    TStrings* List = Copy->ListOfType(static_cast<TStringsType>(T));
    if (!List) continue;
    const std::string What = StringsTypeName(static_cast<TStringsType>(T)).substr(2);
    for (Integer I = 0; I < List->Count(); ++I) {
      TLanguageFileData::TEntry E;
      const std::string& Entry = List->Strings(I);
      SplitFields(Entry, D, E.Key, E.Texts);
      Check(What, E.Key, Entry);
      // MaxTexts becomes the largest number of texts in one entry, over the lists and the extended
      // items together.
      F.MaxTexts = std::max(F.MaxTexts, E.Texts.size());
      F.Types[static_cast<size_t>(T)].push_back(std::move(E));
    }
  }
  TtrExtendedItems* Items = Copy->ExtendedTranslations();
  for (Integer I = 0; I < Items->Count(); ++I) {
    const TtrExtendedItem* Item = Items->ItemAt(I);
    TLanguageFileData::TEntry E;
    E.Key = Item->Identifier();
    std::string Ignore;
    // Values holds texts without a key, so a delimiter is put in front to give SplitFields an
    // empty key to drop: "a|b|" becomes "|a|b|" and yields "a" and "b".
    SplitFields(std::string(1, D) + Item->Values(), D, Ignore, E.Texts);
    E.Kind = Item->PropertyType();
    // Key and values are joined without a delimiter because the check only looks for a single
    // byte, which joining cannot create.
    Check("Extended", E.Key, E.Key + Item->Values());
    F.MaxTexts = std::max(F.MaxTexts, E.Texts.size());
    F.Extended.push_back(std::move(E));
  }
  TakeFixed();
  for (const std::string& Name : F.Names) F.Fixed.push_back(FFixedLanguages->IndexOf(Name) >= 0);
  Data = std::move(F);
  return true;
}

bool TTRBFileManager::ReadRecordFromFile(TtrCustomLang* Target, const std::string& FormClassName,
                                         const std::string& FileName, TLanguageFileData& Data) {
  TFileStream S(FileName, fmOpenRead | fmShareDenyNone);
  return ReadRecord(Target, FormClassName, &S, FileName, Data);
}

// The record is read into a local first, so Target is touched only once the whole description has
// been read. The -1 stands where LoadTypeInto passes its single list type.
void TTRBFileManager::LoadFormData(TtrCustomLang* Target, const std::string& FormClassName, TStream* Stream,
                                   const std::string& Where) {
  if (!Target) return;
  TLanguageFileData F;
  if (!ReadRecord(Target, FormClassName, Stream, Where, F)) return;
  Target->TakeFileData(F, -1, true, true, true, Where);
}

void TTRBFileManager::LoadFormDataFromFile(TtrCustomLang* Target, const std::string& FormClassName,
                                           const std::string& FileName) {
  TFileStream S(FileName, fmOpenRead | fmShareDenyNone);
  LoadFormData(Target, FormClassName, &S, FileName);
}

// Target is checked before the file is opened, so a missing file raises no error when there is no
// list to fill.
void TTRBFileManager::LoadTypeInto(TStringsType Type, const std::string& FileName, const std::string& FormClassName,
                                   TtrCustomLang* Target, bool Clear) {
  if (!Target || !Target->Owner() || !Target->ListOfType(Type)) return;
  TLanguageFileData F;
  if (!ReadRecordFromFile(Target, FormClassName, FileName, F)) return;
  Target->TakeFileData(F, Type, false, false, Clear, FileName);
}
