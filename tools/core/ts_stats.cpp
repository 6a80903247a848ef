#include "core/ts_stats.h"

#include "views/ts_view.h"

namespace hostcore {
namespace {

bool HasPayload(const uint8_t* p) { return (p[3] & 0x10) != 0; }
bool HasAdaptation(const uint8_t* p) { return (p[3] & 0x20) != 0; }
// The adaptation field's discontinuity indicator: the counter may jump here.
bool Discontinuity(const uint8_t* p) { return HasAdaptation(p) && p[4] > 0 && (p[5] & 0x80) != 0; }

}  // namespace

void TsStats::Add(const uint8_t* p) {
  ++packets_;
  if (p[0] != tsview::kSyncByte) {
    ++syncErrors_;
    return;
  }
  const uint16_t pid = tsview::Pid(p);
  ++pidCounts_[pid];
  if (pid == tsview::kNullPid) return;
  const uint8_t counter = p[3] & 0x0F;
  auto it = pids_.find(pid);
  if (it == pids_.end() || Discontinuity(p)) {
    const uint64_t errors = it == pids_.end() ? 0 : it->second.errors;
    pids_[pid] = PidState{counter, false, errors};
    return;
  }
  PidState& s = it->second;
  // Packets without payload keep the counter where it was.
  if (!HasPayload(p)) {
    if (counter != s.lastCounter) CountBreak(s);
    s.lastCounter = counter;
    return;
  }
  if (counter == s.lastCounter && !s.repeated) {
    s.repeated = true;
    return;
  }
  if (counter != ((s.lastCounter + 1) & 0x0F)) CountBreak(s);
  s.lastCounter = counter;
  s.repeated = false;
}

void TsStats::CountBreak(PidState& s) {
  ++s.errors;
  ++continuityErrors_;
}

uint64_t TsStats::ContinuityErrorsOf(uint16_t pid) const {
  auto it = pids_.find(pid);
  return it == pids_.end() ? 0 : it->second.errors;
}

}  // namespace hostcore
