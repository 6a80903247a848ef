#pragma once
// Every driver call the card receives, in order, for tests to read back.
#include <windows.h>

#include <vector>

#include "common/win32/critical_section.h"
#include "sim_card.h"

namespace sim::card {

class CallLog {
 public:
  CallLog() { InitializeConditionVariable(&recorded_); }
  void Clear();
  void Record(const char* name, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0, const void* block32 = nullptr);
  int Count();
  bool Get(int index, SimCall* out);
  // Waits until the log holds `count` calls named `name`; false when timeoutMs passes first.
  bool WaitFor(const char* name, int count, DWORD timeoutMs);

 private:
  int CountNamedLocked(const char* name) const;

  common::win32::CriticalSection lock_;
  CONDITION_VARIABLE recorded_;
  std::vector<SimCall> calls_;
};

CallLog& TheCallLog();

}  // namespace sim::card
