/*
 * Judges whether the tables the stream map gathered are whole and belong to the transponder tuned.
 * JudgeTables lists what has not come, then looks up the map's transport stream in the NIT and
 * compares network, frequency and polarization; a missing table or a mismatch leaves the result
 * incomplete.
 */
#include "tools/stream/transponder_tables.h"

#include <cstdio>

#include "tools/scan/carrier.h"

namespace tools::stream {
namespace {

std::string Mhz(uint32_t kHz) {
  char text[32];
  // The remainder is padded to three digits: 11778005 kHz gives 11778.005 MHz.
  std::snprintf(text, sizeof text, "%u.%03u MHz", kHz / 1000, kHz % 1000);
  return text;
}

const dvb::tables::NitTransport* Listed(const dvb::tables::Nit& nit, uint16_t ts, const dvb::tables::Sdt* sdt) {
  const dvb::tables::NitTransport* found = nullptr;
  for (const dvb::tables::NitTransport& t : nit.transports) {
    if (t.transportStreamId != ts) continue;
    // An entry sharing the SDT's network wins at once; otherwise the first with this id is
    // returned, which lets JudgeTables report the disagreement.
    if (sdt && t.originalNetworkId == sdt->originalNetworkId) return &t;
    if (!found) found = &t;
  }
  return found;
}

}  // namespace

TransponderTables JudgeTables(const StreamMap& map, const tuning::TuneChoice& tuned) {
  TransponderTables r;
  if (!map.patSeen()) r.missing.push_back("PAT");
  for (const auto& [number, p] : map.programs()) {
    if (!p.pmtSeen) r.missing.push_back("PMT of program " + std::to_string(number));
  }
  const dvb::tables::Sdt* sdt = map.sdt();
  // sdt() is null before the PAT, so an SDT that came without one is listed as missing too.
  if (!sdt) r.missing.push_back("SDT");
  if (!map.nit()) r.missing.push_back("NIT");
  r.sdtAgrees = sdt != nullptr;
  if (sdt) r.originalNetworkId = sdt->originalNetworkId;
  if (map.nit()) {
    r.networkKnown = true;
    r.networkName = map.nit()->networkName;
  }
  if (map.nit() && map.transportStreamId()) {
    const uint16_t ts = *map.transportStreamId();
    const dvb::tables::NitTransport* listed = Listed(*map.nit(), ts, sdt);
    if (listed && sdt && listed->originalNetworkId != sdt->originalNetworkId) {
      r.sdtAgrees = false;
      r.missing.push_back("SDT of original network " + std::to_string(listed->originalNetworkId));
    }
    if (listed && !r.originalNetworkId) r.originalNetworkId = listed->originalNetworkId;
    // Only H and V can be held against the tuned polarization; for L or R the frequency alone
    // decides.
    const bool linear = listed && (listed->polarization == 'H' || listed->polarization == 'V');
    if (listed && listed->frequencyKHz != 0) {
      r.placedKHz = listed->frequencyKHz;
      r.placedPolarization = listed->polarization;
      const uint32_t apart = tools::scan::ApartKHz(listed->frequencyKHz, tuned.frequencyKHz);
      if (apart > tools::scan::CarrierHalfWidthKHz(tuned.symbolRate) ||
          (linear && (listed->polarization == 'H') != tuned.horizontal)) {
        r.otherTransponder = "the NIT places transport stream " + std::to_string(ts) + " at " +
                             Mhz(listed->frequencyKHz) + " " + std::string(1, listed->polarization);
      }
    }
  }
  r.complete = r.missing.empty() && r.otherTransponder.empty();
  return r;
}

}  // namespace tools::stream
