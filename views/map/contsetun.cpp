// The "Edit levels" dialog.
#include "views/map/contsetun.h"

#include "grid/control/ExtGrid.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileNames.h"
#include "survey/Supermath2d.h"
#include "views/map/PseudoSection2dFiles.h"
#include "views/map/PseudoSection2dContours.h"
#include "views/map/gradsetupun.h"
#include "views/map/mimalevun.h"

#include <charconv>
#include <cmath>
#include <memory>

// Shows contour levels as grid rows, with their fill colours, line colours and line switches, and
// lets the user change them by hand, from palettes, by automatic spreading or from a level file.
// The form's own lists (FLevels, FFillColors, FLineColors, FLevelLines) hold the state, and the
// grid displays it: FillGrid writes the cells, the drawing handler paints the colours. Typed texts
// go back through the validating handler, which takes a level only when it lies between its
// neighbours. FShownLevelTexts and FTakenLevelTexts record what was written and accepted, so that
// closing can tell which cells are still pending.
Tcontsetfrm* contsetfrm = nullptr;

// Gives the text with Digits when that reads back as the same number, else the shortest text that
// does. So 0.125 would come out as 0.125 where the shorter form had lost digits, and a bound
// quoted to the user is the one really compared.
std::string ExactNumberText(Double Value, Integer Digits) {
  const std::string Text = NumberToText(Value, Digits, true);
  if (Value == NoDataValue || !std::isfinite(Value)) return Text;
  // A text of hundreds of digits (a level of -1e308) reads back, but not
  // for a user: it is written as the shortest one instead.
  if (TextToNumber(Text) == Value && Text.size() <= 24) return Text;
  // Fixed notation reads best where it stays short; the shortest text that
  // reads back otherwise.
  char Buffer[400];
  // Inside this range the fixed form needs few zeros. Outside it the general form may use an
  // exponent: 1e-7 becomes 1e-07 instead of a row of zeros.
  const bool Fixed = std::fabs(Value) >= 1e-6 && std::fabs(Value) < 1e15;
  // Without a precision argument, to_chars writes the fewest digits that still read back as
  // exactly Value. It adds no terminating zero, hence the string built from Buffer up to
  // Result.ptr.
  const auto Result =
      std::to_chars(Buffer, Buffer + sizeof Buffer, Value, Fixed ? std::chars_format::fixed : std::chars_format::general);
  return std::string(Buffer, Result.ptr);
}

Tcontsetfrm::Tcontsetfrm(TComponent* AOwner) : TForm(AOwner) {}

// Ties components and handlers to the names by which they are looked up. The compiler does not
// compare a string with the member beside it, so a rename has to be made in both places.
void Tcontsetfrm::Publish(TPublisher<Tcontsetfrm>& P) {
  P.Field("ToolBar1", &Tcontsetfrm::ToolBar1);
  P.Field("SpeedButton2", &Tcontsetfrm::SpeedButton2);
  P.Field("SpeedButton1", &Tcontsetfrm::SpeedButton1);
  P.Field("ExtStringGrid1", &Tcontsetfrm::ExtStringGrid1);
  P.Field("ColorDialog1", &Tcontsetfrm::ColorDialog1);
  P.Field("OpenDialog1", &Tcontsetfrm::OpenDialog1);
  P.Field("SaveDialog1", &Tcontsetfrm::SaveDialog1);
  P.Method("FormCreate", &Tcontsetfrm::FormCreate);
  P.Method("FormKeyDown", &Tcontsetfrm::FormKeyDown);
  P.Method("FormCloseQuery", &Tcontsetfrm::FormCloseQuery);
  P.Method("ExtStringGrid1DrawCell", &Tcontsetfrm::ExtStringGrid1DrawCell);
  P.Method("ExtStringGrid1MouseDown", &Tcontsetfrm::ExtStringGrid1MouseDown);
  P.Method("ExtStringGrid1MouseMove", &Tcontsetfrm::ExtStringGrid1MouseMove);
  P.Method("ExtStringGrid1CanEditCell", &Tcontsetfrm::ExtStringGrid1CanEditCell);
  P.Method("ExtStringGrid1CellValidate", &Tcontsetfrm::ExtStringGrid1CellValidate);
  P.Method("ExtStringGrid1CheckBoxClick", &Tcontsetfrm::ExtStringGrid1CheckBoxClick);
  P.Method("ExtStringGrid1GetAlignment", &Tcontsetfrm::ExtStringGrid1GetAlignment);
  P.Method("SpeedButton2Click", &Tcontsetfrm::SpeedButton2Click);
  P.Method("SpeedButton1Click", &Tcontsetfrm::SpeedButton1Click);
}

