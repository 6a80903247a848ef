#include "graph_thread.h"

#include <objbase.h>

#include <atomic>

#include "capture_graph.h"
#include "host_wait.h"
#include "remote_keys.h"

namespace trell {
namespace {

constexpr UINT kRunWork = WM_APP;  // a thread message: run the pending work
// How often a graph still stopping after its close is asked whether it has stopped.
constexpr DWORD kStoppingPollMs = 50;
// How often an open waiting for the earlier graph looks again.
constexpr DWORD kIdleLookMs = 10;

// The graph's thread and its one work at a time, numbered as posted and as ended, so a
// waiter wakes only for its own.
struct GraphThread {
  INIT_ONCE started = INIT_ONCE_STATIC_INIT;
  DWORD id = 0;
  HANDLE workDone = nullptr;  // auto-reset: set as each work ends
  std::atomic<HRESULT (*)()> pendingWork{nullptr};
  // Written by the work's end on the graph's thread, read once workEnded has its number.
  std::atomic<HRESULT> result{S_OK};
  std::atomic<uint32_t> workPosted{0};
  std::atomic<uint32_t> workEnded{0};
};

GraphThread graphThread;

void RunWork() {
  graphThread.result.store(graphThread.pendingWork.load()());
  graphThread.workEnded.store(graphThread.workPosted.load());
  SetEvent(graphThread.workDone);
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
  if (!StartKeyRelay()) return FALSE;
  graphThread.workDone = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread =
      graphThread.workDone && ready ? CreateThread(nullptr, 0, GraphThreadMain, ready, 0, &graphThread.id) : nullptr;
  // The thread's start waits for nothing of the host's.
  if (thread) WaitForSingleObject(ready, INFINITE);
  if (ready) CloseHandle(ready);
  if (!thread) return FALSE;
  CloseHandle(thread);
  return TRUE;
}

}  // namespace

HRESULT RunOnGraphThread(HRESULT (*work)(), DWORD timeoutMs) {
  GraphThread& g = graphThread;
  if (!InitOnceExecuteOnce(&g.started, StartGraphThread, nullptr, nullptr)) return kGraphThreadUnavailable;
  // Posted only under the lifecycle lock, so by one thread at a time.
  if (GraphThreadBusy()) return kGraphThreadUnavailable;
  g.pendingWork.store(work);
  const uint32_t number = g.workPosted.load() + 1;
  g.workPosted.store(number);
  if (!PostThreadMessageA(g.id, kRunWork, 0, 0)) {
    g.workEnded.store(number);
    return kGraphThreadUnavailable;
  }
  const DWORD start = GetTickCount();
  while (g.workEnded.load() != number) {
    DWORD left = INFINITE;
    if (timeoutMs != INFINITE) {
      const DWORD waited = GetTickCount() - start;
      if (waited >= timeoutMs) return kGraphWorkStillRunning;
      left = timeoutMs - waited;
    }
    if (WaitDispatchingSentMessages(g.workDone, left) == WAIT_FAILED) return kGraphWorkStillRunning;
  }
  return g.result.load();
}

bool GraphThreadBusy() { return graphThread.workEnded.load() != graphThread.workPosted.load(); }

bool WaitForGraphThreadIdle(DWORD timeoutMs) {
  return PollDispatchingSentMessages([] { return !GraphThreadBusy() && !GraphStillStopping(); }, timeoutMs,
                                     kIdleLookMs);
}

}  // namespace trell
