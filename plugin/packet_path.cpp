#include "packet_path.h"

#include <atomic>

#include "core/ts_realigner.h"
#include "device_state.h"

namespace trell {
namespace {

// Lives as long as the plug-in; touched only with deviceMutex held.
TsRealigner tsRealigner;

// Set by a close once it has let its graph go; read with deviceMutex held.
std::atomic<bool> deliveryEnded{false};

// The host may change its callback at any time without the lock: every packet reads the
// current one, and with none registered the packet is dropped.
struct HostPacketSink {
  void operator()(TsPacketView packet) const {
    const TsPacketCallback host = deviceState.tsCallback.load();
    if (host) host(packet.data(), kPacketSize);
  }
};

}  // namespace

int32_t TRELL_CDECL TsBufferCallback(const uint8_t* data, int32_t length) {
  DeviceMutexHold hold;
  if (deliveryEnded.load()) return 0;
  RealignBuffer(tsRealigner, data, length, HostPacketSink{});
  return 0;
}

void BeginPacketDelivery() { deliveryEnded.store(false); }

void EndPacketDelivery() {
  deliveryEnded.store(true);
  // A sample that was let in before the store is delivered under the mutex: once it can be
  // taken, that delivery is over.
  DeviceMutexHold wait;
}

}  // namespace trell
