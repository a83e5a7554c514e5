#pragma once
// The annotations of a drawing: dimensions (block references whose block the
// dimension builds itself when the file carries none), leaders (a path with
// an arrowhead placed as a block reference) and attributes (texts that give
// the placeholders of a block their values in each reference).
//
// A generated dimension block lives in the drawing's BLOCKS section under a
// name holding "cdDim"; the arrow blocks it places ("_CLOSEDFILLED",
// "cdCLOSEDFILEDEXT", "cdCLOSEDFILEDLINE", "cdOBLIQUE") and the leaders' arrow block
// ("Filled_arrow_for_leader") are made once per drawing and shared: nothing
// that uses them changes them. Every block the builders make is marked
// (TcdDXFBlock::Generated) and takes a name the drawing does not hold: a
// block of the file named like one of ours keeps its content and is never
// used for ours, and no name the file gives finds one of ours. The one
// exception is "_CLOSEDFILLED", the name drawings themselves give the
// closed filled arrowhead: a file's block of that name is the arrow.
//
// The style's arrowheads (DIMBLK, or DIMBLK1 and DIMBLK2 with DIMSAH) are the
// drawing's blocks of those names; for a standard name the drawing lacks
// ("_OBLIQUE", "_DOT", "_OPEN30", ...) ours, each drawn once in a block of
// unit size with its tip at the origin pointing along +x, and shared like the
// others; any other name the drawing lacks is the closed filled arrow.
#include "cad/model/entities/DXFCurves.h"
#include "cad/model/text/DXFText.h"

#include <memory>
#include <string>

// --- Dimensions ----------------------------------------------------------------

// Names of the shared blocks the builders make.
inline constexpr const char* CADArrowBlockName = "_CLOSEDFILLED";
inline constexpr const char* CADArrowTailBlockName = "cdCLOSEDFILEDEXT";
inline constexpr const char* CADTickBlockName = "cdCLOSEDFILEDLINE";
// The oblique stroke placed instead of an arrow where the style asks for
// ticks: a unit stroke at 45 degrees through the origin.
inline constexpr const char* CADObliqueBlockName = "cdOBLIQUE";
inline constexpr const char* CADGeneratedDimensionPrefix = "cdDim";
inline constexpr const char* CADLeaderArrowBlockName = "Filled_arrow_for_leader";
inline constexpr const char* CADLeaderArrowOwner = "#NEWBLOCKID";

// The arrow and tick blocks of generated dimensions in the drawing's BLOCKS
// section, each made once ("_CLOSEDFILLED" only when no block of its name
// exists).
void EnsureDimensionArrowBlocks(TcdDXFConverter* Converter);

// The shared block the builders made for the name Name (one of the names
// above) in this drawing; nullptr when none was made yet. A block of the
// file with that name is never answered.
TcdDXFBlock* GeneratedSharedBlock(TcdDXFConverter* Converter, const std::string& Name);
// Marks Block as made by the builders, names it Name or, when the drawing
// holds a block of that name, "Name~N" with the first free N, appends it to
// the BLOCKS section and keeps it as the shared block for Name; the block,
// or nullptr when it could not be added.
TcdDXFBlock* AppendSharedBlock(TcdDXFConverter* Converter, std::unique_ptr<TcdDXFBlock> Block,
                               const std::string& Name);

// The measured value as a dimension shows it: fixed point with 4 decimals
// and at most 7 significant digits ("12.5000"), exponent notation past 7
// integer digits; always "." as decimal point.
std::string FormatDimensionValue(Double Value);

// A number with the given decimals ("." as decimal point); ZeroSuppression
// takes the DIMZIN bits of decimal values: 4 drops the leading zero (0.5 is
// .5), 8 the trailing zeros and a bare point (12.50 is 12.5, 12.00 is 12).
// Values too large for fixed point are written as FormatDimensionValue does.
std::string FormatDimensionNumber(Double Value, Integer Decimals, Integer ZeroSuppression);

// The text of a measured length (before the form's prefix) or of an angle
// in degrees, as the style writes it: a length times the style's linear
// factor, its decimals and zero suppression, then the suffix ("<>" in the
// suffix stands for the number); an angle in the style's angle units
// (DIMAUNIT: degrees "45.00%%d", degrees/minutes/seconds "45%%d30'",
// grads "50.00g", radians "0.7854r") with the angle decimals and zero
// suppression, then the suffix. Both write the style's decimal separator
// (DIMDSEP) in the number, not in the suffix: a character of Drawing's code
// page (nullptr: of a drawing that names none), written as its "\U+XXXX"
// escape past ASCII, or "." where the page has no printable character.
std::string DimensionLengthText(const TcdDXFDimensionStyle& Style, Double Length,
                                const TcdDXFConverter* Drawing);
std::string DimensionAngleText(const TcdDXFDimensionStyle& Style, Double Degrees, const TcdDXFConverter* Drawing);

