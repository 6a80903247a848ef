#pragma once
// What came of a scan's list, entry by entry, and its one closing line: an entry the card
// cannot receive, one the list repeats and one whose stream was filed under another entry are
// said as such, not counted as transponders that failed to lock.
#include <cstddef>
#include <string>

namespace tools::scan {

struct ScanTotals {
  size_t entries = 0;      // of the list, read whole
  size_t faulty = 0;       // entries a malformed line spoilt, passed over
  size_t tuned = 0;
  size_t locked = 0;
  size_t whole = 0;        // locked, every table came and was its own
  size_t dvbS2 = 0;        // not receivable by this card: DVB-S2,
  size_t psk8 = 0;         // 8PSK or another modulation than QPSK,
  size_t otherSystem = 0;  // a system other than DVB-S,
  size_t outOfBand = 0;    // outside the LNB's band,
  size_t outOfRate = 0;    // or outside the card's symbol rates
  size_t listRepeats = 0;  // the list names the transponder again: not tuned
  size_t streamRepeats = 0;  // locked a transport stream another entry filed
  size_t fresh = 0;        // services this scan found and wrote
  size_t kept = 0;         // services of the old channel file kept
  size_t keptTransponders = 0;

  size_t NotReceivable() const { return dvbS2 + psk8 + otherSystem + outOfBand + outOfRate; }
};

// "scan: 31 entries: 20 tuned, 18 locked (17 with every table), 9 not receivable by this card
// (7 DVB-S2, 1 8PSK, 1 out of band), 2 repeats; 34 services written to FILE (4 kept from the
// old file, ...)", or "...; no services found: FILE left as it was".
std::string TotalsLine(const ScanTotals& totals, const std::string& channelFile, bool written);

}  // namespace tools::scan
