// The grid's clipboard: the text a copy writes, quoting that survives a
// round trip through a spreadsheet's text, growth, wide cells, a cut that
// keeps its cells when the clipboard is taken, and smart fills.
#include "tests/grid/GridTestSupport.h"

#include "platform/classes/Streams.h"
#include "grid/support/ZizIviControls.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using GridClipboard = GridTest;

// Fixed rows and columns are set to zero so that cell (0, 0) is an ordinary data cell the tests
// can write and paste at. goEditing is needed because a paste into a grid without it returns 0 and
// changes nothing.
std::unique_ptr<TExtStringGrid> EditGrid(Integer Cols, Integer Rows) {
  auto G = std::make_unique<TExtStringGrid>(nullptr);
  G->SetColCount(Cols);
  G->SetRowCount(Rows);
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  G->SetFixedRows(0);
  G->SetFixedCols(0);
  return G;
}

// Both ends are included: From 0 and To 2 give three texts.
std::vector<std::string> ColumnOf(TExtStringGrid& G, Integer C, Integer From, Integer To) {
  std::vector<std::string> S;
  for (Integer R = From; R <= To; ++R) S.push_back(G.RawCellText(C, R));
  return S;
}

TEST_F(GridClipboard, CopiesRangesAsTabAndLineEndText) {
  auto G = EditGrid(5, 8);
  for (Integer R = 0; R < 8; ++R)
    for (Integer C = 0; C < 5; ++C) G->SetRawCellText(C, R, std::string(1, char('a' + C)) + std::to_string(R));
  // A range is left, top, right, bottom with both ends included, so {1, 1, 3, 2} covers columns b
  // to d of rows 1 and 2. With two rows each line ends in CRLF; the single row below gets no line
  // end.
  EXPECT_EQ(G->ClipboardTextOfRange({1, 1, 3, 2}, false), "b1\tc1\td1\r\nb2\tc2\td2\r\n");
  EXPECT_EQ(G->ClipboardTextOfRange({1, 1, 3, 1}, false), "b1\tc1\td1");
  // The CRLF inside a cell goes out as a bare LF between quotes, which keeps it apart from the
  // CRLF that ends a row.
  G->SetRawCellText(2, 1, "two\r\nlines");
  EXPECT_EQ(G->ClipboardTextOfRange({2, 1, 2, 1}, false), "\"two\nlines\"");

  // With separate rows selected, the copy takes whole rows and skips those between: rows 2 and 5
  // become two adjacent lines.
  G->MouseActions()->SetDisjunctRowSelect(true);
  G->SetRowSelected(2, true);
  G->SetRowSelected(5, true);
  G->CopySelectedCellsToClipboard();
  EXPECT_EQ(Clipboard()->AsText(), "a2\tb2\tc2\td2\te2\r\na5\tb5\tc5\td5\te5\r\n");
}

