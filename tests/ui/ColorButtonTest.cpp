// The colour button: palette index, cycling, opening and closing its
// palette, custom colours in the registry, and its drawing.
#include "UiTestSupport.h"
#include "platform/classes/Registry.h"
#include "platform/controls/Dialogs.h"
#include "ui/CCClrBn.h"
#include "tests/support/TempFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// SetUp gives every test one visible form F with the 45 by 22 button B on it. Changes counts
// colour events from all buttons made by NewButton, so a test that sets colours beforehand has to
// reset it.
class ColorButton : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    F = NewForm();
    F->SetName("Form1");
    F->Show();
    // A palette closes when it loses activation, so the form's own activation has to settle before
    // a test opens one. The wait's result is not checked; the limit keeps a missing activation
    // from hanging the setup.
    PumpUntil([this] { return GetActiveWindow() == F->Handle() && F->Active(); }, 500);
    Application->ProcessMessages();
    Application->AppActivated(true);
    B = NewButton(F, "btnMain", 20, 20);
  }
  // The parent is also the owner, so the button is freed along with it.
  TccColorButton* NewButton(TWinControl* Parent, const std::string& Name, Integer Left, Integer Top) {
    auto* Button = new TccColorButton(Parent);
    Button->SetName(Name);
    Button->SetParent(Parent);
    Button->SetBounds(Left, Top, 45, 22);
    Button->SetOnColorChange([this](TObject*) { ++Changes; });
    return Button;
  }
  TForm* F = nullptr;
  TccColorButton* B = nullptr;
  Integer Changes = 0;
};

TEST_F(ColorButton, TheColourFindsItsPaletteIndex) {
  // The index counts row by row from 1 through 4 columns and 5 rows. Red is in column 1, row 2: 1
  // + (2 - 1) * 4 = 5. 0x9F9F9F is in column 4, row 5: 4 + 4 * 4 = 20. A colour outside the
  // palette answers 0.
  const struct {
    TColor Color;
    Integer Index;
  } Cases[] = {{clRed, 5}, {clWhite, 1}, {clBlack, 2}, {static_cast<TColor>(0x9F9F9F), 20}, {0x123456, 0}};
  for (const auto& C : Cases) {
    B->SetColor(C.Color);
    EXPECT_EQ(B->PaletteIndex(), C.Index) << std::hex << C.Color;
  }
  // The button starts black and each case differs from the colour before it, so five settings give
  // five events.
  EXPECT_EQ(Changes, 5);
  B->SetColor(0x123456);
  EXPECT_EQ(Changes, 5) << "no change, no event";
}

TEST_F(ColorButton, CyclingWalksThePaletteThenTheOtherColour) {
  B->SetCycleColors(true);
  B->SetOtherColor(0x010203);
  B->SetColor(clWhite);
  Changes = 0;
  std::vector<Integer> Seen;
  // From white, index 1, 19 clicks step through 2 to 20, the 20th reaches the other colour, index
  // 0, and the 21st returns to white. x = 5 lies left of the separator at 32, in the part that
  // cycles.
  for (Integer I = 0; I < 21; ++I) {
    Click(B, 5, 10);
    Seen.push_back(B->PaletteIndex());
  }
  std::vector<Integer> Expected;
  for (Integer I = 2; I <= 20; ++I) Expected.push_back(I);
  Expected.push_back(0);
  Expected.push_back(1);
  EXPECT_EQ(Seen, Expected);
  EXPECT_EQ(Changes, 21);
  EXPECT_EQ(B->Palette(), nullptr);
  Click(B, 40, 10);  // the arrow part opens the palette
  EXPECT_NE(B->Palette(), nullptr);
}

