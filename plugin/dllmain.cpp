// The plug-in does nothing at load that the device interface relies on: OpenDevice takes
// every resource. At unload the kept handle of the shared mutex is given back.
#include "device_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // At process exit (reserved non-null) the system reclaims handles itself.
  if (reason == DLL_PROCESS_DETACH && !reserved && trell::deviceState.deviceMutex) {
    CloseHandle(trell::deviceState.deviceMutex);
    trell::deviceState.deviceMutex = nullptr;
  }
  return TRUE;
}
