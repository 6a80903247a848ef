#pragma once
// From the host's TuneRequest to the tuner library's TunerLockParams: units, LNB preset,
// band, polarity and DiSEqC port.
#include <cstdint>

#include "plugin/contract/tuner_lock_params.h"

namespace trell {

// The fields of a TuneRequest that tuning reads, taken byte-exact from their packed offsets.
struct TuneRequestFields {
  int32_t frequencyKHz;
  uint8_t polarity;
  int32_t symbolRate;
  int32_t lofKHz;
};

TuneRequestFields ReadTuneRequest(const uint8_t* request);

// Writes every field a tune sets; reserved1 and the last two bytes are left as they are.
void FillLockParams(TunerLockParams& params, const TuneRequestFields& request, uint8_t diseqcPort);

}  // namespace trell
