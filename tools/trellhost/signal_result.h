#pragma once
// One reading of a signal watch: the signal, the peak held so far and when it was read; shown
// as a plain line, as JSON, or as the meter a terminal redraws in place.
#include <nlohmann/json.hpp>

#include <stdint.h>

#include <string>

#include "plugin_host.h"

namespace trellhost {

struct SignalReading {
  Signal signal{};
  uint8_t peakPercent = 0;  // the held peak's mark (tools::tuning::PeakHold)
  std::string time;         // UTC, ISO 8601
  uint64_t elapsedMs = 0;   // since the watch began
};

// "locked  quality 180  strength  78% [#######.......]", one per reading where the output is no terminal.
std::string SignalReadingText(const SignalReading& reading);
// The signal's object with its time stamp, one per reading with --json.
nlohmann::json SignalReadingJson(const SignalReading& reading);
// The meter for a terminal of that many columns, VT colours where the console takes them.
std::string SignalReadingMeter(const SignalReading& reading, int columns, bool colour);

}  // namespace trellhost
