#pragma once
// The transponders a scan tunes: a dvbv5 scan table (as dtv-scan-tables installs them), with
// each entry the card cannot receive marked so, and each that repeats an earlier one.
#include <string>
#include <vector>

#include "tools/tuning/tune_choice.h"

namespace tools::tuning {

struct ScanEntry {
  TuneChoice choice;    // as the list gives it, also when skipped
  std::string skipped;  // why the card cannot receive it; empty when it can
  std::string label;    // "11778.000 MHz V 27500 ksym/s"
  size_t sameAs = 0;    // the earlier entry (from 1) this one repeats, scanned once; 0 for none
};

// Entries this close, on the same polarization, LNB and port, are one transponder.
constexpr uint32_t kSameEntryKHz = 2000;

struct ScanList {
  bool ok = false;
  std::vector<ScanEntry> entries;
  int errorLine = 0;
  std::string error;
};

// lnb and port are for the entries that name none (port 0: no DiSEqC message).
ScanList ReadScanList(const std::string& text, LnbPreset lnb, int port);

}  // namespace tools::tuning
