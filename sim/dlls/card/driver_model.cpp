// What the simulated driver does for each entry point: record the call, answer as set.
#include <windows.h>

#include <atomic>

#include "call_log.h"
#include "key_script_player.h"
#include "remote_key_thread.h"
#include "satellite_mode.h"
#include "satellite_stream.h"
#include "sim_card.h"

namespace {

// These three answer the tuner queries only while TheSatellite() is null; otherwise the satellite
// model answers. Each is atomic by itself, so a query made during SimCard_SetTunerResults may see
// one new value beside an old one.
std::atomic<int32_t> lockStatus{0};
std::atomic<int32_t> signalQuality{0};
std::atomic<int32_t> signalStrength{0};
// A key to report at the next registration; group kNoKey: none.
constexpr uint32_t kNoKey = 0xFFFFFFFF;
// The group doubles as the "key waiting" flag, so kNoKey itself cannot be asked for as a group.
std::atomic<uint32_t> keyAtRegistrationGroup{kNoKey};
std::atomic<uint32_t> keyAtRegistrationCode{0};

uint32_t AsArg(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

extern "C" {

// Only the log and the three tuner results are reset. A key waiting for registration and the
// chosen unregister kind stay as they were.
void SimCard_Reset(void) {
  sim::card::TheCallLog().Clear();
  SimCard_SetTunerResults(0, 0, 0);
}

int SimCard_CallCount(void) { return sim::card::TheCallLog().Count(); }
int SimCard_GetCall(int index, SimCall* out) { return sim::card::TheCallLog().Get(index, out) ? 1 : 0; }

void SimCard_SetTunerResults(int32_t lock, int32_t quality, int32_t strength) {
  lockStatus = lock;
  signalQuality = quality;
  signalStrength = strength;
}

// Puts a test's own entry among the driver calls, so that the test can tell which calls came
// before it and which after.
void SimCard_Mark(const char* name) { sim::card::TheCallLog().Record(name); }

int SimCard_WaitForCall(const char* name, int count, uint32_t timeoutMs) {
  return sim::card::TheCallLog().WaitFor(name, count, timeoutMs) ? 1 : 0;
}

void SimCard_PressKey(uint32_t group, uint32_t code) { sim::card::TheRemoteKeyThread().Press(group, code); }

void SimCard_WaitKeysHandled(void) { sim::card::TheRemoteKeyThread().WaitUntilIdle(); }

void SimCard_PressKeyAtRegistration(uint32_t group, uint32_t code) {
  // The code is stored before the group, because the group is what announces the key: a
  // registration on another thread that sees the group then also finds its code.
  keyAtRegistrationCode = code;
  keyAtRegistrationGroup = group;
}

void SimCard_SetKeyUnregister(uint32_t kind) { sim::card::TheRemoteKeyThread().SetUnregisterKind(kind); }

int SimCard_KeyCallbackRunning(void) { return sim::card::TheRemoteKeyThread().InCallback() ? 1 : 0; }

int32_t SimHal_OpenDevice(void) {
  sim::card::TheCallLog().Record("HalOpenDevice");
  return 1;
}

int32_t SimHal_ExitDevice(void) {
  sim::card::TheCallLog().Record("HalExitDevice");
  sim::card::SetSatelliteStreamPassMode(0);
  return 1;
}

int32_t SimHal_RegIRkeyCallback(void* callback, uint32_t a, uint32_t b) {
  sim::card::TheCallLog().Record("HalRegIRkeyCallback", AsArg(callback), a, b);
  // The callback has to be in place before the press below, or the key thread would log the key as
  // dropped.
  sim::card::TheRemoteKeyThread().Register(reinterpret_cast<sim::card::KeyCallback>(callback));
  // The exchange takes the key away as it reads it, so one request is reported at one registration
  // only.
  const uint32_t group = keyAtRegistrationGroup.exchange(kNoKey);
  if (group != kNoKey) {
    sim::card::TheRemoteKeyThread().Press(group, keyAtRegistrationCode);
    // Registration returns only once the callback has handled the key. The wait dispatches sent
    // messages, so a callback that sends to a window of this thread does not deadlock.
    sim::card::TheRemoteKeyThread().WaitUntilIdle();
  }
  // Started last, so that the script's keys queue behind the key reported at registration.
  sim::card::StartKeyScript();
  return 1;
}

int32_t SimHal_UnregIRkeyCallback(void) {
  sim::card::TheCallLog().Record("HalUnregIRkeyCallback");
  sim::card::TheRemoteKeyThread().Unregister();
  return 1;
}

int32_t SimHal_SetTSPassMode(uint32_t mode) {
  sim::card::TheCallLog().Record("HalSetTSPassMode", mode);
  sim::card::SetSatelliteStreamPassMode(mode);
  return 1;
}

int32_t SimTuner_LockTuner(const void* params) {
  sim::card::TheCallLog().Record("LockTuner", AsArg(params), 0, 0, params);
  // The result stays 1 whether or not the model finds a signal; the driver learns that from
  // SimTuner_GetLockStatus.
  if (sim::card::SatelliteMode* satellite = sim::card::TheSatellite()) satellite->Lock(params);
  return 1;
}

int32_t SimTuner_GetLockStatus(void) {
  sim::card::TheCallLog().Record("GetLockStatus");
  // The model is asked afresh for the present moment, so lock, strength and quality come from
  // three separate readings.
  if (sim::card::SatelliteMode* satellite = sim::card::TheSatellite()) return satellite->Status().locked ? 1 : 0;
  return lockStatus;
}

int32_t SimTuner_GetSignalStrength(void) {
  sim::card::TheCallLog().Record("GetSignalStrength");
  if (sim::card::SatelliteMode* satellite = sim::card::TheSatellite()) return satellite->Status().strength;
  return signalStrength;
}

int32_t SimTuner_GetSignalQuality(void) {
  sim::card::TheCallLog().Record("GetSignalQuality");
  if (sim::card::SatelliteMode* satellite = sim::card::TheSatellite()) return satellite->Status().quality;
  return signalQuality;
}

int32_t SimTuner_CancelLock(void) {
  sim::card::TheCallLog().Record("CancelLock");
  if (sim::card::SatelliteMode* satellite = sim::card::TheSatellite()) satellite->Cancel();
  return 1;
}

}  // extern "C"
