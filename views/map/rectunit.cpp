/*
 * Handles the rectangle dialog's keys and fits its height to what it shows. The topography row
 * sets a height outright, while a note is placed from the height found at that moment, so the row
 * has to be settled before the note is set.
 */
#include "views/map/rectunit.h"

#include "platform/controls/StdCtrls.h"
#include "ui/uiexctl.h"

#include <algorithm>

Trectfrm::Trectfrm(TComponent* AOwner) : TForm(AOwner) {}

void Trectfrm::Publish(TPublisher<Trectfrm>& P) {
  P.Field("Edit1", &Trectfrm::Edit1);
  P.Field("Edit2", &Trectfrm::Edit2);
  P.Field("Edit3", &Trectfrm::Edit3);
  P.Field("Edit4", &Trectfrm::Edit4);
  P.Field("uiSuperLabel1", &Trectfrm::uiSuperLabel1);
  P.Field("uiSuperLabel2", &Trectfrm::uiSuperLabel2);
  P.Field("uiSuperLabel3", &Trectfrm::uiSuperLabel3);
  P.Field("uiSuperLabel4", &Trectfrm::uiSuperLabel4);
  P.Field("uiSuperLabel5", &Trectfrm::uiSuperLabel5);
  P.Field("CheckBox1", &Trectfrm::CheckBox1);
  P.Field("CheckBox2", &Trectfrm::CheckBox2);
  P.Method("FormKeyPress", &Trectfrm::FormKeyPress);
}

void Trectfrm::FormKeyPress(TObject*, char16_t& Key) {
  if (Key == u'\r' && OnEnterPressed) OnEnterPressed(nullptr);
  // Escape closes it as its close box does: no buttons, the fields count.
  if (Key == u'\x1b') {
    // Zero marks the key as handled, so it gets no further processing.
    Key = 0;
    Close();
  }
}

void Trectfrm::SetTopographyRowVisible(bool Visible) {
  if (uiSuperLabel5) uiSuperLabel5->SetVisible(Visible);
  if (CheckBox1) CheckBox1->SetVisible(Visible);
  // Without the row the dialog ends below the four fields.
  if (Edit4) SetClientHeight(Visible ? 176 : Edit4->Top() + Edit4->Height() + 8);
}

void Trectfrm::SetNote(const std::string& Text) {
  if (Text.empty()) {
    if (NoteLabel) NoteLabel->SetVisible(false);
    return;
  }
  if (!NoteLabel) {
    // Created at the first non-empty text and reused after that; the form owns it.
    NoteLabel = new TLabel(this);
    NoteLabel->SetParent(this);
    NoteLabel->SetWordWrap(true);
    NoteLabel->SetAutoSize(false);
  }
  // Below what the dialog shows now, as wide as the fields' rows.
  const Integer Top = ClientHeight() + 2, Width = ClientWidth() - 16;
  // An estimate at 38 bytes a line: 100 bytes give 100 / 38 + 1 = 3 lines, and a client height of
  // 176 grows to 178 + 45 + 12 = 235.
  const Integer Lines = std::max<Integer>(1, static_cast<Integer>(Text.size() / 38) + 1);
  NoteLabel->SetBounds(8, Top, Width, Lines * 15 + 4);
  NoteLabel->SetCaption(Text);
  NoteLabel->SetVisible(true);
  SetClientHeight(Top + Lines * 15 + 12);
}
