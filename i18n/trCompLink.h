#pragma once
// The translation component's side of its link to a language dispatcher:
// which dispatcher it is (also as the component that tells of its freeing),
// and the test-mode settings it lends, after which untranslated texts are
// shown in their test-mode form.
#include "platform/rtl/Types.h"

#include <string>

class TComponent;
class TTestModeInfo;
class TtrLangDispatcher;

class TtrDispatcherLink {
public:
  // nullptr when the component is linked to none.
  TtrLangDispatcher* Dispatcher() const { return FDispatcher; }
  // The same dispatcher as a component, for free notification.
  TComponent* DispatcherComponent() const { return FComponent; }
  // Links to a dispatcher (nullptr for none); the test-mode settings stay.
  void SetDispatcher(TtrLangDispatcher* Dispatcher, TComponent* AsComponent) {
    FDispatcher = Dispatcher;
    FComponent = AsComponent;
  }
  // Forgets the dispatcher and its test-mode settings.
  void Clear() {
    FDispatcher = nullptr;
    FComponent = nullptr;
    FTestModeInfo = nullptr;
  }

  // The linked dispatcher's test-mode settings; nullptr when none.
  TTestModeInfo* TestModeInfo() const { return FTestModeInfo; }
  void SetTestModeInfo(TTestModeInfo* Value) { FTestModeInfo = Value; }
  // Test mode is on while the lent settings are active.
  bool TestModeOn() const;
  // The test-mode form of a text (the text itself without settings).
  std::string TestModeText(const std::string& Text) const;
  // The test-mode form of an entry's first text ("" when that is empty).
  std::string TestModeEntryText(const std::string& Entry, Byte Delim) const;

private:
  TtrLangDispatcher* FDispatcher = nullptr;
  TComponent* FComponent = nullptr;
  TTestModeInfo* FTestModeInfo = nullptr;
};
