#include "open_close_lock.h"

#include <windows.h>

#include <atomic>

#include "host_wait.h"

namespace trell {
namespace {

INIT_ONCE turnMade = INIT_ONCE_STATIC_INIT;
HANDLE turnFree = nullptr;  // auto-reset event, set while no open or close runs
std::atomic<DWORD> turnOwner{0};
bool closeAsked = false;  // touched only by the turn's holder

BOOL CALLBACK MakeTurn(PINIT_ONCE, PVOID, PVOID*) {
  turnFree = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  return turnFree != nullptr;  // on failure a later call tries again
}

}  // namespace

OpenCloseTurn::OpenCloseTurn() {
  const DWORD self = GetCurrentThreadId();
  if (turnOwner.load() == self) {
    nested_ = true;
    return;
  }
  if (!InitOnceExecuteOnce(&turnMade, MakeTurn, nullptr, nullptr)) return;
  if (!WaitForEventDispatchingSentMessages(turnFree)) return;
  turnOwner.store(self);
  held_ = true;
}

OpenCloseTurn::~OpenCloseTurn() {
  if (!held_) return;
  closeAsked = false;
  turnOwner.store(0);
  SetEvent(turnFree);
}

void AskCloseAtEndOfTurn() { closeAsked = true; }

bool TakeCloseAsked() {
  const bool asked = closeAsked;
  closeAsked = false;
  return asked;
}

void FreeOpenCloseTurn() {
  if (turnFree) CloseHandle(turnFree);
  turnFree = nullptr;
}

}  // namespace trell
