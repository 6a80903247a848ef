#include "tools/stream/pid_filter.h"

#include <utility>

#include "dvb/psi/ids.h"
#include "dvb/psi/section_writer.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/sdt.h"
#include "dvb/ts/packet.h"

namespace tools::stream {
namespace {

constexpr size_t kPidCount = 0x2000;

}  // namespace

PidFilter::PidFilter(std::set<uint16_t> pids, std::set<uint16_t> programs)
    : pids_(std::move(pids)), programs_(std::move(programs)), kept_(kPidCount, false) {
  for (uint16_t pid : pids_) kept_[pid & 0x1FFF] = true;
}

void PidFilter::Pass(const uint8_t* packet, const StreamMap& map, const std::vector<dvb::psi::Table>& completed,
                     std::vector<uint8_t>* out) {
  if (keepsAll()) {
    out->insert(out->end(), packet, packet + dvb::ts::kPacketSize);
    return;
  }
  const uint16_t pid = dvb::ts::Pid(packet);
  if (!programs_.empty()) {
    for (const dvb::psi::Table& t : completed) {
      // A new PAT, or a kept program's PMT, may change the PIDs kept.
      const bool kept = t.tableId == dvb::psi::kPatTable || (t.tableId == dvb::psi::kPmtTable && programs_.count(t.idExtension));
      if (kept && !t.repeated) Relist(map);
      if (t.pid == dvb::psi::kPatPid && t.tableId == dvb::psi::kPatTable) SendPat(t, out);
      const std::optional<uint16_t> ts = map.transportStreamId();
      if (t.pid == dvb::psi::kSdtPid && t.tableId == dvb::psi::kSdtActualTable && ts && *ts == t.idExtension) SendSdt(t, out);
    }
    // The stream's own PAT and SDT are replaced by the rebuilt ones.
    if (pid == dvb::psi::kPatPid || pid == dvb::psi::kSdtPid) return;
  }
  if (!kept_[pid]) return;
  if (pids_.count(pid)) askedPidPassed_ = true;
  out->insert(out->end(), packet, packet + dvb::ts::kPacketSize);
}

void PidFilter::Relist(const StreamMap& map) {
  kept_.assign(kPidCount, false);
  for (uint16_t pid : pids_) kept_[pid & 0x1FFF] = true;
  for (uint16_t program : programs_) {
    for (uint16_t pid : map.PidsOf(program)) kept_[pid & 0x1FFF] = true;
  }
}

void PidFilter::SendPat(const dvb::psi::Table& t, std::vector<uint8_t>* out) {
  const std::optional<dvb::tables::Pat> pat = dvb::tables::ReadPat(t.sections);
  if (!pat) return;
  std::vector<std::vector<uint8_t>> items;
  for (const dvb::tables::PatEntry& e : pat->programs) {
    if (e.programNumber == 0 || !programs_.count(e.programNumber)) continue;
    items.push_back(dvb::tables::PatItem(e));
  }
  const uint8_t version = NextVersion(pat_, t, std::move(items));
  Carry(pat_, dvb::psi::kPatPid, dvb::tables::WritePat(t.idExtension, version, pat_.items), out);
}

// The SDT's service entries are kept byte for byte, descriptors and all.
void PidFilter::SendSdt(const dvb::psi::Table& t, std::vector<uint8_t>* out) {
  const std::optional<dvb::tables::SdtItems> sdt = dvb::tables::ReadSdtItems(t.sections);
  if (!sdt) return;  // a damaged table: the last good one stands
  std::vector<std::vector<uint8_t>> items;
  for (const dvb::tables::SdtItem& s : sdt->services) {
    if (programs_.count(s.serviceId)) items.push_back(s.bytes);
  }
  const uint8_t version = NextVersion(sdt_, t, std::move(items));
  Carry(sdt_, dvb::psi::kSdtPid, dvb::tables::WriteSdt(t.idExtension, sdt->originalNetworkId, version, sdt_.items), out);
}

uint8_t PidFilter::NextVersion(Rebuilt& r, const dvb::psi::Table& source, std::vector<std::vector<uint8_t>> items) {
  if (!r.sent) {
    r.version = static_cast<uint8_t>((source.version + 1) & 0x1F);
  } else if (items != r.items || source.idExtension != r.idExtension) {
    r.version = static_cast<uint8_t>((r.version + 1) & 0x1F);
  }
  r.sent = true;
  r.items = std::move(items);
  r.idExtension = source.idExtension;
  return r.version;
}

void PidFilter::Carry(Rebuilt& r, uint16_t pid, const dvb::psi::Sections& sections, std::vector<uint8_t>* out) {
  const dvb::psi::TablePayloads carried = dvb::psi::PayloadsOf(sections);
  for (size_t i = 0; i < carried.payloads.size(); ++i) {
    uint8_t header[dvb::ts::kHeaderSize];
    dvb::ts::PutHeader(header, pid, carried.startsSection[i], r.counter);
    out->insert(out->end(), header, header + dvb::ts::kHeaderSize);
    out->insert(out->end(), carried.payloads[i].begin(), carried.payloads[i].end());
    r.counter = static_cast<uint8_t>((r.counter + 1) & 0x0F);
  }
}

std::set<uint16_t> PidFilter::MissingPrograms(const StreamMap& map) const {
  std::set<uint16_t> missing;
  if (!map.patSeen()) return missing;
  for (uint16_t program : programs_) {
    if (!map.programs().count(program)) missing.insert(program);
  }
  return missing;
}

bool PidFilter::NothingToKeep(const StreamMap& map) const {
  return !programs_.empty() && pids_.empty() && map.patSeen() && MissingPrograms(map).size() == programs_.size();
}

bool PidFilter::KeptSomethingAsked(const StreamMap& map) const {
  if (keepsAll() || askedPidPassed_) return true;
  return map.patSeen() && MissingPrograms(map).size() < programs_.size();
}

}  // namespace tools::stream
