/*
 * Assembles the full grid control from the cell base and a set of helper and settings objects, and
 * holds the code that connects them: construction and teardown, setters, header texts, footer
 * totals, clearing and the published property list. The virtual slots answer questions about one
 * cell, many of them by taking a value from grid state or the cell's record and then letting an
 * application event change it. Repainting is requested through Invalidate, which several setters
 * hold back inside an update block until EndUpdate. RegisterGridClasses has to run before the
 * first grid is made, because the constructor decides on themed drawing from the library bound
 * there.
 */
#include "grid/control/ExtGrid.h"
#include "grid/support/ZizIviControls.h"

#include "grid/control/ExtGridAutoSize.h"
#include "grid/control/ExtGridClipboard.h"
#include "grid/control/ExtGridCustomEditor.h"
#include "grid/control/ExtGridEditing.h"
#include "grid/control/ExtGridFilter.h"
#include "grid/control/ExtGridHiddenRows.h"
#include "grid/control/ExtGridHints.h"
#include "grid/control/ExtGridImport.h"
#include "grid/control/ExtGridKeys.h"
#include "grid/control/ExtGridMerges.h"
#include "grid/control/ExtGridMouse.h"
#include "grid/control/ExtGridMoves.h"
#include "grid/control/ExtGridNavigate.h"
#include "grid/control/ExtGridOleDrag.h"
#include "grid/control/ExtGridPainter.h"
#include "grid/control/ExtGridPanning.h"
#include "grid/control/ExtGridRichText.h"
#include "grid/control/ExtGridScroll.h"
#include "grid/control/ExtGridSizing.h"
#include "grid/control/ExtGridSort.h"
#include "grid/control/ExtGridWheel.h"
#include "grid/control/ExtRichEdit.h"
#include "grid/dragdrop/GrdDD.h"
#include "grid/editors/EditLink.h"
#include "grid/editors/GridEditors.h"
#include "grid/base/GridTheme.h"
#include "grid/editors/GrdCheck.h"
#include "grid/editors/GridInplaceEdit.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- TFooterPanel

TFooterPanel::TFooterPanel(TComponent* AOwner) : TPanel(AOwner) {
  // Starts hidden and with no height, so the panel takes no room in the grid. CreateWnd later
  // shows it according to the floating footer's Visible.
  SetAlign(alBottom);
  SetHeight(0);
  SetBorderWidth(0);
  SetBevelOuter(bvNone);
  SetVisible(false);
}

// ---------------------------------------------------------------- construction

TExtStringGrid::TExtStringGrid(TComponent* AOwner) : TBaseGrid(AOwner) {
  // The helpers receive a grid whose constructor is still running. Those made first exist before
  // the settings objects, lists and fonts, so their constructors must not reach for members that
  // are created further down.
  FEditing = std::make_unique<TExtGridEditing>(*this);
  FImport = std::make_unique<TExtGridImport>(*this);
  FSort = std::make_unique<TExtGridSort>(*this);
  FClipboard = std::make_unique<TExtGridClipboard>(*this);
  FPainter = std::make_unique<TExtGridPainter>(*this);
  FRowFilter = std::make_unique<TExtGridFilter>(*this);
  FOleDrag = std::make_unique<TExtGridOleDrag>(*this);
  FScroll = std::make_unique<TExtGridScroll>(*this);
  FPan = std::make_unique<TExtGridPanning>(*this);
  FSizing = std::make_unique<TExtGridSizing>(*this);
  FHints = std::make_unique<TExtGridHints>(*this);
  FCustomEditor = std::make_unique<TExtGridCustomEditor>(*this);
  FMouse = std::make_unique<TExtGridMouse>();
  FNavigate = std::make_unique<TExtGridNavigate>();
  FWheel = std::make_unique<TExtGridWheel>();
  FKeys = std::make_unique<TExtGridKeys>();
  FMoves = std::make_unique<TExtGridMoves>();
  FAutoSizeLimits = std::make_unique<TExtGridAutoSize>();
  FControlStyle.Include(csAcceptsControls);
  // Held by a plain pointer, unlike the helpers: the grid is passed as its owner, and a component
  // frees what it owns.
  FFooterPanel = new TFooterPanel(this);
  FRichText = std::make_unique<TExtGridRichText>(*this);
  FFloatingFooter = std::make_unique<TFloatingFooter>(this);
  FPrintSettings = std::make_unique<TPrintSettings>(this);
  FHTMLSettings = std::make_unique<THTMLSettings>();
  FSortSettings = std::make_unique<TSortSettings>(this);
  FDragDropSettings = std::make_unique<TDragDropSettings>(this);
  FControlLook = std::make_unique<TControlLook>(this);
  FNavigation = std::make_unique<TNavigation>();
  FColumnSize = std::make_unique<TColumnSize>(this);
  FCellNode = std::make_unique<TCellNode>(this);
  FBands = std::make_unique<TBands>(this);
  FSizeWhileTyping = std::make_unique<TSizeWhileTyping>();
  FMouseActions = std::make_unique<TMouseActions>(this);
  FGrouping = std::make_unique<TGrouping>(this);
  FColumnHeaders = std::make_unique<TStringList>();
  // From here on every change of the list, including the Assign in SetColumnHeaders, runs
  // HeadersChanged and so rewrites the header row.
  FColumnHeaders->SetOnChange(TNotifyEvent(this, &TExtStringGrid::HeadersChanged));
  FRowHeaders = std::make_unique<TStringList>();
  FRowHeaders->SetOnChange(TNotifyEvent(this, &TExtStringGrid::RowHeadersChanged));
  FLookupItems = std::make_unique<TStringList>();
  FFixedFont = std::make_unique<TFont>();
  // Name and style are set before the handler is connected, so setting up the font does not run
  // LookChanged on a grid that is only half built.
  FFixedFont->SetName("Tahoma");
  FFixedFont->SetStyle({fsBold});
  FFixedFont->SetOnChange(TNotifyEvent(this, &TExtStringGrid::LookChanged));
  Font()->SetName("Tahoma");
  FActiveCellFont = std::make_unique<TFont>();
  FActiveCellFont->SetStyle({fsBold});
  FActiveCellFont->SetOnChange(TNotifyEvent(this, &TExtStringGrid::LookChanged));
  FRowIndicator = std::make_unique<TBitmap>();
  FBackGround = std::make_unique<TBackGround>(this);
  FHiddenRows = std::make_unique<TExtGridHiddenRows>(std::make_unique<TOwnedCollection>(this, TGridItem::StaticClass()));
  FFilter = std::make_unique<TFilter>(this);
  FMerges = std::make_unique<TExtGridMerges>(*this);
  FSelectionColor = static_cast<TColor>(RGB(182, 202, 234));
  FFooterCalcMode = -1;

  // The owner form's resize handler chains through the grid.
  if (auto* Form = dynamic_cast<TCustomForm*>(AOwner); Form && !ComponentState().Contains(csDesigning)) {
    // The form's present handler is saved before it is replaced, and FormResized calls it at the
    // end. Several grids on one form thus build a chain in which the grid made last is called
    // first. The width and height noted here are the base from which the next resize is measured.
    FHookedForm = Form;
    FSavedFormResize = Form->OnResize();
    Form->SetOnResize(TNotifyEvent(this, &TExtStringGrid::FormResized));
    FFormWidth = Form->Width();
    FFormHeight = Form->Height();
  }

  FColumnVisible.set();
  // Has to come after FFloatingFooter is created, because the setter passes the height on to it.
  SetDefaultRowHeight(21);
  FLook = glXP;
  FLookColorFrom = clWhite;
  FLookColorTo = static_cast<TColor>(ColorToRGB(clBtnFace));

  Integer Major = 0, Minor = 0;
  GetPlatformVersion(Major, Minor);
  // Themed drawing needs platform version 5.1 or higher, bound entry points and an active theme:
  // 5.1 and 6.0 pass the version test, 5.0 does not. The pointer is tested before it is called, as
  // it is null while the library is not bound. The answer is taken once, so a later theme change
  // does not alter it here.
  FIsWinXP = (Major > 5 || (Major == 5 && Minor >= 1)) && ThemeLibraryLoaded && IsThemeActiveProc &&
             IsThemeActiveProc();
  FWheelMsgId = WM_MOUSEWHEEL;
  // Without a mouse object there is no setting to read, and 3 lines are used.
  FWheelScrollLines = Mouse ? Mouse->WheelScrollLines() : 3;

  // The column-move arrows and the popup caption button, hidden until used.
  if (!ComponentState().Contains(csDesigning)) {
    // The arrows, the popup button and the editor controls are not made in the designer, which is
    // why Loaded tests PopupButton() before it uses the result.
    for (Integer I = 0; I < 4; ++I) {
      FMoves->FArrows[I] = new TArrowWindow(this, I);
      FMoves->FArrows[I]->SetEnabled(false);
    }
    FMoves->FPopupButton = new TPopupButton(this);
    FMoves->FPopupButton->SetVisible(false);
    FMoves->FPopupButton->SetParent(this);
    FEditing->CreateControls(FIsWinXP);
  }
}

