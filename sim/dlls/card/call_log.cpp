/*
 * Keeps the simulated card's calls in the order they were appended, for tests to count, copy and
 * wait for. Record appends under the lock that the readers share, wakes those in WaitFor, then may
 * hold its own thread in WaitIfHeld.
 */
#include "call_log.h"

#include "call_hold.h"

#include <cstring>

#include "card_clock.h"

namespace sim::card {

void CallLog::Clear() {
  common::win32::SectionHold hold(lock_);
  calls_.clear();
}

void CallLog::Record(const char* name, uint32_t a0, uint32_t a1, uint32_t a2, const void* block32) {
  SimCall call{};
  std::strncpy(call.name, name, sizeof call.name - 1);
  call.args[0] = a0;
  call.args[1] = a1;
  call.args[2] = a2;
  if (block32) std::memcpy(call.block, block32, sizeof call.block);
  call.threadId = GetCurrentThreadId();
  // Stamped before the lock is taken, so calls of two threads may be appended out of stamp order.
  call.stamp = CounterNow();
  {
    common::win32::SectionHold hold(lock_);
    calls_.push_back(call);
  }
  WakeAllConditionVariable(&recorded_);
  // Outside the lock: a held thread would otherwise block every other call and reader.
  WaitIfHeld(name);
}

int CallLog::Count() {
  common::win32::SectionHold hold(lock_);
  return static_cast<int>(calls_.size());
}

bool CallLog::Get(int index, SimCall* out) {
  common::win32::SectionHold hold(lock_);
  const bool ok = index >= 0 && index < static_cast<int>(calls_.size());
  if (ok) *out = calls_[index];
  return ok;
}

int CallLog::CountNamedLocked(const char* name) const {
  int n = 0;
  for (const SimCall& call : calls_) n += std::strcmp(call.name, name) == 0;
  return n;
}

bool CallLog::WaitFor(const char* name, int count, DWORD timeoutMs) {
  const uint64_t start = NowMs();
  common::win32::SectionHold hold(lock_);
  bool found;
  while (!(found = CountNamedLocked(name) >= count)) {
    const DWORD waited = static_cast<DWORD>(NowMs() - start);
    // Each wake sleeps only the remainder: 300 ms into 1000 leaves 700.
    if (waited >= timeoutMs || !SleepConditionVariableCS(&recorded_, lock_.native(), timeoutMs - waited)) break;
  }
  // A call may be logged between the timeout and retaking the lock.
  if (!found) found = CountNamedLocked(name) >= count;
  return found;
}

CallLog& TheCallLog() {
  static CallLog log;
  return log;
}

}  // namespace sim::card
