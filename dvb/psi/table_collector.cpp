#include "dvb/psi/table_collector.h"

#include <algorithm>
#include <utility>

#include "dvb/psi/section_cursor.h"

namespace dvb::psi {

const Table* TableCollector::Add(uint16_t pid, const std::vector<uint8_t>& section) {
  LongHeader h;
  if (!ReadLongHeader(section.data(), section.size(), &h) || !h.current) return nullptr;
  const uint64_t key = (uint64_t{pid} << 24) | (uint64_t{h.tableId} << 16) | h.idExtension;
  Gathering& g = gathering_[key];
  const size_t count = h.lastSectionNumber + 1u;
  if (g.version != h.version || g.state.size() != count) {
    g.version = h.version;
    Restart(g, count);
  }
  // A section as the last table had it is not copied: a repetition is told by these alone.
  Slot& slot = g.state[h.sectionNumber];
  if (slot == Slot::kMissing) ++g.filled;
  if (slot == Slot::kChanged) --g.changedCount;
  if (g.last && g.last->size() == count && (*g.last)[h.sectionNumber] == section) {
    slot = Slot::kAsLast;
  } else {
    slot = Slot::kChanged;
    ++g.changedCount;
    g.changed[h.sectionNumber].assign(section.begin(), section.end());
  }
  if (g.filled < count) return nullptr;
  done_.pid = pid;
  done_.tableId = h.tableId;
  done_.idExtension = h.idExtension;
  done_.version = h.version;
  done_.repeated = g.changedCount == 0;
  if (!done_.repeated) g.last = Gathered(g);
  done_.sections = g.last;
  Restart(g, count);
  return &done_;
}

void TableCollector::Restart(Gathering& g, size_t count) {
  g.state.resize(count);
  std::fill(g.state.begin(), g.state.end(), Slot::kMissing);
  g.changed.resize(count);
  g.filled = 0;
  g.changedCount = 0;
}

std::shared_ptr<const Sections> TableCollector::Gathered(Gathering& g) {
  auto table = std::make_shared<Sections>(g.state.size());
  for (size_t n = 0; n < table->size(); ++n) {
    if (g.state[n] == Slot::kAsLast) {
      (*table)[n] = (*g.last)[n];
    } else {
      (*table)[n] = std::move(g.changed[n]);
    }
  }
  return table;
}

}  // namespace dvb::psi
