#pragma once
// A device on the simulated I2C bus, seen one byte at a time. Both roads onto the bus (the
// decoded GPIO lines and the driver's hardware transfer) reach the same devices this way.
#include <stdint.h>

namespace sim::bus {

class I2cSlave {
 public:
  virtual ~I2cSlave() = default;
  // The device's address byte with the direction bit clear.
  virtual uint8_t Address() const = 0;
  // The device was addressed, for reading when read is set.
  virtual void Begin(bool read) = 0;
  // A byte from the master; true when the device acknowledges it.
  virtual bool WriteByte(uint8_t byte) = 0;
  virtual uint8_t ReadByte() = 0;
};

}  // namespace sim::bus
