// The cell mark-up renderer. Each line is laid out twice: a measuring pass
// takes as much text as fits and gives the line's width and height, then,
// after alignment, a second pass over the same text draws it (or only tests
// the point). Malformed mark-up is read as far as it goes; numbers from the
// text saturate instead of overflowing, so painting never raises.
#include "grid/html/GrdHTMLE.h"

#include "grid/html/GrdHTMLEInternal.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>

namespace html {

// Only ASCII letters change and the length stays the same, so a position found in the upper-case
// copy is also valid in the original, and UTF-8 bytes outside ASCII pass through untouched.
std::string Upper(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return R;
}

std::string Lower(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return R;
}

size_t FindNoCase(std::string_view S, std::string_view What, size_t From) {
  // An empty search text or a start beyond the end finds nothing, which keeps S.size() - style
  // sums below from being needed at odd starts.
  if (What.empty() || From > S.size()) return std::string::npos;
  for (size_t I = From; I + What.size() <= S.size(); ++I) {
    size_t K = 0;
    while (K < What.size()) {
      char A = S[I + K], B = What[K];
      if (A >= 'a' && A <= 'z') A = static_cast<char>(A - 'a' + 'A');
      if (B >= 'a' && B <= 'z') B = static_cast<char>(B - 'a' + 'A');
      if (A != B) break;
      ++K;
    }
    if (K == What.size()) return I;
  }
  return std::string::npos;
}

// Finds Name from From on and takes what stands between the next two quotes: ALIGN in <P
// ALIGN="RIGHT"> gives RIGHT. A name with no quote after it answers true with an empty value, a
// missing end quote takes the rest of the tag, and when the name is absent Value keeps its old
// content.
bool AttrValue(std::string_view Tag, size_t From, std::string_view Name, std::string& Value) {
  const size_t At = FindNoCase(Tag, Name, From);
  if (At == std::string::npos) return false;
  const size_t Q1 = Tag.find('"', At + Name.size());
  if (Q1 == std::string::npos) {
    Value.clear();
    return true;
  }
  const size_t Q2 = Tag.find('"', Q1 + 1);
  Value = std::string(Tag.substr(Q1 + 1, Q2 == std::string::npos ? std::string::npos : Q2 - Q1 - 1));
  return true;
}

std::string ReplaceAll(std::string S, std::string_view From, std::string_view To) {
  size_t At = 0;
  while ((At = S.find(From, At)) != std::string::npos) {
    S.replace(At, From.size(), To);
    // The search goes on behind the inserted text, so a replacement that contains From is not
    // replaced again. From must not be empty, since it would then match at every position.
    At += To.size();
  }
  return S;
}

Integer Number(std::string_view S, Integer Limit) {
  size_t I = 0;
  while (I < S.size() && (S[I] == ' ' || S[I] == '\t')) ++I;
  Int64 V = 0;
  while (I < S.size() && S[I] >= '0' && S[I] <= '9') {
    // The value is capped after each digit, so it cannot overflow however long the number is: with
    // a limit of 1638, "9999" runs 9, 99, 999, 1638. Reading stops at the first other character,
    // so "12px" gives 12 and "-5" gives 0.
    V = std::min<Int64>(V * 10 + (S[I] - '0'), Limit);
    ++I;
  }
  return static_cast<Integer>(V);
}

}  // namespace html

using namespace html;

TColor HtmlColorByName(const std::string& Value) {
  if (!Value.empty() && Value[0] == '#') {
    const std::string U = Upper(Value);
    const auto Digit = [&](size_t I) -> Integer {
      if (I >= U.size()) return 0;  // a short colour reads its missing digits as 0
      const char C = U[I];
      if (C < 'A') return std::clamp(C - '0', 0, 15);
      return std::clamp(C - 'A' + 10, 0, 15);
    };
    const Integer R = Digit(1) * 16 + Digit(2), G = Digit(3) * 16 + Digit(4), B = Digit(5) * 16 + Digit(6);
    // Red sits in the lowest byte of a TColor, the reverse of the written order: #FF8000 gives 255
    // + 128 * 256 = 33023, which is 0x0080FF.
    return static_cast<TColor>(R + G * 256 + B * 65536);
  }
  static const struct {
    const char* Name;
    Cardinal Value;
  } Table[] = {
      {"clred", 0x0000FF}, {"clblack", 0x000000}, {"clblue", 0xFF0000}, {"clgreen", 0x008000},
      {"claqua", 0xFFFF00}, {"clyellow", 0x00FFFF}, {"clfuchsia", 0xFF00FF}, {"clwhite", 0xFFFFFF},
      {"cllime", 0x00FF00}, {"clsilver", 0xC0C0C0}, {"clgray", 0x808080}, {"clolive", 0x008080},
      {"clnavy", 0x800000}, {"clpurple", 0x800080}, {"clteal", 0x808000}, {"clmaroon", 0x000080},
      {"clbackground", 0xFF000001}, {"clactivecaption", 0xFF000002}, {"clinactivecaption", 0xFF000003},
      {"clmenu", 0xFF000004}, {"clwindow", 0xFF000005}, {"clwindowframe", 0xFF000006},
      {"clmenutext", 0xFF000007}, {"clwindowtext", 0xFF000008}, {"clcaptiontext", 0xFF000009},
      {"clactiveborder", 0xFF00000A}, {"clinactiveborder", 0xFF00000B}, {"clappworkspace", 0xFF00000C},
      {"clhighlight", 0xFF00000D}, {"clhighlighttext", 0xFF00000E}, {"clbtnface", 0xFF00000F},
      {"clbtnshadow", 0xFF000010}, {"clgraytext", 0xFF000011}, {"clbtntext", 0xFF000012},
      {"clinactivecaptiontext", 0xFF000013}, {"clbtnhighlight", 0xFF000014}, {"cl3ddkshadow", 0xFF000015},
      {"cl3dlight", 0xFF000016}, {"clinfotext", 0xFF000017}, {"clinfobk", 0xFF000018},
  };
  const std::string L = Lower(Value);
  for (const auto& E : Table)
    if (L == E.Name) return static_cast<TColor>(E.Value);
  // An unknown name gives 0, the same value as clblack, so callers cannot tell the two apart.
  return TColor(0);
}

