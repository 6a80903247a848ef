#pragma once
// Which packets of a capture are kept: every one, or those of the PIDs and programs asked for
// (as dvbv5-zap's PID options and tsp's zap keep them). A program's PIDs are learnt from the
// stream's own PAT and PMT, read by the stream map the capture's summary reads too. With
// programs asked for, the PAT and SDT are rebuilt from each whole table to list the kept
// programs alone, their version stepped whenever what they list changes, as tsp's zap does,
// so that a player finds no program whose tables are missing.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "dvb/ts/packet.h"
#include "tools/stream/stream_map.h"

namespace tools::stream {

class PidFilter {
 public:
  PidFilter(std::set<uint16_t> pids, std::set<uint16_t> programs);

  bool keepsAll() const { return pids_.empty() && programs_.empty(); }
  // One 188-byte packet, in stream order, after map.Add(packet) gave `completed`: appends what
  // is kept of it to out (the packet, or the rebuilt PAT or SDT a table it completed makes).
  // Here, as every packet passes: most complete no table and are kept or not by their PID alone.
  void Pass(const uint8_t* packet, const StreamMap& map, const std::vector<dvb::psi::Table>& completed,
            std::vector<uint8_t>* out) {
    if (!completed.empty()) Take(map, completed, out);
    const Fate fate = fate_[dvb::ts::Pid(packet)];
    if (fate == Fate::kDropped) return;
    if (fate == Fate::kAsked) askedPidPassed_ = true;
    out->insert(out->end(), packet, packet + dvb::ts::kPacketSize);
  }
  // Programs asked for that the PAT does not carry (once the PAT has come).
  std::set<uint16_t> MissingPrograms(const StreamMap& map) const;
  // Once the PAT has come: none of the programs asked for is there and no PID was asked for,
  // so nothing asked for can be kept.
  bool NothingToKeep(const StreamMap& map) const;
  // A packet of a PID asked for has passed, or a program asked for is in the PAT.
  bool KeptSomethingAsked(const StreamMap& map) const;

 private:
  // A rebuilt table as the capture sends it: its own version and continuity counter.
  struct Rebuilt {
    std::vector<std::vector<uint8_t>> items;
    uint16_t idExtension = 0;
    bool sent = false;
    uint8_t version = 0;
    uint8_t counter = 0;
    // The stream's table it was last rebuilt from and the packets that made: each repetition
    // of that table is sent as the same packets on the next counters.
    std::shared_ptr<const dvb::psi::Sections> source;
    std::vector<uint8_t> packets;
  };
  // What becomes of a PID's packets.
  enum class Fate : uint8_t { kDropped, kKept, kAsked };
  // The tables a packet completed: the PAT and SDT rebuilt from them, the PIDs kept relisted.
  void Take(const StreamMap& map, const std::vector<dvb::psi::Table>& completed, std::vector<uint8_t>* out);
  void Relist(const StreamMap& map);
  // Every PID's fate, keeping these PIDs of the programs asked for.
  void Mark(const std::vector<uint16_t>& programPids);
  // Takes the items r lists now; its version, stepped when they changed.
  uint8_t NextVersion(Rebuilt& r, const dvb::psi::Table& source, std::vector<std::vector<uint8_t>> items);
  // Whether source repeats the table r was last rebuilt from.
  static bool Repeats(const Rebuilt& r, const dvb::psi::Table& source);
  // Keeps the packets that carry r's sections, rebuilt from source.
  static void Keep(Rebuilt& r, uint16_t pid, const dvb::psi::Table& source, const dvb::psi::Sections& sections);
  // r's packets, on r's own counter.
  static void Send(Rebuilt& r, std::vector<uint8_t>* out);
  void SendPat(const dvb::psi::Table& t, std::vector<uint8_t>* out);
  void SendSdt(const dvb::psi::Table& t, std::vector<uint8_t>* out);

  std::set<uint16_t> pids_;
  std::set<uint16_t> programs_;
  std::vector<Fate> fate_;  // by PID: what the PIDs and the kept programs' PMTs name is kept
  bool askedPidPassed_ = false;
  Rebuilt pat_;
  Rebuilt sdt_;
};

}  // namespace tools::stream
