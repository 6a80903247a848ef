#include "dvb/psi/crc.h"

#include <array>

namespace dvb::psi {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;

// What each byte value does to the CRC's top byte, so that a section is taken a byte at a time.
constexpr std::array<uint32_t, 256> ByteSteps() {
  std::array<uint32_t, 256> steps{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) ? (crc << 1) ^ kPolynomial : crc << 1;
    steps[byte] = crc;
  }
  return steps;
}

constexpr std::array<uint32_t, 256> kByteSteps = ByteSteps();

}  // namespace

uint32_t SectionCrc32(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < length; ++i) crc = (crc << 8) ^ kByteSteps[(crc >> 24) ^ data[i]];
  return crc;
}

}  // namespace dvb::psi
