// Links from data: only web and mail addresses reach the desktop's opener.
#include "platform/services/Links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Links, OnlyWebAndMailAddressesAreHandedOn) {
  std::vector<std::string> Opened;
  // The recorder writes into a vector local to this test, so it has to be taken out again at the
  // end; a later link would otherwise be added to a vector that is gone.
  SetLinkRecorder([&](const std::string& Url) { Opened.push_back(Url); });
  const struct {
    const char* Url;
    bool Open;
  } Cases[] = {
      {"https://example.org/a?b=1", true}, {"HTTP://EXAMPLE.ORG", true},  {"  mailto:a@b.org ", true},
      {"file:///bin/sh", false},           {"/bin/sh", false},            {"C:\\Windows\\calc.exe", false},
      {"javascript:alert(1)", false},      {"https://", false},           {"https://a.org/\nrm -rf", false},
      {"", false},                         {"ftp://example.org", false},  {"httpx://example.org", false},
  };
  for (const auto& C : Cases) {
    // Emptied for each case, so that the count below belongs to this address alone.
    Opened.clear();
    EXPECT_EQ(IsDesktopLink(C.Url), C.Open) << C.Url;
    EXPECT_EQ(OpenLinkWithDesktop(C.Url), C.Open) << C.Url;
    EXPECT_EQ(Opened.size(), C.Open ? 1u : 0u) << C.Url;
  }
  Opened.clear();
  // The table showed that blanks around an address are accepted; this shows that they are cut off
  // before it is handed on.
  OpenLinkWithDesktop("  mailto:a@b.org ");
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0], "mailto:a@b.org");
  SetLinkRecorder(nullptr);
}

}  // namespace
