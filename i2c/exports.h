/*
 * Declares two families of transfers on the same bus: the Mp_ calls use the driver's hardware
 * transfer, the GPIO_ calls drive the two lines in software. Each call takes the bus lock for
 * itself.
 */
#pragma once
// The library's eight exports: 32-bit arguments, stdcall, 1 for success and 0 for failure.
#include <stdint.h>

extern "C" {

int32_t __stdcall Mp_WriteToIIC(uint32_t address, uint8_t* data, uint32_t count);
int32_t __stdcall Mp_DirectReadIIC(uint32_t address, uint8_t* buffer, uint32_t count);
int32_t __stdcall Mp_WrRdMultiIIC(uint32_t address, uint32_t subAddress, uint8_t* buffer, uint32_t count);

int32_t __stdcall GPIO_InitI2C();
// Only the low 8 bits of subAddress are sent: 0x1234 goes out as 0x34.
int32_t __stdcall GPIO_WriteI2C(uint32_t address, uint32_t subAddress, const uint8_t* data, uint32_t count);
int32_t __stdcall GPIO_ReadI2C(uint32_t address, uint32_t subAddress, uint8_t* buffer, uint32_t count);
int32_t __stdcall GPIO_DirectWriteI2C(uint32_t address, const uint8_t* data, uint32_t count);
int32_t __stdcall GPIO_DirectReadI2C(uint32_t address, uint8_t* buffer, uint32_t count);

}  // extern "C"
