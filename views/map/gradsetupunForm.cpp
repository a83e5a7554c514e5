// The "Color palette" dialog: the gradient strip with its stop markers, the
// swatches, the presets and the palette files.
#include "views/map/gradsetupun.h"

#include "grid/control/ExtGrid.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/RtlMath.h"
#include "views/map/PseudoSection2dFiles.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Red in the low byte, as every colour here; written blue byte first.
constexpr std::array<TColor, SwatchCount> Swatches = {
    0xFFFFFF, 0xFFFF00, 0xFF00FF, 0xFF0000, 0x00FFFF, 0x00FF00, 0x0000FF, 0x808080,
    0xA4A0A0, 0xF0FBFF, 0x0E0E0E, 0x1A1A1A, 0x262626, 0x323232, 0x3E3E3E, 0x4A4A4A,
    0x565656, 0x626262, 0x6E6E6E, 0x7A7A7A, 0x868686, 0x929292, 0x9E9E9E, 0xAAAAAA,
    0xB6B6B6, 0xC2C2C2, 0xCECECE, 0xDADADA, 0xE6E6E6, 0xF2F2F2, 0x005050, 0x007373,
    0x009696, 0x00B9B9, 0x00DCDC, 0x00FFFF, 0x25FFFF, 0x48FFFF, 0x6BFFFF, 0x8EFFFF,
    0xB1FFFF, 0xD4FFFF, 0x005032, 0x00734A, 0x009662, 0x00B97A, 0x00DC92, 0x00FFAA,
    0x25FFAA, 0x48FFB8, 0x6BFFC6, 0x8EFFD4, 0xB1FFE2, 0xD4FFF0, 0x005019, 0x007325,
    0x009631, 0x00B93D, 0x00DC49, 0x00FF55, 0x25FF57, 0x48FF73, 0x6BFF8F, 0x8EFFAB,
    0xB1FFC7, 0xD4FFE3, 0x005000, 0x007300, 0x009600, 0x00B900, 0x00DC00, 0x00FF00,
    0x25FF25, 0x48FF48, 0x6BFF6B, 0x8EFF8E, 0xB1FFB1, 0xD4FFD4, 0x195000, 0x257300,
    0x319600, 0x3DB900, 0x49DC00, 0x55FF00, 0x57FF25, 0x73FF48, 0x8FFF6B, 0xABFF8E,
    0xC7FFB1, 0xE3FFD4, 0x325000, 0x4A7300, 0x629600, 0x7AB900, 0x92DC00, 0xAAFF00,
    0xAAFF25, 0xB8FF48, 0xC6FF6B, 0xD4FF8E, 0xE2FFB1, 0xF0FFD4, 0x505000, 0x737300,
    0x969600, 0xB9B900, 0xDCDC00, 0xFFFF00, 0xFFFF25, 0xFFFF48, 0xFFFF6B, 0xFFFF8E,
    0xFFFFB1, 0xFFFFD4, 0x503200, 0x734A00, 0x966200, 0xB97A00, 0xDC9200, 0xFFAA00,
    0xFFAA25, 0xFFB848, 0xFFC66B, 0xFFD48E, 0xFFE2B1, 0xFFF0D4, 0x501900, 0x732500,
    0x963100, 0xB93D00, 0xDC4900, 0xFF5500, 0xFF5725, 0xFF7348, 0xFF8F6B, 0xFFAB8E,
    0xFFC7B1, 0xFFE3D4, 0x500000, 0x730000, 0x960000, 0xB90000, 0xDC0000, 0xFF0000,
    0xFF2525, 0xFF4848, 0xFF6B6B, 0xFF8E8E, 0xFFB1B1, 0xFFD4D4, 0x500019, 0x730025,
    0x960031, 0xB9003D, 0xDC0049, 0xFF0055, 0xFF2557, 0xFF4873, 0xFF6B8F, 0xFF8EAB,
    0xFFB1C7, 0xFFD4E3, 0x500032, 0x73004A, 0x960062, 0xB9007A, 0xDC0092, 0xFF00AA,
    0xFF25AA, 0xFF48B8, 0xFF6BC6, 0xFF8ED4, 0xFFB1E2, 0xFFD4F0, 0x500050, 0x730073,
    0x960096, 0xB900B9, 0xDC00DC, 0xFF00FF, 0xFF25FF, 0xFF48FF, 0xFF6BFF, 0xFF8EFF,
    0xFFB1FF, 0xFFD4FF, 0x320050, 0x4A0073, 0x620096, 0x7A00B9, 0x9200DC, 0xAA00FF,
    0xAA25FF, 0xB848FF, 0xC66BFF, 0xD48EFF, 0xE2B1FF, 0xF0D4FF, 0x190050, 0x250073,
    0x310096, 0x3D00B9, 0x4900DC, 0x5500FF, 0x5725FF, 0x7348FF, 0x8F6BFF, 0xAB8EFF,
    0xC7B1FF, 0xE3D4FF, 0x000050, 0x000073, 0x000096, 0x0000B9, 0x0000DC, 0x0000FF,
    0x2525FF, 0x4848FF, 0x6B6BFF, 0x8E8EFF, 0xB1B1FF, 0xD4D4FF, 0x001950, 0x002573,
    0x003196, 0x003DB9, 0x0049DC, 0x0055FF, 0x2557FF, 0x4873FF, 0x6B8FFF, 0x8EABFF,
    0xB1C7FF, 0xD4E3FF, 0x003250, 0x004A73, 0x006296, 0x007AB9, 0x0092DC, 0x00AAFF,
    0x25AAFF, 0x48B8FF, 0x6BC6FF, 0x8ED4FF, 0xB1E2FF, 0xD4F0FF, 0xF0CAA6, 0xC0DCC0,
    0xC0C0C0, 0x808000, 0x800080, 0x800000, 0x008080, 0x008000, 0x000080, 0x000000,
};

}  // namespace

