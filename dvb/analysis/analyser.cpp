/*
 * Checks a transport stream packet by packet and gathers findings, PID counts and program figures
 * for a report. Add takes the packets in stream order through sync, continuity, PCR and then PES
 * or table handling; the tables it reads decide, through the shared pids_ array, how later packets
 * of a PID are treated. Time is counted in packet indexes and turned into clock ticks, at a rate
 * taken from the options until PCRs give a measured one. Finish belongs after the last packet, as
 * it raises the intervals still open; Result only reads what was gathered.
 */
#include "dvb/analysis/analyser.h"

#include <algorithm>
#include <cmath>

#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"
#include "dvb/ts/pcr.h"

namespace dvb::analysis {
namespace {

constexpr uint16_t kCatPid = 0x0001;
constexpr uint16_t kEitPid = 0x0012;
constexpr uint8_t kCatTable = 0x01;
// One entry for each value of a 13-bit PID, so a PID indexes pids_ directly.
constexpr size_t kPids = 0x2000;
constexpr double kBitsPerPacket = ts::kPacketSize * 8;

double TicksPerPacketAt(uint64_t bitRate) {
  // The bit rate is a divisor here and has to be above zero for the ticks to be finite.
  return kBitsPerPacket * static_cast<double>(kClockHz) / static_cast<double>(bitRate);
}

// How far PCR b is after PCR a, negative when before, across the counter's wrap.
int64_t PcrStep(uint64_t a, uint64_t b) {
  // A distance of more than half the counter's range is read as a step back: the modulus less 6
  // becomes -6.
  const uint64_t d = ts::PcrAfter(a, b);
  return d > ts::kPcrModulus / 2 ? static_cast<int64_t>(d) - static_cast<int64_t>(ts::kPcrModulus)
                             : static_cast<int64_t>(d);
}

}  // namespace

bool Report::PassesPriority1() const {
  return std::all_of(kAllChecks.begin(), kAllChecks.end(),
                     [&](Check c) { return PriorityOf(c) != 1 || of(c).count == 0; });
}

Analyser::Analyser(const Options& options)
    : options_(options), ticksPerPacket_(TicksPerPacketAt(options.bitRate)), pids_(kPids) {
  ReadTablesOf(psi::kPatPid, "PAT");
  ReadTablesOf(kCatPid, "CAT");
  ReadTablesOf(psi::kNitPid, "NIT");
  ReadTablesOf(psi::kSdtPid, "SDT");
  ReadTablesOf(kEitPid, "EIT");
  pids_[ts::kNullPid].kind = "null";
}

void Analyser::Add(const uint8_t* packet) {
  // Packets with a wrong sync byte are counted too, so they take up their time in the stream.
  current_ = index_++;
  if (packet[0] != ts::kSyncByte) {
    BadSync();
    return;
  }
  GoodSync();
  const ts::PacketView view(packet);
  const uint16_t pid = view.pid();
  PidState& s = pids_[pid];
  // The step is closed before this packet is counted, so the packet falls into the new step.
  if (timeline_.StepEnds(current_)) {
    timeline_.NextStep(current_, ticksPerPacket_, [this](uint16_t p) { return pids_[p].packets; });
  }
  if (s.timelineSlot == 0) s.timelineSlot = timeline_.Open(pid);
  ++s.packets;
  if (view.transportError()) Raise(Check::kTransportError, pid);
  const bool scrambled = (packet[3] & 0xC0) != 0;
  if (scrambled) OnScrambled(s, pid);
  // Tested before lastIndex moves on to this packet, which would hide the gap.
  if (s.referenced && Overdue(s.lastIndex, current_, options_.pidInterval)) Raise(Check::kPidError, pid);
  s.lastIndex = current_;
  if (pid == ts::kNullPid) {
    nullSeen_ = true;
    return;
  }
  const ts::Continuity step = s.continuity.Step(view);
  if (step == ts::Continuity::kBreak) {
    ++s.continuityErrors;
    Raise(Check::kContinuityCountError, pid);
  }
  if (step == ts::Continuity::kRepeat) return;  // a copy: its PCR and sections were read once
  // The PCR is in the adaptation field, which scrambling leaves in the clear, so it is read before
  // scrambled packets are dropped.
  if (ts::HasPcr(packet)) OnPcr(s, pid, packet);
  if (scrambled) return;
  if (s.role == Role::kElementary && view.unitStart()) {
    OnPes(s, pid, view.payload(), view.payloadLength());
  } else if (s.role == Role::kTable) {
    OnTablePacket(s, pid, packet);
  }
}

void Analyser::Finish() {
  // Without packets there is no last index to judge at, and a second call would count the same
  // open intervals twice.
  if (finished_ || index_ == 0) return;
  finished_ = true;
  current_ = index_ - 1;
  // A lone wrong byte is otherwise recognised by the right one after it; at the end of the stream
  // none follows.
  if (badSyncRun_ == 1 && synced_) Raise(Check::kSyncByteError);
  if (Overdue(lastPat_, current_, kPatInterval)) Raise(Check::kPatError, psi::kPatPid);
  for (size_t i = 0; i < kPids; ++i) {
    const PidState& s = pids_[i];
    const uint16_t pid = static_cast<uint16_t>(i);
    if (s.pmt && Overdue(s.lastPmt, current_, kPmtInterval)) Raise(Check::kPmtError, pid);
    if (s.referenced && Overdue(s.lastIndex, current_, options_.pidInterval)) Raise(Check::kPidError, pid);
    if (s.pcrSeen && Overdue(s.lastPcrIndex, current_, kPcrRepetitionInterval)) {
      Raise(Check::kPcrRepetitionError, pid);
    }
    if (s.ptsSeen && Overdue(s.lastPtsIndex, current_, kPtsInterval)) Raise(Check::kPtsError, pid);
  }
}

// The null PID stands for "no PID" on the timeline; the finding's own PID list is left as it is.
void Analyser::Raise(Check check) { Count(check, ts::kNullPid); }

void Analyser::Raise(Check check, uint16_t pid) {
  Count(check, pid);
  std::vector<uint16_t>& pids = findings_[static_cast<size_t>(check)].pids;
  // The list stays sorted and without duplicates: 0x20 goes between 0x10 and 0x30, and a second
  // 0x20 only adds to the count.
  const auto at = std::lower_bound(pids.begin(), pids.end(), pid);
  if (at == pids.end() || *at != pid) pids.insert(at, pid);
}

void Analyser::Count(Check check, uint16_t pid) {
  Finding& f = findings_[static_cast<size_t>(check)];
  const uint64_t now = static_cast<uint64_t>(Ticks(current_));
  if (f.count++ == 0) f.firstTicks = now;
  f.lastTicks = now;
  timeline_.Mark(now, check, pid);
}

// Lost after kSyncLostAfter wrong sync bytes in a row, found again after kSyncFoundAfter right
// ones; a lone wrong one is a sync byte error.
void Analyser::BadSync() {
  ++badSyncRun_;
  goodSyncRun_ = 0;
  // Equality, not "at least", together with synced_ makes one loss a single finding however long
  // the run becomes.
  if (badSyncRun_ == kSyncLostAfter && synced_) {
    synced_ = false;
    Raise(Check::kTsSyncLoss);
  }
}

void Analyser::SyncLost() {
  // With the run set to the limit, the next right byte is not taken as the end of a lone wrong
  // one. No packet is counted here.
  badSyncRun_ = kSyncLostAfter;
  goodSyncRun_ = 0;
  if (!synced_) return;
  synced_ = false;
  Raise(Check::kTsSyncLoss);
}

void Analyser::GoodSync() {
  if (badSyncRun_ == 1 && synced_) Raise(Check::kSyncByteError);
  badSyncRun_ = 0;
  if (!synced_ && ++goodSyncRun_ >= kSyncFoundAfter) synced_ = true;
}

// Each scrambled PID is a CAT error once when no CAT came before it.
void Analyser::OnScrambled(PidState& s, uint16_t pid) {
  // Scrambled PAT and PMT packets raise their error every time, unlike the CAT error below.
  if (pid == psi::kPatPid) Raise(Check::kPatError, pid);
  if (s.pmt) Raise(Check::kPmtError, pid);
  if (!s.scrambled && !catSeen_) Raise(Check::kCatError, pid);
  s.scrambled = true;
}

// The stream's rate is measured on the first PCR PID, from its first PCR (or the last
// discontinuity) to its latest accurate one; every PID's PCRs are held to that rate.
void Analyser::OnPcr(PidState& s, uint16_t pid, const uint8_t* packet) {
  const uint64_t pcr = ts::ReadPcr(packet + ts::kPcrOffset);
  // The first PID to carry a PCR stays the clock for the whole run.
  if (!clockPid_) clockPid_ = pid;
  const bool clock = pid == *clockPid_;
  const bool announced = ts::PacketView(packet).discontinuity();
  const int64_t step = s.pcrSeen ? PcrStep(s.lastPcr, pcr) : 0;
  const bool jumped = step < 0 || step > static_cast<int64_t>(kPcrDiscontinuityLimit);
  // The interval is the PCRs' own, read from their values: the packets' places measure it only
  // where none were left out (a capture without its null packets). Across a jump, only they can.
  const bool late = jumped ? Overdue(s.lastPcrIndex, current_, kPcrRepetitionInterval)
                           : step > static_cast<int64_t>(kPcrRepetitionInterval);
  if (s.pcrSeen && late && !announced) Raise(Check::kPcrRepetitionError, pid);
  if (s.pcrSeen && jumped && !announced) Raise(Check::kPcrDiscontinuityError, pid);
  // After a first, announced or jumping PCR there is nothing to compare with, so accuracy is not
  // judged and this PCR becomes the new starting point.
  const bool restart = !s.pcrSeen || announced || jumped;
  s.pcrSeen = true;
  s.lastPcr = pcr;
  s.lastPcrIndex = current_;
  if (!restart && clockMeasured_ && JudgesPcrAccuracy()) {
    // What the PCRs say has passed, less what the packets say: a step of 500900 over 1000 packets
    // at 500 ticks each is an error of 900.
    const double error = static_cast<double>(PcrStep(s.goodPcr, pcr)) - Ticks(current_ - s.goodPcrIndex);
    if (std::fabs(error) > static_cast<double>(kPcrAccuracy)) {
      Raise(Check::kPcrAccuracyError, pid);
      // An inaccurate PCR does not become goodPcr and does not move the rate; the next one is
      // measured from the last accurate one. lastPcr has moved already, so repetition is still
      // judged between neighbours.
      return;
    }
  }
  s.goodPcr = pcr;
  s.goodPcrIndex = current_;
  if (!clock) return;
  if (restart) {
    clockBase_ = pcr;
    clockBaseIndex_ = current_;
  } else if (current_ > clockBaseIndex_) {
    // Measured from the base, not from the PCR before: 270000 ticks over 500 packets make 540 a
    // packet.
    ticksPerPacket_ = static_cast<double>(PcrStep(clockBase_, pcr)) / static_cast<double>(current_ - clockBaseIndex_);
    clockMeasured_ = true;
    timeline_.RateChanged(current_, ticksPerPacket_);
  }
}

// A PES header with a PTS: packet_start_code_prefix, stream_id, length, the '10' flags byte.
void Analyser::OnPes(PidState& s, uint16_t pid, const uint8_t* p, size_t length) {
  // 14 bytes reach to the end of the five-byte PTS. Its value is not read; the interval is
  // measured by the packets' places.
  if (length < 14 || p[0] != 0 || p[1] != 0 || p[2] != 1) return;
  if ((p[6] & 0xC0) != 0x80 || (p[7] & 0x80) == 0) return;
  if (s.ptsSeen && Overdue(s.lastPtsIndex, current_, kPtsInterval)) Raise(Check::kPtsError, pid);
  s.ptsSeen = true;
  s.lastPtsIndex = current_;
}

void Analyser::OnTablePacket(PidState& s, uint16_t pid, const uint8_t* packet) {
  psi::SectionAssembler& assembler = assemblers_[s.assembler - 1u];
  // A section cut short is one whose CRC fails where its announced length is read.
  const size_t failures = assembler.crcFailures() + assembler.cutShort();
  for (const std::vector<uint8_t>& section : assembler.Add(packet)) OnSection(pid, section);
  for (size_t n = failures; n < assembler.crcFailures() + assembler.cutShort(); ++n) Raise(Check::kCrcError, pid);
}

void Analyser::OnSection(uint16_t pid, const std::vector<uint8_t>& section) {
  const uint8_t tableId = section[0];
  PidState& s = pids_[pid];
  if (pid == psi::kPatPid) {
    // A foreign table on the PAT's PID is an error and goes no further; it does not restart the
    // PAT interval either.
    if (tableId != psi::kPatTable) {
      Raise(Check::kPatError, pid);
      return;
    }
    if (Overdue(lastPat_, current_, kPatInterval)) Raise(Check::kPatError, pid);
    lastPat_ = current_;
  } else if (pid == kCatPid) {
    if (tableId != kCatTable) {
      Raise(Check::kCatError, pid);
      return;
    }
    catSeen_ = true;
  } else if (s.pmt && tableId == psi::kPmtTable) {
    if (Overdue(s.lastPmt, current_, kPmtInterval)) Raise(Check::kPmtError, pid);
    s.lastPmt = current_;
  }
  // The collector gives no table until one is complete, and a repetition changes nothing, so
  // neither is parsed.
  if (const psi::Table* table = collector_.Add(pid, section); table && !table->repeated) OnTable(*table);
}

void Analyser::OnTable(const psi::Table& table) {
  if (table.pid == psi::kPatPid && table.tableId == psi::kPatTable) {
    // A PAT or PMT that cannot be read leaves the one before it in force.
    if (std::optional<tables::Pat> pat = tables::ReadPat(*table.sections)) TakePat(*pat);
  } else if (table.tableId == psi::kPmtTable && pids_[table.pid].pmt) {
    if (std::optional<tables::Pmt> pmt = tables::ReadPmt(*table.sections)) TakePmt(*pmt);
  } else if (table.pid == psi::kSdtPid && table.tableId == psi::kSdtActualTable) {
    sdt_ = tables::ReadSdt(*table.sections);
  }
}

void Analyser::TakePat(const tables::Pat& pat) {
  for (const tables::PatEntry& e : pat.programs) {
    // Program number 0 names the network's PID, not a PMT, so no PMT is awaited there.
    if (e.programNumber == 0) {
      ReadTablesOf(e.pmtPid, "NIT");
      continue;
    }
    PidState& s = pids_[e.pmtPid];
    if (!s.pmt) s.lastPmt = current_;  // its interval starts when the PAT names it
    s.pmt = true;
    ReadTablesOf(e.pmtPid, "PMT");
  }
  // A PMT the new PAT no longer names is no longer awaited.
  const auto named = [&](uint16_t pid) {
    return std::any_of(pat.programs.begin(), pat.programs.end(),
                       [&](const tables::PatEntry& e) { return e.programNumber != 0 && e.pmtPid == pid; });
  };
  // pat_ still holds the old table here; it has to be replaced last, or there would be nothing to
  // compare with.
  if (pat_) {
    for (const tables::PatEntry& e : pat_->programs) {
      if (e.programNumber != 0 && !named(e.pmtPid)) pids_[e.pmtPid].pmt = false;
    }
  }
  for (auto it = pmts_.begin(); it != pmts_.end();) {
    const bool listed = std::any_of(pat.programs.begin(), pat.programs.end(),
                                    [&](const tables::PatEntry& e) { return e.programNumber == it->first; });
    // A program that is dropped and later named again thus starts without its old streams.
    it = listed ? std::next(it) : pmts_.erase(it);
  }
  pat_ = pat;
}

void Analyser::TakePmt(const tables::Pmt& pmt) {
  for (const tables::PmtStream& stream : pmt.streams) {
    PidState& s = pids_[stream.pid];
    // A PID already read for tables stays so, even when a PMT lists it as a stream; it is not
    // marked as referenced here.
    if (s.role == Role::kTable) continue;
    s.kind = tables::StreamKind(stream.streamType);
    s.role = Role::kElementary;
    if (!s.referenced) s.lastIndex = current_;  // its interval starts when the PMT names it
    s.referenced = true;
  }
  pmts_[pmt.programNumber] = pmt;
}

void Analyser::ReadTablesOf(uint16_t pid, const char* kind) {
  PidState& s = pids_[pid];
  s.kind = kind;
  s.role = Role::kTable;
  // A PID named again keeps its assembler, and with it a section half gathered.
  if (s.assembler != 0) return;
  assemblers_.emplace_back();
  // The index plus one, because 0 means no assembler; OnTablePacket takes the one off again.
  s.assembler = static_cast<uint16_t>(assemblers_.size());
}

Report Analyser::Result() const {
  Report r;
  r.packets = index_;
  r.durationTicks = static_cast<uint64_t>(Ticks(index_));
  // TicksPerPacketAt the other way round: until a clock PID is measured it gives back the rate
  // from the options.
  const double rate = kBitsPerPacket * static_cast<double>(kClockHz) / ticksPerPacket_;
  r.bitRate = static_cast<uint64_t>(rate);
  r.findings = findings_;
  r.pcrAccuracyJudged = JudgesPcrAccuracy();
  r.timeline = timeline_.Result([this](uint16_t p) { return pids_[p].packets; });
  for (size_t i = 0; i < kPids; ++i) {
    const PidState& s = pids_[i];
    // A PID that a PMT named but that sent nothing is still listed, with zero packets.
    if (s.packets == 0 && !s.referenced) continue;
    // A PID's rate is its part of the packets: 1000 of 40000 at 40 Mbit/s is 1 Mbit/s.
    const double share = index_ == 0 ? 0.0 : static_cast<double>(s.packets) / static_cast<double>(index_);
    r.pids.push_back({static_cast<uint16_t>(i), s.kind, s.packets, static_cast<uint64_t>(rate * share),
                      s.continuityErrors, s.scrambled});
  }
  if (!pat_) return r;
  for (const tables::PatEntry& e : pat_->programs) {
    if (e.programNumber == 0) continue;
    // The PCR PID stays the null PID, and the stream list empty, while no PMT of the program has
    // been read.
    ProgramFigures p{e.programNumber, e.pmtPid, ts::kNullPid, {}, ""};
    if (const auto pmt = pmts_.find(e.programNumber); pmt != pmts_.end()) {
      p.pcrPid = pmt->second.pcrPid;
      for (const tables::PmtStream& stream : pmt->second.streams) p.pids.push_back(stream.pid);
    }
    if (sdt_) {
      for (const tables::SdtService& service : sdt_->services) {
        if (service.serviceId == e.programNumber) p.name = service.name;
      }
    }
    r.programs.push_back(p);
  }
  std::sort(r.programs.begin(), r.programs.end(),
            [](const ProgramFigures& a, const ProgramFigures& b) { return a.number < b.number; });
  return r;
}

}  // namespace dvb::analysis
