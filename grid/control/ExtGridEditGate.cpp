// The part of the select-cell check that editing needs: before the cursor
// may move, a pending edit whose editor has lost the focus ends its editor
// control and is validated; a refused edit keeps the cursor where it is.
#include "grid/control/ExtGrid.h"

bool TExtStringGrid::SelectCell(Integer ACol, Integer ARow) {
  if (FEditPending && !FValidating) {
    EndCellControl();
    TInplaceEdit* Editor = InplaceEditor();
    if (FEditPending && !(Editor && Editor->Visible() && Editor->Focused())) {
      const bool Valid = IsWideCell(Col(), Row()) ? ValidateCellWide(GetCellWideText(Col(), Row()))
                                                  : ValidateCell(CurrentCellText());
      if (!Valid) return false;
    }
  }
  return TBaseGrid::SelectCell(ACol, ARow);
}