const std::array<TColor, SwatchCount>& SwatchColors() { return Swatches; }

Tgradfrmsetup::Tgradfrmsetup(TComponent* AOwner) : TForm(AOwner) {}

// The names are plain strings, so the compiler does not notice when one no longer matches the text
// that looks it up.
void Tgradfrmsetup::Publish(TPublisher<Tgradfrmsetup>& P) {
  P.Field("Image1", &Tgradfrmsetup::Image1);
  P.Field("ComboBox1", &Tgradfrmsetup::ComboBox1);
  P.Field("SpeedButton1", &Tgradfrmsetup::SpeedButton1);
  P.Field("SpeedButton2", &Tgradfrmsetup::SpeedButton2);
  P.Field("ExtStringGrid1", &Tgradfrmsetup::ExtStringGrid1);
  P.Field("OpenDialog1", &Tgradfrmsetup::OpenDialog1);
  P.Field("SaveDialog1", &Tgradfrmsetup::SaveDialog1);
  P.Method("FormCreate", &Tgradfrmsetup::FormCreate);
  P.Method("FormShow", &Tgradfrmsetup::FormShow);
  P.Method("FormResize", &Tgradfrmsetup::FormResize);
  P.Method("FormKeyDown", &Tgradfrmsetup::FormKeyDown);
  P.Method("Image1MouseDown", &Tgradfrmsetup::Image1MouseDown);
  P.Method("Image1MouseMove", &Tgradfrmsetup::Image1MouseMove);
  P.Method("Image1MouseUp", &Tgradfrmsetup::Image1MouseUp);
  P.Method("ExtStringGrid1GetCellColor", &Tgradfrmsetup::ExtStringGrid1GetCellColor);
  P.Method("ExtStringGrid1ClickCell", &Tgradfrmsetup::ExtStringGrid1ClickCell);
  P.Method("ComboBox1Change", &Tgradfrmsetup::ComboBox1Change);
  P.Method("SpeedButton1Click", &Tgradfrmsetup::SpeedButton1Click);
  P.Method("SpeedButton2Click", &Tgradfrmsetup::SpeedButton2Click);
}

