// The bit-banged master on the simulated bus and on fakes that break the driver's promises.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "i2c/core/bit_bang_master.h"
#include "sim/models/bus/eeprom.h"
#include "sim/models/bus/gpio_bus.h"
#include "sim/models/bus/slave_set.h"

namespace {

// The master's GpioLines bound straight to the bus model.
class ModelLines final : public i2c::GpioLines {
 public:
  explicit ModelLines(sim::bus::GpioBus& bus) : bus_(bus) {}
  int32_t SetDirection(uint32_t line, uint32_t direction) override { return bus_.SetDirection(line, direction); }
  int32_t Drive(uint32_t line, uint32_t level) override { return bus_.Drive(line, level); }
  int32_t Sample(uint32_t line, uint8_t* level) override { return bus_.Sample(line, level); }
  int32_t WriteRegister(uint32_t reg, uint32_t value) override { return bus_.WriteRegister(reg, value); }
  int32_t ReadRegister(uint32_t reg, uint32_t* value) override { return bus_.ReadRegister(reg, value); }

 private:
  sim::bus::GpioBus& bus_;
};

class MasterOnModel : public ::testing::Test {
 protected:
  MasterOnModel() : eeprom_(0xA0), bus_(slaves_), lines_(bus_), master_(lines_) {
    slaves_.Attach(&eeprom_);
    EXPECT_EQ(master_.InitLines(), 1);
    bus_.ClearRecords();
  }
  sim::bus::SlaveSet slaves_;
  sim::bus::Eeprom eeprom_;
  sim::bus::GpioBus bus_;
  ModelLines lines_;
  i2c::BitBangMaster master_;
};

TEST_F(MasterOnModel, EveryByteValueSurvivesARoundTrip) {
  uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(255 - i);
  ASSERT_EQ(master_.Write(0xA0, 0x00, all, 128), 1);
  ASSERT_EQ(master_.Write(0xA0, 0x80, all + 128, 128), 1);
  uint8_t back[256];
  memset(back, 0, sizeof back);
  ASSERT_EQ(master_.Read(0xA0, 0x00, back, 256), 1);
  EXPECT_EQ(memcmp(back, all, 256), 0);
  EXPECT_TRUE(bus_.Faults().empty()) << bus_.Faults().front();
}

TEST_F(MasterOnModel, ReadsContinueFromTheDevicesPointer) {
  const uint8_t bytes[3] = {0x11, 0x22, 0x33};
  for (int i = 0; i < 3; ++i) eeprom_.Poke(0x40 + i, bytes[i]);
  uint8_t first[1], rest[2];
  ASSERT_EQ(master_.Read(0xA0, 0x40, first, 1), 1);
  ASSERT_EQ(master_.DirectRead(0xA0, rest, 2), 1);
  EXPECT_EQ(first[0], 0x11);
  EXPECT_EQ(rest[0], 0x22);
  EXPECT_EQ(rest[1], 0x33);
  EXPECT_EQ(bus_.Events(), "S A0+ 40+ Sr A1+ <11- P S A1+ <22+ <33- P");
}

// Lines that record every call and answer as scripted: SDA reads as `sda`, each call's
// result from `results` (1 once they run out), samples left unfilled when `fill` is false.
class ScriptedLines final : public i2c::GpioLines {
 public:
  int32_t SetDirection(uint32_t line, uint32_t direction) override {
    return Log("dir " + std::to_string(line) + "=" + std::to_string(direction));
  }
  int32_t Drive(uint32_t line, uint32_t level) override {
    if (line == i2c::kSclLine) scl = level;
    return Log("drive " + std::to_string(line) + "=" + std::to_string(level));
  }
  int32_t Sample(uint32_t line, uint8_t* level) override {
    if (scl != 0) sampledWithClockHigh = true;
    if (fill) *level = samples.empty() ? sda : samples.front();
    if (!samples.empty()) samples.erase(samples.begin());
    return Log("sample " + std::to_string(line));
  }
  int32_t WriteRegister(uint32_t reg, uint32_t value) override {
    written = value;
    return Log("write " + std::to_string(reg));
  }
  int32_t ReadRegister(uint32_t reg, uint32_t* value) override {
    if (fill) *value = registerValue;
    return Log("read " + std::to_string(reg));
  }

