#pragma once
// Private to the chart's own pages (legend, panel, titles, walls, general,
// paging, 3-D): the number typed next to an up-down.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

// The whole number typed into Edit when it lies within UpDown's range; the
// up-down then takes it.
inline bool UpDownEditValue(TEdit* Edit, TUpDown* UpDown, Integer& Value) {
  if (!TryStrToInt(Trim(Edit->Text()), Value)) return false;
  const Integer Lo = std::min<Integer>(UpDown->Min(), UpDown->Max());
  const Integer Hi = std::max<Integer>(UpDown->Min(), UpDown->Max());
  if (Value < Lo || Value > Hi) return false;
  UpDown->SetPosition(static_cast<SmallInt>(Value));
  return true;
}

// Puts Value into UpDown and its edit (the edit's change handler runs when
// its text changes, so callers keep their handlers quiet meanwhile).
inline void ShowUpDownValue(TUpDown* UpDown, TEdit* Edit, Integer Value) {
  UpDown->SetPosition(static_cast<SmallInt>(std::clamp(Value, -32768, 32767)));
  Edit->SetText(IntToStr(UpDown->Position()));
}
