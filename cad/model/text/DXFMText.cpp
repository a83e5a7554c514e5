// The multi-line text: fragments cut by the format-code parser, placed in
// lines top down inside the private block (y grows upwards, the first line's
// top at 0), wrapped at the reference width, justified, stacked; the block
// is then placed like a block reference by attachment, direction and
// insertion point.
#include "cad/model/text/DXFText.h"

#include "cad/model/core/CADConsts.h"
#include "cad/model/core/CADText.h"
#include "cad/model/core/CADVectors.h"
#include "cad/model/database/DXFConverter.h"
#include "cad/model/fonts/ExtFonts.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void TcdDXFMText::SetStyle(TcdDXFStyle* Value) {
  FStyle = Value;
  if (Value) Value->UsedByText = true;
}

namespace {

TCADMatrix4x3 Translation(const TCADPoint3D& P) { return MakeScaleOffsetMatrix({1, 1, 1}, P); }

bool HasUpperLetter(const std::string& S) {
  return std::any_of(S.begin(), S.end(), [](char C) { return C >= 'A' && C <= 'Z'; });
}

// Round to nearest, halves to the even neighbour.
Integer RoundEven(Double V) { return static_cast<Integer>(std::nearbyint(V)); }

}  // namespace

TcdDXFMText::TcdDXFMText() : FOwnBlock(std::make_unique<TcdDXFBlock>()) {
  SetBlock(FOwnBlock.get());
  TcdDXFEntity::SetLineWeight(CADLineWeightByLayer);
}

TcdDXFMText::~TcdDXFMText() = default;

bool TcdDXFMText::DirectionSet() const {
  return FDirection.x != CADUnsetCoordinate && FDirection.y != CADUnsetCoordinate;
}

void TcdDXFMText::SetLineWeightHundredths(Integer Value) {
  if (FLineWeight == 0) FLineWeight = Value / 100.0;
}

std::string TcdDXFMText::GetEntityName() const { return TcdDXFEntity::GetEntityName() + " " + Text; }

void TcdDXFMText::SetInsertRotation(Single Angle) {
  TcdDXFInsert::SetInsertRotation(Angle);
  FDirection = {CADUnsetCoordinate, CADUnsetCoordinate, CADUnsetCoordinate};
}

Integer TcdDXFMText::FragmentCount() const { return FOwnBlock->CountChildEntities(); }

TcdDXFText* TcdDXFMText::Fragment(Integer Index) const {
  return static_cast<TcdDXFText*>(FOwnBlock->ChildEntityAt(Index));
}

void TcdDXFMText::ClearFragments() {
  FOwnBlock->ClearChildren();
  FOwnBlock->SetFinished(false);
}

void TcdDXFMText::AssignEntity(const TcdDXFEntity& Source) {
  TcdDXFInsert::AssignEntity(Source);
  // The fragments are this text's own: the source's block is not shared.
  SetBlock(FOwnBlock.get());
  ClearFragments();
  FPlaced = false;
  InitEmptyBox(FInsertBox);
  const auto* S = dynamic_cast<const TcdDXFMText*>(&Source);
  if (!S || S == this) return;
  FAttachment = S->FAttachment;
  TextHeight = S->TextHeight;
  FDirection = S->FDirection;
  LineSpacingFactor = S->LineSpacingFactor;
  ReferenceWidth = S->ReferenceWidth;
  FStyle = S->FStyle;
  Text = S->Text;
  FLineWeight = S->FLineWeight;
}

void TcdDXFMText::AddFragment(std::unique_ptr<TcdDXFText> Fragment, TcdDXFConverter* Converter) {
  TcdDXFText* F = Fragment.get();
  if (Converter && Converter->OnEntityCreated) Converter->OnEntityCreated(F);
  std::unique_ptr<TcdDXFEntity> Entity = std::move(Fragment);
  FOwnBlock->Children().push_back(std::move(Entity));
  F->FinishLoading(Converter);
}

