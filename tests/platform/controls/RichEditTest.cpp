// The rich-edit control: reading and writing rich text, selection attributes,
// the size request and rendering a range into a device context in twips.
#include "ControlsTestSupport.h"
#include "platform/controls/RichEdit.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Metafile.h"

namespace {

using RichEdit = ControlsTest;

TRichCharFormat DefaultFormat() {
  TRichCharFormat F;
  F.Name = "Arial";
  F.HalfPoints = 20;
  return F;
}

TRichDocument Read(std::string_view Rtf) {
  TRichDocument D;
  ReadRichText(Rtf, D, DefaultFormat());
  return D;
}

TEST(RichText, ReaderTakesTextFormattingAndCharacters) {
  const struct {
    const char* Rtf;
    std::u16string Text;
  } Cases[] = {
      {R"({\rtf1\ansi plain text})", u"plain text"},
      {R"({\rtf1 one\par two\par})", u"one\r\ntwo"},
      {R"({\rtf1 a\line b\tab c})", u"a\vb\tc"},
      {R"({\rtf1 \{x\}\\})", u"{x}\\"},
      // 8-bit characters in the document's code page and in a font's charset.
      {R"({\rtf1\ansi\ansicpg1252 caf\'e9})", u"caf\u00E9"},
      {R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 Arial;}}\f0 \'cf\'f0\'e8})", u"\u041F\u0440\u0438"},
      // Unicode with its fallback characters skipped, as many as \uc says.
      {R"({\rtf1\uc1 \u8364?x\uc2\u8364 ab y})", u"\u20ACx\u20AC y"},
      {R"({\rtf1 \u-3913?})", u"\uF0B7"},
      // Skipped destinations and unknown groups.
      {R"({\rtf1{\*\generator Writer 1.0;}{\info{\title T}}{\*\unknown junk}text})", u"text"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Read(C.Rtf).Text(), C.Text) << C.Rtf;
}

TEST(RichText, ReaderKeepsFontsColoursStylesAndAlignment) {
  const TRichDocument D = Read(
      R"({\rtf1\ansi{\fonttbl{\f0\fnil\fcharset0 Arial;}{\f1\froman Times New Roman;}})"
      R"({\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
      R"(\pard\qc\f0\fs20 a\b b\b0\i\ul c\ulnone\i0\strike d\strike0\cf1 e\highlight2 f\highlight0\cf0\f1\fs36 g\par)"
      R"(\pard\qr h})");
  ASSERT_EQ(D.Text(), u"abcdefg\r\nh");
  EXPECT_TRUE(D.FormatAt(1).Style == TFontStyles{fsBold});
  EXPECT_TRUE((D.FormatAt(2).Style == TFontStyles{fsItalic, fsUnderline}));
  EXPECT_TRUE(D.FormatAt(3).Style == TFontStyles{fsStrikeOut});
  EXPECT_EQ(D.FormatAt(4).Color, TColor(0x0000FF));
  EXPECT_EQ(D.FormatAt(5).BackColor, TColor(0xFF0000));
  EXPECT_EQ(D.FormatAt(6).Name, "Times New Roman");
  EXPECT_EQ(D.FormatAt(6).HalfPoints, 36);
  EXPECT_EQ(D.FormatAt(6).Color, clWindowText);
  EXPECT_EQ(D.FormatAt(6).BackColor, clNone);
  EXPECT_EQ(D.AlignmentAt(0), taCenter);
  EXPECT_EQ(D.AlignmentAt(9), taRightJustify);
}

TEST(RichText, MalformedTextIsRefusedOrReadAsFarAsItGoes) {
  EXPECT_THROW(Read("plain words"), EParserError);
  EXPECT_THROW(Read(R"({\rtf1 \'4)"), EParserError);
  EXPECT_THROW(Read(std::string("{\\rtf1 ") + std::string(500, '{')), EParserError) << "nesting is bounded";
  // An unclosed group, a huge number and a lone backslash at the end.
  EXPECT_EQ(Read(R"({\rtf1 {\b x)").Text(), u"x");
  EXPECT_EQ(Read(R"({\rtf1 \fs99999999999999 y\)").FormatAt(0).HalfPoints, 3276);
}

TEST(RichText, WriterOutputReadsBackToTheSameDocument) {
  TRichDocument D;
  TRichCharFormat F = DefaultFormat();
  D.Clear(F);
  D.Append(u"Plain {braces} \\ ", F, taLeftJustify);
  TRichCharFormat Bold = F;
  Bold.Style = {fsBold, fsUnderline};
  Bold.Color = TColor(0x0000FF);
  Bold.Name = "Courier New";
  Bold.HalfPoints = 28;
  D.Append(u"red bold\r\n", Bold, taCenter);
  TRichCharFormat Cyr = F;
  Cyr.Charset = 204;
  Cyr.BackColor = TColor(0x00FFFF);
  D.Append(u"\u041F\u0440\u0438\tx\vy \u20AC", Cyr, taRightJustify);
  D.SetFinalAlignment(taRightJustify);

  const std::string Rtf = WriteRichText(D);
  const TRichDocument Back = Read(Rtf);
  ASSERT_EQ(Back.Text(), D.Text());
  for (Integer I = 0; I < D.Length(); ++I) {
    EXPECT_TRUE(Back.FormatAt(I) == D.FormatAt(I)) << "character " << I;
    EXPECT_EQ(Back.AlignmentAt(I), D.AlignmentAt(I)) << "character " << I;
  }
  EXPECT_EQ(WriteRichText(Back), Rtf) << "a second round changes nothing";
  // Empty paragraphs at the end survive too.
  TRichDocument E;
  E.Clear(F);
  E.Append(u"x\r\n\r\n", F, taLeftJustify);
  EXPECT_EQ(Read(WriteRichText(E)).Text(), u"x\r\n\r\n");
}

TEST(RichText, WhatWasReadWritesTheSameAfterAReadBack) {
  // An automatic (empty) colour entry used as a highlight is no highlight,
  // which is how the writer's \highlight0 reads back.
  const char* const Cases[] = {
      R"({\rtf1{\colortbl ;;}\highlight1 x\highlight0 y})",
      "{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\colortbl charset0 Arial;}{\\f1\\fcharset204 Ari9l;}}"
      "{\\colortbl ;\\red\xb2" "55\\green0\\blue0;}\\p'rd\\qc\\f0\\fs20 a\\b b\\b0\\cf1 c\\highlight1 d"
      "\\par\\qr\\f1 \\'cf\\u8364?\\t axb\\lite y\\par}",
  };
  for (const char* In : Cases) {
    const TRichDocument Doc = Read(In);
    for (Integer I = 0; I < Doc.Length(); ++I) EXPECT_EQ(Doc.FormatAt(I).BackColor, clNone) << In << " at " << I;
    const std::string Once = WriteRichText(Doc);
    EXPECT_EQ(WriteRichText(Read(Once)), Once) << In;
  }
  EXPECT_THROW(Read(""), EParserError) << "an empty input is not rich text";
}

// Font names the code page of their charset cannot hold (read in the
// document's code page, or given as \u) were written as "?" each, so two such
// fonts became one on the next read and their runs merged.
TEST(RichText, FontNamesTheirCodePageCannotHoldStayApart) {
  const struct {
    const char* In;
    std::string First, Second;
  } Cases[] = {
      {"{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 \\'93\\'fa\\'96\\'7b;}{\\f1 \\'92\\'86\\'8d\\'91;}}"
       "\\f0 a\\f1 b\\par}",
       "\xE6\x97\xA5\xE6\x9C\xAC", "\xE4\xB8\xAD\xE5\x9B\xBD"},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset0 A\\u20013?;}{\\f1\\fcharset0 A\\u22269?;}}\\f0 a\\f1 b}",
       "A\xE4\xB8\xAD", "A\xE5\x9B\xBD"},
  };
  for (const auto& C : Cases) {
    const TRichDocument Doc = Read(C.In);
    ASSERT_EQ(Doc.Length(), 2) << C.In;
    const std::string Once = WriteRichText(Doc);
    const TRichDocument Back = Read(Once);
    ASSERT_EQ(Back.Length(), 2) << Once;
    EXPECT_EQ(Back.FormatAt(0).Name, C.First) << Once;
    EXPECT_EQ(Back.FormatAt(1).Name, C.Second) << Once;
    EXPECT_EQ(WriteRichText(Back), Once);
  }
}

