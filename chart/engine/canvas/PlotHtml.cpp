/*
 * Measures and draws text that carries a small set of HTML tags on a chart canvas. One painter
 * serves both uses: it cuts the text into tags and runs, lets the tags change the canvas font or
 * the position, and moves on by the measured width of a run, which is drawn when the draw switch
 * is on. The public functions differ in that switch, the start point and the angle, and meet in
 * HtmlRender, which saves the canvas font and puts it back. Tags that are not known are shown as
 * text. PlotHtmlStartup makes the drawing reachable through PlotHtmlTextOut.
 */
#include "chart/engine/canvas/PlotHtml.h"

#include "chart/engine/procs/PlotProcs.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

// Fills the stream with the named file and returns 0 on success. While it is null, pictures show
// as placeholders.
THtmlFileLoader HtmlFileLoaderHook = nullptr;

namespace {

const char* const CRLF = "\r\n";

bool StartsWith(const std::string& S, const char* Prefix) { return S.rfind(Prefix, 0) == 0; }

// "name=value name2=value with blanks": a value runs to the last blank before
// the next "=", so values may hold blanks; quotes round a value are dropped.
std::vector<std::pair<std::string, std::string>> ReadPairs(const std::string& S) {
  // The positions are collected first because the end of a value depends on the next sign: in
  // size=8 name=Courier New color=0 the last blank before the third sign ends the value "Courier
  // New".
  std::vector<size_t> Eq;
  for (size_t I = 0; I < S.size(); ++I)
    if (S[I] == '=') Eq.push_back(I);
  std::vector<std::pair<std::string, std::string>> Pairs;
  size_t Start = 0;
  for (size_t N = 0; N < Eq.size(); ++N) {
    const std::string Name = Trim(S.substr(Start, Eq[N] - Start));
    size_t End = S.size();
    if (N + 1 < Eq.size()) {
      End = Eq[N + 1];
      const size_t Blank = S.rfind(' ', Eq[N + 1]);
      if (Blank != std::string::npos && Blank > Eq[N]) End = Blank;
    }
    std::string Value = Trim(S.substr(Eq[N] + 1, End - Eq[N] - 1));
    if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') Value = Value.substr(1, Value.size() - 2);
    Pairs.emplace_back(Name, Value);
    Start = End;
  }
  return Pairs;
}

// Red ends in the low byte: #FF8000 gives 0x0080FF. Text that is neither a name listed here nor
// starts with # goes to StringToColor, which also gets the decimal numbers PushFont writes.
TColor HtmlColor(const std::string& Text) {
  const std::string V = Trim(UpperCase(Text));
  static const std::pair<const char*, TColor> Named[] = {
      {"BLACK", 0x000000}, {"RED", 0x0000FF},   {"BLUE", 0xFF0000}, {"YELLOW", 0x00FFFF},
      {"WHITE", 0xFFFFFF}, {"GREEN", 0x008000}, {"LIME", 0x00FF00}};
  for (const auto& [Name, Color] : Named)
    if (V == Name) return Color;
  if (!V.empty() && V[0] == '#') {
    const bool Hex = V.size() == 7 && std::all_of(V.begin() + 1, V.end(), [](char C) {
                       return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F');
                     });
    if (!Hex) throw EConvertError("'" + Text + "' is not a valid colour: # takes six hexadecimal digits");
    auto Byte2 = [&V](size_t I) { return static_cast<TColor>(std::stoi(V.substr(I, 2), nullptr, 16)); };
    return Byte2(1) | (Byte2(3) << 8) | (Byte2(5) << 16);
  }
  return StringToColor(V);
}

// The words here must match those ApplyFontTag reads for WEIGHT, because PopFont feeds them back
// to it.
std::string StyleList(TFontStyles Style) {
  std::string S;
  static const std::pair<TFontStyle, const char*> Words[] = {
      {fsBold, "BOLD"}, {fsItalic, "ITALIC"}, {fsUnderline, "UNDERLINE"}, {fsStrikeOut, "STRIKE"}};
  for (const auto& [F, W] : Words)
    if (Style.Contains(F)) S += (S.empty() ? "" : ", ") + std::string(W);
  return S.empty() ? "NORMAL" : S;
}

// One text being measured or drawn. The stacks belong to the text alone.
class THtmlPainter {
public:
  THtmlPainter(TPlotCanvas* Canvas, Integer X, Integer Y, bool Draw, Double Angle = 0)
      : FCanvas(Canvas), FFont(Canvas->Font()), FX(X), FY(Y), FXStart(X), FYStart(Y), FDraw(Draw), FAngle(Angle) {
    // Starting with a height keeps the first run from being taken for the start of a new line;
    // with zero, TextRun would move it down by a font height.
    FLineHeight = FCanvas->FontHeight();
  }

