#pragma once
// Which packets of a capture are kept: every one, or those of the PIDs and programs asked for
// (as dvbv5-zap's PID options and tsp's zap keep them). A program's PIDs are learnt from the
// stream's own PAT and PMT, so the PAT, and the SDT that names the programs, stay in; the PAT
// and SDT are rewritten to list the kept programs alone, as tsp's zap does, so that a player
// finds no program whose tables are missing.
#include <cstdint>
#include <set>

#include "core/stream_map.h"

namespace hostcore {

class PidFilter {
 public:
  PidFilter(std::set<uint16_t> pids, std::set<uint16_t> programs);

  bool keepsAll() const { return pids_.empty() && programs_.empty(); }
  // One 188-byte packet, in stream order; a kept PAT packet may be rewritten in place.
  bool Keep(uint8_t* packet);
  // Programs asked for that the PAT does not carry (once the PAT has come).
  std::set<uint16_t> MissingPrograms() const;

 private:
  std::set<uint16_t> pids_;
  std::set<uint16_t> programs_;
  StreamMap map_;
};

}  // namespace hostcore
