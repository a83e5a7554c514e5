#pragma once
// A list that most entities leave empty (dash pieces, wide outlines, face
// numbers): one pointer while empty instead of a vector's three words, the
// vector made on first write. clear() frees it.
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class TcdSparseList {
public:
  TcdSparseList() = default;
  TcdSparseList(const TcdSparseList& Source) { *this = Source; }
  TcdSparseList(TcdSparseList&&) noexcept = default;
  TcdSparseList& operator=(TcdSparseList&&) noexcept = default;
  TcdSparseList& operator=(const TcdSparseList& Source) {
    if (this != &Source) *this = Source.View();
    return *this;
  }
  TcdSparseList& operator=(const std::vector<T>& Source) {
    if (Source.empty())
      clear();
    else
      Items() = Source;
    return *this;
  }

  // The list to write to, made when missing.
  std::vector<T>& Items() {
    if (!FList) FList = std::make_unique<std::vector<T>>();
    return *FList;
  }
  // The list to read: a shared empty one while none is made.
  const std::vector<T>& View() const { return FList ? *FList : Empty(); }
  bool empty() const { return !FList || FList->empty(); }
  std::size_t size() const { return FList ? FList->size() : 0; }
  void clear() noexcept { FList.reset(); }
  void push_back(const T& Value) { Items().push_back(Value); }
  const T& operator[](std::size_t Index) const { return (*FList)[Index]; }
  typename std::vector<T>::const_iterator begin() const { return View().begin(); }
  typename std::vector<T>::const_iterator end() const { return View().end(); }

private:
  static const std::vector<T>& Empty() {
    static const std::vector<T> None;
    return None;
  }
  std::unique_ptr<std::vector<T>> FList;
};
