#include "bus_session.h"

#include <stdio.h>

#include <string>

#include "common/program_text.h"

namespace trelli2c {

bool OpenBus(const Arguments& a, I2cLibrary& i2c) {
  std::string error;
  if (!i2c.Load(&error) || (a.gpio && !i2c.UseGpio(&error))) {
    common::Print(stderr, "trelli2c: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool ReadAll(I2cLibrary& i2c, int address, uint8_t bytes[256], bool rowRead[16]) {
  bool any = false;
  for (int row = 0; row < 16; ++row) {
    rowRead[row] = i2c.ReadRegisters(address, static_cast<uint8_t>(row * 16), bytes + row * 16, 16);
    any |= rowRead[row];
  }
  return any;
}

}  // namespace trelli2c
