// The cell painter on the screen: its layers (fixed look, borders, focus
// rectangle, tree lines, background), the text layer (margins, links,
// ellipsis, sort marks, passwords, selection frame, rich text) and the graphic
// painters (check boxes, radio groups, comments, nodes, progress bars).
#include "tests/grid/GridTestSupport.h"

#include "grid/control/ExtRichEdit.h"
#include "grid/base/GridTheme.h"
#include "platform/rtl/ScopeGuard.h"
#include "grid/text/VovAdor.h"
#include "grid/text/VovAdorDraw.h"
#include "platform/controls/RichEdit.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace {

bool Near(COLORREF A, COLORREF B, Integer Tol = 24) {
  for (Integer Shift : {0, 8, 16})
    if (std::abs(Integer((A >> Shift) & 0xFF) - Integer((B >> Shift) & 0xFF)) > Tol) return false;
  return true;
}
bool Dark(COLORREF C) { return GetRValue(C) < 110 && GetGValue(C) < 110 && GetBValue(C) < 110; }
bool Is(COLORREF C, TColor Want) { return Near(C, ColorToColorRef(Want), 30); }

// The bounding box of the pixels of R that pass Test (empty when none do).
TRect Ink(const std::shared_ptr<TDibImage>& Img, const TRect& R, const std::function<bool(COLORREF)>& Test) {
  TRect B{R.Right, R.Bottom, R.Left, R.Top};
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer X = R.Left; X < R.Right; ++X)
      if (Test(PixelAt(Img, X, Y))) {
        B.Left = std::min(B.Left, X);
        B.Top = std::min(B.Top, Y);
        B.Right = std::max(B.Right, X + 1);
        B.Bottom = std::max(B.Bottom, Y + 1);
      }
  return B;
}
bool Found(const TRect& B) { return B.Right > B.Left; }

// Rich text of coloured runs in Arial.
std::string RichRuns(std::initializer_list<std::pair<std::u16string, TColor>> Runs, Integer HalfPoints) {
  TRichDocument D;
  TRichCharFormat F;
  F.Name = "Arial";
  F.HalfPoints = HalfPoints;
  D.Clear(F);
  for (const auto& [Text, Color] : Runs) {
    F.Color = Color;
    D.Append(Text, F, taLeftJustify);
  }
  return WriteRichText(D);
}

// A white grid of 4 x 5 cells 100 x 24 with plain colours and no bands.
class CellPainter : public GridTest {
protected:
  TExtStringGrid* Plain(Integer Cols = 4, Integer Rows = 5) {
    TExtStringGrid* G = NewGrid(Cols, Rows, 420, 200);
    G->SetColor(clWhite);
    G->SetDefaultColWidth(100);
    G->SetDefaultRowHeight(24);
    G->SetSelection({Cols - 1, Rows - 1, Cols - 1, Rows - 1});
    G->SetOptions(G->Options() - TGridOptions{goDrawFocusSelected, goRangeSelect});
    return G;
  }
  // The content rectangle of a normal cell (inside its grid lines).
  static TRect Inner(TExtStringGrid* G, Integer C, Integer R) {
    const TRect X = G->CellRect(C, R);
    return {X.Left + 1, X.Top + 1, X.Right - 1, X.Bottom - 1};
  }
};

TEST_F(CellPainter, FixedCellsShowTheXPLookUnlessFlat) {
  TExtStringGrid* G = Plain();
  const TRect H = G->CellRect(1, 0);
  const Integer X = (H.Left + H.Right) / 2;
  auto Img = Shot(G);
  // Gradient from white at the top to the button face at the bottom, a
  // darker line along the bottom and a white line along the top.
  const COLORREF Face = ColorToColorRef(clBtnFace);
  EXPECT_TRUE(Near(PixelAt(Img, X, H.Top + 3), RGB(255, 255, 255), 12));
  // (ten bands: the last one stops a tenth short of the face colour)
  const Integer Low = GetGValue(PixelAt(Img, X, H.Bottom - 4)), FaceG = GetGValue(Face);
  EXPECT_LE(Low - FaceG, (255 - FaceG) / 4);
  EXPECT_TRUE(Is(PixelAt(Img, X, H.Bottom - 2), HalveColor(G->FixedColor())));
  EXPECT_EQ(PixelAt(Img, X, H.Top), RGB(255, 255, 255));
  EXPECT_EQ(PixelAt(Img, H.Left, (H.Top + H.Bottom) / 2), RGB(255, 255, 255));

  G->SetFlat(true);
  Img = Shot(G);
  const COLORREF Fixed = ColorToColorRef(G->FixedColor());
  for (Integer Y : {H.Top + 3, (H.Top + H.Bottom) / 2, H.Bottom - 4}) EXPECT_EQ(PixelAt(Img, X, Y), Fixed) << Y;
  EXPECT_FALSE(Is(PixelAt(Img, X, H.Bottom - 2), HalveColor(G->FixedColor())));
}

