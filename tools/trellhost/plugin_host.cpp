#include "plugin_host.h"

#include <string.h>

namespace trellhost {
namespace {

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

PluginHost::~PluginHost() {
  Close();
  if (module_) FreeLibrary(module_);
}

bool PluginHost::Load() {
  if (module_) return true;
  module_ = LoadLibraryA(hostview::kPluginFile);
  if (!module_) {
    error_ = "cannot load Kavelo_Trell.dll (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  getInterfaceInfo_ = Export<hostview::DeviceGetInterfaceInfoFn>(module_, "DeviceGetInterfaceInfo");
  auto getInterface = Export<hostview::DeviceGetInterfaceFn>(module_, "DeviceGetInterface");
  if (!getInterfaceInfo_ || !getInterface) {
    error_ = "Kavelo_Trell.dll lacks DeviceGetInterfaceInfo or DeviceGetInterface";
    return false;
  }
  void* table[hostview::kOperationCount] = {};
  getInterface(table);
  for (void* entry : table) {
    if (!entry) {
      error_ = "Kavelo_Trell.dll left an entry of its operation table empty";
      return false;
    }
  }
  memcpy(&ops_, table, sizeof table);
  return true;
}

bool PluginHost::ReadInfo(InterfaceInfo* info) {
  memset(info, 0, sizeof *info);
  return getInterfaceInfo_(info) == 0;
}

bool PluginHost::Open() {
  if (!keys_.Start()) {
    error_ = "cannot create the window for remote keys";
    return false;
  }
  if (ops_.OpenDevice(0, keys_.handle()) != 0) {
    error_ = "OpenDevice failed: the card did not open (Kavelo_Trell.log in this folder says why)";
    return false;
  }
  open_ = true;
  return true;
}

void PluginHost::Close() {
  if (!open_) return;
  ops_.CloseDevice();
  open_ = false;
}

Signal PluginHost::ReadSignal() {
  namespace at = hostview::signal_report;
  uint8_t report[16] = {};
  const bool locked = ops_.GetSignal(report, 0) == 0;
  return Signal{locked && report[at::kLocked] == 1, report[at::kQuality], report[at::kStrength]};
}

}  // namespace trellhost
