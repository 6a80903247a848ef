/*
 * Tallies packets by PID and has each PID's own tracker judge its continuity counter; a packet
 * without sync counts under no PID.
 */
#include "tools/stream/ts_stats.h"

namespace tools::stream {

void TsStats::Add(const uint8_t* bytes) {
  ++packets_;
  const dvb::ts::PacketView p(bytes);
  if (!p.synced()) {
    ++syncErrors_;
    return;
  }
  const uint16_t pid = p.pid();
  ++pidCounts_[pid];
  // Null packets are counted, but their continuity is not followed.
  if (pid == dvb::ts::kNullPid) return;
  PidState& s = pids_[pid];
  if (s.continuity.Step(p) == dvb::ts::Continuity::kBreak) {
    ++s.errors;
    ++continuityErrors_;
  }
}

uint64_t TsStats::ContinuityErrorsOf(uint16_t pid) const {
  auto it = pids_.find(pid);
  return it == pids_.end() ? 0 : it->second.errors;
}

}  // namespace tools::stream
