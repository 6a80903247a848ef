// busMutex: taken at load, shared by every process, held by each export for its whole run,
// re-entered by the thread that holds it.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/support/i2c_card.h"
#include "tests/win32/support/i2c_child.h"
#include "tests/win32/support/mutex_hold.h"
#include "tests/win32/support/scratch_dir.h"

using simtest::I2cCard;

namespace {

const char kMutexName[] = "I2CMutex";

// Runs f on a thread of its own; Finished() tells whether it has returned.
class Worker {
 public:
  explicit Worker(std::function<void()> f) : done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this, f] {
      f();
      SetEvent(done_);
    });
  }
  ~Worker() {
    // A thread stuck on the lock cannot be joined; the program ends rather than hang.
    if (!FinishesWithin(20000)) {
      fprintf(stderr, "a worker thread never got the bus lock\n");
      fflush(stderr);
      ExitProcess(1);
    }
    thread_.join();
    CloseHandle(done_);
  }
  bool FinishesWithin(DWORD ms) { return WaitForSingleObject(done_, ms) == WAIT_OBJECT_0; }

 private:
  HANDLE done_;
  std::thread thread_;
};

// Every export once, on lines already set up; each call's result goes into results.
void CallEveryExport(const client::I2cExports& x, std::vector<int32_t>* results) {
  uint8_t data[2] = {0x00, 0x55};
  uint8_t buffer[2];
  results->push_back(x.GPIO_InitI2C());
  results->push_back(x.Mp_WriteToIIC(0xA0, data, 2));
  results->push_back(x.Mp_DirectReadIIC(0xA0, buffer, 1));
  results->push_back(x.Mp_WrRdMultiIIC(0xA0, 0x00, buffer, 2));
  results->push_back(x.GPIO_WriteI2C(0xA0, 0x00, data, 2));
  results->push_back(x.GPIO_ReadI2C(0xA0, 0x00, buffer, 2));
  results->push_back(x.GPIO_DirectWriteI2C(0xA0, data, 1));
  results->push_back(x.GPIO_DirectReadI2C(0xA0, buffer, 1));
}

class BusLock : public I2cCard {};

TEST_F(BusLock, LoadLeavesTheMutexFreeForOthers) {
  EXPECT_TRUE(simtest::NamedMutexIsFree(kMutexName)) << "the loading thread kept the mutex";
}

TEST_F(BusLock, AHolderEntersEveryExportAndOthersWaitForItsLastRelease) {
  HANDLE release = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE exportsDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::vector<int32_t> results;
  Worker holder([&] {
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
    {
      simtest::MutexHold outer(m);
      {
        simtest::MutexHold inner(m);
        CallEveryExport(I2c(), &results);
        SetEvent(exportsDone);
        WaitForSingleObject(release, INFINITE);
      }
      WaitForSingleObject(release, INFINITE);
    }
    CloseHandle(m);
  });
  ASSERT_EQ(WaitForSingleObject(exportsDone, 10000), WAIT_OBJECT_0) << "an export blocked its own lock holder";
  EXPECT_EQ(results, std::vector<int32_t>(8, 1));

  const uint32_t callsBefore = SimI2c_DriverCallCount();
  Worker other([&] { I2c().GPIO_InitI2C(); });
  // The holder's exports released exactly what they took: it still holds the lock twice.
  EXPECT_FALSE(other.FinishesWithin(200));
  SetEvent(release);
  EXPECT_FALSE(other.FinishesWithin(200)) << "free after one of two releases";
  EXPECT_EQ(SimI2c_DriverCallCount(), callsBefore) << "the waiting export touched the bus";
  SetEvent(release);
  EXPECT_TRUE(other.FinishesWithin(10000));
  EXPECT_TRUE(holder.FinishesWithin(10000));
  CloseHandle(release);
  CloseHandle(exportsDone);
}

TEST_F(BusLock, AnExportBlockedInTheDriverKeepsOthersOffTheBus) {
  InitLines();
  SimI2c_HoldTransfers(1);
  int32_t held = -1, gpio = -1, hardware = -1;
  uint8_t buffer[2], other[3];
  // Blocked in its write phase, under its own hold and that of the inner write.
  Worker first([&] { held = I2c().Mp_WrRdMultiIIC(0xA0, 0x00, buffer, 2); });
  ASSERT_EQ(SimI2c_WaitForHeldTransfer(10000), 1);
  uint8_t data[1] = {0x77};
  Worker gpioWriter([&] { gpio = I2c().GPIO_DirectWriteI2C(0xA0, data, 1); });
  Worker reader([&] { hardware = I2c().Mp_DirectReadIIC(0xA0, other, 3); });
  EXPECT_FALSE(gpioWriter.FinishesWithin(200));
  EXPECT_FALSE(reader.FinishesWithin(0));
  EXPECT_EQ(SimI2c_DriverCallCount(), 0u);
  SimI2c_HoldTransfers(0);
  EXPECT_TRUE(first.FinishesWithin(10000));
  EXPECT_TRUE(gpioWriter.FinishesWithin(10000));
  EXPECT_TRUE(reader.FinishesWithin(10000));
  EXPECT_EQ(held, 1);
  EXPECT_EQ(gpio, 1);
  EXPECT_EQ(hardware, 1);
  EXPECT_EQ(simtest::BusEvents(), "S A0+ 77+ P");
  // Nobody came between the sub-address write and its read.
  std::vector<SimI2cTransfer> t = simtest::Transfers();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].count, 1u);
  EXPECT_EQ(t[1].count, 2u);
  EXPECT_EQ(t[2].count, 3u);
}

