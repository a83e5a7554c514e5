// A form built from its stored description with a tool bar of toolbar
// buttons and a multi-pane splitter, as the main window is.
#include "UiTestSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Resources.h"
#include "platform/controls/ExtCtrls.h"
#include "ui/uisplit.h"
#include "ui/uitctls.h"

#include <string>
#include <vector>

namespace {

// Publish pairs component fields and event handlers with string names, so that creating the form
// can fill the pointers and connect the events; the class itself constructs no component.
// FormCreate then loads the toolbar glyphs from bitmap resources, and the click handlers append to
// Commands, which the tests read back as the record of what fired. The DemoForm fixture registers
// the forms, creates and shows one, and waits for the splitter's positions before a test body
// starts, because the layout checks depend on real sizes.
class TUiDemoForm : public TForm {
  SURVEY_CLASS(TUiDemoForm, TForm)
public:
  using TForm::TForm;
  TPanel* ToolPanel = nullptr;
  TuiToolbarButton *OpenButton = nullptr, *SaveButton = nullptr, *GraphicsButton = nullptr,
                   *ContourButton = nullptr, *PointsButton = nullptr, *SettingsButton = nullptr,
                   *EqualScaleButton = nullptr;
  TuiSMultiSplit* Split = nullptr;
  TuiScrollingSplitPane *ChartPane = nullptr, *TopPane = nullptr, *BottomPane = nullptr, *SparePane = nullptr;
  std::vector<std::string> Commands;

  // The button fields are used without a null check, so they must be bound before this handler
  // runs.
  void FormCreate(TObject*) {
    const std::pair<TuiToolbarButton*, const char*> Glyphs[] = {
        {OpenButton, "GLYPH_OPENDATA"},     {SaveButton, "GLYPH_SAVEDATA"},     {GraphicsButton, "GLYPH_GRAPHICS"},
        {ContourButton, "GLYPH_CONTOURMAP"}, {PointsButton, "GLYPH_POINTSMAP"}, {SettingsButton, "GLYPH_SETTINGS"},
        {EqualScaleButton, "GLYPH_EQUALSCALE"}};
    for (const auto& [Button, Name] : Glyphs) {
      TResourceStream S(HInstance, Name, RT_BITMAP);
      TBitmap B;
      B.LoadFromStream(&S);
      // B lives for one pass of the loop only, so the button must not be left relying on its
      // address.
      Button->SetGlyph(&B);
    }
  }
  void OpenButtonClick(TObject*) { Commands.push_back("open"); }
  void SaveButtonClick(TObject*) { Commands.push_back("save"); }
  void SettingsButtonClick(TObject*) { Commands.push_back("settings"); }
  void EqualScaleButtonClick(TObject*) { Commands.push_back("equal scale"); }
  // The button of the current view is flat, the other two are not.
  void ModeButtonClick(TObject* Sender) {
    // The comparison is by address: a click on ContourButton sets the three to false, true, false.
    for (TuiToolbarButton* B : {GraphicsButton, ContourButton, PointsButton}) B->SetFlat(B == Sender);
    // The cast is unchecked, so this handler may be connected to toolbar buttons only. The hint
    // becomes part of the recorded command, and a changed hint changes what the tests must expect.
    Commands.push_back("mode " + static_cast<TuiToolbarButton*>(Sender)->Hint());
  }

  // The strings are the link to the stored form, so a renamed member must keep its string or have
  // the stored name changed with it.
  static void Publish(TPublisher<TUiDemoForm>& P) {
    P.Field("ToolPanel", &TUiDemoForm::ToolPanel);
    P.Field("OpenButton", &TUiDemoForm::OpenButton);
    P.Field("SaveButton", &TUiDemoForm::SaveButton);
    P.Field("GraphicsButton", &TUiDemoForm::GraphicsButton);
    P.Field("ContourButton", &TUiDemoForm::ContourButton);
    P.Field("PointsButton", &TUiDemoForm::PointsButton);
    P.Field("SettingsButton", &TUiDemoForm::SettingsButton);
    P.Field("EqualScaleButton", &TUiDemoForm::EqualScaleButton);
    P.Field("Split", &TUiDemoForm::Split);
    P.Field("ChartPane", &TUiDemoForm::ChartPane);
    P.Field("TopPane", &TUiDemoForm::TopPane);
    P.Field("BottomPane", &TUiDemoForm::BottomPane);
    P.Field("SparePane", &TUiDemoForm::SparePane);
    P.Method("FormCreate", &TUiDemoForm::FormCreate);
    P.Method("OpenButtonClick", &TUiDemoForm::OpenButtonClick);
    P.Method("SaveButtonClick", &TUiDemoForm::SaveButtonClick);
    P.Method("SettingsButtonClick", &TUiDemoForm::SettingsButtonClick);
    P.Method("EqualScaleButtonClick", &TUiDemoForm::EqualScaleButtonClick);
    P.Method("ModeButtonClick", &TUiDemoForm::ModeButtonClick);
  }
};

class DemoForm : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterUiTestForms();
    F = CreateForm<TUiDemoForm>(nullptr);
    FForms.push_back(F);
    F->Show();
    // The positions become ready only as messages are handled. A failed ASSERT in SetUp keeps the
    // test body from running on a form without a layout.
    ASSERT_TRUE(PumpUntil([this] { return F->Split->PositionsReady(); }));
    Application->ProcessMessages();
  }
  TUiDemoForm* F = nullptr;
};

