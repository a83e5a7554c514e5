#pragma once
// Colour gradients given by stops: a colour and a position in percent each.
// The contour map derives its band and isoline colours from two of them.
#include "survey/DataConfig.h"

#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/graphics/Graphics.h"

#include <array>
#include <string>
#include <string_view>

// count + 1 colours ramped over the stops: each pair of neighbouring stops
// fills the entries between their positions (count x position / 100),
// channel by channel, rounded half to even; later pairs win shared entries,
// entries outside the stops stay black. With at least count + 1 stops the
// first count + 1 colours are taken as they are. A single stop gives its
// colour everywhere; positions outside 0..100 are clamped.
arofintM RampColorsByPosition(Integer Count, const arofintM& Colors, const arofdoubleM& Positions);

class TGradPalette : public TObject {
  SURVEY_CLASS(TGradPalette, TObject)
public:
  arofintM Colors;
  arofdoubleM Positions;  // percent, 0..100, ascending
  arofintM Table;         // 257 colours after BuildTable (or the texture's)

  // Evenly spaced positions when they are not ascending or not one per
  // colour; a single stop sits at 0.
  void NormalizePositions();
  // Count + 1 colours ramped over the stops.
  arofintM LevelColors(Integer Count);
  // Table := the colours spread over 257 entries (positions play no part).
  void BuildTable();
  // The colour at a position in percent; black outside every pair of stops.
  TColor ColorAt(Double Position) const;
  // Sorts the stops by position; the two indexes (-1: none) keep pointing at
  // the stops they pointed at.
  void SortStops(Integer& Selected, Integer& Dragged);
};

// --- Palette files -----------------------------------------------------------------------
//
// A palette file (".csf") holds the number of stops, then one line per stop:
// its colour as a decimal integer and its position in percent as a
// scientific field. A colour spectrum (".clr") gives a colour per line with
// at least four numbers (the last three of the four red, green and blue);
// its stops are spread evenly.
//
// The readers build the new palette apart and hand it over only when the
// whole file is good; a bad file raises EConvertError naming the file and
// the line, and the palette stays as it was.
void ReadPaletteText(std::string_view Text, const std::string& FileName, TGradPalette& Palette);
void ReadSpectrumPaletteText(std::string_view Text, const std::string& FileName, TGradPalette& Palette);
// By the name's extension (".csf" or ".clr", any case); false, nothing
// read, for any other.
bool ReadPaletteFile(const std::string& FileName, TGradPalette& Palette);
// Writes the palette (its positions made consistent first) as a ".csf" file;
// returns what the user should be told of the file it replaced, empty when
// nothing (WriteFileAtomically).
std::string WritePaletteFile(const std::string& FileName, TGradPalette& Palette);

// --- The "Color palette" dialog ----------------------------------------------------------

class TImage;
class TComboBox;
class TSpeedButton;
class TExtStringGrid;
class TOpenDialog;
class TSaveDialog;

// The 16 x 16 swatches the selected stop takes its colour from.
inline constexpr Integer SwatchCount = 256;
const std::array<TColor, SwatchCount>& SwatchColors();

// Edits a palette in place: a strip shows the gradient with a marker over
// it for every stop; stops are selected, dragged, added (Ctrl-click) and
// removed (Ctrl-click, Delete) with the mouse and keys; the selected stop
// takes a swatch's colour; presets replace the stops; palettes are loaded
// and saved. There is no OK or Cancel: every change is made on the palette
// itself, kept however the window closes but by Escape (EditGradPalette).
class Tgradfrmsetup : public TForm {
  SURVEY_CLASS(Tgradfrmsetup, TForm)
public:
  explicit Tgradfrmsetup(TComponent* AOwner);

  // The palette edited, set by the opener before Refresh and ShowModal.
  TGradPalette* FPalette = nullptr;
  // Whether Escape closed the window (the close box keeps what it holds).
  bool ClosedByEscape = false;

  // The stop selected (0 whenever the dialog shows) and the one being
  // dragged (-1: none); the last mouse position over the strip, as
  // percentages of its usable width and of its height, and in pixels.
  Integer SelectedStop = 0;
  Integer DraggedStop = -1;
  Double MousePercentX = 0, MousePercentY = 0;
  TPoint MousePixel;

  // The strip never gets narrower than this inside its 10-pixel borders,
  // so that a squeezed window still maps the mouse onto the palette.
  static constexpr Integer MinStripSpan = 40;
  // The strip's usable width (its width less the borders, at least MinStripSpan).
  Integer StripSpan() const;
  // The pixel column of a position in percent.
  Integer StripX(Double Position) const;

  // Draws the strip; the opener calls it once FPalette is set.
  void Refresh();
  void DrawStrip();
  // The first swatch holding exactly Color; -1 when none does.
  Integer IndexOfSwatch(TColor Color) const;

  TImage* Image1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;  // load
  TSpeedButton* SpeedButton2 = nullptr;  // save
  TExtStringGrid* ExtStringGrid1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormResize(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void Image1MouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ExtStringGrid1GetCellColor(TObject* Sender, Integer ARow, Integer ACol, TGridDrawState AState, TBrush* ABrush,
                                  TFont* AFont);
  void ExtStringGrid1ClickCell(TObject* Sender, Integer ARow, Integer ACol);
  void ComboBox1Change(TObject* Sender);
  void SpeedButton1Click(TObject* Sender);
  void SpeedButton2Click(TObject* Sender);

  static void Publish(TPublisher<Tgradfrmsetup>& P);

private:
  Integer StopCount() const;
  // Moves the swatch grid's current cell to the swatch of Color, if any.
  void ShowSwatchOf(TColor Color);
};

// Shows the dialog on Palette, modally; it is made for the call and freed
// after. Escape closes it with the palette as it was: false then.
bool EditGradPalette(TGradPalette& Palette);
