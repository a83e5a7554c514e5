/*
 * Exercises TList with small integers standing in for pointers, and TObjectList with objects that
 * count their own destruction. Most checks compare the whole list as text after a run of edits, so
 * both the content and the order are tested. Errors are checked by message, and ownership by a
 * counter that the objects share with the test.
 */
#include "platform/classes/Lists.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The result is a number in pointer form and must not be dereferenced. That suits TList, which
// merely stores its items.
void* P(intptr_t N) { return reinterpret_cast<void*>(N); }

// Puts a space after every item, the last one included, and shows nil as 0; the expected texts
// depend on both.
std::string Dump(const TList& L) {
  std::string S;
  for (void* Item : L.List()) S += std::to_string(reinterpret_cast<intptr_t>(Item)) + " ";
  return S;
}

// Counts its own destruction, so that ownership can be watched.
class TTracked : public TObject {
public:
  explicit TTracked(int& Freed, int Key = 0) : FFreed(Freed), FKey(Key) {}
  ~TTracked() override { ++FFreed; }
  int Key() const { return FKey; }

private:
  // Refers to the test's own counter, which must be declared before the objects and so outlive
  // them.
  int& FFreed;
  int FKey;
};

}  // namespace

TEST(Lists, IndexErrorsNameTheIndex) {
  TList L;
  L.Add(P(1));
  L.Add(P(2));
  // With two items the valid indexes are 0 and 1. Insert also accepts 2, the Count, so 3 is its
  // first refused index. Exchange and Move must name the offending index, not the valid one.
  const struct {
    const char* What;
    std::function<void()> Action;
    const char* Message;
  } Cases[] = {
      {"Items past the end", [&] { L.Items(2); }, "List index out of bounds (2)"},
      {"negative Items", [&] { L.Items(-1); }, "List index out of bounds (-1)"},
      {"Delete past the end", [&] { L.Delete(2); }, "List index out of bounds (2)"},
      {"Insert beyond Count", [&] { L.Insert(3, P(9)); }, "List index out of bounds (3)"},
      {"Exchange", [&] { L.Exchange(0, 5); }, "List index out of bounds (5)"},
      {"Move target", [&] { L.Move(0, 2); }, "List index out of bounds (2)"},
      {"SetItems", [&] { L.SetItems(7, P(1)); }, "List index out of bounds (7)"},
  };
  for (const auto& C : Cases) {
    try {
      C.Action();
      ADD_FAILURE() << C.What << ": nothing raised";
    } catch (const EListError& E) {
      EXPECT_EQ(E.Message(), C.Message) << C.What;
    }
  }
  // None of the refused calls may have changed the list.
  EXPECT_EQ(Dump(L), "1 2 ");
  TList Empty;
  EXPECT_THROW(Empty.First(), EListError);
  EXPECT_THROW(Empty.Last(), EListError);
}

TEST(Lists, EditingOperations) {
  TList L;
  for (intptr_t I = 1; I <= 5; ++I) L.Add(P(I));
  L.Insert(5, P(6));   // inserting at Count appends
  L.Move(0, 3);        // 2 3 4 1 5 6
  L.Exchange(0, 5);    // 6 3 4 1 5 2
  EXPECT_EQ(Dump(L), "6 3 4 1 5 2 ");
  // Remove answers with the index the item had, or -1 if it was not there; Extract answers with
  // the item itself or nil.
  EXPECT_EQ(L.Remove(P(4)), 2);
  EXPECT_EQ(L.Remove(P(4)), -1);
  EXPECT_EQ(L.Extract(P(1)), P(1));
  EXPECT_EQ(L.Extract(P(99)), nullptr);
  EXPECT_EQ(Dump(L), "6 3 5 2 ");
  EXPECT_EQ(L.First(), P(6));
  EXPECT_EQ(L.Last(), P(2));

  L.SetCount(6);       // grows with nil
  L.SetItems(1, nullptr);
  EXPECT_EQ(Dump(L), "6 0 5 2 0 0 ");
  // Drops nil items wherever they stand, in the middle as well as at the end, and keeps the order
  // of the rest.
  L.Pack();
  EXPECT_EQ(Dump(L), "6 5 2 ");
  L.SetCount(1);
  EXPECT_EQ(Dump(L), "6 ");
  // One item is left, and the capacity may not fall below the count.
  EXPECT_THROW(L.SetCapacity(0), EListError);

  TList Copy;
  Copy.Add(P(42));
  Copy.Assign(&L);
  EXPECT_EQ(Dump(Copy), "6 ");
  Copy.Clear();
  EXPECT_EQ(Copy.Count(), 0);
}

TEST(Lists, SortKeepsEqualItemsInOrder) {
  TList L;
  // Sort by tens only: 12 and 15 compare equal and must keep their order.
  for (intptr_t N : {31, 15, 22, 12, 3, 25}) L.Add(P(N));
  L.Sort([](void* A, void* B) {
    return static_cast<Integer>(reinterpret_cast<intptr_t>(A) / 10 - reinterpret_cast<intptr_t>(B) / 10);
  });
  EXPECT_EQ(Dump(L), "3 15 12 22 25 31 ");
}

TEST(Lists, ObjectListFreesWhatItOwns) {
  int Freed = 0;
  {
    TObjectList L;
    for (int I = 0; I < 5; ++I) L.Add(new TTracked(Freed, I));
    L.Delete(0);
    EXPECT_EQ(Freed, 1);
    // Extract hands the object over without freeing it, so the test must delete it.
    TObject* Kept = L.Extract(L.Items(0));
    EXPECT_EQ(Freed, 1);
    delete Kept;
    EXPECT_EQ(Freed, 2);
    L.SetItems(0, new TTracked(Freed, 9));   // replaces and frees the old one
    EXPECT_EQ(Freed, 3);
    EXPECT_EQ(static_cast<TTracked*>(L[0])->Key(), 9);
    // Five were added, one deleted and one extracted; replacing an item does not change the count.
    EXPECT_EQ(L.Count(), 3);
  }
  EXPECT_EQ(Freed, 6);   // the three left go with the list

  Freed = 0;
  // These live on the stack, so a list that freed them would be an error in itself. The count is
  // read before they go out of scope.
  TTracked A(Freed), B(Freed);
  {
    TObjectList L(false);
    L.Add(&A);
    L.Add(&B);
    L.Remove(&A);
    L.Clear();
  }
  EXPECT_EQ(Freed, 0);
}
