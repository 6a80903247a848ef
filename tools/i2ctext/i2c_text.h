#pragma once
// The text forms trelli2c shares with i2c-tools: 7-bit addresses, bytes and register ranges
// on the command line, the detect grid and the dump table; and the EEPROM image file that
// backup writes and restore reads.
#include <cstdint>
#include <string>

namespace tools::i2ctext {

constexpr int kFirstProbeAddress = 0x03;
constexpr int kLastProbeAddress = 0x77;

// "0x50", "80" or "0120" as i2c-tools read them (0x hex, a leading 0 octal: "010" is eight,
// else decimal) within [low, high].
bool ParseByteArgument(const std::string& text, unsigned long low, unsigned long high, uint8_t* out);

// i2cdump's -r FIRST-LAST: two bytes, FIRST not above LAST; false with what is wrong.
bool ParseRegisterRange(const std::string& text, uint8_t* first, uint8_t* last, std::string* error);

// The i2cdetect grid of addresses first..last, the others blank; answered(address) says
// whether a 7-bit address acknowledged.
std::string DetectGrid(bool (*answered)(void* context, int address), void* context, int first = kFirstProbeAddress,
                       int last = kLastProbeAddress);

// The i2cdump table of registers first..last (the rows that hold them; cells outside the
// range blank); a row that could not be read shows as XX.
std::string DumpTable(const uint8_t bytes[256], const bool rowRead[16], uint8_t first = 0, uint8_t last = 0xFF);

// An EEPROM image: 256 bytes as hexadecimal pairs, 16 to a line, after a comment line; the
// simulated card's contents file has the same form.
std::string EepromImageText(const uint8_t bytes[256], const std::string& comment);

// Reads an image: white-space separated pairs, '#' to the line end a comment, exactly 256
// bytes; false with what is wrong and on which line.
bool ParseEepromImage(const std::string& text, uint8_t bytes[256], std::string* error);

}  // namespace tools::i2ctext
