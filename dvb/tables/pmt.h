#pragma once
// The program map table: a program's PCR PID and its elementary streams.
#include <cstdint>
#include <optional>
#include <vector>

#include "dvb/psi/sections.h"

namespace dvb::tables {

struct PmtStream {
  uint8_t streamType;
  uint16_t pid;
};
struct Pmt {
  uint16_t programNumber;
  uint16_t pcrPid;
  std::vector<PmtStream> streams;
};

// The whole table, its sections in number order; nothing when a section is not a PMT's or is
// cut short.
std::optional<Pmt> ReadPmt(const psi::Sections& table);

// The sections of a PMT without descriptors, for the program and version given.
psi::Sections WritePmt(const Pmt& pmt, uint8_t version);

// What an elementary stream type is, in a word: "video", "audio", "data".
const char* StreamKind(uint8_t streamType);

}  // namespace dvb::tables
