#pragma once
// What a capture did: its stream's summary, what happened to the stream as it was written,
// where it is kept, and with --analyse the analyser's report of the packets written; told as
// text for people or as one JSON object.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvb/analysis/report.h"
#include "tools/capture/stream_watch.h"
#include "tools/stream/stream_summary.h"

namespace trellhost {

struct CaptureResult {
  std::string out;        // the file asked for, or "-"
  double seconds = 0;     // from the first packet to the end
  double firstPacketMs = 0;  // from the start of the tune
  uint64_t wrongLengths = 0;  // callbacks with a length other than 188
  std::string stopped;    // what ended it: "packets", "seconds", "interrupted", "reader closed"...
  tools::stream::StreamSummary stream;
  std::vector<tools::capture::StreamEvent> events;  // none: the recording has no gap
  uint64_t writtenBytes = 0;
  std::optional<std::string> keptAs;   // the file the stream is in; none on the standard output
  std::optional<std::string> written;  // the file committed whole, told as "written: FILE"
  std::optional<dvb::analysis::Report> analysis;
  bool verbose = false;  // -v: each program's provider, every check of the analysis
};

std::string CaptureText(const CaptureResult& result);
nlohmann::json CaptureJson(const CaptureResult& result);

}  // namespace trellhost
