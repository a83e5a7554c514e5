// The colour grid and the drop-down palette window: streaming, selection by
// colour, mouse and keys, hints, the colour dialog and closing.
#include "UiTestSupport.h"
#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/Strings.h"
#include "ui/CBtnForm.h"
#include "ui/CCClrBn.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// Goes through the binary form, as WriteComponent produces it, and converts that to text. Without
// the rewind the conversion would start at the end of the stream and find nothing.
std::string WriteText(TComponent* Root) {
  TMemoryStream Binary;
  WriteComponent(&Binary, Root);
  Binary.SetPosition(0);
  TStringStream Text;
  ObjectBinaryToText(&Binary, &Text);
  return Text.DataString();
}

void ReadText(const std::string& Text, TComponent* Root) {
  TStringStream In(Text);
  ReadComponentFromStream(&In, Root);
}

// The numbers of a stored list "Name = ( ... )".
std::vector<long long> ListAfter(const std::string& Text, const std::string& Name) {
  // A missing name gives an empty list, which then fails the comparison in the test. Reading ends
  // at the first ")" after the opening bracket, or earlier at the first thing that is not a whole
  // number.
  const size_t At = Text.find(Name + " = (");
  if (At == std::string::npos) return {};
  const size_t Open = Text.find('(', At), Close = Text.find(')', Open);
  std::istringstream In(Text.substr(Open + 1, Close - Open - 1));
  std::vector<long long> Values;
  for (long long V; In >> V;) Values.push_back(V);
  return Values;
}

// Changes the first occurrence only. If From is not found the text comes back unaltered, without
// any sign of it.
std::string Replace(std::string S, const std::string& From, const std::string& To) {
  const size_t At = S.find(From);
  if (At != std::string::npos) S.replace(At, From.size(), To);
  return S;
}

// Column by column, five numbers to a column, with red in the low byte: the second number, 255, is
// red in cell (1, 2), and the sixth, 0, is black in cell (2, 1).
const std::vector<long long> DefaultPalette = {16777215, 255,      65280,   16711680, 12572607, 0,       127,
                                               32512,    8323072,  15712159, 12566463, 65535,    16776960, 16711935,
                                               15726591, 8355711,  32639,   8355584,  8323199,  10461087};

class ColorArray : public UiTest {};

TEST_F(ColorArray, TheDefaultGridStreamsColumnByColumnAndReadsBack) {
  TccColorButton B(nullptr);
  B.SetName("btn1");
  B.PaletteColors()->SetItems(3, 2, 0x123456);
  const std::string Text = WriteText(&B);
  EXPECT_NE(Text.find("PaletteColors.XSize = 4"), std::string::npos) << Text;
  EXPECT_NE(Text.find("PaletteColors.YSize = 5"), std::string::npos);
  std::vector<long long> Expected = DefaultPalette;
  // (3 - 1) * 5 + (2 - 1) = 11, the twelfth number, where the default list has 65535.
  Expected[(3 - 1) * 5 + (2 - 1)] = 0x123456;  // column 3, row 2
  EXPECT_EQ(ListAfter(Text, "PaletteColors.Colors"), Expected);
  EXPECT_EQ(ListAfter(Text, "CustomColors.Colors"), std::vector<long long>(16, 0xFFFFFF));

  TccColorButton Copy(nullptr);
  ReadText(Text, &Copy);
  EXPECT_TRUE(Copy.PaletteColors()->IsEqual(B.PaletteColors()));
}

