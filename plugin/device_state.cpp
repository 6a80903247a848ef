#include "device_state.h"

#include "wait_bounds.h"

namespace trell {

DeviceState deviceState;

DeviceMutexHold::DeviceMutexHold(DWORD boundMs) : handle_(deviceState.deviceMutex) {
  deviceState.mutexWaiters.fetch_add(1);
  DWORD from = GetTickCount();
  for (;;) {
    const DWORD waited = GetTickCount() - from;
    if (waited >= boundMs) break;
    const DWORD left = boundMs - waited;
    const DWORD woke = WaitDispatchingSentMessages(handle_, left < kHoldLookMs ? left : kHoldLookMs);
    if (woke == WAIT_OBJECT_0) {
      taken_ = true;
      break;
    }
    if (woke != WAIT_TIMEOUT) break;
    // A tune or reading of this process holds it: driver time, which ends by itself.
    if (deviceState.tunerCalls.load() > 0) from = GetTickCount();
  }
  deviceState.mutexWaiters.fetch_sub(1);
}

}  // namespace trell
