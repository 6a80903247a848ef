// Tune: the host's request becomes the tuner library's lock block; lock is asked 300 ms on.
#include "plugin/core/tune_params.h"
#include "device_state.h"
#include "log.h"
#include "operations.h"
#include "wait_bounds.h"

namespace trell {

constexpr DWORD kLockSettleMs = 300;

int32_t __stdcall Tune(const uint8_t* request, uint32_t) {
  if (!deviceState.isOpen.load()) return 1;
  // Held for the whole tune, settling pause included: no packet reaches the host meanwhile.
  DeviceMutexHold hold(kHostHoldMs);
  if (!hold.taken()) {
    WriteLog("Tune: DM1105_DM1105_Mutex still held elsewhere after %lu ms, not tuned",
             static_cast<unsigned long>(kHostHoldMs));
    return 1;
  }
  TunerCall counted;
  if (!deviceState.isOpen.load()) return 1;
  const DriverEntryPoints& e = deviceState.entryPoints;
  e.CancelLock();
  FillLockParams(deviceState.lockParams, ReadTuneRequest(request), deviceState.diseqcPort.load());
  e.LockTuner(&deviceState.lockParams);
  // A plain pause: a message handled here could tune or read again under this very hold.
  Sleep(kLockSettleMs);
  return e.GetLockStatus() != 0 ? 0 : 1;
}

}  // namespace trell
