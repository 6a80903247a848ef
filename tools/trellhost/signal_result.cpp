/*
 * Turns one signal reading into a plain line, a JSON object or a terminal meter, all from the same
 * signal fields. The JSON extends the object SignalJson builds, so a key added there shows up here
 * too.
 */
#include "signal_result.h"

#include "signal_text.h"
#include "tools/tuning/signal_line.h"
#include "tools/tuning/signal_meter.h"

namespace trellhost {

std::string SignalReadingText(const SignalReading& r) {
  return tools::tuning::SignalLine(r.signal.locked, r.signal.quality, r.signal.strengthPercent);
}

nlohmann::json SignalReadingJson(const SignalReading& r) {
  nlohmann::json j = SignalJson(r.signal);
  j["time"] = r.time;
  j["elapsed_ms"] = r.elapsedMs;
  return j;
}

std::string SignalReadingMeter(const SignalReading& r, int columns, bool colour) {
  // Of the three forms, only the meter carries the held peak.
  const tools::tuning::MeterReading meter{r.signal.locked, r.signal.quality, r.signal.strengthPercent, r.peakPercent};
  return tools::tuning::MeterLine(meter, columns, colour);
}

}  // namespace trellhost