TEST_F(CellPainter, BordersComeFromTheEventsWithTheirOwnPens) {
  TExtStringGrid* G = Plain();
  G->SetOnGetCellBorder(TGridBorderEvent([](TObject*, Integer ARow, Integer ACol, TPen* Pen, TCellBorders& B) {
    if (ARow != 2 || ACol != 1) return;
    Pen->SetColor(clRed);
    Pen->SetWidth(3);
    B.Include(cbBottom);
  }));
  auto Img = Shot(G);
  const TRect C = G->CellRect(1, 2);
  const Integer X = (C.Left + C.Right) / 2;
  // A 3-pixel line whose middle lies 2 pixels inside the cell's bottom line.
  const TRect Red = Ink(Img, {X, C.Top, X + 1, C.Bottom + 3}, [](COLORREF P) { return Is(P, clRed); });
  ASSERT_TRUE(Found(Red));
  EXPECT_EQ(Red.Bottom - Red.Top, 3);
  EXPECT_EQ(Red.Top + 1, C.Bottom - 3);
  EXPECT_FALSE(Found(Ink(Img, Inner(G, 2, 2), [](COLORREF P) { return Is(P, clRed); }))) << "other cells none";

  // Four pens, but only the borders the first event named.
  G->SetOnGetCellBorder(TGridBorderEvent([](TObject*, Integer ARow, Integer ACol, TPen*, TCellBorders& B) {
    if (ARow == 2 && ACol == 1) B = {cbLeft, cbTop};
  }));
  G->SetOnGetCellBorderProp(
      TGridBorderPropEvent([](TObject*, Integer, Integer, TPen* L, TPen* T, TPen* R, TPen* B) {
        L->SetColor(clBlue);
        T->SetColor(clLime);
        R->SetColor(clRed);
        B->SetColor(clRed);
      }));
  Img = Shot(G);
  const TRect Area{C.Left - 2, C.Top - 2, C.Right + 2, C.Bottom + 2};
  EXPECT_TRUE(Found(Ink(Img, Area, [](COLORREF P) { return Is(P, clBlue); })));
  EXPECT_TRUE(Found(Ink(Img, Area, [](COLORREF P) { return Is(P, clLime); })));
  EXPECT_FALSE(Found(Ink(Img, Area, [](COLORREF P) { return Is(P, clRed); })));
}

TEST_F(CellPainter, FocusRectangleOnlyWithFocusAndWithoutRowSelect) {
  TExtStringGrid* G = Plain();
  G->FocusCell(1, 1, true);
  const TRect C = Inner(G, 1, 1);
  auto Marks = [&] {
    auto Img = Shot(G);
    Integer N = 0;
    for (Integer X = C.Left + 4; X < C.Right - 4; ++X) N += PixelAt(Img, X, C.Top) != RGB(255, 255, 255);
    return N;
  };
  const Integer Unfocused = Marks();
  G->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(G->Focused());
  EXPECT_GT(Marks(), Unfocused + 20) << "a dotted line along the top";
  G->SetHideFocusRect(true);
  EXPECT_EQ(Marks(), Unfocused);
  G->SetHideFocusRect(false);
  G->SetOptions(G->Options() + TGridOptions{goRowSelect});
  G->SetShowSelection(false);
  EXPECT_EQ(Marks(), Unfocused);
}

TEST_F(CellPainter, TreeLinesShowEveryAncestorLevel) {
  TExtStringGrid* G = Plain(3, 6);
  G->SetColWidths(0, 100);
  G->CellNode()->SetNodeType(cnFlat);
  TCellGraphic* N = G->CreateCellGraphic(0, 1);
  N->SetCellType(ctNode);
  G->EnsureCellProps(0, 1)->SetNodeLevel(1);
  for (Integer R = 2; R <= 4; ++R) G->EnsureCellProps(0, R)->SetNodeLevel(2);
  auto Img = Shot(G);
  const TRect C = G->CellRect(0, 3);
  const Integer Mid = (C.Top + C.Bottom) / 2;
  // Two silver vertical lines left of the level-2 row's indented text area.
  Integer Lines = 0;
  const Integer TextLeft = C.Left + 2 * G->CellNode()->NodeIndent();
  for (Integer X = C.Left; X < TextLeft; ++X) Lines += Is(PixelAt(Img, X, C.Top + 2), clSilver) && Is(PixelAt(Img, X, C.Bottom - 3), clSilver);
  EXPECT_GE(Lines, 2);
  EXPECT_TRUE(Is(PixelAt(Img, TextLeft + 20, Mid), clSilver)) << "a horizontal line into the row";
  // A flat node box: plus when contracted, minus when expanded.
  const TRect NC = G->CellRect(0, 1);
  auto Vertical = [&](const std::shared_ptr<TDibImage>& I) {
    Integer Hits = 0;
    for (Integer X = NC.Left; X < NC.Left + 16; ++X)
      for (Integer Y = NC.Top + 8; Y < NC.Top + 11; ++Y)
        Hits += Dark(PixelAt(I, X, Y - 2)) && Dark(PixelAt(I, X, Y + 2)) && Dark(PixelAt(I, X, Y));
    return Hits;
  };
  const Integer Minus = Vertical(Img);
  N->SetCellBoolean(true);
  EXPECT_GT(Vertical(Shot(G)), Minus) << "the vertical stroke of the plus";
}

TEST_F(CellPainter, TiledBackgroundContinuesAcrossCells) {
  TExtStringGrid* G = Plain();
  G->SetGridLineWidth(0);
  TBitmap Tile(30, 30);
  for (Integer Y = 0; Y < 30; ++Y)
    for (Integer X = 0; X < 30; ++X) Tile.Canvas()->SetPixels(X, Y, X < 15 ? clRed : clBlue);
  G->BackGround()->SetBitmap(&Tile);
  auto Img = Shot(G);
  // Across columns 1 and 2 (widths 100): the colour follows x mod 30 of the
  // distance from the first normal column.
  const TRect A = G->CellRect(1, 2), B = G->CellRect(2, 2);
  const Integer Y = (A.Top + A.Bottom) / 2;
  Integer Wrong = 0;
  for (Integer X = A.Left + 1; X < B.Right - 2; ++X) {
    const Integer Off = (X - A.Left + 1) % 30;
    if (!Is(PixelAt(Img, X, Y), Off < 15 ? clRed : clBlue)) ++Wrong;
  }
  EXPECT_LE(Wrong, 2) << "at most the grid-line column between the cells";
}

