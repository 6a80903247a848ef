// The dish-alignment meter: the peak's hold and sink, the bar laid out for a terminal's width,
// and the tone's pitch.
#include <gtest/gtest.h>

#include <regex>

#include "tools/tuning/signal_meter.h"

namespace {

using tools::tuning::MeterLine;
using tools::tuning::MeterReading;
using tools::tuning::PeakHold;
using tools::tuning::kMinBar;

TEST(PeakHold, HoldsTheStrongestReadingThenSinksTowardThePresentOne) {
  // One dish swept through its best point and back, then left on a weaker one.
  struct Step {
    uint64_t atMs;
    uint8_t strength;
    uint8_t mark;
  } steps[] = {
      {100000, 50, 50},   // the first reading is the peak
      {101000, 78, 78},   // a stronger one takes its place
      {102000, 0, 78},    // the lock lost: the mark stays
      {109000, 30, 78},   // still within the hold, 8 s after the peak
      {110000, 30, 74},   // 1 s past the hold: 4 points down
      {111000, 70, 70},   // the mark sunk to a reading: that reading is the peak now
      {112000, 72, 72},
      {200000, 10, 10},   // long after, the mark has come down to the signal
      {400000, 0, 0},     // and never below nothing
  };
  PeakHold hold;
  for (const Step& s : steps) EXPECT_EQ(hold.Update(s.strength, s.atMs), s.mark) << "at " << s.atMs;
}

// The line without its colour sequences, as the eye reads it.
std::string Seen(const std::string& line) { return std::regex_replace(line, std::regex("\x1b\\[[0-9;]*m"), ""); }

TEST(MeterLine, TheBarFillsTheTerminalWithThePeakMarkedWhereItWas) {
  struct Case {
    int columns;
    uint8_t strength, peak;
    int width;  // of the bar
    int filled;
    int mark;   // the '|' cell, -1 for none
  } cases[] = {
      {100, 78, 78, 59, 46, 45},   // at its peak: the mark ends the bar
      {100, 0, 78, 59, 0, 45},     // lock lost: an empty bar, the peak still marked
      {80, 50, 90, 39, 19, 34},
      {80, 100, 100, 39, 39, 38},  // full
      {80, 255, 255, 39, 39, 38},  // the report's byte above 100 fills the bar, no more
      {80, 0, 0, 39, 0, -1},       // nothing seen yet: no mark
      {30, 50, 50, kMinBar, 5, 4},  // a narrow terminal keeps a bar to read
  };
  for (const Case& c : cases) {
    const std::string line = Seen(MeterLine({true, 180, c.strength, c.peak}, c.columns, false));
    const size_t open = line.find('['), close = line.find(']');
    ASSERT_NE(close, std::string::npos) << line;
    const std::string bar = line.substr(open + 1, close - open - 1);
    EXPECT_EQ(static_cast<int>(bar.size()), c.width) << line;
    if (c.width > kMinBar) EXPECT_EQ(static_cast<int>(line.size()), c.columns - 1) << line;
    std::string want(static_cast<size_t>(c.width), '.');
    want.replace(0, static_cast<size_t>(c.filled), static_cast<size_t>(c.filled), '#');
    if (c.mark >= 0) want[static_cast<size_t>(c.mark)] = '|';
    EXPECT_EQ(bar, want) << c.columns << " columns, strength " << int{c.strength} << ", peak " << int{c.peak};
  }
}

TEST(MeterLine, TellsTheLockAtAGlanceInColourWhereAsked) {
  const MeterReading locked{true, 180, 78, 80}, lost{false, 0, 0, 80};
  EXPECT_EQ(MeterLine(locked, 80, false).substr(0, 24), "LOCK     quality 180  [#");
  EXPECT_EQ(MeterLine(lost, 80, false).substr(0, 24), "NO LOCK  quality   0  [.");
  EXPECT_NE(MeterLine(locked, 80, false).find("]  78%  peak  80%"), std::string::npos);
  EXPECT_EQ(MeterLine(locked, 80, true).substr(0, 15), "\x1b[1;32mLOCK\x1b[0m");
  EXPECT_EQ(MeterLine(lost, 80, true).substr(0, 18), "\x1b[1;31mNO LOCK\x1b[0m");
  // A console that counts the colour's sequences as cells does not wrap the line either, and
  // the bar stands in the same place whether locked or not.
  for (int columns : {80, 100, 132}) {
    const std::string green = MeterLine(locked, columns, true), red = MeterLine(lost, columns, true);
    EXPECT_EQ(static_cast<int>(green.size()), columns - 1) << green;
    EXPECT_EQ(static_cast<int>(red.size()), columns - 1) << red;
    EXPECT_EQ(Seen(green).find('['), Seen(red).find('[')) << columns;
  }
}

TEST(TonePitch, RisesWithTheSignalAndIsSilentWithoutLock) {
  struct Case {
    bool locked;
    uint8_t strength;
    unsigned hz;
  } cases[] = {{false, 100, 0}, {false, 0, 0}, {true, 0, 400}, {true, 50, 1200}, {true, 78, 1648},
               {true, 100, 2000}, {true, 255, 2000}};
  for (const Case& c : cases) EXPECT_EQ(tools::tuning::TonePitchHz(c.locked, c.strength), c.hz) << int{c.strength};
  for (int s = 1; s <= 100; ++s) {
    EXPECT_GE(tools::tuning::TonePitchHz(true, static_cast<uint8_t>(s)),
              tools::tuning::TonePitchHz(true, static_cast<uint8_t>(s - 1)));
  }
}

}  // namespace
