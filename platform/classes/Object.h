#pragma once
// The root of the object model: run-time class information (class names,
// class references with virtual constructors, is-a tests), method values for
// events, published properties, and TPersistent.
//
// A class takes part in the model by naming itself and its base at the top of
// its body, and may publish properties, methods and component fields:
//
//   class TGauge : public TComponent {
//     SURVEY_CLASS(TGauge, TComponent)
//   public:
//     explicit TGauge(TComponent* AOwner);
//     Integer Level() const;  void SetLevel(Integer Value);
//     const TNotifyEvent& OnChange() const;  void SetOnChange(TNotifyEvent Value);
//     static void Publish(TPublisher<TGauge>& P);   // optional
//   };
//   void TGauge::Publish(TPublisher<TGauge>& P) {
//     P.Property("Level", &TGauge::Level, &TGauge::SetLevel).Default(0);
//     P.Property("OnChange", &TGauge::OnChange, &TGauge::SetOnChange);
//   }
//
// `Publish` runs once, the first time anyone asks the class for its
// properties, so it may name any other class.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

class TObject;
class TPersistent;
class TComponent;
class TCollection;
class TFiler;
class TMetaClass;

// A class reference ("class of TObject"): points at the class's one TMetaClass.
using TClass = const TMetaClass*;
using TPersistentClass = TClass;
using TComponentClass = TClass;
using TCollectionItemClass = TClass;

// ---------------------------------------------------------------------------
// Sets of a small enumeration (ordinal values 0..63), as published set
// properties carry them.
template <typename E>
class TSet {
  static_assert(std::is_enum_v<E>, "TSet holds enumeration values");

public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Values) {
    for (E V : Values) FBits |= Bit(V);
  }
  static constexpr TSet FromBits(UInt64 Bits) {
    TSet S;
    S.FBits = Bits;
    return S;
  }
  constexpr UInt64 Bits() const { return FBits; }
  constexpr bool Contains(E V) const { return (FBits & Bit(V)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E V) { FBits |= Bit(V); return *this; }
  constexpr TSet& Exclude(E V) { FBits &= ~Bit(V); return *this; }
  friend constexpr TSet operator+(TSet A, TSet B) { return FromBits(A.FBits | B.FBits); }
  friend constexpr TSet operator-(TSet A, TSet B) { return FromBits(A.FBits & ~B.FBits); }
  friend constexpr TSet operator*(TSet A, TSet B) { return FromBits(A.FBits & B.FBits); }
  friend constexpr bool operator==(TSet A, TSet B) = default;
  // A <= B: every element of A is in B.
  friend constexpr bool operator<=(TSet A, TSet B) { return (A.FBits & ~B.FBits) == 0; }

private:
  static constexpr UInt64 Bit(E V) {
    auto N = static_cast<long long>(V);
    if (N < 0 || N > 63) throw ERangeError("set element " + std::to_string(N) + " outside 0..63");
    return UInt64(1) << N;
  }
  UInt64 FBits = 0;
};

// ---------------------------------------------------------------------------
// Type information of published property types.
enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64,
  tkDynArray, tkUString
};
using TTypeKinds = TSet<TTypeKind>;
inline constexpr TTypeKinds tkAny = TTypeKinds::FromBits((UInt64(1) << (tkUString + 1)) - 1);
inline constexpr TTypeKinds tkProperties = tkAny - TTypeKinds{tkArray, tkRecord, tkInterface};
inline constexpr TTypeKinds tkOrdinal = {tkInteger, tkChar, tkEnumeration, tkWChar, tkSet};
inline constexpr TTypeKinds tkMethods = {tkMethod};

enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  std::string Name;
  // Ordinal types (integer, char, enumeration): range and storage size.
  TOrdType OrdType = otSLong;
  Int64 MinValue = 0;
  Int64 MaxValue = 0;
  // Enumerations: the value names, index = ordinal value.
  std::vector<std::string> EnumNames;
  // Sets: the element type.
  const TTypeInfo* CompType = nullptr;
  // Floats.
  TFloatType FloatType = ftDouble;
  // Classes: the class (resolved lazily, so classes may name each other).
  TClass (*ClassRef)() = nullptr;
  // Methods: the handler's signature.
  const std::type_info* Signature = nullptr;

  TClass ClassType() const { return ClassRef ? ClassRef() : nullptr; }
};

