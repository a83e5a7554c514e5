#pragma once
// Gives a global back its value when the test that changed it ends, however
// it ends: a failed ASSERT returns early, and the global must not stay changed
// for the tests that run after it in the same executable.
//
//   TRestore KeepList(TranslationList, List.get());   // set now, restored at the end
//   TRestore KeepSettings(FormatSettings);             // changed below, restored at the end
#include <utility>

template <class T>
class TRestore {
public:
  explicit TRestore(T& Global) : FGlobal(Global), FSaved(Global) {}
  template <class V>
  TRestore(T& Global, V&& Value) : FGlobal(Global), FSaved(Global) {
    FGlobal = std::forward<V>(Value);
  }
  TRestore(const TRestore&) = delete;
  TRestore& operator=(const TRestore&) = delete;
  ~TRestore() { FGlobal = std::move(FSaved); }

private:
  T& FGlobal;
  T FSaved;
};
