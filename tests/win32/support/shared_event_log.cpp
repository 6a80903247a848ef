/*
 * Keeps a fixed-size array of events behind a small header in a named file mapping, so processes
 * that open the same name share one log. Appending claims a slot by raising the shared counter and
 * then fills it; Events copies the slots and sorts them by stamp. If the mapping fails, header_
 * stays null and appends return false.
 */
#include "shared_event_log.h"

#include <algorithm>

#include "counter_clock.h"

namespace simtest {

SharedEventLog::SharedEventLog(const char* name, uint32_t capacity) {
  const DWORD bytes = sizeof(Header) + capacity * sizeof(SharedEvent);
  // A new mapping is zero-filled: count 0. The first process sets the capacity.
  mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bytes, name);
  if (!mapping_) return;
  void* view = MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, bytes);
  if (!view) return;
  header_ = static_cast<Header*>(view);
  // A later process keeps the capacity it finds here, whatever it passed itself.
  if (header_->capacity == 0) header_->capacity = capacity;
  events_ = reinterpret_cast<SharedEvent*>(header_ + 1);
}

SharedEventLog::~SharedEventLog() {
  if (header_) UnmapViewOfFile(header_);
  if (mapping_) CloseHandle(mapping_);
}

bool SharedEventLog::Append(uint32_t kind) { return AppendStamped(kind, Now()); }

bool SharedEventLog::AppendStamped(uint32_t kind, int64_t stamp) {
  if (!header_) return false;
  // The atomic add gives each caller a different slot without a lock. It counts refused appends
  // too: with capacity 4, a sixth append leaves count at 6, which Events cuts back to 4.
  const LONG slot = header_->count.fetch_add(1);
  if (slot >= static_cast<LONG>(header_->capacity)) return false;
  events_[slot] = SharedEvent{stamp, GetCurrentProcessId(), kind};
  return true;
}

std::vector<SharedEvent> SharedEventLog::Events() const {
  std::vector<SharedEvent> events;
  if (!header_) return events;
  const LONG appended = header_->count.load();
  const LONG count = std::min<LONG>(appended, static_cast<LONG>(header_->capacity));
  events.assign(events_, events_ + count);
  // Slots follow the order of claiming, not of stamps, as AppendStamped accepts older ones; equal
  // stamps keep their slot order.
  std::stable_sort(events.begin(), events.end(),
                   [](const SharedEvent& a, const SharedEvent& b) { return a.stamp < b.stamp; });
  return events;
}

}  // namespace simtest
