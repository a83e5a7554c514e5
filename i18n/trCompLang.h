#pragma once
// The translation component: a non-visual component on a form that keeps,
// per kind of text, a list of entries (a key, then one text per language,
// each followed by the delimiter byte) and writes the texts of the chosen
// language into the form's components. TtrLang is its published form.
#include "i18n/trCompTypes.h"
#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"
#include "platform/controls/Controls.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TFiler;
class TStream;
class TTestModeInfo;
class TTRBFileManager;
class TtrLangDispatcher;
class TtrExtendedItems;
class TtrStringsCollection;
class TtrDispatcherLink;
class TtrLangApplier;
class TtrLangFiles;
class TtrLangGatherer;
class TtrLangStoredData;
struct TLanguageFileData;

class TtrCustomLang : public TComponent {
  SURVEY_CLASS(TtrCustomLang, TComponent)
  // The binary reader fills a component from a file's record, the
  // dispatcher sets the languages of the components it links.
  friend class TTRBFileManager;
  friend class TtrLangDispatcher;
  // The topics' collaborators work on the component's settings and lists.
  friend class TtrLangApplier;
  friend class TtrLangFiles;
  friend class TtrLangGatherer;
  friend class TtrLangStoredData;

public:
  // Raises Exception "Only one TtrCustomLang component per Form/DataModule
  // allowed!" when the owner already holds one (before joining the owner).
  explicit TtrCustomLang(TComponent* AOwner);
  ~TtrCustomLang() override;

  // --- Settings published by every translation component ---
  const std::string& Version() const { return FVersion; }
  // Whatever is given, the version stays "1.0.0.0".
  void SetVersion(const std::string& Value);
  bool IsInheritedOwner() const { return FIsInheritedOwner; }
  void SetIsInheritedOwner(bool Value) { FIsInheritedOwner = Value; }
  TStrings* StringsTypes() const { return FStringsTypes.get(); }
  void SetStringsTypes(TStrings* Value);
  TStrings* SmartExcludeProps() const { return FSmartExcludeProps.get(); }
  void SetSmartExcludeProps(TStrings* Value);
  bool HandleResourceStrings() const { return FHandleResourceStrings; }
  void SetHandleResourceStrings(bool Value) { FHandleResourceStrings = Value; }
  Word ResourceLanguageIndex() const { return FResourceLanguageIndex; }
  // 1..NumOfLanguages outside loading, else ELanguageError naming both numbers.
  void SetResourceLanguageIndex(Word Value);
  bool UseInheritedData() const { return FUseInheritedData; }
  void SetUseInheritedData(bool Value) { FUseInheritedData = Value; }
  bool TranslateExtendedFirst() const { return FTranslateExtendedFirst; }
  void SetTranslateExtendedFirst(bool Value) { FTranslateExtendedFirst = Value; }
  bool UseDefaultLanguage() const { return FUseDefaultLanguage; }
  void SetUseDefaultLanguage(bool Value) { FUseDefaultLanguage = Value; }
  Integer DefaultLanguage() const { return FDefaultLanguage; }
  // Kept when outside 1..NumOfLanguages (no error).
  void SetDefaultLanguage(Integer Value);
  bool AutoSkipEmpties() const { return FAutoSkipEmpties; }
  // Turned on outside loading, gathers the form's texts again.
  void SetAutoSkipEmpties(bool Value);

