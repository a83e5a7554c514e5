#pragma once
// The stroke fonts of drawings: compiled shape files (".shx") in their three
// kinds, plain shape fonts, big fonts for double-byte character sets (with
// their extended form) and Unicode fonts. TcdSHXFont reads one file's index
// and interprets its glyphs into strokes with bulge arcs, cached per glyph and
// direction; TcdSHXFontList is a drawing's font cache with its search folders,
// default font and text styles, and lays out and measures whole texts.
//
// Font files come from outside: every read is bounded, a damaged index fails
// the font and a damaged definition fails its glyph, and nothing here raises.
#include "platform/rtl/Types.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Library switch: texts are drawn with SHX strokes instead of TrueType glyphs.
// Off, and nothing in the program turns it on; the fonts beside a drawing are
// still loaded, and the stroking below stays complete for whoever turns it on.
inline bool CADUseSHXFonts = false;

// The kind of a font file, recognised from its first bytes.
enum class TcdSHXFileKind : Byte { Shapes = 0, BigFont = 1, Unicode = 2 };

// One point of a stroke list. Bulge: 0 for a straight segment from the
// previous point, else the tangent of a quarter of the arc's included angle,
// positive counter-clockwise. PenDown: 1 when the segment to this point is
// drawn, 0 when the point only moves the pen.
struct TcdSHXStrokePoint {
  Double x = 0;
  Double y = 0;
  Double Bulge = 0;
  Byte PenDown = 0;
};
using TcdSHXStrokePoints = std::vector<TcdSHXStrokePoint>;

// Empties a stroke list (the points are the list's own).
void FreeStrokePoints(TcdSHXStrokePoints& Points);

// The box of drawn strokes: MinX, MaxX, MaxY, MinY.
struct TcdSHXBox {
  Double MinX = 0;
  Double MaxX = 0;
  Double MaxY = 0;
  Double MinY = 0;
};

// Enlarges Box by the arc from Prev to Point (Point.Bulge != 0), sampled at
// five steps of a fifth of its sweep.
void ExtendBoxByBulgeArc(const TcdSHXStrokePoint& Prev, const TcdSHXStrokePoint& Point,
                         TcdSHXBox& Box);

// A glyph's strokes in one direction, in glyph units from its origin at scale
// 1, with the pen's advance after it, the net factor of its scale commands and
// the box of its drawn segments.
struct TcdSHXGlyphStrokes {
  TcdSHXStrokePoints Points;
  Double AdvanceX = 0;
  Double AdvanceY = 0;
  Double NetScale = 1;
  TcdSHXBox Box;
};

// One entry of a font's index.
struct TcdSHXRecord {
  Word Code = 0;             // shape number or character code
  Word Length = 0;           // bytes of the definition
  std::string Name;          // text before the definition's zero byte, at most 129 characters
  Cardinal Offset = 0;       // file offset of the definition
  // The definition, from reading until the glyph's strokes are cached.
  std::unique_ptr<std::vector<Byte>> Bytes;
  Integer ShapeStart = 0;    // position of the shape bytes in the definition
  std::unique_ptr<TcdSHXGlyphStrokes> Horizontal;
  std::unique_ptr<TcdSHXGlyphStrokes> Vertical;
  bool Busy = false;         // being interpreted: a reference back to it is a cycle
};

// A lead-byte range of a big font; only the low bytes are compared.
struct TcdSHXRange {
  Word Start = 0;
  Word End = 0;
};

class TcdSHXFont {
public:
  explicit TcdSHXFont(std::string FileName);
  ~TcdSHXFont();
  TcdSHXFont(const TcdSHXFont&) = delete;
  TcdSHXFont& operator=(const TcdSHXFont&) = delete;