// The form of a dimension's type flags: the low three bits, or 8 for an arc
// length.
inline Integer DimensionForm(Byte Flags) { return (Flags & 8) && !(Flags & 7) ? 8 : Flags & 7; }

class TcdDXFDimension : public TcdDXFInsert {
public:
  // Type bits: the form is the low three bits (0 rotated, 1 aligned, 2
  // angle of two lines, 3 diameter, 4 radius, 5 angle of three points, 6
  // ordinate), 8 alone an arc length; 128 puts the text at the text point,
  // 64 makes an ordinate measure x. Bit 32 (block used by this dimension
  // only) does not change the construction. A dimension without its block
  // builds the linear construction for forms 0 and 1 and each other form's
  // own: a radius or diameter its line through the centre with arrows, an
  // angle or arc length its arc between the extension lines, an ordinate
  // its leader from the feature to the text.
  static constexpr Byte TextAtPointFlag = 128;
  static constexpr Byte OrdinateXFlag = 64;
  static constexpr Byte ArcLengthForm = 8;

  TcdDXFDimension();
  ~TcdDXFDimension() override;
  const char* ClassName() const override { return "TcdDXFDimension"; }
  TCADEntityKind GetEntityKind() const override { return CADKindDimension; }
  bool IsDimensionInsert() const override { return true; }
  // Without a style the drawing's "STANDARD" one. Once the drawing is read,
  // a dimension without a block (or with a generated one) builds it, then
  // it is placed as a block reference.
  void FinishLoading(TcdDXFConverter* Converter) override;
  void AssignEntity(const TcdDXFEntity& Source) override;

  TcdDXFDimensionStyle* Style() const { return FStyle; }
  // Drops the own style copy (and the overrides it carried).
  void SetStyle(TcdDXFDimensionStyle* Value);
  // Overrides of this dimension (kept in its own copy of the style; the
  // named style is not changed). Sizes are magnitudes.
  void SetArrowSize(Double Value);
  void SetDimTextHeight(Double Value);
  // The style copy with this dimension's overrides; nullptr until needed.
  const TcdDXFDimensionStyle* OwnStyle() const { return FOwnStyle.get(); }
  // The copy for further overrides (the readers' "DSTYLE" data), made from
  // the named style when missing; set the style first.
  TcdDXFDimensionStyle& Overrides() { return *EnsureOwnStyle(); }

  const TCADPoint3D& DefPoint() const { return FDefPoint; }
  void SetDefPoint(const TCADPoint3D& Value) { FDefPoint = Value; }
  const TCADPoint3D& LinDefPoint1() const { return FLinDefPoint1; }
  void SetLinDefPoint1(const TCADPoint3D& Value) { FLinDefPoint1 = Value; }
  const TCADPoint3D& LinDefPoint2() const { return FLinDefPoint2; }
  void SetLinDefPoint2(const TCADPoint3D& Value) { FLinDefPoint2 = Value; }
  const std::string& TextOverride() const { return FTextOverride; }
  void SetTextOverride(const std::string& Value) { FTextOverride = Value; }
  // The block this dimension built (nullptr when it uses the file's).
  TcdDXFBlock* GeneratedBlock() const { return FGeneratedBlock; }

  TCADPoint3D TextPosition;                 // (11) middle of the text
  // (15) the point on the curve of a radius or diameter, the vertex of a
  // three-point angle or arc length, the second line's start of a
  // two-line angle; (16) the point the two-line angle's arc passes.
  TCADPoint3D DefPoint4;
  TCADPoint3D DefPoint5;
  // Set by the readers: the linear construction then takes the definition
  // point where the dimension line meets the second extension line, as
  // drawing programs differ in which point of the line they store: the line
  // runs along LinDefPoint1-LinDefPoint2 (aligned) or at LineAngle degrees
  // (rotated, (50)).
  bool LineAngleKnown = false;
  Double LineAngle = 0;
  Byte Flags = 0;                           // (70) the dimension type
  // (42) the value the writing program measured (an angle in radians); 0
  // when the file gives none. A built text shows it, and a three-point
  // angle takes the side of its vertex that agrees with it.
  Double Measurement = 0;
  TcdDXFEntity* AssociatedObject = nullptr; // set by an association record; not owned

private:
  TcdDXFDimensionStyle* EnsureOwnStyle();
  void BuildBlock(TcdDXFConverter* Converter);

  TCADPoint3D FDefPoint;
  TcdDXFDimensionStyle* FStyle = nullptr;
  TCADPoint3D FLinDefPoint1;
  TCADPoint3D FLinDefPoint2;
  std::string FTextOverride;
  std::unique_ptr<TcdDXFDimensionStyle> FOwnStyle;
  TcdDXFBlock* FGeneratedBlock = nullptr;
  Integer FGeneratedId = 0;
  bool FBuilding = false;
};

// --- Leaders ---------------------------------------------------------------------