  std::vector<int32_t> results;
  std::vector<std::string> calls;
  std::vector<uint8_t> samples;  // levels of the next samples, then sda
  uint8_t sda = 0;
  bool fill = true;
  uint32_t scl = 1;
  bool sampledWithClockHigh = false;
  uint32_t registerValue = 0xFF;
  uint32_t written = 0xDEADBEEF;

 private:
  int32_t Log(const std::string& call) {
    int32_t r = calls.size() < results.size() ? results[calls.size()] : 1;
    calls.push_back(call);
    return r;
  }
};

TEST(MasterOnScriptedLines, SamplesOnlyWhileTheClockIsLow) {
  ScriptedLines lines;
  i2c::BitBangMaster master(lines);
  uint8_t buffer[3];
  master.InitLines();
  ASSERT_EQ(master.Read(0xA0, 0x10, buffer, 3), 1);
  ASSERT_EQ(master.DirectRead(0xA0, buffer, 3), 1);
  EXPECT_FALSE(lines.sampledWithClockHigh);
}

TEST(MasterOnScriptedLines, AnUnfilledSampleReadsAsAReleasedLine) {
  ScriptedLines lines;
  lines.fill = false;
  i2c::BitBangMaster master(lines);
  uint8_t buffer[2] = {0x12, 0x34};
  // The address acknowledge is not there: nothing is read.
  EXPECT_EQ(master.DirectRead(0xA0, buffer, 2), 0);
  EXPECT_EQ(master.Write(0xA0, 0x10, buffer, 2), 0);
  EXPECT_EQ(buffer[0], 0x12);
  EXPECT_EQ(buffer[1], 0x34);
}

// Levels out of the driver's contract (other bits than bit 0 set) cannot spill into other
// bits of a received byte; an acknowledge is only a sample of exactly 0.
TEST(MasterOnScriptedLines, OnlyBitZeroOfADataSampleCounts) {
  ScriptedLines lines;
  lines.samples = {0x00, 0x02, 0x03, 0x02, 0x03, 0x02, 0x03, 0x02, 0x03};
  i2c::BitBangMaster master(lines);
  uint8_t buffer[1] = {0xEE};
  ASSERT_EQ(master.DirectRead(0xA0, buffer, 1), 1);
  EXPECT_EQ(buffer[0], 0x55);
  lines.samples = {0xFE};
  EXPECT_EQ(master.DirectRead(0xA0, buffer, 1), 0);
}

struct InitCase {
  std::vector<int32_t> results;  // of the driver calls in order
  int32_t expected;
};

const InitCase kInitCases[] = {
    {{}, 1},
    {{3, 5, 7, 9, 11, 13}, 1},       // odd results are success
    {{0}, 0},                        // the register read
    {{1, 2}, 0},                     // the register write: 2 has bit 0 clear
    {{1, 1, 0}, 0},                  // SCL output
    {{1, 1, 1, 0}, 0},               // SDA output
    {{1, 1, 1, 1, 0}, 0},            // SCL high
    {{1, 1, 1, 1, 1, 0x100}, 0},     // SDA high
    {{1, 1, 1, 1, 1, 1, 0, 0, 0}, 1},  // the stop's own results do not count
};

TEST(MasterOnScriptedLines, InitCountsBitZeroOfItsSixResultsAndRunsThemAll) {
  for (const InitCase& c : kInitCases) {
    SCOPED_TRACE(::testing::PrintToString(c.results));
    ScriptedLines lines;
    lines.results = c.results;
    lines.registerValue = 0xA5;
    i2c::BitBangMaster master(lines);
    EXPECT_EQ(master.InitLines(), c.expected);
    EXPECT_EQ(lines.written, 0x25u);
    const std::vector<std::string> expected = {"read 24",   "write 24",  "dir 14=0",  "dir 13=0",  "drive 14=1",
                                               "drive 13=1", "drive 13=0", "drive 14=1", "drive 13=1"};
    EXPECT_EQ(lines.calls, expected);
  }
}

TEST(MasterOnScriptedLines, DriverResultsOutsideInitAreIgnored) {
  ScriptedLines lines;
  lines.results.assign(400, 0);
  i2c::BitBangMaster master(lines);
  uint8_t data[2] = {1, 2};
  EXPECT_EQ(master.Write(0xA0, 0x00, data, 2), 1);
  EXPECT_EQ(master.Read(0xA0, 0x00, data, 2), 1);
}

}  // namespace
