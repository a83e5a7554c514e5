#pragma once
// The translation hook of the chart library: rewrites the captions, items,
// tabs, hints and menu captions of a form and its components through a list
// that maps English texts to local ones. Nothing in the system fills the
// list, so translating leaves every text as it is until one is set.
#include "platform/classes/Classes.h"
#include "platform/controls/Controls.h"

#include <string>

// Called for every chart editor form; Exclude[0..HighIndex] are left alone.
using TTranslationHookProc = void (*)(TComponent* Component, TComponent* const* Exclude, Integer HighIndex);
extern TTranslationHookProc TranslationHook;
// Lines KEY=translation, the key the English text in upper case without its
// hotkey marker, trailing colon and ellipsis. Not owned here; null: no
// translation.
extern TStrings* TranslationList;
// A translated caption keeps its hotkey as "(&K)" after the text instead of
// marking a letter of the translation.
extern bool HotkeyAsSuffix;

void CallTranslationHook(TComponent* Component, TComponent* const* Exclude, Integer HighIndex);
void TranslateControl(TControl* Control);
void TranslateComponent(TComponent* Component, TComponent* const* Exclude, Integer HighIndex);
// True when Text was translated; the hotkeys given out are kept in UsedHotkeys.
bool TranslateText(std::string& Text, std::string& UsedHotkeys);
// The value of the first line whose key equals Key exactly; empty when none.
std::string LookupTranslation(const std::string& Key);

// Installs (removes) TranslateComponent as the hook.
void PlotTranslateStartup();
void PlotTranslateShutdown();