// Built-in types.
const TTypeInfo* TypeInfoBoolean();
const TTypeInfo* TypeInfoInteger();      // Integer
const TTypeInfo* TypeInfoCardinal();
const TTypeInfo* TypeInfoShortInt();
const TTypeInfo* TypeInfoByte();
const TTypeInfo* TypeInfoSmallInt();
const TTypeInfo* TypeInfoWord();
const TTypeInfo* TypeInfoChar();
const TTypeInfo* TypeInfoWideChar();
const TTypeInfo* TypeInfoInt64();
const TTypeInfo* TypeInfoSingle();
const TTypeInfo* TypeInfoDouble();
const TTypeInfo* TypeInfoExtended();
const TTypeInfo* TypeInfoDateTime();     // a Double written as a date
const TTypeInfo* TypeInfoCurrency();     // an Extended written as currency
const TTypeInfo* TypeInfoString();
const TTypeInfo* TypeInfoWideString();

// Builds the type information of an enumeration from its value names; the
// names may come as one comma-separated text ("alNone, alTop").
TTypeInfo MakeEnumTypeInfo(const char* Name, std::initializer_list<const char*> Names);
// An integer type of its own name (e.g. "TColor"), so that it can carry
// identifiers for its values (RegisterIntegerConsts).
TTypeInfo MakeIntegerTypeInfo(const char* Name, Int64 MinValue = INT32_MIN, Int64 MaxValue = INT32_MAX);

