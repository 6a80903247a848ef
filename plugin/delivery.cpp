#include "delivery.h"

#include <atomic>

#include "plugin/core/ts_realigner.h"
#include "device_state.h"
#include "host_wait.h"
#include "log.h"
#include "wait_bounds.h"

namespace trell {
namespace {

// The packet path's process-wide record. Lives as long as the plug-in.
struct Delivery {
  // Touched only with deviceMutex held, or while delivery is closed and no delivery holds it.
  TsRealigner realigner;
  std::atomic<bool> open{false};
  // The streaming thread while it holds deviceMutex for a delivery, else 0.
  std::atomic<DWORD> thread{0};
  // Odd while a delivery runs, from before its first look at the host's callback to after its
  // last call of it: SetPacketCallback waits for the delivery it may have found under way.
  std::atomic<uint32_t> runs{0};
};

Delivery delivery;

// The host may change its callback at any time without the lock: every packet reads the
// current one, and with none registered the packet is dropped. A close that began meanwhile
// stops the rest of the buffer.
struct HostPacketSink {
  void operator()(TsPacketView packet) const {
    if (!delivery.open.load()) return;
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
  if (deviceState.mutexWaiters.load() == 0) return;
  const DWORD start = GetTickCount();
  while (deviceState.mutexWaiters.load() > 0 && GetTickCount() - start < kLetWaitersFirstMs) Sleep(1);
}

// The streaming thread owns no windows, so its wait dispatches nothing. It waits as long as
// delivery is open (a tune, a reading, another process holds the mutex) and no longer: a graph
// being stopped waits for the sample in hand.
bool TakeMutexForDelivery(HANDLE mutex) {
  for (;;) {
    const DWORD woke = WaitForSingleObject(mutex, kHoldLookMs);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_ABANDONED) return true;
    if (woke != WAIT_TIMEOUT || !delivery.open.load()) return false;
  }
}

int32_t TRELL_CDECL TsBufferCallback(const uint8_t* data, int32_t length) {
  // Closed, the callback does not wait for the mutex: a graph still stopping may stream on
  // at full speed.
  if (!delivery.open.load()) return 0;
  LetWaitersGoFirst();
  HANDLE mutex = deviceState.deviceMutex;
  if (!TakeMutexForDelivery(mutex)) return 0;
  // Looked at again: the close may have begun while this sample waited for the mutex.
  if (delivery.open.load()) {
    // Only the holder of the mutex writes these: one full fence, before the first look at the
    // host's callback, is all SetPacketCallback needs.
    const uint32_t run = delivery.runs.load(std::memory_order_relaxed);
    delivery.thread.store(GetCurrentThreadId(), std::memory_order_relaxed);
    delivery.runs.store(run + 1);
    RealignBuffer(delivery.realigner, data, length, HostPacketSink{});
    delivery.thread.store(0, std::memory_order_relaxed);
    delivery.runs.store(run + 2, std::memory_order_release);
  }
  ReleaseMutex(mutex);
  return 0;
}

}  // namespace

BufferCallback BeginPacketDelivery() {
  // The bytes carried from the last graph's stream are no start of a packet of the next one:
  // joined to its first bytes they would forge a packet of two streams.
  delivery.realigner.carryCount = 0;
  delivery.open.store(true);
  return &TsBufferCallback;
}

void EndPacketDelivery() { delivery.open.store(false); }

bool DeliveringOnThisThread() { return delivery.thread.load() == GetCurrentThreadId(); }

void WaitForReplacedPacketCallback() {
  // From inside the callback: it returns only once this call has.
  if (DeliveringOnThisThread()) return;
  const uint32_t run = delivery.runs.load();
  if ((run & 1) == 0) return;
  if (!PollDispatchingSentMessages([run] { return delivery.runs.load() != run; }, kCallbackReturnMs, 1)) {
    WriteLog("SetPacketCallback: the packet callback it replaces still running after %lu ms",
             static_cast<unsigned long>(kCallbackReturnMs));
  }
}

}  // namespace trell
