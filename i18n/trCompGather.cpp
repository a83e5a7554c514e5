// Gathering a form's texts: every translated property of the form and its
// components gets an entry, and the texts shown become those of the active
// language. Runs while a form is designed (tests and tools set the flag).
#include "i18n/trCompGather.h"

#include "i18n/MemIni.h"
#include "i18n/trCompFields.h"
#include "i18n/trCompLang.h"
#include "i18n/trCompTables.h"
#include "i18n/trCompTestMode.h"
#include "i18n/trCompWalk.h"
#include "platform/classes/Collection.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypInfo.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

namespace {
// Indexed by TStringsType through TypeProps[Type], so the order must follow stCaptions, stHints,
// stDisplayLabels and stFonts. The dotted types hold the property name in their keys and must not
// index it.
const char* const TypeProps[] = {"Caption", "Hint", "DisplayLabel", "Font"};

// A value that the table doesn't list is stored as DEFAULT_CHARSET, so an entry never starts with
// an empty character set.
std::string CharsetName(Byte Value) {
  for (const TCharsetName& N : CharsetNames)
    if (N.Value == Value) return N.Name;
  return "DEFAULT_CHARSET";
}

// Null when there is no "Font" property, when it isn't an object, or when the object held isn't a
// TFont; callers treat all three as "nothing to gather".
TFont* FontIn(TObject* C) {
  PPropInfo P = FindProp(C, "Font");
  return P && P->Kind() == tkClass ? dynamic_cast<TFont*>(ObjectPropertyValue(C, P)) : nullptr;
}

// A text that can't be written back could never be shown in another language, so read-only
// properties don't count.
bool IsTextProperty(PPropInfo P) { return ReadWrite(P) && trStringKinds.Contains(P->Kind()); }

// Judged by the object held at this moment, not by the declared type: a property that is null now
// is no string list.
bool IsStringsProperty(TObject* C, PPropInfo P) {
  return P && P->Kind() == tkClass && dynamic_cast<TStrings*>(ObjectPropertyValue(C, P)) != nullptr;
}

// The delimiter is part of the prefix, so that "Label1" doesn't match the entry of "Label10".
// Gives the first match, or -1.
Integer EntryIndex(TStrings* List, const std::string& Key, char D) {
  const std::string Prefix = Key + D;
  for (Integer I = 0; I < List->Count(); ++I)
    if (StartsStr(Prefix, List->Strings(I))) return I;
  return -1;
}
}  // namespace

// Replaces text K (counted from 1) in the first entry of Key. Nothing is added when Key has no
// entry, so callers insert one beforehand.
void TtrCustomLang::PutText(TStrings* List, const std::string& Text, Integer K, const std::string& Key) {
  if (!List || K < 1) return;
  // At run time the identifier tables hold items filled from this list; the key's item is dropped
  // from both so that the old text doesn't outlive the change.
  if (List == Strings() && !IsDesigning()) {
    for (TtrStringsCollection* Table : {FIdentifierTable.get(), FResourceStringTable.get()}) {
      const Integer I = Table ? Table->IndexOfID(Key) : -1;
      if (I >= 0) Table->Delete(I);
    }
  }
  const char D = static_cast<char>(FLangDelim);
  for (Integer I = 0; I < List->Count(); ++I) {
    std::string E = List->Strings(I);
    size_t Pos = E.find(D);
    // Without a delimiter Pos is npos and substr takes the whole line, so a bare key matches too
    // and gets its delimiter below.
    if (!SameText(std::string_view(E).substr(0, Pos), Key)) continue;
    if (Pos == std::string::npos) {
      E += D;
      Pos = E.size() - 1;
    }
    // Pos stands on the delimiter before text 1; missing texts are padded so
    // that the text lands in language K.
    for (Integer N = 1; N < K; ++N) {
      // With = as the delimiter, K = 3 and "Key=One=": the first pass moves Pos to the second =,
      // the next finds no more and appends one, giving "Key=One==". The text then lands as
      // "Key=One==Three=".
      const size_t Next = E.find(D, Pos + 1);
      if (Next == std::string::npos) {
        E += D;
        Pos = E.size() - 1;
      } else {
        Pos = Next;
      }
    }
    const size_t Start = Pos + 1, End = E.find(D, Start);
    // A last text without a closing delimiter is replaced up to the end of the line and closed, so
    // a later call can find where it stops.
    if (End == std::string::npos) E = E.substr(0, Start) + Text + D;
    else E.replace(Start, End - Start, Text);
    List->SetStrings(I, E);
    return;
  }
}

