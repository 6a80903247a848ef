// The simulated satellite's transport streams: well formed for any reader (sync, continuity,
// tables with valid CRCs, PCRs in time), at the transponder's bit rate, and readable by ffprobe.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ts_stats.h"
#include "transponder_table.h"
#include "transponder_feed.h"
#include "ts_generator.h"

namespace {

std::vector<sat::Transponder> ShippedTransponders() {
  std::ifstream in(TRELL_SOURCE_DIR "/sim/data/transponders.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  sat::ParseResult r = sat::ParseSatelliteTable(s.str());
  EXPECT_TRUE(r.ok) << r.error;
  return r.table.transponders;
}

uint16_t Pid(const uint8_t* p) { return static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]); }
bool UnitStart(const uint8_t* p) { return (p[1] & 0x40) != 0; }

// The section a table packet starts (pointer field 0 in our streams), CRC checked.
std::vector<uint8_t> Section(const uint8_t* p) {
  const uint8_t* s = p + 5 + p[4];
  const size_t length = 3 + (((s[1] & 0x0F) << 8) | s[2]);
  EXPECT_EQ(sat::SectionCrc32(s, length), 0u) << "a section with its CRC checks to 0";
  return std::vector<uint8_t>(s, s + length);
}

// PCR of a packet in 27 MHz ticks, or -1 when it carries none.
int64_t Pcr(const uint8_t* p) {
  if (!(p[3] & 0x20) || p[4] < 7 || !(p[5] & 0x10)) return -1;
  const uint8_t* c = p + 6;
  const int64_t base = (int64_t{c[0]} << 25) | (c[1] << 17) | (c[2] << 9) | (c[3] << 1) | (c[4] >> 7);
  return base * 300 + (((c[4] & 1) << 8) | c[5]);
}

struct Seen {
  hostcore::TsStats stats;
  std::vector<uint64_t> patTimes;
  std::map<uint16_t, std::vector<uint8_t>> pmts;  // by PID
  std::vector<uint8_t> pat;
  std::map<uint16_t, std::vector<int64_t>> pcrs;  // by PID: (packet time, PCR) pairs flattened
};

Seen Generate(const sat::Transponder& t, uint64_t packets) {
  sat::TsGenerator g(t);
  Seen seen;
  uint8_t p[188];
  for (uint64_t n = 0; n < packets; ++n) {
    const uint64_t time = g.PacketTime(g.packetsMade());
    g.NextPacket(p);
    seen.stats.Add(p);
    if (Pid(p) == 0) {
      seen.patTimes.push_back(time);
      seen.pat = Section(p);
    }
    for (const sat::Program& pr : t.programs) {
      if (Pid(p) == pr.pmtPid && UnitStart(p)) seen.pmts[pr.pmtPid] = Section(p);
    }
    const int64_t pcr = Pcr(p);
    if (pcr >= 0) {
      seen.pcrs[Pid(p)].push_back(static_cast<int64_t>(time));
      seen.pcrs[Pid(p)].push_back(pcr);
    }
  }
  return seen;
}

uint64_t PacketsFor(const sat::Transponder& t, double seconds) {
  return static_cast<uint64_t>(t.bitRateKbps * 1000.0 * seconds / (188 * 8));
}

