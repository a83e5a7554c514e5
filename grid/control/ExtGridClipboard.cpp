// The clipboard of the grid control: ranges copied and cut as TAB and
// line-end text (fields quoted as spreadsheet programs write them), pasted
// back with growth, and smart fills that repeat a value or continue a series
// over the selection.
#include "grid/control/ExtGridClipboard.h"

#include "grid/control/ExtGridFunctions.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/html/GrdHTMLE.h"
#include "grid/control/ExtRichEdit.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Clipbrd.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FloatText.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A field goes in quotes, its quotes doubled, when it holds a line end, a
// TAB or begins with a quote; a plain field goes as it is.
void AppendField(std::string& Out, const std::string& F) {
  // Quotes further inside a field need no treatment, because ParseClipboardText gives a quote a
  // meaning only at the start of a field: a"b goes out unchanged, while "a becomes """a".
  if (F.find_first_of("\r\n\t") == std::string::npos && (F.empty() || F[0] != '"')) {
    Out += F;
    return;
  }
  Out += '"';
  for (size_t I = 0; I < F.size(); ++I) {
    if (F[I] == '\r' && I + 1 < F.size() && F[I + 1] == '\n') continue;  // a cell's CR LF goes as LF
    if (F[I] == '"') Out += '"';
    Out += F[I];
  }
  Out += '"';
}

// Reads a clipboard text field by field: Field(row, column, text) for every
// field, the empty segment after a final line end left out. A field that
// begins with a quote runs to its closing quote with doubled quotes read as
// one; line ends inside become CR LF. Lines end at CR (LF after it skipped),
// or at LF in a text without CR.
template <typename FieldProc>
void ParseClipboardText(const std::string& Text, FieldProc&& Field) {
  // Decided once for the whole text. In "a", LF, "b", CR LF, "c" the LF belongs to the first cell
  // and there are two rows; in "a", LF, "b" without any CR the LF ends the row.
  const bool HasCR = Text.find('\r') != std::string::npos;
  const size_t N = Text.size();
  size_t I = 0;
  Integer Row = 0, Col = 0;
  std::string F;
  while (I < N) {
    F.clear();
    // Only a quote in first place opens a quoted field, and inside it TABs and line ends are
    // content. If the closing quote is missing, the field runs to the end of the text.
    if (Text[I] == '"') {
      ++I;
      while (I < N) {
        const char C = Text[I];
        if (C == '"') {
          if (I + 1 < N && Text[I + 1] == '"') {
            F += '"';
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        if (C == '\r') {
          F += "\r\n";
          I += I + 1 < N && Text[I + 1] == '\n' ? 2 : 1;
          continue;
        }
        if (C == '\n') {
          F += "\r\n";
          ++I;
          continue;
        }
        F += C;
        ++I;
      }
    }
    // The rest of the field (all of an unquoted one) up to a TAB or line end.
    while (I < N && Text[I] != '\t' && Text[I] != '\r' && !(Text[I] == '\n' && !HasCR)) {
      if (Text[I] == '\n') F += "\r\n";  // a lone LF inside a CR-ended line: a line inside the cell
      else F += Text[I];
      ++I;
    }
    // Empty fields are reported too, which keeps the column numbers right: two TABs in a row give
    // an empty field between them. F is reused for the next field, so the callback must copy what
    // it wants to keep.
    Field(Row, Col, F);
    if (I >= N) break;
    if (Text[I] == '\t') {
      ++I;
      ++Col;
      if (I == N) Field(Row, Col, std::string());  // a final TAB leaves an empty last field
      continue;
    }
    // A line end.
    I += Text[I] == '\r' && I + 1 < N && Text[I + 1] == '\n' ? 2 : 1;
    ++Row;
    Col = 0;
  }
}

Word CellsFormat() {
  // Registered at the grid library's start-up; a grid used before it registers it here.
  const Word Id = GridCellsClipboardFormat();
  return Id ? Id : RegisterClipboardFormat("TExtStringGrid Cells");
}

std::string ReadClipboardText() {
  // A clipboard that can't be opened gives an empty string, just like one without text, and the
  // paste then does nothing.
  if (!OpenClipboard(nullptr)) return {};
  std::string Text;
  if (HANDLE H = GetClipboardData(CF_TEXT)) {
    const auto* P = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(H)));
    // Reads up to the first zero byte but no further than the memory block, so a text without a
    // terminator does not run past its end.
    if (P) Text.assign(P, strnlen(P, GlobalSize(static_cast<HGLOBAL>(H))));
    GlobalUnlock(static_cast<HGLOBAL>(H));
    GlobalFree(static_cast<HGLOBAL>(H));
  }
  CloseClipboard();
  return Text;
}

}  // namespace

