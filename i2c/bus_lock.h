#pragma once
// busMutex, the named mutex "I2CMutex" that serialises every transfer of every process that
// loads the library. A thread that holds it may take it again; each hold is one release.
#include <windows.h>

namespace i2c {

// Load: open the existing mutex, else create it owned and release it at once.
void OpenBusMutex();
// Unload: close the handle; the mutex lives on in other processes.
void CloseBusMutex();

// Holds busMutex for the life of the object. When the mutex could not be had at load it is
// sought again here; held() is false when that fails too, and the caller must not touch the bus.
class BusHold {
 public:
  BusHold();
  ~BusHold();
  BusHold(const BusHold&) = delete;
  BusHold& operator=(const BusHold&) = delete;
  bool held() const { return mutex_ != nullptr; }

 private:
  HANDLE mutex_ = nullptr;
};

}  // namespace i2c
