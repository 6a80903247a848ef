/*
 * Finds where packets start in a sample and carries a cut packet over: KeepTail saves its first
 * part, CompleteCutPacket adds the rest from the next sample.
 */
#include "core/ts_realigner.h"

#include <cstring>

namespace trell {

int32_t FindAlignment(const uint8_t* data) {
  for (int32_t i = 0; i < kAlignmentPositions; ++i) {
    if (data[i] == kSyncByte && data[i + kPacketSize] == kSyncByte &&
        data[i + 2 * kPacketSize] == kSyncByte)
      return i;
  }
  return -1;
}

// With 100 bytes carried, only a start of 88 completes the packet; otherwise batch is left
// untouched.
int32_t CompleteCutPacket(TsRealigner& realigner, const uint8_t* data, int32_t start) {
  // A start of 0 never completes: the carried bytes number at most 187.
  if (realigner.carryCount + start != kPacketSize) return 0;
  std::memcpy(realigner.carry + realigner.carryCount, data, static_cast<std::size_t>(start));
  std::memcpy(realigner.batch, realigner.carry, kPacketSize);
  return kPacketSize;
}

void KeepTail(TsRealigner& realigner, const uint8_t* tail, int32_t count) {
  std::memcpy(realigner.carry, tail, static_cast<std::size_t>(count));
  realigner.carryCount = count;
}

}  // namespace trell