void Tcontsetfrm::FormCreate(TObject*) { FNamedColours = BuildNamedColours(); }

// Escape cancels the dialog only when no cell is being edited. During an edit the key is left
// untouched, so that the grid can use it for its editor.
void Tcontsetfrm::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  TExtStringGrid* G = ExtStringGrid1;
  if (G && (G->EditorMode() || G->SpecialEditorActive())) return;
  // Clearing the key marks it as handled, so nothing else acts on the same press.
  Key = 0;
  SetModalResult(mrCancel);
}

// Settles pending edits before the form closes. With an editor open, its text alone decides, and
// the editor is hidden only once that text is accepted.
void Tcontsetfrm::FormCloseQuery(TObject*, bool& CanClose) {
  TExtStringGrid* G = ExtStringGrid1;
  if (!G) return;
  if (G->EditorMode() && G->InplaceEditorOf()) {
    CanClose = G->ValidateCell(G->InplaceEditorOf()->Text());
    if (CanClose) G->HideEditor();
    return;
  }
  // An edit that Enter closed stands in its cell, not yet taken: every
  // level whose cell holds another text than the dialog wrote or took is
  // taken now (or refused, and the dialog stays).
  for (Integer R = 1; R <= static_cast<Integer>(FLevels.size()) && R < G->RowCount(); ++R) {
    std::string Text = G->RawCellText(3, R);
    const auto K = static_cast<size_t>(R - 1);
    // An untouched cell must be skipped, not read back: its text may be rounded, and taking it
    // would replace the finer value in FLevels. Both lists are filled together, so one size check
    // covers both.
    if (K < FShownLevelTexts.size() && (Text == FShownLevelTexts[K] || Text == FTakenLevelTexts[K])) continue;
    bool Valid = true;
    ExtStringGrid1CellValidate(this, 3, R, Text, Valid);
    if (!Valid) {
      CanClose = false;
      G->FocusCell(3, R, true);
      return;
    }
  }
}

// Rewrites the grid from the lists and starts the record of texts afresh, since cells and levels
// agree again. Call it after FLevels is replaced as a whole.
void Tcontsetfrm::FillGrid() {
  TExtStringGrid* G = ExtStringGrid1;
  const Integer N = static_cast<Integer>(FLevels.size());
  FShownLevelTexts.clear();
  FTakenLevelTexts.clear();
  // A level lies between two fill colours, so three levels with four colours give four rows: the
  // heading and three levels. The minimum of 2 keeps one row below the heading even without
  // colours.
  G->SetRowCount(std::max<Integer>(static_cast<Integer>(FFillColors.size()), 2));
  for (Integer R = 1; R < G->RowCount(); ++R) {
    const bool Level = R - 1 < N;
    G->WriteCellText(0, R, Level ? std::to_string(R) : "");
    G->WriteCellText(3, R, Level ? NumberToText(FLevels[static_cast<size_t>(R - 1)], 1, true) : "");
    if (Level) {
      // The text is read back from the grid, not kept from the call above, so that closing
      // compares like with like.
      FShownLevelTexts.push_back(G->RawCellText(3, R));
      FTakenLevelTexts.emplace_back();
    }
    if (Level)
      G->PlaceCellCheckBox(4, R, R - 1 < static_cast<Integer>(FLevelLines.size()) && FLevelLines[static_cast<size_t>(R - 1)],
                           false);
  }
  G->Invalidate();
}

