// "Edit levels" and "Automatic": the level grid, typed levels refused out of
// order, colours chosen by right clicks, the automatic spread and level
// files through answered dialogs.
#include "views/map/contsetun.h"

#include "grid/control/ExtGrid.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "survey/Supermath2d.h"
#include "tests/views/map/MapDialogTestSupport.h"
#include "views/map/gradsetupun.h"
#include "views/map/mimalevun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

TEST(AutomaticLevels, SpreadAndRounded) {
  const struct {
    Double Min, Max;
    bool Log;
    size_t Count;
    bool Taken;
    std::vector<Double> Want;
  } Cases[] = {
      {1, 1000, true, 4, true, {1, 10, 100, 1000}},
      {-10, 10, false, 3, true, {-10, 0, 10}},
      {-10, 10, false, 4, true, {-10, 0, 3, 10}},  // -3.33 lies between -10 and 3: 0
      {0, 100, false, 5, true, {0, 20, 50, 80, 100}},  // steps of 10 for gaps of 25, halves to even
      {0, 10, true, 3, false, {}},                   // no logarithm of 0
      {5, 5, false, 3, false, {}},
      {6, 5, false, 3, false, {}},
      {1, NoDataValue, false, 3, false, {}},
      {2.5, 7, false, 1, true, {2.5}},               // a single level is the minimum
      // A span beyond the largest double: its ends, and levels a 20th of
      // it (9.5e306 .. 1e307) apart.
      {-1e308, 1e308, false, 2, true, {-1e308, 1e308}},
      {-1e308, 1e308, false, 5, true, {-1e308, -5e307, 0, 5e307, 1e308}},
      {-1e308, 1e308, false, 21, true, {-1e308, -9e307, -8e307, -7e307, -6e307, -5e307, -4e307, -3e307, -2e307,
                                         -1e307, 0, 1e307, 2e307, 3e307, 4e307, 5e307, 6e307, 7e307, 8e307,
                                         9e307, 1e308}},
  };
  for (const auto& C : Cases) {
    std::vector<Double> Levels(C.Count, -1);
    EXPECT_EQ(SpreadLevels(C.Min, C.Max, C.Log, Levels), C.Taken) << C.Min << ".." << C.Max;
    EXPECT_EQ(Levels, C.Taken ? C.Want : std::vector<Double>(C.Count, -1)) << C.Min << ".." << C.Max;
  }
}

class EditLevelsDialog : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterMapDialogs();
    ClearDialogAnswers();
    ClearShownDialogs();
    D.reset(CreateForm<Tcontsetfrm>(nullptr));
    D->SetBounds(100, 100, 340, 300);
    D->FLevels = {10, 20, 30};
    D->FFillColors = {0x000001, 0x000002, 0x000003, 0x000004};
    D->FLineColors = {0x000100, 0x000200, 0x000300};
    D->FLevelLines = {true, false, true};
    D->FLevelCount = 3;
    D->FFillPalette = &Fill;
    D->FLinePalette = &Line;
    D->FillGrid();
    D->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    D.reset();
    ClearDialogAnswers();
  }
  TExtStringGrid* G() const { return D->ExtStringGrid1; }
  // A press of Button at (X, Y) in cell (ACol, ARow), Y measured from the cell's top.
  void PressIn(Integer ACol, Integer ARow, UINT Message, Integer Y = -1) {
    const TRect R = G()->CellRect(ACol, ARow);
    const TPoint P = G()->ClientToScreen({(R.Left + R.Right) / 2, Y < 0 ? (R.Top + R.Bottom) / 2 : R.Top + Y});
    SendMouseInput(WM_MOUSEMOVE, P);
    SendMouseInput(Message, P, Message == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON);
    SendMouseInput(Message == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, P);
    Application->ProcessMessages();
  }
  TGradPalette Fill, Line;
  std::unique_ptr<Tcontsetfrm> D;
};

