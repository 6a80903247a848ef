/*
 * The functions the host reaches through its table. Tune, GetSignal, GetCaps and both open checks
 * answer 1 while no device is open.
 */
#pragma once
// The thirteen operations of the host's DeviceInterface table, in table order.
#include <windows.h>

#include <cstdint>

#include "plugin/contract/host_records.h"

namespace trell {

int32_t __stdcall OpenDevice(uint32_t unused, HWND window);
int32_t __stdcall CloseDevice();
int32_t __stdcall SetPacketCallback(TsPacketCallback callback);
int32_t __stdcall IgnoredRequestA(uint32_t unused);
int32_t __stdcall IgnoredRequestB(uint32_t unused);
int32_t __stdcall Tune(const uint8_t* request, uint32_t unused);
// With no device open the report is left unwritten; without lock its three fields are zeroed.
int32_t __stdcall GetSignal(uint8_t* report, uint32_t unused);
int32_t __stdcall OpenCheckA(uint32_t unused);
int32_t __stdcall GetCaps(DeviceCaps* caps);
int32_t __stdcall SendDiseqc(const uint8_t* message, uint32_t mode);
int32_t __stdcall OpenCheckB();
// Both answer 6, whether or not a device is open.
int32_t __stdcall FixedStatusA();
int32_t __stdcall FixedStatusB();

}  // namespace trell
