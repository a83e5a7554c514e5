// Columns and rows sized to their contents, rotated text placed in its cell,
// and the selection test.
#include "grid/control/ExtGridAutoSize.h"

#include "grid/control/ExtGridFunctions.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"
#include "grid/text/VovAdor.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <queue>
#include <unordered_map>

// Fits column widths and row heights to cell contents and clamps the results to the limits in
// FAutoSizeLimits. A column takes one pass over its rows: plain text is estimated from cached
// character advances and only the widest lines are measured exactly at the end, while cells with
// graphics or mark-up are measured in full as they are met. A row measures its base cells
// directly, without a cache. The code also answers whether a cell is selected, repaints a cell
// range and finds the point from which rotated text is drawn.
Integer CheckSizeLimits(Integer Value, Integer Min, Integer Max) {
  // Equal limits switch the check off, whatever their value. Otherwise a limit counts only above
  // 0, so Min 0 and Max 100 turn 130 into 100 and leave 5 alone.
  if (Min == Max) return Value;
  if (Min > 0 && Value < Min) return Min;
  if (Max > 0 && Value > Max) return Max;
  return Value;
}

Integer ZoomedFontSize(Integer Size, Integer Zoom) {
  // Without zoom the size passes through untouched, even when it is 0 or negative. With zoom, size
  // 8 and zoom -10 give 1, not -2.
  if (Zoom == 0) return Size;
  // A size of 0 or less would mean the default font or a pixel height.
  return std::max(1, Size + Zoom);
}

namespace {

// The character advances of one font, filled as characters are met, so that
// a column of a million cells costs one measurement per distinct character.
class TAdvanceCache {
public:
  explicit TAdvanceCache(const TFont* Font) {
    FBitmap.Canvas()->Font()->Assign(const_cast<TFont*>(Font));
    // -1 marks an advance not measured yet, because 0 is a possible width.
    FAscii.fill(-1);
  }
  // Compares only what affects widths. Colour is left out, so cells whose hook changes just the
  // colour share a cache.
  bool Matches(const TFont* F) const {
    const TFont* Mine = const_cast<TBitmap&>(FBitmap).Canvas()->Font();
    return F->Height() == Mine->Height() && F->Style() == Mine->Style() && F->Pitch() == Mine->Pitch() &&
           F->Charset() == Mine->Charset() && F->Name() == Mine->Name();
  }
  // The sum of the advances: what the text is wide but for kerning.
  Integer Estimate(std::string_view Line) {
    Integer W = 0;
    size_t I = 0;
    while (I < Line.size()) {
      const unsigned char B = static_cast<unsigned char>(Line[I]);
      if (B < 0x80) {
        Integer& A = FAscii[B];
        if (A < 0) A = Measure(B);
        W += A;
        ++I;
        continue;
      }
      char32_t C = 0;
      if (!DecodeUtf8(Line, I, C)) C = 0xFFFD;
      auto It = FOther.find(C);
      if (It == FOther.end()) It = FOther.emplace(C, Measure(C)).first;
      W += It->second;
    }
    return W;
  }
  Integer Exact(const std::string& Line) { return FBitmap.Canvas()->TextWidth(Line); }

private:
  Integer Measure(char32_t C) {
    Integer W = 0;
    GetCharWidth32W(FBitmap.Canvas()->Handle(), C, C, &W);
    return W;
  }
  TBitmap FBitmap;
  std::array<Integer, 128> FAscii;
  std::unordered_map<char32_t, Integer> FOther;
};

// The widest plain lines seen, kept few: their exact width (with kerning) is
// measured once at the end.
struct TWideLine {
  Integer Estimate;
  std::string Line;
  // Not owned: it points to a cache held by AutoSizeColumn, which must outlive the line.
  TAdvanceCache* Cache;
  // Used with std::greater, this puts the narrowest kept line on top of the queue, the one to drop
  // when a wider line arrives.
  bool operator>(const TWideLine& O) const { return Estimate > O.Estimate; }
};

// The size of the cell's graphic; true when it fills the cell.
bool GraphicOfCell(TExtStringGrid* G, Integer ACol, Integer ARow, TPoint& Size) {
  Integer W = 0, H = 0;
  bool TextToo = true;
  TCellHAlign HA = haLeft;
  TCellVAlign VA = vaTop;
  G->CellGraphicLayout(ACol, ARow, W, H, TextToo, HA, VA);
  Size = G->CellGraphicSize(ACol, ARow);
  return VA == vaFull;
}

// A leading "=", "|\" or "{\" asks for the full measure in any case, a "<" only with HTML on:
// "a<b" is plain text when HTML is off.
bool NeedsFullMeasure(const std::string& Text, bool Html) {
  if (Text.empty()) return false;
  if (Text[0] == '=' || Text.compare(0, 2, "|\\") == 0 || Text.compare(0, 2, "{\\") == 0) return true;
  return Html && Text.find('<') != std::string::npos;
}

}  // namespace

