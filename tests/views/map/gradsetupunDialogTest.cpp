// The "Color palette" dialog, driven by the mouse and keys on its strip, and
// the palette files it reads and writes.
#include "views/map/gradsetupun.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "tests/views/map/MapDialogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>

namespace {

// Drives a gradient palette editor with synthesized mouse and key messages, then reads the result
// straight from the palette being edited. The fixture owns that palette and the form holds a
// pointer to it, so a click on the form shows up in the fixture's colours and positions without a
// copying step. Positions run from 0 to 100 and are turned into pixel columns by the form's own
// mapping, so the tests do not depend on the strip's width. Answers to file dialogs and questions
// have to be queued before the click that opens them. The tests at the end call the file readers
// and the writer directly, with no form.
void ControlsClick(TControl* C, Integer X, Integer Y) {
  const TPoint P = C->ClientToScreen({X, Y});
  SendMouseInput(WM_MOUSEMOVE, P);
  SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
  SendMouseInput(WM_LBUTTONUP, P);
  Application->ProcessMessages();
}

// The form points into P, so P is declared before D and outlives it. Tests may replace P's stops
// while the form is open.
class ColourPaletteDialog : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterMapDialogs();
    ClearDialogAnswers();
    ClearShownDialogs();
    P.Colors = {clRed, clWhite, clBlue};
    P.Positions = {0, 50, 100};
    D.reset(CreateForm<Tgradfrmsetup>(nullptr));
    D->SetBounds(100, 100, 380, 490);
    D->FPalette = &P;
    D->Refresh();
    D->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    // A test that stops between press and release would otherwise leave the mouse captured for the
    // next one.
    ReleaseCapture();
    D.reset();
    ClearDialogAnswers();
  }
  // The strip's pixel column of a position, and the mouse there (above the
  // gradient, among the markers, unless Y says otherwise).
  Integer At(Double Position) const { return D->StripX(Position); }
  TPoint Screen(Integer X, Integer Y) const { return D->Image1->ClientToScreen({X, Y}); }
  void Move(Integer X, Integer Y = 5, WPARAM Keys = 0) { SendMouseInput(WM_MOUSEMOVE, Screen(X, Y), Keys); }
  void Press(Integer X, Integer Y = 5, WPARAM Keys = MK_LBUTTON) {
    // The pointer is brought to the spot first, as a real mouse would be. The move carries Ctrl
    // but not the button, which is not down yet.
    Move(X, Y, Keys & MK_CONTROL);
    SendMouseInput(WM_LBUTTONDOWN, Screen(X, Y), Keys);
  }
  void Release(Integer X, Integer Y = 5) { SendMouseInput(WM_LBUTTONUP, Screen(X, Y)); }
  void Click(Integer X, Integer Y = 5, WPARAM Keys = MK_LBUTTON) {
    Press(X, Y, Keys);
    Release(X, Y);
  }

  TGradPalette P;
  std::unique_ptr<Tgradfrmsetup> D;
};

