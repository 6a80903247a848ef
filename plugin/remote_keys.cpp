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

bool QueuedSentMessage() { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }

}  // namespace

void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code) {
  if (keysEnded.load()) return;
  const uint32_t command = HostCommandForKey(group, code);
  if (command == 0) return;  // keys without a command cost no pause
  const HWND window = deviceState.hostWindow.load();
  keySentTo.store(window);
  // Looked at again once keySentTo is set: a close that began meanwhile either sees the key
  // on its way to its thread or is seen here.
  if (!keysEnded.load()) SendMessageA(window, kRemoteKeyMessage, 0, static_cast<LPARAM>(command));
  keySentTo.store(nullptr);
  Sleep(kKeyPauseMs);
}

void BeginRemoteKeys() { keysEnded.store(false); }

void EndRemoteKeys() {
  keysEnded.store(true);
  const HWND window = keySentTo.load();
  // Looked at before anything is dispatched: with no sent message queued here, a key on its
  // way to this thread's window is the message this thread is handling, so the answer goes to
  // it. The one other reading, a key answered a moment ago whose thread has not yet cleared
  // keySentTo, lasts the key thread's next few instructions.
  if (window && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() && InSendMessage() &&
      !QueuedSentMessage()) {
    ReplyMessage(0);
  }
  DispatchSentMessages();
}

}  // namespace trell
