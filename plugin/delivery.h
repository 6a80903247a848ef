#pragma once
// Packet delivery: the grabber filter's buffer callback, entered on the graph's streaming
// thread once per media sample. A delivery holds deviceMutex for its whole run, so taking
// the mutex is waiting for the delivery in progress; it waits for the mutex only while
// delivery is open.
//
// There is one callback, open while the card is open. A graph that a close could not stop
// in time calls it on, closed: none of its samples reaches the realigner or the host, and no
// open begins until that graph has stopped (capture_graph.h), so the callback is never open
// for two graphs.
#include <cstdint>

#include "plugin/contract/test_filter.h"

namespace trell {

// Opens delivery for the graph about to run and returns the callback to register with its
// grabber: it realigns each sample into whole packets and hands every one that is not a null
// packet to the host's TsPacketCallback, with deviceMutex held.
BufferCallback BeginPacketDelivery();

// First step of a close: no packet reaches the host from here on, also none of the delivery
// in progress after the one the host's callback is handling now. Waits for nothing.
void EndPacketDelivery();

// A delivery holds deviceMutex on this thread: a host call from inside its packet callback.
bool DeliveringOnThisThread();

// After the host's callback was replaced: returns once the delivery that may still be calling
// the old one has ended (at once from inside it, and at the latest after kCallbackReturnMs,
// logged), so the host may free what the old callback uses.
void WaitForReplacedPacketCallback();

}  // namespace trell