// Looks for an entry whose text in the active language equals Text, falling back to text 1 where
// that language is untranslated. The first match wins and is returned whole, key included; an
// empty Text would match unrelated entries and finds nothing.
std::string TtrCustomLang::FindRemovedEntry(const std::string& Text) {
  TStrings* Removed = RemovedEntries();
  if (!Removed || Text.empty()) return {};
  for (Integer I = 0; I < Removed->Count(); ++I) {
    const std::string& E = Removed->Strings(I);
    std::string T = GetDelimitedField(E, FLangDelim, FActiveLanguage);
    if (T.empty()) T = GetDelimitedField(E, FLangDelim, 1);
    if (T == Text) return E;
  }
  return {};
}

// --- The component's side -----------------------------------------------------------------

void TtrCustomLang::TTopicFree::operator()(TtrLangGatherer* P) const { delete P; }

// Made on first use and kept for later calls; it works on this component through a reference.
TtrLangGatherer& TtrCustomLang::Gatherer() {
  if (!FGatherer) FGatherer.reset(new TtrLangGatherer(*this));
  return *FGatherer;
}

void TtrCustomLang::CollectTexts() { Gatherer().CollectTexts(); }

void TtrCustomLang::CollectList(TStrings* List, TStringsType Type) { Gatherer().CollectList(List, Type); }

void TtrCustomLang::PurgeMissingProperties() { Gatherer().PurgeMissingProperties(); }

// --- The gatherer -------------------------------------------------------------------------

TtrLangGatherer::TtrLangGatherer(TtrCustomLang& Lang) : FLang(Lang) {}

// The owner's own texts go first because their entries belong at index 0 of their lists. The
// component lists follow, each tidied before it is gathered, and the purge comes after them, when
// the surviving entries are known.
void TtrLangGatherer::CollectTexts() {
  // Only while the form is designed: a running program never gathers.
  if (FLang.FTemporaryCopy || !FLang.Owner() || !FLang.IsDesigning()) return;
  // Lookups such as OwnTextByIdentifier raise on a missing identifier while this flag is set; it
  // is off during the run, and the guard puts the former value back on every way out.
  const bool Raise = FLang.FDoRaiseExceptions;
  FLang.FDoRaiseExceptions = false;
  TScopeGuard Restore([&] {
    FLang.FDoRaiseExceptions = Raise;
    FLang.KeepRemovedEntries(false);
  });
  // One try covers all the steps: the first exception ends the run. Entries gathered until then
  // stay, but the later lists, the purge and StoreExtendedValues are skipped.
  try {
    CollectOwnerText(stCaptions, "Caption");
    CollectOwnerText(stHints, "Hint");
    CollectOwnerFont();
    FLang.KeepRemovedEntries(true);
    // Tidying must come before gathering: GatherValue can hand the translations of a removed entry
    // to a renamed component only if the old entry has already left the list.
    auto Step = [&](TStringsType T) {
      FLang.TidyList(FLang.ListOfType(T), T);
      CollectList(FLang.ListOfType(T), T);
      FLang.KeepRemovedEntries(true);
    };
    // An excluded property skips its whole step, so its list is neither tidied nor extended here.
    for (TStringsType T : {stCaptions, stHints, stDisplayLabels})
      if (!InList(FLang.FExcludedProperties.get(), TypeProps[T])) Step(T);
    if (!InList(FLang.FExcludedProperties.get(), "Font") && !FLang.FFontSwitch) {
      Step(stFonts);
      // The character sets wait until the font step is over, because that step still looks up a
      // renamed component's old entry in CharSets to copy its texts.
      FLang.TidyList(FLang.CharSets(), stFonts);  // tidied as FLang.Fonts: the form's own entry first
      FLang.KeepRemovedEntries(true);
    }
    Step(stMultiLines);
    Step(stOtherStrings);
    Step(stCollections);
    PurgeMissingProperties();
    FLang.StoreExtendedValues();
  } catch (const Exception&) {
    // A property that fails to read leaves the rest gathered.
  }
}

