#pragma once
// DeviceState: the card's process-wide record, shared by every operation. The plug-in's other
// process-wide records each belong to the one flow that uses them: Delivery (delivery.cpp),
// KeyRelay (remote_keys.cpp), GraphThread (graph_thread.cpp), Lifecycle (lifecycle_lock.cpp)
// and CaptureGraphs (capture_graph.cpp).
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "plugin/contract/driver_api.h"
#include "plugin/contract/host_records.h"
#include "plugin/contract/tuner_lock_params.h"
#include "host_wait.h"

namespace trell {

// Who writes each field, when, and while what it may be relied on. OpenDevice and CloseDevice
// hold the lifecycle lock (lifecycle_lock.h), so no two of them write the state at once.
struct DeviceState {
  // 1 from the end of a successful OpenDevice until a CloseDevice begins, which stores 0
  // and then waits for deviceMutex before it releases anything. Written only by the holder
  // of the lifecycle lock; read without a lock by the small operations and SendDiseqc, and
  // under deviceMutex by Tune and GetSignal, which thus never reach a released library.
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
  // Tune and GetSignal holding deviceMutex right now, counted before they look at isOpen. A
  // wait for deviceMutex gives up only once none is counted: a close so never releases TunerS
  // under a tune, and a tune's own hold never counts against another's bound.
  std::atomic<int32_t> tunerCalls{0};
  // Threads waiting in DeviceMutexHold right now. A delivery about to take deviceMutex lets
  // them go first (delivery.cpp).
  std::atomic<int32_t> mutexWaiters{0};
  // Loaded by BindDriverLibraries in OpenDevice, released (and emptied) by
  // UnbindDriverLibraries in a failed OpenDevice or in CloseDevice.
  HMODULE halModule = nullptr;
  HMODULE tunerModule = nullptr;
  // Filled by BindDriverLibraries. Callable while isOpen is 1 and by the holder of the
  // lifecycle lock; left stale, not emptied, once the libraries are released.
  DriverEntryPoints entryPoints{};
};

extern DeviceState deviceState;

constexpr const char kDeviceMutexName[] = "DM1105_DM1105_Mutex";

// Holds deviceMutex for one scope, taken by a host thread: the wait dispatches sent messages
// (a delivery holds the mutex while the host's packet callback runs, and that callback may be
// sending to the waiting thread's window) and gives up after boundMs of a hold by anything
// but this process's tunes and readings (wait_bounds.h). An abandoned mutex is taken over like
// a free one.
class DeviceMutexHold {
 public:
  explicit DeviceMutexHold(DWORD boundMs);
  ~DeviceMutexHold() {
    if (taken_) ReleaseMutex(handle_);
  }
  DeviceMutexHold(const DeviceMutexHold&) = delete;
  DeviceMutexHold& operator=(const DeviceMutexHold&) = delete;

  bool taken() const { return taken_; }

 private:
  HANDLE handle_;
  bool taken_ = false;
};

// Counts a Tune or GetSignal that calls TunerS, for the length of a scope.
class TunerCall {
 public:
  TunerCall() { deviceState.tunerCalls.fetch_add(1); }
  ~TunerCall() { deviceState.tunerCalls.fetch_sub(1); }
  TunerCall(const TunerCall&) = delete;
  TunerCall& operator=(const TunerCall&) = delete;
};

}  // namespace trell