// Runs the same parser as the paste, so the measured size matches the cells the paste will visit.
// X is the widest row: "a", TAB, "b", CR LF, "c" gives 2 by 2. An empty text gives 0 by 0.
TPoint TExtGridClipboard::MeasureText(const std::string& Text) {
  TPoint Size{0, 0};
  ParseClipboardText(Text, [&](Integer R, Integer C, const std::string&) {
    Size.X = std::max(Size.X, C + 1);
    Size.Y = std::max(Size.Y, R + 1);
  });
  return Size;
}

// ---------------------------------------------------------------- copy and cut

std::string TExtGridClipboard::TextOfRange(TGridRect Range, bool Disjunct) {
  std::string Out;
  // If both disjunct modes are on, columns win: Rows is false then and only the columns are
  // filtered.
  const bool Rows = Disjunct && FGrid.MouseActions()->DisjunctRowSelect() && !FGrid.MouseActions()->DisjunctColSelect();
  const bool Cols = Disjunct && FGrid.MouseActions()->DisjunctColSelect();
  const bool Persistent = FGrid.MouseActions()->RowSelectPersistent();
  std::string T;
  bool FirstRow = true;
  for (Integer R = Range.Top; R <= Range.Bottom; ++R) {
    // With persistent row selection the selected mark is looked up by the real row number, not by
    // the displayed one.
    if (Rows && !FGrid.RowSelected(Persistent ? FGrid.RealRowOf(R) : R)) continue;
    // The separator goes before each row but the first one written, so skipped rows leave no blank
    // lines. TABs between fields work the same way.
    if (!FirstRow) Out += "\r\n";
    FirstRow = false;
    bool FirstCol = true;
    for (Integer C = Range.Left; C <= Range.Right; ++C) {
      if (Cols && !FGrid.ColSelected(C)) continue;
      T = FGrid.Cells(C, R);
      // A check box may hold its state in the graphic with no text in the cell, so the matching
      // true or false text is copied in its place.
      if (T.empty() && FGrid.CellIsCheckBox(C, R)) {
        bool State = false;
        if (FGrid.GetCellCheckState(C, R, State)) {
          if (State) FGrid.GetCheckTrue(C, R, T);
          else FGrid.GetCheckFalse(C, R, T);
        }
      }
      // At most one conversion applies, and the first match wins. Markup is recognised by a
      // closing tag, so a text with only <br> is not converted here. Rich text uses the grid's
      // shared converter, which must be read right after LoadRichTextForDisplay has filled it.
      if (!FGrid.Navigation()->CopyHTMLTagsToClipboard() && T.find("</") != std::string::npos) {
        T = HtmlToPlainText(T);
      } else if (T.find("{\\") != std::string::npos && FGrid.LoadRichTextForDisplay(C, R, FGrid.RichConverter())) {
        T = FGrid.RichConverter()->Text();
      } else if (FGrid.IsWideCell(C, R)) {
        T = WideToUtf8(DecodeWideText(T));  // the text format carries no raw byte pairs
      }
      if (!FirstCol) Out += '\t';
      FirstCol = false;
      AppendField(Out, T);
    }
  }
  // A copy of several rows ends with a line end, a copy of one row has none.
  if (!FirstRow && Range.Bottom > Range.Top) Out += "\r\n";
  return Out;
}

