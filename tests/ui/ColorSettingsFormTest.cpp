// A colour-settings form read from its stored description, as the program's
// settings dialogs are: a colour button, a bordered label and a colour combo
// box; and the label and combo box on their own.
#include "UiTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Streams.h"
#include "platform/controls/StdDraw.h"
#include "ui/CCClrBn.h"
#include "ui/uibtn.h"
#include "ui/uicombo.h"
#include "ui/uiexctl.h"

#include <algorithm>
#include <string>

namespace {

// The component pointers stay null until the stored description is read, which fills them through
// the names given in Publish. The click handlers only add to Commands, so a test can see which
// buttons fired and in what order.
class TUiColorSettingsForm : public TForm {
  SURVEY_CLASS(TUiColorSettingsForm, TForm)
public:
  using TForm::TForm;
  TPanel* pnl = nullptr;
  TccColorButton* btn1 = nullptr;
  TuiSuperLabel* lbl1 = nullptr;
  TuiColorComboBox* cmb1 = nullptr;
  TuiPicBtn *btnApply = nullptr, *btnCancel = nullptr;
  std::vector<std::string> Commands;
  void btnApplyClick(TObject*) { Commands.push_back("apply"); }
  void btnCancelClick(TObject*) { Commands.push_back("cancel"); }
  // The strings tie the stored description to the members: a component or handler is found by its
  // name, so a name changed on one side only would leave a pointer null or a click without effect.
  static void Publish(TPublisher<TUiColorSettingsForm>& P) {
    P.Field("btnApply", &TUiColorSettingsForm::btnApply);
    P.Field("btnCancel", &TUiColorSettingsForm::btnCancel);
    P.Method("btnApplyClick", &TUiColorSettingsForm::btnApplyClick);
    P.Method("btnCancelClick", &TUiColorSettingsForm::btnCancelClick);
    P.Field("pnl", &TUiColorSettingsForm::pnl);
    P.Field("btn1", &TUiColorSettingsForm::btn1);
    P.Field("lbl1", &TUiColorSettingsForm::lbl1);
    P.Field("cmb1", &TUiColorSettingsForm::cmb1);
  }
};

class ColorSettings : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // The forms are registered before one is created from its description. F has no owner to free
    // it, so it is handed to the base fixture's list.
    RegisterUiTestForms();
    F = CreateForm<TUiColorSettingsForm>(nullptr);
    FForms.push_back(F);
    F->SetBounds(100, 100, 420, 240);
    F->Show();
    Application->ProcessMessages();
  }
  TUiColorSettingsForm* F = nullptr;
};

// The darkest pixels' rows in a rectangle: the text's ink.
std::pair<Integer, Integer> InkRows(const std::shared_ptr<TDibImage>& Image, const TRect& R, COLORREF Ink) {
  // Only an exact match with Ink counts, so smoothed edge pixels are passed over. Without a match
  // both rows stay -1, which the callers use as "nothing drawn". One hit settles a row, hence the
  // break.
  Integer First = -1, Last = -1;
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer X = R.Left; X < R.Right; ++X)
      if (PixelAt(Image, X, Y) == Ink) {
        if (First < 0) First = Y;
        Last = Y;
        break;
      }
  return {First, Last};
}

TEST_F(ColorSettings, TheStoredFormGivesItsComponentsTheirValues) {
  ASSERT_NE(F->btn1, nullptr);
  EXPECT_EQ(F->btn1->Parent(), F->pnl);
  EXPECT_EQ(F->btn1->Color(), clBlack);
  EXPECT_EQ(F->btn1->PaletteIndex(), 2);
  EXPECT_EQ(F->btn1->PaletteColors()->Items(1, 2), 0x0000FF);
  EXPECT_EQ(F->btn1->RegValueName(), "pnl.btn1");
  ASSERT_NE(F->lbl1, nullptr);
  EXPECT_EQ(F->lbl1->TopMargin(), 2) << "not stored: the initial value";
  EXPECT_EQ(F->lbl1->BorderStyle(), bsSingle);
  EXPECT_TRUE(F->lbl1->Ctl3D());
  ASSERT_NE(F->cmb1, nullptr);
  EXPECT_EQ(F->cmb1->Items()->Count(), 42);
  EXPECT_EQ(F->cmb1->ColorList().size(), 42u);
}

