#pragma once
// The named mutex a library shares with every process that loads it.
#include <windows.h>

namespace trell {

// Opens the mutex for waiting on it, or creates it and gives up the ownership creation
// brings; nullptr when it can be neither opened nor created (another kind of object holds
// the name).
HANDLE OpenOrCreateNamedMutex(const char* name);

}  // namespace trell