// Keeps the form's entry at index 0, keyed by class name rather than by component name, and brings
// its active text up to date.
void TtrLangGatherer::CollectOwnerText(TStringsType Type, const char* PropName) {
  TComponent* Form = FLang.Owner();
  TStrings* List = FLang.ListOfType(Type);
  PPropInfo P = FindProp(Form, PropName);
  if (!List || !P || !trStringKinds.Contains(P->Kind())) return;
  const std::string Cls = Form->ClassName();
  // A "Class.Property" exclusion deletes the entries already there, while the general exclusions
  // below just stop gathering and leave them.
  if (InList(FLang.FSmartExcludeProps.get(), Cls + "." + PropName)) {
    FLang.RemoveKeyEntries(List, Cls, Type, PropName);
    return;
  }
  if (InList(FLang.FExcludedProperties.get(), PropName) || InList(FLang.FDoNotTranslate.get(), Cls)) return;
  const std::string Value = FLang.GetStringPropertyText(Form, P);
  if (FLang.FAutoSkipEmpties && Value.empty()) return;
  const char D = static_cast<char>(FLang.FLangDelim);
  if (List->Count() > 0) {
    const std::string First = List->Strings(0);
    const std::string Key = First.substr(0, First.find(D));
    // Recognises the form's entry under a former key. If class TForm1 became TMainForm and the
    // caption is still "Orders", "TForm1=Orders=Commandes=" is rekeyed to
    // "TMainForm=Orders=Commandes=". An entry under the form's Name is rekeyed whatever its text.
    const bool Other = Key != Cls && Key != Form->Name();
    if ((Other && !Value.empty() && GetDelimitedField(First, FLang.FLangDelim, 1) == Value) ||
        (!Form->Name().empty() && Key == Form->Name()))
      List->SetStrings(0, Cls + First.substr(Key.size()));
  }
  const std::string Key0 = List->Count() > 0 ? List->Strings(0).substr(0, List->Strings(0).find(D)) : std::string();
  // A new entry closes every text with a delimiter: for three languages and "Orders" it reads
  // "TMainForm=Orders===", that is text 1 and two empty ones.
  if (List->Count() == 0 || (Key0 != Cls && Key0 != Form->Name()))
    List->Insert(0, Cls + D + Value + std::string(static_cast<size_t>(FLang.FNumOfLanguages), D));
  // Index 0 is the form's entry by now, whether found, rekeyed or inserted.
  const std::string Now = GetDelimitedField(List->Strings(0), FLang.FLangDelim, FLang.FActiveLanguage);
  // An untranslated text of another language stays empty.
  if (Now != Value && (!Now.empty() || FLang.FActiveLanguage == 1))
    FLang.PutText(List, Value, FLang.FActiveLanguage, Cls);
}

