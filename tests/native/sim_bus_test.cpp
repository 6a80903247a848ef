// The simulated bus itself: what it decodes from hand-made line changes, the faults it
// flags, the hardware transfer's script and the VCD it writes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "sim/models/bus/eeprom.h"
#include "sim/models/bus/gpio_bus.h"
#include "sim/models/bus/hardware_i2c.h"
#include "sim/models/bus/slave_set.h"
#include "sim/models/bus/vcd.h"

namespace {

using sim::bus::kScl;
using sim::bus::kSda;

// Gives each test a bus with one EEPROM at write address 0xA0 and both lines set as outputs. The
// set holds a pointer to the EEPROM, so the two live side by side as members for the whole test.
class LineModel : public ::testing::Test {
 protected:
  LineModel() : eeprom_(0xA0), bus_(slaves_) {
    slaves_.Attach(&eeprom_);
    bus_.SetDirection(kScl, 0);
    bus_.SetDirection(kSda, 0);
    // Clears what the two direction calls left behind, so that a test's records begin with its own
    // operations.
    bus_.ClearRecords();
  }
  // A short script of line operations: "d1" SDA := 1, "c0" SCL := 0, "i" SDA input,
  // "o" SDA output, "s" sample SDA, "k" sample SCL.
  void Run(const std::string& ops) {
    std::istringstream in(ops);
    std::string op;
    // The sampled level is dropped: a script samples for what the bus records of it, not for the
    // value.
    uint8_t level;
    while (in >> op) {
      if (op == "i") bus_.SetDirection(kSda, 1);
      else if (op == "o") bus_.SetDirection(kSda, 0);
      else if (op == "s") bus_.Sample(kSda, &level);
      else if (op == "k") bus_.Sample(kScl, &level);
      else bus_.Drive(op[0] == 'd' ? kSda : kScl, op[1] - '0');
    }
  }
  // One fault to a line, so an empty string means none and a test can search for part of a
  // message.
  std::string Faults() const {
    std::string all;
    for (const std::string& f : bus_.Faults()) all += f + "\n";
    return all;
  }
  sim::bus::SlaveSet slaves_;
  sim::bus::Eeprom eeprom_;
  sim::bus::GpioBus bus_;
};

// Start, then the bits of a byte, each set while SCL is low and clocked.
std::string Byte(uint8_t b) {
  std::string ops;
  // The highest bit goes first. 0xA0 begins " d1 c1 c0 d0 c1 c0 d1 c1 c0" and ends in five zero
  // bits, with SCL left low so that the acknowledge can follow.
  for (int bit = 7; bit >= 0; --bit) ops += std::string(" d") + char('0' + ((b >> bit) & 1)) + " c1 c0";
  return ops;
}
// SDA falls while SCL is high, which is the start condition; SCL then goes low so that the first
// data bit may change SDA.
const std::string kStart = "d1 c1 d0 c0";
// SDA is released before the ninth clock so that the device can pull it low. It becomes an output
// again only once SCL is low, where a change of SDA is neither start nor stop.
const std::string kReadAck = " d1 i s c1 c0 o";
// SDA is brought low under the low clock, so that its rise under the high clock makes the stop.
const std::string kStop = " d0 c1 d1";

TEST_F(LineModel, DecodesAHandDrivenWriteAndStoresIt) {
  Run(kStart + Byte(0xA0) + kReadAck + Byte(0x05) + kReadAck + Byte(0x99) + kReadAck + kStop);
  // A plus marks an acknowledged byte. After the device address, 0x05 sets the cell and 0x99 is
  // stored there.
  EXPECT_EQ(bus_.Events(), "S A0+ 05+ 99+ P");
  EXPECT_EQ(eeprom_.Peek(0x05), 0x99);
  EXPECT_EQ(Faults(), "");
}

struct FaultCase {
  const char* name;
  std::string ops;
  const char* fault;
};

// The first two scripts clock one whole bit, then raise SCL and move SDA: falling it reads as a
// start, rising as a stop, each after 1 bit. The last one clocks a ninth time without releasing
// SDA.
const FaultCase kFaultCases[] = {
    {"SDA changes under a high clock inside a byte", kStart + " d1 c1 c0 c1 d0", "start after 1 bits"},
    {"a stop inside a byte", kStart + " d0 c1 c0 d0 c1 d1", "stop after 1 bits"},
    {"SDA read while driven", kStart + " s", "SDA read while driven as output"},
    {"SCL read", kStart + " i k", "SCL read"},
    {"a clock pulse with no start", "c0 c1 c0", "clock pulse outside a transfer"},
    {"the master drives SDA through the acknowledge", kStart + Byte(0xA0) + " c1 c0",
     "SDA driven by the master while the device sends"},
};

TEST_F(LineModel, FlagsEachProtocolFault) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    bus_.Reset();
    // The scripts take both lines to be outputs, so the directions are set again after each reset.
    bus_.SetDirection(kScl, 0);
    bus_.SetDirection(kSda, 0);
    Run(c.ops);
    // Only the expected message has to be present; a script may raise other faults too.
    EXPECT_NE(Faults().find(c.fault), std::string::npos) << Faults();
  }
}