TEST_F(ColorSettings, TheComboSelectsByColour) {
  TuiColorComboBox* C = F->cmb1;
  C->SelectColor(clWhite);
  EXPECT_EQ(C->ItemIndex(), 15);
  EXPECT_EQ(C->SelectedColor(), clWhite);
  // The symbolic system colour is matched, not the RGB value it currently stands for; otherwise an
  // ordinary colour with the same RGB could be picked instead.
  C->SelectColor(clBtnFace);
  EXPECT_EQ(C->ItemIndex(), 31) << "system colours match as themselves";
  C->SelectColor(0x123456);
  // An unknown colour clears the selection, and without a selection the colour reads as 0, the
  // same value as black. Only ItemIndex tells the two apart.
  EXPECT_EQ(C->ItemIndex(), -1);
  EXPECT_EQ(C->SelectedColor(), 0);
}

TEST_F(ColorSettings, TheEtchedLabelCentresItsLineInItsTextRectangle) {
  TuiSuperLabel* L = F->lbl1;
  // The label is 145 by 33. The etched border takes 2 pixels on each side, and the top margin of 2
  // moves the text down to 4.
  EXPECT_EQ(L->TextArea(), (TRect{2, 4, 143, 31}));
  // The image is of the whole panel, so the label's origin is carried over into the panel's
  // coordinates before pixels are read.
  const TPoint O = L->Parent()->ScreenToClient(L->ClientToScreen({0, 0}));
  auto Image = GetWindowImage(F->pnl->Handle());
  auto At = [&](Integer X, Integer Y) { return PixelAt(Image, O.X + X, O.Y + Y); };
  EXPECT_EQ(At(0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(143, 31), ColorToRGB(clBtnShadow));
  EXPECT_EQ(At(1, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(144, 32), ColorToRGB(clBtnHighlight));
  const auto [First, Last] = InkRows(Image, {O.X + 2, O.Y + 4, O.X + 143, O.Y + 31}, 0);
  ASSERT_GE(First, 0) << "the caption is drawn";
  // Blank rows above and below the ink; the text rectangle's last row is 30, as its bottom edge,
  // 31, is exclusive. What gets centred is the line, whose ink need not sit in its middle, so a
  // small difference is allowed.
  const Integer Above = First - (O.Y + 4), Below = (O.Y + 30) - Last;
  EXPECT_LE(std::abs(Above - Below), 5) << "ink rows " << First - O.Y << ".." << Last - O.Y;

  L->SetVerticalAlignment(vaTop);
  Application->ProcessMessages();
  Image = GetWindowImage(F->pnl->Handle());
  EXPECT_LT(InkRows(Image, {O.X + 2, O.Y + 4, O.X + 143, O.Y + 31}, 0).first, First) << "moved up";
}

TEST_F(ColorSettings, TopMarginZeroSurvivesSavingAndReading) {
  // The initial value is 2, so a zero left out on saving would come back as 2. Checking the copy
  // before reading shows that the 0 really comes from the stream.
  F->lbl1->SetTopMargin(0);
  TMemoryStream S;
  WriteComponent(&S, F->lbl1);
  S.SetPosition(0);
  TuiSuperLabel Copy(nullptr);
  EXPECT_EQ(Copy.TopMargin(), 2);
  ReadComponent(&S, &Copy);
  EXPECT_EQ(Copy.TopMargin(), 0);
}

TEST_F(ColorSettings, ThePictureButtonsActAsPushButtonsWithTheirStoredLook) {
  ASSERT_NE(F->btnApply, nullptr);
  EXPECT_EQ(F->btnApply->Style(), absRecessedBlackHighlight);
  EXPECT_EQ(F->btnApply->Font()->Name(), "Arial");
  EXPECT_FALSE(F->btnApply->DisabledShadow());
  Click(F->btnApply, 30, 10);
  Click(F->btnCancel, 30, 10);
  EXPECT_EQ(F->Commands, (std::vector<std::string>{"apply", "cancel"}));

  // Stored again: DisabledShadow always, TransparentColor only once set.
  TMemoryStream S;
  WriteComponent(&S, F->btnApply);
  S.SetPosition(0);
  TStringStream Text;
  ObjectBinaryToText(&S, &Text);
  EXPECT_NE(Text.DataString().find("DisabledShadow = False"), std::string::npos) << Text.DataString();
  EXPECT_EQ(Text.DataString().find("TransparentColor"), std::string::npos);
  F->btnApply->SetTransparentColor(clLime);
  TMemoryStream S2;
  WriteComponent(&S2, F->btnApply);
  S2.SetPosition(0);
  TStringStream Text2;
  ObjectBinaryToText(&S2, &Text2);
  EXPECT_NE(Text2.DataString().find("TransparentColor = clLime"), std::string::npos) << Text2.DataString();
}

// --------------------------------------------------------------------------
// The label on its own.

class SuperLabel : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    F = NewForm();
    L = new TLabelProbe(F);
    L->SetParent(F);
    L->SetBounds(10, 10, 145, 33);
    L->SetBorderStyle(bsSingle);
    L->SetVerticalAlignment(vaCenter);
    L->SetCaption("Wg");
    F->Show();
    Application->ProcessMessages();
  }
  // Opens DrawLabelText to the tests, so that a caption can be measured without reading pixels.
  class TLabelProbe : public TuiSuperLabel {
  public:
    using TuiSuperLabel::DrawLabelText;
    using TuiSuperLabel::TuiSuperLabel;
  };
  // Messages are pumped first, so that a pending repaint is in the image. Coordinates are the
  // form's, which puts the label's own (0, 0) at (10, 10).
  std::shared_ptr<TDibImage> Image() {
    Application->ProcessMessages();
    return GetWindowImage(F->Handle());
  }
  TForm* F = nullptr;
  TLabelProbe* L = nullptr;
};

