#include "named_mutex.h"

namespace trell {

HANDLE OpenOrCreateNamedMutex(const char* name) {
  HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, name);
  if (mutex) return mutex;
  mutex = CreateMutexA(nullptr, TRUE, name);
  if (!mutex) return nullptr;
  // Fails harmlessly when another process created it in between and we were handed theirs
  // unowned.
  ReleaseMutex(mutex);
  return mutex;
}

}  // namespace trell
