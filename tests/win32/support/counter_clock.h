#pragma once
// The tests' one clock: the performance counter, whose stamps every process of the machine
// and the simulated card's call logs share.
#include <windows.h>

#include <stdint.h>

namespace simtest {

inline int64_t Now() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

// Microseconds between two stamps.
inline double Microseconds(int64_t from, int64_t to) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(to - from) * 1e6 / static_cast<double>(f.QuadPart);
}

}  // namespace simtest