TEST_F(SuperLabel, MarginsLargerThanTheLabelDrawNothingOutsideIt) {
  // In each case one margin alone exceeds the label: 200 or 150 against a width of 145, 200 or 40
  // against a height of 33. The text rectangle must collapse to nothing and not turn inside out.
  const struct {
    Byte Left, Top, Right, Bottom;
  } Cases[] = {{200, 0, 0, 0}, {0, 200, 0, 0}, {0, 0, 150, 0}, {0, 0, 0, 40}};
  for (const auto& C : Cases) {
    L->SetLeftMargin(C.Left);
    L->SetTopMargin(C.Top);
    L->SetRightMargin(C.Right);
    L->SetBottomMargin(C.Bottom);
    const TRect T = L->TextArea();
    EXPECT_TRUE(T.Width() == 0 || T.Height() == 0) << int(C.Left) << " " << int(C.Top);
    EXPECT_GE(T.Right, T.Left);
    EXPECT_GE(T.Bottom, T.Top);
    const auto I = Image();
    // Covers the label inside its 2-pixel border: 145 by 33 from (10, 10), less 2 on each side.
    // One pixel of another colour there means text was drawn.
    for (Integer Y = 12; Y < 41; ++Y)
      for (Integer X = 12; X < 153; ++X)
        ASSERT_EQ(PixelAt(I, X, Y), ColorToRGB(clBtnFace)) << X << "," << Y << " margins " << int(C.Left) << " "
                                                          << int(C.Top) << " " << int(C.Right) << " " << int(C.Bottom);
  }
}

TEST_F(SuperLabel, AnEmptyCaptionMeasuresAsOneLine) {
  // Measuring with DT_CALCRECT writes the size back into the rectangle, so each call gets a fresh
  // one. A lone "&" is a prefix with no letter after it and shows nothing, yet it has to keep the
  // height of a line.
  TRect One{0, 0, 100, 0}, Empty{0, 0, 100, 0}, Amp{0, 0, 100, 0};
  const Integer H = L->DrawLabelText(One, DT_CALCRECT | DT_EXPANDTABS);
  L->SetCaption("");
  EXPECT_EQ(L->DrawLabelText(Empty, DT_CALCRECT | DT_EXPANDTABS), H);
  L->SetCaption("&");
  EXPECT_EQ(L->DrawLabelText(Amp, DT_CALCRECT | DT_EXPANDTABS), H);
  EXPECT_GT(H, 10);
}

