#pragma once
#include <cstdint>

#include "contract/calling_convention.h"

namespace trell {

// The driver's key callback: sends the key's host command to the host window, then pauses.
// Once a close has begun it sends nothing and returns at once. It touches only the stored
// window and user32: nothing waits for it, and the plug-in is pinned (graph_thread.h), so it
// may still be in its pause after the close has returned.
void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code);

// Before the callback is registered: keys are sent again.
void BeginRemoteKeys();

// First step of a close, on the closing thread: from here on no key is sent. A key already
// sent to this thread is handled now, before the driver's unregister, which may wait for the
// key's callback: queued, it is dispatched; if this close runs in the host's handler of that
// very key, the key is answered, so that the callback leaves SendMessageA.
void EndRemoteKeys();

}  // namespace trell
