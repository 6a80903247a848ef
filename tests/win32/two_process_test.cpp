// Two processes, each with the plug-in and I2C.dll loaded on its own simulated card: the
// named device mutex serialises tunes, signal readings and packet delivery across them, and
// the named bus mutex keeps their I2C transfers apart. Each process stamps its events into one shared log;
// the simulated cards stamp every driver call, so the order can be read across processes.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/win32/support/counter_clock.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/i2c_view.h"
#include "tests/common/numbered_stream.h"
#include "tests/win32/support/shared_event_log.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/soak.h"
#include "tests/win32/support/tuner_records.h"

using simtest::SharedEvent;
using simtest::SharedEventLog;

namespace {

const char kChildSwitch[] = "--second-process";
constexpr uint32_t kLogCapacity = 1 << 20;

enum Kind : uint32_t {
  kChildReady = 1,
  kTuneHeld,  // the tune waits at its first tuner call, the mutex held, for the other's reading
  kTuneHoldFirst,  // the first tuner call of the tune, made with the mutex held
  kTuneHoldLast,   // its last
  kSignalCalled,
  kSignalDriverCall,  // GetLockStatus of that reading, made with the mutex held
  kBusSpanFirst,      // first and last driver call of one I2C export
  kBusSpanLast,
  kChildDone,
  kChildPacket,  // a packet reaching the second process's host, with the mutex held
};

const host::Operations& Ops() { return host::ThePlugin().ops; }

double Milliseconds(int64_t ticks) { return simtest::Microseconds(0, ticks) / 1000.0; }

bool Seen(const SharedEventLog& log, uint32_t kind) {
  for (const SharedEvent& e : log.Events())
    if (e.kind == kind) return true;
  return false;
}

// Polls the log until an event of that kind is in; false after timeoutMs.
bool WaitForEvent(const SharedEventLog& log, uint32_t kind, DWORD timeoutMs) {
  for (DWORD waited = 0; waited < timeoutMs; waited += 5) {
    if (Seen(log, kind)) return true;
    Sleep(5);
  }
  return false;
}

// Stamps of this process's driver calls of that name since the last reset.
std::vector<int64_t> CallStamps(const char* name) {
  std::vector<int64_t> stamps;
  for (const SimCall& c : simtest::Calls())
    if (strcmp(c.name, name) == 0) stamps.push_back(c.stamp);
  return stamps;
}

// I2C exports for a while, each one's bus span logged.
void BusyOnTheBus(const client::I2cExports& x, SharedEventLog& log, double milliseconds) {
  uint8_t data[8] = {0x00, 1, 2, 3, 4, 5, 6, 7};
  uint8_t buffer[8];
  x.GPIO_InitI2C();
  int64_t first, last;
  SimI2c_TakeCallStamps(&first, &last);
  const int64_t start = simtest::Now();
  for (int round = 0; Milliseconds(simtest::Now() - start) < milliseconds; ++round) {
    switch (round % 3) {
      case 0: x.GPIO_WriteI2C(0xA0, 0x00, data + 1, 7); break;
      case 1: x.Mp_WrRdMultiIIC(0xA0, 0x00, buffer, 8); break;
      default: x.GPIO_DirectReadI2C(0xA0, buffer, 4); break;
    }
    if (SimI2c_TakeCallStamps(&first, &last)) {
      log.AppendStamped(kBusSpanFirst, first);
      log.AppendStamped(kBusSpanLast, last);
    }
  }
}

// Long enough for the two processes to take many turns; a minute in a soak run.
const double kBusMilliseconds = simtest::SoakScaled(300, 60000);

SharedEventLog* childLog = nullptr;

int32_t __stdcall ChildPacketSink(const uint8_t*, int32_t) {
  childLog->Append(kChildPacket);
  return 0;
}

// The second process: reads the signal while the first one tunes, then uses the bus.
int RunSecondProcess(const char* logName) {
  SharedEventLog log(logName, kLogCapacity);
  if (!log.ok()) return 3;
  simtest::SimDrivers drivers;
  client::I2cLibrary i2c;
  childLog = &log;
  // Only the packets' moments matter here.
  const std::vector<uint8_t> stream = teststream::Stream(64);
  // About 5000 packets a second.
  SimCard_SetSampleSizes(SIM_SAMPLES_FIXED, 188 * 10, 0, 0);
  SimCard_SetStreamBytes(stream.data(), static_cast<uint32_t>(stream.size()), 7500000);
  Ops().SetPacketCallback(&ChildPacketSink);
  if (Ops().OpenDevice(0, nullptr) != 0) return 4;
  SimCard_Reset();
  SimCard_SetTunerResults(1, 90, 200);
  SimI2c_Reset();
  for (int waited = 0; !Seen(log, kChildPacket); waited += 5) {
    if (waited > 10000) return 7;
    Sleep(5);
  }
  log.Append(kChildReady);
  if (!WaitForEvent(log, kTuneHeld, 20000)) return 5;
  log.Append(kSignalCalled);
  uint8_t report[8] = {};
  if (Ops().GetSignal(report, 0) != 0) return 6;
  for (int64_t stamp : CallStamps("GetLockStatus")) log.AppendStamped(kSignalDriverCall, stamp);
  BusyOnTheBus(*i2c, log, kBusMilliseconds);
  Ops().CloseDevice();
  Ops().SetPacketCallback(nullptr);
  log.Append(kChildDone);
  return 0;
}

struct Child {
  PROCESS_INFORMATION pi{};
  bool started = false;

