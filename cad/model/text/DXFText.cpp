/*
 * Turns the stored value of a single-line text into something drawable: UTF-16 characters, a set
 * of glyphs, a text matrix and a box. FinishLoading drives the work: it decodes escape codes,
 * chooses the font, measures the string in glyph space, lets Align find the origin and then
 * composes the matrix. Setters and AssignEntity only store input, so finishing has to run after
 * them and before drawing or measuring. Values with underline or overline switches or the diameter
 * sign leave this path early and are drawn by a multi-line replacement. Glyph sets come from a
 * container shared by font name and style, and the text holds only a plain pointer to its set.
 */
#include "cad/model/text/DXFText.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADText.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/fonts/ExtFonts.h"
#include "cad/model/fonts/TextGlyphs.h"
#include "cad/model/fonts/TrueTypeFonts.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsHexDigit(char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }

// Expects hex digits only; callers check with AllHex first. Setting bit 0x20 folds upper case into
// lower case, so "4A" gives 4 * 16 + 10 = 74.
Integer HexValue(std::string_view S) {
  Integer V = 0;
  for (char C : S) V = V * 16 + (C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10);
  return V;
}

bool AllHex(std::string_view S) {
  for (char C : S)
    if (!IsHexDigit(C)) return false;
  // An empty string is no number, although the loop finds nothing wrong with it.
  return !S.empty();
}

// Only S is converted to upper case, so Pattern must be given in upper case or it can never match.
bool ContainsUpper(std::string_view S, std::string_view Pattern) {
  return UpperCase(S).find(Pattern) != std::string::npos;
}

// Bold and italic as an installed entry names them ("Arial Bold (TrueType)").
TmvFontStyles EntryStyleBits(const std::string& Entry) {
  TmvFontStyles Style = 0;
  if (Entry.find(" Italic") != std::string::npos) Style |= MvBit(fmItalic);
  if (Entry.find(" Bold") != std::string::npos) Style |= MvBit(fmBold);
  return Style;
}

// Every code of the text has a glyph in the set already: building would only
// make a screen canvas and choose a font for nothing.
bool GlyphsPresent(const TcdTextGlyph& Set, const std::string& Text, const WideString& Wide) {
  // Wide text takes precedence: the bytes count only when there is none, the same choice
  // FinishLoading makes for what it measures.
  if (Wide.empty()) {
    for (char C : Text)
      if (!Set.GetGlyph(static_cast<Byte>(C))) return false;
    return true;
  }
  for (char16_t C : Wide)
    if (!Set.GetGlyph(C)) return false;
  return true;
}

TCADMatrix4x3 ScaleMatrix(Double X, Double Y) { return MakeScaleOffsetMatrix({X, Y, 1}, {0, 0, 0}); }

}  // namespace

Byte TrueTypeFileStyle(std::string_view FontFile) {
  return ContainsUpper(FontFile, ".TTF") ? EntryStyleBits(FontFaceNameOfFile(FontFile)) : 0;
}

