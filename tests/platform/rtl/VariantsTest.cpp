/*
 * Checks a value type that remembers which kind of data it holds. A Variant takes its kind from
 * the C++ type it is built from; the As methods and VarAsType then convert it, or raise
 * EVariantError. Arrays are variants too, with their own bounds for each dimension. Text
 * conversions depend on the global FormatSettings, so the fixture gives each test the defaults and
 * puts the old settings back afterwards.
 */
#include "platform/rtl/Variants.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Conversions read and write numbers and dates with the process-wide settings.
class VariantTest : public ::testing::Test {
protected:
  void SetUp() override {
    FSaved = FormatSettings;
    FormatSettings = TFormatSettings{};
  }
  // Runs after a failed test as well, so a changed separator cannot leak into the next one.
  void TearDown() override { FormatSettings = FSaved; }

private:
  TFormatSettings FSaved;
};

// Gives the message of the EVariantError that Action raises. If nothing is raised, the fixed text
// matches no expected message, so the case fails visibly.
std::string ErrorOf(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const EVariantError& E) {
    return E.Message();
  }
  return "(no error)";
}

}  // namespace

TEST_F(VariantTest, KindsFollowTheStoredType) {
  // Each integer width keeps its own kind instead of widening to Integer. Currency counts
  // ten-thousandths, so 15000 stands for 1.5. For an array the kind is the varArray flag combined
  // with the element kind.
  const struct { Variant V; TVarType Type; } Cases[] = {
      {Unassigned, varEmpty},          {Null, varNull},
      {Variant(ShortInt(-5)), varShortInt}, {Variant(Byte(5)), varByte},
      {Variant(SmallInt(5)), varSmallint},  {Variant(Word(5)), varWord},
      {Variant(5), varInteger},        {Variant(5u), varLongWord},
      {Variant(Int64(5)), varInt64},   {Variant(1.5f), varSingle},
      {Variant(1.5), varDouble},       {Variant(Currency::FromScaled(15000)), varCurrency},
      {VarFromDateTime(2.5), varDate}, {Variant("x"), varUString},
      {Variant(std::string("x")), varUString}, {Variant(u"x"), varOleStr},
      {Variant(true), varBoolean},     {VarArrayOf({1, 2}), TVarType(varArray | varVariant)}};
  for (const auto& C : Cases) EXPECT_EQ(VarType(C.V), C.Type) << VarTypeAsText(C.Type);
  // A default Variant is Unassigned, which is a different state from Null.
  EXPECT_TRUE(VarIsEmpty(Variant()));
  EXPECT_TRUE(VarIsNull(Null));
  EXPECT_FALSE(VarIsNull(Unassigned));
  EXPECT_EQ(Variant(u"Grüße \U0001F600").AsString(), "Grüße \U0001F600");
}

TEST_F(VariantTest, ToStringTable) {
  // A Double shows at most 15 significant digits: 123456789012345 fits, while 1e15 would need 16
  // and takes an exponent. A Single is rounded to its own precision, so 0.1f does not show the
  // digits it gains as a Double. A date at midnight has no time part.
  const struct { Variant V; const char* Text; } Cases[] = {
      {Unassigned, ""},
      {Variant(-42), "-42"},
      {Variant(1.5), "1.5"},
      {Variant(-2.5), "-2.5"},
      {Variant(1.0 / 3), "0.333333333333333"},
      {Variant(0.1f), "0.1"},
      {Variant(1e15), "1E15"},
      {Variant(123456789012345.0), "123456789012345"},
      {Variant(0.0001), "0.0001"},
      {Variant(0.00001), "1E-5"},
      {Variant(-1.5e-7), "-1.5E-7"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(Currency::FromScaled(123450)), "12.345"},
      {Variant(Currency::FromScaled(-1)), "-0.0001"},
      {VarFromDateTime(EncodeDate(2024, 3, 5)), "3/5/2024"},
      {VarFromDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 0, 0)), "3/5/2024 2:07:00 PM"}};
  for (const auto& C : Cases) EXPECT_EQ(C.V.AsString(), C.Text) << VarTypeAsText(VarType(C.V));
  // The separator is looked up at each conversion, for writing and for reading alike.
  FormatSettings.DecimalSeparator = ',';
  EXPECT_EQ(Variant(1.5).AsString(), "1,5");
  EXPECT_EQ(Variant("2,5").AsDouble(), 2.5);
}

