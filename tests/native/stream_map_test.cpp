// Reading a stream's own tables: sections from packets, PAT/PMT/SDT/NIT, the map a scan and a
// capture summary use, and the program filter built on it.
#include <gtest/gtest.h>

#include <cmath>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dvb/psi/crc.h"
#include "dvb/psi/section_writer.h"
#include "dvb/psi/section_assembler.h"
#include "dvb/psi/table_collector.h"
#include "tools/stream/pid_filter.h"
#include "dvb/tables/nit.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/tables/sdt.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/ts_stats.h"
#include "sim/models/satellite/ts_generator.h"
#include "tests/native/two_program_sky.h"
#include "dvb/ts/packet.h"

namespace {

// The one section of a table whose body is given, as the section writer frames it.
std::vector<uint8_t> Section(uint8_t tableId, uint16_t idField, const std::vector<uint8_t>& body) {
  // With no items to spread, the whole body goes in as the fixed leading part, so one section
  // comes back and front() is it. The fourth layout field is the version, 0 here, which lets tests
  // alter a body without altering its version.
  return dvb::psi::MakeSections({tableId, false, idField, 0, false}, body, {}).front();
}

// The section as the packets of a PID carry it, from a pointer field of 0, stuffed with 0xFF.
std::vector<std::vector<uint8_t>> Packets(uint16_t pid, const std::vector<uint8_t>& section) {
  std::vector<std::vector<uint8_t>> out;
  size_t at = 0;
  // The counter starts at 0 on each call. Sections sent one after another on one PID must be
  // renumbered, as InTurn does, or the continuity counter would jump back between them.
  for (uint8_t counter = 0; at < section.size(); ++counter) {
    std::vector<uint8_t> p(188, 0xFF);
    p[0] = 0x47;
    // 0x40 is the payload unit start flag, set on the first packet alone: it tells the reader that
    // a pointer field follows and a section begins here. The PID must fit 13 bits, or its high
    // bits would spill into the flags.
    p[1] = static_cast<uint8_t>((at == 0 ? 0x40 : 0) | (pid >> 8));
    p[2] = static_cast<uint8_t>(pid);
    // 0x10 means payload only, with no adaptation field, so the payload starts at byte 4.
    p[3] = static_cast<uint8_t>(0x10 | (counter & 0x0F));
    // A packet has 188 - 4 = 184 bytes of payload, and the first one gives one of them to the
    // pointer field. A 412-byte section therefore splits into 183 + 184 + 45.
    size_t room = 184, into = 4;
    if (at == 0) {
      p[4] = 0;
      room = 183;
      into = 5;
    }
    const size_t n = std::min(room, section.size() - at);
    std::copy(section.begin() + at, section.begin() + at + n, p.begin() + into);
    at += n;
    out.push_back(p);
  }
  return out;
}

// No table selector is put in front, so a reader takes the bytes in DVB's default Latin table,
// which agrees with ASCII for the plain names used here.
std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// An SDT naming services; each name is preceded by its own bytes (a table selector, if any).
std::vector<uint8_t> SdtSection(const std::vector<std::tuple<uint16_t, std::vector<uint8_t>, std::vector<uint8_t>>>& services) {
  std::vector<uint8_t> body = {0x00, 0x01, 0xFF};  // original network 1
  for (const auto& [id, provider, name] : services) {
    // A service descriptor (tag 0x48) of service type 1. Its length byte stays 0 until the
    // provider and name are in.
    std::vector<uint8_t> d = {0x48, 0, 0x01, static_cast<uint8_t>(provider.size())};
    d.insert(d.end(), provider.begin(), provider.end());
    d.push_back(static_cast<uint8_t>(name.size()));
    d.insert(d.end(), name.begin(), name.end());
    // The length leaves out the tag and the length byte itself. Provider "Trell" and name "Trell
    // One" make 4 + 5 + 1 + 9 = 19 bytes, so 17 is written here, while the loop length below
    // counts all 19. The one-byte lengths hold only for short names.
    d[1] = static_cast<uint8_t>(d.size() - 2);
    dvb::psi::Put16(body, id);
    body.push_back(0xFC);  // no EIT
    dvb::psi::Put16(body, static_cast<uint16_t>(0x8000 | d.size()));  // running, the loop's length
    body.insert(body.end(), d.begin(), d.end());
  }
  // The id field of an SDT is its transport stream id. It is 1 for every SDT built here, so a PAT
  // meant to go with it has to carry 1 as well.
  return Section(0x42, 0x0001, body);
}

TEST(SectionAssembler, JoinsSectionsAcrossPacketsAndDropsDamagedOnes) {
  std::vector<uint8_t> body(400, 0x11);  // longer than two packets
  const std::vector<uint8_t> section = Section(0x42, 7, body);
  dvb::psi::SectionAssembler whole;
  std::vector<std::vector<uint8_t>> got;
  for (const auto& p : Packets(0x11, section)) {
    for (auto& s : whole.Add(p.data())) got.push_back(s);
  }
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], section);

  std::vector<uint8_t> damaged = section;
  // Byte 100 lies in the body, so header, length and packet counters all stay valid and the CRC is
  // the one thing that can give the damage away.
  damaged[100] ^= 0x01;
  dvb::psi::SectionAssembler crc;
  size_t n = 0;
  for (const auto& p : Packets(0x11, damaged)) n += crc.Add(p.data()).size();
  EXPECT_EQ(n, 0u) << "a section whose CRC fails is not used";

  auto packets = Packets(0x11, section);
  // The middle one of three packets goes, leaving counters 0 and 2. The assembler must drop the
  // section it had begun and not join its first 183 bytes to the last 45.
  packets.erase(packets.begin() + 1);  // lost on the way: the counter jumps
  dvb::psi::SectionAssembler lost;
  n = 0;
  for (const auto& p : packets) n += lost.Add(p.data()).size();
  EXPECT_EQ(n, 0u);
}

