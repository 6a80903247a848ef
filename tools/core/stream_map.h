#pragma once
// What a stream says of itself, learnt from its PAT, PMTs, SDT and NIT as its packets pass:
// the programs, their PIDs and names, and the kind of every PID.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/psi.h"

namespace hostcore {

struct ProgramInfo {
  uint16_t number = 0;
  uint16_t pmtPid = 0;
  bool pmtSeen = false;
  uint16_t pcrPid = 0;
  std::vector<PmtStream> streams;
  bool named = false;  // the SDT named it
  uint8_t serviceType = 0;
  std::string name;
  std::string provider;
};

class StreamMap {
 public:
  // One 188-byte packet; only the table PIDs are read.
  void Add(const uint8_t* packet);

  bool patSeen() const { return pat_.has_value(); }
  bool sdtSeen() const { return sdtSeen_; }
  // The PAT and every PMT it names have come.
  bool programsKnown() const;
  const std::map<uint16_t, ProgramInfo>& programs() const { return programs_; }
  const std::optional<Nit>& nit() const { return nit_; }
  // PAT, PMT, SDT, NIT, video, audio, data, null, or "" for a PID no table names.
  std::string KindOf(uint16_t pid) const;
  // The PIDs a program is made of: its PMT, PCR and streams.
  std::vector<uint16_t> PidsOf(uint16_t programNumber) const;

 private:
  void OnSection(uint16_t pid, const std::vector<uint8_t>& section);
  void TakeSdt(const Sdt& sdt);

  std::map<uint16_t, SectionAssembler> assemblers_;
  std::optional<Pat> pat_;
  std::map<uint16_t, ProgramInfo> programs_;  // by program number
  std::map<uint16_t, uint16_t> pmtOwner_;     // PMT PID -> program number
  std::map<uint16_t, SdtService> names_;      // by service id, also before the PAT
  bool sdtSeen_ = false;
  std::optional<Nit> nit_;
  uint16_t nitPid_ = kNitPid;
};

}  // namespace hostcore
