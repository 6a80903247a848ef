// Our tables against an independent decoder's: the same streams through the stream's section
// assembler and table collector and through libdvbpsi's PAT, SDT and NIT decoders, table for
// table. The streams have multi-section PAT, SDT and NIT, sections cut over many packets and
// packed back to back after a pointer field, stuffing after sections, a repeated packet, a
// lost one and a version change in the middle of a table's repetition.
#include <gtest/gtest.h>

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/demux.h>
#include <dvbpsi/nit.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/sdt.h>
}

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "dvb/psi/section_writer.h"
#include "dvb/tables/nit.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/tables/sdt.h"
#include "dvb/psi/section_assembler.h"
#include "dvb/psi/table_collector.h"
#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"

namespace {

using Packet = std::vector<uint8_t>;

// A table as both sides report it: which one, its version and what it lists.
struct Seen {
  uint16_t pid;
  uint16_t id;  // transport_stream_id or network_id
  uint8_t version;
  std::vector<std::pair<uint16_t, uint16_t>> entries;  // PAT: number, PID; SDT: service, 0; NIT: TS, network
  bool operator==(const Seen& o) const {
    return std::tie(pid, id, version, entries) == std::tie(o.pid, o.id, o.version, o.entries);
  }
};

std::string Describe(const std::vector<Seen>& tables) {
  std::string s;
  for (const Seen& t : tables) {
    s += "pid " + std::to_string(t.pid) + " id " + std::to_string(t.id) + " v" + std::to_string(t.version) + " (" +
         std::to_string(t.entries.size()) + " entries)\n";
  }
  return s;
}

// Each table once per change: libdvbpsi reports a table when it is new, not each repetition.
void AddChanged(std::vector<Seen>* out, Seen s) {
  for (auto it = out->rbegin(); it != out->rend(); ++it) {
    if (it->pid == s.pid) {
      if (*it == s) return;
      break;
    }
  }
  out->push_back(std::move(s));
}

std::vector<Seen> Ours(const std::vector<Packet>& stream) {
  std::map<uint16_t, dvb::psi::SectionAssembler> assemblers;
  dvb::psi::TableCollector tables;
  std::vector<Seen> seen;
  for (const Packet& p : stream) {
    const uint16_t pid = dvb::ts::Pid(p.data());
    for (const std::vector<uint8_t>& section : assemblers[pid].Add(p.data())) {
      const dvb::psi::Table* t = tables.Add(pid, section);
      if (!t) continue;
      Seen s{pid, t->idExtension, t->version, {}};
      if (const auto pat = dvb::tables::ReadPat(*t->sections)) {
        for (const dvb::tables::PatEntry& e : pat->programs) s.entries.emplace_back(e.programNumber, e.pmtPid);
      } else if (const auto sdt = dvb::tables::ReadSdt(*t->sections)) {
        for (const dvb::tables::SdtService& e : sdt->services) s.entries.emplace_back(e.serviceId, 0);
      } else if (const auto nit = dvb::tables::ReadNit(*t->sections)) {
        for (const dvb::tables::NitTransport& e : nit->transports) s.entries.emplace_back(e.transportStreamId, e.originalNetworkId);
      } else {
        continue;
      }
      AddChanged(&seen, s);
    }
  }
  return seen;
}

struct Theirs {
  std::vector<Seen> seen;
  static void Pat(void* self, dvbpsi_pat_t* pat) {
    Seen s{dvb::psi::kPatPid, pat->i_ts_id, pat->i_version, {}};
    for (auto* p = pat->p_first_program; p; p = p->p_next) s.entries.emplace_back(p->i_number, p->i_pid);
    AddChanged(&static_cast<Theirs*>(self)->seen, s);
    dvbpsi_pat_delete(pat);
  }
  static void Sdt(void* self, dvbpsi_sdt_t* sdt) {
    Seen s{dvb::psi::kSdtPid, sdt->i_extension, sdt->i_version, {}};
    for (auto* p = sdt->p_first_service; p; p = p->p_next) s.entries.emplace_back(p->i_service_id, 0);
    AddChanged(&static_cast<Theirs*>(self)->seen, s);
    dvbpsi_sdt_delete(sdt);
  }
  static void Nit(void* self, dvbpsi_nit_t* nit) {
    Seen s{dvb::psi::kNitPid, nit->i_network_id, nit->i_version, {}};
    for (auto* p = nit->p_first_ts; p; p = p->p_next) s.entries.emplace_back(p->i_ts_id, p->i_orig_network_id);
    AddChanged(&static_cast<Theirs*>(self)->seen, s);
    dvbpsi_nit_delete(nit);
  }
  static void NewSdt(dvbpsi_t* d, uint8_t tableId, uint16_t extension, void* self) {
    if (tableId == dvb::psi::kSdtActualTable) dvbpsi_sdt_attach(d, tableId, extension, &Sdt, self);
  }
  static void NewNit(dvbpsi_t* d, uint8_t tableId, uint16_t extension, void* self) {
    if (tableId == dvb::psi::kNitActualTable) dvbpsi_nit_attach(d, tableId, extension, &Nit, self);
  }
};

std::vector<Seen> TheirsOf(const std::vector<Packet>& stream) {
  Theirs theirs;
  dvbpsi_t* pat = dvbpsi_new(nullptr, DVBPSI_MSG_NONE);
  dvbpsi_t* sdt = dvbpsi_new(nullptr, DVBPSI_MSG_NONE);
  dvbpsi_t* nit = dvbpsi_new(nullptr, DVBPSI_MSG_NONE);
  EXPECT_TRUE(dvbpsi_pat_attach(pat, &Theirs::Pat, &theirs));
  EXPECT_TRUE(dvbpsi_AttachDemux(sdt, &Theirs::NewSdt, &theirs));
  EXPECT_TRUE(dvbpsi_AttachDemux(nit, &Theirs::NewNit, &theirs));
  for (Packet p : stream) {
    const uint16_t pid = dvb::ts::Pid(p.data());
    if (pid == dvb::psi::kPatPid) dvbpsi_packet_push(pat, p.data());
    if (pid == dvb::psi::kSdtPid) dvbpsi_packet_push(sdt, p.data());
    if (pid == dvb::psi::kNitPid) dvbpsi_packet_push(nit, p.data());
  }
  dvbpsi_pat_detach(pat);
  dvbpsi_DetachDemux(sdt);
  dvbpsi_DetachDemux(nit);
  for (dvbpsi_t* d : {pat, sdt, nit}) dvbpsi_delete(d);
  return theirs.seen;
}

dvb::psi::Sections PatOf(uint16_t ts, uint8_t version, uint16_t programs, uint16_t first) {
  std::vector<std::vector<uint8_t>> items = {dvb::tables::PatItem({0, dvb::psi::kNitPid})};
  for (uint16_t n = first; n < first + programs; ++n) {
    items.push_back(dvb::tables::PatItem({n, static_cast<uint16_t>(0x100 + n)}));
  }
  return dvb::tables::WritePat(ts, version, items);
}

dvb::psi::Sections SdtOf(uint16_t ts, uint8_t version, uint16_t services) {
  std::vector<std::vector<uint8_t>> items;
  for (uint16_t n = 1; n <= services; ++n) {
    items.push_back(dvb::tables::SdtServiceItem({n, 0x01, "", "Service number " + std::to_string(n)}, 4));
  }
  return dvb::tables::WriteSdt(ts, 0xFF01, version, items);
}

// Transports without delivery parameters, each listing 60 services: 186 bytes an entry.
dvb::psi::Sections NitOf(uint8_t version, uint16_t transports) {
  dvb::tables::Nit nit{0xFF01, "Trell", {}};
  for (uint16_t n = 1; n <= transports; ++n) {
    dvb::tables::NitTransport t{};
    t.transportStreamId = n;
    t.originalNetworkId = 0xFF01;
    for (uint16_t s = 0; s < 60; ++s) t.services.push_back({static_cast<uint16_t>(n << 8 | s), 0x01});
    nit.transports.push_back(t);
  }
  return dvb::tables::WriteNit(nit, version);
}

// Carries sections on a PID. Packed: back to back, a new section starting after the pointer
// field wherever the last ended, stuffing only at the end; otherwise each section starts a
// packet of its own and stuffing fills the rest.
class Carrier {
 public:
  explicit Carrier(uint16_t pid) : pid_(pid) {}
  void Send(const std::vector<std::vector<uint8_t>>& sections, bool packed, std::vector<Packet>* out) {
    if (!packed) {
      const dvb::psi::TablePayloads carried = dvb::psi::PayloadsOf(sections);
      for (size_t i = 0; i < carried.payloads.size(); ++i) {
        Packet p(dvb::ts::kHeaderSize);
        dvb::ts::PutHeader(p.data(), pid_, carried.startsSection[i], counter_++);
        p.insert(p.end(), carried.payloads[i].begin(), carried.payloads[i].end());
        out->push_back(p);
      }
      return;
    }
    std::vector<uint8_t> bytes;
    std::vector<size_t> starts;
    for (const auto& s : sections) {
      starts.push_back(bytes.size());
      bytes.insert(bytes.end(), s.begin(), s.end());
    }
    size_t at = 0;
    size_t nextStart = 0;
    while (at < bytes.size()) {
      Packet p(dvb::ts::kPacketSize, 0xFF);
      const size_t room = dvb::ts::kPacketSize - dvb::ts::kHeaderSize;
      // A section starting in this packet's payload: the pointer field says where.
      while (nextStart < starts.size() && starts[nextStart] < at) ++nextStart;
      const bool start = nextStart < starts.size() && starts[nextStart] < at + room - 1;
      dvb::ts::PutHeader(p.data(), pid_, start, counter_++);
      size_t into = dvb::ts::kHeaderSize;
      if (start) p[into++] = static_cast<uint8_t>(starts[nextStart] - at);
      const size_t take = std::min(bytes.size() - at, dvb::ts::kPacketSize - into);
      std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + take),
                p.begin() + static_cast<std::ptrdiff_t>(into));
      at += take;
      out->push_back(p);
    }
  }

 private:
  uint16_t pid_;
  uint8_t counter_ = 0;
};

