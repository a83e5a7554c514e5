/*
 * A single call enters the general editor controls and their speed button in the registry; the
 * subclasses tied to a grid are not among them.
 */
#include "grid/editors/GridEditors.h"
#include "grid/editors/GrdCheck.h"

#include "platform/classes/ClassRegistry.h"

void RegisterGridEditorClasses() {
  RegisterClasses({TGrdSpinEdit::StaticClass(), TGrdEditBtn::StaticClass(), TGrdUnitEditBtn::StaticClass(),
                   TExtSpeedButton::StaticClass(), TGRDComboBox::StaticClass(), TGrdUniEdit::StaticClass(),
                   TGRDUniComboBox::StaticClass(), TExtStringGridCheck::StaticClass()});
}