TEST_F(EditLevelsDialog, StoredFormAndTheGridItFills) {
  EXPECT_EQ(D->Caption(), "Edit levels");
  EXPECT_EQ(D->SpeedButton2->Hint(), "Load levels from file");
  EXPECT_EQ(D->SpeedButton1->Hint(), "Save levels to file");
  EXPECT_EQ(D->OpenDialog1->Filter(), "Level files[*.lvl, *.clr]|*.lvl;*.lev;*.clr");
  EXPECT_EQ(D->SaveDialog1->Filter(), "Levels files|*.lvl");
  EXPECT_EQ(D->FNamedColours.size(), 99u);
  EXPECT_EQ(G()->RowCount(), 4);
  EXPECT_EQ(G()->RawCellText(4, 0), "L_visible");
  EXPECT_EQ(G()->RawCellText(0, 3), "3");
  EXPECT_EQ(G()->RawCellText(3, 2), "20");
  bool State = true;
  EXPECT_TRUE(G()->GetCellCheckState(4, 2, State));
  EXPECT_FALSE(State);
  bool CanEdit = false;
  D->ExtStringGrid1CanEditCell(nullptr, 1, 3, CanEdit);
  EXPECT_TRUE(CanEdit);
  D->ExtStringGrid1CanEditCell(nullptr, 1, 1, CanEdit);
  EXPECT_FALSE(CanEdit);
  D->FLevels = {0.0123, 20, 30};
  D->FillGrid();
  EXPECT_EQ(G()->RawCellText(3, 1), "0.012");
  EXPECT_EQ(G()->RawCellText(3, 2), "20");

  // Each band cell shows the band below its level over the band above it;
  // the isoline cell a line in the level's colour.
  G()->Repaint();
  auto Img = CaptureControlImage(G());
  const TRect B = G()->CellRect(1, 2), L = G()->CellRect(2, 2);
  const Integer X = (B.Left + B.Right) / 2;
  EXPECT_EQ(Img->GetColor(X, B.Top + 3), ColorToColorRef(static_cast<TColor>(0x000002)));
  EXPECT_EQ(Img->GetColor(X, B.Bottom - 3), ColorToColorRef(static_cast<TColor>(0x000003)));
  EXPECT_EQ(Img->GetColor((L.Left + L.Right) / 2, (L.Top + L.Bottom) / 2),
            ColorToColorRef(static_cast<TColor>(0x000200)));
}

TEST_F(EditLevelsDialog, TypedLevelsMustBeNumbersBetweenTheirNeighbours) {
  const struct {
    Integer Row;
    const char* Text;
    bool Valid;
    const char* Says;
  } Cases[] = {
      {2, "abc", false, "\"abc\" is not a number"},
      {2, "", false, "is not a number"},
      {2, "35", false, "between 10 and 30"},
      {2, "10", false, "between 10 and 30"},
      {1, "25", false, "below 20"},
      {3, "15", false, "above 20"},
      {2, "12,5", true, ""},
      {3, "1e3", true, ""},
  };
  for (const auto& C : Cases) {
    D->FLevels = {10, 20, 30};
    D->FChanged = false;
    ClearShownDialogs();
    std::string Value = C.Text;
    bool Valid = true;
    D->ExtStringGrid1CellValidate(nullptr, 3, C.Row, Value, Valid);
    EXPECT_EQ(Valid, C.Valid) << C.Text;
    EXPECT_EQ(D->FChanged, C.Valid) << C.Text;
    if (C.Valid) {
      EXPECT_EQ(D->FLevels[static_cast<size_t>(C.Row - 1)], TextToNumber(C.Text)) << C.Text;
    } else {
      EXPECT_EQ(D->FLevels, (arofdoubleM{10, 20, 30})) << C.Text;
      EXPECT_NE(LastMessage().find(C.Says), std::string::npos) << LastMessage();
    }
  }
  // The range names the neighbours exactly, not as the grid rounds them
  // (0.0123 shows as "0.012", which would itself be refused).
  D->FLevels = {0.0123, 0.02, 0.03};
  ClearShownDialogs();
  std::string Typed = "0.012";
  bool Taken = true;
  D->ExtStringGrid1CellValidate(nullptr, 3, 2, Typed, Taken);
  EXPECT_FALSE(Taken);
  EXPECT_NE(LastMessage().find("between 0.0123 and 0.03"), std::string::npos) << LastMessage();

  // Only the level column takes text.
  std::string Value = "1";
  bool Valid = true;
  D->ExtStringGrid1CellValidate(nullptr, 1, 1, Value, Valid);
  EXPECT_FALSE(Valid);
}

