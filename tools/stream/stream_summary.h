#pragma once
// A capture's summary: per PID its kind, packets, bit rate and continuity errors, per program
// its name and PIDs; as text lines and as one JSON object.
#include <nlohmann/json.hpp>

#include <string>

#include "tools/stream/stream_map.h"
#include "tools/stream/ts_stats.h"

namespace tools::stream {

struct CaptureFacts {
  const TsStats* stats;
  const StreamMap* map;
  double seconds;         // from the first packet to the end
  double firstPacketMs;   // from the start of the tune
  uint64_t wrongLengths;  // callbacks with a length other than 188
  std::string stopped;    // what ended it: "packets", "seconds", "interrupted", "reader closed"
  std::string out;        // the file written, or "-"
};

std::string SummaryText(const CaptureFacts& facts, bool verbose);
nlohmann::json SummaryJson(const CaptureFacts& facts);

}  // namespace tools::stream