  // Recognises the kind and reads the index and the information entry.
  // False (and not loaded) for a missing, unrecognised or damaged file.
  bool LoadFontFile();
  // Reads the definition of the entry at Position (0-based) from the file;
  // false when the position or the definition lies outside the file.
  bool LoadShapeBytes(Integer Position);
  // Position of the entry with Code, or -1. Code 0 (the information entry)
  // is never found. With the direct table (shape files) only codes 1..255.
  Integer ShapeIndexOf(Word Code, bool UseDirectTable) const;
  bool IsLeadByte(Byte B) const;
  bool IsBigFontChar(char16_t W) const;
  // Frees every entry with its definition and stroke caches.
  void ClearShapes();

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& Value) { FFileName = Value; }
  Integer Above() const { return FAbove; }
  Integer Below() const { return FBelow; }
  Integer ShapeCount() const { return static_cast<Integer>(FEntries.size()); }
  bool Loaded() const { return FLoaded; }
  TcdSHXFileKind Kind() const { return FKind; }
  Byte Modes() const { return FModes; }
  Byte Encoding() const { return FEncoding; }
  Byte EmbeddingType() const { return FEmbedding; }
  // An extended big font (information entry of name + zero + 5 bytes).
  bool IsExtendedBigFont() const { return FExtended; }
  Byte ExtendedHeight() const { return FExtendedHeight; }
  Byte ExtendedWidth() const { return FExtendedWidth; }
  Integer RangeCount() const { return FRangeCount; }
  // Range 1..RangeCount; ERangeError outside.
  const TcdSHXRecord& Shape(Integer Position) const;
  TcdSHXRange Range(Integer Index) const;

  // The glyph at Position in the shape units of its own origin and scale 1:
  // its stroke list for the direction, or nullptr before it is stroked.
  const TcdSHXGlyphStrokes* GlyphStrokes(Integer Position, bool Vertical) const;

  // Appends the glyph's strokes at the pen and scale and advances the pen;
  // the scale takes the glyph's scale commands. False, with the pen where it
  // was, for a code the font lacks or a glyph that cannot be interpreted.
  bool StrokeShape(Word Code, Double& PenX, Double& PenY, Double& Scale, bool Vertical,
                   TcdSHXStrokePoints& Points);
  // StrokeShape from (X0, Y0) at scale 1, then underline and overline
  // strokes; (X1, Y1) is the pen after the glyph.
  bool StrokeGlyph(Word Code, bool Vertical, bool Underline, bool Overline, Double X0, Double Y0,
                   Double& X1, Double& Y1, TcdSHXStrokePoints& Points);
  // StrokeGlyph scaled by Ratio about (X0, Y0).
  bool StrokeGlyphScaled(Word Code, bool Vertical, bool Underline, bool Overline, Double X0,
                         Double Y0, Double& X1, Double& Y1, TcdSHXStrokePoints& Points,
                         Double Ratio);
  // The shape-byte interpreters: the entry at Position from the pen at the
  // scale, appending to Points; the pen and scale end where the shape leaves
  // them. The extended form places subshapes at an origin of their own.
  bool InterpretShape(Integer Position, Double& X, Double& Y, Double& Scale, bool Vertical,
                      TcdSHXStrokePoints& Points);
  bool InterpretExtendedShape(Integer Position, Double& X, Double& Y, Double& Scale, bool Vertical,
                              TcdSHXStrokePoints& Points);

  // Deepest nesting of subshapes, and most points one glyph may make: a
  // font whose glyphs call each other beyond these fails those glyphs.
  static constexpr Integer MaxSubshapeDepth = 16;
  static constexpr size_t MaxGlyphPoints = 200000;
  // Larger files are refused.
  static constexpr Int64 MaxFileSize = 64 * 1024 * 1024;