TEST_F(ColorButton, ThePaletteOpensBelowAndAChoiceBecomesTheColour) {
  Click(B, 10, 10);
  TCCColorButtonPalette* P = B->Palette();
  ASSERT_NE(P, nullptr);
  EXPECT_TRUE(B->PaletteShown());
  EXPECT_EQ(P->BoundsRect().TopLeft(), B->ClientToScreen({0, 22}));
  EXPECT_EQ(P->SelectedCell(), (TPaletteCell{2, 1})) << "black, the button's colour";
  EXPECT_EQ(GetActiveWindow(), P->Handle()) << "the palette takes the keys";
  EXPECT_EQ(P->OtherButton()->Caption(), "&Other");
  // Down goes from cell (2, 1) to (2, 2), which holds 0x00007F and has index 2 + (2 - 1) * 4 = 6.
  // Return then reports that cell and closes the palette.
  SendKeyStroke(VK_DOWN);
  SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(B->Color(), 0x00007F);
  EXPECT_EQ(B->PaletteIndex(), 6);
  EXPECT_EQ(Changes, 1);
  EXPECT_FALSE(B->PaletteShown());
  EXPECT_EQ(B->Palette(), nullptr);
  // Palette() is null as soon as the palette closes, but the window stays a component of the
  // button until messages are pumped.
  EXPECT_TRUE(PumpUntil([this] { return B->ComponentCount() == 0; })) << "the palette freed itself";
}

TEST_F(ColorButton, AClickWhileThePaletteIsOpenClosesItWithoutReopening) {
  Click(B, 10, 10);
  ASSERT_NE(B->Palette(), nullptr);
  // This click has to close the palette without also counting as a request to open it. Pumping
  // messages afterwards gives a delayed reopening the chance to show itself.
  Click(B, 10, 10);
  EXPECT_EQ(B->Palette(), nullptr);
  EXPECT_FALSE(B->PaletteShown());
  Application->ProcessMessages();
  EXPECT_EQ(B->Palette(), nullptr);
  Click(B, 10, 10);
  EXPECT_NE(B->Palette(), nullptr) << "the next click opens it again";
}

TEST_F(ColorButton, NearTheBottomOfTheWorkAreaThePaletteOpensAbove) {
  const TRect Work = Screen->WorkAreaRect();
  // The form ends 10 pixels above the bottom of the work area, too little for a palette whose
  // client area is 121 pixels high.
  F->SetBounds(100, Work.Bottom - 80, 300, 70);
  Application->ProcessMessages();
  Click(B, 10, 10);
  TCCColorButtonPalette* P = B->Palette();
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->Top(), B->ClientToScreen({0, 0}).Y - P->Height());
  EXPECT_EQ(P->Left(), B->ClientToScreen({0, 0}).X);
  SendKeyStroke(VK_ESCAPE, {}, u"\x1b");

  // Only 30 pixels of the form lie inside the work area and the button starts 20 pixels into the
  // client area, so a palette 72 pixels wide has to shift left.
  F->SetBounds(Work.Right - 30, 100, 300, 200);
  Application->ProcessMessages();
  Click(B, 10, 10);
  ASSERT_NE(B->Palette(), nullptr);
  EXPECT_EQ(B->Palette()->BoundsRect().Right, Work.Right) << "kept inside on the right";
  SendKeyStroke(VK_ESCAPE, {}, u"\x1b");
}

TEST_F(ColorButton, StayOnTopFormsStepBackWhileThePaletteShows) {
  TForm* Tool = NewForm();
  Tool->SetFormStyle(fsStayOnTop);
  Tool->SetBounds(800, 100, 100, 100);
  Tool->Show();
  SetActiveWindow(F->Handle());
  ASSERT_TRUE(GetWindowExStyle(Tool->Handle()) & WS_EX_TOPMOST);
  Click(B, 10, 10);
  ASSERT_NE(B->Palette(), nullptr);
  EXPECT_FALSE(GetWindowExStyle(Tool->Handle()) & WS_EX_TOPMOST);
  SendKeyStroke(VK_ESCAPE, {}, u"\x1b");
  EXPECT_TRUE(GetWindowExStyle(Tool->Handle()) & WS_EX_TOPMOST);
  EXPECT_EQ(Application->TopMostLevel(), 0);
}