void TtrLangGatherer::CollectOwnerFont() {
  TComponent* Form = FLang.Owner();
  TFont* F = FontIn(Form);
  if (!F) return;
  const std::string Cls = Form->ClassName();
  const char D = static_cast<char>(FLang.FLangDelim);
  if (InList(FLang.FSmartExcludeProps.get(), Cls + ".Font")) {
    FLang.RemoveKeyEntries(FLang.Fonts(), Cls, stFonts, "Font");
    FLang.RemoveKeyEntries(FLang.CharSets(), Cls, stFonts, "Font");
    return;
  }
  if (InList(FLang.FExcludedProperties.get(), "Font") || InList(FLang.FDoNotTranslate.get(), Cls)) return;
  // Afterwards index 0 is certain to be the class's entry, which the read of Strings(0) below
  // relies on.
  if (EntryIndex(FLang.Fonts(), Cls, D) != 0) {
    const Integer Old = EntryIndex(FLang.Fonts(), Cls, D);
    if (Old > 0) FLang.Fonts()->Delete(Old);
    FLang.Fonts()->Insert(0, Cls + D + F->Name() + std::string(static_cast<size_t>(FLang.FNumOfLanguages), D));
  }
  const std::string Now = GetDelimitedField(FLang.Fonts()->Strings(0), FLang.FLangDelim, FLang.FActiveLanguage);
  if (Now != F->Name() && (!Now.empty() || FLang.FActiveLanguage == 1))
    FLang.PutText(FLang.Fonts(), F->Name(), FLang.FActiveLanguage, Cls);
  // Excluding "Charset" alone still lets the font name be gathered above.
  if (InList(FLang.FExcludedProperties.get(), "Charset")) return;
  // The form's character set: its entry is kept first with the texts it
  // has; a new one holds the font's character set as its first text.
  const Integer Old = EntryIndex(FLang.CharSets(), Cls, D);
  if (Old > 0) FLang.CharSets()->Move(Old, 0);
  else if (Old < 0)
    FLang.CharSets()->Insert(
        0, Cls + D + CharsetName(F->Charset()) + std::string(static_cast<size_t>(FLang.FNumOfLanguages), D));
}

// Three outcomes: an existing entry is updated, a removed entry with the same text is revived
// under the new key, or a fresh entry is added. Only the revival returns a key, which the font
// step uses to find the matching character set.
std::string TtrLangGatherer::GatherValue(TStrings* List, TStringsType Type, TComponent* C, const std::string& Key,
                                         const std::string& Value) {
  const char D = static_cast<char>(FLang.FLangDelim);
  const Integer I = EntryIndex(List, Key, D);
  if (I >= 0) {
    // CollectList may also be called outside design; entries that exist are then left alone.
    if (!FLang.IsDesigning()) return {};
    const std::string Now = GetDelimitedField(List->Strings(I), FLang.FLangDelim, FLang.FActiveLanguage);
    // With language 2 active, "Button1=Open==" and "Open" shown, text 2 stays empty; storing
    // "Open" there would make a missing translation look done.
    if (Now != Value && (!Now.empty() || FLang.FActiveLanguage == 1))
      FLang.PutText(List, Value, FLang.FActiveLanguage, Key);
    return {};
  }
  // Reached just for a key without an entry: an action-linked component gets no new caption or
  // hint entry, but one it already has is still updated above.
  if ((Type == stCaptions || Type == stHints) && !FLang.TranslateActionLinked && C && ActionLinked(C)) return {};
  const std::string Removed = FLang.FindRemovedEntry(Value);
  if (!Removed.empty()) {
    // If Button1 was renamed btnOpen, the removed "Button1=Open=Ouvrir=" comes back as
    // "btnOpen=Open=Ouvrir=", and "Button1" is returned.
    const size_t P = Removed.find(D);
    List->Add(Key + Removed.substr(P));
    return Removed.substr(0, P);
  }
  if (FLang.FAutoSkipEmpties && Value.empty()) return {};
  List->Add(Key + D + Value + std::string(static_cast<size_t>(FLang.FNumOfLanguages), D));
  return {};
}

