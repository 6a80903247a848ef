/*
 * Renders a signal as text or JSON: without a lock the text drops quality and strength, while the
 * JSON carries all three fields either way.
 */
#include "signal_text.h"

#include "common/program_text.h"

namespace trellhost {

std::string SignalText(const Signal& s) {
  if (!s.locked) return "signal: no lock";
  return "signal: locked, quality " + std::to_string(s.quality) + ", strength " + std::to_string(s.strengthPercent) + "%";
}

void PrintSignal(FILE* out, const Signal& s) { common::Print(out, "%s\n", SignalText(s).c_str()); }

nlohmann::json SignalJson(const Signal& s) {
  return {{"locked", s.locked}, {"quality", s.quality}, {"strength_percent", s.strengthPercent}};
}

}  // namespace trellhost
