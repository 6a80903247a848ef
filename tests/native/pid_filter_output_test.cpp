// What a program capture writes, byte for byte, for fixed streams of 2 and 256 programs: how
// the stream's tables are read, gathered and rebuilt may change, what the filter writes may
// not. The streams carry what a reader has to notice: multi-section tables, a PMT and an SDT
// changed under the same version, a new PAT version, another transport stream's PAT, a lost
// packet, a repeated one and a section whose CRC fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dvb/psi/crc.h"
#include "tools/stream/pid_filter.h"
#include "tools/stream/stream_map.h"

namespace {

using Bytes = std::vector<uint8_t>;

// FNV-1a, 64 bits.
uint64_t Digest(const Bytes& bytes) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
  return h;
}

void Put16(Bytes& v, unsigned x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

Bytes LongSection(uint8_t tableId, uint16_t id, uint8_t version, uint8_t number, uint8_t last, const Bytes& body) {
  Bytes s = {tableId, 0, 0, static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id),
             static_cast<uint8_t>(0xC1 | version << 1), number, last};
  s.insert(s.end(), body.begin(), body.end());
  const size_t length = s.size() - 3 + 4;
  s[1] = static_cast<uint8_t>(0xB0 | (length >> 8));
  s[2] = static_cast<uint8_t>(length);
  const uint32_t crc = dvb::psi::SectionCrc32(s.data(), s.size());
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<uint8_t>(crc >> shift));
  return s;
}

// A whole table: its items spread over sections of at most `perSection` items each.
std::vector<Bytes> Table(uint8_t tableId, uint16_t id, uint8_t version, const Bytes& lead,
                         const std::vector<Bytes>& items, size_t perSection) {
  const size_t count = (items.size() + perSection - 1) / perSection;
  std::vector<Bytes> sections;
  for (size_t n = 0; n < count; ++n) {
    Bytes body = lead;
    for (size_t i = n * perSection; i < items.size() && i < (n + 1) * perSection; ++i) {
      body.insert(body.end(), items[i].begin(), items[i].end());
    }
    sections.push_back(LongSection(tableId, id, version, static_cast<uint8_t>(n), static_cast<uint8_t>(count - 1), body));
  }
  return sections;
}

uint16_t PmtPid(int n) { return static_cast<uint16_t>(0x100 + n * 4); }

struct Transponder {
  int programs = 0;
  uint16_t transportStreamId = 1;
  uint8_t patVersion = 0;
  int dropped = 0;          // a program the PAT no longer lists
  bool pmtChanged = false;  // program 2's audio moved, its PMT still version 0
  bool sdtChanged = false;  // program 1 renamed, the SDT still version 0
};

std::vector<Bytes> Pat(const Transponder& t) {
  std::vector<Bytes> items = {{0x00, 0x00, 0xE0, 0x10}};
  for (int n = 1; n <= t.programs; ++n) {
    if (n == t.dropped) continue;
    Bytes e;
    Put16(e, static_cast<unsigned>(n));
    Put16(e, 0xE000u | PmtPid(n));
    items.push_back(e);
  }
  return Table(0x00, t.transportStreamId, t.patVersion, {}, items, 100);
}

Bytes Pmt(const Transponder& t, int n) {
  const uint16_t video = static_cast<uint16_t>(PmtPid(n) + 1);
  const uint16_t audio = static_cast<uint16_t>(PmtPid(n) + (t.pmtChanged && n == 2 ? 3 : 2));
  Bytes body;
  Put16(body, 0xE000u | video);
  Put16(body, 0xF000);
  for (const auto& [type, pid] : {std::pair<uint8_t, uint16_t>{0x02, video}, {0x04, audio}}) {
    body.push_back(type);
    Put16(body, 0xE000u | pid);
    Put16(body, 0xF000);
  }
  return LongSection(0x02, static_cast<uint16_t>(n), 0, 0, 0, body);
}