void TExtGridClipboard::CopyRange(TGridRect Range, bool Disjunct) {
  // Remembered for the paste, which passes it to NotifyPasted together with the target range.
  FCopyOrigin = {Range.Left, Range.Top};
  // The text is built before the clipboard is opened, so the clipboard is held only for the
  // transfer.
  const std::string Text = TextOfRange(Range, Disjunct);
  if (!OpenClipboard(nullptr))
    throw EExtGridError("The clipboard is in use by another program: nothing was copied");
  // Closes the clipboard on every way out, including the exception thrown below.
  TScopeGuard Guard([&] { CloseClipboard(); });
  EmptyClipboard();
  // The extra byte takes in the terminating zero that CF_TEXT requires.
  HGLOBAL H = GlobalAllocCopy(Text.c_str(), Text.size() + 1);
  if (!H || !SetClipboardData(CF_TEXT, H))
    throw EExtGridError("The copied cells (" + IntToStr(Integer(Text.size())) + " bytes) did not fit the clipboard");
  // The cell block and the rich text are extras beside the plain text: if their memory can't be
  // allocated, they are left out and the copy still succeeds.
  if (FGrid.Navigation()->AllowFmtClipboard()) {
    TMemoryStream Block;
    SaveCells(Range, &Block);
    if (HGLOBAL B = GlobalAllocCopy(Block.Memory(), size_t(Block.Size()))) SetClipboardData(CellsFormat(), B);
  }
  if (FGrid.Navigation()->AllowRTFClipboard()) {
    // Only the top-left cell is offered as rich text, whatever the size of the range.
    const std::string Top = FGrid.Cells(Range.Left, Range.Top);
    if (Top.find("{\\") != std::string::npos)
      if (HGLOBAL R = GlobalAllocCopy(Top.c_str(), Top.size() + 1)) SetClipboardData(CF_RTF(), R);
  }
}

void TExtGridClipboard::CopySelectedCells() {
  const bool Disjunct = FGrid.MouseActions()->DisjunctRowSelect() || FGrid.MouseActions()->DisjunctColSelect();
  TGridRect Range = FGrid.Selection();
  // Disjunct rows or columns need not lie within Selection, so the range is widened to the whole
  // grid and TextOfRange picks out the selected ones. With 10 columns, 1 fixed at the left and 1
  // at the right, it covers columns 1 to 8.
  if (Disjunct) {
    Range.Left = FGrid.IncludeFixedCells() ? 0 : FGrid.FixedCols();
    Range.Right = FGrid.IncludeFixedCells() ? FGrid.ColCount() - 1 : FGrid.ColCount() - FGrid.FixedRightCols() - 1;
    Range.Top = FGrid.IncludeFixedCells() ? 0 : FGrid.FixedRows();
    Range.Bottom = FGrid.IncludeFixedCells() ? FGrid.RowCount() - 1 : FGrid.RowCount() - FGrid.FixedFooters() - 1;
  }
  CopyRange(Range, Disjunct);
  // Reached only if CopyRange did not throw, so a failed copy leaves the flag as it was.
  FLastWasCopy = true;
}

// The cells are cleared only once their copy is on the clipboard.
void TExtGridClipboard::CutSelection() {
  CopySelectedCells();
  // CopySelectedCells has just set the flag to true; a cut has to turn it back so that the next
  // paste is reported as following a cut.
  FLastWasCopy = false;
  if (FGrid.MouseActions()->DisjunctRowSelect()) {
    for (Integer R = FGrid.FixedRows(); R < FGrid.RowCount(); ++R)
      if (FGrid.RowSelected(R)) FGrid.ClearRows(R, 1);
    return;
  }
  if (FGrid.MouseActions()->DisjunctColSelect()) {
    for (Integer C = FGrid.FixedCols(); C < FGrid.ColCount(); ++C)
      if (FGrid.ColSelected(C)) FGrid.ClearCols(C, 1);
    return;
  }
  const TGridRect S = FGrid.Selection();
  // In the plain range each cell is tested by itself: cells that are not editable were copied but
  // keep their content, unless AllowClipboardAlways is on.
  const bool Always = FGrid.Navigation()->AllowClipboardAlways();
  for (Integer R = S.Top; R <= S.Bottom; ++R)
    for (Integer C = S.Left; C <= S.Right; ++C)
      if (Always || FGrid.CellEditable(C, R)) {
        if (FGrid.Navigation()->AllowFmtClipboard()) FGrid.ClearRect(C, R, C, R);
        else FGrid.SetCells(C, R, std::string());
      }
  FGrid.CellsChanged({S.Left, S.Top, S.Right, S.Bottom});
}