// This CRC starts from 0xFFFFFFFF and has no final inversion. Hence no input gives back the start
// value, and running it over a section together with its trailing CRC gives 0, which makes for a
// simple validity check.
TEST(SectionCrc, IsMpeg2sCrc32) {
  const std::string check = "123456789";
  const std::vector<uint8_t> section = Section(0x02, 1, {0xE1, 0x01, 0xF0, 0x00});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t crc;
  } cases[] = {
      {"the standard check string", std::vector<uint8_t>(check.begin(), check.end()), 0x0376E6E7},
      {"nothing", {}, 0xFFFFFFFF},
      {"a section with its own CRC", section, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(dvb::psi::SectionCrc32(c.bytes.data(), c.bytes.size()), c.crc) << c.what;
}

// Packets as one PID sends them: each its counter in turn.
std::vector<std::vector<uint8_t>> InTurn(const std::vector<std::vector<std::vector<uint8_t>>>& parts) {
  std::vector<std::vector<uint8_t>> out;
  for (const auto& part : parts) {
    for (std::vector<uint8_t> p : part) {
      // The count of packets already sent, modulo 16, replaces the counter that Packets gave.
      // Packets are taken by value in the loop, so the caller's parts stay as they were.
      p[3] = static_cast<uint8_t>(0x10 | (out.size() & 0x0F));
      out.push_back(p);
    }
  }
  return out;
}

// The bytes with the first one changed: another section under the same version, once framed.
std::vector<uint8_t> Changed(std::vector<uint8_t> bytes) {
  // Needs at least one byte. Since the change is made before framing, the section gets a CRC that
  // matches it, unlike the damaged ones, which are altered after framing.
  bytes[0] ^= 0x01;
  return bytes;
}

TEST(SectionAssembler, ASectionSeenBeforeIsHandedOnAgainAndAnyOtherIsChecked) {
  const std::vector<uint8_t> body(400, 0x11);  // three packets
  const std::vector<uint8_t> a = Section(0x42, 7, body);
  const std::vector<uint8_t> changed = Section(0x42, 7, Changed(body));
  std::vector<uint8_t> damaged = a;
  // Byte 200 falls in the second packet, which holds bytes 183 to 366. The first packet is thus
  // identical to the section seen before, and a repetition may not be assumed from its start
  // alone.
  damaged[200] ^= 0x01;
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> sent;
    int lost;  // a packet lost on the way, or -1
    std::vector<std::vector<uint8_t>> handedOn;
  } cases[] = {
      {"the same section thrice", {a, a, a}, -1, {a, a, a}},
      {"changed under the same version", {a, changed, a}, -1, {a, changed, a}},
      {"damaged once seen", {a, damaged}, -1, {a}},
      {"a packet of the repetition lost", {a, a}, 4, {a}},
  };
  // Two copies make packets 0 to 5, so losing packet 4 takes the middle of the second copy.
  // Numbering comes before the loss; done the other way round, InTurn would close the gap and hide
  // it.
  for (const Case& c : cases) {
    std::vector<std::vector<std::vector<uint8_t>>> parts;
    for (const auto& s : c.sent) parts.push_back(Packets(0x11, s));
    std::vector<std::vector<uint8_t>> packets = InTurn(parts);
    if (c.lost >= 0) packets.erase(packets.begin() + c.lost);
    dvb::psi::SectionAssembler assembler;
    std::vector<std::vector<uint8_t>> got;
    for (const auto& p : packets) {
      for (const auto& s : assembler.Add(p.data())) got.push_back(s);
    }
    EXPECT_EQ(got, c.handedOn) << c.what;
  }
}

