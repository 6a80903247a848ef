/*
 * Checks StrengthPercent against the shared case table, then over each value from 0 to 255, where
 * the percentage must never fall.
 */
#include "plugin/core/signal_scale.h"

#include <gtest/gtest.h>

#include "tests/cases/signal_cases.h"

namespace trell {
namespace {

TEST(StrengthPercent, ScalesTheLowByteAndTruncates) {
  for (const cases::SignalCase& c : cases::kSignalCases)
    EXPECT_EQ(StrengthPercent(c.strength), c.strengthPercent) << "result " << c.strength;
}

TEST(StrengthPercent, RisesMonotonicallyFromZeroToHundred) {
  int previous = 0;
  for (int32_t s = 0; s <= 255; ++s) {
    const int p = StrengthPercent(s);
    // Whole-number division truncates: 128 gives 50 and 254 gives 99, so only 255 reaches 100.
    ASSERT_EQ(p, s * 100 / 255) << s;
    ASSERT_GE(p, previous) << s;
    previous = p;
  }
  EXPECT_EQ(previous, 100);
}

}  // namespace
}  // namespace trell
