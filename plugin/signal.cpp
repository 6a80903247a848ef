// GetSignal: lock, quality and strength in percent, read only while the tuner is locked.
#include "plugin/core/signal_scale.h"
#include "device_state.h"
#include "log.h"
#include "operations.h"
#include "wait_bounds.h"

namespace trell {
namespace {

// Zeroes the fields as well as answering 1, so a report the host reuses does not keep its last
// reading.
int32_t NoSignal(uint8_t* report) {
  report[signal_report::kStrength] = 0;
  report[signal_report::kQuality] = 0;
  report[signal_report::kLocked] = 0;
  return 1;
}

}  // namespace

int32_t __stdcall GetSignal(uint8_t* report, uint32_t) {
  if (!deviceState.isOpen.load()) return 1;
  DeviceMutexHold hold(kHostHoldMs);
  if (!hold.taken()) {
    WriteLog("GetSignal: DM1105_DM1105_Mutex still held elsewhere after %lu ms, no signal read",
             static_cast<unsigned long>(kHostHoldMs));
    return NoSignal(report);
  }
  TunerCall counted;
  // Asked again: a close may have finished while this call waited for the mutex.
  if (!deviceState.isOpen.load()) return 1;
  const DriverEntryPoints& e = deviceState.entryPoints;
  // Without lock, quality and strength are not asked for at all.
  if (e.GetLockStatus() == 0) return NoSignal(report);
  const uint8_t quality = static_cast<uint8_t>(e.GetSignalQuality());
  const uint8_t strength = StrengthPercent(e.GetSignalStrength());
  // Written only after both readings are in, so the three fields describe one locked reading.
  report[signal_report::kLocked] = 1;
  report[signal_report::kQuality] = quality;
  report[signal_report::kStrength] = strength;
  return 0;
}

}  // namespace trell
