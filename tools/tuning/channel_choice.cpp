/*
 * Finds a channel by name in a list of tuning entries and converts between such an entry and the
 * card's own tuning choice. FindChannel supplies the entry, ChoiceFromEntry checks that the card
 * can receive it and maps its fields, and EntryFromChoice maps a choice back. Failures are
 * returned as text for the caller to show.
 */
#include "tools/tuning/channel_choice.h"

#include "common/utf16.h"

namespace tools::tuning {
namespace {

// Names are UTF-8: "TÉLÉ UN" is "Télé Un" bar case, as "TRELL ONE" is "Trell One".
bool SameBarCase(const std::string& a, const std::string& b) {
  const std::u16string x = common::Utf16FromUtf8(a);
  const std::u16string y = common::Utf16FromUtf8(b);
  // Compared as UTF-16 units rather than bytes, so that accented letters fold too. Equal lengths
  // are needed before the loop, which indexes both strings with one counter.
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (common::LowerCase(x[i]) != common::LowerCase(y[i])) return false;
  }
  return true;
}

}  // namespace

// An exact match wins at once, even when other names differ from it only by case. The result
// points into entries, so it holds only while that vector is alive and unchanged.
const dvb::dvbv5::TuningEntry* FindChannel(const std::vector<dvb::dvbv5::TuningEntry>& entries, const std::string& name,
                                       std::string* error) {
  for (const dvb::dvbv5::TuningEntry& e : entries) {
    if (e.name == name) return &e;
  }
  const dvb::dvbv5::TuningEntry* found = nullptr;
  for (const dvb::dvbv5::TuningEntry& e : entries) {
    if (!SameBarCase(e.name, name)) continue;
    // With both "Trell One" and "TRELL ONE" in the list, "trell one" fits each; the second hit is
    // an error rather than a silent choice of the first.
    if (found) {
      *error = "'" + name + "' could be '" + found->name + "' or '" + e.name + "'";
      return nullptr;
    }
    found = &e;
  }
  if (!found) {
    std::string names;
    // Lists at most eight names to keep the message short; a ninth entry shows only as ", ...".
    for (size_t i = 0; i < entries.size() && i < 8; ++i) names += (i ? ", " : "") + entries[i].name;
    if (entries.size() > 8) names += ", ...";
    *error = "no channel '" + name + "'" + (names.empty() ? " (the file has none)" : " (there are: " + names + ")");
  }
  return found;
}

// An empty string means success. The choice is built in a local and copied out at the end, so an
// error leaves *out as it was.
std::string ChoiceFromEntry(const dvb::dvbv5::TuningEntry& e, TuneChoice* out) {
  const std::string why = dvb::dvbv5::WhyNotReceivable(e);
  if (!why.empty()) return "[" + e.name + "]: not receivable by this card (DVB-S, QPSK only): " + why;
  TuneChoice c;
  c.frequencyKHz = e.frequencyKHz;
  c.horizontal = e.polarization == dvb::dvbv5::Polarization::kHorizontal;
  c.symbolRate = e.symbolRate;
  // Without an LNB in the entry, the default of TuneChoice stays.
  if (!e.lnb.empty()) {
    const std::string error = LnbFromText(e.lnb, &c.lnb);
    if (!error.empty()) return "[" + e.name + "]: LNB " + e.lnb + " is not one of the card's presets";
  }
  // Satellite numbers count from 0 and ports from 1, with port 0 for none: -1 gives 0, 0 gives 1
  // and 3 gives 4.
  c.port = e.satNumber < 0 ? 0 : e.satNumber + 1;
  *out = c;
  return "";
}

dvb::dvbv5::TuningEntry EntryFromChoice(const TuneChoice& c, const std::string& name) {
  dvb::dvbv5::TuningEntry e;
  e.name = name;
  e.deliverySystem = "DVBS";
  e.frequencyKHz = c.frequencyKHz;
  e.polarization = c.horizontal ? dvb::dvbv5::Polarization::kHorizontal : dvb::dvbv5::Polarization::kVertical;
  e.symbolRate = c.symbolRate;
  e.modulation = "QPSK";
  e.innerFec = "AUTO";
  e.lnb = LnbDvbv5Name(c.lnb);
  // The reverse of the mapping in ChoiceFromEntry: port 0 becomes -1 and port 4 becomes 3, so a
  // port survives the round trip.
  e.satNumber = c.port == 0 ? -1 : c.port - 1;
  return e;
}

}  // namespace tools::tuning