TEST_F(VariantTest, ToNumberTable) {
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. True counts as
  // -1. Text is read as a number first, so "1.5" becomes 2.
  const struct { Variant V; Integer Int; Double Dbl; } Cases[] = {
      {Variant(2.5), 2, 2.5},          {Variant(3.5), 4, 3.5},
      {Variant(-2.5), -2, -2.5},       {Variant("42"), 42, 42},
      {Variant(" $FF "), 255, NAN},    {Variant("1.5"), 2, 1.5},
      {Variant("-1e3"), -1000, -1000}, {Variant(true), -1, -1},
      {Variant(Currency::FromScaled(25000)), 2, 2.5},
      {Variant(Currency::FromScaled(35000)), 4, 3.5},
      {Unassigned, 0, 0},              {VarFromDateTime(45356.75), 45357, 45356.75}};
  for (const auto& C : Cases) {
    EXPECT_EQ(C.V.AsInteger(), C.Int) << C.V.AsString();
    // NAN in the table marks a row whose Double value is not checked; it could not serve as an
    // expected value, since NaN never equals itself.
    if (!std::isnan(C.Dbl)) {
      EXPECT_EQ(C.V.AsDouble(), C.Dbl) << C.V.AsString();
    }
  }
  EXPECT_EQ(Variant(Int64(1) << 40).AsInt64(), Int64(1) << 40);
  // Currency keeps four decimals: 1.23456 is 12345.6 ten-thousandths, rounded to 12346.
  EXPECT_EQ(Variant(1.23456).AsCurrency().Scaled, 12346);
  EXPECT_EQ(Variant(7).AsCurrency().Scaled, 70000);
}

