// The rich-edit control: attributes, streams, the size request and the
// layout that both painting and the format-range render use.
#include "platform/controls/RichEdit.h"

#include "platform/graphics/Gdi.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

namespace {

// A font of a character format at a device's vertical resolution.
class TRunFont {
public:
  // Selects the font for the object's lifetime, so text measured or drawn on Dc in the same scope
  // uses it. Objects may nest on one Dc, as Finish does inside the LayoutLines loop, because
  // scopes end in reverse order and each puts back the font it found.
  TRunFont(HDC Dc, const TRichCharFormat& F, Integer DpiY) : FDc(Dc) {
    LOGFONTW L;
    // 72 points or 144 half points make an inch: 20 half points at 96 dpi give 20 * 96 / 144 = 13
    // pixels. The minus sign asks for character height rather than cell height, and the floor of 1
    // avoids 0, which GDI takes as a default size.
    L.lfHeight = -std::max(1, MulDiv(F.HalfPoints, DpiY, 144));
    L.lfWeight = F.Style.Contains(fsBold) ? 700 : 400;
    L.lfItalic = F.Style.Contains(fsItalic) ? 1 : 0;
    L.lfUnderline = F.Style.Contains(fsUnderline) ? 1 : 0;
    L.lfStrikeOut = F.Style.Contains(fsStrikeOut) ? 1 : 0;
    L.lfCharSet = F.Charset;
    SetLogFontFaceName(L, F.Name);
    FFont = CreateFontIndirectW(L);
    FOld = SelectObject(Dc, FFont);
    GetTextMetricsW(Dc, &FMetrics);
  }
  ~TRunFont() {
    // The old font goes back first, since GDI does not delete a font that is still selected into a
    // device context.
    SelectObject(FDc, FOld);
    DeleteObject(FFont);
  }
  const TEXTMETRICW& Metrics() const { return FMetrics; }

private:
  // Borrowed from the caller and not released here; it must outlive this object.
  HDC FDc;
  HFONT FFont;
  HGDIOBJ FOld;
  TEXTMETRICW FMetrics;
};

// A stretch of one line in a single format: a word with its blanks, a tab or a break. Start counts
// from the beginning of the document, not of the line; widths and heights are pixels of the device
// it was measured on.
struct TPiece {
  Integer Start = 0, Length = 0;
  Integer Width = 0, Ascent = 0, Descent = 0;
  bool Tab = false, Break = false, ParEnd = false;
};

// One laid-out line. Ascent and Descent are the largest of its pieces, so mixed font sizes share a
// baseline. End of one line is Start of the next, which leaves no character between lines.
struct TLine {
  Integer Start = 0, End = 0;  // characters [Start, End) including the break
  std::vector<TPiece> Pieces;
  Integer Width = 0, Ascent = 0, Descent = 0;
  TAlignment Alignment = taLeftJustify;
  Integer Height() const { return Ascent + Descent; }
};

bool IsParMark(char16_t C) { return C == u'\r' || C == u'\n'; }

// Lays out [Start, End) of the document in lines of at most Width pixels
// (no limit without word wrap), measuring on Dc at DpiY.
std::vector<TLine> LayoutLines(HDC Dc, const TRichDocument& Doc, Integer Start, Integer End, Integer Width, bool Wrap,
                               Integer DpiX, Integer DpiY) {
  const std::u16string& T = Doc.Text();
  // Tab stops lie half an inch apart, 48 pixels at 96 dpi; the floor of 1 keeps the modulo below
  // from dividing by zero.
  const Integer TabStep = std::max(1, DpiX / 2);
  std::vector<TLine> Lines;
  TLine Line;
  Line.Start = Start;
  // Closes the current line at At and opens the next one there. It resets Line, so code that runs
  // after it in the same pass works on the new, empty line.
  const auto Finish = [&](Integer At) {
    Line.End = At;
    // End is exclusive, so the alignment is read one character before it: a line [0, 5) uses
    // character 4.
    Line.Alignment = Doc.AlignmentAt(std::max(Line.Start, std::min(At, Doc.Length()) - 1));
    // A line without pieces, such as the one after a final break, has no height yet. It borrows
    // the metrics of the format at its start, or of the last character when it starts at the end
    // of the text.
    if (Line.Ascent + Line.Descent == 0) {
      TRunFont F(Dc, Doc.FormatAt(std::min(Line.Start, Doc.Length() - 1)), DpiY);
      Line.Ascent = F.Metrics().tmAscent;
      Line.Descent = F.Metrics().tmDescent;
    }
    Lines.push_back(std::move(Line));
    Line = TLine();
    Line.Start = At;
  };
  Integer I = Start;
  while (I < End) {
    const char16_t C = T[static_cast<size_t>(I)];
    TPiece P;
    P.Start = I;
    const TRichCharFormat& Fm = Doc.FormatAt(I);
    TRunFont F(Dc, Fm, DpiY);
    P.Ascent = F.Metrics().tmAscent;
    P.Descent = F.Metrics().tmDescent;
    if (IsParMark(C) || C == u'\v') {
      // "\r\n" is one break of two characters, but only when the "\n" is inside the range too; if
      // End falls between them, the "\r" stands alone.
      P.Length = (C == u'\r' && I + 1 < End && T[static_cast<size_t>(I) + 1] == u'\n') ? 2 : 1;
      P.Break = true;
      P.ParEnd = C != u'\v';
    } else if (C == u'\t') {
      P.Length = 1;
      P.Tab = true;
      // The distance to the next stop: with a step of 48 and a line width of 60 it is 48 - 12 =
      // 36. Exactly on a stop it is a full step, never 0.
      P.Width = TabStep - Line.Width % TabStep;
    } else {
      // A word with its following blanks, in one format.
      Integer J = I;
      // Set at the first blank; the next character that is not a blank then ends the piece. "ab
      // cd" gives "ab  " and later "cd", while leading blanks form a piece of their own.
      bool Blank = false;
      while (J < End) {
        const char16_t D = T[static_cast<size_t>(J)];
        if (IsParMark(D) || D == u'\v' || D == u'\t') break;
        // A change of format ends the piece even inside a word, because one font measures and
        // draws the whole piece. The first character is exempt, so the piece cannot be empty.
        if (J > I && !(Doc.FormatAt(J) == Fm)) break;
        if (D == u' ') Blank = true;
        else if (Blank) break;
        ++J;
      }
      P.Length = J - I;
      TSize Sz;
      GetTextExtentPoint32W(Dc, std::u16string_view(T).substr(static_cast<size_t>(I), static_cast<size_t>(P.Length)), &Sz);
      P.Width = Sz.cx;
      // A word wider than a whole line is cut where it stops fitting.
      if (Wrap && Line.Pieces.empty() && P.Width > Width && P.Length > 1) {
        Integer Fit = 1;
        // Tries prefixes from the longest down, so the first that fits is the most the line can
        // hold.
        for (Integer K = P.Length - 1; K >= 1; --K) {
          GetTextExtentPoint32W(Dc, std::u16string_view(T).substr(static_cast<size_t>(I), static_cast<size_t>(K)), &Sz);
          if (Sz.cx <= Width) {
            Fit = K;
            P.Width = Sz.cx;
            break;
          }
        }
        // Also reached when no prefix fitted; P.Width still holds the whole word then and has to
        // be measured again for the single character.
        if (Fit == 1) {
          GetTextExtentPoint32W(Dc, std::u16string_view(T).substr(static_cast<size_t>(I), 1), &Sz);
          P.Width = Sz.cx;
        }
        P.Length = Fit;
      }
    }
    // Trailing blanks may hang past the edge; a word that does not fit
    // starts the next line.
    Integer Visible = P.Width;
    if (!P.Tab && !P.Break) {
      Integer K = P.Start + P.Length;
      while (K > P.Start && T[static_cast<size_t>(K) - 1] == u' ') --K;
      // Blanks count in P.Width but not in the fit test. With a limit of 100, a line at 58 and a
      // word of 40 plus a blank of 4, 58 + 40 = 98 fits, and Line.Width then becomes 102.
      if (K < P.Start + P.Length) {
        TSize Sz;
        GetTextExtentPoint32W(Dc, std::u16string_view(T).substr(static_cast<size_t>(P.Start), static_cast<size_t>(K - P.Start)), &Sz);
        Visible = Sz.cx;
      }
    }
    // A break stays on the line it ends, and the first piece of a line is accepted whatever its
    // width, so wrapping cannot produce a line without pieces.
    if (Wrap && !P.Break && !Line.Pieces.empty() && Line.Width + Visible > Width) {
      Finish(I);
      // The tab now starts at 0 on the new line, so the width worked out from the old line no
      // longer holds.
      if (P.Tab) P.Width = TabStep;
    }
    Line.Ascent = std::max(Line.Ascent, P.Ascent);
    Line.Descent = std::max(Line.Descent, P.Descent);
    Line.Width += P.Width;
    I += P.Length;
    Line.Pieces.push_back(P);
    if (P.Break) Finish(I);
  }
  // The last line; an empty document or a final break still has one.
  if (!Line.Pieces.empty() || Lines.empty() || (Lines.back().Pieces.size() && Lines.back().Pieces.back().Break))
    Finish(End);
  // Holds at least one line even for an empty range, so callers can give the last line whatever
  // lies beyond the text.
  return Lines;
}

// The width of a line without its trailing blanks and break.
Integer VisibleWidth(HDC Dc, const TRichDocument& Doc, const TLine& L, Integer DpiY) {
  Integer W = L.Width;
  // Walks back from the end: the break has no width, a tab counts as visible and stops the search,
  // and the last text piece loses its blanks. A piece 44 wide that measures 40 without them takes
  // 4 off W.
  for (auto P = L.Pieces.rbegin(); P != L.Pieces.rend(); ++P) {
    if (P->Break) continue;
    if (P->Tab) break;
    const std::u16string_view S = std::u16string_view(Doc.Text()).substr(static_cast<size_t>(P->Start), static_cast<size_t>(P->Length));
    size_t K = S.size();
    while (K > 0 && S[K - 1] == u' ') --K;
    if (K < S.size()) {
      TRunFont F(Dc, Doc.FormatAt(P->Start), DpiY);
      TSize Sz;
      GetTextExtentPoint32W(Dc, S.substr(0, K), &Sz);
      W -= P->Width - Sz.cx;
    }
    break;
  }
  return W;
}

// Where a line starts by its alignment.
Integer LineLeft(HDC Dc, const TRichDocument& Doc, const TLine& L, const TRect& Box, Integer DpiY) {
  // Blanks that hang past the edge are left out, so they do not shift right-aligned or centred
  // text. A width of 80 in a box 200 wide starting at 10 is centred at 10 + 60 = 70.
  const Integer W = VisibleWidth(Dc, Doc, L, DpiY);
  if (L.Alignment == taRightJustify) return Box.Right - W;
  if (L.Alignment == taCenter) return Box.Left + (Box.Width() - W) / 2;
  return Box.Left;
}

// The x of the character position Pos on a line that starts at X.
Integer XOfPosition(HDC Dc, const TRichDocument& Doc, const TLine& L, Integer X, Integer Pos, Integer DpiY) {
  for (const TPiece& P : L.Pieces) {
    // Only a position strictly inside a text piece needs measuring; elsewhere the widths kept from
    // the layout add up to the answer.
    if (Pos < P.Start + P.Length && !P.Break && !P.Tab && Pos > P.Start) {
      TRunFont F(Dc, Doc.FormatAt(P.Start), DpiY);
      TSize Sz;
      GetTextExtentPoint32W(Dc, std::u16string_view(Doc.Text()).substr(static_cast<size_t>(P.Start), static_cast<size_t>(Pos - P.Start)), &Sz);
      return X + Sz.cx;
    }
    // The start of this piece, or a break, which has no width: a position between "\r" and "\n"
    // lands at the end of the visible text.
    if (Pos <= P.Start || P.Break) return X;
    X += P.Width;
  }
  return X;
}

// The character position nearest X on a line that starts at X0.
Integer PositionOfX(HDC Dc, const TRichDocument& Doc, const TLine& L, Integer X0, Integer X, Integer DpiY) {
  // Starts with the line's own start and moves on only for a strictly smaller distance, so a tie
  // keeps the earlier position. With edges at 10, 18 and 26, an X of 22 answers the one at 18.
  Integer Best = L.Start, BestDist = std::abs(X - X0);
  for (const TPiece& P : L.Pieces) {
    // Stopping here puts a point right of the text before the break, not behind it on the next
    // line.
    if (P.Break) break;
    for (Integer K = 1; K <= P.Length; ++K) {
      const Integer Px = XOfPosition(Dc, Doc, L, X0, P.Start + K, DpiY);
      if (std::abs(X - Px) < BestDist) {
        BestDist = std::abs(X - Px);
        Best = P.Start + K;
      }
    }
  }
  return Best;
}

// Moves X by the widths stored in the pieces, the same ones XOfPosition adds up, which keeps the
// selection and the caret on the drawn text.
void DrawLine(HDC Dc, const TRichDocument& Doc, const TLine& L, const TRect& Box, Integer Y, Integer DpiY) {
  Integer X = LineLeft(Dc, Doc, L, Box, DpiY);
  for (const TPiece& P : L.Pieces) {
    if (P.Break) break;
    if (!P.Tab) {
      const TRichCharFormat& Fm = Doc.FormatAt(P.Start);
      TRunFont F(Dc, Fm, DpiY);
      SetTextColor(Dc, static_cast<COLORREF>(ColorToRGB(Fm.Color)));
      // The mode is set for each piece, since a highlighted one before it would otherwise leave
      // OPAQUE on and fill behind this one as well.
      if (Fm.BackColor != clNone) {
        SetBkMode(Dc, OPAQUE);
        SetBkColor(Dc, static_cast<COLORREF>(ColorToRGB(Fm.BackColor)));
      } else {
        SetBkMode(Dc, TRANSPARENT);
      }
      // Lowers smaller fonts to the common baseline: in a line with ascent 20, a piece with ascent
      // 12 starts 8 pixels further down. This needs the TA_TOP alignment that RenderDocument sets.
      TextOutW(Dc, X, Y + L.Ascent - F.Metrics().tmAscent,
               std::u16string_view(Doc.Text()).substr(static_cast<size_t>(P.Start), static_cast<size_t>(P.Length)));
    }
    X += P.Width;
  }
}

// Lays out and (when Render) draws [Start, End) into Box (pixels of Dc);
// answers the first character of the first line that did not fit.
Integer RenderDocument(HDC Dc, const TRichDocument& Doc, const TRect& Box, Integer Start, Integer End, bool Wrap,
                       bool Render) {
  // A device that reports 0 is treated as 1 dpi, so the sizes worked out from it stay usable.
  const Integer DpiX = std::max(1, GetDeviceCaps(Dc, LOGPIXELSX));
  const Integer DpiY = std::max(1, GetDeviceCaps(Dc, LOGPIXELSY));
  const auto Lines = LayoutLines(Dc, Doc, Start, End, std::max(1, Box.Width()), Wrap, DpiX, DpiY);
  const Integer SavedMode = SetBkMode(Dc, TRANSPARENT);
  const Cardinal SavedAlign = SetTextAlign(Dc, TA_LEFT | TA_TOP);
  Integer Y = Box.Top;
  Integer Next = End;
  for (size_t I = 0; I < Lines.size(); ++I) {
    const TLine& L = Lines[I];
    // The first line is taken even if it is taller than the box, so a caller that prints page by
    // page moves on each time. With lines of 40 in a box of 100, the third would end at 120, and
    // its start is the answer.
    if (I > 0 && Y + L.Height() > Box.Bottom) {
      Next = L.Start;
      break;
    }
    if (Render) DrawLine(Dc, Doc, L, Box, Y, DpiY);
    Y += L.Height();
  }
  SetTextAlign(Dc, SavedAlign);
  SetBkMode(Dc, SavedMode);
  return Next;
}

}  // namespace

