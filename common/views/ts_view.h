#pragma once
// A transport-stream packet as the code around the card reads and makes it.
#include <cstdint>

namespace tsview {

constexpr int kPacketSize = 188;
constexpr uint8_t kSyncByte = 0x47;
constexpr uint16_t kNullPid = 0x1FFF;

// 13 bits from the second and third bytes; the top three bits of the second are flags.
inline uint16_t Pid(const uint8_t* packet) {
  return static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
}

}  // namespace tsview
