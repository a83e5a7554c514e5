/*
 * Lets tests drive a form through simulated input and then check what its handlers recorded. The
 * fixture registers the control classes and test resources on top of the base set-up, which has to
 * happen before a test asks for the form. A test then obtains the shown form, sends clicks or
 * keys, and compares the log with the strings it expects. Members are published under their own
 * names, so form data can refer to controls and handlers by text. The log is the state that
 * handlers and tests share, and it starts empty once the form is on screen.
 */
#pragma once
// Shared by the tests of the standard controls, menus, dialogs and the
// clipboard: the control fixture with this layer's classes registered, and
// the demonstration form read from tests/data/controls/Demo.form.
#include "ControlsTestSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Picture.h"
#include "tests/support/RunOnce.h"

#include <string>
#include <vector>

// The fixture calls this after both class registrations, so a definition has to be linked into
// each test program that uses the fixture.
void RegisterControlsTestResources();

class StdControlsTest : public ControlsTest {
protected:
  // gtest builds a new fixture and calls this for each test, so the registrations go through
  // RunOnce instead of being called directly. The base set-up comes first.
  void SetUp() override {
    ControlsTest::SetUp();
    RunOnce([] {
      RegisterPictureClasses();
      RegisterStdControlsClasses();
      RegisterControlsTestResources();
    });
  }
  // Types text into the focused control, one key per character.
  static void Type(const std::u16string& Text) {
    for (char16_t C : Text) {
      // Virtual key codes of letters are the upper-case ASCII values, so 'b' becomes 'b' - 'a' +
      // 'A' = 0x42. Digits and the space already equal their key codes and pass through.
      const Word Key = (C >= u'a' && C <= u'z') ? Word(C - u'a' + 'A') : Word(C);
      // The key set is empty even for a capital: the case of the letter travels only in the text
      // argument.
      SendKeyStroke(Key, {}, std::u16string(1, C));
    }
  }
};

// The demonstration form: one of each control, menu, action, image list,
// dialog and timer, with handlers that log what fired.
class TDemoForm : public TForm {
  SURVEY_CLASS(TDemoForm, TForm)
public:
  using TForm::TForm;
  // These pointers stay null until they are assigned through the names given in Publish. This
  // class neither creates nor deletes the controls.
  TStatusBar* StatusBar1 = nullptr;
  TToolBar* ToolBar1 = nullptr;
  TToolButton* ToolButton1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TMemo* Memo1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TRadioButton* RadioButton1 = nullptr;
  TRadioButton* RadioButton2 = nullptr;
  TListBox* ListBox1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TScrollBar* ScrollBar1 = nullptr;
  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TBevel* Bevel1 = nullptr;
  TShape* Shape1 = nullptr;
  TRadioGroup* RadioGroup1 = nullptr;
  TImage* Image1 = nullptr;
  TPaintBox* PaintBox1 = nullptr;
  TScrollBox* ScrollBox1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;
  TSpinEdit* SpinEdit1 = nullptr;
  TMaskEdit* MaskEdit1 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TSplitter* Splitter1 = nullptr;
  TTreeView* TreeView1 = nullptr;
  TTabControl* TabControl1 = nullptr;
  TUpDown* UpDown1 = nullptr;
  TTrackBar* TrackBar1 = nullptr;
  TDateTimePicker* DateTimePicker1 = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* File1 = nullptr;
  TMenuItem* Open1 = nullptr;
  TMenuItem* Run1 = nullptr;
  TMenuItem* Options1 = nullptr;
  TMenuItem* Graphs1 = nullptr;
  TMenuItem* Map1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TActionList* ActionList1 = nullptr;
  TAction* Action1 = nullptr;
  TImageList* ImageList1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TColorDialog* ColorDialog1 = nullptr;
  TFontDialog* FontDialog1 = nullptr;
  TPrintDialog* PrintDialog1 = nullptr;
  TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
  TTimer* Timer1 = nullptr;

  // Entries are appended in firing order, so comparing the whole vector checks the sequence as
  // well as the events. Where an entry has a value after the colon, it is read while the handler
  // runs.
  std::vector<std::string> Log;
  void FormCreate(TObject*) { Log.push_back("create"); }
  void ToolButton1Click(TObject*) { Log.push_back("tool"); }
  // The caption comes from Sender, so one handler can serve several buttons and still tell them
  // apart. The cast is unchecked: wire this only to events sent by a TControl.
  void SpeedButton1Click(TObject* Sender) { Log.push_back("speed:" + static_cast<TControl*>(Sender)->Caption()); }
  // Reads through the published field, so Edit1 must be assigned before the first change event
  // arrives.
  void Edit1Change(TObject*) { Log.push_back("edit:" + Edit1->Text()); }
  void Button1Click(TObject*) { Log.push_back("ok"); }
  void CheckBox1Click(TObject*) { Log.push_back(std::string("check:") + (CheckBox1->Checked() ? "1" : "0")); }
  void ListBox1Click(TObject*) { Log.push_back("list:" + std::to_string(ListBox1->ItemIndex())); }
  void ComboBox1Change(TObject*) { Log.push_back("combo-change:" + ComboBox1->Text()); }
  void ComboBox1Select(TObject*) { Log.push_back("combo-select:" + std::to_string(ComboBox1->ItemIndex())); }
  void ScrollBar1Change(TObject*) { Log.push_back("scroll:" + std::to_string(ScrollBar1->Position())); }
  void PageControl1Change(TObject*) { Log.push_back("page:" + std::to_string(PageControl1->ActivePageIndex())); }
  // A test clears this to have the page control's change refused.
  bool AllowPageChange = true;
  void PageControl1Changing(TObject*, bool& Allow) {
    Log.push_back("page-changing");
    // The answer is written in both cases, and the entry above is logged even when the change is
    // refused.
    Allow = AllowPageChange;
  }
  // A null node, meaning no selection, logs just "tree:".
  void TreeView1Change(TObject*, TTreeNode* Node) { Log.push_back("tree:" + (Node ? Node->Text() : "")); }
  void Open1Click(TObject*) { Log.push_back("open"); }
  void PopupMenu1Popup(TObject*) { Log.push_back("popup"); }
  void Copy1Click(TObject*) { Log.push_back("copy"); }
  void Bitmap1Click(TObject*) { Log.push_back("bitmap"); }
  void Action1Execute(TObject*) { Log.push_back("action"); }