std::unique_ptr<TcdDXFText> TcdDXFText::CopyFragmentFormat() const {
  auto C = std::make_unique<TcdDXFText>();
  C->SetMTextFragment(true);
  C->FStyle = FStyle;
  C->WidthFactor = WidthFactor;
  C->FLayer = FLayer;
  C->FHeight = FHeight;
  C->VAlign = VAlign;
  C->HAlign = HAlign;
  C->FTrueType = FTrueType;
  C->FFont->Assign(FFont.get());
  C->FColor = FColor;
  C->FFragmentFontFile = FFragmentFontFile;
  C->FMatrixBuilt = FMatrixBuilt;
  C->FTextString = FTextString;
  C->FUnicodeText = FUnicodeText;
  C->FParserUnicode = FParserUnicode;
  *C->FFormat = *FFormat;
  C->FFormat->LineFeed = 0;
  C->FFormat->StackKind = 0;
  C->FLineWeight = FLineWeight;
  C->FObliqueAngle = FObliqueAngle;
  if (!FTrueType && (FFont->MvStyle() & MvBit(fmItalic))) C->FObliqueAngle = 15;
  return C;
}

void TcdDXFMText::FinishLoading(TcdDXFConverter* Converter) {
  if (Converter) FConverter = Converter;
  TcdDXFConverter* C = FConverter;
  const std::string Value = ReplaceTextControlCodes(Text);
  if (Trim(Value).empty()) {
    // A text that became blank shows nothing, not its former fragments.
    ClearFragments();
    FPlaced = false;
    InitEmptyBox(FInsertBox);
    return;
  }
  if (!FStyle && C) FStyle = C->StyleByName("STANDARD");
  ClearFragments();

  const bool Bottom = FAttachment == 7;
  auto D = [Bottom](Double X) { return Bottom ? -0.27 * X : 0.27 * X; };
  Double A = 0, Step = 0, X = 0;
  bool NewLinePending = false;
  TMTextFragmentFormat Template;
  std::vector<Integer> Stack;
  size_t Pos = 0;
  auto& Children = FOwnBlock->Children();
  // The style's own weight and slant, which format codes may change.
  const TmvFontStyles StyleBits = FStyle ? TrueTypeFileStyle(FStyle->FontFile) : 0;

  while (Pos < Value.size()) {
    auto F = std::make_unique<TcdDXFText>();
    F->SetMTextFragment(true);
    F->SetStyle(FStyle);
    if (FStyle) F->WidthFactor = FStyle->WidthFactor;
    F->SetEntityLayer(FLayer);
    F->FHeight = TextHeight;
    F->VAlign = 3;
    F->HAlign = 0;
    F->SetBasePoint({X, 0, 0});
    F->SetPoint1({X, 0, 0});
    F->SetColorCode(FColor);
    *F->FFormat = Template;
    F->FFormat->TabAdvance = 0;
    F->FFormat->LineFeed = 0;
    F->FFormat->StackKind = 0;
    F->FLineWeight = FLineWeight;
    F->FFont->SetMvStyle(StyleBits);

    const size_t Before = Pos;
    const Integer Breaks = F->ParseMTextFragment(Value, Pos, Children, Stack);
    if (Pos <= Before) Pos = Before + 1;  // the parser always moves on; kept as a guard
    if (!F->FTrueType && (F->FFont->MvStyle() & MvBit(fmItalic))) F->FObliqueAngle = 15;
    TMTextFragmentFormat& Format = *F->FFormat;

    if (Breaks > 0) {
      NewLinePending = true;
      F->FinishLoading(C);
      A += Format.LineFeed;
      A -= D(F->FHeight) * Breaks;
    }
    if (NewLinePending) {
      if (Breaks > 0) {
        if (Step == 0) {
          Step = Format.LineFeed / Breaks;
          Format.LineFeed = 0;
        } else if (std::fabs(Step - Format.LineFeed / Breaks) <= 0.01) {
          Format.LineFeed = 0;
        } else {
          Step = 0;
          Format.LineFeed = D(F->FHeight) + (HasUpperLetter(F->FTextString) ? F->FHeight : 0);
        }
      } else {
        Format.LineFeed = 0;
      }
      Format.LineFeed += A;
      F->FBasePoint.x = 0;
      F->FPoint1.x = 0;
      if (!F->FTextString.empty()) {
        A = 0;
        NewLinePending = false;
      }
    }
    Template = Format;
    if (F->FTextString.empty() && F->FUnicodeText.empty()) continue;

    TcdDXFText* Added = F.get();
    AddFragment(std::move(F), C);
    if (Added->FFormat->StackKind != 0) {
      StackLayout(Added, C, X);
    } else {
      if (ReferenceWidth > 0) Wrap(C);
      TcdDXFText* Last = static_cast<TcdDXFText*>(Children.back().get());
      Last->FinishLoading(C);
      X = IsEmptyBox(Last->FBox) ? Last->FPoint1.x : Last->FBox.x2;
    }
  }

  LayoutLines(C);
  if (!Children.empty() && ReferenceWidth > 0 && FAttachment != 1 && FAttachment != 4 && FAttachment != 7) Justify();

  FOwnBlock->SetFinished(false);
  FOwnBlock->FinishLoading(C);
  FOwnBlock->SetFinished(true);
  TCADBox3D Box;
  FOwnBlock->GetEntityBox(Box);
  TCADPoint3D Base{0, 0, 0};
  if (!IsEmptyBox(Box)) {
    const Double Width = std::max(Box.x2 - Box.x1, static_cast<Double>(ReferenceWidth));
    const Double Height = Box.y1 - Box.y2;
    switch (FAttachment) {
      case 2:
      case 5:
      case 8: Base.x = Width / 2; break;
      case 3:
      case 6:
      case 9: Base.x = Width; break;
      default: break;
    }
    // Rows are measured from the box's top, which the letters' ink may put a
    // little above the first line's top.
    switch (FAttachment) {
      case 1:
      case 2:
      case 3: Base.y = Box.y1; break;
      case 4:
      case 5:
      case 6: Base.y = Box.y1 - Height / 2; break;
      case 7:
      case 8:
      case 9: Base.y = Box.y1 - Height; break;
      // The replaced single-line text stands on its base point: the first
      // line's baseline, whatever the letters' extent.
      case 10: Base.y = -TextHeight; break;
      default: break;
    }
  }
  FOwnBlock->SetBasePoint(Base);
  if (!FLayer && C) FLayer = C->LayerByName("0");

  if (DirectionSet() && std::memcmp(&FDirection, &FExtrusion, sizeof(TCADPoint3D)) != 0) {
    // The direction need not be a unit vector; along the extrusion it names
    // no direction in the text's plane and is ignored.
    const TCADPoint3D E = CrossProduct3D(FDirection, CrossProduct3D(FExtrusion, FDirection));
    const Double L = std::sqrt(E.x * E.x + E.y * E.y + E.z * E.z);
    if (L > 1e-10 && std::isfinite(L)) {
      FExtrusion = {E.x / L, E.y / L, E.z / L};
      TCADPoint3D Dir = FDirection;
      WorldToOCSPoint(Dir, FExtrusion);
      SetInsertRotation(static_cast<Single>(RadToDeg(std::atan2(Dir.y, Dir.x))));
    }
  }

  FInsertBox = Box;
  ResetBlockMatrix();
  FBlockMatrix = MultiplyAffine(FBlockMatrix, Translation({-Base.x, -Base.y, -Base.z}));
  FBlockMatrix = MultiplyAffine(FBlockMatrix, MakeScaleOffsetMatrix(FScale, {0, 0, 0}));
  FBlockMatrix = MultiplyAffine(FBlockMatrix, ExtrusionMatrix(FExtrusion, FRotation));
  FBlockMatrix = MultiplyAffine(FBlockMatrix, Translation(FBasePoint));
  if (!IsEmptyBox(FInsertBox)) TransformBoxByMatrix(FInsertBox, FBlockMatrix);
  FPlaced = !Children.empty();
}

