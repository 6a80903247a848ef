#include "driver_binding.h"

#include "device_state.h"
#include "log.h"

namespace trell {
namespace {

// Looks one name up and stores the result in its slot at once. A library that failed to
// load counts as one in which no name is found.
template <typename Fn>
bool Resolve(HMODULE module, const char* name, Fn& slot) {
  FARPROC address = module ? GetProcAddress(module, name) : nullptr;
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
  if (!address) {
    WriteLog("Error on %s", name);
    return false;
  }
  return true;
}

}  // namespace

bool BindDriverLibraries() {
  // Both loads happen before any lookup.
  deviceState.halModule = LoadLibraryA("Hal.dll");
  deviceState.tunerModule = LoadLibraryA("TunerS.dll");
  HMODULE hal = deviceState.halModule;
  HMODULE tuner = deviceState.tunerModule;
  DriverEntryPoints& e = deviceState.entryPoints;
  // && stops at the first missing name: the names after it are not looked up.
  return Resolve(hal, "HalOpenDevice", e.HalOpenDevice) &&
         Resolve(hal, "HalExitDevice", e.HalExitDevice) &&
         Resolve(hal, "HalRegIRkeyCallback", e.HalRegIRkeyCallback) &&
         Resolve(hal, "HalUnregIRkeyCallback", e.HalUnregIRkeyCallback) &&
         Resolve(hal, "HalSetTSPassMode", e.HalSetTSPassMode) &&
         Resolve(tuner, "LockTuner", e.LockTuner) &&
         Resolve(tuner, "GetLockStatus", e.GetLockStatus) &&
         Resolve(tuner, "GetSignalStrength", e.GetSignalStrength) &&
         Resolve(tuner, "GetSignalQuality", e.GetSignalQuality) &&
         Resolve(tuner, "CancelLock", e.CancelLock);
}

void UnbindDriverLibraries() {
  if (deviceState.halModule) FreeLibrary(deviceState.halModule);
  deviceState.halModule = nullptr;
  if (deviceState.tunerModule) FreeLibrary(deviceState.tunerModule);
  deviceState.tunerModule = nullptr;
}

}  // namespace trell
