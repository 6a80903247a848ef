#pragma once
// The bus a command runs on: I2C.dll loaded and the road chosen, or the message and exit code.
#include "commands.h"
#include "i2c_library.h"

namespace trelli2c {

// Claims the card and opens the bus: ExitCode::kOk, or (with the message printed) kInUse when
// another of our tools is using the card, kLibrary when I2C.dll or its GPIO road cannot be had.
int OpenBus(const Arguments& a, I2cLibrary& i2c);

// Registers 0x00-0xff in rows of 16, each row read once; false when no row answered.
bool ReadAll(I2cLibrary& i2c, int address, uint8_t bytes[256], bool rowRead[16]);

}  // namespace trelli2c
