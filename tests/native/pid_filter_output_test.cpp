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

#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/tables/sdt.h"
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
  std::vector<Bytes> items = {dvb::tables::PatItem({0, 0x0010})};
  for (int n = 1; n <= t.programs; ++n) {
    if (n == t.dropped) continue;
    items.push_back(dvb::tables::PatItem({static_cast<uint16_t>(n), PmtPid(n)}));
  }
  return dvb::tables::WritePat(t.transportStreamId, t.patVersion, items);
}

Bytes Pmt(const Transponder& t, int n) {
  const uint16_t video = static_cast<uint16_t>(PmtPid(n) + 1);
  const uint16_t audio = static_cast<uint16_t>(PmtPid(n) + (t.pmtChanged && n == 2 ? 3 : 2));
  return dvb::tables::WritePmt({static_cast<uint16_t>(n), video, {{0x02, video}, {0x04, audio}}}, 0).front();
}

std::vector<Bytes> Sdt(const Transponder& t) {
  constexpr uint8_t kRunning = 4;
  std::vector<Bytes> items;
  for (int n = 1; n <= t.programs; ++n) {
    const std::string name = "Programme " + std::to_string(n) + (t.sdtChanged && n == 1 ? "+" : "");
    items.push_back(dvb::tables::SdtServiceItem({static_cast<uint16_t>(n), 0x01, "Trell", name}, kRunning));
  }
  // SDT actual, its version 0 whatever changes: the bytes must be read, not the version.
  return dvb::tables::WriteSdt(t.transportStreamId, 0x0001, 0, items);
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
