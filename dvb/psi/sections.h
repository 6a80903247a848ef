#pragma once
// A whole table as it travels: its sections in section_number order, each whole, CRC included.
#include <cstdint>
#include <vector>

namespace dvb::psi {

using Sections = std::vector<std::vector<uint8_t>>;

}  // namespace dvb::psi
