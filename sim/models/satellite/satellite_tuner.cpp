#include "satellite_tuner.h"

namespace sat {

void SatelliteTuner::Lock(const uint8_t* block, uint64_t nowMs) {
  target_ = FindLock(table_, ReadLockBlock(block));
  lockAtMs_ = nowMs + table_.lockDelayMs;
  ++lockNumber_;
}

void SatelliteTuner::Cancel() { target_.reset(); }

const Transponder* SatelliteTuner::LockedTransponder(uint64_t nowMs) const {
  if (!target_ || nowMs < lockAtMs_) return nullptr;
  return &table_.transponders[*target_];
}

TunerStatus SatelliteTuner::Status(uint64_t nowMs) const {
  const Transponder* t = LockedTransponder(nowMs);
  if (!t) return TunerStatus{false, 0, 0};
  return TunerStatus{true, t->strength, t->quality};
}

}  // namespace sat
