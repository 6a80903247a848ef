#pragma once
// Whole tables from their sections, as the transport-stream standard builds them: per PID,
// table id and table id extension, sections gathered by section_number until every one up to
// last_section_number is there; a new version replaces the old table whole; a section marked
// "next" (not yet current) waits for its turn elsewhere and is not taken. Each complete
// repetition of a table is handed on, so that a reader sees it at the stream's own rate.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "dvb/psi/sections.h"

namespace dvb::psi {

struct Table {
  uint16_t pid = 0;
  uint8_t tableId = 0;
  uint16_t idExtension = 0;  // transport_stream_id, program_number, network_id
  uint8_t version = 0;
  // By section_number, 0 to last_section_number; a repetition shares the sections of the
  // table it repeats rather than copying them.
  std::shared_ptr<const Sections> sections;
  bool repeated = false;  // byte for byte the table this key last completed: nothing new to read
};

class TableCollector {
 public:
  // One whole section (CRC checked) that came on pid; the table it completed, or nullptr.
  // The table stays valid until the next call.
  const Table* Add(uint16_t pid, const std::vector<uint8_t>& section);

 private:
  // Where each section_number of the table being gathered stands.
  enum class Slot : uint8_t { kMissing, kAsLast, kChanged };
  struct Gathering {
    uint8_t version = 0xFF;
    std::vector<Slot> state;  // by section_number, 0 to last_section_number
    size_t filled = 0;
    size_t changedCount = 0;
    // The table being gathered: its changed sections in place, the rest filled in from the
    // last one when it is whole; made when the first changed section comes.
    std::shared_ptr<Sections> gathered;
    std::shared_ptr<const Sections> last;  // the table last completed
  };
  Gathering& Of(uint64_t key);
  static void Restart(Gathering& g, size_t count);
  // The table whole: the last one's sections where they came again, the changed ones in place.
  static std::shared_ptr<const Sections> Gathered(Gathering& g);

  // The place in gathering_ of each PID, table id and extension (1 + it; 0 a free slot), looked
  // up for every section: open addressing on the key's hash, at most half full.
  struct Place {
    uint64_t key = 0;
    uint32_t place = 0;
  };
  void Grow();
  std::vector<Place> places_;
  std::vector<Gathering> gathering_;
  Table done_;
};

}  // namespace dvb::psi