// ---------------------------------------------------------------- paste

Integer TExtGridClipboard::PasteTextAtCell(Integer ACol, Integer ARow, const std::string& Text) {
  const bool Always = FGrid.Navigation()->AllowClipboardAlways();
  if (ACol < 0 || ARow < 0) return 0;
  // Any one of these four permissions is enough to go on; single cells may still refuse in the
  // loop below.
  if (!FGrid.Options().Contains(goEditing) && !Always && !FGrid.MouseActions()->RangeSelectAndEdit() && !FGrid.ResizerPasteAllowed())
    return 0;
  // The grid grows once to what the text needs, as far as it may.
  const TPoint Size = MeasureText(Text);
  if (Size.X == 0) return 0;
  // Pasting 4 columns at column 3 of a 5-column grid makes it 7 columns wide. Without the
  // permission to grow, the loop drops the fields beyond the edge.
  if (FGrid.Navigation()->AllowClipboardColGrow() && ACol + Size.X > FGrid.ColCount()) FGrid.SetColCount(ACol + Size.X);
  if (FGrid.Navigation()->AllowClipboardRowGrow() && ARow + Size.Y > FGrid.RowCount()) FGrid.SetRowCount(ARow + Size.Y);
  Integer Fields = 0, LastCol = ACol, LastRow = ARow;
  FGrid.BeginUpdate();
  {
    // Pairs EndUpdate with BeginUpdate even when an event handler throws in the middle of the
    // paste.
    TScopeGuard Guard([&] { FGrid.EndUpdate(); });
    ParseClipboardText(Text, [&](Integer R, Integer C, const std::string& F) {
      // Counted before the tests, so fields that are dropped or refused are included.
      // SmartFillSelection uses this number to tell a single value from a series.
      ++Fields;
      const Integer TC = ACol + C, TR = ARow + R;
      if (TC >= FGrid.ColCount() || TR >= FGrid.RowCount()) return;
      if (!Always && !FGrid.CellTakesPaste(TC, TR)) return;
      bool Allow = true;
      std::string Value = F;
      // A value that starts with this pair of characters is encoded wide text. It is decoded for
      // its own event and encoded again afterwards, and the plain event is not raised for it.
      if (Value.size() >= 2 && Value[0] == '|' && Value[1] == '\\') {
        WideString W = DecodeWideText(Value);
        if (FGrid.OnClipboardBeforePasteWideCell()) FGrid.OnClipboardBeforePasteWideCell()(&FGrid, TC, TR, W, Allow);
        Value = EncodeWideText(W);
      } else if (FGrid.OnClipboardBeforePasteCell()) {
        FGrid.OnClipboardBeforePasteCell()(&FGrid, TC, TR, Value, Allow);
      }
      if (!Allow) return;
      FGrid.StorePastedCell(TC, TR, Value);
      // Only stored cells extend the range reported afterwards, which covers at least the starting
      // cell.
      LastCol = std::max(LastCol, TC);
      LastRow = std::max(LastRow, TR);
    });
  }
  FGrid.NotifyPasted(FCopyOrigin, {ACol, ARow, LastCol, LastRow}, FLastWasCopy);
  FGrid.CellsChanged({ACol, ARow, LastCol, LastRow});
  return Fields;
}

