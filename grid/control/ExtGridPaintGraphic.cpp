// The graphic layer of the cell painter: pictures, icons, image lists, check
// boxes, radio groups, rotated text, nodes, progress bars and pies, comment
// marks and buttons, placed in the cell by the graphic's alignment.
#include "grid/control/ExtGridPainter.h"

#include "grid/control/ExtGridPaint.h"
#include "grid/control/ExtGridFunctions.h"
#include "grid/control/ExtGridOptions.h"
#include "grid/control/ExtStringGrid.h"

#include "grid/base/GridTheme.h"
#include "grid/support/ZizIviControls.h"
#include "grid/text/VovAdorDraw.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

namespace {

// A cell value as a whole number; a text that is none counts as missing
// (painting never raises on what a cell holds).
bool CellNumber(TExtStringGrid* G, Integer ACol, Integer ARow, Integer& Value) {
  return TryStrToInt(Trim(G->ReadCellText(ACol, ARow)), Value);
}

// Every bit of red, green and blue inverted.
TColor InvertedColor(TColor C) { return TColor(ColorToRGB(C) ^ 0xFFFFFF); }

// The row is chosen by style, 1 for csWinXP and 0 for csQol, and the column by GlyphIndex. An
// unchecked, disabled box gives 1 + 2 = 3, the last name of its row. RadioNames is indexed the
// same way, so the order of the names must follow GlyphIndex.
const char* const CheckNames[2][4] = {{"GRDCHK01", "GRDCHK02", "GRDCHK03", "GRDCHK04"},
                                      {"GRDCHK05", "GRDCHK06", "GRDCHK07", "GRDCHK08"}};
const char* const RadioNames[2][4] = {{"GRDRAD01", "GRDRAD02", "GRDRAD03", "GRDRAD04"},
                                      {"GRDRAD05", "GRDRAD06", "GRDRAD07", "GRDRAD08"}};
// 0 checked, 1 unchecked, 2 checked and disabled, 3 unchecked and disabled.
Integer GlyphIndex(bool Checked, bool Enabled) { return (Checked ? 0 : 1) + (Enabled ? 0 : 2); }
// The visual-style state of a check box or radio button.
Integer ThemeState(bool Checked, bool Enabled) { return Checked ? (Enabled ? 5 : 8) : (Enabled ? 1 : 4); }

}  // namespace

