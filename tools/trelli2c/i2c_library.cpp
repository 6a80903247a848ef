#include "i2c_library.h"

namespace trelli2c {
using common::views::i2c_library::ReadAddress;
using common::views::i2c_library::WriteAddress;

namespace {

// I2C.dll fails to load when the card's Hal.dll is missing (not found) and when the Hal.dll
// found is the platform's own (its start-up refuses it): to the user both are one fault.
std::string LoadFailure(DWORD error) {
  char found[MAX_PATH];
  if (!SearchPathA(nullptr, common::views::i2c_library::kLibraryFile, nullptr, MAX_PATH, found, nullptr)) {
    return "cannot load I2C.dll: it is not beside trelli2c.exe nor on the PATH";
  }
  if (error == ERROR_MOD_NOT_FOUND || error == ERROR_DLL_INIT_FAILED) {
    return "cannot load I2C.dll: the card's Hal.dll is not there (it comes with the card's driver and "
           "belongs beside trelli2c.exe: the system folder's own hal.dll, found before the PATH, is not the card's)";
  }
  return "cannot load I2C.dll (error " + std::to_string(error) + ")";
}

}  // namespace

I2cLibrary::~I2cLibrary() {
  if (module_) FreeLibrary(module_);
}

bool I2cLibrary::Load(std::string* error) {
  module_ = LoadLibraryA(common::views::i2c_library::kLibraryFile);
  if (!module_) {
    *error = LoadFailure(GetLastError());
    return false;
  }
  const char* missing = common::views::i2c_library::BindI2cExports(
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
  return ReadCurrent(address, &byte);
}

bool I2cLibrary::ReadCurrent(int address, uint8_t* value) {
  return gpio_ ? exports_.GPIO_DirectReadI2C(ReadAddress(address), value, 1) == 1
               : exports_.Mp_DirectReadIIC(ReadAddress(address), value, 1) == 1;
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
