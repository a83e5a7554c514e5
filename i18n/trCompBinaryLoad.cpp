// The translation component's loads from binary language files: the
// linked dispatcher's reader serves the file the dispatcher is set to.
#include "i18n/trCompLang.h"

#include "i18n/trCompBinary.h"
#include "i18n/trCompFiles.h"
#include "i18n/trCompDispatcher.h"
#include "platform/rtl/Strings.h"

#include <memory>

void TtrCustomLang::LoadFromBinaryFile(const std::string& FileName) {
  if (!Owner()) return;
  // The dispatcher's reader serves the file the dispatcher is set to.
  std::unique_ptr<TTRBFileManager> Own;
  TTRBFileManager* Reader = nullptr;
  TtrLangDispatcher* D = LangDispatcher();
  if (D && D->TRBFileManager() && (SameText(D->FullFileName(), FileName) || SameText(D->FileName(), FileName)))
    Reader = D->TRBFileManager();
  if (!Reader) {
    Own = std::make_unique<TTRBFileManager>();
    Reader = Own.get();
  }
  Reader->LoadFormDataFromFile(this, Owner()->ClassName(), FileName);
  Files().FinishLoad(-1, true);
}

void TtrCustomLang::LoadTypeFromBinaryFile(TStringsType Type, const std::string& FileName, bool Clear) {
  if (!Owner()) return;
  TTRBFileManager Reader;
  Reader.LoadTypeInto(Type, FileName, Owner()->ClassName(), this, Clear);
  Files().FinishLoad(Type, true);
}
