#pragma once
// An I2C address byte: bits 7 to 1 the device, bit 0 the direction. Callers may give either
// form; every transfer forces the direction bit itself.
#include <stdint.h>

namespace i2c {

constexpr uint8_t WriteAddress(uint32_t address) { return static_cast<uint8_t>(address & 0xFE); }
constexpr uint8_t ReadAddress(uint32_t address) { return static_cast<uint8_t>((address & 0xFF) | 0x01); }

}  // namespace i2c
