#pragma once
// The app tests start the libraries once, as the program does.
#include "app/AppStartup.h"
#include "platform/controls/Forms.h"

inline void StartUnitsOnce() {
  static bool Started = false;
  if (Started) return;
  Application->Initialize();
  StartUnits();
  Started = true;
}
