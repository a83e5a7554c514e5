// libFuzzer target: the grid's own clipboard block of cell records on
// arbitrary bytes. A block is read whole or refused with the grid's error;
// a refused block leaves the grid as it was.
#include "grid/control/ExtGrid.h"

#include "platform/classes/Streams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Offscreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    RegisterGridClasses();
    return true;
  }();
  (void)Offscreen;
  TExtStringGrid G(nullptr);
  G.SetColCount(4);
  G.SetRowCount(4);
  G.SetRawCellText(3, 3, "kept");
  G.SetOptions(G.Options() + TGridOptions{goEditing});
  TMemoryStream S;
  if (Size) S.WriteBuffer(Data, Int64(Size));
  S.SetPosition(0);
  try {
    G.LoadCellsFromStream({1, 1}, &S);
  } catch (const EExtGridError&) {
    if (G.RowCount() != 4 || G.ColCount() != 4 || G.RawCellText(3, 3) != "kept") __builtin_trap();
  }
  return 0;
}