  // --- The lists, one per string type (TtrLang publishes them) ---
  // A list setter copies the lines and applies that type's texts (outside
  // loading); DlgsCaptions only copies.
  TStrings* Captions() const { return FLists[stCaptions].get(); }
  void SetCaptions(TStrings* Value) { SetList(stCaptions, Value); }
  TStrings* Hints() const { return FLists[stHints].get(); }
  void SetHints(TStrings* Value) { SetList(stHints, Value); }
  TStrings* DisplayLabels() const { return FLists[stDisplayLabels].get(); }
  void SetDisplayLabels(TStrings* Value) { SetList(stDisplayLabels, Value); }
  TStrings* Fonts() const { return FLists[stFonts].get(); }
  void SetFonts(TStrings* Value) { SetList(stFonts, Value); }
  TStrings* MultiLines() const { return FLists[stMultiLines].get(); }
  void SetMultiLines(TStrings* Value) { SetList(stMultiLines, Value); }
  TStrings* DlgsCaptions() const { return FLists[stDlgsCaptions].get(); }
  void SetDlgsCaptions(TStrings* Value);
  TStrings* Strings() const { return FLists[stStrings].get(); }
  void SetStrings(TStrings* Value) { SetList(stStrings, Value); }
  TStrings* OtherStrings() const { return FLists[stOtherStrings].get(); }
  void SetOtherStrings(TStrings* Value) { SetList(stOtherStrings, Value); }
  TStrings* Locales() const { return FLists[stLocales].get(); }
  void SetLocales(TStrings* Value) { SetList(stLocales, Value); }
  TStrings* Collections() const { return FLists[stCollections].get(); }
  void SetCollections(TStrings* Value) { SetList(stCollections, Value); }
  TStrings* CharSets() const { return FLists[stCharSets].get(); }
  void SetCharSets(TStrings* Value) { SetList(stCharSets, Value); }

  // --- Languages ---
  Integer NumOfLanguages() const { return FNumOfLanguages; }
  // 1..255 (ELanguageError otherwise, also while loading). Fewer languages
  // cut every entry after its n-th text; LangNames follows the count.
  void SetNumOfLanguages(Integer Value);
  Integer ActiveLanguage() const { return FActiveLanguage; }
  // Selects and applies a language; outside 1..NumOfLanguages raises
  // ELanguageError at run time and is ignored while loading.
  void SetActiveLanguage(Integer Value);
  TStrings* LangNames() const { return FLangNames.get(); }
  // One name per language; the count becomes NumOfLanguages (entries stay).
  void SetLangNames(TStrings* Value);
  const std::string& Language() const { return FLanguage; }
  // Selects the language of that name (ELanguageError when LangNames lacks it).
  void SetLanguage(const std::string& Value);
  Byte LangDelim() const { return FLangDelim; }
  // Rewrites every entry with the new byte. Outside loading, bytes that would
  // break entries (0, LF, CR, 25, 26, ".", "[", "]", 128..255) and a byte that
  // already stands in an entry are refused with ELanguageError.
  void SetLangDelim(Byte Value);

  // The dispatcher that keeps this component on its languages and file
  // (linked once loading has finished); nullptr when none. Linking and
  // unlinking go through the dispatcher, across forms with free notification.
  TtrLangDispatcher* LangDispatcher() const;
  void SetLangDispatcher(TtrLangDispatcher* Value);

  bool ChangeLocales() const { return FChangeLocales; }
  // Turned on with Locales empty, adds the fifteen locale entries with the
  // values saved at construction.
  void SetChangeLocales(bool Value);
  const TNotifyEvent& OnChangeLanguage() const { return FOnChangeLanguage; }
  void SetOnChangeLanguage(TNotifyEvent Value) { FOnChangeLanguage = std::move(Value); }
  TStrings* DoNotTranslate() const { return FDoNotTranslate.get(); }
  void SetDoNotTranslate(TStrings* Value);
  TTranslateType TranslateType() const { return FTranslateType; }
  void SetTranslateType(TTranslateType Value) { FTranslateType = Value; }
  TtrLangOptions Options() const { return FOptions; }
  void SetOptions(TtrLangOptions Value);
  bool NeedAllDlgs() const { return FNeedAllDlgs; }
  void SetNeedAllDlgs(bool Value);
  TCursor ChangingCursor() const { return FChangingCursor; }
  void SetChangingCursor(TCursor Value) { FChangingCursor = Value; }
  TStrings* ExcludedProperties() const { return FExcludedProperties.get(); }
  void SetExcludedProperties(TStrings* Value);
  bool DoRaiseExceptions() const { return FDoRaiseExceptions; }
  void SetDoRaiseExceptions(bool Value) { FDoRaiseExceptions = Value; }

