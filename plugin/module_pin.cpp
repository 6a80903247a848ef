#include "module_pin.h"

#include <windows.h>

namespace trell {

void KeepPluginLoaded() {
  HMODULE self = nullptr;
  // A pinned module ignores every later FreeLibrary; pinning twice is harmless.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&KeepPluginLoaded), &self);
}

}  // namespace trell
