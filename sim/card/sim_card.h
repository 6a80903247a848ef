#pragma once
// The simulated card: the state behind our stand-ins for the card's Hal.dll and TunerS.dll.
// Tests drive it through the control calls; the stand-ins forward each driver call here.
#include <stdint.h>

#ifdef SIMCARD_BUILD
#define SIMCARD_API __declspec(dllexport)
#else
#define SIMCARD_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// One driver call as the card saw it.
typedef struct SimCall {
  char name[32];      // the entry point's name
  uint32_t args[3];   // its 32-bit arguments, unused ones 0
  uint8_t block[32];  // LockTuner: the block's bytes at the moment of the call
  uint32_t threadId;  // the calling thread
} SimCall;

// ---- Control, for tests ----
// Forgets the call log and restores the default results (not locked, quality and strength 0).
SIMCARD_API void SimCard_Reset(void);
SIMCARD_API int SimCard_CallCount(void);
// Copies call number index (0 = oldest); 0 when there is no such call.
SIMCARD_API int SimCard_GetCall(int index, SimCall* out);
// Results of the tuner's three status calls.
SIMCARD_API void SimCard_SetTunerResults(int32_t lockStatus, int32_t quality, int32_t strength);
// Adds an event of the test's own to the call log, to order it against driver calls.
SIMCARD_API void SimCard_Mark(const char* name);
// Waits until the log holds `count` calls named `name` (a guard against hangs, not a speed
// limit); 0 when timeoutMs passed first.
SIMCARD_API int SimCard_WaitForCall(const char* name, int count, uint32_t timeoutMs);

// ---- Remote control ----
// Presses one key: the card's key thread reports it to the registered key callback, after
// the keys pressed before it, and logs "RemoteKey" (group, code) before the call and
// "RemoteKeyReturned" (group, code, bytes) after it, where bytes counts the argument bytes
// the callback removed itself: 0 for the C form the driver calls in. A key pressed while no
// callback is registered is logged as "RemoteKeyDropped" and goes nowhere.
SIMCARD_API void SimCard_PressKey(uint32_t group, uint32_t code);
// Returns when every key pressed so far has been reported or dropped. While it waits it
// dispatches messages sent to the calling thread's windows, so the thread that owns the host
// window can wait for keys its window must handle.
SIMCARD_API void SimCard_WaitKeysHandled(void);

// ---- Driver side, called by the Hal and TunerS stand-ins ----
SIMCARD_API int32_t SimHal_OpenDevice(void);
SIMCARD_API int32_t SimHal_ExitDevice(void);
SIMCARD_API int32_t SimHal_RegIRkeyCallback(void* callback, uint32_t a, uint32_t b);
SIMCARD_API int32_t SimHal_UnregIRkeyCallback(void);
SIMCARD_API int32_t SimHal_SetTSPassMode(uint32_t mode);
SIMCARD_API int32_t SimTuner_LockTuner(const void* params);
SIMCARD_API int32_t SimTuner_GetLockStatus(void);
SIMCARD_API int32_t SimTuner_GetSignalStrength(void);
SIMCARD_API int32_t SimTuner_GetSignalQuality(void);
SIMCARD_API int32_t SimTuner_CancelLock(void);

#ifdef __cplusplus
}
#endif