TEST_F(ColorButton, TheOwnerFormsCaptionLooksActiveWhileThePaletteShows) {
  Click(B, 10, 10);
  ASSERT_NE(B->Palette(), nullptr);
  // Asking with "put back" answers the look it had, and puts it back.
  EXPECT_TRUE(FlashWindow(F->Handle(), false));
  // The first call put the caption back to inactive, so the second finds it inactive. Flashing
  // with true inverts it, which restores the active look before the palette closes.
  EXPECT_FALSE(FlashWindow(F->Handle(), false));
  FlashWindow(F->Handle(), true);
  SendKeyStroke(VK_ESCAPE, {}, u"\x1b");
  EXPECT_TRUE(FlashWindow(F->Handle(), false)) << "active again, for real";
}

TEST_F(ColorButton, CustomColoursComeBackFromTheColourDialogAndGoToTheRegistry) {
  const std::string Folder = TestTempPath("colour_button_registry");
  std::filesystem::remove_all(Folder);
  std::filesystem::create_directories(Folder);
  TRegistry::SetBaseFolder(Folder);
  auto* Pnl = new TPanel(F);
  Pnl->SetName("pnl");
  Pnl->SetParent(F);
  Pnl->SetBounds(0, 100, 200, 60);
  // The form owns this button, but the panel is its parent, and the registry value takes its name
  // from the parent.
  auto* Kept = new TccColorButton(F);
  Kept->SetName("btn1");
  Kept->SetCustomColorsKey("Software\\Survey\\Test");
  Kept->SetParent(Pnl);
  Application->ProcessMessages();
  EXPECT_EQ(Kept->RegValueName(), "pnl.btn1");

  Click(Kept, 10, 10);
  ASSERT_NE(Kept->Palette(), nullptr);
  TDialogAnswer Answer;
  Answer.Text = "$00445566";
  Answer.Action = [](TObject* Dialog) {
    static_cast<TColorDialog*>(Dialog)->CustomColors()->SetValues("ColorB", "000000FF");
  };
  // The dialog runs inside the click, so its answer has to be queued first. ColorB is the second
  // slot, cell (2, 1) of the custom grid.
  QueueDialogAnswer(Answer);
  Kept->Palette()->OtherButton()->Click();
  EXPECT_EQ(Kept->Color(), 0x445566);
  EXPECT_EQ(Kept->OtherColor(), 0x445566);
  EXPECT_EQ(Kept->PaletteIndex(), 0);
  EXPECT_EQ(Kept->CustomColors()->Items(2, 1), 0x0000FF) << "read while the palette still lived";
  delete Kept;

  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKeyReadOnly("Software\\Survey\\Test\\Colors"));
  const std::string Stored = Reg.ReadString("pnl.btn1");
  std::string Expected;
  // The custom grid has 8 columns of 2 rows, so cell (2, 1) is field (2 - 1) * 2 + (1 - 1) = 2,
  // counted from 0.
  for (Integer I = 0; I < 16; ++I) Expected += std::string(I ? "," : "") + (I == 2 ? "$000000FF" : "$00FFFFFF");
  EXPECT_EQ(Stored, Expected) << "column by column: (2, 1) is the third field";

  // Fields that do not parse come back white; at most 16 are taken.
  Reg.CloseKey();
  ASSERT_TRUE(Reg.OpenKey("Software\\Survey\\Test\\Colors", true));
  // Three filled fields and 20 empty ones make 23, more than the 16 cells. Column by column, the
  // first four go to (1, 1), (1, 2), (2, 1) and (2, 2).
  Reg.WriteString("pnl.btn1", "$000000FF,zz,255" + std::string(20, ','));
  auto* Again = new TccColorButton(F);
  Again->SetName("btn1");
  Again->SetCustomColorsKey("Software\\Survey\\Test");
  Again->SetParent(Pnl);
  Again->HandleNeeded();
  EXPECT_EQ(Again->CustomColors()->Items(1, 1), 0x0000FF);
  EXPECT_EQ(Again->CustomColors()->Items(1, 2), 0xFFFFFF);
  EXPECT_EQ(Again->CustomColors()->Items(2, 1), 255);
  EXPECT_EQ(Again->CustomColors()->Items(2, 2), 0xFFFFFF) << "an empty field";
  Again->SetCustomColorsKey("");
  TRegistry::SetBaseFolder("");
  std::filesystem::remove_all(Folder);
}

