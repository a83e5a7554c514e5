// The gradient editor: presets, the direction's effect on the controls, the
// middle colour switch, the no-end-colour mode, the balance label, Cancel
// after a preset, and the swatch of a gradient button.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/galleries/PlotGalleryPanel.h"
#include "chart/editors/common/PlotGradientEditor.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace {

// Opens a real TPlotGradientEditor on one gradient owned by the fixture and checks both the
// gradient and the controls after each step. Run creates the editor, queues an answer and opens it
// modally, so the body of a test runs as a lambda inside ShowModal, and the checks after Run see
// what closing left behind. SetUp gives a visible blue to yellow gradient, the state the Cancel
// test expects to get back. The embedded editor and the button swatch are tested without Run, on a
// form.
class GradientEditorTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
    Gradient.SetVisible(true);
    Gradient.SetStartColor(clBlue);
    Gradient.SetEndColor(clYellow);
  }
  // Runs the modal editor; Act works on it while it is open.
  TModalResult Run(bool NoEndColor, TModalResult Result, std::function<void(TPlotGradientEditor*)> Act) {
    // The unique_ptr destroys the editor when Run returns, so Act must not keep the pointer it is
    // given.
    std::unique_ptr<TPlotGradientEditor> E(CreateGradientEditor(nullptr, &Gradient, NoEndColor));
    TDialogAnswer A;
    A.Result = Result;
    A.Action = [&](TObject*) { Act(E.get()); };
    // This has to come before ShowModal, which does not return until the dialog has closed.
    QueueDialogAnswer(A);
    return E->ShowModal();
  }
  static void Preset(TPlotGradientEditor* E, const std::string& Name) {
    E->Gallery->SetItemIndex(E->Gallery->Items()->IndexOf(Name));
    // The handler is called by hand after the selection, so that both halves of a user's click
    // take place.
    E->GalleryClick(E->Gallery);
  }
  TPlotGradient Gradient;
};

}  // namespace

TEST_F(GradientEditorTest, PresetsSetColoursDirectionAndBalance) {
  Run(false, mrOk, [&](TPlotGradientEditor* E) {
    // A failing ASSERT in here leaves only the lambda, not the test; the code after Run still goes
    // on.
    ASSERT_EQ(E->Gallery->Items()->Count(), 17);
    EXPECT_EQ(E->Gallery->Items()->Strings(0), "Ace") << "sorted by name";
    // The middle colour is set first so that the clNone below must come from the preset and not
    // from the starting state.
    Gradient.EnableMidColor();
    Gradient.SetMidColor(clGreen);
    Preset(E, "Hot");
    EXPECT_EQ(Gradient.MidColor(), clNone);
    EXPECT_TRUE(E->CBMid->Checked());
    EXPECT_EQ(Gradient.StartColor(), clRed);
    EXPECT_EQ(Gradient.EndColor(), clYellow);
    Preset(E, "Space");
    EXPECT_EQ(Gradient.Direction(), gdFromTopLeft);
    EXPECT_EQ(Gradient.Balance(), 50);
    EXPECT_EQ(E->CBDirection->Text(), "From Top Left");
    // Red is the low byte, green the next and blue the third: 32, 3 and 165 make 0x00A50320.
    EXPECT_EQ(Gradient.StartColor(), static_cast<TColor>(32 + 256 * 3 + 65536 * 165));
    EXPECT_EQ(E->LabelBalance->Caption(), "50 %");
  });
}

TEST_F(GradientEditorTest, OnlyRadialEnablesTheRadialOffsets) {
  Run(false, mrOk, [&](TPlotGradientEditor* E) {
    // D serves as combo index and as enum value at once, so the entries of the combo must stay in
    // the order of TGradientDirection.
    for (Integer D = 0; D < 10; ++D) {
      E->CBDirection->SetItemIndex(D);
      E->CBDirectionChange(E->CBDirection);
      EXPECT_EQ(Gradient.Direction(), static_cast<TGradientDirection>(D));
      EXPECT_EQ(E->TrackBar1->Enabled(), D == gdRadial) << D;
      EXPECT_EQ(E->TrackBar2->Enabled(), D == gdRadial) << D;
    }
  });
}

TEST_F(GradientEditorTest, UncheckingNoMiddleGivesAWhiteMiddle) {
  Run(false, mrOk, [&](TPlotGradientEditor* E) {
    ASSERT_TRUE(E->CBMid->Checked());
    // No handler is called here, unlike with the combo box: SetChecked alone has to reach the
    // gradient.
    E->CBMid->SetChecked(false);
    EXPECT_EQ(Gradient.MidColor(), clWhite);
    E->CBMid->SetChecked(true);
    EXPECT_EQ(Gradient.MidColor(), clNone);
  });
}

TEST_F(GradientEditorTest, WithoutAnEndColourSwapAndEndAreHiddenAndAllStaysEnabled) {
  // The gradient is hidden on purpose, because that is what disables the controls in the normal
  // mode. The second run uses the same hidden gradient and shows the difference.
  Gradient.SetVisible(false);
  Run(true, mrOk, [&](TPlotGradientEditor* E) {
    EXPECT_FALSE(E->BEnd->Visible());
    EXPECT_FALSE(E->BSwap->Visible());
    EXPECT_FALSE(E->CBVisible->Checked());
    for (TControl* C : std::initializer_list<TControl*>{E->CBDirection, E->BStart, E->CBMid, E->BMid, E->Gallery})
      EXPECT_TRUE(C->Enabled()) << C->Name();
  });
  Run(false, mrOk, [&](TPlotGradientEditor* E) {
    EXPECT_TRUE(E->BSwap->Visible());
    EXPECT_FALSE(E->BStart->Enabled()) << "an invisible gradient has nothing to edit";
  });
}

