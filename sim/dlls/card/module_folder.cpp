/*
 * Asks Windows which module contains the address of SimCardFolder itself, so the answer is the
 * library's folder, not the running program's.
 */
#include "module_folder.h"

#include <windows.h>

namespace sim::card {

std::string SimCardFolder() {
  HMODULE self = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&SimCardFolder), &self);
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of('\\') + 1);
}

}  // namespace sim::card
