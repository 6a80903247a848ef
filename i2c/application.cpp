// The library's application object: its construction when the library is loaded and its
// destruction when it is unloaded are the only start-up and shut-down the library has.
#include <windows.h>

#include "bus_lock.h"
#include "card_hal.h"

namespace {

class I2cApplication {
 public:
  I2cApplication() : halIsTheCards_(i2c::BoundHalIsTheCards()) {
    if (halIsTheCards_) i2c::OpenBusMutex();
  }
  ~I2cApplication() {
    if (halIsTheCards_) i2c::CloseBusMutex();
  }
  I2cApplication(const I2cApplication&) = delete;
  I2cApplication& operator=(const I2cApplication&) = delete;

  bool HalIsTheCards() const { return halIsTheCards_; }

 private:
  bool halIsTheCards_;
};

I2cApplication theApp;

}  // namespace

// Runs after the application object is built. A Hal.dll that is not the card's fails the
// load, as a missing one does: the library never comes to call an ordinal of it.
extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/) {
  return reason != DLL_PROCESS_ATTACH || theApp.HalIsTheCards() ? TRUE : FALSE;
}