TEST_F(GradientEditorTest, CancelAfterAPresetRestoresTheGradient) {
  Integer Notified = 0;
  Gradient.SetOnChange(TNotifyEvent([&](TObject*) { ++Notified; }));
  Run(false, mrCancel, [&](TPlotGradientEditor* E) {
    Preset(E, "Sea");
    EXPECT_EQ(Gradient.Direction(), gdBottomTop);
    // Drops the notifications of the preset, so the count checked after Run comes from closing the
    // editor alone.
    Notified = 0;
  });
  EXPECT_EQ(Gradient.StartColor(), clBlue);
  EXPECT_EQ(Gradient.EndColor(), clYellow);
  EXPECT_EQ(Gradient.Direction(), gdTopBottom);
  EXPECT_EQ(Gradient.Balance(), 50);
  EXPECT_GE(Notified, 1);
  // The close box restores as well; OK keeps.
  Run(false, mrOk, [&](TPlotGradientEditor* E) {
    Preset(E, "Sea");
    // The queued answer still says mrOk, but the dialog is closed before that can apply; the
    // direction afterwards must be the old one.
    E->Close();
  });
  EXPECT_EQ(Gradient.Direction(), gdTopBottom);
  // The direction is back at gdTopBottom here, so gdBottomTop below shows that OK kept the preset.
  Run(false, mrOk, [&](TPlotGradientEditor* E) { Preset(E, "Sea"); });
  EXPECT_EQ(Gradient.Direction(), gdBottomTop);
}

TEST_F(GradientEditorTest, AnEmbeddedEditorHasNoButtonsAndRestoresNothing) {
  TForm* Host = NewForm();
  TPlotGradientEditor* E = TPlotGradientEditor::CreateEmbedded(Host, &Gradient);
  E->SetParent(Host);
  E->Show();
  EXPECT_FALSE(E->Panel1->Visible());
  Preset(E, "Sea");
  // Neither hiding nor closing may undo the preset, although no OK was ever given.
  E->Hide();
  E->Close();
  EXPECT_EQ(Gradient.Direction(), gdBottomTop);
}

TEST_F(GradientEditorTest, TheButtonSwatchShowsStartAndEndAtItsEnds) {
  TForm* F = NewForm();
  auto* B = new TButtonGradient(F);
  B->SetParent(F);
  B->SetBounds(10, 10, 80, 28);
  Gradient.SetDirection(gdLeftRight);
  Gradient.SetStartColor(clRed);
  Gradient.SetEndColor(clBlue);
  B->LinkGradient(&Gradient);
  F->Show();
  // Lets the pending paint messages run before the picture is taken.
  Application->ProcessMessages();
  auto Img = CaptureControlImage(B);
  ASSERT_TRUE(Img);
  const TRect S = B->SwatchRect();
  // Both samples are the third pixel from their end, since Right lies one past the last pixel.
  // That keeps them clear of the outline.
  const Integer Y = (S.Top + S.Bottom) / 2;
  // One end shows the start colour, the other the end colour.
  const COLORREF AtLeft = Img->GetColor(S.Left + 2, Y), AtRight = Img->GetColor(S.Right - 3, Y);
  // The limits are wide because the blend has already moved a little away from the pure colour at
  // the sampled pixels.
  auto Reddish = [](COLORREF C) { return GetRValue(C) > 180 && GetBValue(C) < 80; };
  auto Bluish = [](COLORREF C) { return GetBValue(C) > 180 && GetRValue(C) < 80; };
  EXPECT_TRUE((Reddish(AtLeft) && Bluish(AtRight)) || (Bluish(AtLeft) && Reddish(AtRight)))
      << std::hex << AtLeft << " " << AtRight;
  EXPECT_EQ(Img->GetColor(S.Left, Y) & 0xFFFFFF, 0u) << "a black outline for a visible gradient";
}

TEST_F(GradientEditorTest, TheDirectionGalleryFollowsAndSetsTheDirection) {
  Run(false, mrOk, [&](TPlotGradientEditor* E) {
    TChartGalleryPanel* D = E->Directions;
    ASSERT_EQ(D->ChartCount(), 10);
    EXPECT_EQ(D->NumRows(), 2);
    EXPECT_EQ(D->NumCols(), 5);
    EXPECT_EQ(D->GalleryChartAt(7)->Hint(), "Radial");
    EXPECT_EQ(D->GalleryChartAt(3)->BackWall()->Gradient()->Direction(), gdRightLeft);
    EXPECT_EQ(D->GalleryChartAt(0)->BackWall()->Gradient()->StartColor(), clBlue) << "the gradient's colours";
    // One click must reach the gradient, the combo box and the enabling of the radial offsets.
    D->GalleryChartAt(7)->Click();
    EXPECT_EQ(Gradient.Direction(), gdRadial);
    EXPECT_EQ(E->CBDirection->Text(), "Radial");
    EXPECT_TRUE(E->TrackBar1->Enabled());
    Preset(E, "Space");
    // The other way round: a preset changes the direction, and the gallery has to move its
    // selection along.
    EXPECT_EQ(D->SelectedChart(), D->GalleryChartAt(gdFromTopLeft));
  });
}
