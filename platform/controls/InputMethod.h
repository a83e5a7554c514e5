#pragma once
// Text committed by an input method (composed characters, a CJK word)
// reaches the focused window as typing does: one WM_CHAR per UTF-16 unit.
#include <string>

void DeliverInputMethodText(const std::u16string& Text);
