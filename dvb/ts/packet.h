#pragma once
// A transport-stream packet as the code around the card reads and makes it: the header's
// fields by name, the adaptation field and the payload within the packet's bounds.
#include <cstddef>
#include <cstdint>

namespace dvb::ts {

constexpr int kPacketSize = 188;
constexpr int kHeaderSize = 4;
constexpr uint8_t kSyncByte = 0x47;
constexpr uint16_t kNullPid = 0x1FFF;

// 13 bits from the second and third bytes; the top three bits of the second are flags.
inline uint16_t Pid(const uint8_t* packet) {
  return static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
}

// One 188-byte packet, read in place.
class PacketView {
 public:
  explicit PacketView(const uint8_t* packet) : p_(packet) {}

  bool synced() const { return p_[0] == kSyncByte; }
  bool transportError() const { return (p_[1] & 0x80) != 0; }
  // A PES packet or a section starts in this payload (a section after the pointer field).
  bool unitStart() const { return (p_[1] & 0x40) != 0; }
  uint16_t pid() const { return Pid(p_); }
  uint8_t counter() const { return p_[3] & 0x0F; }
  bool hasAdaptation() const { return (p_[3] & 0x20) != 0; }
  bool hasPayload() const { return (p_[3] & 0x10) != 0; }
  // The adaptation field's length byte, 0 without one.
  size_t adaptationLength() const { return hasAdaptation() ? p_[4] : 0; }
  // The adaptation field's discontinuity indicator: the counter may jump here.
  bool discontinuity() const { return adaptationLength() > 0 && (p_[5] & 0x80) != 0; }
  // Where the payload starts; kPacketSize when there is none or the adaptation field overruns.
  size_t payloadStart() const {
    if (!hasPayload()) return kPacketSize;
    const size_t at = kHeaderSize + (hasAdaptation() ? 1 + adaptationLength() : 0);
    return at < static_cast<size_t>(kPacketSize) ? at : kPacketSize;
  }
  const uint8_t* payload() const { return p_ + payloadStart(); }
  size_t payloadLength() const { return kPacketSize - payloadStart(); }

 private:
  const uint8_t* p_;
};

// Writes a packet header: sync byte, PID, unit start, counter, payload only.
inline void PutHeader(uint8_t* packet, uint16_t pid, bool unitStart, uint8_t counter) {
  packet[0] = kSyncByte;
  packet[1] = static_cast<uint8_t>((unitStart ? 0x40 : 0) | ((pid >> 8) & 0x1F));
  packet[2] = static_cast<uint8_t>(pid);
  packet[3] = static_cast<uint8_t>(0x10 | (counter & 0x0F));
}

// Sets the continuity counter of a packet already written.
inline void PutCounter(uint8_t* packet, uint8_t counter) {
  packet[3] = static_cast<uint8_t>((packet[3] & 0xF0) | (counter & 0x0F));
}

}  // namespace dvb::ts
