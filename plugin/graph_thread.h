#pragma once
// The capture graph's own thread: a single-threaded apartment with a message loop, where the
// graph is built, run, stopped, released and registered in the Running Object Table. Host
// threads hand it that work and wait, dispatching sent messages; their own COM is never
// touched, whatever apartment they are in and whichever thread closes.
//
// Started by the first open that builds a graph, together with the key relay
// (remote_keys.h); both live as long as the process, and the plug-in is pinned with them:
// from then on no thread of the plug-in's, the driver's or the graph's ever runs unmapped
// code, whatever the host unloads and when.
#include <windows.h>

namespace trell {

// What RunOnGraphThread answers when the work did not run to its end in time.
constexpr HRESULT kGraphThreadUnavailable = E_UNEXPECTED;  // not started, or still busy
constexpr HRESULT kGraphWorkStillRunning = E_PENDING;      // runs on; GraphThreadBusy says so

// Runs work on the graph's thread and waits for it up to timeoutMs (INFINITE: the build, which
// is the driver's filters' own time): the work's result, or one of the two above.
HRESULT RunOnGraphThread(HRESULT (*work)(), DWORD timeoutMs);
bool GraphThreadBusy();

// Waits, dispatching sent messages, up to timeoutMs for the graph's thread to be idle with no
// graph still stopping; true when it is.
bool WaitForGraphThreadIdle(DWORD timeoutMs);

}  // namespace trell
