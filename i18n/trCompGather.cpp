// Gathering a form's texts: every translated property of the form and its
// components gets an entry, and the texts shown become those of the active
// language. Runs while a form is designed (tests and tools set the flag).
#include "i18n/MemIni.h"
#include "i18n/trCompExtended.h"
#include "i18n/trCompFields.h"
#include "i18n/trCompLang.h"
#include "i18n/trCompMaintenance.h"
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
const char* const TypeProps[] = {"Caption", "Hint", "DisplayLabel", "Font"};

std::string CharsetName(Byte Value) {
  for (const TCharsetName& N : CharsetNames)
    if (N.Value == Value) return N.Name;
  return "DEFAULT_CHARSET";
}

TFont* FontIn(TObject* C) {
  PPropInfo P = FindProp(C, "Font");
  return P && P->Kind() == tkClass ? dynamic_cast<TFont*>(ObjectPropertyValue(C, P)) : nullptr;
}

bool IsTextProperty(PPropInfo P) { return ReadWrite(P) && trStringKinds.Contains(P->Kind()); }

bool IsStringsProperty(TObject* C, PPropInfo P) {
  return P && P->Kind() == tkClass && dynamic_cast<TStrings*>(ObjectPropertyValue(C, P)) != nullptr;
}

Integer EntryIndex(TStrings* List, const std::string& Key, char D) {
  const std::string Prefix = Key + D;
  for (Integer I = 0; I < List->Count(); ++I)
    if (StartsStr(Prefix, List->Strings(I))) return I;
  return -1;
}
}  // namespace

void TtrCustomLang::PutText(TStrings* List, const std::string& Text, Integer K, const std::string& Key) {
  if (!List || K < 1) return;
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
    if (!SameText(std::string_view(E).substr(0, Pos), Key)) continue;
    if (Pos == std::string::npos) {
      E += D;
      Pos = E.size() - 1;
    }
    // Pos stands on the delimiter before text 1; missing texts are padded so
    // that the text lands in language K.
    for (Integer N = 1; N < K; ++N) {
      const size_t Next = E.find(D, Pos + 1);
      if (Next == std::string::npos) {
        E += D;
        Pos = E.size() - 1;
      } else {
        Pos = Next;
      }
    }
    const size_t Start = Pos + 1, End = E.find(D, Start);
    if (End == std::string::npos) E = E.substr(0, Start) + Text + D;
    else E.replace(Start, End - Start, Text);
    List->SetStrings(I, E);
    return;
  }
}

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

void TtrCustomLang::CollectTexts() {
  // Only while the form is designed: a running program never gathers.
  if (FTemporaryCopy || !Owner() || !IsDesigning()) return;
  const bool Raise = FDoRaiseExceptions;
  FDoRaiseExceptions = false;
  TScopeGuard Restore([&] {
    FDoRaiseExceptions = Raise;
    KeepRemovedEntries(false);
  });
  try {
    CollectOwnerText(stCaptions, "Caption");
    CollectOwnerText(stHints, "Hint");
    CollectOwnerFont();
    KeepRemovedEntries(true);
    auto Step = [&](TStringsType T) {
      TidyList(ListOfType(T), T);
      CollectList(ListOfType(T), T);
      KeepRemovedEntries(true);
    };
    for (TStringsType T : {stCaptions, stHints, stDisplayLabels})
      if (!InList(FExcludedProperties.get(), TypeProps[T])) Step(T);
    if (!InList(FExcludedProperties.get(), "Font") && !FFontSwitch) {
      Step(stFonts);
      TidyList(CharSets(), stFonts);  // tidied as Fonts: the form's own entry first
      KeepRemovedEntries(true);
    }
    Step(stMultiLines);
    Step(stOtherStrings);
    Step(stCollections);
    PurgeMissingProperties();
    StoreExtendedValues();
  } catch (const Exception&) {
    // A property that fails to read leaves the rest gathered.
  }
}