void TExtStringGrid::AutoSizeColumn(Integer ACol, bool DoNotShrink) {
  if (ACol < 0 || ACol >= ColCount()) return;
  const Integer Line = GridLineWidth();
  const TPoint M = FCellMargin;
  // The measuring fonts: fixed and normal, grown by the zoom; a font the
  // colour hook changes gets a cache of its own.
  auto Zoomed = [this](const TFont* Base, TFont& Out) {
    Out.Assign(const_cast<TFont*>(Base));
    if (FZoomDelta != 0) Out.SetSize(ZoomedFontSize(Out.Size(), FZoomDelta));
  };
  TFont FixedBase, NormalBase;
  Zoomed(FFixedFont.get(), FixedBase);
  Zoomed(TControl::Font(), NormalBase);
  // Held by pointer so that a cache keeps its address when the vector grows; the queued lines and
  // the two base pointers refer to them.
  std::vector<std::unique_ptr<TAdvanceCache>> Caches;
  auto CacheFor = [&Caches](const TFont* F) {
    for (auto& C : Caches)
      if (C->Matches(F)) return C.get();
    Caches.push_back(std::make_unique<TAdvanceCache>(F));
    return Caches.back().get();
  };
  TAdvanceCache* FixedCache = CacheFor(&FixedBase);
  TAdvanceCache* NormalCache = CacheFor(&NormalBase);

  TFont Font;
  TBrush Brush;
  bool FontTouched = false;
  // The change event is how the loop learns that the colour hook altered the font, without
  // comparing fonts on each row.
  Font.SetOnChange(TNotifyEvent([&FontTouched](TObject*) { FontTouched = true; }));
  const TFont* Loaded = nullptr;  // the base font Font holds untouched
  // Estimates ignore kerning, so the line with the largest estimate need not be the widest.
  // Several candidates are kept and measured exactly.
  constexpr size_t Kept = 32;
  std::priority_queue<TWideLine, std::vector<TWideLine>, std::greater<TWideLine>> Widest;
  Integer WidestOther = 0;  // cells with graphics or mark-up, measured in full

  const Integer FixedCols = TBaseGrid::FixedCols(), FixedRows = TBaseGrid::FixedRows();
  for (Integer R = 0; R < RowCount(); ++R) {
    if (CellIsMergedX(ACol, R)) continue;
    const bool Fixed = ACol < FixedCols || R < FixedRows;
    const TFont* Base = Fixed ? FFixedFont.get() : TControl::Font();
    // The font is copied again only when the base differs or the previous row's hook altered it;
    // otherwise Font still holds the right base.
    if (Loaded != Base || FontTouched) {
      Font.Assign(const_cast<TFont*>(Base));
      Loaded = Base;
    }
    // Assign can raise the change event as well, so the flag is cleared after it and before the
    // hook runs.
    FontTouched = false;
    TGridDrawState State;
    if (Fixed) State.Include(gdFixed);
    GetCellColor(ACol, R, State, &Brush, &Font);
    TAdvanceCache* Cache = Fixed ? FixedCache : NormalCache;
    if (FontTouched) {
      TFont Changed;
      // The hook sees the font without zoom, so the zoom is added to a copy; Font itself stays
      // unzoomed for the next row.
      Zoomed(&Font, Changed);
      Cache = CacheFor(&Changed);
    }
    const std::string Text = ReadCellText(ACol, R);
    const TCellGraphic* G = CellGraphicOf(ACol, R);
    if (!G && !NeedsFullMeasure(Text, FEnableHTML)) {
      // Plain text: the widest line by the cached advances.
      size_t From = 0;
      // Splits at either line-end character: "ab\r\ncde" gives "ab", an empty piece between the
      // two characters, which is skipped, and "cde".
      while (From < Text.size()) {
        size_t To = Text.find_first_of("\r\n", From);
        if (To == std::string::npos) To = Text.size();
        if (To > From) {
          const std::string_view L(Text.data() + From, To - From);
          const Integer E = Cache->Estimate(L);
          // Once the queue is full, a line is copied only if it beats the narrowest one kept.
          if (Widest.size() < Kept || E > Widest.top().Estimate) {
            Widest.push({E, std::string(L), Cache});
            if (Widest.size() > Kept) Widest.pop();
          }
        }
        From = To + 1;
      }
      continue;
    }
    Integer W = 0;
    if (!Text.empty()) {
      TPoint Size;
      CellTextExtent(ACol, R, false, Size);
      // The margins on both sides come off here because the final width adds its own allowance
      // once for the whole column.
      W = std::max(0, Size.X - 2 * M.X);
    }
    if (G) {
      TPoint GS;
      // A graphic that fills the cell needs its own width only.
      if (GraphicOfCell(this, ACol, R, GS)) W = GS.X - (2 * Line + 2 + M.X);
      else W += GS.X;
    }
    WidestOther = std::max(WidestOther, W);
  }
  Integer WidestText = WidestOther;
  while (!Widest.empty()) {
    // Each line is measured by the cache it was estimated with, as the queue may mix lines in
    // different fonts.
    WidestText = std::max(WidestText, Widest.top().Cache->Exact(Widest.top().Line));
    Widest.pop();
  }
  Integer Width = WidestText + M.X + 2 * Line + 2;
  if (DoNotShrink && ColWidths(ACol) >= Width) return;
  // This call gets the width the contents need; the limits are applied only afterwards.
  UpdateAutoColumnSize(ACol, Width);
  SetColWidths(ACol, std::max(0, CheckSizeLimits(Width, FAutoSizeLimits->FMinColWidth, FAutoSizeLimits->FMaxColWidth)));
}

