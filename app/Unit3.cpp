/*
 * Offers a list in a modal form and returns the index picked: Choose fills the list and waits, and
 * Button1Click ends the wait with the mrOk that Choose tests for.
 */
#include "app/Unit3.h"

#include "platform/controls/StdCtrls.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* AOwner) : TForm(AOwner) {}

TForm3::~TForm3() {
  if (Form3 == this) Form3 = nullptr;
}

void TForm3::Publish(TPublisher<TForm3>& P) {
  P.Field("ComboBox1", &TForm3::ComboBox1);
  P.Field("Button1", &TForm3::Button1);
  P.Method("Button1Click", &TForm3::Button1Click);
}

void TForm3::Button1Click(TObject*) { SetModalResult(mrOk); }

Integer TForm3::Choose(const arofstrM& Items) {
  ComboBox1->Items()->Clear();
  for (const std::string& Item : Items) ComboBox1->Items()->Add(Item);
  // An empty list selects -1, the same value that means cancelled.
  ComboBox1->SetItemIndex(Items.empty() ? -1 : 0);
  // Only "Ok" chooses: the close box and Escape cancel.
  if (ShowModal() != mrOk) return -1;
  return ComboBox1->ItemIndex();
}
