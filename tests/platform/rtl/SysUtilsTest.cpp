// The umbrella header must compile on its own: every unit may include it.
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

TEST(SysUtils, TextRoundTripsThroughTheRunTime) {
  // A survey writer's field, read back by the strict parser, is the same value.
  const Double Values[] = {0.0, -1.5, 123456789.0, 1e-300, 6.02214076e23};
  for (Double V : Values) {
    std::string Field = FloatToStrDefault(V);
    EXPECT_EQ(Field.size(), 23u) << Field;
    EXPECT_EQ(StrToFloat(Trim(Field)), std::stod(Field)) << Field;
  }
}
