#pragma once
// The card driver's pin and register operations, as the bit-banged master sees them.
#include <stdint.h>

namespace i2c {

// The two GPIO lines of the bus and the register whose bit 7 the set-up clears.
constexpr uint32_t kSdaLine = 13;
constexpr uint32_t kSclLine = 14;
constexpr uint32_t kLineModeRegister = 24;

constexpr uint32_t kLineOutput = 0;
constexpr uint32_t kLineInput = 1;

// Each call returns the driver's result; bit 0 set means success.
class GpioLines {
 public:
  virtual int32_t SetDirection(uint32_t line, uint32_t direction) = 0;
  virtual int32_t Drive(uint32_t line, uint32_t level) = 0;
  // Fills *level with 0 or 1; may leave it untouched on failure.
  virtual int32_t Sample(uint32_t line, uint8_t* level) = 0;
  virtual int32_t WriteRegister(uint32_t reg, uint32_t value) = 0;
  virtual int32_t ReadRegister(uint32_t reg, uint32_t* value) = 0;

 protected:
  ~GpioLines() = default;
};

}  // namespace i2c
