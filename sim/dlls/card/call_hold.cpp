#include "call_hold.h"

#include <windows.h>

#include <cstring>

#include "sim_card.h"

namespace sim::card {
namespace {

struct CallHold {
  CallHold() : letGo(CreateEventA(nullptr, TRUE, TRUE, nullptr)) { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  char name[32] = {};  // the call to hold next; empty: none
  HANDLE letGo;        // manual reset: no call is held
};

CallHold& TheHold() {
  // Never destroyed: a held thread may still wait on it while the process ends.
  static CallHold* hold = new CallHold;
  return *hold;
}

}  // namespace

void WaitIfHeld(const char* name) {
  CallHold& hold = TheHold();
  EnterCriticalSection(&hold.lock);
  const bool held = hold.name[0] && std::strcmp(hold.name, name) == 0;
  if (held) hold.name[0] = '\0';  // one call only
  LeaveCriticalSection(&hold.lock);
  if (held) WaitForSingleObject(hold.letGo, INFINITE);
}

}  // namespace sim::card

extern "C" {

void SimCard_HoldCall(const char* name) {
  sim::card::CallHold& hold = sim::card::TheHold();
  EnterCriticalSection(&hold.lock);
  std::strncpy(hold.name, name, sizeof hold.name - 1);
  ResetEvent(hold.letGo);
  LeaveCriticalSection(&hold.lock);
}

void SimCard_LetHeldCallGo(void) {
  sim::card::CallHold& hold = sim::card::TheHold();
  EnterCriticalSection(&hold.lock);
  hold.name[0] = '\0';
  SetEvent(hold.letGo);
  LeaveCriticalSection(&hold.lock);
}

}  // extern "C"
