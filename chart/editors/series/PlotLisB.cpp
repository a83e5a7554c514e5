/*
 * Shows a chart's series as list rows and turns clicks, keys and drags on them into changes to the
 * series themselves. A row is a display string with its series as the item's object, so code goes
 * from row to series through SeriesAtRow and back through IndexOfObject. Setting a chart fills the
 * rows through FillList; later changes in the chart come in through ReceiveEvent, which refills,
 * deletes, retitles or repaints rows. Painting and hit testing share the column widths and
 * visibility in FColumns. With multi-select the current row and the selected rows are separate
 * states, so methods that move the selection set both.
 */
#include "chart/editors/series/PlotLisB.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "chart/engine/canvas/PlotCanvasControls.h"
#include "chart/engine/texts/PlotConst.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/SysUtils.h"

#include <vector>

// Both hooks start out null and have to be assigned from elsewhere. Until then AddSeries answers
// null and ChangeTypeOfSelected returns without touching a series.
TAddSeriesGalleryProc AddSeriesGalleryHook = nullptr;
TChangeSeriesTypeProc ChangeSeriesTypeHook = nullptr;

namespace {

constexpr Integer RowHeight = 24;
constexpr Integer CheckSize = 13;

}  // namespace

// The widths put the title column at 26 + 16 + 26 = 68 and its end at 284 while all columns are
// visible. Sorting stays off because the rows follow the chart's series order, which ExchangeRows
// changes along with the rows.
TChartListBox::TChartListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  FColumns[ColIcon].Width = 26;
  FColumns[ColActive].Width = 16;
  FColumns[ColColor].Width = 26;
  FColumns[ColTitle].Width = 216;
  SetStyle(lbOwnerDrawFixed);
  SetItemHeight(RowHeight);
  SetSorted(false);
  SetMultiSelect(true);
  SetExtendedSelect(true);
}

TChartListBox::~TChartListBox() {
  // Stop hearing the chart before the items go.
  SetChart(nullptr);
}

// FChart is not assigned here: it is handed to ListenToChart, and the test after that call already
// reads it as the new chart. Setting the same chart again returns early, so it does not refill the
// list or lose the selection.
void TChartListBox::SetChart(TCustomAxisPanel* Value) {
  if (FChart == Value) return;
  ListenToChart(this, this, FChart, Value);
  if (FChart) {
    FillList(nullptr);
  } else if (!IsDestroying()) {
    Items()->Clear();
    if (FOtherItems) FOtherItems->Clear();
  }
}

void TChartListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FChart) {
    // The pointer is dropped directly rather than through SetChart, since the chart is going away.
    // The rows go with it, because their objects are that chart's series.
    FChart = nullptr;
    if (!IsDestroying()) {
      Items()->Clear();
      if (FOtherItems) FOtherItems->Clear();
    }
  }
}

void TChartListBox::SetParent(TWinControl* AParent) {
  TCustomListBox::SetParent(AParent);
  if (Count() == 0 && ItemIndex() != -1) SetItemIndex(-1);
}

// A hidden column keeps its width, so showing it again restores the old layout. Column is used as
// an array index without a range check and must be one of the Col constants.
void TChartListBox::SetColumnVisible(Integer Column, bool Value) {
  FColumns[static_cast<size_t>(Column)].Visible = Value;
  Invalidate();
}

// With all columns visible the title starts at 68; with the icon hidden it starts at 42. Since
// DrawItem, ColumnAt and the title editor all ask here, hiding a column moves the painting and the
// mouse areas together.
Integer TChartListBox::ColumnLeft(Integer Column) const {
  Integer X = 0;
  for (Integer C = 0; C < Column; ++C)
    if (FColumns[static_cast<size_t>(C)].Visible) X += FColumns[static_cast<size_t>(C)].Width;
  return X;
}

// With all columns visible, X = 30 falls in 26..41 and answers ColActive. X = 300 lies past the
// title's end at 284 but still answers ColTitle through the last line, while a negative X answers
// -1.
Integer TChartListBox::ColumnAt(Integer X) const {
  for (Integer C = 0; C < 4; ++C) {
    if (!FColumns[static_cast<size_t>(C)].Visible) continue;
    const Integer L = ColumnLeft(C);
    if (X >= L && X < L + FColumns[static_cast<size_t>(C)].Width) return C;
  }
  // Everything right of the last column belongs to the title.
  return FColumns[ColTitle].Visible && X >= ColumnLeft(ColTitle) ? ColTitle : -1;
}

