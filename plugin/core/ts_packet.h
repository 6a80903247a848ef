#pragma once
// One transport-stream packet as the card delivers it: 188 bytes from the sync byte on.
#include <cstdint>
#include <cstring>

namespace trell {

constexpr int32_t kPacketSize = 188;
constexpr uint8_t kSyncByte = 0x47;

// Packet identifier: 13 bits from the packet's second and third bytes.
using PID = uint16_t;
constexpr PID kPidMask = 0x1FFF;
constexpr PID kNullPid = 0x1FFF;

// The PID of the packet whose first byte is at packet; the top three bits of the second
// byte (error, start and priority flags) are not part of it.
inline PID PacketPid(const uint8_t* packet) {
  return static_cast<PID>(((packet[1] << 8) | packet[2]) & kPidMask);
}

// The null test on both PID bytes in one load: the low five bits of the second byte and all
// of the third set. Same answer as PacketPid(packet) == kNullPid.
inline bool IsNullPacket(const uint8_t* packet) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  constexpr uint16_t kNullBits = 0xFF1F;  // the third byte is the high half
#else
  constexpr uint16_t kNullBits = 0x1FFF;
#endif
  uint16_t pidBytes;
  std::memcpy(&pidBytes, packet + 1, sizeof pidBytes);
  return (pidBytes & kNullBits) == kNullBits;
}

// A read-only view of one whole packet inside a larger area. Invariant: data() points at
// kPacketSize readable bytes for as long as the view is used; the view owns none of them.
class TsPacketView {
 public:
  explicit TsPacketView(const uint8_t* packet) : packet_(packet) {}

  const uint8_t* data() const { return packet_; }
  PID pid() const { return PacketPid(packet_); }

 private:
  const uint8_t* packet_;
};

}  // namespace trell
