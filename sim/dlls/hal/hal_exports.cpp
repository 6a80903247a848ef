// Our stand-in for the card's Hal.dll: the named entry points the plug-in binds, each
// forwarded to the simulated card. Which names are exported is chosen by the .def file, so
// that a build can lack any one of them.
#include <stdint.h>

#include "sim/dlls/card/sim_card.h"

extern "C" {

int32_t __stdcall HalOpenDevice() { return SimHal_OpenDevice(); }
int32_t __stdcall HalExitDevice() { return SimHal_ExitDevice(); }
int32_t __stdcall HalRegIRkeyCallback(void* callback, uint32_t a, uint32_t b) {
  return SimHal_RegIRkeyCallback(callback, a, b);
}
int32_t __stdcall HalUnregIRkeyCallback() { return SimHal_UnregIRkeyCallback(); }
int32_t __stdcall HalSetTSPassMode(uint32_t mode) { return SimHal_SetTSPassMode(mode); }

}  // extern "C"

// The I2C bus: bound by ordinal only, their names are ours.
extern "C" {

int32_t __stdcall HalI2cTransfer(uint32_t address, void* buffer, uint32_t count) {
  return SimHal_I2cTransfer(address, buffer, count);
}
int32_t __stdcall HalSetGpioDirection(uint32_t line, uint32_t direction) {
  return SimHal_SetGpioDirection(line, direction);
}
int32_t __stdcall HalDriveGpio(uint32_t line, uint32_t level) { return SimHal_DriveGpio(line, level); }
int32_t __stdcall HalReadGpio(uint32_t line, uint8_t* level) { return SimHal_ReadGpio(line, level); }
int32_t __stdcall HalWriteRegister(uint32_t reg, uint32_t value) { return SimHal_WriteRegister(reg, value); }
int32_t __stdcall HalReadRegister(uint32_t reg, uint32_t* value) { return SimHal_ReadRegister(reg, value); }

}  // extern "C"