// --- Attributes -------------------------------------------------------------------

std::string TTextAttributes::Name() const { return FRichEdit->SelFormat().Name; }
// The setters here share one pattern: a small function changes one field and ApplySel runs it over
// the formats. The selection and default objects have the same class, so comparing this with
// DefAttributes is what tells them apart.
void TTextAttributes::SetName(const std::string& Value) {
  FRichEdit->ApplySel([&](TRichCharFormat& F) { F.Name = Value; }, this == FRichEdit->DefAttributes());
}
// Rounds half a point up: 21 half points read as 11, so reading a size and writing it back can
// change it.
Integer TTextAttributes::Size() const { return (FRichEdit->SelFormat().HalfPoints + 1) / 2; }
void TTextAttributes::SetSize(Integer Value) {
  // Clamped before doubling, so the product cannot overflow: 12 becomes 24, while 0 or a negative
  // size becomes 2.
  const Integer Half = std::clamp(Value, 1, 1638) * 2;
  FRichEdit->ApplySel([&](TRichCharFormat& F) { F.HalfPoints = Half; }, this == FRichEdit->DefAttributes());
}
TFontStyles TTextAttributes::Style() const { return FRichEdit->SelFormat().Style; }
void TTextAttributes::SetStyle(TFontStyles Value) {
  FRichEdit->ApplySel([&](TRichCharFormat& F) { F.Style = Value; }, this == FRichEdit->DefAttributes());
}
TColor TTextAttributes::Color() const { return FRichEdit->SelFormat().Color; }
void TTextAttributes::SetColor(TColor Value) {
  // clDefault is the automatic colour, as for the real control.
  const TColor C = Value == clDefault ? clWindowText : Value;
  FRichEdit->ApplySel([&](TRichCharFormat& F) { F.Color = C; }, this == FRichEdit->DefAttributes());
}
TFontCharset TTextAttributes::Charset() const { return FRichEdit->SelFormat().Charset; }
void TTextAttributes::SetCharset(TFontCharset Value) {
  FRichEdit->ApplySel([&](TRichCharFormat& F) { F.Charset = Value; }, this == FRichEdit->DefAttributes());
}

