// Tuning, signal status and DiSEqC port selection as a host drives them, checked on what the
// simulated tuner library receives.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/cases/diseqc_cases.h"
#include "tests/cases/signal_cases.h"
#include "tests/cases/tune_cases.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/tuner_records.h"

using host::ThePlugin;
using simtest::Block;
using simtest::BlockBytes;
using simtest::CallNames;
using simtest::Calls;
using simtest::DiseqcMessage;
using simtest::Hex;
using simtest::LockFields;
using simtest::MakeDiseqc;
using simtest::MakeTuneRequest;
using simtest::SimDrivers;
using simtest::TuneRequest;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

using Names = std::vector<std::string>;

// Whether this process has sent a DiSEqC message yet: the default port can only be seen
// before the first one.
bool diseqcSent = false;

int32_t SendDiseqc(const DiseqcMessage* message, uint32_t mode) {
  diseqcSent = true;
  return Ops().SendDiseqc(message ? const_cast<uint8_t*>(message->bytes) : nullptr, mode);
}

void SelectPort(uint8_t port) {
  const DiseqcMessage m = MakeDiseqc(4, 0x38, static_cast<uint8_t>(0xF0 + 4 * (port - 1)));
  ASSERT_EQ(SendDiseqc(&m, 0), 0);
}

// Tunes and returns the block LockTuner received; the call log is cleared first.
Block TuneAndCapture(const TuneRequest& request, int32_t* result = nullptr) {
  SimCard_Reset();
  SimCard_SetTunerResults(1, 0, 0);
  TuneRequest copy = request;
  const int32_t r = Ops().Tune(copy.bytes, 0xDEADBEEF);
  if (result) *result = r;
  EXPECT_EQ(memcmp(copy.bytes, request.bytes, sizeof copy.bytes), 0) << "Tune wrote into the request";
  std::vector<SimCall> calls = Calls();
  EXPECT_EQ(CallNames(), (Names{"CancelLock", "LockTuner", "GetLockStatus"}));
  Block block{};
  for (const SimCall& c : calls)
    if (strcmp(c.name, "LockTuner") == 0) memcpy(block.data(), c.block, block.size());
  return block;
}

// The port the next tune sends.
uint8_t PortOfNextTune() { return TuneAndCapture(MakeTuneRequest(11000000, 1, 27500000, 9750000))[24]; }

Block LastCloseBlock() {
  for (const SimCall& c : Calls())
    if (strcmp(c.name, "LockTuner") == 0) {
      Block b;
      memcpy(b.data(), c.block, b.size());
      return b;
    }
  ADD_FAILURE() << "CloseDevice sent no block";
  return Block{};
}

// An open card on the complete simulated drivers, closed after the test.
class OpenCard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    SimCard_Reset();
  }
  void TearDown() override { Ops().CloseDevice(); }
  SimDrivers drivers_;
};

// Declared first: it needs a process in which no DiSEqC message was sent yet.
TEST_F(OpenCard, PortIsOneUntilTheFirstSendDiseqcAndCloseResendsTheLastBlock) {
  if (diseqcSent) GTEST_SKIP() << "a DiSEqC message was sent earlier in this process";
  const Block tuned = TuneAndCapture(MakeTuneRequest(12515000, 0, 22000000, 9750000));
  EXPECT_EQ(tuned, BlockBytes({12515, 22000, 11700, 10600, 9750, 1, 1, 1, 2})) << Hex(tuned);

  SimCard_Reset();
  ASSERT_EQ(Ops().CloseDevice(), 0);
  ASSERT_EQ(CallNames(), (Names{"HalUnregIRkeyCallback", "LockTuner", "CancelLock", "HalExitDevice"}));
  Block closing = tuned;
  closing[29] = 0;
  EXPECT_EQ(LastCloseBlock(), closing) << Hex(LastCloseBlock());
}

