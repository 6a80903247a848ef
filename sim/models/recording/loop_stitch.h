#pragma once
// A recording played over and over, its joint made invisible to a receiver's continuity check:
// from the second pass on, each PID's counters are shifted so that the PID goes on from the
// last counter it had, and the first PCR of the PCR PID after the joint is marked as the
// discontinuity of the system clock it is (the file's clock starts again). Null packets pass
// as they are.
#include <array>
#include <cstdint>
#include <optional>

namespace sim::recording {

class LoopStitch {
 public:
  // pcrPid: the PID whose PCRs the joint breaks, none in a stream without PCRs.
  explicit LoopStitch(std::optional<uint16_t> pcrPid) : pcrPid_(pcrPid) {}

  // The recording starts again from its first packet.
  void StartPass();
  // Rewrites one packet of the current pass in place.
  void Rewrite(uint8_t* packet);

 private:
  struct PidCounter {
    bool seen = false;
    uint8_t last = 0;    // the counter last sent
    uint32_t pass = 0;   // the pass `shift` belongs to
    uint8_t shift = 0;   // added to the file's counters in that pass
  };

  std::optional<uint16_t> pcrPid_;
  uint32_t pass_ = 0;
  bool clockBreakPending_ = false;
  std::array<PidCounter, 8192> pids_{};
};

}  // namespace sim::recording
