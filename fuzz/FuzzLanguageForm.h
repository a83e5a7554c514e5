// A small form with a translation component of two languages and a few
// components the keys of a language file can name: what the language-file
// fuzz targets load into.
#pragma once

#include "i18n/trComp.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

struct TSmallForm {
  TForm Form{nullptr};
  TtrLang* Lang;
  TSmallForm() {
    Form.SetName("Form1");
    for (const char* N : {"Label1", "Button1"}) {
      auto* B = new TButton(&Form);
      B->SetName(N);
      B->SetParent(&Form);
    }
    Lang = new TtrLang(&Form);
    Lang->SetNumOfLanguages(2);
  }
};