// Declares an enumeration and its value names together:
//   SURVEY_ENUM(TAlign, alNone, alTop, alBottom);
// Values are numbered from 0 without gaps, as published enumerations are.
#define SURVEY_ENUM(Name, ...)                                                   \
  enum Name { __VA_ARGS__ };                                                     \
  inline const TTypeInfo* EnumTypeInfo(Name*) {                                  \
    static const TTypeInfo Info = MakeEnumTypeInfo(#Name, {#__VA_ARGS__});       \
    return &Info;                                                                \
  }
// Gives the value names of an enumeration declared elsewhere (in the same
// namespace): SURVEY_ENUM_NAMES(TAlign, "alNone", "alTop");
#define SURVEY_ENUM_NAMES(Name, ...)                                             \
  inline const TTypeInfo* EnumTypeInfo(Name*) {                                  \
    static const TTypeInfo Info = MakeEnumTypeInfo(#Name, {__VA_ARGS__});        \
    return &Info;                                                                \
  }

template <typename E>
const TTypeInfo* SetTypeInfoOf();

// ---------------------------------------------------------------------------
// Method values: an object and one of its methods, as events hold them.

// The code half of a method value.
class TMethodCode {
public:
  virtual ~TMethodCode() = default;
  virtual const std::type_info& Signature() const = 0;
  // True when both name the same method (same class member, same functor).
  virtual bool SameAs(const TMethodCode& Other) const = 0;
};

template <typename Sig>
class TTypedMethodCode;
template <typename R, typename... A>
class TTypedMethodCode<R(A...)> : public TMethodCode {
public:
  const std::type_info& Signature() const override { return typeid(R(A...)); }
  virtual R Invoke(TObject* Self, A... Args) const = 0;
};

// A member function of class C, called on the method value's object.
template <class C, class F, typename Sig>
class TMemberMethodCode;
template <class C, class F, typename R, typename... A>
class TMemberMethodCode<C, F, R(A...)> final : public TTypedMethodCode<R(A...)> {
public:
  explicit TMemberMethodCode(F Fn) : FFn(Fn) {}
  R Invoke(TObject* Self, A... Args) const override {
    C* Obj = dynamic_cast<C*>(Self);
    if (!Obj) throw EInvalidCast("method called on an object of the wrong class");
    return (Obj->*FFn)(std::forward<A>(Args)...);
  }
  bool SameAs(const TMethodCode& Other) const override {
    auto* O = dynamic_cast<const TMemberMethodCode*>(&Other);
    return O && O->FFn == FFn;
  }

private:
  F FFn;
};

// A free function or lambda: the same only as itself.
template <class Fn, typename Sig>
class TFunctorMethodCode;
template <class Fn, typename R, typename... A>
class TFunctorMethodCode<Fn, R(A...)> final : public TTypedMethodCode<R(A...)> {
public:
  explicit TFunctorMethodCode(Fn F) : FFn(std::move(F)) {}
  R Invoke(TObject*, A... Args) const override { return FFn(std::forward<A>(Args)...); }
  bool SameAs(const TMethodCode& Other) const override { return &Other == this; }

private:
  Fn FFn;
};

// An untyped method value: what property access by name reads and writes.
struct TMethod {
  TObject* Data = nullptr;
  std::shared_ptr<const TMethodCode> Code;

  explicit operator bool() const { return Code != nullptr; }
  friend bool operator==(const TMethod& A, const TMethod& B) {
    if (!A.Code || !B.Code) return !A.Code && !B.Code;
    return A.Data == B.Data && A.Code->SameAs(*B.Code);
  }
};

template <typename T>
struct TMemberFunctionTraits;
template <class C, typename R, typename... A>
struct TMemberFunctionTraits<R (C::*)(A...)> {
  using Class = C;
  using Signature = R(A...);
};
template <class C, typename R, typename... A>
struct TMemberFunctionTraits<R (C::*)(A...) const> {
  using Class = C;
  using Signature = R(A...);
};

// Makes the code half for a member function pointer.
template <class F>
std::shared_ptr<const TMethodCode> MakeMethodCode(F Fn) {
  using Traits = TMemberFunctionTraits<F>;
  return std::make_shared<TMemberMethodCode<typename Traits::Class, F, typename Traits::Signature>>(Fn);
}

// A typed event: assigned from (object, member function) or from a lambda;
// two events are equal when they name the same method of the same object.
template <typename Sig>
class TEvent;
template <typename R, typename... A>
class TEvent<R(A...)> {
public:
  using Signature = R(A...);

  TEvent() = default;
  TEvent(std::nullptr_t) {}
  template <class T, class F>
    requires std::is_member_function_pointer_v<F> && std::derived_from<T, TObject>
  TEvent(T* Self, F Fn) {
    using C = typename TMemberFunctionTraits<F>::Class;
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the object's class");
    FMethod.Data = Self;
    FMethod.Code = std::make_shared<TMemberMethodCode<C, F, R(A...)>>(Fn);
  }
  template <class Fn>
    requires(!std::is_same_v<std::remove_cvref_t<Fn>, TEvent> &&
             !std::is_same_v<std::remove_cvref_t<Fn>, TMethod> &&
             !std::is_same_v<std::remove_cvref_t<Fn>, std::nullptr_t> &&
             std::is_invocable_r_v<R, Fn&, A...>)
  TEvent(Fn Functor) {
    FMethod.Code = std::make_shared<TFunctorMethodCode<std::decay_t<Fn>, R(A...)>>(std::move(Functor));
  }
  // Raises EInvalidCast when the method's signature is not this event's.
  explicit TEvent(TMethod Method) {
    if (Method.Code && Method.Code->Signature() != typeid(R(A...)))
      throw EInvalidCast("method value does not match the event's parameters");
    FMethod = std::move(Method);
  }

  const TMethod& Method() const { return FMethod; }
  TObject* Data() const { return FMethod.Data; }
  explicit operator bool() const { return FMethod.Code != nullptr; }

  // Calling an unassigned event does nothing (and gives R's default value).
  R operator()(A... Args) const {
    if (!FMethod.Code) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    // A handler may free the object that holds this event (a button whose click
    // closes its form): the held copy keeps the handler alive until it returns.
    const std::shared_ptr<const TMethodCode> Keep = FMethod.Code;
    return static_cast<const TTypedMethodCode<R(A...)>&>(*Keep).Invoke(FMethod.Data, std::forward<A>(Args)...);
  }

  friend bool operator==(const TEvent& X, const TEvent& Y) { return X.FMethod == Y.FMethod; }
  friend bool operator==(const TEvent& X, std::nullptr_t) { return !X.FMethod.Code; }

private:
  TMethod FMethod;
};

using TNotifyEvent = TEvent<void(TObject* Sender)>;

template <typename T>
struct TIsEvent : std::false_type {};
template <typename Sig>
struct TIsEvent<TEvent<Sig>> : std::true_type {};

// ---------------------------------------------------------------------------
// Published properties.

// One published property. Getters and setters take the object; the ones of the
// property's kind are set (ordinal kinds and Int64 share GetOrd/SetOrd, sets
// as their bits). A property without setter is read-only.
struct TPropInfo {
  std::string Name;
  const TTypeInfo* PropType = nullptr;
  TClass Owner = nullptr;      // the class that published it
  Integer NameIndex = 0;       // position in the class's list
  Integer Index = INT32_MIN;   // the index of an indexed property
  bool HasDefault = false;     // ordinal default given (else the value is always stored)
  Int64 Default = 0;
  bool StoredConst = true;
  std::function<bool(TObject*)> StoredFn;

  std::function<Int64(TObject*)> GetOrd;
  std::function<void(TObject*, Int64)> SetOrd;
  std::function<Extended(TObject*)> GetFloat;
  std::function<void(TObject*, Extended)> SetFloat;
  std::function<std::string(TObject*)> GetStr;
  std::function<void(TObject*, const std::string&)> SetStr;
  std::function<WideString(TObject*)> GetWStr;
  std::function<void(TObject*, const WideString&)> SetWStr;
  std::function<TObject*(TObject*)> GetObj;
  std::function<void(TObject*, TObject*)> SetObj;
  std::function<TMethod(TObject*)> GetMethod;
  std::function<void(TObject*, const TMethod&)> SetMethod;

  TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }
  bool Writable() const {
    return SetOrd || SetFloat || SetStr || SetWStr || SetObj || SetMethod;
  }
  bool IsStored(TObject* Instance) const { return StoredFn ? StoredFn(Instance) : StoredConst; }
};
using PPropInfo = const TPropInfo*;
using TPropList = std::vector<PPropInfo>;

// A published method (an event handler a stored description may name).
struct TMethodInfo {
  std::string Name;
  std::shared_ptr<const TMethodCode> Code;
};

// A published component field, bound by name when a description is read.
struct TFieldInfo {
  std::string Name;
  TClass (*FieldClass)() = nullptr;
  std::function<void(TObject* Self, TObject* Value)> Set;
  std::function<TObject*(TObject* Self)> Get;
};

template <class T>
class TPublisher;

// ---------------------------------------------------------------------------
// The run-time information of one class: name, parent, constructors and the
// published members.
class TMetaClass {
public:
  TMetaClass(const char* Name, TClass Parent);
  TMetaClass(TMetaClass&&) = default;

  const std::string& ClassName() const { return FName; }
  TClass ClassParent() const { return FParent; }
  bool InheritsFrom(TClass AClass) const;
  bool ClassNameIs(const std::string& Name) const;  // case-insensitive
  const TTypeInfo* ClassInfo() const { return &FTypeInfo; }

  // Virtual constructors. Each raises EInvalidOperation when the class has no
  // such public constructor (e.g. it is abstract).
  bool CanCreate() const { return FNew != nullptr; }
  bool CanCreateOwned() const { return FNewOwned != nullptr; }
  bool CanCreateItem() const { return FNewItem != nullptr; }
  TObject* Create() const;                          // T()
  TObject* CreateOwned(TComponent* Owner) const;    // T(TComponent* AOwner)
  TObject* CreateItem(TCollection* Collection) const;  // T(TCollection* Collection)

  // Published properties, inherited ones first, in declaration order; a
  // property published again by a descendant keeps its place.
  const TPropList& Properties() const;
  PPropInfo FindProperty(const std::string& Name) const;  // nullptr when absent
  // Published methods and fields, searched from this class up.
  const TMethodInfo* FindMethod(const std::string& Name) const;
  // The name under which Code is published here or in an ancestor, "" if none.
  std::string MethodName(const TMethodCode& Code) const;
  const TFieldInfo* FindField(const std::string& Name) const;
  // The class of a published field whose class is named ClassName, if any.
  TClass FindFieldClass(const std::string& ClassName) const;

  template <class T, class Base>
  static TMetaClass Make(const char* Name);

private:
  template <class T>
  friend class TPublisher;
  void EnsurePublished() const;

  std::string FName;
  TClass FParent;
  TTypeInfo FTypeInfo;
  TObject* (*FNew)() = nullptr;
  TObject* (*FNewOwned)(TComponent*) = nullptr;
  TObject* (*FNewItem)(TCollection*) = nullptr;
  void (*FPublish)(TMetaClass&) = nullptr;

  mutable bool FPublished = false;
  mutable bool FPublishing = false;
  mutable std::vector<std::unique_ptr<TPropInfo>> FOwnProps;
  mutable TPropList FAllProps;
  mutable std::vector<TMethodInfo> FMethods;
  mutable std::vector<TFieldInfo> FFields;
};

// Case-insensitive comparison of identifiers (ASCII letters), as names of
// classes, components and properties are compared.
bool SameIdent(const std::string& A, const std::string& B);
// The object's class name ("nil" for none); usable before TObject is complete.
std::string ClassNameOf(const TObject* Obj);

// ---------------------------------------------------------------------------
// Builds a class's published members; handed to T::Publish.
class TPropBuilder {
public:
  explicit TPropBuilder(TPropInfo& Info) : FInfo(Info) {}
  // The value not stored (ordinal kinds: integers, enumerations, Booleans, sets).
  template <typename I>
    requires std::is_integral_v<I>
  TPropBuilder& Default(I Value) {
    FInfo.HasDefault = true;
    FInfo.Default = static_cast<Int64>(Value);
    return *this;
  }
  template <typename E>
    requires std::is_enum_v<E>
  TPropBuilder& Default(E Value) { return Default(static_cast<Int64>(Value)); }

  template <typename E>
  TPropBuilder& Default(TSet<E> Value) { return Default(static_cast<Int64>(Value.Bits())); }
  TPropBuilder& NoDefault() { FInfo.HasDefault = false; return *this; }
  TPropBuilder& Stored(bool Value) { FInfo.StoredConst = Value; FInfo.StoredFn = nullptr; return *this; }
  // Stored when the object's predicate says so (a member `bool IsXStored() const`).
  template <class C>
  TPropBuilder& Stored(bool (C::*Fn)() const) {
    FInfo.StoredFn = [Fn](TObject* Obj) {
      C* Self = dynamic_cast<C*>(Obj);
      return Self ? (Self->*Fn)() : true;
    };
    return *this;
  }
  // A type of its own name over the same storage (TDateTime over Double, TColor over Integer).
  TPropBuilder& Type(const TTypeInfo* Info) { FInfo.PropType = Info; return *this; }
  TPropInfo& Info() { return FInfo; }

private:
  TPropInfo& FInfo;
};

namespace survey_detail {
template <class T>
T* CastSelf(TObject* Obj, const std::string& Prop) {
  T* Self = dynamic_cast<T*>(Obj);
  if (!Self) throw EPropertyError("property " + Prop + " read or written on an object of another class");
  return Self;
}
template <typename V>
struct TSetElement;
template <typename E>
struct TSetElement<TSet<E>> {
  using Type = E;
};
template <typename V>
constexpr bool IsSet = false;
template <typename E>
constexpr bool IsSet<TSet<E>> = true;
}  // namespace survey_detail

template <class T>
class TPublisher {
public:
  explicit TPublisher(TMetaClass& Meta) : FMeta(Meta) {}

  // Publishes a property. Getter: a member function returning the value (or
  // a const reference to it) or a data member; Setter: a member function
  // taking the value, a data member, or nullptr for a read-only property.
  // The kind follows from the value type: bool, integers, char, char16_t,
  // enumerations with EnumTypeInfo, TSet, floating point, std::string,
  // WideString, pointers to TObject descendants and TEvent.
  template <class G, class S = std::nullptr_t>
  TPropBuilder Property(const char* Name, G Getter, S Setter = nullptr) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, T*>>;
    std::function<V(TObject*)> Get = [Getter, N = std::string(Name)](TObject* Obj) -> V {
      return std::invoke(Getter, survey_detail::CastSelf<T>(Obj, N));
    };
    std::function<void(TObject*, const V&)> Set;
    if constexpr (std::is_member_object_pointer_v<S>) {
      Set = [Setter, N = std::string(Name)](TObject* Obj, const V& Value) {
        std::invoke(Setter, survey_detail::CastSelf<T>(Obj, N)) = Value;
      };
    } else if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      Set = [Setter, N = std::string(Name)](TObject* Obj, const V& Value) {
        std::invoke(Setter, survey_detail::CastSelf<T>(Obj, N), Value);
      };
    }
    return Add<V>(Name, std::move(Get), std::move(Set), INT32_MIN);
  }

  // An indexed property: Getter(Index) and Setter(Index, Value) share one
  // pair of accessors among several properties.
  template <class G, class S = std::nullptr_t>
  TPropBuilder IndexedProperty(const char* Name, Integer Index, G Getter, S Setter = nullptr) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, T*, Integer>>;
    std::function<V(TObject*)> Get = [Getter, Index, N = std::string(Name)](TObject* Obj) -> V {
      return std::invoke(Getter, survey_detail::CastSelf<T>(Obj, N), Index);
    };
    std::function<void(TObject*, const V&)> Set;
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      Set = [Setter, Index, N = std::string(Name)](TObject* Obj, const V& Value) {
        std::invoke(Setter, survey_detail::CastSelf<T>(Obj, N), Index, Value);
      };
    }
    return Add<V>(Name, std::move(Get), std::move(Set), Index);
  }

  // Publishes a method under a name, so that stored descriptions can bind
  // events to it.
  template <class F>
    requires std::is_member_function_pointer_v<F>
  void Method(const char* Name, F Fn) {
    FMeta.FMethods.push_back({Name, MakeMethodCode(Fn)});
  }

  // Publishes a component field (a data member pointer `TButton* TForm1::*`),
  // bound to the component of that name when a description is read.
  template <class C, class V>
  void Field(const char* Name, V* C::*Member) {
    static_assert(std::is_base_of_v<TObject, V>, "published fields hold objects");
    TFieldInfo F;
    F.Name = Name;
    F.FieldClass = [] { return V::StaticClass(); };
    F.Set = [Member, N = std::string(Name)](TObject* Self, TObject* Value) {
      V* Typed = dynamic_cast<V*>(Value);
      if (Value && !Typed)
        throw EInvalidCast("field " + N + " cannot hold a " + ClassNameOf(Value));
      survey_detail::CastSelf<T>(Self, N)->*Member = Typed;
    };
    F.Get = [Member, N = std::string(Name)](TObject* Self) -> TObject* {
      return survey_detail::CastSelf<T>(Self, N)->*Member;
    };
    FMeta.FFields.push_back(std::move(F));
  }

