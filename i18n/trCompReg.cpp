#include "i18n/trComp.h"

#include "platform/classes/ClassRegistry.h"

void RegisterI18nClasses() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  RegisterClasses({TtrLang::StaticClass(), TtrLangDispatcher::StaticClass(), TtrFormStorage::StaticClass()});
}
