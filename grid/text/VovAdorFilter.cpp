// Filter conditions: terms joined by "&" and ";", "^", "|", each a
// comparison with "<" or ">" (numbers, dates, then texts) or a wildcard
// pattern with "*", "?", "!" and quotes.
#include "grid/text/VovAdor.h"

#include "platform/rtl/FloatText.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::string_view Operators = "&;^|";
constexpr size_t MaxCompared = 255;

bool PlainFloat(std::string_view S, Double& V) {
  Integer Code = 0;
  ValFloat(std::string(S), V, Code);
  return Code == 0;
}

// Byte-wise over at most 255 characters: <0, 0, >0.
Integer CompareBytes(std::string_view A, std::string_view B) {
  A = A.substr(0, std::min(A.size(), MaxCompared));
  B = B.substr(0, std::min(B.size(), MaxCompared));
  const size_t N = std::min(A.size(), B.size());
  const Integer C = N ? std::memcmp(A.data(), B.data(), N) : 0;
  if (C != 0) return C;
  return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

// The operand of a comparison: after the operator, blanks skipped, up to a
// blank, "&", "|" or the end; a leading and a trailing quote dropped.
std::string OperandAfter(std::string_view Pattern, char Op) {
  size_t P = Pattern.find(Op) + 1;
  while (P < Pattern.size() && Pattern[P] == ' ') ++P;
  size_t E = P;
  while (E < Pattern.size() && Pattern[E] != ' ' && Pattern[E] != '&' && Pattern[E] != '|') ++E;
  std::string_view S = Pattern.substr(P, E - P);
  if (!S.empty() && S.front() == '"') S.remove_prefix(1);
  if (!S.empty() && S.back() == '"') S.remove_suffix(1);
  return std::string(S.substr(0, std::min(S.size(), MaxCompared)));
}

// One side of a comparison, read once.
struct TOperand {
  std::string Text;
  bool IsNumber = false, IsDate = false;
  Double Number = 0;
  TDateTime Date = 0;
  void Read(std::string_view S) {
    Text = std::string(S);
    IsNumber = PlainFloat(Text, Number);
    IsDate = !IsNumber && TryParseShortDate(Text, Date);
  }
};

// Value against operand: <0, 0, >0.
Integer CompareOperands(const TOperand& Value, const TOperand& Operand) {
  if (Value.IsNumber && Operand.IsNumber)
    return Value.Number < Operand.Number ? -1 : Value.Number > Operand.Number ? 1 : 0;
  if (Value.IsDate && Operand.IsDate) return Value.Date < Operand.Date ? -1 : Value.Date > Operand.Date ? 1 : 0;
  return CompareBytes(Value.Text, Operand.Text);
}

// One walk of the pattern from (Pp, Vp): whether it matched, inverted when it
// met a "!". A run of stars hands the rest to OnStar(pattern after the stars, Vp).
template <class FStar>
bool WalkPattern(std::string_view P, std::string_view V, size_t Pp, size_t Vp, bool Neg, FStar&& OnStar) {
  for (;;) {
    if (Pp == P.size()) return (Vp == V.size()) != Neg;
    const char C = P[Pp];
    if (C == '!') {
      Neg = true;
      ++Pp;
    } else if (C == '"') {
      ++Pp;
    } else if (C == '*') {
      while (Pp < P.size() && P[Pp] == '*') ++Pp;
      return OnStar(Pp, Vp) != Neg;
    } else if (Vp < V.size() && (C == '?' || C == V[Vp])) {
      ++Pp;
      ++Vp;
    } else {
      return Neg;  // a mismatch (the end of the value compares as a 0)
    }
  }
}

// The wildcard walk, memoised on where a walk after a "*" starts: each
// (pattern position, value position) is walked once, so a pattern of many
// stars costs pattern x value steps instead of growing with every star.
class TWildcard {
public:
  TWildcard(std::string_view Pattern, std::string_view Value) : P(Pattern), V(Value) {
    const size_t N = (P.size() + 1) * (V.size() + 1);
    Walked.assign(N, 0);
    AnyFrom.assign(N, 0);
  }
  bool Match() { return Walk(0, 0, false); }

private:
  size_t Key(size_t Pp, size_t Vp) const { return Pp * (V.size() + 1) + Vp; }
  bool Walk(size_t Pp, size_t Vp, bool Neg) {
    return WalkPattern(P, V, Pp, Vp, Neg, [this](size_t Rest, size_t From) { return Any(Rest, From); });
  }
  // Whether the rest of the pattern from Pp matches some suffix of the value from Vp on.
  bool Any(size_t Pp, size_t Vp) {
    size_t S = Vp;
    while (S <= V.size() && AnyFrom[Key(Pp, S)] == 0) ++S;
    bool Acc = S <= V.size() && AnyFrom[Key(Pp, S)] == 2;
    for (size_t T = S; T-- > Vp;) {
      Acc = Acc || Entry(Pp, T);
      AnyFrom[Key(Pp, T)] = Acc ? 2 : 1;
    }
    return Acc;
  }
  bool Entry(size_t Pp, size_t Vp) {
    char& M = Walked[Key(Pp, Vp)];
    if (M == 0) M = Walk(Pp, Vp, false) ? 2 : 1;
    return M == 2;
  }
  std::string_view P, V;
  std::vector<char> Walked, AnyFrom;  // 0 unknown, 1 false, 2 true
};

bool MatchWildcard(std::string_view Pattern, std::string_view Value) {
  // Without a star the walk needs no memory.
  if (Pattern.find('*') == std::string_view::npos)
    return WalkPattern(Pattern, Value, 0, 0, false, [](size_t, size_t) { return false; });
  return TWildcard(Pattern, Value).Match();
}

}  // namespace

