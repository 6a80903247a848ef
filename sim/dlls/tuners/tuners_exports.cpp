// Our stand-in for the card's TunerS.dll, forwarded to the simulated card; the .def file
// chooses which names are exported.
#include <stdint.h>

#include "sim/dlls/card/sim_card.h"

extern "C" {

int32_t __stdcall LockTuner(const void* params) { return SimTuner_LockTuner(params); }
int32_t __stdcall GetLockStatus() { return SimTuner_GetLockStatus(); }
int32_t __stdcall GetSignalStrength() { return SimTuner_GetSignalStrength(); }
int32_t __stdcall GetSignalQuality() { return SimTuner_GetSignalQuality(); }
int32_t __stdcall CancelLock() { return SimTuner_CancelLock(); }

}  // extern "C"