  // --- State that is not published ---
  // Captions and hints of action-linked components are translated too.
  bool TranslateActionLinked = false;
  // Removing a component at design time keeps its entries.
  bool KeepEntriesOnRemove = false;
  // A scratch copy made by a file reader: it neither completes loading nor applies.
  bool TemporaryCopy() const { return FTemporaryCopy; }
  void SetTemporaryCopy(bool Value) { FTemporaryCopy = Value; }
  bool BulkLoading() const;
  void SetBulkLoading(bool Value);
  // -1 for all types, else the type whose list was just replaced.
  Integer TypeToApply() const { return FTypeToApply; }
  // The process's format settings at construction, per locale key 1..15.
  const std::string& SavedLocale(Integer Key) const;
  // True when the owner has no "Font" of class TFont: other components' fonts
  // are then neither gathered nor applied.
  bool FontSwitch() const { return FFontSwitch; }
  // The one component that translates resource strings, nullptr when none.
  static TtrCustomLang* ResourceStringComponent();

  // --- Virtual operations, in their slot order ---
  // Takes a removed component's entries out of a list (design time).
  virtual void RemoveComponentEntries(TStrings* List, TComponent* Component, TStringsType Type,
                                      TOperation Operation);
  // True when StringsTypes holds the class name (ignoring case).
  virtual bool IsStringsClass(const std::string& AClassName);
  // Gathers the form's current texts into the lists (design time).
  virtual void CollectTexts();
  // Writes the active language's texts into the form; raises OnChangeLanguage.
  virtual void ApplyLanguage();
  // The list of a string type: the published string list named after it
  // ("Captions" for stCaptions); nullptr when there is none.
  virtual TStrings* ListOfType(TStringsType Type);

  // --- Field routines and property access ---
  // The component has that published property, of a kind in Kinds and, when
  // TypeName is given, of a type of that name (ignoring case).
  static bool HasProperty(const TObject* Component, const std::string& PropName, TTypeKinds Kinds,
                          const std::string& TypeName = std::string());
  // "" when there is no component or no such text property.
  std::string ReadStringPropertyByName(TObject* Component, const std::string& PropName);
  // Nothing when there is no component or no such text property.
  void WriteStringPropertyByName(TObject* Component, const std::string& PropName, const std::string& Text);
  // A wide-string property takes the text as UTF-16, any other as it is.
  void WriteStringProperty(TObject* Object, PPropInfo Prop, const std::string& Text);
  // The text of a string property, wide strings as UTF-8.
  std::string GetStringPropertyText(TObject* Object, PPropInfo Prop);
  // Name and character set of the object in the published "Font"; "" and 0 when none.
  std::string FontNameOf(TObject* Component);
  Integer FontCharsetOf(TObject* Component);

  // --- Dialog captions ---
  // Appends the fifteen message-dialog entries.
  void AddDefaultDialogEntries();
  // Grows DlgsCaptions to all 83 dialog keys or shrinks it back to fifteen,
  // after NeedAllDlgs.
  void AdjustDialogEntries();
  // Pads the entries of Strings, DlgsCaptions and Locales so that each has a
  // delimiter after its key and after every language's text.
  void CompleteKeyedLists();

