#pragma once
// The driver's hardware I2C transfer: one whole transfer against the attached devices, with
// results a test can script and a record of every call.
#include <stdint.h>

#include <vector>

#include "slave_set.h"

namespace sim::bus {

struct TransferRecord {
  uint8_t address;     // the address byte as given, direction in bit 0
  uint32_t count;
  int32_t firstByte;   // a write's first byte at the time of the call, else -1
  int32_t result;
  int64_t stamp;       // the caller's clock at the call
};

class HardwareI2c {
 public:
  explicit HardwareI2c(const SlaveSet& slaves) : slaves_(slaves) {}
  void Reset();
  // The next n calls fail without reaching the bus.
  void FailNext(uint32_t n) { failuresLeft_ = n; }
  // 1 when a device answered the address and acknowledged every byte written to it.
  int32_t Transfer(uint8_t address, uint8_t* buffer, uint32_t count, int64_t stamp);
  const std::vector<TransferRecord>& Records() const { return records_; }

 private:
  int32_t RunOnBus(uint8_t address, uint8_t* buffer, uint32_t count);

  const SlaveSet& slaves_;
  uint32_t failuresLeft_ = 0;
  std::vector<TransferRecord> records_;
};

}  // namespace sim::bus
