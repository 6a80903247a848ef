#include "dvb/psi/crc.h"

#include <array>

namespace dvb::psi {
namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7;
constexpr size_t kSlices = 8;

using Steps = std::array<std::array<uint32_t, 256>, kSlices>;

// steps[0]: what each byte value does to the CRC's top byte, so that a section is taken a byte
// at a time; steps[k]: the same byte followed by k zero bytes, so that eight bytes are taken
// at once by eight independent look-ups.
constexpr Steps ByteSteps() {
  Steps steps{};
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000) ? (crc << 1) ^ kPolynomial : crc << 1;
    steps[0][byte] = crc;
  }
  for (size_t k = 1; k < kSlices; ++k) {
    for (uint32_t byte = 0; byte < 256; ++byte) {
      const uint32_t before = steps[k - 1][byte];
      steps[k][byte] = (before << 8) ^ steps[0][before >> 24];
    }
  }
  return steps;
}

constexpr Steps kSteps = ByteSteps();

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

uint32_t SectionCrc32(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFF;
  for (; length >= kSlices; data += kSlices, length -= kSlices) {
    const uint32_t high = crc ^ BigEndian32(data);
    crc = kSteps[7][high >> 24] ^ kSteps[6][(high >> 16) & 0xFF] ^ kSteps[5][(high >> 8) & 0xFF] ^
          kSteps[4][high & 0xFF] ^ kSteps[3][data[4]] ^ kSteps[2][data[5]] ^ kSteps[1][data[6]] ^ kSteps[0][data[7]];
  }
  for (size_t i = 0; i < length; ++i) crc = (crc << 8) ^ kSteps[0][(crc >> 24) ^ data[i]];
  return crc;
}

}  // namespace dvb::psi
