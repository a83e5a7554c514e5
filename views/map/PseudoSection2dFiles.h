#pragma once
// The contour map's exchange files in the outside contouring program's text
// formats: level files ("LVL2") and colour spectra (".clr"), the blanking
// outline (".bln") and point tables (XYZ); and the table of 99 named
// colours that level files may name their colours by.
//
// Readers build their result apart and hand it over only when the whole file
// was good: an error names the file, the line and what is wrong. Writers
// write through a temporary file, so a failed save keeps the old file whole.
#include "platform/graphics/Graphics.h"
#include "views/map/PseudoSection2dContours.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A named colour: the name and the colour (red in the low byte).
struct scr {
  std::string name;
  TColor color = 0;
};

// The 99 named colours, in the table's order.
const std::vector<scr>& BuildNamedColours();

// A map's levels with their isoline colours and switches and the band colours
// (one more than the levels: below the first, between, above the last).
struct TMapLevelSet {
  std::vector<Double> Levels;
  std::vector<TColor> LineColors;
  std::vector<bool> LineFlags;
  std::vector<TColor> FillColors;
  // Per level, the isoline's style as a level file names it (".1 in. Dash"),
  // kept for the files written: the map draws every isoline solid. Missing
  // or empty: "Solid".
  std::vector<std::string> LineStyles;
};

// Splits at blanks and tabs outside double quotes; the quotes themselves go.
std::vector<std::string> SplitQuotedTokens(std::string_view Line);

// A table colour by its name in any letter case, else the first three
// integers in the text as red, green and blue ("R255 G0 B0"). False when the
// text is neither (no name and fewer than three integers).
bool ColorFromText(std::string_view Text, TColor& Color);

// Writes a text file of the map's whole or not at all (WriteFileAtomically):
// the save's note on the file it replaced; EInOutError naming the file.
std::string WriteMapTextFile(const std::string& FileName, const std::string& Text);

// Writes the level set as an LVL2 file. The map's writers return what the
// user should be told of the file they replaced (its other names keep the
// old content, what it could not keep of its owner, group and permissions),
// empty when nothing.
std::string WriteLevelFile(const std::string& FileName, const TMapLevelSet& Set);

// Reads a level file (an extension containing "lvl") or a colour spectrum
// (one containing "clr"). False for any other extension (nothing read).
// Raises EInOutError when the file cannot be read and EConvertError naming
// the file and line for a bad file; Set is changed only on success.
bool ReadLevelFile(const std::string& FileName, TMapLevelSet& Set);
// The same from text already in memory (FileName only names it in messages).
void ReadLevelText(std::string_view Text, bool Spectrum, const std::string& FileName, TMapLevelSet& Set);

// ((b - a) x (c - a)) / 2: positive for a counter-clockwise triangle.
Double SignedTriangleArea(const TMapPoint& A, const TMapPoint& B, const TMapPoint& C);

// Writes the outline of the triangulation (vertices 1..N, triangles
// 1..Count), walked through the neighbour links, closed around the data's
// extent rectangle, so that the file blanks what lies outside the data.
// Raises EConvertError when there are no triangles or the outline does not
// close.
void WriteBlankingFile(const std::string& FileName, const ar3d& Vertices, Integer N,
                       const TMapTriangles& Triangles, Integer Count);

// Writes vertices 1..N (their measured values) as an XYZ table.
// Large tables are formatted by Workers threads side by side (0: MachineWorkers,
// the calling thread for small tables), with the same bytes whatever their number.
std::string WriteXYZFile(const std::string& FileName, const ar3d& Vertices, Integer N, unsigned Workers = 0);

// A point of an XYZ table.
struct TXYZPoint {
  Double x = 0, y = 0, value = 0;
};
using TXYZPoints = std::vector<TXYZPoint>;

// The points of an XYZ table, from index 0: every line with at least three
// numbers; a point at the position of an earlier one is left out. Skipped
// and duplicate lines are counted in the report when one is given. The
// file is read in blocks, never held whole.
struct TXYZReport {
  Integer SkippedLines = 0, FirstSkippedLine = 0;
  Integer Duplicates = 0, FirstDuplicateLine = 0;
};
TXYZPoints ReadXYZFile(const std::string& FileName, TXYZReport* Report = nullptr);
// The same from text already in memory.
TXYZPoints ReadXYZText(std::string_view Text, TXYZReport* Report = nullptr);
// The same from a source read in blocks of BlockSize bytes (Read fills up
// to Count bytes and gives how many, 0 at the end; SizeHint: the bytes it
// is expected to give, for reserving).
TXYZPoints ReadXYZBlocks(const std::function<size_t(char*, size_t)>& Read, Int64 SizeHint, TXYZReport* Report,
                         size_t BlockSize = size_t{1} << 20);