std::string HtmlToPlainText(const std::string& Text) {
  std::string S;
  S.reserve(Text.size());
  for (size_t I = 0; I < Text.size();) {
    if (Text[I] == '<' && I + 4 <= Text.size()) {
      const std::string T = Upper(std::string_view(Text).substr(I, 4));
      // The whole four characters must match, so only the plain forms of these tags give a line
      // end. Other tags vanish: "a<BR>b<I>c" becomes "a", CR LF, "bc". Entities are left as
      // written.
      if (T == "<BR>" || T == "<HR>") {
        S += "\r\n";
        I += 4;
        continue;
      }
    }
    if (Text[I] == '<') {
      const size_t Gt = Text.find('>', I + 1);
      if (Gt == std::string::npos) {
        // A "<" that is never closed is kept as text together with all that follows it.
        S.append(Text, I, std::string::npos);
        break;
      }
      I = Gt + 1;
      continue;
    }
    S += Text[I++];
  }
  return S;
}

// --- The renderer -----------------------------------------------------------------

namespace {

constexpr Integer MaxPixels = 32767;  // attribute sizes and positions saturate here
constexpr Integer MaxPoints = 1638;

// The measurements of one line, filled by the measuring pass and used by the drawing pass. SupRoom
// and SubRoom are extra pixels for raised and lowered text, and TextOffset lifts text from the
// line's bottom when an image sets its alignment.
struct TLineInfo {
  Integer Width = 0, Height = 0, SupRoom = 0, SubRoom = 0, TextOffset = 0;
};

// Renders one text in one call. Run prepares the text and loops over the lines, LinePass walks the
// runs and tags of one line, and Tag changes the font, the brush and the flags kept here. That
// state lasts from line to line, so formatting opened on one line goes on in the next, and
// anything a tag changes in one pass must be considered for the other.
class TRenderer {
public:
  TRenderer(TCanvas* C, const TRect& R, const THtmlRenderOptions& O, THtmlRenderResult& Res)
      : FC(C), FRect(R), FO(O), FRes(Res) {}

  bool Run(std::string S);

private:
  // LineBreak ends the line after the tag has been taken, while LineFull leaves the tag untaken so
  // that the next line begins with it.
  enum class TTagEnd { Go, LineBreak, LineFull, DropRest };

  // One pass over [Pos, End) of the text; answers the end of what it took.
  size_t LinePass(size_t Pos, size_t End, const TRect& LR, bool Second, TLineInfo& L);
  TTagEnd Tag(const std::string& T, const TRect& LR, bool Second, TLineInfo& L, Integer& Used, Integer& PenX,
              bool Consumed);
  // The letters "gh" reach above and below, which makes this the full text height of the current
  // font.
  Integer GhHeight() { return FC->TextHeight("gh"); }
  Integer TextWidthOf(const std::string& Run, const TRect& LR);
  void DrawRun(const std::string& Run, Integer X, const TRect& LR, Integer Base, TLineInfo& L);
  void SetTextColor(TColor C) { FC->Font()->SetColor(C); }
  // clNone stands for no background and makes the brush clear. FBack remembers the choice so that
  // tags can save it and put it back.
  void SetBack(TColor C) {
    FBack = C;
    if (C == clNone) FC->Brush()->SetStyle(bsClear);
    else {
      FC->Brush()->SetStyle(bsSolid);
      FC->Brush()->SetColor(C);
    }
  }
  // A hit test runs the second pass too, because only there the aligned positions are known, but
  // puts out nothing.
  bool Drawing(bool Second) const { return Second && !FO.HitTestOnly; }

