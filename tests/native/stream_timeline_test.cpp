// The analyser's timeline: packets counted in the step of their stream time, steps doubled
// as a long stream goes on without losing a packet, and each fault at the moment it came.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "dvb/analysis/analyser.h"
#include "dvb/analysis/timeline.h"
#include "dvb/ts/packet.h"
#include "sim/models/satellite/transponder_table.h"
#include "sim/models/satellite/ts_generator.h"

namespace {

using dvb::analysis::Check;
using dvb::analysis::Milliseconds;

uint64_t Sum(const std::vector<uint32_t>& v) { return std::accumulate(v.begin(), v.end(), uint64_t{0}); }

TEST(StreamTimeline, LongStreamsKeepFewStepsAndEveryPacket) {
  // One packet of PID 0x100 every 10 ms and one of 0x200 every 50 ms, for each length.
  const struct {
    double seconds;
    uint64_t stepMs;
  } cases[] = {{3, 100}, {40, 100}, {41, 200}, {100, 400}, {3600, 12800}};
  for (const auto& c : cases) {
    dvb::analysis::TimelineRecorder r;
    uint64_t a = 0;  // each PID's packets so far, as its reader counts them
    uint64_t b = 0;
    const auto soFar = [&](uint16_t pid) { return pid == 0x100 ? a : b; };
    const uint64_t packets = static_cast<uint64_t>(c.seconds * 100);
    const double ticksPerPacket = static_cast<double>(Milliseconds(10));
    for (uint64_t n = 0; n < packets; ++n) {
      if (r.StepEnds(n)) r.NextStep(n, ticksPerPacket, soFar);
      if (a++ == 0) r.Open(0x100);
      if (n % 5 == 0 && b++ == 0) r.Open(0x200);
    }
    const dvb::analysis::Timeline t = r.Result(soFar);
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(t.stepTicks, Milliseconds(c.stepMs));
    EXPECT_LE(t.steps, dvb::analysis::kMostSteps);
    ASSERT_EQ(t.pids.size(), 2u);
    EXPECT_EQ(t.pids[0].pid, 0x100);
    EXPECT_EQ(Sum(t.pids[0].packets), packets);
    EXPECT_EQ(Sum(t.pids[1].packets), (packets + 4) / 5);
    ASSERT_EQ(t.pids[0].packets.size(), t.steps);
    // Every step but the last holds a step's worth: none counted in its neighbour's.
    for (size_t i = 0; i + 1 < t.steps; ++i) ASSERT_EQ(t.pids[0].packets[i], c.stepMs / 10) << "step " << i;
  }
}

constexpr double kPacketsPerSecond = 2000 * 1000.0 / (dvb::ts::kPacketSize * 8);

// Three seconds of one program at 2 Mbit/s.
std::vector<uint8_t> Generated() {
  sim::satellite::Transponder t{};
  t.frequencyMHz = 11778;
  t.symbolRateKsps = 27500;
  t.port = 1;
  t.bitRateKbps = 2000;
  t.programs.push_back({1, 0x100, 0x101, 0x102, "Trell Eins", "Trell"});
  sim::satellite::SatelliteTable sky;
  sky.transponders.push_back(t);
  sim::satellite::TsGenerator gen(t, sky);
  std::vector<uint8_t> s(static_cast<size_t>(3 * kPacketsPerSecond) * dvb::ts::kPacketSize);
  for (size_t i = 0; i < s.size(); i += dvb::ts::kPacketSize) gen.NextPacket(&s[i]);
  return s;
}

// The rate given (the default, 38 Mbit/s) is far from the stream's: the first PCRs correct it
// before the first step ends, so no step holds another's packets.
TEST(StreamTimeline, TheFirstStepsFollowTheRateThePcrsGive) {
  const std::vector<uint8_t> s = Generated();
  dvb::analysis::Analyser a;
  for (size_t i = 0; i < s.size(); i += dvb::ts::kPacketSize) a.Add(&s[i]);
  a.Finish();
  const dvb::analysis::Timeline tl = a.Result().timeline;
  ASSERT_EQ(tl.steps, 30u);
  const auto video = std::find_if(tl.pids.begin(), tl.pids.end(), [](const auto& p) { return p.pid == 0x101; });
  ASSERT_NE(video, tl.pids.end());
  const double perStep = static_cast<double>(Sum(video->packets)) / static_cast<double>(tl.steps);
  for (size_t i = 0; i + 1 < tl.steps; ++i) EXPECT_NEAR(video->packets[i], perStep, perStep / 2) << "step " << i;
}

TEST(StreamTimeline, AFaultIsMarkedWhenItCame) {
  std::vector<uint8_t> s = Generated();
  const double perSecond = kPacketsPerSecond;
  // An audio packet from 1.5 s on lost (its counter skipped), the sync bytes at 2.2 s wrong.
  size_t lost = static_cast<size_t>(1.5 * perSecond);
  while (dvb::ts::Pid(&s[lost * dvb::ts::kPacketSize]) != 0x102) ++lost;
  uint8_t* p = &s[lost * dvb::ts::kPacketSize];
  p[3] = static_cast<uint8_t>((p[3] & 0xF0) | ((p[3] + 1) & 0x0F));
  for (size_t i = 0; i < s.size() / dvb::ts::kPacketSize; ++i) {
    if (dvb::ts::Pid(&s[i * dvb::ts::kPacketSize]) == 0x102 && i > lost) {
      uint8_t* q = &s[i * dvb::ts::kPacketSize];
      q[3] = static_cast<uint8_t>((q[3] & 0xF0) | ((q[3] + 1) & 0x0F));
    }
  }
  const size_t broken = static_cast<size_t>(2.2 * perSecond);
  s[broken * dvb::ts::kPacketSize] = 0x46;
  s[(broken + 1) * dvb::ts::kPacketSize] = 0x46;

  dvb::analysis::Options o;
  o.bitRate = 2000 * 1000;
  dvb::analysis::Analyser a(o);
  for (size_t i = 0; i < s.size(); i += dvb::ts::kPacketSize) a.Add(&s[i]);
  a.Finish();
  const dvb::analysis::Report r = a.Result();
  const dvb::analysis::Timeline& tl = r.timeline;
  EXPECT_EQ(tl.stepTicks, Milliseconds(100));
  EXPECT_EQ(tl.steps, 30u);
  for (const dvb::analysis::PidFigures& f : r.pids) {
    const auto steps = std::find_if(tl.pids.begin(), tl.pids.end(), [&](const auto& p) { return p.pid == f.pid; });
    if (f.packets == 0) continue;
    ASSERT_NE(steps, tl.pids.end()) << f.pid;
    EXPECT_EQ(Sum(steps->packets), f.packets) << f.pid;
  }
  const auto at = [&](Check c) {
    const auto m = std::find_if(tl.moments.begin(), tl.moments.end(), [&](const auto& x) { return x.check == c; });
    return m == tl.moments.end() ? -1.0 : static_cast<double>(m->ticks) / dvb::analysis::kClockHz;
  };
  EXPECT_NEAR(at(Check::kContinuityCountError), static_cast<double>(lost) / perSecond, 0.01);
  EXPECT_NEAR(at(Check::kTsSyncLoss), static_cast<double>(broken + 1) / perSecond, 0.01);
  const auto cc = std::find_if(tl.moments.begin(), tl.moments.end(), [](const auto& x) { return x.check == Check::kContinuityCountError; });
  ASSERT_NE(cc, tl.moments.end());
  EXPECT_EQ(cc->pid, 0x102);
}

}  // namespace