// The steps show that a table is reported once per full round: after completing, the collector
// waits for both sections again. "repeated" compares with the table completed before, so the round
// with the changed section is new and the one after it is a repetition.
TEST(TableCollector, ARepetitionIsToldByItsBytesNotItsVersion) {
  // A two-section table, an item too long to share a section with the other; its second
  // section changes once under the same version.
  const std::vector<uint8_t> item(600, 0x11);
  const dvb::psi::TableLayout layout = {0x42, true, 7, 0, false};
  const dvb::psi::Sections before = dvb::psi::MakeSections(layout, {0x00, 0x01, 0xFF}, {item, item});
  const dvb::psi::Sections after = dvb::psi::MakeSections(layout, {0x00, 0x01, 0xFF}, {item, Changed(item)});
  ASSERT_EQ(before.size(), 2u);
  // The first sections must be equal, or the steps below could not show that a change in the
  // second one alone makes a new table.
  ASSERT_EQ(after[0], before[0]);
  const std::vector<uint8_t>& first = before[0];
  const std::vector<uint8_t>& second = before[1];
  const std::vector<uint8_t>& second2 = after[1];
  struct Step {
    std::vector<uint8_t> section;
    bool completes, repeated;
  } steps[] = {
      {first, false, false}, {second, true, false}, {first, false, false}, {second, true, true},
      {second2, false, false}, {first, true, false}, {second2, false, false}, {first, true, true},
  };
  dvb::psi::TableCollector collector;
  dvb::psi::Sections table;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const dvb::psi::Table* t = collector.Add(0x11, steps[i].section);
    ASSERT_EQ(t != nullptr, steps[i].completes) << "step " << i;
    if (!t) continue;
    EXPECT_EQ(t->repeated, steps[i].repeated) << "step " << i;
    // Sections come back in section order, not in order of arrival: from step 4 on the second one
    // arrives first, yet it still stands last in the table.
    const dvb::psi::Sections expected = {first, i < 4 ? second : second2};
    EXPECT_EQ(*t->sections, expected) << "step " << i;
  }
}