  // --- Applying a language ---
  // Takes entries that match no component out of a list (into RemovedEntries).
  void TidyList(TStrings* List, TStringsType Type);
  // Writes the active language's texts of one list into the form.
  void ApplyList(TStrings* List, TStringsType Type);
  // Language N's text of the first entry keyed Key (ignoring case); "" when none.
  std::string FindEntryText(TStrings* List, const std::string& Key, Integer N);
  // The active language's text of entry Index ("" outside the list); with
  // Fallback an empty text gives the first language's.
  // With loUseExtCommonStrings, Locales and DlgsCaptions are read from the
  // lending component of the dispatcher (TtrLangDispatcher::LenderOf).
  std::string GetEntryText(TStrings* List, Integer Index, bool Fallback);
  // Target's lines become the comma text's items (sorting off meanwhile).
  static void CopyCommaText(TStrings* Target, const std::string& Text);
  // What tidying took out; nullptr until something was.
  TStrings* RemovedEntries() const;

  // --- Default language, test mode and character sets ---
  // Text N of an entry; with UseDefaultLanguage an empty text gives the
  // default language's.
  std::string GetLanguageText(const std::string& Entry, Byte Delim, Integer N) const;
  // The test-mode form of a text, with the linked settings (the text itself
  // when none are linked).
  std::string TestModeText(const std::string& Text) const;
  // The test-mode form of an entry's first text ("" when that is empty).
  std::string TestModeEntryText(const std::string& Entry, Byte Delim) const;
  // The test-mode settings of the dispatcher the component is linked to;
  // nullptr when none. Test mode is on while they are active.
  TTestModeInfo* TestModeInfo() const;
  void SetTestModeInfo(TTestModeInfo* Value);
  bool TestModeOn() const;
  // The link to the dispatcher and its test-mode settings, as the
  // component's tables read them.
  const TtrDispatcherLink& DispatcherLink() const { return *FLink; }
  // The active language's character set: the form's own CharSets entry, else 1.
  void DetermineCharset();
  Byte ActiveCharset() const { return FActiveCharset; }

  // --- String tables and identifiers ---
  TtrStringsCollection* IdentifierTable() const { return FIdentifierTable.get(); }
  TtrStringsCollection* ResourceStringTable() const { return FResourceStringTable.get(); }
  // Rebuilds a table from Strings and sorts it by SortKey.
  void FillStringTable(TtrStringsCollection* Table, Integer SortKey);
  // The active language's text of the entry keyed ID in List; see the source.
  // With loUseExtUDStrings (Strings) or loUseExtCommonStrings (DlgsCaptions,
  // Locales) the lookup runs in the lending component of the dispatcher.
  std::string TextByIdentifier(TStrings* List, const std::string& ID, bool Fallback);
  // Makes this component the one that translates resource strings (end of
  // loading, with HandleResourceStrings, when no other one does).
  void StartResourceStrings();

  // --- Translation data stored in the form ---
  void DefineStoredProperties(TFiler* Filer);
  // Whether the form writer stores "TranslationData": always without an
  // ancestor; with one, only when a list differs and UseInheritedData is off.
  bool TranslationDataNeeded(TFiler* Filer);
  // Appends the payload: per type a header line, then the entries, CR LF
  // after each, CR and LF inside entries written as bytes 25 and 26.
  void WriteTranslationData(TStream* Stream);
  // Reads a whole payload into the lists (merging into what an ancestor form
  // left when IsInheritedOwner). UTF-8 is taken as it is; other payloads are
  // decoded per language with the code page of the owner's CharSets entry.
  void ReadTranslationData(TStream* Stream);

  // --- Gathering the form's texts (design time; trCompGather.cpp) ---
  // Gathers one type from the owner's components.
  void CollectList(TStrings* List, TStringsType Type);
  // Stores Text as text K of the entry keyed Key (ignoring case), padding an
  // entry with fewer texts; nothing when there is no such entry.
  virtual void PutText(TStrings* List, const std::string& Text, Integer K, const std::string& Key);
  // The first entry tidying took out whose active (or else first) text is Text.
  std::string FindRemovedEntry(const std::string& Text);
  // Deletes the entries whose component or property no longer exists.
  void PurgeMissingProperties();