private:
  bool ReadIndex(const std::vector<Byte>& Data);
  void ReadShapeIndex(const std::vector<Byte>& Data);
  void ReadBigFontIndex(const std::vector<Byte>& Data);
  void ReadUnicodeIndex(const std::vector<Byte>& Data);
  void SetDefinition(TcdSHXRecord& Record, std::vector<Byte> Bytes);
  bool Interpret(Integer Position, Double& X, Double& Y, Double& Scale, bool Vertical,
                 TcdSHXStrokePoints& Points, bool Extended);
  TcdSHXRecord* Entry(Integer Position) const;

  Integer FAbove = 0;
  Integer FBelow = 0;
  std::string FFileName;
  TcdSHXFileKind FKind = TcdSHXFileKind::Shapes;
  bool FLoaded = false;
  Byte FModes = 0;
  Byte FEncoding = 0;
  Byte FEmbedding = 0;
  std::vector<std::unique_ptr<TcdSHXRecord>> FEntries;
  bool FExtended = false;
  Byte FExtendedHeight = 0;
  Byte FExtendedWidth = 0;
  Integer FRangeCount = 0;
  std::array<TcdSHXRange, 63> FRanges{};
  // Code 1..255 to entry position, -1 for none (shape files only).
  std::array<Integer, 256> FDirect{};
  Integer FDepth = 0;  // subshapes being interpreted
};

// A registered text style: its resolved font files and flags.
struct TcdTextStyle {
  std::string FontPath;     // the primary font file found, or the default font's path
  std::string BigFontPath;  // "" without a big font
  std::string StyleName;    // upper case
  Double ObliqueAngle = 0;  // degrees; kept for the style, not used by the stroker
  Double WidthFactor = 0;
  Byte Vertical = 0;
  Byte UpsideDown = 0;
  Byte Backward = 0;
  Integer FontIndex = -1;     // position in the font table
  Integer BigFontIndex = -1;  // -1 without a big font
  Byte Found = 0;             // the last file search found the file
};

// What stroking a text gives: the heights of the font used (above the
// baseline, below it), the origin, the top and bottom of the line (above and
// -below) and the pen's x after the text.
struct TcdSHXStrokeResult {
  Integer Above = 0;
  Integer Below = 0;
  Double OriginX = 0;
  Double OriginY = 0;
  Double Top = 0;
  Double EndX = 0;
  Double Bottom = 0;
};

// What measuring a text gives, in the units of the primary font.
struct TcdSHXMeasureResult {
  Double Top = 0;
  Double Right = 0;
  Double Bottom = 0;
  Double Left = 0;
  Double Height = 0;
  Double Width = 0;
  Integer Above = 0;
  Integer Below = 0;
};

class TcdSHXFontList {
public:
  // A name and the object kept under it.
  template <class T>
  struct TEntry {
    std::string Name;
    std::unique_ptr<T> Object;
  };

  // Folders: ";"-separated; those that exist are kept as given, each ending
  // with a path delimiter. The default font replaces missing fonts; its path
  // is the first folder holding it.
  TcdSHXFontList(const std::string& SearchFolders, const std::string& DefaultFontName);
  ~TcdSHXFontList();
  TcdSHXFontList(const TcdSHXFontList&) = delete;
  TcdSHXFontList& operator=(const TcdSHXFontList&) = delete;

  // Registers a style (replacing one of the same name): finds its font files
  // in the folders, ignoring the letter case of names, and loads each font
  // once for the list.
  void AddTextStyle(const std::string& StyleName, const std::string& FontFile,
                    const std::string& BigFontFile, Byte Vertical, Byte UpsideDown, Byte Backward,
                    Double ObliqueAngle, Double WidthFactor);
  bool IsUnicodeFont(const std::string& FontFile);

  // Strokes a text (8-bit when Text is not empty, else WideText) with a
  // style's fonts or one font file, appending to Points. False, with Points
  // and Result untouched, for an unknown style or a font that does not load.
  bool StrokeTextByStyle(const std::string& StyleName, const std::string& Text,
                         const std::u16string& WideText, TcdSHXStrokePoints& Points,
                         TcdSHXStrokeResult& Result);
  bool StrokeTextByFont(const std::string& FontFile, const std::string& Text,
                        const std::u16string& WideText, TcdSHXStrokePoints& Points,
                        bool Unused, bool Vertical, TcdSHXStrokeResult& Result);
  bool MeasureTextByStyle(const std::string& StyleName, const std::string& Text,
                          const std::u16string& WideText, TcdSHXMeasureResult& Result);
  bool MeasureTextByFont(const std::string& FontFile, const std::string& Text,
                         const std::u16string& WideText, bool Vertical,
                         TcdSHXMeasureResult& Result);