TEST_F(CellPainter, MultilineCellsOfOneGridLeaveAnotherAlone) {
  TExtStringGrid* A = Plain();
  A->SetMultilinecells(true);
  A->SetWordWrap(false);
  A->SetRowHeights(1, 60);
  A->SetCells(1, 1, "top\r\nlow");
  auto ImgA = Shot(A);
  const TRect CA = Inner(A, 1, 1);
  EXPECT_GT(Ink(ImgA, CA, Dark).Height(), A->Canvas()->TextHeight("gh")) << "two lines";

  TForm* Keep = Form;
  TExtStringGrid* B = Plain();
  B->SetWordWrap(false);
  B->SetRowHeights(1, 60);
  B->SetCells(1, 1, "top\r\nlow");
  Shot(A);
  auto ImgB = Shot(B);
  EXPECT_LE(Ink(ImgB, Inner(B, 1, 1), Dark).Height(), B->Canvas()->TextHeight("gh")) << "one line";
  (void)Keep;
}

TEST_F(CellPainter, PlainTextMarginsLinksEllipsisAndPasswords) {
  TExtStringGrid* G = Plain();
  G->SetCells(1, 1, "Hill");
  G->SetCells(2, 1, "http://example.org");
  G->SetURLShow(true);
  G->SetURLColor(clRed);
  G->SetWordWrap(false);
  G->SetEnhTextSize(true);
  G->SetCells(3, 1, "WWWWWWWWWWWWWWWWWWWWWWWW");
  G->SetCells(1, 2, "abc");
  G->SetCells(2, 2, EncodeWideText(u"\u0416\u0416"));  // wide text in its packed form
  G->SetOnIsPasswordCell(TGridCellBoolEvent([](TObject*, Integer ARow, Integer ACol, bool& P) { P = ARow == 2 && ACol == 1; }));
  auto Img = Shot(G);
  TCanvas* C = G->Canvas();
  C->Font()->Assign(G->Font());

  const TRect R1 = Inner(G, 1, 1);
  const TRect Text = Ink(Img, R1, Dark);
  ASSERT_TRUE(Found(Text));
  EXPECT_GE(Text.Left - R1.Left, 2);
  EXPECT_LE(Text.Left - R1.Left, 3) << "2-pixel margin (plus the letter's own bearing)";
  EXPECT_GE(Text.Top - R1.Top, 2);

  // The link without its protocol, in the link colour, underlined.
  const TRect L = Ink(Img, Inner(G, 2, 1), [](COLORREF P) { return Is(P, clRed); });
  ASSERT_TRUE(Found(L));
  EXPECT_LE(L.Width(), C->TextWidth("example.org") + 1);
  EXPECT_GE(L.Width(), C->TextWidth("example.org") - 3);
  Integer Underline = 0;
  for (Integer X = L.Left; X < L.Right; ++X) Underline += Is(PixelAt(Img, X, L.Bottom - 1), clRed);
  EXPECT_GT(Underline, L.Width() * 3 / 4);

  // Cut with an ellipsis: the last letters before the margin are dots on the baseline.
  const TRect R3 = Inner(G, 3, 1), E = Ink(Img, R3, Dark);
  ASSERT_TRUE(Found(E));
  EXPECT_LE(E.Right, R3.Right - 2);
  const TRect Tail = Ink(Img, {E.Right - 5, R3.Top, E.Right, R3.Bottom}, Dark);
  EXPECT_LE(Tail.Height(), 3) << "dots, not a letter";

  // One password character per character.
  const TRect P = Ink(Img, Inner(G, 1, 2), Dark);
  EXPECT_NEAR(P.Width(), C->TextWidth("***"), 2);
  EXPECT_NEAR(Ink(Img, Inner(G, 2, 2), Dark).Width(), C->TextWidth("\u0416\u0416"), 2) << "wide text as its letters";

  // A drop-down button on every cell only where OnGetEditorType asks for a combo.
  G->ControlLook()->SetDropDownAlwaysVisible(true);
  const TRect Free = Inner(G, 3, 3);
  auto ButtonInk = [&] {
    return Found(Ink(Shot(G), {Free.Right - 16, Free.Top, Free.Right, Free.Bottom},
                     [](COLORREF P) { return !Near(P, RGB(255, 255, 255), 8); }));
  };
  EXPECT_FALSE(ButtonInk());
  G->SetOnGetEditorType(TGridEditorTypeEvent([](TObject*, Integer ACol, Integer ARow, TEditorType& E) {
    if (ACol == 3 && ARow == 3) E = edComboList;
  }));
  EXPECT_TRUE(ButtonInk());
}

