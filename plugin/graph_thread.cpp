#include "graph_thread.h"

#include <objbase.h>

#include <atomic>

#include "capture_graph.h"
#include "host_wait.h"

namespace trell {
namespace {

constexpr UINT kRunWork = WM_APP;  // a thread message; lParam: the work
// How often a graph still stopping after its close is asked whether it has stopped.
constexpr DWORD kStoppingPollMs = 50;

INIT_ONCE threadStarted = INIT_ONCE_STATIC_INIT;
DWORD graphThreadId = 0;
HANDLE workDone = nullptr;  // auto-reset: set as each work ends
std::atomic<bool> busy{false};

void RunWork(void (*work)()) {
  work();
  // Signalled before busy clears: the next work resets it before it is posted, so a waiter
  // never wakes for the end of work it did not hand over.
  SetEvent(workDone);
  busy.store(false);
}

DWORD WINAPI GraphThreadMain(LPVOID ready) {
  CoInitialize(nullptr);
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue, before work is posted
  SetEvent(static_cast<HANDLE>(ready));
  for (;;) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, GraphStillStopping() ? kStoppingPollMs : INFINITE, QS_ALLINPUT);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!message.hwnd && message.message == kRunWork) {
        RunWork(reinterpret_cast<void (*)()>(message.lParam));
      } else {
        DispatchMessageA(&message);
      }
    }
    if (GraphStillStopping()) ReleaseGraphOnceStopped();
  }
}

BOOL CALLBACK StartGraphThread(PINIT_ONCE, PVOID, PVOID*) {
  HMODULE self = nullptr;
  // Pinned first: the thread runs the plug-in's code until the process ends.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                          reinterpret_cast<LPCWSTR>(&GraphThreadMain), &self)) {
    return FALSE;
  }
  workDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = workDone && ready ? CreateThread(nullptr, 0, GraphThreadMain, ready, 0, &graphThreadId) : nullptr;
  // The thread's start waits for nothing of the host's.
  if (thread) WaitForSingleObject(ready, INFINITE);
  if (ready) CloseHandle(ready);
  if (!thread) return FALSE;
  CloseHandle(thread);
  return TRUE;
}

}  // namespace

bool RunOnGraphThread(void (*work)(), DWORD timeoutMs) {
  if (!InitOnceExecuteOnce(&threadStarted, StartGraphThread, nullptr, nullptr)) return false;
  if (busy.exchange(true)) return false;
  ResetEvent(workDone);
  if (!PostThreadMessageA(graphThreadId, kRunWork, 0, reinterpret_cast<LPARAM>(work))) {
    busy.store(false);
    return false;
  }
  return WaitDispatchingSentMessages(workDone, timeoutMs) == WAIT_OBJECT_0;
}

bool GraphThreadBusy() { return busy.load(); }

}  // namespace trell
