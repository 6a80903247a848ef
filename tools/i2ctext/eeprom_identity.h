#pragma once
// What the card's 24C02 EEPROM (0xA0 on the I2C bus) says of the card: its tag at 0x00, its
// serial number from 0x08, its MAC address at 0x20.
#include <cstdint>
#include <string>

namespace tools::i2ctext {

constexpr int kEepromAddress7Bit = 0x50;
constexpr int kIdentityBytes = 0x26;  // through the MAC's last byte

struct EepromIdentity {
  std::string tag;     // printable bytes only; empty when the field is blank (0xFF or 0x00)
  std::string serial;
  std::string mac;     // "02:4b:54:00:00:2a"; empty when all 0xFF
};

EepromIdentity ReadEepromIdentity(const uint8_t bytes[kIdentityBytes]);

}  // namespace tools::i2ctext