void TTextAttributes::Assign(TPersistent* Source) {
  if (auto* Font = dynamic_cast<TFont*>(Source)) {
    // Gathers the whole font first, so one ApplySel call sets it with one repaint and one size
    // request instead of five.
    TRichCharFormat N;
    N.Name = Font->Name();
    N.HalfPoints = std::clamp(Font->Size(), 1, 1638) * 2;
    N.Style = Font->Style();
    N.Color = Font->Color();
    N.Charset = Font->Charset();
    FRichEdit->ApplySel(
        [&](TRichCharFormat& F) {
          // A font has no highlight colour, so the one already on each character is kept.
          const TColor Back = F.BackColor;
          F = N;
          F.BackColor = Back;
        },
        this == FRichEdit->DefAttributes());
    return;
  }
  TPersistent::Assign(Source);
}

void TTextAttributes::AssignTo(TPersistent* Dest) {
  if (auto* Font = dynamic_cast<TFont*>(Dest)) {
    const TRichCharFormat F = FRichEdit->SelFormat();
    Font->SetName(F.Name);
    Font->SetSize((F.HalfPoints + 1) / 2);
    Font->SetStyle(F.Style);
    Font->SetColor(F.Color);
    Font->SetCharset(F.Charset);
    return;
  }
  TPersistent::AssignTo(Dest);
}