WideString ApplyTextEscapes(std::string_view Value, const std::function<WideString(std::string_view)>& Convert,
                            bool& Handled) {
  WideString Out;
  Handled = false;
  size_t From = 0;
  for (;;) {
    const size_t U = Value.find("\\U+", From), M = Value.find("\\M+", From), P = Value.find("%%", From);
    // npos is the largest size_t, so the minimum is the nearest code, and it is npos only when
    // none of the three is left.
    const size_t At = std::min({U, M, P});
    if (At == std::string_view::npos) break;
    Handled = true;
    Out += Convert(Value.substr(From, At - From));
    if (At == P) {
      // The code is the digits as written, up to three: "%%065" is "A".
      size_t Digits = 0;
      while (Digits < 3 && At + 2 + Digits < Value.size() && Value[At + 2 + Digits] >= '0' &&
             Value[At + 2 + Digits] <= '9')
        ++Digits;
      Integer Code = 0;
      for (size_t I = 0; I < Digits; ++I) Code = Code * 10 + (Value[At + 2 + I] - '0');
      // Covers both "%%" without digits and a code of zero: "%%x" leaves "x" and "%%000" leaves
      // "000". Moving on by two keeps the loop advancing.
      if (Code == 0) {
        From = At + 2;  // only the two percent signs go
        continue;
      }
      Out += static_cast<char16_t>(Code);
      From = At + 2 + Digits;
    } else if (At == U) {
      // Near the end of the value substr returns fewer than four characters, hence the size test.
      // "\U+00B0" takes seven characters and yields the single unit 0x00B0.
      const std::string_view Hex = Value.substr(At + 3, 4);
      if (Hex.size() == 4 && AllHex(Hex)) {
        Out += static_cast<char16_t>(HexValue(Hex));
        From = At + 7;
      } else {
        // Not a code: shown as written rather than as the character 0.
        Out += u"\\U+";
        From = At + 3;
      }
    } else {
      // One decimal digit, then two bytes in hex: "\M+182A0" passes 0x82, 0xA0 and the digit 1. A
      // malformed code or a conversion answering 0 leaves C at 0, and the text is then shown as
      // written.
      const std::string_view Code = Value.substr(At + 3, 5);
      char16_t C = 0;
      if (Code.size() == 5 && Code[0] >= '0' && Code[0] <= '9' && AllHex(Code.substr(1)))
        C = DoubleByteCharToWide(static_cast<Byte>(HexValue(Code.substr(1, 2))),
                                 static_cast<Byte>(HexValue(Code.substr(3, 2))), Code[0] - '0');
      if (C != 0) {
        Out += C;
        From = At + 8;
      } else {
        Out += u"\\M+";
        From = At + 3;
      }
    }
  }
  // The tail after the last code is added only if there was a code; otherwise Out stays empty and
  // the caller converts the whole value.
  if (Handled) Out += Convert(Value.substr(From));
  return Out;
}

// --- TcdDXFText -------------------------------------------------------------------------------

TcdDXFText::TcdDXFText() : FFont(std::make_unique<TmvExtFont>()) {
  FFont->SetName("Arial");
  FFont->SetColor(CADColorByLayer);
  InitEmptyBox(FBox);
  FTextMatrix = IdentityMatrix4x3();
}

TcdDXFText::~TcdDXFText() = default;

bool TcdDXFText::Point1Set() const { return FPoint1.x != CADUnsetCoordinate && FPoint1.y != CADUnsetCoordinate; }

bool TcdDXFText::UpsideDown() const {
  // The flags are joined by OR, so a text cannot switch off the mirroring its style asks for.
  const Byte G = FStyle ? static_cast<Byte>(FGeneration | FStyle->Generation) : FGeneration;
  return (G & 4) != 0;
}

void TcdDXFText::SetExtrusionDir(const TCADPoint3D& Point) {
  // A NaN fails the comparison and an overflowing square is infinite, so both end in the default
  // direction. An accepted direction is kept at its given length, not normalized.
  const Double L = Point.x * Point.x + Point.y * Point.y + Point.z * Point.z;
  FExtrusion = (L > 0 && std::isfinite(L)) ? Point : TCADPoint3D{0, 0, 1};
}

void TcdDXFText::SetColorCode(Integer Value) {
  FColor = Value;
  FFont->SetColor(Value);
}

void TcdDXFText::SetLineWeightHundredths(Integer Value) {
  // With a stored weight of 0, a value of 25 becomes 0.25; a later call then changes nothing, as
  // the weight is no longer 0.
  if (FLineWeight == 0) FLineWeight = Value / 100.0;
}

void TcdDXFText::SetTextString(const std::string& Value) {
  FTextString = ReplaceTextControlCodes(Value);
  FUnicodeText.clear();
  FParserUnicode = false;
}

// Unlike SetTextString, this stores the value as given, without replacing control codes.
void TcdDXFText::SetFragmentValue(const std::string& Value) {
  FTextString = Value;
  FUnicodeText.clear();
  FParserUnicode = false;
}

void TcdDXFText::SetFragmentUnicode(const std::string& Value, const WideString& Unicode) {
  FTextString = Value;
  FUnicodeText = Unicode;
  // An empty Unicode text clears the flag, and FinishLoading then derives the characters from
  // Value as for any other text.
  FParserUnicode = !Unicode.empty();
}