  // A new control or handler that the form data names needs a line here as well as its member.
  static void Publish(TPublisher<TDemoForm>& P) {
// Name and member pointer come from one token, so they cannot drift apart: Edit1 gives
// P.Field("Edit1", &TDemoForm::Edit1).
#define DEMO_FIELD(N) P.Field(#N, &TDemoForm::N)
    DEMO_FIELD(StatusBar1); DEMO_FIELD(ToolBar1); DEMO_FIELD(ToolButton1); DEMO_FIELD(SpeedButton1);
    DEMO_FIELD(SpeedButton2); DEMO_FIELD(Label1); DEMO_FIELD(Edit1); DEMO_FIELD(Edit2); DEMO_FIELD(Memo1);
    DEMO_FIELD(Button1); DEMO_FIELD(Button2); DEMO_FIELD(CheckBox1); DEMO_FIELD(GroupBox1);
    DEMO_FIELD(RadioButton1); DEMO_FIELD(RadioButton2); DEMO_FIELD(ListBox1); DEMO_FIELD(ComboBox1);
    DEMO_FIELD(ScrollBar1); DEMO_FIELD(Panel1); DEMO_FIELD(Panel2); DEMO_FIELD(Bevel1); DEMO_FIELD(Shape1);
    DEMO_FIELD(RadioGroup1); DEMO_FIELD(Image1); DEMO_FIELD(PaintBox1); DEMO_FIELD(ScrollBox1);
    DEMO_FIELD(BitBtn1); DEMO_FIELD(SpinEdit1); DEMO_FIELD(MaskEdit1); DEMO_FIELD(PageControl1);
    DEMO_FIELD(TabSheet1); DEMO_FIELD(TabSheet2); DEMO_FIELD(TabSheet3); DEMO_FIELD(Splitter1);
    DEMO_FIELD(TreeView1); DEMO_FIELD(TabControl1); DEMO_FIELD(UpDown1); DEMO_FIELD(TrackBar1);
    DEMO_FIELD(DateTimePicker1); DEMO_FIELD(MainMenu1); DEMO_FIELD(File1); DEMO_FIELD(Open1); DEMO_FIELD(Run1);
    DEMO_FIELD(Options1); DEMO_FIELD(Graphs1); DEMO_FIELD(Map1); DEMO_FIELD(PopupMenu1); DEMO_FIELD(ActionList1);
    DEMO_FIELD(Action1); DEMO_FIELD(ImageList1); DEMO_FIELD(OpenDialog1); DEMO_FIELD(SaveDialog1);
    DEMO_FIELD(ColorDialog1); DEMO_FIELD(FontDialog1); DEMO_FIELD(PrintDialog1); DEMO_FIELD(PrinterSetupDialog1);
    DEMO_FIELD(Timer1);
#undef DEMO_FIELD
// The handlers differ in signature, for example the bool& of PageControl1Changing, so Method has
// to accept each of these member types.
#define DEMO_METHOD(N) P.Method(#N, &TDemoForm::N)
    DEMO_METHOD(FormCreate); DEMO_METHOD(ToolButton1Click); DEMO_METHOD(SpeedButton1Click);
    DEMO_METHOD(Edit1Change); DEMO_METHOD(Button1Click); DEMO_METHOD(CheckBox1Click); DEMO_METHOD(ListBox1Click);
    DEMO_METHOD(ComboBox1Change); DEMO_METHOD(ComboBox1Select); DEMO_METHOD(ScrollBar1Change);
    DEMO_METHOD(PageControl1Change); DEMO_METHOD(PageControl1Changing); DEMO_METHOD(TreeView1Change);
    DEMO_METHOD(Open1Click); DEMO_METHOD(PopupMenu1Popup); DEMO_METHOD(Copy1Click); DEMO_METHOD(Bitmap1Click);
    DEMO_METHOD(Action1Execute);
#undef DEMO_METHOD
  }
};

// The demonstration form, shown, with its log of events emptied; Forms frees it.
inline TDemoForm* ShownDemo(std::vector<TCustomForm*>& Forms) {
  RegisterClass<TDemoForm>();
  auto* F = CreateForm<TDemoForm>(nullptr);
  // Handed over before Show, so the form is already on the list if showing it throws. It was
  // created with a null owner.
  Forms.push_back(F);
  F->Show();
  // Pending messages are handled before the log is emptied; otherwise events caused by showing the
  // form could turn up later among those of the test.
  Application->ProcessMessages();
  F->Log.clear();
  return F;
}
