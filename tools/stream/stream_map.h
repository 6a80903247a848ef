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

#include "dvb/tables/nit.h"
#include "dvb/tables/pat.h"
#include "dvb/tables/pmt.h"
#include "dvb/tables/sdt.h"
#include "dvb/psi/section_assembler.h"
#include "dvb/psi/table_collector.h"
#include "dvb/psi/ids.h"
#include "dvb/ts/packet.h"

namespace tools::stream {

struct ProgramInfo {
  uint16_t number = 0;
  uint16_t pmtPid = 0;
  bool pmtSeen = false;
  uint16_t pcrPid = 0;
  std::vector<dvb::tables::PmtStream> streams;
  bool named = false;  // the SDT named it
  uint8_t serviceType = 0;
  std::string name;
  std::string provider;
};

class StreamMap {
 public:
  StreamMap();

  // One 188-byte packet; only the table PIDs are read. Returns the tables the packet
  // completed (any table, of any transport stream), valid until the next call. Here, as every
  // packet passes: most are of PIDs no table is read from.
  const std::vector<dvb::psi::Table>& Add(const uint8_t* packet) {
    if (!tablePid_[dvb::ts::Pid(packet)] && completed_.empty()) return completed_;
    return AddTablePacket(packet);
  }

  bool patSeen() const { return pat_.has_value(); }
  std::optional<uint16_t> transportStreamId() const;
  // An SDT of the PAT's transport stream has come.
  bool sdtSeen() const { return sdt() != nullptr; }
  const dvb::tables::Sdt* sdt() const;
  // The PAT and every PMT it names have come.
  bool programsKnown() const;
  const std::map<uint16_t, ProgramInfo>& programs() const { return programs_; }
  const std::optional<dvb::tables::Nit>& nit() const { return nit_; }
  // PAT, PMT, SDT, NIT, video, audio, data, null, or "" for a PID no table names.
  std::string KindOf(uint16_t pid) const;
  // The PIDs a program is made of: its PMT, PCR and streams.
  std::vector<uint16_t> PidsOf(uint16_t programNumber) const;
  // The NIT PID the PAT names (the standard one until it has come).
  uint16_t nitPid() const { return nitPid_; }

 private:
  // Add past its quick way out: the tables the packet before completed are let go.
  const std::vector<dvb::psi::Table>& AddTablePacket(const uint8_t* packet);
  void OnTable(const dvb::psi::Table& table);
  void TakePat(dvb::tables::Pat pat);
  void Rename();
  void MarkTablePids();

  // By PID, looked up for every packet: whether its tables are read, and its assembler (1 +
  // its place in assemblers_, 0 before its first table packet). A PID keeps its assembler
  // when the PAT stops naming it.
  std::vector<bool> tablePid_;
  std::vector<uint16_t> assemblerOf_;
  std::vector<dvb::psi::SectionAssembler> assemblers_;
  dvb::psi::TableCollector collector_;
  std::vector<dvb::psi::Table> completed_;
  std::optional<dvb::tables::Pat> pat_;
  std::map<uint16_t, ProgramInfo> programs_;  // by program number
  std::vector<uint16_t> pmtProgram_;          // by PID: the program whose PMT it carries, 0 none
  std::map<uint16_t, dvb::tables::Sdt> sdts_;              // by transport_stream_id, also before the PAT
  std::optional<dvb::tables::Nit> nit_;
  uint16_t nitPid_ = dvb::psi::kNitPid;
};

}  // namespace tools::stream
