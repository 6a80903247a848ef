/*
 * Gathers the sections of the table PIDs into whole tables and keeps what they say of one
 * transport stream. A packet goes through its PID's assembler to the shared collector, and a table
 * finished there to OnTable. The PAT leads: it decides which PIDs are read, which program a PMT
 * belongs to and which stored SDT applies, so a new one rebuilds those lookups. Rename joins names
 * to programs after a new PAT or SDT, whichever comes first.
 */
#include "tools/stream/stream_map.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"

namespace tools::stream {
namespace {

constexpr size_t kPidCount = 0x2000;

}  // namespace

StreamMap::StreamMap() : assemblerOf_(kPidCount, 0), pmtProgram_(kPidCount, 0) { MarkTablePids(); }

const std::vector<dvb::psi::Table>& StreamMap::AddTablePacket(const uint8_t* packet) {
  // The last result stands until the next call, so Add sends even a packet of another PID here
  // once, to empty it.
  completed_.clear();
  const uint16_t pid = dvb::ts::Pid(packet);
  if (!tablePid_[pid]) return completed_;
  if (assemblerOf_[pid] == 0) {
    assemblers_.emplace_back();
    // Places count from 1, as 0 means none yet: the first assembler, at index 0, is stored as 1.
    assemblerOf_[pid] = static_cast<uint16_t>(assemblers_.size());
  }
  for (const std::vector<uint8_t>& section : assemblers_[assemblerOf_[pid] - 1u].Add(packet)) {
    if (const dvb::psi::Table* t = collector_.Add(pid, section)) {
      // The copy is made before OnTable runs, as a PAT of another transport stream replaces the
      // collector that returned t.
      completed_.push_back(*t);
      OnTable(completed_.back());
    }
  }
  return completed_;
}

void StreamMap::OnTable(const dvb::psi::Table& t) {
  if (t.repeated) return;  // read when it first came
  if (t.pid == dvb::psi::kPatPid && t.tableId == dvb::psi::kPatTable) {
    if (std::optional<dvb::tables::Pat> pat = dvb::tables::ReadPat(*t.sections)) TakePat(std::move(*pat));
  } else if (t.pid == dvb::psi::kSdtPid && t.tableId == dvb::psi::kSdtActualTable) {
    if (std::optional<dvb::tables::Sdt> sdt = dvb::tables::ReadSdt(*t.sections)) {
      sdts_[sdt->transportStreamId] = std::move(*sdt);
      Rename();
    }
  } else if (t.pid == nitPid() && t.tableId == dvb::psi::kNitActualTable) {
    if (std::optional<dvb::tables::Nit> nit = dvb::tables::ReadNit(*t.sections)) nit_ = std::move(nit);
  }
  const uint16_t owner = pmtProgram_[t.pid];
  // The PAT's word on this PID decides: a PMT for another program number is ignored.
  if (owner == 0 || t.tableId != dvb::psi::kPmtTable || t.idExtension != owner) return;
  std::optional<dvb::tables::Pmt> pmt = dvb::tables::ReadPmt(*t.sections);
  if (!pmt) return;
  ProgramInfo& p = programs_[owner];
  p.pmtSeen = true;
  p.pcrPid = pmt->pcrPid;
  p.streams = std::move(pmt->streams);
}

// A new version of the PAT replaces the program list whole; a program that stays on the same
// PMT PID keeps what its PMT said. Another transport stream's PAT keeps nothing.
void StreamMap::TakePat(dvb::tables::Pat pat) {
  // This is false for the first PAT too, when there is nothing to carry over and the collector
  // stays as it is.
  const bool sameStream = pat_ && pat_->transportStreamId == pat.transportStreamId;
  std::map<uint16_t, ProgramInfo> before;
  if (sameStream) before.swap(programs_);
  // Another transport stream: what was gathered of the old one's tables is not this one's,
  // and a table of the new one is read even where it repeats the old one byte for byte.
  if (pat_ && !sameStream) collector_ = dvb::psi::TableCollector();
  programs_.clear();
  std::fill(pmtProgram_.begin(), pmtProgram_.end(), 0);
  // The standard PID holds again unless this PAT has an entry for program 0.
  nitPid_ = dvb::psi::kNitPid;
  for (const dvb::tables::PatEntry& e : pat.programs) {
    if (e.programNumber == 0) {
      nitPid_ = e.pmtPid;
      continue;
    }
    auto old = before.find(e.programNumber);
    // Program 5 moved from PID 0x100 to 0x200 starts blank and waits for its PMT again.
    ProgramInfo p = old != before.end() && old->second.pmtPid == e.pmtPid ? std::move(old->second) : ProgramInfo{};
    p.number = e.programNumber;
    p.pmtPid = e.pmtPid;
    programs_[e.programNumber] = std::move(p);
    pmtProgram_[e.pmtPid & 0x1FFF] = e.programNumber;
  }
  // pat_ is set before Rename, which finds the SDT through its transport stream id.
  pat_ = std::move(pat);
  MarkTablePids();
  Rename();
}

void StreamMap::MarkTablePids() {
  tablePid_.assign(kPidCount, false);
  tablePid_[dvb::psi::kPatPid] = true;
  tablePid_[dvb::psi::kSdtPid] = true;
  tablePid_[nitPid_ & 0x1FFF] = true;
  for (const auto& [number, program] : programs_) tablePid_[program.pmtPid & 0x1FFF] = true;
}

void StreamMap::Rename() {
  // The SDT's services by service_id, in their order within each id: a program takes the last.
  std::vector<const dvb::tables::SdtService*> services;
  // With no SDT for this stream the list stays empty, and the loop below clears every name.
  if (const dvb::tables::Sdt* s = sdt()) {
    for (const dvb::tables::SdtService& service : s->services) services.push_back(&service);
  }
  std::stable_sort(services.begin(), services.end(), [](const dvb::tables::SdtService* a, const dvb::tables::SdtService* b) {
    return a->serviceId < b->serviceId;
  });
  for (auto& [number, p] : programs_) {
    // With ids 7, 7, 9, the search for 7 stops at 9 and the entry before it is the last 7; for 8
    // it also stops at 9, but finds 7 before it and gives no name.
    const auto after = std::upper_bound(services.begin(), services.end(), number,
                                        [](uint16_t id, const dvb::tables::SdtService* s) { return id < s->serviceId; });
    const dvb::tables::SdtService* service =
        after != services.begin() && (*std::prev(after))->serviceId == number ? *std::prev(after) : nullptr;
    p.named = service != nullptr;
    p.serviceType = service ? service->serviceType : 0;
    p.name = service ? service->name : std::string();
    p.provider = service ? service->provider : std::string();
  }
}

std::optional<uint16_t> StreamMap::transportStreamId() const {
  if (!pat_) return std::nullopt;
  return pat_->transportStreamId;
}

const dvb::tables::Sdt* StreamMap::sdt() const {
  if (!pat_) return nullptr;
  auto it = sdts_.find(pat_->transportStreamId);
  return it == sdts_.end() ? nullptr : &it->second;
}

bool StreamMap::programsKnown() const {
  if (!pat_) return false;
  for (const auto& entry : programs_) {
    if (!entry.second.pmtSeen) return false;
  }
  return true;
}

std::string StreamMap::KindOf(uint16_t pid) const {
  if (pid == dvb::psi::kPatPid) return "PAT";
  if (pid == dvb::psi::kSdtPid) return "SDT";
  if (pid == nitPid()) return "NIT";
  if (pid == dvb::ts::kNullPid) return "null";
  if (pid < kPidCount && pmtProgram_[pid] != 0) return "PMT";
  for (const auto& entry : programs_) {
    // Within a program the streams are looked at before the PCR, so a PID carrying both video and
    // PCR is told as video.
    for (const dvb::tables::PmtStream& s : entry.second.streams) {
      if (s.pid == pid) return dvb::tables::StreamKind(s.streamType);
    }
    if (entry.second.pmtSeen && entry.second.pcrPid == pid) return "PCR";
  }
  return "";
}

std::vector<uint16_t> StreamMap::PidsOf(uint16_t programNumber) const {
  std::vector<uint16_t> pids;
  auto it = programs_.find(programNumber);
  if (it == programs_.end()) return pids;
  pids.push_back(it->second.pmtPid);
  // Until the PMT has come pcrPid is still 0, which is the PAT's PID, so the PMT PID alone is
  // given.
  if (!it->second.pmtSeen) return pids;
  pids.push_back(it->second.pcrPid);
  for (const dvb::tables::PmtStream& s : it->second.streams) pids.push_back(s.pid);
  return pids;
}

}  // namespace tools::stream