TEST(Psi, SdtNamesServicesInUtf8AndNitNamesTheNetwork) {
  // In the default table an accent comes before its letter: 0xC2 then 'e' is é. The control codes
  // 0x86 and 0x87 switch emphasis on and off and must not end up in the name.
  const std::vector<uint8_t> latin = {'C', 'a', 'f', 0xC2, 'e', 0x86, '!', 0x87};  // acute e, emphasis marks
  const std::vector<uint8_t> utf8 = {0x15, 'K', 0xC3, 0xBC, 'h'};             // UTF-8 ü
  // The second provider is a lone selector byte, 0x05, with no text after it, and must read as an
  // empty string.
  const auto sdt = dvb::tables::ReadSdt({SdtSection({{101, Text("Trell"), latin}, {102, {0x05}, utf8}})});
  ASSERT_TRUE(sdt.has_value());
  ASSERT_EQ(sdt->services.size(), 2u);
  EXPECT_EQ(sdt->services[0].serviceId, 101);
  EXPECT_EQ(sdt->services[0].serviceType, 1);
  EXPECT_EQ(sdt->services[0].provider, "Trell");
  EXPECT_EQ(sdt->services[0].name, "Caf\xC3\xA9!");
  EXPECT_EQ(sdt->services[1].provider, "");
  EXPECT_EQ(sdt->services[1].name, "K\xC3\xBCh");
  EXPECT_FALSE(dvb::tables::ReadPat({SdtSection({})}).has_value()) << "another table's section";

  // NIT: network name, one transport stream at 11778 MHz vertical, 27500 ksym/s, DVB-S.
  std::vector<uint8_t> body = {0xF0, 0x07, 0x40, 0x05, 'T', 'r', 'e', 'l', 'l', 0xF0, 0x13,
                               0x00, 0x05, 0x00, 0x01, 0xF0, 0x0D, 0x43, 0x0B,
                               0x01, 0x17, 0x78, 0x00, 0x01, 0x30, 0x21, 0x02, 0x75, 0x00, 0x03};
  // The satellite descriptor holds its numbers in BCD: 01 17 78 00 is 11.77800 GHz, or 11778000
  // kHz, and 02 75 00 0 is 27.5000 Msym/s, the last half byte being the FEC. In 0x21, bits 6-5 are
  // 01 for vertical and bit 2 is 0 for DVB-S.
  const auto nit = dvb::tables::ReadNit({Section(0x40, 0x0001, body)});
  ASSERT_TRUE(nit.has_value());
  EXPECT_EQ(nit->networkName, "Trell");
  ASSERT_EQ(nit->transports.size(), 1u);
  EXPECT_EQ(nit->transports[0].transportStreamId, 5);
  EXPECT_EQ(nit->transports[0].frequencyKHz, 11778000u);
  EXPECT_EQ(nit->transports[0].polarization, 'V');
  EXPECT_EQ(nit->transports[0].symbolRate, 27500000u);
  EXPECT_FALSE(nit->transports[0].dvbS2);
}

TEST(StreamMap, LearnsProgramsAndTheKindOfEveryPidFromTheGeneratedStream) {
  sim::satellite::TsGenerator gen(teststream::TwoPrograms(), teststream::TwoProgramSky());
  tools::stream::StreamMap map;
  uint8_t packet[188];
  // The packet limit makes a map that never learns its programs fail at the assertion below and
  // not loop forever. The later loops are bounded for the same reason.
  for (int i = 0; i < 400 && !map.programsKnown(); ++i) {
    gen.NextPacket(packet);
    map.Add(packet);
  }
  ASSERT_TRUE(map.programsKnown());
  ASSERT_EQ(map.programs().size(), 2u);
  const tools::stream::ProgramInfo& p = map.programs().at(102);
  EXPECT_EQ(p.pmtPid, 0x110);
  EXPECT_EQ(p.pcrPid, 0x111);
  ASSERT_EQ(p.streams.size(), 2u);
  struct Kind {
    uint16_t pid;
    const char* kind;
  } kinds[] = {{0x0000, "PAT"}, {0x0011, "SDT"}, {0x0100, "PMT"}, {0x0101, "video"},
               {0x0112, "audio"}, {0x1FFF, "null"}, {0x0777, ""}};
  // A PID that no table names has an empty kind, as 0x0777 shows, so callers can tell it from the
  // named ones without a separate lookup.
  for (const Kind& k : kinds) EXPECT_EQ(map.KindOf(k.pid), k.kind) << std::hex << k.pid;
  // The list is not free of duplicates: 0x101 stands in it twice, as a PID with two roles does. A
  // caller who needs each PID once must put them in a set.
  EXPECT_EQ(map.PidsOf(101), (std::vector<uint16_t>{0x100, 0x101, 0x101, 0x102}));
  for (int i = 0; i < 20000 && !(map.sdtSeen() && map.nit()); ++i) {
    gen.NextPacket(packet);
    map.Add(packet);
  }
  ASSERT_TRUE(map.sdtSeen());
  EXPECT_EQ(map.programs().at(101).name, "Trell One") << "named by the stream's own SDT";
  ASSERT_TRUE(map.nit().has_value());
  ASSERT_EQ(map.nit()->transports.size(), 1u);
  EXPECT_EQ(map.nit()->transports[0].frequencyKHz, 11778000u);
  EXPECT_EQ(map.nit()->transports[0].polarization, 'V');
  EXPECT_EQ(map.KindOf(0x0010), "NIT");
}

