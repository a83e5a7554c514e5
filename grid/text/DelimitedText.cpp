#include "grid/text/DelimitedText.h"

#include "grid/text/VovAdor.h"

#include <algorithm>

namespace {

constexpr char Quote = '"';

// The index of the closing quote of a field whose text starts at From (just
// after its opening quote): the last quote of the first run of odd length, or
// a quote that ends the text. npos when there is none.
size_t ClosingQuote(std::string_view S, size_t From) {
  size_t I = From;
  for (;;) {
    I = S.find(Quote, I);
    if (I == std::string_view::npos) return I;
    size_t J = I;
    while (J < S.size() && S[J] == Quote) ++J;
    if ((J - I) % 2 == 1 || J == S.size()) return J - 1;
    I = J;
  }
}

}  // namespace

char DetectDelimiter(std::string_view Line1, std::string_view Line2) {
  char Found = 0;
  Integer Best = 0;
  for (char D : DelimiterCandidates) {
    const Integer S1 = CountClosingChars(D, Line1), S2 = CountClosingChars(D, Line2);
    if (S1 == S2 && S1 > Best) {
      Found = D;
      Best = S1;
    }
  }
  if (Best > 0) return Found;
  for (char D : DelimiterCandidates) {
    const Integer A1 = CountCharOccurrences(D, Line1);
    const Integer A2 = CountCharOccurrences(D, Line2);
    if (A1 == A2 && A1 > Best) {
      Found = D;
      Best = A1;
    }
  }
  if (Best > 0) return Found;
  for (char D : DelimiterCandidates) {
    const Integer A = std::max(CountCharOccurrences(D, Line1), CountCharOccurrences(D, Line2));
    if (A > Best) {
      Found = D;
      Best = A;
    }
  }
  return Found;
}

bool RecordQuoteOpen(std::string_view S, char D) {
  if (S.find(Quote) == std::string_view::npos) return false;
  size_t Pos = 0;
  while (Pos < S.size()) {
    if (S[Pos] == Quote) {
      const size_t Close = ClosingQuote(S, Pos + 1);
      if (Close == std::string_view::npos) return true;
      if (D == 0) return false;
      const size_t Next = S.find(D, Close + 1);
      if (Next == std::string_view::npos) return false;
      Pos = Next + 1;
    } else {
      if (D == 0) return false;
      const size_t Next = S.find(D, Pos);
      if (Next == std::string_view::npos) return false;
      Pos = Next + 1;
    }
  }
  return false;
}

// Field text with quote pairs collapsed (single quotes dropped) and line
// breaks as CR LF; a field that needs no change is Raw itself.
std::string_view TDelimitedSplitter::Finish(std::string_view Raw, bool Tilde) {
  if (Raw.find_first_of(Tilde ? "\"~\n" : "\"\n") == std::string_view::npos) return Raw;
  if (FUsed == FChanged.size()) FChanged.emplace_back();
  std::string& Out = FChanged[FUsed++];
  Out.clear();
  for (size_t I = 0; I < Raw.size(); ++I) {
    const char C = Raw[I];
    if (C == Quote) {
      if (I + 1 < Raw.size() && Raw[I + 1] == Quote) {
        Out += Quote;
        ++I;
      }
    } else if (C == '\n') {
      if (Out.empty() || Out.back() != '\r') Out += '\r';
      Out += '\n';
    } else if (C == '~' && Tilde) {
      Out += "\r\n";
    } else {
      Out += C;
    }
  }
  return Out;
}

const std::vector<std::string_view>& TDelimitedSplitter::Split(std::string_view S, char D, bool Tilde) {
  FFields.clear();
  FUsed = 0;
  size_t Pos = 0;
  while (Pos < S.size()) {
    const size_t Sep = D == 0 ? std::string_view::npos : S.find(D, Pos);
    if (Sep == std::string_view::npos) {
      // The last field: one quote at each end goes.
      std::string_view Rest = S.substr(Pos);
      if (!Rest.empty() && Rest.front() == Quote) Rest.remove_prefix(1);
      if (!Rest.empty() && Rest.back() == Quote) Rest.remove_suffix(1);
      if (!Rest.empty()) FFields.push_back(Finish(Rest, Tilde));
      break;
    }
    if (S[Pos] == Quote) {
      const size_t Close = ClosingQuote(S, Pos + 1);
      std::string_view Field;
      size_t After = Pos + 1;
      if (Close != std::string_view::npos) {
        Field = S.substr(Pos + 1, Close - Pos - 1);
        After = Close + 1;
      }
      // Whatever stands between the closing quote and the separator is dropped.
      const size_t Next = S.find(D, After);
      Pos = Next == std::string_view::npos ? After : Next + 1;
      if (Next == std::string_view::npos && Close == std::string_view::npos) Pos = S.size();
      FFields.push_back(Finish(Field, Tilde));
    } else {
      FFields.push_back(Finish(S.substr(Pos, Sep - Pos), Tilde));
      Pos = Sep + 1;
    }
  }
  return FFields;
}
