// The grid control: read from a stored form with its defaults, editing with
// the undo recorder, footer calculations, and the owner form's resize chain.
#include "tests/grid/GridTestSupport.h"
#include "grid/support/ZizIviControls.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/rtl/Strings.h"

#include <string>
#include <vector>

void RegisterGridTestResources();  // generated: the embedded form files

namespace {

// The layout of the "Edit levels" dialog: levels in column 3, only columns 3
// and 4 editable, every cell centred.
class TEditLevelsForm : public TForm {
  SURVEY_CLASS(TEditLevelsForm, TForm)
public:
  using TForm::TForm;
  // Both pointers stay null until the stored form is read. They are then set through the names
  // given in Publish, so a renamed component has to be changed there too.
  TExtStringGrid* ExtStringGrid1 = nullptr;
  TExtGridUndoRedo* ExtGridUndoRedo1 = nullptr;

  void FormCreate(TObject*) {
    // Row 0 is left out because it holds the headers. The level in row R is R * 10, so rows 2 and
    // 3 start at "20" and "30", which the undo test later expects as original values.
    for (Integer R = 1; R < ExtStringGrid1->RowCount(); ++R) {
      ExtStringGrid1->WriteCellText(0, R, IntToStr(R));
      ExtStringGrid1->WriteCellText(3, R, IntToStr(R * 10));
    }
  }
  // The row comes before the column in this event, unlike OnDrawCell, where the column comes
  // first.
  void ExtStringGrid1CanEditCell(TObject*, Integer, Integer ACol, bool& CanEdit) { CanEdit = ACol == 3 || ACol == 4; }
  void ExtStringGrid1GetAlignment(TObject*, Integer, Integer, TAlignment& HAlign, TVAlignment& VAlign) {
    HAlign = taCenter;
    VAlign = vtaCenter;
  }
  // The strings are the names by which a stored form refers to these fields and handlers. A
  // handler missing here could not be connected by name.
  static void Publish(TPublisher<TEditLevelsForm>& P) {
    P.Field("ExtStringGrid1", &TEditLevelsForm::ExtStringGrid1);
    P.Field("ExtGridUndoRedo1", &TEditLevelsForm::ExtGridUndoRedo1);
    P.Method("FormCreate", &TEditLevelsForm::FormCreate);
    P.Method("ExtStringGrid1CanEditCell", &TEditLevelsForm::ExtStringGrid1CanEditCell);
    P.Method("ExtStringGrid1GetAlignment", &TEditLevelsForm::ExtStringGrid1GetAlignment);
  }
};

class StoredGrid : public GridTest {
protected:
  // Gives each test a new form, already shown and with its pending messages handled, so tests can
  // change cells and row counts without affecting each other.
  void SetUp() override {
    GridTest::SetUp();
    // SetUp runs before each test, but the resources and the class need registering only once per
    // process. It must happen before CreateForm, which looks them up.
    static bool Registered = false;
    if (!Registered) {
      RegisterGridTestResources();
      RegisterClass<TEditLevelsForm>();
      Registered = true;
    }
    F = CreateForm<TEditLevelsForm>(nullptr);
    FForms.push_back(F);
    F->Show();
    Application->ProcessMessages();
  }
  // Sends each character as a key code together with its text. For digits the character code
  // equals the virtual key code. The point does not: its code 0x2E is VK_DELETE, so it is sent as
  // VK_DECIMAL. Lower-case letters would also collide with other keys, 'a' for example with
  // VK_NUMPAD1, and would need a mapping of their own.
  void Type(const std::u16string& Text) {
    for (char16_t C : Text) SendKeyStroke(C == u'.' ? Word(VK_DECIMAL) : Word(C), {}, std::u16string(1, C));
    Application->ProcessMessages();
  }
  TEditLevelsForm* F = nullptr;
};

// Each property is turned into a string and compared in one table. The comparisons use EXPECT, so
// one run reports each differing property by its label.
TEST_F(StoredGrid, TheGridHasTheStoredLayoutAndTheControlDefaults) {
  TExtStringGrid* G = F->ExtStringGrid1;
  ASSERT_NE(G, nullptr);
  const struct {
    const char* What;
    std::string Got, Want;
  } Cases[] = {
      {"columns", IntToStr(G->ColCount()), "5"},
      {"rows", IntToStr(G->RowCount()), "4"},
      {"base row count", IntToStr(G->BaseRowCount()), "4"},
      {"loaded fixed rows", IntToStr(G->LoadedFixedRows()), "1"},
      {"column widths", IntToStr(G->ColWidths(0)) + " " + IntToStr(G->ColWidths(4)), "36 64"},
      {"row height", IntToStr(G->DefaultRowHeight()), "21"},
      {"headers", G->RawCellText(0, 0) + "|" + G->RawCellText(1, 0) + "|" + G->RawCellText(4, 0), "#|C_color|L_visible"},
      {"font", G->Font()->Name(), "Tahoma"},
      {"fixed font", G->FixedFont()->Name() + (G->FixedFont()->Style().Contains(fsBold) ? " bold" : ""), "Tahoma bold"},
      {"active cell font bold", G->ActiveCellFont()->Style().Contains(fsBold) ? "yes" : "no", "yes"},
      {"active cell colour", IntToStr(G->ActiveCellColor()), IntToStr(clGray)},
      {"selection colour", IntToStr(G->SelectionColor()), IntToStr(Integer(RGB(182, 202, 234)))},
      {"selection text colour", IntToStr(G->SelectionTextColor()), IntToStr(clBlack)},
      {"hint colour", IntToStr(G->HintColor()), IntToStr(clInfoBk)},
      {"url colour", IntToStr(G->URLColor()), IntToStr(clBlue)},
      {"look colour to", IntToStr(G->LookColorTo()), IntToStr(ColorToRGB(clBtnFace))},
      {"grid lines", IntToStr(G->GridLineColor()) + " " + IntToStr(G->GridLineWidth()), IntToStr(clSilver) + " 1"},
      {"flags", std::string(G->EnhRowColMove() ? "E" : "-") + (G->EnableWheel() ? "W" : "-") +
                    (G->WordWrap() ? "w" : "-") + (G->IntelliZoom() ? "Z" : "-") + (G->ShowSelection() ? "S" : "-") +
                    (G->EnableHTML() ? "H" : "-") + (G->IncludeFixedCells() ? "I" : "-") +
                    (G->ActiveCellShow() ? "A" : "-") + (G->AutoSize() ? "a" : "-"),
       "EWwZSHI--"},
      {"look, scroll type, v-align", IntToStr(G->Look()) + IntToStr(G->ScrollType()) + IntToStr(G->VAlignment()),
       IntToStr(glXP) + "00"},
      {"float format", G->FloatFormat(), "%.2f"},
      {"check texts, password", G->CheckTrueText() + G->CheckFalseText() + G->PasswordChar(), "YN*"},
      {"cell margin", IntToStr(G->CellMargin().X) + "," + IntToStr(G->CellMargin().Y), "2,2"},
      {"footer calculation mode", IntToStr(G->FooterCalcMode()), "-1"},
      {"themes", G->IsWinXP() ? "on" : "off", "on"},
      {"own default drawing off", G->DefaultDrawing() ? "on" : "off", "off"},
      {"undo link", G->UndoRedo() == F->ExtGridUndoRedo1 && F->ExtGridUndoRedo1->Grid() == G ? "linked" : "not",
       "linked"},
      {"move arrows and popup button (made, hidden, disabled)", [&] {
         // Builds one letter per control, so a mismatch shows which one is wrong: "aa-ab" would
         // mean the third arrow. The pointer is tested first, so a control that was not made gives
         // "-" instead of a crash.
         std::string S;
         for (Integer I = 0; I < 4; ++I) {
           TWinControl* A = G->MoveArrow(I);
           S += A && A->Parent() == G && !A->Visible() && !A->Enabled() ? "a" : "-";
         }
         TWinControl* B = G->PopupButton();
         return S + (B && B->Parent() == G && !B->Visible() && !B->Enabled() ? "b" : "-");
       }(),
       "aaaab"},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.Got, C.Want) << C.What;
  // A grid made in code draws its focused cell as selected.
  EXPECT_TRUE(TExtStringGrid(nullptr).Options().Contains(goDrawFocusSelected));
}

// Follows one grid through a refused edit, a committed one, a cancelled one and two more commits.
// The steps depend on each other, because the recorder's list keeps growing from one to the next.
TEST_F(StoredGrid, EditingALevelRecordsTheUndoStepAndOnlyEditableColumnsOpen) {
  TExtStringGrid* G = F->ExtStringGrid1;
  G->SetFocus();
  G->FocusCell(1, 1, true);
  Type(u"7");
  EXPECT_FALSE(G->EditorMode());  // the band colour column is not editable
  EXPECT_EQ(G->RawCellText(1, 1), "");

  G->FocusCell(3, 2, true);
  Type(u"2.5");
  ASSERT_TRUE(G->EditorMode());
  // Return commits the text. Only then does the cell hold "2.5" and the recorder its step.
  SendKeyStroke(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(G->RawCellText(3, 2), "2.5");
  TExtGridUndoRedo* U = F->ExtGridUndoRedo1;
  ASSERT_EQ(U->Items()->Count(), 1);
  const TUndoRedoItem* Item = U->Items()->Item(0);
  EXPECT_EQ(Item->Col(), 3);
  EXPECT_EQ(Item->Row(), 2);
  // FormCreate wrote 2 * 10 into this row.
  EXPECT_EQ(Item->OrigValue(), "20");
  EXPECT_EQ(Item->Value(), "2.5");
  EXPECT_EQ(U->Level(), 1);

  // A cancelled edit records nothing; MaxLevel 2 keeps the last two steps.
  SendKeyStroke(VK_F2);
  Type(u"9");
  SendKeyStroke(VK_ESCAPE);
  Application->ProcessMessages();
  EXPECT_EQ(G->RawCellText(3, 2), "2.5");
  EXPECT_EQ(U->Items()->Count(), 1);
  // Both edits go to the same cell. After "4" the list holds "2.5" and "4"; "5" then pushes out
  // "2.5". The remaining steps are 30 to "4", then "5", and the level stays at 2.
  for (const char16_t* T : {u"4", u"5"}) {
    G->FocusCell(3, 3, true);
    Type(T);
    SendKeyStroke(VK_RETURN);
    Application->ProcessMessages();
  }
  ASSERT_EQ(U->Items()->Count(), 2);
  EXPECT_EQ(U->Items()->Item(0)->Value(), "4");
  EXPECT_EQ(U->Items()->Item(0)->OrigValue(), "30");
  EXPECT_EQ(U->Items()->Item(1)->Value(), "5");
  EXPECT_EQ(U->Level(), 2);
}

TEST_F(StoredGrid, TheFormShowsHeadersCellsBlocksAndLines) {
  TExtStringGrid* G = F->ExtStringGrid1;
  G->MergeCellRange(1, 1, 2, 2);
  G->EnsureCellProps(1, 1)->SetBrushColor(clRed);
  G->FocusCell(3, 3, true);  // a selected block would show the selection colour
  auto Img = Shot(G);
  const TRect Block = G->SpannedCellRect(2, 2);
  // Asking for (2, 2), a covered cell, gives the whole block. It starts after the 36 pixel first
  // column and the 21 pixel header, and spans two columns of 64 and two rows of 21: 36 + 128 = 164
  // and 21 + 42 = 63.
  EXPECT_EQ(Block, Rect(36, 21, 164, 63));
  EXPECT_EQ(PixelAt(Img, 100, 40), RGB(255, 0, 0));   // one block over four cells
  // The right edge 164 is exclusive, so the line lies in pixel column 163.
  EXPECT_EQ(PixelAt(Img, 163, 30), RGB(192, 192, 192));  // its right line, silver
  // Without the merge, the lines between the four cells would cross here: 36 + 64 - 1 = 99 and 21
  // + 21 - 1 = 41.
  EXPECT_NE(PixelAt(Img, 99, 41), RGB(192, 192, 192));   // no lines inside it
  // Header and level texts are drawn: dark pixels inside those cells.
  auto HasInk = [&](const TRect& R) {
    // The outer 2 pixels are skipped to keep the cell's borders out. The low byte of the pixel is
    // its red part, so a value under 0x60 picks out dark text while silver, at 192, does not
    // count.
    for (Integer Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
      for (Integer X = R.Left + 2; X < R.Right - 2; ++X)
        if ((PixelAt(Img, X, Y) & 0xFF) < 0x60) return true;
    return false;
  };
  EXPECT_TRUE(HasInk(G->CellRect(3, 0)));
  EXPECT_TRUE(HasInk(G->CellRect(3, 2)));
  // FormCreate writes nothing into column 4, so this cell shows that HasInk does not report ink in
  // an empty one.
  EXPECT_FALSE(HasInk(G->CellRect(4, 2)));
}

// Dressed as the dialog dresses it: XP headers, centred numbers, banded
// rows, check boxes in column 4 and colour cells drawn by OnDrawCell.
TEST_F(StoredGrid, PaintsAsTheDialogDressesIt) {
  TExtStringGrid* G = F->ExtStringGrid1;
  G->SetRowCount(8);
  G->Bands()->SetActive(true);
  G->Bands()->SetPrimaryColor(clInfoBk);
  G->Bands()->SetSecondaryColor(clWhite);
  G->ControlLook()->SetControlStyle(csWinXP);
  const TColor Levels[] = {clBlue, clLime, clYellow, clRed, clFuchsia, clAqua, clNavy};
  // The form filled only its stored rows when it was created. The rows added by the larger row
  // count need their numbers and levels here.
  for (Integer R = 1; R < G->RowCount(); ++R) {
    G->WriteCellText(0, R, IntToStr(R));
    G->WriteCellText(3, R, IntToStr(R * 10));
    G->PlaceCellCheckBox(4, R, R % 2 == 1, false);
  }
  G->SetOnDrawCell(TDrawCellEvent([&](TObject*, Integer ACol, Integer ARow, TRect R, TGridDrawState) {
    // Leaves the header row and the other columns to the grid's own drawing.
    if ((ACol != 1 && ACol != 2) || ARow < 1) return;
    TCanvas* C = G->Canvas();
    // Moves one colour further per row and per column and wraps after seven. Cell (1, 1) gets
    // index (1 - 1 + 1) % 7 = 1, which is the colour checked below.
    C->Brush()->SetColor(Levels[(ARow - 1 + ACol) % 7]);
    C->FillRect({R.Left + 3, R.Top + 3, R.Right - 4, R.Bottom - 4});
  }));
  // Puts the focus in the last row, away from rows 0 to 2, where the pixels are sampled.
  G->FocusCell(3, 7, true);
  auto Img = Shot(G);
  HoldForLooking();
  const TRect H = G->CellRect(3, 0);
  EXPECT_EQ(PixelAt(Img, (H.Left + H.Right) / 2, H.Top + 1), RGB(255, 255, 255)) << "the XP header's white edge";
  EXPECT_NE(PixelAt(Img, (H.Left + H.Right) / 2, H.Top + 3), PixelAt(Img, (H.Left + H.Right) / 2, H.Bottom - 4))
      << "a gradient";
  // Centred numbers: the ink of "20" lies around the middle of its cell.
  const TRect N = G->CellRect(3, 2);
  // The bounds start crossed over, so the first dark pixel sets both. If no ink is found, L stays
  // right of Rt and the ASSERT_LT below stops the test before a meaningless middle is compared.
  Integer L = N.Right, Rt = N.Left;
  for (Integer Y = N.Top + 2; Y < N.Bottom - 2; ++Y)
    for (Integer X = N.Left + 2; X < N.Right - 2; ++X)
      if ((PixelAt(Img, X, Y) & 0xFF) < 0x60) {
        L = std::min(L, X);
        // The added 1 makes Rt exclusive like TRect's Right, so both middles are computed the same
        // way.
        Rt = std::max(Rt, X + 1);
      }
  ASSERT_LT(L, Rt);
  EXPECT_NEAR((L + Rt) / 2, (N.Left + N.Right) / 2, 3);
  // Bands from the first normal row; colour cells from the event; a check box glyph.
  EXPECT_EQ(PixelAt(Img, N.Right - 4, N.Top + 3), ColorToColorRef(clWhite)) << "row 2: second band";
  // Row 1 is the first normal row and takes the primary colour. The sample lies near the right
  // edge, clear of the centred number.
  EXPECT_EQ(PixelAt(Img, N.Right - 4, G->CellRect(3, 1).Top + 3), ColorToColorRef(clInfoBk));
  const TRect Cc = G->CellRect(1, 1);
  EXPECT_EQ(PixelAt(Img, (Cc.Left + Cc.Right) / 2, (Cc.Top + Cc.Bottom) / 2), ColorToColorRef(Levels[1]));
  const TRect Cb = G->CellRect(4, 1);
  // Counts the pixels that are neither the band colour of row 1 nor the silver of the grid lines.
  // What remains belongs to the check box. The band colour here must match the row's, or the whole
  // background would count.
  Integer Glyph = 0;
  for (Integer Y = Cb.Top; Y < Cb.Bottom; ++Y)
    for (Integer X = Cb.Left; X < Cb.Right; ++X)
      Glyph += PixelAt(Img, X, Y) != ColorToColorRef(clInfoBk) && PixelAt(Img, X, Y) != RGB(192, 192, 192);
  EXPECT_GT(Glyph, 40) << "a check box drawn";
}

using Footer = GridTest;

// The data is 1, 2 and 6, so the kinds give: 1 the sum 9, 2 the mean 3, 3 the count 3, 4 the
// smallest and 5 the largest value. Without data rows, sum and count are zero, while mean,
// smallest and largest have no value and leave the cell empty.
TEST_F(Footer, KindsWithAndWithoutDataRowsWriteNothingNonFinite) {
  const struct {
    Byte Kind;
    const char* WithRows;
    const char* WithoutRows;
  } Cases[] = {{0, "", ""}, {1, "9.00", "0.00"}, {2, "3.00", ""}, {3, "3.00", "0.00"}, {4, "1.00", ""}, {5, "6.00", ""}};
  for (const auto& C : Cases) {
    for (bool Rows : {true, false}) {
      TExtStringGrid G(nullptr);
      G.SetColCount(2);
      // Five rows are a header, three data rows and the footer. Two rows are just header and
      // footer, so there is nothing to calculate from.
      G.SetRowCount(Rows ? 5 : 2);
      if (Rows)
        for (auto [R, V] : {std::pair{1, "1"}, {2, "2"}, {3, "6"}}) G.SetRawCellText(1, R, V);
      G.FloatingFooter()->SetVisible(true);
      const Integer Last = G.RowCount() - 1;
      // The old text shows that the footer cell is really rewritten, also by kind 0, which empties
      // it.
      G.SetRawCellText(1, Last, "stale");
      G.EnsureCellProps(1, Last)->SetFooterCalcKind(C.Kind);
      G.CalcFooter(-1);
      EXPECT_EQ(G.RawCellText(1, Last), Rows ? C.WithRows : C.WithoutRows)
          << "kind " << int(C.Kind) << (Rows ? " with rows" : " without rows");
      EXPECT_TRUE(G.LastRowHidden());
    }
  }
}

using FormHook = GridTest;

// Both grids follow the form's size on top of the form's own OnResize handler. Freeing either one
// must leave the other following and the form's handler still called once per resize, and freeing
// both must put that handler back. Both orders are run because the grid that hooked first and the
// one that hooked last sit at different places in the chain.
TEST_F(FormHook, TwoGridsOnAFormFreedInEitherOrderKeepTheResizeChainWhole) {
  for (bool FirstFreedFirst : {true, false}) {
    SCOPED_TRACE(FirstFreedFirst ? "first grid freed first" : "second grid freed first");
    TForm* Fm = NewForm(100, 100, 400, 300);
    Fm->Show();
    Integer Calls = 0;
    const TNotifyEvent Own = [&](TObject*) { ++Calls; };
    Fm->SetOnResize(Own);
    auto* A = new TExtStringGrid(Fm);
    auto* B = new TExtStringGrid(Fm);
    for (TExtStringGrid* G : {A, B}) {
      G->SetParent(Fm);
      G->SetBounds(0, 0, 100, 100);
      G->SetSizeWithForm(true);
    }
    TExtStringGrid* Kept = FirstFreedFirst ? B : A;
    delete (FirstFreedFirst ? A : B);
    // Clears calls made during the setup, so that only the next resize is counted.
    Calls = 0;
    // The form grows by 20 and 30, and the remaining grid, 100 by 100 before, must grow by the
    // same amounts.
    Fm->SetBounds(100, 100, 420, 330);
    Application->ProcessMessages();
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Kept->Width(), 120);
    EXPECT_EQ(Kept->Height(), 130);
    delete Kept;
    EXPECT_TRUE(Fm->OnResize() == Own);
    // With both grids gone, one more resize takes the count from 1 to 2, so the form's handler
    // still runs, and just once.
    Fm->SetBounds(100, 100, 430, 330);
    Application->ProcessMessages();
    EXPECT_EQ(Calls, 2);
  }
}

// With no owner and no parent there is no form to find. Switching the option on and calling the
// resize handler directly must both leave the width as it was.
TEST_F(FormHook, AGridWithoutAFormHooksNothing) {
  TExtStringGrid G(nullptr);
  G.SetSizeWithForm(true);
  G.FormResized(nullptr);  // nothing to follow, nothing to call
  EXPECT_EQ(G.Width(), 320);
}

}  // namespace

namespace {

using Editor = GridTest;

TEST_F(Editor, TheTextEditorWrapsLongTextAtWordEndsOntoFurtherLines) {
  TExtStringGrid* G = NewGrid(4, 5);
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  // Makes the row tall enough for the editor to show more than one line.
  G->SetDefaultRowHeight(60);
  G->SetRawCellText(1, 1, "alpha beta gamma delta");
  G->FocusCell(1, 1, true);
  G->SetFocus();
  SendKeyStroke(VK_F2);
  Application->ProcessMessages();
  TInplaceEdit* E = G->InplaceEditor();
  ASSERT_TRUE(E && E->Visible());
  ASSERT_TRUE(E->WordWrap());
  // Each entry is a pair: the offset where the line starts in the text, and its length.
  const auto Lines = E->WrappedLines();
  ASSERT_GE(Lines.size(), 2u);
  EXPECT_EQ(Lines[0].first, 0);
  const std::string Text = "alpha beta gamma delta";
  // Every line but the last ends after a blank; together they hold the text.
  Integer Total = 0;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (I + 1 < Lines.size()) {
      // The blank at a break stays with the line before it, so the last character of that line, at
      // start + length - 1, is the blank.
      EXPECT_EQ(Text[size_t(Lines[I].first + Lines[I].second - 1)], ' ');
    }
    Total += Lines[I].second;
  }
  // The lengths must add up to all 22 characters, so no blank is dropped at a break.
  EXPECT_EQ(Total, Integer(Text.size()));
  // The second line shows: ink below the first line's height.
  auto Img = CaptureControlImage(E);
  bool Ink = false;
  // Searches only a strip below the first line and stops at the first dark pixel. Text on the
  // first line alone would not pass.
  for (Integer Y = 18; Y < 34 && !Ink; ++Y)
    for (Integer X = 2; X < 50 && !Ink; ++X) Ink = (PixelAt(Img, X, Y) & 0xFF) < 0x60;
  EXPECT_TRUE(Ink);
  // The grid's setting reaches the open editor.
  G->SetWordWrap(false);
  EXPECT_FALSE(E->WordWrap());
}

}  // namespace
