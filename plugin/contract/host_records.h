#pragma once
// The records the host application and the plug-in exchange. Their byte layouts are the
// host's contract: sizes and offsets are pinned below, and the packed records are read by
// offset, never through a C++ struct the compiler may align.
#include <cstddef>
#include <cstdint>

#include "plugin/contract/calling_convention.h"

namespace trell {

// Host's packet sink: one whole 188-byte packet per call; the result is not used.
using TsPacketCallback = int32_t(TRELL_STDCALL*)(const uint8_t* packet, int32_t length);

// Identification record filled by DeviceGetInterfaceInfo (528 bytes).
struct DeviceInterfaceInfo {
  char deviceName[256];
  uint32_t infoCode1;
  uint32_t infoCode2;
  char authorContact[256];
  uint32_t infoCode3;
  uint32_t infoCode4;
};
static_assert(sizeof(DeviceInterfaceInfo) == 0x210);
static_assert(offsetof(DeviceInterfaceInfo, infoCode1) == 0x100);
static_assert(offsetof(DeviceInterfaceInfo, infoCode2) == 0x104);
static_assert(offsetof(DeviceInterfaceInfo, authorContact) == 0x108);
static_assert(offsetof(DeviceInterfaceInfo, infoCode3) == 0x208);
static_assert(offsetof(DeviceInterfaceInfo, infoCode4) == 0x20C);

// Capabilities record filled by GetCaps (24 bytes).
struct DeviceCaps {
  uint8_t capabilityBytes[8];
  uint32_t capabilityValues[4];
};
static_assert(sizeof(DeviceCaps) == 24);
static_assert(offsetof(DeviceCaps, capabilityValues) == 8);

// Number of operation pointers in the host's DeviceInterface table.
constexpr int kDeviceInterfaceEntries = 13;

// TuneRequest: byte-packed; only these offsets are read.
namespace tune_request {
constexpr std::size_t kFrequencyKHz = 8;  // int32
constexpr std::size_t kPolarity = 12;     // uint8
constexpr std::size_t kSymbolRate = 13;   // int32, unaligned
constexpr std::size_t kLofKHz = 17;       // int32, unaligned
constexpr std::size_t kBytesRead = 21;
}  // namespace tune_request

// SignalReport: only these three bytes are written.
namespace signal_report {
constexpr std::size_t kStrength = 4;
constexpr std::size_t kQuality = 5;
constexpr std::size_t kLocked = 6;
}  // namespace signal_report

// DiseqcMessage: only these bytes are read.
namespace diseqc_message {
constexpr std::size_t kLength = 4;
constexpr std::size_t kCommand = 7;
constexpr std::size_t kData = 8;
}  // namespace diseqc_message

// Window message carrying a remote-control host command in lParam (WM_USER + 0x143).
constexpr uint32_t kRemoteKeyMessage = 0x543;

}  // namespace trell
