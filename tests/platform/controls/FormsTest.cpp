// Forms: modal loops, closing, positions, alignment, and forms read from
// their stored form file.
#include "ControlsTestSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Streams.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/NativeWindows.h"
#include "platform/graphics/Graphics.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Forms = ControlsTest;

// ShowModal does not return until its loop ends, so whatever ends it has to be queued beforehand
// or run from inside the loop. The posted message waits until the modal loop fetches it.
TEST_F(Forms, ModalFormEndsWhenAPostedMessageSetsModalResult) {
  TForm* Main = NewForm();
  Main->Show();
  TForm* Dlg = NewForm(200, 200, 200, 100);
  bool MainDisabledMeanwhile = false;
  HWND Helper = AllocateHWnd([&](TMessage& M) {
    if (M.Msg != WM_USER + 1) return;
    // The main form is disabled just for the length of the loop, so its state has to be recorded
    // from inside it and checked after ShowModal returns.
    MainDisabledMeanwhile = !IsWindowEnabled(Main->Handle());
    EXPECT_TRUE(Dlg->Modal());
    Dlg->SetModalResult(mrOk);
  });
  PostMessage(Helper, WM_USER + 1);
  EXPECT_EQ(Dlg->ShowModal(), mrOk);
  EXPECT_TRUE(MainDisabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(Main->Handle()));
  EXPECT_FALSE(Dlg->Visible());
  EXPECT_FALSE(Dlg->Modal());
  // The window's handler refers to locals of this test, so the window goes before they do.
  DeallocateHWnd(Helper);
}

// A control hidden while its form (or the panel holding it) is hidden stays
// hidden on the screen when they show again; one shown meanwhile shows.
TEST_F(Forms, AControlHiddenWhileItsFormIsHiddenStaysHidden) {
  TForm* F = NewForm();
  auto* Panel = new TPanel(F);
  Panel->SetParent(F);
  Panel->SetBounds(0, 0, 150, 100);
  auto* Hidden = new TPanel(F);
  Hidden->SetParent(Panel);
  Hidden->SetBounds(10, 10, 40, 20);
  auto* Kept = new TPanel(F);
  Kept->SetParent(Panel);
  Kept->SetBounds(60, 10, 40, 20);
  F->Show();
  ASSERT_TRUE(NativeWindowShown(Hidden->Handle()));
  F->Hide();
  // The form is off the screen at this point, so the change cannot be seen yet. It has to be
  // remembered and applied when the form shows again.
  Hidden->SetVisible(false);
  F->Show();
  EXPECT_FALSE(NativeWindowShown(Hidden->Handle()));
  EXPECT_TRUE(NativeWindowShown(Kept->Handle()));
  // The same under a hidden panel of a shown form.
  Panel->SetVisible(false);
  // The roles are swapped: Kept is now hidden and Hidden shown while their parent is invisible,
  // which covers both directions of change.
  Kept->SetVisible(false);
  Hidden->SetVisible(true);
  Panel->SetVisible(true);
  EXPECT_FALSE(NativeWindowShown(Kept->Handle()));
  EXPECT_TRUE(NativeWindowShown(Hidden->Handle()));
}

TEST_F(Forms, CloseQueryCanKeepAModalFormOpen) {
  TForm* Dlg = NewForm();
  HWND Helper = AllocateHWnd([&](TMessage& M) {
    if (M.Msg == WM_USER + 1) Dlg->SetModalResult(mrYes);
  });
  int Asked = 0;
  Dlg->SetOnCloseQuery([&](TObject*, bool& CanClose) {
    // The first question makes Asked 1 and refuses, the second makes it 2 and agrees. Each message
    // therefore stands for one attempt to close, and ShowModal returns after the second.
    CanClose = ++Asked > 1;
    if (!CanClose) PostMessage(Helper, WM_USER + 1);  // refused: the loop goes on until asked again
  });
  PostMessage(Helper, WM_USER + 1);
  EXPECT_EQ(Dlg->ShowModal(), mrYes);
  EXPECT_EQ(Asked, 2);
  DeallocateHWnd(Helper);
}

