#pragma once
// Remote-control keys: the driver's key callback hands each key's host command to the key
// relay, a thread of the plug-in's own, which sends it to the host window and pauses after
// it. The driver's thread so never waits for the host, and nothing in a close waits for a
// thread that waits for the host: the driver's unregister, whatever it waits for, waits only
// for a callback that returns at once.
#include <cstdint>

#include "plugin/contract/calling_convention.h"

namespace trell {

// How many keys wait behind the one being sent. A burst beyond that keeps its first keys and
// drops the rest: a remote's repeats are worth nothing once they lag behind.
constexpr uint32_t kKeyQueueCapacity = 16;

// The driver's key callback: queues the key's host command for the current host window and
// returns at once. Keys without a command, and every key once a close has begun, are dropped.
void TRELL_CDECL OnRemoteKey(uint32_t group, uint32_t code);

// Starts the relay's thread, once, when the plug-in is pinned (graph_thread.h); false when it
// cannot be started.
bool StartKeyRelay();

// Before the callback is registered: keys are taken again, none left from an earlier open.
void BeginRemoteKeys();

// First step of a close: from here on no key is queued or sent, and the queued ones are
// dropped. Waits for nothing: a key already in the relay's SendMessageA reaches the window
// whenever that window's thread next handles sent messages, perhaps after the close.
void EndRemoteKeys();

}  // namespace trell
