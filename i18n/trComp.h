#pragma once
// The translation components, by topic:
//   trCompTypes.h    string types, settings enumerations, ELanguageError
//   trCompFields.h   entry fields and published-property access
//   trCompLink.h     a component's link to its dispatcher and test mode
//   trCompLang.h     TtrCustomLang and TtrLang
//   trCompDialogs.h  dialog caption keys
//   trCompStored.h   the translation data stored in forms
//   trCompTestMode.h test mode and character sets
//   trCompTables.h   string tables for lookups by identifier and by text
//   trCompExtended.h extended translations of any published property
//   trCompBinary.h   binary language files (".TRB")
//   trCompDispatcher.h the language dispatcher of several components
//   trCompFormStorage.h a form's placement kept in the registry
#include "i18n/trCompBinary.h"
#include "i18n/trCompDialogs.h"
#include "i18n/trCompDispatcher.h"
#include "i18n/trCompExtended.h"
#include "i18n/trCompFields.h"
#include "i18n/trCompFormStorage.h"
#include "i18n/trCompLang.h"
#include "i18n/trCompLink.h"
#include "i18n/trCompMaintenance.h"
#include "i18n/trCompStored.h"
#include "i18n/trCompTables.h"
#include "i18n/trCompTestMode.h"
#include "i18n/trCompTypes.h"

// Start-up of the i18n library: registers the translation components with
// the streaming. Call once, after the platform's registrations.
void RegisterI18nClasses();
