#include "dvb/analysis/timeline.h"

#include <algorithm>
#include <cmath>

namespace dvb::analysis {

void TimelineRecorder::Mark(uint64_t ticks, Check check, uint16_t pid) {
  if (moments_.size() == kMostMoments) {
    ++momentsLeftOut_;
    return;
  }
  moments_.push_back({ticks, check, pid});
}

// Steps with no packet between (a gap in the stream's time) are opened empty.
void TimelineRecorder::NextStep(uint64_t index, double ticksPerPacket, const PacketsSoFar& packetsSoFar) {
  const double ticks = static_cast<double>(index) * ticksPerPacket;
  const auto endIndex = [&] { return static_cast<uint64_t>(std::ceil(stepEnd_ / ticksPerPacket)); };
  if (ticks < stepEnd_) {  // the rate measured since puts the step's end later
    stepEndIndex_ = std::max(index + 1, endIndex());
    return;
  }
  for (size_t i = 0; i < pids_.size(); ++i) {
    const uint64_t now = packetsSoFar(pids_[i].pid);
    pids_[i].packets.back() += static_cast<uint32_t>(now - counted_[i]);
    counted_[i] = now;
  }
  while (ticks >= stepEnd_) {
    ++steps_;
    for (PidSteps& p : pids_) p.packets.push_back(0);
    if (steps_ > kMostSteps) Halve();
    stepEnd_ = static_cast<double>(steps_) * static_cast<double>(stepTicks_);
  }
  stepEndIndex_ = std::max(index + 1, endIndex());
}

void TimelineRecorder::RateChanged(uint64_t index, double ticksPerPacket) {
  if (stepEnd_ < 0) return;  // no step opened yet
  stepEndIndex_ = std::max(index + 1, static_cast<uint64_t>(std::ceil(stepEnd_ / ticksPerPacket)));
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
  counted_.push_back(0);
  return static_cast<uint16_t>(pids_.size());
}

Timeline TimelineRecorder::Result(const PacketsSoFar& packetsSoFar) const {
  Timeline t{stepTicks_, steps_, pids_, moments_, momentsLeftOut_};
  for (size_t i = 0; i < t.pids.size(); ++i) {
    if (steps_ > 0) t.pids[i].packets.back() += static_cast<uint32_t>(packetsSoFar(t.pids[i].pid) - counted_[i]);
  }
  std::sort(t.pids.begin(), t.pids.end(), [](const PidSteps& a, const PidSteps& b) { return a.pid < b.pid; });
  return t;
}

}  // namespace dvb::analysis