TEST(StreamMap, NamesProgramsWhetherTheSdtComesBeforeOrAfterThePat) {
  sim::satellite::TsGenerator gen(teststream::TwoPrograms(), teststream::TwoProgramSky());
  std::vector<std::vector<uint8_t>> stream;
  uint8_t packet[188];
  for (int i = 0; i < 400; ++i) {
    gen.NextPacket(packet);
    stream.emplace_back(packet, packet + 188);
  }
  // Joining a name to a program must work from either side: an SDT that comes first has to be held
  // until the PAT lists the programs, and one that comes later has to fill in programs already
  // listed.
  const auto sdt = Packets(0x11, SdtSection({{101, Text("Trell"), Text("Trell One")}, {102, {}, Text("Trell Two")}}));
  for (bool sdtFirst : {true, false}) {
    tools::stream::StreamMap map;
    if (sdtFirst) for (const auto& p : sdt) map.Add(p.data());
    for (const auto& p : stream) map.Add(p.data());
    if (!sdtFirst) for (const auto& p : sdt) map.Add(p.data());
    ASSERT_TRUE(map.sdtSeen());
    EXPECT_EQ(map.programs().at(101).name, "Trell One") << sdtFirst;
    EXPECT_EQ(map.programs().at(101).provider, "Trell") << sdtFirst;
    EXPECT_EQ(map.programs().at(102).name, "Trell Two") << sdtFirst;
  }
}

std::vector<std::vector<uint8_t>> Generated(const sim::satellite::Transponder& t, int packets) {
  // The sky holds just this one transponder, so the generator has no neighbours to describe.
  sim::satellite::SatelliteTable sky;
  sky.lnb[0] = sim::satellite::LnbType::Universal;
  sky.transponders.push_back(t);
  sim::satellite::TsGenerator gen(t, sky);
  std::vector<std::vector<uint8_t>> stream;
  uint8_t packet[188];
  for (int i = 0; i < packets; ++i) {
    gen.NextPacket(packet);
    // The packet is copied out, since the next call writes into the same buffer.
    stream.emplace_back(packet, packet + 188);
  }
  return stream;
}

TEST(StreamMap, A256ProgramTransponderIsReadWhole) {
  // The PAT takes two sections and the SDT several: every program, every name.
  sim::satellite::Transponder big = teststream::TwoPrograms();
  big.bitRateKbps = 38000;
  big.programs.clear();
  for (uint16_t n = 1; n <= 256; ++n) {
    // Steps of 4 leave room for the three PIDs of a program without overlap: program 1 has 0x104
    // to 0x106 and program 256 has 0x500 to 0x502, well below the null PID 0x1FFF.
    const uint16_t base = static_cast<uint16_t>(0x100 + n * 4);
    big.programs.push_back({n, base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                            "Programme " + std::to_string(n), "Trell"});
  }
  sim::satellite::SatelliteTable sky;
  sky.transponders.push_back(big);
  sim::satellite::TsGenerator gen(big, sky);
  tools::stream::StreamMap map;
  uint8_t packet[188];
  for (int i = 0; i < 200000 && !(map.programsKnown() && map.sdtSeen() && map.nit()); ++i) {
    gen.NextPacket(packet);
    map.Add(packet);
  }
  ASSERT_TRUE(map.programsKnown());
  // A PAT entry takes 4 bytes and a section has room for (1024 - 12) / 4 = 253 of them. A map that
  // took the first section for the whole table would stop short of 256.
  ASSERT_EQ(map.programs().size(), 256u);
  for (const auto& [number, p] : map.programs()) EXPECT_EQ(p.name, "Programme " + std::to_string(number));
}

