#pragma once
// What a capture's stream was made of, worked out once from its statistics and map: per PID
// its kind, packets, bit rate, continuity errors and program; per program kept its name and
// streams.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvb/tables/pmt.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/ts_stats.h"

namespace tools::stream {

struct PidSummary {
  uint16_t pid = 0;
  std::string kind;  // as StreamMap::KindOf, "" for one no table names
  uint64_t packets = 0;
  std::optional<double> kbps;  // to 0.1 kbit/s; none for one packet or a capture too short to time
  uint64_t continuityErrors = 0;
  uint16_t program = 0;  // 0: a table of the whole stream, or unknown
};

struct ProgramSummary {
  uint16_t number = 0;
  bool named = false;  // the SDT named it
  std::string name;
  std::string provider;
  uint16_t pmtPid = 0;
  uint16_t pcrPid = 0;
  std::vector<dvb::tables::PmtStream> streams;
};

struct StreamSummary {
  uint64_t packets = 0;
  uint64_t bytes = 0;
  uint64_t continuityErrors = 0;
  uint64_t syncErrors = 0;
  std::vector<PidSummary> pids;          // ascending PID, those the capture kept
  std::vector<ProgramSummary> programs;  // ascending number, those with a PID kept
};

// seconds: the capture's length, from its first packet to the end.
StreamSummary SummaryOf(const TsStats& stats, const StreamMap& map, double seconds);

}  // namespace tools::stream