TEST_F(OpenCard, EachRequestReachesTheTunerAsItsBlock) {
  for (const cases::TuneCase& c : cases::kTuneCases) {
    SCOPED_TRACE(c.name);
    SelectPort(c.port);
    int32_t result = -1;
    const cases::TuneRequestValues& r = c.request;
    const Block got = TuneAndCapture(MakeTuneRequest(r.frequencyKHz, r.polarity, r.symbolRate, r.lofKHz), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(got, BlockBytes(c.block)) << "got  " << Hex(got) << "\nwant " << Hex(BlockBytes(c.block));
  }
}

TEST_F(OpenCard, LockStatusDecidesTheResult) {
  const struct {
    int32_t lockStatus;
    int32_t result;
  } kCases[] = {{0, 1}, {1, 0}, {2, 0}, {-1, 0}, {0x100, 0}};
  const TuneRequest request = MakeTuneRequest(11000000, 1, 27500000, 9750000);
  for (const auto& c : kCases) {
    SimCard_Reset();
    SimCard_SetTunerResults(c.lockStatus, 0, 0);
    TuneRequest copy = request;
    EXPECT_EQ(Ops().Tune(copy.bytes, 0), c.result) << "lock status " << c.lockStatus;
    EXPECT_EQ(CallNames(), (Names{"CancelLock", "LockTuner", "GetLockStatus"}));
  }
  EXPECT_TRUE(simtest::DeviceMutexIsFree());
}

TEST(ClosedCard, TuneGetSignalAndSendDiseqcAnswerOneAndLeaveTheTunerAlone) {
  SimDrivers drivers;
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  SelectPort(2);
  ASSERT_EQ(Ops().CloseDevice(), 0);
  SimCard_Reset();
  SimCard_SetTunerResults(1, 200, 255);

  TuneRequest request = MakeTuneRequest(11000000, 1, 27500000, 9750000);
  EXPECT_EQ(Ops().Tune(request.bytes, 0), 1);
  uint8_t report[12];
  memset(report, 0x5C, sizeof report);
  EXPECT_EQ(Ops().GetSignal(report, 0), 1);
  for (uint8_t b : report) EXPECT_EQ(b, 0x5C) << "GetSignal wrote while closed";
  const DiseqcMessage port4 = MakeDiseqc(4, 0x38, 0xFC);
  EXPECT_EQ(SendDiseqc(&port4, 0), 1);
  EXPECT_EQ(SendDiseqc(nullptr, 0), 1);
  EXPECT_EQ(SendDiseqc(&port4, 3), 1);
  EXPECT_TRUE(CallNames().empty()) << "a closed card called the driver";
  EXPECT_TRUE(simtest::DeviceMutexIsFree()) << "a closed operation kept the mutex";

  // Neither the close nor the refused message changed the port.
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  EXPECT_EQ(PortOfNextTune(), 2);
  ASSERT_EQ(Ops().CloseDevice(), 0);
}

TEST(DiseqcPort, LastSelectionIsKeptAcrossCloseAndOpen) {
  SimDrivers drivers;
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  SelectPort(3);
  EXPECT_EQ(PortOfNextTune(), 3);
  EXPECT_EQ(PortOfNextTune(), 3) << "the port is not kept for every following tune";
  ASSERT_EQ(Ops().CloseDevice(), 0);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  EXPECT_EQ(PortOfNextTune(), 3);
  SelectPort(2);
  ASSERT_EQ(Ops().CloseDevice(), 0);
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  EXPECT_EQ(PortOfNextTune(), 2);

  // The close after these tunes resends the last one with polarity 0.
  const Block last = TuneAndCapture(MakeTuneRequest(3700000, 1, 30000000, 5150000));
  SimCard_Reset();
  ASSERT_EQ(Ops().CloseDevice(), 0);
  Block closing = last;
  closing[29] = 0;
  EXPECT_EQ(LastCloseBlock(), closing) << Hex(LastCloseBlock());
}

// What SendDiseqc does with each message of the shared table, and with no message or a mode
// above 2, which it refuses whatever the message says.
struct DiseqcCall {
  const char* name;
  bool null;  // no message at all
  DiseqcMessage message;
  uint32_t mode;
  int32_t result;
  uint8_t port;  // after the message; 0 = unchanged
};

std::vector<DiseqcCall> DiseqcCalls() {
  std::vector<DiseqcCall> calls;
  for (const cases::DiseqcCase& c : cases::kDiseqcCases)
    calls.push_back({c.name, false, MakeDiseqc(c.length, c.command, c.data), c.mode, 0, c.port});
  const DiseqcMessage port2 = MakeDiseqc(4, 0x38, 0xF4);
  calls.push_back({"null, mode 0", true, port2, 0, 0, 0});
  calls.push_back({"null, mode 2", true, port2, 2, 0, 0});
  calls.push_back({"mode 3", false, port2, 3, 2, 0});
  calls.push_back({"mode 0xFFFFFFFF", false, port2, 0xFFFFFFFF, 2, 0});
  calls.push_back({"null, mode 3", true, port2, 3, 2, 0});
  return calls;
}

TEST_F(OpenCard, OnlyCommittedSwitchCommandsChangeThePortOfTheNextTune) {
  for (const DiseqcCall& c : DiseqcCalls()) {
    SCOPED_TRACE(c.name);
    // Port 3 first: no message above decodes to 3 by mistake without being meant to.
    SelectPort(3);
    SimCard_Reset();
    EXPECT_EQ(SendDiseqc(c.null ? nullptr : &c.message, c.mode), c.result);
    EXPECT_TRUE(CallNames().empty()) << "SendDiseqc called the driver";
    EXPECT_EQ(PortOfNextTune(), c.port ? c.port : 3);
  }
}

TEST_F(OpenCard, SignalIsReadOnlyWhenLockedAndScaledToPercent) {
  for (const cases::SignalCase& c : cases::kSignalCases) {
    SCOPED_TRACE(testing::Message() << "lock " << c.lock << " quality " << c.quality << " strength " << c.strength);
    SimCard_Reset();
    SimCard_SetTunerResults(c.lock, c.quality, c.strength);
    uint8_t report[12];
    memset(report, 0xA7, sizeof report);
    EXPECT_EQ(Ops().GetSignal(report, 0x55), 0);
    EXPECT_EQ(CallNames(), (Names{"GetLockStatus", "GetSignalQuality", "GetSignalStrength"}));
    const uint8_t want[12] = {0xA7, 0xA7, 0xA7, 0xA7, c.strengthPercent, c.qualityByte, 1,
                              0xA7, 0xA7, 0xA7, 0xA7, 0xA7};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(report[i], want[i]) << "report byte " << i;
  }
}

TEST_F(OpenCard, UnlockedSignalClearsItsThreeBytesAndAsksNothingMore) {
  SimCard_SetTunerResults(0, 200, 255);
  uint8_t report[12];
  memset(report, 0xA7, sizeof report);
  EXPECT_EQ(Ops().GetSignal(report, 0), 1);
  EXPECT_EQ(CallNames(), (Names{"GetLockStatus"}));
  const uint8_t want[12] = {0xA7, 0xA7, 0xA7, 0xA7, 0, 0, 0, 0xA7, 0xA7, 0xA7, 0xA7, 0xA7};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(report[i], want[i]) << "report byte " << i;
  EXPECT_TRUE(simtest::DeviceMutexIsFree());
}

// A tune started on a thread of its own and caught while it settles, after its LockTuner.
class SettlingTune {
 public:
  SettlingTune()
      : thread_([this] {
          tuner_ = GetCurrentThreadId();
          TuneRequest request = MakeTuneRequest(11000000, 1, 27500000, 9750000);
          result_ = Ops().Tune(request.bytes, 0);
        }) {
    settling_ = SimCard_WaitForCall("LockTuner", 1, 60000) != 0;
  }
  ~SettlingTune() {
    if (thread_.joinable()) thread_.join();
  }
  bool settling() const { return settling_; }
  DWORD tuner() const { return tuner_; }
  // Waits for the tune to end and gives its result.
  int32_t Finish() {
    thread_.join();
    return result_;
  }

 private:
  DWORD tuner_ = 0;
  int32_t result_ = -1;
  bool settling_ = false;
  std::thread thread_;
};

// A tune holds the device mutex from start to end: a GetSignal asked while the tuner is
// settling reaches the tuner only after the tune's own lock query.
TEST_F(OpenCard, GetSignalWaitsForATuneInProgress) {
  SimCard_SetTunerResults(1, 9, 255);
  const DWORD signalThread = GetCurrentThreadId();
  SettlingTune tune;
  ASSERT_TRUE(tune.settling());
  SimCard_Mark("GetSignal asked");
  uint8_t report[8] = {};
  EXPECT_EQ(Ops().GetSignal(report, 0), 0);
  EXPECT_EQ(tune.Finish(), 0);
  EXPECT_EQ(report[4], 100);
  const DWORD tuner = tune.tuner();

  std::vector<SimCall> calls = Calls();
  std::vector<std::string> order;
  for (const SimCall& c : calls)
    order.push_back(std::string(c.name) + (c.threadId == tuner ? " (tune)" : c.threadId == signalThread ? " (signal)" : ""));
  EXPECT_EQ(order, (Names{"CancelLock (tune)", "LockTuner (tune)", "GetSignal asked (signal)", "GetLockStatus (tune)",
                          "GetLockStatus (signal)", "GetSignalQuality (signal)", "GetSignalStrength (signal)"}));
}

// A close asked for while a tune is settling waits for the tune to end: the tuner library
// stays bound until the tune's last call into it has returned.
TEST(CloseDuringTune, WaitsForTheTuneBeforeReleasingTheTuner) {
  SimDrivers drivers;
  ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
  SimCard_Reset();
  SimCard_SetTunerResults(1, 0, 0);
  SettlingTune tune;
  ASSERT_TRUE(tune.settling());
  SimCard_Mark("close asked");
  EXPECT_EQ(Ops().CloseDevice(), 0);
  EXPECT_EQ(tune.Finish(), 0);
  const DWORD tuner = tune.tuner();

  std::vector<std::string> order;
  for (const SimCall& c : Calls()) order.push_back(std::string(c.name) + (c.threadId == tuner ? " (tune)" : ""));
  EXPECT_EQ(order, (Names{"CancelLock (tune)", "LockTuner (tune)", "close asked", "GetLockStatus (tune)",
                          "HalUnregIRkeyCallback", "LockTuner", "CancelLock", "HalExitDevice"}));
  EXPECT_TRUE(simtest::DeviceMutexIsFree());
}

}  // namespace
