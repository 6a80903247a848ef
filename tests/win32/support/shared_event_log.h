#pragma once
// An event log in named shared memory that several processes of one test append to, each
// event stamped with QueryPerformanceCounter (one clock for every process of the machine),
// so that the test can order what happened in each process against the others.
#include <windows.h>

#include <stdint.h>

#include <atomic>
#include <vector>

namespace simtest {

struct SharedEvent {
  int64_t stamp;
  uint32_t processId;
  uint32_t kind;  // the test's own numbering
};

class SharedEventLog {
 public:
  // Opens the log of that name, creating it empty if no process has it yet.
  SharedEventLog(const char* name, uint32_t capacity);
  ~SharedEventLog();
  SharedEventLog(const SharedEventLog&) = delete;
  SharedEventLog& operator=(const SharedEventLog&) = delete;

  bool ok() const { return header_ != nullptr; }
  // Appends one event stamped now; false when the log is full.
  bool Append(uint32_t kind);
  // Appends one event with a stamp taken earlier, such as a driver call's.
  bool AppendStamped(uint32_t kind, int64_t stamp);
  // Every event appended so far by any process, in the order of their stamps.
  std::vector<SharedEvent> Events() const;

 private:
  // In memory every process maps: the counter is lock-free, so it works across processes too.
  struct Header {
    std::atomic<LONG> count;
    uint32_t capacity;
  };
  static_assert(std::atomic<LONG>::is_always_lock_free);
  HANDLE mapping_ = nullptr;
  Header* header_ = nullptr;
  SharedEvent* events_ = nullptr;
};

}  // namespace simtest