// DrawItem and DblClick share this test, so a series painted without a colour box does not open
// the colour dialog either.
bool TChartListBox::SeriesHasColorBox(TChartSeries* Series) const {
  return Series && Series->SeriesColorEditable;
}

// --- Rows and selection --------------------------------------------------------------------

TChartSeries* TChartListBox::SeriesAtRow(Integer Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return dynamic_cast<TChartSeries*>(Items()->Objects(Index));
}

// Answers the series of the current row, which under multi-select need not be a selected one. That
// is why DeleteSeries searches for the first selected row when it names a series in its question.
TChartSeries* TChartListBox::SelectedSeries() const { return SeriesAtRow(ItemIndex()); }

// Makes the series both the current row and the sole selected one. A series without a row leaves
// the selection untouched, because the lookup comes before the clearing.
void TChartListBox::SelectSeries(TChartSeries* Series) {
  const Integer I = Items()->IndexOfObject(Series);
  if (I < 0) return;
  if (MultiSelect()) ClearSelection();
  SetItemIndex(I);
  if (MultiSelect()) SetSelected(I, true);
}

// Under multi-select this adds the row to the selection and neither clears the others nor sets
// ItemIndex. Callers that want a single current row therefore call ClearSelection and SetItemIndex
// first.
void TChartListBox::SelectRow(Integer Index) {
  if (Index < 0 || Index >= Count()) return;
  if (MultiSelect()) SetSelected(Index, true);
  else SetItemIndex(Index);
}

void TChartListBox::SelectAll() {
  if (MultiSelect()) TCustomListBox::SelectAll();
}

// Under multi-select with nothing selected, the current row is promoted to a selected one, so a
// command still has something to work on. False means there is no row to act on.
bool TChartListBox::EnsureSelection() {
  if (!MultiSelect()) return ItemIndex() >= 0;
  if (SelCount() > 0) return true;
  if (Count() > 0 && ItemIndex() >= 0) {
    SetSelected(ItemIndex(), true);
    return true;
  }
  return false;
}

// Rebuilds all rows from the chart and makes Keep the current row. When Keep is null or no longer
// listed, row 0 is taken instead; an empty list gets no current row. A previous selection of
// several rows is not restored.
void TChartListBox::FillList(TChartSeries* Keep) {
  Items()->BeginUpdate();
  {
    // The guard calls EndUpdate when the inner block is left, even by an exception, so the list
    // cannot stay locked. The mirror list is copied and the row selected after that point.
    TScopeGuard Done([this] { Items()->EndUpdate(); });
    Items()->Clear();
    if (FOtherItems) FOtherItems->Clear();
    if (FChart) ListSeriesInStrings(Items(), FChart->SeriesList(), true);
  }
  if (FOtherItems) FOtherItems->Assign(Items());
  Integer I = Keep ? Items()->IndexOfObject(Keep) : -1;
  if (I < 0 && Count() > 0) I = 0;
  if (I >= 0) {
    SetItemIndex(I);
    if (MultiSelect()) SetSelected(I, true);
  }
  OnOtherItemsChange(this);
  DoRefresh();
}

// --- Drawing --------------------------------------------------------------------------------

void TChartListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  TCanvas* C = Canvas();
  const bool HasFocus = Focused();
  // Without focus the current row counts as highlighted even when it is not selected, and it gets
  // the inactive caption colour, while other selected rows keep the highlight colour. With focus,
  // every selected row uses the highlight colour.
  const bool Highlighted = State.Contains(odSelected) || (!HasFocus && Index == ItemIndex());
  TColor Back;
  if (Highlighted)
    Back = HasFocus ? clHighlight : (Index == ItemIndex() ? clInactiveCaption : clHighlight);
  else
    Back = State.Contains(odFocused) ? clInactiveCaption : Color();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Back);
  C->FillRect(Rect);
  // Only the title shows the highlight.
  C->Brush()->SetColor(Color());
  // The whole row was filled with the highlight first; this paints the part left of the title back
  // in the list's own colour. With all columns visible that is everything up to 68 - 2 = 66.
  C->FillRect({Rect.Left, Rect.Top, Rect.Left + ColumnLeft(ColTitle) - 2, Rect.Bottom});

  if (TChartSeries* S = SeriesAtRow(Index)) {
    if (FColumns[ColIcon].Visible) DrawSeriesClassIcon(C, S, Rect.Left + ColumnLeft(ColIcon), Rect.Top + 4);
    if (FColumns[ColColor].Visible && SeriesHasColorBox(S)) {
      // With all columns visible and Rect.Left = 0 the column starts at 42, so L is 40 and the box
      // runs from 44 to 62, leaving a gap to the neighbouring columns.
      const Integer L = Rect.Left + ColumnLeft(ColColor) - 2;
      TRect Box{L + 4, Rect.Top + 4, L + FColumns[ColColor].Width - 4, Rect.Bottom - 4};
      TCustomChartLegend::PaintSeriesLegendSymbol(S, C, Box, FChart);
    }
    if (FColumns[ColActive].Visible)
      DrawCheckBoxGlyph(Rect.Left + ColumnLeft(ColActive) + 2, Rect.Top + (Rect.Height() - CheckSize) / 2, C,
                        FCheckStyle == cbsCheck, Color(), S->Active());
  }
  if (FColumns[ColTitle].Visible) {
    // The clear brush keeps TextOut from painting its own background over the highlight. The style
    // is set back to solid afterwards for whoever draws next on this canvas.
    C->Brush()->SetStyle(bsClear);
    C->Font()->Assign(Font());
    C->Font()->SetColor(Highlighted ? clHighlightText : Font()->Color());
    C->TextOut(Rect.Left + ColumnLeft(ColTitle) + 1, Rect.Top + (ItemHeight() - C->TextHeight("W")) / 2,
               Items()->Strings(Index));
    C->Brush()->SetStyle(bsSolid);
  }
}

// --- Mouse and keys ---------------------------------------------------------------------------

void TChartListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // An open title editor is committed before the base class handles the click and may move the
  // current row. The text goes to the series kept in the editor's tag, not to the row now being
  // clicked.
  if (FEditor && FEditor->Visible()) EndTitleEditing(true);
  TCustomListBox::MouseDown(Button, Shift, X, Y);
  FHitPoint = {X, Y};
  const Integer Row = ItemAtPos({X, Y}, true);
  if (ItemIndex() >= 0 && Row >= 0) {
    const Integer Col = ColumnAt(X);
    if (Col == ColActive) {
      TChartSeries* Clicked = SeriesAtRow(Row);
      // Radio style activates the clicked row and deactivates the others, so clicking the active
      // one leaves it on. Check style just toggles the clicked series.
      if (FCheckStyle == cbsRadio) {
        for (Integer I = 0; I < Count(); ++I)
          if (TChartSeries* S = SeriesAtRow(I)) S->SetActive(I == Row);
      } else if (Clicked) {
        Clicked->SetActive(!Clicked->Active());
      }
      // A series outside a chart has no chart to send this list an event, so the new check state
      // has to be repainted from here.
      if (Clicked && !Clicked->ParentChart()) Invalidate();
      OnChangeActive(this, Clicked);
    } else if (FEnableDragSeries && Col == ColTitle && !FAfterDblClick && !Shift.Contains(ssShift) &&
               !Shift.Contains(ssCtrl) && Button == mbLeft) {
      // Passing false lets the drag begin once the mouse has moved, so a plain click on a title
      // still just selects. Shift and Ctrl clicks are left out because they extend the selection,
      // and FAfterDblClick keeps a double click from starting a drag.
      BeginDrag(false);
    }
  }
  FAfterDblClick = false;
  OnOtherItemsChange(this);
  DoRefresh();
}

void TChartListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomListBox::MouseMove(Shift, X, Y);
  TCursor Wanted = crDefault;
  if (!ComponentState().Contains(csDesigning) && X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight() &&
      ItemAtPos({X, Y}, true) >= 0) {
    const Integer Col = ColumnAt(X);
    if ((Col == ColIcon && FEnableChangeType) || (Col == ColColor && FEnableChangeColor)) Wanted = crPlotHand;
  }
  // The cursor is set only when it differs, as this runs on every mouse move.
  if (Cursor() != Wanted) SetCursor(Wanted);
}

