/*
 * Tries each offset below one packet in turn and accepts the first whose sync bytes repeat at
 * packet spacing.
 */
#include "packet_alignment.h"

#include <algorithm>

#include "dvb/ts/packet.h"

namespace sim::recording {

std::optional<size_t> FindPacketStart(const uint8_t* bytes, size_t length) {
  constexpr size_t kPacket = dvb::ts::kPacketSize;
  for (size_t start = 0; start < kPacket && start + kPacket <= length; ++start) {
    // The loop's bound keeps this at 1 or more: with 400 bytes and start 30, 370 / 188 gives 1, so
    // a single sync byte is then enough.
    const size_t run = std::min(kSyncRun, (length - start) / kPacket);
    bool synced = true;
    for (size_t i = 0; i < run && synced; ++i) synced = bytes[start + i * kPacket] == dvb::ts::kSyncByte;
    if (synced) return start;
  }
  return std::nullopt;
}

}  // namespace sim::recording