  // A tag runs to the next closing bracket, a text run to the next opening one. Escaped brackets
  // are decoded later, in TextRun, so they cannot start a tag; an opening bracket without a
  // closing one throws.
  void Run(const std::string& Text) {
    std::string Rest = Text;
    while (!Rest.empty()) {
      std::string Token;
      if (Rest[0] == '<') {
        const size_t Close = Rest.find('>');
        if (Close == std::string::npos) throw HtmlParserException("Missing > at " + Rest.substr(1));
        Token = Rest.substr(0, Close + 1);
        Rest.erase(0, Close + 1);
      } else {
        const size_t Open = Rest.find('<');
        Token = Rest.substr(0, Open);
        Rest.erase(0, Open == std::string::npos ? Rest.size() : Open);
      }
      if (!Token.empty()) ProcessToken(Token);
    }
  }

  // FExtentW is the rightmost x reached, not a distance from the start, so it is the width when
  // the text starts at x 0, as in HtmlTextExtent.
  TSize Extent() const { return {FExtentW, FExtentH}; }

private:
  void ProcessToken(std::string Token) {
    // FPushed tells whether this token saved a font; copied to FPrevPushed at the end, it lets a
    // short closing tag in the next token choose what to close.
    FPushed = false;
    if (StartsWith(Token, CRLF)) {
      FY += FCanvas->FontHeight();
      FX = FXStart;
      FLineHeight = 0;
      Token.erase(0, 2);
      if (Token.empty()) {
        FPrevPushed = FPushed;
        return;
      }
    }
    Tag(Token);
    FPrevPushed = FPushed;
  }

  void Tag(const std::string& Token) {
    const std::string T = UpperCase(Token);
    if (T == "<BR>" || T == "<P>") {
      FX = FXStart;
      FLineHeight = 0;
      FY += FCanvas->FontHeight();
    } else if (T == "<BIG>") {
      PushFont();
      FFont->SetSize(FFont->Size() + 2);
    } else if (T == "<SMALL>") {
      PushFont();
      FFont->SetSize(FFont->Size() - 2);
    } else if (T == "</SUB>") {
      PopFont();
      FY -= FCanvas->FontHeight();
    } else if (T == "<SUB>") {
      PushFont();
      FFont->SetSize(FFont->Size() / 2);
      FY += FCanvas->FontHeight();
    } else if (T == "</SUPER>") {
      PopFont();
      FY += FCanvas->FontHeight() / 2;
    } else if (T == "<SUPER>") {
      FY -= FCanvas->FontHeight();
      PushFont();
    } else if (T.size() == 4 && StartsWith(T, "<H") && T[2] >= '1' && T[2] <= '6' && T[3] == '>') {
      static const Integer Sizes[6] = {48, 36, 24, 18, 12, 8};
      PushFont();
      FFont->SetSize(Sizes[T[2] - '1']);
    } else if (T == "<PRE>") {
      PushFont();
      ApplyFontTag("<FONT NAME=\"COURIER NEW\">");
    } else if (T == "<CENTER>") {
      FCentre = true;
    } else if (T == "<B>" || T == "<BOLD>" || T == "<STRONG>") {
      AddStyle(fsBold, T);
    } else if (T == "<I>") {
      AddStyle(fsItalic, T);
    } else if (T == "<U>") {
      AddStyle(fsUnderline, T);
    } else if (T == "<STRIKE>") {
      AddStyle(fsStrikeOut, T);
    } else if (StartsWith(T, "<IMG ")) {
      Picture(Token);
    } else if (T == "</B>" || T == "</BOLD>" || T == "</STRONG>") {
      RemoveStyle(fsBold);
    } else if (T == "</I>") {
      RemoveStyle(fsItalic);
    } else if (T == "</U>") {
      RemoveStyle(fsUnderline);
    } else if (T == "</STRIKE>") {
      RemoveStyle(fsStrikeOut);
    } else if (StartsWith(T, "</FONT")) {
      PopFont();
    } else if (T == "</PRE>") {
      PopFont();
    } else if (T == "</CENTER>") {
      FCentre = false;
    } else if (StartsWith(T, "<FONT ")) {
      PushFont();
      ApplyFontTag(T);
    } else if (T == "</>") {
      // The short closing form pops a font if the token just before saved one. Otherwise it takes
      // the last style tag from FTags and runs Tag on the matching closing tag, so a noted BOLD is
      // closed as /BOLD.
      if (FPrevPushed) {
        PopFont();
      } else if (!FTags.empty()) {
        const std::string Last = FTags.back();
        FTags.pop_back();
        Tag("</" + Last.substr(1));
      }
    } else if (T == "<HR>") {
      FX = FXStart;
      TPen* Pen = FCanvas->Pen();
      Pen->SetStyle(psSolid);
      Pen->SetWidth(1);
      Pen->SetColor(0x808080);
      FCanvas->HorizontalLine(FX, FX + 100, FY);
      FY += FCanvas->FontHeight();
    } else {
      TextRun(Token);
    }
  }