TExtStringGrid::~TExtStringGrid() {
  // The editor controls go while the grid is whole: a message reaching one
  // of them later would call into a grid half taken down.
  FEditing->FreeControls();
  // Done before the cells are cleared, so that a resize of the form can no longer reach this grid
  // while it is being taken down.
  UnhookForm();
  RevokeOleDropTarget();
  // An editor that outlives the grid gets its own window procedure back.
  RestoreEditorWindowProc(HookedEditor());
  if (Panning()) EndPanning();
  if (FColumnSize->Save()) {
    try {
      StoreColumnWidths();
    } catch (const Exception& E) {
      // A destructor cannot pass it on: the user is told, the grid goes.
      if (Application) Application->ShowException(E);
    }
  }
  // Hidden rows hold cell properties and graphics too: they come back to be freed.
  UnhideAllRows();
  // Has to follow UnhideAllRows, since it goes no further than RowCount() - 1 and would miss the
  // records of rows that are still hidden.
  ClearAllCells();
  SetCursor(FSavedCursor);
}

// Takes the grid's handler out of the form's resize chain wherever it sits:
// a grid freed while a later grid's handler is above it leaves that grid's
// saved handler pointing here, which would call freed memory.
void TExtStringGrid::UnhookForm() {
  // Example: grids A, B and C hooked the form in that order, so the form holds C's handler, C has
  // saved B's and B has saved A's. Freeing C puts B's handler back on the form. Freeing B leaves
  // the form alone and writes A's handler into C's saved slot.
  if (!FHookedForm) return;
  TControl* Form = FHookedForm;
  // Cleared before any other step, so a second call returns at once and FormResized no longer
  // sizes the grid.
  FHookedForm = nullptr;
  if (Form->ComponentState().Contains(csDestroying)) return;
  const TNotifyEvent Mine(this, &TExtStringGrid::FormResized);
  if (Form->OnResize() == Mine) {
    Form->SetOnResize(FSavedFormResize);
    return;
  }
  const TNotifyEvent* Link = &Form->OnResize();
  while (*Link) {
    auto* Above = dynamic_cast<TExtStringGrid*>(Link->Data());
    // The walk can go on only through the handler of another grid, since that is where a saved
    // handler can be found to follow.
    if (!Above || !(*Link == TNotifyEvent(Above, &TExtStringGrid::FormResized))) return;
    if (Above->FSavedFormResize == Mine) {
      Above->FSavedFormResize = FSavedFormResize;
      return;
    }
    Link = &Above->FSavedFormResize;
  }
}

void TExtStringGrid::FormResized(TObject* Sender) {
  if (FHookedForm && !ComponentState().Contains(csDesigning)) {
    // Example: a form that grows from 800 to 900 gives DW 100, and a grid 300 wide becomes 400. If
    // the form shrinks from 800 to 500, a grid 200 wide would end at -100, so it is left alone and
    // 800 stays the base; at 850 DW is then 50 and the grid gets 250.
    const Integer DW = FHookedForm->Width() - FFormWidth, DH = FHookedForm->Height() - FFormHeight;
    // A form shrunk past the grid leaves the grid as it is and the change
    // pending, so that the grid comes back to its size with the form's.
    const bool Fits = Width() + DW > 0 && Height() + DH > 0;
    if (FSizeWithForm && Fits) SetBounds(Left(), Top(), Width() + DW, Height() + DH);
    // When the grid does not follow the form, the base still moves along. Otherwise switching
    // SizeWithForm on later would apply all earlier changes in one jump.
    if (!FSizeWithForm || Fits) {
      FFormWidth = FHookedForm->Width();
      FFormHeight = FHookedForm->Height();
    }
  }
  // The handler the form had before keeps running.
  if (FSavedFormResize) FSavedFormResize(Sender);
  if (FColumnSize->Stretch()) StretchColumnToFit(FColumnSize->StretchColumn());
}

void TExtStringGrid::Loaded() {
  TBaseGrid::Loaded();
  // Taken once the properties are loaded, so it is the cursor set in the designer; the destructor
  // puts it back.
  FSavedCursor = Cursor();
  ApplyColumnHeaders();
  ApplyRowHeaders();
  if (FLook == glQol) {
    // This look has a color pair of its own: silver to white takes the place of the white to
    // button-face pair from the constructor, and the popup button is given the same two colors.
    FLookColorFrom = clSilver;
    FLookColorTo = clWhite;
    if (TPopupButton* Button = PopupButton()) {
      Button->SetGradFrom(FLookColorFrom);
      Button->SetGradTo(FLookColorTo);
    }
  }
  if (FColumnSize->Save()) LoadColumnWidths();
  // Keeps the stored number of fixed rows. SetRowCount uses it to restore them when a grid with
  // FixedRowAlways has enough rows again, and IsFixed compares the row count with it.
  FLoadedFixedRows = TBaseGrid::FixedRows();
  FSortSettings->CheckRow();
  if (Options().Contains(goAlwaysShowEditor)) {
    // The inherited option is turned into the grid's own AlwaysEdit and then taken out of the
    // options, so that the two do not act side by side.
    FNavigation->SetAlwaysEdit(true);
    SetOptions(Options() - TGridOptions{goAlwaysShowEditor});
  }
}

void TExtStringGrid::CreateWnd() {
  TBaseGrid::CreateWnd();
  FMoves->FPrevClientWidth = ClientWidth();
  // Without a parent none of the following is set up: no footer panel, drop target, timer or flat
  // scroll bars.
  if (!Parent()) return;
  FFooterPanel->SetParent(this);
  FFooterPanel->SetVisible(FFloatingFooter->Visible());
  FRichText->PlaceConverter();
  // Loaded reads the widths too; reading them here as well means that a window created anew takes
  // up the stored widths again.
  if (FColumnSize->Save()) LoadColumnWidths();
  UpdateOleDropTarget();
  // The timer belongs to the window handle, so it has to be started for each new window. It fires
  // every 500 milliseconds.
  SetTimer(Handle(), 111, 500);
  if (ScrollType() != ssNormal) {
    InitFlatScroll();
    UpdateFlatScroll();
  }
}

void TExtStringGrid::Notification(TComponent* AComponent, TOperation Operation) {
  // Whatever refers to the removed component lets go of it here, so that no pointer to a freed
  // object is left in the helpers, the image list or the picture container. FEditing and
  // FCustomEditor are tested because a call may come while the helper does not exist.
  if (Operation == opRemove && FEditing) FEditing->Forget(AComponent);
  if (Operation == opRemove && AComponent == FGridImages) FGridImages = nullptr;
  if (Operation == opRemove && AComponent == FPictureContainer) FPictureContainer = nullptr;
  if (Operation == opRemove && FCustomEditor) FCustomEditor->Forget(AComponent);
  TBaseGrid::Notification(AComponent, Operation);
}

void TExtStringGrid::Invalidate() {
  // The flag swallows one call and resets itself, so the next one repaints again. Code that sets
  // it has to be sure that the unwanted Invalidate really follows, or some unrelated repaint is
  // lost instead.
  if (FSkipNextInvalidate) {
    FSkipNextInvalidate = false;
    return;
  }
  TBaseGrid::Invalidate();
}

// With IntegralHeight the height snaps to whole rows (none with a row height of 0).
void TExtStringGrid::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  const Integer D = DefaultRowHeight();
  if (FIntegralHeight && FUpdateDepth == 0 && D > 0) {
    if (VisibleColCount() + TBaseGrid::FixedCols() < ColCount()) AHeight = AHeight - AHeight % D - 1;
    else AHeight = AHeight + D - AHeight % D - GetSystemMetrics(SM_CYHSCROLL) - 1;
  }
  TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Parent() && Parent()->HandleAllocated()) RepaintFrame();
}

void TExtStringGrid::Resize() { TBaseGrid::Resize(); }

void TExtStringGrid::LookChanged(TObject*) { Invalidate(); }

