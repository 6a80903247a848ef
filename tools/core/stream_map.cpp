/*
 * Gathers sections from the table PIDs and folds them into a map of programs, their PIDs and their
 * names. The PAT comes first in effect: it creates the programs and tells which PIDs carry PMTs,
 * and until then PMT packets are passed over. The SDT may come before or after it, so names are
 * also held apart from the programs and whichever table arrives second joins the two.
 */
#include "core/stream_map.h"

#include "views/ts_view.h"

namespace hostcore {
namespace {

void Name(ProgramInfo& p, const SdtService& s) {
  p.named = true;
  p.serviceType = s.serviceType;
  p.name = s.name;
  p.provider = s.provider;
}

}  // namespace

void StreamMap::Add(const uint8_t* packet) {
  const uint16_t pid = tsview::Pid(packet);
  // The set of table PIDs grows as the PAT is read, through nitPid_ and pmtOwner_.
  const bool table = pid == kPatPid || pid == kSdtPid || pid == nitPid_ || pmtOwner_.count(pid) != 0;
  if (!table) return;
  for (const std::vector<uint8_t>& section : assemblers_[pid].Add(packet)) OnSection(pid, section);
}

void StreamMap::OnSection(uint16_t pid, const std::vector<uint8_t>& section) {
  if (pid == kPatPid) {
    const std::optional<Pat> pat = ReadPat(section);
    if (!pat || pat_) return;
    pat_ = pat;
    for (const PatEntry& e : pat->programs) {
      if (e.programNumber == 0) {
        // Program number 0 gives the NIT's PID, which replaces the standard one.
        nitPid_ = e.pmtPid;
        continue;
      }
      ProgramInfo& p = programs_[e.programNumber];
      p.number = e.programNumber;
      p.pmtPid = e.pmtPid;
      pmtOwner_[e.pmtPid] = e.programNumber;
      // The SDT was here before the PAT: apply the name held since then.
      auto named = names_.find(e.programNumber);
      if (named != names_.end()) Name(p, named->second);
    }
  } else if (pid == kSdtPid) {
    if (const std::optional<Sdt> sdt = ReadSdt(section)) TakeSdt(*sdt);
  } else if (pid == nitPid_ && !nit_) {
    nit_ = ReadNit(section);
  }
  auto owner = pmtOwner_.find(pid);
  if (owner == pmtOwner_.end()) return;
  const std::optional<Pmt> pmt = ReadPmt(section);
  // A PMT of some other program on this PID is passed over, so it cannot overwrite the owner's
  // streams.
  if (!pmt || pmt->programNumber != owner->second) return;
  ProgramInfo& p = programs_[owner->second];
  p.pmtSeen = true;
  p.pcrPid = pmt->pcrPid;
  // Replaced, not appended to, so a later PMT drops the streams it no longer lists.
  p.streams = pmt->streams;
}

void StreamMap::TakeSdt(const Sdt& sdt) {
  sdtSeen_ = true;
  for (const SdtService& s : sdt.services) {
    // Held even if the PAT has not listed the service yet.
    names_[s.serviceId] = s;
    auto p = programs_.find(s.serviceId);
    if (p != programs_.end()) Name(p->second, s);
  }
}

// A PAT that lists no programs counts as known at once.
bool StreamMap::programsKnown() const {
  if (!pat_) return false;
  for (const auto& entry : programs_) {
    if (!entry.second.pmtSeen) return false;
  }
  return true;
}

std::string StreamMap::KindOf(uint16_t pid) const {
  if (pid == kPatPid) return "PAT";
  if (pid == kSdtPid) return "SDT";
  if (pid == nitPid_) return "NIT";
  if (pid == tsview::kNullPid) return "null";
  if (pmtOwner_.count(pid)) return "PMT";
  // Within a program the streams are tried before the PCR, so a PCR carried on the video PID reads
  // "video", and "PCR" means a PID of its own.
  for (const auto& entry : programs_) {
    for (const PmtStream& s : entry.second.streams) {
      if (s.pid == pid) return StreamKind(s.streamType);
    }
    if (entry.second.pmtSeen && entry.second.pcrPid == pid) return "PCR";
  }
  return "";
}

// A PID may appear twice: PMT 0x100, PCR 0x101 and video 0x101 give 0x101 two times. Before its
// PMT has come a program yields only the PMT PID, and an unknown program yields nothing.
std::vector<uint16_t> StreamMap::PidsOf(uint16_t programNumber) const {
  std::vector<uint16_t> pids;
  auto it = programs_.find(programNumber);
  if (it == programs_.end()) return pids;
  pids.push_back(it->second.pmtPid);
  if (!it->second.pmtSeen) return pids;
  pids.push_back(it->second.pcrPid);
  for (const PmtStream& s : it->second.streams) pids.push_back(s.pid);
  return pids;
}

}  // namespace hostcore