  // Adds one style without saving the font and notes the tag for the short closing form. Styles
  // are a set, so two nested bold tags end at the first closing one.
  void AddStyle(TFontStyle Style, const std::string& T) {
    FFont->SetStyle(FFont->Style() + TFontStyles{Style});
    FTags.push_back(T);
  }
  void RemoveStyle(TFontStyle Style) { FFont->SetStyle(FFont->Style() - TFontStyles{Style}); }

  // Saves the font as the text of a FONT tag, such as size=10 name=Arial color=255 weight=BOLD,
  // ITALIC, so that PopFont can restore it through ApplyFontTag.
  void PushFont() {
    FFonts.push_back("<FONT size=" + IntToStr(FFont->Size()) + " name=" + FFont->Name() +
                     " color=" + IntToStr(static_cast<Integer>(FFont->Color())) +
                     " weight=" + StyleList(FFont->Style()) + ">");
    FPushed = true;
  }

  void PopFont() {
    if (FFonts.empty()) return;
    const std::string Tag = FFonts.back();
    FFonts.pop_back();
    ApplyFontTag(Tag);
  }

  // Fields take effect in the order written, and those left out keep their present value. An
  // unknown field throws, which ends the whole text.
  void ApplyFontTag(const std::string& Tag) {
    // Without "<FONT " and the closing ">".
    const std::string Body = Tag.size() > 7 ? Tag.substr(6, Tag.size() - 7) : std::string();
    for (const auto& [Name, Value] : ReadPairs(Body)) {
      const std::string N = UpperCase(Name);
      if (N == "NAME" || N == "FAMILY") {
        FFont->SetName(Value);
      } else if (N == "SIZE") {
        if (!Value.empty() && (Value[0] == '+' || Value[0] == '-'))
          FFont->SetSize(FFont->Size() + (Value[0] == '-' ? -1 : 1) * StrToInt(Value.substr(1)));
        else
          FFont->SetSize(StrToInt(Value));
      } else if (N == "COLOR") {
        FFont->SetColor(HtmlColor(Value));
      } else if (N == "WEIGHT") {
        // Starts from the empty set, so WEIGHT replaces the whole style. That is how PopFont also
        // takes off styles added after the push.
        TFontStyles Style;
        const std::string V = UpperCase(Value);
        if (Trim(V) != "NORMAL") {
          size_t Start = 0;
          while (Start <= V.size()) {
            const size_t Comma = V.find(',', Start);
            const std::string W = Trim(V.substr(Start, Comma == std::string::npos ? std::string::npos : Comma - Start));
            if (W == "BOLD") Style.Include(fsBold);
            else if (W == "ITALIC") Style.Include(fsItalic);
            else if (W == "UNDERLINE") Style.Include(fsUnderline);
            else if (W == "STRIKE") Style.Include(fsStrikeOut);
            else throw Exception("Unknown field in FONT WEIGHT=" + Value);
            if (Comma == std::string::npos) break;
            Start = Comma + 1;
          }
        }
        FFont->SetStyle(Style);
      } else {
        throw Exception("Unknown field in FONT: " + Name);
      }
    }
  }