TAlignment TParaAttributes::Alignment() const {
  Integer Start = 0, Count = 0;
  FRichEdit->SelRange(Start, Count);
  return FRichEdit->FDoc.AlignmentAt(Start);
}

void TParaAttributes::SetAlignment(TAlignment Value) {
  Integer Start = 0, Count = 0;
  FRichEdit->SelRange(Start, Count);
  // Every paragraph the selection touches.
  Integer I = Start;
  const Integer End = Start + Count;
  const std::u16string& T = FRichEdit->FDoc.Text();
  // The body runs before the test, so a bare caret still aligns its paragraph. End is exclusive:
  // in "ab\r\ncd" a selection of the first four characters stops at position 4 and leaves "cd"
  // alone.
  for (;;) {
    FRichEdit->FDoc.SetParagraphAlignment(I, Value);
    while (I < FRichEdit->FDoc.Length() && !IsParMark(T[static_cast<size_t>(I)])) ++I;
    while (I < FRichEdit->FDoc.Length() && IsParMark(T[static_cast<size_t>(I)])) ++I;
    if (I >= End || I >= FRichEdit->FDoc.Length()) break;
  }
  // Alignment moves lines sideways but changes neither their widths nor their heights, so no size
  // request is needed.
  FRichEdit->Invalidate();
}

