/*
 * Formats one signal reading as a fixed-width text line with a 30-cell bar.
 */
#include "tools/tuning/signal_line.h"

#include <algorithm>
#include <cstdio>

namespace tools::tuning {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

std::string SignalLine(bool locked, uint8_t quality, uint8_t strengthPercent) {
  // Rounds down, so 78% fills 23 cells. Without the cap, the count of dots would go negative.
  const int filled = std::min<int>(strengthPercent, 100) * kBarWidth / 100;
  char text[128];
  std::snprintf(text, sizeof text, "%-7s quality %3u  strength %3u%% [%s%s]", locked ? "locked" : "no lock", quality,
                strengthPercent, std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str());
  return text;
}

}  // namespace tools::tuning
