#pragma once
// Texts of drawings: the single-line text (TcdDXFText) with its escape codes,
// font, text matrix, alignment and box; the multi-line text (TcdDXFMText),
// whose formatted string is cut into single-line fragments by the format-code
// parser (ParseMTextFragment) and laid out in lines inside a private block
// that is placed like a block reference.
//
// Values are kept as the reader set them; finishing derives the drawn height,
// width factor, rotation, Unicode text, matrix and box from them, so that
// finishing twice gives what finishing once gave. A single-line text whose
// value needs formatting (underline and overline switches, the diameter
// sign) is drawn through a hidden multi-line replacement.
#include "cad/model/database/DXFEntities.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TmvExtFont;
class TcdTextGlyph;
class TcdDXFMText;
class TcdDXFStyle;

// What a format code tells the layout about one fragment.
struct TMTextFragmentFormat {
  Double TabAdvance = 0;   // start set by "^I" / "^J": 6 x height
  Double LineFeed = 0;     // -1.6 x height per "\P", then the layout's feed
  Double FirstIndent = 0;  // "\pi"
  Double LeftIndent = 0;   // "\pi", "\pl"
  Double TabStop = 0;      // "\pi", "\pl", "\pt"
  // 0 plain; 1 stacked (numerator); 2 denominator; 3 stack without
  // separator; 4 numerator split off before "/" or "^"; 5 stack whose
  // separator is its first character.
  Byte StackKind = 0;
};

// The escape codes of a single-line value ("\U+HHHH", "\M+NHHLL", "%%nnn")
// as UTF-16. Bytes outside the codes go through Convert (the drawing's code
// page). Handled is false when the value holds no code (the caller then
// converts the whole value itself).
WideString ApplyTextEscapes(std::string_view Value, const std::function<WideString(std::string_view)>& Convert,
                            bool& Handled);

// The weight and slant of a TrueType font file, as TmvFontStyles bits: bold
// and italic as this machine's installed entry of the file names them
// ("arialbd.ttf", "Arial Bold (TrueType)"); 0 for any other file. A text
// style's weight and slant: single-line texts and the fragments of
// multi-line texts take them alike.
Byte TrueTypeFileStyle(std::string_view FontFile);