void TcdDXFMText::StackLayout(TcdDXFText* F, TcdDXFConverter* C, Double& X) {
  std::string V = F->FTextString;
  bool Bar = true;
  size_t Sep = V.find('/');
  if (Sep == std::string::npos) {
    Bar = false;
    Sep = V.find('^');
  }
  TMTextFragmentFormat& Format = *F->FFormat;
  if (Sep == std::string::npos) {
    Format.StackKind = 3;
    X = F->FBox.x2;
    return;
  }
  TcdDXFText* Denominator = nullptr;
  if (Sep == 0) {
    Format.StackKind = 5;
    while (V.size() >= 2 && (V[0] == ' ' || V[0] == '^')) V.erase(0, 1);
    F->SetFragmentValue(V);
  } else {
    F->SetFragmentValue(V.substr(0, Sep));
    Format.StackKind = 4;
    F->FinishLoading(C);
    const std::string Rest = V.substr(Sep + 1);
    const size_t First = Rest.find_first_not_of(' ');
    if (First != std::string::npos) {
      Format.StackKind = 1;
      auto Copy = F->CopyFragmentFormat();
      Copy->FFormat->StackKind = 2;
      Copy->FBasePoint = F->FBasePoint;
      Copy->FPoint1 = F->FPoint1;
      Copy->SetFragmentValue(Rest.substr(First));
      Denominator = Copy.get();
      AddFragment(std::move(Copy), C);
    }
  }
  if (Bar && !(F->FFont->MvStyle() & MvBit(fmUnderline))) {
    F->FFont->SetMvStyle(static_cast<TmvFontStyles>(F->FFont->MvStyle() | MvBit(fmUnderline)));
    F->FBarUnderline = true;
  }
  if (Denominator) {
    const Integer Difference = static_cast<Integer>(Denominator->FTextString.size()) -
                               static_cast<Integer>(F->FTextString.size());
    if (Difference > 0) {
      const Integer K = RoundEven(Difference / 2.0 - 0.5);
      if (K > 0) {
        const std::string Pad(static_cast<size_t>(K + 1), ' ');
        F->SetFragmentValue(Pad + F->FTextString + Pad);
      }
    }
    F->FinishLoading(C);
    Denominator->FinishLoading(C);
    X = std::max(F->FBox.x2, Denominator->FBox.x2);
  } else {
    F->FinishLoading(C);
  }
}

