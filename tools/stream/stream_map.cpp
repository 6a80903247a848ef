#include "tools/stream/stream_map.h"

#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"

namespace tools::stream {

const std::vector<dvb::psi::Table>& StreamMap::Add(const uint8_t* packet) {
  completed_.clear();
  const uint16_t pid = dvb::ts::Pid(packet);
  const bool table = pid == dvb::psi::kPatPid || pid == dvb::psi::kSdtPid || pid == nitPid() || pmtOwner_.count(pid) != 0;
  if (!table) return completed_;
  for (const std::vector<uint8_t>& section : assemblers_[pid].Add(packet)) {
    if (const dvb::psi::Table* t = collector_.Add(pid, section)) {
      completed_.push_back(*t);
      OnTable(completed_.back());
    }
  }
  return completed_;
}

void StreamMap::OnTable(const dvb::psi::Table& t) {
  if (t.repeated) return;  // read when it first came
  if (t.pid == dvb::psi::kPatPid && t.tableId == dvb::psi::kPatTable) {
    if (const std::optional<dvb::tables::Pat> pat = dvb::tables::ReadPat(t.sections)) TakePat(*pat);
  } else if (t.pid == dvb::psi::kSdtPid && t.tableId == dvb::psi::kSdtActualTable) {
    if (const std::optional<dvb::tables::Sdt> sdt = dvb::tables::ReadSdt(t.sections)) {
      sdts_[sdt->transportStreamId] = *sdt;
      Rename();
    }
  } else if (t.pid == nitPid() && t.tableId == dvb::psi::kNitActualTable) {
    if (const std::optional<dvb::tables::Nit> nit = dvb::tables::ReadNit(t.sections)) nit_ = nit;
  }
  auto owner = pmtOwner_.find(t.pid);
  if (owner == pmtOwner_.end() || t.tableId != dvb::psi::kPmtTable || t.idExtension != owner->second) return;
  const std::optional<dvb::tables::Pmt> pmt = dvb::tables::ReadPmt(t.sections);
  if (!pmt) return;
  ProgramInfo& p = programs_[owner->second];
  p.pmtSeen = true;
  p.pcrPid = pmt->pcrPid;
  p.streams = pmt->streams;
}

// A new version of the PAT replaces the program list whole; a program that stays on the same
// PMT PID keeps what its PMT said. Another transport stream's PAT keeps nothing.
void StreamMap::TakePat(const dvb::tables::Pat& pat) {
  const bool sameStream = pat_ && pat_->transportStreamId == pat.transportStreamId;
  std::map<uint16_t, ProgramInfo> before;
  if (sameStream) before.swap(programs_);
  // Another transport stream: what was gathered of the old one's tables is not this one's,
  // and a table of the new one is read even where it repeats the old one byte for byte.
  if (pat_ && !sameStream) collector_ = dvb::psi::TableCollector();
  programs_.clear();
  pmtOwner_.clear();
  nitPid_ = dvb::psi::kNitPid;
  pat_ = pat;
  for (const dvb::tables::PatEntry& e : pat.programs) {
    if (e.programNumber == 0) {
      nitPid_ = e.pmtPid;
      continue;
    }
    auto old = before.find(e.programNumber);
    ProgramInfo p = old != before.end() && old->second.pmtPid == e.pmtPid ? old->second : ProgramInfo{};
    p.number = e.programNumber;
    p.pmtPid = e.pmtPid;
    programs_[e.programNumber] = p;
    pmtOwner_[e.pmtPid] = e.programNumber;
  }
  Rename();
}

void StreamMap::Rename() {
  const dvb::tables::Sdt* s = sdt();
  for (auto& [number, p] : programs_) {
    p.named = false;
    p.serviceType = 0;
    p.name.clear();
    p.provider.clear();
    if (!s) continue;
    for (const dvb::tables::SdtService& service : s->services) {
      if (service.serviceId != number) continue;
      p.named = true;
      p.serviceType = service.serviceType;
      p.name = service.name;
      p.provider = service.provider;
    }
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
  if (pmtOwner_.count(pid)) return "PMT";
  for (const auto& entry : programs_) {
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
  if (!it->second.pmtSeen) return pids;
  pids.push_back(it->second.pcrPid);
  for (const dvb::tables::PmtStream& s : it->second.streams) pids.push_back(s.pid);
  return pids;
}

}  // namespace tools::stream