// Works out the box B from the graphic's size and alignments, then draws by cell type. Radio
// groups, rotated text, nodes, progress bars and comment marks ignore B and work from the cell
// rectangle R. The text width used for placement is the one DrawCellText leaves in P.TextWidth, so
// a graphic that stands next to text depends on that text having been measured first.
void TExtGridPainter::DrawCellGraphic(TCellPaint& P) {
  TCanvas* C = P.C;
  TCellGraphic* G = P.Graphic;
  const TRect R = P.R;
  const Integer W = P.GW, H = P.GH, CW = R.Width(), CH = R.Height();
  // 1.-3. Placement.
  const Integer T = P.TextWidth > 0 ? P.TextWidth + 2 : 0;
  // Alignments without a case of their own keep this corner, one pixel inside the cell. Right and
  // Bottom are filled in only after Left and Top are settled.
  TRect B{R.Left + 1, R.Top + 1, 0, 0};
  switch (P.GHAlign) {
    case haRight: B.Left = R.Right - 1 - W; break;
    // A graphic at least as wide as the cell starts at the left edge instead of being centred, so
    // its left part stays inside the cell. The vertical centring below follows the same rule.
    case haCenter: B.Left = W < CW ? R.Left + (CW - W) / 2 : R.Left + 1; break;
    case haBeforeText:
      // Beside left-justified text the graphic keeps the left corner, as DrawCellText moves the
      // text right by the graphic's width. Otherwise it is placed in front of a text block that
      // ends at the right edge: with R.Right 200, a text width of 50 and a 16 pixel graphic, T is
      // 52 and Left becomes 132. If that falls outside the cell, the left corner is used again.
      if (P.HAlign != taLeftJustify) {
        B.Left = R.Right - T - W;
        if (B.Left < R.Left) B.Left = R.Left + 1;
      }
      break;
    // Right-justified text has already given up the graphic's width at the right edge, so the
    // graphic goes there. For other alignments it follows the text, T pixels from the left.
    case haAfterText: B.Left = P.HAlign == taRightJustify ? R.Right - 1 - W : R.Left + T; break;
    case haFull: B.Left = R.Left; break;
    default: break;
  }
  B.Right = P.GHAlign == haFull ? R.Right : B.Left + W;
  switch (P.GVAlign) {
    case vaBottom: B.Top = R.Bottom - 1 - H; break;
    case vaCenter: B.Top = H < CH ? R.Top + (CH - H) / 2 : R.Top + 1; break;
    // Sits flush with the bottom edge, without the one pixel gap that vaBottom leaves.
    case vaUnderText: B.Top = R.Bottom - H; break;
    case vaFull: B.Top = R.Top; break;
    default: break;
  }
  B.Bottom = P.GVAlign == vaFull ? R.Bottom : B.Top + H;

  // A selected cell without the focus counts as highlighted. With row selection the focused cell
  // does too, except in the fixed columns.
  const bool ShowsSelected = (P.State.Contains(gdSelected) && !P.State.Contains(gdFocused)) ||
                             (FGrid.Options().Contains(goRowSelect) && P.RealCol >= FGrid.FixedCols() &&
                              P.State.Contains(gdSelected));
  // This is the colour handed to the transparent bitmap drawing and the one the node branch puts
  // back into the brush, so both match the highlight of a selected cell.
  const TColor Back = ShowsSelected ? FGrid.SelectionColor() : C->Brush()->Color();
  bool Enabled = true;
  switch (G->CellType()) {
    case ctBitmap:
      // The cast yields null both for a missing object and for one of another type, and then
      // nothing is drawn. The other content casts in this switch rely on the same behaviour.
      if (auto* Bmp = dynamic_cast<TBitmap*>(G->ContentObject())) {
        if (G->CellTransparent()) DrawBitmapTransparent(C, Bmp, Back, B);
        else C->Draw(B.Left, B.Top, Bmp);
      }
      break;
    case ctIcon:
      if (auto* Icon = dynamic_cast<TGraphic*>(G->IconObject())) C->Draw(B.Left, B.Top, Icon);
      break;
    case ctImageList:
      if (FGrid.GridImages()) FGrid.GridImages()->Draw(C, B.Left, B.Top, G->CellIndex());
      break;
    case ctDataImage: {
      Integer V = 0;
      // The image number is the cell's value plus the graphic's index, so a cell holding 3 with an
      // index of 10 shows image 13. A cell without a whole number, or a sum outside the list,
      // draws no image.
      if (FGrid.GridImages() && CellNumber(&FGrid, P.RealCol, P.Row, V) && V + G->CellIndex() >= 0 &&
          V + G->CellIndex() < FGrid.GridImages()->Count())
        FGrid.GridImages()->Draw(C, B.Left, B.Top, V + G->CellIndex());
      break;
    }
    case ctImages:
      if (const auto* L = dynamic_cast<const TIntList*>(G->ContentObject()); L && FGrid.GridImages()) {
        Integer X = B.Left, Y = B.Top;
        for (Integer I : L->Items()) {
          FGrid.GridImages()->Draw(C, X, Y, I);
          // The boolean selects a row of images instead of a column. With 16 pixel images a row is
          // drawn at X, X + 16, X + 32 and so on; nothing here stops it at the cell's edge.
          if (G->CellBoolean()) X += FGrid.GridImages()->Width();
          else Y += FGrid.GridImages()->Height();
        }
      }
      break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox: {
      // A plain check box keeps its state in the graphic and can share the cell with text, so the
      // text width T counts in its placement. The other two kinds take their state from the cell's
      // text, and their box is placed without regard to T.
      const bool Plain = G->CellType() == ctCheckBox;
      // The horizontal place found above is replaced by one that follows the text alignment; the
      // vertical one is kept. In a cell from 0 to 100 with W 15 and T 42, a centred plain box gets
      // Left = -15 + 58 / 2 = 14 and so ends at 29, exactly where centred text of that width
      // begins. Right-justified it gets 100 - 42 - 15 - 1 = 42.
      if (P.HAlign == taRightJustify) B.Left = Plain ? R.Right - T - W - 1 : R.Right - W - 1;
      else if (P.HAlign == taCenter)
        B.Left = Plain && T > 0 ? R.Left - W + std::max(0, R.Right - T - R.Left) / 2
                                : R.Left + std::max(0, R.Right - W - R.Left) / 2;
      else B.Left = R.Left + 1;
      if (B.Left < R.Left) B.Left = R.Left + 1;
      B.Right = B.Left + W;
      FGrid.CanEditCell(P.RealCol, P.Row, Enabled);
      bool Checked = G->CellBoolean();
      if (!Plain) {
        std::string True;
        FGrid.GetCheckTrue(P.RealCol, P.Row, True);
        // The comparison is exact, including case and blanks, so a cell whose text differs from
        // the checked value in any way shows an unchecked box.
        Checked = FGrid.ReadCellText(P.RealCol, P.Row) == True;
      }
      DrawCheckBox(C, B, Checked, Enabled, FGrid.ControlLook()->ControlStyle());
      break;
    }
    case ctRadio: {
      FGrid.CanEditCell(P.RealCol, P.Row, Enabled);
      const auto* Items = dynamic_cast<const TStrings*>(G->ContentObject());
      // The graphic's index is the selected option and its boolean asks for a horizontal layout.
      // Without a string list the count is 0 and no button is drawn.
      DrawRadioGroup(C, R, P.State, Items ? Items->Count() : 0, G->CellIndex(), G->CellBoolean(), !Enabled,
                     FGrid.ReadCellText(P.RealCol, P.Row), Items);
      break;
    }
    case ctRotated: {
      std::string Text;
      FGrid.DisplayCellText(P.RealCol, P.Row, Text);
      TRect O = R;
      // O starts as a copy of the cell and afterwards supplies the starting point of the text. R
      // itself must stay unchanged, because the clipping rectangle below is taken from it.
      PlaceRotatedTextIn(C, O, G->CellAngle(), Integer(P.VAlign), Integer(P.HAlign), Text);
      const Integer Kept = C->Font()->Orientation();
      // The orientation is set in tenths of a degree, so an angle of 45 becomes 450. The former
      // value is put back below because the canvas font is shared with later drawing.
      C->Font()->SetOrientation(G->CellAngle() * 10);
      C->Brush()->SetStyle(bsClear);
      C->TextRect({R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2}, O.Left, O.Top, Text);
      C->Brush()->SetStyle(bsSolid);
      C->Font()->SetOrientation(Kept);
      break;
    }
    case ctNode: {
      const Integer Indent = FGrid.CellNode()->NodeIndent();
      // The node is painted in the strip of NodeIndent pixels to the left of R, so this branch
      // draws outside the rectangle it was given.
      const Integer Left = R.Left - Indent;
      const bool Contracted = G->CellBoolean();
      // The boolean means contracted. Only an expanded node below the fixed rows gets the line
      // that leads down to the cell's bottom edge.
      if (FGrid.CellNode()->ShowTree() && P.Row >= FGrid.FixedRows() && !Contracted) {
        const Integer X = Left + Indent / 2 - (P.RealCol < FGrid.FixedCols() ? 1 : 0);
        C->Pen()->SetColor(clSilver);
        C->Pen()->SetWidth(1);
        C->Polyline({{X, R.Top + 6}, {X, R.Bottom}});
      }
      const TNodeType Type = FGrid.CellNode()->NodeType();
      // An 8 by 8 box, centred vertically: in a cell 20 high it runs from 6 to 14 below the top.
      const TRect Box{Left + 4, R.Top + (CH - 8) / 2, Left + 12, R.Top + (CH - 8) / 2 + 8};
      // This only paints the raised background. cn3D matches none of the tests below, so its box
      // comes from the final else, which also serves cnGlyph when either of its two glyphs is
      // empty.
      if (Type == cn3D) {
        C->Brush()->SetColor(FGrid.CellNode()->Color());
        C->FillRect({Left, R.Top, R.Right, R.Bottom});
        C->Pen()->SetColor(clWhite);
        C->Polyline({{Left, R.Bottom - 1}, {Left, R.Top}, {R.Right - 1, R.Top}});
        C->Pen()->SetColor(TColor(0x808080));
        C->Polyline({{R.Right - 1, R.Top}, {R.Right - 1, R.Bottom - 1}, {Left, R.Bottom - 1}});
      }
      if (Type == cnLeaf) {
        DrawResourceBitmap(C, C->Brush()->Color(), {Left, R.Top + 2, Left + 16, R.Top + 18},
                           Contracted ? "GRDLEAFCLOSE" : "GRDLEAFOPEN");
      } else if (Type == cnXP) {
        DrawResourceBitmap(C, C->Brush()->Color(), {Left + 4, R.Top + 6, Left + 13, R.Top + 15},
                           Contracted ? "XPNODEC" : "XPNODEO");
      } else if (Type == cnGlyph && !FGrid.CellNode()->ExpandGlyph()->Empty() && !FGrid.CellNode()->ContractGlyph()->Empty()) {
        TBitmap* Glyph = Contracted ? FGrid.CellNode()->ContractGlyph() : FGrid.CellNode()->ExpandGlyph();
        DrawBitmapTransparent(C, Glyph, C->Brush()->Color(),
                              {Box.Left, Box.Top, Box.Left + Glyph->Width(), Box.Top + Glyph->Height()});
      } else if (Type == cnFlat) {
        C->Pen()->SetColor(FGrid.CellNode()->NodeColor());
        C->Brush()->SetColor(FGrid.CellNode()->Color());
        C->Rectangle({Box.Left - 1, Box.Top - 1, Box.Right, Box.Bottom});
        // A polyline leaves out its last point, so this covers the five pixels 1 to 5 and is
        // centred on 3. The upright stroke added for a contracted node is centred the same way and
        // turns the minus into a plus.
        C->Polyline({{Box.Left + 1, Box.Top + 3}, {Box.Left + 6, Box.Top + 3}});
        if (Contracted) C->Polyline({{Box.Left + 3, Box.Top + 1}, {Box.Left + 3, Box.Top + 6}});
      } else {
        C->Brush()->SetColor(FGrid.CellNode()->Color());
        C->FillRect(Box);
        TRect E = Box;
        DrawEdge(C->Handle(), E, Contracted ? EDGE_RAISED : EDGE_SUNKEN, BF_RECT | BF_SOFT);
      }
      C->Brush()->SetColor(Back);
      break;
    }
    case ctPicture:
      if (auto* Pic = dynamic_cast<TPicture*>(G->ContentObject())) {
        // For pictures the angle serves as a flag: any value other than 0 stretches the picture to
        // the box, and 0 draws it in its own size.
        if (G->CellAngle() != 0) C->StretchDraw(B, Pic->Graphic());
        else C->Draw(B.Left, B.Top, Pic->Graphic());
      } else if (auto* Gr = dynamic_cast<TGraphic*>(G->ContentObject())) {
        if (G->CellAngle() != 0) C->StretchDraw(B, Gr);
        else C->Draw(B.Left, B.Top, Gr);
      }
      break;
    case ctFilePicture:
      if (auto* F = dynamic_cast<TFilePicture*>(G->ContentObject())) F->PaintStretched(C, B);
      break;
    case ctProgress: {
      Integer V = 0;
      if (!CellNumber(&FGrid, P.RealCol, P.Row, V)) V = 0;
      // A missing or unreadable number has become 0 by now. The clamp keeps the filled part within
      // the bar for values below 0 or above 100.
      V = std::clamp(V, 0, 100);
      const Integer MX = FGrid.ControlLook()->ProgressMarginX(), MY = FGrid.ControlLook()->ProgressMarginY();
      const TGridControlStyle Style = FGrid.ControlLook()->ControlStyle();
      const HWND Wnd = FGrid.HandleAllocated() ? FGrid.Handle() : nullptr;
      TRect Bar{R.Left + MX, R.Top + MY, R.Right - MX, R.Bottom - MY};
      // The theme call is both a test and the first drawing step: if it returns false, control
      // goes on to DrawProgressBar below. If it succeeds, the filled part is scaled inside a 2
      // pixel inset, so a bar 104 wide at 25 percent gets 100 * 25 / 100 = 25 pixels. At 0 the
      // width is 0 and the second part is skipped.
      if ((Style == csWinXP || Style == csTheme) && FGrid.IsWinXP() && FGrid.ControlLook()->ProgressXP() &&
          DrawGridThemePart(Wnd, C->Handle(), "Progress", 1, 1, Bar)) {
        Bar = {Bar.Left + 2, Bar.Top + 2, Bar.Right - 2, Bar.Bottom - 2};
        Bar.Right = Bar.Left + Integer(std::lround(Double(Bar.Width()) * V / 100));
        if (Bar.Width() > 0) DrawGridThemePart(Wnd, C->Handle(), "Progress", 3, 1, Bar);
        break;
      }
      const TColor BarColor = G->ProgressColor(), RestColor = G->ProgressBackColor();
      // When the boolean is set, the index and angle fields carry the two text colours. Otherwise
      // each text colour is the inverse of the colour behind it: a bar of 0x000080 gets text of
      // 0xFFFF7F.
      const TColor BarText = G->CellBoolean() ? TColor(G->CellIndex()) : InvertedColor(BarColor);
      const TColor RestText = G->CellBoolean() ? TColor(G->CellAngle()) : InvertedColor(RestColor);
      DrawProgressBar(C, R, BarColor, BarText, RestColor, RestText, V, MX, MY);
      break;
    }
    case ctProgressPie:
      // The pie has a fixed size of 20 by 20 whatever the graphic's measured size, and its value
      // comes from the angle field, not from the cell's text.
      DrawProgressPie(C, {B.Left, B.Top, B.Left + 20, B.Top + 20}, G->ProgressColor(), G->CellAngle());
      break;
    case ctComment:
      if (FCommentColor != clNone) {
        C->Brush()->SetColor(FCommentColor);
        C->Pen()->SetColor(FCommentColor);
        C->Polygon({{R.Right - 7, R.Top + 1}, {R.Right - 2, R.Top + 1}, {R.Right - 2, R.Top + 6}});
        C->Brush()->SetColor(FGrid.Color());
      }
      break;
    case ctButton:
    case ctBitButton: {
      // Painting also records where the button stands relative to the cell's corner, with the top
      // offset in the upper 16 bits and the left offset in the lower ones. An offset of 5 across
      // and 3 down is stored as 3 * 65536 + 5 = 196613. It has to be taken before B is shrunk
      // below.
      G->SetCellValue(Double((Cardinal(B.Top - R.Top) << 16) | Cardinal(B.Left - R.Left)));
      const bool Pressed = G->CellBoolean();
      const HWND Wnd = FGrid.HandleAllocated() ? FGrid.Handle() : nullptr;
      if (!(FGrid.IsWinXP() && DrawGridThemePart(Wnd, C->Handle(), "button", 1, Pressed ? 3 : 1, B))) {
        Cardinal State = DFCS_BUTTONPUSH | (Pressed ? DFCS_PUSHED : 0u) | (FGrid.ControlLook()->FlatButton() ? DFCS_FLAT : 0u);
        DrawFrameControl(C->Handle(), B, DFC_BUTTON, State);
      }
      // The extra pixel shifts the glyph's corner right and down while the button is pressed. The
      // inset is equal on opposite sides, so the centred caption stays where it is.
      const Integer In = Pressed ? 3 : 2;
      B = {B.Left + In, B.Top + In, B.Right - In, B.Bottom - In};
      if (G->CellType() == ctBitButton)
        if (auto* Glyph = dynamic_cast<TBitmap*>(G->ContentObject()); Glyph && !Glyph->Empty()) {
          DrawBitmapTransparent(C, Glyph, clBtnFace, {B.Left, B.Top, B.Left + Glyph->Width(), B.Bottom});
          // The caption is centred in the room left after the glyph and a 2 pixel gap, not in the
          // whole button.
          B.Left += Glyph->Width() + 2;
        }
      const TColor Kept = C->Brush()->Color();
      C->Brush()->SetColor(clBtnFace);
      C->Brush()->SetStyle(bsClear);
      C->Font()->SetColor(clBtnText);
      // DrawText goes straight to the device context, so the canvas has to bring its font and
      // brush into it first. This call must therefore follow the font and brush changes above.
      C->RequiredState();
      SetBkMode(C->Handle(), TRANSPARENT);
      DrawText(C->Handle(), G->CellText(), B, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(Kept);
      break;
    }
    default: break;
  }
}

// Takes the brush colour on entry as the background for the transparent parts. The classic and
// flat styles centre a square of CheckSize in R, the theme style puts one at R's top left corner,
// and the remaining styles use R itself.
void TExtGridPainter::DrawCheckBox(TCanvas* C, const TRect& R, bool Checked, bool Enabled, TGridControlStyle Style) {
  const Integer Size = FGrid.ControlLook()->CheckSize();
  const TColor Back = C->Brush()->Color();
  switch (Style) {
    case csClassic:
    case csFlat: {
      const Integer X = R.Left + (R.Width() - Size) / 2, Y = R.Top + (R.Height() - Size) / 2;
      Cardinal State = DFCS_BUTTONCHECK | (Checked ? DFCS_CHECKED : 0u) | (Style == csFlat ? DFCS_FLAT : 0u) |
                       (Enabled ? 0u : DFCS_INACTIVE);
      DrawFrameControl(C->Handle(), TRect{X, Y, X + Size, Y + Size}, DFC_BUTTON, State);
      break;
    }
    case csWinXP:
    case csQol:
      DrawResourceBitmap(C, Back, R, CheckNames[Style == csWinXP ? 1 : 0][GlyphIndex(Checked, Enabled)]);
      break;
    case csBevelled: {
      C->Brush()->SetColor(Enabled ? clBtnFace : clBtnShadow);
      C->Pen()->SetColor(clBtnFace);
      C->Rectangle(R);
      C->Pen()->SetColor(clBtnHighlight);
      C->Polyline({{R.Left, R.Bottom}, {R.Left, R.Top}, {R.Right, R.Top}});
      C->Pen()->SetColor(clBtnShadow);
      C->Polyline({{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}});
      if (Checked) {
        C->Pen()->SetColor(Enabled ? FGrid.ControlLook()->Color() : TColor(0x808080));
        C->Pen()->SetWidth(1);
        // The tick consists of a short upright stroke and a long diagonal, each drawn twice one
        // pixel apart to make it thicker. The short stroke starts halfway down the box: a size of
        // 15 gives M = 7.
        const Integer M = Size / 2;
        C->Polyline({{R.Left + 2, R.Top + M}, {R.Left + 2, R.Bottom - 2}});
        C->Polyline({{R.Left + 3, R.Top + M - 1}, {R.Left + 3, R.Bottom - 3}});
        C->Polyline({{R.Left + 2, R.Bottom - 2}, {R.Right - 2, R.Top + 2}});
        C->Polyline({{R.Left + 3, R.Bottom - 2}, {R.Right - 1, R.Top + 2}});
      }
      C->Brush()->SetColor(Back);
      break;
    }
    case csGlyph: {
      TBitmap* Glyph = Checked ? FGrid.ControlLook()->CheckedGlyph() : FGrid.ControlLook()->UnCheckedGlyph();
      if (!Glyph->Empty()) DrawBitmapTransparent(C, Glyph, Back, R);
      break;
    }
    case csTheme:
      if (FGrid.IsWinXP())
        DrawGridThemePart(FGrid.HandleAllocated() ? FGrid.Handle() : nullptr, C->Handle(), "button", 3,
                          ThemeState(Checked, Enabled), {R.Left, R.Top, R.Left + Size, R.Top + Size});
      break;
  }
}

// Draws the options from the top left of R, either in one row or one below the other. Selected
// counts from 0 while the loop counts from 1, and a Selected of -1 leaves the choice to CellText.
// The brush is changed on the way and is set back to solid in its former colour at the end.
void TExtGridPainter::DrawRadioGroup(TCanvas* C, const TRect& R, TGridDrawState State, Integer Count, Integer Selected,
                                    bool Horizontal, bool Disabled, const std::string& CellText,
                                    const TStrings* Items) {
  const TGridControlStyle Style = FGrid.ControlLook()->ControlStyle();
  const bool Classic = Style == csClassic || Style == csFlat;
  const Integer S = Classic ? FGrid.ControlLook()->RadioSize() : 16;
  // The styles other than classic and flat draw 16 pixel buttons, so their lines are at least 16
  // high to keep the buttons from overlapping: a text height of 13 still gives 16.
  const Integer LineH = Classic ? C->TextHeight("gh") : std::max(16, C->TextHeight("gh"));
  const TColor Back = C->Brush()->Color();
  C->Brush()->SetStyle(bsClear);
  Integer Accumulated = 0;
  for (Integer I = 1; I <= Count; ++I) {
    if (State.Contains(gdSelected) && FGrid.ShowSelection()) C->Font()->SetColor(FGrid.SelectionTextColor());
    const std::string Text = Items && Items->Count() >= I ? Items->Strings(I - 1) : std::string();
    // A Selected of 2 marks the third option. With -1 the first test cannot match, and the option
    // whose text equals the cell's text is marked; if several options share that text, all of them
    // are.
    const bool Checked = I == Selected + 1 || (Selected == -1 && Text == CellText);
    Integer X, Y;
    if (Horizontal) {
      // Each option starts after the buttons and texts before it. With S = 16 and earlier text
      // widths of 30 and 40, the third one starts at 70 + 32 + 2 = 104 from the cell's left edge.
      X = R.Left + Accumulated + (I - 1) * S + 2;
      Y = R.Top + (R.Height() - S) / 2;
      C->TextOut(X + S, Y - 2, Text);
      Accumulated += C->TextWidth(Text);
    } else if (!Text.empty()) {
      X = R.Left + 2;
      Y = R.Top + (I - 1) * LineH + 2;
      C->TextOut(X + (Classic ? S + 4 : 18), R.Top + (I - 1) * LineH, Text);
    } else {
      // An option without text has its button centred across the cell instead of standing at the
      // left.
      X = R.Left + (R.Width() - S) / 2;
      Y = R.Top + (I - 1) * LineH + 2;
    }
    const bool Enabled = !Disabled;
    switch (Style) {
      case csClassic:
      case csFlat: {
        const Integer Grow = Style == csFlat ? 2 : 0;
        Cardinal St = DFCS_BUTTONRADIO | (Checked ? DFCS_CHECKED : 0u) | (Style == csFlat ? DFCS_FLAT : 0u) |
                      (Disabled ? DFCS_INACTIVE : 0u);
        DrawFrameControl(C->Handle(), TRect{X, Y, X + S + Grow, Y + S + Grow}, DFC_BUTTON, St);
        break;
      }
      case csBevelled: {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clBtnFace);
        C->Pen()->SetColor(clBtnFace);
        C->Polygon({{X + 2, Y + 8}, {X + 8, Y + 2}, {X + 14, Y + 8}, {X + 8, Y + 14}});
        // The light and dark sides change places when the option is checked, which makes the
        // diamond look pressed in.
        C->Pen()->SetColor(Checked ? TColor(0x808080) : clWhite);
        C->Polyline({{X + 8, Y + 14}, {X + 2, Y + 8}, {X + 8, Y + 2}});
        C->Pen()->SetColor(Checked ? clWhite : TColor(0x808080));
        C->Polyline({{X + 8, Y + 2}, {X + 14, Y + 8}, {X + 8, Y + 14}});
        if (Checked) {
          C->Brush()->SetColor(FGrid.ControlLook()->Color());
          C->Pen()->SetColor(FGrid.ControlLook()->Color());
          C->Polygon({{X + 6, Y + 8}, {X + 8, Y + 6}, {X + 10, Y + 8}, {X + 8, Y + 10}});
        }
        C->Brush()->SetColor(Back);
        // The brush had to be solid to fill the diamonds. It is cleared again so that the text of
        // the next option is drawn without a background box.
        C->Brush()->SetStyle(bsClear);
        break;
      }
      case csTheme:
        if (FGrid.IsWinXP())
          DrawGridThemePart(FGrid.HandleAllocated() ? FGrid.Handle() : nullptr, C->Handle(), "button", 2,
                            ThemeState(Checked, Enabled), {X, Y, X + 16, Y + 16});
        break;
      case csWinXP:
      case csQol:
        DrawResourceBitmap(C, Back, {X, Y, X + 16, Y + 16},
                           RadioNames[Style == csWinXP ? 1 : 0][GlyphIndex(Checked, Enabled)]);
        break;
      case csGlyph: {
        TBitmap* Glyph = Checked ? FGrid.ControlLook()->RadioOnGlyph() : FGrid.ControlLook()->RadioOffGlyph();
        if (!Glyph->Empty()) DrawBitmapTransparent(C, Glyph, Back, {X, Y, X + 16, Y + 16});
        break;
      }
    }
  }
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Back);
}
