#pragma once
// The kinds of value the tools' options take, each read once where CLI11 parses it: a
// transform checks the word, refuses it with what is wrong, and replaces it by the value it
// names in the form CLI11 puts into the option's typed variable (a number in decimal, an
// enum's ordinal). CLI11's own reading would take 010 as octal and know no MHz or H|V.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace tools::cli_words {

// A whole number within [low, high] in the tools' one form (decimal, or 0x hex).
CLI::Validator NumberIn(uint64_t low, uint64_t high, const std::string& unit = "");
// Seconds with up to three decimals within [0, highSeconds], into milliseconds.
CLI::Validator SecondsUpTo(uint64_t highSeconds);
// MHz with up to three decimals, into kHz. Any size is taken, so that a value in the wrong
// unit is read and told as such where the LNB's band is known.
CLI::Validator FrequencyMHz();
// Symbols per second in ksym/s, 1000 to 45000 (a value in sym/s said so).
CLI::Validator SymbolRateKsps();
// H or V (HORIZONTAL, VERTICAL), into tools::tuning::Polarization.
CLI::Validator PolarizationWord();
// An LNB preset by name or LOF, into tools::tuning::LnbPreset.
CLI::Validator LnbWord();
// A byte within [low, high] as i2c-tools read it (0x hex, a leading 0 octal, else decimal);
// `what` names it in the refusal ("a register 0 to 255").
CLI::Validator I2cByte(uint64_t low, uint64_t high, const std::string& what);

}  // namespace tools::cli_words