  // --- Extended translations ---
  TtrExtendedItems* ExtendedTranslations() const { return FExtended.get(); }
  // Copies the given items into the component's own collection.
  void SetExtendedTranslations(TtrExtendedItems* Value);
  // The object whose property a path's last segment names: the path steps
  // through class properties only, "[n]" being an item of a collection (n
  // digits within its count); nullptr when it does not resolve.
  TObject* ResolvePropertyOwner(const std::string& Identifier);
  // The property's value as text ("" when the path does not resolve); floats
  // with "." whatever the locale settings are.
  std::string GetPropertyText(const std::string& Identifier);
  // A text that does not convert leaves the property as it was.
  void SetPropertyText(const std::string& Identifier, const std::string& Text);
  // Writes every item's text of the active language into its property.
  void ApplyExtendedTranslations();
  // Takes the current property values into the active language's texts;
  // an item whose path no longer resolves goes.
  void StoreExtendedValues();
  // Every byte Old in the items' values becomes New.
  void ReplaceDelimiterInExtended(Byte Old, Byte New);
  // Each item takes the component its path begins at (the form for the
  // form's class name) and follows its renames; while designing, an item
  // whose component the form does not hold goes.
  void BindExtendedItems();

  // --- List maintenance ---
  // The list of the type whose name without "st" is Name (ignoring case).
  TStrings* ListByTypeName(const std::string& Name);
  // Takes the entries of one property of a component out of a list (all of a
  // collection's, the first match of other types).
  void RemoveKeyEntries(TStrings* List, const std::string& ComponentName, TStringsType Type,
                        const std::string& PropName);
  // Rewrites the keys of a renamed component (of the form: "T" + name) in every
  // list, DoNotTranslate and SmartExcludeProps, and its extended items' paths.
  virtual void RenameComponent(const std::string& OldName, const std::string& NewName);
  // Every byte Old in every entry and extended value becomes New.
  void ReplaceDelimiter(Byte Old, Byte New);
  // The property is listed in ExcludedProperties, the component's property in
  // SmartExcludeProps, or it is "Name".
  bool IsPropertyExcluded(const std::string& ComponentName, const std::string& PropName);
  // Takes DoNotTranslate's components' entries out of the lists (design time).
  void ApplyDoNotTranslate();

  // --- Text language files (ini form; a ".TRB" name is a binary file) ---
  // The delimiter text separates the languages inside a value. A file or
  // stream that is not a language file, holds more than 64 MiB or declares
  // more than 255 languages changes nothing: the file-level operations raise
  // an error naming the file, the stream loads answer -1 or false. Loads
  // keep the component's languages and place the file's texts by language
  // name (a language the component lacks is added; merges drop it); only a
  // whole-file load with clearing takes the file's languages and order.
  // Saving refuses a ".TRB" name, a file that holds something else and an
  // entry that would read back otherwise, naming them; nothing is written.
  virtual Integer LoadTypeFromStream(TStringsType Type, TStream* Stream, bool Clear);
  virtual Integer SaveTypeToStream(TStringsType Type, TStream* Stream, const std::string& Delimiter);
  virtual void LoadAllFromStream(TStream* Stream, bool Clear);
  virtual void SaveAllToStream(TStream* Stream, const std::string& Delimiter);
  virtual bool MergeTypeFromStream(TStringsType Type, TStream* Stream);
  virtual bool MergeAllFromStream(TStream* Stream);
  virtual bool MergeFromStream(TStream* Stream);
  void LoadExtendedFromStream(TStream* Stream, bool Clear);
  void SaveExtendedToStream(TStream* Stream, const std::string& Delimiter);
  void LoadExtendedFromFile(const std::string& FileName, bool Clear);
  void SaveExtendedToFile(const std::string& FileName, const std::string& Delimiter);
  // One language of the file, by its name, into the language of that name
  // (added when missing). A name the file lacks loads nothing; with
  // DoRaiseExceptions it raises ELanguageError "<name> not found in <file>".
  virtual void LoadLanguageTypeFromFile(TStringsType Type, const std::string& FileName,
                                        const std::string& LangName);
  virtual void LoadLanguageExtendedFromFile(const std::string& FileName, const std::string& LangName);
  virtual void LoadLanguageFromFile(const std::string& FileName, const std::string& LangName);
  // Target becomes the file's language names (nothing without an owner).
  void GetFileLanguageNames(const std::string& FileName, TStrings* Target);
  // --- Binary language files (".TRB", read only; the file-level loads
  // above and below take them too) ---
  // This form's record (found by the owner's class name): the component
  // takes its languages, lists and extended items, then shows the active
  // language. Nothing without an owner or when the file has no record of
  // the form; an error names the file and changes nothing. The linked
  // dispatcher's reader serves when the dispatcher reads the same file.
  void LoadFromBinaryFile(const std::string& FileName);
  // One type of this form's record, its texts placed by language name.
  void LoadTypeFromBinaryFile(TStringsType Type, const std::string& FileName, bool Clear = true);

