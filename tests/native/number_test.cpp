// The one number form of our command lines and text files.
#include <gtest/gtest.h>

#include "common/number.h"

namespace {

using common::NumberStatus;

TEST(Number, DecimalOrHexWithinTheRangeAndNothingElse) {
  // Both ends of the range belong to it: 86400 passes for 1 to 86400 and 86401 does not.
  // UINT64_MAX is taken, and one more is out of range rather than wrapped to 0. Digits too many
  // for 64 bits are still a number, so they too are out of range, but a sign, a blank or a
  // trailing letter makes the text no number, even where the value would be too low, as with -1.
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
    // A value that no row expects, so a parser that writes its output on failure is caught: the
    // caller's variable must keep what it held.
    uint64_t v = 12345;
    EXPECT_EQ(common::ParseNumber(c.text, c.low, c.high, &v), c.status) << "'" << c.text << "'";
    EXPECT_EQ(v, c.status == NumberStatus::kOk ? c.value : 12345u) << "'" << c.text << "'";
  }
}

TEST(Number, ProblemsNameTheValueAndItsRange) {
  // The value is quoted so that an odd or blank one can be seen in the message; an empty one has
  // nothing to quote and is reported as missing, still with its range.
  EXPECT_EQ(common::NumberProblem(NumberStatus::kOutOfRange, "--seconds", "0", 1, 86400),
            "--seconds '0' is not 1 to 86400");
  EXPECT_EQ(common::NumberProblem(NumberStatus::kNotANumber, "port", "x", 1, 4), "port 'x' is not a number (1 to 4)");
  EXPECT_EQ(common::NumberProblem(NumberStatus::kEmpty, "strength", "", 0, 255), "missing strength (0 to 255)");
  // The result goes into a type narrower than 64 bits; 255 is the largest value that it and the
  // range both hold.
  uint8_t narrow = 0;
  EXPECT_EQ(common::ParseNumberAs("0xFF", 0, 255, &narrow), NumberStatus::kOk);
  EXPECT_EQ(narrow, 255);
}

// The forms some readers need beside the one: a decimal with places (MHz, seconds), the
// octal of i2c-tools' words, an EEPROM image's bare hex pairs.
TEST(Number, TheOtherFormsKeepTheSameRules) {
  // Decimals come back in thousandths, so 27.5 is 27500, and a fourth place is refused rather than
  // rounded. In the octal form a leading 0 decides: 010 is 8, 08 is no number, 80 stays decimal,
  // and 0400 is 256, one past the range. Bare hex takes no 0x, and its 100 is 256 as well.
  struct Case {
    const char* form;
    const char* text;
    NumberStatus status;
    uint64_t value;
  } cases[] = {
      {"decimal", "27.5", NumberStatus::kOk, 27500},
      {"decimal", "11778", NumberStatus::kOk, 11778000},
      {"decimal", "0.001", NumberStatus::kOk, 1},
      {"decimal", "010.5", NumberStatus::kOk, 10500},  // never octal
      {"decimal", "0.0001", NumberStatus::kNotANumber, 0},
      {"decimal", "5.", NumberStatus::kNotANumber, 0},
      {"decimal", ".5", NumberStatus::kNotANumber, 0},
      {"decimal", "0x10", NumberStatus::kNotANumber, 0},
      {"decimal", "-1", NumberStatus::kNotANumber, 0},
      {"decimal", "", NumberStatus::kEmpty, 0},
      {"decimal", "99999999999999999999", NumberStatus::kOutOfRange, 0},
      {"octal too", "010", NumberStatus::kOk, 8},
      {"octal too", "0", NumberStatus::kOk, 0},
      {"octal too", "0x50", NumberStatus::kOk, 0x50},
      {"octal too", "80", NumberStatus::kOk, 80},
      {"octal too", "08", NumberStatus::kNotANumber, 0},
      {"octal too", "0400", NumberStatus::kOutOfRange, 0},
      {"octal too", "-1", NumberStatus::kNotANumber, 0},
      {"hex digits", "a0", NumberStatus::kOk, 0xA0},
      {"hex digits", "FF", NumberStatus::kOk, 255},
      {"hex digits", "0x1", NumberStatus::kNotANumber, 0},
      {"hex digits", "g0", NumberStatus::kNotANumber, 0},
      {"hex digits", "100", NumberStatus::kOutOfRange, 0},
      {"hex digits", "", NumberStatus::kEmpty, 0},
  };
  for (const Case& c : cases) {
    uint64_t v = 12345;
    const std::string form = c.form;
    // The 3 is the number of places, and the limits are in the scaled unit too: 600000000000
    // thousandths are 600000000.
    const NumberStatus s = form == "decimal"     ? common::ParseDecimal(c.text, 3, 0, 600000000000ull, &v)
                           : form == "octal too" ? common::ParseNumberOctalToo(c.text, 0, 255, &v)
                                                 : common::ParseHexDigits(c.text, 0, 255, &v);
    EXPECT_EQ(s, c.status) << c.form << " '" << c.text << "'";
    EXPECT_EQ(v, c.status == NumberStatus::kOk ? c.value : 12345u) << c.form << " '" << c.text << "'";
  }
}

// Trailing zeros go, and the point with them when nothing follows it, but zeros after the point
// that carry value stay: 11778001 is 11778.001.
TEST(Number, ADecimalIsWrittenAsAUserWritesIt) {
  EXPECT_EQ(common::DecimalText(27500, 3), "27.5");
  EXPECT_EQ(common::DecimalText(5000, 3), "5");
  EXPECT_EQ(common::DecimalText(11778001, 3), "11778.001");
  EXPECT_EQ(common::DecimalText(250, 3), "0.25");
  EXPECT_EQ(common::DecimalText(0, 3), "0");
  // With an empty name the message starts at the value, without a leading space, and the unit
  // follows the range.
  EXPECT_EQ(common::NumberProblem(NumberStatus::kOutOfRange, "", "601", 0, 600, "s"), "'601' is not 0 to 600 s");
}

}  // namespace
