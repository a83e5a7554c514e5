#pragma once
// Texts of drawings drawn as filled TrueType outlines, so that any text
// matrix can scale, rotate, mirror and shear them. Each character's outline
// is asked of the platform once, at a cell height of 5472 device units, and
// kept flattened into closed polygons (TcdGlyph); a font's glyphs form a
// glyph set (TcdTextGlyph); the sets of all drawings are shared in one
// container keyed by face name and style (TcdContainerOfTextGlyphs), and
// filled through one adapter (TcdGDIAdapter).
#include "cad/model/core/CADRecords.h"
#include "platform/graphics/GdiTypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TCanvas;
class TmvExtFont;

// The cell height outlines are taken at.
constexpr Integer CADGlyphCellHeight = 5472;

struct TcdGlyphPoint {
  Single x = 0, y = 0;
};
using TcdGlyphContour = std::vector<TcdGlyphPoint>;

class TcdGlyph {
public:
  // Glyph units, y up: Left is 0, Right the advance, Top and Bottom the
  // outline's extreme y (both 0 without outline).
  Single Left = 0, Top = 0, Right = 0, Bottom = 0;
  // Closed contours: the last point repeats the first.
  std::vector<TcdGlyphContour> Contours;

  // Reads the platform's native outline (lines, quadratic and cubic
  // splines), flattening the curves; bounded by Length.
  void ReadOutline(const void* Buffer, Cardinal Length);
  // Top and Bottom from the contours.
  void ComputeBox();
};

// Flattens the quadratic segment from the last point of Contour (control P1,
// end P2), appending the inner points; the caller appends P2.
void FlattenQuadratic(TcdGlyphContour& Contour, TcdGlyphPoint P1, TcdGlyphPoint P2);
// The same for a cubic segment (controls P1, P2, end P3).
void FlattenCubic(TcdGlyphContour& Contour, TcdGlyphPoint P1, TcdGlyphPoint P2, TcdGlyphPoint P3);

class TcdGDIAdapter {
public:
  virtual ~TcdGDIAdapter() = default;
  TCanvas* Canvas = nullptr;
  virtual void FillPolyPolygon(const TPoint* Points, const Integer* Counts, Integer Polygons);
  virtual void ApplyPolyFillMode(Integer Mode);
};

class TcdTextGlyph {
public:
  TcdTextGlyph();
  TcdTextGlyph(const TcdTextGlyph&) = delete;
  TcdTextGlyph& operator=(const TcdTextGlyph&) = delete;

  // Builds the glyph of a code when it is not there yet; the canvas font
  // must have the cell height 5472.
  void BuildGlyph(TCanvas* Canvas, Byte Code);
  void BuildGlyphEx(TCanvas* Canvas, bool Wide, Cardinal Code);
  // Builds every glyph of the text on a screen canvas with a copy of Font at
  // the cell height 5472 (Font is not changed), then the unit factor when it
  // is not known. BuildGlyphs takes the wide text when it is not empty.
  void BuildAnsiGlyphs(const std::string& Text, TmvExtFont* Font);
  void BuildGlyphs(const std::string& Text, const std::u16string& WideText, TmvExtFont* Font);
  // The glyph of a code, or null.
  const TcdGlyph* GetGlyph(Cardinal Code) const;
  // 5472 over the height of the face's reference letter.
  void ComputeUnitFactor(TCanvas* Canvas);
  Double UnitFactor() const { return FUnitFactor; }

  // The box of the text through Matrix (its z both the matrix's offset z).
  // The wide text is measured when it is not empty; glyphs not built count
  // as nothing.
  TCADBox3D MeasureCharsBox(const std::string& Text, const TCADMatrix4x3& Matrix) const;
  TCADBox3D MeasureTextBox(const std::string& Text, const std::u16string& WideText,
                           const TCADMatrix4x3& Matrix) const;
  // Fills the text's glyphs through Matrix with the canvas font's colour;
  // style bit 4 underlines, bit 8 strikes out. A glyph not built is built at
  // once; the canvas font's height is put back afterwards. With Visible,
  // glyphs whose cell lies wholly outside it are passed over (a text far
  // longer than the view costs little more than its walk).
  void PaintGlyphText(TCanvas* Canvas, Byte Style, const TCADMatrix4x3& Matrix, const std::u16string& WideText,
                      const std::string& Text, const TRect* Visible = nullptr);

  // Extended codes built (those of 256 and above).
  size_t ExtendedCount() const { return FExtCodes.size(); }

private:
  std::vector<std::unique_ptr<TcdGlyph>> FGlyphs;  // 256 slots, then the extended codes' glyphs
  std::vector<Cardinal> FExtCodes;
  std::unordered_map<Cardinal, size_t> FExtIndex;  // code -> slot
  Double FUnitFactor = 0;
  MAT2 FTransform;
};

struct TCellOfContainer {
  std::string FaceName;
  Byte Style = 0;
  std::unique_ptr<TcdTextGlyph> Glyphs;
};

class TcdContainerOfTextGlyphs {
public:
  // A new glyph set for the font's face and style (its unit factor computed).
  TcdTextGlyph* AddFont(TmvExtFont* Font);
  Integer IndexOfFont(const std::string& FaceName, Byte Style) const;
  TcdTextGlyph* ItemGlyphs(Integer Index) const;
  Integer Count() const { return static_cast<Integer>(FCells.size()); }
  Integer Users() const { return FUsers; }
  void AddUser() { ++FUsers; }
  // The last user's release frees every glyph set.
  void ReleaseUser();
  void Clear() { FCells.clear(); }

private:
  std::vector<std::unique_ptr<TCellOfContainer>> FCells;
  Integer FUsers = 0;
};

// The process-wide container and adapter.
TcdContainerOfTextGlyphs& CADGlyphContainer();
TcdGDIAdapter& CADGDIAdapter();

void ExtendGlyphBox(Single& Left, Single& Top, Single& Right, Single& Bottom, const TcdGlyph& Glyph, Single PenX);
TPoint TransformGlyphPoint(const TcdGlyphPoint& P, Double PenX, const TCADMatrix4x3& M);
void DrawTransformedLine(TCanvas* Canvas, Double X1, Double Y1, Double X2, Double Y2, const TCADMatrix4x3& M);
