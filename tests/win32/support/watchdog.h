#pragma once
// Ends the test program when a step does not finish in time: a deadlocked thread cannot be
// freed, and every later test would wait behind it. The step is named on standard error.
#include <windows.h>

#include <string>
#include <thread>

namespace simtest {

class Watchdog {
 public:
  Watchdog(std::string step, DWORD ms);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  HANDLE done_;
  std::thread guard_;
};

}  // namespace simtest
