#pragma once
// The simulated satellite as its text file describes it: the LNB on each DiSEqC port, the
// transponders and the programs each one carries.
#include <cstdint>
#include <string>
#include <vector>

namespace sat {

enum class LnbType : uint8_t { None, Universal, CBand };

enum class Polarization : uint8_t { Horizontal, Vertical };

struct Program {
  uint16_t number;
  uint16_t pmtPid;
  uint16_t videoPid;  // also carries the program's PCR
  uint16_t audioPid;
};

struct Transponder {
  uint32_t frequencyMHz;
  Polarization polarization;
  uint32_t symbolRateKsps;
  uint8_t port;  // 1 to 4
  uint8_t strength;
  uint8_t quality;
  uint32_t bitRateKbps;
  std::vector<Program> programs;
};

constexpr int kPorts = 4;

struct SatelliteTable {
  LnbType lnb[kPorts] = {};  // index port - 1
  uint32_t lockDelayMs = 0;
  std::vector<Transponder> transponders;
};

struct ParseResult {
  bool ok;
  SatelliteTable table;
  int errorLine;      // 1-based; 0 when ok
  std::string error;  // what is wrong on that line
};

ParseResult ParseSatelliteTable(const std::string& text);

}  // namespace sat
