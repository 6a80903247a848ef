#include "plugin/core/tune_params.h"

#include <cstring>

#include "plugin/contract/host_records.h"

namespace trell {
namespace {

int32_t ReadInt32(const uint8_t* at) {
  int32_t value;
  std::memcpy(&value, at, sizeof value);  // unaligned fields: no cast to int32_t*
  return value;
}

struct LnbPreset {
  uint8_t kuBand;
  uint32_t lofLowMHz;
  uint32_t lofHighMHz;
  uint32_t switchMHz;
};

constexpr LnbPreset kCBand = {0, 5150, 5150, 0};
constexpr LnbPreset kKu11250 = {1, 11250, 14350, 0};
constexpr LnbPreset kUniversal = {1, 9750, 10600, 11700};

// The host's LOF only chooses a preset; its own value never reaches the tuner.
const LnbPreset& PresetFor(int32_t lofMHz) {
  if (lofMHz == 5150) return kCBand;
  if (lofMHz == 11250) return kKu11250;
  return kUniversal;
}

}  // namespace

TuneRequestFields ReadTuneRequest(const uint8_t* request) {
  return TuneRequestFields{
      ReadInt32(request + tune_request::kFrequencyKHz),
      request[tune_request::kPolarity],
      ReadInt32(request + tune_request::kSymbolRate),
      ReadInt32(request + tune_request::kLofKHz),
  };
}

void FillLockParams(TunerLockParams& params, const TuneRequestFields& request, uint8_t diseqcPort) {
  params.diseqcPort = diseqcPort;
  params.reserved3 = 0;
  params.reserved2 = 0;
  params.polarity = request.polarity == 0 ? 2 : 1;
  // Signed divisions truncating toward zero, stored as the block's unsigned fields.
  const LnbPreset& preset = PresetFor(request.lofKHz / 1000);
  params.kuBand = preset.kuBand;
  params.lofLowMHz = preset.lofLowMHz;
  params.lofHighMHz = preset.lofHighMHz;
  params.switchMHz = preset.switchMHz;
  params.frequencyMHz = static_cast<uint32_t>(request.frequencyKHz / 1000);
  params.symbolRateKsps = static_cast<uint32_t>(request.symbolRate / 1000);
  params.highBand = params.frequencyMHz >= params.switchMHz ? 1 : 0;
}

}  // namespace trell
