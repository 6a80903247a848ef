#pragma once
// I2C.dll as a client program sees it: its eight exports, each declared the way a client
// declares them (stdcall, 32-bit arguments), loaded by name with LoadLibrary.
#include <windows.h>

#include <stdint.h>

namespace client {

typedef int32_t(__stdcall* TransferFn)(uint32_t address, uint8_t* buffer, uint32_t count);
typedef int32_t(__stdcall* SubAddressFn)(uint32_t address, uint32_t subAddress, uint8_t* buffer, uint32_t count);
typedef int32_t(__stdcall* InitFn)();

struct I2cExports {
  TransferFn Mp_WriteToIIC;
  TransferFn Mp_DirectReadIIC;
  SubAddressFn Mp_WrRdMultiIIC;
  InitFn GPIO_InitI2C;
  SubAddressFn GPIO_WriteI2C;
  SubAddressFn GPIO_ReadI2C;
  TransferFn GPIO_DirectWriteI2C;
  TransferFn GPIO_DirectReadI2C;
};

// Loads I2C.dll for its lifetime (Hal.dll must already be in place); aborts when it cannot.
class I2cLibrary {
 public:
  I2cLibrary();
  ~I2cLibrary();
  I2cLibrary(const I2cLibrary&) = delete;
  I2cLibrary& operator=(const I2cLibrary&) = delete;
  const I2cExports& operator*() const { return exports_; }
  const I2cExports* operator->() const { return &exports_; }

 private:
  HMODULE module_;
  I2cExports exports_;
};

}  // namespace client
