#include "remote_keys.h"

#include <atomic>

#include "core/remote_key_table.h"
#include "device_state.h"
#include "host_wait.h"

namespace trell {
namespace {

constexpr DWORD kKeyPauseMs = 100;

CallsInProgress keyCalls;
std::atomic<bool> keysEnded{false};
// The window a key is being sent to while OnRemoteKey is inside SendMessageA, else null.
std::atomic<HWND> keySentTo{nullptr};

void SendKey(uint32_t group, uint32_t code) {
  if (keysEnded.load()) return;  // a key arriving once the close has begun sends nothing
  const uint32_t command = HostCommandForKey(group, code);
  if (command == 0) return;  // keys without a command cost no pause
  const HWND window = deviceState.hostWindow.load();
  keySentTo.store(window);
  // Sent, not posted: the driver's thread waits while the host handles the command.
  SendMessageA(window, kRemoteKeyMessage, 0, static_cast<LPARAM>(command));
  keySentTo.store(nullptr);
  Sleep(kKeyPauseMs);
}

// A host that closes from its handler of the key's message would otherwise wait for the
// driver's thread, which waits in SendMessageA for that very handler. Messages merely
// queued for this thread are handled first: a key still queued is handled as usual, and the
// answer goes only to a message this thread is handling while a key waits for it.
void AnswerKeyHandledHere() {
  DispatchSentMessages();
  const HWND window = keySentTo.load();
  if (window && InSendMessage() && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    ReplyMessage(0);
  }
}

}  // namespace

void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code) {
  CountedCall counted(keyCalls);
  SendKey(group, code);
}

void BeginRemoteKeys() { keysEnded.store(false); }

void EndRemoteKeys() {
  keysEnded.store(true);
  AnswerKeyHandledHere();
  WaitUntilNoneInProgress(keyCalls);
}

}  // namespace trell
