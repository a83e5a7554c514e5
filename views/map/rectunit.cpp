#include "views/map/rectunit.h"

#include "platform/controls/StdCtrls.h"
#include "ui/uiexctl.h"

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
}

void Trectfrm::SetTopographyRowVisible(bool Visible) {
  if (uiSuperLabel5) uiSuperLabel5->SetVisible(Visible);
  if (CheckBox1) CheckBox1->SetVisible(Visible);
  // Without the row the dialog ends below the four fields.
  if (Edit4) SetClientHeight(Visible ? 176 : Edit4->Top() + Edit4->Height() + 8);
}