class TcdDXFText : public TcdDXFCustomVertex {
public:
  TcdDXFText();
  ~TcdDXFText() override;
  const char* ClassName() const override { return "TcdDXFText"; }
  void GetEntityBox(TCADBox3D& Box) const override { Box = FBox; }
  Integer GetColorCode() const override { return FColor; }
  TCADEntityKind GetEntityKind() const override { return CADKindText; }
  void GetExtrusionDir(TCADPoint3D& Point) const override { Point = FExtrusion; }
  Double GetLineWeight() const override { return FLineWeight; }
  bool IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                         const TcdCompositeCallback& OnComposite) override;
  void FinishLoading(TcdDXFConverter* Converter) override;
  // A zero or non-finite direction (a damaged file) is (0, 0, 1).
  void SetExtrusionDir(const TCADPoint3D& Point) override;
  void SetLineWeight(Double Value) override { FLineWeight = Value; }
  void AssignEntity(const TcdDXFEntity& Source) override;
  // "TEXT", a blank and the value.
  std::string GetEntityName() const override;
  Double GetOwnLineWeight() const override { return FLineWeight; }
  void SetColorCode(Integer Value) override;
  // Only while the line weight is 0.
  void SetLineWeightHundredths(Integer Value) override;

  // The value with the drawing's letter codes replaced ("%%d", "%%c", ...).
  const std::string& TextString() const { return FTextString; }
  void SetTextString(const std::string& Value);
  TcdDXFStyle* Style() const { return FStyle; }
  // Takes the style's face (before its first ".") and TrueType flag; a
  // fragment also takes its oblique angle and width factor when its own are
  // 0 and 1. Nil changes nothing.
  void SetStyle(TcdDXFStyle* Value);
  Double Height() const { return FHeight; }
  void SetHeight(Double Value) { FHeight = Value; }
  Single ObliqueAngle() const { return FObliqueAngle; }
  void SetObliqueAngle(Single Value) { FObliqueAngle = Value; }
  const TCADPoint3D& Point1() const { return FPoint1; }
  void SetPoint1(const TCADPoint3D& Value) { FPoint1 = Value; }
  // Both x and y differ from the unset mark.
  bool Point1Set() const;
  Byte Generation() const { return FGeneration; }
  void SetGeneration(Byte Value) { FGeneration = Value; }
  // Mirrored in x by the text's generation.
  bool Backward() const { return (FGeneration & 2) != 0; }
  // Mirrored in y by the text's or its style's generation.
  bool UpsideDown() const;
  const TCADPoint3D& Extrusion() const { return FExtrusion; }

  Single Rotation = 0;       // degrees (50)
  Single WidthFactor = 1;    // (41)
  Byte HAlign = 0;           // (72) 0 left, 1 center, 2 right, 3 aligned, 4 middle, 5 fit
  Byte VAlign = 0;           // (73) 0 baseline, 1 bottom, 2 middle, 3 top; fragments 4, 5

  // Results of finishing.
  const WideString& UnicodeText() const { return FUnicodeText; }
  const TCADMatrix4x3& TextMatrix() const { return FTextMatrix; }
  const TCADMatrix4x3& GDITextMatrix() const { return FTextMatrix; }
  bool GenerationInMatrix() const { return FMatrixBuilt; }
  // The aligned insertion point (world coordinates).
  const TCADPoint3D& TextOrigin() const { return FTextOrigin; }
  // Height, width factor and rotation as drawn: an aligned text's height
  // and a fit text's width factor follow from its two points.
  Double DrawnHeight() const { return FDrawnHeight; }
  Double DrawnWidthFactor() const { return FDrawnWidthFactor; }
  Double DrawnRotation() const { return FDrawnRotation; }
  TmvExtFont* Font() const { return FFont.get(); }
  bool IsTrueType() const { return FTrueType; }
  // The replacement that draws a formatted value; nullptr otherwise.
  TcdDXFMText* Replacement() const { return FReplacement.get(); }

  // Fragments of multi-line texts.
  bool IsMTextFragment() const { return FMTextFragment; }
  void SetMTextFragment(bool Value);
  TMTextFragmentFormat* FragmentFormat() const { return FFormat.get(); }
  const std::string& FragmentFontFile() const { return FFragmentFontFile; }
  // Reads one fragment of Text from Position (0-based, advanced past what
  // it took): clears the value, builds it, applies the codes met and the
  // state of the stack's top fragment. Answers the number of line breaks
  // taken at the start. Every call takes at least one character.
  Integer ParseMTextFragment(const std::string& Text, size_t& Position,
                             const std::vector<std::unique_ptr<TcdDXFEntity>>& Fragments,
                             std::vector<Integer>& Stack);
  // Sets a fragment's value (its parser-made Unicode text is dropped).
  void SetFragmentValue(const std::string& Value);
  // Sets a fragment's value together with the Unicode text the parser made
  // for it (one 8-bit stand-in per UTF-16 unit).
  void SetFragmentUnicode(const std::string& Value, const WideString& Unicode);
  // A new fragment with this one's format (value and Unicode text copied,
  // line feed and stack kind 0).
  std::unique_ptr<TcdDXFText> CopyFragmentFormat() const;
  // The drawn width of Text in this text's font and size (after finishing).
  Double MeasureWidth(std::string_view Text) const;
  // The same for characters already in Unicode.
  Double MeasureWideWidth(const WideString& Text) const;

  // The anchor and alignment offset for a box of Height x Width (an
  // alignment helper of the readers' kind; the working values only).
  TCADPoint3D GetAlignedBasePoint(Double Height, Double Width, TCADPoint3D& Offset) const;

