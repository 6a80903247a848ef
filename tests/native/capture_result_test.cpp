// A capture's result as it is told: its stream's summary (every PID with its kind, rate,
// errors and program; the programs kept) in text and JSON, and with --analyse the analyser's
// report in both, as `analyse` tells it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dvb/analysis/analyser.h"
#include "dvb/ts/packet.h"
#include "tools/analysis/analysis_report.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/stream_summary.h"
#include "tools/stream/ts_stats.h"
#include "tools/trellhost/capture_result.h"
#include "sim/models/satellite/ts_generator.h"
#include "tests/native/two_program_sky.h"

namespace {

// A capture's record as the command fills it, of the statistics and map given.
trellhost::CaptureResult ResultOf(const tools::stream::TsStats& stats, const tools::stream::StreamMap& map,
                                  double seconds, double firstPacketMs, const std::string& stopped) {
  trellhost::CaptureResult r;
  r.out = "x.ts";
  r.seconds = seconds;
  r.firstPacketMs = firstPacketMs;
  r.stopped = stopped;
  r.stream = tools::stream::SummaryOf(stats, map, seconds);
  return r;
}

TEST(CaptureResult, EveryPidWithItsKindRateErrorsAndProgram) {
  sim::satellite::TsGenerator gen(teststream::TwoPrograms(), teststream::TwoProgramSky());
  tools::stream::TsStats stats;
  tools::stream::StreamMap map;
  uint8_t packet[188];
  for (int i = 0; i < 2000; ++i) {
    gen.NextPacket(packet);
    if (i == 1500 && dvb::ts::Pid(packet) != dvb::ts::kNullPid) continue;  // one packet lost
    stats.Add(packet);
    map.Add(packet);
  }
  const trellhost::CaptureResult result = ResultOf(stats, map, 2.0, 300, "packets");
  const nlohmann::json j = trellhost::CaptureJson(result);
  EXPECT_EQ(j["packets"], stats.packets());
  EXPECT_EQ(j["stopped"], "packets");
  uint64_t errors = 0;
  for (const auto& p : j["pids"]) {
    const uint16_t pid = p["pid"];
    EXPECT_EQ(p["kind"], map.KindOf(pid));
    if (p["packets"] == 1) {
      EXPECT_TRUE(p["kbps"].is_null()) << pid;
    } else {
      EXPECT_NEAR(p["kbps"].get<double>(), p["packets"].get<double>() * 188 * 8 / 2.0 / 1000, 0.05) << pid;
    }
    if (pid == 0x111) EXPECT_EQ(p["program"], 102);
    if (pid == 0x0000 || pid == 0x1FFF) EXPECT_TRUE(p["program"].is_null());
    errors += p["continuity_errors"].get<uint64_t>();
  }
  EXPECT_EQ(errors, stats.continuityErrors());
  ASSERT_EQ(j["programs"].size(), 2u);
  EXPECT_EQ(j["programs"][1]["number"], 102);
  EXPECT_EQ(j["programs"][1]["name"], "Trell Two");
  EXPECT_EQ(j["programs"][1]["provider"], "Trell");
  const std::string text = trellhost::CaptureText(result);
  EXPECT_NE(text.find("  0x0111  video"), std::string::npos) << text;
  EXPECT_NE(text.find("program 102: \"Trell Two\", PMT 0x0110, video 0x0111, audio 0x0112"), std::string::npos)
      << text;

  // A capture of one PID: the whole stream's tables still say what it is, and only its
  // program is listed.
  tools::stream::TsStats one;
  sim::satellite::TsGenerator again(teststream::TwoPrograms(), teststream::TwoProgramSky());
  for (int i = 0; i < 2000; ++i) {
    again.NextPacket(packet);
    if (dvb::ts::Pid(packet) == 0x111) one.Add(packet);
  }
  const nlohmann::json o = trellhost::CaptureJson(ResultOf(one, map, 2.0, 300, "packets"));
  ASSERT_EQ(o["pids"].size(), 1u);
  EXPECT_EQ(o["pids"][0]["kind"], "video");
  ASSERT_EQ(o["programs"].size(), 1u);
  EXPECT_EQ(o["programs"][0]["number"], 102);
}

// What the summary says is what was measured: times to the millisecond, and no rate where one
// packet or a capture too short to time gives nothing to divide.
TEST(CaptureResult, TellsTimesAsMeasuredAndNoRateWithoutASpan) {
  sim::satellite::TsGenerator gen(teststream::TwoPrograms(), teststream::TwoProgramSky());
  tools::stream::TsStats stats;
  tools::stream::StreamMap map;
  uint8_t packet[188];
  for (int i = 0; i < 300; ++i) {
    gen.NextPacket(packet);
    stats.Add(packet);
    map.Add(packet);
  }
  struct Case {
    double seconds;
    bool rated;
  } cases[] = {{0.0, false}, {0.004, false}, {0.01, true}, {1.2345678, true}};
  for (const Case& c : cases) {
    const trellhost::CaptureResult result = ResultOf(stats, map, c.seconds, 300.6901000000071, "seconds");
    const nlohmann::json j = trellhost::CaptureJson(result);
    EXPECT_EQ(j["first_packet_ms"].dump(), "301") << c.seconds;
    EXPECT_EQ(j["seconds"].get<double>(), std::round(c.seconds * 1000) / 1000) << c.seconds;
    for (const auto& p : j["pids"]) {
      const bool rated = c.rated && p["packets"].get<uint64_t>() >= 2;
      EXPECT_EQ(!p["kbps"].is_null(), rated) << c.seconds << " PID " << p["pid"];
    }
    const std::string text = trellhost::CaptureText(result);
    EXPECT_EQ(text.find("inf") == std::string::npos && text.find("nan") == std::string::npos, true) << text;
  }
  EXPECT_EQ(trellhost::CaptureJson(ResultOf(stats, map, 1.2345678, 300, "seconds"))["seconds"].dump(), "1.235");
}

// With an analysis, the summary carries it whole: in JSON the object `analyse --json` gives,
// in text the checks that found something in `analyse`'s words and the verdict; without one,
// the summary is as it was.
TEST(CaptureResult, CarriesTheAnalysisAsAnalyseTellsIt) {
  sim::satellite::TsGenerator gen(teststream::TwoPrograms(), teststream::TwoProgramSky());
  tools::stream::TsStats stats;
  tools::stream::StreamMap map;
  dvb::analysis::Analyser analyser;
  uint8_t packet[188];
  bool skipped = false;
  for (int i = 0; i < 3000; ++i) {
    gen.NextPacket(packet);
    if (i >= 1500 && !skipped && dvb::ts::Pid(packet) != dvb::ts::kNullPid) {
      dvb::ts::PutCounter(packet, static_cast<uint8_t>((packet[3] + 1) & 0x0F));  // a packet lost before it
      skipped = true;
    }
    stats.Add(packet);
    map.Add(packet);
    analyser.Add(packet);
  }
  analyser.Finish();
  trellhost::CaptureResult plain = ResultOf(stats, map, 1.0, 300, "packets");
  trellhost::CaptureResult analysed = plain;
  analysed.analysis = analyser.Result();
  const dvb::analysis::Finding& lost = analysed.analysis->of(dvb::analysis::Check::kContinuityCountError);
  ASSERT_EQ(lost.count, 1u);
  ASSERT_EQ(lost.pids.size(), 1u);
  const uint16_t faulty = lost.pids[0];

  const nlohmann::json j = trellhost::CaptureJson(analysed);
  EXPECT_EQ(j["analysis"], tools::analysis::AnalysisJson("x.ts", *analysed.analysis));
  EXPECT_EQ(j["analysis"]["passes"], false);
  EXPECT_FALSE(trellhost::CaptureJson(plain).contains("analysis"));
  nlohmann::json withoutAnalysis = j;
  withoutAnalysis.erase("analysis");
  EXPECT_EQ(withoutAnalysis, trellhost::CaptureJson(plain));

  const std::string text = trellhost::CaptureText(analysed);
  const std::string checks = tools::analysis::ChecksText(*analysed.analysis, false);
  EXPECT_NE(text.find(checks), std::string::npos) << text;
  char pid[8];
  std::snprintf(pid, sizeof pid, "0x%04X", faulty);
  EXPECT_NE(checks.find(std::string("PIDs ") + pid), std::string::npos) << checks;
  EXPECT_EQ(checks.rfind("1 Continuity_count_error ", 0), 0u) << checks;
  EXPECT_NE(checks.find("fails: first-priority errors\n"), std::string::npos) << checks;
  EXPECT_EQ(trellhost::CaptureText(plain).find("analysis"), std::string::npos);
  EXPECT_EQ(text.substr(0, trellhost::CaptureText(plain).size()), trellhost::CaptureText(plain));
}

}  // namespace
