// The plug-in's two exports: the identification record and the operation table.
#include <windows.h>

#include <cstring>

#include "operations.h"

namespace trell {
namespace {

constexpr char kDeviceName[] = "Kavelo Trell DM1105 DVB-S1";
constexpr char kAuthorContact[] = "support@kavelo-trell.example";

// Copies a text with its zero byte and nothing more: the host's bytes after it stay.
void WriteText(char* field, const char* text) { std::memcpy(field, text, std::strlen(text) + 1); }

}  // namespace
}  // namespace trell

extern "C" int32_t __stdcall DeviceGetInterfaceInfo(trell::DeviceInterfaceInfo* info) {
  trell::WriteText(info->deviceName, trell::kDeviceName);
  info->infoCode1 = 0x01000100;
  info->infoCode2 = 0x01010000;
  trell::WriteText(info->authorContact, trell::kAuthorContact);
  info->infoCode3 = 0;
  info->infoCode4 = 1;
  return 0;
}

extern "C" int32_t __stdcall DeviceGetInterface(void** table) {
  using namespace trell;
  void* const entries[kDeviceInterfaceEntries] = {
      reinterpret_cast<void*>(&OpenDevice),      reinterpret_cast<void*>(&CloseDevice),
      reinterpret_cast<void*>(&SetPacketCallback), reinterpret_cast<void*>(&IgnoredRequestA),
      reinterpret_cast<void*>(&IgnoredRequestB), reinterpret_cast<void*>(&Tune),
      reinterpret_cast<void*>(&GetSignal),       reinterpret_cast<void*>(&OpenCheckA),
      reinterpret_cast<void*>(&GetCaps),         reinterpret_cast<void*>(&SendDiseqc),
      reinterpret_cast<void*>(&OpenCheckB),      reinterpret_cast<void*>(&FixedStatusA),
      reinterpret_cast<void*>(&FixedStatusB),
  };
  std::memcpy(table, entries, sizeof entries);
  return 0;
}