// Extra is added to a width that is already limited, so the limits are applied again: with a
// maximum of 100, a width of 95 and an Extra of 10 give 100.
void TExtStringGrid::AutoSizeColumns(bool IncludeFixed, Integer Extra) {
  for (Integer C = IncludeFixed ? 0 : TBaseGrid::FixedCols(); C < ColCount(); ++C) {
    AutoSizeCol(C);
    if (Extra != 0)
      SetColWidths(C, std::max(0, CheckSizeLimits(ColWidths(C) + Extra, FAutoSizeLimits->FMinColWidth, FAutoSizeLimits->FMaxColWidth)));
  }
}

void TExtStringGrid::AutoSizeRow(Integer ARow, bool DoNotShrink) {
  if (ARow < 0 || ARow >= RowCount()) return;
  const Integer Line = GridLineWidth();
  const TPoint M = FCellMargin;
  // Must be read before the height changes, to be compared with the same test afterwards.
  const bool AllShownBefore = TopRow() <= TBaseGrid::FixedRows() && LastVisibleRow() >= RowCount() - 1;
  Integer Tallest = 0;
  for (Integer C = 0; C < ColCount(); ++C) {
    // The cells a merge covers count through its base cell only.
    if (!CellIsBase(C, ARow)) continue;
    Integer H = 0;
    // An empty cell outside any merge needs no measuring and counts as 0 high.
    if (!RawCellText(C, ARow).empty() || CellIsMerged(C, ARow)) {
      TPoint Size;
      CellTextExtent(C, ARow, FWordWrap, Size);
      H = std::max(0, Size.Y - 2 * M.Y);
    }
    if (CellGraphicOf(C, ARow)) {
      TPoint GS;
      if (GraphicOfCell(this, C, ARow, GS)) H = GS.Y - (2 * Line + M.Y + 2);
      else H += GS.Y;
    }
    Tallest = std::max(Tallest, H);
  }
  const Integer Height = Tallest + M.Y + 2 * Line;
  if (DoNotShrink && RowHeights(ARow) >= Height) return;
  SetRowHeights(ARow, std::max(0, CheckSizeLimits(Height, FAutoSizeLimits->FMinRowHeight, FAutoSizeLimits->FMaxRowHeight)));
  // A row grown while typing may push the edited cell out of a grid that
  // showed every row: the editor is placed again with its caret at the end.
  if (AllShownBefore && EditorMode() && InplaceEditor() && InplaceEditor()->Visible() &&
      FSizeWhileTyping->Height() && !(TopRow() <= TBaseGrid::FixedRows() && LastVisibleRow() >= RowCount() - 1)) {
    ShowEditor();
    // The editor is fetched again because ShowEditor may have changed it. The caret counts wide
    // characters, not UTF-8 bytes: after "é" it stands at 1, not 2.
    if (TInplaceEdit* E = InplaceEditor()) E->SetSelStart(static_cast<Integer>(Utf8ToWide(E->Text()).size()));
  }
}

