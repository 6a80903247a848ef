#pragma once
// DeviceState: the plug-in's one process-wide record.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "contract/driver_api.h"
#include "contract/host_records.h"
#include "contract/tuner_lock_params.h"

namespace trell {

struct DeviceState {
  // isOpen, tsCallback and hostWindow are written by the host's thread without a lock and
  // read by the streaming and driver threads; only the indivisibility of the store matters.
  std::atomic<int32_t> isOpen{0};
  std::atomic<HWND> hostWindow{nullptr};
  HANDLE deviceMutex = nullptr;  // "DM1105_DM1105_Mutex"
  std::atomic<TsPacketCallback> tsCallback{nullptr};
  std::atomic<uint8_t> diseqcPort{1};  // written by SendDiseqc without a lock, read by Tune
  TunerLockParams lockParams{};
  HMODULE halModule = nullptr;
  HMODULE tunerModule = nullptr;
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
