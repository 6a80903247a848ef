#pragma once
// The simulated tuner's state against the satellite: the transponder the last LockTuner named
// and when the lock comes. Time is passed in, in milliseconds of any steady clock.
#include <cstdint>
#include <optional>

#include "lock_rule.h"

namespace sat {

struct TunerStatus {
  bool locked;
  uint8_t strength;  // 0 while not locked
  uint8_t quality;
};

class SatelliteTuner {
 public:
  explicit SatelliteTuner(SatelliteTable table) : table_(std::move(table)) {}

  void Lock(const uint8_t* block, uint64_t nowMs);
  void Cancel();
  TunerStatus Status(uint64_t nowMs) const;
  // The transponder locked at nowMs, if any.
  const Transponder* LockedTransponder(uint64_t nowMs) const;
  // Counts the LockTuner calls: a new number is a new lock, whose stream starts afresh.
  uint64_t lockNumber() const { return lockNumber_; }

 private:
  SatelliteTable table_;
  std::optional<size_t> target_;
  uint64_t lockAtMs_ = 0;
  uint64_t lockNumber_ = 0;
};

}  // namespace sat
