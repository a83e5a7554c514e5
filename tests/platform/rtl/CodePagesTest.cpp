#include "platform/rtl/CodePages.h"

#include <gtest/gtest.h>

TEST(CodePages, KnownBytesOfEachPage) {
  const struct { Integer CodePage; const char* Bytes; const char* Text; } Cases[] = {
      {1251, "\xCF\xF0\xEE\xF4\xE8\xEB\xFC \xA8\xB8", "Профиль Ёё"},
      {1252, "caf\xE9 \x80 \x9C", "café € œ"},
      {1250, "\xA3\xF3\xE6", "Łóć"},
      {1253, "\xD9\xE1", "Ωα"},
      {866, "\x8F\xE0\xAE\xE4\xA8\xAB\xEC", "Профиль"},
      {437, "\x82\xC9", "é╔"},
      {874, "\xA1", "ก"},
      {28595, "\xBF\xEE", "Пю"},          // ISO 8859-5
      {28605, "\xA4", "€"},               // ISO 8859-15
      {932, "\x93\xFA\x96\x7B\x8C\xEA", "日本語"},
      {936, "\xD6\xD0\xCE\xC4", "中文"},
      {949, "\xC7\xD1\xB1\xDB", "한글"},
      {950, "\xA4\xA4\xA4\xE5", "中文"},
      {CP_ACP, "\xC6\xF3\xEA", "Жук"},   // the system page is 1251
      {CP_OEMCP, "\x86\xE3\xAA", "Жук"}, // and its DOS page 866
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(CodePageToUtf8(C.Bytes, C.CodePage), C.Text) << C.CodePage;
    EXPECT_EQ(Utf8ToCodePage(C.Text, C.CodePage), C.Bytes) << C.CodePage;
  }
}

TEST(CodePages, EveryByteOfTheCommonPagesSurvivesTheRoundTrip) {
  // Undefined bytes (0x98 in 1251, 0x81 in 1252) must come back too: files
  // are read, edited and written again.
  std::string All;
  for (int B = 0; B < 256; ++B) All += static_cast<char>(B);
  for (Integer Page : {1250, 1251, 1252, 866, 28591}) {
    const std::string Text = CodePageToUtf8(All, Page);
    EXPECT_TRUE(IsValidUtf8(Text)) << Page;
    EXPECT_EQ(Utf8ToCodePage(Text, Page), All) << Page;
  }
}

TEST(CodePages, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCodePage("Жук 日", 1252), "??? ?");
  EXPECT_EQ(Utf8ToCodePage("a\xFF" "b", 1251), "a?b");  // not UTF-8 at all
  EXPECT_EQ(Utf8ToCodePage("Ω", 932), "\x83\xB6");
  EXPECT_EQ(Utf8ToCodePage("ก", 932), "?");
}

TEST(CodePages, BrokenDoubleByteTextDoesNotStopTheConversion) {
  // A lead byte with no trail byte at the end, and one with a bad trail.
  EXPECT_EQ(CodePageToUtf8("\x93\xFA\x93", 932), "日\xEF\xBF\xBD");
  EXPECT_EQ(CodePageToUtf8("a\x81\x20" "b", 932).back(), 'b');
}

TEST(CodePages, ValidUtf8) {
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("plain ascii"));
  EXPECT_TRUE(IsValidUtf8("Жук \xF0\x9F\x98\x80"));
  const char* Bad[] = {"\xC6\xF3\xEA", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                       "\xE2\x82", "\x80", "a\xFF"};
  for (const char* S : Bad) EXPECT_FALSE(IsValidUtf8(S)) << S;
}

TEST(CodePages, TextFromFileBytes) {
  EXPECT_EQ(TextFromFileBytes("\xEF\xBB\xBFЖук"), "Жук");
  EXPECT_EQ(TextFromFileBytes("Жук"), "Жук");
  EXPECT_EQ(TextFromFileBytes("\xC6\xF3\xEA 1.5"), "Жук 1.5");
  EXPECT_EQ(TextFromFileBytes(std::string("\xFF\xFE\x16\x04" "a\0", 6)), "Жa");
  EXPECT_EQ(TextFromFileBytes(std::string("\xFE\xFF\x04\x16\0a", 6)), "Жa");
  // Declared UTF-8 with a bad byte: the byte is marked, not reread as 1251.
  EXPECT_EQ(TextFromFileBytes("\xEF\xBB\xBF" "a\xC6"), "a\xEF\xBF\xBD");
}

TEST(CodePages, CharsetToCodePage) {
  const struct { Integer Charset, CodePage; } Cases[] = {
      {0, 1252},   {204, 1251}, {238, 1250}, {161, 1253}, {162, 1254}, {177, 1255},
      {178, 1256}, {186, 1257}, {163, 1258}, {222, 874},  {128, 932},  {134, 936},
      {129, 949},  {136, 950},  {255, 866},  {1, 1251},   {2, 28591}};
  for (const auto& C : Cases) EXPECT_EQ(CharsetToCodePage(C.Charset), C.CodePage) << C.Charset;
  for (const auto& C : Cases) EXPECT_TRUE(IsSupportedCodePage(C.CodePage)) << C.CodePage;
  EXPECT_FALSE(IsSupportedCodePage(12345));
  // An unknown page is read as undeclared text.
  EXPECT_EQ(CodePageToUtf8("\xC6", 12345), "Ж");
}
