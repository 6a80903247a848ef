/*
 * Keeps running totals over transport stream packets, per PID where that matters; an unsynced
 * packet adds to no PID.
 */
#include "core/ts_stats.h"

namespace hostcore {

void TsStats::Add(const uint8_t* bytes) {
  ++packets_;
  const tsview::PacketView p(bytes);
  if (!p.synced()) {
    ++syncErrors_;
    return;
  }
  const uint16_t pid = p.pid();
  ++pidCounts_[pid];
  // Null packets are counted by PID but get no continuity state.
  if (pid == tsview::kNullPid) return;
  PidState& s = pids_[pid];
  if (s.continuity.Step(p) == tsview::Continuity::kBreak) {
    ++s.errors;
    ++continuityErrors_;
  }
}

uint64_t TsStats::ContinuityErrorsOf(uint16_t pid) const {
  auto it = pids_.find(pid);
  return it == pids_.end() ? 0 : it->second.errors;
}

}  // namespace hostcore
