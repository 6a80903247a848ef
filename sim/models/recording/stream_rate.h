#pragma once
// A recording's own rate: the bytes between the PCRs of its PCR PID over the 27 MHz ticks they
// are apart. A stream without PCRs is sent at what the carrier holds.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "dvb/ts/pcr.h"

namespace sim::recording {

// Two PCRs further apart than this are a break in the clock, not a measure of the rate.
constexpr uint64_t kLongestPcrGap = dvb::ts::kPcrClockHz;

struct PcrRate {
  uint16_t pcrPid;
  uint64_t bitsPerSecond;
};

// The rate of `count` whole packets from the PCRs of the first PID that carries them; none
// without two PCRs of that PID a measurable distance apart.
std::optional<PcrRate> RateFromPcrs(const uint8_t* packets, size_t count);

// The transport stream's rate a DVB-S carrier holds: QPSK's two bits a symbol, the inner code
// rate, and the Reed-Solomon code's 188 of every 204 bytes.
uint64_t UsefulBitRate(uint64_t symbolsPerSecond, uint32_t fecNumerator, uint32_t fecDenominator);

}  // namespace sim::recording
