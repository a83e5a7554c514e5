// Program entry: initialise the application, create the main window, run the
// message loop until the main window closes.
#include "platform/controls/Forms.h"

int main() {
  Application->Initialize();
  Application->SetTitle("Brantel");
  TForm* MainWindow = nullptr;
  Application->CreateForm(MainWindow);
  MainWindow->SetCaption("Brantel");
  MainWindow->Show();
  Application->Run();
  return 0;
}
