#include "card_clock.h"

#include <windows.h>

namespace sim::card {

int64_t CounterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// Whole seconds and the rest apart, so that the product cannot overflow.
uint64_t NowUs() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const uint64_t ticks = static_cast<uint64_t>(CounterNow());
  const uint64_t perSecond = static_cast<uint64_t>(frequency.QuadPart);
  return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

uint64_t NowMs() { return NowUs() / 1000; }

}  // namespace sim::card