TEST(StreamMap, TakesTheTablesOfOneTransportStreamOnly) {
  // Packets of the transponder tuned before come first, then the new one's: nothing of the
  // old one is left, and an SDT of another transport stream names nothing.
  sim::satellite::Transponder before = teststream::TwoPrograms();
  before.transportStreamId = 72;
  // Program 101 is on both, its PMT the same byte for byte.
  before.programs = {{721, 0x200, 0x201, 0x202, "Old One", "Trell"}, {101, 0x100, 0x101, 0x102, "Trell One", "Trell"}};
  sim::satellite::Transponder after = teststream::TwoPrograms();
  after.transportStreamId = 73;
  tools::stream::StreamMap map;
  for (const auto& p : Generated(before, 3000)) map.Add(p.data());
  ASSERT_TRUE(map.sdtSeen());
  ASSERT_EQ(map.programs().count(721), 1u);
  const std::vector<std::vector<uint8_t>> next = Generated(after, 3000);
  size_t i = 0;
  // Stops right after the packet that brings in the new PAT, while the new SDT is still to come,
  // so the two checks below see the moment of change. The index already points at the next packet,
  // and the last loop goes on from there without feeding one twice.
  for (; i < next.size() && map.transportStreamId() != 73; ++i) map.Add(next[i].data());
  EXPECT_EQ(map.programs().count(721), 0u) << "the old transport stream's programs are gone";
  EXPECT_FALSE(map.sdtSeen()) << "the old SDT is another transport stream's";
  for (; i < next.size(); ++i) map.Add(next[i].data());
  ASSERT_TRUE(map.sdtSeen());
  EXPECT_EQ(map.sdt()->transportStreamId, 73);
  EXPECT_EQ(map.programs().at(101).name, "Trell One");
  // Program 101's PMT has the same bytes on both streams, so a map that skipped it as a repetition
  // after throwing away the old programs would never learn this one again.
  EXPECT_TRUE(map.programsKnown()) << "the PMT the old transport stream also sent is read again";
}

// An empty request keeps the whole stream. PIDs alone bring no tables with them, while a program
// brings the PAT, the SDT, its PMT and its streams, but neither the NIT nor null packets.
TEST(PidFilter, KeepsWhatWasAskedForAndTheTablesThatDescribeIt) {
  struct Case {
    const char* what;
    std::set<uint16_t> pids, programs;
    std::set<uint16_t> kept;
  } cases[] = {
      {"everything", {}, {}, {0x0000, 0x0010, 0x0011, 0x0100, 0x0101, 0x0102, 0x0110, 0x0111, 0x0112, 0x1FFF}},
      {"two PIDs", {0x0101, 0x1FFF}, {}, {0x0101, 0x1FFF}},
      {"one program", {}, {102}, {0x0000, 0x0011, 0x0110, 0x0111, 0x0112}},
      {"a program and a PID", {0x0101}, {102}, {0x0000, 0x0011, 0x0101, 0x0110, 0x0111, 0x0112}},
  };
  for (const Case& c : cases) {
    sim::satellite::TsGenerator gen(teststream::TwoPrograms(), teststream::TwoProgramSky());
    tools::stream::PidFilter filter(c.pids, c.programs);
    tools::stream::StreamMap map;
    std::set<uint16_t> kept;
    uint8_t packet[188];
    std::vector<uint8_t> out;
    for (int i = 0; i < 3000; ++i) {
      gen.NextPacket(packet);
      out.clear();
      // The map's Add is an argument, so it has finished before Pass begins: the filter decides
      // with a map that already knows this packet, and receives the tables the packet completed.
      filter.Pass(packet, map, map.Add(packet), &out);
      // Pass may put out no packet, one or several, so the output is walked in steps of 188 bytes.
      for (size_t k = 0; k < out.size(); k += 188) kept.insert(dvb::ts::Pid(&out[k]));
    }
    EXPECT_EQ(kept, c.kept) << c.what;
    // With no program asked for, none can be missing, so this holds for the cases with PIDs alone
    // too.
    EXPECT_TRUE(filter.MissingPrograms(map).empty()) << c.what;
    EXPECT_TRUE(filter.KeptSomethingAsked(map)) << c.what;
  }
}

// What a filter keeps of a stream, read back by a stream map of its own.
struct Kept {
  tools::stream::StreamMap map;  // the capture's, of the whole stream
  tools::stream::StreamMap read;  // of what was kept
  tools::stream::TsStats stats;
  std::vector<dvb::psi::Table> tables;  // the kept stream's, as they completed
};
// The filter is taken by reference and keeps its state, so a test can question it about the run
// afterwards, together with k->map. The kept packets go through a second map that knows nothing of
// the source, as a reader of the capture would.
void Capture(tools::stream::PidFilter& filter, const std::vector<std::vector<uint8_t>>& stream, Kept* k) {
  std::vector<uint8_t> out;
  for (const auto& p : stream) {
    out.clear();
    filter.Pass(p.data(), k->map, k->map.Add(p.data()), &out);
    for (size_t i = 0; i < out.size(); i += 188) {
      k->stats.Add(&out[i]);
      // Tables are copied and their sections looked at after the run, so what a Table points to
      // has to outlive later calls of Add.
      for (const dvb::psi::Table& t : k->read.Add(&out[i])) k->tables.push_back(t);
    }
  }
}

