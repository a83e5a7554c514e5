/*
 * Exercises reaching automation servers by class name. A factory is registered under a name,
 * connecting runs it, and the object that comes back is called through a small echo object. The
 * registered names are shared by the whole process, so the test removes both of its own at the
 * end.
 */
#include "platform/services/Automation.h"

#include <gtest/gtest.h>

namespace {

struct TEcho : TAutoObject {
  TAutoValue Call(const std::string&, Integer Method, const TAutoArgs&) override {
    // Method 1 answers with a new object and any other number with itself as an integer, so the
    // test picks by number whether CallObject succeeds or raises.
    return Method == 1 ? TAutoValue::Of(std::make_shared<TEcho>()) : TAutoValue::Int(Method);
  }
  TAutoValue Get(const std::string& Name, const TAutoArgs&) override { return TAutoValue::Of(Name); }
  void Put(const std::string&, const TAutoValue&) override {}
};

TEST(Automation, ServersAreReachedByClassNameOnlyWhenRegistered) {
  EXPECT_THROW(ConnectAutomationServer("Nobody.Application"), EOleSysError);
  RegisterAutomationServer("Echo.Application", [] { return std::make_shared<TEcho>(); });
  TAutoObjectPtr App = ConnectAutomationServer("Echo.Application");
  ASSERT_NE(App, nullptr);
  EXPECT_NE(App->CallObject("{I}", 1, {}), nullptr);
  EXPECT_THROW(App->CallObject("{I}", 2, {}), EOleException) << "a call that returns no object";
  EXPECT_THROW(App->GetObject("Levels"), EOleException);
  RegisterAutomationServer("Broken.Application", [] { return TAutoObjectPtr(); });
  EXPECT_THROW(ConnectAutomationServer("Broken.Application"), EOleSysError) << "a server that does not start";
  UnregisterAutomationServer("Echo.Application");
  UnregisterAutomationServer("Broken.Application");
  EXPECT_THROW(ConnectAutomationServer("Echo.Application"), EOleSysError);
}

}  // namespace
