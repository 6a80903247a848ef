// The attempt loop of the hardware transfers and the busy-wait on the counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "i2c/core/address_byte.h"
#include "i2c/core/hardware_transfer.h"
#include "i2c/core/microsecond_wait.h"

namespace {

// A 1 MHz counter one tick further at every read. A wait on it ends at the first tick strictly
// past its count, so the ticks it took less one are the microseconds it was asked for.
class WaitCounter final : public i2c::PerformanceCounter {
 public:
  int64_t Frequency() override {
    waiting = true;
    start = ticks;
    return 1000000;
  }
  int64_t Count() override { return last = ticks++; }
  // The wait since the last call, if one ran.
  bool TakeWait(int64_t* microseconds) {
    if (!waiting) return false;
    waiting = false;
    *microseconds = last - start - 1;
    return true;
  }
  int64_t ticks = 0;
  int64_t start = 0;  // the wait's first read
  int64_t last = 0;   // the read that ended it
  bool waiting = false;
};

// Logs "wait N" and "transfer AA" in order; transfers answer from results (then 1).
class ScriptedBus final : public i2c::HardwareBus {
 public:
  explicit ScriptedBus(WaitCounter& counter) : counter_(counter) {}
  int32_t Transfer(uint8_t addressByte, void*, uint32_t count) override {
    int64_t waited = 0;
    if (counter_.TakeWait(&waited)) log.push_back("wait " + std::to_string(waited));
    char text[32];
    snprintf(text, sizeof text, "transfer %02X/%u", addressByte, count);
    log.push_back(text);
    return transfers < results.size() ? results[transfers++] : 1;
  }
  std::vector<int32_t> results;
  size_t transfers = 0;
  std::vector<std::string> log;

 private:
  WaitCounter& counter_;
};

struct AttemptCase {
  std::vector<int32_t> results;
  uint16_t attempts;
  int32_t expected;
  size_t transfers;
};

const AttemptCase kAttemptCases[] = {
    {{1}, 2, 1, 1},
    {{-7}, 2, 1, 1},  // any non-zero result is success
    {{0, 1}, 2, 1, 2},
    {{0, 0}, 2, 0, 2},
    {{0, 0, 1}, 2, 0, 2},
    {{0, 0, 1}, 3, 1, 3},
    {{1}, 0, 0, 0},  // no attempt allowed
};

TEST(TransferWithAttempts, WaitsBeforeEveryAttemptAndStopsAtTheFirstSuccess) {
  for (const AttemptCase& c : kAttemptCases) {
    SCOPED_TRACE(::testing::PrintToString(c.results) + " attempts " + std::to_string(c.attempts));
    WaitCounter counter;
    ScriptedBus bus(counter);
    bus.results = c.results;
    uint8_t buffer[1];
    EXPECT_EQ(i2c::TransferWithAttempts(bus, counter, 0xA1, buffer, 7, c.attempts), c.expected);
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.transfers; ++i) {
      expected.push_back("wait 500");
      expected.push_back("transfer A1/7");
    }
    EXPECT_EQ(bus.log, expected);
  }
}

TEST(AddressByte, DirectionBitIsForcedAndTheRestPassesThrough) {
  const struct {
    uint32_t given;
    uint8_t write, read;
  } cases[] = {{0xA0, 0xA0, 0xA1}, {0xA1, 0xA0, 0xA1}, {0x00, 0x00, 0x01}, {0xFF, 0xFE, 0xFF}, {0x3A1, 0xA0, 0xA1}};
  for (const auto& c : cases) {
    EXPECT_EQ(i2c::WriteAddress(c.given), c.write) << c.given;
    EXPECT_EQ(i2c::ReadAddress(c.given), c.read) << c.given;
  }
}

// A counter that moves on by `step` ticks at every read and whose frequency can change.
class SteppingCounter final : public i2c::PerformanceCounter {
 public:
  int64_t Frequency() override {
    ++frequencyReads;
    return frequency;
  }
  int64_t Count() override {
    ++countReads;
    int64_t now = ticks;
    ticks += step;
    return now;
  }
  int64_t frequency = 1000000;
  int64_t ticks = 1000;
  int64_t step = 1;
  int frequencyReads = 0;
  int countReads = 0;
};

struct WaitCase {
  int64_t frequency;
  int64_t step;
  uint32_t microseconds;
  int64_t elapsedTicks;  // from the start value to the read that ends the wait
};

const WaitCase kWaitCases[] = {
    {1000000, 1, 500, 501},  // exactly 500 is not enough
    {1000000, 1, 0, 1},      // 0: the first tick the counter moves on
    {10000000, 1, 500, 5001},
    {10000000, 7, 500, 5005},  // coarse steps overshoot to the next one past the limit
    {3, 1, 1000000, 4},        // a slow counter: 3 ticks is exactly one second
    {1000000, 1, 0xFFFFFFFF / 1000000, 0xFFFFFFFF / 1000000 + 1},
};

TEST(WaitMicroseconds, LeavesOnlyWhenStrictlyMoreThanTheCountHasPassed) {
  for (const WaitCase& c : kWaitCases) {
    SCOPED_TRACE(std::to_string(c.microseconds) + " us at " + std::to_string(c.frequency) + " Hz, step " +
                 std::to_string(c.step));
    SteppingCounter counter;
    counter.frequency = c.frequency;
    counter.step = c.step;
    i2c::WaitMicroseconds(counter, c.microseconds);
    // The start read, then one read per loop; the last one is elapsedTicks after the start.
    EXPECT_EQ((counter.countReads - 1) * c.step, c.elapsedTicks);
  }
}

TEST(WaitMicroseconds, ReadsTheFrequencyAfreshEveryCall) {
  SteppingCounter counter;
  i2c::WaitMicroseconds(counter, 10);
  counter.frequency = 2000000;  // the counter now runs twice as fast
  counter.countReads = 0;
  i2c::WaitMicroseconds(counter, 10);
  EXPECT_EQ(counter.frequencyReads, 2);
  EXPECT_EQ(counter.countReads - 1, 21);
}

}  // namespace
