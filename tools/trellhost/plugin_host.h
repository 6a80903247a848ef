#pragma once
// Kavelo_Trell.dll as a host application holds it: loaded by name, its two exports, its table
// of thirteen stdcall operations, and a window of our own for the remote-key message.
#include <windows.h>

#include <stdint.h>

#include <string>

#include "key_window.h"
#include "common/views/host_contract.h"

namespace trellhost {

using PacketCallback = common::views::host_contract::PacketSink;
using common::views::host_contract::InterfaceInfo;
using common::views::host_contract::Operations;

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
  common::views::host_contract::DeviceGetInterfaceInfoFn getInterfaceInfo_ = nullptr;
  Operations ops_{};
  KeyWindow keys_;
  bool open_ = false;
  std::string error_;
};

}  // namespace trellhost
