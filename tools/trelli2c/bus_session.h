#pragma once
// The bus a command runs on: I2C.dll loaded and the road chosen, or the message and exit code.
#include "commands.h"
#include "i2c_library.h"

namespace trelli2c {

// False (with the message printed) when I2C.dll or its GPIO road cannot be had.
bool OpenBus(const Arguments& a, I2cLibrary& i2c);

// Registers 0x00-0xff in rows of 16, each row read once; false when no row answered.
bool ReadAll(I2cLibrary& i2c, int address, uint8_t bytes[256], bool rowRead[16]);

}  // namespace trelli2c
