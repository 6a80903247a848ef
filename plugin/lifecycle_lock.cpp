#include "lifecycle_lock.h"

#include <windows.h>

#include <atomic>

#include "host_wait.h"

namespace trell {
namespace {

INIT_ONCE lockMade = INIT_ONCE_STATIC_INIT;
HANDLE lifecycleMutex = nullptr;  // unnamed: this process's opens and closes only
std::atomic<DWORD> owner{0};
LifecycleCall ownerCall = LifecycleCall::kOpen;  // touched only by the owner
bool closeAsked = false;                         // touched only by the owner

BOOL CALLBACK MakeLock(PINIT_ONCE, PVOID, PVOID*) {
  lifecycleMutex = CreateMutexA(nullptr, FALSE, nullptr);
  return lifecycleMutex != nullptr;  // on failure a later call tries again
}

}  // namespace

LifecycleLock::LifecycleLock(LifecycleCall call) {
  const DWORD self = GetCurrentThreadId();
  if (owner.load() == self) {
    nested_ = true;
    outer_ = ownerCall;
    return;
  }
  if (!InitOnceExecuteOnce(&lockMade, MakeLock, nullptr, nullptr)) return;
  if (WaitDispatchingSentMessages(lifecycleMutex, INFINITE) != WAIT_OBJECT_0) return;
  owner.store(self);
  ownerCall = call;
  held_ = true;
}

LifecycleLock::~LifecycleLock() {
  if (!held_) return;
  closeAsked = false;
  owner.store(0);
  ReleaseMutex(lifecycleMutex);
}

void AskCloseAtEndOfOpen() { closeAsked = true; }

bool TakeCloseAsked() {
  const bool asked = closeAsked;
  closeAsked = false;
  return asked;
}

void FreeLifecycleLock() {
  if (lifecycleMutex) CloseHandle(lifecycleMutex);
  lifecycleMutex = nullptr;
}

}  // namespace trell
