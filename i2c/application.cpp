// The library's application object: its construction when the library is loaded and its
// destruction when it is unloaded are the only start-up and shut-down the library has.
#include "bus_lock.h"

namespace {

class I2cApplication {
 public:
  I2cApplication() { i2c::OpenBusMutex(); }
  ~I2cApplication() { i2c::CloseBusMutex(); }
  I2cApplication(const I2cApplication&) = delete;
  I2cApplication& operator=(const I2cApplication&) = delete;
};

I2cApplication theApp;

}  // namespace
