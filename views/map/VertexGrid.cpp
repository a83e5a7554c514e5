#include "views/map/VertexGrid.h"

#include "platform/classes/Workers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

TVertexGrid::TVertexGrid(size_t Expected) {
  size_t Size = 1024;
  while (Size < Expected) Size *= 2;
  FCells.assign(Size, TCell{});
  FX.reserve(Expected);
  FY.reserve(Expected);
  FNext.reserve(Expected);
}

bool TVertexGrid::NearAny(Double X, Double Y) const {
  // The window is widened a little so that rounding of the division never
  // leaves out a cell; the distance itself decides.
  constexpr Double Reach = SamePosition * 1.001;
  const long long X0 = Cell(X - Reach), X1 = Cell(X + Reach);
  const long long Y0 = Cell(Y - Reach), Y1 = Cell(Y + Reach);
  for (long long Cx = X0; Cx <= X1; ++Cx)
    for (long long Cy = Y0; Cy <= Y1; ++Cy) {
      const TCell& C = FCells[Find(Cx, Cy)];
      for (Integer V = C.Head; V >= 0; V = FNext[static_cast<size_t>(V)])
        if (std::hypot(FX[static_cast<size_t>(V)] - X, FY[static_cast<size_t>(V)] - Y) < SamePosition) return true;
    }
  return false;
}

void TVertexGrid::Add(Double X, Double Y) {
  if (2 * (FUsed + 1) > FCells.size()) Grow();
  const long long Cx = Cell(X), Cy = Cell(Y);
  TCell& C = FCells[Find(Cx, Cy)];
  if (C.Head < 0) {
    C.Cx = Cx;
    C.Cy = Cy;
    ++FUsed;
  }
  FNext.push_back(C.Head);
  C.Head = static_cast<Integer>(FX.size());
  FX.push_back(X);
  FY.push_back(Y);
}

long long TVertexGrid::Cell(Double V) {
  // Far-off coordinates share the outermost cells; the lists still hold
  // every vertex, so the answer stays exact.
  constexpr Double Limit = 1e15;
  return static_cast<long long>(std::floor(std::clamp(V / (2 * SamePosition), -Limit, Limit)));
}

size_t TVertexGrid::Find(long long Cx, long long Cy) const {
  unsigned long long H = static_cast<unsigned long long>(Cx) * 0x9E3779B97F4A7C15ull ^
                         static_cast<unsigned long long>(Cy) * 0xC2B2AE3D27D4EB4Full;
  H ^= H >> 31;
  const size_t Mask = FCells.size() - 1;
  for (size_t I = static_cast<size_t>(H) & Mask;; I = (I + 1) & Mask) {
    const TCell& C = FCells[I];
    if (C.Head < 0 || (C.Cx == Cx && C.Cy == Cy)) return I;
  }
}

void TVertexGrid::Grow() {
  std::vector<TCell> Old(FCells.size() * 2);
  Old.swap(FCells);
  for (const TCell& C : Old)
    if (C.Head >= 0) FCells[Find(C.Cx, C.Cy)] = C;
}

namespace {

struct TCellEntry {
  long long Cx, Cy;
  size_t Index;
  bool operator<(const TCellEntry& O) const {
    return Cx != O.Cx ? Cx < O.Cx : Cy != O.Cy ? Cy < O.Cy : Index < O.Index;
  }
};

constexpr Double EntryCellSide = 4 * SamePosition;

long long EntryCell(Double V) {
  constexpr Double Limit = 1e15;
  return static_cast<long long>(std::floor(std::clamp(V / EntryCellSide, -Limit, Limit)));
}

// Sorts in pieces on the workers, then merges the pieces pairwise, each
// round's merges side by side, between Data and Spare (of Count entries,
// unused for a single piece); answers which of the two holds the result.
// The order is total (the index decides last), so the result does not
// depend on the pieces.
TCellEntry* SortEntries(TCellEntry* Data, TCellEntry* Spare, size_t Count) {
  constexpr size_t Piece = size_t{1} << 16;
  if (Count <= Piece) {
    std::sort(Data, Data + Count);
    return Data;
  }
  const size_t Pieces = (Count + Piece - 1) / Piece;
  RunBlocks(static_cast<Integer>(Pieces), MachineWorkers(), [&](Integer B, unsigned) {
    const size_t From = static_cast<size_t>(B) * Piece;
    std::sort(Data + From, Data + std::min(Count, From + Piece));
  });
  for (size_t Width = Piece; Width < Count; Width *= 2) {
    const size_t Pairs = (Count + 2 * Width - 1) / (2 * Width);
    RunBlocks(static_cast<Integer>(Pairs), MachineWorkers(), [&](Integer B, unsigned) {
      const size_t From = static_cast<size_t>(B) * 2 * Width;
      const size_t Middle = std::min(Count, From + Width), To = std::min(Count, From + 2 * Width);
      std::merge(Data + From, Data + Middle, Data + Middle, Data + To, Spare + From);
    });
    std::swap(Data, Spare);
  }
  return Data;
}

}  // namespace

