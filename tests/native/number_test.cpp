// The one number form of our command lines and text files.
#include <gtest/gtest.h>

#include "common/number.h"

namespace {

using common::NumberStatus;

TEST(Number, DecimalOrHexWithinTheRangeAndNothingElse) {
  struct Case {
    const char* text;
    uint64_t low, high;
    NumberStatus status;
    uint64_t value;
  } cases[] = {
      {"0", 0, 10, NumberStatus::kOk, 0},
      {"010", 0, 100, NumberStatus::kOk, 10},  // never octal
      {"0x1F", 0, 100, NumberStatus::kOk, 31},
      {"0XfF", 0, 255, NumberStatus::kOk, 255},
      {"86400", 1, 86400, NumberStatus::kOk, 86400},
      {"18446744073709551615", 0, UINT64_MAX, NumberStatus::kOk, UINT64_MAX},
      {"", 0, 10, NumberStatus::kEmpty, 0},
      {"86401", 1, 86400, NumberStatus::kOutOfRange, 0},
      {"0", 1, 4, NumberStatus::kOutOfRange, 0},
      {"18446744073709551616", 0, UINT64_MAX, NumberStatus::kOutOfRange, 0},
      {"99999999999999999999999", 0, 10, NumberStatus::kOutOfRange, 0},
      {"-1", 0, 10, NumberStatus::kNotANumber, 0},
      {"+1", 0, 10, NumberStatus::kNotANumber, 0},
      {" 1", 0, 10, NumberStatus::kNotANumber, 0},
      {"1 ", 0, 10, NumberStatus::kNotANumber, 0},
      {"12x", 0, 100, NumberStatus::kNotANumber, 0},
      {"0x", 0, 100, NumberStatus::kNotANumber, 0},
      {"0xG", 0, 100, NumberStatus::kNotANumber, 0},
      {"1e3", 0, 10000, NumberStatus::kNotANumber, 0},
      {"AB", 0, 1000, NumberStatus::kNotANumber, 0},  // hex only after 0x
  };
  for (const Case& c : cases) {
    uint64_t v = 12345;
    EXPECT_EQ(common::ParseNumber(c.text, c.low, c.high, &v), c.status) << "'" << c.text << "'";
    EXPECT_EQ(v, c.status == NumberStatus::kOk ? c.value : 12345u) << "'" << c.text << "'";
  }
}

TEST(Number, ProblemsNameTheValueAndItsRange) {
  EXPECT_EQ(common::NumberProblem(NumberStatus::kOutOfRange, "--seconds", "0", 1, 86400),
            "--seconds '0' is not 1 to 86400");
  EXPECT_EQ(common::NumberProblem(NumberStatus::kNotANumber, "port", "x", 1, 4), "port 'x' is not a number (1 to 4)");
  EXPECT_EQ(common::NumberProblem(NumberStatus::kEmpty, "strength", "", 0, 255), "missing strength (0 to 255)");
  uint8_t narrow = 0;
  EXPECT_EQ(common::ParseNumberAs("0xFF", 0, 255, &narrow), NumberStatus::kOk);
  EXPECT_EQ(narrow, 255);
}

}  // namespace
