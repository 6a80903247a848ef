#include "lifecycle_lock.h"

#include <windows.h>

#include <atomic>

#include "host_wait.h"

namespace trell {
namespace {

// The lock and what its owner keeps of its call.
struct Lifecycle {
  INIT_ONCE made = INIT_ONCE_STATIC_INIT;
  HANDLE mutex = nullptr;  // unnamed: this process's opens and closes only
  std::atomic<DWORD> owner{0};
  LifecycleCall ownerCall = LifecycleCall::kOpen;  // touched only by the owner
  bool closeAsked = false;                         // touched only by the owner
};

Lifecycle lifecycle;

BOOL CALLBACK MakeLock(PINIT_ONCE, PVOID, PVOID*) {
  lifecycle.mutex = CreateMutexA(nullptr, FALSE, nullptr);
  return lifecycle.mutex != nullptr;  // on failure a later call tries again
}

}  // namespace

LifecycleLock::LifecycleLock(LifecycleCall call) {
  const DWORD self = GetCurrentThreadId();
  if (lifecycle.owner.load() == self) {
    nested_ = true;
    outer_ = lifecycle.ownerCall;
    return;
  }
  if (!InitOnceExecuteOnce(&lifecycle.made, MakeLock, nullptr, nullptr)) return;
  // Without a limit of its own: the holder's open is the driver's graph build, its close is
  // bounded (wait_bounds.h).
  if (WaitDispatchingSentMessages(lifecycle.mutex, INFINITE) != WAIT_OBJECT_0) return;
  lifecycle.owner.store(self);
  lifecycle.ownerCall = call;
  held_ = true;
}

LifecycleLock::~LifecycleLock() {
  if (!held_) return;
  lifecycle.closeAsked = false;
  lifecycle.owner.store(0);
  ReleaseMutex(lifecycle.mutex);
}

void AskCloseAtEndOfOpen() { lifecycle.closeAsked = true; }

bool TakeCloseAsked() {
  const bool asked = lifecycle.closeAsked;
  lifecycle.closeAsked = false;
  return asked;
}

void FreeLifecycleLock() {
  if (lifecycle.mutex) CloseHandle(lifecycle.mutex);
  lifecycle.mutex = nullptr;
}

}  // namespace trell