std::vector<unsigned char> KeepFirstAtEachPosition(const Double* X, const Double* Y, size_t Count) {
  std::vector<unsigned char> Keep(Count, 1);
  if (Count < 2) return Keep;
  constexpr size_t Block = size_t{1} << 15;
  const auto Blocks = static_cast<Integer>((Count + Block - 1) / Block);
  auto Finite = [&](size_t I) { return std::isfinite(X[I]) && std::isfinite(Y[I]); };

  // The finite positions by cell.
  std::vector<size_t> FiniteBefore(static_cast<size_t>(Blocks) + 1, 0);
  RunBlocks(Blocks, MachineWorkers(), [&](Integer B, unsigned) {
    const size_t From = static_cast<size_t>(B) * Block, To = std::min(Count, From + Block);
    size_t N = 0;
    for (size_t I = From; I < To; ++I) N += Finite(I) ? 1 : 0;
    FiniteBefore[static_cast<size_t>(B) + 1] = N;
  });
  for (size_t B = 1; B < FiniteBefore.size(); ++B) FiniteBefore[B] += FiniteBefore[B - 1];
  // Left unwritten here: the workers fill them, and the first touch of each
  // page happens there.
  const size_t Sorted = FiniteBefore.back();
  const auto Room = std::make_unique_for_overwrite<TCellEntry[]>(Sorted);
  const auto Spare = std::make_unique_for_overwrite<TCellEntry[]>(Sorted);
  TCellEntry* Entries = Room.get();
  RunBlocks(Blocks, MachineWorkers(), [&](Integer B, unsigned) {
    const size_t From = static_cast<size_t>(B) * Block, To = std::min(Count, From + Block);
    size_t At = FiniteBefore[static_cast<size_t>(B)];
    for (size_t I = From; I < To; ++I)
      if (Finite(I)) Entries[At++] = {EntryCell(X[I]), EntryCell(Y[I]), I};
  });
  Entries = SortEntries(Entries, Spare.get(), Sorted);

  // Calls Visit(J) for the positions J in the cells around (X[I], Y[I])
  // until it answers true; answers whether one did.
  constexpr Double Reach = SamePosition * 1.001;
  auto AnyAround = [&](size_t I, const auto& Visit) {
    const long long X0 = EntryCell(X[I] - Reach), X1 = EntryCell(X[I] + Reach);
    const long long Y0 = EntryCell(Y[I] - Reach), Y1 = EntryCell(Y[I] + Reach);
    for (long long Cx = X0; Cx <= X1; ++Cx) {
      const TCellEntry* It = std::lower_bound(Entries, Entries + Sorted, TCellEntry{Cx, Y0, 0});
      for (; It != Entries + Sorted && It->Cx == Cx && It->Cy <= Y1; ++It)
        if (Visit(It->Index)) return true;
    }
    return false;
  };
  auto Near = [&](size_t I, size_t J) { return std::hypot(X[J] - X[I], Y[J] - Y[I]) < SamePosition; };

  // A position with no earlier one near it is kept whatever was kept before;
  // the few others are settled in order, once every earlier answer is known.
  // The first question is asked walking the sorted entries, block by block:
  // the cells around an entry lie beside it in its own column, and in the
  // columns on either side at places that only move forward with the walk.
  std::vector<unsigned char> Doubtful(Count, 0);
  RunBlocks(static_cast<Integer>((Sorted + Block - 1) / Block), MachineWorkers(), [&](Integer B, unsigned) {
    const size_t From = static_cast<size_t>(B) * Block, To = std::min(Sorted, From + Block);
    // The first entry at or after Key, from At on (which is never past it).
    auto Seek = [&](size_t At, const TCellEntry& Key) {
      for (int Step = 0; Step < 16; ++Step, ++At)
        if (At >= Sorted || !(Entries[At] < Key)) return At;
      return static_cast<size_t>(std::lower_bound(Entries + At, Entries + Sorted, Key) - Entries);
    };
    size_t Before = 0, After = 0;  // in the columns left and right of the entry's
    for (size_t P = From; P < To; ++P) {
      const TCellEntry& Me = Entries[P];
      const size_t I = Me.Index;
      const long long X0 = EntryCell(X[I] - Reach), X1 = EntryCell(X[I] + Reach);
      const long long Y0 = EntryCell(Y[I] - Reach), Y1 = EntryCell(Y[I] + Reach);
      Before = Seek(Before, TCellEntry{Me.Cx - 1, Me.Cy - 1, 0});
      After = Seek(std::max(After, P), TCellEntry{Me.Cx + 1, Me.Cy - 1, 0});
      bool Found = false;
      for (long long Cx = X0; Cx <= X1 && !Found; ++Cx) {
        size_t Q;
        if (Cx == Me.Cx) {
          for (Q = P; Q > 0 && Entries[Q - 1].Cx == Cx && Entries[Q - 1].Cy >= Y0;) --Q;
        } else {
          Q = Cx < Me.Cx ? Before : After;
        }
        for (; Q < Sorted && Entries[Q].Cx == Cx && Entries[Q].Cy <= Y1; ++Q)
          if (Entries[Q].Cy >= Y0 && Entries[Q].Index < I && Near(I, Entries[Q].Index)) {
            Found = true;
            break;
          }
      }
      Doubtful[I] = Found ? 1 : 0;
    }
  });
  for (size_t I = 0; I < Count; ++I)
    if (Doubtful[I]) Keep[I] = AnyAround(I, [&](size_t J) { return J < I && Keep[J] && Near(I, J); }) ? 0 : 1;
  return Keep;
}
