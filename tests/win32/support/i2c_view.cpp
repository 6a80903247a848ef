/*
 * Loads I2C.dll and binds its exports into a table on construction, and unloads it on destruction;
 * a failed load or a missing export ends the program, so tests need no check of their own.
 */
#include "i2c_view.h"

#include <stdio.h>
#include <stdlib.h>

namespace client {

I2cLibrary::I2cLibrary() : module_(LoadLibraryA(common::views::i2c_library::kLibraryFile)), exports_{} {
  if (!module_) {
    fprintf(stderr, "cannot load I2C.dll (error %lu)\n", GetLastError());
    abort();
  }
  const char* missing = common::views::i2c_library::BindI2cExports(
      [this](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }, &exports_);
  if (missing) {
    fprintf(stderr, "I2C.dll lacks %s\n", missing);
    abort();
  }
}

I2cLibrary::~I2cLibrary() { FreeLibrary(module_); }

}  // namespace client