TEST_F(CellPainter, SortIndicatorsBesideTheHeaderText) {
  TExtStringGrid* G = Plain();
  G->SetCells(1, 0, "Ab");
  G->FixedFont()->SetColor(clBlack);
  G->SortSettings()->SetShow(true);
  G->SortSettings()->SetColumn(1);
  G->SortSettings()->SetDirection(sdDescending);
  auto Img = Shot(G);
  const TRect H = Inner(G, 1, 0);
  TCanvas* C = G->Canvas();
  C->Font()->Assign(G->FixedFont());
  // The grey outline of the triangle stands 10 pixels right of the text end.
  const Integer X = H.Left + C->TextWidth("Ab") + 10;
  const TRect Grey = Ink(Img, {H.Left + C->TextWidth("Ab") + 3, H.Top, H.Right, H.Bottom},
                         [](COLORREF P) { return Is(P, TColor(0x808080)); });
  ASSERT_TRUE(Found(Grey));
  EXPECT_NEAR((Grey.Left + Grey.Right) / 2, X, 1);
  // Right-aligned header text: the mark stands 10 pixels left of where the text begins.
  G->SortSettings()->SetColumn(2);
  G->SetCells(2, 0, "Ab");
  G->EnsureCellProps(2, 0)->SetAlignment(taRightJustify);
  Img = Shot(G);
  const TRect H2 = Inner(G, 2, 0);
  const TRect Grey2 = Ink(Img, {H2.Left, H2.Top, H2.Right - C->TextWidth("Ab") - 2, H2.Bottom},
                          [](COLORREF P) { return Is(P, TColor(0x808080)); });
  ASSERT_TRUE(Found(Grey2));
  EXPECT_NEAR((Grey2.Left + Grey2.Right) / 2, H2.Right - C->TextWidth("Ab") - 10, 1);
  G->SortSettings()->SetColumn(1);

  // With the index shown, each listed column carries its number on a yellow mark.
  G->SortIndexes()->AddSortColumn(1, true);
  G->SortIndexes()->AddSortColumn(2, false);
  G->SortSettings()->SetIndexShow(true);
  Img = Shot(G);
  std::string Digits[2];
  for (Integer Col : {1, 2}) {
    const TRect R = Inner(G, Col, 0);
    const TRect Y = Ink(Img, R, [](COLORREF P) { return Is(P, clYellow); });
    ASSERT_TRUE(Found(Y)) << Col;
    // The number's pixels inside the mark, as a pattern: "1" and "2" differ.
    const TRect D = Ink(Img, Y, Dark);
    ASSERT_TRUE(Found(D)) << "the number " << Col;
    for (Integer Yy = D.Top; Yy < D.Bottom; ++Yy)
      for (Integer X = D.Left; X < D.Right; ++X) Digits[Col - 1] += Dark(PixelAt(Img, X, Yy)) ? '#' : '.';
  }
  EXPECT_NE(Digits[0], Digits[1]);
}

// Right to left a header is the mirror image of its left-to-right self: the
// sort mark stands on the other side of the text, for mark-up as for plain
// text, and a centred header keeps it at its own (mirrored) edge.
TEST_F(CellPainter, RightToLeftHeadersMirrorTheSortMark) {
  const struct {
    const char* What;
    std::string Text;
    TAlignment Align;
    bool MarkRightOfText;  // left to right; right to left it is the other side
  } Cases[] = {
      {"left-aligned", "Ab", taLeftJustify, true},
      {"right-aligned", "Ab", taRightJustify, false},
      {"centred", "Ab", taCenter, false},
      {"mark-up", "<b>Ab</b>", taLeftJustify, true},
  };
  for (const auto& Case : Cases)
    for (const TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
      const bool Rtl = Mode == bdRightToLeft;
      SCOPED_TRACE(std::string(Case.What) + (Rtl ? " right to left" : " left to right"));
      TExtStringGrid* G = Plain();
      G->SetBiDiMode(Mode);
      G->FixedFont()->SetColor(clBlack);
      G->SetCells(1, 0, Case.Text);
      G->EnsureCellProps(1, 0)->SetAlignment(Case.Align);
      G->SortSettings()->SetShow(true);
      G->SortSettings()->SetColumn(1);
      G->SortSettings()->SetDirection(sdDescending);
      auto Img = Shot(G);
      // Inside the header's edge lines.
      const TRect Cell = Inner(G, 1, 0), H{Cell.Left + 2, Cell.Top + 2, Cell.Right - 2, Cell.Bottom - 3};
      const TRect Mark = Ink(Img, H, [](COLORREF P) { return Is(P, TColor(0x808080)); });
      const TRect Text = Ink(Img, H, Dark);
      ASSERT_TRUE(Found(Mark));
      ASSERT_TRUE(Found(Text));
      const Integer MarkMid = (Mark.Left + Mark.Right) / 2, TextMid = (Text.Left + Text.Right) / 2;
      if (Case.Align == taCenter) {
        // The mark at the edge where the reading starts.
        EXPECT_TRUE(Rtl ? MarkMid > H.Right - 14 : MarkMid < H.Left + 14) << MarkMid << " in " << H.Left << ".." << H.Right;
      } else {
        EXPECT_EQ(MarkMid > TextMid, Case.MarkRightOfText != Rtl) << "mark " << MarkMid << ", text " << TextMid;
      }
      EXPECT_TRUE(Mark.Right <= Text.Left + 2 || Mark.Left >= Text.Right - 2) << "the mark beside the text, not on it";
    }
}

