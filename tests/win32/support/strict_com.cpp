/*
 * Redirects one module's import of GetRunningObjectTable to a version that first checks the
 * calling thread for COM and passes the call on to ole32 only when it is there. The destructor
 * makes the same swap in reverse.
 */
#include "strict_com.h"

#include <objbase.h>

#include "variant_watch.h"

namespace simtest {
namespace {

using GetTableFn = HRESULT(WINAPI*)(DWORD, IRunningObjectTable**);

void* RealGetTable() { return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ole32.dll"), "GetRunningObjectTable")); }

// S_OK from a fresh initialisation means the thread had none; it is undone at once.
bool ThreadHasCom() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  // S_FALSE (already initialised) and RPC_E_CHANGED_MODE (initialised as multithreaded) both mean
  // the thread has COM. The second is a failure code, so it must not be balanced with
  // CoUninitialize.
  return hr != S_OK;
}

HRESULT WINAPI StrictGetTable(DWORD reserved, IRunningObjectTable** table) {
  if (!ThreadHasCom()) {
    *table = nullptr;
    return CO_E_NOTINITIALIZED;
  }
  return reinterpret_cast<GetTableFn>(RealGetTable())(reserved, table);
}

}  // namespace

StrictRunningObjectTable::StrictRunningObjectTable(HMODULE module)
    : module_(module), installed_(ReplaceImport(module, RealGetTable(), reinterpret_cast<void*>(&StrictGetTable)) > 0) {}

StrictRunningObjectTable::~StrictRunningObjectTable() {
  ReplaceImport(module_, reinterpret_cast<void*>(&StrictGetTable), RealGetTable());
}

}  // namespace simtest