  TCanvas* FC;
  TRect FRect;
  const THtmlRenderOptions& FO;
  THtmlRenderResult& FRes;
  std::string FText;
  TFont FBase;
  TColor FCellBack = clWhite, FBack = clNone;
  // State of the call.
  Integer FAnchors = 0, FImages = 0, FListLevel = 0;
  bool FInAnchor = false, FShadow = false, FHidden = false, FSup = false, FSub = false, FError = false;
  bool FParaBack = false, FHoverApplied = false, FStop = false;
  std::string FAnchorValue;
  // Counts only while FAnchorOnLine is set; for an anchor opened on an earlier line, the hover
  // rectangle starts at the line's left edge.
  Integer FAnchorStartX = 0;
  bool FAnchorOnLine = false;
  TAlignment FAlign = taLeftJustify;
  Integer FIndent = 0;
  Integer FHoveredImage = -1;
  TColor FSavedHiText = clNone, FSavedHiBack = clNone, FSavedParaBack = clNone, FSavedFontBack = clNone;
  TColor FSavedHoverText = clNone, FSavedHoverBack = clNone;
  TRect FFocusRect;
  bool FFocusOpen = false;
  Integer FRotatedSaved = 0;
  bool FAnyHit = false;
  bool FLastWasListItem = false;
};

Integer TRenderer::TextWidthOf(const std::string& Run, const TRect& LR) {
  TRect R{LR.Left, LR.Top, LR.Right, LR.Bottom};
  FC->RequiredState();
  // DT_CALCRECT only measures. The remaining flags match those of DrawRun, so tabs and "&&" take
  // the same width here as when drawn.
  DrawText(FC->Handle(), Run, R, DT_CALCRECT | DT_SINGLELINE | DT_BOTTOM | DT_EXPANDTABS | DT_EXTERNALLEADING);
  return R.Right - R.Left;
}

void TRenderer::DrawRun(const std::string& Run, Integer X, const TRect& LR, Integer Base, TLineInfo& L) {
  // Text is aligned to this bottom edge. With Base at 100 and no offset, SupRoom 4 puts raised
  // text at 96 and SubRoom 3 puts lowered text at 103.
  Integer Bottom = Base - L.TextOffset;
  if (FSup) Bottom -= L.SupRoom;
  if (FSub) Bottom += L.SubRoom;
  const Cardinal Flags = DT_SINGLELINE | DT_BOTTOM | DT_EXPANDTABS | DT_EXTERNALLEADING |
                         (FO.WordWrap ? 0u : Cardinal(DT_END_ELLIPSIS));
  if (FShadow) {
    const TColor Text = FC->Font()->Color();
    const TBrushStyle Style = FC->Brush()->Style();
    // The shadow is drawn before the text so that the text covers it, and with a clear brush so
    // that it paints no background of its own.
    FC->Brush()->SetStyle(bsClear);
    FC->Font()->SetColor(FO.ShadowColor);
    TRect R{X + FO.ShadowOffset, LR.Top + FO.ShadowOffset, LR.Right + FO.ShadowOffset, Bottom + FO.ShadowOffset};
    FC->RequiredState();
    DrawText(FC->Handle(), Run, R, Flags);
    FC->Font()->SetColor(Text);
    FC->Brush()->SetStyle(Style);
  }
  TRect R{X, LR.Top, LR.Right, Bottom};
  FC->RequiredState();
  DrawText(FC->Handle(), Run, R, Flags);
  if (FError) {
    // A red zigzag under the run.
    const Integer W = TextWidthOf(Run, LR);
    const TColor Pen = FC->Pen()->Color();
    FC->Pen()->SetColor(clRed);
    // Starting at an even pixel and stepping by 2 makes Px % 4 alternate between 0 and 2, so the
    // line swings between Base + 1 and Base - 1. For X = 11 it starts at 10 on the upper side and
    // reaches 12 on the lower.
    Integer Px = X - (X & 1);
    FC->MoveTo(Px, (Px % 4 == 0) ? Base + 1 : Base - 1);
    while (Px < std::min(X + W, LR.Right)) {
      Px += 2;
      FC->LineTo(Px, (Px % 4 == 0) ? Base + 1 : Base - 1);
    }
    FC->Pen()->SetColor(Pen);
  }
}

bool TRenderer::Run(std::string S) {
  // Entities: "&amp;" stays an ampersand under the prefix rule of the text
  // output; the others become their characters.
  static const struct {
    const char* Entity;
    const char* Text;
  } Entities[] = {{"&amp;", "&&"},          {"&quot;", "\""},         {"&sect;", "\xC2\xA7"},
                  {"&permil;", "\xE2\x80\xB0"}, {"&reg;", "\xC2\xAE"}, {"&copy;", "\xC2\xA9"},
                  {"&para;", "\xC2\xB6"},   {"&trade;", "\xE2\x84\xA2"}, {"&euro;", "\xE2\x82\xAC"}};
  for (const auto& E : Entities) {
    size_t From = 0;
    std::string Out;
    for (;;) {
      // Entities match in any letter case. "&lt;", "&gt;" and "&nbsp;" are not in the table and
      // are replaced in LinePass, after the text has been split at tags and blanks.
      const size_t At = FindNoCase(S, E.Entity, From);
      if (At == std::string::npos) break;
      Out.append(S, From, At - From);
      Out += E.Text;
      From = At + std::string_view(E.Entity).size();
    }
    if (From > 0) {
      Out.append(S, From, std::string::npos);
      S = std::move(Out);
    }
  }
  // "<#...>" shows as text beginning with "#".
  const size_t Hash = S.find("<#");
  if (Hash != std::string::npos) {
    // Applies to the first "<#" only: "<#12>" loses its "<" and then the next ">", leaving "#12".
    S.erase(Hash, 1);
    const size_t Gt = S.find('>', Hash);
    if (Gt != std::string::npos) S.erase(Gt, 1);
  }
  // Line feeds go; carriage returns become line breaks.
  std::string T;
  T.reserve(S.size());
  for (char C : S) {
    // CR LF thus gives one break and a lone LF none.
    if (C == '\n') continue;
    if (C == '\r') T += "<BR>";
    else T += C;
  }
  FText = std::move(T);

  FBase.Assign(FC->Font());
  FCellBack = FC->Brush()->Color();
  const TBrushStyle EntryStyle = FC->Brush()->Style();
  // The cell's brush colour and style are saved above, before this makes the brush clear; the end
  // of Run restores them.
  SetBack(clNone);
  SetBkMode(FC->Handle(), TRANSPARENT);

  // Each pass has its own font, carried from line to line, because the passes change it
  // differently: underlines and hover colours of anchors, for example, are set in the drawing pass
  // alone. Sharing one font would start a measuring pass with what drawing left behind.
  TFont FirstFont, SecondFont;
  FirstFont.Assign(FC->Font());
  SecondFont.Assign(FC->Font());
  TRect Line = FRect;
  Line.Left += 1;
  Integer Height = 0, Width = 0;
  bool AnyLine = false;
  size_t Pos = 0;
  while (Pos < FText.size() && !FStop) {
    TLineInfo L;
    // The measuring pass has already counted this line's anchors, images and list levels. They are
    // set back before drawing; otherwise the first anchor would be number 1 when measured and 2
    // when drawn, and hover, focus and hits would name the wrong one.
    const Integer SavedAnchors = FAnchors, SavedImages = FImages, SavedLevel = FListLevel;
    FC->Font()->Assign(&FirstFont);
    size_t End = LinePass(Pos, FText.size(), Line, false, L);
    if (End <= Pos) {
      FStop = true;  // cannot happen: every line takes a run or a tag
      End = FText.size();
    }
    FirstFont.Assign(FC->Font());
    TRect LR = Line;
    // The width is known only now, so alignment happens between the passes. In a line from 1 to
    // 201, centred text 80 wide starts at 1 + (200 - 80) / 2 = 61. Text wider than the line keeps
    // the left edge.
    if (FAlign == taRightJustify) LR.Left = std::max(LR.Left, LR.Right - L.Width);
    else if (FAlign == taCenter && LR.Right - LR.Left - L.Width > 0) LR.Left += (LR.Right - LR.Left - L.Width) / 2;
    // The indent is added after the alignment, so it also shifts centred and right-aligned lines.
    LR.Left = std::min(LR.Left + FIndent, MaxPixels * 4);
    LR.Bottom = LR.Top + L.Height + L.SubRoom + L.SupRoom;
    if (!FO.MeasureOnly) {
      FAnchors = SavedAnchors;
      FImages = SavedImages;
      FListLevel = SavedLevel;
      FC->Font()->Assign(&SecondFont);
      // End limits this pass to the text measured for the line, so it needs no fit test of its
      // own.
      LinePass(Pos, End, LR, true, L);
      SecondFont.Assign(FC->Font());
    }
    Pos = End;
    AnyLine = true;
    Width = std::max(Width, L.Width);
    const Integer Step = L.Height + L.SubRoom + L.SupRoom;
    // The sum is made in 64 bits and capped, so very many or very high lines cannot overflow the
    // position.
    Height = static_cast<Integer>(std::min<Int64>(Int64(Height) + Step, MaxPixels * 64));
    Line.Top = static_cast<Integer>(std::min<Int64>(Int64(Line.Top) + Step, MaxPixels * 64));
    if (!FO.MeasureOnly) {
      // The base font is set first because GhHeight measures the current one. Drawing stops when
      // another line of that height would pass the bottom: with the top at 88, height 13 and
      // bottom 100, 101 is too far. The first line is drawn whatever its height. Measuring alone
      // goes on, so that it can report the whole height.
      FC->Font()->Assign(&FBase);
      if (Line.Top + GhHeight() > FRect.Bottom) break;
    }
  }
  FC->Font()->Assign(&FBase);
  FRes.XSize = Width;
  // An empty text still reports the height of one line.
  FRes.YSize = AnyLine ? Height : GhHeight();
  FRes.HyperLinks = FAnchors;
  FC->Brush()->SetColor(FCellBack);
  FC->Brush()->SetStyle(EntryStyle);
  SetBkMode(FC->Handle(), TRANSPARENT);
  return !FO.MeasureOnly && FAnyHit;
}

size_t TRenderer::LinePass(size_t Pos, size_t End, const TRect& LR, bool Second, TLineInfo& L) {
  const TLineInfo Measured = L;
  Integer Used = 0;
  Integer PenX = LR.Left;
  Integer Trailing = 0;
  bool EndsInBlank = false;
  bool FirstRun = true;
  bool Consumed = false;
  FLastWasListItem = false;
  if (!Second) {
    L = TLineInfo();
    // Starting from the font's height gives a line its height even when it holds nothing but a
    // break.
    L.Height = GhHeight();
  }
  // The measured room for lowered text lies below the base line. While measuring, L is still zero
  // and nothing is drawn from this value.
  const Integer Base = LR.Bottom - Measured.SubRoom;
  const Integer LineWidth = LR.Right - LR.Left;
  FAnchorOnLine = false;
  // Continues the background of a paragraph opened on an earlier line; on the paragraph's first
  // line Tag fills it. The fill takes the whole width of the cell, not just the aligned text.
  if (Second && FParaBack && Drawing(Second)) {
    TBrushStyle Style = FC->Brush()->Style();
    FC->Brush()->SetStyle(bsSolid);
    FC->FillRect({FRect.Left, LR.Top, FRect.Right, LR.Bottom});
    FC->Brush()->SetStyle(Style);
  }
  while (Pos < End) {
    if (FText[Pos] != '<') {
      // A text run: up to the next tag, or with word wrap up to and with the next blank.
      size_t Stop = FText.find('<', Pos);
      if (Stop == std::string::npos || Stop > End) Stop = End;
      if (FO.WordWrap) {
        const size_t Blank = FText.find(' ', Pos);
        // The blank belongs to the run before it, so "one two" is split into "one " and "two" and
        // a new line does not begin with a blank.
        if (Blank != std::string::npos && Blank < Stop) Stop = Blank + 1;
      }
      std::string Run = FText.substr(Pos, Stop - Pos);
      // Replaced only after the split, so a written "&lt;" cannot open a tag and "a&nbsp;b" stays
      // one run that is not broken.
      Run = ReplaceAll(ReplaceAll(ReplaceAll(std::move(Run), "&nbsp;", " "), "&lt;", "<"), "&gt;", ">");
      if (FHidden) {
        // Hidden text takes no room but still belongs to the plain text. StripVal grows in the
        // measuring pass only, or each piece would appear twice.
        if (!Second) FRes.StripVal += Run;
        Pos = Stop;
        Consumed = true;
        continue;
      }
      const Integer H = FC->TextHeight("gh");
      const Integer W = TextWidthOf(Run, LR);
      if (!Second) {
        // Fit rule: a run that passes the edge after a blank starts the next line.
        const bool Fits = Used + W < LineWidth || W >= LineWidth || !EndsInBlank;
        if (!Fits) {
          if (FO.WordWrap) break;
          if (!FirstRun) FStop = true;
        }
        L.Height = std::max(L.Height, H);
        // Raised and lowered text gets a quarter of its height as extra room: 4 pixels for a
        // height of 16.
        if (FSup) L.SupRoom = std::max(L.SupRoom, H / 4);
        if (FSub) L.SubRoom = std::max(L.SubRoom, H / 4);
        FRes.StripVal += Run;
      } else {
        if (Drawing(Second)) DrawRun(Run, PenX, LR, Base, L);
        // The edges count as hits, and the test covers the line's whole height rather than that of
        // the run. Tags inside an anchor split it into several runs, each tested on its own.
        if (FInAnchor && FO.X >= PenX && FO.X <= PenX + W && FO.Y >= LR.Top && FO.Y <= LR.Bottom) {
          FRes.AnchorVal = FAnchorValue;
          FRes.MouseLink = FAnchors;
          FAnyHit = true;
        }
      }
      PenX = static_cast<Integer>(std::min<Int64>(Int64(PenX) + W, MaxPixels * 64));
      Used = static_cast<Integer>(std::min<Int64>(Int64(Used) + W, MaxPixels * 64));
      EndsInBlank = !Run.empty() && Run.back() == ' ';
      // The width of a closing blank is taken off the line's width below, so centred and
      // right-aligned text is placed by its visible end.
      Trailing = EndsInBlank ? FC->TextWidth(" ") : 0;
      FirstRun = false;
      Consumed = true;
      Pos = Stop;
      if (FStop) break;
      continue;
    }
    // A tag.
    if (End - Pos < 3) {
      Pos = End;  // a lone "<" at the end
      break;
    }
    const size_t Gt = FText.find('>', Pos);
    if (Gt == std::string::npos || Gt >= End) {
      Pos = End;
      FStop = true;
      break;
    }
    const std::string T = FText.substr(Pos, Gt - Pos + 1);
    const TTagEnd E = Tag(T, LR, Second, L, Used, PenX, Consumed);
    // Leaving before Pos moves makes the next line read this tag again. That is allowed only after
    // something else was taken, since Run relies on each line making progress.
    if (E == TTagEnd::LineFull) break;
    Pos = Gt + 1;
    Consumed = true;
    if (E == TTagEnd::LineBreak) break;
  }
  if (!Second) L.Width = std::max(0, Used - Trailing);
  // The focused anchor continues on the next line.
  if (Second && FFocusOpen && Drawing(Second)) {
    FFocusRect.Right = PenX;
    FFocusRect.Top = Base - L.TextOffset - GhHeight();
    FFocusRect.Bottom = Base - L.TextOffset;
    FC->DrawFocusRect({FFocusRect.Left - 1, FFocusRect.Top, FFocusRect.Right + 1, FFocusRect.Bottom});
    // The rest of the anchor's focus frame starts at the left margin of the following line.
    FFocusRect.Left = FRect.Left + 1;
  }
  return Pos;
}

}  // namespace

