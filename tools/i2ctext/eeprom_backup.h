#pragma once
// An EEPROM's backup as trelli2c writes it: the image of i2c_text.h, with the address it was
// read from and a CRC-32 of its 256 bytes on comment lines of their own, so that any reader
// of the plain image (the simulated card's contents file) still reads it, and restore can
// tell another device's backup, or a damaged one, before the bus is touched.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tools::i2ctext {

struct EepromBackup {
  uint8_t bytes[256] = {};
  int address = -1;  // the 7-bit address it was read from; -1 when the file does not say
  bool hasChecksum = false;
  uint32_t checksum = 0;
};

// zip's CRC-32, so that the line can be checked with any tool that has it.
uint32_t Crc32(const uint8_t* data, size_t length);

std::string EepromBackupText(const uint8_t bytes[256], int address);

// The bytes as ParseEepromImage reads them, and the address and checksum lines when present;
// false with what is wrong and on which line.
bool ParseEepromBackup(const std::string& text, EepromBackup* backup, std::string* error);

// Why the backup may not be written to the device at address, or "" when it may. A checksum
// that does not match always refuses (the file changed since it was made); another device's
// backup, or a file that does not say its device or carries no checksum, only without force.
std::string RestoreRefusal(const EepromBackup& backup, int address, bool force);

}  // namespace tools::i2ctext
