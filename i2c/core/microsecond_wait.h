#pragma once
// A busy-wait on a high-resolution counter: it never sleeps and never yields.
#include <stdint.h>

namespace i2c {

class PerformanceCounter {
 public:
  virtual int64_t Frequency() = 0;  // ticks per second
  virtual int64_t Count() = 0;

 protected:
  ~PerformanceCounter() = default;
};

// Returns once strictly more than count microseconds have passed on the counter; the
// frequency is read afresh on every call.
void WaitMicroseconds(PerformanceCounter& counter, uint32_t count);

}  // namespace i2c
