#include "dvb/psi/table_collector.h"

#include "dvb/psi/section_cursor.h"

namespace dvb::psi {

const Table* TableCollector::Add(uint16_t pid, const std::vector<uint8_t>& section) {
  LongHeader h;
  if (!ReadLongHeader(section.data(), section.size(), &h) || !h.current) return nullptr;
  const uint64_t key = (uint64_t{pid} << 24) | (uint64_t{h.tableId} << 16) | h.idExtension;
  Gathering& g = gathering_[key];
  const size_t count = h.lastSectionNumber + 1u;
  if (g.version != h.version || g.slots.size() != count) {
    g.version = h.version;
    g.slots.assign(count, {});
    g.filled = 0;
  }
  std::vector<uint8_t>& slot = g.slots[h.sectionNumber];
  if (slot.empty()) ++g.filled;
  slot = section;
  if (g.filled < count) return nullptr;
  done_.pid = pid;
  done_.tableId = h.tableId;
  done_.idExtension = h.idExtension;
  done_.version = h.version;
  done_.repeated = g.slots == g.last;
  if (!done_.repeated) g.last = g.slots;
  done_.sections.swap(g.slots);
  g.slots.assign(count, {});
  g.filled = 0;
  return &done_;
}

}  // namespace dvb::psi
