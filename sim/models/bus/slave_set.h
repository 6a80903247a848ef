#pragma once
// The devices attached to the bus, found by address byte.
#include <stdint.h>

#include <vector>

#include "i2c_slave.h"

namespace sim::bus {

class SlaveSet {
 public:
  void Attach(I2cSlave* slave) { slaves_.push_back(slave); }
  // The device answering this address byte (either direction), or null.
  I2cSlave* Find(uint8_t addressByte) const;

 private:
  std::vector<I2cSlave*> slaves_;
};

}  // namespace sim::bus
