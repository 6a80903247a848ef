#pragma once
// The plug-in loaded once by name for the whole test program, held through the host's view of
// it (views/host_contract.h), never through the plug-in's own headers.
#include <windows.h>

#include "common/views/host_contract.h"

namespace host {

using common::views::host_contract::Operations;
using common::views::host_contract::PacketSink;

struct Plugin {
  HMODULE module;
  common::views::host_contract::DeviceGetInterfaceInfoFn DeviceGetInterfaceInfo;
  common::views::host_contract::DeviceGetInterfaceFn DeviceGetInterface;
  Operations ops;
};

// Loads the plug-in on first use; aborts the program when it cannot.
Plugin& ThePlugin();

}  // namespace host
