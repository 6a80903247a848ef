#pragma once
// Waits, bounded, for something another thread makes true; polls every few milliseconds.
#include <windows.h>

#include <functional>

namespace simtest {

inline bool Eventually(const std::function<bool()>& condition, int polls = 1000) {
  for (int i = 0; i < polls; ++i) {
    if (condition()) return true;
    Sleep(5);
  }
  return condition();
}

}  // namespace simtest
