#pragma once
// What a capture is made of: packets per PID, continuity-counter breaks, lost sync.
#include <cstdint>
#include <map>

#include "dvb/ts/continuity.h"
#include "dvb/ts/packet.h"

namespace tools::stream {

class TsStats {
 public:
  // One 188-byte packet as it arrived.
  void Add(const uint8_t* packet);

  uint64_t packets() const { return packets_; }
  uint64_t bytes() const { return packets_ * dvb::ts::kPacketSize; }
  // Packets of a PID whose counter does not follow the one before (a repeat once is allowed).
  uint64_t continuityErrors() const { return continuityErrors_; }
  // Packets not starting with the sync byte 0x47.
  uint64_t syncErrors() const { return syncErrors_; }
  const std::map<uint16_t, uint64_t>& pidCounts() const { return pidCounts_; }
  // Continuity errors of one PID.
  uint64_t ContinuityErrorsOf(uint16_t pid) const;

 private:
  struct PidState {
    dvb::ts::ContinuityTracker continuity;
    uint64_t errors = 0;
  };
  uint64_t packets_ = 0;
  uint64_t continuityErrors_ = 0;
  uint64_t syncErrors_ = 0;
  std::map<uint16_t, uint64_t> pidCounts_;
  std::map<uint16_t, PidState> pids_;
};

}  // namespace tools::stream