// Typed into the grid's own editor and committed with Enter: a refused
// level puts the shown text back, says the allowed range and reopens the
// editor on the cell; a taken one changes the level set.
TEST_F(EditLevelsDialog, LevelsTypedInTheGridAreRefusedOrTaken) {
  auto TypeLevel = [this](const std::u16string& Text) {
    G()->SetFocus();
    G()->FocusCell(3, 2, true);
    G()->ShowEditor();
    Application->ProcessMessages();
    ASSERT_TRUE(G()->EditorMode());
    SendKeyStroke('A', {VK_CONTROL});
    for (char16_t C : Text) SendKeyStroke(Word(C >= u'a' && C <= u'z' ? C - u'a' + 'A' : C), {}, std::u16string(1, C));
    SendKeyStroke(VK_RETURN);
    Application->ProcessMessages();
  };
  const struct {
    const char16_t* Text;
    const char* Says;
  } Refused[] = {{u"35", "level 2 must lie between 10 and 30"}, {u"x", "\"x\" is not a number"}};
  for (const auto& C : Refused) {
    ClearShownDialogs();
    TypeLevel(C.Text);
    EXPECT_EQ(G()->RawCellText(3, 2), "20");
    EXPECT_TRUE(G()->EditorMode()) << "the editor reopens on the refused cell";
    EXPECT_EQ(G()->Col(), 3);
    EXPECT_EQ(G()->Row(), 2);
    EXPECT_NE(LastMessage().find(C.Says), std::string::npos) << LastMessage();
    EXPECT_EQ(D->FLevels, (arofdoubleM{10, 20, 30}));
    EXPECT_FALSE(D->FChanged);
    G()->HideEditor();
  }
  ClearShownDialogs();
  TypeLevel(u"25");
  EXPECT_EQ(D->FLevels, (arofdoubleM{10, 25, 30}));
  EXPECT_TRUE(D->FChanged);
  EXPECT_EQ(G()->RawCellText(3, 2), "25");
  EXPECT_EQ(LastMessage(), "");
}

// Closing the dialog takes a level still open in the editor; a refused one
// keeps the dialog open.
TEST_F(EditLevelsDialog, ClosingTakesTheLevelLeftInTheEditor) {
  auto TypeAndClose = [this](const std::u16string& Text) {
    G()->SetFocus();
    G()->FocusCell(3, 2, true);
    G()->ShowEditor();
    Application->ProcessMessages();
    ASSERT_TRUE(G()->EditorMode());
    SendKeyStroke('A', {VK_CONTROL});
    for (char16_t C : Text) SendKeyStroke(Word(C), {}, std::u16string(1, C));
    D->Close();
    Application->ProcessMessages();
  };
  ClearShownDialogs();
  TypeAndClose(u"35");
  EXPECT_TRUE(D->Visible()) << "a refused level keeps the dialog";
  EXPECT_NE(LastMessage().find("between 10 and 30"), std::string::npos) << LastMessage();
  EXPECT_EQ(D->FLevels, (arofdoubleM{10, 20, 30}));
  G()->HideEditor();
  TypeAndClose(u"25");
  EXPECT_FALSE(D->Visible());
  EXPECT_EQ(D->FLevels, (arofdoubleM{10, 25, 30}));
  EXPECT_TRUE(D->FChanged);
}

