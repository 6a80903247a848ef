/*
 * Builds CLI11 validators that check an option's word and rewrite it as plain decimal text. Each
 * factory hands a small reader to Kind, which runs it when CLI11 parses the option and swaps the
 * text only if the reader reports no problem. The parsing itself is done by the common number
 * functions and the tuning word readers, so the limits and the refusal messages are what is set
 * here.
 */
#include "tools/cli_words/value_kinds.h"

#include "common/number.h"
#include "tools/tuning/tune_choice.h"

namespace tools::cli_words {
namespace {

// A transform: read(text, &value) says what is wrong, or gives the value that replaces text.
template <typename Read>
CLI::Validator Kind(Read read, const std::string& description) {
  // The lambda outlives this call inside the validator, so it holds its own copy of read, and the
  // readers below capture their limits by value.
  return CLI::Validator(
      [read](std::string& text) -> std::string {
        // The reader writes to a separate string, because some readers fill it even after a failed
        // parse. A refused word thus stays as the user typed it.
        std::string value;
        std::string problem = read(text, &value);
        if (problem.empty()) text = value;
        return problem;
      },
      description);
}

}  // namespace

CLI::Validator NumberIn(uint64_t low, uint64_t high, const std::string& unit) {
  // Doubles as the validator's description: 1, 8 and "dB" give "1 to 8 dB".
  const std::string range = std::to_string(low) + " to " + std::to_string(high) + (unit.empty() ? "" : " " + unit);
  return Kind(
      [low, high, unit](const std::string& text, std::string* value) {
        uint64_t v = 0;
        const common::NumberStatus s = common::ParseNumber(text, low, high, &v);
        *value = std::to_string(v);
        // Called after a good parse too, since Kind accepts the word only when this text comes
        // back empty.
        return common::NumberProblem(s, "", text, low, high, unit);
      },
      range);
}

CLI::Validator SecondsUpTo(uint64_t highSeconds) {
  return Kind(
      [highSeconds](const std::string& text, std::string* value) -> std::string {
        uint64_t ms = 0;
        // Three decimals count in thousandths, so the limit is scaled alike: with highSeconds 10,
        // "2.5" becomes 2500 against a limit of 10000. highSeconds times 1000 must fit 64 bits.
        const common::NumberStatus s = common::ParseDecimal(text, 3, 0, highSeconds * 1000, &ms);
        *value = std::to_string(ms);
        if (s == common::NumberStatus::kOk) return "";
        return "'" + text + "' is not 0 to " + std::to_string(highSeconds) + " s (up to three decimals)";
      },
      "0 to " + std::to_string(highSeconds) + " s");
}

CLI::Validator FrequencyMHz() {
  return Kind(
      [](const std::string& text, std::string* value) -> std::string {
        uint64_t kHz = 0;
        // The upper limit is only that of the type; "11778.5" becomes 11778500.
        if (common::ParseDecimal(text, 3, 0, UINT64_MAX, &kHz) != common::NumberStatus::kOk) {
          return "'" + text + "' is not a frequency in MHz (up to three decimals, e.g. 11778.5)";
        }
        *value = std::to_string(kHz);
        return "";
      },
      "");
}

CLI::Validator SymbolRateKsps() {
  return Kind(
      [](const std::string& text, std::string* value) {
        uint32_t ksps = 0;
        std::string problem = tuning::SymbolRateFromText(text, &ksps);
        *value = std::to_string(ksps);
        return problem;
      },
      "1000 to 45000 ksym/s");
}

CLI::Validator PolarizationWord() {
  return Kind(
      [](const std::string& text, std::string* value) {
        // A starting value only: if the word is refused, Kind drops the ordinal made from it.
        tuning::Polarization p = tuning::Polarization::kVertical;
        std::string problem = tuning::PolarizationFromText(text, &p);
        *value = std::to_string(static_cast<int>(p));
        return problem;
      },
      "");
}

CLI::Validator LnbWord() {
  return Kind(
      [](const std::string& text, std::string* value) {
        tuning::LnbPreset preset = tuning::LnbPreset::kUniversal;
        std::string problem = tuning::LnbFromText(text, &preset);
        *value = std::to_string(static_cast<int>(preset));
        return problem;
      },
      "");
}

CLI::Validator I2cByte(uint64_t low, uint64_t high, const std::string& what) {
  return Kind(
      [low, high, what](const std::string& text, std::string* value) -> std::string {
        uint64_t v = 0;
        // "010" is 8 here and leaves as "8", with no leading zero for CLI11 to read as octal a
        // second time.
        if (common::ParseNumberOctalToo(text, low, high, &v) != common::NumberStatus::kOk) {
          return "'" + text + "' is not " + what + " (0x hex, 0 octal or decimal)";
        }
        *value = std::to_string(v);
        return "";
      },
      "");
}

}  // namespace tools::cli_words
