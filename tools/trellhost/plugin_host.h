#pragma once
// Kavelo_Trell.dll as a host application holds it: loaded by name, its two exports, its table
// of thirteen stdcall operations, and a window of our own for the remote-key message.
#include <windows.h>

#include <stdint.h>

#include <string>

#include "key_window.h"

namespace trellhost {

typedef int32_t(__stdcall* PacketCallback)(const uint8_t* packet, int32_t length);

struct Operations {
  int32_t(__stdcall* OpenDevice)(uint32_t unused, HWND window);
  int32_t(__stdcall* CloseDevice)();
  int32_t(__stdcall* SetPacketCallback)(PacketCallback callback);
  int32_t(__stdcall* IgnoredRequestA)(uint32_t value);
  int32_t(__stdcall* IgnoredRequestB)(uint32_t value);
  int32_t(__stdcall* Tune)(void* request, uint32_t unused);
  int32_t(__stdcall* GetSignal)(void* report, uint32_t unused);
  int32_t(__stdcall* OpenCheckA)(uint32_t unused);
  int32_t(__stdcall* GetCaps)(void* caps);
  int32_t(__stdcall* SendDiseqc)(void* message, uint32_t mode);
  int32_t(__stdcall* OpenCheckB)();
  int32_t(__stdcall* FixedStatusA)();
  int32_t(__stdcall* FixedStatusB)();
};
static_assert(sizeof(Operations) == 13 * 4, "thirteen 32-bit entries");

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

struct Signal {
  bool locked;
  uint8_t quality;
  uint8_t strengthPercent;
};

class PluginHost {
 public:
  PluginHost() = default;
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Loads the plug-in and reads its table; on failure error() says why.
  bool Load();
  bool ReadInfo(InterfaceInfo* info);
  // Opens the card with our key window; false when OpenDevice fails.
  bool Open();
  void Close();

  const Operations& ops() const { return ops_; }
  KeyWindow& keys() { return keys_; }
  Signal ReadSignal();
  const std::string& error() const { return error_; }

 private:
  HMODULE module_ = nullptr;
  int32_t(__stdcall* getInterfaceInfo_)(void* info) = nullptr;
  Operations ops_{};
  KeyWindow keys_;
  bool open_ = false;
  std::string error_;
};

}  // namespace trellhost
