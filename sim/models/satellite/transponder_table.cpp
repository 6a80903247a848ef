#include "transponder_table.h"

#include <set>
#include <sstream>

#include "common/number.h"

namespace sat {
namespace {

struct LineError {
  std::string what;
};

uint32_t ParseNumber(const std::string& word, uint32_t low, uint32_t high, const char* field) {
  uint32_t value = 0;
  const common::NumberStatus s = common::ParseNumberAs(word, low, high, &value);
  if (s != common::NumberStatus::kOk) throw LineError{common::NumberProblem(s, field, word, low, high)};
  return value;
}

std::string Next(std::istringstream& words) {
  std::string w;
  words >> w;
  return w;
}

Program ParseProgram(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ':')) parts.push_back(part);
  if (parts.size() != 4) throw LineError{"program '" + text + "' is not NUMBER:PMTPID:VIDEOPID:AUDIOPID"};
  Program p;
  p.number = static_cast<uint16_t>(ParseNumber(parts[0], 1, 0xFFFF, "program number"));
  // 0x0000-0x001F are reserved for tables, 0x1FFF is the null packet.
  p.pmtPid = static_cast<uint16_t>(ParseNumber(parts[1], 0x20, 0x1FFE, "PMT PID"));
  p.videoPid = static_cast<uint16_t>(ParseNumber(parts[2], 0x20, 0x1FFE, "video PID"));
  p.audioPid = static_cast<uint16_t>(ParseNumber(parts[3], 0x20, 0x1FFE, "audio PID"));
  return p;
}

std::vector<Program> ParsePrograms(const std::string& list) {
  if (list.empty()) throw LineError{"missing programs"};
  std::vector<Program> programs;
  std::string item;
  std::istringstream in(list);
  while (std::getline(in, item, ',')) programs.push_back(ParseProgram(item));
  return programs;
}

Transponder ParseTransponder(std::istringstream& words) {
  Transponder t;
  t.frequencyMHz = ParseNumber(Next(words), 3000, 13000, "frequency");
  const std::string pol = Next(words);
  if (pol == "H") {
    t.polarization = Polarization::Horizontal;
  } else if (pol == "V") {
    t.polarization = Polarization::Vertical;
  } else {
    throw LineError{"polarization '" + pol + "' is not H or V"};
  }
  t.symbolRateKsps = ParseNumber(Next(words), 1000, 45000, "symbol rate");
  t.port = static_cast<uint8_t>(ParseNumber(Next(words), 1, kPorts, "port"));
  t.strength = static_cast<uint8_t>(ParseNumber(Next(words), 0, 255, "strength"));
  t.quality = static_cast<uint8_t>(ParseNumber(Next(words), 0, 255, "quality"));
  t.bitRateKbps = ParseNumber(Next(words), 500, 80000, "bit rate");
  t.programs = ParsePrograms(Next(words));
  return t;
}

// Every PID once per transponder, or the stream cannot be told apart.
void CheckPidsDistinct(const Transponder& t) {
  std::set<uint16_t> pids;
  std::set<uint16_t> numbers;
  for (const Program& p : t.programs) {
    if (!numbers.insert(p.number).second) throw LineError{"program number " + std::to_string(p.number) + " twice"};
    for (uint16_t pid : {p.pmtPid, p.videoPid, p.audioPid}) {
      if (!pids.insert(pid).second) throw LineError{"PID " + std::to_string(pid) + " used twice"};
    }
  }
}

void ParseLine(const std::string& line, SatelliteTable& table) {
  std::istringstream words(line.substr(0, line.find('#')));
  const std::string keyword = Next(words);
  if (keyword.empty()) return;
  if (keyword == "lnb") {
    const uint32_t port = ParseNumber(Next(words), 1, kPorts, "port");
    const std::string type = Next(words);
    if (type == "universal") {
      table.lnb[port - 1] = LnbType::Universal;
    } else if (type == "c-band") {
      table.lnb[port - 1] = LnbType::CBand;
    } else {
      throw LineError{"LNB type '" + type + "' is not universal or c-band"};
    }
  } else if (keyword == "lock-delay-ms") {
    table.lockDelayMs = ParseNumber(Next(words), 0, 60000, "lock delay");
  } else if (keyword == "tp") {
    Transponder t = ParseTransponder(words);
    CheckPidsDistinct(t);
    table.transponders.push_back(std::move(t));
  } else {
    throw LineError{"unknown keyword '" + keyword + "'"};
  }
  if (!Next(words).empty()) throw LineError{"extra words at the end"};
}

}  // namespace

ParseResult ParseSatelliteTable(const std::string& text) {
  ParseResult result{true, {}, 0, {}};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      ParseLine(line, result.table);
    } catch (const LineError& e) {
      return ParseResult{false, {}, number, e.what};
    }
  }
  return result;
}

}  // namespace sat