private:
  friend class TcdDXFMText;
  friend class TcdDXFAttdef;  // its tag text takes the tag as it stands
  void HandOver(TcdDXFConverter* Converter);
  void ChooseFont();
  void TakeStateOf(const TcdDXFText& Source);
  // Alignment of the measured width c: the text origin; may change the
  // drawn height, width factor and rotation.
  void Align(Double A, Double B, Double C, Double XMirror);
  WideString ToWide(std::string_view Bytes) const;

  // The bytes first (beside the public ones above), then the 4-byte and
  // the 8-byte values: a drawing holds a text object for every text,
  // attribute and line of a multi-line text, so padding counts.
  Byte FGeneration = 0;
  bool FMTextFragment = false;
  bool FParserUnicode = false;  // the parser built the Unicode text
  bool FBarUnderline = false;   // a fraction's bar is its only underline
  bool FMatrixBuilt = false;
  bool FTrueType = false;
  Integer FColor = CADColorByLayer;
  Single FObliqueAngle = 0;
  TCADBox3D FBox;
  TCADPoint3D FPoint1{CADUnsetCoordinate, CADUnsetCoordinate, 0};
  TCADPoint3D FExtrusion{0, 0, 1};
  TCADPoint3D FTextOrigin;
  TCADMatrix4x3 FTextMatrix;
  std::unique_ptr<TmvExtFont> FFont;
  std::unique_ptr<TcdDXFMText> FReplacement;
  std::unique_ptr<TMTextFragmentFormat> FFormat;
  TcdDXFStyle* FStyle = nullptr;
  std::string FTextString;
  WideString FUnicodeText;
  std::string FFragmentFontFile;
  Double FHeight = 0;
  Double FLineWeight = CADLineWeightByLayer;
  // Working values of one finishing.
  Double FDrawnHeight = 0;
  Double FDrawnWidthFactor = 1;
  Double FDrawnRotation = 0;
  Double FScale = 0;  // glyph units to drawing units
  TcdTextGlyph* FGlyphs = nullptr;
};

class TcdDXFMText : public TcdDXFInsert {
public:
  TcdDXFMText();
  ~TcdDXFMText() override;
  const char* ClassName() const override { return "TcdDXFMText"; }
  TCADEntityKind GetEntityKind() const override { return CADKindMText; }
  void FinishLoading(TcdDXFConverter* Converter) override;
  Double GetOwnLineWeight() const override { return FLineWeight; }
  void SetLineWeightHundredths(Integer Value) override;
  void AssignEntity(const TcdDXFEntity& Source) override;
  // "MTEXT", a blank and the text.
  std::string GetEntityName() const override;
  // Turns the insert and forgets the direction.
  void SetInsertRotation(Single Angle) override;

  TcdDXFStyle* Style() const { return FStyle; }
  void SetStyle(TcdDXFStyle* Value);
  Byte Attachment() const { return FAttachment; }
  void SetAttachment(Byte Value) { FAttachment = Value; }
  const TCADPoint3D& XDirection() const { return FDirection; }
  void SetXDirection(const TCADPoint3D& Value) { FDirection = Value; }
  bool DirectionSet() const;

  std::string Text;               // (3, 1)
  Double TextHeight = 0;          // (40)
  Single ReferenceWidth = 0;      // (41) 0: no wrapping
  Single LineSpacingFactor = 1;   // (44) kept, not used by the layout

  // The fragments (the private block's children).
  TcdDXFBlock* OwnBlock() const { return FOwnBlock.get(); }
  Integer FragmentCount() const;
  TcdDXFText* Fragment(Integer Index) const;

private:
  void AddFragment(std::unique_ptr<TcdDXFText> Fragment, TcdDXFConverter* Converter);
  void StackLayout(TcdDXFText* F, TcdDXFConverter* Converter, Double& X);
  void Wrap(TcdDXFConverter* Converter);
  void LayoutLines(TcdDXFConverter* Converter);
  void Justify();
  void ClearFragments();

  std::unique_ptr<TcdDXFBlock> FOwnBlock;
  Byte FAttachment = 1;
  TCADPoint3D FDirection{CADUnsetCoordinate, CADUnsetCoordinate, CADUnsetCoordinate};
  TcdDXFStyle* FStyle = nullptr;
};
