#include "delivery.h"

#include <atomic>

#include "core/ts_realigner.h"
#include "device_state.h"

namespace trell {
namespace {

// Lives as long as the plug-in; touched only with deviceMutex held, or while delivery is
// closed and no delivery holds the mutex.
TsRealigner tsRealigner;

std::atomic<bool> deliveryOpen{false};
// The streaming thread while it holds deviceMutex for a delivery, else 0.
std::atomic<DWORD> deliveringThread{0};

// The host may change its callback at any time without the lock: every packet reads the
// current one, and with none registered the packet is dropped. A close that began meanwhile
// stops the rest of the buffer.
struct HostPacketSink {
  void operator()(TsPacketView packet) const {
    if (!deliveryOpen.load()) return;
    const TsPacketCallback host = deviceState.tsCallback.load();
    if (host) host(packet.data(), kPacketSize);
  }
};

// How long a sample lets threads already waiting for deviceMutex go first.
constexpr DWORD kLetWaitersFirstMs = 50;

// A stream that has fallen behind retakes deviceMutex the moment its last delivery let it
// go, while a waiting window thread is still handling the packets sent to it: that thread
// would never get the mutex. Nothing is held here, so no waiter waits for this.
void LetWaitersGoFirst() {
  const DWORD start = GetTickCount();
  while (deviceState.mutexWaiters.load() > 0 && GetTickCount() - start < kLetWaitersFirstMs) Sleep(1);
}

int32_t TRELL_CDECL TsBufferCallback(const uint8_t* data, int32_t length) {
  // Closed, the callback does not wait for the mutex: a graph still stopping may stream on
  // at full speed.
  if (!deliveryOpen.load()) return 0;
  LetWaitersGoFirst();
  DeviceMutexHold hold;
  // Looked at again: the close may have begun while this sample waited for the mutex.
  if (!deliveryOpen.load()) return 0;
  deliveringThread.store(GetCurrentThreadId());
  RealignBuffer(tsRealigner, data, length, HostPacketSink{});
  deliveringThread.store(0);
  return 0;
}

}  // namespace

BufferCallback BeginPacketDelivery() {
  // The bytes carried from the last graph's stream are no start of a packet of the next one:
  // joined to its first bytes they would forge a packet of two streams.
  tsRealigner.carryCount = 0;
  deliveryOpen.store(true);
  return &TsBufferCallback;
}

void EndPacketDelivery() { deliveryOpen.store(false); }

bool DeliveringOnThisThread() { return deliveringThread.load() == GetCurrentThreadId(); }

bool DeliveryInProgress() { return deliveringThread.load() != 0; }

}  // namespace trell