TEST_F(ColorArray, ALongerListIsRefusedAndAShorterOneKeepsTheRest) {
  TccColorButton B(nullptr);
  B.SetName("btn1");
  const std::string Text = WriteText(&B);
  const std::string List = "PaletteColors.Colors = (";

  TccColorButton Long(nullptr);
  std::string Error;
  try {
    // The two extra numbers go in front of the 20 stored ones, so the list holds 22 values for 20
    // cells and reading it has to raise.
    ReadText(Replace(Text, List, List + " 1 2"), &Long);
  } catch (const Exception& E) {
    Error = E.Message();
  }
  EXPECT_NE(Error.find("Array index out of bounds"), std::string::npos) << Error;

  TccColorButton Short(nullptr);
  // The last cell gets a colour of its own before reading, to show that a short list leaves later
  // cells as they were and does not reset them to the defaults.
  Short.PaletteColors()->SetItems(4, 5, 0x0A0B0C);
  const size_t Open = Text.find(List) + List.size();
  // Keeps the text up to the opening bracket, puts in three numbers, and goes on after the
  // original closing bracket, so the rest of the component still reads normally.
  ReadText(Text.substr(0, Open) + " 1 2 3)" + Text.substr(Text.find(')', Open) + 1), &Short);
  EXPECT_EQ(Short.PaletteColors()->Items(1, 1), 1);
  EXPECT_EQ(Short.PaletteColors()->Items(1, 3), 3);
  EXPECT_EQ(Short.PaletteColors()->Items(1, 4), 0xFF0000) << "past the list: unchanged";
  EXPECT_EQ(Short.PaletteColors()->Items(4, 5), 0x0A0B0C);
}

TEST_F(ColorArray, PositionsOutsideTheGridRaiseAndSizesCompare) {
  TColorArrayClass A(4, 5), Other(4, 5), Wide(5, 4);
  // Both coordinates count from 1, so for 4 columns and 5 rows the cases lie one step outside each
  // edge. The single index likewise runs from 1 to 20.
  for (auto Bad : {std::pair{0, 1}, std::pair{5, 1}, std::pair{1, 0}, std::pair{1, 6}})
    EXPECT_THROW(A.Items(Bad.first, Bad.second), EColorArrayIndexError) << Bad.first << "," << Bad.second;
  EXPECT_THROW(A.ItemByIndex(0), EColorArrayIndexError);
  EXPECT_THROW(A.ItemByIndex(21), EColorArrayIndexError);
  A.SetItems(2, 3, 7);
  // The single index goes row by row, 2 + (3 - 1) * 4 = 10, while the stored list goes column by
  // column. Mixing the two orders up would address another cell.
  EXPECT_EQ(A.ItemByIndex(2 + (3 - 1) * 4), 7);

  EXPECT_TRUE(A.IsEqual(&A));
  EXPECT_FALSE(A.IsEqual(nullptr));
  EXPECT_FALSE(Other.IsEqual(&Wide)) << "same count, other shape";
  EXPECT_FALSE(A.IsEqual(&Other));
  Other.Assign(&A);
  EXPECT_TRUE(A.IsEqual(&Other));
  Wide.SetXSize(4);
  Wide.SetYSize(5);
  EXPECT_EQ(Wide.Items(4, 5), 0) << "a new size starts black";
}

// --------------------------------------------------------------------------
// The palette window, opened by itself on a form that owns it.

class Palette : public UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    Host = NewForm();
    Host->Show();
    // The host's activation settles before the palette takes it over.
    PumpUntil([this] { return GetActiveWindow() == Host->Handle() && Host->Active(); }, 500);
    Application->ProcessMessages();
    Application->AppActivated(true);  // the active state reached no form before this one
    // Noted before the palette exists, because it installs application handlers of its own; the
    // deactivation test compares against these after it has closed.
    HadDeactivate = static_cast<bool>(Application->OnDeactivate());
    HadShowHint = static_cast<bool>(Application->OnShowHint());
    P = CreateForm<TCCColorButtonPalette>(Host);
    P->SetBounds(200, 200, P->Width(), P->Height());
    P->SetOnColorSelected([this](TObject*, bool IsOther, TColor C) { Reports.push_back({IsOther, C}); });
    // The custom colours are copied during the close event, since the palette frees itself soon
    // afterwards and could not be asked later.
    P->SetOnPaletteClose([this](TObject* Sender) {
      ++Closes;
      ClosedCustom.Assign(static_cast<TCCColorButtonPalette*>(Sender)->CustomColors());
    });
    P->Show();
    Application->ProcessMessages();
  }
  struct TReport {
    bool IsOther;
    TColor Color;
    bool operator==(const TReport&) const = default;
  };
  TForm* Host = nullptr;
  // Owned by Host, and freed once messages are pumped after a close. From then on the pointer is
  // stale, so a test must not use it again without creating a new palette.
  TCCColorButtonPalette* P = nullptr;
  std::vector<TReport> Reports;
  Integer Closes = 0;
  bool HadDeactivate = false, HadShowHint = false;
  TColorArrayClass ClosedCustom{8, 2};
};

