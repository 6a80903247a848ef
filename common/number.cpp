/*
 * Reads unsigned 64-bit numbers from text within an inclusive range, and words the refusals. The
 * whole-number readers choose a base and share one digit loop; ParseDecimal splits at the dot and
 * builds on ParseNumber, and DecimalText goes the other way. The output is written only with kOk,
 * so a refused text leaves the caller's value as it was.
 */
#include "common/number.h"

namespace common {
namespace {

// 16 stands for no digit, as it is below none of the bases used here. A digit too large for its
// base is refused the same way: '8' in base 8 gives -1.
int DigitValue(char c, uint64_t base) {
  int d = 16;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return static_cast<uint64_t>(d) < base ? d : -1;
}

// "0x" alone is not hex: it is read as decimal and fails at the 'x'.
bool IsHex(std::string_view text) { return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

NumberStatus ParseDigits(std::string_view digits, uint64_t base, uint64_t low, uint64_t high, uint64_t* out) {
  uint64_t value = 0;
  bool tooBig = false;
  for (char c : digits) {
    const int d = DigitValue(c, base);
    // The loop goes on after an overflow so that a bad character further on still makes the text
    // no number, rather than one out of range.
    if (d < 0) return NumberStatus::kNotANumber;
    // Past the largest number any caller allows the value no longer matters, only that it is too big.
    if (value > (UINT64_MAX - static_cast<uint64_t>(d)) / base) tooBig = true;
    if (!tooBig) value = value * base + static_cast<uint64_t>(d);
  }
  if (tooBig || value < low || value > high) return NumberStatus::kOutOfRange;
  *out = value;
  return NumberStatus::kOk;
}

}  // namespace

NumberStatus ParseNumber(std::string_view text, uint64_t low, uint64_t high, uint64_t* out) {
  if (text.empty()) return NumberStatus::kEmpty;
  if (IsHex(text)) return ParseDigits(text.substr(2), 16, low, high, out);
  return ParseDigits(text, 10, low, high, out);
}

NumberStatus ParseHexDigits(std::string_view text, uint64_t low, uint64_t high, uint64_t* out) {
  if (text.empty()) return NumberStatus::kEmpty;
  return ParseDigits(text, 16, low, high, out);
}

NumberStatus ParseNumberOctalToo(std::string_view text, uint64_t low, uint64_t high, uint64_t* out) {
  // "010" gives 8 and "08" is not a number; "0" alone and "0x10" go on to ParseNumber.
  if (text.size() > 1 && text[0] == '0' && !IsHex(text)) return ParseDigits(text.substr(1), 8, low, high, out);
  return ParseNumber(text, low, high, out);
}

std::string NumberProblem(NumberStatus status, const std::string& what, std::string_view text, uint64_t low,
                          uint64_t high, const std::string& unit) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high) + (unit.empty() ? "" : " " + unit);
  const std::string quoted = (what.empty() ? "'" : what + " '") + std::string(text) + "'";
  switch (status) {
    case NumberStatus::kOk:
      return "";
    case NumberStatus::kEmpty:
      return "missing " + (what.empty() ? "value" : what) + " (" + range + ")";
    case NumberStatus::kNotANumber:
      return quoted + " is not a number (" + range + ")";
    case NumberStatus::kOutOfRange:
      break;
  }
  // Only kOutOfRange gets here, as in "port '9' is not 1 to 4".
  return quoted + " is not " + range;
}

// The result, low and high are in units of the last decimal: with three decimals "12.5" gives 12 *
// 1000 + 500 = 12500. More decimals than allowed are refused, not rounded.
NumberStatus ParseDecimal(std::string_view text, int decimals, uint64_t low, uint64_t high, uint64_t* out) {
  if (text.empty()) return NumberStatus::kEmpty;
  const size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string fraction(dot == std::string_view::npos ? "" : text.substr(dot + 1));
  if (dot != std::string_view::npos && (fraction.empty() || fraction.size() > static_cast<size_t>(decimals))) {
    return NumberStatus::kNotANumber;
  }
  // Decimal digits only: no 0x before a dot.
  for (std::string_view part : {whole, std::string_view(fraction)}) {
    if (part.find_first_not_of("0123456789") != std::string_view::npos) return NumberStatus::kNotANumber;
  }
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  uint64_t units = 0;
  // ".5" and "5." are no numbers; a whole part past every unit's reach is out of range.
  const NumberStatus w = ParseNumber(whole, 0, UINT64_MAX / scale, &units);
  if (w == NumberStatus::kEmpty) return NumberStatus::kNotANumber;
  if (w != NumberStatus::kOk) return w;
  // Zeros go on the right, since "5" after the dot means 500 thousandths, not 5.
  fraction.resize(static_cast<size_t>(decimals), '0');
  uint64_t part = 0;
  // The status can be ignored: the fraction is by now exactly that many decimal digits.
  if (decimals > 0) ParseNumber(fraction, 0, scale - 1, &part);
  const uint64_t value = units * scale + part;
  if (value < low || value > high) return NumberStatus::kOutOfRange;
  *out = value;
  return NumberStatus::kOk;
}

std::string DecimalText(uint64_t units, int decimals) {
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string fraction = std::to_string(units % scale);
  // Zeros lost on the left are put back before those on the right are dropped: 12050 with three
  // decimals leaves "50", then "050", then "05", giving "12.05".
  fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return std::to_string(units / scale) + (fraction.empty() ? "" : "." + fraction);
}

}  // namespace common