TEST_F(CellPainter, SelectionFrameAndResizer) {
  TExtStringGrid* G = Plain();
  G->SetSelectionRectangle(true);
  G->SetSelectionResizer(true);
  G->SetSelectionFrameColor(clRed);
  G->SetSelection({1, 1, 2, 2});
  auto Img = Shot(G);
  const TRect TL = G->CellRect(1, 1), BR = G->CellRect(2, 2);
  const TRect Frame = Ink(Img, {TL.Left - 3, TL.Top - 3, BR.Right + 3, BR.Bottom + 3},
                          [](COLORREF P) { return Is(P, clRed); });
  ASSERT_TRUE(Found(Frame));
  EXPECT_NEAR(Frame.Left, TL.Left, 1);
  EXPECT_NEAR(Frame.Top, TL.Top, 1);
  // A 2-pixel frame: two red pixels across the left edge halfway down.
  const Integer MidY = (TL.Top + BR.Bottom) / 2;
  Integer Thick = 0;
  for (Integer X = Frame.Left; X < Frame.Left + 4; ++X) Thick += Is(PixelAt(Img, X, MidY), clRed);
  EXPECT_EQ(Thick, 2);
  // The resizer square fills the corner.
  const Integer CX = BR.Right - 4, CY = BR.Bottom - 4;
  for (Integer D : {0, 2}) EXPECT_TRUE(Is(PixelAt(Img, CX + D, CY + D), clRed)) << D;
  EXPECT_FALSE(Is(PixelAt(Img, (TL.Left + TL.Right) / 2, (TL.Top + TL.Bottom) / 2), clRed));
}

TEST_F(CellPainter, SelectedRichTextTakesTheSelectionTextColourUnlessKept) {
  TExtStringGrid* G = Plain();
  G->SetCells(1, 1, RichRuns({{u"REDRED", clRed}}, 24));
  G->SetSelectionColor(clWhite);
  G->SetSelectionTextColor(clBlue);
  G->SetOptions(G->Options() + TGridOptions{goRangeSelect});
  G->SetSelection({1, 1, 2, 1});
  G->FocusCell(2, 1, false);
  G->SetSelection({1, 1, 2, 1});
  const TRect R = Inner(G, 1, 1);
  auto Img = Shot(G);
  EXPECT_TRUE(Found(Ink(Img, R, [](COLORREF P) { return Is(P, clBlue); })));
  EXPECT_FALSE(Found(Ink(Img, R, [](COLORREF P) { return Is(P, clRed); })));
  G->SetSelectionRTFKeep(true);
  Img = Shot(G);
  EXPECT_TRUE(Found(Ink(Img, R, [](COLORREF P) { return Is(P, clRed); })));
}

TEST_F(CellPainter, CheckBoxesRadiosAndComments) {
  TExtStringGrid* G = Plain(4, 6);
  G->SetRowHeights(3, 60);
  G->ControlLook()->SetControlStyle(csQol);
  G->ControlLook()->SetCheckSize(20);
  // A check box before right-aligned text: immediately left of it.
  G->SetCells(1, 1, "Yes");
  G->PlaceCellCheckBox(1, 1, true, false);
  G->EnsureCellProps(1, 1)->SetAlignment(taRightJustify);
  // A data check box: at the right edge.
  G->SetCells(2, 1, "Y");
  G->PlaceCellCheckBox(2, 1, false, true);
  G->EnsureCellProps(2, 1)->SetAlignment(taRightJustify);
  auto Img = Shot(G);
  TCanvas* C = G->Canvas();
  C->Font()->Assign(G->Font());
  const TRect R1 = Inner(G, 1, 1), R2 = Inner(G, 2, 1);
  const TRect Text = Ink(Img, {R1.Right - 2 - C->TextWidth("Yes") - 1, R1.Top, R1.Right, R1.Bottom}, Dark);
  const TRect Box = Ink(Img, {R1.Left, R1.Top, Text.Left - 1, R1.Bottom}, [](COLORREF P) { return !Near(P, RGB(255, 255, 255), 8); });
  ASSERT_TRUE(Found(Box));
  EXPECT_NEAR(Box.Right, R1.Right - C->TextWidth("Yes") - 6, 4) << "right next to the text";
  const TRect Box2 = Ink(Img, R2, [](COLORREF P) { return !Near(P, RGB(255, 255, 255), 8); });
  ASSERT_TRUE(Found(Box2));
  EXPECT_NEAR(Box2.Right, R2.Right - 1, 2);

  // A vertical classic radio group of three: one text line apart, 2 pixels below the top.
  G->ControlLook()->SetControlStyle(csClassic);
  G->ControlLook()->SetRadioSize(13);
  TCellGraphic* Radio = G->CreateCellGraphic(1, 3);
  Radio->SetCellType(ctRadio);
  auto* Items = new TStringList;
  Items->Add("");
  Items->Add("");
  Items->Add("");
  Radio->SetContentObject(Items);
  Radio->SetCellCreated(true);
  Radio->SetCellIndex(1);
  Img = Shot(G);
  const TRect R3 = Inner(G, 1, 3);
  const Integer LineH = C->TextHeight("gh");
  std::vector<Integer> Tops;
  const Integer MidX = (R3.Left + R3.Right) / 2;
  for (Integer Y = R3.Top; Y < R3.Bottom; ++Y) {
    const bool Ink1 = !Near(PixelAt(Img, MidX, Y), RGB(255, 255, 255), 8);
    const bool Ink0 = Y > R3.Top && !Near(PixelAt(Img, MidX, Y - 1), RGB(255, 255, 255), 8);
    if (Ink1 && !Ink0) Tops.push_back(Y);
  }
  ASSERT_GE(Tops.size(), 3u);
  EXPECT_NEAR(Tops[0] - R3.Top, 2, 1);
  EXPECT_NEAR(Tops[1] - Tops[0], LineH, 1);

  // A comment: a small red triangle in the top-right corner, none with clNone.
  G->SetCells(2, 2, "x");
  G->CreateCellGraphic(2, 2)->SetCellType(ctComment);
  const TRect R4 = Inner(G, 2, 2);
  Img = Shot(G);
  const TRect Tri = Ink(Img, R4, [](COLORREF P) { return Is(P, clRed); });
  ASSERT_TRUE(Found(Tri));
  EXPECT_EQ(Tri.Right, R4.Right - 1);
  EXPECT_EQ(Tri.Top, R4.Top + 1);
  EXPECT_LE(Tri.Width(), 6);
  G->SetCommentColor(clNone);
  EXPECT_FALSE(Found(Ink(Shot(G), R4, [](COLORREF P) { return Is(P, clRed); })));
}

