// Tune: the host's request becomes the tuner library's lock block; lock is asked 300 ms on.
#include "core/tune_params.h"
#include "device_state.h"
#include "operations.h"

namespace trell {

constexpr DWORD kLockSettleMs = 300;

int32_t __stdcall Tune(const uint8_t* request, uint32_t) {
  // Held for the whole tune, settling pause included: no packet reaches the host meanwhile.
  DeviceMutexHold hold;
  if (!deviceState.isOpen.load()) return 1;
  TunerCall counted;
  const DriverEntryPoints& e = deviceState.entryPoints;
  e.CancelLock();
  FillLockParams(deviceState.lockParams, ReadTuneRequest(request), deviceState.diseqcPort.load());
  e.LockTuner(&deviceState.lockParams);
  Sleep(kLockSettleMs);
  return e.GetLockStatus() != 0 ? 0 : 1;
}

}  // namespace trell
