/*
 * Repeats a whole transfer until the driver reports success; every retry hands over the same
 * address byte, buffer and count from the start.
 */
#include "hardware_transfer.h"

namespace i2c {

int32_t TransferWithAttempts(HardwareBus& bus, PerformanceCounter& counter, uint8_t addressByte, void* buffer,
                             uint32_t count, uint16_t attempts) {
  uint16_t failed = 0;
  while (failed < attempts) {
    WaitMicroseconds(counter, kAttemptWaitMicroseconds);
    if (bus.Transfer(addressByte, buffer, count) != 0) return 1;
    ++failed;
  }
  return 0;
}

}  // namespace i2c
