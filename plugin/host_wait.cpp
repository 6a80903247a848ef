#include "host_wait.h"

namespace trell {
namespace {

// A call ending does not signal anything (see CallsInProgress), so the wait looks again
// this often; a sent message wakes it at once.
constexpr DWORD kRecheckMs = 1;

}  // namespace

void DispatchSentMessages() {
  MSG message;
  // PM_QS_SENDMESSAGE: the sent messages are handled inside PeekMessage, nothing is removed.
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void WaitUntilNoneInProgress(const CallsInProgress& calls) {
  for (;;) {
    DispatchSentMessages();
    if (calls.None()) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kRecheckMs, QS_SENDMESSAGE);
  }
}

bool WaitForEventDispatchingSentMessages(HANDLE event) {
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
    DispatchSentMessages();
  }
}

}  // namespace trell