void Tgradfrmsetup::FormCreate(TObject*) {
  // Entry 5 is the six-colour preset in ComboBox1Change. EditGradPalette sets FPalette only after
  // the form is made, so this choice changes no palette.
  if (ComboBox1) ComboBox1->SetItemIndex(5);
  // The swatches start at the first cell (the grid was made with a fixed
  // row and column before the stored form took them away).
  if (ExtStringGrid1) {
    ExtStringGrid1->SetTopRow(0);
    ExtStringGrid1->SetLeftCol(0);
    ExtStringGrid1->FocusCell(0, 0, true);
  }
}

void Tgradfrmsetup::FormShow(TObject*) {
  // Done before the stops are counted: with fewer positions than colours, StopCount would leave
  // the surplus colours out.
  if (FPalette) FPalette->NormalizePositions();
  SelectedStop = 0;
  DraggedStop = -1;
  DrawStrip();
}

void Tgradfrmsetup::FormResize(TObject*) { DrawStrip(); }

// The smaller size makes an index below the count valid in both arrays. Without a palette the
// count is 0, so a bounds check against it also keeps callers from using a null FPalette.
Integer Tgradfrmsetup::StopCount() const {
  return FPalette ? static_cast<Integer>(std::min(FPalette->Colors.size(), FPalette->Positions.size())) : 0;
}

Integer Tgradfrmsetup::StripSpan() const {
  // The 20 is the two 10-pixel borders: an image 320 wide gives 300, one 50 wide gives 40 and not
  // 30.
  return std::max((Image1 ? Image1->Width() : 0) - 20, MinStripSpan);
}

// The inverse of the percentage worked out in Image1MouseMove; the two must change together. With
// a span of 300, position 50 is column 160, and (160 - 10) / 300 * 100 is 50 again.
Integer Tgradfrmsetup::StripX(Double Position) const {
  return static_cast<Integer>(Round(StripSpan() * Position / 100 + 10));
}

void Tgradfrmsetup::Refresh() {
  DrawStrip();
  TForm::Refresh();
}

// Paints into the image's bitmap from the palette as it stands, so each handler that changes stops
// or the selection calls it last. It also normalizes the positions, which means that drawing can
// respace stops that are out of order.
void Tgradfrmsetup::DrawStrip() {
  if (!Image1 || !FPalette) return;
  const Integer Span = StripSpan();
  // The bitmap follows the clamped span and not the image, so it is wider than an image of less
  // than 60 pixels. The least height of 12 leaves room for the marker band and a little of the
  // ramp.
  const Integer W = Span + 20, H = std::max(Image1->Height(), 12);
  TBitmap* B = Image1->Picture()->Bitmap();
  if (B->Width() != W || B->Height() != H) B->SetSize(W, H);
  TCanvas* C = B->Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWhite);
  // Clears rows 0 to 10, where the markers are; without it, a dragged marker would leave its old
  // outlines behind.
  C->FillRect({0, 0, W, 11});
  FPalette->NormalizePositions();
  // One colour per pixel column. A span of 300 gives 301 entries, and the columns 10 to 309 drawn
  // below use entries 0 to 299.
  const arofintM Ramp = RampColorsByPosition(Span, FPalette->Colors, FPalette->Positions);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
  for (Integer X = 10; X <= W - 11; ++X) {
    C->Pen()->SetColor(static_cast<TColor>(Ramp[static_cast<size_t>(X - 10)]));
    C->MoveTo(X, 10);
    C->LineTo(X, H);
  }
  // With a clear brush the rectangle is only a frame; a solid one would paint over the ramp. The
  // solid brush is set again for the markers, which are filled.
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetColor(clBlack);
  C->Rectangle(10, 10, W - 10, H);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clSilver);
  for (Integer I = 0; I < StopCount(); ++I) {
    const Integer X = StripX(FPalette->Positions[static_cast<size_t>(I)]);
    C->Pen()->SetColor(I == SelectedStop ? clRed : clGray);
    // The tip touches the ramp at the stop's exact column. Markers are drawn in stop order, so
    // where two overlap the later one is on top.
    C->Polygon({{X, 10}, {X - 3, 7}, {X - 4, 1}, {X + 4, 1}, {X + 3, 7}, {X, 10}});
  }
  Image1->Invalidate();
}