TEST_F(RichEdit, SelectionAttributesFormatTheSelectedTextOnly) {
  TForm* F = NewForm();
  auto* R = new TRichEdit(F);
  R->SetParent(F);
  R->SetText("one two");
  R->SetSelStart(4);
  R->SetSelLength(3);
  R->SelAttributes()->SetStyle({fsBold});
  R->SelAttributes()->SetColor(clRed);
  R->SelAttributes()->SetSize(14);
  R->SelAttributes()->SetName("Courier New");
  EXPECT_TRUE(R->Document().FormatAt(0).Style.Empty());
  EXPECT_TRUE(R->Document().FormatAt(4).Style == TFontStyles{fsBold});
  EXPECT_EQ(R->SelAttributes()->Color(), clRed);
  EXPECT_EQ(R->SelAttributes()->Size(), 14);
  EXPECT_EQ(R->SelAttributes()->Name(), "Courier New");
  // Select all (as the grid does for selected cells) and colour everything.
  R->Perform(EM_SETSEL, 0, -1);
  EXPECT_EQ(R->SelLength(), 7);
  R->SelAttributes()->SetColor(clBlue);
  EXPECT_EQ(R->Document().FormatAt(0).Color, clBlue);
  EXPECT_EQ(R->Document().FormatAt(6).Color, clBlue);
  EXPECT_TRUE(R->Document().FormatAt(6).Style == TFontStyles{fsBold}) << "other attributes stay";
  // Text typed after the bold word continues its format.
  R->SetSelStart(7);
  R->SetSelLength(0);
  R->SetSelText("s");
  EXPECT_EQ(R->Text(), "one twos");
  EXPECT_TRUE(R->Document().FormatAt(7).Style == TFontStyles{fsBold});
}