TEST(BusLockLifecycle, UnloadClosesTheHandle) {
  {
    simtest::SimDrivers drivers("full", "");
    client::I2cLibrary i2c;
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
    EXPECT_NE(m, nullptr);
    CloseHandle(m);
  }
  // No handle left in this process, and no other process has one: the mutex is gone.
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, kMutexName), nullptr);
}

TEST(BusLockLifecycle, WithoutTheMutexExportsFailUntouchedThenFindItLater) {
  // An object of another type under the name makes both open and create fail at load.
  HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE, kMutexName);
  ASSERT_NE(squatter, nullptr);
  simtest::SimDrivers drivers("full", "");
  SimI2c_Reset();
  {
    client::I2cLibrary i2c;
    std::vector<int32_t> results;
    CallEveryExport(*i2c, &results);
    EXPECT_EQ(results, std::vector<int32_t>(8, 0));
    EXPECT_EQ(SimI2c_DriverCallCount(), 0u) << "an export drove the lines without the lock";
    EXPECT_EQ(SimI2c_TransferCount(), 0) << "an export used the hardware transfer without the lock";

    CloseHandle(squatter);
    results.clear();
    CallEveryExport(*i2c, &results);
    EXPECT_EQ(results, std::vector<int32_t>(8, 1)) << "the mutex was not sought again";
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
    EXPECT_NE(m, nullptr);
    CloseHandle(m);
  }
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, kMutexName), nullptr) << "the handle found late was not closed";
}

// ---- Two processes ----

const char kChildReady[] = "I2cBusTestChildReady";
// Each process keeps transferring this long, so that without a shared lock they would overlap.
constexpr double kBusyMicroseconds = 300000;

// The bus activity of each export call: the first and last driver call stamps.
struct Span {
  int64_t first, last;
};

void RunTransfers(const client::I2cExports& x, std::vector<Span>* spans) {
  uint8_t data[16];
  for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(i * 7);
  uint8_t buffer[16];
  int64_t first, last;
  const int64_t start = simtest::Now();
  for (int round = 0; simtest::Microseconds(start, simtest::Now()) < kBusyMicroseconds; ++round) {
    switch (round % 4) {
      case 0: x.GPIO_WriteI2C(0xA0, 0x00, data, 16); break;
      case 1: x.GPIO_ReadI2C(0xA0, 0x00, buffer, 16); break;
      case 2: x.Mp_WrRdMultiIIC(0xA0, 0x00, buffer, 16); break;
      default: x.GPIO_DirectWriteI2C(0xA0, data, 8); break;
    }
    if (SimI2c_TakeCallStamps(&first, &last)) spans->push_back({first, last});
  }
}

}  // namespace

int RunBusChild(const char* resultPath) {
  simtest::SimDrivers drivers("full", "");
  client::I2cLibrary i2c;
  std::vector<Span> spans;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, kChildReady);
  if (!ready) return 3;
  SetEvent(ready);
  CloseHandle(ready);
  if (i2c->GPIO_InitI2C() != 1) return 4;
  int64_t first, last;
  SimI2c_TakeCallStamps(&first, &last);
  spans.push_back({first, last});
  RunTransfers(*i2c, &spans);
  FILE* out = fopen(resultPath, "w");
  if (!out) return 5;
  for (const Span& s : spans) fprintf(out, "%lld %lld\n", static_cast<long long>(s.first), static_cast<long long>(s.last));
  fclose(out);
  return 0;
}

namespace {

TEST_F(BusLock, TwoProcessesShareTheMutexAndNeverInterleave) {
  simtest::ScratchDir dir("i2cchild");
  const std::string resultPath = dir.path() + "\\child_spans.txt";
  InitLines();

  HANDLE mine = OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
  ASSERT_NE(mine, nullptr);
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, kChildReady);
  PROCESS_INFORMATION pi{};
  int64_t released = 0;
  {
    simtest::MutexHold hold(mine);
    ASSERT_EQ(hold.wait(), WAIT_OBJECT_0);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" " + kBusChildSwitch + " \"" + resultPath + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessA(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0) << "the child did not start";
    // The child's first export now waits for the mutex this process holds.
    Sleep(50);
    released = simtest::Now();
  }

  std::vector<Span> spans;
  int64_t first, last;
  SimI2c_TakeCallStamps(&first, &last);
  RunTransfers(I2c(), &spans);
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(pi.hProcess, &exitCode);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(ready);
  CloseHandle(mine);
  ASSERT_EQ(exitCode, 0u);

  std::vector<Span> child;
  std::ifstream in(resultPath);
  long long a, b;
  while (in >> a >> b) child.push_back({a, b});
  ASSERT_GE(child.size(), 2u) << "its set-up, then its rounds";
  ASSERT_GE(spans.size(), 1u);
  EXPECT_GT(child.front().first, released) << "the child reached the bus while this process held the mutex";
  int overlaps = 0;
  for (const Span& p : spans)
    for (const Span& c : child)
      if (p.first <= c.last && c.first <= p.last) ++overlaps;
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(simtest::BusFaults(), "");
}

}  // namespace
