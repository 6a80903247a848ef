#pragma once
// I2C.dll as any program uses it: loaded by name, its eight stdcall exports, 1 for success.
// Addresses here are 7-bit; the library takes the address byte, direction in bit 0.
#include <windows.h>

#include <stdint.h>

#include <string>

#include "common/views/i2c_library.h"

namespace trelli2c {

class I2cLibrary {
 public:
  ~I2cLibrary();
  bool Load(std::string* error);

  // One road: the driver's hardware transfer, or the bit-banged lines (after GPIO_InitI2C).
  bool UseGpio(std::string* error);
  bool Probe(int address);
  // One byte with no register sent: a memory's current address, which the read moves on.
  bool ReadCurrent(int address, uint8_t* value);
  bool ReadRegisters(int address, uint8_t firstRegister, uint8_t* buffer, uint32_t count);
  bool WriteRegister(int address, uint8_t reg, uint8_t value);

 private:
  HMODULE module_ = nullptr;
  bool gpio_ = false;
  common::views::i2c_library::I2cExports exports_{};
};

}  // namespace trelli2c
