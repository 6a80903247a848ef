#pragma once
// The text forms trelli2c shares with i2c-tools: 7-bit addresses and bytes on the command
// line, the detect grid and the dump table.
#include <cstdint>
#include <string>

namespace hostcore {

constexpr int kFirstProbeAddress = 0x03;
constexpr int kLastProbeAddress = 0x77;

// "0x50", "80" or "0120" within [low, high].
bool ParseByteArgument(const std::string& text, unsigned long low, unsigned long high, uint8_t* out);

// The i2cdetect grid; answered(address) says whether a 7-bit address acknowledged.
std::string DetectGrid(bool (*answered)(void* context, int address), void* context);

// The i2cdump table of 256 bytes; a row that could not be read shows as XX.
std::string DumpTable(const uint8_t bytes[256], const bool rowRead[16]);

}  // namespace hostcore