// Takes the richest format allowed: first the grid's own cell block, then rich text if the
// clipboard has no plain text, then plain text.
Integer TExtGridClipboard::PasteAtCell(Integer ACol, Integer ARow) {
  if (FGrid.Navigation()->AllowFmtClipboard() && IsClipboardFormatAvailable(CellsFormat())) {
    const std::vector<Byte> Bytes = Clipboard()->GetBuffer(CellsFormat());
    TMemoryStream Block;
    if (!Bytes.empty()) Block.WriteBuffer(Bytes.data(), Int64(Bytes.size()));
    // Writing left the position at the end of the stream; LoadCells has to read from the start.
    Block.SetPosition(0);
    Int64 Source = 0;
    const TPoint Size = LoadCells({ACol, ARow}, &Block, &Source);
    const TGridRect Range{ACol, ARow, ACol + Size.X - 1, ARow + Size.Y - 1};
    // FCopyOrigin belongs to this grid's last copy, so it is passed on only when the block carries
    // this grid's id. Cells from another source are reported with the origin -1, -1.
    FGrid.NotifyPasted(Source == BlockId() ? FCopyOrigin : TPoint{-1, -1}, Range, FLastWasCopy);
    FGrid.CellsChanged({Range.Left, Range.Top, Range.Right, Range.Bottom});
    return Size.X * Size.Y;
  }
  if (FGrid.Navigation()->AllowRTFClipboard() && IsClipboardFormatAvailable(CF_RTF()) &&
      !IsClipboardFormatAvailable(CF_TEXT)) {
    const std::vector<Byte> B = Clipboard()->GetBuffer(CF_RTF());
    // The rich text ends at the first zero byte, or at the end of the buffer if there is none.
    const auto End = std::find(B.begin(), B.end(), Byte(0));
    if (FGrid.CellEditable(ACol, ARow)) FGrid.StorePastedCell(ACol, ARow, std::string(B.begin(), End));
    // Zero keeps SmartFillSelection from running after a rich text paste, which fills one cell at
    // most.
    return 0;
  }
  if (!IsClipboardFormatAvailable(CF_TEXT)) return 0;
  return PasteTextAtCell(ACol, ARow, ReadClipboardText());
}

namespace {

bool HasAny(const std::string& S, char A, char B) {
  return S.find(A) != std::string::npos || S.find(B) != std::string::npos;
}

}  // namespace

// The selection is taken before the paste, and the fill then works on that range. The text is read
// as well because the fill measures it, even when PasteAtCell takes the cells from the block.
void TExtGridClipboard::PasteIntoSelection() {
  const TGridRect S = FGrid.Selection();
  const std::string Text = IsClipboardFormatAvailable(CF_TEXT) ? ReadClipboardText() : std::string();
  SmartFillSelection(S, Text, PasteAtCell(S.Left, S.Top));
}

void TExtGridClipboard::PasteTextIntoSelection(const std::string& Text) {
  const TGridRect S = FGrid.Selection();
  SmartFillSelection(S, Text, PasteTextAtCell(S.Left, S.Top, Text));
}

