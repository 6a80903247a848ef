/*
 * Draws the alignment meter line, holds the peak it marks and derives the tone's pitch. The caller
 * feeds each strength to PeakHold::Update and passes the mark it returns as peakPercent to
 * MeterLine. Bar and peak mark share one rounding, so equal percentages end in the same cell.
 */
#include "tools/tuning/signal_meter.h"

#include <algorithm>
#include <cstdio>

namespace tools::tuning {
namespace {

constexpr unsigned kFullPercent = 100;
constexpr const char* kGreen = "\x1b[1;32m";
constexpr const char* kRed = "\x1b[1;31m";
constexpr const char* kPlain = "\x1b[0m";

unsigned Clamped(uint8_t percent) { return std::min<unsigned>(percent, kFullPercent); }

// BarEnd gives -1 to width - 1, so both fill counts stay at zero or above. The mark is written
// last and replaces a '#' or '.', which leaves the bar's length unchanged.
std::string Bar(uint8_t strengthPercent, uint8_t peakPercent, int width) {
  const int end = BarEnd(strengthPercent, width);
  std::string bar(static_cast<size_t>(end + 1), '#');
  bar.append(static_cast<size_t>(width - end - 1), '.');
  const int mark = BarEnd(peakPercent, width);
  if (mark >= 0) bar[static_cast<size_t>(mark)] = '|';
  return bar;
}

}  // namespace

// A peak of 80 reads 80 for 8 s; at 10 s it has sunk for 2 s at 4 per second and reads 72. The
// subtraction is unsigned, so nowMs must not run backwards.
uint8_t PeakHold::Mark(uint64_t nowMs) const {
  const uint64_t held = nowMs - peakAtMs_;
  if (held <= kHoldMs) return peak_;
  const uint64_t sunk = (held - kHoldMs) * kSinkPercentPerS / 1000;
  return sunk >= peak_ ? 0 : static_cast<uint8_t>(peak_ - sunk);
}

// The reading is compared with the sunken mark, not the stored peak, so 75 becomes the new peak
// once 80 has sunk to 72. An equal reading restarts the hold.
uint8_t PeakHold::Update(uint8_t strengthPercent, uint64_t nowMs) {
  if (strengthPercent >= Mark(nowMs)) {
    peak_ = strengthPercent;
    peakAtMs_ = nowMs;
  }
  return Mark(nowMs);
}

// Rounds down: 78% of 20 cells is 15 cells, ending in cell 14, while 3% fills none and gives -1.
int BarEnd(uint8_t strengthPercent, int width) {
  return static_cast<int>(Clamped(strengthPercent) * static_cast<unsigned>(width) / kFullPercent) - 1;
}

std::string MeterLine(const MeterReading& r, int columns, bool colour) {
  const char* label = r.locked ? "LOCK" : "NO LOCK";
  char head[32];
  std::snprintf(head, sizeof head, "  quality %3u  [", r.quality);
  char tail[40];
  std::snprintf(tail, sizeof tail, "] %3u%%  peak %3u%%", r.strengthPercent, r.peakPercent);
  std::string text = colour ? std::string(r.locked ? kGreen : kRed) + label + kPlain : label;
  // "NO LOCK" is the longest label: both take its width, so the bar does not move.
  text.append(7 - std::string(label).size(), ' ');
  // The colour's sequences count too: Wine's console takes them for cells and wraps the line
  // where they would make it wider than the window.
  const int fixed = static_cast<int>(text.size() + std::string(head).size() + std::string(tail).size());
  // On a narrow window kMinBar wins, and the line may then be longer than columns - 1.
  const int width = std::max(kMinBar, columns - 1 - fixed);
  return text + head + Bar(r.strengthPercent, r.peakPercent, width) + tail;
}

// Linear between the two pitches: 50% gives 400 + 50 * 1600 / 100 = 1200 Hz.
unsigned TonePitchHz(bool locked, uint8_t strengthPercent) {
  if (!locked) return 0;
  return kToneLowHz + Clamped(strengthPercent) * (kToneHighHz - kToneLowHz) / kFullPercent;
}

}  // namespace tools::tuning