std::vector<Bytes> Sdt(const Transponder& t) {
  std::vector<Bytes> items;
  for (int n = 1; n <= t.programs; ++n) {
    const std::string provider = "Trell";
    const std::string name = "Programme " + std::to_string(n) + (t.sdtChanged && n == 1 ? "+" : "");
    Bytes d = {0x48, 0, 0x01, static_cast<uint8_t>(provider.size())};
    d.insert(d.end(), provider.begin(), provider.end());
    d.push_back(static_cast<uint8_t>(name.size()));
    d.insert(d.end(), name.begin(), name.end());
    d[1] = static_cast<uint8_t>(d.size() - 2);
    Bytes item;
    Put16(item, static_cast<unsigned>(n));
    item.push_back(0xFC);
    Put16(item, 0x8000u | d.size());
    item.insert(item.end(), d.begin(), d.end());
    items.push_back(item);
  }
  // SDT actual, its version 0 whatever changes: the bytes must be read, not the version.
  std::vector<Bytes> sections = Table(0x42, t.transportStreamId, 0, {0x00, 0x01, 0xFF}, items, 30);
  for (Bytes& s : sections) s[1] = static_cast<uint8_t>(0xF0 | (s[1] & 0x0F));
  for (Bytes& s : sections) {
    const uint32_t crc = dvb::psi::SectionCrc32(s.data(), s.size() - 4);
    for (int i = 0; i < 4; ++i) s[s.size() - 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  }
  return sections;
}

// Packets in stream order, each PID on its own continuity counter.
struct Stream {
  std::vector<Bytes> packets;
  std::map<uint16_t, uint8_t> counters;
  uint8_t fill = 0;

  Bytes Header(uint16_t pid, bool unitStart) {
    Bytes p(188, 0xFF);
    p[0] = 0x47;
    p[1] = static_cast<uint8_t>((unitStart ? 0x40 : 0) | (pid >> 8));
    p[2] = static_cast<uint8_t>(pid);
    p[3] = static_cast<uint8_t>(0x10 | (counters[pid]++ & 0x0F));
    return p;
  }
  // A section from a pointer field of 0, the rest of its last packet stuffing.
  std::vector<Bytes> Carry(uint16_t pid, const Bytes& section) {
    std::vector<Bytes> out;
    for (size_t at = 0; at < section.size();) {
      Bytes p = Header(pid, at == 0);
      size_t into = 4;
      if (at == 0) p[into++] = 0;
      const size_t n = std::min(188 - into, section.size() - at);
      std::copy(section.begin() + static_cast<long>(at), section.begin() + static_cast<long>(at + n), p.begin() + static_cast<long>(into));
      at += n;
      out.push_back(p);
    }
    return out;
  }
  void Send(uint16_t pid, const std::vector<Bytes>& sections) {
    for (const Bytes& s : sections) {
      for (Bytes& p : Carry(pid, s)) packets.push_back(std::move(p));
    }
  }
  void Media(uint16_t pid) {
    Bytes p = Header(pid, false);
    for (size_t i = 4; i < p.size(); ++i) p[i] = fill++;
    packets.push_back(p);
  }
};

// Twelve repetitions of the transponder's tables among its programs' packets, with a change or
// a fault in most of them.
std::vector<Bytes> Broadcast(int programs) {
  Transponder t;
  t.programs = programs;
  Stream s;
  for (int cycle = 0; cycle < 12; ++cycle) {
    if (cycle == 3) t.pmtChanged = true;
    if (cycle == 5) {
      t.patVersion = 1;
      t.dropped = 2;
    }
    if (cycle == 10) t.sdtChanged = true;
    t.transportStreamId = cycle == 11 ? 2 : 1;
    s.Send(0x0000, Pat(t));
    if (cycle == 8) s.packets.push_back(s.packets.back());  // sent twice
    for (int n = 1; n <= programs; ++n) {
      s.Send(PmtPid(n), {Pmt(t, n)});
      s.Media(static_cast<uint16_t>(PmtPid(n) + 1));
      s.Media(static_cast<uint16_t>(PmtPid(n) + (t.pmtChanged && n == 2 ? 3 : 2)));
      if (n % 8 == 1) s.Media(0x1FFF);
      if (cycle == 4 && n == 1) s.packets.push_back(s.packets.back());
    }
    if (cycle % 2 == 0 || cycle >= 9) {
      std::vector<Bytes> sdt = Sdt(t);
      if (cycle == 9) sdt.back()[20] ^= 0x01;  // its CRC fails
      const size_t before = s.packets.size();
      s.Send(0x0011, sdt);
      if (cycle == 6) s.packets.erase(s.packets.begin() + static_cast<long>(before + 1));  // lost
    }
  }
  return s.packets;
}

struct Selection {
  const char* what;
  std::set<uint16_t> pids, programs;
};

std::vector<Selection> Selections(int programs) {
  std::set<uint16_t> all;
  for (int n = 1; n <= programs; ++n) all.insert(static_cast<uint16_t>(n));
  const uint16_t last = static_cast<uint16_t>(programs);
  return {
      {"program 1", {}, {1}},
      {"programs 2 and 3", {}, {2, 3}},
      {"the last program", {}, {last}},
      {"every program", {}, all},
      {"a program and a PID", {static_cast<uint16_t>(PmtPid(last) + 2)}, {1}},
      {"a PID alone", {static_cast<uint16_t>(PmtPid(2) + 1)}, {}},
  };
}

Bytes Captured(const std::vector<Bytes>& stream, const Selection& s) {
  tools::stream::StreamMap map;
  tools::stream::PidFilter filter(s.pids, s.programs);
  Bytes out;
  for (const Bytes& p : stream) filter.Pass(p.data(), map, map.Add(p.data()), &out);
  return out;
}

TEST(PidFilterOutput, IsTheSameByteForByte) {
  // By program count, the digest of what each selection keeps.
  const std::map<int, std::vector<uint64_t>> expected = {
      {2, {0xE8B0FCC398F004E2, 0xB2A3B5061A779D41, 0xB2A3B5061A779D41, 0x1CA8DB5BD89925C3, 0xD9E854B7DBEBA875,
           0x0FBD5440694FA485}},
      {256, {0x72CBB5E21DDB88E5, 0xD0DB77F235419B7C, 0x2068353EED6599D8, 0x06BACF24E956F24F, 0xBAF202549F35DDB5,
             0x8883EE22A5039B75}},
  };
  for (const auto& [programs, digests] : expected) {
    const std::vector<Bytes> stream = Broadcast(programs);
    const std::vector<Selection> selections = Selections(programs);
    for (size_t i = 0; i < selections.size(); ++i) {
      const Bytes out = Captured(stream, selections[i]);
      EXPECT_EQ(Digest(out), digests[i]) << programs << " programs, " << selections[i].what << ": " << out.size()
                                         << " bytes of " << stream.size() * 188;
    }
  }
}

}  // namespace