// After N cells were pasted at the selection's top-left: one value repeats
// over the selection, a series of two or more continues along it.
void TExtGridClipboard::SmartFillSelection(TGridRect S, const std::string& Text, Integer N) {
  if (!FGrid.Navigation()->AllowSmartClipboard() || N == 0) return;
  const bool Always = FGrid.Navigation()->AllowClipboardAlways();
  // Every cell of the selection, columns outer and rows inner, numbered from 0.
  auto EachCell = [&](auto&& Proc) {
    // In a selection one cell wide or high, K is the distance from the first cell, which is what
    // the series formulas below multiply by.
    Integer K = 0;
    for (Integer Q = S.Left; Q <= S.Right; ++Q)
      for (Integer W = S.Top; W <= S.Bottom; ++W) Proc(Q, W, K++);
  };
  // Value is a copy, so what a handler does to it affects this cell only. The event is not raised
  // here for the top-left cell.
  auto Put = [&](Integer Q, Integer W, std::string Value) {
    if (!Always && !FGrid.CellTakesPaste(Q, W)) return;
    bool Allow = true;
    if ((Q != S.Left || W != S.Top) && FGrid.OnClipboardBeforePasteCell()) FGrid.OnClipboardBeforePasteCell()(&FGrid, Q, W, Value, Allow);
    if (Allow) FGrid.StorePastedCell(Q, W, Value);
  };
  const TPoint Block = MeasureText(Text);
  FGrid.BeginUpdate();
  {
    TScopeGuard Guard([&] { FGrid.EndUpdate(); });
    // One value fills a selection of any shape. A series needs a single row or column; in a larger
    // rectangle several pasted values stay as they are.
    if (N == 1 && (S.Right > S.Left || S.Bottom > S.Top)) {
      const std::string Value = FGrid.Cells(S.Left, S.Top);
      EachCell([&](Integer Q, Integer W, Integer) { Put(Q, W, Value); });
    } else if (N > 1 && (S.Left == S.Right || S.Top == S.Bottom)) {
      const bool AsRow = S.Top == S.Bottom;
      const Integer Len = AsRow ? Block.X : Block.Y;  // the pasted values along the selection
      if (Len >= 2) {
        const std::string T1 = FGrid.Cells(S.Left, S.Top);
        const std::string T2 = AsRow ? FGrid.Cells(S.Left + 1, S.Top) : FGrid.Cells(S.Left, S.Top + 1);
        const TFormatSettings& FS = FormatSettings;
        Integer I1 = 0, I2 = 0;
        TDateTime D1 = 0, D2 = 0;
        Double V1 = 0, V2 = 0;
        // The kind of series is chosen by the separators in the texts: date or time first, then
        // decimal, then integer, then plain text. If values with separators don't parse, nothing
        // more is filled.
        if (HasAny(T1, FS.DateSeparator, FS.TimeSeparator) && HasAny(T2, FS.DateSeparator, FS.TimeSeparator)) {
          if (TryStrToDateTime(T1, D1) && TryStrToDateTime(T2, D2)) {
            Word Y1, M1, Dd1, Y2, M2, Dd2;
            DecodeDate(D1, Y1, M1, Dd1);
            DecodeDate(D2, Y2, M2, Dd2);
            // The differences are taken per unit so that a step of whole months or years follows
            // the calendar instead of a fixed number of days.
            const Integer DY = Integer(Y2) - Y1, DM = Integer(M2) - M1, DD = Integer(Dd2) - Dd1;
            // IncMonth gets the whole day only, so the time of day is kept aside here and added
            // back to its result.
            const Double Step = D2 - D1, Time = D1 - std::floor(D1);
            const bool IsDate = T1.find(FS.DateSeparator) != std::string::npos;
            // The k-th value from the first: a step onto a day the month lacks takes its last day.
            EachCell([&](Integer Q, Integer W, Integer K) {
              TDateTime D;
              // 1 and 3 May step by 2 days and give 5 May next. 15 Nov 2023 and 15 Jan 2024 have
              // DY 1 and DM -10, so 12 - 10 = 2 months and next 15 Mar 2024. 31 Jan and 31 Mar
              // step by 2 months and reach 30 Sep at K = 4. 08:00 and 08:30 differ in no date
              // unit, so Step applies and gives 09:00.
              if (DD != 0 && DY == 0 && DM == 0) D = D1 + Double(K) * DD;
              else if (DY != 0 && DM == 0 && DD == 0) D = IncMonth(std::floor(D1), 12 * K * DY) + Time;
              else if (DM != 0 && DY == 0 && DD == 0) D = IncMonth(std::floor(D1), K * DM) + Time;
              else if (DM != 0 && DD == 0 && DY != 0) D = IncMonth(std::floor(D1), K * (12 * DY + DM)) + Time;
              else D = D1 + K * Step;
              // The first value alone decides the output: with a date separator in it the cells
              // get dates, otherwise times.
              Put(Q, W, IsDate ? DateToStr(D) : TimeToStr(D));
            });
          }
        } else if (T1.find(FS.DecimalSeparator) != std::string::npos ||
                   T2.find(FS.DecimalSeparator) != std::string::npos) {
          // One decimal separator in either text is enough: 1 and 1.5 give 2 at K = 2. Each value
          // is computed from the first, so rounding in the written text does not add up along the
          // series.
          if (TryStrToFloat(T1, V1) && TryStrToFloat(T2, V2))
            EachCell([&](Integer Q, Integer W, Integer K) { Put(Q, W, Format(FGrid.FloatFormat(), {V1 + K * (V2 - V1)})); });
        } else if (TryStrToInt(T1, I1) && TryStrToInt(T2, I2)) {
          // 10 and 20 continue with 30 and 40; 5 and 3 continue with 1 and -1. K starts at 0, so
          // the pasted cells are written again too.
          EachCell([&](Integer Q, Integer W, Integer K) { Put(Q, W, IntToStr(I1 + K * (I2 - I1))); });
        } else if (AsRow) {
          // Plain texts repeat as a pattern of Len cells: a, b, c goes on with a, b, c. Each cell
          // copies the one Len before it, which may itself just have been filled, so the loop must
          // run upwards.
          for (Integer Q = S.Left + Len; Q <= S.Right; ++Q) Put(Q, S.Top, FGrid.Cells(Q - Len, S.Top));
        } else {
          // The same pattern down a column. A cell that refuses its value keeps its own text, and
          // the cell Len rows below then copies that text.
          for (Integer W = S.Top + Len; W <= S.Bottom; ++W) Put(S.Left, W, FGrid.Cells(S.Left, W - Len));
        }
      }
    }
  }
  // Reported once for the whole selection, after the guard has ended the update.
  FGrid.CellsChanged({S.Left, S.Top, S.Right, S.Bottom});
}

