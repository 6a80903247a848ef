/*
 * Each section is filed under its key's Gathering and compared with the same section of the table
 * last completed there. Once every number is filled, Add hands out either that last table again or
 * a new one merged from changed and unchanged sections, then starts the key afresh. Of finds the
 * Gathering through a hash table of indices.
 */
#include "dvb/psi/table_collector.h"

#include <algorithm>
#include <utility>

#include "dvb/psi/section_cursor.h"

namespace dvb::psi {
namespace {

constexpr size_t kFirstPlaces = 64;  // a power of two, as every size after it

// The key's bits mixed into the low ones, which pick the slot.
size_t Hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32); }

}  // namespace

const Table* TableCollector::Add(uint16_t pid, const std::vector<uint8_t>& section) {
  LongHeader h;
  if (!ReadLongHeader(section.data(), section.size(), &h) || !h.current) return nullptr;
  Gathering& g = Of((uint64_t{pid} << 24) | (uint64_t{h.tableId} << 16) | h.idExtension);
  const size_t count = h.lastSectionNumber + 1u;
  // A new key always restarts here, as its version 0xFF cannot equal a 5-bit one.
  if (g.version != h.version || g.state.size() != count) {
    g.version = h.version;
    Restart(g, count);
  }
  // A section as the last table had it is not copied: a repetition is told by these alone.
  Slot& slot = g.state[h.sectionNumber];
  if (slot == Slot::kMissing) ++g.filled;
  // A number that comes twice before the table is whole is judged anew, so its earlier count is
  // taken back.
  if (slot == Slot::kChanged) --g.changedCount;
  if (g.last && g.last->size() == count && (*g.last)[h.sectionNumber] == section) {
    slot = Slot::kAsLast;
  } else {
    slot = Slot::kChanged;
    ++g.changedCount;
    if (!g.gathered) g.gathered = std::make_shared<Sections>(count);
    (*g.gathered)[h.sectionNumber].assign(section.begin(), section.end());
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

TableCollector::Gathering& TableCollector::Of(uint64_t key) {
  // Growing before the probe keeps a free slot to end it; with 32 keys held, 66 > 64 doubles the
  // places to 128.
  if (2 * (gathering_.size() + 1) > places_.size()) Grow();
  const size_t mask = places_.size() - 1;
  for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    Place& p = places_[i];
    if (p.place != 0 && p.key == key) return gathering_[p.place - 1];
    if (p.place == 0) {
      p = Place{key, static_cast<uint32_t>(gathering_.size() + 1)};
      return gathering_.emplace_back();
    }
  }
}

void TableCollector::Grow() {
  std::vector<Place> before(std::max(kFirstPlaces, 2 * places_.size()));
  before.swap(places_);
  const size_t mask = places_.size() - 1;
  for (const Place& p : before) {
    if (p.place == 0) continue;
    // The mask has changed, so each key is placed again from its hash.
    size_t i = Hash(p.key) & mask;
    while (places_[i].place != 0) i = (i + 1) & mask;
    places_[i] = p;
  }
}

void TableCollector::Restart(Gathering& g, size_t count) {
  g.state.resize(count);
  // resize keeps the old states, so each is reset by hand.
  for (Slot& slot : g.state) slot = Slot::kMissing;
  if (g.gathered) g.gathered->resize(count);
  g.filled = 0;
  g.changedCount = 0;
}

std::shared_ptr<const Sections> TableCollector::Gathered(Gathering& g) {
  Sections& table = *g.gathered;
  for (size_t n = 0; n < table.size(); ++n) {
    if (g.state[n] == Slot::kAsLast) table[n] = (*g.last)[n];
  }
  // Moving leaves gathered null, so the next changed section gets a fresh buffer and the table
  // handed out is not written again.
  return std::move(g.gathered);
}

}  // namespace dvb::psi
