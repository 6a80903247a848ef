#pragma once
// The simulated card: the state behind our stand-ins for the card's Hal.dll and TunerS.dll
// and its capture filter. Tests drive it through the control calls; the stand-ins forward
// each driver call here.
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
  int64_t stamp;      // QueryPerformanceCounter at the call, comparable across processes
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
// The next call of that name (a driver call or a key report) waits inside the card, once
// logged, until SimCard_LetHeldCallGo; SimCard_WaitForCall tells when it has come.
SIMCARD_API void SimCard_HoldCall(const char* name);
SIMCARD_API void SimCard_LetHeldCallGo(void);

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
// The next HalRegIRkeyCallback reports this key to the callback it registers before it
// returns, as a driver does with a key that came in just then. The registering thread
// dispatches messages sent to its windows meanwhile.
SIMCARD_API void SimCard_PressKeyAtRegistration(uint32_t group, uint32_t code);
// What HalUnregIRkeyCallback does about a key report in progress: wait for it while
// dispatching messages sent to the calling thread's windows (the default), wait for it
// plainly, or return at once. Kept until changed; SimCard_Reset leaves it.
#define SIM_KEY_UNREGISTER_DISPATCHES 0u
#define SIM_KEY_UNREGISTER_WAITS 1u
#define SIM_KEY_UNREGISTER_RETURNS 2u
SIMCARD_API void SimCard_SetKeyUnregister(uint32_t kind);
// 1 while the key thread is inside the registered key callback, 0 otherwise.
SIMCARD_API int SimCard_KeyCallbackRunning(void);

// ---- The capture filter's stream ----
// Sample sizes: fixed (low), or random in low..high from a seed. Sizes are capped at
// SIM_MAX_SAMPLE_BYTES, the size of the buffers the capture filter asks for at connection.
#define SIM_SAMPLES_FIXED 0u
#define SIM_SAMPLES_RANDOM 1u
#define SIM_MAX_SAMPLE_BYTES 262144u
SIMCARD_API void SimCard_SetSampleSizes(uint32_t kind, uint32_t low, uint32_t high, uint32_t seed);
// Streams the bytes (copied) over and over, at bitsPerSecond or, with 0, as fast as the
// graph takes them. The stream starts over whenever this is called.
SIMCARD_API void SimCard_SetStreamBytes(const uint8_t* bytes, uint32_t length, uint32_t bitsPerSecond);

// ---- The filters' faults, and what they report ----
#define SIM_FAULT_CAPTURE_CANNOT_BIND 0x001u     // the capture class will not make an object
#define SIM_FAULT_CAPTURE_REFUSES_GRAPH 0x002u   // the capture filter will not join a graph
#define SIM_FAULT_CAPTURE_PINS_CONNECTED 0x004u  // every output pin already has a peer
#define SIM_FAULT_GRABBER_REFUSES_GRAPH 0x008u   // the grabber will not join a graph
#define SIM_FAULT_GRABBER_NO_INPUT 0x010u        // the grabber lists no pin
#define SIM_FAULT_GRABBER_NO_CONTROL 0x020u      // the grabber does not expose ITestFilter
#define SIM_FAULT_PINS_REFUSE 0x040u             // neither pin will connect
#define SIM_FAULT_SLOW_TO_LEAVE_RUN 0x080u       // leaving Running finishes SIM_SLOW_CHANGE_MS later
#define SIM_SLOW_CHANGE_MS 400u
#define SIM_FAULT_STUCK_LEAVING_RUN 0x100u  // leaving Running finishes SIM_STUCK_CHANGE_MS later
#define SIM_STUCK_CHANGE_MS 4500u           // longer than a close waits for the graph to stop
#define SIM_FAULT_HELD_IN_RUN 0x200u        // leaving Running finishes only once this is lifted
SIMCARD_API void SimCard_SetFilterFaults(uint32_t mask);
// COM objects of the filters (filters, pins, enumerators) alive at this moment.
SIMCARD_API int32_t SimCard_LiveFilterObjects(void);
// Capture filters made, by device: the card's own class, or the other capture class that
// tests list under names of their choice.
#define SIM_CAPTURE_CARD 0u
#define SIM_CAPTURE_OTHER 1u
#define SIM_CAPTURE_DEVICES 2u
SIMCARD_API uint32_t SimCard_CaptureFiltersMade(uint32_t device);
// Samples that the grabber handed to its callback slot (with or without a callback
// registered).
SIMCARD_API uint32_t SimCard_SamplesGrabbed(void);
SIMCARD_API void SimCard_ResetFilterCounts(void);
// The graph a filter last joined under that name ("Video Capture", "Test Filter"), as the
// address of the IFilterGraph it was handed; 0 when none has. Read from any apartment, it is
// the graph's own address, not a proxy's.
SIMCARD_API uintptr_t SimCard_GraphJoinedAs(const wchar_t* name);

