/*
 * Loads the plug-in DLL, resolves its two exports and fetches its operation table, all inside the
 * initializer of a function-local static, so that this happens once and later calls share the same
 * Plugin.
 */
#include "host_view.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace host {

Plugin& ThePlugin() {
  static Plugin plugin = [] {
    Plugin p{};
    p.module = LoadLibraryA(common::views::host_contract::kPluginFile);
    if (!p.module) {
      fprintf(stderr, "cannot load Kavelo_Trell.dll (error %lu)\n", GetLastError());
      abort();
    }
    p.DeviceGetInterfaceInfo =
        reinterpret_cast<common::views::host_contract::DeviceGetInterfaceInfoFn>(reinterpret_cast<void*>(GetProcAddress(p.module, "DeviceGetInterfaceInfo")));
    p.DeviceGetInterface = reinterpret_cast<common::views::host_contract::DeviceGetInterfaceFn>(reinterpret_cast<void*>(GetProcAddress(p.module, "DeviceGetInterface")));
    if (!p.DeviceGetInterfaceInfo || !p.DeviceGetInterface) {
      fprintf(stderr, "Kavelo_Trell.dll lacks its exports\n");
      abort();
    }
    void* table[common::views::host_contract::kOperationCount];
    p.DeviceGetInterface(table);
    // The slots are copied over the struct byte for byte, so Operations must hold exactly
    // kOperationCount pointers in the table's order.
    memcpy(&p.ops, table, sizeof table);
    return p;
  }();
  return plugin;
}

}  // namespace host