// A line number or direction the bus does not know returns 0, leaves the caller's byte alone and
// adds one fault for each call.
TEST_F(LineModel, UnknownLinesFailAndAreFlagged) {
  uint8_t level = 7;
  EXPECT_EQ(bus_.Drive(12, 1), 0);
  EXPECT_EQ(bus_.Sample(15, &level), 0);
  EXPECT_EQ(bus_.SetDirection(kSda, 2), 0);
  EXPECT_EQ(level, 7);
  EXPECT_EQ(bus_.Faults().size(), 3u);
}

TEST_F(LineModel, ScriptedResultsAndDroppedAcknowledges) {
  // Calls are numbered from zero: Drive is call 0 and succeeds with 1, Sample is call 1 and gets
  // the scripted 0, ReadRegister is call 2 and gets 6.
  bus_.ScriptResult(1, 0);
  bus_.ScriptResult(2, 6);
  uint8_t level = 9;
  uint32_t value = 9;
  EXPECT_EQ(bus_.Drive(kSda, 1), 1);
  EXPECT_EQ(bus_.Sample(kSda, &level), 0);  // a failed sample leaves the byte alone
  EXPECT_EQ(level, 9);
  EXPECT_EQ(bus_.ReadRegister(24, &value), 6);
  EXPECT_EQ(value, 9u);
  bus_.ClearRecords();
  // Bytes are numbered from zero as well, so 1 drops the acknowledge of 0x05 and the event shows a
  // minus.
  bus_.DropAcknowledge(1);
  Run(kStart + Byte(0xA0) + kReadAck + Byte(0x05) + kReadAck + kStop);
  EXPECT_EQ(bus_.Events(), "S A0+ 05- P");
}

TEST_F(LineModel, VcdGivesBothSignalsAValueAtTimeZero) {
  Run(kStart + kStop);
  std::ostringstream vcd;
  sim::bus::WriteVcd(bus_.History(), vcd);
  const std::string text = vcd.str();
  EXPECT_NE(text.find("$var wire 1 c SCL $end"), std::string::npos);
  EXPECT_NE(text.find("$var wire 1 d SDA $end"), std::string::npos);
  // Both lines need a value at #0, since a VCD viewer shows a signal as unknown until its first
  // one.
  EXPECT_NE(text.find("$enddefinitions $end\n#0\n1c\n1d\n"), std::string::npos) << text;
}

TEST(HardwareModel, FailsAsScriptedThenReachesTheDevice) {
  sim::bus::SlaveSet slaves;
  sim::bus::Eeprom eeprom(0xA0);
  slaves.Attach(&eeprom);
  sim::bus::HardwareI2c hardware(slaves);
  hardware.FailNext(1);
  // The first byte sets the EEPROM's pointer and the rest are stored from there: 0xAB at 0x10 and
  // 0xCD at 0x11. The pointer then stands at 0x12, a cell never written, so the read below gives
  // 0xFF.
  uint8_t message[3] = {0x10, 0xAB, 0xCD};
  EXPECT_EQ(hardware.Transfer(0xA0, message, 3, 100), 0);
  EXPECT_EQ(eeprom.Peek(0x10), 0xFF) << "a failed transfer reached the device";
  EXPECT_EQ(hardware.Transfer(0xA0, message, 3, 200), 1);
  EXPECT_EQ(eeprom.Peek(0x11), 0xCD);
  uint8_t back[2] = {};
  EXPECT_EQ(hardware.Transfer(0xA1, back, 2, 300), 1);  // from the pointer the write left
  EXPECT_EQ(back[0], 0xFF);
  EXPECT_EQ(hardware.Transfer(0x52, message, 1, 400), 0);

  const std::vector<sim::bus::TransferRecord>& r = hardware.Records();
  // Each call leaves a record, the scripted failure and the unanswered address 0x52 included. A
  // read has no first byte to send and is recorded with -1.
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].firstByte, 0x10);
  EXPECT_EQ(r[2].firstByte, -1);
  EXPECT_EQ(r[2].address, 0xA1);
  EXPECT_EQ(r[3].stamp, 400);
}

}  // namespace
