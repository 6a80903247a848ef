#include "graph_thread.h"

#include <objbase.h>

#include <atomic>

#include "capture_graph.h"
#include "host_wait.h"

namespace trell {
namespace {

constexpr UINT kRunWork = WM_APP;  // a thread message: run pendingWork
// How often a graph still stopping after its close is asked whether it has stopped.
constexpr DWORD kStoppingPollMs = 50;

INIT_ONCE threadStarted = INIT_ONCE_STATIC_INIT;
DWORD graphThreadId = 0;
HANDLE workDone = nullptr;  // auto-reset: set as each work ends
// One work at a time: numbered as posted and as ended, so a waiter wakes only for its own.
std::atomic<void (*)()> pendingWork{nullptr};
std::atomic<uint32_t> workPosted{0};
std::atomic<uint32_t> workEnded{0};

void RunWork() {
  pendingWork.load()();
  workEnded.store(workPosted.load());
  SetEvent(workDone);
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
        RunWork();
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
  // Posted only under the lifecycle lock, so by one thread at a time.
  if (GraphThreadBusy()) return false;
  pendingWork.store(work);
  const uint32_t number = workPosted.load() + 1;
  workPosted.store(number);
  if (!PostThreadMessageA(graphThreadId, kRunWork, 0, 0)) {
    workEnded.store(number);
    return false;
  }
  const DWORD start = GetTickCount();
  while (workEnded.load() != number) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const DWORD waited = GetTickCount() - start;
      if (waited >= timeoutMs) return false;
      left = timeoutMs - waited;
    }
    if (WaitDispatchingSentMessages(workDone, left) == WAIT_FAILED) return false;
  }
  return true;
}

bool GraphThreadBusy() { return workEnded.load() != workPosted.load(); }

}  // namespace trell