void TExtStringGrid::SetRowHeightForLines(Integer ARow, Integer Lines, Integer Extra) {
  if (ARow < 0 || ARow >= RowCount()) return;
  TBitmap Measure;
  Measure.Canvas()->Font()->Assign(TControl::Font());
  // "gh" has both an ascender and a descender. Each line gets an eighth more as spacing: 3 lines
  // of height 16 with an Extra of 4 make 3 * 18 + 4 = 58.
  const Integer T = Measure.Canvas()->TextHeight("gh");
  SetRowHeights(ARow, std::max(0, CheckSizeLimits(Lines * (T + T / 8) + Extra, FAutoSizeLimits->FMinRowHeight, FAutoSizeLimits->FMaxRowHeight)));
}

Integer TExtStringGrid::MaxCellLines(Integer ARow) {
  if (!FMultilinecells || ARow < 0 || ARow >= RowCount()) return 1;
  Integer Most = 1;
  for (Integer C = 0; C < ColCount(); ++C) {
    const std::string& Text = Cells(C, ARow);
    // Lines are counted by "\r", so "a\r\nb" has two.
    Most = std::max(Most, 1 + static_cast<Integer>(std::count(Text.begin(), Text.end(), '\r')));
  }
  return Most;
}

// ---------------------------------------------------------------- selection

bool TExtStringGrid::IsCellSelected(Integer ACol, Integer ARow) {
  if (ARow < TBaseGrid::FixedRows() || ACol < TBaseGrid::FixedCols()) return false;
  // Separate row selection goes before separate column selection, and both before the selected
  // rectangle. Persistent row selection is looked up by the real row instead of the shown one.
  if (FMouseActions->DisjunctRowSelect())
    return RowSelected(FMouseActions->RowSelectPersistent() ? RealRowOf(ARow) : ARow);
  if (FMouseActions->DisjunctColSelect()) return ColSelected(ACol);
  return Selection().Contains(ACol, ARow);
}

void TExtStringGrid::InvalidateCellRange(TGridRect Range) {
  if (!HandleAllocated()) return;
  const TRect A = UnclippedCellRect(Range.Left, Range.Top);
  const TRect B = UnclippedCellRect(Range.Right, Range.Bottom);
  // Taking the minimum and maximum of both corner cells gives a proper rectangle even when the
  // range's corners come in reverse order.
  TRect U{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom)};
  ::InvalidateRect(Handle(), &U, false);
}

void TExtStringGrid::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  // Setting the same bounds again sends the grid through its sizing with the new value; during
  // loading this is left out.
  if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Width(), Height());
}

// ---------------------------------------------------------------- rotated text

