#pragma once
// What the contour map's dialog tests share: the classes their stored forms
// hold, registered once, answers for their modal forms, per-process file
// names (TempFiles.h) and the checks of the saves (SaveNotes.h).
#include "grid/control/ExtGrid.h"
#include "i18n/trComp.h"
#include "platform/controls/DialogAnswers.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "tests/support/RunOnce.h"
#include "tests/support/SaveNotes.h"
#include "tests/support/TempFiles.h"
#include "tests/views/MapTestSupport.h"
#include "ui/uireg.h"
#include "views/ViewsResources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
