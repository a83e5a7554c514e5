#pragma once
// The raw material of translation: entries split into fields by separator
// bytes, and the published properties of the form's objects, read and
// written by name.
#include "i18n/trCompTypes.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

#include <bitset>
#include <initializer_list>
#include <string>
#include <string_view>

// A set of byte values.
class TSeparatorSet {
public:
  TSeparatorSet() = default;
  TSeparatorSet(std::initializer_list<Byte> Bytes) {
    for (Byte B : Bytes) FBits.set(B);
  }
  bool Contains(char C) const { return FBits.test(static_cast<Byte>(C)); }
  TSeparatorSet& Include(Byte B) { FBits.set(B); return *this; }

private:
  std::bitset<256> FBits;
};

// 1-based position where field N (from 1) starts; 0 when the text has no
// field N. A separator right at the start leaves field 1 empty and skipped;
// two separators in a row delimit an empty field.
Integer FieldPosition(Integer N, std::string_view S, const TSeparatorSet& Separators);
// Number of bytes of S in the set.
Integer CountSeparators(std::string_view S, const TSeparatorSet& Separators);
// Field N (from 1) up to the next separator or the end; empty when missing.
std::string ExtractField(Integer N, std::string_view S, const TSeparatorSet& Separators);
// S with the first (or, with All, every) occurrence of Search replaced;
// case-sensitive. An empty Search changes nothing.
std::string ReplaceText(std::string_view S, std::string_view Search, std::string_view Replacement, bool All);

// Property kinds the translation code walks: everything but unknown and events.
inline constexpr TTypeKinds trPropertyKinds = tkAny - TTypeKinds{tkUnknown, tkMethod};
// Kinds that hold text.
inline constexpr TTypeKinds trStringKinds = {tkString, tkLString, tkWString, tkUString};

// The published properties of an object's class whose kind is in a set,
// sorted by name.
class TtrPropInfoList : public TObject {
  SURVEY_CLASS(TtrPropInfoList, TObject)
public:
  TtrPropInfoList(const TObject* AObject, TTypeKinds Filter);

  Integer Count() const { return static_cast<Integer>(FList.size()); }
  // 0-based; ERangeError outside 0..Count-1.
  PPropInfo Items(Integer Index) const;
  // The first property whose name equals Name ignoring case, nullptr when none.
  PPropInfo Find(const std::string& Name) const;

private:
  TPropList FList;
};

// The object an object property holds; nullptr for a property of another kind.
TObject* ObjectPropertyValue(TObject* Instance, PPropInfo Prop);
// The text of a string property, wide strings as UTF-8; "" for no object,
// no property or a property of another kind.
std::string StringPropertyText(TObject* Object, PPropInfo Prop);
// A wide-string property takes the text as UTF-16, any other string property
// as it is; nothing for no object, no property or one of another kind.
void WriteStringPropertyText(TObject* Object, PPropInfo Prop, const std::string& Text);
