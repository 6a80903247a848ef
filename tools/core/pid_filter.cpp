/*
 * Copies the packets of the chosen PIDs and programs to an output buffer and, when programs are
 * chosen, puts newly built PAT and SDT packets in place of the stream's own. Pass takes each
 * packet together with the tables it completed: these first update the kept PIDs and send rebuilt
 * tables, then the packet itself is judged. The version and continuity counter of each rebuilt
 * table live on between calls, so packets must come in stream order.
 */
#include "core/pid_filter.h"

#include <utility>

#include "common/section_writer.h"
#include "views/psi_ids.h"
#include "views/section_cursor.h"
#include "views/ts_view.h"

namespace hostcore {
namespace {

// A PID has 13 bits, so an index masked with 0x1FFF always falls inside the list.
constexpr size_t kPidCount = 0x2000;

// High byte first, the byte order of PSI fields.
void Put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}

}  // namespace

// At first only the PIDs asked for by number are kept; those of the programs join through Relist
// once tables arrive.
PidFilter::PidFilter(std::set<uint16_t> pids, std::set<uint16_t> programs)
    : pids_(std::move(pids)), programs_(std::move(programs)), kept_(kPidCount, false) {
  for (uint16_t pid : pids_) kept_[pid & 0x1FFF] = true;
}

void PidFilter::Pass(const uint8_t* packet, const StreamMap& map, const std::vector<Table>& completed,
                     std::vector<uint8_t>* out) {
  // With nothing asked for, the stream passes unchanged, its own PAT and SDT included.
  if (keepsAll()) {
    out->insert(out->end(), packet, packet + tsview::kPacketSize);
    return;
  }
  const uint16_t pid = tsview::Pid(packet);
  // With PIDs alone asked for, no table is rebuilt, and the PAT and SDT pass only if their PIDs
  // were listed.
  if (!programs_.empty()) {
    for (const Table& t : completed) {
      // A new PAT, or a kept program's PMT, may change the PIDs kept.
      const bool kept = t.tableId == psi::kPatTable || (t.tableId == psi::kPmtTable && programs_.count(t.idExtension));
      // Relist reads the map, so the map must have taken in this packet before Pass is called. A
      // repeated table is not worth a new list.
      if (kept && !t.repeated) Relist(map);
      // Repeats are sent as well, so the rebuilt PAT recurs as often as the stream's own and a
      // player can join midway.
      if (t.pid == psi::kPatPid && t.tableId == psi::kPatTable) SendPat(t, out);
      // Until a PAT has given the transport stream's id, an SDT cannot be matched to it and is not
      // sent.
      const std::optional<uint16_t> ts = map.transportStreamId();
      if (t.pid == psi::kSdtPid && t.tableId == psi::kSdtActualTable && ts && *ts == t.idExtension) SendSdt(t, out);
    }
    // The stream's own PAT and SDT are replaced by the rebuilt ones.
    if (pid == psi::kPatPid || pid == psi::kSdtPid) return;
  }
  if (!kept_[pid]) return;
  if (pids_.count(pid)) askedPidPassed_ = true;
  out->insert(out->end(), packet, packet + tsview::kPacketSize);
}

void PidFilter::Relist(const StreamMap& map) {
  // Starting from an empty list drops PIDs a program no longer uses. A program whose PMT has not
  // come yet adds just its PMT PID, which lets that PMT through.
  kept_.assign(kPidCount, false);
  for (uint16_t pid : pids_) kept_[pid & 0x1FFF] = true;
  for (uint16_t program : programs_) {
    for (uint16_t pid : map.PidsOf(program)) kept_[pid & 0x1FFF] = true;
  }
}

void PidFilter::SendPat(const Table& t, std::vector<uint8_t>* out) {
  const std::optional<Pat> pat = ReadPat(t.sections);
  if (!pat) return;
  std::vector<std::vector<uint8_t>> items;
  for (const PatEntry& e : pat->programs) {
    // Number 0 points to the NIT and is no program, so the rebuilt PAT has no such entry.
    if (e.programNumber == 0 || !programs_.count(e.programNumber)) continue;
    std::vector<uint8_t> item;
    Put16(item, e.programNumber);
    // The three reserved bits above the PID are set to ones: PID 0x0100 is written as 0xE100.
    Put16(item, static_cast<uint16_t>(0xE000 | e.pmtPid));
    items.push_back(std::move(item));
  }
  Send(pat_, psi::kPatPid, t, {}, std::move(items), out);
}