void TChartListBox::DblClick() {
  // Stays set until the next MouseDown has run, which reads it to suppress dragging and then
  // clears it.
  FAfterDblClick = true;
  TPoint P{0, 0};
  // A double click comes without coordinates, so the mouse position is fetched from the screen and
  // converted. The row is found before the base call, ahead of anything that call may trigger.
  GetCursorPos(&P);
  P = ScreenToClient(P);
  const Integer Row = ItemAtPos(P, true);
  TCustomListBox::DblClick();
  // The row under the mouse must also be selected; a double click with Ctrl, for instance, can
  // leave it deselected, and then nothing is opened.
  if (Row < 0 || (MultiSelect() ? !Selected(Row) : Row != ItemIndex())) return;
  const Integer Col = ColumnAt(P.X);
  TChartSeries* S = SeriesAtRow(Row);
  if (Col == ColIcon && FEnableChangeType) {
    ChangeTypeOfSelected();
  } else if (Col == ColColor && FEnableChangeColor && SeriesHasColorBox(S)) {
    TColor C = S->SeriesColor();
    if (EditColorByDialog(this, C)) {
      S->SetSeriesColor(C);
      // Colouring by point is switched off so that the series uses the one colour just picked.
      S->SetColorEachPoint(false);
      OnChangeColor(this, S);
    }
  } else if (Col == ColTitle) {
    OnDblClickSeries(this, Row);
  }
}

void TChartListBox::KeyUp(Word& Key, TShiftState Shift) {
  TCustomListBox::KeyUp(Key, Shift);
  switch (Key) {
    case VK_INSERT:
      if (FAllowAddSeries) AddSeries();
      break;
    case VK_DELETE:
      if (FAllowDeleteSeries) DeleteSeries();
      break;
    case VK_F2:
      if (SelectedSeries()) StartTitleEditing();
      break;
    default: break;
  }
}

void TChartListBox::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TCustomListBox::DragOver(Source, X, Y, State, Accept);
  Accept = Source == this && FEnableDragSeries;
}

void TChartListBox::DragDrop(TObject* Source, Integer X, Integer Y) {
  TCustomListBox::DragDrop(Source, X, Y);
  if (Source != this || !FEnableDragSeries) return;
  const Integer Target = ItemAtPos({X, Y}, true);
  // ItemIndex is the row being dragged, and it trades places with the target row. Dropping row 0
  // on row 3 puts the old row 3 at 0; the rows between do not shift.
  if (Target >= 0 && ItemIndex() >= 0 && Target != ItemIndex()) ExchangeRows(ItemIndex(), Target);
}

// --- In-place title editor ----------------------------------------------------------------------

void TChartListBox::StartTitleEditing() {
  TChartSeries* S = SelectedSeries();
  if (!S || !FColumns[ColTitle].Visible) return;
  // The editor is created at first use and then reused. The list owns it, and it is hidden before
  // it gets its parent, so it does not appear before it has been placed.
  if (!FEditor) {
    FEditor = new TEdit(this);
    FEditor->SetVisible(false);
    FEditor->SetParent(this);
    FEditor->SetOnKeyDown(TKeyEvent(this, &TChartListBox::EditorKeyDown));
    FEditor->SetOnKeyPress(TKeyPressEvent(this, &TChartListBox::EditorKeyPress));
  }
  const TRect R = ItemRect(ItemIndex());
  FEditor->SetBounds(ColumnLeft(ColTitle) - 2, R.Top, FColumns[ColTitle].Width, RowHeight + 1);
  FEditor->SetText(SeriesDisplayTitle(S));
  // The series is remembered by pointer rather than by row, so a reordered list does not redirect
  // the title. The cast goes through TObject because EndTitleEditing turns the tag back into
  // exactly that type.
  FEditor->SetTag(reinterpret_cast<NativeInt>(static_cast<TObject*>(S)));
  FEditor->SetVisible(true);
  if (FEditor->CanFocus()) FEditor->SetFocus();
}

