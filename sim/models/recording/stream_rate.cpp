/*
 * Gives a stream's bit rate in two ways: measured from its PCRs, or calculated from the carrier's
 * parameters. The measurement sums bytes and ticks over the usable intervals and divides once, so
 * a clock break drops out of both sums.
 */
#include "stream_rate.h"

#include "dvb/ts/packet.h"
#include "dvb/ts/pcr.h"

namespace sim::recording {

std::optional<PcrRate> RateFromPcrs(const uint8_t* packets, size_t count) {
  std::optional<uint16_t> pcrPid;
  std::optional<uint64_t> lastPcr;
  size_t lastIndex = 0;
  uint64_t bytes = 0;
  uint64_t ticks = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* packet = packets + i * dvb::ts::kPacketSize;
    const std::optional<uint64_t> pcr = dvb::ts::PacketPcr(packet);
    if (!pcr) continue;
    const uint16_t pid = dvb::ts::Pid(packet);
    if (!pcrPid) pcrPid = pid;
    if (pid != *pcrPid) continue;
    if (lastPcr) {
      const uint64_t apart = dvb::ts::PcrAfter(*lastPcr, *pcr);
      if (apart > 0 && apart <= kLongestPcrGap && !dvb::ts::PacketView(packet).discontinuity()) {
        ticks += apart;
        bytes += uint64_t{i - lastIndex} * dvb::ts::kPacketSize;
      }
    }
    // Moved on even when the interval was skipped, so that measuring resumes from the new clock
    // after a break.
    lastPcr = pcr;
    lastIndex = i;
  }
  if (ticks == 0 || bytes == 0) return std::nullopt;
  // 100 packets over 270000 ticks (10 ms) give 18800 * 8 * 27000000 / 270000 = 15040000 bit/s.
  return PcrRate{*pcrPid, bytes * 8 * dvb::ts::kPcrClockHz / ticks};
}

uint64_t UsefulBitRate(uint64_t symbolsPerSecond, uint32_t fecNumerator, uint32_t fecDenominator) {
  // Multiplies before dividing to lose less than one bit/s: 27500000 symbols at 3/4 give 38014705.
  return symbolsPerSecond * 2 * fecNumerator * dvb::ts::kPacketSize / (uint64_t{fecDenominator} * 204);
}

}  // namespace sim::recording