// The SDT's service entries are kept byte for byte, descriptors and all.
void PidFilter::SendSdt(const Table& t, std::vector<uint8_t>* out) {
  std::vector<uint8_t> lead;
  std::vector<std::vector<uint8_t>> items;
  for (const std::vector<uint8_t>& s : t.sections) {
    psi::SectionCursor c = psi::Body(s.data(), s.size());
    const uint16_t originalNetwork = c.U16();
    c.Skip(1);
    // The fields ahead of the service loop are taken from the first section only.
    if (lead.empty()) {
      Put16(lead, originalNetwork);
      lead.push_back(0xFF);
    }
    while (c.ok() && !c.atEnd()) {
      const uint8_t* entry = c.here();
      const uint16_t service = c.U16();
      c.Skip(1);
      c.Skip(c.Low12());
      // The span from entry to the cursor covers the service id, the flags byte, the length and
      // the descriptors.
      if (c.ok() && programs_.count(service)) items.emplace_back(entry, c.here());
    }
    if (!c.ok()) return;  // a damaged table: the last good one stands
  }
  Send(sdt_, psi::kSdtPid, t, lead, std::move(items), out);
}

void PidFilter::Send(Rebuilt& r, uint16_t pid, const Table& source, const std::vector<uint8_t>& lead,
                     std::vector<std::vector<uint8_t>> items, std::vector<uint8_t>* out) {
  if (!r.sent) {
    // Starting one past the source's version makes a reader that already holds the original table
    // see a change; 31 wraps to 0.
    r.version = static_cast<uint8_t>((source.version + 1) & 0x1F);
  } else if (items != r.items || source.idExtension != r.idExtension) {
    // Only a changed list or id raises the version; a plain repeat keeps it, so readers need not
    // parse it again.
    r.version = static_cast<uint8_t>((r.version + 1) & 0x1F);
  }
  r.sent = true;
  r.items = std::move(items);
  r.idExtension = source.idExtension;
  const psi::TableLayout layout{source.tableId, source.tableId != psi::kPatTable, source.idExtension, r.version, false};
  const psi::TablePayloads carried = psi::PayloadsOf(psi::MakeSections(layout, lead, r.items));
  for (size_t i = 0; i < carried.payloads.size(); ++i) {
    uint8_t header[tsview::kHeaderSize];
    tsview::PutHeader(header, pid, carried.startsSection[i], r.counter);
    out->insert(out->end(), header, header + tsview::kHeaderSize);
    out->insert(out->end(), carried.payloads[i].begin(), carried.payloads[i].end());
    // The counter runs on from one table to the next and wraps from 15 to 0, since all these
    // packets form one PID's sequence.
    r.counter = static_cast<uint8_t>((r.counter + 1) & 0x0F);
  }
}

std::set<uint16_t> PidFilter::MissingPrograms(const StreamMap& map) const {
  std::set<uint16_t> missing;
  // Before the PAT has come nothing can be called missing, so the set is empty.
  if (!map.patSeen()) return missing;
  for (uint16_t program : programs_) {
    if (!map.programs().count(program)) missing.insert(program);
  }
  return missing;
}

bool PidFilter::NothingToKeep(const StreamMap& map) const {
  // Asking for a PID as well rules this out, as a PID may carry packets without being in any
  // table.
  return !programs_.empty() && pids_.empty() && map.patSeen() && MissingPrograms(map).size() == programs_.size();
}

bool PidFilter::KeptSomethingAsked(const StreamMap& map) const {
  if (keepsAll() || askedPidPassed_) return true;
  // One asked program listed in the PAT is enough, even if none of its packets has passed.
  return map.patSeen() && MissingPrograms(map).size() < programs_.size();
}

}  // namespace hostcore
