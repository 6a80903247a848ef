// How far WaitMicroseconds(500) overshoots, what a bit-banged byte costs in driver calls and
// time, and what a one-attempt hardware transfer costs, on the simulated card under Wine.
//   i2c_bench [--smoke]
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "tests/win32/support/i2c_view.h"
#include "i2c/qpc_wait.h"
#include "sim/dlls/card/sim_card.h"
#include "tests/win32/support/sim_drivers.h"

namespace {

// The counter's frequency is in ticks per second, so a frequency of 10,000,000 gives 10 ticks per
// microsecond.
double TicksPerMicrosecond() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(f.QuadPart) / 1e6;
}

int64_t Now() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

struct Summary {
  double median, p99, max;
};

// Sorts its own copy and needs at least one value, since it indexes v and calls back(). For 400
// values the median is v[200], the upper of the middle two, and p99 is v[396]; for 20 values p99
// is v[19], the same as the maximum.
Summary Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back()};
}

// Microseconds each call of f takes, over n calls.
template <typename F>
std::vector<double> Time(int n, F f) {
  const double perUs = TicksPerMicrosecond();
  std::vector<double> us;
  us.reserve(n);
  for (int i = 0; i < n; ++i) {
    const int64_t start = Now();
    f();
    // Now() is read before push_back stores anything, so storing the figure stays outside the
    // span.
    us.push_back(static_cast<double>(Now() - start) / perUs);
  }
  return us;
}

void WaitOvershoot(int n) {
  // Baseline: two counter reads with nothing between them, the floor of any figure here.
  Summary empty = Summarise(Time(n, [] {}));
  // The counter is made inside the timed span, so its construction counts towards the overshoot.
  Summary wait = Summarise(Time(n, [] {
    i2c::QpcCounter counter;
    i2c::WaitMicroseconds(counter, 500);
  }));
  printf("WaitMicroseconds(500), %d calls: overshoot median %.2f us, p99 %.2f us, max %.2f us\n", n,
         wait.median - 500, wait.p99 - 500, wait.max - 500);
  printf("  baseline (empty timed span): median %.2f us, p99 %.2f us; wait/500 us = %.4f\n", empty.median, empty.p99,
         wait.median / 500);
}

void GpioCosts(const client::I2cExports& x, int n) {
  uint8_t data[16] = {};
  uint8_t buffer[16];
  if (x.GPIO_InitI2C() != 1) printf("GPIO_InitI2C failed\n");
  const struct {
    const char* name;
    bool write;
  } roads[] = {{"GPIO_DirectWriteI2C", true}, {"GPIO_DirectReadI2C", false}};
  for (const auto& road : roads) {
    auto run = [&](uint32_t count) {
      return road.write ? x.GPIO_DirectWriteI2C(0xA0, data, count) : x.GPIO_DirectReadI2C(0xA0, buffer, count);
    };
    SimI2c_ClearRecords();
    // The transfer without data gives the fixed calls, which are taken off before dividing by 16:
    // with 20 calls empty and 340 full, a byte costs (340 - 20) / 16 = 20. Both counts are read
    // before the timed runs, which go down the same road.
    run(0);
    const uint32_t base = SimI2c_DriverCallCount();
    SimI2c_ClearRecords();
    run(16);
    const uint32_t full = SimI2c_DriverCallCount();
    Summary empty = Summarise(Time(n, [&] { run(0); }));
    Summary sixteen = Summarise(Time(n, [&] { run(16); }));
    printf("%s: %u driver calls per byte (%u with no data); %.2f us per byte (median; %.1f us with no data)\n",
           road.name, (full - base) / 16, base, (sixteen.median - empty.median) / 16, empty.median);
  }
}

void HardwareCost(const client::I2cExports& x, int n) {
  uint8_t message[2] = {0x00, 0x55};
  Summary one = Summarise(Time(n, [&] { x.Mp_WriteToIIC(0xA0, message, 2); }));
  // Set only after the first timing is complete, so the two medians come from the same message and
  // differ by this setting alone.
  SimI2c_FailTransfers(0xFFFFFFFF);
  Summary two = Summarise(Time(n, [&] { x.Mp_WriteToIIC(0xA0, message, 2); }));
  SimI2c_FailTransfers(0);
  printf("Mp_WriteToIIC: one attempt median %.1f us (p99 %.1f), two failed attempts median %.1f us (p99 %.1f)\n",
         one.median, one.p99, two.median, two.p99);
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
  // Made before the library and so destroyed after it, as locals go in reverse order.
  simtest::SimDrivers drivers("full", "");
  SimI2c_Reset();
  client::I2cLibrary i2c;
  WaitOvershoot(smoke ? 20 : 4000);
  GpioCosts(*i2c, smoke ? 3 : 200);
  HardwareCost(*i2c, smoke ? 3 : 400);
  return 0;
}
