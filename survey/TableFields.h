#pragma once
// The fields of a line of a text table, as the coordinates loader and the
// import wizard read them: where a line splits into cells, what a quoted
// cell is, and what a cell that stands for a number holds (a number, a
// number with its unit, an empty place, a word). Plain functions without
// state.
#include "survey/DataConfig.h"

#include <string>
#include <string_view>
#include <vector>

// The cells of Line between Separator, left to right: an empty cell is kept
// (it holds its column), blanks and tabs around a cell are dropped, and a
// cell opened by a double quote runs to its closing quote, a separator in it
// being text and "" a quote; the enclosing quotes are dropped.
void SplitTableCells(std::string_view Line, char Separator, std::vector<std::string>& Cells);

// Whether Line holds C outside quoted cells.
bool HoldsOutsideQuotes(std::string_view Line, char C);

// Whether the commas of Line separate its cells rather than stand as
// decimal commas: in a line without blanks; in one whose numbers have
// decimal points, or none of whose commas stands between two digits ("1, 2,
// 3"); and in one that splits at commas into one of CommaCells cells (the
// counts of the table's comma lines without blanks: "3,TREE 7,5,6" beside
// "1,GCP,5,6"). Commas inside quotes are text.
bool CommasSeparate(std::string_view Line, const std::vector<size_t>& CommaCells = {});

// The separator of a whole table, from its lines: of ";", tab and ",", the
// one that the most lines with a number hold outside quotes (";" before a
// tab before "," where as many lines hold them, as a ";" table writes its
// decimals with commas). A tab only where most lines of numbers hold tabs
// and split into the same number of cells at them (tabs that only align
// columns are blanks). ' ' when no line holds any: blanks separate.
char TableSeparator(const std::vector<std::string_view>& Lines);

// Whether Text names a unit of measure written with a number: metres with
// or without a decimal prefix ("m", "mm", "km", "metres", and their
// Cyrillic forms), feet, inches, yards, miles, and the units of an angle
// (degrees, grads, radians). Case is not told apart; a closing "." is an
// abbreviation's.
bool IsUnitWord(std::string_view Text);
// The length of Unit in metres (1000 for "km", 0.3048 for "ft"), 0 for a
// unit of angle, NoDataValue for a word that is no unit.
Double UnitLength(std::string_view Unit);
// Whether Unit is the metre itself.
bool IsMetreUnit(std::string_view Unit);

// What a field that stands where a number is read holds.
struct TMeasure {
  enum TKind { Word, Missing, Number } Kind = Word;
  Double Value = 0;  // the number, for Number
  // The unit written with it, joined ("100m") or apart ("100 m"); empty
  // when none. Only metres give a coordinate; any other unit is no metres.
  std::string Unit;
  bool InMetres() const { return Kind == Number && (Unit.empty() || IsMetreUnit(Unit)); }
};

// Reads a field: an empty text is Missing, a number alone or with a unit
// word after it (joined or after blanks) a Number, anything else a Word.
TMeasure ReadMeasure(std::string_view Text);
