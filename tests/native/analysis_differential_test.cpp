// The analyser's table errors against an independent decoder's: the same streams through the
// analyser and through libdvbpsi's PAT and PMT decoders. Where libdvbpsi throws a section away
// (its CRC fails, it is cut short, another table stands on PID 0) or never decodes a PMT, the
// analyser's CRC_error, PAT_error and PMT_error name the same PIDs and count the same sections.
#include <gtest/gtest.h>

extern "C" {
#include <dvbpsi/dvbpsi.h>
#include <dvbpsi/psi.h>
#include <dvbpsi/descriptor.h>
#include <dvbpsi/pat.h>
#include <dvbpsi/pmt.h>
}

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dvb/analysis/analyser.h"
#include "dvb/psi/ids.h"
#include "dvb/psi/section_writer.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/ts/packet.h"
#include "sim/models/satellite/transponder_table.h"
#include "sim/models/satellite/ts_generator.h"

namespace {

using Stream = std::vector<uint8_t>;
constexpr size_t kPacket = dvb::ts::kPacketSize;
constexpr uint16_t kPmtOne = 0x100;
constexpr uint16_t kPmtTwo = 0x110;

// Two seconds of two programs at 4 Mbit/s.
Stream Generated() {
  sim::satellite::Transponder t{};
  t.frequencyMHz = 11778;
  t.symbolRateKsps = 27500;
  t.port = 1;
  t.bitRateKbps = 4000;
  t.programs = {{101, kPmtOne, 0x101, 0x102, "Trell One", "Trell"}, {102, kPmtTwo, 0x111, 0x112, "Trell Two", "Trell"}};
  sim::satellite::SatelliteTable sky;
  sky.transponders.push_back(t);
  sim::satellite::TsGenerator gen(t, sky);
  Stream s(5300 * kPacket);
  for (size_t i = 0; i < s.size(); i += kPacket) gen.NextPacket(&s[i]);
  return s;
}

size_t Packets(const Stream& s) { return s.size() / kPacket; }
uint8_t* At(Stream& s, size_t n) { return &s[n * kPacket]; }
size_t Nth(Stream& s, uint16_t pid, int nth) {
  for (size_t n = 0; n < Packets(s); ++n) {
    if (dvb::ts::Pid(At(s, n)) == pid && nth-- == 0) return n;
  }
  ADD_FAILURE() << "no such packet";
  return 0;
}

// Each packet of the PID from `from` on numbered afresh, so that only what was changed is wrong.
void Renumber(Stream& s, uint16_t pid) {
  uint8_t next = 0;
  for (size_t n = 0; n < Packets(s); ++n) {
    if (dvb::ts::Pid(At(s, n)) != pid) continue;
    dvb::ts::PutCounter(At(s, n), next);
    next = (next + 1) & 0x0F;
  }
}

// Puts a packet of the PID with the payload given before packet n.
void InsertBefore(Stream& s, size_t n, uint16_t pid, bool start, const std::vector<uint8_t>& payload) {
  Stream p(kPacket, 0xFF);
  dvb::ts::PutHeader(p.data(), pid, start, 0);
  std::copy(payload.begin(), payload.end(), p.begin() + dvb::ts::kHeaderSize);
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(n * kPacket), p.begin(), p.end());
  Renumber(s, pid);
}

void MakeNull(uint8_t* p) {
  dvb::ts::PutHeader(p, dvb::ts::kNullPid, false, 0);
  std::memset(p + dvb::ts::kHeaderSize, 0xFF, kPacket - dvb::ts::kHeaderSize);
}

// What each side threw away or never decoded.
struct Errors {
  std::map<uint16_t, uint64_t> badSections;  // by PID: CRC failed or cut short
  uint64_t otherTablesOnPatPid = 0;
  std::set<uint16_t> pmtsMissing;  // PIDs the PAT names without a PMT decoded on them
};

Errors Ours(const Stream& s) {
  dvb::analysis::Analyser a;
  for (size_t i = 0; i < s.size(); i += kPacket) a.Add(&s[i]);
  a.Finish();
  const dvb::analysis::Report r = a.Result();
  Errors e;
  // The analyser counts per check, naming its PIDs: one PID per case carries the bad sections.
  const dvb::analysis::Finding& crc = r.of(dvb::analysis::Check::kCrcError);
  EXPECT_LE(crc.pids.size(), 1u);
  if (!crc.pids.empty()) e.badSections[crc.pids[0]] = crc.count;
  e.otherTablesOnPatPid = r.of(dvb::analysis::Check::kPatError).count;
  const std::vector<uint16_t>& pmts = r.of(dvb::analysis::Check::kPmtError).pids;
  e.pmtsMissing.insert(pmts.begin(), pmts.end());
  return e;
}

// libdvbpsi's decoders, one per PID, each knowing its PID through p_sys for its messages.
struct Theirs {
  struct Decoder {
    dvbpsi_t* handle = nullptr;
    uint16_t pid = 0;
    Theirs* theirs = nullptr;
    bool decoded = false;
  };
  Errors errors;
  std::map<uint16_t, Decoder> decoders;
  std::map<uint16_t, uint16_t> pmtPidOf;  // by program number

