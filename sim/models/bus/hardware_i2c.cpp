/*
 * Runs a transfer byte by byte against the addressed device, or uses up one scripted failure
 * instead, and appends a record either way.
 */
#include "hardware_i2c.h"

namespace sim::bus {

void HardwareI2c::Reset() {
  failuresLeft_ = 0;
  records_.clear();
}

int32_t HardwareI2c::Transfer(uint8_t address, uint8_t* buffer, uint32_t count, int64_t stamp) {
  TransferRecord r{address, count, -1, 0, stamp};
  // Taken before the transfer, and only for a write (bit 0 clear) with at least one byte, so an
  // empty transfer never reads the buffer here.
  if ((address & 1) == 0 && count > 0) r.firstByte = buffer[0];
  if (failuresLeft_ > 0) {
    --failuresLeft_;
  } else {
    r.result = RunOnBus(address, buffer, count);
  }
  records_.push_back(r);
  return r.result;
}

int32_t HardwareI2c::RunOnBus(uint8_t address, uint8_t* buffer, uint32_t count) {
  I2cSlave* slave = slaves_.Find(address);
  if (!slave) return 0;
  const bool read = (address & 1) != 0;
  slave->Begin(read);
  bool acked = true;
  for (uint32_t i = 0; i < count; ++i) {
    if (read)
      buffer[i] = slave->ReadByte();
    else
      acked = slave->WriteByte(buffer[i]) && acked;
  }
  return acked ? 1 : 0;
}

}  // namespace sim::bus
