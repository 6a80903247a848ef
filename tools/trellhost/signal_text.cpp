#include "signal_text.h"

#include "common/program_text.h"

namespace trellhost {

void PrintSignal(FILE* out, const Signal& s) {
  if (s.locked) {
    common::Print(out, "signal: locked, quality %u, strength %u%%\n", s.quality, s.strengthPercent);
  } else {
    common::Print(out, "signal: no lock\n");
  }
}

nlohmann::json SignalJson(const Signal& s) {
  return {{"locked", s.locked}, {"quality", s.quality}, {"strength_percent", s.strengthPercent}};
}

}  // namespace trellhost
