#include "core/signal_scale.h"

#include <gtest/gtest.h>

namespace trell {
namespace {

TEST(StrengthPercent, ScalesTheLowByteAndTruncates) {
  const struct {
    int32_t result;
    int percent;
  } kCases[] = {
      {0, 0},     {1, 0},   {2, 0},     {3, 1},      {127, 49},     {128, 50},  {254, 99},
      {255, 100}, {0x1FF, 100}, {0x100, 0}, {0x180, 50}, {-1, 100}, {INT32_MIN, 0}, {0x7FFFFF03, 1},
  };
  for (const auto& c : kCases) EXPECT_EQ(StrengthPercent(c.result), c.percent) << "result " << c.result;
}

TEST(StrengthPercent, RisesMonotonicallyFromZeroToHundred) {
  int previous = 0;
  for (int32_t s = 0; s <= 255; ++s) {
    const int p = StrengthPercent(s);
    ASSERT_EQ(p, s * 100 / 255) << s;
    ASSERT_GE(p, previous) << s;
    previous = p;
  }
  EXPECT_EQ(previous, 100);
}

}  // namespace
}  // namespace trell
