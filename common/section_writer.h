#pragma once
// Writing a table: its long-form sections, as many items to a section as 1024 bytes hold, and
// the packets of a PID that carry them. The simulated satellite makes its stream's tables with
// it, and a capture its rewritten PAT and SDT.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace psi {

struct TableLayout {
  uint8_t tableId;
  bool dvbSi;            // SI tables set the reserved_future_use bit beside the syntax indicator
  uint16_t idExtension;  // transport_stream_id, program_number, network_id
  uint8_t version;       // 0-31
  bool loopLength;       // the items are counted by a 12-bit length after the lead (the NIT's TS loop)
};

// The lead bytes after the header are repeated in each section; an empty list of items still
// makes one section.
std::vector<std::vector<uint8_t>> MakeSections(const TableLayout& layout, const std::vector<uint8_t>& lead,
                                               const std::vector<std::vector<uint8_t>>& items);

// The 184-byte payloads that carry the sections on a PID: each section starts a packet of its
// own (pointer field 0), the bytes after its end are stuffing. startsSection[i] tells whether
// payload i begins one.
struct TablePayloads {
  std::vector<std::vector<uint8_t>> payloads;
  std::vector<bool> startsSection;
};
TablePayloads PayloadsOf(const std::vector<std::vector<uint8_t>>& sections);

}  // namespace psi
