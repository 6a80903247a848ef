#include "scan_table_sky.h"

#include <cstdlib>
#include <memory>
#include <sstream>

namespace sat {
namespace {

struct EntryError {
  int line;
  std::string what;
};

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") + 1 - first);
}

// A whole decimal number, rounded from the table's unit to ours (kHz to MHz, sym/s to ksym/s).
uint32_t Scaled(const std::string& value, uint32_t unit, uint32_t low, uint32_t high, const char* field, int line) {
  char* end = nullptr;
  const unsigned long long v = value.empty() || value[0] == '-' ? 0 : std::strtoull(value.c_str(), &end, 10);
  if (!end || *end != '\0') throw EntryError{line, std::string("bad ") + field + " '" + value + "'"};
  const unsigned long long scaled = (v + unit / 2) / unit;
  if (scaled < low || scaled > high) {
    throw EntryError{line, std::string(field) + " " + value + " out of range " + std::to_string(uint64_t{low} * unit) +
                               "-" + std::to_string(uint64_t{high} * unit)};
  }
  return static_cast<uint32_t>(scaled);
}

struct Named {
  const char* word;
  uint8_t value;
};

uint8_t Pick(const std::string& value, const char* field, int line, std::initializer_list<Named> choices) {
  for (const Named& c : choices) {
    if (value == c.word) return c.value;
  }
  throw EntryError{line, std::string(field) + " '" + value + "' is not one this satellite knows"};
}

class EntryReader {
 public:
  EntryReader(int line, uint16_t index) : line_(line) {
    t_.port = 1;
    t_.strength = kScanSkyStrength;
    t_.quality = kScanSkyQuality;
    t_.bitRateKbps = kScanSkyBitRateKbps;
    t_.transportStreamId = index;
    const uint16_t first = static_cast<uint16_t>(index * 10 + 1);
    t_.programs = {{first, 0x100, 0x101, 0x102, DefaultServiceName(first), kDefaultNetworkName},
                   {static_cast<uint16_t>(first + 1), 0x110, 0x111, 0x112, DefaultServiceName(first + 1),
                    kDefaultNetworkName}};
  }

  void Field(const std::string& key, const std::string& value, int line) {
    if (key == "FREQUENCY") {
      t_.frequencyMHz = Scaled(value, 1000, kMinFrequencyMHz, kMaxFrequencyMHz, "FREQUENCY (kHz)", line);
      t_.port = t_.frequencyMHz < 5000 ? 2 : 1;
      haveFrequency_ = true;
    } else if (key == "SYMBOL_RATE") {
      t_.symbolRateKsps = Scaled(value, 1000, kMinSymbolRateKsps, kMaxSymbolRateKsps, "SYMBOL_RATE", line);
      haveSymbolRate_ = true;
    } else if (key == "POLARIZATION") {
      t_.polarization = static_cast<Polarization>(Pick(value, "POLARIZATION", line,
                                                       {{"HORIZONTAL", uint8_t(Polarization::Horizontal)},
                                                        {"LEFT", uint8_t(Polarization::Horizontal)},
                                                        {"VERTICAL", uint8_t(Polarization::Vertical)},
                                                        {"RIGHT", uint8_t(Polarization::Vertical)}}));
      havePolarization_ = true;
    } else if (key == "DELIVERY_SYSTEM") {
      t_.system = static_cast<DeliverySystem>(Pick(
          value, "DELIVERY_SYSTEM", line, {{"DVBS", uint8_t(DeliverySystem::DvbS)}, {"DVBS2", uint8_t(DeliverySystem::DvbS2)}}));
    } else if (key == "MODULATION") {
      t_.modulation = static_cast<Modulation>(Pick(value, "MODULATION", line,
                                                   {{"QPSK", uint8_t(Modulation::Qpsk)},
                                                    {"PSK/8", uint8_t(Modulation::Psk8)},
                                                    {"APSK/16", uint8_t(Modulation::Apsk16)},
                                                    {"APSK/32", uint8_t(Modulation::Apsk32)}}));
    } else if (key == "INNER_FEC") {
      t_.fec = static_cast<InnerFec>(
          Pick(value, "INNER_FEC", line,
               {{"AUTO", uint8_t(InnerFec::Auto)}, {"1/2", uint8_t(InnerFec::R1_2)}, {"2/3", uint8_t(InnerFec::R2_3)},
                {"3/4", uint8_t(InnerFec::R3_4)}, {"5/6", uint8_t(InnerFec::R5_6)}, {"7/8", uint8_t(InnerFec::R7_8)},
                {"8/9", uint8_t(InnerFec::R8_9)}, {"3/5", uint8_t(InnerFec::R3_5)}, {"4/5", uint8_t(InnerFec::R4_5)},
                {"9/10", uint8_t(InnerFec::R9_10)}}));
    }
    // INVERSION, ROLLOFF, STREAM_ID and the PLS fields change nothing the simulated tuner sees.
  }

  Transponder Finish() const {
    for (auto [have, field] : {std::pair{haveFrequency_, "FREQUENCY"}, std::pair{haveSymbolRate_, "SYMBOL_RATE"},
                               std::pair{havePolarization_, "POLARIZATION"}}) {
      if (!have) throw EntryError{line_, std::string("entry without ") + field};
    }
    return t_;
  }

 private:
  int line_;
  Transponder t_{};
  bool haveFrequency_ = false;
  bool haveSymbolRate_ = false;
  bool havePolarization_ = false;
};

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
  SatelliteTable table;
  table.lnb[0] = LnbType::Universal;
  table.lnb[1] = LnbType::CBand;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::unique_ptr<EntryReader> entry;
  try {
    while (std::getline(lines, line)) {
      ++number;
      line = Trim(line.substr(0, line.find('#')));
      if (line.empty()) continue;
      if (line[0] == '[') {
        if (line.back() != ']') throw EntryError{number, "entry name without its closing ]"};
        if (entry) table.transponders.push_back(entry->Finish());
        if (table.transponders.size() >= 6553) throw EntryError{number, "more than 6553 entries"};
        entry = std::make_unique<EntryReader>(number, static_cast<uint16_t>(table.transponders.size() + 1));
        continue;
      }
      const size_t equals = line.find('=');
      if (equals == std::string::npos) throw EntryError{number, "not KEY = VALUE"};
      if (!entry) throw EntryError{number, "a field before the first [entry]"};
      entry->Field(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), number);
    }
    if (entry) table.transponders.push_back(entry->Finish());
  } catch (const EntryError& e) {
    return ParseResult{false, {}, e.line, e.what};
  }
  return ParseResult{true, std::move(table), 0, {}};
}

}  // namespace sat
