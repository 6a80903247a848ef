/*
 * Converts the entries of a dvbv5 tuning list into the simulator's own satellite table.
 * ParseScanTableSky lets the shared reader split the text into entries and faults, then passes
 * each entry to FromEntry, which checks its numbers with Scaled and its words with Pick. Either
 * helper throws EntryError to give up that one entry, and the loop turns the exception into a
 * skipped record and goes on. LooksLikeScanTable is a separate, cheap test for choosing between
 * this format and the simulator's own.
 */
#include "scan_table_sky.h"

#include <algorithm>
#include <sstream>

#include "dvb/dvbv5/dvbv5_file.h"

namespace sim::satellite {
namespace {

struct EntryError {
  std::string what;
};

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") + 1 - first);
}

// A value rounded from the table's unit to ours (kHz to MHz, symbol/s to ksymbol/s).
uint32_t Scaled(uint64_t value, uint32_t unit, uint32_t low, uint32_t high, const char* field) {
  // Adding half a unit before the division rounds to the nearest: 11727480 kHz gives 11727980 /
  // 1000 = 11727 MHz. The range is tested after rounding, so 2999500 kHz becomes 3000 and passes a
  // lower limit of 3000.
  const uint64_t scaled = (value + unit / 2) / unit;
  if (scaled < low || scaled > high) {
    throw EntryError{std::string(field) + " " + std::to_string(value) + " is not " + std::to_string(uint64_t{low} * unit) +
                     " to " + std::to_string(uint64_t{high} * unit)};
  }
  return static_cast<uint32_t>(scaled);
}

struct Named {
  const char* word;
  uint8_t value;
};

// "" (the field not given) takes the first choice.
uint8_t Pick(const std::string& value, const char* field, std::initializer_list<Named> choices) {
  // The order of each caller's list matters: its first choice is the default, so DVBS, QPSK and
  // AUTO must stay in front.
  if (value.empty()) return choices.begin()->value;
  for (const Named& c : choices) {
    if (value == c.word) return c.value;
  }
  throw EntryError{std::string(field) + " " + value + " is not one a satellite of this simulator sends"};
}

Transponder FromEntry(const dvb::dvbv5::TuningEntry& e, uint16_t index) {
  Transponder t{};
  t.frequencyMHz = Scaled(e.frequencyKHz, 1000, kMinFrequencyMHz, kMaxFrequencyMHz, "FREQUENCY (kHz)");
  t.symbolRateKsps = Scaled(e.symbolRate, 1000, kMinSymbolRateKsps, kMaxSymbolRateKsps, "SYMBOL_RATE");
  const bool horizontal = e.polarization == dvb::dvbv5::Polarization::kHorizontal || e.polarization == dvb::dvbv5::Polarization::kLeft;
  t.polarization = horizontal ? Polarization::Horizontal : Polarization::Vertical;
  t.system = static_cast<DeliverySystem>(
      Pick(e.deliverySystem, "DELIVERY_SYSTEM", {{"DVBS", uint8_t(DeliverySystem::DvbS)}, {"DVBS2", uint8_t(DeliverySystem::DvbS2)}}));
  t.modulation = static_cast<Modulation>(Pick(e.modulation, "MODULATION",
                                              {{"QPSK", uint8_t(Modulation::Qpsk)},
                                               {"PSK/8", uint8_t(Modulation::Psk8)},
                                               {"APSK/16", uint8_t(Modulation::Apsk16)},
                                               {"APSK/32", uint8_t(Modulation::Apsk32)}}));
  t.fec = static_cast<InnerFec>(
      Pick(e.innerFec, "INNER_FEC",
           {{"AUTO", uint8_t(InnerFec::Auto)}, {"1/2", uint8_t(InnerFec::R1_2)}, {"2/3", uint8_t(InnerFec::R2_3)},
            {"3/4", uint8_t(InnerFec::R3_4)}, {"5/6", uint8_t(InnerFec::R5_6)}, {"7/8", uint8_t(InnerFec::R7_8)},
            {"8/9", uint8_t(InnerFec::R8_9)}, {"3/5", uint8_t(InnerFec::R3_5)}, {"4/5", uint8_t(InnerFec::R4_5)},
            {"9/10", uint8_t(InnerFec::R9_10)}}));
  // The split at 5000 MHz has to agree with the LNBs ParseScanTableSky sets: lnb[0] is port 1,
  // universal, and lnb[1] is port 2, C-band.
  t.port = t.frequencyMHz < 5000 ? 2 : 1;
  t.strength = kScanSkyStrength;
  t.quality = kScanSkyQuality;
  t.bitRateKbps = kScanSkyBitRateKbps;
  t.transportStreamId = index;
  // Index counts from 1, so entry 3 gets programs 31 and 32. Their PIDs may repeat from one
  // transponder to the next, since each transponder is a stream of its own.
  const uint16_t first = static_cast<uint16_t>(index * 10 + 1);
  t.programs = {{first, 0x100, 0x101, 0x102, DefaultServiceName(first), kDefaultNetworkName},
                {static_cast<uint16_t>(first + 1), 0x110, 0x111, 0x112, DefaultServiceName(first + 1),
                 kDefaultNetworkName}};
  return t;
}

}  // namespace

bool LooksLikeScanTable(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    return line[0] == '[';
  }
  return false;
}

ParseResult ParseScanTableSky(const std::string& text) {
  const dvb::dvbv5::TuningFile file = dvb::dvbv5::ParseTuningFile(text);
  ParseResult r;
  for (const dvb::dvbv5::EntryFault& f : file.faults) {
    r.skipped.push_back({f.fault.line, f.entry.empty() ? f.fault.text : "entry [" + f.entry + "]: " + f.fault.text});
  }
  // Program numbers 10 n + 2 stay within 16 bits.
  if (file.entries.size() > 6553) return ParseResult{{}, common::Fault{file.entries[6553].line, "more than 6553 entries"}};
  r.table.lnb[0] = LnbType::Universal;
  r.table.lnb[1] = LnbType::CBand;
  for (size_t i = 0; i < file.entries.size(); ++i) {
    const dvb::dvbv5::TuningEntry& e = file.entries[i];
    try {
      // The number comes from the place in the list and not from the count of transponders kept,
      // so a skipped entry leaves a gap in the stream identifiers.
      r.table.transponders.push_back(FromEntry(e, static_cast<uint16_t>(i + 1)));
    } catch (const EntryError& error) {
      r.skipped.push_back({e.line, "entry [" + e.name + "]: " + error.what});
    }
  }
  // The reader's faults were added first and the conversion errors after them, so the two runs are
  // merged by line here. The fault below relies on this when it quotes front() as the first
  // problem.
  std::stable_sort(r.skipped.begin(), r.skipped.end(),
                   [](const common::Fault& a, const common::Fault& b) { return a.line < b.line; });
  if (r.table.transponders.empty()) {
    r.fault = r.skipped.empty() ? common::Fault{1, "no entry"}
                                : common::Fault{r.skipped.front().line,
                                                "no entry the simulator can send; the first: " + r.skipped.front().text};
    r.table = {};
  }
  return r;
}

}  // namespace sim::satellite