TEST_F(Palette, TheCurrentColourSelectsItsCellOrBecomesTheOtherColour) {
  P->SetCurrentColor(clWhite);
  EXPECT_EQ(P->SelectedCell(), (TPaletteCell{1, 1}));
  P->SetCurrentColor(clRed);
  EXPECT_EQ(P->SelectedCell(), (TPaletteCell{1, 2}));
  P->SetCurrentColor(0x123456);
  EXPECT_EQ(P->SelectedCell(), (TPaletteCell{1, 2})) << "the selection stays";
  EXPECT_EQ(P->OtherColor(), 0x123456);
}

TEST_F(Palette, TheWindowHasItsLayoutAndDrawsTheSelectionRaised) {
  // Cells are 18 pixels square, so four columns make 72. The five rows end at 90, the separator is
  // drawn at 93 and 94, and the Other button starts at 98. Cell {0, 0} stands for the other
  // colour, beside that button.
  EXPECT_EQ(P->ClientWidth(), 72);
  EXPECT_EQ(P->ClientHeight(), 121);
  EXPECT_EQ(P->OtherButton()->Top(), 98);
  EXPECT_EQ(P->OtherButton()->Width(), 50);
  EXPECT_EQ(P->CellRect({0, 0}), (TRect{53, 99, 71, 117}));
  P->SetCurrentColor(clRed);
  Application->ProcessMessages();
  const auto Image = GetWindowImage(P->Handle());
  // Cell (1, 2): highlighted rings; cell (2, 2): normal, sunken.
  EXPECT_EQ(PixelAt(Image, 0, 18), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(PixelAt(Image, 1, 19), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(Image, 9, 27), 0x0000FFu);
  EXPECT_EQ(PixelAt(Image, 19, 19), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(Image, 27, 27), 0x00007Fu);
  EXPECT_EQ(PixelAt(Image, 30, 93), ColorToRGB(clBtnShadow)) << "separator";
  EXPECT_EQ(PixelAt(Image, 30, 94), ColorToRGB(clBtnHighlight));
}

TEST_F(Palette, KeysMoveTheSelection) {
  const struct {
    TPaletteCell From;
    Word Key;
    TPaletteCell To;
  } Cases[] = {
      {{-1, -1}, VK_DOWN, {1, 1}},  // no selection: any key selects the first cell
      {{1, 1}, VK_UP, {1, 0}},      {{1, 0}, VK_LEFT, {1, 0}},  {{1, 0}, VK_RIGHT, {1, 0}},
      {{1, 0}, VK_UP, {1, 5}},      {{1, 5}, VK_DOWN, {1, 0}},  {{1, 0}, VK_DOWN, {1, 1}},
      {{1, 3}, VK_LEFT, {4, 3}},    {{4, 3}, VK_RIGHT, {1, 3}}, {{2, 3}, VK_RIGHT, {3, 3}},
  };
  for (const auto& C : Cases) {
    // The first case has to run on a fresh palette, as it relies on nothing being selected yet;
    // its negative row skips SelectCell. In the others, Up and Down pass through row 0 between
    // rows 5 and 1, while Left and Right wrap within a row and do nothing in row 0.
    if (C.From.Y >= 0) P->SelectCell(C.From);
    SendKeyStroke(C.Key);
    EXPECT_EQ(P->SelectedCell(), C.To) << "key " << C.Key << " from " << C.From.X << "," << C.From.Y;
  }
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(Closes, 0);
}

TEST_F(Palette, EnterReportsTheSelectionAndClosesEscapeClosesSilently) {
  // Moving the mouse is enough to select: x = 20 falls in the second 18-pixel column and y = 2 in
  // the first row.
  MoveTo(P, 20, 2);  // over cell (2, 1): black
  EXPECT_EQ(P->SelectedCell(), (TPaletteCell{2, 1}));
  SendKeyStroke(VK_RETURN, {}, u"\r");
  EXPECT_EQ(Reports, (std::vector<TReport>{{false, 0}}));
  EXPECT_EQ(Closes, 1);
  EXPECT_TRUE(P->ClosedByKey());
  EXPECT_TRUE(PumpUntil([this] { return Host->ComponentCount() == 0; })) << "freed after closing";

  // The first palette is gone, so P is replaced and its handlers are set again. Both palettes add
  // to the same counters: Escape raises Closes to 2 but leaves the single report from Return.
  P = CreateForm<TCCColorButtonPalette>(Host);
  P->SetOnColorSelected([this](TObject*, bool IsOther, TColor C) { Reports.push_back({IsOther, C}); });
  P->SetOnPaletteClose([this](TObject*) { ++Closes; });
  P->Show();
  SendKeyStroke(VK_DOWN);
  SendKeyStroke(VK_ESCAPE, {}, u"\x1b");
  EXPECT_EQ(Reports.size(), 1u);
  EXPECT_EQ(Closes, 2);
}

TEST_F(Palette, AClickReportsTheCellUnderTheMouseAndTheOtherCell) {
  P->SetOtherColor(0x00A0B0);
  // The point lies inside the rectangle (53, 99)-(71, 117), so the report carries the other colour
  // and has IsOther set.
  Click(P, 60, 105);  // the other-colour cell
  EXPECT_EQ(Reports, (std::vector<TReport>{{true, 0x00A0B0}}));
  EXPECT_EQ(Closes, 1);
}

TEST_F(Palette, AClickOutsideTheCellsOnlyCloses) {
  Click(P, 30, 95);  // the separator
  EXPECT_TRUE(Reports.empty());
  EXPECT_EQ(Closes, 1);
}

TEST_F(Palette, TheHintNamesTheColourUnderTheMouse) {
  EXPECT_EQ(P->GetColorHintText(clRed, 1, 2), "RGB = 255 000 000");
  // The button face depends on the system's colours, so only the start of the text is compared.
  EXPECT_EQ(P->GetColorHintText(clBtnFace, 0, 0).substr(0, 6), "RGB = ") << "system colours resolved";

  MoveTo(P, 20, 20);  // cell (2, 2): 127, 0, 0
  std::string Hint = "x";
  bool CanShow = true;
  THintInfo Info;
  Info.HintControl = P;
  // The handler is called directly, without waiting for a hint. Cell (2, 2) spans 18 to 36 both
  // ways, and the hint goes 8 pixels below it, at y = 36 + 8 = 44.
  Application->OnShowHint()(Hint, CanShow, Info);
  EXPECT_TRUE(CanShow);
  EXPECT_EQ(Hint, "RGB = 127 000 000");
  EXPECT_EQ(Info.CursorRect, (TRect{18, 18, 36, 36}));
  EXPECT_EQ(Info.HintPos, P->ClientToScreen({18, 44}));

  // The handler receives the standard text in S and may change it; this one empties it for cell
  // (2, 2) only.
  P->SetOnGetColorHintText([](TObject*, TColor, Integer X, Integer Y, std::string& S) {
    S = (X == 2 && Y == 2) ? "" : S;
  });
  Hint = "x";
  Application->OnShowHint()(Hint, CanShow, Info);
  EXPECT_FALSE(CanShow) << "an emptied text shows no hint";

  P->SetOnGetColorHintText(nullptr);
  P->SetShowColorHints(true);
  MoveTo(P, 40, 60);  // cell (3, 4): 255, 0, 255
  // This time the hint takes the application's own route to a real window. Cell (3, 4) starts at x
  // = 36 and ends at y = 72, so the hint stands at (36, 80).
  Application->ActivateHint(P->ClientToScreen({40, 60}));
  ASSERT_TRUE(Application->HintShowing());
  EXPECT_EQ(Application->HintWindow()->Caption(), "RGB = 255 000 255");
  EXPECT_EQ(Application->HintWindow()->BoundsRect().TopLeft(), P->ClientToScreen({36, 80}));
  Application->CancelHint();

  MoveTo(P, 30, 95);
  // The earlier refusal may have left this false, so it is set again; otherwise the check could
  // pass without the handler doing anything.
  CanShow = true;
  Application->OnShowHint()(Hint, CanShow, Info);
  EXPECT_FALSE(CanShow) << "no cell, no hint";
}

TEST_F(Palette, LosingActivationClosesIt) {
  SetActiveWindow(Host->Handle());
  // The close event comes at once, while freeing the window waits for the message loop.
  EXPECT_EQ(Closes, 1);
  EXPECT_TRUE(PumpUntil([this] { return Host->ComponentCount() == 0; }));
}

TEST_F(Palette, DeactivatingTheApplicationClosesItAndPutsBackTheHandlers) {
  EXPECT_TRUE(Application->OnDeactivate());
  EXPECT_TRUE(Application->OnShowHint());
  SetApplicationActive(false);
  EXPECT_EQ(Closes, 1);
  EXPECT_TRUE(PumpUntil([this] { return Host->ComponentCount() == 0; }));
  // Only whether a handler is set can be compared here, not which one it is.
  EXPECT_EQ(static_cast<bool>(Application->OnDeactivate()), HadDeactivate);
  EXPECT_EQ(static_cast<bool>(Application->OnShowHint()), HadShowHint);
  SetApplicationActive(true);
}

TEST_F(Palette, TheColourDialogKeepsItOpenAndBringsBackTheOtherAndCustomColours) {
  P->CustomColors()->SetItems(2, 1, 0x0000FF);
  bool StayedOpen = false;
  std::vector<std::string> Offered;
  TDialogAnswer Answer;
  Answer.Result = IDOK;
  Answer.Text = "$00336699";
  // This runs while the dialog is open, inside the click below. Activation is taken from the
  // palette and from the whole application, either of which closes it at other times, so the
  // result is stored in StayedOpen and checked afterwards.
  Answer.Action = [&](TObject* Dialog) {
    auto* D = static_cast<TColorDialog*>(Dialog);
    for (Integer I = 0; I < D->CustomColors()->Count(); ++I) Offered.push_back(D->CustomColors()->Strings(I));
    SetActiveWindow(Host->Handle());
    SetApplicationActive(false);
    SetApplicationActive(true);
    StayedOpen = Closes == 0 && P->InColorDialog();
    D->CustomColors()->Clear();
    D->CustomColors()->Add("ColorA=00112233");  // the colour's own value
    // Slots run row by row through 8 columns: J is the tenth letter, so its cell is (2, 2),
    // because 2 + (2 - 1) * 8 = 10. C is cell (3, 1), which stays white as its value does not
    // parse.
    D->CustomColors()->Add("ColorJ=00FF00");    // the dialog's form, red first
    D->CustomColors()->Add("ColorC=zz");
    D->CustomColors()->Add("ColorQ=00000000");  // no such slot: skipped
    D->CustomColors()->Add("junk");
  };
  QueueDialogAnswer(Answer);
  P->OtherButton()->Click();
  EXPECT_TRUE(StayedOpen);
  ASSERT_EQ(Offered.size(), 16u);
  EXPECT_EQ(Offered[0], "ColorA=00FFFFFF");
  EXPECT_EQ(Offered[1], "ColorB=000000FF");
  EXPECT_EQ(Offered[15], "ColorP=00FFFFFF");
  EXPECT_EQ(Reports, (std::vector<TReport>{{true, 0x336699}}));
  EXPECT_EQ(Closes, 1);
  EXPECT_FALSE(P->InColorDialog());
  EXPECT_EQ(ClosedCustom.Items(1, 1), 0x112233);
  EXPECT_EQ(ClosedCustom.Items(2, 2), 0x00FF00);
  EXPECT_EQ(ClosedCustom.Items(3, 1), 0xFFFFFF);
  EXPECT_EQ(ClosedCustom.Items(2, 1), 0x0000FF) << "lines not given keep their colour";
}

TEST_F(Palette, ACancelledColourDialogLeavesItOpenAndClosableAgain) {
  QueueDialogAnswer(IDCANCEL);
  P->OtherButton()->Click();
  EXPECT_FALSE(P->InColorDialog());
  EXPECT_EQ(Closes, 0);
  EXPECT_TRUE(Reports.empty());
  // With the dialog gone the protection against closing has to be gone too, so an ordinary loss of
  // activation closes the palette again.
  SetActiveWindow(Host->Handle());
  EXPECT_EQ(Closes, 1);
}

}  // namespace