TEST(TsGenerator, EveryShippedStreamIsWellFormedAtItsBitRate) {
  for (const sat::Transponder& t : ShippedTransponders()) {
    SCOPED_TRACE(t.frequencyMHz);
    const uint64_t packets = PacketsFor(t, 3.0);
    const Seen seen = Generate(t, packets);
    EXPECT_EQ(seen.stats.syncErrors(), 0u);
    EXPECT_EQ(seen.stats.continuityErrors(), 0u);

    std::set<uint16_t> expected = {0, tsview::kNullPid};
    for (const sat::Program& p : t.programs) expected.insert({p.pmtPid, p.videoPid, p.audioPid});
    std::set<uint16_t> pids;
    for (const auto& [pid, count] : seen.stats.pidCounts()) pids.insert(pid);
    EXPECT_EQ(pids, expected);

    // Null packets fill what the programs leave: some, not most.
    const double nullShare = double(seen.stats.pidCounts().at(tsview::kNullPid)) / packets;
    EXPECT_GT(nullShare, 0.05);
    EXPECT_LT(nullShare, 0.30);

    // PAT every 100 ms; it lists every program with its PMT PID.
    ASSERT_GE(seen.patTimes.size(), 30u);
    for (size_t i = 1; i < seen.patTimes.size(); ++i) {
      EXPECT_LE(seen.patTimes[i] - seen.patTimes[i - 1], sat::kClockHz / 10 + sat::kClockHz / 100);
    }
    ASSERT_EQ(seen.pat.size(), 8 + 4 * t.programs.size() + 4);
    for (size_t i = 0; i < t.programs.size(); ++i) {
      const uint8_t* entry = seen.pat.data() + 8 + 4 * i;
      EXPECT_EQ((entry[0] << 8) | entry[1], t.programs[i].number);
      EXPECT_EQ(((entry[2] & 0x1F) << 8) | entry[3], t.programs[i].pmtPid);
    }

    for (const sat::Program& p : t.programs) {
      // PMT: PCR on the video PID, MPEG-2 video then MPEG-1 audio.
      const std::vector<uint8_t>& pmt = seen.pmts.at(p.pmtPid);
      EXPECT_EQ((pmt[3] << 8) | pmt[4], p.number);
      EXPECT_EQ(((pmt[8] & 0x1F) << 8) | pmt[9], p.videoPid);
      ASSERT_EQ(pmt.size(), 12u + 10 + 4);
      EXPECT_EQ(pmt[12], 0x02);
      EXPECT_EQ(((pmt[13] & 0x1F) << 8) | pmt[14], p.videoPid);
      EXPECT_EQ(pmt[17], 0x03);
      EXPECT_EQ(((pmt[18] & 0x1F) << 8) | pmt[19], p.audioPid);

      // PCRs at most 40 ms apart, each the time its packet leaves the multiplexer.
      const std::vector<int64_t>& pcr = seen.pcrs.at(p.videoPid);
      ASSERT_GE(pcr.size(), 2u * 75);
      for (size_t i = 0; i < pcr.size(); i += 2) {
        EXPECT_EQ(pcr[i + 1], pcr[i]);
        if (i >= 2) EXPECT_LE(pcr[i] - pcr[i - 2], int64_t{sat::kClockHz} * 40 / 1000);
      }
    }
    EXPECT_TRUE(seen.pcrs.size() == t.programs.size()) << "PCRs only on the video PIDs";
  }
}

TEST(TsGenerator, SameTransponderGivesTheSameBytes) {
  const sat::Transponder t = ShippedTransponders().at(0);
  sat::TsGenerator a(t), b(t);
  uint8_t pa[188], pb[188];
  for (int n = 0; n < 20000; ++n) {
    a.NextPacket(pa);
    b.NextPacket(pb);
    ASSERT_EQ(std::memcmp(pa, pb, 188), 0) << "packet " << n;
  }
}

std::string RunCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(TsGenerator, FfprobeFindsEveryProgramAndFfmpegDecodesIt) {
  const sat::Transponder t = ShippedTransponders().at(0);
  ASSERT_EQ(t.programs.size(), 2u);
  const std::string path = testing::TempDir() + "generated.ts";
  {
    sat::TsGenerator g(t);
    std::ofstream out(path, std::ios::binary);
    uint8_t p[188];
    for (uint64_t n = PacketsFor(t, 2.0); n > 0; --n) {
      g.NextPacket(p);
      out.write(reinterpret_cast<const char*>(p), sizeof p);
    }
  }
  const std::string probe = RunCommand(
      "ffprobe -v error -show_entries program=program_id:stream=id,codec_name,width,height,sample_rate "
      "-of compact " + path + " 2>&1");
  for (const char* want : {"program|program_id=101", "program|program_id=102",
                           "codec_name=mpeg2video|width=352|height=288|id=0x101", "codec_name=mp2|sample_rate=48000|id=0x102",
                           "codec_name=mpeg2video|width=352|height=288|id=0x111", "codec_name=mp2|sample_rate=48000|id=0x112"}) {
    EXPECT_NE(probe.find(want), std::string::npos) << "wanted " << want << " in:\n" << probe;
  }
  // Every picture and audio frame decodes without a complaint.
  EXPECT_EQ(RunCommand("ffmpeg -nostdin -v warning -i " + path + " -f null - 2>&1"), "");
  std::remove(path.c_str());
}

}  // namespace