// Walks the components the form owns and sends each to the step for Type. List receives the
// captions, hints, display labels and multi-line texts; the other steps write to the component's
// own lists, whatever List is.
void TtrLangGatherer::CollectList(TStrings* List, TStringsType Type) {
  TComponent* Form = FLang.Owner();
  if (!List || !Form) return;
  const char D = static_cast<char>(FLang.FLangDelim);
  // The form isn't among its own components, so its other texts are gathered here, under its class
  // name.
  if (Type == stOtherStrings) CollectOtherStrings(Form, Form->ClassName());
  for (Integer N = 0; N < Form->ComponentCount(); ++N) {
    TComponent* C = Form->Components(N);
    const std::string Name = C->Name();
    // A component without a name has no key. FDoNotTranslate holds component names and, after a
    // "!", class names: "!TEdit" leaves out each component whose class name is TEdit.
    if (Name.empty() || dynamic_cast<TtrCustomLang*>(C) || InList(FLang.FDoNotTranslate.get(), Name) ||
        InList(FLang.FDoNotTranslate.get(), "!" + C->ClassName()))
      continue;
    switch (Type) {
      case stCaptions:
      case stHints:
      case stDisplayLabels: {
        const char* PropName = TypeProps[Type];
        PPropInfo P = FindProp(C, PropName);
        if (!P || !trStringKinds.Contains(P->Kind())) break;
        // Tested before the read-write check, so that excluding a property also clears the entry
        // of one that can't be written.
        if (FLang.IsPropertyExcluded(Name, PropName)) {
          FLang.RemoveKeyEntries(List, Name, Type, PropName);
          break;
        }
        if (!ReadWrite(P)) break;
        const std::string Value = FLang.GetStringPropertyText(C, P);
        if (Type == stCaptions && dynamic_cast<TMenuItem*>(C) && Value == "-") break;  // a separator
        GatherValue(List, Type, C, Name, Value);
        break;
      }
      case stFonts: {
        TFont* F = FontIn(C);
        if (!F) break;
        // A component that takes its parent's font has no font of its own to translate, so entries
        // left from before are removed from both lists.
        if (FLang.IsPropertyExcluded(Name, "Font") || UsesParentFont(C)) {
          FLang.RemoveKeyEntries(FLang.Fonts(), Name, stFonts, "Font");
          FLang.RemoveKeyEntries(FLang.CharSets(), Name, stFonts, "Font");
          break;
        }
        const std::string Renamed = GatherValue(FLang.Fonts(), stFonts, C, Name, F->Name());
        // The character sets are translated texts of their own: an existing
        // entry stays as it is, a renamed component takes its old entry's.
        if (!FLang.IsPropertyExcluded(Name, "Charset") && EntryIndex(FLang.CharSets(), Name, D) < 0) {
          // Renamed is the component's former name, and its character set entry is still in the
          // list because CharSets is tidied after this step.
          const Integer Old = Renamed.empty() ? -1 : EntryIndex(FLang.CharSets(), Renamed, D);
          if (Old >= 0) {
            const std::string& E = FLang.CharSets()->Strings(Old);
            // The new line is built in full before Add runs, so E isn't read after the list has
            // grown.
            FLang.CharSets()->Add(Name + E.substr(E.find(D)));
          } else {
            FLang.CharSets()->Add(Name + D + CharsetName(F->Charset()) +
                                  std::string(static_cast<size_t>(FLang.FNumOfLanguages), D));
          }
        }
        break;
      }
      case stMultiLines: {
        // Compared by exact class name: a descendant with another name is still gathered.
        if (C->ClassName() == "TFormStorage") break;
        const TtrPropInfoList Props(C, {tkClass});
        for (Integer K = 0; K < Props.Count(); ++K) {
          PPropInfo P = Props.Items(K);
          TObject* Held = ObjectPropertyValue(C, P);
          auto* Lines = dynamic_cast<TStrings*>(Held);
          // Its lists get keys of three parts, such as "Combo1.Properties.Items", which the purge
          // takes apart in the same way.
          if (P->Name == "Properties" && Held && !Lines) {
            // String lists of a "Properties" object, one level down.
            const TtrPropInfoList Inner(Held, {tkClass});
            for (Integer J = 0; J < Inner.Count(); ++J) {
              auto* InnerLines = dynamic_cast<TStrings*>(ObjectPropertyValue(Held, Inner.Items(J)));
              if (!InnerLines || !ReadWrite(Inner.Items(J)) || FLang.IsPropertyExcluded(Name, Inner.Items(J)->Name))
                continue;
              GatherValue(List, Type, C, Name + ".Properties." + Inner.Items(J)->Name, InnerLines->CommaText());
            }
            continue;
          }
          if (!Lines) continue;
          if (FLang.IsPropertyExcluded(Name, P->Name)) {
            FLang.RemoveKeyEntries(List, Name, Type, P->Name);
            continue;
          }
          if (!ReadWrite(P)) continue;
          // CommaText packs the lines into one, as an entry is a single line of the list.
          GatherValue(List, Type, C, Name + "." + P->Name, Lines->CommaText());
        }
        break;
      }
      case stOtherStrings:
        CollectOtherStrings(C, Name);
        break;
      case stCollections:
        CollectCollections(C);
        break;
      default:
        break;
    }
  }
}

