#include "abandoned_mutex.h"

#include <windows.h>

#include <thread>

namespace simtest {

bool AbandonNamedMutex(const char* name) {
  bool owned = false;
  std::thread holder([&] {
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
    if (!mutex) return;
    const DWORD wait = WaitForSingleObject(mutex, 10000);
    owned = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    // Ownership belongs to the thread, not the handle: closing it keeps the mutex owned.
    CloseHandle(mutex);
  });
  holder.join();
  return owned;
}

}  // namespace simtest
