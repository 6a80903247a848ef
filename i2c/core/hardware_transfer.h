#pragma once
// The driver's hardware I2C transfer, tried a fixed number of times, each attempt after a
// 500-microsecond wait.
#include <stdint.h>

#include "microsecond_wait.h"

namespace i2c {

constexpr uint16_t kWriteAttempts = 2;
constexpr uint16_t kReadAttempts = 2;
constexpr uint32_t kAttemptWaitMicroseconds = 500;

class HardwareBus {
 public:
  // One complete transfer in the direction of bit 0 of addressByte; non-zero on success.
  virtual int32_t Transfer(uint8_t addressByte, void* buffer, uint32_t count) = 0;

 protected:
  ~HardwareBus() = default;
};

// 1 as soon as an attempt succeeds, 0 when every attempt failed or none was allowed. The
// waits run on counter.
int32_t TransferWithAttempts(HardwareBus& bus, PerformanceCounter& counter, uint8_t addressByte, void* buffer,
                             uint32_t count, uint16_t attempts);

}  // namespace i2c
