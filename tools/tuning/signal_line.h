#pragma once
// The live line of a signal reading: lock, quality and a strength bar.
#include <cstdint>
#include <string>

namespace tools::tuning {

// "locked  quality 180  strength  78% [#######.......]"; a strength above 100 (the report's
// byte can hold one) fills the bar and no more.
std::string SignalLine(bool locked, uint8_t quality, uint8_t strengthPercent);

}  // namespace tools::tuning