// --- TCustomRichEdit --------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomMemo(AOwner),
      FSelAttributes(std::make_unique<TTextAttributes>(this)),
      FDefAttributes(std::make_unique<TTextAttributes>(this)),
      FParagraph(std::make_unique<TParaAttributes>(this)) {
  // New text and the empty document both start from the control's font; the floor covers a font
  // size of 0 or below.
  FTyping.Name = Font()->Name();
  FTyping.HalfPoints = std::max(1, Font()->Size()) * 2;
  FDoc.Clear(FTyping);
}

TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::SelRange(Integer& Start, Integer& Count) const {
  // FEdit and FDoc each hold the text and can differ in length until Change reconciles them, so
  // the selection is cut to the document. Start 8 and length 4 in a text of 10 give a count of 2.
  Start = std::clamp(FEdit.SelStart(), 0, FDoc.Length());
  Count = std::clamp(FEdit.SelLength(), 0, FDoc.Length() - Start);
}

TRichCharFormat TCustomRichEdit::SelFormat() const {
  Integer Start = 0, Count = 0;
  SelRange(Start, Count);
  if (Count > 0) return FDoc.FormatAt(Start);
  return FTyping;
}

template <class F>
void TCustomRichEdit::ApplySel(F Apply, bool Default) {
  // The default case covers the whole text and the typing format as well. Otherwise a selection
  // changes only its characters, and a bare caret changes only FTyping.
  if (Default) {
    FDoc.ChangeFormat(0, FDoc.Length(), Apply);
    Apply(FTyping);
  } else {
    Integer Start = 0, Count = 0;
    SelRange(Start, Count);
    if (Count > 0) FDoc.ChangeFormat(Start, Count, Apply);
    else Apply(FTyping);
  }
  Invalidate();
  RequestSize();
}

