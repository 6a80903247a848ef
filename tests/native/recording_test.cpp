// A recorded stream as a transponder of the simulated sky plays it: the tp-file line, where the
// file's packets start, the rate its PCRs give, the loop a receiver sees no joint in, and the
// files that cannot be played.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dvb/analysis/analyser.h"
#include "dvb/ts/continuity.h"
#include "dvb/ts/packet.h"
#include "dvb/ts/pcr.h"
#include "sim/models/recording/packet_alignment.h"
#include "sim/models/recording/recording_file.h"
#include "sim/models/recording/recording_player.h"
#include "sim/models/recording/stream_rate.h"
#include "sim/models/satellite/lock_rule.h"
#include "sim/models/satellite/recorded_sky.h"
#include "sim/models/satellite/transponder_feed.h"
#include "sim/models/satellite/transponder_table.h"
#include "sim/models/satellite/ts_generator.h"

namespace {

namespace fs = std::filesystem;
namespace rec = sim::recording;
namespace sat = sim::satellite;
using Bytes = std::vector<uint8_t>;

constexpr size_t kPacket = dvb::ts::kPacketSize;
constexpr uint32_t kBitRateKbps = 2000;

// A second of one generated program at 2 Mbit/s: PCRs on 0x101, null packets between.
Bytes Generated(size_t packets = kBitRateKbps * 1000 / (kPacket * 8)) {
  sat::Transponder t{};
  t.frequencyMHz = 11778;
  t.symbolRateKsps = 27500;
  t.port = 1;
  t.bitRateKbps = kBitRateKbps;
  t.programs.push_back({1, 0x100, 0x101, 0x102, "Trell Eins", "Trell"});
  sat::SatelliteTable sky;
  sky.transponders.push_back(t);
  sat::TsGenerator gen(t, sky);
  Bytes s(packets * kPacket);
  for (size_t i = 0; i < s.size(); i += kPacket) gen.NextPacket(&s[i]);
  return s;
}

// A packet of PID 0x100 whose adaptation field carries the PCR given.
void PutPcrPacket(uint8_t* p, uint64_t pcr, uint16_t pid = 0x100) {
  std::fill(p, p + kPacket, 0xFF);
  dvb::ts::PutHeader(p, pid, false, 0);
  // Set after PutHeader, since it replaces the header's fourth byte: no payload, and a continuity
  // counter of 0.
  p[3] = 0x20;  // adaptation field only
  // The field's length leaves out the 4 header bytes and the length byte itself: 188 - 5 = 183, so
  // it fills the packet.
  p[4] = 183;
  // Replaces the 0xFF of the fill, which would have set every flag, the discontinuity indicator
  // among them.
  p[5] = dvb::ts::kPcrFlag;
  dvb::ts::PutPcr(p + dvb::ts::kPcrOffset, pcr);
}

void PutNullPacket(uint8_t* p) {
  std::fill(p, p + kPacket, 0xFF);
  dvb::ts::PutHeader(p, dvb::ts::kNullPid, false, 0);
}

// Gives each test a folder of its own under the system's temporary one, named after the test so
// that two tests do not meet in it. It is emptied before the test as well as after, because a run
// that was broken off leaves its files behind.
class RecordingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("recording_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Names are UTF-8, with accents in some tests, so they go through u8path instead of the
  // platform's narrow encoding. The stream is a temporary that closes at the end of its statement,
  // so the file is complete when the path is returned.
  std::string Write(const std::string& name, const Bytes& bytes) {
    const fs::path path = folder_ / fs::u8path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    return path.u8string();
  }
  // Ends in a slash because a bare file name is appended to it.
  std::string Dir() const { return folder_.u8string() + "/"; }

  fs::path folder_;
};

TEST(RecordedTransponderLine, IsParsedBesideGeneratedOnes) {
  // The path is the rest of the line, inner blanks included, up to the comment and without the
  // blanks before it. None of these files exists: parsing a line does not open its recording.
  const sat::ParseResult r = sat::ParseSatelliteTable(
      "lnb 1 universal\n"
      "tp 11778 V 27500 1 200 180 4000 101:0x100:0x101:0x102\n"
      "tp-file 11470 H 27500 1 180 160 fec=5/6 Récits d'été/прямой эфир.ts   # a recording\n"
      "tp-file 12000 V 22000 1 150 140 b.ts\n");
  ASSERT_FALSE(r.fault) << r.fault->text;
  ASSERT_EQ(r.table.transponders.size(), 3u);
  EXPECT_FALSE(r.table.transponders[0].recording);
  const sat::Transponder& t = r.table.transponders[1];
  ASSERT_TRUE(t.recording);
  EXPECT_EQ(t.recording->path, "Récits d'été/прямой эфир.ts");
  // Counted from 1 with the lnb line included; OpenRecordings reports its problems by such line
  // numbers.
  EXPECT_EQ(t.recording->line, 3);
  EXPECT_EQ(t.frequencyMHz, 11470u);
  EXPECT_EQ(t.polarization, sat::Polarization::Horizontal);
  EXPECT_EQ(t.symbolRateKsps, 27500u);
  EXPECT_EQ(t.strength, 180);
  EXPECT_EQ(t.quality, 160);
  EXPECT_EQ(t.fec, sat::InnerFec::R5_6);
  EXPECT_TRUE(t.programs.empty());
  // No word of the line gives this id; the second transponder of the table gets 2.
  EXPECT_EQ(t.transportStreamId, 2);
  EXPECT_EQ(r.table.transponders[2].recording->path, "b.ts");
  EXPECT_EQ(r.table.transponders[2].fec, sat::InnerFec::Auto);
}

TEST(RecordedTransponderLine, SaysWhatIsWrong) {
  struct Case {
    const char* line;
    const char* error;
  };
  // In the second row fec=5/6 is taken as the option, not as a file name, so the path is what is
  // missing.
  const Case cases[] = {
      {"tp-file 11470 H 27500 1 180 160", "missing recording path"},
      {"tp-file 11470 H 27500 1 180 160 fec=5/6", "missing recording path"},
      {"tp-file 11470 H 27500 1 180 160 fec=5/7 a.ts", "fec '5/7' is not one of"},
      {"tp-file 11470 X 27500 1 180 160 a.ts", "polarization 'X' is not H or V"},
  };
  for (const Case& c : cases) {
    const sat::ParseResult r = sat::ParseSatelliteTable(std::string("lnb 1 universal\n") + c.line + "\n");
    ASSERT_TRUE(r.fault) << c.line;
    EXPECT_EQ(r.fault->line, 2) << c.line;
    EXPECT_NE(r.fault->text.find(c.error), std::string::npos) << c.line << ": " << r.fault->text;
  }
  // Its programs are the file's: a service line has none to name.
  const sat::ParseResult named = sat::ParseSatelliteTable("tp-file 11470 H 27500 1 180 160 a.ts\nservice 1 X\n");
  // The tp-file line is good by itself; the fault belongs to the service line after it.
  ASSERT_TRUE(named.fault);
  EXPECT_EQ(named.fault->line, 2);
}

TEST(PacketAlignment, FindsTheFirstWholePacket) {
  const Bytes stream = Generated(20);
  struct Case {
    const char* name;
    Bytes lead;  // bytes before the stream
    std::optional<size_t> start;
  };
  // The expected start is the length of the lead. In the last row 0x47 stands at offsets 1 and 3
  // too, so a search that stops at the first such byte would answer 1 instead of 5.
  const Case cases[] = {
      {"aligned", {}, 0},
      {"a cut packet first", Bytes(stream.end() - 57, stream.end()), 57},
      {"garbage holding a stray sync byte", Bytes{0x00, 0x47, 0x12, 0x47, 0x99}, 5},
  };
  for (const Case& c : cases) {
    Bytes bytes = c.lead;
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    EXPECT_EQ(rec::FindPacketStart(bytes.data(), bytes.size()), c.start) << c.name;
  }
  Bytes text(4000, 'a');
  EXPECT_EQ(rec::FindPacketStart(text.data(), text.size()), std::nullopt);
  // One whole packet is enough, although no second sync byte follows to confirm it.
  Bytes one(stream.begin(), stream.begin() + kPacket);
  EXPECT_EQ(rec::FindPacketStart(one.data(), one.size()), 0u) << "a single packet";
  Bytes cut(stream.begin(), stream.begin() + 100);
  EXPECT_EQ(rec::FindPacketStart(cut.data(), cut.size()), std::nullopt) << "no whole packet";
}

TEST(StreamRate, ComesFromThePcrs) {
  struct Case {
    const char* name;
    uint64_t firstPcr;
    uint64_t bitsPerSecond;
    size_t pcrEvery;  // packets; 0: no PCR at all
  };
  const Case cases[] = {
      {"constant rate", 1000, 4000000, 20},
      {"across the PCR's wrap", dvb::ts::kPcrModulus - 27000 * 5, 4000000, 20},
      {"a fast stream", 0, 38000000, 40},
      {"no PCR", 0, 0, 0},
  };
  for (const Case& c : cases) {
    Bytes s(400 * kPacket);
    for (size_t i = 0; i < 400; ++i) {
      uint8_t* p = &s[i * kPacket];
      // The test for 0 comes first because the remainder by 0 is undefined; it also keeps the row
      // without PCRs, whose rate is 0, from the division below. The first PCR is in packet 3, so
      // the bytes before it must not count towards the rate.
      if (c.pcrEvery != 0 && i % c.pcrEvery == 3) {
        // The time the packet's first byte leaves at the rate, in 27 MHz ticks.
        const uint64_t ticks = i * kPacket * 8 * dvb::ts::kPcrClockHz / c.bitsPerSecond;
        // In the second row the clock starts 135000 ticks before its wrap. Packet 3 is 30456 ticks
        // on and packet 23 is 233496, so the wrap falls between the first two PCRs.
        PutPcrPacket(p, (c.firstPcr + ticks) % dvb::ts::kPcrModulus);
      } else {
        PutNullPacket(p);
      }
    }
    const std::optional<rec::PcrRate> rate = rec::RateFromPcrs(s.data(), 400);
    // No PCR must give no rate at all, not a rate of 0, so that the caller can tell when to fall
    // back on the carrier's.
    if (c.pcrEvery == 0) {
      EXPECT_EQ(rate, std::nullopt) << c.name;
      continue;
    }
    ASSERT_TRUE(rate) << c.name;
    EXPECT_EQ(rate->pcrPid, 0x100) << c.name;
    // The ticks above are cut to whole ones, so the measured rate may be off by a few parts in a
    // million; 1e-5 allows 40 bit/s at 4 Mbit/s.
    EXPECT_NEAR(static_cast<double>(rate->bitsPerSecond), static_cast<double>(c.bitsPerSecond),
                c.bitsPerSecond * 1e-5)
        << c.name;
  }
}

TEST(StreamRate, AClockBreakIsNoMeasure) {
  // PCRs at 4 Mbit/s, then the clock starts again (announced) and once more unannounced 5 s on:
  // neither jump is counted as time the bytes took.
  Bytes s(300 * kPacket);
  uint64_t clock = 0;
  for (size_t i = 0; i < 300; ++i) {
    uint8_t* p = &s[i * kPacket];
    if (i % 20 != 0) {
      PutNullPacket(p);
      continue;
    }
    if (i == 100) clock = 0;
    // The 300 packets last about 0.11 s at 4 Mbit/s, so counting these 5 s as time they took would
    // give less than 100 kbit/s.
    if (i == 200) clock += 5 * dvb::ts::kPcrClockHz;
    PutPcrPacket(p, clock);
    // The discontinuity indicator, set after PutPcrPacket because that writes the whole flags
    // byte. The jump at packet 200 gets none and has to be recognised by its size.
    if (i == 100) p[5] |= 0x80;
    // The time of the 20 packets up to the next PCR: 30080 bits at 4 Mbit/s are 203040 ticks,
    // without a remainder.
    clock += 20 * kPacket * 8 * dvb::ts::kPcrClockHz / 4000000;
  }
  const std::optional<rec::PcrRate> rate = rec::RateFromPcrs(s.data(), 300);
  ASSERT_TRUE(rate);
  EXPECT_NEAR(static_cast<double>(rate->bitsPerSecond), 4e6, 40.0);
}

TEST(StreamRate, WithoutPcrsIsWhatTheCarrierHolds) {
  // Two bits a symbol, times the inner code rate, times 188/204 for the outer code, rounded down:
  // 27500000 * 2 * 3/4 = 41250000, and 188/204 of that is 38014705.
  EXPECT_EQ(rec::UsefulBitRate(27500000, 3, 4), 38014705u);  // the commonest Ku-band carrier
  EXPECT_EQ(rec::UsefulBitRate(22000000, 5, 6), 33790849u);
  EXPECT_EQ(rec::UsefulBitRate(3000000, 1, 2), 2764705u);
}

TEST_F(RecordingFiles, ALoopedRecordingShowsNoJoint) {
  const Bytes stream = Generated();
  Bytes file(stream.end() - 57, stream.end());  // a capture begun mid-packet
  file.insert(file.end(), stream.begin(), stream.end());
  file.insert(file.end(), stream.begin(), stream.begin() + 100);  // and cut short
  const std::string path = Write("loop.ts", file);

  const rec::RecordingCheck check = rec::CheckRecording(path);
  ASSERT_FALSE(check.fault) << check.fault->text;
  EXPECT_EQ(check.layout.start, 57u);
  const uint64_t packets = stream.size() / kPacket;
  // Neither the 57 bytes in front nor the 100 at the end count; the player loops over whole
  // packets only.
  EXPECT_EQ(check.layout.packets, packets);
  EXPECT_EQ(check.layout.pcrPid, 0x101);
  // Half a percent, 10000 bit/s, is allowed here.
  EXPECT_NEAR(static_cast<double>(check.layout.pcrBitsPerSecond), kBitRateKbps * 1000.0, kBitRateKbps * 5.0);

  rec::RecordingPlayer player(path, check.layout);
  std::map<uint16_t, dvb::ts::ContinuityTracker> counters;
  dvb::analysis::Analyser analyser;
  size_t breaks = 0;
  size_t clockBreaksAnnounced = 0;
  uint8_t packet[kPacket];
  // Three and a half passes cross the joint from last packet to first three times. The remainder
  // by the packet count below finds the recorded packet that each played one came from.
  for (uint64_t n = 0; n < 3 * packets + packets / 2; ++n) {
    ASSERT_TRUE(player.NextPacket(packet)) << n;
    const uint8_t* recorded = &stream[(n % packets) * kPacket];
    const dvb::ts::PacketView view(packet);
    if (n < packets || view.pid() == dvb::ts::kNullPid) {
      // The first pass is the file's own, and null packets are never touched.
      ASSERT_EQ(0, std::memcmp(packet, recorded, kPacket)) << n;
    } else {
      // Later passes differ at most in the counter and the discontinuity indicator.
      EXPECT_EQ(0, std::memcmp(packet, recorded, 3)) << n;
      // The low four bits are the continuity counter, which has to run on across the joint and so
      // differs from the file's.
      EXPECT_EQ(packet[3] & 0xF0, recorded[3] & 0xF0) << n;
      // Starts at byte 6 because byte 5 holds the discontinuity indicator in a packet with an
      // adaptation field. The PCR comes after it and is therefore compared: it is played as
      // recorded, and the jump back at the joint is announced instead of hidden.
      EXPECT_EQ(0, std::memcmp(packet + 6, recorded + 6, kPacket - 6)) << n;
    }
    if (view.discontinuity()) ++clockBreaksAnnounced;
    // Null packets are left out because their counter has no meaning.
    if (view.pid() != dvb::ts::kNullPid && counters[view.pid()].Step(view) == dvb::ts::Continuity::kBreak) ++breaks;
    analyser.Add(packet);
  }
  analyser.Finish();
  EXPECT_EQ(breaks, 0u);
  EXPECT_EQ(clockBreaksAnnounced, 3u) << "once at each of the three joints";
  const dvb::analysis::Report report = analyser.Result();
  EXPECT_EQ(report.of(dvb::analysis::Check::kContinuityCountError).count, 0u);
  // The clock does jump back at each joint; it is the indicator counted above that keeps the
  // analyser from taking it for an error.
  EXPECT_EQ(report.of(dvb::analysis::Check::kPcrDiscontinuityError).count, 0u);
  EXPECT_TRUE(report.PassesPriority1());
}

TEST_F(RecordingFiles, BadFilesSayWhy) {
  const Bytes stream = Generated(20);
  const std::string huge = Write("huge.ts", stream);
  // One byte over the limit, which the message rounds up to 513 MB.
  fs::resize_file(huge, rec::kMaxRecordingBytes + 1);  // sparse: nothing of it is written
  fs::create_directories(folder_ / "folder.ts");
  struct Case {
    std::string path;
    const char* error;
  };
  // The files are written while this table is built, so each exists before its row is checked.
  const Case cases[] = {
      {Dir() + "absent.ts", "not found"},
      {Write("empty.ts", {}), "empty"},
      {Write("text.ts", Bytes(5000, 'x')), "not a transport stream: no sync byte every 188 bytes"},
      {Write("short.ts", Bytes(stream.begin(), stream.begin() + 150)), "not a transport stream"},
      {huge, "513 MB, more than the 512 MB a recording may hold"},
      {Dir() + "folder.ts", "cannot be"},
  };
  for (const Case& c : cases) {
    const rec::RecordingCheck check = rec::CheckRecording(c.path);
    ASSERT_TRUE(check.fault) << c.path;
    // A search from the end limited to position 0 finds the text only at the very start, so the
    // reason has to come first in the message.
    EXPECT_EQ(check.fault->text.rfind(c.error, 0), 0u) << c.path << ": " << check.fault->text;
  }
}

TEST_F(RecordingFiles, ABadRecordingDarkensItsTransponderAlone) {
  Write("Récit.ts", Generated());
  Write("text.ts", Bytes(5000, 'x'));
  sat::ParseResult r = sat::ParseSatelliteTable(
      "lnb 1 universal\n"
      "tp-file 11778 V 27500 1 200 180 Récit.ts\n"
      "tp-file 11900 V 27500 1 200 180 text.ts\n"
      "tp-file 12100 V 27500 1 200 180 absent.ts\n"
      "tp 12300 V 27500 1 200 180 4000 101:0x100:0x101:0x102\n");
  ASSERT_FALSE(r.fault) << r.fault->text;
  // Goes on after a bad file, so both are reported, in the order of their lines. It also records
  // the outcome in the table, which FindLock and Dark read below; without this call they would not
  // know which files can be played.
  const std::vector<common::Fault> problems = sat::OpenRecordings(r.table, Dir());
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 3);
  EXPECT_EQ(problems[0].text, "recording text.ts: not a transport stream: no sync byte every 188 bytes");
  EXPECT_EQ(problems[1].line, 4);
  EXPECT_EQ(problems[1].text, "recording absent.ts: not found");

