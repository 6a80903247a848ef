// Our stand-in for the card's Hal.dll: the named entry points the plug-in binds, each
// forwarded to the simulated card. Which names are exported is chosen by the .def file, so
// that a build can lack any one of them.
#include <stdint.h>

#include "sim_card.h"

extern "C" {

int32_t __stdcall HalOpenDevice() { return SimHal_OpenDevice(); }
int32_t __stdcall HalExitDevice() { return SimHal_ExitDevice(); }
int32_t __stdcall HalRegIRkeyCallback(void* callback, uint32_t a, uint32_t b) {
  return SimHal_RegIRkeyCallback(callback, a, b);
}
int32_t __stdcall HalUnregIRkeyCallback() { return SimHal_UnregIRkeyCallback(); }
int32_t __stdcall HalSetTSPassMode(uint32_t mode) { return SimHal_SetTSPassMode(mode); }

}  // extern "C"
