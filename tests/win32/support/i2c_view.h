#pragma once
// I2C.dll loaded by name for a test's lifetime and held through a client's view of it
// (views/i2c_library.h), never through the library's own headers.
#include <windows.h>

#include "common/views/i2c_library.h"

namespace client {

using common::views::i2c_library::I2cExports;

// Loads I2C.dll for its lifetime (Hal.dll must already be in place); aborts when it cannot.
class I2cLibrary {
 public:
  I2cLibrary();
  ~I2cLibrary();
  I2cLibrary(const I2cLibrary&) = delete;
  I2cLibrary& operator=(const I2cLibrary&) = delete;
  const I2cExports& operator*() const { return exports_; }
  const I2cExports* operator->() const { return &exports_; }

 private:
  HMODULE module_;
  I2cExports exports_;
};

}  // namespace client
