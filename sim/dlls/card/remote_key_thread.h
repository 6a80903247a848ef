#pragma once
// The card's infrared receiver: keys pressed on the simulated remote are reported, one at a
// time and in press order, from a thread of the card's own to the callback registered at
// that moment, as the real driver reports them from its thread.
#include <windows.h>

#include "sim_card.h"

#include <atomic>
#include <deque>
#include <stdint.h>

#include "common/win32/critical_section.h"

namespace sim::card {

using KeyCallback = void(__cdecl*)(uint32_t group, uint32_t code);

class RemoteKeyThread {
 public:
  RemoteKeyThread();
  void Register(KeyCallback callback);
  // After it returns no further key is reported. A report in progress is waited for as
  // SetUnregisterKind chose: dispatching sent messages meanwhile, plainly, or not at all.
  void Unregister();
  void SetUnregisterKind(uint32_t kind);
  // True while the key thread is inside the registered callback.
  bool InCallback() const { return inCallback_.load(); }
  // Queues one key; anything that paces keys (a test, a key script) presses them in order.
  void Press(uint32_t group, uint32_t code);
  // Returns when every key pressed so far has been reported or dropped.
  void WaitUntilIdle();

 private:
  struct KeyPress {
    uint32_t group;
    uint32_t code;
  };
  static DWORD WINAPI Run(void* self);
  void ReportKeys();
  void StartLocked();
  void Report(KeyPress key, KeyCallback callback);

  common::win32::CriticalSection lock_;
  CONDITION_VARIABLE pressed_;
  std::deque<KeyPress> queue_;
  KeyCallback callback_ = nullptr;
  HANDLE thread_ = nullptr;
  HANDLE idle_;          // manual reset: queue empty and no report in progress
  HANDLE notReporting_;  // manual reset: no callback running
  std::atomic<uint32_t> unregisterKind_{SIM_KEY_UNREGISTER_DISPATCHES};
  std::atomic<bool> inCallback_{false};
};

RemoteKeyThread& TheRemoteKeyThread();

// Waits for a manual-reset event while dispatching messages sent to the calling thread's
// windows, so the thread that owns the host window can wait for a key it must handle.
void WaitDispatchingSentMessages(HANDLE event);

}  // namespace sim::card
