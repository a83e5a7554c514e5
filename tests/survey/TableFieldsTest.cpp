// The cells of a text table's line, the separator of a table, and what a
// field standing for a number holds: the rules the coordinates loader and
// the import wizard read their tables by.
#include "survey/TableFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TCells = std::vector<std::string>;

TEST(TableFields, ALineSplitsOnlyAtItsSeparatorAndAQuotedCellIsOne) {
  const struct {
    const char* Line;
    char Separator;
    TCells Cells;
  } Cases[] = {
      {"1,20,ok", ',', {"1", "20", "ok"}},
      // A separator of another table inside a note, quoted or not.
      {"1,10,\"re-measured; see log\"", ',', {"1", "10", "re-measured; see log"}},
      {"1,20,re-measured;twice", ',', {"1", "20", "re-measured;twice"}},
      {"1\t20\tre-measured; see log\r", '\t', {"1", "20", "re-measured; see log"}},
      // The table's own separator inside quotes, a doubled quote, blanks around cells.
      {"\"a,b\", 1 ,\"say \"\"hi\"\"\"", ',', {"a,b", "1", "say \"hi\""}},
      {"\"x;y\";2;3", ';', {"x;y", "2", "3"}},
      // Empty cells keep their places, at the ends too.
      {"3,,5800300.0,102.0", ',', {"3", "", "5800300.0", "102.0"}},
      {";7;;", ';', {"", "7", "", ""}},
      {"1, , 2", ',', {"1", "", "2"}},
      // A quote that does not open a cell, or is never closed, is text.
      {"5'30\",7", ',', {"5'30\"", "7"}},
      {"\"open,7", ',', {"\"open", "7"}},
  };
  for (const auto& C : Cases) {
    TCells Cells;
    SplitTableCells(C.Line, C.Separator, Cells);
    EXPECT_EQ(Cells, C.Cells) << C.Line;
  }
  EXPECT_TRUE(HoldsOutsideQuotes("1,2,re;x", ';'));
  EXPECT_FALSE(HoldsOutsideQuotes("1,2,\"re; x\"", ';'));
}

TEST(TableFields, CommasSeparateUnlessTheyAreDecimalCommas) {
  const struct {
    const char* Line;
    bool Separate;
    std::vector<size_t> CommaCells = {};
  } Cases[] = {
      {"1,2,3", true},
      {"1, 1, 500010.0, 5800100.0, 12.5", true},   // a blank after each comma
      {"1, 1, 500010, 5800100", true},             // no comma between digits
      {"1,5 2,5", false},                          // decimal commas between blanks
      {"3,TREE 7,5,6", false},                     // alone, as decimal commas would be
      {"3,TREE 7,5,6", true, {4}},                 // beside "1,GCP,5,6"
      {"3,TREE 7,499020.10,5800000.20", true},     // decimal points: commas separate
      {"1 2 3", false},
      {"\"a, b\" 1 2", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(CommasSeparate(C.Line, C.CommaCells), C.Separate) << C.Line;
}

TEST(TableFields, ATablesSeparatorIsTheOneItsLinesOfNumbersShare) {
  const struct {
    std::vector<std::string_view> Lines;
    char Separator;
  } Cases[] = {
      {{"Line,Station,X", "1,0,5,ok", "1,10,5,\"re-measured; see log\"", "1,20,5,re-measured;twice", "1,30,5,ok"}, ','},
      {{"1\t0\t5\tok", "1\t10\t5\tre-measured; see log", "1\t20\t5\tre;twice", "1\t30\t5\tok"}, '\t'},
      {{"1;1;500010,00;121,00", "1;2;500020,00;;"}, ';'},  // decimal commas in a ";" table
      {{"1,5 2,5", "3,5 4,5"}, ','},                      // commas, which split at blanks there
      {{"1 2 3", "4 5 6 note;x", "7 8 9"}, ' '},           // one ";" in a note of a table of blanks
      {{"x y", "1 2", "3\t4 5"}, ' '},                     // a tab that only aligns
      {{"1\t\t2", "3\t4"}, ' '},
      {{"name\tx", "a\t1\t2", "b\t\t3"}, '\t'},
  };
  for (const auto& C : Cases) EXPECT_EQ(TableSeparator(C.Lines), C.Separator) << C.Lines[1];
}

TEST(TableFields, ANumberKeepsItsUnitWhereverItStands) {
  const struct {
    const char* Text;
    TMeasure::TKind Kind;
    Double Value;
    const char* Unit;
    bool Metres;
  } Cases[] = {
      {"499150", TMeasure::Number, 499150, "", true},
      {"1,5", TMeasure::Number, 1.5, "", true},
      {"", TMeasure::Missing, 0, "", false},
      {"  ", TMeasure::Missing, 0, "", false},
      {"100m", TMeasure::Number, 100, "m", true},
      {"100 M", TMeasure::Number, 100, "M", true},
      {"101.2 metres", TMeasure::Number, 101.2, "metres", true},
      {"100 \xD0\xBC", TMeasure::Number, 100, "\xD0\xBC", true},  // Cyrillic metre
      {"499100mm", TMeasure::Number, 499100, "mm", false},
      {"499.15km", TMeasure::Number, 499.15, "km", false},
      {"100 ft", TMeasure::Number, 100, "ft", false},
      {"107 Feet", TMeasure::Number, 107, "Feet", false},
      {"12 cm", TMeasure::Number, 12, "cm", false},
      {"3 yd.", TMeasure::Number, 3, "yd.", false},
      {"55.75\xC2\xB0", TMeasure::Number, 55.75, "\xC2\xB0", false},  // degrees
      {"12 kilometres", TMeasure::Number, 12, "kilometres", false},
      {"5e3m", TMeasure::Number, 5000, "m", true},
      // Not a unit: a word, as a mistyped number or a code is.
      {"1e5x", TMeasure::Word, 0, "", false},
      {"0x10", TMeasure::Word, 0, "", false},
      {"58OO250", TMeasure::Word, 0, "", false},
      {"12 GCP", TMeasure::Word, 0, "", false},
      {"GCP", TMeasure::Word, 0, "", false},
      {"m", TMeasure::Word, 0, "", false},
  };
  for (const auto& C : Cases) {
    const TMeasure M = ReadMeasure(C.Text);
    EXPECT_EQ(M.Kind, C.Kind) << C.Text;
    if (M.Kind != TMeasure::Number) continue;
    EXPECT_DOUBLE_EQ(M.Value, C.Value) << C.Text;
    EXPECT_EQ(M.Unit, C.Unit) << C.Text;
    EXPECT_EQ(M.InMetres(), C.Metres) << C.Text;
  }
  for (const char* Unit : {"m", "KM", "dm", "\xC2\xB5m", "inch", "miles", "deg", "rad", "gon", "ft."})
    EXPECT_TRUE(IsUnitWord(Unit)) << Unit;
  for (const char* Word : {"GCP", "a", "x", "mx", "TREE", "", "ok"}) EXPECT_FALSE(IsUnitWord(Word)) << Word;
}

}  // namespace