TEST_F(CellPainter, ProgressBarsAndCellValuesThatAreNoNumbers) {
  TExtStringGrid* G = Plain();
  G->ControlLook()->SetControlStyle(csClassic);
  struct Case {
    const char* Text;
    Integer Percent;
  };
  const Case Cases[] = {{"40", 40}, {"abc", 0}, {"250", 100}, {"-5", 0}};
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Text);
    G->SetCells(1, 1, K.Text);
    TCellGraphic* P = G->CreateCellGraphic(1, 1);
    P->SetCellType(ctProgress);
    P->SetProgressColor(clBlue);
    P->SetProgressBackColor(clWhite);
    auto Img = Shot(G);
    const TRect R = Inner(G, 1, 1);
    const TRect Bar{R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
    const Integer Y = Bar.Top + 2;
    Integer Blue = 0;
    for (Integer X = Bar.Left; X < Bar.Right; ++X) Blue += Is(PixelAt(Img, X, Y), clBlue);
    EXPECT_NEAR(Blue, Bar.Width() * K.Percent / 100, 2);
    EXPECT_FALSE(Is(PixelAt(Img, R.Right + 3, Y), clBlue)) << "nothing over the next cell";
    if (K.Percent == 40) {
      // "40%" straddles the bar's end: yellow (blue inverted) over the bar, black over the rest.
      EXPECT_TRUE(Found(Ink(Img, Bar, [](COLORREF C) { return Is(C, clYellow); })));
      EXPECT_TRUE(Found(Ink(Img, {Bar.Left + Blue, Bar.Top, Bar.Right, Bar.Bottom}, Dark)));
    }
  }
  // An image index over a text that is no number draws nothing and raises nothing.
  TImageList Images(nullptr);
  Images.SetWidth(16);
  Images.SetHeight(16);
  TBitmap Red(16, 16);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect({0, 0, 16, 16});
  Images.Add(&Red, nullptr);
  G->SetGridImages(&Images);
  G->SetCells(2, 1, "abc");
  G->CreateCellGraphic(2, 1)->SetCellType(ctDataImage);
  G->SetCells(2, 2, "0");
  G->CreateCellGraphic(2, 2)->SetCellType(ctDataImage);
  G->SetCells(2, 3, "-1");
  G->CreateCellGraphic(2, 3)->SetCellType(ctDataImage);
  auto Img = Shot(G);
  EXPECT_FALSE(Found(Ink(Img, Inner(G, 2, 1), [](COLORREF C) { return Is(C, clRed); })));
  EXPECT_FALSE(Found(Ink(Img, Inner(G, 2, 3), [](COLORREF C) { return Is(C, clRed); }))) << "a negative index";
  EXPECT_TRUE(Found(Ink(Img, Inner(G, 2, 2), [](COLORREF C) { return Is(C, clRed); })));
  G->SetGridImages(nullptr);
}

}  // namespace

