#pragma once
// A 24C02-like EEPROM: 256 bytes behind a word-address pointer. A write's first byte sets the
// pointer, the rest are stored from there; a read returns bytes from the pointer on. The
// pointer wraps at 256 (no page wrap and no write cycle time).
#include <stdint.h>

#include "i2c_slave.h"

namespace sim::bus {

class Eeprom final : public I2cSlave {
 public:
  explicit Eeprom(uint8_t address) : address_(address) { Erase(); }
  void Erase();
  uint8_t Peek(uint8_t offset) const { return memory_[offset]; }
  void Poke(uint8_t offset, uint8_t value) { memory_[offset] = value; }

  uint8_t Address() const override { return address_; }
  void Begin(bool read) override;
  bool WriteByte(uint8_t byte) override;
  uint8_t ReadByte() override;

 private:
  uint8_t address_;
  uint8_t memory_[256];
  uint8_t pointer_ = 0;
  bool awaitingWordAddress_ = false;
};

}  // namespace sim::bus
