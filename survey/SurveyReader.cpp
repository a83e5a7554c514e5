// Reading survey data files, grouping their stations into lines, ordering
// the stations and placing the receivers of "alongline" files.
#include "survey/SurveyReader.h"

#include "survey/Resistivity.h"
#include "survey/Supermath2d.h"
#include "survey/SurveyWords.h"
#include "survey/SurveyWriter.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Workers.h"
#include "platform/rtl/LargeArrays.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>

TSurveyReaderHost::~TSurveyReaderHost() = default;

namespace {

constexpr Double LineTolerance = 0.00001;
constexpr Double MinValue = 1e-8;       // smaller measured values are no reading
constexpr Double MinFrequency = 1e-4;
constexpr Integer ProgressStep = 99;    // records between progress texts
constexpr Double ChainFarDistance = 1e10;  // the chain takes only nearer points

bool Contains(std::string_view Text, std::string_view Part) {
  return Text.find(Part) != std::string_view::npos;
}

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// The blank- or tab-separated tokens of Line, as TextToStringArray splits
// them, without copying. False as soon as there are more than Limit.
bool SplitTokens(std::string_view Line, size_t Limit, std::vector<std::string_view>& Tokens) {
  Tokens.clear();
  size_t I = 0;
  while (I < Line.size()) {
    while (I < Line.size() && IsBlank(Line[I])) ++I;
    if (I >= Line.size()) break;
    const size_t Start = I;
    while (I < Line.size() && !IsBlank(Line[I])) ++I;
    if (Tokens.size() == Limit) return false;
    Tokens.push_back(Line.substr(Start, I - Start));
  }
  return true;
}

Double NumberAt(const arofdoubleM& Numbers, size_t Index) {
  return Index < Numbers.size() ? Numbers[Index] : NoDataValue;
}

// Token Index of Line (from 0), as SplitTokens gives it; empty when the line
// has fewer.
std::string_view TokenAt(std::string_view Line, size_t Index) {
  size_t I = 0;
  for (size_t K = 0;; ++K) {
    while (I < Line.size() && IsBlank(Line[I])) ++I;
    if (I >= Line.size()) return {};
    const size_t Start = I;
    while (I < Line.size() && !IsBlank(Line[I])) ++I;
    if (K == Index) return Line.substr(Start, I - Start);
  }
}

// Whether the line column (Column) of a row whose line value is no number
// holds a word that names a line. Out of the row loop, which meets it
// rarely.
[[gnu::noinline]] bool NamesLine(std::string_view Row, Integer Column) {
  const std::string_view Word = TokenAt(Row, static_cast<size_t>(Column));
  Double Number = 0.0;
  return !IsNoValueWord(Word) && !TryTextToNumber(Word, Number);
}

// Whole numbers from 2^53 on are held to a step of 2 or more: two station
// numbers the file writes apart may be read as one.
constexpr Double ExactWholeLimit = 9007199254740992.0;

// The number a text writes (a number's text as the reader takes it, with
// "," or "." for the point and U+2212 for a minus) as a sign, its digits
// without leading or trailing zeros and an exponent: "1.50e3" and "1500"
// both give "15e2", so that two texts give one form exactly when they write
// one number.
std::string DecimalForm(std::string_view T) {
  bool Negative = false;
  if (T.starts_with("\xE2\x88\x92")) {
    Negative = true;
    T.remove_prefix(3);
  } else if (!T.empty() && (T.front() == '+' || T.front() == '-')) {
    Negative = T.front() == '-';
    T.remove_prefix(1);
  }
  std::string Digits;
  long long Exponent = 0;
  bool Point = false;
  size_t I = 0;
  for (; I < T.size(); ++I) {
    const char C = T[I];
    if (C >= '0' && C <= '9') {
      Digits += C;
      if (Point) --Exponent;
    } else if ((C == '.' || C == ',') && !Point) {
      Point = true;
    } else {
      break;
    }
  }
  if (I < T.size() && (T[I] == 'e' || T[I] == 'E')) {
    long long E = 0;
    const char* First = T.data() + I + 1;
    const char* Last = T.data() + T.size();
    if (First < Last && *First == '+') ++First;
    const auto R = std::from_chars(First, Last, E);
    if (R.ec == std::errc()) Exponent += std::clamp<long long>(E, -100000, 100000);
  }
  Digits.erase(0, std::min(Digits.size(), Digits.find_first_not_of('0')));
  while (!Digits.empty() && Digits.back() == '0') {
    Digits.pop_back();
    ++Exponent;
  }
  if (Digits.empty()) return "0";
  return (Negative ? "-" : "") + Digits + "e" + std::to_string(Exponent);
}

// The whole number V (a double) in all its digits.
std::string WholeDigits(Double V) {
  char Buffer[400];
  const auto R = std::to_chars(Buffer, Buffer + sizeof(Buffer), V, std::chars_format::fixed, 0);
  return std::string(Buffer, R.ptr);
}

// Whether a word starts a note, on a line of its own or after the numbers of
// an electrode line.
bool StartsComment(std::string_view Word) {
  return !Word.empty() &&
         (Word[0] == '#' || Word[0] == ';' || Word[0] == '%' || Word[0] == '!' || Word.starts_with("//"));
}

// The first word of Line.
std::string_view FirstWord(std::string_view Line) {
  const size_t First = Line.find_first_not_of(" \t");
  if (First == std::string_view::npos) return {};
  return Line.substr(First, std::min(Line.size(), Line.find_first_of(" \t", First)) - First);
}

// Whether the first word of Line runs on past its keyword ("ab=-500"): the
// line has a field more than its words.
bool KeywordGluedTo(std::string_view Line, bool Digits = false) {
  const std::string_view Word = FirstWord(Line);
  return KeywordLength(Word, Digits) < Word.size();
}

// What an electrode line gives. Its numbers after the keyword are read by
// their place, so a word that is no number where the line still needs one
// ("O" typed for a zero, a dash for a minus, "5fix") would move every number
// after it one place up, and the records under the line would get a
// resistivity from a wrong layout: the line then gives no numbers at all and
// Bad is that word. A word after all the numbers the line needs (a unit, a
// note) ends them: the numbers stand, and Rest is what follows the numbers
// the line takes (with any numbers past them), for the user, in pieces
// between the words about the receivers' kind that were read. A receiver
// line whose numbers before any word are a count that fits none of its forms
// (3, 5, 6 or 7: a number lost) gives no numbers either: WrongCount is that
// count. The keyword's "=" or ":" standing apart, and the words of a
// receiver line about its kind (TReceiverKindWords), are words of the line,
// not numbers. Bad, Rest and OddFix are views into the line, empty when
// there is none.
struct TGeometryLine {
  arofdoubleM Numbers;  // those before the first word
  std::string_view Bad;
  std::vector<std::string_view> Rest;
  size_t WrongCount = 0;
  bool Fix = false;
  // Words about the receivers' kind were read.
  bool KindWords = false;
  // The first word that set Fix though not all of it is understood.
  std::string_view OddFix;
  // The numbers stand but give the records no whole geometry: a source
  // without all its numbers (the frequency missing), a receiver of the
  // spacing alone outside an "alongline" file ("M: -5,0").
  bool Incomplete = false;
};

// Whether a receiver line can give Count numbers: M (2), M and N (4), a loop
// (8), or the spacing alone (1); more than 8 give their first 8.
bool ReceiverCountFits(size_t Count) { return Count != 3 && (Count < 5 || Count > 7); }

// The numbers a line of its kind needs, where the last number before any
// note stands at place Last (from 1; 0 for none): a source its 5 or 9; a
// receiver 2, 4 or 8, the least that reaches Last, so that a word between
// numbers is always among them (1, the spacing, in an "alongline" file).
size_t GeometryNeeded(TSurveyLineKind Kind, size_t Last, bool AlongLine) {
  switch (Kind) {
    case TSurveyLineKind::FourElectrodeSource: return 9;
    case TSurveyLineKind::TwoElectrodeSource: return 5;
    default:
      if (Last <= 1 && AlongLine) return 1;
      return Last <= 2 ? 2 : Last <= 4 ? 4 : 8;
  }
}

// How many of Count numbers a line of its kind takes by their place: a source
// up to its 5 or 9 (fewer leave the rest empty); a receiver 8, 4, 2 or 1, the
// most that Count reaches.
size_t GeometryTaken(TSurveyLineKind Kind, size_t Count) {
  switch (Kind) {
    case TSurveyLineKind::FourElectrodeSource: return std::min<size_t>(Count, 9);
    case TSurveyLineKind::TwoElectrodeSource: return std::min<size_t>(Count, 5);
    default: return Count >= 8 ? 8 : Count >= 4 ? 4 : Count >= 2 ? 2 : Count;
  }
}

// Reads an electrode line of Kind; DigitGlued: its first word is a keyword
// with a number typed against it that starts with a digit ("mn5").
TGeometryLine ReadGeometryLine(std::string_view Line, TSurveyLineKind Kind, bool AlongLine, bool DigitGlued = false) {
  TGeometryLine G;
  const bool Receiver = Kind == TSurveyLineKind::Receiver;
  std::vector<std::string_view> Tokens;
  SplitTokens(Line, std::numeric_limits<size_t>::max(), Tokens);
  // A number typed against the keyword is the line's first.
  if (!Tokens.empty()) {
    const size_t Keyword = KeywordLength(Tokens[0], DigitGlued);
    if (Keyword < Tokens[0].size()) {
      Tokens.insert(Tokens.begin() + 1, Tokens[0].substr(Keyword));
      Tokens[0] = Tokens[0].substr(0, Keyword);
    }
  }
  // What a receiver line's words say of its kind is read from all of them
  // (a negation may stand anywhere); a note ends them.
  std::vector<bool> KindWord(Tokens.size(), false);
  if (Receiver) {
    size_t End = 1;
    while (End < Tokens.size() && !StartsComment(Tokens[End])) ++End;
    const TReceiverKindWords Words({Tokens.begin(), Tokens.begin() + static_cast<std::ptrdiff_t>(std::min(End, Tokens.size()))});
    std::copy(Words.Read().begin(), Words.Read().end(), KindWord.begin());
    G.Fix = Words.Any() && Words.Fixed();
    G.KindWords = Words.Any();
    G.OddFix = Words.OddFix();
  }
  // The tokens in the numbers' places (a note ends them), the numbers
  // before the first word, and the place of the last number. Each place
  // keeps how many words about the kind were read before it, which part the
  // words not taken into pieces.
  std::vector<std::string_view> Places;
  std::vector<size_t> PlaceKindWords;
  size_t KindWords = 0;
  size_t Last = 0;
  bool InNote = false;
  for (size_t K = 1; K < Tokens.size(); ++K) {
    const std::string_view T = Tokens[K];
    InNote = InNote || StartsComment(T);
    if (!InNote) {
      if (T.find_first_not_of("=:") == std::string_view::npos) continue;
      if (KindWord[K]) {
        ++KindWords;
        continue;
      }
    }
    Double V = 0.0;
    const bool Number = !InNote && TryTextToNumber(T, V);
    if (Number && Places.size() == G.Numbers.size()) G.Numbers.push_back(V);
    if (Number) Last = Places.size() + 1;
    Places.push_back(T);
    PlaceKindWords.push_back(KindWords);
  }
  const size_t Count = G.Numbers.size();
  if (Count < Places.size() && Count < GeometryNeeded(Kind, Last, AlongLine)) {
    G.Bad = Places[Count];
    G.Numbers.clear();
    return G;
  }
  // "MN= -5 0 5": taken as M alone, the 5 said as a word after it, the
  // records would get a resistivity from a point sensor.
  if (Receiver && !ReceiverCountFits(Count)) {
    G.WrongCount = Count;
    G.Numbers.clear();
    return G;
  }
  G.Incomplete = Count < (Receiver ? (AlongLine ? 1 : 2) : GeometryNeeded(Kind, 0, AlongLine));
  // The words not taken, from the first to the last, in pieces between the
  // words about the kind, which were read.
  for (size_t K = GeometryTaken(Kind, Count); K < Places.size();) {
    size_t E = K;
    while (E + 1 < Places.size() && PlaceKindWords[E + 1] == PlaceKindWords[K]) ++E;
    const size_t Start = static_cast<size_t>(Places[K].data() - Line.data());
    const size_t Stop = static_cast<size_t>(Places[E].data() + Places[E].size() - Line.data());
    G.Rest.push_back(Line.substr(Start, Stop - Start));
    K = E + 1;
  }
  return G;
}

// A file's line for a message: at most 80 characters (a binary file must not
// flood the message box), as UTF-8 (the line was read as bytes).
std::string ShortQuote(std::string_view Text) {
  constexpr size_t Limit = 80;
  std::string S = IsValidUtf8(Text) ? std::string(Text) : CodePageToUtf8(Text, 1251);
  if (S.size() <= Limit) return "\"" + S + "\"";
  size_t Cut = Limit;
  while (Cut > 0 && (static_cast<unsigned char>(S[Cut]) & 0xC0) == 0x80) --Cut;
  return "\"" + S.substr(0, Cut) + "...\"";
}

void CheckRecordIndex(Integer Index, size_t Count) {
  if (Index < 0 || static_cast<size_t>(Index) >= Count)
    throw ERangeError("plan-graph point refers to record " + std::to_string(Index) +
                      ", the table holds 0.." + std::to_string(static_cast<Integer>(Count) - 1));
}

// ---- Nearest-neighbour chain -------------------------------------------------

// The distance the chain compares, written once so that every path computes
// the same bits.
inline Double ChainDistance(Double X1, Double Y1, Double X2, Double Y2) {
  const Double Dx = X2 - X1;
  const Double Dy = Y2 - Y1;
  return std::sqrt(Dx * Dx + Dy * Dy);
}

// The start of the chain: the first point at the minimum X when the points
// spread more along X, else the first at the minimum Y.
size_t ChainStart(const arofdoubleM& X, const arofdoubleM& Y) {
  const auto [MinX, MaxX] = std::minmax_element(X.begin(), X.end());
  const auto [MinY, MaxY] = std::minmax_element(Y.begin(), Y.end());
  if (*MaxX - *MinX > *MaxY - *MinY) return static_cast<size_t>(MinX - X.begin());
  return static_cast<size_t>(MinY - Y.begin());
}

// The chain as stated, O(n^2): kept for coordinates that are not finite, on
// which the tree's boxes mean nothing.
std::vector<Integer> PlainChain(const arofdoubleM& X, const arofdoubleM& Y) {
  const size_t N = X.size();
  std::vector<Integer> Perm(N);
  std::iota(Perm.begin(), Perm.end(), 0);
  if (N < 2) return Perm;
  std::swap(Perm[0], Perm[ChainStart(X, Y)]);
  for (size_t J = 0; J + 1 < N; ++J) {
    const Double Px = X[static_cast<size_t>(Perm[J])], Py = Y[static_cast<size_t>(Perm[J])];
    Double Best = ChainFarDistance;
    size_t BestK = N;
    for (size_t K = J + 1; K < N; ++K) {
      const Double D =
          ChainDistance(Px, Py, X[static_cast<size_t>(Perm[K])], Y[static_cast<size_t>(Perm[K])]);
      if (D < Best) {
        Best = D;
        BestK = K;
      }
    }
    if (BestK < N) std::swap(Perm[J + 1], Perm[BestK]);
  }
  return Perm;
}

// The same chain over a k-d tree of the distinct positions ("sites"). A query
// finds the least (distance, current position) among the points not yet
// chained, which is the point the plain scan takes: it takes strictly nearer
// points only, so of equally near ones the first in current order wins.
// Points at one site are equally near to everything, so a site keeps its
// points in a heap by current position; a swap that moves a point pushes its
// new position and leaves the old entry to be skipped. Boxes prune only when
// their lower bound exceeds the best distance: the bound is computed with the
// same monotone operations as the distance, so nothing that could tie is cut.
class TChainTree {
public:
  TChainTree(const arofdoubleM& X, const arofdoubleM& Y) : FX(X), FY(Y) {}
  std::vector<Integer> Run();

private:
  struct TNode {
    Double X0, Y0, X1, Y1;  // box of the sites below
    Integer Lo, Hi;         // sites FOrder[Lo, Hi)
    Integer Left = -1, Right = -1, Parent = -1;
    Integer Alive = 0;      // sites below that still hold unchained points
  };
  using TEntry = std::pair<Integer, Integer>;  // (position, point)