void TChartListBox::EndTitleEditing(bool Accept) {
  // A hidden editor means that no edit is in progress, so calling this twice does nothing the
  // second time.
  if (!FEditor || !FEditor->Visible()) return;
  auto* S = dynamic_cast<TChartSeries*>(reinterpret_cast<TObject*>(FEditor->Tag()));
  FEditor->SetVisible(false);
  // A series freed meanwhile left the list; only a listed one is retitled.
  if (Accept && S && Items()->IndexOfObject(S) >= 0) {
    const std::string Text = FEditor->Text();
    // The editor shows the display title, whose line breaks became blanks:
    // an unchanged text must leave a two-line title as it is.
    if (Text != SeriesDisplayTitle(S)) S->SetTitle(Text);
  }
  if (CanFocus()) SetFocus();
  Invalidate();
}

void TChartListBox::EditorKeyDown(TObject*, Word& Key, TShiftState) {
  switch (Key) {
    case VK_RETURN:
    case VK_UP:
    case VK_DOWN:
    case VK_F2: EndTitleEditing(true); break;
    case VK_ESCAPE: EndTitleEditing(false); break;
    default: return;
  }
  // The handled keys are cleared so that the edit control does not act on them as well; other keys
  // returned earlier and keep their normal effect.
  Key = 0;
}

// Enter and Escape also arrive as characters, apart from the key-down message. Dropping them here
// stops the beep a single-line edit gives for them.
void TChartListBox::EditorKeyPress(TObject*, char16_t& Key) {
  if (Key == u'\r' || Key == 0x1B) Key = 0;
}

// --- Operations ------------------------------------------------------------------------------------

void TChartListBox::ExchangeRows(Integer A, Integer B) {
  if (A < 0 || B < 0 || A >= Count() || B >= Count() || A == B) return;
  TChartSeries* SA = SeriesAtRow(A);
  TChartSeries* SB = SeriesAtRow(B);
  Items()->Exchange(A, B);
  if (FOtherItems && A < FOtherItems->Count() && B < FOtherItems->Count()) FOtherItems->Exchange(A, B);
  if (FChart && SA && SB) {
    // The rows' own series: a row index is no chart index while a series is
    // hidden from editors.
    FChart->SwapSeriesPlaces(SA, SB);
    FChart->InvalidateWindow();
    OnChangeOrder(this, SA, SB);
  }
  if (TCustomForm* F = GetParentForm(); F && CanFocus()) F->SetActiveControl(this);
  if (MultiSelect()) ClearSelection();
  // The series that was at A now sits at B, so selecting B lets the selection follow it. MoveUp on
  // row 2 swaps 2 and 1 and leaves row 1 current, ready for another step.
  SetItemIndex(B);
  SelectRow(B);
  DoRefresh();
}

void TChartListBox::MoveUp() {
  if (ItemIndex() > 0) ExchangeRows(ItemIndex(), ItemIndex() - 1);
}

void TChartListBox::MoveDown() {
  if (ItemIndex() >= 0 && ItemIndex() < Count() - 1) ExchangeRows(ItemIndex(), ItemIndex() + 1);
}

// No row is added here; the new series is expected to be listed already, as happens when a chart
// event refills the list. A series without a row is still returned to the caller.
TChartSeries* TChartListBox::AddSeries() {
  if (!AddSeriesGalleryHook) return nullptr;
  TChartSeries* S = AddSeriesGalleryHook(Owner(), FChart, SelectedSeries());
  if (S) {
    if (MultiSelect()) ClearSelection();
    const Integer I = Items()->IndexOfObject(S);
    if (I >= 0) {
      SetItemIndex(I);
      SelectRow(I);
    }
    DoRefresh();
  }
  return S;
}

namespace {

// A series the user may not delete: its style forbids it (template or
// delete denied), or it comes from an ancestor form.
bool IsDeleteProtected(TChartSeries* S) {
  return S->Style().Contains(tssIsTemplate) || S->Style().Contains(tssDenyDelete) ||
         S->ComponentState().Contains(csAncestor);
}

}  // namespace

