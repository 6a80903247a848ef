// Transfers bit-banged over the driver's GPIO lines 13 (SDA) and 14 (SCL).
#include "bus_lock.h"
#include "i2c/core/bit_bang_master.h"
#include "exports.h"
#include "hal_buses.h"

using i2c::BusHold;

namespace {

// One object serves all calls: it holds no data, and the bus hold keeps transfers from
// interleaving.
i2c::HalGpioLines lines;

// The master keeps only a reference to lines, so no state passes from one call to the next.
i2c::BitBangMaster Master() { return i2c::BitBangMaster(lines); }

}  // namespace

extern "C" {

int32_t __stdcall GPIO_InitI2C() {
  BusHold hold;
  if (!hold.held()) return 0;
  return Master().InitLines();
}

int32_t __stdcall GPIO_WriteI2C(uint32_t address, uint32_t subAddress, const uint8_t* data, uint32_t count) {
  BusHold hold;
  if (!hold.held()) return 0;
  // hold is released only after Write has returned, so the closing stop is still under the lock.
  return Master().Write(address, static_cast<uint8_t>(subAddress), data, count);
}

int32_t __stdcall GPIO_ReadI2C(uint32_t address, uint32_t subAddress, uint8_t* buffer, uint32_t count) {
  BusHold hold;
  if (!hold.held()) return 0;
  return Master().Read(address, static_cast<uint8_t>(subAddress), buffer, count);
}

int32_t __stdcall GPIO_DirectWriteI2C(uint32_t address, const uint8_t* data, uint32_t count) {
  BusHold hold;
  if (!hold.held()) return 0;
  return Master().DirectWrite(address, data, count);
}

// Once the address is acknowledged the result is 1, whatever arrives: a byte whose samples the
// driver leaves unfilled reads as 0xFF.
int32_t __stdcall GPIO_DirectReadI2C(uint32_t address, uint8_t* buffer, uint32_t count) {
  BusHold hold;
  if (!hold.held()) return 0;
  return Master().DirectRead(address, buffer, count);
}

}  // extern "C"