// A path through its vertices (the control points; straight, or a spline
// when IsSpline is set) with an arrowhead at the first vertex. The arrowhead
// is an own block reference, drawn only when it fits the first segment
// (arrow length at most 0.7 of it); whether it fits is this leader's own
// decision and never touches the shared arrow block.
class TcdDXFLeader : public TcdDXFSpline {
public:
  TcdDXFLeader();
  ~TcdDXFLeader() override;
  const char* ClassName() const override { return "TcdDXFLeader"; }
  TCADEntityKind GetEntityKind() const override { return CADKindLeader; }
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  void SetVisibleFlag(bool Value) override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  void SetColorCode(Integer Value) override;

  Single ArrowSize() const { return FArrowSize; }
  // Also sets the dimension scale to 1.
  void SetArrowSize(Single Value);
  TcdDXFInsert* Arrow() const { return FArrow.get(); }
  // Whether the last finishing placed the arrowhead (it is drawn then).
  bool ArrowShown() const { return FArrowShown; }
  Single ArrowRotation() const { return FArrowRotation; }
  const TCADPoint3D& FirstVertex() const { return FFirstVertex; }
  const TCADPoint3D& LastVertex() const { return FLastVertex; }

  Byte ArrowHeadOn = 1;                // (71) 0: no arrowhead
  Single DimScale = 0;                 // 0: the drawing's DIMSCALE
  Integer AssociatedValue = -1;        // kept and copied; the model does not read it
  std::string ArrowBlockHandle = "#";  // owner handle of the arrow block (1005)
  Byte IsSpline = 0;                   // (72 = 1) the path is a spline

protected:
  void BuildSplineCurve(Integer Parts) override;

private:
  void PlaceArrow(TcdDXFConverter* Converter, Integer Index);
  TcdDXFBlock* FindOrMakeArrowBlock(TcdDXFConverter* Converter);

  TCADPoint3D FFirstVertex;
  Single FArrowSize = 0;
  Single FArrowRotation = 0;
  std::unique_ptr<TcdDXFInsert> FArrow;
  TCADPoint3D FLastVertex;
  bool FArrowShown = false;
};

// --- Attributes --------------------------------------------------------------------

// An attribute definition: a tagged placeholder text of a block. Outside any
// block reference it shows its tag; inside one it is drawn only when it has
// flags (a constant, verified or preset definition) and no attribute of the
// reference gave its tag a value.
class TcdDXFAttdef : public TcdDXFText {
public:
  static constexpr Byte InvisibleFlag = 1;
  static constexpr Byte ConstantFlag = 2;
  static constexpr Byte VerifyFlag = 4;
  static constexpr Byte PresetFlag = 8;

  TcdDXFAttdef();
  ~TcdDXFAttdef() override;
  const char* ClassName() const override { return "TcdDXFAttdef"; }
  TCADEntityKind GetEntityKind() const override { return CADKindAttdef; }
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  // "ATTDEF TAG = value".
  std::string GetEntityName() const override;

  bool IsAttributeDefinition() const override { return GetEntityKind() == CADKindAttdef; }
  bool IsAttribute() const override { return GetEntityKind() == CADKindAttrib; }
  Byte AttributeFlags() const override { return Flags; }
  std::string AttributeTag() const override { return FTag; }
  void SetSuppressOnce(bool Value) override { FSuppressOnce = Value; }
  TCADPoint3D AttributeBasePoint() const override { return FBasePoint; }
  void SetAttributeBasePoint(const TCADPoint3D& Point) override { SetBasePoint(Point); }
  bool AttributePoint1(TCADPoint3D& Point) const override;
  void SetAttributePoint1(const TCADPoint3D& Point) override { SetPoint1(Point); }
  void SetAttributeRotation(Single Angle) override { Rotation = Angle; }
  std::unique_ptr<TcdDXFEntity> CloneAttribute() const override;

  const std::string& Tag() const { return FTag; }
  // Drops the tag text (made again from the new tag when needed).
  void SetTag(const std::string& Value);
  bool SuppressOnce() const { return FSuppressOnce; }
  // The text that shows the tag; nullptr until a visit outside any block
  // reference made it.
  TcdDXFText* TagText() const { return FTagText.get(); }

  Byte Flags = 0;  // (70) 1 invisible, 2 constant, 4 verify, 8 preset

protected:
  // A new entity of this class.
  virtual std::unique_ptr<TcdDXFAttdef> NewOfClass() const { return std::make_unique<TcdDXFAttdef>(); }

private:
  void MakeTagText();

  bool FSuppressOnce = false;
  std::unique_ptr<TcdDXFText> FTagText;
  std::string FTag;
};

// An attribute of a block reference: the value of one tag.
class TcdDXFAttrib : public TcdDXFAttdef {
public:
  const char* ClassName() const override { return "TcdDXFAttrib"; }
  TCADEntityKind GetEntityKind() const override { return CADKindAttrib; }

protected:
  std::unique_ptr<TcdDXFAttdef> NewOfClass() const override { return std::make_unique<TcdDXFAttrib>(); }
};
