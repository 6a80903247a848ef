#pragma once
// The test process's own handle count and private memory, read in ways that work under Wine
// too: Wine answers GetProcessHandleCount and GetProcessMemoryInfo's PrivateUsage with 0.
#include <stddef.h>

namespace simtest {

// Handles the process holds, from the system's handle table.
int ProcessHandleCount();

// Handles the process holds of the same object type as `sample` (a mutex, a file, ...).
int ProcessHandleCountLike(void* sample);

// Bytes of committed private memory, summed over the address space.
size_t ProcessPrivateBytes();

// The lowest TLS slot free at this moment: it moves up when a slot is taken and never given
// back, as a library that leaves its slot behind at unload does.
unsigned long FirstFreeTlsSlot();

}  // namespace simtest
