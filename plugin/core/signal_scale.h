#pragma once
#include <cstdint>

namespace trell {

// The tuner's strength byte (0 to 255) as a percentage, truncated; only the low byte counts.
constexpr uint8_t StrengthPercent(int32_t strengthResult) {
  return static_cast<uint8_t>((static_cast<uint32_t>(strengthResult) & 0xFF) * 100 / 255);
}

}  // namespace trell