namespace {

// One grid with a cell of each kind, as a dialog would fill it: mark-up,
// rich text, a progress bar and a pie, a radio group, a button and nodes.
TEST_F(CellPainter, TypedCellsTogether) {
  TExtStringGrid* G = Plain(4, 7);
  G->SetColWidths(1, 140);
  G->SetColWidths(2, 140);
  G->CellNode()->SetNodeType(cnXP);
  G->ControlLook()->SetControlStyle(csWinXP);
  G->SetCells(1, 1, "<b>Level</b> <font color=\"clRed\">12.5</font> m");
  G->SetCells(2, 1, RichRuns({{u"rich ", clBlue}, {u"text", clGreen}}, 20));
  G->SetCells(1, 2, "65");
  TCellGraphic* P = G->CreateCellGraphic(1, 2);
  P->SetCellType(ctProgress);
  P->SetProgressColor(clNavy);
  TCellGraphic* Pie = G->CreateCellGraphic(2, 2);
  Pie->SetCellType(ctProgressPie);
  Pie->SetCellAngle(25);
  Pie->SetProgressColor(clRed);
  Pie->SetCellHAlign(haCenter);
  Pie->SetCellVAlign(vaCenter);
  TCellGraphic* Radio = G->CreateCellGraphic(1, 3);
  Radio->SetCellType(ctRadio);
  Radio->SetCellBoolean(true);
  auto* Items = new TStringList;
  Items->Add("N");
  Items->Add("S");
  Radio->SetContentObject(Items);
  Radio->SetCellCreated(true);
  Radio->SetCellIndex(1);
  TCellGraphic* B = G->CreateCellGraphic(2, 3);
  B->SetCellType(ctButton);
  B->SetCellIndex((18 << 16) | 70);
  B->SetCellText("Apply");
  B->SetCellHAlign(haCenter);
  B->SetCellVAlign(vaCenter);
  // Nodes in the narrow first column, their texts beside it.
  G->SetColWidths(0, 40);
  G->CreateCellGraphic(0, 4)->SetCellType(ctNode);
  G->EnsureCellProps(0, 4)->SetNodeLevel(1);
  G->SetCells(1, 4, "Line 1");
  G->EnsureCellProps(0, 5)->SetNodeLevel(2);
  G->SetCells(1, 5, "station 1");
  G->SetRowHeights(6, 70);
  G->SetCells(2, 6, "Rotated");
  G->CreateCellGraphic(2, 6)->SetCellType(ctRotated);
  G->CellGraphicOf(2, 6)->SetCellAngle(90);
  G->Bands()->SetActive(true);
  auto Img = Shot(G);
  HoldForLooking();

  auto Has = [&](Integer Col, Integer Row, TColor Want) {
    return Found(Ink(Img, Inner(G, Col, Row), [Want](COLORREF C) { return Is(C, Want); }));
  };
  EXPECT_TRUE(Has(1, 1, clRed)) << "mark-up colour";
  EXPECT_TRUE(Has(2, 1, clBlue));
  EXPECT_TRUE(Has(2, 1, clGreen)) << "rich text keeps its colours";
  EXPECT_TRUE(Has(1, 2, clNavy)) << "the bar";
  // A 25 % pie fills the upper-right quarter of its circle only.
  const TRect PR = Ink(Img, Inner(G, 2, 2), [](COLORREF C) { return Is(C, clRed); });
  ASSERT_TRUE(Found(PR));
  const TRect Cell = Inner(G, 2, 2);
  const Integer CX = Cell.Left + (Cell.Width() - 20) / 2 + 10;
  EXPECT_GE(PR.Left, CX - 1);
  EXPECT_TRUE(Found(Ink(Img, Inner(G, 2, 3), Dark))) << "the button's caption";
  EXPECT_TRUE(Found(Ink(Img, Inner(G, 1, 3), Dark))) << "the radio texts";
  const TRect Turned = Ink(Img, Inner(G, 2, 6), Dark);
  ASSERT_TRUE(Found(Turned));
  EXPECT_GT(Turned.Height(), 2 * Turned.Width()) << "text turned upright";
}

}  // namespace

namespace {

// A grid whose second column offers a filter button in its header.
class TFilterGrid : public TExtStringGrid {
  SURVEY_CLASS(TFilterGrid, TExtStringGrid)
public:
  using TExtStringGrid::TExtStringGrid;
  bool HasFilterButton(Integer ACol) override { return ACol == 1; }
};

TEST_F(CellPainter, LooksOfFixedCellsFixedRightColumnsAndHeaderExtras) {
  TExtStringGrid* G = Plain();
  const TRect H = G->CellRect(2, 0);
  const Integer MidY = (H.Top + H.Bottom) / 2, MidX = (H.Left + H.Right) / 2;
  // Classic: a black line at the right edge; soft with vertical fixed lines: white just inside it.
  G->SetLook(glClassic);
  auto Img = Shot(G);
  EXPECT_EQ(PixelAt(Img, H.Right - 2, MidY), RGB(0, 0, 0));
  G->SetLook(glSoft);
  Img = Shot(G);
  EXPECT_EQ(PixelAt(Img, H.Right - 1, MidY), RGB(255, 255, 255));
  EXPECT_TRUE(Is(PixelAt(Img, H.Right - 2, MidY), HalveColor(G->FixedColor())));
  EXPECT_EQ(PixelAt(Img, MidX, H.Top), RGB(255, 255, 255)) << "and the XP-like top line";

  // A flat grid frames its fixed right column in black.
  G->SetLook(glXP);
  G->SetFlat(true);
  G->SetFixedRightCols(1);
  Img = Shot(G);
  const TRect Right = G->CellRect(3, 2);
  EXPECT_EQ(PixelAt(Img, Right.Left - 1, (Right.Top + Right.Bottom) / 2), RGB(0, 0, 0));
  EXPECT_NE(PixelAt(Img, G->CellRect(2, 2).Left - 1, (Right.Top + Right.Bottom) / 2), RGB(0, 0, 0));

  // A background picture placed at a fixed spot shows only where it lies.
  G->SetFixedRightCols(0);
  TBitmap Pic(40, 30);
  Pic.Canvas()->Brush()->SetColor(clFuchsia);
  Pic.Canvas()->FillRect({0, 0, 40, 30});
  G->BackGround()->SetDisplay(bdFixed);
  G->BackGround()->SetLeft(G->CellRect(1, 2).Left + 10);
  G->BackGround()->SetTop(G->CellRect(1, 2).Top + 5);
  G->BackGround()->SetBitmap(&Pic);
  Img = Shot(G);
  const TRect Shown = Ink(Img, {0, 0, G->Width(), G->Height()}, [](COLORREF P) { return Is(P, clFuchsia); });
  ASSERT_TRUE(Found(Shown));
  EXPECT_EQ(Shown.Left, G->BackGround()->Left());
  EXPECT_EQ(Shown.Top, G->BackGround()->Top());
  EXPECT_LE(Shown.Right, G->BackGround()->Left() + 40);
  EXPECT_LE(Shown.Bottom, G->BackGround()->Top() + 30);
}

TEST_F(CellPainter, FilterButtonAndRowIndicator) {
  Form = NewForm(100, 100, 460, 260);
  auto* G = new TFilterGrid(Form);
  G->SetParent(Form);
  G->SetBorderStyle(bsNone);
  G->SetScrollBars(ssNone);
  G->SetBounds(0, 0, 420, 200);
  G->SetColCount(4);
  G->SetRowCount(5);
  G->SetDefaultColWidth(100);
  TBitmap Arrow(8, 8);
  Arrow.Canvas()->Brush()->SetColor(clWhite);  // the corner pixel's colour shows the background
  Arrow.Canvas()->FillRect({0, 0, 8, 8});
  Arrow.Canvas()->Brush()->SetColor(clRed);
  Arrow.Canvas()->FillRect({2, 2, 6, 6});
  G->SetRowIndicator(&Arrow);
  Form->Show();
  G->FocusCell(1, 2, true);
  Application->ProcessMessages();
  auto Img = Shot(G);
  // The filter glyph fills the 16 pixels at the right of the header only.
  const TRect F = Inner(G, 1, 0), N = Inner(G, 2, 0);
  auto Glyph = [&](const TRect& R) {
    return Found(Ink(Img, {R.Right - 16, R.Top, R.Right, R.Top + 16},
                     [&](COLORREF P) { return !Near(P, ColorToColorRef(G->FixedColor()), 40) && !Near(P, RGB(255, 255, 255), 40); }));
  };
  EXPECT_TRUE(Glyph(F));
  EXPECT_FALSE(Glyph(N));
  // The row indicator stands at the left of the current row's fixed cell.
  const TRect I = Inner(G, 0, 2);
  const TRect Red = Ink(Img, I, [](COLORREF P) { return Is(P, clRed); });
  ASSERT_TRUE(Found(Red));
  EXPECT_EQ(Red.Left, I.Left + 2);
  EXPECT_FALSE(Found(Ink(Img, Inner(G, 0, 3), [](COLORREF P) { return Is(P, clRed); })));
}

}  // namespace