void TCustomRichEdit::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TCustomRichEdit::SetRichText(std::string_view Rtf) {
  // Name, size, style and colours are reset below, so the charset is what remains of the typing
  // format.
  TRichCharFormat Default = FTyping;
  Default.Name = Font()->Name();
  Default.HalfPoints = std::max(1, Font()->Size()) * 2;
  Default.Style = {};
  Default.Color = clWindowText;
  Default.BackColor = clNone;
  // Read into a local document, so an error raised for bad input leaves the current content as it
  // was.
  TRichDocument Doc;
  ReadRichText(Rtf, Doc, Default);
  FDoc = std::move(Doc);
  // The caret goes to the start below, so typing continues in the format of the first character;
  // an empty document offers its trailing format.
  FTyping = FDoc.Length() > 0 ? FDoc.FormatAt(0) : FDoc.Trailing();
  // Must follow the move into FDoc: Change then reconciles with text that is already the same, and
  // the formats just read survive.
  SetText(WideToUtf8(FDoc.Text()));
  FEdit.Select(0, 0);
  RequestSize();
}

void TCustomRichEdit::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  // Loads from the current position to the end, not the whole stream; a position past the end
  // counts as no data.
  const Int64 Size = Stream->Size() - Stream->Position();
  std::string Data(static_cast<size_t>(std::max<Int64>(Size, 0)), '\0');
  if (!Data.empty()) Stream->ReadBuffer(Data.data(), static_cast<Int64>(Data.size()));
  // A test for the prefix. Data without it loads as plain text even when PlainText is off.
  if (FPlainText || Data.rfind("{\\rtf", 0) != 0) {
    // Dropping the old characters first lets the new text take the typing format instead of
    // inheriting from what it replaces.
    FDoc.Clear(FTyping);
    SetText(Data);
    return;
  }
  SetRichText(Data);
}

void TCustomRichEdit::SaveToStream(TStream* Stream) {
  if (!Stream) return;
  const std::string Data = FPlainText ? WideToUtf8(FDoc.Text()) : WriteRichText(FDoc);
  Stream->WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
}

void TCustomRichEdit::Change() {
  // Typing and text set as plain text reach the document here.
  FDoc.Reconcile(FEdit.Text, FTyping);
  RequestSize();
  TCustomMemo::Change();
}

Integer TCustomRichEdit::FormatRange(const TFormatRange* Range, bool Render) {
  if (!Range) return 0;  // nothing is cached between requests
  // One device context serves for both measuring and drawing; hdc wins when both are set.
  HDC Dc = Range->hdc ? Range->hdc : Range->hdcTarget;
  if (!Dc) return 0;
  const Integer DpiX = std::max(1, GetDeviceCaps(Dc, LOGPIXELSX));
  const Integer DpiY = std::max(1, GetDeviceCaps(Dc, LOGPIXELSY));
  // A twip is 1/1440 inch, so 2880 twips at 96 dpi are 192 pixels.
  const TRect Box{MulDiv(Range->rc.Left, DpiX, 1440), MulDiv(Range->rc.Top, DpiY, 1440),
                  MulDiv(Range->rc.Right, DpiX, 1440), MulDiv(Range->rc.Bottom, DpiY, 1440)};
  const Integer N = FDoc.Length();
  const Integer Start = std::clamp(Range->chrg.cpMin, 0, N);
  // A negative cpMax means the end of the text, and one below cpMin gives an empty range rather
  // than a reversed one.
  const Integer End = Range->chrg.cpMax < 0 ? N : std::clamp(Range->chrg.cpMax, Start, N);
  // Wraps at the box whatever WordWrap says. The answer can serve as cpMin of the next request to
  // continue on another page.
  return RenderDocument(Dc, FDoc, Box, Start, End, true, Render);
}