  static void Message(dvbpsi_t* handle, const dvbpsi_msg_level_t, const char* message) {
    auto* d = static_cast<Decoder*>(handle->p_sys);
    const std::string text = message;
    if (text.find("Bad CRC_32") != std::string::npos) ++d->theirs->errors.badSections[d->pid];
    if (text.find("ignoring section (table_id") != std::string::npos && d->pid == dvb::psi::kPatPid) {
      ++d->theirs->errors.otherTablesOnPatPid;
    }
  }
  Decoder* Open(uint16_t pid) {
    Decoder& d = decoders[pid];
    d.handle = dvbpsi_new(&Message, DVBPSI_MSG_DEBUG);
    d.pid = pid;
    d.theirs = this;
    d.handle->p_sys = &d;
    return &d;
  }
  static void Pat(void* self, dvbpsi_pat_t* pat) {
    auto* theirs = static_cast<Theirs*>(self);
    theirs->decoders[dvb::psi::kPatPid].decoded = true;
    for (auto* p = pat->p_first_program; p; p = p->p_next) {
      if (p->i_number == 0 || theirs->decoders.count(p->i_pid)) continue;
      Decoder* d = theirs->Open(p->i_pid);
      EXPECT_TRUE(dvbpsi_pmt_attach(d->handle, p->i_number, &Pmt, d));
    }
    dvbpsi_pat_delete(pat);
  }
  static void Pmt(void* self, dvbpsi_pmt_t* pmt) {
    static_cast<Decoder*>(self)->decoded = true;
    dvbpsi_pmt_delete(pmt);
  }
};

Errors TheirsOf(const Stream& s) {
  Theirs theirs;
  Theirs::Decoder* pat = theirs.Open(dvb::psi::kPatPid);
  EXPECT_TRUE(dvbpsi_pat_attach(pat->handle, &Theirs::Pat, &theirs));
  for (size_t i = 0; i < s.size(); i += kPacket) {
    Stream p(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(i + kPacket));
    const auto d = theirs.decoders.find(dvb::ts::Pid(p.data()));
    if (d != theirs.decoders.end()) dvbpsi_packet_push(d->second.handle, p.data());
  }
  for (auto& [pid, d] : theirs.decoders) {
    if (pid != dvb::psi::kPatPid && !d.decoded) theirs.errors.pmtsMissing.insert(pid);
    if (pid == dvb::psi::kPatPid) {
      dvbpsi_pat_detach(d.handle);
    } else {
      dvbpsi_pmt_detach(d.handle);
    }
    dvbpsi_delete(d.handle);
  }
  return theirs.errors;
}

std::string Describe(const Errors& e) {
  std::string s = "bad sections:";
  for (const auto& [pid, n] : e.badSections) s += " PID " + std::to_string(pid) + " x" + std::to_string(n);
  s += "; other tables on PID 0: " + std::to_string(e.otherTablesOnPatPid) + "; PMTs missing:";
  for (uint16_t pid : e.pmtsMissing) s += " " + std::to_string(pid);
  return s;
}

bool operator==(const Errors& a, const Errors& b) {
  return a.badSections == b.badSections && a.otherTablesOnPatPid == b.otherTablesOnPatPid && a.pmtsMissing == b.pmtsMissing;
}

// The first section of a PAT listing 60 programs, which a second packet would end.
std::vector<uint8_t> LongPatStart() {
  std::vector<std::vector<uint8_t>> items;
  for (uint16_t n = 1; n <= 60; ++n) items.push_back(dvb::tables::PatItem({n, static_cast<uint16_t>(0x1000 + n)}));
  const dvb::psi::TablePayloads carried = dvb::psi::PayloadsOf(dvb::tables::WritePat(1, 0, items));
  EXPECT_EQ(carried.payloads.size(), 2u);
  return carried.payloads[0];
}

TEST(AnalysisDifferential, TableErrorsAreThoseLibdvbpsiThrowsAway) {
  struct Case {
    const char* name;
    std::function<void(Stream&)> plant;
    Errors expected;
  } cases[] = {
      {"as generated", [](Stream&) {}, {}},
      {"two PAT sections damaged", [](Stream& s) {
         At(s, Nth(s, dvb::psi::kPatPid, 3))[8] ^= 0x01;
         At(s, Nth(s, dvb::psi::kPatPid, 9))[12] ^= 0x80;
       },
       {{{dvb::psi::kPatPid, 2}}, 0, {}}},
      {"a PMT section damaged", [](Stream& s) { At(s, Nth(s, kPmtTwo, 4))[10] ^= 0x10; }, {{{kPmtTwo, 1}}, 0, {}}},
      {"a PAT section cut short by the next one's start",
       [](Stream& s) { InsertBefore(s, Nth(s, dvb::psi::kPatPid, 5), dvb::psi::kPatPid, true, LongPatStart()); },
       {{{dvb::psi::kPatPid, 1}}, 0, {}}},
      {"a PMT standing on PID 0 in place of a PAT",
       [](Stream& s) {
         const dvb::psi::TablePayloads pmt = dvb::psi::PayloadsOf(dvb::tables::WritePmt({101, 0x101, {{0x02, 0x101}}}, 0));
         std::memcpy(At(s, Nth(s, dvb::psi::kPatPid, 6)) + dvb::ts::kHeaderSize, pmt.payloads[0].data(), kPacket - 4);
       },
       {{}, 1, {}}},
      {"program 102's PMT never sent", [](Stream& s) {
         for (size_t n = 0; n < Packets(s); ++n) {
           if (dvb::ts::Pid(At(s, n)) == kPmtTwo) MakeNull(At(s, n));
         }
       },
       {{}, 0, {kPmtTwo}}},
  };
  const Stream clean = Generated();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s = clean;
    c.plant(s);
    const Errors ours = Ours(s);
    const Errors theirs = TheirsOf(s);
    EXPECT_TRUE(ours == theirs) << "ours: " << Describe(ours) << "\nlibdvbpsi: " << Describe(theirs);
    EXPECT_TRUE(theirs == c.expected) << "libdvbpsi: " << Describe(theirs) << "\nplanted: " << Describe(c.expected);
  }
}

}  // namespace
