#pragma once
// From a dvbv5 channel file to a tune: finding a service by name, and the tune its entry
// stands for on this card.
#include <string>
#include <vector>

#include "dvb/dvbv5/dvbv5_file.h"
#include "tools/tuning/tune_choice.h"

namespace tools::tuning {

// The entry of that name: an exact match first, then one that differs only in case. Null and
// *error when there is none or the name is not one (two entries differ only in case).
const dvb::dvbv5::TuningEntry* FindChannel(const std::vector<dvb::dvbv5::TuningEntry>& entries, const std::string& name,
                                       std::string* error);

// The tune of an entry: its frequency, polarization and symbol rate, its LNB (dvbv5's name;
// universal when it names none) and its SAT_NUMBER as the switch port (none when absent).
// Empty on success, else why the card cannot tune it.
std::string ChoiceFromEntry(const dvb::dvbv5::TuningEntry& entry, TuneChoice* out);

// The entry a scan writes for a service found on a tune.
dvb::dvbv5::TuningEntry EntryFromChoice(const TuneChoice& choice, const std::string& name);

}  // namespace tools::tuning
