// Cell graphics as the painter and the sizing code see them, and the pixel
// size of a cell's content.
#include "grid/control/ExtGrid.h"
#include "grid/control/ExtGridPaint.h"

#include "grid/control/ExtRichEdit.h"
#include "grid/html/GrdHTMLE.h"
#include "grid/text/VovAdor.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <cmath>

namespace {
// The picture of a bitmap or icon cell.
TGraphic* CellPicture(const TCellGraphic* G) {
  // The casts give null for an object that is not a picture, so callers test the result before
  // they ask for its size.
  if (G->CellType() == ctIcon) return dynamic_cast<TGraphic*>(G->IconObject());
  return dynamic_cast<TGraphic*>(G->ContentObject());
}
// A button cell keeps its size packed in the cell index, width in the low 16 bits and height in
// the high 16: 0x00140050 is 80 wide and 20 high. The unsigned type keeps the shift from dragging
// a sign along.
TPoint ButtonSize(const TCellGraphic* G) {
  const Cardinal I = Cardinal(G->CellIndex());
  return {Integer(I & 0xFFFF), Integer(I >> 16)};
}
}  // namespace

bool TExtStringGrid::RemoveCellGraphic(Integer ACol, Integer ARow) {
  TCellGraphic* G = CellGraphicOf(ACol, ARow);
  if (!G) return false;
  // The cell lets go of the graphic before it is deleted, so the repaint asked for below cannot
  // reach a freed object.
  SetCellGraphicRef(ACol, ARow, nullptr);
  if (G->CellType() != ctVirtCheckBox) delete G;  // a virtual check box is not the grid's
  InvalidateCell(ACol, ARow);
  return true;
}

TIntList* TExtStringGrid::CellImageList(Integer ACol, Integer ARow) {
  TCellGraphic* G = CellGraphicOf(ACol, ARow);
  return G && G->CellType() == ctImages ? dynamic_cast<TIntList*>(G->ContentObject()) : nullptr;
}

// The room the graphic needs when cells are sized. Kinds without a case below, such as ctProgress,
// count as zero unless their alignment is full.
TPoint TExtStringGrid::CellGraphicSize(Integer ACol, Integer ARow) {
  const TCellGraphic* G = CellGraphicOf(ACol, ARow);
  if (!G) return {0, 0};
  TBitmap Measure;
  TCanvas* C = Measure.Canvas();
  C->Font()->Assign(TControl::Font());
  // A bitmap, icon or image-list picture adds to the width only when it stands beside the text or
  // the cell has no text. Otherwise it shares the width with the text, and just its height counts.
  const bool WidthCounts =
      G->CellHAlign() == haBeforeText || G->CellHAlign() == haAfterText || RawCellText(ACol, ARow).empty();
  const TPoint Cell = MergedCellPixelSize(ACol, ARow);
  TPoint S{0, 0};
  switch (G->CellType()) {
    case ctBitmap:
    case ctIcon:
      if (TGraphic* P = CellPicture(G)) S = {WidthCounts ? P->Width() : 0, P->Height()};
      break;
    case ctImageList:
    case ctDataImage:
      if (FGridImages) S = {WidthCounts ? FGridImages->Width() : 0, FGridImages->Height()};
      break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox: S = {FControlLook->CheckSize(), FControlLook->CheckSize()}; break;
    case ctRadio:
      if (const TStrings* Items = dynamic_cast<const TStrings*>(G->ContentObject())) {
        const Integer H = C->TextHeight("gh");
        // Each item takes its text plus 12 pixels for the button. Items 30 and 50 wide need 42 +
        // 62 = 104 on one line when CellBoolean is set; stacked they need the widest, 62, and two
        // line heights.
        if (G->CellBoolean()) {
          for (Integer I = 0; I < Items->Count(); ++I) S.X += C->TextWidth(Items->Strings(I)) + 12;
          S.Y = H;
        } else {
          S.X = 12;
          for (Integer I = 0; I < Items->Count(); ++I) S.X = std::max(S.X, C->TextWidth(Items->Strings(I)) + 12);
          S.Y = H * Items->Count();
        }
      }
      break;
    case ctImages:
      if (const TIntList* L = dynamic_cast<const TIntList*>(G->ContentObject()); L && FGridImages) {
        // CellBoolean lays the images in a row, otherwise in a column: three 16 x 16 images take
        // 48 x 16 or 16 x 48.
        if (G->CellBoolean()) S = {L->Count() * FGridImages->Width(), FGridImages->Height()};
        else S = {FGridImages->Width(), L->Count() * FGridImages->Height()};
      }
      break;
    case ctPicture:
    case ctFilePicture: G->FitPictureSize(Cell.X, Cell.Y, S.X, S.Y); break;
    case ctButton:
    case ctBitButton: S = ButtonSize(G); break;
    case ctProgressPie: S = {20, 20}; break;
    default: break;
  }
  // Done after the switch, since full alignment replaces whatever size the kind gave with that of
  // the whole merged cell.
  if (G->CellVAlign() == vaFull) S.Y = Cell.Y;
  if (G->CellHAlign() == haFull) S.X = Cell.X;
  return S;
}

