/*
 * Turns the text of a channel file into tuning entries, and entries back into text. Reading goes
 * line by line: a [NAME] line appends an entry, and the KEY = VALUE lines after it fill the last
 * one in the list. The helpers throw a LineError on a bad value; ParseTuningFile catches it,
 * records a fault, drops the entry and resumes at the next [NAME], so one bad entry doesn't cost
 * the others. Writing leaves out fields that hold nothing and cleans names so that each stays on
 * its own line.
 */
#include "dvb/dvbv5/dvbv5_file.h"

#include <cctype>

#include "common/card_reception.h"
#include "common/number.h"

namespace dvb::dvbv5 {
namespace {

struct LineError {
  std::string what;
  int line = 0;  // when the fault is an entry's, not the line being read
};

// The result is a view into the caller's text, not a copy, and is empty when s is all white space.
// The casts matter: isspace is undefined for a negative char.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Whatever ParseNumber refuses becomes a LineError, so a caller may narrow the result to a type
// that holds low to high.
uint64_t Number(std::string_view value, const std::string& key, uint64_t low, uint64_t high) {
  uint64_t v = 0;
  const common::NumberStatus s = common::ParseNumber(value, low, high, &v);
  if (s != common::NumberStatus::kOk) throw LineError{NumberProblem(s, key, value, low, high)};
  return v;
}

std::vector<uint16_t> PidList(std::string_view value, const std::string& key) {
  std::vector<uint16_t> pids;
  // Trimming first means a non-empty value starts with a PID, so each turn takes at least one
  // character and the loop ends. "100  101" gives 100, then 101; an empty value gives an empty
  // list.
  while (!(value = Trim(value)).empty()) {
    size_t end = 0;
    while (end < value.size() && !std::isspace(static_cast<unsigned char>(value[end]))) ++end;
    pids.push_back(static_cast<uint16_t>(Number(value.substr(0, end), key, 0, 0x1FFF)));
    value.remove_prefix(end);
  }
  return pids;
}

Polarization ReadPolarization(std::string_view value) {
  const std::string v = Upper(value);
  if (v == "HORIZONTAL" || v == "H") return Polarization::kHorizontal;
  if (v == "VERTICAL" || v == "V") return Polarization::kVertical;
  if (v == "LEFT" || v == "L") return Polarization::kLeft;
  if (v == "RIGHT" || v == "R") return Polarization::kRight;
  throw LineError{"POLARIZATION '" + std::string(value) + "' is not HORIZONTAL, VERTICAL, LEFT or RIGHT"};
}

// What an entry's fields have been seen, to tell a missing one.
struct Seen {
  bool frequency = false;
  bool symbolRate = false;
  bool polarization = false;
};

// Expects the key in upper case. An unknown key is passed over without a fault, and a key given
// twice keeps its last value. Each flag in seen is set only after its value has been read without
// a throw.
void ReadField(const std::string& key, std::string_view value, TuningEntry& e, Seen& seen) {
  if (key == "DELIVERY_SYSTEM") {
    // Empty, it would name no system, and the entry would escape the satellite's checks.
    if (value.empty()) throw LineError{"DELIVERY_SYSTEM is empty"};
    e.deliverySystem = Upper(value);
  } else if (key == "FREQUENCY") {
    e.frequencyKHz = static_cast<uint32_t>(Number(value, key, 1, UINT32_MAX));
    seen.frequency = true;
  } else if (key == "SYMBOL_RATE") {
    e.symbolRate = static_cast<uint32_t>(Number(value, key, 1, 100000000));
    seen.symbolRate = true;
  } else if (key == "POLARIZATION") {
    e.polarization = ReadPolarization(value);
    seen.polarization = true;
  } else if (key == "MODULATION") {
    e.modulation = Upper(value);
  } else if (key == "INNER_FEC") {
    e.innerFec = Upper(value);
  } else if (key == "LNB") {
    e.lnb = Upper(value);
  } else if (key == "SAT_NUMBER") {
    e.satNumber = static_cast<int>(Number(value, key, 0, 3));
  } else if (key == "SERVICE_ID") {
    e.serviceId = static_cast<uint32_t>(Number(value, key, 0, 0xFFFF));
  } else if (key == "VIDEO_PID") {
    e.videoPids = PidList(value, key);
  } else if (key == "AUDIO_PID") {
    e.audioPids = PidList(value, key);
  }
}

bool IsSatellite(const std::string& system) { return system == "DVBS" || system == "DVBS2"; }

// Can't run until the whole entry is read, as DELIVERY_SYSTEM may come after the other fields and
// decides whether SYMBOL_RATE and POLARIZATION are required. Only the first missing field is
// named.
void CheckComplete(const TuningEntry& e, const Seen& seen) {
  const char* missing = !seen.frequency                                      ? "FREQUENCY"
                        : IsSatellite(e.deliverySystem) && !seen.symbolRate   ? "SYMBOL_RATE"
                        : IsSatellite(e.deliverySystem) && !seen.polarization ? "POLARIZATION"
                                                                              : nullptr;
  if (missing) throw LineError{"entry [" + e.name + "] has no " + missing, e.line};
}

}  // namespace

TuningFile ParseTuningFile(std::string_view text) {
  TuningFile file;
  Seen seen;
  int number = 0;
  bool skipping = false;  // the rest of a bad entry, up to the next [NAME]
  auto fault = [&](const LineError& e) {
    // While skipping, the last entry in the list is an earlier, good one, so it must be neither
    // blamed nor removed.
    const bool ownEntry = !file.entries.empty() && !skipping;
    file.faults.push_back({{e.line != 0 ? e.line : number, e.what}, ownEntry ? file.entries.back().name : ""});
    if (ownEntry) file.entries.pop_back();
    skipping = true;
  };
  // An entry is whole once its last line is read: the next [NAME] or the end of the text.
  auto closeEntry = [&] {
    if (skipping || file.entries.empty()) return;
    try {
      CheckComplete(file.entries.back(), seen);
    } catch (const LineError& e) {
      fault(e);
    }
  };
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    // When no newline is left, end is npos and substr takes the rest, so a last line without one
    // is still read. Trim also takes off the '\r' of a CRLF ending.
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    try {
      if (line.front() == '[') {
        // The previous entry has to be checked before skipping is set, or closeEntry would return
        // at once. With skipping set afterwards, a fault in the new name leaves that finished
        // entry in the list.
        closeEntry();
        skipping = true;  // until the name is read whole
        // The last ']' closes the name, so "[a]b] x" names the entry "a]b" and the text after it
        // is ignored.
        const size_t close = line.rfind(']');
        if (close == std::string_view::npos || close == 0) throw LineError{"an entry's name is not closed by ']'"};
        TuningEntry entry;
        entry.name = std::string(Trim(line.substr(1, close - 1)));
        entry.line = number;
        file.entries.push_back(std::move(entry));
        seen = Seen{};
        skipping = false;
        continue;
      }
      if (skipping) continue;
      const size_t equals = line.find('=');
      if (equals == std::string_view::npos) throw LineError{"not KEY = VALUE"};
      // This fault also sets skipping, so a run of such lines at the top of the text is reported
      // once.
      if (file.entries.empty()) throw LineError{"KEY = VALUE before the first [NAME]"};
      ReadField(Upper(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1)), file.entries.back(), seen);
    } catch (const LineError& e) {
      fault(e);
    }
  }
  // No [NAME] follows the last entry, so it is checked here.
  closeEntry();
  return file;
}

