#pragma once
// I2C bus master in software over two GPIO lines: every line change is one driver call and
// there is no delay between them. The caller holds the bus lock around each transfer.
#include <stdint.h>

#include "gpio_lines.h"

namespace i2c {

// I2cAcknowledge codes.
constexpr uint8_t kReadAcknowledge = 0xFF;
constexpr uint8_t kSendAcknowledge = 0;
constexpr uint8_t kSendNotAcknowledge = 1;

class BitBangMaster {
 public:
  explicit BitBangMaster(GpioLines& lines) : lines_(lines) {}

  // Each returns 1 or 0, as the export of the same purpose does.
  int32_t InitLines();
  int32_t Write(uint32_t address, uint8_t subAddress, const uint8_t* data, uint32_t count);
  int32_t Read(uint32_t address, uint8_t subAddress, uint8_t* buffer, uint32_t count);
  int32_t DirectWrite(uint32_t address, const uint8_t* data, uint32_t count);
  int32_t DirectRead(uint32_t address, uint8_t* buffer, uint32_t count);

 private:
  void I2cBitDelay();
  void I2cClockPulse();
  void I2cStart();
  void I2cStop();
  void I2cSendByte(uint8_t byte);
  // kReadAcknowledge: returns 0 when the device acknowledged. Otherwise sends the code, returns 1.
  uint8_t I2cAcknowledge(uint8_t code);
  uint8_t I2cReceiveByte(bool last);
  // Sends one byte and reads its acknowledge; 0 when acknowledged.
  uint8_t SendAndCheck(uint8_t byte);
  // A start and the address byte; false, after a stop, when no device acknowledged it.
  bool StartWithAddress(uint8_t addressByte);
  // Stores count received bytes, the last one followed by a not-acknowledge.
  void ReceiveInto(uint8_t* buffer, uint32_t count);

  GpioLines& lines_;
};

}  // namespace i2c
