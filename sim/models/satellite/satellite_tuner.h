#pragma once
// The simulated tuner's state against the satellite: the block the last LockTuner gave and
// when the lock comes. Time is passed in, in milliseconds of any steady clock. The state is a
// plain record (TunerState) so that every program using the one card can share it.
#include <cstdint>
#include <optional>

#include "lock_rule.h"

namespace sim::satellite {

struct TunerStatus {
  bool locked;
  uint8_t strength;  // 0 while not locked
  uint8_t quality;
};

struct TunerState {
  uint8_t block[common::views::lock_block::kSize];  // the last LockTuner block
  uint32_t tuned;                 // 0 before any LockTuner and after CancelLock
  uint64_t lockAtMs;
  uint64_t lockNumber;  // counts the LockTuner calls: a new number is a new lock
};

class SatelliteTuner {
 public:
  explicit SatelliteTuner(SatelliteTable table) : table_(std::move(table)) {}

  void Lock(const uint8_t* block, uint64_t nowMs);
  void Cancel();
  TunerStatus Status(uint64_t nowMs) const;
  // The transponder locked at nowMs, if any.
  const Transponder* LockedTransponder(uint64_t nowMs) const;
  // A new number is a new lock, whose stream starts afresh.
  uint64_t lockNumber() const { return state_.lockNumber; }
  const SatelliteTable& table() const { return table_; }

  const TunerState& state() const { return state_; }
  // Takes a state another tuner on the same card left (its block is read against this table).
  void Restore(const TunerState& state);

 private:
  SatelliteTable table_;
  TunerState state_{};
  std::optional<size_t> target_;
};

}  // namespace sim::satellite
