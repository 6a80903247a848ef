#pragma once
// The card driver's Hal.dll entry points, bound by ordinal when the library loads.
#include <stdint.h>

extern "C" {

__declspec(dllimport) int32_t __stdcall HalI2cTransfer(uint32_t addressByte, void* buffer, uint32_t count);
__declspec(dllimport) int32_t __stdcall HalSetGpioDirection(uint32_t line, uint32_t direction);
__declspec(dllimport) int32_t __stdcall HalDriveGpio(uint32_t line, uint32_t level);
__declspec(dllimport) int32_t __stdcall HalReadGpio(uint32_t line, uint8_t* level);
__declspec(dllimport) int32_t __stdcall HalWriteRegister(uint32_t reg, uint32_t value);
__declspec(dllimport) int32_t __stdcall HalReadRegister(uint32_t reg, uint32_t* value);

}  // extern "C"