TEST(PsiDifferential, OurTablesAreLibdvbpsisTableForTable) {
  struct Case {
    const char* what;
    bool packed;
  } cases[] = {{"a section to a packet, stuffed", false}, {"sections back to back", true}};
  for (const Case& c : cases) {
    Carrier pat(dvb::psi::kPatPid), sdt(dvb::psi::kSdtPid), nit(dvb::psi::kNitPid);
    std::vector<Packet> stream;
    for (int round = 0; round < 3; ++round) {
      pat.Send(PatOf(7, 0, 300, 1), c.packed, &stream);  // two sections
      sdt.Send(SdtOf(7, 0, 120), c.packed, &stream);      // four sections
      nit.Send(NitOf(0, 12), c.packed, &stream);          // three sections
    }
    // The PAT's next version starts before its last repetition ends: the old one's first
    // section is left alone, and the new one replaces it whole.
    std::vector<Packet> cut;
    pat.Send(PatOf(7, 0, 300, 1), c.packed, &cut);
    stream.push_back(cut[0]);
    stream.push_back(cut[0]);  // sent twice with the same counter: the copy is dropped
    for (int round = 0; round < 2; ++round) {
      pat.Send(PatOf(7, 1, 280, 20), c.packed, &stream);
      sdt.Send(SdtOf(7, 1, 119), c.packed, &stream);
      nit.Send(NitOf(1, 11), c.packed, &stream);
    }
    // A multi-packet section sent with one packet twice over: still whole.
    std::vector<Packet> repeat;
    sdt.Send(SdtOf(7, 2, 60), c.packed, &repeat);
    repeat.insert(repeat.begin() + 2, repeat[1]);
    stream.insert(stream.end(), repeat.begin(), repeat.end());
    // A lost packet: that section is broken; the next repetition completes the table.
    std::vector<Packet> lost;
    nit.Send(NitOf(2, 12), c.packed, &lost);
    lost.erase(lost.begin() + 3);
    stream.insert(stream.end(), lost.begin(), lost.end());
    nit.Send(NitOf(2, 12), c.packed, &stream);

    const std::vector<Seen> ours = Ours(stream);
    const std::vector<Seen> theirs = TheirsOf(stream);
    EXPECT_EQ(ours, theirs) << c.what << "\nours:\n" << Describe(ours) << "libdvbpsi:\n" << Describe(theirs);
    // What both should have: the PAT, SDT and NIT of each version, whole.
    ASSERT_EQ(ours.size(), 3u * 2 + 2) << Describe(ours);
    EXPECT_EQ(ours[0].entries.size(), 301u) << "both PAT sections";
    EXPECT_EQ(ours[1].entries.size(), 120u) << "every SDT section";
    EXPECT_EQ(ours[2].entries.size(), 12u) << "every NIT section";
  }
}

}  // namespace