  void TextRun(std::string Run) {
    // The ampersand's entity is decoded after those of the brackets, so an escaped bracket entity
    // stays readable as text instead of being decoded twice.
    Run = StringReplace(Run, "&lt;", "<", TReplaceFlags{rfReplaceAll});
    Run = StringReplace(Run, "&gt;", ">", TReplaceFlags{rfReplaceAll});
    Run = StringReplace(Run, "&amp;", "&", TReplaceFlags{rfReplaceAll});
    Run = StringReplace(Run, "&quot;", "\"", TReplaceFlags{rfReplaceAll});
    bool EndsLine = false;
    if (Run.size() >= 2 && Run.compare(Run.size() - 2, 2, CRLF) == 0) {
      Run.erase(Run.size() - 2);
      EndsLine = true;
    }
    if (!Run.empty()) {
      const Integer W = FCanvas->TextWidthOf(Run), H = FCanvas->TextHeightOf(Run);
      // Each run is centred by itself: in a frame from 0 to 200 a run 50 wide starts at 75.
      if (FCentre) {
        const TRect& B = FCanvas->FrameBounds();
        FX = (B.Left + B.Right) / 2 - W / 2;
      }
      // A run lower than its line moves down so that its foot nearly meets the line's: height 12
      // in a line of 20 moves by 7.
      if (FLineHeight != 0 && H < FLineHeight) FY += FLineHeight - H - 1;
      if (FLineHeight == 0) {
        FLineHeight = FCanvas->FontHeight();
        FY += FLineHeight;
      }
      if (FDraw) {
        if (FAngle == 0) {
          FCanvas->TextAt(FX, FY, Run);
        } else {
          // The text turned about its start, counter-clockwise: a run's
          // place along and across the line turns with it.
          const Double A = FAngle * M_PI / 180, DX = FX - FXStart, DY = FY - FYStart;
          FCanvas->RotatedTextAt(FXStart + static_cast<Integer>(std::lround(DX * std::cos(A) + DY * std::sin(A))),
                                 FYStart + static_cast<Integer>(std::lround(DY * std::cos(A) - DX * std::sin(A))),
                                 Run, FAngle);
        }
      }
      // The position advances also when nothing is drawn, so that measuring follows the same path
      // as drawing.
      FX += W;
      FExtentW = std::max(FExtentW, FX);
      FLineHeight = std::max(FLineHeight, H);
      FExtentH = std::max(FExtentH, FLineHeight);
    }
    if (EndsLine) {
      FLineHeight = 0;
      FX = FXStart;
    }
  }

  void Picture(const std::string& Token) {
    std::string Body = Token.substr(5);
    if (StartsWith(Body, CRLF)) Body.erase(0, 2);
    if (!Body.empty() && Body.back() == '>') Body.pop_back();
    Integer W = 0, H = 0;
    std::string Src;
    bool HasSrc = false;
    for (const auto& [Name, Value] : ReadPairs(Body)) {
      const std::string N = UpperCase(Name);
      if (N == "WIDTH") W = StrToInt(Value);
      else if (N == "HEIGHT") H = StrToInt(Value);
      else if (N == "SRC") {
        Src = Value;
        HasSrc = true;
      }
    }
    if (!HasSrc) return;
    if (Src.size() >= 2 && Src.front() == '"' && Src.back() == '"') Src = Src.substr(1, Src.size() - 2);
    Src = Trim(Src);
    try {
      std::unique_ptr<TGraphic> Graphic(ExportPictureHook ? ExportPictureHook(UpperCase(ExtractFileExt(Src)))
                                                          : nullptr);
      auto Stream = std::make_unique<TMemoryStream>();
      // Without a graphic for the extension, a loader, or data in the stream, a placeholder stands
      // in. The loader is tested before it is called.
      if (!Graphic || !HtmlFileLoaderHook || HtmlFileLoaderHook(Src, Stream.get()) != 0 || Stream->Size() == 0) {
        Placeholder(W, H);
        return;
      }
      Stream->Seek(0, soBeginning);
      Graphic->LoadFromStream(Stream.get());
      // A side not given comes from the picture itself, without regard to the other one: a WIDTH
      // alone changes the proportions.
      if (W == 0) W = Graphic->Width();
      if (H == 0) H = Graphic->Height();
      if (FDraw) {
        if (W == Graphic->Width() && H == Graphic->Height()) FCanvas->PlaceGraphic(FX, FY, Graphic.get());
        else FCanvas->StretchGraphic({FX, FY, FX + W, FY + H}, Graphic.get());
      }
      FX += W;
      FY += H;
    } catch (Exception&) {
      Placeholder(W, H);
    }
  }