// ---------------------------------------------------------------- one term

struct TFilterCondition::TTerm {
  std::string Pattern;  // upper-cased when the condition ignores case
  bool HasGreater = false, HasLess = false;
  TOperand Greater, Less;
};

namespace {

void PrepareTerm(TFilterCondition::TTerm& T, std::string Pattern) {
  T.Pattern = std::move(Pattern);
  T.HasGreater = T.Pattern.find('>') != std::string::npos;
  T.HasLess = T.Pattern.find('<') != std::string::npos;
  if (T.HasGreater) T.Greater.Read(OperandAfter(T.Pattern, '>'));
  if (T.HasLess) T.Less.Read(OperandAfter(T.Pattern, '<'));
}

bool MatchTerm(const TFilterCondition::TTerm& T, const TOperand& Value) {
  if (T.HasGreater && CompareOperands(Value, T.Greater) > 0) return true;
  if (T.HasLess && CompareOperands(Value, T.Less) < 0) return true;
  return MatchWildcard(T.Pattern, Value.Text);
}

}  // namespace

bool MatchFilterPattern(std::string_view Pattern, std::string_view Value) {
  TFilterCondition::TTerm T;
  PrepareTerm(T, std::string(Pattern));
  TOperand V;
  if (T.HasGreater || T.HasLess) V.Read(Value);
  else V.Text = std::string(Value);
  return MatchTerm(T, V);
}

bool MatchFilterTerm(std::string_view Term, std::string_view Value, bool CaseSensitive) {
  if (CaseSensitive) return MatchFilterPattern(Term, Value);
  return MatchFilterPattern(AnsiUpperCase(Term), AnsiUpperCase(Value));
}

// ---------------------------------------------------------------- the condition

TFilterCondition::TFilterCondition(std::string_view Condition, bool CaseSensitive) : FCaseSensitive(CaseSensitive) {
  std::string C = Trim(Condition);
  constexpr std::string_view Joined = "&;^|=";
  // Blanks before, then after, an operator or "=" go; then every "=".
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (size_t I = 1; I < C.size(); ++I)
      if (C[I - 1] == ' ' && Joined.find(C[I]) != std::string_view::npos) {
        C.erase(I - 1, 1);
        Changed = true;
        break;
      }
  }
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (size_t I = 0; I + 1 < C.size(); ++I)
      if (C[I + 1] == ' ' && Joined.find(C[I]) != std::string_view::npos) {
        C.erase(I + 1, 1);
        Changed = true;
        break;
      }
  }
  C.erase(std::remove(C.begin(), C.end(), '='), C.end());
  char Before = 0;
  for (;;) {
    const size_t At = C.find_first_of(Operators);
    TTerm T;
    PrepareTerm(T, FCaseSensitive ? C.substr(0, At) : AnsiUpperCase(C.substr(0, At)));
    FCompares = FCompares || T.HasGreater || T.HasLess;
    FTerms.push_back(std::move(T));
    FJoins.push_back(Before);
    if (At == std::string::npos) break;
    Before = C[At];
    C.erase(0, At + 1);
  }
}

TFilterCondition::~TFilterCondition() = default;
TFilterCondition::TFilterCondition(TFilterCondition&&) noexcept = default;
TFilterCondition& TFilterCondition::operator=(TFilterCondition&&) noexcept = default;

bool TFilterCondition::Matches(std::string_view Value) const {
  TOperand V;
  if (FCaseSensitive) V.Text = std::string(Value);
  else V.Text = AnsiUpperCase(Value);
  if (FCompares) V.Read(V.Text);
  bool Result = false;
  for (size_t I = 0; I < FTerms.size(); ++I) {
    const bool M = MatchTerm(FTerms[I], V);
    switch (FJoins[I]) {
      case 0: Result = M; break;
      case '&': Result = Result && M; break;
      default: Result = Result || M; break;
    }
  }
  return Result;
}

bool MatchFilterCondition(std::string_view Condition, std::string_view Value, bool CaseSensitive) {
  return TFilterCondition(Condition, CaseSensitive).Matches(Value);
}

// ---------------------------------------------------------------- dates

bool TryParseShortDate(std::string_view S, TDateTime& Date) {
  const std::string F = UpperCase(FormatSettings.ShortDateFormat);
  const size_t D = F.find('D'), M = F.find('M'), Y = F.find('Y');
  if (D == std::string::npos || M == std::string::npos || Y == std::string::npos) return false;
  const char Sep = FormatSettings.DateSeparator;
  const size_t S1 = S.find(Sep);
  if (S1 == std::string_view::npos) return false;
  const size_t S2 = S.find(Sep, S1 + 1);
  if (S2 == std::string_view::npos) return false;
  const std::string_view Parts[3] = {S.substr(0, S1), S.substr(S1 + 1, S2 - S1 - 1), S.substr(S2 + 1)};
  // Each field's place: how many of the other two letters come before it.
  auto Place = [&](size_t Pos) { return Integer(D < Pos) + Integer(M < Pos) + Integer(Y < Pos); };
  Integer Day = 0, Month = 0, Year = 0;
  auto Whole = [](std::string_view P, Integer& V) {
    if (P.empty() || P.front() == ' ' || P.back() == ' ') return false;
    return TryStrToInt(P, V);
  };
  if (!Whole(Parts[Place(D)], Day) || !Whole(Parts[Place(M)], Month) || !Whole(Parts[Place(Y)], Year)) return false;
  if (Day < 1 || Day > 31 || Month < 1 || Month > 12 || Year < 1 || Year > 9999) return false;
  return TryEncodeDate(Word(Year), Word(Month), Word(Day), Date);
}