  const auto lockAt = [&](uint32_t mhz) {
    // Only the frequency changes between the calls, so a failed lock comes from the transponder
    // and not from the rest of the request.
    const sat::LockRequest request{mhz, 27500, 11700, 10600, 9750, 1, 1, 1, 1};
    // The answer is an index into the table. The last transponder is still 3, so dark ones keep
    // their places and are not removed.
    return sat::FindLock(r.table, request);
  };
  EXPECT_EQ(lockAt(11778), 0u);
  EXPECT_EQ(lockAt(11900), std::nullopt) << "no sync: the demodulator never locks";
  EXPECT_EQ(lockAt(12100), std::nullopt) << "nothing uplinked";
  EXPECT_EQ(lockAt(12300), 3u);
  EXPECT_FALSE(sat::Dark(r.table.transponders[0]));
  EXPECT_TRUE(sat::Dark(r.table.transponders[1]));
}

TEST_F(RecordingFiles, TheFeedSendsTheRecordingAtItsRate) {
  const Bytes stream = Generated();
  Write("a.ts", stream);
  sat::ParseResult r = sat::ParseSatelliteTable("lnb 1 universal\ntp-file 11778 V 27500 1 200 180 a.ts\n"
                                                "tp-file 11900 V 27500 1 200 180 fec=1/2 nulls.ts\n");
  Bytes nulls(1000 * kPacket);
  // Without a PCR in the file the rate has to come from the carrier: 27500 ksym/s at fec 1/2 hold
  // 25343137 bit/s.
  for (size_t i = 0; i < 1000; ++i) PutNullPacket(&nulls[i * kPacket]);
  Write("nulls.ts", nulls);
  ASSERT_FALSE(r.fault) << r.fault->text;
  // Both files must be on disk by now, and the rates compared below are filled in by this call.
  ASSERT_TRUE(sat::OpenRecordings(r.table, Dir()).empty());
  const sat::Transponder& t = r.table.transponders[0];
  EXPECT_NEAR(static_cast<double>(t.recording->bitsPerSecond), kBitRateKbps * 1000.0, kBitRateKbps * 5.0);
  EXPECT_EQ(r.table.transponders[1].recording->bitsPerSecond, rec::UsefulBitRate(27500000, 1, 2));

  sat::TransponderFeed feed(r.table, sat::Pace::RealTime);
  Bytes got(stream.size());
  // The first read only starts the clock: no time has passed yet, so nothing is due. The last
  // argument is the time in microseconds.
  EXPECT_EQ(feed.Read(got.data(), 1000, &t, 1, 5000000), 0u);
  // Half a second on, half a second's bytes: cut anywhere, the recording's own from its first
  // packet.
  const uint32_t n = feed.Read(got.data(), static_cast<uint32_t>(got.size()), &t, 1, 5500000);
  // Half a second's bits over 8 are a sixteenth of the rate, about 125000 bytes. That is less than
  // the buffer holds, so the pace and not the buffer sets the count, and it need not end at a
  // packet's edge.
  EXPECT_NEAR(n, t.recording->bitsPerSecond / 16, 2.0);
  EXPECT_EQ(0, std::memcmp(got.data(), stream.data(), n));
}

}  // namespace
