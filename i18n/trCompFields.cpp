/*
 * Finds and cuts fields in delimited texts, replaces substrings, and reaches class and string
 * properties through run-time type information. Field numbers and positions count from 1, and
 * position 0 means that a field is missing, so it has to be tested before cutting. The free
 * property functions answer null or mismatched arguments with an empty result or no action, and
 * convert wide strings to and from UTF-8.
 */
#include "i18n/trCompFields.h"

#include "i18n/MemIni.h"
#include "platform/classes/TypInfo.h"
#include "platform/rtl/Strings.h"

Integer FieldPosition(Integer N, std::string_view S, const TSeparatorSet& Separators) {
  const Integer Len = static_cast<Integer>(S.size());
  auto At = [&](Integer I) { return S[static_cast<size_t>(I - 1)]; };
  Integer I = 1, Count = 0;
  while (I <= Len && Count != N) {
    // Of two adjacent separators the second stays and marks an empty field: in "a,,b" field 2
    // starts at 3 and field 3 at 4. A separator at the very start is skipped, so ",b" has "b" as
    // field 1.
    if (Separators.Contains(At(I))) ++I;  // one separator only
    if (I <= Len) {
      ++Count;
      if (Count == N) return I;
      while (I <= Len && !Separators.Contains(At(I))) ++I;
    }
  }
  // A missing field answers 0, not the text's length: a last field of one
  // byte starts at the length and must stay readable.
  return 0;
}

Integer CountSeparators(std::string_view S, const TSeparatorSet& Separators) {
  Integer N = 0;
  for (char C : S)
    if (Separators.Contains(C)) ++N;
  return N;
}

std::string ExtractField(Integer N, std::string_view S, const TSeparatorSet& Separators) {
  const Integer P = FieldPosition(N, S, Separators);
  if (P == 0) return {};
  size_t End = static_cast<size_t>(P - 1);
  while (End < S.size() && !Separators.Contains(S[End])) ++End;
  return std::string(S.substr(static_cast<size_t>(P - 1), End - static_cast<size_t>(P - 1)));
}

std::string ReplaceText(std::string_view S, std::string_view Search, std::string_view Replacement, bool All) {
  if (Search.empty()) return std::string(S);
  std::string Result;
  Result.reserve(S.size());
  while (true) {
    // S shrinks past each match and the replacement goes straight to Result, so inserted text is
    // not searched again; replacing "a" by "aa" comes to an end.
    const Integer P = SearchSubstring(Search, S);
    if (P == 0) break;
    Result.append(S.substr(0, static_cast<size_t>(P - 1)));
    Result.append(Replacement);
    S.remove_prefix(static_cast<size_t>(P - 1) + Search.size());
    if (!All) break;
  }
  Result.append(S);
  return Result;
}

TtrPropInfoList::TtrPropInfoList(const TObject* AObject, TTypeKinds Filter) {
  if (AObject) FList = GetPropList(AObject, Filter, true);
}

PPropInfo TtrPropInfoList::Items(Integer Index) const {
  // Tested while Index is still signed, before the cast to size_t could turn a negative one into a
  // huge position. An empty list refuses every index.
  if (Index < 0 || Index >= Count())
    throw ERangeError("property index " + IntToStr(Index) + " out of bounds (0.." + IntToStr(Count() - 1) + ")");
  return FList[static_cast<size_t>(Index)];
}

PPropInfo TtrPropInfoList::Find(const std::string& Name) const {
  for (PPropInfo P : FList)
    if (SameText(P->Name, Name)) return P;
  return nullptr;
}

TObject* ObjectPropertyValue(TObject* Instance, PPropInfo Prop) {
  if (!Instance || !Prop || Prop->Kind() != tkClass) return nullptr;
  return GetObjectProp(Instance, Prop);
}

std::string StringPropertyText(TObject* Object, PPropInfo Prop) {
  if (!Object || !Prop || !trStringKinds.Contains(Prop->Kind())) return {};
  // Texts are UTF-8 in memory; a wide string comes back in the same form.
  if (Prop->Kind() == tkWString || Prop->Kind() == tkUString) return WideToUtf8(GetWideStrProp(Object, Prop));
  return GetStrProp(Object, Prop);
}

void WriteStringPropertyText(TObject* Object, PPropInfo Prop, const std::string& Text) {
  if (!Object || !Prop || !trStringKinds.Contains(Prop->Kind())) return;
  // Has to convert the same kinds as StringPropertyText, or a text read and written back would
  // change.
  if (Prop->Kind() == tkWString || Prop->Kind() == tkUString) SetWideStrProp(Object, Prop, Utf8ToWide(Text));
  else SetStrProp(Object, Prop, Text);
}
