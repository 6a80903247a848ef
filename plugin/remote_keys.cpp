#include "remote_keys.h"

#include <atomic>

#include "core/remote_key_table.h"
#include "device_state.h"
#include "host_wait.h"

namespace trell {
namespace {

constexpr DWORD kKeyPauseMs = 100;

std::atomic<bool> keysEnded{true};
// The window a key is being sent to while OnRemoteKey is inside SendMessageA, else null.
std::atomic<HWND> keySentTo{nullptr};

constexpr DWORD kKeySettleMs = 50;

bool QueuedSentMessage() { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }

// The close runs in the host's handler of the key on its way to this thread: the key thread
// waits in SendMessageA for this very handler. Looked at before anything is dispatched. A key
// thread a few instructions from its send, or from clearing its mark after an earlier answer,
// looks the same for a moment: it is given that moment to queue its message or clear the
// mark, so that the answer never goes to another message this thread is handling.
bool KeyWaitsForThisHandler() {
  const HWND window = keySentTo.load();
  if (!window || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId() || !InSendMessage()) return false;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kKeySettleMs) {
    if (QueuedSentMessage() || keySentTo.load() != window) return false;
    Sleep(1);
  }
  return true;
}

}  // namespace

void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code) {
  if (keysEnded.load()) return;
  const uint32_t command = HostCommandForKey(group, code);
  if (command == 0) return;  // keys without a command cost no pause
  const HWND window = deviceState.hostWindow.load();
  keySentTo.store(window);
  // Looked at again once keySentTo is set: a close that began meanwhile either sees the key
  // on its way to its thread or is seen here.
  const bool send = !keysEnded.load();
  if (send) SendMessageA(window, kRemoteKeyMessage, 0, static_cast<LPARAM>(command));
  keySentTo.store(nullptr);
  if (send) Sleep(kKeyPauseMs);
}

void BeginRemoteKeys() { keysEnded.store(false); }

void EndRemoteKeys() {
  keysEnded.store(true);
  if (KeyWaitsForThisHandler()) ReplyMessage(0);
  DispatchSentMessages();
}

}  // namespace trell
