#pragma once
// The CRC that ends every MPEG-2 table section (polynomial 0x04C11DB7, no reflection): a
// section whose CRC, taken over it whole, is not 0 was damaged on the way.
#include <cstddef>
#include <cstdint>

namespace dvb::psi {

uint32_t SectionCrc32(const uint8_t* data, size_t length);

}  // namespace dvb::psi
