// Laying the glyphs of a text out with a primary font and an optional big
// font, with underline and overline toggles, and measuring the result.
#include "cad/model/fonts/SHX.h"

#include <algorithm>

namespace {

constexpr Word QuestionMark = '?';

bool HasBigFont(const TcdSHXFont* Big) { return Big && !Big->IsExtendedBigFont(); }

// Big-font glyphs are drawn at the big font's height: the primary font's
// glyphs join them scaled by the ratio of the two fonts' heights.
Double HeightRatio(const TcdSHXFont& Primary, const TcdSHXFont* Big) {
  if (!Big || Primary.Above() == 0) return 1;
  return static_cast<Double>(Big->Above()) / Primary.Above();
}

// The points a text will make from glyphs already cached: one allocation for
// the whole text instead of a growing list (two million points for a long
// note).
size_t CachedPointCount(const TcdSHXFont& Font, const TcdSHXFont* Big, const std::string& Text,
                        const std::u16string& WideText, bool Vertical) {
  const bool Direct = Font.Kind() == TcdSHXFileKind::Shapes;
  const bool BigDirect = Big && Big->Kind() == TcdSHXFileKind::Shapes;
  size_t Count = 0;
  auto Add = [&](const TcdSHXFont& F, Word Code, bool D) {
    if (const TcdSHXGlyphStrokes* G = F.GlyphStrokes(F.ShapeIndexOf(Code, D), Vertical))
      Count += G->Points.size() + 4;
  };
  if (!Text.empty()) {
    for (size_t I = 0; I < Text.size(); ++I) {
      const Byte C = static_cast<Byte>(Text[I]);
      if (Big && I + 1 < Text.size() && Big->IsLeadByte(C)) {
        Add(*Big, static_cast<Word>(C << 8 | static_cast<Byte>(Text[++I])), BigDirect);
        continue;
      }
      Add(Font, C, Direct);
    }
  } else {
    for (char16_t W : WideText) {
      if (Big && Big->IsBigFontChar(W))
        Add(*Big, W, BigDirect);
      else
        Add(Font, W, Direct);
    }
  }
  return Count;
}

}  // namespace

bool ApplyLineToggle(Word Code, bool& Underline, bool& Overline) {
  switch (Code) {
    case 1: Underline = true; return true;
    case 2: Underline = false; return true;
    case 3: Overline = true; return true;
    case 4: Overline = false; return true;
    default: return false;
  }
}

std::u16string MarkFontRuns(const TcdSHXFont* /*Primary*/, const TcdSHXFont* Big,
                            const std::string& Text, const std::u16string& WideText,
                            bool& UsesBig) {
  UsesBig = false;
  std::u16string Marked;
  const bool WithBig = HasBigFont(Big);
  if (!Text.empty()) {
    Marked.reserve(2 * Text.size());
    for (size_t I = 0; I < Text.size(); ++I) {
      const Byte C = static_cast<Byte>(Text[I]);
      if (WithBig && I + 1 < Text.size() && Big->IsLeadByte(C)) {
        Marked += u'1';
        Marked += static_cast<char16_t>(C << 8 | static_cast<Byte>(Text[I + 1]));
        UsesBig = true;
        ++I;
      } else {
        Marked += u'0';
        Marked += static_cast<char16_t>(C);
      }
    }
    return Marked;
  }
  Marked.reserve(2 * WideText.size());
  for (char16_t W : WideText) {
    const bool InBig = WithBig && Big->IsBigFontChar(W);
    Marked += InBig ? u'1' : u'0';
    Marked += W;
    UsesBig = UsesBig || InBig;
  }
  return Marked;
}

bool TextUsesBigFont(const TcdSHXFont* /*Primary*/, const TcdSHXFont* Big, const std::string& Text,
                     const std::u16string& WideText) {
  if (!HasBigFont(Big)) return false;
  if (!Text.empty()) {
    for (size_t I = 0; I + 1 < Text.size(); ++I)
      if (Big->IsLeadByte(static_cast<Byte>(Text[I]))) return true;
    return false;
  }
  return std::any_of(WideText.begin(), WideText.end(),
                     [&](char16_t W) { return Big->IsBigFontChar(W); });
}

void StrokeSHXText(TcdSHXFont& Primary, TcdSHXFont* Big, const std::string& Text,
                   const std::u16string& WideText, bool Vertical, TcdSHXStrokePoints& Points,
                   Double& EndX, Double& EndY, bool& UsedBig) {
  Double X = 0, Y = 0;
  bool Underline = false, Overline = false;
  UsedBig = false;
  const bool WithBig = HasBigFont(Big);
  const bool Scaled = WithBig && TextUsesBigFont(&Primary, Big, Text, WideText);
  const Double Ratio = HeightRatio(Primary, Big);
  const size_t Expected = CachedPointCount(Primary, WithBig ? Big : nullptr, Text, WideText, Vertical);
  if (Expected > Points.capacity() - Points.size()) Points.reserve(Points.size() + Expected);

  // A glyph of the primary font, "?" in place of a code it lacks; scaled to
  // the big font's height when the text holds big-font characters.
  auto StrokePrimary = [&](Word Code) {
    Double X1 = X, Y1 = Y;
    bool Done;
    if (Scaled)
      Done = Primary.StrokeGlyphScaled(Code, Vertical, Underline, Overline, X, Y, X1, Y1, Points,
                                       Ratio) ||
             Primary.StrokeGlyphScaled(QuestionMark, Vertical, Underline, Overline, X, Y, X1, Y1,
                                       Points, Ratio);
    else
      Done = Primary.StrokeGlyph(Code, Vertical, Underline, Overline, X, Y, X1, Y1, Points) ||
             Primary.StrokeGlyph(QuestionMark, Vertical, Underline, Overline, X, Y, X1, Y1, Points);
    if (Done) X = X1, Y = Y1;
  };
  auto StrokeBig = [&](Word Code) {
    UsedBig = true;
    Double X1 = X, Y1 = Y;
    if (Big->StrokeGlyph(Code, Vertical, Underline, Overline, X, Y, X1, Y1, Points) ||
        Primary.StrokeGlyphScaled(QuestionMark, Vertical, Underline, Overline, X, Y, X1, Y1,
                                  Points, Ratio))
      X = X1, Y = Y1;
  };

  if (!Text.empty()) {
    for (size_t I = 0; I < Text.size(); ++I) {
      const Byte C = static_cast<Byte>(Text[I]);
      // A lead byte at the end of the text has no second byte: it is taken
      // as a character of the primary font.
      if (WithBig && I + 1 < Text.size() && Big->IsLeadByte(C)) {
        StrokeBig(static_cast<Word>(C << 8 | static_cast<Byte>(Text[I + 1])));
        ++I;
        continue;
      }
      if (ApplyLineToggle(C, Underline, Overline)) continue;
      StrokePrimary(C);
    }
  } else {
    for (char16_t W : WideText) {
      if (WithBig && Big->IsBigFontChar(W)) {
        StrokeBig(W);
        continue;
      }
      if (ApplyLineToggle(W, Underline, Overline)) continue;
      StrokePrimary(W);
    }
  }
  EndX = X;
  EndY = Y;
}

