#pragma once
// The one form of a whole number on our command lines and in the simulator's text files:
// decimal digits, or 0x followed by hex digits. No sign, no blanks, and no octal: "010" is ten,
// as a user who writes a register or a PID in decimal means it.
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

enum class NumberStatus { kOk, kEmpty, kNotANumber, kOutOfRange };

// Reads text as a number within [low, high]; *out is written only when kOk.
NumberStatus ParseNumber(std::string_view text, uint64_t low, uint64_t high, uint64_t* out);

// The form C's strtoul reads with base 0, for the tools that follow i2c-tools' words: 0x hex,
// a leading 0 octal ("010" is eight), else decimal; no sign, no blanks, as ParseNumber.
NumberStatus ParseNumberOctalToo(std::string_view text, uint64_t low, uint64_t high, uint64_t* out);

// Hex digits without 0x, as an EEPROM image writes its bytes ("a0"); no sign, no blanks.
NumberStatus ParseHexDigits(std::string_view text, uint64_t low, uint64_t high, uint64_t* out);

// The same into a narrower type, for callers whose range fits it.
template <typename T>
NumberStatus ParseNumberAs(std::string_view text, uint64_t low, uint64_t high, T* out) {
  uint64_t v = 0;
  const NumberStatus s = ParseNumber(text, low, high, &v);
  if (s == NumberStatus::kOk) *out = static_cast<T>(v);
  return s;
}

// What is wrong, naming the value's role and its range: "missing port",
// "port '5' is not 1 to 4", "port 'x' is not a number (1 to 4)". An empty `what` leaves the
// role out ("'5' is not 1 to 4", as a command line's option names itself); a unit follows the
// range ("'601' is not 0 to 600 s").
std::string NumberProblem(NumberStatus status, const std::string& what, std::string_view text, uint64_t low,
                          uint64_t high, const std::string& unit = "");

// A decimal such as "27.5" with up to `decimals` places, read as a whole number of
// 10^-decimals units ("27.5" with 3 places is 27500) within [low, high] of those units:
// decimal digits only, a dot only with a digit after it.
NumberStatus ParseDecimal(std::string_view text, int decimals, uint64_t low, uint64_t high, uint64_t* out);
// The reverse, as a user writes it: 27500 units of 3 places is "27.5", 5000 is "5".
std::string DecimalText(uint64_t units, int decimals);

}  // namespace common
