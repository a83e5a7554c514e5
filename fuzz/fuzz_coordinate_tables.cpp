// The text files of "Locations" (coordinates by station name) and of
// "Coordinates" (a numeric table) are outside bytes: matching names and
// reading the rows must neither crash nor hang, and every coordinate given
// to a station is a finite number.
#include "views/lineeditor/filesop.h"
#include "views/lineeditor/locun.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 100000) return 0;
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  adata Points(5);
  const char* const Names[] = {"1", "10", "a", "", "B2"};
  for (size_t I = 0; I < Points.size(); ++I) Points[I].Name = Names[I];
  TCoordinateTextNotes Notes;
  const Integer Got = ApplyCoordinateText(Text, Points, &Notes);
  if (Got < 0 || Got > 4) __builtin_trap();  // the nameless station takes nothing
  // A line left out for a word names it, as the file wrote it.
  const Integer Words = Notes.Refused - Notes.Foreign - Notes.Empty;
  if (Words < 0 || (Words > 0 && (Notes.FirstRefusedLine < 1 || Notes.FirstRefusedWord.empty() ||
                                  Text.find(Notes.FirstRefusedWord) == std::string::npos)))
    __builtin_trap();
  if (Notes.Foreign > 0 && (Notes.FirstForeignLine < 1 || Notes.FirstForeignWord.empty())) __builtin_trap();
  if (Notes.Empty > 0 && (Notes.FirstEmptyLine < 1 || Notes.FirstEmptyCoordinate.empty())) __builtin_trap();
  if (Notes.NoZ > 0 && (Notes.FirstNoZLine < 1 ||
                        Notes.FirstNoZWord.empty() != (Notes.FirstNoZWhy == TCoordinateTextNotes::ZEmpty)))
    __builtin_trap();
  if (Notes.Unnamed > 0 && Notes.FirstUnnamedLine < 1) __builtin_trap();
  if (Notes.Extra > 0 && Notes.FirstExtraLine < 1) __builtin_trap();
  if (Notes.OtherName > 0 && (Notes.FirstOtherNameLine < 1 || Notes.FirstOtherNameWord.empty() ||
                              Text.find(Notes.FirstOtherNameWord) == std::string::npos))
    __builtin_trap();
  if ((Notes.Unnamed + Notes.Refused + Notes.NoZ + Notes.Extra + Notes.OtherName > 0) ==
      CoordinateTextNote(Notes).empty())
    __builtin_trap();
  if (Points[3].X != 0 || Points[3].Y != 0) __builtin_trap();
  for (const fdata& P : Points)
    if (!std::isfinite(P.X) || !std::isfinite(P.Y) || !std::isfinite(P.Z)) __builtin_trap();
  for (const arofstrM& Row : NumericTableRows(Text))
    if (Row.empty()) __builtin_trap();
  return 0;
}