// The base folder lies beneath a plain file, so it cannot be created and the save fails. An
// exception leaving the destructor would end the program; the error goes to a message box instead,
// whose answer is queued beforehand.
TEST_F(ColorButton, AFailedSaveWhileTheButtonIsFreedIsReportedNotThrown) {
  const std::string NotAFolder = TestTempPath("colour_button_plain_file");
  { std::ofstream(NotAFolder) << "x"; }
  TRegistry::SetBaseFolder(NotAFolder + "/inside");
  auto* Doomed = new TccColorButton(F);
  Doomed->SetName("btn2");
  Doomed->SetCustomColorsKey("Software\\Survey\\Test");
  QueueDialogAnswer(IDOK);
  EXPECT_NO_THROW(delete Doomed);
  TRegistry::SetBaseFolder("");
  std::remove(NotAFolder.c_str());
  ASSERT_FALSE(ShownDialogs().empty());
  EXPECT_EQ(ShownDialogs().back().Kind, "MessageBox");
}

TEST_F(ColorButton, TheSwatchShowsTheColourAndADisabledButtonItsPattern) {
  B->SetColor(clRed);
  Application->ProcessMessages();
  auto Image = GetWindowImage(B->Handle());
  // 45 x 22: swatch (6, 5)-(29, 17), separator at 32, arrow from 34.
  EXPECT_EQ(PixelAt(Image, 6, 5), ColorToRGB(clWindowFrame));
  EXPECT_EQ(PixelAt(Image, 15, 10), 0x0000FFu);
  EXPECT_EQ(PixelAt(Image, 28, 16), ColorToRGB(clWindowFrame));
  EXPECT_EQ(PixelAt(Image, 32, 8), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(Image, 33, 8), ColorToRGB(clBtnHighlight));
  // The arrow: its widest row (5 pixels) black, the olive background gone.
  const Integer ArrowTop = 5 + 12 / 2 - 5 / 2;
  for (Integer X = 35; X < 40; ++X) EXPECT_EQ(PixelAt(Image, X, ArrowTop + 1), 0u) << X;
  EXPECT_EQ(PixelAt(Image, 34, ArrowTop + 1), ColorToRGB(clBtnFace));

  B->SetEnabled(false);
  Application->ProcessMessages();
  Image = GetWindowImage(B->Handle());
  // Inside the swatch's frame run black diagonals, repeating every four pixels: (9, 6) sums to 15,
  // and 15 % 4 = 3, so it is black, while (10, 6) shows the button face.
  for (Integer Y = 6; Y < 16; ++Y)
    for (Integer X = 7; X < 28; ++X)
      ASSERT_EQ(PixelAt(Image, X, Y), (X + Y) % 4 == 3 ? 0u : static_cast<COLORREF>(ColorToRGB(clBtnFace)))
          << X << "," << Y;
  EXPECT_EQ(PixelAt(Image, 37, ArrowTop + 1), 0x808080u) << "the grey arrow";
}

TEST_F(ColorButton, AFlatButtonShowsItsFrameOnlyUnderTheMouse) {
  B->SetFlat(true);
  auto* Other = new TEdit(F);
  Other->SetParent(F);
  Other->SetBounds(100, 100, 80, 21);
  Other->SetFocus();  // a focused button keeps its frame
  // The pointer starts off the button, so the highlight found later at the corner pixel can only
  // come from moving onto it.
  MoveTo(F, 300, 200);
  Application->ProcessMessages();
  EXPECT_EQ(PixelAt(GetWindowImage(B->Handle()), 0, 0), ColorToRGB(clBtnFace));
  MoveTo(B, 10, 10);
  Application->ProcessMessages();
  EXPECT_EQ(PixelAt(GetWindowImage(B->Handle()), 0, 0), ColorToRGB(clBtnHighlight));
}

}  // namespace
