#pragma once
// The system's high-resolution performance counter, for the core's busy-waits.
#include <windows.h>

#include "i2c/core/microsecond_wait.h"

namespace i2c {

class QpcCounter final : public PerformanceCounter {
 public:
  int64_t Frequency() override {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }
  int64_t Count() override {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
  }
};

}  // namespace i2c