// A level whose editor closed (Enter on the desktop writes the text into
// the cell, the grid takes it when the cell is left) counts when the
// dialog closes, by its close box or Escape: no way of closing loses it.
TEST_F(EditLevelsDialog, ALevelWrittenIntoItsCellIsTakenHoweverTheDialogCloses) {
  for (const bool Escape : {false, true}) {
    D->FLevels = {10, 20, 30};
    D->FChanged = false;
    D->FillGrid();
    if (!D->Visible()) D->Show();
    G()->SetFocus();
    G()->FocusCell(3, 2, true);
    G()->ShowEditor();
    Application->ProcessMessages();
    ASSERT_TRUE(G()->EditorMode());
    SendKeyStroke('A', {VK_CONTROL});
    for (char16_t C : std::u16string(u"25")) SendKeyStroke(Word(C), {}, std::u16string(1, C));
    G()->HideEditor();
    Application->ProcessMessages();
    ASSERT_EQ(G()->RawCellText(3, 2), "25");
    if (Escape) {
      Word Key = VK_ESCAPE;
      D->FormKeyDown(D.get(), Key, {});
      bool CanClose = true;
      D->FormCloseQuery(D.get(), CanClose);
      EXPECT_TRUE(CanClose);
    } else {
      D->Close();
      Application->ProcessMessages();
      EXPECT_FALSE(D->Visible());
    }
    EXPECT_EQ(D->FLevels, (arofdoubleM{10, 25, 30})) << (Escape ? "Escape" : "close box");
    EXPECT_TRUE(D->FChanged);
  }
}

// The isoline switches toggle by a click on their box; a click on the
// header switches them all and leaves the rows in their order.
TEST_F(EditLevelsDialog, IsolineSwitchesToggleByMouse) {
  auto ClickBox = [this](Integer ARow) {
    const TRect R = G()->CellRect(4, ARow);
    const TPoint P = G()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    SendMouseInput(WM_MOUSEMOVE, P);
    SendMouseInput(WM_LBUTTONDOWN, P, MK_LBUTTON);
    SendMouseInput(WM_LBUTTONUP, P);
    Application->ProcessMessages();
  };
  ClickBox(2);
  EXPECT_EQ(D->FLevelLines, (arofboolM{true, true, true}));
  bool State = false;
  EXPECT_TRUE(G()->GetCellCheckState(4, 2, State));
  EXPECT_TRUE(State);
  ClickBox(1);
  EXPECT_EQ(D->FLevelLines, (arofboolM{false, true, true}));

  D->FLevels = {30, 20, 10};  // the grid would sort these if a header click sorted
  D->FillGrid();
  PressIn(4, 0, WM_LBUTTONDOWN);
  EXPECT_EQ(D->FLevelLines, (arofboolM{true, true, true}));
  EXPECT_EQ(G()->RawCellText(3, 1), "30");
  EXPECT_EQ(G()->RawCellText(0, 1), "1");
}

TEST_F(EditLevelsDialog, HeaderClicksSwitchEveryIsolineAndRightClicksChooseColours) {
  PressIn(4, 0, WM_LBUTTONDOWN);
  EXPECT_EQ(D->FLevelLines, (arofboolM{true, true, true}));
  PressIn(4, 0, WM_RBUTTONDOWN);
  EXPECT_EQ(D->FLevelLines, (arofboolM{false, false, false}));
  bool State = true;
  G()->GetCellCheckState(4, 3, State);
  EXPECT_FALSE(State);
  D->ExtStringGrid1CheckBoxClick(nullptr, 4, 2, true);
  EXPECT_EQ(D->FLevelLines, (arofboolM{false, true, false}));

  // Row 1's band cell: its lower half is band 1, its upper half band 0.
  QueueDialogAnswer(IDOK, "$00ABCDEF");
  PressIn(1, 1, WM_RBUTTONDOWN, G()->RowHeights(1) - 4);
  QueueDialogAnswer(IDOK, "$00123456");
  PressIn(1, 1, WM_RBUTTONDOWN, 3);
  QueueDialogAnswer(IDOK, "clRed");
  PressIn(2, 3, WM_RBUTTONDOWN);
  QueueDialogAnswer(IDCANCEL);
  PressIn(2, 1, WM_RBUTTONDOWN);
  EXPECT_EQ(D->FFillColors, (arofintM{0x123456, 0xABCDEF, 0x000003, 0x000004}));
  EXPECT_EQ(D->FLineColors, (arofintM{0x000100, 0x000200, clRed}));
}