void TcdDXFText::SetMTextFragment(bool Value) {
  FMTextFragment = Value;
  // The format is created once and survives switching the flag off, so pointers from
  // FragmentFormat stay valid across repeated calls.
  if (Value && !FFormat) FFormat = std::make_unique<TMTextFragmentFormat>();
}

void TcdDXFText::SetStyle(TcdDXFStyle* Value) {
  if (!Value) return;
  FStyle = Value;
  Value->UsedByText = true;
  std::string Face = Value->FontFaceName;
  // Everything from the first dot goes: "romans.shx" becomes "romans".
  if (const size_t Dot = Face.find('.'); Dot != std::string::npos) Face.erase(Dot);
  FFont->SetName(Face);
  FTrueType = ContainsUpper(Value->FontFile, ".TTF");
  if (FMTextFragment) {
    if (FObliqueAngle == 0) FObliqueAngle = Value->ObliqueAngle;
    if (WidthFactor == 1) WidthFactor = Value->WidthFactor;
  }
}

std::string TcdDXFText::GetEntityName() const { return TcdDXFEntity::GetEntityName() + " " + FTextString; }

bool TcdDXFText::IterateForDrawing(TcdDXFConverter* Converter, const TcdSimpleCallback& OnSimple,
                                   const TcdCompositeCallback& OnComposite) {
  if (!IsInsideView(Converter)) return false;
  // The replacement reports its own entities to the callbacks; this text is then not passed to
  // OnSimple itself.
  if (FReplacement) return FReplacement->IterateForDrawing(Converter, OnSimple, OnComposite);
  return OnSimple ? OnSimple(this) : false;
}

void TcdDXFText::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFCustomVertex::AssignEntity(Source);
  const auto* S = dynamic_cast<const TcdDXFText*>(&Source);
  if (!S || S == this) return;
  FExtrusion = S->FExtrusion;
  FFont->Assign(S->FFont.get());
  FColor = S->FColor;
  HAlign = S->HAlign;
  FHeight = S->FHeight;
  FMTextFragment = S->FMTextFragment;
  if (S->FFormat) FFormat = std::make_unique<TMTextFragmentFormat>(*S->FFormat);
  FTextMatrix = S->FTextMatrix;
  FObliqueAngle = S->FObliqueAngle;
  FPoint1 = S->FPoint1;
  Rotation = S->Rotation;
  WidthFactor = S->WidthFactor;
  // SetStyle ignores null, so without this line a source that has no style would leave the old one
  // in place.
  FStyle = nullptr;
  // The setter would take a fragment's oblique angle and width factor from
  // the style; the copied ones are already the fragment's own.
  const Single Oblique = FObliqueAngle, Width = WidthFactor;
  SetStyle(S->FStyle);
  FObliqueAngle = Oblique;
  WidthFactor = Width;
  // Must follow SetStyle, which sets the flag from the style's font file and would overwrite the
  // copied one.
  FTrueType = S->FTrueType;
  FFragmentFontFile = S->FFragmentFontFile;
  FTextString = S->FTextString;
  FGeneration = S->FGeneration;
  FLineWeight = S->FLineWeight;
  VAlign = S->VAlign;
  // The replacement belongs to the old value. FinishLoading makes a new one if the copied value
  // needs it, and rebuilds the Unicode text too.
  FReplacement.reset();
  FUnicodeText.clear();
  FParserUnicode = false;
}