Integer Tgradfrmsetup::IndexOfSwatch(TColor Color) const {
  // The comparison is exact, so a blended colour usually finds nothing. Some colours occur twice:
  // 0x00FFFF is at index 4 and at 35, and 4 is returned.
  for (Integer I = 0; I < SwatchCount; ++I)
    if (Swatches[static_cast<size_t>(I)] == Color) return I;
  return -1;
}

void Tgradfrmsetup::ShowSwatchOf(TColor Color) {
  const Integer I = IndexOfSwatch(Color);
  // Sixteen swatches to a row: index 35 is column 3, row 2. FocusCell takes the column first,
  // while the grid's event handlers get the row first. A colour without a swatch leaves the
  // current cell where it was.
  if (I >= 0 && ExtStringGrid1) ExtStringGrid1->FocusCell(I % 16, I / 16, true);
}

// Records where the mouse is, even when nothing is dragged, because Image1MouseDown works from
// these fields and ignores its own coordinates. Over the borders the percentage leaves 0..100:
// with a span of 300, X = 0 gives about -3.3.
void Tgradfrmsetup::Image1MouseMove(TObject*, TShiftState, Integer X, Integer Y) {
  const Integer H = Image1 ? std::max(Image1->Height(), 1) : 1;
  MousePercentX = static_cast<Double>(X - 10) / StripSpan() * 100;
  MousePercentY = static_cast<Double>(Y) / H * 100;
  MousePixel = {X, Y};
  // The limits are exclusive, so a drag never puts a stop exactly on 0 or 100; beyond them the
  // stop stays at its last position. A null palette ends here too, as StopCount is then 0.
  if (DraggedStop < 0 || DraggedStop >= StopCount() || !(MousePercentX > 0 && MousePercentX < 100)) return;
  FPalette->Positions[static_cast<size_t>(DraggedStop)] = MousePercentX;
  // Sorted at every step, because the dragged stop may pass a neighbour. Both indexes are updated,
  // so the drag and the selection go on with the right stops.
  FPalette->SortStops(SelectedStop, DraggedStop);
  DrawStrip();
}

