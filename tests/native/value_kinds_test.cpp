// The kinds of value the tools' options take: each word refused with what is wrong, or read
// into the value the option's typed variable receives.
#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tools/cli_words/value_kinds.h"
#include "tools/tuning/tune_choice.h"

namespace {

namespace kinds = tools::cli_words;

// A CLI11 validator can rewrite the word it is given and returns an error text, empty when it
// accepts. Each row checks one call for one of those two outcomes.
TEST(ValueKinds, EachKindReadsItsWordsAndNamesWhatIsWrong) {
  struct Case {
    const char* kind;
    CLI::Validator validator;
    const char* word;
    // The rewritten text is already in the unit or number the option stores: "0.25" seconds
    // becomes "250" milliseconds, "10971.5" MHz becomes "10971500" kHz, and "c-band" becomes the
    // preset's number, "1". In a refused row this member is not compared.
    const char* value;  // what CLI11 is handed; "" when refused
    // Only the start of the message, so a row may stop before the advice at its end, as the "up to
    // three decimals" frequency row does.
    const char* error;  // "" when read
  } cases[] = {
      {"number", kinds::NumberIn(1, 4), "4", "4", ""},
      {"number", kinds::NumberIn(1, 4), "0x3", "3", ""},
      {"number", kinds::NumberIn(0, 100), "010", "10", ""},  // never octal
      {"number", kinds::NumberIn(1, 4), "5", "", "'5' is not 1 to 4"},
      {"number", kinds::NumberIn(10, 60000, "ms"), "x", "", "'x' is not a number (10 to 60000 ms)"},
      {"number", kinds::NumberIn(1, 4), "-1", "", "'-1' is not a number (1 to 4)"},
      {"duration", kinds::SecondsUpTo(600), "2", "2000", ""},
      {"duration", kinds::SecondsUpTo(600), "0.25", "250", ""},
      {"duration", kinds::SecondsUpTo(600), "600", "600000", ""},
      {"duration", kinds::SecondsUpTo(600), "601", "", "'601' is not 0 to 600 s (up to three decimals)"},
      {"duration", kinds::SecondsUpTo(600), "0.0001", "", "'0.0001' is not 0 to 600 s"},
      {"duration", kinds::SecondsUpTo(600), "1e3", "", "'1e3' is not 0 to 600 s"},
      {"frequency", kinds::FrequencyMHz(), "11778", "11778000", ""},
      {"frequency", kinds::FrequencyMHz(), "10971.5", "10971500", ""},
      {"frequency", kinds::FrequencyMHz(), "11778000", "11778000000", ""},  // the LNB's band says what is wrong
      {"frequency", kinds::FrequencyMHz(), "11778.1234", "", "'11778.1234' is not a frequency in MHz (up to three decimals"},
      {"frequency", kinds::FrequencyMHz(), "0x2E02", "", "'0x2E02' is not a frequency in MHz"},
      {"frequency", kinds::FrequencyMHz(), ".5", "", "'.5' is not a frequency in MHz"},
      {"symbol rate", kinds::SymbolRateKsps(), "27500", "27500", ""},
      {"symbol rate", kinds::SymbolRateKsps(), "999", "", "'999' is not 1000 to 45000 ksym/s"},
      {"symbol rate", kinds::SymbolRateKsps(), "27500000", "",
       "'27500000' is not 1000 to 45000 ksym/s (sym/s? --sr is in ksym/s: 27500)"},
      {"polarization", kinds::PolarizationWord(), "h", "1", ""},
      {"polarization", kinds::PolarizationWord(), "VERTICAL", "0", ""},
      {"polarization", kinds::PolarizationWord(), "L", "", "'L' is circular: give the LNB supply it takes"},
      {"polarization", kinds::PolarizationWord(), "X", "", "'X' is not H or V (HORIZONTAL and VERTICAL too"},
      {"lnb", kinds::LnbWord(), "c-band", "1", ""},
      {"lnb", kinds::LnbWord(), "14350", "2", ""},
      {"lnb", kinds::LnbWord(), "EXTENDED", "0", ""},
      {"lnb", kinds::LnbWord(), "10750", "", "'10750' is a LOF the card has no preset for: use universal"},
      {"lnb", kinds::LnbWord(), "ku", "", "'ku' is not an LNB the card knows: use universal"},
      {"i2c byte", kinds::I2cByte(3, 0x77, "a 7-bit address 0x03 to 0x77"), "0x50", "80", ""},
      {"i2c byte", kinds::I2cByte(0, 255, "a byte 0 to 255"), "010", "8", ""},  // octal, as i2c-tools read it
      {"i2c byte", kinds::I2cByte(0, 255, "a byte 0 to 255"), "09", "", "'09' is not a byte 0 to 255 (0x hex, 0 octal"},
      {"i2c byte", kinds::I2cByte(3, 0x77, "a 7-bit address 0x03 to 0x77"), "0x78", "",
       "'0x78' is not a 7-bit address 0x03 to 0x77"},
  };
  for (Case& c : cases) {
    // The validator writes its result over its argument, so it needs a string of its own rather
    // than the table's literal.
    std::string text = c.word;
    const std::string error = c.validator(text);
    if (*c.error == 0) {
      EXPECT_EQ(error, "") << c.kind << " '" << c.word << "'";
      EXPECT_EQ(text, c.value) << c.kind << " '" << c.word << "'";
    } else {
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test; a message that merely contains the expected text further on fails.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.kind << " '" << c.word << "' gave '" << error << "'";
    }
  }
}

// CLI11 puts the read value into the option's type, and a refusal names the option: what a
// command's code receives, and what the user reads.
TEST(ValueKinds, AnOptionReceivesTheTypedValueOrNamesItsFault) {
  CLI::App app;
  std::optional<int> port;
  uint32_t timeoutMs = 2000;
  std::optional<tools::tuning::Polarization> pol;
  std::optional<tools::tuning::LnbPreset> lnb;
  // transform runs the validator before CLI11 converts the text to the variable's type, so the
  // conversion sees the rewritten word.
  app.add_option("--port", port)->transform(kinds::NumberIn(1, 4));
  app.add_option("-t,--timeout", timeoutMs)->transform(kinds::SecondsUpTo(600));
  app.add_option("--pol", pol)->transform(kinds::PolarizationWord());
  app.add_option("-l,--lnb", lnb)->transform(kinds::LnbWord());

  // The texts converted are "4" for the port, "1500" for the timeout and "1" for the polarization;
  // CLI11 turns a number into an enum through its underlying type.
  app.parse("--port 04 -t 1.5 --pol H -l 11250");
  EXPECT_EQ(port, 4);
  EXPECT_EQ(timeoutMs, 1500u);
  EXPECT_EQ(pol, tools::tuning::Polarization::kHorizontal);
  EXPECT_EQ(lnb, tools::tuning::LnbPreset::k11250);

  // A new parse leaves the variable of an option that is not given as it was. Without these two
  // resets the values 4 and 1500 from the first parse would still be here, and the checks for
  // absent options would fail.
  port.reset();
  timeoutMs = 2000;
  app.parse("--pol v");
  EXPECT_FALSE(port.has_value());  // not given stays so
  EXPECT_EQ(timeoutMs, 2000u);
  EXPECT_EQ(pol, tools::tuning::Polarization::kVertical);

  // A refusal arrives as an exception, so reaching FAIL means the value was accepted. Only
  // ValidationError is caught; another kind of exception escapes and fails the test by itself.
  try {
    app.parse("-t 601");
    FAIL() << "601 s taken";
  } catch (const CLI::ValidationError& e) {
    // The option was given as -t, yet the message carries its long name, and here the whole text
    // is compared, not just its start.
    EXPECT_STREQ(e.what(), "--timeout: '601' is not 0 to 600 s (up to three decimals)");
  }
}

}  // namespace
