#pragma once
// The capture graph's own thread: a single-threaded apartment with a message loop, where the
// graph is built, run, stopped, released and registered in the Running Object Table. Host
// threads hand it that work and wait, dispatching sent messages; their own COM is never
// touched, whatever apartment they are in and whichever thread closes.
//
// Started by the first open that builds a graph, it lives as long as the process, and the
// plug-in is pinned with it: from then on no thread of the plug-in's, the driver's or the
// graph's ever runs unmapped code, whatever the host unloads and when.
#include <windows.h>

namespace trell {

// Runs work on the graph's thread and waits for it up to timeoutMs (INFINITE: without a
// limit). False when the thread could not be started, when it is still busy with work an
// earlier call stopped waiting for, or when this work has not ended in time (it then runs on,
// and GraphThreadBusy says so until it ends).
bool RunOnGraphThread(void (*work)(), DWORD timeoutMs);
bool GraphThreadBusy();

}  // namespace trell
