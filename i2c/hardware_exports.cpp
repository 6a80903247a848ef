// Transfers through the driver's hardware I2C, each attempt after a 500-microsecond wait.
#include "bus_lock.h"
#include "i2c/core/address_byte.h"
#include "exports.h"
#include "hal_buses.h"
#include "qpc_wait.h"

using i2c::BusHold;

namespace {

// One transfer on the driver's bus and the performance counter, the bus held throughout.
int32_t HeldTransfer(uint8_t addressByte, uint8_t* buffer, uint32_t count, uint16_t attempts) {
  BusHold hold;
  if (!hold.held()) return 0;
  i2c::HalHardwareBus bus;
  i2c::QpcCounter counter;
  return i2c::TransferWithAttempts(bus, counter, addressByte, buffer, count, attempts);
}

}  // namespace

extern "C" {

int32_t __stdcall Mp_WriteToIIC(uint32_t address, uint8_t* data, uint32_t count) {
  return HeldTransfer(i2c::WriteAddress(address), data, count, i2c::kWriteAttempts);
}

int32_t __stdcall Mp_DirectReadIIC(uint32_t address, uint8_t* buffer, uint32_t count) {
  return HeldTransfer(i2c::ReadAddress(address), buffer, count, i2c::kReadAttempts);
}

// The outer hold keeps every other user off the bus between the write and the read; the two
// inner exports take the lock once more each.
int32_t __stdcall Mp_WrRdMultiIIC(uint32_t address, uint32_t subAddress, uint8_t* buffer, uint32_t count) {
  uint8_t message[1] = {static_cast<uint8_t>(subAddress)};
  BusHold hold;
  if (!hold.held()) return 0;
  if (Mp_WriteToIIC(address, message, 1) != 1) return 0;
  return Mp_DirectReadIIC(address, buffer, count);
}

}  // extern "C"
