#pragma once
// The program clock reference an adaptation field carries: a 33-bit base at 90 kHz, 6 reserved
// bits, a 9-bit extension at 27 MHz. Read and written here only.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "dvb/ts/packet.h"

namespace dvb::ts {

constexpr uint64_t kPcrClockHz = 27000000;
// Where the counter wraps: the base's range times the extension's 300.
constexpr uint64_t kPcrModulus = (uint64_t{1} << 33) * 300;
// The field follows the adaptation field's length and flags bytes.
constexpr size_t kPcrOffset = 6;
constexpr uint8_t kPcrFlag = 0x10;

// Whether the packet's adaptation field holds a PCR.
inline bool HasPcr(const uint8_t* packet) {
  return PacketView(packet).adaptationLength() >= 7 && (packet[5] & kPcrFlag) != 0;
}

// The 6-byte field at `field`, in 27 MHz ticks.
inline uint64_t ReadPcr(const uint8_t* field) {
  const uint64_t base = (uint64_t{field[0]} << 25) | (uint64_t{field[1]} << 17) | (uint64_t{field[2]} << 9) |
                        (uint64_t{field[3]} << 1) | (field[4] >> 7);
  const uint64_t extension = ((uint64_t{field[4]} & 0x01) << 8) | field[5];
  return base * 300 + extension;
}

// The packet's PCR, or none when it carries none.
inline std::optional<uint64_t> PacketPcr(const uint8_t* packet) {
  if (!HasPcr(packet)) return std::nullopt;
  return ReadPcr(packet + kPcrOffset);
}

// Writes `ticks` (taken modulo the counter's range) as the 6-byte field, reserved bits set.
inline void PutPcr(uint8_t* field, uint64_t ticks) {
  ticks %= kPcrModulus;
  const uint64_t base = ticks / 300;
  const uint64_t extension = ticks % 300;
  field[0] = static_cast<uint8_t>(base >> 25);
  field[1] = static_cast<uint8_t>(base >> 17);
  field[2] = static_cast<uint8_t>(base >> 9);
  field[3] = static_cast<uint8_t>(base >> 1);
  field[4] = static_cast<uint8_t>(((base & 1) << 7) | 0x7E | (extension >> 8));
  field[5] = static_cast<uint8_t>(extension);
}

// How many ticks PCR b comes after PCR a, across the counter's wrap.
inline uint64_t PcrAfter(uint64_t a, uint64_t b) { return (b + kPcrModulus - a) % kPcrModulus; }

}  // namespace dvb::ts
