#pragma once
// What the contour map's dialog tests share: the classes their stored forms
// hold, registered once, a map with data to set up, and per-process file
// names (TempFiles.h).
#include "grid/control/ExtGrid.h"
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
    RegisterGridClasses();
    RegisterViewsResources();
    RegisterPictureClasses();
    StartChartLibrary();
    StartChartEditorsOnce();
  });
}

// A 6 x 6 grid of stations with the value x + y + 1, triangulated, its
// levels computed and drawn once.
inline void LoadSmallMap(TPseudoSection2d* M) {
  M->RestartVertices();
  for (Integer I = 0; I < 6; ++I)
    for (Integer J = 0; J < 6; ++J) M->AddPoint("", 0, I, J, I + J + 1);
  M->FChartKind = 1;
  M->ApplyChartKind();
  M->BuildTriangles(true);
  M->ComputeLevels();
  M->RedrawMap(M);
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
