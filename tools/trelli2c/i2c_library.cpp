#include "i2c_library.h"

namespace trelli2c {
using i2cview::ReadAddress;
using i2cview::WriteAddress;

I2cLibrary::~I2cLibrary() {
  if (module_) FreeLibrary(module_);
}

bool I2cLibrary::Load(std::string* error) {
  module_ = LoadLibraryA(i2cview::kLibraryFile);
  if (!module_) {
    *error = "cannot load I2C.dll (error " + std::to_string(GetLastError()) + "); it needs the card's Hal.dll";
    return false;
  }
  const char* missing = i2cview::BindI2cExports(
      [this](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }, &exports_);
  if (missing) *error = std::string("I2C.dll lacks ") + missing;
  return missing == nullptr;
}

bool I2cLibrary::UseGpio(std::string* error) {
  if (exports_.GPIO_InitI2C() != 1) {
    *error = "GPIO_InitI2C failed: the driver refused a line or register call";
    return false;
  }
  gpio_ = true;
  return true;
}

// A one-byte read, as i2cdetect -r does: safe for memories, which a quick write could disturb.
bool I2cLibrary::Probe(int address) {
  uint8_t byte = 0;
  return gpio_ ? exports_.GPIO_DirectReadI2C(ReadAddress(address), &byte, 1) == 1
               : exports_.Mp_DirectReadIIC(ReadAddress(address), &byte, 1) == 1;
}

bool I2cLibrary::ReadRegisters(int address, uint8_t first, uint8_t* buffer, uint32_t count) {
  return gpio_ ? exports_.GPIO_ReadI2C(WriteAddress(address), first, buffer, count) == 1
               : exports_.Mp_WrRdMultiIIC(WriteAddress(address), first, buffer, count) == 1;
}

bool I2cLibrary::WriteRegister(int address, uint8_t reg, uint8_t value) {
  if (gpio_) return exports_.GPIO_WriteI2C(WriteAddress(address), reg, &value, 1) == 1;
  uint8_t message[2] = {reg, value};
  return exports_.Mp_WriteToIIC(WriteAddress(address), message, 2) == 1;
}

}  // namespace trelli2c