namespace {

TEST_F(CellPainter, TheColumnSizingLineGoesAwayWhenDrawnAgain) {
  TExtStringGrid* G = Plain();
  G->SetCells(1, 1, "Hill");
  const Integer X = G->CellRect(1, 1).Left + 20;
  auto Before = Shot(G);
  G->DrawColumnSizingLine(X);
  auto Shown = CaptureControlImage(G);
  G->DrawColumnSizingLine(X);
  auto After = CaptureControlImage(G);
  Integer Changed = 0, Back = 0;
  for (Integer Y = 0; Y < G->ClientHeight(); ++Y) {
    Changed += PixelAt(Shown, X, Y) != PixelAt(Before, X, Y);
    Back += PixelAt(After, X, Y) == PixelAt(Before, X, Y);
  }
  EXPECT_GT(Changed, G->ClientHeight() / 3) << "a dotted line down the grid";
  EXPECT_EQ(Back, G->ClientHeight());
  EXPECT_EQ(PixelAt(Shown, X + 1, 30), PixelAt(Before, X + 1, 30)) << "one pixel wide";
}

}  // namespace

namespace {

TEST_F(CellPainter, ThemedBoxesNeedVisualStyles) {
  TScopeGuard Restore([] { LoadThemeLibrary(); });
  for (bool Themes : {true, false}) {
    SCOPED_TRACE(Themes);
    if (!Themes) ReleaseThemeLibrary();
    TExtStringGrid* G = Plain();
    ASSERT_EQ(G->IsWinXP(), Themes);
    G->ControlLook()->SetControlStyle(csTheme);
    G->SetCells(1, 1, "");
    G->PlaceCellCheckBox(1, 1, true, false);
    TCellGraphic* Radio = G->CreateCellGraphic(2, 1);
    Radio->SetCellType(ctRadio);
    auto* Items = new TStringList;
    Items->Add("");
    Radio->SetContentObject(Items);
    Radio->SetCellCreated(true);
    auto Img = Shot(G);
    for (Integer Col : {1, 2})
      EXPECT_EQ(Found(Ink(Img, Inner(G, Col, 1), [](COLORREF P) { return !Near(P, RGB(255, 255, 255), 8); })), Themes)
          << Col;
  }
}

}  // namespace

namespace {

// Whatever a cell holds, painting it raises nothing.
TEST_F(CellPainter, NoCellContentMakesThePaintRaise) {
  TExtStringGrid* G = Plain();
  const char* Texts[] = {"{\\rtf1{", "{\\rtf", "{\\rtf1\\ansi{\\fonttbl", "<b><i><font color=\"#zz\" size=99999>x",
                         "<img src=\"FILE:///nonexistent.bmp\">", "|\\", "|\\\x01", "=1/0",
                         "{\\b not rich text}", "{\\rtf1\\'zz}"};
  Integer Col = 1, Row = 1;
  for (const char* T : Texts) {
    G->SetCells(Col, Row, T);
    if (++Col == G->ColCount()) {
      Col = 1;
      ++Row;
    }
  }
  // Painted straight onto a bitmap, so that an error would reach the test.
  TBitmap B(100, 24);
  for (Integer R = 1; R < G->RowCount(); ++R)
    for (Integer C = 1; C < G->ColCount(); ++C) {
      TPoint Size;
      EXPECT_NO_THROW(G->DrawCellContent(B.Canvas(), C, R, {1, 1, 99, 23}, {})) << C << "," << R;
      EXPECT_NO_THROW(G->CellTextExtent(C, R, true, Size)) << C << "," << R;
    }
}

}  // namespace
