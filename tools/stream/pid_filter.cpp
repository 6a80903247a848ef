/*
 * Passes on the part of a stream asked for, by a table of one fate per PID that Pass looks up.
 * With programs asked for, at first no more than the PIDs asked for by number pass; each new PAT,
 * or PMT of a kept program, then has Relist ask the stream map for the programs' PIDs and Mark
 * write the whole table again. The PAT and SDT are cut down to the kept programs instead, stored
 * as packets and sent again at each repetition.
 */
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
    : pids_(std::move(pids)), programs_(std::move(programs)) {
  // Pass indexes the fates from the first packet on, so they must be filled before any table has
  // come.
  Mark({});
}

void PidFilter::Take(const StreamMap& map, const std::vector<dvb::psi::Table>& completed, std::vector<uint8_t>* out) {
  if (programs_.empty()) return;
  for (const dvb::psi::Table& t : completed) {
    // A new PAT, or a kept program's PMT, may change the PIDs kept.
    const bool kept = t.tableId == dvb::psi::kPatTable || (t.tableId == dvb::psi::kPmtTable && programs_.count(t.idExtension));
    // Pass looks up the fate after this, so the packet completing the table is already judged by
    // the new list.
    if (kept && !t.repeated) Relist(map);
    if (t.pid == dvb::psi::kPatPid && t.tableId == dvb::psi::kPatTable) SendPat(t, out);
    const std::optional<uint16_t> ts = map.transportStreamId();
    // Without a PAT the transport stream is unknown and no SDT is sent; one that came early goes
    // out at a repetition after the PAT.
    if (t.pid == dvb::psi::kSdtPid && t.tableId == dvb::psi::kSdtActualTable && ts && *ts == t.idExtension) SendSdt(t, out);
  }
}

void PidFilter::Relist(const StreamMap& map) {
  std::vector<uint16_t> programPids;
  for (uint16_t program : programs_) {
    for (uint16_t pid : map.PidsOf(program)) programPids.push_back(pid);
  }
  Mark(programPids);
}

void PidFilter::Mark(const std::vector<uint16_t>& programPids) {
  fate_.assign(kPidCount, keepsAll() ? Fate::kKept : Fate::kDropped);
  for (uint16_t pid : programPids) fate_[pid & 0x1FFF] = Fate::kKept;
  for (uint16_t pid : pids_) {
    // A number past 13 bits keeps the PID it wraps to, though no packet carries it.
    Fate& fate = fate_[pid & 0x1FFF];
    // The set is ascending, so a wrapped number comes last and cannot undo one in range: 0x0100 is
    // marked asked, then 0x2100 lands on the same entry, finds it not dropped and leaves it.
    if (pid <= 0x1FFF) {
      fate = Fate::kAsked;
    } else if (fate == Fate::kDropped) {
      fate = Fate::kKept;
    }
  }
  // The stream's own PAT and SDT are replaced by the rebuilt ones.
  if (!programs_.empty()) fate_[dvb::psi::kPatPid] = fate_[dvb::psi::kSdtPid] = Fate::kDropped;
}

void PidFilter::SendPat(const dvb::psi::Table& t, std::vector<uint8_t>* out) {
  if (Repeats(pat_, t)) {
    Send(pat_, out);
    return;
  }
  const std::optional<dvb::tables::Pat> pat = dvb::tables::ReadPat(*t.sections);
  if (!pat) return;
  std::vector<std::vector<uint8_t>> items;
  for (const dvb::tables::PatEntry& e : pat->programs) {
    // Program number 0 is the PAT's entry for the NIT, so it is left out even when 0 was asked
    // for.
    if (e.programNumber == 0 || !programs_.count(e.programNumber)) continue;
    items.push_back(dvb::tables::PatItem(e));
  }
  // NextVersion must come first: it moves the new items into pat_, where WritePat reads them.
  const uint8_t version = NextVersion(pat_, t, std::move(items));
  Keep(pat_, dvb::psi::kPatPid, t, dvb::tables::WritePat(t.idExtension, version, pat_.items));
  Send(pat_, out);
}

// The SDT's service entries are kept byte for byte, descriptors and all.
void PidFilter::SendSdt(const dvb::psi::Table& t, std::vector<uint8_t>* out) {
  if (Repeats(sdt_, t)) {
    Send(sdt_, out);
    return;
  }
  const std::optional<dvb::tables::SdtItems> sdt = dvb::tables::ReadSdtItems(*t.sections);
  if (!sdt) return;  // a damaged table: the last good one stands
  std::vector<std::vector<uint8_t>> items;
  for (const dvb::tables::SdtItem& s : sdt->services) {
    if (programs_.count(s.serviceId)) items.emplace_back(s.bytes, s.bytes + s.size);
  }
  const uint8_t version = NextVersion(sdt_, t, std::move(items));
  Keep(sdt_, dvb::psi::kSdtPid, t, dvb::tables::WriteSdt(t.idExtension, sdt->originalNetworkId, version, sdt_.items));
  Send(sdt_, out);
}

uint8_t PidFilter::NextVersion(Rebuilt& r, const dvb::psi::Table& source, std::vector<std::vector<uint8_t>> items) {
  // The first rebuilt table is numbered one past its source, 31 giving 0. Later the number moves
  // only with the content: sent as 6, it stays 6 when the source steps without touching the kept
  // programs.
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

bool PidFilter::Repeats(const Rebuilt& r, const dvb::psi::Table& source) {
  // Shared sections are recognised by pointer before any bytes are compared; before the first
  // rebuild nothing is a repeat.
  return r.source && (r.source == source.sections || *r.source == *source.sections);
}

void PidFilter::Keep(Rebuilt& r, uint16_t pid, const dvb::psi::Table& source, const dvb::psi::Sections& sections) {
  const dvb::psi::TablePayloads carried = dvb::psi::PayloadsOf(sections);
  r.packets.clear();
  for (size_t i = 0; i < carried.payloads.size(); ++i) {
    uint8_t header[dvb::ts::kHeaderSize];
    dvb::ts::PutHeader(header, pid, carried.startsSection[i], 0);
    r.packets.insert(r.packets.end(), header, header + dvb::ts::kHeaderSize);
    r.packets.insert(r.packets.end(), carried.payloads[i].begin(), carried.payloads[i].end());
  }
  r.source = source.sections;
}

void PidFilter::Send(Rebuilt& r, std::vector<uint8_t>* out) {
  const size_t first = out->size();
  out->insert(out->end(), r.packets.begin(), r.packets.end());
  for (size_t at = first; at < out->size(); at += dvb::ts::kPacketSize) {
    // The counter goes into the copy in out, not into the stored packets, and runs on from one
    // sending to the next, 15 being followed by 0.
    dvb::ts::PutCounter(out->data() + at, r.counter);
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