TEST(PidFilter, AProgramsCaptureListsThatProgramAloneInTablesOfAnySize) {
  // 300 programs: the PAT takes two sections and the SDT many packets in several sections.
  sim::satellite::Transponder big = teststream::TwoPrograms();
  big.bitRateKbps = 38000;
  big.programs.clear();
  for (uint16_t n = 1; n <= 300; ++n) {
    const uint16_t base = static_cast<uint16_t>(0x100 + n * 4);
    big.programs.push_back({n, base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                            "Programme " + std::to_string(n), "Trell"});
  }
  // The first, a middle and the last program. At 253 entries to a full PAT section, 300 falls in
  // the second one, so the filter has to look through the whole table and not just its first
  // section.
  for (uint16_t wanted : {1, 150, 300}) {
    tools::stream::PidFilter one({}, {wanted});
    Kept k;
    Capture(one, Generated(big, 60000), &k);
    SCOPED_TRACE(wanted);
    ASSERT_TRUE(k.read.programsKnown()) << "the rebuilt PAT passes its CRC";
    ASSERT_EQ(k.read.programs().size(), 1u);
    EXPECT_EQ(k.read.programs().begin()->first, wanted);
    EXPECT_EQ(k.read.programs().at(wanted).name, "Programme " + std::to_string(wanted)) << "from the rebuilt SDT";
    // A rebuilt table takes fewer packets than the one it replaces. With the source's counters
    // passed on, the missing packets would show up as gaps.
    EXPECT_EQ(k.stats.continuityErrors(), 0u) << "the rebuilt tables count on from their own counter";
    for (const dvb::psi::Table& t : k.tables) {
      if (t.pid == 0 || t.pid == 0x11) EXPECT_EQ(t.version, 1) << "the source's version 0, stepped";
    }
  }
}

TEST(PidFilter, ARebuiltTableStepsItsVersionWhenWhatItListsChanges) {
  // The stream's PAT changes version and drops the kept program's neighbour: the rebuilt PAT
  // lists the same one program and keeps its version; then the kept program goes, and the
  // rebuilt PAT, now empty, steps on.
  const auto pat = [](uint8_t version, std::vector<uint16_t> programs) {
    std::vector<std::vector<uint8_t>> items;
    // The PMT PID comes from the program number: 101 is 0x65, which gives 0x165, and 102 gives
    // 0x166. No PMT is sent on them, as this test looks at the PAT alone.
    for (uint16_t p : programs) items.push_back(dvb::tables::PatItem({p, static_cast<uint16_t>(0x100 | p)}));
    return Packets(0x0000, dvb::tables::WritePat(1, version, items).front())[0];
  };
  std::vector<std::vector<uint8_t>> stream = {pat(3, {101, 102}), pat(4, {102}), pat(5, {})};
  // Packets numbered each of the three from 0. Left so, the second and third would look like
  // duplicates of the first, not like new packets.
  for (size_t i = 0; i < stream.size(); ++i) stream[i][3] = static_cast<uint8_t>(0x10 | i);
  tools::stream::PidFilter one({}, {102});
  Kept k;
  Capture(one, stream, &k);
  ASSERT_EQ(k.tables.size(), 3u);
  // The rebuilt version starts one above the source's and then goes its own way: source versions
  // 3, 4, 5 give 4, 4, 5. Adding one to the source each time would give 4, 5, 6 and announce a
  // change where the list is the same.
  EXPECT_EQ(k.tables[0].version, 4);
  EXPECT_EQ(k.tables[1].version, 4) << "the same list: the same version";
  EXPECT_EQ(k.tables[2].version, 5);
  // A PAT without programs is still a valid PAT: ReadPat must return a value here, not nothing, or
  // the dereference would fail.
  EXPECT_EQ(dvb::tables::ReadPat(*k.tables[2].sections)->programs.size(), 0u);
}

