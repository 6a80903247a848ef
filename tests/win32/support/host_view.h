#pragma once
// The plug-in as a host application sees it: its two exports and thirteen operations, each
// declared the way the host declares them (stdcall, 32-bit arguments). Declared here on their
// own, not taken from the plug-in's headers, so that a wrong convention there shows.
#include <windows.h>

#include <stdint.h>

namespace host {

typedef int32_t(__stdcall* PacketSink)(const uint8_t* packet, int32_t length);

typedef int32_t(__stdcall* DeviceGetInterfaceInfoFn)(void* info);
typedef int32_t(__stdcall* DeviceGetInterfaceFn)(void** table);

typedef int32_t(__stdcall* OpenDeviceFn)(uint32_t unused, HWND window);
typedef int32_t(__stdcall* NoArgFn)();
typedef int32_t(__stdcall* SetPacketCallbackFn)(PacketSink sink);
typedef int32_t(__stdcall* OneValueFn)(uint32_t value);
typedef int32_t(__stdcall* RecordAndValueFn)(void* record, uint32_t value);
typedef int32_t(__stdcall* GetCapsFn)(void* caps);

// The operation table, in its entry order.
struct Operations {
  OpenDeviceFn OpenDevice;
  NoArgFn CloseDevice;
  SetPacketCallbackFn SetPacketCallback;
  OneValueFn IgnoredRequestA;
  OneValueFn IgnoredRequestB;
  RecordAndValueFn Tune;
  RecordAndValueFn GetSignal;
  OneValueFn OpenCheckA;
  GetCapsFn GetCaps;
  RecordAndValueFn SendDiseqc;
  NoArgFn OpenCheckB;
  NoArgFn FixedStatusA;
  NoArgFn FixedStatusB;
};
static_assert(sizeof(Operations) == 13 * 4, "thirteen 32-bit entries");

// Kavelo_Trell.dll, loaded once by name for the whole test program.
struct Plugin {
  HMODULE module;
  DeviceGetInterfaceInfoFn DeviceGetInterfaceInfo;
  DeviceGetInterfaceFn DeviceGetInterface;
  Operations ops;
};

// Loads the plug-in on first use; aborts the program when it cannot.
Plugin& ThePlugin();

}  // namespace host