TcdSHXMeasureResult MeasureSHXText(TcdSHXFont& Primary, TcdSHXFont* Big, const std::string& Text,
                                   const std::u16string& WideText, bool Vertical) {
  TcdSHXMeasureResult Result;
  if (Text.empty() && WideText.empty()) return Result;
  bool UsesBig = false;
  const std::u16string Marked = MarkFontRuns(&Primary, Big, Text, WideText, UsesBig);
  const bool WithBig = HasBigFont(Big);
  const Double FactorBase = UsesBig ? HeightRatio(Primary, Big) : 1.0;
  const size_t Count = Marked.size() / 2;
  const Double PrimaryAbove = Primary.Above();

  bool Underline = false, Overline = false;
  bool Measured = false;
  Double Top = -100000, Bottom = 100000, Left = 100000, Right = -100000, Run = 0;
  for (size_t I = 0; I < Count; ++I) {
    const bool InBig = WithBig && Marked[2 * I] == u'1';
    Word Code = Marked[2 * I + 1];
    if (!InBig && ApplyLineToggle(Code, Underline, Overline)) continue;
    TcdSHXFont* Font = InBig ? Big : &Primary;
    // Primary glyphs, and the "?" that stands for a missing big-font glyph,
    // are drawn at the big font's height in a text that holds big-font
    // characters: they are measured so too.
    const Double Factor = FactorBase;
    Integer Position = Font->ShapeIndexOf(Code, Font->Kind() == TcdSHXFileKind::Shapes);
    if (Position < 1) {
      Font = &Primary;
      Code = QuestionMark;
      Position = Primary.ShapeIndexOf(Code, Primary.Kind() == TcdSHXFileKind::Shapes);
      if (Position < 1) continue;
    }
    const Double GlyphFactor = Font == &Primary ? Factor : 1.0;
    if (!Font->GlyphStrokes(Position, Vertical)) {
      TcdSHXStrokePoints Scratch;
      Double X1, Y1;
      if (!Font->StrokeGlyph(Code, Vertical, false, false, 0, 0, X1, Y1, Scratch)) continue;
    }
    const TcdSHXGlyphStrokes* Glyph = Font->GlyphStrokes(Position, Vertical);
    if (!Glyph) continue;
    Measured = true;
    const TcdSHXBox& Box = Glyph->Box;
    if (!Vertical) {
      const bool Space = Code == ' ' && Font == &Primary && (I == 0 || I + 1 == Count);
      const Double Advance = Glyph->AdvanceX * GlyphFactor;
      // A space at either end counts with its whole advance: its box is empty.
      const Double GlyphLeft = Space ? 0 : Box.MinX * GlyphFactor;
      const Double GlyphRight = Space ? Advance : Box.MaxX * GlyphFactor;
      if (I == 0) {
        Result.Left = GlyphLeft;
        Run = Advance;
      } else if (I + 1 == Count) {
        Run += GlyphRight;
        Result.Right = Run;
      } else {
        Run += Advance;
      }
      Bottom = std::min(Bottom, Box.MinY * GlyphFactor);
      if (Underline) Bottom = std::min(Bottom, -0.2 * PrimaryAbove * GlyphFactor);
      Top = std::max(Top, Box.MaxY * GlyphFactor);
      if (Overline) Top = std::max(Top, 1.2 * PrimaryAbove * GlyphFactor);
    } else {
      Left = std::min(Left, Box.MinX * GlyphFactor);
      Right = std::max(Right, Box.MaxX * GlyphFactor);
      Result.Bottom += Glyph->AdvanceY * GlyphFactor;
    }
  }
  // A text of toggles and missing glyphs has no extent.
  if (!Vertical) {
    Result.Width = Run;
    if (Measured) {
      Result.Top = Top;
      Result.Bottom = Bottom;
      Result.Height = Top - Bottom;
    }
  } else {
    if (Measured) {
      Result.Left = Left;
      Result.Right = Right;
      Result.Width = Right - Left;
    }
    Result.Top = 0;
    Result.Height = -Result.Bottom;
  }
  const TcdSHXFont& Heights = UsesBig ? *Big : Primary;
  Result.Above = Heights.Above();
  Result.Below = Heights.Below();
  return Result;
}
