#include "stream_rate.h"

#include "dvb/ts/packet.h"

namespace sim::recording {

std::optional<uint64_t> PacketPcr(const uint8_t* packet) {
  const dvb::ts::PacketView p(packet);
  if (p.adaptationLength() < 7 || (packet[5] & 0x10) == 0) return std::nullopt;
  const uint8_t* f = packet + 6;
  const uint64_t base = (uint64_t{f[0]} << 25) | (uint64_t{f[1]} << 17) | (uint64_t{f[2]} << 9) |
                        (uint64_t{f[3]} << 1) | (f[4] >> 7);
  const uint64_t extension = ((uint64_t{f[4]} & 0x01) << 8) | f[5];
  return base * 300 + extension;
}

std::optional<PcrRate> RateFromPcrs(const uint8_t* packets, size_t count) {
  std::optional<uint16_t> pcrPid;
  std::optional<uint64_t> lastPcr;
  size_t lastIndex = 0;
  uint64_t bytes = 0;
  uint64_t ticks = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* packet = packets + i * dvb::ts::kPacketSize;
    const std::optional<uint64_t> pcr = PacketPcr(packet);
    if (!pcr) continue;
    const uint16_t pid = dvb::ts::Pid(packet);
    if (!pcrPid) pcrPid = pid;
    if (pid != *pcrPid) continue;
    if (lastPcr) {
      const uint64_t apart = (*pcr + kPcrWrap - *lastPcr) % kPcrWrap;
      if (apart > 0 && apart <= kLongestPcrGap && !dvb::ts::PacketView(packet).discontinuity()) {
        ticks += apart;
        bytes += uint64_t{i - lastIndex} * dvb::ts::kPacketSize;
      }
    }
    lastPcr = pcr;
    lastIndex = i;
  }
  if (ticks == 0 || bytes == 0) return std::nullopt;
  return PcrRate{*pcrPid, bytes * 8 * kClockHz / ticks};
}

uint64_t UsefulBitRate(uint64_t symbolsPerSecond, uint32_t fecNumerator, uint32_t fecDenominator) {
  return symbolsPerSecond * 2 * fecNumerator * dvb::ts::kPacketSize / (uint64_t{fecDenominator} * 204);
}

}  // namespace sim::recording
