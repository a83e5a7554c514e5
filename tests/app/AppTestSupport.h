#pragma once
// The app tests start the libraries once, as the program does.
#include "app/AppStartup.h"
#include "platform/controls/Forms.h"
#include "tests/support/RunOnce.h"

inline void StartUnitsOnce() {
  RunOnce([] {
    Application->Initialize();
    StartUnits();
  });
}