void TtrCustomLang::CollectOwnerText(TStringsType Type, const char* PropName) {
  TComponent* Form = Owner();
  TStrings* List = ListOfType(Type);
  PPropInfo P = FindProp(Form, PropName);
  if (!List || !P || !trStringKinds.Contains(P->Kind())) return;
  const std::string Cls = Form->ClassName();
  if (InList(FSmartExcludeProps.get(), Cls + "." + PropName)) {
    RemoveKeyEntries(List, Cls, Type, PropName);
    return;
  }
  if (InList(FExcludedProperties.get(), PropName) || InList(FDoNotTranslate.get(), Cls)) return;
  const std::string Value = GetStringPropertyText(Form, P);
  if (FAutoSkipEmpties && Value.empty()) return;
  const char D = static_cast<char>(FLangDelim);
  if (List->Count() > 0) {
    const std::string First = List->Strings(0);
    const std::string Key = First.substr(0, First.find(D));
    const bool Other = Key != Cls && Key != Form->Name();
    if ((Other && !Value.empty() && GetDelimitedField(First, FLangDelim, 1) == Value) ||
        (!Form->Name().empty() && Key == Form->Name()))
      List->SetStrings(0, Cls + First.substr(Key.size()));
  }
  const std::string Key0 = List->Count() > 0 ? List->Strings(0).substr(0, List->Strings(0).find(D)) : std::string();
  if (List->Count() == 0 || (Key0 != Cls && Key0 != Form->Name()))
    List->Insert(0, Cls + D + Value + std::string(static_cast<size_t>(FNumOfLanguages), D));
  const std::string Now = GetDelimitedField(List->Strings(0), FLangDelim, FActiveLanguage);
  // An untranslated text of another language stays empty.
  if (Now != Value && (!Now.empty() || FActiveLanguage == 1)) PutText(List, Value, FActiveLanguage, Cls);
}

void TtrCustomLang::CollectOwnerFont() {
  TComponent* Form = Owner();
  TFont* F = FontIn(Form);
  if (!F) return;
  const std::string Cls = Form->ClassName();
  const char D = static_cast<char>(FLangDelim);
  if (InList(FSmartExcludeProps.get(), Cls + ".Font")) {
    RemoveKeyEntries(Fonts(), Cls, stFonts, "Font");
    RemoveKeyEntries(CharSets(), Cls, stFonts, "Font");
    return;
  }
  if (InList(FExcludedProperties.get(), "Font") || InList(FDoNotTranslate.get(), Cls)) return;
  if (EntryIndex(Fonts(), Cls, D) != 0) {
    const Integer Old = EntryIndex(Fonts(), Cls, D);
    if (Old > 0) Fonts()->Delete(Old);
    Fonts()->Insert(0, Cls + D + F->Name() + std::string(static_cast<size_t>(FNumOfLanguages), D));
  }
  const std::string Now = GetDelimitedField(Fonts()->Strings(0), FLangDelim, FActiveLanguage);
  if (Now != F->Name() && (!Now.empty() || FActiveLanguage == 1)) PutText(Fonts(), F->Name(), FActiveLanguage, Cls);
  if (InList(FExcludedProperties.get(), "Charset")) return;
  // The form's character set: its entry is kept first with the texts it
  // has; a new one holds the font's character set as its first text.
  const Integer Old = EntryIndex(CharSets(), Cls, D);
  if (Old > 0) CharSets()->Move(Old, 0);
  else if (Old < 0)
    CharSets()->Insert(0, Cls + D + CharsetName(F->Charset()) + std::string(static_cast<size_t>(FNumOfLanguages), D));
}

std::string TtrCustomLang::GatherValue(TStrings* List, TStringsType Type, TComponent* C, const std::string& Key,
                                       const std::string& Value) {
  const char D = static_cast<char>(FLangDelim);
  const Integer I = EntryIndex(List, Key, D);
  if (I >= 0) {
    if (!IsDesigning()) return {};
    const std::string Now = GetDelimitedField(List->Strings(I), FLangDelim, FActiveLanguage);
    if (Now != Value && (!Now.empty() || FActiveLanguage == 1)) PutText(List, Value, FActiveLanguage, Key);
    return {};
  }
  if ((Type == stCaptions || Type == stHints) && !TranslateActionLinked && C && ActionLinked(C)) return {};
  const std::string Removed = FindRemovedEntry(Value);
  if (!Removed.empty()) {
    const size_t P = Removed.find(D);
    List->Add(Key + Removed.substr(P));
    return Removed.substr(0, P);
  }
  if (FAutoSkipEmpties && Value.empty()) return {};
  List->Add(Key + D + Value + std::string(static_cast<size_t>(FNumOfLanguages), D));
  return {};
}

