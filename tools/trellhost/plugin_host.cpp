/*
 * Loads the plug-in, checks its exports and operation table, and makes the calls that open, read
 * and close the card. Load must succeed before ReadInfo, Open or ReadSignal, since they call
 * through pointers it fills in. Load and Open leave the reason for a failure in error_. open_
 * records that CloseDevice is still owed, so a repeated Close does nothing.
 */
#include "plugin_host.h"

#include <string.h>

#include "common/files_win32.h"
#include "stream_output.h"

namespace trellhost {
namespace {

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The folders as UTF-8, as every name the tool prints.
std::string ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // When the path is truncated GetModuleFileNameW returns the buffer size, so n equal to MAX_PATH
  // gives an empty folder rather than a cut one.
  const std::string folder = n < MAX_PATH ? common::Utf8Text(path) : "";
  const size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? folder : folder.substr(0, slash);
}

std::string CurrentFolder() {
  wchar_t path[MAX_PATH] = {};
  const DWORD n = GetCurrentDirectoryW(MAX_PATH, path);
  return n < MAX_PATH ? common::Utf8Text(path) : "";
}

// Why LoadLibrary failed, in words that say what to do; the code as the system gives it.
std::string LoadProblem(DWORD code) {
  const std::string number = " (error " + std::to_string(code) + ")";
  switch (code) {
    case ERROR_MOD_NOT_FOUND:
      return "not found" + number + ": it is looked for beside trellhost.exe (" + ProgramFolder() +
             "), in the system folders, the current folder (" + CurrentFolder() +
             ") and on PATH; put it beside trellhost.exe";
    case ERROR_BAD_EXE_FORMAT:
      return "it is not a 32-bit Windows DLL" + number;
    default:
      return SystemMessage(code) + number;
  }
}

}  // namespace

PluginHost::~PluginHost() {
  // The device is closed while the plug-in's code is still loaded. keys_ is destroyed after this
  // body, so the window handed to OpenDevice outlives both CloseDevice and FreeLibrary.
  Close();
  if (module_) FreeLibrary(module_);
}

bool PluginHost::Load() {
  if (module_) return true;
  module_ = LoadLibraryA(common::views::host_contract::kPluginFile);
  if (!module_) {
    error_ = std::string("cannot load ") + common::views::host_contract::kPluginFile + ": " + LoadProblem(GetLastError());
    return false;
  }
  getInterfaceInfo_ = Export<common::views::host_contract::DeviceGetInterfaceInfoFn>(module_, "DeviceGetInterfaceInfo");
  auto getInterface = Export<common::views::host_contract::DeviceGetInterfaceFn>(module_, "DeviceGetInterface");
  if (!getInterfaceInfo_ || !getInterface) {
    error_ = "Kavelo_Trell.dll lacks DeviceGetInterfaceInfo or DeviceGetInterface";
    return false;
  }
  // Zeroed first, so that an entry the plug-in does not fill shows up as null below.
  void* table[common::views::host_contract::kOperationCount] = {};
  getInterface(table);
  for (void* entry : table) {
    if (!entry) {
      error_ = "Kavelo_Trell.dll left an entry of its operation table empty";
      return false;
    }
  }
  // Copies the pointers by position, so Operations must keep its members in table order.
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
  namespace at = common::views::host_contract::signal_report;
  uint8_t report[16] = {};
  // After a failed call quality and strength still come from the report, and are 0 if nothing was
  // written there.
  const bool locked = ops_.GetSignal(report, 0) == 0;
  return Signal{locked && report[at::kLocked] == 1, report[at::kQuality], report[at::kStrength]};
}

}  // namespace trellhost
