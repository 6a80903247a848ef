/*
 * Merges in two passes: each old service goes to one scanned transponder or is set aside, then the
 * output is built transponder by transponder, with the set-aside services last. Between the passes
 * only pointers into old are held.
 */
#include "tools/scan/kept_channels.h"

#include "tools/scan/carrier.h"

namespace tools::scan {
namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

size_t Owner(const dvb::dvbv5::TuningEntry& service, const std::vector<ScannedTransponder>& scanned) {
  size_t owner = kNone;
  uint32_t nearest = 0;
  for (size_t i = 0; i < scanned.size(); ++i) {
    const dvb::dvbv5::TuningEntry& w = scanned[i].where;
    if (w.polarization != service.polarization || w.lnb != service.lnb || w.satNumber != service.satNumber) continue;
    const uint32_t apart = ApartKHz(w.frequencyKHz, service.frequencyKHz);
    // At 27500000 sym/s the half-width is 18562 kHz, so a service 18 MHz off still belongs. On a
    // tie the earlier transponder keeps it.
    if (apart > CarrierHalfWidthKHz(w.symbolRate) || (owner != kNone && apart >= nearest)) continue;
    owner = i;
    nearest = apart;
  }
  return owner;
}

}  // namespace

KeptChannels KeepChannels(const std::vector<dvb::dvbv5::TuningEntry>& old, const std::vector<ScannedTransponder>& scanned) {
  std::vector<std::vector<const dvb::dvbv5::TuningEntry*>> oldOf(scanned.size());
  std::vector<const dvb::dvbv5::TuningEntry*> unscanned;
  for (const dvb::dvbv5::TuningEntry& o : old) {
    const size_t owner = Owner(o, scanned);
    if (owner == kNone) {
      unscanned.push_back(&o);
    } else {
      oldOf[owner].push_back(&o);
    }
  }
  KeptChannels r;
  for (size_t i = 0; i < scanned.size(); ++i) {
    const ScannedTransponder& s = scanned[i];
    // A whole transponder replaces its old services even when it brought none, so those are gone
    // from the result.
    if (s.whole || oldOf[i].empty()) {
      r.entries.insert(r.entries.end(), s.services.begin(), s.services.end());
      r.fresh += s.services.size();
      continue;
    }
    ++r.keptTransponders;
    for (const dvb::dvbv5::TuningEntry* o : oldOf[i]) r.entries.push_back(*o);
    r.kept += oldOf[i].size();
  }
  for (const dvb::dvbv5::TuningEntry* o : unscanned) r.entries.push_back(*o);
  r.kept += unscanned.size();
  return r;
}

}  // namespace tools::scan