// ---------------------------------------------------------------- the grid's side

void TExtStringGrid::StorePastedCell(Integer ACol, Integer ARow, const std::string& Value) {
  const TPoint B = BaseCellOf(ACol, ARow);
  SetCells(B.X, B.Y, Value);
}

// From here on the grid only forwards to its FClipboard object, which holds the copy origin and
// the copy or cut flag between calls.
void TExtStringGrid::CopySelectedCellsToClipboard() { FClipboard->CopySelectedCells(); }
void TExtStringGrid::CutSelectionToClipboard() { FClipboard->CutSelection(); }
void TExtStringGrid::PasteClipboardIntoSelection() { FClipboard->PasteIntoSelection(); }
void TExtStringGrid::PasteTextIntoSelection(const std::string& Text) { FClipboard->PasteTextIntoSelection(Text); }
Integer TExtStringGrid::PasteClipboardAtCell(Integer ACol, Integer ARow) { return FClipboard->PasteAtCell(ACol, ARow); }
Integer TExtStringGrid::PasteTextAtCell(Integer ACol, Integer ARow, const std::string& Text) {
  return FClipboard->PasteTextAtCell(ACol, ARow, Text);
}
void TExtStringGrid::CopyRangeToClipboard(TGridRect Range, bool Disjunct) { FClipboard->CopyRange(Range, Disjunct); }
std::string TExtStringGrid::ClipboardTextOfRange(TGridRect Range, bool Disjunct) {
  return FClipboard->TextOfRange(Range, Disjunct);
}
// Needs only the text, no FClipboard and no cells, so it can be used to check a size before
// pasting.
TPoint TExtStringGrid::MeasureClipboardText(const std::string& Text) { return TExtGridClipboard::MeasureText(Text); }
void TExtStringGrid::SaveCellsToStream(TGridRect Range, TStream* Stream) { FClipboard->SaveCells(Range, Stream); }
// SourceId receives the id stored with the cells; comparing it with CellBlockId tells whether they
// came from this grid, as PasteAtCell does.
TPoint TExtStringGrid::LoadCellsFromStream(TPoint Origin, TStream* Stream, Int64* SourceId) {
  return FClipboard->LoadCells(Origin, Stream, SourceId);
}
Int64 TExtStringGrid::CellBlockId() const { return FClipboard->BlockId(); }
TPoint TExtStringGrid::CopyOrigin() const { return FClipboard->CopyOrigin(); }
// True after a copy of the selection, false after a cut; CopyRangeToClipboard leaves it unchanged,
// though it does move CopyOrigin.
bool TExtStringGrid::LastWasCopy() const { return FClipboard->LastWasCopy(); }
