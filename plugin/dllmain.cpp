// The plug-in does nothing at load that the device interface relies on: OpenDevice takes
// every resource. Unloaded before any open built a graph (after that it is pinned), it gives
// back the kept handle of the shared mutex and the lifecycle lock.
#include "device_state.h"
#include "lifecycle_lock.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // At process exit (reserved non-null) the system reclaims handles itself.
  if (reason != DLL_PROCESS_DETACH || reserved) return TRUE;
  if (trell::deviceState.deviceMutex) {
    CloseHandle(trell::deviceState.deviceMutex);
    trell::deviceState.deviceMutex = nullptr;
  }
  trell::FreeLifecycleLock();
  return TRUE;
}
