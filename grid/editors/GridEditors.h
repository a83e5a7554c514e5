#pragma once
// The grid's stand-alone editor controls, usable without a grid.
#include "grid/editors/GrdCombo.h"
#include "grid/editors/GrdEditBtn.h"
#include "grid/editors/GrdSpin.h"
#include "grid/editors/GrdUni.h"

// Registers the editor classes for stored forms (the grid's registration
// calls it).
void RegisterGridEditorClasses();
