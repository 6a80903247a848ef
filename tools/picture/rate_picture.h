#pragma once
// A stream's bit rate over time, a step line for each PID, with the moments its faults came
// marked across the chart.
#include <string>
#include <vector>

namespace tools::picture {

struct RateLine {
  std::string label;         // "0x0101 video, Trell One"
  std::vector<double> mbps;  // one a time step, from the stream's start
};

enum class MomentKind { kContinuity, kPcr, kSyncLoss };
constexpr int kMomentKinds = 3;
extern const char* const kMomentColours[kMomentKinds];

struct RateMoment {
  double seconds = 0;
  MomentKind kind = MomentKind::kContinuity;
};

struct RatePicture {
  std::string title;
  std::string note;  // under the title: how much was left out of the picture, if anything
  double stepSeconds = 0.1;
  double durationSeconds = 0;
  std::vector<RateLine> lines;
  std::vector<RateMoment> moments;  // in stream order
};

std::string RateSvg(const RatePicture& picture);

}  // namespace tools::picture
