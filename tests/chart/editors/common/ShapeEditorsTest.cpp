// The shadow, font and shape editors: the shape's tabs moved into another
// page control, the bevel size enabling, negative shadow sizes, and the
// chart font editor working on the font as the user goes.
#include "tests/chart/editors/EditorsTestSupport.h"

#include "chart/editors/common/PlotGradientEditor.h"
#include "chart/editors/common/PlotShapeEditors.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace {

// Works the controls of the shape, shadow and font editors and checks after the edits that the
// shape, shadow or font behind them has followed. The shape and shadow pages sit in a page control
// on a plain form and need no modal run, while the font editor is opened by EditChartFont and
// worked from a queued answer. SetText and SetChecked have to reach the object by themselves;
// combo boxes go through Choose.
class ShapeEditorsTest : public ControlsTest {
protected:
  void SetUp() override {
    ControlsTest::SetUp();
    StartEditorsForTests();
  }
  static void Choose(TComboBox* Combo, Integer Index) {
    Combo->SetItemIndex(Index);
    // Calls the change handler as a user's choice would; a combo box without a handler is left at
    // the new index.
    if (Combo->OnChange()) Combo->OnChange()(Combo);
  }
};

}  // namespace

TEST_F(ShapeEditorsTest, TheShapeTabsJoinAnotherPageControlInOrder) {
  TForm* Host = NewForm();
  auto* Pages = new TPageControl(Host);
  Pages->SetParent(Host);
  Pages->SetAlign(alClient);
  for (const char* Caption : {"Style", "Position"}) {
    auto* Sheet = new TTabSheet(Host);
    Sheet->SetPageControl(Pages);
    Sheet->SetCaption(Caption);
  }
  // The second page is made active first, so that index 0 below is the doing of InsertShapePages.
  Pages->SetActivePage(Pages->Pages(1));
  TPlotShape Shape;
  TFormPlotShape* E = InsertShapePages(Pages, &Shape);
  std::vector<std::string> Captions;
  for (Integer I = 0; I < Pages->PageCount(); ++I) Captions.push_back(Pages->Pages(I)->Caption());
  EXPECT_EQ(Captions, (std::vector<std::string>{"Style", "Position", "Format", "Text", "Gradient", "Shadow"}));
  EXPECT_EQ(Pages->ActivePageIndex(), 0);
  // The tabs are moved, not copied, so the editor's own page control ends up empty.
  EXPECT_EQ(E->PC1->PageCount(), 0);
  // The moved tabs still work on the shape.
  Choose(E->CBBevel, 0);
  EXPECT_EQ(Shape.Bevel(), bvNone);
  EXPECT_FALSE(E->EBevWidth->Enabled());
  // Entry 2 brings the bevel back, and with it the size field that entry 0 had disabled.
  Choose(E->CBBevel, 2);
  EXPECT_EQ(Shape.Bevel(), bvRaised);
  EXPECT_TRUE(E->EBevWidth->Enabled());
  E->EBevWidth->SetText("6");
  EXPECT_EQ(Shape.BevelWidth(), 6);
  E->CBRound->SetChecked(true);
  EXPECT_EQ(Shape.ShapeStyle(), fosRoundRectangle);
  // These compare pointers: each inner editor must work on the shape's own object and not on a
  // copy.
  EXPECT_EQ(E->GradientPage()->TheGradient(), Shape.Gradient());
  EXPECT_EQ(E->FontPage()->TheFont(), Shape.Font());
  EXPECT_EQ(E->ShadowPage()->TheShadow(), Shape.Shadow());
}

TEST_F(ShapeEditorsTest, TheShadowEditorTakesNegativeSizesAndIgnoresEditsWithoutAShadow) {
  TPlotShadow Shadow;
  TForm* Host = NewForm();
  auto* Pages = new TPageControl(Host);
  Pages->SetParent(Host);
  auto* Sheet = new TTabSheet(Host);
  Sheet->SetPageControl(Pages);
  TPlotShadowEditor* E = CreateShadowPage(Sheet);
  E->Edit1->SetText("7");  // no shadow yet: nothing happens
  E->SetShadow(&Shadow);
  // Inside a host's page there is no dialog for an OK button to close.
  EXPECT_FALSE(E->BOK->Visible());
  E->Edit1->SetText("-5");
  EXPECT_EQ(Shadow.HorizSize(), -5);
  E->EVertSize->SetText("12");
  EXPECT_EQ(Shadow.VertSize(), 12);
  E->EShadowTransp->SetText("40");
  EXPECT_EQ(Shadow.Transparency(), 40);
  E->CBSmooth->SetChecked(false);
  EXPECT_FALSE(Shadow.Smooth());
}

TEST_F(ShapeEditorsTest, TheChartFontEditorChangesTheFontAsTheUserWorks) {
  TPlotFont Font;
  Font.SetName("Arial");
  TDialogAnswer Editor;
  Editor.Result = mrCancel;  // closing the editor keeps what was done
  Editor.Action = [&](TObject* Dialog) {
    auto* E = dynamic_cast<TPlotFontEditor*>(Dialog);
    ASSERT_NE(E, nullptr);
    // Answers the font dialog that the next click opens, so it must be queued before that click.
    // The string carries name, size and style.
    QueueDialogAnswer(IDOK, "Times New Roman,14,bold");
    E->Button3->Click();
    E->Edit2->SetText("3");
    E->CBOutGrad->SetChecked(true);
  };
  // EditChartFont makes the editor itself, which is why the action gets it as a TObject and has to
  // cast it.
  QueueDialogAnswer(Editor);
  EditChartFont(nullptr, &Font);
  EXPECT_EQ(Font.Name(), "Times New Roman");
  EXPECT_EQ(Font.Size(), 14);
  EXPECT_TRUE(Font.Style().Contains(fsBold));
  EXPECT_EQ(Font.InterCharSize(), 3);
  EXPECT_TRUE(Font.Gradient()->Outline());
}
