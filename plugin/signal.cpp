// GetSignal: lock, quality and strength in percent, read only while the tuner is locked.
#include "core/signal_scale.h"
#include "device_state.h"
#include "operations.h"

namespace trell {

int32_t __stdcall GetSignal(uint8_t* report, uint32_t) {
  DeviceMutexHold hold;
  if (!deviceState.isOpen.load()) return 1;
  TunerCall counted;
  const DriverEntryPoints& e = deviceState.entryPoints;
  if (e.GetLockStatus() == 0) {
    report[signal_report::kStrength] = 0;
    report[signal_report::kQuality] = 0;
    report[signal_report::kLocked] = 0;
    return 1;
  }
  const uint8_t quality = static_cast<uint8_t>(e.GetSignalQuality());
  const uint8_t strength = StrengthPercent(e.GetSignalStrength());
  report[signal_report::kLocked] = 1;
  report[signal_report::kQuality] = quality;
  report[signal_report::kStrength] = strength;
  return 0;
}

}  // namespace trell
