#pragma once
// Waits of host threads inside the plug-in. What they wait for (a packet delivery, another
// thread's open or close, the graph's thread) may be waiting for a message sent to the very
// thread that waits: the host's packet callback sending to its window, a key sent to it. So
// every such wait handles the messages sent to the waiting thread's windows meanwhile, and
// every one has a bound (wait_bounds.h).
#include <windows.h>

namespace trell {

// Handles the messages other threads have sent to this thread's windows so far. Posted
// messages stay queued.
void DispatchSentMessages();

// Waits for the object up to timeoutMs (INFINITE: without a limit), dispatching sent
// messages meanwhile. WAIT_OBJECT_0 once it is signalled (a mutex is then owned, abandoned or
// not), WAIT_TIMEOUT, or WAIT_FAILED.
DWORD WaitDispatchingSentMessages(HANDLE object, DWORD timeoutMs);

// Lets ms pass, dispatching sent messages meanwhile.
void PauseDispatchingSentMessages(DWORD ms);

// Asks done() every pollMs until it is true (true) or timeoutMs has passed (false),
// dispatching sent messages between the looks.
template <typename Done>
bool PollDispatchingSentMessages(Done done, DWORD timeoutMs, DWORD pollMs) {
  const DWORD start = GetTickCount();
  while (!done()) {
    const DWORD waited = GetTickCount() - start;
    if (waited >= timeoutMs) return false;
    const DWORD left = timeoutMs - waited;
    PauseDispatchingSentMessages(left < pollMs ? left : pollMs);
  }
  return true;
}

}  // namespace trell
