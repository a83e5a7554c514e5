/*
 * Makes the ui classes and their resources known to the platform at start-up, and undoes the hook
 * and cursor part at the end.
 */
#include "ui/uireg.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Resources.h"
#include "platform/controls/Forms.h"
#include "ui/CBtnForm.h"
#include "ui/CCClrBn.h"
#include "ui/uibtn.h"
#include "ui/uicombo.h"
#include "ui/uiexctl.h"
#include "ui/uihooks.h"
#include "ui/uisplit.h"
#include "ui/uitctls.h"
#include "ui/uiwav.h"

void RegisterUiResources();  // generated from ui/CMakeLists.txt

void RegisterUiClasses() {
  static bool Done = false;
  // Later calls return here, so classes and resources are registered once.
  if (Done) return;
  Done = true;
  RegisterUiResources();
  RegisterClasses({TuiToolbarButton::StaticClass(), TuiSMultiSplit::StaticClass(), TuiSplitPane::StaticClass(),
                   TuiScrollingSplitPane::StaticClass(), TColorArrayClass::StaticClass(),
                   TCCColorButtonPalette::StaticClass(), TccColorButton::StaticClass(), TuiSuperLabel::StaticClass(),
                   TuiColorComboBox::StaticClass(), TuiPicBtn::StaticClass(), TuiWaveList::StaticClass()});
  // Without a screen object, or when the cursor fails to load, crSplitAll keeps whatever the
  // platform has for it.
  if (Screen)
    if (HCURSOR C = LoadCursor(HInstance, std::string("UICRSIZE"))) Screen->SetCursors(crSplitAll, C);
}

void FinalizeUiClasses() {
  ShutdownHookClients();
  if (Screen) Screen->SetCursors(crSplitAll, nullptr);
}
