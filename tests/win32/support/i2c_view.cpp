#include "i2c_view.h"

#include <stdio.h>
#include <stdlib.h>

namespace client {
namespace {

template <typename Fn>
void Bind(HMODULE module, const char* name, Fn* slot) {
  FARPROC p = GetProcAddress(module, name);
  if (!p) {
    fprintf(stderr, "I2C.dll lacks %s\n", name);
    abort();
  }
  *slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(p));
}

}  // namespace

I2cLibrary::I2cLibrary() : module_(LoadLibraryA("I2C.dll")), exports_{} {
  if (!module_) {
    fprintf(stderr, "cannot load I2C.dll (error %lu)\n", GetLastError());
    abort();
  }
  Bind(module_, "Mp_WriteToIIC", &exports_.Mp_WriteToIIC);
  Bind(module_, "Mp_DirectReadIIC", &exports_.Mp_DirectReadIIC);
  Bind(module_, "Mp_WrRdMultiIIC", &exports_.Mp_WrRdMultiIIC);
  Bind(module_, "GPIO_InitI2C", &exports_.GPIO_InitI2C);
  Bind(module_, "GPIO_WriteI2C", &exports_.GPIO_WriteI2C);
  Bind(module_, "GPIO_ReadI2C", &exports_.GPIO_ReadI2C);
  Bind(module_, "GPIO_DirectWriteI2C", &exports_.GPIO_DirectWriteI2C);
  Bind(module_, "GPIO_DirectReadI2C", &exports_.GPIO_DirectReadI2C);
}

I2cLibrary::~I2cLibrary() { FreeLibrary(module_); }

}  // namespace client
