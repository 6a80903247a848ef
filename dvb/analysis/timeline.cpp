#include "dvb/analysis/timeline.h"

#include <algorithm>

namespace dvb::analysis {

void TimelineRecorder::Mark(uint64_t ticks, Check check, uint16_t pid) {
  if (moments_.size() == kMostMoments) {
    ++momentsLeftOut_;
    return;
  }
  moments_.push_back({ticks, check, pid});
}

// Steps with no packet between (a gap in the stream's time) are opened empty.
void TimelineRecorder::NextStep(double ticks) {
  while (ticks >= stepEnd_) {
    ++steps_;
    for (PidSteps& p : pids_) p.packets.push_back(0);
    if (steps_ > kMostSteps) Halve();
    stepEnd_ = static_cast<double>(steps_) * static_cast<double>(stepTicks_);
  }
}

// Two steps become one of twice the length; an odd last one is the first half of its new step.
void TimelineRecorder::Halve() {
  for (PidSteps& p : pids_) {
    for (size_t i = 0; i < p.packets.size(); ++i) p.packets[i / 2] = (i % 2 ? p.packets[i / 2] : 0) + p.packets[i];
    p.packets.resize((p.packets.size() + 1) / 2);
  }
  steps_ = (steps_ + 1) / 2;
  stepTicks_ *= 2;
}

uint16_t TimelineRecorder::Open(uint16_t pid) {
  pids_.push_back({pid, std::vector<uint32_t>(steps_, 0)});
  return static_cast<uint16_t>(pids_.size());
}

Timeline TimelineRecorder::Result() const {
  Timeline t{stepTicks_, steps_, pids_, moments_, momentsLeftOut_};
  std::sort(t.pids.begin(), t.pids.end(), [](const PidSteps& a, const PidSteps& b) { return a.pid < b.pid; });
  return t;
}

}  // namespace dvb::analysis