TRect TCustomRichEdit::RequestedRect() {
  // A memory device context compatible with the screen, so measuring needs no window; it is owned
  // here and deleted once the lines are measured.
  HDC Dc = CreateCompatibleDC(nullptr);
  const Integer DpiX = std::max(1, GetDeviceCaps(Dc, LOGPIXELSX));
  const Integer DpiY = std::max(1, GetDeviceCaps(Dc, LOGPIXELSY));
  const Integer Width = std::max(1, ClientWidth());
  const auto Lines = LayoutLines(Dc, FDoc, 0, FDoc.Length(), Width, WordWrap(), DpiX, DpiY);
  Integer H = 0, W = 0;
  for (const TLine& L : Lines) {
    H += L.Height();
    W = std::max(W, VisibleWidth(Dc, FDoc, L, DpiY));
  }
  DeleteDC(Dc);
  // With word wrap the width is the given one and only the height follows from the content;
  // without it the widest line decides.
  return TRect{0, 0, WordWrap() ? Width : W, H};
}

void TCustomRichEdit::RequestSize() {
  // Leaves before the layout when nobody has asked for the size or the component is still loading.
  if (FComponentState.Contains(csLoading) || (!FOnResizeRequest && !(FEventMask & ENM_REQUESTRESIZE))) return;
  RequestSizeNotice(RequestedRect());
}

void TCustomRichEdit::RequestSizeNotice(const TRect& Rect) {
  // The event mask alone can lead here with no handler set, hence the test; a subclass can
  // override this to report the size its own way.
  if (FOnResizeRequest) FOnResizeRequest(this, Rect);
}

void TCustomRichEdit::SelectionChange() {
  if (FOnSelectionChange) FOnSelectionChange(this);
}

void TCustomRichEdit::Dispatch(TMessage& Message) {
  // Comparing before and after catches a move from whichever message caused it, including those
  // the base class handles. A selection changed outside a message raises no event here.
  const Integer OldStart = SelStart(), OldLength = SelLength();
  DispatchRich(Message);
  if (SelStart() != OldStart || SelLength() != OldLength) SelectionChange();
}

void TCustomRichEdit::DispatchRich(TMessage& Message) {
  switch (Message.Msg) {
    case EM_FORMATRANGE:
      Message.Result = FormatRange(reinterpret_cast<const TFormatRange*>(Message.LParam), Message.WParam != 0);
      return;
    case EM_REQUESTRESIZE:
      RequestSize();
      return;
    case EM_SETEVENTMASK:
      // The old mask is the answer, so it has to be read before the new one is stored.
      Message.Result = static_cast<LRESULT>(FEventMask);
      FEventMask = static_cast<Cardinal>(Message.LParam);
      return;
    case EM_SETSEL:
    case EM_EXSETSEL: {
      Integer A = 0, B = 0;
      // EM_SETSEL carries both ends in the message itself, EM_EXSETSEL a pointer to them; a null
      // pointer leaves 0 and 0, which puts the caret at the start.
      if (Message.Msg == EM_SETSEL) {
        A = static_cast<Integer>(Message.WParam);
        B = static_cast<Integer>(Message.LParam);
      } else if (const auto* R = reinterpret_cast<const TCharRange*>(Message.LParam)) {
        A = R->cpMin;
        B = R->cpMax;
      }
      // So 0 and -1 select the whole text; this has to precede the clamp, which would turn -1 into
      // 0.
      if (B < 0) B = FDoc.Length();
      A = std::clamp(A, 0, FDoc.Length());
      B = std::clamp(B, 0, FDoc.Length());
      // The ends may come in either order: 7 and 3 select four characters from position 3.
      FEdit.Select(std::min(A, B), std::abs(B - A));
      Invalidate();
      return;
    }
    default:
      TCustomMemo::Dispatch(Message);
  }
}

