#pragma once
// What a stream says of itself, learnt from its whole PAT, PMTs, SDT and NIT as its packets
// pass: the programs, their PIDs and names, and the kind of every PID. The tables are taken
// as one transport stream's: the PMTs of the programs the PAT lists, the SDT of the PAT's
// transport_stream_id; a PAT of another transport stream (the transponder changed under the
// reader) starts the map afresh.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/psi.h"
#include "core/section_assembler.h"
#include "core/table_collector.h"
#include "views/psi_ids.h"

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
  // One 188-byte packet; only the table PIDs are read. Returns the tables the packet
  // completed (any table, of any transport stream), valid until the next call.
  const std::vector<Table>& Add(const uint8_t* packet);

  bool patSeen() const { return pat_.has_value(); }
  std::optional<uint16_t> transportStreamId() const;
  // An SDT of the PAT's transport stream has come.
  bool sdtSeen() const { return sdt() != nullptr; }
  const Sdt* sdt() const;
  // The PAT and every PMT it names have come.
  bool programsKnown() const;
  const std::map<uint16_t, ProgramInfo>& programs() const { return programs_; }
  const std::optional<Nit>& nit() const { return nit_; }
  // PAT, PMT, SDT, NIT, video, audio, data, null, or "" for a PID no table names.
  std::string KindOf(uint16_t pid) const;
  // The PIDs a program is made of: its PMT, PCR and streams.
  std::vector<uint16_t> PidsOf(uint16_t programNumber) const;
  // The NIT PID the PAT names (the standard one until it has come).
  uint16_t nitPid() const { return nitPid_; }

 private:
  void OnTable(const Table& table);
  void TakePat(const Pat& pat);
  void Rename();

  std::map<uint16_t, SectionAssembler> assemblers_;
  TableCollector collector_;
  std::vector<Table> completed_;
  std::optional<Pat> pat_;
  std::map<uint16_t, ProgramInfo> programs_;  // by program number
  std::map<uint16_t, uint16_t> pmtOwner_;     // PMT PID -> program number
  std::map<uint16_t, Sdt> sdts_;              // by transport_stream_id, also before the PAT
  std::optional<Nit> nit_;
  uint16_t nitPid_ = psi::kNitPid;
};

}  // namespace hostcore
