/*
 * Chooses the target once, when a block is given, and from then on lets the time passed in decide
 * whether it counts as locked. The shared state holds the block but not the target, so Restore has
 * to search again in its own table.
 */
#include "satellite_tuner.h"

#include <cstring>

namespace sim::satellite {

void SatelliteTuner::Lock(const uint8_t* block, uint64_t nowMs) {
  std::memcpy(state_.block, block, common::views::lock_block::kSize);
  state_.tuned = 1;
  state_.lockAtMs = nowMs + table_.lockDelayMs;
  ++state_.lockNumber;
  target_ = FindLock(table_, ReadLockBlock(block));
}

void SatelliteTuner::Cancel() {
  state_.tuned = 0;
  target_.reset();
}

void SatelliteTuner::Restore(const TunerState& state) {
  state_ = state;
  target_.reset();
  if (state_.tuned) target_ = FindLock(table_, ReadLockBlock(state_.block));
}

const Transponder* SatelliteTuner::LockedTransponder(uint64_t nowMs) const {
  if (!target_ || nowMs < state_.lockAtMs) return nullptr;
  // The fade counts from the lock, not from the call: with a delay of 500, fadeAfterMs 1000 and
  // fadeForMs 200, a Lock at 0 holds from 500, is lost from 1500 to 1699 and returns at 1700.
  const uint64_t fadeAt = state_.lockAtMs + table_.fadeAfterMs;
  if (table_.fadeForMs != 0 && nowMs >= fadeAt && nowMs < fadeAt + table_.fadeForMs) return nullptr;
  return &table_.transponders[*target_];
}

TunerStatus SatelliteTuner::Status(uint64_t nowMs) const {
  const Transponder* t = LockedTransponder(nowMs);
  if (!t) return TunerStatus{false, 0, 0};
  return TunerStatus{true, t->strength, t->quality};
}

}  // namespace sim::satellite
