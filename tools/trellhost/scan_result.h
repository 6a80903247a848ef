#pragma once
// What a scan found, as one record: each entry of its list as it was tuned and read, and the
// totals. Rendered as prose lines, as JSON (an object an entry and one for the totals) and as
// a picture of the band; every count is in the record, computed once.
#include <stddef.h>
#include <stdint.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "card_session.h"
#include "commands.h"
#include "dvb/tables/pmt.h"
#include "tools/scan/scan_totals.h"
#include "tools/stream/stream_map.h"
#include "tools/stream/transponder_tables.h"
#include "tools/tuning/scan_list.h"

namespace trellhost {

// A program of a tuned transponder, named when its SDT agrees on the transport stream.
struct ServiceResult {
  uint16_t serviceId = 0;
  bool named = false;
  std::string name;
  std::string provider;
  uint8_t serviceType = 0;
  uint16_t pmtPid = 0;
  std::vector<dvb::tables::PmtStream> streams;
};

// What came of a tuned entry.
struct EntryResult {
  TuneOutcome outcome;
  tools::stream::StreamMap map;
  tools::stream::TransponderTables tables;
  size_t repeatOf = 0;    // the entry (from 1) that filed this transport stream first; 0 for none
  size_t otherEntry = 0;  // the entry where the NIT places the stream, when it is another's
  std::vector<ServiceResult> services;  // its own programs; none when the stream is another's
  bool ours() const { return tables.otherTransponder.empty() && repeatOf == 0; }
};

// An entry of the list as the scan handled it.
struct ScannedEntry {
  size_t index = 0;  // from 1
  size_t of = 0;     // the list's entries
  tools::tuning::ScanEntry entry;
  std::string tablesTimeout;          // seconds, as given
  std::optional<EntryResult> result;  // none for an entry not tuned (not receivable, a repeat)
};

struct ScanResult {
  std::string list;  // the list's file, as named
  std::vector<ScannedEntry> entries;  // in list order, as far as the scan went
  tools::scan::ScanTotals totals;
  std::string channelFile;
  bool written = false;
  std::string date;  // when it was scanned, UTC
};

// The programs of a tuned entry's map, each named once, for every form and the channel file.
std::vector<ServiceResult> ServicesOf(const EntryResult& result);

// Empty when the entry says nothing at this verbosity.
std::string ScanEntryText(const ScannedEntry& entry, const Output& out);
nlohmann::json ScanEntryJson(const ScannedEntry& entry);
std::string ScanTotalsText(const ScanResult& scan);
nlohmann::json ScanTotalsJson(const ScanResult& scan);
// The band as scanned, one mark an entry.
std::string ScanSvg(const ScanResult& scan);

}  // namespace trellhost