TEST_F(VariantTest, ToBooleanAndDate) {
  // Text may be one of the two words, in either case and with blanks around it, or a number, where
  // anything but zero is true.
  const struct { Variant V; bool B; } Cases[] = {
      {Variant("true"), true}, {Variant(" FALSE "), false}, {Variant("0"), false},
      {Variant("2.5"), true},  {Variant(0), false},         {Variant(3), true},
      {Variant(0.0), false},   {Unassigned, false}};
  for (const auto& C : Cases) EXPECT_EQ(C.V.AsBoolean(), C.B) << C.V.AsString();
  // The default settings put the month first, so this is 5 March.
  EXPECT_EQ(Variant("3/5/2024").AsDateTime(), EncodeDate(2024, 3, 5));
  EXPECT_EQ(VarToDateTime(Variant(45351.5)), 45351.5);
  // A date is a count of days with the time as a fraction: 14:07 adds 847/1440 of a day.
  EXPECT_EQ(VarAsType(Variant("3/5/2024 14:07"), varDate).AsDouble(),
            EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
}

TEST_F(VariantTest, FailedConversionsNameBothTypes) {
  // The two messages differ in cause: "Could not convert" means the value has no meaning in the
  // target type, "Overflow" that it is a number out of range. NaN belongs to the first group. The
  // conversions sit in lambdas so that they run inside ErrorOf and not while the table is built.
  const struct { std::function<void()> Action; const char* Message; } Cases[] = {
      {[] { (void)Null.AsInteger(); },
       "Could not convert variant of type (Null) into type (Integer)"},
      {[] { (void)Null.AsString(); }, "Could not convert variant of type (Null) into type (String)"},
      {[] { (void)Variant("abc").AsDouble(); },
       "Could not convert variant of type (UnicodeString) into type (Double)"},
      {[] { (void)Variant(u"abc").AsInteger(); },
       "Could not convert variant of type (OleStr) into type (Integer)"},
      {[] { (void)Variant("maybe").AsBoolean(); },
       "Could not convert variant of type (UnicodeString) into type (Boolean)"},
      {[] { (void)Variant("x").AsDateTime(); },
       "Could not convert variant of type (UnicodeString) into type (Date)"},
      {[] { (void)Variant("1,5").AsDouble(); },
       "Could not convert variant of type (UnicodeString) into type (Double)"},
      {[] { (void)Variant("inf").AsDouble(); },
       "Could not convert variant of type (UnicodeString) into type (Double)"},
      {[] { (void)VarArrayOf({1}).AsInteger(); },
       "Could not convert variant of type (Array Variant) into type (Integer)"},
      {[] { (void)Variant(std::nan("")).AsInteger(); },
       "Could not convert variant of type (Double) into type (Integer)"},
      {[] { (void)Variant(3e9).AsInteger(); },
       "Overflow while converting variant of type (Double) into type (Integer)"},
      {[] { (void)Variant(Int64(1) << 40).AsInteger(); },
       "Overflow while converting variant of type (Int64) into type (Integer)"},
      {[] { (void)VarAsType(Variant(300), varByte); },
       "Overflow while converting variant of type (Integer) into type (Byte)"},
      {[] { (void)VarAsType(Variant(-1), varWord); },
       "Overflow while converting variant of type (Integer) into type (Word)"},
      {[] { (void)Variant(1e300).AsCurrency(); },
       "Overflow while converting variant of type (Double) into type (Currency)"}};
  for (const auto& C : Cases) EXPECT_EQ(ErrorOf(C.Action), C.Message);
  // VarToStr accepts Null, where AsString raises an error. The default in VarToStrDef is used for
  // Null, not for other values such as 3.
  EXPECT_EQ(VarToStr(Null), "");
  EXPECT_EQ(VarToStrDef(Null, "-"), "-");
  EXPECT_EQ(VarToStrDef(Variant(3), "-"), "3");
}

TEST_F(VariantTest, VarAsTypeKeepsTheTargetKind) {
  // The result keeps the narrow kind that was asked for and does not fall back to Integer.
  const Variant B = VarAsType(Variant("200"), varByte);
  EXPECT_EQ(VarType(B), varByte);
  EXPECT_EQ(B.AsInteger(), 200);
  // varString stays distinct from varUString, the kind a Variant gets when built from narrow text.
  EXPECT_EQ(VarType(VarAsType(Variant(7), varString)), varString);
  EXPECT_EQ(VarAsType(Variant(7), varString).AsString(), "7");
  EXPECT_EQ(VarType(VarAsType(Variant(1.5), varCurrency)), varCurrency);
  EXPECT_EQ(VarType(VarAsType(Variant(7), varSingle)), varSingle);
}

TEST_F(VariantTest, Comparison) {
  // vrNotEqual also covers pairs that have no order, such as Null and 0. The two values near 2^60
  // must be compared as integers, because a Double has 53 bits of precision and would make them
  // equal. Unassigned matches both 0 and "", but Null matches neither a number nor Unassigned's
  // default. Arrays are compared element by element, so 1 and 1.0 agree.
  const struct { Variant A, B; TVariantRelationship R; } Cases[] = {
      {Variant(1), Variant(1.0), vrEqual},
      {Variant(2), Variant(2.5), vrLessThan},
      {Variant(Int64(1) << 60), Variant((Int64(1) << 60) + 1), vrLessThan},
      {Variant("10"), Variant(10), vrEqual},
      {Variant("9"), Variant(10), vrLessThan},     // by value, not as text
      {Variant("9"), Variant("10"), vrGreaterThan},  // as text
      {Variant("abc"), Variant(1), vrNotEqual},
      {Variant("B"), Variant("a"), vrLessThan},
      {Null, Null, vrEqual},
      {Null, Variant(0), vrNotEqual},
      {Unassigned, Variant(0), vrEqual},
      {Unassigned, Variant(""), vrEqual},
      {Variant(false), Variant(true), vrLessThan},
      {Variant(Currency::FromScaled(15000)), Variant(1.5), vrEqual},
      {VarFromDateTime(2.0), Variant(2), vrEqual},
      {VarArrayOf({1, "x"}), VarArrayOf({1.0, "x"}), vrEqual},
      {VarArrayOf({1, "x"}), VarArrayOf({1, "y"}), vrNotEqual},
      {VarArrayOf({1}), Variant(1), vrNotEqual}};
  for (const auto& C : Cases) {
    EXPECT_EQ(VarCompareValue(C.A, C.B), C.R) << VarToStr(C.A) << " vs " << VarToStr(C.B);
  }
  EXPECT_TRUE(Variant(3) == 3);
  EXPECT_TRUE(Variant("a") != Variant("b"));
  EXPECT_TRUE(Variant(1) < Variant(2));
}

TEST_F(VariantTest, TwoDimensionalArrayWithNonZeroBounds) {
  // The bounds come in pairs, low then high, one pair per dimension: 1 to 3 and -1 to 0 give 3 * 2
  // = 6 elements.
  Variant A = VarArrayCreate({1, 3, -1, 0}, varVariant);
  EXPECT_TRUE(VarIsArray(A));
  EXPECT_EQ(VarArrayDimCount(A), 2);
  EXPECT_EQ(VarArrayLowBound(A, 1), 1);
  EXPECT_EQ(VarArrayHighBound(A, 1), 3);
  EXPECT_EQ(VarArrayLowBound(A, 2), -1);
  EXPECT_EQ(VarArrayHighBound(A, 2), 0);
  EXPECT_TRUE(VarIsEmpty(A(2, -1)));

  // The value comes before the indexes. Filling cells at both ends of the ranges shows whether the
  // low bounds are subtracted correctly.
  VarArrayPut(A, "first", {1, -1});
  VarArrayPut(A, 2.5, {3, 0});
  VarArrayPut(A, 7, {3, -1});
  EXPECT_EQ(A(1, -1).AsString(), "first");
  EXPECT_EQ(VarArrayGet(A, {3, 0}).AsDouble(), 2.5);
  EXPECT_EQ(A(3, -1).AsInteger(), 7);
  EXPECT_TRUE(VarIsEmpty(A(1, 0)));  // neighbours untouched

  const char* OutOfBounds = "Variant or safe array index out of bounds";
  EXPECT_EQ(ErrorOf([&] { (void)A(0, 0); }), OutOfBounds);
  EXPECT_EQ(ErrorOf([&] { (void)A(4, 0); }), OutOfBounds);
  EXPECT_EQ(ErrorOf([&] { (void)A(1, 1); }), OutOfBounds);
  // Giving too few indexes is reported like an index out of range.
  EXPECT_EQ(ErrorOf([&] { (void)A(1); }), OutOfBounds);
  EXPECT_EQ(ErrorOf([&] { VarArrayPut(A, 1, {1, -2}); }), OutOfBounds);
  // Dimensions are numbered from 1, so 3 is one past the last of this array.
  EXPECT_EQ(ErrorOf([&] { (void)VarArrayLowBound(A, 3); }), OutOfBounds);
  EXPECT_EQ(ErrorOf([&] { (void)VarArrayLowBound(Variant(1), 1); }), "Variant is not an array");
  EXPECT_EQ(ErrorOf([] { (void)Variant(1)(0); }), "Variant is not an array");
}

TEST_F(VariantTest, TypedArrayConvertsWhatIsPut) {
  Variant A = VarArrayCreate({-2, 2}, varDouble);
  EXPECT_EQ(VarType(A), varArray | varDouble);
  // Elements of a typed array start as zero of that type, not as Unassigned like those of a
  // varVariant array.
  EXPECT_EQ(VarType(A(-2)), varDouble);
  EXPECT_EQ(A(-2).AsDouble(), 0);
  // The text is converted to the element type on the way in, so the array stays all Double.
  VarArrayPut(A, "2.5", {2});
  EXPECT_EQ(VarType(A(2)), varDouble);
  EXPECT_EQ(A(2).AsDouble(), 2.5);
  EXPECT_THROW(VarArrayPut(A, "abc", {2}), EVariantError);
  EXPECT_EQ(A(2).AsDouble(), 2.5);  // unchanged after the failed put
}

TEST_F(VariantTest, ArraysAreCopiedAsValues) {
  const Variant Original = VarArrayOf({1, "two", 3.0});
  EXPECT_EQ(VarArrayLowBound(Original, 1), 0);
  EXPECT_EQ(VarArrayHighBound(Original, 1), 2);
  EXPECT_EQ(Original(1).AsString(), "two");
  // If the copy shared its elements with the original, the put below would change both.
  Variant Copy = Original;
  VarArrayPut(Copy, "changed", {1});
  EXPECT_EQ(Original(1).AsString(), "two");
  EXPECT_EQ(Copy(1).AsString(), "changed");
  // An array may hold an array.
  VarArrayPut(Copy, Original, {0});
  // Copy(0) gives the inner array, and the second index picks its last element.
  EXPECT_EQ(Copy(0)(2).AsDouble(), 3.0);
  Variant Moved = std::move(Copy);
  EXPECT_TRUE(VarIsArray(Moved));
  // Clearing leaves the variant Unassigned, not Null.
  VarClear(Moved);
  EXPECT_TRUE(VarIsEmpty(Moved));
}

TEST_F(VariantTest, BadArrayBoundsAreRefused) {
  const char* Message = "Error creating variant or safe array";
  // A single bound is half a pair and names no range.
  EXPECT_EQ(ErrorOf([] { (void)VarArrayCreate({1}, varVariant); }), Message);
  EXPECT_EQ(ErrorOf([] { (void)VarArrayCreate({5, 3}, varVariant); }), Message);
  // Two dimensions of 100001 elements each would make 10000200001 in all, far beyond 32 bits.
  EXPECT_EQ(ErrorOf([] { (void)VarArrayCreate({0, 100000, 0, 100000}, varVariant); }), Message);
  EXPECT_EQ(ErrorOf([] { (void)VarArrayCreate({0, 1}, varNull); }), Message);
  // A high bound exactly one below the low one is allowed and means no elements: 0 - 1 + 1 = 0.
  // The refused pair {5, 3} would give -1.
  const Variant Empty = VarArrayCreate({1, 0}, varInteger);
  EXPECT_EQ(VarArrayHighBound(Empty, 1), 0);
  EXPECT_EQ(VarArrayHighBound(VarArrayOf({}), 1), -1);
}
