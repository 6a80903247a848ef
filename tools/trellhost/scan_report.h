#pragma once
// What a scan says of each entry of its list and at the end: prose lines, or one JSON object
// an entry and one for the totals.
#include <stddef.h>

#include <string>

#include "card_session.h"
#include "commands.h"
#include "tools/tuning/scan_list.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/transponder_tables.h"
#include "tools/scan/scan_totals.h"

namespace trellhost {

// What came of a tuned entry.
struct EntryResult {
  TuneOutcome outcome;
  tools::stream::StreamMap map;
  tools::stream::TransponderTables tables;
  size_t repeatOf = 0;    // the entry (from 1) that filed this transport stream first; 0 for none
  size_t otherEntry = 0;  // the entry where the NIT places the stream, when it is another's
  bool ours() const { return tables.otherTransponder.empty() && repeatOf == 0; }
};

// result is null for an entry not tuned (not receivable, or a repeat in the list).
void PrintEntry(const Output& out, const std::string& tablesTimeout, size_t index, size_t total,
                const tools::tuning::ScanEntry& entry, const EntryResult* result);
void PrintTotals(const Output& out, const tools::scan::ScanTotals& totals, const std::string& channelFile, bool written);

}  // namespace trellhost