  // -1 when the file does not exist, else the number of keys read.
  virtual Integer LoadTypeFromFile(TStringsType Type, const std::string& FileName, bool Clear);
  // The number of entries written; -1 when the type has no list.
  virtual Integer SaveTypeToFile(TStringsType Type, const std::string& FileName, const std::string& Delimiter);
  virtual void LoadAllFromFile(const std::string& FileName, bool Clear);
  // All types and the extended items, the file written once.
  virtual void SaveAllToFile(const std::string& FileName, const std::string& Delimiter);
  virtual Integer LoadStringsFromFile(const std::string& FileName, bool Clear);
  virtual Integer SaveStringsToFile(const std::string& FileName, const std::string& Delimiter);
  // As LoadAllFromFile, without applying the language.
  virtual void LoadFromFile(const std::string& FileName, bool Clear);
  // False when the file does not exist.
  virtual bool MergeTypeFromFile(TStringsType Type, const std::string& FileName);
  virtual bool MergeAllFromFile(const std::string& FileName);
  // Merges all, then applies the language.
  virtual bool MergeFromFile(const std::string& FileName);

  static void Publish(TPublisher<TtrCustomLang>& P);

protected:
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  bool IsDesigning() const { return ComponentState().Contains(csDesigning); }

  // Hooks the later topics fill: taking the entries of DoNotTranslate's
  // components out, applying ExcludedProperties, rebuilding the identifier
  // tables and linking to a dispatcher.
  virtual void RemoveDoNotTranslateEntries() { ApplyDoNotTranslate(); }
  // Empties or thins the lists after ExcludedProperties and SmartExcludeProps.
  virtual void ApplyExclusions();
  virtual void RebuildStringTables();
  virtual void LinkDispatcher();
  virtual void UnlinkDispatcher();

  // After the count fell below the active language: the last one is shown.
  void ClampActiveLanguage();

private:
  static TComponent* CheckSingleComponent(TComponent* AOwner);
  bool IsSmartExcludePropsStored() const { return FSmartExcludeProps->Count() > 0; }
  void SetList(TStringsType Type, TStrings* Value);
  void CheckLanguageCount(Integer Value) const;
  // The first entry of any list holding byte B: list name and key; false when none.
  bool FindByteInEntries(Byte B, std::string& ListName, std::string& Key);
  void ConvertTabSeparatedData();

  // Whether List's texts are taken from another component of the dispatcher
  // (Options), and that component: nullptr without a dispatcher or when no
  // other linked component has that list filled.
  bool TakesTextsElsewhere(TStrings* List) const;
  TtrCustomLang* TextLender(TStrings* List) const;
  // The lookups in this component's own list.
  std::string OwnEntryText(TStrings* List, Integer Index, bool Fallback);
  std::string OwnTextByIdentifier(TStrings* List, const std::string& ID, bool Fallback);
  void StopResourceStrings();
  static void InstallResourceStringHook();
  static void RemoveResourceStringHook();