void TExtStringGrid::EndUpdate() {
  // Update blocks nest: from a depth of 2 the first call only goes down to 1, and the second
  // reaches 0 and repaints once for everything. A call without a matching start finds 0 and does
  // nothing.
  if (FUpdateDepth > 0 && --FUpdateDepth == 0) {
    Invalidate();
    RepaintFrame();
  }
}

// ---------------------------------------------------------------- dimensions

Integer TExtStringGrid::FixedRows() const {
  const Integer N = TBaseGrid::FixedRows();
  // Reports a fixed row even if the base holds none, when FixedRowAlways asks for it. Code that
  // needs the stored number calls TBaseGrid::FixedRows() by name, as the header and footer code
  // does.
  return N == 0 && FFixedRowAlways ? 1 : N;
}

Integer TExtStringGrid::FixedCols() const {
  const Integer N = TBaseGrid::FixedCols();
  // The same rule for columns, so the result can be 1 while TBaseGrid::FixedCols() is 0.
  return N == 0 && FFixedColAlways ? 1 : N;
}

void TExtStringGrid::SetRowCount(Integer Value) {
  // With nothing but fixed rows left, the selection may be parked past the last cell. It has to be
  // on real cells again before the count changes; if it was not parked, the call does nothing.
  if (RowCount() == FixedRows() && FFixedRowAlways) UnparkSelection();
  TBaseGrid::SetRowCount(Value);
  // The comparison is strict so that at least one row stays below the fixed ones: with 1 stored
  // fixed row, a count of 2 restores it and a count of 1 does not.
  if (FFixedRowAlways && FLoadedFixedRows < RowCount()) TBaseGrid::SetFixedRows(FLoadedFixedRows);
  SetBaseRowCount(RowCount());
  FFooterPanel->Invalidate();
  UpdateProportionalVScroll();
  UpdateProportionalHScroll();
}

void TExtStringGrid::SetColCount(Integer Value) {
  TBaseGrid::SetColCount(Value);
  // With a second column present the first can be truly fixed again. While there is a single
  // column, IsFixed treats column 0 as fixed instead.
  if (ColCount() > 1 && FFixedColAlways) TBaseGrid::SetFixedCols(1);
  FFooterPanel->Invalidate();
  SetBounds(Left(), Top(), Width(), Height());
  UpdateProportionalHScroll();
  UpdateProportionalVScroll();
}

void TExtStringGrid::SetDefaultRowHeight(Integer Value) {
  TBaseGrid::SetDefaultRowHeight(Value);
  // The fixed row height follows the default in the designer only, while the floating footer
  // follows it at run time too.
  if (ComponentState().Contains(csDesigning)) FFixedRowHeight = Value;
  FFloatingFooter->SetHeight(Value);
}

void TExtStringGrid::SetFixedColWidth(Integer Value) {
  // Only the designer sets it; at run time the stored widths hold.
  if (!ComponentState().Contains(csDesigning) || Value == DefaultColWidth()) return;
  for (Integer C = 0; C < TBaseGrid::FixedCols(); ++C) SetColWidths(C, Value);
}

void TExtStringGrid::SetFixedRowHeight(Integer Value) {
  // At run time the value is just stored and no row changes its height; the resizing below is for
  // the designer.
  FFixedRowHeight = Value;
  if (!ComponentState().Contains(csDesigning)) return;
  if (Value == DefaultRowHeight()) SetDefaultRowHeight(Value);
  else
    for (Integer R = 0; R < TBaseGrid::FixedRows(); ++R) SetRowHeights(R, Value);
}

void TExtStringGrid::SetFixedFooters(Integer Value) {
  FFixedFooters = Value;
  Invalidate();
}

void TExtStringGrid::SetFixedRightCols(Integer Value) {
  FFixedRightCols = Value;
  Invalidate();
}

// ---------------------------------------------------------------- look setters

void TExtStringGrid::SetActiveCellShow(bool Value) {
  FActiveCellShow = Value;
  Invalidate();
}

void TExtStringGrid::SetActiveCellColor(TColor Value) {
  FActiveCellColor = Value;
  Invalidate();
}

void TExtStringGrid::SetLook(TGridLook Value) {
  if (FLook == Value) return;
  FLook = Value;
  Invalidate();
  RepaintFrame();
  if (!ComponentState().Contains(csLoading)) FFooterPanel->Invalidate();
}

void TExtStringGrid::SetWordWrap(bool Value) {
  FWordWrap = Value;
  // An editor that already exists takes over the new setting at once. Inside an update block the
  // repaint is left to EndUpdate.
  if (InplaceEditor()) InplaceEditor()->SetWordWrap(Value);
  if (FUpdateDepth == 0) Invalidate();
}

void TExtStringGrid::SetVAlignment(TVAlignment Value) {
  FVAlignment = Value;
  // The matching text-drawing flag is kept next to the alignment, so both have to change together.
  // Top alignment needs no flag and gives 0.
  FVAlignFormat = Value == vtaCenter ? Integer(DT_VCENTER) : Value == vtaBottom ? Integer(DT_BOTTOM) : 0;
  if (FUpdateDepth == 0) Invalidate();
}

void TExtStringGrid::SetSelectionColor(TColor Value) {
  FSelectionColor = Value;
  Invalidate();
}

void TExtStringGrid::SetSelectionTextColor(TColor Value) {
  FSelectionTextColor = Value;
  Invalidate();
}

void TExtStringGrid::SetSelectionRectangle(bool Value) {
  FSelectionRectangle = Value;
  Invalidate();
}

void TExtStringGrid::SetSelectionResizer(bool Value) {
  FSelectionResizer = Value;
  Invalidate();
}

void TExtStringGrid::SetShowSelection(bool Value) {
  if (FShowSelection == Value) return;
  FShowSelection = Value;
  Invalidate();
}

void TExtStringGrid::SetFlat(bool Value) {
  FFlat = Value;
  // The 3-D look follows at once: the border changes between the sunken
  // edge and a plain line here, not in the middle of a paint.
  SetCtl3D(!Value);
  if (!ComponentState().Contains(csLoading)) Invalidate();
}

void TExtStringGrid::SetAutoSize(bool Value) {
  FAutoSize = Value;
  // Switching the option on fits the columns straight away; switching it off leaves the widths as
  // they are.
  if (Value) AutoSizeColumns(false, 10);
}

void TExtStringGrid::SetMaxEditLength(Integer Value) {
  // The property keeps the value as given while the editor gets the clamped one: 40000 is stored
  // here and becomes 32767 in the editor, and -5 becomes 0.
  FMaxEditLength = Value;
  // The editor's limit is 16-bit: a larger length is taken as the largest one.
  if (ZIzuZerararAded* E = TextEditor()) E->SetLengthLimit(static_cast<SmallInt>(std::clamp(Value, 0, 32767)));
}

void TExtStringGrid::SetURLColor(TColor Value) {
  FURLColor = Value;
  // The color is seen only where addresses are marked, so with URLShow off there is nothing to
  // repaint.
  if (FURLShow) Invalidate();
}

void TExtStringGrid::SetURLShow(bool Value) {
  FURLShow = Value;
  Invalidate();
}

void TExtStringGrid::SetURLFull(bool Value) {
  FURLFull = Value;
  if (FURLShow) Invalidate();
}

void TExtStringGrid::SetGridImages(TImageList* Value) {
  if (FGridImages == Value) return;
  // The old list no longer reports to this grid, and the new one will report its removal, upon
  // which Notification sets the pointer to null. Leaving out either step would break that: a stale
  // list would keep reporting, or a freed one would still be used.
  if (FGridImages) FGridImages->RemoveFreeNotification(this);
  FGridImages = Value;
  if (FGridImages) FGridImages->FreeNotification(this);
  Invalidate();
}

void TExtStringGrid::SetBackGround(TBackGround* Value) {
  FBackGround->Assign(Value);
  Invalidate();
}

void TExtStringGrid::SetRowIndicator(TBitmap* Value) {
  // The picture is copied, so the caller keeps its own. Only the cell in column 0 of the current
  // row is repainted.
  FRowIndicator->Assign(Value);
  InvalidateCell(0, Row());
}

void TExtStringGrid::SetLookupItems(TStringList* Value) {
  // A null list is ignored and the items stay as they were; otherwise the content is copied.
  if (Value) FLookupItems->Assign(Value);
}

// ---------------------------------------------------------------- headers

void TExtStringGrid::SetColumnHeaders(TStringList* Value) {
  // The list's change notification writes the headers.
  FColumnHeaders->Assign(Value);
}