TEST_F(GridClipboard, QuotesTabsAndLineBreaksRoundTrip) {
  const std::vector<std::string> Texts = {"say \"hi\"", "\"quoted", "tab\there", "two\r\nlines", "", "end \"q\"\r\nx"};
  auto A = EditGrid(3, 3);
  for (size_t I = 0; I < Texts.size(); ++I) A->SetRawCellText(Integer(I % 3), Integer(I / 3), Texts[I]);
  A->SetSelection({0, 0, 2, 1});
  A->CopySelectedCellsToClipboard();
  auto B = EditGrid(3, 3);
  // The count includes the cell whose text is empty, so a blank between two tabs still counts as a
  // pasted cell.
  EXPECT_EQ(B->PasteClipboardAtCell(0, 0), 6);
  for (size_t I = 0; I < Texts.size(); ++I)
    EXPECT_EQ(B->RawCellText(Integer(I % 3), Integer(I / 3)), Texts[I]) << I;

  // A spreadsheet's text, and a text whose lines end with LF alone.
  auto C = EditGrid(2, 2);
  // Doubled quotes shrink to one and the LF inside quotes comes back as CRLF in the cell. The
  // closing CRLF ends the second row without starting a third, hence 4 cells and not more.
  EXPECT_EQ(C->PasteTextAtCell(0, 0, "\"a\"\"b\"\tc\r\n\"x\ny\"\tz\r\n"), 4);
  EXPECT_EQ(ColumnOf(*C, 0, 0, 1), (std::vector<std::string>{"a\"b", "x\r\ny"}));
  EXPECT_EQ(C->RawCellText(1, 1), "z");
  auto D = EditGrid(1, 1);
  D->PasteTextAtCell(0, 0, "1\n2\n3\n");
  EXPECT_EQ(D->RowCount(), 3);
  EXPECT_EQ(ColumnOf(*D, 0, 0, 2), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(GridClipboard, PasteGrowsTheGridOnlyWhenAllowed) {
  auto G = EditGrid(2, 5);
  // Three lines from row 3 need rows 3 to 5, so five rows become six.
  G->PasteTextAtCell(0, 3, "a\r\nb\r\nc\r\n");
  EXPECT_EQ(G->RowCount(), 6);
  EXPECT_EQ(G->RawCellText(0, 5), "c");
  G->PasteTextAtCell(0, 0, "1\t2\t3\r\n");
  EXPECT_EQ(G->ColCount(), 3);
  G->Navigation()->SetAllowClipboardColGrow(false);
  G->Navigation()->SetAllowClipboardRowGrow(false);
  // From (1, 4) this text would need columns 1 to 3 and rows 4 to 6, one more of each than the
  // grid has. With growth off, the part that fits is still pasted and only the overhang, z and w,
  // is dropped.
  G->PasteTextAtCell(1, 4, "x\ty\tz\r\nv\r\nw\r\n");
  EXPECT_EQ(G->ColCount(), 3);
  EXPECT_EQ(G->RowCount(), 6);
  EXPECT_EQ(G->RawCellText(2, 4), "y");
  EXPECT_EQ(G->RawCellText(1, 5), "v");
  // Without editing nothing is pasted.
  G->SetOptions(G->Options() - TGridOptions{goEditing});
  EXPECT_EQ(G->PasteTextAtCell(0, 0, "q"), 0);
  EXPECT_EQ(G->RawCellText(0, 0), "1");
}

TEST_F(GridClipboard, WideCellsGoDecodedAndComeThroughTheWideEvent) {
  auto G = EditGrid(2, 2);
  G->SetRawCellText(0, 0, EncodeWideText(u"\u03c1a 0"));  // holds a zero byte
  G->SetRawCellText(1, 0, "plain");
  EXPECT_EQ(G->ClipboardTextOfRange({0, 0, 1, 0}, false), "\u03c1a 0\tplain");
  std::vector<TPoint> Wide;
  // V arrives decoded and by reference. What the handler appends is encoded again on its way into
  // the cell, which the last check compares with the encoded "w!".
  G->SetOnClipboardBeforePasteWideCell([&](TObject*, Integer C, Integer R, WideString& V, bool&) {
    Wide.push_back({C, R});
    V += u"!";
  });
  const std::string W = EncodeWideText(u"w");
  G->PasteTextAtCell(0, 0, W + "\t" + W);
  EXPECT_EQ(Wide, (std::vector<TPoint>{{0, 0}, {1, 0}}));
  EXPECT_EQ(G->RawCellText(1, 0), EncodeWideText(u"w!"));
}

TEST_F(GridClipboard, ACutWhoseCopyFailsKeepsItsCells) {
  auto G = EditGrid(3, 3);
  G->SetRawCellText(1, 1, "keep");
  G->SetSelection({1, 1, 1, 1});
  // While the clipboard is held here the copy inside the cut cannot succeed. The cut must
  // therefore copy first and clear the cells only afterwards, or "keep" would be lost.
  // CloseClipboard has to come before the second cut, which is expected to work.
  ASSERT_TRUE(OpenClipboard(nullptr));  // another holder has the clipboard
  EXPECT_THROW(G->CutSelectionToClipboard(), EExtGridError);
  CloseClipboard();
  EXPECT_EQ(G->RawCellText(1, 1), "keep");
  G->CutSelectionToClipboard();
  EXPECT_EQ(G->RawCellText(1, 1), "");
  EXPECT_EQ(Clipboard()->AsText(), "keep");
}

TEST_F(GridClipboard, SmartPasteRepeatsAValueOverTheSelection) {
  auto G = EditGrid(6, 6);
  G->Navigation()->SetAllowSmartClipboard(true);
  Integer Events = 0;
  G->SetOnClipboardBeforePasteCell([&](TObject*, Integer, Integer, std::string&, bool&) { ++Events; });
  // The trailing line end does not make this a second, empty row: the text still counts as one
  // value to repeat.
  Clipboard()->SetAsText("5\r\n");
  G->SetSelection({1, 1, 4, 3});
  G->PasteClipboardIntoSelection();
  for (Integer R = 1; R <= 3; ++R)
    for (Integer C = 1; C <= 4; ++C) EXPECT_EQ(G->RawCellText(C, R), "5");
  EXPECT_EQ(Events, 1 + 11);  // the paste of the first cell, then the eleven others
  EXPECT_EQ(G->RawCellText(5, 1), "");
}

TEST_F(GridClipboard, SmartPasteContinuesSeries) {
  // FormatSettings is shared by the whole program and the loop changes its decimal separator, so
  // it is put back at the end. The checks in the loop are EXPECTs, which do not leave the test
  // early and so do not skip that step.
  const TFormatSettings Kept = FormatSettings;
  // Source and expected dates both go through DateToStr, so the cases do not depend on one fixed
  // date format.
  auto D = [](Word Y, Word M, Word Day) { return DateToStr(EncodeDate(Y, M, Day)); };
  struct Case {
    std::string Text;
    bool AsRow;
    std::vector<std::string> Expected;  // five cells
    char Decimal = '.';
  };
  // Two values set the step. 1 and 3 give +2; 1,5 and 2 give +0,5, and then the pasted 2 itself is
  // written "2,0" by the float format, while whole-number series stay without decimals. Dates one
  // day apart step by days, also backwards. The same day in neighbouring months steps by months,
  // and a month end is shortened only where needed: 31 January, 28 February, then 31 March again,
  // so the day is not carried on from the shortened date. Texts without a series repeat in turn.
  const std::vector<Case> Cases = {
      {"1\r\n3\r\n", false, {"1", "3", "5", "7", "9"}},
      {"1\r\n3", false, {"1", "3", "5", "7", "9"}},
      {"1,5\r\n2\r\n", false, {"1,5", "2,0", "2,5", "3,0", "3,5"}, ','},
      {D(2026, 1, 30) + "\r\n" + D(2026, 1, 31) + "\r\n", false,
       {D(2026, 1, 30), D(2026, 1, 31), D(2026, 2, 1), D(2026, 2, 2), D(2026, 2, 3)}},
      {D(2026, 11, 15) + "\r\n" + D(2026, 12, 15) + "\r\n", false,
       {D(2026, 11, 15), D(2026, 12, 15), D(2027, 1, 15), D(2027, 2, 15), D(2027, 3, 15)}},
      {D(2025, 12, 31) + "\r\n" + D(2026, 1, 31) + "\r\n", false,
       {D(2025, 12, 31), D(2026, 1, 31), D(2026, 2, 28), D(2026, 3, 31), D(2026, 4, 30)}},
      {D(2026, 1, 3) + "\r\n" + D(2026, 1, 2) + "\r\n", false,
       {D(2026, 1, 3), D(2026, 1, 2), D(2026, 1, 1), D(2025, 12, 31), D(2025, 12, 30)}},
      {"a\r\nb\r\n", false, {"a", "b", "a", "b", "a"}},
      {"a\r\nb", false, {"a", "b", "a", "b", "a"}},
      {"x\ty", true, {"x", "y", "x", "y", "x"}},
  };
  for (const Case& C : Cases) {
    FormatSettings.DecimalSeparator = C.Decimal;
    auto G = EditGrid(7, 7);
    G->SetFloatFormat("%.1f");
    G->Navigation()->SetAllowSmartClipboard(true);
    Clipboard()->SetAsText(C.Text);
    // Five cells are selected for two values, so three must be filled in by the grid. The
    // selection lies along the direction of the copied values: a row for tabs, a column for line
    // ends.
    G->SetSelection(C.AsRow ? TGridRect{1, 1, 5, 1} : TGridRect{1, 1, 1, 5});
    G->PasteClipboardIntoSelection();
    std::vector<std::string> Got;
    for (Integer I = 1; I <= 5; ++I) Got.push_back(C.AsRow ? G->RawCellText(I, 1) : G->RawCellText(1, I));
    EXPECT_EQ(Got, C.Expected) << C.Text;
    // The neighbour across the fill direction must stay empty, which shows that the fill kept to
    // the selection.
    EXPECT_EQ(C.AsRow ? G->RawCellText(1, 2) : G->RawCellText(2, 1), "") << C.Text;
  }
  FormatSettings = Kept;
}

}  // namespace

namespace {

// Remembers what the paste reports.
class TNotedGrid : public TExtStringGrid {
public:
  using TExtStringGrid::TExtStringGrid;
  // A paste from another grid reports the origin (-1, -1); one from the grid's own copy reports
  // the top left cell of the copied range.
  void NotifyPasted(TPoint Origin, TGridRect Range, bool LastWasCopy) override {
    Origins.push_back(Origin);
    LastRange = Range;
    (void)LastWasCopy;
  }
  // One entry for each reported paste, in order, so comparing the whole list also proves that a
  // paste was reported just once.
  std::vector<TPoint> Origins;
  TGridRect LastRange{};
};

// Returns the noting type rather than the base, so that tests can read Origins. The formatted
// clipboard has to be allowed on the source and on the target, so both are made here.
std::unique_ptr<TNotedGrid> FmtGrid(Integer Cols, Integer Rows) {
  auto G = std::make_unique<TNotedGrid>(nullptr);
  G->SetColCount(Cols);
  G->SetRowCount(Rows);
  G->SetFixedRows(0);
  G->SetFixedCols(0);
  G->SetOptions(G->Options() + TGridOptions{goEditing});
  G->Navigation()->SetAllowFmtClipboard(true);
  return G;
}

TEST_F(GridClipboard, AFormattedRangeTravelsBetweenGrids) {
  // The row count leaves room for a cell at row 39000. That is above 32767, so a signed 16-bit row
  // would turn it into -26536.
  auto A = FmtGrid(4, 40000);
  A->SetRawCellText(1, 1, "red");
  TCellProperties* P = A->EnsureCellProps(1, 1);
  P->SetBrushColor(clRed);
  P->SetFontName("Courier New");
  P->SetFontSize(14);
  // The last two arguments are a width and a height, not a corner: columns 2 to 3 and rows 1 to 2
  // are merged. The span read back later is {1, 1}, the columns and rows beyond the base cell.
  A->MergeCellRange(2, 1, 2, 2);
  A->SetRawCellText(2, 1, "merged");
  A->PlaceCellCheckBox(1, 2, true, false);
  A->SetRawCellText(1, 39000, "far");  // beyond a 16-bit row
  A->SetColWidths(2, 111);
  A->SetSelection({0, 1, 3, 39000});  // column 0 is empty: the range still starts there
  A->CopySelectedCellsToClipboard();

  auto B = FmtGrid(6, 10);
  // The copied range starts at (0, 1) and is pasted at (1, 3), so a cell moves one column right
  // and two rows down: "red" goes from (1, 1) to (2, 3). The count covers the whole range of 4
  // columns by 39000 rows, empty cells included.
  EXPECT_EQ(B->PasteClipboardAtCell(1, 3), 4 * 39000);
  EXPECT_EQ(B->RawCellText(2, 3), "red");
  ASSERT_TRUE(B->CellPropsAssigned(2, 3));
  EXPECT_EQ(B->RawCellProps(2, 3)->BrushColor(), clRed);
  EXPECT_EQ(B->RawCellProps(2, 3)->FontName(), "Courier New");
  EXPECT_EQ(B->RawCellProps(2, 3)->FontSize(), 14);
  EXPECT_EQ(B->MergedCellSpan(3, 3), (TPoint{1, 1}));
  EXPECT_EQ(B->RawCellText(3, 3), "merged");
  bool State = false;
  EXPECT_TRUE(B->GetCellCheckState(2, 4, State));
  EXPECT_TRUE(State);
  // The last pasted row is 3 + 39000 - 1 = 39002, which needs at least 39003 rows.
  ASSERT_GE(B->RowCount(), 39003);  // grown to the far cell, not wrapped
  EXPECT_EQ(B->RawCellText(2, 39002), "far");
  EXPECT_EQ(B->Origins, (std::vector<TPoint>{{-1, -1}}));

  // Pasted into its own grid the copy origin comes back.
  A->PasteClipboardAtCell(0, 5);
  EXPECT_EQ(A->Origins.back(), (TPoint{0, 1}));
}

TEST_F(GridClipboard, ADamagedBlockChangesNothing) {
  auto A = FmtGrid(3, 3);
  for (Integer R = 0; R < 3; ++R)
    for (Integer C = 0; C < 3; ++C) A->SetRawCellText(C, R, "v" + std::to_string(C) + std::to_string(R));
  A->EnsureCellProps(1, 1)->SetBrushColor(clBlue);
  TMemoryStream Whole;
  A->SaveCellsToStream({0, 0, 2, 2}, &Whole);  // the full grid
  const auto* Bytes = static_cast<const Byte*>(Whole.Memory());
  // Copied out of the stream so that each damaged block below starts from the same intact bytes.
  const std::vector<Byte> Good(Bytes, Bytes + Whole.Size());

  auto B = FmtGrid(5, 5);
  B->SetRawCellText(4, 4, "kept");
  // The first cut takes the two zero bytes that close the last record and one byte before them.
  // The last leaves "TPF0", a length byte and five letters, so the block ends inside its first
  // class name.
  const std::vector<size_t> Cuts = {Good.size() - 3, Good.size() / 2, 10};
  for (size_t Cut : Cuts) {
    TMemoryStream S;
    S.WriteBuffer(Good.data(), Int64(Cut));
    // Writing leaves the position at the end; without the rewind the load would find no bytes at
    // all and the cut would not be what is tested.
    S.SetPosition(0);
    EXPECT_THROW(B->LoadCellsFromStream({0, 0}, &S), EExtGridError) << Cut;
    // B serves for all the damaged blocks, so a load has to read and check the whole block before
    // it changes size or cells.
    EXPECT_EQ(B->RowCount(), 5);
    EXPECT_EQ(B->RawCellText(4, 4), "kept");
  }
  // A value of the wrong kind for its property.
  std::vector<Byte> Bad = Good;
  const std::string Name = "CellProperties.BrushColor";
  // The kind tag is the byte right after the name. Turning it into 'S' makes the reader meet a
  // string where the colour needs a number.
  auto At = std::search(Bad.begin(), Bad.end(), Name.begin(), Name.end());
  ASSERT_NE(At, Bad.end());
  *(At + std::ptrdiff_t(Name.size())) = 'S';
  TMemoryStream S;
  S.WriteBuffer(Bad.data(), Int64(Bad.size()));
  S.SetPosition(0);
  EXPECT_THROW(B->LoadCellsFromStream({0, 0}, &S), EExtGridError);
  EXPECT_EQ(B->RawCellText(4, 4), "kept");

  // A range too large for any grid (its cell count once overflowed the check).
  for (const Int64 Rows : {Int64(7596446671467184130), Int64(20000001), Int64(0)}) {
    std::vector<Byte> Huge = Good;
    const std::string Key = "RowCount";
    auto K = std::search(Huge.begin(), Huge.end(), Key.begin(), Key.end());
    ASSERT_NE(K, Huge.end());
    // The 1 steps over the tag to the eight value bytes. ColCount stays 3, so 20000001 rows mean
    // 60000003 cells: that overflows nothing and must still be refused, as must a range of no
    // rows.
    std::memcpy(&*(K + std::ptrdiff_t(Key.size()) + 1), &Rows, 8);
    TMemoryStream H;
    H.WriteBuffer(Huge.data(), Int64(Huge.size()));
    H.SetPosition(0);
    EXPECT_THROW(B->LoadCellsFromStream({0, 0}, &H), EExtGridError) << Rows;
    EXPECT_EQ(B->RowCount(), 5);
  }

  // The whole block reads: the full grid replaces the grid.
  TMemoryStream Ok;
  Ok.WriteBuffer(Good.data(), Int64(Good.size()));
  Ok.SetPosition(0);
  // The result is the block's size in columns and rows. As the block was saved from a full grid, B
  // shrinks from five rows to three and the cell at (4, 4) goes with them.
  EXPECT_EQ(B->LoadCellsFromStream({0, 0}, &Ok), (TPoint{3, 3}));
  EXPECT_EQ(B->RowCount(), 3);
  EXPECT_EQ(B->RawCellText(2, 2), "v22");
  EXPECT_EQ(B->RawCellProps(1, 1)->BrushColor(), clBlue);
}

// Picture cells: each kind of picture a cell holds travels in its own
// record and arrives as the grid's own copy of the picture.
namespace {

// Six different colours in 3 by 2 pixels, so a mirrored picture, swapped rows or exchanged colour
// channels would change the list that PixelsOf returns.
std::unique_ptr<TBitmap> ThreeColours() {
  auto B = std::make_unique<TBitmap>(3, 2);
  const TColor C[6] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua};
  for (Integer I = 0; I < 6; ++I) B->Canvas()->SetPixels(I % 3, I / 3, C[I]);
  return B;
}

// Read row by row from the top. A null bitmap gives an empty list, so a failed cast in a caller
// shows up as a mismatch instead of a crash.
std::vector<TColor> PixelsOf(TBitmap* B) {
  std::vector<TColor> P;
  if (!B) return P;
  for (Integer Y = 0; Y < B->Height(); ++Y)
    for (Integer X = 0; X < B->Width(); ++X) P.push_back(B->Canvas()->Pixels(X, Y));
  return P;
}

// What a picture cell shows, as colours (or the file picture's name and size).
std::string Describe(TCellGraphic* G) {
  if (!G) return "no graphic";
  // The text holds no addresses, so a picture and its copy in another grid compare equal.
  // "created" marks a picture the cell owns, "borrowed" one it was lent.
  std::string S = std::to_string(Integer(G->CellType())) + (G->CellCreated() ? " created:" : " borrowed:");
  TBitmap Shown;
  if (auto* F = dynamic_cast<TFilePicture*>(G->ContentObject()))
    return S + F->Filename() + " " + std::to_string(F->Width()) + "x" + std::to_string(F->Height());
  if (auto* Pic = dynamic_cast<TPicture*>(G->ContentObject())) {
    if (!Pic->Graphic()) return S + "empty picture";
    S += Pic->Graphic()->ClassName() + " ";
    Shown.Assign(Pic->Graphic());
  } else if (auto* B = dynamic_cast<TBitmap*>(G->ContentObject())) {
    Shown.Assign(B);
  } else if (auto* I = dynamic_cast<TIcon*>(G->IconObject())) {
    // Pixels are read through a bitmap's canvas, so the icon is first drawn onto a bitmap of its
    // own size.
    Shown.SetSize(I->Width(), I->Height());
    Shown.Canvas()->Draw(0, 0, I);
  } else {
    return S + "no picture";
  }
  for (TColor C : PixelsOf(&Shown)) S += " " + std::to_string(C);
  return S;
}

}  // namespace

TEST_F(GridClipboard, PictureCellsTravelBetweenGrids) {
  // The process id keeps test processes running at the same time from sharing, and deleting, one
  // file.
  const std::string File =
      (std::filesystem::temp_directory_path() / ("cell-picture-" + std::to_string(getpid()) + ".bmp")).string();
  ThreeColours()->SaveToFile(File);
  // Fill supplies only what differs between the kinds; type, alignment and ownership are set the
  // same way in the loop.
  struct TCase {
    TCellType Type;
    std::function<void(TCellGraphic*)> Fill;
  };
  const std::vector<TCase> Cases = {
      {ctBitmap, [](TCellGraphic* G) { G->SetContentObject(ThreeColours().release()); }},
      {ctBitButton, [](TCellGraphic* G) {
         // release() hands the bitmap over to the cell, which is marked as its owner by
         // SetCellCreated in the loop.
         G->SetContentObject(ThreeColours().release());
         G->SetCellText("Go");
       }},
      {ctIcon, [](TCellGraphic* G) {
         auto* Icon = new TIcon;
         TMemoryStream S;
         // An icon made from the pixels through its own file form.
         const auto Src = ThreeColours();
         TBitmap& B = *Src;
         std::vector<Byte> D = {0, 0, 1, 0, 1, 0, 3, 2, 0, 0, 1, 0, 32, 0};
         // 40 header bytes, 24 pixel bytes and 8 mask bytes make 72. The pushes below must add up
         // to this, and the 22 is where they begin: the 14 bytes above plus the first two
         // four-byte numbers. The height is given as 4, twice the real 2, because an icon counts
         // its colour and mask rows together.
         const Cardinal Size = 40 + 3 * 2 * 4 + 2 * 4;
         for (Cardinal V : {Size, Cardinal(22), Cardinal(40), Cardinal(3), Cardinal(4)})
           for (int K = 0; K < 4; ++K) D.push_back(Byte(V >> (8 * K)));
         D.insert(D.end(), {1, 0, 32, 0});
         for (int K = 0; K < 24; ++K) D.push_back(0);
         // Icon rows are stored from the bottom up, so row 1 is written before row 0.
         for (Integer Y = 1; Y >= 0; --Y)
           for (Integer X = 0; X < 3; ++X) {
             const TColor C = B.Canvas()->Pixels(X, Y);
             // TColor keeps red in its lowest byte while the file wants blue first, hence the
             // shifts from 16 down to 0. The 255 makes the pixel opaque.
             D.insert(D.end(), {Byte(C >> 16), Byte(C >> 8), Byte(C), 255});
           }
         // The mask has one bit per pixel with rows padded to four bytes, so two rows take 8
         // bytes; zero bits let the colours show.
         for (int K = 0; K < 8; ++K) D.push_back(0);
         S.WriteBuffer(D.data(), Int64(D.size()));
         S.SetPosition(0);
         Icon->LoadFromStream(&S);
         G->SetIconObject(Icon);
       }},
      {ctPicture, [](TCellGraphic* G) {
         auto* Pic = new TPicture;
         TPngImage Png;
         Png.Assign(ThreeColours().get());
         // Png ends with this function but the picture is read later, so the test relies on
         // SetGraphic taking a copy.
         Pic->SetGraphic(&Png);
         G->SetContentObject(Pic);
         G->SetCellAngle(1);
       }},
      {ctFilePicture, [&](TCellGraphic* G) {
         auto* F = new TFilePicture;
         F->SetFilename(File);
         G->SetContentObject(F);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Integer(Case.Type));
    auto A = FmtGrid(4, 4);
    A->SetRawCellText(1, 1, "pic");
    TCellGraphic* G = A->CreateCellGraphic(1, 1);
    G->SetCellType(Case.Type);
    G->SetCellHAlign(haAfterText);
    Case.Fill(G);
    // Makes the picture the cell's own. Without this it would count as lent and stay behind in the
    // copy, as the second half of the loop shows.
    G->SetCellCreated(true);
    const std::string Shown = Describe(G);
    // Guards the comparison below: if the cell had no picture to begin with, two equal
    // descriptions would prove nothing.
    ASSERT_NE(Shown.find("created:"), std::string::npos) << Shown;
    ASSERT_EQ(Shown.find("no picture"), std::string::npos) << Shown;
    A->SetSelection({1, 1, 2, 2});
    A->CopySelectedCellsToClipboard();

    auto B = FmtGrid(5, 5);
    EXPECT_EQ(B->PasteClipboardAtCell(2, 3), 4);
    EXPECT_EQ(B->RawCellText(2, 3), "pic");
    TCellGraphic* Pasted = B->CellGraphicOf(2, 3);
    // Describe accepts null, so a missing graphic is reported here before the ASSERT ends the
    // test.
    EXPECT_EQ(Describe(Pasted), Shown);
    ASSERT_TRUE(Pasted);
    EXPECT_EQ(Pasted->CellHAlign(), haAfterText);
    EXPECT_EQ(Pasted->CellText(), G->CellText());
    EXPECT_EQ(Pasted->CellAngle(), G->CellAngle());
    // The pasted cell has its own picture: the source grid may go.
    EXPECT_NE(Pasted->ContentObject() ? Pasted->ContentObject() : Pasted->IconObject(),
              G->ContentObject() ? G->ContentObject() : G->IconObject());
    // Destroys the source grid and with it G, so the comparisons with G have to come before.
    // Describing the pasted cell again shows that it does not lean on the source's picture.
    A.reset();
    EXPECT_EQ(Describe(B->CellGraphicOf(2, 3)), Shown);

    // A picture the application lent the cell stays with it: the cell's
    // text and properties travel, its picture does not.
    auto C = FmtGrid(4, 4);
    C->SetRawCellText(0, 0, "lent");
    TCellGraphic* Lent = C->CreateCellGraphic(0, 0);
    Lent->SetCellType(Case.Type);
    // A plain bitmap stands in for each kind, since only the ownership matters here:
    // SetCellCreated is not called for this cell.
    TBitmap Kept;
    if (Case.Type == ctIcon) Lent->SetIconObject(&Kept);
    else Lent->SetContentObject(&Kept);
    C->SetSelection({0, 0, 0, 0});
    C->CopySelectedCellsToClipboard();
    auto D = FmtGrid(2, 2);
    D->PasteClipboardAtCell(1, 1);
    EXPECT_EQ(D->RawCellText(1, 1), "lent");
    EXPECT_TRUE(D->CellPropsAssigned(1, 1));
    EXPECT_EQ(Describe(D->CellGraphicOf(1, 1)), "no graphic");
    // Kept is declared after C and is therefore destroyed before it. Taking the pointer out first
    // leaves the cell with no reference to a dead bitmap.
    if (Case.Type == ctIcon) Lent->SetIconObject(nullptr);
    else Lent->SetContentObject(nullptr);
  }
  // Done after the loop, because the file picture case names this file in its cells.
  std::remove(File.c_str());
}

TEST_F(GridClipboard, ADamagedPictureChangesNothing) {
  auto A = FmtGrid(2, 2);
  TCellGraphic* G = A->CreateCellGraphic(0, 0);
  G->SetCellType(ctBitmap);
  G->SetContentObject(ThreeColours().release());
  G->SetCellCreated(true);
  TMemoryStream Whole;
  A->SaveCellsToStream({0, 0, 1, 1}, &Whole);
  const auto* P = static_cast<const Byte*>(Whole.Memory());
  const std::vector<Byte> Good(P, P + Whole.Size());
  const std::string Key = "Bitmap";
  const auto At = std::search(Good.begin(), Good.end(), Key.begin(), Key.end());
  ASSERT_NE(At, Good.end());
  // Skips the property name, its one-byte tag and the four-byte length. The ASSERT below catches a
  // wrong offset before the damage is placed by it.
  const size_t Bmp = size_t(At - Good.begin()) + Key.size() + 1 + 4;  // the BMP's first byte
  ASSERT_EQ(Good[Bmp], 'B');

  auto Load = [](std::vector<Byte> Bytes, TExtStringGrid& Into) {
    TMemoryStream S;
    S.WriteBuffer(Bytes.data(), Int64(Bytes.size()));
    S.SetPosition(0);
    Into.LoadCellsFromStream({0, 0}, &S);
  };
  std::vector<Byte> NoBmp = Good;
  NoBmp[Bmp] = 'X';  // not a bitmap
  std::vector<Byte> Huge = Good;
  const int32_t Side = 1 << 20;  // announces a trillion pixels in a few bytes
  // In a BMP the 14-byte file header and a four-byte header size come first, so the width is at
  // offset 18 and the height at 22.
  std::memcpy(&Huge[Bmp + 18], &Side, 4);
  std::memcpy(&Huge[Bmp + 22], &Side, 4);
  std::vector<Byte> Missing = Good;
  const std::string Rec = "TGridBMPIO";
  // The change below turns "TGridBMPIO" into "TGridXMPIO". The length stays the same, so the name
  // still reads cleanly and only the kind of record is wrong.
  auto R = std::search(Missing.begin(), Missing.end(), Rec.begin(), Rec.end());
  ASSERT_NE(R, Missing.end());
  *(R + 5) = 'X';  // another record where the bitmap belongs
  for (const auto& Bad : {NoBmp, Huge, Missing}) {
    auto B = FmtGrid(3, 3);
    // The block holds a full 2 by 2 grid, so applying it would shrink B and remove this cell.
    B->SetRawCellText(2, 2, "kept");
    EXPECT_THROW(Load(Bad, *B), EExtGridError);
    EXPECT_EQ(B->RawCellText(2, 2), "kept");
    EXPECT_FALSE(B->CellPropsAssigned(0, 0));
  }
  // The intact bytes must load, which shows that the failures above come from the damage alone.
  auto B = FmtGrid(3, 3);
  Load(Good, *B);
  EXPECT_EQ(PixelsOf(dynamic_cast<TBitmap*>(B->CellGraphicOf(0, 0)->ContentObject())), PixelsOf(ThreeColours().get()));
}

// The block's bytes as grids of earlier builds wrote them: records of
// "TPF0", class, empty name, properties (name, tag, little-endian value) and
// two zero bytes. Blocks of that form keep reading, and a block written now
// has the same bytes.
class TOldBlock {
public:
  // Calls chain as Begin, properties, End. The records follow one another in Bytes, so one object
  // builds a whole block.
  TOldBlock& Begin(const std::string& Class) {
    Raw("TPF0");
    Short(Class);
    Short("");
    return *this;
  }
  // The eight bytes are copied as the machine holds them, which gives the little-endian form on a
  // little-endian host.
  TOldBlock& Int(const std::string& Name, Int64 V) { return Tagged(Name, 'I', &V, 8); }
  TOldBlock& Bool(const std::string& Name, bool V) {
    const char B = V ? 1 : 0;
    return Tagged(Name, 'B', &B, 1);
  }
  // The length takes four bytes, so "a" becomes 'S', 1, 0, 0, 0, 'a' after its name.
  TOldBlock& Str(const std::string& Name, const std::string& V) {
    const uint32_t N = uint32_t(V.size());
    Tagged(Name, 'S', &N, 4);
    Raw(V);
    return *this;
  }
  // A property starts with the length of its name, so a zero in that place ends the list. The
  // second zero closes the record's empty list of children.
  TOldBlock& End() {
    Bytes.push_back(0);
    Bytes.push_back(0);
    return *this;
  }
  std::vector<Byte> Bytes;

private:
  void Raw(const std::string& S) { Bytes.insert(Bytes.end(), S.begin(), S.end()); }
  // The length is a single byte, so a name may have at most 255 characters: "Col" is written as 3,
  // 'C', 'o', 'l'.
  void Short(const std::string& S) {
    Bytes.push_back(Byte(S.size()));
    Raw(S);
  }
  TOldBlock& Tagged(const std::string& Name, char Tag, const void* V, size_t N) {
    Short(Name);
    Bytes.push_back(Byte(Tag));
    const auto* P = static_cast<const Byte*>(V);
    Bytes.insert(Bytes.end(), P, P + N);
    return *this;
  }
};

TEST_F(GridClipboard, TheBlockKeepsItsStoredBytes) {
  auto A = EditGrid(2, 1);
  A->SetRawCellText(0, 0, "a");
  A->SetRawCellText(1, 0, "b\tc");
  A->SetColWidths(1, 90);
  TMemoryStream Written;
  A->SaveCellsToStream({0, 0, 1, 0}, &Written);
  TOldBlock Old;
  // The bytes are compared as a whole, so the order of the properties counts as much as their
  // values. The default width, the row height and the ID are read from the grid rather than
  // written here as fixed numbers.
  Old.Begin("TGridPropIO")
      .Int("ColCount", 2)
      .Int("RowCount", 1)
      .Str("ColWidths", std::to_string(A->ColWidths(0)) + ",90")
      .Str("RowHeights", std::to_string(A->RowHeights(0)))
      .Bool("FullGrid", true)
      .Int("ID", A->CellBlockId())
      .Int("Left", 0)
      .Int("Top", 0)
      .End();
  Old.Begin("TGridCellIO").Int("Col", 0).Int("Row", 0).Str("Cell", "a").Bool("HasProp", false).End();
  // The tab is stored as it is, without the quotes that the text form of the clipboard would add.
  Old.Begin("TGridCellIO").Int("Col", 1).Int("Row", 0).Str("Cell", "b\tc").Bool("HasProp", false).End();
  const auto* P = static_cast<const Byte*>(Written.Memory());
  EXPECT_EQ(std::vector<Byte>(P, P + Written.Size()), Old.Bytes);

  // An old block with cell properties and a check box reads into another grid.
  TOldBlock Formatted;
  Formatted.Begin("TGridPropIO").Int("ColCount", 1).Int("RowCount", 1).Str("ColWidths", "").Str("RowHeights", "");
  Formatted.Bool("FullGrid", false).Int("ID", 7).Int("Left", 0).Int("Top", 0).End();
  // HasProp true announces that a property record follows for this cell, and HasGraphic in that
  // record announces the graphic record after it.
  Formatted.Begin("TGridCellIO").Int("Col", 0).Int("Row", 0).Str("Cell", "x").Bool("HasProp", true).End();
  Formatted.Begin("TGridCellPropIO")
      .Int("CellProperties.BrushColor", Int64(clRed))
      .Str("CellProperties.FontName", "Courier New")
      .Bool("HasGraphic", true)
      .End();
  Formatted.Begin("TGridGraphicIO")
      .Int("CellGraphic.CellType", Int64(ctCheckBox))
      .Bool("CellGraphic.CellBoolean", true)
      .End();
  auto B = EditGrid(3, 3);
  TMemoryStream S;
  S.WriteBuffer(Formatted.Bytes.data(), Int64(Formatted.Bytes.size()));
  S.SetPosition(0);
  Int64 Source = 0;
  // The result is the size of the block, one by one, not the place it was loaded to. Source
  // receives the ID stored in the block.
  EXPECT_EQ(B->LoadCellsFromStream({1, 2}, &S, &Source), (TPoint{1, 1}));
  EXPECT_EQ(Source, 7);
  EXPECT_EQ(B->RawCellText(1, 2), "x");
  ASSERT_TRUE(B->CellPropsAssigned(1, 2));
  EXPECT_EQ(B->RawCellProps(1, 2)->BrushColor(), clRed);
  EXPECT_EQ(B->RawCellProps(1, 2)->FontName(), "Courier New");
  bool State = false;
  EXPECT_TRUE(B->GetCellCheckState(1, 2, State));
  EXPECT_TRUE(State);
}

}  // namespace
