// Host records at their extremes through the plug-in DLL: tune requests at the 32-bit ends of
// their fields, checked on the block the simulated tuner received, and every value of each
// byte SendDiseqc reads, checked on the port the next tune sends.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/cases/tune_cases.h"
#include "tests/win32/support/host_view.h"
#include "tests/win32/support/sim_drivers.h"
#include "tests/win32/support/tuner_records.h"

using host::ThePlugin;
using simtest::Block;
using simtest::BlockBytes;
using simtest::Hex;
using simtest::LockFields;
using simtest::MakeDiseqc;
using simtest::MakeTuneRequest;

namespace {

const host::Operations& Ops() { return ThePlugin().ops; }

class OpenCard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ops().OpenDevice(0, nullptr), 0);
    SimCard_SetTunerResults(1, 0, 0);
  }
  void TearDown() override { Ops().CloseDevice(); }
  simtest::SimDrivers drivers_;
};

// The block LockTuner received for one tune, or all 0xEE when it received none.
Block TunedBlock(simtest::TuneRequest request) {
  SimCard_Reset();
  SimCard_SetTunerResults(1, 0, 0);
  EXPECT_EQ(Ops().Tune(request.bytes, 0xFFFFFFFF), 0);
  Block block;
  block.fill(0xEE);
  for (const SimCall& c : simtest::Calls())
    if (strcmp(c.name, "LockTuner") == 0) memcpy(block.data(), c.block, block.size());
  return block;
}

uint8_t PortOfNextTune() { return TunedBlock(MakeTuneRequest(11000000, 1, 27500000, 9750000))[24]; }

using cases::U;

struct ExtremeRequest {
  const char* name;
  int32_t frequencyKHz;
  uint8_t polarity;
  int32_t symbolRate;
  int32_t lofKHz;
  LockFields block;  // with the port the test selected first, 1
};

const ExtremeRequest kExtremes[] = {
    {"lowest frequency, highest symbol rate, C-band", INT32_MIN, 0, INT32_MAX, 5150999,
     {U(-2147483), 2147483, TUNE_CBAND, 1, 0, 1, 2}},
    {"highest frequency, lowest symbol rate, 11250 LNB", INT32_MAX, 255, INT32_MIN, 11250000,
     {2147483, U(-2147483), TUNE_KU11250, 1, 1, 1, 1}},
    {"all -1: every division truncates to 0", -1, 0x80, -1, -1, {0, 0, TUNE_UNIVERSAL, 1, 1, 0, 1}},
    {"just inside zero both ways", -999, 1, 999, 999, {0, 0, TUNE_UNIVERSAL, 1, 1, 0, 1}},
    {"one past the lowest, LOF the negated C-band", INT32_MIN + 1, 0, INT32_MIN + 1, -5150000,
     {U(-2147483), U(-2147483), TUNE_UNIVERSAL, 1, 1, 1, 2}},
    {"LOF lowest, frequency just below the switch", 11699999, 0, 0, INT32_MIN,
     {11699, 0, TUNE_UNIVERSAL, 1, 1, 0, 2}},
};

TEST_F(OpenCard, TuneRequestsAtTheFieldExtremesReachTheTunerAsTheirBlocks) {
  const simtest::DiseqcMessage port1 = MakeDiseqc(4, 0x38, 0xF0);
  ASSERT_EQ(Ops().SendDiseqc(const_cast<uint8_t*>(port1.bytes), 0), 0);
  for (const ExtremeRequest& r : kExtremes) {
    SCOPED_TRACE(r.name);
    simtest::TuneRequest request = MakeTuneRequest(r.frequencyKHz, r.polarity, r.symbolRate, r.lofKHz);
    // Every byte the plug-in must not read at its widest.
    memset(request.bytes, 0xFF, 8);
    memset(request.bytes + 21, 0xFF, sizeof request.bytes - 21);
    const Block got = TunedBlock(request);
    EXPECT_EQ(got, BlockBytes(r.block)) << "got  " << Hex(got) << "\nwant " << Hex(BlockBytes(r.block));
  }
}

// ---- SendDiseqc: each byte it reads through all 256 values ----

// The committed-switch message every axis starts from: port 3.
constexpr uint8_t kLength = 4, kCommand = 0x38, kData = 0xF8;

enum class Axis { kLength, kCommand, kData };

simtest::DiseqcMessage MessageOn(Axis axis, int value) {
  const uint8_t v = static_cast<uint8_t>(value);
  switch (axis) {
    case Axis::kLength: return MakeDiseqc(v, kCommand, kData);
    case Axis::kCommand: return MakeDiseqc(kLength, v, kData);
    default: return MakeDiseqc(kLength, kCommand, v);
  }
}

// The port a message selects, or 0 when it must be ignored.
uint8_t ExpectedPort(Axis axis, int value) {
  switch (axis) {
    case Axis::kLength: return value == 4 ? 3 : 0;
    case Axis::kCommand: return value == 0x38 || value == 0x39 ? 3 : 0;
    default: return value >= 0xF0 ? static_cast<uint8_t>((value - 0xF0) / 4 + 1) : 0;
  }
}

int32_t Send(const simtest::DiseqcMessage& m) { return Ops().SendDiseqc(const_cast<uint8_t*>(m.bytes), 0); }

void SelectPort(uint8_t port) { ASSERT_EQ(Send(MakeDiseqc(4, 0x39, static_cast<uint8_t>(0xF0 + 4 * (port - 1)))), 0); }

struct AxisCase {
  const char* name;
  Axis axis;
};

TEST_F(OpenCard, EveryValueOfEachDiseqcByteIsTakenOrIgnoredAsItsRuleSays) {
  const AxisCase kAxes[] = {{"length", Axis::kLength}, {"command", Axis::kCommand}, {"data", Axis::kData}};
  for (const AxisCase& a : kAxes) {
    SCOPED_TRACE(a.name);
    // Each message that selects a port, on its own tune, from a port it does not select.
    for (int v = 0; v < 256; ++v) {
      const uint8_t want = ExpectedPort(a.axis, v);
      if (!want) continue;
      SelectPort(want == 1 ? 2 : 1);
      EXPECT_EQ(Send(MessageOn(a.axis, v)), 0) << "value " << v;
      EXPECT_EQ(PortOfNextTune(), want) << "value " << v;
    }
    // The ignored ones all in a row, from two different ports: one taken by mistake would
    // leave the same port both times, which cannot match both starting ports.
    for (uint8_t start : {1, 2}) {
      SelectPort(start);
      std::vector<int> refused;
      for (int v = 0; v < 256; ++v)
        if (!ExpectedPort(a.axis, v) && Send(MessageOn(a.axis, v)) != 0) refused.push_back(v);
      EXPECT_TRUE(refused.empty()) << refused.size() << " ignored messages did not answer 0";
      EXPECT_EQ(PortOfNextTune(), start) << "an ignored message changed the port";
    }
  }
}

}  // namespace
