#pragma once
// Writing a table: its long-form sections, as many items to a section as 1024 bytes hold, and
// the packets of a PID that carry them. Each table's writer frames its sections with it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dvb/psi/sections.h"

namespace dvb::psi {

struct TableLayout {
  uint8_t tableId;
  bool dvbSi;            // SI tables set the reserved_future_use bit beside the syntax indicator
  uint16_t idExtension;  // transport_stream_id, program_number, network_id
  uint8_t version;       // 0-31
  bool loopLength;       // the items are counted by a 12-bit length after the lead (the NIT's TS loop)
};

// A 16-bit field, most significant byte first.
void Put16(std::vector<uint8_t>& v, uint16_t x);
// A 12-bit length at `at` under the four bits `top` (0xF0 for the DVB tables' loop lengths).
void Put12At(std::vector<uint8_t>& v, size_t at, size_t length, uint8_t top = 0xF0);

// The lead bytes after the header are repeated in each section; an empty list of items still
// makes one section.
Sections MakeSections(const TableLayout& layout, const std::vector<uint8_t>& lead,
                      const std::vector<std::vector<uint8_t>>& items);

// The 184-byte payloads that carry the sections on a PID: each section starts a packet of its
// own (pointer field 0), the bytes after its end are stuffing. startsSection[i] tells whether
// payload i begins one.
struct TablePayloads {
  std::vector<std::vector<uint8_t>> payloads;
  std::vector<bool> startsSection;
};
TablePayloads PayloadsOf(const Sections& sections);

}  // namespace dvb::psi
