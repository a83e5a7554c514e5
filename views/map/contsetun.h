#pragma once
// "Edit levels": the contour map's levels in a grid, one row per level, with
// the bands around each level, its isoline colour, its value and whether
// its isoline is drawn. Values are typed, colours chosen by right clicks,
// all colours of a kind taken from a palette, the levels spread
// automatically, and level files loaded and saved. It has no OK or Cancel:
// whatever changed while it was open counts.
#include "grid/control/ExtGridTypes.h"
#include "platform/controls/Forms.h"
#include "survey/DataConfig.h"
#include "views/map/PseudoSection2dFiles.h"

#include <string>
#include <vector>

class TColorDialog;
class TExtStringGrid;
class TGradPalette;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSpeedButton;

class Tcontsetfrm : public TForm {
  SURVEY_CLASS(Tcontsetfrm, TForm)
public:
  explicit Tcontsetfrm(TComponent* AOwner);

  // The level set being edited: n levels, n + 1 band colours, n isoline
  // colours and switches.
  Integer FLevelCount = 0;
  arofdoubleM FLevels;
  arofintM FFillColors;
  arofintM FLineColors;
  arofboolM FLevelLines;
  // The isolines' styles as a level file named them, written back by a save.
  std::vector<std::string> FLineStyles;
  // The map's two palettes (the objects themselves, not copies).
  TGradPalette* FLinePalette = nullptr;
  TGradPalette* FFillPalette = nullptr;
  // The levels were typed, spread or loaded since the opener cleared it.
  bool FChanged = false;
  std::vector<scr> FNamedColours;

  TPanel* ToolBar1 = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;  // "Load levels from file"
  TSpeedButton* SpeedButton1 = nullptr;  // "Save levels to file"
  TExtStringGrid* ExtStringGrid1 = nullptr;
  TColorDialog* ColorDialog1 = nullptr;
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;

  // One row per level below the header: its number, its value, its switch.
  void FillGrid();
  // Reads a level file or colour spectrum into the level set, then the
  // palettes and the grid follow. A file of another kind is not read (the
  // user is told, false); a bad file raises and leaves everything as it was.
  bool LoadLevelFile(const std::string& FileName);
  // The palettes' stops become the band and isoline colours, spread evenly.
  void PalettesFromColors();
  // The level set as the level files hold it.
  TMapLevelSet LevelSet() const;
  // Why a value typed for level Index would be refused ("" when it is taken).
  std::string LevelRefusal(Integer Index, const std::string& Text) const;

  void FormCreate(TObject* Sender);
  // Escape closes the dialog (its changes stay, as however it is closed),
  // unless it cancels an edit open in the grid.
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // A level still open in the grid's editor is taken as if Enter had been
  // pressed: a refused one keeps the dialog open with the reason shown.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void ExtStringGrid1DrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State);
  void ExtStringGrid1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ExtStringGrid1MouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void ExtStringGrid1CanEditCell(TObject* Sender, Integer ARow, Integer ACol, bool& CanEdit);
  void ExtStringGrid1CellValidate(TObject* Sender, Integer ACol, Integer ARow, std::string& Value, bool& Valid);
  void ExtStringGrid1CheckBoxClick(TObject* Sender, Integer ACol, Integer ARow, bool State);
  void ExtStringGrid1GetAlignment(TObject* Sender, Integer ARow, Integer ACol, TAlignment& HAlign,
                                  TVAlignment& VAlign);
  void SpeedButton2Click(TObject* Sender);
  void SpeedButton1Click(TObject* Sender);

  static void Publish(TPublisher<Tcontsetfrm>& P);

private:
  // The level texts the grid was given and the last text taken, per level:
  // a cell that holds neither was typed and not taken yet.
  std::vector<std::string> FShownLevelTexts, FTakenLevelTexts;
  // "Automatic": spreads the levels between a minimum and a maximum.
  void AutomaticLevels();
  // The colour dialog preset to Color; true with Color changed when confirmed.
  bool ChooseColor(Integer& Color);
};

// A value as NumberToText writes it with Digits decimals (adaptive) when
// that text reads back as the same value; otherwise the shortest text that
// does, so that what a dialog shows and takes back untouched is what it was
// given.
std::string ExactNumberText(Double Value, Integer Digits);

// Made at start-up and kept.
extern Tcontsetfrm* contsetfrm;
