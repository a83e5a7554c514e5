// The "Locations" dialog: the line editor's stations as an editable table.
#include "views/lineeditor/locun.h"

#include "grid/control/ExtGrid.h"
#include "survey/Supermath2d.h"
#include "survey/SurveyWords.h"
#include "survey/TableFields.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

Tlocfrm* locfrm = nullptr;

namespace {

constexpr Integer NameCol = 0, CheckCol = 4;
// The background of a cell whose text was refused.
constexpr TColor MarkedColor = static_cast<TColor>(0xC0C0FF);

std::string Lower(std::string S) {
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

bool ReadsAsNumber(std::string_view Word);

// A field of a line of a coordinates file, and the cell it stands in where
// ";" or "," separates (-1 where blanks do).
struct TLineField {
  std::string Text;
  Integer Column = -1;
};

// The fields of a line of a coordinates file, whose table separates its
// cells by Separator (as TableSeparator finds it). Blanks and tabs separate,
// and ";" where the line holds one outside quotes; "," does where it is no
// decimal comma (CommasSeparate), and in a table of commas before a ";" (a
// note's); in a table of tabs, a tab alone does. Where ";" or "," separates, a field is a
// cell, blanks and all ("TREE 7", "MH 12" are point codes; a quoted cell is
// one), unless every blank-separated part of it reads as a number (or a
// mistyped one); an empty cell is kept, empty, to hold its place.
std::vector<TLineField> LineFields(std::string_view Line, char Separator) {
  const bool TabSeparates = Separator == '\t' && HoldsOutsideQuotes(Line, '\t');
  const bool CommasFirst = !TabSeparates && Separator == ',' && CommasSeparate(Line);
  const bool Semicolons = !TabSeparates && !CommasFirst && HoldsOutsideQuotes(Line, ';');
  const bool CommaSeparates = CommasFirst || (!TabSeparates && !Semicolons && CommasSeparate(Line));
  std::vector<TLineField> Fields;
  const auto SplitAtBlanks = [&Fields](std::string_view Text, Integer Column) {
    size_t I = 0;
    while (I < Text.size()) {
      while (I < Text.size() && (Text[I] == ' ' || Text[I] == '\t' || Text[I] == '\r')) ++I;
      const size_t Start = I;
      while (I < Text.size() && Text[I] != ' ' && Text[I] != '\t' && Text[I] != '\r') ++I;
      if (I > Start) Fields.push_back({std::string(Text.substr(Start, I - Start)), Column});
    }
  };
  if (!TabSeparates && !Semicolons && !CommaSeparates) {
    SplitAtBlanks(Line, -1);
    return Fields;
  }
  std::vector<std::string> Cells;
  SplitTableCells(Line, TabSeparates ? '\t' : Semicolons ? ';' : ',', Cells);
  for (size_t C = 0; C < Cells.size(); ++C) {
    const Integer Column = static_cast<Integer>(C);
    const size_t Before = Fields.size();
    SplitAtBlanks(Cells[C], Column);
    bool AllNumbers = true;
    for (size_t F = Before; F < Fields.size() && AllNumbers; ++F) {
      Double V = 0;
      AllNumbers = TryTextToNumber(Fields[F].Text, V) || ReadsAsNumber(Fields[F].Text);
    }
    if (AllNumbers && Fields.size() > Before) continue;
    Fields.resize(Before);
    Fields.push_back({std::move(Cells[C]), Column});
  }
  return Fields;
}

// Whether a word that is no number stands for one: mistyped or out of range
// ("nan" or "inf", a number too large as "1e309", digits with a letter O, S,
// l or I among them as "58OO250" and "4991S0", digits with two points) or
// missing ("*", "-", "n/a"). A date ("2024-06-01", "01.06.2024") and a point
// code ("GCP", "CP12") do not.
bool ReadsAsNumber(std::string_view Word) {
  // What tables write for a missing number ("*", "-", "n/a", "NA", "nan")
  // holds its place, as a survey file's cell says no value.
  if (IsNoValueWord(Word)) return true;
  std::string W = Lower(std::string(Word));
  if (W[0] == '+' || W[0] == '-') W.erase(0, 1);
  // A date: three groups of digits, the same separator between them, the
  // middle one of one or two digits (day or month), one end of four at most
  // and the other of two at most.
  std::vector<size_t> Groups(1, 0);
  char Separator = 0;
  size_t Digits = 0;
  bool Date = true;
  for (char C : W) {
    if (std::isdigit(static_cast<unsigned char>(C))) {
      ++Digits;
      ++Groups.back();
    } else if ((C == '-' || C == '.' || C == '/') && Groups.back() > 0 && (Separator == 0 || Separator == C)) {
      Separator = C;
      Groups.push_back(0);
    } else {
      Date = false;
    }
  }
  if (Date && Groups.size() == 3 && Groups[1] >= 1 && Groups[1] <= 2 && Groups[0] >= 1 && Groups[2] >= 1 &&
      std::min(Groups[0], Groups[2]) <= 2 && std::max(Groups[0], Groups[2]) <= 4)
    return false;
  // A letter first is a code ("S1", "E2") unless most of the word are digits.
  const unsigned char First = static_cast<unsigned char>(W.empty() ? ' ' : W[0]);
  if (!std::isdigit(First) && First != '.' && Digits < 3) return false;
  if (Digits == 0) return false;
  // A number with letters attached ("1e5x", "499150x", "0x10") is a number
  // mistyped, not a code: a code begins with its letters.
  size_t End = 0;
  const auto SkipDigits = [&W, &End] {
    const size_t From = End;
    while (End < W.size() && std::isdigit(static_cast<unsigned char>(W[End]))) ++End;
    return End - From;
  };
  size_t Mantissa = SkipDigits();
  if (End < W.size() && (W[End] == '.' || W[End] == ',')) {
    ++End;
    Mantissa += SkipDigits();
  }
  if (Mantissa > 0 && End < W.size() && W[End] == 'e') {
    const size_t Mark = End++;
    if (End < W.size() && (W[End] == '+' || W[End] == '-')) ++End;
    if (SkipDigits() == 0) End = Mark;
  }
  if (Mantissa > 0 && End < W.size() && W.find_first_of(" \t", End) == std::string::npos &&
      std::any_of(W.begin() + static_cast<std::ptrdiff_t>(End), W.end(),
                  [](char C) { return std::isalpha(static_cast<unsigned char>(C)) != 0; }))
    return true;
  for (char C : W) {
    const char N = C == 'o' ? '0' : C == 's' ? '5' : (C == 'l' || C == 'i') ? '1' : C;
    if (!std::isdigit(static_cast<unsigned char>(N)) && N != '.' && N != ',' && N != '+' && N != '-' && N != 'e')
      return false;
  }
  return true;
}

}  // namespace

Tlocfrm::Tlocfrm(TComponent* AOwner) : TForm(AOwner) {}

Tlocfrm::~Tlocfrm() {
  if (locfrm == this) locfrm = nullptr;
}

void Tlocfrm::Publish(TPublisher<Tlocfrm>& P) {
  P.Field("Panel1", &Tlocfrm::Panel1);
  P.Field("SpeedButton1", &Tlocfrm::SpeedButton1);
  P.Field("ExtStringGrid1", &Tlocfrm::ExtStringGrid1);
  P.Field("StatusBar1", &Tlocfrm::StatusBar1);
  P.Method("ExtStringGrid1CellValidate", &Tlocfrm::ExtStringGrid1CellValidate);
  P.Method("ExtStringGrid1CheckBoxClick", &Tlocfrm::ExtStringGrid1CheckBoxClick);
  P.Method("ExtStringGrid1GetCellColor", &Tlocfrm::ExtStringGrid1GetCellColor);
  P.Method("ExtStringGrid1GetAlignment", &Tlocfrm::ExtStringGrid1GetAlignment);
  P.Method("SpeedButton1Click", &Tlocfrm::SpeedButton1Click);
  P.Method("FormShortCut", &Tlocfrm::FormShortCut);
  P.Method("FormKeyPress", &Tlocfrm::FormKeyPress);
  P.Method("FormClose", &Tlocfrm::FormClose);
}

Double Tlocfrm::Coordinate(size_t Index, Integer ACol) const {
  const fdata& P = (*FPoints)[Index];
  return ACol == 1 ? P.X : ACol == 2 ? P.Y : P.Z;
}

void Tlocfrm::SetCoordinate(size_t Index, Integer ACol, Double V) {
  fdata& P = (*FPoints)[Index];
  (ACol == 1 ? P.X : ACol == 2 ? P.Y : P.Z) = V;
}

void Tlocfrm::FormKeyPress(TObject*, char16_t& Key) {
  if (Key != u'\x1b' || ExtStringGrid1->EditorMode()) return;
  Key = 0;
  SetModalResult(mrOk);
}

void Tlocfrm::ShowCell(Integer ACol, Integer ARow, const std::string& Text) {
  ExtStringGrid1->SetCells(ACol, ARow, Text);
  if (ARow >= 1 && static_cast<size_t>(ARow) <= FShown.size() && ACol >= 1 && ACol <= 3)
    FShown[static_cast<size_t>(ARow) - 1][static_cast<size_t>(ACol) - 1] = Text;
}

void Tlocfrm::ShowCoordinates(size_t Index, Integer Digits) {
  for (Integer C = 1; C <= 3; ++C)
    ShowCell(C, static_cast<Integer>(Index) + 1, NumberToText(Coordinate(Index, C), Digits, true));
}

void Tlocfrm::TakeCellText(Integer ACol, Integer ARow, std::string& Text) {
  const size_t Index = static_cast<size_t>(ARow) - 1;
  const Double V = TextToNumber(Text);
  if (V != NoDataValue) {
    SetCoordinate(Index, ACol, V);
    FMarked.erase({ACol, ARow});
  } else {
    // The station keeps its value, and the cell shows it.
    Text = NumberToText(Coordinate(Index, ACol), 2, true);
    FMarked.insert({ACol, ARow});
  }
  ShowCell(ACol, ARow, Text);
}

void Tlocfrm::CommitTypedCells() {
  if (!FPoints) return;
  bool Any = false;
  for (size_t I = 0; I < FPoints->size() && I < FShown.size(); ++I)
    for (Integer C = 1; C <= 3; ++C) {
      const Integer Row = static_cast<Integer>(I) + 1;
      std::string Text = ExtStringGrid1->Cells(C, Row);
      if (Text == FShown[I][static_cast<size_t>(C) - 1]) continue;
      TakeCellText(C, Row, Text);
      Any = true;
    }
  if (Any) CountPositions();
}

void Tlocfrm::FormClose(TObject*, TCloseAction&) { CommitTypedCells(); }

void Tlocfrm::ShowPoints(adata* Points) {
  FPoints = Points;
  FMarked.clear();
  const size_t N = Points ? Points->size() : 0;
  FShown.assign(N, {});
  ExtStringGrid1->SetRowCount(std::max<Integer>(2, static_cast<Integer>(N) + 1));
  for (size_t I = 0; I < N; ++I) {
    const Integer Row = static_cast<Integer>(I) + 1;
    ExtStringGrid1->SetCells(NameCol, Row, (*Points)[I].Name);
    ShowCoordinates(I, 2);
    // The box shows whether the station is selected (the editor selects
    // them all before it shows the table).
    ExtStringGrid1->PlaceCellCheckBox(CheckCol, Row, (*Points)[I].Selected != 0, false);
  }
  CountPositions();
  StatusBar1->SetSimpleText("");
}

void Tlocfrm::CountPositions() {
  FPositionCount.clear();
  if (!FPoints) return;
  for (const fdata& P : *FPoints) ++FPositionCount[{P.X, P.Y}];
}

bool Tlocfrm::SharesPosition(Integer Index) const {
  if (!FPoints || Index < 0 || static_cast<size_t>(Index) >= FPoints->size()) return false;
  const fdata& P = (*FPoints)[static_cast<size_t>(Index)];
  const auto It = FPositionCount.find({P.X, P.Y});
  return It != FPositionCount.end() && It->second > 1;
}

void Tlocfrm::ExtStringGrid1CellValidate(TObject*, Integer ACol, Integer ARow, std::string& Value, bool& Valid) {
  if (!FPoints || ACol < 1 || ACol > 3 || ARow < 1 || static_cast<size_t>(ARow) > FPoints->size()) return;
  TakeCellText(ACol, ARow, Value);
  CountPositions();
  Valid = true;
  ExtStringGrid1->Invalidate();
}

void Tlocfrm::ExtStringGrid1CheckBoxClick(TObject*, Integer, Integer ARow, bool State) {
  if (!FPoints || ARow < 1 || static_cast<size_t>(ARow) > FPoints->size()) return;
  (*FPoints)[static_cast<size_t>(ARow) - 1].Selected = State ? 1 : 0;
}

void Tlocfrm::ExtStringGrid1GetCellColor(TObject*, Integer ARow, Integer ACol, TGridDrawState, TBrush* ABrush,
                                         TFont* AFont) {
  if (ARow < 1 || ACol < 1) return;
  if (SharesPosition(ARow - 1)) AFont->SetColor(clRed);
  if (CellMarked(ACol, ARow)) ABrush->SetColor(MarkedColor);
}

void Tlocfrm::ExtStringGrid1GetAlignment(TObject*, Integer ARow, Integer ACol, TAlignment& HAlign, TVAlignment&) {
  if (ARow > 0 && ACol >= 1 && ACol <= 3) HAlign = taRightJustify;
  if (ACol == CheckCol) HAlign = taCenter;
}

Integer ApplyCoordinateText(const std::string& Text, adata& Points, TCoordinateTextNotes* Notes) {
  // The stations by their lower-cased name, in list order; a station
  // without a name matches no line.
  std::unordered_map<std::string, arofintM> ByName;
  for (size_t I = 0; I < Points.size(); ++I) {
    const std::string Name = Lower(Points[I].Name);
    if (!Name.empty()) ByName[Name].push_back(static_cast<Integer>(I));
  }
  const auto ForEachLine = [&Text](auto Visit) {
    Integer LineNumber = 0;
    size_t Start = 0;
    while (Start < Text.size()) {
      size_t End = Text.find('\n', Start);
      if (End == std::string::npos) End = Text.size();
      Visit(std::string_view(Text).substr(Start, End - Start), ++LineNumber);
      Start = End + 1;
    }
  };
  std::vector<std::string_view> Lines;
  ForEachLine([&Lines](std::string_view Line, Integer) { Lines.push_back(Line); });
  const char Separator = TableSeparator(Lines);
  // The cells that the file fills with numbers in most of its lines: an
  // empty one there is a number missing, not an empty point code.
  std::vector<std::pair<Integer, Integer>> ColumnNumbers;  // numbers, cells filled
  ForEachLine([&](std::string_view Line, Integer) {
    for (const TLineField& F : LineFields(Line, Separator)) {
      if (F.Column < 0 || F.Text.empty()) continue;
      const size_t C = static_cast<size_t>(F.Column);
      if (C >= ColumnNumbers.size()) ColumnNumbers.resize(C + 1);
      ColumnNumbers[C].first += ReadMeasure(F.Text).Kind == TMeasure::Number;
      ++ColumnNumbers[C].second;
    }
  });
  const auto NumberColumn = [&ColumnNumbers](Integer Column) {
    return Column >= 0 && static_cast<size_t>(Column) < ColumnNumbers.size() &&
           ColumnNumbers[static_cast<size_t>(Column)].first * 2 > ColumnNumbers[static_cast<size_t>(Column)].second;
  };
  std::vector<bool> Got(Points.size(), false);
  TCoordinateTextNotes Said;
  // Lines holding two numbers or more so far: a running number counts them.
  Integer DataLines = 0;
  ForEachLine([&](std::string_view Line, Integer LineNumber) {
    const std::vector<TLineField> Split = LineFields(Line, Separator);
    // An empty field is a number missing where numbers stand: in a cell the
    // file fills with numbers, or between two numbers after the line's
    // first field ("4,499400.0,,103.0"). Elsewhere it is an empty label (a
    // point code left empty) and holds no place.
    // NumberBefore[F]: a number stands among fields 1..F-1; NumberFrom[F]: among F and after.
    std::vector<bool> NumberBefore(Split.size() + 1, false), NumberFrom(Split.size() + 1, false);
    for (size_t F = 1; F < Split.size(); ++F)
      NumberBefore[F + 1] = NumberBefore[F] || ReadMeasure(Split[F].Text).Kind == TMeasure::Number;
    for (size_t F = Split.size(); F-- > 0;)
      NumberFrom[F] = NumberFrom[F + 1] || ReadMeasure(Split[F].Text).Kind == TMeasure::Number;
    // The fields as written (a word is said as the file has it), their
    // lower-cased keys to match the names, and what each holds.
    arofstrM Fields, Keys;
    std::vector<TMeasure> Measure;
    for (size_t F = 0; F < Split.size(); ++F) {
      const std::string& Field = Split[F].Text;
      const std::string Key = Lower(Field);
      const bool Names = ByName.count(Key) != 0;
      TMeasure M;
      if (Field.empty()) {
        const bool Between = NumberBefore[F] && NumberFrom[F];
        if (!Between && !NumberColumn(Split[F].Column)) continue;
        M.Kind = TMeasure::Missing;
      } else if (Names) {
        // A field naming a station is a number only as it stands ("1", not "3m").
        if (TryTextToNumber(Field, M.Value)) M.Kind = TMeasure::Number;
      } else {
        M = ReadMeasure(Field);
      }
      // A unit written apart is its number's ("100 ft"), wherever it
      // stands; a field naming a station right after the line's first one
      // ("1 m 40 12 3": a running number, then station m) and the
      // unit of a first field naming a station stay words.
      const bool Unit = !Fields.empty() && Measure.back().Kind == TMeasure::Number && Measure.back().Unit.empty() &&
                        !(Fields.size() == 1 && (Names || ByName.count(Keys.back()) != 0)) && M.Kind == TMeasure::Word &&
                        IsUnitWord(Field);
      if (Unit) {
        Measure.back().Unit = Field;
        Fields.back() += " " + Field;
        Keys.back() += " " + Key;
        continue;
      }
      Fields.push_back(Field);
      Keys.push_back(Key);
      Measure.push_back(std::move(M));
    }
    if (Fields.empty()) return;
    // A field stands for a number where it holds one (with its unit) or
    // where one is missing.
    std::vector<bool> IsNumber(Fields.size(), false);
    Integer NumberCount = 0;
    for (size_t F = 0; F < Fields.size(); ++F) {
      IsNumber[F] = Measure[F].Kind != TMeasure::Word;
      NumberCount += Measure[F].Kind == TMeasure::Number;
    }
    if (NumberCount >= 2) ++DataLines;
    const auto Value = [&Measure](size_t F) { return Measure[F].Value; };
    // The name comes first. Where the first field names no station, a later
    // field that is no number may: a number there is one of the
    // coordinates, and with stations numbered 1, 2, ... a whole-number
    // elevation or a local grid's X would otherwise name a station too. A
    // word that names a station right after a running number (the line's
    // count among the lines of numbers, from 0 or 1) is the name.
    size_t NameField = Fields.size();
    if (ByName.count(Keys[0])) {
      NameField = 0;
      const bool Running = Measure[0].Kind == TMeasure::Number && (Value(0) == DataLines || Value(0) == DataLines - 1);
      if (Running)
        for (size_t F = 1; F < Fields.size() && !IsNumber[F]; ++F)
          if (ByName.count(Keys[F])) {
            NameField = F;
            break;
          }
    } else {
      for (size_t F = 1; F < Fields.size() && NameField == Fields.size(); ++F)
        if (!IsNumber[F] && ByName.count(Keys[F])) NameField = F;
    }
    // The fields after the name, and all but the name: the numbers after the
    // name are its coordinates (what comes before, a running number say, is
    // not); a name written last has them before it.
    std::vector<size_t> AfterName, AllButName;
    for (size_t F = 0; F < Fields.size(); ++F) {
      if (F == NameField) continue;
      AllButName.push_back(F);
      if (NameField < Fields.size() && F > NameField) AfterName.push_back(F);
    }
    // Words before the first number (a point code, a date) label the point
    // and move nothing; a word that reads as a mistyped number stands where
    // X was meant.
    const auto LabelCount = [&](const std::vector<size_t>& Source) {
      size_t Labels = 0;
      while (Labels < Source.size() && !IsNumber[Source[Labels]] && !ReadsAsNumber(Fields[Source[Labels]])) ++Labels;
      return Labels;
    };
    // The fields that stand for numbers, from the first after the labels.
    const auto NumbersOf = [&](const std::vector<size_t>& Source, size_t Labels) {
      std::vector<size_t> Numbers;
      for (size_t I = Labels; I < Source.size(); ++I)
        if (IsNumber[Source[I]]) Numbers.push_back(Source[I]);
      return Numbers;
    };
    // The first word from Labels on before Used numbers were read.
    const auto FirstWord = [&](const std::vector<size_t>& Source, size_t Labels,
                               size_t Used = std::numeric_limits<size_t>::max()) {
      size_t Read = 0;
      for (size_t I = Labels; I < Source.size() && Read < Used; ++I) {
        if (!IsNumber[Source[I]]) return std::string_view(Fields[Source[I]]);
        ++Read;
      }
      return std::string_view();
    };
    const std::vector<size_t>* Source = &AfterName;
    size_t Labels = LabelCount(*Source);
    std::vector<size_t> Numbers = NumbersOf(*Source, Labels);
    if (Numbers.size() < 2) {
      Source = &AllButName;
      Labels = LabelCount(*Source);
      Numbers = NumbersOf(*Source, Labels);
    }
    if (NameField == Fields.size()) {
      // A line of fewer than two numbers (a header, a note) gives no position.
      if (Numbers.size() >= 2) Said.Count(Said.Unnamed, Said.FirstUnnamedLine, LineNumber);
      return;
    }
    // X, Y and Z are taken by their place: a word before the last of them (a
    // letter O for a zero, "nan", a number too large or with letters
    // attached) would give a coordinate the next number. The line is left
    // out and said. With one number, a word after it stands where the other
    // was meant; a line without any (a header naming stations) is no line of
    // coordinates.
    const std::string_view Word = Numbers.size() >= 2 ? FirstWord(*Source, Labels, std::min<size_t>(Numbers.size(), 3))
                                  : Numbers.size() == 1 ? FirstWord(AfterName, LabelCount(AfterName))
                                                        : std::string_view();
    if (!Word.empty()) {
      if (Said.Refused - Said.Foreign - Said.Empty == 0) {
        Said.FirstRefusedWord = Word;
        Said.FirstRefusedLine = LineNumber;
      }
      ++Said.Refused;
      return;
    }
    if (Numbers.size() < 2) return;
    // X and Y missing, or in another unit than metres: never the next
    // number in its place, nor a number of another scale. The line is left
    // out and said.
    for (size_t K = 0; K < 2; ++K) {
      const TMeasure& M = Measure[Numbers[K]];
      if (M.Kind == TMeasure::Missing) {
        if (Said.Empty == 0) Said.FirstEmptyCoordinate = K == 0 ? "X" : "Y";
        Said.Count(Said.Empty, Said.FirstEmptyLine, LineNumber);
        ++Said.Refused;
        return;
      }
      if (!M.InMetres()) {
        if (Said.Foreign == 0) Said.FirstForeignWord = Fields[Numbers[K]];
        Said.Count(Said.Foreign, Said.FirstForeignLine, LineNumber);
        ++Said.Refused;
        return;
      }
    }
    // Of stations sharing the name, the first in the list takes the line.
    fdata& Point = Points[static_cast<size_t>(ByName.at(Keys[NameField]).front())];
    Point.X = Value(Numbers[0]);
    Point.Y = Value(Numbers[1]);
    // A Z missing, in another unit, or a word after X and Y where Z was
    // meant: the position holds, and the user hears that the elevation was
    // not read.
    const auto NoZ = [&](TCoordinateTextNotes::TNoZ Why, std::string_view Text) {
      if (Said.NoZ == 0) {
        Said.FirstNoZWhy = Why;
        Said.FirstNoZWord = Text;
      }
      Said.Count(Said.NoZ, Said.FirstNoZLine, LineNumber);
    };
    if (Numbers.size() > 2) {
      const TMeasure& Z = Measure[Numbers[2]];
      if (Z.Kind == TMeasure::Missing) NoZ(TCoordinateTextNotes::ZEmpty, "");
      else if (!Z.InMetres()) NoZ(TCoordinateTextNotes::ZUnit, Fields[Numbers[2]]);
      else Point.Z = Z.Value;
    } else if (const std::string_view After = FirstWord(*Source, Labels); !After.empty()) {
      NoZ(TCoordinateTextNotes::ZWord, After);
    }
    // Numbers after Z (a receiver's precision, a count of satellites) are
    // not read; the user hears of them, as a numeric point code before X
    // would have put X where Y belongs.
    if (std::any_of(Numbers.begin() + std::min<std::ptrdiff_t>(3, static_cast<std::ptrdiff_t>(Numbers.size())),
                    Numbers.end(), [&Measure](size_t F) { return Measure[F].Kind == TMeasure::Number; }))
      Said.Count(Said.Extra, Said.FirstExtraLine, LineNumber);
    // A later word naming another station (a point code that is also a
    // station's name) leaves that station where it was: the user hears of
    // it, as the file may have meant it.
    for (size_t F = NameField + 1; F < Fields.size(); ++F)
      if (!IsNumber[F] && Keys[F] != Keys[NameField] && ByName.count(Keys[F])) {
        if (Said.OtherName == 0) Said.FirstOtherNameWord = Fields[F];
        Said.Count(Said.OtherName, Said.FirstOtherNameLine, LineNumber);
        break;
      }
    Got[static_cast<size_t>(&Point - Points.data())] = true;
  });
  if (Notes) *Notes = Said;
  return static_cast<Integer>(std::count(Got.begin(), Got.end(), true));
}

std::string CoordinateTextNote(const TCoordinateTextNotes& N) {
  const auto First = [](Integer Line, const std::string& Why) {
    return " (first: line " + std::to_string(Line) + (Why.empty() ? "" : ", " + Why) + ")";
  };
  const auto NotANumber = [](const std::string& Word) { return "\"" + Word + "\" is not a number"; };
  const auto NotInMetres = [](const std::string& Word) { return "\"" + Word + "\" is not in metres"; };
  std::string Note;
  if (N.Refused > 0) {
    std::string Kinds;
    const auto Kind = [&Kinds](Integer Count, const std::string& Text) {
      if (Count > 0) Kinds += (Kinds.empty() ? "" : ", ") + std::to_string(Count) + Text;
    };
    Kind(N.Unnamed, " named no station" + First(N.FirstUnnamedLine, ""));
    Kind(N.Refused - N.Foreign - N.Empty,
         " held a word among their numbers" + First(N.FirstRefusedLine, NotANumber(N.FirstRefusedWord)));
    Kind(N.Foreign, " gave X or Y in another unit than metres" + First(N.FirstForeignLine, NotInMetres(N.FirstForeignWord)));
    Kind(N.Empty, " had an empty field where a coordinate stands" +
                      First(N.FirstEmptyLine, N.FirstEmptyCoordinate + " is empty"));
    Note = std::to_string(N.Unnamed + N.Refused) + " line(s) left out: " + Kinds;
  } else if (N.Unnamed > 0) {
    Note = std::to_string(N.Unnamed) + " line(s) named no station" + First(N.FirstUnnamedLine, "");
  }
  if (N.NoZ > 0)
    Note += (Note.empty() ? "" : "; ") + std::to_string(N.NoZ) + " line(s) gave X and Y but no Z" +
            First(N.FirstNoZLine, N.FirstNoZWhy == TCoordinateTextNotes::ZEmpty  ? std::string("Z is empty")
                                  : N.FirstNoZWhy == TCoordinateTextNotes::ZUnit ? NotInMetres(N.FirstNoZWord)
                                                                                 : NotANumber(N.FirstNoZWord));
  if (N.Extra > 0)
    Note += (Note.empty() ? "" : "; ") + std::to_string(N.Extra) +
            " line(s) had more numbers than X, Y, Z: the first three were taken" +
            First(N.FirstExtraLine, "");
  if (N.OtherName > 0)
    Note += (Note.empty() ? "" : "; ") + std::to_string(N.OtherName) +
            " line(s) named a second station in a later word: the first named took the coordinates, the other "
            "stays where it was (first: line " + std::to_string(N.FirstOtherNameLine) + ", \"" + N.FirstOtherNameWord + "\")";
  return Note;
}

Integer Tlocfrm::LoadCoordinates(const std::string& FileName) {
  if (!FPoints) return 0;
  TCoordinateTextNotes Notes;
  const Integer Count = ApplyCoordinateText(ReadAllText(FileName), *FPoints, &Notes);
  for (size_t I = 0; I < FPoints->size(); ++I) ShowCoordinates(I, 1);
  FMarked.clear();
  CountPositions();
  ExtStringGrid1->Invalidate();
  // The file by its name, as the program's other messages give it; what
  // the narrow bar cannot show is read whole under the mouse.
  const std::string Note = CoordinateTextNote(Notes);
  const std::string Text = std::to_string(Count) + " of " + std::to_string(FPoints->size()) +
                           " points got coordinates from " + ExtractFileName(FileName) +
                           (Note.empty() ? "" : "; " + Note);
  StatusBar1->SetSimpleText(Text);
  StatusBar1->SetHint(Text);
  StatusBar1->SetShowHint(true);
  return Count;
}

void Tlocfrm::SpeedButton1Click(TObject*) {
  std::unique_ptr<TOpenDialog> Dialog(new TOpenDialog(this));
  Dialog->SetTitle("Coordinates text file");
  Dialog->SetFilter("Text files|*.txt;*.dat;*.csv|All files|*.*");
  if (!Dialog->Execute()) return;
  LoadCoordinates(Dialog->FileName());
}

void Tlocfrm::PasteFromClipboard() {
  TExtStringGrid* G = ExtStringGrid1;
  const Integer Rows = G->RowCount(), Cols = G->ColCount();
  std::vector<arofstrM> Before(static_cast<size_t>(Rows));
  for (Integer R = 0; R < Rows; ++R)
    for (Integer C = 0; C < Cols; ++C) Before[static_cast<size_t>(R)].push_back(G->Cells(C, R));
  G->PasteClipboardIntoSelection();
  // The table keeps one row per station.
  if (G->RowCount() != Rows) G->SetRowCount(Rows);
  if (G->ColCount() != Cols) G->SetColCount(Cols);
  const size_t N = FPoints ? FPoints->size() : 0;
  for (Integer R = 1; R < Rows; ++R)
    for (Integer C = 0; C < Cols; ++C) {
      const std::string Now = G->Cells(C, R);
      const std::string& Was = Before[static_cast<size_t>(R)][static_cast<size_t>(C)];
      if (Now == Was) continue;
      const bool Station = static_cast<size_t>(R) <= N;
      if (C >= 1 && C <= 3 && Station) {
        std::string Text = Now;
        TakeCellText(C, R, Text);
      } else {
        // Names and check boxes are not pasted into.
        G->SetCells(C, R, Was);
      }
    }
  CountPositions();
  G->Invalidate();
}

void Tlocfrm::FormShortCut(TMessage& Msg, bool& Handled) {
  const WPARAM Key = Msg.WParam;
  if ((Key != 'C' && Key != 'V') || GetKeyState(VK_CONTROL) >= 0) return;
  Handled = true;
  if (!ExtStringGrid1->Focused()) return;
  if (Key == 'C') ExtStringGrid1->CopySelectedCellsToClipboard();
  else PasteFromClipboard();
}
