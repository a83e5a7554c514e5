// Program entry: start the libraries, create the forms from their form files
// (the main window first), run the message loop until the main window closes,
// then free the forms and shut the libraries down.
#include "app/AppStartup.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "app/distrun.h"
#include "views/lineeditor/filesop.h"
#include "views/lineeditor/locun.h"
#include "views/map/contsetun.h"
#include "app/expdata.h"
#include "views/lineeditor/schem.h"
#include "views/lineeditor/utmun.h"
#include "platform/controls/Forms.h"

int main() {
  Application->Initialize();
  StartUnits();
  Application->SetTitle("Brantel");
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  Application->CreateForm(Form3);
  Application->CreateForm(distrfrm);
  Application->CreateForm(utmfrm);
  Application->CreateForm(contsetfrm);
  Application->CreateForm(expdfrm);
  Application->CreateForm(Formsurv);
  Application->CreateForm(crdfrm);
  Application->CreateForm(locfrm);
  Application->Run();
  Application->DestroyComponents();  // the forms go before the units they use
  FinishUnits();
  return 0;
}