void TExtStringGrid::SetRowHeaders(TStringList* Value) { FRowHeaders->Assign(Value); }

void TExtStringGrid::HeadersChanged(TObject*) {
  // The row is emptied first, so that a list that has become shorter leaves no old text behind:
  // after a change from 5 headers to 3, columns 3 and 4 are blank.
  if (TBaseGrid::FixedRows() > 0) ClearHeaderRow();
  ApplyColumnHeaders();
}

void TExtStringGrid::RowHeadersChanged(TObject*) {
  // Unlike the header row, the column is emptied in the designer only. At run time, texts in
  // column 0 beyond the end of the list stay as they are.
  if (ComponentState().Contains(csDesigning) && TBaseGrid::FixedCols() > 0) ClearHeaderColumn();
  ApplyRowHeaders();
}

void TExtStringGrid::ApplyColumnHeaders() {
  if (TBaseGrid::FixedRows() <= 0) return;
  // Starts at column 0, fixed columns included, and stops at the shorter of list and grid: 3
  // headers in 5 columns fill columns 0 to 2. A backslash followed by the letter n in the list is
  // two characters; they become one carriage return, so a header kept on one line of the list can
  // still break in the cell.
  for (Integer I = 0; I < FColumnHeaders->Count() && I < ColCount(); ++I)
    WriteCellText(I, 0, StringReplace(FColumnHeaders->Strings(I), "\\n", "\r", {rfReplaceAll}));
}

void TExtStringGrid::ApplyRowHeaders() {
  if (TBaseGrid::FixedCols() <= 0) return;
  // Follows the same rules down column 0, starting with row 0. The corner cell thus gets the first
  // row header, and in Loaded, where this runs second, that replaces the first column header.
  for (Integer I = 0; I < FRowHeaders->Count() && I < RowCount(); ++I)
    WriteCellText(0, I, StringReplace(FRowHeaders->Strings(I), "\\n", "\r", {rfReplaceAll}));
}

void TExtStringGrid::ClearHeaderRow() {
  for (Integer C = 0; C < ColCount(); ++C) WriteCellText(C, 0, "");
}

void TExtStringGrid::ClearHeaderColumn() {
  for (Integer R = 0; R < RowCount(); ++R) WriteCellText(0, R, "");
}

// ---------------------------------------------------------------- small operations

void TExtStringGrid::CellAtScreenPos(TPoint ScreenPoint, Integer& ACol, Integer& ARow) {
  const TPoint P = ScreenToClient(ScreenPoint);
  MouseToCell(P.X, P.Y, ACol, ARow);
}

void TExtStringGrid::ParkSelection() {
  FSavedSelection = Selection();
  // Puts anchor and current cell one past the last column and row, for example at 5, 5 in a grid
  // of 5 by 5, so that no real cell is selected. The fields are written directly, without a pass
  // through SelectCell, and the old selection waits for UnparkSelection.
  FAnchor = FCurrent = {ColCount(), RowCount()};
  FSelectionParked = true;
}

void TExtStringGrid::UnparkSelection() {
  if (!FSelectionParked) return;
  FSelectionParked = false;
  // The grid may have shrunk since the selection was saved, so each edge is held to the present
  // size: a saved bottom row of 9 becomes 4 in a grid of 5 rows.
  FAnchor = {std::min(FSavedSelection.Left, ColCount() - 1), std::min(FSavedSelection.Top, RowCount() - 1)};
  FCurrent = {std::min(FSavedSelection.Right, ColCount() - 1), std::min(FSavedSelection.Bottom, RowCount() - 1)};
  Invalidate();
}

bool TExtStringGrid::CellIsPassword(Integer ACol, Integer ARow) {
  // The slot changes the value only if it has something to say, so a cell counts as ordinary text
  // unless a handler marks it.
  bool Result = false;
  IsPasswordCell(ACol, ARow, Result);
  return Result;
}

bool TExtStringGrid::CellEditable(Integer ACol, Integer ARow) {
  // One of the three switches is enough to allow editing in principle. After that a covered cell
  // of a block is refused, then a cell that CanEditCell turns down, and last a fixed cell.
  if (!Options().Contains(goEditing) && !FMouseActions->RangeSelectAndEdit() && !EditToggled()) return false;
  if (!CellIsBase(ACol, ARow)) return false;
  bool CanEdit = true;
  CanEditCell(ACol, ARow, CanEdit);
  if (!CanEdit) return false;
  bool Fixed = false;
  IsFixed(ACol, ARow, Fixed);
  return !Fixed;
}

TControl* TExtStringGrid::CellControlOf(Integer ACol, Integer ARow) const {
  const TCellProperties* P = RawCellProps(ACol, ARow);
  return P ? P->Control() : nullptr;
}

bool TExtStringGrid::GetCellReadOnly(Integer ACol, Integer ARow) const {
  const TCellProperties* P = RawCellProps(ACol, ARow);
  // A cell without a record counts as writable.
  return P && P->ReadOnly();
}

TAlignment TExtStringGrid::CellAlignmentOf(Integer ACol, Integer ARow) const {
  const TCellProperties* P = RawCellProps(ACol, ARow);
  // The fallback equals the default in TCellProperties, so a cell answers the same with a fresh
  // record as with none.
  return P ? P->Alignment() : taLeftJustify;
}

// ---------------------------------------------------------------- rows

void TExtStringGrid::ClearRect(Integer ACol1, Integer ARow1, Integer ACol2, Integer ARow2) {
  const bool Destroying = ComponentState().Contains(csDestroying);
  // Both ends are included, so a last row or column that lies before the first clears no cell.
  for (Integer R = ARow1; R <= ARow2; ++R)
    for (Integer C = ACol1; C <= ACol2; ++C) {
      // The record goes with all it holds, such as colors, editor, merge state and read-only flag.
      // Pointers to it that were fetched earlier must not be used after this.
      if (TCellProperties* P = RawCellProps(C, R)) {
        // An object of any other class in the graphic slot gives null here and is detached without
        // being deleted, just like a shared one.
        auto* G = dynamic_cast<TCellGraphic*>(P->GraphicRef());
        // A virtual check box's graphic is shared: only detached.
        if (G && G->CellType() != ctVirtCheckBox) delete G;
        P->SetGraphicRef(nullptr);
        // The slot is emptied before the record is deleted, so that the grid at no time holds a
        // pointer to freed memory.
        SetObjects(C, R, nullptr);
        delete P;
      }
      // While the grid is being destroyed the texts are left in place and no change is reported;
      // only the records and graphics have to be freed then.
      if (!Destroying && !Cells(C, R).empty()) SetCells(C, R, std::string());
    }
  if (!Destroying) CellsChanged({ACol1, ARow1, ACol2, ARow2});
}

void TExtStringGrid::ClearRows(Integer ARow, Integer Count) {
  if (RowCount() <= 0 || ColCount() <= 0 || Count <= 0) return;
  // Hidden columns keep their cells beyond the visible count: 5 visible and 2 hidden columns give
  // the range 0 to 6. The last row is held to the grid, so 4 rows from row 8 on in a grid of 10
  // clear rows 8 and 9.
  ClearRect(0, ARow, ColCount() + HiddenColCount() - 1, std::min(ARow + Count - 1, RowCount() - 1));
}

void TExtStringGrid::ClearCols(Integer ACol, Integer Count) {
  if (RowCount() <= 0 || ColCount() <= 0 || Count <= 0) return;
  ClearRect(ACol, 0, std::min(ACol + Count - 1, ColCount() - 1), RowCount() - 1);
}

void TExtStringGrid::ClearAllCells() {
  if (RowCount() > 0 && ColCount() > 0) ClearRect(0, 0, ColCount() + HiddenColCount() - 1, RowCount() - 1);
  // The remembered edit text would otherwise outlive the cells it was typed into.
  ForgetLastEditedText();
}

// ---------------------------------------------------------------- virtual slots

