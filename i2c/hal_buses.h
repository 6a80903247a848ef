#pragma once
// The two roads onto the bus, bound to the driver's ordinals.
#include "i2c/core/gpio_lines.h"
#include "i2c/core/hardware_transfer.h"

namespace i2c {

class HalGpioLines final : public GpioLines {
 public:
  int32_t SetDirection(uint32_t line, uint32_t direction) override;
  int32_t Drive(uint32_t line, uint32_t level) override;
  int32_t Sample(uint32_t line, uint8_t* level) override;
  int32_t WriteRegister(uint32_t reg, uint32_t value) override;
  int32_t ReadRegister(uint32_t reg, uint32_t* value) override;
};

class HalHardwareBus final : public HardwareBus {
 public:
  int32_t Transfer(uint8_t addressByte, void* buffer, uint32_t count) override;
};

}  // namespace i2c