TEST_F(Forms, ModalFormTakesAQueuedAnswer) {
  TForm* Dlg = NewForm();
  std::string SeenCaption;
  bool Shown = false;
  Dlg->SetCaption("Options");
  Dlg->SetOnShow([&](TObject*) { Shown = true; });
  TDialogAnswer A;
  A.Result = mrOk;
  A.Action = [&](TObject* D) { SeenCaption = static_cast<TForm*>(D)->Caption(); };
  // The queued answer stands in for the user: ShowModal returns its Result without any posted
  // message, yet OnShow still runs and the Action receives the form as its argument.
  QueueDialogAnswer(A);
  EXPECT_EQ(Dlg->ShowModal(), mrOk);
  EXPECT_TRUE(Shown);
  EXPECT_EQ(SeenCaption, "Options");
  // Stops the test here if nothing was recorded, since back() on an empty list is undefined.
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Kind, "ShowModal");
  EXPECT_EQ(ShownDialogs().back().Result, mrOk);
  // A form that is already visible cannot be made modal; ShowModal throws instead of hiding it
  // first.
  EXPECT_THROW(
      {
        Dlg->Show();
        Dlg->ShowModal();
      },
      EInvalidOperation);
}

TEST_F(Forms, CloseRunsTheCloseEventsAndTheirAction) {
  TForm* F = NewForm();
  F->Show();
  std::vector<std::string> Log;
  bool Allow = false;
  TCloseAction Wanted = caHide;
  // Both handlers read Allow and Wanted when they run, so the test steers each close by changing
  // these variables beforehand.
  F->SetOnCloseQuery([&](TObject*, bool& CanClose) {
    Log.push_back("query");
    CanClose = Allow;
  });
  F->SetOnClose([&](TObject*, TCloseAction& Action) {
    Log.push_back("close");
    Action = Wanted;
  });
  // With Allow false the query refuses and OnClose is not reached, so this call logs a single
  // entry.
  F->Close();
  EXPECT_TRUE(F->Visible());
  Allow = true;
  // caNone lets OnClose run but leaves the form as it is, still visible.
  Wanted = caNone;
  F->Close();
  EXPECT_TRUE(F->Visible());
  Wanted = caHide;
  // SendMessage returns after the message has been handled, so the result can be checked without
  // running the loop.
  SendMessage(F->Handle(), WM_CLOSE);  // the window's close box
  EXPECT_FALSE(F->Visible());
  EXPECT_EQ(Log, (std::vector<std::string>{"query", "query", "close", "query", "close"}));

  // caFree frees the form from the loop, after the messages queued before.
  TForm* G = CreateForm<TForm>(nullptr);
  G->Show();
  bool Destroyed = false;
  G->SetOnDestroy([&](TObject*) { Destroyed = true; });
  G->SetOnClose([](TObject*, TCloseAction& Action) { Action = caFree; });
  G->Close();
  // Close has returned but the form still exists, so code further up the call stack may go on
  // using it. After ProcessMessages G dangles, which is why the result is kept in a local
  // variable.
  EXPECT_FALSE(Destroyed);
  Application->ProcessMessages();
  EXPECT_TRUE(Destroyed);
}

