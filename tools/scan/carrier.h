#pragma once
// How far from a carrier's frequency a frequency still names that carrier: half the band a
// DVB-S carrier occupies, its symbol rate times 1 + the roll-off of 0.35, as two carriers
// closer than that would overlap. A narrow carrier's neighbour is another carrier however
// near (2.2 Msym/s: 1485 kHz, short of one 3 MHz away). Never less than 1 MHz: the card tunes
// in whole MHz.
#include <cstdint>

namespace tools::scan {

constexpr uint32_t kCardStepKHz = 1000;

constexpr uint32_t CarrierHalfWidthKHz(uint32_t symbolRate) {
  const uint64_t halfBand = uint64_t{symbolRate} * 135 / 200000;  // sym/s * 1.35 / 2, in kHz
  return halfBand < kCardStepKHz ? kCardStepKHz : static_cast<uint32_t>(halfBand);
}

constexpr uint32_t ApartKHz(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace tools::scan
