// The table's small operations: they answer from DeviceState alone and call no driver.
#include "delivery.h"
#include "device_state.h"
#include "operations.h"

namespace trell {

// Returns once the callback it replaces is no longer running: the host may then free what
// that callback uses.
int32_t __stdcall SetPacketCallback(TsPacketCallback callback) {
  deviceState.tsCallback.store(callback);
  WaitForReplacedPacketCallback();
  return 0;
}

int32_t __stdcall IgnoredRequestA(uint32_t) { return 0; }
int32_t __stdcall IgnoredRequestB(uint32_t) { return 0; }

int32_t __stdcall OpenCheckA(uint32_t) { return deviceState.isOpen.load() ? 0 : 1; }
int32_t __stdcall OpenCheckB() { return deviceState.isOpen.load() ? 0 : 1; }

int32_t __stdcall GetCaps(DeviceCaps* caps) {
  if (!deviceState.isOpen.load()) return 1;
  static constexpr DeviceCaps kCaps = {{1, 12, 30, 40, 50, 70, 0, 60}, {0, 1, 1, 65535}};
  *caps = kCaps;
  return 0;
}

int32_t __stdcall FixedStatusA() { return 6; }
int32_t __stdcall FixedStatusB() { return 6; }

}  // namespace trell