// Keys are "Name.Property", or "Name.Property.Inner" for a text inside a held object. For the
// form, Name is its class name.
void TtrLangGatherer::CollectOtherStrings(TComponent* C, const std::string& Name) {
  TStrings* List = FLang.OtherStrings();
  const TtrPropInfoList Props(C, trPropertyKinds);
  for (Integer K = 0; K < Props.Count(); ++K) {
    PPropInfo P = Props.Items(K);
    const std::string& PropName = P->Name;
    // Captions, hints and display labels have lists of their own, and "Name" is the component's
    // identifier, not a text to show.
    if (PropName == "Name" || PropName == "Caption" || PropName == "Hint" || PropName == "DisplayLabel") continue;
    // A control's "Text" is its caption under another name.
    if (PropName == "Text" && FindProp(C, "Caption")) continue;
    if (trStringKinds.Contains(P->Kind())) {
      if (FLang.IsPropertyExcluded(Name, PropName)) {
        FLang.RemoveKeyEntries(List, Name, stOtherStrings, PropName);
        continue;
      }
      if (IsTextProperty(P))
        GatherValue(List, stOtherStrings, C, Name + "." + PropName, FLang.GetStringPropertyText(C, P));
      continue;
    }
    if (P->Kind() != tkClass || FLang.IsPropertyExcluded(Name, PropName)) continue;
    // One level of owned objects (not components, fonts, lists or collections).
    TObject* Held = ObjectPropertyValue(C, P);
    // Fonts, string lists and collections are covered by other steps, and a component held here
    // may be one that is gathered under its own name.
    if (!Held || dynamic_cast<TComponent*>(Held) || dynamic_cast<TFont*>(Held) || dynamic_cast<TStrings*>(Held) ||
        dynamic_cast<TCollection*>(Held))
      continue;
    const TtrPropInfoList Inner(Held, trPropertyKinds);
    for (Integer J = 0; J < Inner.Count(); ++J) {
      PPropInfo IP = Inner.Items(J);
      // The exclusion is asked for the component with the inner property's name, so the holding
      // property isn't part of the test.
      if (!IsTextProperty(IP) || IP->Name == "Name" || FLang.IsPropertyExcluded(Name, IP->Name)) continue;
      GatherValue(List, stOtherStrings, C, Name + "." + PropName + "." + IP->Name,
                  FLang.GetStringPropertyText(Held, IP));
    }
  }
}

