#pragma once
// The transponders a scan tunes: a dvbv5 scan table (as dtv-scan-tables installs them), with
// each entry the card cannot receive marked so, and each that repeats an earlier one.
#include <string>
#include <vector>

#include "dvb/dvbv5/dvbv5_file.h"
#include "tools/tuning/tune_choice.h"

namespace tools::tuning {

// Why an entry is not tuned: the card receives DVB-S with QPSK on a linear polarization, in
// the band of its LNB preset, at 1 to 45 Msym/s.
enum class NotReceivable { kNo, kDvbS2, kModulation, kOther, kOutOfBand, kSymbolRate };

struct ScanEntry {
  TuneChoice choice;    // as the list gives it, also when skipped
  std::string skipped;  // why the card cannot receive it; empty when it can
  NotReceivable why = NotReceivable::kNo;
  std::string label;    // "11778.000 MHz V 27500 ksym/s"
  size_t sameAs = 0;    // the earlier entry (from 1) this one repeats, scanned once; 0 for none
};

// Entries this close, on the same polarization, LNB and port, are one transponder.
constexpr uint32_t kSameEntryKHz = 2000;

struct ScanList {
  std::vector<ScanEntry> entries;        // every whole entry, in list order
  std::vector<dvb::dvbv5::EntryFault> faults;  // the entries a malformed line spoilt, left out
  // Set when no entry is in the band of its LNB (the list's, else the one given): the first
  // entry's reason, with the preset or the unit it wants.
  std::string wrongLnb;
};

// lnb and port are for the entries that name none (port 0: no DiSEqC message). Each entry is
// checked as tune checks a channel: its frequency in kHz within the LNB's band (a value in MHz
// or Hz said so, and the preset that would receive it), its symbol rate in sym/s within the
// card's.
ScanList ReadScanList(const std::string& text, LnbPreset lnb, int port);

}  // namespace tools::tuning
