#pragma once
// The data grid, whole: the control (ExtStringGrid.h) with its cell types and
// events (ExtGridTypes.h, ExtGridEvents.h), option objects and footer panel
// (ExtGridOptions.h) and free functions (ExtGridFunctions.h).
// A unit that needs only one of these includes that header alone.
#include "grid/control/ExtGridEvents.h"
#include "grid/control/ExtGridFunctions.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtGridTypes.h"
#include "grid/control/ExtStringGrid.h"