private:
  template <class V>
  TPropBuilder Add(const char* Name, std::function<V(TObject*)> Get,
                   std::function<void(TObject*, const V&)> Set, Integer Index);

  TMetaClass& FMeta;
};

// Type information of a value type as published properties deduce it.
template <class V>
const TTypeInfo* TypeInfoOf() {
  if constexpr (std::is_same_v<V, bool>) return TypeInfoBoolean();
  else if constexpr (std::is_same_v<V, char>) return TypeInfoChar();
  else if constexpr (std::is_same_v<V, char16_t>) return TypeInfoWideChar();
  else if constexpr (std::is_enum_v<V>) return EnumTypeInfo(static_cast<V*>(nullptr));
  else if constexpr (survey_detail::IsSet<V>) return SetTypeInfoOf<typename survey_detail::TSetElement<V>::Type>();
  else if constexpr (std::is_integral_v<V> && sizeof(V) == 8) return TypeInfoInt64();
  else if constexpr (std::is_same_v<V, int8_t>) return TypeInfoShortInt();
  else if constexpr (std::is_same_v<V, uint8_t>) return TypeInfoByte();
  else if constexpr (std::is_same_v<V, int16_t>) return TypeInfoSmallInt();
  else if constexpr (std::is_same_v<V, uint16_t>) return TypeInfoWord();
  else if constexpr (std::is_same_v<V, uint32_t>) return TypeInfoCardinal();
  else if constexpr (std::is_integral_v<V>) return TypeInfoInteger();
  else if constexpr (std::is_same_v<V, float>) return TypeInfoSingle();
  else if constexpr (std::is_same_v<V, double>) return TypeInfoDouble();
  else if constexpr (std::is_same_v<V, long double>) return TypeInfoExtended();
  else if constexpr (std::is_same_v<V, std::string>) return TypeInfoString();
  else if constexpr (std::is_same_v<V, WideString>) return TypeInfoWideString();
  else if constexpr (std::is_pointer_v<V>) return std::remove_pointer_t<V>::StaticClass()->ClassInfo();
  else if constexpr (TIsEvent<V>::value) {
    static const TTypeInfo Info = [] {
      TTypeInfo I;
      I.Kind = tkMethod;
      I.Name = "TEvent";
      I.Signature = &typeid(typename V::Signature);
      return I;
    }();
    return &Info;
  } else {
    static_assert(sizeof(V) == 0, "this type cannot be published");
    return nullptr;
  }
}