bool TChartListBox::DeleteSeries() {
  if (!EnsureSelection()) return false;
  if (FAskDelete) {
    TChartSeries* First = SelectedSeries();
    if (MultiSelect())
      for (Integer I = 0; I < Count(); ++I)
        if (Selected(I)) {
          First = SeriesAtRow(I);
          break;
        }
    // With exactly one row selected the question names that series; with several it uses a general
    // text.
    const std::string Name = MultiSelect() && SelCount() != 1 ? MsgSelectedSeries : SeriesDisplayTitle(First);
    if (!ConfirmDelete(Name, this)) return false;
  }
  // The series are collected before the first one is deleted, because rows move up as series go.
  // With rows 1 and 2 selected, deleting row 1 would turn the second one into row 1.
  std::vector<TChartSeries*> Doomed;
  if (MultiSelect()) {
    for (Integer I = 0; I < Count(); ++I)
      if (Selected(I)) Doomed.push_back(SeriesAtRow(I));
  } else {
    Doomed.push_back(SelectedSeries());
  }
  bool Deleted = false;
  for (TChartSeries* S : Doomed) {
    // Protected series are passed over without a message. If nothing else was selected, the result
    // is false although the user confirmed.
    if (!S || IsDeleteProtected(S)) continue;
    // Freed series leave their rows through the chart's removal event; a
    // series in no chart is taken off here.
    const bool Listed = FChart && S->ParentChart() == FChart;
    delete S;
    if (!Listed) {
      const Integer Row = Items()->IndexOfObject(S);
      if (Row >= 0) Items()->Delete(Row);
    }
    Deleted = true;
  }
  if (Count() > 0) {
    if (MultiSelect()) ClearSelection();
    SetItemIndex(0);
    SelectRow(0);
  }
  DoRefresh();
  return Deleted;
}

// Answers whether the displayed title changed, not whether the dialog was confirmed. An empty or
// unchanged text leaves the title alone.
bool TChartListBox::RenameSeries() {
  TChartSeries* S = SelectedSeries();
  if (!S) return false;
  const Integer Row = ItemIndex();
  const std::string Before = SeriesDisplayTitle(S);
  std::string Text = Before;
  if (InputQuery(MsgChangeSeriesTitle, MsgNewSeriesTitle, Text) && !Text.empty() && Text != Before) {
    // A text equal to the component's name is stored as an empty title rather than as a copy of
    // the name.
    if (Text != S->Name()) S->SetTitle(Text);
    else S->SetTitle("");
  }
  SelectRow(Row);
  return SeriesDisplayTitle(S) != Before;
}

void TChartListBox::CloneSeries() {
  if (TChartSeries* S = SelectedSeries()) DuplicateSeries(S);
}

void TChartListBox::ChangeTypeOfSelected() {
  if (!EnsureSelection() || !FChart || !ChangeSeriesTypeHook) return;
  std::vector<TChartSeries*> List;
  if (MultiSelect()) {
    for (Integer I = 0; I < Count(); ++I)
      if (Selected(I)) List.push_back(SeriesAtRow(I));
  } else {
    List.push_back(SelectedSeries());
  }
  // The gallery is shown once, for the first series, and the class it answers is then applied to
  // the others. That is why the loop below starts at 1.
  if (List.empty() || !List[0]) return;
  TClass NewClass = ChangeSeriesTypeHook(Owner(), List[0]);
  // A cancelled gallery answers no class: the other series stay as they are.
  if (!NewClass) return;
  for (size_t I = 1; I < List.size(); ++I)
    if (List[I]) ChangeSeriesClass(List[I], NewClass);
  if (MultiSelect()) ClearSelection();
  for (TChartSeries* S : List) {
    // Rows are looked up again by object, since replacing a series can rebuild the list and make
    // earlier row numbers useless. The last row found ends up as the current one.
    const Integer Row = Items()->IndexOfObject(S);
    if (Row < 0) continue;
    SetItemIndex(Row);
    SelectRow(Row);
  }
  DoRefresh();
}

void TChartListBox::SetCheckStyle(TCheckBoxesStyle Value) {
  FCheckStyle = Value;
  if (Value == cbsRadio && FChart) {
    // With series that are on, off, on, on, the first sets Seen and the third and fourth are
    // switched off. The loop walks the chart and not the rows, so a series without a row is
    // covered too.
    bool Seen = false;
    for (Integer I = 0; I < FChart->SeriesTotal(); ++I) {
      TChartSeries* S = FChart->SeriesAt(I);
      if (!S->Active()) continue;
      if (Seen) S->SetActive(false);
      Seen = true;
    }
  }
  Invalidate();
}

// --- Chart events ------------------------------------------------------------------------------------