void TtrLangGatherer::CollectCollections(TComponent* C) {
  const std::string Name = C->Name();
  const TtrPropInfoList Props(C, {tkClass});
  for (Integer K = 0; K < Props.Count(); ++K) {
    PPropInfo P = Props.Items(K);
    auto* Items = dynamic_cast<TCollection*>(ObjectPropertyValue(C, P));
    if (!Items || FLang.IsPropertyExcluded(Name, P->Name)) continue;
    for (Integer I = 0; I < Items->Count(); ++I) {
      TCollectionItem* Item = Items->Items(I);
      // Keys read like "ListView1.Columns[0].Caption". The index is the item's position, so an
      // item that is moved meets the entry of its new place.
      const std::string Head = Name + "." + P->Name + "[" + IntToStr(I) + "]";
      const TtrPropInfoList ItemProps(Item, trPropertyKinds);
      for (Integer J = 0; J < ItemProps.Count(); ++J) {
        PPropInfo IP = ItemProps.Items(J);
        if (FLang.IsPropertyExcluded(Name, IP->Name)) continue;
        if (IsTextProperty(IP)) {
          GatherValue(FLang.Collections(), stCollections, C, Head + "." + IP->Name,
                      FLang.GetStringPropertyText(Item, IP));
        } else if (IsStringsProperty(Item, IP) && ReadWrite(IP)) {
          // Applied back as text lines.
          GatherValue(FLang.Collections(), stCollections, C, Head + "." + IP->Name,
                      dynamic_cast<TStrings*>(ObjectPropertyValue(Item, IP))->Text());
        }
      }
    }
  }
}

void TtrLangGatherer::PurgeMissingProperties() {
  TComponent* Form = FLang.Owner();
  if (!Form) return;
  const char D = static_cast<char>(FLang.FLangDelim);
  // The first value selects the list, the second the kind of property its keys must fit: character
  // set entries have no property checked for themselves and stand or fall with "Font".
  const std::pair<TStringsType, TStringsType> Lists[] = {
      {stCaptions, stCaptions}, {stHints, stHints},           {stDisplayLabels, stDisplayLabels},
      {stFonts, stFonts},       {stCharSets, stFonts},        {stMultiLines, stMultiLines},
      {stOtherStrings, stOtherStrings}, {stCollections, stCollections}};
  for (const auto& [ListType, Type] : Lists) {
    TStrings* List = FLang.ListOfType(ListType);
    if (!List) continue;
    const bool Dotted = Type == stMultiLines || Type == stOtherStrings || Type == stCollections;
    // Runs backwards so that a deletion doesn't shift entries still to be visited.
    for (Integer I = List->Count() - 1; I >= 0; --I) {
      const std::string Entry = List->Strings(I);
      const std::string Key = Entry.substr(0, Entry.find(D));
      const std::string CompName = Dotted ? Key.substr(0, Key.find('.')) : Key;
      TComponent* C = Form->FindComponent(CompName);
      // The form's own entries are keyed by its class name, which FindComponent looks for among
      // component names.
      if (!C && (CompName == Form->ClassName() || CompName == Form->Name())) C = Form;
      if (!C) continue;  // tidying handles components that are gone
      std::string Path = Dotted ? (Key.find('.') == std::string::npos ? std::string() : Key.substr(Key.find('.') + 1))
                                : std::string(TypeProps[Type]);
      // "Columns[0].Caption" is cut to "Columns": the collection property must exist, but neither
      // the item nor its property is checked.
      if (Type == stCollections) Path = Path.substr(0, Path.find('['));
      TObject* Holder = C;
      if (Type != stCollections) {
        if (const size_t Dot = Path.find('.'); Dot != std::string::npos) {
          // "Combo1.Properties.Items" leaves the path "Properties.Items": the holder becomes the
          // "Properties" object and "Items" is looked up in it. One level suffices, as gathering
          // goes no deeper.
          Holder = ObjectPropertyValue(C, FindProp(C, Path.substr(0, Dot)));
          Path = Path.substr(Dot + 1);
        }
      } else if (const size_t Dot = Path.find('.'); Dot != std::string::npos) {
        Holder = ObjectPropertyValue(C, FindProp(C, Path.substr(0, Dot)));
        Path = Path.substr(Dot + 1);
      }
      PPropInfo P = FindProp(Holder, Path);
      bool Fits = P != nullptr;
      // A property that still exists but changed its kind, say from a text to an object, no longer
      // fits; for collections its existence is enough.
      if (Fits && Type != stCollections) {
        if (Type == stFonts || Type == stMultiLines) Fits = P->Kind() == tkClass;
        else Fits = trStringKinds.Contains(P->Kind());
      }
      if (!Fits) List->Delete(I);
    }
  }
}
