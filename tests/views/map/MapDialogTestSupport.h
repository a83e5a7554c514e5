#pragma once
// What the contour map's dialog tests share: the classes their stored forms
// hold, registered once, answers for their modal forms, and per-process file
// names (TempFiles.h).
#include "grid/control/ExtGrid.h"
#include "i18n/trComp.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "tests/support/RunOnce.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "ui/uireg.h"
#include "views/ViewsResources.h"

#include <functional>
#include <string>

inline void RegisterMapDialogs() {
  RunOnce([] {
    Application->Initialize();
    RegisterFormsClasses();
    RegisterStdControlsClasses();
    RegisterUiClasses();
    RegisterI18nClasses();
    RegisterGridClasses();
    RegisterViewsResources();
    RegisterPictureClasses();
    StartChartLibrary();
    StartChartEditorsOnce();
  });
}

// The next modal form shown runs Act and closes with Result.
inline void AnswerModal(std::function<void(TObject*)> Act, Integer Result = mrOk) {
  TDialogAnswer A;
  A.Result = Result;
  A.Action = std::move(Act);
  QueueDialogAnswer(A);
}

// The text of the last message box shown ("" when none was).
inline std::string LastMessage() {
  for (auto It = ShownDialogs().rbegin(); It != ShownDialogs().rend(); ++It)
    if (It->Kind != "ShowModal") return It->Text;
  return "";
}
