// Program entry: register the classes and stored forms, create the forms from
// their form files (the main window first), run the message loop until the
// main window closes.
#include "app/AppResources.h"
#include "app/Unit1.h"
#include "views/ViewsResources.h"
#include "views/schem.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

int main() {
  Application->Initialize();
  RegisterFormsClasses();
  RegisterStdControlsClasses();
  RegisterViewsResources();
  RegisterAppResources();
  Application->SetTitle("Brantel");
  Application->CreateForm(Form1);
  Application->CreateForm(Formsurv);
  Application->Run();
  return 0;
}