void TExtStringGrid::CalcFooter(Integer ACol) {
  // In any other footer style the last row is ordinary data, and writing totals into it would
  // overwrite the user's text.
  if (!FFloatingFooter->Visible() || FFloatingFooter->FooterStyle() != fsFixedLastRow) return;
  const Integer Last = RowCount() - 1;
  // The fixed rows above and the footer row itself stay out of the totals: 10 rows with 1 fixed
  // give rows 1 to 8, so N is 8.
  const Integer First = TBaseGrid::FixedRows(), LastData = RowCount() - 2;
  const Integer N = LastData - First + 1;
  auto One = [&](Integer C) {
    TCellProperties* P = RawCellProps(C, Last);
    // A footer cell without a record keeps its text. One that has a record but no known kind of
    // calculation is emptied by the default case.
    if (!P) return;
    Double V = 0;
    // A text that is no number in the column leaves its total empty.
    try {
    switch (P->FooterCalcKind()) {
      case 1: V = ColumnSum(C, First, LastData); break;
      case 2:
        // No data rows: no average (0 / 0), the footer cell stays empty.
        if (N <= 0) {
          WriteCellText(C, Last, "");
          return;
        }
        V = ColumnSum(C, First, LastData) / N;
        break;
      // N can fall below zero: a single row that is fixed gives First 1, LastData -1 and N -1, and
      // the count shown is then 0.
      case 3: V = std::max(N, 0); break;
      case 4: case 5:
        // Without data rows the footer row itself would be taken as the first value.
        if (N <= 0) {
          WriteCellText(C, Last, "");
          return;
        }
        V = P->FooterCalcKind() == 4 ? ColumnMin(C, First, LastData) : ColumnMax(C, First, LastData);
        break;
      default: WriteCellText(C, Last, ""); return;
    }
    } catch (const EExtGridError&) {
      WriteCellText(C, Last, "");
      return;
    }
    // An infinite or undefined result gives an empty cell. All kinds, the row count included, go
    // through the same number format.
    WriteCellText(C, Last, std::isfinite(V) ? Format(FFloatFormat, {V}) : std::string());
  };
  // -1 recalculates every column, hidden ones included. A single column is taken only inside the
  // visible count, and other values are ignored.
  if (ACol == -1)
    for (Integer C = 0; C < ColCount() + HiddenColCount(); ++C) One(C);
  else if (ACol >= 0 && ACol < ColCount())
    One(ACol);
}

void TExtStringGrid::CommitCellText(Integer ACol, Integer ARow, const std::string& Value) {
  // The base class handles the edit first, called by name and so without virtual dispatch; after
  // that the text is written as the cell's value.
  TBaseGrid::SetEditText(ACol, ARow, Value);
  WriteCellText(ACol, ARow, Value);
}

void TExtStringGrid::WriteDisplayCell(Integer ACol, Integer ARow, const std::string& Value) {
  WriteCellText(ACol, ARow, Value);
}

std::string TExtStringGrid::CurrentCellText() { return RawCellText(Col(), Row()); }

void TExtStringGrid::SetCurrentCellText(const std::string& Value) { WriteCellText(Col(), Row(), Value); }

void TExtStringGrid::RevertCellEdit() {
  WriteCellText(Col(), Row(), EditOrigText());
  WriteCellText(Col(), Row(), CurrentCellText());
}


TCellType TExtStringGrid::CellTypeOf(Integer ACol, Integer ARow) {
  TCellGraphic* G = CellGraphicOf(ACol, ARow);
  return G ? G->CellType() : ctEmpty;
}

TCellGraphic* TExtStringGrid::CellGraphicOf(Integer ACol, Integer ARow) {
  // Null for a cell without a graphic and also for one whose graphic object is of another class;
  // CellTypeOf reports both as ctEmpty.
  return dynamic_cast<TCellGraphic*>(CellGraphicRef(ACol, ARow));
}

TPoint TExtStringGrid::CellGraphicPrintSize(Integer, Integer) { return {0, 0}; }

void TExtStringGrid::SelectionChanged(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
  if (FOnSelectionChanged) FOnSelectionChanged(this, ALeft, ATop, ARight, ABottom);
}

void TExtStringGrid::EditorTextProgress() {}

void TExtStringGrid::AutoInsertRow(Integer ARow) {
  InsertRows(ARow, 1);
  // Sent after the row is in place, so a handler can fill it straight away.
  if (FOnAutoInsertRow) FOnAutoInsertRow(this, ARow);
}

void TExtStringGrid::AutoDeleteRow(Integer ARow) {
  // The last remaining data row is emptied instead of removed, unless FixedRowAlways allows a grid
  // of fixed rows only. Example: 3 rows with 1 fixed and 1 footer row give 3 - 1 - 1 = 1, so the
  // row is cleared.
  if (RowCount() - TBaseGrid::FixedRows() - FFixedFooters == 1 && !FFixedRowAlways) ClearRows(ARow, 1);
  else RemoveRows(ARow, 1);
  // By now the row may be gone, so the number tells the handler where it was and not where to find
  // its content.
  if (FOnAutoDeleteRow) FOnAutoDeleteRow(this, ARow);
}

void TExtStringGrid::UpdateColumnSize(Integer ACol, Integer& AWidth) {
  if (FOnUpdateColumnSize) FOnUpdateColumnSize(this, ACol, AWidth);
}

void TExtStringGrid::UpdateAutoColumnSize(Integer ACol, Integer& AWidth) {
  // Ends in the same event as UpdateColumnSize, so a handler does not learn from the call which of
  // the two sizings asked.
  if (FOnUpdateColumnSize) FOnUpdateColumnSize(this, ACol, AWidth);
}

void TExtStringGrid::ColumnsResized() {}

void TExtStringGrid::EllipsisClick(const std::string& Text, std::string& Result) {
  // Set first, so that without a handler the text comes back unchanged. The handler works on the
  // copy S, and the caller's Text is not touched.
  Result = Text;
  if (!FOnEllipsClick) return;
  std::string S = Text;
  FOnEllipsClick(this, Col(), Row(), S);
  Result = S;
}

void TExtStringGrid::NotifyPasted(TPoint, TGridRect, bool) {}

void TExtStringGrid::CalcCellText(Integer ACol, Integer ARow, std::string& Value) { Value = ReadCellText(ACol, ARow); }

void TExtStringGrid::ImportCellText(Integer ACol, Integer ARow, const std::string& Value) {
  SetRawCellText(ACol, ARow, Value);
}

void TExtStringGrid::GetCellHint(Integer ACol, Integer ARow, std::string& Hint) {
  // The event gets the row before the column, the reverse of this method's own order, as do the
  // color, border, alignment and fixed-cell events. OnGetEditorType, OnGetCheckTrue,
  // OnGetCheckFalse and OnEllipsClick get the column first.
  if (FOnGridHint) FOnGridHint(this, ARow, ACol, Hint);
}

void TExtStringGrid::GetCellColor(Integer ACol, Integer ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont) {
  // Later steps win: the highlight of the active cell's headers comes first, then the cell's
  // record, then the event. A header cell with a brush color of its own therefore keeps it while
  // its row is active, and a handler has the last word.
  if (FActiveCellShow) {
    // Only column 0 and row 0 are highlighted, and only if they are really fixed in the base grid.
    // With the current cell in column 3 and row 7, these are the cells 0, 7 and 3, 0.
    const bool RowHeader = ARow == Row() && ACol == 0 && TBaseGrid::FixedCols() > 0;
    const bool ColHeader = ACol == Col() && ARow == 0 && TBaseGrid::FixedRows() > 0;
    if (RowHeader || ColHeader) {
      AFont->Assign(FActiveCellFont.get());
      ABrush->SetColor(FActiveCellColor);
    }
  }
  if (const TCellProperties* P = RawCellProps(ACol, ARow)) {
    // Values that mean nothing of its own, such as clNone, 0 or an empty name, are skipped, so the
    // cell keeps what the caller put into brush and font.
    if (P->BrushColor() != clNone) ABrush->SetColor(P->BrushColor());
    if (P->FontColor() != clNone) AFont->SetColor(P->FontColor());
    if (!P->FontStyle().Empty()) AFont->SetStyle(P->FontStyle());
    if (P->FontSize() != 0) AFont->SetSize(P->FontSize());
    if (!P->FontName().empty()) AFont->SetName(P->FontName());
  }
  if (FOnGetCellColor) FOnGetCellColor(this, ARow, ACol, AState, ABrush, AFont);
}

void TExtStringGrid::GetCellPrintColor(Integer ACol, Integer ARow, TGridDrawState AState, TBrush* ABrush,
                                       TFont* AFont) {
  // Print colors come from the event alone; neither the highlight nor the cell's record is applied
  // here.
  if (FOnGetCellPrintColor) FOnGetCellPrintColor(this, ARow, ACol, AState, ABrush, AFont);
}

void TExtStringGrid::GetCellBorder(Integer ACol, Integer ARow, TPen* APen, TCellBorders& Borders) {
  if (FOnGetCellBorder) FOnGetCellBorder(this, ARow, ACol, APen, Borders);
}

