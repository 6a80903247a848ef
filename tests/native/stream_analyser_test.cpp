// The ETR 290 checks over the simulated satellite's stream: clean, it passes every one; with one
// fault planted, the check for that fault finds it once, at its PIDs, and no other finds anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dvb/analysis/analyser.h"
#include "dvb/analysis/stream_feed.h"
#include "dvb/psi/ids.h"
#include "dvb/psi/section_writer.h"
#include "dvb/tables/pat.h"
#include "dvb/ts/packet.h"
#include "dvb/ts/pcr.h"
#include "sim/models/satellite/transponder_table.h"
#include "sim/models/satellite/ts_generator.h"

namespace {

using dvb::analysis::Check;
using dvb::analysis::Milliseconds;
using Stream = std::vector<uint8_t>;

constexpr size_t kPacket = dvb::ts::kPacketSize;
constexpr uint32_t kBitRateKbps = 2000;
constexpr uint16_t kPmtPid = 0x100;
constexpr uint16_t kVideoPid = 0x101;
constexpr uint16_t kAudioPid = 0x102;
constexpr double kPacketsPerSecond = kBitRateKbps * 1000.0 / (kPacket * 8);

size_t PacketAt(double seconds) { return static_cast<size_t>(seconds * kPacketsPerSecond); }

sim::satellite::Transponder OneProgram() {
  sim::satellite::Transponder t{};
  t.frequencyMHz = 11778;
  t.symbolRateKsps = 27500;
  t.port = 1;
  t.bitRateKbps = kBitRateKbps;
  t.programs.push_back({1, kPmtPid, kVideoPid, kAudioPid, "Trell Eins", "Trell"});
  return t;
}

// Three seconds of the one program's stream.
Stream Generated() {
  const sim::satellite::Transponder t = OneProgram();
  sim::satellite::SatelliteTable sky;
  sky.transponders.push_back(t);
  sim::satellite::TsGenerator gen(t, sky);
  Stream s(PacketAt(3.0) * kPacket);
  for (size_t i = 0; i < s.size(); i += kPacket) gen.NextPacket(&s[i]);
  return s;
}

uint8_t* At(Stream& s, size_t n) { return &s[n * kPacket]; }
size_t Packets(const Stream& s) { return s.size() / kPacket; }
uint16_t PidOf(Stream& s, size_t n) { return dvb::ts::Pid(At(s, n)); }

// The first packet from `from` on that `match` takes.
size_t Find(Stream& s, size_t from, const std::function<bool(const uint8_t*)>& match) {
  for (size_t n = from; n < Packets(s); ++n) {
    if (match(At(s, n))) return n;
  }
  ADD_FAILURE() << "no such packet";
  return 0;
}
std::function<bool(const uint8_t*)> OfPid(uint16_t pid) {
  return [pid](const uint8_t* p) { return dvb::ts::Pid(p) == pid; };
}

void MakeNull(uint8_t* p) {
  dvb::ts::PutHeader(p, dvb::ts::kNullPid, false, 0);
  std::memset(p + 4, 0xFF, kPacket - 4);
}

// The PID's packets from `from` to `to` seconds are taken out (nulls in their place) and its
// counters after them follow on, so that only the gap remains.
void Silence(Stream& s, uint16_t pid, double from, double to) {
  for (size_t n = PacketAt(from); n < PacketAt(to); ++n) {
    if (PidOf(s, n) == pid) MakeNull(At(s, n));
  }
  uint8_t next = 0;
  bool started = false;
  for (size_t n = 0; n < Packets(s); ++n) {
    uint8_t* p = At(s, n);
    if (dvb::ts::Pid(p) != pid) continue;
    const bool payload = dvb::ts::PacketView(p).hasPayload();
    if (!started) next = p[3] & 0x0F;
    started = true;
    if (payload) {
      dvb::ts::PutCounter(p, next);
      next = (next + 1) & 0x0F;
    } else {
      dvb::ts::PutCounter(p, static_cast<uint8_t>((next + 15) & 0x0F));
    }
  }
}

void ShiftPcr(uint8_t* p, uint64_t ticks) {
  dvb::ts::PutPcr(p + dvb::ts::kPcrOffset, dvb::ts::ReadPcr(p + dvb::ts::kPcrOffset) + ticks);
}

dvb::analysis::Options TestOptions() {
  dvb::analysis::Options o;
  o.bitRate = kBitRateKbps * 1000;
  o.pidInterval = Milliseconds(300);
  return o;
}

dvb::analysis::Report Analyse(const Stream& s, const dvb::analysis::Options& options = TestOptions()) {
  dvb::analysis::Analyser a(options);
  for (size_t i = 0; i < s.size(); i += kPacket) a.Add(&s[i]);
  a.Finish();
  return a.Result();
}

struct Fault {
  const char* name;
  Check check;
  std::vector<uint16_t> pids;
  std::function<void(Stream&)> plant;
};

const std::vector<Fault>& Faults() {
  static const std::vector<Fault> faults = {
      {"two sync bytes lost in a row", Check::kTsSyncLoss, {},
       [](Stream& s) {
         size_t n = PacketAt(1.5);
         while (!(PidOf(s, n) == dvb::ts::kNullPid && PidOf(s, n + 1) == dvb::ts::kNullPid)) ++n;
         At(s, n)[0] = 0x00;
         At(s, n + 1)[0] = 0x00;
       }},
      {"one sync byte wrong", Check::kSyncByteError, {},
       [](Stream& s) { At(s, Find(s, PacketAt(1.5), OfPid(dvb::ts::kNullPid)))[0] = 0x46; }},
      {"PAT missing for 0.8 s", Check::kPatError, {dvb::psi::kPatPid},
       [](Stream& s) { Silence(s, dvb::psi::kPatPid, 1.0, 1.8); }},
      {"an audio packet lost", Check::kContinuityCountError, {kAudioPid},
       [](Stream& s) { MakeNull(At(s, Find(s, PacketAt(1.5), OfPid(kAudioPid)))); }},
      {"PMT missing for 0.8 s", Check::kPmtError, {kPmtPid}, [](Stream& s) { Silence(s, kPmtPid, 1.0, 1.8); }},
      {"audio missing for 0.4 s", Check::kPidError, {kAudioPid}, [](Stream& s) { Silence(s, kAudioPid, 1.0, 1.4); }},
      {"a video packet marked in error", Check::kTransportError, {kVideoPid},
       [](Stream& s) {
         At(s, Find(s, PacketAt(1.5), [](const uint8_t* p) {
           return dvb::ts::Pid(p) == kVideoPid && !dvb::ts::PacketView(p).unitStart() && !dvb::ts::HasPcr(p);
         }))[1] |= 0x80;
       }},
      {"a PAT section damaged", Check::kCrcError, {dvb::psi::kPatPid},
       [](Stream& s) { At(s, Find(s, PacketAt(1.5), OfPid(dvb::psi::kPatPid)))[4 + 1 + 3] ^= 0x01; }},
      {"a PCR left out", Check::kPcrRepetitionError, {kVideoPid},
       [](Stream& s) {
         uint8_t* p = At(s, Find(s, PacketAt(1.5), [](const uint8_t* q) { return dvb::ts::Pid(q) == kVideoPid && dvb::ts::HasPcr(q); }));
         p[5] = 0x00;
         std::memset(p + 6, 0xFF, 6);
       }},
      {"PCRs jump 150 ms ahead", Check::kPcrDiscontinuityError, {kVideoPid},
       [](Stream& s) {
         for (size_t n = PacketAt(1.5); n < Packets(s); ++n) {
           if (PidOf(s, n) == kVideoPid && dvb::ts::HasPcr(At(s, n))) ShiftPcr(At(s, n), Milliseconds(150));
         }
       }},
      {"a PCR 37 us late", Check::kPcrAccuracyError, {kVideoPid},
       [](Stream& s) {
         ShiftPcr(At(s, Find(s, PacketAt(1.5), [](const uint8_t* q) { return dvb::ts::Pid(q) == kVideoPid && dvb::ts::HasPcr(q); })), 1000);
       }},
      {"no video PTS for 0.8 s", Check::kPtsError, {kVideoPid},
       [](Stream& s) {
         for (size_t n = PacketAt(1.5); n < PacketAt(2.3); ++n) {
           const dvb::ts::PacketView v(At(s, n));
           if (v.pid() == kVideoPid && v.unitStart()) const_cast<uint8_t*>(v.payload())[7] = 0x00;
         }
       }},
      {"a scrambled packet without a CAT", Check::kCatError, {kAudioPid},
       [](Stream& s) {
         At(s, Find(s, PacketAt(1.5), [](const uint8_t* p) {
           return dvb::ts::Pid(p) == kAudioPid && !dvb::ts::PacketView(p).unitStart();
         }))[3] |= 0x80;
       }},
  };
  return faults;
}

// A video packet with a PCR and payload sent again right after it, the first null packet after
// it dropped to make room: a copy, whose PCR is not read again.
void SendPcrPacketTwice(Stream& s) {
  const size_t n = Find(s, PacketAt(1.5), [](const uint8_t* p) {
    return dvb::ts::Pid(p) == kVideoPid && dvb::ts::HasPcr(p) && dvb::ts::PacketView(p).hasPayload();
  });
  const size_t null = Find(s, n, OfPid(dvb::ts::kNullPid));
  const Stream copy(At(s, n), At(s, n) + kPacket);
  s.erase(s.begin() + static_cast<std::ptrdiff_t>(null * kPacket), s.begin() + static_cast<std::ptrdiff_t>((null + 1) * kPacket));
  s.insert(s.begin() + static_cast<std::ptrdiff_t>((n + 1) * kPacket), copy.begin(), copy.end());
}

TEST(StreamAnalyser, GeneratedStreamPassesEveryCheck) {
  const struct {
    const char* name;
    std::function<void(Stream&)> change;
  } cases[] = {
      {"as generated", [](Stream&) {}},
      {"a PCR packet sent twice", SendPcrPacketTwice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s = Generated();
    c.change(s);
    const dvb::analysis::Report r = Analyse(s);
    for (Check check : dvb::analysis::kAllChecks) EXPECT_EQ(r.of(check).count, 0u) << dvb::analysis::NameOf(check);
    EXPECT_TRUE(r.PassesPriority1());
  }
}

TEST(StreamAnalyser, EachFaultTripsItsCheckOnceAndNoOther) {
  for (const Fault& fault : Faults()) {
    SCOPED_TRACE(fault.name);
    Stream s = Generated();
    fault.plant(s);
    const dvb::analysis::Report r = Analyse(s);
    for (Check c : dvb::analysis::kAllChecks) {
      EXPECT_EQ(r.of(c).count, c == fault.check ? 1u : 0u) << dvb::analysis::NameOf(c);
    }
    EXPECT_EQ(r.of(fault.check).pids, fault.pids);
    EXPECT_EQ(r.PassesPriority1(), dvb::analysis::PriorityOf(fault.check) != 1);
  }
}

// A capture: the card hands over no null packets, so the packets' places are no measure of
// time between PCRs. PCR accuracy is judged only from the first null packet: the stream passes
// every check and says PCR accuracy was not judged.
TEST(StreamAnalyser, AStreamWithoutItsNullPacketsPassesWithoutPcrAccuracy) {
  const Stream generated = Generated();
  Stream s;
  for (size_t n = 0; n < Packets(generated); ++n) {
    const uint8_t* p = &generated[n * kPacket];
    if (dvb::ts::Pid(p) != dvb::ts::kNullPid) s.insert(s.end(), p, p + kPacket);
  }
  ASSERT_LT(Packets(s), Packets(generated) * 9 / 10);
  const dvb::analysis::Report r = Analyse(s, TestOptions());
  for (Check c : dvb::analysis::kAllChecks) EXPECT_EQ(r.of(c).count, 0u) << dvb::analysis::NameOf(c);
  EXPECT_FALSE(r.pcrAccuracyJudged);
  EXPECT_TRUE(Analyse(generated, TestOptions()).pcrAccuracyJudged);
}

// PCRs' interval is read from their values: the packets between them tell it only in a stream
// with none left out. A PID's PCRs every 30 ms, the packets between them 50 and 150 in turn.
TEST(StreamAnalyser, PcrRepetitionIsThePcrsOwnInterval) {
  const struct {
    const char* name;
    uint64_t lateAt;  // the PCR that comes 60 ms after the one before, 0 for none
    uint64_t errors;
  } cases[] = {{"every 30 ms", 0, 0}, {"one 60 ms late", 20, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s;
    uint8_t pcrCounter = 0, fillCounter = 0;
    uint64_t pcr = 0;
    for (uint64_t n = 0; n < 40; ++n) {
      pcr += Milliseconds(n == c.lateAt && n != 0 ? 60 : 30);
      s.resize(s.size() + kPacket, 0xFF);
      uint8_t* p = &s[s.size() - kPacket];
      dvb::ts::PutHeader(p, kVideoPid, false, pcrCounter++ & 0x0F);
      p[3] |= 0x20;
      p[4] = 7;
      p[5] = 0x10;
      dvb::ts::PutPcr(p + dvb::ts::kPcrOffset, pcr);
      for (int k = 0; n < 39 && k < (n % 2 == 0 ? 50 : 150); ++k) {
        s.resize(s.size() + kPacket, 0xFF);
        dvb::ts::PutHeader(&s[s.size() - kPacket], kAudioPid, false, fillCounter++ & 0x0F);
      }
    }
    EXPECT_EQ(Analyse(s).of(Check::kPcrRepetitionError).count, c.errors);
  }
}

// From 1 s on the PAT, in a new version, lists the NIT alone and the PMT stops: a PMT no longer
// named is not awaited, and the program is gone from the figures.
TEST(StreamAnalyser, AProgramLeftOutOfThePatIsNotAwaited) {
  Stream s = Generated();
  const dvb::psi::TablePayloads pat =
      dvb::psi::PayloadsOf(dvb::tables::WritePat(1, 1, {dvb::tables::PatItem({0, dvb::psi::kNitPid})}));
  ASSERT_EQ(pat.payloads.size(), 1u);
  for (size_t n = PacketAt(1.0); n < Packets(s); ++n) {
    if (PidOf(s, n) == dvb::psi::kPatPid) std::memcpy(At(s, n) + 4, pat.payloads[0].data(), kPacket - 4);
  }
  Silence(s, kPmtPid, 1.1, 3.0);
  const dvb::analysis::Report r = Analyse(s);
  for (Check c : dvb::analysis::kAllChecks) EXPECT_EQ(r.of(c).count, 0u) << dvb::analysis::NameOf(c);
  EXPECT_TRUE(r.programs.empty());
}

// The stream's time comes from its PCRs, not the bit rate a reader guessed: a fault is placed
// where it is in the stream.
TEST(StreamAnalyser, TimesFollowThePcrsOverTheBitRateGiven) {
  Stream s = Generated();
  Silence(s, dvb::psi::kPatPid, 1.0, 1.8);
  dvb::analysis::Options guessed = TestOptions();
  guessed.bitRate = 10 * kBitRateKbps * 1000;
  const dvb::analysis::Report r = Analyse(s, guessed);
  ASSERT_EQ(r.of(Check::kPatError).count, 1u);
  const double seen = static_cast<double>(r.of(Check::kPatError).firstTicks) / dvb::analysis::kClockHz;
  EXPECT_NEAR(seen, 1.8, 0.11);  // the first PAT after the gap
  EXPECT_NEAR(static_cast<double>(r.bitRate), kBitRateKbps * 1000.0, kBitRateKbps);
  EXPECT_NEAR(static_cast<double>(r.durationTicks) / dvb::analysis::kClockHz, 3.0, 0.01);
}

TEST(StreamAnalyser, FiguresPerPidAndProgram) {
  Stream s = Generated();
  MakeNull(At(s, Find(s, PacketAt(1.0), OfPid(kAudioPid))));
  MakeNull(At(s, Find(s, PacketAt(2.0), OfPid(kAudioPid))));
  const dvb::analysis::Report r = Analyse(s);
  std::vector<std::string> kinds;
  for (const dvb::analysis::PidFigures& p : r.pids) kinds.push_back(std::to_string(p.pid) + " " + p.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"0 PAT", "16 NIT", "17 SDT", "256 PMT", "257 video", "258 audio",
                                             "8191 null"}));
  uint64_t packets = 0;
  for (const dvb::analysis::PidFigures& p : r.pids) {
    packets += p.packets;
    EXPECT_EQ(p.continuityErrors, p.pid == kAudioPid ? 2u : 0u) << p.pid;
    EXPECT_FALSE(p.scrambled);
    if (p.pid == kAudioPid) EXPECT_NEAR(static_cast<double>(p.bitRate), 192000 * 1.2, 192000 * 0.2);  // with PES and TS headers
  }
  EXPECT_EQ(packets, r.packets);
  ASSERT_EQ(r.programs.size(), 1u);
  EXPECT_EQ(r.programs[0].number, 1);
  EXPECT_EQ(r.programs[0].pmtPid, kPmtPid);
  EXPECT_EQ(r.programs[0].pcrPid, kVideoPid);
  EXPECT_EQ(r.programs[0].pids, (std::vector<uint16_t>{kVideoPid, kAudioPid}));
  EXPECT_EQ(r.programs[0].name, "Trell Eins");
}

// Packets of one PID, each with the sync byte and counter given, and nothing else.
dvb::analysis::Report OfPackets(const std::vector<std::pair<uint8_t, uint8_t>>& syncAndCounter) {
  Stream s(syncAndCounter.size() * kPacket, 0xFF);
  for (size_t n = 0; n < syncAndCounter.size(); ++n) {
    dvb::ts::PutHeader(At(s, n), 0x200, false, syncAndCounter[n].second);
    At(s, n)[0] = syncAndCounter[n].first;
  }
  dvb::analysis::Analyser a(TestOptions());
  for (size_t i = 0; i < s.size(); i += kPacket) a.Add(&s[i]);
  a.Finish();
  return a.Result();
}

// Sync is lost after two wrong sync bytes in a row and found again after five right ones.
TEST(StreamAnalyser, SyncLostAndFoundWithHysteresis) {
  constexpr uint8_t G = dvb::ts::kSyncByte;
  constexpr uint8_t B = 0x00;
  struct Case {
    const char* name;
    std::vector<uint8_t> syncs;
    uint64_t losses, byteErrors;
  } cases[] = {
      {"three wrong in a row", {G, B, B, B, G}, 1, 0},
      {"wrong, right, wrong", {G, B, G, B, G}, 0, 2},
      {"the last one wrong", {G, G, B}, 0, 1},
      {"lost again before found", {G, B, B, G, G, G, G, B, B, G}, 1, 0},
      {"lost again once found", {G, B, B, G, G, G, G, G, B, B, G}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<uint8_t, uint8_t>> packets;
    uint8_t counter = 0;
    for (uint8_t sync : c.syncs) packets.emplace_back(sync, counter++ & 0x0F);
    const dvb::analysis::Report r = OfPackets(packets);
    EXPECT_EQ(r.of(Check::kTsSyncLoss).count, c.losses);
    EXPECT_EQ(r.of(Check::kSyncByteError).count, c.byteErrors);
  }
}

// A packet may come twice, never three times; a counter that skips is a packet lost.
TEST(StreamAnalyser, ContinuityAllowsOneRepeat) {
  struct Case {
    std::vector<uint8_t> counters;
    uint64_t errors;
  } cases[] = {
      {{0, 1, 2, 2, 3}, 0},
      {{0, 1, 1, 1, 2}, 1},
      {{0, 1, 3, 4}, 1},
      {{14, 15, 0, 1}, 0},
      {{0, 2, 1}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint8_t, uint8_t>> packets;
    for (uint8_t counter : c.counters) packets.emplace_back(dvb::ts::kSyncByte, counter);
    EXPECT_EQ(OfPackets(packets).of(Check::kContinuityCountError).count, c.errors) << ::testing::PrintToString(c.counters);
  }
}

// How the fault table plants the fault its check finds.
std::function<void(Stream&)> PlantingOf(Check check) {
  for (const Fault& f : Faults()) {
    if (f.check == check) return f.plant;
  }
  ADD_FAILURE() << "no fault for " << dvb::analysis::NameOf(check);
  return [](Stream&) {};
}

// The stream as bytes through the feed, in chunks of the size given (0: at once).
dvb::analysis::Report AnalyseBytes(const Stream& s, size_t chunk, uint64_t* leftOver = nullptr) {
  dvb::analysis::Analyser a(TestOptions());
  dvb::analysis::StreamFeed feed(&a);
  const size_t step = chunk == 0 ? s.size() : chunk;
  for (size_t i = 0; i < s.size(); i += step) feed.Add(&s[i], std::min(step, s.size() - i));
  feed.Finish();
  if (leftOver) *leftOver = feed.leftOver();
  return a.Result();
}

void Insert(Stream& s, size_t at, const Stream& bytes) {
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
}
void Erase(Stream& s, size_t at) { s.erase(s.begin() + static_cast<std::ptrdiff_t>(at)); }
// Bytes of no stream, with no sync byte a packet apart.
Stream Noise(size_t n) {
  Stream bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  return bytes;
}

// A stream that slips out of line loses sync once and is found again a few packets on: the
// packets after the slip are read as they are, so no other check finds anything, however the
// bytes come in. The packet a byte was lost from is read with the next one's first byte.
TEST(StreamAnalyser, AStreamThatSlipsIsFoundAgain) {
  struct Case {
    const char* name;
    std::function<void(Stream&)> slip;
    Check check;
  } cases[] = {
      {"a byte lost in a null packet", [](Stream& s) { Erase(s, Find(s, PacketAt(1.5), OfPid(dvb::ts::kNullPid)) * kPacket + 100); },
       Check::kTsSyncLoss},
      {"a byte lost in a video packet",
       [](Stream& s) {
         Erase(s, Find(s, PacketAt(1.5), [](const uint8_t* p) {
           return dvb::ts::Pid(p) == kVideoPid && !dvb::ts::PacketView(p).unitStart() && !dvb::ts::HasPcr(p);
         }) * kPacket + 150);
       },
       Check::kTsSyncLoss},
      {"a byte added", [](Stream& s) { Insert(s, Find(s, PacketAt(1.5), OfPid(dvb::ts::kNullPid)) * kPacket + 100, {0x00}); },
       Check::kTsSyncLoss},
      {"100 bytes of no stream between packets", [](Stream& s) { Insert(s, PacketAt(1.5) * kPacket, Noise(100)); },
       Check::kTsSyncLoss},
      {"two sync bytes wrong in line", PlantingOf(Check::kTsSyncLoss), Check::kTsSyncLoss},
      {"one sync byte wrong: a packet in line", PlantingOf(Check::kSyncByteError), Check::kSyncByteError},
  };
  const Stream clean = Generated();
  for (const Case& c : cases) {
    Stream s = clean;
    c.slip(s);
    for (size_t chunk : {size_t{0}, size_t{61}, size_t{1}}) {
      SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
      const dvb::analysis::Report r = AnalyseBytes(s, chunk);
      for (Check check : dvb::analysis::kAllChecks) {
        EXPECT_EQ(r.of(check).count, check == c.check ? 1u : 0u) << dvb::analysis::NameOf(check);
      }
      // Two packets' worth of wrong sync bytes pass as two packets' time.
      EXPECT_EQ(r.packets, Packets(clean));
      EXPECT_NEAR(static_cast<double>(r.of(c.check).firstTicks) / dvb::analysis::kClockHz, 1.5, 0.1);
    }
  }
}

// What is in no packet at the end is left over: a cut last packet, or bytes never in line.
TEST(StreamAnalyser, TheFeedLeavesOverWhatIsInNoPacket) {
  const struct {
    const char* name;
    size_t cut;    // bytes of the last packet kept
    size_t noise;  // bytes of no stream after it
    uint64_t leftOver;
    uint64_t losses;
  } cases[] = {
      {"whole packets", 0, 0, 0, 0},
      {"the last packet cut", 100, 0, 100, 0},
      {"a stream that turns to noise", 0, 3000, 3000, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s = Generated();
    const size_t packets = Packets(s);
    if (c.cut != 0) s.resize(s.size() - kPacket + c.cut);
    Insert(s, s.size(), Noise(c.noise));
    uint64_t leftOver = 0;
    const dvb::analysis::Report r = AnalyseBytes(s, 61, &leftOver);
    EXPECT_EQ(leftOver, c.leftOver);
    EXPECT_EQ(r.packets, packets - (c.cut != 0 ? 1 : 0));
    EXPECT_EQ(r.of(Check::kTsSyncLoss).count, c.losses);
  }
}

}  // namespace

