/*
 * Spins on the counter, comparing elapsed time in floating point.
 */
#include "microsecond_wait.h"

namespace i2c {

void WaitMicroseconds(PerformanceCounter& counter, uint32_t count) {
  const double frequency = static_cast<double>(counter.Frequency());
  const int64_t start = counter.Count();
  const double limit = static_cast<double>(count);
  for (;;) {
    const int64_t ticks = counter.Count() - start;
    // At 10,000,000 ticks per second, a 500-microsecond wait needs more than 5000 ticks.
    if (static_cast<double>(ticks) / frequency * 1000000.0 > limit) return;
  }
}

}  // namespace i2c
