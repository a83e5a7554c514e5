/*
 * Declares the vocabulary the grid shares with its options, painter and handlers: enumerations for
 * settings and cell kinds, and one callback signature per kind of event. The grid keeps each
 * callback in a field and fires it with itself as sender. Arguments passed by value only inform a
 * handler, while those passed by reference carry its answer back, so the caller fills them with
 * the default answer before firing. The order of row and column differs between signatures:
 * TGridCellEvent takes the row first, TGridClickCellEvent the column first. Both are plain
 * Integers, so the compiler does not notice a swap.
 */
#pragma once
// The data grid's enumerations and event types.
#include "grid/base/BaseGrid.h"

#include <string>

// The enumerator's own spelling serves as its stored name with this macro, so renaming a value
// that a form has stored would keep that form from being read. A value whose stored name must
// differ from its identifier needs SURVEY_ENUM_NAMES, as TScrollType does below.
SURVEY_ENUM(TAdvanceDirection, adLeftRight, adTopBottom);
SURVEY_ENUM(TInsertPosition, pInsertBefore, pInsertAfter);
SURVEY_ENUM(THomeEndAction, heFirstLastColumn, heFirstLastRow);
SURVEY_ENUM(TGridFixedCellEdit, fceNone, fceDblClick, fceLeftClick, fceRightClick);
SURVEY_ENUM(TNodeType, cnFlat, cn3D, cnGlyph, cnLeaf, cnXP);
// StoreColumnWidths and LoadColumnWidths have to run with the same choice to meet in the same
// store.
SURVEY_ENUM(TColumnSizeLocation, clRegistry, clIniFile);
SURVEY_ENUM(TPrintPosition, ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight,
            ppBottomCenter);
SURVEY_ENUM(TPrintBorders, pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical,
            pbAroundHorizontal, pbCustom);
SURVEY_ENUM(TFitToPage, fpNever, fpGrow, fpShrink, fpAlways, fpCustom);
// CellTypeOf answers with one of these. ctBitmap is listed first, so a variable that merely starts
// at zero reads as a bitmap cell; set ctNone by name.
SURVEY_ENUM(TCellType, ctBitmap, ctIcon, ctNone, ctImageList, ctCheckBox, ctDataCheckBox, ctRotated, ctDataImage,
            ctNode, ctRadio, ctEmpty, ctImages, ctPicture, ctFilePicture, ctValue, ctProgress, ctComment,
            ctButton, ctBitButton, ctVirtCheckBox, ctProgressPie, ctSummary);
// Both alignments here belong to a cell's graphic and come back from CellGraphicLayout. The text
// of the same cell is placed by TAlignment and TVAlignment, so the two pairs are not
// interchangeable.
SURVEY_ENUM(TCellVAlign, vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull);
SURVEY_ENUM(TCellHAlign, haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull);
// With bdFixed the picture keeps its pixel place while the cells scroll over it, so TopLeftChanged
// repaints its whole rectangle after each scroll. A picture of 100 by 50 at (10, 20) invalidates
// the area from (10, 20) to (110, 70).
SURVEY_ENUM(TBackGroundDisplay, bdTile, bdFixed);
SURVEY_ENUM(TBackGroundCells, bcNormal, bcFixed, bcAll);
SURVEY_ENUM(TSortBlankPosition, blFirst, blLast);
SURVEY_ENUM(TSortDirection, sdAscending, sdDescending);
// The look of cell controls (the stored forms name the values).
SURVEY_ENUM(TGridControlStyle, csClassic, csFlat, csWinXP, csBevelled, csQol, csGlyph, csTheme);
SURVEY_ENUM(TFilterOperation, foNONE, foAND, foXOR, foOR);
SURVEY_ENUM(TFooterStyle, fsFixedLastRow, fsColumnPreview, fsCustomPreview);
// The grid's look field starts as glXP, the last value here and not the first.
SURVEY_ENUM(TGridLook, glStandard, glSoft, glClassic, glQol, glXP);
// The scroll-bar kinds; the stored forms name them "ssNormal", "ssFlat" and
// "ssEncarta" (the middle name is taken by the scroll-bar style here).
enum TScrollType { ssNormal, ssFlatBars, ssEncarta };
// The names pair with the enumerators by position, so a new scroll type needs its name at the same
// place in this list.
SURVEY_ENUM_NAMES(TScrollType, "ssNormal", "ssFlat", "ssEncarta");
// Which scroll bar shows the row or column under its thumb while dragged.
SURVEY_ENUM(TScrollHintType, shNone, shVertical, shHorizontal, shBoth);
// These values share the ss prefix with TScrollType and with the shift-state keys such as ssCtrl,
// and all are used unqualified, so a new name must differ from those too. OnGetFormat receives the
// style by reference along with a prefix and a suffix, which lets a handler choose all three for
// each column.
SURVEY_ENUM(TSortStyle, ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU,
            ssShortDateUS, ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML, ssImages,
            ssCheckBox, ssUnicode);
