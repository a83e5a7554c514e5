/*
 * Replaces the visible texts of a form and of the components it lists directly, through a table of
 * KEY=translation lines. The hook leads to TranslateComponent, which does the form's own caption
 * and then hands each component that is not excluded to TranslateOne. From there each text goes
 * through TranslateText, which reduces it to a key, looks it up and puts hotkey and punctuation
 * back. One string of hotkeys given out travels through the whole call, so captions of a form
 * avoid each other's letters. PlotTranslateStartup must run, or another hook be set, before
 * CallTranslationHook has an effect.
 */
#include "chart/engine/texts/PlotTranslate.h"

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cctype>

TTranslationHookProc TranslationHook = nullptr;
TStrings* TranslationList = nullptr;
bool HotkeyAsSuffix = false;

namespace {

bool EndsWith(const std::string& S, const std::string& Tail) {
  return S.size() >= Tail.size() && S.compare(S.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// The character after the first single "&" ("&&" is a literal ampersand).
char HotkeyOf(const std::string& Text) {
  // "Save && &Exit" gives E: the second step over "&&" keeps its latter half from passing for a
  // marker.
  for (size_t I = 0; I + 1 < Text.size(); ++I) {
    if (Text[I] != '&') continue;
    if (Text[I + 1] != '&') return Text[I + 1];
    ++I;
  }
  return 0;
}

std::string WithoutHotkey(const std::string& Text) {
  std::string S;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '&' && I + 1 < Text.size()) {
      S += Text[++I];  // "&&" keeps one ampersand
      continue;
    }
    // Only a lone "&" at the very end gets here as an ampersand, and it is dropped.
    if (Text[I] != '&') S += Text[I];
  }
  return S;
}

void TranslateItems(TStrings* Items, std::string& Used) {
  for (Integer I = 0; I < Items->Count(); ++I) {
    std::string S = Items->Strings(I);
    if (TranslateText(S, Used)) Items->SetStrings(I, S);
  }
}

bool Excluded(TComponent* C, TComponent* const* Exclude, Integer HighIndex) {
  // HighIndex is inclusive, so -1 means an empty list.
  for (Integer I = 0; Exclude && I <= HighIndex; ++I)
    if (Exclude[I] == C) return true;
  return false;
}

void TranslateOne(TComponent* C, std::string& Used) {
  // The specific classes are tested before the general TControl branch, which would otherwise
  // catch them and change only their text.
  if (auto* Label = dynamic_cast<TCustomLabel*>(C)) {
    std::string S = Label->Caption();
    if (TranslateText(S, Used)) {
      Label->SetCaption(S);
      Label->SetAutoSize(true);
    }
  } else if (auto* Combo = dynamic_cast<TCustomComboBox*>(C)) {
    // A list-only box keeps its choice by index, the others by text.
    const bool ByIndex = Combo->Style() == csDropDownList;
    const Integer Index = Combo->ItemIndex();
    const std::string Text = Combo->Text();
    TranslateItems(Combo->Items(), Used);
    if (ByIndex) Combo->SetItemIndex(Index);
    else Combo->SetText(Text);
  } else if (auto* List = dynamic_cast<TCustomListBox*>(C)) {
    const Integer Index = List->ItemIndex();
    TranslateItems(List->Items(), Used);
    List->SetItemIndex(Index);
  } else if (auto* Group = dynamic_cast<TCustomRadioGroup*>(C)) {
    std::string S = Group->Caption();
    if (TranslateText(S, Used)) Group->SetCaption(S);
    TranslateItems(Group->Items(), Used);
  } else if (auto* Pages = dynamic_cast<TPageControl*>(C)) {
    for (Integer I = 0; I < Pages->PageCount(); ++I) {
      std::string S = Pages->Pages(I)->Caption();
      if (TranslateText(S, Used)) Pages->Pages(I)->SetCaption(S);
    }
  } else if (auto* Tabs = dynamic_cast<TTabControl*>(C)) {
    TranslateItems(Tabs->Tabs(), Used);
  } else if (auto* Item = dynamic_cast<TMenuItem*>(C)) {
    std::string S = Item->Caption();
    if (TranslateText(S, Used)) Item->SetCaption(S);
  } else if (auto* Control = dynamic_cast<TControl*>(C)) {
    std::string S = Control->Text();
    if (TranslateText(S, Used)) Control->SetText(S);
  }
  // Hints are separate from the chain above, so a control of any branch gets its hint translated
  // too.
  if (auto* Control = dynamic_cast<TControl*>(C); Control && !Control->Hint().empty()) {
    std::string S = Control->Hint();
    if (TranslateText(S, Used)) Control->SetHint(S);
  }
}

}  // namespace