TTypeInfo MakeSetTypeInfo(const TTypeInfo* CompType);

template <typename E>
const TTypeInfo* SetTypeInfoOf() {
  static const TTypeInfo Info = MakeSetTypeInfo(EnumTypeInfo(static_cast<E*>(nullptr)));
  return &Info;
}

template <class T>
template <class V>
TPropBuilder TPublisher<T>::Add(const char* Name, std::function<V(TObject*)> Get,
                                std::function<void(TObject*, const V&)> Set, Integer Index) {
  auto P = std::make_unique<TPropInfo>();
  TPropInfo& I = *P;
  I.Name = Name;
  I.Owner = &FMeta;
  I.Index = Index;
  I.PropType = TypeInfoOf<V>();
  if constexpr (std::is_same_v<V, bool> || std::is_integral_v<V> || std::is_enum_v<V> ||
                std::is_same_v<V, char> || std::is_same_v<V, char16_t>) {
    I.GetOrd = [Get](TObject* O) { return static_cast<Int64>(Get(O)); };
    if (Set) {
      if constexpr (std::is_same_v<V, bool>) {
        I.SetOrd = [Set](TObject* O, Int64 Value) { Set(O, Value != 0); };
      } else if constexpr (std::is_enum_v<V>) {
        I.SetOrd = [Set, Type = I.PropType](TObject* O, Int64 Value) {
          // A value outside the enumeration has no name and no meaning.
          if (Value < Type->MinValue || Value > Type->MaxValue)
            throw ERangeError(std::to_string(Value) + " is not a value of " + Type->Name);
          Set(O, static_cast<V>(Value));
        };
      } else {
        I.SetOrd = [Set](TObject* O, Int64 Value) { Set(O, static_cast<V>(Value)); };
      }
    }
  } else if constexpr (survey_detail::IsSet<V>) {
    I.GetOrd = [Get](TObject* O) { return static_cast<Int64>(Get(O).Bits()); };
    if (Set) I.SetOrd = [Set](TObject* O, Int64 Value) { Set(O, V::FromBits(static_cast<UInt64>(Value))); };
  } else if constexpr (std::is_floating_point_v<V>) {
    I.GetFloat = [Get](TObject* O) { return static_cast<Extended>(Get(O)); };
    if (Set) I.SetFloat = [Set](TObject* O, Extended Value) { Set(O, static_cast<V>(Value)); };
  } else if constexpr (std::is_same_v<V, std::string>) {
    I.GetStr = Get;
    if (Set) I.SetStr = Set;
  } else if constexpr (std::is_same_v<V, WideString>) {
    I.GetWStr = Get;
    if (Set) I.SetWStr = Set;
  } else if constexpr (std::is_pointer_v<V>) {
    I.GetObj = [Get](TObject* O) -> TObject* { return Get(O); };
    if (Set) I.SetObj = [Set, N = std::string(Name)](TObject* O, TObject* Value) {
      using Target = std::remove_pointer_t<V>;
      Target* Typed = dynamic_cast<Target*>(Value);
      if (Value && !Typed)
        throw EPropertyError("property " + N + " cannot hold a " + ClassNameOf(Value));
      Set(O, Typed);
    };
  } else if constexpr (TIsEvent<V>::value) {
    I.GetMethod = [Get](TObject* O) { return Get(O).Method(); };
    if (Set) I.SetMethod = [Set](TObject* O, const TMethod& M) { Set(O, V(M)); };
  }
  FMeta.FOwnProps.push_back(std::move(P));
  return TPropBuilder(I);
}