// Greedy wrapping of the newest fragment: it keeps the words that fit on its
// line, the rest goes on as new fragments, one per line. The words are
// measured once each and the lines cut in one pass, so that a long paragraph
// stays linear. Characters the parser read from their codes are known only
// by their Unicode text (the value holds one stand-in byte for each): the
// lines are cut from both alike, so that every line keeps its letters.
void TcdDXFMText::Wrap(TcdDXFConverter* C) {
  auto& Children = FOwnBlock->Children();
  const Double R = ReferenceWidth;
  auto* F = static_cast<TcdDXFText*>(Children.back().get());
  if (IsEmptyBox(F->FBox) || F->FBox.x2 <= R + 1e-9) return;
  std::string V = F->FTextString;
  WideString U = F->FParserUnicode && F->FUnicodeText.size() == V.size() ? F->FUnicodeText : WideString();
  auto Measure = [&](size_t From, size_t Count) {
    return U.empty() ? F->MeasureWidth(std::string_view(V).substr(From, Count)) : F->MeasureWideWidth(U.substr(From, Count));
  };
  auto SetPiece = [&](TcdDXFText* T, size_t From, size_t Count) {
    if (U.empty())
      T->SetFragmentValue(V.substr(From, Count));
    else
      T->SetFragmentUnicode(V.substr(From, Count), U.substr(From, Count));
  };
  // Words (begin, end without the blanks that follow) and their widths;
  // a word's advance includes the blanks before it.
  std::vector<std::pair<size_t, size_t>> Words;
  std::vector<Double> Advance;
  for (size_t I = V.find_first_not_of(' '), Last = 0; I != std::string::npos && I < V.size();) {
    const size_t End = std::min(V.find(' ', I), V.size());
    Words.emplace_back(I, End);
    Advance.push_back(Measure(Last, End - Last));
    Last = End;
    I = V.find_first_not_of(' ', End);
  }
  if (Words.empty()) return;
  Double Start = F->FPoint1.x;
  const bool LineStart = F->FBasePoint.x == 0 || Start == 0;
  if (!LineStart && Start + Advance[0] > R + 1e-9) {
    // Not even the first word fits after what stands before it: the
    // fragment starts a new line when a break is allowed before it.
    const auto* Previous = Children.size() >= 2 ? static_cast<TcdDXFText*>(Children[Children.size() - 2].get()) : nullptr;
    const bool Blank = Words[0].first > 0;
    if (Blank || (Previous && !Previous->FTextString.empty() && Previous->FTextString.back() == ' ')) {
      F->FBasePoint.x = 0;
      F->FPoint1.x = 0;
      Start = 0;
      if (Blank) {
        // The blanks that were the break go with it.
        const size_t Lead = Words[0].first;
        V.erase(0, Lead);
        if (!U.empty()) U.erase(0, Lead);
        for (auto& W : Words) W.first -= Lead, W.second -= Lead;
        Advance[0] = Measure(0, Words[0].second);
      }
    }
  }
  // Lines: each takes at least one word (a single word longer than the
  // line keeps its own line), then every word that still fits.
  std::vector<std::pair<size_t, size_t>> Lines;  // first and last word
  size_t W = 0;
  while (W < Words.size()) {
    const size_t First = W;
    Double Width = (Lines.empty() ? Start : 0) + (Lines.empty() ? Advance[W] : Measure(Words[W].first, Words[W].second - Words[W].first));
    ++W;
    while (W < Words.size() && Width + Advance[W] <= R + 1e-9) Width += Advance[W++];
    Lines.emplace_back(First, W - 1);
  }
  // The last piece keeps the blanks after its last word: the fragment that
  // follows may start a new line there, and is set apart from it otherwise.
  auto PieceEnd = [&](size_t L) { return L + 1 == Lines.size() ? V.size() : Words[Lines[L].second].second; };
  SetPiece(F, 0, PieceEnd(0));
  F->FinishLoading(C);
  for (size_t L = 1; L < Lines.size(); ++L) {
    auto Copy = F->CopyFragmentFormat();
    SetPiece(Copy.get(), Words[Lines[L].first].first, PieceEnd(L) - Words[Lines[L].first].first);
    Copy->FBasePoint = {0, 0, 0};
    Copy->FPoint1 = {0, 0, 0};
    AddFragment(std::move(Copy), C);
  }
}