void TtrCustomLang::CollectList(TStrings* List, TStringsType Type) {
  TComponent* Form = Owner();
  if (!List || !Form) return;
  const char D = static_cast<char>(FLangDelim);
  if (Type == stOtherStrings) CollectOtherStrings(Form, Form->ClassName());
  for (Integer N = 0; N < Form->ComponentCount(); ++N) {
    TComponent* C = Form->Components(N);
    const std::string Name = C->Name();
    if (Name.empty() || dynamic_cast<TtrCustomLang*>(C) || InList(FDoNotTranslate.get(), Name) ||
        InList(FDoNotTranslate.get(), "!" + C->ClassName()))
      continue;
    switch (Type) {
      case stCaptions:
      case stHints:
      case stDisplayLabels: {
        const char* PropName = TypeProps[Type];
        PPropInfo P = FindProp(C, PropName);
        if (!P || !trStringKinds.Contains(P->Kind())) break;
        if (IsPropertyExcluded(Name, PropName)) {
          RemoveKeyEntries(List, Name, Type, PropName);
          break;
        }
        if (!ReadWrite(P)) break;
        const std::string Value = GetStringPropertyText(C, P);
        if (Type == stCaptions && dynamic_cast<TMenuItem*>(C) && Value == "-") break;  // a separator
        GatherValue(List, Type, C, Name, Value);
        break;
      }
      case stFonts: {
        TFont* F = FontIn(C);
        if (!F) break;
        if (IsPropertyExcluded(Name, "Font") || UsesParentFont(C)) {
          RemoveKeyEntries(Fonts(), Name, stFonts, "Font");
          RemoveKeyEntries(CharSets(), Name, stFonts, "Font");
          break;
        }
        const std::string Renamed = GatherValue(Fonts(), stFonts, C, Name, F->Name());
        // The character sets are translated texts of their own: an existing
        // entry stays as it is, a renamed component takes its old entry's.
        if (!IsPropertyExcluded(Name, "Charset") && EntryIndex(CharSets(), Name, D) < 0) {
          const Integer Old = Renamed.empty() ? -1 : EntryIndex(CharSets(), Renamed, D);
          if (Old >= 0) {
            const std::string& E = CharSets()->Strings(Old);
            CharSets()->Add(Name + E.substr(E.find(D)));
          } else {
            CharSets()->Add(Name + D + CharsetName(F->Charset()) + std::string(static_cast<size_t>(FNumOfLanguages), D));
          }
        }
        break;
      }
      case stMultiLines: {
        if (C->ClassName() == "TFormStorage") break;
        const TtrPropInfoList Props(C, {tkClass});
        for (Integer K = 0; K < Props.Count(); ++K) {
          PPropInfo P = Props.Items(K);
          TObject* Held = ObjectPropertyValue(C, P);
          auto* Lines = dynamic_cast<TStrings*>(Held);
          if (P->Name == "Properties" && Held && !Lines) {
            // String lists of a "Properties" object, one level down.
            const TtrPropInfoList Inner(Held, {tkClass});
            for (Integer J = 0; J < Inner.Count(); ++J) {
              auto* InnerLines = dynamic_cast<TStrings*>(ObjectPropertyValue(Held, Inner.Items(J)));
              if (!InnerLines || !ReadWrite(Inner.Items(J)) || IsPropertyExcluded(Name, Inner.Items(J)->Name)) continue;
              GatherValue(List, Type, C, Name + ".Properties." + Inner.Items(J)->Name, InnerLines->CommaText());
            }
            continue;
          }
          if (!Lines) continue;
          if (IsPropertyExcluded(Name, P->Name)) {
            RemoveKeyEntries(List, Name, Type, P->Name);
            continue;
          }
          if (!ReadWrite(P)) continue;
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

void TtrCustomLang::CollectOtherStrings(TComponent* C, const std::string& Name) {
  TStrings* List = OtherStrings();
  const TtrPropInfoList Props(C, trPropertyKinds);
  for (Integer K = 0; K < Props.Count(); ++K) {
    PPropInfo P = Props.Items(K);
    const std::string& PropName = P->Name;
    if (PropName == "Name" || PropName == "Caption" || PropName == "Hint" || PropName == "DisplayLabel") continue;
    // A control's "Text" is its caption under another name.
    if (PropName == "Text" && FindProp(C, "Caption")) continue;
    if (trStringKinds.Contains(P->Kind())) {
      if (IsPropertyExcluded(Name, PropName)) {
        RemoveKeyEntries(List, Name, stOtherStrings, PropName);
        continue;
      }
      if (IsTextProperty(P)) GatherValue(List, stOtherStrings, C, Name + "." + PropName, GetStringPropertyText(C, P));
      continue;
    }
    if (P->Kind() != tkClass || IsPropertyExcluded(Name, PropName)) continue;
    // One level of owned objects (not components, fonts, lists or collections).
    TObject* Held = ObjectPropertyValue(C, P);
    if (!Held || dynamic_cast<TComponent*>(Held) || dynamic_cast<TFont*>(Held) || dynamic_cast<TStrings*>(Held) ||
        dynamic_cast<TCollection*>(Held))
      continue;
    const TtrPropInfoList Inner(Held, trPropertyKinds);
    for (Integer J = 0; J < Inner.Count(); ++J) {
      PPropInfo IP = Inner.Items(J);
      if (!IsTextProperty(IP) || IP->Name == "Name" || IsPropertyExcluded(Name, IP->Name)) continue;
      GatherValue(List, stOtherStrings, C, Name + "." + PropName + "." + IP->Name, GetStringPropertyText(Held, IP));
    }
  }
}

void TtrCustomLang::CollectCollections(TComponent* C) {
  const std::string Name = C->Name();
  const TtrPropInfoList Props(C, {tkClass});
  for (Integer K = 0; K < Props.Count(); ++K) {
    PPropInfo P = Props.Items(K);
    auto* Items = dynamic_cast<TCollection*>(ObjectPropertyValue(C, P));
    if (!Items || IsPropertyExcluded(Name, P->Name)) continue;
    for (Integer I = 0; I < Items->Count(); ++I) {
      TCollectionItem* Item = Items->Items(I);
      const std::string Head = Name + "." + P->Name + "[" + IntToStr(I) + "]";
      const TtrPropInfoList ItemProps(Item, trPropertyKinds);
      for (Integer J = 0; J < ItemProps.Count(); ++J) {
        PPropInfo IP = ItemProps.Items(J);
        if (IsPropertyExcluded(Name, IP->Name)) continue;
        if (IsTextProperty(IP)) {
          GatherValue(Collections(), stCollections, C, Head + "." + IP->Name, GetStringPropertyText(Item, IP));
        } else if (IsStringsProperty(Item, IP) && ReadWrite(IP)) {
          // Applied back as text lines.
          GatherValue(Collections(), stCollections, C, Head + "." + IP->Name,
                      dynamic_cast<TStrings*>(ObjectPropertyValue(Item, IP))->Text());
        }
      }
    }
  }
}

void TtrCustomLang::PurgeMissingProperties() {
  TComponent* Form = Owner();
  if (!Form) return;
  const char D = static_cast<char>(FLangDelim);
  const std::pair<TStringsType, TStringsType> Lists[] = {
      {stCaptions, stCaptions}, {stHints, stHints},           {stDisplayLabels, stDisplayLabels},
      {stFonts, stFonts},       {stCharSets, stFonts},        {stMultiLines, stMultiLines},
      {stOtherStrings, stOtherStrings}, {stCollections, stCollections}};
  for (const auto& [ListType, Type] : Lists) {
    TStrings* List = ListOfType(ListType);
    if (!List) continue;
    const bool Dotted = Type == stMultiLines || Type == stOtherStrings || Type == stCollections;
    for (Integer I = List->Count() - 1; I >= 0; --I) {
      const std::string Entry = List->Strings(I);
      const std::string Key = Entry.substr(0, Entry.find(D));
      const std::string CompName = Dotted ? Key.substr(0, Key.find('.')) : Key;
      TComponent* C = Form->FindComponent(CompName);
      if (!C && (CompName == Form->ClassName() || CompName == Form->Name())) C = Form;
      if (!C) continue;  // tidying handles components that are gone
      std::string Path = Dotted ? (Key.find('.') == std::string::npos ? std::string() : Key.substr(Key.find('.') + 1))
                                : std::string(TypeProps[Type]);
      if (Type == stCollections) Path = Path.substr(0, Path.find('['));
      TObject* Holder = C;
      if (Type != stCollections) {
        if (const size_t Dot = Path.find('.'); Dot != std::string::npos) {
          Holder = ObjectPropertyValue(C, FindProp(C, Path.substr(0, Dot)));
          Path = Path.substr(Dot + 1);
        }
      } else if (const size_t Dot = Path.find('.'); Dot != std::string::npos) {
        Holder = ObjectPropertyValue(C, FindProp(C, Path.substr(0, Dot)));
        Path = Path.substr(Dot + 1);
      }
      PPropInfo P = FindProp(Holder, Path);
      bool Fits = P != nullptr;
      if (Fits && Type != stCollections) {
        if (Type == stFonts || Type == stMultiLines) Fits = P->Kind() == tkClass;
        else Fits = trStringKinds.Contains(P->Kind());
      }
      if (!Fits) List->Delete(I);
    }
  }
}