void TExtStringGrid::GetCellPrintBorder(Integer ACol, Integer ARow, TPen* APen, TCellBorders& Borders) {
  if (FOnGetCellPrintBorder) FOnGetCellPrintBorder(this, ARow, ACol, APen, Borders);
}

void TExtStringGrid::GetCellAlignment(Integer ACol, Integer ARow, TAlignment& HAlign, TVAlignment& VAlign) {
  if (FOnGetAlignment) FOnGetAlignment(this, ARow, ACol, HAlign, VAlign);
}

void TExtStringGrid::GetColumnFormat(Integer ACol, TSortStyle& AStyle, std::string& APrefix, std::string& ASuffix) {
  if (FOnGetFormat) FOnGetFormat(this, ACol, AStyle, APrefix, ASuffix);
}

void TExtStringGrid::GetCellEditor(Integer ACol, Integer ARow, TEditorType& AEditor) {
  if (FOnGetEditorType) FOnGetEditorType(this, ACol, ARow, AEditor);
}

void TExtStringGrid::IsFixed(Integer ACol, Integer ARow, bool& Fixed) {
  // A value of true from the caller is kept. The first two tests cover a grid that has shrunk to
  // its stored fixed rows or to one column, where the base grid may count no fixed ones. The rest
  // go by the real counts.
  Fixed = Fixed || (FFixedRowAlways && ARow <= FLoadedFixedRows && RowCount() == FLoadedFixedRows) ||
          (FFixedColAlways && ACol == 0 && ColCount() == 1) || ACol < TBaseGrid::FixedCols() ||
          ARow < TBaseGrid::FixedRows();
  // Asked only for a cell that is not fixed yet: a handler can fix further cells but cannot
  // release one.
  if (!Fixed && FOnIsFixedCell) FOnIsFixedCell(this, ARow, ACol, Fixed);
}

void TExtStringGrid::CanEditCell(Integer ACol, Integer ARow, bool& CanEdit) {
  // A read-only cell stays read-only while the select-cell check has taken the editing option away.
  if (const TCellProperties* P = RawCellProps(ACol, ARow); P && (Options().Contains(goEditing) || EditToggled()))
    CanEdit = !P->ReadOnly();
  if (FOnCanEditCell) {
    // The event is asked about the base cell, so all cells of a block get their answer from the
    // same question. The read-only flag above is read from the cell itself.
    const TPoint B = BaseCellOf(ACol, ARow);
    FOnCanEditCell(this, B.Y, B.X, CanEdit);
  }
}

void TExtStringGrid::IsPasswordCell(Integer ACol, Integer ARow, bool& IsPassword) {
  if (FOnIsPasswordCell) FOnIsPasswordCell(this, ARow, ACol, IsPassword);
}

void TExtStringGrid::GetCheckTrue(Integer ACol, Integer ARow, std::string& Value) {
  // The text set for the whole grid is the starting value, which a handler may replace for a
  // single cell.
  Value = FCheckTrueText;
  if (FOnGetCheckTrue) FOnGetCheckTrue(this, ACol, ARow, Value);
}

void TExtStringGrid::GetCheckFalse(Integer ACol, Integer ARow, std::string& Value) {
  Value = FCheckFalseText;
  if (FOnGetCheckFalse) FOnGetCheckFalse(this, ACol, ARow, Value);
}

bool TExtStringGrid::HasFilterButton(Integer) { return false; }

void TExtStringGrid::CanAddRow(bool& CanAdd) {
  if (FOnCanAddRow) FOnCanAddRow(this, CanAdd);
}

void TExtStringGrid::CanInsertRow(Integer ARow, bool& CanInsert) {
  if (FOnCanInsertRow) FOnCanInsertRow(this, ARow, CanInsert);
}

Integer TExtStringGrid::VersionNumber() { return 1 << 24; }

std::string TExtStringGrid::VersionText() {
  const Integer V = VersionNumber();
  // The number holds one part per byte, the highest first, so 1 << 24 reads as 1.0.0.0.
  return IntToStr((V >> 24) & 0xFF) + "." + IntToStr((V >> 16) & 0xFF) + "." + IntToStr((V >> 8) & 0xFF) + "." +
         IntToStr(V & 0xFF) + " December, 2026";
}

// Sorting arrives with its own code; until then the rows keep their order.

void TExtStringGrid::FooterChanged(Integer ACol) { CalcFooter(ACol); }

bool TExtStringGrid::DrawAsFixed(Integer ACol, Integer ARow) {
  const TPoint B = BaseCellOf(ACol, ARow);
  // Footer rows and right-hand columns are drawn as fixed by position alone, before IsFixed or its
  // event is asked: with 10 rows and 2 fixed footers these are rows 8 and 9.
  if (ARow >= RowCount() - FFixedFooters) return true;
  // ACol counts hidden columns too, so their number is added: 6 visible and 2 hidden columns with
  // 1 fixed on the right give 6 - 1 + 2 = 7, the last column.
  if (FFixedRightCols > 0 && ACol >= ColCount() - FFixedRightCols + HiddenColCount()) return true;
  bool Fixed = false;
  // Asked for the base cell, so that a block is drawn in one style even if it reaches beyond the
  // fixed area.
  IsFixed(B.X, B.Y, Fixed);
  return Fixed;
}

void TExtStringGrid::LastRowChanged() { FFooterPanel->Invalidate(); }

// ---------------------------------------------------------------- streaming

