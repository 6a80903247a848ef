// Tuning, signal status and DiSEqC port selection as a host drives them, checked on what the
// simulated tuner library receives.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "host_view.h"
#include "sim_drivers.h"
#include "tuner_records.h"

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

struct TuneCase {
  const char* name;
  int32_t frequencyKHz;
  uint8_t polarity;
  int32_t symbolRate;
  int32_t lofKHz;
  uint8_t port;  // selected by SendDiseqc before the tune
  LockFields block;
};

#define UNIVERSAL 11700, 10600, 9750
#define CBAND 0, 5150, 5150
#define KU11250 0, 14350, 11250

const TuneCase kTuneCases[] = {
    {"C-band", 3840000, 0, 27500000, 5150000, 1, {3840, 27500, CBAND, 1, 0, 1, 2}},
    {"C-band, LOF 999 kHz above", 3840999, 1, 27500999, 5150999, 2, {3840, 27500, CBAND, 2, 0, 1, 1}},
    {"LOF 1 kHz below C-band", 3840000, 1, 27500000, 5149999, 3, {3840, 27500, UNIVERSAL, 3, 1, 0, 1}},
    {"LOF 10750", 11000000, 0, 22000000, 10750000, 4, {11000, 22000, UNIVERSAL, 4, 1, 0, 2}},
    {"LOF 0", 11000000, 255, 22000000, 0, 1, {11000, 22000, UNIVERSAL, 1, 1, 0, 1}},
    {"LOF 11250", 12000000, 1, 27500000, 11250000, 2, {12000, 27500, KU11250, 2, 1, 1, 1}},
    {"LOF 11250 at frequency 0", 0, 0, 0, 11250000, 1, {0, 0, KU11250, 1, 1, 1, 2}},
    {"just below the switch", 11699999, 0, 27499999, 9750000, 1, {11699, 27499, UNIVERSAL, 1, 1, 0, 2}},
    {"the switch itself", 11700000, 0, 27500000, 9750000, 1, {11700, 27500, UNIVERSAL, 1, 1, 1, 2}},
    {"negative values", -12000999, 7, -27500999, -5150000, 3,
     {static_cast<uint32_t>(-12000), static_cast<uint32_t>(-27500), UNIVERSAL, 3, 1, 1, 1}},
    {"INT32_MIN", INT32_MIN, 0, INT32_MIN, INT32_MIN, 4,
     {static_cast<uint32_t>(-2147483), static_cast<uint32_t>(-2147483), UNIVERSAL, 4, 1, 1, 2}},
    {"INT32_MAX", INT32_MAX, 1, INT32_MAX, INT32_MAX, 1, {2147483, 2147483, UNIVERSAL, 1, 1, 1, 1}},
};

TEST_F(OpenCard, EachRequestReachesTheTunerAsItsBlock) {
  for (const TuneCase& c : kTuneCases) {
    SCOPED_TRACE(c.name);
    SelectPort(c.port);
    int32_t result = -1;
    const Block got = TuneAndCapture(MakeTuneRequest(c.frequencyKHz, c.polarity, c.symbolRate, c.lofKHz), &result);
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

struct DiseqcCase {
  const char* name;
  bool null;
  uint8_t length, command, data;
  uint32_t mode;
  int32_t result;
  uint8_t port;  // after the message; 0 = unchanged
};

const DiseqcCase kDiseqcCases[] = {
    {"0x38 F0", false, 4, 0x38, 0xF0, 0, 0, 1},
    {"0x38 F5", false, 4, 0x38, 0xF5, 1, 0, 2},
    {"0x38 FA", false, 4, 0x38, 0xFA, 2, 0, 3},
    {"0x38 FF", false, 4, 0x38, 0xFF, 0, 0, 4},
    {"0x39 FC", false, 4, 0x39, 0xFC, 0, 0, 4},
    {"0x39 F7", false, 4, 0x39, 0xF7, 2, 0, 2},
    {"data EF", false, 4, 0x38, 0xEF, 0, 0, 0},
    {"length 3", false, 3, 0x38, 0xF4, 0, 0, 0},
    {"length 5", false, 5, 0x38, 0xF4, 0, 0, 0},
    {"command 0x3A", false, 4, 0x3A, 0xF4, 0, 0, 0},
    {"command 0x00", false, 4, 0x00, 0xFC, 0, 0, 0},
    {"null, mode 0", true, 0, 0, 0, 0, 0, 0},
    {"null, mode 2", true, 0, 0, 0, 2, 0, 0},
    {"mode 3", false, 4, 0x38, 0xF4, 3, 2, 0},
    {"mode 0xFFFFFFFF", false, 4, 0x38, 0xF4, 0xFFFFFFFF, 2, 0},
    {"null, mode 3", true, 0, 0, 0, 3, 2, 0},
};

TEST_F(OpenCard, OnlyCommittedSwitchCommandsChangeThePortOfTheNextTune) {
  for (const DiseqcCase& c : kDiseqcCases) {
    SCOPED_TRACE(c.name);
    // Port 3 first: no message above decodes to 3 by mistake without being meant to.
    SelectPort(3);
    const DiseqcMessage m = MakeDiseqc(c.length, c.command, c.data);
    SimCard_Reset();
    EXPECT_EQ(SendDiseqc(c.null ? nullptr : &m, c.mode), c.result);
    EXPECT_TRUE(CallNames().empty()) << "SendDiseqc called the driver";
    EXPECT_EQ(PortOfNextTune(), c.port ? c.port : 3);
  }
}

struct SignalCase {
  int32_t lock, quality, strength;
  int32_t result;
  uint8_t strengthPercent, qualityByte, locked;
};

const SignalCase kSignalCases[] = {
    {1, 200, 255, 0, 100, 200, 1}, {1, 7, 0, 0, 0, 7, 1},    {1, 0, 1, 0, 0, 0, 1},
    {2, 0, 2, 0, 0, 0, 1},         {-1, 1, 3, 0, 1, 1, 1},   {1, 255, 127, 0, 49, 255, 1},
    {1, 0x1C8, 128, 0, 50, 0xC8, 1}, {1, 0, 254, 0, 99, 0, 1}, {1, 0, 0x1FF, 0, 100, 0, 1},
    {1, -1, 0x180, 0, 50, 0xFF, 1},
};

TEST_F(OpenCard, SignalIsReadOnlyWhenLockedAndScaledToPercent) {
  for (const SignalCase& c : kSignalCases) {
    SCOPED_TRACE(testing::Message() << "lock " << c.lock << " quality " << c.quality << " strength " << c.strength);
    SimCard_Reset();
    SimCard_SetTunerResults(c.lock, c.quality, c.strength);
    uint8_t report[12];
    memset(report, 0xA7, sizeof report);
    EXPECT_EQ(Ops().GetSignal(report, 0x55), c.result);
    EXPECT_EQ(CallNames(), (Names{"GetLockStatus", "GetSignalQuality", "GetSignalStrength"}));
    const uint8_t want[12] = {0xA7, 0xA7, 0xA7, 0xA7, c.strengthPercent, c.qualityByte, c.locked,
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
