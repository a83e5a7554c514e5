/*
 * Implements the run-time side of the object model: descriptions of built-in and generated types,
 * queries on a class's metaclass, and default copying between persistent objects. Queries about
 * published members first run EnsurePublished, which lets the class publish itself once and then
 * merges its properties with its parent's. After that, property lookups read one flat list per
 * class, while method and field lookups climb the parent chain. The query methods are const, yet
 * the first one fills the metaclass's mutable lists.
 */
#include "platform/classes/Object.h"

#include <algorithm>
#include <cctype>

bool SameIdent(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    // std::tolower is undefined for negative arguments other than EOF, so a plain char above 127
    // must become unsigned first.
    unsigned char X = static_cast<unsigned char>(A[I]);
    unsigned char Y = static_cast<unsigned char>(B[I]);
    if (X != Y && std::tolower(X) != std::tolower(Y)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Built-in type information.

namespace {
TTypeInfo OrdInfo(TTypeKind Kind, const char* Name, TOrdType Ord, Int64 Min, Int64 Max) {
  TTypeInfo I;
  I.Kind = Kind;
  I.Name = Name;
  I.OrdType = Ord;
  I.MinValue = Min;
  I.MaxValue = Max;
  return I;
}
TTypeInfo FloatInfo(const char* Name, TFloatType F) {
  TTypeInfo I;
  I.Kind = tkFloat;
  I.Name = Name;
  I.FloatType = F;
  return I;
}
TTypeInfo NamedInfo(TTypeKind Kind, const char* Name) {
  TTypeInfo I;
  I.Kind = Kind;
  I.Name = Name;
  return I;
}
}  // namespace

// The description is a function-local static, built on the first call. Its address stays the same
// from then on, so callers may keep the pointer; the other built-in types below work alike.
const TTypeInfo* TypeInfoBoolean() {
  static const TTypeInfo I = MakeEnumTypeInfo("Boolean", {"False", "True"});
  return &I;
}
const TTypeInfo* TypeInfoInteger() {
  static const TTypeInfo I = OrdInfo(tkInteger, "Integer", otSLong, INT32_MIN, INT32_MAX);
  return &I;
}
const TTypeInfo* TypeInfoCardinal() {
  static const TTypeInfo I = OrdInfo(tkInteger, "Cardinal", otULong, 0, UINT32_MAX);
  return &I;
}
const TTypeInfo* TypeInfoShortInt() {
  static const TTypeInfo I = OrdInfo(tkInteger, "ShortInt", otSByte, INT8_MIN, INT8_MAX);
  return &I;
}
const TTypeInfo* TypeInfoByte() {
  static const TTypeInfo I = OrdInfo(tkInteger, "Byte", otUByte, 0, UINT8_MAX);
  return &I;
}
const TTypeInfo* TypeInfoSmallInt() {
  static const TTypeInfo I = OrdInfo(tkInteger, "SmallInt", otSWord, INT16_MIN, INT16_MAX);
  return &I;
}
const TTypeInfo* TypeInfoWord() {
  static const TTypeInfo I = OrdInfo(tkInteger, "Word", otUWord, 0, UINT16_MAX);
  return &I;
}
const TTypeInfo* TypeInfoChar() {
  static const TTypeInfo I = OrdInfo(tkChar, "Char", otUByte, 0, 255);
  return &I;
}
const TTypeInfo* TypeInfoWideChar() {
  static const TTypeInfo I = OrdInfo(tkWChar, "WideChar", otUWord, 0, 65535);
  return &I;
}
const TTypeInfo* TypeInfoInt64() {
  // TOrdType has no 64-bit member, so the width shows in the kind and the range, not in otSLong.
  static const TTypeInfo I = OrdInfo(tkInt64, "Int64", otSLong, INT64_MIN, INT64_MAX);
  return &I;
}
const TTypeInfo* TypeInfoSingle() {
  static const TTypeInfo I = FloatInfo("Single", ftSingle);
  return &I;
}
const TTypeInfo* TypeInfoDouble() {
  static const TTypeInfo I = FloatInfo("Double", ftDouble);
  return &I;
}
const TTypeInfo* TypeInfoExtended() {
  static const TTypeInfo I = FloatInfo("Extended", ftExtended);
  return &I;
}
const TTypeInfo* TypeInfoDateTime() {
  static const TTypeInfo I = FloatInfo("TDateTime", ftDouble);
  return &I;
}
const TTypeInfo* TypeInfoCurrency() {
  static const TTypeInfo I = FloatInfo("Currency", ftCurr);
  return &I;
}
const TTypeInfo* TypeInfoString() {
  static const TTypeInfo I = NamedInfo(tkLString, "string");
  return &I;
}
const TTypeInfo* TypeInfoWideString() {
  static const TTypeInfo I = NamedInfo(tkWString, "WideString");
  return &I;
}

// A name's position in EnumNames is its ordinal, so the names must come in declaration order and
// without initialisers: "alTop = 5" would be kept whole as a name and still be numbered by
// position.
TTypeInfo MakeEnumTypeInfo(const char* Name, std::initializer_list<const char*> Names) {
  TTypeInfo I;
  I.Kind = tkEnumeration;
  I.Name = Name;
  I.OrdType = otUByte;
  // The names may arrive as one stringified list ("alNone, alTop").
  for (const char* Part : Names) {
    std::string Text = Part;
    size_t Start = 0;
    // For "alNone, alTop" (13 characters) the first comma is at 6, so Start becomes 7. The second
    // pass finds no comma, takes " alTop", and sets Start to 14, which ends the loop.
    while (Start <= Text.size()) {
      size_t Comma = Text.find(',', Start);
      if (Comma == std::string::npos) Comma = Text.size();
      std::string Item = Text.substr(Start, Comma - Start);
      auto NotSpace = [](unsigned char C) { return !std::isspace(C); };
      Item.erase(Item.begin(), std::find_if(Item.begin(), Item.end(), NotSpace));
      // The reverse search stops at the last non-space character, and base() points just past it,
      // so only trailing space is erased.
      Item.erase(std::find_if(Item.rbegin(), Item.rend(), NotSpace).base(), Item.end());
      if (!Item.empty()) I.EnumNames.push_back(Item);
      Start = Comma + 1;
    }
  }
  I.MinValue = 0;
  // With no names the range is 0..-1, which is empty, so the range check in a published
  // enumeration's setter rejects every value.
  I.MaxValue = static_cast<Int64>(I.EnumNames.size()) - 1;
  // 256 names still fit a byte, as the highest ordinal is 255; the 257th needs a word.
  if (I.EnumNames.size() > 256) I.OrdType = otUWord;
  return I;
}

TTypeInfo MakeIntegerTypeInfo(const char* Name, Int64 MinValue, Int64 MaxValue) {
  TOrdType Ord = otSLong;
  // A range of 0..4294967295 becomes otULong, while 0..100 stays otSLong because it fits a signed
  // 32-bit value.
  if (MinValue >= 0 && MaxValue > INT32_MAX) Ord = otULong;
  return OrdInfo(tkInteger, Name, Ord, MinValue, MaxValue);
}

// Keeps the CompType pointer itself, so the element description must outlive the set's. A null one
// gives the name "set of ?".
TTypeInfo MakeSetTypeInfo(const TTypeInfo* CompType) {
  TTypeInfo I;
  I.Kind = tkSet;
  I.Name = "set of " + (CompType ? CompType->Name : std::string("?"));
  I.CompType = CompType;
  I.OrdType = otULong;
  return I;
}

// ---------------------------------------------------------------------------
// TMetaClass

TMetaClass::TMetaClass(const char* Name, TClass Parent) : FName(Name), FParent(Parent) {
  FTypeInfo.Kind = tkClass;
  FTypeInfo.Name = FName;
}

// Starts at this class, so a class inherits from itself. Comparing pointers is enough because each
// class has a single TMetaClass; a null AClass gives false.
bool TMetaClass::InheritsFrom(TClass AClass) const {
  for (TClass C = this; C; C = C->FParent)
    if (C == AClass) return true;
  return false;
}

bool TMetaClass::ClassNameIs(const std::string& Name) const { return SameIdent(FName, Name); }

// FNew is set by Make only for a concrete class with a default constructor. The object comes from
// plain new, and nothing here keeps track of it.
TObject* TMetaClass::Create() const {
  if (!FNew) throw EInvalidOperation("Cannot create an instance of " + FName);
  return FNew();
}

TObject* TMetaClass::CreateOwned(TComponent* Owner) const {
  if (!FNewOwned) throw EInvalidOperation("Cannot create an instance of " + FName + " with an owner");
  return FNewOwned(Owner);
}

TObject* TMetaClass::CreateItem(TCollection* Collection) const {
  if (!FNewItem) throw EInvalidOperation("Cannot create an instance of " + FName + " in a collection");
  return FNewItem(Collection);
}

void TMetaClass::EnsurePublished() const {
  // FPublishing stops recursion when a Publish routine asks for its own class again; that inner
  // call returns at once and sees lists that are still incomplete.
  if (FPublished || FPublishing) return;
  FPublishing = true;
  // The parent must be complete first, because its merged list is copied below.
  if (FParent) FParent->EnsurePublished();
  if (FPublish) FPublish(const_cast<TMetaClass&>(*this));
  FAllProps = FParent ? FParent->FAllProps : TPropList{};
  for (const auto& P : FOwnProps) {
    auto Same = std::find_if(FAllProps.begin(), FAllProps.end(),
                             [&](PPropInfo Q) { return SameIdent(Q->Name, P->Name); });
    // A republished property takes over the inherited slot. With inherited [Align, Color] and own
    // Color and Level, the result is [Align, own Color, Level], and NameIndex becomes 1 for Color
    // and 2 for Level.
    if (Same != FAllProps.end()) *Same = P.get();
    else FAllProps.push_back(P.get());
  }
  // Inherited entries are shared with the ancestor that owns them, so they are left alone. Their
  // index still holds here, since merging keeps inherited positions.
  for (size_t I = 0; I < FAllProps.size(); ++I)
    if (FAllProps[I]->Owner == this) const_cast<TPropInfo*>(FAllProps[I])->NameIndex = static_cast<Integer>(I);
  FPublishing = false;
  FPublished = true;
}

const TPropList& TMetaClass::Properties() const {
  EnsurePublished();
  return FAllProps;
}

// The merged list has one entry per name, so a republished property is found in its descendant's
// form.
PPropInfo TMetaClass::FindProperty(const std::string& Name) const {
  for (PPropInfo P : Properties())
    if (SameIdent(P->Name, Name)) return P;
  return nullptr;
}

// The search goes from the most derived class up, so a descendant's method hides an ancestor's of
// the same name. The result points into the metaclass's own list.
const TMethodInfo* TMetaClass::FindMethod(const std::string& Name) const {
  for (TClass C = this; C; C = C->FParent) {
    C->EnsurePublished();
    for (const auto& M : C->FMethods)
      if (SameIdent(M.Name, Name)) return &M;
  }
  return nullptr;
}

std::string TMetaClass::MethodName(const TMethodCode& Code) const {
  for (TClass C = this; C; C = C->FParent) {
    C->EnsurePublished();
    // SameAs compares the member function pointers, so a separately made code object still
    // matches. A lambda handler gives "", as only member functions are published.
    for (const auto& M : C->FMethods)
      if (M.Code->SameAs(Code)) return M.Name;
  }
  return {};
}

const TFieldInfo* TMetaClass::FindField(const std::string& Name) const {
  for (TClass C = this; C; C = C->FParent) {
    C->EnsurePublished();
    for (const auto& F : C->FFields)
      if (SameIdent(F.Name, Name)) return &F;
  }
  return nullptr;
}

// Matches the name of the field's declared class, not the field's own name. A field declared with
// a descendant of the named class does not match.
TClass TMetaClass::FindFieldClass(const std::string& ClassName) const {
  for (TClass C = this; C; C = C->FParent) {
    C->EnsurePublished();
    for (const auto& F : C->FFields) {
      TClass FC = F.FieldClass ? F.FieldClass() : nullptr;
      if (FC && FC->ClassNameIs(ClassName)) return FC;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// TObject, TPersistent

std::string ClassNameOf(const TObject* Obj) { return Obj ? Obj->ClassName() : std::string("nil"); }

// Built without Make, which needs a base class to refer to. FNew therefore stays null and Create
// on this metaclass raises EInvalidOperation.
TClass TObject::StaticClass() {
  static TMetaClass Meta = [] {
    TMetaClass M("TObject", nullptr);
    return M;
  }();
  return &Meta;
}

// Copying has two chances: a class overrides Assign to read from a source, or AssignTo to write
// into a destination. An AssignTo override must not hand an unknown Dest back to the default
// Assign, or the two would call each other endlessly; it should call the inherited AssignTo, which
// raises the error.
void TPersistent::Assign(TPersistent* Source) {
  if (Source) Source->AssignTo(this);
  else AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
  // Raised on Dest so that the message names this object as the source and Dest as the target.
  Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source) {
  std::string SourceName = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + SourceName + " to a " + ClassName());
}

void TPersistent::DefineProperties(TFiler*) {}

// Recurses through the owners, so the owner chain must not form a loop. An owner path of
// "Form1.Chart1" and class TTitle give "Form1.Chart1.TTitle"; an empty owner path leaves just the
// class name.
std::string TPersistent::GetNamePath() const {
  std::string Result = ClassName();
  if (TPersistent* Owner = GetOwner()) {
    std::string S = Owner->GetNamePath();
    if (!S.empty()) Result = S + "." + Result;
  }
  return Result;
}
