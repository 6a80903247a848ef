#pragma once
#include <cstdint>

namespace trell {

// The committed-switch port (1 to 4) a DiSEqC message selects, or 0 when it selects none:
// length 4, command 0x38 or 0x39, data 0xF0 or above. The data's two low bits (polarity and
// band) are ignored: tuning takes those from the tune request.
constexpr uint8_t CommittedSwitchPort(uint8_t length, uint8_t command, uint8_t data) {
  if (length != 4 || (command != 0x38 && command != 0x39) || data < 0xF0) return 0;
  return static_cast<uint8_t>((data - 0xF0) / 4 + 1);
}

}  // namespace trell
