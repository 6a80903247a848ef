/*
 * Scans in attach order, so of devices sharing an address the first attached answers.
 */
#include "slave_set.h"

namespace sim::bus {

I2cSlave* SlaveSet::Find(uint8_t addressByte) const {
  for (I2cSlave* s : slaves_)
    if (s->Address() == (addressByte & 0xFE)) return s;
  return nullptr;
}

}  // namespace sim::bus