void TChartListBox::ReceiveEvent(TPlotEvent* Event) {
  if (IsDestroying()) return;
  if (auto* E = dynamic_cast<TPlotSeriesEvent*>(Event)) {
    switch (E->Event) {
      case 0:
      // The current series is passed as Keep, so a refill does not throw the user back to the
      // first row.
      case 4: FillList(SelectedSeries()); break;
      case 1: {
        const Integer Row = Items()->IndexOfObject(E->Series);
        if (Row >= 0) {
          // The row is removed from both lists by the same index, which relies on the mirror
          // having the same order. OnRemovedSeries is raised even when the series had no row.
          Items()->Delete(Row);
          if (FOtherItems && Row < FOtherItems->Count()) FOtherItems->Delete(Row);
        }
        OnRemovedSeries(this, E->Series);
        break;
      }
      case 2: {
        const Integer Row = Items()->IndexOfObject(E->Series);
        if (Row >= 0) Items()->SetStrings(Row, SeriesDisplayTitle(E->Series));
        break;
      }
      case 3:
      case 5: Invalidate(); break;
      default: break;
    }
  } else if (dynamic_cast<TPlotView3DEvent*>(Event)) {
    Invalidate();
  }
}

// For the properties from AllowAddSeries to ShowSeriesTitle, the stated default equals the initial
// value in the class. The two must change together, since a stored form may omit a property that
// has its default value.
void TChartListBox::Publish(TPublisher<TChartListBox>& P) {
  P.Property("AllowAddSeries", &TChartListBox::AllowAddSeries, &TChartListBox::SetAllowAddSeries).Default(true);
  P.Property("AllowDeleteSeries", &TChartListBox::AllowDeleteSeries, &TChartListBox::SetAllowDeleteSeries)
      .Default(true);
  P.Property("AskDelete", &TChartListBox::AskDelete, &TChartListBox::SetAskDelete).Default(true);
  P.Property("CheckStyle", &TChartListBox::CheckStyle, &TChartListBox::SetCheckStyle).Default(cbsCheck);
  P.Property("EnableChangeColor", &TChartListBox::EnableChangeColor, &TChartListBox::SetEnableChangeColor)
      .Default(true);
  P.Property("EnableDragSeries", &TChartListBox::EnableDragSeries, &TChartListBox::SetEnableDragSeries)
      .Default(true);
  P.Property("EnableChangeType", &TChartListBox::EnableChangeType, &TChartListBox::SetEnableChangeType)
      .Default(true);
  P.Property("ShowActiveCheck", &TChartListBox::ShowActiveCheck, &TChartListBox::SetShowActiveCheck).Default(true);
  P.Property("ShowSeriesColor", &TChartListBox::ShowSeriesColor, &TChartListBox::SetShowSeriesColor).Default(true);
  P.Property("ShowSeriesIcon", &TChartListBox::ShowSeriesIcon, &TChartListBox::SetShowSeriesIcon).Default(true);
  P.Property("ShowSeriesTitle", &TChartListBox::ShowSeriesTitle, &TChartListBox::SetShowSeriesTitle).Default(true);
  P.Property("OnChangeActive", &TChartListBox::GetOnChangeActive, &TChartListBox::SetOnChangeActive);
  P.Property("OnChangeColor", &TChartListBox::GetOnChangeColor, &TChartListBox::SetOnChangeColor);
  P.Property("OnChangeOrder", &TChartListBox::GetOnChangeOrder, &TChartListBox::SetOnChangeOrder);
  P.Property("OnDblClickSeries", &TChartListBox::GetOnDblClickSeries, &TChartListBox::SetOnDblClickSeries);
  P.Property("OnOtherItemsChange", &TChartListBox::GetOnOtherItemsChange, &TChartListBox::SetOnOtherItemsChange);
  P.Property("OnRefresh", &TChartListBox::GetOnRefresh, &TChartListBox::SetOnRefresh);
  P.Property("OnRemovedSeries", &TChartListBox::GetOnRemovedSeries, &TChartListBox::SetOnRemovedSeries);
  // The list box's own published properties (a stored form sets them too).
  P.Property("Items", &TChartListBox::Items, &TChartListBox::SetItems);
  P.Property("ItemHeight", &TChartListBox::StoredItemHeight, &TChartListBox::SetItemHeight).Default(0);
  P.Property("MultiSelect", &TChartListBox::MultiSelect, &TChartListBox::SetMultiSelect).Default(true);
  P.Property("TabStop", &TChartListBox::TabStop, &TChartListBox::SetTabStop).Default(true);
}
