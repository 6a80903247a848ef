#pragma once
#include <cstdint>

#include "contract/calling_convention.h"

namespace trell {

// The driver's key callback: sends the key's host command to the host window, then pauses.
// Once a close has begun it sends nothing and returns at once.
void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code);

// Before the callback is registered: keys are sent again.
void BeginRemoteKeys();

// First step of a close, on the closing thread. From here on no key is sent. If this thread
// is handling a key's message right now (the host closes from its handler), that message is
// answered, so that the driver's thread leaves SendMessageA. Then a callback in progress,
// its 100 ms pause included, is waited for while sent messages are dispatched. After it the
// driver's unregister finds no callback to wait for, however it waits, and none of ours is
// left on the driver's thread.
void EndRemoteKeys();

}  // namespace trell