  void BuildSites();
  Integer Build(Integer Lo, Integer Hi, Integer Parent);
  Integer TopOf(Integer Site);
  void Search(Integer Node, Double Px, Double Py);
  void MoveTo(size_t Position, Integer Point);
  void Chain(Integer Point);

  const arofdoubleM& FX;
  const arofdoubleM& FY;
  std::vector<Integer> FPerm;   // point at each position
  std::vector<Integer> FPos;    // position of each point
  std::vector<char> FChained;
  std::vector<Integer> FSiteOf;
  std::vector<Double> FSiteX, FSiteY;
  std::vector<Integer> FSiteAlive;
  std::vector<std::vector<TEntry>> FHeaps;
  std::vector<Integer> FOrder;  // sites in tree order
  std::vector<Integer> FSiteLeaf;
  std::vector<TNode> FNodes;
  // The best candidate of the running search.
  Double FBestD = 0;
  Integer FBestPos = 0;
  Integer FBestPoint = -1;
};

void TChainTree::BuildSites() {
  const size_t N = FX.size();
  std::vector<Integer> ById(N);
  std::iota(ById.begin(), ById.end(), 0);
  std::sort(ById.begin(), ById.end(), [this](Integer A, Integer B) {
    const size_t I = static_cast<size_t>(A), J = static_cast<size_t>(B);
    if (FX[I] != FX[J]) return FX[I] < FX[J];
    if (FY[I] != FY[J]) return FY[I] < FY[J];
    return A < B;
  });
  FSiteOf.assign(N, 0);
  for (size_t K = 0; K < N; ++K) {
    const size_t I = static_cast<size_t>(ById[K]);
    const bool NewSite = K == 0 || FX[I] != FSiteX.back() || FY[I] != FSiteY.back();
    if (NewSite) {
      FSiteX.push_back(FX[I]);
      FSiteY.push_back(FY[I]);
      FSiteAlive.push_back(0);
      FHeaps.emplace_back();
    }
    const Integer Site = static_cast<Integer>(FSiteX.size()) - 1;
    FSiteOf[I] = Site;
    ++FSiteAlive[static_cast<size_t>(Site)];
    // Ids ascend within a site, so the entries are already a min-heap.
    FHeaps[static_cast<size_t>(Site)].push_back({static_cast<Integer>(I), static_cast<Integer>(I)});
  }
}

Integer TChainTree::Build(Integer Lo, Integer Hi, Integer Parent) {
  constexpr Integer LeafSize = 8;
  const Integer Index = static_cast<Integer>(FNodes.size());
  FNodes.push_back({});
  TNode Node;
  Node.Lo = Lo;
  Node.Hi = Hi;
  Node.Parent = Parent;
  Node.Alive = Hi - Lo;
  Node.X0 = Node.Y0 = std::numeric_limits<Double>::infinity();
  Node.X1 = Node.Y1 = -std::numeric_limits<Double>::infinity();
  for (Integer K = Lo; K < Hi; ++K) {
    const size_t S = static_cast<size_t>(FOrder[static_cast<size_t>(K)]);
    Node.X0 = std::min(Node.X0, FSiteX[S]);
    Node.X1 = std::max(Node.X1, FSiteX[S]);
    Node.Y0 = std::min(Node.Y0, FSiteY[S]);
    Node.Y1 = std::max(Node.Y1, FSiteY[S]);
  }
  if (Hi - Lo <= LeafSize) {
    for (Integer K = Lo; K < Hi; ++K)
      FSiteLeaf[static_cast<size_t>(FOrder[static_cast<size_t>(K)])] = Index;
  } else {
    const bool ByX = Node.X1 - Node.X0 >= Node.Y1 - Node.Y0;
    const Integer Mid = Lo + (Hi - Lo) / 2;
    const std::vector<Double>& Key = ByX ? FSiteX : FSiteY;
    std::nth_element(FOrder.begin() + Lo, FOrder.begin() + Mid, FOrder.begin() + Hi,
                     [&Key](Integer A, Integer B) {
                       return Key[static_cast<size_t>(A)] < Key[static_cast<size_t>(B)];
                     });
    Node.Left = Build(Lo, Mid, Index);
    Node.Right = Build(Mid, Hi, Index);
  }
  FNodes[static_cast<size_t>(Index)] = Node;
  return Index;
}

// The unchained point of a site with the least current position.
Integer TChainTree::TopOf(Integer Site) {
  auto& Heap = FHeaps[static_cast<size_t>(Site)];
  for (;;) {
    const TEntry Top = Heap.front();
    const size_t P = static_cast<size_t>(Top.second);
    if (!FChained[P] && FPos[P] == Top.first) return Top.second;
    std::pop_heap(Heap.begin(), Heap.end(), std::greater<>());
    Heap.pop_back();
  }
}

void TChainTree::Search(Integer NodeIndex, Double Px, Double Py) {
  const TNode& Node = FNodes[static_cast<size_t>(NodeIndex)];
  if (Node.Alive == 0) return;
  const Double Dx = std::max({0.0, Node.X0 - Px, Px - Node.X1});
  const Double Dy = std::max({0.0, Node.Y0 - Py, Py - Node.Y1});
  if (std::sqrt(Dx * Dx + Dy * Dy) > FBestD) return;
  if (Node.Left < 0) {
    for (Integer K = Node.Lo; K < Node.Hi; ++K) {
      const Integer Site = FOrder[static_cast<size_t>(K)];
      const size_t S = static_cast<size_t>(Site);
      if (FSiteAlive[S] == 0) continue;
      const Double D = ChainDistance(Px, Py, FSiteX[S], FSiteY[S]);
      if (D > FBestD) continue;
      const Integer Point = TopOf(Site);
      const Integer Pos = FPos[static_cast<size_t>(Point)];
      if (D < FBestD || (FBestPoint >= 0 && Pos < FBestPos)) {
        FBestD = D;
        FBestPos = Pos;
        FBestPoint = Point;
      }
    }
    return;
  }
  // The nearer child first, so that the far one is mostly pruned.
  const TNode& L = FNodes[static_cast<size_t>(Node.Left)];
  const Double Lx = std::max({0.0, L.X0 - Px, Px - L.X1});
  const Double Ly = std::max({0.0, L.Y0 - Py, Py - L.Y1});
  const TNode& R = FNodes[static_cast<size_t>(Node.Right)];
  const Double Rx = std::max({0.0, R.X0 - Px, Px - R.X1});
  const Double Ry = std::max({0.0, R.Y0 - Py, Py - R.Y1});
  const Integer Left = Node.Left, Right = Node.Right;
  if (Lx * Lx + Ly * Ly <= Rx * Rx + Ry * Ry) {
    Search(Left, Px, Py);
    Search(Right, Px, Py);
  } else {
    Search(Right, Px, Py);
    Search(Left, Px, Py);
  }
}

// Swaps Point into Position; the point that stood there takes Point's place.
void TChainTree::MoveTo(size_t Position, Integer Point) {
  const size_t From = static_cast<size_t>(FPos[static_cast<size_t>(Point)]);
  if (From == Position) return;
  const Integer Other = FPerm[Position];
  FPerm[Position] = Point;
  FPerm[From] = Other;
  FPos[static_cast<size_t>(Point)] = static_cast<Integer>(Position);
  FPos[static_cast<size_t>(Other)] = static_cast<Integer>(From);
  auto& Heap = FHeaps[static_cast<size_t>(FSiteOf[static_cast<size_t>(Other)])];
  Heap.push_back({static_cast<Integer>(From), Other});
  std::push_heap(Heap.begin(), Heap.end(), std::greater<>());
}

void TChainTree::Chain(Integer Point) {
  FChained[static_cast<size_t>(Point)] = 1;
  const size_t Site = static_cast<size_t>(FSiteOf[static_cast<size_t>(Point)]);
  if (--FSiteAlive[Site] > 0) return;
  for (Integer Node = FSiteLeaf[Site]; Node >= 0; Node = FNodes[static_cast<size_t>(Node)].Parent)
    --FNodes[static_cast<size_t>(Node)].Alive;
}

std::vector<Integer> TChainTree::Run() {
  const size_t N = FX.size();
  FPerm.resize(N);
  std::iota(FPerm.begin(), FPerm.end(), 0);
  if (N < 2) return FPerm;
  FPos = FPerm;
  FChained.assign(N, 0);
  BuildSites();
  FOrder.resize(FSiteX.size());
  std::iota(FOrder.begin(), FOrder.end(), 0);
  FSiteLeaf.assign(FSiteX.size(), -1);
  FNodes.reserve(FSiteX.size() / 4 + 1);
  Build(0, static_cast<Integer>(FSiteX.size()), -1);

  MoveTo(0, static_cast<Integer>(ChainStart(FX, FY)));
  Chain(FPerm[0]);
  for (size_t J = 0; J + 1 < N; ++J) {
    const size_t Here = static_cast<size_t>(FPerm[J]);
    FBestD = ChainFarDistance;
    FBestPos = std::numeric_limits<Integer>::max();
    FBestPoint = -1;
    Search(0, FX[Here], FY[Here]);
    // Nothing near enough: the point after j stays where it is, as in the scan.
    if (FBestPoint >= 0) MoveTo(J + 1, FBestPoint);
    Chain(FPerm[J + 1]);
  }
  return FPerm;
}

std::vector<Integer> NearestNeighbourChain(const arofdoubleM& X, const arofdoubleM& Y) {
  const auto Finite = [](Double V) { return std::isfinite(V); };
  if (!std::all_of(X.begin(), X.end(), Finite) || !std::all_of(Y.begin(), Y.end(), Finite))
    return PlainChain(X, Y);
  return TChainTree(X, Y).Run();
}

template <typename T>
void Permute(std::vector<T>& Values, const std::vector<Integer>& Perm) {
  std::vector<T> Out;
  Out.reserve(Values.size());
  for (Integer I : Perm) Out.push_back(Values[static_cast<size_t>(I)]);
  Values = std::move(Out);
}

// ---- The file's lines -----------------------------------------------------------

constexpr char CtrlZ = 0x1A;

// The high bit of each byte of Word that lies strictly between Low and High
// (0 <= Low <= 127, 0 <= High <= 128), every other bit clear: no byte carries
// into the next, so each is judged on its own.
constexpr uint64_t BytesBetween(uint64_t Word, uint64_t Low, uint64_t High) {
  constexpr uint64_t Ones = ~uint64_t{0} / 255;
  const uint64_t Low7 = Word & Ones * 127;
  return (Ones * (127 + High) - Low7) & ~Word & (Low7 + Ones * (127 - Low)) & Ones * 128;
}
static_assert(BytesBetween(0x4100'7A5A'1A00'2040, 'A' - 1, 'Z' + 1) == 0x8000'0080'0000'0000);
static_assert(BytesBetween(0xC1DA'1B19'1A00'2040, 0x19, 0x1B) == 0x0000'0000'8000'0000);

// Raised inside the reading when the record table can grow no further; the
// line of the first row that found no room.
struct TOutOfRecordMemory : std::bad_alloc {
  explicit TOutOfRecordMemory(Integer Line) : LineNumber(Line) {}
  Integer LineNumber;
};
constexpr size_t ReadBlock = size_t{1} << 20;

// Bytes the line sources have looked at to find their lines' ends, added
// when a source is done.
std::atomic<Int64> LineBytesScanned{0};

// The Unicode form of a text of 16 or 32-bit units, told by its byte order
// mark or, without one, by a zero byte beside every character of its
// beginning (ASCII text in UTF-16); null for text of bytes.
const char* WideTextForm(const char* Data, size_t Size) {
  const auto Starts = [&](std::string_view Mark) {
    return Size >= Mark.size() && std::memcmp(Data, Mark.data(), Mark.size()) == 0;
  };
  using namespace std::string_view_literals;
  if (Starts("\xFF\xFE\0\0"sv)) return "UTF-32 (little-endian)";
  if (Starts("\0\0\xFE\xFF"sv)) return "UTF-32 (big-endian)";
  if (Starts("\xFF\xFE"sv)) return "UTF-16 (little-endian)";
  if (Starts("\xFE\xFF"sv)) return "UTF-16 (big-endian)";
  const size_t Pairs = std::min<size_t>(Size / 2, 32);
  if (Pairs < 2) return nullptr;
  bool Low = true, High = true;  // a zero in every second byte, the other one not
  for (size_t I = 0; I < Pairs; ++I) {
    const bool First = Data[2 * I] == 0, Second = Data[2 * I + 1] == 0;
    Low = Low && !First && Second;
    High = High && First && !Second;
  }
  return Low ? "UTF-16 (little-endian)" : High ? "UTF-16 (big-endian)" : nullptr;
}

// The lines of a file as it was when it was opened: a file that another
// program is still writing is read to the size it had then, not followed
// without end. Lines end at LF, CR LF or CR; a Ctrl+Z ends the text; a UTF-8
// byte order mark is no part of the first line. The bytes stand as they are,
// ASCII letters lower-cased.
class TSurveyLineSource {
public:
  explicit TSurveyLineSource(std::string_view FileName) : FFileName(FileName) {
    try {
      FStream = std::make_unique<TFileStream>(FFileName, fmOpenRead);
    } catch (const EFOpenError&) {
      // The run time's own words for why the file cannot be opened.
      TTextFile File(FFileName);
      File.Reset();
      throw;
    }
    FSizeAtOpen = FStream->Size();
    FLeft = FSizeAtOpen;
    FData.resize(static_cast<size_t>(std::clamp<Int64>(FSizeAtOpen, 4096, ReadBlock)));
    Fill();
    FWideForm = WideTextForm(FData.data(), FLen);
    if (FLen >= 3 && std::memcmp(FData.data(), "\xEF\xBB\xBF", 3) == 0) FPos = 3;
  }
  ~TSurveyLineSource() { LineBytesScanned.fetch_add(FScanned, std::memory_order_relaxed); }
  TSurveyLineSource(const TSurveyLineSource&) = delete;
  TSurveyLineSource& operator=(const TSurveyLineSource&) = delete;

  // The next line, valid until the next call; false at the end of the text.
  bool Next(std::string_view& Line) {
    size_t Scan = FPos;
    for (;;) {
      if (FSkipLineFeed && FPos < FLen) {
        FSkipLineFeed = false;
        if (FData[FPos] == '\n') Scan = ++FPos;
      }
      if (FAtCtrlZ || (FPos < FLen && FData[FPos] == CtrlZ)) {
        FAtCtrlZ = true;
        return false;
      }
      char* const Data = FData.data();
      // Most lines end at a LF and hold no CR, Ctrl+Z or capital letter: the
      // library's search finds the LF, a second one a CR before it (CR LF
      // and CR-only text), and one pass without branches checks the bytes
      // before that. The next LF is looked for once for the lines before it:
      // searched again for every line, a file of CR-only lines would cost the
      // rest of its block for each of them.
      if (FNextLf == NoLf || FNextLf < Scan) {
        const void* Lf = std::memchr(Data + Scan, '\n', FLen - Scan);
        FNextLf = Lf ? static_cast<size_t>(static_cast<const char*>(Lf) - Data) : FLen;
        FScanned += static_cast<Int64>(FNextLf - Scan);
      }
      size_t Stop = FNextLf;
      if (const void* Cr = std::memchr(Data + Scan, '\r', Stop - Scan))
        Stop = static_cast<size_t>(static_cast<const char*>(Cr) - Data);
      // Eight bytes at a time (lines are too short for the compiler's
      // vectors to pay); the last eight may overlap the ones before, which
      // only looks at some bytes twice.
      uint64_t Special = 0;
      const auto Look = [&Special, Data](size_t At) {
        uint64_t Word;
        std::memcpy(&Word, Data + At, 8);
        Special |= BytesBetween(Word, 'A' - 1, 'Z' + 1) | BytesBetween(Word, CtrlZ - 1, CtrlZ + 1);
      };
      if (Stop - Scan >= 8) {
        for (size_t I = Scan; I + 8 < Stop; I += 8) Look(I);
        Look(Stop - 8);
      } else {
        for (size_t I = Scan; I < Stop; ++I) {
          const unsigned char C = static_cast<unsigned char>(Data[I]);
          Special |= static_cast<uint64_t>((C == CtrlZ) | (static_cast<unsigned char>(C - 'A') < 26));
        }
      }
      FScanned += static_cast<Int64>(2 * (Stop - Scan));
      // Other lines go byte by byte, which finds a Ctrl+Z and lowers the
      // letters.
      size_t Q = Stop;
      if (Special) {
        for (Q = Scan; Q < Stop; ++Q) {
          const char C = Data[Q];
          if (C == CtrlZ) break;
          if (C >= 'A' && C <= 'Z') Data[Q] = static_cast<char>(C - 'A' + 'a');
        }
        FScanned += static_cast<Int64>(Q - Scan);
      }
      if (Q < FLen || FLeft == 0) {
        if (Q == FLen && FPos == FLen) return false;
        Line = std::string_view(Data + FPos, Q - FPos);
        if (Q == FLen) {
          FPos = FLen;
        } else if (Data[Q] == CtrlZ) {
          FPos = Q;
          FAtCtrlZ = FCtrlZInLine = true;
          // Between two bytes of one word ("0.001^Z1"): the word, and the
          // line, are cut short; the line is not handed out.
          const auto InWord = [](char C) { return !IsBlank(C) && C != '\r' && C != '\n' && C != CtrlZ; };
          if (Q > 0 && Q + 1 < FLen && InWord(Data[Q - 1]) && InWord(Data[Q + 1])) {
            FCutByCtrlZ = true;
            FCtrlZInLine = false;
            return false;
          }
        } else {
          FSkipLineFeed = Data[Q] == '\r';
          FPos = Q + 1;
        }
        ++FLineCount;
        return true;
      }
      // The line goes on past the bytes at hand.
      const size_t Done = Q - FPos;
      Fill();
      Scan = FPos + Done;
    }
  }

  // After the text ended at a Ctrl+Z: whether anything but blanks, line ends
  // and further Ctrl+Z bytes follows it.
  bool TextAfterCtrlZ() {
    if (!FAtCtrlZ) return false;
    const auto Blank = [](char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == CtrlZ; };
    for (;;) {
      for (size_t I = FPos; I < FLen; ++I)
        if (!Blank(FData[I])) return true;
      FPos = FLen;
      if (FLeft == 0) return false;
      Fill();
    }
  }

  // The line the Ctrl+Z that ended the text stands in: the last one handed
  // out when it ended inside that line, else the one after it.
  Integer CtrlZLine() const { return FCtrlZInLine ? FLineCount : FLineCount + 1; }
  // Whether the text ended at a Ctrl+Z standing inside a word of its line
  // (bytes of the word on both sides of it): that line, cut short, was not
  // handed out.
  bool CutByCtrlZ() const { return FCutByCtrlZ; }

  // "UTF-16 (little-endian)" and the like when the file is text of 16 or
  // 32-bit units, whose lines cannot be read as bytes; else null.
  const char* WideForm() const { return FWideForm; }
  // Lines returned so far: the number of the last one.
  Integer LineCount() const { return FLineCount; }
  // Bytes of the text taken so far, and the file's size at open.
  Int64 BytesTaken() const { return FSizeAtOpen - FLeft - static_cast<Int64>(FLen - FPos); }
  Int64 SizeAtOpen() const { return FSizeAtOpen; }

  // The lines handed out from now on are gathered, with whatever lies
  // between them, at the end of Text (lines before go to the text given
  // before; null gathers nothing): one copy a block read instead of one a
  // line. The text is only written by this source's calls.
  void KeepLinesIn(std::string* Text) {
    FlushKept();
    FKeep = Text;
  }
  // Where Line, the line just handed out, stands in the text it is kept in.
  size_t KeptOffset(std::string_view Line) const {
    return FKeep->size() + static_cast<size_t>(Line.data() - (FData.data() + FKeptFrom));
  }
  // Every line handed out so far is in its text.
  void FlushKept() {
    if (FKeep && FPos > FKeptFrom) FKeep->append(FData.data() + FKeptFrom, FPos - FKeptFrom);
    FKeptFrom = FPos;
  }

private:
  // Moves the unread bytes to the front and reads the next block after them
  // (a line longer than the buffer doubles it).
  void Fill() {
    FlushKept();
    FNextLf = NoLf;  // the bytes move
    if (FPos > 0) {
      std::memmove(FData.data(), FData.data() + FPos, FLen - FPos);
      FLen -= FPos;
      FPos = 0;
      FKeptFrom = 0;
    }
    if (FLen == FData.size()) FData.resize(2 * FData.size());
    const Int64 Want = std::min<Int64>(FLeft, static_cast<Int64>(FData.size() - FLen));
    Int64 Got = 0;
    while (Got < Want) {
      const Int64 N = FStream->Read(FData.data() + FLen + Got, Want - Got);
      if (N <= 0) break;
      Got += N;
    }
    FLen += static_cast<size_t>(Got);
    FLeft -= Got;
    if (Got < Want)
      throw EInOutError(FFileName + ": could not be read past byte " + std::to_string(FSizeAtOpen - FLeft) +
                            " of the " + std::to_string(FSizeAtOpen) + " it had when it was opened",
                        ioReadBeyondEof);
  }

  std::string FFileName;
  std::unique_ptr<TFileStream> FStream;
  Int64 FSizeAtOpen = 0;
  Int64 FLeft = 0;  // bytes of the size at open not read yet
  std::vector<char> FData;
  size_t FPos = 0, FLen = 0;
  bool FSkipLineFeed = false;  // a CR ended the last line: a LF right after it belongs to it
  bool FAtCtrlZ = false;
  bool FCtrlZInLine = false;  // the Ctrl+Z ended the last line handed out
  bool FCutByCtrlZ = false;   // ... inside one of its words
  // Where the next LF at or after the line being looked at stands (FLen:
  // none in the bytes at hand; NoLf: not looked for since the last read).
  static constexpr size_t NoLf = std::numeric_limits<size_t>::max();
  size_t FNextLf = NoLf;
  Integer FLineCount = 0;
  Int64 FScanned = 0;  // bytes looked at for line ends
  const char* FWideForm = nullptr;
  std::string* FKeep = nullptr;  // where the lines handed out are gathered
  size_t FKeptFrom = 0;          // the first byte not gathered yet
};

// ---- Along-line directions ---------------------------------------------------

struct TDirection {
  Double X = NoDataValue;
  Double Y = NoDataValue;
  bool Valid() const { return X != NoDataValue; }
};

// Unit direction from station From to station To; none when either position
// is empty or both are the same place (a repeated reading has no direction).
TDirection StepDirection(const TSurveyRecordView& From, const TSurveyRecordView& To) {
  const Double X0 = From[Slot::East], Y0 = From[Slot::North];
  const Double X1 = To[Slot::East], Y1 = To[Slot::North];
  if (X0 == NoDataValue || Y0 == NoDataValue || X1 == NoDataValue || Y1 == NoDataValue) return {};
  const Double D = std::hypot(X1 - X0, Y1 - Y0);
  if (!(D > 0) || !std::isfinite(D)) return {};
  return {(X1 - X0) / D, (Y1 - Y0) / D};
}

}  // namespace

// ---- Header and lines ----------------------------------------------------------

TSurveyHeader ParseSurveyHeader(std::string_view LowerLine) {
  TSurveyHeader H;
  bool AnyUser = false;
  bool UserField = false;
  const arofstrM Tokens = TextToStringArray(LowerLine, 0);
  H.TokenCount = static_cast<Integer>(Tokens.size());
  for (size_t I = 0; I < Tokens.size(); ++I) {
    const std::string_view T = Tokens[I];
    const Integer Column = static_cast<Integer>(I);
    const bool Field = Contains(T, "field");
    const bool Data = Contains(T, "data");
    if (Contains(T, "line")) H.LineColumn = Column;
    if (Contains(T, "station")) H.StationColumn = Column;
    if (Contains(T, "east") || T == "x") H.EastColumn = Column;
    if (Contains(T, "north") || T == "y") H.NorthColumn = Column;
    if (Contains(T, "elevation") || T == "z") H.ElevationColumn = Column;
    if (Field || Data) {
      H.ValueColumn = Column;
      H.ValueName = std::string(T);
    }
    if (Contains(T, "ro_a") && !Contains(T, "log")) H.RhoColumn = Column;
    if (Contains(T, "user") && (Field || Data)) {
      H.UserData = true;
      AnyUser = true;
      if (Field) UserField = true;
    }
  }
  // User values given as "data" are shown as they are; field values and
  // everything else on a logarithmic scale.
  H.LogScaleFlag0 = (UserField || !AnyUser) ? 1 : 0;
  return H;
}

bool IsGeometryKeyword(std::string_view LowerLine) {
  size_t First = 0;
  while (First < LowerLine.size() && IsBlank(LowerLine[First])) ++First;
  size_t End = First;
  while (End < LowerLine.size() && !IsBlank(LowerLine[End])) ++End;
  std::string_view Word = LowerLine.substr(First, End - First);
  Word = Word.substr(0, KeywordLength(Word));
  while (!Word.empty() && (Word.back() == '=' || Word.back() == ':')) Word.remove_suffix(1);
  return Word == "ab" || Word == "abcd" || Word == "m" || Word == "mn" || Word == "mnop";
}

Int64 SurveyLineBytesScanned() { return LineBytesScanned.load(std::memory_order_relaxed); }

namespace {

// Lines Numbers (from 1, ascending) of a file as it stands, each at most
// MaxLength bytes, read in one pass as OriginalLine reads one ("" for a line
// the file no longer has).
arofstrM OriginalLines(std::string_view FileName, const std::vector<Integer>& Numbers, size_t MaxLength) {
  arofstrM Texts(Numbers.size());
  if (Numbers.empty()) return Texts;
  try {
    TFileStream Stream{std::string(FileName), fmOpenRead};
    std::vector<char> Block(1 << 16);
    Integer Line = 1;
    size_t Next = 0;  // the first of Numbers not done
    bool AfterCr = false, First = true;
    const auto Done = [&] {
      while (Next < Numbers.size() && Numbers[Next] <= Line) {
        if (Numbers[Next] == Line && Next > 0 && Numbers[Next - 1] == Line) Texts[Next] = Texts[Next - 1];
        ++Next;
      }
    };
    for (;;) {
      const Int64 Got = Stream.Read(Block.data(), static_cast<Int64>(Block.size()));
      if (Got <= 0) break;
      for (Int64 I = 0; I < Got; ++I) {
        const char C = Block[static_cast<size_t>(I)];
        if (First) {
          First = false;
          if (Got >= 3 && std::memcmp(Block.data(), "\xEF\xBB\xBF", 3) == 0) {
            I += 2;
            continue;
          }
        }
        if (C == '\n' && AfterCr) {
          AfterCr = false;
          continue;
        }
        AfterCr = C == '\r';
        if (C == '\n' || C == '\r') {
          Done();
          if (Next == Numbers.size()) return Texts;
          ++Line;
          continue;
        }
        if (C == 0x1A) return Texts;
        if (Next < Numbers.size() && Numbers[Next] == Line && Texts[Next].size() < MaxLength) Texts[Next] += C;
      }
    }
  } catch (const Exception&) {
  }
  return Texts;
}

}  // namespace

std::string OriginalLine(std::string_view FileName, Integer LineNumber, size_t MaxLength) {
  return OriginalLines(FileName, {LineNumber}, MaxLength)[0];
}

TSurveyLineKind ClassifySurveyLine(std::string_view LowerLine) {
  size_t First = 0;
  while (First < LowerLine.size() && IsBlank(LowerLine[First])) ++First;
  // Most lines are data rows whose first word starts with a digit: no note,
  // and no keyword (a keyword holds no digit).
  if (First < LowerLine.size() && LowerLine[First] >= '0' && LowerLine[First] <= '9') return TSurveyLineKind::Other;
  size_t End = First;
  while (End < LowerLine.size() && !IsBlank(LowerLine[End])) ++End;
  // The keyword is looked for in the first word only ("ab=", "mn", "m:"):
  // anywhere on the line it would also be found in a note ("# measured ...")
  // or in a row with a word for a value ("missing", "abc"), and that line
  // would silently replace the geometry of every row after it.
  std::string_view Word = LowerLine.substr(First, End - First);
  if (StartsComment(Word)) return TSurveyLineKind::Comment;
  // "ab=-500": the keyword is what stands before the number.
  Word = Word.substr(0, KeywordLength(Word));
  // One pass over the word: most lines are data rows starting with a number,
  // which holds no keyword and needs no reading.
  bool HasAb = false, HasM = false;
  for (size_t I = 0; I < Word.size(); ++I) {
    if (Word[I] == 'm') HasM = true;
    if (Word[I] == 'a' && I + 1 < Word.size() && Word[I + 1] == 'b') HasAb = true;
  }
  if (!HasAb && !HasM) return TSurveyLineKind::Other;
  // A row that starts with a number is data, never geometry; so is one whose
  // first word holds a digit before any "=" or ":" ("m1", "ab12"): a keyword
  // is letters ("mn", "ab=", "m:"), its numbers follow it.
  if (TextToNumber(Word) != NoDataValue) return TSurveyLineKind::Other;
  if (std::any_of(Word.begin(), Word.end(), [](char C) { return C >= '0' && C <= '9'; }))
    return TSurveyLineKind::Other;
  if (HasAb && Contains(Word, "abcd")) return TSurveyLineKind::FourElectrodeSource;
  if (HasAb) return TSurveyLineKind::TwoElectrodeSource;
  // "mn" and "mnop" both hold an "m".
  if (HasM) return TSurveyLineKind::Receiver;
  return TSurveyLineKind::Other;
}

// ---- Distinct line values ------------------------------------------------------

void TLineValueIndex::Add(Double Value) {
  if (Value == NoDataValue || IndexOf(Value) >= 0) return;
  FSorted.emplace(Value, static_cast<Integer>(FValues.size()));
  FValues.push_back(Value);
}

Integer TLineValueIndex::IndexOf(Double Value) const {
  if (!(FTolerance > 0) || FSorted.empty()) return -1;
  // Every listed value within the tolerance lies in this window; the window
  // is twice as wide so that rounding of its ends cannot cut one off.
  Integer Best = -1;
  for (auto It = FSorted.lower_bound(Value - 2 * FTolerance);
       It != FSorted.end() && It->first <= Value + 2 * FTolerance; ++It)
    if (std::fabs(It->first - Value) < FTolerance && (Best < 0 || It->second < Best))
      Best = It->second;
  return Best;
}

// ---- Line names and numbers ------------------------------------------------------

std::string LineNameOfNumber(Double Number) { return NumberToText(Number, 0, true); }

std::string LineNameOfLabel(std::string_view Label) {
  return IsValidUtf8(Label) ? std::string(Label) : CodePageToUtf8(Label, 1251);
}

arofdoubleM LineNumbersOfNames(const arofstrM& Names) {
  arofdoubleM Numbers(Names.size(), NoDataValue);
  TLineValueIndex Taken(LineTolerance);
  // The names that are numbers first, so that a line named "2" keeps its
  // number even when a line before it without a number is the second.
  for (size_t I = 0; I < Names.size(); ++I) {
    const Double V = TextToNumber(Names[I]);
    // The no-data value would put the line's records in no line at all.
    if (V == NoDataValue || !std::isfinite(V) || Taken.IndexOf(V) >= 0) continue;
    Numbers[I] = V;
    Taken.Add(V);
  }
  for (size_t I = 0; I < Names.size(); ++I) {
    if (Numbers[I] != NoDataValue) continue;
    Double V = static_cast<Double>(I + 1);
    while (Taken.IndexOf(V) >= 0 || V == NoDataValue) V += 1;
    Numbers[I] = V;
    Taken.Add(V);
  }
  return Numbers;
}

// ---- Grouping and ordering, one line at a time ---------------------------------

namespace {

// Records ahead of the one at hand whose memory a pass asks for early.
constexpr size_t PrefetchAhead = 16;

// Workers for a pass over Count records: the calling thread alone for a small
// table, where starting threads costs more than it saves.
unsigned PassWorkers(size_t Count) {
  constexpr size_t ParallelFrom = 20000;
  return Count < ParallelFrom ? 1 : MachineWorkers();
}

// A station as its line is ordered by: its number, and a station that is no
// number (the no-data value) after every number, however large (date-stamped
// pickets run above the no-data value).
inline Double StationKey(Double Station) {
  return Station == NoDataValue ? std::numeric_limits<Double>::infinity() : Station;
}

// Orders the stations of one line and sets each record's Station to its
// position; Keys are the stations to sort by, parallel to Points (they
// become their StationKey).
void OrderLine(TSurveyRecords& Records, aroffloat3dM1& Points, bool HasStationColumn, arofdoubleM& Keys) {
  for (Double& Key : Keys) Key = StationKey(Key);
  if (!HasStationColumn) {
    arofdoubleM X(Points.size()), Y(Points.size());
    for (size_t K = 0; K < Points.size(); ++K) {
      X[K] = Points[K].X;
      Y[K] = Points[K].Y;
    }
    const std::vector<Integer> Perm = NearestNeighbourChain(X, Y);
    Permute(Points, Perm);
    Permute(Keys, Perm);
  }
  // Stable: a station read twice keeps its readings in file order, and
  // without stations (all empty) the chain's order stands. Lines mostly come
  // in station order already, which a stable sort leaves as it is.
  if (!std::is_sorted(Keys.begin(), Keys.end())) {
    std::vector<Integer> Order(Points.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [&Keys](Integer A, Integer B) {
      return Keys[static_cast<size_t>(A)] < Keys[static_cast<size_t>(B)];
    });
    Permute(Points, Order);
  }
  for (size_t K = 0; K < Points.size(); ++K) {
    if (K + PrefetchAhead < Points.size())
      __builtin_prefetch(&Records[static_cast<size_t>(Points[K + PrefetchAhead].RecordIndex)][Slot::Station], 1);
    Records[static_cast<size_t>(Points[K].RecordIndex)][Slot::Station] = static_cast<Double>(K);
  }
}

// The records of every distinct line value, taken one at a time in table
// order: the reader groups the rows as it takes them, which spares a pass
// over the whole table.
class TLineGrouping {
public:
  // Record Index, after every record added before, has the line value V.
  void Add(Double V, Integer Index) {
    // A value's line is known as soon as the value has been listed: values
    // listed later come after every match it already has. Only the empty
    // value must wait, since a later line may lie within the tolerance of it.
    // Rows of one line mostly follow each other: the same value, the same line.
    if (!FAny || V != FLast) {
      FAny = true;
      FLast = V;
      const size_t Listed = FValues.Values().size();
      FValues.Add(V);
      if (FValues.Values().size() > Listed) FOrder.push_back(static_cast<Integer>(Listed));
      FLastLine = V == NoDataValue ? -1 : FValues.IndexOf(V);
      if (FLastLine >= static_cast<Integer>(FMembers.size())) FMembers.resize(static_cast<size_t>(FLastLine) + 1);
    }
    (FLastLine < 0 ? FEmpty : FMembers[static_cast<size_t>(FLastLine)]).push_back(Index);
  }

  // Record Index, after every record added before, lies on the line the
  // file names by its word number Label (from 0, in order of first
  // appearance).
  void AddLabel(Integer Label, Integer Index) {
    if (static_cast<size_t>(Label) >= FLabelMembers.size()) {
      FLabelMembers.resize(static_cast<size_t>(Label) + 1);
      FOrder.push_back(-1 - Label);
    }
    FLabelMembers[static_cast<size_t>(Label)].push_back(Index);
  }

  // One line per distinct value, named by it, and one per word (Words: the
  // words of AddLabel's numbers, as the file writes them), named by the
  // word, in order of first appearance, with a point for each of its records
  // in table order. A line of a word is given the least whole number from
  // its place (1 for the first line) that no line has. With OrderIn (the
  // same table, to be written) each line's stations are then ordered as
  // OrderStations does, while the line's records are at hand, and the
  // records of a word's line get its number.
  TSurveyLines Lines(const TSurveyRecords& Records, TSurveyRecords* OrderIn = nullptr, bool HasStationColumn = false,
                     TSurveyReaderHost* Host = nullptr, const arofstrM* Words = nullptr) {
    const arofdoubleM& Values = FValues.Values();
    FMembers.resize(Values.size());
    const Integer EmptyLine = FValues.IndexOf(NoDataValue);
    if (EmptyLine >= 0 && !FEmpty.empty()) {
      std::vector<Integer>& Members = FMembers[static_cast<size_t>(EmptyLine)];
      std::vector<Integer> Merged(Members.size() + FEmpty.size());
      std::merge(Members.begin(), Members.end(), FEmpty.begin(), FEmpty.end(), Merged.begin());
      Members = std::move(Merged);
    }
    TSurveyLines Lines;
    std::vector<const std::vector<Integer>*> MemberLists;
    std::vector<char> Named;  // per line: its number is written into its records
    if (FLabelMembers.empty()) {
      Lines.Names.reserve(Values.size());
      for (Double V : Values) Lines.Names.push_back(LineNameOfNumber(V));
      Lines.Numbers = Values;
      for (const std::vector<Integer>& Members : FMembers) MemberLists.push_back(&Members);
      Named.assign(Values.size(), 0);
    } else {
      if (!Words || Words->size() < FLabelMembers.size())
        throw ERangeError("line words for " + std::to_string(FLabelMembers.size()) + " lines, " +
                          std::to_string(Words ? Words->size() : 0) + " given");
      TLineValueIndex Taken(LineTolerance);
      for (Double V : Values) Taken.Add(V);
      for (Integer Entry : FOrder) {
        if (Entry >= 0) {
          const Double V = Values[static_cast<size_t>(Entry)];
          Lines.Names.push_back(LineNameOfNumber(V));
          Lines.Numbers.push_back(V);
          Lines.Labels.emplace_back();
          MemberLists.push_back(&FMembers[static_cast<size_t>(Entry)]);
          Named.push_back(0);
        } else {
          const std::string& Word = (*Words)[static_cast<size_t>(-1 - Entry)];
          Double V = static_cast<Double>(Lines.Numbers.size() + 1);
          while (Taken.IndexOf(V) >= 0 || V == NoDataValue) V += 1;
          Taken.Add(V);
          Lines.Names.push_back(LineNameOfLabel(Word));
          Lines.Numbers.push_back(V);
          Lines.Labels.push_back(Word);
          MemberLists.push_back(&FLabelMembers[static_cast<size_t>(-1 - Entry)]);
          Named.push_back(1);
        }
      }
      if (OrderIn) OrderIn->StoreColumn(Slot::Line);
    }
    const Integer Count = static_cast<Integer>(MemberLists.size());
    Lines.Points.resize(MemberLists.size());
    // The lines write their records' positions side by side.
    if (OrderIn) OrderIn->StoreColumn(Slot::Station);
    RunBlocks(Count, PassWorkers(Records.size()), [&](Integer I, unsigned) {
      const std::vector<Integer>& Members = *MemberLists[static_cast<size_t>(I)];
      const bool NumberRecords = OrderIn && Named[static_cast<size_t>(I)];
      const Double LineNumber = Lines.Numbers[static_cast<size_t>(I)];
      // The points are made in a list of this thread's own and stored once;
      // its fresh pages are had in one request, not one trap each.
      aroffloat3dM1 Points;
      Points.reserve(Members.size());
      PrepareForWriting(Points.data(), Members.size() * sizeof(TPlanGraphPoint));
      Points.resize(Members.size());
      arofdoubleM Stations(OrderIn ? Members.size() : 0);
      bool InOrder = true;
      for (size_t K = 0; K < Members.size(); ++K) {
        // The records of a line may lie far apart: asking for the ones
        // ahead early lets their loads overlap.
        if (K + PrefetchAhead < Members.size()) {
          const TSurveyRecordView Ahead = Records[static_cast<size_t>(Members[K + PrefetchAhead])];
          __builtin_prefetch(&Ahead[Slot::East]);
          __builtin_prefetch(&Ahead[Slot::North]);
        }
        const size_t J = static_cast<size_t>(Members[K]);
        const TSurveyRecordView R = Records[J];
        Points[K].X = R[Slot::East];
        Points[K].Y = R[Slot::North];
        Points[K].RecordIndex = Members[K];
        if (OrderIn) {
          // A line read in station order keeps its order: each record's
          // Station becomes its position now, while the record is at hand.
          // Any other line is ordered and written again below.
          Stations[K] = R[Slot::Station];
          InOrder = InOrder && !(K > 0 && Stations[K] < Stations[K - 1]);
          (*OrderIn)[J][Slot::Station] = static_cast<Double>(K);
        }
      }
      if (NumberRecords)
        for (const Integer J : Members) OrderIn->StoredCell(Slot::Line, static_cast<size_t>(J)) = LineNumber;
      // Ascending numbers are in order unless a station that is no number
      // stands among numbers above it (it goes after every number).
      if (InOrder && !Stations.empty() && Stations.back() > NoDataValue &&
          std::binary_search(Stations.begin(), Stations.end(), NoDataValue))
        InOrder = false;
      if (OrderIn && !(HasStationColumn && InOrder)) OrderLine(*OrderIn, Points, HasStationColumn, Stations);
      Lines.Points[static_cast<size_t>(I)] = std::move(Points);
    }, [Host](Integer) {
      // The window stays responsive between lines (and Escape may end the open).
      if (Host) Host->ProcessMessages();
    });
    return Lines;
  }

private:
  TLineValueIndex FValues{LineTolerance};
  std::vector<std::vector<Integer>> FMembers;  // per listed value, record indexes
  std::vector<Integer> FEmpty;                 // records with an empty line value
  std::vector<std::vector<Integer>> FLabelMembers;  // per word, record indexes
  // The lines in order of first appearance: a listed value's index, or
  // -1 - a word's number.
  std::vector<Integer> FOrder;
  Double FLast = NoDataValue;
  Integer FLastLine = -1;
  bool FAny = false;
};

}  // namespace

// ---- Reading -------------------------------------------------------------------

namespace {

// Reads the rows as ReadSurveyRows says; with Grouping, the records of a file
// with a line column are added to it as they are read.
TSurveyFileInfo ReadRows(std::string_view FileName, TSurveyRecords& Records, TSurveyReaderHost& Host,
                         unsigned Workers, TLineGrouping* Grouping) {
  Records.clear();
  Host.SetQuantityControlsVisible(true);
  TSurveyLineSource File(FileName);
  // Its header would be quoted as garbled text with no column found.
  if (const char* Form = File.WideForm())
    throw EConvertError(std::string(FileName) + ": the file is " + Form +
                        " text, which is not read; survey data files are read as ASCII, UTF-8 (with or without a "
                        "byte order mark) or text of a one-byte code page: save it in one of these");

  TSurveyFileInfo Info;
  std::string_view Line;
  bool ReceiverLineMet = false;
  if (!File.Next(Line)) Line = {};
  Info.Header = ParseSurveyHeader(Line);
  const TSurveyHeader& H = Info.Header;
  std::string Missing;
  const auto Need = [&Missing](Integer Column, const char* Name) {
    if (Column >= 0) return;
    if (!Missing.empty()) Missing += ", ";
    Missing += Name;
  };
  Need(H.EastColumn, "east");
  Need(H.NorthColumn, "north");
  Need(H.ValueColumn, "value");
  if (!Missing.empty())
    throw EConvertError(std::string(FileName) + ": the header line " + ShortQuote(Line) +
                        " has no " + Missing +
                        " column (expected \"east\" or \"x\", \"north\" or \"y\", and \"field\" "
                        "or \"data\")");

  // The columns no record takes are named as the file names them.
  {
    arofstrM Titles = TextToStringArray(OriginalLine(FileName, 1, Line.size()), 0);
    if (static_cast<Integer>(Titles.size()) != H.TokenCount) Titles = TextToStringArray(Line, 0);
    const auto Title = [&Titles](Integer Column) {
      if (Column < 0) return std::string();
      const std::string Quoted = ShortQuote(Titles[static_cast<size_t>(Column)]);
      return Quoted.substr(1, Quoted.size() - 2);
    };
    Info.ValueTitle = Title(H.ValueColumn);
    Info.RhoTitle = Title(H.RhoColumn);
    Info.StationTitle = Title(H.StationColumn);
    for (Integer C = 0; C < H.TokenCount; ++C) {
      const bool Taken = C == H.LineColumn || C == H.StationColumn || C == H.EastColumn || C == H.NorthColumn ||
                         C == H.ElevationColumn || C == H.ValueColumn || (C == H.RhoColumn && !H.UserData);
      if (!Taken) Info.UnreadColumns.push_back(Title(C));
    }
  }

  // A frequency of 0 or below is no frequency: kept as it is, so that its
  // records are counted as not computable; a small positive one is raised to
  // the least the computation takes.
  const auto UsableFrequency = [](Double F) { return F > 0 ? std::max(MinFrequency, F) : F; };
  enum class TSource { None, Two, Four } Source = TSource::None;
  arofdoubleM SourceNumbers, ReceiverNumbers;
  // Whether the source and receiver lines in force hold a word that is no
  // number; the first such word's place in its line, and the word.
  bool SourceFaulty = false, ReceiverFaulty = false;
  size_t FaultyWordOffset = 0;
  std::string FaultyWord;
  // The first electrode line's text after the numbers it takes, in pieces,
  // and where each starts.
  std::vector<std::pair<size_t, std::string>> Rest;
  // The first receiver line's word that set its flag though it is neither
  // "fix" nor "fixed", and where it starts.
  size_t OddFixOffset = 0;
  std::string OddFix;
  // What the geometry lines so far give every record: rebuilt when one of
  // them (or "alongline") changes it.
  const auto Template = [&]() {
    TSurveyRecord R = NewSurveyRecord();
    // Without an elevation column every station lies at 0.
    if (H.ElevationColumn < 0) R[Slot::Elevation] = 0.0;
    if (H.UserData) return R;
    const arofdoubleM& S = SourceNumbers;
    // Before any source line the source stays empty: no resistivity for it.
    if (Source == TSource::Two) {
      R[Slot::FourElectrodeSource] = 0.0;
      R[Slot::AX] = NumberAt(S, 0);
      R[Slot::AY] = NumberAt(S, 1);
      R[Slot::BX] = NumberAt(S, 2);
      R[Slot::BY] = NumberAt(S, 3);
      R[Slot::Frequency] = UsableFrequency(NumberAt(S, 4));
      R[Slot::CX] = R[Slot::CY] = R[Slot::DX] = R[Slot::DY] = 0.0;
    } else if (Source == TSource::Four) {
      R[Slot::FourElectrodeSource] = 1.0;
      R[Slot::AX] = NumberAt(S, 0);
      R[Slot::AY] = NumberAt(S, 1);
      R[Slot::BX] = NumberAt(S, 2);
      R[Slot::BY] = NumberAt(S, 3);
      R[Slot::CX] = NumberAt(S, 4);
      R[Slot::CY] = NumberAt(S, 5);
      R[Slot::DX] = NumberAt(S, 6);
      R[Slot::DY] = NumberAt(S, 7);
      R[Slot::Frequency] = UsableFrequency(NumberAt(S, 8));
    }
    const arofdoubleM& Rc = ReceiverNumbers;
    // Each record keeps the kind of its own receiver line: it is computed,
    // drawn and saved with it.
    if (ReceiverLineMet) R[Slot::ReceiverFix] = Info.FixedReceivers ? 1.0 : 0.0;
    if (Info.AlongLine && !Rc.empty()) R[Slot::MX] = Rc[0];
    if (Rc.size() >= 2) {
      R[Slot::MX] = Rc[0];
      R[Slot::MY] = Rc[1];
    }
    if (Rc.size() >= 4) {
      R[Slot::NX] = Rc[2];
      R[Slot::NY] = Rc[3];
    }
    if (Rc.size() >= 8) {
      R[Slot::OX] = Rc[4];
      R[Slot::OY] = Rc[5];
      R[Slot::PX] = Rc[6];
      R[Slot::PY] = Rc[7];
    }
    return R;
  };

  // The rows are taken in batches: the lines in order on this thread (the
  // geometry lines change what follows them), the numbers of the data rows
  // by the workers, each row into its own record, so that the records are
  // the same whatever the number of workers. Rows that are no record are
  // then closed up, in order, and counted with their line numbers. While
  // several workers fill the records of one batch, this thread reads the
  // lines of the next.
  enum TRowState : char { IsRecord, NoRow, WrongFields, NoValue };
  enum TRhoState : char { RhoFilled, RhoFailed, RhoLeft };
  // What a row was found to hold besides its numbers, for the counts.
  enum TRowFlag : Byte {
    FaultyGeometry = 1,   // under an electrode line with a word that is no number
    Negative = 2,         // a measured value read as its size
    NegativeRho = 4,      // a "ro_a" value read as its size
    NoValueNumber = 8,    // the value column holds no number
    NoStationNumber = 16,  // the station column holds no number
    NoRhoNumber = 32,      // the "ro_a" column of a survey holds no number
    LongStation = 64,      // the station number lies from 2^53 on, where not every whole number is held
    NoLineNumber = 128     // the line column holds no number (a word may name a line)
  };
  struct TRow {
    size_t Start, Length;  // in the batch's text
    Integer LineNumber;
    Integer Template;      // index into the batch's templates
    Double LineValue;      // of a record, for the grouping
    TRowState State;
    TRhoState Rho;
    Byte Flags;            // TRowFlag
  };
  struct TBatch {
    std::string Text;
    std::vector<TRow> Rows;
    std::vector<TSurveyRecord> Templates;
    size_t Base = 0;        // the table's index of the first row's record
    Integer StoppedAt = 0;  // the line of the first row that found no room
    std::vector<size_t> TemplateSlots;  // stored columns the templates fill
  };
  if (H.LineColumn < 0) Grouping = nullptr;
  constexpr size_t BatchRows = 32768;
  constexpr Integer RowsPerBlock = 1024;
  const size_t TokenCount = static_cast<size_t>(H.TokenCount);
  // The columns a record reads; the others are only counted.
  std::vector<char> Wanted(TokenCount, 0);
  for (Integer C : {H.LineColumn, H.StationColumn, H.EastColumn, H.NorthColumn, H.ElevationColumn, H.ValueColumn,
                    H.RhoColumn})
    if (C >= 0) Wanted[static_cast<size_t>(C)] = 1;
  if (Workers == 0) Workers = MachineWorkers();
  std::array<TBatch, 2> Batches;
  TBatch* Reading = &Batches[0];  // the batch this thread adds lines to
  TBatch* Filled = nullptr;       // the batch the workers are filling
  for (TBatch& B : Batches) B.Rows.reserve(BatchRows);
  bool TemplateStale = true;

  const auto FillRecords = [&](TBatch& Batch) {
    const std::vector<TRow>& Rows = Batch.Rows;
    const Integer Blocks = static_cast<Integer>((Rows.size() + RowsPerBlock - 1) / RowsPerBlock);
    RunBlocks(Blocks, std::min<unsigned>(Workers, static_cast<unsigned>(std::max(Blocks, 1))),
              [&](Integer B, unsigned) {
                // The fields in a list of this block's own: lists of the
                // workers side by side would share their cache lines.
                std::vector<Double> Fields(TokenCount, NoDataValue);
                const auto Column = [&Fields](Integer C) {
                  return C >= 0 ? Fields[static_cast<size_t>(C)] : NoDataValue;
                };
                const size_t Base = Batch.Base;
                const size_t End = std::min(Rows.size(), static_cast<size_t>(B + 1) * RowsPerBlock);
                Records.PrepareForWriting(Base + static_cast<size_t>(B) * RowsPerBlock,
                                          End - static_cast<size_t>(B) * RowsPerBlock);
                const std::vector<size_t>& Copied = Batch.TemplateSlots;
                for (size_t I = static_cast<size_t>(B) * RowsPerBlock; I < End; ++I) {
                  TRow& Row = Batch.Rows[I];
                  const std::string_view Line(Batch.Text.data() + Row.Start, Row.Length);
                  // The row is split and its columns read in one pass.
                  const size_t Count = ReadNumberFields(Line, Wanted.data(), Fields.data(), TokenCount);
                  if (Count != TokenCount) {
                    // Blank lines and the "alongline" keyword line are no rows.
                    Row.State = (Count > 0 && !(Count == 1 && Contains(Line, "alongline"))) ? WrongFields : NoRow;
                    continue;
                  }
                  // A measured voltage is taken as its size; a user's value
                  // (a magnetic anomaly, a self-potential) keeps its sign.
                  const Double Read = Column(H.ValueColumn);
                  const Double Value = H.UserData ? Read : std::fabs(Read);
                  if (std::fabs(Value) <= MinValue) {  // no reading at this station
                    Row.State = NoValue;
                    continue;
                  }
                  Row.State = IsRecord;
                  if (Value == NoDataValue) Row.Flags |= NoValueNumber;
                  // Only the columns stored record by record are written:
                  // the others hold the one value of every record.
                  const size_t J = Base + I;
                  const TSurveyRecord& Tmpl = Batch.Templates[static_cast<size_t>(Row.Template)];
                  for (size_t S : Copied) Records.StoredCell(S, J) = Tmpl[S];
                  Row.LineValue = H.LineColumn >= 0 ? Column(H.LineColumn) : NoDataValue;
                  if (H.LineColumn >= 0) {
                    Records.StoredCell(Slot::Line, J) = Row.LineValue;
                    if (Row.LineValue == NoDataValue) Row.Flags |= NoLineNumber;
                  }
                  if (H.StationColumn >= 0) {
                    const Double Station = Column(H.StationColumn);
                    Records.StoredCell(Slot::Station, J) = Records.StoredCell(Slot::FileStation, J) = Station;
                    if (Station == NoDataValue) Row.Flags |= NoStationNumber;
                    else if (std::fabs(Station) >= ExactWholeLimit) [[unlikely]] Row.Flags |= LongStation;
                  }
                  if (H.ElevationColumn >= 0) Records.StoredCell(Slot::Elevation, J) = Column(H.ElevationColumn);
                  Records.StoredCell(Slot::East, J) = Column(H.EastColumn);
                  Records.StoredCell(Slot::North, J) = Column(H.NorthColumn);
                  Records.StoredCell(Slot::Value, J) = Value;
                  if (Read < 0) Row.Flags |= Negative;
                  // Rho from the file needs no computation: it is stored
                  // while the record is at hand.
                  Row.Rho = RhoLeft;
                  if (H.RhoColumn >= 0) {
                    const Double RhoRead = Column(H.RhoColumn);
                    const Double Rho = std::fabs(RhoRead);
                    if (!H.UserData && RhoRead < 0) Row.Flags |= NegativeRho;
                    Records.StoredCell(Slot::RhoColumn, J) = Rho;
                    if (!H.UserData) {
                      // A value that is no number leaves the record empty,
                      // for the computation.
                      Double& RhoCell = Records.StoredCell(Slot::Rho, J);
                      Double& SigmaCell = Records.StoredCell(Slot::Sigma, J);
                      RhoCell = SigmaCell = NoDataValue;
                      if (Rho == NoDataValue) Row.Flags |= NoRhoNumber;
                      if (Rho != NoDataValue) {
                        RhoCell = Rho;
                        Row.Rho = CompleteConductivity(RhoCell, SigmaCell) ? RhoFilled : RhoFailed;
                      }
                    }
                  }
                }
              });
  };

  // The thread that hands a batch to the workers; joined before anything
  // the workers use goes out of scope.
  struct TBackground {
    std::thread Thread;
    std::exception_ptr Failure;
    void Join() {
      if (Thread.joinable()) Thread.join();
    }
    ~TBackground() { Join(); }
  } Background;

  // Takes the table's room for the batch's records and lets the workers fill
  // them, in the background when asked.
  // The columns every record of the file gives a value of its own.
  std::vector<size_t> RowSlots = {Slot::East, Slot::North, Slot::Value};
  for (const auto& [S, Column] : {std::pair{Slot::Line, H.LineColumn}, std::pair{Slot::Station, H.StationColumn},
                                  std::pair{Slot::FileStation, H.StationColumn},
                                  std::pair{Slot::Elevation, H.ElevationColumn}, std::pair{Slot::RhoColumn, H.RhoColumn}})
    if (Column >= 0) RowSlots.push_back(S);
  if (H.RhoColumn >= 0 && !H.UserData) {
    RowSlots.push_back(Slot::Rho);
    RowSlots.push_back(Slot::Sigma);
  }
  const auto IsRowSlot = [&RowSlots](size_t S) { return std::find(RowSlots.begin(), RowSlots.end(), S) != RowSlots.end(); };

  // Stores the columns the batch's records write, on this thread: the rest
  // of the templates' slots keep one value for every record as long as
  // every template has it.
  const auto PrepareColumns = [&](TBatch& Batch) {
    for (const TSurveyRecord& T : Batch.Templates)
      for (size_t S = 0; S < T.size(); ++S) {
        if (IsRowSlot(S) || Records.ColumnStored(S)) continue;
        if (Records.empty() && &T == &Batch.Templates.front()) Records.SetColumnValue(S, T[S]);
        else if (const Double V = Records.ColumnValue(S); std::memcmp(&T[S], &V, sizeof(Double)) != 0)
          Records.StoreColumn(S);
      }
    for (size_t S : RowSlots) Records.StoreColumn(S);
    Batch.TemplateSlots.clear();
    for (size_t S = 0; S < SurveyRecordLength; ++S)
      if (!IsRowSlot(S) && Records.ColumnStored(S)) Batch.TemplateSlots.push_back(S);
  };

  const auto StartBatch = [&](TBatch& Batch, bool InBackground) {
    PrepareColumns(Batch);
    Batch.Base = Records.size();
    if (Batch.Base == 0 && Records.capacity() == 0) {
      // Room for the rows the file is estimated to hold, taken at once: the
      // table's first block does not grow (and move) batch by batch. Pages
      // not written are never touched. Without the memory for all of them
      // the batches take what they need as they come.
      const Int64 Taken = std::max<Int64>(File.BytesTaken(), 1);
      const auto Expected =
          static_cast<size_t>(static_cast<Double>(File.LineCount()) * static_cast<Double>(File.SizeAtOpen()) / Taken);
      try {
        Records.reserve(std::max(Expected, Batch.Rows.size()));
      } catch (const std::bad_alloc&) {
      }
    }
    // Out of memory: the rows that fit are still taken, so that the message
    // can say where reading stopped.
    try {
      Records.reserve(Batch.Base + Batch.Rows.size());
    } catch (const std::bad_alloc&) {
      const size_t Fit = Records.capacity() - Batch.Base;
      Batch.StoppedAt = Batch.Rows[Fit].LineNumber;
      Batch.Rows.resize(Fit);
      InBackground = false;
    }
    Records.AppendUnfilled(Batch.Rows.size());
    Filled = &Batch;
    if (InBackground) {
      try {
        Background.Thread = std::thread([&FillRecords, &Background, &Batch] {
          try {
            FillRecords(Batch);
          } catch (...) {
            Background.Failure = std::current_exception();
          }
        });
        return;
      } catch (const std::system_error&) {
        // No thread to be had: the batch is filled here.
      }
    }
    FillRecords(Batch);
  };

  // The words of the line column, each a line: their numbers (from 0), and
  // where the first of each stands, to be had in the file's own letters.
  std::unordered_map<std::string, Integer> WordLines;
  struct TWordPlace {
    Integer Line;
    size_t Offset, Length;
  };
  std::vector<TWordPlace> WordPlaces;
  // Station numbers of 2^53 and above, by the number read: the form of the
  // first text read as it, that text and its line.
  struct TLongStation {
    std::string Form, Text;
    Integer Line;
  };
  std::unordered_map<Double, TLongStation> LongStations;
  const auto LongStationRead = [&](std::string_view Row, Integer LineNumber, Double Station) {
    const std::string_view Text = TokenAt(Row, static_cast<size_t>(H.StationColumn));
    std::string Form = DecimalForm(Text);
    if (Form != DecimalForm(WholeDigits(Station))) {
      if (Info.InexactStations.Count == 0) {
        Info.InexactStationText = std::string(Text);
        Info.InexactStationHeld = WholeDigits(Station);
      }
      Info.InexactStations.Add(LineNumber);
    }
    const auto [It, New] = LongStations.try_emplace(Station, TLongStation{std::move(Form), std::string(Text), LineNumber});
    if (New || It->second.Form == DecimalForm(Text)) return;
    if (Info.MergedStations.Count == 0)
      Info.MergedStationsText = "\"" + It->second.Text + "\" (line " + std::to_string(It->second.Line) + ") and \"" +
                                std::string(Text) + "\" (line " + std::to_string(LineNumber) + ") are both read as " +
                                WholeDigits(Station);
    Info.MergedStations.Add(LineNumber);
  };

  // A record whose line column holds a word, or whose station number lies
  // from 2^53 on: its line, its station said.
  // Whether the record's line is a word (added to the grouping then).
  const auto TakeWords = [&](const TBatch& Batch, const TRow& Row, size_t Kept) __attribute__((noinline)) {
    const std::string_view Text(Batch.Text.data() + Row.Start, Row.Length);
    if (Row.Flags & LongStation) LongStationRead(Text, Row.LineNumber, Records[Kept][Slot::FileStation]);
    if (!(Row.Flags & NoLineNumber) || !NamesLine(Text, H.LineColumn)) return false;
    const std::string_view Word = TokenAt(Text, static_cast<size_t>(H.LineColumn));
    const auto [It, New] = WordLines.try_emplace(std::string(Word), static_cast<Integer>(Info.LineLabels.size()));
    if (New) {
      Info.LineLabels.emplace_back(Word);
      WordPlaces.push_back({Row.LineNumber, static_cast<size_t>(Word.data() - Text.data()), Word.size()});
    }
    if (Grouping) Grouping->AddLabel(It->second, static_cast<Integer>(Kept));
    return true;
  };

  // The geometry lines from the first one a save writes as the file has it
  // on: their lines, and the first record under each (found as the
  // batches close).
  struct TGeometryEvent {
    Integer Line;
    bool Receiver;
    bool Kept;
    size_t Length;     // of the line, kept ones
    Integer First = -1;
  };
  std::vector<TGeometryEvent> Events;
  size_t EventsPlaced = 0;  // events whose first record is known

  // Waits for the workers and closes the batch's records up.
  const auto FinishBatch = [&](TBatch& Batch) {
    Background.Join();
    if (Background.Failure) std::rethrow_exception(std::exchange(Background.Failure, nullptr));
    const size_t Base = Batch.Base;
    size_t Kept = Base;
    for (size_t I = 0; I < Batch.Rows.size(); ++I) {
      TRow& Row = Batch.Rows[I];
      if (Row.State == WrongFields) Info.WrongFieldCount.Add(Row.LineNumber);
      if (Row.State == NoValue) Info.NoReading.Add(Row.LineNumber);
      if (Row.State != IsRecord) continue;
      if (Row.Rho == RhoFailed) {
        // A resistivity of 0 is none: no ground measures so, and files hold 0
        // where none was worked out. The record is computed as one without a
        // value there, and saved so. (Told apart here, not as the row is
        // read: there it would cost every row.)
        Double& Read = Records.StoredCell(Slot::RhoColumn, Base + I);
        if (std::isfinite(Read)) {
          Row.Rho = RhoLeft;
          Row.Flags = static_cast<Byte>(Row.Flags & ~NegativeRho);  // no value, so no sign lost
          Info.ZeroRho.Add(Row.LineNumber);
          if (Read != 0) ++Info.NearZeroRhos;
          Read = NoDataValue;
        } else {
          ++Info.RhoFailed;
        }
      }
      if (Row.Flags & NoStationNumber) Info.BadStation.Add(Row.LineNumber);
      if (Row.Flags & NoRhoNumber) Info.BadRho.Add(Row.LineNumber);
      if (H.UserData) {
        // A user's value that is no number ("nan", "1e309") is nothing to show.
        if (Row.Flags & NoValueNumber) Info.BadValue.Add(Row.LineNumber);
      } else if (Row.Rho == RhoLeft) {
        // Records the computation will refuse, for a reason other than their
        // geometry: a value that is no number ("abc", "1.5e-"; the row stays
        // a record), a frequency of 0 or below.
        const Double F = Batch.Templates[static_cast<size_t>(Row.Template)][Slot::Frequency];
        if (Row.Flags & NoValueNumber)
          Info.BadValue.Add(Row.LineNumber);
        else if (F != NoDataValue && !(F > 0))
          Info.BadFrequency.Add(Row.LineNumber);
        else if (Row.Flags & FaultyGeometry)
          ++Info.FaultyGeometryRecords;
      }
      if (Kept != Base + I) Records[Kept] = Records[Base + I];
      // A line value that is no number may be a word ("L100N") naming a
      // line; its number is given once the lines are known.
      bool Word = false;
      if (Row.Flags & (NoLineNumber | LongStation)) [[unlikely]]
        Word = TakeWords(Batch, Row, Kept);
      if (Grouping && !Word) Grouping->Add(Row.LineValue, static_cast<Integer>(Kept));
      if (Row.Flags & Negative) ++(H.UserData ? Info.NegativeUserValues : Info.NegativeValues);
      if (Row.Flags & NegativeRho) ++Info.NegativeRhos;
      if (Row.Rho == RhoLeft && !H.UserData) ++Info.RhoToCompute;
      ++Kept;
    }
    Records.resize(Kept);
    // The first record under each geometry line kept as the file has it
    // (rare: looked for apart from the loop above).
    if (EventsPlaced < Events.size()) {
      size_t K = Base;
      for (const TRow& Row : Batch.Rows) {
        if (Row.State != IsRecord) continue;
        while (EventsPlaced < Events.size() && Events[EventsPlaced].Line < Row.LineNumber)
          Events[EventsPlaced++].First = static_cast<Integer>(K);
        ++K;
      }
    }
    Filled = nullptr;
    // The rows the file holds, estimated from the bytes its lines took so far.
    const Int64 Taken = std::max<Int64>(File.BytesTaken(), 1);
    const Int64 Expected = std::max<Int64>(
        File.LineCount(), static_cast<Int64>(static_cast<Double>(File.LineCount()) * File.SizeAtOpen() / Taken));
    for (size_t Index = (Base + ProgressStep - 1) / ProgressStep * ProgressStep; Index < Kept; Index += ProgressStep) {
      Host.ShowProgressFraction(static_cast<Int64>(Index), Expected);
      Host.ProcessMessages();
      Host.ShowProgress(std::to_string(Index + 1) + " records loaded");
    }
    if (Batch.StoppedAt > 0) throw TOutOfRecordMemory{Batch.StoppedAt};
    Batch.Rows.clear();
    Batch.Text.clear();
    Batch.Templates.clear();
  };

  // A full batch goes to the workers once the one before is done; the next
  // lines go to the other batch, whose rows start with the last template.
  const auto TakeBatch = [&]() {
    // The batch's lines all in its text before the workers read it.
    File.FlushKept();
    if (Filled) FinishBatch(*Filled);
    if (Reading->Rows.empty()) return;
    // With a single worker the machine has at most one core to spare: a
    // batch handed to another thread would wait for a core at every change
    // of hands, which costs more than reading the lines alongside gains.
    StartBatch(*Reading, Workers > 1);
    if (Reading->StoppedAt > 0) FinishBatch(*Reading);  // throws
    TBatch& Next = Reading == &Batches[0] ? Batches[1] : Batches[0];
    Next.Templates.push_back(Reading->Templates.back());
    Reading = &Next;
    File.KeepLinesIn(&Reading->Text);
  };

  // The line at hand starts with a keyword that digits are typed against
  // ("mn5"), as KindOfLine found.
  bool DigitGlued = false;
  // Takes an electrode line; user data takes no geometry, and its lines
  // are not said to be wrong.
  const auto TakeGeometry = [&](TSurveyLineKind Kind, Integer LineNumber, arofdoubleM& Numbers, bool& Faulty) {
    TGeometryLine G = ReadGeometryLine(Line, Kind, Info.AlongLine, DigitGlued);
    const bool Receiver = Kind == TSurveyLineKind::Receiver;
    // Numbers too few for the line, said (a line of none says it gives none).
    if (G.Incomplete && !G.Numbers.empty() && !H.UserData) {
      if (Info.IncompleteGeometry.Lines.Count == 0) {
        Info.IncompleteGeometry.Kind = Kind;
        Info.IncompleteGeometry.Count = static_cast<Integer>(G.Numbers.size());
      }
      Info.IncompleteGeometry.Lines.Add(LineNumber);
    }
    Numbers = std::move(G.Numbers);
    Faulty = (!G.Bad.empty() || G.WrongCount > 0) && !H.UserData;
    if (Faulty) {
      if (Info.FaultyGeometryLines.Count == 0) {
        Info.FaultyGeometryKind = Kind;
        Info.FaultyGeometryCount = static_cast<Integer>(G.WrongCount);
        if (!G.Bad.empty()) FaultyWordOffset = static_cast<size_t>(G.Bad.data() - Line.data());
        FaultyWord.assign(G.Bad);
      }
      Info.FaultyGeometryLines.Add(LineNumber);
    }
    // A line whose records' numbers cannot say it is saved as the file
    // has it: one that gives no whole geometry (the no-data value or an
    // empty keyword would stand in the save), and a receiver line taken as
    // absolute that did not plainly say so (" fix" would), and a line the
    // open could not use (a word among its numbers, a count of them that
    // fits no line), which gave its records no numbers to write.
    const bool Kept = !H.UserData && (Faulty || G.Incomplete ||
                                      (Receiver && G.Fix && (!G.OddFix.empty() || !G.Rest.empty())));
    if (!G.Rest.empty() && !H.UserData) {
      // A line saved as it stands loses nothing of what follows its numbers.
      if (Kept) {
        ++Info.TrailingWords.Kept;
        if (Info.TrailingGeometryLines.Count == 0) Info.TrailingWords.FirstKept = true;
      }
      if (Info.TrailingGeometryLines.Count == 0) {
        Info.TrailingGeometryKind = Kind;
        // Words about the kind read beside words that were not: the kind
        // the receivers were taken as is said.
        if (Receiver && G.KindWords) Info.TrailingWords.Receivers = G.Fix ? 2 : 1;
        for (const std::string_view Piece : G.Rest)
          Rest.emplace_back(static_cast<size_t>(Piece.data() - Line.data()), Piece);
      }
      Info.TrailingGeometryLines.Add(LineNumber);
    }
    if (!G.OddFix.empty() && !Faulty && !H.UserData) {
      if (Info.OddFixLines.Count == 0) {
        OddFixOffset = static_cast<size_t>(G.OddFix.data() - Line.data());
        OddFix.assign(G.OddFix);
      }
      Info.OddFixLines.Add(LineNumber);
    }
    if (Kept || !Events.empty()) Events.push_back({LineNumber, Receiver, Kept, Kept ? Line.size() : 0});
    TemplateStale = true;
    return G.Fix;
  };

  // Whether a line reads as a record of the header's shape: its field count,
  // a position and a value that is a reading.
  std::vector<std::string_view> ShapeTokens;
  const auto ReadsAsRecord = [&](std::string_view Row) {
    if (!SplitTokens(Row, TokenCount, ShapeTokens) || ShapeTokens.size() != TokenCount) return false;
    Double East = 0.0, North = 0.0, Value = 0.0;
    return TryTextToNumber(ShapeTokens[static_cast<size_t>(H.EastColumn)], East) &&
           TryTextToNumber(ShapeTokens[static_cast<size_t>(H.NorthColumn)], North) &&
           TryTextToNumber(ShapeTokens[static_cast<size_t>(H.ValueColumn)], Value) && std::fabs(Value) > MinValue &&
           std::isfinite(Value);
  };

  // The kind of a line that does not start with a digit, as the file means
  // it (out of the row loop, which mostly meets rows of numbers).
  const auto KindOfLine = [&](Integer LineNumber) __attribute__((noinline)) {
    DigitGlued = false;
    TSurveyLineKind Kind = ClassifySurveyLine(Line);
    // A spreadsheet's mark of a missing value ("#N/A", "#NV") starting a
    // row that reads as a record is no note: the row is a record in no line.
    if (Kind == TSurveyLineKind::Comment) {
      const std::string_view Word = FirstWord(Line);
      return Word.size() > 1 && Word[0] == '#' && IsNoValueWord(Word) && ReadsAsRecord(Line) ? TSurveyLineKind::Other
                                                                                              : Kind;
    }
    if (Kind != TSurveyLineKind::Other) {
      if (!MarksKeywordLine(FirstWord(Line))) {
        // A word holding a keyword's letters inside it ("Summit", "Tab" for
        // a line's name) starts a record when the row reads as one;
        // otherwise it is taken as geometry, as the letters say, and when it
        // has a row's field count the user is told which line that was.
        if (ReadsAsRecord(Line)) return TSurveyLineKind::Other;
        if (static_cast<Integer>(TextToStringArray(Line, 0).size() + (KeywordGluedTo(Line) ? 1 : 0)) ==
            H.TokenCount) {
          if (Info.GeometryLikeRows.Count == 0) Info.GeometryLikeKind = Kind;
          Info.GeometryLikeRows.Add(LineNumber);
        }
      }
    } else if (Kind == TSurveyLineKind::Other && KeywordGluedTo(Line, true) && !ReadsAsRecord(Line)) {
      // A keyword with digits typed against it ("mn5 0 5 0") that is no
      // record ("m1" naming the line of one is) is that geometry line.
      const std::string_view Word = FirstWord(Line);
      Kind = ClassifySurveyLine(Word.substr(0, KeywordLength(Word, true)));
      DigitGlued = true;
    }
    return Kind;
  };

  // Running out of memory on the way gives the memory back and says how far
  // the file was read.
  try {
    File.KeepLinesIn(&Reading->Text);
    while (File.Next(Line)) {
      const Integer LineNumber = File.LineCount();
      // A data row mostly starts with a digit: no keyword, no note.
      TSurveyLineKind Kind = TSurveyLineKind::Other;
      if (Line.empty() || static_cast<unsigned char>(Line[0] - '0') >= 10) [[unlikely]]
        Kind = KindOfLine(LineNumber);
      switch (Kind) {
        case TSurveyLineKind::Comment:
          continue;
        case TSurveyLineKind::FourElectrodeSource:
          Source = TSource::Four;
          TakeGeometry(Kind, LineNumber, SourceNumbers, SourceFaulty);
          continue;
        case TSurveyLineKind::TwoElectrodeSource:
          Source = TSource::Two;
          TakeGeometry(Kind, LineNumber, SourceNumbers, SourceFaulty);
          continue;
        case TSurveyLineKind::Receiver:
          Info.FixedReceivers = TakeGeometry(Kind, LineNumber, ReceiverNumbers, ReceiverFaulty);
          ReceiverLineMet = true;
          continue;
        case TSurveyLineKind::Other:
          break;
      }
      // Numbers hold no "g": most rows need no search for the keyword.
      if (!Info.AlongLine && Line.find('g') != std::string_view::npos && Contains(Line, "alongline")) {
        Info.AlongLine = true;
        TemplateStale = true;
      }
      if (TemplateStale) {
        Reading->Templates.push_back(Template());
        TemplateStale = false;
      }
      Reading->Rows.push_back({File.KeptOffset(Line), Line.size(), LineNumber,
                               static_cast<Integer>(Reading->Templates.size()) - 1, NoDataValue, NoRow, RhoLeft,
                               static_cast<Byte>(SourceFaulty || ReceiverFaulty ? FaultyGeometry : 0)});
      if (Reading->Rows.size() == BatchRows) TakeBatch();
    }
    TakeBatch();
    File.KeepLinesIn(nullptr);
    if (Filled) FinishBatch(*Filled);
  } catch (const std::exception& E) {
    Background.Join();
    // What was read: the records of the batches done; where: the first row
    // of the first batch not done.
    const TBatch* Pending = Filled ? Filled : Reading;
    Integer Reached = 0;
    if (const auto* Stop = dynamic_cast<const TOutOfRecordMemory*>(&E)) Reached = Stop->LineNumber;
    else if (dynamic_cast<const std::bad_alloc*>(&E)) Reached = Pending->Rows.empty() ? File.LineCount() : Pending->Rows.front().LineNumber;
    else throw;
    const size_t Read = Filled ? Filled->Base : Records.size();
    Records.clear();
    throw EOutOfMemory("Not enough memory to read " + std::string(FileName) + ": it stopped at line " +
                       std::to_string(Reached) + " after " + std::to_string(Read) + " records");
  }
  // The texts on the way name every 99th record: the last one names them all,
  // so that the bar does not keep a count short of what was read (the line
  // editor opens over it).
  if (!Records.empty() && (Records.size() - 1) % ProgressStep != 0)
    Host.ShowProgress(std::to_string(Records.size()) + " records loaded");
  if (File.TextAfterCtrlZ()) Info.CtrlZLine = File.CtrlZLine();
  // A line a Ctrl+Z cuts inside a word is not whole: its last word may be a
  // number cut short ("0.001^Z1").
  Info.CtrlZCutRow = File.CutByCtrlZ();
  // The geometry lines a save writes as the file has them, each with the
  // records under it: up to the next line of its kind.
  if (!Events.empty()) {
    for (size_t E = EventsPlaced; E < Events.size(); ++E) Events[E].First = static_cast<Integer>(Records.size());
    std::vector<Integer> Numbers;
    size_t Longest = 0;
    for (const TGeometryEvent& E : Events)
      if (E.Kept) {
        Numbers.push_back(E.Line);
        Longest = std::max(Longest, E.Length);
      }
    const arofstrM Texts = OriginalLines(FileName, Numbers, Longest);
    Integer Next[2] = {static_cast<Integer>(Records.size()), static_cast<Integer>(Records.size())};
    size_t T = Texts.size();
    for (size_t K = Events.size(); K-- > 0;) {
      const TGeometryEvent& E = Events[K];
      Integer& After = Next[E.Receiver ? 1 : 0];
      // A line no record follows is in no save; one the file no longer
      // holds as it was read is saved from its numbers.
      if (E.Kept) {
        const std::string& Text = Texts[--T];
        if (E.First < After && Text.size() == E.Length) {
          Info.KeptLines.push_back({E.Receiver, E.First, After, Text, {}});
          Info.KeptLines.back().TakeGeometry(std::as_const(Records)[static_cast<size_t>(E.First)]);
        }
      }
      After = E.First;
    }
    std::reverse(Info.KeptLines.begin(), Info.KeptLines.end());
  }
  // A line's word as the file writes it: the reading lowered its letters,
  // leaving every byte in its place.
  if (!WordPlaces.empty()) {
    std::vector<Integer> Numbers;
    size_t Longest = 0;
    for (const TWordPlace& P : WordPlaces) {
      Numbers.push_back(P.Line);
      Longest = std::max(Longest, P.Offset + P.Length);
    }
    const arofstrM Texts = OriginalLines(FileName, Numbers, Longest);
    for (size_t K = 0; K < WordPlaces.size(); ++K) {
      const TWordPlace& P = WordPlaces[K];
      if (Texts[K].size() < P.Offset + P.Length) continue;
      const std::string_view Word(Texts[K].data() + P.Offset, P.Length);
      if (LowerCase(std::string(Word)) == Info.LineLabels[K]) Info.LineLabels[K] = std::string(Word);
    }
  }
  // The line is quoted as the file has it (the reading lowered its letters).
  if (Info.GeometryLikeRows.Count > 0) Info.GeometryLikeText = OriginalLine(FileName, Info.GeometryLikeRows.FirstLine, 60);
  if (Info.FaultyGeometryLines.Count > 0) {
    // The word as the file has it: the reading lowered only ASCII letters,
    // which leaves every byte in its place.
    const std::string Original = OriginalLine(FileName, Info.FaultyGeometryLines.FirstLine,
                                              std::max<size_t>(FaultyWordOffset + FaultyWord.size(), 80));
    if (Original.size() >= FaultyWordOffset + FaultyWord.size())
      FaultyWord = Original.substr(FaultyWordOffset, FaultyWord.size());
    Info.FaultyGeometryText = ShortQuote(Original);
    if (!FaultyWord.empty()) Info.FaultyGeometryWord = ShortQuote(FaultyWord);
  }
  if (Info.TrailingGeometryLines.Count > 0) {
    const std::string Original = OriginalLine(FileName, Info.TrailingGeometryLines.FirstLine,
                                              std::max<size_t>(Rest.back().first + Rest.back().second.size(), 80));
    arofstrM Pieces;
    for (auto& [Offset, Piece] : Rest) {
      if (Original.size() >= Offset + Piece.size()) Piece = Original.substr(Offset, Piece.size());
      const std::string Quoted = ShortQuote(Piece);
      Pieces.push_back(Quoted.substr(1, Quoted.size() - 2));
    }
    Info.TrailingGeometryText = ShortQuote(Original);
    Info.TrailingGeometryRest = QuotedList(Pieces);
  }
  if (Info.IncompleteGeometry.Lines.Count > 0)
    Info.IncompleteGeometry.Text = ShortQuote(OriginalLine(FileName, Info.IncompleteGeometry.Lines.FirstLine, 80));
  if (Info.OddFixLines.Count > 0) {
    const std::string Original = OriginalLine(FileName, Info.OddFixLines.FirstLine,
                                              std::max<size_t>(OddFixOffset + OddFix.size(), 80));
    if (Original.size() >= OddFixOffset + OddFix.size()) OddFix = Original.substr(OddFixOffset, OddFix.size());
    Info.OddFixText = ShortQuote(Original);
    Info.OddFixWord = ShortQuote(OddFix);
  }
  return Info;
}

}  // namespace

TSurveyFileInfo ReadSurveyRows(std::string_view FileName, TSurveyRecords& Records,
                               TSurveyReaderHost& Host, unsigned Workers) {
  return ReadRows(FileName, Records, Host, Workers, nullptr);
}

// ---- Grouping ------------------------------------------------------------------

TSurveyLines GroupByLineColumn(const TSurveyRecords& Records) {
  TLineGrouping Grouping;
  for (size_t J = 0; J < Records.size(); ++J) Grouping.Add(Records[J][Slot::Line], static_cast<Integer>(J));
  return Grouping.Lines(Records);
}

bool GroupByLineEditor(TSurveyRecords& Records, TSurveyReaderHost& Host, TSurveyLines& Lines,
                       std::vector<arofdoubleM>& Positions) {
  std::vector<TLineEditorPoint> Points(Records.size());
  for (size_t J = 0; J < Records.size(); ++J) {
    const TSurveyRecordView R = std::as_const(Records)[J];
    Points[J] = {R[Slot::East], R[Slot::North], R[Slot::Elevation], R[Slot::Value]};
  }
  std::vector<TLineEditorLine> Drawn;
  if (!Host.EditSurveyLines(Points, Drawn)) {
    // Closed without lines: the coordinates given in the editor stay (an
    // answer that does not fit the records gives none).
    if (Points.size() != Records.size()) return false;
    for (size_t J = 0; J < Records.size(); ++J) {
      auto R = Records[J];
      R[Slot::East] = Points[J].X;
      R[Slot::North] = Points[J].Y;
      R[Slot::Elevation] = Points[J].Z;
    }
    return false;
  }
  if (Points.size() != Records.size())
    throw ERangeError("survey-line editor returned " + std::to_string(Points.size()) +
                      " points for " + std::to_string(Records.size()) + " records");
  for (size_t I = 0; I < Drawn.size(); ++I) {
    const TLineEditorLine& L = Drawn[I];
    if (L.PointIndexes.size() != L.Positions.size())
      throw ERangeError("survey-line editor line " + std::to_string(I) + " has " +
                        std::to_string(L.PointIndexes.size()) + " points but " +
                        std::to_string(L.Positions.size()) + " positions");
    for (Integer J : L.PointIndexes)
      if (J < 0 || static_cast<size_t>(J) >= Points.size())
        throw ERangeError("survey-line editor line " + std::to_string(I) + " names point " +
                          std::to_string(J) + ", the editor holds 0.." +
                          std::to_string(static_cast<Integer>(Points.size()) - 1));
  }
  // The editor may have converted the coordinates (geographic to UTM).
  for (size_t J = 0; J < Records.size(); ++J) {
    auto R = Records[J];
    R[Slot::East] = Points[J].X;
    R[Slot::North] = Points[J].Y;
    R[Slot::Elevation] = Points[J].Z;
    R[Slot::Line] = NoDataValue;
  }
  Lines.Points.assign(Drawn.size(), {});
  Lines.Names.resize(Drawn.size());
  for (size_t I = 0; I < Drawn.size(); ++I) Lines.Names[I] = Drawn[I].Name;
  // The records carry the number a saved file gives their line, so that the
  // file read again shows the line under the name drawn (not its index).
  Lines.Numbers = LineNumbersOfNames(Lines.Names);
  Positions.assign(Drawn.size(), {});
  for (size_t I = 0; I < Drawn.size(); ++I) {
    const TLineEditorLine& L = Drawn[I];
    Positions[I] = L.Positions;
    for (size_t K = 0; K < L.PointIndexes.size(); ++K) {
      const size_t J = static_cast<size_t>(L.PointIndexes[K]);
      auto R = Records[J];
      R[Slot::Line] = Lines.Numbers[I];
      R[Slot::Station] = L.Positions[K];
      TPlanGraphPoint P;
      P.X = R[Slot::East];
      P.Y = R[Slot::North];
      P.RecordIndex = static_cast<Integer>(J);
      Lines.Points[I].push_back(P);
    }
  }
  return true;
}

// ---- Station ordering ----------------------------------------------------------

void OrderByNearestNeighbour(aroffloat3dM1& Points) {
  arofdoubleM X(Points.size()), Y(Points.size());
  for (size_t K = 0; K < Points.size(); ++K) {
    X[K] = Points[K].X;
    Y[K] = Points[K].Y;
  }
  Permute(Points, NearestNeighbourChain(X, Y));
}

void OrderStations(TSurveyRecords& Records, TSurveyLines& Lines, bool HasStationColumn,
                   const std::vector<arofdoubleM>* Positions) {
  if (Positions && Positions->size() != Lines.Points.size())
    throw ERangeError("station positions for " + std::to_string(Positions->size()) +
                      " lines, " + std::to_string(Lines.Points.size()) + " lines given");
  // Everything is checked before any line changes.
  size_t PointCount = 0;
  for (size_t I = 0; I < Lines.Points.size(); ++I) {
    const aroffloat3dM1& Points = Lines.Points[I];
    for (const TPlanGraphPoint& P : Points) CheckRecordIndex(P.RecordIndex, Records.size());
    if (Positions && (*Positions)[I].size() != Points.size())
      throw ERangeError("line " + std::to_string(I) + " has " + std::to_string(Points.size()) +
                        " points but " + std::to_string((*Positions)[I].size()) + " positions");
    PointCount += Points.size();
  }
  // The lines write their records' positions side by side.
  Records.StoreColumn(Slot::Station);
  const TSurveyRecords& Table = Records;
  RunBlocks(static_cast<Integer>(Lines.Points.size()), PassWorkers(PointCount), [&](Integer Line, unsigned) {
    aroffloat3dM1& Points = Lines.Points[static_cast<size_t>(Line)];
    arofdoubleM Keys;
    if (Positions) {
      Keys = (*Positions)[static_cast<size_t>(Line)];
    } else {
      Keys.resize(Points.size());
      for (size_t K = 0; K < Points.size(); ++K)
        Keys[K] = Table[static_cast<size_t>(Points[K].RecordIndex)][Slot::Station];
    }
    OrderLine(Records, Points, HasStationColumn, Keys);
  });
}

// ---- Along-line receivers ------------------------------------------------------

void ComputeAlongLineReceivers(TSurveyRecords& Records) {
  const size_t N = Records.size();
  std::vector<TDirection> Dir(N);
  for (size_t I = 0; I < N; ++I) {
    const TSurveyRecordView R = std::as_const(Records)[I];
    TDirection Back, Fwd;
    if (I > 0 && Records[I - 1][Slot::Line] == R[Slot::Line])
      Back = StepDirection(Records[I - 1], R);
    if (I + 1 < N && Records[I + 1][Slot::Line] == R[Slot::Line])
      Fwd = StepDirection(R, Records[I + 1]);
    if (Back.Valid() && Fwd.Valid()) {
      // A bend of more than about 26 degrees leaves the station to its
      // neighbours. The angle is taken from both components, so that a line
      // running north is judged as one running east.
      if (1.0 - (Back.X * Fwd.X + Back.Y * Fwd.Y) < 0.1)
        Dir[I] = {(Back.X + Fwd.X) / 2, (Back.Y + Fwd.Y) / 2};
    } else if (Back.Valid()) {
      Dir[I] = Back;
    } else if (Fwd.Valid()) {
      Dir[I] = Fwd;
    }
  }
  // Runs without a direction take the nearer neighbour's (the later one on a
  // tie); a run at either end of the table takes the one neighbour it has.
  for (size_t S = 0; S < N;) {
    if (Dir[S].Valid()) {
      ++S;
      continue;
    }
    size_t E = S;
    while (E + 1 < N && !Dir[E + 1].Valid()) ++E;
    const bool HasBefore = S > 0;
    const bool HasAfter = E + 1 < N;
    for (size_t J = S; J <= E; ++J) {
      if (HasBefore && (!HasAfter || J - S < E - J))
        Dir[J] = Dir[S - 1];
      else if (HasAfter)
        Dir[J] = Dir[E + 1];
    }
    S = E + 1;
  }
  for (size_t I = 0; I < N; ++I) {
    auto R = Records[I];
    R[Slot::DirX] = Dir[I].X;
    R[Slot::DirY] = Dir[I].Y;
    const Double A = R[Slot::MX];  // the M-N spacing from the receiver line
    if (A == NoDataValue || !Dir[I].Valid()) {
      // No spacing or no direction: the receiver cannot be placed.
      R[Slot::MX] = R[Slot::MY] = R[Slot::NX] = R[Slot::NY] = NoDataValue;
      continue;
    }
    R[Slot::MX] = -A / 2 * Dir[I].X;
    R[Slot::MY] = -A / 2 * Dir[I].Y;
    R[Slot::NX] = A / 2 * Dir[I].X;
    R[Slot::NY] = A / 2 * Dir[I].Y;
  }
}

// ---- The whole reading ---------------------------------------------------------

std::string ProcessDataText(Integer RecordCount, Integer LineCount) {
  return "Process data,  points -" + std::to_string(RecordCount) + ", lines - " +
         std::to_string(LineCount);
}

namespace {

TSurveyLoadResult LoadSurveyFileSteps(std::string_view FileName, TSurveyRecords& Records,
                                      TSurveyReaderHost& Host) {
  TSurveyLoadResult Result;
  TLineGrouping Grouping;
  const TSurveyFileInfo Info = ReadRows(FileName, Records, Host, 0, &Grouping);
  Result.UserData = Info.Header.UserData;
  Result.AlongLine = Info.AlongLine;
  Result.FixedReceivers = Info.FixedReceivers;
  Result.HasLineColumn = Info.Header.LineColumn >= 0;
  Result.HasStationColumn = Info.Header.StationColumn >= 0;
  Result.LogScaleFlag0 = Info.Header.LogScaleFlag0;
  Result.WrongFieldCount = Info.WrongFieldCount;
  Result.NoReading = Info.NoReading;
  Result.CtrlZLine = Info.CtrlZLine;
  Result.CtrlZCutRow = Info.CtrlZCutRow;
  Result.InexactStations = Info.InexactStations;
  Result.InexactStationText = Info.InexactStationText;
  Result.InexactStationHeld = Info.InexactStationHeld;
  Result.MergedStations = Info.MergedStations;
  Result.MergedStationsText = Info.MergedStationsText;
  Result.BadValue = Info.BadValue;
  Result.BadStation = Info.BadStation;
  Result.BadRho = Info.BadRho;
  Result.ZeroRho = Info.ZeroRho;
  Result.NearZeroRhos = Info.NearZeroRhos;
  Result.BadFrequency = Info.BadFrequency;
  Result.ValueName = Info.Header.ValueName;
  Result.GeometryLikeRows = Info.GeometryLikeRows;
  Result.GeometryLikeKind = Info.GeometryLikeKind;
  Result.GeometryLikeText = Info.GeometryLikeText;
  Result.FaultyGeometryLines = Info.FaultyGeometryLines;
  Result.FaultyGeometryKind = Info.FaultyGeometryKind;
  Result.FaultyGeometryText = Info.FaultyGeometryText;
  Result.FaultyGeometryWord = Info.FaultyGeometryWord;
  Result.FaultyGeometryCount = Info.FaultyGeometryCount;
  Result.FaultyGeometryRecords = Info.FaultyGeometryRecords;
  Result.TrailingGeometryLines = Info.TrailingGeometryLines;
  Result.TrailingGeometryKind = Info.TrailingGeometryKind;
  Result.TrailingGeometryText = Info.TrailingGeometryText;
  Result.TrailingGeometryRest = Info.TrailingGeometryRest;
  Result.TrailingWords = Info.TrailingWords;
  Result.IncompleteGeometry = Info.IncompleteGeometry;
  Result.KeptLines = Info.KeptLines;
  Result.OddFixLines = Info.OddFixLines;
  Result.OddFixText = Info.OddFixText;
  Result.OddFixWord = Info.OddFixWord;
  Result.StationNumbers = Info.Header.StationColumn >= 0;
  Result.UnreadColumns = Info.UnreadColumns;
  Result.ValueTitle = Info.ValueTitle;
  Result.RhoTitle = Info.RhoTitle;
  Result.StationTitle = Info.StationTitle;
  Result.NegativeValues = Info.NegativeValues;
  Result.NegativeRhos = Info.NegativeRhos;
  Result.NegativeUserValues = Info.NegativeUserValues;
  if (Records.empty()) {
    // Nothing to show: the survey shown stays, and the user hears why.
    const std::string Notes = SurveyReadNotes(Result);
    throw EConvertError(std::string(FileName) + ": no data rows were read" +
                        (Notes.empty() ? " (the file holds its header line only)." : ".\n" + Notes));
  }

  std::vector<arofdoubleM> Positions;
  bool FromEditor = false;
  if (Result.HasLineColumn) {
    // The reader grouped the records as it read them; each line is ordered
    // as soon as its points are made, while its records are at hand.
    Host.ShowProgress("Sorting...");
    Result.Lines = Grouping.Lines(Records, &Records, Result.HasStationColumn, &Host, &Info.LineLabels);
    // A saved file writes a line's word where the line column stands, first
    // in its row: a word that would make that row a geometry line or a
    // note there ("Lab", "#5", read from a later column) is written as the
    // line's number.
    arofstrM Renamed;
    arofdoubleM RenamedNumbers;
    for (size_t K = 0; K < Result.Lines.Labels.size(); ++K) {
      const std::string& Word = Result.Lines.Labels[K];
      if (Word.empty()) continue;
      if (ClassifySurveyLine(LowerCase(Word) + " 0") == TSurveyLineKind::Other) {
        Result.LineLabels.emplace(Result.Lines.Numbers[K], Word);
      } else {
        Renamed.push_back(Result.Lines.Names[K]);
        RenamedNumbers.push_back(Result.Lines.Numbers[K]);
      }
    }
    Result.LabelsSavedAsNumbers = SavedLineNamesNote(Renamed, RenamedNumbers);
  } else {
    if (GroupByLineEditor(Records, Host, Result.Lines, Positions)) {
      FromEditor = true;
      Result.HasStationColumn = true;  // the along-line positions
    } else {
      // The old lines refer to the old table: the new file has no lines.
      Result.LinesCancelled = true;
    }
    Host.ShowProgress("Sorting...");
    OrderStations(Records, Result.Lines, Result.HasStationColumn, FromEditor ? &Positions : nullptr);
  }
  Host.ProcessMessages();

  if (Result.AlongLine) ComputeAlongLineReceivers(Records);

  if (Result.UserData) {
    Host.SetQuantityControlsVisible(false);
  } else if (Info.RhoToCompute == 0) {
    // Every record's resistivity came from the file: the reader stored it.
    Result.FailedCount = Info.RhoFailed;
    Host.ProcessMessages();
    Host.ShowProgress(ResistivityDoneText(Result.FailedCount));
  } else {
    Result.FailedCount =
        ComputeApparentResistivity(Records, Result.FixedReceivers, [&Host, &Records, Done = Int64{0}](const std::string& Text) mutable {
          // Called once every 50 records, in order.
          Host.ShowProgress(Text);
          Host.ShowProgressFraction(Done, static_cast<Int64>(Records.size()));
          Done += 50;
          Host.ProcessMessages();
        });
    Host.ProcessMessages();
    Host.ShowProgress(ResistivityDoneText(Result.FailedCount));
    // The trial range ends at 0.01 and 10^5.25 ohm m: a computed value there
    // only says that the true one lies beyond.
    for (size_t I = 0; I < Records.size(); ++I) {
      const TSurveyRecordView R = std::as_const(Records)[I];
      if (R[Slot::RhoColumn] != NoDataValue) continue;
      if (IsRangeEndRho(R[Slot::Rho])) {
        if (Result.EdgeCount++ == 0) Result.FirstEdgeRecord = static_cast<Integer>(I);
      }
    }
  }

  Result.RecordCount = static_cast<Integer>(Records.size());
  Result.LineCount = static_cast<Integer>(Result.Lines.Points.size());
  if (FromEditor) {
    // The editor may put a record on several lines.
    std::vector<char> InLine(Records.size(), 0);
    for (const aroffloat3dM1& Points : Result.Lines.Points)
      for (const TPlanGraphPoint& P : Points) InLine[static_cast<size_t>(P.RecordIndex)] = 1;
    Result.UnassignedCount =
        static_cast<Integer>(std::count(InLine.begin(), InLine.end(), static_cast<char>(0)));
  } else {
    size_t Assigned = 0;
    for (const aroffloat3dM1& Points : Result.Lines.Points) Assigned += Points.size();
    Result.UnassignedCount = static_cast<Integer>(Records.size() - Assigned);
  }
  Host.ProcessMessages();
  Host.ShowProgress(ProcessDataText(Result.RecordCount, Result.LineCount));
  return Result;
}

}  // namespace

TSurveyLoadResult LoadSurveyFile(std::string_view FileName, TSurveyRecords& Records,
                                 TSurveyReaderHost& Host) {
  try {
    return LoadSurveyFileSteps(FileName, Records, Host);
  } catch (const std::bad_alloc&) {
    const size_t Count = Records.size();
    Records.clear();
    throw EOutOfMemory("Not enough memory to open " + std::string(FileName) + ": its " + std::to_string(Count) +
                       " records were read but could not be sorted into lines and computed");
  }
}
