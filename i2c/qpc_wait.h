#pragma once
// WaitMicroseconds on the system's high-resolution performance counter.
#include <stdint.h>

namespace i2c {

void WaitMicroseconds(uint32_t count);

}  // namespace i2c
