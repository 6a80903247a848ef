#include "host_wait.h"

namespace trell {

void DispatchSentMessages() {
  MSG message;
  // PM_QS_SENDMESSAGE: the sent messages are handled inside PeekMessage, nothing is removed.
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

DWORD WaitDispatchingSentMessages(HANDLE object, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const DWORD waited = GetTickCount() - start;
      left = waited >= timeoutMs ? 0 : timeoutMs - waited;
    }
    // The object is looked at first. MWMO_INPUTAVAILABLE: a message this thread was already
    // told of (by an earlier look at its queue) wakes the wait too; without it such a message
    // is never handled here.
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &object, left, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED_0) return WAIT_OBJECT_0;
    if (woke == WAIT_TIMEOUT) return WAIT_TIMEOUT;
    if (woke != WAIT_OBJECT_0 + 1) return WAIT_FAILED;
    // Only while it must wait: an object free at once is taken before any host code runs.
    DispatchSentMessages();
  }
}

void PauseDispatchingSentMessages(DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= ms) return;
    const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, ms - waited, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
    if (woke == WAIT_TIMEOUT) return;
    if (woke != WAIT_OBJECT_0) {
      Sleep(ms - waited);  // the wait failed: the time passes all the same
      return;
    }
    DispatchSentMessages();
  }
}

}  // namespace trell