TEST_F(DemoForm, ToolBarButtonsComeFromTheStoredFormWithTheirGlyphs) {
  for (TuiToolbarButton* B : {F->OpenButton, F->SaveButton, F->GraphicsButton, F->ContourButton, F->PointsButton,
                              F->SettingsButton, F->EqualScaleButton}) {
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Glyph()->Width(), 16) << B->Name();
    EXPECT_EQ(B->NumGlyphs(), 1) << B->Name();
    EXPECT_EQ(B->Parent(), F->ToolPanel);
  }
  // Nothing has been clicked and FormCreate sets only glyphs, so these flat states are the stored
  // ones.
  EXPECT_TRUE(F->GraphicsButton->Flat());
  EXPECT_FALSE(F->ContourButton->Flat());
  EXPECT_EQ(F->PointsButton->Width(), 23);
  EXPECT_EQ(F->ContourButton->Hint(), "Display contour map");
  // The contour glyph's dark centre shows inside the non-flat button.
  auto Img = GetWindowImage(F->ToolPanel->Handle());
  const TuiToolbarButton* C = F->ContourButton;
  // The image is of the whole panel, so the button's Left and Top are added to reach a point 12
  // pixels in from its corner.
  EXPECT_EQ(PixelAt(Img, C->Left() + 5 + 7, C->Top() + 5 + 7), RGB(128, 0, 0));
  // The disabled "Save data" button shows its generated image: no maroon, no olive.
  EXPECT_EQ(F->SaveButton->State(), atsDisabled);
}

TEST_F(DemoForm, ButtonsFireTheirCommandsAndMarkTheActiveView) {
  Click(F->OpenButton, 10, 10);
  Click(F->SaveButton, 10, 10);  // disabled
  Click(F->ContourButton, 10, 10);
  Click(F->SettingsButton, 10, 10);
  // Four clicks leave three entries, since the disabled button adds none.
  EXPECT_EQ(F->Commands, (std::vector<std::string>{"open", "mode Display contour map", "settings"}));
  EXPECT_TRUE(F->ContourButton->Flat());
  // This button was flat at the start, so the click on another view must also have cleared it.
  EXPECT_FALSE(F->GraphicsButton->Flat());
  EXPECT_FALSE(F->PointsButton->Flat());
  MoveTo(F->PointsButton, 5, 5);
  EXPECT_TRUE(F->PointsButton->InHover());
  MoveTo(F->Split, 5, 300);
  EXPECT_FALSE(F->PointsButton->InHover());
}

TEST_F(DemoForm, SplitterPanesAreLaidOutOnceTheFormIsShownAndFollowADrag) {
  TuiSMultiSplit* S = F->Split;
  ASSERT_EQ(S->PaneListCount(), 4);
  EXPECT_EQ(S->PaneAt(0), F->ChartPane);
  EXPECT_EQ(S->PaneAt(3), F->SparePane);
  EXPECT_EQ(S->Width(), 640);
  // The stored position lay beyond the width: clamped once the size was known.
  EXPECT_EQ(S->SplitHPos(), 640 - 2);
  EXPECT_EQ(S->SplitVPos(), 150);
  S->SetSplitHPos(400);
  // HBarStart serves as the exclusive right edge of the left pane. HBarEnd is the bar's last
  // pixel, so the right-hand panes begin one further on.
  EXPECT_EQ(F->ChartPane->BoundsRect(), Rect(0, 0, S->HBarStart(), S->Height()));
  EXPECT_EQ(F->TopPane->BoundsRect(), Rect(S->HBarEnd() + 1, 0, 640, S->VBarStart()));
  EXPECT_EQ(F->BottomPane->Top(), S->VBarEnd() + 1);
  EXPECT_FALSE(F->SparePane->Visible());
  // Drag the crossing: both bars move.
  MoveTo(S, 400, 150);
  EXPECT_EQ(S->HotCursor(), crSplitAll);
  // The press lands exactly on both bar positions, so the release point (300, 200) gives the new
  // positions with no offset to allow for.
  Press(S, 400, 150);
  MoveTo(S, 300, 200, MK_LBUTTON);
  Release(S, 300, 200);
  EXPECT_EQ(S->SplitHPos(), 300);
  EXPECT_EQ(S->SplitVPos(), 200);
  EXPECT_EQ(F->ChartPane->Width(), S->HBarStart());
  // Resizing the form keeps the unscaled bars where they are.
  F->SetClientWidth(700);
  Application->ProcessMessages();
  EXPECT_EQ(S->Width(), 700);
  EXPECT_EQ(S->SplitHPos(), 300);
  // The 60 added pixels go to the right-hand side, whose width is what the bar leaves of 700.
  EXPECT_EQ(F->TopPane->Width(), 700 - (S->HBarEnd() + 1));
}

}  // namespace
