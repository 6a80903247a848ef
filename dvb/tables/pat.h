#pragma once
// The program association table: the programs of a transport stream and their PMTs' PIDs.
#include <cstdint>
#include <optional>
#include <vector>

#include "dvb/psi/sections.h"

namespace dvb::tables {

struct PatEntry {
  uint16_t programNumber;  // 0 names the NIT's PID
  uint16_t pmtPid;
};
struct Pat {
  uint16_t transportStreamId;
  std::vector<PatEntry> programs;
};

// The whole table, its sections in number order (CRC checked by the assembler); nothing when a
// section is not a PAT's or is cut short.
std::optional<Pat> ReadPat(const psi::Sections& table);

// One entry of the program loop, as the PAT carries it.
std::vector<uint8_t> PatItem(const PatEntry& entry);
// The sections of a PAT listing the items made by PatItem.
psi::Sections WritePat(uint16_t transportStreamId, uint8_t version, const std::vector<std::vector<uint8_t>>& items);

}  // namespace dvb::tables
