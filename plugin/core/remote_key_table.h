#pragma once
#include <cstdint>

namespace trell {

// The host command of a remote-control key, or 0 when the key has none (no host command is
// numbered 0). Only the low byte of group and bits 8 to 15 of code count.
uint32_t HostCommandForKey(uint32_t group, uint32_t code);

}  // namespace trell