TEST(PidFilter, FollowsTablesChangedUnderTheSameVersion) {
  // Program 101's video moves from 0x101 to 0x105 and its name from "One" to "Uno", the PMT and
  // SDT both still version 0: the map reads them again, the filter keeps the new PID and its
  // rebuilt SDT names the program anew.
  const auto pmt = [](uint8_t video) {
    // The PCR PID and the one stream's PID are both 0x100 | video, so 0x05 moves both to 0x105.
    // Stream type 0x02 is MPEG-2 video, and the two 0xF0 0x00 are empty descriptor loops.
    return Packets(0x100, Section(0x02, 101, {0xE1, video, 0xF0, 0x00, 0x02, 0xE1, video, 0xF0, 0x00}));
  };
  const auto sdt = [](const char* name) { return Packets(0x11, SdtSection({{101, Text("Trell"), Text(name)}})); };
  // Lists program 101 (0x65) with its PMT on 0x100. It has to lead the stream, since until then
  // the map can't know that 0x100 carries a PMT.
  const auto pat = Packets(0x0000, Section(0x00, 1, {0x00, 0x65, 0xE1, 0x00}));
  const auto media = [](uint16_t pid) { return Packets(pid, std::vector<uint8_t>(100, 0x47)); };
  // Each PMT and SDT here fits one packet, so index i is the i-th copy: 0 and 1 are the old table,
  // 2 and 3 the new one. The repeats check that a change is still noticed after a repetition was
  // recognised.
  const std::vector<std::vector<uint8_t>> after = InTurn({pmt(0x01), pmt(0x01), pmt(0x05), pmt(0x05)});
  const std::vector<std::vector<uint8_t>> names = InTurn({sdt("One"), sdt("One"), sdt("Uno"), sdt("Uno")});
  std::vector<std::vector<uint8_t>> stream = {pat[0], after[0], names[0], media(0x101)[0], after[1], names[1]};
  for (size_t i = 2; i < 4; ++i) {
    // The old video PID goes on being sent after the move, so the test also shows that the filter
    // lets go of it.
    stream.insert(stream.end(), {after[i], names[i], media(0x101)[0], media(0x105)[0]});
  }
  tools::stream::PidFilter one({}, {101});
  Kept k;
  Capture(one, stream, &k);
  EXPECT_EQ(k.map.KindOf(0x105), "video");
  EXPECT_EQ(k.map.KindOf(0x101), "");
  EXPECT_EQ(k.map.programs().at(101).name, "Uno");
  ASSERT_TRUE(k.read.programs().count(101));
  EXPECT_EQ(k.read.programs().at(101).name, "Uno") << "the rebuilt SDT";
  // The stream has 14 packets and 12 are kept. The two dropped are those on 0x101 after the new
  // PMT.
  EXPECT_EQ(k.stats.packets(), 0u + 1 + 4 + 4 + 1 + 2) << "PAT, PMTs, SDTs, 0x101 before the move, 0x105 after";
}

// The two answers differ on purpose. NothingToKeep is true when just programs were asked for and
// the PAT lists none of them; a requested PID such as 0x0777 might still turn up, so it stays
// false there although nothing asked for has been kept.
TEST(PidFilter, SaysWhenNothingAskedForIsThere) {
  const std::vector<std::vector<uint8_t>> stream = Generated(teststream::TwoPrograms(), 400);
  struct Case {
    const char* what;
    std::set<uint16_t> pids, programs;
    bool nothingToKeep, keptSomething;
  } cases[] = {
      {"a program the PAT lacks", {}, {999}, true, false},
      {"one of two programs there", {}, {101, 999}, false, true},
      {"a PID never sent, beside a missing program", {0x0777}, {999}, false, false},
      {"a PID that is sent", {0x0101}, {999}, false, true},
  };
  for (const Case& c : cases) {
    tools::stream::PidFilter f(c.pids, c.programs);
    Kept k;
    Capture(f, stream, &k);
    EXPECT_EQ(f.NothingToKeep(k.map), c.nothingToKeep) << c.what;
    EXPECT_EQ(f.KeptSomethingAsked(k.map), c.keptSomething) << c.what;
  }
  tools::stream::PidFilter absent({}, {999, 101});
  Kept k;
  Capture(absent, stream, &k);
  // Program 101 is in the PAT, so of the two asked for just 999 is reported.
  EXPECT_EQ(absent.MissingPrograms(k.map), std::set<uint16_t>{999});
}

}  // namespace