void TExtStringGrid::Publish(TPublisher<TExtStringGrid>& P) {
  using T = TExtStringGrid;
  // A property that equals its default is normally left out when a form is saved, and on loading
  // it then has the constructor's value. The defaults below must therefore agree with the
  // constructor, as 21 for DefaultRowHeight and glXP for Look do; a change on one side needs the
  // same change on the other.
  P.Property("ActiveCellShow", &T::ActiveCellShow, &T::SetActiveCellShow).Default(false);
  P.Property("ActiveCellFont", &T::ActiveCellFont, &T::SetActiveCellFont);
  P.Property("ActiveCellColor", &T::ActiveCellColor, &T::SetActiveCellColor).Type(TColorTypeInfo()).Default(clGray);
  P.Property("AnchorHint", &T::AnchorHint, &T::SetAnchorHint).Default(false);
  P.Property("Bands", &T::Bands, &T::SetBands);
  P.Property("AutoNumAlign", &T::AutoNumAlign, &T::SetAutoNumAlign).Default(false);
  P.Property("AutoSize", &T::AutoSize, &T::SetAutoSize).Default(false);
  P.Property("VAlignment", &T::VAlignment, &T::SetVAlignment).Default(vtaTop);
  P.Property("EnhTextSize", &T::EnhTextSize, &T::SetEnhTextSize).Default(false);
  P.Property("EditWithTags", &T::EditWithTags, &T::SetEditWithTags).Default(false);
  P.Property("EnhRowColMove", &T::EnhRowColMove, &T::SetEnhRowColMove).Default(true);
  P.Property("SizeWithForm", &T::SizeWithForm, &T::SetSizeWithForm).Default(false);
  P.Property("Multilinecells", &T::Multilinecells, &T::SetMultilinecells).Default(false);
  P.Property("DragDropSettings", &T::DragDropSettings, &T::SetDragDropSettings);
  P.Property("SortSettings", &T::SortSettings, &T::SetSortSettings);
  P.Property("FloatingFooter", &T::FloatingFooter, &T::SetFloatingFooter);
  P.Property("ControlLook", &T::ControlLook, &T::SetControlLook);
  P.Property("EnableBlink", &T::EnableBlink, &T::SetEnableBlink).Default(false);
  P.Property("EnableHTML", &T::EnableHTML, &T::SetEnableHTML).Default(true);
  P.Property("EnableWheel", &T::EnableWheel, &T::SetEnableWheel).Default(true);
  P.Property("ExcelStyleDecimalSeparator", &T::ExcelStyleDecimalSeparator, &T::SetExcelStyleDecimalSeparator)
      .Default(false);
  P.Property("Flat", &T::Flat, &T::SetFlat).Default(false);
  P.Property("Look", &T::Look, &T::SetLook).Default(glXP);
  P.Property("HintColor", &T::HintColor, &T::SetHintColor).Type(TColorTypeInfo()).Default(clInfoBk);
  // Published without a default, since the starting color is put together in the constructor.
  P.Property("SelectionColor", &T::SelectionColor, &T::SetSelectionColor).Type(TColorTypeInfo()).NoDefault();
  P.Property("SelectionTextColor", &T::SelectionTextColor, &T::SetSelectionTextColor)
      .Type(TColorTypeInfo())
      .Default(clBlack);
  P.Property("SelectionRectangle", &T::SelectionRectangle, &T::SetSelectionRectangle).Default(false);
  P.Property("SelectionResizer", &T::SelectionResizer, &T::SetSelectionResizer).Default(false);
  P.Property("SelectionRTFKeep", &T::SelectionRTFKeep, &T::SetSelectionRTFKeep).Default(false);
  P.Property("HintShowCells", &T::HintShowCells, &T::SetHintShowCells).Default(false);
  P.Property("HintShowLargeText", &T::HintShowLargeText, &T::SetHintShowLargeText).Default(false);
  P.Property("HintShowSizing", &T::HintShowSizing, &T::SetHintShowSizing).Default(false);
  P.Property("HTMLHint", &T::HTMLHint, &T::SetHTMLHint).Default(false);
  P.Property("PrintSettings", &T::PrintSettings, &T::SetPrintSettings);
  P.Property("HTMLSettings", &T::HTMLSettings, &T::SetHTMLSettings);
  P.Property("Navigation", &T::Navigation, &T::SetNavigation);
  P.Property("ColumnSize", &T::ColumnSize, &T::SetColumnSize);
  P.Property("CellNode", &T::CellNode, &T::SetCellNode);
  P.Property("SizeWhileTyping", &T::SizeWhileTyping, &T::SetSizeWhileTyping);
  P.Property("MaxEditLength", &T::MaxEditLength, &T::SetMaxEditLength).Default(0);
  P.Property("MouseActions", &T::MouseActions, &T::SetMouseActions);
  P.Property("Grouping", &T::Grouping, &T::SetGrouping);
  P.Property("CellChecker", &T::CellChecker, &T::SetCellChecker);
  P.Property("EditLink", &T::EditLink, &T::SetEditLink);
  P.Property("GridImages", &T::GridImages, &T::SetGridImages);
  P.Property("PictureContainer", &T::PictureContainer, &T::SetPictureContainer);
  P.Property("IntelliPan", &T::IntelliPan, &T::SetIntelliPan).Default(ipVertical);
  P.Property("IntelliZoom", &T::IntelliZoom, &T::SetIntelliZoom).Default(true);
  P.Property("URLColor", &T::URLColor, &T::SetURLColor).Type(TColorTypeInfo()).Default(clBlue);
  P.Property("URLShow", &T::URLShow, &T::SetURLShow).Default(false);
  P.Property("URLFull", &T::URLFull, &T::SetURLFull).Default(false);
  P.Property("URLEdit", &T::URLEdit, &T::SetURLEdit).Default(false);
  P.Property("ScrollType", &T::ScrollType, &T::SetScrollType).Default(ssNormal);
  P.Property("ScrollColor", &T::ScrollColor, &T::SetScrollColor).Type(TColorTypeInfo()).Default(clNone);
  P.Property("ScrollWidth", &T::ScrollWidth, &T::SetScrollWidth).NoDefault();
  P.Property("ScrollSynch", &T::ScrollSynch, &T::SetScrollSynch).Default(false);
  P.Property("ScrollProportional", &T::ScrollProportional, &T::SetScrollProportional).Default(false);
  P.Property("ScrollHints", &T::ScrollHints, &T::SetScrollHints).Default(shNone);
  P.Property("OemConvert", &T::OemConvert, &T::SetOemConvert).Default(false);
  P.Property("FixedFooters", &T::FixedFooters, &T::SetFixedFooters).Default(0);
  P.Property("FixedRightCols", &T::FixedRightCols, &T::SetFixedRightCols).Default(0);
  P.Property("FixedColWidth", &T::FixedColWidth, &T::SetFixedColWidth).NoDefault();
  P.Property("FixedRowHeight", &T::FixedRowHeight, &T::SetFixedRowHeight).NoDefault();
  P.Property("FixedRowAlways", &T::FixedRowAlways, &T::SetFixedRowAlways).Default(false);
  P.Property("FixedColAlways", &T::FixedColAlways, &T::SetFixedColAlways).Default(false);
  P.Property("FixedFont", &T::FixedFont, &T::SetFixedFont);
  // These four go through this grid's own accessors, so loading a row or column count also runs
  // the footer and scroll bar updates of SetRowCount and SetColCount. FLoadedFixedRows is filled
  // later, in Loaded.
  P.Property("RowCount", &T::RowCount, &T::SetRowCount).Default(5);
  P.Property("FixedRows", &T::FixedRows, &T::SetFixedRows).Default(1);
  P.Property("ColCount", &T::ColCount, &T::SetColCount).Default(5);
  P.Property("FixedCols", &T::FixedCols, &T::SetFixedCols).Default(1);
  P.Property("FixedAsButtons", &T::FixedAsButtons, &T::SetFixedAsButtons).Default(false);
  P.Property("FloatFormat", &T::FloatFormat, &T::SetFloatFormat);
  P.Property("IntegralHeight", &T::IntegralHeight, &T::SetIntegralHeight).Default(false);
  P.Property("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(true);
  P.Property("ColumnHeaders", &T::ColumnHeaders, &T::SetColumnHeaders);
  P.Property("RowHeaders", &T::RowHeaders, &T::SetRowHeaders);
  P.Property("LookupItems", &T::LookupItems, &T::SetLookupItems);
  P.Property("Lookup", &T::Lookup, &T::SetLookup).Default(false);
  P.Property("LookupCaseSensitive", &T::LookupCaseSensitive, &T::SetLookupCaseSensitive).Default(false);
  P.Property("LookupHistory", &T::LookupHistory, &T::SetLookupHistory).Default(false);
  P.Property("ShowSelection", &T::ShowSelection, &T::SetShowSelection).Default(true);
  P.Property("HideFocusRect", &T::HideFocusRect, &T::SetHideFocusRect).Default(false);
  P.Property("RowIndicator", &T::RowIndicator, &T::SetRowIndicator);
  P.Property("BackGround", &T::BackGround, &T::SetBackGround);
  P.Property("Hovering", &T::Hovering, &T::SetHovering).Default(false);
  P.Property("Filter", &T::Filter, &T::SetFilter);
  P.Property("FilterActive", &T::FilterActive, &T::SetFilterActive).Default(false);
  P.Property("DefaultRowHeight", &T::DefaultRowHeight, &T::SetDefaultRowHeight).Default(21);

  // The events follow as properties of the same kind, so a handler connected in the designer is
  // stored with the grid.
  P.Property("OnCustomCellDraw", &T::OnCustomCellDraw, &T::SetOnCustomCellDraw);
  P.Property("OnGetCellColor", &T::OnGetCellColor, &T::SetOnGetCellColor);
  P.Property("OnGetCellPrintColor", &T::OnGetCellPrintColor, &T::SetOnGetCellPrintColor);
  P.Property("OnGetCellBorder", &T::OnGetCellBorder, &T::SetOnGetCellBorder);
  P.Property("OnGetCellPrintBorder", &T::OnGetCellPrintBorder, &T::SetOnGetCellPrintBorder);
  P.Property("OnGetAlignment", &T::OnGetAlignment, &T::SetOnGetAlignment);
  P.Property("OnGetFormat", &T::OnGetFormat, &T::SetOnGetFormat);
  P.Property("OnGetCheckTrue", &T::OnGetCheckTrue, &T::SetOnGetCheckTrue);
  P.Property("OnGetCheckFalse", &T::OnGetCheckFalse, &T::SetOnGetCheckFalse);
  P.Property("OnGridHint", &T::OnGridHint, &T::SetOnGridHint);
  P.Property("OnRowChanging", &T::OnRowChanging, &T::SetOnRowChanging);
  P.Property("OnColChanging", &T::OnColChanging, &T::SetOnColChanging);
  P.Property("OnCellChanging", &T::OnCellChanging, &T::SetOnCellChanging);
  P.Property("OnCanAddRow", &T::OnCanAddRow, &T::SetOnCanAddRow);
  P.Property("OnAutoAddRow", &T::OnAutoAddRow, &T::SetOnAutoAddRow);
  P.Property("OnCanInsertRow", &T::OnCanInsertRow, &T::SetOnCanInsertRow);
  P.Property("OnAutoInsertRow", &T::OnAutoInsertRow, &T::SetOnAutoInsertRow);
  P.Property("OnAutoInsertCol", &T::OnAutoInsertCol, &T::SetOnAutoInsertCol);
  P.Property("OnCanDeleteRow", &T::OnCanDeleteRow, &T::SetOnCanDeleteRow);
  P.Property("OnAutoDeleteRow", &T::OnAutoDeleteRow, &T::SetOnAutoDeleteRow);
  P.Property("OnClickSort", &T::OnClickSort, &T::SetOnClickSort);
  P.Property("OnCanSort", &T::OnCanSort, &T::SetOnCanSort);
  P.Property("OnExpandNode", &T::OnExpandNode, &T::SetOnExpandNode);
  P.Property("OnContractNode", &T::OnContractNode, &T::SetOnContractNode);
  P.Property("OnBeforeExpandNode", &T::OnBeforeExpandNode, &T::SetOnBeforeExpandNode);
  P.Property("OnBeforeContractNode", &T::OnBeforeContractNode, &T::SetOnBeforeContractNode);
  P.Property("OnCustomCompare", &T::OnCustomCompare, &T::SetOnCustomCompare);
  P.Property("OnRawCompare", &T::OnRawCompare, &T::SetOnRawCompare);
  P.Property("OnClickCell", &T::OnClickCell, &T::SetOnClickCell);
  P.Property("OnRightClickCell", &T::OnRightClickCell, &T::SetOnRightClickCell);
  P.Property("OnComboCloseUp", &T::OnComboCloseUp, &T::SetOnComboCloseUp);
  P.Property("OnComboChange", &T::OnComboChange, &T::SetOnComboChange);
  P.Property("OnDblClickCell", &T::OnDblClickCell, &T::SetOnDblClickCell);
  P.Property("OnCanEditCell", &T::OnCanEditCell, &T::SetOnCanEditCell);
  P.Property("OnIsFixedCell", &T::OnIsFixedCell, &T::SetOnIsFixedCell);
  P.Property("OnIsPasswordCell", &T::OnIsPasswordCell, &T::SetOnIsPasswordCell);
  P.Property("OnClipboardPaste", &T::OnClipboardPaste, &T::SetOnClipboardPaste);
  P.Property("OnClipboardCopy", &T::OnClipboardCopy, &T::SetOnClipboardCopy);
  P.Property("OnClipboardCut", &T::OnClipboardCut, &T::SetOnClipboardCut);
  P.Property("OnCellValidate", &T::OnCellValidate, &T::SetOnCellValidate);
  P.Property("OnCellValidateWide", &T::OnCellValidateWide, &T::SetOnCellValidateWide);
  P.Property("OnCellsChanged", &T::OnCellsChanged, &T::SetOnCellsChanged);
  P.Property("OnGetEditorType", &T::OnGetEditorType, &T::SetOnGetEditorType);
  P.Property("OnGetFloatFormat", &T::OnGetFloatFormat, &T::SetOnGetFloatFormat);
  P.Property("OnEllipsClick", &T::OnEllipsClick, &T::SetOnEllipsClick);
  P.Property("OnButtonClick", &T::OnButtonClick, &T::SetOnButtonClick);
  P.Property("OnCheckBoxClick", &T::OnCheckBoxClick, &T::SetOnCheckBoxClick);
  P.Property("OnCheckBoxMouseUp", &T::OnCheckBoxMouseUp, &T::SetOnCheckBoxMouseUp);
  P.Property("OnRadioClick", &T::OnRadioClick, &T::SetOnRadioClick);
  P.Property("OnRadioMouseUp", &T::OnRadioMouseUp, &T::SetOnRadioMouseUp);
  P.Property("OnRichEditSelectionChange", &T::OnRichEditSelectionChange, &T::SetOnRichEditSelectionChange);
  P.Property("OnEditingDone", &T::OnEditingDone, &T::SetOnEditingDone);
  P.Property("OnSelectionChanged", &T::OnSelectionChanged, &T::SetOnSelectionChanged);
  P.Property("OnScrollHint", &T::OnScrollHint, &T::SetOnScrollHint);
  P.Property("OnColumnSize", &T::OnColumnSize, &T::SetOnColumnSize);
  P.Property("OnColumnMove", &T::OnColumnMove, &T::SetOnColumnMove);
  P.Property("OnRowSize", &T::OnRowSize, &T::SetOnRowSize);
  P.Property("OnRowMove", &T::OnRowMove, &T::SetOnRowMove);
  P.Property("OnEndColumnSize", &T::OnEndColumnSize, &T::SetOnEndColumnSize);
  P.Property("OnUpdateColumnSize", &T::OnUpdateColumnSize, &T::SetOnUpdateColumnSize);
  P.Property("OnEndRowSize", &T::OnEndRowSize, &T::SetOnEndRowSize);
  // The mouse moving over the grid: its own cursor and the anchor events.
  P.Property("Cursor", &T::Cursor, &T::SetCursor).Type(TCursorTypeInfo()).Default(0);
  P.Property("OnAnchorEnter", &T::OnAnchorEnter, &T::SetOnAnchorEnter);
  P.Property("OnAnchorExit", &T::OnAnchorExit, &T::SetOnAnchorExit);
}

void AddTransparentStyle(HWND Window) {
  if (!Window) return;
  // The bit is added to the extended style the window already has, and the plain style is written
  // back unchanged.
  SetWindowStyle(Window, GetWindowStyle(Window), GetWindowExStyle(Window) | WS_EX_TRANSPARENT);
}

void RegisterGridResources();  // generated from grid/CMakeLists.txt
void RegisterGridPanResources();  // likewise

namespace {
// Stays 0 until RegisterGridClasses has run, so GridCellsClipboardFormat gives no usable format
// before that.
Word CellsFormatId = 0;
}

Word GridCellsClipboardFormat() { return CellsFormatId; }

void RegisterGridClasses() {
  static bool Done = false;
  if (Done) return;
  // Set before the work starts, so that a call coming back here from one of the steps below
  // returns at once.
  Done = true;
  StartGridDragDrop();
  RegisterGridResources();
  RegisterGridPanResources();
  RegisterGridsClasses();
  // Has to come before any grid is constructed: the constructor reads ThemeLibraryLoaded, and a
  // grid made earlier would stay with the classic look.
  LoadThemeLibrary();
  RegisterClasses({TBaseGrid::StaticClass(), TExtStringGrid::StaticClass(), TExtGridUndoRedo::StaticClass(),
                   TFooterPanel::StaticClass(), TExtRichEdit::StaticClass()});
  RegisterPictureContainerClasses();
  // The platform returns the same number for the same name, so every program that registers this
  // name shares the format.
  CellsFormatId = RegisterClipboardFormat("TExtStringGrid Cells");
  RegisterGridEditorClasses();
  RegisterEditLinkClasses();
  RegisterGridSupportClasses();
}

// These setters copy the values into the object the grid already owns. The grid's pointer stays
// the same, and the caller keeps the object it passed.
void TExtStringGrid::SetFloatingFooter(TFloatingFooter* Value) { FFloatingFooter->Assign(Value); }
void TExtStringGrid::SetPrintSettings(TPrintSettings* Value) { FPrintSettings->Assign(Value); }
void TExtStringGrid::SetHTMLSettings(THTMLSettings* Value) { FHTMLSettings->Assign(Value); }
void TExtStringGrid::SetSortSettings(TSortSettings* Value) { FSortSettings->Assign(Value); }
void TExtStringGrid::SetDragDropSettings(TDragDropSettings* Value) { FDragDropSettings->Assign(Value); }
void TExtStringGrid::SetControlLook(TControlLook* Value) { FControlLook->Assign(Value); }
void TExtStringGrid::SetNavigation(TNavigation* Value) { FNavigation->Assign(Value); }
void TExtStringGrid::SetColumnSize(TColumnSize* Value) { FColumnSize->Assign(Value); }
void TExtStringGrid::SetCellNode(TCellNode* Value) { FCellNode->Assign(Value); }
void TExtStringGrid::SetBands(TBands* Value) { FBands->Assign(Value); }
void TExtStringGrid::SetSizeWhileTyping(TSizeWhileTyping* Value) { FSizeWhileTyping->Assign(Value); }
void TExtStringGrid::SetMouseActions(TMouseActions* Value) { FMouseActions->Assign(Value); }
void TExtStringGrid::SetGrouping(TGrouping* Value) { FGrouping->Assign(Value); }
void TExtStringGrid::SetFilter(TFilter* Value) { FFilter->Assign(Value); }
// Public names for the private-style lookups above, with the same answers for a cell without a
// record: null here and left alignment below.
TControl* TExtStringGrid::GetCellControl(Integer ACol, Integer ARow) const { return CellControlOf(ACol, ARow); }
TAlignment TExtStringGrid::GetCellAlignment(Integer ACol, Integer ARow) const { return CellAlignmentOf(ACol, ARow); }
