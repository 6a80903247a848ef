#pragma once
// The 32-byte block the tuner library's LockTuner receives, as the tuner library reads it:
// little-endian fields at fixed offsets, the reserved bytes and the last two left alone.
#include <cstddef>
#include <cstdint>

namespace common::views::lock_block {

constexpr std::size_t kSize = 32;

namespace offset {
constexpr std::size_t kFrequencyMHz = 0;
constexpr std::size_t kSymbolRateKsps = 4;
constexpr std::size_t kSwitchMHz = 8;
constexpr std::size_t kLofHighMHz = 12;
constexpr std::size_t kLofLowMHz = 16;
constexpr std::size_t kReserved1 = 20;  // uint32, always 0
constexpr std::size_t kDiseqcPort = 24;
constexpr std::size_t kKuBand = 25;
constexpr std::size_t kHighBand = 26;
constexpr std::size_t kReserved2 = 27;
constexpr std::size_t kReserved3 = 28;
constexpr std::size_t kPolarity = 29;
}  // namespace offset

struct LockFields {
  uint32_t frequencyMHz, symbolRateKsps, switchMHz, lofHighMHz, lofLowMHz;
  uint8_t diseqcPort, kuBand, highBand, polarity;  // polarity: 1 = 13 V, 2 = 18 V, 0 = supply off
};

inline uint32_t ReadU32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

inline void WriteU32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline LockFields ReadLockBlock(const uint8_t* block) {
  LockFields f;
  f.frequencyMHz = ReadU32(block + offset::kFrequencyMHz);
  f.symbolRateKsps = ReadU32(block + offset::kSymbolRateKsps);
  f.switchMHz = ReadU32(block + offset::kSwitchMHz);
  f.lofHighMHz = ReadU32(block + offset::kLofHighMHz);
  f.lofLowMHz = ReadU32(block + offset::kLofLowMHz);
  f.diseqcPort = block[offset::kDiseqcPort];
  f.kuBand = block[offset::kKuBand];
  f.highBand = block[offset::kHighBand];
  f.polarity = block[offset::kPolarity];
  return f;
}

// Writes the fields a tune sets, the two reserved bytes among them (always 0); reserved1 and the
// last two bytes keep what the block held.
inline void WriteLockFields(const LockFields& f, uint8_t* block) {
  WriteU32(block + offset::kFrequencyMHz, f.frequencyMHz);
  WriteU32(block + offset::kSymbolRateKsps, f.symbolRateKsps);
  WriteU32(block + offset::kSwitchMHz, f.switchMHz);
  WriteU32(block + offset::kLofHighMHz, f.lofHighMHz);
  WriteU32(block + offset::kLofLowMHz, f.lofLowMHz);
  block[offset::kDiseqcPort] = f.diseqcPort;
  block[offset::kKuBand] = f.kuBand;
  block[offset::kHighBand] = f.highBand;
  block[offset::kReserved2] = 0;
  block[offset::kReserved3] = 0;
  block[offset::kPolarity] = f.polarity;
}

}  // namespace common::views::lock_block