// A plain click selects the stop under the mouse and may start a drag. A Ctrl-click adds a stop
// where there is none and removes an inner one.
void Tgradfrmsetup::Image1MouseDown(TObject*, TMouseButton Button, TShiftState Shift, Integer, Integer) {
  // Only the marker band above the ramp reacts to clicks.
  if (!FPalette || MousePixel.Y >= 10) return;
  const Integer N = StopCount();
  Integer Hit = -1;
  Double Nearest = 0;
  for (Integer I = 0; I < N; ++I) {
    const Double D = std::fabs(FPalette->Positions[static_cast<size_t>(I)] - MousePercentX);
    // The strict comparison keeps the first of several stops at the same distance.
    if (Hit < 0 || D < Nearest) {
      Hit = I;
      Nearest = D;
    }
  }
  // The reach is measured in pixels, so that a marker is as easy to hit in a wide window as in a
  // narrow one. With a span of 300, a stop 1 percent away is 3 pixels off and is hit; one 2
  // percent away is 6 pixels off and is not.
  if (Hit >= 0 && !(Nearest / 100 * StripSpan() < 5)) Hit = -1;
  const bool Inside = MousePercentX >= 0 && MousePercentX <= 100;
  // The first and last stops hold the ends of the gradient: they can be selected and recoloured,
  // but neither dragged nor removed.
  const bool Inner = Hit > 0 && Hit < N - 1;
  bool Added = false;
  if (Shift.Contains(ssCtrl)) {
    if (Inside && Hit < 0) {
      // The new stop takes the colour the gradient already has there, so adding it between two
      // stops leaves the gradient practically unchanged until it is recoloured or moved.
      FPalette->Colors.push_back(FPalette->ColorAt(MousePercentX));
      FPalette->Positions.push_back(MousePercentX);
      // The new stop is at index N until the sort, which then carries the selection to its place.
      SelectedStop = N;
      Integer NoDrag = -1;
      FPalette->SortStops(SelectedStop, NoDrag);
      Added = true;
    } else if (Inside && Inner) {
      // Colour and position go together, or every later stop would pair with the wrong one. Hit
      // then names the stop that was to the right, which exists because the last stop is never
      // removed.
      FPalette->Colors.erase(FPalette->Colors.begin() + Hit);
      FPalette->Positions.erase(FPalette->Positions.begin() + Hit);
      SelectedStop = Hit;
      Integer NoDrag = -1;
      FPalette->SortStops(SelectedStop, NoDrag);
    }
  } else if (Hit >= 0) {
    // Any button selects, but only the left one drags.
    if (Button == mbLeft && Inside && Inner) DraggedStop = Hit;
    SelectedStop = Hit;
  }
  // Moves the swatch grid to the colour of the stop added or hit. After a removal, Hit is the stop
  // that moved into the gap.
  if (Added) ShowSwatchOf(static_cast<TColor>(FPalette->Colors[static_cast<size_t>(SelectedStop)]));
  else if (Hit >= 0 && Hit < StopCount()) ShowSwatchOf(static_cast<TColor>(FPalette->Colors[static_cast<size_t>(Hit)]));
  DrawStrip();
}

// Nothing is left to store: each mouse move has already written the position into the palette.
void Tgradfrmsetup::Image1MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { DraggedStop = -1; }

void Tgradfrmsetup::FormKeyDown(TObject*, Word& Key, TShiftState) {
  // Escape leaves as a dialog's Cancel does: the opener puts the palette back.
  if (Key == VK_ESCAPE) {
    // A key set to 0 counts as handled and goes no further.
    Key = 0;
    // EditGradPalette decides by this flag, not by the modal result, whether to put the old stops
    // back.
    ClosedByEscape = true;
    SetModalResult(mrCancel);
    return;
  }
  if (Key != VK_DELETE || !FPalette) return;
  const Integer N = StopCount();
  // The end stops stay, as with the mouse, so a palette of two stops cannot be reduced. Of three
  // stops only index 1 can go.
  if (SelectedStop <= 0 || SelectedStop >= N - 1) return;
  FPalette->Colors.erase(FPalette->Colors.begin() + SelectedStop);
  // The index is left alone and now names the stop that was to the right of the removed one.
  FPalette->Positions.erase(FPalette->Positions.begin() + SelectedStop);
  Integer NoDrag = -1;
  FPalette->SortStops(SelectedStop, NoDrag);
  DrawStrip();
}

void Tgradfrmsetup::ExtStringGrid1GetCellColor(TObject*, Integer ARow, Integer ACol, TGridDrawState, TBrush* ABrush,
                                               TFont*) {
  const Integer I = ARow * 16 + ACol;
  // Cells are numbered row by row, as ShowSwatchOf expects. A cell beyond the last swatch keeps
  // the brush it came with.
  if (I >= 0 && I < SwatchCount && ABrush) ABrush->SetColor(Swatches[static_cast<size_t>(I)]);
}

