#pragma once
// The formatting rectangle of an edit's text: EM_SETRECT with LParam a
// TRect* in client coordinates (null puts the default back), EM_GETRECT
// fills one. Edits that hold child controls at their edge (arrow and
// button edits) keep their text clear of them with it.
#include "platform/rtl/Types.h"

enum : Cardinal { EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3 };
