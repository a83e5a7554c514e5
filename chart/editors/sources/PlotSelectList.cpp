/*
 * Moves entries between an available list and a chosen list and lets the user reorder the chosen
 * one. The buttons and double clicks end in MoveItems or MoveCurrent, which finish through
 * Changed: it updates the buttons and then tells the owner through OnChangeList. Entries are
 * expected to keep their attached objects, and the order of ToList is part of the result.
 */
#include "chart/editors/sources/PlotSelectList.h"

#include "chart/editors/common/PlotEditorHelpers.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/StdCtrls.h"

void TSelectListForm::FormCreate(TObject*) {
  SetAlign(alClient);
  LoadArrowGlyphs(BMoveUP->Glyph(), BMoveDown->Glyph());
}

void TSelectListForm::FormShow(TObject*) {
  EnableButtons();
  // Focus starts on the available list, or on the chosen list when nothing is left to pick.
  TListBox* Focus = FromList->Count() > 0 ? FromList : ToList;
  if (Focus->CanFocus()) Focus->SetFocus();
}

void TSelectListForm::EnableButtons() {
  BRightOne->SetEnabled(FromList->Count() > 0);
  BRightAll->SetEnabled(FromList->Count() > 0);
  BLeftOne->SetEnabled(ToList->Count() > 0);
  BLeftAll->SetEnabled(ToList->Count() > 0);
  // The reorder buttons depend on the current entry: with three entries, index 0 allows only down,
  // index 2 only up, and -1 neither.
  BMoveUP->SetEnabled(ToList->ItemIndex() > 0);
  BMoveDown->SetEnabled(ToList->ItemIndex() >= 0 && ToList->ItemIndex() < ToList->Count() - 1);
}

void TSelectListForm::Changed() {
  EnableButtons();
  OnChangeList(this);
}

void TSelectListForm::MoveItems(TListBox* From, TListBox* To, bool All) {
  if (All) MoveAllStrings(From->Items(), To->Items());
  else MoveSelectedListItems(From, To);
  // Focus leaves the source list once it is empty, as nothing there can be selected any more.
  if ((All || From->Count() == 0) && To->CanFocus()) To->SetFocus();
  Changed();
}

void TSelectListForm::BRightOneClick(TObject*) { MoveItems(FromList, ToList, false); }

void TSelectListForm::BRightAllClick(TObject*) { MoveItems(FromList, ToList, true); }

void TSelectListForm::BLeftOneClick(TObject*) { MoveItems(ToList, FromList, false); }

void TSelectListForm::BLeftAllClick(TObject*) { MoveItems(ToList, FromList, true); }

void TSelectListForm::FromListDblClick(TObject* Sender) {
  BRightOneClick(Sender);
  if (ToList->Count() > 0) {
    // Makes the last chosen entry the only selected one, ready for reordering. The buttons are
    // updated again because Changed ran before this selection was made.
    ToList->ClearSelection();
    ToList->SetItemIndex(ToList->Count() - 1);
    ToList->SetSelected(ToList->Count() - 1, true);
  }
  EnableButtons();
}

void TSelectListForm::ToListDblClick(TObject* Sender) { BLeftOneClick(Sender); }

void TSelectListForm::ToListClick(TObject*) { EnableButtons(); }

void TSelectListForm::MoveCurrent(Integer Delta) {
  const Integer I = ToList->ItemIndex();
  const Integer J = I + Delta;
  // Without a current entry, or at either end, nothing moves and no change is reported: in a list
  // of four, moving index 3 down gives 4 and returns.
  if (I < 0 || J < 0 || J >= ToList->Count()) return;
  ToList->Items()->Exchange(I, J);
  // The selection follows the moved entry, so repeated clicks carry the same one along; current
  // index and selected state are set separately.
  ToList->ClearSelection();
  ToList->SetItemIndex(J);
  ToList->SetSelected(J, true);
  if (ToList->CanFocus()) ToList->SetFocus();
  Changed();
}

void TSelectListForm::BMoveUPClick(TObject*) { MoveCurrent(-1); }

void TSelectListForm::BMoveDownClick(TObject*) { MoveCurrent(1); }

void TSelectListForm::Publish(TPublisher<TSelectListForm>& P) {
  P.Field("Label1", &TSelectListForm::Label1);
  P.Field("Label2", &TSelectListForm::Label2);
  P.Field("FromList", &TSelectListForm::FromList);
  P.Field("BRightOne", &TSelectListForm::BRightOne);
  P.Field("BRightAll", &TSelectListForm::BRightAll);
  P.Field("BLeftOne", &TSelectListForm::BLeftOne);
  P.Field("BLeftAll", &TSelectListForm::BLeftAll);
  P.Field("ToList", &TSelectListForm::ToList);
  P.Field("BMoveUP", &TSelectListForm::BMoveUP);
  P.Field("BMoveDown", &TSelectListForm::BMoveDown);
  P.Method("FormCreate", &TSelectListForm::FormCreate);
  P.Method("FormShow", &TSelectListForm::FormShow);
  P.Method("BRightOneClick", &TSelectListForm::BRightOneClick);
  P.Method("BRightAllClick", &TSelectListForm::BRightAllClick);
  P.Method("BLeftOneClick", &TSelectListForm::BLeftOneClick);
  P.Method("BLeftAllClick", &TSelectListForm::BLeftAllClick);
  P.Method("FromListDblClick", &TSelectListForm::FromListDblClick);
  P.Method("ToListDblClick", &TSelectListForm::ToListDblClick);
  P.Method("ToListClick", &TSelectListForm::ToListClick);
  P.Method("BMoveUPClick", &TSelectListForm::BMoveUPClick);
  P.Method("BMoveDownClick", &TSelectListForm::BMoveDownClick);
}