// The tag handling lives below the class for readability.
namespace {

TRenderer::TTagEnd TRenderer::Tag(const std::string& T, const TRect& LR, bool Second, TLineInfo& L, Integer& Used,
                                  Integer& PenX, bool Consumed) {
  // Tags are told apart by their first letters in this upper-case copy. Values whose letter case
  // matters, such as a link, a font name or a background, are read from T instead. Both passes
  // come through here, so whatever changes widths must act in both, while colours and output may
  // wait for the second.
  const std::string U = Upper(T);
  const bool Draw = Drawing(Second);
  const Integer Base = LR.Bottom - (Second ? L.SubRoom : 0);
  std::string V;
  const auto AddStyle = [&](TFontStyle St, bool On) {
    TFontStyles S = FC->Font()->Style();
    if (On) S.Include(St);
    else S.Exclude(St);
    FC->Font()->SetStyle(S);
  };
  if (U.size() < 3) return TTagEnd::Go;
  if (U[1] != '/') {
    const char A = U[1], B = U.size() > 2 ? U[2] : '>';
    switch (A) {
      case 'A': {
        ++FAnchors;
        const size_t Q1 = T.find('"');
        const size_t Q2 = Q1 == std::string::npos ? std::string::npos : T.find('"', Q1 + 1);
        // The first quoted text in the tag is the link, whatever the attribute is called; without
        // quotes the value is empty.
        FAnchorValue = Q1 == std::string::npos ? std::string() : T.substr(Q1 + 1, Q2 == std::string::npos ? std::string::npos : Q2 - Q1 - 1);
        FInAnchor = true;
        FAnchorStartX = PenX;
        FAnchorOnLine = true;
        // FocusLink counts anchors from 0 and HoverLink from 1: for the first anchor FAnchors is
        // now 1, which matches FocusLink 0 and HoverLink 1.
        if (Second && FAnchors - 1 == FO.FocusLink) {
          FFocusOpen = true;
          FFocusRect = {PenX, LR.Top, PenX, LR.Bottom};
          FRes.FocusAnchor = FAnchorValue;
        }
        const bool Hovered = FO.HoverLink == FAnchors;
        if (Second && (!FO.HoverStyle || Hovered)) {
          AddStyle(fsUnderline, true);
          if (FO.HoverColor != clNone && Hovered) {
            // The colours are saved before they change, because the closing tag restores them when
            // FHoverApplied is set.
            FSavedHoverBack = FBack;
            FSavedHoverText = FC->Font()->Color();
            SetBack(FO.HoverColor);
            FHoverApplied = true;
          }
        }
        // A selected cell keeps its text colour, as link colours might not show on the selection.
        if (!FO.Selected) {
          if (Second && Hovered && FO.HoverFontColor != clNone) SetTextColor(FO.HoverFontColor);
          else SetTextColor(FO.URLColor);
        }
        return TTagEnd::Go;
      }
      case 'B':
        if (B == '>') { AddStyle(fsBold, true); return TTagEnd::Go; }
        if (B == 'R') { if (!Second) FRes.StripVal += "\r"; return TTagEnd::LineBreak; }
        // In the off phase the text takes the cell's background colour, so it disappears without
        // changing the layout.
        if (B == 'L') { if (!FO.Blink) SetTextColor(FCellBack); return TTagEnd::Go; }
        if (B == 'O') {
          if (AttrValue(T, 5, "BACKGROUND", V) && Draw) DrawBodyBackground(FC, FRect, V, FO);
          if (AttrValue(U, 5, "BGCOLOR", V)) {
            const TColor C = HtmlColorByName(V);
            if (Draw) {
              FC->Brush()->SetStyle(bsSolid);
              FC->Brush()->SetColor(C);
              FC->FillRect(FRect);
            }
            // Later runs are then drawn on the body colour, and tags that save FBack return to it.
            SetBack(C);
          }
        }
        return TTagEnd::Go;
      case 'C': {
        THtmlControlPlace P{PenX, LR.Top, Base, L.Height, LR.Left, LR.Right, Used, 0};
        const bool Full = HtmlControl(FC, T, U, P, FO, FRes, Draw, Second, FAnyHit);
        // A control that does not fit moves to the next line unless it is the first thing on this
        // one; there it is accepted, since the next line would offer no more room.
        if (Full && Consumed) return TTagEnd::LineFull;
        PenX = P.PenX;
        Used = P.Used;
        if (!Second) L.Height = std::max(L.Height, P.Height);
        return TTagEnd::Go;
      }
      case 'E':
        FError = true;
        return TTagEnd::Go;
      case 'F': {
        if (AttrValue(T, 5, "FACE", V)) FC->Font()->SetName(V);
        // The leading blank keeps BGCOLOR from being taken for COLOR. The font name and size act
        // in both passes because they change widths; the background waits for the drawing pass.
        if (AttrValue(U, 5, " COLOR", V) && !FO.Selected) SetTextColor(HtmlColorByName(V));
        if (AttrValue(U, 5, "BGCOLOR", V) && Second && !FO.Selected) {
          FSavedFontBack = FBack;
          SetBack(HtmlColorByName(V));
        }
        const size_t Size = FindNoCase(U, "SIZE", 5);
        if (Size != std::string::npos) {
          const size_t Eq = U.find('=', Size);
          if (Eq != std::string::npos) {
            size_t I = Eq + 1;
            while (I < U.size() && (U[I] == '"' || U[I] == ' ')) ++I;
            const Integer N = Number(std::string_view(U).substr(I), MaxPoints);
            static const Integer Sizes[] = {8, 10, 12, 14, 16};
            // Sizes 1 to 5 are steps from the table and larger numbers are points: 3 gives 12 and
            // 9 gives 9. Zero or an unreadable number gives 1.
            FC->Font()->SetSize(N >= 1 && N <= 5 ? Sizes[N - 1] : std::max(N, 1));
          }
        }
        return TTagEnd::Go;
      }
      case 'H':
        if (B == 'I') {
          if (Second) {
            FSavedHiText = FC->Font()->Color();
            FSavedHiBack = FBack;
            SetBack(clHighlight);
            SetTextColor(clHighlightText);
          }
          return TTagEnd::Go;
        }
        if (B == 'R') {
          if (Draw) {
            const TColor Pen = FC->Pen()->Color();
            FC->Pen()->SetColor(clBlack);
            FC->MoveTo(LR.Left, Base + 1);
            FC->LineTo(LR.Right, Base + 1);
            FC->Pen()->SetColor(Pen);
          }
          return TTagEnd::LineBreak;
        }
        return TTagEnd::Go;
      case 'I':
        if (B == '>') { AddStyle(fsItalic, true); return TTagEnd::Go; }
        if (B == 'N') {
          if (AttrValue(U, 2, "X", V)) {
            // The position counts from the cell's left edge and moves the pen only to the right.
            // With the cell at 10 and X of 50 the target is 60: a pen at 25 gains 35, and one
            // already past 60 stays.
            const Integer X = FRect.Left + Number(V, MaxPixels);
            if (X > PenX) {
              Used += X - PenX;
              PenX = X;
            }
          }
          return TTagEnd::Go;
        }
        if (B == 'M') {
          ++FImages;
          THtmlImagePlace P{PenX, LR.Top, LR.Left, LR.Right, Used, L.Height, FImages, FHoveredImage, FInAnchor};
          const bool Full = HtmlImage(FC, T, U, P, FO, FRes, Draw, Second, FCellBack, FAnchorValue, FAnyHit);
          if (Full && Consumed) {
            // The tag will be read again on the next line, so its count is taken back to keep the
            // image's number.
            --FImages;
            return TTagEnd::LineFull;
          }
          FHoveredImage = P.HoveredImage;
          PenX = P.PenX;
          Used = P.Used;
          if (!Second) {
            L.Height = std::max(L.Height, P.LineHeight);
            // Text stands at the image's top or middle instead of its bottom.
            const size_t Al = U.find("ALIGN", 2);
            const size_t Q = Al == std::string::npos ? Al : U.find('"', Al);
            if (Q != std::string::npos && U.compare(Q + 1, 3, "TOP") == 0) L.TextOffset = L.Height - GhHeight();
            else if (Q != std::string::npos && U.compare(Q + 1, 6, "MIDDLE") == 0)
              L.TextOffset = (L.Height - GhHeight()) / 2;
          }
          return TTagEnd::Go;
        }
        return TTagEnd::Go;
      case 'L': {
        // A second item on the same line starts a new one even without a break. The drawing pass
        // needs no such test because its text already ends there.
        if (FLastWasListItem && Consumed && !Second) return TTagEnd::LineFull;
        FLastWasListItem = true;
        // Each level indents by 12 pixels, and the bullet stands in the last 12 before the text:
        // at level 2 a pen at 1 moves to 25, with the bullet between 13 and 25.
        const Integer X = static_cast<Integer>(std::min<Int64>(Int64(PenX) + Int64(FListLevel) * 12, MaxPixels * 64));
        if (Draw) {
          // The bullet: a dot at odd levels, a circle at even ones.
          const std::string Bullet = (FListLevel % 2 == 1) ? "\xE2\x80\xA2" : "o";
          const TBrushStyle St = FC->Brush()->Style();
          FC->Brush()->SetStyle(bsClear);
          TRect R{X - 12, LR.Top, X, Base - L.TextOffset};
          FC->RequiredState();
          DrawText(FC->Handle(), Bullet, R, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
          FC->Brush()->SetStyle(St);
        }
        Used += X - PenX;
        PenX = X;
        return TTagEnd::Go;
      }
      case 'P': {
        // Run reads the alignment after measuring, so it applies to the whole line holding the tag
        // and to later lines until another paragraph changes it; the closing tag does not reset
        // it.
        if (AttrValue(U, 2, "ALIGN", V)) {
          if (V.find("RIGHT") != std::string::npos) FAlign = taRightJustify;
          if (V.find("LEFT") != std::string::npos) FAlign = taLeftJustify;
          if (V.find("CENTER") != std::string::npos) FAlign = taCenter;
        }
        if (AttrValue(U, 2, "INDENT", V)) FIndent = Number(V, MaxPixels);
        if (AttrValue(U, 2, "BGCOLOR", V) && Second) {
          FSavedParaBack = FBack;
          const TColor C = HtmlColorByName(V);
          if (Draw) {
            FC->Brush()->SetStyle(bsSolid);
            FC->Brush()->SetColor(C);
            FC->FillRect({FRect.Left, LR.Top, FRect.Right, LR.Bottom});
          }
          SetBack(C);
          // Makes LinePass fill the same background on the lines that follow.
          FParaBack = true;
        }
        return TTagEnd::Go;
      }
      case 'R':
        if (AttrValue(U, 2, "A", V)) {
          FRotatedSaved = FC->Font()->Orientation();
          // Fonts take their orientation in tenths of a degree: 90 becomes 900, and 450 is first
          // reduced to 90.
          FC->Font()->SetOrientation((Number(V, 3600) % 360) * 10);
        }
        return TTagEnd::Go;
      case 'S':
        if (U.rfind("<SUB>", 0) == 0) { FSub = true; return TTagEnd::Go; }
        if (U.rfind("<SUP>", 0) == 0) { FSup = true; return TTagEnd::Go; }
        if (B == '>') { AddStyle(fsStrikeOut, true); return TTagEnd::Go; }
        if (B == 'H') { FShadow = true; return TTagEnd::Go; }
        return TTagEnd::Go;
      case 'U':
        if (B == '>') { AddStyle(fsUnderline, true); return TTagEnd::Go; }
        // Any longer tag beginning with U opens a list level; the cap bounds the indent at 1000 *
        // 12 pixels.
        FListLevel = std::min(FListLevel + 1, 1000);
        return TTagEnd::LineBreak;
      case 'Z':
        FHidden = true;
        return TTagEnd::Go;
      default:
        return TTagEnd::Go;
    }
  }
  // Closing tags.
  if (U.size() < 4) return TTagEnd::Go;
  const char A = U[2], B = U[3];
  switch (A) {
    case 'A':
      // With the hover style on, an anchor that is not hovered was given neither underline nor
      // hover colours, so there is nothing to undo.
      if (!(FO.HoverStyle && FO.HoverLink != FAnchors)) {
        AddStyle(fsUnderline, false);
        if (FHoverApplied) {
          SetBack(FSavedHoverBack);
          SetTextColor(FSavedHoverText);
          FHoverApplied = false;
        }
      }
      if (!FO.Selected) SetTextColor(FBase.Color());
      if (FInAnchor && Second && FRes.MouseLink == FAnchors && FRes.AnchorVal == FAnchorValue) {
        // MouseLink equals this anchor's number only when the point hit one of its runs. The
        // rectangle covers the anchor's part on the line where it closes.
        FRes.HoverRect = {FAnchorOnLine ? FAnchorStartX : LR.Left, LR.Top, PenX, LR.Bottom};
      }
      FInAnchor = false;
      if (Second && FFocusOpen) {
        FFocusOpen = false;
        if (Draw) {
          const TRect R{FFocusRect.Left - 1, Base - L.TextOffset - GhHeight(), PenX + 1, Base - L.TextOffset};
          FC->DrawFocusRect(R);
        }
      }
      return TTagEnd::Go;
    case 'B':
      if (B == '>') AddStyle(fsBold, false);
      else SetTextColor(FBase.Color());
      return TTagEnd::Go;
    case 'E':
      FError = false;
      return TTagEnd::Go;
    case 'F':
      // Name and size go back to the cell's font in both passes, so that measured and drawn widths
      // of the following text agree.
      FC->Font()->SetName(FBase.Name());
      FC->Font()->SetSize(FBase.Size());
      if (Second && !FO.Selected) {
        SetTextColor(FBase.Color());
        SetBack(FSavedFontBack);
      }
      return TTagEnd::Go;
    case 'H':
      // The saved colour is clNone until a highlight has been drawn, so a stray closing tag
      // changes nothing.
      if (Second && FSavedHiText != clNone) {
        SetTextColor(FSavedHiText);
        SetBack(FSavedHiBack);
      }
      return TTagEnd::Go;
    case 'I':
      AddStyle(fsItalic, false);
      return TTagEnd::Go;
    case 'L':
      return TTagEnd::LineBreak;
    case 'P':
      if (Second && FParaBack) {
        FParaBack = false;
        SetBack(FSavedParaBack);
      }
      // The closing tag ends the line, so text after a paragraph starts on a new one.
      return TTagEnd::LineBreak;
    case 'R':
      FC->Font()->SetOrientation(FRotatedSaved);
      return TTagEnd::Go;
    case 'S':
      // The letter after the S tells the forms apart; raised and lowered text share one closing
      // branch.
      if (B == 'U') FSub = FSup = false;
      else if (B == 'H') FShadow = false;
      else AddStyle(fsStrikeOut, false);
      return TTagEnd::Go;
    case 'U':
      if (B == '>') AddStyle(fsUnderline, false);
      else if (FListLevel > 0) --FListLevel;
      else AddStyle(fsUnderline, false);
      return TTagEnd::Go;
    case 'Z':
      FHidden = false;
      return TTagEnd::Go;
    default:
      return TTagEnd::Go;
  }
}

}  // namespace

bool RenderHtmlCell(TCanvas* Canvas, const std::string& Text, const TRect& Rect, const THtmlRenderOptions& Options,
                    THtmlRenderResult& Result) {
  // Outputs start cleared, except the anchor under the point and its rectangle.
  Result.StripVal.clear();
  Result.FocusAnchor.clear();
  Result.XSize = Result.YSize = 0;
  Result.HyperLinks = 0;
  // Anchors are numbered from 1, so -1 means that no anchor was hit.
  Result.MouseLink = -1;
  Result.CtrlType.clear();
  Result.CtrlValue.clear();
  Result.CtrlID.clear();
  Result.CtrlRect = TRect{0, 0, 0, 0};
  // The results are already cleared here, so without a canvas the caller gets empty values rather
  // than old ones.
  if (!Canvas) return false;
  TRenderer R(Canvas, Rect, Options, Result);
  return R.Run(Text);
}
