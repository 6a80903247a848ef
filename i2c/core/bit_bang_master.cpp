#include "bit_bang_master.h"

#include "address_byte.h"

namespace i2c {

// No minimum time between line changes: the driver calls set the bus clock.
void BitBangMaster::I2cBitDelay() {}

void BitBangMaster::I2cClockPulse() {
  lines_.Drive(kSclLine, 1);
  I2cBitDelay();
  lines_.Drive(kSclLine, 0);
  I2cBitDelay();
}

// Also the repeated start. Leaves both lines low.
void BitBangMaster::I2cStart() {
  lines_.Drive(kSdaLine, 1);
  lines_.Drive(kSclLine, 1);
  I2cBitDelay();
  lines_.Drive(kSdaLine, 0);
  I2cBitDelay();
  lines_.Drive(kSclLine, 0);
  I2cBitDelay();
}

// Leaves both lines high.
void BitBangMaster::I2cStop() {
  lines_.Drive(kSdaLine, 0);
  lines_.Drive(kSclLine, 1);
  I2cBitDelay();
  lines_.Drive(kSdaLine, 1);
  I2cBitDelay();
}

void BitBangMaster::I2cSendByte(uint8_t byte) {
  for (int bit = 7; bit >= 0; --bit) {
    lines_.Drive(kSdaLine, (byte >> bit) & 1);
    I2cClockPulse();
  }
}

uint8_t BitBangMaster::I2cAcknowledge(uint8_t code) {
  if (code != kReadAcknowledge) {
    lines_.Drive(kSdaLine, code);
    I2cClockPulse();
    return 1;
  }
  lines_.Drive(kSdaLine, 1);
  lines_.SetDirection(kSdaLine, kLineInput);
  I2cBitDelay();
  // Sampled while SCL is still low; a sample the driver leaves unfilled reads as missing.
  uint8_t level = 1;
  lines_.Sample(kSdaLine, &level);
  I2cClockPulse();
  lines_.SetDirection(kSdaLine, kLineOutput);
  return level;
}

uint8_t BitBangMaster::I2cReceiveByte(bool last) {
  lines_.SetDirection(kSdaLine, kLineInput);
  uint8_t byte = 0;
  for (int bit = 7; bit >= 0; --bit) {
    // Each bit is sampled before its clock pulse. An unfilled sample reads as a released
    // (high) line, and only bit 0 of the level counts, so no bit can spill into another.
    uint8_t level = 1;
    lines_.Sample(kSdaLine, &level);
    I2cClockPulse();
    byte |= static_cast<uint8_t>((level & 1) << bit);
  }
  lines_.SetDirection(kSdaLine, kLineOutput);
  I2cAcknowledge(last ? kSendNotAcknowledge : kSendAcknowledge);
  return byte;
}

uint8_t BitBangMaster::SendAndCheck(uint8_t byte) {
  I2cSendByte(byte);
  return I2cAcknowledge(kReadAcknowledge);
}

void BitBangMaster::ReceiveInto(uint8_t* buffer, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) buffer[i] = I2cReceiveByte(i + 1 >= count);
}

bool BitBangMaster::StartWithAddress(uint8_t addressByte) {
  I2cStart();
  if (SendAndCheck(addressByte) == 0) return true;
  I2cStop();
  return false;
}

int32_t BitBangMaster::InitLines() {
  uint32_t value = 0;
  // A failed call does not stop the ones after it.
  int32_t ok = lines_.ReadRegister(kLineModeRegister, &value) & 1;
  ok &= lines_.WriteRegister(kLineModeRegister, value & ~0x80u);
  ok &= lines_.SetDirection(kSclLine, kLineOutput);
  ok &= lines_.SetDirection(kSdaLine, kLineOutput);
  ok &= lines_.Drive(kSclLine, 1);
  ok &= lines_.Drive(kSdaLine, 1);
  I2cStop();
  return ok & 1;
}

int32_t BitBangMaster::Write(uint32_t address, uint8_t subAddress, const uint8_t* data, uint32_t count) {
  if (!StartWithAddress(WriteAddress(address))) return 0;
  // A missing acknowledge after the address does not end the write: every byte goes out.
  uint8_t missing = SendAndCheck(subAddress);
  for (uint32_t i = 0; i < count; ++i) missing |= SendAndCheck(data[i]);
  I2cStop();
  return missing == 0 ? 1 : 0;
}

int32_t BitBangMaster::DirectWrite(uint32_t address, const uint8_t* data, uint32_t count) {
  if (!StartWithAddress(WriteAddress(address))) return 0;
  uint8_t missing = 0;
  for (uint32_t i = 0; i < count; ++i) missing |= SendAndCheck(data[i]);
  I2cStop();
  return missing == 0 ? 1 : 0;
}

int32_t BitBangMaster::Read(uint32_t address, uint8_t subAddress, uint8_t* buffer, uint32_t count) {
  if (!StartWithAddress(WriteAddress(address))) return 0;
  uint8_t subMissing = SendAndCheck(subAddress);
  I2cStart();
  uint8_t readMissing = SendAndCheck(ReadAddress(address));
  if (subMissing != 0 || readMissing != 0) {
    I2cStop();
    return 0;
  }
  ReceiveInto(buffer, count);
  I2cStop();
  return 1;
}

int32_t BitBangMaster::DirectRead(uint32_t address, uint8_t* buffer, uint32_t count) {
  if (!StartWithAddress(ReadAddress(address))) return 0;
  ReceiveInto(buffer, count);
  I2cStop();
  return 1;
}

}  // namespace i2c
