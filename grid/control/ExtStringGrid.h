#pragma once
// The data grid control: the grid base with typed cells, option objects,
// header lists, fonts, footer, events turned into virtual methods, and the
// row operations the program's dialogs use to fill it.
#include "grid/base/BaseGrid.h"
#include "grid/control/ExtGridEvents.h"
#include "grid/control/ExtGridTypes.h"
#include "grid/html/PictureContainer.h"
#include "grid/support/ZizIvi.h"
#include "grid/text/VovAdor.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

class TFloatingFooter;
class TPrintSettings;
class THTMLSettings;
class TSortSettings;
class TDragDropSettings;
class TControlLook;
class TNavigation;
class TColumnSize;
class TCellNode;
class TBands;
class TSizeWhileTyping;
class TMouseActions;
class TGrouping;
class TBackGround;
class TFilter;
class TCellGraphic;
class TFooterPanel;
class TExtGridImport;
class TExtGridSort;
class TExtGridClipboard;
class TExtGridPainter;
class TExtGridFilter;
class TExtGridOleDrag;
class TExtGridScroll;
class TExtGridPanning;
class TExtGridSizing;
class TExtGridHints;
class TExtGridMerges;
class TExtGridCustomEditor;
class TExtGridMouse;
class TExtGridNavigate;
class TExtGridHiddenRows;
class TExtGridWheel;
class TExtGridKeys;
class TExtGridMoves;
class TExtGridAutoSize;
class TExtGridRichText;
class TExtGridEditing;

