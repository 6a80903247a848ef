/*
 * Forwards each virtual call of the bit-banged master and of the retry loop to a single driver
 * ordinal, passing the driver's result back uninterpreted, so the core code can work without
 * naming Hal.dll.
 */
#include "hal_buses.h"

#include "hal_ordinals.h"

namespace i2c {

int32_t HalGpioLines::SetDirection(uint32_t line, uint32_t direction) { return HalSetGpioDirection(line, direction); }
int32_t HalGpioLines::Drive(uint32_t line, uint32_t level) { return HalDriveGpio(line, level); }
int32_t HalGpioLines::Sample(uint32_t line, uint8_t* level) { return HalReadGpio(line, level); }
int32_t HalGpioLines::WriteRegister(uint32_t reg, uint32_t value) { return HalWriteRegister(reg, value); }
int32_t HalGpioLines::ReadRegister(uint32_t reg, uint32_t* value) { return HalReadRegister(reg, value); }

int32_t HalHardwareBus::Transfer(uint8_t addressByte, void* buffer, uint32_t count) {
  return HalI2cTransfer(addressByte, buffer, count);
}

}  // namespace i2c