TEST_F(SuperLabel, ADisabledLabelWritesInGrayTextAndAPlainBorderInItsColour) {
  L->SetEnabled(false);
  const TRect T = L->TextArea();
  // TextArea is relative to the label, so it is moved by the label's position to match the form's
  // image.
  EXPECT_GE(InkRows(Image(), ctl::Offset(T, 10, 10), ColorToRGB(clGrayText)).first, 0);
  EXPECT_LT(InkRows(Image(), ctl::Offset(T, 10, 10), 0).first, 0) << "no black ink";
  L->SetCtl3D(false);
  L->SetBorderColor(clRed);
  // A plain border is 1 pixel wide instead of 2, so the left edge becomes 1, the top 1 + 2 = 3,
  // the right 145 - 1 = 144 and the bottom 33 - 1 = 32.
  EXPECT_EQ(L->TextArea(), (TRect{1, 3, 144, 32}));
  const auto I = Image();
  EXPECT_EQ(PixelAt(I, 10, 10), 0x0000FFu);
  EXPECT_EQ(PixelAt(I, 154, 42), 0x0000FFu);
}

// --------------------------------------------------------------------------
// The combo box on its own.

class ColorCombo : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    F = NewForm();
    C = new TuiColorComboBox(F);
    C->SetParent(F);
    C->SetBounds(10, 10, 60, 22);
    C->SetItemHeight(16);
    F->Show();
    Application->ProcessMessages();
  }
  // Looks for a single pixel of exactly this colour anywhere in the combo box, after pending
  // painting is done.
  bool Shows(TColor Colour) {
    Application->ProcessMessages();
    const auto I = GetWindowImage(C->Handle());
    for (Integer Y = 0; Y < I->Height; ++Y)
      for (Integer X = 0; X < I->Width; ++X)
        if (PixelAt(I, X, Y) == static_cast<COLORREF>(ColorToRGB(Colour))) return true;
    return false;
  }
  TForm* F = nullptr;
  TuiColorComboBox* C = nullptr;
};

TEST_F(ColorCombo, ItemsAreColourNamesOrNumbersAndOthersAreDropped) {
  for (const char* S : {"clBlue", " 255 ", "abc", "-30"}) C->Items()->Add(S);
  // Building the list also removes the entries it cannot use, here a word that is no colour and a
  // negative number, so that Items and ColorList stay in step. Blanks around a number are
  // accepted, and the item keeps its text as given.
  C->BuildColorList();
  EXPECT_EQ(C->ColorList(), (std::vector<TColor>{0xFF0000, 255}));
  ASSERT_EQ(C->Items()->Count(), 2);
  EXPECT_EQ(C->Items()->Strings(1), " 255 ");
}

TEST_F(ColorCombo, EveryItemDrawsAfterFillingTheStandardColours) {
  // The box already has an item and a built list before the standard colours go in, so filling has
  // to bring both lists to the same length and order, whatever was there before.
  C->Items()->Add("clRed");
  C->BuildColorList();
  C->FillStandardColors();
  ASSERT_GT(C->Items()->Count(), 16);
  EXPECT_EQ(static_cast<Integer>(C->ColorList().size()), C->Items()->Count());
  for (Integer I = 0; I < C->Items()->Count(); ++I) {
    TColor Expected = 0;
    ASSERT_TRUE(IdentToColor(C->Items()->Strings(I), Expected)) << C->Items()->Strings(I);
    EXPECT_EQ(C->ColorList()[static_cast<size_t>(I)], Expected);
  }
  C->SelectColor(clFuchsia);
  ASSERT_GE(C->ItemIndex(), 0);
  EXPECT_TRUE(Shows(clFuchsia));
  C->Items()->Add("clLime");  // added at run time: no colour until the list is built again
  // Items is now one longer than ColorList, so the selected index has no entry there. Drawing and
  // SelectedColor have to cope with that: no swatch appears, and the colour reads as 0.
  C->SetItemIndex(C->Items()->Count() - 1);
  EXPECT_FALSE(Shows(clLime));
  EXPECT_EQ(C->SelectedColor(), 0);
}

}  // namespace