void PlaceRotatedTextIn(TCanvas* Canvas, TRect& R, Integer Angle, Integer VAlign, Integer HAlign,
                        const std::string& Text) {
  const TSize S = Canvas->TextExtent(Text);
  R = {R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
  // Whole turns and negative angles: a text at -90 degrees runs down.
  Angle %= 360;
  // The remainder keeps its sign in C++, so -450 becomes -90 and then 270. From here on the angle
  // is 0 to 359.
  if (Angle < 0) Angle += 360;
  const Double A = Angle * M_PI / 180;
  // The text's width and height projected on both axes. Truncation drops the tiny rest of cos at
  // 90 degrees: a 100 x 20 text gives Cw 0, Sw 100, Ch 0 and Sh 20.
  const Integer Cw = std::abs(Integer(std::trunc(std::cos(A) * S.cx)));
  const Integer Sw = std::abs(Integer(std::trunc(std::sin(A) * S.cx)));
  const Integer Ch = std::abs(Integer(std::trunc(std::cos(A) * S.cy)));
  const Integer Sh = std::abs(Integer(std::trunc(std::sin(A) * S.cy)));
  const Integer W = R.Width(), H = R.Height();
  // The text box turned about its top-left corner spans, for each quarter,
  // these distances left/right and above/below the origin.
  Integer Left = R.Left, Top = R.Top;
  // The codes differ by axis: HAlign 1 is right, VAlign 2 is bottom, and other values except 0
  // centre. A 100 x 20 text at 90 degrees, centred in an inset box from 2, 2 to 42, 142, starts at
  // 12, 122 and runs up to 22, leaving 20 free at both ends.
  if (Angle <= 90) {
    Left = HAlign == 0 ? R.Left : HAlign == 1 ? R.Right - Cw - Sh : R.Left + (W - Sh - Cw) / 2;
    Top = VAlign == 0 ? R.Top + Sw : VAlign == 2 ? R.Bottom - Ch : R.Top + Sw - (Ch + Sw - H) / 2;
  } else if (Angle <= 180) {
    Left = HAlign == 0 ? R.Left + Cw : HAlign == 1 ? R.Right - Sh : R.Right - (W + Sh - Cw) / 2;
    Top = VAlign == 0 ? R.Top + Sw + Ch : VAlign == 2 ? R.Bottom : R.Top + Sw + Ch - (Ch + Sw - H) / 2;
  } else if (Angle <= 270) {
    // At 270 degrees the text of that example starts at 32, 22 and runs down, with its box to the
    // left of the starting point.
    Left = HAlign == 0 ? R.Left + Sh + Cw : HAlign == 1 ? R.Right : R.Right - (W - Sh - Cw) / 2;
    Top = VAlign == 0 ? R.Top + Ch : VAlign == 2 ? R.Bottom - Sw : R.Top + Ch - (Ch + Sw - H) / 2;
  } else {
    Left = HAlign == 0 ? R.Left + Sh : HAlign == 1 ? R.Right - Cw : R.Left + (W + Sh - Cw) / 2;
    Top = VAlign == 0 ? R.Top : VAlign == 2 ? R.Bottom - Ch - Sw : R.Top - (Ch + Sw - H) / 2;
  }
  // The caller gets the drawing point in Left and Top, while Right and Bottom keep the inset
  // edges; R is no longer the cell's rectangle.
  R.Left = Left;
  R.Top = Top;
}

void TExtStringGrid::PlaceRotatedText(TRect& R, Integer Angle, Integer VAlign, Integer HAlign,
                                      const std::string& Text) {
  // The text is measured with the font the canvas holds now, so the font must be selected before
  // this call.
  PlaceRotatedTextIn(Canvas(), R, Angle, VAlign, HAlign, Text);
}

// Passing false lets the column shrink as well as grow.
void TExtStringGrid::AutoSizeCol(Integer ACol) { AutoSizeColumn(ACol, false); }
void TExtStringGrid::AutoSizeRowDefault(Integer ARow) { AutoSizeRow(ARow, false); }

// ---------------------------------------------------------------- the limits

Integer TExtStringGrid::MinColWidth() const { return FAutoSizeLimits->FMinColWidth; }
// The limit setters only store the value; existing sizes stay until a column or row is next sized.
void TExtStringGrid::SetMinColWidth(Integer Value) { FAutoSizeLimits->FMinColWidth = Value; }
Integer TExtStringGrid::MaxColWidth() const { return FAutoSizeLimits->FMaxColWidth; }
void TExtStringGrid::SetMaxColWidth(Integer Value) { FAutoSizeLimits->FMaxColWidth = Value; }
Integer TExtStringGrid::MinRowHeight() const { return FAutoSizeLimits->FMinRowHeight; }
void TExtStringGrid::SetMinRowHeight(Integer Value) { FAutoSizeLimits->FMinRowHeight = Value; }
Integer TExtStringGrid::MaxRowHeight() const { return FAutoSizeLimits->FMaxRowHeight; }
void TExtStringGrid::SetMaxRowHeight(Integer Value) { FAutoSizeLimits->FMaxRowHeight = Value; }