// The expected places follow from half the difference in size. In the main form that is (600 -
// 200) / 2 = 200 and (400 - 100) / 2 = 150, added to its corner at 100, 100, giving 300, 250. On
// the 1920 x 1080 screen it gives 860, 490.
TEST_F(Forms, PositionPlacesTheFormWhenFirstShown) {
  TForm* Main = NewForm(100, 100, 600, 400);
  Application->SetMainForm(Main);
  Main->Show();
  const struct {
    TPosition Position;
    TRect Expected;
  } Cases[] = {{poDesigned, Bounds(5, 6, 200, 100)},
               {poScreenCenter, Bounds((1920 - 200) / 2, (1080 - 100) / 2, 200, 100)},
               {poMainFormCenter, Bounds(100 + 200, 100 + 150, 200, 100)},
               {poOwnerFormCenter, Bounds(100 + 200, 100 + 150, 200, 100)}};
  for (const auto& C : Cases) {
    // A new form for each case, because the position takes effect at the first showing. The corner
    // 5, 6 is the designed place, which poDesigned must keep and the others must replace.
    TForm* F = NewForm(5, 6, 200, 100);
    F->SetPosition(C.Position);
    F->Show();
    EXPECT_EQ(F->BoundsRect(), C.Expected) << "position " << C.Position;
    F->Hide();
  }
  // Application outlives this test and must not keep pointing to its form.
  Application->SetMainForm(nullptr);
}

TEST_F(Forms, AFormPlacedOnAControlIsAChildWindowOfIt) {
  TForm* Main = NewForm(100, 100, 400, 300);
  auto* Page = new TPanel(Main);
  Page->SetParent(Main);
  Page->SetBounds(50, 40, 300, 200);
  Main->Show();
  TForm* Embedded = NewForm(0, 0, 120, 80);
  // Without a border the client area begins at the window's own corner, so the client origin of
  // the form can be compared directly with the point 4, 4 of the page.
  Embedded->SetBorderStyle(bsNone);
  Embedded->SetParent(Page);
  Embedded->SetBounds(4, 4, 120, 80);
  Embedded->Show();
  EXPECT_EQ(GetParent(Embedded->Handle()), Page->Handle());
  EXPECT_EQ(Embedded->ClientToScreen({0, 0}), Page->ClientToScreen({4, 4}));
  EXPECT_TRUE(Embedded->Showing());
  // Taken off the page, it is a window of its own again.
  Embedded->SetParent(nullptr);
  Embedded->Show();
  // Checked on the handle read anew, since a change of parent may give the form another window.
  EXPECT_EQ(GetParent(Embedded->Handle()), nullptr);
}

TEST_F(Forms, AlignAndAnchorsFollowTheClientArea) {
  TForm* F = NewForm();
  // Without a border the client area is as large as the bounds, so the numbers below need no
  // allowance for a frame.
  F->SetBorderStyle(bsNone);
  F->SetBounds(0, 0, 300, 200);
  auto* Top = new TPaintBox(F);
  Top->SetParent(F);
  Top->SetHeight(20);
  // The top control takes the full width first, the left one takes its strip from what remains
  // below it, and the client control gets the rest: 30, 20 to 300, 200.
  Top->SetAlign(alTop);
  auto* Left = new TPaintBox(F);
  Left->SetParent(F);
  Left->SetWidth(30);
  Left->SetAlign(alLeft);
  auto* Client = new TPaintBox(F);
  Client->SetParent(F);
  Client->SetAlign(alClient);
  auto* Corner = new TPaintBox(F);
  Corner->SetParent(F);
  Corner->SetBounds(250, 150, 20, 20);
  // Anchored to the right and bottom alone, the control keeps its size and its distance to those
  // edges. Its right edge is at 270 of 300 and its bottom at 170 of 200, so both stay 30 away: 370
  // of 400 and 220 of 250.
  Corner->SetAnchors({akRight, akBottom});
  F->Show();
  EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, 300, 20));
  EXPECT_EQ(Left->BoundsRect(), Rect(0, 20, 30, 200));
  EXPECT_EQ(Client->BoundsRect(), Rect(30, 20, 300, 200));
  F->SetBounds(0, 0, 400, 250);
  EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, 400, 20));
  EXPECT_EQ(Client->BoundsRect(), Rect(30, 20, 400, 250));
  EXPECT_EQ(Corner->BoundsRect(), Rect(350, 200, 370, 220));
  // A new limit applies at once to the present width, here 20, without waiting for the next
  // layout.
  Corner->Constraints()->SetMaxWidth(10);
  EXPECT_EQ(Corner->Width(), 10);
}