void TcdDXFMText::LayoutLines(TcdDXFConverter* C) {
  auto& Children = FOwnBlock->Children();
  const size_t N = Children.size();
  const bool Bottom = FAttachment == 7;
  auto L = [Bottom](Double X) { return Bottom ? 0.27 * X : 1.6 * X; };
  auto D = [Bottom](Double X) { return Bottom ? -0.27 * X : 0.27 * X; };
  auto Frag = [&](size_t I) { return static_cast<TcdDXFText*>(Children[I].get()); };
  Double Top = 0;
  bool AfterFeed = true;
  size_t I = 0;
  while (I < N) {
    size_t J = I;
    Byte V = 0;
    Double H = -1;
    bool Stacked = false;
    while (J < N) {
      TcdDXFText* F = Frag(J);
      V = std::max(V, F->VAlign);
      // A denominator shares its numerator's start: it never starts a line.
      if (J > I && F->FBasePoint.x == 0 && F->FFormat->StackKind != 2) break;
      const Double Hf = F->FHeight;
      switch (F->FFormat->StackKind) {
        case 0: H = std::max(H, Hf); break;
        case 1:
          H = std::max(H, 2 * Hf);
          Stacked = true;
          break;
        case 4:
          H = std::max(H, 2 * Hf);
          Stacked = false;
          break;
        case 2: break;
        default: Stacked = false; break;
      }
      ++J;
    }
    Double Feed = 0, B = 0;
    TcdDXFText* First = Frag(I);
    if (First->FFormat->LineFeed != 0) {
      Feed = L(First->FHeight) + First->FFormat->LineFeed;
      AfterFeed = true;
    }
    for (size_t K = I; K < J; ++K) {
      TcdDXFText* F = Frag(K);
      const TMTextFragmentFormat& Fm = *F->FFormat;
      TcdDXFText* Prev = K > I ? Frag(K - 1) : nullptr;
      bool Following = false;  // placed right after the fragment before it
      if (Prev) {
        F->FPoint1.x = IsEmptyBox(Prev->FBox) ? Prev->FPoint1.x : Prev->FBox.x2;
        Following = true;
      }
      if (Fm.TabAdvance != 0) {
        F->FPoint1.x = Fm.TabAdvance;
        if (Fm.TabStop > 0) F->FPoint1.x = Fm.TabStop;
        Following = false;
      }
      F->FBasePoint.x = 0;
      if (Prev && Prev->FFormat->StackKind == 1) F->FPoint1.x = Prev->FPoint1.x;
      // Indents move the start of a line and tabbed fragments; a fragment
      // that follows another on its line follows it.
      if (!Following) {
        if (Fm.TabStop >= 0 && Fm.FirstIndent >= 0) {
          if (Fm.TabAdvance == 0 || Fm.LeftIndent >= 0)
            F->FPoint1.x += Fm.LeftIndent;
          else
            F->FPoint1.x = 0;
        }
        if (Fm.FirstIndent >= 0) {
          if (AfterFeed && K == I) F->FPoint1.x += Fm.FirstIndent;
        } else if (-Fm.FirstIndent > Fm.TabAdvance && !(K == I && AfterFeed)) {
          F->FPoint1.x += -Fm.FirstIndent;
        }
      }
      F->FPoint1.y = Top + (F->FHeight - H) + Feed;
      F->FBasePoint.y = 0;
      switch (Fm.StackKind) {
        case 1: F->FPoint1.y += L(F->FHeight); break;
        case 3: F->FPoint1.y += D(F->FHeight); break;
        case 4:
          B = L(F->FHeight) / 2;
          F->FPoint1.y += B;
          break;
        case 5:
          B = L(F->FHeight) / 2;
          F->FPoint1.y -= B;
          break;
        default: break;
      }
      F->FinishLoading(C);
    }
    if (V > 3 && Stacked) {
      for (size_t K = I; K < J; ++K) {
        TcdDXFText* F = Frag(K);
        const Byte Kind = F->FFormat->StackKind;
        if (Kind > 2) continue;
        F->VAlign = 3;
        const Double P = F->FHeight;
        const bool Pair = Kind == 1 || Kind == 2;
        if ((Pair ? 2 * P : P) >= H) continue;
        const Double Half = H / 2, Y0 = F->FPoint1.y;
        if (V == 4)
          F->FPoint1.y = Pair ? Y0 + Half - (P + L(P)) / 2 : (L(Half) + Half) / 2 + Y0 - P / 2;
        else
          F->FPoint1.y = Pair ? Y0 - P + H - L(P) : Y0 - P + L(Half) + Half;
        F->FinishLoading(C);
      }
    }
    TcdDXFText* Last = Frag(J - 1);
    const Double LastBottom = IsEmptyBox(Last->FBox) ? Last->FPoint1.y - Last->FHeight : Last->FBox.y2;
    Top = LastBottom + B - D(Last->FHeight);
    AfterFeed = false;
    I = J;
  }
}

void TcdDXFMText::Justify() {
  auto& Children = FOwnBlock->Children();
  const Double R = ReferenceWidth;
  const bool Half = FAttachment == 2 || FAttachment == 5 || FAttachment == 8;
  size_t I = 0;
  while (I < Children.size()) {
    size_t J = I + 1;
    auto StartsLine = [&](size_t K) {
      const auto* F = static_cast<TcdDXFText*>(Children[K].get());
      return F->FTextOrigin.x == 0 && F->FFormat->StackKind != 2;
    };
    while (J < Children.size() && !StartsLine(J)) ++J;
    auto* Last = static_cast<TcdDXFText*>(Children[J - 1].get());
    Double Shift = IsEmptyBox(Last->FBox) ? -1 : R - Last->FBox.x2;
    if (Half) Shift /= 2;
    if (Shift >= 0)
      for (size_t K = I; K < J; ++K) {
        auto* F = static_cast<TcdDXFText*>(Children[K].get());
        F->FTextOrigin.x += Shift;
        if (!IsEmptyBox(F->FBox)) {
          F->FBox.x1 += Shift;
          F->FBox.x2 += Shift;
        }
        F->FTextMatrix.M[3][0] += Shift;
      }
    I = J;
  }
}