TEST_F(EditLevelsDialog, HeaderRightClicksOpenThePaletteAndTheAutomaticSpread) {
  // The band palette, edited to grey: the bands follow it, as many as before.
  AnswerModal([](TObject* F) {
    auto* P = static_cast<Tgradfrmsetup*>(F);
    P->ComboBox1->SetItemIndex(2);
    P->ComboBox1Change(nullptr);
  });
  PressIn(1, 0, WM_RBUTTONDOWN);
  EXPECT_EQ(Fill.Colors, (arofintM{clWhite, clBlack}));
  EXPECT_EQ(D->FFillColors, (arofintM{0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000}));

  // "Automatic", preset with the first and last level, applied.
  std::string Preset;
  AnswerModal([&](TObject* F) {
    auto* A = static_cast<Tmimalevfrm*>(F);
    Preset = A->Edit3->Text() + " " + A->Edit1->Text();
    A->Edit3->SetText("1");
    A->Edit1->SetText("100");
    A->CheckBox1->SetChecked(true);
    A->Button1->Click();
  }, mrNone);
  PressIn(3, 0, WM_RBUTTONDOWN);
  EXPECT_EQ(Preset, "10 30");
  EXPECT_EQ(D->FLevels, (arofdoubleM{1, 10, 100}));
  EXPECT_TRUE(D->FChanged);
  EXPECT_EQ(G()->RawCellText(3, 3), "100");

  // Closed otherwise, or refused: nothing changes (refusals are explained).
  D->FChanged = false;
  AnswerModal([](TObject* F) { static_cast<Tmimalevfrm*>(F)->Edit1->SetText("5000"); }, mrCancel);
  PressIn(3, 0, WM_RBUTTONDOWN);
  ClearShownDialogs();
  AnswerModal([](TObject* F) { static_cast<Tmimalevfrm*>(F)->Edit3->SetText("500"); }, mrOk);
  PressIn(3, 0, WM_RBUTTONDOWN);
  EXPECT_EQ(D->FLevels, (arofdoubleM{1, 10, 100}));
  EXPECT_FALSE(D->FChanged);
  EXPECT_NE(LastMessage().find("below the maximal value"), std::string::npos) << LastMessage();
}

TEST_F(EditLevelsDialog, LevelFilesSavedAndLoadedThroughTheDialogs) {
  const std::string Folder = TestTempFolder("edit_levels");
  QueueDialogAnswer(IDOK, Folder + "/levels.txt");
  D->SpeedButton1->Click();
  const std::string File = Folder + "/levels.lvl";
  ASSERT_TRUE(FileExists(File));
  // Replacing asks first.
  D->FLevels = {1, 2, 3};
  QueueDialogAnswer(IDOK, File);
  QueueDialogAnswer(IDNO);
  D->SpeedButton1->Click();

  D->FLevels = {1, 2};
  D->FFillColors = {0, 0, 0};
  D->FLineColors = {0, 0};
  D->FLevelLines = {false, false};
  QueueDialogAnswer(IDOK, File);
  D->SpeedButton2->Click();
  EXPECT_TRUE(D->FChanged);
  EXPECT_EQ(D->FLevels, (arofdoubleM{10, 20, 30}));
  EXPECT_EQ(D->FLineColors, (arofintM{0x000100, 0x000200, 0x000300}));
  EXPECT_EQ(D->FFillColors, (arofintM{1, 2, 3, 3})) << "the band above the last level is not stored";
  EXPECT_EQ(D->FLevelLines, (arofboolM{true, false, true}));
  EXPECT_EQ(D->FLevelCount, 3);
  EXPECT_EQ(G()->RowCount(), 4);
  EXPECT_EQ(Fill.Colors, (arofintM{1, 2, 3, 3}));
  EXPECT_EQ(Fill.Positions, (arofdoubleM{0, 1.0 / 3 * 100, 2.0 / 3 * 100, 100}));
  EXPECT_EQ(Line.Colors, (arofintM{0x000100, 0x000200, 0x000300}));

  // A ".lev" file (the filter offers it) is not read: nothing changes, and the user hears why.
  std::ofstream(Folder + "/old.lev") << "LVL2\n'Level Flags LColor\n5 1 Red\n";
  D->FChanged = false;
  ClearShownDialogs();
  QueueDialogAnswer(IDOK, Folder + "/old.lev");
  D->SpeedButton2->Click();
  EXPECT_FALSE(D->FChanged);
  EXPECT_EQ(D->FLevels, (arofdoubleM{10, 20, 30}));
  EXPECT_EQ(Fill.Colors, (arofintM{1, 2, 3, 3}));
  EXPECT_NE(LastMessage().find("old.lev"), std::string::npos) << LastMessage();

  // A bad file names its line and changes nothing.
  std::ofstream(Folder + "/bad.lvl") << "LVL2\n'Level Flags LColor LStyle LWidth FFGColor\n5 1 Red Solid 0 Blue\nx 0 Red Solid 0 Blue\n";
  try {
    D->LoadLevelFile(Folder + "/bad.lvl");
    ADD_FAILURE() << "read";
  } catch (const EConvertError& E) {
    EXPECT_NE(E.Message().find("line 4"), std::string::npos) << E.Message();
  }
  EXPECT_EQ(D->FLevels, (arofdoubleM{10, 20, 30}));
}

