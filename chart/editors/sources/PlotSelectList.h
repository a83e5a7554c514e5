#pragma once
// A two-list chooser: items (series) move between "A&vailable:" and
// "&Selected: ", and the selected ones can be reordered.
#include "platform/controls/Forms.h"

class TButton;
class TLabel;
class TListBox;
class TSpeedButton;

class TSelectListForm : public TForm {
  SURVEY_CLASS(TSelectListForm, TForm)
public:
  explicit TSelectListForm(TComponent* AOwner) : TForm(AOwner) {}

  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TListBox* FromList = nullptr;
  TButton* BRightOne = nullptr;
  TButton* BRightAll = nullptr;
  TButton* BLeftOne = nullptr;
  TButton* BLeftAll = nullptr;
  TListBox* ToList = nullptr;
  TSpeedButton* BMoveUP = nullptr;
  TSpeedButton* BMoveDown = nullptr;
  // Fired after every move.
  TNotifyEvent OnChangeList;

  // Enables the buttons for what the lists hold.
  void EnableButtons();

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void BRightOneClick(TObject* Sender);
  void BRightAllClick(TObject* Sender);
  void BLeftOneClick(TObject* Sender);
  void BLeftAllClick(TObject* Sender);
  void FromListDblClick(TObject* Sender);
  void ToListDblClick(TObject* Sender);
  void ToListClick(TObject* Sender);
  void BMoveUPClick(TObject* Sender);
  void BMoveDownClick(TObject* Sender);
  static void Publish(TPublisher<TSelectListForm>& P);

private:
  void Changed();
  void MoveItems(TListBox* From, TListBox* To, bool All);
  void MoveCurrent(Integer Delta);
};
