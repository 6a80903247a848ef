/*
 * Gives callers a wait that takes only a count, by running the core's busy-wait on the system
 * performance counter.
 */
#include "qpc_wait.h"

#include <windows.h>

#include "core/microsecond_wait.h"

namespace i2c {
namespace {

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

}  // namespace

void WaitMicroseconds(uint32_t count) {
  QpcCounter counter;
  // The two arguments select the core's overload, not this function again.
  WaitMicroseconds(counter, count);
}

}  // namespace i2c
