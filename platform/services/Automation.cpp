// Automation servers registered in this process, by class name.
#include "platform/services/Automation.h"

#include <map>

namespace {

// The table is built on first use, so a registration made during static initialisation in another
// source file finds it ready.
std::map<std::string, TAutoServerFactory>& Servers() {
  static std::map<std::string, TAutoServerFactory> Table;
  return Table;
}

}  // namespace

// Raises unless the result is of the Object kind and its pointer is set, so callers never receive
// null.
TAutoObjectPtr TAutoObject::CallObject(const std::string& Iid, Integer Method, const TAutoArgs& Args) {
  TAutoValue R = Call(Iid, Method, Args);
  if (R.Kind != TAutoValue::Object || !R.Obj)
    throw EOleException("Method " + std::to_string(Method) + " of " + Iid + " returned no object");
  return R.Obj;
}

TAutoObjectPtr TAutoObject::GetObject(const std::string& Name, const TAutoArgs& Args) {
  TAutoValue R = Get(Name, Args);
  if (R.Kind != TAutoValue::Object || !R.Obj) throw EOleException("\"" + Name + "\" is no object");
  return R.Obj;
}

void RegisterAutomationServer(const std::string& ClassName, TAutoServerFactory Factory) {
  // Registering a name again replaces the earlier factory.
  Servers()[ClassName] = std::move(Factory);
}

void UnregisterAutomationServer(const std::string& ClassName) { Servers().erase(ClassName); }

TAutoObjectPtr ConnectAutomationServer(const std::string& ClassName) {
  const auto It = Servers().find(ClassName);
  if (It == Servers().end()) throw EOleSysError("Invalid class string");
  // A missing factory and one that returns null end in the same error, distinct from the one for
  // an unknown name.
  TAutoObjectPtr App = It->second ? It->second() : nullptr;
  if (!App) throw EOleSysError("Server execution failed");
  return App;
}

TAutoValue TAutoValue::ArrayOf(Integer Rows, Integer Cols, std::vector<TAutoValue> Items) {
  TAutoValue V;
  V.Kind = Array;
  V.Rows = Rows;
  V.Cols = Cols;
  // The list is moved into a shared const vector and can no longer be changed through it.
  V.Items = std::make_shared<const std::vector<TAutoValue>>(std::move(Items));
  return V;
}