  // Puts a folder in the search list at Index (0 first); nothing when it
  // does not exist. The drawing's own folder goes first while it is read.
  void InsertSearchPath(Integer Index, const std::string& Folder);

  const std::vector<TEntry<TcdSHXFont>>& Fonts() const { return FFonts; }
  const std::vector<TEntry<TcdTextStyle>>& Styles() const { return FStyles; }
  const std::vector<std::string>& SearchPaths() const { return FSearchPaths; }
  const std::string& DefaultFontName() const { return FDefaultFontName; }
  const std::string& DefaultFontPath() const { return FDefaultFontPath; }
  // ".shx" names no folder held, ".ttf" names neither the folders nor this
  // machine's fonts know, and font files that were found but did not
  // load (damaged or of another kind), for the drawing's load notes.
  const std::vector<std::string>& MissingFonts() const { return FMissing; }
  const std::vector<std::string>& FailedFonts() const { return FFailed; }
  // name=value entries that replace a style's primary font file name.
  std::vector<std::string>& Substitutions() { return FSubstitutions; }

private:
  std::string FindInFolders(const std::string& Name) const;
  Integer AddFont(const std::string& Key, const std::string& Path);
  bool LoadFont(TcdSHXFont& Font, const std::string& Path);
  TcdSHXFont* StyleFont(Integer& Index, const std::string& Path);
  // The style's fonts, loaded on first use; false when a font it names does not load.
  bool StyleFonts(TcdTextStyle& Style, TcdSHXFont*& Primary, TcdSHXFont*& Big);
  TcdSHXFont* FontByFile(const std::string& FontFile);

  std::string FDefaultFontName;
  std::string FDefaultFontPath;
  std::vector<TEntry<TcdSHXFont>> FFonts;
  std::vector<TEntry<TcdTextStyle>> FStyles;
  std::vector<std::string> FSearchPaths;
  std::vector<std::string> FMissing;
  std::vector<std::string> FFailed;
  std::vector<std::string> FSubstitutions;
};

// --- Free routines ------------------------------------------------------------

// The path exists and is a folder.
bool IsDirectoryPath(const std::string& Path);
// Orders two entries by their unsigned codes (<0, 0, >0).
Integer CompareShapeCodes(const TcdSHXRecord& A, const TcdSHXRecord& B);
// Position of Text in Names compared ignoring case, -1 when absent.
Integer IndexOfTextIgnoreCase(const std::vector<std::string>& Names, const std::string& Text);

// Text toggles: 1 underline on, 2 off, 3 overline on, 4 off. True for a
// toggle code (and the flag set), false for any other code.
bool ApplyLineToggle(Word Code, bool& Underline, bool& Overline);

// A text marked by font: pairs (marker, code), marker u'0' for the primary
// font, u'1' for the big font (lead byte * 256 + trail byte).
std::u16string MarkFontRuns(const TcdSHXFont* Primary, const TcdSHXFont* Big,
                            const std::string& Text, const std::u16string& WideText,
                            bool& UsesBig);
bool TextUsesBigFont(const TcdSHXFont* Primary, const TcdSHXFont* Big, const std::string& Text,
                     const std::u16string& WideText);
// Strokes the glyphs of a text one after another from (0, 0). Big may be null.
void StrokeSHXText(TcdSHXFont& Primary, TcdSHXFont* Big, const std::string& Text,
                   const std::u16string& WideText, bool Vertical, TcdSHXStrokePoints& Points,
                   Double& EndX, Double& EndY, bool& UsedBig);
TcdSHXMeasureResult MeasureSHXText(TcdSHXFont& Primary, TcdSHXFont* Big, const std::string& Text,
                                   const std::u16string& WideText, bool Vertical);
