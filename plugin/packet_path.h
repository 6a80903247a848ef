#pragma once
// The packet road: the grabber filter's buffer callback, entered on the graph's streaming
// thread once per media sample.
#include <cstdint>

#include "contract/calling_convention.h"

namespace trell {

// Realigns one sample into whole packets and hands each one that is not a null packet to
// the host's TsPacketCallback, all with deviceMutex held. Returns 0 on every path. Samples
// that come between EndPacketDelivery and the next BeginPacketDelivery are dropped whole.
int32_t TRELL_CDECL TsBufferCallback(const uint8_t* data, int32_t length);

// A graph may go on streaming after the close has stopped waiting for it: from the end of
// delivery on, its samples reach neither the realigner nor the host. EndPacketDelivery
// returns once no sample is being delivered any more.
void BeginPacketDelivery();
void EndPacketDelivery();

}  // namespace trell