WideString TcdDXFText::ToWide(std::string_view Bytes) const {
  // Plain ASCII reads the same in every code page a drawing names.
  if (std::all_of(Bytes.begin(), Bytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
    return WideString(Bytes.begin(), Bytes.end());
  // Without a converter the page is 0. The converter's own conversion is tried first, and an empty
  // answer falls through to the general one below.
  const Integer Page = FConverter ? FConverter->CodePage() : 0;
  if (Page != 0) {
    WideString W = FConverter->SingleByteToWide(Page, std::string(Bytes));
    if (!W.empty()) return W;
  }
  return CodePageToWide(Bytes, Page);
}

void TcdDXFText::HandOver(TcdDXFConverter* Converter) {
  Single Turned = Rotation;
  // Drawn through the replacement, a text mirrored both ways is the text
  // turned by half a circle.
  if (Backward() && UpsideDown()) Turned = Turned > 180 ? Turned - 180 : Turned + 180;
  FReplacement = std::make_unique<TcdDXFMText>();
  TcdDXFMText* R = FReplacement.get();
  if (Converter && Converter->OnEntityCreated) Converter->OnEntityCreated(R);
  R->SetStyle(FStyle);
  R->SetScale({WidthFactor, 1, 1});
  // The base point is stored in the plane of the extrusion; the replacement is given the world
  // point.
  TCADPoint3D P = FBasePoint;
  OCSToWorldPoint(P, FExtrusion);
  R->SetBasePoint(P);
  R->SetExtrusionDir(FExtrusion);
  R->SetInsertRotation(Turned);
  R->SetColorCode(FColor);
  R->TextHeight = FHeight;
  R->SetEntityLayer(FLayer);
  R->SetAttachment(10);
  R->Text = FTextString;
  R->SetLineWeight(FLineWeight);
  // Finishing comes after all the setters because it lays out the fragments from them, and before
  // the box is read, since this text takes over the replacement's box as its own.
  R->FinishLoading(Converter);
  R->GetEntityBox(FBox);
}

void TcdDXFText::ChooseFont() {
  // A fragment goes by the name its font already carries, a single-line text by its style's font
  // file.
  const std::string Name = FMTextFragment ? FFont->Name() : (FStyle ? FStyle->FontFile : std::string());
  if (Name.empty()) {
    FFont->SetName("Arial");
    return;
  }
  if (ContainsUpper(Name, ".TTF")) {
    const std::string Entry = FontFaceNameOfFile(Name);
    if (Entry.empty()) return;  // keeps its name
    // Bits the font already has are kept and those of the installed entry added, so a bold font
    // with an italic entry ends up bold and italic.
    const auto Style = static_cast<TmvFontStyles>(FFont->MvStyle() | EntryStyleBits(Entry));
    const std::string Face = FStyle && !FStyle->FontFaceName.empty() ? FStyle->FontFaceName : StripFontStyleSuffix(Entry);
    FFont->SetName(Face);
    FFont->SetMvStyle(Style);
    return;
  }
  // Any other name of a fragment stands as it is; the rules for file extensions below apply to
  // single-line texts.
  if (FMTextFragment) return;
  const std::string Upper = UpperCase(Name);
  // The search runs on the upper-case copy, but the name is cut from the original, which keeps its
  // spelling.
  if (const size_t Shx = Upper.find(".SHX"); Shx != std::string::npos)
    FFont->SetName(Name.substr(0, Shx));
  else if (Upper.find(".FON") != std::string::npos)
    FFont->SetName("Arial");
  else
    FFont->SetName(Name);
}

void TcdDXFText::FinishLoading(TcdDXFConverter* Converter) {
  // Only Unicode text made by the parser for a fragment is input. Anything else is left from an
  // earlier finishing and must go, or a changed value would still show the old characters.
  if (!FMTextFragment || !FParserUnicode) {
    FUnicodeText.clear();
    FParserUnicode = false;
  }
  FReplacement.reset();
  FMatrixBuilt = false;
  FDrawnHeight = FHeight;
  FDrawnWidthFactor = WidthFactor;
  FDrawnRotation = Rotation;
  // Stays null on the early returns below, which makes the measuring methods answer 0.
  FGlyphs = nullptr;
  if (!FStyle && Converter) SetStyle(Converter->StyleByName("STANDARD"));
  if (Converter) Converter->CountCodePageLetters(FTextString);
  // Without a converter the one from an earlier finishing stays in use for code pages and layers.
  if (Converter) FConverter = Converter;

  const bool Switches = FTextString.find_first_of(std::string_view("\x01\x02\x03\x04", 4)) != std::string::npos;
  // A fragment is part of a multi-line text already: handing it over again
  // could repeat without end ("\S\U+2205" stays that value); its escape
  // codes are read below instead.
  if (!FMTextFragment && (FTextString.find("\\U+2205") != std::string::npos || Switches)) {
    InitEmptyBox(FBox);
    HandOver(FConverter);
    if (!FLayer && FConverter) FLayer = FConverter->LayerByName("0");
    return;
  }

  if (!FParserUnicode) {
    bool Handled = false;
    WideString W = ApplyTextEscapes(FTextString, [this](std::string_view B) { return ToWide(B); }, Handled);
    if (Handled) FUnicodeText = std::move(W);
  }
  // Without a second point there is nothing to align to, so the codes count as 0 (left, baseline)
  // for this run while the stored ones stay untouched.
  const bool Aligned = Point1Set();
  const Byte H = Aligned ? HAlign : 0, V = Aligned ? VAlign : 0;

  if (!FLayer && FConverter) FLayer = FConverter->LayerByName("0");
  InitEmptyBox(FBox);
  if (FTextString.empty() && FUnicodeText.empty()) return;
  // A single-line text of blanks ends here with an empty box and no matrix. A fragment of blanks
  // goes on and is measured.
  if (!FMTextFragment && Trim(FTextString).empty() && Trim(WideToUtf8(FUnicodeText)).empty()) return;

  // This one byte in the Symbol font stays a byte, so its glyph is looked up by the code 0xC6
  // itself and not by what the code page makes of it.
  if (FUnicodeText.empty() && !(FTextString == "\xC6" && FFont->Name() == "Symbol"))
    FUnicodeText = ToWide(FTextString);
  ChooseFont();

  // Measured and drawn: the Unicode text, else the value ("^ " loses its blank).
  std::string Narrow = FUnicodeText.empty() ? FTextString : std::string();
  // The search starts again after each removal, so "a^  b" with two blanks ends as "a^b". Each
  // pass shortens the string, which ends the loop.
  for (size_t At; (At = Narrow.find("^ ")) != std::string::npos;) Narrow.erase(At + 1, 1);

  TcdContainerOfTextGlyphs& Container = CADGlyphContainer();
  // Texts with the same font name and style share one set, so glyphs built for one serve the
  // others.
  const Integer Index = Container.IndexOfFont(FFont->Name(), FFont->MvStyle());
  FGlyphs = Index >= 0 ? Container.ItemGlyphs(Index) : Container.AddFont(FFont.get());
  if (!GlyphsPresent(*FGlyphs, Narrow, FUnicodeText)) FGlyphs->BuildGlyphs(Narrow, FUnicodeText, FFont.get());

  // Mirrors: the text's own generation or its style's.
  const bool Back = Backward() || (FStyle && FStyle->Backward());
  const Double XMirror = Back ? -1 : 1, YMirror = UpsideDown() ? -1 : 1;
  FMatrixBuilt = true;

  // The string's width at the stored size decides the alignment; the
  // matrix is then built at the drawn size.
  FScale = FHeight * FGlyphs->UnitFactor() / CADGlyphCellHeight;
  auto Base = [this](Double Scale, Double Width) {
    TCADMatrix4x3 M = IdentityMatrix4x3();
    if (FObliqueAngle != 0 && std::fabs(Width) > 1e-6) {
      // The shear comes before the scaling in x, so dividing by the width factor keeps the slant
      // independent of it: at 45 degrees and width 2 the shear is 0.5, and a point one unit up
      // moves by 0.5 * 2 = 1 unit at scale 1.
      const Double Shear = std::tan(DegToRad(static_cast<Double>(FObliqueAngle))) / Width;
      // An angle near 90 degrees would stretch the box almost without limit; such a text is drawn
      // upright.
      if (std::isfinite(Shear) && std::fabs(Shear) < 1e6) M.M[1][0] = Shear;
    }
    return MultiplyAffine(M, ScaleMatrix(Scale * Width, Scale));
  };
  // One pass over the string: the glyph-space box goes through each matrix.
  const TCADBox3D Local = FGlyphs->MeasureTextBox(Narrow, FUnicodeText, IdentityMatrix4x3());
  auto Through = [&Local](const TCADMatrix4x3& M) {
    TCADBox3D B = Local;
    if (IsEmptyBox(B)) return B;
    TransformBoxByMatrix(B, M);
    B.z1 = B.z2 = M.M[3][2];
    return B;
  };
  TCADBox3D Box = Through(Base(FScale, WidthFactor));
  Double W = IsEmptyBox(Box) ? 0 : Box.x2 - Box.x1;
  // Leaves the width at factor 1, which Align expects and multiplies by the factor itself. A
  // factor near zero is not divided out.
  if (std::fabs(WidthFactor) > 1e-6) W /= WidthFactor;

  // Alignment with the values as read, then the drawn values.
  FDrawnHeight = FHeight;
  FDrawnWidthFactor = WidthFactor;
  FDrawnRotation = Rotation;
  const Byte KeptH = HAlign, KeptV = VAlign;
  // Align reads the members, so the codes in effect are put there for the call and the stored ones
  // put back after it; otherwise a second finishing would start from other values.
  HAlign = H;
  VAlign = V;
  Align(FHeight, YMirror * FHeight, XMirror * W, XMirror);
  HAlign = KeptH;
  VAlign = KeptV;

  // Computed again because Align may have changed the drawn height. MeasureWideWidth uses this
  // scale later.
  const Double DrawnScale = FDrawnHeight * FGlyphs->UnitFactor() / CADGlyphCellHeight;
  FTextMatrix = Base(DrawnScale, FDrawnWidthFactor);
  FScale = DrawnScale;
  // Mirrored in the text's own plane, then turned and set into the plane of
  // its extrusion.
  FTextMatrix = MultiplyAffine(FTextMatrix, ScaleMatrix(XMirror, YMirror));
  {
    // The drawn rotation in full precision (a fit text's comes from its points).
    Double Sin = 0, Cos = 0;
    SinCos(DegToRad(FDrawnRotation), Sin, Cos);
    TCADMatrix4x3 Turn = IdentityMatrix4x3();
    // Points are row vectors here, with the translation in row 3, so this layout turns
    // counterclockwise and each further step is multiplied on the right.
    Turn.M[0][0] = Cos;
    Turn.M[0][1] = Sin;
    Turn.M[1][0] = -Sin;
    Turn.M[1][1] = Cos;
    FTextMatrix = MultiplyAffine(FTextMatrix, Turn);
  }
  FTextMatrix = MultiplyAffine(FTextMatrix, ExtrusionMatrix(FExtrusion, 0));
  // Set last and directly: the origin is already in world coordinates, and an earlier translation
  // would be turned along with the rest.
  FTextMatrix.M[3][0] = FTextOrigin.x;
  FTextMatrix.M[3][1] = FTextOrigin.y;
  FTextMatrix.M[3][2] = FTextOrigin.z;
  FBox = Through(FTextMatrix);
}

// B is the height, negative when upside down; C is the width at factor 1, negative when mirrored
// in x. Sets FTextOrigin and, for aligned and fit texts, the drawn values.
void TcdDXFText::Align(Double, Double B, Double C, Double XMirror) {
  TCADPoint3D Offset{0, 0, 0};
  TCADPoint3D Anchor = (HAlign != 0 || VAlign != 0) ? FPoint1 : FBasePoint;
  constexpr Double Sign = -1;
  switch (HAlign) {
    case 1:
    // A width of 10 at factor 0.8 shifts by -4. Mirrored, C is -10 and the shift is +4, because
    // the text then runs towards -x.
    case 4: Offset.x = C * Sign * WidthFactor / 2; break;
    case 2:
      // C is negative without a mirror when the width factor is negative. The glyphs then already
      // run leftwards from the anchor, so a right-aligned text needs no shift.
      if (!(C < 0 && XMirror > 0)) Offset.x = C * Sign * WidthFactor;
      break;
    default: break;
  }
  if ((HAlign == 3 || HAlign == 5) && std::fabs(C) > 1e-12) {
    Anchor = FBasePoint;
    const Double Dx = FPoint1.x - FBasePoint.x, Dy = FPoint1.y - FBasePoint.y;
    const Double Length = std::sqrt(Dx * Dx + Dy * Dy);
    // If the two points coincide, there is no direction or length to fit, and the stored height,
    // width factor and rotation remain.
    if (Length > 0) {
      // With points 30 apart and C = 20, M is 1.5: a fit text gets width factor 1.5, while an
      // aligned text of factor 0.5 grows by F = 3, as 20 * 0.5 * 3 = 30.
      const Double M = Length / std::fabs(C);
      // The text runs from the first point to the second: an aligned text
      // keeps its proportions (height and width grow together), a fit text
      // its height.
      if (HAlign == 3) {
        const Double F = std::fabs(WidthFactor) > 1e-6 ? M / std::fabs(WidthFactor) : M;
        FDrawnHeight = FHeight * F;
        // The vertical offset below must follow the enlarged height.
        B *= F;
      } else {
        FDrawnWidthFactor = M;
      }
      Double Angle = RadToDeg(std::atan2(Dy, Dx));
      // Mirrored, the text runs along -x: turned by half a circle it runs
      // from the first point to the second too.
      if (XMirror < 0) Angle += 180;
      FDrawnRotation = Angle;
    }
  }
  switch (VAlign) {
    case 0: Offset.y = 0; break;
    // Raises the baseline by a third of the height, leaving room for descenders: height 3 gives
    // +1, where top alignment gives -3. Upside down, B is negative and the offsets change sides.
    case 1: Offset.y = B / 3; break;
    case 2: Offset.y = -B / 2; break;
    case 3:
    case 4: Offset.y = -B; break;
    default: Offset.y = 0; break;
  }
  // The middle of an upside-down text lies below its baseline: halved as
  // mirrored, like the vertical codes.
  if (HAlign == 4) Offset.y = -B / 2;
  // Uses the drawn rotation, which an aligned or fit text has just taken from its two points. The
  // offset lies along the text, so it has to be turned before it is added.
  const TCADPoint3D Turned = RotatePointXY(Offset, FDrawnRotation);
  TCADPoint3D Origin{Anchor.x + Turned.x, Anchor.y + Turned.y, Anchor.z};
  if (IsNonDefaultExtrusion(FExtrusion)) OCSToWorldPoint(Origin, FExtrusion);
  FTextOrigin = Origin;
}

// Offset is written only for codes that need a shift: left alignment leaves x and top alignment
// leaves y as passed in, so the caller has to initialize it.
TCADPoint3D TcdDXFText::GetAlignedBasePoint(Double Height, Double Width, TCADPoint3D& Offset) const {
  TCADPoint3D Anchor = (HAlign != 0 || VAlign != 0) ? FPoint1 : FBasePoint;
  if (HAlign == 1 || HAlign == 4) Offset.x = -Width / 2;
  if (HAlign == 2) Offset.x = -Width;
  if (Width > 1e-6 && (HAlign == 3 || HAlign == 5)) Anchor = FBasePoint;
  switch (VAlign) {
    case 0: Offset.y = 0.8 * Height; break;
    case 1: Offset.y = Height; break;
    case 2: Offset.y = Height / 2; break;
    default: break;
  }
  if (HAlign == 4) Offset.y = Height / 2;
  return Anchor;
}

Double TcdDXFText::MeasureWidth(std::string_view Text) const {
  if (!FGlyphs || Text.empty()) return 0;
  return MeasureWideWidth(ToWide(Text));
}

Double TcdDXFText::MeasureWideWidth(const WideString& W) const {
  if (!FGlyphs || W.empty()) return 0;
  Double Advance = 0;
  bool Missing = false;
  for (char16_t C : W) {
    const TcdGlyph* G = FGlyphs->GetGlyph(C);
    if (!G) {
      Missing = true;
      break;
    }
    // Widths are summed in glyph units and scaled once at the end: 50 units at scale 0.1 and
    // factor 0.8 give 4.
    Advance += G->Right - G->Left;
  }
  if (Missing) {
    // Although the method is const, this adds to the shared glyph set. The sum then starts again
    // from zero, as the first pass stopped midway, and characters still without a glyph count as
    // no width.
    FGlyphs->BuildGlyphs({}, W, FFont.get());
    Advance = 0;
    for (char16_t C : W)
      if (const TcdGlyph* G = FGlyphs->GetGlyph(C)) Advance += G->Right - G->Left;
  }
  return Advance * FScale * std::fabs(FDrawnWidthFactor);
}
