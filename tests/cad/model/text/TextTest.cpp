// Single-line texts: escape codes, font choice, the hand-over of formatted
// values, and where the text matrix puts the string for every alignment.
#include "tests/cad/model/text/TextTestSupport.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/fonts/ExtFonts.h"
#include "cad/model/fonts/TextGlyphs.h"
#include "platform/rtl/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

::testing::AssertionResult TextNear(const TCADPoint3D& A, const TCADPoint3D& B, Double Tolerance) {
  // Each coordinate is compared on its own, so the tolerance bounds a cube around B, not a sphere.
  // A coordinate that is not a number fails every comparison and so counts as not near.
  if (std::fabs(A.x - B.x) <= Tolerance && std::fabs(A.y - B.y) <= Tolerance && std::fabs(A.z - B.z) <= Tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << A.x << ", " << A.y << ", " << A.z << ") is not (" << B.x << ", "
                                       << B.y << ", " << B.z << ")";
}

std::string Utf8(const WideString& W) { return WideToUtf8(W); }

// The converted string counts only when ApplyTextEscapes sets Handled. Otherwise the raw value is
// decoded as UTF-8, so a table row that expects its text unchanged passes whether the call
// declines it or hands it back as it was.
WideString Escaped(const std::string& Value) {
  bool Handled = false;
  WideString W = ApplyTextEscapes(
      Value, [](std::string_view B) { return Utf8ToWide(B); }, Handled);
  return Handled ? W : Utf8ToWide(Value);
}

// The digits after the two percent signs are decimal and those after \U+ hexadecimal: %%065 and
// \U+0041 both give character 65, "A". A decimal code ends at three digits or at the first
// character that is no digit, so %%65x gives "A" and then "x".
TEST(TextEscapes, CodesAsOneTable) {
  const struct {
    const char* Value;
    const char* Shown;
  } Cases[] = {
      {"%%176", "\xC2\xB0"},           // the degree sign by its code
      {"%%065", "A"},                  // three digits as written, not "A5"
      {"%%0655", "A5"},                // at most three digits
      {"%%037", "%"},
      {"%%65x", "Ax"},
      {"abc%%", "abc"},                // a code without digits loses its two signs
      {"%%%", "%"},
      {"%%x", "x"},
      {"%%000a", "000a"},              // code 0: only the two signs go
      {"\\U+2205", "\xE2\x88\x85"},
      {"x\\U+0041\\U+0042y", "xABy"},
      {"\\U+00G1", "\\U+00G1"},        // not hexadecimal: as written, no character 0
      {"\\U+12", "\\U+12"},            // too short: as written
      {"\\M+1829F", "\xE3\x81\x81"},   // bytes 0x82 0x9F of code page 932
      {"\\M+1ZZZZ", "\\M+1ZZZZ"},
      {"plain text", "plain text"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Utf8(Escaped(C.Value)), C.Shown) << C.Value;
}

TEST(TextEscapes, LetterCodesOfTheValueAndTheHandOver) {
  TTextDrawing D;
  auto Degree = D.Text("20%%d");
  // The letter code is already a single byte, B0, once the value is set. FinishLoading then makes
  // the Unicode text from it, where the same sign takes two bytes in UTF-8.
  EXPECT_EQ(Degree->TextString(), "20\xB0");
  Degree->FinishLoading(&D.Converter);
  EXPECT_EQ(Utf8(Degree->UnicodeText()), "20\xC2\xB0");
  EXPECT_FALSE(Degree->Replacement());

  // The diameter sign and the underline switches are drawn by a hidden
  // multi-line text, whose box is the text's.
  for (const char* Value : {"%%c30", "a\\U+2205", "%%uAB%%u cd", "%%oover"}) {
    auto T = D.Text(Value);
    T->FinishLoading(&D.Converter);
    // An assertion that ends the test, since the replacement is dereferenced just below.
    ASSERT_TRUE(T->Replacement()) << Value;
    TCADBox3D Box, Replaced;
    T->GetEntityBox(Box);
    T->Replacement()->GetEntityBox(Replaced);
    EXPECT_FALSE(IsEmptyBox(Box)) << Value;
    EXPECT_EQ(Box, Replaced) << Value;
  }
  auto Under = D.Text("%%uAB%%u cd");
  Under->FinishLoading(&D.Converter);
  TcdDXFMText* R = Under->Replacement();
  // The second switch ends the underline, so the value splits into "AB" and " cd", and only the
  // first carries the style bit.
  ASSERT_EQ(R->FragmentCount(), 2);
  EXPECT_EQ(R->Fragment(0)->TextString(), "AB");
  EXPECT_TRUE(R->Fragment(0)->Font()->MvStyle() & MvBit(fmUnderline));
  EXPECT_FALSE(R->Fragment(1)->Font()->MvStyle() & MvBit(fmUnderline));
  // It stands on the text's base point, as the text would.
  EXPECT_TRUE(TextNear(TransformPoint3D(R->Fragment(0)->TextOrigin(), R->BlockMatrix()), {0, 0, 0}, 1e-9));
  auto Diameter = D.Text("%%c30");
  Diameter->FinishLoading(&D.Converter);
  // The sign is drawn from another face than the digits, so "30" cannot share its fragment.
  ASSERT_GE(Diameter->Replacement()->FragmentCount(), 2);
  EXPECT_EQ(Diameter->Replacement()->Fragment(0)->Font()->Name(), "Symbol");
  EXPECT_EQ(Diameter->Replacement()->Fragment(0)->TextString(), "\xC6");
}

TEST(TextFonts, StyleFilesGiveFaces) {
  const struct {
    const char* File;
    const char* Face;
  } Cases[] = {{"txt.shx", "txt"}, {"ROMANS.SHX", "ROMANS"}, {"modern.fon", "Arial"}, {"MODERN.FON", "Arial"},
               {"", "Arial"}, {"arial.ttf", "Arial"}};
  for (const auto& C : Cases) {
    // A fresh drawing for each row, because the row changes the style in place.
    TTextDrawing D;
    D.Style->FontFile = C.File;
    // The support drawing sets "Arial" here. Emptied, it leaves the file name as the style's only
    // hint of a face: an .shx file gives its name without the extension, in the case it was
    // written.
    D.Style->FontFaceName = "";
    auto T = D.Text("Label");
    T->FinishLoading(&D.Converter);
    EXPECT_EQ(T->Font()->Name(), C.Face) << C.File;
    TCADBox3D Box;
    T->GetEntityBox(Box);
    EXPECT_GT(Box.x2 - Box.x1, 1.0) << C.File;  // measured in the substitute face
  }
}

TEST(TextFonts, BlankValuesHaveNoBox) {
  TTextDrawing D;
  for (const char* Value : {"", "   "}) {
    auto T = D.Text(Value);
    T->FinishLoading(&D.Converter);
    TCADBox3D Box;
    T->GetEntityBox(Box);
    EXPECT_TRUE(IsEmptyBox(Box)) << "'" << Value << "'";
  }
}

// --- Geometry -------------------------------------------------------------------------------

struct TVariant {
  const char* Name;
  Single Rotation;
  Byte Generation;
  TCADPoint3D Extrusion;
};

constexpr TVariant Variants[] = {
    {"upright", 0, 0, {0, 0, 1}},
    {"rotated 30", 30, 0, {0, 0, 1}},
    {"backward", 0, 2, {0, 0, 1}},
    {"upside down", 0, 4, {0, 0, 1}},
    {"backward rotated", 30, 2, {0, 0, 1}},
    {"extrusion -z", 0, 0, {0, 0, -1}},
    {"extrusion -z rotated", 30, 0, {0, 0, -1}},
};

// Works on its own copy of P, as the conversion changes the point in place. With the normal (0, 0,
// -1) the plane's x axis points the other way, so (10, 5, 0) becomes (-10, 5, 0).
TCADPoint3D World(TCADPoint3D P, const TCADPoint3D& Extrusion) {
  OCSToWorldPoint(P, Extrusion);
  return P;
}

TCADPoint3D Mid(const TCADPoint3D& A, const TCADPoint3D& B) {
  return {(A.x + B.x) / 2, (A.y + B.y) / 2, (A.z + B.z) / 2};
}


// The string's glyph extent (glyph units) from the shared glyph set of the
// text's face: the matrix alone then says where the text lies.
struct TGlyphExtent {
  Double Left = 0, Right = 0, Height = 0;
};

TGlyphExtent ExtentOf(const TcdDXFText& T) {
  TcdContainerOfTextGlyphs& C = CADGlyphContainer();
  const TcdTextGlyph* Set = C.ItemGlyphs(C.IndexOfFont(T.Font()->Name(), T.Font()->MvStyle()));
  EXPECT_TRUE(Set);
  // EXPECT_TRUE only records the failure, and the ASSERT forms cannot be used in a function that
  // returns a value, so a missing set has to leave here before it is dereferenced.
  if (!Set) return {};
  const TCADBox3D B = Set->MeasureTextBox(T.TextString(), T.UnicodeText(), IdentityMatrix4x3());
  // Left and Right come from this string, but Height is the font's whole cell in glyph units, the
  // same for every string of the face.
  return {B.x1, B.x2, CADGlyphCellHeight / Set->UnitFactor()};
}

TEST(TextGeometry, AlignmentPointsForEveryPlacement) {
  TTextDrawing D;
  const Double H = 2.5;
  const TCADPoint3D Base{3, 4, 0};
  for (const TVariant& V : Variants) {
    for (Byte Align : {Byte(1), Byte(2), Byte(4), Byte(3), Byte(5)}) {
      const std::string What = std::string(V.Name) + ", alignment " + std::to_string(Align);
      auto T = D.Text("SURVEY 12", H);
      T->SetBasePoint(Base);
      // At 30 degrees the second point of an aligned or fit text is about (28.98, 19, 0).
      const Double A = DegreesToRadians(V.Rotation);
      // Aligned and fit texts run to a second point 30 units along their
      // direction; the others are placed at it.
      const TCADPoint3D P1 = (Align == 3 || Align == 5) ? TCADPoint3D{Base.x + 30 * std::cos(A), Base.y + 30 * std::sin(A), 0}
                                                         : TCADPoint3D{10, 5, 0};
      T->SetPoint1(P1);
      T->SetExtrusionDir(V.Extrusion);
      T->Rotation = V.Rotation;
      T->SetGeneration(V.Generation);
      T->HAlign = Align;
      T->FinishLoading(&D.Converter);
      const TGlyphExtent G = ExtentOf(*T);
      const TCADMatrix4x3& M = T->TextMatrix();
      // These are the ends of the string's own baseline, not the leftmost and rightmost points: in
      // a backward text End still belongs to the last character.
      const TCADPoint3D Start = TransformPoint3D({G.Left, 0, 0}, M), End = TransformPoint3D({G.Right, 0, 0}, M);
      const TCADPoint3D Target = World(P1, V.Extrusion);
      const Double Tol = 1e-9 * H;
      switch (Align) {
        case 1: EXPECT_TRUE(TextNear(Mid(Start, End), Target, Tol)) << What; break;
        case 2: EXPECT_TRUE(TextNear(End, Target, Tol)) << What; break;
        case 4: {
          const TCADPoint3D Centre = TransformPoint3D({(G.Left + G.Right) / 2, G.Height / 2, 0}, M);
          EXPECT_TRUE(TextNear(Centre, Target, Tol)) << What;
          break;
        }
        default: {
          EXPECT_TRUE(TextNear(Start, World(Base, V.Extrusion), Tol)) << What;
          EXPECT_TRUE(TextNear(End, Target, Tol)) << What;
          // Aligned keeps the proportions (its height grows), fit the height.
          const TCADPoint3D Up = TransformPoint3D({0, G.Height, 0}, M);
          const Double Height = Distance3D(Up, TransformPoint3D({0, 0, 0}, M));
          // Drawing units per glyph unit along the baseline. Height / G.Height is the same scale
          // upwards, so a ratio of 1 means the letters are not stretched.
          const Double Along = Distance3D(End, Start) / (G.Right - G.Left);
          if (Align == 5) {
            EXPECT_NEAR(Height, H, Tol) << What;
          } else if (Align == 3) {
            EXPECT_NEAR(Along / (Height / G.Height), 1.0, 1e-9) << What;
          }
          break;
        }
      }
      // The entity box holds the string's box through the matrix.
      TCADBox3D Box;
      T->GetEntityBox(Box);
      const TCADPoint3D Centre = TransformPoint3D({(G.Left + G.Right) / 2, 0, 0}, M);
      EXPECT_TRUE(Centre.x >= Box.x1 - Tol && Centre.x <= Box.x2 + Tol) << What;
    }
  }
}

TEST(TextGeometry, UnsetSecondPointDrawsLeftAligned) {
  TTextDrawing D;
  auto T = D.Text("LEFT");
  T->SetBasePoint({7, 8, 0});
  T->HAlign = 1;
  T->FinishLoading(&D.Converter);
  const TGlyphExtent G = ExtentOf(*T);
  // The left edge of the ink stands on the base point, not the glyph origin, hence G.Left rather
  // than 0.
  EXPECT_TRUE(TextNear(TransformPoint3D({G.Left, 0, 0}, T->TextMatrix()), {7, 8, 0}, 1e-12));
  EXPECT_EQ(T->HAlign, 1);  // kept as read
}

// Finishing must work from the values as read and not from its own earlier results, or a fit text
// would be scaled again each time.
TEST(TextGeometry, FinishingTwiceEqualsFinishingOnce) {
  TTextDrawing D;
  const struct {
    Byte HAlign, VAlign, Generation;
    const char* Value;
  } Cases[] = {{5, 2, 0, "FIT"}, {3, 0, 0, "ALIGNED"}, {1, 1, 0, "CENTER"}, {0, 0, 6, "%%uBOTH%%u"}, {2, 3, 6, "MIRRORED"}};
  for (const auto& C : Cases) {
    auto T = D.Text(C.Value);
    T->SetBasePoint({1, 2, 0});
    T->SetPoint1({21, 2, 0});
    T->HAlign = C.HAlign;
    T->VAlign = C.VAlign;
    T->Rotation = 10;
    T->SetGeneration(C.Generation);
    T->FinishLoading(&D.Converter);
    TCADBox3D First, Second;
    T->GetEntityBox(First);
    // Held as a copy: a reference could show the second run's matrix and compare it with itself.
    const TCADMatrix4x3 Matrix = T->TextMatrix();
    const Double Width = T->DrawnWidthFactor();
    T->FinishLoading(&D.Converter);
    T->GetEntityBox(Second);
    EXPECT_EQ(First, Second) << C.Value;
    EXPECT_EQ(Matrix, T->TextMatrix()) << C.Value;
    EXPECT_EQ(Width, T->DrawnWidthFactor()) << C.Value;
    // The width a fit text needs shows in DrawnWidthFactor, while the value read stays 1. Likewise
    // Rotation stays 10 although the two points lie on a horizontal line.
    EXPECT_EQ(T->WidthFactor, 1.0f) << C.Value;
    EXPECT_EQ(T->Rotation, 10.0f) << C.Value;
  }
}

TEST(TextEntity, AssignCopiesValuesAndDropsResults) {
  TTextDrawing D;
  auto Source = D.Text("%%uCOPY");
  Source->SetBasePoint({1, 1, 0});
  Source->FinishLoading(&D.Converter);
  ASSERT_TRUE(Source->Replacement());
  TcdDXFText Copy;
  Copy.AssignEntity(*Source);
  EXPECT_EQ(Copy.TextString(), Source->TextString());
  EXPECT_EQ(Copy.Style(), D.Style);
  EXPECT_FALSE(Copy.Replacement());
  EXPECT_TRUE(Copy.UnicodeText().empty());
  // The underline code is held as byte 1. The literal is split because "C" is a hexadecimal digit
  // and would otherwise be read as part of the escape.
  EXPECT_EQ(Copy.GetEntityName(), "TEXT \x01""COPY");
  // The copy carries no results, so it has to be finished itself before its box can match the
  // source's.
  Copy.FinishLoading(&D.Converter);
  TCADBox3D A, B;
  Source->GetEntityBox(A);
  Copy.GetEntityBox(B);
  EXPECT_EQ(A, B);
}

}  // namespace
