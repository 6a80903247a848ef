#include "common/number.h"

namespace common {
namespace {

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

NumberStatus ParseNumber(std::string_view text, uint64_t low, uint64_t high, uint64_t* out) {
  if (text.empty()) return NumberStatus::kEmpty;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string_view digits = hex ? text.substr(2) : text;
  const uint64_t base = hex ? 16 : 10;
  uint64_t value = 0;
  bool tooBig = false;
  for (char c : digits) {
    const int d = DigitValue(c, hex);
    if (d < 0) return NumberStatus::kNotANumber;
    // Past the largest number any caller allows the value no longer matters, only that it is too big.
    if (value > (UINT64_MAX - static_cast<uint64_t>(d)) / base) tooBig = true;
    if (!tooBig) value = value * base + static_cast<uint64_t>(d);
  }
  if (tooBig || value < low || value > high) return NumberStatus::kOutOfRange;
  *out = value;
  return NumberStatus::kOk;
}

std::string NumberProblem(NumberStatus status, const std::string& what, std::string_view text, uint64_t low,
                          uint64_t high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  switch (status) {
    case NumberStatus::kOk:
      return "";
    case NumberStatus::kEmpty:
      return "missing " + what + " (" + range + ")";
    case NumberStatus::kNotANumber:
      return what + " '" + std::string(text) + "' is not a number (" + range + ")";
    case NumberStatus::kOutOfRange:
      break;
  }
  return what + " '" + std::string(text) + "' is not " + range;
}

}  // namespace common
