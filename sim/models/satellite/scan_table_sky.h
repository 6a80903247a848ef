#pragma once
// A simulated satellite made from a dvbv5 scan table, the channel list of a real satellite
// that Linux DVB tools read (for example /usr/share/dvb/dvb-s/Hotbird-13.0E): one transponder
// per [ENTRY] with its frequency, polarization, symbol rate, delivery system, modulation and
// inner code rate. The table says nothing of the dish or the programs, so the sky gets:
//   a universal LNB on port 1 for the Ku band entries, a C-band LNB on port 2 for the others;
//   strength 180, quality 160, 2000 kbit/s and two programs per transponder, numbered
//   10 * n + 1 and 10 * n + 2 for the n-th entry (PMT 0x100 and 0x110, video and audio the
//   PIDs after), named "Service NUMBER" by the network "Trell Sat".
// Circular polarizations reach the tuner as the linear ones of the same LNB supply: LEFT as
// horizontal (18 V), RIGHT as vertical (13 V).
#include <string>

#include "transponder_table.h"

namespace sim::satellite {

constexpr uint8_t kScanSkyStrength = 180;
constexpr uint8_t kScanSkyQuality = 160;
constexpr uint32_t kScanSkyBitRateKbps = 2000;

// True when the text's first line other than a comment or a blank one opens an entry ("[").
bool LooksLikeScanTable(const std::string& text);

// The sky, read entry by entry by the dvbv5 file reader of common/, as a scan reads the list.
// An entry the simulator cannot send (a frequency or symbol rate out of its range, a
// terrestrial system, a malformed line) is skipped and named by its line; the n-th whole entry
// of the list is the n-th transponder all the same, so its programs are 10 n + 1 and 10 n + 2
// whatever was skipped before it. Only a list with no entry it can send is refused.
ParseResult ParseScanTableSky(const std::string& text);

}  // namespace sim::satellite
