#pragma once
// A stream over time, kept as it is read: each PID's packets counted in time steps of equal
// length, and the moments the checks found a fault. The step starts at 100 ms and doubles
// whenever the steps would pass kMostSteps, so an hour's stream keeps as few of them as three
// seconds' and a picture of it has a few hundred points at most.
#include <cstddef>
#include <cstdint>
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

class TimelineRecorder {
 public:
  // A packet of the PID at stream time `ticks`; *slot is the PID's place here, 0 until it
  // has one. Cheap: one comparison and one count for all but a step's first packet.
  void Count(uint16_t* slot, uint16_t pid, double ticks) {
    if (ticks >= stepEnd_) NextStep(ticks);
    if (*slot == 0) *slot = Open(pid);
    ++pids_[*slot - 1u].packets[steps_ - 1];
  }
  void Mark(uint64_t ticks, Check check, uint16_t pid);
  Timeline Result() const;

 private:
  void NextStep(double ticks);
  void Halve();
  uint16_t Open(uint16_t pid);

  uint64_t stepTicks_ = kFirstStepTicks;
  double stepEnd_ = -1;  // the first packet opens the first step
  size_t steps_ = 0;
  std::vector<PidSteps> pids_;  // in the order the PIDs came
  std::vector<Moment> moments_;
  uint64_t momentsLeftOut_ = 0;
};

}  // namespace dvb::analysis
