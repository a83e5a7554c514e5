#pragma once
// The formatting rectangle of an edit's text: EM_SETRECT with LParam a
// TRect* in client coordinates (null puts the default back), EM_GETRECT
// fills one. Edits that hold child controls at their edge (arrow and
// button edits) keep their text clear of them with it.
#include "platform/rtl/Types.h"

enum : Cardinal { EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3 };

// EM_CHARFROMPOS: LParam the client point (MAKELPARAM); the result is the
// index of the character nearest it, -1 for a point outside the formatting
// rectangle. EM_POSFROMCHAR: WParam a character index; the result is the
// client position (MAKELPARAM) of the character's top-left corner, -1 past
// the end of the text.
enum : Cardinal { EM_POSFROMCHAR = 0x00D6, EM_CHARFROMPOS = 0x00D7 };
