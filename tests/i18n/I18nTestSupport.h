#pragma once
// Shared by the i18n tests: the setup form the stored fixtures describe, and
// reading a form from its text.
#include "i18n/MemIni.h"
#include "i18n/trComp.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Streams.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "tests/platform/controls/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

class TTrSetupForm : public TForm {
  SURVEY_CLASS(TTrSetupForm, TForm)
public:
  using TForm::TForm;
};

// Entries written with "|" for the delimiter byte 1.
inline std::string Entry(std::string S) {
  for (char& C : S)
    if (C == '|') C = '\x01';
  return S;
}

// Bytes as the hex digits of a binary value in form text.
inline std::string HexOf(const std::string& Bytes) {
  static const char* Digits = "0123456789ABCDEF";
  std::string H;
  for (unsigned char C : Bytes) {
    H += Digits[C >> 4];
    H += Digits[C & 15];
  }
  return H;
}

inline std::string I18nData(const std::string& Name) {
  return ReadAllText(std::string(SURVEY_TEST_DATA) + "/i18n/" + Name);
}

inline std::string I18nBytes(const std::string& Name) {
  TMemoryStream M;
  M.LoadFromFile(std::string(SURVEY_TEST_DATA) + "/i18n/" + Name);
  return std::string(static_cast<const char*>(M.Memory()), static_cast<size_t>(M.Size()));
}

class I18nTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    RunOnce([] {
      RegisterStdControlsClasses();
      RegisterI18nClasses();
      RegisterClass(TTrSetupForm::StaticClass());
    });
  }
  // A setup form read from form text; freed after the test.
  TTrSetupForm* ReadForm(const std::string& FormText) {
    auto* F = new TTrSetupForm(nullptr);
    FForms.push_back(F);
    TStringStream Text(FormText);
    TMemoryStream Binary;
    ObjectTextToBinary(&Text, &Binary);
    Binary.SetPosition(0);
    ReadComponent(&Binary, F);
    return F;
  }
  static TtrLang* LangOf(TComponent* Form) { return dynamic_cast<TtrLang*>(Form->FindComponent("trLang1")); }
  // A form holding a translation component, not loaded from anything.
  TtrLang* NewLang() {
    auto* F = NewForm<TTrSetupForm>();
    auto* L = new TtrLang(F);
    L->SetName("trLang1");
    return L;
  }
};
