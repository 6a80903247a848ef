#pragma once
// DeviceState: the plug-in's one process-wide record.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "contract/driver_api.h"
#include "contract/host_records.h"
#include "contract/tuner_lock_params.h"

namespace trell {

// Who writes each field, when, and while what it may be relied on. OpenDevice and CloseDevice
// take turns (open_close_lock.h), so no two of them write the state at once.
struct DeviceState {
  // 1 from the end of a successful OpenDevice until a CloseDevice begins, which stores 0
  // under deviceMutex before it releases anything. Written only by the open or close that
  // has the turn; read without a lock by the small operations and SendDiseqc, and under
  // deviceMutex by Tune and GetSignal, which thus never reach a released library.
  std::atomic<int32_t> isOpen{0};
  // The window of the last successful OpenDevice, stored before the key callback is
  // registered and kept after the close. Read by OnRemoteKey on the driver's key thread,
  // for as long as the callback is registered.
  std::atomic<HWND> hostWindow{nullptr};
  // "DM1105_DM1105_Mutex", obtained by the first OpenDevice that can open or create it and
  // closed when the library is unloaded. Empty before that, when nothing waits on it: the
  // graph that delivers packets, and any tune or signal reading that finds the card open,
  // come after it.
  HANDLE deviceMutex = nullptr;
  // Set by SetPacketCallback from any thread at any time, emptied at the end of CloseDevice;
  // read once per packet by the streaming thread under deviceMutex.
  std::atomic<TsPacketCallback> tsCallback{nullptr};
  // 1 at load; written by SendDiseqc without a lock, read by Tune under deviceMutex. Kept
  // across closes.
  std::atomic<uint8_t> diseqcPort{1};
  // Written by Tune under deviceMutex. CloseDevice zeroes its polarity and hands it to
  // LockTuner once isOpen is 0, when no Tune writes it any more. Kept across closes.
  TunerLockParams lockParams{};
  // Loaded by BindDriverLibraries in OpenDevice, released (and emptied) by
  // UnbindDriverLibraries in a failed OpenDevice or in CloseDevice.
  HMODULE halModule = nullptr;
  HMODULE tunerModule = nullptr;
  // Filled by BindDriverLibraries. Callable while isOpen is 1 and by the open or close that
  // has the turn; left stale, not emptied, once the libraries are released.
  DriverEntryPoints entryPoints{};
};

extern DeviceState deviceState;

constexpr const char kDeviceMutexName[] = "DM1105_DM1105_Mutex";

// Holds deviceMutex for one scope. The wait has no time-out and its result is not examined:
// an abandoned mutex is taken over like a free one.
class DeviceMutexHold {
 public:
  DeviceMutexHold() : handle_(deviceState.deviceMutex) { WaitForSingleObject(handle_, INFINITE); }
  ~DeviceMutexHold() { ReleaseMutex(handle_); }
  DeviceMutexHold(const DeviceMutexHold&) = delete;
  DeviceMutexHold& operator=(const DeviceMutexHold&) = delete;

 private:
  HANDLE handle_;
};

}  // namespace trell
