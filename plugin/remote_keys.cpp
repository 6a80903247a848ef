#include "remote_keys.h"

#include <windows.h>

#include <atomic>

#include "plugin/core/remote_key_table.h"
#include "device_state.h"

namespace trell {
namespace {

constexpr DWORD kKeyPauseMs = 100;

struct QueuedKey {
  HWND window;
  uint32_t command;
};

// The keys on their way to the host, oldest first.
struct KeyRelay {
  // Held only to add, take or drop keys, never across a call out.
  SRWLOCK lock = SRWLOCK_INIT;
  QueuedKey queue[kKeyQueueCapacity] = {};
  uint32_t first = 0;
  uint32_t count = 0;
  bool ended = true;  // under the lock
  HANDLE keyQueued = nullptr;  // auto-reset: set as each key is queued
};

KeyRelay keyRelay;

class RelayHold {
 public:
  RelayHold() { AcquireSRWLockExclusive(&keyRelay.lock); }
  ~RelayHold() { ReleaseSRWLockExclusive(&keyRelay.lock); }
  RelayHold(const RelayHold&) = delete;
  RelayHold& operator=(const RelayHold&) = delete;
};

void DropQueuedKeys() {
  keyRelay.first = 0;
  keyRelay.count = 0;
}

bool QueueKey(QueuedKey key) {
  RelayHold hold;
  if (keyRelay.ended || keyRelay.count == kKeyQueueCapacity) return false;
  keyRelay.queue[(keyRelay.first + keyRelay.count) % kKeyQueueCapacity] = key;
  ++keyRelay.count;
  return true;
}

bool TakeKey(QueuedKey* key) {
  RelayHold hold;
  if (keyRelay.ended || keyRelay.count == 0) return false;
  *key = keyRelay.queue[keyRelay.first];
  keyRelay.first = (keyRelay.first + 1) % kKeyQueueCapacity;
  --keyRelay.count;
  return true;
}

// The relay owns no windows: its wait dispatches nothing, and only the host's handling of a
// key holds it, as it held the driver's thread before.
DWORD WINAPI RelayKeys(LPVOID) {
  for (;;) {
    WaitForSingleObject(keyRelay.keyQueued, INFINITE);
    QueuedKey key{};
    while (TakeKey(&key)) {
      SendMessageA(key.window, kRemoteKeyMessage, 0, static_cast<LPARAM>(key.command));
      Sleep(kKeyPauseMs);
    }
  }
}

}  // namespace

void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code) {
  const uint32_t command = HostCommandForKey(group, code);
  if (command == 0) return;
  if (QueueKey(QueuedKey{deviceState.hostWindow.load(), command})) SetEvent(keyRelay.keyQueued);
}

bool StartKeyRelay() {
  // Started once; a start that failed leaves nothing behind and is tried again.
  if (keyRelay.keyQueued) return true;
  HANDLE queued = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!queued) return false;
  keyRelay.keyQueued = queued;
  HANDLE thread = CreateThread(nullptr, 0, RelayKeys, nullptr, 0, nullptr);
  if (!thread) {
    keyRelay.keyQueued = nullptr;
    CloseHandle(queued);
    return false;
  }
  CloseHandle(thread);
  return true;
}

void BeginRemoteKeys() {
  RelayHold hold;
  DropQueuedKeys();
  keyRelay.ended = false;
}

void EndRemoteKeys() {
  RelayHold hold;
  keyRelay.ended = true;
  DropQueuedKeys();
}

}  // namespace trell