// One value names one side; handlers receive a TCellBorders set by reference and may combine
// sides, for example cbTop with cbBottom, all drawn with the one pen passed along. Where sides
// need different pens, TGridBorderPropEvent hands over four.
SURVEY_ENUM(TCellBorder, cbTop, cbLeft, cbRight, cbBottom);
using TCellBorders = TSet<TCellBorder>;

// Events (the sender first, as every event).
using TGridCellEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ACol)>;
using TGridColEvent = TEvent<void(TObject* Sender, Integer ACol)>;
using TGridRowEvent = TEvent<void(TObject* Sender, Integer ARow)>;
using TGridColorEvent =
    TEvent<void(TObject* Sender, Integer ARow, Integer ACol, TGridDrawState AState, TBrush* ABrush, TFont* AFont)>;
using TGridBorderEvent =
    TEvent<void(TObject* Sender, Integer ARow, Integer ACol, TPen* APen, TCellBorders& Borders)>;
using TGridBorderPropEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ACol, TPen* LeftPen, TPen* TopPen,
                                         TPen* RightPen, TPen* BottomPen)>;
using TGridAlignEvent =
    TEvent<void(TObject* Sender, Integer ARow, Integer ACol, TAlignment& HAlign, TVAlignment& VAlign)>;
using TGridFormatEvent =
    TEvent<void(TObject* Sender, Integer ACol, TSortStyle& AStyle, std::string& APrefix, std::string& ASuffix)>;
using TGridCheckTextEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value)>;
using TGridProgressEvent = TEvent<void(TObject* Sender, SmallInt Progress)>;
using TGridScrollHintEvent = TEvent<void(TObject* Sender, Integer ANr, std::string& HintStr)>;
using TGridHintEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ACol, std::string& HintStr)>;
using TGridChangingEvent = TEvent<void(TObject* Sender, Integer OldIndex, Integer NewIndex, bool& Allow)>;
using TGridCellChangingEvent =
    TEvent<void(TObject* Sender, Integer OldRow, Integer OldCol, Integer NewRow, Integer NewCol, bool& Allow)>;
using TGridBoolEvent = TEvent<void(TObject* Sender, bool& Allow)>;
using TGridRowBoolEvent = TEvent<void(TObject* Sender, Integer ARow, bool& Allow)>;
using TGridColBoolEvent = TEvent<void(TObject* Sender, Integer ACol, bool& Allow)>;
using TGridCellBoolEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ACol, bool& Value)>;
using TGridValidateEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value, bool& Valid)>;
using TGridValidateWideEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, WideString& Value, bool& Valid)>;
using TGridRectEvent = TEvent<void(TObject* Sender, TRect R)>;
using TGridPasteCellEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, std::string& Value, bool& Allow)>;
using TGridPasteWideCellEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, WideString& Value, bool& Allow)>;
using TGridEditorTypeEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, TEditorType& AEditor)>;
using TGridFloatFormatEvent =
    TEvent<void(TObject* Sender, Integer ACol, Integer ARow, bool& IsFloat, std::string& FloatFormat)>;
using TGridEllipsEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, std::string& S)>;
using TGridClickCellEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow)>;
using TGridCheckEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, bool State)>;
using TGridRadioEvent = TEvent<void(TObject* Sender, Integer ACol, Integer ARow, Integer AIdx)>;
using TGridSelectionEvent =
    TEvent<void(TObject* Sender, Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)>;
using TGridNodeEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ARowReal)>;
using TGridBeforeNodeEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ARowReal, bool& Allow)>;
using TGridCompareEvent = TEvent<void(TObject* Sender, const std::string& Str1, const std::string& Str2, Integer& Res)>;
using TGridRawCompareEvent = TEvent<void(TObject* Sender, Integer ACol, Integer Row1, Integer Row2, Integer& Res)>;
using TGridColumnSizeEvent = TEvent<void(TObject* Sender, Integer ACol, Integer& AWidth)>;
using TGridCustomCellDrawEvent = TEvent<void(TObject* Sender, TCanvas* Canvas, Integer ACol, Integer ARow,
                                             TGridDrawState AState, TRect ARect, bool Printing)>;

// Drag and drop of cells, columns and files.
using TGridOleDragEvent =
    TEvent<void(TObject* Sender, Integer ARow, Integer ACol, const std::string& Data, bool& Allow)>;
using TGridOleDragStopEvent = TEvent<void(TObject* Sender, Integer OLEEffect)>;
using TGridOleDropColEvent = TEvent<void(TObject* Sender, Integer ARow, Integer ACol, Integer DropCol)>;
using TGridOleDroppedEvent = TEvent<void(TObject* Sender, TGridRect ARect)>;