// A level file's line styles are written back as it named them: the first
// level's ".1 in. Dash" came back "Solid".
TEST_F(EditLevelsDialog, ALevelsLineStyleComesBackFromASave) {
  const std::string Folder = TestTempFolder("level_styles");
  ASSERT_TRUE(D->LoadLevelFile(std::string(SURVEY_TEST_DATA) + "/map/dashed-isoline.lvl"));
  QueueDialogAnswer(IDOK, Folder + "/saved.lvl");
  D->SpeedButton1->Click();
  TMapLevelSet Back;
  ASSERT_TRUE(ReadLevelFile(Folder + "/saved.lvl", Back));
  EXPECT_EQ(Back.LineStyles, (std::vector<std::string>{".1 in. Dash", "Solid", ""}));
  EXPECT_EQ(Back.LineFlags, (std::vector<bool>{true, true, false}));
  // Shown again, a hidden level's isoline is drawn solid.
  D->FLevelLines[2] = true;
  QueueDialogAnswer(IDOK, Folder + "/saved.lvl");
  QueueDialogAnswer(IDYES);
  D->SpeedButton1->Click();
  ASSERT_TRUE(ReadLevelFile(Folder + "/saved.lvl", Back));
  EXPECT_EQ(Back.LineStyles, (std::vector<std::string>{".1 in. Dash", "Solid", "Solid"}));
}

TEST_F(EditLevelsDialog, ASaveOverAFileWithASecondNameSaysThatNameKeepsTheOldContent) {
  ExpectSaveTellsTheSecondNameKeepsTheOldContent(TestTempFolder("edit_levels") + "/linked.lvl",
                                                 "Levels saved to linked.lvl", [this] { D->SpeedButton1->Click(); });
}

TEST_F(EditLevelsDialog, EscapeClosesTheDialogUnlessItCancelsAnEdit) {
  G()->SetFocus();
  G()->FocusCell(3, 1, true);  // a level
  G()->ShowEditor();
  Application->ProcessMessages();
  ASSERT_TRUE(G()->EditorMode());
  Word Key = VK_ESCAPE;
  D->FormKeyDown(D.get(), Key, {});
  EXPECT_EQ(Key, VK_ESCAPE) << "the editor's Escape";
  EXPECT_EQ(D->ModalResult(), mrNone);
  G()->HideEditor();
  D->FormKeyDown(D.get(), Key, {});
  EXPECT_EQ(D->ModalResult(), mrCancel);
}

}  // namespace
