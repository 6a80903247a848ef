#pragma once
// The packet road: the grabber filter's buffer callback, entered on the graph's streaming
// thread once per media sample.
//
// Each graph gets a callback of its own, one of a few fixed ones, each with its own gate. A
// graph that a close had to let go still running calls its own callback, whose gate stays
// closed: none of its samples reaches the realigner or the host again, whatever graph runs
// next.
#include <cstdint>

#include "contract/test_filter.h"

struct IBaseFilter;

namespace trell {

// Opens the road of the graph about to run and returns the callback to register with its
// grabber: it realigns each sample into whole packets and hands every one that is not a null
// packet to the host's TsPacketCallback, with deviceMutex held. nullptr when the callbacks
// are all kept by graphs let go still running (each open asks their grabbers again).
BufferCallback BeginPacketDelivery();

// Closes the road of the running graph, then waits for a delivery in progress, dispatching
// messages sent to the calling thread's windows: the host's packet callback may be sending
// to this very thread. Once it returns no packet reaches the host until the next graph's
// road opens, and deviceMutex is not held by a delivery.
void EndPacketDelivery();

// The graph whose delivery ended did not stop (nullptr: it did). Its callback is handed to
// no later graph until its grabber, whose reference this takes over, reports Stopped, and
// the plug-in stays loaded for good, since that graph's thread may call it at any time.
void KeepRoadOfGraphLetGo(IBaseFilter* grabber);

}  // namespace trell
