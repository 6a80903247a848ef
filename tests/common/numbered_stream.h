#pragma once
// Streams of numbered packets for the tests of both layers: packet k carries k in payload bytes
// 4 to 7 and a continuity counter that follows k, so that a loss, a repeat or a reordering
// shows; no payload byte is a sync byte, so the only alignment is the true one.
#include <cstdint>
#include <cstring>
#include <vector>

#include "dvb/ts/packet.h"

namespace teststream {

struct Shape {
  uint16_t firstPid = 0x100;
  uint16_t pidCount = 1;  // packet k has PID firstPid + k % pidCount
  uint32_t nullEvery = 0;  // 0: none; n: the middle packet of every n is a null packet

  bool IsNull(uint32_t k) const { return nullEvery != 0 && k % nullEvery == nullEvery / 2; }
  uint16_t PidOf(uint32_t k) const {
    return IsNull(k) ? dvb::ts::kNullPid : static_cast<uint16_t>(firstPid + k % pidCount);
  }
};

inline void WritePacket(const Shape& shape, uint32_t k, uint8_t* p) {
  const uint16_t pid = shape.PidOf(k);
  p[0] = dvb::ts::kSyncByte;
  p[1] = static_cast<uint8_t>(pid >> 8);
  p[2] = static_cast<uint8_t>(pid);
  p[3] = static_cast<uint8_t>(0x10 | (k & 0x0F));  // payload only
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(k >> (8 * i));
  for (int b = 8; b < dvb::ts::kPacketSize; ++b) {
    const uint8_t v = static_cast<uint8_t>(k * 31 + b * 7);
    p[b] = v == dvb::ts::kSyncByte ? v + 1 : v;
  }
}

// The number a packet of such a stream carries.
inline uint32_t PacketNumber(const uint8_t* p) {
  return static_cast<uint32_t>(p[4]) | static_cast<uint32_t>(p[5]) << 8 | static_cast<uint32_t>(p[6]) << 16 |
         static_cast<uint32_t>(p[7]) << 24;
}

inline std::vector<uint8_t> Stream(uint32_t packets, const Shape& shape = {}) {
  std::vector<uint8_t> bytes(static_cast<size_t>(packets) * dvb::ts::kPacketSize);
  for (uint32_t k = 0; k < packets; ++k) WritePacket(shape, k, &bytes[static_cast<size_t>(k) * dvb::ts::kPacketSize]);
  return bytes;
}

}  // namespace teststream