std::string LookupTranslation(const std::string& Key) {
  if (!TranslationList) return std::string();
  for (Integer I = 0; I < TranslationList->Count(); ++I) {
    const std::string Line = TranslationList->Strings(I);
    const size_t Eq = Line.find('=');
    // The comparison takes in all of the line before its first "=", so FILE does not match
    // FILENAME=. Later "=" signs belong to the translation.
    if (Eq != std::string::npos && Line.compare(0, Eq, Key) == 0) return Line.substr(Eq + 1);
  }
  return std::string();
}

// "&Open..." is looked up as OPEN; with the translation "Abrir" it becomes "&Abrir...". Text may
// come back trimmed even when the result is false, so callers pass a copy and store it only on
// true.
bool TranslateText(std::string& Text, std::string& UsedHotkeys) {
  if (Text == "?" || Text == "%" || Text == "0") return false;
  const std::string Trimmed = Trim(Text);
  if (Trimmed.empty()) return false;
  Text = Trimmed;
  const std::string S = WithoutHotkey(Text);
  const bool HadHotkey = S != Text;
  const char K = HotkeyOf(Text);
  std::string Key = UpperCase(S);
  // The colon goes first because it stands outermost; below, the dots are put back before it.
  const bool Colon = EndsWith(Key, ":");
  if (Colon) Key.pop_back();
  const bool Dots = EndsWith(Key, "...");
  if (Dots) Key.erase(Key.size() - 3);
  const std::string Local = LookupTranslation(Key);
  if (Local.empty()) return false;
  Text = Local;
  if (HadHotkey) {
    if (HotkeyAsSuffix) {
      if (K) Text += std::string("(&") + static_cast<char>(std::toupper(static_cast<unsigned char>(K))) + ")";
    } else {
      for (size_t I = 0; I < Text.size(); ++I) {
        const unsigned char C = static_cast<unsigned char>(Text[I]);
        // Bytes from 0x80 up are passed over, so the marker lands only before an ASCII letter or
        // digit. When each candidate is taken, the text stays unmarked.
        if (C < 0x80 && std::isalnum(C) && UsedHotkeys.find(Text[I]) == std::string::npos) {
          UsedHotkeys += Text[I];
          Text.insert(Text.begin() + static_cast<std::ptrdiff_t>(I), '&');
          break;
        }
      }
    }
  }
  if (Dots) Text += "...";
  if (Colon) Text += ":";
  return true;
}

void TranslateComponent(TComponent* Component, TComponent* const* Exclude, Integer HighIndex) {
  if (!TranslationList || !Component) return;
  // Starts empty on each call: hotkeys are kept apart within one form, not between forms.
  std::string Used;
  if (auto* Control = dynamic_cast<TControl*>(Component)) {
    std::string S = Control->Caption();
    if (TranslateText(S, Used)) Control->SetCaption(S);
  }
  for (Integer I = 0; I < Component->ComponentCount(); ++I) {
    TComponent* C = Component->Components(I);
    if (!Excluded(C, Exclude, HighIndex)) TranslateOne(C, Used);
  }
}

void CallTranslationHook(TComponent* Component, TComponent* const* Exclude, Integer HighIndex) {
  if (TranslationHook) TranslationHook(Component, Exclude, HighIndex);
}

void TranslateControl(TControl* Control) { CallTranslationHook(Control, nullptr, -1); }

void PlotTranslateStartup() { TranslationHook = &TranslateComponent; }

void PlotTranslateShutdown() {
  // A hook that someone else installed in the meantime stays in place.
  if (TranslationHook == &TranslateComponent) TranslationHook = nullptr;
}