void Tgradfrmsetup::ExtStringGrid1ClickCell(TObject*, Integer ARow, Integer ACol) {
  const Integer I = ARow * 16 + ACol;
  // SelectedStop can be -1 when the palette has no stops, so both ends of the range are checked.
  if (!FPalette || I < 0 || I >= SwatchCount || SelectedStop < 0 || SelectedStop >= StopCount()) return;
  FPalette->Colors[static_cast<size_t>(SelectedStop)] = Swatches[static_cast<size_t>(I)];
  DrawStrip();
}

void Tgradfrmsetup::ComboBox1Change(TObject*) {
  if (!FPalette || !ComboBox1) return;
  const TColor Green = static_cast<TColor>(0x008000);
  switch (ComboBox1->ItemIndex()) {
    case 0: FPalette->Colors = {clBlue, Green, clYellow, clRed}; break;
    case 1: FPalette->Colors = {clRed, clYellow, Green, clBlue}; break;
    case 2: FPalette->Colors = {clWhite, clBlack}; break;
    case 3: FPalette->Colors = {clRed, clWhite, clBlue}; break;
    case 4: FPalette->Colors = {clBlue, clWhite, clRed}; break;
    case 5: FPalette->Colors = {0x501900, 0xFF5725, 0x00B900, 0x00FFFF, 0x4848FF, 0xFF00FF}; break;
    default: break;
  }
  // Without positions the sizes differ, which makes NormalizePositions space the stops evenly: a
  // preset of three gets 0, 50 and 100. This also happens when no preset matches and the colours
  // stay.
  FPalette->Positions.clear();
  FPalette->NormalizePositions();
  // The new preset may have fewer stops: with stop 5 of six selected, the black and white preset
  // moves the selection to stop 1.
  SelectedStop = std::min(SelectedStop, StopCount() - 1);
  DrawStrip();
}

void Tgradfrmsetup::SpeedButton1Click(TObject*) {
  if (!FPalette || !OpenDialog1->Execute()) return;
  const std::string FileName = OpenDialog1->FileName();
  // False means only that the extension is another one. A bad file raises instead, so the lines
  // below are skipped and the palette and selection stay as they were.
  if (!ReadPaletteFile(FileName, *FPalette)) {
    ShowMessage("\"" + FileName + "\" was not read: palettes are read from \".csf\" and \".clr\" files.");
    return;
  }
  // The loaded palette may have fewer stops, so the old indexes are dropped before the strip is
  // drawn.
  SelectedStop = 0;
  DraggedStop = -1;
  DrawStrip();
}

void Tgradfrmsetup::SpeedButton2Click(TObject*) {
  // Palette files are ".csf" whatever was typed; the dialog asks before an
  // existing one is replaced.
  SaveDialog1->SetSaveNameRule([](const std::string& Chosen, Integer) { return ChangeFileExt(Chosen, ".csf"); });
  if (!FPalette || !SaveDialog1->Execute()) return;
  const std::string FileName = SaveDialog1->FileName();
  // Writing normalizes the positions of the palette being edited, so what is saved is also what
  // the strip shows afterwards.
  TellSaveNote("Palette saved to " + ExtractFileName(FileName), WritePaletteFile(FileName, *FPalette));
  DrawStrip();
}

bool EditGradPalette(TGradPalette& Palette) {
  // The dialog edits the palette itself: what it held before comes back
  // when Escape closes it.
  const arofintM Colors = Palette.Colors;
  const arofdoubleM Positions = Palette.Positions;
  // Owned here, so the form is freed on every way out, also when ShowModal raises.
  std::unique_ptr<Tgradfrmsetup> Dialog(CreateForm<Tgradfrmsetup>(Application));
  // Must be set before Refresh, since DrawStrip paints nothing without a palette.
  Dialog->FPalette = &Palette;
  Dialog->Refresh();
  Dialog->ShowModal();
  if (!Dialog->ClosedByEscape) return true;
  // The handlers change only Colors and Positions, so restoring these two undoes the whole
  // session, including any respacing done on showing.
  Palette.Colors = Colors;
  Palette.Positions = Positions;
  return false;
}
