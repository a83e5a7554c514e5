// Workbooks whose row and column numbers count past the 32-bit range: a row
// numbered 2^31 - 1 and the row after it, or runs of empty rows or cells that
// add up beyond 2^31. Each is refused for the cell that lies outside the
// sheet, as a cell one past its last row or column is.
#include "platform/services/Workbooks.h"

#include <gtest/gtest.h>

#include <string>

TEST(WorkbookExtremeNumbers, CountsPastTheIntegerRangeLeaveTheSheet) {
  const struct {
    const char *Name, *Problem;
  } Cases[] = {
      {"row-after-2e31.xlsx", "a cell of sheet Data lies outside the sheet"},
      {"rows-past-2e31.ods", "sheet Far is too long"},
      {"columns-past-2e31.ods", "a row of sheet Far is too long"},
  };
  for (const auto& C : Cases) {
    const std::string File = std::string(SURVEY_TEST_DATA) + "/workbooks/" + C.Name;
    try {
      ReadWorkbookFile(File);
      ADD_FAILURE() << C.Name << ": no error";
    } catch (const EWorkbookError& E) {
      EXPECT_NE(E.Message().find(C.Problem), std::string::npos) << E.Message();
    }
  }
}
