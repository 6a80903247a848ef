#include "tools/stream/stream_summary.h"

#include <cmath>

#include "dvb/ts/packet.h"

namespace tools::stream {
namespace {

// A PID's rate over the capture, to the 0.1 kbit/s shown. One packet, or a capture shorter than
// the 10 ms its length is told in, has no rate: the figure would be only when it stopped.
constexpr double kShortestRatedSeconds = 0.01;
std::optional<double> Kbps(uint64_t packets, double seconds) {
  if (packets < 2 || seconds < kShortestRatedSeconds) return std::nullopt;
  return std::round(static_cast<double>(packets) * dvb::ts::kPacketSize * 8 / seconds / 100) / 10;
}

// The program a PID belongs to, 0 for none (a table of the whole stream, or unknown).
uint16_t ProgramOf(const StreamMap& map, uint16_t pid) {
  for (const auto& [number, p] : map.programs()) {
    for (uint16_t own : map.PidsOf(number)) {
      if (own == pid) return number;
    }
  }
  return 0;
}

// Whether the capture kept any PID of the program.
bool Kept(const TsStats& stats, const StreamMap& map, uint16_t number) {
  for (uint16_t pid : map.PidsOf(number)) {
    if (stats.pidCounts().count(pid)) return true;
  }
  return false;
}

}  // namespace

StreamSummary SummaryOf(const TsStats& stats, const StreamMap& map, double seconds) {
  StreamSummary s{stats.packets(), stats.bytes(), stats.continuityErrors(), stats.syncErrors(), {}, {}};
  for (const auto& [pid, count] : stats.pidCounts()) {
    s.pids.push_back({pid, map.KindOf(pid), count, Kbps(count, seconds), stats.ContinuityErrorsOf(pid),
                      ProgramOf(map, pid)});
  }
  for (const auto& [number, p] : map.programs()) {
    if (!Kept(stats, map, number)) continue;
    s.programs.push_back({number, p.named, p.name, p.provider, p.pmtPid, p.pcrPid, p.streams});
  }
  return s;
}

}  // namespace tools::stream