  explicit Child(const std::string& logName) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" " + kChildSwitch + " " + logName;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    started = CreateProcessA(self, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
  }
  // The exit code, or -1 when it did not end in time.
  long Finish(DWORD timeoutMs) {
    if (!started) return -2;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return static_cast<long>(code);
  }
};

std::vector<int64_t> StampsOf(const std::vector<SharedEvent>& events, uint32_t kind, DWORD pid, bool samePid) {
  std::vector<int64_t> stamps;
  for (const SharedEvent& e : events)
    if (e.kind == kind && ((e.processId == pid) == samePid)) stamps.push_back(e.stamp);
  return stamps;
}

struct Span {
  int64_t first, last;
};

std::vector<Span> Spans(const std::vector<SharedEvent>& events, DWORD pid, bool samePid) {
  const std::vector<int64_t> firsts = StampsOf(events, kBusSpanFirst, pid, samePid);
  const std::vector<int64_t> lasts = StampsOf(events, kBusSpanLast, pid, samePid);
  std::vector<Span> spans;
  for (size_t i = 0; i < firsts.size() && i < lasts.size(); ++i) spans.push_back({firsts[i], lasts[i]});
  return spans;
}

TEST(TwoProcesses, ATuneHoldsBackTheOtherProcessesSignalAndPacketsAndTheirBusTransfersNeverInterleave) {
  const std::string logName = "TrellTwoProcessLog-" + std::to_string(GetCurrentProcessId());
  SharedEventLog log(logName.c_str(), kLogCapacity);
  ASSERT_TRUE(log.ok());
  simtest::SimDrivers drivers;
  client::I2cLibrary i2c;
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  SimCard_Reset();
  SimCard_SetTunerResults(1, 0, 0);
  SimI2c_Reset();

  Child child(logName);
  ASSERT_TRUE(child.started);
  ASSERT_TRUE(WaitForEvent(log, kChildReady, 20000)) << "the second process did not start";
  // The tune stops at its first tuner call until the other process has asked for its reading,
  // so that the reading is asked for in the middle of the tune however slow the machine.
  SimCard_HoldCall("CancelLock");
  std::thread release([&] {
    if (SimCard_WaitForCall("CancelLock", 1, 20000)) {
      log.Append(kTuneHeld);
      WaitForEvent(log, kSignalCalled, 20000);
    }
    SimCard_LetHeldCallGo();
  });
  simtest::TuneRequest request = simtest::MakeTuneRequest(11778000, 1, 27500000, 9750000);
  EXPECT_EQ(Ops().Tune(request.bytes, 0), 0);
  release.join();
  log.AppendStamped(kTuneHoldFirst, CallStamps("CancelLock").at(0));
  log.AppendStamped(kTuneHoldLast, CallStamps("GetLockStatus").at(0));
  BusyOnTheBus(*i2c, log, kBusMilliseconds);
  ASSERT_EQ(child.Finish(static_cast<DWORD>(30000 + 2 * kBusMilliseconds)), 0) << "the second process failed";
  Ops().CloseDevice();

  const std::vector<SharedEvent> events = log.Events();
  const DWORD me = GetCurrentProcessId();
  const int64_t holdFirst = StampsOf(events, kTuneHoldFirst, me, true).at(0);
  const int64_t holdLast = StampsOf(events, kTuneHoldLast, me, true).at(0);
  const std::vector<int64_t> signalCalled = StampsOf(events, kSignalCalled, me, false);
  const std::vector<int64_t> signalDriver = StampsOf(events, kSignalDriverCall, me, false);
  ASSERT_EQ(signalCalled.size(), 1u);
  ASSERT_EQ(signalDriver.size(), 1u);
  // The reading was asked for in the middle of the tune and reached the tuner after it.
  EXPECT_GT(signalCalled[0], holdFirst);
  EXPECT_LT(signalCalled[0], holdLast);
  EXPECT_GT(signalDriver[0], holdLast) << "the second process read the tuner during the first one's tune, "
                                       << Milliseconds(holdLast - signalDriver[0]) << " ms before its end";

  // The other process's packets flowed before and after the tune, and none during it.
  const std::vector<int64_t> packets = StampsOf(events, kChildPacket, me, false);
  int before = 0, during = 0, after = 0;
  for (int64_t p : packets) (p < holdFirst ? before : p <= holdLast ? during : after) += 1;
  EXPECT_GT(before, 0);
  EXPECT_EQ(during, 0) << "packets reached the other process's host while this one tuned";
  EXPECT_GT(after, 0);
  printf("two processes: the other's packets: %d before the tune, %d during its %.0f ms, %d after\n", before, during,
         Milliseconds(holdLast - holdFirst), after);

  const std::vector<Span> mine = Spans(events, me, true), theirs = Spans(events, me, false);
  ASSERT_FALSE(mine.empty());
  ASSERT_FALSE(theirs.empty());
  int overlaps = 0;
  for (const Span& a : mine)
    for (const Span& b : theirs)
      if (a.first <= b.last && b.first <= a.last) ++overlaps;
  EXPECT_EQ(overlaps, 0) << "of " << mine.size() << " and " << theirs.size() << " exports";
  // Both were on the bus over the same stretch of time, taking turns.
  EXPECT_LT(theirs.front().first, mine.back().last);
  EXPECT_LT(mine.front().first, theirs.back().last);
  printf("two processes: %zu and %zu I2C exports interleaved in time, none overlapping on the bus\n", mine.size(),
         theirs.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], kChildSwitch) == 0) return RunSecondProcess(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
