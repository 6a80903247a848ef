#include "signal_text.h"

#include <algorithm>

namespace trellhost {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

void PrintSignal(FILE* out, const Signal& s) {
  if (s.locked) {
    fprintf(out, "signal: locked, quality %u, strength %u%%\n", s.quality, s.strengthPercent);
  } else {
    fprintf(out, "signal: no lock\n");
  }
}

std::string SignalLine(const Signal& s) {
  // The plug-in scales to 0-100, but the report's byte can hold more; the bar never overflows.
  const int filled = std::min<int>(s.strengthPercent, 100) * kBarWidth / 100;
  char text[128];
  snprintf(text, sizeof text, "%-7s quality %3u  strength %3u%% [%s%s]", s.locked ? "locked" : "no lock", s.quality,
           s.strengthPercent, std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str());
  return text;
}

nlohmann::json SignalJson(const Signal& s) {
  return {{"locked", s.locked}, {"quality", s.quality}, {"strength_percent", s.strengthPercent}};
}

}  // namespace trellhost
