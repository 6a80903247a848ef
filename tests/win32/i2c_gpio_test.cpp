// The bit-banged road: the five GPIO_ exports over the simulated lines, as the bus model
// decodes them.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>

#include "tests/win32/support/i2c_card.h"

using simtest::BusEvents;
using simtest::BusFaults;
using simtest::BusPulses;
using simtest::I2cCard;

namespace {

class GpioTransfers : public I2cCard {
 protected:
  GpioTransfers() { FillEeprom(); }
  // What the EEPROM holds at 0x10, and from 0 on for reads without a sub-address.
  static void FillEeprom() {
    const uint8_t at10[4] = {0x5A, 0x3C, 0x81, 0x00};
    for (int i = 0; i < 4; ++i) SimI2c_SetEepromByte(0x10 + i, at10[i]);
    SimI2c_SetEepromByte(0x00, 0xC3);
    SimI2c_SetEepromByte(0x01, 0x7E);
  }
};

const uint8_t kData[4] = {0x01, 0x02, 0x03, 0x04};

struct SequenceCase {
  const char* name;
  uint32_t droppedAck;  // byte number the device leaves unacknowledged; kNone for none
  std::function<int32_t(const client::I2cExports&, uint8_t* buffer)> call;
  int32_t result;
  const char* events;
  const char* buffer;  // what the 4-byte buffer holds afterwards, as hex
};

constexpr uint32_t kNone = 0xFFFFFFFF;
uint8_t* Data() { return const_cast<uint8_t*>(kData); }

const SequenceCase kSequences[] = {
    {"write", kNone, [](auto& x, uint8_t*) { return x.GPIO_WriteI2C(0xA1, 0x10, Data(), 2); }, 1,
     "S A0+ 10+ 01+ 02+ P", "EEEEEEEE"},
    {"write of no bytes", kNone, [](auto& x, uint8_t*) { return x.GPIO_WriteI2C(0xA0, 0x10, Data(), 0); }, 1,
     "S A0+ 10+ P", "EEEEEEEE"},
    {"direct write", kNone, [](auto& x, uint8_t*) { return x.GPIO_DirectWriteI2C(0xA1, Data(), 3); }, 1,
     "S A0+ 01+ 02+ 03+ P", "EEEEEEEE"},
    {"read", kNone, [](auto& x, uint8_t* b) { return x.GPIO_ReadI2C(0xA0, 0x10, b, 3); }, 1,
     "S A0+ 10+ Sr A1+ <5A+ <3C+ <81- P", "5A3C81EE"},
    {"read of one byte ends with nack", kNone, [](auto& x, uint8_t* b) { return x.GPIO_ReadI2C(0xA1, 0x11, b, 1); },
     1, "S A0+ 11+ Sr A1+ <3C- P", "3CEEEEEE"},
    // The device's first bit (of 0x81) is a 1, so it leaves SDA free for the stop.
    {"read of no bytes", kNone, [](auto& x, uint8_t* b) { return x.GPIO_ReadI2C(0xA0, 0x12, b, 0); }, 1,
     "S A0+ 12+ Sr A1+ P", "EEEEEEEE"},
    {"direct read", kNone, [](auto& x, uint8_t* b) { return x.GPIO_DirectReadI2C(0xA0, b, 2); }, 1,
     "S A1+ <C3+ <7E- P", "C37EEEEE"},
    // 0xC3 at the pointer: a free SDA again.
    {"direct read of no bytes", kNone, [](auto& x, uint8_t* b) { return x.GPIO_DirectReadI2C(0xA0, b, 0); }, 1,
     "S A1+ P", "EEEEEEEE"},

    // An unanswered address ends every transfer after one byte and a stop.
    {"write to no device", kNone, [](auto& x, uint8_t*) { return x.GPIO_WriteI2C(0x50, 0x10, Data(), 2); }, 0,
     "S 50- P", "EEEEEEEE"},
    {"direct write to no device", kNone, [](auto& x, uint8_t*) { return x.GPIO_DirectWriteI2C(0x50, Data(), 2); },
     0, "S 50- P", "EEEEEEEE"},
    {"read from no device", kNone, [](auto& x, uint8_t* b) { return x.GPIO_ReadI2C(0x50, 0x10, b, 2); }, 0,
     "S 50- P", "EEEEEEEE"},
    {"direct read from no device", kNone, [](auto& x, uint8_t* b) { return x.GPIO_DirectReadI2C(0x50, b, 2); }, 0,
     "S 51- P", "EEEEEEEE"},
    {"write with its address unacknowledged", 0,
     [](auto& x, uint8_t*) { return x.GPIO_WriteI2C(0xA0, 0x10, Data(), 2); }, 0, "S A0- P", "EEEEEEEE"},

    // Later missing acknowledges in a write: every byte still goes out.
    {"write with the 2nd of 4 data bytes unacknowledged", 3,
     [](auto& x, uint8_t*) { return x.GPIO_WriteI2C(0xA0, 0x10, Data(), 4); }, 0, "S A0+ 10+ 01+ 02- 03+ 04+ P",
     "EEEEEEEE"},
    {"write with its sub-address unacknowledged", 1,
     [](auto& x, uint8_t*) { return x.GPIO_WriteI2C(0xA0, 0x10, Data(), 1); }, 0, "S A0+ 10- 01+ P", "EEEEEEEE"},
    {"direct write with its last byte unacknowledged", 2,
     [](auto& x, uint8_t*) { return x.GPIO_DirectWriteI2C(0xA0, Data(), 2); }, 0, "S A0+ 01+ 02- P", "EEEEEEEE"},

    // A read whose sub-address or read address goes unanswered stops before any data bit.
    {"read with its sub-address unacknowledged", 1,
     [](auto& x, uint8_t* b) { return x.GPIO_ReadI2C(0xA0, 0x10, b, 2); }, 0, "S A0+ 10- Sr A1+ P", "EEEEEEEE"},
    {"read with its read address unacknowledged", 2,
     [](auto& x, uint8_t* b) { return x.GPIO_ReadI2C(0xA0, 0x10, b, 2); }, 0, "S A0+ 10+ Sr A1- P", "EEEEEEEE"},
};

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

TEST_F(GpioTransfers, EachExportPutsItsSequenceOnTheBus) {
  for (const SequenceCase& c : kSequences) {
    SCOPED_TRACE(c.name);
    SimI2c_Reset();
    FillEeprom();
    InitLines();
    if (c.droppedAck != kNone) SimI2c_DropAcknowledge(c.droppedAck);
    uint8_t buffer[4];
    memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(c.call(I2c(), buffer), c.result);
    EXPECT_EQ(BusEvents(), c.events);
    EXPECT_EQ(Hex(buffer, 4), c.buffer);
    EXPECT_EQ(BusFaults(), "");
  }
}

// A device that acknowledged a read drives its first bit at once; when that bit is 0 the
// master's stop after a read of no bytes cannot reach the bus.
TEST_F(GpioTransfers, ReadOfNoBytesCannotStopADeviceSendingAZero) {
  InitLines();
  uint8_t buffer[1];
  EXPECT_EQ(I2c().GPIO_ReadI2C(0xA0, 0x10, buffer, 0), 1);  // 0x5A waits to be read
  EXPECT_EQ(BusEvents(), "S A0+ 10+ Sr A1+");
  EXPECT_NE(BusFaults().find("held low by the device against a stop"), std::string::npos) << BusFaults();
}

TEST_F(GpioTransfers, AddressBitsGoOutMostSignificantFirstOnSuccessiveClockPulses) {
  InitLines();
  ASSERT_EQ(I2c().GPIO_WriteI2C(0xA0, 0x0F, Data(), 0), 1);
  // Address, its acknowledge, the sub-address, its acknowledge.
  EXPECT_EQ(BusPulses(), "10100000" "0" "00001111" "0");
  SimI2c_ClearRecords();
  uint8_t buffer[1];
  ASSERT_EQ(I2c().GPIO_DirectReadI2C(0xA0, buffer, 0), 1);
  EXPECT_EQ(BusPulses(), "10100001" "0");
}

// Driver calls of one transfer with count bytes.
uint32_t CallsFor(const client::I2cExports& x, int which, uint32_t count) {
  uint8_t buffer[8] = {};
  SimI2c_ClearRecords();
  switch (which) {
    case 0: x.GPIO_WriteI2C(0xA0, 0x00, buffer, count); break;
    case 1: x.GPIO_DirectWriteI2C(0xA0, buffer, count); break;
    case 2: x.GPIO_ReadI2C(0xA0, 0x00, buffer, count); break;
    default: x.GPIO_DirectReadI2C(0xA0, buffer, count); break;
  }
  return SimI2c_DriverCallCount();
}

TEST_F(GpioTransfers, EachByteCostsThirtyCallsSentAndTwentyNineReceived) {
  InitLines();
  const char* names[] = {"write", "direct write", "read", "direct read"};
  const uint32_t perByte[] = {30, 30, 29, 29};
  for (int which = 0; which < 4; ++which) {
    SCOPED_TRACE(names[which]);
    for (uint32_t count = 0; count < 4; ++count)
      EXPECT_EQ(CallsFor(I2c(), which, count + 1) - CallsFor(I2c(), which, count), perByte[which]) << "count " << count;
  }
  // Start (4 calls), the address with its acknowledge (30), stop (3).
  EXPECT_EQ(CallsFor(I2c(), 1, 0), 37u);
}

struct InitCase {
  uint32_t registerValue;
  int failingCall;       // driver call number given failingResult; -1 for none
  int32_t failingResult;
  int32_t result;
  uint32_t written;
};

const InitCase kInitCases[] = {
    {0xFF, -1, 0, 1, 0x7F},
    {0x7F, -1, 0, 1, 0x7F},
    {0x80, -1, 0, 1, 0x00},
    {0x12345680, -1, 0, 1, 0x12345600},
    // Any one of the six calls failing fails the set-up; only bit 0 of a result counts.
    {0xFF, 0, 0, 0, 0x00},  // the register read, its value unfilled: the library's own 0 goes back
    {0xFF, 1, 0, 0, 0x7F},
    {0xFF, 2, 0, 0, 0x7F},
    {0xFF, 3, 0, 0, 0x7F},
    {0xFF, 4, 2, 0, 0x7F},
    {0xFF, 5, 0, 0, 0x7F},
    {0xFF, 5, 3, 1, 0x7F},
    // The stop's calls do not count.
    {0xFF, 6, 0, 1, 0x7F},
    {0xFF, 8, 0, 1, 0x7F},
};

TEST_F(GpioTransfers, InitClearsBit7OfRegister24AndCountsSixResults) {
  for (const InitCase& c : kInitCases) {
    SCOPED_TRACE("register " + std::to_string(c.registerValue) + " failing call " + std::to_string(c.failingCall));
    SimI2c_Reset();
    SimI2c_SetRegister(24, c.registerValue);
    if (c.failingCall >= 0) SimI2c_SetDriverResult(c.failingCall, c.failingResult);
    EXPECT_EQ(I2c().GPIO_InitI2C(), c.result);
    EXPECT_EQ(SimI2c_GetRegister(24), c.written);
    // Every call ran: six, then the stop's three; the stop shows as a start and a stop
    // because the lines were already high.
    EXPECT_EQ(SimI2c_DriverCallCount(), 9u);
    EXPECT_EQ(BusEvents(), "S P");
    EXPECT_EQ(BusFaults(), "");
  }
}

TEST_F(GpioTransfers, RoundTripThroughTheEepromOnBothRoads) {
  InitLines();
  uint8_t written[8] = {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x01, 0x80, 0x7F};
  ASSERT_EQ(I2c().GPIO_WriteI2C(0xA0, 0x20, written, 8), 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(SimI2c_GetEepromByte(0x20 + i), written[i]);

  uint8_t read[8] = {};
  ASSERT_EQ(I2c().GPIO_ReadI2C(0xA1, 0x20, read, 8), 1);
  EXPECT_EQ(memcmp(read, written, 8), 0);
  uint8_t hardware[8] = {};
  ASSERT_EQ(I2c().Mp_WrRdMultiIIC(0xA0, 0x20, hardware, 8), 1);
  EXPECT_EQ(memcmp(hardware, written, 8), 0);

  // And the other way: written by the hardware transfer, read over the lines.
  uint8_t message[4] = {0x60, 0x11, 0x22, 0x33};
  ASSERT_EQ(I2c().Mp_WriteToIIC(0xA0, message, 4), 1);
  uint8_t back[3] = {};
  ASSERT_EQ(I2c().GPIO_ReadI2C(0xA0, 0x60, back, 3), 1);
  EXPECT_EQ(memcmp(back, message + 1, 3), 0);
  ASSERT_EQ(I2c().GPIO_DirectReadI2C(0xA0, back, 1), 1);  // the pointer went on to 0x63
  EXPECT_EQ(back[0], 0xFF);
  EXPECT_EQ(BusFaults(), "");
}

}  // namespace

namespace {

TEST_F(GpioTransfers, TransfersFollowOneAnotherAfterOneSetUp) {
  InitLines();
  uint8_t buffer[2] = {};
  EXPECT_EQ(I2c().GPIO_DirectReadI2C(0x50, buffer, 1), 0);
  EXPECT_EQ(I2c().GPIO_WriteI2C(0xA0, 0x10, Data(), 1), 1);
  EXPECT_EQ(I2c().GPIO_ReadI2C(0xA0, 0x10, buffer, 1), 1);
  EXPECT_EQ(I2c().GPIO_DirectReadI2C(0xA0, buffer + 1, 1), 1);
  EXPECT_EQ(BusEvents(), "S 51- P S A0+ 10+ 01+ P S A0+ 10+ Sr A1+ <01- P S A1+ <3C- P");
  EXPECT_EQ(buffer[0], 0x01);
  EXPECT_EQ(buffer[1], 0x3C);
  EXPECT_EQ(BusFaults(), "");
}

}  // namespace
