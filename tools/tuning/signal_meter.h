#pragma once
// The dish-alignment meter of a signal watch on a terminal: a bar the terminal's width with
// the peak held as a mark, the lock at a glance, and the pitch of the finder's tone.
#include <cstdint>
#include <string>

namespace tools::tuning {

// The strongest reading, held: the mark stays kHoldMs where it was reached, then sinks
// kSinkPercentPerS toward the strength of the moment. A dish swept past its best point is
// turned back within seconds and finds the mark still there; a peak of a satellite passed
// long before fades away without a key to reset it.
class PeakHold {
 public:
  static constexpr uint64_t kHoldMs = 8000;
  static constexpr uint64_t kSinkPercentPerS = 4;

  // The mark after a reading of strengthPercent at nowMs (ms on any steady clock).
  uint8_t Update(uint8_t strengthPercent, uint64_t nowMs);

 private:
  uint8_t Mark(uint64_t nowMs) const;

  uint8_t peak_ = 0;
  uint64_t peakAtMs_ = 0;
};

struct MeterReading {
  bool locked;
  uint8_t quality;
  uint8_t strengthPercent;
  uint8_t peakPercent;
};

// One line of at most columns - 1 bytes, colour sequences counted (the last column would wrap
// the cursor on a console): "LOCK     quality 180  [###########|.....]  78%  peak  80%". The
// bar takes what the rest leaves, at least kMinBar cells; the peak's mark '|' sits in the cell
// where a bar of the peak's strength would end. With colour, LOCK is green and NO LOCK red
// (VT sequences).
std::string MeterLine(const MeterReading& reading, int columns, bool colour);
constexpr int kMinBar = 10;

// The cell, counted from 0, where a bar of strengthPercent ends in a bar of width cells; -1
// for an empty bar. Above 100 the bar is full and no more.
int BarEnd(uint8_t strengthPercent, int width);

// The finder's tone: kToneLowHz at no strength to kToneHighHz at full, rising with the
// signal; 0 (silent) without a lock, which a strength alone does not make.
constexpr unsigned kToneLowHz = 400;
constexpr unsigned kToneHighHz = 2000;
unsigned TonePitchHz(bool locked, uint8_t strengthPercent);

}  // namespace tools::tuning