// An empty result means no obstacle was found. The card's own reason comes first; circular
// polarization is looked at only when there is none.
std::string WhyNotReceivable(const TuningEntry& e) {
  std::string why = common::WhyCardCannotReceive(e.deliverySystem, e.modulation);
  if (!why.empty()) return why;
  if (e.polarization == Polarization::kLeft || e.polarization == Polarization::kRight) {
    return std::string("polarization ") + PolarizationName(e.polarization);
  }
  return "";
}

const char* PolarizationName(Polarization p) {
  switch (p) {
    case Polarization::kHorizontal:
      return "HORIZONTAL";
    case Polarization::kVertical:
      return "VERTICAL";
    case Polarization::kLeft:
      return "LEFT";
    case Polarization::kRight:
      // Leaves the switch for the return below it, which gives every path a result.
      break;
  }
  return "RIGHT";
}

namespace {

// A name from a stream's tables may hold anything; the file keeps one line per name.
std::string NameLine(const std::string& name) {
  // Brackets and control characters become spaces, so "News [HD]\n" ends up as "News  HD". A
  // newline left in would split the name over two lines.
  std::string out;
  for (char c : name) out += (static_cast<unsigned char>(c) < 0x20 || c == '[' || c == ']') ? ' ' : c;
  return std::string(Trim(out));
}

void PutPids(std::string& out, const char* key, const std::vector<uint16_t>& pids) {
  if (pids.empty()) return;
  out += std::string("\t") + key + " =";
  for (uint16_t pid : pids) out += " " + std::to_string(pid);
  out += "\n";
}

void Put(std::string& out, const char* key, const std::string& value) {
  // An empty value writes no line: ParseTuningFile would refuse an entry with an empty
  // DELIVERY_SYSTEM.
  if (!value.empty()) out += std::string("\t") + key + " = " + value + "\n";
}

}  // namespace

std::string WriteChannelFile(const std::vector<TuningEntry>& entries) {
  std::string out;
  for (const TuningEntry& e : entries) {
    if (!out.empty()) out += "\n";
    const std::string name = NameLine(e.name);
    // "[]" reads back as no entry at all: a service whose tables give it no name keeps its number.
    out += "[" + (!name.empty() ? name : e.serviceId != 0 ? "service " + std::to_string(e.serviceId) : "CHANNEL") + "]\n";
    if (e.serviceId != 0) Put(out, "SERVICE_ID", std::to_string(e.serviceId));
    PutPids(out, "VIDEO_PID", e.videoPids);
    PutPids(out, "AUDIO_PID", e.audioPids);
    Put(out, "FREQUENCY", std::to_string(e.frequencyKHz));
    Put(out, "POLARIZATION", PolarizationName(e.polarization));
    // An entry read without a symbol rate (not a satellite's) is written without one.
    if (e.symbolRate != 0) Put(out, "SYMBOL_RATE", std::to_string(e.symbolRate));
    Put(out, "INNER_FEC", e.innerFec);
    Put(out, "MODULATION", e.modulation);
    Put(out, "DELIVERY_SYSTEM", e.deliverySystem);
    Put(out, "LNB", e.lnb);
    // 0 is a valid SAT_NUMBER and is written; only a negative one counts as not set.
    if (e.satNumber >= 0) Put(out, "SAT_NUMBER", std::to_string(e.satNumber));
  }
  return out;
}

}  // namespace dvb::dvbv5
