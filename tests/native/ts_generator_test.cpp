// The simulated satellite's transport streams: well formed for any reader (sync, continuity,
// tables with valid CRCs, PCRs in time), at the transponder's bit rate, and readable by ffprobe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dvb/psi/crc.h"
#include "dvb/text/dvb_text.h"
#include "tools/stream/ts_stats.h"
#include "sim/models/satellite/transponder_table.h"
#include "sim/models/satellite/transponder_feed.h"
#include "sim/models/satellite/ts_generator.h"
#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"
#include "dvb/ts/pcr.h"

namespace {

// Makes streams with the satellite generator, takes them apart again byte by byte and compares
// what comes out with the transponder table they were made from. Generate drives one TsGenerator
// and sorts its packets into a Seen, where a SectionReader per PID rebuilds the tables and the
// PCRs are kept beside their packet times. The stream tests then read PAT, PMT, SDT and NIT at
// fixed offsets. Later tests hand a written file to ffprobe and ffmpeg, run tsgen through a shell,
// and compare TransponderFeed's reads with a fresh generator's bytes.
sim::satellite::SatelliteTable ShippedSky() {
  std::ifstream in(TRELL_SOURCE_DIR "/sim/data/transponders.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(s.str());
  EXPECT_FALSE(r.fault) << r.fault->text;
  return r.table;
}

uint16_t Pid(const uint8_t* p) { return dvb::ts::PacketView(p).pid(); }
bool UnitStart(const uint8_t* p) { return dvb::ts::PacketView(p).unitStart(); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Reads a 12-bit length whose upper four bits hold other flags: B0 15 gives 0x015, so 21.
uint16_t Low12(const uint8_t* p) { return static_cast<uint16_t>((p[0] & 0x0F) << 8 | p[1]); }

// Sections as a demultiplexer reassembles them from a PID's packets, each CRC checked.
class SectionReader {
 public:
  // A unit start replaces whatever was collected and later packets of the PID append to it until
  // the length is reached. Packets seen before the first unit start, or after a finished section,
  // are ignored until the next one.
  void Add(const uint8_t* p) {
    if (UnitStart(p)) {
      EXPECT_EQ(p[4], 0) << "our sections start right after the pointer field";
      // The packet header is taken as four bytes with no adaptation field, so the pointer field is
      // at 4 and the section begins after the bytes it skips.
      partial_.assign(p + 5 + p[4], p + 188);
    } else if (!partial_.empty()) {
      partial_.insert(partial_.end(), p + 4, p + 188);
    }
    // The length stands in the section's second and third byte. An empty buffer, as before the
    // first unit start, leaves here too.
    if (partial_.size() < 3) return;
    // The length field counts what follows its own three bytes. A PAT for two programs has 21
    // there and is 24 bytes in all.
    const size_t length = 3 + Low12(&partial_[1]);
    if (partial_.size() < length) return;
    EXPECT_EQ(dvb::psi::SectionCrc32(partial_.data(), length), 0u) << "a section with its CRC checks to 0";
    // Everything behind the section up to the packet's end has to be 0xFF, so a second section
    // packed into the same packet would fail here.
    EXPECT_TRUE(std::all_of(partial_.begin() + length, partial_.end(), [](uint8_t b) { return b == 0xFF; }))
        << "stuffing after the section";
    sections.emplace_back(partial_.begin(), partial_.begin() + length);
    partial_.clear();
  }
  std::vector<std::vector<uint8_t>> sections;

 private:
  std::vector<uint8_t> partial_;
};

// The last whole repetition of a table: its sections numbered 0 to the last one.
std::vector<std::vector<uint8_t>> LastTable(const std::vector<std::vector<uint8_t>>& sections) {
  if (sections.empty()) return {};
  // Byte 7 of a section is the number of the last section, counted from 0, so a value of 1 means
  // two sections. The last that many are taken, which means the run has to end behind a whole
  // table: stopping between two sections would put number 1 first and fail the check below.
  const size_t count = sections.back()[7] + 1u;
  if (sections.size() < count) return {};
  std::vector<std::vector<uint8_t>> table(sections.end() - static_cast<std::ptrdiff_t>(count), sections.end());
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(table[i][6], i) << "section number";
  return table;
}

// PCR of a packet in 27 MHz ticks, or -1 when it carries none.
int64_t Pcr(const uint8_t* p) {
  // A PCR stays far below the range of int64_t, so the cast leaves -1 free to mean none.
  const std::optional<uint64_t> pcr = dvb::ts::PacketPcr(p);
  return pcr ? static_cast<int64_t>(*pcr) : -1;
}

// What one run of the generator showed. Times and PCRs both count the same clock, so they can be
// compared directly.
struct Seen {
  tools::stream::TsStats stats;
  std::vector<uint64_t> patTimes;
  std::map<uint16_t, SectionReader> tables;       // by PID
  std::map<uint16_t, std::vector<int64_t>> pcrs;  // by PID: (packet time, PCR) pairs flattened
  // Looking up a PID that never came adds an empty reader and gives an empty table, which the
  // callers' size checks catch. That insertion is why the method cannot be const.
  std::vector<std::vector<uint8_t>> Last(uint16_t pid) { return LastTable(tables[pid].sections); }
};

// Picks the packets whose payload holds sections. Video and audio packets have to stay out, since
// SectionReader would take their payload for a section with a length and a CRC.
bool IsTablePid(const sim::satellite::Transponder& t, uint16_t pid) {
  if (pid == dvb::psi::kPatPid || pid == dvb::psi::kNitPid || pid == dvb::psi::kSdtPid) return true;
  return std::any_of(t.programs.begin(), t.programs.end(), [&](const sim::satellite::Program& p) { return p.pmtPid == pid; });
}

Seen Generate(const sim::satellite::Transponder& t, const sim::satellite::SatelliteTable& sky, uint64_t packets) {
  sim::satellite::TsGenerator g(t, sky);
  Seen seen;
  uint8_t p[188];
  for (uint64_t n = 0; n < packets; ++n) {
    // Taken before NextPacket, so that it is the time of the packet about to be made and not of
    // the one after it. The PCR check demands exact equality with it.
    const uint64_t time = g.PacketTime(g.packetsMade());
    g.NextPacket(p);
    seen.stats.Add(p);
    // Byte 6 of the section is its number. Counting number 0 alone gives one time per repetition,
    // even for a PAT of several sections.
    if (Pid(p) == dvb::psi::kPatPid && UnitStart(p) && p[5 + 6] == 0) seen.patTimes.push_back(time);
    if (IsTablePid(t, Pid(p))) seen.tables[Pid(p)].Add(p);
    const int64_t pcr = Pcr(p);
    if (pcr >= 0) {
      // Pairs go in as time, then PCR, so even indexes hold times and odd ones PCRs.
      seen.pcrs[Pid(p)].push_back(static_cast<int64_t>(time));
      seen.pcrs[Pid(p)].push_back(pcr);
    }
  }
  return seen;
}

// Whole packets that fit the time, rounded down: 4000 kbit/s for 3 seconds is 12,000,000 bits, and
// at 1504 bits a packet that makes 7978.
uint64_t PacketsFor(const sim::satellite::Transponder& t, double seconds) {
  return static_cast<uint64_t>(t.bitRateKbps * 1000.0 * seconds / (188 * 8));
}

TEST(TsGenerator, EveryShippedStreamIsWellFormedAtItsBitRate) {
  const sim::satellite::SatelliteTable sky = ShippedSky();
  for (const sim::satellite::Transponder& t : sky.transponders) {
    SCOPED_TRACE(t.frequencyMHz);
    // Three seconds hold 30 PATs at 100 ms and 75 PCRs at 40 ms, the counts demanded further down.
    const uint64_t packets = PacketsFor(t, 3.0);
    Seen seen = Generate(t, sky, packets);
    EXPECT_EQ(seen.stats.syncErrors(), 0u);
    EXPECT_EQ(seen.stats.continuityErrors(), 0u);

    // Compared for equality, so a PID that is missing and one that nobody declared both fail.
    std::set<uint16_t> expected = {dvb::psi::kPatPid, dvb::psi::kNitPid, dvb::psi::kSdtPid, dvb::ts::kNullPid};
    for (const sim::satellite::Program& p : t.programs) expected.insert({p.pmtPid, p.videoPid, p.audioPid});
    std::set<uint16_t> pids;
    for (const auto& [pid, count] : seen.stats.pidCounts()) pids.insert(pid);
    EXPECT_EQ(pids, expected);

    // Null packets fill what the programs leave: some, not most.
    const double nullShare = double(seen.stats.pidCounts().at(dvb::ts::kNullPid)) / packets;
    EXPECT_GT(nullShare, 0.05);
    EXPECT_LT(nullShare, 0.30);

    // PAT every 100 ms; it lists every program with its PMT PID.
    ASSERT_GE(seen.patTimes.size(), 30u);
    for (size_t i = 1; i < seen.patTimes.size(); ++i) {
      // Leaves a tenth of slack: two PATs may start up to 110 ms apart.
      EXPECT_LE(seen.patTimes[i] - seen.patTimes[i - 1], sim::satellite::kClockHz / 10 + sim::satellite::kClockHz / 100);
    }
    // The PAT names the NIT's PID (program 0), then every program with its PMT PID.
    const std::vector<std::vector<uint8_t>> pat = seen.Last(dvb::psi::kPatPid);
    ASSERT_EQ(pat.size(), 1u);
    // Eight header bytes, four for each program and for the NIT's entry, four of CRC. Two programs
    // give 8 + 12 + 4 = 24.
    ASSERT_EQ(pat[0].size(), 8 + 4 * (t.programs.size() + 1) + 4);
    EXPECT_EQ(U16(&pat[0][3]), t.transportStreamId);
    EXPECT_EQ(U16(&pat[0][8]), 0);
    EXPECT_EQ(U16(&pat[0][10]) & 0x1FFF, dvb::psi::kNitPid);
    for (size_t i = 0; i < t.programs.size(); ++i) {
      // The NIT's entry fills bytes 8 to 11, so the programs begin at 12. The mask on the PID
      // drops the three reserved bits above it.
      const uint8_t* entry = pat[0].data() + 12 + 4 * i;
      EXPECT_EQ(U16(entry), t.programs[i].number);
      EXPECT_EQ(U16(entry + 2) & 0x1FFF, t.programs[i].pmtPid);
    }

    for (const sim::satellite::Program& p : t.programs) {
      // PMT: PCR on the video PID, MPEG-2 video then MPEG-1 audio.
      const std::vector<std::vector<uint8_t>> pmts = seen.Last(p.pmtPid);
      ASSERT_EQ(pmts.size(), 1u);
      const std::vector<uint8_t>& pmt = pmts[0];
      EXPECT_EQ((pmt[3] << 8) | pmt[4], p.number);
      EXPECT_EQ(((pmt[8] & 0x1F) << 8) | pmt[9], p.videoPid);
      // Twelve header bytes, two stream entries of five bytes and the CRC. This size means there
      // are no descriptors, and that is what puts the second stream at offset 17.
      ASSERT_EQ(pmt.size(), 12u + 10 + 4);
      EXPECT_EQ(pmt[12], 0x02);
      EXPECT_EQ(((pmt[13] & 0x1F) << 8) | pmt[14], p.videoPid);
      EXPECT_EQ(pmt[17], 0x03);
      EXPECT_EQ(((pmt[18] & 0x1F) << 8) | pmt[19], p.audioPid);

      // PCRs at most 40 ms apart, each the time its packet leaves the multiplexer.
      const std::vector<int64_t>& pcr = seen.pcrs.at(p.videoPid);
      // 75 PCRs, each stored as two numbers.
      ASSERT_GE(pcr.size(), 2u * 75);
      for (size_t i = 0; i < pcr.size(); i += 2) {
        EXPECT_EQ(pcr[i + 1], pcr[i]);
        if (i >= 2) EXPECT_LE(pcr[i] - pcr[i - 2], int64_t{sim::satellite::kClockHz} * 40 / 1000);
      }
    }
    // The loop above found PCRs on every program's video PID, so an equal count leaves no room for
    // another PID.
    EXPECT_TRUE(seen.pcrs.size() == t.programs.size()) << "PCRs only on the video PIDs";
  }
}

TEST(TsGenerator, SameTransponderGivesTheSameBytes) {
  const sim::satellite::SatelliteTable sky = ShippedSky();
  // The two run interleaved, so anything they shared, or took from a clock or a random source,
  // would show as a difference.
  sim::satellite::TsGenerator a(sky.transponders.at(0), sky), b(sky.transponders.at(0), sky);
  uint8_t pa[188], pb[188];
  for (int n = 0; n < 20000; ++n) {
    a.NextPacket(pa);
    b.NextPacket(pb);
    ASSERT_EQ(std::memcmp(pa, pb, 188), 0) << "packet " << n;
  }
}

// Returns standard output alone. Callers add 2>&1 to see error messages and echo the exit code
// themselves, because pclose's result is not passed on.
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

// Reads a string stored behind its length byte: a 5 at offset 20 gives bytes 21 to 25.
std::string Text(const std::vector<uint8_t>& v, size_t at) {
  return std::string(v.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                     v.begin() + static_cast<std::ptrdiff_t>(at) + 1 + v[at]);
}

// What a scanner reads of each shipped transponder: from the SDT its services' names and
// provider, from the NIT the network's name and every transponder with its tuning.
TEST(TsGenerator, SdtNamesTheServicesAndNitListsTheWholeSky) {
  const sim::satellite::SatelliteTable sky = ShippedSky();
  for (const sim::satellite::Transponder& t : sky.transponders) {
    SCOPED_TRACE(t.frequencyMHz);
    Seen seen = Generate(t, sky, PacketsFor(t, 1.2));
    const std::vector<std::vector<uint8_t>> sdt = seen.Last(dvb::psi::kSdtPid);
    ASSERT_EQ(sdt.size(), 1u);
    const std::vector<uint8_t>& s = sdt[0];
    EXPECT_EQ(s[0], 0x42) << "SDT of the actual transport stream";
    EXPECT_EQ(U16(&s[3]), t.transportStreamId);
    EXPECT_EQ(U16(&s[8]), sim::satellite::kNetworkId);
    // The services follow eight header bytes, two of network id and one reserved byte.
    size_t at = 11;
    for (const sim::satellite::Program& p : t.programs) {
      ASSERT_LT(at + 5, s.size() - 4);
      EXPECT_EQ(U16(&s[at]), p.number);
      EXPECT_EQ(s[at + 3] >> 5, 4) << "running";
      // The upper bits of this field hold the running status checked above, the lower twelve the
      // length of the service's descriptors.
      const size_t loopEnd = at + 5 + Low12(&s[at + 3]);
      ASSERT_EQ(s[at + 5], 0x48) << "service descriptor";
      EXPECT_EQ(s[at + 7], 0x01) << "digital television";
      EXPECT_EQ(Text(s, at + 8), p.provider);
      // From the entry's start, 5 is the descriptor's tag, 6 its length, 7 the service type and 8
      // the provider's length. The name's length byte comes right behind the provider. The stored
      // name can carry a prefix choosing its character table, so it is compared after conversion
      // to UTF-8.
      const std::string name = Text(s, at + 9 + p.provider.size());  // in the table the sky names
      EXPECT_EQ(dvb::text::ToUtf8(reinterpret_cast<const uint8_t*>(name.data()), name.size()), p.name);
      // The one descriptor has to fill the loop exactly. A provider of 5 and a name of 4
      // characters give a descriptor length of 12 and a loop of 14, and both ends land on offset
      // 19.
      EXPECT_EQ(at + 7 + s[at + 6], loopEnd);
      at = loopEnd;
    }
    EXPECT_EQ(at, s.size() - 4) << "nothing after the last service";

    std::vector<std::vector<uint8_t>> nit = seen.Last(dvb::psi::kNitPid);
    ASSERT_EQ(nit.size(), 1u);
    const std::vector<uint8_t>& n = nit[0];
    EXPECT_EQ(n[0], 0x40);
    EXPECT_EQ(U16(&n[3]), sim::satellite::kNetworkId);
    ASSERT_EQ(n[10], 0x40) << "network name descriptor";
    EXPECT_EQ(Text(n, 11), sky.networkName);
    // Skips the network descriptors, whose length is at 8, to reach the length of the transponder
    // loop.
    at = 10 + Low12(&n[8]);
    const size_t loopEnd = at + 2 + Low12(&n[at]);
    EXPECT_EQ(loopEnd, n.size() - 4);
    at += 2;
    for (const sim::satellite::Transponder& listed : sky.transponders) {
      EXPECT_EQ(U16(&n[at]), listed.transportStreamId);
      EXPECT_EQ(U16(&n[at + 2]), sim::satellite::kNetworkId);
      const uint8_t* d = &n[at + 6];
      ASSERT_EQ(d[0], 0x43) << "satellite delivery system descriptor";
      char bcd[40];
      // The fields are BCD, so printing the bytes as hex shows their decimal digits. 11778 MHz and
      // 27500 ksymbol/s must read "01177800 0275000". The low half of d[12] is the error
      // correction code and is left out.
      std::snprintf(bcd, sizeof bcd, "%02x%02x%02x%02x %02x%02x%02x%01x", d[2], d[3], d[4], d[5], d[9], d[10],
                    d[11], d[12] >> 4);
      char want[40];
      std::snprintf(want, sizeof want, "%08u %07u", listed.frequencyMHz * 100, listed.symbolRateKsps * 10);
      EXPECT_EQ(std::string(bcd), want) << "frequency in 10 kHz, symbol rate in 100 symbol/s";
      EXPECT_EQ((d[8] >> 5) & 3, listed.polarization == sim::satellite::Polarization::Horizontal ? 0 : 1);
      EXPECT_EQ(d[8] & 0x07, sim::satellite::ReceivableByCard(listed) ? 0x01 : 0x06) << "DVB-S QPSK, or DVB-S2 8PSK";
      // The delivery descriptor takes 13 bytes with its tag and length, and the service list
      // follows. It has three bytes per program: the number, then a type.
      const uint8_t* services = d + 13;
      ASSERT_EQ(services[0], 0x41);
      ASSERT_EQ(services[1], 3 * listed.programs.size());
      for (size_t i = 0; i < listed.programs.size(); ++i) EXPECT_EQ(U16(services + 2 + 3 * i), listed.programs[i].number);
      at += 6 + Low12(&n[at + 4]);
    }
    EXPECT_EQ(at, loopEnd);
  }
}

// A transponder of many programs: the PAT, SDT and NIT run over packets and sections, and
// every program is still found (the generator once wrote past its packet from 43 programs on).
TEST(TsGenerator, ManyProgramsSpreadOverPacketsAndSections) {
  std::string line = "lnb 1 universal\ntp 11778 V 27500 1 200 180 60000 ";
  for (int i = 0; i < 256; ++i) {
    char program[40];
    // Numbers run from 1000 to 1255 and each program gets three PIDs of its own, from 0x100 up to
    // 0x3FF.
    std::snprintf(program, sizeof program, "%s%d:%d:%d:%d", i ? "," : "", 1000 + i, 0x100 + 3 * i, 0x101 + 3 * i,
                  0x102 + 3 * i);
    line += program;
  }
  line += "\nservice 1255 A name of the longest length a service gets: 64 characters, here\n";
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(line);
  ASSERT_FALSE(r.fault) << r.fault->text;
  const sim::satellite::Transponder& t = r.table.transponders[0];
  Seen seen = Generate(t, r.table, 60000);
  EXPECT_EQ(seen.stats.continuityErrors(), 0u);

  std::vector<uint16_t> inPat, inSdt;
  const std::vector<std::vector<uint8_t>> pat = seen.Last(dvb::psi::kPatPid);
  // A section of 1024 bytes has room for (1024 - 12) / 4 = 253 entries, so 257 need a second one.
  ASSERT_EQ(pat.size(), 2u) << "257 entries: two sections of at most 1024 bytes";
  for (const std::vector<uint8_t>& section : pat) {
    EXPECT_LE(section.size(), 1024u);
    // Stops before the CRC, whose four bytes would otherwise read as one more program. Number 0 is
    // the NIT's entry and is skipped.
    for (size_t at = 8; at + 4 < section.size(); at += 4) {
      if (U16(&section[at]) != 0) inPat.push_back(U16(&section[at]));
    }
  }
  const std::vector<std::vector<uint8_t>> sdt = seen.Last(dvb::psi::kSdtPid);
  ASSERT_GE(sdt.size(), 5u);
  std::string longest;
  for (const std::vector<uint8_t>& section : sdt) {
    EXPECT_LE(section.size(), 1024u);
    for (size_t at = 11; at + 4 < section.size(); at += 5 + Low12(&section[at + 3])) {
      inSdt.push_back(U16(&section[at]));
      if (U16(&section[at]) == 1255) longest = Text(section, at + 9 + section[at + 8]);
    }
  }
  std::vector<uint16_t> all;
  for (const sim::satellite::Program& p : t.programs) all.push_back(p.number);
  // Comparing whole vectors checks the order as well, and that no program is lost or repeated
  // where one section ends and the next begins.
  EXPECT_EQ(inPat, all);
  EXPECT_EQ(inSdt, all);
  EXPECT_EQ(longest, "A name of the longest length a service gets: 64 characters, here");
  const std::vector<std::vector<uint8_t>> nit = seen.Last(dvb::psi::kNitPid);
  ASSERT_EQ(nit.size(), 1u);
  EXPECT_LE(nit[0].size(), 1024u);
}

// A sky of many transponders lists them over several NIT sections.
TEST(TsGenerator, NitOfALargeSkySpreadsOverSections) {
  std::string text = "lnb 1 universal\n";
  for (int i = 0; i < 120; ++i) text += "tp " + std::to_string(10700 + 8 * i) + " H 27500 1 200 180 2000 101:0x100:0x101:0x102\n";
  const sim::satellite::ParseResult r = sim::satellite::ParseSatelliteTable(text);
  ASSERT_FALSE(r.fault) << r.fault->text;
  Seen seen = Generate(r.table.transponders[7], r.table, 20000);
  std::vector<uint16_t> listed;
  const std::vector<std::vector<uint8_t>> nit = seen.Last(dvb::psi::kNitPid);
  // Each transponder here takes 6 + 13 + 5 = 24 bytes, so 120 of them need 2880, more than two
  // sections can hold.
  ASSERT_GE(nit.size(), 3u);
  for (const std::vector<uint8_t>& n : nit) {
    EXPECT_LE(n.size(), 1024u);
    const size_t loop = 10 + Low12(&n[8]);
    for (size_t at = loop + 2; at + 4 < n.size(); at += 6 + Low12(&n[at + 4])) listed.push_back(U16(&n[at]));
  }
  ASSERT_EQ(listed.size(), 120u);
  // The lines give no stream id. The ids must count from 1 in table order, with no gap or repeat
  // between sections.
  for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], i + 1);
}

// The file is closed on return, so a program started afterwards reads all of it.
void WriteStream(const sim::satellite::Transponder& t, const sim::satellite::SatelliteTable& sky, const std::string& path, double seconds) {
  sim::satellite::TsGenerator g(t, sky);
  std::ofstream out(path, std::ios::binary);
  uint8_t p[188];
  for (uint64_t n = PacketsFor(t, seconds); n > 0; --n) {
    g.NextPacket(p);
    out.write(reinterpret_cast<const char*>(p), sizeof p);
  }
}

TEST(TsGenerator, FfprobeFindsEveryProgramWithItsNameAndFfmpegDecodesIt) {
  const sim::satellite::SatelliteTable sky = ShippedSky();
  const sim::satellite::Transponder& t = sky.transponders.at(0);
  ASSERT_EQ(t.programs.size(), 2u);
  const std::string path = testing::TempDir() + "generated.ts";
  WriteStream(t, sky, path, 2.0);
  const std::string probe = RunCommand(
      "ffprobe -v error -show_entries "
      "program=program_id:program_tags=service_name,service_provider:stream=id,codec_name,width,height,sample_rate "
      "-of compact " + path + " 2>&1");
  for (const std::string& want :
       {"program|program_id=101|tag:service_name=" + t.programs[0].name + "|tag:service_provider=" + t.programs[0].provider,
        "program|program_id=102|tag:service_name=" + t.programs[1].name + "|tag:service_provider=" + t.programs[1].provider,
        std::string("codec_name=mpeg2video|width=352|height=288|id=0x101"), std::string("codec_name=mp2|sample_rate=48000|id=0x102"),
        std::string("codec_name=mpeg2video|width=352|height=288|id=0x111"), std::string("codec_name=mp2|sample_rate=48000|id=0x112")}) {
    EXPECT_NE(probe.find(want), std::string::npos) << "wanted " << want << " in:\n" << probe;
  }
  // Every picture and audio frame decodes without a complaint.
  EXPECT_EQ(RunCommand("ffmpeg -nostdin -v warning -i " + path + " -f null - 2>&1"), "");
  std::remove(path.c_str());
}

// tsgen's command line: bad words refused with what is wrong before anything is written, and
// a failed write ends the run (a negative count once looped for ever).
TEST(Tsgen, RefusesBadArgumentsAndStopsAtTheFirstWriteError) {
  const std::string table = TRELL_SOURCE_DIR "/sim/data/transponders.txt";
  const std::string out = testing::TempDir() + "tsgen_out.ts";
  const std::string recorded = testing::TempDir() + "tsgen_recorded.txt";
  // The unnamed stream closes at the end of this statement, so the table is complete before tsgen
  // opens it.
  std::ofstream(recorded) << "lnb 1 universal\ntp-file 11470 H 27500 1 180 160 x.ts\n";
  struct Case {
    std::string args;
    int exitCode;
    // Searched for as part of the output. An empty one matches anything, which leaves the good run
    // judged by its exit code.
    std::string message;  // in stdout+stderr
  } const cases[] = {
      {"--help", 0, "usage: tsgen TABLE FREQ_MHZ PACKETS OUT.ts"},
      {"-h", 0, "usage: tsgen"},
      {table + " 11778 10 " + out, 0, ""},
      {table + " 11778 -1 " + out, 2, "PACKETS '-1' is not a whole number 1-1000000000"},
      {table + " 11778 ten " + out, 2, "PACKETS 'ten' is not a whole number"},
      {table + " 11778 0 " + out, 2, "PACKETS '0'"},
      {table + " 11778 99999999999999999999 " + out, 2, "PACKETS '99999999999999999999'"},
      {table + " 11778x 10 " + out, 2, "FREQ_MHZ '11778x' is not a whole number 3000-13000"},
      {table + " 11779 10 " + out, 1, "no transponder at 11779 MHz"},
      {recorded + " 11470 10 " + out, 1, "the transponder at 11470 MHz plays the recording x.ts: nothing to generate"},
      {table + " 11778 10", 2, "takes TABLE FREQ_MHZ PACKETS OUT.ts"},
      {table + " 11778 10 " + out + " --nulls", 2, "unknown option --nulls"},
      {"/nonexistent.txt 11778 10 " + out, 1, "cannot read /nonexistent.txt"},
      {table + " 11778 10 /nonexistent/dir/x.ts", 1, "cannot create /nonexistent/dir/x.ts"},
      {table + " 11778 1000000000 /dev/full", 1, "cannot write /dev/full after "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The time limit turns a run that never ends into a failure instead of a hung test.
    const std::string output = RunCommand("timeout 20 " TRELL_TSGEN " " + c.args + " 2>&1; echo \"rc=$?\"");
    // The newline is needed: without it a wanted rc=1 would also match the rc=124 of a run that
    // timed out.
    EXPECT_NE(output.find("rc=" + std::to_string(c.exitCode) + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
  // Opened at its end, so the position is the file's size. Refused runs after the good one name
  // the same file, so 1880 bytes also shows that they left it alone.
  std::ifstream written(out, std::ios::binary | std::ios::ate);
  EXPECT_EQ(written.tellg(), 10 * 188) << "the one good run";
  std::remove(out.c_str());
  std::remove(recorded.c_str());
}

}  // namespace

namespace {

// The generator's bytes from a lock on, for comparison.
std::vector<uint8_t> Reference(const sim::satellite::Transponder& t, const sim::satellite::SatelliteTable& sky, size_t bytes) {
  sim::satellite::TsGenerator g(t, sky);
  // Rounds up to whole packets, since NextPacket writes 188 bytes at a time. 10000 bytes need 54
  // packets, 10152 bytes, which are then cut back.
  std::vector<uint8_t> v((bytes + 187) / 188 * 188);
  for (size_t i = 0; i < v.size(); i += 188) g.NextPacket(v.data() + i);
  v.resize(bytes);
  return v;
}

TEST(TransponderFeed, NothingUnlockedThenTheStreamFromItsFirstPacketAtItsBitRate) {
  const sim::satellite::SatelliteTable sky = ShippedSky();
  const sim::satellite::Transponder& t = sky.transponders.at(0);  // 4000 kbit/s: 500 bytes per ms
  sim::satellite::TransponderFeed feed(sky, sim::satellite::Pace::RealTime);
  std::vector<uint8_t> got;
  uint8_t buffer[70000];
  EXPECT_EQ(feed.Read(buffer, sizeof buffer, nullptr, 0, 0), 0u) << "unlocked";
  EXPECT_EQ(feed.Read(buffer, sizeof buffer, &t, 1, 1000000), 0u) << "nothing due at the lock itself";
  // Reads of odd sizes cut packets anywhere; the bytes still run on.
  uint64_t now = 1000000;
  // In turn the reads return 1, 187, 189, 5000, 19623 and 3 bytes. The first four and the last are
  // limited by their size, the fifth by the 25000 bytes due after 50 ms, less the 5377 already
  // read.
  for (uint32_t size : {1u, 187u, 189u, 5000u, 65536u, 3u}) {
    now += 10000;  // 10 ms: 5000 bytes due
    const uint32_t n = feed.Read(buffer, size, &t, 1, now);
    EXPECT_LE(n, size);
    got.insert(got.end(), buffer, buffer + n);
  }
  // The 65536-byte read gets only what 50 ms allow: 25000 bytes in all by then.
  EXPECT_EQ(got.size(), 25000u + 3);
  EXPECT_EQ(got, Reference(t, sky, got.size()));
  std::vector<uint8_t> second(600000);
  // The allowance counts from the lock and not from the previous read, so bytes left unread stay
  // due: 500000 - 25003 = 474997.
  EXPECT_EQ(feed.Read(second.data(), 600000, &t, 1, 2000000), 500000u - got.size()) << "one second: 500000 bytes";
}

TEST(TransponderFeed, EachLockStartsTheStreamAfreshAndUnlockStopsIt) {
  const sim::satellite::SatelliteTable sky = ShippedSky();
  const std::vector<sim::satellite::Transponder>& all = sky.transponders;
  // At this pace the time passed in stays 0 throughout and the reads are still filled.
  sim::satellite::TransponderFeed feed(sky, sim::satellite::Pace::Fast);
  std::vector<uint8_t> buffer(10000);
  ASSERT_EQ(feed.Read(buffer.data(), 10000, &all[0], 1, 0), 10000u) << "fast: all that is asked";
  EXPECT_EQ(buffer, Reference(all[0], sky, 10000));
  // 10000 bytes end 36 bytes into a packet. The new lock number has to drop the rest of it and
  // begin again with a first packet.
  ASSERT_EQ(feed.Read(buffer.data(), 10000, &all[0], 2, 0), 10000u);
  EXPECT_EQ(buffer, Reference(all[0], sky, 10000)) << "a new lock on the same transponder starts over";
  ASSERT_EQ(feed.Read(buffer.data(), 10000, &all[2], 3, 0), 10000u);
  EXPECT_EQ(buffer, Reference(all[2], sky, 10000)) << "another transponder";
  // The lock number stays 3 across the loss, so the read without a transponder is itself what
  // makes the next one start over.
  EXPECT_EQ(feed.Read(buffer.data(), 10000, nullptr, 3, 0), 0u);
  ASSERT_EQ(feed.Read(buffer.data(), 10000, &all[2], 3, 0), 10000u);
  EXPECT_EQ(buffer, Reference(all[2], sky, 10000)) << "the lock regained after a loss starts over";
}

}  // namespace
