#pragma once
// The language dispatcher: one component (usually on a form of its own) that
// keeps the translation components linked to it on the same languages, the
// same active language and one shared language file, text or ".TRB".
#include "i18n/trCompTypes.h"
#include "platform/classes/Component.h"

#include <memory>
#include <string>
#include <vector>

class TStrings;
class TStringList;
class TTestModeInfo;
class TTRBFileManager;
class TtrCustomLang;

using TLinkToDispatcherEvent = TEvent<void(TObject* Sender, TtrCustomLang* ATrLang)>;

class TtrLangDispatcher : public TComponent {
  SURVEY_CLASS(TtrLangDispatcher, TComponent)
public:
  explicit TtrLangDispatcher(TComponent* AOwner);
  // Unlinks every linked component, the last first.
  ~TtrLangDispatcher() override;

  // 1-based. Outside loading a value outside 1..NumOfLanguages (or beyond a
  // linked component's count) raises ELanguageError and changes nothing;
  // otherwise every linked component shows that language. While loading it
  // is only stored, and kept within the count once loading has finished.
  Integer ActiveLanguage() const { return FActiveLanguage; }
  void SetActiveLanguage(Integer Value);
  // 1..255 (ELanguageError otherwise, nothing changed); LangNames and the
  // linked components follow.
  Integer NumOfLanguages() const { return FNumOfLanguages; }
  void SetNumOfLanguages(Integer Value);
  // One name per language; an empty list leaves one language.
  TStrings* LangNames() const;
  void SetLangNames(TStrings* Value);
  // Selects the language of that name, compared ignoring case; a name that
  // LangNames lacks raises ELanguageError outside loading.
  const std::string& Language() const { return FLanguage; }
  void SetLanguage(const std::string& Value);
  // The language file of the linked components: ".TRB" or a text language
  // file. A relative name is taken from the executable's folder.
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  // FileName as it is opened.
  std::string FullFileName() const;
  const TLinkToDispatcherEvent& OnLinkToDispatcher() const { return FOnLinkToDispatcher; }
  void SetOnLinkToDispatcher(TLinkToDispatcherEvent Value) { FOnLinkToDispatcher = std::move(Value); }
  TTestModeInfo* TestModeInfo() const { return FTestModeInfo.get(); }
  void SetTestModeInfo(TTestModeInfo* Value);
  bool UseDefaultLanguage() const { return FUseDefaultLanguage; }
  void SetUseDefaultLanguage(bool Value);
  // Ignored outside 1..NumOfLanguages.
  Integer DefaultLanguage() const { return FDefaultLanguage; }
  void SetDefaultLanguage(Integer Value);

  // Links a component (nothing when it is linked already): it takes the
  // dispatcher's languages; at run time it loads FileName when that exists
  // and the dispatcher takes the file's languages from it. A file that
  // cannot be loaded is reported, naming it, and the component keeps its
  // stored texts. Components call this when their LangDispatcher is set.
  void AddLang(TtrCustomLang* Lang);
  // Removes the component's link; nothing when it is not linked.
  void RemoveLang(TtrCustomLang* Lang);
  Integer LangCount() const { return static_cast<Integer>(FLangs.size()); }
  // 0-based, in link order.
  TtrCustomLang* Langs(Integer Index) const;
  // The first linked component other than Borrower (in link order) whose
  // list of Type is not empty; nullptr when none. Components that take
  // their common or their own strings from another one read them there.
  TtrCustomLang* LenderOf(const TtrCustomLang* Borrower, TStringsType Type) const;
  // The reader of a ".TRB" FileName, made at the first run-time link;
  // nullptr before.
  TTRBFileManager* TRBFileManager() const { return FReader.get(); }

  static void Publish(TPublisher<TtrLangDispatcher>& P);

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  bool IsDesigning() const { return ComponentState().Contains(csDesigning); }
  bool IsLinked(TtrCustomLang* Lang) const;
  // The linked components now, for walks in which a handler may free a form.
  std::vector<TtrCustomLang*> Snapshot() const { return FLangs; }
  void FitNames(Integer Count);
  void LoadFileInto(TtrCustomLang* Lang, const std::string& Path);

  std::vector<TtrCustomLang*> FLangs;
  std::unique_ptr<TStringList> FLangNames;
  std::unique_ptr<TTestModeInfo> FTestModeInfo;
  std::unique_ptr<TTRBFileManager> FReader;
  std::string FLanguage;
  std::string FFileName;
  TLinkToDispatcherEvent FOnLinkToDispatcher;
  Integer FActiveLanguage = 1;
  Integer FNumOfLanguages = 1;
  Integer FDefaultLanguage = 1;
  bool FUseDefaultLanguage = false;
};
