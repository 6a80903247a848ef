/*
 * Turns the text of a dvbv5 scan table into a list of tunes, each with its label and, where it
 * cannot be tuned, the reason. Every parsed entry goes through the same checks in a fixed order,
 * and the first that fails supplies the reason. Repeats are marked afterwards, because that step
 * needs the final LNB, port and skip state of the entries before it. A separate look over the
 * whole list reports an LNB under which nothing could be tuned.
 */
#include "tools/tuning/scan_list.h"

#include <cstdio>

#include "dvb/dvbv5/dvbv5_file.h"
#include "tools/tuning/channel_choice.h"
#include "tools/tuning/lnb_range.h"

namespace tools::tuning {
namespace {

std::string Label(const TuneChoice& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%03u MHz %c %u ksym/s", c.frequencyKHz / 1000, c.frequencyKHz % 1000,
                c.horizontal ? 'H' : 'V', c.symbolRate / 1000);
  return text;
}

// Asked only about an entry WhyNotReceivable has refused; kOther takes whatever is neither DVB-S2
// nor DVB-S with a modulation other than QPSK.
NotReceivable Kind(const dvb::dvbv5::TuningEntry& e) {
  if (e.deliverySystem == "DVBS2") return NotReceivable::kDvbS2;
  if (e.deliverySystem == "DVBS" && !e.modulation.empty() && e.modulation != "QPSK") return NotReceivable::kModulation;
  return NotReceivable::kOther;
}

// The card's symbol rates, as tune's --sr takes them; a list's are in sym/s.
constexpr uint32_t kLowestSymbolRate = 1000000;
constexpr uint32_t kHighestSymbolRate = 45000000;

std::string OutsideSymbolRates(const dvb::dvbv5::TuningEntry& e) {
  if (e.symbolRate >= kLowestSymbolRate && e.symbolRate <= kHighestSymbolRate) return "";
  std::string text = "SYMBOL_RATE " + std::to_string(e.symbolRate) + " is outside the card's 1000000 to 45000000 sym/s";
  // Widened to 64 bits because a 32-bit rate times 1000 can overflow. A rate of 27500 becomes
  // 27500000, which is in range, so the text suggests ksym/s.
  const uint64_t asSymbols = uint64_t{e.symbolRate} * 1000;
  if (asSymbols >= kLowestSymbolRate && asSymbols <= kHighestSymbolRate) {
    text += ": the value is in ksym/s, not sym/s (" + std::to_string(asSymbols) + "?)";
  }
  return text;
}

// The choice is filled from the entry before any check, so a skipped entry still has a frequency,
// polarization and rate to show. At each return, an empty skipped goes with kNo and a reason with
// some other kind.
ScanEntry FromEntry(const dvb::dvbv5::TuningEntry& e, LnbPreset lnb, int port) {
  ScanEntry s;
  s.choice.frequencyKHz = e.frequencyKHz;
  s.choice.horizontal = e.polarization == dvb::dvbv5::Polarization::kHorizontal;
  s.choice.symbolRate = e.symbolRate;
  s.choice.lnb = lnb;
  s.choice.port = port;
  s.skipped = dvb::dvbv5::WhyNotReceivable(e);
  if (!s.skipped.empty()) s.why = Kind(e);
  if (s.skipped.empty()) s.skipped = ChoiceFromEntry(e, &s.choice);
  if (!s.skipped.empty() && s.why == NotReceivable::kNo) s.why = NotReceivable::kOther;
  // ChoiceFromEntry puts in its own defaults, universal and no port, where the entry names none;
  // the scan's values are put back here, before the label and the band check use the choice.
  if (e.lnb.empty()) s.choice.lnb = lnb;
  if (e.satNumber < 0) s.choice.port = port;
  s.label = Label(s.choice);
  if (!s.skipped.empty()) return s;
  s.skipped = OutsideLnb(e.frequencyKHz, s.choice.lnb, FrequencyUnit::kKHz, "FREQUENCY " + std::to_string(e.frequencyKHz) + " kHz");
  if (!s.skipped.empty()) {
    s.why = NotReceivable::kOutOfBand;
    return s;
  }
  s.skipped = OutsideSymbolRates(e);
  if (!s.skipped.empty()) s.why = NotReceivable::kSymbolRate;
  return s;
}

// Nothing of the list in the band of the LNB it is scanned with: the scan would tune nothing,
// and the first entry's reason says which preset or unit it wants.
std::string WrongLnb(const std::vector<dvb::dvbv5::TuningEntry>& entries, LnbPreset lnb) {
  // A single entry in its band, or one whose LNB name is unknown, is enough to keep quiet about
  // the list as a whole.
  for (const dvb::dvbv5::TuningEntry& e : entries) {
    LnbPreset preset = lnb;
    if (!e.lnb.empty() && !LnbFromText(e.lnb, &preset).empty()) return "";  // its own LNB, said with the entry
    if (Receivable(e.frequencyKHz, preset)) return "";
  }
  if (entries.empty()) return "";
  const dvb::dvbv5::TuningEntry& first = entries.front();
  LnbPreset preset = lnb;
  // The result can be ignored: the loop has returned already if any entry's LNB name failed to
  // parse.
  if (!first.lnb.empty()) LnbFromText(first.lnb, &preset);
  return OutsideLnb(first.frequencyKHz, preset, FrequencyUnit::kKHz, "FREQUENCY " + std::to_string(first.frequencyKHz) + " kHz");
}

ScanList FromDvbv5(const std::string& text, LnbPreset lnb, int port) {
  ScanList list;
  dvb::dvbv5::TuningFile file = dvb::dvbv5::ParseTuningFile(text);
  list.faults = std::move(file.faults);
  for (const dvb::dvbv5::TuningEntry& e : file.entries) list.entries.push_back(FromEntry(e, lnb, port));
  list.wrongLnb = WrongLnb(file.entries, lnb);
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
      // Comparing only with entries that are not repeats themselves keeps a chain from drifting.
      // With 11778000, 11779500 and 11781000 kHz, the second repeats the first, but the third is
      // 3000 kHz from the first and is tuned on its own.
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
