#pragma once
// A stream over time, kept as it is read: each PID's packets counted in time steps of equal
// length, and the moments the checks found a fault. The step starts at 100 ms and doubles
// whenever the steps would pass kMostSteps, so an hour's stream keeps as few of them as three
// seconds' and a picture of it has a few hundred points at most.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "dvb/analysis/checks.h"

namespace dvb::analysis {

constexpr size_t kMostSteps = 400;
constexpr uint64_t kFirstStepTicks = Milliseconds(100);
constexpr size_t kMostMoments = 10000;  // a stream all faults keeps its first ones

struct PidSteps {
  uint16_t pid = 0;
  std::vector<uint32_t> packets;  // one a step, from the stream's first packet
};

struct Moment {
  uint64_t ticks = 0;  // stream time, as a finding's
  Check check = Check::kTsSyncLoss;
  uint16_t pid = 0x1FFF;  // the null PID for a check of no PID (the sync)
};

struct Timeline {
  uint64_t stepTicks = kFirstStepTicks;
  size_t steps = 0;
  std::vector<PidSteps> pids;    // ascending PID
  std::vector<Moment> moments;   // in stream order
  uint64_t momentsLeftOut = 0;   // past kMostMoments
};

// The steps are cut from each PID's running count of packets, which its reader keeps anyway:
// between two steps' ends a packet costs one integer comparison here.
class TimelineRecorder {
 public:
  using PacketsSoFar = std::function<uint64_t(uint16_t pid)>;

  // Whether packet `index` of the stream is past the step under way, at the last rate known.
  bool StepEnds(uint64_t index) const { return index >= stepEndIndex_; }
  // Packet `index` is past the step's end: the steps up to its time are closed with each
  // PID's packets so far (not counting this one), each packet lasting ticksPerPacket.
  void NextStep(uint64_t index, double ticksPerPacket, const PacketsSoFar& packetsSoFar);
  // The rate is measured anew at packet `index`: the step under way ends where it puts its end,
  // earlier or later than the rate assumed before (a stream's first PCRs correct the guess).
  void RateChanged(uint64_t index, double ticksPerPacket);
  // A PID's first packet; its slot (from 1), which the reader keeps.
  uint16_t Open(uint16_t pid);
  void Mark(uint64_t ticks, Check check, uint16_t pid);
  Timeline Result(const PacketsSoFar& packetsSoFar) const;

 private:
  void Halve();

  uint64_t stepTicks_ = kFirstStepTicks;
  double stepEnd_ = -1;        // in ticks; the first packet opens the first step
  uint64_t stepEndIndex_ = 0;  // the packet where stepEnd_ falls at the last rate known
  size_t steps_ = 0;
  std::vector<PidSteps> pids_;      // by slot, the step under way not in them
  std::vector<uint64_t> counted_;   // by slot, the PID's packets when the step under way began
  std::vector<Moment> moments_;
  uint64_t momentsLeftOut_ = 0;
};

}  // namespace dvb::analysis