namespace {

// The generator's bytes from a lock on, for comparison.
std::vector<uint8_t> Reference(const sat::Transponder& t, size_t bytes) {
  sat::TsGenerator g(t);
  std::vector<uint8_t> v((bytes + 187) / 188 * 188);
  for (size_t i = 0; i < v.size(); i += 188) g.NextPacket(v.data() + i);
  v.resize(bytes);
  return v;
}

TEST(TransponderFeed, NothingUnlockedThenTheStreamFromItsFirstPacketAtItsBitRate) {
  const sat::Transponder t = ShippedTransponders().at(0);  // 4000 kbit/s: 500 bytes per ms
  sat::TransponderFeed feed(sat::Pace::RealTime);
  std::vector<uint8_t> got;
  uint8_t buffer[70000];
  EXPECT_EQ(feed.Read(buffer, sizeof buffer, nullptr, 0, 0), 0u) << "unlocked";
  EXPECT_EQ(feed.Read(buffer, sizeof buffer, &t, 1, 1000000), 0u) << "nothing due at the lock itself";
  // Reads of odd sizes cut packets anywhere; the bytes still run on.
  uint64_t now = 1000000;
  for (uint32_t size : {1u, 187u, 189u, 5000u, 65536u, 3u}) {
    now += 10000;  // 10 ms: 5000 bytes due
    const uint32_t n = feed.Read(buffer, size, &t, 1, now);
    EXPECT_LE(n, size);
    got.insert(got.end(), buffer, buffer + n);
  }
  // The 65536-byte read gets only what 50 ms allow: 25000 bytes in all by then.
  EXPECT_EQ(got.size(), 25000u + 3);
  EXPECT_EQ(got, Reference(t, got.size()));
  std::vector<uint8_t> second(600000);
  EXPECT_EQ(feed.Read(second.data(), 600000, &t, 1, 2000000), 500000u - got.size()) << "one second: 500000 bytes";
}

TEST(TransponderFeed, EachLockStartsTheStreamAfreshAndUnlockStopsIt) {
  const std::vector<sat::Transponder> all = ShippedTransponders();
  sat::TransponderFeed feed(sat::Pace::Fast);
  std::vector<uint8_t> buffer(10000);
  ASSERT_EQ(feed.Read(buffer.data(), 10000, &all[0], 1, 0), 10000u) << "fast: all that is asked";
  EXPECT_EQ(buffer, Reference(all[0], 10000));
  ASSERT_EQ(feed.Read(buffer.data(), 10000, &all[0], 2, 0), 10000u);
  EXPECT_EQ(buffer, Reference(all[0], 10000)) << "a new lock on the same transponder starts over";
  ASSERT_EQ(feed.Read(buffer.data(), 10000, &all[2], 3, 0), 10000u);
  EXPECT_EQ(buffer, Reference(all[2], 10000)) << "another transponder";
  EXPECT_EQ(feed.Read(buffer.data(), 10000, nullptr, 3, 0), 0u);
  ASSERT_EQ(feed.Read(buffer.data(), 10000, &all[2], 3, 0), 10000u);
  EXPECT_EQ(buffer, Reference(all[2], 10000)) << "the lock regained after a loss starts over";
}

}  // namespace