// ---- Filter side, called by the capture and grabber filters ----
SIMCARD_API uint32_t SimFilters_Faults(void);
SIMCARD_API uint32_t SimFilters_NextSampleSize(void);
SIMCARD_API uint32_t SimFilters_ReadStream(uint8_t* out, uint32_t wanted);
SIMCARD_API void SimFilters_ObjectMade(void);
SIMCARD_API void SimFilters_ObjectGone(void);
SIMCARD_API void SimFilters_CaptureMade(uint32_t device);
SIMCARD_API void SimFilters_SampleGrabbed(void);
SIMCARD_API void SimFilters_JoinedGraph(const wchar_t* name, const void* graph);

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

// ---- I2C bus: the driver's hardware transfer (Hal ordinal 3) and its GPIO lines 13 (SDA)
// and 14 (SCL) with their register (ordinals 17, 18, 19, 22, 23). A 24C02-like EEPROM
// answers at address byte 0xA0 on both roads.
typedef struct SimI2cTransfer {
  uint32_t address;   // the address byte as the transfer received it
  uint32_t count;
  int32_t firstByte;  // a write's first byte, -1 for a read or an empty write
  int32_t result;
  int64_t stamp;      // QueryPerformanceCounter at the call
} SimI2cTransfer;

// Lines released, EEPROM erased to 0xFF, registers 0, every record and script cleared.
SIMCARD_API void SimI2c_Reset(void);
// Forgets the decoded events, pulses, faults, line history and GPIO call count (call and
// byte numbers start again at 0); the lines, scripts, registers and EEPROM stay.
SIMCARD_API void SimI2c_ClearRecords(void);
// The next n hardware transfers fail without reaching the bus.
SIMCARD_API void SimI2c_FailTransfers(uint32_t n);
SIMCARD_API int SimI2c_TransferCount(void);
SIMCARD_API int SimI2c_GetTransfer(int index, SimI2cTransfer* out);
// While held, each hardware transfer waits inside the driver until the hold is lifted.
SIMCARD_API void SimI2c_HoldTransfers(int hold);
// 1 once a transfer waits in the hold, 0 after timeoutMs without one.
SIMCARD_API int SimI2c_WaitForHeldTransfer(uint32_t timeoutMs);
// GPIO and register call number index (0 = first since reset) returns result; a result with
// bit 0 clear leaves the call's out-parameter unfilled.
SIMCARD_API void SimI2c_SetDriverResult(uint32_t index, int32_t result);
// Byte number index the master sends on the lines (0 = first since reset) goes unacknowledged.
SIMCARD_API void SimI2c_DropAcknowledge(uint32_t index);
SIMCARD_API void SimI2c_SetRegister(uint32_t reg, uint32_t value);
SIMCARD_API uint32_t SimI2c_GetRegister(uint32_t reg);
SIMCARD_API void SimI2c_SetEepromByte(uint32_t offset, uint8_t value);
SIMCARD_API uint8_t SimI2c_GetEepromByte(uint32_t offset);
// GPIO and register calls since reset.
SIMCARD_API uint32_t SimI2c_DriverCallCount(void);
// QueryPerformanceCounter at the first and the last driver call of either road since the
// previous take or reset, and starts afresh; 0 when there was none.
SIMCARD_API int SimI2c_TakeCallStamps(int64_t* first, int64_t* last);
// The decoded bus as text: "S", "Sr", "P"; a byte the master sent as "A0+" (acknowledged)
// or "A0-"; a byte it received as "<5A+" (it acknowledged) or "<5A-". Returns the length;
// the text is cut to fit size.
SIMCARD_API int SimI2c_Events(char* text, int size);
// SDA at each completed clock pulse, as '0' and '1'.
SIMCARD_API int SimI2c_Pulses(char* text, int size);
// Protocol faults seen on the lines, one per line of text; returns their number.
SIMCARD_API int SimI2c_Faults(char* text, int size);
// Writes the line history as a VCD file; 1 on success.
SIMCARD_API int SimI2c_WriteVcd(const char* path);

// Driver side, called by the Hal stand-in.
SIMCARD_API int32_t SimHal_I2cTransfer(uint32_t address, void* buffer, uint32_t count);
SIMCARD_API int32_t SimHal_SetGpioDirection(uint32_t line, uint32_t direction);
SIMCARD_API int32_t SimHal_DriveGpio(uint32_t line, uint32_t level);
SIMCARD_API int32_t SimHal_ReadGpio(uint32_t line, uint8_t* level);
SIMCARD_API int32_t SimHal_WriteRegister(uint32_t reg, uint32_t value);
SIMCARD_API int32_t SimHal_ReadRegister(uint32_t reg, uint32_t* value);

#ifdef __cplusplus
}
#endif