// A form class with its stored form file, as the program's forms are.
class TProbePanel : public TCustomControl {
  SURVEY_CLASS(TProbePanel, TCustomControl)
public:
  using TCustomControl::TCustomControl;
};

// The reader creates the components named in the stored text and binds them to this form through
// the names given in Publish. Box and Panel stay null until then.
class TProbeForm : public TForm {
  SURVEY_CLASS(TProbeForm, TForm)
public:
  using TForm::TForm;
  TPaintBox* Box = nullptr;
  TProbePanel* Panel = nullptr;
  bool BoxBoundAtCreate = false;
  int BoxPaints = 0;
  // Records whether the components were already bound when OnCreate ran; handlers of real forms
  // use them there.
  void FormCreate(TObject*) { BoxBoundAtCreate = Box != nullptr; }
  void BoxPaint(TObject*) {
    ++BoxPaints;
    Box->Canvas()->Brush()->SetColor(clGreen);
    Box->Canvas()->FillRect(Box->ClientRect());
  }
  // These strings are the names the stored text uses for components and handlers, so they must
  // match it. Renaming a member alone changes nothing for the reader.
  static void Publish(TPublisher<TProbeForm>& P) {
    P.Field("Box", &TProbeForm::Box);
    P.Field("Panel", &TProbeForm::Panel);
    P.Method("FormCreate", &TProbeForm::FormCreate);
    P.Method("BoxPaint", &TProbeForm::BoxPaint);
  }
};

// The form gives its client size rather than its outer size, so the result does not depend on the
// frame. Panel has neither position nor width: its alignment supplies them.
const char ProbeFormText[] = R"(object ProbeForm: TProbeForm
  Left = 200
  Top = 150
  BorderStyle = bsDialog
  Caption = 'Probe form'
  ClientHeight = 300
  ClientWidth = 400
  Color = clWhite
  KeyPreview = True
  OnCreate = FormCreate
  object Box: TPaintBox
    Left = 10
    Top = 20
    Width = 100
    Height = 50
    Cursor = crHandPoint
    Hint = 'Paint box|The long hint'
    ShowHint = True
    OnPaint = BoxPaint
  end
  object Panel: TProbePanel
    Height = 40
    Align = alBottom
    TabOrder = 0
  end
end
)";

