#include "bus_lock.h"

#include <atomic>

#include "dllshared/named_mutex.h"

namespace i2c {
namespace {

const char kBusMutexName[] = "I2CMutex";

std::atomic<HANDLE> busMutex{nullptr};

HANDLE ObtainNamedMutex() { return trell::OpenOrCreateNamedMutex(kBusMutexName); }

// A mutex that could not be had at load is sought again by the first export that runs;
// of two threads that both find it, one keeps its handle and the other closes its own.
HANDLE CurrentBusMutex() {
  HANDLE mutex = busMutex;
  if (mutex) return mutex;
  HANDLE found = ObtainNamedMutex();
  if (!found) return nullptr;
  HANDLE earlier = nullptr;
  if (busMutex.compare_exchange_strong(earlier, found)) return found;
  CloseHandle(found);
  return earlier;
}

}  // namespace

void OpenBusMutex() { busMutex = ObtainNamedMutex(); }

void CloseBusMutex() {
  HANDLE mutex = busMutex.exchange(nullptr);
  if (mutex) CloseHandle(mutex);
}

BusHold::BusHold() {
  HANDLE mutex = CurrentBusMutex();
  if (!mutex) return;
  // An abandoned mutex is taken over and the transfer proceeds; only a failed wait means
  // that the bus is not ours.
  DWORD waited = WaitForSingleObject(mutex, INFINITE);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) mutex_ = mutex;
}

BusHold::~BusHold() {
  if (mutex_) ReleaseMutex(mutex_);
}

}  // namespace i2c