TCellGraphic* TExtStringGrid::CellGraphicLayout(Integer ACol, Integer ARow, Integer& Width, Integer& Height,
                                                bool& TextToo, TCellHAlign& HAlign, TCellVAlign& VAlign) {
  // Width, Height and TextToo have defined values even without a graphic. HAlign and VAlign are
  // set only when a graphic is returned, so a caller must not read them after a null result.
  Width = Height = 0;
  TextToo = true;
  TCellGraphic* G = CellGraphicOf(ACol, ARow);
  if (!G) return nullptr;
  const Integer Check = FControlLook->CheckSize();
  switch (G->CellType()) {
    case ctBitmap:
    case ctIcon:
      if (TGraphic* P = CellPicture(G)) {
        Width = P->Width();
        Height = P->Height();
      }
      break;
    case ctImageList:
    case ctDataImage:
      if (FGridImages) {
        Width = FGridImages->Width();
        Height = FGridImages->Height();
        if (G->CellType() == ctDataImage) TextToo = false;
      }
      break;
    // These kinds report no size of their own here; they only turn the cell's text off.
    case ctRotated:
    case ctRadio:
    case ctProgress: TextToo = false; break;
    case ctCheckBox: Width = Height = Check; break;
    case ctDataCheckBox:
    case ctVirtCheckBox:
      Width = Height = Check;
      TextToo = false;
      break;
    case ctImages:
      if (const TIntList* L = dynamic_cast<const TIntList*>(G->ContentObject()); L && FGridImages) {
        Width = G->CellBoolean() ? L->Count() * FGridImages->Width() : FGridImages->Width();
        Height = G->CellBoolean() ? FGridImages->Height() : L->Count() * FGridImages->Height();
      }
      break;
    case ctPicture:
    case ctFilePicture: {
      const TPoint Cell = MergedCellPixelSize(ACol, ARow);
      G->FitPictureSize(Cell.X, Cell.Y, Width, Height);
      break;
    }
    case ctButton:
    case ctBitButton: {
      const TPoint S = ButtonSize(G);
      Width = S.X;
      Height = S.Y;
      break;
    }
    case ctProgressPie: Width = Height = 20; break;
    default: break;
  }
  HAlign = G->CellHAlign();
  VAlign = G->CellVAlign();
  return G;
}

// The text's size with the cell's margins, in the font the cell paints with.
void TExtStringGrid::CellTextExtent(Integer ACol, Integer ARow, bool LimitToColumn, TPoint& Size) {
  TBitmap Measure;
  TCanvas* C = Measure.Canvas();
  std::string Text = ReadCellText(ACol, ARow);
  const Integer Kind = CellTextKind(Text, FEnableHTML);
  TGridDrawState State;
  TColor ColorTo = clNone;
  TAlignment HA = taLeftJustify;
  TVAlignment VA = vtaTop;
  // State is empty, so the cell is measured in its ordinary look. The call sets the canvas font,
  // which has to happen before the zoom and all measuring below.
  CellAppearance(ACol, ARow, State, false, true, true, C->Brush(), ColorTo, C->Font(), HA, VA);
  // Measured as painted: the zoom grows the font.
  if (FZoomDelta != 0) C->Font()->SetSize(ZoomedFontSize(C->Font()->Size(), FZoomDelta));
  // The calculated result takes the place of the formula text. Kind stays 3, so the result is then
  // measured as plain text.
  if (Kind == 3) CalcCellText(ACol, ARow, Text);
  const TPoint M = FCellMargin;

  if (Kind == 1) {
    THtmlRenderOptions O = CellHtmlOptions(this, FURLColor);
    O.MeasureOnly = true;
    THtmlRenderResult R;
    // Without the column limit the width is 65535, which in practice means that lines break only
    // where the HTML says so.
    const Integer W = LimitToColumn ? ColWidths(ACol) - 4 : 65535;
    RenderHtmlCell(C, Text, {0, 0, W, 65535}, O, R);
    Size = {R.XSize + 2 * M.X + 2, R.YSize + 2 * M.Y + 2};
    return;
  }
  if (TExtRichEdit* Converter = RichConverter(); Kind == 2 && Converter) {
    // Measured as the converter's plain lines in the cell's font.
    LoadRichTextForDisplay(ACol, ARow, Converter);
    Text = Converter->Text();
  }
  if (Kind == 5) Text = WideToUtf8(DecodeWideText(Text));  // all text is Unicode here

  if (LimitToColumn) {
    TRect R = CellRect(ACol, ARow);
    // A cell without a visible rectangle has no width to wrap in, so the unclipped one is used.
    if (R.Width() <= 0) R = UnclippedCellRect(ACol, ARow);
    R = {R.Left + M.X + 2, R.Top + M.Y + 2, R.Right - M.X - 2, R.Bottom - M.Y - 2};
    // DT_CALCRECT draws nothing and fits R to the wrapped text instead. DT_NOPREFIX counts an
    // ampersand as a character, not as an underline mark.
    DrawText(C->Handle(), Text, R, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    Size = {R.Width() + 2 * M.X, R.Height() + 2 * M.Y};
  } else {
    Integer Widest = 0, Lines = 0;
    std::string Rest = Text, Line;
    // The loop runs at least once, so an empty text still gets the height of one line.
    // TakeFirstLine shortens Rest each time round.
    do {
      TakeFirstLine(Rest, FMultilinecells, Line);
      // Links shown without their protocol are measured without it too, or the column would come
      // out too wide.
      if (FURLShow && !FURLFull && Kind == 0) StripLinkProtocol(Line);
      Widest = std::max(Widest, C->TextWidth(Line) + 2 * M.X);
      ++Lines;
    } while (!Rest.empty());
    Size = {Widest, Lines * C->TextHeight("gh") + 2 * M.Y};
  }
  Integer Angle = 0;
  if (CellRotationOf(ACol, ARow, Angle)) {
    const Double A = Angle * M_PI / 180;
    const Integer P = Integer(std::trunc(std::cos(A) * Size.X)), Q = Integer(std::trunc(std::sin(A) * Size.Y));
    const Integer S = Integer(std::trunc(std::sin(A) * Size.X)), T = Integer(std::trunc(std::cos(A) * Size.Y));
    Size = {std::abs(Q - P) + 12, std::abs(T - S) + 12};
  }
}