TEST_F(Forms, FormIsBuiltFromItsStoredDescription) {
  // The class is looked up by the name in the text, so it must be registered before the form is
  // created.
  RegisterClass<TProbePanel>();
  // The length leaves out the terminating zero of the literal, which is not part of the
  // description.
  RegisterResource("PROBEFORM", RT_RCDATA, reinterpret_cast<const Byte*>(ProbeFormText),
                   sizeof(ProbeFormText) - 1);
  auto* F = CreateForm<TProbeForm>(nullptr);
  // Created without an owner and not through NewForm, so it is entered in the fixture's list by
  // hand.
  FForms.push_back(F);
  ASSERT_NE(F->Box, nullptr);
  ASSERT_NE(F->Panel, nullptr);
  EXPECT_TRUE(F->BoxBoundAtCreate);
  EXPECT_EQ(F->Name(), "ProbeForm");
  EXPECT_EQ(F->Caption(), "Probe form");
  EXPECT_EQ(F->BorderStyle(), bsDialog);
  EXPECT_EQ(F->ClientWidth(), 400);
  EXPECT_EQ(F->ClientHeight(), 300);
  EXPECT_EQ(F->Left(), 200);
  EXPECT_TRUE(F->KeyPreview());
  EXPECT_EQ(F->Box->Parent(), F);
  EXPECT_EQ(F->Box->BoundsRect(), Rect(10, 20, 110, 70));
  EXPECT_EQ(F->Box->Cursor(), crHandPoint);
  // The bottom 40 of the 300 client pixels, over the full width of 400.
  EXPECT_EQ(F->Panel->BoundsRect(), Rect(0, 260, 400, 300));
  F->Show();
  Application->ProcessMessages();
  // At least one, because the system may ask for more than one paint.
  EXPECT_GE(F->BoxPaints, 1);
  auto Img = GetWindowImage(F->Handle());
  // The point 50, 40 lies in Box, which the handler fills with clGreen; 200, 40 lies right of it
  // and shows the form's own colour.
  EXPECT_EQ(PixelAt(Img, 50, 40), RGB(0, 128, 0));
  EXPECT_EQ(PixelAt(Img, 200, 40), RGB(255, 255, 255));

  // Written back, the description holds what was read and no defaults.
  TMemoryStream Binary;
  WriteComponent(&Binary, F);
  // Writing left the position at the end, and the conversion reads from the current position.
  Binary.SetPosition(0);
  TStringStream Text("");
  ObjectBinaryToText(&Binary, &Text);
  const std::string& T = Text.DataString();
  for (const char* Expected : {"object ProbeForm: TProbeForm", "Caption = 'Probe form'", "BorderStyle = bsDialog",
                               "ClientWidth = 400", "Color = clWhite", "object Box: TPaintBox",
                               "Cursor = crHandPoint", "OnPaint = BoxPaint", "Align = alBottom"})
    EXPECT_NE(T.find(Expected), std::string::npos) << Expected << " missing in\n" << T;
  for (const char* Unexpected : {"Text = ", "Enabled = ", "ParentFont = True", "TabStop = "})
    EXPECT_EQ(T.find(Unexpected), std::string::npos) << Unexpected << " written in\n" << T;
}

// A form whose stored description fails to read: the error passes on and the
// form is gone, out of its owner, whichever factory made it.
class TBrokenForm : public TForm {
  SURVEY_CLASS(TBrokenForm, TForm)
public:
  using TForm::TForm;
  ~TBrokenForm() override { ++Destroyed; }
  // Static, because the count has to be read after the form itself is gone.
  static inline int Destroyed = 0;
  static void Publish(TPublisher<TBrokenForm>&) {}
};

// The caption is read before the unknown class stops the reader, so the failure meets a form that
// is already partly loaded.
const char BrokenFormText[] = R"(object BrokenForm: TBrokenForm
  Caption = 'Broken'
  object Gadget: TNoSuchGadget
  end
end
)";

TEST_F(Forms, AFormThatFailsToLoadIsFreedAndTheErrorPassesOn) {
  RegisterResource("BROKENFORM", RT_RCDATA, reinterpret_cast<const Byte*>(BrokenFormText),
                   sizeof(BrokenFormText) - 1);
  TComponent Owner(nullptr);
  // The counter is shared by all forms of the class, so it starts from 0 again if the test is
  // repeated in one process.
  TBrokenForm::Destroyed = 0;
  EXPECT_ANY_THROW(CreateForm<TBrokenForm>(&Owner));
  EXPECT_EQ(TBrokenForm::Destroyed, 1);
  // A form left in the list would be freed a second time when Owner is destroyed.
  EXPECT_EQ(Owner.ComponentCount(), 0);

  // A form a caller made and prepared before it loads goes the same way.
  std::unique_ptr<TBrokenForm> Made(new TBrokenForm(&Owner));
  // Ownership is handed over with the pointer. The count rises by exactly one, to 2, so the form
  // is freed once and not again by its owner.
  EXPECT_ANY_THROW(FinishCreatingForm(std::move(Made)));
  EXPECT_EQ(TBrokenForm::Destroyed, 2);
  EXPECT_EQ(Owner.ComponentCount(), 0);
}

}  // namespace
