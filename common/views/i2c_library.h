#pragma once
// I2C.dll as a client program sees it: its eight exports, each declared the way a client
// declares them (stdcall, 32-bit arguments, 1 for success), bound by name.
#include <cstdint>
#include <type_traits>

#include "common/views/stdcall.h"

namespace common::views::i2c_library {

constexpr const char kLibraryFile[] = "I2C.dll";

typedef int32_t(VIEW_STDCALL* TransferFn)(uint32_t address, uint8_t* buffer, uint32_t count);
typedef int32_t(VIEW_STDCALL* SubAddressFn)(uint32_t address, uint32_t subAddress, uint8_t* buffer, uint32_t count);
typedef int32_t(VIEW_STDCALL* WriteFn)(uint32_t address, const uint8_t* data, uint32_t count);
typedef int32_t(VIEW_STDCALL* SubAddressWriteFn)(uint32_t address, uint32_t subAddress, const uint8_t* data,
                                                 uint32_t count);
typedef int32_t(VIEW_STDCALL* InitFn)();

struct I2cExports {
  TransferFn Mp_WriteToIIC;
  TransferFn Mp_DirectReadIIC;
  SubAddressFn Mp_WrRdMultiIIC;
  InitFn GPIO_InitI2C;
  SubAddressWriteFn GPIO_WriteI2C;
  SubAddressFn GPIO_ReadI2C;
  WriteFn GPIO_DirectWriteI2C;
  TransferFn GPIO_DirectReadI2C;
};

// Fills every entry through lookup(name), a GetProcAddress on the loaded library; returns the
// name of the first export it lacks, or nullptr when all eight are there.
template <typename Lookup>
const char* BindI2cExports(Lookup lookup, I2cExports* out) {
  const char* missing = nullptr;
  auto bind = [&](const char* name, auto* slot) {
    void* p = lookup(name);
    if (!p && !missing) missing = name;
    *slot = reinterpret_cast<std::remove_pointer_t<decltype(slot)>>(p);
  };
  bind("Mp_WriteToIIC", &out->Mp_WriteToIIC);
  bind("Mp_DirectReadIIC", &out->Mp_DirectReadIIC);
  bind("Mp_WrRdMultiIIC", &out->Mp_WrRdMultiIIC);
  bind("GPIO_InitI2C", &out->GPIO_InitI2C);
  bind("GPIO_WriteI2C", &out->GPIO_WriteI2C);
  bind("GPIO_ReadI2C", &out->GPIO_ReadI2C);
  bind("GPIO_DirectWriteI2C", &out->GPIO_DirectWriteI2C);
  bind("GPIO_DirectReadI2C", &out->GPIO_DirectReadI2C);
  return missing;
}

// The address byte of a 7-bit address, direction in bit 0.
constexpr uint32_t WriteAddress(int address) { return static_cast<uint32_t>(address << 1); }
constexpr uint32_t ReadAddress(int address) { return static_cast<uint32_t>((address << 1) | 1); }

}  // namespace common::views::i2c_library
