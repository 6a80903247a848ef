#pragma once
// The 32-byte block the tuner library's LockTuner receives.
#include <cstddef>
#include <cstdint>

namespace trell {

struct TunerLockParams {
  uint32_t frequencyMHz;
  uint32_t symbolRateKsps;
  uint32_t switchMHz;   // 0 when the LNB has one band
  uint32_t lofHighMHz;
  uint32_t lofLowMHz;
  uint32_t reserved1;   // always 0
  uint8_t diseqcPort;   // 1 to 4
  uint8_t kuBand;       // 0 for a C-band LNB
  uint8_t highBand;
  uint8_t reserved2;    // always 0
  uint8_t reserved3;    // always 0
  uint8_t polarity;     // 1 or 2; 0 in the block sent on close
  uint8_t unused[2];    // never written
};
static_assert(sizeof(TunerLockParams) == 32);
static_assert(offsetof(TunerLockParams, reserved1) == 20);
static_assert(offsetof(TunerLockParams, diseqcPort) == 24);
static_assert(offsetof(TunerLockParams, kuBand) == 25);
static_assert(offsetof(TunerLockParams, highBand) == 26);
static_assert(offsetof(TunerLockParams, reserved2) == 27);
static_assert(offsetof(TunerLockParams, reserved3) == 28);
static_assert(offsetof(TunerLockParams, polarity) == 29);

}  // namespace trell
