#pragma once
// Lets a stream's bytes through at a fixed bit rate, counted from the first ask: at any moment
// the bytes taken so far never run ahead of the rate. Time is passed in, in microseconds of a
// steady clock.
#include <algorithm>
#include <cstdint>

namespace sim::pacing {

class Pacer {
 public:
  explicit Pacer(uint64_t bitsPerSecond = 0) : bitsPerSecond_(bitsPerSecond) {}

  // How many of `wanted` bytes are due at nowUs: 0 while the stream is ahead of its time.
  uint32_t Due(uint64_t nowUs, uint32_t wanted) {
    if (!started_) {
      started_ = true;
      startUs_ = nowUs;
    }
    const uint64_t owed = (nowUs - startUs_) * bitsPerSecond_ / 8 / 1000000;
    return owed > taken_ ? static_cast<uint32_t>(std::min<uint64_t>(wanted, owed - taken_)) : 0;
  }
  void Took(uint32_t bytes) { taken_ += bytes; }

 private:
  uint64_t bitsPerSecond_;
  bool started_ = false;
  uint64_t startUs_ = 0;
  uint64_t taken_ = 0;
};

}  // namespace sim::pacing