TMapLevelSet Tcontsetfrm::LevelSet() const {
  TMapLevelSet Set;
  Set.Levels = FLevels;
  Set.LineColors.assign(FLineColors.begin(), FLineColors.end());
  Set.LineFlags = FLevelLines;
  Set.LineStyles = FLineStyles;
  Set.FillColors.assign(FFillColors.begin(), FFillColors.end());
  return Set;
}

// Replaces levels, colours and line settings together. The file is read into a local set, and both
// the refusal and the exception come before the first member changes, so a failed load leaves the
// dialog as it was. Setting FChanged is left to the caller.
bool Tcontsetfrm::LoadLevelFile(const std::string& FileName) {
  TMapLevelSet Set;
  if (!ReadLevelFile(FileName, Set)) {
    ShowMessage("\"" + FileName + "\" was not read: levels are read from level files (.lvl) and colour spectra (.clr).");
    return false;
  }
  if (static_cast<Integer>(Set.Levels.size()) > MaxLevelCount)
    throw EConvertError(FileName + ": the file holds " + std::to_string(Set.Levels.size()) +
                        " levels; a map takes at most " + std::to_string(MaxLevelCount));
  FLevels = Set.Levels;
  FLineColors.assign(Set.LineColors.begin(), Set.LineColors.end());
  FLevelLines = Set.LineFlags;
  FLineStyles = Set.LineStyles;
  FFillColors.assign(Set.FillColors.begin(), Set.FillColors.end());
  FLevelCount = static_cast<Integer>(FLineColors.size());
  PalettesFromColors();
  FillGrid();
  return true;
}

// Makes the palettes follow the loaded colours. Positions belonging to the former colours are
// dropped before NormalizePositions runs; a missing palette or an empty colour list changes
// nothing.
void Tcontsetfrm::PalettesFromColors() {
  auto Take = [](TGradPalette* Palette, const arofintM& Colors) {
    if (!Palette || Colors.empty()) return;
    Palette->Colors = Colors;
    Palette->Positions.clear();
    Palette->NormalizePositions();
  };
  Take(FFillPalette, FFillColors);
  Take(FLinePalette, FLineColors);
}

// Answers an empty string when Text can stand as level Index (counted from 0), else the message
// for the user. Equality with a neighbour is refused too: between 10 and 30, 29.9 passes and 30
// does not. The first and last levels are bounded on one side, and a single level accepts any
// finite number.
std::string Tcontsetfrm::LevelRefusal(Integer Index, const std::string& Text) const {
  const Double V = TextToNumber(Text);
  if (V == NoDataValue || !std::isfinite(V)) return "\"" + Text + "\" is not a number.";
  const Integer N = static_cast<Integer>(FLevels.size());
  if (Index < 0 || Index >= N) return "There is no level " + std::to_string(Index + 1) + ".";
  const bool HasLow = Index > 0, HasHigh = Index + 1 < N;
  const Double Low = HasLow ? FLevels[static_cast<size_t>(Index - 1)] : 0;
  const Double High = HasHigh ? FLevels[static_cast<size_t>(Index + 1)] : 0;
  if ((!HasLow || V > Low) && (!HasHigh || V < High)) return "";
  // The bounds as exact texts: the grid's rounded ones may name a value
  // that is itself refused.
  const std::string L = HasLow ? ExactNumberText(Low, 1) : "", H = HasHigh ? ExactNumberText(High, 1) : "";
  // At least one neighbour exists here, because without either the check above has already
  // returned; the last case therefore has an upper bound to name.
  const std::string Range = HasLow && HasHigh ? "between " + L + " and " + H : HasLow ? "above " + L : "below " + H;
  return "The levels ascend: level " + std::to_string(Index + 1) + " must lie " + Range + ".";
}

