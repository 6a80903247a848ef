#pragma once
// Whole tables from their sections, as the transport-stream standard builds them: per PID,
// table id and table id extension, sections gathered by section_number until every one up to
// last_section_number is there; a new version replaces the old table whole; a section marked
// "next" (not yet current) waits for its turn elsewhere and is not taken. Each complete
// repetition of a table is handed on, so that a reader sees it at the stream's own rate.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "dvb/psi/sections.h"

namespace dvb::psi {

struct Table {
  uint16_t pid = 0;
  uint8_t tableId = 0;
  uint16_t idExtension = 0;  // transport_stream_id, program_number, network_id
  uint8_t version = 0;
  Sections sections;  // by section_number, 0 to last_section_number
  bool repeated = false;  // byte for byte the table this key last completed: nothing new to read
};

class TableCollector {
 public:
  // One whole section (CRC checked) that came on pid; the table it completed, or nullptr.
  // The table stays valid until the next call.
  const Table* Add(uint16_t pid, const std::vector<uint8_t>& section);

 private:
  struct Gathering {
    uint8_t version = 0xFF;
    Sections slots;  // an empty slot: that section has not come
    size_t filled = 0;
    Sections last;  // the sections of the table last completed
  };
  std::map<uint64_t, Gathering> gathering_;
  Table done_;
};

}  // namespace dvb::psi
