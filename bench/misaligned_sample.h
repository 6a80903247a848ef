#pragma once
// The benchmarks' grabbed sample: it starts one byte into the stream, so that its first byte
// ends the packet carried from the previous sample. One packet in ten is a null packet.
#include <cstdint>
#include <vector>

#include "plugin/core/ts_packet.h"

namespace bench {

inline std::vector<uint8_t> MisalignedSample(int32_t length) {
  std::vector<uint8_t> s(static_cast<std::size_t>(length), 0x5A);
  for (int32_t p = 1, k = 0; p < length; p += trell::kPacketSize, ++k) {
    s[p] = trell::kSyncByte;
    if (p + 2 < length) {
      const trell::PID pid = k % 10 == 9 ? trell::kNullPid : static_cast<trell::PID>(0x100 + k % 8);
      s[p + 1] = static_cast<uint8_t>(pid >> 8);
      s[p + 2] = static_cast<uint8_t>(pid);
    }
  }
  return s;
}

}  // namespace bench
