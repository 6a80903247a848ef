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

// The same into a narrower type, for callers whose range fits it.
template <typename T>
NumberStatus ParseNumberAs(std::string_view text, uint64_t low, uint64_t high, T* out) {
  uint64_t v = 0;
  const NumberStatus s = ParseNumber(text, low, high, &v);
  if (s == NumberStatus::kOk) *out = static_cast<T>(v);
  return s;
}

// What is wrong, naming the value's role and its range: "missing port",
// "port '5' is not 1 to 4", "port 'x' is not a number (1 to 4)".
std::string NumberProblem(NumberStatus status, const std::string& what, std::string_view text, uint64_t low,
                          uint64_t high);

}  // namespace common