TEST_F(RichEdit, StreamsRoundTripAndResizeRequestReportsTheNeededSize) {
  TForm* F = NewForm();
  auto* R = new TRichEdit(F);
  R->SetParent(F);
  R->SetBounds(0, 0, 300, 40);
  R->SetWordWrap(false);
  std::vector<TRect> Requests;
  R->SetOnResizeRequest([&](TObject*, TRect Rc) { Requests.push_back(Rc); });
  const std::string Rtf = R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs20 short\par a much longer second line\par third})";
  TMemoryStream In;
  In.WriteBuffer(Rtf.data(), static_cast<Int64>(Rtf.size()));
  In.SetPosition(0);
  R->LoadFromStream(&In);
  EXPECT_EQ(R->Lines()->Count(), 3);
  ASSERT_FALSE(Requests.empty());
  const TRect Need = Requests.back();
  EXPECT_GT(Need.Height(), 3 * 12) << "three lines of a 10-point font";
  EXPECT_LT(Need.Height(), 3 * 24);
  EXPECT_GT(Need.Width(), R->Canvas()->TextWidth("a much longer second") );
  EXPECT_LT(Need.Width(), 300) << "without word wrap: the widest line";
  TMemoryStream Out;
  R->SaveToStream(&Out);
  TRichDocument Back;
  ReadRichText(std::string_view(static_cast<const char*>(Out.Memory()), static_cast<size_t>(Out.Size())), Back,
               DefaultFormat());
  EXPECT_EQ(Back.Text(), R->Document().Text());
  // Plain text mode reads the bytes as they are.
  R->SetPlainText(true);
  In.SetPosition(0);
  R->LoadFromStream(&In);
  EXPECT_EQ(R->Text(), Rtf);
}

TEST_F(RichEdit, ClicksFindCharactersByTheRichLayout) {
  TForm* F = NewForm();
  auto* R = new TRichEdit(F);
  R->SetParent(F);
  R->SetBounds(0, 0, 380, 100);
  F->Show();
  R->SetRichText(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs40 AAAA BBBB\par\fs20 small line})");
  TBitmap Probe(10, 10);
  Probe.Canvas()->Font()->SetName("Arial");
  Probe.Canvas()->Font()->SetSize(20);
  const Integer X = Probe.Canvas()->TextWidth("AAAA B");
  // The text starts a little inside the border; a click just past "AAAA B" in
  // the large first line lands after that "B", not where the control's own
  // small font would put it.
  const Integer At = R->CharAtPos({X + 4, 12});
  EXPECT_GE(At, 6);
  EXPECT_LE(At, 7);
  const Integer Second = R->CharAtPos({4, Probe.Canvas()->TextHeight("A") + 6});
  EXPECT_EQ(Second, 11) << "the start of the second paragraph";
}

