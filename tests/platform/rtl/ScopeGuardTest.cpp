#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(ScopeGuard, RunsOnEveryWayOutUnlessDismissed) {
  int Runs = 0;
  auto Leave = [&](int How) {
    TScopeGuard Guard([&] { ++Runs; });
    if (How == 1) return;
    if (How == 2) throw std::runtime_error("failed");
    if (How == 3) Guard.Dismiss();
  };
  const struct {
    int How;
    int Runs;
  } Cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 0}};
  for (const auto& C : Cases) {
    Runs = 0;
    try {
      Leave(C.How);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Runs, C.Runs) << "way out " << C.How;
  }
}

TEST(ScopeGuard, TheFirstErrorWins) {
  // On a normal exit the action's error reaches the caller.
  std::string Caught;
  try {
    TScopeGuard Guard([] { throw std::runtime_error("cleanup"); });
  } catch (const std::runtime_error& E) {
    Caught = E.what();
  }
  EXPECT_EQ(Caught, "cleanup");
  // While an error leaves the scope, a failing action neither replaces it nor ends the program.
  try {
    TScopeGuard Guard([] { throw std::runtime_error("cleanup"); });
    throw std::logic_error("body");
  } catch (const std::logic_error& E) {
    EXPECT_EQ(std::string(E.what()), "body");
  }
}
