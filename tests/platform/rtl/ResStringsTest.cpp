// Resource strings: loaded through one routine, translated by the hook on the
// GUI thread only, with the plain text whenever the translation cannot serve.
#include "platform/rtl/ResStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {
std::string Translate(const std::string& Text) {
  if (Text == "Warning") return "Предупреждение";
  if (Text == "Error") return "%d";  // a format that fits no text argument
  return {};
}

struct THook {
  THook() { Old = SetResStringHook(&Translate); }
  ~THook() { SetResStringHook(Old); }
  TResStringHook Old;
};
}  // namespace

TEST(ResStrings, TheHookTranslatesOnTheGuiThreadOnly) {
  EXPECT_EQ(LoadResString(SMsgDlgWarning), "Warning");
  EXPECT_EQ(LoadStr(SMsgDlgYesToAll.Identifier), "Yes to &All");
  EXPECT_EQ(LoadStr(12345), "") << "a number no string has";
  THook Hook;
  EXPECT_TRUE(IsMainThread());
  EXPECT_EQ(LoadResString(SMsgDlgWarning), "Предупреждение");
  EXPECT_EQ(LoadStr(SMsgDlgWarning.Identifier), "Предупреждение");
  EXPECT_EQ(LoadResString(SMsgDlgOK), "OK") << "an empty answer keeps the text";
  std::string FromWorker;
  std::thread([&] { FromWorker = LoadResString(SMsgDlgWarning); }).join();
  EXPECT_EQ(FromWorker, "Warning");
  // The translated "%d" does not fit a text argument: the plain text serves.
  EXPECT_EQ(FmtLoadStr(SMsgDlgError.Identifier, {"x"}), "Error");
  // No cut at 1,024 characters: nothing here shortens a text.
  EXPECT_EQ(FmtLoadStr(SMsgDlgWarning.Identifier, {}), "Предупреждение");
}
