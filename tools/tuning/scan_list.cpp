#include "tools/tuning/scan_list.h"

#include <cstdio>

#include "dvb/dvbv5/dvbv5_file.h"
#include "tools/tuning/channel_choice.h"

namespace tools::tuning {
namespace {

std::string Label(const TuneChoice& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%03u MHz %c %u ksym/s", c.frequencyKHz / 1000, c.frequencyKHz % 1000,
                c.horizontal ? 'H' : 'V', c.symbolRate / 1000);
  return text;
}

ScanList FromDvbv5(const std::string& text, LnbPreset lnb, int port) {
  ScanList list;
  const dvb::dvbv5::TuningFile file = dvb::dvbv5::ParseTuningFile(text);
  if (!file.ok) {
    list.errorLine = file.errorLine;
    list.error = file.error;
    return list;
  }
  for (const dvb::dvbv5::TuningEntry& e : file.entries) {
    ScanEntry s;
    s.choice.frequencyKHz = e.frequencyKHz;
    s.choice.horizontal = e.polarization == dvb::dvbv5::Polarization::kHorizontal;
    s.choice.symbolRate = e.symbolRate;
    s.choice.lnb = lnb;
    s.choice.port = port;
    s.skipped = dvb::dvbv5::WhyNotReceivable(e);
    if (s.skipped.empty()) s.skipped = ChoiceFromEntry(e, &s.choice);
    if (e.lnb.empty()) s.choice.lnb = lnb;
    if (e.satNumber < 0) s.choice.port = port;
    s.label = Label(s.choice);
    list.entries.push_back(s);
  }
  list.ok = true;
  return list;
}

}  // namespace

// A list may name a transponder twice (dtv-scan-tables' lists do): as dvbv5-scan, it is
// tuned once.
void MarkRepeats(std::vector<ScanEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const TuneChoice& a = entries[i].choice;
    if (!entries[i].skipped.empty()) continue;
    for (size_t j = 0; j < i; ++j) {
      const TuneChoice& b = entries[j].choice;
      const uint32_t apart = a.frequencyKHz > b.frequencyKHz ? a.frequencyKHz - b.frequencyKHz : b.frequencyKHz - a.frequencyKHz;
      if (entries[j].skipped.empty() && entries[j].sameAs == 0 && apart < kSameEntryKHz &&
          a.horizontal == b.horizontal && a.lnb == b.lnb && a.port == b.port) {
        entries[i].sameAs = j + 1;
        break;
      }
    }
  }
}

ScanList ReadScanList(const std::string& text, LnbPreset lnb, int port) {
  ScanList list = FromDvbv5(text, lnb, port);
  MarkRepeats(list.entries);
  return list;
}

}  // namespace tools::tuning
