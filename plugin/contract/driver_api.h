#pragma once
// What the plug-in calls in the card's driver libraries Hal and TunerS, bound by name.
#include <cstdint>

#include "plugin/contract/calling_convention.h"
#include "plugin/contract/tuner_lock_params.h"

namespace trell {

// The driver calls this on a thread of its own for every remote-control key.
using RemoteKeyCallback = void(TRELL_CDECL*)(uint32_t group, uint32_t code);

using HalOpenDeviceFn = int32_t(TRELL_STDCALL*)();
using HalExitDeviceFn = int32_t(TRELL_STDCALL*)();
using HalRegIRkeyCallbackFn = int32_t(TRELL_STDCALL*)(RemoteKeyCallback callback, uint32_t, uint32_t);
using HalUnregIRkeyCallbackFn = int32_t(TRELL_STDCALL*)();
using HalSetTSPassModeFn = int32_t(TRELL_STDCALL*)(uint32_t mode);
using LockTunerFn = int32_t(TRELL_STDCALL*)(TunerLockParams* params);
using GetLockStatusFn = int32_t(TRELL_STDCALL*)();
using GetSignalStrengthFn = int32_t(TRELL_STDCALL*)();
using GetSignalQualityFn = int32_t(TRELL_STDCALL*)();
using CancelLockFn = int32_t(TRELL_STDCALL*)();

// One slot per entry point, in the order they are looked up.
struct DriverEntryPoints {
  HalOpenDeviceFn HalOpenDevice;
  HalExitDeviceFn HalExitDevice;
  HalRegIRkeyCallbackFn HalRegIRkeyCallback;
  HalUnregIRkeyCallbackFn HalUnregIRkeyCallback;
  HalSetTSPassModeFn HalSetTSPassMode;
  LockTunerFn LockTuner;
  GetLockStatusFn GetLockStatus;
  GetSignalStrengthFn GetSignalStrength;
  GetSignalQualityFn GetSignalQuality;
  CancelLockFn CancelLock;
};

}  // namespace trell
