#pragma once
// The ETR 290 checks run over a transport stream one 188-byte packet at a time, as it is read
// or captured. A packet's time is its place in the stream at the stream's own rate, measured
// from the PCRs of the first PID that carries them, or at the bit rate given until then; the
// intervals of the checks are measured in that time. An interval still open when the stream
// ends is judged at its last packet.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "dvb/analysis/checks.h"
#include "dvb/analysis/report.h"
#include "dvb/analysis/timeline.h"
#include "dvb/psi/section_assembler.h"
#include "dvb/psi/table_collector.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/tables/sdt.h"
#include "dvb/ts/continuity.h"

namespace dvb::analysis {

struct Options {
  uint64_t bitRate = 38000000;             // bit/s, for a stream without PCRs
  uint64_t pidInterval = kDefaultPidInterval;  // PID_error's, in 27 MHz ticks
};

class Analyser {
 public:
  explicit Analyser(const Options& options = Options());

  void Add(const uint8_t* packet);
  // The packets have slipped out of line (stream_feed.h): sync is lost here, and found again
  // after kSyncFoundAfter right sync bytes.
  void SyncLost();
  // The stream has ended: the intervals still open are judged.
  void Finish();
  Report Result() const;

 private:
  enum class Role : uint8_t { kNone, kTable, kElementary };
  struct PidState {
    uint64_t packets = 0;
    uint64_t lastIndex = 0;
    uint64_t continuityErrors = 0;
    ts::ContinuityTracker continuity;
    bool scrambled = false;
    Role role = Role::kNone;
    bool pmt = false;         // the PAT names it
    bool referenced = false;  // a PMT names it
    uint16_t assembler = 0;   // 1 + its place in assemblers_, 0 for none
    uint16_t timelineSlot = 0;  // 1 + its place in timeline_, 0 until its first packet
    uint64_t lastPmt = 0;     // packet index of its last PMT section
    bool pcrSeen = false;
    uint64_t lastPcr = 0;
    uint64_t lastPcrIndex = 0;
    uint64_t goodPcr = 0;  // the last PCR where it should be, that the next is measured from
    uint64_t goodPcrIndex = 0;
    bool ptsSeen = false;
    uint64_t lastPtsIndex = 0;
    const char* kind = "";
  };

  // PCR_accuracy_error is judged only on a stream whose packets come at its own rate, from its
  // first null packet on: one without them has lost its stuffing (a capture from the card, a
  // program cut out), so its packets' places are not the times they were sent.
  bool JudgesPcrAccuracy() const { return nullSeen_; }
  double Ticks(uint64_t packets) const { return static_cast<double>(packets) * ticksPerPacket_; }
  bool Overdue(uint64_t from, uint64_t to, uint64_t interval) const {
    return Ticks(to - from) > static_cast<double>(interval);
  }
  void Raise(Check check);
  void Raise(Check check, uint16_t pid);
  void Count(Check check, uint16_t pid);
  void BadSync();
  void GoodSync();
  void OnScrambled(PidState& s, uint16_t pid);
  void OnPcr(PidState& s, uint16_t pid, const uint8_t* packet);
  void OnPes(PidState& s, uint16_t pid, const uint8_t* payload, size_t length);
  void OnTablePacket(PidState& s, uint16_t pid, const uint8_t* packet);
  void OnSection(uint16_t pid, const std::vector<uint8_t>& section);
  void OnTable(const psi::Table& table);
  void TakePat(const tables::Pat& pat);
  void TakePmt(const tables::Pmt& pmt);
  void ReadTablesOf(uint16_t pid, const char* kind);

  Options options_;
  uint64_t index_ = 0;    // packets taken
  uint64_t current_ = 0;  // the packet being read, or the last one once finished
  bool finished_ = false;
  double ticksPerPacket_;
  // The PCR PID the stream's rate is measured on, and its PCR the measure starts from.
  std::optional<uint16_t> clockPid_;
  uint64_t clockBase_ = 0;
  uint64_t clockBaseIndex_ = 0;
  bool clockMeasured_ = false;
  int badSyncRun_ = 0;
  int goodSyncRun_ = 0;
  bool synced_ = true;
  uint64_t lastPat_ = 0;
  bool catSeen_ = false;
  bool nullSeen_ = false;
  std::vector<PidState> pids_;
  // A deque: an assembler stays in place while the tables it hands on add others.
  std::deque<psi::SectionAssembler> assemblers_;
  psi::TableCollector collector_;
  std::array<Finding, kCheckCount> findings_;
  std::optional<tables::Pat> pat_;
  std::map<uint16_t, tables::Pmt> pmts_;  // by program number
  std::optional<tables::Sdt> sdt_;
  TimelineRecorder timeline_;
};

}  // namespace dvb::analysis