TEST_F(ColourPaletteDialog, StoredFormAndTheStripItDraws) {
  EXPECT_EQ(D->Caption(), "Color palette");
  EXPECT_EQ(D->ComboBox1->Items()->Count(), 6);
  EXPECT_EQ(D->ComboBox1->ItemIndex(), 5);
  EXPECT_EQ(D->ComboBox1->Text(), "Standart");
  EXPECT_EQ(D->ExtStringGrid1->ColCount(), 16);
  EXPECT_EQ(D->ExtStringGrid1->RowCount(), 16);
  // Every swatch in sight, from the first.
  EXPECT_EQ(D->ExtStringGrid1->TopRow(), 0);
  EXPECT_EQ(D->ExtStringGrid1->LeftCol(), 0);
  EXPECT_EQ(D->ExtStringGrid1->VisibleColCount(), 16);
  EXPECT_EQ(D->ExtStringGrid1->VisibleRowCount(), 16);
  EXPECT_EQ(D->OpenDialog1->Filter(), "Color scale files|*.csf;*.clr");
  EXPECT_EQ(D->SaveDialog1->Filter(), "Color scale files|*.csf");
  // The swatches, with the cells that paint them.
  EXPECT_EQ(SwatchColors()[0], clWhite);
  EXPECT_EQ(SwatchColors()[6], clRed);
  EXPECT_EQ(SwatchColors()[255], clBlack);
  // A swatch's index is row * 16 + column, so this colour sits in row 7, column 14, which is index
  // 126. Colours are written blue, green, red: 0x501900 is blue 0x50, green 0x19, red 0.
  EXPECT_EQ(D->IndexOfSwatch(static_cast<TColor>(0x501900)), 7 * 16 + 14);
  EXPECT_EQ(D->IndexOfSwatch(static_cast<TColor>(0x123456)), -1);
  TBrush Brush;
  D->ExtStringGrid1GetCellColor(nullptr, 15, 15, {}, &Brush, nullptr);
  EXPECT_EQ(Brush.Color(), clBlack);

  TBitmap* B = D->Image1->Picture()->Bitmap();
  // Sampled near the lower edge, where the gradient is clear of the markers along the top.
  const Integer Bottom = B->Height() - 2;
  // Each channel may be off by 8, because the samples at the ends lie two pixels inside the strip,
  // where the blend towards white has already begun.
  auto Near = [&](Integer X, COLORREF Want) {
    const COLORREF Got = static_cast<COLORREF>(ColorToRGB(B->Canvas()->Pixels(X, Bottom)));
    return std::abs(GetRValue(Got) - GetRValue(Want)) <= 8 && std::abs(GetGValue(Got) - GetGValue(Want)) <= 8 &&
           std::abs(GetBValue(Got) - GetBValue(Want)) <= 8;
  };
  EXPECT_TRUE(Near(At(0) + 2, RGB(255, 0, 0))) << "red at the left end";
  EXPECT_TRUE(Near(At(100) - 2, RGB(0, 0, 255))) << "blue at the right end";
  EXPECT_TRUE(Near(At(50), RGB(255, 255, 255))) << "white in the middle";
  // Stop 0 is selected: its marker is outlined red, the others grey.
  EXPECT_EQ(ColorToRGB(B->Canvas()->Pixels(At(0), 1)) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(ColorToRGB(B->Canvas()->Pixels(At(50), 1)) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(ColorToRGB(B->Canvas()->Pixels(At(50), 4)) & 0xFFFFFF, 0xC0C0C0u) << "filled silver";
}

TEST_F(ColourPaletteDialog, CtrlClickAddsTheColourBetweenStopsAndRemovesInnerStopsOnly) {
  // Taken before the click, which changes P. At(25) is a whole pixel column, so the colour is
  // computed for the position that column really stands for: column 10 is position 0 and the span
  // is 100. With a span of 350, say, 25 falls at 97.5, and column 97 means 24.86.
  const TColor Between = P.ColorAt(100.0 * (At(25) - 10) / D->StripSpan());
  Click(At(25), 5, MK_LBUTTON | MK_CONTROL);
  ASSERT_EQ(P.Colors.size(), 4u);
  EXPECT_EQ(P.Colors[1], Between);
  EXPECT_NEAR(P.Positions[1], 25, 0.5);
  EXPECT_EQ(D->SelectedStop, 1) << "the added stop is selected";

  // The first and the last stop stay.
  Click(At(0), 5, MK_LBUTTON | MK_CONTROL);
  Click(At(100), 5, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(P.Colors.size(), 4u);

  // An inner stop goes; the one after it is selected.
  Click(At(25), 5, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(P.Colors, (arofintM{clRed, clWhite, clBlue}));
  // Index 1 now means white, which moved down from index 2 when the added stop went.
  EXPECT_EQ(D->SelectedStop, 1);
}

TEST_F(ColourPaletteDialog, ADraggedStopPassesItsNeighbourAndStaysDragged) {
  P.Colors = {clRed, clLime, clYellow, clBlue};
  P.Positions = {0, 30, 60, 100};
  // P was replaced without the form knowing, so the strip is redrawn to match.
  D->DrawStrip();
  Press(At(30));
  EXPECT_EQ(D->DraggedStop, 1);
  // Going past yellow at 60 swaps the two stops, which keeps the positions ascending. The dragged
  // and the selected index move from 1 to 2 with the lime stop; if they stayed at 1, the next move
  // would drag yellow.
  Move(At(75), 5, MK_LBUTTON);
  EXPECT_EQ(P.Colors, (arofintM{clRed, clYellow, clLime, clBlue}));
  EXPECT_EQ(D->DraggedStop, 2);
  EXPECT_EQ(D->SelectedStop, 2);
  Move(At(80), 5, MK_LBUTTON);
  EXPECT_EQ(P.Colors[2], clLime);
  EXPECT_NEAR(P.Positions[2], 80, 0.5);
  Release(At(80));
  EXPECT_EQ(D->DraggedStop, -1);
  // The end stops are selected, never dragged.
  Press(At(0));
  Move(At(20), 5, MK_LBUTTON);
  Release(At(20));
  EXPECT_EQ(P.Positions[0], 0);
  EXPECT_EQ(D->SelectedStop, 0);
}

TEST_F(ColourPaletteDialog, ClicksAwayFromTheMarkersSelectNothingNew) {
  // The middle stop is selected first, so that a wrong hit on stop 0 by the clicks below would
  // show as a change.
  Click(At(50));
  ASSERT_EQ(D->SelectedStop, 1);
  Click(At(50) + 7);  // beyond 5 pixels
  Click(At(0), 20);   // on the gradient, below the markers
  EXPECT_EQ(D->SelectedStop, 1);
  EXPECT_EQ(P.Colors.size(), 3u);
  // The swatch grid shows the selected stop's colour.
  Click(At(0));
  // The grid's current cell is turned back into a swatch index: red is 6, so row 0, column 6.
  EXPECT_EQ(D->ExtStringGrid1->Row() * 16 + D->ExtStringGrid1->Col(), D->IndexOfSwatch(clRed));
  // A swatch clicked colours the selected stop.
  const TRect Black = D->ExtStringGrid1->CellRect(15, 15);
  ControlsClick(D->ExtStringGrid1, (Black.Left + Black.Right) / 2, (Black.Top + Black.Bottom) / 2);
  EXPECT_EQ(P.Colors[0], clBlack);
}

TEST_F(ColourPaletteDialog, DeleteRemovesTheSelectedInnerStopAndSelectsTheNext) {
  P.Colors = {clRed, clLime, clYellow, clBlue};
  P.Positions = {0, 30, 60, 100};
  Click(At(30));
  D->SetFocus();
  SendKeyStroke(VK_DELETE);
  Application->ProcessMessages();
  EXPECT_EQ(P.Colors, (arofintM{clRed, clYellow, clBlue}));
  // The index stays 1 but now means yellow, the stop that followed the deleted one.
  EXPECT_EQ(D->SelectedStop, 1);
  Click(At(100));
  SendKeyStroke(VK_DELETE);
  Application->ProcessMessages();
  EXPECT_EQ(P.Colors.size(), 3u) << "the last stop stays";
}

TEST_F(ColourPaletteDialog, PresetsReplaceTheStopsSpreadEvenly) {
  D->ComboBox1->SetItemIndex(2);
  // Called directly, so the test does not rely on the assignment above raising the change event.
  D->ComboBox1Change(nullptr);
  EXPECT_EQ(P.Colors, (arofintM{clWhite, clBlack}));
  EXPECT_EQ(P.Positions, (arofdoubleM{0, 100}));
  D->ComboBox1->SetItemIndex(5);
  D->ComboBox1Change(nullptr);
  EXPECT_EQ(P.Colors, (arofintM{0x501900, 0xFF5725, 0x00B900, 0x00FFFF, 0x4848FF, 0xFF00FF}));
  // Six colours leave five gaps of 100 / 5 = 20; the two of the grey preset sit at 0 and 100.
  EXPECT_EQ(P.Positions, (arofdoubleM{0, 20, 40, 60, 80, 100}));
}

// Opened as the levels dialog opens it, the palette changed by a preset,
// then closed: Escape puts the palette back as it was, the close box keeps
// the change.
TEST_F(ColourPaletteDialog, EscapeClosesWithThePaletteAsItWasTheCloseBoxKeepsIt) {
  // EditGradPalette is answered with a form of its own, so the fixture's form is put away first.
  D.reset();
  for (const bool Escape : {true, false}) {
    TGradPalette Edited;
    Edited.Colors = {clRed, clWhite, clBlue};
    Edited.Positions = {0, 50, 100};
    TDialogAnswer A;
    // The answer supplies no result, so the form has to close itself through Escape or its close
    // box.
    A.Result = mrNone;
    A.Action = [Escape](TObject* Form) {
      auto* F = dynamic_cast<Tgradfrmsetup*>(Form);
      ASSERT_NE(F, nullptr);
      F->ComboBox1->SetItemIndex(2);  // "Gray scale"
      F->ComboBox1Change(nullptr);
      F->SetFocus();
      Application->ProcessMessages();
      if (Escape) SendKeyStroke(VK_ESCAPE);
      else F->Close();
      Application->ProcessMessages();
      EXPECT_NE(F->ModalResult(), mrNone) << (Escape ? "Escape" : "close box") << " closes it";
    };
    QueueDialogAnswer(A);
    // The return value says whether the change was kept, so it is false after Escape.
    EXPECT_EQ(EditGradPalette(Edited), !Escape);
    if (Escape) {
      EXPECT_EQ(Edited.Colors, (arofintM{clRed, clWhite, clBlue}));
      EXPECT_EQ(Edited.Positions, (arofdoubleM{0, 50, 100}));
    } else {
      EXPECT_EQ(Edited.Colors, (arofintM{clWhite, clBlack}));
    }
  }
}

TEST_F(ColourPaletteDialog, ANarrowWindowStillDrawsAndMapsTheMouse) {
  // So narrow a window could leave the strip no width at all, and turning a pixel into a
  // percentage divides by the span. The minimum span keeps that result finite.
  D->SetBounds(100, 100, 24, 120);
  Application->ProcessMessages();
  D->DrawStrip();
  EXPECT_GE(D->StripSpan(), Tgradfrmsetup::MinStripSpan);
  // Column 5 lies left of position 0, which is at column 10. The handlers are called directly
  // because the columns used here may lie outside the shrunken window.
  D->Image1MouseMove(nullptr, {}, 5, 5);
  EXPECT_TRUE(std::isfinite(D->MousePercentX));
  D->Image1MouseMove(nullptr, {}, At(50), 5);
  D->Image1MouseDown(nullptr, mbLeft, {}, At(50), 5);
  EXPECT_EQ(D->SelectedStop, 1);
}

TEST_F(ColourPaletteDialog, PalettesSavedAndLoadedThroughTheDialogs) {
  const std::string Folder = TestTempFolder("palette_dialog");
  // The stops include a system colour, which is a negative integer, and positions without an exact
  // decimal form, to test what the file's text preserves.
  P.Colors = {clRed, static_cast<Integer>(clBtnFace), 0x123456, clBlue};
  P.Positions = {0, 100.0 / 3, 200.0 / 3 + 1e-9, 100};
  // The name has no extension; the save adds ".csf".
  QueueDialogAnswer(IDOK, Folder + "/mine");
  D->SpeedButton2->Click();
  const std::string File = Folder + "/mine.csf";
  ASSERT_TRUE(FileExists(File));

  // Replacing asks first; "No" keeps the file.
  const arofintM SavedColors = P.Colors;
  const arofdoubleM SavedPositions = P.Positions;
  // Changed so that a file overwritten despite the "No" would load lime here.
  P.Colors[1] = clLime;
  QueueDialogAnswer(IDOK, File);
  // Answers are used in the order queued: the file name first, then the question about replacing.
  QueueDialogAnswer(IDNO);
  D->SpeedButton2->Click();
  P.Colors = {clBlack, clWhite};
  P.Positions = {0, 100};
  QueueDialogAnswer(IDOK, File);
  D->SpeedButton1->Click();
  EXPECT_EQ(P.Colors, SavedColors);
  ASSERT_EQ(P.Positions.size(), SavedPositions.size());
  // The file keeps 15 significant digits, so 100 / 3 comes back as 33.3333333333333, off by about
  // 3e-14 and well within the 1e-12 allowed.
  for (size_t I = 0; I < P.Positions.size(); ++I)
    EXPECT_NEAR(P.Positions[I], SavedPositions[I], 1e-14 * 100) << I;

  // A file of another kind is not read, and the user hears so.
  QueueDialogAnswer(IDOK, Folder + "/mine.txt");
  // The content would be a valid palette, so the refusal can come only from the file's extension.
  std::ofstream(Folder + "/mine.txt") << "2\n0 0\n255 100\n";
  D->SpeedButton1->Click();
  EXPECT_EQ(P.Colors, SavedColors);
  EXPECT_NE(LastMessage().find("mine.txt"), std::string::npos) << LastMessage();
}

TEST_F(ColourPaletteDialog, ASaveOverAFileWithASecondNameSaysThatNameKeepsTheOldContent) {
  ExpectSaveTellsTheSecondNameKeepsTheOldContent(TestTempFolder("palette_dialog") + "/linked.csf",
                                                 "Palette saved to linked.csf", [this] { D->SpeedButton2->Click(); });
}

TEST(PaletteFiles, TheExampleFileAndSpectra) {
  TGradPalette P;
  P.Colors = {clWhite, clBlack};
  const std::string File = TestTempFolder("palette_files") + "/example.csf";
  // No positions are set here, yet the file gets 0 and 100 for the two colours.
  WritePaletteFile(File, P);
  // Binary mode keeps the carriage returns that the comparison expects.
  std::ifstream In(File, std::ios::binary);
  const std::string Text((std::istreambuf_iterator<char>(In)), {});
  EXPECT_EQ(Text, "2\r\n16777215  0.00000000000000E+0000\r\n0  1.00000000000000E+0002\r\n");

  // A colour line is a leading number, then red, green and blue. The leading number is not the
  // position as it stands: 5 and 6 become 0 and 100, and a lone colour gets 0. Channels keep their
  // low byte, so 256 gives 0, -1 gives 255 and 2.5 gives 2, which makes 0x02FF00. Headings before
  // the first colour and blank lines are passed over.
  const struct {
    const char* Text;
    arofintM Colors;
    arofdoubleM Positions;
  } Spectra[] = {
      {"ColorMap 1 1\n0 255 0 0\n1 0 255 0\n2 0 0 255\n\n3 1 2 3\n4 255 255 255\n", {0x0000FF, 0x00FF00, 0xFF0000, 0x030201, 0xFFFFFF},
       {0, 25, 50, 75, 100}},
      {"7 10 20 30\n", {0x1E140A}, {0}},
      {"5 256 -1 2.5\n6 0 0 0\n", {0x02FF00, 0}, {0, 100}},
  };
  for (const auto& S : Spectra) {
    TGradPalette Q;
    ReadSpectrumPaletteText(S.Text, "s.clr", Q);
    EXPECT_EQ(Q.Colors, S.Colors) << S.Text;
    EXPECT_EQ(Q.Positions, S.Positions) << S.Text;
  }
}

TEST(PaletteFiles, BadFilesNameTheLineAndLeaveThePaletteAsItWas) {
  const struct {
    const char* Text;
    const char* Says;
  } Cases[] = {
      {"", "empty"},
      {"two\n1 0\n", "line 1"},
      {"0\n", "line 1"},
      {"3\n255 0\n0 100\n", "line 1"},
      {"2\n255 0\n0\n", "line 3"},
      {"2\n255 0\nblack 100\n", "line 3"},
      {"2\n16777216 0\n0 100\n", "line 2"},
      {"2\n1.5 0\n0 100\n", "line 2"},
      {"2\n255 0\n0 100.5\n", "line 3"},
      {"2\n255 -1\n0 100\n", "line 2"},
      // A mistyped number would move the position into the colour's place.
      {"2\n255 0\nO 100 50\n", "line 3: \"O\" is not a number"},
  };
  for (const auto& C : Cases) {
    TGradPalette P;
    P.Colors = {clRed, clBlue};
    P.Positions = {0, 100};
    try {
      ReadPaletteText(C.Text, "bad.csf", P);
      ADD_FAILURE() << "read: " << C.Text;
    } catch (const EConvertError& E) {
      const std::string Said = E.Message();
      EXPECT_NE(Said.find("bad.csf"), std::string::npos) << Said;
      EXPECT_NE(Said.find(C.Says), std::string::npos) << Said;
    }
    // A reader that filled the palette while still parsing would leave the good first colour of a
    // bad file behind.
    EXPECT_EQ(P.Colors, (arofintM{clRed, clBlue})) << C.Text;
    EXPECT_EQ(P.Positions, (arofdoubleM{0, 100})) << C.Text;
  }
  TGradPalette P;
  EXPECT_THROW(ReadSpectrumPaletteText("1 2 3\n", "none.clr", P), EConvertError);
  // A colour line short of a number, or with one that is not finite, is not
  // left out without a word.
  for (const char* Text : {"ColorMap 1 1\n0 255 0 0\n1 255 0\n", "0 255 0 0\nheader\n1 0 0 0\n",
                           "0 255 0 0\n1 inf 0 0\n", "0 255 0 0\n1 nan 0 0\n",
                           "0 255 0 0\n1 2S5 0 0 7\n"}) {
    try {
      // Text that passes as a heading before the first colour is an error after it. In the last
      // case dropping "2S5" would still leave four numbers, with 7 taken as blue, so the bad field
      // itself has to be refused.
      ReadSpectrumPaletteText(Text, "short.clr", P);
      ADD_FAILURE() << "read: " << Text;
    } catch (const EConvertError& E) {
      EXPECT_NE(E.Message().find("short.clr, line "), std::string::npos) << E.Message();
      EXPECT_NE(E.Message().find("a colour needs four numbers"), std::string::npos) << E.Message();
    }
  }
  // A system colour is a colour value.
  ReadPaletteText("1\r\n-16777201 0\r\n", "system.csf", P);
  EXPECT_EQ(P.Colors, (arofintM{static_cast<Integer>(clBtnFace)}));
}

}  // namespace