// Renders the control's text into Dc in the pixel rectangle Box.
Integer RenderInto(TCustomRichEdit* R, HDC Dc, const TRect& Box, bool Render = true) {
  const Integer Dpi = GetDeviceCaps(Dc, LOGPIXELSX);
  TFormatRange Fr;
  Fr.hdc = Fr.hdcTarget = Dc;
  Fr.rc = {Box.Left * 1440 / Dpi, Box.Top * 1440 / Dpi, Box.Right * 1440 / Dpi, Box.Bottom * 1440 / Dpi};
  Fr.rcPage = Fr.rc;
  const Integer Next = static_cast<Integer>(R->Perform(EM_FORMATRANGE, Render ? 1 : 0, reinterpret_cast<LPARAM>(&Fr)));
  R->Perform(EM_FORMATRANGE, 0, 0);
  return Next;
}

bool AnyPixel(TBitmap* B, const TRect& R, const std::function<bool(Byte, Byte, Byte)>& Is) {
  for (Integer Y = R.Top; Y < R.Bottom; ++Y)
    for (Integer X = R.Left; X < R.Right; ++X) {
      const TColor C = B->Canvas()->Pixels(X, Y);
      if (Is(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF)) return true;
    }
  return false;
}

TEST_F(RichEdit, FormatRangeDrawsTheRedBoldWordInItsPlaceOnBitmapsAndMetafiles) {
  TForm* F = NewForm();
  auto* R = new TRichEdit(F);
  R->SetParent(F);
  R->SetRichText(
      R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl ;\red255\green0\blue0;}\f0\fs24 black \cf1\b RED\cf0\b0  black})");
  TBitmap Bmp(300, 60);
  const TRect Box{20, 10, 290, 50};
  const Integer Next = RenderInto(R, Bmp.Canvas()->Handle(), Box);
  EXPECT_EQ(Next, R->Document().Length()) << "everything fitted";
  const Integer BlackW = [&] {
    Bmp.Canvas()->Font()->SetName("Arial");
    Bmp.Canvas()->Font()->SetSize(12);
    return Bmp.Canvas()->TextWidth("black ");
  }();
  const auto Red = [](Byte Rd, Byte G, Byte Bl) { return Rd > 180 && G < 80 && Bl < 80; };
  const auto Dark = [](Byte Rd, Byte G, Byte Bl) { return Rd < 80 && G < 80 && Bl < 80; };
  EXPECT_TRUE(AnyPixel(&Bmp, {Box.Left + BlackW, Box.Top, Box.Left + BlackW + 40, Box.Top + 20}, Red));
  EXPECT_FALSE(AnyPixel(&Bmp, {0, 0, Box.Left + BlackW - 1, 60}, Red)) << "the first word is black";
  EXPECT_TRUE(AnyPixel(&Bmp, {Box.Left, Box.Top, Box.Left + BlackW, Box.Top + 20}, Dark));
  EXPECT_FALSE(AnyPixel(&Bmp, {0, 0, Box.Left, 60}, Dark)) << "nothing left of the rectangle";
  EXPECT_FALSE(AnyPixel(&Bmp, {0, 0, 300, Box.Top}, Dark)) << "nothing above it";

  // The same request recorded into a metafile replays the red word.
  TMetafile Mf;
  Mf.SetWidth(300);
  Mf.SetHeight(60);
  {
    TMetafileCanvas Mc(&Mf, nullptr);
    RenderInto(R, Mc.Handle(), Box);
  }
  TBitmap Replay(300, 60);
  Replay.Canvas()->Draw(0, 0, &Mf);
  EXPECT_TRUE(AnyPixel(&Replay, {Box.Left + BlackW, Box.Top, Box.Left + BlackW + 40, Box.Top + 20}, Red));

  // A rectangle one line high answers where the text stops fitting.
  R->SetRichText(R"({\rtf1\fs24 first\par second\par third})");
  TBitmap Small(300, 60);
  EXPECT_EQ(RenderInto(R, Small.Canvas()->Handle(), {0, 0, 300, 20}, false), 7) << "at \"second\"";
}

}  // namespace
