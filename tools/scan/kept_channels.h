#pragma once
// What a scan writes over an existing channel file: the fresh services of each transponder it
// scanned to the end, and the old file's services of every other one (not reached, cut short
// by Ctrl+C, no lock, tables that stopped coming or came wrong, not in the list at all), so
// that an interrupted or degraded scan loses nothing the file held.
#include <cstddef>
#include <vector>

#include "dvb/dvbv5/dvbv5_file.h"

namespace tools::scan {

struct ScannedTransponder {
  dvb::dvbv5::TuningEntry where;  // its frequency, polarization, symbol rate, LNB and port
  bool whole = false;         // its tables all came and are its own; or its stream is filed elsewhere
  std::vector<dvb::dvbv5::TuningEntry> services;  // what came of it, whole or not
};

struct KeptChannels {
  std::vector<dvb::dvbv5::TuningEntry> entries;  // the scan's transponders in list order, then the rest of the old file
  size_t fresh = 0;  // services of this scan
  size_t kept = 0;   // services of the old file
  size_t keptTransponders = 0;  // scanned transponders whose old services stand in for what came
};

// An old service belongs to the nearest scanned transponder on its polarization, LNB and port
// within the carrier's half-width. A transponder not whole keeps its old services where it has
// any, else what came of it.
KeptChannels KeepChannels(const std::vector<dvb::dvbv5::TuningEntry>& old, const std::vector<ScannedTransponder>& scanned);

}  // namespace tools::scan
