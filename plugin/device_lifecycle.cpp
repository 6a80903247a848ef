// Opening and closing the card: the named mutex, COM, the driver libraries, the card itself.
#include <objbase.h>

#include "capture_graph.h"
#include "com_apartment.h"
#include "device_state.h"
#include "driver_binding.h"
#include "log.h"
#include "named_mutex.h"
#include "open_close_lock.h"
#include "operations.h"
#include "packet_path.h"
#include "remote_keys.h"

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

void AbandonOpen() {
  LeaveOpenApartment();
  UnbindDriverLibraries();
  deviceState.isOpen.store(0);
}

// A tune or signal reading in progress on another thread still calls into TunerS: the card
// is marked closed under deviceMutex, so that one ends first and any later one answers 1
// before the libraries are released. The mutex is not held further: stopping the graph
// waits for a packet delivery, which itself waits for the mutex.
void EndTunerUse() {
  DeviceMutexHold hold;
  deviceState.isOpen.store(0);
}

int32_t OpenCard(HWND window) {
  // A second open of an open card keeps everything it has and only takes the new window.
  if (deviceState.isOpen.load()) {
    deviceState.hostWindow.store(window);
    return 0;
  }
  if (!ObtainDeviceMutex()) return 1;
  EnterOpenApartment();
  if (!BindDriverLibraries()) {
    AbandonOpen();
    return 1;
  }
  if (BuildCaptureGraph() != S_OK) {
    // A build that ends with a success code other than S_OK still fails the open; the graph
    // it left built and registered goes with it rather than outliving the closed card.
    CloseCaptureGraph();
    AbandonOpen();
    return 1;
  }
  const BufferCallback delivery = BeginPacketDelivery();
  if (!delivery) {
    WriteLog("Capture graphs of earlier opens still running");
    CloseCaptureGraph();
    AbandonOpen();
    return 1;
  }
  StartCapture(delivery);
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
  // A close on another thread than the opener's still revokes and releases the graph.
  ComForThisCall com;
  // Keys and packets end first: a key or a packet callback in progress may be waiting for
  // this thread (the host's window procedure), which must not wait on the mutex or on the
  // driver's unregister before they are over.
  EndRemoteKeys();
  EndPacketDelivery();
  EndTunerUse();
  const DriverEntryPoints& e = deviceState.entryPoints;
  e.HalUnregIRkeyCallback();
  // The last tune's block once more, with polarity 0, before the lock is cancelled.
  deviceState.lockParams.polarity = 0;
  e.LockTuner(&deviceState.lockParams);
  Sleep(100);
  e.CancelLock();
  IBaseFilter* grabberStillRunning = nullptr;
  CloseCaptureGraph(&grabberStillRunning);
  KeepRoadOfGraphLetGo(grabberStillRunning);
  e.HalExitDevice();
  UnbindDriverLibraries();
  LeaveOpenApartment();
  deviceState.tsCallback.store(nullptr);
}

}  // namespace

// Opens and closes run one at a time: a close during an open waits for it and then closes;
// an open during a close waits and then opens afresh.
int32_t __stdcall OpenDevice(uint32_t, HWND window) {
  OpenCloseTurn turn;
  // Nested in this thread's own open or close, it cannot wait for itself and opens nothing;
  // nor does an open without a turn to be had.
  if (!turn.held()) return 1;
  const int32_t result = OpenCard(window);
  // The host closed from a message this open dispatched: the close comes once the open is done.
  if (TakeCloseAsked()) CloseCard();
  return result;
}

int32_t __stdcall CloseDevice() {
  OpenCloseTurn turn;
  if (turn.nested()) {
    // Inside this thread's own open: done at its end. Inside its own close: already under way.
    AskCloseAtEndOfTurn();
    return 0;
  }
  // A turn is missing only when its event could never be made: then no open has succeeded.
  if (turn.held()) CloseCard();
  return 0;
}

}  // namespace trell
