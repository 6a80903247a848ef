#include "card_hal.h"

#include <windows.h>

#include "hal_ordinals.h"

namespace i2c {
namespace {

// The card's Hal.dll is known by its named entry points, which the device plug-in binds:
// every build of the card's driver has them, and the platform's hal.dll, whose ordinals are
// unrelated routines, has none. Where the file came from would prove nothing: the search
// path decides that, and the card's driver may sit in any folder of it.
const char* const kCardEntryPoints[] = {"HalOpenDevice", "HalExitDevice", "HalRegIRkeyCallback",
                                        "HalUnregIRkeyCallback", "HalSetTSPassMode"};

bool InCardModule(const void* bound) {
  HMODULE module = nullptr;
  // The module holding the code itself, so that a forwarded ordinal is judged where it leads.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(bound), &module)) {
    return false;
  }
  for (const char* name : kCardEntryPoints) {
    if (!GetProcAddress(module, name)) return false;
  }
  return true;
}

}  // namespace

bool BoundHalIsTheCards() {
  // Only looked up, never called: calling a foreign ordinal is what must not happen.
  const void* const bound[] = {
      reinterpret_cast<const void*>(&HalI2cTransfer),   reinterpret_cast<const void*>(&HalSetGpioDirection),
      reinterpret_cast<const void*>(&HalDriveGpio),     reinterpret_cast<const void*>(&HalReadGpio),
      reinterpret_cast<const void*>(&HalWriteRegister), reinterpret_cast<const void*>(&HalReadRegister)};
  for (const void* address : bound) {
    if (!InCardModule(address)) return false;
  }
  return true;
}

}  // namespace i2c