#define GRID_EVENT(Type, Name)                                  \
public:                                                         \
  const Type& Name() const { return F##Name; }                  \
  void Set##Name(Type Value) { F##Name = std::move(Value); }    \
                                                                \
private:                                                        \
  Type F##Name;

class TExtStringGrid : public TBaseGrid {
  SURVEY_CLASS(TExtStringGrid, TBaseGrid)
  GRID_EVENT(TGridCustomCellDrawEvent, OnCustomCellDraw)
  GRID_EVENT(TGridColorEvent, OnGetCellColor)
  GRID_EVENT(TGridColorEvent, OnGetCellPrintColor)
  GRID_EVENT(TGridBorderEvent, OnGetCellBorder)
  GRID_EVENT(TGridBorderEvent, OnGetCellPrintBorder)
  GRID_EVENT(TGridBorderPropEvent, OnGetCellBorderProp)
  GRID_EVENT(TGridAlignEvent, OnGetAlignment)
  GRID_EVENT(TGridFormatEvent, OnGetFormat)
  GRID_EVENT(TGridCheckTextEvent, OnGetCheckTrue)
  GRID_EVENT(TGridCheckTextEvent, OnGetCheckFalse)
  GRID_EVENT(TGridHintEvent, OnGridHint)
  GRID_EVENT(TGridChangingEvent, OnRowChanging)
  GRID_EVENT(TGridChangingEvent, OnColChanging)
  GRID_EVENT(TGridCellChangingEvent, OnCellChanging)
  GRID_EVENT(TGridBoolEvent, OnCanAddRow)
  GRID_EVENT(TGridRowEvent, OnAutoAddRow)
  GRID_EVENT(TGridRowBoolEvent, OnCanInsertRow)
  GRID_EVENT(TGridRowEvent, OnAutoInsertRow)
  GRID_EVENT(TGridColEvent, OnAutoInsertCol)
  GRID_EVENT(TGridRowBoolEvent, OnCanDeleteRow)
  GRID_EVENT(TGridRowEvent, OnAutoDeleteRow)
  GRID_EVENT(TGridColEvent, OnClickSort)
  GRID_EVENT(TGridColBoolEvent, OnCanSort)
  GRID_EVENT(TGridNodeEvent, OnExpandNode)
  GRID_EVENT(TGridNodeEvent, OnContractNode)
  GRID_EVENT(TGridBeforeNodeEvent, OnBeforeExpandNode)
  GRID_EVENT(TGridBeforeNodeEvent, OnBeforeContractNode)
  GRID_EVENT(TGridCompareEvent, OnCustomCompare)
  GRID_EVENT(TGridRawCompareEvent, OnRawCompare)
  GRID_EVENT(TGridCellEvent, OnClickCell)
  GRID_EVENT(TGridCellEvent, OnRightClickCell)
  GRID_EVENT(TGridCellEvent, OnComboCloseUp)
  GRID_EVENT(TGridCellEvent, OnDblClickCell)
  GRID_EVENT(TGridCellBoolEvent, OnCanEditCell)
  GRID_EVENT(TGridCellBoolEvent, OnIsFixedCell)
  GRID_EVENT(TGridCellBoolEvent, OnIsPasswordCell)
  GRID_EVENT(TGridBoolEvent, OnClipboardPaste)
  GRID_EVENT(TGridBoolEvent, OnClipboardCopy)
  GRID_EVENT(TGridBoolEvent, OnClipboardCut)
  GRID_EVENT(TGridValidateEvent, OnCellValidate)
  GRID_EVENT(TGridValidateWideEvent, OnCellValidateWide)
  GRID_EVENT(TGridRectEvent, OnCellsChanged)
  GRID_EVENT(TGridEditorTypeEvent, OnGetEditorType)
  GRID_EVENT(TGridFloatFormatEvent, OnGetFloatFormat)
  GRID_EVENT(TGridProgressEvent, OnFilterProgress)
  GRID_EVENT(TGridEllipsEvent, OnEllipsClick)
  GRID_EVENT(TGridClickCellEvent, OnButtonClick)
  GRID_EVENT(TGridCheckEvent, OnCheckBoxClick)
  GRID_EVENT(TGridCheckEvent, OnCheckBoxMouseUp)
  GRID_EVENT(TGridRadioEvent, OnRadioClick)
  GRID_EVENT(TGridRadioEvent, OnRadioMouseUp)
  GRID_EVENT(TNotifyEvent, OnRichEditSelectionChange)
  GRID_EVENT(TNotifyEvent, OnEditingDone)
  GRID_EVENT(TGridSelectionEvent, OnSelectionChanged)
  GRID_EVENT(TGridScrollHintEvent, OnScrollHint)
  GRID_EVENT(TGridColBoolEvent, OnColumnSize)
  GRID_EVENT(TGridColBoolEvent, OnColumnMove)
  GRID_EVENT(TGridRowBoolEvent, OnRowSize)
  GRID_EVENT(TGridRowBoolEvent, OnRowMove)
  GRID_EVENT(TGridColEvent, OnEndColumnSize)
  GRID_EVENT(TGridColumnSizeEvent, OnUpdateColumnSize)
  GRID_EVENT(TGridRowEvent, OnEndRowSize)
  GRID_EVENT(TGridProgressEvent, OnFileProgress)
  // Drag and drop.
  GRID_EVENT(TGridOleDragEvent, OnOleDrag)
  GRID_EVENT(TGridCellEvent, OnOleDragStart)
  GRID_EVENT(TGridOleDragStopEvent, OnOleDragStop)
  GRID_EVENT(TGridCellBoolEvent, OnOleDragOver)
  GRID_EVENT(TGridOleDragEvent, OnOleDrop)
  GRID_EVENT(TGridOleDragEvent, OnOleDropFile)
  GRID_EVENT(TGridOleDropColEvent, OnOleDropCol)
  GRID_EVENT(TGridOleDroppedEvent, OnOleDropped)

public:
  explicit TExtStringGrid(TComponent* AOwner);
  ~TExtStringGrid() override;

  // Option objects (each setter copies the given object into the grid's own).
  void SetPrintSettings(TPrintSettings* Value);
  void SetHTMLSettings(THTMLSettings* Value);
  void SetSortSettings(TSortSettings* Value);
  void SetDragDropSettings(TDragDropSettings* Value);
  void SetControlLook(TControlLook* Value);
  void SetNavigation(TNavigation* Value);
  void SetColumnSize(TColumnSize* Value);
  void SetCellNode(TCellNode* Value);
  void SetBands(TBands* Value);
  void SetSizeWhileTyping(TSizeWhileTyping* Value);
  void SetMouseActions(TMouseActions* Value);
  void SetGrouping(TGrouping* Value);
  void SetBackGround(TBackGround* Value);
  void SetFilter(TFilter* Value);
  void SetFloatingFooter(TFloatingFooter* Value);
  TPrintSettings* PrintSettings() const { return FPrintSettings.get(); }
  THTMLSettings* HTMLSettings() const { return FHTMLSettings.get(); }
  TSortSettings* SortSettings() const { return FSortSettings.get(); }
  TDragDropSettings* DragDropSettings() const { return FDragDropSettings.get(); }
  TControlLook* ControlLook() const { return FControlLook.get(); }
  TNavigation* Navigation() const { return FNavigation.get(); }
  TColumnSize* ColumnSize() const { return FColumnSize.get(); }
  TCellNode* CellNode() const { return FCellNode.get(); }
  TBands* Bands() const { return FBands.get(); }
  TSizeWhileTyping* SizeWhileTyping() const { return FSizeWhileTyping.get(); }
  TMouseActions* MouseActions() const { return FMouseActions.get(); }
  TGrouping* Grouping() const { return FGrouping.get(); }
  TBackGround* BackGround() const { return FBackGround.get(); }
  TFilter* Filter() const { return FFilter.get(); }
  TFloatingFooter* FloatingFooter() const { return FFloatingFooter.get(); }
  // The hidden rows as collection items (made from the grid's own store when asked).
  TOwnedCollection* HiddenRows() const;
  TFooterPanel* FooterPanel() const { return FFooterPanel; }

  // Header lists, lookup words, fonts and pictures.
  TStringList* ColumnHeaders() const { return FColumnHeaders.get(); }
  void SetColumnHeaders(TStringList* Value);
  TStringList* RowHeaders() const { return FRowHeaders.get(); }
  void SetRowHeaders(TStringList* Value);
  TStringList* LookupItems() const { return FLookupItems.get(); }
  void SetLookupItems(TStringList* Value);
  TFont* FixedFont() const { return FFixedFont.get(); }
  void SetFixedFont(TFont* Value) { FFixedFont->Assign(Value); }
  TFont* ActiveCellFont() const { return FActiveCellFont.get(); }
  void SetActiveCellFont(TFont* Value) { FActiveCellFont->Assign(Value); }
  TBitmap* RowIndicator() const { return FRowIndicator.get(); }
  void SetRowIndicator(TBitmap* Value);

  // Dimensions (the framework's, with the fixed-row and fixed-column rules).
  Integer RowCount() const { return TBaseGrid::RowCount(); }
  void SetRowCount(Integer Value);
  Integer ColCount() const { return TBaseGrid::ColCount(); }
  void SetColCount(Integer Value);
  Integer FixedRows() const;
  void SetFixedRows(Integer Value) { TBaseGrid::SetFixedRows(Value); }
  Integer FixedCols() const;
  void SetFixedCols(Integer Value) { TBaseGrid::SetFixedCols(Value); }
  Integer DefaultRowHeight() const { return TBaseGrid::DefaultRowHeight(); }
  void SetDefaultRowHeight(Integer Value);
  Integer FixedColWidth() const { return ColWidths(0); }
  void SetFixedColWidth(Integer Value);
  Integer FixedRowHeight() const { return FFixedRowHeight; }
  void SetFixedRowHeight(Integer Value);
  Integer FixedFooters() const { return FFixedFooters; }
  void SetFixedFooters(Integer Value);
  Integer FixedRightCols() const { return FFixedRightCols; }
  void SetFixedRightCols(Integer Value);
  bool FixedRowAlways() const { return FFixedRowAlways; }
  void SetFixedRowAlways(bool Value) { FFixedRowAlways = Value; }
  bool FixedColAlways() const { return FFixedColAlways; }
  void SetFixedColAlways(bool Value) { FFixedColAlways = Value; }

  // Look.
  bool ActiveCellShow() const { return FActiveCellShow; }
  void SetActiveCellShow(bool Value);
  TColor ActiveCellColor() const { return FActiveCellColor; }
  void SetActiveCellColor(TColor Value);
  TGridLook Look() const { return FLook; }
  void SetLook(TGridLook Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TVAlignment VAlignment() const { return FVAlignment; }
  void SetVAlignment(TVAlignment Value);
  Integer VAlignFormat() const { return FVAlignFormat; }
  TColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TColor Value);
  TColor SelectionTextColor() const { return FSelectionTextColor; }
  void SetSelectionTextColor(TColor Value);
  bool SelectionRectangle() const { return FSelectionRectangle; }
  void SetSelectionRectangle(bool Value);
  bool SelectionResizer() const { return FSelectionResizer; }
  void SetSelectionResizer(bool Value);
  bool ShowSelection() const { return FShowSelection; }
  void SetShowSelection(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  Integer MaxEditLength() const { return FMaxEditLength; }
  void SetMaxEditLength(Integer Value);
  TColor URLColor() const { return FURLColor; }
  void SetURLColor(TColor Value);
  bool URLShow() const { return FURLShow; }
  void SetURLShow(bool Value);
  bool URLFull() const { return FURLFull; }
  void SetURLFull(bool Value);
  // Scroll bars: regular, flat or Encarta, their colour and width,
  // proportional thumbs, hints while the thumb is dragged, tracking.
  TScrollType ScrollType() const;
  void SetScrollType(TScrollType Value);
  TColor ScrollColor() const;
  void SetScrollColor(TColor Value);
  Integer ScrollWidth() const;
  void SetScrollWidth(Integer Value);
  bool ScrollProportional() const;
  void SetScrollProportional(bool Value);
  TScrollHintType ScrollHints() const;
  void SetScrollHints(TScrollHintType V);
  bool ScrollSynch() const;
  void SetScrollSynch(bool V);
  bool FlatScrollActive() const;
  THintWindow* HintWindow() const;
  bool HintShowing() const;
  void InitFlatScroll();
  void DoneFlatScroll();
  void SetFlatScrollProp(Integer Index, Integer Value);
  void ShowFlatScrollBar(Integer Bar, bool Show);
  void ApplyScrollStyle();
  void ApplyScrollColor();
  void ApplyScrollWidth();
  void SyncFlatVScroll();
  void SyncFlatHScroll();
  void UpdateFlatScroll();
  void UpdateProportionalHScroll();
  void UpdateProportionalVScroll();
  // Scrolls so that the cell stands in the middle of the view (when it was out of view).
  void ScrollCellIntoCenter(Integer ACol, Integer ARow);
  bool Hovering() const { return FHovering; }
  void SetHovering(bool Value) { FHovering = Value; }
  TImageList* GridImages() const { return FGridImages; }
  void SetGridImages(TImageList* Value);
  // Named pictures for the mark-up's image tags; cleared when it is freed.
  TPictureContainer* PictureContainer() const { return FPictureContainer; }
  void SetPictureContainer(TPictureContainer* Value);
  // Pictures the mark-up names by address, loaded on first use.
  THTMLPictureCache* PictureCache() const { return FPictureCache.get(); }
  // The hidden rich-edit that measures and converts rich-text cells, and
  // the rich-text in-place editor.
  TExtRichEdit* RichConverter() const;
  TExtRichEdit* RichEditor() const;
  // The cell's text loaded as rich text (an empty cell clears the control),
  // and the control's content saved as rich text (empty when it is empty).
  void LoadRichTextIntoEditor(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit);
  std::string RichTextFromEditor(TCustomRichEdit* RichEdit);
  // The same for painting and measuring: a cell whose rich text does not
  // read shows its stored text as plain text (false) instead of raising.
  bool LoadRichTextForDisplay(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit);

  // Plain stored settings.
  bool AnchorHint() const { return FAnchorHint; }
  void SetAnchorHint(bool V) { FAnchorHint = V; }
  bool AutoNumAlign() const { return FAutoNumAlign; }
  void SetAutoNumAlign(bool V) { FAutoNumAlign = V; }
  bool EnhTextSize() const { return FEnhTextSize; }
  void SetEnhTextSize(bool V) { FEnhTextSize = V; }
  bool EditWithTags() const { return FEditWithTags; }
  void SetEditWithTags(bool V) { FEditWithTags = V; }
  bool EnhRowColMove() const { return FEnhRowColMove; }
  void SetEnhRowColMove(bool V) { FEnhRowColMove = V; }
  bool SizeWithForm() const { return FSizeWithForm; }
  void SetSizeWithForm(bool V) { FSizeWithForm = V; }
  bool Multilinecells() const { return FMultilinecells; }
  void SetMultilinecells(bool V) { FMultilinecells = V; }
  bool EnableBlink() const { return FEnableBlink; }
  void SetEnableBlink(bool V) { FEnableBlink = V; }
  bool EnableHTML() const { return FEnableHTML; }
  void SetEnableHTML(bool V) { FEnableHTML = V; }
  bool EnableWheel() const { return FEnableWheel; }
  void SetEnableWheel(bool V) { FEnableWheel = V; }
  bool ExcelStyleDecimalSeparator() const { return FExcelStyleDecimalSeparator; }
  void SetExcelStyleDecimalSeparator(bool V) { FExcelStyleDecimalSeparator = V; }
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor V) { FHintColor = V; }
  bool SelectionRTFKeep() const { return FSelectionRTFKeep; }
  void SetSelectionRTFKeep(bool V) { FSelectionRTFKeep = V; }
  bool HintShowCells() const { return FHintShowCells; }
  void SetHintShowCells(bool V) { FHintShowCells = V; }
  bool HintShowLargeText() const { return FHintShowLargeText; }
  void SetHintShowLargeText(bool V) { FHintShowLargeText = V; }
  bool HintShowSizing() const { return FHintShowSizing; }
  void SetHintShowSizing(bool V) { FHintShowSizing = V; }
  bool HTMLHint() const { return FHTMLHint; }
  void SetHTMLHint(bool V) { FHTMLHint = V; }
  bool IntelliZoom() const { return FIntelliZoom; }
  void SetIntelliZoom(bool V) { FIntelliZoom = V; }
  bool URLEdit() const { return FURLEdit; }
  void SetURLEdit(bool V) { FURLEdit = V; }
  bool OemConvert() const { return FOemConvert; }
  void SetOemConvert(bool V) { FOemConvert = V; }
  bool FixedAsButtons() const { return FFixedAsButtons; }
  void SetFixedAsButtons(bool V) { FFixedAsButtons = V; }
  const std::string& FloatFormat() const { return FFloatFormat; }
  void SetFloatFormat(const std::string& V) { FFloatFormat = V; }
  bool IntegralHeight() const { return FIntegralHeight; }
  // Setting it applies the bounds again, so that the height snaps to whole rows.
  void SetIntegralHeight(bool Value);
  bool Lookup() const { return FLookup; }
  void SetLookup(bool V) { FLookup = V; }
  bool LookupCaseSensitive() const { return FLookupCaseSensitive; }
  void SetLookupCaseSensitive(bool V) { FLookupCaseSensitive = V; }
  bool LookupHistory() const { return FLookupHistory; }
  void SetLookupHistory(bool V) { FLookupHistory = V; }
  bool HideFocusRect() const { return FHideFocusRect; }
  void SetHideFocusRect(bool V) { FHideFocusRect = V; }
  // The row filter: switching it on hides every normal row that fails the
  // Filter items (into the hidden-row store); switching it off brings them back.
  bool FilterActive() const;
  void SetFilterActive(bool Value);
  void ApplyFilter();
  Integer FilterSavedFixedRows() const;
  // Typed cell values (through ReadCellText and WriteCellText).
  Integer CellAsInteger(Integer ACol, Integer ARow);
  Extended CellAsFloat(Integer ACol, Integer ARow);
  // A NaN or an infinity writes an empty cell.
  void SetCellAsFloat(Integer ACol, Integer ARow, Double Value);
  void SetCellAsDate(Integer ACol, Integer ARow, Double Value);
  bool ZeroDateShown() const { return FZeroDateShown; }
  void SetZeroDateShown(bool V) { FZeroDateShown = V; }
  bool CopyDisplayText() const { return FCopyDisplayText; }
  void SetCopyDisplayText(bool V) { FCopyDisplayText = V; }
  bool CopyHTMLTags() const { return FCopyHTMLTags; }
  void SetCopyHTMLTags(bool V) { FCopyHTMLTags = V; }

  // Painting: every cell through DrawCellContent in a fixed order of layers
  // (background look, row indicator, drop-down button, text, borders, 3-D
  // edges, tree lines, graphic, the drawing events, focus rectangle).
  Integer ZoomDelta() const { return FZoomDelta; }
  void SetZoomDelta(Integer Value);
  TColor SelectionFrameColor() const;
  // The corner mark of comment cells; clNone shows none.
  TColor CommentColor() const;
  void SetCommentColor(TColor Value);
  void SetSelectionFrameColor(TColor Value);
  // An edit of the current cell is pending: the paint frames the cell.
  bool EditPending() const;
  void SetEditPending(bool Value);
  // Blinking mark-up text is shown in the on phase; an inline mark-up button is held.
  bool BlinkPhase() const { return FBlinkPhase; }
  void SetBlinkPhase(bool Value) { FBlinkPhase = Value; }
  bool HtmlButtonDown() const { return FHtmlButtonDown; }
  void SetHtmlButtonDown(bool Value) { FHtmlButtonDown = Value; }
  // The columns sorted on, in order (bit 31 set for descending).
  TSortIndexList* SortIndexes() const;
  // The column-move indicators (0 up, 1 down, 2 right, 3 left) and the
  // popup caption button; none in design mode.
  TArrowWindow* MoveArrow(Integer Index) const;
  TPopupButton* PopupButton() const;
  void DrawCheckBox(TCanvas* Canvas, const TRect& R, bool Checked, bool Enabled, TGridControlStyle Style);
  void DrawRadioGroup(TCanvas* Canvas, const TRect& R, TGridDrawState State, Integer Count, Integer Selected,
                      bool Horizontal, bool Disabled, const std::string& CellText, const TStrings* Items);
  void DrawSortIndicator(TCanvas* Canvas, Integer ACol, Integer X, Integer Y);
  void PaintRTFCell(Integer ACol, Integer ARow, TCanvas* Canvas, const TRect& R);
  void DrawFixedBackground(TCanvas* Canvas, const TRect& R);
  void DrawTiledBackground(TCanvas* Canvas, const TRect& R);
  // A dotted line drawn by exclusive or: drawing it twice removes it.
  void DrawColumnSizingLine(Integer X);
  // The flat frame of the soft, Qol and XP looks: a grey line over the sunken
  // edge of a bordered grid, its outermost pixels in the parent's colour.
  void DrawFlatFrame();
  // Repaints the border now (the platform's, then the flat frame).
  void RepaintFrame();
  // The single-line format of non-wrapped text: none with Multilinecells (this grid only).
  Cardinal SingleLineFormat() const { return FMultilinecells ? 0 : 0x20; }
  // Rows on screen hold outline nodes (tree lines are drawn and column 0 indented).
  bool TreeLinesShown() override;
  Integer RowIndent(Integer ARow) override;
  void DrawCellContent(TCanvas* ACanvas, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;

  // State other parts of the grid read.
  bool IsWinXP() const { return FIsWinXP; }
  UINT WheelMsgId() const { return FWheelMsgId; }
  Integer WheelScrollLines() const { return FWheelScrollLines; }
  const std::string& CheckTrueText() const { return FCheckTrueText; }
  const std::string& CheckFalseText() const { return FCheckFalseText; }
  char PasswordChar() const { return FPasswordChar; }
  TPoint CellMargin() const { return FCellMargin; }
  TColor LookColorFrom() const { return FLookColorFrom; }
  TColor LookColorTo() const { return FLookColorTo; }
  Integer LoadedFixedRows() const { return FLoadedFixedRows; }
  bool IncludeFixedCells() const { return FIncludeFixedCells; }
  void SetIncludeFixedCells(bool V) { FIncludeFixedCells = V; }
  Integer FooterCalcMode() const { return FFooterCalcMode; }
  bool ColumnVisible(Integer Index) const { return Index >= 0 && Index < 512 && FColumnVisible[size_t(Index)]; }
  bool SelectionParked() const { return FSelectionParked; }
  bool SkipNextInvalidate() const { return FSkipNextInvalidate; }
  void SetSkipNextInvalidate(bool V) { FSkipNextInvalidate = V; }
  Integer HiddenColCount() const { return 0; }

  // Delimited text: Delimiter #0 finds the separator from the first two
  // lines for the one call; Append adds the rows after the last one.
  char Delimiter() const;
  void SetDelimiter(char Value);
  bool TildeAsLineBreak() const;
  void SetTildeAsLineBreak(bool V);
  void ImportDelimitedText(const std::string& FileName, bool Append);
  void LoadDelimitedText(const std::string& FileName);
  // The used range of the named worksheet (the active one when the name is
  // empty), read through the "excel.application" automation server.
  void ImportExcelSheet(const std::string& FileName, const std::string& SheetName);
  void ImportExcelWorkbook(const std::string& FileName);
  // After an import that had to leave cells out (a sheet too large for the
  // grid): which ones, for the user; empty otherwise.
  const std::string& ImportNote() const;
  // The sheet the last workbook import read, and the other sheets' names.
  const std::string& ImportedSheet() const;
  const std::vector<std::string>& UnreadSheets() const;
  // After cells were loaded: the footer is calculated again and the grid repainted.
  void CellsLoaded();

  // Operations used across the grid.
  void CellAtScreenPos(TPoint ScreenPoint, Integer& ACol, Integer& ARow);
  void ParkSelection();
  void UnparkSelection();
  void MoveColumnRaw(Integer FromIndex, Integer ToIndex) { TBaseGrid::MoveColumn(FromIndex, ToIndex); }
  void MoveRowRaw(Integer FromIndex, Integer ToIndex) { TBaseGrid::MoveRow(FromIndex, ToIndex); }
  Integer FirstDataCol() const { return FIncludeFixedCells ? 0 : FixedCols(); }
  Integer FirstDataRow() const { return FIncludeFixedCells ? 0 : FixedRows(); }
  Integer LastDataCol() const { return FIncludeFixedCells ? ColCount() - 1 : ColCount() - FFixedRightCols - 1; }
  Integer LastDataRow() const { return FIncludeFixedCells ? RowCount() - 1 : RowCount() - FFixedFooters - 1; }
  bool CellIsPassword(Integer ACol, Integer ARow);
  bool CellEditable(Integer ACol, Integer ARow);
  void ApplyColumnHeaders();
  void ApplyRowHeaders();
  void ClearHeaderRow();
  void ClearHeaderColumn();
  // The update bracket: no repaint of look setters while open.
  void BeginUpdate() { ++FUpdateDepth; }
  void EndUpdate();
  Integer UpdateDepth() const { return FUpdateDepth; }

  // Row and cell operations.
  void ClearRows(Integer ARow, Integer Count);
  void ClearCols(Integer ACol, Integer Count);
  void ClearAllCells();
  void AddRow();
  void RemoveRows(Integer ARow, Integer Count);
  void DeleteRowRange(Integer ARow, Integer Count);
  // Row and column operations, the selection marks of rows and columns and
  // the order of the rows before sorting; all kept in step with row moves.
  void RemoveSelectedRows();
  bool IsWideCell(Integer ACol, Integer ARow);
  // Marks of whole rows (real rows, hidden ones included) and columns;
  // reading or writing one outside the grid raises EExtGridError.
  bool RowSelected(Integer ARow) const;
  void SetRowSelected(Integer ARow, bool Value);
  bool ColSelected(Integer ACol) const;
  void SetColSelected(Integer ACol, bool Value);
  void ClearRowSelected();
  void ClearColSelected();
  // With All the row marks become exactly the normal rows of the selection;
  // without it only those are marked.
  void SelectRowsInSelection(bool All = true);
  // Sorting: cells and rows compared by the column's sort style (-1, 0, 1).
  Integer CompareCells(Integer ACol, Integer ARow1, Integer ARow2);
  Integer CompareRows(Integer ACol, Integer ARow1, Integer ARow2);
  Integer CompareRowsIndexed(Integer Depth, Integer ARow1, Integer ARow2);
  void ResetUnsortedOrder();
  // Per row, the row's index before any sort.
  const std::vector<Integer>& UnsortedOrder() const;
  // The tracked current row of a running sort (-1 outside one).
  Integer SortTrackedRow() const;
  // Clipboard: TAB and line-end text, rich text and the grid's own cell records.
  void CopySelectedCellsToClipboard();
  void CutSelectionToClipboard();
  void PasteClipboardIntoSelection();
  // Pastes clipboard-form text at the selection's top-left, with the smart fill over the selection.
  void PasteTextIntoSelection(const std::string& Text);
  Integer PasteClipboardAtCell(Integer ACol, Integer ARow);
  Integer PasteTextAtCell(Integer ACol, Integer ARow, const std::string& Text);
  void CopyRangeToClipboard(TGridRect Range, bool Disjunct);
  // The text a copy of the range puts on the clipboard.
  std::string ClipboardTextOfRange(TGridRect Range, bool Disjunct);
  // Columns (X) and rows (Y) of a clipboard text.
  static TPoint MeasureClipboardText(const std::string& Text);
  virtual void StorePastedCell(Integer ACol, Integer ARow, const std::string& Value);
  // The grid's own cell records of a range, and their paste with the
  // range's top-left at Origin (the range's size back; EExtGridError for a
  // damaged block, which changes nothing).
  void SaveCellsToStream(TGridRect Range, TStream* Stream);
  TPoint LoadCellsFromStream(TPoint Origin, TStream* Stream, Int64* SourceId = nullptr);
  Int64 CellBlockId() const;
  TPoint CopyOrigin() const;
  bool LastWasCopy() const;
  GRID_EVENT(TGridPasteCellEvent, OnClipboardBeforePasteCell)
  GRID_EVENT(TGridPasteWideCellEvent, OnClipboardBeforePasteWideCell)

public:
  // Drag and drop. The grid is a drop target while DragDropSettings'
  // OleDropTarget is set (registered with its window, now or when the window
  // is made); a press with OleDropSource set makes a drag pending, which the
  // next move starts with StartOleDrag.
  void UpdateOleDropTarget();
  bool OleDropTargetRegistered() const;
  bool OleDragPending() const;
  void SetOleDragPending(bool Value);
  // Drags the column of a header cell (in a fixed row, with
  // OleColumnDragDrop) or the selection's text from cell (ACol, ARow);
  // false when OnOleDrag refused and a normal selection should start.
  bool StartOleDrag(Integer ACol, Integer ARow);
  // The dragged range as text: cells joined by TAB, rows by CR LF.
  void SelectionAsText(std::string& Text);
  // The drop target's work, Point in screen coordinates.
  void OleDragOverPoint(TPoint Point, bool& Allow, Integer DropFormats);
  void OleDragLeft();
  void OleTextDropped(TPoint Point, const std::string& Text);
  void OleRichTextDropped(TPoint Point, const std::string& Text);
  void OleFilesDropped(TPoint Point, TStrings* Files);
  void OleColumnDropped(TPoint Point, Integer Col);
  // The range a text drag started from (shifted by rows a drop inserted
  // above it in this grid).
  TGridRect OleSourceRange() const;

private:
  // Row I of [First, First + Order.size()) takes row Order[I] (absolute
  // indexes) with everything that travels with a row.
  void ApplyRowOrder(Integer First, const std::vector<Integer>& Order);
  // Removes the flagged rows (Going has RowCount entries) in one pass.
  void RemoveRowSet(const std::vector<char>& Going, bool FreeObjects);
  void SplitMergesCutByRows(Integer First, Integer Last);
  // The sort's order before sorting and its tracked row follow the rows.
  void SortKeepsRowsInserted(Integer ARow, Integer Count, Integer OldCount);
  void SortKeepsRowsRemoved(const std::vector<char>& Going, Integer N);
  void SortKeepsRowsReordered(Integer First, Integer Count, const std::vector<Integer>& Full, Integer N);
  void SortKeepsRowsSwapped(Integer ARow1, Integer ARow2, Integer N, bool WholeRows);
  // The hidden rows' real indexes follow rows inserted (at real row Real) and removed.
  void HiddenKeepsRowsInserted(Integer Real, Integer Count);
  void HiddenKeepsRowsRemoved(const std::vector<Integer>& GoneReal);
  std::vector<char> FRowMarks, FColMarks;

public:
  TControl* CellControlOf(Integer ACol, Integer ARow) const;
  // The cell's read-only flag; a cell without properties is not read-only.
  bool GetCellReadOnly(Integer ACol, Integer ARow) const;
  TAlignment CellAlignmentOf(Integer ACol, Integer ARow) const;
  // Sums and extremes of the numeric cells of a column over rows [FromRow, ToRow]
  // (every row counts, an empty cell as 0; a text that is no number raises
  // EExtGridError). An empty range or a column outside the grid gives 0.
  Double ColumnSum(Integer ACol, Integer FromRow, Integer ToRow);
  Double ColumnAverage(Integer ACol, Integer FromRow, Integer ToRow);
  Double ColumnMin(Integer ACol, Integer FromRow, Integer ToRow);
  Double ColumnMax(Integer ACol, Integer FromRow, Integer ToRow);
  // Typed cells: check boxes, radio groups, buttons, comments (cells by
  // display column where noted; the base cell of a block is used).
  TCellGraphic* CreateCellGraphic(Integer ACol, Integer ARow);
  void PlaceCellCheckBox(Integer ACol, Integer ARow, bool State, bool Data);
  bool GetCellCheckState(Integer ACol, Integer ARow, bool& State);
  bool SetCellCheckState(Integer ACol, Integer ARow, bool State);
  bool AdvanceCellRadio(Integer ACol, Integer ARow, bool ByUser);
  bool CellIsRadio(Integer ACol, Integer ARow);
  TStrings* RadioItemsOf(Integer ACol, Integer ARow);
  bool RadioIndexOf(Integer ACol, Integer ARow, Integer& Index);
  bool CellIsCheckBox(Integer ACol, Integer ARow);
  bool CellHasCheckControl(Integer ACol, Integer ARow);
  bool PointInCheckBox(Integer ACol, Integer ARow, Integer X, Integer Y);
  bool CellIsButton(Integer ACol, Integer ARow);
  void CellButtonRect(Integer ACol, Integer ARow, TRect& R);
  void SetCellGraphicFlag(Integer ACol, Integer ARow, bool Value);
  bool CellCommentOf(Integer ACol, Integer ARow, std::string& Comment);
  void CellErrorRange(Integer ACol, Integer ARow, Integer& From, Integer& Len);
  bool CellRotationOf(Integer ACol, Integer ARow, Integer& Angle);
  // Frees the cell's graphic (a virtual check box's is not the grid's); false without one.
  bool RemoveCellGraphic(Integer ACol, Integer ARow);
  // The image indexes of a ctImages cell, else null.
  TIntList* CellImageList(Integer ACol, Integer ARow);
  // The graphic with the size the painter gives it, whether text is painted
  // beside it, and its alignment.
  TCellGraphic* CellGraphicLayout(Integer ACol, Integer ARow, Integer& Width, Integer& Height, bool& TextToo,
                                  TCellHAlign& HAlign, TCellVAlign& VAlign);
  // The pixel size of the cell's text with its margins (within the column's width when asked).
  void CellTextExtent(Integer ACol, Integer ARow, bool LimitToColumn, TPoint& Size);
  // Left, or right for a number with AutoNumAlign; the cell's own alignment; then OnGetAlignment.
  void ResolveCellAlignment(Integer ACol, Integer ARow, TAlignment& HAlign, TVAlignment& VAlign);
  // Display and real indexes: hidden rows leave the grid; no column is hidden.
  Integer RealColOf(Integer ACol) const { return ACol; }
  Integer DisplayColOf(Integer ACol) const { return ACol; }
  Integer CurrentRealCol() const { return Col(); }
  bool IsHiddenColumn(Integer) const { return false; }
  Integer RealRowOf(Integer DisplayRow) const;
  Integer DisplayRowOf(Integer RealRow) const;
  bool IsHiddenRow(Integer RealRow) const;
  Integer HiddenRowCount() const;
  // Hiding and showing rows: a hidden row keeps its texts, height and cell
  // properties and comes back whole at its place.
  void HideRowRange(Integer FromReal, Integer ToReal);
  void HideRowList(const std::vector<Integer>& DisplayRows);
  void UnhideRowRange(Integer FromReal, Integer ToReal);
  void UnhideAllRows();
  // Outline nodes (display rows unless named real).
  bool IsNodeRow(Integer ARow);
  bool IsSummaryRow(Integer ARow);
  bool NodeContracted(Integer ARow);
  Integer NodeLevelOf(Integer ARow);
  Integer NodeSpanOf(Integer ARow);
  bool PointOnNodeGlyph(Integer ARow, Integer X);
  Integer NodeLineKind(Integer ARow);
  void ExpandNode(Integer RealRow);
  void ContractNode(Integer RealRow);
  void ExpandAllNodes();
  void ContractAllNodes();

  // Column widths kept in an ini file or the registry, "Col0", "Col1" ...
  // in ColumnSize.Section of ColumnSize.Key (nothing without both).
  void StoreColumnWidths();
  void LoadColumnWidths();
  // Columns whose equal neighbouring cells are merged: a change of the list
  // splits every vertical merge and merges the listed columns again, each
  // later column only inside the groups of the ones before it.
  TIntList* AutoMergedColumns() const;
  void SetAutoMergedColumns(TIntList* Value);
  void RemergeColumns();
  // Merges runs of equal texts among the normal rows of a column; without
  // MergeAlways only within the vertical merges already made in other columns.
  void MergeColumnCells(Integer ACol, bool MergeAlways);
  // Splits every merged cell of a column above the last normal row.
  void SplitColumnCells(Integer ACol);
  // Sizing columns to their widest cell (within MinColWidth..MaxColWidth, 0: no limit).
  void AutoSizeColumn(Integer ACol, bool DoNotShrink);
  void AutoSizeCol(Integer ACol);
  void AutoSizeColumns(bool IncludeFixed, Integer Extra);
  Integer MinColWidth() const;
  void SetMinColWidth(Integer Value);
  Integer MaxColWidth() const;
  void SetMaxColWidth(Integer Value);
  // Gives column ACol (-1: the last) the client width the others leave.
  void StretchColumnToFit(Integer ACol);
  // Within 4 pixels of a column border in the header rows, or of a row border in the header columns.
  bool AtSizingBorder(Integer X, Integer Y);
  bool LayoutMoved() const;
  void SetLayoutMoved(bool Value);

  // The handler the grid installs on its owner form's resize.
  void FormResized(TObject* Sender);

  // The virtual methods of the grid control, in slot order.
  virtual void CalcFooter(Integer ACol);
  virtual void CommitCellText(Integer ACol, Integer ARow, const std::string& Value);
  virtual void WriteDisplayCell(Integer ACol, Integer ARow, const std::string& Value);
  virtual std::string CurrentCellText();
  virtual void SetCurrentCellText(const std::string& Value);
  virtual void RevertCellEdit();
  virtual bool ToggleCellCheck(Integer ACol, Integer ARow, bool ByUser);
  virtual void DisplayCellText(Integer ACol, Integer ARow, std::string& Value);
  virtual TCellType CellTypeOf(Integer ACol, Integer ARow);
  virtual TCellGraphic* CellGraphicOf(Integer ACol, Integer ARow);
  virtual TPoint CellGraphicSize(Integer ACol, Integer ARow);
  virtual TPoint CellGraphicPrintSize(Integer ACol, Integer ARow);
  virtual void SelectionChanged(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
  virtual void EditorTextProgress();
  virtual void AutoInsertRow(Integer ARow);
  virtual void AutoDeleteRow(Integer ARow);
  virtual void UpdateColumnSize(Integer ACol, Integer& AWidth);
  virtual void UpdateAutoColumnSize(Integer ACol, Integer& AWidth);
  virtual void ColumnsResized();
  virtual void EllipsisClick(const std::string& Text, std::string& Result);
  virtual bool RowPassesFilter(Integer ARow);
  virtual void NotifyPasted(TPoint Origin, TGridRect Range, bool LastWasCopy);
  virtual void CalcCellText(Integer ACol, Integer ARow, std::string& Value);
  virtual void ExportCellText(Integer ACol, Integer ARow, std::string& Value);
  virtual void ImportCellText(Integer ACol, Integer ARow, const std::string& Value);
  virtual void CellEdited(Integer ACol, Integer ARow);
  virtual void RememberEditCell(Integer ACol, Integer ARow);
  virtual void CellsChanged(TRect R);
  virtual void AllCellsChanged();
  virtual void GetCellHint(Integer ACol, Integer ARow, std::string& Hint);
  virtual void GetCellColor(Integer ACol, Integer ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
  virtual void GetCellPrintColor(Integer ACol, Integer ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
  virtual void GetCellBorder(Integer ACol, Integer ARow, TPen* APen, TCellBorders& Borders);
  virtual void GetCellPrintBorder(Integer ACol, Integer ARow, TPen* APen, TCellBorders& Borders);
  virtual void GetCellAlignment(Integer ACol, Integer ARow, TAlignment& HAlign, TVAlignment& VAlign);
  virtual void GetColumnFormat(Integer ACol, TSortStyle& AStyle, std::string& APrefix, std::string& ASuffix);
  virtual void GetCellEditor(Integer ACol, Integer ARow, TEditorType& AEditor);
  virtual void IsFixed(Integer ACol, Integer ARow, bool& IsFixed);
  virtual void CanEditCell(Integer ACol, Integer ARow, bool& CanEdit);
  virtual void IsPasswordCell(Integer ACol, Integer ARow, bool& IsPassword);
  virtual void GetCheckTrue(Integer ACol, Integer ARow, std::string& Value);
  virtual void GetCheckFalse(Integer ACol, Integer ARow, std::string& Value);
  virtual bool HasFilterButton(Integer ACol);
  virtual void CanAddRow(bool& CanAdd);
  virtual void CanInsertRow(Integer ARow, bool& CanInsert);
  virtual Integer VersionNumber();
  virtual std::string VersionText();
  virtual bool ValidateCell(const std::string& Value);
  virtual bool ValidateCellWide(const WideString& Value);
  virtual void InsertRows(Integer ARow, Integer Count);
  virtual void RemoveRowsWithHidden(Integer ARow, Integer Count);
  virtual void RemoveRowsShifted(Integer ARow, Integer Count);
  virtual void InsertCols(Integer ACol, Integer Count);
  virtual void RemoveCols(Integer ACol, Integer Count);
  virtual void SwapRows(Integer ARow1, Integer ARow2);
  virtual void ClearRect(Integer ACol1, Integer ARow1, Integer ACol2, Integer ARow2);
  virtual void SortByColumn();
  virtual void SortByIndexes();
  virtual void SortGroups();
  virtual void RestoreUnsortedOrder();
  virtual void FooterChanged(Integer ACol);

  // Overrides of the grid base.
  bool DrawAsFixed(Integer ACol, Integer ARow) override;
  void LastRowChanged() override;
  void Invalidate() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Dispatch(TMessage& Message) override;
  void WMNCPaint(TMessage& Message);

  static void Publish(TPublisher<TExtStringGrid>& P);

  // ---------------------------------------------------------------- in-place editing
  GRID_EVENT(TGridSpinClickEvent, OnSpinClick)
  GRID_EVENT(TGridFloatSpinClickEvent, OnFloatSpinClick)
  GRID_EVENT(TGridDateSpinClickEvent, OnDateSpinClick)
  GRID_EVENT(TGridDateSpinClickEvent, OnTimeSpinClick)

public:
  // A cell's text as wide text (a text without the wide mark is read as
  // UTF-8), and wide text stored in the cell's packed form.
  WideString GetCellWideText(Integer ACol, Integer ARow);
  void SetCellWideText(Integer ACol, Integer ARow, const WideString& Value);
  // Kinds edited by the text editor (the others have an editor control).
  static bool IsTextEditorKind(TEditorType Kind);
  // Consulted at every commit of an edited text; cleared when it is freed.
  TExtStringGridCheck* CellChecker() const;
  void SetCellChecker(TExtStringGridCheck* Value);
  // The editor controls (none at design time).
  TGridSpin* EditSpin() const;
  TGridCombo* EditCombo() const;
  TGridEditBtn* EditBtn() const;
  TGridCheckBox* EditCheck() const;
  TGridDatePicker* EditDate() const;
  TGridButton* EditButton() const;
  TGridUnitEditBtn* EditUnitBtn() const;
  TGridUniEdit* EditUni() const;
  TGridUniCombo* EditUniCombo() const;
  // The text editor once made.
  ZIzuZerararAded* TextEditor() const;
  // The editing state: the kind of the cell being edited, whether an editor
  // has been chosen for it, the text the cell had when its edit began (what
  // Esc puts back and undo records as the old value), the key that opened
  // the editor, and the click that asks the editor to put its caret there.
  TEditorType ActiveEditor() const;
  bool CaretFromMouse() const;
  void SetCaretFromMouse(bool Value);
  bool EditSuppressed() const;
  // The tracked edit: the cell (display column) and its text when tracking began.
  bool Validating() const;
  Integer ValidateCol() const;
  Integer ValidateRow() const;
  const std::string& ValidateBaseText() const;
  // Places, fills, shows and focuses the editor control of ActiveEditor on a cell.
  void ShowSpecialEditor(Integer ACol, Integer ARow);
  // The text the special editor was opened with (a float spin writes only a changed value).
  const std::string& SpecialEditorText() const;
  // Writes the editor control's value into the cell, hides it, fires OnEditingDone.
  void CommitSpecialEditor(Integer ACol, Integer ARow);
  // The items of the combo editor, filled before a combo cell is edited.
  void ClearEditorComboItems();
  void AddEditorComboItem(const std::string& Text);
  // A key an editor control hands back: the control ends, Tab and the arrows
  // go to the grid's key handling, Enter advances as after an edit.
  void CellControlKeyDown(Word Key, TShiftState Shift);
  void EditorKeyToGrid(Word Key, TShiftState Shift);
  void DoEditingDone();
  // Moves one editable cell on from the current one and opens its editor
  // (Left and Right at the ends of the editor text).
  void WalkEditor(bool Backward);
  // The grid's key handling, for the editors.
  void GridKeyDown(Word Key, TShiftState Shift);

private:
  friend class ZIzuZerararAded;
  // The shared end of the two validations: tracking starts again at the current cell.
  void EndValidation();
  // A refused edit: Text goes into the cell, the cursor back to it, the editor reopens.
  void RefuseEdit(Integer ACol, Integer ARow, const std::string& Text, bool Restored);

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Resize() override;
  bool CanEditShow() override;
  // Rows and columns that go take their cell graphics with them.
  void CountChanging(Integer NewColCount, Integer NewRowCount) override;
  TInplaceEdit* CreateEditor() override;
  // The cells, then the frame round a cell whose edit is pending.
  void Paint() override;
  void CellAppearance(Integer ACol, Integer ARow, TGridDrawState& AState, bool Print, bool Select, bool Remap,
                      TBrush* ABrush, TColor& ColorTo, TFont* AFont, TAlignment& HAlign,
                      TVAlignment& VAlign) override;
  void SetEditText(Integer ACol, Integer ARow, const std::string& Value) override;
  void EditorHidden(Integer ACol, Integer ARow, bool Cancelled) override;
  void ColWidthsChanged() override;
  void RowHeightsChanged() override;
  void SizeChanged(Integer OldColCount, Integer OldRowCount) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // After the framework set its bars: proportional thumbs and flat bars.
  void UpdateScrollRange() override;

private:
  void LookChanged(TObject* Sender);
  void HeadersChanged(TObject* Sender);
  void RowHeadersChanged(TObject* Sender);
  void UnhookForm();
  void RenumberProps(Integer FromRow);
  TCellGraphic* BaseGraphic(Integer ACol, Integer ARow);
  // Hides shown real rows (ascending, unique).
  void HideRealRows(const std::vector<Integer>& Rows);
  TCellGraphic* NodeGraphic(Integer ARow);
  void SetNodeContracted(Integer ARow, bool Value);
  Integer NextNodeRow(Integer ARow);

  std::unique_ptr<TFloatingFooter> FFloatingFooter;
  std::unique_ptr<TPrintSettings> FPrintSettings;
  std::unique_ptr<THTMLSettings> FHTMLSettings;
  std::unique_ptr<TSortSettings> FSortSettings;
  std::unique_ptr<TDragDropSettings> FDragDropSettings;
  std::unique_ptr<TControlLook> FControlLook;
  std::unique_ptr<TNavigation> FNavigation;
  std::unique_ptr<TColumnSize> FColumnSize;
  std::unique_ptr<TCellNode> FCellNode;
  std::unique_ptr<TBands> FBands;
  std::unique_ptr<TSizeWhileTyping> FSizeWhileTyping;
  std::unique_ptr<TMouseActions> FMouseActions;
  std::unique_ptr<TGrouping> FGrouping;
  std::unique_ptr<TBackGround> FBackGround;
  std::unique_ptr<TFilter> FFilter;
  std::unique_ptr<TExtGridHiddenRows> FHiddenRows;
  std::unique_ptr<TStringList> FColumnHeaders, FRowHeaders, FLookupItems;
  std::unique_ptr<TFont> FFixedFont, FActiveCellFont;
  std::unique_ptr<TBitmap> FRowIndicator;
  TFooterPanel* FFooterPanel = nullptr;
  TImageList* FGridImages = nullptr;
  TPictureContainer* FPictureContainer = nullptr;
  std::unique_ptr<THTMLPictureCache> FPictureCache = std::make_unique<THTMLPictureCache>();

  bool FIsWinXP = false;
  UINT FWheelMsgId = 0;
  Integer FWheelScrollLines = 3;
  std::string FCheckTrueText = "Y", FCheckFalseText = "N";
  char FPasswordChar = '*';
  TPoint FCellMargin{2, 2};
  TColor FLookColorFrom = clWhite, FLookColorTo = clWhite;
  Integer FUpdateDepth = 0;
  bool FSkipNextInvalidate = false;
  TCursor FSavedCursor = crDefault;
  Integer FLoadedFixedRows = 1;
  bool FIncludeFixedCells = true;
  bool FSelectionParked = false;
  TGridRect FSavedSelection;
  TNotifyEvent FSavedFormResize;
  TControl* FHookedForm = nullptr;
  Integer FFormWidth = 0, FFormHeight = 0;
  Integer FFooterCalcMode = -1;
  std::bitset<512> FColumnVisible;

  Integer FFixedRowHeight = 21, FFixedFooters = 0, FFixedRightCols = 0;
  bool FFixedRowAlways = false, FFixedColAlways = false;
  bool FActiveCellShow = false;
  TColor FActiveCellColor = clGray;
  TGridLook FLook = glXP;
  bool FWordWrap = true;
  TVAlignment FVAlignment = vtaTop;
  Integer FVAlignFormat = 0;
  TColor FSelectionColor = 0, FSelectionTextColor = clBlack;
  bool FSelectionRectangle = false, FSelectionResizer = false, FShowSelection = true, FFlat = false;
  bool FAutoSize = false;
  Integer FMaxEditLength = 0;
  TColor FURLColor = clBlue;
  bool FURLShow = false, FURLFull = false;
  bool FHovering = false;
  bool FAnchorHint = false, FAutoNumAlign = false, FEnhTextSize = false, FEditWithTags = false;
  bool FEnhRowColMove = true, FSizeWithForm = false, FMultilinecells = false, FEnableBlink = false;
  bool FEnableHTML = true, FEnableWheel = true, FExcelStyleDecimalSeparator = false;
  TColor FHintColor = clInfoBk;
  bool FSelectionRTFKeep = false, FHintShowCells = false, FHintShowLargeText = false, FHintShowSizing = false;
  bool FHTMLHint = false, FIntelliZoom = true, FURLEdit = false;
  bool FOemConvert = false;
  bool FFixedAsButtons = false;
  std::string FFloatFormat = "%.2f";
  bool FIntegralHeight = false, FLookup = false, FLookupCaseSensitive = false, FLookupHistory = false;
  bool FHideFocusRect = false;
  bool FZeroDateShown = true, FCopyDisplayText = true, FCopyHTMLTags = true;
  Integer FZoomDelta = 0;
  bool FBlinkPhase = true, FHtmlButtonDown = false;
  // The move and drop indicators: arrows and the floating header button.
  void HideOleIndicators();
  void ShowOleArrow(Integer Index, TPoint ClientPoint);
  void RevokeOleDropTarget();
  // A text drag from this grid is running.
  bool OleDragging() const;

  // ---- Sizing to content, rotated text, editing support, wheel, panning, zoom and hints
  GRID_EVENT(TGridComboChangeEvent, OnComboChange)
  GRID_EVENT(TGridComboObjectChangeEvent, OnComboObjectChange)
  GRID_EVENT(TGridAnchorHintEvent, OnAnchorHint)

public:
  // Row heights sized to the tallest cell (within MinRowHeight..MaxRowHeight, 0: no limit).
  void AutoSizeRow(Integer ARow, bool DoNotShrink);
  void AutoSizeRowDefault(Integer ARow);
  Integer MinRowHeight() const;
  void SetMinRowHeight(Integer Value);
  Integer MaxRowHeight() const;
  void SetMaxRowHeight(Integer Value);
  // The row's height for Lines lines of the grid's font, plus Extra.
  void SetRowHeightForLines(Integer ARow, Integer Lines, Integer Extra);
  // The most lines a cell of the row holds (1 without Multilinecells).
  Integer MaxCellLines(Integer ARow);
  // False for fixed cells; else the row mark, the column mark or the selection.
  bool IsCellSelected(Integer ACol, Integer ARow);
  // Repaints, without erasing, what lies between the range's corner cells.
  void InvalidateCellRange(TGridRect Range);
  // Moves R's top-left corner (after a 2-pixel inset) to where Text drawn at
  // Angle degrees starts so that it lies in R by VAlign (0 top, 1 centre,
  // 2 bottom) and HAlign (0 left, 1 right, 2 centre); measured in the canvas font.
  void PlaceRotatedText(TRect& R, Integer Angle, Integer VAlign, Integer HAlign, const std::string& Text);

  // Zoom: -10..10, added to font sizes; every positive size grows by Delta.
  void Zoom(Integer Delta);
  Integer ZoomLevel() const { return FZoomDelta; }
  TIntelliPan IntelliPan() const;
  void SetIntelliPan(TIntelliPan Value);
  bool Panning() const;
  TPoint PanOrigin() const;
  // Ends middle-button panning: capture, timer, cursor and hints back.
  void EndPanning();
  // The hint of the cell under the mouse (text, colour and place).
  void HintForCell(std::string& HintText, THintInfo& HintInfo);
  THTMLHintWindow* HTMLHintWindow() const;
  TPoint HintCell() const;

  // Editing support: the custom editor link in use, key hand-back, rich and wide text.
  TEditLink* ActiveEditLink() const;
  void SetActiveEditLink(TEditLink* Value);
  std::string GetEditText(Integer ACol, Integer ARow) override;
  void ShowEditorUnlessControl();
  // The window procedure hooked into edit controls (TAB wanted with goTabs).
  void EditorWindowProc(TMessage& Message);
  void HookEditorWindowProc(TWinControl* Editor);
  void RestoreEditorWindowProc(TWinControl* Editor);
  TWinControl* HookedEditor() const;
  void CellToRichEdit(Integer ACol, Integer ARow, TCustomRichEdit* RichEdit);
  void RichEditToText(TCustomRichEdit* RichEdit, std::string& S);
  void CellTextWithoutHTML(Integer ACol, Integer ARow, std::string& S);
  WideString GetWideCell(Integer ACol, Integer ARow);
  void SetWideCell(Integer ACol, Integer ARow, const WideString& W);
  TControl* GetCellControl(Integer ACol, Integer ARow) const;
  TColor GetCellColor(Integer ACol, Integer ARow) const;
  TAlignment GetCellAlignment(Integer ACol, Integer ARow) const;
  Integer RealColCount() const { return ColCount(); }
  // The text the cell had when editing began (Esc in an editor puts it back).
  const std::string& EditOrigText() const;
  void SetEditOrigText(const std::string& Value);
  void ForgetLastEditedText();
  const std::string& LastEditedText() const;

protected:
  void KeyUp(Word& Key, TShiftState Shift) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  void TopLeftChanged() override;

private:
  // The grid's own handling of a window message before the platform's; true when consumed.
  bool GridWindowMessage(TMessage& Message);
  void WheelNotch(bool TowardsUser, TShiftState Shift);
  void ComboNotice(TMessage& Message);
  void HideCellHint();
  // The hint window (ExtGridHints.cpp): shown for a cell or at a point, taken
  // off the screen, ended when the mouse is over another cell than the hinted one.
  void ShowCellHint(const THintInfo& Info, const std::string& Text);
  void ShowHintAt(TPoint ScreenPoint, Integer MaxWidth, const std::string& Text);
  void ReleaseHintWindow();
  void EndHintAwayFrom(TGridCoord Cell);
  void ForgetHintCellAwayFrom(TGridCoord Cell);
  void PlaceCellControls();
  // ---- end of the sizing, editing support and wheel block

  // ---- Custom editor links of edCustom cells
  GRID_EVENT(TGridEditorPropEvent, OnGetEditorProp)

public:
  // The link that edits edCustom cells (an OnGetEditorType handler may set
  // it per cell); forgotten when it is freed.
  TEditLink* EditLink() const;
  void SetEditLink(TEditLink* Value);
  // The colour and font an editor takes over a cell (display column).
  void EditorCellLook(Integer ACol, Integer ARow, TColor& Color, TFont* Font);
  // Fires OnGetEditorProp for a link opening on the cell (real column).
  virtual void GetEditorProp(Integer ACol, Integer ARow, TEditLink* Link);
  // An Enter the text editor has acted on (moving on from the cell): the
  // character of that key, still to come, goes nowhere.
  void SetEnterActedOn(bool Value);
  bool EatEnterChar(char16_t& Key);

private:
  // Opens the link over the cell being edited (false: no link set), and
  // commits it into the cell it was opened on.
  bool OpenEditLink(Integer ACol, Integer ARow);
  void CommitEditLink();
  // ---- end of the custom editor link block

  // ---------------------------------------------------------------- navigation, keys, mouse, moves
  GRID_EVENT(TGridAnchorClickEvent, OnAnchorClick)
  GRID_EVENT(TGridControlEvent, OnControlClick)
  GRID_EVENT(TGridControlEvent, OnControlEditDone)
  GRID_EVENT(TGridControlComboListEvent, OnControlComboList)
  GRID_EVENT(TGridSelectionResizeEvent, OnSelectionResize)

public:
  // The select-cell check the framework asks before the cursor moves.
  bool CanSelectCellAt(Integer ACol, Integer ARow);
  // Repaints the header cells of the old and the new current cell.
  void MarkActiveHeaders(Integer OldCol, Integer OldRow, Integer NewRow, Integer NewCol);
  // Moves the cursor to the next (previous) cell that can be entered; at most
  // one pass over the grid, the cursor stays when no cell can be entered.
  void AdvanceCell(Integer ACol, Integer ARow, bool Force, bool FromEditor, bool Forward);
  // Enter, Escape and the incremental search of a sorted grid.
  void CharKeyPressed(char16_t& Key);
  const std::string& SearchText() const;
  void ClearSearchText();
  // The first row (from FixedRows) whose search text starts with Prefix
  // (upper case) in the sorted column; -1 when none.
  Integer FindRowByPrefix(const std::string& Prefix);
  // Tab and Shift+Tab.
  void TabAdvance(bool Backward);
  Integer FirstNormalCol();
  Integer VisibleRightFixedCols();
  // With All the column marks become exactly the columns of the selection;
  // without it only those are marked.
  void SelectColsInSelection(bool All);
  // Cells marked with Ctrl-clicks (display column, real row).
  const std::vector<TGridCoord>& DisjunctCells() const;
  bool CellDisjunctMarked(Integer ACol, Integer ARow) const;
  void SetCellDisjunctMarked(Integer ACol, Integer ARow, bool Value);
  void ClearDisjunctCells();
  // Inside the selection or the marks of the disjunct modes.
  bool CellInSelection(Integer ACol, Integer ARow);
  // Repaint requests.
  void RepaintGridRect(TGridRect R);
  void RepaintGridCell(Integer ACol, Integer ARow);
  void RepaintGridRow(Integer ARow);
  void RepaintGridCol(Integer ACol);
  void RepaintSelectionOutline(TGridRect R);
  TInplaceEdit* InplaceEditorOf() const { return InplaceEditor(); }
  // The text a sort and the search compare: the cell text without mark-up.
  std::string SortTextOfCell(Integer ACol, Integer ARow);
  bool NavigationLock() const;
  bool EditToggled() const;
  char16_t PendingEditChar() const;
  void SetPendingEditChar(char16_t Value);
  bool KeyForwarding() const;
  void SetKeyForwarding(bool Value);
  TGridRect LastSelectionRect() const;

  // Mouse: the radio item under a point of a radio cell, the editor over a
  // fixed cell, the end of an inline control editor of mark-up text.
  void RadioClickAt(Integer ACol, Integer ARow, Integer OffsetY, Integer OffsetX);
  void EditFixedCell(Integer ACol, Integer ARow);
  void CommitHtmlControl();
  TGridTransEdit* EditTrans();
  TControlEdit* ControlEdit();
  TControlCombo* ControlCombo();
  Integer CellCursorKind() const;
  // Set by the mouse-move tracking over the selection zones (1 column,
  // 2 row, 3 all, 5 the selection resizer; 0 none).
  void SetCellCursorKind(Integer Value);
  bool SelectionResizing() const;
  bool DeferredSelect() const;
  Integer SortDuration() const;
  bool HtmlControlActive() const;
  void SetFixedColSizeZone(bool Zone, Integer ACol);
  Integer MoveStartIndex() const;
  // Mouse state the keys, moves, look and clipboard ask for (ExtGridMouse.cpp).
  void SetLeftButtonDown(bool Value);
  // The cursor changed, not by the grid: its selection-zone cursor is forgotten.
  void CursorChangedOutside();
  TPoint HtmlControlCell() const;
  bool PlainSelectDrag() const;
  bool ResizerPasteAllowed() const;

  // The update bracket: painting waits until the outermost bracket ends.
  void BeginGridUpdate();
  void BeginGridUpdateSilent() { ++FUpdateDepth; }
  void EndGridUpdate();
  void ResetGridUpdate() { FUpdateDepth = 0; }
  Integer PrevClientWidth() const;

  // The end of an open cell control: its value goes into the cell and the
  // current cell is selected again (which validates the edit); nothing
  // without one (ExtGridEdit.cpp). The text editor (not on check-box and
  // radio cells).
  void EndCellControl();
  void HideControlEditor();
  void ShowTextEditor();
  bool SpecialEditorActive() const;
  void SetSpecialEditorActive(bool Value);

protected:
  bool SelectCell(Integer ACol, Integer ARow) override;
  void KeyPress(char16_t& Key) override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void RowMoved(Integer FromIndex, Integer ToIndex) override;
  void MoveCellContents(bool IsColumn, Integer FromIndex, Integer ToIndex) override;
  void Click() override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;

private:
  // The messages of keys, mouse, size, timer, paint, focus and hints; true when handled.
  bool NavigationMessage(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMRButtonDown(TMessage& Message);
  void WMRButtonUp(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMSizeGrid(TMessage& Message);
  void WMTimerGrid(TMessage& Message);
  void WMSetFocusGrid(TMessage& Message);
  void WMKillFocusGrid(TMessage& Message);
  void CMEnterGrid(TMessage& Message);
  // Left press steps over a cell inside the grid; true when the press is done.
  bool PressOnCellGraphics(Integer ACol, Integer ARow, Integer X, Integer Y, TShiftState Shift);
  bool PressOnLink(Integer ACol, Integer ARow, Integer X, Integer Y);
  void FollowAnchor(Integer ACol, Integer ARow, const std::string& Anchor);
  void HeaderSortAt(Integer ACol, TShiftState Shift);
  void FillFromResizer();
  // Whether a paste may write the cell (the resizer's fill may also write a grid without editing).
  bool CellTakesPaste(Integer ACol, Integer ARow);
  void KeepLeftCol(Integer Left);
  bool MarkedAt(Integer ACol, Integer ARow, bool Rows);
  void SetEditToggled(bool Value);
  // Keeps the selection the outline is drawn around; false when it is the one kept.
  bool NoteSelectionRect(const TGridRect& S);

  // ---- The mouse moving over the grid (ExtGridMouseMove.cpp).
public:
  // The grid's own cursor: what the grid shows again after a hand or drag
  // cursor it put up for a while.
  TCursor Cursor() const { return TControl::Cursor(); }
  void SetCursor(TCursor Value);
  TCursor OwnCursor() const;
  // Whether a range drag took the editing option away (given back at the
  // release or when the mouse capture is lost).
  bool EditingDroppedForDrag() const;
  const std::string& EnteredAnchor() const;
  GRID_EVENT(TGridAnchorEvent, OnAnchorEnter)
  GRID_EVENT(TGridAnchorEvent, OnAnchorExit)

protected:
  void CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                       Integer& SizingOfs) override;

private:
  void DropEditingForDrag(Integer X, Integer Y);
  void RestoreEditingAfterDrag();
  // A pending drag starts once the mouse is 4 pixels away; true when it ran.
  bool DragStartOnMove(Integer X, Integer Y);
  void HeaderSelectOnMove(Integer X, Integer Y);
  // Hand cursor and anchor events; true when the mouse is over a link.
  bool LinkCursorOnMove(Integer X, Integer Y);
  void SizingHintOnMove(Integer X, Integer Y);
  // Column and row moves: the veto events, the floating header button, the
  // drop arrows and scrolling at the edges; false when the move was refused.
  bool MoveFeedbackOnMove(Integer X, Integer Y);
  // A sizing released beyond the control's right or bottom edge changes
  // nothing; true when the release was such a one.
  bool SizingReleasedOutside(const TMessage& Message);
  // The release or a lost capture ends what a move started.
  void EndMouseMoveState();
  // A press on a fixed cell opens its editor with FixedRowsEdit/FixedColsEdit set to that button.
  void FixedCellEditOnPress(TMouseButton Button, const TMessage& Message);
  // The mark-up hit under a client point of a cell (check box and margins left out).
  bool HtmlHitAt(Integer ACol, Integer ARow, Integer X, Integer Y, THtmlRenderResult& Hit);

  // ---- Topics kept in collaborators of their own: each holds its topic's
  // state, reaches the grid through its interface (and, as the grid's
  // friend, its protected state), and is seen only by its topic file.
  friend class TExtGridImport;
  friend class TExtGridSort;
  friend class TExtGridClipboard;
  friend class TExtGridPainter;
  friend class TExtGridFilter;
  friend class TExtGridOleDrag;
  friend class TExtGridScroll;
  friend class TExtGridPanning;
  friend class TExtGridSizing;
  friend class TExtGridHints;
  friend class TExtGridMerges;
  friend class TExtGridCustomEditor;
  friend class TExtGridRichText;
  friend class TExtGridEditing;
  std::unique_ptr<TExtGridImport> FImport;
  std::unique_ptr<TExtGridSort> FSort;
  std::unique_ptr<TExtGridClipboard> FClipboard;
  std::unique_ptr<TExtGridPainter> FPainter;
  std::unique_ptr<TExtGridFilter> FRowFilter;
  std::unique_ptr<TExtGridOleDrag> FOleDrag;
  std::unique_ptr<TExtGridScroll> FScroll;
  std::unique_ptr<TExtGridPanning> FPan;
  std::unique_ptr<TExtGridSizing> FSizing;
  std::unique_ptr<TExtGridHints> FHints;
  std::unique_ptr<TExtGridMerges> FMerges;
  std::unique_ptr<TExtGridCustomEditor> FCustomEditor;
  std::unique_ptr<TExtGridMouse> FMouse;
  std::unique_ptr<TExtGridNavigate> FNavigate;
  std::unique_ptr<TExtGridAutoSize> FAutoSizeLimits;
  std::unique_ptr<TExtGridRichText> FRichText;
  std::unique_ptr<TExtGridWheel> FWheel;
  std::unique_ptr<TExtGridKeys> FKeys;
  std::unique_ptr<TExtGridMoves> FMoves;
  std::unique_ptr<TExtGridEditing> FEditing;
};

#undef GRID_EVENT
