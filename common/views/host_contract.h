#pragma once
// Kavelo_Trell.dll as a host application sees it: its two exports, its table of thirteen
// operations (stdcall, 32-bit arguments) and the byte offsets of the records they exchange.
// Pure, so that the tools' record builders use it natively too.
#include <cstddef>
#include <cstdint>

#include "common/views/stdcall.h"

namespace common::views::host_contract {

constexpr const char kPluginFile[] = "Kavelo_Trell.dll";

typedef int32_t(VIEW_STDCALL* PacketSink)(const uint8_t* packet, int32_t length);

typedef int32_t(VIEW_STDCALL* DeviceGetInterfaceInfoFn)(void* info);
typedef int32_t(VIEW_STDCALL* DeviceGetInterfaceFn)(void** table);

// The window is the host's HWND, passed as the pointer it is.
typedef int32_t(VIEW_STDCALL* OpenDeviceFn)(uint32_t unused, void* window);
typedef int32_t(VIEW_STDCALL* NoArgFn)();
typedef int32_t(VIEW_STDCALL* SetPacketCallbackFn)(PacketSink sink);
typedef int32_t(VIEW_STDCALL* OneValueFn)(uint32_t value);
typedef int32_t(VIEW_STDCALL* RecordAndValueFn)(void* record, uint32_t value);
typedef int32_t(VIEW_STDCALL* GetCapsFn)(void* caps);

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
constexpr int kOperationCount = 13;
static_assert(sizeof(Operations) == kOperationCount * sizeof(void*), "one pointer per entry");

// The identification record (528 bytes).
struct InterfaceInfo {
  char deviceName[256];
  uint32_t infoCode1;
  uint32_t infoCode2;
  char authorContact[256];
  uint32_t infoCode3;
  uint32_t infoCode4;
};
static_assert(sizeof(InterfaceInfo) == 0x210, "the host's record");

// The capabilities record (24 bytes).
constexpr std::size_t kCapsSize = 24;

// TuneRequest: byte-packed, 32 bytes as a host allocates it.
namespace tune_request {
constexpr std::size_t kSize = 32;
constexpr std::size_t kFrequencyKHz = 8;  // int32
constexpr std::size_t kPolarity = 12;     // uint8
constexpr std::size_t kSymbolRate = 13;   // int32, unaligned
constexpr std::size_t kLofKHz = 17;       // int32, unaligned
}  // namespace tune_request

// SignalReport: the plug-in writes these three bytes.
namespace signal_report {
constexpr std::size_t kStrength = 4;
constexpr std::size_t kQuality = 5;
constexpr std::size_t kLocked = 6;
}  // namespace signal_report

// DiseqcMessage: the length, then the message bytes from framing on.
namespace diseqc_message {
constexpr std::size_t kSize = 16;
constexpr std::size_t kLength = 4;
constexpr std::size_t kFraming = 5;
constexpr std::size_t kAddress = 6;
constexpr std::size_t kCommand = 7;
constexpr std::size_t kData = 8;
}  // namespace diseqc_message

// The window message carrying a remote-control host command in lParam.
constexpr uint32_t kRemoteKeyMessage = 0x543;

}  // namespace common::views::host_contract