template <class T, class Base>
TMetaClass TMetaClass::Make(const char* Name) {
  TMetaClass M(Name, Base::StaticClass());
  M.FTypeInfo.ClassRef = [] { return T::StaticClass(); };
  if constexpr (!std::is_abstract_v<T>) {
    if constexpr (std::is_default_constructible_v<T>)
      M.FNew = []() -> TObject* { return new T(); };
    if constexpr (std::is_constructible_v<T, TComponent*>)
      M.FNewOwned = [](TComponent* Owner) -> TObject* { return new T(Owner); };
    if constexpr (std::is_constructible_v<T, TCollection*>)
      M.FNewItem = [](TCollection* Collection) -> TObject* { return new T(Collection); };
  }
  if constexpr (requires(TPublisher<T>& P) { T::Publish(P); })
    M.FPublish = [](TMetaClass& Self) {
      TPublisher<T> P(Self);
      T::Publish(P);
    };
  return M;
}

// Declares a class's run-time information; first thing in the class body.
#define SURVEY_CLASS(Name, Base)                                              \
public:                                                                       \
  using inherited = Base;                                                     \
  static TClass StaticClass() {                                               \
    static TMetaClass Meta = TMetaClass::Make<Name, Base>(#Name);             \
    return &Meta;                                                             \
  }                                                                           \
  TClass ClassType() const override { return StaticClass(); }                 \
                                                                              \
private:

// ---------------------------------------------------------------------------
class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  const std::string& ClassName() const { return ClassType()->ClassName(); }
  TClass ClassParent() const { return ClassType()->ClassParent(); }
  bool InheritsFrom(TClass AClass) const { return ClassType()->InheritsFrom(AClass); }
  bool ClassNameIs(const std::string& Name) const { return ClassType()->ClassNameIs(Name); }

  // Is-a test and checked cast ("Invalid class typecast").
  template <class T>
  bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }
  template <class T>
  T* As() {
    T* Result = dynamic_cast<T*>(this);
    if (!Result) throw EInvalidCast("Invalid class typecast");
    return Result;
  }
};

// Exact-class test: the object's class is AClass itself, not a descendant.
inline bool IsExactly(const TObject* Obj, TClass AClass) {
  return Obj && Obj->ClassType() == AClass;
}

// ---------------------------------------------------------------------------
// An object that can copy itself from another and store itself through the
// component streaming.
class TPersistent : public TObject {
  SURVEY_CLASS(TPersistent, TObject)
public:
  TPersistent() = default;
  ~TPersistent() override = default;

  // Copies Source into this object. The default asks Source to AssignTo this
  // object; when neither knows how, raises EConvertError
  // "Cannot assign a TSource to a TDest".
  virtual void Assign(TPersistent* Source);
  // The dotted path that names this object for a designer or a translation
  // ("Form1.Chart1.Title").
  virtual std::string GetNamePath() const;

protected:
  friend class TFiler;
  friend class TReader;
  friend class TWriter;
  virtual void AssignTo(TPersistent* Dest);
  // Declares values stored beside the published properties
  // (TFiler::DefineProperty / DefineBinaryProperty).
  virtual void DefineProperties(TFiler* Filer);
  // The object this one belongs to, for GetNamePath.
  virtual TPersistent* GetOwner() const { return nullptr; }

  [[noreturn]] void AssignError(TPersistent* Source);
};