void Tcontsetfrm::ExtStringGrid1CellValidate(TObject*, Integer ACol, Integer ARow, std::string& Value, bool& Valid) {
  if (ACol != 3) {
    Valid = false;
    return;
  }
  const std::string Refusal = LevelRefusal(ARow - 1, Value);
  Valid = Refusal.empty();
  if (!Valid) {
    ShowMessage(Refusal);
    return;
  }
  // The index needs no further check, as LevelRefusal has already turned down rows without a
  // level.
  FLevels[static_cast<size_t>(ARow - 1)] = TextToNumber(Value);
  FChanged = true;
  // Remembering the accepted text keeps FormCloseQuery from taking the same edit again.
  if (static_cast<size_t>(ARow - 1) < FTakenLevelTexts.size()) FTakenLevelTexts[static_cast<size_t>(ARow - 1)] = Value;
}

void Tcontsetfrm::ExtStringGrid1CheckBoxClick(TObject*, Integer ACol, Integer ARow, bool State) {
  if (ACol == 4 && ARow >= 1 && ARow - 1 < static_cast<Integer>(FLevelLines.size()))
    FLevelLines[static_cast<size_t>(ARow - 1)] = State;
}

// The row comes before the column here, unlike in the neighbouring handlers. Rows without a level
// are not excluded; a text typed there is refused on validation.
void Tcontsetfrm::ExtStringGrid1CanEditCell(TObject*, Integer ARow, Integer ACol, bool& CanEdit) {
  CanEdit = ARow >= 1 && (ACol == 3 || ACol == 4);
}

void Tcontsetfrm::ExtStringGrid1GetAlignment(TObject*, Integer, Integer, TAlignment& HAlign, TVAlignment& VAlign) {
  HAlign = taCenter;
  VAlign = vtaCenter;
}

// Paints the colour columns, which hold no text. Row 2 shows fill colour 1 in its upper half and
// colour 2 in its lower half, with the level between them; row 3 begins with colour 2 again, so
// the halves join into one band. The extra pixel above and below helps them meet. An index beyond
// the list gives white.
void Tcontsetfrm::ExtStringGrid1DrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
  if (FLineColors.empty() || ARow < 1) return;
  TCanvas* C = ExtStringGrid1->Canvas();
  const Integer Middle = (Rect.Top + Rect.Bottom) / 2;
  auto Colour = [](const arofintM& Colors, Integer I) {
    return I >= 0 && I < static_cast<Integer>(Colors.size()) ? static_cast<TColor>(Colors[static_cast<size_t>(I)])
                                                              : clWhite;
  };
  if (ACol == 1) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Colour(FFillColors, ARow - 1));
    C->FillRect({Rect.Left, Rect.Top - 1, Rect.Right, Middle});
    C->Brush()->SetColor(Colour(FFillColors, ARow));
    C->FillRect({Rect.Left, Middle, Rect.Right, Rect.Bottom + 1});
  } else if (ACol == 2 && ARow - 1 < static_cast<Integer>(FLineColors.size())) {
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(Colour(FLineColors, ARow - 1));
    C->MoveTo(Rect.Left, Middle);
    C->LineTo(Rect.Right, Middle);
  }
}

void Tcontsetfrm::ExtStringGrid1MouseMove(TObject*, TShiftState, Integer X, Integer Y) {
  Integer ACol = -1, ARow = -1;
  ExtStringGrid1->MouseToCell(X, Y, ACol, ARow);
  std::string Hint;
  if (ACol == 1 || ACol == 2)
    Hint = ARow == 0 ? "Use right click for palette setup" : "Use right click to set specific color";
  ExtStringGrid1->SetHint(Hint);
}

// Color is both the starting choice and the result, and keeps its value when the user cancels.
bool Tcontsetfrm::ChooseColor(Integer& Color) {
  ColorDialog1->SetColor(static_cast<TColor>(Color));
  if (!ColorDialog1->Execute()) return false;
  Color = ColorDialog1->Color();
  return true;
}