void TCustomRichEdit::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  if (!FTransparent) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(R);
  }
  if (BorderStyle() == bsSingle) DrawEdge(C->Handle(), R, EDGE_SUNKEN, BF_RECT);
  const TRect Box = TextRect();
  HDC Dc = C->Handle();
  // Paired with RestoreDC at the end, which undoes the clipping and also the text colours that
  // drawing the lines changes.
  SaveDC(Dc);
  IntersectClipRect(Dc, Box.Left, Box.Top, Box.Right, Box.Bottom);
  RenderDocument(Dc, FDoc, Box, 0, FDoc.Length(), WordWrap(), true);
  // The selection inverted, or the caret.
  const bool ShowSel = FEdit.SelLength() > 0 && (Focused() || !HideSelection());
  if (ShowSel || Focused()) {
    const Integer DpiY = std::max(1, GetDeviceCaps(Dc, LOGPIXELSY));
    // Uses the same box width, wrapping and resolution as RenderDocument above; a difference would
    // put the inversion beside the drawn text.
    const auto Lines = LayoutLines(Dc, FDoc, 0, FDoc.Length(), std::max(1, Box.Width()), WordWrap(),
                                   std::max(1, GetDeviceCaps(Dc, LOGPIXELSX)), DpiY);
    const Integer A = FEdit.SelStart(), B = A + FEdit.SelLength();
    Integer Y = Box.Top;
    for (size_t I = 0; I < Lines.size() && Y < Box.Bottom; ++I) {
      const TLine& L = Lines[I];
      // A position at the very end of the text is not below L.End of any line, so the last line
      // has to take the caret there.
      const bool Last = I + 1 == Lines.size();
      const Integer X0 = LineLeft(Dc, FDoc, L, Box, DpiY);
      if (ShowSel && A < L.End && B > L.Start) {
        const Integer Xa = XOfPosition(Dc, FDoc, L, X0, std::max(A, L.Start), DpiY);
        // A selection that runs past this line covers its full width with the trailing blanks; on
        // the last line, or when it ends inside, the end is measured.
        const Integer Xb = B >= L.End && !Last ? X0 + L.Width : XOfPosition(Dc, FDoc, L, X0, std::min(B, L.End), DpiY);
        // Inverts what is already drawn, so it must follow the text. The minimum width of 1 keeps
        // a selected empty line visible.
        PatBlt(Dc, Xa, Y, std::max(1, Xb - Xa), L.Height(), DSTINVERT);
      } else if (!ShowSel && FEdit.Caret >= L.Start && (FEdit.Caret < L.End || Last)) {
        PatBlt(Dc, XOfPosition(Dc, FDoc, L, X0, FEdit.Caret, DpiY), Y, 1, L.Height(), DSTINVERT);
      }
      Y += L.Height();
    }
  }
  RestoreDC(Dc, -1);
}

Integer TCustomRichEdit::CharAtPos(TPoint Pos) {
  const TRect Box = TextRect();
  TCanvas* C = Canvas();
  HDC Dc = C->Handle();
  const Integer DpiY = std::max(1, GetDeviceCaps(Dc, LOGPIXELSY));
  const auto Lines = LayoutLines(Dc, FDoc, 0, FDoc.Length(), std::max(1, Box.Width()), WordWrap(),
                                 std::max(1, GetDeviceCaps(Dc, LOGPIXELSX)), DpiY);
  Integer Y = Box.Top;
  for (size_t I = 0; I < Lines.size(); ++I) {
    const TLine& L = Lines[I];
    // Only the lower edge is tested, so a point above the text falls to the first line and one
    // below it to the last.
    if (Pos.Y < Y + L.Height() || I + 1 == Lines.size())
      return PositionOfX(Dc, FDoc, L, LineLeft(Dc, FDoc, L, Box, DpiY), Pos.X, DpiY);
    Y += L.Height();
  }
  return FDoc.Length();
}

TRichEdit::TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}

// Ties each published name to its getter and setter. Lines is the one entry without a stated
// default; a property added to the class needs its own entry here to be published.
void TRichEdit::Publish(TPublisher<TRichEdit>& P) {
  P.Property("Alignment", &TRichEdit::Alignment, &TRichEdit::SetAlignment).Default(taLeftJustify);
  P.Property("BorderStyle", &TRichEdit::BorderStyle, &TRichEdit::SetBorderStyle).Default(bsSingle);
  P.Property("Color", &TRichEdit::Color, &TRichEdit::SetColor).Type(TColorTypeInfo()).Default(clWindow);
  P.Property("HideSelection", &TRichEdit::HideSelection, &TRichEdit::SetHideSelection).Default(true);
  P.Property("Lines", &TRichEdit::Lines, &TRichEdit::SetLines);
  P.Property("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText).Default(false);
  P.Property("ReadOnly", &TRichEdit::ReadOnly, &TRichEdit::SetReadOnly).Default(false);
  P.Property("ScrollBars", &TRichEdit::ScrollBars, &TRichEdit::SetScrollBars).Default(ssNone);
  P.Property("TabStop", &TRichEdit::TabStop, &TRichEdit::SetTabStop).Default(true);
  P.Property("WantReturns", &TRichEdit::WantReturns, &TRichEdit::SetWantReturns).Default(true);
  P.Property("WantTabs", &TRichEdit::WantTabs, &TRichEdit::SetWantTabs).Default(false);
  P.Property("WordWrap", &TRichEdit::WordWrap, &TRichEdit::SetWordWrap).Default(true);
}
