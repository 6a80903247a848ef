#pragma once
// Whether the tables a scan read after a lock are those of the transponder it tuned, and
// whole: the PAT, the PMTs of every program it lists, the SDT of its transport stream and the
// NIT. They agree on the transport_stream_id by the stream map's own rule; beyond it, the SDT's
// original_network_id must be the one the NIT gives that transport stream, and where the NIT
// places that transport stream (its satellite delivery descriptor), it must be where the scan
// tuned: tables of another transponder, still arriving after the retune, are not its services.
#include <optional>
#include <string>
#include <vector>

#include "tools/stream/stream_map.h"
#include "tools/tuning/tune_choice.h"

namespace tools::stream {

struct TransponderTables {
  bool complete = false;              // every table came and they agree
  std::vector<std::string> missing;   // "PAT", "PMT of program N", "SDT", "NIT"
  std::string otherTransponder;       // why these are another transponder's tables, if they are
  bool sdtAgrees = false;             // the SDT names the services
  bool networkKnown = false;
  std::string networkName;            // the NIT's, when it came
  std::optional<uint16_t> originalNetworkId;  // the SDT's, or the NIT's for the transport stream
  uint32_t placedKHz = 0;             // where the NIT places the transport stream; 0 when it does not
  char placedPolarization = 0;        // H, V, L or R there
};

// A delivery descriptor's frequency farther from the tuned one than the tuned carrier's
// half-width (tools/scan/carrier.h) names another transponder.
TransponderTables JudgeTables(const StreamMap& map, const tuning::TuneChoice& tuned);

}  // namespace tools::stream