void Tcontsetfrm::ExtStringGrid1MouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  Integer ACol = -1, ARow = -1;
  ExtStringGrid1->MouseToCell(X, Y, ACol, ARow);
  const Integer N = static_cast<Integer>(FLevels.size());
  // A click on this heading switches the lines of all levels at once: on with the left button, off
  // with another. The list is resized to the level count as well.
  if (ARow == 0 && ACol == 4) {
    const bool State = Button == mbLeft;
    FLevelLines.assign(static_cast<size_t>(N), State);
    for (Integer R = 1; R <= N; ++R) ExtStringGrid1->SetCellCheckState(4, R, State);
  }
  if (Button == mbRight && ARow >= 1 && ARow <= N) {
    if (ACol == 2 && ARow - 1 < static_cast<Integer>(FLineColors.size())) {
      ChooseColor(FLineColors[static_cast<size_t>(ARow - 1)]);
    } else if (ACol == 1) {
      const TRect R = ExtStringGrid1->CellRect(1, ARow);
      // Matches the halves as drawn: in row 3 of a cell from 40 to 60, a click at 45 picks fill
      // colour 2 and one at 55 picks colour 3.
      const Integer Band = Y < (R.Top + R.Bottom) / 2 ? ARow - 1 : ARow;
      if (Band < static_cast<Integer>(FFillColors.size())) ChooseColor(FFillColors[static_cast<size_t>(Band)]);
    }
  } else if (Button == mbRight && ARow == 0) {
    if (ACol == 3) {
      AutomaticLevels();
    } else if (ACol == 2 && FLinePalette) {
      // Accepting the palette replaces the whole colour list, including colours chosen singly
      // before; cancelling keeps it.
      if (EditGradPalette(*FLinePalette))
        FLineColors = FLinePalette->LevelColors(static_cast<Integer>(FLineColors.size()) - 1);
    } else if (ACol == 1 && FFillPalette) {
      if (EditGradPalette(*FFillPalette))
        FFillColors = FFillPalette->LevelColors(static_cast<Integer>(FFillColors.size()) - 1);
    }
  }
  ExtStringGrid1->Repaint();
}

void Tcontsetfrm::AutomaticLevels() {
  if (FLevels.empty()) return;
  std::unique_ptr<Tmimalevfrm> D(CreateForm<Tmimalevfrm>(Application));
  D->Edit3->SetText(NumberToText(FLevels.front(), 1, true));
  D->Edit1->SetText(NumberToText(FLevels.back(), 1, true));
  if (D->ShowModal() != mrOk) return;
  const Double Min = TextToNumber(D->Edit3->Text()), Max = TextToNumber(D->Edit1->Text());
  const bool Log = D->CheckBox1->Checked();
  // Works on a copy, which also carries the number of levels in, so a refused range leaves FLevels
  // alone.
  std::vector<Double> Levels = FLevels;
  if (!SpreadLevels(Min, Max, Log, Levels)) {
    ShowMessage(std::string("The levels stay as they were: the minimal value must be a number below the maximal value") +
                (Log ? ", and above 0 for logarithmic levels." : "."));
    return;
  }
  FLevels = Levels;
  FChanged = true;
  FillGrid();
}

void Tcontsetfrm::SpeedButton2Click(TObject*) {
  if (!OpenDialog1->Execute()) return;
  if (!LoadLevelFile(OpenDialog1->FileName())) return;
  FChanged = true;
  ExtStringGrid1->Repaint();
}

void Tcontsetfrm::SpeedButton1Click(TObject*) {
  // Level files are ".lvl" whatever was typed; the dialog asks before an
  // existing one is replaced.
  SaveDialog1->SetSaveNameRule([](const std::string& Chosen, Integer) { return ChangeFileExt(Chosen, ".lvl"); });
  if (!SaveDialog1->Execute()) return;
  const std::string FileName = SaveDialog1->FileName();
  // The argument is evaluated first, so the file is written before the note is told.
  TellSaveNote("Levels saved to " + ExtractFileName(FileName), WriteLevelFile(FileName, LevelSet()));
}
