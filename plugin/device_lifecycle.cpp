// Opening and closing the card: the named mutex, the driver libraries, the capture graph on
// its own thread, the card itself.
#include "capture_graph.h"
#include "delivery.h"
#include "device_state.h"
#include "driver_binding.h"
#include "graph_thread.h"
#include "host_wait.h"
#include "lifecycle_lock.h"
#include "log.h"
#include "dllshared/named_mutex.h"
#include "operations.h"
#include "remote_keys.h"
#include "wait_bounds.h"

namespace trell {
namespace {

// Opens the shared mutex, or creates it and gives up the ownership creation brings. The
// handle is obtained once per process and kept: closing the card does not close it, so a
// new open reuses it rather than taking one more handle every cycle.
bool ObtainDeviceMutex() {
  if (deviceState.deviceMutex) return true;
  HANDLE mutex = OpenOrCreateNamedMutex(kDeviceMutexName);
  if (!mutex) return false;
  deviceState.deviceMutex = mutex;
  return true;
}

// On the graph's thread.
HRESULT BuildAndStartGraph() {
  const HRESULT built = BuildCaptureGraph();
  if (built != S_OK) {
    // A build that ends with a success code other than S_OK still fails the open; the graph
    // it left built and registered goes with it rather than outliving the closed card.
    CloseCaptureGraph();
    return FAILED(built) ? built : E_FAIL;
  }
  StartCapture(BeginPacketDelivery());
  return S_OK;
}

// Packets, tunes and signal readings end before anything is released. True when deviceMutex
// was taken: no delivery is in progress, and any later one delivers nothing. Otherwise the
// holder is a delivery in the host's callback, which may be waiting for this very thread (a
// lock of the host's, the message this close handles) and stops after its packet in hand
// touching nothing the close releases, or another process, whose tunes use its own TunerS.
bool EndDeliveryAndTunerUse() {
  EndPacketDelivery();
  deviceState.isOpen.store(0);
  DeviceMutexHold hold(kHostHoldMs);
  if (!hold.taken()) {
    WriteLog("CloseDevice: DM1105_DM1105_Mutex still held elsewhere after %lu ms, closing without it",
             static_cast<unsigned long>(kHostHoldMs));
  }
  return hold.taken();
}

int32_t OpenCard(HWND window) {
  // A second open of an open card keeps everything it has and only takes the new window.
  if (deviceState.isOpen.load()) {
    deviceState.hostWindow.store(window);
    return 0;
  }
  if (!ObtainDeviceMutex()) return 1;
  // The earlier graph may be finishing its stop a moment after its close returned.
  if (!WaitForGraphThreadIdle(kEarlierGraphMs)) {
    WriteLog("Capture graph of an earlier open still stopping");
    return 1;
  }
  if (!BindDriverLibraries() || RunOnGraphThread(&BuildAndStartGraph, INFINITE) != S_OK) {
    UnbindDriverLibraries();
    return 1;
  }
  const DriverEntryPoints& e = deviceState.entryPoints;
  e.HalOpenDevice();
  e.HalSetTSPassMode(1);
  // The window first: a key the driver reports as soon as the callback is registered goes
  // to this open's window, not to none or to the last open's.
  deviceState.hostWindow.store(window);
  BeginRemoteKeys();
  e.HalRegIRkeyCallback(&OnRemoteKey, 0, 0);
  deviceState.isOpen.store(1);
  return 0;
}

void CloseCard() {
  if (!deviceState.isOpen.load()) return;
  EndRemoteKeys();
  const bool deliveryEnded = EndDeliveryAndTunerUse();
  const DriverEntryPoints& e = deviceState.entryPoints;
  // The key callback never waits for the host (remote_keys.h): an unregister that waits for
  // it waits for nothing of the host's.
  e.HalUnregIRkeyCallback();
  // The last tune's block once more, with polarity 0, before the lock is cancelled.
  deviceState.lockParams.polarity = 0;
  e.LockTuner(&deviceState.lockParams);
  PauseDispatchingSentMessages(kCloseLockPauseMs);
  e.CancelLock();
  // A delivery still in the host's callback keeps the graph from stopping until it returns:
  // the graph's thread stops and releases it then, and the next open waits for that.
  RunOnGraphThread(&CloseCaptureGraph, deliveryEnded ? kGraphCloseMs : 0);
  e.HalExitDevice();
  UnbindDriverLibraries();
  deviceState.tsCallback.store(nullptr);
}

}  // namespace

// Opens and closes run one at a time under the lifecycle lock: a close during an open waits
// for it and then closes; an open during a close waits and then opens afresh.
int32_t __stdcall OpenDevice(uint32_t, HWND window) {
  // From inside the host's packet callback: a close may be waiting for this very delivery.
  if (DeliveringOnThisThread()) return 1;
  LifecycleLock lock(LifecycleCall::kOpen);
  // Nested in this thread's own open or close, it opens nothing; nor without a lock to be had.
  if (!lock.held()) return 1;
  const int32_t result = OpenCard(window);
  // The host closed from a message this open dispatched: the close comes once the open is done.
  if (TakeCloseAsked()) CloseCard();
  return result;
}

int32_t __stdcall CloseDevice() {
  // From inside the host's packet callback the close would wait for the graph to stop, which
  // waits for this callback to return.
  if (DeliveringOnThisThread()) return 1;
  LifecycleLock lock(LifecycleCall::kClose);
  if (lock.nested()) {
    // Inside this thread's own open: done at its end. Inside its own close: under way.
    if (lock.outer() == LifecycleCall::kOpen) AskCloseAtEndOfOpen();
    return 0;
  }
  // A lock is missing only when its mutex could never be made: then no open has succeeded.
  if (lock.held()) CloseCard();
  return 0;
}

}  // namespace trell