  // A white box with a red frame and crossed diagonals; a side not given becomes 40.
  void Placeholder(Integer W, Integer H) {
    if (W == 0) W = 40;
    if (H == 0) H = 40;
    if (!FDraw) return;
    TPen* Pen = FCanvas->Pen();
    Pen->SetStyle(psSolid);
    Pen->SetColor(0x0000FF);
    Pen->SetWidth(1);
    FCanvas->Brush()->SetStyle(bsSolid);
    FCanvas->Brush()->SetColor(clWhite);
    FCanvas->RectangleAt(FX, FY, FX + W, FY + H);
    FCanvas->MoveToPoint(FX, FY);
    FCanvas->LineToPoint(FX + W - 1, FY + H - 1);
    FCanvas->MoveToPoint(FX, FY + H - 1);
    FCanvas->LineToPoint(FX + W - 1, FY);
  }

  TPlotCanvas* FCanvas;
  TFont* FFont;
  Integer FX, FY, FXStart, FYStart;
  Integer FLineHeight = 0;
  bool FCentre = false;
  bool FDraw;
  Double FAngle;
  Integer FExtentW = 0, FExtentH = 0;
  bool FPushed = false, FPrevPushed = false;
  std::vector<std::string> FFonts;
  std::vector<std::string> FTags;
};

}  // namespace

void HtmlRender(TPlotCanvas* Canvas, Integer X, Integer Y, TSize& Extent, bool Draw, const std::string& Text,
                Double Angle) {
  // Declared before Restore and so destroyed after it: the copy still exists when Restore's
  // destructor reads it.
  TFont Saved;
  Saved.Assign(Canvas->Font());
  // The font comes back also when a tag fails, so that the next text does
  // not start in a font this one left behind.
  struct TRestore {
    TPlotCanvas* C;
    TFont* F;
    ~TRestore() { C->Font()->Assign(F); }
  } Restore{Canvas, &Saved};
  THtmlPainter Painter(Canvas, X, Y, Draw, Angle);
  Painter.Run(Text);
  // If Run throws, this is not reached and Extent stays unchanged.
  Extent = Painter.Extent();
}

void HtmlTextOut(TPlotCanvas* Canvas, Integer X, Integer Y, const std::string& Text) {
  TSize Extent;
  HtmlRender(Canvas, X, Y, Extent, true, Text);
}

void HtmlRotatedTextOut(TPlotCanvas* Canvas, Integer X, Integer Y, const std::string& Text, Double Angle) {
  TSize Extent;
  HtmlRender(Canvas, X, Y, Extent, true, Text, Angle);
}

TSize HtmlTextExtent(TPlotCanvas* Canvas, const std::string& Text) {
  TSize Extent;
  HtmlRender(Canvas, 0, 0, Extent, false, Text);
  return Extent;
}

void PlotHtmlStartup() { PlotHtmlTextOut = &HtmlTextOut; }

void PlotHtmlShutdown() {
  // Clears the pointer only if it still holds this unit's function, so another one set in the
  // meantime stays in place.
  if (PlotHtmlTextOut == &HtmlTextOut) PlotHtmlTextOut = nullptr;
}
