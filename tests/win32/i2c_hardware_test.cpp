// The hardware road: the driver's I2C transfer behind Mp_WriteToIIC, Mp_DirectReadIIC and
// Mp_WrRdMultiIIC, with its attempts and the wait before each one.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "tests/win32/support/i2c_card.h"

using simtest::I2cCard;
using simtest::Microseconds;
using simtest::Now;
using simtest::Transfers;

namespace {

enum class Export { Write, Read };

struct AttemptCase {
  Export which;
  uint32_t address;
  uint32_t count;
  uint32_t failures;  // transfers that fail before the driver answers as the bus does
  int32_t result;
  uint32_t transferAddress;
  size_t transfers;
};

const AttemptCase kAttemptCases[] = {
    // The direction bit is forced, whichever form the caller gives.
    {Export::Write, 0xA1, 3, 0, 1, 0xA0, 1},
    {Export::Write, 0xA0, 3, 0, 1, 0xA0, 1},
    {Export::Read, 0xA0, 3, 0, 1, 0xA1, 1},
    {Export::Read, 0xA1, 3, 0, 1, 0xA1, 1},
    // Only the low byte is the address byte.
    {Export::Write, 0x1A1, 3, 0, 1, 0xA0, 1},
    // A failed first attempt is retried once.
    {Export::Write, 0xA0, 3, 1, 1, 0xA0, 2},
    {Export::Read, 0xA0, 3, 1, 1, 0xA1, 2},
    // Two failures end it: no third attempt.
    {Export::Write, 0xA0, 3, 2, 0, 0xA0, 2},
    {Export::Read, 0xA0, 3, 2, 0, 0xA1, 2},
    {Export::Write, 0xA0, 3, 5, 0, 0xA0, 2},
    // No device answers at 0x50: the driver's 0 counts like any failure.
    {Export::Write, 0x50, 3, 0, 0, 0x50, 2},
    {Export::Read, 0x50, 3, 0, 0, 0x51, 2},
    // A count of 0 is handed over like any other.
    {Export::Write, 0xA0, 0, 0, 1, 0xA0, 1},
    {Export::Read, 0xA0, 0, 0, 1, 0xA1, 1},
    {Export::Write, 0x50, 0, 0, 0, 0x50, 2},
};

class HardwareTransfers : public I2cCard {};

TEST_F(HardwareTransfers, AttemptsAddressesAndTheWaitBeforeEachAttempt) {
  for (const AttemptCase& c : kAttemptCases) {
    SCOPED_TRACE((c.which == Export::Write ? "write " : "read ") + std::to_string(c.address) + " count " +
                 std::to_string(c.count) + " failures " + std::to_string(c.failures));
    SimI2c_Reset();
    SimI2c_FailTransfers(c.failures);
    uint8_t buffer[4] = {0x07, 0x11, 0x22, 0x33};
    const int64_t before = Now();
    int32_t result = c.which == Export::Write ? I2c().Mp_WriteToIIC(c.address, buffer, c.count)
                                              : I2c().Mp_DirectReadIIC(c.address, buffer, c.count);
    EXPECT_EQ(result, c.result);
    std::vector<SimI2cTransfer> t = Transfers();
    ASSERT_EQ(t.size(), c.transfers);
    int64_t previous = before;
    for (const SimI2cTransfer& r : t) {
      EXPECT_EQ(r.address, c.transferAddress);
      EXPECT_EQ(r.count, c.count);
      EXPECT_GT(Microseconds(previous, r.stamp), 500.0) << "an attempt came without its wait";
      previous = r.stamp;
    }
    EXPECT_EQ(SimI2c_DriverCallCount(), 0u) << "the hardware road touched the GPIO lines";
  }
}

TEST_F(HardwareTransfers, WriteHandsTheCallersBytesToTheDevice) {
  uint8_t message[4] = {0x30, 0xC0, 0xFF, 0xEE};
  ASSERT_EQ(I2c().Mp_WriteToIIC(0xA0, message, 4), 1);
  EXPECT_EQ(SimI2c_GetEepromByte(0x30), 0xC0);
  EXPECT_EQ(SimI2c_GetEepromByte(0x31), 0xFF);
  EXPECT_EQ(SimI2c_GetEepromByte(0x32), 0xEE);

  uint8_t read[3] = {};
  ASSERT_EQ(I2c().Mp_DirectReadIIC(0xA1, read, 3), 1);  // goes on from where the write left the pointer
  EXPECT_EQ(read[0], 0xFF);
  SimI2c_SetEepromByte(0x30, 0x5A);
  uint8_t sub[1] = {0x30};
  ASSERT_EQ(I2c().Mp_WriteToIIC(0xA0, sub, 1), 1);
  ASSERT_EQ(I2c().Mp_DirectReadIIC(0xA0, read, 3), 1);
  EXPECT_EQ(read[0], 0x5A);
  EXPECT_EQ(read[1], 0xFF);
  EXPECT_EQ(read[2], 0xEE);
}

// Directions of the transfers Mp_WrRdMultiIIC makes ('w' write, 'r' read), by failures.
struct SubAddressCase {
  uint32_t failures;
  const char* transfers;
  int32_t result;
};

const SubAddressCase kSubAddressCases[] = {
    {0, "wr", 1},
    {1, "wwr", 1},  // the write phase has its own retry
    {2, "ww", 0},   // a failed write phase makes no read
    {3, "ww", 0},
};

TEST_F(HardwareTransfers, SubAddressReadWritesOneByteThenReads) {
  for (const SubAddressCase& c : kSubAddressCases) {
    SCOPED_TRACE("failures " + std::to_string(c.failures));
    SimI2c_Reset();
    for (int i = 0; i < 5; ++i) SimI2c_SetEepromByte(0x42 + i, static_cast<uint8_t>(0x90 + i));
    SimI2c_FailTransfers(c.failures);
    uint8_t buffer[5];
    memset(buffer, 0xEE, sizeof buffer);
    const int64_t before = Now();
    EXPECT_EQ(I2c().Mp_WrRdMultiIIC(0xA1, 0x42, buffer, 5), c.result);

    std::vector<SimI2cTransfer> t = Transfers();
    std::string directions;
    int64_t previous = before;
    for (const SimI2cTransfer& r : t) {
      directions += (r.address & 1) ? 'r' : 'w';
      EXPECT_EQ(r.address & 0xFE, 0xA0u);
      if (r.address & 1) {
        EXPECT_EQ(r.count, 5u);
      } else {
        EXPECT_EQ(r.count, 1u);
        EXPECT_EQ(r.firstByte, 0x42);
      }
      EXPECT_GT(Microseconds(previous, r.stamp), 500.0);
      previous = r.stamp;
    }
    EXPECT_EQ(directions, c.transfers);
    if (c.result == 1) {
      for (int i = 0; i < 5; ++i) EXPECT_EQ(buffer[i], 0x90 + i) << "byte " << i;
    } else {
      for (uint8_t b : buffer) EXPECT_EQ(b, 0xEE) << "the buffer was written after a failed write phase";
    }
  }
}

TEST_F(HardwareTransfers, SubAddressReadOfAnAbsentDeviceFails) {
  uint8_t buffer[2] = {0xEE, 0xEE};
  EXPECT_EQ(I2c().Mp_WrRdMultiIIC(0x50, 0x00, buffer, 2), 0);
  std::vector<SimI2cTransfer> t = Transfers();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].address, 0x50u);
  EXPECT_EQ(t[1].address, 0x50u);
}

}  // namespace