  // While gathering, what tidying takes out is kept (an empty list) for the
  // gathering to find renamed components' translations; false drops it.
  void KeepRemovedEntries(bool Keep);
  // A binary file's record placed into the lists and extended items: the
  // file's languages taken (TakeNames, with Clear) or its texts placed by
  // language name (trCompFiles.cpp).
  void TakeFileData(const TLanguageFileData& F, Integer OnlyType, bool WithExtended, bool TakeNames, bool Clear,
                    const std::string& FileName);
  // A scratch copy read from a binary language file holds the stored data of
  // the record's form class.
  void SetDataOwnerClass(const std::string& Value);

  // The topics' collaborators, each with its own state: made on first use
  // and freed by the unit of its topic.
  struct TTopicFree {
    void operator()(TtrLangApplier* P) const;
    void operator()(TtrLangFiles* P) const;
    void operator()(TtrLangGatherer* P) const;
    void operator()(TtrLangStoredData* P) const;
  };
  TtrLangApplier& Applier();
  TtrLangFiles& Files();
  TtrLangGatherer& Gatherer();
  TtrLangStoredData& StoredData();
  std::unique_ptr<TtrLangApplier, TTopicFree> FApplier;
  std::unique_ptr<TtrLangFiles, TTopicFree> FFiles;
  std::unique_ptr<TtrLangGatherer, TTopicFree> FGatherer;
  std::unique_ptr<TtrLangStoredData, TTopicFree> FStoredData;

  std::array<std::unique_ptr<TStringList>, StringsTypeCount> FLists;
  std::unique_ptr<TtrExtendedItems> FExtended;
  std::unique_ptr<TtrStringsCollection> FIdentifierTable;
  std::unique_ptr<TtrStringsCollection> FResourceStringTable;
  std::unique_ptr<TtrDispatcherLink> FLink;
  Byte FActiveCharset = 1;
  std::unique_ptr<TStringList> FDoNotTranslate;
  std::unique_ptr<TStringList> FLangNames;
  std::unique_ptr<TStringList> FExcludedProperties;
  std::unique_ptr<TStringList> FStringsTypes;
  std::unique_ptr<TStringList> FSmartExcludeProps;
  std::array<std::string, LocaleKeyCount> FSavedLocales;

  std::string FVersion = "1.0.0.0";
  std::string FLanguage;
  Integer FNumOfLanguages = 1;
  Integer FActiveLanguage = 1;
  Integer FTypeToApply = -1;
  Integer FDefaultLanguage = 1;
  Word FResourceLanguageIndex = 1;
  Byte FLangDelim = 1;
  TCursor FChangingCursor = -1;
  TTranslateType FTranslateType = ttNoChange;
  TtrLangOptions FOptions;
  TNotifyEvent FOnChangeLanguage;
  bool FIsInheritedOwner = false;
  bool FHandleResourceStrings = false;
  bool FUseInheritedData = false;
  bool FTranslateExtendedFirst = false;
  bool FUseDefaultLanguage = false;
  bool FAutoSkipEmpties = false;
  bool FChangeLocales = false;
  bool FNeedAllDlgs = false;
  bool FDoRaiseExceptions = false;
  bool FTemporaryCopy = false;
  bool FFontSwitch = false;
};

// The published translation component placed on forms.
class TtrLang : public TtrCustomLang {
  SURVEY_CLASS(TtrLang, TtrCustomLang)
public:
  explicit TtrLang(TComponent* AOwner) : TtrCustomLang(AOwner) {}
  static void Publish(TPublisher<TtrLang>& P);

private:
  bool IsDoNotTranslateStored() const { return DoNotTranslate()->Count() > 0; }
  bool IsExcludedPropertiesStored() const { return ExcludedProperties()->Count() > 0; }
  bool IsExtendedTranslationsStored() const;
};
