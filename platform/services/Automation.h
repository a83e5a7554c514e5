#pragma once
// Automation clients: objects of an outside program reached by class name,
// called early-bound (an interface's method by its place in the interface's
// table, counted with IUnknown's three and IDispatch's four methods first)
// or late-bound (properties and methods by name).
//
// This platform has no system-wide automation servers: a class name reaches
// only a server registered in this process (RegisterAutomationServer, which
// tests use to record what a client asks). Connecting to a class nobody
// registered raises EOleSysError, as the system does for a program that is
// not installed.
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

SURVEY_DECLARE_EXCEPTION(EOleError, Exception);
// A failure of the automation system itself (no such server, no connection).
SURVEY_DECLARE_EXCEPTION(EOleSysError, EOleError);
// A failure result of a call, or a name the object does not know.
SURVEY_DECLARE_EXCEPTION(EOleException, EOleError);

class TAutoObject;
using TAutoObjectPtr = std::shared_ptr<TAutoObject>;

// A value passed to or returned by a call, with its variant kind.
struct TAutoValue {
  enum TKind { Empty, Boolean, ShortInt, Integer4, PlainInteger, Currency, Real, Text, Object, Date, Error, Array };
  TKind Kind = Empty;
  Double Number = 0;  // Boolean 0/1, the integers, the currency and real values, a date's day count
  std::string String; // a text, or an error value's text ("#DIV/0!")
  TAutoObjectPtr Obj;
  // An array: Rows x Cols values row after row (the server's indexes 1..Rows, 1..Cols).
  Integer Rows = 0, Cols = 0;
  std::shared_ptr<const std::vector<TAutoValue>> Items;

  static TAutoValue Make(TKind K, Double N = 0, std::string S = {}, TAutoObjectPtr O = {}) {
    TAutoValue V;
    V.Kind = K;
    V.Number = N;
    V.String = std::move(S);
    V.Obj = std::move(O);
    return V;
  }
  static TAutoValue Of(bool B) { return Make(Boolean, B ? 1.0 : 0.0); }
  static TAutoValue Byte1(Integer V) { return Make(ShortInt, static_cast<Double>(V)); }
  static TAutoValue Int4(Integer V) { return Make(Integer4, static_cast<Double>(V)); }
  static TAutoValue Int(Integer V) { return Make(PlainInteger, static_cast<Double>(V)); }
  static TAutoValue Money(Double V) { return Make(Currency, V); }
  static TAutoValue Of(Double V) { return Make(Real, V); }
  static TAutoValue Of(const std::string& S) { return Make(Text, 0, S); }
  static TAutoValue Of(TAutoObjectPtr O) { return Make(Object, 0, {}, std::move(O)); }
  static TAutoValue DateOf(Double Days) { return Make(Date, Days); }
  static TAutoValue ErrorOf(const std::string& Text) { return Make(Error, 0, Text); }
  static TAutoValue ArrayOf(Integer Rows, Integer Cols, std::vector<TAutoValue> Items);
  // Item (Row, Col) of an array, from 1.
  const TAutoValue& At(Integer Row, Integer Col) const { return (*Items)[size_t(Row - 1) * size_t(Cols) + size_t(Col - 1)]; }
};
using TAutoArgs = std::vector<TAutoValue>;

// An object of an automation server.
class TAutoObject {
public:
  virtual ~TAutoObject() = default;
  // Method Method of the interface Iid ("{B2933401-...}").
  virtual TAutoValue Call(const std::string& Iid, Integer Method, const TAutoArgs& Args) = 0;
  // A property read (or a method called) by name.
  virtual TAutoValue Get(const std::string& Name, const TAutoArgs& Args) = 0;
  virtual void Put(const std::string& Name, const TAutoValue& Value) = 0;

  // The object a call returns; EOleException when it returns none.
  TAutoObjectPtr CallObject(const std::string& Iid, Integer Method, const TAutoArgs& Args);
  TAutoObjectPtr GetObject(const std::string& Name, const TAutoArgs& Args = {});
};

// Makes the server's application object for a class name; null when the
// server cannot start.
using TAutoServerFactory = std::function<TAutoObjectPtr()>;
void RegisterAutomationServer(const std::string& ClassName, TAutoServerFactory Factory);
void UnregisterAutomationServer(const std::string& ClassName);
// The application object of the class's server. EOleSysError ("Invalid class
// string" or "Server execution failed") when it cannot be had.
TAutoObjectPtr ConnectAutomationServer(const std::string& ClassName);
