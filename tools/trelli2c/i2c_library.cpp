#include "i2c_library.h"

namespace trelli2c {
namespace {

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn* slot, std::string* error) {
  *slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (!*slot) *error = std::string("I2C.dll lacks ") + name;
  return *slot != nullptr;
}

uint32_t WriteByte(int address) { return static_cast<uint32_t>(address << 1); }
uint32_t ReadByte(int address) { return static_cast<uint32_t>((address << 1) | 1); }

}  // namespace

I2cLibrary::~I2cLibrary() {
  if (module_) FreeLibrary(module_);
}

bool I2cLibrary::Load(std::string* error) {
  module_ = LoadLibraryA("I2C.dll");
  if (!module_) {
    *error = "cannot load I2C.dll (error " + std::to_string(GetLastError()) + "); it needs the card's Hal.dll";
    return false;
  }
  return Bind(module_, "Mp_WriteToIIC", &writeToIic_, error) &&
         Bind(module_, "Mp_DirectReadIIC", &directReadIic_, error) &&
         Bind(module_, "Mp_WrRdMultiIIC", &wrRdMultiIic_, error) &&
         Bind(module_, "GPIO_InitI2C", &gpioInit_, error) && Bind(module_, "GPIO_WriteI2C", &gpioWrite_, error) &&
         Bind(module_, "GPIO_ReadI2C", &gpioRead_, error) &&
         Bind(module_, "GPIO_DirectReadI2C", &gpioDirectRead_, error);
}

bool I2cLibrary::UseGpio(std::string* error) {
  if (gpioInit_() != 1) {
    *error = "GPIO_InitI2C failed: the driver refused a line or register call";
    return false;
  }
  gpio_ = true;
  return true;
}

// A one-byte read, as i2cdetect -r does: safe for memories, which a quick write could disturb.
bool I2cLibrary::Probe(int address) {
  uint8_t byte = 0;
  return gpio_ ? gpioDirectRead_(ReadByte(address), &byte, 1) == 1 : directReadIic_(ReadByte(address), &byte, 1) == 1;
}

bool I2cLibrary::ReadRegisters(int address, uint8_t first, uint8_t* buffer, uint32_t count) {
  return gpio_ ? gpioRead_(WriteByte(address), first, buffer, count) == 1
               : wrRdMultiIic_(WriteByte(address), first, buffer, count) == 1;
}

bool I2cLibrary::WriteRegister(int address, uint8_t reg, uint8_t value) {
  if (gpio_) return gpioWrite_(WriteByte(address), reg, &value, 1) == 1;
  uint8_t message[2] = {reg, value};
  return writeToIic_(WriteByte(address), message, 2) == 1;
}

}  // namespace trelli2c
