#pragma once
// The data grid's events beyond the cell events of ExtGridTypes.h: links and
// inline controls of mark-up text, the selection resizer, sizing, combo and
// spin editors, custom editor links; and the classes the grid names only.
#include "grid/control/ExtGridTypes.h"

#include <string>

// Events of links and inline controls of mark-up text and of the selection resizer.
using TGridAnchorClickEvent =
    TEvent<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& Anchor, bool& AutoHandle)>;
using TGridControlEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& CtrlID,
                                      const std::string& CtrlType, const std::string& CtrlVal)>;
using TGridControlComboListEvent =
    TEvent<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& CtrlID, const std::string& CtrlType,
                const std::string& CtrlVal, TStrings* Values, bool& Edit, Integer& DropCount)>;
using TGridSelectionResizeEvent = TEvent<void(TObject* Sender, TGridRect OrigSelection, TGridRect NewSelection)>;

// ---- Sizing to content, rotated text, editing support, wheel, panning, zoom and hints
class TEditLink;
class THTMLHintWindow;
struct THtmlRenderResult;
using TGridComboChangeEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, Integer AItemIndex, const std::string& ASelection)>;
using TGridComboObjectChangeEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, Integer AItemIndex,
                                                const std::string& ASelection, TObject* AObject)>;
using TGridAnchorHintEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ACol, std::string& Anchor)>;
using TGridAnchorEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& Anchor)>;
SURVEY_ENUM(TIntelliPan, ipVertical, ipHorizontal, ipBoth, ipNone);
// ---- end of the sizing, editing support and wheel block
// ---- Custom editor links of edCustom cells
using TGridEditorPropEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, TEditLink* AEditLink)>;
// ---- end of the custom editor link block

class TCustomRichEdit;
class TGridTransEdit;
class TControlEdit;
class TControlCombo;
class TExtRichEdit;
class TArrowWindow;
class TPopupButton;
class TStream;
// In-place editing: the text editor, the cell checker and the editor controls.
class ZIzuZerararAded;
class TExtStringGridCheck;
class TGridSpin;
class TGridCombo;
class TGridEditBtn;
class TGridCheckBox;
class TGridDatePicker;
class TGridButton;
class TGridUnitEditBtn;
class TGridUniEdit;
class TGridUniCombo;
using TGridSpinClickEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, Integer AValue, bool UpDown)>;
using TGridFloatSpinClickEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, Double AValue, bool UpDown)>;
using TGridDateSpinClickEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, TDateTime AValue, bool UpDown)>;
